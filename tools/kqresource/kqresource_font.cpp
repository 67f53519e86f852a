// The engine's two glyph sets and the toolkit's four fonts drawn from them.
//
// Each set is drawn below as it looks: rows of 16 glyphs (characters 32 to 47, 48 to 63 and so on),
// a glyph's columns followed by one blank column of separation, '#' an inked pixel.
#include <cstring>
#include <iterator>

#include "tools/kqresource/kqresource.h"

namespace {

// Turns glyph art held as strings into pixels, either on glyph sheets or straight onto a canvas.
// All reads go through glyphpixel, which maps a character and a pixel to one place in a table;
// kqresource_smallglyph and kqresource_largeglyph bind it to a set. glyphsheet asks a per-font
// function about each pixel of each cell, and that function shifts or thickens the glyph, while
// kqresource_text enlarges large glyphs directly. The lookup relies on the exact shape of the
// tables: the number of rows is checked when compiling, their lengths by kqresource_glyphsvalid.
const char* const SMALLGLYPHS[] = {
    // !"#$%&'()*+,-./
    "... .#. #.# #.# .## #.# .#. .#. ..# #.. ... ... ... ... ... ..#",
    "... .#. #.# ### ##. ..# #.# .#. .#. .#. #.# .#. ... ... ... ..#",
    "... .#. ... #.# .#. .#. .#. ... .#. .#. .#. ### ... ### ... .#.",
    "... ... ... ### .## #.. #.# ... .#. .#. #.# .#. .#. ... ... #..",
    "... .#. ... #.# ##. #.# .## ... ..# #.. ... ... #.. ... .#. #..",
    // 0123456789:;<=>?
    "### .#. ##. ##. #.# ### .## ### ### ### ... ... ..# ... #.. ##.",
    "#.# ##. ..# ..# #.# #.. #.. ..# #.# #.# .#. .#. .#. ### .#. ..#",
    "#.# .#. .#. .#. ### ##. ### .#. ### ### ... ... #.. ... ..# .#.",
    "#.# .#. #.. ..# ..# ..# #.# .#. #.# ..# .#. .#. .#. ### .#. ...",
    "### ### ### ##. ..# ##. ### .#. ### ##. ... #.. ..# ... #.. .#.",
    // @ABCDEFGHIJKLMNO
    ".#. .#. ##. .## ##. ### ### .## #.# ### ..# #.# #.. #.# ##. .#.",
    "#.# #.# #.# #.. #.# #.. #.. #.. #.# .#. ..# #.# #.. ### #.# #.#",
    "### ### ##. #.. #.# ##. ##. #.# ### .#. ..# ##. #.. ### #.# #.#",
    "#.. #.# #.# #.. #.# #.. #.. #.# #.# .#. #.# #.# #.. #.# #.# #.#",
    ".## #.# ##. .## ##. ### #.. .## #.# ### .#. #.# ### #.# #.# .#.",
    // PQRSTUVWXYZ[\]^_
    "##. .#. ##. .## ### #.# #.# #.# #.# #.# ### ##. #.. .## .#. ...",
    "#.# #.# #.# #.. .#. #.# #.# #.# #.# #.# ..# #.. #.. ..# #.# ...",
    "##. #.# ##. .#. .#. #.# #.# ### .#. .#. .#. #.. .#. ..# ... ...",
    "#.. ##. #.# ..# .#. #.# #.# ### #.# .#. #.. #.. ..# ..# ... ...",
    "#.. .## #.# ##. .#. ### .#. #.# #.# .#. ### ##. ..# .## ... ###",
    // `abcdefghijklmno
    "#.. ... #.. ... ..# ... ..# ... #.. .#. ..# #.. ##. ... ... ...",
    ".#. .## ##. .## .## .#. .#. .## ##. ... ... #.# .#. ### ##. .#.",
    "... #.# #.# #.. #.# ### ### #.# #.# .#. ..# ##. .#. ### #.# #.#",
    "... #.# #.# #.. #.# #.. .#. .## #.# .#. #.# ##. .#. #.# #.# #.#",
    "... .## ##. .## .## .## .#. ##. #.# .#. .#. #.# ### #.# #.# .#.",
    // pqrstuvwxyz{|}~ and the delete character
    "... ... ... ... .#. ... ... ... ... ... ... .## .#. ##. ... #.#",
    "##. .## .## .## ### #.# #.# #.# #.# #.# ### .#. .#. .#. #.. .#.",
    "#.# #.# #.. ##. .#. #.# #.# #.# .#. .## .## ##. .#. .## ### #.#",
    "##. .## #.. ..# .#. #.# #.# ### .#. ..# #.. .#. .#. .#. ..# .#.",
    "#.. ..# #.. ##. ..# .## .#. ### #.# ##. ### .## .#. ##. ... #.#",
};

// Nine strings make one block of 16 glyphs. Capitals and digits leave the last two strings of
// their block blank, and tails such as those of g, p, y and the comma use them. The blank strings
// must stay even where a whole block has no tails, because the lookup steps nine strings from
// block to block.
const char* const LARGEGLYPHS[] = {
    // !"#$%&'()*+,-./
    "..... ..#.. .#.#. .#.#. ..#.. ##... .##.. ..#.. ...#. .#... ..... ..... ..... ..... ..... .....",
    "..... ..#.. .#.#. .#.#. .#### ##..# #..#. ..#.. ..#.. ..#.. ..#.. ..#.. ..... ..... ..... ....#",
    "..... ..#.. .#.#. ##### #.#.. ...#. #.#.. .#... .#... ...#. #.#.# ..#.. ..... ..... ..... ...#.",
    "..... ..#.. ..... .#.#. .###. ..#.. .#... ..... .#... ...#. .###. ##### ..... ##### ..... ..#..",
    "..... ..#.. ..... ##### ..#.# .#... #.#.# ..... .#... ...#. #.#.# ..#.. ..... ..... ..... .#...",
    "..... ..... ..... .#.#. ####. #..## #..#. ..... ..#.. ..#.. ..#.. ..#.. .##.. ..... .##.. #....",
    "..... ..#.. ..... .#.#. ..#.. ...## .##.# ..... ...#. .#... ..... ..... ..#.. ..... .##.. .....",
    "..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... .#... ..... ..... .....",
    "..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... .....",
    // 0123456789:;<=>?
    ".###. ..#.. .###. ##### ...#. ##### ..##. ##### .###. .###. ..... ..... ...#. ..... .#... .###.",
    "#...# .##.. #...# ...#. ..##. #.... .#... ....# #...# #...# .##.. .##.. ..#.. ..... ..#.. #...#",
    "#..## ..#.. ....# ..#.. .#.#. ####. #.... ...#. #...# #...# .##.. .##.. .#... ##### ...#. ....#",
    "#.#.# ..#.. ...#. ...#. #..#. ....# ####. ..#.. .###. .#### ..... ..... #.... ..... ....# ...#.",
    "##..# ..#.. ..#.. ....# ##### ....# #...# .#... #...# ....# .##.. .##.. .#... ##### ...#. ..#..",
    "#...# ..#.. .#... #...# ...#. #...# #...# .#... #...# ...#. .##.. ..#.. ..#.. ..... ..#.. .....",
    ".###. .###. ##### .###. ...#. .###. .###. .#... .###. .##.. ..... .#... ...#. ..... .#... ..#..",
    "..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... .....",
    "..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... .....",
    // @ABCDEFGHIJKLMNO
    ".###. .###. ####. .###. ###.. ##### ##### .###. #...# .###. ..### #...# #.... #...# #...# .###.",
    "#...# #...# #...# #...# #..#. #.... #.... #...# #...# ..#.. ...#. #..#. #.... ##.## #...# #...#",
    "....# #...# #...# #.... #...# #.... #.... #.... #...# ..#.. ...#. #.#.. #.... #.#.# ##..# #...#",
    ".##.# ##### ####. #.... #...# ####. ####. #.### ##### ..#.. ...#. ##... #.... #.#.# #.#.# #...#",
    "#.#.# #...# #...# #.... #...# #.... #.... #...# #...# ..#.. ...#. #.#.. #.... #...# #..## #...#",
    "#.#.# #...# #...# #...# #..#. #.... #.... #...# #...# ..#.. #..#. #..#. #.... #...# #...# #...#",
    ".###. #...# ####. .###. ###.. ##### #.... .#### #...# .###. .##.. #...# ##### #...# #...# .###.",
    "..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... .....",
    "..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... .....",
    // PQRSTUVWXYZ[\]^_
    "####. .###. ####. .#### ##### #...# #...# #...# #...# #...# ##### .###. ..... .###. ..#.. .....",
    "#...# #...# #...# #.... ..#.. #...# #...# #...# #...# #...# ....# .#... #.... ...#. .#.#. .....",
    "#...# #...# #...# #.... ..#.. #...# #...# #...# .#.#. #...# ...#. .#... .#... ...#. #...# .....",
    "####. #...# ####. .###. ..#.. #...# #...# #.#.# ..#.. .#.#. ..#.. .#... ..#.. ...#. ..... .....",
    "#.... #.#.# #.#.. ....# ..#.. #...# #...# #.#.# .#.#. ..#.. .#... .#... ...#. ...#. ..... .....",
    "#.... #..#. #..#. ....# ..#.. #...# .#.#. #.#.# #...# ..#.. #.... .#... ....# ...#. ..... .....",
    "#.... .##.# #...# ####. ..#.. .###. ..#.. .#.#. #...# ..#.. ##### .###. ..... .###. ..... .....",
    "..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... #####",
    "..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... .....",
    // `abcdefghijklmno
    ".#... ..... #.... ..... ....# ..... ..##. ..... #.... ..#.. ...#. #.... .##.. ..... ..... .....",
    "..#.. ..... #.... ..... ....# ..... .#..# ..... #.... ..... ..... #.... ..#.. ..... ..... .....",
    "...#. .###. #.##. .###. .##.# .###. .#... .#### #.##. .##.. ..##. #..#. ..#.. ##.#. #.##. .###.",
    "..... ....# ##..# #.... #..## #...# ###.. #...# ##..# ..#.. ...#. #.#.. ..#.. #.#.# ##..# #...#",
    "..... .#### #...# #.... #...# ##### .#... #...# #...# ..#.. ...#. ##... ..#.. #.#.# #...# #...#",
    "..... #...# #...# #...# #...# #.... .#... .#### #...# ..#.. ...#. #.#.. ..#.. #...# #...# #...#",
    "..... .#### ####. .###. .#### .###. .#... ....# #...# .###. ...#. #..#. .###. #...# #...# .###.",
    "..... ..... ..... ..... ..... ..... ..... #...# ..... ..... #..#. ..... ..... ..... ..... .....",
    "..... ..... ..... ..... ..... ..... ..... .###. ..... ..... .##.. ..... ..... ..... ..... .....",
    // pqrstuvwxyz{|}~ and the delete character
    "..... ..... ..... ..... .#... ..... ..... ..... ..... ..... ..... ...## ..#.. ##... ..... #.#.#",
    "..... ..... ..... ..... .#... ..... ..... ..... ..... ..... ..... ..#.. ..#.. ..#.. ..... .#.#.",
    "####. .#### #.##. .#### ###.. #...# #...# #...# #...# #...# ##### ..#.. ..#.. ..#.. .#... #.#.#",
    "#...# #...# ##..# #.... .#... #...# #...# #...# .#.#. #...# ...#. ##... ..#.. ...## #.#.# .#.#.",
    "#...# #...# #.... .###. .#... #...# #...# #.#.# ..#.. #...# ..#.. ..#.. ..#.. ..#.. ...#. #.#.#",
    "####. .#### #.... ....# .#..# #..## .#.#. #.#.# .#.#. .#### .#... ..#.. ..#.. ..#.. ..... .#.#.",
    "#.... ....# #.... ####. ..##. .##.# ..#.. .#.#. #...# ....# ##### ...## ..#.. ##... ..... #.#.#",
    "#.... ....# ..... ..... ..... ..... ..... ..... ..... #...# ..... ..... ..... ..... ..... .....",
    "#.... ....# ..... ..... ..... ..... ..... ..... ..... .###. ..... ..... ..... ..... ..... .....",
};

// Pixel (x, y) of a character's glyph in a set drawn as above; characters outside 32 to 127 are
// blank.
template <size_t N>
bool glyphpixel(const char* const (&art)[N], int sizex, int sizey, int character, int x, int y)
{
    // The glyph's number in the set, counted from the space: 'A' (65) gives 33, and a character
    // below the space gives a negative number that the next test turns away.
    int k = character - KQRESOURCE_FIRSTCHAR;
    // Callers do pass coordinates outside the glyph, since font cells are larger than glyphs and
    // the fonts shift x and y. Without this test x = -1 or x = sizex + 1 would land on a
    // neighbouring glyph or outside the string, and y = sizey would read the block below.
    if (k < 0 || k >= KQRESOURCE_NBCHAR || x < 0 || x >= sizex || y < 0 || y >= sizey) return false;
    // The block of 16 picks the group of strings, and the place within it picks the columns, one
    // wider than the glyph for the separation. For pixel (0, 3) of the large 'A', k = 33 is block
    // 2, place 1: string 2 * 9 + 3 = 21, column 1 * 6 + 0 = 6, which is '#'.
    return art[k / KQRESOURCE_GRIDCOLUMNS * sizey + y][k % KQRESOURCE_GRIDCOLUMNS * (sizex + 1) + x] == '#';
}

// Every row of a set holds 16 glyphs and their separations.
template <size_t N>
bool glyphrowsvalid(const char* const (&art)[N], int sizex)
{
    // The last glyph has no separation after it, hence the - 1: 16 * 4 - 1 = 63 characters for the
    // small set, 16 * 6 - 1 = 95 for the large one. Only the length is tested; in the lookup any
    // character other than '#' counts as blank.
    for (const char* row : art)
        if (std::strlen(row) != static_cast<size_t>(KQRESOURCE_GRIDCOLUMNS * (sizex + 1) - 1)) return false;
    return true;
}

// 96 characters in rows of 16 make 6 blocks, so the small set needs 6 * 5 = 30 strings and the
// large one 6 * 9 = 54. A string lost or added while editing stops the build here; otherwise it
// would shift all the glyphs after it.
static_assert(std::size(SMALLGLYPHS) == KQRESOURCE_NBCHAR / KQRESOURCE_GRIDCOLUMNS * KQRESOURCE_SMALLY);
static_assert(std::size(LARGEGLYPHS) == KQRESOURCE_NBCHAR / KQRESOURCE_GRIDCOLUMNS * KQRESOURCE_LARGEY);

constexpr tkqcolor INK{255, 255, 255, 255};

// A font's glyph sheet: cell k holds character 32 + k, 16 cells a row from the top-left. The
// inked pixels are opaque white and everything else fully transparent, so that the sheet is a
// coverage mask that printing tints, and its alpha marks the glyph pixels the width scan of
// proportional fonts looks for.
template <typename Glyph>
tkqpicture glyphsheet(const char* member, int cellx, int celly, Glyph inked)
{
    // The canvas starts out filled with the clear colour, so only inked pixels need writing below.
    // Cells of 4 by 6 give a sheet of 64 by 36 pixels, cells of 8 by 12 one of 128 by 72.
    tkqpicture sheet{member, 8, tkqcanvas(cellx * KQRESOURCE_GRIDCOLUMNS, celly * (KQRESOURCE_NBCHAR / KQRESOURCE_GRIDCOLUMNS))};
    for (int k = 0; k < KQRESOURCE_NBCHAR; ++k) {
        // With cells of 8 by 12, 'A' (k = 33) is in column 1 of row 2, so its cell starts at (8,
        // 24).
        int left = k % KQRESOURCE_GRIDCOLUMNS * cellx;
        int top = k / KQRESOURCE_GRIDCOLUMNS * celly;
        // The function receives coordinates within the cell, not within the glyph: placing the
        // glyph in its cell is up to each font, and whatever lies beyond the glyph must be
        // answered with false.
        for (int y = 0; y < celly; ++y)
            for (int x = 0; x < cellx; ++x)
                if (inked(KQRESOURCE_FIRSTCHAR + k, x, y)) sheet.canvas.set(left + x, top + y, INK);
    }
    return sheet;
}

// The first inked column of a large glyph, 0 for a blank one.
int leftmostcolumn(int character)
{
    // Columns are the outer loop so that the first hit is the leftmost over all rows. Going row by
    // row would answer 1 for 'A', whose top row is ".###.", although its lower rows start at
    // column 0.
    for (int x = 0; x < KQRESOURCE_LARGEX; ++x)
        for (int y = 0; y < KQRESOURCE_LARGEY; ++y)
            if (kqresource_largeglyph(character, x, y)) return x;
    return 0;
}

} // namespace

