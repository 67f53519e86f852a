// 3D import staging record: a scene described element by element (options, materials, objects with
// their vertices, faces and keys, lights, camera keys, scenes to merge) by the exchange readers, the
// ground generator or a script, before the conversion builds an engine scene from it. The builder
// only copies, clamps and converts its arguments; every decision is the conversion's.
//
// The record and its cells hold native pointers: they live in memory only and are never written to
// a file. Its scene options start from the engine's "importer_" option keys and may be kept per
// scene in an option field (".fld" file next to the source), edited in the "Importer3d" dialog.
#pragma once

#include <cstdint>

#include "engine/core/kq_parentclass.h"
#include "engine/core/kq_str.h"

struct kq_tbitmap;
struct kq_tfield;
struct kq_tgel;
struct kq_tscn3d;
struct kq_tstringarray;
struct kq_txarray;

constexpr int KQ_IMPORTER3D_NBCHANNEL = 4;
constexpr int KQ_IMPORTER3D_TEXTSIZE = KQ_STR_BUFFERSIZE;
constexpr int KQ_IMPORTER3D_BONENAMESIZE = 64;
// Effect channel and smoothing group values that mean "not set".
constexpr int KQ_IMPORTER3D_NOEFFECTCHANNEL = 3;
constexpr int KQ_IMPORTER3D_NOSMOOTHINGGROUP = 1;
// Object flags bit: the object carries vertex weights (a skinned mesh).
constexpr int32_t KQ_IMPORTER3D_WEIGHTED = 1;

// Texture compression of the built scene's pictures.
enum {
    KQ_IMPORTER3D_COMPRESSIONRGB,
    KQ_IMPORTER3D_COMPRESSIONPALETTED,
    KQ_IMPORTER3D_COMPRESSIONKQTC,
    KQ_IMPORTER3D_COMPRESSIONDCT,
    KQ_IMPORTER3D_COMPRESSIONVQ,
};

// The eleven lighting and mapping flags materials and objects share, in their order.
struct kq_timporter3dflags {
    int32_t smoothlight, simplelight, sprite, facemap, cubemap, spheremap, forcenormal, envlight, envmap, refmap,
        absmap;
};

// A channel's colour, each 0..255.
struct kq_timporter3dcolor {
    int32_t alpha[KQ_IMPORTER3D_NBCHANNEL];
    int32_t red[KQ_IMPORTER3D_NBCHANNEL];
    int32_t green[KQ_IMPORTER3D_NBCHANNEL];
    int32_t blue[KQ_IMPORTER3D_NBCHANNEL];
};

struct kq_timporter3dmaterial {
    int32_t used;      // 1 once a face names it; an unused material is not converted
    int32_t nbchannel; // 0..4
    char name[KQ_IMPORTER3D_TEXTSIZE];
    char texturefile[KQ_IMPORTER3D_NBCHANNEL][KQ_IMPORTER3D_TEXTSIZE];
    kq_tbitmap* bitmap[KQ_IMPORTER3D_NBCHANNEL]; // the record's until the conversion hands it to the scene
    int32_t material3dindex[KQ_IMPORTER3D_NBCHANNEL]; // the conversion's
    char render[KQ_IMPORTER3D_NBCHANNEL][KQ_IMPORTER3D_TEXTSIZE]; // always a valid short name
    kq_timporter3dcolor color;
    char parent[KQ_IMPORTER3D_TEXTSIZE];
    int32_t collisionid, hidden, lod, zlimit, twosided, effectchannel, smoothinggroup;
    kq_timporter3dflags lightflags;
    int32_t mipmap, filtering, compression, dynamic;
    int32_t animblock, animscroll, animwave, animtexture; // texture animation kinds
    int32_t animspeed, animsizex, animsizey;              // shared by the four kinds
};

struct kq_timporter3dweight {
    char bone[KQ_IMPORTER3D_BONENAMESIZE];
    int32_t boneindex; // -1 until the conversion finds the bone
    int32_t weight;
};

struct kq_timporter3dvertex {
    float x, y, z;
    kq_txarray* weight; // kq_timporter3dweight cells, null until the first weight
};

