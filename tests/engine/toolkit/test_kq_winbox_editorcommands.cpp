// The text editor's commands driven from its menu and function keys: document files with and
// without a password, the clipboard file, find and replace, the Gotos, line colours, functions,
// and building and running the text as a script program.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/kq_str.h"
#include "engine/core/kq_sys.h"
#include "engine/script/kq_zad.h"
#include "engine/toolkit/kq_geltools.h"
#include "engine/toolkit/kq_winbox_select.h"
#include "tests/engine/toolkit/kq_winbox_editor_fixture.h"
#include "tests/support/kq_consolering.h"

namespace {
namespace editorcommands {

constexpr int F5 = 132, F6 = 133, F7 = 134, F8 = 135, F9 = 136, F10 = 137;

// The file chooser's answers in turn ("" once they run out) and the titles it was opened with.
std::vector<std::string> fileanswers, filetitles;
int file_answer(kq_tgelcontainer*, kq_tplugin*)
{
    const std::string answer = filetitles.size() < fileanswers.size() ? fileanswers[filetitles.size()] : "";
    filetitles.emplace_back(static_cast<const char*>(kq_plugin_callbackgetvoidparameter(0)));
    kq_str_copy(static_cast<char*>(kq_plugin_callbackgetvoidparameter(2)), answer.c_str());
    return 0;
}

// The text dialogs write this text.
std::string typedtext;
int string_answer(kq_tgelcontainer*, kq_tplugin*)
{
    kq_str_copy(static_cast<char*>(kq_plugin_callbackgetvoidparameter(1)), typedtext.c_str());
    return 0;
}

// The colour chooser picks these channels and remembers what it was offered.
int32_t chosencolor[4], offeredcolor[4];
int color_answer(kq_tgelcontainer*, kq_tplugin*)
{
    for (unsigned i = 0; i < 4; ++i) {
        auto* channel = static_cast<int32_t*>(kq_plugin_callbackgetvoidparameter(i));
        offeredcolor[i] = *channel;
        *channel = chosencolor[i];
    }
    return 0;
}

// The selection list answers this entry and keeps the texts it listed.
int selectanswer = -1;
std::vector<std::string> listed;
int select_answer(kq_tgelcontainer*, kq_tplugin*)
{
    listed.clear();
    for (int i = 0; i < kq_winbox_getnbselect(); ++i) listed.emplace_back(kq_winbox_getselectentry(i)->text);
    kq_winbox_freeselect();
    return selectanswer;
}

int consolwindows = 0;
int consol_answer(kq_tgelcontainer*, kq_tplugin*)
{
    ++consolwindows;
    return 0;
}

class WinboxEditorCommands : public WinboxEditor {
protected:
    int frame = SETTLED;
    std::string desk;

    void SetUp() override
    {
        WinboxEditor::SetUp();
        fileanswers.clear();
        filetitles.clear();
        typedtext.clear();
        listed.clear();
        selectanswer = -1;
        consolwindows = 0;
        hook("kq_winbox_fileselectcb", file_answer);
        hook("kq_winbox_stringmodifycb", string_answer);
        hook("kq_winbox_selectcolorcb", color_answer);
        hook("kq_winbox_selectcb", select_answer);
        hook("kq_winbox_consolcb", consol_answer);
        use([] { kq_zad_install(); },
            [] {
                kq_zad_freeall();
                kq_zad_uninstall();
            });
        use(kq_geltools_install, kq_geltools_uninstall);
    }

