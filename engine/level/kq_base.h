// Levels (bases): one 3D world and everything that lives in it. A level owns its models, actors,
// lights, projected shadows, bitmaps, key paths, waypoint graphs and event boxes, the packed script
// that drives it and, while it runs, its pools. It is created empty or read from a level file,
// edited while it is not installed, installed as the one running level (main_tbase), managed and
// drawn once a frame, uninstalled and freed.
//
// Facing: y grows downwards, so up is -y. At angle 0 an actor keeps its model's axes, and a camera
// at angle 0 looks along -z with -x on the right of its picture. The game's bodies are modelled with
// their front towards -z and their right hand towards -x, so the menu's camera, standing on -z and
// turned half a turn, sees their faces with their right hand on the left of the picture. A custom
// matrix that mirrors the body (a negative scale) shows it the right way out, its right hand on the
// right.
//
// Collections: named lookups compare without case and answer the first match in array order;
// index-of lookups compare pointers and answer 0 when absent (actors -1). Inserting into or deleting
// from the model, actor or light array first deletes every wrapper of that kind, since the cells
// move. A null level: counts 0, lookups null (index-of 0, actors -1), mutators nothing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/kq_parentclass.h"
#include "engine/level/kq_actor.h"
#include "engine/level/kq_model.h"

struct kq_tbitmap;
struct kq_teventbox;
struct kq_tfield;
struct kq_tscn3d;
struct kq_tgel;
struct kq_tgelcontainer;
struct kq_tlight;
struct kq_tmaterial3d;
struct kq_tpath;
struct kq_tpathfind;
struct kq_tplugin;
struct kq_tshadow;
struct kq_tworld3d;
struct kq_txarray;

constexpr int KQ_BASE_NAMESIZE = 512;

// Bits of kq_tbase::flag.
enum : uint32_t {
    KQ_BASE_QUIT = 0x1,            // the frame loop ends with the quit code
    KQ_BASE_LOCK = 0x2,            // actors, projectiles, automats, physics and animation stand still
    KQ_BASE_LOCKDISPLAY = 0x4,     // the level draws nothing of its own
    KQ_BASE_SHADOW = 0x8,          // projected and actor shadows are drawn
    KQ_BASE_AUTOMATDONE = 0x10,    // automats and physics ran this frame
    KQ_BASE_DISPLAYED = 0x20,      // the frame's own drawing refuses to run
    KQ_BASE_INSTALLED = 0x40,      // the running level
    KQ_BASE_MANAGING = 0x80,       // a frame is open
};

// The assertion of every change refused on a running level.
constexpr char KQ_BASE_INSTALLEDERROR[] = "Error, base is allready installed!";
constexpr char KQ_BASE_NOTINSTALLEDERROR[] = "Error, base is not installed!";
constexpr char KQ_BASE_MANAGINGERROR[] = "Error, base is allready managing!";
constexpr char KQ_BASE_NOTMANAGINGERROR[] = "Error, base is not managing!";

// The install and manage passes end after this many passes at the latest.
constexpr int KQ_BASE_MAXPASS = 257;

// One projected-shadow receiver: a sector's scene, or one object of it, that takes the shadows of
// the lights' casters. The names are resolved when the level starts.
constexpr int KQ_SHADOW_NAMESIZE = 512;
struct kq_tshadow {
    char sectorname[KQ_SHADOW_NAMESIZE];
    char objectname[KQ_SHADOW_NAMESIZE];    // empty: the whole sector scene
    char materialname[KQ_SHADOW_NAMESIZE];  // the world material of the shadow faces
    int32_t sector;
    kq_tscn3d* scn3d;                       // null: inactive (a named object is missing)
    int32_t obj3dindex;                     // -1: the sector's plane shadows take these settings
    float pos[3];
    int32_t ang[3];                         // 0..8191
    int32_t color[4];                       // alpha, red, green, blue, 0..255
    int32_t render;
    int32_t material;                       // world material index of materialname
    float precision;
    float distancelod1;                     // below it shadows fall onto the scene, else onto a plane
    float distancelod2;                     // from it on the object casts nothing
};