struct kq_timporter3dcorner {
    int32_t vertex; // index into the object's vertices
    int32_t red, green, blue;
    float u[KQ_IMPORTER3D_NBCHANNEL];
    float v[KQ_IMPORTER3D_NBCHANNEL];
};

struct kq_timporter3dface {
    int32_t nbchannel;
    kq_timporter3dcorner corner[3];
    // Owned copies, or the record's shared copy (its sharedrender), null for channels not inserted.
    char* render[KQ_IMPORTER3D_NBCHANNEL];
    kq_timporter3dcolor color;
    int32_t material; // index into the record's materials; 0 when the name matched none
    char* texturefile[KQ_IMPORTER3D_NBCHANNEL]; // owned copies without directory, null when none
    int32_t material3dindex[KQ_IMPORTER3D_NBCHANNEL];
    int32_t twosided, effectchannel, smoothinggroup;
};

struct kq_timporter3dobject {
    char name[KQ_IMPORTER3D_TEXTSIZE];
    int32_t flags; // KQ_IMPORTER3D_WEIGHTED
    float x, y, z; // pivot
    char parent[KQ_IMPORTER3D_TEXTSIZE];
    int32_t nbchannel;
    char texturefile[KQ_IMPORTER3D_NBCHANNEL][KQ_IMPORTER3D_TEXTSIZE];
    int32_t material3dindex[KQ_IMPORTER3D_NBCHANNEL];
    char render[KQ_IMPORTER3D_NBCHANNEL][KQ_IMPORTER3D_TEXTSIZE];
    kq_timporter3dcolor color;
    int32_t collisionid, empty, hidden, lod, zlimit, explode, twosided, effectchannel;
    kq_timporter3dflags lightflags;
    kq_txarray* vertex; // kq_timporter3dvertex
    kq_txarray* face;   // kq_timporter3dface
    kq_txarray* key;    // kq_teng3dquatern, in frame order
};

struct kq_timporter3dlight {
    char name[KQ_IMPORTER3D_TEXTSIZE];
    float x, y, z, radius;
    int32_t red, green, blue;
};

struct kq_timporter3dcamerakey {
    float x, y, z;
    float angle1, angle2, angle3; // engine angles, 8192 a turn
    float zero;
};

struct kq_timporter3d {
    void* parentclass;
    kq_tparenthook deleteclass; // called with the parent class when the record is freed
    int32_t usefield;           // 1: scenesetname loads the scene's option file
    kq_tfield* field;           // per-scene options, owned, null until loaded or made
    char scenename[KQ_IMPORTER3D_TEXTSIZE];
    char savename[KQ_IMPORTER3D_TEXTSIZE]; // the dialog saves under it; nothing sets it
    char targetfile[KQ_IMPORTER3D_TEXTSIZE];
    char targetworld3dfile[KQ_IMPORTER3D_TEXTSIZE];
    kq_tfield* scenefield; // copied into the built scene, owned
    int32_t optimizationlevel, welding, ngonify, octree, weldingsize;
    int32_t xyzcenter, ycenter, pivotcenter; // centre on box, centre on y, keep pivots
    int32_t texturecompression;              // KQ_IMPORTER3D_COMPRESSION
    int32_t lightraytracing, lightradiosity, fastradiosity;
    int32_t scale; // 256ths
    int32_t radiosityiteration, radiosityradius, radiosityattenuation;
    int32_t cameraspeed, quaternspeed, morphspeed;
    int32_t ambientred, ambientgreen, ambientblue;
    int32_t releaselight, smoothlight, forcenormal, preserveemptyobject, releasefirstframe;
    int32_t packlevel; // 0..5
    int32_t hierarchisedanimation;
    kq_txarray* mergescene; // kq_tscn3d pointers, owned
    kq_txarray* material;   // kq_timporter3dmaterial
    kq_txarray* object;     // kq_timporter3dobject
    kq_txarray* light;      // kq_timporter3dlight
    kq_txarray* camerakey;  // kq_timporter3dcamerakey
    // Materials by name ignoring case, the first of each name found first: faces name their
    // material, and a file may name one on every face.
    kq_tstringarray* materialnames; // each record's user value is its material's index
    int32_t unnamedmaterial;        // the first material with an empty name, -1 for none
    // Render names faces share instead of each owning a copy (a file may stage a million faces of
    // one render): char pointers, owned by the record.
    kq_txarray* sharedrender;
    // Triangles made room for at the end of the last object's faces (and three vertices each),
    // not staged yet (importer3d_reservetriangles).
    int32_t reservedtriangles;
    // Texts staged faces own (render names and texture files): with none, freeing an object's
    // faces need not visit them.
    int64_t ownedfacetexts;
};

