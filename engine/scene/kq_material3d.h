// Materials: one texture of a scene or world, a picture with the settings the renderer needs and
// its texture animation, held by value in the material arrays of scenes and worlds. The texture
// cache answers a renderer's request for the picture in the form it draws: from memory, from the
// picture's cache file ".txc", or generated.
//
// Every operation accepts a null material and then does nothing or answers 0 or null.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/kq_parentclass.h"

struct kq_tbitmap;
struct kq_tgel;
struct kq_txarray;

// Bits of kq_tmaterial3d::flags.
enum : uint32_t {
    KQ_MATERIAL3D_FLAG_NOMIPMAP = 1,
    KQ_MATERIAL3D_FLAG_DYNAMIC = 2, // the texture is updated at run time
    KQ_MATERIAL3D_FLAG_NOCOMPRESSION = 4,
    KQ_MATERIAL3D_FLAG_NOFILTERING = 8,
};

// Texture animations (their effect on texture coordinates belongs to the 3D engine).
enum : int32_t {
    KQ_MATERIAL3D_ANIMATIONNONE = 0,
    KQ_MATERIAL3D_ANIMATIONBLOCK = 1,  // frames in a grid of the picture
    KQ_MATERIAL3D_ANIMATIONSCROLL = 2,
    KQ_MATERIAL3D_ANIMATIONWAVE = 3,
    KQ_MATERIAL3D_ANIMATIONTEXTURE = 4, // faces step through a ring of materials
};

constexpr int32_t KQ_MATERIAL3D_MAXSPEED = 65535;
constexpr int32_t KQ_MATERIAL3D_MAXBLOCKSIZE = 7;
// Textures are square with a power-of-two side from 8 to this.
constexpr int KQ_MATERIAL3D_MAXSIDE = 2048;
constexpr int KQ_MATERIAL3D_MINSIDE = 8;

// Texture types of the texture cache: square plain pictures in the forms renderers draw.
enum : int {
    KQ_MATERIAL3D_TEXTURE8 = 0,          // 8 bits with palette
    KQ_MATERIAL3D_TEXTUREKQTC = 1,       // opaque kqtc blocks (8-bit picture one pixel high)
    KQ_MATERIAL3D_TEXTUREKQTCALPHA = 2,  // kqtc blocks with interpolated alpha
    KQ_MATERIAL3D_TEXTURERGB565 = 3,
    KQ_MATERIAL3D_TEXTUREARGB4444 = 4,
    KQ_MATERIAL3D_TEXTUREARGB1555 = 5,
    KQ_MATERIAL3D_TEXTURE24 = 6,
    KQ_MATERIAL3D_TEXTURE32 = 7,         // A, R, G, B
    KQ_MATERIAL3D_TEXTUREROTATEDARGB4444 = 8,
    KQ_MATERIAL3D_TEXTUREROTATED32 = 9,  // R, G, B, A
    KQ_MATERIAL3D_TEXTURESWAPPEDRGB565 = 10,
    KQ_MATERIAL3D_TEXTURESWAPPEDARGB4444 = 11,
    KQ_MATERIAL3D_TEXTURESWAPPEDROTATEDARGB4444 = 12,
    KQ_MATERIAL3D_NBTEXTURE = 13,
};
// Types 0 to 7 may be kept in cache files, each when its mask is set.
constexpr int KQ_MATERIAL3D_NBSTOREDTEXTURE = 8;

struct kq_tmaterial3d {
    void* parentclass;           // the wrapper object, or null
    kq_tparenthook deleteclass;  // called with the wrapper when the material is released
    int32_t animationtype;       // KQ_MATERIAL3D_ANIMATION...
    uint32_t flags;              // KQ_MATERIAL3D_FLAG_...
    int32_t handle3dindex;       // position in the list last given to the renderer
    void* handle3d;              // the renderer's texture object, null when none
    kq_tbitmap* bitmap;          // the texture picture, owned by the material
    int32_t animationspeed;      // 0 to 65535
    int32_t blocksizex;          // animation grid, 0 to 7
    int32_t blocksizey;
    int32_t successor;           // next material of the texture ring, -1 none
};

// One picture of the memory cache: its textures by type, each list holding cells of one side.
struct kq_tmaterial3dcachecell {
    int32_t side;
    kq_tbitmap* picture;
};

struct kq_tmaterial3dcacheentry {
    char name[512]; // the picture's name, compared without case
    int32_t alpha;  // fast alpha test of the picture
    int32_t side;   // largest side requested so far
    kq_txarray* texture[KQ_MATERIAL3D_NBTEXTURE]; // cells kq_tmaterial3dcachecell, made on first use
};

// ---- Record ------------------------------------------------------------------------------------

