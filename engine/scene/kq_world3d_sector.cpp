// The world's sector-by-sector work: removing and linking sectors, the sector holding a point,
// what the last frame drew, the sphere-and-box tests against portal windows and occluders, the
// cylinder and sphere collisions, the static lights and the status report.
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/core/kq_array.h"
#include "engine/core/kq_console.h"
#include "engine/core/kq_math.h"
#include "engine/core/kq_toolhook.h"
#include "engine/core/kq_xarray.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/kernel/kq_plugin.h"
#include "engine/kernel/kq_progress.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/scene/kq_scn3d_internal.h"
#include "engine/scene/kq_world3d.h"
#include "engine/scene/kq_world3d_internal.h"

namespace {

// Answers questions about a world by going through its sectors and using the links between them.
// Visibility runs in stages, from the camera's view to the window a sector was last seen through
// to that sector's occluders; 0 means hidden, 1 partly visible and 2 nothing in the way, and later
// stages can only lower the answer. Collision finds the start point's sector and tests the sectors
// linked to it. Visibility and lights rely on drawn flags, windows and projected occluders already
// stored in the records, so they describe the last display. Deleting a sector renumbers the
// others, and links and current sector follow.
constexpr int world3d_crossing = KQ_ENG3D_CROSSX | KQ_ENG3D_CROSSY | KQ_ENG3D_CROSSDEPTH;

// This flag is only read in this code. The visibility tests and the lights skip a sector that
// lacks it.
bool world3d_drawn(const kq_tworld3dsector* sector) { return (sector->flags & KQ_WORLD3DSECTOR_DRAWN) != 0; }

// 1 when the point lies inside one of the sector's root objects, tried from the last root.
bool world3d_insideroots(const kq_tscn3d* scene, float x, float y, float z)
{
    // The root array holds indexes into obj3d and not objects, hence the double lookup. The scene
    // itself is read untested, so every sector must have one.
    for (int r = scene->nbroot - 1; r >= 0; --r)
        if (kq_obj3d_testcol3dinsidesrc(&scene->obj3d[scene->root[r]], -1, 0.0f, 0.0f, 0.0f, x, y, z) == 1)
            return true;
    return false;
}

// 1 when the point lies within the bounding sphere of one of the sector's root objects.
bool world3d_withinroots(const kq_tscn3d* scene, float x, float y, float z)
{
    // Coarser than world3d_insideroots: a point beside an object's faces still counts while it is
    // in the sphere. A point exactly on the sphere's surface is within it. kq_world3d_testsector
    // uses this only when the exact test found no sector.
    for (int r = scene->nbroot - 1; r >= 0; --r) {
        const kq_tobj3d& o = scene->obj3d[scene->root[r]];
        if (kq_eng3d_getdistpoint(x, y, z, o.posx + o.spherex, o.posy + o.spherey, o.posz + o.spherez) <= o.sphere)
            return true;
    }
    return false;
}

// The body as the visibility tests take it: a sphere and the box of the same centre.
struct world3d_body {
    // The sphere settles the clear cases cheaply, and the box is brought in where the sphere
    // leaves the answer open. Both must enclose the same object, or the stages contradict each
    // other.
    float x, y, z, radius, sizex, sizey, sizez;
};

// The screen circle of a sphere seen by the world camera (projected centre, depth, radius).
struct world3d_circle {
    float x, y, depth, radius;
};

world3d_circle world3d_project(kq_tworld3d* world, float x, float y, float z, float radius, bool inner)
{
    // The circle starts out as the sphere in world space because the projection gets its input
    // through the same four pointers it writes to. Filling c afterwards, or leaving it empty,
    // would project the wrong sphere.
    world3d_circle c{x, y, z, radius};
    // A window is projected with the min function and a body with the max one, so a body near the
    // window's edge is not taken for fully visible too early.
    auto* project = inner ? kq_eng3d_getspherevisibilitymin : kq_eng3d_getspherevisibilitymax;
    project(world->cameraposx, world->cameraposy, world->cameraposz, &world->cameramatrix, &c.x, &c.y, &c.depth,
            &c.radius);
    return c;
}

// The screen rectangle (centre and half sizes) of the body's box.
struct world3d_rect {
    float x, y, halfx, halfy;
};

world3d_rect world3d_projectbox(kq_tworld3d* world, const world3d_body& b)
{
    float xmin, xmax, ymin, ymax, dmin, dmax;
    kq_eng3d_getboxvisibilitymax(world->cameraposx, world->cameraposy, world->cameraposz, &world->cameramatrix, b.x,
                                 b.y, b.z, b.sizex, b.sizey, b.sizez, &xmin, &xmax, &ymin, &ymax, &dmin, &dmax);
    // Turns bounds into centre and half sizes, the form the box intersection takes: xmin 20 and
    // xmax 60 give centre 40 and half size 20. The depth bounds are not needed and are dropped.
    return {(xmin + xmax) * 0.5f, (ymin + ymax) * 0.5f, (xmax - xmin) * 0.5f, (ymax - ymin) * 0.5f};
}

// The sector a script names: -1 (no sector) or one of the world's, else null with valid false.
struct world3d_sectorarg {
    // A null sector alone would be ambiguous: with valid true it means -1, no particular sector,
    // and with valid false the arguments were wrong. Callers must look at valid first.
    bool valid;
    kq_tworld3dsector* sector;
};

world3d_sectorarg world3d_argsector(kq_tworld3d* world, int sector)
{
    if (world == nullptr) return {false, nullptr};
    if (sector == -1) return {true, nullptr};
    kq_tworld3dsector* s = world3d_sector(world, sector);
    return {s != nullptr, s};
}

int world3d_sectorvisible(kq_tworld3d* world, int sector, const world3d_body& b)
{
    const world3d_sectorarg arg = world3d_argsector(world, sector);
    if (!arg.valid) return 0;
    const kq_tworld3dsector* s = arg.sector;
    if (s != nullptr && !world3d_drawn(s)) return 0;
    // Without a sector, without a current sector, in the current sector itself or with a window of
    // radius 0, no portal narrows the view. The null test comes first because the last condition
    // reads the sector.
    if (s == nullptr || world->currentsector == -1 || world->currentsector == sector || s->windowradius == 0.0f)
        return 2;
    const world3d_circle w = world3d_project(world, s->windowx, s->windowy, s->windowz, s->windowradius, true);
    const world3d_circle o = world3d_project(world, b.x, b.y, b.z, b.radius, false);
    const float dx = o.x - w.x, dy = o.y - w.y, d2 = dx * dx + dy * dy;
    // Compares squares to avoid a root. With window radius 10 and body radius 3, a distance of 14
    // gives 196 > 169, so the body is outside and hidden. A distance of 7 gives 3 + 7 <= 10 on the
    // next line, fully inside. A distance of 12 passes both lines and is left to the rectangle.
    if (d2 > (o.radius + w.radius) * (o.radius + w.radius)) return 0;
    if (o.radius + std::sqrt(d2) <= w.radius) return 2;
    const world3d_rect r = world3d_projectbox(world, b);
    // The window's circle is widened to its square here, and depth is taken out by passing 0 for
    // it. A body whose circle touches the window but whose rectangle misses the square is still
    // hidden.
    return kq_eng3d_checkboxtoboxintersection(r.x, r.y, 0.0f, r.halfx, r.halfy, 0.0f, w.x, w.y, 0.0f, w.radius,
                                              w.radius, 0.0f) != KQ_ENG3D_APART
               ? 1
               : 0;
}

// The answer a rectangle overlap gives: partly hidden (1), hidden (0) or apart (no change).
int world3d_overlapanswer(int code, int answer)
{
    // The body is passed as the second box, so "second inside" means that the occluder covers it
    // completely. Swapping the two boxes in the caller would turn the answer around.
    if (code == KQ_ENG3D_SECONDINSIDE) return 0;
    return code == KQ_ENG3D_APART ? answer : 1;
}

// One sphere occluder against the body: 0 hidden, else the answer so far or 1. When the circles
// overlap, the body is hidden when its screen rectangle lies within the occluder's circle (its
// farthest corner does); the engine's sphere-to-box test cannot tell: it answers "inside" only for
// a box in a corner of the circle's square, outside the circle.
int world3d_spherehides(const kq_tworld3doccluder& q, const world3d_body& b, const world3d_circle& p,
                        const world3d_rect& r, int answer)
{
    // An occluder counts only when it lies wholly beyond depth 1 and the body's nearest point is
    // not in front of the occluder's farthest one. Otherwise it leaves the answer alone.
    if (q.projdepth - q.radius < 1.0f || p.depth - b.radius < q.projdepth + q.radius) return answer;
    const float dx = p.x - q.projx, dy = p.y - q.projy, dq = std::sqrt(dx * dx + dy * dy);
    if (dq + std::fabs(p.radius) < q.projradius) return 0;
    if (dq >= p.radius + q.projradius) return answer;
    // The box's half sizes are laid around the body's circle centre to find the farthest corner.
    // With an occluder circle of 10, an offset of (3, 0) and half sizes of 5, the corner is at (8,
    // 5): 64 + 25 = 89 < 100, so the body is hidden even if its own circle sticks out.
    const float cornerx = std::fabs(dx) + r.halfx, cornery = std::fabs(dy) + r.halfy;
    return cornerx * cornerx + cornery * cornery < q.projradius * q.projradius ? 0 : 1;
}

// One box occluder against the body: 0 hidden, else the answer so far or 1.
int world3d_boxhides(const kq_tworld3doccluder& q, const world3d_circle& p, const world3d_rect& r, int answer)
{
    if (q.projdepthmin < 1.0f || p.depth - p.radius < q.projdepthmax) return answer;
    const float left = p.x - p.radius, right = p.x + p.radius, top = p.y - p.radius, bottom = p.y + p.radius;
    // Take an occluder from 0 to 100 across and 0 to 50 down, and a body at (50, 25). Radius 10
    // spans 40 to 60 and 15 to 35, inside on all sides, so it is hidden. Radius 30 spans 20 to 80
    // and -5 to 55, past both the top and bottom edges, so the answer so far is kept.
    if (left > q.projxmin && right < q.projxmax) {
        if (top > q.projymin && bottom < q.projymax) return 0;
        if (top <= q.projymin && bottom >= q.projymax) return answer;
    } else if (left <= q.projxmin && right >= q.projxmax) {
        return answer;
    }
    // Reached when neither axis settled it above. The circle gave the quick answers; the body's
    // tighter box rectangle now decides between hidden, partly hidden and apart.
    const int code = kq_eng3d_checkboxtoboxintersection(
        (q.projxmin + q.projxmax) * 0.5f, (q.projymin + q.projymax) * 0.5f, 0.0f, (q.projxmax - q.projxmin) * 0.5f,
        (q.projymax - q.projymin) * 0.5f, 0.0f, p.x, p.y, 0.0f, r.halfx, r.halfy, 0.0f);
    return world3d_overlapanswer(code, answer);
}

int world3d_occludervisible(kq_tworld3d* world, int sector, const world3d_body& b)
{
    const world3d_sectorarg arg = world3d_argsector(world, sector);
    if (!arg.valid) return 0;
    if (arg.sector == nullptr) return 2;
    if (!world3d_drawn(arg.sector)) return 0;
    // A sector with no occluder array and one with an empty array are the same case: nothing can
    // hide the body, and the projections below are saved.
    const int count = arg.sector->occluder != nullptr ? kq_xarray_getnbcell(arg.sector->occluder) : 0;
    if (count == 0) return 2;
    const world3d_rect r = world3d_projectbox(world, b);
    const world3d_circle p = world3d_project(world, b.x, b.y, b.z, b.radius, false);
    int answer = 2;
    // Each occluder gets the answer so far and returns it, 1 or 0, so a 1 never climbs back to 2.
    // The loop ends at the first 0, since no later occluder can make the body visible again.
    for (int i = 0; i < count && answer != 0; ++i) {
        const auto& q = *static_cast<const kq_tworld3doccluder*>(kq_xarray_getcell(arg.sector->occluder, i, 0));
        // Occluders without the low state bit are skipped. Their projected values are read as
        // stored and are not worked out here.
        if ((q.state & 1) == 0) continue;
        if (q.type == KQ_WORLD3DOCCLUDER_SPHERE) answer = world3d_spherehides(q, b, p, r, answer);
        else if (q.type == KQ_WORLD3DOCCLUDER_BOX) answer = world3d_boxhides(q, p, r, answer);
    }
    return answer;
}

// The registered collision hook's answer, with its cells set as the world's own test takes them.
int world3d_runcollisionhook(kq_tpluginhook hook, kq_tworld3d* world, int mask, float x, float y, float z,
                             float radius, float* outx, float* outy, float* outz, float* normal)
{
    // Without a registered hook the answer is 0 and the collision rests on the sector tests alone.
    kq_tplugincallback* callback = kq_plugin_gethook(hook);
    if (callback == nullptr) return 0;
    // The cell numbers are the contract with the hook: 0 world, 1 mask, 2 to 5 position and
    // radius, 6 to 8 the output position, 9 to 11 the three parts of the normal. All must be set
    // before the run, and a hook reading other numbers would get the wrong values.
    kq_plugin_callbacksetvoidparameter(0, world);
    kq_plugin_callbacksetintparameter(1, mask);
    kq_plugin_callbacksetfloatparameter(2, x);
    kq_plugin_callbacksetfloatparameter(3, y);
    kq_plugin_callbacksetfloatparameter(4, z);
    kq_plugin_callbacksetfloatparameter(5, radius);
    kq_plugin_callbacksetvoidparameter(6, outx);
    kq_plugin_callbacksetvoidparameter(7, outy);
    kq_plugin_callbacksetvoidparameter(8, outz);
    for (unsigned c = 0; c < 3; ++c) kq_plugin_callbacksetvoidparameter(9 + c, &normal[c]);
    return kq_plugin_callbackrunintfunction(callback);
}

void world3d_copynormal(const float* normal, float* normx, float* normy, float* normz)
{
    *normx = normal[0], *normy = normal[1], *normz = normal[2];
}

using world3d_scenetest = int (*)(kq_tscn3d*, kq_toctree*, uint32_t, float, float, float, float, float*, float*,
                                  float*, int32_t*, int32_t*, float*, float*, float*);

// The hook, then the scene test of every sector linked to the start point's sector; a sphere is
// tested on from the position each sector corrected.
int world3d_collide(kq_tpluginhook hook, world3d_scenetest test, bool followcorrection, kq_tworld3d* world, int mask,
                    float x, float y, float z, float radius, float* outx, float* outy, float* outz, float* normx,
                    float* normy, float* normz)
{
    float normal[3] = {};
    int result = world3d_runcollisionhook(hook, world, mask, x, y, z, radius, outx, outy, outz, normal);
    if (result != 0) world3d_copynormal(normal, normx, normy, normz);
    // When no sector holds the point, start is -1 and kq_world3d_issectorlinked answers 1 for
    // every k, so the whole world is tested. Otherwise only the start sector and those its portals
    // lead to are tested.
    const int start = kq_world3d_testsector(world, -1, x, y, z);
    for (int k = 0; k < world->nbsector; ++k) {
        if (kq_world3d_issectorlinked(world, start, k) != 1) continue;
        kq_tworld3dsector& s = world->sector[k];
        int32_t object = -1, face = -1;
        const int hit = test(s.scene, &s.octree, static_cast<uint32_t>(mask), x, y, z, radius, outx, outy, outz,
                             &object, &face, &normal[0], &normal[1], &normal[2]);
        // A later hit overwrites the normal and the sector of an earlier one, so the caller gets
        // those of the last sector hit. The result collects the bits of all of them.
        if (hit != 0) {
            ptr_teng3dcol3dinfo->type = 1;
            ptr_teng3dcol3dinfo->sector = k;
            world3d_copynormal(normal, normx, normy, normz);
        }
        result |= hit;
        // For a sphere, the next sector starts from the corrected position, so corrections add up
        // across sectors. A cylinder keeps its original start for each sector.
        if (followcorrection) x = *outx, y = *outy, z = *outz;
    }
    return result;
}

using world3d_staticlight = int (*)(kq_tscn3d*, kq_toctree*, float, float, float, kq_teng3dmatrix*, int, int, int,
                                    float, float, float, float);

void world3d_light(world3d_staticlight add, kq_tworld3d* world, int r, int g, int b, float x, float y, float z,
                   float radius)
{
    if (world == nullptr) return;
    // Only sectors with the drawn flag take the light, so the call has no effect on sectors the
    // last display left out.
    for (int k = world->nbsector - 1; k >= 0; --k) {
        kq_tworld3dsector& s = world->sector[k];
        if (!world3d_drawn(&s)) continue;
        add(s.scene, &s.octree, world->cameraposx, world->cameraposy, world->cameraposz, &world->cameramatrix, r, g,
            b, x, y, z, radius);
    }
}

} // namespace

