// Script names of the event boxes. Every binding that takes an event box reports a null one and
// gives 0.
#include "engine/level/kq_eventbox.h"
#include "engine/script/kq_zad_bind.h"

namespace {

// Publishes the event box functions to scripts through one table, which kq_eventbox_ginstall hands
// whole to the registrar. Nearly all rows bind the engine function itself under its own name. The
// movement test goes through a small adapter instead, because scripts pass its arguments in
// another order. New, load and loadchunck use the plain binding form, and the other rows use the
// object form.
constexpr char kq_bindingsource[] = "kq_eventbox";

// Scripts give the segment first, then a float the test does not read, then the step count.
int eventbox_testscript(kq_teventbox* eventbox, float x1, float y1, float z1, float x2, float y2, float z2, float,
                        int steps)
{
    // The step count moves from last place to second. The unnamed float must stay in the signature
    // although it is dropped here, or the step count would be read from the wrong argument.
    return kq_eventbox_test(eventbox, steps, x1, y1, z1, x2, y2, z2);
}

// The installer is a row of its own table, so a script can call it too.
const kq_tzadbinding kq_eventbox_bindings[] = {
    KQ_ZAD_BINDOBJECT(kq_eventbox_ginstall),
    KQ_ZAD_BINDOBJECT(kq_eventbox_getparentclass),
    KQ_ZAD_BINDOBJECT(kq_eventbox_setparentclass),
    KQ_ZAD_BIND(kq_eventbox_new),
    KQ_ZAD_BIND(kq_eventbox_load),
    KQ_ZAD_BIND(kq_eventbox_loadchunck),
    KQ_ZAD_BINDOBJECT(kq_eventbox_save),
    KQ_ZAD_BINDOBJECT(kq_eventbox_savechunck),
    KQ_ZAD_BINDOBJECT(kq_eventbox_free),
    KQ_ZAD_BINDOBJECT(kq_eventbox_copy),
    KQ_ZAD_BINDOBJECT(kq_eventbox_getname),
    KQ_ZAD_BINDOBJECT(kq_eventbox_setname),
    KQ_ZAD_BINDOBJECT(kq_eventbox_getfield),
    KQ_ZAD_BINDOBJECT(kq_eventbox_setfield),
    KQ_ZAD_BINDOBJECT(kq_eventbox_getcurrentsector),
    KQ_ZAD_BINDOBJECT(kq_eventbox_enable),
    KQ_ZAD_BINDOBJECT(kq_eventbox_disable),
    KQ_ZAD_BINDOBJECT(kq_eventbox_isenabled),
    KQ_ZAD_BINDOBJECT(kq_eventbox_getfirstpos),
    KQ_ZAD_BINDOBJECT(kq_eventbox_setfirstpos),
    KQ_ZAD_BINDOBJECT(kq_eventbox_getpos),
    KQ_ZAD_BINDOBJECT(kq_eventbox_setpos),
    KQ_ZAD_BINDOBJECT(kq_eventbox_gettype),
    KQ_ZAD_BINDOBJECT(kq_eventbox_settype),
    KQ_ZAD_BINDOBJECT(kq_eventbox_getradius),
    KQ_ZAD_BINDOBJECT(kq_eventbox_setradius),
    KQ_ZAD_BINDOBJECT(kq_eventbox_getsize),
    KQ_ZAD_BINDOBJECT(kq_eventbox_setsize),
    KQ_ZAD_BINDOBJECT(kq_eventbox_getang),
    KQ_ZAD_BINDOBJECT(kq_eventbox_setang),
    KQ_ZAD_BINDOBJECT(kq_eventbox_getcollisionid),
    KQ_ZAD_BINDOBJECT(kq_eventbox_setcollisionid),
    KQ_ZAD_BINDOBJECTAS("kq_eventbox_test", eventbox_testscript),
    KQ_ZAD_BINDOBJECT(kq_eventbox_testcol3dcylinder),
    KQ_ZAD_BINDOBJECT(kq_eventbox_testcol3dsphere),
};
// Adding or removing a row stops the build until this count is changed with it.
static_assert(std::size(kq_eventbox_bindings) == 35);

} // namespace

int kq_eventbox_ginstall(kq_tgel* gel)
{
    // The registrar's outcome is not passed on: the answer is 0 in every case.
    kq_zad_registerbindings(gel, kq_eventbox_bindings);
    return 0;
}
