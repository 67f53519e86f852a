// The 3D scene: materials and objects held by value, the object hierarchy, the camera keys and the
// animation clock. Worlds hold one scene per sector, levels hold scenes for models and skins.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/kq_math.h"
#include "engine/core/kq_parentclass.h"

struct kq_tfield;
struct kq_tgel;
struct kq_tgeom;
struct kq_tmaterial3d;
struct kq_tobj3d;
struct kq_tworld3d;

enum : uint32_t {
    KQ_SCN3D_SCENEMATRIX = 0x1,      // apply the scene matrix to every object
    KQ_SCN3D_SHAREDMATERIAL = 0x2,   // install uploads no material: a world uploads a shared list
    KQ_SCN3D_NOSTATICGEOM = 0x4,
    KQ_SCN3D_NODYNAMICGEOM = 0x8,
};

struct kq_tscn3d {
    char name[512];                  // first: the scene's address is its name
    uint32_t flags;                  // KQ_SCN3D_
    void* parentclass;               // the wrapper, or null
    kq_tparenthook deleteclass;      // run with the wrapper when the scene is freed
    kq_tfield* field;                // user properties, or null
    int32_t nbmaxanim;               // frames of the animation timeline
    int32_t cameraspeed;             // key frames per count unit, 16.16
    int32_t quaternspeed;
    int32_t morphspeed;
    int32_t nbmaterial;
    kq_tmaterial3d* material;
    int32_t nbobj3d;
    kq_tobj3d* obj3d;
    int32_t nbroot;
    int32_t* root;                   // objects without parent, in hierarchy order
    int32_t nbcamera;
    kq_teng3dquatern* camera;        // position, three engine angles as floats, then 0
    int32_t previouscount;           // the count at the last display
    int32_t count;                   // the animation clock, 16.16
    float cameraposx, cameraposy, cameraposz;
    kq_teng3dmatrix cameramatrix;
    kq_teng3dmatrix scenematrix;
    float envlightr, envlightg, envlightb;  // 0..255
    kq_tgeom* geom;                  // hardware geometry, or null
    void* staticgeomhandle;          // the driver's handles of the uploaded geometry, null for none
    void* dynamicgeomhandle;
};
static_assert(offsetof(kq_tscn3d, name) == 0, "the scene's address is its name");

// ---- Record ---------------------------------------------------------------------------------------

// A cleared scene.
kq_tscn3d* kq_scn3d_new();
// Releases the roots, the materials with their pictures, the objects with everything they own, the
// camera keys, the field, the geometry and the record, running every wrapper's deleter once.
// Nothing is uninstalled: a scene is uninstalled before it is freed.
void kq_scn3d_free(kq_tscn3d* scene);
void* kq_scn3d_getparentclass(kq_tscn3d* scene);
void kq_scn3d_setparentclass(kq_tscn3d* scene, void* parentclass, kq_tparenthook deleter);

// ---- Renderer upload ------------------------------------------------------------------------------

// Marks every object static, dynamic and fast as far as its faces and the scene flags allow.
void kq_scn3d_checkgeom(kq_tscn3d* scene);
// Relights the objects, classifies them, uploads the static and dynamic geometry and the materials,
// numbers the materials and links the texture-animation rings.
void kq_scn3d_install(kq_tscn3d* scene);
void kq_scn3d_uninstall(kq_tscn3d* scene);

// ---- Scene matrices --------------------------------------------------------------------------------

