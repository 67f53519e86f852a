// Script functions of the pointer.
#include "engine/kernel/kq_mouse.h"
#include "engine/script/kq_zad_bind.h"

namespace {

constexpr char kq_bindingsource[] = "kq_mouse";

// Unlike the engine's own reads, a script reading the horizontal movement counts as activity.
int mouse_gdeltax()
{
    int delta = kq_mouse_getdeltax();
    // Movement in either direction counts, since the test is for nonzero; a read of zero leaves
    // the power state untouched.
    if (delta) kq_mouse_resetpower();
    return delta;
}

// Each entry makes one function callable from scripts. The horizontal movement read is the only
// one bound under an explicit name to another function: scripts asking for kq_mouse_getdeltax
// reach mouse_gdeltax, while C++ callers of the real kq_mouse_getdeltax do not reset the power
// state.
const kq_tzadbinding mouse_bindings[] = {
    KQ_ZAD_BIND(kq_mouse_ginstall),
    KQ_ZAD_BIND(kq_mouse_install),
    KQ_ZAD_BIND(kq_mouse_uninstall),
    KQ_ZAD_BIND(kq_mouse_setclipping),
    KQ_ZAD_BIND(kq_mouse_resetclipping),
    KQ_ZAD_BIND(kq_mouse_getposx),
    KQ_ZAD_BIND(kq_mouse_setposx),
    KQ_ZAD_BIND(kq_mouse_getposy),
    KQ_ZAD_BIND(kq_mouse_setposy),
    KQ_ZAD_BINDAS("kq_mouse_getdeltax", mouse_gdeltax),
    KQ_ZAD_BIND(kq_mouse_setdeltax),
    KQ_ZAD_BIND(kq_mouse_getdeltay),
    KQ_ZAD_BIND(kq_mouse_setdeltay),
    KQ_ZAD_BIND(kq_mouse_getdeltaz),
    KQ_ZAD_BIND(kq_mouse_getleftbutton),
    KQ_ZAD_BIND(kq_mouse_setleftbutton),
    KQ_ZAD_BIND(kq_mouse_getmiddlebutton),
    KQ_ZAD_BIND(kq_mouse_getrightbutton),
    KQ_ZAD_BIND(kq_mouse_getbutton),
    KQ_ZAD_BIND(kq_mouse_setbutton),
    KQ_ZAD_BIND(kq_mouse_resetpower),
    KQ_ZAD_BIND(kq_mouse_getclippingxmin),
    KQ_ZAD_BIND(kq_mouse_getclippingxmax),
    KQ_ZAD_BIND(kq_mouse_getclippingymin),
    KQ_ZAD_BIND(kq_mouse_getclippingymax),
    KQ_ZAD_BIND(kq_mouse_getclippingzmin),
    KQ_ZAD_BIND(kq_mouse_getclippingzmax),
    KQ_ZAD_BIND(kq_mouse_getposz),
    KQ_ZAD_BIND(kq_mouse_setposz),
    KQ_ZAD_BIND(kq_mouse_setdeltaz),
    KQ_ZAD_BIND(kq_mouse_setmiddlebutton),
    KQ_ZAD_BIND(kq_mouse_setrightbutton),
    KQ_ZAD_BIND(kq_mouse_display),
    KQ_ZAD_BIND(kq_mouse_displaydynamic),
    KQ_ZAD_BIND(kq_mouse_setcursorbitmap),
    KQ_ZAD_BIND(kq_mouse_getcursorbitmap),
    KQ_ZAD_BIND(kq_mouse_getcursordrawtype),
    KQ_ZAD_BIND(kq_mouse_getcursoroffset),
    KQ_ZAD_BIND(kq_mouse_setcursoroffset),
};

} // namespace

// Makes the table's functions known to the given program and answers 0. The function is itself in
// the table, so a script can also call it for a program whose handle it holds.
int kq_mouse_ginstall(kq_tgel* program)
{
    kq_zad_registerbindings(program, mouse_bindings);
    return 0;
}
