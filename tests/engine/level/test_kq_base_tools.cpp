// The level editor's tools: light reduction and scaling, picture reduction and import, and the
// status report.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/image/kq_bitmap.h"
#include "engine/scene/kq_light.h"
#include "engine/scene/kq_material3d.h"
#include "engine/scene/kq_obj3d.h"
#include "tests/engine/level/kq_level_fixture.h"

namespace {

// Only x is given, so the lights of a test lie along one line and the distance between two of them
// is simply the difference of their x values.
struct KqLightSpec {
    uint32_t flags;
    float x, radius;
    int red, green, blue;
};

class KqBaseTools : public KqLevelTest {
protected:
    // The names follow the number of lights already there, so they start again at l0 once the
    // level's lights have been freed. The tests recognise the survivors by these names.
    void addlights(std::initializer_list<KqLightSpec> lights)
    {
        for (const KqLightSpec& spec : lights) {
            kq_base_insertlight(level, ("l" + std::to_string(level->nblight)).c_str());
            // Looked up after the insertion, when `nblight` already counts the new light and its
            // index is one less.
            kq_tlight& light = level->light[level->nblight - 1];
            light.flags = spec.flags;
            light.firstposx = spec.x;
            light.radius = spec.radius;
            light.colorr = spec.red, light.colorg = spec.green, light.colorb = spec.blue;
        }
    }

