// The window event loop: a pointer press turned into a window action (system menu, close button,
// drag, menu bar, controls), waiting for it or looking once.
#include <climits>

#include "engine/kernel/kq_kestrune.h"
#include "engine/kernel/kq_mouse.h"
#include "engine/toolkit/kq_winbox_consol.h"
#include "engine/toolkit/kq_winbox_dialog.h"
#include "engine/toolkit/kq_winbox_window.h"

namespace {

constexpr int WINBOX_WAITAGAIN = INT_MIN; // no answer yet: the blocking test waits for the next press
constexpr int WINBOX_ANSWERAGAIN = INT_MIN + 1; // an input line ended on a new press: answer that one
constexpr char WINBOX_SYSTEMTITLE[] = "Winbox";
constexpr const char* WINBOX_SYSTEMENTRIES[] = {"System", "Consol", "Options", KQ_WINBOX_MENUSEPARATOR, "Close"};
constexpr int WINBOX_MENUCELLLEFT = 5;
constexpr int WINBOX_MENUDROPBELOW = 4;
constexpr int WINBOX_HELD = 2;

struct twinboxpress {
    int px, py;
    bool left, right; // fresh presses
};

twinboxpress winbox_readpress()
{
    return {kq_mouse_getposx(), kq_mouse_getposy(), kq_mouse_getleftbutton() == 1, kq_mouse_getrightbutton() == 1};
}

int winbox_userx(kq_twbwindow& w) { return kq_winbox_windowgetuserposx(&w); }
int winbox_usery(kq_twbwindow& w) { return kq_winbox_windowgetuserposy(&w); }

bool winbox_incontent(kq_twbwindow& w, int px, int py)
{
    const int cx = winbox_userx(w), cy = winbox_usery(w);
    return px >= cx && px < cx + w.contentwidth && py >= cy && py < cy + w.contentheight;
}

// Presses the tests answer: a fresh left one anywhere, a fresh right one inside the content.
bool winbox_answerable(kq_twbwindow& w, const twinboxpress& p)
{
    return p.left || (p.right && winbox_incontent(w, p.px, p.py));
}

int winbox_nowhere(int32_t* x, int32_t* y, int result = 0)
{
    *x = -1;
    *y = -1;
    return result;
}

// Waits, a frame at a time, for a press the test answers; false once the patience has run out.
bool winbox_waitpress(kq_twbwindow& w)
{
    for (;;) {
        int key = 0;
        const int active = kq_winbox_waitinput(&key);
        if (winbox_answerable(w, winbox_readpress())) return true;
        if (!kq_winbox_waitframe(w.title, active)) return false;
    }
}

// The system menu rolled down at the pointer; true when "Close" was chosen.
bool winbox_systemmenu(const twinboxpress& p)
{
    kq_twinboxmenu* menu = kq_winbox_createmenu();
    for (const char* entry : WINBOX_SYSTEMENTRIES) kq_winbox_addmenu(menu, WINBOX_SYSTEMTITLE, entry);
    const int chosen = kq_winbox_rollsubmenu(&menu->title[0], p.px, p.py);
    const auto is = [&](const char* entry) {
        return chosen != 0 && chosen == kq_winbox_getmenu(menu, WINBOX_SYSTEMTITLE, entry);
    };
    const bool close = is("Close");
    if (is("System")) kq_winbox_system();
    if (is("Options")) kq_kestrune_option();
    if (is("Consol")) kq_winbox_consol(-1, -1);
    if (close) kq_mouse_setleftbutton(WINBOX_HELD);
    kq_winbox_freemenu(menu);
    return close;
}

// Follows the pointer, keeping the grip, until both buttons are up (or nobody answers).
void winbox_drag(kq_twbwindow& w, const twinboxpress& p)
{
    const int gripx = p.px - w.x, gripy = p.py - w.y;
    for (;;) {
        int key = 0;
        const int active = kq_winbox_waitinput(&key);
        if (!kq_winbox_waitframe(w.title, active)) return;
        if (kq_mouse_getleftbutton() == 0 && kq_mouse_getrightbutton() == 0) return;
        const int x = (w.flags & KQ_WINBOX_LOCKPOSX) ? w.x : kq_mouse_getposx() - gripx;
        const int y = (w.flags & KQ_WINBOX_LOCKPOSY) ? w.y : kq_mouse_getposy() - gripy;
        kq_winbox_windowsetpos(&w, x, y);
        kq_winbox_windowdisplay(&w);
    }
}

// A press on the menu bar: the entry chosen as (title << 8) + entry, 0 for none.
int winbox_menubar(kq_twbwindow& w, const twinboxpress& p)
{
    int first = 0, last = 0;
    kq_winbox_windowgetmenutitles(&w, &first, &last);
    const int cw = kq_winbox_getfontsizex(KQ_WINBOX_MENUFONT);
    const int ch = kq_winbox_getfontsizey(KQ_WINBOX_MENUFONT);
    for (int i = first; i < last; ++i) {
        const int left = winbox_userx(w) + (i - first) * (KQ_WINBOX_MENUSLOTCELLS * cw + KQ_WINBOX_MENUSLOTGAP) +
                         WINBOX_MENUCELLLEFT;
        if (p.px < left || p.px > left + KQ_WINBOX_MENUSLOTCELLS * cw) continue;
        const int chosen =
            kq_winbox_rollsubmenu(&w.menu->title[i], left, winbox_usery(w) + ch + WINBOX_MENUDROPBELOW);
        return chosen != 0 ? (i << 8) + chosen : 0;
    }
    return 0;
}

bool winbox_onmenubar(kq_twbwindow& w, const twinboxpress& p)
{
    return w.menu && p.py <= winbox_usery(w) + kq_winbox_getfontsizey(KQ_WINBOX_MENUFONT) + 2;
}

// Steps 2 to 7 of both tests for an answerable press; WINBOX_WAITAGAIN where the blocking test
// waits again and the one-pass test answers 0 with (-1, -1).
int winbox_answer(kq_twbwindow& w, const twinboxpress& p, int32_t* x, int32_t* y, bool blocking)
{
    const bool header = !(w.flags & KQ_WINBOX_NOHEADER);
    kq_tbitmap* button = ptr_twinbox.skin[KQ_WINBOX_WINBUTTON];
    const int bw = kq_bitmap_getsizex(button), bh = kq_bitmap_getsizey(button);
    const int right = w.x + w.contentwidth + 2 * w.borderwidth - 1;
    const bool onheader = p.py >= w.y && p.py <= w.y + bh;
    if (header && p.left && onheader && p.px >= w.x && p.px <= w.x + bw / 2) {
        if (winbox_systemmenu(p)) return -1;
        return WINBOX_WAITAGAIN;
    }
    if (header && p.left && onheader && p.px >= right - bw / 2 && p.px <= right) {
        kq_mouse_setleftbutton(WINBOX_HELD);
        return -1;
    }
    const bool onband = header && p.px > w.x && p.px <= w.x + w.contentwidth && p.py > w.y &&
                        p.py <= w.y + w.headerheight - 2;
    const bool locked = (w.flags & KQ_WINBOX_LOCKPOSX) && (w.flags & KQ_WINBOX_LOCKPOSY);
    if ((p.right || onband) && (blocking || !locked)) {
        winbox_drag(w, p);
        *x = *y = -2;
        return 0;
    }
    if (!winbox_incontent(w, p.px, p.py)) return winbox_nowhere(x, y);
    if (winbox_onmenubar(w, p)) {
        const int chosen = winbox_menubar(w, p);
        if (chosen != 0) return winbox_nowhere(x, y, chosen);
        return WINBOX_WAITAGAIN;
    }
    *x = p.px - winbox_userx(w);
    *y = p.py - winbox_usery(w);
    return kq_winbox_windowpressressources(&w, *x, *y, blocking ? 1 : 0) ? WINBOX_ANSWERAGAIN : 0;
}

// Answers the press under the pointer, and again each press that ended an input line.
int winbox_answerpresses(kq_twbwindow& w, int32_t* x, int32_t* y, bool blocking)
{
    int result;
    do result = winbox_answer(w, winbox_readpress(), x, y, blocking);
    while (result == WINBOX_ANSWERAGAIN);
    return result;
}

// The held left button inside the content moves the scroller targets under the pointer.
void winbox_trackheld(kq_twbwindow& w, const twinboxpress& p)
{
    if (kq_mouse_getleftbutton() != WINBOX_HELD || !winbox_incontent(w, p.px, p.py)) return;
    const int x = p.px - winbox_userx(w), y = p.py - winbox_usery(w);
    for (int i = 0; i < w.nbressource; ++i)
        if (w.ressource[i].kind == KQ_WINBOX_RESHSCROLLER) kq_winbox_ressourcetrack(&w.ressource[i], x, y);
    for (int i = 0; i < w.nbressource; ++i)
        if (w.ressource[i].kind == KQ_WINBOX_RESVSCROLLER) kq_winbox_ressourcetrack(&w.ressource[i], x, y);
}

} // namespace

int kq_winbox_windowtest(kq_twbwindow* window, int32_t* x, int32_t* y)
{
    if (!kq_winbox_ison() || !window) return -1;
    for (;;) {
        if (!winbox_waitpress(*window)) return -1;
        const int result = winbox_answerpresses(*window, x, y, true);
        if (result != WINBOX_WAITAGAIN) return result;
    }
}

int kq_winbox_windowfocusressource(kq_twbwindow* window, const char* name)
{
    if (!kq_winbox_ison() || !window || !kq_winbox_windoweditressource(window, name)) return 0;
    int32_t x = 0, y = 0;
    const int result = winbox_answerpresses(*window, &x, &y, true);
    return result == WINBOX_WAITAGAIN ? 0 : result;
}

int kq_winbox_windowtestdynamic(kq_twbwindow* window, int32_t* x, int32_t* y)
{
    if (!kq_winbox_ison() || !window) return -1;
    const twinboxpress press = winbox_readpress();
    if (!winbox_answerable(*window, press)) {
        winbox_trackheld(*window, press);
        return winbox_nowhere(x, y);
    }
    const int result = winbox_answerpresses(*window, x, y, false);
    return result == WINBOX_WAITAGAIN ? winbox_nowhere(x, y) : result;
}
