#include "platform/desk.h"

#include <deque>
#include <vector>

#include "platform/pad.h"

namespace {

struct desktglobal {
    std::deque<uint8_t> queue;
    int64_t keysupto = -1; // the script's keys are queued up to this frame
    int64_t keyframe = -1; // the frame of the last key handed out
    bool live = false;
    padtdesk host{};       // the front end's desk; its wheel steps wait there for a read
    uint8_t pressed = 0;   // buttons the front end pressed since a read took them
    int64_t wheelframe = -1; // the script frame whose wheel steps a read took
};

desktglobal desk_global;

// Moves the script's keys of the frames passed since the last look into the queue.
void desk_queuescript()
{
    const uint32_t frame = KPADHostGetFrame();
    if (desk_global.keysupto >= frame) return;
    std::vector<uint8_t> keys;
    padscript_keys(KPADHostGetScript(), desk_global.keysupto, frame, keys);
    desk_global.keysupto = frame;
    desk_global.queue.insert(desk_global.queue.end(), keys.begin(), keys.end());
}

// Wheel steps and presses are events, not states: each goes to the one read that comes first
// after it, however many frames read the desk within a 1/60 s slot (an editor's loop may poll
// faster). A click let go before any read still shows, in that read's frame.
padtdesk desk_hoststate()
{
    desktglobal& g = desk_global;
    padtdesk state = g.host;
    state.buttons |= g.pressed;
    g.host.wheel = 0;
    g.pressed = 0;
    return state;
}

// The script's wheel steps of a frame go to the first read in that frame; its other fields are
// states, the same for every read.
padtdesk desk_scriptstate()
{
    const uint32_t frame = KPADHostGetFrame();
    padtdesk state = padscript_desk(KPADHostGetScript(), frame);
    if (frame == desk_global.wheelframe) state.wheel = 0;
    desk_global.wheelframe = frame;
    return state;
}

} // namespace

padtdesk DESKGetState()
{
    return desk_global.live ? desk_hoststate() : desk_scriptstate();
}

// One key a frame, as a typist gives them: the engine's keyboard keeps a single pushed-back key
// in front of the platform's, which a second key of the same frame would overwrite.
int DESKGetKey()
{
    desk_queuescript();
    const int64_t frame = KPADHostGetFrame();
    if (frame == desk_global.keyframe) return 0;
    while (!desk_global.queue.empty()) {
        const int key = desk_global.queue.front();
        desk_global.queue.pop_front();
        if (key == 0) continue;
        desk_global.keyframe = frame;
        return key;
    }
    return 0;
}

bool DESKIsActive() { return desk_global.live || !KPADHostGetScript().desk.empty(); }

bool DESKIsInputAhead()
{
    return desk_global.live || !desk_global.queue.empty() || padscript_hasafter(KPADHostGetScript(), KPADHostGetFrame());
}

void DESKHostSetLive(bool live)
{
    desk_global.live = live;
    desk_global.host = padtdesk{};
    desk_global.pressed = 0;
}

bool DESKHostIsLive() { return desk_global.live; }

void DESKHostSetPointer(int32_t x, int32_t y)
{
    desk_global.host.pointer = x >= 0 && y >= 0;
    desk_global.host.x = x;
    desk_global.host.y = y;
}

void DESKHostSetButtons(uint8_t buttons)
{
    desk_global.pressed |= buttons & ~desk_global.host.buttons;
    desk_global.host.buttons = buttons;
}
void DESKHostAddWheel(int32_t steps) { desk_global.host.wheel += steps; }

void DESKHostPushKey(int code)
{
    if (code > 0 && code <= PAD_SCRIPT_LASTKEY) desk_global.queue.push_back(static_cast<uint8_t>(code));
}

void DESKHostSetHeld(int code, bool held)
{
    if (code >= 0 && code <= PAD_SCRIPT_LASTKEY) desk_global.host.held.set(static_cast<size_t>(code), held);
}

void DESKHostRestart()
{
    desk_global.queue.clear();
    desk_global.keysupto = -1;
    desk_global.keyframe = -1;
    desk_global.wheelframe = -1;
}
