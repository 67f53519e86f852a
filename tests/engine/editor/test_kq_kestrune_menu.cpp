// The desktop's menu bar: its shape (titles in order, entry counts, the child menus' openers), every
// entry's code finding its own row, and the commands whose effect is the desktop's own: the three
// closes, the render mode toggle, the options reset, the two unlink entries, and child menus rolled
// from the bar.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/assettools/kq_wbuilder.h"
#include "engine/core/kq_sys.h"
#include "engine/editor/kq_kestrune_work.h"
#include "engine/editor/kq_kestrune_menu.h"
#include "engine/files/kq_field.h"
#include "engine/level/kq_base.h"
#include "engine/level/kq_pathfind.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/scene/kq_world3d.h"
#include "tests/engine/editor/kq_kestrune_fixture.h"
#include "tests/support/kq_inputscript.h"

namespace {

constexpr const char SEPARATOR[] = "--------------";

bool isseparator(const kq_tkestrunemenuentry& e) { return std::string(e.entry) == SEPARATOR; }

class KqKestruneMenu : public KqKestruneTest {
protected:
    kq_twinboxmenu* bar = nullptr;

    void SetUp() override
    {
        KqKestruneTest::SetUp();
        bar = kq_kestrune_buildmenu(kq_kestrune_menubar());
    }
    void TearDown() override
    {
        kq_winbox_freemenu(bar);
        KqKestruneTest::TearDown();
    }

    // Runs the bar's entry as the desktop does; true when a command ran.
    bool choose(const char* title, const char* text)
    {
        return kq_kestrune_runmenu(bar, kq_kestrune_menubar(), kq_winbox_getmenu(bar, title, text));
    }

