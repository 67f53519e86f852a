// Font records: the font list, making and releasing fonts with their measured widths, links,
// lookups, and the module's global print settings and effect table.
#include "engine/image/kq_font.h"

#include <algorithm>

#include "engine/core/kq_str.h"
#include "engine/image/kq_font_internal.h"
#include "engine/kernel/kq_driver.h"
#include "engine/scene/kq_material3d.h"
#include "engine/scene/kq_world3d.h"

// Keeps every font as a cell of one free list in the module's state block, and the lookups, link
// cleanup and shared-picture check all walk that list. kq_font_install therefore has to run before
// the first kq_font_new, and each font has to be freed before kq_font_uninstall. Making a font
// checks the arguments, fills the cell, then measures character widths through
// kq_font_measureglyph on the 2D picture or on a temporary copy of the material's texture. The
// print settings and the effect table live in the same block, so they apply to all fonts at once.
kq_tglobalfont ptr_tglobalfont;

namespace {

// 3D glyphs are read from the material's texture at this side, the side of the 3D interface's
// virtual screen, whatever side the texture cache keeps.
constexpr int FONT_GLYPHTEXTURESIDE = 256;

// Returns a reference to the pointer itself, so that install and uninstall can assign the list
// through it.
kq_txarray*& font_list() { return ptr_tglobalfont.font; }

// A new font's blank: the cell width for fixed fonts, half of it for the others.
int32_t font_blankwidth(int32_t type, int32_t charsizex)
{
    // The shift rounds down: a proportional font with 15-pixel cells starts with a blank of 7.
    return kq_font_isfixed(type) ? charsizex : charsizex >> 1;
}

// The glyph texture of a 3D font's material at the virtual screen's side, the caller's to free;
// null when the material yields none.
kq_tbitmap* font_glyphtexture(kq_tmaterial3d* material)
{
    int32_t alpha = 0, side = 0;
    kq_material3d_getcachedtextureinfo(material, &alpha, &side);
    kq_tbitmap* texture = kq_material3d_getcachedtexture(material, KQ_MATERIAL3D_TEXTURE32, side);
    // Cell sizes count pixels at side 256, so the grid must be brought to that side before
    // measuring. With 16-pixel cells, an unscaled 512-pixel texture would seem to hold 32 cells a
    // row, and cell 16 would be read from the first row instead of the second.
    if (texture != nullptr && side != FONT_GLYPHTEXTURESIDE)
        kq_bitmap_changesize(texture, FONT_GLYPHTEXTURESIDE, FONT_GLYPHTEXTURESIDE);
    return texture;
}

// Every character's width, measured on the glyph picture for proportional fonts.
void font_makewidths(kq_tfont* font, kq_tbitmap* glyphs)
{
    font->width = kq_xarray_newarraydebug(sizeof(int32_t), __FILE__, __LINE__);
    auto* widths =
        static_cast<int32_t*>(kq_xarray_insertblockdebug(font->width, 0, font->nbchar, __FILE__, __LINE__));
    // The font is kept even when no block was obtained; only its widths are then left unfilled.
    if (widths == nullptr) return;
    const int margin = kq_font_is2d(font->type) ? KQ_FONT_GLYPHMARGIN2D : KQ_FONT_GLYPHMARGIN3D;
    // The blank width serves as the width of glyphs without ink, so spacesizex must be set before
    // this runs.
    for (int32_t k = 0; k < font->nbchar; ++k)
        widths[k] = kq_font_isproportional(font->type)
                        ? kq_font_measureglyph(glyphs, k, font->charsizex, font->charsizey, font->spacesizex, margin)
                        : font->charsizex;
}

// The link cell holding the linked font, -1 when none does.
int font_linkindex(kq_tfont* font, const kq_tfont* linked)
{
    for (int n = 0; n < kq_font_getnblinkedfont(font); ++n)
        if (kq_font_getlinkedfont(font, n) == linked) return n;
    return -1;
}

// Whether another font of the list holds the same picture: fonts given one picture through
// scripts must not free it twice.
bool font_picturesharedwith(const kq_tfont* font)
{
    // Compares picture pointers, not contents, and skips the font itself, so the last font holding
    // a picture is the one that frees it.
    for (kq_tfont* other = kq_font_getindexedfont(0); other; other = kq_font_getnextfont(other))
        if (other != font && other->picture == font->picture) return true;
    return false;
}

kq_tfonteffect* font_effect(int n)
{
    return static_cast<kq_tfonteffect*>(kq_xarray_getcell(ptr_tglobalfont.effecttable, n, 0));
}

} // namespace

