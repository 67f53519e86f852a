/*
 * Paints antialiased shapes and text onto a canvas of colours with separate, unmultiplied alpha. A
 * shape gives the signed distance from a point to its outline, negative inside; fill, stroke and
 * shadow differ only in how they turn that distance into coverage, and share one loop over the
 * shape's bounds. Text is averaged down from a glyph sheet instead. Shapes and text both end in
 * datagen_paint_over, which blends one pixel, so later calls cover earlier ones. Finished canvases
 * are converted to engine bitmaps, and small helpers parse and adjust colours.
 */
#include "tools/datagen/gfx/datagen_paint.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/image/kq_bitmap.h"
#include "tools/datagen/gfx/datagen_contact.h"

namespace {

// The bounding box a shape paints in, grown by a margin for soft edges.
struct tbounds {
    // The low corner is included and the high corner is not, so a box whose x1 is not above its x0
    // holds no pixels.
    int x0, y0, x1, y1;
};

tbounds boundsof(const tkqcanvas& canvas, const datagen_tshape& s, float margin)
{
    // A segment may run in any direction, so its corners are sorted first.
    float x0 = std::min(s.x0, s.x1), y0 = std::min(s.y0, s.y1), x1 = std::max(s.x0, s.x1), y1 = std::max(s.y0, s.y1);
    if (s.kind == datagen_tshape::POLYGON) {
        // The box starts inside out and grows around the points. A polygon without points leaves
        // it that way, and nothing is painted.
        x0 = y0 = 1e9f;
        x1 = y1 = -1e9f;
        for (const datagen_tpt& p : s.points) {
            x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
        }
    }
    // A segment's corners are the ends of its centre line, so half its width has to be added on
    // all sides.
    if (s.kind == datagen_tshape::SEGMENT) margin += s.radius;
    return {std::max(0, static_cast<int>(std::floor(x0 - margin))), std::max(0, static_cast<int>(std::floor(y0 - margin))),
            std::min(canvas.sizex, static_cast<int>(std::ceil(x1 + margin)) + 1), std::min(canvas.sizey, static_cast<int>(std::ceil(y1 + margin)) + 1)};
}

// Paints every pixel of the bounds with the coverage a function of the distance gives.
template <typename Coverage>
void paintby(tkqcanvas& canvas, const datagen_tshape& shape, float margin, float dx, float dy, const datagen_tink& ink, Coverage coverage)
{
    tbounds b = boundsof(canvas, shape, margin);
    b.x0 = std::max(0, b.x0 + static_cast<int>(std::floor(dx))), b.x1 = std::min(canvas.sizex, b.x1 + static_cast<int>(std::ceil(dx)));
    b.y0 = std::max(0, b.y0 + static_cast<int>(std::floor(dy))), b.y1 = std::min(canvas.sizey, b.y1 + static_cast<int>(std::ceil(dy)));
    for (int y = b.y0; y < b.y1; ++y) {
        // The ink depends on the height only, so one colour serves the whole row.
        const tkqcolor colour = ink.at(static_cast<float>(y) + 0.5f);
        for (int x = b.x0; x < b.x1; ++x) {
            // Coverage is taken at the pixel's centre. Subtracting the offset moves the painted
            // result by dx and dy without changing the shape.
            const float c = coverage(shape.distance(static_cast<float>(x) + 0.5f - dx, static_cast<float>(y) + 0.5f - dy));
            if (c > 0) datagen_paint_over(canvas, x, y, colour, c);
        }
    }
}

float edge(float distance)
{
    return std::clamp(0.5f - distance, 0.0f, 1.0f);
}

const std::map<std::string, tkqcolor>& palettenames()
{
    // Built on the first call and shared by later ones. The names match exactly, in lower case.
    static const std::map<std::string, tkqcolor> names = {
        {"blue", datagen_palette::BLUE},          {"green", datagen_palette::GREEN},          {"breakfast", datagen_palette::BREAKFAST},
        {"lunch", datagen_palette::LUNCH},        {"dinner", datagen_palette::DINNER},        {"skinwhite", datagen_palette::SKINWHITE},
        {"skinyellow", datagen_palette::SKINYELLOW}, {"skinblack", datagen_palette::SKINBLACK}, {"hud", datagen_palette::HUD},
        {"white", datagen_palette::WHITE},        {"clear", KQRESOURCE_CLEAR},
    };
    return names;
}

int hexdigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

// Accepts a palette name, or six or eight hex digits with alpha in the leading pair when there are
// eight. The output is written only on success, so a caller's default survives a bad text.
bool datagen_paint_colour(const std::string& text, tkqcolor& colour)
{
    if (auto named = palettenames().find(text); named != palettenames().end()) {
        colour = named->second;
        return true;
    }
    if (text.size() != 6 && text.size() != 8) return false;
    uint32_t value = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const int digit = hexdigit(text[i]);
        if (digit < 0) return false;
        value = value << 4 | static_cast<uint32_t>(digit);
    }
    // Six digits carry no alpha and would come out transparent, so they are made opaque: "78C4D6"
    // becomes 255, 120, 196, 214.
    if (text.size() == 6) value |= 0xFF00'0000u;
    colour = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    return true;
}

