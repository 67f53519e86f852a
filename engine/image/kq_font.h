// Fonts: a grid of glyph cells drawn in one picture, the character start + k in cell k counted row
// by row from the top-left, every font kept in one engine-wide list. A 2D font blits its cells onto
// the screen or into a picture; a 3D font prints one textured quad per character through the
// immediate-mode 3D interface, its glyphs being the texture of a material of a world. Fixed-width
// fonts advance by their cell, proportional ones by each character's own width, measured once from
// its glyph when the font is made. A font may link others: a character
// it does not hold is taken from the last linked font that holds it.
//
// Every operation accepts a null font and then does nothing or answers 0, 0.0 or null.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/kq_parentclass.h"
#include "engine/core/kq_xarray.h"
#include "engine/image/kq_bitmap.h"

struct kq_tgel;
struct kq_tworld3d;
class kq_world3d;

constexpr int KQ_FONT_NAMESIZE = 512;
// Characters of a text that wrapped printing lays out and measuring counts.
constexpr int KQ_FONT_TEXTSIZE = 512;
constexpr int KQ_FONT_MAXEFFECT = 512;
// The forced line break of wrapped printing, until a script sets another: the backslash.
constexpr int32_t KQ_FONT_SEPARATOR = 92;

// Font types.
constexpr int32_t KQ_FONT_FIXED2D = 0;
constexpr int32_t KQ_FONT_PROPORTIONAL2D = 1;
constexpr int32_t KQ_FONT_FIXED3D = 2;
constexpr int32_t KQ_FONT_PROPORTIONAL3D = 3;

// Columns a proportional glyph advances past its last inked one: 2D glyphs keep two empty columns,
// 3D glyphs none.
constexpr int KQ_FONT_GLYPHMARGIN2D = 3;
constexpr int KQ_FONT_GLYPHMARGIN3D = 1;

// Alignments of wrapped printing; any other value prints nothing.
constexpr int KQ_FONT_ALIGNLEFT = 0;
constexpr int KQ_FONT_ALIGNCENTER = 1;
constexpr int KQ_FONT_ALIGNRIGHT = 2;
constexpr int KQ_FONT_ALIGNJUSTIFIED = 3;

// The print target that draws each 2D glyph pixel of alpha 128 or more as a point of the 3D frame,
// at the text depth.
inline void* const KQ_FONT_TARGETPOINTS = reinterpret_cast<void*>(1);

// One font, a cell of the font list: its address stays the same while it lives.
struct kq_tfont {
    void* parentclass;          // the wrapper object, null when none
    kq_tparenthook deleteclass; // called with parentclass when the font is freed
    char name[KQ_FONT_NAMESIZE];
    kq_tbitmap* picture;        // the glyph grid of a 2D font, owned by the font
    int32_t materialindex;      // 3D fonts: the glyph material in the world's material list
    int32_t startchar;          // the character in cell 0
    int32_t nbchar;             // characters startchar .. startchar + nbchar - 1
    int32_t type;               // KQ_FONT_
    int32_t charsizex;          // one glyph cell in pixels of the glyph picture, at least 1
    int32_t charsizey;
    float screensizex;          // one character as printed: the cell size for 2D fonts, units of the
    float screensizey;          // 3D interface's 256 by 256 virtual screen for 3D fonts
    int32_t nbcharx;            // cells in one row of the grid, at least 1
    kq_txarray* width;          // int32 glyph-pixel width of each character, in range order
    int32_t spacesizex;         // advance of a blank and of characters no font holds, 0..charsizex
    int32_t separator;          // forced line break of wrapped printing
    kq_txarray* linkedfont;     // the fallback fonts in link order; null while there is none
};

// One cell of the effect table: it replaces, from the character it applies to on, the vertical
// offset, the colour and the italic offset of a print call.
struct kq_tfonteffect {
    float offsety;
    int32_t a, r, g, b;
    float italicoffset;
};

// The module's one state block.
struct kq_tglobalfont {
    kq_txarray* font;          // free list of kq_tfont cells; null while not installed
    void* target;              // null: the 2D screen; KQ_FONT_TARGETPOINTS; else a kq_tbitmap
    float italicoffset;        // shift of the bottom edge of 3D glyphs, virtual-screen units
    float symbolspacing;       // extra advance after every character, glyph pixels
    int32_t effecttableswitch; // 1 while the effect table applies
    kq_txarray* effecttable;   // kq_tfonteffect cells, at most KQ_FONT_MAXEFFECT; null when none
    float depth;               // z of 3D glyph quads and glyph points
};

extern kq_tglobalfont ptr_tglobalfont;

