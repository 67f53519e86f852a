// Player controllers: the record, the frame, the message dispatcher and the eight state handlers.
#include "engine/level/kq_player.h"

#include "engine/core/kq_mem.h"
#include "engine/level/kq_automat_internal.h"
#include "engine/level/kq_weapon.h"
#include "engine/sound/kq_sound.h"

// Turns the input fields of a controller record into the movement, heading and animation group of
// the automat it drives. kq_player_new fills the shared handler table, kq_player_setactor ties the
// record to an actor's automat, and kq_player_manage then runs one frame. A frame settles the
// ground, lets pending messages run, calls the handler of the current state and finally applies
// animation, move and angles. Handlers steer by writing the record's state and the automat's move,
// angles and wanted group. Message handlers receive just the automat, so they find the controller
// through the table's current field.
kq_tglobalplayer ptr_tglobalplayer;

namespace {

constexpr char player_source[] = "kq_player";

// Group slots of the controller's states.
enum : int {
    // The four turn slots must stay consecutive: player_idle tests them as one range from
    // SLOT_TURNFIRST to SLOT_TURNLAST. The move groups in player_rows take 2 to 17, 21 to 36, 44
    // to 51 and 53 to 60, so a new slot has to avoid those too.
    SLOT_TURNFIRST = 37,
    SLOT_TURNLEFT = 37,
    SLOT_TURNRIGHT = 38,
    SLOT_TURNLEFTWEAPON = 39,
    SLOT_TURNRIGHTWEAPON = 40,
    SLOT_TURNLAST = 40,
    SLOT_FIGHT = 41,
    SLOT_JUMPSTART = 18,
    SLOT_JUMPEND = 20,
};

// The gaits, each with its speeds forward, backward, left and right.
enum { GAIT_CRAWL, GAIT_RUN, GAIT_WALK, GAIT_COUNT };
using kq_tplayerspeed = float kq_tautomat::*;
// Member pointers, not values: player_move reads the speed from the automat on each call, so a
// changed speed counts from the next move. The rows follow the gait enum and the columns the order
// up, down, left, right, which player_move relies on.
constexpr kq_tplayerspeed player_speeds[GAIT_COUNT][4] = {
    {&kq_tautomat::speedcrawl, &kq_tautomat::speedcrawldown, &kq_tautomat::speedcrawlleft,
     &kq_tautomat::speedcrawlright},
    {&kq_tautomat::speedrun, &kq_tautomat::speedrundown, &kq_tautomat::speedrunleft, &kq_tautomat::speedrunright},
    {&kq_tautomat::speedwalk, &kq_tautomat::speedwalkdown, &kq_tautomat::speedwalkleft,
     &kq_tautomat::speedwalkright},
};

// The moving group of each input combination, by gait, unarmed and armed; the first row whose inputs
// are all pressed wins.
enum : uint32_t { KEY_UP = 1, KEY_DOWN = 2, KEY_LEFT = 4, KEY_RIGHT = 8 };
struct kq_tplayerrow {
    uint32_t keys;
    int slot[GAIT_COUNT][2];
};
// Two-input rows must come before the one-input rows they contain, or up with left would stop at
// plain up. Up and down together give the up row, since it stands first. Example: walking forward
// armed matches the third row and takes slot[GAIT_WALK][1], which is 10.
constexpr kq_tplayerrow player_rows[] = {
    {KEY_UP | KEY_LEFT, {{48, 57}, {25, 33}, {6, 14}}},
    {KEY_UP | KEY_RIGHT, {{50, 59}, {27, 35}, {8, 16}}},
    {KEY_UP, {{44, 53}, {21, 29}, {2, 10}}},
    {KEY_DOWN | KEY_LEFT, {{49, 58}, {26, 34}, {7, 15}}},
    {KEY_DOWN | KEY_RIGHT, {{51, 60}, {28, 36}, {9, 17}}},
    {KEY_DOWN, {{45, 54}, {22, 30}, {3, 11}}},
    {KEY_LEFT, {{46, 55}, {23, 31}, {4, 12}}},
    {KEY_RIGHT, {{47, 56}, {24, 32}, {5, 13}}},
};
// The one-input rows, in the order in which a blow's inputs set their group.
constexpr int player_singlerows[] = {2, 5, 6, 7};

// Follows both pointers unchecked, so the actor and its automat must exist; kq_player_manage makes
// sure of it with player_isdriving before it calls a state handler.
kq_tautomat* player_automat(kq_tplayer* player) { return player->actor->automat; }

uint32_t player_keys(const kq_tplayer* player)
{
    return (player->keyup != 0 ? KEY_UP : 0u) | (player->keydown != 0 ? KEY_DOWN : 0u) |
           (player->keyleft != 0 ? KEY_LEFT : 0u) | (player->keyright != 0 ? KEY_RIGHT : 0u);
}

// Crawling wins over running; in the air there is no crawl.
int player_gait(const kq_tplayer* player, bool air)
{
    if (player->keycrawl != 0 && !air) return GAIT_CRAWL;
    return player->keyrun != 0 ? GAIT_RUN : GAIT_WALK;
}

// Takes an index into player_rows, where player_inputgroup searches by inputs. Row 5 at a run
// gives 22 unarmed and 30 armed.
int player_rowslot(kq_tautomat* automat, int row, int gait)
{
    return player_rows[row].slot[gait][kq_automat_isarmed(automat) ? 1 : 0];
}

// The move of the inputs (x right, z forward) turned by the actor's angle into the automat's move.
void player_move(kq_tplayer* player, int gait)
{
    kq_tautomat* automat = player_automat(player);
    const kq_tplayerspeed* speed = player_speeds[gait];
    float x = 0.0f, z = 0.0f;
    // Opposite inputs subtract instead of cancelling: with 0.3 forward and 0.2 backward, both
    // pressed leave z at 0.1. With no direction pressed the move is written as zero, which stops
    // the automat's own motion.
    if (player->keyup != 0) z += automat->*speed[0];
    if (player->keydown != 0) z -= automat->*speed[1];
    if (player->keyleft != 0) x -= automat->*speed[2];
    if (player->keyright != 0) x += automat->*speed[3];
    kq_actor_transformvector2d(player->actor, &x, &z);
    automat->move[0] = x;
    automat->move[1] = z;
}

// The head turns within its limits, the heading with the turn input.
void player_turn(kq_tplayer* player)
{
    kq_tactor* actor = player->actor;
    player_automat(player)->ang[1] += player->keyturny;
    // A full turn is 8192 units, so the mask wraps a negative angle into the upper half. From 100
    // a turn of -200 gives 8092, which is above 4096 and therefore checked against the minimum;
    // angles up to 4096 are checked against the maximum.
    int head = (actor->headangx + player->keyturnx) & 8191;
    if (head > 4096 && head < player->headangxmin) head = player->headangxmin;
    if (head <= 4096 && head > player->headangxmax) head = player->headangxmax;
    actor->headangx = head;
}

void player_stand(kq_tplayer* player)
{
    kq_tautomat* automat = player_automat(player);
    player->state = KQ_PLAYER_STANDARD;
    kq_automat_want(automat, kq_automat_isarmed(automat) ? KQ_AUTOMAT_SLOTWAITWEAPON : KQ_AUTOMAT_SLOTWAIT);
}

// Back to standing on any direction, jump, fire or crawl input.
void player_standoninput(kq_tplayer* player)
{
    // Turn input alone does not count, so the player can look around without cutting the current
    // animation short. The direction bit is the one kq_player_manage set at the start of this
    // frame.
    if ((player->flag & KQ_PLAYER_DIRECTION) != 0 || player->keyjump != 0 || player->keyfire != 0 ||
        player->keycrawl != 0)
        player_stand(player);
}

bool player_hasloopevent(kq_tplayer* player) { return kq_automat_hasevent(player->actor, 4); }

// Sounds of the controller: full volume, normal pitch, heard within 2000 of the level's camera.
void player_playsound(kq_tplayer* player, const char* name)
{
    const kq_tbase* base = main_tbase;
    const kq_tactor* actor = player->actor;
    if (base == nullptr || name[0] == '\0') return;
    kq_sound_play3d(name, base->cameraposx, base->cameraposy, base->cameraposz, base->cameraangx, base->cameraangy,
                    base->cameraangz, actor->posx, actor->posy, actor->posz, 255, 256, 2000.0f, 0);
}

bool player_isgroup(kq_tautomat* automat, int first, int last)
{
    // Compares the assigned groups, not slot numbers, and both ends are included. A group shared
    // by several slots matches if one of them lies in the range.
    for (int slot = first; slot <= last; ++slot)
        if (automat->currentgroupanim == automat->groupanim[slot]) return true;
    return false;
}

void player_idle(kq_tplayer* player)
{
    kq_tautomat* automat = player_automat(player);
    const bool turning = player_isgroup(automat, SLOT_TURNFIRST, SLOT_TURNLAST) ||
                         player_isgroup(automat, KQ_AUTOMAT_SLOTHIT, KQ_AUTOMAT_SLOTHIT);
    // A turn or hit group that is still playing is left to finish: without one of these events
    // neither the wait group nor the head height is touched. Otherwise both follow the crawl
    // input.
    if (turning && !kq_automat_hasevent(player->actor, 2 | 4)) return;
    const bool armed = kq_automat_isarmed(automat);
    if (player->keycrawl != 0) {
        kq_automat_want(automat, armed ? KQ_AUTOMAT_SLOTCRAWLWAITWEAPON : KQ_AUTOMAT_SLOTCRAWLWAIT);
        automat->headheight = automat->headcrawlheight;
    } else {
        kq_automat_want(automat, armed ? KQ_AUTOMAT_SLOTWAITWEAPON : KQ_AUTOMAT_SLOTWAIT);
        automat->headheight = automat->headstandardheight;
    }
}

void player_inputgroup(kq_tplayer* player, int gait)
{
    kq_tautomat* automat = player_automat(player);
    const bool armed = kq_automat_isarmed(automat);
    const uint32_t keys = player_keys(player);
    // With no direction pressed no row matches, because each row needs at least one bit; the
    // request made earlier by player_idle then stands.
    for (const kq_tplayerrow& row : player_rows)
        if ((keys & row.keys) == row.keys) {
            kq_automat_want(automat, row.slot[gait][armed ? 1 : 0]);
            return;
        }
}

void player_turngroup(kq_tplayer* player)
{
    kq_tautomat* automat = player_automat(player);
    // Turn groups are for turning on the spot, so remaining inertia on either axis rules them out.
    // Negative turn input means left; when crawling both directions share the crawl group.
    if (automat->inertia[0] != 0.0f || automat->inertia[1] != 0.0f || player->keyturny == 0) return;
    const bool armed = kq_automat_isarmed(automat);
    const bool left = player->keyturny < 0;
    int slot;
    if (player->keycrawl != 0)
        slot = armed ? KQ_AUTOMAT_SLOTCRAWLWEAPON : KQ_AUTOMAT_SLOTCRAWL;
    else if (armed)
        slot = left ? SLOT_TURNLEFTWEAPON : SLOT_TURNRIGHTWEAPON;
    else
        slot = left ? SLOT_TURNLEFT : SLOT_TURNRIGHT;
    kq_automat_want(automat, slot);
}

void player_jump(kq_tplayer* player)
{
    kq_tactor* actor = player->actor;
    kq_tautomat* automat = player_automat(player);
    // Heights grow downwards, so a smaller y is higher up. With the ground at 500 and a
    // colposition of -20, feet at 490 may jump, while feet at 470 are too far above the ground.
    if (player->keyjump == 0 || actor->posy < actor->colposy + automat->colposition) return;
    player->state = KQ_PLAYER_JUMPSTART;
    player->flag |= KQ_PLAYER_AIR;
    kq_automat_want(automat, SLOT_JUMPSTART);
    kq_actor_resetanimevent(actor);
    actor->posy = actor->colposy;
    // The arc begins 10 units above the ground, at 490 over a ground of 500, while the actor
    // itself stays at ground level for this frame. The landing tests compare the arc with colposy,
    // so this gap keeps its start clear of them.
    automat->jumpstart = actor->colposy - 10.0f;
    automat->jumpspeed = automat->jumpsize;
    automat->jumptime = kq_driver_gettimer();
}

void player_fire(kq_tplayer* player)
{
    if (player->keyfire == 0) return;
    kq_tautomat* automat = player_automat(player);
    kq_tactor* actor = player->actor;
    // An armed shot leaves the state alone and uses the heading already turned by player_turn in
    // this frame. Unarmed, a blow starts only when no direction is pressed.
    if (kq_automat_isarmed(automat)) {
        kq_weapon_fire(&automat->weapon[automat->currentweapon], actor->headangx, automat->ang[1], automat->ang[2],
                       actor->posx, actor->posy, actor->posz);
    } else if ((player->flag & KQ_PLAYER_DIRECTION) == 0) {
        player->state = KQ_PLAYER_FIGHT;
        kq_automat_want(automat, SLOT_FIGHT);
    }
}

// Steering in the air; the height of this frame's point of the jump.
float player_airborne(kq_tplayer* player)
{
    kq_tautomat* automat = player_automat(player);
    player->flag |= KQ_PLAYER_AIR;
    player_move(player, player_gait(player, true));
    player_turn(player);
    // Only computes the height; the caller compares it with the ground and writes posy. The
    // elapsed jump time is passed by address and moves on by the frame length, so a second call in
    // the same frame would advance the arc twice.
    return kq_eng3d_getgravity(automat->jumpstart, automat->jumpspeed, &automat->jumptime, automat->gravity,
                               kq_driver_gettimer());
}

// A blow on the event frame: the first other automat within the fight distance whose family this one
// may hurt.
void player_strike(kq_tplayer* player)
{
    kq_tautomat* automat = player_automat(player);
    player_playsound(player, automat->soundfight);
    if (main_tbase == nullptr || ptr_tglobalautomat.nbfamily == 0) return;
    for (int i = 0; i < main_tbase->nbactor; ++i) {
        kq_tactor* other = &main_tbase->actor[i];
        if (other == player->actor || other->automat == nullptr) continue;
        // Actor order decides, not closeness: with a reach of 100, actor 3 at distance 90 is
        // struck before actor 7 at 20. A distance equal to the reach is already out.
        if (kq_actor_getactordistance3d(player->actor, other) >= automat->distancetargetfight) continue;
        if ((kq_automat_getfamilyflag(automat->family, other->automat->family) & KQ_AUTOMAT_FAMILYRETALIATE) == 0)
            continue;
        kq_automat_killlife(other->automat, automat, 1, automat->power);
        return;
    }
}

// The ground as the automat's, except that a jump in progress is left alone.
void player_ground(kq_tplayer* player)
{
    kq_tautomat* automat = player_automat(player);
    kq_tactor* actor = player->actor;
    // A dead automat is set on the ground whatever its state, so dying in mid-air ends the jump at
    // once. For the living, a fall that starts here enters the jump state directly, without the
    // start animation, and interrupts a blow, a hit or a landing.
    if (!kq_automat_isalive(automat)) {
        actor->posy = actor->colposy;
        return;
    }
    if (player->state == KQ_PLAYER_JUMPSTART || player->state == KQ_PLAYER_JUMP) return;
    if (kq_automat_startfall(automat)) player->state = KQ_PLAYER_JUMP;
}

void player_filltable()
{
    // Indexed by state and by message number, so a new state or message needs its entry here. Only
    // the disable and kill-life messages have handlers of the player's own; the others are shared
    // with the automats.
    kq_tglobalplayer& table = ptr_tglobalplayer;
    table.state[KQ_PLAYER_STANDARD] = kq_player_managestandard;
    table.state[KQ_PLAYER_JUMPSTART] = kq_player_managejumpstart;
    table.state[KQ_PLAYER_JUMP] = kq_player_managejump;
    table.state[KQ_PLAYER_JUMPEND] = kq_player_managejumpend;
    table.state[KQ_PLAYER_FIGHT] = kq_player_managefight;
    table.state[KQ_PLAYER_HIT] = kq_player_managehit;
    table.state[KQ_PLAYER_DEATH] = kq_player_managedeath;
    table.state[KQ_PLAYER_DEAD] = kq_player_managedead;
    table.message[KQ_AUTOMAT_MESSAGEDISABLE] = kq_player_managemessagedisable;
    table.message[KQ_AUTOMAT_MESSAGESLEEP] = kq_automat_managemessagesleep;
    table.message[KQ_AUTOMAT_MESSAGEWAIT] = kq_automat_managemessagewait;
    table.message[KQ_AUTOMAT_MESSAGEANIM] = kq_automat_managemessageanim;
    table.message[KQ_AUTOMAT_MESSAGEKILLLIFE] = kq_player_managemessagekilllife;
    table.message[KQ_AUTOMAT_MESSAGESETTARGET] = kq_automat_managemessagesettarget;
    table.message[KQ_AUTOMAT_MESSAGEMOVETOACTOR] = kq_automat_managemessagemovetoactor;
    table.message[KQ_AUTOMAT_MESSAGEMOVETOPOS] = kq_automat_managemessagemovetopos;
    table.message[KQ_AUTOMAT_MESSAGEFOLLOWPATH] = nullptr;   // popped unhandled
    table.message[KQ_AUTOMAT_MESSAGETURNTOANG] = kq_automat_managemessageturntoang;
    table.message[KQ_AUTOMAT_MESSAGETURNTOACTOR] = kq_automat_managemessageturntoactor;
    table.message[KQ_AUTOMAT_MESSAGEFIRE] = kq_automat_managemessagefire;
}

// The ground normal gives the angles x and z where the automat follows it.
void player_followground(kq_tautomat* automat)
{
    // With neither flag set the angles x and z keep their values. With just one set, the other
    // angle is forced to 0.
    if ((automat->flag & (KQ_AUTOMAT_PERPENDICULARX | KQ_AUTOMAT_PERPENDICULARZ)) == 0) return;
    const kq_tactor* actor = automat->actor;
    int ax = 0, az = 0;
    kq_eng3d_normaltoangle(actor->groundnormx, actor->groundnormy, actor->groundnormz, &ax, automat->ang[1], &az);
    automat->ang[0] = (automat->flag & KQ_AUTOMAT_PERPENDICULARX) != 0 ? ax : 0;
    automat->ang[2] = (automat->flag & KQ_AUTOMAT_PERPENDICULARZ) != 0 ? az : 0;
}

// Tells only that there is an automat to work on, not that the automat points back at this
// controller; code that clears the back pointer compares it separately.
bool player_isdriving(const kq_tplayer* player) { return player->actor != nullptr && player->actor->automat != nullptr; }

} // namespace

