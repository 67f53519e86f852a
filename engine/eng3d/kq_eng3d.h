// The 3D engine core: its one state record ptr_teng3d (flags, clipping window and projection, the
// depth-sorted face queue with its cell pools, the clippers' vertex buffers, the back-end table
// through which every drawing call goes), the frame cycle, the record of the last collision, the
// batch vertex transforms and the view and intersection tests.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/kq_math.h"

struct kq_tgel;
struct kq_tbitmap;
struct kq_tmaterial3d;
struct kq_tmemarray;
struct kq_tobj3d;
struct kq_tobj3dface;
struct kq_tobj3dpoint;
struct kq_txarray;

// Bits of kq_teng3d::flags.
enum : uint32_t {
    KQ_ENG3D_FLAG_ENABLED = 0x1,       // the clipping window is not empty
    KQ_ENG3D_FLAG_WIREFRAME = 0x2,     // every face drawn in render mode 1 (wire)
    KQ_ENG3D_FLAG_SINGLECHANNEL = 0x4, // one texture channel only
    KQ_ENG3D_FLAG_HIGHQUALITY = 0x8,   // the software rasterizer keeps textures uncompressed
    KQ_ENG3D_FLAG_SHRINKSOURCE = 0x10, // a material's picture shrinks once the rasterizer has its texture
    KQ_ENG3D_FLAG_HARDWARE = 0x20,     // the platform driver draws
    KQ_ENG3D_FLAG_CAMERASPACE = 0x40,  // the back end takes camera-space vertices of clipped faces
    KQ_ENG3D_FLAG_DEPTHBUFFER = 0x80,  // camera-space vertices, faces culled only, opaque ones in passes
    KQ_ENG3D_FLAG_STATICGEOM = 0x100,  // scenes' static geometry as display lists
    KQ_ENG3D_FLAG_DYNAMICGEOM = 0x200, // scenes' dynamic geometry as display lists
};

constexpr int KQ_ENG3D_NBCHANNEL = 4;          // texture channels of a face
constexpr int KQ_ENG3D_NBBUCKET = 32767;       // depth buckets of the face queue
constexpr int KQ_ENG3D_MAXSTAGEDVERTEX = 256;  // staged vertices of one engine face
// A polygon clipped by six planes gains at most one corner a plane.
constexpr int KQ_ENG3D_NBCLIPVERTEX = KQ_ENG3D_MAXSTAGEDVERTEX + 6;
constexpr int KQ_ENG3D_MINFACEBUDGET = 90;
constexpr int KQ_ENG3D_MAXFAR = 8388352; // 32767 buckets of 256 depth units
constexpr int KQ_ENG3D_NAMESIZE = 512;
constexpr int KQ_ENG3D_NBCACHEMASK = 8;

// The four bytes of a face channel's colour.
enum : int { KQ_ENG3D_ALPHA, KQ_ENG3D_RED, KQ_ENG3D_GREEN, KQ_ENG3D_BLUE };

// One engine vertex, a cell of the vertex pool. With neither camera-space flag (0x40, 0x80) x and
// y are screen pixels, z is 1 / depth and r, g, b, u, v are multiplied by 65536 / depth; with
// either, x, y, z are camera space, r, g, b run 0..255 and u, v are plain (256 a texture side).
struct kq_teng3dvertex {
    float x, y, z;
    float r, g, b;
    float u[KQ_ENG3D_NBCHANNEL];
    float v[KQ_ENG3D_NBCHANNEL];
    kq_teng3dvertex* next;
};

// One engine face, a cell of the face pool: a polygon of at least 3 vertices chained from
// `vertex`, with 1 to 4 texture channels.
struct kq_teng3dface {
    uint32_t flags; // the object face's flags (bit 0 double-sided); a staged face's render flag
    uint16_t nbvertex;
    uint16_t nbchannel;
    uint8_t render[KQ_ENG3D_NBCHANNEL];   // kq_rendermode of each channel
    uint8_t color[KQ_ENG3D_NBCHANNEL][4]; // alpha, red, green, blue of each channel
    kq_tmaterial3d* material[KQ_ENG3D_NBCHANNEL];
    kq_teng3dvertex* vertex;
    kq_teng3dface* next; // link in a depth bucket or a direct list
};

