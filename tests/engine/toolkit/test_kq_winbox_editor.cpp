// The text and script editor driven by desk keys and presses: its editing rules, the block and the
// clipboard, read-only and pick mode, a whole session on a script, and the tree selection it shows.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/kq_array.h"
#include "engine/files/kq_texteditor.h"
#include "engine/kernel/kq_plugin.h"
#include "engine/toolkit/kq_winbox_editor.h"
#include "engine/toolkit/kq_winbox_select.h"
#include "platform/vi.h"
#include "tests/engine/toolkit/kq_winbox_editor_fixture.h"
#include "tests/engine/toolkit/kq_winbox_fixture.h"
#include "tests/support/kq_golden.h"

namespace {

struct EditCase {
    const char* name;
    Lines before;
    std::pair<int, int> start;
    std::vector<int> codes;
    std::string typed;
    Lines after;
    std::pair<int, int> end;
};

const std::string long511(511, 'a');
std::string numbered(int from, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) text += static_cast<char>('0' + (from + i) % 10);
    return text;
}
const std::string digits511 = numbered(0, 511);

TEST_F(WinboxEditor, KeysEditTheLinesAsTheKeyMapSays)
{
    const EditCase cases[] = {
        {"typing at 200 of a full line", {digits511}, {200, 0}, {}, "Z",
         {numbered(0, 200) + "Z" + numbered(200, 310)}, {201, 0}},
        {"typing at 511", {long511}, {511, 0}, {}, "Z", {long511}, {511, 0}},
        {"overwrite inside the line", {"abcd"}, {1, 0}, {INSERT}, "XY", {"aXYd"}, {3, 0}},
        {"Enter inside an indented line", {"    if x"}, {4, 0}, {ENTER}, "", {"    ", "    if x"}, {4, 1}},
        {"Enter after blanks skips them", {"  a   b"}, {3, 0}, {ENTER}, "", {"  a", "  b"}, {2, 1}},
        {"Enter at column 0", {"abc", "d"}, {0, 0}, {ENTER}, "", {"", "abc", "d"}, {0, 1}},
        {"Backspace joins", {"ab", "cd"}, {0, 1}, {BACKSPACE}, "", {"abcd"}, {2, 0}},
        {"Delete at the end joins", {"ab", "cd"}, {2, 0}, {4}, "", {"abcd"}, {2, 0}},
        {"Tab in insert mode", {"ab"}, {1, 0}, {TAB}, "", {"a  b"}, {3, 0}},
        {"Tab in overwrite mode", {"ab"}, {1, 0}, {INSERT, TAB}, "", {"ab"}, {1, 0}},
        {"Delete line of a one-line document", {"abc"}, {1, 0}, {F12}, "", {""}, {0, 0}},
        {"Delete line", {"a", "b", "c"}, {0, 1}, {F12}, "", {"a", "c"}, {0, 1}},
        {"typing replaces the block", {"abcdef"}, {1, 0}, {F1, RIGHT, RIGHT, RIGHT}, "X", {"aXef"}, {2, 0}},
    };
    for (const EditCase& c : cases) {
        kq_twbtexteditor* doc = document(c.before);
        const int typedframe = SETTLED + static_cast<int>(c.codes.size());
        std::string desk = c.codes.empty() ? "" : keys(SETTLED, c.codes);
        if (!c.typed.empty()) desk += keys(typedframe, {}, c.typed);
        EXPECT_EQ(edit(&doc, c.start, desk + close(typedframe + 10)), 0) << c.name;
        EXPECT_EQ(lines(doc), c.after) << c.name;
        EXPECT_EQ(cursor(), c.end) << c.name;
        EXPECT_EQ(quitquestions, 1u) << c.name;
        quitquestions = 0;
        kq_winbox_texteditorfree(doc);
    }
}

// Joins give the joined line the second line's colour and picture; other lines keep theirs.
TEST_F(WinboxEditor, BackspaceAtColumnZeroTakesTheJoinedLinesColourAndPicture)
{
    kq_twbtexteditor* doc = document({"one", "two", "three", "four"});
    kq_winbox_texteditorinsertbitmap(doc, kq_bitmap_create("mark", 4, 4, 16));
    const int colors[] = {0x1111, 0x2222, 0x3333, 0x4444};
    for (int n = 0; n < 4; ++n) {
        char* text = nullptr;
        kq_winbox_texteditorgetline(doc, &text, nullptr, nullptr, n);
        kq_winbox_texteditorsetline(doc, std::string(text).c_str(), colors[n], n == 2 ? 0 : -1, n);
    }
    edit(&doc, {0, 2}, keys(SETTLED, {BACKSPACE}) + close(SETTLED + 10));
    EXPECT_EQ(lines(doc), (Lines{"one", "twothree", "four"}));
    const std::pair<int, int> expected[] = {{0x1111, -1}, {0x3333, 0}, {0x4444, -1}};
    for (int n = 0; n < 3; ++n) {
        int32_t color = 0, picture = 0;
        kq_winbox_texteditorgetline(doc, nullptr, &color, &picture, n);
        EXPECT_EQ(std::make_pair(color, picture), expected[n]) << n;
    }
    EXPECT_EQ(cursor(), std::make_pair(3, 1));
    kq_winbox_texteditorfree(doc);
}

