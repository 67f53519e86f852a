// The shadow module's script names, in registration order. The getters exist for scripts only; the
// projections report a null scene or matrix and draw nothing then.
#include <initializer_list>

#include "engine/render/kq_shadow3d.h"
#include "engine/script/kq_zad_bind.h"

namespace {

// Exposes the shadow module's state and projections to scripts through one constant table, which
// kq_shadow3d_ginstall registers on a program. Setters are bound directly to the module's own
// functions, while getters and projections go through the local wrappers here. The getters read
// the shared state behind ptr_tshadow3d without testing it, so that pointer must be valid before a
// script calls one. Each projection wrapper passes its pointers through shadow3d_given and
// forwards its arguments unchanged only when none is null.
constexpr char kq_bindingsource[] = "kq_shadow3d.cpp";

// False, with a report of the binding's line, when one of the pointers is null.
bool shadow3d_given(int line, std::initializer_list<const void*> pointers)
{
    // The scan stops at the first null, so a call with both matrix and scene null still gives one
    // report, not two.
    for (const void* pointer : pointers) {
        if (pointer != nullptr) continue;
        kq_geltools_error(kq_bindingsource, line);
        return false;
    }
    return true;
}

float shadow3d_getprecision() { return ptr_tshadow3d->precision; }
uint32_t shadow3d_getcollisionid() { return ptr_tshadow3d->collisionid; }
uint32_t shadow3d_getmaterial() { return ptr_tshadow3d->material; }
uint32_t shadow3d_getrender() { return ptr_tshadow3d->render; }

// The caller must supply four valid destinations, as each is written without a test.
void shadow3d_getcolor(int32_t* alpha, int32_t* red, int32_t* green, int32_t* blue)
{
    *alpha = ptr_tshadow3d->alpha;
    *red = ptr_tshadow3d->red;
    *green = ptr_tshadow3d->green;
    *blue = ptr_tshadow3d->blue;
}

void shadow3d_projectsrc(float camx, float camy, float camz, const kq_teng3dmatrix* matrix, int index,
                         kq_tscn3d* scene, float lightx, float lighty, float lightz, float range)
{
    // __LINE__ has to be expanded here, in the wrapper: inside shadow3d_given it would give the
    // same line for every binding. Only the pointers are tested; index goes through as the script
    // gave it.
    if (shadow3d_given(__LINE__, {matrix, scene}))
        kq_shadow3d_projectsrc(camx, camy, camz, matrix, index, scene, lightx, lighty, lightz, range);
}

void shadow3d_projectdst(float camx, float camy, float camz, const kq_teng3dmatrix* matrix, kq_tscn3d* casters,
                         kq_tscn3d* receivers, float lightx, float lighty, float lightz, float range)
{
    // Casters and receivers are tested separately but not compared, so one scene passed as both
    // gets through.
    if (shadow3d_given(__LINE__, {matrix, casters, receivers}))
        kq_shadow3d_projectdst(camx, camy, camz, matrix, casters, receivers, lightx, lighty, lightz, range);
}

void shadow3d_projectplanesrc(float camx, float camy, float camz, const kq_teng3dmatrix* matrix, int index,
                              kq_tscn3d* scene, float planex, float planey, float planez, float normalx,
                              float normaly, float normalz, float lightx, float lighty, float lightz, float range)
{
    if (shadow3d_given(__LINE__, {matrix, scene}))
        kq_shadow3d_projectplanesrc(camx, camy, camz, matrix, index, scene, planex, planey, planez, normalx, normaly,
                                    normalz, lightx, lighty, lightz, range);
}

void shadow3d_projectplanedst(float camx, float camy, float camz, const kq_teng3dmatrix* matrix, kq_tscn3d* scene,
                              float planex, float planey, float planez, float normalx, float normaly, float normalz,
                              float lightx, float lighty, float lightz, float range)
{
    if (shadow3d_given(__LINE__, {matrix, scene}))
        kq_shadow3d_projectplanedst(camx, camy, camz, matrix, scene, planex, planey, planez, normalx, normaly,
                                    normalz, lightx, lighty, lightz, range);
}

// KQ_ZAD_BINDAS spells out the script name because the wrapper's own name differs from it;
// renaming a wrapper therefore leaves scripts unaffected, while changing the string does not.
const kq_tzadbinding shadow3d_bindings[] = {
    KQ_ZAD_BINDOBJECT(kq_shadow3d_ginstall),
    KQ_ZAD_BINDAS("kq_shadow3d_getprecision", shadow3d_getprecision),
    KQ_ZAD_BIND(kq_shadow3d_setprecision),
    KQ_ZAD_BINDAS("kq_shadow3d_getcollisionid", shadow3d_getcollisionid),
    KQ_ZAD_BIND(kq_shadow3d_setcollisionid),
    KQ_ZAD_BINDAS("kq_shadow3d_getmaterial", shadow3d_getmaterial),
    KQ_ZAD_BIND(kq_shadow3d_setmaterial),
    KQ_ZAD_BINDAS("kq_shadow3d_getrender", shadow3d_getrender),
    KQ_ZAD_BIND(kq_shadow3d_setrender),
    KQ_ZAD_BINDAS("kq_shadow3d_getcolor", shadow3d_getcolor),
    KQ_ZAD_BIND(kq_shadow3d_setcolor),
    KQ_ZAD_BINDAS("kq_shadow3d_projectsrc", shadow3d_projectsrc),
    KQ_ZAD_BINDAS("kq_shadow3d_projectdst", shadow3d_projectdst),
    KQ_ZAD_BINDAS("kq_shadow3d_projectplanesrc", shadow3d_projectplanesrc),
    KQ_ZAD_BINDAS("kq_shadow3d_projectplanedst", shadow3d_projectplanedst),
};

} // namespace

int kq_shadow3d_ginstall(kq_tgel* program)
{
    // The table has static storage, so it stays valid after this call returns.
    kq_zad_registerbindings(program, shadow3d_bindings);
    return 0;
}
