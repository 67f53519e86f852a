// Lights of a level: a name, a few flags, where the light starts and where it is now, a radius, a
// colour, a property tree for game data and the world sector holding it. Stored as a "LIGH" chunk,
// alone in a file or inside a larger one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/kq_parentclass.h"

struct kq_tfield;
struct kq_tgel;

// Bits of kq_tlight::flags.
enum : uint32_t {
    KQ_LIGHT_FLAG_DISABLED = 0x1,
    KQ_LIGHT_FLAG_WORLD = 0x2,   // lights the world's sectors
    KQ_LIGHT_FLAG_ACTOR = 0x4,   // lights the level's actors
    KQ_LIGHT_FLAG_SHADOW = 0x8,
    KQ_LIGHT_FLAG_AMBIENT = 0x10, // adds ambient light within its radius instead of a point light
};

constexpr int KQ_LIGHT_NAMESIZE = 512;

struct kq_tlight {
    char name[KQ_LIGHT_NAMESIZE];
    uint32_t flags;
    void* parentclass;
    kq_tparenthook deleteclass;
    kq_tfield* field;  // owned
    float firstposx, firstposy, firstposz;  // saved: where the light starts
    float posx, posy, posz;                 // run time: where it is now
    float radius;
    int32_t colora, colorr, colorg, colorb;
    int32_t currentsector;  // -1 until the level finds it
};
static_assert(offsetof(kq_tlight, name) == 0, "the light's address is its name");

// Null lights: setters do nothing, the is-functions, getname and getfield answer 0, the position and
// colour getters write zeros.
kq_tlight* kq_light_new();
kq_tlight* kq_light_copy(const kq_tlight* light);
void kq_light_free(kq_tlight* light);
void kq_light_merge(kq_tlight* destination, const kq_tlight* source);

kq_tlight* kq_light_load(const char* filename);
kq_tlight* kq_light_loadchunck(int handle, int end, int start);
void kq_light_save(kq_tlight* light, const char* filename);
void kq_light_savechunck(kq_tlight* light, int handle);

char* kq_light_getname(kq_tlight* light);
void kq_light_setname(kq_tlight* light, const char* name);
kq_tfield* kq_light_getfield(kq_tlight* light);
void kq_light_setfield(kq_tlight* light, kq_tfield* field);
void* kq_light_getparentclass(kq_tlight* light);
void kq_light_setparentclass(kq_tlight* light, void* parentclass, kq_tparenthook deleter);

void kq_light_enable(kq_tlight* light);
void kq_light_disable(kq_tlight* light);
int kq_light_isenabled(const kq_tlight* light);
void kq_light_setworld(kq_tlight* light);
void kq_light_unsetworld(kq_tlight* light);
int kq_light_isworld(const kq_tlight* light);
void kq_light_setactor(kq_tlight* light);
void kq_light_unsetactor(kq_tlight* light);
int kq_light_isactor(const kq_tlight* light);
void kq_light_setshadow(kq_tlight* light);
void kq_light_unsetshadow(kq_tlight* light);
int kq_light_isshadow(const kq_tlight* light);
void kq_light_setambient(kq_tlight* light);
void kq_light_unsetambient(kq_tlight* light);
int kq_light_isambient(const kq_tlight* light);

// Setting the first position also moves the light there.
void kq_light_getfirstpos(const kq_tlight* light, float* x, float* y, float* z);
void kq_light_setfirstpos(kq_tlight* light, float x, float y, float z);
void kq_light_getpos(const kq_tlight* light, float* x, float* y, float* z);
void kq_light_setpos(kq_tlight* light, float x, float y, float z);
float kq_light_getradius(const kq_tlight* light);
void kq_light_setradius(kq_tlight* light, float radius);
void kq_light_getcolor(const kq_tlight* light, int* r, int* g, int* b);
void kq_light_setcolor(kq_tlight* light, int r, int g, int b);
int kq_light_getcurrentsector(const kq_tlight* light);

int kq_light_ginstall(kq_tgel* gel);

// The object layer's view of a light; the level runtime makes and finds them.
class kq_light {
public:
    explicit kq_light(kq_tlight* record);
    ~kq_light() = default;
    static void* operator new(size_t size);
    static void operator delete(void* block);
    static void deleteclass(void* wrapper);

    void enable() { kq_light_enable(light); }
    void setactor() { kq_light_setactor(light); }
    void setshadow() { kq_light_setshadow(light); }
    void setambient() { kq_light_setambient(light); }
    void setfirstpos(float x, float y, float z) { kq_light_setfirstpos(light, x, y, z); }
    void setpos(float x, float y, float z) { kq_light_setpos(light, x, y, z); }
    void setradius(float radius) { kq_light_setradius(light, radius); }
    void setcolor(int r, int g, int b) { kq_light_setcolor(light, r, g, b); }

private:
    kq_tlight* light;
};