TEST_F(WinboxEditor, CutTakesTheBlockLineByLine)
{
    kq_twbtexteditor* doc = document({"l0", "l1", "line2", "line3", "line4", "line5", "l6"}, 0x0841);
    kq_winbox_texteditorsetline(doc, "line5", 0x5555, -1, 5);
    // From (3, 2): mark, down to line 5, column 0, cut.
    edit(&doc, {3, 2}, keys(SETTLED, {F1, DOWN, DOWN, DOWN, HOME, F2}) + close(SETTLED + 16));
    EXPECT_EQ(clipboard(), (Lines{"e2", "line3", "line4", ""}));
    EXPECT_EQ(lines(doc), (Lines{"l0", "l1", "linline5", "l6"}));
    const int colors[] = {0x0841, 0x0841, 0x5555, 0x0841};
    for (int n = 0; n < 4; ++n) {
        int32_t color = 0;
        kq_winbox_texteditorgetline(doc, nullptr, &color, nullptr, n);
        EXPECT_EQ(color, colors[n]) << n;
    }
    EXPECT_EQ(cursor(), std::make_pair(3, 2));
    kq_winbox_texteditorfree(doc);
}

// Copying fills the clipboard; copying again with the anchor at the cursor empties it.
TEST_F(WinboxEditor, CopyWithTheAnchorAtTheCursorEmptiesTheClipboard)
{
    kq_twbtexteditor* doc = document({"abcd"});
    edit(&doc, {0, 0}, keys(SETTLED, {F1, RIGHT, RIGHT, F3}) + close(SETTLED + 14));
    EXPECT_EQ(clipboard(), (Lines{"ab"}));
    edit(&doc, {0, 0}, keys(SETTLED, {F1, F3}) + close(SETTLED + 12));
    EXPECT_EQ(clipboard(), Lines{});
    EXPECT_EQ(lines(doc), (Lines{"abcd"}));
    kq_winbox_texteditorfree(doc);
}

TEST_F(WinboxEditor, ThreeLinesPastedInsideALine)
{
    kq_twbtexteditor* doc = document({"abcd", "X1", "X2", "X3"}, 0x1234);
    // Copy from (0, 1) to (2, 3), then paste at (2, 0).
    edit(&doc, {0, 1}, keys(SETTLED, {F1, DOWN, DOWN, END, F3, UP, UP, UP, F4}) + close(SETTLED + 20));
    EXPECT_EQ(clipboard(), (Lines{"X1", "X2", "X3"}));
    EXPECT_EQ(lines(doc), (Lines{"abX1", "X2", "X3cd", "X1", "X2", "X3"}));
    EXPECT_EQ(cursor(), std::make_pair(2, 2));
    int32_t color = 0, picture = 0;
    kq_winbox_texteditorgetline(doc, nullptr, &color, &picture, 2);
    EXPECT_EQ(std::make_pair(color, picture), std::make_pair(-1, -1));
    kq_winbox_texteditorfree(doc);
}

// Read only: typing, Cut, Paste and Delete line change nothing and nobody is asked on closing,
// but Copy fills the clipboard.
TEST_F(WinboxEditor, ReadOnlyRefusesChangesButCopies)
{
    kq_twbtexteditor* doc = document({"abcd", "ef"});
    edit(&doc, {0, 0}, keys(SETTLED, {F1, RIGHT, RIGHT, F2, ENTER, BACKSPACE, F4, F12}, "zz") + keys(SETTLED + 12, {F3}) +
                           close(SETTLED + 20),
         KQ_WINBOX_EDITORREADONLY);
    EXPECT_EQ(lines(doc), (Lines{"abcd", "ef"}));
    EXPECT_EQ(clipboard(), (Lines{"ab"}));
    EXPECT_EQ(quitquestions, 0u);
    kq_winbox_texteditorfree(doc);
}

TEST_F(WinboxEditor, PickModeAnswersTheLineUnderAPress)
{
    Lines text;
    for (int n = 0; n < 40; ++n) text.push_back("entry " + std::to_string(n));
    kq_twbtexteditor* doc = document(text);
    EXPECT_EQ(edit(&doc, {0, 20}, presscell(SETTLED, 3, 2), KQ_WINBOX_EDITORPICK), 1);
    EXPECT_EQ(cursor(), std::make_pair(3, ptr_twinbox.firstline + 2));
    EXPECT_EQ(edit(&doc, {0, 0}, close(SETTLED), KQ_WINBOX_EDITORPICK), 0);
    EXPECT_EQ(quitquestions, 0u);
    EXPECT_EQ(lines(doc), text);
    kq_winbox_texteditorfree(doc);
}

