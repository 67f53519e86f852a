// The rooms and levels: the room sources and their refusals, which way the built shapes and their
// mirror image face, the camera angles against the game's own presets, the staged flights, and the
// levels as the validator reads them from the pack, with fixture levels that break each rule, and
// the memory budget of a room, with fixture pictures added until its second heap is exhausted.
#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/kq_sys.h"
#include "engine/files/kq_file.h"
#include "engine/files/kq_filevirtual.h"
#include "engine/kernel/kq_driver.h"
#include "engine/image/kq_bitmap.h"
#include "engine/level/kq_base.h"
#include "engine/render/kq_render.h"
#include "engine/scene/kq_material3d.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/scene/kq_world3d.h"
#include "tests/support/kq_test_fixture.h"
#include "tools/datagen/pack/datagen_pack.h"
#include "tools/datagen/text/datagen_field.h"
#include "tools/datagen/validate/datagen_budget.h"
#include "tools/datagen/world/datagen_levels.h"
#include "tools/datagen/world/datagen_rooms.h"
#include "tools/kq_hostfile.h"

namespace {

const datagen_tvec3 COACH{380, -100, 225};  // the coach's chest
const datagen_tvec3 COACHVIEW{216.3f, -120, 225};

datagen_tvec3 unit(datagen_tvec3 v)
{
    return v * (1.0f / std::sqrt(datagen_dot(v, v)));
}

datagen_tvec3 normalof(const datagen_tworldface& f)
{
    return unit(datagen_cross(f.corners[1] - f.corners[0], f.corners[2] - f.corners[1]));
}

datagen_tvec3 centreof(const datagen_tworldface& f)
{
    datagen_tvec3 sum;
    for (const datagen_tvec3& p : f.corners) sum = sum + p;
    return sum * (1.0f / static_cast<float>(f.corners.size()));
}

class DatagenWorldTest : public KqModuleTest {
protected:
    void SetUp() override
    {
        // As the tool starts it: the engine heap grows from the host's memory, as the large
        // fixture levels need.
        use([] { kq_hostfile_startdriver(96 << 20); }, [] { kq_driver_stop(kq_driver_getexternplugin(), nullptr); });
        kq_sys_setdebugmode(0);
        use([] { kq_file_setcachesize(8192); }, [] { kq_file_uninstall(); });
    }

    static std::string source(const std::string& stem)
    {
        std::string text;
        EXPECT_TRUE(kq_hostfile_read(std::string(KQ_DATA_DIR) + "/art/rooms/" + stem + ".txt", text)) << stem;
        return text;
    }

