// Worlds in files: the "WRLD" chunk (version, name, sectors with their scene, octree, portals and
// occluders, and the level's user chunk) as written now and as older versions stored it, and
// whole-file load and save.
#include <cstring>

#include "engine/core/kq_array.h"
#include "engine/core/kq_console.h"
#include "engine/core/kq_mem.h"
#include "engine/core/kq_str.h"
#include "engine/core/kq_sys.h"
#include "engine/core/kq_toolhook.h"
#include "engine/core/kq_xarray.h"
#include "engine/files/kq_chunckform.h"
#include "engine/image/kq_bitmap.h"
#include "engine/kernel/kq_progress.h"
#include "engine/scene/kq_material3d.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/scene/kq_world3d.h"
#include "engine/scene/kq_world3d_internal.h"

namespace {

// Versions where the layout or a rule changes.
enum : int {
    WORLD3D_V_OCTREES = 5968,      // from here: an "OTRE" chunk follows each "SCEN"; below: portals re-resolved
    WORLD3D_V_KEEPOCTREES = 6224,  // from here: the octrees read are kept; below: rebuilt
    WORLD3D_V_PACKEDNAME = 6227,   // below: the name is a 512-byte field
    WORLD3D_V_OCCLUDER32 = 6228,   // below: occluders are spheres of 16 bytes
};

// Sizes of the records in the file, not of the structures in memory. They bound the counts, so
// they have to match what is read per record: two integers for a portal, one integer and seven
// floats for an occluder, four floats for an old one.
constexpr int WORLD3D_PORTALBYTES = 8;
constexpr int WORLD3D_OCCLUDERBYTES = 32;
constexpr int WORLD3D_OLDOCCLUDERBYTES = 16;
constexpr int WORLD3D_COUNTBYTES = 4;

// What the read functions share: the open file, the limit handed to the chunk searches and the
// version that selects the layout. The version starts at 0, below each of the limits above.
struct world3dreader {
    int handle;
    int limit;
    int version;
};

void world3d_report(const char* line) { kq_winbox_printcolorconsol(line, KQ_CHUNCKFORM_ERRORCOLOR); }

void world3d_refusedamaged() { world3d_report("kq_world3d_loadchunck() error: damaged world refused!"); }

// A count of records of that size that the open chunk's bytes can hold; otherwise the world is
// damaged.
bool world3d_readcount(const world3dreader& reader, int recordbytes, int* count)
{
    *count = 0;
    // The count is checked against the chunk before anything is allocated, so a damaged number
    // cannot ask for a huge array.
    kq_filechunck_readint(reader.handle, count);
    if (kq_chunckform_validcount(reader.handle, *count, recordbytes)) return true;
    world3d_refusedamaged();
    return false;
}

bool world3d_readportals(const world3dreader& reader, kq_tworld3dsector* sector)
{
    int count;
    if (!world3d_readcount(reader, WORLD3D_PORTALBYTES, &count)) return false;
    kq_array_createdebug(&sector->nbportal, reinterpret_cast<void**>(&sector->portal), sizeof(kq_tworld3dportal),
                         count, kq_world3dsource, __LINE__);
    // Only the target sector and the object index are stored. Locked and crossed flags are not
    // part of the file.
    for (int p = 0; p < sector->nbportal; ++p) {
        kq_filechunck_readint(reader.handle, &sector->portal[p].target);
        kq_filechunck_readint(reader.handle, &sector->portal[p].obj3d);
    }
    return true;
}

void world3d_readoccluder(const world3dreader& reader, kq_tworld3doccluder* occluder)
{
    const int handle = reader.handle;
    *occluder = kq_tworld3doccluder{};
    // An old record holds four floats and no type. It becomes a sphere whose box sizes equal its
    // radius, so a radius of 3 gives sizes 3, 3, 3.
    if (reader.version < WORLD3D_V_OCCLUDER32) {
        for (float* value : {&occluder->posx, &occluder->posy, &occluder->posz, &occluder->radius})
            kq_filechunck_readfloat(handle, value);
        occluder->type = KQ_WORLD3DOCCLUDER_SPHERE;
        occluder->sizex = occluder->sizey = occluder->sizez = occluder->radius;
        return;
    }
    // The order of the fields is that of world3d_writesector, and the two have to be changed
    // together.
    kq_filechunck_readint(handle, &occluder->type);
    for (float* value : {&occluder->posx, &occluder->posy, &occluder->posz, &occluder->radius, &occluder->sizex,
                         &occluder->sizey, &occluder->sizez})
        kq_filechunck_readfloat(handle, value);
}

bool world3d_readoccluders(const world3dreader& reader, kq_tworld3dsector* sector)
{
    const int bytes = reader.version < WORLD3D_V_OCCLUDER32 ? WORLD3D_OLDOCCLUDERBYTES : WORLD3D_OCCLUDERBYTES;
    int count;
    if (!world3d_readcount(reader, bytes, &count)) return false;
    // Without occluders the array stays null, which the display takes as a sector with nothing to
    // hide behind.
    if (count == 0) return true;
    sector->occluder = kq_xarray_newarraydebug(sizeof(kq_tworld3doccluder), kq_world3dsource, __LINE__);
    // All cells are inserted in one go, so each index below count is valid in the loop that fills
    // them.
    kq_xarray_insertblockdebug(sector->occluder, 0, count, kq_world3dsource, __LINE__);
    for (int o = 0; o < count; ++o)
        world3d_readoccluder(reader, static_cast<kq_tworld3doccluder*>(kq_xarray_getcell(sector->occluder, o, 0)));
    return true;
}

// The sector's chunks, searched forward from the position; false when its scene is missing or
// cannot be read, or a count is damaged.
bool world3d_readsector(const world3dreader& reader, kq_tworld3d* world, kq_tworld3dsector* sector, int* position)
{
    const int handle = reader.handle;
    kq_sys_launchprogressbar("Loading sector...");
    // The scene chunk is opened here only to see that it exists and to learn where it ends. The
    // scene loader then opens it again from the same position.
    if (kq_filechunck_openread(handle, reader.limit, "SCEN", *position) < 0) {
        world3d_report("kq_world3d_loadchunck() error: [SCEN] not found in [SECT]!");
        kq_toolkithooks.console_window(-1, -1);
        return false;
    }
    const int sceneend = kq_filechunck_close(handle);
    // The scene is stored in the sector at once, so it already belongs to the world if a later
    // step fails and the world is freed.
    sector->scene = kq_scn3d_loadchunck(handle, reader.limit, *position);
    if (sector->scene == nullptr) return false;
    kq_world3d_updatescn3d(world, sector->scene);
    *position = sceneend;
    if (reader.version >= WORLD3D_V_OCTREES) {
        // The position is not moved past the octree: the portal search below runs forward and
        // passes over it. A missing octree is accepted and leaves the sector's own as it was.
        kq_toctree* tree = kq_octree_loadchunck(handle, reader.limit, *position);
        if (tree != nullptr) {
            // The tree is copied by value and only its outer block is freed. Whatever its members
            // point to now belongs to the sector.
            sector->octree = *tree;
            kq_mem_deallocdebug(tree, kq_world3dsource, __LINE__);
        }
    }
    // Tells a damaged chunk from a missing one. A missing portal chunk gives a warning and a
    // missing occluder chunk passes silently, but a bad count in either fails the sector.
    bool read = true;
    if (!kq_chunckform_readchild(handle, reader.limit, "PORT", position,
                                 [&] { read = world3d_readportals(reader, sector); }))
        world3d_report("kq_world3d_loadchunck() warning: [PORT] not found in [SECT]!");
    // After damaged portals the occluders are not read, so the earlier failure is not overwritten.
    kq_chunckform_readchild(handle, reader.limit, "OCDR", position,
                            [&] { read = read && world3d_readoccluders(reader, sector); });
    return read;
}

bool world3d_readsectors(const world3dreader& reader, kq_tworld3d* world)
{
    const int handle = reader.handle;
    // A world without sectors is valid: the save leaves this chunk out when there are none, so
    // only a warning is given.
    if (kq_filechunck_openread(handle, reader.limit, "SECT", 0) < 0) {
        world3d_report("kq_world3d_loadchunck() warning: [sector] not found!");
        return true;
    }
    // Every sector holds at least the header of its scene chunk.
    int count;
    // The smallest possible sector bounds the count, since the real size of one is not known
    // before it is read.
    bool read = world3d_readcount(reader, KQ_FILECHUNCK_HEADERSIZE, &count);
    if (read)
        kq_array_createdebug(&world->nbsector, reinterpret_cast<void**>(&world->sector), sizeof(kq_tworld3dsector),
                             count, kq_world3dsource, __LINE__);
    // The sectors follow the 4-byte count. The position then runs through the whole chunk, each
    // sector starting where the one before it ended.
    int position = WORLD3D_COUNTBYTES;
    for (int s = 0; read && s < world->nbsector; ++s) read = world3d_readsector(reader, world, &world->sector[s], &position);
    // Closed after a failed sector too, so the caller finds the chunk level it had before.
    kq_filechunck_close(handle);
    return read;
}

void world3d_readname(const world3dreader& reader, kq_tworld3d* world)
{
    // Both forms are limited to the size of the name field, and the terminator below covers a name
    // that fills it.
    if (reader.version >= WORLD3D_V_PACKEDNAME)
        kq_filechunck_readpackedstring(reader.handle, world->name, sizeof world->name);
    else
        kq_filechunck_readstring(reader.handle, world->name, sizeof world->name);
    world->name[sizeof world->name - 1] = '\0';
}

// The user chunk through the reader, or kept as the world's user data block.
void world3d_readuser(const world3dreader& reader, kq_tworld3d* world, kq_tworld3dreader user)
{
    const int handle = reader.handle;
    // The user chunk is optional, and its absence leaves the world without user data.
    if (kq_filechunck_openread(handle, reader.limit, "USER", 0) < 0) return;
    const int size = kq_filechunck_getremaining(handle);
    // A reader given by the caller replaces the default handling, so the world then gets no block
    // of its own. An empty chunk allocates nothing.
    if (user != nullptr) {
        user(world, handle, reader.limit, 0);
    } else if (size > 0) {
        world->userdata = kq_mem_allocdebug(static_cast<uint32_t>(size), kq_world3dsource, __LINE__);
        world->userdatasize = size;
        kq_filechunck_read(handle, world->userdata, size);
    }
    kq_filechunck_close(handle);
}

// The content of the open WRLD chunk; null (nothing left open) when the world cannot be read.
kq_tworld3d* world3d_readcontent(const world3dreader& reader, kq_tworld3dreader user)
{
    // The name is required. Failing here happens before a world exists, so there is nothing to
    // free.
    if (!kq_chunckform_openread(reader.handle, reader.limit, "NAME", 0,
                                "kq_world3d_loadchunck() error: [NAME] not found in [WRLD]!"))
        return nullptr;
    kq_tworld3d* world = kq_world3d_new("");
    world3d_readname(reader, world);
    kq_filechunck_close(reader.handle);
    // Freeing the world also has to cover sectors that were only partly read, as reading stops at
    // the first one that fails.
    if (!world3d_readsectors(reader, world)) {
        kq_world3d_free(world);
        return nullptr;
    }
    // Read last, so the caller's reader finds the world with its sectors in place.
    world3d_readuser(reader, world, user);
    return world;
}

// Before octrees were stored the scene objects were not sorted: each portal finds its object again
// by the name it had.
void world3d_resolveportals(kq_tworld3dsector* sector)
{
    kq_tscn3d* scene = sector->scene;
    if (sector->nbportal == 0) return;
    // The names are copied out because sorting changes which object an index stands for. If a
    // portal refers to index 4, "door", and sorting moves "door" to index 1, the portal ends up
    // with 1.
    auto* names = static_cast<char(*)[KQ_OBJ3D_NAMESIZE]>(kq_mem_clearallocdebug(
        static_cast<uint32_t>(sector->nbportal) * KQ_OBJ3D_NAMESIZE, kq_world3dsource, __LINE__));
    for (int p = 0; p < sector->nbportal; ++p)
        if (kq_tobj3d* object = kq_scn3d_getindexedobj3d(scene, sector->portal[p].obj3d))
            std::memcpy(names[p], object->name, KQ_OBJ3D_NAMESIZE);
    kq_scn3d_sortobj3d(scene);
    for (int p = 0; p < sector->nbportal; ++p) {
        kq_tobj3d* now = kq_scn3d_getindexedobj3d(scene, sector->portal[p].obj3d);
        // An index that still gives an object of the same name is kept, as is one that gives no
        // object. If the name cannot be found after the sort, the old index stays as well.
        if (now == nullptr || kq_str_cmpcase(now->name, names[p]) == 0) continue;
        if (kq_tobj3d* named = kq_scn3d_getnamedobj3d(scene, names[p]))
            sector->portal[p].obj3d = kq_scn3d_getobj3dindex(scene, named);
    }
    kq_mem_deallocdebug(names, kq_world3dsource, __LINE__);
}

// From version 6224 on nothing is changed. Versions 5968 to 6223 get their octrees rebuilt, and
// older ones have their portals resolved first: that sorts the objects, so the trees must be built
// afterwards.
void world3d_repair(int version, kq_tworld3d* world)
{
    if (version >= WORLD3D_V_KEEPOCTREES) return;
    if (version < WORLD3D_V_OCTREES)
        for (int s = 0; s < world->nbsector; ++s) world3d_resolveportals(&world->sector[s]);
    kq_world3d_insertoctree(world);
}

void world3d_writesector(kq_tworld3d* world, kq_tworld3dsector* sector, int handle)
{
    // The clean-up the scene save runs is done first the world's way, the portals and the octree
    // following the objects it keeps: the save's own check then removes no object.
    world3d_cleansector(world, sector, false);
    kq_world3d_purgescn3d(sector->scene);
    kq_scn3d_savechunck(sector->scene, handle);
    world3d_adoptpictures(world, sector->scene);
    // The octree, the portals and the occluders come after the scene in exactly this order,
    // because the loader only searches forward within a sector.
    kq_octree_savechunck(&sector->octree, handle);
    kq_filechunck_openwrite(handle, "PORT");
    kq_filechunck_writeint(handle, sector->nbportal);
    for (int p = 0; p < sector->nbportal; ++p) {
        kq_filechunck_writeint(handle, sector->portal[p].target);
        kq_filechunck_writeint(handle, sector->portal[p].obj3d);
    }
    kq_filechunck_close(handle);
    // A missing occluder array is written as a count of 0, which the loader turns back into a
    // missing array.
    const int count = sector->occluder != nullptr ? kq_xarray_getnbcell(sector->occluder) : 0;
    kq_filechunck_openwrite(handle, "OCDR");
    kq_filechunck_writeint(handle, count);
    for (int o = 0; o < count; ++o) {
        const auto* occluder = static_cast<const kq_tworld3doccluder*>(kq_xarray_getcell(sector->occluder, o, 0));
        // Eight values of 4 bytes make up the 32-byte record that the loader checks the count
        // against.
        kq_filechunck_writeint(handle, occluder->type);
        for (float value : {occluder->posx, occluder->posy, occluder->posz, occluder->radius, occluder->sizex,
                            occluder->sizey, occluder->sizez})
            kq_filechunck_writefloat(handle, value);
    }
    kq_filechunck_close(handle);
}

} // namespace

