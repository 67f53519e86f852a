#include "tests/game/program_tour/kq_tour.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include <gtest/gtest.h>

#include "engine/level/kq_base.h"
#include "engine/render/kq_rendermode.h"
#include "framework/wg_app.h"
#include "framework/wg_button.h"
#include "framework/wg_cursor.h"
#include "framework/wg_entity.h"
#include "framework/wg_font.h"
#include "framework/wg_image.h"
#include "framework/wg_label.h"
#include "framework/wg_minigame.h"
#include "framework/wg_screenmanager.h"
#include "framework/wg_sprite.h"
#include "framework/wg_widgetanimator.h"
#include "game/PVFourCorneredMenuBox.h"
#include "game/PVMenuScreen.h"
#include "platform/pad.h"
#include "platform/vi.h"
#include "tests/support/kq_png.h"
#include "tools/datagen/gfx/datagen_glyphs.h"
#include "tools/datagen/gfx/datagen_gui.h"
#include "tools/kq_hostfile.h"

namespace {

// A pixel is a text's ink, or a button's picture, where it moved some channel this far from what
// lies under it: a glyph covering about half of the pixel or more.
constexpr int TOUR_INKSTEP = 96;
// The frames a look is given to come (a row sliding aside under the pointer) before it is held.
constexpr int TOUR_LOOKFRAMES = 120;
// Frames a screen is given after it takes input, for its last fades.
constexpr int TOUR_SETTLEFRAMES = 40;
// A scroll followed in steps of its course, each given frames for the screen to follow.
constexpr float TOUR_COURSESTEP = 0.01f;
constexpr int TOUR_COURSEFRAMES = 2;
// How far apart the inks of two texts whose boxes meet stay, their channels' steps added.
constexpr int TOUR_INKSAPART = 255;
// A text's ink read in bands down its height, each against what lies under it (a plate's gradient).
constexpr size_t TOUR_THIRDS = 3;
// Pixels about a text where what lies under it is watched for movement while a look is held.
constexpr int TOUR_BESIDE = 6;
// A text's box grown by this many GUI units for its shadow and its glyphs' overhang.
constexpr float TOUR_TEXTMARGIN = 2.0f;
constexpr float TOUR_GUI = 256.0f;
constexpr float TOUR_DEPTHSLACK = 0.01f;
// The pieces of one plate may stand a layer apart (the welcome's bands).
constexpr float TOUR_LAYERSLACK = 1.5f;
constexpr int TOUR_OPAQUE = 255;
// Edges this close in GUI units meet (a pixel is some 0.4 units).
constexpr float TOUR_SEAMSLACK = 0.05f;
constexpr const char* TOUR_KEPT = "frames/game_tour";

// In the order looked at: a pointed row slides aside, and back once left.
enum TourLook { TOUR_SHOWN, TOUR_PRESSED, TOUR_POINTED, TOUR_LOOKS };
const char* const TOUR_LOOKNAMES[TOUR_LOOKS] = {"shown", "pressed", "pointed at"};

// In the order drawn: the texts' colours on the ink drawing are chosen against the nothing drawing.
enum TourDrawing { TOUR_BARE, TOUR_SEEN, TOUR_NOTHING, TOUR_INK, TOUR_BUTTONS, TOUR_DRAWINGS };

std::string tour_utf8(const uint16_t* text)
{
    std::string out;
    for (; text != nullptr && *text != 0; ++text) {
        const uint16_t c = *text;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xc0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3f));
        } else {
            out += static_cast<char>(0xe0 | c >> 12);
            out += static_cast<char>(0x80 | (c >> 6 & 0x3f));
            out += static_cast<char>(0x80 | (c & 0x3f));
        }
    }
    return out;
}

// Relative luminance of an sRGB colour, 0 (black) to 1 (white), and the contrast ratio of two.
double tour_luminance(int r, int g, int b)
{
    auto linear = [](int c) {
        const double v = c / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}
double tour_luminance(const uint8_t* rgb) { return tour_luminance(rgb[0], rgb[1], rgb[2]); }
double tour_ratio(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

// The largest step between two colours, channel by channel.
int tour_step(const uint8_t* a, const uint8_t* b)
{
    return std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])});
}
bool tour_same(const uint8_t* a, const uint8_t* b) { return std::equal(a, a + 3, b); }

WGScreen* tour_screen() { return WGScreenManager::getsingleton()->m_pCurrentScreen; }

std::vector<WGWidget*> tour_widgets()
{
    std::vector<WGWidget*> widgets;
    if (WGScreen* screen = tour_screen(); screen != nullptr && screen->m_pOwnedWidgets != nullptr)
        for (int i = 0; i < screen->m_pOwnedWidgets->getnbcell(); ++i) widgets.push_back(*screen->m_pOwnedWidgets->getcell(i));
    return widgets;
}

// The pictures a widget draws: itself, a button's image, a framed box's nine pieces.
std::vector<WGImage*> tour_parts(WGWidget* widget)
{
    if (auto* image = dynamic_cast<WGImage*>(widget)) return {image};
    if (auto* button = dynamic_cast<WGButton*>(widget))
        return button->m_pButtonImage != nullptr ? std::vector<WGImage*>{button->m_pButtonImage} : std::vector<WGImage*>{};
    if (auto* box = dynamic_cast<PVFourCorneredMenuBox*>(widget))
        return {box->m_pTopRightCorner, box->m_pBottomRightCorner, box->m_pTopLeftCorner, box->m_pBottomLeftCorner, box->m_pTopLine,
                box->m_pBottomLine,     box->m_pLeftLine,          box->m_pRightLine,     box->m_pMiddle};
    return {};
}

// The text a widget prints: a label, a button's label.
WGLabel* tour_text(WGWidget* widget)
{
    if (auto* label = dynamic_cast<WGLabel*>(widget)) return label;
    if (auto* button = dynamic_cast<WGButton*>(widget)) return button->m_pButtonLabel;
    return nullptr;
}

// A button's picture shows while the button does; a framed box's pieces whatever the box.
bool tour_partshown(WGWidget* owner, WGImage* part)
{
    if (part == nullptr || part->m_pSprite == nullptr || part->IsVisible() == 0 || part->GetColor().m_iAlpha == 0) return false;
    return owner == part || dynamic_cast<PVFourCorneredMenuBox*>(owner) != nullptr || owner->IsVisible() != 0;
}

bool tour_fullscreen(const WGWidget* part)
{
    return part->GetX() <= 1 && part->GetY() <= 1 && part->GetX() + part->GetWidth() >= TOUR_GUI - 1 &&
           part->GetY() + part->GetHeight() >= TOUR_GUI - 1;
}

bool tour_holds(const WGWidget* part, float x, float y)
{
    return x >= part->GetX() && x < part->GetX() + part->GetWidth() && y >= part->GetY() && y < part->GetY() + part->GetHeight();
}

// The button whose label a text is, null for a text of its own.
WGButton* tour_owner(const WGLabel* label)
{
    for (WGWidget* widget : tour_widgets())
        if (auto* button = dynamic_cast<WGButton*>(widget); button != nullptr && button->m_pButtonLabel == label) return button;
    return nullptr;
}

