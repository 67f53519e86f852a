// Skins in files: the "SKIN" chunk (version, level scenes, the welds of each level, the named
// animations) as written now and as older versions stored it, and whole-file load and save.
#include <cstring>
#include <initializer_list>

#include "engine/core/kq_array.h"
#include "engine/core/kq_types.h"
#include "engine/core/kq_xarray.h"
#include "engine/files/kq_chunckform.h"
#include "engine/level/kq_skin.h"
#include "engine/level/kq_skin_internal.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/scene/kq_world3d.h"

namespace {

// Versions where the layout changes.
enum : int {
    SKIN_V_NAMEDANIM = 2052,   // below: raw animation records of SKIN_RAWANIMBYTES
    SKIN_V_BLENDTYPE = 5640,   // from here: an animation stores its blend type
    SKIN_V_BLENDANIM = 5641,   // from here: and the animation it blends from
    SKIN_V_PACKEDNAME = 6227,  // below: animation names are 512-byte fields
    SKIN_V_WELDFIRST = 6240,   // from here: a weld begins with its link count; below with an unused int
    SKIN_V_WELD12 = 6244,      // from here: no unused int after the target
};

constexpr int SKIN_RAWANIMBYTES = 268;
constexpr int SKIN_RAWNAMEBYTES = 256;
constexpr int SKIN_LINKBYTES = 8;
constexpr int SKIN_INTBYTES = 4;
// The smallest packed string: its two lengths and one packed byte.
constexpr int SKIN_MINPACKEDNAME = KQ_CHUNCKFORM_MINTEXT - KQ_FILECHUNCK_HEADERSIZE;

struct skinreader {
    int handle;
    int end;
    int version;
};

// A count of records of that size that the open chunk's bytes can hold; otherwise the skin is
// damaged.
bool skin_readcount(const skinreader& reader, int recordbytes, int* count)
{
    *count = 0;
    kq_filechunck_readint(reader.handle, count);
    return kq_chunckform_validcount(reader.handle, *count, recordbytes);
}

int skin_readint(const skinreader& reader)
{
    int value = 0;
    kq_filechunck_readint(reader.handle, &value);
    return value;
}

// Stored indices are used to write points when the welds close the seams: they are brought into
// their scenes, and welds of a level without scene go.
void skin_settlewelds(kq_tskin* skin)
{
    for (int level = 0; level < KQ_SKIN_NBLEVEL; ++level)
        if (skin->scn3d[level] != nullptr)
            kq_skin_checkwelds(skin, level);
        else
            kq_skin_freewelds(skin, level);
}

// Up to three "SCEN" chunks, one after the other, become levels 0, 1 and 2; false when one cannot
// be read.
bool skin_readscenes(const skinreader& reader, kq_tworld3d* world, kq_tskin* skin)
{
    int position = 0;
    for (int level = 0; level < KQ_SKIN_NBLEVEL; ++level) {
        if (kq_filechunck_openread(reader.handle, reader.end, "SCEN", position) < 0) return true;
        const int next = kq_filechunck_close(reader.handle);
        skin->scn3d[level] = kq_scn3d_loadchunck(reader.handle, reader.end, position);
        if (skin->scn3d[level] == nullptr) return false;
        kq_world3d_updatescn3d(world, skin->scn3d[level]);
        position = next;
    }
    return true;
}

bool skin_readweld(const skinreader& reader, kq_tskinweld* weld)
{
    int links;
    if (reader.version >= SKIN_V_WELDFIRST) {
        links = skin_readint(reader);
        weld->srcobj3d = skin_readint(reader);
        weld->dstobj3d = skin_readint(reader);
        if (reader.version < SKIN_V_WELD12) skin_readint(reader);
    } else {
        skin_readint(reader);
        weld->srcobj3d = skin_readint(reader);
        links = skin_readint(reader);
        weld->dstobj3d = skin_readint(reader);
    }
    if (!kq_chunckform_validcount(reader.handle, links, SKIN_LINKBYTES)) return false;
    weld->vertexlink = kq_xarray_newarraydebug(sizeof(kq_tskinvertexlink), kq_skinsource, __LINE__);
    kq_xarray_insertblockdebug(weld->vertexlink, 0, links, kq_skinsource, __LINE__);
    for (int l = 0; l < links; ++l) {
        auto* link = static_cast<kq_tskinvertexlink*>(kq_xarray_getcell(weld->vertexlink, l, 0));
        link->src = skin_readint(reader);
        link->dst = skin_readint(reader);
    }
    return true;
}

bool skin_readweldlist(const skinreader& reader, kq_tskin* skin, int level)
{
    const int weldbytes = (reader.version >= SKIN_V_WELD12 ? 3 : 4) * SKIN_INTBYTES;
    int count;
    if (!skin_readcount(reader, weldbytes, &count)) return false;
    kq_array_createdebug(&skin->nbweld[level], reinterpret_cast<void**>(&skin->weld[level]), sizeof(kq_tskinweld),
                         count, kq_skinsource, __LINE__);
    for (int w = 0; w < skin->nbweld[level]; ++w)
        if (!skin_readweld(reader, &skin->weld[level][w])) return false;
    return true;
}

// The first, second and third "WELD" chunks are levels 0, 1 and 2.
bool skin_readwelds(const skinreader& reader, kq_tskin* skin)
{
    int position = 0;
    bool read = true;
    for (int level = 0; read && level < KQ_SKIN_NBLEVEL; ++level)
        if (!kq_chunckform_readchild(reader.handle, reader.end, "WELD", &position,
                                     [&] { read = skin_readweldlist(reader, skin, level); }))
            break;
    return read;
}

// An animation of the oldest layout, read as one raw record.
void skin_readrawanim(const skinreader& reader, kq_tskinanim* anim)
{
    uint8_t record[SKIN_RAWANIMBYTES];
    kq_filechunck_read(reader.handle, record, SKIN_RAWANIMBYTES);
    const size_t length = strnlen(reinterpret_cast<const char*>(record), SKIN_RAWNAMEBYTES - 1);
    std::memcpy(anim->name, record, length);
    anim->name[length] = '\0';
    anim->blendtype = 0;
    anim->blendanim = -1;
    anim->start = static_cast<int32_t>(kq_le_get32(record + SKIN_RAWNAMEBYTES));
    anim->size = static_cast<int32_t>(kq_le_get32(record + SKIN_RAWNAMEBYTES + SKIN_INTBYTES));
    anim->event = static_cast<int32_t>(kq_le_get32(record + SKIN_RAWNAMEBYTES + 2 * SKIN_INTBYTES));
}

void skin_readanim(const skinreader& reader, kq_tskinanim* anim)
{
    if (reader.version < SKIN_V_NAMEDANIM) {
        skin_readrawanim(reader, anim);
        return;
    }
    if (reader.version >= SKIN_V_PACKEDNAME)
        kq_filechunck_readpackedstring(reader.handle, anim->name, sizeof anim->name);
    else
        kq_filechunck_readstring(reader.handle, anim->name, sizeof anim->name);
    anim->blendtype = reader.version >= SKIN_V_BLENDTYPE ? skin_readint(reader) : 0;
    anim->blendanim = reader.version >= SKIN_V_BLENDANIM ? skin_readint(reader) : -1;
    anim->start = skin_readint(reader);
    anim->size = skin_readint(reader);
    anim->event = skin_readint(reader);
}

// The fewest bytes an animation of the version takes.
int skin_animbytes(int version)
{
    if (version < SKIN_V_NAMEDANIM) return SKIN_RAWANIMBYTES;
    const int name = version >= SKIN_V_PACKEDNAME ? SKIN_MINPACKEDNAME : KQ_FILECHUNCK_STRINGSIZE;
    const int blend = (version >= SKIN_V_BLENDTYPE ? 1 : 0) + (version >= SKIN_V_BLENDANIM ? 1 : 0);
    return name + (blend + 3) * SKIN_INTBYTES;
}

bool skin_readanims(const skinreader& reader, kq_tskin* skin)
{
    if (kq_filechunck_openread(reader.handle, reader.end, "ANIM", 0) < 0) return true;
    int count;
    const bool read = skin_readcount(reader, skin_animbytes(reader.version), &count);
    if (read) {
        kq_array_createdebug(&skin->nbanim, reinterpret_cast<void**>(&skin->anim), sizeof(kq_tskinanim), count,
                             kq_skinsource, __LINE__);
        for (int a = 0; a < skin->nbanim; ++a) skin_readanim(reader, &skin->anim[a]);
    }
    kq_filechunck_close(reader.handle);
    return read;
}

void skin_writewelds(const kq_tskin* skin, int level, int handle)
{
    kq_filechunck_openwrite(handle, "WELD");
    kq_filechunck_writeint(handle, skin->nbweld[level]);
    for (int w = 0; w < skin->nbweld[level]; ++w) {
        const kq_tskinweld& weld = skin->weld[level][w];
        const int links = kq_xarray_getnbcell(weld.vertexlink);
        for (int value : {links, weld.srcobj3d, weld.dstobj3d}) kq_filechunck_writeint(handle, value);
        for (int l = 0; l < links; ++l) {
            const auto* link = static_cast<const kq_tskinvertexlink*>(kq_xarray_getcell(weld.vertexlink, l, 0));
            kq_filechunck_writeint(handle, link->src);
            kq_filechunck_writeint(handle, link->dst);
        }
    }
    kq_filechunck_close(handle);
}

void skin_writeanims(const kq_tskin* skin, int handle)
{
    kq_filechunck_openwrite(handle, "ANIM");
    kq_filechunck_writeint(handle, skin->nbanim);
    for (int a = 0; a < skin->nbanim; ++a) {
        const kq_tskinanim& anim = skin->anim[a];
        kq_filechunck_writepackedstring(handle, anim.name);
        for (int value : {anim.blendtype, anim.blendanim, anim.start, anim.size, anim.event})
            kq_filechunck_writeint(handle, value);
    }
    kq_filechunck_close(handle);
}

void skin_writecontent(kq_tskin* skin, int handle)
{
    kq_chunckform_writeint(handle, "VERS", KQ_FILECHUNCK_ENGINEVERSION);
    kq_chunckform_writeint(handle, "PACK", 0);
    for (kq_tscn3d* scene : skin->scn3d) {
        if (scene == nullptr) continue;
        // The save's scene check must not free the world's pictures.
        kq_world3d_purgescn3d(scene);
        kq_scn3d_savechunck(scene, handle);
    }
    for (int level = 0; level < KQ_SKIN_NBLEVEL; ++level) skin_writewelds(skin, level, handle);
    skin_writeanims(skin, handle);
}

} // namespace

