// The automat's frame: the pass, the target check, the message dispatcher, the life rules, the
// direction bands of the moving states and the handlers of the simple states and messages.
#include <cmath>

#include "engine/level/kq_automat_internal.h"
#include "engine/level/kq_player.h"

namespace {

// The lookup has a direction: the row is this automat's family, the column the other's. Family a
// may hunt b while b ignores a.
bool automat_isfamilyflag(const kq_tautomat* automat, const kq_tautomat* other, uint32_t bit)
{
    return (kq_automat_getfamilyflag(automat->family, other->family) & bit) != 0;
}

// Distances and angles towards the target.
void automat_measuretarget(kq_tautomat* automat)
{
    kq_tactor* own = automat->actor;
    kq_tactor* other = automat->target->actor;
    automat->distancetarget2d = kq_actor_getactordistance2d(own, other);
    automat->distancetarget3d = kq_actor_getactordistance3d(own, other);
    kq_actor_getactorangdelta(own, other, &automat->angtargetx, &automat->deltaangtargetx, &automat->angtargety,
                              &automat->deltaangtargety);
    // The signs are dropped because the deltas are compared with limits: a target 300 units to
    // either side gives 300.
    automat->deltaangtargetx = std::abs(automat->deltaangtargetx);
    automat->deltaangtargety = std::abs(automat->deltaangtargety);
}

bool automat_sees(kq_tautomat* automat, kq_tautomat* other)
{
    // The call reports a clear view as exactly 0, hence the comparison. The angle limit and the
    // detection distances go in with both head heights.
    return kq_actor_checkactorvisible(automat->actor, other->actor, automat->visionanglemax,
                                      static_cast<int>(automat->actor->collisionmask), 2,
                                      automat->distancetargetdetectmin, automat->distancetargetdetectmax,
                                      automat->headheight, other->headheight, automat->visibilityradius) == 0.0f;
}

// The first living automat of a hunted family in sight, in actor order.
kq_tautomat* automat_findtarget(kq_tautomat* automat)
{
    if (main_tbase == nullptr) return nullptr;
    for (int i = 0; i < main_tbase->nbactor; ++i) {
        kq_tautomat* other = main_tbase->actor[i].automat;
        if (other == nullptr || !kq_automat_isalive(other) || other->actor == nullptr) continue;
        // The family word is tested first, so the line of sight is only worked out for automats of
        // a hunted family. The first match wins, even when a later one is nearer.
        if (automat_isfamilyflag(automat, other, KQ_AUTOMAT_FAMILYHUNT) && automat_sees(automat, other)) return other;
    }
    return nullptr;
}

// Every displayed actor with an enabled automat is pushed out of this one.
void automat_separate(kq_tautomat* automat)
{
    kq_tactor* actor = automat->actor;
    if (main_tbase == nullptr || kq_actor_getdisplaystate(actor) == 0) return;
    for (int i = 0; i < main_tbase->nbactor; ++i) {
        kq_tactor* other = &main_tbase->actor[i];
        // Hidden actors and those with a disabled automat don't push and aren't pushed, so one can
        // walk through them.
        if (other->automat == nullptr || kq_actor_getdisplaystate(other) == 0 || !kq_automat_isenabled(other->automat))
            continue;
        if (kq_actor_recalecol2dactor(actor, other) != 1) continue;
        // Both actors of the pair get the flag, not just the one whose frame is running.
        actor->flag |= KQ_ACTOR_FORCECOLLISION;
        other->flag |= KQ_ACTOR_FORCECOLLISION;
    }
}

// The ground under a living automat, or the start of a fall when it is above its step.
void automat_ground(kq_tautomat* automat)
{
    kq_tactor* actor = automat->actor;
    // A dead automat doesn't fall: it is set on the ground at once each frame, so one killed in
    // mid-air drops straight down.
    if (!kq_automat_isalive(automat)) {
        actor->posy = actor->colposy;
        return;
    }
    // The state is tested before the call because kq_automat_startfall resets the start height,
    // speed and time. Without that order a running jump would begin again every frame and never
    // come down.
    if (automat->state != KQ_AUTOMAT_JUMP && kq_automat_startfall(automat)) automat->state = KQ_AUTOMAT_JUMP;
}

void automat_clearslow(float* value, float limit)
{
    if (std::fabs(*value) < limit) *value = 0.0f;
}

// The move with inertia and the wanted angles x and z from the ground under it.
void automat_move(kq_tautomat* automat)
{
    kq_tactor* actor = automat->actor;
    // Read after the state handler has run, so the frame in which kq_automat_managejump lands
    // already moves by the ground rule.
    const bool jumping = automat->state == KQ_AUTOMAT_JUMP;
    kq_automat_integratemove(automat, jumping);
    if (jumping || (automat->flag & (KQ_AUTOMAT_PERPENDICULARX | KQ_AUTOMAT_PERPENDICULARZ)) == 0) return;
    int ax = 0, az = 0;
    kq_eng3d_normaltoangle(actor->groundnormx, actor->groundnormy, actor->groundnormz, &ax, automat->ang[1], &az);
    // These are only wanted angles; the actor tilts when a handler next turns towards angdest. An
    // axis without its bit goes back to upright.
    automat->angdest[0] = (automat->flag & KQ_AUTOMAT_PERPENDICULARX) != 0 ? ax : 0;
    automat->angdest[2] = (automat->flag & KQ_AUTOMAT_PERPENDICULARZ) != 0 ? az : 0;
}

// With a target: fight when near enough and aggressive, else run after it.
void automat_chase(kq_tautomat* automat)
{
    // Being exactly at the fight distance counts as near enough. The waiting, walking and turning
    // states all leave through here once a target is held.
    const bool fight = automat->distancetarget3d <= automat->distancetargetfight &&
                       (automat->flag & KQ_AUTOMAT_AGGRESSIVE) != 0;
    automat->state = fight ? KQ_AUTOMAT_FIGHT : KQ_AUTOMAT_RUN;
}

// Forward at walking speed along the heading.
void automat_walkforward(kq_tautomat* automat)
{
    // The vector starts as pure forward and is then turned by the heading: at 0 it becomes (0,
    // -speedwalk), at a quarter turn (2048) it becomes (speedwalk, 0). It is a wanted velocity;
    // kq_automat_integratemove does the moving.
    automat->move[0] = 0.0f;
    automat->move[1] = automat->speedwalk;
    kq_automat_transformvector2d(automat, &automat->move[0], &automat->move[1]);
}

// The moving slots of one gait, by direction band.
using kq_tautomatbands = int[5];
// The entries index groupanim, not the model's groups. Each row has the same layout from its first
// slot: +0, +4, +2, +5, +1, so a row can be checked against the others.
constexpr kq_tautomatbands automat_walkbands = {2, 6, 4, 7, 3};
constexpr kq_tautomatbands automat_walkweaponbands = {10, 14, 12, 15, 11};
constexpr kq_tautomatbands automat_crawlbands = {44, 48, 46, 49, 45};
constexpr kq_tautomatbands automat_crawlweaponbands = {53, 57, 55, 58, 54};
constexpr kq_tautomatbands automat_runbands = {21, 25, 23, 26, 22};
constexpr kq_tautomatbands automat_runweaponbands = {29, 33, 31, 34, 30};

// Takes a heading difference in engine angles. The first band reaches 512 units (22.5 degrees) to
// each side and the next three are 1024 wide: 1100 gives band 1, 2000 gives band 2. What no test
// takes, such as 4000, is band 4.
int automat_band(int d)
{
    if (d >= -512 && d <= 512) return 0;
    if (d >= 513 && d <= 1536) return 1;
    if (d >= 1537 && d <= 2560) return 2;
    if (d >= 2561 && d <= 3584) return 3;
    return 4;
}

} // namespace

