// The progress window without drawing (see the header).
#include "engine/toolkit/kq_winbox_progress.h"

#include "engine/core/kq_str.h"

namespace {

kq_twinboxprogress progress_window;
kq_twinboxprogressobserver progress_observer;

}  // namespace

kq_twinboxprogress* kq_winbox_installprogress(int, int)
{
    progress_window = kq_twinboxprogress{};
    progress_window.open = 1;
    return &progress_window;
}

void kq_winbox_progress(kq_twinboxprogress* window, const char* text, int, int value)
{
    if (window == nullptr) return;
    kq_str_copy(window->text, text != nullptr ? text : "");
    window->value = value;
    ++window->nbshown;
    if (progress_observer != nullptr) progress_observer(window->text, value);
}

void kq_winbox_uninstallprogress(kq_twinboxprogress* window)
{
    if (window != nullptr) window->open = 0;
}

void kq_winbox_setprogressobserver(kq_twinboxprogressobserver observer) { progress_observer = observer; }
