// The world record: creation, the empty world and release, the sectors with their portals and
// occluders, the sector octrees and the record accessors.
#include "engine/scene/kq_world3d.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/kq_array.h"
#include "engine/core/kq_mem.h"
#include "engine/core/kq_str.h"
#include "engine/core/kq_sys.h"
#include "engine/core/kq_xarray.h"
#include "engine/files/kq_field.h"
#include "engine/image/kq_bitmap.h"
#include "engine/render/kq_rendermode.h"
#include "engine/scene/kq_material3d.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/scene/kq_scn3d_internal.h"
#include "engine/scene/kq_world3d_internal.h"

namespace {

// Creates and frees world records, appends scenes to them as sectors and answers questions about
// sectors, portals and occluders. A scene handed to a sector belongs to the world from then on,
// and its materials merge into the world's shared list, so teardown frees sectors before the
// pictures. Octrees are a separate step after the sectors are in place: each object's own face
// octree is built first, then one over the sector's objects, which reads the scene through a
// callback. The accessors go through shared bounds-checked lookups that return null for a bad
// index. The constant is half the edge of the empty world's cube.
constexpr float world3d_emptyhalfsize = 32767.0f;

// The read stops at the buffer's size less one, so a long name is cut and the terminator always
// fits.
void world3d_copyname(kq_tworld3d* world, const char* name)
{
    const size_t length = strnlen(name, sizeof world->name - 1);
    std::memcpy(world->name, name, length);
    world->name[length] = '\0';
}

// Empties the sector's octree and releases its wrapper.
void world3d_dropoctree(kq_tworld3dsector* sector)
{
    kq_octree_deleteall(&sector->octree);
    scn3d_runparenthook(&sector->octree.parentclass, &sector->octree.deleter);
}

// Objects that fail this are left out of the box that sizes the sector octree.
bool world3d_isstatic(const kq_tobj3d& object) { return object.nbquatern == 0 && object.nbmorph == 0; }

// The box of the scene's static objects (spheres grown by their half sizes) as centre and half
// sizes; a scene without static objects gets the box of zero size at the origin.
void world3d_staticbox(const kq_tscn3d* scene, kq_tobj3dpoint* centre, kq_tobj3dpoint* half)
{
    kq_tobj3dpoint low{}, high{};
    bool seeded = false;
    for (int i = 0; i < scene->nbobj3d; ++i) {
        const kq_tobj3d& o = scene->obj3d[i];
        if (!world3d_isstatic(o)) continue;
        // The sphere's centre is stored relative to the object's position.
        const kq_tobj3dpoint c{o.posx + o.spherex, o.posy + o.spherey, o.posz + o.spherez};
        const kq_tobj3dpoint lo{c.x - o.sizex, c.y - o.sizey, c.z - o.sizez};
        const kq_tobj3dpoint hi{c.x + o.sizex, c.y + o.sizey, c.z + o.sizez};
        // The first static object replaces the zero box, which would otherwise pull the origin in.
        // One object at 10 with half size 2 gives 8 to 12, not 0 to 12.
        if (!seeded) low = lo, high = hi, seeded = true;
        low = {std::min(low.x, lo.x), std::min(low.y, lo.y), std::min(low.z, lo.z)};
        high = {std::max(high.x, hi.x), std::max(high.y, hi.y), std::max(high.z, hi.z)};
    }
    *centre = {(low.x + high.x) * 0.5f, (low.y + high.y) * 0.5f, (low.z + high.z) * 0.5f};
    *half = {(high.x - low.x) * 0.5f, (high.y - low.y) * 0.5f, (high.z - low.z) * 0.5f};
}

// The sector's octree must be empty on entry, because the new one is copied over it without
// releasing anything; world3d_rebuildoctree sees to that.
void world3d_buildoctree(kq_tworld3dsector* sector)
{
    // Gives the objects their own face octrees; the tree built below holds whole objects.
    kq_scn3d_insertoctree(sector->scene);
    kq_tobj3dpoint centre, half;
    world3d_staticbox(sector->scene, &centre, &half);
    const float depth = kq_field_getnamedkeyfloat(kq_sys_getfield(), "kestrune_octreedepth", 0);
    kq_toctree* tree = kq_octree_new(kq_world3d_insertoctreecallback, sector->scene, centre.x, centre.y, centre.z,
                                     half.x, half.y, half.z, depth);
    // Without a tree the sector keeps the empty octree it came in with.
    if (tree == nullptr) return;
    sector->octree = *tree;
    // Only the outer block is released. The tree's contents were taken over by the copy in the
    // sector and go with world3d_dropoctree.
    kq_mem_deallocdebug(tree, kq_world3dsource, __LINE__);
}

kq_tobj3d* world3d_object(void* scene, int32_t index)
{
    auto* s = static_cast<kq_tscn3d*>(scene);
    return s != nullptr && index >= 0 && index < s->nbobj3d ? &s->obj3d[index] : nullptr;
}

float world3d_length(float x, float y, float z) { return kq_eng3d_sqrt(x * x + y * y + z * z); }

} // namespace

