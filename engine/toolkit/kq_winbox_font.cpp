// The window toolkit's font table.
#include "engine/toolkit/kq_winbox_font.h"

#include "engine/core/kq_array.h"
#include "engine/image/kq_font.h"

// Inserting appends a font to this table and answers its index, measuring the character widths on
// the way; freeing empties the table whole, pictures included.
kq_twinboxfonttable ptr_twinboxfont;

namespace {

void winbox_measurefont(kq_twinboxfont* font)
{
    // A font of another type is still inserted, with the zero widths it was initialised with.
    if (font->type != KQ_WINBOX_FONTFIXED && font->type != KQ_WINBOX_FONTPROPORTIONAL) return;
    for (int c = KQ_WINBOX_FIRSTCHAR; c <= KQ_WINBOX_LASTCHAR; ++c) {
        const int width = font->type == KQ_WINBOX_FONTFIXED
                              ? font->sizex
                              : kq_font_measureglyph(font->picture, c - KQ_WINBOX_FIRSTCHAR, font->sizex,
                                                     font->sizey, font->sizex);
        font->width[c] = static_cast<uint8_t>(width);
    }
}

} // namespace

int kq_winbox_insertfont(kq_tbitmap* picture, int sizex, int sizey, int type)
{
    // Refused before the picture is converted or stored, so on -1 it stays the caller's; once
    // inserted, the table frees it.
    if (picture == nullptr || sizex < 1 || sizey < 1 || kq_bitmap_getsizex(picture) < sizex) return -1;
    kq_bitmap_convert(picture, 8);
    kq_bitmap_crunch(picture, 0);
    const int n = ptr_twinboxfont.nbfont;
    // The array call takes a void pointer's address, so the block goes through a local and is
    // written back in case growing moved it.
    void* data = ptr_twinboxfont.font;
    auto* font = static_cast<kq_twinboxfont*>(
        kq_array_insertcelldebug(&ptr_twinboxfont.nbfont, &data, sizeof(kq_twinboxfont), n, __FILE__, __LINE__));
    ptr_twinboxfont.font = static_cast<kq_twinboxfont*>(data);
    *font = kq_twinboxfont{picture, sizex, sizey, type, {}};
    winbox_measurefont(font);
    return n;
}

void kq_winbox_freefont()
{
    // Pictures go first, while the array that points to them still exists.
    for (int n = 0; n < ptr_twinboxfont.nbfont; ++n) kq_bitmap_free(ptr_twinboxfont.font[n].picture);
    void* data = ptr_twinboxfont.font;
    kq_array_freedebug(&ptr_twinboxfont.nbfont, &data, __FILE__, __LINE__);
    ptr_twinboxfont = kq_twinboxfonttable{};
}
