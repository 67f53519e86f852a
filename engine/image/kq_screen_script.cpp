// Script functions of the 2D screen. The script-only names read and write the current mode's copy
// (never the mode table) and single fields of table entries.
#include "engine/image/kq_screen.h"
#include "engine/script/kq_zad_bind.h"

namespace {

constexpr char kq_bindingsource[] = "kq_screen";

// Returns a reference, so the setters below change the copy in place. Their values last until the
// next kq_screen_setmode, which overwrites the whole copy with a table entry.
kq_tscreenmode& current() { return ptr_tscreenbase->currentmode; }

int kq_gscreen_flush()
{
    // The driver's result is dropped: scripts get 0 from a flush, whereas C++ callers of
    // kq_screen_flush receive what the driver returned.
    kq_screen_flush();
    return 0;
}

// Also 0 before a mode has been set, so 0 alone does not prove that entry 0 is in use.
int kq_gscreen_getcurrentmode() { return ptr_tscreenbase->currentmodeindex; }

// Bytes at 16 bits a pixel, whatever depth the entry was registered with: 320x200 gives 128000.
// Outside the table both sizes are 0, and so is the product.
int kq_gscreen_getmodesize(int n) { return kq_screen_getmodesizex(n) * kq_screen_getmodesizey(n) * 2; }

int kq_gscreen_getmodedriverid(int n)
{
    // This reads the table directly, so it needs its own range check. The 0 for an index outside
    // the table looks the same as an entry whose driver id is 0.
    return n >= 0 && n < kq_screen_getnbmode() ? ptr_tscreenbase->mode[n].driverid : 0;
}

void* kq_gscreen_getbuffer1() { return current().buffer1; }
void* kq_gscreen_getbuffer2() { return current().buffer2; }
// Changes only the pointer in the mode's copy. Drawing goes to the buffer set with
// kq_screen_setbuffer, which this leaves alone.
void kq_gscreen_setbuffer1(void* buffer) { current().buffer1 = buffer; }
void kq_gscreen_setbuffer2(void* buffer) { current().buffer2 = buffer; }
// The drawing keeps writing 16-bit pixels whatever depth is set here.
void kq_gscreen_setbitpixel(int bitpixel) { current().bitpixel = bitpixel; }
int kq_gscreen_getdriverid() { return current().driverid; }
// Points into the copy, so the text behind the pointer changes when another mode is set.
const char* kq_gscreen_getdrivername() { return current().drivername; }

// The helpers above are bound under kq_screen_ names in place of their own kq_gscreen_ names;
// renaming a C++ helper therefore leaves scripts unaffected as long as its string stays.
const kq_tzadbinding screen_bindings[] = {
    KQ_ZAD_BIND(kq_screen_setmode),
    KQ_ZAD_BINDAS("kq_screen_flush", kq_gscreen_flush),
    KQ_ZAD_BIND(kq_screen_clear),
    KQ_ZAD_BIND(kq_screen_insertmode),
    KQ_ZAD_BIND(kq_screen_freemode),
    KQ_ZAD_BIND(kq_screen_getnbmode),
    KQ_ZAD_BIND(kq_screen_getmodesizex),
    KQ_ZAD_BIND(kq_screen_getmodesizey),
    KQ_ZAD_BIND(kq_screen_getmodebitpixel),
    KQ_ZAD_BIND(kq_screen_getmodebuffer1),
    KQ_ZAD_BIND(kq_screen_getmodebuffer2),
    KQ_ZAD_BIND(kq_screen_getmodedrivername),
    KQ_ZAD_BIND(kq_screen_getbuffer),
    KQ_ZAD_BIND(kq_screen_setbuffer),
    KQ_ZAD_BIND(kq_screen_getsizex),
    KQ_ZAD_BIND(kq_screen_getsizey),
    KQ_ZAD_BIND(kq_screen_getsize),
    KQ_ZAD_BIND(kq_screen_getbitpixel),
    KQ_ZAD_BIND(kq_screen_getpixel),
    // Scripts pass five more integers, which the capture does not use.
    KQ_ZAD_BIND(kq_screen_capturebitmap),
    KQ_ZAD_BIND(kq_screen_drawpixel),
    KQ_ZAD_BIND(kq_screen_drawline),
    KQ_ZAD_BIND(kq_screen_drawbox),
    KQ_ZAD_BIND(kq_screen_drawbitmap),
    KQ_ZAD_BIND(kq_screen_drawbitmapblock),
    KQ_ZAD_BIND(kq_screen_drawbitmapzoom),
    KQ_ZAD_BINDOBJECT(kq_screen_ginstall),
    KQ_ZAD_BINDAS("kq_screen_getcurrentmode", kq_gscreen_getcurrentmode),
    KQ_ZAD_BINDAS("kq_screen_getmodesize", kq_gscreen_getmodesize),
    KQ_ZAD_BINDAS("kq_screen_getmodedriverid", kq_gscreen_getmodedriverid),
    KQ_ZAD_BINDAS("kq_screen_getbuffer1", kq_gscreen_getbuffer1),
    KQ_ZAD_BINDAS("kq_screen_getbuffer2", kq_gscreen_getbuffer2),
    KQ_ZAD_BINDAS("kq_screen_setbuffer1", kq_gscreen_setbuffer1),
    KQ_ZAD_BINDAS("kq_screen_setbuffer2", kq_gscreen_setbuffer2),
    KQ_ZAD_BINDAS("kq_screen_setbitpixel", kq_gscreen_setbitpixel),
    KQ_ZAD_BINDAS("kq_screen_getdriverid", kq_gscreen_getdriverid),
    KQ_ZAD_BINDAS("kq_screen_getdrivername", kq_gscreen_getdrivername),
};

} // namespace

int kq_screen_ginstall(kq_tgel* program)
{
    // The 0 returned after this is fixed and says nothing about the registration.
    kq_zad_registerbindings(program, screen_bindings);
    return 0;
}
