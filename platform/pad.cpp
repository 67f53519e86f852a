#include "platform/pad.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/desk.h"
#include "platform/os.h"
#include "platform/pad_script.h"

namespace {

constexpr OSTime PAD_FRAMETICKS = OS_TIMER_CLOCK / 60;

// What the library remembers of one remote between reads.
struct padtremotehost {
    int64_t lastframe;   // the frame of the last read, -1 before the first
    KPADStatus previous; // the last sample made: pressed buttons, acceleration speed, kept pointer
    bool dropped;        // disconnected by WPADDisconnect until a button is held
};

struct padtglobal {
    PADHostState host;
    padtscript script;
    OSTime origin;         // the clock at the script's frame 0
    int64_t pressesupto;   // console presses are delivered up to this frame
    padtremotehost remote[WPAD_MAX_CONTROLLERS];
    KPADHostFeed feed;
};

padtglobal pad_global;

bool pad_validchan(int32_t chan) { return chan >= 0 && chan < WPAD_MAX_CONTROLLERS; }

// Frames begun since frame 0, however long the run: the remotes give a sample every frame.
int64_t pad_elapsedframes()
{
    const OSTime elapsed = OSGetTime() - pad_global.origin;
    return elapsed < 0 ? 0 : elapsed / PAD_FRAMETICKS;
}

// The script's frame of a frame: past its last possible frame, the script stays at that frame.
uint32_t pad_scriptframe(int64_t frame) { return static_cast<uint32_t>(std::min<int64_t>(frame, PAD_SCRIPT_MAXFRAME)); }

uint32_t pad_frame() { return pad_scriptframe(pad_elapsedframes()); }

bool pad_hasscript() { return !pad_global.script.lines.empty() || !pad_global.script.desk.empty(); }

void pad_resetremotes()
{
    for (padtremotehost& remote : pad_global.remote) remote = padtremotehost{-1, KPADStatus{}, false};
}

// The console's buttons pressed since the last delivery reach the OS.
void pad_deliverpresses(uint32_t frame)
{
    uint32_t presses = padscript_presses(pad_global.script, pad_global.pressesupto, frame);
    pad_global.pressesupto = frame;
    if (presses & PAD_SCRIPT_RESET) OSHostPressReset();
    if (presses & PAD_SCRIPT_POWER) OSHostPressPower();
}

// The remote in a frame, sampled for a read or only looked at; a remote dropped by the console
// comes back when a button is held.
padtremote pad_state(int32_t chan, uint32_t frame, bool sampled)
{
    padtremote state =
        pad_global.feed ? pad_global.feed(chan, sampled) : padscript_remote(pad_global.script, frame, chan);
    padtremotehost& remote = pad_global.remote[chan];
    if (remote.dropped && state.connected && state.buttons) remote.dropped = false;
    if (remote.dropped) state.connected = false;
    return state;
}

float pad_distance(const KPADVec3& a, const KPADVec3& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

KPADStatus pad_sample(int32_t chan, const padtremote& state)
{
    const KPADStatus& previous = pad_global.remote[chan].previous;
    KPADStatus sample{};
    sample.hold = state.buttons;
    sample.trig = state.buttons & ~previous.hold;
    sample.acc = {state.accel[0], state.accel[1], state.accel[2]};
    sample.acc_speed = pad_distance(sample.acc, previous.acc);
    const bool pointing = state.pointer && pad_global.host.pointerenabled[chan];
    sample.pos = pointing ? KPADVec2{state.pointerx, state.pointery} : previous.pos;
    sample.dpd_valid_fg = pointing ? 1 : 0;
    sample.dev_type = state.nunchuk ? WPAD_DEV_NUNCHUK : WPAD_DEV_CORE;
    sample.wpad_err = state.error;
    if (state.nunchuk) {
        KPADNunchukStatus& nunchuk = sample.ex_status.fs;
        nunchuk.stick = {state.stick[0], state.stick[1]};
        nunchuk.acc = {state.nunchukaccel[0], state.nunchukaccel[1], state.nunchukaccel[2]};
        nunchuk.acc_speed = pad_distance(nunchuk.acc, previous.ex_status.fs.acc);
    }
    return sample;
}

bool pad_loadtext(const std::string& text, std::string& error)
{
    padtscript script;
    if (!padscript_parse(text, script, error)) return false;
    pad_global.script = std::move(script);
    pad_global.origin = OSGetTime();
    pad_global.pressesupto = -1;
    pad_resetremotes();
    DESKHostRestart();
    return true;
}

} // namespace

void PADInit() { pad_global.host.padinitialised = true; }
void WPADEnableMotor(bool enabled) { pad_global.host.motorenabled = enabled; }

void WPADRegisterAllocator(WPADAlloc alloc, WPADFree free)
{
    pad_global.host.wpadalloc = alloc;
    pad_global.host.wpadfree = free;
}

void KPADInit()
{
    pad_global.host.kpadinitialised = true;
    std::fill(std::begin(pad_global.host.pointerenabled), std::end(pad_global.host.pointerenabled), true);
    pad_resetremotes();
    // Without a script, frame 0 is the frame now: the console's clock may start anywhere (a
    // desktop run dates it by the calendar, decades of frames past zero). Frames keep to the
    // clock's grid of 1/60 s, as the retraces do, so that reads a retrace apart are a frame apart.
    if (!pad_hasscript()) pad_global.origin = OSGetTime() - OSGetTime() % PAD_FRAMETICKS;
    if (const char* path = std::getenv("KQ_INPUT")) {
        std::string error;
        if (!KPADHostLoadScriptFile(path, error))
            OSPanic(__FILE__, __LINE__, "input script %s: %s\n", path, error.c_str());
    }
}

void KPADReset() { ++pad_global.host.kpadresetcount; }

int32_t KPADRead(int32_t chan, KPADStatus* samples, uint32_t length)
{
    if (!pad_validchan(chan) || !samples) return 0;
    const int64_t frame = pad_elapsedframes();
    pad_deliverpresses(pad_scriptframe(frame));
    padtremotehost& remote = pad_global.remote[chan];
    // The first read brings the current frame's sample alone. A live feed is read as it stands:
    // one sample however many frames began, so that its motion counts from read to read (its one
    // state repeated over the frames would read as a remote held still).
    const int64_t begun = remote.lastframe < 0 ? 1 : frame - remote.lastframe;
    const int64_t wanted = pad_global.feed ? std::min<int64_t>(begun, 1) : begun;
    const int64_t count = std::min<int64_t>(wanted, std::min(length, KPAD_MAX_READ_BUFS));
    remote.lastframe = frame;
    // The frames' samples, oldest first, then handed out newest first.
    KPADStatus made[KPAD_MAX_READ_BUFS];
    int32_t n = 0;
    bool connected = false;
    for (int64_t f = frame - count + 1; f <= frame; ++f) {
        padtremote state = pad_state(chan, pad_scriptframe(f), true);
        connected = state.connected;
        if (connected)
            remote.previous = made[n++] = pad_sample(chan, state);
        else
            remote.previous.hold = 0;
    }
    if (!connected) return 0;
    for (int32_t i = 0; i < n; ++i) samples[i] = made[n - 1 - i];
    return n;
}

int32_t WPADProbe(int32_t chan, uint32_t* type)
{
    if (!pad_validchan(chan)) return WPAD_ERR_NO_CONTROLLER;
    padtremote state = pad_state(chan, pad_frame(), false);
    if (type) *type = !state.connected ? WPAD_DEV_NOT_FOUND : state.nunchuk ? WPAD_DEV_NUNCHUK : WPAD_DEV_CORE;
    return state.connected ? int32_t{state.error} : int32_t{WPAD_ERR_NO_CONTROLLER};
}

void WPADControlMotor(int32_t chan, uint32_t command)
{
    if (pad_validchan(chan)) pad_global.host.motor[chan] = command != 0;
}

void WPADDisconnect(int32_t chan)
{
    if (pad_validchan(chan)) pad_global.remote[chan].dropped = true;
}

void KPADEnableDPD(int32_t chan)
{
    if (pad_validchan(chan)) pad_global.host.pointerenabled[chan] = true;
}

void KPADDisableDPD(int32_t chan)
{
    if (pad_validchan(chan)) pad_global.host.pointerenabled[chan] = false;
}

int32_t WPADControlDpd(int32_t chan, uint32_t command, WPADCallback callback)
{
    int32_t result = WPADProbe(chan, nullptr) == WPAD_ERR_NO_CONTROLLER ? WPAD_ERR_NO_CONTROLLER : WPAD_ERR_NONE;
    if (result == WPAD_ERR_NONE) pad_global.host.pointerenabled[chan] = command != WPAD_DPD_OFF;
    if (callback) callback(chan, result);
    return result;
}

const PADHostState& PADHostGetState() { return pad_global.host; }

bool KPADHostLoadScript(const std::string& text, std::string& error) { return pad_loadtext(text, error); }

bool KPADHostLoadScriptFile(const char* path, std::string& error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot be read";
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    return pad_loadtext(text.str(), error);
}

void KPADHostClearScript()
{
    std::string error;
    pad_loadtext("", error);
}

uint32_t KPADHostGetFrame() { return pad_frame(); }

const padtscript& KPADHostGetScript() { return pad_global.script; }

KPADHostFeed KPADHostSetFeed(KPADHostFeed feed)
{
    KPADHostFeed previous = pad_global.feed;
    pad_global.feed = feed;
    return previous;
}