// What one channel of a staged face is drawn with: an index into the loaded material list, the
// channel colour (0..255; only the low 8 bits are kept) and the render mode.
struct kq_teng3dshader {
    int32_t material;
    int32_t alpha, red, green, blue;
    int32_t render;
};

// A camera position and its rotation, which turns world offsets into camera space.
struct kq_teng3dcamera {
    float x, y, z;
    kq_teng3dmatrix matrix;
};

// Options of kq_eng3d_renderstaged.
enum : int {
    KQ_ENG3D_STAGEDDOUBLESIDED = 0x1, // no back-face test
    KQ_ENG3D_STAGEDTURNED = 0x2,      // corners are already on the camera's axes
    KQ_ENG3D_STAGEDSCREEN = 0x4,      // corners are 0..256 across the clip window, z the depth; both sides
};

struct kq_teng3d;

// The back-end table: every drawing call of the engine goes through these slots, filled at
// install with the driver's operations (hardware) or the software rasterizer's.
struct kq_teng3dbackend {
    kq_eng3d_floatop sqrt;
    kq_eng3d_floatop fastsqrt;
    int (*start)(kq_teng3d* engine);
    int (*stop)(kq_teng3d* engine);
    // The last argument is 1 from the face queue; no back end reads it.
    int (*shader)(kq_tmaterial3d* material, int alpha, int render, int extra);
    int (*begin)(int nbvertex);
    int (*vertex)(float x, float y, float z, float r, float g, float b, float u, float v);
    int (*end)(kq_teng3d* engine);
    int (*drawstaticgeom)(void* geometry);
    int (*drawdynamicgeom)(void* geometry);
    int (*flush)();
    int (*clearscreen)(kq_teng3d* engine);
};
static_assert(sizeof(kq_teng3dbackend) == 12 * sizeof(void*));

struct kq_teng3d {
    int installed;
    uint32_t flags;
    int displaynesting; // open kq_eng3d_begin3d calls
    float weldingsize = 1.0f; // distance under which the geometry tools merge points
    uint16_t* screenbuffer;   // the 2D screen at install, drawn into by the software rasterizer
    // Clipping window in screen pixels, integer bounds inclusive; the float window is
    // [xmin, xmax + 1] by [ymin, ymax + 1].
    int clipxmin;
    float fclipxmin;
    int clipxmax;
    float fclipxmax;
    int clipymin;
    float fclipymin;
    int clipymax;
    float fclipymax;
    int farlimit; // faces at this depth or beyond are not drawn
    float ffarlimit;
    float centerx, centery; // projection centre in pixels
    int screenpitch;        // bytes of a screen line
    int screenwidth;
    int fov;          // field of view, engine angle (8192 steps a turn)
    float projection; // world size of a pixel at depth 1: x / (z * projection) is the pixel offset
    // The face queue: three direct lists (used with flag 0x80), the buckets (32767 heads, owned)
    // sorted by depth >> bucketshift, and the range of buckets used this frame.
    kq_teng3dface* directlist[3];
    int bucketshift;
    int bucketmin;
    int bucketmax;
    kq_teng3dface** bucket;
    void* spanbuffer; // the software rasterizer's spans, one per pixel of the window's longer side
    int backgroundr, backgroundg, backgroundb;
    kq_teng3dbackend backend;
    int facebudget;  // faces queued between two updates of the direct lists
    int nbqueuedface;
    kq_tmemarray* vertexpool;
    int vertexpoolranout; // a producer found the pool short this frame
    kq_tmemarray* facepool;
    int facepoolranout;
    int nbstagedvertex;
    // The clippers' buffers; buffer B doubles as the staging area of engine faces.
    kq_teng3dvertex clipbuffera[KQ_ENG3D_NBCLIPVERTEX];
    kq_teng3dvertex clipbufferb[KQ_ENG3D_NBCLIPVERTEX];
    // The materials loaded into the renderer, held by value; engine faces point into them.
    int nbloadedmaterial;
    kq_tmaterial3d* loadedmaterial;
    // Texture cache settings of the material module.
    char cachedirectory[KQ_ENG3D_NAMESIZE];
    int cachemask[KQ_ENG3D_NBCACHEMASK];
    int nomipmap;
    int memorycache; // textures kept in memory
    // A cache file of the folder could not be written (a read-only disc): none is tried again until
    // a folder is chosen anew.
    int cachefilesrefused;
    kq_txarray* cachedtexture;
    int fastprintline; // the profiler's next 3D text line
    // Non-zero while a body placed with a negative scale (a mirror image) is drawn: its faces turn
    // the other way round on the screen, so the front test is reversed to keep them outside out.
    int mirrored;
};

