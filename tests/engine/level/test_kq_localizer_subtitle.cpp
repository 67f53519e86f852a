// Subtitles: the ring of 15 pending texts, their times counted in displayed frames, dropping and
// clearing, the draw flag, the wrap width standing for -1 and texts cut to a slot's buffer.
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/kq_mem.h"
#include "engine/core/kq_sys.h"
#include "engine/core/kq_xarray.h"
#include "engine/files/kq_localizer.h"
#include "engine/level/kq_localizer_subtitle.h"
#include "tests/engine/image/kq_font_fixture.h"

namespace {

constexpr int frametime = 500;

class KqSubtitle : public KqFontTest {
protected:
    kq_tbitmap* target = nullptr;

    void SetUp() override
    {
        KqFontTest::SetUp();
        use(kq_localizer_install, kq_localizer_uninstall);
        use([] { ptr_tsys->forcedtimer = frametime; }, [] { ptr_tsys->forcedtimer = 0; });
        target = usetarget(96, 24);
        kq_localizer_setsubtitlefont(lowercase());
        kq_localizer_setsubtitlepos(0.0f, 0.0f);
        kq_localizer_setsubtitlealign(KQ_FONT_ALIGNLEFT);
        // Text 0 "aa" for 1000 ms, text 1 "bb" for 500 ms.
        append(u"\"A\",\"\",\"aa\",1000");
        append(u"\"B\",\"\",\"bb\",500");
    }

    static void append(const std::u16string& line) { kq_localizer_appendline(units(line)); }

    // One frame's display on a clear target; whether it drew.
    bool display()
    {
        clear(target);
        kq_localizer_displaysubtitle();
        return rowsinked() != 0;
    }

    // Bit r set when pixel row r of the target is inked.
    int rowsinked() const
    {
        int rows = 0;
        for (int y = 0; y < kq_bitmap_getsizey(target); ++y)
            for (int x = 0; x < kq_bitmap_getsizex(target); ++x)
                if (kq_bitmap_getrawpixel(target, x, y) != 0) rows |= 1 << y;
        return rows;
    }

    // Frames the current subtitle is drawn in before another one (or none) is current.
    int framesshown()
    {
        const int shown = kq_localizer_getcurrentsubtitle();
        int frames = 0;
        while (kq_localizer_getcurrentsubtitle() == shown && frames < 100) {
            const bool drew = display();
            if (kq_localizer_getcurrentsubtitle() == shown) frames += drew ? 1 : 1000;
        }
        return frames;
    }

