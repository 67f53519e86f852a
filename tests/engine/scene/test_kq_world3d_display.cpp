// Worlds drawn on the recording back end: a two-sector corridor seen from either sector and from
// outside both, locked portals, the display nesting, the camera, and the install of sectors and
// shared materials.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/kq_array.h"
#include "engine/core/kq_console.h"
#include "engine/core/kq_xarray.h"
#include "engine/image/kq_bitmap.h"
#include "engine/scene/kq_material3d.h"
#include "engine/scene/kq_octree_internal.h"
#include "engine/scene/kq_world3d.h"
#include "engine/scene/kq_world3d_internal.h"
#include "tests/engine/scene/kq_scn3d_display_fixture.h"
#include "tests/support/kq_consolering.h"

namespace {

// Sector 0 holds the camera at the origin (its room spans depths -5 to 105), a wall quad at depth
// 50 and a door quad at depth 100 whose object is the portal into sector 1 (depths 105 to 305),
// which holds a quad seen through the door and one beside it, in view but outside the door.
class KqWorld3dDisplay : public Scn3dDisplay {
protected:
    kq_tworld3d* world = nullptr;

    void SetUp() override
    {
        Scn3dDisplay::SetUp();
        use([this] { world = kq_world3d_new("corridor"); }, [this] { kq_world3d_free(world); });
        kq_tscn3d* near = kq_scn3d_new();
        kq_scn3d_setname(near, "near");
        world3d_insertsectorobj3d(near, 0.0f, 0.0f, -50.0f, 55.0f);
        kq_scn3d_addseen(near, {{{10, 10, 50}, {10, 40, 50}, {40, 40, 50}, {40, 10, 50}}}, "wall", {{200, 10, 10}});
        kq_scn3d_addseen(near, {{{100, 100, 100}, {100, 156, 100}, {156, 156, 100}, {156, 100, 100}}}, "door",
                         {{10, 200, 10}});
        kq_tscn3d* far = kq_scn3d_new();
        kq_scn3d_setname(far, "far");
        world3d_insertsectorobj3d(far, 0.0f, 0.0f, -205.0f, 100.0f);
        kq_scn3d_addseen(far, {{{115, 115, 200}, {115, 141, 200}, {141, 141, 200}, {141, 115, 200}}}, "through",
                         {{10, 10, 200}});
        kq_scn3d_addseen(far, {{{10, 200, 200}, {10, 240, 200}, {40, 240, 200}, {40, 200, 200}}}, "beside",
                         {{200, 200, 10}});
        for (kq_tscn3d* s : {near, far}) {
            kq_scn3d_check(s);
            kq_world3d_insertsector(world, s);
        }
        kq_tworld3dsector* first = &world->sector[0];
        *static_cast<kq_tworld3dportal*>(kq_array_insertcelldebug(
            &first->nbportal, reinterpret_cast<void**>(&first->portal), sizeof(kq_tworld3dportal), 0, "test", __LINE__)) =
            {0, 1, objectindex(near, "door")};
        world->currentsector = -1;
    }

    static int objectindex(kq_tscn3d* s, const char* name)
    {
        for (int i = 0; i < s->nbobj3d; ++i)
            if (std::string(s->obj3d[i].name) == name) return i;
        return -1;
    }

