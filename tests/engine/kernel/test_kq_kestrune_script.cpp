// Script functions of the engine kernel.
#include <string>
#include <vector>

#include "engine/kernel/kq_kestrune.h"
#include "engine/toolkit/kq_winbox_select.h"
#include "tests/support/kq_bindingcheck.h"
#include "tests/support/kq_printed.h"
#include "tests/support/kq_zad_test.h"

namespace {

class KestruneScriptTest : public KqZadTest {
protected:
    void startheap() override { usedriver(); }

    // A launch offers the plug-ins' names on the toolkit's list, which a hooked selection leaves
    // filled: the list goes before the heap it lives on.
    void SetUp() override
    {
        KqZadTest::SetUp();
        use([] {}, kq_winbox_freeselect);
    }
};

// The kernel's script names in registration order with their result kinds, the engine desktop's
// among them.
const std::vector<KqScriptName> kestrune_names = {
    {"kq_kestrune_ginstall", KQ_GEL_INT},
    {"kq_kestrune_install", KQ_GEL_INT},
    {"kq_kestrune_uninstall", KQ_GEL_INT},
    {"kq_kestrune_getname", KQ_GEL_VOID},
    {"kq_kestrune_getversion", KQ_GEL_INT},
    {"kq_kestrune_getstartupdirectory", KQ_GEL_VOID},
    {"kq_kestrune_getfilebufferpointer", KQ_GEL_VOID},
    {"kq_kestrune_getfilebuffersize", KQ_GEL_INT},
    {"kq_kestrune_display", KQ_GEL_INT},
    {"kq_kestrune_main", KQ_GEL_INT},
    {"kq_kestrune_command", KQ_GEL_INT},
    {"kq_kestrune_updateoption", KQ_GEL_INT},
    {"kq_kestrune_option", KQ_GEL_INT},
    {"kq_kestrune_pluginload", KQ_GEL_INT},
    {"kq_kestrune_pluginclose", KQ_GEL_INT},
    {"kq_kestrune_pluginlaunch", KQ_GEL_INT},
    {"kq_kestrune_insertplugin", KQ_GEL_INT},
    {"kq_kestrune_deleteplugin", KQ_GEL_INT},
    {"kq_kestrune_getnbplugin", KQ_GEL_INT},
    {"kq_kestrune_getindexedplugin", KQ_GEL_VOID},
    {"kq_kestrune_getnamedplugin", KQ_GEL_VOID},
    {"kq_kestrune_installeng3d", KQ_GEL_INT},
    {"kq_kestrune_uninstalleng3d", KQ_GEL_INT},
    {"kq_kestrune_loadgel", KQ_GEL_VOID},
    {"kq_kestrune_rungel", KQ_GEL_INT},
    {"kq_kestrune_extractfilevirtual", KQ_GEL_INT},
    {"kq_kestrune_attachfilevirtual", KQ_GEL_INT},
    {"kq_kestrune_packfile", KQ_GEL_INT},
    {"kq_kestrune_unpackfile", KQ_GEL_INT},
    {"kq_kestrune_benchmark", KQ_GEL_INT},
};

TEST_F(KestruneScriptTest, ScriptNamesInOrderWithTheirResultKinds)
{
    EXPECT_EQ(kq_registeredorder(kq_kestrune_ginstall), kq_namesof(kestrune_names));
    EXPECT_EQ(kq_unboundnames(kq_kestrune_ginstall, kestrune_names), std::vector<std::string>{});
}

// A null program, or for a plug-in anything but a loaded program, is reported and changes nothing.
TEST_F(KestruneScriptTest, ABadProgramIsReported)
{
    for (const char* call : {"kq_kestrune_ginstall,0", "kq_kestrune_insertplugin,0", "kq_kestrune_insertplugin,64"}) {
        std::string listing = std::string("class main\nlabel start\n  callcfunction ") + call + "\n  ret\n";
        kq_tgel* gel = kq_zadasm_load(listing.c_str());
        kq_kestrune_ginstall(gel);
        std::string printed = kq_printed([gel] { run(gel); });
        EXPECT_NE(printed.find("Zad execution error detected:"), std::string::npos) << call << printed;
        EXPECT_NE(printed.find("kq_kestrune"), std::string::npos) << call << printed;
        EXPECT_EQ(kq_kestrune_getnbplugin(), 0) << call;
        kq_zad_free(gel);
    }
}

// A script launches a plug-in with its variables, which receive the results.
int script_choosefirst(kq_tgelcontainer*, kq_tplugin*) { return 0; }

TEST_F(KestruneScriptTest, ScriptsInsertAndLaunchPlugins)
{
    kq_tgel* plugin = kq_zadasm_load(R"(class plugin
label install
  ret
label uninstall
  ret
label getname
  return string::"Doubler"
label main
  add $d0,$d0
  return $d0
)");
    kq_tgel* gel = kq_zadasm_load(R"(class main
dim number,int
dim real,float
dim pointer,void
label start
  callcfunction kq_kestrune_insertplugin,plugin
  mov number,21
  callcfunction kq_kestrune_pluginlaunch,string::"",number,real,pointer
  ret
dim plugin,void
)");
    kq_zadasm_variable("main::plugin")->value.p = reinterpret_cast<kq_ptrint>(plugin);
    kq_kestrune_ginstall(gel);
    kq_plugin_callbackinsert("kq_winbox_listselectcb", script_choosefirst);
    EXPECT_EQ(run(gel), 0);
    EXPECT_EQ(intof("$d0"), 1);
    EXPECT_EQ(kq_kestrune_getindexedplugin(0), plugin);
    EXPECT_EQ(intof("main::number"), 42);
    EXPECT_EQ(floatof("main::real"), 42.0f);
    EXPECT_EQ(voidof("main::pointer"), 42);
    kq_kestrune_deleteplugin(0);
}

// Installing or uninstalling the engine would take the script machine away from the running
// script: both answer -1 and change nothing.
TEST_F(KestruneScriptTest, ARunningScriptCannotInstallOrUninstallTheEngine)
{
    kq_tgel* gel = kq_zadasm_load(R"(class main
dim installed,int
label start
  callcfunction kq_kestrune_install,0
  mov installed,$d0
  callcfunction kq_kestrune_uninstall
  ret
)");
    kq_kestrune_ginstall(gel);
    EXPECT_EQ(run(gel), 0);
    EXPECT_EQ(intof("main::installed"), -1);
    EXPECT_EQ(intof("$d0"), -1);
    EXPECT_EQ(kq_zad_getnbclass(), 1);
}

} // namespace
