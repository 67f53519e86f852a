// Automats: the controller of one actor of the running level. It holds how the actor moves (speeds
// per gait and direction, turn speed, jump and gravity), how it fights (life, family, target,
// detection and fight distances, vision and fire angles, power), the sounds it plays, the weapons it
// carries and which of its model's animation groups it plays in each situation. The level runs it
// once a frame (kq_automat_manage): target check, the script messages queued on its actor, the
// handler of its state, the wanted animation group, and a move with inertia, gravity and collision.
//
// Angles are engine angles (8192 a turn); y points down, so a head is at a negative height above the
// feet. Speeds are units per millisecond. A null automat is ignored: getters answer 0 or null.
#pragma once

#include <cstdint>

#include "engine/core/kq_parentclass.h"

struct kq_tactor;
struct kq_tactormessage;
struct kq_tgel;
struct kq_tpathfind;
struct kq_tplayer;
struct kq_tweapon;

constexpr int KQ_AUTOMAT_NAMESIZE = 512;
constexpr int KQ_AUTOMAT_NBGROUPANIM = 65;
constexpr int KQ_AUTOMAT_NBSTATE = 15;
constexpr int KQ_AUTOMAT_NBMESSAGE = 12;

// Bits of kq_tautomat::flag.
enum : uint32_t {
    KQ_AUTOMAT_ENABLED = 0x1,
    KQ_AUTOMAT_AGGRESSIVE = 0x2,
    KQ_AUTOMAT_LOOKTARGET = 0x4,
    KQ_AUTOMAT_CRAWL = 0x8,
    KQ_AUTOMAT_ROUTEHEAD = 0x10,        // the next node of a route is the automat's own nearest node
    KQ_AUTOMAT_PERPENDICULARX = 0x20,   // angle x follows the ground
    KQ_AUTOMAT_PERPENDICULARZ = 0x40,   // angle z follows the ground
};

// States: the index of the state handler.
enum : int32_t {
    KQ_AUTOMAT_SLEEP,
    KQ_AUTOMAT_WAIT,
    KQ_AUTOMAT_WALK,
    KQ_AUTOMAT_TURNWALK,
    KQ_AUTOMAT_JUMP,
    KQ_AUTOMAT_RUN,
    KQ_AUTOMAT_TURNRUN,
    KQ_AUTOMAT_RUNPATHFIND,
    KQ_AUTOMAT_TURNRUNPATHFIND,
    KQ_AUTOMAT_FIGHT,
    KQ_AUTOMAT_PROTECT,
    KQ_AUTOMAT_HIT,
    KQ_AUTOMAT_DEATH,
    KQ_AUTOMAT_DEAD,
    KQ_AUTOMAT_SWIM,
};

// Automat message numbers (queued on the actor with the automat message tag).
enum : int32_t {
    KQ_AUTOMAT_MESSAGEDISABLE,
    KQ_AUTOMAT_MESSAGESLEEP,
    KQ_AUTOMAT_MESSAGEWAIT,
    KQ_AUTOMAT_MESSAGEANIM,
    KQ_AUTOMAT_MESSAGEKILLLIFE,
    KQ_AUTOMAT_MESSAGESETTARGET,
    KQ_AUTOMAT_MESSAGEMOVETOACTOR,
    KQ_AUTOMAT_MESSAGEMOVETOPOS,
    KQ_AUTOMAT_MESSAGEFOLLOWPATH,
    KQ_AUTOMAT_MESSAGETURNTOANG,
    KQ_AUTOMAT_MESSAGETURNTOACTOR,
    KQ_AUTOMAT_MESSAGEFIRE,
};

// Group-animation slots named in the code.
enum : int {
    KQ_AUTOMAT_SLOTWAIT = 0,
    KQ_AUTOMAT_SLOTWAITWEAPON = 1,
    KQ_AUTOMAT_SLOTWALK = 2,
    KQ_AUTOMAT_SLOTWALKWEAPON = 10,
    KQ_AUTOMAT_SLOTJUMP = 19,
    KQ_AUTOMAT_SLOTPROTECT = 42,
    KQ_AUTOMAT_SLOTHIT = 43,
    KQ_AUTOMAT_SLOTCRAWL = 44,
    KQ_AUTOMAT_SLOTCRAWLWAIT = 52,
    KQ_AUTOMAT_SLOTCRAWLWEAPON = 53,
    KQ_AUTOMAT_SLOTCRAWLWAITWEAPON = 61,
    KQ_AUTOMAT_SLOTDEATH = 63,
    KQ_AUTOMAT_SLOTDEAD = 64,
};

