// The engine desktop's drawing: the menu bar, the project tree and the level view.
#pragma once

// Draws the project tree in the desktop window (not in view mode 2) and keeps its row count; with
// full = 1 also the menu bar and, once, the level view into the level editor's view area (the 3D
// engine and sound are installed for that frame and removed after it).
int kq_kestrune_display(int full);
// The whole desk drawn on a cleared screen.
int kq_kestrune_displayall();
// The system field's "kestrune_viewmode": 2 shows the level alone, without the tree.
int kq_kestrune_viewmode();