    static kq_tbitmap* flat(const char* name)
    {
        return kq_bitmap_create(name, 8, 8, 24);
    }
};

TEST_F(DatagenWorldTest, TheRoomSourcesReadAndBrokenLinesAreRefused)
{
    // The stage builds every source at each data build; a room and a stage stand for them here.
    for (const char* stem : {"contemporary", "menu"}) {
        datagen_troom room;
        std::string error;
        EXPECT_TRUE(datagen_room_read(source(stem), room, error)) << stem << ": " << error;
        EXPECT_EQ(room.mirrored, room.stem != "Menu" && room.stem != "Encyclopedia") << stem;
    }
    const std::string floor = "level L\ntexture Orvalis_Plancher planks 256 808080 404040 100\n";
    const struct {
        std::string text, error;
    } broken[] = {
        {floor + "texture A wood 256 808080 404040 100\n", "3: unknown texture kind wood"},
        {floor + "texture A plain 300 808080 404040 100\n", "3: texture size must be 256 or 512"},
        {floor + "texture A plain 256 nothex 404040 100\n", "3: bad colour"},
        {floor + "box Missing 0 0 0 1 1 1\n", "3: no texture Missing"},
        {floor + "box Orvalis_Plancher 0 0 0 1 1\n", "3: expected half sizes"},
        {floor + "prop chair 0 0 0 1 Orvalis_Plancher\n", "3: unknown prop chair"},
        {floor + "lathe Orvalis_Plancher 0 0 0 8 0 0 10\n", "3: a lathe needs two rings and three sides"},
        {floor + "teapot\n", "3: unknown item teapot"},
        {floor + "object A round\n", "3: expected symmetric or nothing after the object's name"},
        {"texture Orvalis_Plancher planks 256 808080 404040 100\n", "no level line"},
        {"level L\n", "no Orvalis_Plancher"},
        {floor + "mirror 465 Orvalis_Plancher Orvalis_Plancher 0 -300 0 100\n", "a room without Shadow"},
        {floor + "camera C 9\npoint 0 0 0\npoint 1 0 0\n", "a flight needs 6 to 8 points"},
    };
    for (const auto& c : broken) {
        datagen_troom room;
        std::string error;
        EXPECT_FALSE(datagen_room_read(c.text, room, error)) << c.error;
        EXPECT_EQ(error, c.error);
    }
}

// Nothing seen from above lies under a room's floor: a face just below it shows through it in
// specks at grazing angles (as the ship's sea did).
TEST_F(DatagenWorldTest, NoRoomHidesAFaceUnderItsFloor)
{
    // Each room's ground: its own picture in the workout rooms (a picture name stands for one
    // picture in every level), the shared floor in the menu and the encyclopedia.
    const std::pair<const char*, const char*> grounds[] = {{"contemporary", "Aire_Sol_Maison"}, {"beach", "Aire_Sol_Plage"},
                                                           {"golf", "Aire_Sol_Golf"},          {"ship", "Aire_Sol_Bateau"},
                                                           {"menu", DATAGEN_FLOORMATERIAL},    {"encyclopedia", DATAGEN_FLOORMATERIAL}};
    for (const auto& [stem, ground] : grounds) {
        datagen_troom room;
        std::string error;
        ASSERT_TRUE(datagen_room_read(source(stem), room, error)) << stem << ": " << error;
        const int floor = room.mesh.material(ground);
        auto up = [](const datagen_tworldface& f) { return normalof(f).y < -0.9f; };
        std::vector<const datagen_tworldface*> floors;
        for (const datagen_tworldface& f : room.mesh.faces())
            if (f.material == floor && up(f)) floors.push_back(&f);
        ASSERT_FALSE(floors.empty()) << stem;
        int hidden = 0;
        for (const datagen_tworldface& f : room.mesh.faces()) {
            const datagen_tvec3 c = centreof(f);
            if (!up(f)) continue;
            for (const datagen_tworldface* g : floors) {
                float x0 = 1e9f, x1 = -1e9f, z0 = 1e9f, z1 = -1e9f;
                for (const datagen_tvec3& p : g->corners) x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), z0 = std::min(z0, p.z), z1 = std::max(z1, p.z);
                if (c.y > centreof(*g).y + 0.5f && c.x > x0 && c.x < x1 && c.z > z0 && c.z < z1) ++hidden;
            }
        }
        EXPECT_EQ(hidden, 0) << stem;
    }
}

// Every room face is drawn in a mode the graphics unit applies: a face left in the null mode
// takes whatever state the polygon before it left (blending, no depth writes), so a mat showed
// through the floor wherever a shadow had written its depth.
TEST_F(DatagenWorldTest, EveryRoomFaceHasARenderModeOfItsOwn)
{
    for (const char* stem : {"contemporary", "beach", "golf", "ship", "menu", "encyclopedia"}) {
        datagen_troom room;
        std::string error;
        ASSERT_TRUE(datagen_room_read(source(stem), room, error)) << stem << ": " << error;
        int pane = 0;
        for (const datagen_tworldface& f : room.mesh.faces()) {
            if (f.object == "mirror_pane") {
                EXPECT_EQ(f.render, KQ_RENDER_GOURMAPTRANS) << stem;
                ++pane;
            } else {
                ASSERT_EQ(f.render, KQ_RENDER_GOURMAP) << stem << " " << f.object;
            }
        }
        EXPECT_EQ(pane > 0, room.mirrored) << stem;
    }
}