// ---- Record -----------------------------------------------------------------------------------------

kq_tplayer* kq_player_new()
{
    // The cleared record starts enabled, since the disabled bit is 0, but kq_player_manage does
    // nothing with it until kq_player_setactor gives it an actor.
    player_filltable();
    return static_cast<kq_tplayer*>(kq_mem_clearallocdebug(sizeof(kq_tplayer), player_source, __LINE__));
}

void kq_player_free(kq_tplayer* player)
{
    if (player == nullptr) return;
    // The parent's hook runs first, while the record is still intact, and only if both the parent
    // and the hook are set.
    if (player->parentclass != nullptr && player->deleteclass != nullptr) player->deleteclass(player->parentclass);
    // The automat would otherwise run a freed controller in the next frame.
    if (player_isdriving(player) && player->actor->automat->player == player) player->actor->automat->player = nullptr;
    // Message handlers read the current controller from the table, so it must not outlive the
    // record.
    if (ptr_tglobalplayer.current == player) ptr_tglobalplayer.current = nullptr;
    kq_mem_deallocdebug(player, player_source, __LINE__);
}

void kq_player_setactor(kq_tplayer* player, kq_tactor* actor)
{
    // A null actor or one without an automat is refused and the present link stays, so this call
    // cannot be used to detach a controller.
    if (player == nullptr || actor == nullptr || actor->automat == nullptr) return;
    // The automat left behind must not keep, run or free a controller that drives another.
    if (player_isdriving(player) && player->actor->automat->player == player) player->actor->automat->player = nullptr;
    player->actor = actor;
    actor->automat->player = player;
}