// ---- Lifecycle ----
kq_timporter3d* kq_importer3d_new();
void kq_importer3d_free(kq_timporter3d* importer);
void* kq_importer3d_getparentclass(kq_timporter3d* importer);
void kq_importer3d_setparentclass(kq_timporter3d* importer, void* parent, kq_tparenthook deleter);
void kq_importer3d_usefield(kq_timporter3d* importer, int flag);
kq_tfield* kq_importer3d_getfield(kq_timporter3d* importer);
// Frees the option field held and keeps the one given; giving the one held keeps it as it is.
void kq_importer3d_insertfield(kq_timporter3d* importer, kq_tfield* field);
// The field becomes the scene field; the one held before is left to whoever holds it.
void kq_importer3d_scenesetfield(kq_timporter3d* importer, kq_tfield* field);
// Brings the option field and the record into agreement: missing keys get the record's values,
// present keys give theirs to the record.
void kq_importer3d_updatefield(kq_timporter3d* importer);
// The "Importer3d" option dialog, in option-field mode only.
void kq_importer3d_editfield(kq_timporter3d* importer);
// Builds the scene; null for a null record.
kq_tscn3d* kq_importer3d_convert(kq_timporter3d* importer);
// The picture, else the one named like it without its directory; null when neither loads.
kq_tbitmap* kq_importer3d_loadbitmap(const char* file);
int kq_importer3d_ginstall(kq_tgel* gel);

// ---- Scene ----
void kq_importer3d_scenesetname(kq_timporter3d* importer, const char* name, const char* sourcefile);
void kq_importer3d_scenesettargetfile(kq_timporter3d* importer, const char* file);
void kq_importer3d_scenesettargetworld3dfile(kq_timporter3d* importer, const char* file);
void kq_importer3d_scenesetambientlight(kq_timporter3d* importer, int red, int green, int blue);
void kq_importer3d_scenesetcrunch(kq_timporter3d* importer, int level);
// The record owns the scene from then on.
void kq_importer3d_scenemergescene(kq_timporter3d* importer, kq_tscn3d* scene);
void kq_importer3d_sceneinsertcameraangle(kq_timporter3d* importer, int angle1, int angle2, int angle3, float x,
                                          float y, float z);
void kq_importer3d_sceneinsertcameratarget(kq_timporter3d* importer, int roll, float x, float y, float z,
                                           float targetx, float targety, float targetz);
void kq_importer3d_sceneinsertcameraquatern(kq_timporter3d* importer, float x, float y, float z, float qx, float qy,
                                            float qz, float qw);

