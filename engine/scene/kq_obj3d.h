// The objects of a 3D scene: the object record with its faces and face corners, its flags and
// accessors, mesh editing, point normals, animation keys and morph frames, and the mesh tools.
// Objects live by value in their scene's object array, so a pointer to one lasts until the array
// is resized.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/kq_math.h"
#include "engine/core/kq_parentclass.h"
#include "engine/scene/kq_octree.h"

struct kq_tfield;
struct kq_tgel;
struct kq_tscn3d;

// ---- Flags word ----------------------------------------------------------------------------------

enum : uint32_t {
    KQ_OBJ3D_SPRITE = 0x1,
    KQ_OBJ3D_HIDDEN = 0x2,
    KQ_OBJ3D_FORCENORMAL = 0x4,
    KQ_OBJ3D_ENVLIGHT = 0x8,
    KQ_OBJ3D_ENVMAP = 0x10,
    KQ_OBJ3D_REFMAP = 0x20,
    KQ_OBJ3D_ABSMAP = 0x40,
    KQ_OBJ3D_SMOOTHLIGHT = 0x80,
    KQ_OBJ3D_SIMPLELIGHT = 0x100,
    KQ_OBJ3D_LOD = 0x200,
    KQ_OBJ3D_ANIMTEXTURE = 0x400,
    KQ_OBJ3D_CROSSX = 0x800,
    KQ_OBJ3D_CROSSY = 0x1000,
    KQ_OBJ3D_CROSSZ = 0x2000,
    KQ_OBJ3D_VISIBLE = 0x4000,
    KQ_OBJ3D_DRAWN = 0x8000,
    KQ_OBJ3D_LIGHTCHANGED = 0x10000,
    KQ_OBJ3D_UVCHANGED = 0x20000,
    KQ_OBJ3D_STATICGEOM = 0x40000,
    KQ_OBJ3D_DYNAMICGEOM = 0x80000,
    KQ_OBJ3D_FASTGEOM = 0x100000,
    KQ_OBJ3D_MARKER = 0x80000000u,
    // Any of these selects shared-vertex behaviour; the second set needs vertex normals.
    KQ_OBJ3D_SHAREDVERTEXMASK = 0x1fc,
    KQ_OBJ3D_NORMALMASK = 0x7c,
};

// Face flags.
enum : uint32_t {
    KQ_OBJ3DFACE_DOUBLESIDED = 0x1,
    KQ_OBJ3DFACE_BLENDED = 0x2,
};

constexpr int KQ_OBJ3D_NAMESIZE = 64;
constexpr int KQ_OBJ3D_NBCHANNEL = 4;
// Render modes run from 0 to this.
constexpr int KQ_OBJ3D_MAXRENDER = 25;
// Texture coordinates are kept within +-this.
constexpr float KQ_OBJ3D_MAXCOORDMAP = 65535.0f;
// A z limit at or below this means none.
constexpr int KQ_OBJ3D_MINZLIMIT = 16;

// ---- Records -------------------------------------------------------------------------------------

struct kq_tobj3dpoint {
    float x, y, z;
};

// A face's corners are the consecutive corner records first .. first + count - 1.
struct kq_tobj3dface {
    uint32_t flags;                                   // KQ_OBJ3DFACE_
    uint16_t nbpointface;                             // corner count
    uint8_t nbchannel;                                // texture channels, 1 to 4
    uint8_t effectchannel;                            // 0 to 3
    uint16_t smoothinggroup;                          // bit mask
    uint8_t render[KQ_OBJ3D_NBCHANNEL];               // render mode per channel, 0 to 25
    uint8_t color[KQ_OBJ3D_NBCHANNEL][4];             // per channel: alpha, red, green, blue
    int32_t sortdepth;                                // written per frame by the display
    int32_t firstpointface;                           // index of the first corner record
    int32_t material[KQ_OBJ3D_NBCHANNEL];             // into the owning scene's material array
};
static_assert(sizeof(kq_tobj3dface) == 56, "a face is 56 bytes");

struct kq_tobj3dpointface {
    uint32_t point;                    // index of the corner's point in the object's point arrays
    uint8_t color[4];                  // baked colour: alpha, red, green, blue
    uint8_t colordst[4];               // lit colour of the current frame, same order
    float u[KQ_OBJ3D_NBCHANNEL];       // per channel; 256 spans the texture once
    float v[KQ_OBJ3D_NBCHANNEL];
};
static_assert(sizeof(kq_tobj3dpointface) == 44, "a face corner is 44 bytes");

