#include "engine/kernel/kq_driver.h"

#include <csignal>
#include <cstring>
#include <string>

#include "driver/kq_lowdriver.h"
#include "engine/core/kq_sys.h"
#include "platform/os.h"
#include "tests/support/kq_test_fixture.h"

namespace {

class DriverTest : public KqModuleTest {
protected:
    void SetUp() override
    {
        use([] { kq_driver_start(-1, nullptr, 0x100000, nullptr, nullptr, nullptr, nullptr, nullptr); },
            [] { kq_driver_stop(kq_driver_getexternplugin(), nullptr); });
    }
};

int driver_sleephook(kq_tgelcontainer*, kq_tplugin*) { return 1000 + kq_plugin_callbackgetintparameter(0); }

int driver_datehook(kq_tgelcontainer*, kq_tplugin*)
{
    kq_plugin_callbacksetintparameter(0, 20261212);
    kq_plugin_callbacksetintparameter(1, 174500);
    return 3;
}

float driver_sqrthook(kq_tgelcontainer*, kq_tplugin*) { return kq_plugin_callbackgetfloatparameter(0) + 0.25f; }

std::string driver_printed;
int driver_printhook(kq_tgelcontainer*, kq_tplugin*)
{
    driver_printed += static_cast<const char*>(kq_plugin_callbackgetvoidparameter(0));
    driver_printed += '|';
    return 0;
}

int driver_timerhook(kq_tgelcontainer*, kq_tplugin*) { return 55; }
float driver_ftimerhook(kq_tgelcontainer*, kq_tplugin*) { return 55.0f; }

TEST_F(DriverTest, ForcedTimerAnswersBeforeTheHook)
{
    kq_plugin_callbackinsert("kq_driver_gettimercb", driver_timerhook);
    kq_plugin_callbackinsert("kq_driver_getftimercb", driver_ftimerhook);
    kq_sys_forcetimer(20.0f);
    EXPECT_EQ(kq_driver_gettimer(), 20);
    EXPECT_EQ(kq_driver_getftimer(), 20.0f);
    kq_sys_forcetimer(0.5f); // int form 0: the hook answers the int timer only
    EXPECT_EQ(kq_driver_gettimer(), 55);
    EXPECT_EQ(kq_driver_getftimer(), 0.5f);
    kq_sys_forcetimer(0.0f);
    EXPECT_EQ(kq_driver_getftimer(), 55.0f);
}

TEST(DriverStartTest, StartStoresTheCommandLine)
{
    kq_driver_start(-1, "-window -log", 0x100000, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_STREQ(kq_sys_getcommandline(), "-window -log");
    kq_driver_stop(nullptr, nullptr);
    kq_driver_start(-1, nullptr, 0x100000, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_STREQ(kq_sys_getcommandline(), "");
    kq_driver_stop(nullptr, nullptr);
}

int driver_rawsize;
unsigned char driver_rawblock[64];
void* driver_rawalloc(int size)
{
    driver_rawsize = size;
    return driver_rawblock;
}

TEST_F(DriverTest, WithoutHooksTheLowDriverAnswers)
{
    EXPECT_STREQ(kq_driver_getmachinename(), "ppc_wii_revolution");
    EXPECT_EQ(kq_driver_getmachinetype(), 39);
    EXPECT_EQ(kq_driver_getznearlimit(), 16.0f);
    EXPECT_EQ(kq_driver_getzfarlimit(), 8388607.0f);
    EXPECT_EQ(kq_driver_sqrt(-1.0f), 0.0f);
    EXPECT_EQ(kq_driver_fastsqrt(4.0f), 2.0f);
    EXPECT_EQ(kq_driver_gettimer(), 30);
    int date = 5, time = 5;
    kq_driver_getdate(&date, &time);
    EXPECT_EQ(date, 0);
    EXPECT_EQ(time, 0);
    char buffer[512] = "stale";
    kq_driver_inputconsol("prompt", buffer);
    EXPECT_STREQ(buffer, "");
    unsigned char bytes[4] = {};
    EXPECT_EQ(kq_driver_dspfill(bytes, 0xAA, 4), 0);
    EXPECT_EQ(kq_driver_dspmove(bytes, bytes + 2, 2), 0);
    EXPECT_EQ(bytes[0], 0);
}

TEST_F(DriverTest, SleepHookTakesTheMillisecondsInsteadOfTheLowDriver)
{
    kq_plugin_callbackinsert("kq_driver_sleepcb", driver_sleephook);
    OSTime before = OSGetTime();
    EXPECT_EQ(kq_driver_sleep(25), 1025);
    EXPECT_EQ(OSGetTime(), before);
    kq_plugin_callbackdelete(kq_plugin_gethook(kq_hook_driver_sleepcb));
    kq_driver_sleep(25);
    EXPECT_EQ(OSGetTime(), before + OSMillisecondsToTicks(25));
}

TEST_F(DriverTest, DateHookFillsBothWords)
{
    kq_plugin_callbackinsert("kq_driver_getdatecb", driver_datehook);
    int date = 0, time = 0;
    EXPECT_EQ(kq_driver_getdate(&date, &time), 3);
    EXPECT_EQ(date, 20261212);
    EXPECT_EQ(time, 174500);
}

TEST_F(DriverTest, SqrtHookGetsTheValueInFloatCellZero)
{
    kq_plugin_callbackinsert("kq_driver_sqrtcb", driver_sqrthook);
    EXPECT_EQ(kq_driver_sqrt(9.0f), 9.25f);
    EXPECT_EQ(kq_driver_fastsqrt(4.0f), 2.0f);
}

TEST_F(DriverTest, MessageBoxPrintsThenHandsTheTextToTheLowDriver)
{
    driver_printed.clear();
    kq_plugin_callbackinsert("kq_driver_printconsolcb", driver_printhook);
    kq_driver_messagebox("Out of disc space");
    // Once by the facade, once more by the low driver's message box.
    EXPECT_EQ(driver_printed, "Out of disc space|Out of disc space|");
}

TEST_F(DriverTest, ConsoleLinesReachStandardOutput)
{
    testing::internal::CaptureStdout();
    kq_driver_printconsol("hello");
    kq_driver_messagebox("box");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "hello\nbox\nbox\n");
}

TEST_F(DriverTest, MemoryComesFromThePlatformHeap)
{
    auto* block = static_cast<char*>(kq_driver_memalloc(100));
    ASSERT_NE(block, nullptr);
    std::strcpy(block, "kept");
    block = static_cast<char*>(kq_driver_memrealloc(block, 5000));
    ASSERT_NE(block, nullptr);
    EXPECT_STREQ(block, "kept");
    kq_driver_memdealloc(block);
    EXPECT_EQ(kq_driver_memalloc(0), nullptr);
}

TEST(DriverStartTest, RawAllocateFunctionServesMemoryWithoutAHook)
{
    kq_driver_start(-1, nullptr, 0x100000, nullptr, driver_rawalloc, nullptr, nullptr, nullptr);
    EXPECT_EQ(kq_driver_memalloc(48), driver_rawblock);
    EXPECT_EQ(driver_rawsize, 48);
    kq_driver_stop(nullptr, nullptr);
}

int driver_startcalls;
int driver_startfunction(int argument, void* user)
{
    EXPECT_EQ(argument, 7);
    EXPECT_EQ(user, &driver_startcalls);
    ++driver_startcalls;
    return 0;
}

TEST(DriverStartTest, StartFunctionReplacesTheLowDriverStart)
{
    kq_driver_start(7, nullptr, 0x100000, driver_startfunction, nullptr, nullptr, nullptr, &driver_startcalls);
    EXPECT_EQ(driver_startcalls, 1);
    EXPECT_EQ(ptr_tlowdriverglobal->timerspeed, 0); // the low driver was installed, not started
    kq_driver_stop(nullptr, nullptr);
}

TEST(DriverStartTest, StopAndStartAgain)
{
    for (int round = 0; round < 2; ++round) {
        kq_driver_start(-1, nullptr, 0x100000, nullptr, nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(kq_driver_gettimer(), 30);
        kq_driver_stop(nullptr, nullptr);
    }
}

int driver_exithook(kq_tgelcontainer*, kq_tplugin*)
{
    std::fputs("exit hook ran\n", stderr);
    return 0;
}

TEST(DriverDeathTest, ExitEndsTheProgramEvenAfterItsHook)
{
    EXPECT_EXIT(kq_driver_exit(), testing::ExitedWithCode(1), "");
    EXPECT_EXIT(
        {
            kq_plugin_install();
            kq_plugin_callbackinsert("kq_driver_exitcb", driver_exithook);
            kq_driver_exit();
        },
        testing::ExitedWithCode(1), "exit hook ran");
}

TEST(DriverDeathTest, ExceptionFaults)
{
    EXPECT_EXIT(kq_driver_exception(), testing::KilledBySignal(SIGABRT), "");
}

} // namespace
