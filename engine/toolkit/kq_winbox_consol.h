// The toolkit's views of the console ring (engine/core/kq_console.h): the console window with its
// command line, a snapshot of it, and the full-screen console (which the engine's fatal reports
// reach through kq_console_directhook).
#pragma once

// Runs the modal console window at x, y ((-1, -1) centres it) until it is closed; at once without
// the skin or in console mode.
void kq_winbox_consol(int x, int y);
// Draws the console window once at x, y and presents the screen without waiting.
void kq_winbox_showconsol(int x, int y);
// The newest 27 rows over the whole screen in white, presented.
void kq_winbox_showdirectconsol();
// The full-screen console, then a wait for a click (which ends unanswered in a headless run).
void kq_winbox_directconsol();