struct kq_tbase {
    char name[KQ_BASE_NAMESIZE];
    uint32_t flag;                 // KQ_BASE_
    int32_t quitcode;              // returned once by the frame flush
    void* parentclass;             // the kq_base wrapper, or null
    kq_tparenthook deleteclass;
    kq_tworld3d* world3d;          // owned
    kq_tfield* field;              // owned, or null
    int32_t timer;                 // milliseconds of level time
    int32_t camerasector;
    float cameraposx, cameraposy, cameraposz;
    int32_t cameraangx, cameraangy, cameraangz;
    int32_t nbmodel;
    kq_tmodel* model;              // by value: cells move
    int32_t nbactor;
    kq_tactor* actor;              // by value: cells move
    int32_t nblight;
    kq_tlight* light;              // by value: cells move
    int32_t nbshadow;
    kq_tshadow* shadow;            // by value
    int32_t nbbitmap;
    kq_tmaterial3d** bitmap;       // each material holds one of the level's pictures
    int32_t nbpath;
    kq_tpath** path;
    int32_t nbpathfind;
    kq_tpathfind** pathfind;
    kq_txarray* eventbox;          // cells of one kq_teventbox pointer; null when none
    // Pools, only while installed.
    kq_txarray* projectile;        // free list of kq_tactor
    kq_txarray* clonedvar;         // free list of the projectiles' cloned variables
    kq_txarray* particle;
    kq_txarray* immediatelight;    // kq_tlight records of one frame
    int32_t result;                // of the base class's last install or manage run
    kq_tgel* zad;                  // the program read from the packed script at install
    kq_tgel* gelclass;             // the class "base", or null
    int32_t labelinstall;
    int32_t labeluninstall;
    int32_t labelmanage;
    int32_t labeldisplay2d;
    int32_t labeldisplay3d;
    int32_t labelmemorycardload;
    int32_t labelmemorycardsave;
    kq_txarray* message;           // free list of actor messages
    int32_t gezsize;
    void* gez;                     // the packed script, owned
    float distancelod1;
    float distancelod2;
    int32_t globalshadowplanecolor[4];   // alpha, red, green, blue
    int32_t globalshadowplanerender;
    int32_t globalshadowplanematerial;
    int32_t globalshadowcolor[4];
    int32_t globalshadowcollisionid;
    float globalshadowprecision;
    float globalshadowdistancelod1;
    float globalshadowdistancelod2;
};
static_assert(offsetof(kq_tbase, name) == 0, "the level's address is its name");

// The installed level, null when none.
extern kq_tbase* main_tbase;

// ---- Record ---------------------------------------------------------------------------------------

// Empty, with an empty world.
kq_tbase* kq_base_new();
// A level still installed (or installing) is refused after the assertion.
void kq_base_free(kq_tbase* base);
// Repairs a level before a save or after a load: world and skins checked, actors of missing models
// deleted, empty names given. Refused on a running level.
void kq_base_check(kq_tbase* base);
char* kq_base_getname(kq_tbase* base);
void kq_base_setname(kq_tbase* base, const char* name);
kq_tworld3d* kq_base_getworld3d(kq_tbase* base);
kq_tfield* kq_base_getfield(kq_tbase* base);
// The previous tree stays its owner's.
void kq_base_setfield(kq_tbase* base, kq_tfield* field);
int kq_base_isinstalled(kq_tbase* base);
int kq_base_ismanaging(kq_tbase* base);
void kq_base_setparentclass(kq_tbase* base, void* parentclass, kq_tparenthook deleter);

// ---- Contents -------------------------------------------------------------------------------------
// Every insert appends (the new element at count - 1) unless it replaces one of the same name.
// Changes are refused on a running level, after the assertion.

void kq_base_insertmodel(kq_tbase* base, const char* name);
// The model's actors go, the later models' actors keep their models.
void kq_base_deletemodel(kq_tbase* base, int n);
int kq_base_getnbmodel(kq_tbase* base);
kq_tmodel* kq_base_getindexedmodel(kq_tbase* base, int n);
kq_tmodel* kq_base_getnamedmodel(kq_tbase* base, const char* name);
int kq_base_getmodelindex(kq_tbase* base, kq_tmodel* model);

// Nothing unless the model index names a model.
void kq_base_insertactor(kq_tbase* base, const char* name, int model, float x, float y, float z, int anglex,
                         int angley, int anglez);
void kq_base_deleteactor(kq_tbase* base, int n);
// The copy has its own property tree and none of the original's run-time attachments.
void kq_base_copyactor(kq_tbase* base, int n);
int kq_base_getnbactor(kq_tbase* base);
kq_tactor* kq_base_getindexedactor(kq_tbase* base, int n);
kq_tactor* kq_base_getnamedactor(kq_tbase* base, const char* name);
int kq_base_getactorindex(kq_tbase* base, kq_tactor* actor);