// Creates the font list; the text depth is the driver's near-depth limit.
void kq_font_install();
// Frees the effect table and the font list. Fonts still in the list are not released: free them
// first.
void kq_font_uninstall();

// A font of the type's kind. A 2D font (types 0 and 1) takes ownership of its picture, which must
// not be null; its screen size is its cell size. Any other type needs the world's material whose
// picture bears the material name; a 3D font (types 2 and 3) keeps that material's index and the
// screen size given, its cell sizes being pixels of the material's texture at side 256, and any
// picture it is given is neither used nor freed. Proportional widths are measured on the glyphs
// (the 2D picture, the 3D texture): the rightmost column of a glyph's cell holding a pixel of
// non-zero alpha, plus KQ_FONT_GLYPHMARGIN2D or 3D (pictures without alpha thus give the cell
// width). Null for a missing picture or material, a cell size or characters-per-row below 1, and
// before install.
kq_tfont* kq_font_new(const char* name, kq_tbitmap* picture, kq_tworld3d* world, const char* materialname,
                      int startchar, int nbchar, int charsizex, int charsizey, float screensizex, float screensizey,
                      int nbcharx, int type);
// Frees a 2D font's picture (unless another font holds the same one), its arrays and its wrapper;
// every font that links it loses the link.
void kq_font_free(kq_tfont* font);

// Links are kept once each; a font never links itself.
void kq_font_linkfont(kq_tfont* font, kq_tfont* linked);
// Removes the first link to linked; the link list is freed once empty.
void kq_font_unlinkfont(kq_tfont* font, kq_tfont* linked);
int kq_font_getnblinkedfont(kq_tfont* font);
kq_tfont* kq_font_getlinkedfont(kq_tfont* font, int n);

int kq_font_getnbfont();
kq_tfont* kq_font_getindexedfont(int n);
kq_tfont* kq_font_getnextfont(kq_tfont* font);
// The first font of that name, compared without regard to the case of A-Z.
kq_tfont* kq_font_getnamedfont(const char* name);

void* kq_font_getparentclass(kq_tfont* font);
void kq_font_setparentclass(kq_tfont* font, void* parent, kq_tparenthook deleter);

int kq_font_gettype(kq_tfont* font);
float kq_font_getscreensizex(kq_tfont* font);
float kq_font_getscreensizey(kq_tfont* font);
// 3D fonts only: a 2D font prints at its cell size.
void kq_font_setscreensize(kq_tfont* font, float sizex, float sizey);
// Glyph pixels to printed units and back.
float kq_font_pixeltoscreenx(kq_tfont* font, float value);
float kq_font_screentopixelx(kq_tfont* font, float value);
float kq_font_pixeltoscreeny(kq_tfont* font, float value);
float kq_font_screentopixely(kq_tfont* font, float value);

// The blank width, limited to 0..cell width.
void kq_font_setspacesizex(kq_tfont* font, int width);
// The width of one character: character 32 and characters outside the range read the blank width.
// Setting character 32 sets the blank width (and its own width when it lies in the range);
// setting another character outside the range does nothing. Widths are limited to 0..cell width.
int kq_font_getproportionnalsizex(kq_tfont* font, int character);
void kq_font_setproportionnalsizex(kq_tfont* font, int character, int width);

// Global print settings.
void kq_font_setdepth(float depth);
void kq_font_setitalicoffset(float offset);
float kq_font_getsymbolspacing();
void kq_font_setsymbolspacing(float spacing);
// The effect table: setting its size switches it off and replaces it by that many cleared cells
// (0..KQ_FONT_MAXEFFECT; 0 leaves none); it can be switched on only while it exists. Cell n applies
// to the n-th character of each print call, and the last cell's values stay for the characters
// after the table's end.
int kq_font_geteffecttablesize();
void kq_font_seteffecttablesize(int size);
void kq_font_enableeffecttable();
void kq_font_disableeffecttable();
void kq_font_seteffecttablecell(int n, float offsety, int a, int r, int g, int b, float italicoffset);