kq_tactor* kq_player_getactor(kq_tplayer* player) { return player != nullptr ? player->actor : nullptr; }

uint32_t kq_player_getflag(kq_tplayer* player) { return player != nullptr ? player->flag : 0u; }

int kq_player_getstate(kq_tplayer* player) { return player != nullptr ? player->state : 0; }

void kq_player_setstate(kq_tplayer* player, int state)
{
    if (player != nullptr && state >= 0 && state < KQ_PLAYER_NBSTATE) player->state = state;
}

void kq_player_enable(kq_tplayer* player)
{
    if (player != nullptr) player->flag &= ~KQ_PLAYER_DISABLED;
}

void kq_player_disable(kq_tplayer* player)
{
    if (player != nullptr) player->flag |= KQ_PLAYER_DISABLED;
}

int kq_player_isenabled(kq_tplayer* player)
{
    return player != nullptr && (player->flag & KQ_PLAYER_DISABLED) == 0 ? 1 : 0;
}

void kq_player_setheadangxlimit(kq_tplayer* player, int min, int max)
{
    if (player == nullptr) return;
    // Limits are stored in the wrapped form that player_turn compares: -1024 becomes 7168 and 1024
    // stays as it is.
    player->headangxmin = min & 8191;
    player->headangxmax = max & 8191;
}