// White, radius 1000, enabled.
void kq_base_insertlight(kq_tbase* base, const char* name);
void kq_base_deletelight(kq_tbase* base, int n);
void kq_base_freelight(kq_tbase* base);
int kq_base_getnblight(kq_tbase* base);
kq_tlight* kq_base_getindexedlight(kq_tbase* base, int n);
kq_tlight* kq_base_getnamedlight(kq_tbase* base, const char* name);
int kq_base_getlightindex(kq_tbase* base, kq_tlight* light);

// The level owns the picture from then on: a picture of the same name (without case) is replaced in
// its material, otherwise a new material holds it. A picture the level already holds stays as it is.
void kq_base_insertbitmap(kq_tbase* base, kq_tbitmap* picture);
void kq_base_deletebitmap(kq_tbase* base, int n);
void kq_base_freebitmap(kq_tbase* base);
int kq_base_getnbbitmap(kq_tbase* base);
kq_tbitmap* kq_base_getindexedbitmap(kq_tbase* base, int n);
kq_tmaterial3d* kq_base_getindexedbitmapmaterial3d(kq_tbase* base, int n);
kq_tbitmap* kq_base_getnamedbitmap(kq_tbase* base, const char* name);
kq_tmaterial3d* kq_base_getnamedbitmapmaterial3d(kq_tbase* base, const char* name);
int kq_base_getbitmapindex(kq_tbase* base, kq_tbitmap* picture);
int kq_base_getbitmapmaterial3dindex(kq_tbase* base, kq_tmaterial3d* material);

// A path of the same name (without case) is freed and the new one takes its index; the level owns
// the path from then on. A path the level already holds stays as it is.
void kq_base_insertpath(kq_tbase* base, kq_tpath* path);
void kq_base_deletepath(kq_tbase* base, int n);
// Appends a copy of path n.
void kq_base_copypath(kq_tbase* base, int n);
void kq_base_freepath(kq_tbase* base);
int kq_base_getnbpath(kq_tbase* base);
kq_tpath* kq_base_getindexedpath(kq_tbase* base, int n);
kq_tpath* kq_base_getnamedpath(kq_tbase* base, const char* name);
int kq_base_getpathindex(kq_tbase* base, kq_tpath* path);
// The level owns the graph from then on; it is always appended, names may repeat. Deleting and
// freeing are refused on a running level, whose automats may follow the graphs.
void kq_base_insertpathfind(kq_tbase* base, kq_tpathfind* pathfind);
void kq_base_deletepathfind(kq_tbase* base, int n);
void kq_base_freepathfind(kq_tbase* base);
int kq_base_getnbpathfind(kq_tbase* base);
kq_tpathfind* kq_base_getindexedpathfind(kq_tbase* base, int n);
kq_tpathfind* kq_base_getnamedpathfind(kq_tbase* base, const char* name);
int kq_base_getpathfindindex(kq_tbase* base, kq_tpathfind* pathfind);

// The level takes the world: every skin moves into it and the old world goes. Nothing for the
// level's own world.
void kq_base_insertworld3d(kq_tbase* base, kq_tworld3d* world);

// The packed script; a block set is the level's from then on, the previous one stays the caller's.
void kq_base_getgez(kq_tbase* base, int32_t* size, void** data);
void kq_base_setgez(kq_tbase* base, int size, void* data);

// Event boxes: a list of pointers, made by the first insert and gone after the free. A box inserted
// is the level's from then on; it may be inserted into one level once.
void kq_base_inserteventbox(kq_tbase* base, kq_teventbox* eventbox);
void kq_base_deleteeventbox(kq_tbase* base, int n);
void kq_base_freeeventbox(kq_tbase* base);
int kq_base_getnbeventbox(kq_tbase* base);
kq_teventbox* kq_base_getindexedeventbox(kq_tbase* base, int n);
kq_teventbox* kq_base_getnamedeventbox(kq_tbase* base, const char* name);
// 0 when absent.
int kq_base_geteventboxindex(kq_tbase* base, kq_teventbox* eventbox);
// The "EVTB" section of the level file's BASE tree: the count, then one "EVTB" chunk per box. The
// reader looks for it from start within the open chunk and appends what it reads; without the
// section the level keeps no list. False when its count does not fit the bytes there.
bool kq_base_loadeventboxes(kq_tbase* base, int handle, int end, int start);
void kq_base_saveeventboxes(kq_tbase* base, int handle);
// The source's boxes whose names the target lacks, appended as copies.
void kq_base_mergeeventboxes(kq_tbase* target, kq_tbase* source);