// ---- Shared helpers -------------------------------------------------------------------------------

kq_tworld3dsector* world3d_sector(kq_tworld3d* world, int sector)
{
    // The pointer leads into the sector array, so it should not be kept across an insert or delete
    // of sectors.
    return world != nullptr && sector >= 0 && sector < world->nbsector ? &world->sector[sector] : nullptr;
}

kq_tworld3dportal* world3d_portal(kq_tworld3d* world, int sector, int portal)
{
    kq_tworld3dsector* s = world3d_sector(world, sector);
    return s != nullptr && portal >= 0 && portal < s->nbportal ? &s->portal[portal] : nullptr;
}

// Valid means three things: the portal exists, its target is a sector of this world and its object
// is in the sector's scene. Callers may then use all three indices without checking again.
kq_tworld3dportal* world3d_validportal(kq_tworld3d* world, int sector, int portal)
{
    kq_tworld3dportal* p = world3d_portal(world, sector, portal);
    if (p == nullptr || world3d_sector(world, p->target) == nullptr) return nullptr;
    return world3d_object(world->sector[sector].scene, p->obj3d) != nullptr ? p : nullptr;
}

// Releases what the sector holds but leaves its cell in the array, which the caller removes.
void world3d_freesector(kq_tworld3d* world, kq_tworld3dsector* sector)
{
    // Goes before the scene, since the octree refers to the scene's objects.
    world3d_dropoctree(sector);
    // Freed through the world because the pictures of the scene's materials are the world's and
    // must survive it.
    kq_world3d_freescn3d(world, sector->scene);
    kq_array_freedebug(&sector->nbportal, reinterpret_cast<void**>(&sector->portal), kq_world3dsource, __LINE__);
    if (sector->occluder != nullptr) kq_xarray_freedebug(sector->occluder, kq_world3dsource, __LINE__);
}

kq_tworld3doccluder* world3d_occluder(kq_tworld3d* world, int sector, int occluder)
{
    kq_tworld3dsector* s = world3d_sector(world, sector);
    // A sector without an occluder list counts as having none.
    if (s == nullptr || s->occluder == nullptr || occluder < 0 || occluder >= kq_xarray_getnbcell(s->occluder))
        return nullptr;
    return static_cast<kq_tworld3doccluder*>(kq_xarray_getcell(s->occluder, occluder, 0));
}

void world3d_insertsectorobj3d(kq_tscn3d* scene, float x, float y, float z, float half)
{
    kq_scn3d_insertobj3d(scene, "sector_null", x, y, z);
    // The insert appends, so the new object is the last one.
    const int index = scene->nbobj3d - 1;
    scn3d_insertboxfaces(scene, index, half, half, half, {0.0f, false, 0, 0, 0, 0, 0, KQ_RENDER_FLAT});
    kq_tobj3d* object = &scene->obj3d[index];
    kq_obj3d_weld(object);
    kq_obj3d_facemap(object, -1);
    kq_obj3d_hide(object);
}

// ---- Record ---------------------------------------------------------------------------------------

kq_tworld3d* kq_world3d_new(const char* name)
{
    // The memory is cleared, so lists start empty and pointers null. The current sector starts at
    // 0, not at -1 for none.
    auto* world = static_cast<kq_tworld3d*>(kq_mem_clearallocdebug(sizeof(kq_tworld3d), kq_world3dsource, __LINE__));
    world3d_copyname(world, name != nullptr ? name : "");
    return world;
}

kq_tworld3d* kq_world3d_createemptyworld3d()
{
    kq_tscn3d* scene = kq_scn3d_new();
    kq_scn3d_setname(scene, "sector_null");
    // Half size 32767 around the origin spans -32767 to 32767 on each axis.
    world3d_insertsectorobj3d(scene, 0.0f, 0.0f, 0.0f, world3d_emptyhalfsize);
    kq_scn3d_check(scene);
    kq_scn3d_sortobj3d(scene);
    kq_tworld3d* world = kq_world3d_new("Emptyworld");
    // The scene is checked and sorted before it joins; from here the world owns it.
    kq_world3d_insertsector(world, scene);
    return world;
}

