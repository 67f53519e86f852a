// Script bindings of the lights. Bindings taking a light report a null one and give 0, except the
// is-functions, which answer 0 silently, and the chunk reader and writer, which pass their
// arguments on.
#include "engine/scene/kq_light.h"
#include "engine/script/kq_zad_bind.h"

namespace {

// Makes the light functions callable from scripts. One constant table pairs them with the checks
// of the binding layer, and kq_light_ginstall hands the whole table to that layer for the given
// program. No light logic lives here, so a change in a light's behaviour belongs in the functions
// themselves, while a new function needs a row in the table.
constexpr char kq_bindingsource[] = "kq_light";

// The macro of a row decides what a null light does: kq_light_getradius reports it, while
// kq_light_isenabled receives it and answers 0 by itself. Functions whose first argument is no
// light, such as kq_light_new and kq_light_load, must take the plain macro.
const kq_tzadbinding kq_light_bindings[] = {
    KQ_ZAD_BINDOBJECT(kq_light_getname),
    KQ_ZAD_BINDOBJECT(kq_light_setname),
    KQ_ZAD_BINDOBJECT(kq_light_getfield),
    KQ_ZAD_BINDOBJECT(kq_light_setfield),
    KQ_ZAD_BINDOBJECT(kq_light_getparentclass),
    KQ_ZAD_BINDOBJECT(kq_light_setparentclass),
    KQ_ZAD_BIND(kq_light_load),
    KQ_ZAD_BIND(kq_light_loadchunck),
    KQ_ZAD_BINDOBJECT(kq_light_save),
    KQ_ZAD_BIND(kq_light_savechunck),
    KQ_ZAD_BINDOBJECT(kq_light_free),
    KQ_ZAD_BINDOBJECT(kq_light_merge),
    KQ_ZAD_BINDOBJECT(kq_light_enable),
    KQ_ZAD_BINDOBJECT(kq_light_disable),
    KQ_ZAD_BIND(kq_light_isenabled),
    KQ_ZAD_BINDOBJECT(kq_light_setworld),
    KQ_ZAD_BINDOBJECT(kq_light_unsetworld),
    KQ_ZAD_BIND(kq_light_isworld),
    KQ_ZAD_BINDOBJECT(kq_light_setactor),
    KQ_ZAD_BINDOBJECT(kq_light_unsetactor),
    KQ_ZAD_BIND(kq_light_isactor),
    KQ_ZAD_BINDOBJECT(kq_light_setshadow),
    KQ_ZAD_BINDOBJECT(kq_light_unsetshadow),
    KQ_ZAD_BIND(kq_light_isshadow),
    KQ_ZAD_BINDOBJECT(kq_light_setambient),
    KQ_ZAD_BINDOBJECT(kq_light_getfirstpos),
    KQ_ZAD_BINDOBJECT(kq_light_setfirstpos),
    KQ_ZAD_BINDOBJECT(kq_light_getpos),
    KQ_ZAD_BINDOBJECT(kq_light_setpos),
    KQ_ZAD_BINDOBJECT(kq_light_getradius),
    KQ_ZAD_BINDOBJECT(kq_light_setradius),
    KQ_ZAD_BINDOBJECT(kq_light_getcolor),
    KQ_ZAD_BINDOBJECT(kq_light_setcolor),
    KQ_ZAD_BIND(kq_light_new),
    KQ_ZAD_BINDOBJECT(kq_light_copy),
    KQ_ZAD_BINDOBJECT(kq_light_unsetambient),
    KQ_ZAD_BIND(kq_light_isambient),
    KQ_ZAD_BINDOBJECT(kq_light_getcurrentsector),
};

}  // namespace

int kq_light_ginstall(kq_tgel* gel)
{
    kq_zad_registerbindings(gel, kq_light_bindings);
    // The result is a constant 0, so it tells a caller nothing about the registration.
    return 0;
}
