// The engine desktop: the editor's home screen. A menu bar along the top, a window at the left edge
// holding the project tree, and the current level drawn to its right. It runs inside one call of
// kq_kestrune_main, one pass of its loop per mouse click, until the user quits. Its state is the
// member block of the kernel's record (kq_tkestrunedesktop in engine/kernel/kq_kestrune.h).
#pragma once

// The entry: the command shell in console mode; else the document the engine's command line names
// or, for any other text there, that text as a shell command line; with an empty command line the
// desktop. Answers what the shell, the document opener or the final save of the options answered.
int kq_kestrune_main();

// Builds the desktop window for the screen's size and the wide flag (killing the one there was),
// with its controls, and tells the level editor where its view begins.
void kq_kestrune_buildwindow();

// Scrolls the tree as its scrollers do: the first row and column shown, and the positions the
// scrollers keep (their thumbs follow those at each drawing of the window).
void kq_kestrune_scrolltree(int firstrow, int firstcolumn);

// One click turned into an action on the desktop: the level view's cursor, the "Zoom" button, the
// scrollers and the project tree's lines (fold, default action, popup).
int kq_kestrune_managedesktop();

// File "Exit": asks whether to quit, naming first the work that would be lost (the level, world
// and scene held, the picture and sound of a running paint program or sound editor: see
// kq_kestrune_work.h); a confirmation ends the desktop's loop after this pass.
void kq_kestrune_exitrequest();

// The host asks to close the desktop (its window was closed): while the desktop runs, 1, and the
// quit question is asked at the next frame, whatever editor or dialog waits then. Confirmed, the
// desktop leaves: from its own wait as by File "Exit", from inside a command at once, the options
// saved and the program ended as the console's power button ends it. 0 when no desktop runs.
int kq_kestrune_requestclose();
