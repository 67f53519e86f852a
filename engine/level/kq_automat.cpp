// Automats: the record and its defaults, the program-wide family table, the weapon list, the
// animation slots and every operation that only reads or sets them.
#include "engine/level/kq_automat.h"

#include <cmath>
#include <cstring>

#include "engine/core/kq_math.h"
#include "engine/core/kq_mem.h"
#include "engine/core/kq_str.h"
#include "engine/core/kq_sys.h"
#include "engine/level/kq_base.h"
#include "engine/level/kq_model.h"
#include "engine/level/kq_player.h"
#include "engine/level/kq_weapon.h"

// Holds the state of automats and the operations on it, plus one family table shared by the whole
// program. An automat is created with defaults, then attached to an actor, which copies the
// actor's angles, resolves the animation slots against its model and puts it to sleep. From then
// on the two point at each other, and both attaching elsewhere and freeing keep those links
// consistent. Weapons live in one array that moves as it grows, so pointers to its cells last only
// until the next insertion or deletion. The armed state, read from that array, decides which idle
// and walk slots are used.
kq_tglobalautomat ptr_tglobalautomat;

namespace {

constexpr char automat_source[] = "kq_automat";

// One animation slot: the group name to look for in the model, and the slot to copy from when the
// model lacks it.
struct kq_tautomatslot {
    const char* name;
    int fallback;  // filled earlier; -1 for none
};

// The 65 slots: the group looked up by name, else the fallback slot's group.
constexpr kq_tautomatslot automat_slots[KQ_AUTOMAT_NBGROUPANIM] = {
    {"wait", -1},
    {"waitweapon", 0},
    {"walk", 0},
    {"walkdown", 2},
    {"walkleft", 2},
    {"walkright", 2},
    {"walkupleft", 2},
    {"walkdownleft", 3},
    {"walkupright", 2},
    {"walkdownright", 3},
    {"walkweapon", 2},
    {"walkdownweapon", 10},
    {"walkleftweapon", 10},
    {"walkrightweapon", 10},
    {"walkupleftweapon", 10},
    {"walkdownleftweapon", 11},
    {"walkuprightweapon", 10},
    {"walkdownrightweapon", 11},
    {"jumpstart", 19},
    {"jump", 0},
    {"jumpend", 19},
    {"run", 2},
    {"rundown", 21},
    {"runleft", 21},
    {"runright", 21},
    {"runupleft", 21},
    {"rundownleft", 22},
    {"runupright", 21},
    {"rundownright", 22},
    {"runweapon", 21},
    {"rundownweapon", 29},
    {"runleftweapon", 29},
    {"runrightweapon", 29},
    {"runupleftweapon", 29},
    {"rundownleftweapon", 30},
    {"runuprightweapon", 29},
    {"rundownrightweapon", 30},
    {"turnleft", 2},
    {"turnright", 2},
    {"turnleftweapon", 10},
    {"turnrightweapon", 10},
    {"fight", 0},
    {"protect", 0},
    {"hit", 0},
    {"crawl", 0},
    {"crawldown", 44},
    {"crawlleft", 44},
    {"crawlright", 44},
    {"crawlupleft", 44},
    {"crawldownleft", 45},
    {"crawlupright", 44},
    {"crawldownright", 45},
    {"crawlwait", 0},
    {"crawlweapon", 44},
    {"crawldownweapon", 45},
    {"crawlleftweapon", 46},
    {"crawlrightweapon", 47},
    {"crawlupleftweapon", 48},
    {"crawldownleftweapon", 49},
    {"crawluprightweapon", 50},
    {"crawldownrightweapon", 51},
    {"crawlwaitweapon", 52},
    {"swim", 0},
    {"death", 0},
    {"dead", 0},
};

// Slot 18 falls back to 19, so 19 is filled before it.
int automat_fillorder(int n)
{
    // Apart from 18, each slot falls back to a lower number, so plain counting fills those in
    // time. Swapping 18 and 19 covers the exception; a new table entry that points forward would
    // need the same care.
    if (n == 18) return 19;
    if (n == 19) return 18;
    return n;
}

// Resolves the slots once, so later code only indexes the array. If a model has "walk" as group 5
// but neither "walkdown" nor "walkdownleft", slot 3 copies 5 from slot 2 and slot 7 then copies 5
// from slot 3.
void automat_fillslots(kq_tautomat* automat, kq_tmodel* model)
{
    for (int i = 0; i < KQ_AUTOMAT_NBGROUPANIM; ++i) {
        const int slot = automat_fillorder(i);
        const kq_tautomatslot& entry = automat_slots[slot];
        const int group = kq_model_getnamedgroupanim(model, entry.name);
        // A slot without a fallback keeps -1 when its name is missing, and that -1 spreads to the
        // slots that depend on it. The fallback must already be filled, since its resolved value
        // is copied, not its name.
        automat->groupanim[slot] = group != -1 || entry.fallback < 0 ? group : automat->groupanim[entry.fallback];
    }
}

// Sets only the fields whose starting value is not zero; the rest rely on the record having been
// cleared when allocated.
void automat_setdefaults(kq_tautomat* automat)
{
    automat->firstlife = automat->life = 255.0f;
    automat->distancetarget2d = automat->distancetarget3d = 1000.0f;
    automat->headheight = -180.0f;
    automat->headstandardheight = 180.0f;
    automat->headcrawlheight = 40.0f;
    automat->visibilityradius = 1.0f;
    automat->runlimit = 32768.0f;
    automat->power = 10.0f;
    automat->colsphere = 40.0f;
    automat->colcylinder = 10.0f;
    automat->colposition = -80.0f;
    automat->distancetargetfight = 200.0f;
    automat->distancetargetdetectmin = 200.0f;
    automat->distancetargetdetectmax = 2000.0f;
    automat->visionanglemax = 1536;
    automat->distancetargetlost = 5000.0f;
    automat->fireanglemax = 1536;
    automat->soundvolume = 255;
    automat->soundpitch = 256;
    automat->sounddistance = 2000.0f;
}

// The weapon array moves: no wrapper may keep a cell.
void automat_releaseweaponwrappers(kq_tautomat* automat)
{
    // Must run before the array is reallocated, shifted or freed, while the cells are still where
    // the wrappers expect them. Clearing both fields keeps a wrapper from being deleted again by a
    // later pass.
    for (int i = 0; i < automat->nbweapon; ++i) {
        kq_tweapon& weapon = automat->weapon[i];
        if (weapon.parentclass != nullptr && weapon.deleteclass != nullptr) weapon.deleteclass(weapon.parentclass);
        weapon.parentclass = nullptr;
        weapon.deleteclass = nullptr;
    }
}

// No automat of the running level keeps chasing one that goes.
void automat_forgettarget(const kq_tautomat* automat)
{
    // Without a running level there is no actor list to search. Actors without an automat are
    // skipped.
    if (main_tbase == nullptr) return;
    for (int i = 0; i < main_tbase->nbactor; ++i) {
        kq_tautomat* other = main_tbase->actor[i].automat;
        if (other != nullptr && other->target == automat) other->target = nullptr;
    }
}

// With no families the count is 0 and each index is refused, so the null table is not read.
bool automat_isfamily(int n) { return n >= 0 && n < ptr_tglobalautomat.nbfamily; }

// One component of the angle interpolation: a step towards the wanted value, arriving when within
// a step of it.
bool automat_interpolone(int32_t* angle, int wanted, int step)
{
    // The helper gets pointers and may change both values, so it works on copies. The stored angle
    // is changed only at the end.
    int want = wanted, current = *angle;
    kq_eng3d_prepinterpolang(&want, &current);
    const int stepped = want >= current ? current + step : current - step;
    int after = stepped, target = wanted;
    kq_eng3d_prepinterpolang(&after, &target);
    // The distance is measured after the step, so one call can cover up to two steps. Where the
    // helper leaves the values as they are, an angle of 100 with 130 wanted and a step of 20 goes
    // to 120, is 10 away, and is set to 130 at once. An angle already at the wanted value steps
    // off by 20, counts as arrived and is set back.
    const bool arrived = std::abs(target - after) <= step;
    *angle = arrived ? wanted : stepped;
    return arrived;
}

} // namespace

