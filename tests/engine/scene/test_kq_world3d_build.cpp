// Worlds built from one authored scene: sectors cut by the object names, loose objects attached,
// occluders and portals made, octrees built, the console report; the check's repairs; the way back
// to one scene; and a built world's save and reload.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/kq_sys.h"
#include "engine/files/kq_field.h"
#include "engine/render/kq_rendermode.h"
#include "engine/script/kq_zad.h"
#include "engine/scene/kq_world3d_internal.h"
#include "engine/toolkit/kq_winbox_progress.h"
#include "tests/engine/scene/kq_world3d_fixture.h"
#include "tests/support/kq_printed.h"
#include "tests/support/kq_zadasm.h"

namespace {

// Console rows are compared as text and colour. Warnings are expected in this colour and ordinary
// rows in 0.
constexpr int darkred = 0x8000;

// Filled by the observer below while a test has it attached. It is shared between tests, so each
// one clears it before attaching.
std::vector<std::pair<std::string, int>> progressshown;
void recordprogress(const char* text, int value) { progressshown.emplace_back(text, value); }

// A test authors objects in the inherited scene with box(), then build() turns that scene into the
// world that the helpers read. Occluder and portal helpers take indexes that the test has already
// checked.
class KqWorld3dBuild : public KqWorld3dTest {
protected:
    // Null until a test makes a world, so a test that builds nothing still ends cleanly: releasing
    // null is allowed.
    kq_tworld3d* world = nullptr;

    void SetUp() override
    {
        KqWorld3dTest::SetUp();
        // Each use() pairs a setting-up step with the step that undoes it.
        use([] { kq_file_setcachesize(8192); }, [] { kq_file_uninstall(); });
        kq_field_insertkey(kq_sys_getfield(), "kestrune_octreedepth", "3", "");
        // There is nothing to set up yet, so the first step is empty. The second captures the
        // fixture, not the pointer, and so releases the world that the test has made by then.
        use([] {}, [this] { kq_world3d_free(world); });
    }

    // A closed box object on a new material of that picture name, through the scene's own tool.
    void box(const char* name, const char* picture, float x, float y, float z, float hx, float hy, float hz)
    {
        // An existing material with this picture name is reused, so several boxes on "wall" share
        // one index instead of filling the scene with duplicates.
        kq_tmaterial3d* held = kq_scn3d_getnamedmaterial3d(scene, picture);
        const int material = held != nullptr ? kq_scn3d_getmaterial3dindex(scene, held) : addmaterial(picture);
        // The last three arguments are half sizes: a box at x 30 with hx 10 runs from 20 to 40.
        kq_scn3d_createbox(scene, name, material, KQ_RENDER_MAP, 255, 255, 255, 255, x, y, z, hx, hy, hz);
    }

    // A cube on the shared "wall" material, for tests where the picture does not matter.
    void box(const char* name, float x, float y, float z, float half) { box(name, "wall", x, y, z, half, half, half); }

    // Builds the fixture's scene into the world; the fixture gets a fresh empty scene.
    std::vector<std::pair<std::string, int>> build()
    {
        // The build takes the authored scene over, so the fixture must let go of it first. From
        // here on `scene` and obj() mean the empty scene, and values needed from the authored one
        // have to be read before this call.
        kq_tscn3d* authored = scene;
        scene = kq_scn3d_new();
        // The rows are what the console printed during the build, in order, each with its colour.
        return consolerows([&] { world = kq_world3d_build("level", authored); });
    }

    kq_tscn3d* sectorof(int s) { return world->sector[s].scene; }