struct kq_tautomat {
    kq_tactor* actor;
    kq_tplayer* player;                // the player controller hung on it, or null
    uint32_t flag;                     // KQ_AUTOMAT_
    void* parentclass;
    kq_tparenthook deleteclass;
    int32_t state;                     // KQ_AUTOMAT_SLEEP .. KQ_AUTOMAT_SWIM
    int32_t currentgroupanim;          // last started on the actor
    int32_t nextgroupanim;             // wanted; started by kq_automat_updategroupanim
    void* userpointer;
    float firstlife;
    float life;                        // dead at or below 0
    int32_t family;                    // row of the family table
    kq_tautomat* target;               // the automat being chased
    float distancetarget2d, distancetarget3d;
    int32_t ang[3];                    // y is the heading of movement
    int32_t angtargetx, deltaangtargetx, angtargety, deltaangtargety;
    int32_t angdest[3];
    float headheight;
    float headstandardheight;
    float headcrawlheight;
    float visibilityradius;
    float speedwalk, speedwalkdown, speedwalkleft, speedwalkright;
    float speedrun, speedrundown, speedrunleft, speedrunright;
    float speedcrawl, speedcrawldown, speedcrawlleft, speedcrawlright;
    float speedswim, speedfly;
    float runlimit;                    // at or beyond this distance to the target the gait is the run
    float power;
    float colsphere, colcylinder, colposition;  // the walking test's arguments; colposition is the step
    int32_t nbweapon;
    kq_tweapon* weapon;                // owned, cells move
    int32_t currentweapon;             // -1 for none
    kq_tpathfind* pathfind;
    int32_t pathfindnode, pathfindnodetarget;
    float speedrot;                    // angle units per millisecond
    float jumpsize;
    float gravity;
    float distancetargetfight;
    float distancetargetdetectmin, distancetargetdetectmax;
    int32_t visionanglemax;
    float distancetargetlost;
    int32_t fireanglemax;
    float move[2];                     // wanted velocity x, z of this frame
    float inertia[2];                  // current horizontal velocity x, z
    float jumpstart;
    float jumpspeed;
    float lastjumplevel;
    int32_t jumptime;
    int32_t groupanim[KQ_AUTOMAT_NBGROUPANIM];
    int32_t soundvolume, soundpitch;
    float sounddistance;
    char soundsurprise[KQ_AUTOMAT_NAMESIZE];
    char soundfight[KQ_AUTOMAT_NAMESIZE];
    char soundfire[KQ_AUTOMAT_NAMESIZE];
    char soundtalk[KQ_AUTOMAT_NAMESIZE];
    char soundruntalk[KQ_AUTOMAT_NAMESIZE];
    char soundhappy[KQ_AUTOMAT_NAMESIZE];
    char soundhit[KQ_AUTOMAT_NAMESIZE];
    char sounddead[KQ_AUTOMAT_NAMESIZE];
};

// The program-wide tables every automat and player controller shares: the state and message
// handlers, the family table (count x count words, [a][b] how family a treats family b) and the tag
// that marks an actor message as an automat message.
using kq_tautomatstate = void (*)(kq_tautomat* automat);
// 0 when the message is done (popped), non-zero while it keeps the automat busy.
using kq_tautomatmessage = int (*)(kq_tautomat* automat, kq_tactormessage* message);

// Bits of a family word.
enum : uint32_t {
    KQ_AUTOMAT_FAMILYRETALIATE = 0x1,   // a hurting member of the other family may become the target
    KQ_AUTOMAT_FAMILYHUNT = 0x2,        // a seen member of the other family becomes the target
};

