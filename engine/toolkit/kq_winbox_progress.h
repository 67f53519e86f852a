// The toolkit's progress window as the long scene and world operations use it. Until the
// toolkit's window for it comes, nothing is drawn: the progress window keeps its last text and
// value (and hands each update to an observer when one is set).
#pragma once

#include <cstdint>

#include "engine/toolkit/kq_winbox_consol.h"

constexpr int KQ_WINBOX_PROGRESSTEXTSIZE = 512;

struct kq_twinboxprogress {
    int32_t open;    // between install and uninstall
    int32_t value;   // last value shown, in 256ths
    int32_t nbshown; // updates since the window opened
    char text[KQ_WINBOX_PROGRESSTEXTSIZE];
};

// Opens the one progress window ((-1, -1) is the default place) and answers it.
kq_twinboxprogress* kq_winbox_installprogress(int x, int y);
// Shows the text and a bar of value / 256; the mode is the bar's style (callers pass 2).
void kq_winbox_progress(kq_twinboxprogress* window, const char* text, int mode, int value);
void kq_winbox_uninstallprogress(kq_twinboxprogress* window);

// Called with every update shown while set (null: none).
using kq_twinboxprogressobserver = void (*)(const char* text, int value);
void kq_winbox_setprogressobserver(kq_twinboxprogressobserver observer);
