// Whole-scene tools: the clean-up check and its placeholder picture, render modes against their
// materials, face octrees and their item callback, the object order (also against the literal
// exchange sort), the deep copy, welding with its progress and scaling.
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/kq_sys.h"
#include "engine/files/kq_field.h"
#include "engine/toolkit/kq_winbox_progress.h"
#include "tests/engine/scene/kq_scn3d_edit_fixture.h"
#include "tests/support/kq_octreeref.h"
#include "tests/support/kq_printed.h"
#include "tests/support/kq_scn3d_reference.h"

namespace {

// Adds a helper for objects with many faces to the edit fixture, whose scene, obj() and add
// functions the tests work on.
class KqScn3dTools : public KqScn3dEditTest {
protected:
    // A row of 40 small triangles: enough faces for an octree of several levels.
    void addrow(int object)
    {
        // The triangles start 1 apart and are 0.5 wide, so they don't overlap and the row runs
        // from x = 0 to 39.5.
        for (int i = 0; i < 40; ++i) {
            const float x = static_cast<float>(i);
            addface(object, 0, KQ_RENDER_MAP, {{x, 0, 0}, {x + 0.5f, 0, 0}, {x, 0.5f, 0}});
        }
    }
};

// Kept at file level because the observer is a plain function without a context argument. It
// outlives a test, so a test must clear it before recording.
std::vector<int> progress_values;
void record_progress(const char*, int value) { progress_values.push_back(value); }

// With one material at index 0 and slots 1, 1, -4 and 5, the material counts as unused and goes.
// The check then has to supply a picture of its own and point the slots at it.
TEST_F(KqScn3dTools, CheckAddsTheNullPictureWhenNoMaterialIsLeft)
{
    addmaterial("unused");
    const int object = addquadobject();
    const int32_t outside[4] = {1, 1, -4, 5};  // no slot names material 0
    std::memcpy(obj(object)->face[0].material, outside, sizeof outside);
    kq_scn3d_check(scene);
    // The count is 1 before and after the check; the picture's name below shows that it is a
    // different material.
    ASSERT_EQ(kq_scn3d_getnbmaterial3d(scene), 1);
    kq_tbitmap* picture = scene->material[0].bitmap;
    EXPECT_STREQ(kq_bitmap_getname(picture), "Nullpicture");
    ASSERT_EQ(picture->bitpixel, 8);
    ASSERT_EQ(picture->sizex, 8);
    ASSERT_EQ(picture->sizey, 8);
    // The largest pixel is 4 * 7 * 7 = 196, so the pattern fits a byte without wrapping.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(picture->picture[y * 8 + x], 4 * x * y) << x << ", " << y;
    // Samples six entries, 0 to 255 in steps of 51. The last one gives 128 + 127 = 255, so the
    // third byte doesn't overflow either.
    for (int n = 0; n < 256; n += 51) {
        const uint8_t expected[4] = {static_cast<uint8_t>(n), 0, static_cast<uint8_t>(128 + n / 2), 0};
        EXPECT_EQ(std::memcmp(&picture->palette[n * 4], expected, 4), 0) << n;
    }
    const int32_t zeros[4] = {};
    // All four slots are reset, the negative one and those past the end alike.
    EXPECT_EQ(std::memcmp(obj(object)->face[0].material, zeros, sizeof zeros), 0);
}

TEST_F(KqScn3dTools, CheckBringsFacesIntoRangeAndDropsEmptyObjects)
{
    // Four materials make 3 the highest valid index. Face 0 names each of them below, since the
    // check drops unused materials and the limit would move with them.
    for (const char* name : {"a", "b", "c", "d"}) addmaterial(name);
    // Two empty objects in a row: a removal loop that steps on after a deletion would skip the
    // second, which has moved into the freed place.
    kq_scn3d_insertobj3d(scene, "empty", 0, 0, 0);
    kq_scn3d_insertobj3d(scene, "empty too", 0, 0, 0);
    const int object = addquadobject(0, KQ_RENDER_MAP);
    addface(object, 1, KQ_RENDER_MAP);
    addface(object, 2, KQ_RENDER_MAP);
    addface(object, 3, KQ_RENDER_MAP);
    kq_tobj3d* o = obj(object);
    for (int c = 0; c < 4; ++c) o->face[0].material[c] = c;  // every material in use
    // Channel counts are held to 1..4, so 0 becomes 1 and 7 becomes 4.
    o->face[0].nbchannel = 0;
    o->face[1].nbchannel = 7;
    // Slots past the end go to the last material, 9 to 3, and negative ones to the first, -3 to 0.
    for (int32_t& slot : o->face[2].material) slot = 9;
    for (int32_t& slot : o->face[3].material) slot = -3;
    o->face[0].render[0] = 30;  // a mode no renderer knows
    // Channel 3 lies beyond this face's channel count, yet its mode is corrected too.
    o->face[0].render[3] = 200;
    o->face[1].render[0] = KQ_RENDER_MAPTRANS;
    kq_scn3d_check(scene);
    ASSERT_EQ(scene->nbobj3d, 1) << "both empty objects go";
    // Looked up again because the object has moved from index 2 to index 0, so the earlier pointer
    // no longer stands for it.
    o = obj(0);
    EXPECT_EQ(o->face[0].nbchannel, 1);
    EXPECT_EQ(o->face[1].nbchannel, 4);
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(o->face[2].material[c], 3) << c;
        EXPECT_EQ(o->face[3].material[c], 0) << c;
    }
    EXPECT_EQ(o->face[0].render[0], KQ_RENDER_MAP);
    EXPECT_EQ(o->face[0].render[3], KQ_RENDER_MAP);
    // The blended flag follows the mode of channel 0 after correction: clear for the plain map,
    // set for the translucent one.
    EXPECT_EQ(o->face[0].flags & KQ_OBJ3DFACE_BLENDED, 0u);
    EXPECT_EQ(o->face[1].flags & KQ_OBJ3DFACE_BLENDED, KQ_OBJ3DFACE_BLENDED);
    // The root list must follow the removals as well, naming the one remaining object by its new
    // index.
    EXPECT_EQ(scene->nbroot, 1);
    EXPECT_EQ(scene->root[0], 0);
}

