// The progress window's calls: the script hooks, the test observer and the console-mode lines, and
// the toolkit's window through its hooks.
#include "engine/kernel/kq_progress.h"

#include "engine/core/kq_console.h"
#include "engine/core/kq_str.h"
#include "engine/core/kq_toolhook.h"
#include "engine/kernel/kq_driver.h"
#include "engine/kernel/kq_plugin.h"

namespace {

// Null until kq_winbox_setprogressobserver stores one, since a namespace-scope object starts
// zeroed; updates then skip it.
kq_twinboxprogressobserver progress_observer;

} // namespace

kq_twinboxprogress* kq_winbox_installprogress(int x, int y)
{
    // A hook replaces the toolkit altogether. Its untyped result is cast to the window type, so it
    // has to return such a window or null.
    if (kq_tplugincallback* hook = kq_plugin_gethook(kq_hook_winbox_installprogresscb)) {
        kq_plugin_callbacksetintparameter(0, x);
        kq_plugin_callbacksetintparameter(1, y);
        return static_cast<kq_twinboxprogress*>(kq_plugin_callbackrunvoidfunction(hook));
    }
    return kq_toolkithooks.winbox_progressopen(x, y);
}

void kq_winbox_progress(kq_twinboxprogress* window, const char* text, int style, int fraction)
{
    // Replaced before anything reads it, so the observer, the hook, the console line and the
    // toolkit all receive a real string.
    if (!text) text = "";
    // Runs ahead of the hook's early return, so updates that a hook takes over are observed too.
    if (progress_observer) progress_observer(text, fraction);
    if (kq_tplugincallback* hook = kq_plugin_gethook(kq_hook_winbox_progresscb)) {
        kq_plugin_callbacksetvoidparameter(0, window);
        kq_plugin_callbacksetvoidparameter(1, const_cast<char*>(text));
        kq_plugin_callbacksetintparameter(2, style);
        kq_plugin_callbacksetintparameter(3, fraction);
        kq_plugin_callbackrunintfunction(hook);
        return;
    }
    if (kq_driver_isconsolemode()) {
        // For fraction 64 the per cent is 64 * 100 / 256 = 25, and the line reads "25 per cent - "
        // followed by the text.
        char line[KQ_STR_BUFFERSIZE] = "";
        kq_str_appenddec(line, kq_winbox_progresspercent(fraction));
        kq_str_append(line, " per cent - ");
        kq_str_append(line, text);
        kq_winbox_printconsol(line);
    }
    // Console mode does not return early, so an open window is still drawn after the line is
    // printed.
    if (window) kq_toolkithooks.winbox_progressdraw(window, text, fraction);
}

void kq_winbox_uninstallprogress(kq_twinboxprogress* window)
{
    // As with opening, a hook takes the whole job and the toolkit's close is not called.
    if (kq_tplugincallback* hook = kq_plugin_gethook(kq_hook_winbox_uninstallprogresscb)) {
        kq_plugin_callbacksetvoidparameter(0, window);
        kq_plugin_callbackrunintfunction(hook);
        return;
    }
    kq_toolkithooks.winbox_progressclose(window);
}

void kq_winbox_setprogressobserver(kq_twinboxprogressobserver observer) { progress_observer = observer; }
