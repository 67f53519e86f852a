// Lights: the record, its flags and the "LIGH" chunk.
#include "engine/scene/kq_light.h"

#include <cstring>
#include <initializer_list>

#include "engine/core/kq_mem.h"
#include "engine/files/kq_chunckform.h"
#include "engine/files/kq_field.h"

namespace {

// From this version names are packed strings; before it, plain 512-byte fields.
constexpr int LIGHT_VERSION_PACKEDNAME = 6227;

// Null lights pass through every flag setter unharmed because the test sits here. Setting ORs the
// bit in and clearing masks it out: with flags 5 and flag 4, clearing leaves 1, while setting
// leaves 5.
void light_setflag(kq_tlight* light, uint32_t flag, bool set)
{
    if (light == nullptr) return;
    light->flags = set ? light->flags | flag : light->flags & ~flag;
}

// Yields exactly 1 or 0, not the masked bit. A null light counts as having no flag.
int light_hasflag(const kq_tlight* light, uint32_t flag) { return light != nullptr && (light->flags & flag) != 0; }

// None of the three targets is checked, so the getters built on this need valid pointers for x, y
// and z.
void light_write3(float* x, float* y, float* z, float a, float b, float c)
{
    *x = a;
    *y = b;
    *z = c;
}

// Fills the targets in stored order, so values needs at least n pointers. When the chunk can't be
// opened they keep what they held.
void light_readfloats(int handle, int end, const char* tag, float* const* values, int n)
{
    if (kq_filechunck_openread(handle, end, tag, 0) < 0) return;
    for (int i = 0; i < n; ++i) kq_filechunck_readfloat(handle, values[i]);
    kq_filechunck_close(handle);
}

// N is deduced from the array itself, so the limit given to the reader is the true size of the
// name. A version equal to LIGHT_VERSION_PACKEDNAME already takes the packed branch.
template <size_t N>
void light_readname(int handle, int end, int version, char (&name)[N])
{
    if (kq_filechunck_openread(handle, end, "NAME", 0) < 0) return;
    if (version >= LIGHT_VERSION_PACKEDNAME)
        kq_filechunck_readpackedstring(handle, name, N);
    else
        kq_filechunck_readstring(handle, name, N);
    kq_filechunck_close(handle);
}

// Expects a fresh light: fields whose chunks are absent mostly stay as kq_light_new made them.
// Only the first position is read; the current one is not touched.
void light_readcontent(int handle, int end, kq_tlight* light)
{
    // The starting value matters because kq_light_savechunck writes no VERS chunk itself.
    int version = KQ_FILECHUNCK_ENGINEVERSION;
    kq_chunckform_readint(handle, end, "VERS", 0, &version);
    light_readname(handle, end, version, light->name);
    int flags = 0;
    if (kq_chunckform_readint(handle, end, "FLAG", 0, &flags)) light->flags = static_cast<uint32_t>(flags);
    float* const firstpos[] = {&light->firstposx, &light->firstposy, &light->firstposz};
    light_readfloats(handle, end, "POS_", firstpos, 3);
    float* const radius[] = {&light->radius};
    light_readfloats(handle, end, "RADS", radius, 1);
    int position = 0;
    // Zeroed first because the three colours are assigned whether or not the chunk was read,
    // unlike the flags, position and radius.
    int32_t colour[3] = {};
    kq_chunckform_readints(handle, end, "COLO", &position, colour, 3);
    light->colorr = colour[0];
    light->colorg = colour[1];
    light->colorb = colour[2];
    // The tree's reader reports a missing chunk: an absent one is no fault here.
    if (kq_filechunck_openread(handle, end, "FIEL", 0) >= 0) {
        // This open was only a probe; it is closed before the tree's reader gets the same end and
        // start to look for the chunk itself.
        kq_filechunck_close(handle);
        light->field = kq_field_loadchunck(handle, end, 0);
    }
}

// The order of the list is the order in the file, and must agree with the pointer array given to
// light_readfloats for the same tag.
void light_writefloats(int handle, const char* tag, std::initializer_list<float> values)
{
    kq_filechunck_openwrite(handle, tag);
    for (float value : values) kq_filechunck_writefloat(handle, value);
    kq_filechunck_close(handle);
}

// Gives the void chunk writer the int result a save callback needs. It is always 0, so a failure
// seen by kq_light_save never originates here.
int light_savechunckforfile(kq_tlight* light, int handle)
{
    kq_light_savechunck(light, handle);
    return 0;
}

}  // namespace

kq_tlight* kq_light_new()
{
    return static_cast<kq_tlight*>(kq_mem_clearallocdebug(sizeof(kq_tlight), __FILE__, __LINE__));
}