// ---- Sector edits ---------------------------------------------------------------------------------

// Every portal into the deleted sector goes and the targets above it move down with their sectors,
// so the surviving links keep leading where they led.
void kq_world3d_deletesector(kq_tworld3d* world, int index)
{
    kq_tworld3dsector* deleted = world3d_sector(world, index);
    if (deleted == nullptr) return;
    // The sector's own data must be released while its record is still in the array; removing the
    // cell drops the pointers to it. The variable deleted must not be used after the removal.
    world3d_freesector(world, deleted);
    kq_array_deletecelldebug(&world->nbsector, reinterpret_cast<void**>(&world->sector), sizeof(kq_tworld3dsector),
                             index, kq_world3dsource, __LINE__);
    for (int k = 0; k < world->nbsector; ++k) {
        kq_tworld3dsector& s = world->sector[k];
        // Runs backwards because removing a portal moves the later ones down; going forwards would
        // skip the next one. Deleting sector 2 turns the targets 1, 2, 4 into 1, 3. A target of -1
        // matches neither branch and stays.
        for (int p = s.nbportal - 1; p >= 0; --p) {
            if (s.portal[p].target == index)
                kq_array_deletecelldebug(&s.nbportal, reinterpret_cast<void**>(&s.portal), sizeof(kq_tworld3dportal),
                                         p, kq_world3dsource, __LINE__);
            else if (s.portal[p].target > index)
                --s.portal[p].target;
        }
    }
    // The same renumbering for the current sector: with index 2 deleted, 2 becomes -1 and 5
    // becomes 4. A stale value here would make the visibility tests treat another sector as the
    // camera's.
    if (world->currentsector == index) world->currentsector = -1;
    else if (world->currentsector > index) --world->currentsector;
}

