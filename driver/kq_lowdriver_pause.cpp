// The game held while a system screen runs (remote error, disc error, Home Menu, reset): its
// sounds paused and resumed through the facade, the remotes' rumble off.
#include "driver/kq_lowdriver.h"
#include "engine/kernel/kq_driver.h"

namespace {

constexpr int PAUSE_RUMBLEOFF = 55;
constexpr int PAUSE_PLAYING = 1;

} // namespace

void kq_lowdriver_remembersounds(kq_tlowdriversounds* sounds)
{
    for (int voice = 0; voice < KQ_LOWDRIVER_NBSOUNDVOICE; ++voice) {
        sounds->state[voice] = kq_driver_soundgetstate(voice);
        sounds->volume[voice] = kq_driver_soundgetvolume(voice);
    }
}

void kq_lowdriver_pausesounds()
{
    for (int voice = 0; voice < KQ_LOWDRIVER_NBSOUNDVOICE; ++voice) kq_driver_soundpause(voice);
}

void kq_lowdriver_resumesounds(const kq_tlowdriversounds* sounds)
{
    for (int voice = 0; voice < KQ_LOWDRIVER_NBSOUNDVOICE; ++voice)
        if (sounds->state[voice] == PAUSE_PLAYING) kq_driver_soundresume(voice);
}

void kq_lowdriver_rumbleoff()
{
    for (int remote = 0; remote < KQ_LOWDRIVER_NBREMOTE; ++remote) kq_driver_extsetint(PAUSE_RUMBLEOFF, remote);
}
