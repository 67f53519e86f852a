// Worlds: the static geometry of a level as sectors, each a whole scene with an octree over its
// objects, joined by portals and narrowed by occluders. All sectors share the world's material list,
// so a picture used in several sectors is held once, by the world. Every level is a world file
// ("WRLD") whose user chunk holds the level itself.
//
// Operations tolerate a null world: they answer 0 (null) or do nothing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/kq_math.h"
#include "engine/core/kq_parentclass.h"
#include "engine/scene/kq_octree.h"

struct kq_tgel;
struct kq_tmaterial3d;
struct kq_tobj3d;
struct kq_tscn3d;
struct kq_tskin;
struct kq_txarray;

// Bits of kq_tworld3d::flags.
enum : uint32_t {
    KQ_WORLD3D_NOSTATICGEOM = 0x1,        // sector scenes get no static hardware geometry
    KQ_WORLD3D_NODYNAMICGEOM = 0x2,       // nor dynamic hardware geometry
    KQ_WORLD3D_MATERIALINSTALLED = 0x4,   // the shared list is loaded into the renderer
    KQ_WORLD3D_INSTALLED = 0x8,
};

// Bits of kq_tworld3dsector::flags, read by lights, actors and particles between two frames.
enum : uint32_t {
    KQ_WORLD3DSECTOR_REACHED = 0x1,  // drawn, or seen through a portal without being drawn
    KQ_WORLD3DSECTOR_DRAWN = 0x2,    // drawn in the last frame
};

// Bits of kq_tworld3dportal::flags; neither is stored in files.
enum : uint32_t {
    KQ_WORLD3DPORTAL_LOCKED = 0x1,   // never crossed
    KQ_WORLD3DPORTAL_CROSSED = 0x2,  // crossed in the current frame's walk
};

enum : int32_t {
    KQ_WORLD3DOCCLUDER_SPHERE = 0,
    KQ_WORLD3DOCCLUDER_BOX = 1,
};

struct kq_tworld3dportal {
    uint32_t flags;   // KQ_WORLD3DPORTAL_
    int32_t target;   // the sector behind the portal
    int32_t obj3d;    // the portal's object in its own sector's scene: its name and sphere
};

struct kq_tworld3doccluder {
    int32_t type;                 // KQ_WORLD3DOCCLUDER_
    float posx, posy, posz;
    float radius;
    float sizex, sizey, sizez;
    // Derived each frame from the values above (memory only).
    uint32_t state;               // 1: active this frame
    float projx, projy, projdepth, projradius;
    float projxmin, projxmax, projymin, projymax, projdepthmin, projdepthmax;  // box occluders
};

struct kq_tworld3dsector {
    uint32_t flags;               // KQ_WORLD3DSECTOR_
    kq_tscn3d* scene;             // owned by the world; its materials' pictures are the world's
    kq_toctree octree;            // over the scene's objects
    int32_t nbportal;
    kq_tworld3dportal* portal;
    kq_txarray* occluder;         // cells kq_tworld3doccluder, or null for none
    // The sphere of the portal through which the sector was last entered; radius 0: the whole screen.
    float windowx, windowy, windowz, windowradius;
};

struct kq_tworld3d {
    char name[512];               // first: the world's address is its name
    void* parentclass;            // the wrapper, or null
    kq_tparenthook deleteclass;   // run with the wrapper when the world is freed
    uint32_t flags;               // KQ_WORLD3D_
    int32_t nbmaterial;
    kq_tmaterial3d* material;     // the shared list, one material per picture name
    int32_t currentsector;        // the sector holding the camera, -1 none
    int32_t nbsector;
    kq_tworld3dsector* sector;
    int32_t count;                // 16.16 animation count handed to each sector drawn
    float cameraposx, cameraposy, cameraposz;
    int32_t cameraanglex, cameraangley, cameraanglez;  // engine angles, 0..8191
    kq_teng3dmatrix cameramatrix;
    void* userptr;                // the level, not owned
    int32_t userdatasize;
    void* userdata;               // owned: the file's user chunk when no reader took it
    int32_t displaynesting;
    kq_txarray* skin;             // scene pointers of the installed skins, while installed
};
static_assert(offsetof(kq_tworld3d, name) == 0, "the world's address is its name");

// The level runtime's user chunk: the reader is called with the "USER" chunk open for reading
// (handle, limit, start 0), the writer with it open for writing.
using kq_tworld3dreader = int (*)(kq_tworld3d* world, int handle, int limit, int start);
using kq_tworld3dwriter = int (*)(kq_tworld3d* world, int handle);

// ---- Record ---------------------------------------------------------------------------------------

