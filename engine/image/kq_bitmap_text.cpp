// Text into pictures with the window toolkit's fonts: one glyph cell blitted per character, the pen
// advancing by the character's width in the font, on one line with no clipping of its own.
#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_winbox_font.h"

void kq_bitmap_drawtext(kq_tbitmap* destination, int x, int y, const char* text, int font, int mode, int fa, int fr,
                        int fg, int fb)
{
    if (destination == nullptr || text == nullptr || !kq_winbox_isfont(font)) return;
    const kq_twinboxfont& glyphs = ptr_twinboxfont.font[font];
    const int columns = kq_bitmap_getsizex(glyphs.picture) / glyphs.sizex;
    for (; *text != 0; ++text) {
        const int c = kq_winbox_fontchar(static_cast<unsigned char>(*text));
        const int k = c - KQ_WINBOX_FIRSTCHAR;
        kq_bitmap_drawbitmapblock(destination, x, y, k % columns * glyphs.sizex, k / columns * glyphs.sizey,
                                  glyphs.sizex, glyphs.sizey, glyphs.picture, mode, fa, fr, fg, fb);
        x += glyphs.width[c];
    }
}
