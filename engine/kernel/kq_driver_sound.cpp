// Facade operations of the sound voices and of the streaming double buffer.
#include "driver/kq_lowdriver.h"
#include "engine/kernel/kq_driver.h"
#include "engine/kernel/kq_driver_dispatch.h"

// Passes each sound call to kq_driver_dispatch with its own hook id, the matching low driver
// function and the caller's arguments, and returns the result unchanged. Nothing is stored or
// checked here, so the meaning of a voice number, the accepted ranges and any failure code come
// from the hook or the low driver. The script binding table names these same functions, so scripts
// and C callers share this path.
int kq_driver_issoundenabled() { return kq_driver_dispatch(kq_hook_driver_issoundenabledcb, kq_lowdriver_issoundenabled); }
int kq_driver_soundinit() { return kq_driver_dispatch(kq_hook_driver_soundinitcb, kq_lowdriver_soundinit); }
int kq_driver_soundreset() { return kq_driver_dispatch(kq_hook_driver_soundresetcb, kq_lowdriver_soundreset); }
int kq_driver_soundmixer() { return kq_driver_dispatch(kq_hook_driver_soundmixercb, kq_lowdriver_soundmixer); }

int kq_driver_soundplay(kq_tsound* sound, int volume, int pitch, int panning, int flags)
{
    // The four integers after the sound go in the order volume, pitch, panning, flags; swapping
    // two of them would still compile.
    return kq_driver_dispatch(kq_hook_driver_soundplaycb, kq_lowdriver_soundplay, sound, volume, pitch, panning, flags);
}

int kq_driver_soundstop(int voice) { return kq_driver_dispatch(kq_hook_driver_soundstopcb, kq_lowdriver_soundstop, voice); }
int kq_driver_soundpause(int voice) { return kq_driver_dispatch(kq_hook_driver_soundpausecb, kq_lowdriver_soundpause, voice); }
int kq_driver_soundresume(int voice) { return kq_driver_dispatch(kq_hook_driver_soundresumecb, kq_lowdriver_soundresume, voice); }

int kq_driver_soundupdate(int voice, int volume, int pitch, int panning)
{
    // Here the voice comes first and there are no flags, so the argument list of soundplay cannot
    // be reused as it stands.
    return kq_driver_dispatch(kq_hook_driver_soundupdatecb, kq_lowdriver_soundupdate, voice, volume, pitch, panning);
}

int kq_driver_soundgetstate(int voice)
{
    return kq_driver_dispatch(kq_hook_driver_soundgetstatecb, kq_lowdriver_soundgetstate, voice);
}

int kq_driver_soundgetpos(int voice) { return kq_driver_dispatch(kq_hook_driver_soundgetposcb, kq_lowdriver_soundgetpos, voice); }

int kq_driver_soundgetvolume(int voice)
{
    return kq_driver_dispatch(kq_hook_driver_soundgetvolumecb, kq_lowdriver_soundgetvolume, voice);
}

int kq_driver_soundgetpitch(int voice)
{
    return kq_driver_dispatch(kq_hook_driver_soundgetpitchcb, kq_lowdriver_soundgetpitch, voice);
}

int kq_driver_soundgetpanning(int voice)
{
    return kq_driver_dispatch(kq_hook_driver_soundgetpanningcb, kq_lowdriver_soundgetpanning, voice);
}

int kq_driver_soundinitdoublebuffer(void* buffer, int frequency, int stereo, int size, int volume, int extra)
{
    // The buffer pointer is handed on without a copy being made here.
    return kq_driver_dispatch(kq_hook_driver_soundinitdoublebuffercb, kq_lowdriver_soundinitdoublebuffer, buffer,
                              frequency, stereo, size, volume, extra);
}

int kq_driver_soundwritedoublebuffer(void* buffer, int first, int second)
{
    // Both integers are forwarded uninterpreted, first before second.
    return kq_driver_dispatch(kq_hook_driver_soundwritedoublebuffercb, kq_lowdriver_soundwritedoublebuffer, buffer,
                              first, second);
}

int kq_driver_soundresetdoublebuffer()
{
    return kq_driver_dispatch(kq_hook_driver_soundresetdoublebuffercb, kq_lowdriver_soundresetdoublebuffer);
}