void kq_world3d_free(kq_tworld3d* world)
{
    if (world == nullptr) return;
    // Sectors go first: their scenes' materials point at pictures that are freed with the shared
    // list below.
    for (int s = 0; s < world->nbsector; ++s) world3d_freesector(world, &world->sector[s]);
    kq_array_freedebug(&world->nbsector, reinterpret_cast<void**>(&world->sector), kq_world3dsource, __LINE__);
    for (int m = 0; m < world->nbmaterial; ++m) {
        kq_bitmap_free(world->material[m].bitmap);
        kq_material3d_releaseparentclass(&world->material[m]);
    }
    kq_array_freedebug(&world->nbmaterial, reinterpret_cast<void**>(&world->material), kq_world3dsource, __LINE__);
    kq_world3d_freeuserdata(world);
    // Runs while the record still exists; only its own block is left to release after it.
    scn3d_runparenthook(&world->parentclass, &world->deleteclass);
    kq_mem_deallocdebug(world, kq_world3dsource, __LINE__);
}

void* kq_world3d_getparentclass(kq_tworld3d* world) { return world != nullptr ? world->parentclass : nullptr; }

// Replaces the stored pair without running the earlier deleter.
void kq_world3d_setparentclass(kq_tworld3d* world, void* parentclass, kq_tparenthook deleter)
{
    if (world == nullptr) return;
    world->parentclass = parentclass;
    world->deleteclass = deleter;
}

char* kq_world3d_getname(kq_tworld3d* world) { return world != nullptr ? world->name : nullptr; }

void kq_world3d_setname(kq_tworld3d* world, const char* name)
{
    if (world != nullptr && name != nullptr) world3d_copyname(world, name);
}

void kq_world3d_setuserptr(kq_tworld3d* world, void* pointer)
{
    if (world != nullptr) world->userptr = pointer;
}

void* kq_world3d_getuserptr(kq_tworld3d* world) { return world != nullptr ? world->userptr : nullptr; }

void kq_world3d_setuserdata(kq_tworld3d* world, int size, void* data)
{
    if (world == nullptr) return;
    // Passing the block already held only changes its size; freeing it here would leave the world
    // with a dead pointer.
    if (data != world->userdata) kq_world3d_freeuserdata(world);
    world->userdatasize = size;
    world->userdata = data;
}

void kq_world3d_getuserdata(kq_tworld3d* world, int32_t* size, void** data)
{
    // For a null world both outputs stay as they were, so the caller must set them beforehand.
    if (world == nullptr) return;
    *size = world->userdatasize;
    *data = world->userdata;
}

void kq_world3d_freeuserdata(kq_tworld3d* world)
{
    if (world == nullptr) return;
    // The size tells whether there is a block to release. Size and pointer are reset together, so
    // a second call does nothing.
    if (world->userdatasize != 0) kq_mem_deallocdebug(world->userdata, kq_world3dsource, __LINE__);
    world->userdatasize = 0;
    world->userdata = nullptr;
}

// ---- Sectors --------------------------------------------------------------------------------------

void kq_world3d_insertsector(kq_tworld3d* world, kq_tscn3d* scene)
{
    if (world == nullptr || scene == nullptr) return;
    auto* sector = static_cast<kq_tworld3dsector*>(
        kq_array_insertcelldebug(&world->nbsector, reinterpret_cast<void**>(&world->sector), sizeof(kq_tworld3dsector),
                                 world->nbsector, kq_world3dsource, __LINE__));
    *sector = kq_tworld3dsector{};
    // Attached before the merge. No octree is built here; that waits for kq_world3d_insertoctree.
    sector->scene = scene;
    kq_world3d_updatescn3d(world, scene);
}

int kq_world3d_getnbsector(kq_tworld3d* world) { return world != nullptr ? world->nbsector : 0; }

kq_tworld3dsector* kq_world3d_getindexedsector(kq_tworld3d* world, int index) { return world3d_sector(world, index); }

// A sector has no name of its own and goes by its scene's, so one without a scene is passed over.
kq_tworld3dsector* kq_world3d_getnamedsector(kq_tworld3d* world, const char* name)
{
    if (world == nullptr || name == nullptr) return nullptr;
    for (int s = 0; s < world->nbsector; ++s)
        if (world->sector[s].scene != nullptr && kq_str_cmpcase(world->sector[s].scene->name, name) == 0)
            return &world->sector[s];
    return nullptr;
}

int kq_world3d_getsectorindex(kq_tworld3d* world, kq_tworld3dsector* sector)
{
    if (world == nullptr) return 0;
    return kq_array_getcellindex(world->nbsector, world->sector, sizeof(kq_tworld3dsector), sector);
}

kq_tscn3d* kq_world3d_getsectorscn3d(kq_tworld3dsector* sector) { return sector != nullptr ? sector->scene : nullptr; }

// A null world answers 0, which is also the index of the first sector.
int kq_world3d_getcurrentsector(kq_tworld3d* world) { return world != nullptr ? world->currentsector : 0; }

int kq_world3d_getnbportal(kq_tworld3d* world, int sector)
{
    const kq_tworld3dsector* s = world3d_sector(world, sector);
    return s != nullptr ? s->nbportal : 0;
}