// ---- Record and settings --------------------------------------------------------------------------

kq_tautomat* kq_automat_new()
{
    kq_automat_filltable();
    auto* automat = static_cast<kq_tautomat*>(kq_mem_clearallocdebug(sizeof(kq_tautomat), automat_source, __LINE__));
    automat_setdefaults(automat);
    return automat;
}

// Releases what the automat owns first, then cuts the links that others hold to it, and frees the
// record last. The actor itself is not freed, only its pointer is cleared.
void kq_automat_free(kq_tautomat* automat)
{
    if (automat == nullptr) return;
    kq_automat_freeweapon(automat);
    kq_player_free(automat->player);
    if (automat->actor != nullptr) automat->actor->automat = nullptr;
    if (automat->parentclass != nullptr && automat->deleteclass != nullptr) automat->deleteclass(automat->parentclass);
    automat->parentclass = nullptr;
    automat->deleteclass = nullptr;
    // The record is still allocated here, but its address must leave the other automats' target
    // fields before the block can be reused.
    automat_forgettarget(automat);
    kq_mem_deallocdebug(automat, automat_source, __LINE__);
    kq_automat_freefamily();
}

void kq_automat_setptractor(kq_tautomat* automat, kq_tactor* actor)
{
    if (automat == nullptr || actor == nullptr) return;
    // The actor left behind must not run, or later free, a record that is no longer its own.
    if (automat->actor != nullptr && automat->actor->automat == automat) automat->actor->automat = nullptr;
    automat->actor = actor;
    actor->automat = automat;
    // Current and wanted angles start equal, so the automat has no turn pending when it takes over
    // the actor.
    automat->ang[0] = automat->angdest[0] = actor->angx;
    automat->ang[1] = automat->angdest[1] = actor->angy;
    automat->ang[2] = automat->angdest[2] = actor->angz;
    automat_fillslots(automat, actor->model);
    automat->state = KQ_AUTOMAT_SLEEP;
    // Comes after the slots are filled, since it reads one of them. The group is only requested
    // here; kq_automat_updategroupanim applies it.
    automat->nextgroupanim = automat->groupanim[kq_automat_idleslot(automat)];
}

