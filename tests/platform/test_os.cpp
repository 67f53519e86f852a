#include "platform/os.h"

#include <gtest/gtest.h>

#include "platform/vi.h"
#include "tests/support/kq_programend.h"

namespace {

// The clock is the process's, as the console's is the machine's: each test leaves it virtual and
// at the time it found, so that no later test starts decades on or on the real clock.
class OsClockTest : public ::testing::Test {
protected:
    void SetUp() override { start = OSGetTime(); }
    void TearDown() override
    {
        OSHostUseRealClock(false);
        OSHostSetTime(start);
    }

private:
    OSTime start = 0;
};

TEST_F(OsClockTest, VirtualClockMovesOnlyBySleepsAndFrames)
{
    OSTime start = OSGetTime();
    EXPECT_EQ(OSGetTime(), start);
    OSSleepTicks(OSMillisecondsToTicks(5));
    EXPECT_EQ(OSGetTime() - start, OSMillisecondsToTicks(5));
    // A presented frame lasts one retrace of the 60 Hz set; a wait then lands on the retrace.
    VIHostSetTvFormat(VI_NTSC, VI_INTERLACE);
    VIWaitForRetrace();
    OSTime retrace = OSGetTime();
    EXPECT_EQ(retrace % (OS_TIMER_CLOCK / 60), 0);
    VIFlush();
    VIWaitForRetrace();
    EXPECT_EQ(OSGetTime() - retrace, OS_TIMER_CLOCK / 60);
}

// The previous program's last frame does not shorten a new program's first wait.
TEST_F(OsClockTest, AProgramStartedAgainWaitsAWholeRetraceFirst)
{
    VIHostSetTvFormat(VI_NTSC, VI_INTERLACE);
    VIWaitForRetrace();
    VIFlush();
    VIInit();
    const OSTime start = OSGetTime();
    VIWaitForRetrace();
    EXPECT_EQ(OSGetTime() - start, OS_TIMER_CLOCK / 60);
}

TEST_F(OsClockTest, SwitchingClocksNeverRunsBackwards)
{
    OSSleepTicks(OS_TIMER_CLOCK);
    OSTime virtualnow = OSGetTime();
    OSHostUseRealClock(true);
    OSTime realnow = OSGetTime();
    EXPECT_GE(realnow, virtualnow);
    OSSleepTicks(OSMillisecondsToTicks(2));
    EXPECT_GE(OSGetTime() - realnow, OSMillisecondsToTicks(2));
    OSHostUseRealClock(false);
    EXPECT_GE(OSGetTime(), realnow);
}

// The switch holds at every tick, not only at whole microseconds of the host's clock: the real
// clock counts on from the very tick the virtual one reached.
TEST_F(OsClockTest, SwitchingAtAnyTickNeverRunsBackwards)
{
    for (OSTime tick = 0; tick < 2 * OS_TICKS_PER_MS / 1000; ++tick) {
        OSHostSetTime(OS_TIMER_CLOCK + tick);
        OSHostUseRealClock(true);
        EXPECT_GE(OSGetTime(), OS_TIMER_CLOCK + tick);
        OSHostUseRealClock(false);
    }
}

// A desktop run starts at the host's calendar, decades of ticks from the console's epoch: the real
// clock goes on from there, a second in ticks as a second, neither clock overflowing.
TEST_F(OsClockTest, RealClockGoesOnFromACalendarTime)
{
    const OSTime calendar = OSTime{26} * 365 * 24 * 3600 * OS_TIMER_CLOCK;
    OSHostSetTime(calendar);
    EXPECT_EQ(OSGetTime(), calendar);
    OSHostUseRealClock(true);
    const OSTime start = OSGetTime();
    EXPECT_GE(start, calendar);
    EXPECT_LT(start - calendar, OS_TIMER_CLOCK);
    OSSleepTicks(OSMillisecondsToTicks(20));
    const OSTime slept = OSGetTime() - start;
    EXPECT_GE(slept, OSMillisecondsToTicks(20));
    EXPECT_LT(slept, OS_TIMER_CLOCK);
    OSHostUseRealClock(false);
    EXPECT_GE(OSGetTime(), start + slept);
    EXPECT_LT(OSGetTime() - calendar, 2 * OS_TIMER_CLOCK);
}

int os_resets;
void os_reset() { ++os_resets; }

TEST(OsMachineTest, ResetCallbackAndExitRequests)
{
    EXPECT_EQ(OSSetResetCallback(os_reset), nullptr);
    OSHostPressReset();
    EXPECT_EQ(os_resets, 1);
    OSHostPressPower(); // no power callback: nothing happens
    EXPECT_EQ(OSHostGetExitRequest(), OS_EXIT_NONE);
    OSShutdownSystem();
    EXPECT_EQ(OSHostGetExitRequest(), OS_EXIT_SHUTDOWN);
    OSSetResetCallback(nullptr);
    // Ending the program hands the request over: a program started again in the process has none.
    KqProgramEndCatcher catcher;
    EXPECT_EQ(KqProgramEndCatcher::run(OSHostEndProgram), OS_EXIT_SHUTDOWN);
    EXPECT_EQ(OSHostGetExitRequest(), OS_EXIT_NONE);
}

// The host's handler learns what the console was asked to do; without one the process ends with
// the status a runner reads.
TEST(OsMachineTest, TheProgramEndsThroughTheHostsHandler)
{
    KqProgramEndCatcher catcher;
    EXPECT_EQ(KqProgramEndCatcher::run([] {
                  OSReturnToDataManager();
                  OSHostEndProgram();
              }),
              OS_EXIT_DATAMANAGER);
}

TEST(OsDeathTest, WithoutAHandlerTheProcessExits)
{
    EXPECT_EXIT(
        {
            OSRestart(0);
            OSHostEndProgram();
        },
        testing::ExitedWithCode(OS_HOST_RESTARTSTATUS), "");
    EXPECT_EXIT(
        {
            OSShutdownSystem();
            OSHostEndProgram();
        },
        testing::ExitedWithCode(0), "");
}

TEST(OsDeathTest, PanicPrintsAndEnds)
{
    EXPECT_DEATH(OSPanic("f.cpp", 3, "broken %d\n", 7), "broken 7");
}

} // namespace
