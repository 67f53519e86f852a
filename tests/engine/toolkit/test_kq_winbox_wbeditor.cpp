// The window editor's design as files and source: the resource file written and read back, damaged
// files, the generated C and script sections, and the normalisation of controls.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/kq_str.h"
#include "engine/toolkit/kq_winbox_wbeditor.h"
#include "tests/engine/toolkit/kq_geltools_fixture.h"
#include "tests/engine/toolkit/kq_winbox_fixture.h"
#include "tests/support/kq_consolering.h"

namespace {

// Name of the in-memory file that saved() and load() share. Each of them registers it at the start
// and uninstalls it before returning, so the name is free again for the next call.
constexpr char kFile[] = "design.rsc";

// Holds one design per test. Tests fill it with add() or load(), turn it into text with saved() or
// section(), and compare that text or read it back.
class WbeditorFile : public KqWinboxTest {
protected:
    // Owns its control array. Tests that reuse the design free the controls or reset it first, and
    // TearDown frees what is left.
    kq_twbeditordesign design{};

    void SetUp() override
    {
        KqWinboxTest::SetUp();
        // Reset puts in the starting values the tests rely on, a size of 256 by 128 and no
        // controls. The zeroed struct alone would not give that size.
        kq_winbox_wbeditorreset(&design);
    }
    void TearDown() override
    {
        // Runs before the base fixture is torn down, so the controls are released while the
        // toolkit the base set up is still there.
        kq_winbox_wbeditorfreeressources(&design);
        KqWinboxTest::TearDown();
    }

    // Appends one control, types the given texts into its fields and normalises it. The result
    // refers to the element inside the design's own array, so a change made through it changes the
    // design.
    static kq_twbeditorressource& add(kq_twbeditordesign& d, uint32_t type, int x, int y,
                                      std::initializer_list<std::pair<int, const char*>> fields)
    {
        const int i = kq_winbox_wbeditoraddressource(&d, nullptr);
        kq_twbeditorressource& c = d.ressource[i];
        // The type has to be set before the normalisation below, because the type decides which
        // fields get defaults and which are emptied.
        c.type = type;
        c.x = x;
        c.y = y;
        for (const auto& [field, text] : fields) kq_str_copy(c.field[field], text);
        // Comes after the copies so that typed texts take precedence and defaults go only into
        // used fields left empty. A text typed into a field the type does not use is lost here.
        kq_winbox_wbeditornormalise(&c);
        return c;
    }

    // The window of the two-control example.
    void example()
    {
        // The values here appear literally in the expected text of the whole-file test, so the two
        // must change together. The menu name stays empty, which the generated calls show as a 0
        // argument.
        kq_str_copy(design.windowname, "Demo");
        kq_str_copy(design.ptrwindowname, "win");
        kq_str_copy(design.bitmapname, "pic");
        design.sizex = 120;
        design.sizey = 60;
        // 3 is 1 + 2, written in the sources as the no-header flag joined with the lock-x flag.
        design.flags = 3;
        // The comparison and shortcut fields are not given, so normalisation sets both to "0", and
        // they show up that way in the saved file.
        add(design, 1, 4, 6,
            {{KQ_WBEDITOR_NAME, "Check"}, {KQ_WBEDITOR_TEXTFIELD, "Sound"}, {KQ_WBEDITOR_MASK, "1"},
             {KQ_WBEDITOR_LONG, "&sound"}});
        // Bitmap and both sizes are left to their "0" default, while the typed shortcut 13 stays.
        add(design, 3, 10, 20, {{KQ_WBEDITOR_NAME, "Ok"}, {KQ_WBEDITOR_TEXTFIELD, "Ok"}, {KQ_WBEDITOR_SHORTCUT, "13"}});
    }

    // Saves a design to memory and returns the exact bytes. It takes the design as a parameter and
    // leaves it unchanged, so a test can go on using it.
    static std::string saved(const kq_twbeditordesign& d)
    {
        // The file has to be registered in memory before the save, so that the writer finds it
        // there and nothing goes to disk.
        kq_filememory_directcreate(kFile);
        EXPECT_EQ(kq_winbox_wbeditorsave(&d, kFile), 0);
        void* data = nullptr;
        int size = 0;
        kq_filememory_getbuffer(kFile, &data, &size);
        // The string takes its own copy with the explicit size before the uninstall below gives
        // the buffer up.
        std::string bytes(static_cast<const char*>(data), static_cast<size_t>(size));
        kq_filememory_uninstall(kFile);
        return bytes;
    }

