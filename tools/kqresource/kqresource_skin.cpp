// The window toolkit's skin, the pointer, the icon sheet, the logo and the start-up picture, drawn
// in the toolkit's greys (64, 128, 192) with blue bands. Text stands out from what lies under it
// (a contrast of 3 at least, as on the game's plates): the toolkit prints white on buttons, on the
// menu bar and in drop-downs, black window titles, and white labels with a black shadow, or black
// text, on window backgrounds, which are a middle grey for both.
#include <algorithm>
#include <cmath>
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
const tkqcolor SKY = kqresource_rgb(176, 206, 250);
const tkqcolor STEEL = kqresource_rgb(72, 100, 148);
const tkqcolor SLATE = kqresource_rgb(112, 120, 132);
const tkqcolor MENUBLUE = kqresource_rgb(48, 80, 176);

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

// A quiet pattern that tiles: a middle slate grey with a faint diagonal weave.
tkqcanvas windowbackground()
{
    tkqcanvas c(64, 64, SLATE);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if ((x + y) % 8 == 0 || (x - y + 64) % 16 == 0) c.set(x, y, kqresource_mix(SLATE, WHITE, 24));
    return c;
}

tkqcanvas menuband()
{
    tkqcanvas c(640, 20);
    c.gradient(0, 0, 640, 20, MENUBLUE, TITLE, true);
    c.box(0, 19, 640, 1, NIGHT);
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
    c.gradient(0, 0, 40, 18, SKY, TITLELIGHT, true);
    c.box(0, 0, 40, 1, WHITE);
    c.box(0, 17, 40, 1, NIGHT);
    panel(c, 4, 4, 10, 10, LIGHTGREY, true);
    for (int i = 0; i < 2; ++i) {
        c.line(27 + i, 5, 34 + i, 12, NIGHT);
        c.line(34 + i, 5, 27 + i, 12, NIGHT);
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

tkqcanvas raised(int sx, int sy, tkqcolor face)
{
    tkqcanvas c(sx, sy);
    panel(c, 0, 0, sx, sy, face, true);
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
    tkqcanvas c = raised(22, 22, LIGHTGREY);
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

// The icons' drawing: a 24 by 24 tile whose pen works in the tile's own coordinates.
struct iconpen {
    tkqcanvas& c;
    int x, y;
    void set(int px, int py, tkqcolor k) const { c.set(x + px, y + py, k); }
    void box(int px, int py, int sx, int sy, tkqcolor k) const { c.box(x + px, y + py, sx, sy, k); }
    void frame(int px, int py, int sx, int sy, tkqcolor k) const { c.bevel(x + px, y + py, sx, sy, k, k); }
    void line(int x0, int y0, int x1, int y1, tkqcolor k) const { c.line(x + x0, y + y0, x + x1, y + y1, k); }
    void disc(int cx, int cy, int r, tkqcolor k) const { c.disc(x + cx, y + cy, r, k); }
    // An outline of a circle or an ellipse, by its points every few degrees.
    void ellipse(int cx, int cy, int rx, int ry, tkqcolor k) const
    {
        for (int a = 0; a < 360; a += 4) {
            const double t = a * 3.14159265358979 / 180.0;
            set(cx + static_cast<int>(std::lround(rx * std::cos(t))), cy + static_cast<int>(std::lround(ry * std::sin(t))), k);
        }
    }
    // An arrow from one point to another, its head at the second.
    void arrow(int x0, int y0, int x1, int y1, tkqcolor k) const
    {
        line(x0, y0, x1, y1, k);
        const int dx = x1 > x0 ? -3 : x1 < x0 ? 3 : 0, dy = y1 > y0 ? -3 : y1 < y0 ? 3 : 0;
        line(x1, y1, x1 + dx + (dx == 0 ? 3 : 0), y1 + dy + (dy == 0 ? 3 : 0), k);
        line(x1, y1, x1 + dx - (dx == 0 ? 3 : 0), y1 + dy - (dy == 0 ? 3 : 0), k);
    }
    // A strip of colour cells across the tile, from one hue step to the next.
    void swatches(int row, int count, int hue0, int step) const
    {
        for (int i = 0; i < count; ++i) box(4 + i * 16 / count, row, 16 / count, 4, hue(hue0 + i * step));
    }
};

const tkqcolor INKBLUE = kqresource_rgb(24, 56, 160);
const tkqcolor INKRED = kqresource_rgb(200, 32, 32);
const tkqcolor INKGREEN = kqresource_rgb(24, 128, 48);
const tkqcolor PAPER = WHITE;

// What each icon shows: the paint program's tools and commands by their icon numbers (the File
// commands, the drawing tools, the brush, the colours, the filters and the video); the others are
// plain tiles.
void iconpicture(const iconpen& p, int k)
{
    switch (k) {
    case 0: // get a point into the brush: a pipette over a dot
        p.line(7, 16, 16, 7, BLACK);
        p.line(8, 17, 17, 8, BLACK);
        p.box(15, 4, 5, 5, INKBLUE);
        p.disc(6, 18, 2, INKRED);
        break;
    case 1: p.disc(12, 12, 2, BLACK); break; // point
    case 2: p.line(5, 18, 18, 5, BLACK); break; // line
    case 3: p.frame(5, 6, 14, 12, BLACK); break; // square: an outline
    case 4: p.box(5, 6, 14, 12, INKBLUE); break; // box: filled
    case 5: // curve
        for (int i = 0; i <= 14; ++i) p.set(5 + i, 12 + static_cast<int>(std::lround(6 * std::sin(i * 0.45))), BLACK);
        break;
    case 6: p.ellipse(12, 12, 7, 7, BLACK); break;  // circle
    case 7: p.ellipse(12, 12, 8, 5, BLACK); break;  // ellipse
    case 8: // fill: a bucket pouring
        p.frame(5, 9, 10, 10, BLACK);
        p.box(6, 13, 8, 5, INKBLUE);
        p.line(15, 10, 18, 14, INKBLUE);
        p.box(17, 15, 3, 4, INKBLUE);
        break;
    case 9: // fill a line: a bar with arrows both ways
        p.box(4, 10, 16, 4, INKBLUE);
        p.arrow(12, 7, 4, 7, BLACK);
        p.arrow(12, 7, 19, 7, BLACK);
        break;
    case 11: // text
        p.box(6, 5, 12, 2, BLACK);
        p.box(11, 5, 3, 14, BLACK);
        break;
    case 12: // make video: a film strip
        p.box(4, 6, 16, 12, DARKGREY);
        for (int i = 0; i < 4; ++i) {
            p.box(5 + 4 * i, 7, 2, 2, WHITE);
            p.box(5 + 4 * i, 15, 2, 2, WHITE);
        }
        p.box(7, 10, 10, 4, TITLELIGHT);
        break;
    case 15: // video information
        p.disc(12, 12, 8, INKBLUE);
        p.box(11, 6, 2, 2, WHITE);
        p.box(11, 10, 2, 7, WHITE);
        break;
    case 16: // load: an arrow into an open folder
        p.box(4, 11, 16, 8, AMBER);
        p.box(4, 9, 7, 2, AMBER);
        p.arrow(12, 3, 12, 12, BLACK);
        break;
    case 17: // save: a disk
        p.box(5, 5, 14, 14, INKBLUE);
        p.box(8, 5, 8, 5, WHITE);
        p.box(8, 13, 8, 6, LIGHTGREY);
        break;
    case 18: // new picture: a blank page with its corner turned
        p.box(6, 4, 12, 16, PAPER);
        p.frame(6, 4, 12, 16, BLACK);
        p.line(14, 4, 17, 7, BLACK);
        break;
    case 19: // change size: a picture and a diagonal two-way arrow
        p.frame(4, 4, 10, 10, GREY);
        p.arrow(8, 8, 19, 19, BLACK);
        p.arrow(19, 19, 5, 5, BLACK);
        break;
    case 20: // set size: a frame with its measures
        p.frame(7, 7, 12, 12, BLACK);
        p.line(7, 4, 18, 4, INKRED);
        p.line(4, 7, 4, 18, INKRED);
        break;
    case 21: p.swatches(10, 4, 0, 384); break; // default colours
    case 22: // copy the brush: two overlapping sheets
        p.box(4, 4, 10, 10, GREY);
        p.box(10, 10, 10, 10, INKBLUE);
        break;
    case 23: // move: a four-way arrow
        p.arrow(12, 12, 12, 4, BLACK);
        p.arrow(12, 12, 12, 20, BLACK);
        p.arrow(12, 12, 4, 12, BLACK);
        p.arrow(12, 12, 20, 12, BLACK);
        break;
    case 24: // mirror across: a shape and its image either side of a line
        p.box(11, 4, 2, 16, GREY);
        for (int i = 0; i < 6; ++i) {
            p.box(9 - i, 9 + i / 2, 1, 6 - i, INKBLUE);
            p.box(14 + i, 9 + i / 2, 1, 6 - i, INKBLUE);
        }
        break;
    case 25: // mirror up and down
        p.box(4, 11, 16, 2, GREY);
        for (int i = 0; i < 6; ++i) {
            p.box(9 + i / 2, 9 - i, 6 - i, 1, INKBLUE);
            p.box(9 + i / 2, 14 + i, 6 - i, 1, INKBLUE);
        }
        break;
    case 26: // rotate: a turning arrow
        for (int a = 30; a < 300; a += 5) {
            const double t = a * 3.14159265358979 / 180.0;
            p.set(12 + static_cast<int>(std::lround(7 * std::cos(t))), 12 - static_cast<int>(std::lround(7 * std::sin(t))), BLACK);
        }
        p.arrow(15, 19, 18, 16, BLACK);
        break;
    case 27: // options: ticked boxes
        for (int i = 0; i < 3; ++i) {
            p.frame(5, 4 + 6 * i, 5, 5, BLACK);
            p.box(12, 6 + 6 * i, 8, 1, DARKGREY);
        }
        p.line(6, 6, 8, 8, INKGREEN);
        p.line(6, 18, 8, 20, INKGREEN);
        break;
    case 28: // view: an eye
        p.ellipse(12, 12, 8, 4, BLACK);
        p.disc(12, 12, 3, INKBLUE);
        p.set(12, 12, BLACK);
        break;
    case 29: // copy or replace a colour: one cell to another
        p.box(4, 4, 7, 7, INKRED);
        p.box(13, 13, 7, 7, INKRED);
        p.arrow(9, 12, 13, 16, BLACK);
        break;
    case 30: p.c.gradient(p.x + 4, p.y + 8, 16, 8, INKBLUE, AMBER, false); break; // gradient
    case 31: // scan the picture's colours
        p.swatches(5, 4, 100, 300);
        p.line(4, 12, 19, 12, INKRED);
        p.swatches(15, 4, 100, 300);
        break;
    case 32: p.c.gradient(p.x + 4, p.y + 8, 16, 8, BLACK, WHITE, false); break; // monochrome
    case 33: // adjust or add: a plus over colour
        p.swatches(14, 4, 0, 200);
        p.box(11, 4, 2, 8, BLACK);
        p.box(8, 7, 8, 2, BLACK);
        break;
    case 34: // copy a block of colours
        p.swatches(5, 4, 700, 150);
        p.swatches(15, 4, 700, 150);
        p.arrow(12, 9, 12, 14, BLACK);
        break;
    case 35: p.swatches(10, 2, 200, 600); break; // reduce: fewer colours
    case 36: // organise: colours sorted
        for (int i = 0; i < 4; ++i) p.box(4 + 4 * i, 18 - 4 * i, 4, 2 + 4 * i, hue(i * 200));
        break;
    case 37: // smooth: soft steps
        for (int i = 0; i < 8; ++i) p.box(4 + 2 * i, 6, 2, 12, kqresource_mix(BLACK, WHITE, i * 32));
        break;
    case 39: // undo: an arrow turning back
        for (int a = 0; a < 180; a += 5) {
            const double t = a * 3.14159265358979 / 180.0;
            p.set(12 + static_cast<int>(std::lround(6 * std::cos(t))), 13 - static_cast<int>(std::lround(6 * std::sin(t))), BLACK);
        }
        p.arrow(18, 13, 18, 18, BLACK);
        p.arrow(6, 13, 6, 17, BLACK);
        break;
    case 48: // shift: a picture with arrows out of it
        p.frame(8, 8, 8, 8, GREY);
        p.arrow(12, 6, 12, 2, BLACK);
        p.arrow(12, 18, 12, 22, BLACK);
        p.arrow(6, 12, 2, 12, BLACK);
        p.arrow(18, 12, 22, 12, BLACK);
        break;
    case 56: // quit: a cross
        for (int i = 0; i < 3; ++i) {
            p.line(6 + i, 6, 17 + i - 2, 17, INKRED);
            p.line(17 - i, 6, 6 - i + 2, 17, INKRED);
        }
        break;
    default: break;
    }
}

// Icon k: a raised tile and its picture.
void icon(tkqcanvas& c, int k)
{
    const int x = k % 20 * 24, y = k / 20 * 24;
    panel(c, x, y, 24, 24, LIGHTGREY, true);
    iconpicture(iconpen{c, x, y}, k);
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
        // One-pixel side edges: the widest dialog (the "Selector", 638 pixels of content) then
        // fits a 640-pixel screen whole.
        {"winbox/winborderleft.qlx", 16, border(1, 480, true, true)},
        {"winbox/winborderright.qlx", 16, border(1, 480, true, false)},
        {"winbox/winborderbottom.qlx", 16, border(640, 4, false, false)},
        // A push button's face is this picture cut at its middle column, which is repeated to the
        // button's width: nine columns (four each side of column 4) and the height of a text button
        // (a font cell of 12 and 8), so that a button sized to its text is no wider than that text.
        {"winbox/button.qlx", 16, raised(9, 20, STEEL)},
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
