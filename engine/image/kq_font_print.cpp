// Printing texts with a font, word-wrapped printing, and measuring. One template serves 8-bit and
// UTF-16 texts: a character is its unsigned byte or unsigned code unit.
#include <algorithm>
#include <type_traits>

#include "engine/image/kq_drawmode.h"
#include "engine/image/kq_font_internal.h"
#include "engine/image/kq_screen.h"
#include "engine/render/kq_render.h"

namespace {

template <class CharT> int64_t font_code(CharT c) { return static_cast<std::make_unsigned_t<CharT>>(c); }

// The font that prints a character: the given one, or, when it does not hold the character (a
// blank aside), the last linked font that does; the given one again when none does.
kq_tfont* font_printing(kq_tfont* font, int64_t c)
{
    if (c == ' ' || kq_font_holds(font, c)) return font;
    for (int n = kq_font_getnblinkedfont(font) - 1; n >= 0; --n) {
        kq_tfont* linked = kq_font_getlinkedfont(font, n);
        if (linked != nullptr && kq_font_holds(linked, c)) return linked;
    }
    return font;
}

// Glyph pixels of a font to printed units.
float font_toscreen(const kq_tfont* font, float pixels)
{
    return pixels * font->screensizex / static_cast<float>(font->charsizex);
}

// The pen's advance after a printed character: a fixed font's screen width, a proportional font's
// width of the character, each with the symbol spacing.
float font_advance(const kq_tfont* font, int64_t c)
{
    const float spacing = ptr_tglobalfont.symbolspacing;
    if (kq_font_isfixed(font->type)) return font->screensizex + font_toscreen(font, spacing);
    if (kq_font_isproportional(font->type))
        return font_toscreen(font, static_cast<float>(kq_font_widthof(font, c)) + spacing);
    return 0.0f;
}

// A glyph cell's top-left corner in the glyph picture (or texture).
struct tglyphcell {
    int sx, sy;
};

tglyphcell font_glyphcell(const kq_tfont* font, int64_t c)
{
    const int k = static_cast<int>(c - font->startchar);
    const int row = k / font->nbcharx;
    return {(k - row * font->nbcharx) * font->charsizex, row * font->charsizey};
}

// A 2D glyph blitted onto the screen (no target) or into the target picture.
void font_blitglyph(const kq_tfont* font, tglyphcell cell, float x, float y, const kq_tfonteffect& paint)
{
    const int px = kq_float_toint(x);
    const int py = kq_float_toint(y);
    constexpr int mode = KQ_DRAW_GOURALPHA;
    if (ptr_tglobalfont.target == nullptr)
        kq_screen_drawbitmapblock(px, py, cell.sx, cell.sy, font->charsizex, font->charsizey, font->picture, mode,
                                  paint.a, paint.r, paint.g, paint.b);
    else
        kq_bitmap_drawbitmapblock(static_cast<kq_tbitmap*>(ptr_tglobalfont.target), px, py, cell.sx, cell.sy,
                                  font->charsizex, font->charsizey, font->picture, mode, paint.a, paint.r, paint.g,
                                  paint.b);
}

// A 2D glyph as one point of the 3D frame per pixel of alpha 128 or more, row by row, flat in the
// print colour.
void font_pointglyph(const kq_tfont* font, tglyphcell cell, float x, float y, const kq_tfonteffect& paint)
{
    constexpr int32_t inked = 128;
    kq_render_shader(0, 0, 255, paint.r, paint.g, paint.b, KQ_RENDER_FLAT);
    for (int j = 0; j < font->charsizey; ++j) {
        for (int i = 0; i < font->charsizex; ++i) {
            int32_t a = 0, r = 0, g = 0, b = 0;
            kq_bitmap_getpixel(font->picture, cell.sx + i, cell.sy + j, &a, &r, &g, &b);
            if (a >= inked)
                kq_render_point(x + static_cast<float>(i), y + static_cast<float>(j), ptr_tglobalfont.depth);
        }
    }
}

// A 3D glyph: one quad of the screen size on the virtual screen, clockwise from its top-left
// corner, textured with the glyph cell; the italic offset shifts its bottom edge.
void font_quadglyph(const kq_tfont* font, tglyphcell cell, float x, float y, const kq_tfonteffect& paint)
{
    const float w = font->screensizex;
    const float h = font->screensizey;
    const float it = paint.italicoffset;
    const float z = ptr_tglobalfont.depth;
    const auto left = static_cast<float>(cell.sx);
    const auto top = static_cast<float>(cell.sy);
    const auto right = static_cast<float>(cell.sx + font->charsizex - 1);
    const auto bottom = static_cast<float>(cell.sy + font->charsizey - 1);
    kq_render_shader(0, font->materialindex, paint.a, paint.r, paint.g, paint.b, KQ_RENDER_GOURMAPALPHA);
    kq_render_begin(KQ_RENDER_BEGINSCREEN);
    kq_render_whitecorner(x, y, z, left, top);
    kq_render_whitecorner(x + w, y, z, right, top);
    kq_render_whitecorner(x + w + it, y + h, z, right, bottom);
    kq_render_whitecorner(x + it, y + h, z, left, bottom);
    kq_render_end();
}

// The glyph cell of c with its top-left corner at x, y, drawn the way the font's type and the
// target ask.
void font_drawglyph(const kq_tfont* font, int64_t c, float x, float y, const kq_tfonteffect& paint)
{
    const tglyphcell cell = font_glyphcell(font, c);
    if (!kq_font_is2d(font->type))
        font_quadglyph(font, cell, x, y, paint);
    else if (ptr_tglobalfont.target == KQ_FONT_TARGETPOINTS)
        font_pointglyph(font, cell, x, y, paint);
    else
        font_blitglyph(font, cell, x, y, paint);
}

template <class CharT>
void font_print(kq_tfont* font, const CharT* text, float x, float y, int a, int r, int g, int b)
{
    if (font == nullptr || text == nullptr) return;
    kq_tfonteffect paint{0.0f, a, r, g, b, ptr_tglobalfont.italicoffset};
    for (int n = 0; *text != 0; ++text) {
        const int64_t c = font_code(*text);
        kq_tfont* printing = font_printing(font, c);
        if (ptr_tglobalfont.effecttableswitch != 0) {
            if (auto* effect = static_cast<const kq_tfonteffect*>(kq_xarray_getcell(ptr_tglobalfont.effecttable, n, 0)))
                paint = *effect;
            ++n;
        }
        if (c == ' ' || !kq_font_holds(printing, c)) {
            x += font_toscreen(printing, static_cast<float>(printing->spacesizex) + ptr_tglobalfont.symbolspacing);
            continue;
        }
        font_drawglyph(printing, c, x, y + paint.offsety, paint);
        x += font_advance(printing, c);
    }
}

template <class CharT> int font_textsize(kq_tfont* font, const CharT* text)
{
    if (font == nullptr || text == nullptr) return 0;
    const int spacing = kq_float_toint(ptr_tglobalfont.symbolspacing);
    int size = 0;
    for (int i = 0; i < KQ_FONT_TEXTSIZE && text[i] != 0; ++i) {
        const int64_t c = font_code(text[i]);
        const kq_tfont* printing = font_printing(font, c);
        if (c == ' ' || !kq_font_holds(printing, c))
            size += font->spacesizex;
        else
            size += kq_font_isfixed(printing->type) ? printing->charsizex : kq_font_widthof(printing, c);
        size += spacing;
    }
    return size;
}

// A line or a word of wrapped printing: at most KQ_FONT_TEXTSIZE characters, always terminated.
template <class CharT> struct tfontrun {
    CharT text[KQ_FONT_TEXTSIZE + 1] = {};
    int size = 0;

    bool empty() const { return size == 0; }
    void append(CharT c)
    {
        if (size < KQ_FONT_TEXTSIZE) text[size++] = c;
        text[size] = 0;
    }
    void append(const tfontrun& run)
    {
        for (int i = 0; i < run.size; ++i) append(run.text[i]);
    }
    void clear() { text[size = 0] = 0; }
    void dropfinalblank()
    {
        if (size > 0 && text[size - 1] == ' ') text[--size] = 0;
    }
    // The run takes the other's characters and the other is emptied.
    void take(tfontrun& other)
    {
        clear();
        append(other);
        other.clear();
    }
};

// Lays out the first KQ_FONT_TEXTSIZE characters in lines of at most wrapwidth glyph pixels and
// hands each line, in order, to emit(line, whether the separator ended it, whether it is the last).
// Words end after their blank; the separator always ends the line and is read again, after the
// line, when the word before it does not fit there.
template <class CharT, class Emit> void font_wrap(kq_tfont* font, const CharT* text, int wrapwidth, Emit emit)
{
    tfontrun<CharT> line, word;
    auto fits = [&] { return font_textsize(font, line.text) + font_textsize(font, word.text) <= wrapwidth; };
    for (int i = 0; i < KQ_FONT_TEXTSIZE; ++i) {
        const CharT c = text[i];
        const bool separator = font_code(c) == font->separator;
        if (c != 0 && !separator) word.append(c);
        if (c != ' ' && c != 0 && !separator) continue;
        if (!separator && fits()) {
            line.append(word);
            word.clear();
        } else {
            if (line.empty()) {
                line.take(word);
            } else if (separator) {
                if (fits()) {
                    line.append(word);
                    word.clear();
                } else {
                    --i;
                }
            }
            line.dropfinalblank();
            emit(line.text, separator, false);
            line.take(word);
        }
        if (c == 0) break;
    }
    line.append(word);
    if (line.empty()) return;
    line.dropfinalblank();
    emit(line.text, false, true);
}

// Justifying a line: its blanks widened so that it reaches the wrap width, never narrowed. The
// blanks are counted among its first KQ_FONT_TEXTSIZE characters.
template <class CharT> void font_widenblanks(kq_tfont* font, const CharT* line, int wrapwidth)
{
    int blanks = 0;
    for (int i = 0; i < KQ_FONT_TEXTSIZE && line[i] != 0; ++i) blanks += line[i] == ' ';
    if (blanks > 0) font->spacesizex = std::max(font->spacesizex, (wrapwidth - font_textsize(font, line)) / blanks);
}

template <class CharT>
void font_printwrap(kq_tfont* font, const CharT* text, float x, float y, int a, int r, int g, int b, int wrapwidth,
                    int alignment)
{
    if (font == nullptr || text == nullptr) return;
    if (wrapwidth == 0) wrapwidth = font->charsizex * KQ_FONT_TEXTSIZE;
    int n = 0;
    font_wrap(font, text, wrapwidth, [&](const CharT* line, bool separated, bool last) {
        const float top = y + static_cast<float>(n++) * font->screensizey;
        const float width = font_toscreen(font, static_cast<float>(font_textsize(font, line)));
        auto printat = [&](float left) { font_print(font, line, left, top, a, r, g, b); };
        switch (alignment) {
        case KQ_FONT_ALIGNLEFT: printat(x); break;
        case KQ_FONT_ALIGNCENTER: printat(x - 0.5f * width); break;
        case KQ_FONT_ALIGNRIGHT: printat(x - width); break;
        case KQ_FONT_ALIGNJUSTIFIED: {
            const int32_t blankwidth = font->spacesizex;
            if (!separated && !last) font_widenblanks(font, line, wrapwidth);
            printat(x);
            font->spacesizex = blankwidth;
            break;
        }
        default: break;
        }
    });
}

template <class CharT> int font_wrapnbline(kq_tfont* font, const CharT* text, int wrapwidth)
{
    if (font == nullptr || text == nullptr) return 0;
    int lines = 0;
    font_wrap(font, text, wrapwidth, [&](const CharT*, bool, bool) { ++lines; });
    return lines;
}

} // namespace