TEST_F(WinboxEditor, ANullDocumentOpensNothing)
{
    ptr_twinbox.firstcolumn = ptr_twinbox.firstline = 7;
    kq_twbtexteditor* doc = nullptr;
    EXPECT_EQ(kq_winbox_texteditor("Basic", &doc, 0, 0, -1, -1, 0), 0);
    EXPECT_EQ(kq_winbox_texteditor("Basic", nullptr, 0, 0, -1, -1, 0), 0);
    EXPECT_EQ(ptr_twinbox.firstcolumn, 0);
    EXPECT_EQ(ptr_twinbox.firstline, 0);
}

// The cursor glides from the top to the start cursor; the frame shows it there with the status.
TEST_F(WinboxEditor, TheCursorGlidesToTheStartCursor)
{
    Lines text;
    for (int n = 0; n < 300; ++n) text.push_back("' line number " + std::to_string(n));
    kq_twbtexteditor* doc = document(text);
    VIHostSetPresentHook(keep_frame);
    edit(&doc, {5, 100}, close(30), KQ_WINBOX_EDITORREADONLY);
    VIHostSetPresentHook(nullptr);
    EXPECT_EQ(cursor(), std::make_pair(5, 100));
    EXPECT_EQ(ptr_twinbox.firstline, 100 - ROWS + 1);
    EXPECT_TRUE(kq_matchesgolden(lastframe, "toolkit/editorglide"));
    kq_winbox_texteditorfree(doc);
}

// Nobody quitanswers: after the patience the editor asks whether to quit; a Cancel keeps it open and,
// since nobody quitanswers still, it asks again on the next frame. The patience costs 600 frames.
TEST_F(WinboxEditor, ThePatienceAsksWhetherToQuit)
{
    quitanswers = {-1};
    kq_twbtexteditor* doc = document({"text"});
    const uint32_t flushes = VIHostGetState().flushcount;
    EXPECT_EQ(kq_winbox_texteditor("Basic", &doc, 0, 0, COLUMNS, ROWS, 0), 0);
    EXPECT_EQ(quitquestions, 2u);
    const uint32_t presented = VIHostGetState().flushcount - flushes;
    EXPECT_GE(presented, static_cast<uint32_t>(KQ_WINBOX_PATIENCE));
    EXPECT_LE(presented, static_cast<uint32_t>(KQ_WINBOX_PATIENCE) + 2);
    kq_winbox_texteditorfree(doc);
}

// A script of 300 lines: code, strings and comments.
Lines scriptlines()
{
    Lines text;
    for (int n = 0; n < 300; ++n)
        text.push_back(n % 3 == 0 ? "  print \"row " + std::to_string(n) + "\"  ' note " + std::to_string(n)
                                  : "  mov v" + std::to_string(n) + ",1");
    return text;
}

// A session: mark three lines from inside the first, cut them, paste them three lines lower, type
// a comment after them, then mark two lines; the last frame shows that block over syntax colours.
TEST_F(WinboxEditor, ASessionMovesABlockAndTypes)
{
    const Lines before = scriptlines();
    kq_twbtexteditor* doc = document(before);
    const std::string desk = keys(SETTLED, {F1, DOWN, DOWN, END, F2, DOWN, DOWN, DOWN, HOME, F4}) +
                             keys(SETTLED + 12, {}, "' moved") + keys(SETTLED + 22, {F1, UP, UP}) +
                             close(SETTLED + 32, 72);
    script(desk);
    kq_winbox_texteditorsetstartupcursor(2, 10);
    VIHostSetPresentHook(keep_frame);
    EXPECT_EQ(kq_winbox_texteditor("Session", &doc, 0, 0, 72, 24, 0), 0);
    VIHostSetPresentHook(nullptr);

    Lines expected(before.begin(), before.begin() + 10);
    const Lines moved{before[10].substr(0, 2), before[13], before[14], before[10].substr(2), before[11],
                      before[12] + "' moved" + before[15]};
    expected.insert(expected.end(), moved.begin(), moved.end());
    expected.insert(expected.end(), before.begin() + 16, before.end());
    EXPECT_EQ(lines(doc), expected);
    EXPECT_EQ(clipboard(), (Lines{before[10].substr(2), before[11], before[12]}));
    // Two lines up from the end of the typed comment, held to that line's length.
    EXPECT_EQ(cursor(), std::make_pair(static_cast<int>(moved[3].size()), 13));
    EXPECT_TRUE(kq_matchesgolden(lastframe, "toolkit/editorsession"));
    kq_winbox_texteditorfree(doc);
}

} // namespace