void kq_font_install()
{
    // Overwrites the whole block without freeing what it pointed to, so a second install needs an
    // uninstall first. The cleared target means printing goes to the 2D screen.
    ptr_tglobalfont = kq_tglobalfont{};
    font_list() = kq_xarray_newfreelistdebug(sizeof(kq_tfont), __FILE__, __LINE__);
    ptr_tglobalfont.depth = kq_driver_getznearlimit();
}

void kq_font_uninstall()
{
    kq_xarray_freedebug(ptr_tglobalfont.effecttable, __FILE__, __LINE__);
    // With the pointer null, kq_font_enableeffecttable refuses to switch the table on again.
    ptr_tglobalfont.effecttable = nullptr;
    ptr_tglobalfont.effecttableswitch = 0;
    kq_xarray_freedebug(font_list(), __FILE__, __LINE__);
    // A null list is what makes kq_font_new refuse to create fonts from here on.
    font_list() = nullptr;
}

kq_tfont* kq_font_new(const char* name, kq_tbitmap* picture, kq_tworld3d* world, const char* materialname,
                      int startchar, int nbchar, int charsizex, int charsizey, float screensizex, float screensizey,
                      int nbcharx, int type)
{
    // Refusing sizes below 1 also keeps the later divisions by charsizex and charsizey, and the
    // clamps to 0..charsizex, well defined.
    if (font_list() == nullptr || charsizex < 1 || charsizey < 1 || nbcharx < 1) return nullptr;
    kq_tmaterial3d* material = kq_font_is2d(type) ? nullptr : kq_world3d_getnamedmaterial3d(world, materialname);
    // All checks come before the cell is inserted, so a refused call leaves no half-made font in
    // the list and the picture still belongs to the caller.
    if (kq_font_is2d(type) ? picture == nullptr : material == nullptr) return nullptr;
    auto* font = static_cast<kq_tfont*>(kq_xarray_insertcellenddebug(font_list(), __FILE__, __LINE__));
    *font = kq_tfont{};
    kq_str_copy(font->name, name);
    font->type = type;
    font->picture = picture;
    font->startchar = startchar;
    font->nbchar = nbchar;
    font->charsizex = charsizex;
    font->charsizey = charsizey;
    font->nbcharx = nbcharx;
    font->spacesizex = font_blankwidth(type, charsizex);
    if (kq_font_is3d(type)) font->materialindex = kq_world3d_getmaterial3dindex(world, material);
    font->screensizex = kq_font_is2d(type) ? static_cast<float>(charsizex) : screensizex;
    font->screensizey = kq_font_is2d(type) ? static_cast<float>(charsizey) : screensizey;
    font->separator = KQ_FONT_SEPARATOR;
    if (kq_font_is3d(type)) {
        kq_tbitmap* texture = font_glyphtexture(material);
        font_makewidths(font, texture);
        // Only the measured widths are kept; the texture was this function's own to free.
        kq_bitmap_free(texture);
    } else {
        font_makewidths(font, picture);
    }
    return font;
}

void kq_font_free(kq_tfont* font)
{
    if (font == nullptr) return;
    // Links are bare pointers to list cells, so they must be removed before this cell is deleted,
    // or other fonts would fall back to a dead record.
    for (kq_tfont* other = kq_font_getindexedfont(0); other; other = kq_font_getnextfont(other))
        kq_font_unlinkfont(other, font);
    if (kq_font_is2d(font->type) && !font_picturesharedwith(font)) kq_bitmap_free(font->picture);
    kq_xarray_freedebug(font->width, __FILE__, __LINE__);
    kq_xarray_freedebug(font->linkedfont, __FILE__, __LINE__);
    // The hook runs while the record is still listed and parentclass is still set, so it must not
    // call kq_font_free on the same font, which would recurse.
    if (font->parentclass != nullptr && font->deleteclass != nullptr) font->deleteclass(font->parentclass);
    // The cell goes last because the steps above still read its fields.
    kq_xarray_deletecurrentcelldebug(font_list(), font, __FILE__, __LINE__);
}

void kq_font_linkfont(kq_tfont* font, kq_tfont* linked)
{
    // Only self-links and repeats are refused; two fonts may link each other, so code that follows
    // links must not assume a tree.
    if (font == nullptr || linked == nullptr || font == linked || font_linkindex(font, linked) >= 0) return;
    if (font->linkedfont == nullptr) font->linkedfont = kq_xarray_newarraydebug(sizeof(kq_tfont*), __FILE__, __LINE__);
    kq_xarray_insertcellenddebug(font->linkedfont, __FILE__, __LINE__);
    // The new cell is the last one: after a third link is inserted the count is 3 and the pointer
    // goes into cell 2.
    kq_xarray_setcellvoid(font->linkedfont, kq_xarray_getnbcell(font->linkedfont) - 1, 0, linked);
}