// Where an animation stands: count times speed (unsigned 32-bit) gives key `frame`, blending into
// `next` (the last key into the first) by `fraction`, 0 to 255/256.
struct kq_tscn3dkeytime {
    int32_t frame;
    int32_t next;
    float fraction;
};
// nbkey is at least 1.
kq_tscn3dkeytime kq_scn3d_getkeytime(uint32_t count, int32_t speed, int32_t nbkey);
// The camera position and matrix from a key holding a position and three engine angles.
void kq_scn3d_setcamerakey(kq_tscn3d* scene, const kq_teng3dquatern* key);
// The camera at the scene's count, when the scene has camera keys.
void kq_scn3d_updatecamera(kq_tscn3d* scene);
// From the object's position and rotation (null: none): its rotated sphere centre, world position
// and rotation, and its camera matrix and position, through the scene matrix when the scene says so.
void kq_scn3d_placeobj3d(kq_tscn3d* scene, kq_tobj3d* object, const kq_teng3dmatrix* rotation);
// The same relative to the camera position without the camera's rotation; the world position and
// rotation are not written.
void kq_scn3d_placeobj3dnocamera(kq_tscn3d* scene, kq_tobj3d* object, const kq_teng3dmatrix* rotation);
// The object at the scene's count: its position and rotation from its keys, then placed.
void kq_scn3d_updateobj3dmatrix(kq_tscn3d* scene, kq_tobj3d* object);
// The camera, then every object from the last to the first.
void kq_scn3d_updatematrix(kq_tscn3d* scene);
// Every object from the last to the first evaluated, tested against the view (visible flag),
// morphed and transformed to the screen with its normals; nothing is drawn.
void kq_scn3d_transform2d(kq_tscn3d* scene);
// The object evaluated without the camera's rotation, morphed, and its points turned into world
// positions relative to the camera.
void kq_scn3d_transform3dobj3d(kq_tscn3d* scene, kq_tobj3d* object);
// kq_scn3d_transform3dobj3d on every object from the last to the first; the camera stays.
void kq_scn3d_transform3d(kq_tscn3d* scene);

// ---- Display --------------------------------------------------------------------------------------

// Draws the scene for the frame (between the engine's begin and end of frame): camera and objects
// evaluated, culled, transformed and their faces handed to the face pipeline; the static and
// dynamic geometry through their back-end slots. Nothing without a scene or with an empty window.
void kq_scn3d_display(kq_tscn3d* scene);
// The per-object step of the display.
void kq_scn3d_displayobj3d(kq_tscn3d* scene, kq_tobj3d* object);
// The display's octree visit: with a null item a node test (-1 skip, 0 look inside, 1 take the
// subtree), with a face the face step (0). `user` is the display's walk record.
int kq_scn3d_displaycbk(void* item, void* user, float x, float y, float z, float halfx, float halfy, float halfz,
                        float radius);
// The display of a world's sector scene (its camera and count set by the world): objects reached
// through the sector's octree (in reverse array order without nodes) and octree nodes are also
// tested against the sector's portal window and occluders. The window's point and radius are not
// read.
void kq_scn3d_portaldisplay(kq_tscn3d* scene, kq_tworld3d* world, int sector, float x, float y, float z,
                            float radius);
// Its per-object step, its sector octree visit and its object octree visit (faces as the display).
void kq_scn3d_portaldisplayobj3d(kq_tscn3d* scene, kq_tobj3d* object, kq_tworld3d* world, int sector);
int kq_scn3d_portaldisplayobj3dcbk(void* item, void* user, float x, float y, float z, float halfx, float halfy,
                                   float halfz, float radius);
int kq_scn3d_portaldisplaycbk(void* item, void* user, float x, float y, float z, float halfx, float halfy,
                              float halfz, float radius);
// Blend flags: mix the camera keys, the object keys, the transformed points.
enum : int { KQ_SCN3D_BLENDCAMERA = 1, KQ_SCN3D_BLENDKEYS = 2, KQ_SCN3D_BLENDPOINTS = 4 };
// kq_scn3d_transform2d with the keys at a second count mixed in by the factor (0 the second
// count's pose, 1 the scene count's) and the points mixed into the previous pass's.
void kq_scn3d_blend2d(kq_tscn3d* scene, int count, float factor, int flags);
void kq_scn3d_blend2dobj3d(kq_tscn3d* scene, kq_tobj3d* object, int count, int flags, float factor);
// kq_scn3d_transform3d likewise; the camera flag is ignored.
void kq_scn3d_blend3d(kq_tscn3d* scene, int count, float factor, int flags);
void kq_scn3d_blend3dobj3d(kq_tscn3d* scene, kq_tobj3d* object, int count, int flags, float factor);
// Draws a scene whose points a 2d transform or blend already projected; no static geometry.
void kq_scn3d_displaytransform(kq_tscn3d* scene);
void kq_scn3d_displaytransformobj3d(kq_tscn3d* scene, kq_tobj3d* object);