// The lookup does not test string lengths itself, and a short string could be read past its end,
// so drawing from the sets presumes that this answers true.
bool kqresource_glyphsvalid()
{
    return glyphrowsvalid(SMALLGLYPHS, KQRESOURCE_SMALLX) && glyphrowsvalid(LARGEGLYPHS, KQRESOURCE_LARGEX);
}

bool kqresource_smallglyph(int character, int x, int y)
{
    return glyphpixel(SMALLGLYPHS, KQRESOURCE_SMALLX, KQRESOURCE_SMALLY, character, x, y);
}

bool kqresource_largeglyph(int character, int x, int y)
{
    return glyphpixel(LARGEGLYPHS, KQRESOURCE_LARGEX, KQRESOURCE_LARGEY, character, x, y);
}

// Each character moves x on by 6 * scale, five glyph columns and one blank, so at scale 3 letters
// stand 18 pixels apart and their cells are 27 high. Only inked pixels are painted, leaving the
// background as it was. There are no line breaks: a byte outside 32 to 127 draws nothing but still
// takes its width. The cast keeps bytes above 127 from turning negative where char is signed.
void kqresource_text(tkqcanvas& canvas, const char* text, int x, int y, int scale, tkqcolor c)
{
    for (; *text; ++text, x += (KQRESOURCE_LARGEX + 1) * scale)
        for (int gy = 0; gy < KQRESOURCE_LARGEY; ++gy)
            for (int gx = 0; gx < KQRESOURCE_LARGEX; ++gx)
                if (kqresource_largeglyph(static_cast<unsigned char>(*text), gx, gy))
                    canvas.box(x + gx * scale, y + gy * scale, scale, scale, c);
}