// The plain object has normals but no flag that asks for them, so they are dropped. The
// environment-mapped one keeps its normals, with their number brought back in line with its
// points.
TEST_F(KqScn3dTools, CheckKeepsNormalsOnlyWhereAFlagNeedsThem)
{
    const int plain = addquadobject(), lit = addquadobject();
    kq_obj3d_makenormpts(obj(plain));
    kq_obj3d_setenvmap(obj(lit));
    kq_obj3d_makenormpts(obj(lit));
    kq_obj3d_insertpoint(obj(lit), 5, 5, 5);  // the normal count no longer matches
    // The second pass shows that the result is stable: normals don't come back on the plain object
    // or vanish from the lit one.
    for (int pass = 0; pass < 2; ++pass) {
        kq_scn3d_check(scene);
        EXPECT_EQ(obj(plain)->nbnormal, 0) << pass;
        EXPECT_EQ(obj(lit)->nbnormal, obj(lit)->nbpoint) << pass;
    }
}

TEST_F(KqScn3dTools, CheckDropsTheOctreesOfMovingObjects)
{
    addmaterial("m");
    const int still = addquadobject(), keyed = addquadobject(), morphed = addquadobject();
    for (int object : {still, keyed, morphed}) addrow(object);
    kq_scn3d_check(scene);
    kq_scn3d_insertoctree(scene);
    // All three start with an octree; without this the zero counts below would prove nothing.
    for (int i : {still, keyed, morphed}) ASSERT_GT(obj(i)->octree.nbnode, 0) << i;
    const kq_teng3dquatern key{};
    kq_obj3d_insertquaternanim(obj(keyed), 0, &key);
    kq_obj3d_insertmorphanim(obj(morphed), 0);
    // The octree was built from the faces where they stood, so an object with a key or a morph
    // frame loses it, while the still object keeps its own.
    kq_scn3d_check(scene);
    EXPECT_GT(obj(still)->octree.nbnode, 0);
    EXPECT_EQ(obj(keyed)->octree.nbnode, 0);
    EXPECT_EQ(obj(morphed)->octree.nbnode, 0);
    // One key in one object and one morph frame in another give 1, not 2: the counts aren't added
    // up over the scene.
    EXPECT_EQ(kq_scn3d_getnbmaxanim(scene), 1);
    kq_scn3d_insertoctree(scene);
    EXPECT_EQ(obj(keyed)->octree.nbnode, 0) << "no octree for keys or morph frames";
    kq_scn3d_deleteoctree(scene);
    EXPECT_EQ(obj(still)->octree.nbnode, 0);
}