// What the coach and the trainee stand on lies within a unit of the floor: the mats are thin, as
// the floor's plane shadow once needed (drawn a unit above the floor, it showed only as strokes
// sticking out of thicker mats); the shadows now cut out of the mats' own tops lie on them.
TEST_F(DatagenWorldTest, TheWorkoutShadowsLieOnTheMats)
{
    constexpr float SHADOWY = 2.0f - 3.0f;
    const datagen_tvec3 spots[] = {{380, 0, 225}, {150, 0, 420}};
    for (const char* stem : {"contemporary", "beach", "golf", "ship"}) {
        datagen_troom room;
        std::string error;
        ASSERT_TRUE(datagen_room_read(source(stem), room, error)) << stem << ": " << error;
        int under = 0;
        for (const datagen_tworldface& f : room.mesh.faces()) {
            const datagen_tvec3 c = centreof(f);
            for (const datagen_tvec3& spot : spots) {
                if (std::fabs(c.x - spot.x) > 70 || std::fabs(c.z - spot.z) > 60 || normalof(f).y > -0.9f) continue;
                ++under;
                EXPECT_GT(c.y, SHADOWY) << stem << " " << f.object;
            }
        }
        EXPECT_GT(under, 0) << stem;
    }
}

// Each shape faces the side it is seen from: away from its centre when solid, towards it when it
// encloses the viewer; the mirror's copy of a solid still faces outward about its mirrored centre.
TEST_F(DatagenWorldTest, ShapesAndTheirMirrorImageFaceTheRightWay)
{
    const struct {
        const char* name;
        void (*build)(datagen_tworldmesh& mesh);
        datagen_tvec3 centre;
        float sign;  // +1 faces away from the centre, -1 towards it
    } shapes[] = {
        {"box", [](datagen_tworldmesh& m) { m.box(0, {300, -50, 200}, {40, 50, 30}); }, {300, -50, 200}, 1},
        {"shell", [](datagen_tworldmesh& m) { m.box(0, {0, -150, 0}, {400, 150, 500}, true); }, {0, -150, 0}, -1},
        {"lathe", [](datagen_tworldmesh& m) { m.lathe(0, {100, 0, 100}, {0, 0, 80, 80}, {0, 30, 30, 0}, 12); }, {100, -40, 100}, 1},
        {"backdrop", [](datagen_tworldmesh& m) { m.lathe(0, {0, 0, 0}, {0, 900}, {1800, 1800}, 24, true); }, {0, -450, 0}, -1},
        {"dome", [](datagen_tworldmesh& m) { m.dome(0, {0, 0, 0}, 3000, 16, 6, 0.5f, 1); }, {0, 0, 0}, -1},
        {"torus", [](datagen_tworldmesh& m) { m.torus(0, {0, -100, 0}, 30, 9, 16, 8); }, {0, -100, 0}, 0},
    };
    for (const auto& s : shapes) {
        datagen_tworldmesh mesh;
        mesh.addmaterial(flat("T"), 100);
        s.build(mesh);
        const size_t n = mesh.faces().size();
        mesh.mirror(465, "_mirror");
        ASSERT_EQ(mesh.faces().size(), 2 * n) << s.name;
        for (size_t i = 0; i < 2 * n; ++i) {
            const datagen_tworldface& f = mesh.faces()[i];
            datagen_tvec3 centre = s.centre;
            if (i >= n) centre.x = 930 - centre.x;
            datagen_tvec3 out = centreof(f) - centre;
            if (s.sign == 0) {
                // A ring tube faces away from the circle through its tube's middle.
                const float along = std::sqrt(out.x * out.x + out.z * out.z);
                out = out - datagen_tvec3{out.x, 0, out.z} * (30 / along);
            }
            const float facing = datagen_dot(normalof(f), unit(out)) * (s.sign == 0 ? 1 : s.sign);
            ASSERT_GT(facing, 0.0f) << s.name << " face " << i;
        }
        EXPECT_EQ(mesh.faces()[n].object, "room_mirror");
        EXPECT_FLOAT_EQ(mesh.faces()[n].corners.back().x, 930 - mesh.faces()[0].corners.front().x);
    }
}

