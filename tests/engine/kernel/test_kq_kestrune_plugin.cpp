// Script plug-ins: insertion, lookups, launching and closing through the selection list, and their
// removal when the engine goes down.
#include <string>
#include <vector>

#include "engine/core/kq_lowmem.h"
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_kestrune.h"
#include "engine/toolkit/kq_winbox_select.h"
#include "tests/engine/kernel/kq_kestrune_fixture.h"
#include "tests/support/kq_zad_test.h"

namespace {

// What the plug-ins' labels report through the host function "plugin_log".
std::vector<int> plugin_log;
int plugin_logbinding(kq_tgelcontainer*, kq_tplugin*)
{
    int value = 0;
    kq_zad_getargumentint(0, &value);
    plugin_log.push_back(value);
    return 0;
}

// A plug-in named `name` whose labels log `id` (install), 100 + id (uninstall) and, in "main", the
// int it was given; "main" answers 42. Labels listed in `without` are left out.
kq_tgel* plugin_program(const std::string& name, int id, const std::string& without = "")
{
    // The id is part of the class name but not of the answer to "getname", so plug-ins sharing one
    // name, such as "p" with ids 1, 2 and 3, load as the distinct classes p1, p2 and p3.
    std::string listing = "class " + name + std::to_string(id) + "\n";
    // The default empty `without` equals no label name, so a call without it writes all four.
    auto label = [&](const std::string& label, const std::string& body) {
        if (label != without) listing += "label " + label + "\n" + body;
    };
    label("install", "  callcfunction plugin_log," + std::to_string(id) + "\n  ret\n");
    label("uninstall", "  callcfunction plugin_log," + std::to_string(100 + id) + "\n  ret\n");
    label("getname", "  return string::\"" + name + "\"\n");
    label("main", "  callcfunction plugin_log,$d0\n  return 42\n");
    // "other" hands its float argument straight back, which lets a launch by label be told apart
    // from "main" and its 42. It is always written, as insertion does not require it.
    listing += "label other\n  return $f0\n";
    kq_tgel* program = kq_zadasm_load(listing.c_str());
    // The binding has to exist before the program is inserted, because insertion runs "install",
    // which already calls plugin_log.
    kq_zad_registerintfunction(program, "plugin_log", plugin_logbinding);
    return program;
}

// The selection hooks: the names offered, and the answers the selection gives in turn.
std::vector<std::string> offered;
// Answers are positions in the offered list, used up from the front; -1 stands for a cancelled
// selection.
std::vector<int> answers;
std::string selecttitle;
int selectflags = -1;

int plugin_addselect(kq_tgelcontainer*, kq_tplugin*)
{
    offered.emplace_back(static_cast<const char*>(kq_plugin_callbackgetvoidparameter(1)));
    return 0;
}

int plugin_answer()
{
    // Running out of answers counts as a cancel, so a loop that keeps asking until cancelled still
    // ends.
    int answer = answers.empty() ? -1 : answers.front();
    if (!answers.empty()) answers.erase(answers.begin());
    return answer;
}

int plugin_select(kq_tgelcontainer*, kq_tplugin*)
{
    selecttitle = static_cast<const char*>(kq_plugin_callbackgetvoidparameter(0));
    selectflags = kq_plugin_callbackgetintparameter(5);
    return plugin_answer();
}

// The list selection carries its flags in parameter 4, where the titled selection has them in
// parameter 5. Launching goes through this hook, closing through the titled one.
int plugin_listselect(kq_tgelcontainer*, kq_tplugin*)
{
    selectflags = kq_plugin_callbackgetintparameter(4);
    return plugin_answer();
}

class KestrunePluginTest : public KqZadTest {
protected:
    void startheap() override { usedriver(); }

    // The log and the selection vectors are globals that outlive a test, so they are emptied here.
    // The cleanup deletes index 0 repeatedly because the list closes up after each removal.
    void SetUp() override
    {
        KqZadTest::SetUp();
        plugin_log.clear();
        offered.clear();
        answers.clear();
        use([] {},
            [] {
                while (kq_kestrune_getnbplugin() > 0) kq_kestrune_deleteplugin(0);
            });
    }