TEST_F(KqScn3dTools, OctreeDepthComesFromTheSystemField)
{
    addmaterial("m");
    const int object = addquadobject();
    addrow(object);
    kq_scn3d_check(scene);
    kq_tobj3d* o = obj(object);
    // Builds the tree straight from the face callback with a known depth, for comparison with what
    // the scene call stored. The sphere centre is relative to the object, so the position is
    // added. The tree is freed here and just its level and node counts are returned.
    auto direct = [&](float depth) {
        kq_toctree* tree = kq_octree_new(kq_scn3d_insertoctreecallback, o, o->posx + o->spherex, o->posy + o->spherey,
                                         o->posz + o->spherez, o->sizex, o->sizey, o->sizez, depth);
        const std::pair<int, int> shape{tree->nblevel, tree->nbnode};
        kq_octree_free(tree);
        return shape;
    };
    // No depth key has been set yet, and the result equals a build with depth 0.
    kq_scn3d_insertoctree(scene);
    EXPECT_EQ(std::make_pair(obj(object)->octree.nblevel, obj(object)->octree.nbnode), direct(0));
    use(
        [] {
            kq_sys_setfield(kq_field_new());
            kq_field_insertkey(kq_sys_getfield(), "kestrune_octreedepth", "5", "");
        },
        [] {
            // The field is freed first and then cleared from the system, so that no pointer to
            // freed memory stays behind for later tests.
            kq_field_free(kq_sys_getfield());
            kq_sys_setfield(nullptr);
        });
    // The same call now picks up the key and replaces the tree made above, so the setting is read
    // at each build.
    kq_scn3d_insertoctree(scene);
    EXPECT_EQ(std::make_pair(obj(object)->octree.nblevel, obj(object)->octree.nbnode), direct(5));
    // Guards the two comparisons: if both depths gave the same shape, they would pass even with
    // the key ignored.
    EXPECT_NE(direct(5), direct(0));
}

// The face callback measures a face from its corners in find mode and from its centre and extent
// in the others: the build, which asks the find mode only where the extents allow, still makes the
// plain form's tree on objects of random triangles.
TEST_F(KqScn3dTools, FaceOctreesMatchThePlainBuild)
{
    // A fixed seed gives the same sequence on each run, so a failing round can be repeated.
    std::mt19937 random(80);
    auto uniform = [&](float low, float high) { return std::uniform_real_distribution<float>(low, high)(random); };
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        kq_scn3d_insertobj3d(scene, "faces", uniform(-50, 50), uniform(-50, 50), 0.37f);
        for (int f = 0; f < 150; ++f) {
            const float x = uniform(-30.3f, 30.7f), y = uniform(-20.1f, 20.9f), z = uniform(-9.7f, 9.3f);
            // Every ninth triangle reaches up to 12, the others 1.3. The large ones, 17 of 150,
            // fit few small cells, so the tree has to keep faces at different levels.
            const float reach = f % 9 == 0 ? 12.0f : 1.3f;
            addface(round, 0, KQ_RENDER_MAP,
                    {{x, y, z},
                     {x + uniform(0, reach), y + uniform(-reach, reach), z + uniform(-reach, reach)},
                     {x + uniform(-reach, reach), y + uniform(0, reach), z}});
        }
        kq_scn3d_check(scene);
        // Each round adds one object with faces, which the check doesn't drop, so the round number
        // is also the object's index.
        kq_tobj3d* o = obj(round);
        const float centre[3] = {o->posx + o->spherex, o->posy + o->spherey, o->posz + o->spherez};
        kq_toctree* engine = kq_octree_new(kq_scn3d_insertoctreecallback, o, centre[0], centre[1], centre[2], o->sizex,
                                           o->sizey, o->sizez, 0.5f);
        const auto plain = kq_reference_octreenew(kq_scn3d_insertoctreecallback, o, centre[0], centre[1], centre[2],
                                                  o->sizex, o->sizey, o->sizez, 0.5f);
        ASSERT_NE(engine, nullptr);
        // Both builds get the same object, centre, sizes and depth, so a difference can come only
        // from the way the tree is built.
        kq_reference_expectsametree(engine, plain);
        kq_octree_free(engine);
    }
}

