// Reset and power: the console's callbacks only note a press, which the game thread honours at
// its next flip or file operation.
#include "driver/kq_lowdriver.h"
#include "platform/hbm.h"
#include "platform/os.h"
#include "platform/vi.h"

namespace {

constexpr int RESET_MENUSHOWING = 2;

// The program's last moments: sounds paused, rumble off, the screen black, then the system call.
// On the console that call never returns; here the OS stand-in records it and ends the program.
[[noreturn]] void reset_leave(void (*systemcall)())
{
    kq_lowdriver_pausesounds();
    kq_lowdriver_rumbleoff();
    VISetBlack(true);
    VIFlush();
    VIWaitForRetrace();
    systemcall();
    OSHostEndProgram();
}

void reset_restart() { OSRestart(0); }

} // namespace

void kq_lowdriver_resetcallback() { ptr_tlowdriverglobal->flag |= KQ_LOWDRIVER_FLAG_RESET; }
void kq_lowdriver_powercallback() { ptr_tlowdriverglobal->flag |= KQ_LOWDRIVER_FLAG_POWER; }

void kq_lowdriver_checkresetshutdown()
{
    kq_tlowdriverglobal& g = *ptr_tlowdriverglobal;
    if (!g.enableresetshutdown) return;
    if (g.flag & KQ_LOWDRIVER_FLAG_RESET) {
        if (g.hbmenabled < RESET_MENUSHOWING) reset_leave(reset_restart);
        // The menu fades out and then ends itself with the reset.
        HBMStartBlackOut();
        g.flag &= ~KQ_LOWDRIVER_FLAG_RESET;
    }
    if (g.flag & KQ_LOWDRIVER_FLAG_POWER) kq_lowdriver_shutdown();
}

void kq_lowdriver_returntodatamanager() { reset_leave(OSReturnToDataManager); }

void kq_lowdriver_shutdown() { reset_leave(OSShutdownSystem); }
