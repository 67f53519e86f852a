// The window toolkit's skin, the pointer, the icon sheet, the logo and the start-up picture, drawn
// in the toolkit's greys (64, 128, 192) with a blue title band.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "tools/kqresource/kqresource.h"

namespace {

const tkqcolor BLACK = kqresource_rgb(0, 0, 0);
const tkqcolor DARKGREY = kqresource_rgb(64, 64, 64);
const tkqcolor GREY = kqresource_rgb(128, 128, 128);
const tkqcolor LIGHTGREY = kqresource_rgb(192, 192, 192);
const tkqcolor WHITE = kqresource_rgb(255, 255, 255);
const tkqcolor NIGHT = kqresource_rgb(8, 16, 64);
const tkqcolor TITLE = kqresource_rgb(24, 56, 160);
const tkqcolor TITLELIGHT = kqresource_rgb(96, 144, 232);
const tkqcolor AMBER = kqresource_rgb(240, 176, 48);

// A raised (or, swapped, sunken) panel: face colour inside a two-pixel bevel.
void panel(tkqcanvas& c, int x, int y, int sx, int sy, tkqcolor face, bool raised)
{
    c.box(x, y, sx, sy, face);
    tkqcolor outer1 = raised ? WHITE : DARKGREY, outer2 = raised ? BLACK : WHITE;
    tkqcolor inner1 = raised ? LIGHTGREY : BLACK, inner2 = raised ? DARKGREY : LIGHTGREY;
    c.bevel(x, y, sx, sy, outer1, outer2);
    c.bevel(x + 1, y + 1, sx - 2, sy - 2, inner1, inner2);
}

// A hue of the colour wheel, 0 to 1535, at full saturation.
tkqcolor hue(int h)
{
    h %= 1536;
    int f = h % 256;
    switch (h / 256) {
    case 0: return kqresource_rgb(255, f, 0);
    case 1: return kqresource_rgb(255 - f, 255, 0);
    case 2: return kqresource_rgb(0, 255, f);
    case 3: return kqresource_rgb(0, 255 - f, 255);
    case 4: return kqresource_rgb(f, 0, 255);
    default: return kqresource_rgb(255, 0, 255 - f);
    }
}

tkqcanvas logo()
{
    tkqcanvas c(512, 124);
    c.gradient(0, 0, 512, 124, NIGHT, TITLE, true);
    for (int x = 0; x < 512; x += 16) c.line(x, 123, x + 60, 64, kqresource_mix(TITLE, TITLELIGHT, 96));
    kqresource_text(c, "KESTRUNE", 34, 18, 6, BLACK);
    kqresource_text(c, "KESTRUNE", 30, 14, 6, WHITE);
    kqresource_text(c, "KQ", 332, 14, 6, AMBER);
    c.box(30, 84, 452, 3, AMBER);
    kqresource_text(c, "3D GAME ENGINE", 30, 96, 2, LIGHTGREY);
    return c;
}

// A quiet pattern that tiles: the toolkit's light grey with a faint diagonal weave.
tkqcanvas windowbackground()
{
    tkqcanvas c(64, 64, LIGHTGREY);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if ((x + y) % 8 == 0 || (x - y + 64) % 16 == 0) c.set(x, y, kqresource_mix(LIGHTGREY, WHITE, 64));
    return c;
}

tkqcanvas menuband()
{
    tkqcanvas c(640, 20);
    c.gradient(0, 0, 640, 20, WHITE, LIGHTGREY, true);
    c.box(0, 19, 640, 1, GREY);
    return c;
}

// Drawn over a row with its alpha: a translucent blue highlight with solid ends.
tkqcanvas menuselection()
{
    tkqcanvas c(560, 12, tkqcolor{128, TITLE.r, TITLE.g, TITLE.b});
    c.box(0, 0, 560, 1, tkqcolor{192, TITLELIGHT.r, TITLELIGHT.g, TITLELIGHT.b});
    c.box(0, 11, 560, 1, tkqcolor{192, NIGHT.r, NIGHT.g, NIGHT.b});
    return c;
}

// The window header: its left half holds the system button, its right half the close button, and
// its middle column is repeated across the window.
tkqcanvas titleband()
{
    tkqcanvas c(40, 18);
    c.gradient(0, 0, 40, 18, TITLELIGHT, TITLE, true);
    c.box(0, 0, 40, 1, WHITE);
    c.box(0, 17, 40, 1, NIGHT);
    panel(c, 4, 4, 10, 10, LIGHTGREY, true);
    for (int i = 0; i < 2; ++i) {
        c.line(27 + i, 5, 34 + i, 12, WHITE);
        c.line(34 + i, 5, 27 + i, 12, WHITE);
    }
    return c;
}

// A window edge: light on the outside of the left edge, dark on the outside of the right and
// bottom ones.
tkqcanvas border(int sx, int sy, bool vertical, bool lightoutside)
{
    tkqcanvas c(sx, sy, LIGHTGREY);
    int thickness = vertical ? sx : sy;
    for (int i = 0; i < thickness; ++i) {
        int edge = lightoutside ? i : thickness - 1 - i;
        tkqcolor shade = edge == 0 ? (lightoutside ? WHITE : BLACK) : edge == thickness - 1 ? GREY : LIGHTGREY;
        if (vertical)
            c.box(i, 0, 1, sy, shade);
        else
            c.box(0, i, sx, 1, shade);
    }
    return c;
}

tkqcanvas raised(int sx, int sy)
{
    tkqcanvas c(sx, sy);
    panel(c, 0, 0, sx, sy, LIGHTGREY, true);
    return c;
}

tkqcanvas sunken(int sx, int sy, tkqcolor face)
{
    tkqcanvas c(sx, sy);
    panel(c, 0, 0, sx, sy, face, false);
    return c;
}

// A scroller thumb: a raised square with grip lines across the direction of travel.
tkqcanvas thumb(bool vertical)
{
    tkqcanvas c = raised(22, 22);
    for (int i = 7; i <= 13; i += 3) {
        if (vertical)
            c.box(6, i, 10, 1, GREY);
        else
            c.box(i, 6, 1, 10, GREY);
    }
    return c;
}

// Hue across, from white at the top through the full colour to black at the bottom. The chooser
// shows it at twice its size and lays its scrollers, inputs and pick area out to 698 x 418 pixels
// of that, so the picture covers at least half of both.
tkqcanvas colourpicker()
{
    constexpr int SX = 352, SY = 212;
    tkqcanvas c(SX, SY);
    for (int x = 0; x < SX; ++x) {
        tkqcolor h = hue(x * 1536 / SX);
        for (int y = 0; y < SY; ++y) {
            const int t = y * 512 / SY;
            c.set(x, y, t < 256 ? kqresource_mix(WHITE, h, t) : kqresource_mix(h, BLACK, t - 256));
        }
    }
    return c;
}

// The pointer: a white arrow outlined in black ('#' black, 'o' white), transparent around it.
const char* const POINTER[] = {
    "#...........",
    "##..........",
    "#o#.........",
    "#oo#........",
    "#ooo#.......",
    "#oooo#......",
    "#ooooo#.....",
    "#oooooo#....",
    "#ooooooo#...",
    "#oooooooo#..",
    "#ooooooooo#.",
    "#oooooo#####",
    "#ooo#oo#....",
    "#oo##oo#....",
    "#o#..#oo#...",
    "##...#oo#...",
    "#.....#oo#..",
    "......#oo#..",
    ".......##...",
};

tkqcanvas pointer()
{
    tkqcanvas c(16, 24);
    for (int y = 0; y < static_cast<int>(std::size(POINTER)); ++y)
        for (int x = 0; POINTER[y][x]; ++x)
            if (POINTER[y][x] != '.') c.set(x, y, POINTER[y][x] == '#' ? BLACK : WHITE);
    return c;
}

tkqcanvas progressbar()
{
    tkqcanvas c(256, 16);
    c.gradient(0, 0, 256, 16, kqresource_rgb(144, 232, 128), kqresource_rgb(16, 112, 32), true);
    c.bevel(0, 0, 256, 16, WHITE, DARKGREY);
    return c;
}

// Icon k: a raised tile holding one of six shapes in a colour of its own, numbered in the corner.
void icon(tkqcanvas& c, int k)
{
    int x = k % 20 * 24, y = k / 20 * 24;
    panel(c, x, y, 24, 24, LIGHTGREY, true);
    tkqcolor colour = hue(k * 211);
    switch (k % 6) {
    case 0: c.disc(x + 12, y + 12, 7, colour); break;
    case 1: c.box(x + 5, y + 5, 14, 14, colour); break;
    case 2:
        for (int i = 0; i < 13; ++i) c.box(x + 12 - i / 2, y + 5 + i, i + 1, 1, colour);
        break;
    case 3:
        c.box(x + 10, y + 4, 4, 16, colour);
        c.box(x + 4, y + 10, 16, 4, colour);
        break;
    case 4:
        for (int i = 0; i < 3; ++i) c.line(x + 4 + i, y + 19, x + 17 + i, y + 4, colour);
        break;
    default:
        for (int i = 0; i < 8; ++i) {
            c.box(x + 12 - i, y + 4 + i, 2 * i + 1, 1, colour);
            c.box(x + 12 - i, y + 19 - i, 2 * i + 1, 1, colour);
        }
        break;
    }
    char number[4];
    std::snprintf(number, sizeof number, "%d", k);
    int at = x + 3;
    for (const char* digit = number; *digit; ++digit, at += 4)
        for (int gy = 0; gy < KQRESOURCE_SMALLY; ++gy)
            for (int gx = 0; gx < KQRESOURCE_SMALLX; ++gx)
                if (kqresource_smallglyph(*digit, gx, gy)) c.set(at + gx, y + 17 + gy, BLACK);
}

// Sixty 24 by 24 icons, 20 a row.
tkqcanvas icons()
{
    tkqcanvas c(480, 72);
    for (int k = 0; k < 60; ++k) icon(c, k);
    return c;
}

tkqcanvas splashscreen()
{
    tkqcanvas c(640, 480);
    c.gradient(0, 0, 640, 480, NIGHT, TITLE, true);
    for (int i = 0; i < 24; ++i) c.line(0, 480 - i * 20, 640, 300 - i * 12, kqresource_mix(NIGHT, TITLELIGHT, 40 + i * 3));
    kqresource_text(c, "KESTRUNE KQ", 62, 166, 8, BLACK);
    kqresource_text(c, "KESTRUNE KQ", 56, 160, 8, WHITE);
    c.box(56, 256, 528, 4, AMBER);
    kqresource_text(c, "3D GAME ENGINE", 152, 280, 4, LIGHTGREY);
    return c;
}

} // namespace