// In find mode e1 to e3 go in as limits and the last three arguments are the point measured from.
// The search starts at index and returns the first face that fits. The centre and extent modes
// measure the face at index instead, and ignore the limits.
TEST_F(KqScn3dTools, OctreeCallbackFindsFacesWithinTheExtents)
{
    kq_scn3d_insertobj3d(scene, "faces", 10, 0, 0);
    addface(0, 0, KQ_RENDER_MAP, {{0, 0, 0}, {4, 0, 0}, {0, 2, 0}});  // box 10..14, 0..2
    addface(0, 0, KQ_RENDER_MAP, {{0, 0, 0}, {1, 0, 0}, {0, 1, 1}});  // box 10..11, 0..1, 0..1
    float e1 = 4, e2 = 2, e3 = 0, radius = 0;
    int32_t index = 0;
    kq_tobj3d* o = obj(0);
    EXPECT_EQ(kq_scn3d_insertoctreecallback(&e1, &e2, &e3, &radius, &index, o, KQ_OCTREE_FIND, 10, 0, 0), &o->face[0])
        << "extents equal to the limits fit";
    // The radius comes from the extents, sqrt(4 * 4 + 2 * 2), about 4.47. The farthest corner is
    // just 4 away.
    EXPECT_FLOAT_EQ(radius, std::sqrt(20.0f));
    // The limits are set anew before each search because the callback writes the face's own
    // extents over them. Face 0 needs 4 on x and fails the limit of 3, so the search goes on to
    // face 1, which needs 1, 1, 1.
    e1 = 3, e2 = 3, e3 = 3, index = 0;
    EXPECT_EQ(kq_scn3d_insertoctreecallback(&e1, &e2, &e3, &radius, &index, o, KQ_OCTREE_FIND, 10, 0, 0), &o->face[1]);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(e3, 1.0f);
    // Face 1 still needs 1 on x, more than 0.5, so the search runs out of faces and gives null.
    e1 = 0.5f, e2 = 3, e3 = 3, index = 0;
    EXPECT_EQ(kq_scn3d_insertoctreecallback(&e1, &e2, &e3, &radius, &index, o, KQ_OCTREE_FIND, 10, 0, 0), nullptr);
    index = 0;
    EXPECT_EQ(kq_scn3d_insertoctreecallback(&e1, &e2, &e3, &radius, &index, o, KQ_OCTREE_CENTRE, 0, 0, 0), &o->face[0]);
    // The middle of the box 10..14, 0..2, 0..0, with the object's position included.
    EXPECT_EQ(std::vector<float>({e1, e2, e3}), std::vector<float>({12, 1, 0}));
    EXPECT_EQ(kq_scn3d_insertoctreecallback(&e1, &e2, &e3, &radius, &index, o, KQ_OCTREE_EXTENT, 0, 0, 0), &o->face[0]);
    // Half the sides of that box, 4, 2 and 0; the radius is then sqrt(4 + 1).
    EXPECT_EQ(std::vector<float>({e1, e2, e3}), std::vector<float>({2, 1, 0}));
    EXPECT_FLOAT_EQ(radius, std::sqrt(5.0f));
    EXPECT_EQ(kq_scn3d_insertoctreecallback(&e1, &e2, &e3, nullptr, &index, o, KQ_OCTREE_FIND, 0, 0, 0), nullptr);
    EXPECT_EQ(kq_scn3d_insertoctreecallback(&e1, &e2, &e3, &radius, &index, o, 3, 0, 0, 0), nullptr);
    // The object has faces 0 and 1, so index 2 is the first past the end. The null tells the
    // caller that there are no more faces.
    index = 2;
    EXPECT_EQ(kq_scn3d_insertoctreecallback(&e1, &e2, &e3, &radius, &index, o, KQ_OCTREE_CENTRE, 0, 0, 0), nullptr);
}