// ---- Environment light ----------------------------------------------------------------------------

// Each component clamped to 0..255; a new colour marks every object for relighting.
void kq_scn3d_setenvlightcolor(kq_tscn3d* scene, float r, float g, float b);
// The lit colours of every object marked for relighting become its baked colours scaled by the
// environment light colour.
void kq_scn3d_resetlightuv(kq_tscn3d* scene);

// ---- Vertex lighting ------------------------------------------------------------------------------
// Light positions are in the space of the points an operation reads: camera space for the baked and
// per-frame lights, world space for the static ones. A null scene does nothing and gives 0.

struct kq_toctree;

// Both colours of every corner, all four bytes, to 0.
void kq_scn3d_clearlight(kq_tscn3d* scene);
// Baked colours plus the colour, clamped, hidden objects included.
void kq_scn3d_addambient(kq_tscn3d* scene, int r, int g, int b);
// Baked colours times the factors, clamped.
void kq_scn3d_mulambient(kq_tscn3d* scene, float r, float g, float b);
// A baked point light facing the corner normals (simple-light objects at half strength), with a
// progress window; 1 when it reached some object's sphere. Nothing for a radius below 0.1.
int kq_scn3d_addomni(kq_tscn3d* scene, int r, int g, int b, float x, float y, float z, float radius);
// The per-frame lights mark every object they change for the next kq_scn3d_resetlightuv. Sums are
// kept to 0..255.
void kq_scn3d_addambientdst(kq_tscn3d* scene, int r, int g, int b);
// Per-frame colour = baked colour times the factor in 1/256, for the objects not hidden.
void kq_scn3d_mulambientdst(kq_tscn3d* scene, int r, int g, int b);
// A point light on the camera-space points; 1 when some object was reached.
int kq_scn3d_addomnidst(kq_tscn3d* scene, int r, int g, int b, float x, float y, float z, float radius);
// The light as seen from the centre (direction and falloff) on every reached object.
int kq_scn3d_addparallelomnidst(kq_tscn3d* scene, int r, int g, int b, float cx, float cy, float cz, float x, float y,
                                float z, float radius);
// Static lights on the objects the camera sees, through the octree (null or empty: every object);
// the hit flag.
int kq_scn3d_addambientstatic(kq_tscn3d* scene, kq_toctree* octree, float camx, float camy, float camz,
                              kq_teng3dmatrix* matrix, int r, int g, int b, float x, float y, float z, float radius);
int kq_scn3d_addomnistatic(kq_tscn3d* scene, kq_toctree* octree, float camx, float camy, float camz,
                           kq_teng3dmatrix* matrix, int r, int g, int b, float x, float y, float z, float radius);
// Their octree visits: nodes the camera sees and the light reaches are entered, objects lit.
int kq_scn3d_addambientstaticcbk(void* item, void* user, float x, float y, float z, float sizex, float sizey,
                                 float sizez, float radius);
int kq_scn3d_addomnistaticcbk(void* item, void* user, float x, float y, float z, float sizex, float sizey,
                              float sizez, float radius);

// ---- Collision queries ----------------------------------------------------------------------------
// A body moved or placed against the scene's faces; 1 on a hit, which the engine's last-collision
// record then holds (type 5, object, face, contact point, normal). The src tests read the source
// points moved by the pivots through the face octrees, the dst tests the camera-space points of the
// last transform. Mask 0 takes the objects not hidden and their faces not blended, any other mask
// the objects whose collision id shares a bit with it. Object index -1 tests every object; another
// tests only that object's face of the face index, and an index outside them hits nothing. Outputs
// are written on a hit only, except the sphere's end position, which always receives the centre.