std::vector<tkqpicture> kqresource_skin()
{
    return {
        {"winbox/logokestrune.qlx", 16, logo()},
        {"winbox/icons.qlx", 16, icons()},
        {"winbox/mainmenu.qlx", 16, menuband()},
        {"winbox/submenuselect.qlx", 32, menuselection()},
        {"winbox/winbackground.qlx", 16, windowbackground()},
        {"winbox/winbutton.qlx", 16, titleband()},
        {"winbox/winborderleft.qlx", 16, border(4, 480, true, true)},
        {"winbox/winborderright.qlx", 16, border(4, 480, true, false)},
        {"winbox/winborderbottom.qlx", 16, border(640, 4, false, false)},
        {"winbox/button.qlx", 16, raised(64, 24)},
        {"winbox/hscroller.qlx", 16, sunken(168, 22, GREY)},
        {"winbox/hcursor.qlx", 16, thumb(false)},
        {"winbox/vscroller.qlx", 16, sunken(22, 168, GREY)},
        {"winbox/vcursor.qlx", 16, thumb(true)},
        {"winbox/colorpck.qlx", 16, colourpicker()},
        {"winbox/checkbox.qlx", 16, sunken(14, 14, DARKGREY)},
        {"winbox/cursor.qlx", 32, pointer()},
        {"winbox/progressbar.qlx", 16, progressbar()},
        {"splashscreen.qlx", 16, splashscreen()},
    };
}
