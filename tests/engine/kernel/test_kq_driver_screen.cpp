/*
 * Checks that screen and input operations go to a hook when one is inserted and to the low driver
 * otherwise. Each case makes the same call twice, first hooked and then unhooked, and looks for a
 * side effect of the low driver to tell which one answered.
 */
#include <functional>

#include "driver/kq_lowdriver.h"
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_driver.h"
#include "engine/kernel/kq_plugin.h"
#include "platform/vi.h"
#include "tests/support/kq_test_fixture.h"

namespace {

int screen_hookcell;
int screen_hook(kq_tgelcontainer*, kq_tplugin*)
{
    screen_hookcell = kq_plugin_callbackgetintparameter(0);
    return 77;
}

class DriverScreenTest : public KqModuleTest {
protected:
    void SetUp() override { usedriver(); }
};

// A hook answers instead of the low driver, which then neither makes a new screen buffer, nor
// ticks the timer, nor presents a frame; without the hook the low driver does.
TEST_F(DriverScreenTest, HookOrLowDriver)
{
    struct Case {
        const char* hook;
        std::function<int()> call;
        int cell;
        std::function<bool()> lowdriverran;
    };
    const kq_tlowdriverglobal& g = *ptr_tlowdriverglobal;
    kq_screen::setmode(1024, 768, 16, -1, "");
    // Marks the current buffer: a new one starts at zero, so the mark vanishes once the low driver
    // has set the mode.
    kq_screen::getbuffer()[0] = 0xFFFF;
    // The timer and flush counts are captured here, before any call, as the values to compare
    // with.
    const Case cases[] = {
        {"kq_driver_screensetmodecb", [] { return kq_driver_screensetmode(5); }, 5,
         [] { return kq_screen::getbuffer()[0] == 0; }},
        {"kq_driver_readinputcb", [] { return kq_driver_readinput(); }, -1,
         [&g, count = g.timercount] { return g.timercount != count; }},
        {"kq_driver_screenflush2dcb", [] { return kq_driver_screenflush2d(); }, -1,
         [flushes = VIHostGetState().flushcount] { return VIHostGetState().flushcount != flushes; }},
    };
    for (const Case& c : cases) {
        kq_tplugincallback* hook = kq_plugin_callbackinsert(c.hook, screen_hook);
        // Operations without a parameter leave the cell at -1, while the mode call must put 5
        // there.
        kq_plugin_callbacksetintparameter(0, -1);
        EXPECT_EQ(c.call(), 77) << c.hook;
        EXPECT_EQ(screen_hookcell, c.cell) << c.hook;
        EXPECT_FALSE(c.lowdriverran()) << c.hook;
        kq_plugin_callbackdelete(hook);
        EXPECT_EQ(c.call(), 0) << c.hook;
        EXPECT_TRUE(c.lowdriverran()) << c.hook;
    }
}

} // namespace
