// The paint program's palette tools: a palette imported from a picture file, the default palette,
// copies, gradients, the colour count, a grey palette, an interactive brightness, block copies,
// colour reduction and sorting. Entries are written by the program's write rule: with "Change
// palette" set, an 8-bit picture's pixels move with their colours so that the picture keeps its look.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "engine/assettools/kq_quill_internal.h"
#include "engine/core/kq_console.h"
#include "engine/core/kq_types.h"
#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_keyboard.h"
#include "engine/kernel/kq_mouse.h"
#include "engine/toolkit/kq_winbox_consol.h"
#include "engine/toolkit/kq_winbox_dialog.h"

namespace {

// One entry's alpha, red, green, blue.
using tquillcolour = std::array<int32_t, 4>;
// The picture's 256 entries as a table of A, R, G, B bytes.
using tquillpalette = std::array<uint8_t, KQ_BITMAP_PALETTEENTRIES>;

bool quill_keepslook() { return (ptr_tquill.options & KQ_QUILL_CHANGEPALETTE) != 0; }

tquillcolour quill_entry(int n)
{
    tquillcolour c{};
    kq_bitmap_getpalette(ptr_tquill.picture, n, &c[0], &c[1], &c[2], &c[3]);
    return c;
}

void quill_writeentry(int n, const tquillcolour& c)
{
    (quill_keepslook() ? kq_bitmap_changepalette : kq_bitmap_setpalette)(ptr_tquill.picture, n, c[0], c[1], c[2], c[3]);
}

void quill_installpalette(kq_tbitmap* picture, const uint8_t* table)
{
    (quill_keepslook() ? kq_bitmap_changeallpalette : kq_bitmap_setallpalette)(picture, table);
}

// The palette as it is now: the reference of the operations that write entries from their old colours.
tquillpalette quill_palette()
{
    tquillpalette table;
    std::memcpy(table.data(), kq_bitmap_getptrpalette(ptr_tquill.picture), table.size());
    return table;
}

tquillcolour quill_tableentry(const tquillpalette& table, int n)
{
    const uint8_t* e = table.data() + 4 * n;
    return {e[0], e[1], e[2], e[3]};
}

// The reference colours of entries low..high with the offset added to red, green and blue.
void quill_brighten(const tquillpalette& reference, int low, int high, int offset,
                    void (*write)(kq_tbitmap*, int, int, int, int, int))
{
    for (int n = low; n <= high; ++n) {
        const tquillcolour c = quill_tableentry(reference, n);
        write(ptr_tquill.picture, n, c[0], std::clamp(c[1] + offset, 0, 255), std::clamp(c[2] + offset, 0, 255),
              std::clamp(c[3] + offset, 0, 255));
    }
}

// The integer conversion of a luma and two chroma values to red, green, blue, limited to 0..255.
tquillcolour quill_yuvcolour(int32_t y, int32_t u, int32_t v)
{
    const int32_t c = (y - 16) * 298, d = u - 128, e = v - 128;
    return {255, std::clamp((c + 409 * e + 128) >> 8, 0, 255), std::clamp((c - 100 * d - 208 * e + 128) >> 8, 0, 255),
            std::clamp((c + 516 * d + 128) >> 8, 0, 255)};
}

int32_t quill_brightnesskey(const tquillpalette& table, int n)
{
    const tquillcolour c = quill_tableentry(table, n);
    return c[0] * c[0] + c[1] * c[1] + c[2] * c[2] + c[3] * c[3];
}

} // namespace

void kq_quill_colorsimport()
{
    kq_quill_recordundo();
    kq_tbitmap* loaded = kq_quill_load();
    if (!loaded) return;
    kq_bitmap_crunch(loaded, 0);
    quill_installpalette(ptr_tquill.picture, kq_bitmap_getptrpalette(loaded));
    kq_bitmap_free(loaded);
}

// Sixteen brightness rows of four by four colour variants.
void kq_quill_colorsdefault()
{
    kq_quill_recordundo();
    for (int n = 0; n < KQ_QUILL_NBPALETTE; ++n) quill_writeentry(n, quill_yuvcolour(n & 240, (n & 12) * 16, (n & 3) * 64));
}

void kq_quill_colorscopy()
{
    kq_quill_recordundo();
    quill_writeentry(ptr_tquill.currentpalette, quill_entry(ptr_tquill.lastpalette));
}

