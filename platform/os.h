// OS stand-in: memory arenas, time, debug reports, reset and power callbacks, restart and shutdown.
// The arenas are host memory reserved once per process; the clock is virtual (advanced by the
// frames the video stand-in presents and by sleeps) unless the host asks for the real clock.
#pragma once

#include <cstdint>

using OSTime = int64_t;
using OSTick = uint32_t;

// Ticks per second of the time base.
constexpr OSTime OS_TIMER_CLOCK = 60750000;
constexpr OSTime OS_TICKS_PER_MS = OS_TIMER_CLOCK / 1000;

constexpr uint32_t OS_MEM1_SIZE = 24u << 20;
constexpr uint32_t OS_MEM2_SIZE = 64u << 20;

inline OSTime OSTicksToMilliseconds(OSTime ticks) { return ticks / OS_TICKS_PER_MS; }
inline OSTime OSMillisecondsToTicks(OSTime ms) { return ms * OS_TICKS_PER_MS; }

void* OSGetMEM1ArenaLo();
void* OSGetMEM1ArenaHi();
void OSSetMEM1ArenaLo(void* low);
void* OSGetMEM2ArenaLo();
void* OSGetMEM2ArenaHi();
void OSSetMEM2ArenaLo(void* low);

OSTime OSGetTime();
OSTick OSGetTick();
void OSSleepTicks(OSTime ticks);

// Writes the formatted text to the host's standard output, as it stands (no line feed added).
void OSReport(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Prints the message and ends the program: the console halts here.
[[noreturn]] void OSPanic(const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

using OSResetCallback = void (*)();
using OSPowerCallback = void (*)();
// Each returns the callback it replaces.
OSResetCallback OSSetResetCallback(OSResetCallback callback);
OSPowerCallback OSSetPowerCallback(OSPowerCallback callback);

// Restart, shutdown and return to the system menu or the data manager: the host records the
// request and returns, so that the caller ends the program by its own means (OSHostEndProgram).
enum OSHostExitRequest { OS_EXIT_NONE, OS_EXIT_RESTART, OS_EXIT_SHUTDOWN, OS_EXIT_MENU, OS_EXIT_DATAMANAGER };
void OSRestart(uint32_t resetcode);
void OSShutdownSystem();
void OSReturnToMenu();
void OSReturnToDataManager();

// Writes the processor's data cache lines over the range back to memory, where the graphics unit
// reads them: texels written by the processor reach the unit only through a flush (then at its
// next load of the texture, or after GXInvalidateTexAll).
void DCFlushRange(void* start, uint32_t bytes);

// Processor quantisation registers 2 to 7 (kept; nothing on the host reads them through loads).
void OSSetGQR(int index, uint32_t value);
uint32_t OSHostGetGQR(int index);

// Host controls.
void OSHostUseRealClock(bool real);
bool OSHostIsRealClock();
// Virtual clock only: moves time forward (the video stand-in presents frames through it).
void OSHostAdvanceTime(OSTime ticks);
// Virtual clock only: sets the present time, counted like the console's from 1 January 2000 at
// midnight local time. Headless runs keep the fixed start (0) so that they repeat exactly; a
// desktop run starts at the host's calendar time before anything reads the clock.
void OSHostSetTime(OSTime now);
void OSHostPressReset();
void OSHostPressPower();
OSHostExitRequest OSHostGetExitRequest();

// The program's end once the console has left it (the request recorded above, taken). The host's exit
// handler runs with the request and is expected not to return: a test unwinds back into itself.
// Without a handler, or when it returns, standard output is flushed and the process exits with
// status 0, or OS_HOST_RESTARTSTATUS after a restart so that a runner may start the program again.
using OSHostExitHandler = void (*)(OSHostExitRequest request);
constexpr int OS_HOST_RESTARTSTATUS = 3;
// Returns the handler it replaces.
OSHostExitHandler OSHostSetExitHandler(OSHostExitHandler handler);
[[noreturn]] void OSHostEndProgram();