kq_tobj3d* kq_world3d_getportalname(kq_tworld3d* world, int sector, int portal)
{
    const kq_tworld3dportal* p = world3d_validportal(world, sector, portal);
    return p != nullptr ? &world->sector[sector].scene->obj3d[p->obj3d] : nullptr;
}

int kq_world3d_getnboccluder(kq_tworld3d* world, int sector)
{
    const kq_tworld3dsector* s = world3d_sector(world, sector);
    return s != nullptr && s->occluder != nullptr ? kq_xarray_getnbcell(s->occluder) : 0;
}

// The 0 for a missing occluder is also the sphere type, so check the index against
// kq_world3d_getnboccluder when the difference matters.
int kq_world3d_getoccludertype(kq_tworld3d* world, int sector, int occluder)
{
    const kq_tworld3doccluder* o = world3d_occluder(world, sector, occluder);
    return o != nullptr ? o->type : 0;
}

void kq_world3d_getoccluderpos(kq_tworld3d* world, int sector, int occluder, float* x, float* y, float* z)
{
    const kq_tworld3doccluder* o = world3d_occluder(world, sector, occluder);
    *x = o != nullptr ? o->posx : 0.0f;
    *y = o != nullptr ? o->posy : 0.0f;
    *z = o != nullptr ? o->posz : 0.0f;
}

// ---- Sector octrees -------------------------------------------------------------------------------

void world3d_rebuildoctree(kq_tworld3dsector* sector)
{
    // Both the sector's octree and the objects' face octrees go before the build, which would
    // otherwise overwrite the old tree.
    world3d_dropoctree(sector);
    kq_scn3d_deleteoctree(sector->scene);
    if (sector->scene != nullptr) world3d_buildoctree(sector);
}

void kq_world3d_insertoctree(kq_tworld3d* world)
{
    if (world == nullptr) return;
    for (int s = 0; s < world->nbsector; ++s) world3d_rebuildoctree(&world->sector[s]);
}

void kq_world3d_deleteoctree(kq_tworld3d* world)
{
    if (world == nullptr) return;
    for (int s = 0; s < world->nbsector; ++s) {
        world3d_dropoctree(&world->sector[s]);
        kq_scn3d_deleteoctree(world->sector[s].scene);
    }
}

// Serves the octree's three questions: the next object that fits a cell, an object's centre, and
// its half sizes with a bounding radius. Any other mode answers null, as does an object index
// outside the scene in the last two.
void* kq_world3d_insertoctreecallback(float* x, float* y, float* z, float* radius, int32_t* index, void* scene,
                                      int mode, float px, float py, float pz)
{
    if (radius == nullptr || index == nullptr || scene == nullptr) return nullptr;
    const auto* s = static_cast<kq_tscn3d*>(scene);
    kq_tobj3d* object = world3d_object(scene, *index);
    switch (mode) {
    case KQ_OCTREE_FIND:
        // The search starts at the given index and writes back the one it found, so a caller can
        // go on from there; a negative start counts as 0.
        for (int i = std::max(*index, 0); i < s->nbobj3d; ++i) {
            const kq_tobj3d& o = s->obj3d[i];
            // The reach needed on this axis is the distance between centres plus the object's half
            // size. An object of half size 2 whose centre is 5 away needs 7: it fits a cell of
            // half size 8, not one of 6.
            const float ex = o.sizex + std::fabs(o.posx + o.spherex - px);
            const float ey = o.sizey + std::fabs(o.posy + o.spherey - py);
            const float ez = o.sizez + std::fabs(o.posz + o.spherez - pz);
            // On entry x, y and z hold the cell's half sizes, and on success they are replaced by
            // the reach found. If nothing fits, the outputs stay untouched.
            if (ex > *x || ey > *y || ez > *z) continue;
            *index = i;
            *x = ex, *y = ey, *z = ez;
            *radius = world3d_length(ex, ey, ez);
            return &s->obj3d[i];
        }
        return nullptr;
    // Gives the centre only and leaves the radius alone.
    case KQ_OCTREE_CENTRE:
        if (object == nullptr) return nullptr;
        *x = object->posx + object->spherex, *y = object->posy + object->spherey, *z = object->posz + object->spherez;
        return object;
    // The radius is the half diagonal of the box: half sizes 3, 4 and 12 give 13.
    case KQ_OCTREE_EXTENT:
        if (object == nullptr) return nullptr;
        *x = object->sizex, *y = object->sizey, *z = object->sizez;
        *radius = world3d_length(object->sizex, object->sizey, object->sizez);
        return object;
    default: return nullptr;
    }
}

void* kq_world3d_updateoctreecallback(int32_t index, void* scene) { return world3d_object(scene, index); }