kq_tworld3d* kq_world3d_loadchunck(int handle, int limit, int start, kq_tworld3dreader reader)
{
    kq_sys_launchprogressbar("Loading world3d...");
    if (!kq_chunckform_openread(handle, limit, "WRLD", start, "kq_world3d_loadchunck() error: [WRLD] not found!"))
        return nullptr;
    world3dreader read{handle, limit, 0};
    // The version is read before the content, since the layout of the name and the occluders
    // depends on it.
    kq_chunckform_readint(handle, limit, "VERS", 0, &read.version);
    // The chunk is closed whether or not a world came back, so a refused world leaves the file at
    // the caller's level.
    kq_tworld3d* world = kq_chunckform_undamaged(handle, world3d_readcontent(read, reader), kq_world3d_free);
    kq_filechunck_close(handle);
    if (world == nullptr) return nullptr;
    world3d_repair(read.version, world);
    // The octrees are linked to their scene's objects last, because the repair may have sorted the
    // objects or rebuilt the trees.
    for (int s = 0; s < world->nbsector; ++s)
        kq_octree_updatepointer(&world->sector[s].octree, kq_world3d_updateoctreecallback, world->sector[s].scene);
    return world;
}

kq_tworld3d* kq_world3d_load(const char* filename, kq_tworld3dreader reader)
{
    const int size = kq_file_getsize(filename);
    int handle = -1;
    // An empty or missing file is not opened, so the handle stays -1 and the load returns null.
    if (size > 0) kq_file_open(filename, &handle, 1);
    if (handle < 0) return nullptr;
    kq_tworld3d* world = kq_world3d_loadchunck(handle, size, 0, reader);
    kq_file_close(handle);
    if (world != nullptr && world->name[0] == '\0') {
        // Named after the file, at most 15 characters of it.
        const size_t length = strnlen(filename, 15);
        // The path is taken as given, folders included: "levels/castle.wld" yields
        // "levels/castle.w".
        std::memcpy(world->name, filename, length);
        world->name[length] = '\0';
    }
    return world;
}