// One sector "sector_null" whose only object is a hidden cube 65534 units wide: nothing is drawn.
kq_tworld3d* kq_world3d_createemptyworld3d();
// Sectors with their scenes, octrees, portals and occluders, the materials with their pictures and
// the user data block go, every wrapper's deleter runs once. The skin list is uninstall's.
void kq_world3d_free(kq_tworld3d* world);
// A cleared world of that name (at most 511 characters).
kq_tworld3d* kq_world3d_new(const char* name);
void* kq_world3d_getparentclass(kq_tworld3d* world);
void kq_world3d_setparentclass(kq_tworld3d* world, void* parentclass, kq_tparenthook deleter);
// The world itself: its first field is its name.
char* kq_world3d_getname(kq_tworld3d* world);
void kq_world3d_setname(kq_tworld3d* world, const char* name);
void kq_world3d_setuserptr(kq_tworld3d* world, void* pointer);
void* kq_world3d_getuserptr(kq_tworld3d* world);
// The world owns the block from here on; the old block is freed unless it is the same one.
void kq_world3d_setuserdata(kq_tworld3d* world, int size, void* data);
void kq_world3d_getuserdata(kq_tworld3d* world, int32_t* size, void** data);
void kq_world3d_freeuserdata(kq_tworld3d* world);

// ---- Sectors --------------------------------------------------------------------------------------

// A new last sector holding the scene, whose materials join the shared list; nothing when either
// is null.
void kq_world3d_insertsector(kq_tworld3d* world, kq_tscn3d* scene);
int kq_world3d_getnbsector(kq_tworld3d* world);
kq_tworld3dsector* kq_world3d_getindexedsector(kq_tworld3d* world, int index);
// The first sector whose scene has that name, ignoring case.
kq_tworld3dsector* kq_world3d_getnamedsector(kq_tworld3d* world, const char* name);
// 0 also for a sector of another world and for null arguments.
int kq_world3d_getsectorindex(kq_tworld3d* world, kq_tworld3dsector* sector);
kq_tscn3d* kq_world3d_getsectorscn3d(kq_tworld3dsector* sector);
int kq_world3d_getcurrentsector(kq_tworld3d* world);

// Sector and portal indexes may be anything: outside the arrays the answer is 0 (zeros). A portal
// whose target lies outside the sectors or whose object lies outside its scene answers nothing.
int kq_world3d_getnbportal(kq_tworld3d* world, int sector);
// The portal's object, whose first field is its name.
kq_tobj3d* kq_world3d_getportalname(kq_tworld3d* world, int sector, int portal);
int kq_world3d_getnboccluder(kq_tworld3d* world, int sector);
int kq_world3d_getoccludertype(kq_tworld3d* world, int sector, int occluder);
void kq_world3d_getoccluderpos(kq_tworld3d* world, int sector, int occluder, float* x, float* y, float* z);

// ---- Display --------------------------------------------------------------------------------------
// A frame: setcamera, startdisplay, the level's passes, enddisplay. Pairs nest; the outermost opens
// and closes the 3D frame, and its end draws the world: every sector when the camera is in none,
// else the camera's sector and the walk out through its portals, leaving the sector flags, windows
// and occluders the visibility tests and lights read until the next draw.

// Sector scenes take the world's materials (scene flag 2, plus 4 and 8 from world flags 1 and 2)
// and are installed; world flag 8.
void kq_world3d_install(kq_tworld3d* world);
void kq_world3d_uninstall(kq_tworld3d* world);
// Sorts the shared list, loads it into the renderer and gives every sector and skin material the
// handles of the world's record of its picture; world flag 4.
void kq_world3d_installmaterial3d(kq_tworld3d* world);
void kq_world3d_uninstallmaterial3d(kq_tworld3d* world);
// Stable sort by picture name, ignoring case.
void kq_world3d_sortmaterial3d(kq_tworld3d* world);
// 1 when a's picture name comes after b's, ignoring case.
int kq_world3d_sortmaterial3dcallback(void* a, void* b);
// The skin's scene of that level of detail (nothing when it has none) is installed and listed first
// among the world's skins while the world is installed, so that the material install reaches it.
void kq_world3d_installskin(kq_tworld3d* world, kq_tskin* skin, int level);
// The scene is uninstalled, its flags cleared, and it leaves the list of skins.
void kq_world3d_uninstallskin(kq_tworld3d* world, kq_tskin* skin, int level);
// Stores the position and angles (masked to 0..8191), finds the camera's sector from the current
// one and rebuilds the camera matrix.
void kq_world3d_setcamera(kq_tworld3d* world, float x, float y, float z, int anglex, int angley, int anglez);
kq_teng3dmatrix* kq_world3d_getmatrix(kq_tworld3d* world);
void kq_world3d_startdisplay(kq_tworld3d* world, int count);
// An end without a start asserts and draws nothing.
void kq_world3d_enddisplay(kq_tworld3d* world, int draw);
// The walk from the sector entered from `from` (-1: the camera's own) through the entry portal
// object (null for the camera's sector); run by enddisplay with kq_world3d_portaltworld3d set.
void kq_world3d_displayportal(int sector, int from, kq_tobj3d* entry);
// The sector's occluders seen through its window and in depth range become active for the frame,
// with their projected circle (and rectangle for boxes).
void kq_world3d_updateoccluder(kq_tworld3d* world, int sector);
// Rebuilds the hardware geometry of every sector scene with the mode.
void kq_world3d_generategeom(kq_tworld3d* world, int mode);

