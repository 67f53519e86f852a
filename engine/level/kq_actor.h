// Actors: the placed things of a level (characters, props, projectiles), each an instance of one of
// the level's models. The level creates them (kq_base_insertactor, kq_base_copyactor) and keeps them
// by value in its actor array, whose cells move when actors come and go; the level's start fills
// their run-time state.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/kq_list.h"
#include "engine/core/kq_parentclass.h"
#include "engine/core/kq_str.h"
#include "engine/core/kq_types.h"

struct kq_tbase;
struct kq_teng3dmatrix;
struct kq_teventbox;
struct kq_tautomat;
struct kq_tfield;
struct kq_tgel;
struct kq_tmodel;
struct kq_tobj3d;
struct kq_tphysic;
struct kq_tskin;

constexpr int KQ_ACTOR_NAMESIZE = 512;
constexpr int KQ_ACTOR_NBLINKOBJ3D = 3;

// The class labels a level and its actors look up at start, in this order.
enum : int {
    KQ_LABEL_INSTALL,
    KQ_LABEL_UNINSTALL,
    KQ_LABEL_MANAGE,
    KQ_LABEL_DISPLAY2D,
    KQ_LABEL_DISPLAY3D,
    KQ_LABEL_MEMORYCARDLOAD,
    KQ_LABEL_MEMORYCARDSAVE,
    KQ_NBLABEL,
};

// Bits of kq_tactor::flag.
enum : uint32_t {
    KQ_ACTOR_DISPLAY = 0x1,             // drawn; automats, physics and visibility take it into account
    KQ_ACTOR_PROJECTILEDELETE = 0x2,    // the level removes the projectile after its manage pass
    KQ_ACTOR_BLENDANIM = 0x4,           // animation changes blend
    KQ_ACTOR_FORCECOLLISION = 0x8,      // the next collision test reports a hit
    KQ_ACTOR_NOCOLLISION2D = 0x10,      // the 2D test only probes the ground
    KQ_ACTOR_NOCOLLISION3D = 0x20,      // the 2D test does nothing
    KQ_ACTOR_NOCOLLISIONACTOR = 0x40,   // skipped by the actor-against-actor tests
    KQ_ACTOR_SHADOW = 0x80,             // casts a projected shadow
    KQ_ACTOR_COLLISION = 0x100,         // the last collision test hit
    KQ_ACTOR_VISIBLE = 0x200,           // visible this frame
    KQ_ACTOR_PAUSEANIM = 0x400,         // the level does not advance the count
};

struct kq_tactor {
    char name[KQ_ACTOR_NAMESIZE];        // compared without case by the level's lookup
    char classname[KQ_ACTOR_NAMESIZE];   // the script class that runs the actor
    void* parentclass;                   // the kq_actor wrapper, or null
    kq_tparenthook deleteclass;          // run with it whenever the level invalidates actor wrappers
    uint32_t flag;                       // KQ_ACTOR_
    int32_t modelindex;                  // into the level's model array
    kq_tmodel* model;                    // that cell, re-pointed whenever the model array changes
    kq_tactor* link;                     // the actor this one is attached to, or null
    kq_tobj3d* linkobj3d[KQ_ACTOR_NBLINKOBJ3D];  // objects of the link target's scene that carry it
    kq_tactor* nextlink;                 // next actor attached to the same target
    kq_tfield* field;                    // owned
    kq_tphysic* physic;                  // owned, or null
    kq_tautomat* automat;                // owned, or null
    uint32_t lastcount;                  // the animation time drawn and tested this frame
    uint32_t count;                      // animation time in milliseconds
    int32_t anim;                        // the playing animation
    int32_t nextanim;                    // the requested one, taken at the next step
    uint32_t blendcount;                 // where the blend source animation is held
    int32_t blendanim;                   // the animation blended from
    float blendweight;                   // 1.0 shows only the playing animation
    uint32_t event;                      // animation event bits of the last step
    void* userptr;                       // free for scripts
    kq_teng3dmatrix* matrix;             // extra rotation of the posed skin, owned, or null
    int32_t currentsector;               // -1 when no sector holds the position
    float cylinderheight;
    float cylinderradius;
    uint32_t collisionmask;              // 0: never hit
    float firstposx, firstposy, firstposz;
    int32_t firstangx, firstangy, firstangz;
    float lastposx, lastposy, lastposz;  // before the last move
    float posx, posy, posz;              // the feet; y grows downwards
    float colposx, colposy, colposz;     // resolved by the last collision test, y the ground
    float groundnormx, groundnormy, groundnormz;  // (0, -1, 0) on flat ground
    int32_t angx, angy, angz;            // pitch, heading, roll
    int32_t headangx, headangy, headangz;
    int32_t result;                      // of the last install or manage label run
    kq_tgel* gelclass;                   // the class running the actor, or null
    int32_t label[KQ_NBLABEL];           // KQ_LABEL_ addresses, -1 where the class lacks one
    int32_t nbmessage;
    kq_tlist* messagehead;               // newest
    kq_tlist* messagetail;               // oldest, read next
    int32_t soundstate;                  // 0 none, 1 waiting to start, 2 playing
    char soundname[KQ_ACTOR_NAMESIZE];
    int32_t soundvoice;                  // -1 when none plays
    uint32_t soundflag;
    int32_t soundpitch;                  // 256 unchanged
    int32_t soundvolume;                 // 0 to 255
    float sounddistance;                 // silent and stopped beyond it
    float cameradistance;                // written by the renderer each frame
    void* clonedvar;                     // the actor's copy of its class's clonable variables
    float col3dnormx, col3dnormy, col3dnormz;  // of the last 3D collision test hit
};
static_assert(offsetof(kq_tactor, name) == 0, "the actor's address is its name");