void kq_font_unlinkfont(kq_tfont* font, kq_tfont* linked)
{
    if (font == nullptr || linked == nullptr) return;
    const int n = font_linkindex(font, linked);
    if (n < 0) return;
    kq_xarray_deletecelldebug(font->linkedfont, n, __FILE__, __LINE__);
    if (kq_xarray_getnbcell(font->linkedfont) > 0) return;
    kq_xarray_freedebug(font->linkedfont, __FILE__, __LINE__);
    // Back to null, the state meaning no links, from which kq_font_linkfont makes a new array.
    font->linkedfont = nullptr;
}

int kq_font_getnblinkedfont(kq_tfont* font) { return font ? kq_xarray_getnbcell(font->linkedfont) : 0; }

kq_tfont* kq_font_getlinkedfont(kq_tfont* font, int n)
{
    if (font == nullptr || n < 0 || n >= kq_font_getnblinkedfont(font)) return nullptr;
    return static_cast<kq_tfont*>(kq_xarray_getcellvoid(font->linkedfont, n, 0));
}

int kq_font_getnbfont() { return kq_xarray_getnbcell(font_list()); }

kq_tfont* kq_font_getindexedfont(int n) { return static_cast<kq_tfont*>(kq_xarray_getcell(font_list(), n, 0)); }

kq_tfont* kq_font_getnextfont(kq_tfont* font) { return static_cast<kq_tfont*>(kq_xarray_getnextcell(font_list(), font)); }

kq_tfont* kq_font_getnamedfont(const char* name)
{
    if (name == nullptr) return nullptr;
    // kq_font_new does not reject a name already in use, so with duplicates the first font in list
    // order is returned and the others can't be reached by name.
    for (kq_tfont* font = kq_font_getindexedfont(0); font; font = kq_font_getnextfont(font))
        if (kq_str_cmpcase(font->name, name) == 0) return font;
    return nullptr;
}

void* kq_font_getparentclass(kq_tfont* font) { return font ? font->parentclass : nullptr; }

void kq_font_setparentclass(kq_tfont* font, void* parent, kq_tparenthook deleter)
{
    if (font == nullptr) return;
    // Replaces the earlier wrapper and hook without calling that hook; releasing the old wrapper
    // is up to the caller.
    font->parentclass = parent;
    font->deleteclass = deleter;
}

int kq_font_gettype(kq_tfont* font) { return font ? font->type : 0; }
float kq_font_getscreensizex(kq_tfont* font) { return font ? font->screensizex : 0.0f; }
float kq_font_getscreensizey(kq_tfont* font) { return font ? font->screensizey : 0.0f; }

void kq_font_setscreensize(kq_tfont* font, float sizex, float sizey)
{
    if (font == nullptr || kq_font_is2d(font->type)) return;
    font->screensizex = sizex;
    font->screensizey = sizey;
}

float kq_font_pixeltoscreenx(kq_tfont* font, float value)
{
    // With 16-pixel cells printed 8 units wide, 4 glyph pixels become 4 * 8 / 16 = 2 units.
    return font ? value * font->screensizex / static_cast<float>(font->charsizex) : 0.0f;
}

float kq_font_screentopixelx(kq_tfont* font, float value)
{
    // The inverse: 2 units give 2 * 16 / 8 = 4 glyph pixels. It divides by the printed size, which
    // kq_font_setscreensize does not limit, so a 3D font needs a nonzero one.
    return font ? value * static_cast<float>(font->charsizex) / font->screensizex : 0.0f;
}

float kq_font_pixeltoscreeny(kq_tfont* font, float value)
{
    return font ? value * font->screensizey / static_cast<float>(font->charsizey) : 0.0f;
}

float kq_font_screentopixely(kq_tfont* font, float value)
{
    return font ? value * static_cast<float>(font->charsizey) / font->screensizey : 0.0f;
}

void kq_font_setspacesizex(kq_tfont* font, int width)
{
    // Widths already stored for inkless glyphs keep the blank width that applied when the font was
    // made.
    if (font != nullptr) font->spacesizex = std::clamp(width, 0, font->charsizex);
}