// The walk's working values, valid while a world is drawn.
extern kq_tworld3d* kq_world3d_portaltworld3d;
extern kq_tscn3d* kq_world3d_portaltscn3d;
extern kq_tobj3d* kq_world3d_portaltobj3d;
extern kq_tobj3d* kq_world3d_portalmaintobj3d;
extern float kq_world3d_portalcentrex, kq_world3d_portalcentrey, kq_world3d_portalcentrez;
extern float kq_world3d_portalx, kq_world3d_portaly, kq_world3d_portalz, kq_world3d_portalsw;
extern float kq_world3d_portalx2, kq_world3d_portaly2, kq_world3d_portalsw2;
extern float kq_world3d_portalsx, kq_world3d_portalsy, kq_world3d_portalsz;

// ---- Sector edits and queries ----------------------------------------------------------------------
// Sector indexes from scripts may be anything: outside -1..count-1 a test answers 0 and a hint
// counts as -1.

// Frees the sector with its scene, octree, portals and occluders; every portal into it goes and
// targets above it move down by one, as does the current sector (-1 when it was the deleted one).
void kq_world3d_deletesector(kq_tworld3d* world, int index);
// Removes the sector's first portal to the target.
void kq_world3d_unlinksector(kq_tworld3dsector* sector, int target);
// The sector holding the point, hint first: inside one of its root objects' meshes, else (the hint
// alone when there is one) within a root's bounding sphere; -1 for none. Sectors go from the last.
int kq_world3d_testsector(kq_tworld3d* world, int hint, float x, float y, float z);
// 2 when the last frame drew the sector (or for sector -1), else 0.
int kq_world3d_issectorrendered(kq_tworld3d* world, int sector);
// 1 when a has a portal to b, and also for a null world, a or b outside the sectors, or a == b.
int kq_world3d_issectorlinked(kq_tworld3d* world, int a, int b);
// A sphere and the box of the same centre and half sizes in the sector (-1: none), as the last
// frame's walk left the windows and occluders: 0 hidden, 1 partly seen or to clip, 2 wholly seen.
int kq_world3d_issphereboxvisible(kq_tworld3d* world, int sector, float x, float y, float z, float radius,
                                  float sizex, float sizey, float sizez);
// Against the sector's portal window only.
int kq_world3d_issphereboxsectorvisible(kq_tworld3d* world, int sector, float x, float y, float z, float radius,
                                        float sizex, float sizey, float sizez);
// Against the sector's active occluders only.
int kq_world3d_issphereboxoccludervisible(kq_tworld3d* world, int sector, float x, float y, float z, float radius,
                                          float sizex, float sizey, float sizez);
// A body moved from (x, y, z) to the end position, widened by the radius, against the sectors
// linked to the start's (every sector when it is in none), after the "kq_world3d_testcol3dcylindercb"
// hook; the end is corrected, a world hit leaves type 1 and the sector in the last-collision record.
int kq_world3d_testcol3dcylinder(kq_tworld3d* world, int mask, float x, float y, float z, float radius, float* endx,
                                 float* endy, float* endz, float* normx, float* normy, float* normz);
// A sphere pushed out of the linked sectors in turn, each from the position the last one left.
int kq_world3d_testcol3dsphere(kq_tworld3d* world, int mask, float x, float y, float z, float radius, float* posx,
                               float* posy, float* posz, float* normx, float* normy, float* normz);
// Static lights on the sectors the last frame drew.
void kq_world3d_addambient(kq_tworld3d* world, int r, int g, int b, float x, float y, float z, float radius);
void kq_world3d_addomni(kq_tworld3d* world, int r, int g, int b, float x, float y, float z, float radius);
void kq_world3d_printstatus(kq_tworld3d* world);

// ---- Sector octrees -------------------------------------------------------------------------------