inline void* kq_actor_getparentclass(kq_tactor* actor) { return actor != nullptr ? actor->parentclass : nullptr; }

inline void kq_actor_setparentclass(kq_tactor* actor, void* parentclass, kq_tparenthook deleter)
{
    if (actor == nullptr) return;
    actor->parentclass = parentclass;
    actor->deleteclass = deleter;
}

inline char* kq_actor_getname(kq_tactor* actor) { return actor != nullptr ? actor->name : nullptr; }

inline void kq_actor_setname(kq_tactor* actor, const char* name)
{
    if (actor != nullptr) kq_str_copy(actor->name, name);
}

// ---- Operations -----------------------------------------------------------------------------------
// A null actor is ignored: getters answer 0, null or zeros through their outputs. Angles are engine
// angles (8192 a turn); animation indices address the model's named animations.

// Animation state. The level's per-frame step turns a request into the playing animation.
int kq_actor_getnbanim(kq_tactor* actor);
// Clamped into 0 .. number of animations - 1 (0 without animations).
void kq_actor_setnextanim(kq_tactor* actor, int n);
// The requested animation, which a request changes at once.
int kq_actor_getcurrentanim(kq_tactor* actor);
// The requested animation plays from its start at once: no change event, no blend.
void kq_actor_resetanimcount(kq_tactor* actor);
// A random place within the playing animation, without blend.
void kq_actor_randomanimcount(kq_tactor* actor);
uint32_t kq_actor_getanimcount(kq_tactor* actor);
void kq_actor_setanimcount(kq_tactor* actor, uint32_t count);
uint32_t kq_actor_getlastcount(kq_tactor* actor);
uint32_t kq_actor_getblendanimcount(kq_tactor* actor);
int kq_actor_getblendanimnumber(kq_tactor* actor);
float kq_actor_getblendanimfactor(kq_tactor* actor);
int kq_actor_getanimevent(kq_tactor* actor);
void kq_actor_resetanimevent(kq_tactor* actor);
void kq_actor_enableblendanim(kq_tactor* actor);
void kq_actor_disableblendanim(kq_tactor* actor);
int kq_actor_isblendanim(kq_tactor* actor);
void kq_actor_pauseanim(kq_tactor* actor);
void kq_actor_resumeanim(kq_tactor* actor);
int kq_actor_isanimpaused(kq_tactor* actor);

// Place and angles. The spawn setters set the current values too.
void kq_actor_getfirstpos(kq_tactor* actor, float* x, float* y, float* z);
void kq_actor_setfirstpos(kq_tactor* actor, float x, float y, float z);
void kq_actor_getpos(kq_tactor* actor, float* x, float* y, float* z);
void kq_actor_setpos(kq_tactor* actor, float x, float y, float z);
void kq_actor_move(kq_tactor* actor, float dx, float dy, float dz);
// Previous and collision positions become the current one, on flat ground, no collision pending.
void kq_actor_resetpos(kq_tactor* actor);
void kq_actor_getfirstang(kq_tactor* actor, int* x, int* y, int* z);
void kq_actor_setfirstang(kq_tactor* actor, int x, int y, int z);
void kq_actor_getang(kq_tactor* actor, int* x, int* y, int* z);
void kq_actor_setang(kq_tactor* actor, int x, int y, int z);
void kq_actor_addang(kq_tactor* actor, int x, int y, int z);
void kq_actor_getheadang(kq_tactor* actor, int* x, int* y, int* z);
void kq_actor_setheadang(kq_tactor* actor, int x, int y, int z);
// Turns each angle by at most step the short way towards its target; 1 once all three are within
// step, which then hold the targets exactly (1 for a null actor).
int kq_actor_interpolang(kq_tactor* actor, int x, int y, int z, int step);
// At (x, y, z) looking at (tx, ty, tz), rolled by roll.
void kq_actor_setcameratarget(kq_tactor* actor, float x, float y, float z, float tx, float ty, float tz, int roll);
// At distance d behind (tx, ty, tz) seen with the angles, raised by h.
void kq_actor_setcamerafollow(kq_tactor* actor, float tx, float ty, float tz, int ax, int ay, int az, float h,
                              float d);

