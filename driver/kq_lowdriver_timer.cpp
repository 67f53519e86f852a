// The frame timer: the length of the last frame in milliseconds, the engine's clock.
#include "driver/kq_lowdriver.h"

#include "platform/os.h"

namespace {

constexpr int LOWDRIVER_STARTSPEED = 14;

int lowdriver_nowms()
{
    return static_cast<int>(OSTicksToMilliseconds(OSGetTime()));
}

} // namespace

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

int kq_lowdriver_sleep(int milliseconds)
{
    if (milliseconds > 0) OSSleepTicks(OSMillisecondsToTicks(milliseconds));
    return 0;
}
