// Desktop window: shows every frame the video stand-in presents (of a frame selection, the frames
// kept), at 4:3 and scaled to the window
// with the aspect kept (black bars beside or above it), in a resizable window; F11 switches full
// screen. Each presented frame also pumps the window's events into the controls (host_controls.h),
// where Escape and closing the window press the console's power button, and mixes the sound up to
// the present for the speakers (host_audio.h). On the real clock, a frame presented before the
// previous one's retrace waits for that retrace, so the game runs at the video mode's rate; one
// presented after it is shown at once.
// Nothing but the program's start uses this front end; headless runs never open it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/os.h"

// Opens the window (`title`, the frame's size at first), the controls and the sound, and shows
// each presented frame from now on. On a host screen (VIHostSetScreenMode) the window opens at the
// screen's size and shows the frame pixel for pixel, and a resized window asks the screen for its
// new size (VIHostRequestScreenSize), at least 640 x 480 and at most the host's EFB. False, with
// SDL's reason in `error`, when there is no display; a missing sound device only leaves the run
// silent, with the reason printed.
bool hostwindow_open(const char* title, std::string& error);
void hostwindow_close();
// Shows `text` in a message box titled `title`, over the window when it is open, and returns once
// the person has closed it. False, with SDL's reason in `error`, when no box could be shown.
bool hostwindow_alert(const char* title, const char* text, std::string& error);
// The keyboard goes to the desk alone (hostcontrols_deskkeyboard): Escape is the editors' key and
// no key presses a button of the remote; closing the window still presses the power button. For
// the programs whose user works at the desk.
void hostwindow_deskkeyboard(bool desk);
void hostwindow_setsize(int width, int height);
// SDL's read-back of the frame as the window shows it: the scaled frame alone, without the bars,
// as rows of 8-bit R, G, B. False while no frame has been shown.
bool hostwindow_readback(std::vector<uint8_t>& rgb, int* width, int* height);
// The host's calendar now, in the console's time base (ticks from 1 January 2000, local time).
OSTime hostwindow_calendartime();