void kq_player_ressurect(kq_tplayer* player, float life)
{
    if (player == nullptr || !player_isdriving(player)) return;
    kq_tautomat* automat = player_automat(player);
    // The controller's own state is not changed here: kq_player_managedead returns it to standard
    // once it sees a living automat. A death animation still running first plays to its end.
    automat->life = life;
    automat->state = KQ_AUTOMAT_SLEEP;
}

// ---- The frame --------------------------------------------------------------------------------------

void kq_player_manage(kq_tplayer* player)
{
    if (player == nullptr || (player->flag & KQ_PLAYER_DISABLED) != 0 || !player_isdriving(player)) return;
    kq_tautomat* automat = player_automat(player);
    // The flags are rebuilt from the inputs each frame, which also drops the air bit until a jump
    // handler sets it again. The disabled bit is not lost, because a disabled record has returned
    // above.
    player->flag = (player_keys(player) != 0 ? KQ_PLAYER_DIRECTION : 0u) | (player->keyrun != 0 ? KQ_PLAYER_RUN : 0u) |
                   (player->keycrawl != 0 ? KQ_PLAYER_CRAWL : 0u);
    player_ground(player);
    // Overrides whatever state the controller was in. The dead state is exempt, or the death
    // animation would start over each frame.
    if (!kq_automat_isalive(automat) && player->state != KQ_PLAYER_DEAD) player->state = KQ_PLAYER_DEATH;
    // A nonzero result means the messages have taken over the frame and the state handler is
    // skipped; the steps below still run. The range test guards the table index.
    if (kq_player_managemessage(player) == 0 && player->state >= 0 && player->state < KQ_PLAYER_NBSTATE)
        ptr_tglobalplayer.state[player->state](player);
    // These steps come after the handlers because they use the group, move and angles written
    // there. The actor gets its angles last, once the ground normal has been worked in.
    kq_automat_updategroupanim(automat);
    kq_automat_integratemove(automat, false);
    player_followground(automat);
    kq_actor_setang(player->actor, automat->ang[0], automat->ang[1], automat->ang[2]);
}

