// Text input lines driven through the input script's desk lines, with the toolkit's own skin.
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/vi.h"
#include "tests/engine/toolkit/kq_winbox_fixture.h"

namespace {

class WinboxInput : public KqWinboxTest {
protected:
    char text[KQ_WINBOX_TEXTSIZE] = {};

    void SetUp() override
    {
        KqWinboxTest::SetUp();
        ASSERT_EQ(installskin(), 0);
    }

    void settext(const std::string& value) { std::strncpy(text, value.c_str(), sizeof text - 1); }

    // The modal line over the buffer, answered by the desk lines of the script from the next frame.
    std::string modal(const std::string& desk, int visible = 20)
    {
        script(desk);
        kq_winbox_inputfont(text, visible, 8, 8, 0xFFFF, 1, 0);
        return text;
    }

    // Key codes as a desk line of frame 1.
    static std::string keys(const std::vector<int>& codes)
    {
        std::string line = "1 desk keys";
        for (int code : codes) line += " " + std::to_string(code);
        return line + "\n";
    }
};

TEST_F(WinboxInput, TypedTextHomeAndEnterComeFromTheDesk)
{
    EXPECT_EQ(modal("1 desk type \"abc\" keys 2\n3 desk type \"x\" keys 13\n"), "xabc");
}

TEST_F(WinboxInput, EditingKeys)
{
    struct Case {
        const char* before;
        const char* desk;
        const char* after;
    };
    const Case cases[] = {
        {"abc", "1 desk keys 1 2 type \"XY\" keys 3 type \"d\" keys 13", "XYcd"}, // overwrite, appending at the end
        {"abc", "1 desk keys 2 8 3 4 27", "abc"},                                // Backspace at 0, Delete at the end
        {"abc", "1 desk keys 19 19 8 20 4 13", "b"},                             // left, backspace, right, delete
        {"abc", "1 desk keys 19 1 1 type \"Z\" keys 13", "abZc"},                // insert mode again
        {"ab", "1 desk keys 9 17 22 128 type \"~\" keys 13", "ab~"},             // other codes are ignored
    };
    for (const Case& c : cases) {
        settext(c.before);
        EXPECT_EQ(modal(std::string(c.desk) + "\n"), c.after) << c.desk;
    }
}

// A full line keeps 511 characters: typing inside it drops the last one.
TEST_F(WinboxInput, AFullLineDropsItsLastCharacter)
{
    std::string full(511, 'a');
    full[510] = 'z';
    settext(full);
    std::vector<int> codes = {2};
    codes.insert(codes.end(), 100, 20);
    codes.insert(codes.end(), {'x', 13});
    const std::string typed = modal(keys(codes));
    ASSERT_EQ(typed.size(), 511u);
    EXPECT_EQ(typed[100], 'x');
    EXPECT_EQ(typed.substr(101), std::string(410, 'a'));
    // At the very end nothing more goes in.
    EXPECT_EQ(modal(keys({'y', 13})), typed);
}

// A left click ends the line like Enter; Escape keeps what was typed.
TEST_F(WinboxInput, AClickOrEscapeEndsTheLine)
{
    EXPECT_EQ(modal("1 desk type \"ab\"\n10 desk buttons left\n"), "ab");
    EXPECT_EQ(modal("1 desk type \"c\" keys 27\n"), "abc");
}

// Visible length 10 shows 12 cells: a 40-character line first shows characters 29 to 39 and the
// cursor cell after them; Home scrolls back to character 0.
TEST_F(WinboxInput, TheViewFollowsTheCursor)
{
    settext(std::string(29, '#') + std::string(11, ' '));
    const int cw = kq_winbox_getfontsizex(1);
    const std::vector<uint16_t> background(static_cast<size_t>(12 * cw * 10), 0xFFFF);
    script("1 desk keys 27\n");
    kq_winbox_inputfont(text, 10, 8, 8, 0xFFFF, 1, 0);
    EXPECT_EQ(area(8, 8, 12 * cw, 10), background) << "only blanks in view";
    script("1 desk keys 2\n2 desk keys 27\n");
    kq_winbox_inputfont(text, 10, 8, 8, 0xFFFF, 1, 0);
    EXPECT_NE(area(8, 8, 12 * cw, 10), background) << "the signs in view";
}

// The cursor is one line under a 6-pixel cell, two under a 12-pixel one.
TEST_F(WinboxInput, TheCursorLinesFollowTheCellHeight)
{
    for (int font : {0, 1}) {
        const int ch = kq_winbox_getfontsizey(font);
        fill(0);
        text[0] = 0;
        EXPECT_EQ(kq_winbox_inputfontdynamic(text, 10, 0, 0, 0x0000, font, 0xFFFF), 0);
        EXPECT_EQ(pixel(0, ch - 1), 0xFFFF) << font;
        EXPECT_EQ(pixel(0, ch - 2), ch > 6 ? 0xFFFF : 0x0000) << font;
        EXPECT_EQ(pixel(0, ch - 3), 0x0000) << font;
    }
}

TEST_F(WinboxInput, TheOneStepFormTypesAtTheEnd)
{
    script("1 desk keys 8\n2 desk type \"ab\"\n3 desk keys 19 8 13\n");
    auto step = [this] {
        const int entered = kq_winbox_inputfontdynamic(text, 10, 0, 0, 0x0000, 1, 0xFFFF);
        kq_screen_flush();
        return entered;
    };
    std::vector<int> results;
    std::vector<std::string> texts;
    for (int i = 0; i < 12 && (results.empty() || results.back() == 0); ++i) {
        results.push_back(step());
        texts.push_back(text);
    }
    EXPECT_EQ(results.back(), 1);
    EXPECT_EQ(std::string(text), "a");
    EXPECT_TRUE(std::find(texts.begin(), texts.end(), "ab") != texts.end());
    EXPECT_EQ(kq_winbox_inputfontdynamic(text, 10, 0, 0, 0x0000, 9, 0xFFFF), 0) << "no such font";
}

// A script's visible length below -1 shows one cell, never a cut before the text.
TEST_F(WinboxInput, ANegativeVisibleLengthShowsOneCell)
{
    settext("abcdef");
    fill(0x4208);
    EXPECT_EQ(kq_winbox_inputfontdynamic(text, -40, 0, 0, 0xFFFF, 1, 0), 0);
    const int cw = kq_winbox_getfontsizex(1);
    EXPECT_EQ(pixel(cw - 1, 0), 0xFFFF) << "one cell of background";
    EXPECT_EQ(pixel(cw, 0), 0x4208);
    EXPECT_EQ(std::string(text), "abcdef");
}

// Nobody answers: after the patience the line ends with its text kept, and a toolkit that keeps
// waiting all the same ends the program with a report naming the window.
TEST_F(WinboxInput, AnUnansweredLineEndsAfterThePatience)
{
    settext("kept");
    const uint32_t flushes = VIHostGetState().flushcount;
    kq_winbox_inputfont(text, 10, 8, 8, 0xFFFF, 1, 0);
    EXPECT_EQ(std::string(text), "kept");
    // Idle frames from the last activity: the first read may still bring remote 0's pointer in.
    const uint32_t presented = VIHostGetState().flushcount - flushes;
    EXPECT_GE(presented, static_cast<uint32_t>(KQ_WINBOX_PATIENCE));
    EXPECT_LE(presented, static_cast<uint32_t>(KQ_WINBOX_PATIENCE) + 1);
    EXPECT_EXIT(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO); // the console's lines to where the death test looks
            for (;;) kq_winbox_inputfont(text, 10, 8, 8, 0xFFFF, 1, 0);
        },
        testing::ExitedWithCode(1), "Nobody answered the window: input line");
}

// Input still ahead in the script keeps the line waiting: a key long after the patience answers.
TEST_F(WinboxInput, InputStillAheadIsWaitedFor)
{
    EXPECT_EQ(modal("1500 desk type \"late\" keys 13\n"), "late");
}

} // namespace