// The segment from (x, y, z) to the end position, widened by the radius: the end stops at the
// first face crossed, set back by the radius along the face normal.
int kq_scn3d_testcol3dcylindersrc(kq_tscn3d* scene, uint32_t mask, float x, float y, float z, float radius,
                                  float* endx, float* endy, float* endz, int32_t* obj3d, int32_t* face, float* normx,
                                  float* normy, float* normz);
int kq_scn3d_testcol3dcylinderdst(kq_tscn3d* scene, uint32_t mask, float x, float y, float z, float radius,
                                  float* endx, float* endy, float* endz, int32_t* obj3d, int32_t* face, float* normx,
                                  float* normy, float* normz);
// A sphere at (x, y, z) pushed out of every face it overlaps in turn; the end position receives the
// pushed centre. The src test takes a radius of at least 1.
int kq_scn3d_testcol3dspheresrc(kq_tscn3d* scene, uint32_t mask, float x, float y, float z, float radius,
                                float* endx, float* endy, float* endz, int32_t* obj3d, int32_t* face, float* normx,
                                float* normy, float* normz);
int kq_scn3d_testcol3dspheredst(kq_tscn3d* scene, uint32_t mask, float x, float y, float z, float radius,
                                float* endx, float* endy, float* endz, int32_t* obj3d, int32_t* face, float* normx,
                                float* normy, float* normz);
// The src tests reaching the objects through an octree of the scene's objects (a sector's); without
// nodes, or for one given object, the plain src tests.
int kq_scn3d_portaltestcol3dcylindersrc(kq_tscn3d* scene, kq_toctree* octree, uint32_t mask, float x, float y,
                                        float z, float radius, float* endx, float* endy, float* endz, int32_t* obj3d,
                                        int32_t* face, float* normx, float* normy, float* normz);
int kq_scn3d_portaltestcol3dspheresrc(kq_tscn3d* scene, kq_toctree* octree, uint32_t mask, float x, float y, float z,
                                      float radius, float* endx, float* endy, float* endz, int32_t* obj3d,
                                      int32_t* face, float* normx, float* normy, float* normz);
// Their octree visits: nodes near the body are entered, faces (or objects) tested; items answer 0.
int kq_scn3d_testcol3dcylindersrccbk(void* item, void* user, float x, float y, float z, float sizex, float sizey,
                                     float sizez, float radius);
int kq_scn3d_testcol3dspheresrccbk(void* item, void* user, float x, float y, float z, float sizex, float sizey,
                                   float sizez, float radius);
int kq_scn3d_portaltestcol3dcylindersrccbk(void* item, void* user, float x, float y, float z, float sizex,
                                           float sizey, float sizez, float radius);
int kq_scn3d_portaltestcol3dspheresrccbk(void* item, void* user, float x, float y, float z, float sizex, float sizey,
                                         float sizez, float radius);

// ---- Properties -----------------------------------------------------------------------------------
// The accessors take a scene; only getgeom, setgeom, updatenbmaxanim and printstatus accept null.