int kq_player_managemessage(kq_tplayer* player)
{
    if (player == nullptr || !player_isdriving(player)) return 0;
    // Must be set before the messages run: the disable and kill-life handlers act on this pointer.
    ptr_tglobalplayer.current = player;
    kq_tactor* actor = player->actor;
    kq_tautomat* automat = player_automat(player);
    int number = 0, value = 0, tag = KQ_ACTOR_ANYTAG;
    kq_tactormessage* message = kq_actor_getnextmessage(actor, &number, &value, &tag);
    // The player's table has no followpath handler: such messages are popped unhandled.
    return kq_automat_runmessages(automat, ptr_tglobalplayer.message, message, number, value, tag);
}

// ---- State handlers ---------------------------------------------------------------------------------

void kq_player_managestandard(kq_tplayer* player)
{
    // The order matters: the idle group is requested first, then a moving group, then a turning
    // one, so the more specific requests come later. Jump and fire follow the turn, so a shot uses
    // the new heading.
    const int gait = player_gait(player, false);
    player_idle(player);
    player_move(player, gait);
    player_inputgroup(player, gait);
    player_turn(player);
    player_turngroup(player);
    player_jump(player);
    player_fire(player);
}

void kq_player_managejumpstart(kq_tplayer* player)
{
    kq_tactor* actor = player->actor;
    kq_tautomat* automat = player_automat(player);
    kq_automat_want(automat, SLOT_JUMPSTART);
    const float y = player_airborne(player);
    // Touching the ground or a collision during the take-off puts the actor on the ground and
    // begins the landing.
    if (y >= actor->colposy || (actor->flag & KQ_ACTOR_COLLISION) != 0) {
        actor->posy = actor->colposy;
        player->state = KQ_PLAYER_JUMPEND;
    } else {
        actor->posy = y;
    }
    // The jump state continues the same arc, since start height, speed and elapsed time are left
    // as they are.
    if (player_hasloopevent(player)) {
        player->state = KQ_PLAYER_JUMP;
        kq_automat_want(automat, KQ_AUTOMAT_SLOTJUMP);
    }
}