    // The next step 20 frames after the last.
    void next(const std::string& lines)
    {
        frame += 20;
        desk += lines;
    }
    void key(int code) { next(keys(frame + 20, {code})); }
    void type(const std::string& text) { next(keys(frame + 20, {}, text)); }
    // An entry of a title of the editor window's bar, separators counted.
    void menu(int title, int entry)
    {
        const int cw = kq_winbox_getfontsizex(KQ_WINBOX_MENUFONT), ch = kq_winbox_getfontsizey(KQ_WINBOX_MENUFONT);
        const int left = border() + title * (KQ_WINBOX_MENUSLOTCELLS * cw + KQ_WINBOX_MENUSLOTGAP) + 5;
        next(press(frame + 20, left + 10, header() + 4));
        next(press(frame + 20, left + 20, header() + ch + 4 + 10 + entry * ch + ch / 2));
    }
    // A press on a control of a centred dialog of sizex x sizey units, at unit (x, y).
    void control(int sizex, int sizey, int x, int y) { next(press(frame + 20, centredx(sizex, 2 * x + 6), centredy(sizey, 2 * y + 5))); }
    // Text typed into the input line a press opened, ended by Enter.
    void input(int sizex, int sizey, int x, int y, const std::string& text)
    {
        control(sizex, sizey, x, y);
        next(keys(frame + 5, {}, text) + keys(frame + 5 + static_cast<int>(text.size()) + 2, {ENTER}));
    }

    int run(kq_twbtexteditor** doc, std::pair<int, int> start = {0, 0}, int flags = 0)
    {
        return edit(doc, start, desk + close(frame + 20), flags);
    }

    static std::string bytes(const char* name)
    {
        std::string out(static_cast<size_t>(std::max(kq_file_getsize(name), 0)), '\0');
        if (out.empty()) return out;
        int handle = -1;
        kq_file_open(name, &handle, 1);
        out.resize(static_cast<size_t>(std::max(kq_file_read(handle, out.data(), static_cast<int>(out.size())), 0)));
        kq_file_close(handle);
        return out;
    }

