#include "engine/kernel/kq_plugin.h"

#include "engine/kernel/kq_driver.h"

#include <string>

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

kq_tgel* plugin_installed;
int plugin_ginstallcb(kq_tgelcontainer*, kq_tplugin*)
{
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
    EXPECT_EQ(kq_plugin_callbackgetintparameter(3), 77);
    EXPECT_EQ(intof("$d0"), 77);
}

TEST_F(PluginScriptTest, InstallRunsTheHostsInstallCallbacks)
{
    kq_tgel* gel = kq_zadasm_load("class main\nlabel start\n  ret\n");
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
    kq_plugin_callbackinsert("kq_externplugin_ginstallcb", plugin_ginstallcb);
    EXPECT_EQ(run(gel), 0);
    EXPECT_EQ(intof("$d0"), -1);
    EXPECT_EQ(kq_plugin_callbackgetnbfunction(), 1);
}

} // namespace
