// The desk: the keyboard and mouse the engine's own windows and editors are used with. Headless,
// it comes from the input script's desk lines (pad_script.h), read frame by frame like the remotes;
// a desktop front end feeds the same state and key queue from the real keyboard and mouse. A script
// without desk lines and no front end leave the desk idle.
#pragma once

#include <cstdint>

#include "platform/pad_script.h"

// The desk in the current frame: the front end's while it feeds the desk, else the script's.
// Wheel steps and the front end's presses go to the first read after them and to no other: a
// frame reads the desk once.
padtdesk DESKGetState();
// The next queued key code, at most one a frame; 0 when none is waiting (or one was given this
// frame). The script's keys join the queue in their frame.
int DESKGetKey();
// Whether anything drives the desk: a front end, or desk lines in the script.
bool DESKIsActive();
// Whether input may still come: a front end (a person), or script lines beginning after this frame.
bool DESKIsInputAhead();

// The front end's side. While live, the state set here is the desk's and the script's desk lines
// are left alone; keys pushed join the same queue.
void DESKHostSetLive(bool live);
bool DESKHostIsLive();
// A pixel of the screen; negative: off the desk, the remote's pointer stands.
void DESKHostSetPointer(int32_t x, int32_t y);
// The buttons held; one pressed and let go before a read of the desk is in that read's state.
void DESKHostSetButtons(uint8_t buttons);
// Wheel steps, added up until the next read of the desk.
void DESKHostAddWheel(int32_t steps);
void DESKHostPushKey(int code);
// A key code (0 to 139) held down or let go.
void DESKHostSetHeld(int code, bool held);
// A new script starts: its keys are delivered from its frame 0, the queue emptied.
void DESKHostRestart();