struct kq_tobj3d {
    char name[KQ_OBJ3D_NAMESIZE];      // first: a pointer to the object is a pointer to its name
    uint32_t flags;                    // KQ_OBJ3D_
    void* parentclass;                 // the wrapper, or null
    kq_tparenthook deleteclass;        // run with the wrapper when the object is released
    kq_tfield* field;                  // user properties, or null
    kq_tscn3d* scene;                  // the owner, set by kq_obj3d_makepointer
    int32_t parent;                    // index of the parent object, -1 for none
    int32_t nbchild;
    int32_t* child;                    // indices of the children
    uint32_t collisionid;              // matched against a collision test's mask
    int32_t zlimit;                    // KQ_OBJ3D_MINZLIMIT or less: none
    float posx, posy, posz;            // pivot: the object's position in its scene
    float spherex, spherey, spherez;   // bounding-sphere centre, relative to the pivot
    float sphere;                      // its radius
    float sizex, sizey, sizez;         // half the box extents plus 0.5
    float spheredstx, spheredsty, spheredstz;  // camera-space sphere centre of the frame
    uint32_t count;                    // evaluated count, 16.16
    float posdstx, posdsty, posdstz;   // camera-space position of the frame
    int32_t nbpoint;
    kq_tobj3dpoint* pointsrc;          // source points, relative to the pivot
    kq_tobj3dpoint* pointdst3d;        // camera-space points of the frame
    kq_tobj3dpoint* pointdst2d;        // projected points: screen x, y, camera depth
    int32_t nbnormal;                  // 0 or the point count
    kq_tobj3dpoint* normalsrc;
    kq_tobj3dpoint* normaldst;         // camera-space normals of the frame
    int32_t nbface;
    kq_tobj3dface* face;
    int32_t nbpointface;
    kq_tobj3dpointface* pointface;
    int32_t nbquatern;
    kq_teng3dquatern* quatern;         // key k for frame k
    int32_t nbmorph;                   // morph frames
    int32_t nbmorphpoint;              // frames x points cells, frame after frame
    kq_tobj3dpoint* morphpoint;
    int32_t nbmorphnormal;
    kq_tobj3dpoint* morphnormal;
    kq_teng3dmatrix matrix;            // rotation from the keys
    kq_teng3dmatrix matrixdst;         // the camera matrix the point transforms use
    float absposx, absposy, absposz;   // placement in scene space
    kq_teng3dmatrix absmatrix;
    kq_toctree octree;                 // of the faces; all zero when none
    // What kq_obj3d_makepointer sized the frame arrays for (memory only): the per-frame accessors
    // stay inside them even when points were added since.
    int32_t nbpointdst;
    int32_t nbnormaldst;
};
static_assert(offsetof(kq_tobj3d, name) == 0, "the object's address is its name");

// ---- Flags and accessors -------------------------------------------------------------------------

// Empties the object's octree and releases the octree's wrapper: every edit that moves or removes
// points or faces does this first.
void kq_obj3d_dropoctree(kq_tobj3d* object);

// Whether a walk of the object's face octree meets the face for the first time (kq_octree_mark).
inline bool kq_obj3d_markface(uint64_t* marks, const kq_tobj3d* object, const kq_tobj3dface* face)
{
    return kq_octree_mark(marks, face - object->face, object->nbface);
}