bool kq_automat_startfall(kq_tautomat* automat)
{
    kq_tactor* actor = automat->actor;
    // With y pointing down, a negative colposition is the height still bridged without falling.
    // For a ground at 100 and a colposition of -30, an actor at 80 is put on 100, while one at 60
    // starts to fall.
    if (actor->posy >= actor->colposy + automat->colposition) {
        actor->posy = actor->colposy;
        return false;
    }
    // These three values are what kq_automat_managejump computes the height from. A speed of 0
    // makes it a plain drop. The state is left to the caller, which must switch to its own jump
    // state.
    automat->jumpstart = actor->posy;
    automat->jumpspeed = 0.0f;
    automat->jumptime = 0;
    return true;
}

// Stepping one millisecond at a time makes the result depend on the elapsed time and not on the
// frame rate. A frame of 0 ms adds no distance but still runs the collision test.
void kq_automat_integratemove(kq_tautomat* automat, bool airborne)
{
    kq_tactor* actor = automat->actor;
    const int n = kq_driver_gettimer();
    float d[2] = {0.0f, 0.0f};
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < 2; ++c) {
            // On the ground the velocity closes 1% of its gap to the wanted one per millisecond,
            // about 63% after 100 ms, so starts and stops are soft. In the air the wanted move has
            // no effect and the speed only decays, to half after about 230 ms.
            automat->inertia[c] = airborne ? automat->inertia[c] * 99.7f / 100.0f
                                           : automat->inertia[c] * 99.0f / 100.0f + automat->move[c] * 0.01f;
            d[c] += automat->inertia[c];
        }
    // Damping only multiplies, so a speed would creep towards 0 without reaching it; tiny remains
    // are cut off here, once a frame after the steps.
    for (float& inertia : automat->inertia) automat_clearslow(&inertia, airborne ? 0.01f : 0.001f);
    // No vertical part: the height is set by the ground check and the jump handler.
    kq_actor_move(actor, d[0], 0.0f, d[1]);
    kq_actor_testcol2d(actor, static_cast<int>(actor->collisionmask), automat->colposition, automat->colcylinder,
                       automat->colsphere);
}

