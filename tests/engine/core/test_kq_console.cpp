/*
 * Checks the console's ring of text rows, each with a colour, through the calls that print to it
 * and the calls that read it back. Row 499 is the newest and row 0 the oldest, so printing moves
 * earlier rows towards 0. The fixture installs the console around a test, while the plain tests
 * print without installing it, to show that the ring then stays empty although the platform's
 * print callback still gets the text. The last test does the same printing and reading from a
 * script.
 */
#include "engine/core/kq_console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/kernel/kq_plugin.h"
#include "tests/support/kq_zad_test.h"
#include "tests/support/kq_test_fixture.h"

namespace {

class KqConsoleTest : public KqModuleTest {
protected:
    void SetUp() override { use(kq_console_install, kq_console_uninstall); }

    // Returns the text of row n, 0 being the oldest and 499 the newest. The buffer has one
    // character more than a row for the terminating zero, as a full row uses all the columns.
    static std::string row(int n)
    {
        char buffer[KQ_CONSOLE_COLUMNS + 1];
        int color;
        kq_console_getline(n, buffer, &color);
        return buffer;
    }

    static int color(int n)
    {
        char buffer[KQ_CONSOLE_COLUMNS + 1];
        int c;
        kq_console_getline(n, buffer, &c);
        return c;
    }
};

}  // namespace

TEST_F(KqConsoleTest, EachPrintStartsANewestRow)
{
    kq_winbox_printconsol("first");
    kq_winbox_printconsol("abc");
    EXPECT_EQ(row(499), "abc");
    EXPECT_EQ(row(498), "first");
    // Looks at the stored row itself, since reading it as a string would stop at the first zero
    // and hide leftovers behind "abc".
    const char* newest = kq_console_getring()->text[499];
    for (int i = 3; i < KQ_CONSOLE_COLUMNS; ++i) ASSERT_EQ(newest[i], 0);
}

TEST_F(KqConsoleTest, RowsWrapAndBreak)
{
    struct Case { std::string text; std::vector<std::string> rows; };
    // Rows are 70 characters wide. A break at the very end opens no further row, nor does text
    // that exactly fills its last row, yet an empty text still takes one row.
    const Case cases[] = {
        {std::string(70, 'x') + "yyyyy", {std::string(70, 'x'), "yyyyy"}},
        {"a\nb", {"a", "b"}},
        {"a\n\nb", {"a", "", "b"}},
        {"a\r\n", {"a"}},
        {"", {""}},
        {std::string(140, 'z'), {std::string(70, 'z'), std::string(70, 'z')}},
    };
    for (const Case& c : cases) {
        // A marker row: finding it right above the expected rows proves that the text took exactly
        // that many. For two rows, first is 498 and the marker must be at 497.
        kq_winbox_printconsol("----");
        kq_winbox_printconsol(c.text.c_str());
        int first = 500 - static_cast<int>(c.rows.size());
        EXPECT_EQ(row(first - 1), "----") << c.text;
        for (size_t i = 0; i < c.rows.size(); ++i) EXPECT_EQ(row(first + static_cast<int>(i)), c.rows[i]) << c.text;
    }
}

TEST_F(KqConsoleTest, OnlyThe511FirstCharactersReachTheRing)
{
    std::string longText(600, 'q');
    kq_winbox_printconsol(longText.c_str());
    // 511 characters make 7 full rows and one of 21.
    EXPECT_EQ(row(499), std::string(21, 'q'));
    // Eight rows end at 499, so the first of them is 492 and row 491 is still empty.
    EXPECT_EQ(row(492), std::string(70, 'q'));
    EXPECT_EQ(row(491), "");
}

TEST_F(KqConsoleTest, TheRingKeepsTheLast500Rows)
{
    for (int i = 0; i < 501; ++i) kq_winbox_printconsol(("line " + std::to_string(i)).c_str());
    EXPECT_EQ(row(0), "line 1");
    EXPECT_EQ(row(499), "line 500");
    // This is the size of the ring, not the number of rows printed: the script test gets 500 after
    // a single print.
    EXPECT_EQ(kq_winbox_getconsolnbline(), 500);
}