// ---- Files ----------------------------------------------------------------------------------------
// A level lives in a world file: the world's chunks hold its geometry, the world's user chunk one
// "BASE" tree with everything else. Older layouts are read too.

// The level of a world file; null when the file holds no world or no level (nothing is kept then).
kq_tbase* kq_base_load(const char* filename);
// Replaces the file whole with the level's world and tree; a failed write prints one line.
void kq_base_save(kq_tbase* base, const char* filename);
// The world file's user-chunk reader: the level read into the world (its user pointer); 0, or -1
// when there is no tree or it is damaged, the world then keeping no level.
int kq_base_loadchunck(kq_tworld3d* world, int handle, int end, int start);
// The user-chunk writer: the tree of the world's level, checked first; the close's result.
int kq_base_savechunck(kq_tworld3d* world, int handle);
// Copies into the destination what the source holds and it lacks, by name; bitmaps of the same
// picture name are replaced. The source stays as it was.
void kq_base_merge(kq_tbase* destination, kq_tbase* source);

// ---- Camera ---------------------------------------------------------------------------------------
// One per level: a position and three engine angles, the world's view, the distance reference and
// the sounds' listener. The sector is -1 from the start on; the level does not follow it. A null
// level reads zeros; the setters of the angles and of the follow need a level.

void kq_base_getcamerapos(kq_tbase* base, float* x, float* y, float* z);
void kq_base_setcamerapos(kq_tbase* base, float x, float y, float z);
void kq_base_getcameraang(kq_tbase* base, int* ax, int* ay, int* az);
void kq_base_setcameraang(kq_tbase* base, int ax, int ay, int az);
int kq_base_getcamerasector(kq_tbase* base);
// At distance behind (x, y, z) seen with the angles, moved by height along y; the new camera
// position is written back through the three pointers.
void kq_base_setcamerafollow(kq_tbase* base, float* x, float* y, float* z, int ax, int ay, int az, float height,
                             float distance);
// Moves the camera by (dx, dy, dz) taken in its own frame.
void kq_base_movecamera(kq_tbase* base, float dx, float dy, float dz);
// At (x, y, z) looking at (tx, ty, tz), rolled by az; the x and y angles found are written out.
void kq_base_setcameratarget(kq_tbase* base, float x, float y, float z, float tx, float ty, float tz, int* ax,
                             int* ay, int az);

// ---- Lifecycle ------------------------------------------------------------------------------------
// One level runs at a time. Install reads the packed script, uploads pictures, world and skins,
// starts the level and runs the install passes; uninstall undoes it. Installing while another level
// runs, and uninstalling or restarting while a frame's manage passes run, are refused after their
// assertions: either would free what is in use.

void kq_base_install(kq_tbase* base);
void kq_base_uninstall(kq_tbase* base);
// Scripts and pools are stopped, the script read again and the level started again.
void kq_base_restart(kq_tbase* base);
// Resets the run-time state and runs the install passes.
void kq_base_start(kq_tbase* base);
// Runs the uninstall hooks and labels and frees the pools.
void kq_base_stop(kq_tbase* base);
// The world's and the skins' hardware geometry built again in the mode.
void kq_base_generategeom(kq_tbase* base, int mode);

// ---- Frame ----------------------------------------------------------------------------------------
// Per frame: startmanage, the caller's own drawing, endmanage, flush.

// The three steps; flush's result.
int kq_base_manage(kq_tbase* base);
void kq_base_startmanage(kq_tbase* base);
void kq_base_endmanage(kq_tbase* base);
// Presents the frame: -1, or once the quit code after a quit request.
int kq_base_flush(kq_tbase* base);
// One actor's animation and 3D sound step.
void kq_base_manageactor(kq_tbase* base, kq_tactor* actor);
// Automats and physics at most once a frame.
void kq_base_forcemanageautomat(kq_tbase* base);
void kq_base_setflagquit(kq_tbase* base, int code);
void kq_base_lock(kq_tbase* base);
void kq_base_unlock(kq_tbase* base);
// The caller's save data handed to the scripts' "memorycardload" and "memorycardsave" labels.
void kq_base_loadsequence(kq_tbase* base, void* data);
void kq_base_savesequence(kq_tbase* base, void* data);