kq_tskin* kq_skin_loadchunck(kq_tworld3d* world, int handle, int end, int start)
{
    if (world == nullptr) return nullptr;
    if (kq_filechunck_openread(handle, end, "SKIN", start) < 0 && kq_filechunck_openread(handle, end, "WMDL", start) < 0)
        return nullptr;
    if (kq_filechunck_getremaining(handle) == 0) {
        kq_filechunck_close(handle);
        return nullptr;
    }
    skinreader reader{handle, end, 0};
    kq_chunckform_readint(handle, end, "VERS", 0, &reader.version);
    kq_tskin* skin = kq_skin_new();
    const bool read = skin_readscenes(reader, world, skin) && skin_readwelds(reader, skin) &&
                      skin_readanims(reader, skin) && !kq_file_isdamaged(handle);
    kq_filechunck_close(handle);
    if (read) {
        skin_settlewelds(skin);
        return skin;
    }
    kq_winbox_printcolorconsol("kq_skin_loadchunck() error: damaged skin refused!", KQ_CHUNCKFORM_ERRORCOLOR);
    kq_skin_free(world, skin);
    return nullptr;
}

int kq_skin_savechunck(kq_tskin* skin, int handle)
{
    kq_filechunck_openwrite(handle, "SKIN");
    if (skin != nullptr) skin_writecontent(skin, handle);
    return kq_filechunck_close(handle);
}

kq_tskin* kq_skin_load(kq_tworld3d* world, const char* filename)
{
    const int size = kq_file_getsize(filename);
    int handle = -1;
    if (size > 0) kq_file_open(filename, &handle, 1);
    if (handle < 0) return nullptr;
    kq_tskin* skin = kq_skin_loadchunck(world, handle, size, 0);
    kq_file_close(handle);
    return skin;
}

void kq_skin_save(kq_tskin* skin, const char* filename)
{
    if (kq_chunckform_savefile(skin, filename, kq_skin_savechunck) != 0) kq_chunckform_reportunsaved("kq_skin_save", filename);
}
