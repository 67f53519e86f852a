// The sprite kinds of the GUI recipes: each draws one family from its settings, the focused state
// from the same recipe (a fill further from its text's colour and the accent outline).
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tools/datagen/gfx/datagen_gui.h"

namespace {

using namespace datagen_palette;

constexpr float PI = 3.14159265358979f;
constexpr tkqcolor SHADOWCOLOUR{110, 8, 24, 40};
constexpr tkqcolor INKDARK{255, 30, 40, 60};
constexpr float FOCUSLIGHTER = 0.35f;
constexpr float FOCUSDARKER = 0.3f;
constexpr float FOCUSRIM = 3.0f;
// Fills at least this light carry dark text, the others white text.
constexpr double LIGHTFILL = 0.35;

// What a kind reads its settings through.
struct tpainter {
    const datagen_trecipe& recipe;
    const datagen_tguifonts& fonts;
    tkqcanvas& canvas;
    std::string& error;
    float w() const { return static_cast<float>(canvas.sizex); }
    float h() const { return static_cast<float>(canvas.sizey); }
    std::string text(const char* key, const std::string& fallback = "") const
    {
        auto found = recipe.settings.find(key);
        return found == recipe.settings.end() ? fallback : found->second;
    }
    tkqcolor colour(const char* key, tkqcolor fallback) const
    {
        auto found = recipe.settings.find(key);
        tkqcolor c = fallback;
        if (found != recipe.settings.end() && !datagen_paint_colour(found->second, c)) error = std::string(key) + ": no colour " + found->second;
        return c;
    }
    float number(const char* key, float fallback) const
    {
        auto found = recipe.settings.find(key);
        if (found == recipe.settings.end()) return fallback;
        char* end = nullptr;
        const float value = std::strtof(found->second.c_str(), &end);
        if (end == found->second.c_str() || *end != 0) error = std::string(key) + ": not a number " + found->second;
        return value;
    }
    // Comma-separated numbers, as many as the fallback has.
    std::vector<float> numbers(const char* key, std::vector<float> fallback) const
    {
        auto found = recipe.settings.find(key);
        if (found == recipe.settings.end()) return fallback;
        const char* at = found->second.c_str();
        for (size_t i = 0; i < fallback.size(); ++i) {
            char* end = nullptr;
            fallback[i] = std::strtof(at, &end);
            const bool last = i + 1 == fallback.size();
            if (end == at || (last ? *end != 0 : *end != ',')) {
                error = std::string(key) + ": not " + std::to_string(fallback.size()) + " numbers " + found->second;
                return fallback;
            }
            at = end + 1;
        }
        return fallback;
    }
};

void fill(tkqcanvas& c, const datagen_tshape& s, const datagen_tink& ink) { datagen_paint_fill(c, s, ink); }
void fill(tkqcanvas& c, const datagen_tshape& s, tkqcolor ink) { datagen_paint_fill(c, s, ink); }
void stroke(tkqcanvas& c, const datagen_tshape& s, float width, tkqcolor ink) { datagen_paint_stroke(c, s, width, ink); }
datagen_tshape rrect(float x, float y, float w, float h, float r) { return datagen_shape_roundrect(x, y, w, h, r); }
datagen_tshape ellipse(float cx, float cy, float rx, float ry) { return datagen_shape_ellipse(cx, cy, rx, ry); }
datagen_tshape segment(float x0, float y0, float x1, float y1, float w) { return datagen_shape_segment(x0, y0, x1, y1, w); }
datagen_tshape poly(std::vector<datagen_tpt> p) { return datagen_shape_polygon(std::move(p)); }

// A polygon given in a unit square, placed on the box (cx, cy) +- size / 2.
datagen_tshape unitpoly(std::initializer_list<datagen_tpt> unit, float cx, float cy, float size, bool mirror = false)
{
    std::vector<datagen_tpt> points;
    for (datagen_tpt p : unit) points.push_back({cx + ((mirror ? 1 - p.x : p.x) - 0.5f) * size, cy + (p.y - 0.5f) * size});
    return poly(std::move(points));
}

// Small pictograms drawn over buttons and circles, within a box of `s` pixels about (x, y).
using tsymbol = std::function<void(tkqcanvas&, float x, float y, float s, tkqcolor ink)>;

void arrow(tkqcanvas& c, float x, float y, float s, tkqcolor ink, float angle)
{
    const float cs = std::cos(angle), sn = std::sin(angle);
    std::vector<datagen_tpt> points;
    for (datagen_tpt p : {datagen_tpt{0.42f, 0}, {-0.3f, -0.38f}, {-0.3f, 0.38f}}) points.push_back({x + (p.x * cs - p.y * sn) * s, y + (p.x * sn + p.y * cs) * s});
    fill(c, poly(points), ink);
}

void person(tkqcanvas& c, float x, float y, float s, tkqcolor ink)
{
    fill(c, ellipse(x, y - s * 0.2f, s * 0.18f, s * 0.18f), ink);
    fill(c, rrect(x - s * 0.32f, y + s * 0.05f, s * 0.64f, s * 0.45f, s * 0.25f), ink);
}

void sexsign(tkqcanvas& c, float x, float y, float s, tkqcolor ink, bool male)
{
    const float r = s * 0.24f, w = s * 0.09f;
    const float cx = male ? x - s * 0.08f : x, cy = male ? y + s * 0.08f : y - s * 0.1f;
    stroke(c, ellipse(cx, cy, r, r), w, ink);
    if (male) {
        const float d = r * 0.7071f;
        fill(c, segment(cx + d, cy - d, x + s * 0.38f, y - s * 0.38f, w), ink);
        fill(c, segment(x + s * 0.38f, y - s * 0.38f, x + s * 0.14f, y - s * 0.38f, w), ink);
        fill(c, segment(x + s * 0.38f, y - s * 0.38f, x + s * 0.38f, y - s * 0.14f, w), ink);
    } else {
        fill(c, segment(cx, cy + r, cx, y + s * 0.46f, w), ink);
        fill(c, segment(cx - s * 0.14f, y + s * 0.33f, cx + s * 0.14f, y + s * 0.33f, w), ink);
    }
}

void gear(tkqcanvas& c, float x, float y, float s, tkqcolor ink)
{
    for (int k = 0; k < 8; ++k) {
        const float a = k * PI / 4;
        fill(c, segment(x, y, x + std::cos(a) * s * 0.42f, y + std::sin(a) * s * 0.42f, s * 0.14f), ink);
    }
    fill(c, ellipse(x, y, s * 0.32f, s * 0.32f), ink);
}

const std::map<std::string, tsymbol>& symbols()
{
    static const std::map<std::string, tsymbol> table = {
        {"arrowright", [](tkqcanvas& c, float x, float y, float s, tkqcolor ink) { arrow(c, x, y, s, ink, 0); }},
        {"arrowleft", [](tkqcanvas& c, float x, float y, float s, tkqcolor ink) { arrow(c, x, y, s, ink, PI); }},
        {"arrowup", [](tkqcanvas& c, float x, float y, float s, tkqcolor ink) { arrow(c, x, y, s, ink, -PI / 2); }},
        {"arrowdown", [](tkqcanvas& c, float x, float y, float s, tkqcolor ink) { arrow(c, x, y, s, ink, PI / 2); }},
        {"play", [](tkqcanvas& c, float x, float y, float s, tkqcolor ink) { arrow(c, x + s * 0.05f, y, s * 1.1f, ink, 0); }},
        {"pause", [](tkqcanvas& c, float x, float y, float s, tkqcolor ink) {
             fill(c, rrect(x - s * 0.3f, y - s * 0.35f, s * 0.2f, s * 0.7f, 1), ink);
             fill(c, rrect(x + s * 0.1f, y - s * 0.35f, s * 0.2f, s * 0.7f, 1), ink);
         }},
        {"next", [](tkqcanvas& c, float x, float y, float s, tkqcolor ink) {
             arrow(c, x - s * 0.12f, y, s * 0.7f, ink, 0);
             arrow(c, x + s * 0.16f, y, s * 0.7f, ink, 0);
         }},
        {"previous", [](tkqcanvas& c, float x, float y, float s, tkqcolor ink) {
             arrow(c, x + s * 0.12f, y, s * 0.7f, ink, PI);
             arrow(c, x - s * 0.16f, y, s * 0.7f, ink, PI);
         }},
        {"plus", [](tkqcanvas& c, float x, float y, float s, tkqcolor ink) {
             fill(c, segment(x - s * 0.32f, y, x + s * 0.32f, y, s * 0.16f), ink);
             fill(c, segment(x, y - s * 0.32f, x, y + s * 0.32f, s * 0.16f), ink);
         }},
        {"minus", [](tkqcanvas& c, float x, float y, float s, tkqcolor ink) { fill(c, segment(x - s * 0.32f, y, x + s * 0.32f, y, s * 0.16f), ink); }},
        {"cross", [](tkqcanvas& c, float x, float y, float s, tkqcolor ink) {
             fill(c, segment(x - s * 0.28f, y - s * 0.28f, x + s * 0.28f, y + s * 0.28f, s * 0.15f), ink);
             fill(c, segment(x - s * 0.28f, y + s * 0.28f, x + s * 0.28f, y - s * 0.28f, s * 0.15f), ink);
         }},
        {"person", person},
        {"newperson", [](tkqcanvas& c, float x, float y, float s, tkqcolor ink) {
             person(c, x - s * 0.12f, y, s * 0.9f, ink);
             fill(c, segment(x + s * 0.22f, y - s * 0.25f, x + s * 0.46f, y - s * 0.25f, s * 0.1f), ink);
             fill(c, segment(x + s * 0.34f, y - s * 0.37f, x + s * 0.34f, y - s * 0.13f, s * 0.1f), ink);
         }},
        {"male", [](tkqcanvas& c, float x, float y, float s, tkqcolor ink) { sexsign(c, x, y, s, ink, true); }},
        {"female", [](tkqcanvas& c, float x, float y, float s, tkqcolor ink) { sexsign(c, x, y, s, ink, false); }},
        {"gear", gear},
        {"dumbbell", [](tkqcanvas& c, float x, float y, float s, tkqcolor ink) {
             fill(c, segment(x - s * 0.3f, y, x + s * 0.3f, y, s * 0.08f), ink);
             for (float side : {-1.0f, 1.0f}) {
                 fill(c, rrect(x + side * s * 0.3f - s * 0.07f, y - s * 0.22f, s * 0.14f, s * 0.44f, s * 0.04f), ink);
                 fill(c, rrect(x + side * s * 0.44f - s * 0.05f, y - s * 0.14f, s * 0.1f, s * 0.28f, s * 0.03f), ink);
             }
         }},
        {"book", [](tkqcanvas& c, float x, float y, float s, tkqcolor ink) {
             fill(c, unitpoly({{0.05f, 0.2f}, {0.48f, 0.28f}, {0.48f, 0.88f}, {0.05f, 0.8f}}, x, y, s), ink);
             fill(c, unitpoly({{0.95f, 0.2f}, {0.52f, 0.28f}, {0.52f, 0.88f}, {0.95f, 0.8f}}, x, y, s), ink);
         }},
        {"chart", [](tkqcanvas& c, float x, float y, float s, tkqcolor ink) {
             const float heights[] = {0.3f, 0.55f, 0.42f, 0.72f};
             for (int k = 0; k < 4; ++k) fill(c, rrect(x - s * 0.38f + k * s * 0.2f, y + s * 0.38f - heights[k] * s, s * 0.14f, heights[k] * s, 1), ink);
         }},
        {"swap", [](tkqcanvas& c, float x, float y, float s, tkqcolor ink) {
             fill(c, segment(x - s * 0.3f, y - s * 0.15f, x + s * 0.15f, y - s * 0.15f, s * 0.1f), ink);
             arrow(c, x + s * 0.22f, y - s * 0.15f, s * 0.38f, ink, 0);
             fill(c, segment(x + s * 0.3f, y + s * 0.18f, x - s * 0.15f, y + s * 0.18f, s * 0.1f), ink);
             arrow(c, x - s * 0.22f, y + s * 0.18f, s * 0.38f, ink, PI);
         }},
        {"clock", [](tkqcanvas& c, float x, float y, float s, tkqcolor ink) {
             stroke(c, ellipse(x, y, s * 0.38f, s * 0.38f), s * 0.1f, ink);
             fill(c, segment(x, y, x, y - s * 0.24f, s * 0.08f), ink);
             fill(c, segment(x, y, x + s * 0.18f, y + s * 0.06f, s * 0.08f), ink);
         }},
        {"cutlery", [](tkqcanvas& c, float x, float y, float s, tkqcolor ink) {
             fill(c, segment(x - s * 0.18f, y - s * 0.1f, x - s * 0.18f, y + s * 0.42f, s * 0.09f), ink);
             for (float t : {-0.3f, -0.18f, -0.06f}) fill(c, segment(x + t * s, y - s * 0.42f, x + t * s, y - s * 0.1f, s * 0.05f), ink);
             fill(c, rrect(x + s * 0.1f, y - s * 0.42f, s * 0.16f, s * 0.42f, s * 0.08f), ink);
             fill(c, segment(x + s * 0.18f, y - s * 0.05f, x + s * 0.18f, y + s * 0.42f, s * 0.09f), ink);
         }},
        {"pencil", [](tkqcanvas& c, float x, float y, float s, tkqcolor ink) {
             fill(c, segment(x - s * 0.2f, y + s * 0.2f, x + s * 0.3f, y - s * 0.3f, s * 0.18f), ink);
             fill(c, unitpoly({{0.1f, 0.9f}, {0.18f, 0.66f}, {0.34f, 0.82f}}, x, y, s), ink);
         }},
        {"info", [](tkqcanvas& c, float x, float y, float s, tkqcolor ink) {
             fill(c, ellipse(x, y - s * 0.28f, s * 0.08f, s * 0.08f), ink);
             fill(c, segment(x, y - s * 0.08f, x, y + s * 0.34f, s * 0.15f), ink);
         }},
        {"exclamation", [](tkqcanvas& c, float x, float y, float s, tkqcolor ink) {
             fill(c, unitpoly({{0.42f, 0.08f}, {0.58f, 0.08f}, {0.54f, 0.66f}, {0.46f, 0.66f}}, x, y, s), ink);
             fill(c, ellipse(x, y + s * 0.32f, s * 0.08f, s * 0.08f), ink);
         }},
        {"note", [](tkqcanvas& c, float x, float y, float s, tkqcolor ink) {
             fill(c, ellipse(x - s * 0.12f, y + s * 0.24f, s * 0.14f, s * 0.11f), ink);
             fill(c, segment(x + s * 0.0f, y + s * 0.24f, x, y - s * 0.36f, s * 0.07f), ink);
             fill(c, segment(x, y - s * 0.36f, x + s * 0.24f, y - s * 0.2f, s * 0.08f), ink);
         }},
        {"camera", [](tkqcanvas& c, float x, float y, float s, tkqcolor ink) {
             fill(c, rrect(x - s * 0.42f, y - s * 0.22f, s * 0.84f, s * 0.52f, s * 0.08f), ink);
             fill(c, rrect(x - s * 0.15f, y - s * 0.32f, s * 0.3f, s * 0.14f, s * 0.04f), ink);
         }},
    };
    return table;
}

bool drawsymbol(const tpainter& p, const std::string& name, float x, float y, float s, tkqcolor ink)
{
    auto found = symbols().find(name);
    if (found == symbols().end()) {
        p.error = "no symbol " + name;
        return false;
    }
    found->second(p.canvas, x, y, s, ink);
    return true;
}

// The focused look's fill keeps its text readable: a light fill, under dark text, grows lighter; a
// dark or saturated one, under white text, darker. Both ends of a gradient move the same way.
void focusfill(tkqcolor& top, tkqcolor& bottom)
{
    const bool light = (datagen_paint_luminance(top) + datagen_paint_luminance(bottom)) / 2 >= LIGHTFILL;
    top = light ? datagen_paint_lighter(top, FOCUSLIGHTER) : datagen_paint_darker(top, FOCUSDARKER);
    bottom = light ? datagen_paint_lighter(bottom, FOCUSLIGHTER) : datagen_paint_darker(bottom, FOCUSDARKER);
}

// The label or the symbol a panel or a circle carries, centred.
bool decorate(const tpainter& p, float x, float y, float size, tkqcolor ink)
{
    const std::string symbol = p.text("symbol"), label = p.text("text");
    if (!symbol.empty() && !drawsymbol(p, symbol, x, y, size, ink)) return false;
    if (!label.empty())
        datagen_paint_textcentred(p.canvas, p.fonts.title, label, x, y, p.number("textsize", size * 0.8f), p.w() * 0.9f, p.colour("textcolour", ink));
    return true;
}

// Clears a box of the canvas given in fractions of its size.
void cutout(tkqcanvas& c, const std::vector<float>& box)
{
    for (int y = static_cast<int>(box[1] * c.sizey); y < static_cast<int>(box[3] * c.sizey); ++y)
        for (int x = static_cast<int>(box[0] * c.sizex); x < static_cast<int>(box[2] * c.sizex); ++x) c.set(x, y, KQRESOURCE_CLEAR);
}

// A rounded plate with a soft shadow: the buttons, bands and backings. The plate spans the sprite's
// width but where `span` gives the part of it (from, to) it keeps to, beside what stands in front of
// its widget; `hole` clears a box (fractions x0, y0, x1, y1) where the text it frames lies.
bool panel(tpainter& p)
{
    const float margin = p.number("margin", 3), r = p.number("r", 8);
    const std::vector<float> span = p.numbers("span", {0, 1});
    tkqcolor top = p.colour("top", WHITE), bottom = p.colour("bottom", top), rim = p.colour("rim", KQRESOURCE_CLEAR);
    float rimwidth = p.number("rimwidth", 1.5f);
    if (p.recipe.focused) {
        focusfill(top, bottom);
        rim = GREEN, rimwidth = FOCUSRIM;
    }
    // A piece of a plate drawn in parts (a three-part button; a hint's two bars, one above the
    // other) runs on past the edges it joins, so that the parts meet with no seam.
    const std::string piece = p.text("piece");
    const float join = margin + r + 2;
    const float joinleft = piece == "centre" || piece == "right" ? join : 0, joinright = piece == "centre" || piece == "left" ? join : 0;
    const float jointop = piece == "bottom" ? join : 0, joinbottom = piece == "top" ? join : 0;
    const float x = p.w() * span[0] + margin - joinleft, y = margin - jointop, w = p.w() * (span[1] - span[0]) - 2 * margin + joinleft + joinright,
                h = p.h() - 2 * margin + jointop + joinbottom;
    if (p.number("shadow", 1) > 0) datagen_paint_shadow(p.canvas, rrect(x, y, w, h, r), 0, margin * 0.5f, margin * 0.8f, SHADOWCOLOUR);
    fill(p.canvas, rrect(x, y, w, h, r), datagen_tink(top, bottom, y, y + h));
    // A gloss over the upper half.
    if (p.number("gloss", 1) > 0) fill(p.canvas, rrect(x + 2, y + 2, w - 4, h * 0.45f, std::max(r - 2, 0.0f)), datagen_tink({90, 255, 255, 255}, {0, 255, 255, 255}, y, y + h * 0.5f));
    if (rim.a > 0) stroke(p.canvas, rrect(x + rimwidth / 2, y + rimwidth / 2, w - rimwidth, h - rimwidth, r), rimwidth, rim);
    if (p.recipe.settings.count("hole")) cutout(p.canvas, p.numbers("hole", {0, 0, 0, 0}));
    return decorate(p, p.w() * p.number("symbolx", 0.5f), p.h() / 2, std::min(w, h) * p.number("symbolsize", 0.7f), p.colour("ink", BLUE));
}

// A disc with a rim and a symbol or letter.
bool circle(tpainter& p)
{
    const float margin = p.number("margin", 3);
    const float r = std::min(p.w(), p.h()) / 2 - margin;
    tkqcolor top = p.colour("top", WHITE), bottom = p.colour("bottom", top), rim = p.colour("rim", KQRESOURCE_CLEAR);
    float rimwidth = p.number("rimwidth", 2);
    if (p.recipe.focused) {
        focusfill(top, bottom);
        rim = GREEN, rimwidth = FOCUSRIM;
    }
    const float cx = p.w() / 2, cy = p.h() / 2;
    if (p.number("shadow", 1) > 0) datagen_paint_shadow(p.canvas, ellipse(cx, cy, r, r), 0, margin * 0.5f, margin * 0.8f, SHADOWCOLOUR);
    fill(p.canvas, ellipse(cx, cy, r, r), datagen_tink(top, bottom, cy - r, cy + r));
    if (rim.a > 0) stroke(p.canvas, ellipse(cx, cy, r - rimwidth / 2, r - rimwidth / 2), rimwidth, rim);
    return decorate(p, cx, cy, r * 2 * p.number("symbolsize", 0.6f), p.colour("ink", WHITE));
}

bool solid(tpainter& p)
{
    const tkqcolor c = p.colour("colour", WHITE);
    for (tkqcolor& pixel : p.canvas.pixel) pixel = c;
    return true;
}

bool shadow(tpainter& p)
{
    datagen_paint_shadow(p.canvas, ellipse(p.w() / 2, p.h() / 2, p.w() * 0.3f, p.h() * 0.3f), 0, 0, p.w() * 0.18f, {200, 0, 0, 0});
    return true;
}

// The pointing hand (48 x 72 at the design size): the finger tip at the top left, where the
// pointer is; the ring and the hourglass forms for aiming and waiting.
bool cursor(tpainter& p)
{
    const std::string form = p.text("form", "point");
    const float sx = p.w() / 48, sy = p.h() / 72;
    auto at = [&](float x, float y) { return datagen_tpt{x * sx, y * sy}; };
    const tkqcolor body = p.recipe.focused ? datagen_paint_lighter(GREEN, 0.2f) : WHITE;
    if (form == "ring") {
        const float cx = p.w() / 2, cy = p.h() / 2, r = p.w() * 0.36f;
        stroke(p.canvas, ellipse(cx, cy, r, r), 6 * sx, INKDARK);
        stroke(p.canvas, ellipse(cx, cy, r, r), 3.5f * sx, body);
        for (int k = 0; k < 4; ++k) {
            const float a = k * PI / 2, c = std::cos(a), s = std::sin(a);
            fill(p.canvas, segment(cx + c * r * 0.55f, cy + s * r * 0.55f, cx + c * r * 1.3f, cy + s * r * 1.3f, 5 * sx), INKDARK);
            fill(p.canvas, segment(cx + c * r * 0.6f, cy + s * r * 0.6f, cx + c * r * 1.25f, cy + s * r * 1.25f, 2.5f * sx), body);
        }
        return true;
    }
    if (form == "hourglass") {
        const datagen_tshape glass = poly({at(8, 6), at(40, 6), at(40, 12), at(27, 36), at(40, 60), at(40, 66), at(8, 66), at(8, 60), at(21, 36), at(8, 12)});
        datagen_paint_shadow(p.canvas, glass, 2 * sx, 3 * sy, 3 * sx, SHADOWCOLOUR);
        fill(p.canvas, glass, INKDARK);
        fill(p.canvas, poly({at(12, 10), at(36, 10), at(36, 12), at(25, 34), at(23, 34), at(12, 12)}), WHITE);
        fill(p.canvas, poly({at(24, 44), at(36, 60), at(36, 62), at(12, 62), at(12, 60)}), LUNCH);
        fill(p.canvas, poly({at(18, 16), at(30, 16), at(24, 26)}), LUNCH);
        return true;
    }
    // The hand: index finger up, three folded fingers, thumb at the left.
    const datagen_tshape finger = rrect(4 * sx, 2 * sy, 11 * sx, 40 * sy, 5.5f * sx);
    const datagen_tshape palm = rrect(4 * sx, 30 * sy, 38 * sx, 38 * sy, 10 * sx);
    const datagen_tshape thumb = poly({at(5, 44), at(0, 36), at(2, 32), at(8, 34), at(12, 42)});
    const datagen_tshape knuckles[] = {rrect(14 * sx, 26 * sy, 11 * sx, 20 * sy, 5.5f * sx), rrect(24 * sx, 28 * sy, 10 * sx, 20 * sy, 5 * sx),
                                       rrect(33 * sx, 31 * sy, 9 * sx, 18 * sy, 4.5f * sx)};
    const datagen_tshape* parts[] = {&thumb, &palm, &knuckles[2], &knuckles[1], &knuckles[0], &finger};
    // Outlines first and fills over them: the outline stays only around the whole hand.
    for (const datagen_tshape* s : parts) datagen_paint_shadow(p.canvas, *s, 2 * sx, 2 * sy, 2 * sx, SHADOWCOLOUR);
    for (const datagen_tshape* s : parts) stroke(p.canvas, *s, 4.5f * sx, INKDARK);
    for (const datagen_tshape* s : parts) fill(p.canvas, *s, body);
    for (const datagen_tshape* s : {&knuckles[0], &knuckles[1]}) stroke(p.canvas, *s, 1.2f * sx, {120, 30, 40, 60});
    fill(p.canvas, segment(9.5f * sx, 8 * sy, 9.5f * sx, 12 * sy, 1.2f * sx), {120, 30, 40, 60});
    return true;
}

// A corner piece of a framed box (a menu box, the speech bubble): a corner of a rounded rectangle
// running on past the two sides it joins, filled, its rim on its outer edges where the side pieces
// beside it have theirs. A piece wider than tall (shown square) runs straight where its quarter
// circle ends.
void framecorner(tkqcanvas& canvas, bool left, bool top, float rim, tkqcolor inside, tkqcolor edge)
{
    const float w = static_cast<float>(canvas.sizex), h = static_cast<float>(canvas.sizey), r = std::min(w, h) - rim / 2;
    const float x0 = left ? rim / 2 : -w, x1 = left ? 2 * w : w - rim / 2, y0 = top ? rim / 2 : -h, y1 = top ? 2 * h : h - rim / 2;
    const datagen_tshape corner = rrect(x0, y0, x1 - x0, y1 - y0, r);
    fill(canvas, corner, inside);
    stroke(canvas, corner, rim, edge);
}

// The rim's share of the depth of the bubble's edge pieces (2.5 texels of their 24).
constexpr float BUBBLERIMSHARE = 2.5f / 24;

// The speech bubble in nine pieces (3 x 5 with the spikes): white, a blue rim on the outer edges.
bool bubble(tpainter& p)
{
    const std::string part = p.text("part");
    const float w = p.w(), h = p.h(), rim = 2.5f;
    const tkqcolor edge = BLUE;
    if (part == "centre") return solid(p);
    if (part == "spike" || part == "spikereverse") {
        // The spike's cell takes the place of the bubble's edge band where the spike stands out of
        // it: its band (`band` texels deep, the rim on its outer side but where the spike opens
        // into it) meets the bands on either side, and the spike narrows from it to its tip. A
        // bubble below its speaker has the cell on top, the spike pointing up (spike); one above
        // its speaker under it, pointing down and the other way (spikereverse). Along the cell,
        // s runs from the bubble's side (0) to the tip's (h).
        const bool reverse = part == "spikereverse";
        auto x = [&](float t) { return reverse ? w - t * w : t * w; };
        auto y = [&](float s) { return reverse ? s : h - s; };
        const float band = p.number("band", h / 4), bandrim = band * BUBBLERIMSHARE;
        const float base0 = std::min(x(0.2f), x(0.75f)), base1 = std::max(x(0.2f), x(0.75f));
        fill(p.canvas, rrect(-1, std::min(y(0), y(band)), w + 2, band, 0), WHITE);
        fill(p.canvas, rrect(-1, std::min(y(band - bandrim), y(band)), base0 + 1, bandrim, 0), edge);
        fill(p.canvas, rrect(base1, std::min(y(band - bandrim), y(band)), w + 1 - base1, bandrim, 0), edge);
        const float root = band - bandrim;
        fill(p.canvas, poly({{x(0.2f), y(root)}, {x(0.75f), y(root)}, {x(0.05f), y(h)}}), WHITE);
        fill(p.canvas, segment(x(0.2f), y(band), x(0.05f), y(h - 1), rim), edge);
        fill(p.canvas, segment(x(0.75f), y(band), x(0.05f), y(h - 1), rim), edge);
        return true;
    }
    // The corners are rounded, the sides straight bands, each with the rim on its outer edge.
    const bool left = part.find("left") != std::string::npos, right = part.find("right") != std::string::npos;
    const bool top = part.find("top") != std::string::npos, bottom = part.find("down") != std::string::npos;
    if ((left || right) && (top || bottom)) {
        framecorner(p.canvas, left, top, rim, WHITE, edge);
        return true;
    }
    solid(p);
    if (left) fill(p.canvas, rrect(0, -1, rim, h + 2, 0), edge);
    if (right) fill(p.canvas, rrect(w - rim, -1, rim, h + 2, 0), edge);
    if (top) fill(p.canvas, rrect(-1, 0, w + 2, rim, 0), edge);
    if (bottom) fill(p.canvas, rrect(-1, h - rim, w + 2, rim, 0), edge);
    if (!left && !right && !top && !bottom) p.error = "no bubble part " + part;
    return p.error.empty();
}

// The framed box: white inside a turquoise rim with a soft blue line; corners, sides, a dot.
bool boxpart(tpainter& p)
{
    const std::string part = p.text("part");
    const float w = p.w(), h = p.h(), rim = 3;
    const tkqcolor inside{235, 255, 255, 255};
    const bool side = part == "top" || part == "bottom" || part == "left" || part == "right";
    // The middle ("dot") is stretched over the whole inside of a box (and over a slot's portrait as
    // its blink), so it is the inside's plain colour: a shape in it would be blown up to a blur.
    if (side || part == "dot")
        for (tkqcolor& pixel : p.canvas.pixel) pixel = inside;
    if (part == "dot") return true;
    if (side) {
        const bool across = part == "top" || part == "bottom";
        const float at = (part == "top" || part == "left") ? 0 : (across ? h : w) - rim;
        fill(p.canvas, across ? rrect(-1, at, w + 2, rim, 0) : rrect(at, -1, rim, h + 2, 0), GREEN);
        return true;
    }
    const bool left = part == "topleft" || part == "bottomleft", top = part == "topleft" || part == "topright";
    if (!left && part != "topright" && part != "bottomright") {
        p.error = "no box part " + part;
        return false;
    }
    framecorner(p.canvas, left, top, rim, inside, GREEN);
    return true;
}

// National flags as simple colour layouts.
bool flag(tpainter& p)
{
    const std::string country = p.text("country");
    const float w = p.w(), h = p.h();
    tkqcanvas& c = p.canvas;
    auto band = [&](float x, float y, float bw, float bh, tkqcolor colour) { fill(c, rrect(x, y, bw, bh, 0), colour); };
    const tkqcolor red{255, 206, 17, 38}, white = WHITE, blue{255, 0, 35, 149}, green{255, 0, 146, 70}, black{255, 20, 20, 20}, gold{255, 255, 206, 0};
    if (country == "fr") band(0, 0, w / 3, h, blue), band(w / 3, 0, w / 3, h, white), band(2 * w / 3, 0, w / 3 + 1, h, red);
    else if (country == "it") band(0, 0, w / 3, h, green), band(w / 3, 0, w / 3, h, white), band(2 * w / 3, 0, w / 3 + 1, h, red);
    else if (country == "de") band(0, 0, w, h / 3, black), band(0, h / 3, w, h / 3, red), band(0, 2 * h / 3, w, h / 3 + 1, gold);
    else if (country == "nl") band(0, 0, w, h / 3, {255, 174, 28, 40}), band(0, h / 3, w, h / 3, white), band(0, 2 * h / 3, w, h / 3 + 1, {255, 33, 70, 139});
    else if (country == "es") band(0, 0, w, h / 4, {255, 170, 21, 27}), band(0, h / 4, w, h / 2, {255, 241, 191, 0}), band(0, 3 * h / 4, w, h / 4 + 1, {255, 170, 21, 27});
    else if (country == "pt") {
        band(0, 0, w * 0.4f, h, {255, 0, 102, 0}), band(w * 0.4f, 0, w * 0.6f + 1, h, {255, 255, 0, 0});
        fill(c, ellipse(w * 0.4f, h / 2, h * 0.2f, h * 0.2f), {255, 255, 255, 0});
    } else if (country == "gb") {
        const tkqcolor navy{255, 1, 33, 105}, cross{255, 200, 16, 46};
        band(0, 0, w, h, navy);
        fill(c, segment(0, 0, w, h, h * 0.2f), white), fill(c, segment(0, h, w, 0, h * 0.2f), white);
        fill(c, segment(0, 0, w, h, h * 0.07f), cross), fill(c, segment(0, h, w, 0, h * 0.07f), cross);
        band(0, h * 0.35f, w, h * 0.3f, white), band(w / 2 - h * 0.15f, 0, h * 0.3f, h, white);
        band(0, h * 0.41f, w, h * 0.18f, cross), band(w / 2 - h * 0.09f, 0, h * 0.18f, h, cross);
    } else {
        p.error = "no flag " + country;
        return false;
    }
    // A light sheen so the flag reads as a button.
    fill(c, rrect(0, 0, w, h * 0.5f, 0), datagen_tink({60, 255, 255, 255}, {0, 255, 255, 255}, 0, h * 0.5f));
    return true;
}

// The frame drawn around the flag column: its top and bottom caps and the repeated middle, the
// caps' rounded corners ending inside them.
bool contour(tpainter& p)
{
    const std::string part = p.text("part");
    const float w = p.w(), h = p.h(), rim = 3, r = std::min(w * 0.25f, h - rim);
    const datagen_tshape frame = part == "up" ? rrect(rim / 2, rim / 2, w - rim, h + 2 * r, r)
                               : part == "down" ? rrect(rim / 2, -2 * r, w - rim, h + 2 * r - rim / 2, r)
                                                : rrect(rim / 2, -r, w - rim, h + 2 * r, 0);
    if (part != "up" && part != "down" && part != "middle") {
        p.error = "no contour part " + part;
        return false;
    }
    stroke(p.canvas, frame, rim, GREEN);
    return true;
}

// The menus' backdrop: a sky-to-turquoise gradient with soft light discs.
bool backdrop(tpainter& p)
{
    const float w = p.w(), h = p.h();
    fill(p.canvas, rrect(0, 0, w, h, 0), datagen_tink({255, 220, 240, 248}, {255, 120, 196, 214}, 0, h));
    const float discs[][3] = {{0.15f, 0.2f, 0.22f}, {0.82f, 0.3f, 0.3f}, {0.5f, 0.85f, 0.35f}, {0.35f, 0.55f, 0.12f}, {0.7f, 0.7f, 0.16f}};
    for (const auto& d : discs) datagen_paint_shadow(p.canvas, ellipse(d[0] * w, d[1] * h, d[2] * h, d[2] * h), 0, 0, d[2] * h * 0.6f, {60, 255, 255, 255});
    return true;
}

// A translucent white wave strip that tiles across the screen.
bool wave(tpainter& p)
{
    const float w = p.w(), h = p.h(), phase = p.recipe.variant * 1.7f;
    std::vector<datagen_tpt> crest;
    const int steps = 64;
    for (int k = 0; k <= steps; ++k) {
        const float x = w * k / steps, a = 2 * PI * k / steps;
        crest.push_back({x, h * (0.45f + 0.18f * std::sin(2 * a + phase) + 0.08f * std::sin(3 * a - phase))});
    }
    std::vector<datagen_tpt> body = crest;
    body.push_back({w, h});
    body.push_back({0, h});
    fill(p.canvas, poly(body), datagen_tink({110, 255, 255, 255}, {20, 255, 255, 255}, h * 0.3f, h));
    for (int k = 0; k < steps; ++k) fill(p.canvas, segment(crest[k].x, crest[k].y, crest[k + 1].x, crest[k + 1].y, 2), {170, 255, 255, 255});
    return true;
}

// The remote seen from the side or the front, for the control hints.
bool wiimote(tpainter& p)
{
    const float w = p.w(), h = p.h();
    const bool front = p.text("view") == "front";
    const float bw = front ? w * 0.36f : w * 0.86f, bh = front ? h * 0.9f : h * 0.3f;
    const float x = (w - bw) / 2, y = (h - bh) / 2;
    datagen_paint_shadow(p.canvas, rrect(x, y, bw, bh, bw * 0.2f), 1, 2, 2, SHADOWCOLOUR);
    fill(p.canvas, rrect(x, y, bw, bh, std::min(bw, bh) * 0.35f), datagen_tink(WHITE, {255, 215, 222, 230}, y, y + bh));
    stroke(p.canvas, rrect(x, y, bw, bh, std::min(bw, bh) * 0.35f), 1.5f, {255, 150, 160, 175});
    if (front) {
        const float cx = w / 2, u = bw;
        fill(p.canvas, rrect(cx - u * 0.32f, y + bh * 0.12f, u * 0.64f, u * 0.2f, 1), {255, 90, 96, 110});
        fill(p.canvas, rrect(cx - u * 0.1f, y + bh * 0.06f, u * 0.2f, u * 0.62f, 1), {255, 90, 96, 110});
        fill(p.canvas, ellipse(cx, y + bh * 0.36f, u * 0.2f, u * 0.2f), {255, 110, 118, 130});
        for (float t : {0.62f, 0.7f}) fill(p.canvas, ellipse(cx, y + bh * t, u * 0.08f, u * 0.08f), {255, 110, 118, 130});
        for (int k = 0; k < 4; ++k) fill(p.canvas, ellipse(cx - u * 0.27f + k * u * 0.18f, y + bh * 0.93f, u * 0.04f, u * 0.04f), {255, 80, 160, 255});
    } else {
        fill(p.canvas, rrect(x + bw * 0.12f, y + bh * 0.7f, bw * 0.16f, bh * 0.3f, 2), {255, 110, 118, 130});
        fill(p.canvas, rrect(x + bw * 0.02f, y + bh * 0.3f, bw * 0.04f, bh * 0.4f, 1), {255, 60, 60, 70});
    }
    return true;
}

const tkqcolor SKINS[] = {SKINWHITE, SKINYELLOW, SKINBLACK};

bool skinof(const tpainter& p, tkqcolor& skin)
{
    const std::string tone = p.text("skin");
    const char* names[] = {"european", "asian", "african"};
    for (int k = 0; k < 3; ++k) {
        if (tone != names[k]) continue;
        skin = SKINS[k];
        return p.error.empty();
    }
    p.error = "no skin " + tone;
    return false;
}

// Head and shoulders on a round backing: the avatar choices.
bool portrait(tpainter& p)
{
    tkqcolor skin{};
    if (!skinof(p, skin)) return false;
    const bool female = p.text("sex") == "female";
    const float w = p.w(), h = p.h(), cx = w / 2;
    const tkqcolor hair = skin.r < 120 ? tkqcolor{255, 25, 18, 14} : (skin.g > 230 ? tkqcolor{255, 30, 26, 30} : tkqcolor{255, 120, 78, 40});
    fill(p.canvas, ellipse(cx, h / 2, w / 2 - 2, h / 2 - 2), datagen_tink({255, 214, 238, 244}, {255, 150, 210, 222}, 0, h));
    const tkqcolor shirt = female ? tkqcolor{255, 232, 96, 140} : tkqcolor{255, 60, 120, 200};
    fill(p.canvas, rrect(cx - w * 0.32f, h * 0.7f, w * 0.64f, h * 0.5f, w * 0.2f), shirt);
    fill(p.canvas, rrect(cx - w * 0.06f, h * 0.58f, w * 0.12f, h * 0.16f, 2), skin);
    if (female) fill(p.canvas, ellipse(cx, h * 0.46f, w * 0.22f, h * 0.27f), hair);
    fill(p.canvas, ellipse(cx, h * 0.44f, w * 0.16f, h * 0.19f), skin);
    fill(p.canvas, ellipse(cx, h * 0.31f, w * 0.17f, h * 0.09f), hair);
    for (float side : {-1.0f, 1.0f}) fill(p.canvas, ellipse(cx + side * w * 0.06f, h * 0.44f, w * 0.018f, h * 0.022f), INKDARK);
    fill(p.canvas, segment(cx - w * 0.04f, h * 0.53f, cx + w * 0.04f, h * 0.53f, 1.5f), {255, 150, 60, 60});
    return true;
}

// The kits in their colourways; sprite n shows the kit the kit table gives it (men's sprite 6 is
// kit 1, women's sprite 1 is kit 1); sprite 0 is the white backing the widget tints.
bool kit(tpainter& p)
{
    static const int MALEKIT[] = {0, 4, 3, 2, 6, 5, 1}, FEMALEKIT[] = {0, 1, 6, 5, 4, 3, 2};
    static const tkqcolor COLOURWAYS[][2] = {{WHITE, WHITE},
                                             {{255, 230, 70, 110}, {255, 60, 60, 70}},
                                             {{255, 50, 120, 210}, {255, 30, 40, 80}},
                                             {{255, 48, 194, 161}, {255, 40, 60, 60}},
                                             {{255, 250, 180, 40}, {255, 70, 50, 40}},
                                             {{255, 140, 80, 190}, {255, 50, 50, 60}},
                                             {{255, 240, 240, 240}, {255, 40, 60, 120}}};
    const bool female = p.text("sex") == "female";
    const int index = p.recipe.variant;
    if (index < 0 || index > 6) {
        p.error = "kit sprite out of 0..6";
        return false;
    }
    const float w = p.w(), h = p.h(), cx = w / 2;
    if (index == 0) {
        fill(p.canvas, rrect(2, 2, w - 4, h - 4, 8), WHITE);
        return true;
    }
    const int kitnumber = female ? FEMALEKIT[index] : MALEKIT[index];
    const tkqcolor top = COLOURWAYS[kitnumber][0], shorts = COLOURWAYS[kitnumber][1];
    // A T-shirt (or a vest) over shorts.
    const float sh = female ? 0.14f : 0.18f;
    fill(p.canvas, poly({{cx - w * 0.22f, h * 0.1f}, {cx - w * 0.08f, h * 0.08f}, {cx, h * 0.14f}, {cx + w * 0.08f, h * 0.08f}, {cx + w * 0.22f, h * 0.1f},
                         {cx + w * (0.22f + sh), h * 0.26f}, {cx + w * 0.26f, h * 0.34f}, {cx + w * 0.2f, h * 0.28f}, {cx + w * 0.2f, h * 0.58f},
                         {cx - w * 0.2f, h * 0.58f}, {cx - w * 0.2f, h * 0.28f}, {cx - w * 0.26f, h * 0.34f}, {cx - w * (0.22f + sh), h * 0.26f}}),
         top);
    fill(p.canvas, poly({{cx - w * 0.21f, h * 0.6f}, {cx + w * 0.21f, h * 0.6f}, {cx + w * 0.25f, h * 0.88f}, {cx + w * 0.03f, h * 0.88f}, {cx, h * 0.72f},
                         {cx - w * 0.03f, h * 0.88f}, {cx - w * 0.25f, h * 0.88f}}),
         shorts);
    datagen_paint_textcentred(p.canvas, p.fonts.title, std::to_string(kitnumber), cx, h * 0.4f, h * 0.22f, w, top.r + top.g + top.b > 600 ? BLUE : WHITE);
    return true;
}

// The four rooms as little scenes: the contemporary room, the beach, the golf course, the ship.
bool room(tpainter& p)
{
    const std::string scene = p.text("scene");
    const float w = p.w(), h = p.h();
    tkqcanvas& c = p.canvas;
    const tkqcolor sky{255, 140, 200, 240}, skylight{255, 220, 240, 255};
    if (scene == "contemporary") {
        fill(c, rrect(0, 0, w, h * 0.7f, 0), datagen_tink({255, 236, 228, 214}, {255, 214, 204, 188}, 0, h * 0.7f));
        fill(c, rrect(w * 0.55f, h * 0.12f, w * 0.3f, h * 0.4f, 2), datagen_tink(skylight, sky, 0, h * 0.5f));
        stroke(c, rrect(w * 0.55f, h * 0.12f, w * 0.3f, h * 0.4f, 2), 2, WHITE);
        fill(c, rrect(0, h * 0.7f, w, h * 0.3f, 0), datagen_tink({255, 176, 120, 72}, {255, 130, 84, 50}, h * 0.7f, h));
        fill(c, rrect(w * 0.08f, h * 0.46f, w * 0.32f, h * 0.2f, 5), {255, 90, 110, 150});
        fill(c, ellipse(w * 0.46f, h * 0.5f, w * 0.05f, h * 0.12f), {255, 60, 150, 80});
    } else if (scene == "beach") {
        fill(c, rrect(0, 0, w, h * 0.5f, 0), datagen_tink(sky, skylight, 0, h * 0.5f));
        fill(c, rrect(0, h * 0.5f, w, h * 0.2f, 0), datagen_tink({255, 30, 140, 190}, {255, 70, 180, 210}, h * 0.5f, h * 0.7f));
        fill(c, rrect(0, h * 0.7f, w, h * 0.3f, 0), datagen_tink({255, 240, 220, 160}, {255, 226, 196, 130}, h * 0.7f, h));
        fill(c, ellipse(w * 0.8f, h * 0.18f, h * 0.1f, h * 0.1f), {255, 255, 230, 120});
        fill(c, segment(w * 0.2f, h * 0.8f, w * 0.24f, h * 0.3f, 4), {255, 120, 80, 40});
        for (int k = 0; k < 5; ++k) fill(c, segment(w * 0.24f, h * 0.3f, w * (0.12f + k * 0.06f), h * (0.36f + (k % 2) * 0.05f), 3), {255, 40, 140, 60});
    } else if (scene == "golf") {
        fill(c, rrect(0, 0, w, h * 0.55f, 0), datagen_tink(sky, skylight, 0, h * 0.55f));
        fill(c, ellipse(w * 0.3f, h * 0.75f, w * 0.6f, h * 0.3f), {255, 90, 170, 70});
        fill(c, ellipse(w * 0.85f, h * 0.8f, w * 0.5f, h * 0.28f), {255, 70, 150, 60});
        fill(c, segment(w * 0.62f, h * 0.66f, w * 0.62f, h * 0.3f, 2), WHITE);
        fill(c, poly({{w * 0.62f, h * 0.3f}, {w * 0.74f, h * 0.35f}, {w * 0.62f, h * 0.4f}}), {255, 220, 40, 40});
        for (float t : {0.1f, 0.2f}) fill(c, poly({{w * t, h * 0.58f}, {w * (t + 0.05f), h * 0.3f}, {w * (t + 0.1f), h * 0.58f}}), {255, 30, 100, 50});
    } else if (scene == "ship") {
        fill(c, rrect(0, 0, w, h * 0.5f, 0), datagen_tink(sky, skylight, 0, h * 0.5f));
        fill(c, rrect(0, h * 0.5f, w, h * 0.2f, 0), {255, 30, 110, 170});
        fill(c, rrect(0, h * 0.7f, w, h * 0.3f, 0), datagen_tink({255, 190, 140, 90}, {255, 150, 100, 60}, h * 0.7f, h));
        for (int k = 1; k < 6; ++k) fill(c, segment(0, h * (0.7f + k * 0.05f), w, h * (0.7f + k * 0.05f), 1), {255, 120, 80, 50});
        fill(c, rrect(0, h * 0.6f, w, h * 0.04f, 0), WHITE);
        for (int k = 0; k < 8; ++k) fill(c, rrect(w * k / 8, h * 0.6f, 2, h * 0.1f, 0), WHITE);
        fill(c, segment(w * 0.75f, h * 0.6f, w * 0.75f, h * 0.05f, 3), {255, 110, 80, 50});
        stroke(c, ellipse(w * 0.3f, h * 0.64f, h * 0.07f, h * 0.07f), 3.5f, {255, 230, 60, 50});
    } else {
        p.error = "no room " + scene;
        return false;
    }
    return true;
}

// Camera presets: the camera pictogram and the preset's number.
bool camera(tpainter& p)
{
    const float w = p.w(), h = p.h();
    fill(p.canvas, rrect(1, 1, w - 2, h - 2, 6), datagen_tink({255, 60, 90, 130}, {255, 30, 50, 80}, 0, h));
    drawsymbol(p, "camera", w * 0.4f, h * 0.52f, std::min(w, h) * 0.6f, WHITE);
    datagen_paint_textcentred(p.canvas, p.fonts.title, std::to_string(p.recipe.variant + 1), w * 0.4f, h * 0.56f, h * 0.32f, w, BLUE);
    datagen_paint_textcentred(p.canvas, p.fonts.title, std::to_string(p.recipe.variant + 1), w * 0.82f, h * 0.5f, h * 0.4f, w, WHITE);
    return true;
}

// One beat bar of the HUD's fans: each bar is its own widget, lit from the bottom up, green at
// the bottom and warmer toward the top.
bool beat(tpainter& p)
{
    const float w = p.w(), h = p.h();
    const tkqcolor lit = kqresource_mix(GREEN, LUNCH, p.recipe.variant * 256 / 6);
    fill(p.canvas, rrect(1, 1, w - 2, h - 2, (h - 2) / 2), datagen_tink(datagen_paint_lighter(lit, 0.35f), lit, 1, h - 1));
    stroke(p.canvas, rrect(1, 1, w - 2, h - 2, (h - 2) / 2), 1.5f, WHITE);
    return true;
}

// Where the HUD's two halves put their parts, as fractions of a half's height: the navy band under
// the white "Exercise" and "Duration" titles and the progress bar, and the light dial on the seam
// under the calorie count, ringed by the beat bars: a disc, the halves being drawn in the shape
// they are shown in.
constexpr float HUDBANDBOTTOM = 0.5f;
constexpr float HUDDIALY = 0.52f, HUDDIALR = 0.44f;

// The HUD's halves: light plates under the HUD-blue texts, joined flat at the seam so that the
// phase title and the calorie dial run across it; the "Empty" form (warm-up and stretches) is the
// plain plate.
bool hud(tpainter& p)
{
    const bool right = p.text("side") == "right", empty = p.number("empty", 0) > 0;
    const float w = p.w(), h = p.h(), join = 24;
    const datagen_tshape plate = rrect(right ? -join : 2, 2, w - 2 + join, h - 5, 18);
    const tkqcolor light = WHITE, lightbottom{255, 216, 239, 236};
    datagen_paint_shadow(p.canvas, plate, 0, 2, 3, SHADOWCOLOUR);
    if (empty) fill(p.canvas, plate, datagen_tink(light, lightbottom, 0, h));
    else {
        // A sharp step from the band to the light field.
        const float band = h * HUDBANDBOTTOM;
        fill(p.canvas, plate, datagen_tink(datagen_paint_lighter(HUD, 0.1f), lightbottom, band - 0.5f, band + 0.5f));
        const datagen_tshape dial = ellipse(right ? 0 : w, h * HUDDIALY, h * HUDDIALR, h * HUDDIALR);
        fill(p.canvas, dial, datagen_tink(light, lightbottom, h * (HUDDIALY - HUDDIALR), h * (HUDDIALY + HUDDIALR)));
        stroke(p.canvas, dial, 2, GREEN);
    }
    stroke(p.canvas, plate, 2, GREEN);
    return true;
}

// A rounded bar: the exercise's progress, or with a groove the slider's frame.
bool track(tpainter& p)
{
    const float w = p.w(), h = p.h(), r = p.number("r", h / 2 - 1), rimwidth = p.number("rimwidth", 2);
    const tkqcolor top = p.colour("top", WHITE), bottom = p.colour("bottom", top), rim = p.colour("rim", KQRESOURCE_CLEAR);
    const datagen_tshape bar = rrect(1, 1, w - 2, h - 2, r);
    fill(p.canvas, bar, datagen_tink(top, bottom, 0, h));
    if (rim.a > 0) stroke(p.canvas, rrect(1 + rimwidth / 2, 1 + rimwidth / 2, w - 2 - rimwidth, h - 2 - rimwidth, r), rimwidth, rim);
    const float groove = p.number("groove", 0) * h;
    if (groove > 0) fill(p.canvas, segment(w * 0.1f, groove, w * 0.9f, groove, 3), {120, 12, 76, 105});
    return true;
}

// A thin line for the remote hints: straight or inclined.
bool line(tpainter& p)
{
    const float w = p.w(), h = p.h();
    if (p.number("inclined", 0) > 0) fill(p.canvas, segment(2, h - 2, w - 2, 2, 2.5f), GREEN);
    else fill(p.canvas, segment(2, h / 2, w - 2, h / 2, 2.5f), GREEN);
    return true;
}

// A word mark in the title font with a turquoise swoosh under it, both between `left` and `right`
// (shares of the width): the main menu shows the trainee close beside its logo on the left, the
// coach on the right.
bool logo(tpainter& p)
{
    const float w = p.w(), h = p.h(), left = p.number("left", 0.05f) * w, right = p.number("right", 0.95f) * w;
    const float middle = (left + right) / 2;
    std::vector<datagen_tpt> swoosh;
    for (int k = 0; k <= 24; ++k) swoosh.push_back({left + (right - left) * k / 24, h * (0.86f - 0.1f * std::sin(PI * k / 24))});
    for (int k = 24; k >= 0; --k) swoosh.push_back({left + (right - left) * k / 24, h * (0.8f - 0.16f * std::sin(PI * k / 24))});
    fill(p.canvas, poly(swoosh), GREEN);
    // An optional smaller line above the name ("My" of "My Velmora") moves the name down.
    const std::string over = p.text("over");
    if (!over.empty()) datagen_paint_textcentred(p.canvas, p.fonts.title, over, middle, h * 0.2f, h * 0.26f, w * 0.6f, p.colour("overink", BLUE));
    const float centre = over.empty() ? 0.42f : 0.53f, height = over.empty() ? 0.6f : 0.34f;
    datagen_paint_textcentred(p.canvas, p.fonts.title, p.text("text"), middle, h * centre, h * height, right - left, p.colour("ink", WHITE));
    return true;
}

// A food family: a plate with the food's shape and its name under it.
bool food(tpainter& p)
{
    const std::string item = p.text("item");
    const tkqcolor colour = p.colour("colour", WHITE), second = p.colour("second", WHITE);
    const float w = p.w(), h = p.h(), cx = w / 2, cy = h * 0.46f, s = std::min(w, h) * 1.45f;
    tkqcanvas& c = p.canvas;
    fill(c, rrect(1, 1, w - 2, h - 2, 8), datagen_tink(WHITE, {255, 226, 240, 238}, 0, h));
    stroke(c, rrect(1, 1, w - 2, h - 2, 8), 2, GREEN);
    fill(c, ellipse(cx, cy + s * 0.14f, s * 0.3f, s * 0.09f), {255, 236, 236, 240});
    stroke(c, ellipse(cx, cy + s * 0.14f, s * 0.3f, s * 0.09f), 1.5f, {255, 180, 190, 200});
    if (item == "fruits") {
        // The family's two fruits side by side: an apple with its stalk and an orange with its leaf.
        fill(c, ellipse(cx - s * 0.12f, cy + s * 0.02f, s * 0.15f, s * 0.14f), colour);
        fill(c, segment(cx - s * 0.12f, cy - s * 0.1f, cx - s * 0.09f, cy - s * 0.18f, 1.5f), {255, 110, 70, 30});
        fill(c, ellipse(cx + s * 0.12f, cy + s * 0.03f, s * 0.14f, s * 0.14f), second);
        fill(c, ellipse(cx + s * 0.15f, cy - s * 0.12f, s * 0.05f, s * 0.025f), {255, 64, 150, 60});
    } else if (item == "glass") {
        fill(c, poly({{cx - s * 0.14f, cy - s * 0.28f}, {cx + s * 0.14f, cy - s * 0.28f}, {cx + s * 0.11f, cy + s * 0.14f}, {cx - s * 0.11f, cy + s * 0.14f}}), {150, 220, 235, 245});
        fill(c, poly({{cx - s * 0.13f, cy - s * 0.12f}, {cx + s * 0.13f, cy - s * 0.12f}, {cx + s * 0.11f, cy + s * 0.14f}, {cx - s * 0.11f, cy + s * 0.14f}}), colour);
    } else if (item == "bowl") {
        fill(c, ellipse(cx, cy - s * 0.02f, s * 0.24f, s * 0.07f), second);
        fill(c, poly({{cx - s * 0.26f, cy - s * 0.02f}, {cx + s * 0.26f, cy - s * 0.02f}, {cx + s * 0.14f, cy + s * 0.16f}, {cx - s * 0.14f, cy + s * 0.16f}}), colour);
    } else if (item == "wedge") {
        fill(c, poly({{cx - s * 0.25f, cy + s * 0.1f}, {cx + s * 0.25f, cy + s * 0.1f}, {cx + s * 0.25f, cy - s * 0.1f}, {cx - s * 0.1f, cy - s * 0.2f}}), colour);
        for (float t : {-0.1f, 0.08f}) fill(c, ellipse(cx + t * s, cy - s * 0.02f, s * 0.03f, s * 0.03f), second);
    } else if (item == "flat") {
        fill(c, ellipse(cx, cy + s * 0.04f, s * 0.26f, s * 0.1f), colour);
        fill(c, ellipse(cx, cy - s * 0.03f, s * 0.24f, s * 0.08f), colour);
        fill(c, ellipse(cx, cy - s * 0.08f, s * 0.1f, s * 0.03f), second);
    } else if (item == "loaf") {
        fill(c, rrect(cx - s * 0.28f, cy - s * 0.12f, s * 0.56f, s * 0.24f, s * 0.12f), colour);
        for (float t : {-0.12f, 0.0f, 0.12f}) fill(c, segment(cx + t * s - s * 0.04f, cy - s * 0.08f, cx + t * s + s * 0.04f, cy + s * 0.04f, 2), second);
    } else if (item == "fish") {
        fill(c, ellipse(cx - s * 0.04f, cy, s * 0.22f, s * 0.1f), colour);
        fill(c, poly({{cx + s * 0.14f, cy}, {cx + s * 0.3f, cy - s * 0.1f}, {cx + s * 0.3f, cy + s * 0.1f}}), colour);
        fill(c, ellipse(cx - s * 0.16f, cy - s * 0.02f, s * 0.02f, s * 0.02f), second);
    } else if (item == "leg") {
        fill(c, ellipse(cx - s * 0.06f, cy - s * 0.02f, s * 0.18f, s * 0.13f), colour);
        fill(c, segment(cx + s * 0.08f, cy + s * 0.04f, cx + s * 0.26f, cy + s * 0.12f, s * 0.06f), second);
    } else if (item == "steak") {
        fill(c, ellipse(cx, cy, s * 0.24f, s * 0.14f), colour);
        stroke(c, ellipse(cx, cy, s * 0.22f, s * 0.12f), s * 0.035f, second);
    } else if (item == "eggs") {
        for (float t : {-0.12f, 0.12f}) {
            fill(c, ellipse(cx + t * s, cy, s * 0.13f, s * 0.1f), WHITE);
            fill(c, ellipse(cx + t * s, cy, s * 0.05f, s * 0.05f), colour);
        }
    } else if (item == "leaf") {
        fill(c, ellipse(cx - s * 0.1f, cy, s * 0.14f, s * 0.09f), colour);
        fill(c, ellipse(cx + s * 0.1f, cy - s * 0.04f, s * 0.13f, s * 0.1f), second);
        fill(c, ellipse(cx, cy + s * 0.05f, s * 0.08f, s * 0.06f), colour);
    } else if (item == "crescent") {
        fill(c, ellipse(cx, cy, s * 0.24f, s * 0.12f), colour);
        for (float t : {-0.12f, 0.0f, 0.12f}) fill(c, segment(cx + t * s, cy - s * 0.1f, cx + t * s, cy + s * 0.1f, 1.5f), second);
    } else if (item == "pizza") {
        fill(c, poly({{cx - s * 0.24f, cy - s * 0.16f}, {cx + s * 0.24f, cy - s * 0.16f}, {cx, cy + s * 0.2f}}), colour);
        fill(c, segment(cx - s * 0.24f, cy - s * 0.16f, cx + s * 0.24f, cy - s * 0.16f, s * 0.06f), {255, 210, 150, 80});
        for (float t : {-0.08f, 0.07f}) fill(c, ellipse(cx + t * s, cy - s * 0.06f, s * 0.035f, s * 0.035f), second);
    } else if (item == "cup") {
        fill(c, rrect(cx - s * 0.14f, cy - s * 0.14f, s * 0.28f, s * 0.28f, s * 0.05f), colour);
        fill(c, ellipse(cx, cy - s * 0.14f, s * 0.14f, s * 0.04f), second);
    } else {
        p.error = "no food item " + item;
        return false;
    }
    return true;
}

const std::map<std::string, bool (*)(tpainter&)>& kinds()
{
    static const std::map<std::string, bool (*)(tpainter&)> table = {
        {"panel", panel},   {"circle", circle},     {"solid", solid},   {"shadow", shadow}, {"cursor", cursor}, {"bubble", bubble},
        {"box", boxpart},   {"flag", flag},         {"contour", contour}, {"backdrop", backdrop}, {"wave", wave}, {"wiimote", wiimote},
        {"portrait", portrait}, {"kit", kit},       {"room", room},     {"camera", camera}, {"beat", beat},     {"hud", hud},
        {"track", track},   {"line", line},         {"logo", logo},     {"food", food},
    };
    return table;
}

} // namespace