// ---- Drawing --------------------------------------------------------------------------------------

// Opens the frame: level lights become frame lights, the world's frame starts with the level camera.
void kq_base_startdisplay(kq_tbase* base);
// World lights, shadows, actors, projectiles, particles, the display labels and hooks; closes the
// frame and deletes the frame lights.
void kq_base_enddisplay(kq_tbase* base);
// Draws the frame now and refuses the frame's own drawing until the next startdisplay.
void kq_base_forcedisplay(kq_tbase* base);

// Settings of the renderer; a null level is ignored.
void kq_base_setdistancelod1(kq_tbase* base, float distance);
void kq_base_setdistancelod2(kq_tbase* base, float distance);
void kq_base_setglobalshadowplanecolor(kq_tbase* base, int alpha, int red, int green, int blue);
void kq_base_setglobalshadowplanerender(kq_tbase* base, int render);
void kq_base_setglobalshadowplanematerial(kq_tbase* base, int material);
void kq_base_setglobalshadowcolor(kq_tbase* base, int alpha, int red, int green, int blue);
void kq_base_setglobalshadowprecision(kq_tbase* base, float precision);
void kq_base_setglobalshadowdistancelod1(kq_tbase* base, float distance);
void kq_base_setglobalshadowdistancelod2(kq_tbase* base, float distance);

// ---- Projected shadows ----------------------------------------------------------------------------
// Shadow n counted from 0. Out of range: getters answer zeros (names untouched), setters nothing.
// Insert, delete, free and the material-name and render setters are refused on a running level.

// Precision 3.0, distances 512 and 1024. No two shadows keep the same pair of names (without case).
void kq_base_insertshadow(kq_tbase* base, const char* sectorname, const char* objectname);
void kq_base_deleteshadow(kq_tbase* base, int n);
void kq_base_freeshadow(kq_tbase* base);
int kq_base_getnbshadow(kq_tbase* base);
// Buffers of KQ_SHADOW_NAMESIZE bytes.
void kq_base_getshadowname(kq_tbase* base, int n, char* sectorname, char* objectname);
void kq_base_setshadowname(kq_tbase* base, int n, const char* sectorname, const char* objectname);
// -1 when no shadow has the pair.
int kq_base_getshadowindex(kq_tbase* base, const char* sectorname, const char* objectname);
char* kq_base_getshadowmaterialname(kq_tbase* base, int n);
void kq_base_setshadowmaterialname(kq_tbase* base, int n, const char* name);
int kq_base_getshadowrender(kq_tbase* base, int n);
void kq_base_setshadowrender(kq_tbase* base, int n, int render);
void kq_base_getshadowpos(kq_tbase* base, int n, float* x, float* y, float* z);
void kq_base_setshadowpos(kq_tbase* base, int n, float x, float y, float z);
void kq_base_getshadowang(kq_tbase* base, int n, int* x, int* y, int* z);
// Each angle kept within a turn (low 13 bits).
void kq_base_setshadowang(kq_tbase* base, int n, int x, int y, int z);
void kq_base_getshadowcolor(kq_tbase* base, int n, int* alpha, int* red, int* green, int* blue);
// Each component's low 8 bits.
void kq_base_setshadowcolor(kq_tbase* base, int n, int alpha, int red, int green, int blue);
float kq_base_getshadowdistancelod1(kq_tbase* base, int n);
float kq_base_getshadowdistancelod2(kq_tbase* base, int n);
void kq_base_setshadowdistancelod1(kq_tbase* base, int n, float distance);
void kq_base_setshadowdistancelod2(kq_tbase* base, int n, float distance);

// ---- Collision queries ----------------------------------------------------------------------------
// Everything solid the level holds, in this order: its event boxes, its world, then its actors'
// cylinders and posed skins. Each test starts from the position the tests before it left; the
// normal is the last counting test's, the engine's last-collision record the last hit's (its
// event-box and actor fields indices into the level's lists). The result ORs the event-box, world
// and skin hits: an actor's cylinder moves the position without counting. An actor is taken when
// its collision mask shares a bit with the mask, a skin object when its collision id does.

// What besides the event boxes a query tests.
enum : int {
    KQ_BASE_COLWORLD = 0x1,
    KQ_BASE_COLCYLINDER = 0x2,  // the sphere query also takes the skins with it
    KQ_BASE_COLSKIN = 0x4,      // the cylinder query only
};