    static kq_tfield* options() { return kq_sys_getfield(); }
};

TEST_F(KqKestruneMenu, TheBarReadsSevenMenusOf103EntriesAndElevenChildMenusOf108)
{
    const kq_tkestrunemenutable table = kq_kestrune_menubar();
    std::vector<std::pair<std::string, int>> titles;
    std::vector<std::pair<std::string, int>> children;
    int childentries = 0;
    for (size_t e = 0; e < table.count; ++e) {
        const kq_tkestrunemenuentry& row = table.entries[e];
        if (titles.empty() || titles.back().first != row.title) titles.emplace_back(row.title, 0);
        ++titles.back().second;
        const std::string text = row.entry;
        EXPECT_LE(text.size(), 14u) << text;
        const bool opener = text.back() == '>';
        EXPECT_EQ(opener, row.child.count != 0) << text;
        if (!opener) continue;
        EXPECT_EQ(text.size(), 14u) << "openers are padded to 14: " << text;
        EXPECT_EQ(row.run, nullptr);
        children.emplace_back(text.substr(0, text.find(' ')), static_cast<int>(row.child.count));
        childentries += static_cast<int>(row.child.count);
        for (size_t c = 0; c < row.child.count; ++c) {
            EXPECT_STREQ(row.child.entries[c].title, "Submenu");
            EXPECT_LE(std::string(row.child.entries[c].entry).size(), 14u);
        }
    }
    const std::vector<std::pair<std::string, int>> expectedtitles = {
        {"File", 24}, {"Edit", 8}, {"Project", 21}, {"View", 12}, {"Scene", 18}, {"Tools", 17}, {"Plugin", 3}};
    EXPECT_EQ(titles, expectedtitles);
    EXPECT_EQ(table.count, 103u);
    const std::vector<std::pair<std::string, int>> expectedchildren = {
        {"Model", 24}, {"Actor", 6},  {"Light", 7},  {"Shadow", 3}, {"Bitmap", 3},     {"Eventbox", 6},
        {"Pathfind", 21}, {"Path", 13}, {"Basic", 15}, {"Field", 6}, {"Grapheditor", 4}};
    EXPECT_EQ(children, expectedchildren);
    EXPECT_EQ(childentries, 108);
}

// Every one of the 211 entries: the code its menu gives it finds its own row, whose command is
// its own; separators alone share a code and run nothing.
TEST_F(KqKestruneMenu, EveryEntrysCodeFindsItsOwnRow)
{
    const kq_tkestrunemenutable table = kq_kestrune_menubar();
    auto check = [](kq_twinboxmenu* menu, const kq_tkestrunemenutable& rows) {
        int checked = 0;
        for (size_t e = 0; e < rows.count; ++e) {
            const kq_tkestrunemenuentry& row = rows.entries[e];
            const int code = kq_winbox_getmenu(menu, row.title, row.entry);
            const kq_tkestrunemenuentry* found = kq_kestrune_findmenu(menu, rows, code);
            ++checked;
            if (found == nullptr) {
                ADD_FAILURE() << row.entry << " has no row for its code " << code;
            } else if (isseparator(row)) {
                EXPECT_TRUE(isseparator(*found));
                EXPECT_EQ(row.run, nullptr);
            } else {
                EXPECT_EQ(found, &row) << row.title << " " << row.entry;
                EXPECT_TRUE(row.run != nullptr || row.child.count != 0) << row.entry;
            }
        }
        return checked;
    };
    int checked = check(bar, table);
    for (size_t e = 0; e < table.count; ++e) {
        if (table.entries[e].child.count == 0) continue;
        kq_twinboxmenu* child = kq_kestrune_buildmenu(table.entries[e].child);
        checked += check(child, table.entries[e].child);
        kq_winbox_freemenu(child);
    }
    EXPECT_EQ(checked, 211);
}

TEST_F(KqKestruneMenu, SeparatorsAndClicksOffTheBarRunNothing)
{
    const int keys = kq_field_getnbkey(options());
    EXPECT_FALSE(kq_kestrune_runmenu(bar, kq_kestrune_menubar(), -1));
    EXPECT_FALSE(kq_kestrune_runmenu(bar, kq_kestrune_menubar(), 0x7F01)) << "a code of no entry";
    for (const char* title : {"File", "Project", "View", "Scene"}) EXPECT_FALSE(choose(title, SEPARATOR)) << title;
    EXPECT_TRUE(choose("View", "Change cursor"));
    EXPECT_EQ(kq_field_getnbkey(options()), keys);
}

// The three closes leave no level, scene or world; later commands on them receive none.
TEST_F(KqKestruneMenu, ClosesLeaveNothingAndLaterCommandsDoNothing)
{
    kq_tscn3d* scene = kq_scn3d_new();
    kq_baseed_setptrscn3d(scene);
    kq_baseed_setptrworld3d(kq_world3d_new("world"));
    EXPECT_TRUE(choose("Scene", "Close"));
    EXPECT_EQ(kq_baseed_getptrscn3d(), nullptr);
    EXPECT_TRUE(choose("Scene", "Close world3d"));
    EXPECT_EQ(kq_baseed_getptrworld3d(), nullptr);
    EXPECT_TRUE(choose("File", "Close base"));
    EXPECT_EQ(kq_baseed_getptrbase(), nullptr);
    level = nullptr; // the close freed it
    for (const auto& [title, text] : std::vector<std::pair<const char*, const char*>>{
             {"File", "Save base"}, {"File", "Print status"}, {"File", "Close base"}, {"Scene", "Save"},
             {"Scene", "Close"}, {"Scene", "World3d status"}, {"Scene", "Close world3d"}, {"View", "Move view"}})
        EXPECT_TRUE(choose(title, text)) << title << " " << text;
    EXPECT_EQ(kq_baseed_getptrbase(), nullptr);
    EXPECT_EQ(kq_baseed_getptrscn3d(), nullptr);
    EXPECT_EQ(kq_baseed_getptrworld3d(), nullptr);
}

// The commands that free a document ask first when its work would be lost, naming it: cancelled,
// the document stays held; a document its file holds as it is goes without a question.
TEST_F(KqKestruneMenu, CommandsThatFreeUnsavedWorkAskFirst)
{
    kq_tscn3d* scene = kq_scn3d_new();
    kq_tworld3d* world = kq_world3d_new("world");
    kq_baseed_setptrscn3d(scene);
    kq_baseed_setptrworld3d(world);
    use([] {},
        [] {
            kq_scn3d_free(kq_baseed_getptrscn3d());
            kq_world3d_free(kq_baseed_getptrworld3d());
            kq_baseed_setptrscn3d(nullptr);
            kq_baseed_setptrworld3d(nullptr);
        });
    struct Case {
        const char* title;
        const char* entry;
        const char* work; // the line naming it
    };
    const Case cases[] = {
        {"File", "New base", "Level not saved"},       {"File", "Load base", "Level not saved"},
        {"File", "Safe load", "Level not saved"},      {"File", "Close base", "Level not saved"},
        {"Project", "Load", "Level not saved"},        {"Project", "Close", "Level not saved"},
        {"Project", "Create", "Level not saved"},
        {"Scene", "Load", "Scene not saved"},          {"Scene", "Import", "Scene not saved"},
        {"Scene", "Close", "Scene not saved"},         {"Scene", "World3d to scn", "Scene not saved"},
        {"Scene", "Build world3d", "World not saved"}, {"Scene", "Load world3d", "World not saved"},
        {"Scene", "Close world3d", "World not saved"},
    };
    for (const Case& c : cases) {
        quill_dialogs.asked.clear();
        quill_dialogs.requests = {-1};
        EXPECT_TRUE(choose(c.title, c.entry));
        EXPECT_EQ(quill_dialogs.asked, (std::vector<std::string>{std::string(c.work) + "\nDo you want to discard it?"}))
            << c.title << " " << c.entry;
        EXPECT_EQ(kq_baseed_getptrbase(), level) << c.title << " " << c.entry;
        EXPECT_EQ(kq_baseed_getptrscn3d(), scene) << c.title << " " << c.entry;
        EXPECT_EQ(kq_baseed_getptrworld3d(), world) << c.title << " " << c.entry;
    }
    kq_base_save(level, "room.bse");
    kq_str_copy(ptr_tbaseed.basefilename, "room.bse");
    quill_dialogs.asked.clear();
    EXPECT_TRUE(choose("File", "Close base"));
    EXPECT_TRUE(quill_dialogs.asked.empty());
    EXPECT_EQ(kq_baseed_getptrbase(), nullptr);
    level = nullptr; // the close freed it
}

// The world builder's world outlives its window: with no project open, the project commands that
// would free it ask first, naming it, as the quit question does; cancelled, it stays.
TEST_F(KqKestruneMenu, ProjectCommandsAskBeforeFreeingTheWorldBuildersWorld)
{
    use(kq_wbuilder_install, kq_wbuilder_free);
    kq_plugin_callbackinsert("kq_winbox_modifycb", quill_modifyhook);
    kq_base_save(level, "room.bse");
    kq_str_copy(ptr_tbaseed.basefilename, "room.bse"); // the level asks nothing
    quill_dialogs.values = {4, 4, 256};
    kq_wbuilder_new();
    ASSERT_GT(kq_wbuilder_getnbcell(), 0);
    const std::string work = "World builder not saved\n";
    for (const char* entry : {"Load", "Close", "Create"}) {
        quill_dialogs.asked.clear();
        quill_dialogs.requests = {-1};
        EXPECT_TRUE(choose("Project", entry));
        EXPECT_EQ(quill_dialogs.asked, (std::vector<std::string>{work + "Do you want to discard it?"})) << entry;
        EXPECT_GT(kq_wbuilder_getnbcell(), 0) << entry;
    }
    EXPECT_EQ(kq_kestrune_unsavedwork(KQ_KESTRUNE_WORKALL), work);
    kq_wbuilder_save("held.wbr");
    kq_str_copy(ptr_twbuilder.filename, "held.wbr");
    EXPECT_EQ(kq_kestrune_unsavedwork(KQ_KESTRUNE_WORKALL), "");
}

TEST_F(KqKestruneMenu, ChangeRenderTogglesWireframe)
{
    struct Case {
        const char* before; // null: the key is missing
        const char* after;
    };
    for (const Case& c : {Case{nullptr, "wireframe"}, Case{"zbuffer", "wireframe"}, Case{"anything", "wireframe"},
                          Case{"", "wireframe"}, Case{"wireframe", "zbuffer"}, Case{"WireFrame", "zbuffer"}}) {
        const int index = kq_field_getkeyindex(options(), "render_mode");
        if (index >= 0) kq_field_deletekey(options(), index);
        if (c.before != nullptr) kq_field_insertkey(options(), "render_mode", c.before, "");
        EXPECT_TRUE(choose("View", "Change render"));
        const char* after = kq_field_getnamedkeyvalue(options(), "render_mode");
        ASSERT_NE(after, nullptr) << (c.before ? c.before : "missing");
        EXPECT_STREQ(after, c.after) << (c.before ? c.before : "missing");
    }
}

// The reset empties the whole system field, keys of no option too, and writes every option's
// default again.
TEST_F(KqKestruneMenu, ResetOptionsDropsForeignKeysAndRestoresDefaults)
{
    kq_field_insertkey(options(), "user_key", "kept?", "");
    kq_field_setnamedkeyvalue(options(), "render_mode", "wireframe");
    EXPECT_TRUE(choose("Tools", "Reset options"));
    EXPECT_LT(kq_field_getkeyindex(options(), "user_key"), 0);
    EXPECT_STREQ(kq_field_getnamedkeyvalue(options(), "render_mode"), "zbuffer");
}

// "Unlink single" takes away the link from the parent to its target, "Unlink node" the one back
// as well.
TEST_F(KqKestruneMenu, TheTwoUnlinkEntriesDiffer)
{
    kq_tpathfind* graph = kq_pathfind_new();
    for (const char* name : {"a", "b"}) {
        kq_pathfind_insertnode(graph);
        kq_pathfind_setnodename(graph, kq_pathfind_getnbnode(graph) - 1, name);
    }
    kq_base_insertpathfind(level, graph);
    const kq_tkestrunemenutable table = kq_kestrune_menubar();
    const kq_tkestrunemenutable* pathfind = nullptr;
    for (size_t e = 0; e < table.count; ++e)
        if (std::string(table.entries[e].entry) == "Pathfind     >") pathfind = &table.entries[e].child;
    ASSERT_NE(pathfind, nullptr);
    auto run = [pathfind](const std::string& entry) {
        for (size_t e = 0; e < pathfind->count; ++e)
            if (pathfind->entries[e].entry == entry) return pathfind->entries[e].run();
        ADD_FAILURE() << "no entry " << entry;
    };
    struct Case {
        const char* entry;
        int linksback; // what b keeps of its link to a
    };
    for (const Case& c : {Case{"Unlink single", 1}, Case{"Unlink node", 0}}) {
        kq_pathfind_linknode(graph, 0, 1, 50.0f);
        kq_pathfind_linknode(graph, 1, 0, 50.0f);
        quill_dialogs.lists = {0, 0, 0}; // the graph, "a", its target "b"; then the next parent is cancelled
        run(c.entry);
        EXPECT_EQ(kq_pathfind_getnodenblink(graph, 0), 0) << c.entry;
        EXPECT_EQ(kq_pathfind_getnodenblink(graph, 1), c.linksback) << c.entry;
    }
}

// A child menu rolled beside the bar: the entry chosen there runs, a click beside it runs nothing.
TEST_F(KqKestruneMenu, AChildMenuRunsTheEntryChosenAndNothingWhenClosed)
{
    ptr_tbaseed.projectfield = kq_field_new();
    use([] {}, [this] {
        kq_baseed_setptrbase(nullptr); // the project's free would free the fixture's level
        kq_baseed_freeproject();
        kq_baseed_setptrbase(level);
    });
    const int childx = kq_winbox_menuslotx(2 + 2) + 15;
    const int pointery = 100;
    const int inserty = pointery - 12 + 10 + 5; // the child's first entry
    QuillDesk desk;
    desk.hold(childx, inserty, "none").click(childx, inserty);
    desk.hold(600, 400, "none").click(600, 400);
    kq_test_script(desk.lines());
    kq_mouse_setposy(pointery);
    const int fields = kq_baseed_getnbfield();
    EXPECT_TRUE(choose("Project", "Field        >"));
    EXPECT_EQ(kq_baseed_getnbfield(), fields + 1) << "\"Insert\" ran";
    kq_mouse_setposy(pointery);
    EXPECT_FALSE(choose("Project", "Field        >"));
    EXPECT_EQ(kq_baseed_getnbfield(), fields + 1);
}

} // namespace