void kq_player_managejump(kq_tplayer* player)
{
    kq_tactor* actor = player->actor;
    kq_tautomat* automat = player_automat(player);
    kq_automat_want(automat, KQ_AUTOMAT_SLOTJUMP);
    const float y = player_airborne(player);
    if (y >= actor->colposy) {
        // Start height minus landing height, so a drop gives a negative number: from 200 down to a
        // ground at 500 it is -300, and a plain jump on level ground gives -10.
        automat->lastjumplevel = automat->jumpstart - actor->colposy;
        actor->posy = actor->colposy;
        player->state = KQ_PLAYER_JUMPEND;
        kq_automat_want(automat, SLOT_JUMPEND);
        kq_actor_resetanimevent(actor);
    } else if ((actor->flag & KQ_ACTOR_COLLISION) != 0) {
        // The head hit something: the fall starts from just below it.
        actor->posy = y + kq_driver_getftimer();
        automat->jumpstart = actor->posy;
        automat->jumpspeed = 0.0f;
        automat->jumptime = kq_driver_gettimer();
    } else {
        actor->posy = y;
    }
}

void kq_player_managejumpend(kq_tplayer* player)
{
    kq_automat_want(player_automat(player), SLOT_JUMPEND);
    player->flag |= KQ_PLAYER_AIR;
    // The landing ends with its animation, or earlier through player_standoninput. No move is
    // computed here, so direction input acts only once the state is standard again.
    if (player_hasloopevent(player)) player_stand(player);
    player_turn(player);
    player_standoninput(player);
}