// A choice that does not apply is a disabled button with its text greyed out: not to be read as
// the others are.
bool tour_greyedout(const WGLabel* label, Color colour)
{
    const WGButton* button = tour_owner(label);
    return button != nullptr && button->IsEnabled() == 0 && colour.m_iRed == colour.m_iGreen && colour.m_iGreen == colour.m_iBlue &&
           colour.m_iRed > 0 && colour.m_iRed < 255;
}

// The picture that shows nothing (the art's clear solid) is no plate.
bool tour_clear(WGSprite* sprite)
{
    const datagen_trecipe* recipe = kq_tour_recipe(sprite->GetName());
    if (recipe == nullptr || recipe->kind != "solid") return false;
    const auto colour = recipe->settings.find("colour");
    return colour != recipe->settings.end() && colour->second == "clear";
}

// A text drawn with a dark rim about its letters stands out by the rim where its fill does not.
bool tour_outlined(WGLabel* label) { return DATAGEN_TITLEFONT.outline > 0 && std::string(label->GetFontName()) == DATAGEN_TITLEFONT.name; }

// Where a label's text prints, in GUI units.
struct TourRect {
    float x, y, w, h;
    bool meets(const TourRect& o) const { return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h; }
};

TourRect tour_rect(const WGWidget* widget) { return {widget->GetX(), widget->GetY(), widget->GetWidth(), widget->GetHeight()}; }

float tour_textwidth(WGLabel* label, const uint16_t* text)
{
    return WGFont::getsingleton()->GetUnicodeTextPixelSize(label->m_iCurrentFontIndex, text, label->m_fSymbolSpacing);
}

// Measured at the size the label prints at (its box follows its text only at the next fit): a
// text on one line is as wide as it measures, placed by its alignment; a wrapped one keeps its
// box's width but for a word longer than it.
TourRect tour_textrect(WGLabel* label)
{
    WGFont* fonts = WGFont::getsingleton();
    const kq_vector2d size(label->m_vFontSize.x + label->m_vFontSizeOffset.x, label->m_vFontSize.y + label->m_vFontSizeOffset.y);
    fonts->SetFontSize(label->m_iCurrentFontIndex, size.x, size.y);
    float w = tour_textwidth(label, label->GetText());
    const bool wrapped = label->m_iMultiline == 1 && w > label->GetWidth();
    if (wrapped) {
        w = label->GetWidth();
        std::vector<uint16_t> word;
        for (const uint16_t* c = label->GetText();; ++c) {
            if (*c != 0 && *c != ' ') {
                word.push_back(*c);
                continue;
            }
            word.push_back(0);
            w = std::max(w, tour_textwidth(label, word.data()));
            word.clear();
            if (*c == 0) break;
        }
    }
    const float h = std::max(label->GetHeight(), size.y);
    fonts->SetDefaultFontSize(label->m_iCurrentFontIndex);
    float x = label->GetX() + label->m_vPositionOffset.x;
    if (!wrapped && label->m_eAlignment == ALIGN_CENTER) x += (label->GetWidth() - w) / 2;
    if (!wrapped && label->m_eAlignment == ALIGN_RIGHT) x += label->GetWidth() - w;
    return {x, label->GetY() + label->m_vPositionOffset.y, w, h};
}

struct TourPixels {
    std::vector<uint8_t> rgb;
    uint32_t width = 0, height = 0;
    const uint8_t* at(int x, int y) const { return rgb.data() + (static_cast<size_t>(y) * width + x) * 3; }
    bool holds(int x, int y) const { return x >= 0 && y >= 0 && x < static_cast<int>(width) && y < static_cast<int>(height); }
    float guix(int x) const { return (x + 0.5f) * TOUR_GUI / width; }
    float guiy(int y) const { return (y + 0.5f) * TOUR_GUI / height; }
};

