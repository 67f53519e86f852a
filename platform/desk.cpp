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
    padtdesk host{};       // the front end's desk
    int64_t takenframe = -1; // the frame whose state took the front end's wheel steps and presses
    int32_t wheelshown = 0;
    uint8_t pressed = 0;      // buttons pressed since a frame's state took them
    uint8_t pressedshown = 0; // those the frame took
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

// The front end's wheel steps belong to the one frame that reads them first, and so do its
// presses: a click let go before any frame read the desk still shows, in that frame.
padtdesk desk_hoststate()
{
    desktglobal& g = desk_global;
    const int64_t frame = KPADHostGetFrame();
    if (frame != g.takenframe) {
        g.takenframe = frame;
        g.wheelshown = g.host.wheel;
        g.host.wheel = 0;
        g.pressedshown = g.pressed;
        g.pressed = 0;
    }
    padtdesk state = g.host;
    state.wheel = g.wheelshown;
    state.buttons |= g.pressedshown;
    return state;
}

} // namespace

padtdesk DESKGetState()
{
    if (desk_global.live) return desk_hoststate();
    return padscript_desk(KPADHostGetScript(), KPADHostGetFrame());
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
    desk_global.pressed = desk_global.pressedshown = 0;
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
}