// Handlers are placed by enum value. A new state needs its entry here and a larger
// KQ_AUTOMAT_NBSTATE, since kq_automat_manage runs nothing for an index at or past that count.
void kq_automat_filltable()
{
    kq_tglobalautomat& table = ptr_tglobalautomat;
    table.state[KQ_AUTOMAT_SLEEP] = kq_automat_managesleep;
    table.state[KQ_AUTOMAT_WAIT] = kq_automat_managewait;
    table.state[KQ_AUTOMAT_WALK] = kq_automat_managewalk;
    table.state[KQ_AUTOMAT_TURNWALK] = kq_automat_manageturnwalk;
    table.state[KQ_AUTOMAT_JUMP] = kq_automat_managejump;
    table.state[KQ_AUTOMAT_RUN] = kq_automat_managerun;
    table.state[KQ_AUTOMAT_TURNRUN] = kq_automat_manageturnrun;
    table.state[KQ_AUTOMAT_RUNPATHFIND] = kq_automat_managerunpathfind;
    table.state[KQ_AUTOMAT_TURNRUNPATHFIND] = kq_automat_manageturnrunpathfind;
    table.state[KQ_AUTOMAT_FIGHT] = kq_automat_managefight;
    table.state[KQ_AUTOMAT_PROTECT] = kq_automat_manageprotect;
    table.state[KQ_AUTOMAT_HIT] = kq_automat_managehit;
    table.state[KQ_AUTOMAT_DEATH] = kq_automat_managedeath;
    table.state[KQ_AUTOMAT_DEAD] = kq_automat_managedead;
    table.state[KQ_AUTOMAT_SWIM] = kq_automat_manageswim;
    // The same goes for messages: a number without an entry is popped by kq_automat_runmessages
    // with no effect.
    table.message[KQ_AUTOMAT_MESSAGEDISABLE] = kq_automat_managemessagedisable;
    table.message[KQ_AUTOMAT_MESSAGESLEEP] = kq_automat_managemessagesleep;
    table.message[KQ_AUTOMAT_MESSAGEWAIT] = kq_automat_managemessagewait;
    table.message[KQ_AUTOMAT_MESSAGEANIM] = kq_automat_managemessageanim;
    table.message[KQ_AUTOMAT_MESSAGEKILLLIFE] = kq_automat_managemessagekilllife;
    table.message[KQ_AUTOMAT_MESSAGESETTARGET] = kq_automat_managemessagesettarget;
    table.message[KQ_AUTOMAT_MESSAGEMOVETOACTOR] = kq_automat_managemessagemovetoactor;
    table.message[KQ_AUTOMAT_MESSAGEMOVETOPOS] = kq_automat_managemessagemovetopos;
    table.message[KQ_AUTOMAT_MESSAGEFOLLOWPATH] = kq_automat_managemessagefollowpath;
    table.message[KQ_AUTOMAT_MESSAGETURNTOANG] = kq_automat_managemessageturntoang;
    table.message[KQ_AUTOMAT_MESSAGETURNTOACTOR] = kq_automat_managemessageturntoactor;
    table.message[KQ_AUTOMAT_MESSAGEFIRE] = kq_automat_managemessagefire;
}

