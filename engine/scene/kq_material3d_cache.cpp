// Texture generation and the texture cache: a material's picture turned into the square texture of a
// type and side that a renderer asks for, answered from the memory cache, from the picture's cache
// file ".txc" or by generation, in that order.
#include <algorithm>
#include <bit>
#include <cstring>

#include "engine/core/kq_console.h"
#include "engine/core/kq_str.h"
#include "engine/core/kq_sys.h"
#include "engine/core/kq_xarray.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/files/kq_chunckform.h"
#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_bitmap_codec.h"
#include "engine/scene/kq_material3d.h"

namespace {

// Handed with __LINE__ to the debug array calls, so an allocation or release can be traced to its
// line here.
constexpr char kq_material3dsource[] = "kq_material3d";
// Size of the path buffers, the final zero included; material3d_cachefile refuses a path that
// would not fit.
constexpr int MATERIAL3D_PATHSIZE = 512;
// Files older than this number the stored types from 5 on one lower (there was no type 5 then).
constexpr int MATERIAL3D_VERSION_ARGB1555 = 6224;
// kqtc block modes of types 1 and 2.
constexpr int MATERIAL3D_KQTCOPAQUE = 0;
constexpr int MATERIAL3D_KQTCALPHA = 2;

// All settings and the memory list live in the one engine object, so ptr_teng3d must be set before
// anything here is called.
kq_teng3d& cache() { return *ptr_teng3d; }

// ---- Generation ----------------------------------------------------------------------------------

// The depth a type's texture is resized at.
int material3d_workingdepth(int type)
{
    // Depths are chosen so that the resize sees what the final format needs. The formats with
    // alpha, and the 8-bit one, work at 32 bits and are reduced afterwards by material3d_finish;
    // the two RGB565 types are resized at 16 bits and need at most a byte swap.
    switch (type) {
    case KQ_MATERIAL3D_TEXTUREKQTC:
    case KQ_MATERIAL3D_TEXTURE24: return 24;
    case KQ_MATERIAL3D_TEXTURERGB565:
    case KQ_MATERIAL3D_TEXTURESWAPPEDRGB565: return 16;
    default: return 32;
    }
}

int material3d_nbpixel(const kq_tbitmap* texture) { return texture->sizex * texture->sizey; }

// Every 32-bit pixel's bytes one place toward the start, the first last: A, R, G, B becomes R, G, B, A.
void material3d_rotate(kq_tbitmap* texture)
{
    // The loop steps 4 bytes a pixel over sizex * sizey pixels, so the texture must be 32 bits
    // deep when it comes here. Bytes 11 22 33 44 read on a little-endian host are 0x44332211;
    // rotated right by 8 that is 0x11443322, stored as 22 33 44 11.
    uint8_t* pixel = kq_bitmap_getpicture(texture);
    for (int i = material3d_nbpixel(texture); i > 0; --i, pixel += 4) {
        uint32_t value;
        std::memcpy(&value, pixel, 4);
        // The bytes move in memory order whatever the host's byte order.
        value = std::endian::native == std::endian::little ? std::rotr(value, 8) : std::rotl(value, 8);
        // Going through memcpy puts no alignment demand on the pixel pointer.
        std::memcpy(pixel, &value, 4);
    }
}

// The two bytes of every 16-bit pixel exchanged, whatever the host's byte order.
void material3d_swap(kq_tbitmap* texture)
{
    // Needs a 16-bit texture, since it steps 2 bytes a pixel. Bytes 34 12 become 12 34.
    uint8_t* pixel = kq_bitmap_getpicture(texture);
    for (int i = material3d_nbpixel(texture); i > 0; --i, pixel += 2) std::swap(pixel[0], pixel[1]);
}

// The blocks of a texture in a picture of the source's name, 8 bits a pixel, one pixel high and as
// wide as the blocks are long; the texture is released.
kq_tbitmap* material3d_blocks(kq_tbitmap* texture, int mode, const char* name)
{
    // A size of 0 or less, or a failed creation, yields null. The block picture is one row of
    // bytes, so its sizex is the byte length of the blocks and not the side of the texture.
    const int size = kq_bitmap_getkqtcsize(texture, mode);
    kq_tbitmap* blocks = size > 0 ? kq_bitmap_create(nullptr, size, 1, 8) : nullptr;
    if (blocks != nullptr) {
        kq_bitmap_setname(blocks, name);
        kq_bitmap_converttokqtc(texture, kq_bitmap_getpicture(blocks), mode);
    }
    // The source goes on success and on failure alike, so a caller must continue with the returned
    // pointer only.
    kq_bitmap_free(texture);
    return blocks;
}

// The steps that follow the resize.
kq_tbitmap* material3d_finish(kq_tbitmap* texture, int type, const char* name)
{
    // The result may be another bitmap than the one passed in, because the two block types replace
    // it. Types without a case, such as 24, 32 and RGB565, already have their final form after the
    // resize.
    switch (type) {
    case KQ_MATERIAL3D_TEXTURE8: kq_bitmap_convert(texture, 8); break;
    case KQ_MATERIAL3D_TEXTUREKQTC: return material3d_blocks(texture, MATERIAL3D_KQTCOPAQUE, name);
    case KQ_MATERIAL3D_TEXTUREKQTCALPHA: return material3d_blocks(texture, MATERIAL3D_KQTCALPHA, name);
    case KQ_MATERIAL3D_TEXTUREARGB4444: kq_bitmap_converttoargb16(texture); break;
    case KQ_MATERIAL3D_TEXTUREARGB1555: kq_bitmap_converttoargb15(texture); break;
    case KQ_MATERIAL3D_TEXTUREROTATEDARGB4444:
        // Rotation works on 32-bit pixels, so it has to come before the reduction to 16 bits.
        material3d_rotate(texture);
        kq_bitmap_converttoargb16(texture);
        break;
    case KQ_MATERIAL3D_TEXTUREROTATED32: material3d_rotate(texture); break;
    case KQ_MATERIAL3D_TEXTURESWAPPEDRGB565: material3d_swap(texture); break;
    case KQ_MATERIAL3D_TEXTURESWAPPEDARGB4444:
        kq_bitmap_converttoargb16(texture);
        material3d_swap(texture);
        break;
    case KQ_MATERIAL3D_TEXTURESWAPPEDROTATEDARGB4444:
        // The order is fixed: rotate while pixels have 4 bytes, reduce to 4444, then swap the 2
        // bytes that are left.
        material3d_rotate(texture);
        kq_bitmap_converttoargb16(texture);
        material3d_swap(texture);
        break;
    default: break;
    }
    return texture;
}

// ---- Settings and file names ---------------------------------------------------------------------

bool material3d_validtype(int type) { return type >= 0 && type < KQ_MATERIAL3D_NBTEXTURE; }
bool material3d_storedtype(int type) { return type >= 0 && type < KQ_MATERIAL3D_NBSTOREDTEXTURE; }
bool material3d_mask(int type) { return cache().cachemask[type] != 0; }

// The type kept in cache files that answers a request, by the masks.
int material3d_storedfor(int type)
{
    // A 16-bit request prefers the 16-bit stored type and takes the deeper one only when that
    // alone is masked in; 24 and 32 do the reverse. With only ARGB4444 masked in, a request for 32
    // gives ARGB4444, which material3d_adapt widens after loading. When no candidate is masked in,
    // the returned type has a zero mask, which kq_material3d_getcachedtexture tests.
    switch (type) {
    case KQ_MATERIAL3D_TEXTURERGB565:
    case KQ_MATERIAL3D_TEXTURESWAPPEDRGB565:
        return !material3d_mask(KQ_MATERIAL3D_TEXTURERGB565) && material3d_mask(KQ_MATERIAL3D_TEXTURE24)
                   ? KQ_MATERIAL3D_TEXTURE24
                   : KQ_MATERIAL3D_TEXTURERGB565;
    case KQ_MATERIAL3D_TEXTUREARGB4444:
    case KQ_MATERIAL3D_TEXTUREROTATEDARGB4444:
    case KQ_MATERIAL3D_TEXTURESWAPPEDARGB4444:
    case KQ_MATERIAL3D_TEXTURESWAPPEDROTATEDARGB4444:
        return !material3d_mask(KQ_MATERIAL3D_TEXTUREARGB4444) && material3d_mask(KQ_MATERIAL3D_TEXTURE32)
                   ? KQ_MATERIAL3D_TEXTURE32
                   : KQ_MATERIAL3D_TEXTUREARGB4444;
    case KQ_MATERIAL3D_TEXTUREARGB1555:
        // Its own type comes first, then 32, which still has alpha, and 24 last.
        if (material3d_mask(KQ_MATERIAL3D_TEXTUREARGB1555)) return KQ_MATERIAL3D_TEXTUREARGB1555;
        if (material3d_mask(KQ_MATERIAL3D_TEXTURE32)) return KQ_MATERIAL3D_TEXTURE32;
        return material3d_mask(KQ_MATERIAL3D_TEXTURE24) ? KQ_MATERIAL3D_TEXTURE24 : KQ_MATERIAL3D_TEXTUREARGB1555;
    case KQ_MATERIAL3D_TEXTURE24:
        return material3d_mask(KQ_MATERIAL3D_TEXTURE24) ? KQ_MATERIAL3D_TEXTURE24 : KQ_MATERIAL3D_TEXTURERGB565;
    case KQ_MATERIAL3D_TEXTURE32:
        return material3d_mask(KQ_MATERIAL3D_TEXTURE32) ? KQ_MATERIAL3D_TEXTURE32 : KQ_MATERIAL3D_TEXTUREARGB4444;
    case KQ_MATERIAL3D_TEXTUREROTATED32:
        return material3d_mask(KQ_MATERIAL3D_TEXTURE32) ? KQ_MATERIAL3D_TEXTURE32 : KQ_MATERIAL3D_TEXTUREARGB4444;
    default: return type;
    }
}

// Whether a stored type suits a picture: 0 and 5 every one, the others by its alpha.
bool material3d_suits(int type, bool alpha)
{
    // Applied when a cache file is written. An opaque picture therefore gets no 32-bit texture in
    // its file even with that mask set; a request for one finds no match there and is generated
    // instead.
    switch (type) {
    case KQ_MATERIAL3D_TEXTURE8:
    case KQ_MATERIAL3D_TEXTUREARGB1555: return true;
    case KQ_MATERIAL3D_TEXTUREKQTCALPHA:
    case KQ_MATERIAL3D_TEXTUREARGB4444:
    case KQ_MATERIAL3D_TEXTURE32: return alpha;
    default: return !alpha;
    }
}

// The cache file of a picture name: directory, "/" unless it ends with one, the name's last path
// component and ".txc". A name that could reach outside the directory (empty, "..") or a path that
// does not fit has no cache file.
bool material3d_cachefile(const char* picturename, char* path)
{
    const char* directory = cache().cachedirectory;
    // An empty directory is how file caching is switched off.
    if (directory[0] == 0 || picturename == nullptr) return false;
    // Both separators count whatever the platform: with directory "cache", the name
    // "skins\\wood.png" gives "cache/wood.png.txc".
    const char* base = picturename;
    for (const char* c = picturename; *c != 0; ++c)
        if (*c == '/' || *c == '\\') base = c + 1;
    const size_t namelength = std::strlen(base);
    // The base is empty for an empty name and also for one that ends in a separator.
    if (namelength == 0 || std::strcmp(base, "..") == 0) return false;
    const size_t dirlength = std::strlen(directory);
    // The directory is known not to be empty here, so the index cannot fall below 0.
    const bool slash = directory[dirlength - 1] != '/';
    // The 4 is the length of ".txc", and >= keeps one byte for the final zero. A directory of 500
    // characters without a slash takes a name of 6, since 500 + 1 + 6 + 4 = 511; a name of 7 makes
    // 512 and is refused.
    if (dirlength + (slash ? 1 : 0) + namelength + 4 >= MATERIAL3D_PATHSIZE) return false;
    // The path is written only once all checks have passed; on false the buffer keeps what it
    // held.
    kq_str_copy(path, directory);
    if (slash) kq_str_append(path, "/");
    kq_str_append(path, base);
    kq_str_append(path, ".txc");
    return true;
}

// ---- Memory cache --------------------------------------------------------------------------------

kq_tmaterial3dcacheentry* material3d_entry(int index)
{
    return static_cast<kq_tmaterial3dcacheentry*>(kq_xarray_getcell(cache().cachedtexture, index, 0));
}

kq_tmaterial3dcacheentry* material3d_findentry(const char* name)
{
    // A linear search by picture name. Callers see to it that the list exists first, by testing it
    // or through material3d_makeentrylist.
    const int count = kq_xarray_getnbcell(cache().cachedtexture);
    for (int i = 0; i < count; ++i) {
        kq_tmaterial3dcacheentry* entry = material3d_entry(i);
        if (kq_str_cmpcase(entry->name, name) == 0) return entry;
    }
    return nullptr;
}

kq_tmaterial3dcachecell* material3d_findcell(kq_txarray* list, int side)
{
    // A list holds each side at most once, because material3d_remember looks here before it adds a
    // cell.
    const int count = kq_xarray_getnbcell(list);
    for (int i = 0; i < count; ++i) {
        auto* cell = static_cast<kq_tmaterial3dcachecell*>(kq_xarray_getcell(list, i, 0));
        if (cell->side == side) return cell;
    }
    return nullptr;
}

void material3d_makeentrylist()
{
    // Made on first use, and again after material3d_emptymemory has set the pointer to null.
    if (cache().cachedtexture == nullptr)
        cache().cachedtexture =
            kq_xarray_newarraydebug(sizeof(kq_tmaterial3dcacheentry), kq_material3dsource, __LINE__);
}

// A copy of the remembered texture of that name, type and side, or null.
kq_tbitmap* material3d_recall(const char* name, int type, int side)
{
    kq_tmaterial3dcacheentry* entry = material3d_findentry(name);
    kq_tmaterial3dcachecell* cell = entry != nullptr ? material3d_findcell(entry->texture[type], side) : nullptr;
    // The caller gets a copy to own and free; the remembered picture stays with the cache until
    // material3d_emptymemory.
    return cell != nullptr ? kq_bitmap_copy(cell->picture) : nullptr;
}

void material3d_remember(kq_tbitmap* source, int type, int side, kq_tbitmap* texture)
{
    // Textures are filed under the requested type, not the stored one, so a later recall needs no
    // conversion. The cache keeps its own copy and the caller's texture remains the caller's.
    material3d_makeentrylist();
    kq_tmaterial3dcacheentry* entry = material3d_findentry(source->name);
    if (entry == nullptr) {
        entry = static_cast<kq_tmaterial3dcacheentry*>(
            kq_xarray_insertcellenddebug(cache().cachedtexture, kq_material3dsource, __LINE__));
        *entry = kq_tmaterial3dcacheentry{};
        kq_str_copy(entry->name, source->name);
        // Alpha is taken from the source picture, not from the texture, whose format may have
        // dropped it.
        entry->alpha = kq_bitmap_isalphapresentfast(source);
        entry->side = side;
    }
    // Keeps the largest side remembered so far, which kq_material3d_getcachedtextureinfo reports:
    // after requests for 64, 256 and 128 it is 256.
    entry->side = std::max(entry->side, side);
    // A reference, so that a list made on the next line is stored in the entry itself.
    kq_txarray*& list = entry->texture[type];
    if (list == nullptr) list = kq_xarray_newarraydebug(sizeof(kq_tmaterial3dcachecell), kq_material3dsource, __LINE__);
    // A side already held keeps its first picture; a second cell for it would never be found by
    // the search.
    if (material3d_findcell(list, side) != nullptr) return;
    auto* cell =
        static_cast<kq_tmaterial3dcachecell*>(kq_xarray_insertcellenddebug(list, kq_material3dsource, __LINE__));
    *cell = {side, kq_bitmap_copy(texture)};
}

void material3d_freelist(kq_txarray* list)
{
    // The pictures go first, since the cells being released hold the cache's pointers to them.
    const int count = kq_xarray_getnbcell(list);
    for (int i = 0; i < count; ++i)
        kq_bitmap_free(static_cast<kq_tmaterial3dcachecell*>(kq_xarray_getcell(list, i, 0))->picture);
    kq_xarray_freedebug(list, kq_material3dsource, __LINE__);
}

void material3d_emptymemory()
{
    // Works from the inside out: pictures and their lists, then the entries that point to those
    // lists.
    kq_txarray* entries = cache().cachedtexture;
    if (entries == nullptr) return;
    const int count = kq_xarray_getnbcell(entries);
    for (int i = 0; i < count; ++i)
        for (kq_txarray* list : material3d_entry(i)->texture)
            if (list != nullptr) material3d_freelist(list);
    kq_xarray_freedebug(entries, kq_material3dsource, __LINE__);
    // Null marks the cache as empty, both for the test before a recall and for
    // material3d_makeentrylist.
    cache().cachedtexture = nullptr;
}

// ---- Cache files ---------------------------------------------------------------------------------

void material3d_report(const char* message, const char* name)
{
    kq_winbox_printcolorconsol(message, KQ_CHUNCKFORM_ERRORCOLOR);
    kq_winbox_printcolorconsol(name, KQ_CHUNCKFORM_ERRORCOLOR);
}

// An open cache file handle, or -1 for a missing or empty file.
int material3d_openfile(const char* name)
{
    const int size = kq_file_getsize(name);
    int handle = -1;
    // Without a positive size nothing is opened and the handle is still -1, so either branch of
    // the return refuses. A handle that is returned must be closed by the caller.
    if (size > 0) kq_file_open(name, &handle, 1);
    return kq_file_error == 0 ? handle : -1;
}

// The messages of one reader of the file header.
struct kq_tmaterial3dtxcmessages {
    const char* notxch;
    const char* novers;
    const char* obsolete;
};

// Opens TXCH and reads its version; false (reported, TXCH closed) when it is missing or obsolete.
bool material3d_openheader(int handle, int end, const char* name, const kq_tmaterial3dtxcmessages& messages,
                           int* version)
{
    // On true TXCH is left open and the caller has to close it; on false there is only the file
    // itself to close.
    if (kq_filechunck_openread(handle, end, "TXCH", 0) < 0) {
        material3d_report(messages.notxch, name);
        return false;
    }
    const char* failure = nullptr;
    // A negative version alone counts as obsolete. Older versions from 0 up are accepted, and
    // material3d_readtype translates their type numbers.
    if (!kq_chunckform_readint(handle, end, "VERS", 0, version))
        failure = messages.novers;
    else if (*version < 0)
        failure = messages.obsolete;
    if (failure == nullptr) return true;
    material3d_report(failure, name);
    kq_filechunck_close(handle);
    return false;
}

// What the batch functions need of one open file. The version starts at 0 and is filled in by
// material3d_openheader, so it must run before any batch is read.
struct kq_tmaterial3dtxcreader {
    int handle;
    // The size of the file, given as the limit to the chunk reads.
    int end;
    int version;
    const char* name;
};

// The stored type of a BTCH, numbered as today.
int material3d_readtype(const kq_tmaterial3dtxcreader& reader, int stored)
{
    // In a file of version 6223 a stored 5 is read as 6 while a 4 stays 4; from version 6224 on
    // the numbers are taken as they are.
    return reader.version < MATERIAL3D_VERSION_ARGB1555 && stored >= KQ_MATERIAL3D_TEXTUREARGB1555 ? stored + 1 : stored;
}

// Only skipped lets the search go on. A failed batch ends it like a loaded one, but leaves the
// texture null, so the request falls back to generation.
enum class kq_tmaterial3dbatch { skipped, loaded, failed };

// Inside an open BTCH: its texture when the type and side match the request.
kq_tmaterial3dbatch material3d_readbatch(const kq_tmaterial3dtxcreader& reader, int type, int side, kq_tbitmap** out)
{
    int stored = 0, storedside = 0;
    if (!kq_chunckform_readint(reader.handle, reader.end, "TYPE", 0, &stored)) {
        material3d_report("kq_material3d_loadtxc() error: [TYPE] not found in [BTCH]:", reader.name);
        return kq_tmaterial3dbatch::failed;
    }
    if (!kq_chunckform_readint(reader.handle, reader.end, "SIZE", 0, &storedside)) {
        material3d_report("kq_material3d_loadtxc() error: [SIZE] not found in [BTCH]:", reader.name);
        return kq_tmaterial3dbatch::failed;
    }
    // Tested before the picture is touched, so passing over a batch costs just the two integers.
    if (material3d_readtype(reader, stored) != type || storedside != side) return kq_tmaterial3dbatch::skipped;
    if (kq_filechunck_openread(reader.handle, reader.end, "QLXF", 0) < 0) {
        material3d_report("kq_material3d_loadtxc() error: [QLXF] not found in [BTCH]!", reader.name);
        return kq_tmaterial3dbatch::failed;
    }
    // QLXF was opened only to report its absence clearly; it is closed again because
    // kq_bitmap_loadchunck is to read the chunk from its start.
    kq_filechunck_close(reader.handle);
    *out = kq_bitmap_loadchunck(reader.handle, reader.end, 0);
    if (*out == nullptr) {
        material3d_report("kq_material3d_loadtxc() error: [QLXF] not loaded in [BTCH]!", reader.name);
        return kq_tmaterial3dbatch::failed;
    }
    // Textures are crunched with kq_sys_getpack() before they are saved. Mode 0 gives them the
    // same state as generated ones, which end with the same call.
    kq_bitmap_crunch(*out, 0);
    return kq_tmaterial3dbatch::loaded;
}

// Inside an open TXCH: the first BTCH of that type and side.
kq_tbitmap* material3d_findbatch(const kq_tmaterial3dtxcreader& reader, int type, int side)
{
    int alpha = 0;
    // A file without ALPH is turned down before any batch is read, as material3d_readinfo does
    // too.
    if (!kq_chunckform_readint(reader.handle, reader.end, "ALPH", 0, &alpha)) {
        material3d_report("kq_material3d_loadtxc() error: [ALPH] not found in [TXCH]:", reader.name);
        return nullptr;
    }
    kq_tbitmap* texture = nullptr;
    // Carried from one call to the next, so that each goes on to the following BTCH.
    int position = 0;
    kq_tmaterial3dbatch outcome = kq_tmaterial3dbatch::skipped;
    // The lambda does the work and the body stays empty; the loop ends at a match, at a failure or
    // when no BTCH is left.
    while (outcome == kq_tmaterial3dbatch::skipped &&
           kq_chunckform_readchild(reader.handle, reader.end, "BTCH", &position,
                                   [&] { outcome = material3d_readbatch(reader, type, side, &texture); })) {
    }
    return texture;
}

// Inside an open TXCH: the alpha and the side of the first texture; false when either is missing or
// the side is no texture side (it becomes the side of generated textures).
bool material3d_readinfo(int handle, int end, const char* name, int32_t* alpha, int32_t* side)
{
    if (!kq_chunckform_readint(handle, end, "ALPH", 0, alpha)) return false;
    // The first batch is enough: material3d_writetxc starts each type at the full width, so its
    // side is normally the width of the picture.
    if (kq_filechunck_openread(handle, end, "BTCH", 0) < 0) return false;
    const bool found = kq_chunckform_readint(handle, end, "SIZE", 0, side);
    kq_filechunck_close(handle);
    if (!found) material3d_report("kq_material3d_getsizetxc() error: [SIZE] not found in [BTCH]:", name);
    // The range is checked because the number comes from a file and is passed on as a texture
    // side.
    return found && *side >= 1 && *side <= KQ_MATERIAL3D_MAXSIDE;
}

// Every masked type suiting the picture at every halving side (only the width without mip-maps).
int material3d_writetxc(kq_tbitmap* picture, int handle)
{
    kq_filechunck_openwrite(handle, "TXCH");
    kq_chunckform_writeint(handle, "VERS", KQ_FILECHUNCK_ENGINEVERSION);
    const int alpha = kq_bitmap_isalphapresent(picture);
    kq_chunckform_writeint(handle, "ALPH", alpha);
    const int width = kq_bitmap_getsizex(picture);
    // Without mip-maps the lower limit equals the width, so the loop below runs once for each
    // type.
    const int smallest = cache().nomipmap ? width : 1;
    for (int type = 0; type < KQ_MATERIAL3D_NBSTOREDTEXTURE; ++type) {
        if (!material3d_mask(type) || !material3d_suits(type, alpha != 0)) continue;
        // A width of 100 gives sides 100, 50, 25, 12, 6, 3 and 1, each a square whatever the
        // height. The test for side >= 1 also stops a width of 0 without mip-maps, where 0 / 2
        // would stay 0 for ever.
        for (int side = width; side >= smallest && side >= 1; side /= 2) {
            kq_tbitmap* texture = kq_material3d_generatetexture(nullptr, picture, type, side);
            // A side that cannot be generated is left out and the rest of the file is still
            // written.
            if (texture == nullptr) continue;
            kq_bitmap_crunch(texture, kq_sys_getpack());
            kq_filechunck_openwrite(handle, "BTCH");
            kq_chunckform_writeint(handle, "TYPE", type);
            kq_chunckform_writeint(handle, "SIZE", side);
            kq_bitmap_savechunck(texture, handle);
            kq_filechunck_close(handle);
            kq_bitmap_free(texture);
        }
    }
    // The result of closing TXCH is what kq_chunckform_savefile receives as the outcome of the
    // writing.
    return kq_filechunck_close(handle);
}

// ---- Requests ------------------------------------------------------------------------------------

// A texture loaded as the stored type, turned into the requested type.
kq_tbitmap* material3d_adapt(kq_tbitmap* loaded, int type, int side)
{
    // The depth tells which stored type was chosen by material3d_storedfor: 16 bits, or the deeper
    // substitute. This function takes over the loaded texture and either returns it or frees it.
    const bool sixteen = kq_bitmap_getbitpixel(loaded) == 16;
    switch (type) {
    case KQ_MATERIAL3D_TEXTURERGB565: kq_bitmap_convert(loaded, 16); return loaded;
    case KQ_MATERIAL3D_TEXTUREARGB4444:
        if (!sixteen) kq_bitmap_converttoargb16(loaded);
        return loaded;
    case KQ_MATERIAL3D_TEXTUREARGB1555:
        if (!sixteen) kq_bitmap_converttoargb15(loaded);
        return loaded;
    case KQ_MATERIAL3D_TEXTURE24: kq_bitmap_convert(loaded, 24); return loaded;
    case KQ_MATERIAL3D_TEXTURE32:
        // Only ARGB4444 can stand in for 32, so 16 bits here means 4444 pixels to widen.
        if (sixteen) kq_bitmap_convertfromargb16(loaded);
        return loaded;
    case KQ_MATERIAL3D_TEXTUREROTATEDARGB4444:
    case KQ_MATERIAL3D_TEXTUREROTATED32:
    case KQ_MATERIAL3D_TEXTURESWAPPEDARGB4444:
    case KQ_MATERIAL3D_TEXTURESWAPPEDROTATEDARGB4444:
    case KQ_MATERIAL3D_TEXTURESWAPPEDRGB565: {
        if (type == KQ_MATERIAL3D_TEXTURESWAPPEDRGB565)
            kq_bitmap_convert(loaded, 16);
        else if (sixteen)
            kq_bitmap_convertfromargb16(loaded);
        // Rotated and swapped layouts are not stored in files. The loaded texture is first brought
        // to plain RGB565 or 32 bits and then serves as the source picture, so generation applies
        // the byte moves.
        kq_tbitmap* texture = kq_material3d_generatetexture(nullptr, loaded, type, side);
        kq_bitmap_free(loaded);
        return texture;
    }
    // The 8-bit and block types are stored as themselves, so the loaded texture is already what
    // was asked for.
    default: return loaded;
    }
}

// From the cache file, writing it first when it is missing or unreadable (unless the folder has
// refused a cache file already); else generated.
kq_tbitmap* material3d_fromfile(kq_tmaterial3d* material, const char* path, int type, int stored, int side)
{
    // A null here may mean no file, a damaged one, or a good file without this type and side; the
    // next test tells them apart.
    kq_tbitmap* loaded = kq_material3d_loadtxc(path, stored, side);
    if (loaded != nullptr) return material3d_adapt(loaded, type, side);
    int32_t alpha = 0, storedside = 0;
    // A readable file that merely lacks the texture is kept and not written again. Without that,
    // each request for such a side would rebuild every texture in the file.
    if (!cache().cachefilesrefused &&
        (kq_file_getsize(path) <= 0 || !kq_material3d_getinfotxc(path, &alpha, &storedside))) {
        kq_winbox_printconsol("Saving TXC:");
        kq_winbox_printconsol(path);
        // One refusal stops further attempts for all pictures, until
        // kq_material3d_setcachedtexturedirectory clears the flag.
        if (kq_material3d_generatetxc(material->bitmap, path) != 0) cache().cachefilesrefused = 1;
    }
    // The texture comes from the picture and is not read back from the file just written; later
    // requests can load it from there.
    return kq_material3d_generatetexture(material, nullptr, type, side);
}

}  // namespace