void kq_world3d_unlinksector(kq_tworld3dsector* sector, int target)
{
    if (sector == nullptr) return;
    for (int p = 0; p < sector->nbportal; ++p) {
        // Only the first portal to that target goes. The return must follow the removal at once,
        // because the count and the cells have changed under the loop. The link back from the
        // other sector is left in place.
        if (sector->portal[p].target != target) continue;
        kq_array_deletecelldebug(&sector->nbportal, reinterpret_cast<void**>(&sector->portal),
                                 sizeof(kq_tworld3dportal), p, kq_world3dsource, __LINE__);
        return;
    }
}

// ---- Queries --------------------------------------------------------------------------------------

int kq_world3d_testsector(kq_tworld3d* world, int hint, float x, float y, float z)
{
    if (world == nullptr) return -1;
    // A hint outside the world is treated as no hint, so callers may pass an old index.
    if (world3d_sector(world, hint) == nullptr) hint = -1;
    // The hint is tried first, so a point that stays in its sector costs one test, and where
    // sectors overlap the hinted one wins. Without it the highest index wins.
    if (hint != -1 && world3d_insideroots(world->sector[hint].scene, x, y, z)) return hint;
    for (int k = world->nbsector - 1; k >= 0; --k)
        if (k != hint && world3d_insideroots(world->sector[k].scene, x, y, z)) return k;
    // With a hint, only that sector gets the second chance by bounding sphere. With hint 3, a
    // point inside no object gives 3 or -1, even if it lies in the sphere of sector 1.
    if (hint != -1) return world3d_withinroots(world->sector[hint].scene, x, y, z) ? hint : -1;
    for (int k = world->nbsector - 1; k >= 0; --k)
        if (world3d_withinroots(world->sector[k].scene, x, y, z)) return k;
    return -1;
}

