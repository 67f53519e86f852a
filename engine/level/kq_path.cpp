// Key paths: the record, its keys, playback, building from scenes and floors, and the "PT3D" chunk.
#include "engine/level/kq_path.h"

#include <cmath>
#include <cstring>

#include "engine/core/kq_array.h"
#include "engine/core/kq_mem.h"
#include "engine/core/kq_str.h"
#include "engine/core/kq_sys.h"
#include "engine/core/kq_types.h"
#include "engine/files/kq_chunckform.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/scene/kq_world3d.h"

namespace {

// Keeps a key path as one heap record that owns an array of keys, and edits, plays, builds and
// stores it. The array is resized through the kq_array functions, which get the addresses of its
// count and pointer from path_count and path_keys. Loading first gathers version and pack method
// in a pathreader, then reads name, speed and keys, converting the older key layout; saving writes
// the newer one. Playback works out its place from counter and speed at each call and stores
// nothing. Angles set, imported or averaged here are wrapped into 0..8191, while loaded ones are
// taken as they are.
constexpr char kq_pathsource[] = "kq_path";

// Versions where the layout changes.
enum : int {
    PATH_V_OLDEST = 0,         // a chunk without "VERS"
    PATH_V_PACKEDNAME = 6227,  // below: the name is a 512-byte field
    PATH_V_KEY28 = 6246,       // below: keys of eight floats, the fourth unused
};

// Seven floats of 4 bytes; the saver writes this size and the loader expects it from PATH_V_KEY28
// on.
constexpr int PATH_KEYBYTES = 28;
constexpr int PATH_OLDKEYBYTES = 32;
// A turn is 8192 units, a power of two, so one AND wraps negative angles too: -1 becomes 8191 and
// 8192 becomes 0.
constexpr int PATH_ANGLEMASK = 8191;
// How far below a key its floor is looked for, and from how far above.
constexpr float PATH_FLOORDEPTH = 32768.0f;
// Starting above the key lets a key that lies slightly under the floor still find it.
constexpr float PATH_FLOORRISE = 50.0f;

// The array functions update count and pointer together, so both are passed by address.
int32_t* path_count(kq_tpath* path) { return &path->nbkey; }
void** path_keys(kq_tpath* path) { return reinterpret_cast<void**>(&path->key); }

// The common test for calls that need an existing key; it covers a null path, a negative index and
// one past the end.
bool path_haskey(const kq_tpath* path, int n) { return path != nullptr && n >= 0 && n < path->nbkey; }

// Truncates before masking, so the fraction is lost: 8200.7 gives 8 and -1.5 gives 8191.
float path_wrapangle(float angle) { return static_cast<float>(kq_float_toint(angle) & PATH_ANGLEMASK); }

// The file's key of either layout: the older one has an unused float after the position.
void path_convertkey(const uint8_t* at, int cellbytes, kq_teng3dquatern* key)
{
    // The order of this list is the order in the file and must match the one in path_writekey.
    float* const fields[] = {&key->px, &key->py, &key->pz, &key->qx, &key->qy, &key->qz, &key->qw};
    // For the newer layout field f lies at byte 4 * f. In the older one the angles shift by one
    // float: qx (f = 3) is read at byte 16, skipping bytes 12 to 15.
    for (int f = 0; f < 7; ++f)
        *fields[f] = kq_le_getfloat(at + 4 * (f < 3 || cellbytes == PATH_KEYBYTES ? f : f + 1));
}

// Writes the 28-byte layout field by field through kq_le_setfloat, so the file does not depend on
// how the struct is laid out in memory.
void path_writekey(const kq_teng3dquatern& key, uint8_t* at)
{
    const float fields[] = {key.px, key.py, key.pz, key.qx, key.qy, key.qz, key.qw};
    for (int f = 0; f < 7; ++f) kq_le_setfloat(at + 4 * f, fields[f]);
}

// What the nested readers need to know about the open chunk, filled once by kq_path_loadchunck
// before any key is read.
struct pathreader {
    int handle;
    // The limit handed to each search for a nested chunk.
    int end;
    // Selects both the form of the name and the size of a stored key.
    int version;
    // The pack method from "PACK"; the same value is needed to check and to unpack the keys.
    int method;
};

// The keys of "NQUT" and "QUAT": false when the count cannot come from the packed bytes there
// or they do not unpack.
bool path_readkeys(const pathreader& reader, kq_tpath* path)
{
    int count = 0;
    kq_chunckform_readint(reader.handle, reader.end, "NQUT", 0, &count);
    // A path without keys is valid, and its "QUAT" chunk is not even looked for.
    if (count == 0) return true;
    const int cellbytes = reader.version < PATH_V_KEY28 ? PATH_OLDKEYBYTES : PATH_KEYBYTES;
    if (kq_filechunck_openread(reader.handle, reader.end, "QUAT", 0) < 0) return false;
    const int packedsize = kq_filechunck_getremaining(reader.handle);
    // The count comes straight from the file, so it is checked against the packed size before it
    // is multiplied into a size and memory is taken.
    bool read = kq_chunckform_validpacked(reader.handle, count, cellbytes, packedsize, reader.method);
    if (read) {
        const int size = count * cellbytes;
        auto* bytes = static_cast<uint8_t*>(kq_mem_allocdebug(static_cast<uint32_t>(size), kq_pathsource, __LINE__));
        read = kq_filechunck_readdata(reader.handle, packedsize, size, bytes, reader.method) == 0;
        if (read) {
            // The path gets its array only after unpacking has succeeded, so a failed read leaves
            // it without keys.
            kq_array_createdebug(path_count(path), path_keys(path), sizeof(kq_teng3dquatern), count, kq_pathsource,
                                 __LINE__);
            for (int i = 0; i < count; ++i)
                path_convertkey(bytes + static_cast<size_t>(i) * cellbytes, cellbytes, &path->key[i]);
        }
        // Reached after success and failure alike, as is the close below; an early return from
        // this block would leak the buffer and leave "QUAT" open.
        kq_mem_deallocdebug(bytes, kq_pathsource, __LINE__);
    }
    kq_filechunck_close(reader.handle);
    return read;
}

// The content of the open PT3D chunk; null when its keys are damaged.
kq_tpath* path_readcontent(const pathreader& reader)
{
    // The record starts zeroed, so a chunk without "NAME" or "SPED" gives an empty name or speed
    // 0.
    kq_tpath* path = kq_path_new();
    if (kq_filechunck_openread(reader.handle, reader.end, "NAME", 0) >= 0) {
        if (reader.version < PATH_V_PACKEDNAME)
            kq_filechunck_readstring(reader.handle, path->name, sizeof path->name);
        else
            kq_filechunck_readpackedstring(reader.handle, path->name, sizeof path->name);
        // Ends the text even when the stored name fills the whole field.
        path->name[KQ_PATH_NAMESIZE - 1] = '\0';
        kq_filechunck_close(reader.handle);
    }
    kq_chunckform_readint(reader.handle, reader.end, "SPED", 0, &path->animationspeed);
    if (path_readkeys(reader, path)) return path;
    kq_winbox_printcolorconsol("kq_path_loadchunck() error: [QUAT] damaged!", KQ_CHUNCKFORM_ERRORCOLOR);
    // The half-read path is still owned here and has to be freed before null is returned.
    kq_path_free(path);
    return nullptr;
}

} // namespace