char* kq_scn3d_getname(kq_tscn3d* scene);
// At most 511 characters.
void kq_scn3d_setname(kq_tscn3d* scene, const char* name);
int kq_scn3d_getflag(kq_tscn3d* scene);
void kq_scn3d_setflag(kq_tscn3d* scene, int flags);
// The previous field is not freed.
void kq_scn3d_setfield(kq_tscn3d* scene, kq_tfield* field);
int kq_scn3d_getcameraspeed(kq_tscn3d* scene);
int kq_scn3d_getquaternspeed(kq_tscn3d* scene);
int kq_scn3d_getmorphspeed(kq_tscn3d* scene);
void kq_scn3d_setcameraspeed(kq_tscn3d* scene, int speed);
void kq_scn3d_setquaternspeed(kq_tscn3d* scene, int speed);
void kq_scn3d_setmorphspeed(kq_tscn3d* scene, int speed);
int kq_scn3d_getnbmaxanim(kq_tscn3d* scene);
// The longest of the objects' morph and key tracks and the camera track.
void kq_scn3d_updatenbmaxanim(kq_tscn3d* scene);
int kq_scn3d_getcount(kq_tscn3d* scene);
void kq_scn3d_setcount(kq_tscn3d* scene, int count);
void kq_scn3d_addcount(kq_tscn3d* scene, int delta);
// A track's frame: (count x speed) >> 16 in 32-bit unsigned arithmetic.
int kq_scn3d_getcameracount(kq_tscn3d* scene);
int kq_scn3d_getquaterncount(kq_tscn3d* scene);
int kq_scn3d_getmorphcount(kq_tscn3d* scene);
// The count that shows the frame: (frame << 16) / speed, 0 when the speed is 0.
void kq_scn3d_setcameracount(kq_tscn3d* scene, int frame);
void kq_scn3d_setquaterncount(kq_tscn3d* scene, int frame);
void kq_scn3d_setmorphcount(kq_tscn3d* scene, int frame);
void kq_scn3d_getcamera(kq_tscn3d* scene, float* x, float* y, float* z);
// Position and camera matrix from engine angles (masked to a turn); the static hardware camera
// follows when the engine draws static geometry; the profiler shows position and angles.
void kq_scn3d_setcamera(kq_tscn3d* scene, float x, float y, float z, int anglex, int angley, int anglez);
// Name, material count and the objects' face, triangle and point totals on the console.
void kq_scn3d_printstatus(kq_tscn3d* scene);

// ---- Objects --------------------------------------------------------------------------------------

// Lookups; a null scene or an index outside the arrays gives 0 or null.
int kq_scn3d_getnbobj3d(kq_tscn3d* scene);
kq_tobj3d* kq_scn3d_getindexedobj3d(kq_tscn3d* scene, int index);
// The object's index in the scene's array; 0 also for a null argument or another scene's object.
int kq_scn3d_getobj3dindex(kq_tscn3d* scene, kq_tobj3d* object);
// Makes the object a root: out of its parent's child list, at the end of the root list (once).
void kq_scn3d_unlinkobj3d(kq_tscn3d* scene, int index);

// ---- Hierarchy ------------------------------------------------------------------------------------
// An object with a parent is listed once in the parent's child list (in link order), a root once
// in the root list (in the order objects became roots), and no object is its own ancestor.

// The scene must not be null.
int kq_scn3d_getnbparentobj3d(kq_tscn3d* scene);
// The i-th root's object index; -1 outside the root list.
int kq_scn3d_getindexedparentobj3d(kq_tscn3d* scene, int index);
// The first object of that name, ignoring the case of A-Z; null when none. The scene must not be
// null.
kq_tobj3d* kq_scn3d_getnamedobj3d(kq_tscn3d* scene, const char* name);
// -1 for a null scene or an index outside the objects.
int kq_scn3d_getobj3dparent(kq_tscn3d* scene, int index);
// Index -1 stands for the root list.
int kq_scn3d_getobj3dnbchild(kq_tscn3d* scene, int index);
// The k-th child (index -1: the k-th root); -1 for a null scene, an index outside -1..count - 1 or
// k below 0; 0 for k past the list.
int kq_scn3d_getobj3dchild(kq_tscn3d* scene, int index, int k);
// 1 when b is an ancestor of a.
int kq_scn3d_isparentobj3d(kq_tscn3d* scene, int a, int b);
// Makes parent (-1: none) the parent of child, the child last in its list; a link that would make
// an object its own ancestor is refused.
void kq_scn3d_linkobj3d(kq_tscn3d* scene, int child, int parent);
// Turns every key below a root into an absolute key, parents before children. Key k of a parent
// of q keys is key k mod q; below a parent without keys the keys stay as they are.
void kq_scn3d_unhierarchyquatern(kq_tscn3d* scene);

// ---- Materials and objects ------------------------------------------------------------------------
// Inserting or removing cells of either array first runs every wrapper deleter of that array once.

struct kq_tbitmap;