    static void memoryfile(const char* name)
    {
        kq_filememory_directcreate(name);
    }
};

enum { TITLEFILE, TITLEEDIT, TITLEFIND, TITLEFORMAT, TITLEBITMAP, TITLEZAD };

// Without a file name every Save asks, since the answer is not kept; after "Save as" it is.
TEST_F(WinboxEditorCommands, SaveAsksUntilSaveAsNamesTheFile)
{
    for (const char* name : {"once.txt", "named.txt"}) memoryfile(name);
    fileanswers = {"once.txt", "once.txt", "named.txt"};
    kq_twbtexteditor* doc = document({"hello"});
    key(F9);
    key(F9);
    menu(TITLEFILE, 4);
    type("!");
    key(F9);
    run(&doc);
    EXPECT_EQ(filetitles, (std::vector<std::string>{"Save document", "Save document", "Save document"}));
    EXPECT_EQ(bytes("once.txt"), "hello");
    EXPECT_EQ(bytes("named.txt"), "!hello");
    kq_winbox_texteditorfree(doc);
}

// The file holds the scrambled text and the editor the plain one; loading with the same password
// gives the plain text back.
TEST_F(WinboxEditorCommands, APasswordScramblesTheFileOnly)
{
    memoryfile("secret.txt");
    typedtext = "key";
    fileanswers = {"secret.txt", "secret.txt"};
    kq_twbtexteditor* doc = document({"Hello world"});
    menu(TITLEFORMAT, 11);
    menu(TITLEFILE, 4);
    run(&doc);
    EXPECT_EQ(lines(doc), Lines{"Hello world"});
    const std::string stored = bytes("secret.txt");
    EXPECT_EQ(stored.size(), 11u);
    EXPECT_NE(stored, "Hello world");

    desk.clear();
    frame = SETTLED;
    menu(TITLEFORMAT, 11);
    key(F8);
    run(&doc);
    EXPECT_EQ(lines(doc), Lines{"Hello world"});
    kq_winbox_texteditorfree(doc);
}

// The Find dialog: the text typed, "Word only" checked, "Find" pressed; then Find next goes on
// from behind the occurrence found.
TEST_F(WinboxEditorCommands, FindWordOnlySkipsTheRestOfALineAndFindNextGoesOn)
{
    kq_twbtexteditor* doc = document({"xxab ab", "ab", "zz ab"});
    menu(TITLEFIND, 0);
    input(264, 53, 2, 9, "ab");
    control(264, 53, 2, 21);
    control(264, 53, 2, 41);
    key(F3);
    key(F6);
    run(&doc);
    EXPECT_EQ(clipboard(), Lines{"ab"});
    EXPECT_EQ(cursor(), std::make_pair(5, 2));
    kq_winbox_texteditorfree(doc);
}

// The Find and Replace dialogs open with their first field taking what is typed, no click on it
// first.
TEST_F(WinboxEditorCommands, FindAndReplaceTakeWhatIsTypedAsTheyOpen)
{
    struct Case {
        const char* what;
        int entry;
        std::function<void()> steps; // after the text to find, typed and ended by Enter
        Lines after;
        std::pair<int, int> cursor;
    };
    const Case cases[] = {
        {"Find", 0, [this] { control(264, 53, 2, 41); }, {"xx", "ab"}, {2, 1}},
        {"Replace", 2,
         [this] {
             input(264, 71, 2, 27, "XY");
             control(264, 71, 2, 59);
         },
         {"xx", "XY"}, {2, 1}},
    };
    for (const Case& c : cases) {
        desk.clear();
        frame = SETTLED;
        kq_twbtexteditor* doc = document({"xx", "ab"});
        menu(TITLEFIND, c.entry);
        type("ab");
        key(ENTER);
        c.steps();
        run(&doc);
        EXPECT_EQ(lines(doc), c.after) << c.what;
        EXPECT_EQ(cursor(), c.cursor) << c.what;
        kq_winbox_texteditorfree(doc);
    }
}

// One letter replaced by two in overwrite mode: insert mode while typing, overwrite again after.
TEST_F(WinboxEditorCommands, ReplaceNextInOverwriteMode)
{
    kq_twbtexteditor* doc = document({"abc"});
    menu(TITLEFIND, 2);
    input(264, 71, 2, 8, "b");
    input(264, 71, 2, 27, "XY");
    control(264, 71, 234, 59);
    key(INSERT);
    key(F7);
    next("");
    type("Z");
    run(&doc);
    EXPECT_EQ(lines(doc), Lines{"aXYZ"});
    EXPECT_EQ(cursor(), std::make_pair(4, 0));
    kq_winbox_texteditorfree(doc);
}

TEST_F(WinboxEditorCommands, GotoEndStopsAtColumnZeroOfTheLastLine)
{
    kq_twbtexteditor* doc = document({"abc", "defg", "hij"});
    menu(TITLEFIND, 5);
    run(&doc, {2, 0});
    EXPECT_EQ(cursor(), std::make_pair(0, 2));
    kq_winbox_texteditorfree(doc);
}

// A block from line 2 to column 0 of line 4 colours lines 2 and 3, in the chooser's RGB565.
TEST_F(WinboxEditorCommands, ColorTakesTheBlocksWholeLines)
{
    const int32_t choice[4] = {7, 0xFF, 0x84, 0x18};
    std::copy(std::begin(choice), std::end(choice), chosencolor);
    kq_twbtexteditor* doc = document({"l0", "l1", "l2", "l3", "l4", "l5"});
    key(F1);
    key(DOWN);
    key(DOWN);
    menu(TITLEFORMAT, 5);
    run(&doc, {0, 2});
    EXPECT_EQ(std::vector<int32_t>(offeredcolor, offeredcolor + 4), (std::vector<int32_t>{255, 0, 0, 0}));
    const int32_t packed = (0xF8 << 8) | (0x84 << 3) | (0x18 >> 3);
    for (int n = 0; n < 6; ++n) {
        int32_t color = 0;
        kq_winbox_texteditorgetline(doc, nullptr, &color, nullptr, n);
        EXPECT_EQ(color, n == 2 || n == 3 ? packed : -1) << n;
    }
    kq_winbox_texteditorfree(doc);
}

TEST_F(WinboxEditorCommands, GotoFunctionListsTheFunctionsInLineOrder)
{
    selectanswer = 1;
    kq_twbtexteditor* doc = document({"function alpha", "dim x,int", "Function beta", "  end"});
    menu(TITLEZAD, 0);
    run(&doc, {3, 3});
    EXPECT_EQ(listed, (std::vector<std::string>{"alpha", "beta"}));
    EXPECT_EQ(cursor(), std::make_pair(0, 2));
    kq_winbox_texteditorfree(doc);
}

// Every build step leaves no memory file behind, whatever its outcome.
TEST_F(WinboxEditorCommands, CompileAndRunReportOnTheConsole)
{
    struct Case {
        const char* name;
        Lines text;
        int keycode;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"compile with a syntax error", {"label main", "n = = 3"}, F10, {"Errors found."}},
        {"run", {"label main", "kq_geltools_printint(string::\"n\",42)"}, F5,
         {"Executing...", "n:42", "Operations done."}},
        {"run without main", {"label other", "kq_geltools_printint(string::\"n\",1)"}, F5,
         {"Executing...", "Operations done."}},
    };
    for (const Case& c : cases) {
        desk.clear();
        frame = SETTLED;
        consolwindows = 0;
        // The build's two temporary names follow this one.
        char before[KQ_WINBOX_TEXTSIZE];
        kq_sys_getfiletmp(before);
        const int next = std::stoi(std::string(before + 1)) + 1;
        kq_twbtexteditor* doc = document(c.text);
        key(c.keycode);
        run(&doc);
        EXPECT_EQ(kq_consolelastrows(static_cast<int>(c.rows.size())), c.rows) << c.name << kq_consoletext();
        EXPECT_EQ(consolwindows, 1) << c.name;
        for (int n : {next, next + 1}) {
            const std::string name = "f" + std::to_string(n) + ".tmp";
            EXPECT_EQ(kq_filememory_findnewest(name.c_str()), nullptr) << c.name << " " << name;
        }
        kq_winbox_texteditorfree(doc);
    }
}

TEST_F(WinboxEditorCommands, LinkWritesAPackedProgramThatLoads)
{
    memoryfile("prog.gez");
    fileanswers = {"prog.gez"};
    kq_twbtexteditor* doc = document({"label main", "kq_geltools_printint(string::\"n\",7)"});
    menu(TITLEZAD, 3);
    run(&doc);
    EXPECT_EQ(filetitles, std::vector<std::string>{"Save Zad executable"});
    EXPECT_EQ(consolwindows, 0);
    kq_tgel* gel = kq_geltools_loadgel("prog.gez");
    ASSERT_NE(gel, nullptr) << kq_consoletext();
    kq_zad_execute(gel, kq_zad_getlabeladress(gel, "main"), 0, 0.0f, 0);
    kq_zad_freelink(gel);
    EXPECT_EQ(kq_consolelastrows(1), std::vector<std::string>{"n:7"});
    kq_winbox_texteditorfree(doc);
}

// The clipboard file: line feeds end lines and carriage returns go when it is read; each line is
// written with a line feed. A save that cannot be written says so.
TEST_F(WinboxEditorCommands, TheClipboardFileRoundTripsAndAFailedSaveIsReported)
{
    const std::string stored = "one\r\ntwo\n";
    kq_filememory_directinstall("buf.txt", stored.data(), static_cast<int>(stored.size()));
    memoryfile("out.txt");
    fileanswers = {"buf.txt", "out.txt", "nofolder/sub/out.txt"};
    kq_twbtexteditor* doc = document({"x"});
    menu(TITLEFILE, 5);
    menu(TITLEFILE, 6);
    menu(TITLEFILE, 6);
    run(&doc);
    EXPECT_EQ(clipboard(), (Lines{"one", "two", ""}));
    EXPECT_EQ(bytes("out.txt"), "one\ntwo\n\n");
    EXPECT_EQ(kq_consolelastrows(1), std::vector<std::string>{"Basic editor could not save nofolder/sub/out.txt"});
    kq_winbox_texteditorfree(doc);
}

} // namespace editorcommands
} // namespace