int kq_font_getproportionnalsizex(kq_tfont* font, int character)
{
    if (font == nullptr) return 0;
    // The blank is tested first, so its width comes from spacesizex even when the font holds
    // character 32. Linked fonts are not consulted.
    if (character == ' ' || !kq_font_holds(font, character)) return font->spacesizex;
    return kq_font_widthof(font, character);
}

void kq_font_setproportionnalsizex(kq_tfont* font, int character, int width)
{
    if (font == nullptr) return;
    width = std::clamp(width, 0, font->charsizex);
    // No return here: a font that holds character 32 also gets the width stored in its own cell
    // below.
    if (character == ' ') font->spacesizex = width;
    if (!kq_font_holds(font, character)) return;
    // Widths are indexed from startchar: with startchar 32, character 65 is in cell 33.
    if (auto* cell = static_cast<int32_t*>(kq_xarray_getcell(font->width, character - font->startchar, 0)))
        *cell = width;
}

void kq_font_setdepth(float depth) { ptr_tglobalfont.depth = depth; }
void kq_font_setitalicoffset(float offset) { ptr_tglobalfont.italicoffset = offset; }
float kq_font_getsymbolspacing() { return ptr_tglobalfont.symbolspacing; }
void kq_font_setsymbolspacing(float spacing) { ptr_tglobalfont.symbolspacing = spacing; }

int kq_font_geteffecttablesize() { return kq_xarray_getnbcell(ptr_tglobalfont.effecttable); }

void kq_font_seteffecttablesize(int size)
{
    // Switched off before the old table is freed, so callers must enable the effects again after
    // every resize.
    kq_font_disableeffecttable();
    size = std::clamp(size, 0, KQ_FONT_MAXEFFECT);
    kq_xarray_freedebug(ptr_tglobalfont.effecttable, __FILE__, __LINE__);
    ptr_tglobalfont.effecttable = nullptr;
    if (size == 0) return;
    ptr_tglobalfont.effecttable = kq_xarray_newarraydebug(sizeof(kq_tfonteffect), __FILE__, __LINE__);
    kq_xarray_insertblockdebug(ptr_tglobalfont.effecttable, 0, size, __FILE__, __LINE__);
}

void kq_font_enableeffecttable()
{
    if (ptr_tglobalfont.effecttable != nullptr) ptr_tglobalfont.effecttableswitch = 1;
}

void kq_font_disableeffecttable() { ptr_tglobalfont.effecttableswitch = 0; }

void kq_font_seteffecttablecell(int n, float offsety, int a, int r, int g, int b, float italicoffset)
{
    // The values follow the field order of kq_tfonteffect; reordering that struct would silently
    // mix them up.
    if (kq_tfonteffect* cell = font_effect(n)) *cell = {offsety, a, r, g, b, italicoffset};
}

int kq_font_measureglyph(kq_tbitmap* picture, int k, int charsizex, int charsizey, int empty, int margin)
{
    // The row length comes from the picture's width, not from nbcharx. A picture 256 wide with
    // 16-pixel cells has 16 a row, so cell 33 starts at x 16, y 32. The lower limit of 1 avoids a
    // division by zero.
    const int cellsperrow = kq_bitmap_getsizex(picture) / std::max(charsizex, 1);
    if (cellsperrow < 1 || charsizey < 1) return empty;
    const int sx = k % cellsperrow * charsizex;
    // Computed in 64 bits because a large k times the cell height can exceed an int.
    const int64_t sy = int64_t{k / cellsperrow} * charsizey;
    // Only the rows of the cell inside the picture are read: a cell below its last row holds no
    // glyph, however many characters the font claims.
    const int64_t rows = std::min<int64_t>(charsizey, kq_bitmap_getsizey(picture) - sy);
    // In a picture 40 high with 16-pixel cells, a cell at y 32 has 8 readable rows, while one at y
    // 48 gives -8 and counts as blank.
    if (rows < 1) return empty;
    // Scanning from the right edge lets the first inked pixel found settle the width.
    for (int column = charsizex - 1; column >= 0; --column) {
        for (int row = 0; row < rows; ++row) {
            int32_t a = 0, r = 0, g = 0, b = 0;
            // The narrowing cast loses nothing, since at least one row remaining means sy lies
            // below the picture's height.
            kq_bitmap_getpixel(picture, sx + column, static_cast<int>(sy) + row, &a, &r, &g, &b);
            // Columns count from 0: ink ending at column 9 with margin 3 gives 12, and ink at
            // column 15 of a 16-pixel cell is limited from 18 to 16.
            if (a != 0) return std::min(column + margin, charsizex);
        }
    }
    return empty;
}