// A body of the radius moving from the start to the end, which is corrected.
int kq_base_testcol3dcylinder(kq_tbase* base, int mask, float x1, float y1, float z1, float radius, float* x2,
                              float* y2, float* z2, float* nx, float* ny, float* nz, int flags);
// A sphere at the centre pushed out of what it overlaps; the corrected centre goes out.
int kq_base_testcol3dsphere(kq_tbase* base, int mask, float x, float y, float z, float radius, float* ox, float* oy,
                            float* oz, float* nx, float* ny, float* nz, int flags);
// Their script bindings: the argument after the end point (the cylinder's tenth, the sphere's
// seventh) is read as the flags and receives the normal's x (the centre's x). A null level is
// reported and gives 0.
int kq_gbase_testcol3dcylinder(kq_tgelcontainer* container, kq_tplugin* plugin);
int kq_gbase_testcol3dsphere(kq_tgelcontainer* container, kq_tplugin* plugin);

// ---- Frame lights ---------------------------------------------------------------------------------

// A light for the frame being drawn, first in the list: a copy of the template, or one made of the
// values. Ignored by a level that has not started.
void kq_base_launchimmediatelight(kq_tbase* base, kq_tlight* light, int sector, float x, float y, float z, int red,
                                  int green, int blue, float radius, int flags);

// ---- Editor tools ---------------------------------------------------------------------------------
// Long operations of the level editor, each shown on the console and in a progress window. Nothing
// for a null level; all but the animation reduction report a running level and go on.

// Lights of no radius or no colour go; then, while more than the target remain, the smallest light
// sharing its flags word with another merges into the nearest such one (colours weighted by
// volume, radius grown by its radius / factor, the factor clamped to 1..8). A target of 0 frees all.
void kq_base_optimizelight(kq_tbase* base, int target, float factor);
// Every light's radius times the factor.
void kq_base_scalelight(kq_tbase* base, float factor);
// Every picture of the world's materials and of the level's bitmaps read again from the folder, by
// its name; a name leaving the folder (absolute or with "..") is not opened.
void kq_base_importtexture(kq_tbase* base, const char* directory);
// Every picture unpacked, shrunk to at most maxwidth square, and reduced below 256 colours
// (dithered when the system key "kestrune_dithering" says so).
void kq_base_optimizetexture(kq_tbase* base, int maxwidth, int colors);
// The key frames of every model's animations longer than the minimum (and than 2) reduced; a skin
// that lost keys plays its scenes at half speed.
void kq_base_optimizeanim(kq_tbase* base, int minimum);
// The level's statistics on the console; "No base in memory" for a null level.
void kq_base_printstatus(kq_tbase* base);

// ---- Script names ---------------------------------------------------------------------------------

// The 155 level names registered into the program; the last registration's result.
int kq_base_ginstall(kq_tgel* gel);


// ---- Wrapper --------------------------------------------------------------------------------------
// What the framework and the game hold: one level pointer, every call forwarded. Elements come back
// as their registered wrappers, made on first use; inserting or deleting models, actors or lights
// deletes the wrappers of that kind, so fetch them again afterwards.

class kq_bitmap;
class kq_light;
class kq_material3d;
class kq_world3d;

class kq_base {
public:
    explicit kq_base(kq_tbase* record);
    ~kq_base() = default;
    static void* operator new(size_t size);
    static void operator delete(void* block);
    static void deleteclass(void* wrapper);

    static kq_base* newbase();
    // Null when the file holds no level.
    static kq_base* load(const char* filename);
    kq_tbase* getbaseclass() { return ptr_tbase; }
    // Frees the level, and this object with it.
    void free() { kq_base_free(ptr_tbase); }

    kq_world3d* getworld3d();
    void insertworld3d(kq_world3d* world);
    void getgez(int* size, void** data) { kq_base_getgez(ptr_tbase, size, data); }
    void setgez(int size, void* data) { kq_base_setgez(ptr_tbase, size, data); }

    void install() { kq_base_install(ptr_tbase); }
    void uninstall() { kq_base_uninstall(ptr_tbase); }
    void startmanage() { kq_base_startmanage(ptr_tbase); }
    void endmanage() { kq_base_endmanage(ptr_tbase); }
    int flush() { return kq_base_flush(ptr_tbase); }
    void setflagquit(int code) { kq_base_setflagquit(ptr_tbase, code); }
    void lock() { kq_base_lock(ptr_tbase); }
    void unlock() { kq_base_unlock(ptr_tbase); }