void kq_font_strprint(kq_tfont* font, const char* text, float x, float y, int a, int r, int g, int b)
{
    font_print(font, text, x, y, a, r, g, b);
}

void kq_font_unicodeprint(kq_tfont* font, const uint16_t* text, float x, float y, int a, int r, int g, int b)
{
    font_print(font, text, x, y, a, r, g, b);
}

void kq_font_strprintwrap(kq_tfont* font, const char* text, float x, float y, int a, int r, int g, int b,
                          int wrapwidth, int alignment)
{
    font_printwrap(font, text, x, y, a, r, g, b, wrapwidth, alignment);
}

void kq_font_unicodeprintwrap(kq_tfont* font, const uint16_t* text, float x, float y, int a, int r, int g, int b,
                              int wrapwidth, int alignment)
{
    font_printwrap(font, text, x, y, a, r, g, b, wrapwidth, alignment);
}

int kq_font_strgettextsize(kq_tfont* font, const char* text) { return font_textsize(font, text); }
int kq_font_unicodegettextsize(kq_tfont* font, const uint16_t* text) { return font_textsize(font, text); }

int kq_font_strgetwrapnbline(kq_tfont* font, const char* text, int wrapwidth)
{
    return font_wrapnbline(font, text, wrapwidth);
}

int kq_font_unicodegetwrapnbline(kq_tfont* font, const uint16_t* text, int wrapwidth)
{
    return font_wrapnbline(font, text, wrapwidth);
}