struct kq_tglobalautomat {
    kq_tautomatstate state[KQ_AUTOMAT_NBSTATE];
    kq_tautomatmessage message[KQ_AUTOMAT_NBMESSAGE];
    int32_t nbfamily;
    uint32_t** family;                 // nbfamily rows of nbfamily words
    int32_t messageid;
};

extern kq_tglobalautomat ptr_tglobalautomat;

// Puts the handlers into the table (every kq_automat_new does).
void kq_automat_filltable();

// ---- Record and settings --------------------------------------------------------------------------

// Fills the handler table; a disabled, sleeping automat with the defaults.
kq_tautomat* kq_automat_new();
// Weapons, the actor's link and the wrapper go with it; no other automat of the installed level
// keeps it as target. Then the family table goes too (it lasts until the first automat is freed).
void kq_automat_free(kq_tautomat* automat);
// Links both ways, takes the actor's angles, looks up the 65 animation slots, sleeps.
void kq_automat_setptractor(kq_tautomat* automat, kq_tactor* actor);
kq_tplayer* kq_automat_getptrplayer(kq_tautomat* automat);
int kq_automat_getstate(kq_tautomat* automat);
// States outside 0..14 name no handler and are refused.
void kq_automat_setstate(kq_tautomat* automat, int state);
void kq_automat_enable(kq_tautomat* automat);
void kq_automat_disable(kq_tautomat* automat);
int kq_automat_isenabled(kq_tautomat* automat);
// Alive and awake: sleeps and forgets its target. Alive and asleep: wakes (state wait).
void kq_automat_sleep(kq_tautomat* automat);
void kq_automat_unsleep(kq_tautomat* automat);
int kq_automat_issleeping(kq_tautomat* automat);
// Angles, the destination and the actor's angles together.
void kq_automat_setang(kq_tautomat* automat, int x, int y, int z);
// Heading minus the actor's angle y, both normalised in place.
int kq_automat_getdeltaanglook(kq_tautomat* automat);
void kq_automat_setfirstlife(kq_tautomat* automat, float life);
void kq_automat_setnextgroupanim(kq_tautomat* automat, int index);
// Starts the wanted group when it changed, or now and then another animation of the same group at
// the end of a loop.
void kq_automat_updategroupanim(kq_tautomat* automat);
// 0 outside 0..64.
int kq_automat_getgroupanim(kq_tautomat* automat, int slot);
// Kept only for a slot 0..64 and a group -1 .. the model's group count - 1.
void kq_automat_setgroupanim(kq_tautomat* automat, int slot, int group);
// Each angle one step towards its wanted value, arriving a step early rather than overshooting;
// 1 when all three arrived.
int kq_automat_interpolang(kq_tautomat* automat, int x, int y, int z, int step);
// Turned by the heading: forward (z) at heading a is (sin a, -cos a).
void kq_automat_transformvector2d(kq_tautomat* automat, float* x, float* z);
// Turned and negated by the three angles; zeros for a null automat.
void kq_automat_transformvector3d(kq_tautomat* automat, float* x, float* y, float* z);
inline bool kq_automat_isalive(const kq_tautomat* automat) { return automat->life > 0.0f; }
// Armed: a current weapon with projectiles left.
bool kq_automat_isarmed(const kq_tautomat* automat);
// The idle and walking slots for the crawl and armed state.
int kq_automat_idleslot(const kq_tautomat* automat);
int kq_automat_walkslot(const kq_tautomat* automat);
float kq_automat_getcolsphere(kq_tautomat* automat);
float kq_automat_getcolposition(kq_tautomat* automat);
float kq_automat_getsounddistance(kq_tautomat* automat);
// Into the jump state with that horizontal speed along the angle and that vertical speed.
void kq_automat_project(kq_tautomat* automat, float speed, float verticalspeed, int angle);
void kq_automat_resetjump(kq_tautomat* automat);

// Family table: the new family's index. Queries outside the table answer 0, writes are ignored.
int kq_automat_insertfamily();
void kq_automat_freefamily();
uint32_t kq_automat_getfamilyflag(int a, int b);
void kq_automat_setfamilyflag(int a, int b, uint32_t value);
int kq_automat_getmessageid();
void kq_automat_setmessageid(int id);