void kq_automat_manage(kq_tautomat* automat)
{
    if (automat == nullptr || automat->actor == nullptr) return;
    // The wanted velocity lasts one frame. A handler that doesn't set it lets the actor glide to a
    // stop.
    automat->move[0] = automat->move[1] = 0.0f;
    if (!kq_automat_isenabled(automat)) return;
    automat_separate(automat);
    // An enabled player controller takes over from here: only the separation above is shared, and
    // the target check, messages and states below are skipped.
    if (automat->player != nullptr && kq_player_isenabled(automat->player) != 0) return;
    // Comes before the messages so that a fall found now already sets the jump state and holds
    // them back.
    automat_ground(automat);
    bool busy = false;
    if (kq_automat_isalive(automat)) {
        kq_automat_check(automat);
        // In the air the messages stay queued until the landing, while the target check goes on. A
        // busy message replaces the state handler for this frame.
        busy = automat->state != KQ_AUTOMAT_JUMP && kq_automat_managemessage(automat) != 0;
    } else {
        kq_actor_freemessage(automat->actor, -1);
    }
    if (!busy) {
        // Whatever brought the life down, and whatever state was active, the death state is forced
        // here until its handler moves on to dead.
        if (!kq_automat_isalive(automat) && automat->state != KQ_AUTOMAT_DEAD) automat->state = KQ_AUTOMAT_DEATH;
        const bool known = automat->state >= 0 && automat->state < KQ_AUTOMAT_NBSTATE;
        kq_tautomatstate handler = known ? ptr_tglobalautomat.state[automat->state] : nullptr;
        if (handler != nullptr) handler(automat);
    }
    // Started after the handlers, so a group wanted in this frame begins in this frame.
    kq_automat_updategroupanim(automat);
    // Applies while the death animation runs: the target is still held then, and the actor keeps
    // the angles it has. kq_automat_managedead drops the target, which ends it.
    const bool keepangles = automat->target != nullptr && (automat->flag & KQ_AUTOMAT_LOOKTARGET) != 0 &&
                            !kq_automat_isalive(automat);
    if (!keepangles) kq_actor_setang(automat->actor, automat->ang[0], automat->ang[1], automat->ang[2]);
    automat_move(automat);
}

void kq_automat_check(kq_tautomat* automat)
{
    if (automat == nullptr || automat->actor == nullptr) return;
    kq_tautomat* target = automat->target;
    if (target != nullptr) {
        // Measured before the tests below, which need this frame's distance.
        automat_measuretarget(automat);
        if (kq_automat_isalive(target) && automat->distancetarget3d >= automat->distancetargetlost) {
            automat->target = nullptr;
        } else if (!kq_automat_isalive(target)) {
            automat->target = nullptr;
            // A living target that got too far is forgotten silently; a dead one brings the happy
            // sound in one case out of four.
            if ((kq_automat_random() & 3) == 0) kq_automat_playsound(automat, automat->soundhappy);
        }
        // Even when the target was just dropped, the search for another waits until the next
        // frame.
        return;
    }
    if (ptr_tglobalautomat.nbfamily == 0) return;
    automat->target = automat_findtarget(automat);
    if (automat->target == nullptr) return;
    kq_automat_playsound(automat, automat->soundsurprise);
    // The state handler of this same frame chooses between fight and run by these values, so a new
    // target is measured at once.
    automat_measuretarget(automat);
}