    std::vector<std::string> objectnames(int s)
    {
        std::vector<std::string> names;
        for (int i = 0; i < sectorof(s)->nbobj3d; ++i) names.emplace_back(sectorof(s)->obj3d[i].name);
        // Sorting makes the comparison independent of the order in which the cut moved the
        // objects. Capitals sort before small letters, so "SECTOR_West" comes ahead of "nearwest"
        // in the expected lists.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Each portal as (target, name of its object).
    static std::vector<std::pair<int, std::string>> portals(kq_tworld3d* w, int s)
    {
        std::vector<std::pair<int, std::string>> list;
        // Stored order is kept here, because which portal comes first is part of what the tests
        // check.
        for (int p = 0; p < kq_world3d_getnbportal(w, s); ++p) {
            const kq_tobj3d* object = kq_world3d_getportalname(w, s, p);
            // A portal without a usable object shows up as "(none)" in the comparison instead of
            // crashing the test.
            list.emplace_back(w->sector[s].portal[p].target, object != nullptr ? object->name : "(none)");
        }
        return list;
    }

    static std::vector<float> occluder(kq_tworld3d* w, int s, int o)
    {
        // The record is flattened to eight floats so that one vector comparison covers the type,
        // position, radius and sizes. The pointer is used unchecked, so callers test the occluder
        // count first.
        const kq_tworld3doccluder* r = world3d_occluder(w, s, o);
        return {static_cast<float>(r->type), r->posx, r->posy, r->posz, r->radius, r->sizex, r->sizey, r->sizez};
    }

    // Every octree item is the sector scene's object of its index.
    static void expectoctreeitems(kq_tworld3d* w)
    {
        // A sector without a tree passes unexamined, since it has no nodes. Tests that need a tree
        // to exist check the node count separately.
        for (int s = 0; s < w->nbsector; ++s) {
            const kq_toctree& tree = w->sector[s].octree;
            for (int n = 0; n < tree.nbnode; ++n)
                for (int i = 0; i < tree.node[n].nbinclude; ++i) {
                    const kq_toctreelink& item = tree.node[n].include[i];
                    // The range is checked before the index is used to form an address. A failure
                    // leaves this helper but not the test that called it.
                    ASSERT_TRUE(item.index >= 0 && item.index < w->sector[s].scene->nbobj3d) << s;
                    EXPECT_EQ(item.pointer, &w->sector[s].scene->obj3d[item.index]) << s;
                }
        }
    }
};

bool hasrow(const std::vector<std::pair<std::string, int>>& rows, const std::string& text, int color = 0)
{
    // Text and colour must both match exactly, so a warning printed in the plain colour is not
    // found when dark red is asked for.
    return std::find(rows.begin(), rows.end(), std::make_pair(text, color)) != rows.end();
}

// Two rooms side by side joined by a door, a closet on its own; a lamp, a crate, a pillar and a
// wall slab for the builder to sort out.
TEST_F(KqWorld3dBuild, AnAuthoredSceneBuildsTheWholeWorld)
{
    // The hall spans -10 to 10 on x, the room 20 to 40 and the closet 95 to 105. The hulls do not
    // touch, and each portal box has its centre inside its own room, at 9 and at 21.
    box("sector_hall", "wall", 0, 0, 0, 10, 10, 10);
    box("sector_room", "floor", 30, 0, 0, 10, 10, 10);
    box("sector_closet", "Ceiling", 100, 0, 0, 5, 5, 5);
    box("portal_hallside", 9, 0, 0, 1);
    box("portal_roomside", 21, 0, 0, 1);
    box("light_lamp", 0, 5, 0, 1);
    box("crate", 2, 0, 0, 1);
    // The half sizes 3, 4 and 12 give a whole radius: the root of 9 + 16 + 144 is 13, so the
    // occluder check below can compare exactly.
    box("antiportal_slab", "wall", 30, 0, 0, 3, 4, 12);
    // A pillar whose mesh lies off its pivot: the occluder sits at the pivot.
    kq_scn3d_insertobj3d(scene, "occluder_pillar", -5, 0, 0);
    addface(scene->nbobj3d - 1, 0, KQ_RENDER_MAP, {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}});
    kq_obj3d_makesphere(obj(scene->nbobj3d - 1));
    // Read now because build() replaces the fixture's scene, after which obj() no longer reaches
    // the pillar.
    const float pillarradius = obj(scene->nbobj3d - 1)->sphere;
    // Makes sure that the mesh really is off its pivot. With the sphere at the pivot, the test
    // could not tell which of the two the builder used.
    ASSERT_NE(obj(scene->nbobj3d - 1)->spherex, 0.0f);