kq_tplayer* kq_automat_getptrplayer(kq_tautomat* automat) { return automat != nullptr ? automat->player : nullptr; }

int kq_automat_getstate(kq_tautomat* automat) { return automat != nullptr ? automat->state : 0; }

void kq_automat_setstate(kq_tautomat* automat, int state)
{
    // A state outside the valid range is ignored and the old one stays.
    if (automat != nullptr && state >= 0 && state < KQ_AUTOMAT_NBSTATE) automat->state = state;
}

void kq_automat_enable(kq_tautomat* automat)
{
    if (automat != nullptr) automat->flag |= KQ_AUTOMAT_ENABLED;
}

void kq_automat_disable(kq_tautomat* automat)
{
    if (automat != nullptr) automat->flag &= ~KQ_AUTOMAT_ENABLED;
}

int kq_automat_isenabled(kq_tautomat* automat)
{
    return automat != nullptr && (automat->flag & KQ_AUTOMAT_ENABLED) != 0 ? 1 : 0;
}

void kq_automat_sleep(kq_tautomat* automat)
{
    // Dead and already sleeping automats are left alone. Otherwise the target is dropped as well,
    // so waking does not resume an old chase.
    if (automat == nullptr || !kq_automat_isalive(automat) || automat->state == KQ_AUTOMAT_SLEEP) return;
    automat->state = KQ_AUTOMAT_SLEEP;
    automat->target = nullptr;
}