int kq_automat_managemessage(kq_tautomat* automat)
{
    if (automat == nullptr || automat->actor == nullptr) return 0;
    int number = 0, value = 0, tag = KQ_ACTOR_ANYTAG;
    kq_tactormessage* message = kq_actor_getnextmessage(automat->actor, &number, &value, &tag);
    if (message == nullptr) return 0;
    // The queue is shared with other message owners. While a foreign message is at its head the
    // automat counts as busy and waits for the owner to take it away.
    if (tag != kq_automat_getmessageid()) return 1;
    return kq_automat_runmessages(automat, ptr_tglobalautomat.message, message, number, value, tag);
}

int kq_automat_runmessages(kq_tautomat* automat, const kq_tautomatmessage (&handlers)[KQ_AUTOMAT_NBMESSAGE],
                           kq_tactormessage* message, int number, int value, int tag)
{
    const int id = kq_automat_getmessageid();
    while (message != nullptr && tag == id) {
        const bool known = number >= 0 && number < KQ_AUTOMAT_NBMESSAGE;
        kq_tautomatmessage handler = known ? handlers[number] : nullptr;
        // A message in this loop can kill the automat; the ones after it that carry a non-zero
        // value are then dropped.
        if ((kq_automat_isalive(automat) || value == 0) && handler != nullptr) {
            // A handler that returns 0 must have popped its message itself, or the loop would get
            // the same one again.
            if (handler(automat, message) != 0) return 1;
        } else {
            kq_actor_popmessage(automat->actor, id);
        }
        // The tag is both input and output. Without the reset the next call would ask for automat
        // messages only and could pass over a foreign one queued before them.
        tag = KQ_ACTOR_ANYTAG;
        message = kq_actor_getnextmessage(automat->actor, &number, &value, &tag);
    }
    return 0;
}

void kq_automat_killlife(kq_tautomat* automat, kq_tautomat* killer, int hit, float amount)
{
    // A second blow on a dead automat is ignored, so the death sound and animation don't start
    // again.
    if (automat == nullptr || !kq_automat_isalive(automat)) return;
    automat->life -= amount;
    if (automat->life <= 0.0f) {
        // Any overkill ends at the same value: 5 life less 12 is stored as -1, not -7.
        automat->life = -1.0f;
        kq_automat_playsound(automat, automat->sounddead);
        automat->state = KQ_AUTOMAT_DEATH;
        return;
    }
    // With hit at 0 the damage is taken without the hit animation, and the current state goes on.
    if (amount != 0.0f && hit != 0) {
        automat->state = KQ_AUTOMAT_HIT;
        // The player controller keeps its own state, which must follow.
        if (automat->player != nullptr) automat->player->state = KQ_PLAYER_HIT;
        kq_automat_playsound(automat, automat->soundhit);
    }
    if (killer == nullptr || ptr_tglobalautomat.nbfamily == 0 ||
        !automat_isfamilyflag(automat, killer, KQ_AUTOMAT_FAMILYRETALIATE))
        return;
    // An automat without a target always turns on the attacker; one that is already chasing
    // switches in half of the cases.
    if (automat->target == nullptr || (kq_automat_random() & 1) == 0) automat->target = killer;
    // An amount of 0 is a provocation without a wound: no hit state was entered, so the chase
    // starts directly. After a real hit, kq_automat_managehit leads to it.
    if (amount == 0.0f) automat->state = KQ_AUTOMAT_RUN;
}

int kq_automat_getdirectionslot(kq_tautomat* automat)
{
    return kq_automat_getbandslot(automat, automat->distancetarget3d >= automat->runlimit);
}

int kq_automat_getbandslot(kq_tautomat* automat, bool running)
{
    // Both angles are rewritten in place, so the call changes the heading and the actor's angle as
    // well as reading them.
    kq_eng3d_prepinterpolang(&automat->ang[1], &automat->actor->angy);
    const int band = automat_band(automat->ang[1] - automat->actor->angy);
    const bool armed = kq_automat_isarmed(automat);
    // Running is tested before the crawl bit and wins over it. For example, a difference of 1100
    // is band 1: slot 25 when running unarmed, 6 when walking, 48 when crawling.
    if (running) return (armed ? automat_runweaponbands : automat_runbands)[band];
    if ((automat->flag & KQ_AUTOMAT_CRAWL) != 0) return (armed ? automat_crawlweaponbands : automat_crawlbands)[band];
    return (armed ? automat_walkweaponbands : automat_walkbands)[band];
}