// A symmetric object's copy joins it whole; another object's copy is its reflection, kept a piece at
// a time and only where the half-spaces given keep the whole piece.
TEST_F(DatagenWorldTest, TheMirrorMakesSymmetricObjectsWholeAndReflectsWholePieces)
{
    datagen_tworldmesh mesh;
    mesh.addmaterial(flat("T"), 256);
    mesh.object("ground", true);
    mesh.piece();
    mesh.face(0, {{0, 0, 0}, {0, 0, 100}, {100, 0, 100}, {100, 0, 0}});
    mesh.object("prop");
    mesh.piece();
    mesh.face(0, {{300, -40, 0}, {300, 0, 0}, {300, 0, 100}, {300, -40, 100}});
    // A piece of two faces, the second beyond the half-spaces.
    mesh.piece();
    mesh.face(0, {{250, -40, 0}, {250, 0, 0}, {250, 0, 100}, {250, -40, 100}});
    mesh.face(0, {{100, -40, 0}, {100, 0, 0}, {100, 0, 100}, {100, -40, 100}});
    // Keeps x from 465 to 700 and y up to 50 above the floor.
    mesh.mirror(465, "_mirror", {{{-1, 0, 0}, -700}, {{0, 1, 0}, -50}});
    ASSERT_EQ(mesh.faces().size(), 6u) << "the second piece has no reflection";
    const datagen_tworldface &ground = mesh.faces()[4], &prop = mesh.faces()[5];
    EXPECT_EQ(ground.object, "ground");
    EXPECT_FLOAT_EQ(ground.corners.back().x, 930) << "the copy of a symmetric object is whole";
    EXPECT_EQ(prop.object, "prop_mirror");
    for (const datagen_tvec3& p : prop.corners) EXPECT_FLOAT_EQ(p.x, 630);
    EXPECT_LT(datagen_dot(normalof(prop), {1, 0, 0}), -0.99f) << "faces back towards the mirror";
}

// A sky's picture shows the same row at the same height on every facet of its dome, from the foot of
// its skirt below the horizon (which closes the sky down to the far edge of the ground and the sea)
// up to its top: mapped from above, the facets that faced down more than sideways showed another
// part of its gradient, a pale square drifting through the intro flights' skies.
TEST_F(DatagenWorldTest, EachSkyGoesPaleToDeepByHeightAlone)
{
    for (const char* stem : {"beach", "golf", "ship"}) {
        datagen_troom room;
        std::string error;
        ASSERT_TRUE(datagen_room_read(source(stem), room, error)) << stem << ": " << error;
        int sky = -1;
        for (const char* name : {"Ciel_Plage", "Ciel_Golf", "Ciel_Bateau"}) sky = std::max(sky, room.mesh.material(name));
        ASSERT_GE(sky, 0) << stem;
        std::map<float, float> rowat;  // the picture's row (within a repeat) by height, from the top down
        for (const datagen_tworldface& f : room.mesh.faces())
            for (size_t k = 0; f.material == sky && k < f.corners.size(); ++k) {
                const float row = f.v[k] - 256 * std::floor(f.v[k] / 256);
                const auto [at, inserted] = rowat.emplace(std::round(f.corners[k].y), row);
                EXPECT_NEAR(at->second, row, 0.01f) << stem << " at height " << -f.corners[k].y;
            }
        ASSERT_GT(rowat.size(), 5u) << stem;
        EXPECT_GT(rowat.rbegin()->first, 100.0f) << stem << ": the sky ends at the horizon";
        for (auto above = rowat.begin(), below = std::next(above); below != rowat.end(); ++above, ++below)
            EXPECT_LT(above->second, below->second) << stem << " between heights " << -above->first << " and " << -below->first;
    }
}