// The scene owns the picture from here on: a material whose picture has its name (ignoring case)
// takes it, else a new one does; its index. A null scene frees the picture and answers 0.
int kq_scn3d_insertmaterial3d(kq_tscn3d* scene, kq_tbitmap* picture, int compression);
// Face slots at or above the index fall by one, not below 0.
void kq_scn3d_deletematerial3d(kq_tscn3d* scene, int index);
// The picture is freed when it has no place to go.
void kq_scn3d_replacematerial3d(kq_tscn3d* scene, kq_tbitmap* picture, int index);
// Removes every material no face slot names (whatever the channel count) that is no texture
// animation, renumbering the slots as deletions one by one would.
void kq_scn3d_purgematerial3d(kq_tscn3d* scene);
int kq_scn3d_getnbmaterial3d(kq_tscn3d* scene);
// The first material whose picture has that name, ignoring case. The scene must not be null.
kq_tmaterial3d* kq_scn3d_getnamedmaterial3d(kq_tscn3d* scene, const char* name);
// 0 also for a null argument or a record outside the array.
int kq_scn3d_getmaterial3dindex(kq_tscn3d* scene, kq_tmaterial3d* material);
// An empty object at the end, a root, its pivot at (x, y, z).
void kq_scn3d_insertobj3d(kq_tscn3d* scene, const char* name, float x, float y, float z);
// The object's children go to its parent; every index above it falls by one.
void kq_scn3d_deleteobj3d(kq_tscn3d* scene, int index);
// A face of new points from the polygon staged with kq_render_begin, _vertex and _mapchannel
// (read after kq_render_abort); nothing for fewer than 3 corners. The channel count is kept in
// 1..4; a null array reads as zeros; a non-zero flag makes the face double-sided.
void kq_scn3d_insertobj3dface(kq_tscn3d* scene, int index, int nbchannel, int effectchannel, int smoothinggroup,
                              const int* materials, const int* alphas, const int* reds, const int* greens,
                              const int* blues, const int* renders, int flag);
void kq_scn3d_insertobj3dsimpleface(kq_tscn3d* scene, int index, int effectchannel, int smoothinggroup, int material,
                                    int alpha, int red, int green, int blue, int render, int flag);

// ---- Geometry tools -------------------------------------------------------------------------------
// A null scene is ignored. The long ones show a progress window.

// Normals for the objects with a flag that needs them, none for the others.
void kq_scn3d_rebuildnormal(kq_tscn3d* scene);
// The clean-up before a scene is saved or used: empty objects and unused materials go (the
// placeholder "Nullpicture" comes when none is left), face modes, channel counts and material
// slots are brought into range, normals, spheres and octrees made consistent, the frame count
// recomputed. Afterwards every face mode is in 0..25. A scene the check already left without faces
// keeps its placeholder.
void kq_scn3d_check(kq_tscn3d* scene);
// Whether the scene is as the check leaves a scene without faces: no face, and its only material
// the placeholder. A purge would trade that placeholder for a new one and nothing else.
bool kq_scn3d_isplaceholderonly(const kq_tscn3d* scene);
// Turns transparent and alpha modes that their alpha byte or picture cannot use into plain ones
// and prints the number of corrections.
void kq_scn3d_cleanupfacematerial(kq_tscn3d* scene);
// Sorts the objects, then gives every object without keys or morph frames a face octree of the
// depth in the system field's "kestrune_octreedepth".
void kq_scn3d_insertoctree(kq_tscn3d* scene);
void kq_scn3d_deleteoctree(kq_tscn3d* scene);
// The item callback of a face octree; the user pointer is the object.
void* kq_scn3d_insertoctreecallback(float* e1, float* e2, float* e3, float* radius, int32_t* index, void* user, int mode,
                                    float px, float py, float pz);