    // Keeps the text of each console row and drops the number that comes with it, so the tests
    // compare wording and order only.
    std::vector<std::string> texts(const std::vector<std::pair<std::string, int>>& rows)
    {
        std::vector<std::string> lines;
        for (const auto& row : rows) lines.push_back(row.first);
        return lines;
    }
};

// The target is a goal and not a promise. Lights merge only with others of the same flags word,
// and only within reach, so the second and fourth cases end above it. Dark and empty lights are
// removed regardless, so the third case ends below it, with one light for a target of 2.
TEST_F(KqBaseTools, LightReductionMergesTheSmallestLightOfASharedFlagsWordIntoItsNearest)
{
    // In the first case l2 has the smallest radius, but no other light shares its flags. The
    // choice falls on l1, the smallest among those that do share, and it is merged into l0.
    const struct {
        const char* what;
        std::initializer_list<KqLightSpec> lights;
        int target;
        std::vector<std::string> left;
    } cases[] = {
        {"two share a flags word", {{1, 0, 50, 9, 9, 9}, {1, 100, 30, 9, 9, 9}, {2, 0, 10, 9, 9, 9}}, 2, {"l0", "l2"}},
        {"no flags word shared", {{1, 0, 50, 9, 9, 9}, {2, 100, 30, 9, 9, 9}, {4, 0, 10, 9, 9, 9}}, 2,
         {"l0", "l1", "l2"}},
        {"dark and empty lights go", {{1, 0, 50, 0, 0, 0}, {1, 0, 0, 9, 9, 9}, {1, 0, 20, 9, 0, 0}}, 2, {"l2"}},
        {"too far apart", {{1, 0, 50, 9, 9, 9}, {1, 400000, 30, 9, 9, 9}}, 1, {"l0", "l1"}},
        {"target 0 frees all", {{1, 0, 50, 9, 9, 9}}, 0, {}},
    };
    for (const auto& c : cases) {
        kq_base_freelight(level);
        addlights(c.lights);
        kq_base_optimizelight(level, c.target, 1.0f);
        std::vector<std::string> left;
        for (int i = 0; i < level->nblight; ++i) left.emplace_back(level->light[i].name);
        EXPECT_EQ(left, c.left) << c.what;
    }
}

// Volume goes with the cube of the radius, so radii 1 and 2 weigh 1 and 8. Red becomes 255 * 1 / 9
// = 28 and blue 255 * 8 / 9 = 226, both cut down to whole numbers. The larger light survives.
TEST_F(KqBaseTools, MergedColoursAreWeightedByVolumeAndTheRadiusGrowsByTheClampedFactor)
{
    // The expected radii are the larger one plus the smaller one divided by the factor, with the
    // factor held between 1 and 8: 0.5 counts as 1 and gives 2 + 1 = 3, 2 gives 2 + 0.5 = 2.5, and
    // 20 counts as 8 and gives 2 + 0.125 = 2.125.
    const struct {
        float factor, radius;
    } cases[] = {{0.5f, 3.0f}, {2.0f, 2.5f}, {20.0f, 2.125f}};
    for (const auto& c : cases) {
        kq_base_freelight(level);
        addlights({{1, 0, 1, 255, 0, 0}, {1, 10, 2, 0, 0, 255}});
        kq_base_optimizelight(level, 1, c.factor);
        ASSERT_EQ(level->nblight, 1);
        const kq_tlight& merged = level->light[0];
        EXPECT_STREQ(merged.name, "l1");
        EXPECT_EQ(merged.colorr, 28);
        EXPECT_EQ(merged.colorg, 0);
        EXPECT_EQ(merged.colorb, 226);
        EXPECT_FLOAT_EQ(merged.radius, c.radius) << c.factor;
    }
}

TEST_F(KqBaseTools, ScalingMultipliesEveryRadius)
{
    // The lights have different flags words because scaling, unlike merging, takes no notice of
    // them.
    addlights({{1, 0, 10, 9, 9, 9}, {2, 0, 3, 9, 9, 9}});
    kq_base_scalelight(level, 1.5f);
    EXPECT_EQ(level->light[0].radius, 15.0f);
    EXPECT_EQ(level->light[1].radius, 4.5f);
}

TEST_F(KqBaseTools, PictureReductionResizesAndReducesColoursOnlyBelow256)
{
    // Makes the same picture anew on each call, one for the level and one for the expected result.
    // The multiples of the step outgrow 24 bits towards the end, but they only run into the top
    // byte, which is already all ones, so alpha stays full.
    const auto picture = [] {
        kq_tbitmap* made = kq_bitmap_create("tex", 32, 32, 32);
        for (int i = 0; i < 32 * 32; ++i)
            kq_bitmap_setrawpixel(made, i % 32, i / 32, 0xFF000000u | uint32_t(i * 0x030507));
        return made;
    };
    // 256 must leave the colours alone and 4 must limit them. The expected picture is made with
    // the same steps in the same order, resizing first, since resizing after the limit could bring
    // in new colours.
    for (int colors : {256, 4}) {
        // Drops the picture of the round before, so that index 0 is the one inserted next.
        kq_base_freebitmap(level);
        kq_base_insertbitmap(level, picture());
        kq_tbitmap* expected = kq_bitmap_changesize(picture(), 16, 16);
        if (colors < 256) kq_bitmap_limitcolor(expected, colors);
        kq_material3d_checkbitmap(expected, 1);
        consolerows([&] { kq_base_optimizetexture(level, 16, colors); });
        kq_tbitmap* reduced = kq_base_getindexedbitmap(level, 0);
        EXPECT_EQ(kq_bitmap_getsizex(reduced), 16);
        // Compared with the expected picture and not with a fixed depth, because the steps above
        // may change how many bits a pixel takes.
        EXPECT_EQ(kq_bitmap_getbitpixel(reduced), kq_bitmap_getbitpixel(expected)) << colors;
        int differing = 0;
        for (int i = 0; i < 16 * 16; ++i)
            differing += kq_bitmap_getrawpixel(reduced, i % 16, i / 16) != kq_bitmap_getrawpixel(expected, i % 16, i / 16);
        EXPECT_EQ(differing, 0) << colors;
        // Only the expected picture belongs to the test; the reduced one stays in the level.
        kq_bitmap_free(expected);
    }
}

TEST_F(KqBaseTools, PictureImportWarnsOfMissingFilesAndOpensNoNameLeavingTheFolder)
{
    kq_base_insertbitmap(level, kq_bitmap_create("secret", 2, 2, 32));
    kq_base_insertbitmap(level, kq_bitmap_create("gone", 2, 2, 32));
    kq_tbitmap* kept = kq_base_getindexedbitmap(level, 0);
    // A name that climbs out of the folder must get the same warning as a file that is not there,
    // and the picture already loaded must stay, which the pointer comparison at the end checks.
    kq_bitmap_setname(kept, "../secret");
    // The world's own material holds its placeholder picture.
    const std::string placeholder = kq_bitmap_getname(kq_world3d_getindexedmaterial3d(level->world3d, 0)->bitmap);
    // The world's materials come first and announce each picture before the warning; the level's
    // own pictures get the warning alone. The comparison fixes both the wording and the order.
    const auto lines = texts(consolerows([&] { kq_base_importtexture(level, "tex"); }));
    EXPECT_EQ(lines, (std::vector<std::string>{"Importing world3d textures...", "Importing texture: tex/" + placeholder,
                                               "Warning, file not found: tex/" + placeholder,
                                               "Importing base textures...", "Warning, file not found: tex/../secret",
                                               "Warning, file not found: tex/gone"}));
    EXPECT_EQ(kq_base_getindexedbitmap(level, 0), kept) << "left as it was";
}

// With the argument 4, the animation of 6 frames is reduced while those of 2 and 4 frames are
// refused with a warning. The number in the warning is the animation's index within its skin: 1
// for coach, whose first animation was accepted, and 0 for ball.
TEST_F(KqBaseTools, AnimationReductionHalvesTheSpeedsOfTheSkinsItReduced)
{
    // Keys in a line: the reduction keeps the ends.
    const auto walk = [this](int frames) { return bodyscene({{"Arm", 0.0f, 0.0f}, {"Hand", 1.0f, 1.0f}}, frames); };
    // One reduced animation is enough to halve a skin's speeds, and they are halved once: coach
    // goes from 4096 to 2048 although its second animation was refused. Ball had nothing reduced
    // and keeps 4096.
    const struct {
        const char* name;
        std::vector<int> frames;
        int speed;
    } models[] = {{"coach", {6, 2}, 2048}, {"ball", {4}, 4096}};
    for (const auto& m : models) {
        kq_base_insertmodel(level, m.name);
        kq_tskin* skin = kq_skin_new();
        kq_skin_setscn3d(level->world3d, skin, bodyscene({{"Arm"}, {"Hand", 1.0f}}));
        for (int frames : m.frames) {
            kq_tscn3d* animation = walk(frames);
            kq_skin_insertanim(skin, animation, "walk");
            // The scene is freed right after the insertion, so the test relies on the skin holding
            // its own data from then on.
            kq_scn3d_free(animation);
        }
        kq_tscn3d* scene = skin->scn3d[0];
        scene->cameraspeed = scene->quaternspeed = scene->morphspeed = 4096;
        // The skin is attached directly to the model just inserted, which is the last one in the
        // array.
        level->model[level->nbmodel - 1].skin = skin;
    }
    const auto lines = texts(consolerows([this] { kq_base_optimizeanim(level, 4); }));
    EXPECT_EQ(lines, (std::vector<std::string>{"Optimizing model animation...", "Optimizing model animation: coach",
                                               "Warning, invalid animation optimization found: 1",
                                               "Optimizing model animation: ball",
                                               "Warning, invalid animation optimization found: 0", "Operation done"}));
    for (int i = 0; i < 2; ++i) {
        const kq_tscn3d* scene = level->model[i].skin->scn3d[0];
        EXPECT_EQ(scene->cameraspeed, models[i].speed) << models[i].name;
        EXPECT_EQ(scene->quaternspeed, models[i].speed) << models[i].name;
        EXPECT_EQ(scene->morphspeed, models[i].speed) << models[i].name;
    }
    EXPECT_LT(level->model[0].skin->anim[0].size, 6) << "the long animation lost keys";
}

TEST_F(KqBaseTools, TheStatusReportCountsTheLevel)
{
    // Without a level the report is a single line, and nothing else may be read or printed.
    EXPECT_EQ(texts(consolerows([] { kq_base_printstatus(nullptr); })), std::vector<std::string>{"No base in memory"});
    kq_base_setname(level, "Golf");
    addmodels({"coach", "ball"});
    kq_tskin* skin = kq_skin_new();
    kq_skin_setscn3d(level->world3d, skin, bodyscene({{"Head"}, {"Hand", 2.0f}}, 3));
    // Only the first model gets a skin. The actor using the second one counts as an actor but adds
    // no objects, faces or points.
    level->model[0].skin = skin;
    addactor("anna", 0);
    addactor("bob", 0);
    addactor("ball", 1);
    addlights({{1, 0, 10, 9, 9, 9}});
    kq_base_insertshadow(level, "sector_null", "");
    // The world's sectors count once, the skinned model's body once per actor.
    struct Totals {
        int objects = 0, faces = 0, triangles = 0, points = 0, quaterns = 0;
        // `times` is how often the scene is counted: 1 for a sector and 2 for the skin, which two
        // actors use. Taking the totals from the scenes themselves keeps the test independent of
        // what the fixture's world contains.
        void add(kq_tscn3d* scene, int times)
        {
            for (int i = 0; i < scene->nbobj3d; ++i) {
                kq_tobj3d* object = &scene->obj3d[i];
                objects += times, faces += times * object->nbface, points += times * object->nbpoint;
                // Triangles are asked for per object and not assumed to equal the number of faces.
                triangles += times * kq_obj3d_getnbtriangle(object), quaterns += times * object->nbquatern;
            }
        }
    } totals;
    for (int i = 0; i < level->world3d->nbsector; ++i) totals.add(level->world3d->sector[i].scene, 1);
    totals.add(skin->scn3d[0], 2);
    // The skin has two objects and is counted twice, which makes 4. A larger total proves that the
    // world's sectors contribute too; otherwise the lines below could match without testing that
    // part.
    ASSERT_GT(totals.objects, 4);
    // Joins a label and a number with nothing between them, so the labels have to match the report
    // letter for letter, including their spelling.
    const auto n = [](const char* label, int value) { return label + std::to_string(value); };
    const auto lines = texts(consolerows([this] { kq_base_printstatus(level); }));
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "Base status", "-----------", "Base name:Golf",
                         n("Nb textures:", kq_world3d_getnbmaterial3d(level->world3d)),
                         n("Total objects:", totals.objects), n("Total faces:", totals.faces),
                         n("Total triangles:", totals.triangles), n("Total vertexs:", totals.points),
                         n("Total quatern animation keys:", totals.quaterns), n("Total morph animation keys:", 0),
                         n("Nb sector:", level->world3d->nbsector), n("Nb model:", 2), n("Nb actor:", 3),
                         n("Nb light:", 1), n("Nb shadow:", 1), n("Nb pathfind:", 0), n("Nb pathfind node:", 0),
                         n("Nb path:", 0), n("Nb path key:", 0)}));
}

} // namespace
