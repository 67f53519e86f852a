// The toolkit's views of the console ring (engine/core/kq_console.h): the console window with its
// command line, a snapshot of it, and the full-screen console (kq_winbox_directconsol, declared
// with the ring since the engine's fatal reports call it).
#pragma once

// Runs the modal console window at x, y ((-1, -1) centres it) until it is closed; at once without
// the skin or in console mode.
void kq_winbox_consol(int x, int y);
// Draws the console window once at x, y and presents the screen without waiting.
void kq_winbox_showconsol(int x, int y);
// The newest 27 rows over the whole screen in white, presented.
void kq_winbox_showdirectconsol();