tkqcolor datagen_paint_lighter(tkqcolor colour, float t)
{
    // The weight counts in 256ths, so 0.25 becomes 64. It is not clamped here.
    tkqcolor lighter = kqresource_mix(colour, datagen_palette::WHITE, static_cast<int>(t * 256));
    // White has an alpha of its own, so the original alpha is put back and only the colour
    // changes.
    lighter.a = colour.a;
    return lighter;
}

tkqcolor datagen_paint_darker(tkqcolor colour, float t)
{
    tkqcolor darker = kqresource_mix(colour, {255, 0, 0, 0}, static_cast<int>(t * 256));
    darker.a = colour.a;
    return darker;
}

// Relative luminance from 0 for black to 1 for white: each sRGB channel is made linear, then
// weighted by how bright it looks. Alpha is ignored.
double datagen_paint_luminance(tkqcolor colour)
{
    auto linear = [](uint8_t c) {
        const double v = c / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.r) + 0.7152 * linear(colour.g) + 0.0722 * linear(colour.b);
}

tkqcolor datagen_paint_alpha(tkqcolor colour, float alpha)
{
    // Scales the alpha the colour already has and does not replace it: 200 at 0.5 becomes 100. The
    // clamp keeps the product within a byte.
    colour.a = static_cast<uint8_t>(std::lround(colour.a * std::clamp(alpha, 0.0f, 1.0f)));
    return colour;
}

