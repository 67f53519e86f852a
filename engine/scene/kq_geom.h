// Hardware geometry: a copy of the faces of a scene's static and dynamic objects arranged for a
// display-list back end. Each mesh (one object) groups its faces into face lists that share one
// shader setting (render mode, material, alpha), and spells out their vertices as separate
// triangles, triangle fans and triangle strips.
#pragma once

#include <cstdint>

#include "engine/core/kq_parentclass.h"

struct kq_tgel;
struct kq_txarray;
struct kq_tscn3d;
struct kq_tobj3d;
struct kq_tmaterial3d;

struct kq_tgeomvertex {
    int32_t flag;           // 0 starts a primitive, non-zero continues it
    int32_t faceindex;      // the face in the object
    int32_t pointfaceindex; // the corner's position within the face
    int32_t pointindex;     // the object's point the corner uses
    int32_t channel;        // texture channel, 0 to 3
    float x, y, z;          // the corner's point in object space
    float r, g, b;          // 0 to 255
    float u, v;             // texture coordinate of the channel, in texels of 256
};
static_assert(sizeof(kq_tgeomvertex) == 52, "a vertex is stored as its 52 bytes");

struct kq_tgeomfacelist {
    int32_t render;
    int32_t material3dindex;
    kq_tmaterial3d* material3d;
    float alpha; // 0 to 255
    kq_txarray* triangle; // kq_tgeomvertex cells; each list is null when empty
    kq_txarray* fan;
    kq_txarray* strip;
    int32_t triangleid;
    int32_t fanid;
    int32_t stripid;
    void* trianglepointer; // driver-side handles; the display-list back end keeps its list here
    void* fanpointer;
    void* strippointer;
    kq_txarray* owner; // the mesh's face-list array this one lies in (memory only), null for none
};

struct kq_tgeommesh {
    int32_t obj3dindex;
    kq_tobj3d* obj3d;
    int32_t nbface;
    int32_t nbtriangle;
    kq_txarray* facelist; // kq_tgeomfacelist cells, one after another
};

struct kq_tgeom {
    void* parentclass;
    kq_tparenthook deleteclass;
    kq_tscn3d* scn3d;
    kq_txarray* mesh; // kq_tgeommesh cells
};

// The module's install keeps one build's scratch (vertex lists, strip builder) for the next build;
// the uninstall frees it. Builds work uninstalled too, each with scratch of its own. The 3D
// engine's install and uninstall run them.
void kq_geom_install();
void kq_geom_uninstall();

// The geometry of a scene's static and dynamic objects in a mode (1 triangle list, 2 triangle fan,
// 3 triangle strip, 4 fan and strip); null for a null scene or mode 0.
kq_tgeom* kq_geom_new(kq_tscn3d* scene, int mode);
// Links the geometry to the scene's objects and materials by their stored indices: 1, or 0 when
// an argument is null, an index does not resolve, or a vertex's face, corner, point or channel
// lies outside its object.
int kq_geom_updatescn3d(kq_tgeom* geometry, kq_tscn3d* scene);
// Releases the vertex lists, face lists, meshes and record (not the driver's handles).
void kq_geom_free(kq_tgeom* geometry);
// Releases the three vertex lists of every face list of every mesh (of the one mesh); the face
// lists stay.
void kq_geom_freevertex(kq_tgeom* geometry);
void kq_geom_meshfreevertex(kq_tgeommesh* mesh);

// The "GEOM" chunk: meshes, face lists and vertices by index, pointers and driver handles left
// out. The reader gives null when the chunk is missing (with a console line), lacks its "PACK"
// chunk or does not hold what it claims; what it reads is linked by kq_geom_updatescn3d.
kq_tgeom* kq_geom_loadchunck(int handle, int end, int start);
// A null geometry is written as an empty chunk.
void kq_geom_savechunck(kq_tgeom* geometry, int handle);
// The geometry of a whole file, null for an empty or missing one.
kq_tgeom* kq_geom_load(const char* filename);
// Replaces the file as a whole: 0, or -1 when it could not be written.
int kq_geom_save(kq_tgeom* geometry, const char* filename);