void kq_automat_unsleep(kq_tautomat* automat)
{
    // Only a sleeping automat is moved to waiting, so waking one that is already doing something
    // does not interrupt it.
    if (automat != nullptr && kq_automat_isalive(automat) && automat->state == KQ_AUTOMAT_SLEEP)
        automat->state = KQ_AUTOMAT_WAIT;
}

int kq_automat_issleeping(kq_tautomat* automat)
{
    return automat != nullptr && kq_automat_isalive(automat) && automat->state == KQ_AUTOMAT_SLEEP ? 1 : 0;
}

void kq_automat_setang(kq_tautomat* automat, int x, int y, int z)
{
    if (automat == nullptr) return;
    // The wanted angles are set too; otherwise the automat would still hold the old direction as
    // its goal. The actor gets the same values.
    automat->ang[0] = automat->angdest[0] = x;
    automat->ang[1] = automat->angdest[1] = y;
    automat->ang[2] = automat->angdest[2] = z;
    kq_actor_setang(automat->actor, x, y, z);
}

int kq_automat_getdeltaanglook(kq_tautomat* automat)
{
    if (automat == nullptr || automat->actor == nullptr) return 0;
    // Passes the fields themselves, not copies, so whatever the helper adjusts stays in both the
    // automat and the actor. The result is signed: 300 against 100 gives 200, and the reverse
    // gives -200.
    kq_eng3d_prepinterpolang(&automat->ang[1], &automat->actor->angy);
    return automat->ang[1] - automat->actor->angy;
}

void kq_automat_setfirstlife(kq_tautomat* automat, float life)
{
    if (automat == nullptr) return;
    // Sets the starting and the present life together, so calling this on a wounded automat also
    // refills it.
    automat->firstlife = life;
    automat->life = life;
}

void kq_automat_setnextgroupanim(kq_tautomat* automat, int index)
{
    if (automat != nullptr) automat->nextgroupanim = index;
}

void kq_automat_updategroupanim(kq_tautomat* automat)
{
    if (automat == nullptr || automat->actor == nullptr) return;
    kq_tactor* actor = automat->actor;
    // A changed request takes effect at once. With the same group, a new animation is drawn only
    // when bit 4 of the animation event is set and the two low random bits are both 0, one of
    // their four values, so a group varies now and then instead of at each event.
    if (automat->nextgroupanim != automat->currentgroupanim) {
        automat->currentgroupanim = automat->nextgroupanim;
    } else if ((kq_actor_getanimevent(actor) & 4) == 0 || (kq_sys_getrandom() & 3) != 0) {
        return;
    }
    kq_actor_setnextanim(actor, kq_model_getrandomgroupanim(actor->model, automat->currentgroupanim));
}

int kq_automat_getgroupanim(kq_tautomat* automat, int slot)
{
    // An invalid slot gives 0, which is also a possible group number; -1 in a valid slot means no
    // group.
    if (automat == nullptr || slot < 0 || slot >= KQ_AUTOMAT_NBGROUPANIM) return 0;
    return automat->groupanim[slot];
}

void kq_automat_setgroupanim(kq_tautomat* automat, int slot, int group)
{
    if (automat == nullptr || slot < 0 || slot >= KQ_AUTOMAT_NBGROUPANIM) return;
    kq_tmodel* model = automat->actor != nullptr ? automat->actor->model : nullptr;
    // Accepts -1 to clear a slot and otherwise only groups the actor's model has: with 4 groups,
    // -1 to 3. Anything else leaves the slot unchanged.
    if (group >= -1 && group < kq_model_getnbgroupanim(model)) automat->groupanim[slot] = group;
}