    void getcamerapos(float* x, float* y, float* z) { kq_base_getcamerapos(ptr_tbase, x, y, z); }
    void setcamerapos(float x, float y, float z) { kq_base_setcamerapos(ptr_tbase, x, y, z); }
    void getcameraang(int* ax, int* ay, int* az) { kq_base_getcameraang(ptr_tbase, ax, ay, az); }
    void setcameraang(int ax, int ay, int az) { kq_base_setcameraang(ptr_tbase, ax, ay, az); }
    void setcamerafollow(float* x, float* y, float* z, int ax, int ay, int az, float height, float distance)
    {
        kq_base_setcamerafollow(ptr_tbase, x, y, z, ax, ay, az, height, distance);
    }

    void insertmodel(const char* name) { kq_base_insertmodel(ptr_tbase, name); }
    kq_model* getnamedmodel(const char* name);
    int getmodelindex(kq_model* model);
    void insertactor(const char* name, int model, float x, float y, float z, int ax, int ay, int az)
    {
        kq_base_insertactor(ptr_tbase, name, model, x, y, z, ax, ay, az);
    }
    void deleteactor(int index) { kq_base_deleteactor(ptr_tbase, index); }
    kq_actor* getnamedactor(const char* name);
    int getactorindex(kq_actor* actor);
    void insertlight(const char* name) { kq_base_insertlight(ptr_tbase, name); }
    int getnblight() { return kq_base_getnblight(ptr_tbase); }
    kq_light* getindexedlight(int index);
    kq_light* getnamedlight(const char* name);

    void insertshadow(const char* sector, const char* object) { kq_base_insertshadow(ptr_tbase, sector, object); }
    void setshadowmaterialname(int n, const char* name) { kq_base_setshadowmaterialname(ptr_tbase, n, name); }
    void setshadowrender(int n, int render) { kq_base_setshadowrender(ptr_tbase, n, render); }
    void setshadowpos(int n, float x, float y, float z) { kq_base_setshadowpos(ptr_tbase, n, x, y, z); }
    void setshadowang(int n, int x, int y, int z) { kq_base_setshadowang(ptr_tbase, n, x, y, z); }
    void setshadowcolor(int n, int alpha, int red, int green, int blue)
    {
        kq_base_setshadowcolor(ptr_tbase, n, alpha, red, green, blue);
    }

    void insertbitmap(kq_bitmap* picture);
    int getbitmapindex(kq_bitmap* picture);
    int testcol3dcylinder(int mask, float x1, float y1, float z1, float radius, float* x2, float* y2, float* z2,
                          float* nx, float* ny, float* nz, int flags)
    {
        return kq_base_testcol3dcylinder(ptr_tbase, mask, x1, y1, z1, radius, x2, y2, z2, nx, ny, nz, flags);
    }
    kq_bitmap* getnamedbitmap(const char* name);
    kq_material3d* getindexedbitmapmaterial3d(int index);

    void setdistancelod1(float distance) { kq_base_setdistancelod1(ptr_tbase, distance); }
    void setdistancelod2(float distance) { kq_base_setdistancelod2(ptr_tbase, distance); }
    void setglobalshadowplanecolor(int alpha, int red, int green, int blue)
    {
        kq_base_setglobalshadowplanecolor(ptr_tbase, alpha, red, green, blue);
    }
    void setglobalshadowplanerender(int render) { kq_base_setglobalshadowplanerender(ptr_tbase, render); }
    void setglobalshadowplanematerial(int material) { kq_base_setglobalshadowplanematerial(ptr_tbase, material); }
    void setglobalshadowcolor(int alpha, int red, int green, int blue)
    {
        kq_base_setglobalshadowcolor(ptr_tbase, alpha, red, green, blue);
    }
    void setglobalshadowprecision(float precision) { kq_base_setglobalshadowprecision(ptr_tbase, precision); }
    void setglobalshadowdistancelod1(float distance) { kq_base_setglobalshadowdistancelod1(ptr_tbase, distance); }
    void setglobalshadowdistancelod2(float distance) { kq_base_setglobalshadowdistancelod2(ptr_tbase, distance); }

private:
    kq_tbase* ptr_tbase;
};