kq_tlight* kq_light_copy(const kq_tlight* light)
{
    if (light == nullptr) return nullptr;
    kq_tlight* copy = kq_light_new();
    *copy = *light;
    // The parent stays with the original. If the copy kept the hook, freeing both lights would
    // delete the same parent twice.
    copy->parentclass = nullptr;
    copy->deleteclass = nullptr;
    copy->field = kq_field_copy(light->field);
    return copy;
}

// The parent's hook runs after the field is freed but before the light is, so it must not use the
// field. Without both a parent and a hook, nothing is called.
void kq_light_free(kq_tlight* light)
{
    if (light == nullptr) return;
    kq_field_free(light->field);
    if (light->parentclass != nullptr && light->deleteclass != nullptr) light->deleteclass(light->parentclass);
    kq_mem_deallocdebug(light, __FILE__, __LINE__);
}

// Takes over everything from the source except the parent and its hook, which stay so that the
// destination still answers to its own owner. The field is copied, so each light can free its own.
void kq_light_merge(kq_tlight* destination, const kq_tlight* source)
{
    if (destination == nullptr || source == nullptr || destination == source) return;
    // The destination owns its tree: the old one goes once the source's is copied.
    kq_tfield* oldfield = destination->field;
    void* parentclass = destination->parentclass;
    const kq_tparenthook deleteclass = destination->deleteclass;
    *destination = *source;
    destination->field = kq_field_copy(source->field);
    destination->parentclass = parentclass;
    destination->deleteclass = deleteclass;
    kq_field_free(oldfield);
}

kq_tlight* kq_light_load(const char* filename)
{
    return kq_chunckform_loadfile<kq_tlight>(filename, kq_light_loadchunck, nullptr);
}

kq_tlight* kq_light_loadchunck(int handle, int end, int start)
{
    if (!kq_chunckform_openread(handle, end, "LIGH", start, "kq_light_loadchunck() error: [LIGH] not found!"))
        return nullptr;
    kq_tlight* light = kq_light_new();
    light_readcontent(handle, end, light);
    kq_filechunck_close(handle);
    // Callers must use what this check returns rather than assume the light survived; it is handed
    // kq_light_free along with the light.
    return kq_chunckform_undamaged(handle, light, kq_light_free);
}

void kq_light_save(kq_tlight* light, const char* filename)
{
    // Returns before any file is touched, so a null light leaves an existing one as it was.
    if (light == nullptr) return;
    if (kq_chunckform_savefile(light, filename, light_savechunckforfile) != 0)
        kq_chunckform_reportunsaved("kq_light_save", filename);
}

void kq_light_savechunck(kq_tlight* light, int handle)
{
    kq_filechunck_openwrite(handle, "LIGH");
    // A null light still produces a LIGH chunk, only with nothing inside.
    if (light != nullptr) {
        kq_chunckform_writetext(handle, "NAME", light->name);
        // The cast keeps all 32 bits: flags of 0x80000000 are written as -2147483648, and the cast
        // in light_readcontent turns that back into 0x80000000.
        kq_chunckform_writeint(handle, "FLAG", static_cast<int>(light->flags));
        light_writefloats(handle, "POS_", {light->firstposx, light->firstposy, light->firstposz});
        // Saving puts the light back where it starts.
        light->posx = light->firstposx;
        light->posy = light->firstposy;
        light->posz = light->firstposz;
        light_writefloats(handle, "RADS", {light->radius});
        const int32_t colour[] = {light->colorr, light->colorg, light->colorb};
        kq_chunckform_writeints(handle, "COLO", colour, 3);
        kq_field_savechunck(light->field, handle);
    }
    kq_filechunck_close(handle);
}

char* kq_light_getname(kq_tlight* light) { return light != nullptr ? light->name : nullptr; }

// At most KQ_LIGHT_NAMESIZE - 1 bytes are kept, leaving room for the terminator. The cut counts
// bytes, so it can split a multibyte character.
void kq_light_setname(kq_tlight* light, const char* name)
{
    // Bounded: a longer text is cut rather than written past the name.
    if (light == nullptr || name == nullptr) return;
    const size_t length = strnlen(name, KQ_LIGHT_NAMESIZE - 1);
    std::memcpy(light->name, name, length);
    light->name[length] = '\0';
}

// The light keeps ownership. The pointer goes stale when kq_light_merge replaces the tree or
// kq_light_free releases it.
kq_tfield* kq_light_getfield(kq_tlight* light) { return light != nullptr ? light->field : nullptr; }

// The light takes ownership of the tree and frees it later, so the caller must not. Null is
// ignored and cannot be used to detach a field.
void kq_light_setfield(kq_tlight* light, kq_tfield* field)
{
    if (light != nullptr && field != nullptr) light->field = field;
}

