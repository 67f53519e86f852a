// The engine desktop's drawing: the menu bar, the project tree and the level view.
#pragma once

// Draws the desktop; with full = 1 also the menu bar and, once, the level view into the level
// editor's view area (the 3D engine and sound are installed for that frame and removed after it).
int kq_kestrune_display(int full);