// ---- State handlers ---------------------------------------------------------------------------------

void kq_automat_managesleep(kq_tautomat* automat)
{
    kq_automat_want(automat, kq_automat_idleslot(automat));
    // The target check also runs during sleep, so seeing a hunted automat is enough to wake this
    // one.
    if (automat->target != nullptr) automat->state = KQ_AUTOMAT_WAIT;
}

void kq_automat_managewait(kq_tautomat* automat)
{
    kq_automat_want(automat, kq_automat_idleslot(automat));
    if (automat->target != nullptr) {
        automat_chase(automat);
        return;
    }
    // The shifted number lies in 0..16383, so a 16 ms frame has a chance of 16 in 16384, or about
    // one sound in 16 seconds at any frame rate. The next line uses a fresh number and is twice as
    // likely.
    if (kq_automat_happens(kq_automat_random(), 17)) kq_automat_playsound(automat, automat->soundruntalk);
    if (kq_automat_happens(kq_automat_random(), 18)) automat->state = KQ_AUTOMAT_WALK;
}

void kq_automat_managewalk(kq_tautomat* automat)
{
    kq_automat_want(automat, kq_automat_walkslot(automat));
    if (automat->target != nullptr) {
        automat_chase(automat);
        return;
    }
    automat_walkforward(automat);
    if ((automat->actor->flag & KQ_ACTOR_COLLISION) != 0) {
        // Against an obstacle it keeps pushing for about 2 seconds on average before it picks a
        // new heading.
        if (!kq_automat_happens(kq_automat_random(), 20)) return;
        // The mask keeps a full turn, 0..8191, and works for negative random numbers too.
        automat->angdest[1] = kq_sys_getrandom() & 8191;
        automat->state = KQ_AUTOMAT_TURNWALK;
        return;
    }
    const int r = kq_automat_random();
    // Both tests share one number, and each value that passes this one would pass the wider one
    // below, so the rarer wait must come first. At 16 ms it has a chance of 1 in 128.
    if (kq_automat_happens(r, 20)) {
        automat->state = KQ_AUTOMAT_WAIT;
    } else if (kq_automat_happens(r, 23)) {
        const int turn = kq_automat_turnstep(automat->speedrot);
        // A single step to a side chosen by the lowest bit, written straight to the heading, which
        // makes the walk wander a little.
        automat->ang[1] += (r & 1) == 0 ? turn : -turn;
    }
}

void kq_automat_manageturnwalk(kq_tautomat* automat)
{
    kq_automat_want(automat, kq_automat_walkslot(automat));
    if (automat->target != nullptr) {
        automat_chase(automat);
        return;
    }
    // It keeps walking while it turns, so the path is a curve.
    automat_walkforward(automat);
    if (kq_automat_interpolang(automat, automat->angdest[0], automat->angdest[1], automat->angdest[2],
                               kq_automat_turnstep(automat->speedrot)) != 0)
        automat->state = KQ_AUTOMAT_WALK;
}

void kq_automat_managejump(kq_tautomat* automat)
{
    kq_tactor* actor = automat->actor;
    kq_automat_want(automat, KQ_AUTOMAT_SLOTJUMP);
    // The height comes from the start height and the total time in jumptime, not from the last
    // position. A smaller y is higher, so below colposy means still in the air.
    const float y = kq_eng3d_getgravity(automat->jumpstart, automat->jumpspeed, &automat->jumptime, automat->gravity,
                                        kq_driver_gettimer());
    if (y < actor->colposy) {
        actor->posy = y;
        return;
    }
    actor->posy = actor->colposy;
    // Negative after a drop: starting at 200 and landing on 300 stores -100.
    automat->lastjumplevel = automat->jumpstart - actor->colposy;
    automat->state = automat->target != nullptr ? KQ_AUTOMAT_RUN : KQ_AUTOMAT_WAIT;
}

void kq_automat_manageprotect(kq_tautomat* automat)
{
    kq_automat_want(automat, KQ_AUTOMAT_SLOTPROTECT);
    if (automat->target == nullptr) {
        automat->state = KQ_AUTOMAT_WAIT;
    } else if (kq_automat_hasevent(automat->actor, 4)) {
        automat->state = KQ_AUTOMAT_RUN;
        // The wanted group is replaced at once, or the protect group would stay wanted for one
        // more frame.
        kq_automat_want(automat, kq_automat_getdirectionslot(automat));
    }
}