// Behind the mirror the reflections (the copies of the objects that are not symmetric) show in the
// pane alone: from every view of the workout, every corner of a reflected face lies behind the
// mirror and is seen through the pane. The ship's mast and sail stood above the mirror's top bar.
TEST_F(DatagenWorldTest, ReflectionsShowInTheMirrorsPaneAlone)
{
    std::vector<datagen_tview> views(std::begin(DATAGEN_WORKOUTPRESETS), std::end(DATAGEN_WORKOUTPRESETS));
    views.insert(views.end(), {DATAGEN_WARMUPVIEW, DATAGEN_COACHVIEW});
    constexpr float SLACK = 0.01f;
    for (const char* stem : {"contemporary", "beach", "golf", "ship"}) {
        datagen_troom room;
        std::string error;
        ASSERT_TRUE(datagen_room_read(source(stem), room, error)) << stem << ": " << error;
        float x = 0, y0 = 1e9f, y1 = -1e9f, z0 = 1e9f, z1 = -1e9f;
        for (const datagen_tworldface& f : room.mesh.faces())
            for (const datagen_tvec3& p : f.corners)
                if (f.object == "mirror_pane") x = p.x, y0 = std::min(y0, p.y), y1 = std::max(y1, p.y), z0 = std::min(z0, p.z), z1 = std::max(z1, p.z);
        ASSERT_LT(y0, y1) << stem << ": no pane";
        int reflected = 0, outside = 0;
        for (const datagen_tworldface& f : room.mesh.faces()) {
            if (!f.object.ends_with("_mirror")) continue;
            ++reflected;
            for (const datagen_tvec3& p : f.corners)
                for (const datagen_tview& v : views) {
                    const datagen_tvec3 crossing = v.at + (p - v.at) * ((x - v.at.x) / (p.x - v.at.x));
                    const bool seen = p.x >= x - SLACK && crossing.y >= y0 - SLACK && crossing.y <= y1 + SLACK && crossing.z >= z0 - SLACK &&
                                      crossing.z <= z1 + SLACK;
                    if (!seen && outside++ == 0)
                        ADD_FAILURE() << stem << " " << f.object << ": (" << p.x << ", " << p.y << ", " << p.z << ") shows outside the pane from ("
                                      << v.at.x << ", " << v.at.y << ", " << v.at.z << ")";
                }
        }
        EXPECT_EQ(outside, 0) << stem;
        EXPECT_GT(reflected, 100) << stem;
    }
}

// The floor picture the levels' plane shadow names is in a room's level for that alone, on the
// underside of a mat: no view of the workout, nor of the intro's flight, sees a face of it, in the
// room or through the mirror. A pale rectangle of it lay out of every view on the ground, and
// showed in the mirrors with nothing in the room to match it.
TEST_F(DatagenWorldTest, TheFloorPictureOfThePlaneShadowShowsInNoViewOfARoom)
{
    for (const char* stem : {"contemporary", "beach", "golf", "ship"}) {
        datagen_troom room;
        std::string error;
        ASSERT_TRUE(datagen_room_read(source(stem), room, error)) << stem << ": " << error;
        std::vector<datagen_tview> views(std::begin(DATAGEN_WORKOUTPRESETS), std::end(DATAGEN_WORKOUTPRESETS));
        views.insert(views.end(), {DATAGEN_WARMUPVIEW, DATAGEN_COACHVIEW});
        for (const datagen_tcamerakey& key : datagen_flight_keys(room.flight)) views.push_back({key.at, key.anglex, key.angley});
        const int floor = room.mesh.material(DATAGEN_FLOORMATERIAL);
        int faces = 0, seen = 0;
        for (const datagen_tworldface& f : room.mesh.faces()) {
            if (f.material != floor) continue;
            ++faces;
            const bool shown = std::any_of(views.begin(), views.end(), [&](const datagen_tview& v) {
                if (datagen_dot(normalof(f), v.at - f.corners[0]) <= 0) return false;
                const datagen_tvec3 ahead = datagen_camera_direction(v.anglex, v.angley);
                const datagen_tvec3 side = unit(datagen_cross({0, -1, 0}, ahead)), up = datagen_cross(ahead, side);
                const float half = std::tan(v.fov * 3.14159265f / 360);
                return std::any_of(f.corners.begin(), f.corners.end(), [&](datagen_tvec3 p) {
                    const datagen_tvec3 d = p - v.at;
                    const float depth = datagen_dot(d, ahead);
                    return depth > 0 && std::abs(datagen_dot(d, side)) <= depth * half * 4 / 3 && std::abs(datagen_dot(d, up)) <= depth * half;
                });
            });
            if (shown && seen++ == 0) ADD_FAILURE() << stem << ": a face of " << f.object << " at (" << centreof(f).x << ", " << centreof(f).z << ") shows";
        }
        EXPECT_GT(faces, 0) << stem << ": the level needs the picture";
        EXPECT_EQ(seen, 0) << stem;
    }
}