void kq_obj3d_setsprite(kq_tobj3d* object);
void kq_obj3d_resetsprite(kq_tobj3d* object);
int kq_obj3d_issprite(const kq_tobj3d* object);
void kq_obj3d_hide(kq_tobj3d* object);
void kq_obj3d_unhide(kq_tobj3d* object);
int kq_obj3d_ishided(const kq_tobj3d* object);
// The script form reads a second argument and leaves it unused.
void kq_obj3d_setforcenormal(kq_tobj3d* object);
int kq_obj3d_getforcenormal(kq_tobj3d* object);
void kq_obj3d_setenvlight(kq_tobj3d* object);
void kq_obj3d_unsetenvlight(kq_tobj3d* object);
int kq_obj3d_getenvlight(kq_tobj3d* object);
void kq_obj3d_setenvmap(kq_tobj3d* object);
void kq_obj3d_unsetenvmap(kq_tobj3d* object);
int kq_obj3d_getenvmap(kq_tobj3d* object);
void kq_obj3d_setrefmap(kq_tobj3d* object);
void kq_obj3d_unsetrefmap(kq_tobj3d* object);
int kq_obj3d_getrefmap(kq_tobj3d* object);
void kq_obj3d_setabsmap(kq_tobj3d* object);
void kq_obj3d_unsetabsmap(kq_tobj3d* object);
int kq_obj3d_getabsmap(kq_tobj3d* object);
void kq_obj3d_setsmoothlight(kq_tobj3d* object);
void kq_obj3d_unsetsmoothlight(kq_tobj3d* object);
int kq_obj3d_getsmoothlight(kq_tobj3d* object);
void kq_obj3d_setsimplelight(kq_tobj3d* object);
void kq_obj3d_unsetsimplelight(kq_tobj3d* object);
int kq_obj3d_getsimplelight(kq_tobj3d* object);
// Value 0 clears the level-of-detail bit, any other sets it.
void kq_obj3d_setlod(kq_tobj3d* object, int value);
int kq_obj3d_getlod(kq_tobj3d* object);
int kq_obj3d_isdisplay(const kq_tobj3d* object);
int kq_obj3d_isdynamiclightset(const kq_tobj3d* object);
int kq_obj3d_isdynamicuvset(const kq_tobj3d* object);
void kq_obj3d_setstaticgeom(kq_tobj3d* object);
void kq_obj3d_unsetstaticgeom(kq_tobj3d* object);
int kq_obj3d_isstaticgeom(const kq_tobj3d* object);
void kq_obj3d_setdynamicgeom(kq_tobj3d* object);
void kq_obj3d_unsetdynamicgeom(kq_tobj3d* object);
int kq_obj3d_isdynamicgeom(const kq_tobj3d* object);
void kq_obj3d_setfastgeom(kq_tobj3d* object);
void kq_obj3d_unsetfastgeom(kq_tobj3d* object);
int kq_obj3d_isfastgeom(const kq_tobj3d* object);
void kq_obj3d_setmarker(kq_tobj3d* object);
void kq_obj3d_resetmarker(kq_tobj3d* object);
int kq_obj3d_ismarker(const kq_tobj3d* object);

// Value accessors: a null object gives 0 (null for pointers) and writes 0.0 to each output.
char* kq_obj3d_getname(kq_tobj3d* object);
// The text cut to its first 63 characters.
void kq_obj3d_setname(kq_tobj3d* object, const char* name);
kq_tfield* kq_obj3d_getfield(kq_tobj3d* object);
// The previous field is not freed.
void kq_obj3d_setfield(kq_tobj3d* object, kq_tfield* field);
void kq_obj3d_getpos(kq_tobj3d* object, float* x, float* y, float* z);
// Moves the pivot and with it the whole mesh; the octree is dropped.
void kq_obj3d_setpos(kq_tobj3d* object, float x, float y, float z);
float kq_obj3d_getsphere(kq_tobj3d* object);
void kq_obj3d_getspherepos(kq_tobj3d* object, float* x, float* y, float* z);
void kq_obj3d_getsize(kq_tobj3d* object, float* x, float* y, float* z);
void kq_obj3d_getposdst(kq_tobj3d* object, float* x, float* y, float* z);
void kq_obj3d_getsphereposdst(kq_tobj3d* object, float* x, float* y, float* z);
kq_teng3dmatrix* kq_obj3d_getmatrix(kq_tobj3d* object);
void kq_obj3d_getabspos(kq_tobj3d* object, float* x, float* y, float* z);
kq_teng3dmatrix* kq_obj3d_getabsmatrix(kq_tobj3d* object);
uint32_t kq_obj3d_getcollisionid(kq_tobj3d* object);
void kq_obj3d_setcollisionid(kq_tobj3d* object, uint32_t id);
int kq_obj3d_getzlimit(kq_tobj3d* object);
// Values of KQ_OBJ3D_MINZLIMIT or less store 0.
void kq_obj3d_setzlimit(kq_tobj3d* object, int value);
// The box of every source and morph point, pivot added.
void kq_obj3d_calculatebox(kq_tobj3d* object, float* minx, float* maxx, float* miny, float* maxy, float* minz,
                           float* maxz);

// ---- Mesh editing --------------------------------------------------------------------------------
// An index outside its range, or a null object, changes nothing and reads as 0.