void kq_automat_managehit(kq_tautomat* automat)
{
    kq_automat_want(automat, KQ_AUTOMAT_SLOTHIT);
    // The hit state can't be left before the animation raises event bit 4, even when the target is
    // already gone.
    if (!kq_automat_hasevent(automat->actor, 4)) return;
    if (automat->target == nullptr) {
        automat->state = KQ_AUTOMAT_WAIT;
        kq_automat_want(automat, kq_automat_idleslot(automat));
    } else {
        automat->state = KQ_AUTOMAT_RUN;
        kq_automat_want(automat, kq_automat_getdirectionslot(automat));
    }
}

void kq_automat_managedeath(kq_tautomat* automat)
{
    kq_automat_want(automat, KQ_AUTOMAT_SLOTDEATH);
    if (!kq_automat_hasevent(automat->actor, 4)) return;
    // The life isn't touched here; the dead handler settles it on the next frame.
    automat->state = KQ_AUTOMAT_DEAD;
    kq_automat_want(automat, KQ_AUTOMAT_SLOTDEAD);
}

void kq_automat_managedead(kq_tautomat* automat)
{
    // Life given back from outside revives the automat, which goes on from the waiting state.
    if (kq_automat_isalive(automat)) {
        automat->state = KQ_AUTOMAT_WAIT;
        return;
    }
    // 0 still counts as dead, because being alive needs more than 0.
    automat->life = 0.0f;
    automat->target = nullptr;
    kq_automat_want(automat, KQ_AUTOMAT_SLOTDEAD);
}

void kq_automat_manageswim(kq_tautomat*) {}

// ---- Message handlers -------------------------------------------------------------------------------

int kq_automat_managemessagedisable(kq_tautomat* automat, kq_tactormessage*)
{
    // Takes effect from the next frame: this one is finished, including further queued automat
    // messages, and then kq_automat_manage stops at its enabled test.
    kq_automat_disable(automat);
    kq_actor_popmessage(automat->actor, kq_automat_getmessageid());
    return 0;
}

int kq_automat_managemessagesleep(kq_tautomat* automat, kq_tactormessage* message)
{
    const int mode = kq_actor_readmessageint(message, 0);
    const bool asleep = automat->state == KQ_AUTOMAT_SLEEP;
    // Mode 0 wakes, 1 puts to sleep, 2 toggles; another value is popped without effect.
    if (mode == 0 || (mode == 2 && asleep))
        kq_automat_unsleep(automat);
    else if (mode == 1 || mode == 2)
        kq_automat_sleep(automat);
    kq_actor_popmessage(automat->actor, kq_automat_getmessageid());
    return 0;
}

int kq_automat_managemessagewait(kq_tautomat* automat, kq_tactormessage* message)
{
    const int duration = kq_actor_readmessageint(message, 0);
    // The elapsed time lives in the message itself, so it survives between frames. With 1000 ms
    // and 16 ms frames, the 62nd frame stores 992 and the 63rd reaches 1008 and ends it.
    const int elapsed = kq_actor_readmessageint(message, 1) + kq_driver_gettimer();
    kq_automat_want(automat, kq_automat_idleslot(automat));
    if (elapsed > duration) return kq_automat_endmessage(automat);
    kq_actor_writemessageint(message, 1, elapsed);
    return 1;
}

int kq_automat_managemessageanim(kq_tautomat* automat, kq_tactormessage* message)
{
    const int count = kq_actor_readmessageint(message, 1);
    const int duration = kq_actor_readmessageint(message, 2);
    const int counter = kq_actor_readmessageint(message, 3);
    automat->nextgroupanim = kq_actor_readmessageint(message, 0);
    // Slot 3 has two uses: with a count of -1 it adds up milliseconds against the duration, where
    // a duration of 0 plays without end; otherwise it counts animation ends.
    if (count == -1) {
        if (duration == 0) return 1;
        if (counter < duration) {
            kq_actor_writemessageint(message, 3, counter + kq_driver_gettimer());
            return 1;
        }
    } else {
        if (!kq_automat_hasevent(automat->actor, 4)) return 1;
        // With a count of 2 the first and second event are stored and the third ends the message;
        // a count of 0 ends at the first.
        if (counter + 1 <= count) {
            kq_actor_writemessageint(message, 3, counter + 1);
            return 1;
        }
    }
    kq_automat_endmessage(automat);
    kq_automat_want(automat, kq_automat_idleslot(automat));
    // Returning 0 lets the next message or the state handler run in this frame; the event is
    // cleared so that they don't take it for their own.
    kq_actor_resetanimevent(automat->actor);
    return 0;
}