// Entries from the last pick up to (or down to) the current one, the current one excluded, step
// by step from the last pick's colour towards the current one's.
void kq_quill_colorsgradient()
{
    kq_quill_recordundo();
    const int a = ptr_tquill.lastpalette, b = ptr_tquill.currentpalette;
    if (std::abs(b - a) < 2) return;
    const tquillcolour from = quill_entry(a), to = quill_entry(b);
    std::array<float, 4> value, step;
    for (int c = 0; c < 4; ++c) {
        value[c] = static_cast<float>(from[c]);
        step[c] = static_cast<float>(to[c] - from[c]) / static_cast<float>(b - a);
    }
    const int direction = a < b ? 1 : -1;
    for (int i = a; i != b; i += direction) {
        tquillcolour c;
        for (int k = 0; k < 4; ++k) c[k] = kq_float_toint(value[k]);
        quill_writeentry(i, c);
        for (int k = 0; k < 4; ++k) value[k] += direction > 0 ? step[k] : -step[k];
    }
}

void kq_quill_colorsscan()
{
    char text[KQ_STR_BUFFERSIZE] = "Number of colors in picture:";
    kq_str_appenddec(text, kq_bitmap_getnbcolor(ptr_tquill.picture));
    kq_winbox_printconsol(text);
    kq_winbox_consol(-1, -1);
}

// Grey by the colour's length, white-ish colours saturating: 2 * 255^2 is the length that gives 255.
void kq_quill_colorsmonochrome()
{
    kq_quill_recordundo();
    const float full = std::sqrt(130050.0f);
    for (int n = 0; n < KQ_QUILL_NBPALETTE; ++n) {
        const tquillcolour c = quill_entry(n);
        const float length = std::sqrt(static_cast<float>(c[1] * c[1] + c[2] * c[2] + c[3] * c[3]));
        const int grey = std::clamp(kq_float_toint(255.0f * length / full), 0, 255);
        quill_writeentry(n, {c[0], grey, grey, grey});
    }
}

// The pointer's horizontal movement brightens or darkens the entries between the last two picks
// until Escape (which restores them) or a right click (which keeps them).
void kq_quill_colorsadjust()
{
    kq_quill_recordundo();
    const int low = std::min(ptr_tquill.lastpalette, ptr_tquill.currentpalette);
    const int high = std::max(ptr_tquill.lastpalette, ptr_tquill.currentpalette);
    const tquillpalette reference = quill_palette();
    int offset = 0;
    int key = 0;
    do {
        key = kq_keyboard_inkey();
        offset = std::clamp(offset + kq_mouse_getdeltax(), -255, 255);
        quill_brighten(reference, low, high, offset, kq_bitmap_setpalette);
        kq_quill_displaywindow();
        kq_screen_flush();
    } while (key != KQ_QUILL_ESCAPE && kq_mouse_getrightbutton() != 1);
    if (key == KQ_QUILL_ESCAPE)
        quill_brighten(reference, low, high, 0, kq_bitmap_setpalette);
    else
        quill_brighten(reference, low, high, offset,
                       quill_keepslook() ? kq_bitmap_changepalette : kq_bitmap_setpalette);
}

// Entries old..last (in either order) copied to current onward, from their colours before the copy.
void kq_quill_colorscopyblock()
{
    kq_quill_recordundo();
    const tquillpalette source = quill_palette();
    const int low = std::min(ptr_tquill.oldpalette, ptr_tquill.lastpalette);
    const int high = std::max(ptr_tquill.oldpalette, ptr_tquill.lastpalette);
    for (int k = 0; k <= high - low; ++k) {
        const int target = ptr_tquill.currentpalette + k;
        if (target >= KQ_QUILL_NBPALETTE) break;
        quill_writeentry(target, quill_tableentry(source, low + k));
    }
}

void kq_quill_colorsreduce()
{
    kq_quill_recordundo();
    int32_t colours = KQ_QUILL_NBPALETTE;
    kq_winbox_modify("Number of colors", &colours, 2, KQ_QUILL_NBPALETTE, -1, -1);
    kq_quill_ditheredchange(kq_bitmap_limitcolor, colours);
}

// Sorted by alpha^2 + red^2 + green^2 + blue^2: each entry is swapped with the first earlier one of
// a larger key and looked at again, until no earlier key is larger.
void kq_quill_colorsorganize()
{
    kq_quill_recordundo();
    tquillpalette table = quill_palette();
    for (int i = 0; i < KQ_QUILL_NBPALETTE;) {
        const int32_t key = quill_brightnesskey(table, i);
        int j = 0;
        while (j < i && key >= quill_brightnesskey(table, j)) ++j;
        if (j == i) {
            ++i;
            continue;
        }
        std::swap_ranges(table.begin() + 4 * i, table.begin() + 4 * i + 4, table.begin() + 4 * j);
    }
    quill_installpalette(ptr_tquill.picture, table.data());
}
