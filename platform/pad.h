// PAD, WPAD and KPAD stand-ins: the remotes. What the four remotes do comes from an input script
// (pad_script.h): loaded by the host, or at KPADInit from the file named by the environment
// variable KQ_INPUT. Without a script every remote is connected and idle. The script's frames are
// 1/60 s of the console's clock, so the remotes follow virtual time in headless runs.
#pragma once

#include <cstdint>
#include <string>

#include "platform/pad_script.h"

using WPADAlloc = void* (*)(uint32_t size);
using WPADFree = uint8_t (*)(void* block);

constexpr int WPAD_MAX_CONTROLLERS = 4;
constexpr uint32_t KPAD_MAX_READ_BUFS = 16;

// Held-button bits of a sample.
enum : uint16_t {
    KPAD_BUTTON_LEFT = 0x0001,
    KPAD_BUTTON_RIGHT = 0x0002,
    KPAD_BUTTON_DOWN = 0x0004,
    KPAD_BUTTON_UP = 0x0008,
    KPAD_BUTTON_PLUS = 0x0010,
    KPAD_BUTTON_2 = 0x0100,
    KPAD_BUTTON_1 = 0x0200,
    KPAD_BUTTON_B = 0x0400,
    KPAD_BUTTON_A = 0x0800,
    KPAD_BUTTON_MINUS = 0x1000,
    KPAD_BUTTON_Z = 0x2000,
    KPAD_BUTTON_C = 0x4000,
    KPAD_BUTTON_HOME = 0x8000,
};

// Device types and error codes of WPADProbe.
enum : uint8_t { WPAD_DEV_CORE = 0, WPAD_DEV_NUNCHUK = 1, WPAD_DEV_NOT_FOUND = 253 };
enum : int32_t { WPAD_ERR_NONE = 0, WPAD_ERR_NO_CONTROLLER = -1 };

struct KPADVec2 {
    float x;
    float y;
};

struct KPADVec3 {
    float x;
    float y;
    float z;
};

struct KPADNunchukStatus {
    KPADVec2 stick; // -1 to 1, y up
    KPADVec3 acc;   // g
    float acc_speed; // how far the acceleration moved since the previous sample, in g
};

// One sample of a remote.
struct KPADStatus {
    uint32_t hold; // buttons held
    uint32_t trig; // buttons pressed since the previous sample
    KPADVec3 acc;  // g
    float acc_speed;
    KPADVec2 pos;         // the pointer, -1 (left, top) to 1 (right, bottom); kept while it is off
    int8_t dpd_valid_fg;  // 1 while the pointer is on the screen
    uint8_t dev_type;     // WPAD_DEV_*
    int8_t wpad_err;      // the library's error code
    struct {
        KPADNunchukStatus fs;
    } ex_status;
};

struct PADHostState {
    bool padinitialised;
    bool motorenabled;
    WPADAlloc wpadalloc;
    WPADFree wpadfree;
    bool kpadinitialised;
    uint32_t kpadresetcount;
    bool motor[WPAD_MAX_CONTROLLERS]; // rumble on
    bool pointerenabled[WPAD_MAX_CONTROLLERS];
};

void PADInit();
void WPADEnableMotor(bool enabled);
void WPADRegisterAllocator(WPADAlloc alloc, WPADFree free);
void KPADInit();
void KPADReset();

// Reads the samples of the frames that began since the last read, at most `length` (and 16),
// into `samples`, the newest first; 0 when no frame began or the remote is not connected.
int32_t KPADRead(int32_t chan, KPADStatus* samples, uint32_t length);
// The remote's error code (WPAD_ERR_NO_CONTROLLER while not connected) and device type.
int32_t WPADProbe(int32_t chan, uint32_t* type);
void WPADControlMotor(int32_t chan, uint32_t command);
// Drops the remote's connection; it comes back in a frame where it holds a button.
void WPADDisconnect(int32_t chan);
// With the pointer disabled the remote reports it off the screen.
void KPADEnableDPD(int32_t chan);
void KPADDisableDPD(int32_t chan);
// Switches a remote's pointer sensor: WPAD_DPD_OFF, or on in one of the other modes. Answers
// WPAD_ERR_NONE, or WPAD_ERR_NO_CONTROLLER for a remote that is not there; the callback, when
// given, receives the channel and that result.
enum : uint32_t { WPAD_DPD_OFF = 0, WPAD_DPD_STANDARD = 1, WPAD_DPD_EXTENDED = 3, WPAD_DPD_FULL = 5 };
using WPADCallback = void (*)(int32_t chan, int32_t result);
int32_t WPADControlDpd(int32_t chan, uint32_t command, WPADCallback callback);

const PADHostState& PADHostGetState();
// Loads an input script from text or from a file; its frame 0 is now. A script that cannot be
// read or parsed is refused (the previous one stays), with the reason in `error`.
bool KPADHostLoadScript(const std::string& text, std::string& error);
bool KPADHostLoadScriptFile(const char* path, std::string& error);
// Removes the script: every remote connected and idle.
void KPADHostClearScript();
// The script frame the console's clock is in.
uint32_t KPADHostGetFrame();
// The script loaded (empty without one); its desk lines are read through desk.h.
const padtscript& KPADHostGetScript();
// A live source of the remotes (a desktop's keyboard, mouse and game controllers): while one is
// set, every frame read takes each remote's state from it instead of from the script; the
// script's console buttons still apply. Null goes back to the script; returns the feed replaced.
// `sampled` tells the source whether the state goes into a sample the game reads (a read of a
// new frame) or is only looked at (WPADProbe): a source holding a short press for the game lets it
// go once it has been sampled, not before.
using KPADHostFeed = padtremote (*)(int32_t chan, bool sampled);
KPADHostFeed KPADHostSetFeed(KPADHostFeed feed);