kq_tpath* kq_path_new()
{
    // Cleared memory is a complete empty path: no keys, no wrapper, speed and counter 0.
    return static_cast<kq_tpath*>(kq_mem_clearallocdebug(sizeof(kq_tpath), kq_pathsource, __LINE__));
}

void kq_path_free(kq_tpath* path)
{
    if (path == nullptr) return;
    kq_array_freedebug(path_count(path), path_keys(path), kq_pathsource, __LINE__);
    // The wrapper's deleter runs while the record still exists. It must not free the path again,
    // as this function is already doing so.
    if (path->parentclass != nullptr && path->deleteclass != nullptr) path->deleteclass(path->parentclass);
    kq_mem_deallocdebug(path, kq_pathsource, __LINE__);
}

kq_tpath* kq_path_copy(kq_tpath* path)
{
    if (path == nullptr) return nullptr;
    kq_tpath* copy = kq_path_new();
    // The parent fields are left null on purpose: sharing the wrapper would have it deleted twice,
    // once by each record's free.
    kq_str_copy(copy->name, path->name);
    copy->animationspeed = path->animationspeed;
    copy->count = path->count;
    kq_array_copydebug(path_count(copy), path_keys(copy), sizeof(kq_teng3dquatern), path->nbkey, path->key,
                       kq_pathsource, __LINE__);
    return copy;
}

char* kq_path_getname(kq_tpath* path) { return path != nullptr ? path->name : nullptr; }