int kq_world3d_issectorrendered(kq_tworld3d* world, int sector)
{
    const world3d_sectorarg arg = world3d_argsector(world, sector);
    if (!arg.valid) return 0;
    // Uses the 0 and 2 of the visibility tests and never 1. Naming no sector with -1 counts as
    // rendered.
    return arg.sector == nullptr || world3d_drawn(arg.sector) ? 2 : 0;
}

int kq_world3d_issectorlinked(kq_tworld3d* world, int a, int b)
{
    const kq_tworld3dsector* from = world3d_sector(world, a);
    // Unknown sectors and a sector paired with itself count as linked, which world3d_collide needs
    // to include its start sector. The link is one-way: only the portals of a are searched, so a
    // to b can be 1 while b to a is 0.
    if (from == nullptr || world3d_sector(world, b) == nullptr || a == b) return 1;
    for (int p = 0; p < from->nbportal; ++p)
        if (from->portal[p].target == b) return 1;
    return 0;
}

int kq_world3d_issphereboxvisible(kq_tworld3d* world, int sector, float x, float y, float z, float radius,
                                  float sizex, float sizey, float sizez)
{
    // This also covers a null world, so it must come before the camera is read.
    if (!world3d_argsector(world, sector).valid) return 0;
    const float cx = world->cameraposx, cy = world->cameraposy, cz = world->cameraposz;
    int code = kq_eng3d_checkspherevisibility(cx, cy, cz, &world->cameramatrix, x, y, z, radius);
    if (code == 0) return 0;
    // The box is tested only when the sphere crosses an edge of the view. It can then reject the
    // body or find it fully inside, and its code replaces the sphere's for the answer below.
    if ((code & world3d_crossing) != 0) {
        code = kq_eng3d_checkboxvisibility(cx, cy, cz, &world->cameramatrix, x, y, z, sizex, sizey, sizez);
        if (code == 0) return 0;
    }
    int answer = (code & world3d_crossing) != 0 ? 1 : 2;
    const world3d_body body{x, y, z, radius, sizex, sizey, sizez};
    // Window first, then occluders: a 0 from either ends the test and a 1 lowers the answer for
    // good. For sector -1 both give 2, so the camera's view alone decides.
    for (auto* test : {world3d_sectorvisible, world3d_occludervisible}) {
        const int step = test(world, sector, body);
        if (step == 0) return 0;
        if (step == 1) answer = 1;
    }
    return answer;
}