    progressshown.clear();
    kq_winbox_setprogressobserver(recordprogress);
    const auto rows = build();
    // Detached at once, so that progress from later work does not end up in the list.
    kq_winbox_setprogressobserver(nullptr);
    ASSERT_NE(world, nullptr);
    EXPECT_STREQ(world->name, "level");
    ASSERT_EQ(world->nbsector, 3);
    EXPECT_STREQ(sectorof(0)->name, "sector_hall");
    EXPECT_STREQ(sectorof(1)->name, "sector_room");
    EXPECT_STREQ(sectorof(2)->name, "sector_closet");
    // The crate lies in the hall and joins it, and portal boxes stay as objects of their sectors.
    // The lamp, the pillar and the slab are gone from the object lists; the last two live on as
    // occluders.
    EXPECT_EQ(objectnames(0), (std::vector<std::string>{"crate", "portal_hallside", "sector_hall"}));
    EXPECT_EQ(objectnames(1), (std::vector<std::string>{"portal_roomside", "sector_room"}));
    EXPECT_EQ(objectnames(2), (std::vector<std::string>{"sector_closet"}));

    ASSERT_EQ(kq_world3d_getnboccluder(world, 0), 1);
    // A sphere occluder repeats its radius in all three sizes. Its position is the pivot at -5,
    // not the centre of the mesh.
    EXPECT_EQ(occluder(world, 0, 0), (std::vector<float>{KQ_WORLD3DOCCLUDER_SPHERE, -5, 0, 0, pillarradius,
                                                         pillarradius, pillarradius, pillarradius}));
    ASSERT_EQ(kq_world3d_getnboccluder(world, 1), 1);
    EXPECT_EQ(occluder(world, 1, 0), (std::vector<float>{KQ_WORLD3DOCCLUDER_BOX, 30, 0, 0, 13, 3, 4, 12}));
    EXPECT_EQ(kq_world3d_getnboccluder(world, 2), 0);

    using Portals = std::vector<std::pair<int, std::string>>;
    // The two portal boxes are 12 apart and are each other's counterpart, so each room gets one
    // portal leading to the other.
    EXPECT_EQ(portals(world, 0), (Portals{{1, "portal_hallside"}}));
    EXPECT_EQ(portals(world, 1), (Portals{{0, "portal_roomside"}}));
    // The closet has no portal box, which is what causes the warning in the report below.
    EXPECT_EQ(portals(world, 2), Portals{});

    for (int s = 0; s < 2; ++s) EXPECT_GT(world->sector[s].octree.nbnode, 0) << s;
    expectoctreeitems(world);
    ASSERT_EQ(world->nbmaterial, 3);
    const std::vector<std::string> sorted = {"Ceiling", "floor", "wall"};
    // The boxes brought in "wall", "floor" and "Ceiling" in that order, so this order shows that
    // the world's list is sorted by name.
    for (int m = 0; m < 3; ++m) EXPECT_EQ(world->material[m].bitmap->name, sorted[m]);
    // The sector scenes must point at the world's own picture records, not at copies with equal
    // names.
    for (int s = 0; s < 3; ++s)
        for (int m = 0; m < sectorof(s)->nbmaterial; ++m)
            EXPECT_EQ(sectorof(s)->material[m].bitmap,
                      kq_world3d_getnamedmaterial3d(world, sectorof(s)->material[m].bitmap->name)->bitmap);
    // Building leaves the world uninstalled: neither flag is set until an install is asked for.
    EXPECT_EQ(world->flags & (KQ_WORLD3D_INSTALLED | KQ_WORLD3D_MATERIALINSTALLED), 0u);

    // The whole report is compared, so an added, missing or moved line fails here. It shows the
    // order of the phases: all sectors are cut first, then come occluders, portals and octrees,
    // and the check runs last.
    const std::vector<std::string> steps = {"Building level", "--------------", "Building sectors...",
                                            "Sector found: sector_hall", "Sector found: sector_room",
                                            "Sector found: sector_closet", "Building occluders sector: 0",
                                            "occluder_pillar", "Building occluders sector: 1", "antiportal_slab",
                                            "Building occluders sector: 2", "Building portals sector: 0",
                                            "Building portals sector: 1", "Building portals sector: 2",
                                            "kq_world3d_build() warning: no portal found in sector: 2",
                                            "Building octree...", "Creating octree...", "Creating octree...",
                                            "Creating octree...", "Checking world..."};
    std::vector<std::string> printed;
    for (const auto& row : rows) printed.push_back(row.first);
    EXPECT_EQ(printed, steps);
    // The list above compares text alone, so the warning's colour is tested here.
    EXPECT_TRUE(hasrow(rows, "kq_world3d_build() warning: no portal found in sector: 2", darkred));