int kq_automat_interpolang(kq_tautomat* automat, int x, int y, int z, int step)
{
    if (automat == nullptr) return 0;
    // Each axis is stepped in its own statement. Putting the calls straight into the && below
    // would skip the later axes whenever an earlier one had not arrived.
    const bool ax = automat_interpolone(&automat->ang[0], x, step);
    const bool ay = automat_interpolone(&automat->ang[1], y, step);
    const bool az = automat_interpolone(&automat->ang[2], z, step);
    return ax && ay && az ? 1 : 0;
}

// Turns a horizontal vector by the automat's own angle, not the actor's, and writes the result
// over the input. Where the sine is 0 and the cosine 1, both components just change sign: (3, 5)
// becomes (-3, -5).
void kq_automat_transformvector2d(kq_tautomat* automat, float* x, float* z)
{
    if (automat == nullptr) {
        *x = *z = 0.0f;
        return;
    }
    const float s = kq_eng3d_getfsin(automat->ang[1]), c = kq_eng3d_getfcos(automat->ang[1]);
    // Both inputs are copied first, because the first result overwrites x while the second still
    // needs its old value.
    const float vx = *x, vz = *z;
    *x = vz * s - vx * c;
    *z = -(vx * s + vz * c);
}

// The same in three dimensions, using all three angles. With each sine 0 and each cosine 1, the
// vector (1, 2, 3) becomes (-1, -2, -3), matching the sign change of the flat version.
void kq_automat_transformvector3d(kq_tautomat* automat, float* x, float* y, float* z)
{
    if (automat == nullptr) {
        *x = *y = *z = 0.0f;
        return;
    }
    const float sx = kq_eng3d_getfsin(automat->ang[0]), cx = kq_eng3d_getfcos(automat->ang[0]);
    const float sy = kq_eng3d_getfsin(automat->ang[1]), cy = kq_eng3d_getfcos(automat->ang[1]);
    const float sz = kq_eng3d_getfsin(automat->ang[2]), cz = kq_eng3d_getfcos(automat->ang[2]);
    const float vx = *x, vy = *y, vz = *z;
    *x = -(vx * cy * cz + vy * (sx * sy * cz + cx * sz) + vz * (sx * sz - cx * sy * cz));
    *y = -(-vx * cy * sz + vy * (cx * cz - sx * sy * sz) + vz * (sx * cz + cx * sy * sz));
    *z = -(vx * sy - vy * sx * cy + vz * cx * cy);
}

// Armed means that the current index lies within the array and that weapon has a nonzero nbproj;
// owning weapons is not enough. The index is tested before the cell is read. The automat must not
// be null, here and in the two slot functions below.
bool kq_automat_isarmed(const kq_tautomat* automat)
{
    return automat->nbweapon != 0 && automat->currentweapon >= 0 && automat->currentweapon < automat->nbweapon &&
           automat->weapon[automat->currentweapon].nbproj != 0;
}

// Gives a slot number, not a group: the caller still has to look it up in groupanim. An armed,
// crawling automat gets the crawling wait with a weapon.
int kq_automat_idleslot(const kq_tautomat* automat)
{
    const bool armed = kq_automat_isarmed(automat);
    if ((automat->flag & KQ_AUTOMAT_CRAWL) != 0)
        return armed ? KQ_AUTOMAT_SLOTCRAWLWAITWEAPON : KQ_AUTOMAT_SLOTCRAWLWAIT;
    return armed ? KQ_AUTOMAT_SLOTWAITWEAPON : KQ_AUTOMAT_SLOTWAIT;
}

int kq_automat_walkslot(const kq_tautomat* automat)
{
    const bool armed = kq_automat_isarmed(automat);
    if ((automat->flag & KQ_AUTOMAT_CRAWL) != 0) return armed ? KQ_AUTOMAT_SLOTCRAWLWEAPON : KQ_AUTOMAT_SLOTCRAWL;
    return armed ? KQ_AUTOMAT_SLOTWALKWEAPON : KQ_AUTOMAT_SLOTWALK;
}

float kq_automat_getcolsphere(kq_tautomat* automat) { return automat != nullptr ? automat->colsphere : 0.0f; }

