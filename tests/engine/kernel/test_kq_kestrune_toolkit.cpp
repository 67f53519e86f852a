// The engine in a program that carries no window toolkit: its hooks stay empty, the engine installs
// and goes down all the same, and the kernel's dialogs leave the options and the plug-ins alone.
#include "engine/core/kq_lowmem.h"
#include "engine/core/kq_sys.h"
#include "engine/files/kq_field.h"
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_kestrune_toolkit.h"
#include "engine/toolkit/kq_winbox.h"
#include "tests/engine/kernel/kq_kestrune_fixture.h"
#include "tests/support/kq_consolering.h"
#include "tests/support/kq_zadasm.h"

namespace {

class KestruneWithoutToolkitTest : public KestruneTest {
protected:
    void SetUp() override
    {
        KestruneTest::SetUp();
        unhook(kq_winbox_installhook, kq_winbox_uninstallhook, kq_geltools_installhook, kq_geltools_uninstallhook,
               kq_geltools_ginstallhook, kq_geltools_registerplugincallbackhook, kq_geltools_loadgelhook,
               kq_geltools_printinthook, kq_winbox_printfonthook, kq_winbox_getcolor4hook, kq_winbox_fieldhook,
               kq_winbox_addselecthook, kq_winbox_selecthook, kq_winbox_listselecthook);
        kq_screen_setmode(800, 600, 16, -1, "");
    }

    // Empties the hooks for the test; they are filled again after it.
    template <typename... Hook> void unhook(Hook&... hooks)
    {
        (use([&hooks] { hooks.function = nullptr; }, [&hooks, saved = hooks.function] { hooks.function = saved; }), ...);
    }
};

TEST_F(KestruneWithoutToolkitTest, TheEngineInstallsWithoutItAndLeavesNothingBehind)
{
    const int blocks = kq_lowmem_getnbusedblock();
    ASSERT_EQ(kq_kestrune_install(KQ_KESTRUNE_EMBEDDED), 1);
    EXPECT_FALSE(kq_winbox_ison());
    EXPECT_NE(kq_consoletext().find("Kestrune Kq 3d game engine"), std::string::npos);
    kq_kestrune_uninstall();
    EXPECT_EQ(kq_lowmem_getnbusedblock(), blocks);
}

TEST_F(KestruneWithoutToolkitTest, TheOptionsStayAsTheyAreWithoutAnEditor)
{
    install(KQ_KESTRUNE_EMBEDDED);
    kq_tfield* options = kq_sys_getfield();
    kq_field_setnamedkeyvalue(options, "render_fov", "1000");
    EXPECT_EQ(kq_kestrune_option(), 0);
    EXPECT_EQ(kq_sys_getfield(), options);
    EXPECT_STREQ(kq_field_getnamedkeyvalue(options, "render_fov"), "1000");
}

TEST_F(KestruneWithoutToolkitTest, NoPluginIsChosenWithoutSelectionLists)
{
    install(KQ_KESTRUNE_EMBEDDED);
    kq_kestrune_insertplugin(kq_zadasm_load("class plugin\nlabel install\n  ret\nlabel uninstall\n  ret\n"
                                            "label getname\n  return string::\"one\"\nlabel main\n  return 7\n"));
    int32_t answer = 0;
    EXPECT_EQ(kq_kestrune_pluginlaunch("", &answer, nullptr, nullptr), 0);
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(kq_kestrune_pluginclose(), 0);
    EXPECT_EQ(kq_kestrune_getnbplugin(), 1);
}

} // namespace
