// A small vector painter on the shared canvas of tools/kqresource: shapes given by their signed
// distance (rounded rectangles, ellipses, polygons, thick segments), filled, stroked or cast as soft
// shadows with anti-aliased edges, vertical gradients, and text in the game's own fonts. Pixels are
// composited "over" in straight alpha, so a sprite keeps its transparent surround.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/datagen/gfx/datagen_glyphs.h"
#include "tools/kqresource/kqresource.h"

struct kq_tbitmap;

// The palette of the game's screens and the HUD blue.
namespace datagen_palette {
constexpr tkqcolor BLUE{255, 12, 76, 105};
constexpr tkqcolor GREEN{255, 48, 194, 161};
constexpr tkqcolor BREAKFAST{255, 128, 209, 46};
constexpr tkqcolor LUNCH{255, 248, 177, 43};
constexpr tkqcolor DINNER{255, 88, 108, 186};
constexpr tkqcolor SKINWHITE{255, 234, 191, 145};
constexpr tkqcolor SKINYELLOW{255, 255, 238, 185};
constexpr tkqcolor SKINBLACK{255, 79, 49, 32};
constexpr tkqcolor HUD{255, 40, 50, 99};
constexpr tkqcolor WHITE{255, 255, 255, 255};
} // namespace datagen_palette

// A colour by palette name ("blue", "green", "hud", ...) or as hex digits "rrggbb" / "aarrggbb"; false
// when it is neither.
bool datagen_paint_colour(const std::string& text, tkqcolor& colour);
// The colour moved toward white, or toward black, by t (0..1), its alpha kept.
tkqcolor datagen_paint_lighter(tkqcolor colour, float t);
tkqcolor datagen_paint_darker(tkqcolor colour, float t);
// Relative luminance of the colour's sRGB channels, 0 (black) to 1 (white).
double datagen_paint_luminance(tkqcolor colour);
tkqcolor datagen_paint_alpha(tkqcolor colour, float alpha);

struct datagen_tpt {
    float x, y;
};

// A shape by its signed distance: negative inside, in pixels.
struct datagen_tshape {
    enum kind_t { ROUNDRECT, ELLIPSE, POLYGON, SEGMENT } kind = ROUNDRECT;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // box (ROUNDRECT, ELLIPSE) or the ends (SEGMENT)
    float radius = 0;                      // corner radius, or the segment's half width
    std::vector<datagen_tpt> points;       // POLYGON
    float distance(float x, float y) const;
};
datagen_tshape datagen_shape_roundrect(float x, float y, float w, float h, float radius);
datagen_tshape datagen_shape_ellipse(float cx, float cy, float rx, float ry);
datagen_tshape datagen_shape_polygon(std::vector<datagen_tpt> points);
datagen_tshape datagen_shape_segment(float x0, float y0, float x1, float y1, float width);

// The colour a shape is painted with: flat, or top to bottom over the given rows.
struct datagen_tink {
    tkqcolor top, bottom;
    float from = 0, to = 0;
    datagen_tink(tkqcolor c) : top(c), bottom(c) {}
    datagen_tink(tkqcolor a, tkqcolor b, float y0, float y1) : top(a), bottom(b), from(y0), to(y1) {}
    tkqcolor at(float y) const;
};

void datagen_paint_fill(tkqcanvas& canvas, const datagen_tshape& shape, const datagen_tink& ink);
inline void datagen_paint_fill(tkqcanvas& canvas, const datagen_tshape& shape, tkqcolor colour) { datagen_paint_fill(canvas, shape, datagen_tink(colour)); }
// The outline, `width` pixels across, centred on the shape's edge.
void datagen_paint_stroke(tkqcanvas& canvas, const datagen_tshape& shape, float width, const datagen_tink& ink);
inline void datagen_paint_stroke(tkqcanvas& canvas, const datagen_tshape& shape, float width, tkqcolor colour)
{
    datagen_paint_stroke(canvas, shape, width, datagen_tink(colour));
}
// A soft shadow of the shape moved by (dx, dy), fading over `soft` pixels each side of its edge.
void datagen_paint_shadow(tkqcanvas& canvas, const datagen_tshape& shape, float dx, float dy, float soft, tkqcolor colour);
// Composites one pixel (coverage 0..1) over the canvas.
void datagen_paint_over(tkqcanvas& canvas, int x, int y, tkqcolor colour, float coverage);

// A font ready for printing: its 512-pixel glyph sheet and the widths the engine measures.
struct datagen_tprintfont {
    datagen_tsheet sheet;
    std::vector<int> widths;  // 256-space pixels, from character 32
};
datagen_tprintfont datagen_paint_font(const datagen_tglyphset& set, const datagen_tfontstyle& style);
// A Latin-1 text's width in pixels at a glyph height (the cell's) of `height` pixels.
float datagen_paint_measure(const datagen_tprintfont& font, const std::string& text, float height);
// Prints a Latin-1 text with its left edge at x and its cell's top at y; the sheet's white is
// tinted by the colour (the title font keeps its dark rim).
void datagen_paint_text(tkqcanvas& canvas, const datagen_tprintfont& font, const std::string& text, float x, float y, float height,
                        tkqcolor colour);
// The text centred on (cx, cy), shrunk to fit `maxwidth` pixels.
void datagen_paint_textcentred(tkqcanvas& canvas, const datagen_tprintfont& font, const std::string& text, float cx, float cy, float height,
                               float maxwidth, tkqcolor colour);

// The canvas as a 32-bit engine picture of that name (the caller frees it), and as the bytes of a
// native picture file.
kq_tbitmap* datagen_paint_picture(const tkqcanvas& canvas, const char* name);
std::string datagen_paint_picturebytes(const tkqcanvas& canvas, const char* name);
