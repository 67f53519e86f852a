// Desktop controls: the keyboard, the mouse and SDL game controllers as the four remotes.
//
// Remote 0 is the keyboard and mouse (the mouse position is its pointer, keys and mouse buttons
// its buttons, by the one table in host_controls.cpp that --help prints) together with the first
// game controller plugged in, whose buttons add to the keyboard's and whose accelerometer, where
// SDL reports one, is the remote's motion. Further controllers are remotes 1 to 3, connected while
// they are plugged in. Without a controller's accelerometer the motion comes from a held key that
// plays a recorded swing, or from the mouse moved while its right button is held. A mouse button
// acts where its event happened: the game's GUI acts on the pointer of the frame before, so a
// button pressed or let go away from the pointer the game last sampled (a click sent with a jump of
// the pointer) waits one sample, which shows the pointer there.
//
// The window feeds every SDL event to hostcontrols_handle and calls hostcontrols_endframe once a
// presented frame; the remote stand-in reads the resulting states through its live feed
// (KPADHostSetFeed). The desk (desk.h: the editors' and windows' keyboard, mouse and typed text)
// reads the same events and feeds the same queues as the input script's desk lines: the mouse's
// pixel of the shown frame and its buttons, the wheel, the keys that type nothing (Home, End,
// arrows, Enter, F1 to F12...) and the typed characters 32 to 126.
#pragma once

#include <SDL.h>

#include <cstdio>

#include "platform/pad_script.h"

// Where the frame is shown, in the coordinates of the window's mouse events: the pointer is on
// the screen while the mouse is inside this rectangle.
struct hostcontrolsview {
    int x;
    int y;
    int width;
    int height;
};

// What a control does; hostcontrols_handle answers the action of a key just pressed, so that the
// window acts on the console's power button and on full screen.
enum hostcontrolsaction {
    HOSTCONTROLS_NONE,
    HOSTCONTROLS_BUTTON,     // a button of remote 0
    HOSTCONTROLS_SWING,      // held: the canned swing is remote 0's motion
    HOSTCONTROLS_MOTION,     // held: the mouse's movement is remote 0's motion
    HOSTCONTROLS_POWER,      // the console's power button
    HOSTCONTROLS_FULLSCREEN, // full screen on and off
};

// Starts from nothing held and feeds the remote stand-in. Controllers are opened as SDL reports
// them plugged in (its game controller subsystem reports those present when it starts).
void hostcontrols_open();
// Closes the controllers and gives the remotes back to the input script.
void hostcontrols_close();
void hostcontrols_setview(const hostcontrolsview& view);
// The keyboard drives the desk alone (the editors' keys and typed text): no key presses a button of
// remote 0, swings it or presses the console's power button; F11 still switches full screen. For
// the programs whose user works at the desk; the game's keys are the remote's. Off at open.
void hostcontrols_deskkeyboard(bool desk);
hostcontrolsaction hostcontrols_handle(const SDL_Event& event);
// Closes a frame: the motion of the mouse and of the recorded swing move on to the next frame.
// Presses are kept until the game has sampled them (KPADRead), not only until the frame ends.
void hostcontrols_endframe();
// The state of remote 0 to 3 this frame: the buttons held, and those pressed since the game last
// sampled the remote.
padtremote hostcontrols_remote(int chan);
// The controls table, one line per control.
void hostcontrols_printtable(FILE* out);
