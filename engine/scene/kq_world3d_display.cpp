// World display: installing the sector scenes and the shared materials, the camera, the display
// nesting and, when the outermost display closes, the portal walk from the camera's sector that
// draws every sector seen through a chain of portals, narrowed to the portals' screen circles and
// thinned by the sectors' occluders.
#include <cstdio>

#include "engine/core/kq_array.h"
#include "engine/core/kq_math.h"
#include "engine/core/kq_str.h"
#include "engine/core/kq_sys.h"
#include "engine/core/kq_xarray.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/image/kq_bitmap.h"
#include "engine/kernel/kq_driver.h"
#include "engine/kernel/kq_profile.h"
#include "engine/scene/kq_geom.h"
#include "engine/scene/kq_material3d.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/scene/kq_skin_record.h"
#include "engine/scene/kq_world3d.h"
#include "engine/scene/kq_world3d_internal.h"

// The walk's working values: one world is drawn at a time, and each level of the recursion is
// done with them before it recurses.
kq_tworld3d* kq_world3d_portaltworld3d = nullptr;
// These three hold the scene, the portal object and the chain's first portal object of the step in
// progress. The first two are overwritten at each level. The first portal is set only while the
// camera's own sector is handled and stays valid for the whole chain behind it.
kq_tscn3d* kq_world3d_portaltscn3d = nullptr;
kq_tobj3d* kq_world3d_portaltobj3d = nullptr;
kq_tobj3d* kq_world3d_portalmaintobj3d = nullptr;
// Camera-space centre of the last sphere that was turned into a screen circle.
float kq_world3d_portalcentrex, kq_world3d_portalcentrey, kq_world3d_portalcentrez;
// The circle a candidate is held against: first the entry portal's, then overwritten by that of
// the chain's first portal.
float kq_world3d_portalx, kq_world3d_portaly, kq_world3d_portalz, kq_world3d_portalsw;
// The candidate portal's own circle, kept through both comparisons.
float kq_world3d_portalx2, kq_world3d_portaly2, kq_world3d_portalsw2;
// Vector from the camera to the last portal whose distance was measured.
float kq_world3d_portalsx, kq_world3d_portalsy, kq_world3d_portalsz;