void kq_importer3d_scenesetoptimizationlevel(kq_timporter3d* importer, int value);
void kq_importer3d_scenesetwelding(kq_timporter3d* importer, int value);
void kq_importer3d_scenesetngonify(kq_timporter3d* importer, int value);
void kq_importer3d_scenesetoctree(kq_timporter3d* importer, int value);
void kq_importer3d_scenesetweldingsize(kq_timporter3d* importer, int value);
void kq_importer3d_scenesetxyzcenter(kq_timporter3d* importer, int value);
void kq_importer3d_scenesetycenter(kq_timporter3d* importer, int value);
void kq_importer3d_scenesetpivotcenter(kq_timporter3d* importer, int value);
void kq_importer3d_scenesettexturecompression(kq_timporter3d* importer, int value);
void kq_importer3d_scenesetlightraytracing(kq_timporter3d* importer, int value);
void kq_importer3d_scenesetlightradiosity(kq_timporter3d* importer, int value);
void kq_importer3d_scenesetfastradiosity(kq_timporter3d* importer, int value);
void kq_importer3d_scenesetscale(kq_timporter3d* importer, int value);
void kq_importer3d_scenesetradiosityiteration(kq_timporter3d* importer, int value);
void kq_importer3d_scenesetradiosityradius(kq_timporter3d* importer, int value);
void kq_importer3d_scenesetradiosityattenuation(kq_timporter3d* importer, int value);
void kq_importer3d_scenesetcameraspeed(kq_timporter3d* importer, int value);
void kq_importer3d_scenesetquaternspeed(kq_timporter3d* importer, int value);
void kq_importer3d_scenesetmorphspeed(kq_timporter3d* importer, int value);
void kq_importer3d_scenesetreleaselight(kq_timporter3d* importer, int value);
void kq_importer3d_scenesetsmoothlight(kq_timporter3d* importer, int value);
void kq_importer3d_scenesetforcenormal(kq_timporter3d* importer, int value);
void kq_importer3d_scenesetpreserveemptyobject(kq_timporter3d* importer, int value);
void kq_importer3d_scenesetreleasefirstframe(kq_timporter3d* importer, int value);
void kq_importer3d_scenesethierarchisedanimation(kq_timporter3d* importer, int value);

// ---- Materials (the setters change the last one inserted) ----
void kq_importer3d_materialinsert(kq_timporter3d* importer, const char* name);
void kq_importer3d_materialinsertchannel(kq_timporter3d* importer, kq_tbitmap* bitmap, const char* texturefile,
                                         const char* render, int alpha, int red, int green, int blue);
void kq_importer3d_materialsetparent(kq_timporter3d* importer, const char* name);
void kq_importer3d_materialsetanimblock(kq_timporter3d* importer, int speed, int sizex, int sizey);
void kq_importer3d_materialsetanimscroll(kq_timporter3d* importer, int speed, int sizex, int sizey);
void kq_importer3d_materialsetanimwave(kq_timporter3d* importer, int speed, int sizex, int sizey);
void kq_importer3d_materialsetanimtexture(kq_timporter3d* importer, int speed, int sizex, int sizey);
void kq_importer3d_materialsetcollisionid(kq_timporter3d* importer, int value);
void kq_importer3d_materialsethidden(kq_timporter3d* importer, int value);
void kq_importer3d_materialsetlod(kq_timporter3d* importer, int value);
void kq_importer3d_materialsetzlimit(kq_timporter3d* importer, int value);
void kq_importer3d_materialsettwosided(kq_timporter3d* importer, int value);
void kq_importer3d_materialseteffectchannel(kq_timporter3d* importer, int value);
void kq_importer3d_materialsetsmoothinggroup(kq_timporter3d* importer, int value);
void kq_importer3d_materialsetsmoothlight(kq_timporter3d* importer, int value);
void kq_importer3d_materialsetsimplelight(kq_timporter3d* importer, int value);
void kq_importer3d_materialsetsprite(kq_timporter3d* importer, int value);
void kq_importer3d_materialsetfacemap(kq_timporter3d* importer, int value);
void kq_importer3d_materialsetcubemap(kq_timporter3d* importer, int value);
void kq_importer3d_materialsetspheremap(kq_timporter3d* importer, int value);
void kq_importer3d_materialsetforcenormal(kq_timporter3d* importer, int value);
void kq_importer3d_materialsetenvlight(kq_timporter3d* importer, int value);
void kq_importer3d_materialsetenvmap(kq_timporter3d* importer, int value);
void kq_importer3d_materialsetrefmap(kq_timporter3d* importer, int value);
void kq_importer3d_materialsetabsmap(kq_timporter3d* importer, int value);
void kq_importer3d_materialsetmipmap(kq_timporter3d* importer, int value);
void kq_importer3d_materialsetfiltering(kq_timporter3d* importer, int value);
void kq_importer3d_materialsetcompression(kq_timporter3d* importer, int value);
void kq_importer3d_materialsetdynamic(kq_timporter3d* importer, int value);

// ---- Objects (the setters change the last one inserted) ----
void kq_importer3d_objinsert(kq_timporter3d* importer, const char* name, float x, float y, float z);
void kq_importer3d_objinsertchannel(kq_timporter3d* importer, const char* texturefile, const char* render, int alpha,
                                    int red, int green, int blue);
