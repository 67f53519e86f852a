// Worlds made from one authored scene and back: the builder cuts the scene into sectors by the
// object names ("sector_" hulls, "portal_" doors, "occluder_" and "antiportal_" occluders, "light_"
// objects dropped), the reverse merges the sectors into one scene, and the check repairs a world.
#include <cstdio>
#include <vector>

#include "engine/core/kq_array.h"
#include "engine/core/kq_console.h"
#include "engine/core/kq_math.h"
#include "engine/core/kq_str.h"
#include "engine/core/kq_toolhook.h"
#include "engine/core/kq_xarray.h"
#include "engine/kernel/kq_progress.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/scene/kq_scn3d_internal.h"
#include "engine/scene/kq_world3d.h"
#include "engine/scene/kq_world3d_internal.h"

namespace {

constexpr char world3d_lightprefix[] = "light_";
constexpr char world3d_sectorprefix[] = "sector_";
constexpr char world3d_portalprefix[] = "portal_";
constexpr char world3d_occluderprefix[] = "occluder_";
constexpr char world3d_antiportalprefix[] = "antiportal_";
constexpr int world3d_warningcolor = 0x8000;

// The name begins with the prefix, ignoring case.
bool world3d_isnamed(const char* name, const char* prefix)
{
    for (; *prefix != '\0'; ++prefix, ++name)
        if (kq_str_lowerchar(*name) != kq_str_lowerchar(*prefix)) return false;
    return true;
}

bool world3d_isnamed(const kq_tobj3d& object, const char* prefix) { return world3d_isnamed(object.name, prefix); }

// A console line, the console shown after it.
void world3d_print(const char* line, int color = 0)
{
    if (color != 0)
        kq_winbox_printcolorconsol(line, color);
    else
        kq_winbox_printconsol(line);
    kq_toolkithooks.console_showwindow(-1, -1);
}

void world3d_printindex(const char* label, int index, int color = 0)
{
    char line[128];
    std::snprintf(line, sizeof line, "%s%d", label, index);
    world3d_print(line, color);
}

kq_tobj3dpoint world3d_spherecentre(const kq_tobj3d& object)
{
    return {object.posx + object.spherex, object.posy + object.spherey, object.posz + object.spherez};
}

float world3d_distance2(const kq_tobj3dpoint& a, const kq_tobj3dpoint& b)
{
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return x * x + y * y + z * z;
}

void world3d_deletelights(kq_tscn3d* scene)
{
    for (int i = 0; i < scene->nbobj3d;) {
        if (world3d_isnamed(scene->obj3d[i], world3d_lightprefix))
            kq_scn3d_deleteobj3d(scene, i);
        else
            ++i;
    }
}

bool world3d_hassectorroot(const kq_tscn3d* scene)
{
    for (int r = 0; r < scene->nbroot; ++r)
        if (world3d_isnamed(scene->obj3d[scene->root[r]], world3d_sectorprefix)) return true;
    return false;
}

// One hidden cube "sector_null" enclosing the scene's bounding sphere, every other root under it.
void world3d_enclose(kq_tscn3d* scene)
{
    float x, y, z, radius;
    kq_scn3d_calculatesphere(scene, &x, &y, &z, &radius);
    world3d_insertsectorobj3d(scene, x, y, z, radius);
    const int cube = scene->nbobj3d - 1;
    const std::vector<int32_t> roots(scene->root, scene->root + scene->nbroot);
    for (int32_t root : roots)
        if (root != cube) kq_scn3d_linkobj3d(scene, root, cube);
}

// The sector object for a loose object's sphere centre: the first whose mesh holds it, else the one
// whose own centre is nearest (the first of equal distances); -1 when there is no sector object.
int world3d_findsector(kq_tscn3d* scene, const kq_tobj3dpoint& centre)
{
    int nearest = -1;
    float best = 0.0f;
    for (int s = 0; s < scene->nbobj3d; ++s) {
        kq_tobj3d* sector = &scene->obj3d[s];
        if (!world3d_isnamed(*sector, world3d_sectorprefix)) continue;
        if (kq_obj3d_testcol3dinsidesrc(sector, 0, centre.x, centre.y, centre.z, centre.x, centre.y, centre.z) != 0)
            return s;
        const float d = world3d_distance2(world3d_spherecentre(*sector), centre);
        if (nearest < 0 || d < best) nearest = s, best = d;
    }
    return nearest;
}

// Every root that is no sector goes under the sector object holding it. There is always one: a
// scene without sector roots was enclosed first.
void world3d_attachloose(kq_tscn3d* scene)
{
    for (int i = 0; i < scene->nbobj3d; ++i) {
        const kq_tobj3d& object = scene->obj3d[i];
        if (object.parent == -1 && !world3d_isnamed(object, world3d_sectorprefix))
            kq_scn3d_linkobj3d(scene, i, world3d_findsector(scene, world3d_spherecentre(object)));
    }
}

// A copy of the scene holding only the sector object at root and its descendants, named after it,
// with every sector object in it a root of the hull.
kq_tscn3d* world3d_cutsector(kq_tscn3d* scene, int root, kq_twinboxprogress* window)
{
    kq_tscn3d* sector = kq_scn3d_copy(scene);
    kq_scn3d_setname(sector, scene->obj3d[root].name);
    const int n = sector->nbobj3d;
    const scn3d_progress progress{window, "Building sector...", 0, scn3d_progressfull, n};
    int kept = root;
    for (int visited = 0, i = 0; visited < n; ++visited) {
        progress.step(visited);
        if (i == kept || kq_scn3d_isparentobj3d(sector, i, kept) != 0) {
            ++i;
            continue;
        }
        kq_scn3d_deleteobj3d(sector, i);
        if (i < kept) --kept;
    }
    kq_winbox_progress(window, "Creating sector...", scn3d_progressmode, scn3d_progressfull);
    for (int i = 0; i < sector->nbobj3d; ++i)
        if (world3d_isnamed(sector->obj3d[i], world3d_sectorprefix)) kq_scn3d_unlinkobj3d(sector, i);
    kq_scn3d_check(sector);
    kq_scn3d_sortobj3d(sector);
    return sector;
}

// One sector per "sector_" root, in root-list order.
void world3d_makesectors(kq_tworld3d* world, kq_tscn3d* scene)
{
    for (int r = 0; r < scene->nbroot; ++r) {
        const kq_tobj3d& root = scene->obj3d[scene->root[r]];
        if (!world3d_isnamed(root, world3d_sectorprefix)) continue;
        char line[KQ_OBJ3D_NAMESIZE + 32];
        std::snprintf(line, sizeof line, "Sector found: %s", root.name);
        world3d_print(line);
        kq_twinboxprogress* window = kq_winbox_installprogress(-1, -1);
        kq_winbox_progress(window, "Creating sector...", scn3d_progressmode, 0);
        kq_world3d_insertsector(world, world3d_cutsector(scene, scene->root[r], window));
        kq_winbox_uninstallprogress(window);
    }
}

void world3d_appendoccluder(kq_tworld3dsector* sector, const kq_tworld3doccluder& occluder)
{
    if (sector->occluder == nullptr)
        sector->occluder = kq_xarray_newarraydebug(sizeof(kq_tworld3doccluder), kq_world3dsource, __LINE__);
    *static_cast<kq_tworld3doccluder*>(kq_xarray_insertcellenddebug(sector->occluder, kq_world3dsource, __LINE__)) =
        occluder;
}

// A sphere occluder at the object's pivot, of its sphere's radius on every axis.
kq_tworld3doccluder world3d_sphereoccluder(kq_tobj3d* object)
{
    kq_tworld3doccluder o{};
    o.type = KQ_WORLD3DOCCLUDER_SPHERE;
    kq_obj3d_getpos(object, &o.posx, &o.posy, &o.posz);
    o.radius = kq_obj3d_getsphere(object);
    o.sizex = o.sizey = o.sizez = o.radius;
    return o;
}

// A box occluder of the object's bounding box, its radius the half-extent vector's length.
kq_tworld3doccluder world3d_boxoccluder(kq_tobj3d* object)
{
    float minx, maxx, miny, maxy, minz, maxz;
    kq_obj3d_calculatebox(object, &minx, &maxx, &miny, &maxy, &minz, &maxz);
    kq_tworld3doccluder o{};
    o.type = KQ_WORLD3DOCCLUDER_BOX;
    o.posx = (minx + maxx) * 0.5f, o.posy = (miny + maxy) * 0.5f, o.posz = (minz + maxz) * 0.5f;
    o.sizex = (maxx - minx) * 0.5f, o.sizey = (maxy - miny) * 0.5f, o.sizez = (maxz - minz) * 0.5f;
    o.radius = kq_eng3d_sqrt(o.sizex * o.sizex + o.sizey * o.sizey + o.sizez * o.sizez);
    return o;
}

// The sector's occluder objects become occluder records and leave the scene.
void world3d_makeoccluders(kq_tworld3d* world, int s)
{
    kq_tworld3dsector* sector = &world->sector[s];
    world3d_printindex("Building occluders sector: ", s);
    for (int i = 0; i < sector->scene->nbobj3d;) {
        kq_tobj3d* object = &sector->scene->obj3d[i];
        const bool sphere = world3d_isnamed(*object, world3d_occluderprefix);
        if (!sphere && !world3d_isnamed(*object, world3d_antiportalprefix)) {
            ++i;
            continue;
        }
        world3d_print(object->name);
        world3d_appendoccluder(sector, sphere ? world3d_sphereoccluder(object) : world3d_boxoccluder(object));
        kq_scn3d_deleteobj3d(sector->scene, i);
    }
    world3d_cleansector(world, sector, true);
}

struct world3d_portalplace {
    int sector, object;
};

// Of the portal objects of every sector but the one given, the one whose pivot is nearest (the
// first of equal distances); sector -1 when there is none.
world3d_portalplace world3d_nearestportal(const kq_tworld3d* world, int own, const kq_tobj3d& portal)
{
    const kq_tobj3dpoint at{portal.posx, portal.posy, portal.posz};
    world3d_portalplace nearest{-1, -1};
    float best = 0.0f;
    for (int s = 0; s < world->nbsector; ++s) {
        if (s == own) continue;
        const kq_tscn3d* scene = world->sector[s].scene;
        for (int i = 0; i < scene->nbobj3d; ++i) {
            const kq_tobj3d& other = scene->obj3d[i];
            if (!world3d_isnamed(other, world3d_portalprefix)) continue;
            const float d = world3d_distance2({other.posx, other.posy, other.posz}, at);
            if (nearest.sector < 0 || d < best) nearest = {s, i}, best = d;
        }
    }
    return nearest;
}

bool world3d_haslink(const kq_tworld3dsector& sector, int target)
{
    for (int p = 0; p < sector.nbportal; ++p)
        if (sector.portal[p].target == target) return true;
    return false;
}

// A portal to the sector of each portal object's nearest counterpart, one per target sector.
void world3d_makeportals(kq_tworld3d* world, int s)
{
    kq_tworld3dsector* sector = &world->sector[s];
    world3d_printindex("Building portals sector: ", s);
    for (int i = 0; i < sector->scene->nbobj3d; ++i) {
        const kq_tobj3d& object = sector->scene->obj3d[i];
        if (!world3d_isnamed(object, world3d_portalprefix)) continue;
        const world3d_portalplace other = world3d_nearestportal(world, s, object);
        if (other.sector < 0 || world3d_haslink(*sector, other.sector)) continue;
        auto* portal = static_cast<kq_tworld3dportal*>(
            kq_array_insertcelldebug(&sector->nbportal, reinterpret_cast<void**>(&sector->portal),
                                     sizeof(kq_tworld3dportal), sector->nbportal, kq_world3dsource, __LINE__));
        *portal = {0, other.sector, i};
    }
    if (sector->nbportal == 0)
        world3d_printindex("kq_world3d_build() warning: no portal found in sector: ", s, world3d_warningcolor);
    world3d_cleansector(world, sector, true);
}

void world3d_removeportal(kq_tworld3dsector* sector, int portal)
{
    kq_array_deletecelldebug(&sector->nbportal, reinterpret_cast<void**>(&sector->portal), sizeof(kq_tworld3dportal),
                             portal, kq_world3dsource, __LINE__);
}

// Removes the sector's portals that lead outside the world (and the first with the same target,
// which is the same one) or through no object of its scene (with the target's first portal back).
void world3d_checkportals(kq_tworld3d* world, int s)
{
    static constexpr char removed[] = "kq_world3d_check(): Invalid portal removed in sector: ";
    kq_tworld3dsector* sector = &world->sector[s];
    for (int p = 0; p < sector->nbportal;) {
        const kq_tworld3dportal portal = sector->portal[p];
        if (world3d_sector(world, portal.target) == nullptr) {
            kq_world3d_unlinksector(sector, portal.target);
            world3d_printindex(removed, s);
        } else if (portal.obj3d < 0 || portal.obj3d >= sector->scene->nbobj3d) {
            if (portal.target != s) kq_world3d_unlinksector(&world->sector[portal.target], s);
            world3d_removeportal(sector, p);
            world3d_printindex(removed, s, world3d_warningcolor);
        } else {
            ++p;
        }
    }
}

} // namespace