namespace {

// Profiler elements that the camera fills: the current sector as a count, then position and angles
// as text.
constexpr int world3d_profilesector = 16;
constexpr int world3d_profilepos = 20;
constexpr int world3d_profileangle = 21;

// Runs the step on the scenes of the sectors first, then on those of the installed skins. The skin
// list exists only between install and uninstall, so a null list simply ends the pass after the
// sectors.
void world3d_eachscene(kq_tworld3d* world, void (*step)(kq_tscn3d*, kq_tworld3d*))
{
    for (int k = 0; k < world->nbsector; ++k) step(world->sector[k].scene, world);
    if (world->skin == nullptr) return;
    for (int i = 0; i < kq_xarray_getnbcell(world->skin); ++i)
        step(*static_cast<kq_tscn3d**>(kq_xarray_getcell(world->skin, i, 0)), world);
}

// Every material of the scene takes the renderer handles of the world's record of its picture.
void world3d_sharehandles(kq_tscn3d* scene, kq_tworld3d* world)
{
    for (int m = 0; m < scene->nbmaterial; ++m) {
        kq_tmaterial3d& material = scene->material[m];
        // Pictures are matched by pointer, not by name, and the first match wins. A material whose
        // picture is not in the world's list keeps the handles it had.
        for (int w = 0; w < world->nbmaterial; ++w) {
            if (world->material[w].bitmap != material.bitmap) continue;
            material.handle3dindex = world->material[w].handle3dindex;
            material.handle3d = world->material[w].handle3d;
            break;
        }
    }
}

// Adapter for the array sort, which passes a third argument that the public comparison doesn't
// take.
int world3d_sortcompare(void* a, void* b, void*) { return kq_world3d_sortmaterial3dcallback(a, b); }

// The camera position, matrix and count of the world given to the sector's scene.
void world3d_aimscene(kq_tworld3d* world, kq_tscn3d* scene)
{
    // Each scene keeps its own copy of the camera, so this has to run before the scene is
    // displayed, or it would be drawn with the values of an earlier frame.
    scene->cameraposx = world->cameraposx, scene->cameraposy = world->cameraposy;
    scene->cameraposz = world->cameraposz;
    scene->cameramatrix = world->cameramatrix;
    scene->count = world->count;
}

// The object's sphere centre in the world minus the camera position, squared length.
float world3d_portaldistance2(kq_tworld3d* world, const kq_tobj3d* o)
{
    // The distance stays squared to spare a square root. Callers have to bear that in mind when
    // they compare it with a radius.
    kq_world3d_portalsx = o->posx + o->spherex - world->cameraposx;
    kq_world3d_portalsy = o->posy + o->spherey - world->cameraposy;
    kq_world3d_portalsz = o->posz + o->spherez - world->cameraposz;
    return kq_world3d_portalsx * kq_world3d_portalsx + kq_world3d_portalsy * kq_world3d_portalsy +
           kq_world3d_portalsz * kq_world3d_portalsz;
}

// The screen circle of a portal object from its camera-space values of this frame.
void world3d_portalcircle(const kq_tobj3d* o, float* x, float* y, float* radius)
{
    const float* m = o->matrixdst.m;
    kq_world3d_portalcentrex = m[0] * o->spherex + m[1] * o->spherey + m[2] * o->spherez + o->posdstx;
    kq_world3d_portalcentrey = m[3] * o->spherex + m[4] * o->spherey + m[5] * o->spherez + o->posdsty;
    kq_world3d_portalcentrez = m[6] * o->spherex + m[7] * o->spherey + m[8] * o->spherez + o->posdstz;
    // Depth is held at 1 or more, so a centre beside or behind the camera neither divides by zero
    // nor flips the circle to the other side of the screen.
    const float z = kq_world3d_portalcentrez > 1.0f ? kq_world3d_portalcentrez : 1.0f;
    // One factor scales both the offset and the radius. With projection 0.01, centerx 160 and a
    // sphere of radius 1 centred at x 2 and depth 10, k is 10, so the circle lies at x 180 with
    // radius 10.
    const float k = 1.0f / (z * ptr_teng3d->projection);
    *x = kq_world3d_portalcentrex * k + ptr_teng3d->centerx;
    *y = kq_world3d_portalcentrey * k + ptr_teng3d->centery;
    *radius = o->sphere * k;
}

bool world3d_circlesmeet(float x1, float y1, float r1, float x2, float y2, float r2)
{
    // Compares squares, and circles that just touch count as meeting: offsets 3 and 4 with radii 2
    // and 3 give 25 <= 25.
    const float dx = x1 - x2, dy = y1 - y2;
    return dx * dx + dy * dy <= (r1 + r2) * (r1 + r2);
}

// Reached without drawn marks a sector that the walk came up to but did not display.
void world3d_reach(kq_tworld3d* world, int sector) { world->sector[sector].flags |= KQ_WORLD3DSECTOR_REACHED; }

void world3d_cross(kq_tworld3d* world, int sector, kq_tworld3dportal* portal, kq_tobj3d* object)
{
    // A portal is walked through at most once per frame, which is what ends the recursion when
    // sectors lead back to each other. A locked portal is not walked through at all, but its
    // target still counts as reached.
    if ((portal->flags & (KQ_WORLD3DPORTAL_LOCKED | KQ_WORLD3DPORTAL_CROSSED)) != 0) {
        world3d_reach(world, portal->target);
        return;
    }
    // Set before the recursion, so that a loop coming back to this portal finds it already
    // crossed.
    portal->flags |= KQ_WORLD3DPORTAL_CROSSED;
    kq_world3d_displayportal(portal->target, sector, object);
}

// Whether a candidate portal further out is seen through the entry portal and the chain's first.
// -1: not seen, the target is only reached; 0: not seen; 1: crossed.
int world3d_seenthrough(kq_tobj3d* object, kq_tobj3d* entry)
{
    // The candidate's circle has to be seen through the entry portal and then through the chain's
    // first portal. Going from A to B to C, C is tested against B and then against A, so a portal
    // that has drifted out of the first opening is dropped even when it still overlaps the one
    // just before it.
    world3d_portalcircle(object, &kq_world3d_portalx2, &kq_world3d_portaly2, &kq_world3d_portalsw2);
    world3d_portalcircle(entry, &kq_world3d_portalx, &kq_world3d_portaly, &kq_world3d_portalsw);
    if (!world3d_circlesmeet(kq_world3d_portalx2, kq_world3d_portaly2, kq_world3d_portalsw2, kq_world3d_portalx,
                             kq_world3d_portaly, kq_world3d_portalsw))
        return -1;
    // The chain's first portal would only be compared with itself, so the second test is skipped.
    if (object == kq_world3d_portalmaintobj3d) return 1;
    world3d_portalcircle(kq_world3d_portalmaintobj3d, &kq_world3d_portalx, &kq_world3d_portaly, &kq_world3d_portalsw);
    return world3d_circlesmeet(kq_world3d_portalx2, kq_world3d_portaly2, kq_world3d_portalsw2, kq_world3d_portalx,
                               kq_world3d_portaly, kq_world3d_portalsw)
               ? 1
               : 0;
}

// Draws the sector's scene through its window (radius 0: the whole screen).
void world3d_drawsector(kq_tworld3d* world, int sector, kq_tobj3d* entry, bool outermost)
{
    kq_tworld3dsector& s = world->sector[sector];
    s.windowradius = 0.0f;
    // The outermost call passes a null entry, so that test has to come first. A hidden entry
    // object leaves the radius at 0, which opens the whole screen.
    if (!outermost && (entry->flags & KQ_OBJ3D_HIDDEN) == 0) {
        const float d2 = world3d_portaldistance2(world, entry);
        s.windowx = entry->posx + entry->spherex, s.windowy = entry->posy + entry->spherey;
        s.windowz = entry->posz + entry->spherez;
        // The squared distance is held against the radius itself: close portals open the whole screen.
        s.windowradius = d2 < entry->sphere ? 0.0f : entry->sphere;
    }
    // Occluder states depend on the camera, so they are refreshed before the sector is displayed.
    kq_world3d_updateoccluder(world, sector);
    // With no occluders, no octree nodes and no window there is nothing to narrow the drawing by,
    // and the scene takes the plain display. In the other cases the portal display gets the
    // window, with radius 0 standing for the whole screen.
    const bool plain = s.occluder == nullptr && s.octree.nbnode == 0;
    if (s.windowradius == 0.0f && plain)
        kq_scn3d_display(s.scene);
    else if (s.windowradius == 0.0f)
        kq_scn3d_portaldisplay(s.scene, world, sector, 0.0f, 0.0f, 0.0f, 0.0f);
    else
        kq_scn3d_portaldisplay(s.scene, world, sector, s.windowx, s.windowy, s.windowz, s.windowradius);
}

// Used when the camera is in no sector: there is no starting point for a walk, so each scene is
// displayed whole and no portal is looked at.
void world3d_drawall(kq_tworld3d* world)
{
    // The flags of all sectors are set in a pass of their own, so they are complete before the
    // first scene is displayed.
    for (int k = 0; k < world->nbsector; ++k)
        world->sector[k].flags |= KQ_WORLD3DSECTOR_REACHED | KQ_WORLD3DSECTOR_DRAWN;
    for (int k = 0; k < world->nbsector; ++k) {
        world3d_aimscene(world, world->sector[k].scene);
        kq_scn3d_display(world->sector[k].scene);
    }
}

void world3d_draw(kq_tworld3d* world)
{
    const int current = world->currentsector;
    kq_tscn3d* first = world->sector[current == -1 ? 0 : current].scene;
    first->cameraposx = world->cameraposx, first->cameraposy = world->cameraposy;
    first->cameraposz = world->cameraposz;
    if (current == -1) {
        world3d_drawall(world);
        return;
    }
    // The marks of the last frame have to go before the walk starts. A leftover drawn or crossed
    // flag would make the walk stop at that sector or portal and leave what lies behind it out of
    // the picture.
    for (int k = 0; k < world->nbsector; ++k) {
        kq_tworld3dsector& s = world->sector[k];
        s.flags &= ~(KQ_WORLD3DSECTOR_REACHED | KQ_WORLD3DSECTOR_DRAWN);
        for (int p = 0; p < s.nbportal; ++p) s.portal[p].flags &= ~KQ_WORLD3DPORTAL_CROSSED;
    }
    kq_world3d_portaltworld3d = world;
    // A from of -1 marks the outermost call, the only one allowed to come without an entry object.
    kq_world3d_displayportal(current, -1, nullptr);
}

void world3d_projectoccluder(kq_tworld3d* world, kq_tworld3doccluder* o)
{
    // The third row of the camera matrix gives depth along the view. With the camera at the origin
    // and a third row of 0, 0, -1, an occluder at z -10 has depth 10.
    const float* row2 = &world->cameramatrix.m[6];
    const float d = (o->posx - world->cameraposx) * row2[0] + (o->posy - world->cameraposy) * row2[1] +
                    (o->posz - world->cameraposz) * row2[2];
    // Written as a negated range, so a depth that is not a number is rejected too. The state then
    // stays 0 and the projected values are left as they were.
    if (!(1.0f < d && d < ptr_teng3d->ffarlimit)) return;
    // Bit 0 tells that the projected values belong to the current camera.
    o->state |= 1;
    const float cx = world->cameraposx, cy = world->cameraposy, cz = world->cameraposz;
    // The projected fields start as the world sphere and go to the call by address, while the
    // occluder's own position and radius stay untouched for the next frame.
    o->projx = o->posx, o->projy = o->posy, o->projdepth = o->posz, o->projradius = o->radius;
    kq_eng3d_getspherevisibilitymin(cx, cy, cz, &world->cameramatrix, &o->projx, &o->projy, &o->projdepth,
                                    &o->projradius);
    // A box gets its screen rectangle and depth range in addition to the circle. For a sphere
    // those fields are not written.
    if (o->type == KQ_WORLD3DOCCLUDER_BOX)
        kq_eng3d_getboxvisibilitymin(cx, cy, cz, &world->cameramatrix, o->posx, o->posy, o->posz, o->sizex, o->sizey,
                                     o->sizez, &o->projxmin, &o->projxmax, &o->projymin, &o->projymax,
                                     &o->projdepthmin, &o->projdepthmax);
}

} // namespace