// The small font fills its 4 by 6 cells from the top-left; the 8 by 12 fonts keep a margin of one
// pixel above and to the left of the glyph. The proportional glyphs start at the cell's left edge,
// the bold ones are thickened one pixel to the right.
std::vector<tkqpicture> kqresource_fonts()
{
    std::vector<tkqpicture> fonts;
    // The glyph function is passed as it is: column 3 and row 5 of the cell lie outside the 3 by 5
    // glyph and read as blank, which gives the spacing between letters and lines.
    fonts.push_back(glyphsheet("winbox/font_kestrunelow.qlx", 4, 6, kqresource_smallglyph));
    // Cell pixel (x, y) shows glyph pixel (x - 1, y - 1), so the glyph covers columns 1 to 5 and
    // rows 1 to 9. Column 0 and row 0 ask for -1, which is blank.
    fonts.push_back(glyphsheet("winbox/font_kestrunemonospaced.qlx", 8, 12,
                               [](int c, int x, int y) { return kqresource_largeglyph(c, x - 1, y - 1); }));
    fonts.push_back(glyphsheet("winbox/font_kestruneproportional.qlx", 8, 12, [](int c, int x, int y) {
        // Adding the first inked column moves the glyph left by that much: '!' is inked in column
        // 2 only, so cell column 0 reads glyph column 2. Near the right edge the sum passes the
        // glyph's width and reads as blank. Rows keep the one-pixel margin, so the base line
        // matches the other 8 by 12 fonts.
        return kqresource_largeglyph(c, x + leftmostcolumn(c), y - 1);
    }));
    fonts.push_back(glyphsheet("winbox/font_kestrunebold.qlx", 8, 12, [](int c, int x, int y) {
        // A pixel is inked if the glyph has ink there or one pixel to the left, so the glyph
        // covers columns 1 to 6 and still fits the cell. Gaps of one pixel within a row close:
        // "#.#.#" becomes six inked pixels in a row, while "#...#" becomes two strokes, columns 1
        // to 2 and 5 to 6.
        return kqresource_largeglyph(c, x - 1, y - 1) || kqresource_largeglyph(c, x - 2, y - 1);
    }));
    return fonts;
}
