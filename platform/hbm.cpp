/*
 * Runs a modal menu over a dimmed copy of the frame on screen and reports which choice ended it.
 * HBMCreate resets the single shared state and HBMInit captures the background; until both have
 * run in that order, HBMCalc answers HBM_SELECT_NULL and HBMDraw does nothing. Per frame, HBMCalc
 * turns the remotes' samples into a pointed choice and possibly an answer, and HBMDraw composes
 * background, choices and pointer marks on a canvas and copies it out row by row. Once an answer
 * is set it stays until the next HBMCreate, and later input is ignored.
 */
#include "platform/hbm.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "platform/gx.h"
#include "platform/vi.h"

namespace {

// A place on the frame in pointer units, -1 to 1 across and down.
struct hbmtarea {
    float left;
    float top;
    float right;
    float bottom;
};

struct hbmtchoice {
    int button;
    hbmtarea area;
    std::string_view label;
    uint16_t colour; // RGB565
    uint16_t lit;    // while a pointer is on it
    uint16_t ink;
};

// The areas don't overlap, so at most one choice matches a pointer and the order here decides
// nothing. Each letter used in a label needs an entry in hbm_glyphs, or it is drawn as a gap.
constexpr hbmtchoice hbm_choices[] = {
    {HBM_SELECT_HOMEBTN, {-1.0f, -1.0f, 1.0f, -0.75f}, "CLOSE", 0xC618, 0xFFFF, 0x0000},
    {HBM_SELECT_BTN1, {-0.7f, -0.2f, -0.1f, 0.2f}, "WII MENU", 0x2A79, 0x4C9F, 0xFFFF},
    {HBM_SELECT_BTN2, {0.1f, -0.2f, 0.7f, 0.2f}, "RESET", 0x2A79, 0x4C9F, 0xFFFF},
};

constexpr uint16_t HBM_POINTERCOLOUR = 0xFFFF;
constexpr int HBM_POINTERSIZE = 8;
constexpr uint32_t HBM_CLOSEBUTTONS = KPAD_BUTTON_HOME | KPAD_BUTTON_B;

// Capitals of the labels, 5 x 7 pixels, each row's leftmost pixel in bit 4.
struct hbmtglyph {
    char letter;
    uint8_t rows[7];
};

constexpr hbmtglyph hbm_glyphs[] = {
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}}, {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}},
};
constexpr int HBM_GLYPHWIDTH = 5;
constexpr int HBM_GLYPHHEIGHT = 7;
// One blank column follows each 5-pixel glyph.
constexpr int HBM_GLYPHADVANCE = 6;

// What the menu remembers of a remote between frames.
struct hbmtremote {
    uint32_t hold;
    bool pointing;
    KPADVec2 pos;
};

struct hbmtglobal {
    HBMHostState host;
    std::vector<uint16_t> background; // the dimmed frame, RGB565
    // Rebuilt from the background at every draw.
    std::vector<uint16_t> canvas;
    // One line of the canvas as bytes, low byte of each pixel first.
    std::vector<uint8_t> row;
    bool first; // no frame calculated yet: buttons held now were held before the menu
    hbmtremote remote[WPAD_MAX_CONTROLLERS];
};

hbmtglobal hbm_global;

// Every channel at half its value.
uint16_t hbm_dim(uint16_t pixel) { return static_cast<uint16_t>((pixel >> 1) & 0x7BEF); }

// The frame on screen, dimmed; black when nothing is shown or the screen is blanked.
void hbm_capture()
{
    hbmtglobal& h = hbm_global;
    const VIHostState& vi = VIHostGetState();
    h.host.framewidth = vi.isconfigured ? vi.configured.fbWidth : 0;
    // Limited to the graphics unit's frame height because hbm_present later writes each of these
    // rows into that frame.
    h.host.frameheight = vi.isconfigured ? std::min<uint32_t>(vi.configured.xfbHeight, GXHostGetEfbHeight()) : 0;
    // Filled with black first, so the early return below still leaves a background of the right
    // size.
    h.background.assign(size_t{h.host.framewidth} * h.host.frameheight, 0);
    if (!vi.shownframebuffer || vi.black) return;
    const auto* xfb = static_cast<const uint8_t*>(vi.shownframebuffer);
    // The stride counts pixels, hence the doubling to bytes below; it is kept apart from the width
    // because rows in memory may be longer than what is shown.
    const uint32_t stride = GXHostXfbStride(h.host.framewidth);
    for (uint32_t y = 0; y < h.host.frameheight; ++y) {
        const uint8_t* pixel = xfb + size_t{y} * stride * 2;
        uint16_t* out = &h.background[size_t{y} * h.host.framewidth];
        for (uint32_t x = 0; x < h.host.framewidth; ++x, pixel += 2)
            out[x] = hbm_dim(static_cast<uint16_t>(pixel[0] | pixel[1] << 8));
    }
}