kq_tmaterial3d* kq_material3d_new();
// The wrapper through its deleter, then the picture, then the record.
void kq_material3d_free(kq_tmaterial3d* material);
// Every field copied and the picture duplicated; the copy has no wrapper.
kq_tmaterial3d* kq_material3d_copy(kq_tmaterial3d* material);
void* kq_material3d_getparentclass(kq_tmaterial3d* material);
void kq_material3d_setparentclass(kq_tmaterial3d* material, void* parent, kq_tparenthook deleter);
// Releases the wrapper, if any, through its deleter and clears both slots (before a move).
void kq_material3d_releaseparentclass(kq_tmaterial3d* material);
kq_tbitmap* kq_material3d_getbitmap(const kq_tmaterial3d* material);
// The picture replaces the pointer (the old one stays the caller's) and is made fit to be a texture.
void kq_material3d_setbitmap(kq_tmaterial3d* material, kq_tbitmap* picture);
// The renderer's handle, null for no material; sethandle3d stores a non-null handle into a material.
void* kq_material3d_gethandle3d(const kq_tmaterial3d* material);
void kq_material3d_sethandle3d(kq_tmaterial3d* material, void* handle);

// The texture rules, in place: square, a power-of-two side of 8 to 2048 (rounded down), then packed
// as the system field's "importer_texturecompression" asks, or losslessly when compression is not
// allowed. A picture left packed by the resizing, or with a side below 1, is not touched further.
void kq_material3d_checkbitmap(kq_tbitmap* picture, int allowcompression);
// The rules on the material's picture, compression allowed unless the material forbids it.
void kq_material3d_check(kq_tmaterial3d* material);

// ---- Renderer upload ---------------------------------------------------------------------------

// The list becomes the 3D engine's current material list and goes to the renderer.
int kq_material3d_render3dloadmaterial(int count, kq_tmaterial3d* materials);
// The list goes back from the renderer and the current material list is cleared.
int kq_material3d_render3dunloadmaterial(int count, kq_tmaterial3d* materials);

// ---- Animation and flags -------------------------------------------------------------------------

void kq_material3d_disableanimation(kq_tmaterial3d* material);
void kq_material3d_setanimationtypeblock(kq_tmaterial3d* material);
void kq_material3d_setanimationtypescroll(kq_tmaterial3d* material);
void kq_material3d_setanimationtypewave(kq_tmaterial3d* material);
void kq_material3d_setanimationtypetexture(kq_tmaterial3d* material);
int kq_material3d_isanimationenabled(const kq_tmaterial3d* material);
int kq_material3d_isanimationtypeblock(const kq_tmaterial3d* material);
int kq_material3d_isanimationtypescroll(const kq_tmaterial3d* material);
int kq_material3d_isanimationtypewave(const kq_tmaterial3d* material);
int kq_material3d_isanimationtypetexture(const kq_tmaterial3d* material);
int kq_material3d_getanimationspeed(const kq_tmaterial3d* material);
// Clamped to 0..65535.
void kq_material3d_setanimationspeed(kq_tmaterial3d* material, int speed);
// Both 0 for no material.
void kq_material3d_getanimationsize(const kq_tmaterial3d* material, int32_t* x, int32_t* y);
// Each clamped to 0..7.
void kq_material3d_setanimationsize(kq_tmaterial3d* material, int x, int y);

// Derived settings, 1 or 0: a dynamic material is neither mip-mapped nor compressed.
int kq_material3d_getmipmap(const kq_tmaterial3d* material);
int kq_material3d_getcompression(const kq_tmaterial3d* material);
int kq_material3d_getfiltering(const kq_tmaterial3d* material);
int kq_material3d_isdynamic(const kq_tmaterial3d* material);
void kq_material3d_setmipmap(kq_tmaterial3d* material, int on);
void kq_material3d_setcompression(kq_tmaterial3d* material, int on);
void kq_material3d_setfiltering(kq_tmaterial3d* material, int on);
void kq_material3d_setdynamic(kq_tmaterial3d* material, int on);

// ---- Material chunk "MATE" -----------------------------------------------------------------------

// A new material from the first MATE chunk from start up to end, or null (reported on the console).
kq_tmaterial3d* kq_material3d_loadchunck(int handle, int end, int start);
// Checks the material (the rules may resize and pack its picture) and writes it; null gives an empty
// chunk. The chunk layer's result of closing it.
int kq_material3d_savechunck(kq_tmaterial3d* material, int handle);

// ---- Texture generation and the texture cache ------------------------------------------------------

// A new square picture (the caller's to free) of the given texture type and side, made from the
// picture, or from the material's picture when no picture is given; null without a source, for a
// side below 1 or an unknown type.
kq_tbitmap* kq_material3d_generatetexture(kq_tmaterial3d* material, kq_tbitmap* picture, int type, int side);
// The material's texture of that type and side (a new picture, the caller's to free): from the memory
// cache, from the picture's cache file (written first when missing), or generated. Null for no
// material or picture.
kq_tbitmap* kq_material3d_getcachedtexture(kq_tmaterial3d* material, int type, int side);
// Whether the material's texture has alpha and its largest side; the outputs are left alone for
// no material or picture.
void kq_material3d_getcachedtextureinfo(kq_tmaterial3d* material, int32_t* alpha, int32_t* side);