// ---- Install --------------------------------------------------------------------------------------

void kq_world3d_install(kq_tworld3d* world)
{
    if (world == nullptr) return;
    // The list is made only when there is none, so installing twice keeps the skins already
    // listed.
    if (world->skin == nullptr) world->skin = kq_xarray_newarraydebug(sizeof(kq_tscn3d*), kq_world3dsource, __LINE__);
    for (int k = 0; k < world->nbsector; ++k) {
        kq_tscn3d* scene = world->sector[k].scene;
        // Assigned, not added: flags the scene had before are dropped. The two geometry flags
        // follow the world's, and all of them are in place before the scene is installed.
        scene->flags = KQ_SCN3D_SHAREDMATERIAL;
        if (world->flags & KQ_WORLD3D_NOSTATICGEOM) scene->flags |= KQ_SCN3D_NOSTATICGEOM;
        if (world->flags & KQ_WORLD3D_NODYNAMICGEOM) scene->flags |= KQ_SCN3D_NODYNAMICGEOM;
        kq_scn3d_install(scene);
    }
    world->flags |= KQ_WORLD3D_INSTALLED;
}

// Freeing the skin list frees only pointers. The skins' scenes are not uninstalled here, which is
// the task of kq_world3d_uninstallskin.
void kq_world3d_uninstall(kq_tworld3d* world)
{
    if (world == nullptr) return;
    world->flags &= ~KQ_WORLD3D_INSTALLED;
    for (int k = 0; k < world->nbsector; ++k) {
        kq_scn3d_uninstall(world->sector[k].scene);
        world->sector[k].scene->flags = 0;
    }
    if (world->skin != nullptr) kq_xarray_freedebug(world->skin, kq_world3dsource, __LINE__);
    world->skin = nullptr;
}