kq_tbitmap* kq_material3d_generatetexture(kq_tmaterial3d* material, kq_tbitmap* picture, int type, int side)
{
    // A given picture takes precedence and the material may then be null, which is how the file
    // writer and material3d_adapt call this.
    kq_tbitmap* source = picture != nullptr ? picture : kq_material3d_getbitmap(material);
    if (source == nullptr || side < 1 || !material3d_validtype(type)) return nullptr;
    // All steps work on a copy, so the source is unchanged and the result belongs to the caller.
    kq_tbitmap* texture = kq_bitmap_copy(source);
    if (texture == nullptr) return nullptr;
    kq_bitmap_crunch(texture, 0);
    // Depth comes before size: the resize has to run at the working depth, and material3d_finish
    // expects pixels of that depth.
    kq_bitmap_convert(texture, material3d_workingdepth(type));
    kq_bitmap_changesize(texture, side, side);
    texture = material3d_finish(texture, type, source->name);
    kq_bitmap_crunch(texture, 0);
    return texture;
}

kq_tbitmap* kq_material3d_getcachedtexture(kq_tmaterial3d* material, int type, int side)
{
    kq_tbitmap* source = kq_material3d_getbitmap(material);
    if (source == nullptr || !material3d_validtype(type)) return nullptr;
    // Asked first, since a remembered texture already has the requested type and side and costs
    // only a copy.
    if (cache().memorycache && cache().cachedtexture != nullptr)
        if (kq_tbitmap* remembered = material3d_recall(source->name, type, side)) return remembered;

    const int stored = material3d_storedfor(type);
    char path[MATERIAL3D_PATHSIZE];
    const bool usefile = material3d_cachefile(source->name, path);
    kq_tbitmap* texture = nullptr;
    // When the stored type is masked out, an existing file is not searched and the texture is
    // generated. If the file is missing, the texture stays null and material3d_fromfile below
    // writes the file for the other types before generating this one.
    if (!usefile || !material3d_mask(stored)) {
        if (!usefile || kq_file_getsize(path) > 0) texture = kq_material3d_generatetexture(material, nullptr, type, side);
    }
    if (texture == nullptr)
        texture = usefile ? material3d_fromfile(material, path, type, stored, side)
                          : kq_material3d_generatetexture(material, nullptr, type, side);
    // Textures from files and generated ones are both remembered, as copies; the one returned is
    // the caller's to free.
    if (cache().memorycache && texture != nullptr) material3d_remember(source, type, side, texture);
    return texture;
}

