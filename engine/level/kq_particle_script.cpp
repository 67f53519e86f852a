// Script names of the particles. Every binding of a level or a particle reports a null one and
// gives 0.
#include "engine/level/kq_particle.h"
#include "engine/script/kq_zad_bind.h"

namespace {

// Publishes the particle functions to the script engine through one constant table of bindings.
// kq_particle_ginstall hands the whole table to kq_zad_registerbindings for the given gel, so a
// function missing from the table has no script name from here. One entry, the delete, goes
// through a local wrapper, because it takes a second pointer that needs its own null test.
constexpr char kq_bindingsource[] = "kq_particle";

// The level is checked by the binding, the particle here.
void particle_delete(kq_tbase* base, kq_tparticle* particle)
{
    // The return keeps a null particle from reaching kq_particle_delete; the script's mistake is
    // reported with this source's name and line instead.
    if (particle == nullptr) {
        kq_geltools_error(kq_bindingsource, __LINE__);
        return;
    }
    kq_particle_delete(base, particle);
}

// The macro decides the null check: a function whose first argument is a level or a particle
// belongs under KQ_ZAD_BINDOBJECT.
const kq_tzadbinding kq_particle_bindings[] = {
    KQ_ZAD_BINDOBJECT(kq_particle_ginstall),
    KQ_ZAD_BIND(kq_particle_install),
    KQ_ZAD_BIND(kq_particle_uninstall),
    KQ_ZAD_BIND(kq_particle_setdefaultparam),
    KQ_ZAD_BIND(kq_particle_setflag),
    KQ_ZAD_BIND(kq_particle_setinstance),
    KQ_ZAD_BIND(kq_particle_setpos),
    KQ_ZAD_BIND(kq_particle_setang),
    KQ_ZAD_BIND(kq_particle_setemitersize),
    KQ_ZAD_BIND(kq_particle_setvector),
    KQ_ZAD_BIND(kq_particle_setrotation),
    KQ_ZAD_BIND(kq_particle_setglobalcolor),
    KQ_ZAD_BIND(kq_particle_setstartcolor),
    KQ_ZAD_BIND(kq_particle_setcolor),
    KQ_ZAD_BIND(kq_particle_setscale),
    KQ_ZAD_BIND(kq_particle_setgravity),
    KQ_ZAD_BINDOBJECT(kq_particle_launch),
    KQ_ZAD_BINDOBJECTAS("kq_particle_delete", particle_delete),
    KQ_ZAD_BINDOBJECT(kq_particle_deleteall),
    KQ_ZAD_BINDOBJECT(kq_particle_display),
    KQ_ZAD_BINDOBJECT(kq_particle_getxarray),
    KQ_ZAD_BINDOBJECT(kq_particle_getflag),
    KQ_ZAD_BINDOBJECT(kq_particle_getmodel),
    KQ_ZAD_BINDOBJECT(kq_particle_getmaterial),
    KQ_ZAD_BINDOBJECT(kq_particle_getrender),
    KQ_ZAD_BINDOBJECT(kq_particle_getcoordmap),
    KQ_ZAD_BINDOBJECT(kq_particle_getpos),
    KQ_ZAD_BINDOBJECT(kq_particle_getang),
    KQ_ZAD_BINDOBJECT(kq_particle_getglobalcolor),
    KQ_ZAD_BINDOBJECT(kq_particle_getcolor),
    KQ_ZAD_BINDOBJECT(kq_particle_getscale),
    KQ_ZAD_BINDOBJECT(kq_particle_getvector),
    KQ_ZAD_BINDOBJECT(kq_particle_getrotation),
    KQ_ZAD_BINDOBJECT(kq_particle_getground),
    KQ_ZAD_BINDOBJECT(kq_particle_getlifecount),
    KQ_ZAD_BINDOBJECT(kq_particle_getmaxspeed),
    KQ_ZAD_BINDOBJECT(kq_particle_getstarty),
    KQ_ZAD_BINDOBJECT(kq_particle_getgravity),
    KQ_ZAD_BINDOBJECT(kq_particle_getcount),
    KQ_ZAD_BINDOBJECT(kq_particle_changepos),
    KQ_ZAD_BINDOBJECT(kq_particle_changeang),
    KQ_ZAD_BINDOBJECT(kq_particle_changescale),
    KQ_ZAD_BINDOBJECT(kq_particle_getuserpointer),
    KQ_ZAD_BINDOBJECT(kq_particle_setuserpointer),
};
// Adding or dropping a binding stops the build until this number is changed with it.
static_assert(std::size(kq_particle_bindings) == 44);

} // namespace

int kq_particle_ginstall(kq_tgel* gel)
{
    // The table is a constant with static lifetime, so its entries outlive this call.
    kq_zad_registerbindings(gel, kq_particle_bindings);
    return 0;
}