    // Tests call this themselves instead of SetUp doing it, since one of them needs the selection
    // without hooks.
    static void hookselection()
    {
        kq_plugin_callbackinsert("kq_winbox_addselectcb", plugin_addselect);
        kq_plugin_callbackinsert("kq_winbox_selectcb", plugin_select);
        kq_plugin_callbackinsert("kq_winbox_listselectcb", plugin_listselect);
    }
};

TEST_F(KestrunePluginTest, OnlyProgramsWithTheFourLabelsJoinAndTheirInstallRuns)
{
    for (const char* missing : {"install", "uninstall", "getname", "main"}) {
        kq_tgel* program = plugin_program("lacking", 1, missing);
        kq_kestrune_insertplugin(program);
        EXPECT_EQ(kq_kestrune_getnbplugin(), 0) << missing;
        // A refused program is unloaded by the insertion itself: the test never frees it, yet no
        // class remains.
        EXPECT_EQ(kq_zad_getnbclass(), 0) << missing;
    }
    EXPECT_TRUE(plugin_log.empty());
    kq_kestrune_insertplugin(nullptr);
    kq_tgel* program = plugin_program("whole", 1);
    kq_kestrune_insertplugin(program);
    EXPECT_EQ(kq_kestrune_getnbplugin(), 1);
    EXPECT_EQ(kq_kestrune_getindexedplugin(0), program);
    EXPECT_EQ(kq_kestrune_getindexedplugin(1), nullptr);
    EXPECT_EQ(kq_kestrune_getindexedplugin(-1), nullptr);
    EXPECT_EQ(plugin_log, std::vector<int>{1});
}

// Names compare ignoring case; of two plug-ins answering the same name the first inserted wins.
TEST_F(KestrunePluginTest, NamedLookupAsksEachPluginsName)
{
    kq_tgel* first = plugin_program("Alpha", 1);
    kq_tgel* second = plugin_program("ALPHA", 2);
    kq_tgel* third = plugin_program("Beta", 3);
    for (kq_tgel* program : {first, second, third}) kq_kestrune_insertplugin(program);
    EXPECT_EQ(kq_kestrune_getnamedplugin("alpha"), first);
    EXPECT_EQ(kq_kestrune_getnamedplugin("beTA"), third);
    EXPECT_EQ(kq_kestrune_getnamedplugin("gamma"), nullptr);
}

TEST_F(KestrunePluginTest, DeletingRunsUninstallAndTheLastTakesTheList)
{
    kq_kestrune_insertplugin(plugin_program("one", 1));
    kq_kestrune_insertplugin(plugin_program("two", 2));
    kq_kestrune_deleteplugin(0);
    // An index past the end does nothing: the count stays at 1 and no further uninstall is logged.
    kq_kestrune_deleteplugin(5);
    EXPECT_EQ(kq_kestrune_getnbplugin(), 1);
    EXPECT_EQ(plugin_log, (std::vector<int>{1, 2, 101}));
    kq_kestrune_deleteplugin(0);
    EXPECT_EQ(kq_kestrune_getnbplugin(), 0);
    // Removing the last plug-in also releases the list, so the pointer is null again rather than
    // an empty list.
    EXPECT_EQ(ptr_tkestrune->plugin, nullptr);
    EXPECT_EQ(kq_zad_getnbclass(), 0);
}

TEST_F(KestrunePluginTest, LaunchRunsTheChosenPluginsLabelWithTheValues)
{
    hookselection();
    kq_kestrune_insertplugin(plugin_program("one", 1));
    kq_kestrune_insertplugin(plugin_program("two", 2));
    plugin_log.clear();
    answers = {1};
    int32_t number = 5;
    float real = 1.5f;
    void* pointer = nullptr;
    // An empty label means "main". Answer 1 picks "two", whose main logs the 5 taken from number
    // and returns 42; that result is converted into all three variables.
    EXPECT_EQ(kq_kestrune_pluginlaunch("", &number, &real, &pointer), 1);
    EXPECT_EQ(offered, (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(selectflags, 0);
    EXPECT_EQ(plugin_log, std::vector<int>{5});
    EXPECT_EQ(number, 42);
    EXPECT_EQ(real, 42.0f);
    EXPECT_EQ(reinterpret_cast<kq_ptrint>(pointer), 42);

    answers = {0};
    real = 2.5f;
    // Null pointers are accepted for values the caller does not pass. Here only the float travels,
    // and "other" returns its 2.5 unchanged.
    EXPECT_EQ(kq_kestrune_pluginlaunch("other", nullptr, &real, nullptr), 1);
    EXPECT_EQ(real, 2.5f);
    struct Refused {
        const char* label;
        int answer;
    };
    // Three refusals: a label the plug-in lacks, a cancelled selection, and position 2, one past
    // the last of two plug-ins. Each must return 0 and leave number at 5.
    for (const Refused& refused : {Refused{"missing", 0}, Refused{"main", -1}, Refused{"main", 2}}) {
        answers = {refused.answer};
        number = 5;
        EXPECT_EQ(kq_kestrune_pluginlaunch(refused.label, &number, nullptr, nullptr), 0) << refused.label;
        EXPECT_EQ(number, 5) << refused.label;
    }
}

TEST_F(KestrunePluginTest, CloseRemovesTheChosenPluginsUntilCancelled)
{
    hookselection();
    for (int id : {1, 2, 3}) kq_kestrune_insertplugin(plugin_program("p", id));
    plugin_log.clear();
    // The positions refer to the list as it shrinks: 1 removes the second plug-in (logs 102), 0
    // then removes the first (logs 101), and -1 stops with the third still loaded.
    answers = {1, 0, -1};
    EXPECT_EQ(kq_kestrune_pluginclose(), 0);
    EXPECT_EQ(selecttitle, "Close plugin");
    EXPECT_EQ(selectflags, 1);
    EXPECT_EQ(plugin_log, (std::vector<int>{102, 101}));
    EXPECT_EQ(kq_kestrune_getnbplugin(), 1);
    // The names are offered afresh each round, so the three rounds add 3, 2 and 1 entries.
    EXPECT_EQ(offered.size(), 3u + 2u + 1u);
}

// Without a selection hook the toolkit's dialogs would be shown; until they exist the selection is
// cancelled and the list emptied.
TEST_F(KestrunePluginTest, WithoutSelectionDialogsNothingIsChosen)
{
    kq_kestrune_insertplugin(plugin_program("one", 1));
    plugin_log.clear();
    EXPECT_EQ(kq_kestrune_pluginlaunch("", nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(kq_kestrune_pluginclose(), 0);
    EXPECT_EQ(kq_kestrune_getnbplugin(), 1);
    EXPECT_TRUE(plugin_log.empty());
    // The names gathered for the selection must not stay behind after a cancel, or the next
    // selection would show them again.
    EXPECT_EQ(kq_winbox_getnbselect(), 0);
}

class KestrunePluginUninstallTest : public KestruneTest {};

// The engine's uninstall removes the plug-ins from the last to the first, before anything else.
TEST_F(KestrunePluginUninstallTest, TheEngineUninstallDeletesThePluginsLastFirst)
{
    kq_screen_setmode(800, 600, 16, -1, "");
    // Counted after the screen mode is set and before the install, so the final comparison covers
    // what the engine and the plug-ins allocated, not the screen.
    int blocks = kq_lowmem_getnbusedblock();
    kq_kestrune_install(KQ_KESTRUNE_EMBEDDED);
    plugin_log.clear();
    for (int id : {1, 2, 3}) kq_kestrune_insertplugin(plugin_program("p", id));
    kq_kestrune_uninstall();
    // The first three entries are the installs in insertion order, the last three the uninstalls
    // in reverse: 103, 102, 101.
    EXPECT_EQ(plugin_log, (std::vector<int>{1, 2, 3, 103, 102, 101}));
    EXPECT_EQ(kq_lowmem_getnbusedblock(), blocks);
}

} // namespace
