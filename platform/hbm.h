// Home Menu stand-in: the console's system menu shown over the game on the HOME button. It draws
// itself straight into the graphics unit's frame: the frame that was on screen when the menu was
// made, dimmed, with a bar across the top that closes the menu and two choices in the middle,
// "WII MENU" (return to the system menu) and "RESET" (restart the program), each lit while a
// remote points at it, and a mark at every remote's pointer.
//
// The remotes answer it (input scripts, pad.h). Pointer positions run from -1 to 1 across the
// frame (left to right, top to bottom):
//
//     close bar    y below -0.75 (any x)
//     WII MENU     x from -0.7 to -0.1, y from -0.2 to 0.2
//     RESET        x from  0.1 to  0.7, y from -0.2 to 0.2
//
// A press of A over one of them selects it, a press of HOME or B closes the menu. A button held
// when the menu opens counts only once it has been let go and pressed again. A menu left without
// input (no button pressed, no pointer moving) for HBM_HOST_IDLEFRAMES frames closes itself, as
// most players would close it. The data files the menu is given are the game's; the stand-in keeps
// them for the host but draws without them, and makes no sound.
#pragma once

#include <cstdint>

#include "platform/pad.h"

// What HBMCalc answers while the menu runs, and the buttons that end it.
enum : int {
    HBM_SELECT_NULL = -1,
    HBM_SELECT_HOMEBTN = 0, // closed: HOME, B, the close bar, or no input for a while
    HBM_SELECT_BTN1 = 1,    // WII MENU
    HBM_SELECT_BTN2 = 2,    // RESET
    HBM_SELECT_BTN3 = 3,    // blacked out by the console's reset button
};

// Frames without input after which the menu closes itself: ten seconds at 60 frames a second.
constexpr uint32_t HBM_HOST_IDLEFRAMES = 600;
// Frames of the black-out, each counted as the set-up's frame delta.
constexpr float HBM_BLACKOUTFRAMES = 30.0f;

using HBMSoundCallback = int (*)(int event, int number);

// The menu's set-up: its data files, its memory and how it draws.
struct HBMDataInfo {
    void* layoutbuffer;  // layout archive
    void* speakerbuffer; // sound archive of the remotes' speakers
    void* messagebuffer; // message table
    void* configbuffer;  // configuration text
    uint32_t configsize;
    void* memory; // work memory
    uint32_t memorysize;
    HBMSoundCallback soundcallback;
    int backflag;
    int region; // the console's language
    int cursor;
    int messageflag;
    float framedelta; // animation frames that one presented frame counts for
    float adjustx;    // horizontal and vertical scale of the layout
    float adjusty;
    void* allocator;
};

// One remote as the menu sees it: its newest sample, or null while it is not connected.
struct HBMRemote {
    const KPADStatus* sample;
    uint32_t devicetype;
};

struct HBMControllerData {
    HBMRemote remote[WPAD_MAX_CONTROLLERS];
};

// What the menu is doing, for the host and its tests.
struct HBMHostState {
    bool created;
    bool initialised;
    bool adjust;
    bool sound;
    HBMDataInfo info;
    uint32_t framewidth; // the frame the menu draws over
    uint32_t frameheight;
    uint32_t calls;       // HBMCalc calls since the menu was made
    uint32_t idleframes;  // of them, the last ones without input
    uint32_t soundupdates;
    int pointed;  // the choice under a pointer (HBM_SELECT_*), HBM_SELECT_NULL for none
    int selected; // the answer once the menu has ended, else HBM_SELECT_NULL
    bool blackingout;
    uint32_t blackoutcalls; // HBMCalc calls since the black-out began
    float blackout;         // frames of the black-out done
};

// The menu made from the set-up; HBMInit takes the frame on screen as its background.
void HBMCreate(const HBMDataInfo* info);
void HBMInit();
void HBMSetAdjustFlag(bool adjust);
void HBMCreateSound(void* data, void* buffer, uint32_t size);
void HBMUpdateSound();
void HBMDeleteSound();
// One frame of the menu: HBM_SELECT_NULL while it goes on, else the button that ended it.
int HBMCalc(const HBMControllerData* controllers);
int HBMGetSelectBtnNum();
// Draws the menu into the graphics unit's frame.
void HBMDraw();
// Fades the menu to black; it then ends with HBM_SELECT_BTN3.
void HBMStartBlackOut();
void HBMDelete();

const HBMHostState& HBMHostGetState();