int kq_world3d_sortmaterial3dcallback(void* a, void* b)
{
    const auto* first = static_cast<const kq_tmaterial3d*>(a);
    const auto* second = static_cast<const kq_tmaterial3d*>(b);
    // Answers 1 only when the first name sorts after the second, and 0 for equal names as well as
    // for those already in order.
    return kq_str_cmpcase(first->bitmap->name, second->bitmap->name) > 0 ? 1 : 0;
}

void kq_world3d_sortmaterial3d(kq_tworld3d* world)
{
    // Fewer than two materials are in order already.
    if (world == nullptr || world->nbmaterial < 2) return;
    kq_tmaterial3d temp;
    kq_array_sort(world->nbmaterial, world->material, sizeof(kq_tmaterial3d), world3d_sortcompare, &temp, nullptr);
}

void kq_world3d_installmaterial3d(kq_tworld3d* world)
{
    if (world == nullptr) return;
    // Sorting comes before loading because the renderer index given below is the position in the
    // list. Sorting afterwards would leave indices that point at other pictures.
    kq_world3d_sortmaterial3d(world);
    kq_material3d_render3dloadmaterial(world->nbmaterial, world->material);
    // Each record's renderer index is its place in the list the renderer now holds: the faces cut
    // from a sector's scene (its shadows) name their picture by it.
    for (int m = 0; m < world->nbmaterial; ++m) world->material[m].handle3dindex = m;
    // The scenes copy the handles only once the records hold their final values.
    world3d_eachscene(world, world3d_sharehandles);
    world->flags |= KQ_WORLD3D_MATERIALINSTALLED;
}