    // The objects whose faces one world frame from the camera at (0, 0, z) sent to the back end.
    std::set<std::string> frame(float z, float xy = 0.0f)
    {
        kq_world3d_setcamera(world, xy, xy, z, 0, 0, 0);
        backend->calls.clear();
        kq_world3d_startdisplay(world, 0);
        kq_world3d_enddisplay(world, 1);
        std::set<std::string> drawn;
        for (int k = 0; k < world->nbsector; ++k)
            for (const std::string& polygon : kq_scn3d_callsequence(world->sector[k].scene, backend->calls))
                if (polygon.find(' ') != std::string::npos) drawn.insert(polygon.substr(0, polygon.find(' ')));
        return drawn;
    }
};

using Names = std::set<std::string>;

TEST_F(KqWorld3dDisplay, TheFarSectorIsDrawnThroughTheDoorWindowOnly)
{
    EXPECT_EQ(frame(0.0f), (Names{"wall", "door", "through"}));
    EXPECT_EQ(world->currentsector, 0);
    EXPECT_EQ(kq_world3d_issectorrendered(world, 1), 2);
    EXPECT_EQ(world->sector[1].flags, KQ_WORLD3DSECTOR_REACHED | KQ_WORLD3DSECTOR_DRAWN);
    EXPECT_NE(world->sector[1].windowradius, 0.0f) << "entered through the door's sphere";
    EXPECT_EQ(world->sector[0].portal[0].flags, KQ_WORLD3DPORTAL_CROSSED);
}

TEST_F(KqWorld3dDisplay, ALockedPortalOnlyReachesItsSector)
{
    world->sector[0].portal[0].flags = KQ_WORLD3DPORTAL_LOCKED;
    EXPECT_EQ(frame(0.0f), (Names{"wall", "door"}));
    EXPECT_EQ(kq_world3d_issectorrendered(world, 1), 0);
    EXPECT_EQ(world->sector[1].flags, KQ_WORLD3DSECTOR_REACHED);
}

// Which of the sector's objects the last light reached.
std::set<std::string> lit(const kq_tscn3d* scene)
{
    std::set<std::string> names;
    for (int i = 0; i < scene->nbobj3d; ++i)
        if (scene->obj3d[i].flags & KQ_OBJ3D_LIGHTCHANGED) names.insert(scene->obj3d[i].name);
    return names;
}

TEST_F(KqWorld3dDisplay, LightsReachOnlyTheSectorsDrawn)
{
    world->sector[0].portal[0].flags = KQ_WORLD3DPORTAL_LOCKED;
    frame(0.0f);
    kq_world3d_addomni(world, 200, 100, 50, 0.0f, 0.0f, -100.0f, 1000.0f);
    EXPECT_EQ(lit(world->sector[0].scene), (Names{"wall", "door"}));
    EXPECT_EQ(lit(world->sector[1].scene), Names{});
    world->sector[0].portal[0].flags = 0;
    frame(0.0f);
    kq_world3d_addambient(world, 30, 30, 30, 0.0f, 0.0f, -100.0f, 1000.0f);
    EXPECT_EQ(lit(world->sector[1].scene), (Names{"through", "beside"})) << "lights reach what the camera sees";
}

TEST_F(KqWorld3dDisplay, ObjectsOutsideTheWindowAreNeitherMarkedNorDrawn)
{
    frame(0.0f);
    kq_tscn3d* far = world->sector[1].scene;
    EXPECT_EQ(far->obj3d[objectindex(far, "beside")].flags & (KQ_OBJ3D_VISIBLE | KQ_OBJ3D_DRAWN), 0u);
    EXPECT_NE(far->obj3d[objectindex(far, "through")].flags & KQ_OBJ3D_VISIBLE, 0u);
    // The window's point and radius given to the portal display change nothing.
    for (float radius : {0.0f, 1.0f, 5000.0f}) {
        backend->calls.clear();
        kq_eng3d_begin3d();
        kq_scn3d_portaldisplay(far, world, 1, 1.0f, 2.0f, 3.0f, radius);
        kq_eng3d_end3d();
        const std::vector<std::string> drawn = kq_scn3d_callsequence(far, backend->calls);
        EXPECT_EQ(std::count(drawn.begin(), drawn.end(), "through 0 whole screen") +
                      std::count(drawn.begin(), drawn.end(), "through 0 whole camera"),
                  1)
            << radius;
        EXPECT_EQ(std::count_if(drawn.begin(), drawn.end(), [](const std::string& d) { return d.rfind("beside", 0) == 0; }),
                  0)
            << radius;
    }
}

// A sector octree whose root has two equal children that both hold an object: the sector's walk
// displays the object once (after a world frame has set the sector's portal window).
TEST_F(KqWorld3dDisplay, AnObjectHeldByTwoEqualSectorNodesIsDrawnOnce)
{
    frame(0.0f);
    kq_tworld3dsector* sector = &world->sector[1];
    kq_tscn3d* far = sector->scene;
    const int through = objectindex(far, "through");
    const kq_tobj3d& o = far->obj3d[through];
    kq_toctree* octree = &sector->octree;
    kq_octree_deleteall(octree);
    octree->nblevel = 1;
    for (int32_t level : {0, 1, 1}) {
        kq_toctreenode* node = kq_octree_appendnode(octree);
        *node = kq_toctreenode{0,      level,   o.posx + o.spherex, o.posy + o.spherey, o.posz + o.spherez,
                               o.sizex, o.sizey, o.sizez,            o.sphere,           0,
                               nullptr, 0,       nullptr};
        if (level == 1) kq_octree_appendlink(&node->nbinclude, &node->include, through, nullptr);
    }
    for (int32_t child : {1, 2}) kq_octree_appendlink(&octree->node[0].nbchild, &octree->node[0].child, child, nullptr);
    kq_octree_linkchildren(octree);
    kq_octree_updatepointer(octree, kq_world3d_updateoctreecallback, far);
    backend->calls.clear();
    kq_eng3d_begin3d();
    kq_scn3d_portaldisplay(far, world, 1, 0, 0, 0, 0);
    kq_eng3d_end3d();
    const std::vector<std::string> drawn = kq_scn3d_callsequence(far, backend->calls);
    EXPECT_EQ(std::count_if(drawn.begin(), drawn.end(), [](const std::string& d) { return d.rfind("through", 0) == 0; }),
              1);
}

TEST_F(KqWorld3dDisplay, OccludersInDepthRangeHideWhatLiesBehindThem)
{
    // A sphere occluder in the far sector, on the way to the quad seen through the door.
    kq_tworld3dsector& far = world->sector[1];
    far.occluder = kq_xarray_newarraydebug(sizeof(kq_tworld3doccluder), "test", __LINE__);
    auto* o = static_cast<kq_tworld3doccluder*>(kq_xarray_insertcellenddebug(far.occluder, "test", __LINE__));
    *o = kq_tworld3doccluder{};
    o->type = KQ_WORLD3DOCCLUDER_SPHERE, o->posz = -125.0f, o->radius = 30.0f;
    EXPECT_EQ(frame(0.0f), (Names{"wall", "door"}));
    EXPECT_EQ(world3d_occluder(world, 1, 0)->state, 1u);
    // From behind it, beyond the far limit, or with a type of no meaning it stays inactive.
    struct Case {
        float camera, xy;  // off the axis in the far sector, where no near quad takes the point
        int32_t type;
        int sector;
    } inactive[] = {{-200.0f, 80.0f, KQ_WORLD3DOCCLUDER_SPHERE, 1}, {0.0f, 0.0f, 7, 0}};
    for (const Case& c : inactive) {
        world3d_occluder(world, 1, 0)->type = c.type;
        frame(c.camera, c.xy);
        EXPECT_EQ(world->currentsector, c.sector);
        EXPECT_EQ(world3d_occluder(world, 1, 0)->state, 0u) << c.camera;
    }
    world3d_occluder(world, 1, 0)->type = KQ_WORLD3DOCCLUDER_SPHERE;
    world3d_occluder(world, 1, 0)->posz = -1200.0f;
    EXPECT_EQ(frame(0.0f), (Names{"wall", "door", "through"}));
    EXPECT_EQ(world3d_occluder(world, 1, 0)->state, 0u) << "beyond the far limit";
}

TEST_F(KqWorld3dDisplay, ACameraInNoSectorDrawsEverySectorWhole)
{
    EXPECT_EQ(frame(500.0f), (Names{"wall", "door", "through", "beside"}));
    EXPECT_EQ(world->currentsector, -1);
    for (int k = 0; k < 2; ++k) EXPECT_EQ(kq_world3d_issectorrendered(world, k), 2);
    EXPECT_EQ(world->sector[0].portal[0].flags, 0u) << "no portal is crossed";
}

TEST_F(KqWorld3dDisplay, TheCurrentSectorFollowsAWalkingCamera)
{
    // Off the axis, so that no quad's sphere lies on the way from the origin to the camera (the
    // inside test of a flat quad holds behind its plane).
    const float walk[][2] = {{0, 0}, {-60, 0}, {-150, 1}, {-300, 1}, {-120, 1}, {-20, 0}, {900, -1}, {-10, 0}};
    for (const auto& step : walk) {
        kq_world3d_setcamera(world, 45.0f, 45.0f, step[0], 0, 0, 0);
        EXPECT_EQ(world->currentsector, static_cast<int>(step[1])) << "z " << step[0];
    }
}

TEST_F(KqWorld3dDisplay, CylindersFromTheNearSectorStopAtTheFarSectorsWalls)
{
    float end[3] = {0.0f, 0.0f, -400.0f}, normal[3];
    // The beside quad stands in sector 1; its object takes collision id 1.
    kq_tscn3d* far = world->sector[1].scene;
    kq_tobj3d* beside = &far->obj3d[objectindex(far, "through")];
    beside->collisionid = 1;
    const float x = beside->posx + beside->spherex, y = beside->posy + beside->spherey;
    end[0] = x, end[1] = y;
    *ptr_teng3dcol3dinfo = {};
    ASSERT_NE(kq_world3d_testcol3dcylinder(world, 1, x, y, -10.0f, 1.0f, end, end + 1, end + 2, normal, normal + 1,
                                           normal + 2),
              0);
    EXPECT_GT(end[2], beside->posz + beside->spherez) << "stopped short of the quad";
    EXPECT_EQ(ptr_teng3dcol3dinfo->type, 1);
    EXPECT_EQ(ptr_teng3dcol3dinfo->sector, 1);
}

TEST_F(KqWorld3dDisplay, OnlyTheOutermostEndDrawsAndAnUnmatchedEndAsserts)
{
    kq_world3d_setcamera(world, 0.0f, 0.0f, 0.0f, 0, 0, 0);
    backend->calls.clear();
    kq_world3d_startdisplay(world, 0);
    kq_world3d_startdisplay(world, 0);
    kq_world3d_enddisplay(world, 1);
    EXPECT_EQ(ptr_teng3d->displaynesting, 1) << "the inner pair leaves the frame open";
    kq_world3d_enddisplay(world, 0);
    EXPECT_EQ(ptr_teng3d->displaynesting, 0);
    const std::vector<std::string> verbs = backend->verbs();
    EXPECT_EQ(std::count(verbs.begin(), verbs.end(), "render3dbegin"), 0) << "draw 0 draws nothing";
    kq_console_install();
    kq_world3d_enddisplay(world, 1);
    EXPECT_NE(kq_consoletext().find("Error, kq_world3d::startdisplay() was not called!"), std::string::npos);
    kq_console_uninstall();
    EXPECT_EQ(world->displaynesting, 0);
}

TEST_F(KqWorld3dDisplay, TheCameraMasksItsAnglesAndMatchesTheScenesMatrix)
{
    kq_world3d_setcamera(world, 1.0f, 2.0f, 3.0f, 8192 + 100, 300, 8191);
    EXPECT_EQ(world->cameraanglex, 100);
    EXPECT_EQ(world->cameraanglez, 8191);
    kq_scn3d_setcamera(scene, 1.0f, 2.0f, 3.0f, 100, 300, 8191);
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(kq_world3d_getmatrix(world)->m[i], scene->cameramatrix.m[i], 1e-6f) << i;
    EXPECT_EQ(kq_world3d_getmatrix(nullptr), nullptr);
}

TEST_F(KqWorld3dDisplay, InstallSetsSceneFlagsAndSharedMaterialsSortWithoutCase)
{
    world->flags = KQ_WORLD3D_NOSTATICGEOM;
    for (int k = 0; k < 2; ++k) world->sector[k].scene->flags = 0x1;
    kq_world3d_install(world);
    EXPECT_EQ(world->flags & KQ_WORLD3D_INSTALLED, KQ_WORLD3D_INSTALLED);
    for (int k = 0; k < 2; ++k) EXPECT_EQ(world->sector[k].scene->flags, 0x2u | 0x4u);
    // Pictures named so that a case-blind sort differs from a plain one; two records of one name
    // keep their order.
    const char* names[] = {"b", "A", "c", "a"};
    std::vector<kq_tbitmap*> pictures;
    for (const char* name : names) {
        pictures.push_back(kq_bitmap_create(name, 8, 8, 24));
        auto* m = static_cast<kq_tmaterial3d*>(kq_array_insertcelldebug(&world->nbmaterial,
                                                                         reinterpret_cast<void**>(&world->material),
                                                                         sizeof(kq_tmaterial3d), world->nbmaterial,
                                                                         "test", __LINE__));
        *m = kq_tmaterial3d{};
        m->bitmap = pictures.back();
    }
    kq_tscn3d* near = world->sector[0].scene;
    if (near->nbmaterial == 0)
        *static_cast<kq_tmaterial3d*>(kq_array_insertcelldebug(&near->nbmaterial, reinterpret_cast<void**>(&near->material),
                                                              sizeof(kq_tmaterial3d), 0, "test", __LINE__)) = {};
    near->material[0].bitmap = pictures[2];  // "c", the world's
    kq_world3d_installmaterial3d(world);
    std::vector<kq_tbitmap*> order;
    for (int m = 0; m < world->nbmaterial; ++m)
        if (std::find(pictures.begin(), pictures.end(), world->material[m].bitmap) != pictures.end())
            order.push_back(world->material[m].bitmap);
    EXPECT_EQ(order, (std::vector<kq_tbitmap*>{pictures[1], pictures[3], pictures[0], pictures[2]}));
    EXPECT_EQ(world->flags & KQ_WORLD3D_MATERIALINSTALLED, KQ_WORLD3D_MATERIALINSTALLED);
    const int c = kq_world3d_getmaterial3dindex(world, kq_world3d_getnamedmaterial3d(world, "c"));
    // The renderer's index of the sector's picture is its place in the world's list, which the
    // renderer now holds.
    EXPECT_EQ(near->material[0].handle3dindex, c);
    EXPECT_EQ(near->material[0].handle3dindex, world->material[c].handle3dindex);
    EXPECT_EQ(near->material[0].handle3d, world->material[c].handle3d);
    kq_world3d_uninstallmaterial3d(world);
    kq_world3d_uninstall(world);
    EXPECT_EQ(world->flags, KQ_WORLD3D_NOSTATICGEOM);
    EXPECT_EQ(world->skin, nullptr);
    for (int k = 0; k < 2; ++k) EXPECT_EQ(world->sector[k].scene->flags, 0u);
    near->material[0].bitmap = nullptr;
}

} // namespace