// ---- Sector clean-up ------------------------------------------------------------------------------

void world3d_cleansector(kq_tworld3d* world, kq_tworld3dsector* sector, bool sort)
{
    kq_tscn3d* scene = sector->scene;
    // Each object carries its index through the clean-up in its collision id, which the check and
    // the sort move with the records and never read.
    const int n = scene->nbobj3d;
    std::vector<uint32_t> ids(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        ids[i] = scene->obj3d[i].collisionid;
        scene->obj3d[i].collisionid = static_cast<uint32_t>(i);
    }
    world3d_checkscene(world, scene);
    if (sort) kq_scn3d_sortobj3d(scene);
    if (scene->nbobj3d != n && sector->octree.nbnode > 0) world3d_rebuildoctree(sector);
    std::vector<int32_t> moved(static_cast<size_t>(n), -1);
    for (int i = 0; i < scene->nbobj3d; ++i) {
        const uint32_t old = scene->obj3d[i].collisionid;
        if (old >= static_cast<uint32_t>(n)) continue;
        moved[old] = i;
        scene->obj3d[i].collisionid = ids[old];
    }
    for (int p = 0; p < sector->nbportal; ++p) {
        int32_t& object = sector->portal[p].obj3d;
        if (object >= 0 && object < n) object = moved[object];
    }
}