int kq_world3d_issphereboxsectorvisible(kq_tworld3d* world, int sector, float x, float y, float z, float radius,
                                        float sizex, float sizey, float sizez)
{
    return world3d_sectorvisible(world, sector, {x, y, z, radius, sizex, sizey, sizez});
}

int kq_world3d_issphereboxoccludervisible(kq_tworld3d* world, int sector, float x, float y, float z, float radius,
                                          float sizex, float sizey, float sizez)
{
    return world3d_occludervisible(world, sector, {x, y, z, radius, sizex, sizey, sizez});
}

// ---- Collision ------------------------------------------------------------------------------------

int kq_world3d_testcol3dcylinder(kq_tworld3d* world, int mask, float x, float y, float z, float radius, float* endx,
                                 float* endy, float* endz, float* normx, float* normy, float* normz)
{
    // A null world leaves all six outputs untouched here, unlike the sphere test, which fills them
    // in before it looks at the world.
    if (world == nullptr) return 0;
    *normx = *normy = *normz = 0.0f;
    return world3d_collide(kq_hook_world3d_testcol3dcylindercb, kq_scn3d_portaltestcol3dcylindersrc, false, world,
                           mask, x, y, z, radius, endx, endy, endz, normx, normy, normz);
}

int kq_world3d_testcol3dsphere(kq_tworld3d* world, int mask, float x, float y, float z, float radius, float* posx,
                               float* posy, float* posz, float* normx, float* normy, float* normz)
{
    *posx = x, *posy = y, *posz = z;
    *normx = *normy = *normz = 0.0f;
    // The outputs already hold the start position and a zero normal, so a caller may use them even
    // when there is no world or nothing was hit.
    if (world == nullptr) return 0;
    return world3d_collide(kq_hook_world3d_testcol3dspherecb, kq_scn3d_portaltestcol3dspheresrc, true, world, mask,
                           x, y, z, radius, posx, posy, posz, normx, normy, normz);
}

