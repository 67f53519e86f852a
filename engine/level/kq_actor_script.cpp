// Script names of the actors. Every binding reports a null first argument (the actor, the message,
// or the level of the level-first names) and a null required second object, and gives 0 (0.0 for
// the float names; -1 for the message count, pop and free and the sound stop and state).
#include "engine/core/kq_mem.h"
#include "engine/level/kq_automat.h"
#include "engine/level/kq_base_internal.h"
#include "engine/level/kq_levelbind.h"
#include "engine/level/kq_player.h"
#include "engine/script/kq_zad.h"
#include "engine/script/kq_zad_bind.h"

namespace {

// Exposes the actor functions to scripts as one table of names and functions, handed over in a
// single call at the bottom. Engine functions are bound directly where their signature suits
// scripts, and through small wrappers where the argument order differs, a second object must be
// present, or the work is done here. The wrappers that create automats, players and cloned
// variables store their result on the actor, so repeated calls work on what is already there. The
// string below labels the errors and memory operations made here.
constexpr char kq_bindingsource[] = "kq_actor";

// The function with its second argument required too.
template <auto F, typename = decltype(F)> struct actor_second;
// Splits the bound function's signature into its first two arguments and the rest, so call has the
// same signature and can be bound in its place. B must be comparable with nullptr, so a function
// whose second argument is a number does not compile here.
template <auto F, typename R, typename A, typename B, typename... Rest> struct actor_second<F, R (*)(A, B, Rest...)> {
    static R call(A a, B b, Rest... rest)
    {
        if (b == nullptr) {
            kq_geltools_error(kq_bindingsource, __LINE__);
            // R() is the zero value of the return type: 0 for numbers, null for pointers, and a
            // plain return for void functions.
            return R();
        }
        return F(a, b, rest...);
    }
};

void actor_link(kq_tactor* actor, kq_tactor* target, kq_tobj3d* obj1, kq_tobj3d* obj2, kq_tobj3d* obj3)
{
    // Two objects are required here, one more than actor_second can test, so the check is written
    // out. obj2 and obj3 are passed on as given.
    if (target == nullptr || obj1 == nullptr) {
        kq_geltools_error(kq_bindingsource, __LINE__);
        return;
    }
    kq_actor_link(actor, target, obj1, obj2, obj3);
}

// Scripts give the segment before the step count and the mask.
int actor_testevent(kq_tbase* base, kq_tactor* actor, float x1, float y1, float z1, float x2, float y2, float z2,
                    int steps, int mask)
{
    // Ints and floats convert into each other silently, so swapping the counts with the
    // coordinates would still compile and test a wrong segment. Bound through actor_second, so the
    // actor, which comes second here, is not null.
    return kq_actor_testevent(base, actor, steps, mask, x1, y1, z1, x2, y2, z2);
}

// Scripts give the distances first, then the angle, the offsets, the radius, the mask and the mode.
float actor_checkactorvisible(kq_tactor* observer, kq_tactor* target, float near, float far, int angle, float eye,
                              float aim, float radius, int mask, int mode)
{
    // The three ints go together after the two actors, then the five floats. A misplaced argument
    // would convert without an error.
    return kq_actor_checkactorvisible(observer, target, angle, mask, mode, near, far, eye, aim, radius);
}

// Scripts give the distance before the flags.
void actor_playsound(kq_tbase* base, kq_tactor* actor, const char* name, int volume, int pitch, float distance,
                     int flags)
{
    // Only the last two arguments trade places: script order ends in distance, flags and the
    // engine's in flags, distance.
    kq_actor_playsound(base, actor, name, volume, pitch, flags, distance);
}

// Gives the automat the actor already has, or makes one. The slots are filled from the actor's
// model at the moment of creation, so the model should be set first.
kq_tautomat* actor_createautomat(kq_tactor* actor)
{
    // Attaching sets actor->automat, which is why the next statement can read the new record back
    // from the actor.
    if (actor->automat == nullptr) kq_automat_setptractor(kq_automat_new(), actor);
    return actor->automat;
}

kq_tplayer* actor_createplayer(kq_tactor* actor)
{
    // The player is looked up through the automat, so an actor without one gets it first, even if
    // the script asked only for a player.
    kq_tautomat* automat = actor_createautomat(actor);
    if (kq_tplayer* player = kq_automat_getptrplayer(automat)) return player;
    kq_tplayer* player = kq_player_new();
    kq_player_setactor(player, actor);
    return player;
}

// Reads the flag as it stands and computes nothing. The result is 1 or 0, not the value of the
// masked bit.
int actor_isvisible(kq_tactor* actor) { return (actor->flag & KQ_ACTOR_VISIBLE) != 0 ? 1 : 0; }

// A projectile's block is a cell of the running level's pool, which the level takes back itself.
bool actor_isprojectile(kq_tactor* actor)
{
    // The callback cannot end the walk, so found keeps a match while the remaining projectiles go
    // by.
    bool found = false;
    if (main_tbase != nullptr)
        kq_base_forprojectiles(main_tbase, [&](kq_tactor* projectile) { found = found || projectile == actor; });
    return found;
}

// Leaves the block alone for an actor without a class and for a projectile. Otherwise the field is
// cleared after the free, so actor_getclonedvar gives null and a later call cannot free the same
// block twice.
void actor_freeclonedvar(kq_tactor* actor)
{
    if (actor->gelclass == nullptr || actor_isprojectile(actor)) return;
    kq_mem_deallocdebug(actor->clonedvar, kq_bindingsource, __LINE__);
    actor->clonedvar = nullptr;
}

// A block already there is freed rather than lost.
void actor_clonevar(kq_tactor* actor)
{
    // The same test as in actor_freeclonedvar, needed again because returning from there would not
    // stop the allocation below.
    if (actor->gelclass == nullptr || actor_isprojectile(actor)) return;
    actor_freeclonedvar(actor);
    const int size = kq_zad_getsizeclonedvar(actor->gelclass);
    // A negative size becomes 0 before the cast. Without that, -1 would turn into a request for
    // 4294967295 bytes.
    actor->clonedvar = kq_mem_clearallocdebug(static_cast<uint32_t>(size > 0 ? size : 0), kq_bindingsource, __LINE__);
}

// The block still belongs to the actor: a script must fetch the pointer again after cloning or
// freeing, since both release the old block. Null when nothing was cloned.
void* actor_getclonedvar(kq_tactor* actor) { return actor->clonedvar; }

// For functions whose own name is the script name and whose arguments need no adapting.
#define ACTOR(function) KQ_ZAD_BINDOBJECT(function)
// For functions where 0 is a real answer, such as an empty message count, so a null first argument
// gives -1.
#define ACTOR_OR(function) KQ_ZAD_BINDOBJECTOR(function, -1)
// Takes the script name as a string, because the wrappers above lack the kq_ prefix that scripts
// use.
#define ACTOR_AS(name, function) KQ_ZAD_BINDOBJECTAS(name, function)
// Keeps the engine function's name for scripts while calls pass through actor_second.
#define ACTOR_PAIR(function) KQ_ZAD_BINDOBJECTAS(#function, actor_second<&function>::call)

const kq_tzadbinding kq_actor_bindings[] = {
    ACTOR(kq_actor_ginstall),
    ACTOR(kq_actor_getparentclass),
    ACTOR(kq_actor_setparentclass),
    ACTOR(kq_actor_getname),
    ACTOR(kq_actor_setname),
    ACTOR(kq_actor_getmodelindex),
    ACTOR_PAIR(kq_actor_setmodelindex),
    ACTOR_PAIR(kq_actor_getmodelname),
    ACTOR_PAIR(kq_actor_setmodelname),
    ACTOR(kq_actor_getclass),
    ACTOR(kq_actor_setclass),
    ACTOR(kq_actor_getclassname),
    ACTOR(kq_actor_setclassname),
    ACTOR(kq_actor_getmodel),
    ACTOR(kq_actor_getskin),
    ACTOR(kq_actor_getfield),
    ACTOR(kq_actor_setfield),
    ACTOR_AS("kq_actor_createautomat", actor_createautomat),
    ACTOR(kq_actor_getphysic),
    ACTOR(kq_actor_getptrautomat),
    ACTOR_AS("kq_actor_createplayer", actor_createplayer),
    ACTOR(kq_actor_getuserpointer),
    ACTOR(kq_actor_setuserpointer),
    ACTOR(kq_actor_insertcustommatrix),
    ACTOR(kq_actor_deletecustommatrix),
    ACTOR(kq_actor_getcustommatrix),
    ACTOR(kq_actor_getcurrentsector),
    ACTOR(kq_actor_getdisplaystate),
    ACTOR(kq_actor_setdisplayon),
    ACTOR(kq_actor_setdisplayoff),
    ACTOR_AS("kq_actor_link", actor_link),
    ACTOR(kq_actor_unlink),
    ACTOR(kq_actor_getnbanim),
    ACTOR(kq_actor_getcurrentanim),
    ACTOR(kq_actor_getanimcount),
    ACTOR(kq_actor_setanimcount),
    ACTOR(kq_actor_resetanimcount),
    ACTOR(kq_actor_randomanimcount),
    ACTOR(kq_actor_setnextanim),
    ACTOR(kq_actor_pauseanim),
    ACTOR(kq_actor_resumeanim),
    ACTOR(kq_actor_isanimpaused),
    ACTOR(kq_actor_getlastcount),
    ACTOR(kq_actor_getblendanimcount),
    ACTOR(kq_actor_getblendanimnumber),
    ACTOR(kq_actor_getblendanimfactor),
    ACTOR(kq_actor_getanimevent),
    ACTOR(kq_actor_resetanimevent),
    ACTOR(kq_actor_enableblendanim),
    ACTOR(kq_actor_disableblendanim),
    ACTOR(kq_actor_isblendanim),
    ACTOR(kq_actor_enableshadow),
    ACTOR(kq_actor_disableshadow),
    ACTOR(kq_actor_isshadowenabled),
    ACTOR(kq_actor_getfirstpos),
    ACTOR(kq_actor_setfirstpos),
    ACTOR(kq_actor_getpos),
    ACTOR(kq_actor_setpos),
    ACTOR(kq_actor_resetpos),
    ACTOR(kq_actor_move),
    ACTOR(kq_actor_getfirstang),
    ACTOR(kq_actor_setfirstang),
    ACTOR(kq_actor_getang),
    ACTOR(kq_actor_setang),
    ACTOR(kq_actor_addang),
    ACTOR(kq_actor_interpolang),
    ACTOR(kq_actor_getheadang),
    ACTOR(kq_actor_setheadang),
    ACTOR(kq_actor_setcameratarget),
    ACTOR(kq_actor_setcamerafollow),
    ACTOR(kq_actor_getcolcylinder),
    ACTOR(kq_actor_setcolcylinder),
    ACTOR(kq_actor_getcolcylinderid),
    ACTOR(kq_actor_setcolcylinderid),
    ACTOR(kq_actor_forcecollision),
    ACTOR(kq_actor_enablecollision2d),
    ACTOR(kq_actor_disablecollision2d),
    ACTOR(kq_actor_iscollision2d),
    ACTOR(kq_actor_enablecollision3d),
    ACTOR(kq_actor_disablecollision3d),
    ACTOR(kq_actor_iscollision3d),
    ACTOR(kq_actor_enablecollisionactor),
    ACTOR(kq_actor_disablecollisionactor),
    ACTOR(kq_actor_iscollisionactor),
    ACTOR(kq_actor_testcol2d),
    ACTOR(kq_actor_testcol3d),
    ACTOR(kq_actor_getcol3dnorm),
    ACTOR(kq_actor_getlastcollision),
    ACTOR(kq_actor_getcolpos),
    ACTOR(kq_actor_setcolpos),
    ACTOR(kq_actor_getcolnorm),
    ACTOR(kq_actor_setcolnorm),
    ACTOR_PAIR(kq_actor_recalecol2dactor),
    ACTOR_PAIR(kq_actor_testcol2dactor),
    ACTOR_AS("kq_actor_testevent", actor_second<&actor_testevent>::call),
    ACTOR(kq_actor_testeventbox),
    ACTOR_AS("kq_actor_clonevar", actor_clonevar),
    ACTOR_AS("kq_actor_getclonedvar", actor_getclonedvar),
    ACTOR_AS("kq_actor_freeclonedvar", actor_freeclonedvar),
    ACTOR(kq_actor_pushmessage),
    ACTOR_OR(kq_actor_getnbmessage),
    ACTOR(kq_actor_getnextmessage),
    ACTOR(kq_actor_readmessageint),
    ACTOR(kq_actor_readmessagefloat),
    KQ_ZAD_BINDLONGOBJECT(kq_actor_readmessagelong),
    ACTOR(kq_actor_readmessagevoid),
    ACTOR(kq_actor_writemessageint),
    ACTOR(kq_actor_writemessagefloat),
    ACTOR(kq_actor_writemessagelong),
    ACTOR(kq_actor_writemessagevoid),
    ACTOR_OR(kq_actor_popmessage),
    ACTOR_OR(kq_actor_freemessage),
    ACTOR_AS("kq_actor_playsound", actor_second<&actor_playsound>::call),
    ACTOR(kq_actor_updatesound),
    ACTOR_OR(kq_actor_stopsound),
    ACTOR_OR(kq_actor_getsoundstate),
    ACTOR(kq_actor_getvector3d),
    ACTOR(kq_actor_transformvector2d),
    ACTOR(kq_actor_transformvector3d),
    ACTOR(kq_actor_getcameradistance),
    ACTOR(kq_actor_getactordistance2d),
    ACTOR(kq_actor_getactordistance3d),
    ACTOR(kq_actor_getactorangdelta),
    ACTOR_PAIR(kq_actor_computevisibility),
    ACTOR_AS("kq_actor_isvisible", actor_isvisible),
    ACTOR_AS("kq_actor_checkactorvisible", actor_checkactorvisible),
};
// Adding or removing a binding must change this count too, so an entry dropped by accident stops
// the build.
static_assert(std::size(kq_actor_bindings) == 126);

#undef ACTOR
#undef ACTOR_OR
#undef ACTOR_AS
#undef ACTOR_PAIR

} // namespace

int kq_actor_ginstall(kq_tgel* gel) { return kq_level_registerbindings(gel, kq_actor_bindings); }
