// The console views: the console window's rows, its "Clear" and its command line driven by desk
// lines, the snapshot and the full-screen console, and the assertion that shows it.
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/kq_sys.h"
#include "engine/files/kq_chunckform.h"
#include "engine/kernel/kq_plugin.h"
#include "engine/toolkit/kq_winbox_consol.h"
#include "engine/toolkit/kq_winbox_window.h"
#include "platform/vi.h"
#include "tests/engine/toolkit/kq_winbox_fixture.h"
#include "tests/support/kq_consolering.h"
#include "tests/support/kq_golden.h"
#include "tests/support/kq_png.h"
#include "tests/support/kq_tempdir.h"

namespace {

constexpr uint16_t BACKGROUND = 0x0008;
constexpr uint16_t WHITE = 0xFFFF;

class WinboxConsol : public KqWinboxTest {
protected:
    KqTempDir frames;

    void SetUp() override
    {
        KqWinboxTest::SetUp();
        ASSERT_EQ(installskin(), 0);
    }

    // A press on a control of the centred console window, given in content pixels.
    static std::string click(int frame, int contentx, int contenty)
    {
        const int border = kq_bitmap_getsizex(ptr_twinbox.skin[KQ_WINBOX_WINBORDERLEFT]);
        const int x = ((640 - 598) >> 1) + border + contentx;
        const int y = ((480 - 392 - 18) >> 1) + 18 + contenty;
        return std::to_string(frame) + " desk pointer " + std::to_string(x) + " " + std::to_string(y) +
               " buttons left\n";
    }
    static std::string clickclose(int frame) { return click(frame, 554, 374); }
    static std::string clickclear(int frame) { return click(frame, 14, 374); }

    // The rows printed after the last one holding the text.
    static std::vector<std::string> rowsafter(const std::string& marker)
    {
        int row = KQ_CONSOLE_ROWS - 1;
        while (row >= 0 && kq_consolerow(row) != marker) --row;
        std::vector<std::string> rows;
        for (++row; row < KQ_CONSOLE_ROWS; ++row) rows.push_back(kq_consolerow(row));
        return rows;
    }

    // The one frame presented while the frame folder was set.
    KqPicture presented() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(frames.path())) names.push_back(entry.path());
        EXPECT_EQ(names.size(), 1u);
        return names.empty() ? KqPicture{} : kq_readpng(names[0]);
    }
};

TEST_F(WinboxConsol, TheSnapshotShowsTheNewestRowsOfSixHundred)
{
    for (int i = 0; i < 600; ++i)
        kq_winbox_printcolorconsol(("line " + std::to_string(i)).c_str(), i % 3 == 0 ? 0xF800 : 0x001F);
    fill(0x4208);
    ptr_twinbox.consoleview = 12;
    ASSERT_TRUE(VIHostSetFrameFolder(frames.path().c_str()));
    kq_winbox_showconsol(-1, -1);
    VIHostSetFrameFolder(nullptr);
    EXPECT_EQ(ptr_twinbox.consoleview, 473);
    EXPECT_TRUE(kq_matchesgolden(presented(), "toolkit/consol"));
}

TEST_F(WinboxConsol, ClearBlanksTheTextAndKeepsTheColours)
{
    for (int i = 0; i < 40; ++i) kq_winbox_printcolorconsol("text", i % 2 ? 0xF800 : 0x07E0);
    std::vector<uint16_t> colours(kq_console_getring()->color, kq_console_getring()->color + KQ_CONSOLE_ROWS);
    script(clickclear(3) + clickclose(8));
    kq_winbox_consol(-1, -1);
    for (int row = 0; row < KQ_CONSOLE_ROWS; ++row) ASSERT_EQ(kq_consolerow(row), "") << row;
    EXPECT_EQ(std::vector<uint16_t>(kq_console_getring()->color, kq_console_getring()->color + KQ_CONSOLE_ROWS),
              colours);
}

// Enter hands a typed line to the command shell after showing it behind the prompt.
TEST_F(WinboxConsol, TheCommandLineRunsWhatIsEntered)
{
    struct Case {
        const char* typed;
        std::vector<std::string> first; // the first rows printed after it
        bool only;                      // and nothing more
    };
    const Case cases[] = {
        {"", {}, true},
        {"echo hi", {"> echo hi", "hi"}, true},
        {"help", {"> help", "Usage"}, false},
    };
    for (const Case& c : cases) {
        kq_winbox_printconsol("marker");
        const int enter = static_cast<int>(std::string(c.typed).size()) + 2;
        std::string desk = c.typed[0] ? std::string("1 desk type \"") + c.typed + "\"\n" : "";
        desk += std::to_string(enter) + " desk keys 13\n" + clickclose(enter + 10);
        script(desk);
        kq_winbox_consol(-1, -1);
        const std::vector<std::string> rows = rowsafter("marker");
        ASSERT_GE(rows.size(), c.first.size()) << c.typed;
        EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + static_cast<long>(c.first.size())), c.first)
            << c.typed;
        if (c.only) {
            EXPECT_EQ(rows.size(), c.first.size()) << c.typed;
        }
    }
}