void* kq_light_getparentclass(kq_tlight* light) { return light != nullptr ? light->parentclass : nullptr; }

// Replaces both values without calling the earlier hook. A null deleter leaves the parent alone
// when the light is freed.
void kq_light_setparentclass(kq_tlight* light, void* parentclass, kq_tparenthook deleter)
{
    if (light == nullptr) return;
    light->parentclass = parentclass;
    light->deleteclass = deleter;
}

// The stored bit means disabled, so a light with no flags set is enabled.
void kq_light_enable(kq_tlight* light) { light_setflag(light, KQ_LIGHT_FLAG_DISABLED, false); }
void kq_light_disable(kq_tlight* light) { light_setflag(light, KQ_LIGHT_FLAG_DISABLED, true); }
// Needs its own null test: light_hasflag gives 0 for null, and negating that alone would report a
// missing light as enabled.
int kq_light_isenabled(const kq_tlight* light) { return light != nullptr && !light_hasflag(light, KQ_LIGHT_FLAG_DISABLED); }
void kq_light_setworld(kq_tlight* light) { light_setflag(light, KQ_LIGHT_FLAG_WORLD, true); }
void kq_light_unsetworld(kq_tlight* light) { light_setflag(light, KQ_LIGHT_FLAG_WORLD, false); }
int kq_light_isworld(const kq_tlight* light) { return light_hasflag(light, KQ_LIGHT_FLAG_WORLD); }
void kq_light_setactor(kq_tlight* light) { light_setflag(light, KQ_LIGHT_FLAG_ACTOR, true); }
void kq_light_unsetactor(kq_tlight* light) { light_setflag(light, KQ_LIGHT_FLAG_ACTOR, false); }
int kq_light_isactor(const kq_tlight* light) { return light_hasflag(light, KQ_LIGHT_FLAG_ACTOR); }
void kq_light_setshadow(kq_tlight* light) { light_setflag(light, KQ_LIGHT_FLAG_SHADOW, true); }
void kq_light_unsetshadow(kq_tlight* light) { light_setflag(light, KQ_LIGHT_FLAG_SHADOW, false); }
int kq_light_isshadow(const kq_tlight* light) { return light_hasflag(light, KQ_LIGHT_FLAG_SHADOW); }
void kq_light_setambient(kq_tlight* light) { light_setflag(light, KQ_LIGHT_FLAG_AMBIENT, true); }
void kq_light_unsetambient(kq_tlight* light) { light_setflag(light, KQ_LIGHT_FLAG_AMBIENT, false); }
int kq_light_isambient(const kq_tlight* light) { return light_hasflag(light, KQ_LIGHT_FLAG_AMBIENT); }

void kq_light_getfirstpos(const kq_tlight* light, float* x, float* y, float* z)
{
    if (light == nullptr) return light_write3(x, y, z, 0.0f, 0.0f, 0.0f);
    light_write3(x, y, z, light->firstposx, light->firstposy, light->firstposz);
}

// Moves the current position along with the starting one, so both agree afterwards.
void kq_light_setfirstpos(kq_tlight* light, float x, float y, float z)
{
    if (light == nullptr) return;
    light_write3(&light->firstposx, &light->firstposy, &light->firstposz, x, y, z);
    kq_light_setpos(light, x, y, z);
}

void kq_light_getpos(const kq_tlight* light, float* x, float* y, float* z)
{
    if (light == nullptr) return light_write3(x, y, z, 0.0f, 0.0f, 0.0f);
    light_write3(x, y, z, light->posx, light->posy, light->posz);
}

// Leaves the starting position alone, so the move lasts only until the next save: after a first
// position of 1, 2, 3 and a move to 4, 5, 6, saving writes 1, 2, 3 and returns the light there.
void kq_light_setpos(kq_tlight* light, float x, float y, float z)
{
    if (light != nullptr) light_write3(&light->posx, &light->posy, &light->posz, x, y, z);
}

float kq_light_getradius(const kq_tlight* light) { return light->radius; }

void kq_light_setradius(kq_tlight* light, float radius) { light->radius = radius; }

void kq_light_getcolor(const kq_tlight* light, int* r, int* g, int* b)
{
    *r = light != nullptr ? light->colorr : 0;
    *g = light != nullptr ? light->colorg : 0;
    *b = light != nullptr ? light->colorb : 0;
}

// Components are stored as given, with no clamping to a range.
void kq_light_setcolor(kq_tlight* light, int r, int g, int b)
{
    if (light == nullptr) return;
    light->colorr = r;
    light->colorg = g;
    light->colorb = b;
}

int kq_light_getcurrentsector(const kq_tlight* light) { return light->currentsector; }
