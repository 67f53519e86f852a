// The end of every toolkit wait: a modal loop presents a frame per input read, and when nobody
// answers (a headless run whose input script has nothing more to say) it is told to give up, and
// the program ends if it keeps waiting all the same. Every wait also asks a question posted from
// outside the loops, whichever loop waits.
#include <utility>

#include "driver/kq_lowdriver.h"
#include "engine/core/kq_console.h"
#include "engine/core/kq_str.h"
#include "engine/kernel/kq_driver.h"
#include "engine/kernel/kq_keyboard.h"
#include "engine/kernel/kq_mouse.h"
#include "engine/toolkit/kq_winbox.h"

namespace {

constexpr int WINBOX_REPORTCOLOR = 63488; // red

bool winbox_freshpress()
{
    return kq_mouse_getleftbutton() == 1 || kq_mouse_getmiddlebutton() == 1 || kq_mouse_getrightbutton() == 1;
}

[[noreturn]] void winbox_endunanswered(const char* window)
{
    char report[KQ_WINBOX_TEXTSIZE];
    kq_str_copy(report, "Nobody answered the window: ");
    kq_str_append(report, window ? window : "");
    kq_winbox_printcolorconsol(report, WINBOX_REPORTCOLOR);
    kq_driver_exit();
}

} // namespace

int kq_winbox_pointerframe()
{
    const int x = kq_mouse_getposx();
    const int y = kq_mouse_getposy();
    kq_mouse_displaydynamic();
    return kq_mouse_getposx() != x || kq_mouse_getposy() != y || winbox_freshpress();
}

int kq_winbox_waitinput(int* key)
{
    const int moved = kq_winbox_pointerframe();
    *key = kq_keyboard_inkey();
    return moved || *key != 0;
}

void kq_winbox_postquestion(int (*question)())
{
    if (!ptr_twinbox.asking) ptr_twinbox.postedquestion = question;
}

int kq_winbox_waitframe(const char* window, int active)
{
    if (int (*question)() = std::exchange(ptr_twinbox.postedquestion, nullptr)) {
        ptr_twinbox.asking = true;
        const int giveup = question();
        ptr_twinbox.asking = false;
        if (giveup != 0) return 0;
    }
    int32_t& idle = ptr_twinbox.idleframes;
    if (active) ptr_twinbox.consolemark = kq_console_getrowswritten();
    if (active || kq_lowdriver_isinputahead()) {
        idle = 0;
        return 1;
    }
    if (++idle >= 2 * KQ_WINBOX_PATIENCE) winbox_endunanswered(window);
    return idle < KQ_WINBOX_PATIENCE ? 1 : 0;
}

int kq_winbox_waitclick(const char* window)
{
    for (;;) {
        int key = 0;
        const int active = kq_winbox_waitinput(&key);
        if (winbox_freshpress()) return 1;
        if (!kq_winbox_waitframe(window, active)) return 0;
    }
}
