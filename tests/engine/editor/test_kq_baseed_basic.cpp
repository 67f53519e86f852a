// The project's script modules: lists asked for with -1, editing with autosave and the password,
// import and export of texts and objects, failed saves, and the accessors out of range.
#include <string>
#include <vector>

#include "tests/engine/editor/kq_baseed_basic_fixture.h"
#include "tests/engine/editor/kq_baseed_fixture.h"
#include "tests/engine/toolkit/kq_winbox_fixture.h"

namespace {

using KqBaseedBasic = KqBasicFixture<KqBaseedTest>;

// A name too long to take the suffix of a whole-file save: every save to it fails.
const std::string unsavable(508, 'u');

// A module waiting for a recompile is listed with (*) after its name, padded with blanks to 59
// characters, while the others show the bare name. No choice is queued in basic_dialogs, so the
// list counts as cancelled.
TEST_F(KqBaseedBasic, ListsMarkModulesToRecompileAtColumn59)
{
    const std::string longname(59, 'n');
    addbasic("plain", "");
    addbasic("changed", "", KQ_BASEED_BASICRECOMPILE);
    addbasic(longname.c_str(), "", KQ_BASEED_BASICRECOMPILE);
    kq_baseed_editbasic(-1);
    // "changed" has 7 characters, and 7 + 52 blanks = 59, where the mark begins; the name of 59
    // gets its mark with no blank between.
    const std::vector<std::string> entries = {"plain", "changed" + std::string(52, ' ') + "(*)", longname + "(*)"};
    EXPECT_EQ(basic_dialogs.entries, entries);
    EXPECT_EQ(basic_dialogs.listflags, std::vector<int>{1}) << "the list is shown sorted";
    EXPECT_TRUE(basic_dialogs.edited.empty()) << "a cancelled list edits nothing";
}

// Each operation runs twice with -1: first with no choice queued, which must leave both modules
// alone, then with index 1 chosen, which must touch module b only.
TEST_F(KqBaseedBasic, MinusOneActsOnTheChosenModuleAndCancelOnNone)
{
    const struct {
        const char* title;
        void (*operation)(int);
    } cases[] = {
        {"Select basic to delete", kq_baseed_deletebasic},
        {"Select basic to replace", kq_baseed_replacebasic},
        {"Select basic to import", kq_baseed_basicimport},
    };
    // The import reads the file that bears the module's own name, here b, while the replacement
    // asks for a path and gets new.txt. The different contents tell the two sources apart.
    writefile("b", "from the file");
    writefile("new.txt", "replaced");
    for (const auto& c : cases) {
        addbasic("a", "text a\n");
        addbasic("b", "text b\n");
        basic_dialogs = {};
        c.operation(-1);
        EXPECT_EQ(basic_dialogs.titles, std::vector<std::string>{c.title});
        EXPECT_EQ(kq_baseed_getnbbasic(), 2) << c.title << ": cancelled";
        EXPECT_EQ(text(0) + text(1), "text a\ntext b\n") << c.title;
        // The flags are joined with OR, which gives 0 only if neither module has one set.
        EXPECT_EQ(flags(0) | flags(1), 0u) << c.title;

        basic_dialogs.choices = {1};
        basic_dialogs.paths = {"new.txt"};
        c.operation(-1);
        const int last = kq_baseed_getnbbasic() - 1;
        EXPECT_EQ(text(0), "text a\n") << c.title;
        EXPECT_EQ(flags(0), 0u) << c.title;
        if (c.operation != kq_baseed_deletebasic) {
            EXPECT_EQ(text(1), c.operation == kq_baseed_replacebasic ? "replaced\n" : "from the file\n") << c.title;
            EXPECT_EQ(kq_winbox_texteditorgetname(kq_baseed_getindexedbasic(1)), std::string("b"));
            EXPECT_EQ(flags(1), uint32_t{KQ_BASEED_BASICRECOMPILE}) << c.title;
        } else {
            EXPECT_EQ(last, 0) << "module b is gone";
        }
        while (kq_baseed_getnbbasic() > 0) kq_baseed_deletebasic(0);
    }
}

// A difference between file and text raises the recompile flag; equal text leaves the flags as
// they were, set or not. An empty file is treated like an absent one: the text is kept and a
// warning printed.
TEST_F(KqBaseedBasic, ImportingATextReplacesItOnlyWhenItDiffers)
{
    const struct {
        const char* file;   // null: no file
        uint32_t flags;
        const char* text;
        uint32_t after;
        bool warned;
    } cases[] = {
        {"same\ntext", 0, "same\ntext\n", 0, false},
        {"same\ntext", KQ_BASEED_BASICRECOMPILE, "same\ntext\n", KQ_BASEED_BASICRECOMPILE, false},
        {"other", 0, "other\n", KQ_BASEED_BASICRECOMPILE, false},
        {"", 0, "same\ntext\n", 0, true},
        {nullptr, 0, "same\ntext\n", 0, true},
    };
    for (const auto& c : cases) {
        const int n = addbasic("module.zad", "same\ntext\n", c.flags);
        // The files have no closing line break but the module's text has one. The first two rows
        // show that this alone does not count as a difference.
        if (c.file) writefile("module.zad", c.file);
        clearconsole();
        kq_baseed_basicimport(n);
        EXPECT_EQ(kq_baseed_getindexedbasic(n)->pack, 2) << "the text stays packed";
        EXPECT_EQ(text(n), c.text) << c.file;
        EXPECT_EQ(flags(n), c.flags | c.after) << c.file;
        std::vector<std::string> printed = {"Importing module.zad..."};
        if (c.warned) printed.emplace_back("!Warning, file not found!");
        EXPECT_EQ(lines(), printed) << c.file;
        kq_baseed_deletebasic(n);
        // Removes the memory file before the next row, or the row without a file would still find
        // the one written by the row before it.
        kq_filememory_uninstall("module.zad");
    }
}

// Without a location, a module with a gex name exchanges only its object, even though its own name
// is that of a source file. Setting the location to that same name brings the text in as well.
TEST_F(KqBaseedBasic, AGexNameWithoutLocationMovesOnlyTheObject)
{
    const int n = addbasic("module.zad", "source\n");
    kq_baseed_basicsetgexname(n, "module.gex");
    setobject(n, "object bytes");
    kq_filememory_directcreate("module.gex");
    kq_baseed_basicexport(n);
    EXPECT_EQ(readfile("module.gex"), "object bytes");
    EXPECT_EQ(readfile("module.zad"), "<none>") << "no text exported";

    writefile("module.gex", "new object");
    // This file has to exist with other contents: the unchanged text then shows that the import
    // passed it over, not that it found nothing.
    writefile("module.zad", "new source");
    clearconsole();
    kq_baseed_basicimport(n);
    EXPECT_EQ(object(n), "new object");
    EXPECT_EQ(text(n), "source\n") << "no text imported";
    EXPECT_EQ(lines(), std::vector<std::string>{"Importing module.gex..."});

    // With a location the text follows too.
    kq_baseed_basicsetlocation(n, "module.zad");
    kq_baseed_basicimport(n);
    EXPECT_EQ(text(n), "new source\n");
    kq_baseed_basicexport(n);
    EXPECT_EQ(readfile("module.zad"), "new source");
}

// Both failures must leave the old data whole: an absent gex file does not empty the object, and
// an export that cannot be written does not damage the file already there.
TEST_F(KqBaseedBasic, AMissingGexKeepsTheObjectAndAFailedExportKeepsTheFile)
{
    const int n = addbasic("module.zad", "source\n");
    kq_baseed_basicsetgexname(n, "missing.gex");
    setobject(n, "kept");
    kq_baseed_basicimport(n);
    EXPECT_EQ(object(n), "kept");

    kq_baseed_basicsetgexname(n, unsavable.c_str());
    writefile(unsavable.c_str(), "old file");
    clearconsole();
    kq_baseed_basicexport(n);
    EXPECT_EQ(readfile(unsavable.c_str()), "old file");
    EXPECT_NE(kq_consoletext().find("\n!Warning, file not saved: uuu"), std::string::npos) << kq_consoletext();
}

// With autosave on, the edit begins with the file at the module's location if that has contents,
// and with the module's text otherwise. The result goes to both module and file.
TEST_F(KqBaseedBasic, EditingWithAutosaveStartsFromTheFileOrTheTextAndWritesTheFile)
{
    const struct {
        const char* file; // null: none
        const char* start;
    } cases[] = {
        {nullptr, "line 1\n"},
        {"from disc", "from disc\n"},
    };
    for (const auto& c : cases) {
        const int n = addbasic("module.zad", "line 1\n", KQ_BASEED_BASICAUTOSAVE);
        kq_baseed_basicsetlocation(n, "disc/module.txt");
        // Differs from the position the edit hook sets, so the 7 * 100 + 8 = 708 checked below can
        // only come from the edit; the old position would give 304.
        kq_baseed_basicsetpos(n, 3, 4);
        // An empty file counts as none; being a memory file, the save stays off the host folder.
        writefile("disc/module.txt", c.file ? c.file : "");
        basic_dialogs = {};
        basic_dialogs.edit = [](kq_twbtexteditor* doc) {
            kq_winbox_texteditorinsertline(doc, "line 2", -1, -1, -1);
            kq_winbox_texteditorsetstartupcursor(7, 8);
        };
        kq_baseed_editbasic(n);
        EXPECT_EQ(basic_dialogs.edited, std::vector<std::string>{c.start});
        EXPECT_EQ(text(n), std::string(c.start) + "line 2\n");
        // The module's text ends in a line break, but the file is written without that last one.
        EXPECT_EQ(readfile("disc/module.txt"), std::string(c.start) + "line 2");
        EXPECT_EQ(flags(n), uint32_t{KQ_BASEED_BASICAUTOSAVE | KQ_BASEED_BASICRECOMPILE});
        int32_t x = 0, y = 0;
        kq_baseed_basicgetpos(n, &x, &y);
        EXPECT_EQ(x * 100 + y, 708) << "the editor's cursor is kept";
        kq_baseed_deletebasic(n);
        kq_filememory_uninstall("disc/module.txt");
    }
}

// The hook does change the document, and the queued answer -1 then cancels the dialog. The added
// line must not reach the module, nor may the cancel raise the recompile flag.
TEST_F(KqBaseedBasic, ACancelledEditChangesNothing)
{
    const int n = addbasic("module.zad", "line 1\n");
    basic_dialogs.edit = [](kq_twbtexteditor* doc) { kq_winbox_texteditorinsertline(doc, "lost", -1, -1, -1); };
    basic_dialogs.requests = {-1};
    kq_baseed_editbasic(n);
    EXPECT_EQ(text(n), "line 1\n");
    EXPECT_EQ(flags(n), 0u);
}

// The location is a name that cannot be saved. The edit must survive in the module all the same,
// and autosave is taken off, leaving recompile as the only flag.
TEST_F(KqBaseedBasic, AFailedAutosaveKeepsTheEditAndLeavesAutosave)
{
    const int n = addbasic("module.zad", "line 1\n", KQ_BASEED_BASICAUTOSAVE);
    kq_baseed_basicsetlocation(n, unsavable.c_str());
    basic_dialogs.edit = [](kq_twbtexteditor* doc) { kq_winbox_texteditorinsertline(doc, "line 2", -1, -1, -1); };
    clearconsole();
    kq_baseed_editbasic(n);
    EXPECT_EQ(text(n), "line 1\nline 2\n");
    EXPECT_EQ(flags(n), uint32_t{KQ_BASEED_BASICRECOMPILE}) << "off autosave, so no build reloads a stale file";
    // The text's own saver says it first, then the editor's warning.
    EXPECT_EQ(kq_consoletext().rfind("kq_winbox_texteditorsavetxt() error: uuu", 0), 0u) << kq_consoletext();
    EXPECT_NE(kq_consoletext().find("!Warning, file not saved: uuu"), std::string::npos) << kq_consoletext();
}

// Scrambling and unscrambling must be exact inverses, and neither may pass for an edit. The last
// part follows a text through the editor, which shows it plain but has it written to the file
// scrambled.
TEST_F(KqBaseedBasic, ThePasswordScramblesTextsAndAutosavedFiles)
{
    addbasic("one", "Hello, world 42\n");
    addbasic("two", "label main\nend 0\n");
    const std::string plain = text(0) + text(1);

    kq_baseed_basicencryptall();
    kq_baseed_basicdecryptall();
    EXPECT_EQ(text(0) + text(1), plain) << "an empty password scrambles nothing";

    basic_dialogs.password = "secret";
    kq_baseed_basicsetpassword(nullptr);
    EXPECT_EQ(basic_dialogs.titles, std::vector<std::string>{"Set basic password"});
    EXPECT_EQ(std::string(ptr_tbaseed.password), "secret");
    kq_baseed_basicencryptall();
    const std::string scrambled = text(0) + text(1);
    EXPECT_NE(scrambled, plain);
    EXPECT_EQ(flags(0) | flags(1), 0u) << "scrambling marks nothing for a compile";
    kq_baseed_basicdecryptall();
    EXPECT_EQ(text(0) + text(1), plain);

    // An edit under autosave writes the scrambled text; the editor saw the plain one.
    kq_baseed_basicencryptall();
    kq_baseed_basicsetflagautosave(0);
    // No location is set, so autosave uses the module's name as the file. The file created here is
    // empty and counts as none, so the edit starts from the module's text.
    kq_filememory_directcreate("one");
    kq_baseed_editbasic(0);
    EXPECT_EQ(basic_dialogs.edited, std::vector<std::string>{"Hello, world 42\n"});
    const std::string file = readfile("one");
    // The string scrambled holds both modules, and the file lacks its last line break. Adding the
    // break back and cutting scrambled to size + 1 characters compares the file with the first
    // module alone; this relies on that line break staying unscrambled.
    EXPECT_EQ(file + "\n", scrambled.substr(0, file.size() + 1));
    EXPECT_NE(file, "Hello, world 42");
}

// One module exists, so 0 is the only valid index and 1 the first past the end. Getters must
// overwrite their outputs with zero or null, which is why these start with other values.
TEST_F(KqBaseedBasic, AccessorsOutOfRangeAnswerNothing)
{
    const int n = addbasic("module.zad", "");
    setobject(n, "bytes");
    kq_baseed_basicsetpos(n, 5, 6);
    for (int bad : {-1, 1, 1000}) {
        int32_t x = 9, y = 9;
        kq_baseed_basicgetpos(bad, &x, &y);
        EXPECT_EQ(x * 10 + y, 0) << bad;
        uint32_t size = 9;
        void* data = &size;
        kq_baseed_basicgetobject(bad, &size, &data);
        EXPECT_EQ(size, 0u);
        EXPECT_EQ(data, nullptr);
        EXPECT_EQ(kq_baseed_basicgetlevel(bad), nullptr);
        EXPECT_EQ(kq_baseed_getindexedbasic(bad), nullptr);
        EXPECT_EQ(kq_baseed_basicgetflagcompile(bad), 0);
        // These two calls return nothing to check. A write that went astray to module 0 would show
        // in its flags and level, compared after the loop.
        kq_baseed_basicsetflagcompile(bad);
        kq_baseed_basicsetlevel(bad, "x");
    }
    EXPECT_EQ(flags(n), 0u);
    EXPECT_EQ(kq_baseed_basicgetlevel(n), std::string(""));
    uint32_t size = 0;
    void* data = nullptr;
    kq_baseed_basicgetobject(n, &size, &data);
    EXPECT_EQ(std::string(static_cast<const char*>(data), size), "bytes");
}

TEST_F(KqBaseedBasic, FieldsKeep511CharactersAndFlagsTheirOwnBit)
{
    const int n = addbasic("Module.ZAD", "");
    kq_baseed_basicsetlevel(n, std::string(600, 'l').c_str());
    EXPECT_EQ(std::string(kq_baseed_basicgetlevel(n)), std::string(511, 'l'));
    // The lookup ignores case, as module.zad finds Module.ZAD, but it wants the whole name with
    // its extension.
    EXPECT_EQ(kq_baseed_getnamedbasic("module.zad"), kq_baseed_getindexedbasic(n));
    EXPECT_EQ(kq_baseed_getnamedbasic("module"), nullptr);
    // Passing 7 must set the one header bit and not mix the raw value into the flags; the exact
    // comparison below would show stray bits.
    kq_baseed_basicsetflagprecompiledheader(n, 7);
    kq_baseed_basicsetflagautosave(n);
    kq_baseed_basicsetflagrecompile(n);
    EXPECT_EQ(flags(n), uint32_t{KQ_BASEED_BASICPRECOMPILEDHEADER | KQ_BASEED_BASICAUTOSAVE | KQ_BASEED_BASICRECOMPILE});
    kq_baseed_basicsetflagprecompiledheader(n, 0);
    kq_baseed_basicresetflagautosave(n);
    EXPECT_EQ(flags(n), uint32_t{KQ_BASEED_BASICRECOMPILE});
    // The getters answer 1 or 0, not the masked bit: 1 * 10 + 0 = 10.
    EXPECT_EQ(kq_baseed_basicgetflagrecompile(n) * 10 + kq_baseed_basicgetflagautosave(n), 10);
}

// Makes the calls from a script: outputs have to land in the script's own variables, and the
// module's index is read from its variable n, which must be filled before a label runs.
TEST_F(KqBaseedBasic, ScriptsReadThePositionAndObjectBackAndSetTheHeaderFlagByValue)
{
    kq_tgel* gel = kq_zadasm_loadwith(R"(class main
dim n,int
dim x,int
dim y,int
dim size,int
dim data,void
dim v,int
label pos
  callcfunction kq_baseed_basicgetpos,n,x,y
  ret
label object
  callcfunction kq_baseed_basicgetobject,n,size,data
  ret
label header
  callcfunction kq_baseed_basicsetflagprecompiledheader,n,v
  ret
)",
                                      kq_baseed_ginstall);
    const int n = addbasic("module.zad", "");
    kq_baseed_basicsetpos(n, 12, 34);
    setobject(n, "abc");
    cell("main::n")->value.i = n;
    EXPECT_EQ(run(gel, "pos") + run(gel, "object"), "");
    EXPECT_EQ(cell("main::x")->value.i * 100 + cell("main::y")->value.i, 1234);
    EXPECT_EQ(cell("main::size")->value.i, 3);
    // The script receives the address the module itself holds, not that of a copy.
    EXPECT_EQ(cell("main::data")->value.p, reinterpret_cast<kq_ptrint>(ptr_tbaseed.basic[n].object));
    for (int value : {5, 0}) {
        cell("main::v")->value.i = value;
        EXPECT_EQ(run(gel, "header"), "");
        EXPECT_EQ(kq_baseed_basicgetflagprecompiledheader(n), value != 0 ? 1 : 0);
    }
}

} // namespace