// Model. An index or name the level lacks is ignored; the cylinder and the animation state stay.
int kq_actor_getmodelindex(kq_tactor* actor);
void kq_actor_setmodelindex(kq_tbase* base, kq_tactor* actor, int n);
char* kq_actor_getmodelname(kq_tbase* base, kq_tactor* actor);
void kq_actor_setmodelname(kq_tbase* base, kq_tactor* actor, const char* name);
kq_tmodel* kq_actor_getmodel(kq_tactor* actor);
kq_tskin* kq_actor_getskin(kq_tactor* actor);

// Attachment to another actor's scene objects. Refused when the actor is linked already, and when
// the target is the actor or hangs (through its targets) from it: the chain would become a ring.
void kq_actor_link(kq_tactor* actor, kq_tactor* target, kq_tobj3d* obj1, kq_tobj3d* obj2, kq_tobj3d* obj3);
// Actors attached to this one stay attached to it.
void kq_actor_unlink(kq_tactor* actor);

int kq_actor_getdisplaystate(kq_tactor* actor);
void kq_actor_setdisplayon(kq_tactor* actor);
void kq_actor_setdisplayoff(kq_tactor* actor);
void kq_actor_enableshadow(kq_tactor* actor);
void kq_actor_disableshadow(kq_tactor* actor);
int kq_actor_isshadowenabled(kq_tactor* actor);

// An identity matrix is given when the actor has none; an existing one is kept.
void kq_actor_insertcustommatrix(kq_tactor* actor);
void kq_actor_deletecustommatrix(kq_tactor* actor);
kq_teng3dmatrix* kq_actor_getcustommatrix(kq_tactor* actor);

char* kq_actor_getclassname(kq_tactor* actor);
void kq_actor_setclassname(kq_tactor* actor, const char* name);
kq_tgel* kq_actor_getclass(kq_tactor* actor);
void kq_actor_setclass(kq_tactor* actor, kq_tgel* gel);
kq_tfield* kq_actor_getfield(kq_tactor* actor);
// The previous tree stays its owner's.
void kq_actor_setfield(kq_tactor* actor, kq_tfield* field);
void* kq_actor_getuserpointer(kq_tactor* actor);
void kq_actor_setuserpointer(kq_tactor* actor, void* pointer);
int kq_actor_getcurrentsector(kq_tactor* actor);
// Finds the actor's sector and sets the visible bit when its cylinder can be seen in this frame.
void kq_actor_computevisibility(kq_tbase* base, kq_tactor* actor);
kq_tautomat* kq_actor_getptrautomat(kq_tactor* actor);
kq_tphysic* kq_actor_getphysic(kq_tactor* actor);

// ---- Collisions and spatial queries ---------------------------------------------------------------
// The collision cylinder stands on the feet: y - H to y (up is -y), or y - H to y + H when the model
// mirrors it. The tests call the installed level's queries (main_tbase) with every flag; without an
// installed level they answer 0 and move nothing. A null actor answers 0.

// The walking test: the move since the last frame swept at height a above the feet (negative is
// higher) with radius b and pushed out with body spheres of radius c (the cylinder's radius when
// c <= 0), then the ground probed under the new place. x and z are corrected; the collision
// position's y is the ground, 0.0 above a hole. A pending forced collision counts (and is consumed).
int kq_actor_testcol2d(kq_tactor* actor, int mask, float a, float b, float c);
// The move since the last frame swept with the radius; the position is moved back to where it stops.
int kq_actor_testcol3d(kq_tactor* actor, int mask, float radius);
// Two overlapping actors parted in the horizontal plane, shares by their models' masses; 1 when
// they overlapped.
int kq_actor_recalecol2dactor(kq_tactor* a, kq_tactor* b);
// 1 when a's last move came within the two radii of b's cylinder axis.
int kq_actor_testcol2dactor(kq_tactor* a, kq_tactor* b);
// The segment against the actor's posed body, objects the mask takes; steps as kq_obj3d_testcol3dinsidedst.
int kq_actor_testevent(kq_tbase* base, kq_tactor* actor, int steps, int mask, float x1, float y1, float z1, float x2,
                       float y2, float z2);