// Every sector's octree over the box of its static objects (neither keys nor morph frames), of the
// depth in the system field's "kestrune_octreedepth", and every object's own face octree.
void kq_world3d_insertoctree(kq_tworld3d* world);
void kq_world3d_deleteoctree(kq_tworld3d* world);
// The item callback of a sector octree; the user pointer is the sector scene.
void* kq_world3d_insertoctreecallback(float* x, float* y, float* z, float* radius, int32_t* index, void* scene,
                                      int mode, float px, float py, float pz);
// The scene's object of that index; null for an index outside its objects.
void* kq_world3d_updateoctreecallback(int32_t index, void* scene);

// ---- Shared materials -----------------------------------------------------------------------------

// Takes a material record made by the caller (its block is released): a world material whose
// picture has the same name, ignoring case, takes its settings and picture and keeps its index,
// else it is appended. Its index; a record that is already one of the list's answers its own index.
// 0 when world, record or picture is null.
int kq_world3d_insertmaterial3d(kq_tworld3d* world, kq_tmaterial3d* material);
int kq_world3d_getnbmaterial3d(kq_tworld3d* world);
kq_tmaterial3d* kq_world3d_getindexedmaterial3d(kq_tworld3d* world, int index);
// The first material whose picture has that name, ignoring case.
kq_tmaterial3d* kq_world3d_getnamedmaterial3d(kq_tworld3d* world, const char* name);
// 0 also for a record outside the list and for null arguments.
int kq_world3d_getmaterial3dindex(kq_tworld3d* world, kq_tmaterial3d* material);
// Merges the scene's materials into the shared list: a later scene's material overrides the settings
// and picture of the world's of the same picture name; the scene's materials then point at the
// world's pictures.
void kq_world3d_updatescn3d(kq_tworld3d* world, kq_tscn3d* scene);
// Frees a scene whose pictures belong to the world.
void kq_world3d_freescn3d(kq_tworld3d* world, kq_tscn3d* scene);
// Removes the scene's materials that no face uses (kq_scn3d_purgematerial3d) without freeing their
// pictures, which belong to the world: run before a check or save of such a scene.
void kq_world3d_purgescn3d(kq_tscn3d* scene);

// ---- Building from a scene ------------------------------------------------------------------------

// The world of the scene's objects by their names, ignoring case: each "sector_" root with its
// descendants becomes a sector (a scene without one is enclosed in a hidden cube "sector_null"),
// the other roots join the sector holding them, "light_" objects are dropped, "occluder_" and
// "antiportal_" objects become sphere and box occluders, "portal_" objects link each sector to the
// sector of their nearest counterpart. The scene is consumed; null for a null scene. The world is
// neither installed nor has its materials loaded.
kq_tworld3d* kq_world3d_build(const char* name, kq_tscn3d* scene);
// One new scene holding copies of every sector's objects and materials; null for a null world or
// a world without sectors.
kq_tscn3d* kq_world3d_converttoscn3d(kq_tworld3d* world);
// Checks every sector scene (portals follow their objects), removes the portals that lead nowhere
// or through no object of their scene (and the counterpart of the latter), resolves the octrees'
// items again and sorts the material list.
void kq_world3d_check(kq_tworld3d* world);

// ---- Files ----------------------------------------------------------------------------------------

// The world of the first "WRLD" chunk from start within limit, or null (reported on the console);
// a world that cannot be read whole is freed and every chunk it opened closed again.
kq_tworld3d* kq_world3d_loadchunck(int handle, int limit, int start, kq_tworld3dreader reader);
// A world without a name takes the file's, cut to 15 characters. Null for a missing or empty file.
kq_tworld3d* kq_world3d_load(const char* filename, kq_tworld3dreader reader);
// The "WRLD" chunk; the close's result, 0 for a null world.
int kq_world3d_savechunck(kq_tworld3d* world, int handle, kq_tworld3dwriter writer);
// Replaces the file whole; a failed write leaves the old file and prints one line.
void kq_world3d_save(kq_tworld3d* world, const char* filename, kq_tworld3dwriter writer);

int kq_world3d_ginstall(kq_tgel* gel);

class kq_material3d;

// The object layer's view of a world: made on demand, registered in the record and deleted by the
// record's owner, never by its user.
class kq_world3d {
public:
    explicit kq_world3d(kq_tworld3d* record);
    ~kq_world3d() = default;
    static void* operator new(size_t size);
    static void operator delete(void* block);
    static void deleteclass(void* wrapper);

    kq_tworld3d* getbaseclass() { return world; }
    static kq_world3d* createemptyworld3d();
    kq_teng3dmatrix* getmatrix() { return kq_world3d_getmatrix(world); }
    kq_material3d* getnamedmaterial3d(const char* name);
    // The material must not be null.
    int getmaterial3dindex(kq_material3d* material);

private:
    kq_tworld3d* world;
};