TEST_F(KqScn3dTools, CleanupCorrectsModesTheMaterialsCannotUse)
{
    // One face's setting: its mode and colour alpha, whether its picture has alpha, and the mode
    // it should end up with.
    struct Case {
        int mode, alpha;
        bool picturealpha;
        int expected;
    };
    // The translucent modes go by the colour alone and fall back to the plain map at alpha 255.
    // The binary modes need alpha in the picture. The alpha modes stay if the picture has alpha;
    // otherwise they become translucent below 255 and plain at 255. The gouraud forms follow the
    // same rules. Eight of the fifteen rows change.
    const Case cases[] = {
        {KQ_RENDER_MAPTRANS, 255, true, KQ_RENDER_MAP},          {KQ_RENDER_MAPTRANS, 200, false, KQ_RENDER_MAPTRANS},
        {KQ_RENDER_GOURMAPTRANS, 255, true, KQ_RENDER_GOURMAP},  {KQ_RENDER_GOURMAPTRANS, 254, false, KQ_RENDER_GOURMAPTRANS},
        {KQ_RENDER_MAPBINARY, 100, false, KQ_RENDER_MAP},        {KQ_RENDER_MAPBINARY, 100, true, KQ_RENDER_MAPBINARY},
        {KQ_RENDER_MAPALPHA, 255, false, KQ_RENDER_MAP},         {KQ_RENDER_MAPALPHA, 200, false, KQ_RENDER_MAPTRANS},
        {KQ_RENDER_MAPALPHA, 200, true, KQ_RENDER_MAPALPHA},     {KQ_RENDER_GOURMAPBINARY, 0, false, KQ_RENDER_GOURMAP},
        {KQ_RENDER_GOURMAPBINARY, 0, true, KQ_RENDER_GOURMAPBINARY},
        {KQ_RENDER_GOURMAPALPHA, 255, false, KQ_RENDER_GOURMAP}, {KQ_RENDER_GOURMAPALPHA, 9, false, KQ_RENDER_GOURMAPTRANS},
        {KQ_RENDER_GOURMAPALPHA, 9, true, KQ_RENDER_GOURMAPALPHA}, {KQ_RENDER_MAP, 0, false, KQ_RENDER_MAP},
    };
    addmaterial("opaque");
    addmaterial("seethrough");
    kq_tbitmap* alphapicture = scene->material[1].bitmap;
    for (int i = 0; i < alphapicture->size; i += 4) alphapicture->picture[i] = 128;
    // The premise of the table: material 1 has a picture with alpha, material 0 one without.
    ASSERT_NE(kq_bitmap_isalphapresent(alphapicture), 0);
    ASSERT_EQ(kq_bitmap_isalphapresent(scene->material[0].bitmap), 0);
    kq_scn3d_insertobj3d(scene, "faces", 0, 0, 0);
    int expectedcount = 0;
    for (const Case& c : cases) {
        addface(0, c.picturealpha ? 1 : 0, KQ_RENDER_MAP);
        kq_tobj3dface& face = obj(0)->face[obj(0)->nbface - 1];
        // Channel 2 is used so that the correction is seen to reach past the first channel.
        face.render[2] = static_cast<uint8_t>(c.mode);
        face.color[2][KQ_ENG3D_ALPHA] = static_cast<uint8_t>(c.alpha);
        face.material[2] = c.picturealpha ? 1 : 0;
        expectedcount += c.mode != c.expected;
    }
    const std::string printed = kq_printed([&] { kq_scn3d_cleanupfacematerial(scene); });
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(obj(0)->face[i].render[2], cases[i].expected) << "case " << i;
    EXPECT_EQ(printed, "Cleaning face materials...\nNumber of face error found:" + std::to_string(expectedcount) + "\n");
    // Channel 0's change recomputes the blended flag.
    obj(0)->face[0].render[0] = KQ_RENDER_MAPTRANS;
    // The first run's results need no more correction, so the second run finds just this one face.
    // With its mode back to plain, the flag set here must go.
    obj(0)->face[0].flags |= KQ_OBJ3DFACE_BLENDED;
    EXPECT_EQ(kq_printed([&] { kq_scn3d_cleanupfacematerial(scene); }),
              "Cleaning face materials...\nNumber of face error found:1\n");
    EXPECT_EQ(obj(0)->face[0].flags & KQ_OBJ3DFACE_BLENDED, 0u);
}