void kq_importer3d_objsetparent(kq_timporter3d* importer, const char* name);
void kq_importer3d_objinsertanimquatern(kq_timporter3d* importer, float x, float y, float z, float qx, float qy,
                                        float qz, float qw);
// The nine cells of a 3 by 3 rotation matrix in row order.
void kq_importer3d_objinsertanimmatrix(kq_timporter3d* importer, float x, float y, float z, float m0, float m1,
                                       float m2, float m3, float m4, float m5, float m6, float m7, float m8);
void kq_importer3d_objinsertanimangle(kq_timporter3d* importer, int anglex, int angley, int anglez, float x, float y,
                                      float z);
void kq_importer3d_objsetcollisionid(kq_timporter3d* importer, int value);
void kq_importer3d_objsetempty(kq_timporter3d* importer, int value);
void kq_importer3d_objsethidden(kq_timporter3d* importer, int value);
void kq_importer3d_objsetlod(kq_timporter3d* importer, int value);
void kq_importer3d_objsetzlimit(kq_timporter3d* importer, int value);
void kq_importer3d_objsetexplode(kq_timporter3d* importer, int value);
void kq_importer3d_objsettwosided(kq_timporter3d* importer, int value);
void kq_importer3d_objseteffectchannel(kq_timporter3d* importer, int value);
void kq_importer3d_objsetsmoothlight(kq_timporter3d* importer, int value);
void kq_importer3d_objsetsimplelight(kq_timporter3d* importer, int value);
void kq_importer3d_objsetsprite(kq_timporter3d* importer, int value);
void kq_importer3d_objsetfacemap(kq_timporter3d* importer, int value);
void kq_importer3d_objsetcubemap(kq_timporter3d* importer, int value);
void kq_importer3d_objsetspheremap(kq_timporter3d* importer, int value);
void kq_importer3d_objsetforcenormal(kq_timporter3d* importer, int value);
void kq_importer3d_objsetenvlight(kq_timporter3d* importer, int value);
void kq_importer3d_objsetenvmap(kq_timporter3d* importer, int value);
void kq_importer3d_objsetrefmap(kq_timporter3d* importer, int value);
void kq_importer3d_objsetabsmap(kq_timporter3d* importer, int value);

// ---- Vertices, faces and lights (on the last object) ----
// An object whose arrays can take no more (at their size limit) is left as it was: no vertex, no
// face on vertices never written, no vertices without their face.
void kq_importer3d_vertexinsert(kq_timporter3d* importer, float x, float y, float z);
void kq_importer3d_vertexweight(kq_timporter3d* importer, int weight, const char* bone);
void kq_importer3d_faceinsert(kq_timporter3d* importer, const char* material, float x1, float y1, float z1, float x2,
                              float y2, float z2, float x3, float y3, float z3);
void kq_importer3d_faceinsertindexed(kq_timporter3d* importer, int index1, int index2, int index3,
                                     const char* material);
void kq_importer3d_faceweight(kq_timporter3d* importer, int weight1, const char* bone1, int weight2,
                              const char* bone2, int weight3, const char* bone3);
void kq_importer3d_facesetcolor(kq_timporter3d* importer, int red1, int green1, int blue1, int red2, int green2,
                                int blue2, int red3, int green3, int blue3);
void kq_importer3d_faceinsertchannel(kq_timporter3d* importer, int alpha, int red, int green, int blue,
                                     const char* texturefile, const char* render, float u1, float v1, float u2,
                                     float v2, float u3, float v3);
void kq_importer3d_facesettwosided(kq_timporter3d* importer, int value);
void kq_importer3d_faceseteffectchannel(kq_timporter3d* importer, int value);
void kq_importer3d_facesetsmoothinggroup(kq_timporter3d* importer, int value);
void kq_importer3d_lightinsert(kq_timporter3d* importer, const char* name, float x, float y, float z, float radius,
                               int red, int green, int blue);

// ---- Within the module ----
// Reads the engine's "importer_" option keys into the record's scene options.
void kq_importer3d_readoptions(kq_timporter3d* importer);