// Appends a point; octree, normals, morph frames and frame arrays stay as they are.
void kq_obj3d_insertpoint(kq_tobj3d* object, float x, float y, float z);
// Removes the point, every face using it, its morph cells and its normal.
void kq_obj3d_deletepoint(kq_tobj3d* object, int point);
int kq_obj3d_getnbpoint(kq_tobj3d* object);
void kq_obj3d_getpointsrc3d(kq_tobj3d* object, int point, float* x, float* y, float* z);
void kq_obj3d_setpointsrc3d(kq_tobj3d* object, int point, float x, float y, float z);
void kq_obj3d_getpointdst3d(kq_tobj3d* object, int point, float* x, float* y, float* z);
void kq_obj3d_setpointdst3d(kq_tobj3d* object, int point, float x, float y, float z);
void kq_obj3d_getpointdst2d(kq_tobj3d* object, int point, float* x, float* y, float* z);
void kq_obj3d_setpointdst2d(kq_tobj3d* object, int point, float x, float y, float z);
void kq_obj3d_getnormalsrc(kq_tobj3d* object, int point, float* x, float* y, float* z);
void kq_obj3d_setnormalsrc(kq_tobj3d* object, int point, float x, float y, float z);
void kq_obj3d_getnormaldst(kq_tobj3d* object, int point, float* x, float* y, float* z);
void kq_obj3d_setnormaldst(kq_tobj3d* object, int point, float x, float y, float z);

int kq_obj3d_getnbtriangle(kq_tobj3d* object);
// Appends the triangle (a, b, c): one white channel of mode 2 and material 0.
void kq_obj3d_insertface(kq_tobj3d* object, int a, int b, int c);
void kq_obj3d_deleteface(kq_tobj3d* object, int face);
int kq_obj3d_getnbface(kq_tobj3d* object);
int kq_obj3d_getfacerender(kq_tobj3d* object, int face, int channel);
// Channel 0 also sets the face's blended bit from the mode.
void kq_obj3d_setfacerender(kq_tobj3d* object, int face, int channel, int mode);
int kq_obj3d_getfacenbchannel(kq_tobj3d* object, int face);
// New channels take the coordinates of the last old one.
void kq_obj3d_setfacenbchannel(kq_tobj3d* object, int face, int count);
int kq_obj3d_getfaceeffectchannel(kq_tobj3d* object, int face);
void kq_obj3d_setfaceeffectchannel(kq_tobj3d* object, int face, int channel);
int kq_obj3d_getfacesmoothinggroup(kq_tobj3d* object, int face);
void kq_obj3d_setfacesmoothinggroup(kq_tobj3d* object, int face, int group);
void kq_obj3d_getfacecolor(kq_tobj3d* object, int face, int channel, int32_t* a, int32_t* r, int32_t* g, int32_t* b);
void kq_obj3d_setfacecolor(kq_tobj3d* object, int face, int channel, int a, int r, int g, int b);
int kq_obj3d_getfacematerial(kq_tobj3d* object, int face, int channel);
void kq_obj3d_setfacematerial(kq_tobj3d* object, int face, int channel, int index);
uint32_t kq_obj3d_getfaceflag(kq_tobj3d* object, int face);
void kq_obj3d_setfaceflag(kq_tobj3d* object, int face, uint32_t flags);
void kq_obj3d_getfacecenter(kq_tobj3d* object, int face, float* x, float* y, float* z);

// Removes one corner; a face may be left with fewer than three.
void kq_obj3d_deletefacepoint(kq_tobj3d* object, int face, int corner);
int kq_obj3d_getnbpointface(kq_tobj3d* object, int face);
// The corner's position in the scene (point plus pivot).
void kq_obj3d_getpointface(kq_tobj3d* object, int face, int corner, float* x, float* y, float* z);
int kq_obj3d_getpointfaceindex(kq_tobj3d* object, int face, int corner);
void kq_obj3d_getpointfacecoordmap(kq_tobj3d* object, int face, int channel, int corner, float* u, float* v);
void kq_obj3d_setpointfacecoordmap(kq_tobj3d* object, int face, int channel, int corner, float u, float v);
void kq_obj3d_getpointfacecolor(kq_tobj3d* object, int face, int corner, int32_t* a, int32_t* r, int32_t* g,
                                int32_t* b);
void kq_obj3d_setpointfacecolor(kq_tobj3d* object, int face, int corner, int a, int r, int g, int b);

// ---- Point normals -------------------------------------------------------------------------------

// One unit normal per point and per morph-frame point, averaged over the fan triangles of the faces
// using it.
void kq_obj3d_makenormpts(kq_tobj3d* object);
void kq_obj3d_deletenormpts(kq_tobj3d* object);

// ---- Animation keys and morph frames -------------------------------------------------------------

