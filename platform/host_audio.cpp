#include "platform/host_audio.h"

#include <SDL.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int HOSTAUDIO_CHANNELS = 2;
constexpr uint32_t HOSTAUDIO_FRAMEBYTES = HOSTAUDIO_CHANNELS * sizeof(int16_t);
// The device's own buffer, in frames: 8 ms, well inside the queue's bound.
constexpr uint16_t HOSTAUDIO_DEVICEFRAMES = 256;

SDL_AudioDeviceID hostaudio_device;
// Nothing is counted as the queue running out before the first sound is queued.
bool hostaudio_started;
hostaudio_tstats hostaudio_stats{UINT32_MAX, 0, 0, 0};

// The stand-in's output, queued up to the bound.
void hostaudio_output(const int16_t* samples, uint32_t frames)
{
    const uint32_t queued = hostaudio_queuedframes();
    const uint32_t room = queued < HOSTAUDIO_MAXQUEUE ? HOSTAUDIO_MAXQUEUE - queued : 0;
    const uint32_t taken = std::min(frames, room);
    if (taken) SDL_QueueAudio(hostaudio_device, samples, taken * HOSTAUDIO_FRAMEBYTES);
    hostaudio_stats.dropped += frames - taken;
    hostaudio_started = hostaudio_started || taken > 0;
}

// The audio libraries below SDL write their own messages on standard error while they look for a
// device (ALSA a line for each step that fails): they would bury the one line that says why the
// run is silent, so standard error is set aside while the device opens.
class hostaudioquiet {
public:
    hostaudioquiet()
    {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        if (null >= 0) close(null);
    }
    ~hostaudioquiet()
    {
        if (saved_ < 0) return;
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
    hostaudioquiet(const hostaudioquiet&) = delete;
    hostaudioquiet& operator=(const hostaudioquiet&) = delete;

private:
    int saved_;
};

} // namespace

bool hostaudio_open(std::string& error)
{
    hostaudioquiet quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return false;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = AX_OUTPUT_RATE;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = HOSTAUDIO_CHANNELS;
    wanted.samples = HOSTAUDIO_DEVICEFRAMES;
    // No changes allowed: SDL converts to what the hardware takes, the queue stays in our format.
    hostaudio_device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (!hostaudio_device) {
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    AXHostSetOutput(hostaudio_output);
    hostaudio_pause(false);
    return true;
}

void hostaudio_pause(bool paused)
{
    if (hostaudio_device) SDL_PauseAudioDevice(hostaudio_device, paused ? 1 : 0);
}

void hostaudio_close()
{
    if (!hostaudio_device) return;
    AXHostSetOutput(nullptr);
    SDL_CloseAudioDevice(hostaudio_device);
    hostaudio_device = 0;
    hostaudio_started = false;
    hostaudio_takestats();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

uint32_t hostaudio_queuedframes()
{
    return hostaudio_device ? SDL_GetQueuedAudioSize(hostaudio_device) / HOSTAUDIO_FRAMEBYTES : 0;
}

void hostaudio_notequeue()
{
    if (!hostaudio_device) return;
    const uint32_t queued = hostaudio_queuedframes();
    hostaudio_tstats& s = hostaudio_stats;
    s.shortest = std::min(s.shortest, queued);
    s.longest = std::max(s.longest, queued);
    s.empty += hostaudio_started && queued == 0;
}

hostaudio_tstats hostaudio_takestats()
{
    const hostaudio_tstats taken = hostaudio_stats;
    hostaudio_stats = hostaudio_tstats{UINT32_MAX, 0, 0, 0};
    return taken;
}