datagen_tborder datagen_gui_border(const datagen_trecipe& recipe)
{
    std::string error;
    const datagen_tguifonts fonts;
    tkqcanvas unpainted(0, 0);
    const tpainter p{recipe, fonts, unpainted, error};
    const std::string piece = p.text("piece");
    const bool plate = recipe.kind == "panel" && p.number("r", 8) > 0 && p.text("symbol").empty() && p.text("text").empty() &&
                       !recipe.settings.count("span") && !recipe.settings.count("hole") && piece != "centre";
    const bool bar = recipe.kind == "track" || recipe.kind == "beat";
    // The corners' reach in from the sides: a plate's margin and radius, a bar's half height (its
    // ends are round).
    const float corner = plate ? p.number("margin", 3) + p.number("r", 8) : bar ? recipe.sizey / 2.0f : 0;
    if (corner <= 0) return {};
    // A piece of a plate drawn in parts runs on past the side it joins: no border there, and its
    // other side's may take its whole width or height.
    const bool joinsleft = piece == "right", joinsright = piece == "left", joinstop = piece == "bottom", joinsbottom = piece == "top";
    const int across = std::min(static_cast<int>(std::ceil(corner)), joinsleft || joinsright ? recipe.sizex : recipe.sizex / 2);
    const int down = std::min(static_cast<int>(std::ceil(corner)), joinstop || joinsbottom ? recipe.sizey : recipe.sizey / 2);
    return {joinsleft ? 0 : across, joinstop ? 0 : down, joinsright ? 0 : across, joinsbottom ? 0 : down};
}

bool datagen_gui_knownkind(const std::string& kind)
{
    return kinds().count(kind) != 0;
}

bool datagen_gui_paint(const datagen_trecipe& recipe, const datagen_tguifonts& fonts, tkqcanvas& canvas, std::string& error)
{
    auto found = kinds().find(recipe.kind);
    if (found == kinds().end()) {
        error = recipe.name + ": no kind " + recipe.kind;
        return false;
    }
    canvas = tkqcanvas(recipe.sizex, recipe.sizey);
    error.clear();
    tpainter painter{recipe, fonts, canvas, error};
    if (found->second(painter) && error.empty()) return true;
    error = recipe.name + ": " + error;
    return false;
}