    // Each sector's progress opens and closes on "Creating sector...", between them the cut's steps.
    std::erase_if(progressshown, [](const auto& shown) { return shown.first.find(" sector...") == std::string::npos; });
    // front() and back() below need at least one entry.
    ASSERT_FALSE(progressshown.empty());
    EXPECT_EQ(progressshown.front(), std::make_pair(std::string("Creating sector..."), 0));
    EXPECT_EQ(progressshown.back(), std::make_pair(std::string("Creating sector..."), 256));
    int opened = 0;
    for (const auto& shown : progressshown) {
        opened += shown == std::make_pair(std::string("Creating sector..."), 0);
        if (shown.first == "Building sector...") {
            // 256 is the full scale and is kept for closing, so the steps in between have to stay
            // below it.
            EXPECT_LT(shown.second, 256);
        }
    }
    // One opening for each of the three sectors.
    EXPECT_EQ(opened, 3);
}

TEST_F(KqWorld3dBuild, ASceneWithoutSectorRootsBecomesOneHiddenCube)
{
    box("chair", 0, 0, 0, 1);
    box("table", 10, 4, 0, 2);
    kq_scn3d_insertobj3d(scene, "sector_attic", 0, 0, 0);  // a sector name, but not a root
    // The face keeps this object from being empty, so that it is still there to be found after the
    // build.
    addface(scene->nbobj3d - 1, 0, KQ_RENDER_MAP);
    // Linking it under object 0, the chair, gives it a parent. That alone stops its name from
    // starting a sector.
    kq_scn3d_linkobj3d(scene, scene->nbobj3d - 1, 0);
    float x, y, z, radius;
    // Worked out before the build, while the authored scene is still at hand. The hidden cube is
    // expected to enclose exactly this sphere.
    kq_scn3d_calculatesphere(scene, &x, &y, &z, &radius);
    const auto rows = build();
    ASSERT_EQ(world->nbsector, 1);
    EXPECT_STREQ(sectorof(0)->name, "sector_null");
    EXPECT_EQ(objectnames(0), (std::vector<std::string>{"chair", "sector_attic", "sector_null", "table"}));
    const kq_tobj3d* cube = kq_scn3d_getnamedobj3d(sectorof(0), "sector_null");
    EXPECT_NE(kq_obj3d_ishided(cube), 0);
    // Exact equality is intended: the cube's centre is the sphere's centre, taken over unchanged.
    EXPECT_EQ(std::vector<float>({cube->posx, cube->posy, cube->posz}), std::vector<float>({x, y, z}));
    float minx, maxx, miny, maxy, minz, maxz;
    kq_obj3d_calculatebox(const_cast<kq_tobj3d*>(cube), &minx, &maxx, &miny, &maxy, &minz, &maxz);
    // On each axis the cube runs from the centre minus the radius to the centre plus the radius,
    // so the whole sphere fits inside.
    EXPECT_EQ(std::vector<float>({minx, maxx, miny, maxy, minz, maxz}),
              std::vector<float>({x - radius, x + radius, y - radius, y + radius, z - radius, z + radius}));
    EXPECT_TRUE(hasrow(rows, "kq_world3d_build() warning: no portal found in sector: 0", darkred));
}

// Prefixes are matched without case and include their underscore; a loose object goes to the hull
// holding its centre, else to the hull whose centre is nearest.
TEST_F(KqWorld3dBuild, NamesAndLooseObjectsFindTheirSectors)
{
    // The hull centres are at -20 and 20. "nearwest" at (-8, 40) is about 41.8 from the west
    // centre and 48.8 from the east one; "neareast" at (9, 40) is about 49.4 and 41.5 away.
    box("SECTOR_West", -20, 0, 0, 5);
    box("Sector_East", 20, 0, 0, 5);
    box("sectorless", -21, 0, 0, 1);  // inside the west hull, but no sector
    box("nearwest", -8, 40, 0, 1);    // outside both, nearer the west centre
    box("neareast", 9, 40, 0, 1);     // outside both, nearer the east centre
    box("LIGHT_sun", 20, 0, 0, 1);
    box("lightning", 20, 1, 0, 1);    // no underscore: kept
    build();
    ASSERT_EQ(world->nbsector, 2);
    // LIGHT_sun appears in neither list: the capitals do not save it from being dropped, while
    // "lightning" is kept as an ordinary object.
    EXPECT_EQ(objectnames(0), (std::vector<std::string>{"SECTOR_West", "nearwest", "sectorless"}));
    EXPECT_EQ(objectnames(1), (std::vector<std::string>{"Sector_East", "lightning", "neareast"}));
}

// A sector nested in another's hull becomes a root of that hull, not a sector of its own.
TEST_F(KqWorld3dBuild, NestedSectorObjectsJoinTheirHull)
{
    box("sector_outer", 0, 0, 0, 10);
    box("sector_inner", 2, 0, 0, 2);
    // Object 1, the inner box, becomes a child of object 0. As a child it does not open a sector,
    // although its name has the prefix.
    kq_scn3d_linkobj3d(scene, 1, 0);
    build();
    ASSERT_EQ(world->nbsector, 1);
    const kq_tscn3d* s = sectorof(0);
    ASSERT_EQ(s->nbobj3d, 2);
    // Both objects are roots because the cut undoes the link, leaving each parent at -1.
    EXPECT_EQ(s->nbroot, 2);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(s->obj3d[i].parent, -1);
}

TEST_F(KqWorld3dBuild, PortalsLinkToTheSectorOfTheNearestCounterpartOnce)
{
    // From a1 at (9, 0) the distance to b1 is 12 and to c1 about 22.8. From a2 at (8, 2) it is
    // about 13.2 and 20.6. From a3 at (0, 9) it is about 22.8 and 12.
    box("sector_a", 0, 0, 0, 10);
    box("sector_b", 30, 0, 0, 10);
    box("sector_c", 0, 30, 0, 10);
    box("portal_a1", 9, 0, 0, 1);   // nearest: b1
    box("portal_a2", 8, 2, 0, 1);   // nearest: b1 too, no second portal to b
    box("portal_a3", 0, 9, 0, 1);   // nearest: c1
    box("portal_b1", 21, 0, 0, 1);
    box("portal_c1", 0, 21, 0, 1);
    build();
    using Portals = std::vector<std::pair<int, std::string>>;
    ASSERT_EQ(world->nbsector, 3);
    // a1 comes first and claims the link to sector 1, so a2 adds nothing. The portals keep the
    // order of their objects.
    EXPECT_EQ(portals(world, 0), (Portals{{1, "portal_a1"}, {2, "portal_a3"}}));
    EXPECT_EQ(portals(world, 1), (Portals{{0, "portal_b1"}}));
    EXPECT_EQ(portals(world, 2), (Portals{{0, "portal_c1"}}));
}

TEST_F(KqWorld3dBuild, ANullSceneBuildsNothingAndTheScriptReportsIt)
{
    EXPECT_EQ(kq_world3d_build("x", nullptr), nullptr);
    kq_zad_install();
    kq_tgel* gel = kq_zadasm_loadwith(R"(class main
dim w,void
label build
  callcfunction kq_world3d_build,"x",0
  mov w,$a0
  ret
)",
                                      kq_world3d_ginstall);
    // Started at 1, so that the 0 found afterwards proves that the script stored the null result.
    kq_zadasm_variable("main::w")->value.p = 1;
    const std::string printed =
        kq_printed([&] { kq_zad_execute(gel, kq_zadasm_label(gel, "build"), 0, 0.0f, 0); });
    // The script call reports the failure as an error of this module, whereas the direct call
    // above just returns null.
    EXPECT_NE(printed.find("Error C file:\"kq_world3d\""), std::string::npos);
    EXPECT_EQ(kq_zadasm_variable("main::w")->value.p, 0);
    // The loaded scripts are released before the script system that holds them is shut down.
    kq_zad_freeall();
    kq_zad_uninstall();
}