// Distances are in canvas pixels, which is what lets the coverage functions use fixed ramps around
// 0.
float datagen_tshape::distance(float x, float y) const
{
    switch (kind) {
    case ROUNDRECT: {
        const float hx = (x1 - x0) / 2, hy = (y1 - y0) / 2;
        // Measures from an inner rectangle shrunk by the radius, so the corners become arcs. For a
        // 20 by 10 box with radius 2, the centre gives qx = -8 and qy = -3, and the result is -3 -
        // 2 = -5, the depth to the nearest side.
        const float qx = std::fabs(x - (x0 + x1) / 2) - hx + radius, qy = std::fabs(y - (y0 + y1) / 2) - hy + radius;
        const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
        return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
    }
    case ELLIPSE: {
        const float rx = (x1 - x0) / 2, ry = (y1 - y0) / 2;
        const float nx = (x - (x0 + x1) / 2) / rx, ny = (y - (y0 + y1) / 2) / ry;
        // Exact for a circle and an approximation for other ellipses, since the smaller radius
        // converts the scaled distance back to pixels. Both radii are divisors above and must not
        // be 0.
        return (std::sqrt(nx * nx + ny * ny) - 1) * std::min(rx, ry);
    }
    case SEGMENT: {
        const float ax = x - x0, ay = y - y0, bx = x1 - x0, by = y1 - y0;
        // This is the squared length. Dividing by it gives the position along the line, and the
        // clamp to the ends produces round caps. A segment of no length becomes a dot.
        const float length = bx * bx + by * by;
        const float t = length > 0 ? std::clamp((ax * bx + ay * by) / length, 0.0f, 1.0f) : 0.0f;
        const float ex = ax - bx * t, ey = ay - by * t;
        return std::sqrt(ex * ex + ey * ey) - radius;
    }
    case POLYGON: {
        // Nearest edge for the size, crossings for the side (even-odd).
        float best = 1e18f;
        bool inside = false;
        // Starting j at the last point includes the closing edge, so the first point need not be
        // repeated.
        for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
            const datagen_tpt a = points[j], b = points[i];
            const float ex = b.x - a.x, ey = b.y - a.y, wx = x - a.x, wy = y - a.y;
            const float length = ex * ex + ey * ey;
            const float t = length > 0 ? std::clamp((wx * ex + wy * ey) / length, 0.0f, 1.0f) : 0.0f;
            const float px = wx - ex * t, py = wy - ey * t;
            // Squared distances are compared, and the root is taken once at the end.
            best = std::min(best, px * px + py * py);
            // The first test passes only if the edge's ends lie on different sides of the row, so
            // ey is not 0 in the division. Counting an end exactly on the row as one fixed side
            // keeps a shared corner from being counted twice.
            if ((a.y > y) != (b.y > y) && x < a.x + (y - a.y) * ex / ey) inside = !inside;
        }
        return inside ? -std::sqrt(best) : std::sqrt(best);
    }
    }
    return 0;
}

datagen_tshape datagen_shape_roundrect(float x, float y, float w, float h, float radius)
{
    datagen_tshape s;
    s.kind = datagen_tshape::ROUNDRECT;
    s.x0 = x, s.y0 = y, s.x1 = x + w, s.y1 = y + h;
    // A radius above half the shorter side would turn the inner rectangle of the distance inside
    // out. A 40 by 10 box asked for radius 8 gets 5.
    s.radius = std::min({radius, w / 2, h / 2});
    return s;
}

datagen_tshape datagen_shape_ellipse(float cx, float cy, float rx, float ry)
{
    datagen_tshape s;
    s.kind = datagen_tshape::ELLIPSE;
    s.x0 = cx - rx, s.y0 = cy - ry, s.x1 = cx + rx, s.y1 = cy + ry;
    return s;
}

datagen_tshape datagen_shape_polygon(std::vector<datagen_tpt> points)
{
    datagen_tshape s;
    s.kind = datagen_tshape::POLYGON;
    s.points = std::move(points);
    return s;
}

datagen_tshape datagen_shape_segment(float x0, float y0, float x1, float y1, float width)
{
    datagen_tshape s;
    s.kind = datagen_tshape::SEGMENT;
    s.x0 = x0, s.y0 = y0, s.x1 = x1, s.y1 = y1;
    // The distance is measured from the centre line, so the radius is half the stroke's width.
    s.radius = width / 2;
    return s;
}

tkqcolor datagen_tink::at(float y) const
{
    // Equal or reversed limits mean a plain colour, and the early return also avoids dividing by
    // 0. Otherwise, limits of 10 and 50 at height 20 give a weight of 64 out of 256.
    if (to <= from) return top;
    return kqresource_mix(top, bottom, static_cast<int>(std::clamp((y - from) / (to - from), 0.0f, 1.0f) * 256));
}

