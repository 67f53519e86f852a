// Input scripts: what the four remotes and the console's buttons do, frame by frame, for headless
// runs and tests. The format is described at the parser (pad_script.cpp).
#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr int PAD_SCRIPT_NBREMOTE = 4;
// Frames are numbered 0 up to this bound (more than 46 hours at 60 frames a second).
constexpr uint32_t PAD_SCRIPT_MAXFRAME = 10000000;

// What one remote does during one frame.
struct padtremote {
    bool connected;
    int8_t error;     // the remote library's error code while connected (0: none)
    uint16_t buttons; // held buttons, the KPAD button bits
    bool pointer;     // the pointer is on the screen
    float pointerx;   // -1 (left) to 1 (right)
    float pointery;   // -1 (top) to 1 (bottom)
    float accel[3];   // acceleration in g
    bool nunchuk;
    float stick[2];   // nunchuk stick, -1 to 1 (y up)
    float nunchukaccel[3];
};

// The state of every frame no line speaks of: connected, nothing held, the pointer off the screen
// and no acceleration, no nunchuk.
constexpr padtremote PAD_SCRIPT_IDLE = {true, 0, 0, false, 0.0f, 0.0f, {}, false, {}, {}};

// Console buttons pressed in a frame.
enum : uint32_t { PAD_SCRIPT_RESET = 1, PAD_SCRIPT_POWER = 2 };

// Which fields of padtremote a line sets.
enum : uint32_t {
    PAD_SCRIPT_SETCONNECTED = 1,
    PAD_SCRIPT_SETERROR = 2,
    PAD_SCRIPT_SETBUTTONS = 4,
    PAD_SCRIPT_SETPOINTER = 8,
    PAD_SCRIPT_SETPOINTERPOSITION = 16,
    PAD_SCRIPT_SETACCEL = 32,
    PAD_SCRIPT_SETNUNCHUK = 64,
    PAD_SCRIPT_SETSTICK = 128,
    PAD_SCRIPT_SETNUNCHUKACCEL = 256,
    PAD_SCRIPT_SETSWING = 512,
};

struct padtscriptline {
    uint32_t first; // frames first to last, both included
    uint32_t last;
    int remote;       // 0 to 3, or -1 for the console's buttons
    uint32_t set;     // PAD_SCRIPT_SET* fields this line sets
    padtremote value; // the values of those fields
    float swing;      // PAD_SCRIPT_SETSWING: the swing's acceleration in g
    uint32_t presses; // console lines: PAD_SCRIPT_RESET and PAD_SCRIPT_POWER
};

// The desk (a keyboard and a mouse, for the engine's own windows): pointer in screen pixels,
// buttons, wheel, and key codes as the engine's keyboard reader returns them (1 insert, 2 home,
// 3 end, 4 delete, 8 backspace, 9 tab, 13 enter, 17-20 arrows, 22-23 pages, 27 escape, 32-127 the
// characters, 128-139 F1 to F12).
constexpr int32_t PAD_SCRIPT_MAXPIXEL = 8191;
constexpr int32_t PAD_SCRIPT_MAXWHEEL = 1024;
constexpr int PAD_SCRIPT_LASTKEY = 139;
enum : uint8_t { PAD_SCRIPT_LEFT = 1, PAD_SCRIPT_MIDDLE = 2, PAD_SCRIPT_RIGHT = 4 };
enum : uint32_t {
    PAD_SCRIPT_SETDESKPOINTER = 1,
    PAD_SCRIPT_SETDESKBUTTONS = 2,
    PAD_SCRIPT_SETDESKWHEEL = 4,
    PAD_SCRIPT_SETDESKHELD = 8
};

struct padtdesk {
    bool pointer;   // a desk line places the pointer in this frame
    int32_t x, y;   // pixels
    uint8_t buttons; // PAD_SCRIPT_LEFT, _MIDDLE, _RIGHT held
    int32_t wheel;  // wheel steps in this frame
    std::bitset<PAD_SCRIPT_LASTKEY + 1> held; // the key codes held down
};

struct padtdeskline {
    uint32_t first; // frames first to last; key lines are one frame
    uint32_t last;
    uint32_t set;   // PAD_SCRIPT_SETDESK* fields this line sets
    padtdesk value;
    std::vector<uint8_t> keys; // queued in that frame, in order
};

// Frames first to last (both included) in which a remote's state is `state`; while a swing
// line holds, the acceleration alternates frame by frame, from that line's first frame.
struct padtremotespan {
    uint32_t first;
    uint32_t last;
    padtremote state;
    bool swinging;
    float swing;
    uint32_t swingfirst;
};

struct padtscript {
    std::vector<padtscriptline> lines;
    std::vector<padtdeskline> desk;
    // Made by the parser from the lines, so that a frame's reading costs a search, not a walk over
    // every line (a long run scripts its motion a line a frame): each remote's states, in frame
    // order, over the frames some line speaks of; the console's lines; the last frame a line begins.
    std::vector<padtremotespan> spans[PAD_SCRIPT_NBREMOTE];
    std::vector<padtscriptline> console;
    int64_t lastbegin = -1;
};

// Reads a whole script. A malformed line refuses the script: false, with "line <n>: <reason>".
bool padscript_parse(std::string_view text, padtscript& script, std::string& error);
// The remote's state in a frame: the idle state, then every line of that frame and remote in
// the order of the script.
padtremote padscript_remote(const padtscript& script, uint32_t frame, int remote);
// The console buttons pressed in any frame after `after` up to `upto`.
uint32_t padscript_presses(const padtscript& script, int64_t after, uint32_t upto);
// The desk in a frame: nothing placed, held or turned, then every desk line of that frame in order.
padtdesk padscript_desk(const padtscript& script, uint32_t frame);
// Appends the keys of the frames after `after` up to `upto`, frame by frame, in script order.
void padscript_keys(const padtscript& script, int64_t after, uint32_t upto, std::vector<uint8_t>& keys);
// Whether a line of the script (remote, console or desk) begins after the frame.
bool padscript_hasafter(const padtscript& script, uint32_t frame);