// ---- Check ----------------------------------------------------------------------------------------

class KqWorld3dCheck : public KqWorld3dBuild {
protected:
    void SetUp() override
    {
        KqWorld3dBuild::SetUp();
        // These tests assemble the world by hand instead of building it. The inherited clean-up
        // releases it all the same, since it reads this member.
        world = kq_world3d_new("w");
        // Five sectors, each with "door_quad" as object 0 and "wall_quad" as object 1, so targets
        // 0 to 4 and objects 0 and 1 are valid.
        for (const char* name : {"a", "b", "c", "d", "e"}) kq_world3d_insertsector(world, sectorscene(name, {"door", "wall"}));
    }
};

TEST_F(KqWorld3dCheck, PortalsLeadingNowhereOrThroughNoObjectAreRemoved)
{
    struct Case {
        int target, object;
        int color;               // of the report, -1 for none
        bool counterpartremoved; // sector 1's portal back to 0
    } cases[] = {
        {1, 1, -1, false}, {7, 0, 0, false}, {-1, 0, 0, false}, {1, 2, darkred, true}, {1, -1, darkred, true},
    };
    // Target 7 or -1 names no sector, so there is no counterpart to remove and the row has the
    // plain colour. With target 1 and a bad object the target does exist, so sector 1's way back
    // to 0 goes too and the row is dark red.
    for (const Case& c : cases) {
        // Each case starts with empty portal lists in the two sectors it uses.
        for (int s : {0, 1}) kq_array_freedebug(&world->sector[s].nbportal, reinterpret_cast<void**>(&world->sector[s].portal), "test", __LINE__);
        addportal(world, 0, c.target, c.object);
        // Placed ahead of the portal back to 0, so that removing the counterpart has to pick the
        // second entry. It has no return portal in sector 2 and still stays, as a missing
        // counterpart is no reason for removal.
        addportal(world, 1, 2, 0);
        addportal(world, 1, 0, 0);
        const auto rows = consolerows([&] { kq_world3d_check(world); });
        const std::string line = "kq_world3d_check(): Invalid portal removed in sector: 0";
        if (c.color < 0) {
            EXPECT_EQ(rows, (std::vector<std::pair<std::string, int>>{})) << c.target << "/" << c.object;
            EXPECT_EQ(world->sector[0].nbportal, 1);
        } else {
            EXPECT_EQ(rows, (std::vector<std::pair<std::string, int>>{{line, c.color}})) << c.target << "/" << c.object;
            EXPECT_EQ(world->sector[0].nbportal, 0);
        }
        EXPECT_EQ(world->sector[1].nbportal, c.counterpartremoved ? 1 : 2) << c.target << "/" << c.object;
        EXPECT_EQ(world->sector[1].portal[0].target, 2);
    }
}