TEST_F(KqConsoleTest, ColoursFollowTheirRows)
{
    kq_winbox_printcolorconsol("error", 0x18000);
    // 75 characters wrap into two rows, 497 and 498, and both must carry the colour.
    kq_winbox_printdirectconsol(std::string(75, 'd').c_str(), 0x07E0);
    kq_winbox_printconsol("plain");
    EXPECT_EQ(color(496), 0x8000);  // only the low 16 bits are kept
    EXPECT_EQ(color(497), 0x07E0);
    EXPECT_EQ(color(498), 0x07E0);
    EXPECT_EQ(color(499), 0);
}

TEST_F(KqConsoleTest, LinesOutsideTheRingAreEmpty)
{
    kq_winbox_printcolorconsol("x", 5);
    // 500 is the first number past the newest row. The buffer and colour start with other values,
    // to show that the call overwrites both instead of leaving them alone.
    for (int n : {500, -1, 100000}) {
        char buffer[KQ_CONSOLE_COLUMNS + 1] = "junk";
        int c = 9;
        kq_console_getline(n, buffer, &c);
        EXPECT_EQ(std::string(buffer), "");
        EXPECT_EQ(c, 0);
    }
}

TEST(KqConsole, NothingReachesTheRingWhileUninstalled)
{
    kq_winbox_printcolorconsol("lost", 0x1234);
    const kq_tconsolering* ring = kq_console_getring();
    for (int n = 0; n < KQ_CONSOLE_ROWS; ++n) {
        ASSERT_EQ(ring->text[n][0], 0) << n;
        ASSERT_EQ(ring->color[n], 0) << n;
    }
}

namespace {

// Global because the hook is a plain function and cannot capture a local string.
std::string console_platform;
// Parameter 0 of the callback is the printed text. The bar after each text shows where one call
// ends and the next begins.
int console_printhook(kq_tgelcontainer*, kq_tplugin*)
{
    console_platform += static_cast<const char*>(kq_plugin_callbackgetvoidparameter(0));
    console_platform += '|';
    return 0;
}

}  // namespace

// The console is not installed here, only the plugin system, which has to be in place before the
// hook is inserted. All 600 characters must arrive, whereas the ring takes no more than 511.
TEST(KqConsole, ThePlatformConsoleReceivesTheWholeText)
{
    kq_plugin_install();
    kq_plugin_callbackinsert("kq_driver_printconsolcb", console_printhook);
    std::string longText(600, 'p');
    kq_winbox_printconsol("before install");
    kq_winbox_printdirectconsol(longText.c_str(), 3);
    EXPECT_EQ(console_platform, "before install|" + longText + "|");
    kq_plugin_uninstall();
}

namespace {

class KqConsoleScript : public KqZadTest {
protected:
    void SetUp() override
    {
        KqZadTest::SetUp();
        use(kq_console_install, kq_console_uninstall);
    }
};

}  // namespace

TEST_F(KqConsoleScript, ScriptsPrintAndReadRows)
{
    kq_tgel* gel = kq_zadasm_load(R"(class main
dim buf,void
dim color,int
label print
  callcfunction kq_winbox_printcolorconsol,string::"from script",31
  ret
label count
  callcfunction kq_winbox_getconsolnbline
  ret
label read
  callcfunction kq_winbox_getconsolline,499,buf,color
  ret
label outside
  callcfunction kq_winbox_getconsolline,-1,buf,color
  ret
)");
    // Binds the console functions to this script; it comes before the first run, as the labels
    // call them by name.
    kq_console_ginstall(gel);
    char buffer[KQ_CONSOLE_COLUMNS + 1] = "junk";
    // Points the script's buf at the local array, so the row read by the script lands directly in
    // buffer. The array must outlive the runs that write to it.
    kq_zadasm_variable("main::buf")->value.p = reinterpret_cast<kq_ptrint>(buffer);
    run(gel, "print");
    run(gel, "count");
    // The script's integer result register, holding what the function called last returned.
    EXPECT_EQ(intof("$d0"), 500);
    run(gel, "read");
    EXPECT_STREQ(buffer, "from script");
    EXPECT_EQ(intof("main::color"), 31);
    // buffer and color still hold the row read before, so empty values prove that row -1 clears
    // them.
    run(gel, "outside");
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(intof("main::color"), 0);
}
