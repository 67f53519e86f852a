// Key paths: a named, ordered list of keys (a position and three engine angles) played back by a
// counter, with interpolation between neighbouring keys. A camera flight, a patrol route: the level
// keeps its paths in a collection and in its file, a path may also live alone in a file of one
// "PT3D" chunk, be taken from a scene's camera keys and be edited key by key.
//
// A key is a kq_teng3dquatern read as x, y, z (px, py, pz), angles 1..3 (qx, qy, qz, integral
// floats) and a seventh float kept as given. y grows downwards. A null path changes nothing and
// answers 0.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/kq_math.h"
#include "engine/core/kq_parentclass.h"

struct kq_tgel;
struct kq_tscn3d;
struct kq_tworld3d;
class kq_scn3d;

constexpr int KQ_PATH_NAMESIZE = 512;

struct kq_tpath {
    char name[KQ_PATH_NAMESIZE];
    void* parentclass;             // the kq_path wrapper, or null
    kq_tparenthook deleteclass;
    int32_t animationspeed;        // keys per count unit, 16.16, taken unsigned
    int32_t count;                 // the playback counter, advanced by the caller
    int32_t nbkey;
    kq_teng3dquatern* key;         // owned
};
static_assert(offsetof(kq_tpath, name) == 0, "the path's address is its name");

kq_tpath* kq_path_new();
// The keys, the wrapper (through its deleter) and the record go.
void kq_path_free(kq_tpath* path);
// Name, speed, count and keys; no wrapper.
kq_tpath* kq_path_copy(kq_tpath* path);
char* kq_path_getname(kq_tpath* path);
void kq_path_setname(kq_tpath* path, const char* name);
void* kq_path_getparentclass(kq_tpath* path);
void kq_path_setparentclass(kq_tpath* path, void* parentclass, kq_tparenthook deleter);

// ---- Files ----------------------------------------------------------------------------------------

// Null for a missing or empty file.
kq_tpath* kq_path_load(const char* filename);
// The first "PT3D" chunk from start within end, or null (a missing chunk is reported).
kq_tpath* kq_path_loadchunck(int handle, int end, int start);
// Replaces the file whole; a failed write leaves the old file and prints one line.
void kq_path_save(kq_tpath* path, const char* filename);
// The close's result; a null path is an empty "PT3D" chunk.
int kq_path_savechunck(kq_tpath* path, int handle);

// ---- Keys -----------------------------------------------------------------------------------------

int kq_path_getnbkey(kq_tpath* path);
// A zeroed key at n (0..count; count appends).
void kq_path_insertkey(kq_tpath* path, int n);
void kq_path_deletekey(kq_tpath* path, int n);
void kq_path_deleteall(kq_tpath* path);
// Angles truncated; zeros for a key outside the path.
void kq_path_getkey(kq_tpath* path, int n, float* x, float* y, float* z, int* a1, int* a2, int* a3);
// Angles kept within a turn; the seventh float stays.
void kq_path_setkey(kq_tpath* path, int n, float x, float y, float z, int a1, int a2, int a3);
// Adds the offset to every key's position.
void kq_path_move(kq_tpath* path, float dx, float dy, float dz);

// ---- Playback -------------------------------------------------------------------------------------

int kq_path_getanimationspeed(kq_tpath* path);
void kq_path_setanimationspeed(kq_tpath* path, int speed);
int kq_path_getcount(kq_tpath* path);
void kq_path_setcount(kq_tpath* path, int count);
// The count that reaches the end: keys x 65536 / speed looping, (keys - 1) x 65536 / speed not;
// 0 at speed 0.
int kq_path_getmaxcount(kq_tpath* path, int loop);
// The key at the current count, between key i and the next (the last leads back to the first),
// angles the shorter way round (the stored pair is unwrapped for it, so angles may read up to
// 16383). A path without keys gives zeros; a null path leaves the outputs.
void kq_path_getcurrentkey(kq_tpath* path, float* x, float* y, float* z, int* a1, int* a2, int* a3);

// ---- Building -------------------------------------------------------------------------------------

// The scene's camera keys replace the keys, angles truncated into a turn.
void kq_path_importscn3d(kq_tpath* path, kq_tscn3d* scene);
// One pass: every segment of at least twice the length gets a key at its middle.
void kq_path_tessellate(kq_tpath* path, float length);
// Every key dropped onto the floor found by a vertical cylinder test below it; x and z stay.
void kq_path_recaletofloor(kq_tpath* path, kq_tworld3d* world, float value, int mask);
// The distance from the point to the nearest segment (the first of equal ones): its foot point is
// written back, its index into segment. Fewer than two keys: segment 0, the point left, 0.0.
float kq_path_getdistancefrompoint(kq_tpath* path, float* x, float* y, float* z, int* segment);

int kq_path_ginstall(kq_tgel* gel);

// The wrapper: one record pointer, deleted by the record's free.
class kq_path {
public:
    explicit kq_path(kq_tpath* record);
    ~kq_path() = default;
    static void* operator new(size_t size);
    static void operator delete(void* block);
    static void deleteclass(void* wrapper);

    static kq_path* newpath();
    kq_tpath* getbaseclass() { return path; }
    // Frees the record, and this object with it.
    void free() { kq_path_free(path); }
    void importscn3d(kq_scn3d* scene);
    int getnbkey() { return kq_path_getnbkey(path); }
    void getkey(int n, float* x, float* y, float* z, int* a1, int* a2, int* a3)
    {
        kq_path_getkey(path, n, x, y, z, a1, a2, a3);
    }

private:
    kq_tpath* path;
};
