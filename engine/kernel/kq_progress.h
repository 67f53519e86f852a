// The progress window in three calls, as the long scene, world and level operations use it: opened,
// updated (each update draws the window and presents the screen, without waiting) and closed.
// Callers that offer cancelling test its "Cancel" button themselves. The window is the toolkit's,
// drawn through the hooks below, which the toolkit fills at its install: without it there is no
// window, and in console mode the updates are printed all the same.
#pragma once


struct kq_twbwindow;

// The progress window is a toolkit window.
using kq_twinboxprogress = kq_twbwindow;

// The fraction of a full bar, and its per cent.
constexpr int KQ_WINBOX_PROGRESSCOMPLETE = 256;
constexpr int kq_winbox_progresspercent(int fraction) { return fraction * 100 / KQ_WINBOX_PROGRESSCOMPLETE; }

// Opens window "Progress" at x, y ((-1, -1) centres it) and answers it; null while the toolkit is
// off. Hook "kq_winbox_installprogresscb" (cells 0 x, 1 y), run as a pointer function.
kq_twinboxprogress* kq_winbox_installprogress(int x, int y);
// Shows the text and a bar of fraction / 256 (0 .. 256), with the newest console rows; in console
// mode the per cent and the text are printed too. A null window draws nothing. The style goes to
// the hook only (cells 0 window, 1 text, 2 style, 3 fraction).
void kq_winbox_progress(kq_twinboxprogress* window, const char* text, int style, int fraction);
// Closes the window. Hook cell 0: the window.
void kq_winbox_uninstallprogress(kq_twinboxprogress* window);

// Test hook: called with every update, the window's or not (null: none).
using kq_twinboxprogressobserver = void (*)(const char* text, int value);
void kq_winbox_setprogressobserver(kq_twinboxprogressobserver observer);

