// The window event loop driven by desk lines: the header's system menu, close button and drag,
// the menu bar, and the controls under a press, in the blocking and the one-pass test.
#include <string>

#include <gtest/gtest.h>

#include "engine/toolkit/kq_winbox_window.h"
#include "tests/engine/toolkit/kq_winbox_fixture.h"

namespace {

constexpr int WX = 100, WY = 100; // the window's corner
constexpr int UNTOUCHED = 77;

class WinboxTest : public KqWinboxTest {
protected:
    kq_twbwindow* window = nullptr;
    int32_t x = UNTOUCHED, y = UNTOUCHED;

    void SetUp() override
    {
        KqWinboxTest::SetUp();
        ASSERT_EQ(installskin(), 0);
    }

    void TearDown() override
    {
        kq_winbox_windowkill(window);
        KqWinboxTest::TearDown();
    }

    void open(int flags, kq_twinboxmenu* menu = nullptr)
    {
        kq_tbitmap* picture = kq_bitmap_create("content", 200, 120, 16);
        window = kq_winbox_windowcreate("Test", picture, menu, flags, WX, WY);
        ASSERT_NE(window, nullptr);
        kq_winbox_windowdisplay(window);
    }

    int cx() const { return kq_winbox_windowgetuserposx(window); }
    int cy() const { return kq_winbox_windowgetuserposy(window); }
    static int buttonwidth() { return kq_bitmap_getsizex(ptr_twinbox.skin[KQ_WINBOX_WINBUTTON]); }
    int right() const { return WX + window->contentwidth + 2 * window->borderwidth - 1; }

    // The pointer at px, py for the one-pass test, with the button states given.
    static void pointer(int px, int py, int left, int rightbutton)
    {
        kq_mouse_setposx(px);
        kq_mouse_setposy(py);
        kq_mouse_setleftbutton(left);
        kq_mouse_setrightbutton(rightbutton);
    }