// The angles of the game's own views point at what they show: the presets at the coach, the
// coach view along +x; and a look-at gives back the direction it was made from.
TEST_F(DatagenWorldTest, CameraAnglesLookWhereTheGamesViewsLook)
{
    const struct {
        datagen_tvec3 at;
        int anglex, angley;
    } views[] = {
        {{-107.73f, -77.44f, 810.31f}, 44, 1088},   {{-215.70f, -160.0f, 355.34f}, -144, 2042},
        {{-190.47f, -63.62f, 77.08f}, 90, 2723},    {{216.30f, -120.0f, 225.0f}, 40, 2048},
    };
    for (const auto& v : views) {
        const datagen_tvec3 towards = unit(COACH - v.at);
        EXPECT_GT(datagen_dot(datagen_camera_direction(v.anglex, v.angley), towards), 0.95f) << v.angley;
        const datagen_tcamerakey key = datagen_camera_lookat(v.at, COACH);
        EXPECT_GT(datagen_dot(datagen_camera_direction(key.anglex, key.angley), towards), 0.9999f) << v.angley;
    }
}

// The staged flights as the game reads them: 8 to 10 s at 40 keys a second, angles stored as whole
// floats and 0.0 last, key 0 looking over the coach area (which then shows below the middle of the
// picture, where the recommendation's band lies), the last key near the coach view.
TEST_F(DatagenWorldTest, EachFlightPlaysOverTheRoomToTheCoach)
{
    for (const char* stem : {"Camera_Maison", "Camera_Plage", "Camera_Golf", "Camera_Bateau"}) {
        const std::string member = std::string("cameras/") + stem + ".scn";
        std::string bytes;
        ASSERT_TRUE(kq_hostfile_read(KQ_DATA_OUT "/stage/" + member, bytes)) << member;
        kq_filememory_directinstall(member.c_str(), bytes.data(), static_cast<int>(bytes.size()));
        kq_tscn3d* scene = kq_scn3d_load(member.c_str());
        kq_filememory_uninstall(member.c_str());
        ASSERT_NE(scene, nullptr) << member;
        const int keys = kq_scn3d_getnbcameraanim(scene);
        EXPECT_GE(keys, 320) << member;
        EXPECT_LE(keys, 400) << member;
        for (int k = 0; k < keys; ++k) {
            const kq_teng3dquatern& key = scene->camera[k];
            ASSERT_EQ(key.qx, std::round(key.qx)) << member << " key " << k;
            ASSERT_EQ(key.qy, std::round(key.qy)) << member << " key " << k;
            ASSERT_EQ(key.qz, 0.0f) << member << " key " << k;
            ASSERT_EQ(key.qw, 0.0f) << member << " key " << k;
        }
        const kq_teng3dquatern& first = scene->camera[0];
        const datagen_tvec3 from{first.px, first.py, first.pz}, area{265, -100, 320};
        const datagen_tvec3 looks = datagen_camera_direction(static_cast<int>(first.qx), static_cast<int>(first.qy));
        EXPECT_GT(datagen_dot(looks, unit(area - from)), 0.95f) << member;
        EXPECT_LT(looks.y, unit(area - from).y) << member << ": up is -y";
        const kq_teng3dquatern& last = scene->camera[keys - 1];
        const datagen_tvec3 end = datagen_tvec3{last.px, last.py, last.pz} - COACHVIEW;
        EXPECT_LT(std::sqrt(datagen_dot(end, end)), 20.0f) << member;
        kq_scn3d_free(scene);
    }
}

// The levels of the pack, read as the validator reads them.
TEST_F(DatagenWorldTest, EachLevelOfThePackHoldsWhatTheGameLooksUp)
{
    kq_filevirtual_install();
    std::string error;
    kq_tfilevirtual* mounted = datagen_validate_mount(KQ_DATA_OUT "/Pelvora.dat", error);
    ASSERT_NE(mounted, nullptr) << error;
    datagen_tvalidation validation;
    ASSERT_TRUE(datagen_registry_read(KQ_DATA_OUT, "validate", validation.registry, error)) << error;
    std::vector<std::string> errors;
    datagen_levels_validate(validation, errors);
    EXPECT_EQ(errors, std::vector<std::string>{});
    kq_tbase* menu = kq_base_load("levels/Menu_wii.wld");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(kq_base_getnblight(menu), 0);
    EXPECT_EQ(kq_base_getnbmodel(menu), 0);
    EXPECT_EQ(kq_base_getnbactor(menu), 0);
    EXPECT_EQ(datagen_levels_installedmaterials(menu)[2], "Aire_Tapis");
    kq_base_free(menu);
    kq_filevirtual_delete(mounted);
    kq_filememory_uninstall(DATAGEN_PACK_NAME);
    kq_filevirtual_uninstall();
}