// By first material the order 2, 0, 1 becomes 0, 1, 2, and the object without faces stays last.
// Parents are stored as indices, so they must be renumbered: "object1" moves to 0 and its parent
// "object0" to 2, while "no faces" stays at 3 and its parent moves from 2 to 1.
TEST_F(KqScn3dTools, SortOrdersObjectsByMaterialAndTheHierarchyFollows)
{
    for (const char* name : {"m0", "m1", "m2"}) addmaterial(name);
    addquadobject(2);
    addquadobject(0);
    addquadobject(1);
    kq_scn3d_insertobj3d(scene, "no faces", 0, 0, 0);
    kq_scn3d_linkobj3d(scene, 1, 0);  // "object1" (material 0) under "object0" (material 2)
    kq_scn3d_linkobj3d(scene, 3, 2);
    kq_scn3d_sortobj3d(scene);
    const char* names[] = {"object1", "object2", "object0", "no faces"};
    for (int i = 0; i < 4; ++i) EXPECT_STREQ(obj(i)->name, names[i]) << i;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(obj(i)->face[0].material[0], i);
    EXPECT_EQ(kq_scn3d_getobj3dparent(scene, 0), 2);
    EXPECT_EQ(kq_scn3d_getobj3dparent(scene, 3), 1);
    expecthierarchy("sorted");
    // The back pointer to the scene must survive the move.
    EXPECT_EQ(obj(2)->scene, scene);
}