    static int pending()
    {
        int n = 0;
        for (; kq_localizer_getcurrentsubtitle() != -1 && n < 100; ++n) kq_localizer_deletecurrentsubtitle();
        return n;
    }
};

TEST_F(KqSubtitle, TheQueueKeepsFifteenAndDropsUnknownTexts)
{
    for (int i = 0; i < 16; ++i) kq_localizer_newsubtitle(nullptr, i % 2, 0);
    kq_localizer_newsubtitle(nullptr, 7, 0);
    EXPECT_EQ(pending(), 15);
    kq_localizer_newsubtitle(nullptr, 9, 0);
    EXPECT_EQ(kq_localizer_getcurrentsubtitle(), -1);
    kq_localizer_newsubtitle(nullptr, 1, 0);
    kq_localizer_newsubtitle(nullptr, 0, 0);
    EXPECT_EQ(kq_localizer_getcurrentsubtitle(), 1) << "the oldest";
    kq_localizer_deleteallactivesubtitle();
    EXPECT_EQ(kq_localizer_getcurrentsubtitle(), -1);
    EXPECT_FALSE(display());

    // A new install brings new slots: nothing of before is pending in them.
    kq_localizer_newsubtitle(nullptr, 1, 0);
    kq_localizer_install();
    append(u"\"A\",\"\",\"aa\",1000");
    EXPECT_EQ(kq_localizer_getcurrentsubtitle(), -1);
    kq_localizer_newsubtitle(nullptr, 0, 0);
    EXPECT_EQ(kq_localizer_getcurrentsubtitle(), 0);
}

// The font of an earlier install may have been freed since: a new install draws nothing until a
// font is set again.
TEST_F(KqSubtitle, ANewInstallForgetsTheFont)
{
    ASSERT_NE(kq_localizer_getsubtitlefont(), nullptr);
    kq_localizer_uninstall();
    kq_localizer_install();
    EXPECT_EQ(kq_localizer_getsubtitlefont(), nullptr);
    append(u"\"A\",\"\",\"aa\",1000");
    kq_localizer_newsubtitle(nullptr, 0, 0);
    EXPECT_FALSE(display());
}

TEST_F(KqSubtitle, ASubtitleIsDrawnUntilTheFirstFramePastItsTime)
{
    const struct {
        int index, duration, frames;
    } cases[] = {
        {0, 2000, 5},  // shown at 0, 500, ..., 2000 ms; the next frame is past it
        {0, 0, 3},     // the text's own 1000 ms
        {1, 0, 2},
        {1, 1, 1},
    };
    for (const auto& c : cases) {
        kq_localizer_newsubtitle(nullptr, c.index, c.duration);
        kq_localizer_newsubtitle(nullptr, 1 - c.index, 0);
        EXPECT_EQ(framesshown(), c.frames) << c.index << " " << c.duration;
        EXPECT_EQ(kq_localizer_getcurrentsubtitle(), 1 - c.index);
        EXPECT_TRUE(rowsinked() != 0) << "the next one is drawn in that frame";
        // Dropped, not cleared: clearing keeps the time counted so far for the next subtitle.
        kq_localizer_deletecurrentsubtitle();
    }
}

TEST_F(KqSubtitle, WithoutTheDrawFlagTheQueueStillAdvancesAndWithoutAFontItHolds)
{
    kq_localizer_newsubtitle(nullptr, 1, 0);
    kq_localizer_setsubtitlefont(nullptr);
    for (int i = 0; i < 5; ++i) display();
    EXPECT_EQ(kq_localizer_getcurrentsubtitle(), 1) << "no font: time stands still";
    kq_localizer_setsubtitlefont(kq_font_getindexedfont(0));
    ptr_tlocalizer->flag = 2;
    EXPECT_FALSE(display());
    EXPECT_FALSE(display());
    EXPECT_EQ(kq_localizer_getcurrentsubtitle(), 1);
    EXPECT_FALSE(display());
    EXPECT_EQ(kq_localizer_getcurrentsubtitle(), -1);
}

TEST_F(KqSubtitle, TheDefaultSizeWrapsAtTheFontsOwnWidth)
{
    append(u"\"C\",\"\",\"aaaa bbbb\",1000");
    kq_localizer_newsubtitle(nullptr, 2, 0);
    const struct {
        int maxsize, rows;
    } cases[] = {{-1, 0x003}, {40, 0x201}};  // 'a' inks row 0 of its line, 'b' row 1
    for (const auto& c : cases) {
        kq_localizer_setsubtitlemaxsize(c.maxsize);
        display();
        EXPECT_EQ(rowsinked(), c.rows) << c.maxsize;
    }
}

TEST_F(KqSubtitle, ALongTextIsCutToTheSlotsBuffer)
{
    // A script may give an entry any text; the table's reader cuts its own lines shorter.
    constexpr int length = 700;
    kq_tlocalizerentry* entry = kq_localizer_getentry(0);
    kq_mem_deallocdebug(entry->text, __FILE__, __LINE__);
    entry->text = static_cast<uint16_t*>(kq_mem_allocdebug((length + 1) * sizeof(uint16_t), __FILE__, __LINE__));
    std::fill(entry->text, entry->text + length, u'a');
    entry->text[length] = 0;
    kq_localizer_newsubtitle(nullptr, 0, 0);
    const auto* slot = static_cast<const kq_tlocalizerentry*>(kq_xarray_getcell(ptr_tlocalizer->slots, 0, 0));
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(slot->text)), std::u16string(511, u'a'));
}

} // namespace