// The frame and the rows of the full-screen console, centred on screens of two widths.
int consol_shown = 0;
int consol_counthook(kq_tgelcontainer*, kq_tplugin*)
{
    ++consol_shown;
    return 0;
}

// A line in the error colour written since the user's last input (a document that did not load)
// runs the console window; one the user has answered since, or a plain line, does not.
TEST_F(WinboxConsol, AFailureSinceTheLastInputShowsTheConsole)
{
    use([] { kq_plugin_callbackinsert("kq_winbox_consolcb", consol_counthook); }, kq_plugin_callbackfree);
    struct {
        int color;
        bool answered; // the user's input came after the line
        int shown;
    } const cases[] = {{KQ_CHUNCKFORM_ERRORCOLOR, false, 1}, {KQ_CHUNCKFORM_ERRORCOLOR, true, 0}, {0, false, 0}, {0xF800, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE("colour " + std::to_string(c.color) + (c.answered ? ", answered" : ""));
        kq_winbox_waitframe("Test", 1);
        consol_shown = 0;
        kq_winbox_printcolorconsol("kq_world3d_loadchunck() error: [WRLD] not found!", c.color);
        kq_winbox_printconsol("Done.");
        if (c.answered) kq_winbox_waitframe("Test", 1);
        EXPECT_EQ(kq_winbox_showfailures(ptr_twinbox.consolemark), c.shown);
        EXPECT_EQ(consol_shown, c.shown);
    }
}

TEST_F(WinboxConsol, TheFullScreenConsoleFitsTheScreen)
{
    struct Case {
        int width, height;
        int left, top, right, bottom; // the frame's lines
        int cellx, celly;             // the font's cell
    };
    const Case cases[] = {{320, 240, 18, 34, 302, 206, 4, 6}, {640, 480, 36, 68, 604, 412, 8, 12}};
    for (const Case& c : cases) {
        kq_screen_insertmode(c.width, c.height, 16, 0, nullptr, nullptr, "wii");
        ASSERT_EQ(kq_screen_setmode(c.width, c.height, 16, -1, "wii"), 0);
        kq_winbox_printconsol("########");
        fill(0x1234);
        kq_winbox_showdirectconsol();
        EXPECT_EQ(pixel(0, 0), BACKGROUND) << c.width;
        EXPECT_EQ(pixel(c.left - 1, c.top + 5), BACKGROUND) << c.width;
        EXPECT_EQ(pixel(c.left, c.top + 5), WHITE) << c.width;
        EXPECT_EQ(pixel(c.right, c.bottom - 5), WHITE) << c.width;
        EXPECT_EQ(pixel(c.left + 5, c.top), WHITE) << c.width;
        EXPECT_EQ(pixel(c.right - 5, c.bottom), WHITE) << c.width;
        EXPECT_EQ(pixel(c.right + 1, c.bottom + 1), BACKGROUND) << c.width;
        // The newest row is the 27th of the text area.
        const std::vector<uint16_t> newest = area(c.left + (c.width < 640 ? 2 : 4), c.top + (c.width < 640 ? 2 : 4) + 26 * c.celly,
                                                  8 * c.cellx, c.celly);
        EXPECT_NE(std::count(newest.begin(), newest.end(), WHITE), 0) << c.width;
    }
}

std::string consol_framepath;

void consol_writefirstframe()
{
    VIHostWriteFrame(consol_framepath.c_str());
    VIHostSetPresentHook(nullptr);
}

// In debug mode an assertion shows the console over the whole screen, waits in vain for a click
// and stops the program.
TEST_F(WinboxConsol, AnAssertionShowsTheFullScreenConsoleThenStops)
{
    consol_framepath = (std::filesystem::path(frames.path()) / "assert.png").string();
    kq_sys_setdebugmode(1);
    EXPECT_EXIT(
        {
            VIHostSetPresentHook(consol_writefirstframe);
            kq_sys_assert("count < 4", "menu.zad", 12);
        },
        testing::KilledBySignal(SIGABRT), "");
    kq_sys_setdebugmode(0);
    EXPECT_TRUE(kq_matchesgolden(kq_readpng(consol_framepath), "toolkit/directconsol"));
}

} // namespace
