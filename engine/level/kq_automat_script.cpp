// Script names of the automats. Every binding whose argument 0 is an automat reports a null one and
// gives 0; the family table, the message tag and kq_automat_new take no automat.
#include "engine/core/kq_str.h"
#include "engine/level/kq_actor.h"
#include "engine/level/kq_automat.h"
#include "engine/level/kq_fieldbind.h"
#include "engine/level/kq_weapon.h"
#include "engine/script/kq_zad_bind.h"

namespace {

// Builds the table that gives scripts their names for an automat's functions and fields, and
// registers it in a program. A row binds an engine function directly, a field through the generic
// accessors behind AUTOMAT_GET and AUTOMAT_SET, or one of the small adapters defined first. The
// adapters exist where the bound form needs its own null test, argument order, flag bit or reset
// value. They keep no state: what they change is in the automat they are given, and
// kq_automat_ginstall hands over the finished table.
constexpr char kq_bindingsource[] = "kq_automat";

// The pointer and its hook are replaced as a pair, so a hook is not left behind for a different
// parent. The previous parent is not released here.
void automat_setparentclass(kq_tautomat* automat, void* parentclass, kq_tparenthook deleter)
{
    automat->parentclass = parentclass;
    automat->deleteclass = deleter;
}

// A null actor is reported like a null automat.
void automat_setptractor(kq_tautomat* automat, kq_tactor* actor)
{
    // The actor is argument 1, so it needs this test of its own. Returning here leaves the automat
    // with the actor it had.
    if (actor == nullptr) {
        kq_geltools_error(kq_bindingsource, __LINE__);
        return;
    }
    kq_automat_setptractor(automat, actor);
}

// The three pointers are written unconditionally, so each must point to valid storage. Scripts get
// copies and change the angles through kq_automat_setang.
void automat_getang(kq_tautomat* automat, int32_t* x, int32_t* y, int32_t* z)
{
    *x = automat->ang[0], *y = automat->ang[1], *z = automat->ang[2];
}

// Flag bits: read as 0 or 1 (or masked), set, cleared, or set from a value.
template <uint32_t Bit> int automat_getbit(kq_tautomat* automat) { return (automat->flag & Bit) != 0 ? 1 : 0; }
// Gives the bit in its own place instead of 1. With a Bit of 0x8 and a flag of 0xC this returns 8
// where automat_getbit returns 1, so callers should compare the result with 0, not with 1.
template <uint32_t Bit> int automat_maskbit(kq_tautomat* automat) { return static_cast<int>(automat->flag & Bit); }
// The OR keeps the other bits of flag, and setting a bit that is already set changes nothing.
template <uint32_t Bit> void automat_setbit(kq_tautomat* automat) { automat->flag |= Bit; }
// The inverted mask keeps every other bit: with a Bit of 0x4, a flag of 0xD becomes 0x9.
template <uint32_t Bit> void automat_clearbit(kq_tautomat* automat) { automat->flag &= ~Bit; }
// Any value other than 0 sets the bit, negative ones included; the value itself is not stored, so
// reading it back through automat_getbit gives 0 or 1.
template <uint32_t Bit> void automat_putbit(kq_tautomat* automat, int value)
{
    if (value != 0)
        automat_setbit<Bit>(automat);
    else
        automat_clearbit<Bit>(automat);
}

// The name field is a template argument, so one body serves all the sound names while each
// instance keeps the plain automat-and-name signature that is bound. Only a char array of exactly
// KQ_AUTOMAT_NAMESIZE is accepted as the field.
template <char (kq_tautomat::*Name)[KQ_AUTOMAT_NAMESIZE]> void automat_setsound(kq_tautomat* automat, const char* name)
{
    kq_str_copy(automat->*Name, name);
}

// Pins the script form to an automat and a name with no result; the table binds this wrapper, not
// the engine function itself.
void automat_insertweapon(kq_tautomat* automat, const char* name) { kq_automat_insertweapon(automat, name); }

// A null weapon is reported.
int automat_getweaponindex(kq_tautomat* automat, kq_tweapon* weapon)
{
    // The 0 returned with the report is the same value a null automat gives, and the engine lookup
    // is not reached.
    if (weapon == nullptr) {
        kq_geltools_error(kq_bindingsource, __LINE__);
        return 0;
    }
    return kq_automat_getweaponindex(automat, weapon);
}

// The table offers a getter and this reset for lastjumplevel but no setter, so through it scripts
// can read the level or zero it, not choose one.
void automat_resetlastjumplevel(kq_tautomat* automat) { automat->lastjumplevel = 0.0f; }

// Clears elements 0 and 1 of inertia and touches nothing else in the automat.
void automat_resetinertiapos(kq_tautomat* automat) { automat->inertia[0] = automat->inertia[1] = 0.0f; }

// Scripts give the amount before the hit flag; a null killer is reported and nothing happens.
void automat_killlife(kq_tautomat* automat, kq_tautomat* killer, float amount, int hit)
{
    if (killer == nullptr) {
        kq_geltools_error(kq_bindingsource, __LINE__);
        return;
    }
    // hit and amount change places here. int and float convert into each other implicitly, so
    // passing them in the script's order could compile unnoticed and truncate the amount.
    kq_automat_killlife(automat, killer, hit, amount);
}

// The field's name is turned into text and joined to the prefix: AUTOMAT_GET(life) binds
// "kq_automat_getlife" to the getter of kq_tautomat::life. Renaming a struct field therefore also
// renames what scripts call.
#define AUTOMAT_GET(field) KQ_ZAD_BINDOBJECTAS("kq_automat_get" #field, kq_fieldget<&kq_tautomat::field>)
// Meant for fields that scripts may write through the generic setter. state, firstlife,
// currentweapon and nextgroupanim have a generic getter but are set through an engine function, so
// do not switch those to this macro.
#define AUTOMAT_SET(field) KQ_ZAD_BINDOBJECTAS("kq_automat_set" #field, kq_fieldset<&kq_tautomat::field>)
// AUTOMAT_SOUND(hit) binds "kq_automat_setsoundhit" to a copy into the soundhit field. The table
// has no matching getters for these names.
#define AUTOMAT_SOUND(name)                                                                                 \
    KQ_ZAD_BINDOBJECTAS("kq_automat_setsound" #name, automat_setsound<&kq_tautomat::sound##name>)

// The macro of a row follows its argument 0: KQ_ZAD_BINDOBJECT and KQ_ZAD_BINDOBJECTAS for an
// automat, plain KQ_ZAD_BIND for the rows that take none. The AS form spells out the script name
// where it differs from the bound function's, as with kq_automat_getptractor, which reads the
// field actor.
const kq_tzadbinding kq_automat_bindings[] = {
    KQ_ZAD_BIND(kq_automat_ginstall),
    AUTOMAT_GET(parentclass),
    KQ_ZAD_BINDOBJECTAS("kq_automat_setparentclass", automat_setparentclass),
    KQ_ZAD_BIND(kq_automat_insertfamily),
    KQ_ZAD_BIND(kq_automat_freefamily),
    KQ_ZAD_BIND(kq_automat_getfamilyflag),
    KQ_ZAD_BIND(kq_automat_setfamilyflag),
    KQ_ZAD_BIND(kq_automat_new),
    KQ_ZAD_BINDOBJECT(kq_automat_free),
    KQ_ZAD_BINDOBJECT(kq_automat_getptrplayer),
    AUTOMAT_GET(state),
    KQ_ZAD_BINDOBJECT(kq_automat_setstate),
    KQ_ZAD_BIND(kq_automat_getmessageid),
    KQ_ZAD_BIND(kq_automat_setmessageid),
    KQ_ZAD_BINDOBJECTAS("kq_automat_getptractor", kq_fieldget<&kq_tautomat::actor>),
    KQ_ZAD_BINDOBJECTAS("kq_automat_setptractor", automat_setptractor),
    KQ_ZAD_BINDOBJECT(kq_automat_isenabled),
    KQ_ZAD_BINDOBJECT(kq_automat_enable),
    KQ_ZAD_BINDOBJECT(kq_automat_disable),
    KQ_ZAD_BINDOBJECT(kq_automat_sleep),
    KQ_ZAD_BINDOBJECT(kq_automat_unsleep),
    KQ_ZAD_BINDOBJECT(kq_automat_issleeping),
    KQ_ZAD_BINDOBJECTAS("kq_automat_getang", automat_getang),
    KQ_ZAD_BINDOBJECT(kq_automat_setang),
    KQ_ZAD_BINDOBJECTAS("kq_automat_looktarget", automat_setbit<KQ_AUTOMAT_LOOKTARGET>),
    KQ_ZAD_BINDOBJECTAS("kq_automat_dontlooktarget", automat_clearbit<KQ_AUTOMAT_LOOKTARGET>),
    KQ_ZAD_BINDOBJECTAS("kq_automat_islookingtarget", automat_getbit<KQ_AUTOMAT_LOOKTARGET>),
    KQ_ZAD_BINDOBJECT(kq_automat_getdeltaanglook),
    KQ_ZAD_BINDOBJECTAS("kq_automat_getcrawl", automat_getbit<KQ_AUTOMAT_CRAWL>),
    KQ_ZAD_BINDOBJECTAS("kq_automat_setcrawl", automat_putbit<KQ_AUTOMAT_CRAWL>),
    AUTOMAT_GET(userpointer),
    AUTOMAT_SET(userpointer),
    KQ_ZAD_BINDOBJECT(kq_automat_transformvector2d),
    KQ_ZAD_BINDOBJECT(kq_automat_transformvector3d),
    KQ_ZAD_BINDOBJECT(kq_automat_interpolang),
    KQ_ZAD_BINDOBJECTAS("kq_automat_getflagagressive", automat_maskbit<KQ_AUTOMAT_AGGRESSIVE>),
    KQ_ZAD_BINDOBJECTAS("kq_automat_setflagagressive", automat_setbit<KQ_AUTOMAT_AGGRESSIVE>),
    KQ_ZAD_BINDOBJECTAS("kq_automat_resetflagagressive", automat_clearbit<KQ_AUTOMAT_AGGRESSIVE>),
    AUTOMAT_GET(firstlife),
    KQ_ZAD_BINDOBJECT(kq_automat_setfirstlife),
    AUTOMAT_GET(life),
    AUTOMAT_SET(life),
    AUTOMAT_GET(family),
    AUTOMAT_SET(family),
    AUTOMAT_GET(target),
    AUTOMAT_SET(target),
    AUTOMAT_GET(headheight),
    AUTOMAT_SET(headheight),
    AUTOMAT_GET(headstandardheight),
    AUTOMAT_SET(headstandardheight),
    AUTOMAT_GET(headcrawlheight),
    AUTOMAT_SET(headcrawlheight),
    AUTOMAT_GET(visibilityradius),
    AUTOMAT_SET(visibilityradius),
    AUTOMAT_GET(speedwalk),
    AUTOMAT_SET(speedwalk),
    AUTOMAT_GET(speedwalkdown),
    AUTOMAT_SET(speedwalkdown),
    AUTOMAT_GET(speedwalkleft),
    AUTOMAT_SET(speedwalkleft),
    AUTOMAT_GET(speedwalkright),
    AUTOMAT_SET(speedwalkright),
    AUTOMAT_GET(speedrun),
    AUTOMAT_SET(speedrun),
    AUTOMAT_GET(speedrundown),
    AUTOMAT_SET(speedrundown),
    AUTOMAT_GET(speedrunleft),
    AUTOMAT_SET(speedrunleft),
    AUTOMAT_GET(speedrunright),
    AUTOMAT_SET(speedrunright),
    AUTOMAT_GET(speedcrawl),
    AUTOMAT_SET(speedcrawl),
    AUTOMAT_GET(speedcrawldown),
    AUTOMAT_SET(speedcrawldown),
    AUTOMAT_GET(speedcrawlleft),
    AUTOMAT_SET(speedcrawlleft),
    AUTOMAT_GET(speedcrawlright),
    AUTOMAT_SET(speedcrawlright),
    AUTOMAT_GET(speedswim),
    AUTOMAT_SET(speedswim),
    AUTOMAT_GET(speedfly),
    AUTOMAT_SET(speedfly),
    AUTOMAT_GET(runlimit),
    AUTOMAT_SET(runlimit),
    AUTOMAT_GET(power),
    AUTOMAT_SET(power),
    AUTOMAT_GET(colcylinder),
    AUTOMAT_SET(colcylinder),
    KQ_ZAD_BINDOBJECT(kq_automat_getcolsphere),
    AUTOMAT_SET(colsphere),
    KQ_ZAD_BINDOBJECT(kq_automat_getcolposition),
    AUTOMAT_SET(colposition),
    KQ_ZAD_BINDOBJECTAS("kq_automat_getperpendicularangx", automat_getbit<KQ_AUTOMAT_PERPENDICULARX>),
    KQ_ZAD_BINDOBJECTAS("kq_automat_setperpendicularangx", automat_putbit<KQ_AUTOMAT_PERPENDICULARX>),
    KQ_ZAD_BINDOBJECTAS("kq_automat_getperpendicularangz", automat_getbit<KQ_AUTOMAT_PERPENDICULARZ>),
    KQ_ZAD_BINDOBJECTAS("kq_automat_setperpendicularangz", automat_putbit<KQ_AUTOMAT_PERPENDICULARZ>),
    KQ_ZAD_BINDOBJECTAS("kq_automat_insertweapon", automat_insertweapon),
    KQ_ZAD_BINDOBJECT(kq_automat_deleteweapon),
    KQ_ZAD_BINDOBJECT(kq_automat_freeweapon),
    AUTOMAT_GET(nbweapon),
    KQ_ZAD_BINDOBJECT(kq_automat_getindexedweapon),
    KQ_ZAD_BINDOBJECT(kq_automat_getnamedweapon),
    KQ_ZAD_BINDOBJECTAS("kq_automat_getweaponindex", automat_getweaponindex),
    AUTOMAT_GET(currentweapon),
    KQ_ZAD_BINDOBJECT(kq_automat_setcurrentweapon),
    AUTOMAT_GET(pathfind),
    AUTOMAT_SET(pathfind),
    AUTOMAT_GET(speedrot),
    AUTOMAT_SET(speedrot),
    AUTOMAT_GET(jumpsize),
    AUTOMAT_SET(jumpsize),
    AUTOMAT_GET(gravity),
    AUTOMAT_SET(gravity),
    AUTOMAT_GET(lastjumplevel),
    KQ_ZAD_BINDOBJECTAS("kq_automat_resetlastjumplevel", automat_resetlastjumplevel),
    AUTOMAT_GET(distancetargetfight),
    AUTOMAT_SET(distancetargetfight),
    AUTOMAT_GET(distancetargetdetectmin),
    AUTOMAT_SET(distancetargetdetectmin),
    AUTOMAT_GET(distancetargetdetectmax),
    AUTOMAT_SET(distancetargetdetectmax),
    AUTOMAT_GET(visionanglemax),
    AUTOMAT_SET(visionanglemax),
    AUTOMAT_GET(distancetargetlost),
    AUTOMAT_SET(distancetargetlost),
    AUTOMAT_GET(fireanglemax),
    AUTOMAT_SET(fireanglemax),
    AUTOMAT_GET(soundpitch),
    AUTOMAT_SET(soundpitch),
    AUTOMAT_GET(soundvolume),
    AUTOMAT_SET(soundvolume),
    KQ_ZAD_BINDOBJECT(kq_automat_getsounddistance),
    AUTOMAT_SET(sounddistance),
    AUTOMAT_SOUND(surprise),
    AUTOMAT_SOUND(fight),
    AUTOMAT_SOUND(fire),
    AUTOMAT_SOUND(talk),
    AUTOMAT_SOUND(runtalk),
    AUTOMAT_SOUND(happy),
    AUTOMAT_SOUND(hit),
    AUTOMAT_SOUND(dead),
    KQ_ZAD_BINDOBJECTAS("kq_automat_killlife", automat_killlife),
    AUTOMAT_GET(nextgroupanim),
    KQ_ZAD_BINDOBJECT(kq_automat_setnextgroupanim),
    AUTOMAT_GET(currentgroupanim),
    KQ_ZAD_BINDOBJECT(kq_automat_updategroupanim),
    KQ_ZAD_BINDOBJECT(kq_automat_getgroupanim),
    KQ_ZAD_BINDOBJECT(kq_automat_setgroupanim),
    KQ_ZAD_BINDOBJECT(kq_automat_project),
    KQ_ZAD_BINDOBJECTAS("kq_automat_resetinertiapos", automat_resetinertiapos),
    KQ_ZAD_BINDOBJECT(kq_automat_resetjump),
};
// Adding or removing a row breaks the build until this count is changed too, so a binding cannot
// drop out of the table unnoticed.
static_assert(std::size(kq_automat_bindings) == 151);

#undef AUTOMAT_GET
#undef AUTOMAT_SET
#undef AUTOMAT_SOUND

} // namespace

// The table has static storage, so its rows stay valid after this call. The result is 0 in every
// case and says nothing about the registration.
int kq_automat_ginstall(kq_tgel* gel)
{
    kq_zad_registerbindings(gel, kq_automat_bindings);
    return 0;
}