void kq_world3d_uninstallmaterial3d(kq_tworld3d* world)
{
    if (world == nullptr) return;
    world->flags &= ~KQ_WORLD3D_MATERIALINSTALLED;
    kq_material3d_render3dunloadmaterial(world->nbmaterial, world->material);
    // The scenes' copies of the freed handles go too: a sector drawn afterwards binds no texture.
    world3d_eachscene(world, world3d_sharehandles);
}

// The skin's scene is listed only when the world has a skin list, so that later material installs
// and uninstalls update its handles too. The handles are not shared here: a skin added after the
// material install gets them at the next one.
void kq_world3d_installskin(kq_tworld3d* world, kq_tskin* skin, int level)
{
    kq_tscn3d* scene = kq_skin_getscn3d(skin, level);
    if (world == nullptr || scene == nullptr) return;
    if (world->skin != nullptr)
        *static_cast<kq_tscn3d**>(kq_xarray_insertcellfirstdebug(world->skin, kq_world3dsource, __LINE__)) = scene;
    kq_scn3d_install(scene);
}

// The list is scanned from its end, so deleting a cell does not shift those still to be looked at,
// and a scene that was listed several times is removed completely.
void kq_world3d_uninstallskin(kq_tworld3d* world, kq_tskin* skin, int level)
{
    kq_tscn3d* scene = kq_skin_getscn3d(skin, level);
    if (world == nullptr || scene == nullptr) return;
    kq_scn3d_uninstall(scene);
    scene->flags = 0;
    // Out of the list too: the skin may be freed before the world's next material install.
    for (int i = kq_xarray_getnbcell(world->skin) - 1; i >= 0; --i)
        if (*static_cast<kq_tscn3d**>(kq_xarray_getcell(world->skin, i, 0)) == scene)
            kq_xarray_deletecelldebug(world->skin, i, kq_world3dsource, __LINE__);
}

void kq_world3d_generategeom(kq_tworld3d* world, int mode)
{
    if (world == nullptr) return;
    for (int k = 0; k < world->nbsector; ++k) {
        kq_tscn3d* scene = world->sector[k].scene;
        kq_geom_free(kq_scn3d_getgeom(scene));
        kq_scn3d_checkgeom(scene);
        kq_scn3d_setgeom(scene, kq_geom_new(scene, mode));
    }
}

// ---- Camera ---------------------------------------------------------------------------------------

