// Helpers shared by the scene module's files.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/core/kq_parentclass.h"

#include "engine/kernel/kq_progress.h"

struct kq_tobj3d;
struct kq_tscn3d;

// ---- Progress of the long tools (window at (-1, -1), values in 256ths) ---------------------------

constexpr int scn3d_progressfull = 256;
constexpr int scn3d_progressmode = 2;

// A progress bar over n items from base to base + span (in 256ths): the value before item i is
// sent only when it differs from the one before item i - 1.
struct scn3d_progress {
    kq_twinboxprogress* window;
    const char* text;
    int base, span, n;

    void step(int i) const
    {
        const int value = base + span * i / n, previous = base + span * (i - 1) / n;
        if (value != previous) kq_winbox_progress(window, text, scn3d_progressmode, value);
    }
};
// Shows 256 and closes the window.
void scn3d_progressend(kq_twinboxprogress* window, const char* text);

// Releases the object's mesh: octree, faces, corners, points, normals, morph frames and frame
// arrays; name, pivot, hierarchy, field and keys stay.
void scn3d_freemesh(kq_tobj3d* object);
// Releases everything the object owns and runs its wrapper's deleter; the cell stays.
void scn3d_freeobject(kq_tobj3d* object);
// A byte copy of an object made its own: its own arrays, field and octree copy, no wrapper, no
// frame arrays until kq_obj3d_makepointer (run at the end) sizes them for the scene.
void scn3d_copyobject(kq_tobj3d* object, kq_tscn3d* scene);
// Runs the wrapper's deleter once and clears both words.
void scn3d_runparenthook(void** parentclass, kq_tparenthook* deleter);
// Wrappers hold their record's address: they go before the cells of their array may move.
void scn3d_releaseobjectwrappers(kq_tscn3d* scene);
void scn3d_releasematerialwrappers(kq_tscn3d* scene);

// The six quads of a box of half sizes (hx, hy, hz) round the object's pivot, staged through
// immediate mode in coordinate mode 1 under the channel-0 shader of the look and added to the object
// as one-channel faces (effect channel 3, smoothing group 1). Every corner has the grey `shade`;
// mapped corners go (0, 0), (255, 0), (255, 255), (0, 255), the others all (0, 0).
struct scn3d_boxlook {
    float shade;
    bool mapped;
    int material, alpha, red, green, blue, render;
};
void scn3d_insertboxfaces(kq_tscn3d* scene, int index, float hx, float hy, float hz, const scn3d_boxlook& look);

// One status line "label" + value, the console shown after it; numbers in decimal.
void scn3d_printvalue(const char* label, const char* value);
void scn3d_printnumber(const char* label, int value);

// The drawn mark cleared and the visible mark set by the object's sphere test (a transform pass).
void scn3d_markvisible(kq_tscn3d* scene, kq_tobj3d* object);

// ---- Face steps shared by the frame display and the display of transformed scenes ----------------

// The window-edge crossing bits of an object's flags.
constexpr uint32_t scn3d_crossxy = 0x800 | 0x1000;

// The per-frame effects whose flags the object has, in their fixed order.
void scn3d_runeffects(kq_tscn3d* scene, kq_tobj3d* object);
// Calls a geometry slot with the handle when the engine flag is set and the handle not null.
void scn3d_drawgeom(void* handle, uint32_t engineflag, int (*slot)(void*));
// The end of every display: the previous count catches up and the relight marks are cleared.
void scn3d_enddisplay(kq_tscn3d* scene);

// Camera keys inserted before index (nothing outside 0 .. key count, for no keys or no array) and
// deleted (nothing when they run past the end).
struct kq_teng3dquatern;
void scn3d_insertcamerakeys(kq_tscn3d* scene, int index, int count, const kq_teng3dquatern* keys);
void scn3d_deletecamerakeys(kq_tscn3d* scene, int start, int count);

// ---- Mesh rewrites: polygons staged through immediate mode and added back as faces -------------

struct kq_tobj3dpoint;