void kq_player_managefight(kq_tplayer* player)
{
    kq_tautomat* automat = player_automat(player);
    const int gait = player_gait(player, false);
    kq_automat_want(automat, SLOT_FIGHT);
    const uint32_t keys = player_keys(player);
    // Every pressed direction makes its own request, unlike player_inputgroup, which stops at one
    // row. Walking unarmed with up and left pressed asks for slot 2 and then slot 4.
    for (int row : player_singlerows)
        if ((keys & player_rows[row].keys) != 0) kq_automat_want(automat, player_rowslot(automat, row, gait));
    player_move(player, gait);
    player_turn(player);
    if (kq_automat_hasevent(player->actor, 2)) player_strike(player);
    // Holding fire keeps the state, so the blow repeats with its animation. After release it ends
    // at the loop event or at once on a direction, jump or crawl input.
    if (player->keyfire != 0) return;
    if (player_hasloopevent(player)) player_stand(player);
    player_standoninput(player);
}

void kq_player_managehit(kq_tplayer* player)
{
    kq_automat_want(player_automat(player), KQ_AUTOMAT_SLOTHIT);
    // The hit ends with its animation or on input; until then the controller neither moves nor
    // turns the automat.
    if (player_hasloopevent(player)) player_stand(player);
    player_standoninput(player);
}

