// Shadows of 3D objects lit by one point light with a range. Plane shadows project every face of a
// caster that faces the light onto one plane and draw it as a polygon of the shadow's material;
// scene shadows cut the exact shadow out of the receiving objects' own faces and queue the pieces
// with the receivers' textures, tinted by the shadow colour. Both read the global settings below,
// which callers set before each projection.
//
// Each projection has two forms: src casts from one object of a scene, read in its source points
// offset by its pivot; dst casts from every object of a scene that is not hidden, read in the
// transformed points and positions its last transform left. Receivers are always read in their
// source points offset by their pivot. A null scene or matrix, or a caster index outside the
// scene's objects, draws nothing. The projections run inside a 3D frame, never between another
// polygon's kq_render_begin and kq_render_end: they use the immediate-mode state and the 3D engine's
// staging and clip areas.
#pragma once

#include <cstdint>

#include "engine/core/kq_math.h"

struct kq_tgel;
struct kq_tobj3d;
struct kq_tscn3d;

// The settings: zero at start, kept until set again.
struct kq_tshadow3d {
    float precision;      // shadow vertices are pushed this far along the receiving plane's normal
    uint32_t collisionid; // receiver mask of the scene shadows: 0 all, else objects sharing a bit
    int32_t alpha, red, green, blue;
    uint32_t material; // of the plane shadows; scene shadows take the receiver's
    uint32_t render;   // kq_rendermode of every shadow polygon
};

extern kq_tshadow3d* const ptr_tshadow3d;

// Stored when 0 <= precision < 32768, else ignored.
void kq_shadow3d_setprecision(float precision);
void kq_shadow3d_setcollisionid(uint32_t id);
// Each component clamped to 0..255.
void kq_shadow3d_setcolor(int alpha, int red, int green, int blue);
void kq_shadow3d_setmaterial(uint32_t material);
// Stored as given; a mode outside 0..25 draws nothing.
void kq_shadow3d_setrender(uint32_t render);

// ---- Plane shadows -------------------------------------------------------------------------------
// The plane through the point with that normal (any length; its direction is the side the precision
// pushes the shadow to) receives the shadow of every caster face that faces the light, as one
// polygon of the channel-0 shader per face, textured 256 world units to the picture along the two
// axes nearest the plane. The immediate-mode camera and channel-0 shader are left set.

void kq_shadow3d_projectplanesrc(float camx, float camy, float camz, const kq_teng3dmatrix* matrix, int index,
                                 kq_tscn3d* scene, float planex, float planey, float planez, float normalx,
                                 float normaly, float normalz, float lightx, float lighty, float lightz, float range);
void kq_shadow3d_projectplanedst(float camx, float camy, float camz, const kq_teng3dmatrix* matrix, kq_tscn3d* scene,
                                 float planex, float planey, float planez, float normalx, float normaly,
                                 float normalz, float lightx, float lighty, float lightz, float range);

// ---- Scene shadows -------------------------------------------------------------------------------
// The src form casts onto every other object of the same scene; the dst form, which sets the
// immediate-mode camera first, onto the objects of a second scene. Receivers that are hidden, have
// the LOD flag or miss the settings' mask take nothing; a receiver with an octree is searched
// through it with the callbacks below. A dst caster whose point count differs from the one its
// per-frame arrays were made for casts nothing, and a receiving face whose channel-0 material lies
// outside the scene's materials receives nothing.

void kq_shadow3d_projectsrc(float camx, float camy, float camz, const kq_teng3dmatrix* matrix, int index,
                            kq_tscn3d* scene, float lightx, float lighty, float lightz, float range);
void kq_shadow3d_projectdst(float camx, float camy, float camz, const kq_teng3dmatrix* matrix, kq_tscn3d* casters,
                            kq_tscn3d* receivers, float lightx, float lighty, float lightz, float range);

// What a receiver's octree walk carries, on the caller's stack.
struct kq_tshadow3dwalk {
    float camx, camy, camz;
    const kq_teng3dmatrix* matrix;
    float lightx, lighty, lightz;
    float range;
    const kq_tscn3d* scene;    // the receivers' scene: its materials give the pieces' materials
    const kq_tobj3d* caster;
    const kq_tobj3d* receiver; // the object whose octree is walked
    uint64_t* offered;         // marks of the faces offered so far, or null (kq_obj3d_markface)
};

// The octree visits (user: the walk record). With a null item they judge a node: 0 enter it, -1
// skip it with everything below. With an item, a face of the receiver, they draw its shadow
// pieces and answer 0. The src form reads the caster's source data, the dst form its transformed
// data.
int kq_shadow3d_projectsrccbk(void* item, void* user, float x, float y, float z, float sizex, float sizey,
                              float sizez, float radius);
int kq_shadow3d_projectdstcbk(void* item, void* user, float x, float y, float z, float sizex, float sizey,
                              float sizez, float radius);

// Registers the module's 15 script names in order.
int kq_shadow3d_ginstall(kq_tgel* program);