// Blends a colour over one pixel, with its alpha scaled by the coverage. Positions off the canvas
// are ignored, so callers may draw across the border.
void datagen_paint_over(tkqcanvas& canvas, int x, int y, tkqcolor colour, float coverage)
{
    if (x < 0 || y < 0 || x >= canvas.sizex || y >= canvas.sizey) return;
    tkqcolor& d = canvas.pixel[static_cast<size_t>(y) * canvas.sizex + x];
    const float sa = colour.a / 255.0f * std::clamp(coverage, 0.0f, 1.0f), da = d.a / 255.0f;
    const float oa = sa + da * (1 - sa);
    if (oa <= 0) return;
    // Channels are stored unmultiplied, so the weighted sum is divided by the resulting alpha.
    // White at coverage 0.5 over opaque black gives 128, while over a clear pixel it stays 255 and
    // only the alpha is halved.
    auto channel = [&](uint8_t s, uint8_t t) { return static_cast<uint8_t>(std::lround((s * sa + t * da * (1 - sa)) / oa)); };
    d = {static_cast<uint8_t>(std::lround(oa * 255)), channel(colour.r, d.r), channel(colour.g, d.g), channel(colour.b, d.b)};
}

void datagen_paint_fill(tkqcanvas& canvas, const datagen_tshape& shape, const datagen_tink& ink)
{
    paintby(canvas, shape, 1, 0, 0, ink, edge);
}

void datagen_paint_stroke(tkqcanvas& canvas, const datagen_tshape& shape, float width, const datagen_tink& ink)
{
    // Folding the distance around the outline makes a band, half inside and half outside. With
    // width 4, a distance of 1 on either side is fully covered and a distance of 2 is half
    // covered.
    paintby(canvas, shape, width, 0, 0, ink, [width](float d) { return edge(std::fabs(d) - width / 2); });
}

void datagen_paint_shadow(tkqcanvas& canvas, const datagen_tshape& shape, float dx, float dy, float soft, tkqcolor colour)
{
    paintby(canvas, shape, soft + 1, dx, dy, colour, [soft](float d) {
        // Fades from full at soft pixels inside the outline to nothing at soft pixels outside,
        // passing one half on the outline itself. With soft = 4, a distance of 2 gives t = 0.25
        // and a coverage of about 0.16.
        const float t = std::clamp((soft - d) / (2 * soft), 0.0f, 1.0f);
        return t * t * (3 - 2 * t);
    });
}

datagen_tprintfont datagen_paint_font(const datagen_tglyphset& set, const datagen_tfontstyle& style)
{
    datagen_tprintfont font;
    font.sheet = datagen_font_raster(set, style, DATAGEN_FONT_SHEETSIDE);
    font.widths = datagen_contact_widths(font.sheet);
    return font;
}

// Skips the same characters and scales the widths in the same way as datagen_paint_text, so the
// measure matches the drawn advance. Reading bytes as unsigned keeps those above 127 from becoming
// negative indices.
float datagen_paint_measure(const datagen_tprintfont& font, const std::string& text, float height)
{
    float width = 0;
    for (unsigned char c : text)
        if (c >= DATAGEN_FONT_FIRSTCHAR) width += static_cast<float>(font.widths[c - DATAGEN_FONT_FIRSTCHAR]);
    return width * height / DATAGEN_FONT_CELLY;
}

