// The toolkit's views of the console ring (engine/core/kq_console.h): the console window with its
// command line, a snapshot of it, and the full-screen console (which the engine's fatal reports
// reach through kq_toolkithooks.console_direct).
#pragma once

#include <cstdint>

// Runs the modal console window at x, y ((-1, -1) centres it) until it is closed; at once without
// the skin or in console mode.
void kq_winbox_consol(int x, int y);
// A failure that only the console tells of (a file that did not load) brought to the user: when a
// line in the error colour (KQ_CHUNCKFORM_ERRORCOLOR) was written since the console's count
// `since` (kq_console_getrowswritten; ptr_twinbox.consolemark: since the user's last input), the
// console window is run, centred. 1 when it was. Rows shown so are not shown again.
int kq_winbox_showfailures(uint32_t since);
// The line "<what> not loaded: <path>" in the error colour, for a batch of files that shows the
// console once at its end (kq_winbox_showfailures).
void kq_winbox_printunloaded(const char* what, const char* path);
// The same for a file a batch named that did not load, when it is there (true); false when it is
// missing, which the batch tells in its own words.
bool kq_winbox_printdamaged(const char* what, const char* path);
// A file the user chose that did not load, seen where it happened (in an editor as on the desk): the
// line "<what> not loaded: <path>" in the error colour below whatever the loader said, and the
// console window run, centred.
void kq_winbox_showunloaded(const char* what, const char* path);
// Draws the console window once at x, y and presents the screen without waiting.
void kq_winbox_showconsol(int x, int y);
// The newest 27 rows over the whole screen in white, presented.
void kq_winbox_showdirectconsol();
// The full-screen console, then a wait for a click (which ends unanswered in a headless run).
void kq_winbox_directconsol();