// A small room level: one quad per world material, the pictures stored by name.
kq_tbase* fixturelevel(const std::vector<const char*>& materials, const std::vector<const char*>& stored, int compressed = -1)
{
    kq_tscn3d* scene = kq_scn3d_new();
    kq_scn3d_insertobj3d(scene, "floor", 0, 0, 0);
    for (size_t i = 0; i < materials.size(); ++i) {
        const int material = kq_scn3d_insertmaterial3d(scene, kq_bitmap_create(materials[i], 8, 8, 24), 1);
        const float x = 100.0f * static_cast<float>(i);
        kq_render_begin(KQ_RENDER_BEGINFRONTSIDE);
        for (auto [dx, dz] : {std::pair{0.0f, 0.0f}, {90.0f, 0.0f}, {90.0f, 90.0f}, {0.0f, 90.0f}}) kq_render_whitecorner(x + dx, 0, dz);
        kq_render_abort();
        kq_scn3d_insertobj3dsimpleface(scene, 0, 1, 1, material, 255, 255, 255, 255, KQ_RENDER_MAP, 0);
    }
    kq_tbase* level = kq_base_new();
    kq_base_insertworld3d(level, kq_world3d_build("Fixture", scene));
    for (size_t i = 0; i < stored.size(); ++i) {
        kq_base_insertbitmap(level, kq_bitmap_create(stored[i], 8, 8, 32));
        kq_material3d_setcompression(kq_base_getnamedbitmapmaterial3d(level, stored[i]), static_cast<int>(i) == compressed ? 1 : 0);
    }
    return level;
}

TEST_F(DatagenWorldTest, AFixtureLevelBreakingARuleFailsTheCheck)
{
    const std::vector<const char*> room = {"Aire_Bordure", "Aire_Dalle", "Aire_Tapis", "Orvalis_Plancher", "Shadow"};
    const std::vector<const char*> pictures = {"Font_BorisBlackBloxx", "Font_FrutigerLinotype", "GUI_Common"};
    const datagen_tlevelneeds needs{"levels/Fixture_wii.wld", {"Font_BorisBlackBloxx", "Font_FrutigerLinotype", "GUI_Common"}, true};
    const struct {
        std::vector<const char*> materials, stored;
        int compressed;
        std::string error;
    } cases[] = {
        {room, pictures, -1, ""},
        {{"Aire_Bordure", "Aire_Dalle", "Aire_Tapis", "Orvalis_Plancher", "Shadow", "GUI_Common"}, pictures, -1,
         "levels/Fixture_wii.wld: world material GUI_Common has a stored picture's name"},
        {{"Aire_Bordure", "Aire_Dalle", "Aire_Tapis", "Orvalis_Plancher"}, pictures, -1, "levels/Fixture_wii.wld: no world material Shadow"},
        {room, {"Font_BorisBlackBloxx", "Font_FrutigerLinotype"}, -1, "levels/Fixture_wii.wld: no stored picture GUI_Common"},
        {room, pictures, 2, "levels/Fixture_wii.wld: stored picture GUI_Common is compressed"},
        {{"Aire_Tapis", "Orvalis_Plancher", "Shadow", "Abat_Jour"}, pictures, -1,
         "levels/Fixture_wii.wld: installed material 2 is Font_BorisBlackBloxx, not a floor"},
    };
    for (const auto& c : cases) {
        kq_tbase* level = fixturelevel(c.materials, c.stored, c.compressed);
        std::vector<std::string> errors;
        datagen_levels_check(level, needs, errors);
        kq_base_free(level);
        EXPECT_EQ(errors, c.error.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.error});
    }
}