extern kq_teng3d* const ptr_teng3d;

// The last collision a test found: what was hit (1 world, 2 event box, 3 an actor's volume, 4 an
// actor's model, 5 a scene face), which one (indices) and where.
struct kq_teng3dcol3dinfo {
    int32_t type;
    int32_t actor;
    int32_t eventbox;
    int32_t sector;
    int32_t obj3d;
    int32_t face;
    float posx, posy, posz;
    float normx, normy, normz;
};

extern kq_teng3dcol3dinfo* const ptr_teng3dcol3dinfo;

// ---- Context and back end ---------------------------------------------------------------------

// Returns the driver's 3D hardware capability, or with the hardware back end the driver's own 3D
// install's result; 0 when the engine stays uninstalled.
int kq_eng3d_install(uint32_t flags, int facebudget);
int kq_eng3d_uninstall();
int kq_eng3d_getflag();
void kq_eng3d_switchtowireframe();
void kq_eng3d_switchtozbuffer();
void kq_eng3d_setclipping(int xmin, int xmax, int ymin, int ymax, int far);
int kq_eng3d_getclippingxmin();
int kq_eng3d_getclippingxmax();
int kq_eng3d_getclippingymin();
int kq_eng3d_getclippingymax();
int kq_eng3d_getclippingzmax();
void kq_eng3d_setfov(int angle);
int kq_eng3d_getfov();
void kq_eng3d_setbackgroundcolor(int r, int g, int b);
void kq_eng3d_getbackgroundcolor(int* r, int* g, int* b);
// Also writes the size in 256ths into the system field's "importer_weldingsize".
void kq_eng3d_setweldingsize(float size);
float kq_eng3d_getweldingsize();
// Sends a repainted picture of the material to the renderer again.
int kq_eng3d_updatematerial(kq_tmaterial3d* material, kq_tbitmap* picture, int width, int height);

// ---- Frame cycle and face queue ---------------------------------------------------------------

void kq_eng3d_begin3d();
void kq_eng3d_end3d();
void kq_eng3d_update3d();
void kq_eng3d_flush();
void kq_eng3d_clearscreen();
// Takes a filled face with its vertices: drawn at once, kept for a channel pass or sorted into
// the depth buckets; its cells go back to the pools once drawn.
void kq_eng3d_addfacetowzlist(kq_teng3dface* face, int depth);
void kq_eng3d_draw3d(const kq_teng3dface* face, int channel);
// One face from the polygon staged in clipbufferb (nbstagedvertex corners), seen through the
// camera unless KQ_ENG3D_STAGEDSCREEN: clipped to the depth slab and the window, culled, taken from
// the pools and queued. Drawn with nbchannel (1..4) shaders; a render mode outside 0..25, a
// non-finite corner or a clipped polygon of more than KQ_ENG3D_NBCLIPVERTEX points draws nothing.
// The staging area keeps its polygon.
void kq_eng3d_renderstaged(int options, const kq_teng3dcamera& camera, int nbchannel, const kq_teng3dshader* shader);
// The loaded material of that index, null outside the list.
kq_tmaterial3d* kq_eng3d_getloadedmaterial(int index);

// ---- Object faces -----------------------------------------------------------------------------