void kq_path_setname(kq_tpath* path, const char* name)
{
    if (path != nullptr) kq_str_copy(path->name, name);
}

void* kq_path_getparentclass(kq_tpath* path) { return path != nullptr ? path->parentclass : nullptr; }

// Pointer and deleter are kept as a pair; kq_path_free calls the deleter only when both are set. A
// wrapper registered earlier is replaced without being deleted.
void kq_path_setparentclass(kq_tpath* path, void* parentclass, kq_tparenthook deleter)
{
    if (path == nullptr) return;
    path->parentclass = parentclass;
    path->deleteclass = deleter;
}

// ---- Files ----------------------------------------------------------------------------------------

kq_tpath* kq_path_load(const char* filename)
{
    return kq_chunckform_loadfile<kq_tpath>(filename, kq_path_loadchunck, nullptr);
}

kq_tpath* kq_path_loadchunck(int handle, int end, int start)
{
    if (!kq_chunckform_openread(handle, end, "PT3D", start, "kq_path_loadchunck() error: [PT3D] not found!"))
        return nullptr;
    // The writer always stores its version; a chunk without one is taken for the oldest layout.
    pathreader reader{handle, end, PATH_V_OLDEST, 0};
    kq_chunckform_readint(handle, end, "VERS", 0, &reader.version);
    kq_tpath* path = nullptr;
    // Without "PACK" the keys cannot be unpacked, so nothing is read and path stays null.
    if (kq_chunckform_readint(handle, end, "PACK", 0, &reader.method)) path = path_readcontent(reader);
    kq_filechunck_close(handle);
    return kq_chunckform_undamaged(handle, path, kq_path_free);
}

void kq_path_save(kq_tpath* path, const char* filename)
{
    if (path == nullptr) return;
    if (kq_chunckform_savefile(path, filename, kq_path_savechunck) != 0)
        kq_chunckform_reportunsaved("kq_path_save", filename);
}

// A null path still opens and closes the chunk, which keeps the nesting in the file intact.
int kq_path_savechunck(kq_tpath* path, int handle)
{
    kq_filechunck_openwrite(handle, "PT3D");
    if (path != nullptr) {
        // Read once and used for both "PACK" and the data, so that the loader unpacks with the
        // method the keys were packed with.
        const int method = kq_sys_getpack();
        kq_chunckform_writeint(handle, "VERS", KQ_FILECHUNCK_ENGINEVERSION);
        kq_chunckform_writeint(handle, "PACK", method);
        kq_chunckform_writetext(handle, "NAME", path->name);
        kq_chunckform_writeint(handle, "SPED", path->animationspeed);
        kq_chunckform_writeint(handle, "NQUT", path->nbkey);
        // Three keys take 84 bytes. With none the size is 0, and the loader stops at the zero
        // "NQUT" before it reaches "QUAT".
        const int size = path->nbkey * PATH_KEYBYTES;
        auto* bytes = static_cast<uint8_t*>(kq_mem_allocdebug(static_cast<uint32_t>(size), kq_pathsource, __LINE__));
        for (int i = 0; i < path->nbkey; ++i)
            path_writekey(path->key[i], bytes + static_cast<size_t>(i) * PATH_KEYBYTES);
        kq_filechunck_openwrite(handle, "QUAT");
        kq_filechunck_writedata(handle, size, bytes, method);
        kq_filechunck_close(handle);
        kq_mem_deallocdebug(bytes, kq_pathsource, __LINE__);
    }
    return kq_filechunck_close(handle);
}

// ---- Keys -----------------------------------------------------------------------------------------

int kq_path_getnbkey(kq_tpath* path) { return path != nullptr ? path->nbkey : 0; }

void kq_path_insertkey(kq_tpath* path, int n)
{
    // n may equal the count, which appends: with 3 keys 0 to 3 are accepted and 4 does nothing.
    if (path == nullptr || n < 0 || n > path->nbkey) return;
    kq_array_insertcelldebug(path_count(path), path_keys(path), sizeof(kq_teng3dquatern), n, kq_pathsource, __LINE__);
}

void kq_path_deletekey(kq_tpath* path, int n)
{
    if (!path_haskey(path, n)) return;
    kq_array_deletecelldebug(path_count(path), path_keys(path), sizeof(kq_teng3dquatern), n, kq_pathsource, __LINE__);
}

void kq_path_deleteall(kq_tpath* path)
{
    // Only the keys go; name, speed, counter and wrapper stay.
    if (path != nullptr) kq_array_freedebug(path_count(path), path_keys(path), kq_pathsource, __LINE__);
}