// Printing, word-wrapped printing and measuring, each for 8-bit texts (str: character codes the
// unsigned bytes) and UTF-16 texts (unicode: the unsigned code units); both forms behave the same.
// Positions and sizes are pixels of the target for 2D fonts, units of the 3D interface's 256 by 256
// virtual screen for 3D fonts. A 2D glyph is the picture's cell drawn in mode gouralpha with a, r,
// g, b as the factors: the glyph's colour scaled by r, g, b and blended by its alpha times a. A 3D
// glyph is one quad of the screen size at the text depth, textured with its cell in render mode
// gourmapalpha and the colour a, r, g, b, its bottom edge shifted right by the italic offset.
void kq_font_strprint(kq_tfont* font, const char* text, float x, float y, int a, int r, int g, int b);
void kq_font_unicodeprint(kq_tfont* font, const uint16_t* text, float x, float y, int a, int r, int g, int b);
// Up to KQ_FONT_TEXTSIZE characters laid out in lines of at most wrapwidth glyph pixels (0: the
// cell width times KQ_FONT_TEXTSIZE), broken after blanks, each line losing one final blank; the
// separator always breaks the line; a word wider than the width stands alone, unbroken. Line L has
// its top at y + L * the screen size y. Justified lines widen their blanks; the last line and lines
// ended by the separator print left-aligned.
void kq_font_strprintwrap(kq_tfont* font, const char* text, float x, float y, int a, int r, int g, int b,
                          int wrapwidth, int alignment);
void kq_font_unicodeprintwrap(kq_tfont* font, const uint16_t* text, float x, float y, int a, int r, int g, int b,
                              int wrapwidth, int alignment);
// Width of the first KQ_FONT_TEXTSIZE characters in glyph pixels, the symbol spacing counted
// truncated toward zero.
int kq_font_strgettextsize(kq_tfont* font, const char* text);
int kq_font_unicodegettextsize(kq_tfont* font, const uint16_t* text);
// Lines the wrapped print lays out; a wrap width of 0 here puts each word on its own line.
int kq_font_strgetwrapnbline(kq_tfont* font, const char* text, int wrapwidth);
int kq_font_unicodegetwrapnbline(kq_tfont* font, const uint16_t* text, int wrapwidth);

// The proportional width of the glyph in cell k of a grid whose rows span the picture's width: the
// rightmost column of the cell holding a pixel of non-zero alpha, plus the margin, at most the cell
// width; `empty` for a cell without such a pixel, for a cell below the picture's last row and for a
// picture narrower than one cell (or none). Only the part of the cell inside the picture is read.
int kq_font_measureglyph(kq_tbitmap* picture, int k, int charsizex, int charsizey, int empty,
                         int margin = KQ_FONT_GLYPHMARGIN2D);

// Registers the module's script functions into a program (or, with null, as named callbacks).
int kq_font_ginstall(kq_tgel* program);

// The wrapper object of a font. It belongs to its record: constructing it registers it as the
// record's parent class, and freeing the record (kq_font_free) deletes it. Wrappers live on the
// engine heap.
class kq_font {
public:
    explicit kq_font(kq_tfont* record);
    static void* operator new(size_t size);
    static void operator delete(void* block);
    // Releases a wrapper; null is ignored.
    static void deleteclass(void* wrapper);

    // kq_font_new with the wrapped records; null when it fails, else the new font's wrapper. The
    // font owns the picture from then on.
    static kq_font* newfont(const char* name, kq_bitmap* picture, kq_world3d* world, const char* materialname,
                            int startchar, int nbchar, int charsizex, int charsizey, float screensizex,
                            float screensizey, int nbcharx, int type);
    // The named font's wrapper, made on first request; null when no font has the name.
    static kq_font* getnamedfont(const char* name);
    // Frees the record, and with it this wrapper: the object must not be used afterwards.
    void free() { kq_font_free(font); }

    float getscreensizey() { return kq_font_getscreensizey(font); }
    void setscreensize(float sizex, float sizey) { kq_font_setscreensize(font, sizex, sizey); }
    float pixeltoscreenx(float value) { return kq_font_pixeltoscreenx(font, value); }
    float screentopixelx(float value) { return kq_font_screentopixelx(font, value); }
    void setspacesizex(int width) { kq_font_setspacesizex(font, width); }
    void unicodeprintwrap(const uint16_t* text, float x, float y, int a, int r, int g, int b, int wrapwidth,
                          int alignment)
    {
        kq_font_unicodeprintwrap(font, text, x, y, a, r, g, b, wrapwidth, alignment);
    }
    int unicodegettextsize(const uint16_t* text) { return kq_font_unicodegettextsize(font, text); }
    int unicodegetwrapnbline(const uint16_t* text, int wrapwidth)
    {
        return kq_font_unicodegetwrapnbline(font, text, wrapwidth);
    }

    static void setdepth(float depth) { kq_font_setdepth(depth); }
    static void setitalicoffset(float offset) { kq_font_setitalicoffset(offset); }
    static float getsymbolspacing() { return kq_font_getsymbolspacing(); }
    static void setsymbolspacing(float spacing) { kq_font_setsymbolspacing(spacing); }

private:
    // The font's wrapper: its own when it has one, else a new one; null for no font.
    static kq_font* wrapperof(kq_tfont* record);

    kq_tfont* font;
};