void kq_material3d_getcachedtextureinfo(kq_tmaterial3d* material, int32_t* alpha, int32_t* side)
{
    kq_tbitmap* picture = kq_material3d_getbitmap(material);
    // Without a picture both outputs keep the values the caller gave them.
    if (picture == nullptr) return;
    *alpha = kq_bitmap_isalphapresentfast(picture);
    *side = kq_bitmap_getsizex(picture);
    if (cache().memorycache) {
        // The search needs a list, which may not exist yet before the first texture is remembered.
        material3d_makeentrylist();
        if (const kq_tmaterial3dcacheentry* entry = material3d_findentry(picture->name)) {
            *alpha = entry->alpha;
            *side = entry->side;
            return;
        }
    }
    char path[MATERIAL3D_PATHSIZE];
    if (!material3d_cachefile(picture->name, path)) return;
    // A failed read sets both outputs to 0, so the values from the picture have to be put back.
    if (!kq_material3d_getinfotxc(path, alpha, side)) {
        *alpha = kq_bitmap_isalphapresentfast(picture);
        *side = kq_bitmap_getsizex(picture);
    }
}

// ---- Settings ------------------------------------------------------------------------------------

char* kq_material3d_getcachedtexturedirectory() { return cache().cachedirectory; }

void kq_material3d_setcachedtexturedirectory(const char* directory)
{
    // Clearing everything and copying at most size - 1 characters keeps a final zero; a longer
    // directory is cut. Null leaves the directory empty and so turns cache files off.
    std::memset(cache().cachedirectory, 0, sizeof cache().cachedirectory);
    if (directory != nullptr) std::strncpy(cache().cachedirectory, directory, sizeof cache().cachedirectory - 1);
    // A new folder gets a fresh chance even if the last one refused a file.
    cache().cachefilesrefused = 0;
    // Each call resets the masks to the types up to ARGB4444, so masks of one's own must be set
    // after the directory.
    for (int type = 0; type < KQ_MATERIAL3D_NBSTOREDTEXTURE; ++type)
        cache().cachemask[type] = type <= KQ_MATERIAL3D_TEXTUREARGB4444 ? 1 : 0;
}