// The face's four channels as kq_scn3d_insertobj3dface takes them.
struct scn3d_facelook {
    int materials[4], alphas[4], reds[4], greens[4], blues[4], renders[4];
};
// Sets the shaders of the four channels from the face and begins a polygon in coordinate mode 1.
void scn3d_stagefacechannels(const kq_tobj3dface& face, scn3d_facelook* look);
// Stages a corner of an object's face: its point, its colour's r, g, b and the coordinates of the
// first nbchannel channels, (0, 0) for the others.
void scn3d_stagecorner(kq_tobj3d* object, int face, int corner, int nbchannel);
// kq_scn3d_insertobj3dface without the renewal of the object's work arrays, for rewrites adding
// many faces to one object: they renew them once at its end. False when nothing was added.
bool scn3d_appendstagedface(kq_tscn3d* scene, int index, int nbchannel, int effectchannel, int smoothinggroup,
                            const int* materials, const int* alphas, const int* reds, const int* greens,
                            const int* blues, const int* renders, int flag);
// Abandons the staged polygon and adds it to object index with the face's settings and whole flags;
// the object's work arrays are left for its caller to renew (kq_obj3d_makepointer).
void scn3d_insertstagedface(kq_tscn3d* scene, int index, const kq_tobj3dface& face, const scn3d_facelook& look);

// Face reduction's measures: the longest squared edge but the closing one, the unit normal over
// corners 0, 1 and 2 (world positions), and the scene's face count.
float scn3d_facecost(kq_tobj3d* object, int face);
kq_tobj3dpoint scn3d_facenormal(kq_tobj3d* object, int face);
int scn3d_countfaces(const kq_tscn3d* scene);
// Pulls the points of every object lying on the face's corners (but its own) to its centre and
// deletes it; each step of face reduction then welds every object and snaps every pair.
void scn3d_collapseface(kq_tscn3d* scene, int object, int face);
// The end of face reduction after its last weld: normals, check and the "Total face: " line.
void scn3d_finishoptimizeface(kq_tscn3d* scene);
// What a face that fails face reduction's test adds to its cost: it is never chosen.
constexpr float scn3d_nocost = 322122547200.0f;
// Face reduction from `count` faces once every object has been welded, where the objects lie apart
// and are well formed: the steps that move no point are taken from an ordered queue, progress(count)
// before each. Gives the count reached and whether no face was left to choose; the count comes
// back unchanged where the scene does not qualify, and a step that would move a point is left to
// the face-by-face form (the objects are written first).
struct scn3d_reduction {
    int count;
    bool stopped;
};
scn3d_reduction scn3d_reducestepwise(kq_tscn3d* scene, int target, int count, const std::function<void(int)>& progress);

// One pair (A, B) of polygon merging on object index: not joinable, joined (B and A deleted, the
// polygon last), or joined and rejected by its fan test (the polygon deleted again; its points
// stay until a compaction).
enum : int { scn3d_ngonifynone = 0, scn3d_ngonifyjoined = 1, scn3d_ngonifyrejected = 2 };
int scn3d_ngonifypair(kq_tscn3d* scene, int index, int a, int b, int mode);
// The same, deleting nothing: a joined or rejected polygon stays last, A and B stay in place.
int scn3d_ngonifytry(kq_tscn3d* scene, int index, int a, int b, int mode);
// After a join at A: unused points go once the deletion steps reach the period, or when A is the
// last face.
constexpr int scn3d_compactionperiod = 8192;
void scn3d_ngonifycompact(kq_tobj3d* object, int a, int* steps);

// ---- Steps shared by the frame display and the portal display of a world's sectors ---------------

struct kq_tworld3d;

// What the octree walk carries for one object; the world is null outside a portal display.
struct scn3d_displaywalk {
    kq_tscn3d* scene;
    kq_tobj3d* object;
    uint32_t crossing;  // the 0x800 and 0x1000 bits that apply to the faces offered
    kq_tworld3d* world;
    int sector;
    uint64_t* offered;  // marks of the faces the octree walk has offered, or null (kq_obj3d_markface)
};
// The octree node test: sphere, then box; the node's crossing bits go to its faces. -1 skips the
// node, 1 takes it whole, 0 looks inside.
int scn3d_testnode(scn3d_displaywalk* walk, float x, float y, float z, float halfx, float halfy, float halfz,
                   float radius);
// An object whose sphere passed: marked visible, then unless hidden or left to hardware geometry
// transformed, its effects run and its faces offered to the visit through its octree or in order.
void scn3d_displayvisible(kq_tscn3d* scene, kq_tobj3d* object, kq_tworld3d* world, int sector,
                          int (*visit)(void*, void*, float, float, float, float, float, float, float));
// The scene's hardware geometry drawn and the display closed.
void scn3d_finishdisplay(kq_tscn3d* scene);