int kq_geom_ginstall(kq_tgel* gel);

// Driver accessors: 0, null or 0.0 for a null argument or an index outside its array.
int kq_geom_getnbmesh(const kq_tgeom* geometry);
kq_tgeommesh* kq_geom_getindexedmesh(const kq_tgeom* geometry, int index);
kq_tobj3d* kq_geom_meshgetobj3d(const kq_tgeommesh* mesh);
int kq_geom_meshgetnbface(const kq_tgeommesh* mesh);
int kq_geom_meshgetnbtriangle(const kq_tgeommesh* mesh);
int kq_geom_meshgetnbfacelist(const kq_tgeommesh* mesh);
kq_tgeomfacelist* kq_geom_meshgetindexedfacelist(const kq_tgeommesh* mesh, int index);
// The face list after this one in its mesh, null after the last.
kq_tgeomfacelist* kq_geom_getnextfacelist(const kq_tgeomfacelist* facelist);
int kq_geom_facelistgetrender(const kq_tgeomfacelist* facelist);
float kq_geom_facelistgetalpha(const kq_tgeomfacelist* facelist);
// Vertex records of each list (three a triangle), and the vertex at an index.
int kq_geom_facelistgetnbtriangle(const kq_tgeomfacelist* facelist);
int kq_geom_facelistgetnbfan(const kq_tgeomfacelist* facelist);
int kq_geom_facelistgetnbstrip(const kq_tgeomfacelist* facelist);
kq_tgeomvertex* kq_geom_facelistgetindexedtriangle(const kq_tgeomfacelist* facelist, int index);
kq_tgeomvertex* kq_geom_facelistgetindexedfan(const kq_tgeomfacelist* facelist, int index);
kq_tgeomvertex* kq_geom_facelistgetindexedstrip(const kq_tgeomfacelist* facelist, int index);
// The vertex count of the primitive (triangle, fan, strip) starting at the index: 1 and the
// vertices that follow with a non-zero flag; 0 when the vertex there does not start one.
int kq_geom_facelistgettriangleprimitivecount(const kq_tgeomfacelist* facelist, int index);
int kq_geom_facelistgetfanprimitivecount(const kq_tgeomfacelist* facelist, int index);
int kq_geom_facelistgetstripprimitivecount(const kq_tgeomfacelist* facelist, int index);
void* kq_geom_facelistgettrianglepointer(const kq_tgeomfacelist* facelist);
void kq_geom_facelistsettrianglepointer(kq_tgeomfacelist* facelist, void* handle);
// Sets the driver's shader for the face list: its material, alpha (truncated), render mode.
void kq_geom_facelistshader(const kq_tgeomfacelist* facelist);
int kq_geom_vertexgetflag(const kq_tgeomvertex* vertex);
int kq_geom_vertexgetchannel(const kq_tgeomvertex* vertex);
void kq_geom_vertexgetpos(const kq_tgeomvertex* vertex, float* x, float* y, float* z);
void kq_geom_vertexgetcolor(const kq_tgeomvertex* vertex, float* r, float* g, float* b);
void kq_geom_vertexgetcoordmap(const kq_tgeomvertex* vertex, float* u, float* v);
// Addresses in the mesh object's live arrays, null when the vertex's indices fall outside them:
// the corner's camera-space point (three floats), its face's channel-0 colour bytes (alpha, red,
// green, blue), its corner's lit colour bytes (same order) and its corner's texture coordinates
// (the u of channels 0 to 3, then their v).
float* kq_geom_vertexgetpospointer(const kq_tgeommesh* mesh, const kq_tgeomvertex* vertex);
uint8_t* kq_geom_vertexgetfacecolorpointer(const kq_tgeommesh* mesh, const kq_tgeomvertex* vertex);
uint8_t* kq_geom_vertexgetcolorpointer(const kq_tgeommesh* mesh, const kq_tgeomvertex* vertex);
float* kq_geom_vertexgetcoordmappointer(const kq_tgeommesh* mesh, const kq_tgeomvertex* vertex);