void kq_path_getkey(kq_tpath* path, int n, float* x, float* y, float* z, int* a1, int* a2, int* a3)
{
    // The key is copied by value, with a zeroed one standing in for a missing one, so the outputs
    // are written in every case and none of the pointers may be null.
    const kq_teng3dquatern key = path_haskey(path, n) ? path->key[n] : kq_teng3dquatern{};
    *x = key.px;
    *y = key.py;
    *z = key.pz;
    *a1 = kq_float_toint(key.qx);
    *a2 = kq_float_toint(key.qy);
    *a3 = kq_float_toint(key.qz);
}

void kq_path_setkey(kq_tpath* path, int n, float x, float y, float z, int a1, int a2, int a3)
{
    if (!path_haskey(path, n)) return;
    kq_teng3dquatern& key = path->key[n];
    key.px = x;
    key.py = y;
    key.pz = z;
    // Wraps without an error: 9000 is stored as 808, -1 as 8191.
    key.qx = static_cast<float>(a1 & PATH_ANGLEMASK);
    key.qy = static_cast<float>(a2 & PATH_ANGLEMASK);
    key.qz = static_cast<float>(a3 & PATH_ANGLEMASK);
}

void kq_path_move(kq_tpath* path, float dx, float dy, float dz)
{
    if (path == nullptr) return;
    for (int i = 0; i < path->nbkey; ++i) {
        path->key[i].px += dx;
        path->key[i].py += dy;
        path->key[i].pz += dz;
    }
}

// ---- Playback -------------------------------------------------------------------------------------

int kq_path_getanimationspeed(kq_tpath* path) { return path != nullptr ? path->animationspeed : 0; }

void kq_path_setanimationspeed(kq_tpath* path, int speed)
{
    if (path != nullptr) path->animationspeed = speed;
}

int kq_path_getcount(kq_tpath* path) { return path != nullptr ? path->count : 0; }

void kq_path_setcount(kq_tpath* path, int count)
{
    if (path != nullptr) path->count = count;
}

// Inverts the position formula of kq_path_getcurrentkey: with 5 keys and speed 16384 (a quarter
// key per count) it gives 20 looping and 4 * 65536 / 16384 = 16 not looping.
int kq_path_getmaxcount(kq_tpath* path, int loop)
{
    // Speed 0 would divide by zero below.
    if (path == nullptr || path->animationspeed == 0) return 0;
    const uint32_t keys = static_cast<uint32_t>(loop != 0 ? path->nbkey : path->nbkey - 1);
    return static_cast<int>(keys * 65536u / static_cast<uint32_t>(path->animationspeed));
}

void kq_path_getcurrentkey(kq_tpath* path, float* x, float* y, float* z, int* a1, int* a2, int* a3)
{
    if (path == nullptr) return;
    kq_teng3dquatern result{};
    // Without keys there is nothing to take the key index modulo: the key is all zeros.
    if (path->nbkey > 0) {
        // Position in keys as 16.16 fixed point. The product is unsigned, so a large counter wraps
        // round instead of overflowing a signed int.
        const uint32_t p = static_cast<uint32_t>(path->count) * static_cast<uint32_t>(path->animationspeed);
        const uint32_t nbkey = static_cast<uint32_t>(path->nbkey);
        // The whole part picks the key, and the modulo makes playback loop. With 4 keys, counter
        // 10 and speed 16384, p is 163840, so i is 2 and j is 3.
        const uint32_t i = (p >> 16) % nbkey;
        // The last key leads to key 0; a single key is paired with itself.
        const uint32_t j = i + 1 == nbkey ? 0 : i + 1;
        // Eight bits of the fraction are used, so it runs from 0 to 255/256 and never reaches 1.
        // For p = 163840 it is 128/256, halfway.
        const float fraction = static_cast<float>((p >> 8) & 255) / 256.0f;
        kq_eng3d_interpolquaternposang(&path->key[i], &path->key[j], &result, fraction);
    }
    *x = result.px;
    *y = result.py;
    *z = result.pz;
    *a1 = kq_float_toint(result.qx);
    *a2 = kq_float_toint(result.qy);
    *a3 = kq_float_toint(result.qz);
}

// ---- Building -------------------------------------------------------------------------------------