namespace {

// The property window on the toolkit, used through the desk.
class KqBaseedWindowTest : public KqWinboxTest {
protected:
    void SetUp() override
    {
        KqWinboxTest::SetUp();
        ASSERT_EQ(installskin(), 0);
        use(kq_baseed_install, kq_baseed_uninstall);
    }

    // A press just inside the control at (x, y) units of the window, 300 by 79 units.
    static std::string presscontrol(int frame, int x, int y)
    {
        // Window units count double here, and the 6 goes three units in from the control's corner:
        // a control at (2, 2) is pressed at offset (10, 10).
        return press(frame, centredx(300, 2 * x + 6), centredy(79, 2 * y + 6));
    }
};

using KqBaseedProperty = KqBasicFixture<KqBaseedWindowTest>;

// Three backspaces (key 8) cut module.zad to "module." and txt completes it. With the closing key
// 13 that makes 7 keys, one a frame from frame 5 to 11, so the next press waits until frame 16.
TEST_F(KqBaseedProperty, TheWindowsControlsRenameFlagClearAndEditTheModule)
{
    const int n = addbasic("module.zad", "line 1\n");
    setobject(n, "object");
    basic_dialogs.edit = [](kq_twbtexteditor* doc) { kq_winbox_texteditorinsertline(doc, "line 2", -1, -1, -1); };
    // Typed keys arrive one a frame.
    script(presscontrol(3, 2, 2) + "5 desk keys 8 8 8 type \"txt\" keys 13\n" + presscontrol(16, 2, 50) +
           presscontrol(19, 64, 50) + presscontrol(22, 222, 67) + presscontrol(25, 278, 54) + pressclose(28, 300, 79));
    // The window takes its input while this call runs, so the script, the edit hook and the object
    // must be in place before it.
    kq_baseed_basicproperty(n);
    EXPECT_EQ(std::string(kq_winbox_texteditorgetname(kq_baseed_getindexedbasic(n))), "module.txt");
    EXPECT_EQ(flags(n), uint32_t{KQ_BASEED_BASICCOMPILE | KQ_BASEED_BASICPRECOMPILEDHEADER | KQ_BASEED_BASICRECOMPILE});
    EXPECT_EQ(ptr_tbaseed.basic[n].object, nullptr) << "object code removed";
    EXPECT_EQ(text(n), "line 1\nline 2\n") << "edited";
}

} // namespace