    static std::string at(int px, int py) { return " desk pointer " + std::to_string(px) + " " + std::to_string(py); }
};

// The system menu rolls down at the press; its fifth row is "Close".
TEST_F(WinboxTest, CloseInTheSystemMenuEndsWithTheLeftButtonHeld)
{
    open(0);
    const int px = WX + 2, py = WY + 5;
    const int rowx = px + 30, closerow = py + 10 + 4 * 12 + 5;
    script("1" + at(px, py) + " buttons left\n2-3" + at(rowx, closerow) + "\n4" + at(rowx, closerow) +
           " buttons left\n5-9" + at(rowx, closerow) + " buttons left\n");
    EXPECT_EQ(kq_winbox_windowtest(window, &x, &y), -1);
    EXPECT_EQ(kq_mouse_getleftbutton(), 2);
    EXPECT_EQ(x, UNTOUCHED);
    EXPECT_EQ(y, UNTOUCHED);
}

// One fresh press each; the blocking test answers it at once.
TEST_F(WinboxTest, PressesOnTheHeaderTheContentAndOutside)
{
    struct Case {
        const char* what;
        int flags;
        int dx, dy;        // from the window's corner; the close button's from its right end
        bool fromright;
        int result, x, y;  // x, y: -3 for the press in content pixels
    };
    const Case cases[] = {
        {"close button", 0, -2, 5, true, -1, UNTOUCHED, UNTOUCHED},
        {"header without header", KQ_WINBOX_NOHEADER, 2, 5, false, 0, -1, -1},
        {"close corner without header", KQ_WINBOX_NOHEADER, -2, 5, true, 0, -1, -1},
        {"content", 0, 40, 60, false, 0, -3, -3},
        {"outside", 0, -60, 60, false, 0, -1, -1},
    };
    for (const Case& c : cases) {
        open(c.flags);
        const int px = (c.fromright ? right() : WX) + c.dx, py = WY + c.dy;
        script("1" + at(px, py) + "\n2" + at(px, py) + " buttons left\n");
        x = y = UNTOUCHED;
        EXPECT_EQ(kq_winbox_windowtest(window, &x, &y), c.result) << c.what;
        EXPECT_EQ(x, c.x == -3 ? px - cx() : c.x) << c.what;
        EXPECT_EQ(y, c.y == -3 ? py - cy() : c.y) << c.what;
        kq_winbox_windowkill(window);
        window = nullptr;
    }
}

// A drag follows the pointer while a button is held, on the axes the window leaves free.
TEST_F(WinboxTest, DragsMoveTheWindowOnItsFreeAxes)
{
    struct Case {
        const char* what;
        int flags;
        bool rightbutton;
        int startx, starty; // from the window's corner
        int tox, toy;       // where the window ends
    };
    const Case cases[] = {
        {"header band", 0, false, 50, 5, WX + 30, WY + 20},
        {"right press in the content", KQ_WINBOX_NOHEADER, true, 50, 60, WX + 30, WY + 20},
        {"locked x", KQ_WINBOX_LOCKPOSX, true, 50, 60, WX, WY + 20},
        {"locked both", KQ_WINBOX_LOCKPOSX | KQ_WINBOX_LOCKPOSY, true, 50, 60, WX, WY},
    };
    for (const Case& c : cases) {
        open(c.flags);
        const int px = WX + c.startx, py = WY + c.starty;
        const std::string held = c.rightbutton ? " buttons right" : " buttons left";
        script("1" + at(px, py) + "\n2" + at(px, py) + held + "\n3" + at(px + 10, py + 10) + held + "\n4" +
               at(px + 30, py + 20) + held + "\n5" + at(px + 30, py + 20) + "\n");
        x = y = UNTOUCHED;
        EXPECT_EQ(kq_winbox_windowtest(window, &x, &y), 0) << c.what;
        EXPECT_EQ(x, -2) << c.what;
        EXPECT_EQ(y, -2) << c.what;
        EXPECT_EQ(kq_winbox_windowgetposx(window), c.tox) << c.what;
        EXPECT_EQ(kq_winbox_windowgetposy(window), c.toy) << c.what;
        kq_winbox_windowkill(window);
        window = nullptr;
    }
}

// With both axes locked the one-pass test takes a right press on the content as a content press.
TEST_F(WinboxTest, TheOnePassTestLooksOnce)
{
    struct Case {
        const char* what;
        int flags;
        int dx, dy, left, rightbutton;
        int result, x, y; // -3: the press in content pixels
    };
    const Case cases[] = {
        {"right press, both axes locked", KQ_WINBOX_LOCKPOSX | KQ_WINBOX_LOCKPOSY, 50, 60, 0, 1, 0, -3, -3},
        {"no press", 0, 50, 60, 0, 0, 0, -1, -1},
        {"held left button", 0, 50, 60, 2, 0, 0, -1, -1},
        {"fresh left press", 0, 50, 60, 1, 0, 0, -3, -3},
        {"close button", 0, -2, 5, 1, 0, -1, UNTOUCHED, UNTOUCHED},
    };
    for (const Case& c : cases) {
        open(c.flags);
        const int px = (c.dx < 0 ? right() : WX) + c.dx, py = WY + c.dy;
        pointer(px, py, c.left, c.rightbutton);
        x = y = UNTOUCHED;
        EXPECT_EQ(kq_winbox_windowtestdynamic(window, &x, &y), c.result) << c.what;
        EXPECT_EQ(x, c.x == -3 ? px - cx() : c.x) << c.what;
        EXPECT_EQ(y, c.y == -3 ? py - cy() : c.y) << c.what;
        EXPECT_EQ(kq_winbox_windowgetposx(window), WX) << c.what;
        kq_winbox_windowkill(window);
        window = nullptr;
    }
}

// The bar's titles sit in cells of seven font cells; each rolls its entries down below the bar.
TEST_F(WinboxTest, MenuBarEntriesGiveTitleAndEntry)
{
    struct Case {
        int title, entry, code;
    };
    for (const Case c : {Case{0, 0, 1}, Case{2, 1, 0x202}}) {
        kq_twinboxmenu* menu = kq_winbox_createmenu();
        for (const char* title : {"File", "Edit", "View"})
            for (const char* entry : {"One", "Two"}) kq_winbox_addmenu(menu, title, entry);
        open(0, menu);
        const int cell = cx() + c.title * (7 * 8 + 3) + 5;
        const int rowy = cy() + 12 + 4 + 10 + c.entry * 12 + 5;
        script("1" + at(cell + 10, cy() + 5) + "\n2" + at(cell + 10, cy() + 5) + " buttons left\n3" +
               at(cell + 30, rowy) + "\n4" + at(cell + 30, rowy) + " buttons left\n");
        x = y = UNTOUCHED;
        EXPECT_EQ(kq_winbox_windowtest(window, &x, &y), c.code);
        EXPECT_EQ(x, -1);
        EXPECT_EQ(y, -1);
        kq_winbox_windowkill(window);
        window = nullptr;
    }
}

TEST_F(WinboxTest, OverlappingButtonsAreBothActivated)
{
    open(0);
    kq_winbox_windowcreatebuttonressource(window, "first", "First", nullptr, 10, 10, 0, 0, 0);
    kq_winbox_windowcreatebuttonressource(window, "second", "Second", nullptr, 14, 12, 0, 0, 0);
    kq_winbox_windowcreatebuttonressource(window, "away", "Away", nullptr, 60, 40, 0, 0, 0);
    script("1" + at(cx() + 32, cy() + 28) + " buttons left\n");
    EXPECT_EQ(kq_winbox_windowtest(window, &x, &y), 0);
    EXPECT_EQ(kq_winbox_windowtestressource(window, "first"), 1);
    EXPECT_EQ(kq_winbox_windowtestressource(window, "second"), 1);
    EXPECT_EQ(kq_winbox_windowtestressource(window, "away"), 0);
}

// 25 typed into an input of 0 .. 10: the blocking test clamps, the one-pass test does not.
TEST_F(WinboxTest, AnIntegerInputIsClampedByTheBlockingTestOnly)
{
    for (const bool blocking : {true, false}) {
        int32_t value = 3;
        open(0);
        kq_winbox_windowcreateintinputressource(window, "n", "N", 10, 10, 4, 0, 10, &value, 0);
        script("1" + at(cx() + 25, cy() + 25) + "\n2" + at(cx() + 25, cy() + 25) +
               " buttons left\n3 desk keys 8\n4 desk type \"25\"\n5 desk keys 13\n");
        if (blocking) {
            EXPECT_EQ(kq_winbox_windowtest(window, &x, &y), 0);
        } else {
            int key = 0;
            kq_winbox_waitinput(&key);
            kq_winbox_waitinput(&key);
            EXPECT_EQ(kq_winbox_windowtestdynamic(window, &x, &y), 0);
        }
        EXPECT_EQ(value, blocking ? 10 : 25);
        kq_winbox_windowkill(window);
        window = nullptr;
    }
}

TEST_F(WinboxTest, NobodyAnsweringEndsTheBlockingTest)
{
    open(0);
    EXPECT_EQ(kq_winbox_windowtest(window, &x, &y), -1);
    EXPECT_EQ(x, UNTOUCHED);
}

// A question posted from outside the loops (the host's window closed) posts itself again while it
// is asked, and answers whether the loop must give up.
int posted_asked = 0;
int posted_giveup = 0;
int posted_question()
{
    ++posted_asked;
    kq_winbox_postquestion(posted_question);
    return posted_giveup;
}

// The loop that waits asks it at its next frame, once (what is posted while it is asked is
// dropped); told to go on, the loop still answers its press, told to give up, it ends at once
// with its neutral answer.
TEST_F(WinboxTest, APostedQuestionIsAskedOnceByTheLoopThatWaits)
{
    open(0);
    const int px = WX + 40, py = WY + 60;
    for (int giveup : {0, 1}) {
        posted_asked = 0;
        posted_giveup = giveup;
        kq_winbox_postquestion(posted_question);
        script("1" + at(px, py) + "\n2" + at(px, py) + " buttons left\n");
        x = y = UNTOUCHED;
        EXPECT_EQ(kq_winbox_windowtest(window, &x, &y), giveup ? -1 : 0) << giveup;
        EXPECT_EQ(x, giveup ? UNTOUCHED : px - cx()) << giveup;
        kq_winbox_waitframe("Test", 1);
        EXPECT_EQ(posted_asked, 1) << giveup;
    }
}

} // namespace