    // Loads the bytes into the design as the editor does: controls freed first. Bytes without the
    // start statement (in any case) hold no design: -1.
    void load(const std::string& bytes)
    {
        kq_winbox_wbeditorfreeressources(&design);
        kq_filememory_directinstall(kFile, bytes.data(), static_cast<int>(bytes.size()));
        std::string lower = bytes;
        // The parameter is unsigned char because std::tolower is undefined for negative values,
        // which a plain char can hold.
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        // The expected result is worked out from the bytes themselves, so one helper serves whole,
        // damaged and cut files. A file cut inside the opening comment has no start statement and
        // must give -1, and one cut just after that statement must give 0.
        const int expected = lower.find("wbeditor_start(") != std::string::npos ? 0 : -1;
        EXPECT_EQ(kq_winbox_wbeditorload(kFile, &design), expected);
        kq_filememory_uninstall(kFile);
    }

    // Runs one section writer alone on an empty string, for tests that look at a single part of
    // the file without going through the file layer.
    static std::string section(void (*write)(const kq_twbeditordesign*, std::string&), const kq_twbeditordesign& d)
    {
        std::string out;
        write(&d, out);
        return out;
    }
};

// The width counts the equals signs alone. The comment marks and their spaces add six characters,
// so rule(103) is a line of 109 characters plus the newline.
std::string rule(int width)
{
    return "/* " + std::string(width, '=') + " */\n";
}

// The resource section's head up to the control count, of a design with the given items.
std::string head(const std::string& version, const std::string& flagline)
{
    // Both sizes lie outside the accepted range on purpose: 3 must load as 8 and 2147483647 as
    // 1024. The flag line is passed in whole, and the caller adds the control count and the
    // blocks.
    return "wbeditor_start(" + version + ")\nwbeditor_sizex(3)\nwbeditor_sizey(2147483647)\n" + flagline +
           "wbeditor_windowname(\"Title\")\nwbeditor_ptrwindowname(\"w\")\nwbeditor_menuname(\"\")\n"
           "wbeditor_bitmapname(\"b\")\n";
}

// One control as the file holds it, in the order the writer uses: 4 lines for type, position and
// name, then 18 text fields, 22 lines in all. The load test divides by that number.
std::string block(int type, const std::string& name)
{
    std::string text = "wbeditor_resourcetype(" + std::to_string(type) + ")\nwbeditor_resourceposx(5)\n"
                       "wbeditor_resourceposy(-7)\nwbeditor_resourcename(\"" + name + "\")\n";
    // Each field's value is its own statement word, so a text that lands in the wrong field is
    // noticed: the mask field must read "mask".
    for (const char* word : {"text", "bitmap", "sizex", "sizey", "min", "max", "ptrmin", "ptrmax", "mask", "comp",
                             "long", "char", "inertia", "alpha", "red", "green", "blue", "shortcut"})
        text += std::string("wbeditor_resource") + word + "(\"" + word + "\")\n";
    return text;
}

TEST_F(WbeditorFile, TheWholeFileOfATwoControlDesign)
{
    example();
    // A control writes all its statements, including the empty ones. Fields the type does not use
    // appear as "", while used fields left blank show their default, such as the button's bitmap
    // "0".
    const std::string resource =
        rule(103) + "/* Window editor resource */\n" + rule(103) +
        "\nwbeditor_start(0x00001900)\nwbeditor_sizex(120)\nwbeditor_sizey(60)\nwbeditor_flag(3)\n"
        "wbeditor_windowname(\"Demo\")\nwbeditor_ptrwindowname(\"win\")\nwbeditor_menuname(\"\")\n"
        "wbeditor_bitmapname(\"pic\")\nwbeditor_nbresource(2)\n\n"
        "wbeditor_resourcetype(1)\nwbeditor_resourceposx(4)\nwbeditor_resourceposy(6)\n"
        "wbeditor_resourcename(\"Check\")\n"
        "wbeditor_resourcetext(\"Sound\")\nwbeditor_resourcebitmap(\"\")\nwbeditor_resourcesizex(\"\")\n"
        "wbeditor_resourcesizey(\"\")\nwbeditor_resourcemin(\"\")\nwbeditor_resourcemax(\"\")\n"
        "wbeditor_resourceptrmin(\"\")\nwbeditor_resourceptrmax(\"\")\nwbeditor_resourcemask(\"1\")\n"
        "wbeditor_resourcecomp(\"0\")\nwbeditor_resourcelong(\"&sound\")\nwbeditor_resourcechar(\"\")\n"
        "wbeditor_resourceinertia(\"\")\nwbeditor_resourcealpha(\"\")\nwbeditor_resourcered(\"\")\n"
        "wbeditor_resourcegreen(\"\")\nwbeditor_resourceblue(\"\")\nwbeditor_resourceshortcut(\"0\")\n\n"
        "wbeditor_resourcetype(3)\nwbeditor_resourceposx(10)\nwbeditor_resourceposy(20)\n"
        "wbeditor_resourcename(\"Ok\")\n"
        "wbeditor_resourcetext(\"Ok\")\nwbeditor_resourcebitmap(\"0\")\nwbeditor_resourcesizex(\"0\")\n"
        "wbeditor_resourcesizey(\"0\")\nwbeditor_resourcemin(\"\")\nwbeditor_resourcemax(\"\")\n"
        "wbeditor_resourceptrmin(\"\")\nwbeditor_resourceptrmax(\"\")\nwbeditor_resourcemask(\"\")\n"
        "wbeditor_resourcecomp(\"\")\nwbeditor_resourcelong(\"\")\nwbeditor_resourcechar(\"\")\n"
        "wbeditor_resourceinertia(\"\")\nwbeditor_resourcealpha(\"\")\nwbeditor_resourcered(\"\")\n"
        "wbeditor_resourcegreen(\"\")\nwbeditor_resourceblue(\"\")\nwbeditor_resourceshortcut(\"13\")\n\n"
        "wbeditor_end()\n\n";
    // Each control gives one creation call and one empty if block inside the loop. The check box
    // passes mask 1, comparison 0 and &sound after its position, and the button ends with its
    // shortcut 13.
    const std::string csection =
        rule(77) + "/* C source of the window */\n" + rule(77) +
        "\n  kq_twbwindow *win;\n  kq_tbitmap *pic;\n  kq_int x,y;\n\n"
        "  pic=kq_winbox_windowcreatebitmap(\"Demo\",120,60,0,kq_winbox_getcolor1(),kq_winbox_getcolor2(),"
        "kq_winbox_getcolor3());\n"
        "  win=kq_winbox_windowcreate(\"Demo\",pic,0,kq_wbwindow_flagnoheader|kq_wbwindow_flaglockposx,-1,-1);\n\n"
        "  kq_winbox_windowcreatecheckboxressource(win,\"Check\",\"Sound\",4,6,1,0,&sound,0);\n"
        "  kq_winbox_windowcreatebuttonressource(win,\"Ok\",\"Ok\",0,10,20,0,0,13);\n\n"
        "  x=-1;\n  y=-1;\n  do\n  {\n    kq_keyboard_inkey();\n"
        "    if(kq_winbox_windowtestressource(win,\"Check\")!=0)\n    {\n    }\n"
        "    if(kq_winbox_windowtestressource(win,\"Ok\")!=0)\n    {\n    }\n"
        "    kq_winbox_windowdisplay(win);\n  }while(kq_winbox_windowtest(win,&x,&y)!=-1);\n\n"
        "  kq_winbox_windowkill(win);\n\n";
    // The same window in script form: texts carry the string:: prefix, and control calls go
    // through win-> in place of a first window argument. The closing test passes x and y without
    // an ampersand.
    const std::string scriptsection =
        rule(79) + "/* Script source of the window */\n" + rule(79) +
        "\n  dim win,kq_twbwindow:useclass win,kq_winbox\n  dim pic,kq_tbitmap\n  dim x,int\n  dim y,int\n\n"
        "  pic=kq_winbox::windowcreatebitmap(string::\"Demo\",120,60,0,kq_winbox::getcolor1(),"
        "kq_winbox::getcolor2(),kq_winbox::getcolor3())\n"
        "  win=kq_winbox::windowcreate(string::\"Demo\",pic,0,kq_wbwindow_flagnoheader|kq_wbwindow_flaglockposx,"
        "-1,-1)\n\n"
        "  win->windowcreatecheckboxressource(string::\"Check\",string::\"Sound\",4,6,1,0,&sound,0)\n"
        "  win->windowcreatebuttonressource(string::\"Ok\",string::\"Ok\",0,10,20,0,0,13)\n\n"
        "  x=-1\n  y=-1\n  do\n    kq_keyboard::inkey()\n"
        "    if(win->windowtestressource(string::\"Check\"),!=,0)\n    endif\n"
        "    if(win->windowtestressource(string::\"Ok\"),!=,0)\n    endif\n"
        "    win->windowdisplay()\n  loopwhile(win->windowtest(x,y),!=,-1)\n\n  win->windowkill()\n";
    // Comparing the joined text also fixes the order of the sections in the file: resource, C,
    // script.
    EXPECT_EQ(saved(design), resource + csection + scriptsection);
}

// Even without controls the section writes a count of 0 and the end statement, and it shows the
// size a reset design starts with.
TEST_F(WbeditorFile, AnEmptyDesignsResourceSection)
{
    EXPECT_EQ(section(kq_winbox_wbeditorressourcesection, design),
              rule(103) + "/* Window editor resource */\n" + rule(103) +
                  "\nwbeditor_start(0x00001900)\nwbeditor_sizex(256)\nwbeditor_sizey(128)\nwbeditor_flag(0)\n"
                  "wbeditor_windowname(\"\")\nwbeditor_ptrwindowname(\"\")\nwbeditor_menuname(\"\")\n"
                  "wbeditor_bitmapname(\"\")\nwbeditor_nbresource(0)\n\nwbeditor_end()\n\n");
}

// Everything comes back but a size below 8, which reads as 8.
TEST_F(WbeditorFile, ASavedDesignReadsBackEqual)
{
    example();
    kq_str_copy(design.menuname, "bar");
    // The save writes 4 as it stands; the loader is what raises it to 8, as checked below.
    design.sizey = 4;
    design.flags = 6;
    // A negative x checks that the sign survives the round trip, and the typed "2" replaces this
    // type's default of "10 (fast)".
    add(design, 13, -3, 400, {{KQ_WBEDITOR_NAME, "Scroll"}, {KQ_WBEDITOR_COMP, "2"}});
    const std::string bytes = saved(design);
    // Copied by value, because the reset and load below replace the design's own controls.
    const std::vector<kq_twbeditorressource> controls(design.ressource, design.ressource + design.nbressource);
    // Clears the old values first, so that a match afterwards can only come from the file.
    kq_winbox_wbeditorreset(&design);
    load(bytes);
    EXPECT_EQ(design.sizex, 120);
    EXPECT_EQ(design.sizey, 8);
    EXPECT_EQ(design.flags, 6);
    EXPECT_STREQ(design.windowname, "Demo");
    EXPECT_STREQ(design.ptrwindowname, "win");
    EXPECT_STREQ(design.menuname, "bar");
    EXPECT_STREQ(design.bitmapname, "pic");
    ASSERT_EQ(design.nbressource, static_cast<int>(controls.size()));
    // memcmp looks at the whole struct, including the bytes behind each text's terminator, so the
    // loader must reproduce those as well and not just the visible strings.
    for (size_t i = 0; i < controls.size(); ++i)
        EXPECT_EQ(std::memcmp(&design.ressource[i], &controls[i], sizeof(kq_twbeditorressource)), 0) << i;
}

// Hand-made files: old versions have no flags, sizes are kept within 8 and 1024, statement words
// match in any case, other lines are skipped, counts are cut to the bytes present and unknown
// types keep their texts.
TEST_F(WbeditorFile, EditedFilesLoadWithinBounds)
{
    // Version 0x1000 is below the 0x1900 the writer puts out, so the flag value 7 is read past and
    // the flags stay 0.
    const std::string old = head("0x00001000", "wbeditor_flag(7)\n") + "wbeditor_nbresource(0)\n";
    load(old);
    EXPECT_EQ(design.flags, 0);
    EXPECT_EQ(design.sizex, 8);
    EXPECT_EQ(design.sizey, 1024);
    EXPECT_STREQ(design.windowname, "Title");

    // 6400 is 0x1900 in decimal, so both notations must be understood as the same version. The
    // flags are not range-checked: -1 comes back as -1.
    const std::string upper = "WBEDITOR_START(6400)\nsomething else(1)\nWBeditor_SizeX(40)\n// note\n"
                              "wbeditor_sizey(50)\n"
                              "wbeditor_flag(-1)\n";
    load(upper);
    EXPECT_EQ(design.sizex, 40);
    EXPECT_EQ(design.sizey, 50);
    EXPECT_EQ(design.flags, -1);

    const std::string odd99 = block(99, "odd");
    // The block is 674 bytes long, and 674 / 22 gives 30, so the count of 2147483647 is cut to 30
    // controls. The first of them receives the block's statements.
    load(head("6400", "wbeditor_flag(2)\n") + "wbeditor_nbresource(2147483647)\n" + odd99);
    ASSERT_EQ(design.nbressource, static_cast<int>(odd99.size() / 22)) << "one line of a block is at least a byte";
    kq_twbeditorressource& odd = design.ressource[0];
    EXPECT_EQ(odd.type, 99u);
    EXPECT_EQ(odd.x, 5);
    EXPECT_EQ(odd.y, -7);
    // Type 99 has no field table to go by, so normalising must neither fill in nor empty anything,
    // and the type name is an empty string.
    kq_winbox_wbeditornormalise(&odd);
    EXPECT_STREQ(odd.field[KQ_WBEDITOR_NAME], "odd");
    EXPECT_STREQ(odd.field[KQ_WBEDITOR_MASK], "mask");
    EXPECT_STREQ(kq_winbox_wbeditortypename(odd.type), "");

    // 600 characters are more than a text field can hold, so the loader has to cut the name and
    // leave room for the terminator. The count of -4 becomes 0, and the block after it makes no
    // control.
    const std::string longtext(600, 'x');
    load(head("6400", "wbeditor_flag(1)\n") + "wbeditor_bitmapname(\"" + longtext + "\")\nwbeditor_nbresource(-4)\n" +
         block(0, longtext));
    EXPECT_LT(std::strlen(design.bitmapname), static_cast<size_t>(KQ_WBEDITOR_TEXTSIZE));
    EXPECT_EQ(design.nbressource, 0);
}

// A file cut anywhere loads what came before the cut, with no more controls than its bytes could
// hold; a file cut in the third of five controls keeps five controls, the rest zeroed.
TEST_F(WbeditorFile, AFileCutAtEveryStatementLoadsCleanly)
{
    // Gives the controls types 0 to 4 and names c0 to c4. The temporary string behind c_str()
    // lives until the whole add() call is finished, which is long enough for the copy.
    for (int i = 0; i < 5; ++i)
        add(design, static_cast<uint32_t>(i), i, i, {{KQ_WBEDITOR_NAME, ("c" + std::to_string(i)).c_str()}});
    const std::string bytes = saved(design);
    // The name is the fourth line of a block, so a cut right after it leaves the third control
    // with type, position and name but no texts.
    const size_t third = bytes.find("wbeditor_resourcename(\"c2\")");
    ASSERT_NE(third, std::string::npos);
    // Walks from one newline to the next and keeps the newline, so each piece ends on a whole
    // line. The first pieces stop before the start statement, and load() expects -1 for them.
    for (size_t cut = bytes.find('\n'); cut < bytes.find("wbeditor_end"); cut = bytes.find('\n', cut + 1)) {
        // Starts each round from an empty design, so controls from the previous, shorter piece
        // cannot be counted in this one.
        kq_winbox_wbeditorreset(&design);
        load(bytes.substr(0, cut + 1));
        ASSERT_LE(design.nbressource, 5) << cut;
    }
    kq_winbox_wbeditorreset(&design);
    load(bytes.substr(0, bytes.find('\n', third) + 1));
    // The count statement still says 5. Two whole blocks and four lines follow it, far more than
    // the 5 times 22 bytes needed to let that count stand.
    ASSERT_EQ(design.nbressource, 5);
    EXPECT_EQ(design.ressource[2].type, 2u);
    EXPECT_STREQ(design.ressource[2].field[KQ_WBEDITOR_NAME], "c2");
    EXPECT_STREQ(design.ressource[2].field[KQ_WBEDITOR_TEXTFIELD], "");
    // The shortcut is the last line of a block, so this shows that the control before the cut was
    // read to its end.
    EXPECT_STREQ(design.ressource[1].field[KQ_WBEDITOR_SHORTCUT], "0");
    const kq_twbeditorressource zero{};
    for (int i = 3; i < 5; ++i) EXPECT_EQ(std::memcmp(&design.ressource[i], &zero, sizeof(zero)), 0) << i;
}

// A save that cannot be written keeps the old file and says so.
TEST_F(WbeditorFile, AFailedSaveIsReportedAndChangesNothing)
{
    // The console has to be installed before the save, because the failure message is read from
    // its last row.
    use(kq_console_install, kq_console_uninstall);
    // The path lies in a directory that is not there and no memory file is registered under it, so
    // the file cannot be opened.
    EXPECT_EQ(kq_winbox_wbeditorsave(&design, "/nowhere/x.rsc"), -1);
    EXPECT_EQ(kq_consolerow(KQ_CONSOLE_ROWS - 1), "Window editor could not save /nowhere/x.rsc");
    EXPECT_EQ(kq_console_getring()->color[KQ_CONSOLE_ROWS - 1], 0x8000);
}

// One design with at most one control, and the texts its sources must and must not hold. The texts
// are looked up in the C and script sections joined together.
struct SourceCase {
    const char* what;
    const char* menu;
    const char* window;
    int flags;
    uint32_t type; // of the one control; KQ_WBEDITOR_NBTYPE for none
    std::vector<std::string> present;
    std::vector<std::string> absent;
};

TEST_F(WbeditorFile, TheGeneratedSourceFollowsTheDesign)
{
    // In both loops the display call follows the key call directly, so these texts match only when
    // no control test stands between them.
    const std::string loop = "  do\n  {\n    kq_keyboard_inkey();\n    kq_winbox_windowdisplay(w);\n  }while(";
    const std::string scriptloop = "  do\n    kq_keyboard::inkey()\n    w->windowdisplay()\n  loopwhile(";
    // Flags add up from 1 for no header, 2 for lock x and 4 for lock y, so 5 names the first and
    // last, and 8 sets none of them and gives the "none" name. Type 99 still gets its if test but
    // no creation call; the comma after "c" in the absent texts tells the two apart. The scroller
    // row shows defaults written unquoted, exactly as the field holds them.
    const SourceCase cases[] = {
        {"no menu", "", "w", 0, KQ_WBEDITOR_NBTYPE,
         {",0,kq_winbox_getcolor1()", "(\"T\",b,0,kq_wbwindow_flagnone,-1,-1);", "(string::\"T\",b,0,"},
         {"kq_twinboxmenu"}},
        {"menu", "m", "w", 7, KQ_WBEDITOR_NBTYPE,
         {"  kq_twinboxmenu *m;\n", "  dim m,kq_twinboxmenu\n", ",m,kq_winbox_getcolor1()",
          ",m,kq_wbwindow_flagnoheader|kq_wbwindow_flaglockposx|kq_wbwindow_flaglockposy,-1,-1"},
         {}},
        {"flags 5", "", "w", 5, KQ_WBEDITOR_NBTYPE, {",kq_wbwindow_flagnoheader|kq_wbwindow_flaglockposy,-1,-1)"}, {}},
        {"flags without a window bit", "", "w", 8, KQ_WBEDITOR_NBTYPE, {",kq_wbwindow_flagnone,-1,-1)"}, {}},
        {"no controls", "", "w", 0, KQ_WBEDITOR_NBTYPE, {loop, scriptloop}, {"windowtestressource"}},
        {"empty names", "", "", 0, KQ_WBEDITOR_NBTYPE,
         {"  kq_twbwindow *;\n", "  dim ,kq_twbwindow:useclass ,kq_winbox\n"}, {}},
        {"type 99", "", "w", 0, 99,
         {"    if(kq_winbox_windowtestressource(w,\"c\")!=0)\n",
          "    if(w->windowtestressource(string::\"c\"),!=,0)\n"},
         {"ressource(w,\"c\",", "ressource(string::\"c\",string::"}},
        {"scroller", "", "w", 0, 14,
         {"  kq_winbox_windowcreatevscrollerressource(w,\"c\",\"\",1,2,&valuemin,&valuemax,10 (fast),&value,"
          "&inertia,0);\n",
          "  w->windowcreatevscrollerressource(string::\"c\",string::\"\",1,2,&valuemin,&valuemax,10 (fast),&value,"
          "&inertia,0)\n"},
         {}},
        {"invisible button", "", "w", 0, 4, {"(w,\"c\",\"\",0,1,2,16,16,0);"}, {}},
    };
    for (const SourceCase& c : cases) {
        SCOPED_TRACE(c.what);
        kq_winbox_wbeditorreset(&design);
        kq_str_copy(design.windowname, "T");
        kq_str_copy(design.ptrwindowname, c.window);
        kq_str_copy(design.menuname, c.menu);
        kq_str_copy(design.bitmapname, "b");
        design.flags = c.flags;
        // The type count itself is no valid type, so it can stand for a design without controls.
        if (c.type != KQ_WBEDITOR_NBTYPE) add(design, c.type, 1, 2, {{KQ_WBEDITOR_NAME, "c"}});
        const std::string source = section(kq_winbox_wbeditorcsection, design) +
                                   section(kq_winbox_wbeditorscriptsection, design);
        for (const std::string& text : c.present) EXPECT_NE(source.find(text), std::string::npos) << text;
        for (const std::string& text : c.absent) EXPECT_EQ(source.find(text), std::string::npos) << text;
    }
}

// Lines are never cut, however long the fields.
TEST_F(WbeditorFile, LongFieldsMakeWholeLines)
{
    // 511 characters plus the terminator make 512 bytes, and the test expects such a name to be
    // stored uncut.
    const std::string name(511, 'n');
    add(design, 5, 0, 0, {{KQ_WBEDITOR_NAME, name.c_str()}, {KQ_WBEDITOR_TEXTFIELD, name.c_str()},
                          {KQ_WBEDITOR_MIN, name.c_str()}, {KQ_WBEDITOR_MAX, name.c_str()}});
    const std::string source = section(kq_winbox_wbeditorcsection, design);
    // Four such fields put more than 2044 characters on one line, so a writer with a fixed line
    // buffer would fail here. The call opens with a bare comma because the window's pointer name
    // was left empty.
    EXPECT_NE(source.find("(,\"" + name + "\",\"" + name + "\",0,0,5," + name + "," + name + ",&value,0);\n"),
              std::string::npos);
    EXPECT_NE(saved(design).find("wbeditor_resourcename(\"" + name + "\")\n"), std::string::npos);
}

// The texts typed into a blank control of this type, and what its fields must hold after one
// normalisation.
struct NormaliseCase {
    uint32_t type;
    std::vector<std::pair<int, const char*>> typed;
    std::vector<std::pair<int, const char*>> expected; // every other field empty
};

// Defaults fill used fields, unused ones are emptied; the text is kept, and a simple button's
// bitmap stays as typed.
TEST_F(WbeditorFile, NormalisationDefaultsUsedFieldsAndEmptiesTheOthers)
{
    // The cases mix three outcomes. Type 0 loses the mask "3" it does not use, type 9 keeps the
    // typed height "9" and gets the default width "64", and type 4 keeps its text although a blank
    // one would stay blank.
    const NormaliseCase cases[] = {
        {0,
         {{KQ_WBEDITOR_MASK, "3"}},
         {{KQ_WBEDITOR_NAME, "Name"}, {KQ_WBEDITOR_TEXTFIELD, "Text"}, {KQ_WBEDITOR_SHORTCUT, "0"}}},
        {1, {}, {{KQ_WBEDITOR_NAME, "Name"}, {KQ_WBEDITOR_TEXTFIELD, "Text"}, {KQ_WBEDITOR_MASK, "0"},
                 {KQ_WBEDITOR_COMP, "0"}, {KQ_WBEDITOR_LONG, "&value"}, {KQ_WBEDITOR_SHORTCUT, "0"}}},
        {9, {{KQ_WBEDITOR_MASK, "3"}, {KQ_WBEDITOR_SIZEY, "9"}},
         {{KQ_WBEDITOR_NAME, "Name"}, {KQ_WBEDITOR_SIZEX, "64"}, {KQ_WBEDITOR_SIZEY, "9"},
          {KQ_WBEDITOR_SHORTCUT, "0"}}},
        {15, {{KQ_WBEDITOR_BITMAP, "icon"}, {KQ_WBEDITOR_CHAR, "c"}},
         {{KQ_WBEDITOR_NAME, "Name"}, {KQ_WBEDITOR_BITMAP, "icon"}, {KQ_WBEDITOR_SIZEX, "0"}, {KQ_WBEDITOR_SIZEY, "0"},
          {KQ_WBEDITOR_SHORTCUT, "0"}}},
        {4, {{KQ_WBEDITOR_TEXTFIELD, "kept"}},
         {{KQ_WBEDITOR_NAME, "Name"}, {KQ_WBEDITOR_TEXTFIELD, "kept"}, {KQ_WBEDITOR_BITMAP, "0"},
          {KQ_WBEDITOR_SIZEX, "16"}, {KQ_WBEDITOR_SIZEY, "16"}, {KQ_WBEDITOR_SHORTCUT, "0"}}},
        {13, {}, {{KQ_WBEDITOR_NAME, "Name"}, {KQ_WBEDITOR_PTRMIN, "&valuemin"}, {KQ_WBEDITOR_PTRMAX, "&valuemax"},
                  {KQ_WBEDITOR_COMP, "10 (fast)"}, {KQ_WBEDITOR_LONG, "&value"}, {KQ_WBEDITOR_INERTIA, "&inertia"},
                  {KQ_WBEDITOR_SHORTCUT, "0"}}},
        {8, {}, {{KQ_WBEDITOR_NAME, "Name"}, {KQ_WBEDITOR_TEXTFIELD, "Text"}, {KQ_WBEDITOR_ALPHA, "&alphavalue"},
                 {KQ_WBEDITOR_RED, "&redvalue"}, {KQ_WBEDITOR_GREEN, "&greenvalue"}, {KQ_WBEDITOR_BLUE, "&bluevalue"},
                 {KQ_WBEDITOR_SHORTCUT, "0"}}},
        {16,
         {},
         {{KQ_WBEDITOR_NAME, "Name"}, {KQ_WBEDITOR_SIZEX, "64"}, {KQ_WBEDITOR_CHAR, "name"},
          {KQ_WBEDITOR_SHORTCUT, "0"}}},
    };
    for (const NormaliseCase& c : cases) {
        SCOPED_TRACE(c.type);
        kq_twbeditorressource control{};
        control.type = c.type;
        for (const auto& [field, text] : c.typed) kq_str_copy(control.field[field], text);
        kq_winbox_wbeditornormalise(&control);
        // Goes over all fields and not just the listed ones. The expected text starts empty, so a
        // field missing from the list fails if anything is left in it.
        for (int f = 0; f < KQ_WBEDITOR_NBFIELD; ++f) {
            std::string expected;
            for (const auto& [field, text] : c.expected)
                if (field == f) expected = text;
            EXPECT_EQ(control.field[f], expected) << "field " << f;
        }
    }
}

// A check box turned into a box and back has lost what it had typed in the fields a box does not use.
TEST_F(WbeditorFile, ChangingTheTypeAndBackDefaultsTheFieldsAgain)
{
    kq_twbeditorressource& c =
        add(design, 1, 0, 0, {{KQ_WBEDITOR_MASK, "3"}, {KQ_WBEDITOR_COMP, "2"}, {KQ_WBEDITOR_LONG, "&x"}});
    // Confirms that the typed mask survived the first normalisation; without this the "0" below
    // would prove nothing.
    EXPECT_STREQ(c.field[KQ_WBEDITOR_MASK], "3");
    c.type = 9;
    // Type 9 uses neither mask, comparison nor value pointer, so this call empties all three and
    // fills in a width of "64".
    kq_winbox_wbeditornormalise(&c);
    c.type = 1;
    // The three fields are now blank and get their defaults, "0", "0" and "&value". The width that
    // came from the box is unused again and must be emptied.
    kq_winbox_wbeditornormalise(&c);
    EXPECT_STREQ(c.field[KQ_WBEDITOR_MASK], "0");
    EXPECT_STREQ(c.field[KQ_WBEDITOR_COMP], "0");
    EXPECT_STREQ(c.field[KQ_WBEDITOR_LONG], "&value");
    EXPECT_STREQ(c.field[KQ_WBEDITOR_SIZEX], "");
}

// The script section compiles as generated against the standard header: the module scopes its calls
// and methods go through, and the flag names, are declared there.
class WbeditorCompile : public KqGeltoolsTest {};

TEST_F(WbeditorCompile, TheGeneratedScriptSectionCompilesWithTheStandardHeader)
{
    // 0 produces the single "none" flag name and 3 produces two names joined with a bar, so both
    // forms go through the compiler.
    for (int32_t flags : {0, 3}) {
        SCOPED_TRACE(flags);
        // A local design has no fixture to clean it up, so the loop frees its controls itself once
        // the source is written.
        kq_twbeditordesign design{};
        kq_winbox_wbeditorreset(&design);
        kq_str_copy(design.windowname, "Demo");
        kq_str_copy(design.ptrwindowname, "win");
        kq_str_copy(design.bitmapname, "pic");
        design.flags = flags;
        const int i = kq_winbox_wbeditoraddressource(&design, nullptr);
        design.ressource[i].type = KQ_WBEDITOR_BUTTON;
        kq_str_copy(design.ressource[i].field[KQ_WBEDITOR_NAME], "Ok");
        kq_winbox_wbeditornormalise(&design.ressource[i]);
        // The string goes in already holding the entry label, and "end 0" is added at install
        // time. The generated section has neither, and together they make a whole program.
        std::string source = "label main\n";
        kq_winbox_wbeditorscriptsection(&design, source);
        kq_winbox_wbeditorfreeressources(&design);
        install("window.zad", source + "\nend 0\n");
        // The output file is registered in memory before compiling, so the compiler writes there
        // and its size can be checked afterwards.
        kq_filememory_directcreate("window.gex");
        kq_geltools_setflag(0);
        kq_geltools_includegel("window.zad");
        kq_geltools_compilegel("window.gex");
        // The console text is added to the failure message, so a failed compile shows the
        // compiler's own errors.
        EXPECT_EQ(kq_geltools_getnberrorfound(), 0) << console();
        // An error count of 0 would also be seen if nothing had been compiled, so the output must
        // hold something too.
        EXPECT_GT(kq_file_getsize("window.gex"), 0);
        kq_filememory_uninstall("window.gex");
        kq_filememory_uninstall("window.zad");
        // Both files and the console text go before the next flags value, so the second round
        // reports just its own messages.
        clearconsole();
    }
}

} // namespace