int kq_material3d_getcachedtexturedirectorymipmap() { return cache().nomipmap == 0 ? 1 : 0; }

// Kept inverted, so a zeroed engine object has mip-maps on. The setting matters when a file is
// written; files that exist are left as they are.
void kq_material3d_setcachedtexturedirectorymipmap(int on) { cache().nomipmap = on == 0 ? 1 : 0; }

int kq_material3d_getcachedtexturedirectorymask(int type)
{
    // A type that is not stored in files reads as mask 0, and the setter ignores it, which keeps
    // the index within the stored types.
    return material3d_storedtype(type) ? cache().cachemask[type] : 0;
}

void kq_material3d_setcachedtexturedirectorymask(int type, int mask)
{
    if (material3d_storedtype(type)) cache().cachemask[type] = mask;
}

int kq_material3d_iscachedtexturememory() { return cache().memorycache; }

void kq_material3d_setcachedtexturememory(int on)
{
    cache().memorycache = on;
    // The memory is emptied on every call, also when caching is switched on, so it starts with no
    // old textures.
    material3d_emptymemory();
}

// ---- Cache files ---------------------------------------------------------------------------------

int kq_material3d_getinfotxc(const char* name, int32_t* alpha, int32_t* side)
{
    *alpha = 0;
    *side = 0;
    const int handle = material3d_openfile(name);
    if (handle < 0) return 0;
    const int end = kq_file_getsize(name);
    int version = 0;
    bool read = material3d_openheader(handle, end, name,
                                      {"kq_material3d_isalphatxc() error: [TXCH] not found:",
                                       "kq_material3d_isalphatxc() error: [VERS] not found in [TXCH]:",
                                       "kq_material3d_isalphatxc() error: obsolete version found:"},
                                      &version);
    if (read) {
        // Damage is checked after the reads and before the file is closed, so values from a
        // damaged file are not reported as good.
        read = material3d_readinfo(handle, end, name, alpha, side) && !kq_file_isdamaged(handle);
        kq_filechunck_close(handle);
    }
    kq_file_close(handle);
    // The alpha may have been read before a later step failed; zeroing both leaves no half result.
    if (!read) *alpha = *side = 0;
    return read ? 1 : 0;
}