float kq_automat_getcolposition(kq_tautomat* automat) { return automat != nullptr ? automat->colposition : 0.0f; }

float kq_automat_getsounddistance(kq_tautomat* automat) { return automat != nullptr ? automat->sounddistance : 0.0f; }

void kq_automat_project(kq_tautomat* automat, float speed, float verticalspeed, int angle)
{
    // An automat already in the jump state keeps its present flight, so a second push cannot
    // restart the jump.
    if (automat == nullptr || automat->state == KQ_AUTOMAT_JUMP || automat->actor == nullptr) return;
    automat->state = KQ_AUTOMAT_JUMP;
    // The angle splits the speed over the two horizontal axes. With sine 0 and cosine 1, a speed
    // of 10 gives inertia 0 and -10.
    automat->inertia[0] = speed * kq_eng3d_getfsin(angle);
    automat->inertia[1] = -speed * kq_eng3d_getfcos(angle);
    // The start height includes the collision offset: with the default of -80 and an actor at 100,
    // it is 20.
    automat->jumpstart = automat->actor->posy + automat->colposition;
    automat->jumpspeed = verticalspeed;
    automat->jumptime = 0;
}

// Restarts the fall from the actor's present height with no vertical speed. The state and the
// horizontal inertia stay as they are.
void kq_automat_resetjump(kq_tautomat* automat)
{
    if (automat == nullptr || automat->actor == nullptr) return;
    automat->jumpstart = automat->actor->posy;
    automat->jumpspeed = 0.0f;
    automat->jumptime = 0;
}

// ---- Family table ---------------------------------------------------------------------------------

int kq_automat_insertfamily()
{
    // Grows a square table by one row and one column. From 2 families to 3, the row list gets a
    // third entry, rows 0 and 1 get a third cell set to 0, and row 2 is allocated cleared. The
    // result is the new family's index.
    kq_tglobalautomat& global = ptr_tglobalautomat;
    const int n = global.nbfamily;
    const auto rows = static_cast<uint32_t>((n + 1) * sizeof(uint32_t*));
    global.family = static_cast<uint32_t**>(kq_mem_reallocdebug(global.family, rows, automat_source, __LINE__));
    for (int a = 0; a < n; ++a) {
        global.family[a] = static_cast<uint32_t*>(kq_mem_reallocdebug(
            global.family[a], static_cast<uint32_t>((n + 1) * sizeof(uint32_t)), automat_source, __LINE__));
        // Only the new cell needs clearing: reallocation keeps the old flags but does not promise
        // a value for what it adds.
        global.family[a][n] = 0;
    }
    global.family[n] = static_cast<uint32_t*>(
        kq_mem_clearallocdebug(static_cast<uint32_t>((n + 1) * sizeof(uint32_t)), automat_source, __LINE__));
    global.nbfamily = n + 1;
    return n;
}

void kq_automat_freefamily()
{
    kq_tglobalautomat& global = ptr_tglobalautomat;
    // The rows go before the list that points to them. With the count back at 0, flag reads give
    // 0, writes are ignored, and the next insertion starts again at family 0.
    for (int a = 0; a < global.nbfamily; ++a) kq_mem_deallocdebug(global.family[a], automat_source, __LINE__);
    kq_mem_deallocdebug(global.family, automat_source, __LINE__);
    global.family = nullptr;
    global.nbfamily = 0;
}

uint32_t kq_automat_getfamilyflag(int a, int b)
{
    return automat_isfamily(a) && automat_isfamily(b) ? ptr_tglobalautomat.family[a][b] : 0u;
}

void kq_automat_setfamilyflag(int a, int b, uint32_t value)
{
    // Writes one direction only: setting (1, 2) leaves (2, 1) as it was, so a mutual relation
    // takes two calls.
    if (automat_isfamily(a) && automat_isfamily(b)) ptr_tglobalautomat.family[a][b] = value;
}

int kq_automat_getmessageid() { return ptr_tglobalautomat.messageid; }