// ---- Build, conversion and check ------------------------------------------------------------------

kq_tworld3d* kq_world3d_build(const char* name, kq_tscn3d* scene)
{
    if (scene == nullptr) return nullptr;
    kq_tworld3d* world = kq_world3d_new(name);
    kq_scn3d_deleteoctree(scene);
    world3d_deletelights(scene);
    kq_winbox_printconsol("");
    kq_winbox_printconsol("Building level");
    kq_winbox_printconsol("--------------");
    kq_toolkithooks.console_showwindow(-1, -1);
    world3d_print("Building sectors...");
    if (!world3d_hassectorroot(scene)) world3d_enclose(scene);
    world3d_attachloose(scene);
    world3d_makesectors(world, scene);
    kq_scn3d_free(scene);
    for (int s = 0; s < world->nbsector; ++s) world3d_makeoccluders(world, s);
    for (int s = 0; s < world->nbsector; ++s) world3d_makeportals(world, s);
    world3d_print("Building octree...");
    kq_world3d_insertoctree(world);
    world3d_print("Checking world...");
    kq_world3d_check(world);
    return world;
}

kq_tscn3d* kq_world3d_converttoscn3d(kq_tworld3d* world)
{
    if (world == nullptr || world->nbsector == 0) return nullptr;
    static constexpr char text[] = "Converting world3d to scn3d...";
    kq_twinboxprogress* window = kq_winbox_installprogress(-1, -1);
    kq_winbox_progress(window, text, scn3d_progressmode, 0);
    const scn3d_progress progress{window, text, 0, scn3d_progressfull, world->nbsector};
    kq_tscn3d* result = kq_scn3d_copy(world->sector[0].scene);
    for (int s = 1; s < world->nbsector; ++s) {
        progress.step(s);
        kq_tscn3d* copy = kq_scn3d_copy(world->sector[s].scene);
        kq_scn3d_mergescn3d(result, copy);
        kq_scn3d_free(copy);
    }
    scn3d_progressend(window, text);
    return result;
}

void kq_world3d_check(kq_tworld3d* world)
{
    if (world == nullptr) return;
    for (int s = 0; s < world->nbsector; ++s) {
        kq_tworld3dsector* sector = &world->sector[s];
        world3d_cleansector(world, sector, false);
        world3d_checkportals(world, s);
        kq_octree_updatepointer(&sector->octree, kq_world3d_updateoctreecallback, sector->scene);
    }
    kq_world3d_sortmaterial3d(world);
}