// Cache settings, kept in the 3D engine's state. Setting the directory (empty: no cache files)
// stores the masks of types 0 to 4 set and 5 to 7 clear.
char* kq_material3d_getcachedtexturedirectory();
void kq_material3d_setcachedtexturedirectory(const char* directory);
int kq_material3d_getcachedtexturedirectorymipmap();
void kq_material3d_setcachedtexturedirectorymipmap(int on);
// Types outside 0..7 read 0 and are not set.
int kq_material3d_getcachedtexturedirectorymask(int type);
void kq_material3d_setcachedtexturedirectorymask(int type, int mask);
int kq_material3d_iscachedtexturememory();
// Sets the switch and, whatever its value, empties the memory cache.
void kq_material3d_setcachedtexturememory(int on);

// Cache files ".txc" (chunk "TXCH"). getinfotxc: 1 with the file's alpha and the side of its first
// texture, else 0 with both 0. loadtxc: the stored texture of that type and side, plain, or null.
// generatetxc replaces the file with every masked type suiting the picture's alpha at every halving
// side (only the width with mip-maps off): 0, or -1 with a console line when the file was not
// written (the old one kept whole).
int kq_material3d_getinfotxc(const char* name, int32_t* alpha, int32_t* side);
kq_tbitmap* kq_material3d_loadtxc(const char* name, int type, int side);
int kq_material3d_generatetxc(kq_tbitmap* picture, const char* name);

// ---- Material arrays -----------------------------------------------------------------------------

// Arrays of materials held by value: a count and a pointer, grown by the core array functions.
// The index-th material of an array of count, null outside 0 .. count - 1 or for no array.
kq_tmaterial3d* kq_material3d_arraygetmaterial(int count, kq_tmaterial3d* array, int index);
kq_tbitmap* kq_material3d_arraygetbitmap(int count, kq_tmaterial3d* array, int index);
// The material's index, 0 when either pointer is null or the material lies outside the array.
int kq_material3d_arraygetmaterialindex(int count, kq_tmaterial3d* array, const kq_tmaterial3d* material);
// Appends a material holding the picture (not copied), checked with compression allowed. Inserting
// may move the records, so every wrapper is released first.
void kq_material3d_arrayinsert(int32_t* count, kq_tmaterial3d** array, kq_tbitmap* picture);
// Appends a material whose 16-bit picture record refers to the caller's pixel data and holds a copy
// of the 256-entry palette (A, R, G, B); its size stays 0 by 0.
void kq_material3d_arrayinsertreference(int32_t* count, kq_tmaterial3d** array, const char* name,
                                        const uint8_t* palette, void* data);
// Releases the wrappers and the array; the pictures stay the caller's.
void kq_material3d_arrayfree(int32_t* count, kq_tmaterial3d** array);
// For arrays of the referencing insert: the wrappers, the picture records with their palettes (not
// the referenced pixel data), then the array.
void kq_material3d_arrayfreereference(int32_t* count, kq_tmaterial3d** array);

// Registers the module's script functions into a program (or, with null, as named callbacks).
int kq_material3d_ginstall(kq_tgel* gel);

// The wrapper object of a material: made on demand for a record, registered in it and released by
// it (deleteclass), never by its user.
class kq_bitmap;

class kq_material3d {
public:
    explicit kq_material3d(kq_tmaterial3d* record);
    static void* operator new(size_t size);
    static void operator delete(void* block);
    // The record's release hook; a null wrapper is ignored.
    static void deleteclass(void* wrapper);

    kq_tmaterial3d* getbaseclass() { return material; }
    // The picture's wrapper (made on demand), null without picture.
    kq_bitmap* getbitmap();
    void sethandle3d(void* handle) { kq_material3d_sethandle3d(material, handle); }
    void getcachedtextureinfo(int32_t* alpha, int32_t* side) { kq_material3d_getcachedtextureinfo(material, alpha, side); }
    kq_bitmap* getcachedtexture(int type, int side);
    static void setcachedtexturedirectory(const char* path) { kq_material3d_setcachedtexturedirectory(path); }
    static void setcachedtexturedirectorymask(int slot, int mask) { kq_material3d_setcachedtexturedirectorymask(slot, mask); }
    int getmipmap() { return kq_material3d_getmipmap(material); }
    int getcompression() { return kq_material3d_getcompression(material); }
    void setcompression(int on) { kq_material3d_setcompression(material, on); }
    int isdynamic() { return kq_material3d_isdynamic(material); }
    // The wrapper of the array's material of that index, null outside 0..count-1.
    static kq_material3d* arraygetmaterial(int count, kq_tmaterial3d* array, int index);

private:
    kq_tmaterial3d* material;
};