// kq_eventbox_test of the actor's last move, the mask given as the step count.
int kq_actor_testeventbox(kq_tactor* actor, kq_teventbox* eventbox, float radius, int mask);
// 0.0 seen, 65536.0 not seen, else how far short of the aim point the line was stopped; 0.0 nearer
// than near, the distance beyond far. Mode 1 the field of view, 2 the line of sight (eye above the
// feet subtracted), 3 both (eye added); a line needs the installed level.
float kq_actor_checkactorvisible(kq_tactor* observer, kq_tactor* target, int angle, int mask, int mode, float near,
                                 float far, float eye, float aim, float radius);
float kq_actor_getactordistance3d(kq_tactor* a, kq_tactor* b);
// A height difference counts four times.
float kq_actor_getactordistance2d(kq_tactor* a, kq_tactor* b);
// Pitch and yaw towards b, and their differences from a's own angles x and y (which are
// normalized in place).
void kq_actor_getactorangdelta(kq_tactor* a, kq_tactor* b, int* pitch, int* dpitch, int* yaw, int* dyaw);
float kq_actor_getcameradistance(kq_tactor* actor);
// The facing direction.
void kq_actor_getvector3d(kq_tactor* actor, float* x, float* y, float* z);
// Turned by the actor's heading (2D) or its three angles (3D), in place.
void kq_actor_transformvector2d(kq_tactor* actor, float* x, float* z);
void kq_actor_transformvector3d(kq_tactor* actor, float* x, float* y, float* z);

void kq_actor_getcolcylinder(kq_tactor* actor, float* height, float* radius);
void kq_actor_setcolcylinder(kq_tactor* actor, float height, float radius);
int kq_actor_getcolcylinderid(kq_tactor* actor);
void kq_actor_setcolcylinderid(kq_tactor* actor, int id);
// The next walking or swept test reports a hit.
void kq_actor_forcecollision(kq_tactor* actor);
void kq_actor_enablecollision2d(kq_tactor* actor);
void kq_actor_disablecollision2d(kq_tactor* actor);
int kq_actor_iscollision2d(kq_tactor* actor);
void kq_actor_enablecollision3d(kq_tactor* actor);
void kq_actor_disablecollision3d(kq_tactor* actor);
int kq_actor_iscollision3d(kq_tactor* actor);
void kq_actor_enablecollisionactor(kq_tactor* actor);
void kq_actor_disablecollisionactor(kq_tactor* actor);
int kq_actor_iscollisionactor(kq_tactor* actor);
int kq_actor_getlastcollision(kq_tactor* actor);
void kq_actor_getcolpos(kq_tactor* actor, float* x, float* y, float* z);
void kq_actor_setcolpos(kq_tactor* actor, float x, float y, float z);
void kq_actor_getcolnorm(kq_tactor* actor, float* x, float* y, float* z);
void kq_actor_setcolnorm(kq_tactor* actor, float x, float y, float z);
void kq_actor_getcol3dnorm(kq_tactor* actor, float* x, float* y, float* z);

// ---- Messages -------------------------------------------------------------------------------------
// Queued per actor, oldest read first. Cells come from the installed level's message pool, where
// they never move; without an installed level nothing can be pushed.

constexpr int KQ_ACTOR_NBMESSAGESLOT = 16;
constexpr int KQ_ACTOR_MESSAGEWARNING = 500;   // queued messages beyond which debug mode warns
constexpr int KQ_ACTOR_ANYTAG = -1;

// A value keeps 32 bits in the first 4 bytes of its slot; a pointer fills the slot.
union kq_tactormessageslot {
    int32_t i;
    float f;
    void* p;
};
static_assert(sizeof(kq_tactormessageslot) == 8, "message slots are 8 bytes");

struct kq_tactormessage {
    int32_t number;      // what is asked; automats index their message handlers with it
    int32_t value;       // never negative
    int32_t tag;         // never negative
    kq_tactormessageslot slot[KQ_ACTOR_NBMESSAGESLOT];
    kq_tlist node;       // in the actor's queue
};

