// The engine in a program that carries no window toolkit: its hooks stay empty, the engine installs
// and goes down all the same, the kernel's dialogs leave the options and the plug-ins alone, and a
// fatal report ends the program without the toolkit's full-screen console.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/core/kq_lowmem.h"
#include "engine/core/kq_sys.h"
#include "engine/core/kq_toolhook.h"
#include "engine/files/kq_field.h"
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_plugin.h"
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
        // Neither the toolkit nor the tools it carries: every hook empty, all filled again after.
        use([] { kq_toolkithooks = {}; kq_toolshooks = {}; },
            [toolkit = kq_toolkithooks, tools = kq_toolshooks] {
                kq_toolkithooks = toolkit;
                kq_toolshooks = tools;
            });
        kq_screen_setmode(800, 600, 16, -1, "");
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

// Tells on the error stream, as the program ends, whether anything was drawn on the screen.
int toolkit_screenonexception(kq_tgelcontainer*, kq_tplugin*)
{
    const uint16_t* screen = kq_screen_getbuffer();
    const int64_t pixels = int64_t{kq_screen_getsizex()} * kq_screen_getsizey();
    bool drawn = false;
    for (int64_t at = 0; at < pixels; ++at) drawn = drawn || screen[at] != 0;
    std::fprintf(stderr, "%s\n", drawn ? "screen drawn" : "screen untouched");
    return 0;
}

TEST_F(KestruneWithoutToolkitTest, AFatalReportEndsTheProgramWithoutTheToolkitsConsole)
{
    std::fill_n(kq_screen_getbuffer(), kq_screen_getsizex() * kq_screen_getsizey(), uint16_t{0});
    EXPECT_EXIT(
        {
            kq_plugin_callbackinsert("kq_driver_exceptioncb", toolkit_screenonexception);
            kq_sys_setdebugmode(1);
            kq_sys_assert("count < 4", "menu.zad", 12);
        },
        testing::ExitedWithCode(EXIT_FAILURE), "screen untouched");
}

} // namespace