// Weapons: every weapon wrapper goes whenever the array changes.
kq_tweapon* kq_automat_insertweapon(kq_tautomat* automat, const char* name);
// A current weapon at or past the new count becomes none.
void kq_automat_deleteweapon(kq_tautomat* automat, int index);
void kq_automat_freeweapon(kq_tautomat* automat);
kq_tweapon* kq_automat_getindexedweapon(kq_tautomat* automat, int index);
// First by name without case.
kq_tweapon* kq_automat_getnamedweapon(kq_tautomat* automat, const char* name);
// 0 when not found.
int kq_automat_getweaponindex(kq_tautomat* automat, kq_tweapon* weapon);
// Kept only for an index of a weapon.
void kq_automat_setcurrentweapon(kq_tautomat* automat, int index);

// ---- The frame --------------------------------------------------------------------------------------

void kq_automat_manage(kq_tautomat* automat);
// Follows the target, or looks for a hunted one in sight.
void kq_automat_check(kq_tautomat* automat);
// 1 when a message keeps the automat busy this frame.
int kq_automat_managemessage(kq_tautomat* automat);
// The life rules: the blow, death, the hit state, retaliation.
void kq_automat_killlife(kq_tautomat* automat, kq_tautomat* killer, int hit, float amount);
// The moving slot of the direction band between the heading and the actor's angle.
int kq_automat_getdirectionslot(kq_tautomat* automat);

void kq_automat_managesleep(kq_tautomat* automat);
void kq_automat_managewait(kq_tautomat* automat);
void kq_automat_managewalk(kq_tautomat* automat);
void kq_automat_manageturnwalk(kq_tautomat* automat);
void kq_automat_managejump(kq_tautomat* automat);
// On the move with a target: run, turnrun, the route of the waypoint graph and the turn towards its
// next node; fight when close (aggressive), flee otherwise.
void kq_automat_managerun(kq_tautomat* automat);
void kq_automat_manageturnrun(kq_tautomat* automat);
void kq_automat_managerunpathfind(kq_tautomat* automat);
void kq_automat_manageturnrunpathfind(kq_tautomat* automat);
void kq_automat_managefight(kq_tautomat* automat);
void kq_automat_manageprotect(kq_tautomat* automat);
void kq_automat_managehit(kq_tautomat* automat);
void kq_automat_managedeath(kq_tautomat* automat);
void kq_automat_managedead(kq_tautomat* automat);
void kq_automat_manageswim(kq_tautomat* automat);
int kq_automat_managemessagedisable(kq_tautomat* automat, kq_tactormessage* message);
int kq_automat_managemessagesleep(kq_tautomat* automat, kq_tactormessage* message);
int kq_automat_managemessagewait(kq_tautomat* automat, kq_tactormessage* message);
int kq_automat_managemessageanim(kq_tautomat* automat, kq_tactormessage* message);
int kq_automat_managemessagekilllife(kq_tautomat* automat, kq_tactormessage* message);
int kq_automat_managemessagesettarget(kq_tautomat* automat, kq_tactormessage* message);
int kq_automat_managemessageturntoang(kq_tautomat* automat, kq_tactormessage* message);
int kq_automat_managemessageturntoactor(kq_tautomat* automat, kq_tactormessage* message);
// Walk or run to an actor (slot 0) or a point (slots 0-2), straight or along a waypoint route, until
// within the arrival distance or the time limit; a null destination actor ends at once.
int kq_automat_managemessagemovetoactor(kq_tautomat* automat, kq_tactormessage* message);
int kq_automat_managemessagemovetopos(kq_tautomat* automat, kq_tactormessage* message);
// Carried along a key path in time; a null path or one without keys ends at once.
int kq_automat_managemessagefollowpath(kq_tautomat* automat, kq_tactormessage* message);
// Strikes or shoots at the target for a time, whatever the state.
int kq_automat_managemessagefire(kq_tautomat* automat, kq_tactormessage* message);

int kq_automat_ginstall(kq_tgel* gel);