void kq_world3d_setcamera(kq_tworld3d* world, float x, float y, float z, int anglex, int angley, int anglez)
{
    if (world == nullptr) return;
    world->cameraposx = x, world->cameraposy = y, world->cameraposz = z;
    world->cameraanglex = anglex, world->cameraangley = angley, world->cameraanglez = anglez;
    // The sector found last time goes in along with the new position. A result of -1 means the
    // camera is in no sector, and the next display then draws all of them.
    world->currentsector = kq_world3d_testsector(world, world->currentsector, x, y, z);
    kq_profile_setelementcount(world3d_profilesector, world->currentsector);
    // The mask wraps negative or oversized angles into the range of the sine and cosine tables.
    const float sa = kq_eng3d_fsin[anglex & KQ_ENG3D_ANGLEMASK], ca = kq_eng3d_fcos[anglex & KQ_ENG3D_ANGLEMASK];
    const float sb = kq_eng3d_fsin[angley & KQ_ENG3D_ANGLEMASK], cb = kq_eng3d_fcos[angley & KQ_ENG3D_ANGLEMASK];
    const float sc = kq_eng3d_fsin[anglez & KQ_ENG3D_ANGLEMASK], cc = kq_eng3d_fcos[anglez & KQ_ENG3D_ANGLEMASK];
    // With all three angles at 0, sine 0 and cosine 1 leave a diagonal of -1, 1, -1 and zeros
    // elsewhere.
    float* m = world->cameramatrix.m;
    // The products keep this grouping: the scene's camera groups them otherwise, and single
    // precision tells the two apart.
    m[0] = -cb * cc, m[1] = sc, m[2] = -sb * cc;
    m[3] = sb * sa + ca * cb * sc, m[4] = cc * ca, m[5] = ca * sb * sc - cb * sa;
    m[6] = sb * ca - sa * cb * sc, m[7] = -cc * sa, m[8] = -cb * ca - sa * sb * sc;
    // The stored angles are wrapped only here. The static camera and the profiler text below use
    // the parameters, which keep the caller's unwrapped values.
    world->cameraanglex &= KQ_ENG3D_ANGLEMASK;
    world->cameraangley &= KQ_ENG3D_ANGLEMASK;
    world->cameraanglez &= KQ_ENG3D_ANGLEMASK;
    if ((ptr_teng3d->flags & KQ_ENG3D_FLAG_STATICGEOM) != 0)
        kq_driver_render3dsetstaticcamera(x, y, z, anglex, angley, anglez);
    // Three labels, three integers of up to 11 characters and two spaces make 44 characters at
    // most, so the text fits.
    char text[64];
    std::snprintf(text, sizeof text, "px=%d py=%d pz=%d", kq_float_toint(x), kq_float_toint(y), kq_float_toint(z));
    kq_profile_setelementstring(world3d_profilepos, text);
    std::snprintf(text, sizeof text, "ax=%d ay=%d az=%d", anglex, angley, anglez);
    kq_profile_setelementstring(world3d_profileangle, text);
}

// Hands out the world's own matrix rather than a copy, so the next kq_world3d_setcamera changes
// what the caller sees through it.
kq_teng3dmatrix* kq_world3d_getmatrix(kq_tworld3d* world) { return world != nullptr ? &world->cameramatrix : nullptr; }

// ---- Display --------------------------------------------------------------------------------------

void kq_world3d_startdisplay(kq_tworld3d* world, int count)
{
    if (world == nullptr) return;
    // A nested start replaces the count, and the drawing at the outermost end uses the last one
    // given.
    world->count = count;
    // Only the outermost start opens the 3D pass. Two starts and two ends take the nesting through
    // 1, 2, 1, 0, and the drawing happens at the final 0.
    if (++world->displaynesting == 1) kq_eng3d_begin3d();
}

