// The start-up strap screens: picture A fades in and shows, then B, A and B again, and the last
// one fades out; a button of remote 0 skips ahead. The Home Menu stays blocked meanwhile.
#include <cstdio>
#include <iterator>

#include "driver/kq_lowdriver.h"
#include "engine/core/kq_lowmem.h"
#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_driver.h"
#include "engine/kernel/kq_joystick.h"

namespace {

constexpr int SPLASH_LANGUAGE = 77;
constexpr int SPLASH_HOMEALLOWED = 79;
constexpr int SPLASH_FADE = 500;
constexpr int SPLASH_SHOW = 5000;
// Picture A cannot be skipped before this many milliseconds.
constexpr int SPLASH_SKIPAFTER = 1200;
constexpr int SPLASH_NBBUTTON = 9;
constexpr int SPLASH_FULL = 255;
constexpr int SPLASH_FLAT = 0;
constexpr int SPLASH_GOUR = 1;

// The language word of the pictures' names, by console language.
constexpr const char* splash_languages[] = {"japanese", "english", "german",  "french",  "spanish",
                                            "italian",  "dutch",   "chinese", "chinese", "korean"};

const char* splash_language(int language)
{
    const bool known = language >= 0 && language < static_cast<int>(std::size(splash_languages));
    return known ? splash_languages[language] : "english";
}

// "wii/<strap>_<language>.qlx", plain and at the screen's size; null when it does not load.
kq_tbitmap* splash_load(const char* strap, const char* language)
{
    char name[KQ_LOWDRIVER_NAMESIZE];
    std::snprintf(name, sizeof name, "wii/%s_%s.qlx", strap, language);
    kq_tbitmap* picture = kq_bitmap_load(name);
    kq_bitmap_crunch(picture, 0);
    kq_bitmap_changesize(picture, kq_screen::getsizex(), kq_screen::getsizey());
    return picture;
}

// Buttons 0 to 8 of pad 0: any one not released.
bool splash_pressed()
{
    for (int button = 0; button < SPLASH_NBBUTTON; ++button)
        if (kq_joystick_getbutton(0, button) != KQ_JOYSTICK_RELEASED) return true;
    return false;
}

void splash_frame(kq_tbitmap* picture, int mode, int factor)
{
    kq_screen::clear();
    kq_screen_drawbitmap(0, 0, picture, mode, SPLASH_FULL, factor, factor, factor);
    kq_screen::flush();
}

// Half a second of frames, the picture's colours rising from black or sinking to it.
void splash_fade(kq_tbitmap* picture, bool in)
{
    for (int t = 0; t < SPLASH_FADE; t += ptr_tlowdriverglobal->timerspeed) {
        const int factor = t * SPLASH_FULL / SPLASH_FADE;
        splash_frame(picture, SPLASH_GOUR, in ? factor : SPLASH_FULL - factor);
    }
}

// The picture for up to five seconds; true when a button ended it once `skipafter` ms had passed.
bool splash_show(kq_tbitmap* picture, int skipafter)
{
    for (int t = 0; t < SPLASH_SHOW;) {
        splash_frame(picture, SPLASH_FLAT, SPLASH_FULL);
        t += ptr_tlowdriverglobal->timerspeed;
        if (t >= skipafter && splash_pressed()) return true;
    }
    return false;
}

} // namespace

void kq_lowdriver_displaysplashscreen()
{
    kq_driver_extsetint(SPLASH_HOMEALLOWED, 0);
    kq_tlowmemheap* previous = kq_lowmem::getprimaryheap();
    kq_lowmem::setprimaryheap(ptr_tlowdriverglobal->heapmem1);
    const char* language = splash_language(kq_driver_extgetint(SPLASH_LANGUAGE));
    kq_tbitmap* a = splash_load("strapa", language);
    kq_tbitmap* b = splash_load("strapb", language);

    kq_lowdriver_settimer();
    splash_fade(a, true);
    kq_tbitmap* shown = a;
    if (!splash_show(a, SPLASH_SKIPAFTER)) {
        for (kq_tbitmap* next : {b, a, b}) {
            shown = next;
            splash_show(next, 0);
        }
    }
    splash_fade(shown, false);
    kq_screen::clear();
    kq_screen::flush();
    kq_lowdriver_resettimer();

    kq_bitmap_free(a);
    kq_bitmap_free(b);
    kq_lowmem::setprimaryheap(previous);
    kq_driver_extsetint(SPLASH_HOMEALLOWED, 1);
}