// A place on the frame, in pixels.
struct TourBox {
    int x0, y0, x1, y1;
    bool holds(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

TourBox tour_box(TourRect r, float margin, const TourPixels& frame)
{
    const float sx = frame.width / TOUR_GUI, sy = frame.height / TOUR_GUI;
    auto clampx = [&](float v) { return std::clamp(static_cast<int>(v * sx), 0, static_cast<int>(frame.width)); };
    auto clampy = [&](float v) { return std::clamp(static_cast<int>(v * sy), 0, static_cast<int>(frame.height)); };
    return {clampx(r.x - margin), clampy(r.y - margin), clampx(r.x + r.w + margin), clampy(r.y + r.h + margin)};
}

// What a held look changes of the screen, kept to be put back.
struct TourHeld {
    struct Part {
        WGImage* image;
        int visible;
        WGWidget* owner; // the widget drawing it
    };
    struct Text {
        WGLabel* label;
        int visible, shadow;
        Color color;
        bool shown; // its button, if it has one, shown too
    };
    std::vector<Part> parts;
    std::vector<Text> texts;
    std::vector<Color> inks; // the texts' colours on the ink drawing
    std::vector<std::pair<WGEntity*, float>> entities; // and their animations' time factors
    int cursor = 0, pause = 0;
    float factor = 1, gui = 1;
};

// The screen held still: the mini game not stepped, its level locked, both clocks and its
// characters' animations stopped, the pointer hidden.
TourHeld tour_hold()
{
    TourHeld held;
    WGMiniGame* game = g_pMiniGame;
    held.pause = game->m_iPause;
    if (held.pause == 0) {
        game->m_iPause = 1;
        kq_base_lock(game->m_pBase);
    }
    held.factor = g_pApp->m_fTimeFactor;
    held.gui = g_pApp->m_fTimeFactorGUI;
    g_pApp->m_fTimeFactor = g_pApp->m_fTimeFactorGUI = 0.0f;
    for (int i = 0; i < game->m_pEntityArray->getnbcell(); ++i) {
        WGEntity* entity = *game->m_pEntityArray->getcell(i);
        held.entities.emplace_back(entity, entity->m_fTimeFactor);
        entity->SetTimeFactor(0.0f);
    }
    WGCursor* cursor = WGCursor::getsingleton();
    held.cursor = cursor->m_iVisible[0];
    cursor->m_iVisible[0] = 0;
    for (WGWidget* widget : tour_widgets()) {
        for (WGImage* part : tour_parts(widget)) held.parts.push_back({part, part->IsVisible(), widget});
        // A button's label shows while the button does.
        if (WGLabel* label = tour_text(widget))
            held.texts.push_back({label, label->IsVisible(), label->m_iShadow, label->GetColor(), label->IsVisible() != 0 && widget->IsVisible() != 0});
    }
    return held;
}

void tour_release(const TourHeld& held)
{
    for (const TourHeld::Part& part : held.parts) part.image->SetVisible(part.visible);
    for (const TourHeld::Text& text : held.texts) {
        text.label->SetVisible(text.visible);
        text.label->m_iShadow = text.shadow;
        text.label->WGWidget::SetColor(text.color);
    }
    WGMiniGame* game = g_pMiniGame;
    if (held.pause == 0) {
        game->m_iPause = 0;
        kq_base_unlock(game->m_pBase);
    }
    g_pApp->m_fTimeFactor = held.factor;
    g_pApp->m_fTimeFactorGUI = held.gui;
    for (const auto& [entity, factor] : held.entities) entity->SetTimeFactor(factor);
    WGCursor::getsingleton()->m_iVisible[0] = held.cursor;
}

// One drawing of the held look, from what the look showed.
void tour_prepare(const TourHeld& held, TourDrawing drawing)
{
    const bool parts = drawing == TOUR_BARE || drawing == TOUR_SEEN;
    const bool texts = drawing == TOUR_SEEN || drawing == TOUR_INK;
    for (const TourHeld::Part& part : held.parts) {
        const bool shown = parts || (drawing == TOUR_BUTTONS && dynamic_cast<WGButton*>(part.owner) != nullptr);
        part.image->SetVisible(shown ? part.visible : 0);
    }
    for (size_t k = 0; k < held.texts.size(); ++k) {
        const TourHeld::Text& text = held.texts[k];
        text.label->SetVisible(texts ? text.visible : 0);
        text.label->m_iShadow = drawing == TOUR_INK ? 0 : text.shadow;
        Color colour = drawing == TOUR_INK ? held.inks[k] : text.color;
        colour.m_iAlpha = text.color.m_iAlpha;
        // A hidden text still fading prints until its alpha is gone.
        if (!texts) colour.m_iAlpha = 0;
        text.label->WGWidget::SetColor(colour);
    }
}

// Each text's colour on the ink drawing: of the 26 colours of full, half and no intensity, the one
// farthest from what lies under the text with nothing drawn, but those near the colours of the
// texts before it whose boxes meet its own, so that each text's ink is told from its neighbours'.
void tour_chooseinks(TourHeld& held, const TourPixels& nothing)
{
    held.inks.clear();
    std::vector<TourBox> boxes;
    for (const TourHeld::Text& text : held.texts) {
        const TourBox box = tour_box(tour_textrect(text.label), TOUR_TEXTMARGIN, nothing);
        long sum[3] = {}, count = 0;
        for (int y = box.y0; y < box.y1; ++y)
            for (int x = box.x0; x < box.x1; ++x, ++count)
                for (int c = 0; c < 3; ++c) sum[c] += nothing.at(x, y)[c];
        auto taken = [&](const Color& c) {
            for (size_t j = 0; j < boxes.size(); ++j) {
                const Color& other = held.inks[j];
                const bool meets = box.x0 < boxes[j].x1 && boxes[j].x0 < box.x1 && box.y0 < boxes[j].y1 && boxes[j].y0 < box.y1;
                const int apart = std::abs(other.m_iRed - c.m_iRed) + std::abs(other.m_iGreen - c.m_iGreen) + std::abs(other.m_iBlue - c.m_iBlue);
                if (meets && apart < TOUR_INKSAPART) return true;
            }
            return false;
        };
        Color best{255, 0, 255, 255};
        long farthest = -1;
        for (int code = 1; code < 27 && count > 0; ++code) {
            const int levels[] = {0, 128, 255};
            const Color c{levels[code % 3], levels[code / 3 % 3], levels[code / 9], 255};
            const long distance = std::abs(c.m_iRed - sum[0] / count) + std::abs(c.m_iGreen - sum[1] / count) + std::abs(c.m_iBlue - sum[2] / count);
            if (distance > farthest && !taken(c)) best = c, farthest = distance;
        }
        held.inks.push_back(best);
        boxes.push_back(box);
    }
}

// The texels of a sprite's art that its shape covers wholly, a texel's reach of the filter in
// from the shape's edge: what the art alone decides there, however it is drawn. And how far in
// from the art's sides its rounded corners reach: the rows and columns at a corner whose drawn
// outline stands back from the straight edge between the corners.
struct TourSolid {
    int sizex = 0, sizey = 0;
    std::vector<bool> texel, covered; // wholly covered, a texel in from the edge; at least half covered
    std::vector<uint8_t> alpha;
    int alphaat(int x, int y) const { return alpha[static_cast<size_t>(std::clamp(y, 0, sizey - 1)) * sizex + std::clamp(x, 0, sizex - 1)]; }
    double darkest = 1; // of the wholly covered texels: the least light the art adds to what lies under it
    int curve[4] = {}; // in from its left, top, right and bottom sides
    // Whether the texel at (u, v), in fractions of the sprite's size, is in the mask.
    bool in(const std::vector<bool>& mask, float u, float v) const
    {
        const int x = static_cast<int>(std::floor(u * sizex)), y = static_cast<int>(std::floor(v * sizey));
        return x >= 0 && y >= 0 && x < sizex && y < sizey && mask[static_cast<size_t>(y) * sizex + x];
    }
};

// At one corner of a drawn outline (`drawn` at (x, y) counted from that corner), the rows from it
// whose first drawn column stands back from the middle row's, and the columns likewise; none where
// the middle row is empty.
std::pair<int, int> tour_cornercurve(int sizex, int sizey, const std::function<bool(int, int)>& drawn)
{
    auto first = [](int count, const std::function<bool(int)>& at) {
        int k = 0;
        while (k < count && !at(k)) ++k;
        return k;
    };
    const int rowedge = first(sizex, [&](int x) { return drawn(x, sizey / 2); });
    const int columnedge = first(sizey, [&](int y) { return drawn(sizex / 2, y); });
    if (rowedge == sizex || columnedge == sizey) return {0, 0};
    const int rows = first(sizey / 2, [&](int y) { return first(sizex, [&](int x) { return drawn(x, y); }) <= rowedge; });
    const int columns = first(sizex / 2, [&](int x) { return first(sizey, [&](int y) { return drawn(x, y); }) <= columnedge; });
    return {columns, rows};
}

const TourSolid& tour_solid(const std::string& sprite)
{
    static std::map<std::string, TourSolid> solids;
    auto [found, added] = solids.try_emplace(sprite);
    if (!added) return found->second;
    static const datagen_tguifonts fonts = [] {
        datagen_tguifonts loaded;
        std::string error;
        EXPECT_TRUE(datagen_gui_loadfonts(KQ_DATA_DIR, loaded, error)) << error;
        return loaded;
    }();
    const datagen_trecipe* recipe = kq_tour_recipe(sprite);
    tkqcanvas art(0, 0);
    std::string error;
    if (recipe == nullptr || !datagen_gui_paint(*recipe, fonts, art, error)) {
        ADD_FAILURE() << sprite << ": no art to measure " << error;
        return found->second;
    }
    TourSolid& solid = found->second;
    solid = {art.sizex, art.sizey, std::vector<bool>(art.pixel.size()), std::vector<bool>(art.pixel.size()), std::vector<uint8_t>(art.pixel.size())};
    auto alpha = [&](int x, int y) { return art.pixel[static_cast<size_t>(y) * art.sizex + x].a; };
    auto opaque = [&](int x, int y) { return x >= 0 && y >= 0 && x < art.sizex && y < art.sizey && alpha(x, y) == 255; };
    for (int y = 0; y < art.sizey; ++y)
        for (int x = 0; x < art.sizex; ++x) {
            const size_t at = static_cast<size_t>(y) * art.sizex + x;
            solid.alpha[at] = alpha(x, y);
            solid.covered[at] = alpha(x, y) >= 128;
            solid.texel[at] = opaque(x, y) && opaque(x - 1, y) && opaque(x + 1, y) && opaque(x, y - 1) && opaque(x, y + 1);
            if (solid.texel[at]) solid.darkest = std::min(solid.darkest, tour_luminance(art.pixel[at].r, art.pixel[at].g, art.pixel[at].b));
        }
    // The outline: at least half covered, a soft shadow apart.
    for (const bool right : {false, true})
        for (const bool bottom : {false, true}) {
            const auto [columns, rows] = tour_cornercurve(art.sizex, art.sizey, [&](int x, int y) {
                return alpha(right ? art.sizex - 1 - x : x, bottom ? art.sizey - 1 - y : y) >= 128;
            });
            int& across = solid.curve[right ? 2 : 0];
            int& down = solid.curve[bottom ? 3 : 1];
            across = std::max(across, columns);
            down = std::max(down, rows);
        }
    return solid;
}

// The frame's pixels a GUI unit spans, across and down.
std::pair<float, float> tour_pixelsize()
{
    uint32_t width = 0, height = 0;
    if (!VIHostGetFrameSize(&width, &height)) return {1.0f, 1.0f};
    return {width / TOUR_GUI, height / TOUR_GUI};
}

// A picture of a held look as drawn: its image, the pieces it is drawn in and its art's shape.
struct TourShape {
    const TourHeld::Part* part = nullptr;
    WGImage* image = nullptr;
    WGImagePiece pieces[WG_IMAGE_MAXPIECES];
    int count = 0;
    const TourSolid* solid = nullptr;
    bool plate = false; // the art draws it as a plate

    explicit TourShape(const TourHeld::Part& shown)
        : part(&shown), image(shown.image), solid(&tour_solid(shown.image->m_pSprite->GetName())), plate(kq_tour_plate(shown.image->m_pSprite->GetName()))
    {
        count = wg_image_pieces(image->m_pSprite, image->GetWidth(), image->GetHeight(), layout(), pieces);
    }

    WGImageCorners layout() const { return image->m_iIsVertical != 0 && image->m_iRotate == 0 ? WG_IMAGE_VERTICALCORNERS : WG_IMAGE_PLAINCORNERS; }

    // Whether the art covers the point (x, y) of the GUI wholly, or at least half.
    bool holds(float x, float y) const { return at(solid->texel, x, y); }
    bool covers(float x, float y) const { return at(solid->covered, x, y); }

    // Whether the point (x, y) of the GUI, turned back with the image, falls in a mask of its art.
    bool at(const std::vector<bool>& mask, float x, float y) const
    {
        const float hw = image->GetWidth() / 2, hh = image->GetHeight() / 2;
        const double angle = layout() == WG_IMAGE_PLAINCORNERS ? -image->m_fAngle * M_PI / 180 : 0;
        const float dx = x - image->GetX() - hw, dy = y - image->GetY() - hh;
        const float lx = static_cast<float>(dx * std::cos(angle) - dy * std::sin(angle)) + hw;
        const float ly = static_cast<float>(dx * std::sin(angle) + dy * std::cos(angle)) + hh;
        WGSprite* sprite = image->m_pSprite;
        for (int k = 0; k < count; ++k) {
            const WGImagePiece& p = pieces[k];
            if (lx < p.x0 || lx >= p.x1 || ly < p.y0 || ly >= p.y1) continue;
            const float fx = (lx - p.x0) / (p.x1 - p.x0), fy = (ly - p.y0) / (p.y1 - p.y0);
            const bool vertical = layout() == WG_IMAGE_VERTICALCORNERS;
            const float u = vertical ? p.right - fy * (p.right - p.left) : p.left + fx * (p.right - p.left);
            const float v = vertical ? p.top + fx * (p.bottom - p.top) : p.top + fy * (p.bottom - p.top);
            return solid->in(mask, (u - sprite->GetX()) / sprite->GetWidth(), (v - sprite->GetY()) / sprite->GetHeight());
        }
        return false;
    }

    // For a picture drawn plain: the share of its sprite's width (its height, `down`) shown
    // `local` GUI units from its left (its top).
    float spriteshare(float local, bool down) const
    {
        WGSprite* sprite = image->m_pSprite;
        for (int k = 0; k < count; ++k) {
            const WGImagePiece& p = pieces[k];
            const float from = down ? p.y0 : p.x0, to = down ? p.y1 : p.x1, start = down ? p.top : p.left, end = down ? p.bottom : p.right;
            if (local < from || local >= to) continue;
            const float texture = start + (local - from) / (to - from) * (end - start);
            return down ? (texture - sprite->GetY()) / sprite->GetHeight() : (texture - sprite->GetX()) / sprite->GetWidth();
        }
        return local / (down ? image->GetHeight() : image->GetWidth());
    }

    // Its shape on the screen against its sprite's, whole or at its corners, as the tour notes it.
    KqTourPicture picture(const std::string& stop, const std::string& look) const
    {
        WGSprite* sprite = image->m_pSprite;
        const auto [px, py] = tour_pixelsize();
        const WGSpriteBorder& border = sprite->GetBorder();
        KqTourPicture shape{stop, look, part->owner->GetName(), sprite->GetName()};
        shape.pieces = count > 1;
        const WGImagePiece& corner = pieces[0];
        const float w = shape.pieces ? corner.x1 - corner.x0 : image->GetWidth(), h = shape.pieces ? corner.y1 - corner.y0 : image->GetHeight();
        shape.drawn = shape.pieces ? (corner.right - corner.left) / (corner.bottom - corner.top) : sprite->GetWidth() / sprite->GetHeight();
        shape.shown = w * px / (h * py);
        const bool quarter = (std::lround(image->m_fAngle / 90.0f) & 1) != 0;
        if (layout() == WG_IMAGE_VERTICALCORNERS || quarter) shape.shown = 1.0f / shape.shown;
        const float sides[4] = {border.left, border.top, border.right, border.bottom};
        for (int side = 0; side < 4; ++side) {
            const bool across = side % 2 == 0;
            const int size = across ? solid->sizex : solid->sizey;
            shape.reach[side] = shape.pieces ? sides[side] * size / (across ? sprite->GetWidth() : sprite->GetHeight()) : size;
            shape.curve[side] = solid->curve[side];
        }
        return shape;
    }
};

// The drawings of one held look, and what is told from them.
class TourMeasure {
public:
    // `drawn` of the drawings, in their order: all of them, or those the texts need.
    TourMeasure(KqTourRecord& record, const std::string& stop, TourLook look, const TourHeld& held, const TourPixels* drawings, int drawn)
        : m_record(record), m_stop(stop), m_look(look), m_held(held), m_drawings(drawings), m_drawn(drawn)
    {
        for (const TourHeld::Part& part : held.parts)
            if (part.visible != 0 && part.image->m_pSprite != nullptr && part.image->GetColor().m_iAlpha > 0 && !tour_clear(part.image->m_pSprite))
                m_plates.push_back(part);
        for (const TourHeld::Part& part : m_plates) m_shapes.emplace_back(part);
        for (const TourHeld::Text& text : held.texts) m_boxes.push_back(tour_box(tour_textrect(text.label), TOUR_TEXTMARGIN, drawing(TOUR_BARE)));
    }

    // Every measure of the look; its drawings kept when one tells of a fault.
    void run()
    {
        bool fault = Moved();
        for (size_t k = 0; k < m_held.texts.size(); ++k) fault = Text(k) || fault;
        fault = Apart() || fault;
        if (m_drawn == TOUR_DRAWINGS) {
            fault = Covered() || fault;
            Shapes();
            Seams();
        }
        Added();
        if (fault) Keep();
    }

private:
    KqTourRecord& m_record;
    const std::string& m_stop;
    TourLook m_look;
    const TourHeld& m_held;
    const TourPixels* m_drawings;
    int m_drawn;
    std::vector<TourHeld::Part> m_plates; // the pictures shown
    std::vector<TourShape> m_shapes;      // and as drawn, in the same order
    std::vector<TourBox> m_boxes;         // the texts', by their place in the held texts
    // The rectangles the measured texts' ink spans, by their place in the record.
    std::vector<std::pair<size_t, TourBox>> m_inks;

    const TourPixels& drawing(TourDrawing d) const { return m_drawings[d]; }
    std::string name() const { return m_stop + ", " + TOUR_LOOKNAMES[m_look]; }

    // A picture shown at (x, y) nearer than `depth` (or as near, with `level`), but `except`.
    const TourHeld::Part* Front(int x, int y, float depth, bool level, const WGWidget* except) const
    {
        const TourPixels& frame = drawing(TOUR_BARE);
        for (const TourHeld::Part& p : m_plates)
            if (p.owner != except && p.image != except && p.image->GetZIndex() < depth + (level ? TOUR_DEPTHSLACK : -TOUR_DEPTHSLACK) &&
                tour_holds(p.image, frame.guix(x), frame.guiy(y)))
                return &p;
        return nullptr;
    }

    // A widget under a layer dimming the whole screen (or nearer than it by no layer) belongs to
    // what the layer dims: not to be read nor used then.
    bool Dimmed(float depth) const
    {
        return std::any_of(m_plates.begin(), m_plates.end(),
                           [&](const TourHeld::Part& p) { return tour_fullscreen(p.image) && p.image->GetZIndex() < depth + TOUR_DEPTHSLACK; });
    }

    // Beside every text the drawings with and without texts agree, or what lies under the texts
    // moved while held (a character's animation may go on farther away).
    bool Moved()
    {
        auto within = [&](int x, int y, int margin) {
            return std::any_of(m_boxes.begin(), m_boxes.end(),
                               [&](const TourBox& b) { return x >= b.x0 - margin && x < b.x1 + margin && y >= b.y0 - margin && y < b.y1 + margin; });
        };
        const TourPixels &bare = drawing(TOUR_BARE), &seen = drawing(TOUR_SEEN), &ink = drawing(TOUR_INK), &nothing = drawing(TOUR_NOTHING);
        int moved = 0;
        TourBox where{static_cast<int>(bare.width), static_cast<int>(bare.height), 0, 0};
        for (int y = 0; y < static_cast<int>(bare.height); ++y)
            for (int x = 0; x < static_cast<int>(bare.width); ++x)
                if (within(x, y, TOUR_BESIDE) && !within(x, y, 0) &&
                    (!tour_same(bare.at(x, y), seen.at(x, y)) || !tour_same(ink.at(x, y), nothing.at(x, y)))) {
                    ++moved;
                    where = {std::min(where.x0, x), std::min(where.y0, y), std::max(where.x1, x + 1), std::max(where.y1, y + 1)};
                }
        if (moved == 0) return false;
        m_record.faults.push_back(name() + ": " + std::to_string(moved) + " pixels moved while held, within (" + std::to_string(where.x0) + ", " +
                                  std::to_string(where.y0) + ") - (" + std::to_string(where.x1) + ", " + std::to_string(where.y1) + ")");
        return true;
    }

    // Whether an ink pixel of the ink drawing is text k's: where texts overlap, the text whose
    // colour it is nearest.
    bool Ink(size_t k, int x, int y) const
    {
        const uint8_t* t = drawing(TOUR_INK).at(x, y);
        if (tour_step(t, drawing(TOUR_NOTHING).at(x, y)) < TOUR_INKSTEP) return false;
        auto distance = [&](size_t j) {
            const Color& c = m_held.inks[j];
            return std::abs(t[0] - c.m_iRed) + std::abs(t[1] - c.m_iGreen) + std::abs(t[2] - c.m_iBlue);
        };
        for (size_t j = 0; j < m_boxes.size(); ++j)
            if (j != k && m_boxes[j].holds(x, y) && m_held.texts[j].shown && distance(j) < distance(k)) return false;
        return true;
    }

    // The nearest picture behind the depth (the dimming layers apart) whose shape covers the pixel.
    const TourShape* Under(int x, int y, float depth) const
    {
        const TourPixels& frame = drawing(TOUR_BARE);
        const TourShape* nearest = nullptr;
        for (const TourShape& shape : m_shapes)
            if (!tour_fullscreen(shape.image) && shape.image->GetZIndex() >= depth - TOUR_DEPTHSLACK &&
                (nearest == nullptr || shape.image->GetZIndex() < nearest->image->GetZIndex()) && shape.covers(frame.guix(x), frame.guiy(y)))
                nearest = &shape;
        return nearest;
    }

    // The pixels of the rectangle off the shape of every plate about the plate's depth.
    int Spilled(const TourBox& span, const TourShape& plate) const
    {
        const TourPixels& frame = drawing(TOUR_BARE);
        int off = 0;
        for (int y = span.y0; y < span.y1; ++y)
            for (int x = span.x0; x < span.x1; ++x)
                off += std::none_of(m_shapes.begin(), m_shapes.end(), [&](const TourShape& shape) {
                    return shape.plate && std::abs(shape.image->GetZIndex() - plate.image->GetZIndex()) < TOUR_LAYERSLACK &&
                           shape.covers(frame.guix(x), frame.guiy(y));
                });
        return off;
    }

    // Text k's ink: how much of it shows, whether it lies on a plate, its contrast against what lies
    // under it, row by row down its height (a plate's gradient), and where its ink lies on a picture
    // at all, whether the rectangle it spans keeps to the shape of the pictures there. True when it
    // tells of a fault.
    bool Text(size_t k)
    {
        const TourHeld::Text& text = m_held.texts[k];
        if (!text.shown || text.color.m_iAlpha == 0 || text.label->GetText() == nullptr || text.label->GetText()[0] == 0) return false;
        const TourPixels &bare = drawing(TOUR_BARE), &seen = drawing(TOUR_SEEN);
        const float depth = text.label->GetZIndex();
        const WGButton* button = tour_owner(text.label);
        KqTourText record;
        record.stop = m_stop;
        record.look = TOUR_LOOKNAMES[m_look];
        record.widget = text.label->GetName();
        record.text = tour_utf8(text.label->GetText());
        record.colour = text.color;
        long sums[3] = {};
        std::vector<std::pair<int, double>> under; // the row of each ink pixel, and the luminance under it
        std::map<const TourShape*, int> plates;
        TourBox span{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
        const TourBox& box = m_boxes[k];
        for (int y = box.y0; y < box.y1; ++y)
            for (int x = box.x0; x < box.x1; ++x) {
                if (!Ink(k, x, y)) continue;
                ++record.ink;
                span = {std::min(span.x0, x), std::min(span.y0, y), std::max(span.x1, x + 1), std::max(span.y1, y + 1)};
                const uint8_t* b = bare.at(x, y);
                under.emplace_back(y, tour_luminance(b));
                for (int c = 0; c < 3; ++c) sums[c] += b[c];
                // Ink that would differ from what lies under it, were it not hidden.
                const uint8_t colour[3] = {static_cast<uint8_t>(text.color.m_iRed), static_cast<uint8_t>(text.color.m_iGreen),
                                           static_cast<uint8_t>(text.color.m_iBlue)};
                if (tour_same(b, seen.at(x, y)) && tour_step(b, colour) >= TOUR_INKSTEP / 2) {
                    ++record.hidden;
                    if (const TourHeld::Part* front = Front(x, y, depth, true, button)) record.front = front->owner->GetName();
                }
                if (const TourShape* plate = Under(x, y, depth)) ++plates[plate];
            }
        if (record.ink == 0) return false;
        const TourShape* plate = nullptr;
        int onplate = 0;
        for (const auto& [shape, count] : plates) {
            onplate += count;
            if (plate == nullptr || count > plates[plate]) plate = shape;
        }
        // A text on a plate the dimming layer covers belongs to what it dims, as one under it.
        if (Dimmed(plate != nullptr ? std::max(depth, plate->image->GetZIndex()) : depth) || tour_greyedout(text.label, text.color)) return false;
        record.plate = onplate * 2 >= record.ink;
        if (plate != nullptr) record.platename = plate->image->m_pSprite->GetName();
        for (int c = 0; c < 3; ++c) record.under[c] = static_cast<int>(sums[c] / record.ink);
        // The ink's upper, middle and lower thirds, each against what lies under it.
        const double own = tour_luminance(text.color.m_iRed, text.color.m_iGreen, text.color.m_iBlue);
        std::stable_sort(under.begin(), under.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        record.contrast = INFINITY;
        for (size_t third = 0; third < TOUR_THIRDS; ++third) {
            const size_t from = under.size() * third / TOUR_THIRDS, to = under.size() * (third + 1) / TOUR_THIRDS;
            if (from == to) continue;
            double background = 0;
            for (size_t i = from; i < to; ++i) background += under[i].second;
            background /= static_cast<double>(to - from);
            double contrast = tour_ratio(own, background);
            if (tour_outlined(text.label)) contrast = std::max(contrast, tour_ratio(0.0, background));
            record.contrast = std::min(record.contrast, contrast);
        }
        const TourShape* onto = nullptr;
        for (const auto& [shape, count] : plates)
            if (shape->plate && (onto == nullptr || count > plates[onto])) onto = shape;
        if (onto != nullptr) {
            record.spilled = Spilled(span, *onto);
            record.spilledfrom = onto->image->m_pSprite->GetName();
        }
        m_inks.emplace_back(m_record.texts.size(), span);
        m_record.texts.push_back(record);
        return record.hidden > 0 || (record.plate && record.contrast < KQ_TOUR_CONTRAST) || record.spilled > 0;
    }

    // The measured texts' ink kept apart: no text's ink rectangle meets another's. True when one does.
    bool Apart()
    {
        bool fault = false;
        for (size_t i = 0; i < m_inks.size(); ++i)
            for (size_t j = i + 1; j < m_inks.size(); ++j) {
                const TourBox &a = m_inks[i].second, &b = m_inks[j].second;
                if (a.x0 >= b.x1 || b.x0 >= a.x1 || a.y0 >= b.y1 || b.y0 >= a.y1) continue;
                m_record.texts[m_inks[i].first].into = m_record.texts[m_inks[j].first].widget;
                fault = true;
            }
        return fault;
    }

    // The buttons' pictures drawn alone against the whole look: the opaque inside of each (its own
    // pixels a step from what lies under it, a pixel in from its edges, which blend with what lies
    // under them) shows the same but where a picture drawn in front stands. True when one is hidden.
    bool Covered()
    {
        const TourPixels &bare = drawing(TOUR_BARE), &buttons = drawing(TOUR_BUTTONS), &nothing = drawing(TOUR_NOTHING);
        auto body = [&](int x, int y) { return bare.holds(x, y) && tour_step(buttons.at(x, y), nothing.at(x, y)) >= TOUR_INKSTEP; };
        bool fault = false;
        for (const TourHeld::Part& part : m_held.parts) {
            WGImage* image = part.image;
            if (part.visible == 0 || dynamic_cast<WGButton*>(part.owner) == nullptr || part.owner->IsVisible() == 0 || Dimmed(image->GetZIndex())) continue;
            KqTourCovered covered{m_stop, TOUR_LOOKNAMES[m_look], part.owner->GetName(), ""};
            const TourBox box = tour_box(tour_rect(image), 0, bare);
            for (int y = box.y0; y < box.y1; ++y)
                for (int x = box.x0; x < box.x1; ++x) {
                    if (!body(x, y) || !body(x - 1, y) || !body(x + 1, y) || !body(x, y - 1) || !body(x, y + 1)) continue;
                    ++covered.body;
                    const TourHeld::Part* front = Front(x, y, image->GetZIndex(), false, part.owner);
                    if (front == nullptr || tour_step(bare.at(x, y), buttons.at(x, y)) < TOUR_INKSTEP / 2) continue;
                    ++covered.hidden;
                    covered.front = front->owner->GetName();
                }
            if (covered.hidden == 0) continue;
            m_record.covered.push_back(covered);
            fault = true;
        }
        return fault;
    }

    // The pictures drawn added to what lies under them (the workout's hint plates): over the whole
    // of the shape their art covers, rounded ends and rims included, but where a picture is drawn
    // on them, the darkest the player sees, and the darkest they would show over black.
    void Added()
    {
        const TourPixels& bare = drawing(TOUR_BARE);
        for (const TourShape& shape : m_shapes) {
            WGImage* image = shape.image;
            if (image->m_iRenderType != KQ_RENDER_MAPADD) continue;
            KqTourAdded added{m_stop, image->GetName(), image->m_pSprite->GetName()};
            added.overblack = shape.solid->darkest;
            const TourBox box = tour_box(tour_rect(image), 0, bare);
            for (int y = box.y0; y < box.y1; ++y)
                for (int x = box.x0; x < box.x1; ++x)
                    if (shape.holds(bare.guix(x), bare.guiy(y)) && Front(x, y, image->GetZIndex(), false, image) == nullptr)
                        added.darkest = std::min(added.darkest, tour_luminance(bare.at(x, y)));
            m_record.added.push_back(added);
        }
    }

    // The shapes of the pictures shown, against the shapes their sprites are drawn in.
    void Shapes()
    {
        for (const TourShape& shape : m_shapes)
            if (tour_partshown(shape.part->owner, shape.image) && shape.count > 0 && shape.image->m_pSprite->GetHeight() > 0)
                m_record.pictures.push_back(shape.picture(m_stop, TOUR_LOOKNAMES[m_look]));
    }

    // Two pictures of one layer whose edges meet in GUI units (the pieces of one plate) show no
    // seam between them: along the whole of their common span, the art of each runs on to the edge
    // they share (its edge texels at least half as opaque as those a texel in, where those are),
    // and at the edge neither is opaque where the other is clear. Where it ends short of the edge,
    // rounds off or stops where the other goes on, what lies under them shows between their
    // pixels; an outline crossing the edge is no seam. Pictures drawn turned, and those of no art
    // of ours, are not read.
    void Seams()
    {
        auto plain = [](const WGImage* image) { return image->m_iIsVertical == 0 && image->m_fAngle == 0.0f && kq_tour_recipe(image->m_pSprite->GetName()) != nullptr; };
        for (const TourShape& a : m_shapes)
            for (const TourShape& b : m_shapes) {
                if (a.image == b.image || tour_fullscreen(a.image) || tour_fullscreen(b.image) || !plain(a.image) || !plain(b.image) ||
                    std::abs(a.image->GetZIndex() - b.image->GetZIndex()) > TOUR_DEPTHSLACK)
                    continue;
                const TourRect ra = tour_rect(a.image), rb = tour_rect(b.image);
                // b below a, or b right of a.
                if (std::abs(ra.y + ra.h - rb.y) < TOUR_SEAMSLACK) Seam({&a, ra.x}, {&b, rb.x}, false);
                if (std::abs(ra.x + ra.w - rb.x) < TOUR_SEAMSLACK) Seam({&a, ra.y}, {&b, rb.y}, true);
            }
    }

    // A picture's side along a seam: the picture as drawn and where the side starts, in GUI units.
    struct Side {
        const TourShape* shape;
        float start;
        float length(bool across) const { return across ? shape->image->GetHeight() : shape->image->GetWidth(); }
    };

    // The seam along a's far edge (bottom, or right when `across`) and b's near one, sampled at the
    // finer of their texels over the span their sides share.
    void Seam(const Side& a, const Side& b, bool across)
    {
        const float from = std::max(a.start, b.start), to = std::min(a.start + a.length(across), b.start + b.length(across));
        if (to - from < TOUR_SEAMSLACK) return;
        KqTourSeam seam{m_stop, a.shape->image->GetName(), b.shape->image->GetName(), 0, 0};
        const TourSolid &arta = *a.shape->solid, &artb = *b.shape->solid;
        auto along = [across](const TourSolid& art) { return across ? art.sizey : art.sizex; };
        // The art's alpha at the edge and a texel in, at the place g (GUI units) of the seam, as its
        // pieces draw it.
        auto alpha = [across, along](const TourSolid& art, const Side& side, float g, bool far) {
            const int k = static_cast<int>(std::floor(side.shape->spriteshare(g - side.start, across) * along(art)));
            const int last = (across ? art.sizex : art.sizey) - 1, edge = far ? last : 0, inner = far ? last - 1 : 1;
            return std::pair{across ? art.alphaat(edge, k) : art.alphaat(k, edge), across ? art.alphaat(inner, k) : art.alphaat(k, inner)};
        };
        auto fades = [](std::pair<int, int> a) { return 2 * a.second >= TOUR_OPAQUE && 2 * a.first < a.second; };
        const int samples = static_cast<int>(std::ceil((to - from) * std::max(along(arta) / a.length(across), along(artb) / b.length(across))));
        for (int i = 0; i < samples; ++i) {
            const float g = from + (to - from) * (static_cast<float>(i) + 0.5f) / static_cast<float>(samples);
            const auto ea = alpha(arta, a, g, true), eb = alpha(artb, b, g, false);
            ++seam.places;
            if (fades(ea) || fades(eb) || 2 * std::abs(ea.first - eb.first) > TOUR_OPAQUE) ++seam.open;
        }
        m_record.seams.push_back(seam);
    }

    // The drawings side by side, kept in the build tree for a look after a failure.
    void Keep() const
    {
        std::vector<KqPicture> views;
        for (int d = 0; d < m_drawn; ++d) views.push_back({m_drawings[d].width, m_drawings[d].height, m_drawings[d].rgb});
        std::string file = name();
        std::replace_if(file.begin(), file.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
        std::filesystem::create_directories(TOUR_KEPT);
        kq_writepng(std::string(TOUR_KEPT) + "/" + file + ".png", kq_picturesheet(views, 2));
    }
};

// Whether a widget of the screen, or a part of one, is still moving or growing into place (a
// button re-places its label every frame it does, which would show it).
bool tour_settling()
{
    auto moving = [](const WGWidget* w) { return w != nullptr && (w->m_iTranslateEffect != 0 || w->m_iScaleEffect != 0); };
    for (WGWidget* widget : tour_widgets()) {
        const std::vector<WGImage*> parts = tour_parts(widget);
        if (moving(widget) || moving(tour_text(widget)) || std::any_of(parts.begin(), parts.end(), moving)) return true;
    }
    return false;
}

// Every button of the screen that takes the pointer, pressed or pointed at, and back.
void tour_setlook(TourLook look, bool set)
{
    for (WGWidget* widget : tour_widgets()) {
        auto* button = dynamic_cast<WGButton*>(widget);
        if (button == nullptr || button->IsVisible() == 0 || button->IsEnabled() == 0) continue;
        if (look == TOUR_PRESSED) button->m_eState = set ? E_ACTIVATED : E_UNFOCUSED;
        if (look != TOUR_POINTED) continue;
        if (!set) {
            button->OnEvent(E_EVENT_MOUSE_EXITED, WGInput::BUTTON_A);
            continue;
        }
        button->OnEvent(E_EVENT_MOUSE_ENTERED, WGInput::BUTTON_A);
        button->OnEvent(E_EVENT_MOUSE_MOVED, WGInput::BUTTON_A);
    }
}

// The next presented frame drawn, and no other.
void tour_drawnext() { VIHostSetFrameSelection(std::to_string(VIHostGetState().flushcount).c_str()); }
void tour_drawnone() { VIHostSetFrameSelection(std::to_string(UINT32_MAX).c_str()); }

// The scrolling widgets at one point of their course: each shown (not faded out) stands clear of
// every widget drawn in front of it but those that scroll with it.
void tour_scrollclear(KqTourRecord& record, const std::string& stop, WGWidgetAnimator* scroll)
{
    std::vector<WGWidget*> scrolling;
    for (int i = 0; i < scroll->m_pAnimatedWidgets->getnbcell(); ++i) scrolling.push_back((*scroll->m_pAnimatedWidgets->getcell(i))->m_pWidget);
    for (WGWidget* widget : scrolling) {
        if (widget->GetColor().m_iAlpha == 0 || widget->IsVisible() == 0) continue;
        auto* line = dynamic_cast<WGLabel*>(widget);
        const TourRect at = line != nullptr ? tour_textrect(line) : tour_rect(widget);
        if (at.y + at.h < 0 || at.y > TOUR_GUI) continue;
        ++record.scrolled;
        const std::string name = line != nullptr ? tour_utf8(line->GetText()) : widget->GetName();
        for (WGWidget* other : tour_widgets()) {
            if (other->GetZIndex() >= widget->GetZIndex() || std::find(scrolling.begin(), scrolling.end(), other) != scrolling.end()) continue;
            bool meets = false;
            for (WGImage* part : tour_parts(other)) meets = meets || (tour_partshown(other, part) && at.meets(tour_rect(part)));
            if (WGLabel* text = tour_text(other); text != nullptr && text->IsVisible() != 0 && other->IsVisible() != 0 && text->GetText() != nullptr)
                meets = meets || at.meets(tour_textrect(text));
            const KqTourCrossing crossing{stop, name, other->GetName()};
            const bool known = std::any_of(record.crossings.begin(), record.crossings.end(), [&](const KqTourCrossing& c) {
                return c.stop == crossing.stop && c.scrolling == crossing.scrolling && c.widget == crossing.widget;
            });
            if (meets && !known) record.crossings.push_back(crossing);
        }
    }
}

} // namespace

const datagen_trecipe* kq_tour_recipe(const std::string& sprite)
{
    static const std::map<std::string, datagen_trecipe> recipes = [] {
        std::string text, error;
        datagen_tguiart art;
        EXPECT_TRUE(kq_hostfile_read(KQ_DATA_DIR "/art/gui.txt", text));
        EXPECT_TRUE(datagen_gui_read(text, art, error)) << error;
        std::map<std::string, datagen_trecipe> byname;
        for (const datagen_trecipe& recipe : art.recipes) byname[recipe.name] = recipe;
        return byname;
    }();
    const auto found = recipes.find(sprite);
    return found != recipes.end() ? &found->second : nullptr;
}

bool kq_tour_plate(const std::string& sprite)
{
    static const std::set<std::string> kinds = {"panel", "track", "hud", "beat", "box", "bubble", "contour", "food", "camera"};
    const datagen_trecipe* recipe = kq_tour_recipe(sprite);
    return recipe != nullptr && kinds.count(recipe->kind) != 0;
}

std::ostream& operator<<(std::ostream& out, const KqTourText& t)
{
    return out << t.stop << ", " << t.look << ": " << t.widget << " \"" << t.text << "\" (" << t.colour.m_iRed << "," << t.colour.m_iGreen << ","
               << t.colour.m_iBlue << " on " << t.under[0] << "," << t.under[1] << "," << t.under[2] << " of " << t.platename << ")";
}

void KqTour::frame()
{
    while (!m_steps.empty()) {
        const Result result = m_steps.front()();
        if (result == WAIT) return;
        if (result == ABANDON) {
            m_steps.clear();
            end();
            return;
        }
        m_steps.pop_front();
        if (result == NEXT) return;
    }
}

void KqTour::call(std::function<void()> action)
{
    then([action] {
        action();
        return GO_ON;
    });
}

void KqTour::textsonly(bool only)
{
    call([this, only] { m_textsonly = only; });
}

void KqTour::wait(int frames)
{
    auto left = std::make_shared<int>(frames);
    then([left] { return --*left > 0 ? WAIT : NEXT; });
}

void KqTour::waitfor(std::function<bool()> condition, int frames)
{
    auto left = std::make_shared<int>(frames);
    then([condition, left] { return condition() || --*left <= 0 ? GO_ON : WAIT; });
}

void KqTour::until(const std::string& stop, std::function<bool()> condition, int frames)
{
    auto left = std::make_shared<int>(frames);
    then([this, stop, condition, left] {
        if (condition()) return GO_ON;
        if (--*left > 0) return WAIT;
        m_record.faults.push_back(stop + ": never reached");
        return ABANDON;
    });
}

void KqTour::press(const char* button)
{
    const std::string script = std::string("1 0 buttons ") + button + "\n";
    call([script] {
        std::string error;
        EXPECT_TRUE(KPADHostLoadScript(script, error)) << error;
    });
    wait(4);
}

void KqTour::pressbutton(const char* name)
{
    call([this, name] {
        WGScreen* screen = tour_screen();
        WGWidget* button = screen != nullptr ? screen->GetWidgetByName(const_cast<char*>(name)) : nullptr;
        if (button == nullptr) {
            m_record.faults.push_back(std::string("no button ") + name);
            return;
        }
        button->OnEvent(E_EVENT_BUTTON_JUST_PRESSED, WGInput::BUTTON_A);
        // The press may have left the screen, and the button with it.
        if (tour_screen() == screen) button->OnEvent(E_EVENT_BUTTON_JUST_RELEASED, WGInput::BUTTON_A);
    });
    wait(2);
}

void KqTour::look(const std::string& stop)
{
    until(stop, [] {
        return tour_screen() != nullptr && tour_screen()->IsDisplayed() != 0 && WGScreenManager::getsingleton()->GetIsGUIInputEnabled() != 0;
    });
    wait(TOUR_SETTLEFRAMES);
    call([this, stop] {
        std::fprintf(stderr, "tour: %s at frame %u\n", stop.c_str(), VIHostGetState().flushcount);
        m_record.stops.push_back(stop);
    });
    for (int look = 0; look < TOUR_LOOKS; ++look) probe(stop, look);
}

// One look held and drawn, a drawing a frame, then measured and let go. Where only the texts are
// looked at, the pressed look is left out: its texts stand where the shown look's do, on the
// pictures the pointed look shows.
void KqTour::probe(const std::string& stop, int look)
{
    auto held = std::make_shared<TourHeld>();
    auto drawings = std::make_shared<std::vector<TourPixels>>(TOUR_DRAWINGS);
    auto drawn = std::make_shared<int>(TOUR_DRAWINGS);
    then([this, look, drawn] {
        // The buttons alone come last: the texts need the drawings before them.
        *drawn = !m_textsonly ? TOUR_DRAWINGS : look == TOUR_PRESSED ? 0 : TOUR_BUTTONS;
        if (*drawn > 0) tour_setlook(static_cast<TourLook>(look), true);
        return GO_ON;
    });
    wait(1);
    waitfor([drawn] { return *drawn == 0 || !tour_settling(); }, TOUR_LOOKFRAMES);
    then([held, drawn] {
        if (*drawn == 0) return GO_ON;
        *held = tour_hold();
        tour_prepare(*held, TOUR_BARE);
        tour_drawnext();
        return NEXT;
    });
    for (int d = 0; d < TOUR_DRAWINGS; ++d)
        then([this, held, drawings, drawn, d, stop, look] {
            if (d >= *drawn) return GO_ON;
            TourPixels& pixels = (*drawings)[d];
            if (!VIHostReadFrame(pixels.rgb, &pixels.width, &pixels.height)) {
                m_record.faults.push_back(stop + ": a held look not drawn");
                tour_drawnone();
                tour_release(*held);
                return ABANDON;
            }
            if (d + 1 < *drawn) {
                if (d + 1 == TOUR_INK) tour_chooseinks(*held, (*drawings)[TOUR_NOTHING]);
                tour_prepare(*held, static_cast<TourDrawing>(d + 1));
                tour_drawnext();
                return NEXT;
            }
            tour_drawnone();
            tour_release(*held);
            TourMeasure(m_record, stop, static_cast<TourLook>(look), *held, drawings->data(), *drawn).run();
            tour_setlook(static_cast<TourLook>(look), false);
            return GO_ON;
        });
}

void KqTour::scrollcourse(const std::string& stop, int scroll)
{
    auto course = std::make_shared<float>(0.0f);
    auto frames = std::make_shared<int>(0);
    auto* screen = static_cast<WGScreen*>(nullptr);
    then([this, stop, scroll, course, frames, screen]() mutable {
        if (screen == nullptr) screen = tour_screen();
        auto* menu = dynamic_cast<PVMenuScreen*>(screen);
        if (menu == nullptr || tour_screen() != screen || *course > 1.0f) return GO_ON;
        if (++*frames < TOUR_COURSEFRAMES) return WAIT;
        *frames = 0;
        WGWidgetAnimator* animator = menu->GetAnimatorByID(scroll);
        tour_scrollclear(m_record, stop, animator);
        animator->m_fAnimCursor = *course;
        *course += TOUR_COURSESTEP;
        return WAIT;
    });
}

void KqTour::end()
{
    if (m_ended) return;
    std::string error;
    EXPECT_TRUE(KPADHostLoadScript("1 power\n", error)) << error;
    m_ended = true;
}