void kq_player_managedeath(kq_tplayer* player)
{
    kq_automat_want(player_automat(player), KQ_AUTOMAT_SLOTDEATH);
    // The state stays until the death animation reports its loop event; only then does the lasting
    // dead group take over.
    if (!player_hasloopevent(player)) return;
    player->state = KQ_PLAYER_DEAD;
    kq_automat_want(player_automat(player), KQ_AUTOMAT_SLOTDEAD);
    kq_actor_freemessage(player->actor, 0);
}

void kq_player_managedead(kq_tplayer* player)
{
    kq_tautomat* automat = player_automat(player);
    // Checked before anything else, so a revived automat does not have its new life overwritten by
    // the -1 below.
    if (kq_automat_isalive(automat)) {
        player->state = KQ_PLAYER_STANDARD;
        return;
    }
    kq_automat_want(automat, KQ_AUTOMAT_SLOTDEAD);
    kq_actor_freemessage(player->actor, 0);
    automat->life = -1.0f;
}

// ---- Message handlers -------------------------------------------------------------------------------

int kq_player_managemessagedisable(kq_tautomat* automat, kq_tactormessage*)
{
    if (ptr_tglobalplayer.current != nullptr) kq_player_disable(ptr_tglobalplayer.current);
    kq_automat_disable(automat);
    // Popped even when there is no current controller, so the message does not stay at the head of
    // the queue.
    kq_actor_popmessage(automat->actor, kq_automat_getmessageid());
    return 0;
}

int kq_player_managemessagekilllife(kq_tautomat* automat, kq_tactormessage* message)
{
    // Both values are read before the message is popped, as it must not be used afterwards.
    const float amount = kq_actor_readmessagefloat(message, 1);
    const int hit = kq_actor_readmessageint(message, 2);
    kq_tplayer* player = ptr_tglobalplayer.current;
    kq_actor_popmessage(automat->actor, kq_automat_getmessageid());
    if (player == nullptr) return 0;
    automat->life -= amount;
    // Life at or below zero is pinned to -1 whatever the excess: 2 left minus 3 gives -1, and so
    // does 2 minus 50. The state is not changed here; kq_player_manage moves to the death state
    // when it next finds the automat not alive.
    if (automat->life <= 0.0f) {
        automat->life = -1.0f;
        player_playsound(player, automat->sounddead);
        return 0;
    }
    if (hit == 0) return 0;
    // A zero hit value has already returned, taking life without sound or reaction. A blow in
    // progress is not interrupted, though the hit sound still plays.
    if (player->state != KQ_PLAYER_FIGHT) {
        player->state = KQ_PLAYER_HIT;
        kq_automat_want(automat, KQ_AUTOMAT_SLOTHIT);
    }
    player_playsound(player, automat->soundhit);
    return 0;
}