void kq_automat_setmessageid(int id) { ptr_tglobalautomat.messageid = id; }

// ---- Weapons --------------------------------------------------------------------------------------

kq_tweapon* kq_automat_insertweapon(kq_tautomat* automat, const char* name)
{
    if (automat == nullptr) return nullptr;
    // Must come before the reallocation, which may move the cells. For the same reason, weapon
    // pointers obtained earlier must be fetched again after this call.
    automat_releaseweaponwrappers(automat);
    const int n = automat->nbweapon;
    automat->weapon = static_cast<kq_tweapon*>(kq_mem_reallocdebug(
        automat->weapon, static_cast<uint32_t>((n + 1) * sizeof(kq_tweapon)), automat_source, __LINE__));
    kq_tweapon* weapon = &automat->weapon[n];
    *weapon = kq_tweapon{};
    // A null name is stored as an empty one. The current weapon is not changed, but a new automat
    // starts with index 0, so its first weapon is the current one from the start.
    kq_str_copy(weapon->name, name != nullptr ? name : "");
    weapon->automat = automat;
    automat->nbweapon = n + 1;
    return weapon;
}

void kq_automat_deleteweapon(kq_tautomat* automat, int index)
{
    if (automat == nullptr || index < 0 || index >= automat->nbweapon) return;
    automat_releaseweaponwrappers(automat);
    // Counts the cells behind the deleted one. With 4 weapons and index 1 it is 2, so cells 2 and
    // 3 move down to 1 and 2. When the last cell is deleted it is 0 and nothing moves.
    const int later = automat->nbweapon - index - 1;
    std::memmove(&automat->weapon[index], &automat->weapon[index + 1], static_cast<size_t>(later) * sizeof(kq_tweapon));
    automat->nbweapon--;
    // The block is given back only when the last weapon goes; until then it keeps its size, and
    // the next insertion reallocates it to fit.
    if (automat->nbweapon == 0) {
        kq_mem_deallocdebug(automat->weapon, automat_source, __LINE__);
        automat->weapon = nullptr;
    }
    // "Armed" reads the current weapon: it must stay within the array.
    if (automat->currentweapon >= automat->nbweapon) automat->currentweapon = -1;
}

void kq_automat_freeweapon(kq_tautomat* automat)
{
    if (automat == nullptr) return;
    automat_releaseweaponwrappers(automat);
    kq_mem_deallocdebug(automat->weapon, automat_source, __LINE__);
    automat->weapon = nullptr;
    // With a count of 0, kq_automat_isarmed answers false before it looks at the null array.
    automat->nbweapon = 0;
}

kq_tweapon* kq_automat_getindexedweapon(kq_tautomat* automat, int index)
{
    if (automat == nullptr || index < 0 || index >= automat->nbweapon) return nullptr;
    return &automat->weapon[index];
}

kq_tweapon* kq_automat_getnamedweapon(kq_tautomat* automat, const char* name)
{
    if (automat == nullptr || name == nullptr) return nullptr;
    // The search runs from the front, so of several weapons with equal names the one inserted
    // first is found.
    for (int i = 0; i < automat->nbweapon; ++i)
        if (kq_str_cmpcase(automat->weapon[i].name, name) == 0) return &automat->weapon[i];
    return nullptr;
}

int kq_automat_getweaponindex(kq_tautomat* automat, kq_tweapon* weapon)
{
    if (automat == nullptr) return 0;
    // Compares addresses, not names, so the pointer must come from this automat's present array.
    // The result is 0 both for the first weapon and when nothing matches.
    for (int i = 0; i < automat->nbweapon; ++i)
        if (&automat->weapon[i] == weapon) return i;
    return 0;
}

void kq_automat_setcurrentweapon(kq_tautomat* automat, int index)
{
    // An index outside the array is ignored, so this cannot be used to deselect a weapon.
    if (automat != nullptr && index >= 0 && index < automat->nbweapon) automat->currentweapon = index;
}
