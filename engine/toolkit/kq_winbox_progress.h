// The toolkit's progress window, which the progress calls of the runtime (engine/kernel/kq_progress.h)
// draw through their hooks.
#pragma once

#include "engine/kernel/kq_progress.h"
#include "engine/toolkit/kq_winbox_consol.h"
#include "engine/toolkit/kq_winbox_window.h"

// Fills the progress calls' hooks with the window (at the toolkit's install) or empties them.
void kq_winbox_setprogresswindow(bool installed);