void kq_world3d_enddisplay(kq_tworld3d* world, int draw)
{
    if (world == nullptr) return;
    if (--world->displaynesting < 0) {
        // An end without a start puts the nesting back to 0, so the next pair works normally. The
        // 3D pass is not closed, since none was opened.
        world->displaynesting = 0;
        kq_sys_assert("Error, kq_world3d::startdisplay() was not called!", kq_world3dsource, __LINE__);
        return;
    }
    if (world->displaynesting != 0) return;
    // The draw argument counts only at the outermost end. Passing 0 skips the drawing, but the 3D
    // pass is still closed.
    if (draw != 0 && world->nbsector > 0) world3d_draw(world);
    kq_eng3d_end3d();
}

// One level of the walk: it displays the sector, then goes through its portals and recurses
// through those that are seen. The world comes from the shared value, so kq_world3d_portaltworld3d
// has to be set first.
void kq_world3d_displayportal(int sector, int from, kq_tobj3d* entry)
{
    kq_tworld3d* world = kq_world3d_portaltworld3d;
    kq_tworld3dsector& s = world->sector[sector];
    kq_world3d_portaltscn3d = s.scene;
    world3d_aimscene(world, s.scene);
    // Marked before the portals are looked at, so portals further down that lead back here find
    // the sector drawn.
    s.flags |= KQ_WORLD3DSECTOR_REACHED | KQ_WORLD3DSECTOR_DRAWN;
    world3d_drawsector(world, sector, entry, from == -1);
    // A sector entered through a hidden portal object is drawn, but the walk goes no further. That
    // also means the circle tests below run only in chains whose first portal was recorded.
    if (from != -1 && (entry->flags & KQ_OBJ3D_HIDDEN) != 0) return;
    for (int p = 0; p < world->sector[sector].nbportal; ++p) {
        kq_tworld3dportal* portal = world3d_validportal(world, sector, p);
        if (portal == nullptr) continue;
        kq_tobj3d* object = &world->sector[sector].scene->obj3d[portal->obj3d];
        kq_world3d_portaltobj3d = object;
        // A hidden object has no circle to test, so its portal is crossed without one. This comes
        // before the drawn test, so such a portal may display a sector again.
        if ((object->flags & KQ_OBJ3D_HIDDEN) != 0) {
            world3d_cross(world, sector, portal, object);
            continue;
        }
        if ((world->sector[portal->target].flags & KQ_WORLD3DSECTOR_DRAWN) != 0) {
            world3d_reach(world, portal->target);
            continue;
        }
        const bool candidate = (object->flags & KQ_OBJ3D_DRAWN) != 0 ||
                               ((object->flags & KQ_OBJ3D_VISIBLE) != 0 &&
                                world3d_portaldistance2(world, object) >= object->sphere);
        if (!candidate) {
            world3d_reach(world, portal->target);
            continue;
        }
        // From the camera's sector the view is not yet narrowed, so no circle is compared. The
        // object becomes the chain's first portal, and it has to be recorded before crossing
        // because the deeper levels read it.
        if (from == -1) {
            kq_world3d_portalmaintobj3d = object;
            world3d_cross(world, sector, portal, object);
            continue;
        }
        const int seen = world3d_seenthrough(object, entry);
        if (seen == -1) world3d_reach(world, portal->target);
        if (seen == 1) world3d_cross(world, sector, portal, object);
    }
}

void kq_world3d_updateoccluder(kq_tworld3d* world, int sector)
{
    for (int i = 0; i < kq_world3d_getnboccluder(world, sector); ++i) {
        kq_tworld3doccluder* o = world3d_occluder(world, sector, i);
        // The state is cleared before the tests, so an occluder of another type, or one that fails
        // the visibility test, does not keep the result of an earlier frame.
        o->state = 0;
        if (o->type != KQ_WORLD3DOCCLUDER_SPHERE && o->type != KQ_WORLD3DOCCLUDER_BOX) continue;
        const bool box = o->type == KQ_WORLD3DOCCLUDER_BOX;
        // A sphere is tested as a box whose three sizes equal its radius.
        if (kq_world3d_issphereboxsectorvisible(world, sector, o->posx, o->posy, o->posz, o->radius,
                                                box ? o->sizex : o->radius, box ? o->sizey : o->radius,
                                                box ? o->sizez : o->radius) != 0)
            world3d_projectoccluder(world, o);
    }
}
