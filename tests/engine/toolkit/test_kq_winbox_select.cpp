// The toolkit's selection list and the hooks that replace its dialogs.
#include "engine/toolkit/kq_winbox_select.h"

#include <string>

#include "engine/kernel/kq_plugin.h"
#include "tests/support/kq_zad_test.h"

namespace {

class WinboxSelectTest : public KqZadTest {
protected:
    void SetUp() override
    {
        KqZadTest::SetUp();
        use([] {}, kq_winbox_freeselect);
    }
};

// What a selection hook was handed, and the id it gives back.
std::string hooktitle, hooktext;
int hookx, hooky, hookflags;

int select_hook(kq_tgelcontainer*, kq_tplugin*)
{
    hooktitle = static_cast<const char*>(kq_plugin_callbackgetvoidparameter(0));
    hooktext = static_cast<const char*>(kq_plugin_callbackgetvoidparameter(2));
    hookx = kq_plugin_callbackgetintparameter(3);
    hooky = kq_plugin_callbackgetintparameter(4);
    hookflags = kq_plugin_callbackgetintparameter(5);
    kq_plugin_callbacksetintparameter(1, 77);
    return 2;
}

int listselect_hook(kq_tgelcontainer*, kq_tplugin*)
{
    hookx = kq_plugin_callbackgetintparameter(2);
    hooky = kq_plugin_callbackgetintparameter(3);
    hookflags = kq_plugin_callbackgetintparameter(4);
    kq_plugin_callbacksetintparameter(0, 55);
    return 1;
}

TEST_F(WinboxSelectTest, HooksAnswerForTheDialogsAndLeaveTheListAlone)
{
    for (const char* text : {"b", "A", "c"}) kq_winbox_addselect(10, text, 0);
    ASSERT_EQ(kq_winbox_getnbselect(), 3);

    kq_plugin_callbackinsert("kq_winbox_selectcb", select_hook);
    kq_plugin_callbackinsert("kq_winbox_listselectcb", listselect_hook);
    int32_t id = 0;
    char text[KQ_WINBOX_SELECTTEXTSIZE] = "typed";
    EXPECT_EQ(kq_winbox_select("Pick", &id, text, 3, 4, 1), 2);
    EXPECT_EQ(id, 77);
    EXPECT_EQ(hooktitle + "/" + hooktext, "Pick/typed");
    EXPECT_EQ(std::to_string(hookx) + "," + std::to_string(hooky) + "," + std::to_string(hookflags), "3,4,1");
    EXPECT_EQ(kq_winbox_listselect(&id, text, 5, 6, 0), 1);
    EXPECT_EQ(id, 55);
    EXPECT_EQ(std::to_string(hookx) + "," + std::to_string(hooky) + "," + std::to_string(hookflags), "5,6,0");
    EXPECT_EQ(kq_winbox_getnbselect(), 3);

    kq_plugin_callbackfree();
    id = 9;
    EXPECT_EQ(kq_winbox_select("Pick", &id, nullptr, -1, -1, 0), -1);
    EXPECT_EQ(id, 9);
    EXPECT_EQ(kq_winbox_getnbselect(), 0);
}

std::string addedtext;
int addedid;
int addselect_hook(kq_tgelcontainer*, kq_tplugin*)
{
    addedid = kq_plugin_callbackgetintparameter(0);
    addedtext = static_cast<const char*>(kq_plugin_callbackgetvoidparameter(1));
    return 0;
}

TEST_F(WinboxSelectTest, TheAddHookTakesTheEntryInsteadOfTheList)
{
    kq_plugin_callbackinsert("kq_winbox_addselectcb", addselect_hook);
    kq_winbox_addselect(12, "entry", 0x1F);
    EXPECT_EQ(addedid, 12);
    EXPECT_EQ(addedtext, "entry");
    EXPECT_EQ(kq_winbox_getnbselect(), 0);
}

} // namespace

#include "engine/toolkit/kq_winbox_window.h"
#include "tests/engine/toolkit/kq_winbox_fixture.h"
#include "tests/support/kq_zadasm.h"

namespace {

// The two dialogs driven through the desk.
class WinboxSelector : public KqWinboxTest {
protected:
    static constexpr int SX = 319, SY = 205; // the Selector's units
    static constexpr int LX = 177, LY = 96;  // the List selector's

