// The frame timer: the length of the last frame in milliseconds, the engine's clock.
#include "driver/kq_lowdriver.h"
#include "driver/kq_lowdriver_clock.h"

#include "engine/kernel/kq_driver.h"
#include "platform/os.h"

namespace {

constexpr int LOWDRIVER_STARTSPEED = 14;
constexpr int LOWDRIVER_STOPPEDSPEED = 30;
constexpr int LOWDRIVER_SHORTESTFRAME = 7;
constexpr int LOWDRIVER_LONGESTFRAME = 200;

int lowdriver_nowms()
{
    return static_cast<int>(OSTicksToMilliseconds(OSGetTime()));
}

// Reads the time into timercount and answers the frame's length so far; past 200 ms the frame
// counts as the mean of the previous one and 200, so that one stall does not jolt the game.
int lowdriver_framelength()
{
    kq_tlowdriverglobal& g = *ptr_tlowdriverglobal;
    g.timercount = lowdriver_nowms();
    uint32_t elapsed = static_cast<uint32_t>(g.timercount) - static_cast<uint32_t>(g.timeroldcount);
    auto length = static_cast<int>(elapsed & 0x7FFFFFFFu);
    if (length > LOWDRIVER_LONGESTFRAME) length = (g.timerspeed + LOWDRIVER_LONGESTFRAME) >> 1;
    return length;
}

} // namespace

void kq_lowdriver::updatetimer()
{
    kq_tlowdriverglobal& g = *ptr_tlowdriverglobal;
    g.timeroldcount = g.timercount;
    if (g.timerenabled) {
        int length = lowdriver_framelength();
        // A sleep moves at least one millisecond, so seven sleeps always reach the shortest frame;
        // the bound keeps a sleep hook that does not sleep from stopping a run on the virtual clock.
        for (int sleeps = 0; length < LOWDRIVER_SHORTESTFRAME && sleeps < LOWDRIVER_SHORTESTFRAME; ++sleeps) {
            kq_driver_sleep(1);
            length = lowdriver_framelength();
        }
        g.timerspeed = length;
    } else {
        g.timercount += LOWDRIVER_STOPPEDSPEED;
        g.timerspeed = LOWDRIVER_STOPPEDSPEED;
    }
    g.ftimerspeed = static_cast<float>(g.timerspeed);
}

int kq_lowdriver_settimer()
{
    kq_tlowdriverglobal& g = *ptr_tlowdriverglobal;
    if (g.timerenabled) return 0;
    g.timerenabled = 1;
    g.timerspeed = LOWDRIVER_STARTSPEED;
    g.ftimerspeed = static_cast<float>(LOWDRIVER_STARTSPEED);
    g.timercount = lowdriver_nowms();
    g.timeroldcount = g.timercount;
    return 0;
}

int kq_lowdriver_resettimer()
{
    ptr_tlowdriverglobal->timerenabled = 0;
    return 0;
}

int kq_lowdriver_gettimer() { return ptr_tlowdriverglobal->timerspeed; }
float kq_lowdriver_getftimer() { return ptr_tlowdriverglobal->ftimerspeed; }

int kq_lowdriver_getfasttimer()
{
    return static_cast<int>(OSGetTick() & 0x7FFFFFFFu);
}

uint32_t kq_lowdriver_getclockseconds()
{
    // The console's clock ticks at a quarter of the bus clock from 1 January 2000.
    return static_cast<uint32_t>(OSGetTime() / OS_TIMER_CLOCK);
}

int kq_lowdriver_sleep(int milliseconds)
{
    if (milliseconds > 0) OSSleepTicks(OSMillisecondsToTicks(milliseconds));
    return 0;
}
