// Drawing on the generator's canvases.
#include <algorithm>
#include <cstdlib>

#include "tools/kqresource/kqresource.h"

// Draws every shape by plain per-pixel loops that end in set, the one place that clips, so shapes
// may hang partly or wholly off the canvas. A pixel is replaced, not blended with what was there,
// so later calls win where shapes overlap.
tkqcolor kqresource_mix(tkqcolor a, tkqcolor b, int t)
{
    t = std::clamp(t, 0, 256);
    auto mix = [t](uint8_t from, uint8_t to) { return static_cast<uint8_t>((from * (256 - t) + to * t) >> 8); };
    return {mix(a.a, b.a), mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b)};
}

void tkqcanvas::set(int x, int y, tkqcolor c)
{
    if (x >= 0 && x < sizex && y >= 0 && y < sizey) pixel[size_t(y) * size_t(sizex) + size_t(x)] = c;
}

void tkqcanvas::box(int x, int y, int sx, int sy, tkqcolor c)
{
    for (int j = y; j < y + sy; ++j)
        for (int i = x; i < x + sx; ++i) set(i, j, c);
}

void tkqcanvas::gradient(int x, int y, int sx, int sy, tkqcolor from, tkqcolor to, bool vertical)
{
    // Dividing by one less than the extent makes the last row or column reach t = 256, the exact
    // end colour: 5 rows give 0, 64, 128, 192, 256. The minimum of 1 avoids dividing by zero for a
    // single row.
    int steps = std::max((vertical ? sy : sx) - 1, 1);
    for (int j = 0; j < sy; ++j)
        for (int i = 0; i < sx; ++i) set(x + i, y + j, kqresource_mix(from, to, (vertical ? j : i) * 256 / steps));
}

void tkqcanvas::bevel(int x, int y, int sx, int sy, tkqcolor light, tkqcolor dark)
{
    box(x, y, sx, 1, light);
    box(x, y, 1, sy, light);
    // Drawn after the light edges, so the top-right and bottom-left corners are dark.
    box(x, y + sy - 1, sx, 1, dark);
    box(x + sx - 1, y, 1, sy, dark);
}

void tkqcanvas::disc(int cx, int cy, int radius, tkqcolor c)
{
    for (int j = -radius; j <= radius; ++j)
        for (int i = -radius; i <= radius; ++i)
            if (i * i + j * j <= radius * radius) set(cx + i, cy + j, c);
}

void tkqcanvas::line(int x0, int y0, int x1, int y1, tkqcolor c)
{
    // Stepping along the longer axis leaves no gaps; equal end points draw one pixel.
    int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (int s = 0; s <= steps; ++s)
        set(x0 + (x1 - x0) * s / std::max(steps, 1), y0 + (y1 - y0) * s / std::max(steps, 1), c);
}