// ---- Lights ---------------------------------------------------------------------------------------

void kq_world3d_addambient(kq_tworld3d* world, int r, int g, int b, float x, float y, float z, float radius)
{
    // The null test and the choice of sectors are in world3d_light; this and the omni light differ
    // only in the scene function passed.
    world3d_light(kq_scn3d_addambientstatic, world, r, g, b, x, y, z, radius);
}

void kq_world3d_addomni(kq_tworld3d* world, int r, int g, int b, float x, float y, float z, float radius)
{
    world3d_light(kq_scn3d_addomnistatic, world, r, g, b, x, y, z, radius);
}

// ---- Report ---------------------------------------------------------------------------------------

void kq_world3d_printstatus(kq_tworld3d* world)
{
    if (world == nullptr) {
        kq_winbox_printconsol("No world3d in memory");
        kq_toolkithooks.console_showwindow(-1, -1);
        return;
    }
    kq_winbox_printconsol("");
    kq_winbox_printconsol("World3d status");
    kq_winbox_printconsol("--------------");
    scn3d_printvalue("World3d name:", world->name);
    scn3d_printnumber("Nb textures:", world->nbmaterial);
    // The totals run over all sectors, drawn or not. An object present in two sector scenes is
    // counted twice.
    int objects = 0, faces = 0, triangles = 0, points = 0;
    for (int k = 0; k < world->nbsector; ++k) {
        const kq_tscn3d* scene = world->sector[k].scene;
        objects += scene->nbobj3d;
        for (int i = 0; i < scene->nbobj3d; ++i) {
            kq_tobj3d* object = &scene->obj3d[i];
            faces += object->nbface;
            triangles += kq_obj3d_getnbtriangle(object);
            points += object->nbpoint;
        }
    }
    scn3d_printnumber("Total objects:", objects);
    scn3d_printnumber("Total faces:", faces);
    scn3d_printnumber("Total triangles:", triangles);
    scn3d_printnumber("Total vertexs:", points);
    scn3d_printnumber("Nb sector:", world->nbsector);
    for (int k = 0; k < world->nbsector; ++k) {
        const kq_tworld3dsector& s = world->sector[k];
        std::string line = "  world3dsector " + std::to_string(k) + " " + s.scene->name + " link: ";
        // Each portal is written as object/target, so a portal on object 4 that leads to sector 2
        // appears as "4/2". The indexes are printed as stored, also for links that are never
        // followed.
        for (int p = 0; p < s.nbportal; ++p)
            line += std::to_string(s.portal[p].obj3d) + "/" + std::to_string(s.portal[p].target) + " ";
        scn3d_printvalue(line.c_str(), "");
    }
}