// One face of a transformed object (camera-space and projected points of this frame, the face's
// sort depth written) into the frame. The 3d pair serves back ends without a depth buffer: the
// clipping form cuts the face into fan triangles clipped to the depth slab (object flag 0x2000)
// and the window, the other sends it whole. The 4d pair serves the depth-buffer back end (0x80):
// the face is culled only. A face of fewer than 3 corners, more than 4 channels, a mode outside
// 0..25 or a corner outside the object's arrays draws nothing.
void kq_eng3d_render3d(kq_tobj3d* object, const kq_tobj3dface* face);
void kq_eng3d_render3dnoclip(kq_tobj3d* object, const kq_tobj3dface* face);
void kq_eng3d_render4d(kq_tobj3d* object, const kq_tobj3dface* face);
void kq_eng3d_render4dnoclip(kq_tobj3d* object, const kq_tobj3dface* face);
// Moves channel c's texture coordinates of the face's vertices by the material's animation at
// the clock (16.16), in the vertex convention of the engine's back end.
void kq_eng3d_updatematerialanim(kq_teng3dface* face, const kq_tmaterial3d* material, int clock, int channel);

// ---- Staged faces and sprites ------------------------------------------------------------------

// Stage one corner (u and v: four channels each, null for zeros); beyond 256 ignored. Both forms
// stage alike: the render call decides the space.
void kq_eng3d_insertrenderface2d(float x, float y, float z, float r, float g, float b, const float* u, const float* v);
void kq_eng3d_insertrenderface3d(float x, float y, float z, float r, float g, float b, const float* u, const float* v);
void kq_eng3d_insertrendersimpleface2d(float x, float y, float z, float r, float g, float b, float u, float v);
void kq_eng3d_insertrendersimpleface3d(float x, float y, float z, float r, float g, float b, float u, float v);
void kq_eng3d_resetrenderface();
// One face of the staged corners with nbchannel channels (above 4 counts as 4, below 1 draws
// nothing), each array holding one value per channel; a null array draws nothing. The 2D form
// lays x and y 0..256 over the window with z the depth; the 3D form sees world points through the
// camera (options: KQ_ENG3D_STAGEDDOUBLESIDED, KQ_ENG3D_STAGEDTURNED). The staged corners stay.
void kq_eng3d_renderface2d(int nbchannel, const int* material, const int* alpha, const int* red, const int* green,
                           const int* blue, const int* render);
void kq_eng3d_renderface3d(int nbchannel, float camx, float camy, float camz, const kq_teng3dmatrix* matrix,
                           const int* material, const int* alpha, const int* red, const int* green, const int* blue,
                           const int* render, int options);
void kq_eng3d_rendersimpleface2d(int material, int alpha, int red, int green, int blue, int render);
void kq_eng3d_rendersimpleface3d(float camx, float camy, float camz, const kq_teng3dmatrix* matrix, int material,
                                 int alpha, int red, int green, int blue, int render, int options);
// A white quad of width x height 2D units centred on (x, y) at depth z, mapped with the whole
// texture; the staged corners are replaced.
void kq_eng3d_rendersprite(int material, float x, float y, float z, float width, float height, int alpha, int red,
                           int green, int blue, int render);

// ---- Last collision ---------------------------------------------------------------------------

int kq_eng3d_getcol3dtype();
void kq_eng3d_setcol3dtype(int type);
int kq_eng3d_getcol3dactor();
void kq_eng3d_setcol3dactor(int actor);
int kq_eng3d_getcol3deventbox();
void kq_eng3d_setcol3deventbox(int eventbox);
int kq_eng3d_getcol3dsector();
void kq_eng3d_setcol3dsector(int sector);
int kq_eng3d_getcol3dobj3d();
void kq_eng3d_setcol3dobj3d(int obj3d);
int kq_eng3d_getcol3dface();
void kq_eng3d_setcol3dface(int face);
int kq_eng3d_getcol3dpos(float* x, float* y, float* z);
void kq_eng3d_setcol3dpos(float x, float y, float z);
int kq_eng3d_getcol3dnorm(float* x, float* y, float* z);
void kq_eng3d_setcol3dnorm(float x, float y, float z);

// ---- Batch vertex transforms ------------------------------------------------------------------

