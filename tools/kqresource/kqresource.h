// kqresource: draws the engine's built-in resource pack. Every picture is drawn here from code (the
// window toolkit's skin, its four fonts as glyph sheets, the pointer, the icon sheet, the logo and
// the start-up picture), stored in the native picture format, packed by the engine's pack builder,
// and written out as a C++ source holding the pack's bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct kq_tbitmap;

struct tkqcolor {
    uint8_t a, r, g, b;
};

constexpr tkqcolor KQRESOURCE_CLEAR{0, 0, 0, 0};

inline tkqcolor kqresource_rgb(int r, int g, int b)
{
    return {255, static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)};
}

// A colour between two, at t (0 gives a, 256 gives b).
tkqcolor kqresource_mix(tkqcolor a, tkqcolor b, int t);

// A picture being drawn, one ARGB colour per pixel.
struct tkqcanvas {
    int sizex;
    int sizey;
    std::vector<tkqcolor> pixel;

    tkqcanvas(int x, int y, tkqcolor fill = KQRESOURCE_CLEAR) : sizex(x), sizey(y), pixel(size_t(x) * size_t(y), fill) {}
    // Pixels outside the canvas are ignored.
    void set(int x, int y, tkqcolor c);
    void box(int x, int y, int sx, int sy, tkqcolor c);
    // Top to bottom (vertical) or left to right from one colour to the other.
    void gradient(int x, int y, int sx, int sy, tkqcolor from, tkqcolor to, bool vertical);
    // A one-pixel frame: the top and left edges in one colour, the bottom and right in the other.
    void bevel(int x, int y, int sx, int sy, tkqcolor light, tkqcolor dark);
    void disc(int cx, int cy, int radius, tkqcolor c);
    void line(int x0, int y0, int x1, int y1, tkqcolor c);
};

// The glyph sets: characters 32 to 127 in a grid of 16 a row.
constexpr int KQRESOURCE_FIRSTCHAR = 32;
constexpr int KQRESOURCE_NBCHAR = 96;
constexpr int KQRESOURCE_GRIDCOLUMNS = 16;

// Whether every row of the drawn glyph sets has its length.
bool kqresource_glyphsvalid();
// Whether pixel (x, y) of the glyph of a character is inked: the small set is 3 by 5, the large
// set 5 by 9 (7 above the base line, 2 below).
bool kqresource_smallglyph(int character, int x, int y);
bool kqresource_largeglyph(int character, int x, int y);
constexpr int KQRESOURCE_SMALLX = 3, KQRESOURCE_SMALLY = 5;
constexpr int KQRESOURCE_LARGEX = 5, KQRESOURCE_LARGEY = 9;

// Writes a text with the large glyphs, each glyph pixel a square of `scale` pixels.
void kqresource_text(tkqcanvas& canvas, const char* text, int x, int y, int scale, tkqcolor c);

// A named picture of the pack and its bits per pixel.
struct tkqpicture {
    std::string member;
    int bits;
    tkqcanvas canvas;
};

// The four toolkit fonts as 8-bit glyph sheets; the skin and the start-up picture.
std::vector<tkqpicture> kqresource_fonts();
std::vector<tkqpicture> kqresource_skin();