TEST_F(KqWorld3dCheck, AfterAnInvalidPortalTheNextIsExaminedToo)
{
    // Removing an entry moves the next one into its place. After target 9 goes, target 8 sits at
    // index 0, and a loop that stepped on regardless would skip it.
    addportal(world, 0, 9, 0);
    addportal(world, 0, 8, 0);
    addportal(world, 0, 2, 5);
    addportal(world, 0, 3, 1);
    // The way back for the third portal, whose target 2 exists but whose object 5 does not. It has
    // to disappear together with that portal.
    addportal(world, 2, 0, 0);
    const auto rows = consolerows([&] { kq_world3d_check(world); });
    EXPECT_EQ(rows.size(), 3u);
    ASSERT_EQ(world->sector[0].nbportal, 1);
    EXPECT_EQ(world->sector[0].portal[0].target, 3);
    EXPECT_EQ(world->sector[2].nbportal, 0);
}

// The check drops empty objects from the sector scenes: the portals stay on their objects, a portal
// whose object went is removed with its counterpart, and the octrees cover the objects left.
TEST_F(KqWorld3dCheck, PortalsFollowTheirObjectsThroughTheClean)
{
    // The trees are made first, so that the check finds trees whose items go stale once objects
    // are dropped.
    kq_world3d_insertoctree(world);
    // Deleting face 0 until none is left makes the object empty, which is what the clean looks
    // for.
    const auto empty = [&](int s, const char* name) {
        kq_tobj3d* object = kq_scn3d_getnamedobj3d(world->sector[s].scene, name);
        while (object->nbface > 0) kq_obj3d_deleteface(object, 0);
    };
    // Indexes are looked up by name because they shift when an object before them is dropped.
    const auto index = [&](int s, const char* name) {
        return kq_scn3d_getobj3dindex(world->sector[s].scene, kq_scn3d_getnamedobj3d(world->sector[s].scene, name));
    };
    // The test depends on this order: dropping the door in sector 0 moves the wall from index 1 to
    // 0, and the portal has to move with it.
    ASSERT_LT(index(0, "door_quad"), index(0, "wall_quad"));
    addportal(world, 0, 1, index(0, "wall_quad"));
    addportal(world, 1, 0, index(1, "wall_quad"));
    addportal(world, 2, 3, index(2, "door_quad"));
    addportal(world, 3, 2, index(3, "door_quad"));
    empty(0, "door_quad");
    empty(2, "door_quad");
    const auto rows = consolerows([&] { kq_world3d_check(world); });
    EXPECT_EQ(world->sector[0].scene->nbobj3d, 1);
    using Portals = std::vector<std::pair<int, std::string>>;
    EXPECT_EQ(portals(world, 0), (Portals{{1, "wall_quad"}}));
    EXPECT_EQ(portals(world, 1), (Portals{{0, "wall_quad"}}));
    // Sector 2 loses the object its portal goes through. Sector 3's door is untouched, but its
    // portal is the counterpart and is removed with it.
    EXPECT_EQ(portals(world, 2), Portals{});
    EXPECT_EQ(portals(world, 3), Portals{});
    // The octrees of the two sectors that lost an object are made again.
    EXPECT_EQ(rows, (std::vector<std::pair<std::string, int>>{
                        {"Creating octree...", 0},
                        {"Creating octree...", 0},
                        {"kq_world3d_check(): Invalid portal removed in sector: 2", darkred}}));
    // The items left have to match the shifted indexes and the objects now at those places.
    expectoctreeitems(world);
}

