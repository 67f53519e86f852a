// Script functions of the font module. The script-only names below read and write single fields of
// a font or of the module's state.
#include "engine/core/kq_str.h"
#include "engine/image/kq_font.h"
#include "engine/script/kq_zad_bind.h"

namespace {

// Makes the font module callable from scripts: a table lists the functions, and the install
// function registers the whole table with a script program. The small accessors ahead of it give
// scripts single fields that have no function elsewhere in the module. Some work on the font
// passed in, which they read without a null test; the others work on ptr_tglobalfont, whose
// target, depth and italic offset apply to whichever font prints next.
constexpr char kq_bindingsource[] = "kq_font";

// Hands out the record's own text, not a copy, so the pointer should not be kept across a rename.
char* kq_gfont_getfontname(kq_tfont* font) { return font->name; }
void kq_gfont_setfontname(kq_tfont* font, const char* name) { kq_str_copy(font->name, name); }
kq_tbitmap* kq_gfont_getbitmap(kq_tfont* font) { return font->picture; }
// The old picture is the caller's again.
void kq_gfont_setbitmap(kq_tfont* font, kq_tbitmap* picture) { font->picture = picture; }
int kq_gfont_getmaterial(kq_tfont* font) { return font->materialindex; }
// Matters to 3D fonts only, whose quads are textured with this material; 2D glyphs are read from
// the picture.
void kq_gfont_setmaterial(kq_tfont* font, int index) { font->materialindex = index; }
// Null stands for the screen.
void* kq_gfont_gettarget() { return ptr_tglobalfont.target; }
// Scripts set a picture or KQ_FONT_TARGETPOINTS; the screen is the target no script can choose.
void kq_gfont_settarget(void* target) { ptr_tglobalfont.target = target; }
int kq_gfont_getstartchar(kq_tfont* font) { return font->startchar; }
// With startchar this bounds the range: 32 and 96 hold characters 32 to 127. Others are sought in
// the linked fonts.
int kq_gfont_getnbchar(kq_tfont* font) { return font->nbchar; }
// In glyph pixels, not printed units; printing scales by screensizex / charsizex, so at 8 / 16 a
// width of 10 pixels advances 5 units.
int kq_gfont_getcharsizex(kq_tfont* font) { return font->charsizex; }
int kq_gfont_getcharsizey(kq_tfont* font) { return font->charsizey; }
// Glyphs per row of the picture. With 16 per row, the character 37 past startchar lies in row 2,
// column 5.
int kq_gfont_getnbcharx(kq_tfont* font) { return font->nbcharx; }
// In glyph pixels, and used for blanks as well as for characters that no linked font holds.
// Justified printing widens it for one line and then restores it.
int kq_gfont_getspacesizex(kq_tfont* font) { return font->spacesizex; }
int kq_gfont_getseparator(kq_tfont* font) { return font->separator; }
// Wrapped printing ends a line at this character. It is compared with the unsigned character code,
// so byte 0xE9 has to be given as 233; a negative value matches nothing.
void kq_gfont_setseparator(kq_tfont* font, int character) { font->separator = character; }
float kq_gfont_getdepth() { return ptr_tglobalfont.depth; }
// Shifts the bottom edge of 3D glyphs only. While the effect table is on, a cell's own offset
// replaces it.
float kq_gfont_getitalicoffset() { return ptr_tglobalfont.italicoffset; }

// The strings in the AS entries are the names scripts use, so changing one breaks the scripts that
// call it, while the C++ function behind it can be renamed freely. Two names may share a function,
// as getmaterial and getmaterialindex do.
const kq_tzadbinding font_bindings[] = {
    // Records, the list and the global settings.
    KQ_ZAD_BIND(kq_font_install),
    KQ_ZAD_BIND(kq_font_uninstall),
    KQ_ZAD_BIND(kq_font_new),
    KQ_ZAD_BINDOBJECT(kq_font_free),
    KQ_ZAD_BINDOBJECT(kq_font_linkfont),
    KQ_ZAD_BIND(kq_font_getindexedfont),
    KQ_ZAD_BINDOBJECT(kq_font_getnextfont),
    KQ_ZAD_BIND(kq_font_getnamedfont),
    KQ_ZAD_BINDOBJECT(kq_font_getparentclass),
    KQ_ZAD_BINDOBJECT(kq_font_setparentclass),
    KQ_ZAD_BINDOBJECT(kq_font_gettype),
    KQ_ZAD_BINDOBJECT(kq_font_getscreensizex),
    KQ_ZAD_BINDOBJECT(kq_font_getscreensizey),
    KQ_ZAD_BINDOBJECT(kq_font_setscreensize),
    KQ_ZAD_BINDOBJECT(kq_font_pixeltoscreenx),
    KQ_ZAD_BINDOBJECT(kq_font_screentopixelx),
    KQ_ZAD_BINDOBJECT(kq_font_setspacesizex),
    KQ_ZAD_BIND(kq_font_setdepth),
    KQ_ZAD_BIND(kq_font_setitalicoffset),
    KQ_ZAD_BIND(kq_font_getsymbolspacing),
    KQ_ZAD_BIND(kq_font_setsymbolspacing),
    KQ_ZAD_BIND(kq_font_disableeffecttable),
    // Printing and measuring.
    KQ_ZAD_BINDOBJECT(kq_font_strprint),
    KQ_ZAD_BINDOBJECT(kq_font_unicodeprint),
    KQ_ZAD_BINDOBJECT(kq_font_strprintwrap),
    KQ_ZAD_BINDOBJECT(kq_font_unicodeprintwrap),
    KQ_ZAD_BINDOBJECT(kq_font_strgettextsize),
    KQ_ZAD_BINDOBJECT(kq_font_unicodegettextsize),
    KQ_ZAD_BINDOBJECT(kq_font_strgetwrapnbline),
    KQ_ZAD_BINDOBJECT(kq_font_unicodegetwrapnbline),
    KQ_ZAD_BINDOBJECT(kq_font_ginstall),
    // Script-only names.
    KQ_ZAD_BINDOBJECT(kq_font_unlinkfont),
    KQ_ZAD_BINDOBJECT(kq_font_getnblinkedfont),
    KQ_ZAD_BINDOBJECT(kq_font_getlinkedfont),
    KQ_ZAD_BIND(kq_font_getnbfont),
    KQ_ZAD_BINDOBJECTAS("kq_font_getfontname", kq_gfont_getfontname),
    KQ_ZAD_BINDOBJECTAS("kq_font_setfontname", kq_gfont_setfontname),
    KQ_ZAD_BINDOBJECTAS("kq_font_getbitmap", kq_gfont_getbitmap),
    KQ_ZAD_BINDOBJECTAS("kq_font_setbitmap", kq_gfont_setbitmap),
    KQ_ZAD_BINDOBJECTAS("kq_font_getmaterial", kq_gfont_getmaterial),
    KQ_ZAD_BINDOBJECTAS("kq_font_getmaterialindex", kq_gfont_getmaterial),
    KQ_ZAD_BINDOBJECTAS("kq_font_setmaterial", kq_gfont_setmaterial),
    KQ_ZAD_BINDAS("kq_font_gettarget", kq_gfont_gettarget),
    KQ_ZAD_BINDOBJECTAS("kq_font_settarget", kq_gfont_settarget),
    KQ_ZAD_BINDOBJECTAS("kq_font_getstartchar", kq_gfont_getstartchar),
    KQ_ZAD_BINDOBJECTAS("kq_font_getnbchar", kq_gfont_getnbchar),
    KQ_ZAD_BINDOBJECTAS("kq_font_getcharsizex", kq_gfont_getcharsizex),
    KQ_ZAD_BINDOBJECTAS("kq_font_getcharsizey", kq_gfont_getcharsizey),
    KQ_ZAD_BINDOBJECTAS("kq_font_getnbcharx", kq_gfont_getnbcharx),
    KQ_ZAD_BINDOBJECT(kq_font_pixeltoscreeny),
    KQ_ZAD_BINDOBJECT(kq_font_screentopixely),
    KQ_ZAD_BINDOBJECT(kq_font_getproportionnalsizex),
    KQ_ZAD_BINDOBJECT(kq_font_setproportionnalsizex),
    KQ_ZAD_BINDOBJECTAS("kq_font_getspacesizex", kq_gfont_getspacesizex),
    KQ_ZAD_BINDOBJECTAS("kq_font_getseparator", kq_gfont_getseparator),
    KQ_ZAD_BINDOBJECTAS("kq_font_setseparator", kq_gfont_setseparator),
    KQ_ZAD_BINDAS("kq_font_getdepth", kq_gfont_getdepth),
    KQ_ZAD_BINDAS("kq_font_getitalicoffset", kq_gfont_getitalicoffset),
    KQ_ZAD_BIND(kq_font_geteffecttablesize),
    KQ_ZAD_BIND(kq_font_seteffecttablesize),
    KQ_ZAD_BIND(kq_font_enableeffecttable),
    KQ_ZAD_BIND(kq_font_seteffecttablecell),
};

} // namespace

int kq_font_ginstall(kq_tgel* program)
{
    kq_zad_registerbindings(program, font_bindings);
    return 0;
}