kq_tbitmap* kq_material3d_loadtxc(const char* name, int type, int side)
{
    const int handle = material3d_openfile(name);
    if (handle < 0) return nullptr;
    const int end = kq_file_getsize(name);
    // The version is 0 only until material3d_openheader fills it in through the pointer below.
    kq_tmaterial3dtxcreader reader{handle, end, 0, name};
    kq_tbitmap* texture = nullptr;
    if (material3d_openheader(handle, end, name,
                              {"kq_material3d_loadtxc() error: [TXCH] not found:",
                               "kq_material3d_loadtxc() error: [VERS] not found in [TXCH]:",
                               "kq_material3d_loadtxc() error: obsolete version found:"},
                              &reader.version)) {
        // The texture is returned in its stored type, without adapting. The check needs the handle
        // still open, and kq_bitmap_free goes along as the means to release the texture.
        texture = kq_chunckform_undamaged(handle, material3d_findbatch(reader, type, side), kq_bitmap_free);
        kq_filechunck_close(handle);
    }
    kq_file_close(handle);
    return texture;
}

int kq_material3d_generatetxc(kq_tbitmap* picture, const char* name)
{
    // Bad arguments and failed saves both give -1, which material3d_fromfile takes as a refusal by
    // the folder.
    if (picture == nullptr || name == nullptr || name[0] == 0) return -1;
    if (kq_chunckform_savefile(picture, name, material3d_writetxc) == 0) return 0;
    kq_chunckform_reportunsaved("kq_material3d_generatetxc", name);
    return -1;
}
