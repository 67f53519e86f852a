/*
 * Checks the plugin registry as scripts and host code share it. A typical test assembles a small
 * listing into a gel, binds the registry's names to it with kq_plugin_ginstall and runs it, then
 * reads the outcome from $d0, from a script variable or through the same functions called
 * directly. Binding comes before the run because the listings call the registry by name. The table
 * test compares the registered names, their order and their result kinds with a fixed list.
 */
#include "engine/kernel/kq_plugin.h"

#include "engine/kernel/kq_driver.h"

#include <string>

#include "tests/support/kq_bindingcheck.h"
#include "tests/support/kq_zad_test.h"

namespace {

class PluginScriptTest : public KqZadTest {
protected:
    // The driver starts the engine heap.
    void startheap() override
    {
        usedriver();
    }
};

// Holds the gel given to the last plugin_ginstallcb call. It outlives a test, so a test that
// checks it clears it first.
kq_tgel* plugin_installed;
int plugin_ginstallcb(kq_tgelcontainer*, kq_tplugin*)
{
    // kq_plugin_ginstall hands over the gel being installed in void parameter 0.
    plugin_installed = static_cast<kq_tgel*>(kq_plugin_callbackgetvoidparameter(0));
    return 0;
}

TEST_F(PluginScriptTest, ScriptsReachTheCells)
{
    kq_tgel* gel = kq_zadasm_load(R"(class main
label start
  callcfunction kq_plugin_callbacksetintparameter,3,77
  callcfunction kq_plugin_callbackgetintparameter,3
  ret
)");
    kq_plugin_ginstall(gel);
    run(gel);
    // The host reads the cell the script wrote, so both sides work on one parameter store; $d0
    // holds the result of the script's own read.
    EXPECT_EQ(kq_plugin_callbackgetintparameter(3), 77);
    EXPECT_EQ(intof("$d0"), 77);
}

TEST_F(PluginScriptTest, InstallRunsTheHostsInstallCallbacks)
{
    kq_tgel* gel = kq_zadasm_load("class main\nlabel start\n  ret\n");
    // Inserted before the install, because kq_plugin_ginstall runs this callback during its own
    // call.
    kq_plugin_callbackinsert("kq_externplugin_ginstallcb", plugin_ginstallcb);
    plugin_installed = nullptr;
    kq_plugin_ginstall(gel);
    EXPECT_EQ(plugin_installed, gel);
}

TEST_F(PluginScriptTest, NullHandleIsReported)
{
    kq_tgel* gel = kq_zadasm_load(R"(class main
label start
  callcfunction kq_plugin_callbackrunintfunction,0
  ret
)");
    kq_plugin_ginstall(gel);
    // Both streams are captured around the run and joined, so the report is found whichever one it
    // is printed to.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    run(gel);
    std::string printed = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("Zad execution error detected:"), std::string::npos) << printed;
    EXPECT_EQ(intof("$d0"), 0);
}

TEST_F(PluginScriptTest, ARunningScriptCannotReinstallTheRegistry)
{
    kq_tgel* gel = kq_zadasm_load("class main\nlabel start\n  callcfunction kq_plugin_install\n  return $d0\n");
    kq_plugin_ginstall(gel);
    // The one entry that has to survive: the script's kq_plugin_install gets -1 and the count
    // stays at 1.
    kq_plugin_callbackinsert("kq_externplugin_ginstallcb", plugin_ginstallcb);
    EXPECT_EQ(run(gel), 0);
    EXPECT_EQ(intof("$d0"), -1);
    EXPECT_EQ(kq_plugin_callbackgetnbfunction(), 1);
}

// The registry's script names in registration order, with the result kind of each.
const std::vector<KqScriptName> plugin_names = {
    {"kq_plugin_ginstall", KQ_GEL_INT}, {"kq_plugin_install", KQ_GEL_INT}, {"kq_plugin_uninstall", KQ_GEL_INT},
    {"kq_plugin_callbackgetintparameter", KQ_GEL_INT}, {"kq_plugin_callbacksetintparameter", KQ_GEL_INT},
    {"kq_plugin_callbackgetfloatparameter", KQ_GEL_FLOAT}, {"kq_plugin_callbacksetfloatparameter", KQ_GEL_INT},
    {"kq_plugin_callbackgetlongparameter", KQ_GEL_VOID}, {"kq_plugin_callbacksetlongparameter", KQ_GEL_INT},
    {"kq_plugin_callbackgetvoidparameter", KQ_GEL_VOID}, {"kq_plugin_callbacksetvoidparameter", KQ_GEL_INT},
    {"kq_plugin_callbackinsert", KQ_GEL_VOID}, {"kq_plugin_callbackdelete", KQ_GEL_INT},
    {"kq_plugin_callbackremovename", KQ_GEL_INT}, {"kq_plugin_callbackfree", KQ_GEL_INT},
    {"kq_plugin_callbackgetnbfunction", KQ_GEL_INT}, {"kq_plugin_callbackgetindexedfunction", KQ_GEL_VOID},
    {"kq_plugin_callbackgetlastfunction", KQ_GEL_VOID}, {"kq_plugin_callbackgetnextfunction", KQ_GEL_VOID},
    {"kq_plugin_callbackgetnamedfunction", KQ_GEL_VOID}, {"kq_plugin_callbackgetname", KQ_GEL_VOID},
    {"kq_plugin_callbackgetindex", KQ_GEL_INT}, {"kq_plugin_callbackrunintfunction", KQ_GEL_INT},
    {"kq_plugin_callbackrunfloatfunction", KQ_GEL_FLOAT}, {"kq_plugin_callbackrunlongfunction", KQ_GEL_VOID},
    {"kq_plugin_callbackrunvoidfunction", KQ_GEL_VOID}, {"kq_plugin_installlibrary", KQ_GEL_VOID},
    {"kq_plugin_uninstalllibrary", KQ_GEL_INT}
};

TEST_F(PluginScriptTest, ScriptNamesInOrderWithTheirResultKinds)
{
    ASSERT_EQ(plugin_names.size(), 28u);
    // Whole lists are compared, so a missing, extra or moved name fails.
    EXPECT_EQ(kq_registeredorder(kq_plugin_ginstall), kq_namesof(plugin_names));
    EXPECT_EQ(kq_unboundnames(kq_plugin_ginstall, plugin_names), std::vector<std::string>{});
}

} // namespace

namespace {

TEST_F(PluginScriptTest, ScriptsLoadNoLibraryOnThisHost)
{
    kq_tgel* gel = kq_zadasm_load(R"(class main
dim library,void
label start
  callcfunction kq_plugin_installlibrary,string::"tools.plug"
  mov library,$a0
  callcfunction kq_plugin_uninstalllibrary,library
  ret
)");
    kq_plugin_ginstall(gel);
    // Starts non-null, so the 0 read afterwards shows that the script stored the null handle it
    // got. The uninstall call then receives that null and returns 0.
    kq_zadasm_variable("main::library")->value.p = 1;
    EXPECT_EQ(run(gel), 0);
    EXPECT_EQ(voidof("main::library"), 0);
    EXPECT_EQ(intof("$d0"), 0);
    EXPECT_EQ(ptr_tplugin->librarylist, nullptr);
}

} // namespace