// Sorts each object's faces, then the objects by their first face's channel-0 material and mode
// with the exchange sort (objects without faces stay); the hierarchy follows the records.
void kq_scn3d_sortobj3d(kq_tscn3d* scene);
// A copy sharing nothing with the source, without wrappers and without hardware geometry or
// display lists; the caller frees it with kq_scn3d_free.
kq_tscn3d* kq_scn3d_copy(kq_tscn3d* scene);
// Snaps every object's points onto earlier objects' points within the welding size, welds each
// object and deletes those left empty.
void kq_scn3d_weld(kq_tscn3d* scene);
// Camera, pivots, points and key positions times the factor; normals and rotations stay.
void kq_scn3d_scale(kq_tscn3d* scene, float factor);
kq_tmaterial3d* kq_scn3d_getindexedmaterial3d(kq_tscn3d* scene, int index);
// The scene's hardware geometry, null when none.
kq_tgeom* kq_scn3d_getgeom(const kq_tscn3d* scene);
void kq_scn3d_setgeom(kq_tscn3d* scene, kq_tgeom* geometry);
// The item callback of an object's face octree: the address of face index, null for a face the
// object does not hold.
void* kq_scn3d_updateoctreecallback(int32_t index, void* object);

// ---- Shapes and bounds ----------------------------------------------------------------------------
// A null scene is ignored.

// A new object with the six quads of a box of those half sizes round its pivot, welded, planar-mapped
// on every channel, then the scene checked.
void kq_scn3d_createbox(kq_tscn3d* scene, const char* name, int material, int render, int alpha, int red, int green,
                        int blue, float x, float y, float z, float hx, float hy, float hz);
// A new object of a latitude-longitude sphere of max(segments, 3) steps each way, triangles at both
// poles, sphere-mapped on every channel, then the scene checked.
void kq_scn3d_createsphere(kq_tscn3d* scene, const char* name, int segments, int material, int render, int alpha,
                           int red, int green, int blue, float x, float y, float z, float radius);
// The box of every point (pivot added) of the objects not hidden; all zero when there is none.
void kq_scn3d_calculatebox(kq_tscn3d* scene, float* minx, float* maxx, float* miny, float* maxy, float* minz,
                           float* maxz);
// The centre of that box and half its diagonal.
void kq_scn3d_calculatesphere(kq_tscn3d* scene, float* x, float* y, float* z, float* radius);

// ---- Animation tracks and camera keys ------------------------------------------------------------
// A null scene does nothing; the frame count is recomputed where said.

// Appends each object's tracks from the animation scene's objects of its name (ignoring case) at
// the frame, then its camera keys; refusals and warnings go to the console in red. Recomputed.
void kq_scn3d_insertanim(kq_tscn3d* scene, int frame, kq_tscn3d* animation);
// Frames start .. start + n - 1 of every track (camera keys only when all exist). Recomputed.
void kq_scn3d_deleteanim(kq_tscn3d* scene, int start, int n);
// Every key and morph frame and the camera keys. Recomputed.
void kq_scn3d_freeanim(kq_tscn3d* scene);
// Halves the three speeds, then, from 3 frames on, merges the frames pairwise (objects keep their
// first key) and answers 1.
int kq_scn3d_optimizeanim(kq_tscn3d* scene);
// Saves a copy whose objects are tetrahedra carrying the keys, without pictures; the scene stays.
void kq_scn3d_exportanim(kq_tscn3d* scene, const char* filename);
// The scene must not be null.
int kq_scn3d_getnbcameraanim(kq_tscn3d* scene);
// The source's camera keys before key index (0 .. key count). Recomputed.
void kq_scn3d_insertcameraanim(kq_tscn3d* scene, int index, kq_tscn3d* source);
// One key of the position and the three engine angles before key index. Not recomputed.
void kq_scn3d_insertcameraanimangle(kq_tscn3d* scene, int index, float x, float y, float z, int anglex, int angley,
                                    int anglez);
// Zeros outside the keys; the angles truncated toward zero.
void kq_scn3d_getcameraanimangle(kq_tscn3d* scene, int index, float* x, float* y, float* z, int32_t* anglex,
                                 int32_t* angley, int32_t* anglez);