void kq_obj3d_insertanim(kq_tobj3d* object, int at, kq_tobj3d* source);
void kq_obj3d_deleteanim(kq_tobj3d* object, int at, int count);
void kq_obj3d_freeanim(kq_tobj3d* object);
void kq_obj3d_insertquaternanim(kq_tobj3d* object, int at, const kq_teng3dquatern* key);
void kq_obj3d_deletequaternanim(kq_tobj3d* object, int at);
void kq_obj3d_freequaternanim(kq_tobj3d* object);
int kq_obj3d_getnbquaternanim(kq_tobj3d* object);
// An all-zero key for an index outside the keys.
void kq_obj3d_getindexedquaternanim(kq_tobj3d* object, int at, kq_teng3dquatern* key);
void kq_obj3d_setindexedquaternanim(kq_tobj3d* object, int at, const kq_teng3dquatern* key);
// Inserts an all-zero frame.
void kq_obj3d_insertmorphanim(kq_tobj3d* object, int at);
// The source's points (and normals) as a frame; -1 for a null object or another point count.
int kq_obj3d_insertmorphanimobj3d(kq_tobj3d* object, int at, kq_tobj3d* source);
void kq_obj3d_deletemorphanim(kq_tobj3d* object, int at, int count);
void kq_obj3d_freemorphanim(kq_tobj3d* object);
int kq_obj3d_getnbmorphanim(kq_tobj3d* object);
void kq_obj3d_getindexedmorphanim(kq_tobj3d* object, int frame, int point, float* x, float* y, float* z);
void kq_obj3d_setindexedmorphanim(kq_tobj3d* object, int frame, int point, float x, float y, float z);

// ---- Per-frame transforms -----------------------------------------------------------------------
// Each fills a batch transform record from the object (its camera matrix and camera-space position)
// and the engine (projection centre and factor) and hands it to the driver's operation of the same
// verb. A sprite is only translated and its normals copied. Work arrays sized for other counts than
// the object's are remade first.

void kq_obj3d_rotatepts2d(kq_tobj3d* object);
void kq_obj3d_rotateblendpts2d(kq_tobj3d* object, float blend);
void kq_obj3d_rotatepts3d(kq_tobj3d* object);
void kq_obj3d_rotateblendpts3d(kq_tobj3d* object, float blend);
void kq_obj3d_rotatenormpts(kq_tobj3d* object);
void kq_obj3d_rotateblendnormpts(kq_tobj3d* object, float blend);
// The source points (and normals) between two morph frames chosen by the object's count; frames
// that do not cover the current point count are left alone.
void kq_obj3d_morph(kq_tscn3d* scene, kq_tobj3d* object);
// 0 when the bounding sphere may be seen, -1 when it is culled; rewrites the clip flags 0x800,
// 0x1000 and 0x2000. The scene is not read.
int kq_obj3d_checksphere(kq_tscn3d* scene, kq_tobj3d* object);

// ---- Environment lighting and mapping --------------------------------------------------------------
// Per corner from the point normals. The mappings write the face's effect channel (at most its last
// channel); corners whose point has no normal are skipped.

// Lit colour = |camera-space normal z| times the scene's environment light, saturated at 255.
void kq_obj3d_envlight(kq_tscn3d* scene, kq_tobj3d* object);
// 127 + 127 times the camera-space normal's x and y.
void kq_obj3d_envmap(kq_tscn3d* scene, kq_tobj3d* object);
// The camera-to-point direction reflected on the world normal, two of its components by the
// normal's dominant axis.
void kq_obj3d_refmap(kq_tscn3d* scene, kq_tobj3d* object);
// 127 + 127 times the world normal's x, 127 - 127 times its y.
void kq_obj3d_absmap(kq_tscn3d* scene, kq_tobj3d* object);
// Texture-flip channels step to the next material of their ring when the integer part of count
// times speed changed since the last display; material indices outside the scene are left alone.
void kq_obj3d_animtexture(kq_tscn3d* scene, kq_tobj3d* object);

// ---- Texture mapping -----------------------------------------------------------------------------
// Channel 0 to 3 maps that channel; any other value maps all four alike. Positions are the corners'
// points plus the pivot.

// Planar mapping face by face, one unit of scene space per unit of texture coordinate.
void kq_obj3d_facemap(kq_tobj3d* object, int channel);
// Box mapping: every corner lands in 0..255 over the object's box (0 on an axis without extent).
void kq_obj3d_cubemap(kq_tobj3d* object, int channel);
// From the point normals: 128 + 127 times the normal's x and y. An object without normals gets
// them for the mapping only.
void kq_obj3d_spheremap(kq_tobj3d* object, int channel);