void kq_path_importscn3d(kq_tpath* path, kq_tscn3d* scene)
{
    if (path == nullptr || scene == nullptr) return;
    // The old array has to be released before the copy below puts a new one in its place.
    kq_array_freedebug(path_count(path), path_keys(path), kq_pathsource, __LINE__);
    kq_array_copydebug(path_count(path), path_keys(path), sizeof(kq_teng3dquatern), scene->nbcamera, scene->camera,
                       kq_pathsource, __LINE__);
    for (int i = 0; i < path->nbkey; ++i) {
        kq_teng3dquatern& key = path->key[i];
        // Scene angles are not bound to one turn, while path keys hold integral angles of 0..8191;
        // the seventh float is kept as copied.
        key.qx = path_wrapangle(key.qx);
        key.qy = path_wrapangle(key.qy);
        key.qz = path_wrapangle(key.qz);
    }
}

void kq_path_tessellate(kq_tpath* path, float length)
{
    if (path == nullptr) return;
    // nbkey is read again on each round because the loop itself inserts keys.
    for (int i = 0; i < path->nbkey - 1;) {
        const kq_teng3dquatern& a = path->key[i];
        const kq_teng3dquatern& b = path->key[i + 1];
        const float dx = b.px - a.px, dy = b.py - a.py, dz = b.pz - a.pz;
        // Compares half the segment: for length 100 a segment of 200 is split and one of 199 is
        // left.
        if (std::sqrt(dx * dx + dy * dy + dz * dz) * 0.5f < length) {
            ++i;
            continue;
        }
        kq_path_insertkey(path, i + 1);
        // The insertion changes the array, so a and b must not be used any more; the old end of
        // the segment is now at i + 2.
        const kq_teng3dquatern& before = path->key[i];
        const kq_teng3dquatern& after = path->key[i + 2];
        kq_teng3dquatern& middle = path->key[i + 1];
        middle.px = (before.px + after.px) * 0.5f;
        middle.py = (before.py + after.py) * 0.5f;
        middle.pz = (before.pz + after.pz) * 0.5f;
        // A plain average, not the shorter way round.
        middle.qx = path_wrapangle((before.qx + after.qx) * 0.5f);
        // Keys at 8000 and 200 get 4100, although the short way round would pass through 4.
        middle.qy = path_wrapangle((before.qy + after.qy) * 0.5f);
        middle.qz = path_wrapangle((before.qz + after.qz) * 0.5f);
        // Steps over both new halves, so a segment is split once at most: 450 with length 100
        // becomes two of 225, which stay.
        i += 2;
    }
}

void kq_path_recaletofloor(kq_tpath* path, kq_tworld3d* world, float, int mask)
{
    if (path == nullptr || world == nullptr) return;
    for (int i = 0; i < path->nbkey; ++i) {
        kq_teng3dquatern& key = path->key[i];
        // y grows downwards, so adding goes down. For a key at y = 100 the test runs from 50 to
        // 32868. The test writes the contact point into these locals, and without a hit the key
        // stays where it is.
        float x = key.px, y = key.py + PATH_FLOORDEPTH, z = key.pz;
        float nx = 0, ny = 0, nz = 0;
        if (kq_world3d_testcol3dcylinder(world, mask, key.px, key.py - PATH_FLOORRISE, key.pz, 1.0f, &x, &y, &z, &nx,
                                         &ny, &nz) != 0)
            key.py = y;
    }
}

float kq_path_getdistancefrompoint(kq_tpath* path, float* x, float* y, float* z, int* segment)
{
    *segment = 0;
    if (path == nullptr) return 0.0f;
    // The foot starts as the point itself, which is the answer when there is no segment.
    float best = 0.0f, footx = *x, footy = *y, footz = *z;
    for (int s = 0; s + 1 < path->nbkey; ++s) {
        const kq_teng3dquatern& a = path->key[s];
        const kq_teng3dquatern& b = path->key[s + 1];
        // Each segment starts again from the caller's point; that is why the outputs are not
        // touched until the loop is over.
        float fx = *x, fy = *y, fz = *z;
        kq_eng3d_projectpointtosegment(&fx, &fy, &fz, a.px, a.py, a.pz, b.px, b.py, b.pz);
        const float dx = fx - *x, dy = fy - *y, dz = fz - *z;
        const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
        // The first segment sets the start value, as best = 0 would beat every distance; the
        // strict comparison keeps the earlier of two equal ones.
        if (s == 0 || distance < best) {
            best = distance;
            footx = fx;
            footy = fy;
            footz = fz;
            *segment = s;
        }
    }
    *x = footx;
    *y = footy;
    *z = footz;
    return best;
}