// Edges count as inside, and a NaN coordinate is inside nothing.
bool hbm_inside(const hbmtarea& area, const KPADVec2& pos)
{
    return pos.x >= area.left && pos.x <= area.right && pos.y >= area.top && pos.y <= area.bottom;
}

// The choice under a pointer, HBM_SELECT_NULL for none.
int hbm_choiceat(const KPADVec2& pos)
{
    for (const hbmtchoice& choice : hbm_choices)
        if (hbm_inside(choice.area, pos)) return choice.button;
    return HBM_SELECT_NULL;
}

// A remote's frame: its answer (HBM_SELECT_NULL for none), whether the player did anything and
// which choice it points at.
int hbm_readremote(hbmtremote& remote, const KPADStatus& sample, bool& input, int& pointed)
{
    // The first frame only sets where the remotes stand.
    const bool first = hbm_global.first;
    // Buttons down now that were up in the previous sample: a held button gives one press, and
    // must be let go before it gives another.
    const uint32_t pressed = first ? 0 : sample.hold & ~remote.hold;
    const bool pointing = sample.dpd_valid_fg != 0;
    // A pointer that has just come into view counts as moved even at its old position.
    const bool moved = !first && pointing &&
                       (!remote.pointing || sample.pos.x != remote.pos.x || sample.pos.y != remote.pos.y);
    input = input || pressed != 0 || moved;
    // Stored only after the comparisons above, which need the previous sample.
    remote = {sample.hold, pointing, sample.pos};
    const int choice = pointing ? hbm_choiceat(sample.pos) : HBM_SELECT_NULL;
    // The first remote found on a choice decides which one is lit; later remotes can't replace it.
    if (pointed == HBM_SELECT_NULL) pointed = choice;
    // Tested before A, so pressing B and A in the same frame closes the menu even over another
    // choice.
    if (pressed & HBM_CLOSEBUTTONS) return HBM_SELECT_HOMEBTN;
    // A press of A away from the choices returns HBM_SELECT_NULL and the menu goes on, though it
    // still counts as input.
    if (pressed & KPAD_BUTTON_A) return choice;
    return HBM_SELECT_NULL;
}

int hbm_calcinput(const HBMControllerData& controllers)
{
    hbmtglobal& h = hbm_global;
    bool input = false;
    int pointed = HBM_SELECT_NULL;
    int answer = HBM_SELECT_NULL;
    for (int r = 0; r < WPAD_MAX_CONTROLLERS; ++r) {
        const KPADStatus* sample = controllers.remote[r].sample;
        if (!sample) {
            // Forgetting an absent remote also removes its pointer mark from the next draw.
            h.remote[r] = {};
            continue;
        }
        // Called even when an answer is already known, so that each remote's stored sample stays
        // current; the lowest channel with an answer wins.
        const int said = hbm_readremote(h.remote[r], *sample, input, pointed);
        if (answer == HBM_SELECT_NULL) answer = said;
    }
    // Cleared only after the loop, so all remotes get the first-frame treatment.
    h.first = false;
    h.host.pointed = pointed;
    // With the limit at 600, the 600th call in a row without input closes the menu.
    h.host.idleframes = input ? 0 : h.host.idleframes + 1;
    if (answer == HBM_SELECT_NULL && h.host.idleframes >= HBM_HOST_IDLEFRAMES) answer = HBM_SELECT_HOMEBTN;
    return answer;
}

// Pixel bounds of an area: columns [x0, x1) and rows [y0, y1).
struct hbmtpixels {
    int x0, y0, x1, y1;
};

