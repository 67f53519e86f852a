// The Wii Remotes as the framework and the game reach them beside the engine's pad state: the
// KPAD sample record that extension operations 50 to 53 hand out, newest first, and the switch of
// a remote's pointer sensor.
#pragma once

#include "platform/pad.h"

// Switches the pointer sensor of `remote` on in standard mode (enable non-zero) or off: 0, or the
// remote library's error code when the remote refused.
int kq_lowdriver_setpointer(int remote, int enable);
