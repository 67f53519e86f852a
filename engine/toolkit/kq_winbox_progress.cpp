// The progress window.
#include "engine/toolkit/kq_winbox_progress.h"

#include <algorithm>

#include "engine/core/kq_str.h"
#include "engine/core/kq_toolhook.h"
#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_drawmode.h"
#include "engine/image/kq_screen.h"
#include "engine/toolkit/kq_winbox.h"
#include "engine/toolkit/kq_winbox_dialog.h"

namespace {

constexpr int PROGRESS_FONT = 2;
constexpr int PROGRESS_BARX = 26, PROGRESS_BARY = 32, PROGRESS_BARHEIGHT = 16;

// One column of the skin's bar picture.
void progress_column(kq_twbwindow* w, int x, int column)
{
    kq_winbox_windowdrawbitmapblock(w, x, PROGRESS_BARY, column, 0, 1, PROGRESS_BARHEIGHT,
                                    ptr_twinbox.skin[KQ_WINBOX_PROGRESSBAR], KQ_DRAW_FLAT);
}

// The bar covers 2f pixels: its left end, its middle column repeated, its right end.
void progress_bar(kq_twbwindow* w, int f)
{
    // For f = 3 the left end is at 26, the middle column fills 27 to 30 and the right end is at
    // 31: 6 pixels. For f = 1 the loop is empty and the right end is left out; for f = 0 nothing
    // is drawn.
    if (f > 0) progress_column(w, PROGRESS_BARX, 0);
    for (int x = PROGRESS_BARX + 1; x <= PROGRESS_BARX - 2 + 2 * f; ++x) progress_column(w, x, 1);
    if (f > 1) progress_column(w, PROGRESS_BARX - 1 + 2 * f, 2);
}

kq_twinboxprogress* progress_open(int x, int y)
{
    if (!kq_winbox_ison()) return nullptr;
    kq_tbitmap* picture = kq_winbox_windowcreatebitmap("Progress", 286, 102, nullptr, kq_winbox_getcolor1(),
                                                       kq_winbox_getcolor2(), kq_winbox_getcolor3());
    kq_twbwindow* w = kq_winbox_windowcreate("Progress", picture, nullptr, 0, x, y);
    // Without a window the controls have nothing to attach to, so null goes back to the caller.
    if (!w) return nullptr;
    kq_winbox_windowcreatewhiteboxressource(w, "Consol", "", 2, 50, 280, 48, 0);
    kq_winbox_windowcreatebuttonressource(w, "Cancel", "Cancel", nullptr, 256, 30, 0, 0, 0);
    kq_winbox_windowcreateboxressource(w, "Progress", "", 12, 15, 256, 8, 0);
    kq_winbox_windowcreatelineressource(w, "Line", "", 2, 44, 284, 0);
    return w;
}

// Displays the window first, because the text, bar, percentage and console rows are drawn on top
// of it; the flush comes last, once they are all in place.
void progress_draw(kq_twinboxprogress* window, const char* text, int fraction)
{
    if (!kq_winbox_ison()) return;
    kq_winbox_windowdisplay(window);
    kq_winbox_windowprint(window, text, 8, 8, PROGRESS_FONT, kq_winbox_getcolor4());
    // Clamping keeps the bar within its full length; the percentage uses the same clamped value,
    // so both agree.
    const int f = std::clamp(fraction, 0, KQ_WINBOX_PROGRESSCOMPLETE);
    progress_bar(window, f);
    char line[16] = "";
    kq_str_appenddec(line, kq_winbox_progresspercent(f));
    kq_str_append(line, "%");
    kq_winbox_windowprint(window, line, 256, 36, PROGRESS_FONT, kq_winbox_getcolor0());
    kq_winbox_dialogconsolrows(window, ptr_twinbox.consolemark);
    kq_screen_flush();
}

} // namespace

// Sets or clears the three hooks together, so an open does not lack its draw and close. Closing is
// plain kq_winbox_windowkill, as progress_open answers an ordinary window.
void kq_winbox_setprogresswindow(bool installed)
{
    kq_toolkithooks.winbox_progressopen.function = installed ? progress_open : nullptr;
    kq_toolkithooks.winbox_progressdraw.function = installed ? progress_draw : nullptr;
    kq_toolkithooks.winbox_progressclose.function = installed ? kq_winbox_windowkill : nullptr;
}