int kq_automat_managemessagekilllife(kq_tautomat* automat, kq_tactormessage* message)
{
    auto* killer = static_cast<kq_tautomat*>(kq_actor_readmessagevoid(message, 0));
    const float amount = kq_actor_readmessagefloat(message, 1);
    const int hit = kq_actor_readmessageint(message, 2);
    // The slots are read before the pop, after which the message must not be used.
    // kq_automat_endmessage isn't used because it would set the waiting state even for a blow that
    // leaves the state alone.
    kq_actor_popmessage(automat->actor, kq_automat_getmessageid());
    kq_automat_killlife(automat, killer, hit, amount);
    return 0;
}

int kq_automat_managemessagesettarget(kq_tautomat* automat, kq_tactormessage* message)
{
    auto* target = static_cast<kq_tautomat*>(kq_actor_readmessagevoid(message, 0));
    kq_actor_popmessage(automat->actor, kq_automat_getmessageid());
    automat->target = target;
    // As 0 is returned, the run handler can already start in this frame, unless a later message
    // keeps the automat busy.
    automat->state = KQ_AUTOMAT_RUN;
    return 0;
}

int kq_automat_managemessageturntoang(kq_tautomat* automat, kq_tactormessage* message)
{
    const int step = kq_automat_turnstep(kq_actor_readmessagefloat(message, 3));
    if (kq_automat_interpolang(automat, kq_actor_readmessageint(message, 0), kq_actor_readmessageint(message, 1),
                               kq_actor_readmessageint(message, 2), step) != 0)
        return kq_automat_endmessage(automat);
    // The walking group plays while the wanted move stays 0, so the actor turns on the spot.
    kq_automat_want(automat, kq_automat_walkslot(automat));
    return 1;
}

int kq_automat_managemessageturntoactor(kq_tautomat* automat, kq_tactormessage* message)
{
    auto* other = static_cast<kq_tactor*>(kq_actor_readmessagevoid(message, 0));
    const int group = kq_actor_readmessageint(message, 2);
    const int duration = kq_actor_readmessageint(message, 3);
    int pitch = 0, dpitch = 0, yaw = 0, dyaw = 0;
    // Measured every frame, so a moving actor is followed in both phases.
    kq_actor_getactorangdelta(automat->actor, other, &pitch, &dpitch, &yaw, &dyaw);
    // Slot 5 is the phase: 0 while turning at the speed of slot 1, then 1 while facing the actor.
    // The duration only counts in the second phase.
    if (kq_actor_readmessageint(message, 5) == 0) {
        automat->angdest[1] = yaw;
        const int step = kq_automat_turnstep(kq_actor_readmessagefloat(message, 1));
        if (kq_automat_interpolang(automat, automat->angdest[0], automat->angdest[1], automat->angdest[2], step) != 0)
            kq_actor_writemessageint(message, 5, 1);
        else
            automat->nextgroupanim = group != -1 ? group : automat->groupanim[kq_automat_walkslot(automat)];
        return 1;
    }
    // Once aligned, the heading is set directly, without the turn speed.
    automat->ang[1] = yaw;
    int elapsed = kq_actor_readmessageint(message, 4);
    // A duration of -1 keeps facing the actor with no time limit.
    if (duration != -1) {
        elapsed += kq_driver_gettimer();
        if (elapsed > duration) return kq_automat_endmessage(automat);
    }
    automat->nextgroupanim = group != -1 ? group : automat->groupanim[kq_automat_idleslot(automat)];
    kq_actor_writemessageint(message, 4, elapsed);
    return 1;
}