TEST_F(KqWorld3dCheck, ConvertingGivesOneSceneOfEverySector)
{
    EXPECT_EQ(kq_world3d_converttoscn3d(nullptr), nullptr);
    kq_tworld3d* none = kq_world3d_new("none");
    // A world without sectors has nothing to convert and gives null, like a null world.
    EXPECT_EQ(kq_world3d_converttoscn3d(none), nullptr);
    kq_world3d_free(none);

    kq_tworld3d* single = kq_world3d_new("one");
    kq_world3d_insertsector(single, sectorscene("only", {"door", "wall"}));
    kq_tscn3d* copy = kq_world3d_converttoscn3d(single);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->nbobj3d, 2);
    ASSERT_EQ(copy->nbmaterial, 2);
    for (int m = 0; m < 2; ++m) {
        // Separate picture records allow the copy and the world to be released one after the
        // other, as happens below.
        EXPECT_NE(copy->material[m].bitmap, single->material[m].bitmap) << "the copy owns its pictures";
        EXPECT_STREQ(copy->material[m].bitmap->name, single->sector[0].scene->material[m].bitmap->name);
    }
    kq_scn3d_free(copy);
    kq_world3d_free(single);

    progressshown.clear();
    kq_winbox_setprogressobserver(recordprogress);
    kq_tscn3d* all = kq_world3d_converttoscn3d(world);
    kq_winbox_setprogressobserver(nullptr);
    ASSERT_NE(all, nullptr);
    // Five sectors with two objects each; none are merged, unlike the materials.
    EXPECT_EQ(all->nbobj3d, 10);
    EXPECT_EQ(all->nbmaterial, 2) << "materials are shared by picture name";
    const std::string text = "Converting world3d to scn3d...";
    // The steps are sector * 256 / 5 rounded down: 51.2 becomes 51 and 204.8 becomes 204. The
    // closing 256 is shown after the last sector.
    EXPECT_EQ(progressshown, (std::vector<std::pair<std::string, int>>{
                                 {text, 0}, {text, 51}, {text, 102}, {text, 153}, {text, 204}, {text, 256}}));
    kq_scn3d_free(all);
}