    void SetUp() override
    {
        KqWinboxTest::SetUp();
        ASSERT_EQ(installskin(), 0);
        use([] {}, kq_winbox_freeselect);
    }

    // A press on row r of the Selector's list, or of the List selector's.
    static std::string pressrow(int frame, int r) { return press(frame, centredx(SX, 40), centredy(SY, 25 + 12 * r)); }
    static std::string presslistrow(int frame, int r)
    {
        return press(frame, centredx(LX, 40), centredy(LY, 13 + 12 * r));
    }
    static std::string pressselect(int frame) { return press(frame, centredx(SX, 590), centredy(SY, 394)); }
    static std::string pressinput(int frame) { return press(frame, centredx(SX, 40), centredy(SY, 392)); }

    static void fill(std::initializer_list<const char*> texts, int id = 10)
    {
        for (const char* text : texts) kq_winbox_addselect(id++, text, 0);
    }
};

// Shown sorted, the rows answer the index their entry was added at; "Select", or Enter in the
// input line, hands back the typed name with id 0; a close leaves the id alone and the buffer empty. The list is emptied each time.
TEST_F(WinboxSelector, TheSelectorAnswersInsertionIndexesTypedNamesAndCloses)
{
    struct Case {
        const char* what;
        std::string desk;
        int result;
        int32_t id;
        const char* text;
    };
    const Case cases[] = {
        {"click on c, third when sorted", pressrow(3, 2), 2, 12, "c"},
        // Keys come one a frame: Enter reaches the input line in frame 12, ends it and confirms
        // the name as "Select" does.
        {"a typed name and Enter", pressinput(3) + "5 desk type \"newname\"\n6 desk keys 13\n", -1, 0,
         "before newname"},
        // Escape ends the line and leaves the dialog open for the click on "Select".
        {"a typed name, Escape", pressinput(3) + "5 desk type \"newname\"\n6 desk keys 27\n" + pressselect(16), -1,
         0, "before newname"},
        // A click on "Select" while typing ends the line and is the click on "Select".
        {"a name typed and selected", pressinput(3) + "5 desk type \"newname\"\n" + pressselect(14), -1, 0,
         "before newname"},
        {"a close", pressclose(3, SX, SY), -1, 99, ""},
    };
    for (const Case& c : cases) {
        fill({"b", "A", "c"});
        script(c.desk);
        int32_t id = 99;
        char text[KQ_WINBOX_SELECTTEXTSIZE] = "before ";
        EXPECT_EQ(kq_winbox_select("Pick", &id, text, -1, -1, 1), c.result) << c.what;
        EXPECT_EQ(id, c.id) << c.what;
        EXPECT_STREQ(text, c.text) << c.what;
        EXPECT_EQ(kq_winbox_getnbselect(), 0) << c.what;
    }
}

TEST_F(WinboxSelector, TheListSelectorAnswersTheRowClickedInListOrder)
{
    fill({"zad", "geh", "txt"});
    script(presslistrow(3, 1));
    int32_t id = 0;
    char text[KQ_WINBOX_SELECTTEXTSIZE] = "";
    EXPECT_EQ(kq_winbox_listselect(&id, text, -1, -1, 0), 1);
    EXPECT_EQ(id, 11);
    EXPECT_STREQ(text, "geh");

    fill({"zad", "geh"});
    script(pressclose(3, LX, LY));
    EXPECT_EQ(kq_winbox_listselect(&id, text, -1, -1, 0), -1);
    EXPECT_EQ(kq_winbox_getnbselect(), 0);
}

// The wheel scrolls four rows a step; the first row is kept for the next list and limited to it,
// until the toolkit is uninstalled.
TEST_F(WinboxSelector, AShorterListOpensAtItsLastRow)
{
    for (int i = 0; i < 100; ++i) kq_winbox_addselect(i, ("entry " + std::to_string(i)).c_str(), 0);
    script("2 desk wheel -20\n" + pressclose(40, SX, SY));
    EXPECT_EQ(kq_winbox_select("Long", nullptr, nullptr, -1, -1, 0), -1);
    EXPECT_EQ(kq_winbox_getselectfirstrow(), 80);

    fill({"one", "two", "three"});
    script(pressrow(3, 0));
    EXPECT_EQ(kq_winbox_select("Short", nullptr, nullptr, -1, -1, 0), 2);
    EXPECT_EQ(kq_winbox_getselectfirstrow(), 2);
    kq_winbox_uninstall();
    EXPECT_EQ(kq_winbox_getselectfirstrow(), 0);
}

TEST_F(WinboxSelector, TreesTakeRootsAndAChildUnderEveryMatchingParent)
{
    kq_twinboxtree* tree = kq_winbox_createtreeselect();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(kq_winbox_addtreeselect(tree, 1, "R1", -1), 1);
    EXPECT_EQ(kq_winbox_addtreeselect(tree, 1, "R1 again", -1), 1);
    EXPECT_EQ(kq_winbox_addtreeselect(tree, 5, "child", 1), 5);
    EXPECT_EQ(kq_winbox_addtreeselect(tree, 6, "grandchild", 5), 6);
    EXPECT_EQ(kq_winbox_addtreeselect(tree, 7, "orphan", 42), 7);
    EXPECT_EQ(kq_winbox_addtreeselect(nullptr, 8, "none", -1), -1);
    std::vector<std::string> entries;
    for (int i = 0; i < tree->count; ++i) {
        const kq_twinboxselect& e = tree->entry[i];
        entries.push_back(std::to_string(e.index) + " " + e.text + " " + std::to_string(e.depth));
    }
    EXPECT_EQ(entries, (std::vector<std::string>{"0 R1 0", "1 R1 again 0", "2 child 1", "3 child 1",
                                                 "4 grandchild 2", "5 grandchild 2"}));
    kq_winbox_closetreeselect(tree);
}

void* hookedtree;
int hookedid, hookedparent;
int addtree_hook(kq_tgelcontainer*, kq_tplugin*)
{
    hookedtree = kq_plugin_callbackgetvoidparameter(0);
    hookedid = kq_plugin_callbackgetintparameter(1);
    hookedparent = kq_plugin_callbackgetintparameter(3);
    return 33;
}

TEST_F(WinboxSelector, TheTreeHooksGetTheirCellsAndLeaveTheTreeAlone)
{
    kq_twinboxtree* tree = kq_winbox_createtreeselect();
    kq_plugin_callbackinsert("kq_winbox_addtreeselectcb", addtree_hook);
    EXPECT_EQ(kq_winbox_addtreeselect(tree, 4, "hooked", 9), 33);
    EXPECT_EQ(hookedtree, tree);
    EXPECT_EQ(hookedid, 4);
    EXPECT_EQ(hookedparent, 9);
    EXPECT_EQ(tree->count, 0);
    kq_plugin_callbackfree();
    kq_winbox_closetreeselect(tree);
}

// The script getters answer zeros out of range, and reading an entry leaves its index as it was.
TEST_F(WinboxSelector, TheScriptGettersReadAndLeaveTheEntries)
{
    use([] { kq_zad_install(); },
        [] {
            kq_zad_freeall();
            kq_zad_uninstall();
        });
    fill({"first", "second"}, 20);
    kq_winbox_addselect(30, "coloured", 0x07E0);
    kq_tgel* gel = kq_zadasm_loadwith(R"(class main
dim n,int
dim id,int
dim color,int
dim outid,int
dim outcolor,int
label start
  callcfunction kq_winbox_getnbselect
  mov n,$d0
  callcfunction kq_winbox_getselect,2,id,string::"",color
  callcfunction kq_winbox_getselect,5,outid,string::"",outcolor
  ret
)",
                                      kq_winbox_ginstall);
    kq_zadasm_variable("main::outid")->value.i = 7;
    kq_zadasm_variable("main::outcolor")->value.i = 7;
    kq_zad_execute(gel, kq_zadasm_label(gel, "start"), 0, 0.0f, 0);
    EXPECT_EQ(kq_zadasm_variable("main::n")->value.i, 3);
    EXPECT_EQ(kq_zadasm_variable("main::id")->value.i, 30);
    EXPECT_EQ(kq_zadasm_variable("main::color")->value.i, 0x07E0);
    EXPECT_EQ(kq_zadasm_variable("main::outid")->value.i, 0);
    EXPECT_EQ(kq_zadasm_variable("main::outcolor")->value.i, 0);
    EXPECT_EQ(kq_winbox_getselectentry(2)->index, 2);
}

} // namespace