hbmtpixels hbm_pixels(const hbmtarea& area)
{
    // Half the frame per pointer unit: at a height of 480 the close bar's bottom, -0.75, becomes
    // (-0.75 + 1) * 240 = row 60.
    const float w = static_cast<float>(hbm_global.host.framewidth) * 0.5f;
    const float h = static_cast<float>(hbm_global.host.frameheight) * 0.5f;
    return {static_cast<int>((area.left + 1.0f) * w), static_cast<int>((area.top + 1.0f) * h),
            static_cast<int>((area.right + 1.0f) * w), static_cast<int>((area.bottom + 1.0f) * h)};
}

// Clips to the frame, so callers may pass boxes partly or wholly outside it; an empty box after
// clipping draws nothing.
void hbm_fill(int x0, int y0, int x1, int y1, uint16_t colour)
{
    // Signed copies, since the corners may be negative and would compare wrongly against unsigned
    // sizes.
    const int width = static_cast<int>(hbm_global.host.framewidth);
    const int height = static_cast<int>(hbm_global.host.frameheight);
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, width);
    y1 = std::min(y1, height);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) hbm_global.canvas[size_t(y) * width + x] = colour;
}

const hbmtglyph* hbm_glyph(char letter)
{
    for (const hbmtglyph& glyph : hbm_glyphs)
        if (glyph.letter == letter) return &glyph;
    return nullptr;
}

// The label centred in the box, its pixels `scale` times larger.
void hbm_label(const hbmtpixels& box, std::string_view label, uint16_t ink)
{
    const int scale = std::max(1, static_cast<int>(hbm_global.host.framewidth) / 200);
    // The last letter's blank column is left out to keep the text centred. At a width of 640 the
    // scale is 3, and "CLOSE" takes (5 * 6 - 1) * 3 = 87 pixels.
    const int width = (static_cast<int>(label.size()) * HBM_GLYPHADVANCE - 1) * scale;
    const int left = (box.x0 + box.x1 - width) / 2;
    const int top = (box.y0 + box.y1 - HBM_GLYPHHEIGHT * scale) / 2;
    for (size_t i = 0; i < label.size(); ++i) {
        const hbmtglyph* glyph = hbm_glyph(label[i]);
        // The space in "WII MENU" has no glyph; it still takes up room because x is computed from
        // the letter's index.
        if (!glyph) continue;
        const int x = left + static_cast<int>(i) * HBM_GLYPHADVANCE * scale;
        for (int gy = 0; gy < HBM_GLYPHHEIGHT; ++gy)
            for (int gx = 0; gx < HBM_GLYPHWIDTH; ++gx)
                if (glyph->rows[gy] & (0x10 >> gx))
                    hbm_fill(x + gx * scale, top + gy * scale, x + (gx + 1) * scale, top + (gy + 1) * scale, ink);
    }
}

void hbm_drawchoices()
{
    for (const hbmtchoice& choice : hbm_choices) {
        const hbmtpixels box = hbm_pixels(choice.area);
        hbm_fill(box.x0, box.y0, box.x1, box.y1, hbm_global.host.pointed == choice.button ? choice.lit : choice.colour);
        hbm_label(box, choice.label, choice.ink);
    }
}

void hbm_drawpointers()
{
    for (const hbmtremote& remote : hbm_global.remote) {
        if (!remote.pointing) continue;
        // An area of no size, used only to turn the pointer into a pixel position; a mark near the
        // edge is clipped by hbm_fill.
        const hbmtpixels at = hbm_pixels({remote.pos.x, remote.pos.y, remote.pos.x, remote.pos.y});
        hbm_fill(at.x0 - HBM_POINTERSIZE / 2, at.y0 - HBM_POINTERSIZE / 2, at.x0 + HBM_POINTERSIZE / 2,
                 at.y0 + HBM_POINTERSIZE / 2, HBM_POINTERCOLOUR);
    }
}

// Every channel scaled by what is left of the black-out, 256 for none.
uint16_t hbm_fade(uint16_t pixel, int light)
{
    // Each channel is scaled on its own so no bits spill into its neighbour: at light 128, a red
    // of 31 becomes 31 * 128 >> 8 = 15.
    const int r = ((pixel >> 11) * light) >> 8;
    const int g = (((pixel >> 5) & 0x3F) * light) >> 8;
    const int b = ((pixel & 0x1F) * light) >> 8;
    return static_cast<uint16_t>(r << 11 | g << 5 | b);
}

