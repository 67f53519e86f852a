// The window toolkit's font table: insert, replace, free and measure.
#include "engine/image/kq_winbox_font.h"

#include "engine/core/kq_array.h"
#include "engine/core/kq_str.h"
#include "engine/image/kq_font.h"

// The table itself, not a pointer, despite its name. It owns the pictures of its fonts: replacing
// a font or freeing the table frees them.
kq_twinboxfonttable ptr_twinboxfont;

namespace {

void winbox_measurefont(kq_twinboxfont* font)
{
    // A font of another type keeps the zero widths it was created with, so its text measures 0.
    if (font->type != KQ_WINBOX_FONTFIXED && font->type != KQ_WINBOX_FONTPROPORTIONAL) return;
    for (int c = KQ_WINBOX_FIRSTCHAR; c <= KQ_WINBOX_LASTCHAR; ++c) {
        // A fixed font gives each character the full cell width; a proportional one is measured
        // glyph by glyph, glyph 0 of the sheet being KQ_WINBOX_FIRSTCHAR.
        const int width = font->type == KQ_WINBOX_FONTFIXED
                              ? font->sizex
                              : kq_font_measureglyph(font->picture, c - KQ_WINBOX_FIRSTCHAR, font->sizex,
                                                     font->sizey, font->sizex);
        font->width[c] = static_cast<uint8_t>(width);
    }
}

// A sheet the table can hold: cells of at least one pixel, at least one cell wide. Made 8 bits
// and unpacked so that every glyph blit reads it directly.
bool winbox_takesheet(kq_tbitmap* picture, int sizex, int sizey)
{
    // The checks come before the conversion, so a refused picture is left unchanged. With cells 8
    // wide, a sheet 7 wide is refused and one 8 wide is accepted.
    if (picture == nullptr || sizex < 1 || sizey < 1 || kq_bitmap_getsizex(picture) < sizex) return false;
    kq_bitmap_convert(picture, 8);
    kq_bitmap_crunch(picture, 0);
    return true;
}

const kq_twinboxfont* winbox_font(int n) { return kq_winbox_isfont(n) ? &ptr_twinboxfont.font[n] : nullptr; }

} // namespace

int kq_winbox_insertfont(kq_tbitmap* picture, int sizex, int sizey, int type)
{
    // On -1 the picture is not freed and stays with the caller, unlike in kq_winbox_replacefont.
    if (!winbox_takesheet(picture, sizex, sizey)) return -1;
    // Taken before the insertion, which changes the count; it is both the position of the new cell
    // and the index returned.
    const int n = ptr_twinboxfont.nbfont;
    void* data = ptr_twinboxfont.font;
    auto* font = static_cast<kq_twinboxfont*>(
        kq_array_insertcelldebug(&ptr_twinboxfont.nbfont, &data, sizeof(kq_twinboxfont), n, __FILE__, __LINE__));
    // The array call works on a void* variable, so the possibly moved address has to be written
    // back before the table is used again.
    ptr_twinboxfont.font = static_cast<kq_twinboxfont*>(data);
    *font = kq_twinboxfont{picture, sizex, sizey, type, {}};
    winbox_measurefont(font);
    return n;
}

void kq_winbox_freefont()
{
    // The pictures go first, while the count and the cells that point to them still exist.
    for (int n = 0; n < ptr_twinboxfont.nbfont; ++n) kq_bitmap_free(ptr_twinboxfont.font[n].picture);
    void* data = ptr_twinboxfont.font;
    kq_array_freedebug(&ptr_twinboxfont.nbfont, &data, __FILE__, __LINE__);
    ptr_twinboxfont = kq_twinboxfonttable{};
}

void kq_winbox_replacefont(kq_tbitmap* picture, int sizex, int sizey, int n, int type)
{
    if (picture == nullptr) return;
    // A font can only be replaced by one of the same type. A refused picture is freed here, so the
    // caller gives up a non-null picture whether or not the replacement succeeds.
    if (!kq_winbox_isfont(n) || ptr_twinboxfont.font[n].type != type || !winbox_takesheet(picture, sizex, sizey)) {
        kq_bitmap_free(picture);
        return;
    }
    kq_twinboxfont* font = &ptr_twinboxfont.font[n];
    // The old picture must be freed before the entry is overwritten, as the entry's pointer to it
    // is then lost.
    kq_bitmap_free(font->picture);
    *font = kq_twinboxfont{picture, sizex, sizey, type, {}};
    winbox_measurefont(font);
}

int kq_winbox_getfontsizex(int n)
{
    const kq_twinboxfont* font = winbox_font(n);
    return font ? font->sizex : 0;
}

int kq_winbox_getfontsizey(int n)
{
    const kq_twinboxfont* font = winbox_font(n);
    return font ? font->sizey : 0;
}

int kq_winbox_getfonttextsize(int n, const char* text)
{
    const kq_twinboxfont* font = winbox_font(n);
    if (!font || !text) return 0;
    int width = 0;
    // Stops at the terminator or after KQ_WINBOX_TEXTSIZE characters, whichever comes first. The
    // cast keeps bytes from 128 up from turning negative where char is signed.
    for (int i = 0; i < KQ_WINBOX_TEXTSIZE && text[i]; ++i)
        width += font->width[kq_winbox_fontchar(static_cast<unsigned char>(text[i]))];
    return width;
}

int kq_winbox_getnamedfont(const char* name)
{
    // Fonts are found by their picture's name without regard to case; of several with one name,
    // the lowest index is returned.
    for (int n = 0; n < ptr_twinboxfont.nbfont; ++n)
        if (kq_str_cmpcase(kq_bitmap_getname(ptr_twinboxfont.font[n].picture), name) == 0) return n;
    return -1;
}

const char* kq_winbox_getfontname(int n)
{
    const kq_twinboxfont* font = winbox_font(n);
    return font ? kq_bitmap_getname(font->picture) : nullptr;
}

int kq_winbox_getfonttype(int n)
{
    const kq_twinboxfont* font = winbox_font(n);
    return font ? font->type : 0;
}

int kq_winbox_getfontcellsize(int n, int character)
{
    const kq_twinboxfont* font = winbox_font(n);
    // Uses the same character mapping as kq_winbox_getfonttextsize, so the cell sizes of a text's
    // characters add up to its measured width.
    return font ? font->width[kq_winbox_fontchar(character)] : 0;
}
