// The disc-error screen: while the drive reports no disc, a wrong disc or a retry, the game stays
// in this loop with its sounds paused, and the host's disc-error callback draws the screen and
// flips; a disc put back earns eight more seconds of the "disc back" screen. A fatal drive error
// ends the program.
#include "driver/kq_lowdriver.h"
#include "engine/kernel/kq_driver.h"
#include "platform/dvd.h"

namespace {

constexpr int DISC_SUSPENDREMOTES = 60;
// What the disc-error callback is told besides the drive's status.
constexpr int DISC_FATAL = -1;
constexpr int DISC_BACK = 2;
constexpr int DISC_BACKMILLISECONDS = 8000;

// The drive's status, or the fault the debug mode injects in its place; the poll itself also
// delivers the completion of the read in flight.
int32_t disc_status()
{
    const int32_t status = DVDGetDriveStatus();
    switch (ptr_tlowdriverglobal->debugmode) {
    case 1: return DVD_STATE_FATAL_ERROR;
    case 2: return DVD_STATE_NO_DISK;
    case 3: return DVD_STATE_WRONG_DISK;
    case 4: return DVD_STATE_RETRY;
    default: return status;
    }
}

bool disc_shownerror(int32_t status)
{
    return status == DVD_STATE_NO_DISK || status == DVD_STATE_WRONG_DISK || status == DVD_STATE_RETRY;
}

// The screen stays for good: remotes no longer read, the host told, the program ended.
[[noreturn]] void disc_fatal(bool held)
{
    if (!held) {
        kq_lowdriver_pausesounds();
        kq_lowdriver_rumbleoff();
    }
    kq_driver_extsetint(DISC_SUSPENDREMOTES, 0);
    if (ptr_tlowdriverglobal->dvderrorcallback) ptr_tlowdriverglobal->dvderrorcallback(DISC_FATAL);
    kq_driver::exit();
}

// The "disc back" screen for eight seconds of frames, on the running frame timer.
void disc_backscreen()
{
    kq_tlowdriverglobal& g = *ptr_tlowdriverglobal;
    const bool stopped = !g.timerenabled;
    if (stopped) kq_lowdriver_settimer();
    for (int elapsed = 0; elapsed < DISC_BACKMILLISECONDS; elapsed += g.timerspeed) g.dvderrorcallback(DISC_BACK);
    if (stopped) kq_lowdriver_resettimer();
}

} // namespace

void kq_lowdriver_checkdvderror()
{
    kq_tlowdriverglobal& g = *ptr_tlowdriverglobal;
    // A file operation of the screen itself only polls the drive, so that its reads complete.
    if (g.dvderrorprocessed == 1) {
        DVDGetDriveStatus();
        return;
    }
    g.dvderrorprocessed = 1;
    int32_t lasterror = DVD_STATE_END;
    bool shown = false;
    kq_tlowdriversounds sounds{};
    // Without an answer the loop ends as if the player had put the disc right.
    for (int polls = 0; polls < KQ_LOWDRIVER_PATIENCE; ++polls) {
        const int32_t status = disc_status();
        if (status == DVD_STATE_FATAL_ERROR) disc_fatal(shown);
        if (!disc_shownerror(status)) break;
        if (!shown) {
            kq_lowdriver_remembersounds(&sounds);
            kq_lowdriver_pausesounds();
            kq_lowdriver_rumbleoff();
            shown = true;
        }
        if (g.dvderrorcallback) g.dvderrorcallback(status);
        lasterror = status;
    }
    if (lasterror == DVD_STATE_NO_DISK && g.dvderrorcallback) disc_backscreen();
    if (shown) {
        kq_lowdriver_resumesounds(&sounds);
        if (g.clearerrorcallback) g.clearerrorcallback();
    }
    g.dvderrorprocessed = 0;
}
