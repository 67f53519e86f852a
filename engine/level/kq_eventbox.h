// Event boxes: named volumes placed in a level, a box (centre, half sizes, three angles) or a
// sphere (centre, radius), with an optional property tree. Collision id 0 makes a trigger that
// movements are tested against; any other id a solid that the collision tests clip and push bodies
// out of, when the id shares a bit with the test's mask. The level owns its event boxes (its
// event-box list) and resets them at start; the level editor makes, places and saves them.
//
// Every function takes a null event box: getters answer 0, 0.0, zeros or null, setters nothing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/kq_parentclass.h"

struct kq_tfield;
struct kq_tgel;

constexpr int KQ_EVENTBOX_NAMESIZE = 512;

// Bit of kq_teventbox::flag; the other bits are kept, copied and saved as they are.
constexpr uint32_t KQ_EVENTBOX_ENABLED = 0x1;

// Shapes. The trigger test knows only these two; the collision tests take any non-zero type for a
// sphere.
enum : int32_t {
    KQ_EVENTBOX_BOX = 0,
    KQ_EVENTBOX_SPHERE = 1,
};

struct kq_teventbox {
    char name[KQ_EVENTBOX_NAMESIZE];
    void* parentclass;          // a script's wrapper object, or null
    kq_tparenthook deleteclass; // run with it when the event box is freed
    uint32_t flag;              // KQ_EVENTBOX_ENABLED
    kq_tfield* field;           // owned, or null
    int32_t type;               // KQ_EVENTBOX_
    int32_t collisionid;        // 0: trigger
    float firstpos[3];          // where it was placed; the position saved
    float pos[3];               // the centre every test uses
    float size[3];              // half sizes along the box's own axes
    float radius;               // the sphere's; for a box its bounding sphere's
    int32_t ang[3];             // engine angles about x, y and z, 8192 a turn
    int32_t currentsector;      // the world sector holding pos, -1 none
};
static_assert(offsetof(kq_teventbox, name) == 0, "the event box's address is its name");

// ---- Record ---------------------------------------------------------------------------------------

// "No_name", disabled, a box of half sizes 100 (radius 173.20508), sector -1.
kq_teventbox* kq_eventbox_new();
// The property tree and the wrapper (through its deleter) go with it.
void kq_eventbox_free(kq_teventbox* eventbox);
// Everything copied, the enabled bit, position and sector included; the copy has its own property
// tree and no wrapper.
kq_teventbox* kq_eventbox_copy(kq_teventbox* eventbox);
void* kq_eventbox_getparentclass(kq_teventbox* eventbox);
void kq_eventbox_setparentclass(kq_teventbox* eventbox, void* parentclass, kq_tparenthook deleter);

// ---- Files ----------------------------------------------------------------------------------------
// One "EVTB" chunk: VERS, NAME, FLAG, POS_ (the first position), TYPE, CLID, SIZE, RADS, ANGL, FIEL.
// The position and the sector are not saved.

// Null for a missing or empty file.
kq_teventbox* kq_eventbox_load(const char* filename);
// The first "EVTB" chunk from start within end; null (reported) without one. Values are taken as
// stored; a missing sub-chunk leaves its field 0. Without "VERS" the oldest layout is read.
kq_teventbox* kq_eventbox_loadchunck(int handle, int end, int start);
// Replaces the file whole; a failed write leaves the old file and prints one line.
void kq_eventbox_save(kq_teventbox* eventbox, const char* filename);
// A null event box writes an empty chunk; the chunk's close result.
int kq_eventbox_savechunck(kq_teventbox* eventbox, int handle);

// ---- Properties -----------------------------------------------------------------------------------

char* kq_eventbox_getname(kq_teventbox* eventbox);
void kq_eventbox_setname(kq_teventbox* eventbox, const char* name);
kq_tfield* kq_eventbox_getfield(kq_teventbox* eventbox);
// The previous tree stays its owner's.
void kq_eventbox_setfield(kq_teventbox* eventbox, kq_tfield* field);
void kq_eventbox_enable(kq_teventbox* eventbox);
void kq_eventbox_disable(kq_teventbox* eventbox);
int kq_eventbox_isenabled(kq_teventbox* eventbox);
void kq_eventbox_getfirstpos(kq_teventbox* eventbox, float* x, float* y, float* z);
// The current position moves with it.
void kq_eventbox_setfirstpos(kq_teventbox* eventbox, float x, float y, float z);
// The current position alone (the scripts' kq_eventbox_getpos and kq_eventbox_setpos).
void kq_eventbox_getpos(kq_teventbox* eventbox, float* x, float* y, float* z);
void kq_eventbox_setpos(kq_teventbox* eventbox, float x, float y, float z);
int kq_eventbox_gettype(kq_teventbox* eventbox);
void kq_eventbox_settype(kq_teventbox* eventbox, int type);
float kq_eventbox_getradius(kq_teventbox* eventbox);
// Negative counts as 0; the half sizes become a cube whose corners lie on the sphere.
void kq_eventbox_setradius(kq_teventbox* eventbox, float radius);
void kq_eventbox_getsize(kq_teventbox* eventbox, float* x, float* y, float* z);
// Negative values count as 0; the radius becomes the length of the half sizes.
void kq_eventbox_setsize(kq_teventbox* eventbox, float x, float y, float z);
void kq_eventbox_getang(kq_teventbox* eventbox, int* ax, int* ay, int* az);
void kq_eventbox_setang(kq_teventbox* eventbox, int ax, int ay, int az);
int kq_eventbox_getcollisionid(kq_teventbox* eventbox);
void kq_eventbox_setcollisionid(kq_teventbox* eventbox, int id);
// What scripts read of the sector: 0 for every event box.
int kq_eventbox_getcurrentsector(kq_teventbox* eventbox);

// ---- Tests ----------------------------------------------------------------------------------------
// A box is the box of half sizes around pos turned by its angles. The collision tests write the
// engine's last-collision record on a hit (type 2, the sector, where and the normal) and leave its
// actor and event-box fields to the level.

// 1 when the movement from P1 to P2 touched an enabled trigger (collision id 0). For a box, steps
// says what counts: -1 the end alone, 0 the start or the end, n > 0 the start, the end, or all n
// points evenly between them together. A sphere counts when the segment comes within its radius.
int kq_eventbox_test(kq_teventbox* eventbox, int steps, float x1, float y1, float z1, float x2, float y2, float z2);
// A body of radius r moving from S to E past an enabled solid the mask takes: E stops at the
// nearest box face crossed, then is pushed r out of the box; a sphere puts E at the two radii from
// its centre. 1 when a face was crossed or the sphere reached. The normal is (0, -1, 0) without.
int kq_eventbox_testcol3dcylinder(kq_teventbox* eventbox, int mask, float x1, float y1, float z1, float radius,
                                  float* x2, float* y2, float* z2, float* nx, float* ny, float* nz);
// A sphere at P pushed out of an enabled solid the mask takes: off the box's edges, then off its
// faces (a centre inside ends r outside the nearest faces), or radially out of a sphere. The
// out-position is P and the normal (0, -1, 0) without a push. 1 when pushed.
int kq_eventbox_testcol3dsphere(kq_teventbox* eventbox, int mask, float x, float y, float z, float radius, float* ox,
                                float* oy, float* oz, float* nx, float* ny, float* nz);

// ---- Script ---------------------------------------------------------------------------------------

int kq_eventbox_ginstall(kq_tgel* gel);