// Writes the world as one chunk and returns what closing that chunk gives, or 0 for a null world.
// Saving is not read-only: the sectors are cleaned up on the way, which can change their objects,
// portals and octrees.
int kq_world3d_savechunck(kq_tworld3d* world, int handle, kq_tworld3dwriter writer)
{
    if (world == nullptr) return 0;
    kq_filechunck_openwrite(handle, "WRLD");
    kq_chunckform_writeint(handle, "VERS", KQ_FILECHUNCK_ENGINEVERSION);
    kq_chunckform_writetext(handle, "NAME", world->name);
    // With no sectors the whole chunk is left out, which the loader reads back as an empty world.
    if (world->nbsector != 0) {
        kq_filechunck_openwrite(handle, "SECT");
        kq_filechunck_writeint(handle, world->nbsector);
        for (int s = 0; s < world->nbsector; ++s) world3d_writesector(world, &world->sector[s], handle);
        kq_filechunck_close(handle);
    }
    // Written even when it stays empty. A writer takes precedence over the stored block, which is
    // then not saved.
    kq_filechunck_openwrite(handle, "USER");
    if (writer != nullptr)
        writer(world, handle);
    else if (world->userdatasize > 0)
        kq_filechunck_write(handle, world->userdata, world->userdatasize);
    kq_filechunck_close(handle);
    return kq_filechunck_close(handle);
}

void kq_world3d_save(kq_tworld3d* world, const char* filename, kq_tworld3dwriter writer)
{
    if (world == nullptr) return;
    int handle = -1;
    kq_file_saveopen(filename, &handle);
    // Success is a close that returns 0. A file that could not be opened and one that could not be
    // finished both end in the report below, which is the only sign of failure, as nothing is
    // returned.
    if (handle >= 0) {
        kq_world3d_savechunck(world, handle, writer);
        if (kq_file_saveclose(handle, filename, true) == 0) return;
    }
    kq_chunckform_reportunsaved("kq_world3d_save", filename);
}
