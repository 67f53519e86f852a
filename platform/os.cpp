#include "platform/os.h"

#include <sys/mman.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/gx_internal.h"

namespace {

struct tosarena {
    uint8_t* base;
    uint8_t* low;
    uint8_t* high;
};

struct tosglobal {
    tosarena mem1;
    tosarena mem2;
    bool realclock;
    OSTime virtualnow;
    // The real clock counts on from the time it was switched on: the ticks then, and the host's
    // moment then. Kept apart, so that no rounding of one into the other can make time run backwards.
    OSTime realstart;
    std::chrono::steady_clock::time_point realorigin;
    OSResetCallback resetcallback;
    OSPowerCallback powercallback;
    OSHostExitRequest exitrequest;
    OSHostExitHandler exithandler;
    uint32_t gqr[8];
};

tosglobal os_global;

// The arenas are reserved on first use and live as long as the process, like the console's memory.
// Pages are only backed once they are touched.
tosarena& os_arena(tosarena& arena, uint32_t size)
{
    if (!arena.base) {
        void* block = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block == MAP_FAILED) OSPanic(__FILE__, __LINE__, "Arena reservation failed.\n");
        arena.base = static_cast<uint8_t*>(block);
        arena.low = arena.base;
        arena.high = arena.base + size;
    }
    return arena;
}

void os_setarenalow(tosarena& arena, uint32_t size, void* low)
{
    tosarena& a = os_arena(arena, size);
    auto* at = static_cast<uint8_t*>(low);
    if (at < a.base || at > a.high) OSPanic(__FILE__, __LINE__, "Arena low outside its arena.\n");
    a.low = at;
}

constexpr int64_t os_nanosecondspersecond = 1000000000;

// Whole seconds and the rest apart, so that long runs do not overflow; the ticks are rounded down.
OSTime os_realnow()
{
    auto elapsed = std::chrono::steady_clock::now() - os_global.realorigin;
    const int64_t ns = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count();
    constexpr int64_t second = os_nanosecondspersecond;
    return os_global.realstart + ns / second * OS_TIMER_CLOCK + ns % second * OS_TIMER_CLOCK / second;
}

// Rounded up, so that a real sleep lasts at least the ticks asked for as the real clock counts them.
std::chrono::nanoseconds os_tickstoduration(OSTime ticks)
{
    constexpr int64_t second = os_nanosecondspersecond;
    const int64_t rest = ticks % OS_TIMER_CLOCK * second;
    return std::chrono::nanoseconds(ticks / OS_TIMER_CLOCK * second + (rest + OS_TIMER_CLOCK - 1) / OS_TIMER_CLOCK);
}

} // namespace

void* OSGetMEM1ArenaLo() { return os_arena(os_global.mem1, OS_MEM1_SIZE).low; }
void* OSGetMEM1ArenaHi() { return os_arena(os_global.mem1, OS_MEM1_SIZE).high; }
void OSSetMEM1ArenaLo(void* low) { os_setarenalow(os_global.mem1, OS_MEM1_SIZE, low); }
void* OSGetMEM2ArenaLo() { return os_arena(os_global.mem2, OS_MEM2_SIZE).low; }
void* OSGetMEM2ArenaHi() { return os_arena(os_global.mem2, OS_MEM2_SIZE).high; }
void OSSetMEM2ArenaLo(void* low) { os_setarenalow(os_global.mem2, OS_MEM2_SIZE, low); }

OSTime OSGetTime()
{
    return os_global.realclock ? os_realnow() : os_global.virtualnow;
}

OSTick OSGetTick()
{
    return static_cast<OSTick>(OSGetTime());
}

void OSSleepTicks(OSTime ticks)
{
    if (ticks <= 0) return;
    if (os_global.realclock)
        std::this_thread::sleep_for(os_tickstoduration(ticks));
    else
        os_global.virtualnow += ticks;
}

void OSReport(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vfprintf(stdout, format, args);
    va_end(args);
}

void OSPanic(const char* file, int line, const char* format, ...)
{
    std::fflush(stdout);
    std::fprintf(stderr, "%s:%d: ", file, line);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fflush(stderr);
    std::abort();
}

OSResetCallback OSSetResetCallback(OSResetCallback callback)
{
    OSResetCallback previous = os_global.resetcallback;
    os_global.resetcallback = callback;
    return previous;
}

OSPowerCallback OSSetPowerCallback(OSPowerCallback callback)
{
    OSPowerCallback previous = os_global.powercallback;
    os_global.powercallback = callback;
    return previous;
}

void OSRestart(uint32_t) { os_global.exitrequest = OS_EXIT_RESTART; }
void OSShutdownSystem() { os_global.exitrequest = OS_EXIT_SHUTDOWN; }
void OSReturnToMenu() { os_global.exitrequest = OS_EXIT_MENU; }
void OSReturnToDataManager() { os_global.exitrequest = OS_EXIT_DATAMANAGER; }

// The host's memory is one with the unit's: what a flush tells the unit is which bytes changed.
void DCFlushRange(void* start, uint32_t bytes) { gx_flushed(start, bytes); }

void OSSetGQR(int index, uint32_t value)
{
    if (index >= 0 && index < 8) os_global.gqr[index] = value;
}

uint32_t OSHostGetGQR(int index)
{
    return index >= 0 && index < 8 ? os_global.gqr[index] : 0;
}

// Switching keeps time continuous: neither clock runs backwards.
void OSHostUseRealClock(bool real)
{
    if (real == os_global.realclock) return;
    if (real) {
        os_global.realstart = os_global.virtualnow;
        os_global.realorigin = std::chrono::steady_clock::now();
    } else {
        os_global.virtualnow = os_realnow();
    }
    os_global.realclock = real;
}

bool OSHostIsRealClock() { return os_global.realclock; }

void OSHostSetTime(OSTime now)
{
    if (!os_global.realclock) os_global.virtualnow = now;
}

void OSHostAdvanceTime(OSTime ticks)
{
    if (!os_global.realclock && ticks > 0) os_global.virtualnow += ticks;
}

void OSHostPressReset()
{
    if (os_global.resetcallback) os_global.resetcallback();
}

void OSHostPressPower()
{
    if (os_global.powercallback) os_global.powercallback();
}

OSHostExitRequest OSHostGetExitRequest() { return os_global.exitrequest; }

OSHostExitHandler OSHostSetExitHandler(OSHostExitHandler handler)
{
    OSHostExitHandler previous = os_global.exithandler;
    os_global.exithandler = handler;
    return previous;
}

// The request is handed over and so taken: a handler that goes on in the same process (a test, a
// desktop that starts the program again) starts the next program with none.
void OSHostEndProgram()
{
    const OSHostExitRequest request = os_global.exitrequest;
    os_global.exitrequest = OS_EXIT_NONE;
    if (os_global.exithandler) os_global.exithandler(request);
    std::fflush(nullptr);
    std::exit(request == OS_EXIT_RESTART ? OS_HOST_RESTARTSTATUS : 0);
}