TEST_F(KqScn3dTools, SortEqualsTheLiteralExchangeSort)
{
    for (unsigned round = 0; round < 20; ++round) {
        // The builder runs once for each of the two scenes with the same random sequence, so they
        // start out equal and can be sorted by the two forms.
        const auto built = buildtwice(round, [this, round](std::mt19937& random) {
            for (int o = 0; o < 60; ++o) {
                // About one object in ten has no faces, which puts objects without a sort key
                // among the others. Either branch adds exactly one object, so there are 60 in the
                // end.
                if (random() % 10 == 0) {
                    kq_scn3d_insertobj3d(scene, "bare", 0, 0, 0);
                    continue;
                }
                // From one key to fifteen: long runs of equal keys as well as short ones.
                const auto materials = 1 + round % 5, modes = 1 + round % 3;
                const int object = addquadobject(static_cast<int>(random() % materials), static_cast<int>(random() % modes));
                addface(object, static_cast<int>(random() % 5), static_cast<int>(random() % 3));
            }
            // The parent runs from -1 to 59, so some calls name no parent, and some may name the
            // object itself or its descendants. Both scenes get the same calls.
            for (int link = 0; link < 40; ++link)
                kq_scn3d_linkobj3d(scene, static_cast<int>(random() % 60), static_cast<int>(random() % 61) - 1);
        });
        kq_scn3d_sortobj3d(built[0]);
        kq_reference_sortobj3d(built[1]);
        ASSERT_EQ(built[0]->nbroot, built[1]->nbroot);
        for (int r = 0; r < built[0]->nbroot; ++r) EXPECT_EQ(built[0]->root[r], built[1]->root[r]) << round;
        // An exchange sort can change the order of objects with equal keys, so comparing place by
        // place also holds the engine to the order the literal form gives to ties.
        for (int o = 0; o < 60; ++o) {
            const kq_tobj3d &a = built[0]->obj3d[o], &b = built[1]->obj3d[o];
            EXPECT_STREQ(a.name, b.name) << round << ", object " << o;
            EXPECT_EQ(a.nbface, b.nbface) << round << ", object " << o;
            // Bare objects have no first face to compare.
            if (a.nbface > 0) {
                EXPECT_EQ(std::memcmp(&a.face[0], &b.face[0], sizeof a.face[0]), 0);
            }
            EXPECT_EQ(a.parent, b.parent) << round << ", object " << o;
            ASSERT_EQ(a.nbchild, b.nbchild) << round << ", object " << o;
            for (int c = 0; c < a.nbchild; ++c) EXPECT_EQ(a.child[c], b.child[c]);
        }
        // The two built scenes are separate from the fixture's own, so they are freed here, once
        // per round.
        for (kq_tscn3d* target : built) kq_scn3d_free(target);
    }
}

// Fills the scene with one of each kind of owned data, copies it, frees the source and reads the
// copy. Storage still shared between the two would by then be gone.
TEST_F(KqScn3dTools, ACopySharesNothingWithItsSource)
{
    addmaterial("m");
    const int object = addquadobject();
    addrow(object);
    kq_obj3d_setenvmap(obj(object));
    kq_scn3d_check(scene);
    kq_scn3d_insertoctree(scene);
    // Added after the octrees are built, so this object carries a key while object 0 keeps its
    // octree for the copy.
    const int keyed = addquadobject();
    const kq_teng3dquatern key{1, 2, 3, 0, 0, 0, 1};
    kq_obj3d_insertquaternanim(obj(keyed), 0, &key);
    scene->field = kq_field_new();
    kq_field_insertkey(scene->field, "k", "v", "");
    kq_obj3d_setfield(obj(object), kq_field_new());
    static int geometry;
    // Any address that isn't null will do: the test needs the source's handles set, to show that
    // the copy starts without them.
    scene->staticgeomhandle = scene->dynamicgeomhandle = &geometry;
    const kq_teng3dquatern camera{4, 5, 6, 0, 0, 0, 1};
    *static_cast<kq_teng3dquatern*>(kq_array_insertcelldebug(&scene->nbcamera, reinterpret_cast<void**>(&scene->camera),
                                                             sizeof camera, 0, "test", __LINE__)) = camera;
    kq_tscn3d* copy = kq_scn3d_copy(scene);
    // After the swap the fixture's scene is the copy, so obj() below reads from it, and the name
    // copy stands for the source.
    std::swap(copy, scene);
    kq_scn3d_free(copy);  // the source goes first
    kq_tobj3d* o = obj(0);
    EXPECT_EQ(scene->staticgeomhandle, nullptr);
    EXPECT_EQ(scene->dynamicgeomhandle, nullptr);
    EXPECT_EQ(scene->geom, nullptr);
    EXPECT_STREQ(kq_bitmap_getname(scene->material[0].bitmap), "m");
    // The object's back pointer must lead to the new scene, not to the freed one.
    EXPECT_EQ(o->scene, scene);
    EXPECT_EQ(o->pointsrc[2].x, 1.0f);
    EXPECT_EQ(obj(keyed)->quatern[0].px, 1.0f);
    EXPECT_EQ(o->nbnormal, o->nbpoint);
    EXPECT_GT(o->nbnormal, 0);
    EXPECT_GT(o->octree.nbnode, 0);
    EXPECT_EQ(scene->camera[0].pz, 6.0f);
    EXPECT_EQ(scene->root[0], 0);
    EXPECT_NE(o->field, nullptr);
    EXPECT_STREQ(kq_field_getnamedkeyvalue(scene->field, "k"), "v");
    // Copying no scene gives no scene.
    EXPECT_EQ(kq_scn3d_copy(nullptr), nullptr);
}