// ---- Face order and light smoothing --------------------------------------------------------------

// 1 when face a comes after face b: by channel-0 material (signed), then channel-0 render mode.
int kq_obj3d_sortfacecb(const kq_tobj3dface* a, const kq_tobj3dface* b);
// Stable sort of the faces by kq_obj3d_sortfacecb; the corners stay with their faces and the
// octree is dropped.
void kq_obj3d_sortface(kq_tobj3d* object);
// Each corner's baked colour becomes the mean over the coincident corners (within the welding size)
// of faces sharing a smoothing group, in this object and the scene's overlapping ones; a corner
// that has an earlier such corner takes its colour whole. Only objects with one of the bits 0x1fc,
// and only the scene's own objects, are smoothed.
void kq_obj3d_smoothlight(kq_tscn3d* scene, kq_tobj3d* object);

// ---- Face normals and inside tests ---------------------------------------------------------------

// The unit normal at a face corner: the stored point normal when the object has normals, else from
// the fan triangles next to the corner's point (on every face using it when the object has one of
// the bits 0x1fc); (0, -0.9999, 0) when degenerate, (0, 0, 0) for an index out of range.
void kq_obj3d_getnormalfacepoint(kq_tobj3d* object, int face, int corner, float* x, float* y, float* z);
// The mean of the corner normals, unit; (0, -0.9999, 0) when degenerate or out of range.
void kq_obj3d_getnormalface(kq_tobj3d* object, int face, float* x, float* y, float* z);
// 1 when the segment p0-p1 counts as inside the solid the faces enclose: with samples -1 only p1 is
// tested, with 0 either end, with n > 0 either end or all n points between them together.
int kq_obj3d_testcol3dinsidesrc(kq_tobj3d* object, int samples, float x0, float y0, float z0, float x1, float y1,
                                float z1);
// The same on the current frame's camera-space points.
int kq_obj3d_testcol3dinsidedst(kq_tobj3d* object, int samples, float x0, float y0, float z0, float x1, float y1,
                                float z1);

// ---- Mesh tools ----------------------------------------------------------------------------------

// Bounding sphere and size from the box of every source and morph point.
void kq_obj3d_makesphere(kq_tobj3d* object);
// The owner, cleared frame arrays sized for the current counts, and the octree's item pointers.
void kq_obj3d_makepointer(kq_tobj3d* object, kq_tscn3d* scene);
// Merges points closer than the welding size and removes what degenerates.
void kq_obj3d_weld(kq_tobj3d* object);
// Moves b's points lying within the welding size of one of a's onto it.
void kq_obj3d_snapobj3d(kq_tobj3d* a, kq_tobj3d* b);
void kq_obj3d_scale(kq_tobj3d* object, float factor);
// The pivot moves, the mesh stays where it is in the scene.
void kq_obj3d_changepivot(kq_tobj3d* object, float x, float y, float z);
void kq_obj3d_centerpivot(kq_tobj3d* object);
// The same on x and z; y goes to the box's top.
void kq_obj3d_centerpivoty(kq_tobj3d* object);
void* kq_obj3d_getparentclass(kq_tobj3d* object);
void kq_obj3d_setparentclass(kq_tobj3d* object, void* parentclass, kq_tparenthook deleter);

int kq_obj3d_ginstall(kq_tgel* gel);

// The object layer's view of an object: made on demand, registered in the record and deleted by
// the record's owner, never by its user.
class kq_obj3d {
public:
    explicit kq_obj3d(kq_tobj3d* record);
    ~kq_obj3d() = default;
    static void* operator new(size_t size);
    static void operator delete(void* block);
    // The record's release hook; a null wrapper is ignored.
    static void deleteclass(void* wrapper);

    kq_tobj3d* getbaseclass() { return object; }
    char* getname() { return kq_obj3d_getname(object); }
    void getpos(float* x, float* y, float* z) { kq_obj3d_getpos(object, x, y, z); }
    void getabspos(float* x, float* y, float* z) { kq_obj3d_getabspos(object, x, y, z); }
    int getnbpoint() { return kq_obj3d_getnbpoint(object); }
    void getnormalsrc(int point, float* x, float* y, float* z) { kq_obj3d_getnormalsrc(object, point, x, y, z); }
    void setnormalsrc(int point, float x, float y, float z) { kq_obj3d_setnormalsrc(object, point, x, y, z); }

private:
    kq_tobj3d* object;
};