// Not recomputed.
void kq_scn3d_freecameraanim(kq_tscn3d* scene);

// ---- Merging, duplication and splitting ----------------------------------------------------------

// Appends a copy of the source's objects (hierarchy renumbered), camera keys and the materials its
// faces use, matched by picture name; the receiving scene's object wrappers are released first.
// Nothing for a null scene or source, or a scene merged into itself.
void kq_scn3d_mergescn3d(kq_tscn3d* scene, kq_tscn3d* source);
// Appends a copy of object i without children, a sibling of it (its parent's last child) or a root.
void kq_scn3d_copyobj3d(kq_tscn3d* scene, int index);
// Splits object i into pieces of faces whose centres lie within the distance (above 1) of a seed's,
// appended as "<name>_exploded<n>"; the object keeps the last group.
void kq_scn3d_explodeobj3d(kq_tscn3d* scene, int index, float distance);

// ---- Mesh rewrites ------------------------------------------------------------------------------
// A null scene is ignored. Each ends by welding the scene.

// Every face of the objects without morph frames becomes a fan of triangles from its corner 0; an
// object's fans come in reverse order of its faces.
void kq_scn3d_trianglify(kq_tscn3d* scene);
// Removes, one per pass, the face of smallest longest edge whose every edge borders an optimisable
// face turned less than 60 degrees from it, until the target count or no change; then normals,
// check and the "Total face: " line. Nothing for a target below 2.
void kq_scn3d_optimizeface(kq_tscn3d* scene, int target);
// 1 when every edge of the face (closing edge included) is an edge of another face of the object,
// by point indices. The arguments are not checked.
int kq_scn3d_optimizefaceisfaceoptimizable(kq_tscn3d* scene, int object, int face);
// Joins faces of an object that share an edge, agree in channels and lie in nearly one plane into
// one polygon (mode 1: also across any edge of two flat faces, rotating a failed join).
void kq_scn3d_ngonify(kq_tscn3d* scene, int mode);

// ---- Files ----------------------------------------------------------------------------------------

// Reads the first "SCEN" chunk from start within end bytes of the open file or chunk, closing it
// again; a damaged or refused scene gives null (reported on the console) and nothing is left open.
// The scene comes back complete and not installed.
kq_tscn3d* kq_scn3d_loadchunck(int handle, int end, int start);
// Cleans the scene (kq_scn3d_check), then appends one "SCEN" chunk; an empty one for null.
void kq_scn3d_savechunck(kq_tscn3d* scene, int handle);
// A scene file (".scn", or ".anm" for animations); a scene without name takes the file's.
kq_tscn3d* kq_scn3d_load(const char* filename);
// Replaces the file whole; a failed write leaves the old file and prints one line.
void kq_scn3d_save(kq_tscn3d* scene, const char* filename);

int kq_scn3d_ginstall(kq_tgel* gel);


class kq_obj3d;

// The object layer's view of a scene: made on demand, registered in the record and deleted by the
// record's owner, never by its user.
class kq_scn3d {
public:
    explicit kq_scn3d(kq_tscn3d* record);
    ~kq_scn3d() = default;
    static void* operator new(size_t size);
    static void operator delete(void* block);
    static void deleteclass(void* wrapper);

    kq_tscn3d* getbaseclass() { return scene; }
    // Null when the file does not load.
    static kq_scn3d* load(const char* filename);
    // Frees the record, and with it this wrapper.
    void free() { kq_scn3d_free(scene); }
    int getnbobj3d() { return kq_scn3d_getnbobj3d(scene); }
    kq_obj3d* getindexedobj3d(int index);
    kq_obj3d* getnamedobj3d(const char* name);
    void clearlight() { kq_scn3d_clearlight(scene); }
    void addambient(int r, int g, int b) { kq_scn3d_addambient(scene, r, g, b); }
    int getquaternspeed() { return kq_scn3d_getquaternspeed(scene); }
    void setquaternspeed(int speed) { kq_scn3d_setquaternspeed(scene, speed); }

private:
    kq_tscn3d* scene;
};