// What one batch transform works on; the caller fills it for the call and keeps it. Point arrays
// are packed float triples. The rotate operations write `destination` (and the 2D ones
// `projected`: screen x, screen y, depth) from `source`; the morph writes `source` between the key
// frames `destination` and `projected`.
struct kq_tdrivertransform {
    kq_tobj3dpoint* source;
    kq_tobj3dpoint* destination;
    kq_tobj3dpoint* projected;
    const kq_teng3dmatrix* matrix; // not read by the fix operations or the morph
    int32_t count;                 // below 1: nothing is done
    float tx, ty, tz;              // added after the rotation; not by the normal operations
    float centrex, centrey;        // screen position of the view centre (2D operations)
    // For a hook that works from the record alone: the engine's lowest depth (1.0) and projection
    // factor, which the engine's own operations take from its record. The morph's factor 0..1.
    float mindepth;
    float factor;
    float blend; // of the blend operations: 1.0 the plain result, 0.0 the destination unchanged
};

// Where a hook finds the fields (thirteen 4-byte fields on the console, pointers wider here).
constexpr size_t KQ_DRIVERTRANSFORM_SOURCE = 0;
constexpr size_t KQ_DRIVERTRANSFORM_DESTINATION = sizeof(void*);
constexpr size_t KQ_DRIVERTRANSFORM_PROJECTED = 2 * sizeof(void*);
constexpr size_t KQ_DRIVERTRANSFORM_MATRIX = 3 * sizeof(void*);
constexpr size_t KQ_DRIVERTRANSFORM_COUNT = 4 * sizeof(void*);
constexpr size_t KQ_DRIVERTRANSFORM_TX = KQ_DRIVERTRANSFORM_COUNT + 4;
constexpr size_t KQ_DRIVERTRANSFORM_TY = KQ_DRIVERTRANSFORM_COUNT + 8;
constexpr size_t KQ_DRIVERTRANSFORM_TZ = KQ_DRIVERTRANSFORM_COUNT + 12;
constexpr size_t KQ_DRIVERTRANSFORM_CENTREX = KQ_DRIVERTRANSFORM_COUNT + 16;
constexpr size_t KQ_DRIVERTRANSFORM_CENTREY = KQ_DRIVERTRANSFORM_COUNT + 20;
constexpr size_t KQ_DRIVERTRANSFORM_MINDEPTH = KQ_DRIVERTRANSFORM_COUNT + 24;
constexpr size_t KQ_DRIVERTRANSFORM_FACTOR = KQ_DRIVERTRANSFORM_COUNT + 28;
constexpr size_t KQ_DRIVERTRANSFORM_BLEND = KQ_DRIVERTRANSFORM_COUNT + 32;
static_assert(offsetof(kq_tdrivertransform, source) == KQ_DRIVERTRANSFORM_SOURCE);
static_assert(offsetof(kq_tdrivertransform, destination) == KQ_DRIVERTRANSFORM_DESTINATION);
static_assert(offsetof(kq_tdrivertransform, projected) == KQ_DRIVERTRANSFORM_PROJECTED);
static_assert(offsetof(kq_tdrivertransform, matrix) == KQ_DRIVERTRANSFORM_MATRIX);
static_assert(offsetof(kq_tdrivertransform, count) == KQ_DRIVERTRANSFORM_COUNT);
static_assert(offsetof(kq_tdrivertransform, tx) == KQ_DRIVERTRANSFORM_TX);
static_assert(offsetof(kq_tdrivertransform, ty) == KQ_DRIVERTRANSFORM_TY);
static_assert(offsetof(kq_tdrivertransform, tz) == KQ_DRIVERTRANSFORM_TZ);
static_assert(offsetof(kq_tdrivertransform, centrex) == KQ_DRIVERTRANSFORM_CENTREX);
static_assert(offsetof(kq_tdrivertransform, centrey) == KQ_DRIVERTRANSFORM_CENTREY);
static_assert(offsetof(kq_tdrivertransform, mindepth) == KQ_DRIVERTRANSFORM_MINDEPTH);
static_assert(offsetof(kq_tdrivertransform, factor) == KQ_DRIVERTRANSFORM_FACTOR);
static_assert(offsetof(kq_tdrivertransform, blend) == KQ_DRIVERTRANSFORM_BLEND);