// The near triangle's corners 0.2, 1.1 and (1, 1.2) lie close to the quad's corners and are pulled
// onto them. The speck's sides of 0.1 shrink to a point, which leaves it without faces, and the
// object is dropped.
TEST_F(KqScn3dTools, WeldingSnapsThenWeldsAndDropsWhatDegenerates)
{
    progress_values.clear();
    kq_winbox_setprogressobserver(record_progress);
    addquadobject();
    kq_scn3d_insertobj3d(scene, "near", 0, 0, 0);
    addface(1, 0, KQ_RENDER_MAP, {{0.2f, 0, 0}, {1.1f, 0, 0}, {1, 1.2f, 0}});
    kq_scn3d_insertobj3d(scene, "speck", 50, 0, 0);
    addface(2, 0, KQ_RENDER_MAP, {{0, 0, 0}, {0.1f, 0, 0}, {0, 0.1f, 0}});
    kq_scn3d_weld(scene);
    // Removed before the first assertion, which could leave the test early with the observer still
    // set.
    kq_winbox_setprogressobserver(nullptr);
    ASSERT_EQ(scene->nbobj3d, 2) << "the speck welds into nothing";
    EXPECT_EQ(obj(1)->pointsrc[obj(1)->pointface[0].point].x, 0.0f) << "snapped onto the first object";
    // Two passes over three objects, a step being 128 / 3 rounded down: 128, 170, 213 for the
    // first and 0, 42, 85 for the second, then 256 at the end. The values aren't rising
    // throughout, and the three steps count the speck, which is still there at that time.
    EXPECT_EQ(progress_values, (std::vector<int>{128, 170, 213, 0, 42, 85, 256}));
}

TEST_F(KqScn3dTools, ScalingMovesPositionsAndKeepsNormals)
{
    const int object = addquadobject(0, KQ_RENDER_MAP, 3);
    kq_obj3d_makenormpts(obj(object));
    const kq_teng3dquatern key{1, 2, 3, 0, 0, 0, 1};
    kq_obj3d_insertquaternanim(obj(object), 0, &key);
    *static_cast<kq_teng3dquatern*>(kq_array_insertcelldebug(&scene->nbcamera, reinterpret_cast<void**>(&scene->camera),
                                                             sizeof key, 0, "test", __LINE__)) = key;
    scene->cameraposx = 7;
    // A copy taken before scaling, since the object's own array is what the call might change.
    const kq_tobj3dpoint normal = obj(object)->normalsrc[2];
    kq_scn3d_scale(scene, 2);
    kq_tobj3d* o = obj(object);
    EXPECT_EQ(o->posx, 6.0f);
    EXPECT_EQ(o->pointsrc[2].x, 2.0f);
    EXPECT_EQ(o->pointsrc[2].y, 2.0f);
    EXPECT_EQ(o->quatern[0].pz, 6.0f);
    // In a key just the position is scaled, 3 to 6 here. Its rotation part must stay as it was, or
    // it would no longer be a unit quaternion; the scene's camera keys follow the same rule.
    EXPECT_EQ(o->quatern[0].qw, 1.0f);
    EXPECT_EQ(scene->camera[0].py, 4.0f);
    EXPECT_EQ(scene->camera[0].qw, 1.0f);
    EXPECT_EQ(scene->cameraposx, 14.0f);
    // Scaling all axes alike doesn't turn a surface, so the normal must be the same to the last
    // byte.
    EXPECT_EQ(std::memcmp(&o->normalsrc[2], &normal, sizeof normal), 0);
}

}  // namespace