int hbm_light()
{
    const HBMHostState& host = hbm_global.host;
    if (!host.blackingout) return 256;
    // Capped at 1 so the light never goes below zero; 15 of the 30 frames done gives 0.5, a light
    // of 128.
    const float left = 1.0f - std::min(host.blackout / HBM_BLACKOUTFRAMES, 1.0f);
    return static_cast<int>(left * 256.0f);
}

// The canvas into the graphics unit's frame, a row at a time.
void hbm_present()
{
    hbmtglobal& h = hbm_global;
    const uint32_t width = h.host.framewidth;
    const int light = hbm_light();
    h.row.resize(size_t{width} * 2);
    for (uint32_t y = 0; y < h.host.frameheight; ++y) {
        const uint16_t* pixel = &h.canvas[size_t{y} * width];
        for (uint32_t x = 0; x < width; ++x) {
            const uint16_t c = light == 256 ? pixel[x] : hbm_fade(pixel[x], light);
            h.row[2 * x] = static_cast<uint8_t>(c);
            h.row[2 * x + 1] = static_cast<uint8_t>(c >> 8);
        }
        GXHostPokeRGB565(0, static_cast<uint16_t>(y), width, h.row.data());
    }
}

} // namespace

void HBMCreate(const HBMDataInfo* info)
{
    hbmtglobal& h = hbm_global;
    h.host = HBMHostState{};
    h.host.created = true;
    if (info) h.host.info = *info;
    // Set explicitly because the zero left by the reset is HBM_SELECT_HOMEBTN, which would end the
    // menu at once.
    h.host.pointed = HBM_SELECT_NULL;
    h.host.selected = HBM_SELECT_NULL;
    for (hbmtremote& remote : h.remote) remote = {};
    h.first = true;
}

void HBMInit()
{
    if (!hbm_global.host.created) return;
    hbm_capture();
    hbm_global.host.initialised = true;
}

void HBMSetAdjustFlag(bool adjust) { hbm_global.host.adjust = adjust; }

void HBMCreateSound(void*, void*, uint32_t) { hbm_global.host.sound = true; }

void HBMUpdateSound()
{
    if (hbm_global.host.sound) ++hbm_global.host.soundupdates;
}

void HBMDeleteSound() { hbm_global.host.sound = false; }

int HBMCalc(const HBMControllerData* controllers)
{
    HBMHostState& host = hbm_global.host;
    if (!host.initialised) return HBM_SELECT_NULL;
    ++host.calls;
    // The answer is repeated on every further call, without reading remotes or advancing the
    // black-out.
    if (host.selected != HBM_SELECT_NULL) return host.selected;
    if (host.blackingout) {
        ++host.blackoutcalls;
        // Without a positive frame delta each call counts as one frame, so the fade ends on call
        // 30; a delta of 2 ends it on call 15.
        host.blackout = static_cast<float>(host.blackoutcalls) * (host.info.framedelta > 0.0f ? host.info.framedelta : 1.0f);
        if (host.blackout >= HBM_BLACKOUTFRAMES) host.selected = HBM_SELECT_BTN3;
        return host.selected;
    }
    if (controllers) host.selected = hbm_calcinput(*controllers);
    return host.selected;
}

int HBMGetSelectBtnNum() { return hbm_global.host.selected; }

void HBMDraw()
{
    hbmtglobal& h = hbm_global;
    if (!h.host.initialised) return;
    // A fresh copy each time, otherwise old pointer marks would stay on the frame.
    h.canvas = h.background;
    hbm_drawchoices();
    hbm_drawpointers();
    hbm_present();
}

void HBMStartBlackOut()
{
    // Calling it again doesn't restart the fade, as the count of calls is left alone. From here on
    // HBMCalc no longer reads the remotes.
    if (hbm_global.host.initialised) hbm_global.host.blackingout = true;
}

void HBMDelete()
{
    // Only the flags are cleared: the answer stays readable through HBMGetSelectBtnNum, and the
    // pixel buffers keep their memory for the next menu.
    hbm_global.host.created = false;
    hbm_global.host.initialised = false;
}

const HBMHostState& HBMHostGetState() { return hbm_global.host; }