// ---- Save and reload --------------------------------------------------------------------------------

TEST_F(KqWorld3dBuild, ABuiltWorldSavesAndReloadsWithTheSameLookups)
{
    box("sector_hall", "wall", 0, 0, 0, 10, 10, 10);
    box("sector_room", "floor", 30, 0, 0, 10, 10, 10);
    box("portal_hallside", 9, 0, 0, 1);
    box("portal_roomside", 21, 0, 0, 1);
    box("crate", "Crate", 2, 0, 0, 1, 1, 1);
    box("occluder_pillar", -5, 0, 0, 1);
    build();
    // The bytes are kept for a second comparison, once the reloaded world has been saved again.
    const std::string bytes = savedbytes(world);
    kq_tworld3d* loaded = loadbytes(bytes);
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->nbsector, world->nbsector);
    for (int s = 0; s < world->nbsector; ++s) {
        EXPECT_STREQ(loaded->sector[s].scene->name, sectorof(s)->name);
        EXPECT_EQ(portals(loaded, s), portals(world, s)) << s;
        EXPECT_EQ(kq_world3d_getnboccluder(loaded, s), kq_world3d_getnboccluder(world, s));
        // The expected address lies in the reloaded world, so a lookup leading back into the
        // original would fail.
        EXPECT_EQ(kq_world3d_getnamedsector(loaded, sectorof(s)->name), &loaded->sector[s]);
    }
    EXPECT_EQ(occluder(loaded, 0, 0), occluder(world, 0, 0));
    // Two of the names are written in another case than the boxes used, so the lookup without case
    // is shown to survive the reload.
    for (const char* picture : {"crate", "FLOOR", "wall"})
        EXPECT_NE(kq_world3d_getnamedmaterial3d(loaded, picture), nullptr) << picture;
    expectoctreeitems(loaded);
    // Saving the reloaded world must give the same bytes, which also covers fields that the
    // lookups above do not read.
    EXPECT_EQ(savedbytes(loaded), bytes);
    // The fixture releases `world` alone, so the second world is freed here.
    kq_world3d_free(loaded);
}

// A portal object after an object that became empty keeps its portal through a save.
TEST_F(KqWorld3dBuild, SavingKeepsPortalsOnTheirObjectsWhenEmptyObjectsGo)
{
    box("sector_hall", 0, 0, 0, 10);
    box("sector_room", 30, 0, 0, 10);
    box("crate", 2, 0, 0, 1);
    box("portal_hallside", 9, 0, 0, 1);
    box("portal_roomside", 21, 0, 0, 1);
    build();
    kq_tscn3d* hall = sectorof(0);
    // The portal stores an object index, not a name, so it goes wrong if objects before it are
    // dropped without adjusting it.
    const int portal = world->sector[0].portal[0].obj3d;
    ASSERT_STREQ(hall->obj3d[portal].name, "portal_hallside");
    // Every object before the portal's loses its faces.
    kq_tobj3d* crate = kq_scn3d_getnamedobj3d(hall, "crate");
    // The crate has to stand before the portal's object, or dropping it would shift nothing and
    // the test would prove nothing.
    ASSERT_LT(kq_scn3d_getobj3dindex(hall, crate), portal);
    while (crate->nbface > 0) kq_obj3d_deleteface(crate, 0);
    kq_tworld3d* loaded = loadbytes(savedbytes(world));
    ASSERT_NE(loaded, nullptr);
    using Portals = std::vector<std::pair<int, std::string>>;
    EXPECT_EQ(portals(loaded, 0), (Portals{{1, "portal_hallside"}}));
    // The world that was saved is checked as well as the loaded one: after the save its portals
    // and octree items must still refer to the right objects.
    EXPECT_EQ(portals(world, 0), (Portals{{1, "portal_hallside"}}));
    expectoctreeitems(loaded);
    expectoctreeitems(world);
    kq_world3d_free(loaded);
}

} // namespace
