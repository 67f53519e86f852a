// Fixture of the font tests: the font module installed over the screen fixture, glyph sheets made
// in the test with one inked pixel per glyph (so every printed glyph shows as one known pixel), and
// the inked pixels of a target read back. Fonts left in the list are freed before the heap is
// checked.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/image/kq_font.h"
#include "tests/engine/image/kq_screen_fixture.h"

// Frees the fonts still in the list, then uninstalls the module.
inline void kq_fonttest_uninstall()
{
    while (kq_tfont* font = kq_font_getindexedfont(0)) kq_font_free(font);
    kq_font_uninstall();
}

// A 32-bit sheet of count cells of cellx by celly, perrow cells to a row, all clear but for one
// white opaque pixel per glyph at the cell column and row inkat(k) gives ({-1, -1}: an empty cell).
inline kq_tbitmap* kq_fonttest_glyphsheet(int count, int cellx, int celly, int perrow,
                                          const std::function<KqInk(int)>& inkat)
{
    const int rows = (count + perrow - 1) / perrow;
    kq_tbitmap* sheet = kq_bitmap_create("glyphs", perrow * cellx, rows * celly, 32);
    for (int k = 0; k < count; ++k) {
        const KqInk ink = inkat(k);
        if (ink[0] < 0) continue;
        kq_bitmap_setrawpixel(sheet, k % perrow * cellx + ink[0], k / perrow * celly + ink[1], 0xFFFFFFFFu);
    }
    return sheet;
}

class KqFontTest : public KqScreenTest {
protected:
    static constexpr KqInk kNoInk = {-1, -1};

    void SetUp() override
    {
        KqScreenTest::SetUp();
        use(kq_font_install, kq_fonttest_uninstall);
    }

    static kq_tbitmap* glyphsheet(int count, int cellx, int celly, int perrow,
                                  const std::function<KqInk(int)>& inkat)
    {
        return kq_fonttest_glyphsheet(count, cellx, celly, perrow, inkat);
    }

    // Characters 'A'..'E' in cells of 8 x 5, two to a row: A, B, C and D inked at columns 0, 2,
    // 4 and 6 and rows 0 to 3, E empty. As a proportional font: widths 3, 5, 7, 8 and the blank 4.
    static kq_tfont* letters(int type, const char* name = "letters")
    {
        static const KqInk at[] = {{0, 0}, {2, 1}, {4, 2}, {6, 3}, kNoInk};
        return kq_font_new(name, glyphsheet(5, 8, 5, 2, [](int k) { return at[k]; }), nullptr, nullptr, 'A', 5,
                           8, 5, 0.0f, 0.0f, 2, type);
    }

    // A fixed font of 'a'..'z' in cells of 8 x 8, each glyph inked at its column and row k % 8.
    static kq_tfont* lowercase()
    {
        return kq_font_new("lowercase", glyphsheet(26, 8, 8, 8, [](int k) { return KqInk{k % 8, k % 8}; }), nullptr,
                           nullptr, 'a', 26, 8, 8, 0.0f, 0.0f, 8, KQ_FONT_FIXED2D);
    }

    // A cleared 32-bit picture made the print target; the fixture frees it.
    kq_tbitmap* usetarget(int sizex, int sizey)
    {
        kq_tbitmap* target = kq_bitmap_create("target", sizex, sizey, 32);
        use([=] { ptr_tglobalfont.target = target; },
            [=] {
                ptr_tglobalfont.target = nullptr;
                kq_bitmap_free(target);
            });
        return target;
    }

    static void clear(kq_tbitmap* picture) { std::fill(picture->picture, picture->picture + picture->size, 0); }

    // The 8-bit text as UTF-16, each byte taken unsigned.
    static std::u16string utf16(const std::string& text)
    {
        std::u16string units;
        for (unsigned char c : text) units.push_back(c);
        return units;
    }
    static const uint16_t* units(const std::u16string& text) { return reinterpret_cast<const uint16_t*>(text.c_str()); }
};
