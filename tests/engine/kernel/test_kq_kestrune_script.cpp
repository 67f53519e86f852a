// Script functions of the engine kernel.
#include <string>
#include <vector>

#include "engine/kernel/kq_kestrune.h"
#include "tests/support/kq_bindingcheck.h"
#include "tests/support/kq_printed.h"
#include "tests/support/kq_zad_test.h"

namespace {

class KestruneScriptTest : public KqZadTest {
protected:
    void startheap() override { usedriver(); }
};

// The kernel's script names in registration order with their result kinds; the engine desktop's
// names take their places among them when the desktop is built.
const std::vector<KqScriptName> kestrune_names = {
    {"kq_kestrune_ginstall", KQ_GEL_INT},
    {"kq_kestrune_install", KQ_GEL_INT},
    {"kq_kestrune_uninstall", KQ_GEL_INT},
    {"kq_kestrune_getname", KQ_GEL_VOID},
    {"kq_kestrune_getversion", KQ_GEL_INT},
    {"kq_kestrune_getstartupdirectory", KQ_GEL_VOID},
    {"kq_kestrune_getfilebufferpointer", KQ_GEL_VOID},
    {"kq_kestrune_getfilebuffersize", KQ_GEL_INT},
    {"kq_kestrune_updateoption", KQ_GEL_INT},
    {"kq_kestrune_installeng3d", KQ_GEL_INT},
    {"kq_kestrune_uninstalleng3d", KQ_GEL_INT},
};

TEST_F(KestruneScriptTest, ScriptNamesInOrderWithTheirResultKinds)
{
    EXPECT_EQ(kq_registeredorder(kq_kestrune_ginstall), kq_namesof(kestrune_names));
    EXPECT_EQ(kq_unboundnames(kq_kestrune_ginstall, kestrune_names), std::vector<std::string>{});
}

TEST_F(KestruneScriptTest, ANullProgramIsReported)
{
    kq_tgel* gel = kq_zadasm_load("class main\nlabel start\n  callcfunction kq_kestrune_ginstall,0\n  ret\n");
    kq_kestrune_ginstall(gel);
    std::string printed = kq_printed([gel] { run(gel); });
    EXPECT_NE(printed.find("kq_kestrune"), std::string::npos) << printed;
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