// R(s) + t into destination (3D), then projected (2D); the fix forms add t only; the normal forms
// rotate only; the blend forms store d + blend (new - d), d the destination before the call.
void kq_eng3d_rotatepts3d(kq_tdrivertransform* transform);
void kq_eng3d_rotatepts3dfix(kq_tdrivertransform* transform);
void kq_eng3d_rotateblendpts3d(kq_tdrivertransform* transform);
void kq_eng3d_rotateblendpts3dfix(kq_tdrivertransform* transform);
void kq_eng3d_rotatepts2d(kq_tdrivertransform* transform);
void kq_eng3d_rotatepts2dfix(kq_tdrivertransform* transform);
void kq_eng3d_rotateblendpts2d(kq_tdrivertransform* transform);
void kq_eng3d_rotateblendpts2dfix(kq_tdrivertransform* transform);
void kq_eng3d_rotatenorm3d(kq_tdrivertransform* transform);
void kq_eng3d_rotateblendnorm3d(kq_tdrivertransform* transform);
// source = destination + factor (projected - destination).
void kq_eng3d_morph3d(kq_tdrivertransform* transform);

// ---- View and intersection tests ---------------------------------------------------------------

// Bits of a visibility code; 0 is not visible.
enum : int {
    KQ_ENG3D_VISIBLE = 0x4000,
    KQ_ENG3D_CROSSDEPTH = 0x2000, // crosses the near plane or the far limit
    KQ_ENG3D_CROSSX = 0x800,      // crosses the window's left or right edge
    KQ_ENG3D_CROSSY = 0x1000,     // crosses its top or bottom edge
};

// Intersection codes of spheres and boxes.
enum : int { KQ_ENG3D_APART, KQ_ENG3D_OVERLAP, KQ_ENG3D_FIRSTINSIDE, KQ_ENG3D_SECONDINSIDE };

// The view is the camera position and, unless null, its matrix (camera space = M (p - camera));
// boxes are given by their centre and half sizes.
int kq_eng3d_checkspherevisibility(float camx, float camy, float camz, const kq_teng3dmatrix* matrix, float x,
                                   float y, float z, float radius);
int kq_eng3d_checkboxvisibility(float camx, float camy, float camz, const kq_teng3dmatrix* matrix, float x, float y,
                                float z, float halfx, float halfy, float halfz);
// The screen circle of a sphere: in, its centre and radius; out, the projected centre, the
// centre's depth and the screen radius. Max covers the sphere, min lies within it.
int kq_eng3d_getspherevisibilitymax(float camx, float camy, float camz, const kq_teng3dmatrix* matrix, float* x,
                                    float* y, float* z, float* radius);
int kq_eng3d_getspherevisibilitymin(float camx, float camy, float camz, const kq_teng3dmatrix* matrix, float* x,
                                    float* y, float* z, float* radius);
// The screen rectangle and depth range of a box: max covers it, min (for occluders) lies within it.
int kq_eng3d_getboxvisibilitymax(float camx, float camy, float camz, const kq_teng3dmatrix* matrix, float x, float y,
                                 float z, float halfx, float halfy, float halfz, float* xmin, float* xmax, float* ymin,
                                 float* ymax, float* depthmin, float* depthmax);
int kq_eng3d_getboxvisibilitymin(float camx, float camy, float camz, const kq_teng3dmatrix* matrix, float x, float y,
                                 float z, float halfx, float halfy, float halfz, float* xmin, float* xmax, float* ymin,
                                 float* ymax, float* depthmin, float* depthmax);
int kq_eng3d_checkspheretoboxintersection(float x, float y, float z, float radius, float boxx, float boxy,
                                          float boxz, float halfx, float halfy, float halfz);
int kq_eng3d_checkboxtoboxintersection(float ax, float ay, float az, float ahalfx, float ahalfy, float ahalfz,
                                       float bx, float by, float bz, float bhalfx, float bhalfy, float bhalfz);
// For scripts: the engine itself never intersects two spheres.
int kq_eng3d_checkspheretosphereintersection(float x1, float y1, float z1, float r1, float x2, float y2, float z2,
                                             float r2);

// Registers the script names of the batch transforms and the view and intersection tests, in
// order; the module's installer registers them at their place.
int kq_eng3d_transformginstall(kq_tgel* program);
// Registers the module's 190 script names in order (into the program, or with none as named
// callbacks of the registry).
int kq_eng3d_ginstall(kq_tgel* program);

class kq_material3d;