// Null for a null actor or without an installed level's pool.
kq_tactormessage* kq_actor_pushmessage(kq_tactor* actor, int number, int value, int tag);
// The oldest message (KQ_ACTOR_ANYTAG, number, value and tag written) or the oldest of that tag
// (number and value written); null when none.
kq_tactormessage* kq_actor_getnextmessage(kq_tactor* actor, int* number, int* value, int* tag);
// Slots outside 0..15 read 0 and ignore writes.
int kq_actor_readmessageint(kq_tactormessage* message, int n);
float kq_actor_readmessagefloat(kq_tactormessage* message, int n);
void* kq_actor_readmessagevoid(kq_tactormessage* message, int n);
kq_long kq_actor_readmessagelong(kq_tactormessage* message, int n);
void kq_actor_writemessageint(kq_tactormessage* message, int n, int value);
void kq_actor_writemessagefloat(kq_tactormessage* message, int n, float value);
void kq_actor_writemessagelong(kq_tactormessage* message, int n, kq_long value);
void kq_actor_writemessagevoid(kq_tactormessage* message, int n, void* value);
// Removes the oldest message (of that tag): 0, or -1 when there is none.
int kq_actor_popmessage(kq_tactor* actor, int tag);
// Removes every message whose value is at least the limit.
void kq_actor_freemessage(kq_tactor* actor, int limit);
// -1 for a null actor.
int kq_actor_getnbmessage(kq_tactor* actor);

// ---- Sounds ---------------------------------------------------------------------------------------
// Heard from the level's camera. Flag KQ_SOUND_KEEP (2) attaches the sound to the actor, which then
// follows it; KQ_SOUND_LOOP (4) also makes it wait, out of range, to start again.

enum : int32_t {
    KQ_ACTOR_SOUNDNONE,
    KQ_ACTOR_SOUNDWAITING,
    KQ_ACTOR_SOUNDPLAYING,
};

void kq_actor_playsound(kq_tbase* base, kq_tactor* actor, const char* name, int volume, int pitch, int flags,
                        float distance);
void kq_actor_stopsound(kq_tactor* actor);
// What the per-frame update uses from then on.
void kq_actor_updatesound(kq_tactor* actor, int volume, int pitch, float distance);
// -1 for a null actor.
int kq_actor_getsoundstate(kq_tactor* actor);
// The level's per-frame step of an attached sound: started in range, followed, stopped out of range.
void kq_actor_managesound(kq_tbase* base, kq_tactor* actor);

// ---- Script names -------------------------------------------------------------------------------

// The 126 actor names registered into the program; the last registration's result.
int kq_actor_ginstall(kq_tgel* gel);

// ---- Wrapper --------------------------------------------------------------------------------------
// One object per actor, registered in it: the level deletes it whenever the actor array may move.

class kq_obj3d;
class kq_skin;

class kq_actor {
public:
    explicit kq_actor(kq_tactor* record);
    ~kq_actor() = default;
    static void* operator new(size_t size);
    static void operator delete(void* block);
    static void deleteclass(void* wrapper);

    kq_tactor* getbaseclass() { return actor; }
    // The skin object of the actor's model, null when it has no skin.
    kq_skin* getskin();
    void insertcustommatrix() { kq_actor_insertcustommatrix(actor); }
    kq_teng3dmatrix* getcustommatrix() { return kq_actor_getcustommatrix(actor); }
    int getdisplaystate() { return kq_actor_getdisplaystate(actor); }
    void setdisplayon() { kq_actor_setdisplayon(actor); }
    void setdisplayoff() { kq_actor_setdisplayoff(actor); }
    // Nothing unless all four are given.
    void link(kq_actor* target, kq_obj3d* first, kq_obj3d* second, kq_obj3d* third);
    int getnbanim() { return kq_actor_getnbanim(actor); }
    // The requested animation.
    int getcurrentanim() { return kq_actor_getcurrentanim(actor); }
    int getanimcount() { return static_cast<int>(kq_actor_getanimcount(actor)); }
    void setanimcount(int count) { kq_actor_setanimcount(actor, static_cast<uint32_t>(count)); }
    void resetanimcount() { kq_actor_resetanimcount(actor); }
    void setnextanim(int n) { kq_actor_setnextanim(actor, n); }
    int getanimevent() { return kq_actor_getanimevent(actor); }
    void resetanimevent() { kq_actor_resetanimevent(actor); }
    void disableblendanim() { kq_actor_disableblendanim(actor); }
    void enableshadow() { kq_actor_enableshadow(actor); }
    void setfirstpos(float x, float y, float z) { kq_actor_setfirstpos(actor, x, y, z); }
    void setpos(float x, float y, float z) { kq_actor_setpos(actor, x, y, z); }
    void setfirstang(int x, int y, int z) { kq_actor_setfirstang(actor, x, y, z); }
    void setang(int x, int y, int z) { kq_actor_setang(actor, x, y, z); }

private:
    kq_tactor* actor;
};