// A heap is exhausted by the charge that passes its size, reported once; the other heap is apart.
TEST_F(DatagenWorldTest, TheBudgetFailsOnTheChargeThatPassesAHeap)
{
    datagen_tbudget budget;
    budget.minigame = "Room";
    budget.heaps[0].size = 100, budget.heaps[1].size = 200;
    const struct {
        int heap;
        const char* what;
        uint64_t bytes;
        std::vector<std::string> errors;
    } charges[] = {
        {1, "a", 150, {}},
        {1, "b", 50, {}},
        {1, "c", 1, {"Room: MEM2 exhausted by c: 201 bytes of 200"}},
        {1, "d", 10, {}},
        {0, "e", 101, {"Room: MEM1 exhausted by e: 101 bytes of 100"}},
    };
    for (const auto& c : charges) {
        std::vector<std::string> errors;
        datagen_budget_charge(budget, c.heap, c.what, c.bytes, errors);
        EXPECT_EQ(errors, c.errors) << c.what;
    }
    EXPECT_EQ(budget.heaps[0].highwater, 101u);
    EXPECT_EQ(budget.heaps[1].highwater, 211u);
}

// The contemporary room of the pack fits the driver's heaps; each 2048 x 2048 picture added to its
// level takes its bytes twice from the second heap (stored, then copied into a world material at
// install), and the second such picture exhausts it.
TEST_F(DatagenWorldTest, LargePicturesAddedToARoomExhaustItsSecondHeap)
{
    constexpr uint64_t PICTUREBYTES = uint64_t{2048} * 2048 * 4;
    constexpr char LEVEL[] = "levels/Contemporary_wii.wld";
    kq_filevirtual_install();
    std::string error;
    kq_tfilevirtual* mounted = datagen_validate_mount(KQ_DATA_OUT "/Pelvora.dat", error);
    ASSERT_NE(mounted, nullptr) << error;
    datagen_ttables tables;
    ASSERT_TRUE(datagen_tables_readfields(datagen_field_load, tables, error)) << error;
    const datagen_tconfig* room = nullptr;
    for (const datagen_tconfig& config : tables.minigames)
        if (config.path == "config/Workout/Contemporary.cfg") room = &config;
    ASSERT_NE(room, nullptr);
    std::vector<std::string> errors;
    const datagen_tbudget plain = datagen_budget_minigame(*room, tables, 0, errors);
    EXPECT_EQ(errors, std::vector<std::string>{});
    EXPECT_GT(plain.heaps[0].highwater, 0u);
    EXPECT_EQ(plain.heaps[1].size, 64u << 20);
    for (int added = 1; added <= 2; ++added) {
        kq_tbase* level = kq_base_load(LEVEL);
        ASSERT_NE(level, nullptr);
        for (int i = 0; i < added; ++i) kq_base_insertbitmap(level, kq_bitmap_create(("GUI_Huge" + std::to_string(i)).c_str(), 2048, 2048, 32));
        const std::string bytes = datagen_savedbytes([level](const char* name) { kq_base_save(level, name); });
        kq_base_free(level);
        kq_filememory_directinstall(LEVEL, bytes.data(), static_cast<int>(bytes.size()));
        errors.clear();
        const datagen_tbudget grown = datagen_budget_minigame(*room, tables, 0, errors);
        kq_filememory_uninstall(LEVEL);
        EXPECT_GE(grown.heaps[1].highwater, plain.heaps[1].highwater + 2 * PICTUREBYTES * static_cast<uint64_t>(added));
        EXPECT_LT(grown.heaps[0].highwater, plain.heaps[0].highwater + 65536) << "the pictures are not the models' heap's";
        if (added == 1) EXPECT_EQ(errors, std::vector<std::string>{});
        else {
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_EQ(errors[0].rfind("config/Workout/Contemporary.cfg: MEM2 exhausted by the world materials of the level's pictures", 0), 0u) << errors[0];
        }
    }
    kq_filevirtual_delete(mounted);
    kq_filememory_uninstall(DATAGEN_PACK_NAME);
    kq_filevirtual_uninstall();
}

} // namespace