// Static forwarders for the framework, the game and the low driver.
class kq_eng3d {
public:
    static int uninstall() { return kq_eng3d_uninstall(); }
    static int getflag() { return kq_eng3d_getflag(); }
    // The wrapper's record goes to the renderer.
    static int updatematerial(kq_material3d* material, kq_tbitmap* picture, int width, int height);
    static void setbackgroundcolor(int r, int g, int b) { kq_eng3d_setbackgroundcolor(r, g, b); }
    static int getclippingxmin() { return kq_eng3d_getclippingxmin(); }
    static int getclippingxmax() { return kq_eng3d_getclippingxmax(); }
    static int getclippingymin() { return kq_eng3d_getclippingymin(); }
    static int getclippingymax() { return kq_eng3d_getclippingymax(); }
    static void setfov(int angle) { kq_eng3d_setfov(angle); }
    static float getfcos(int angle) { return kq_eng3d_getfcos(angle); }
    static float getfsin(int angle) { return kq_eng3d_getfsin(angle); }
    static int getarccos(float v) { return kq_eng3d_getarccos(v); }
    static float sqrt(float x) { return kq_eng3d_sqrt(x); }
    static float fabsolute(float x) { return kq_eng3d_fabsolute(x); }
    static int degtoang(float degrees) { return kq_eng3d_degtoang(degrees); }
    static int radtoang(float radians) { return kq_eng3d_radtoang(radians); }
    static int iabsolute(int x) { return kq_eng3d_iabsolute(x); }
    static float angtodeg(int angle) { return kq_eng3d_angtodeg(angle); }
    static kq_teng3dmatrix* newmatrix() { return kq_eng3d_newmatrix(); }
    static kq_teng3dmatrix* matrixsetidentity(kq_teng3dmatrix* m) { return kq_eng3d_matrixsetidentity(m); }
    static void freematrix(kq_teng3dmatrix* m) { kq_eng3d_freematrix(m); }
    static float matrixgetcell(kq_teng3dmatrix* m, int cell) { return kq_eng3d_matrixgetcell(m, cell); }
    static kq_teng3dmatrix* angletomatrixxzy(kq_teng3dmatrix* m, int ax, int ay, int az)
    {
        return kq_eng3d_angletomatrixxzy(m, ax, ay, az);
    }
    static kq_teng3dmatrix* angletomatrixyzx(kq_teng3dmatrix* m, int ax, int ay, int az)
    {
        return kq_eng3d_angletomatrixyzx(m, ax, ay, az);
    }
    static void rotatepoint3d(float x, float y, float z, int ax, int ay, int az, float* rx, float* ry, float* rz)
    {
        kq_eng3d_rotatepoint3d(x, y, z, ax, ay, az, rx, ry, rz);
    }
    static void projectpointtocamera2d(float x, float y, float z, kq_teng3dmatrix* m, float* rx, float* ry, float* rz)
    {
        kq_eng3d_projectpointtocamera2d(x, y, z, m, rx, ry, rz);
    }
    static void rotatepts2d(kq_tdrivertransform* t) { kq_eng3d_rotatepts2d(t); }
    static void rotateblendpts2d(kq_tdrivertransform* t) { kq_eng3d_rotateblendpts2d(t); }
    static void rotatepts2dfix(kq_tdrivertransform* t) { kq_eng3d_rotatepts2dfix(t); }
    static void rotateblendpts2dfix(kq_tdrivertransform* t) { kq_eng3d_rotateblendpts2dfix(t); }
    static void rotatepts3d(kq_tdrivertransform* t) { kq_eng3d_rotatepts3d(t); }
    static void rotatepts3dfix(kq_tdrivertransform* t) { kq_eng3d_rotatepts3dfix(t); }
    static void rotateblendpts3d(kq_tdrivertransform* t) { kq_eng3d_rotateblendpts3d(t); }
    static void rotateblendpts3dfix(kq_tdrivertransform* t) { kq_eng3d_rotateblendpts3dfix(t); }
    static void rotatenorm3d(kq_tdrivertransform* t) { kq_eng3d_rotatenorm3d(t); }
    static void rotateblendnorm3d(kq_tdrivertransform* t) { kq_eng3d_rotateblendnorm3d(t); }
    static void morph3d(kq_tdrivertransform* t) { kq_eng3d_morph3d(t); }
};