void datagen_paint_text(tkqcanvas& canvas, const datagen_tprintfont& font, const std::string& text, float x, float y, float height,
                        tkqcolor colour)
{
    // The cell size comes from the sheet's own side, so a sheet rastered at another resolution
    // still lines up.
    const int cellx = font.sheet.side / DATAGEN_FONT_PERROW, celly = cellx * DATAGEN_FONT_CELLY / DATAGEN_FONT_CELLX;
    const float scale = static_cast<float>(celly) / height;  // sheet pixels per canvas pixel
    // One tap more than the scale needs keeps neighbouring taps less than a sheet pixel apart, so
    // none is stepped over: a scale of 2.5 uses 4 taps, 0.625 apart.
    const int taps = std::max(2, static_cast<int>(std::ceil(scale)) + 1);
    const float width = height * DATAGEN_FONT_CELLX / DATAGEN_FONT_CELLY;
    for (unsigned char c : text) {
        if (c < DATAGEN_FONT_FIRSTCHAR) continue;
        const int k = c - DATAGEN_FONT_FIRSTCHAR;
        const int sx = (k % DATAGEN_FONT_PERROW) * cellx, sy = (k / DATAGEN_FONT_PERROW) * celly;
        for (int j = static_cast<int>(std::floor(y)); j < static_cast<int>(std::ceil(y + height)); ++j)
            for (int i = static_cast<int>(std::floor(x)); i < static_cast<int>(std::ceil(x + width)); ++i) {
                // The sheet's pixels under this canvas pixel, averaged on a grid of taps.
                float a = 0, r = 0, g = 0, b = 0;
                for (int v = 0; v < taps; ++v)
                    for (int u = 0; u < taps; ++u) {
                        const int px = static_cast<int>(std::floor((static_cast<float>(i) - x + (u + 0.5f) / taps) * scale));
                        const int py = static_cast<int>(std::floor((static_cast<float>(j) - y + (v + 0.5f) / taps) * scale));
                        // Taps outside the cell must not read the neighbouring glyph. They still
                        // count in the divisor below, so a pixel only partly over the cell gets
                        // partial coverage.
                        if (px < 0 || py < 0 || px >= cellx || py >= celly) continue;
                        const uint32_t p = font.sheet.at(sx + px, sy + py);
                        const float pa = static_cast<float>(p >> 24);
                        a += pa, r += pa * static_cast<float>(p >> 16 & 255), g += pa * static_cast<float>(p >> 8 & 255), b += pa * static_cast<float>(p & 255);
                    }
                if (a <= 0) continue;
                // The sheet's colour, averaged by alpha, is multiplied by the text colour: white
                // parts of a glyph take that colour and black parts stay black.
                const tkqcolor ink{colour.a, static_cast<uint8_t>(r / a * colour.r / 255), static_cast<uint8_t>(g / a * colour.g / 255),
                                   static_cast<uint8_t>(b / a * colour.b / 255)};
                datagen_paint_over(canvas, i, j, ink, a / (255.0f * taps * taps));
            }
        // The position stays fractional from one character to the next, so rounding errors do not
        // add up along the line.
        x += static_cast<float>(font.widths[k]) * height / DATAGEN_FONT_CELLY;
    }
}

void datagen_paint_textcentred(tkqcanvas& canvas, const datagen_tprintfont& font, const std::string& text, float cx, float cy, float height,
                               float maxwidth, tkqcolor colour)
{
    float width = datagen_paint_measure(font, text, height);
    // Text that is too wide is shrunk and not cut: a width of 200 with a limit of 150 turns height
    // 20 into 15. The width grows in proportion to the height, so it then equals the limit.
    if (width > maxwidth && width > 0) {
        height *= maxwidth / width;
        width = maxwidth;
    }
    // The capitals sit in the cell's upper two thirds: centre on them, not on the cell.
    datagen_paint_text(canvas, font, text, cx - width / 2, cy - height * 0.42f, height, colour);
}

// Returns a newly created bitmap that the caller has to release, as the movie writer does for each
// frame.
kq_tbitmap* datagen_paint_picture(const tkqcanvas& canvas, const char* name)
{
    kq_tbitmap* picture = kq_bitmap_create(name, canvas.sizex, canvas.sizey, 32);
    for (int y = 0; y < canvas.sizey; ++y)
        for (int x = 0; x < canvas.sizex; ++x) {
            const tkqcolor c = canvas.pixel[static_cast<size_t>(y) * canvas.sizex + x];
            // Stored bytes A, R, G, B, read as a little-endian number.
            kq_bitmap_setrawpixel(picture, x, y, uint32_t{c.a} | uint32_t{c.r} << 8 | uint32_t{c.g} << 16 | uint32_t{c.b} << 24);
        }
    return picture;
}

std::string datagen_paint_picturebytes(const tkqcanvas& canvas, const char* name)
{
    return datagen_picture_bytes(datagen_paint_picture(canvas, name));
}
