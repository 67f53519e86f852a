// Materials and objects of a scene: insertion by picture name, deletion and purging with the face
// slots renumbered, wrappers released on every change of an array, pictures never leaked, object
// deletion keeping the hierarchy whole, and faces from the staged polygon.
#include <cstring>
#include <random>

#include <gtest/gtest.h>

#include "tests/engine/scene/kq_scn3d_edit_fixture.h"
#include "tests/support/kq_scn3d_reference.h"

namespace {

using KqScn3dEdit = KqScn3dEditTest;

// Tally shared by the tests below. wrapall sets it back to zero and each run of the deleter adds
// one, so a test calls wrapall right before the edit it measures and reads the tally before
// wrapping again.
int deleted_wrappers;
void count_wrapper(void*) { ++deleted_wrappers; }

// Every material and object gets a wrapper whose deleter counts.
void wrapall(kq_tscn3d* scene)
{
    // One static address serves every material and object. The deleter ignores its argument, so
    // only the number of releases counts, and static storage keeps the pointer valid after this
    // function returns.
    static int wrapper;
    deleted_wrappers = 0;
    for (int i = 0; i < scene->nbmaterial; ++i) kq_material3d_setparentclass(&scene->material[i], &wrapper, count_wrapper);
    for (int i = 0; i < scene->nbobj3d; ++i) kq_obj3d_setparentclass(&scene->obj3d[i], &wrapper, count_wrapper);
}

// The names are compared without regard to case: "WALL" finds "Wall" in slot 0, so the count stays
// at 2 and the slot holds the new picture.
TEST_F(KqScn3dEdit, APictureOfAKnownNameReplacesThatMaterialsPicture)
{
    EXPECT_EQ(kq_scn3d_insertmaterial3d(scene, kq_bitmap_create("Wall", 8, 8, 32), 0), 0);
    EXPECT_EQ(kq_scn3d_insertmaterial3d(scene, kq_bitmap_create("floor", 8, 8, 32), 1), 1);
    kq_tbitmap* again = kq_bitmap_create("WALL", 16, 16, 32);
    EXPECT_EQ(kq_scn3d_insertmaterial3d(scene, again, 1), 0);
    EXPECT_EQ(kq_scn3d_getnbmaterial3d(scene), 2);
    EXPECT_EQ(scene->material[0].bitmap, again);
    EXPECT_EQ(kq_scn3d_getnamedmaterial3d(scene, "FLOOR"), &scene->material[1]);
    EXPECT_EQ(kq_scn3d_getnamedmaterial3d(scene, "roof"), nullptr);
    EXPECT_EQ(kq_scn3d_getmaterial3dindex(scene, &scene->material[1]), 1);
    EXPECT_EQ(kq_scn3d_getmaterial3dindex(scene, nullptr), 0);
    // A missing picture gives 0, as does the index of a null material above, so a result of 0 does
    // not by itself prove that slot 0 was meant.
    EXPECT_EQ(kq_scn3d_insertmaterial3d(scene, nullptr, 0), 0);
}

TEST_F(KqScn3dEdit, InsertionsReleaseEveryWrapperOfTheirArrayOnce)
{
    for (const char* name : {"a", "b"}) addmaterial(name);
    for (int i = 0; i < 3; ++i) addquadobject();
    struct Case {
        const char* name;
        void (*insert)(kq_tscn3d*);
        int released;
    };
    // The cases share one scene and depend on their order. The first finds a and b, hence 2; it
    // adds c, so the second releases 3 although "A" only replaces the picture of a; the last
    // releases the 3 objects and leaves the material wrappers alone.
    const Case cases[] = {
        {"material", [](kq_tscn3d* s) { kq_scn3d_insertmaterial3d(s, kq_bitmap_create("c", 8, 8, 32), 0); }, 2},
        {"same-named material", [](kq_tscn3d* s) { kq_scn3d_insertmaterial3d(s, kq_bitmap_create("A", 8, 8, 32), 0); }, 3},
        {"object", [](kq_tscn3d* s) { kq_scn3d_insertobj3d(s, "d", 0, 0, 0); }, 3},
    };
    for (const Case& c : cases) {
        // Wrapping again before each case restores the wrappers released by the case before it and
        // restarts the tally.
        wrapall(scene);
        c.insert(scene);
        EXPECT_EQ(deleted_wrappers, c.released) << c.name;
    }
    wrapall(scene);
    stage({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    kq_scn3d_insertobj3dsimpleface(scene, 0, 0, 0, 0, 255, 255, 255, 255, KQ_RENDER_MAP, 0);
    EXPECT_EQ(deleted_wrappers, 0) << "a face moves no object";
}

// Insert and replace take ownership of the picture even when they refuse it, so the caller must
// not free or reuse it after the call.
TEST_F(KqScn3dEdit, PicturesHandedOverAreFreedWhenRefused)
{
    // The fixture's heap count at the end finds any picture left behind.
    EXPECT_EQ(kq_scn3d_insertmaterial3d(nullptr, kq_bitmap_create("a", 8, 8, 32), 0), 0);
    kq_scn3d_replacematerial3d(nullptr, kq_bitmap_create("b", 8, 8, 32), 0);
    // The scene has no material yet, so even index 0 is out of range.
    kq_scn3d_replacematerial3d(scene, kq_bitmap_create("c", 8, 8, 32), 0);
    addmaterial("d");
    // With one material, 1 is just past the end and -1 just before the start; both pictures are
    // refused.
    kq_scn3d_replacematerial3d(scene, kq_bitmap_create("e", 8, 8, 32), 1);
    kq_scn3d_replacematerial3d(scene, kq_bitmap_create("f", 8, 8, 32), -1);
    kq_tbitmap* kept = kq_bitmap_create("g", 8, 8, 32);
    kq_scn3d_replacematerial3d(scene, kept, 0);
    EXPECT_EQ(scene->material[0].bitmap, kept);
    // A null picture is no request to clear the slot: the material keeps the picture it has.
    kq_scn3d_replacematerial3d(scene, nullptr, 0);
    EXPECT_EQ(scene->material[0].bitmap, kept);
}

TEST_F(KqScn3dEdit, DeletingAMaterialMovesHigherSlotsDownNotBelowZero)
{
    for (const char* name : {"m0", "m1", "m2"}) addmaterial(name);
    const int object = addquadobject();
    scene->obj3d[object].face[0].material[0] = 0;
    scene->obj3d[object].face[0].material[1] = 1;
    scene->obj3d[object].face[0].material[2] = 2;
    scene->obj3d[object].face[0].material[3] = -5;
    wrapall(scene);
    kq_scn3d_deletematerial3d(scene, 0);
    // Removing one material releases the wrappers of all three, those of the two that stay
    // included, since the survivors change place in the array.
    EXPECT_EQ(deleted_wrappers, 3);
    EXPECT_EQ(kq_scn3d_getnbmaterial3d(scene), 2);
    EXPECT_STREQ(kq_bitmap_getname(scene->material[0].bitmap), "m1");
    // Slot value 0 named the deleted material and cannot go lower, so it now names m1. Values 1
    // and 2 follow their materials down to 0 and 1, and the negative value is left as it was.
    const int32_t expected[4] = {0, 0, 1, -5};
    EXPECT_EQ(std::memcmp(obj(object)->face[0].material, expected, sizeof expected), 0);
    // Two materials remain, so these are the nearest indices outside the range on either side.
    for (int bad : {-1, 2}) kq_scn3d_deletematerial3d(scene, bad);
    EXPECT_EQ(kq_scn3d_getnbmaterial3d(scene), 2);
}

TEST_F(KqScn3dEdit, PurgeKeepsTextureAnimationsAndSlotsBeyondTheChannelCount)
{
    for (const char* name : {"unused0", "ring", "used", "unused3", "fourth", "unused5"}) addmaterial(name);
    // No face slot names material 1; its animation type alone keeps it through the purge.
    scene->material[1].animationtype = KQ_MATERIAL3D_ANIMATIONTEXTURE;
    const int object = addquadobject(2);
    kq_tobj3dface& face = obj(object)->face[0];
    face.material[1] = 2;
    face.material[3] = 4;  // a one-channel face: slot 3 is unused, yet it keeps material 4
    face.material[2] = 9;  // past the array: lowered by every removal
    wrapall(scene);
    kq_scn3d_purgematerial3d(scene);
    EXPECT_EQ(deleted_wrappers, 6);
    ASSERT_EQ(kq_scn3d_getnbmaterial3d(scene), 3);
    EXPECT_STREQ(kq_bitmap_getname(scene->material[0].bitmap), "ring");
    EXPECT_STREQ(kq_bitmap_getname(scene->material[1].bitmap), "used");
    EXPECT_STREQ(kq_bitmap_getname(scene->material[2].bitmap), "fourth");
    // Materials 0, 3 and 5 go. A slot drops by one for each removal below it: 2 becomes 1, 4
    // becomes 2 after losing 0 and 3, and 9 becomes 6 after all three.
    const int32_t expected[4] = {1, 1, 6, 2};
    EXPECT_EQ(std::memcmp(obj(object)->face[0].material, expected, sizeof expected), 0);
    kq_scn3d_purgematerial3d(nullptr);
}

TEST_F(KqScn3dEdit, PurgeEqualsDeletingOneByOne)
{
    for (unsigned round = 0; round < 20; ++round) {
        const auto built = buildtwice(round, [this](std::mt19937& random) {
            for (int m = 0; m < 24; ++m)
                addmaterial(("m" + std::to_string(m)).c_str(), random() % 8 == 0 ? KQ_MATERIAL3D_ANIMATIONTEXTURE : 0);
            for (int o = 0; o < 60; ++o) {
                const int object = addquadobject();
                // The draw gives -4 to 29 against 24 materials, so negative slots and slots past
                // the end are compared as well as valid ones.
                for (int32_t& slot : obj(object)->face[0].material) slot = static_cast<int>(random() % 34) - 4;
            }
        });
        kq_scn3d_purgematerial3d(built[0]);
        kq_reference_purgematerial3d(built[1]);
        // The counts must agree before the loop below, which indexes both arrays up to the count
        // of the second scene.
        ASSERT_EQ(built[0]->nbmaterial, built[1]->nbmaterial) << round;
        for (int m = 0; m < built[1]->nbmaterial; ++m)
            EXPECT_STREQ(kq_bitmap_getname(built[0]->material[m].bitmap), kq_bitmap_getname(built[1]->material[m].bitmap));
        for (int o = 0; o < 60; ++o)
            EXPECT_EQ(std::memcmp(built[0]->obj3d[o].face[0].material, built[1]->obj3d[o].face[0].material,
                                  sizeof(kq_tobj3dface::material)),
                      0)
                << round << ", object " << o;
        for (kq_tscn3d* target : built) kq_scn3d_free(target);
    }
}

TEST_F(KqScn3dEdit, DeletingAnObjectHandsItsChildrenToItsParent)
{
    for (int i = 0; i < 5; ++i) addquadobject();
    // Object 0 holds 1, which holds 2 and 3; object 4 stays a root.
    kq_scn3d_linkobj3d(scene, 1, 0);
    kq_scn3d_linkobj3d(scene, 2, 1);
    kq_scn3d_linkobj3d(scene, 3, 1);
    wrapall(scene);
    kq_scn3d_deleteobj3d(scene, 1);
    EXPECT_EQ(deleted_wrappers, 5);
    ASSERT_EQ(scene->nbobj3d, 4);
    // The former objects 2 and 3 are now 1 and 2, both under object 0.
    EXPECT_EQ(kq_scn3d_getobj3dparent(scene, 1), 0);
    EXPECT_EQ(kq_scn3d_getobj3dparent(scene, 2), 0);
    EXPECT_EQ(obj(0)->nbchild, 2);
    expecthierarchy("inner object");
    kq_scn3d_deleteobj3d(scene, 0);  // a root: its children become roots
    EXPECT_EQ(kq_scn3d_getobj3dparent(scene, 0), -1);
    EXPECT_EQ(kq_scn3d_getobj3dparent(scene, 1), -1);
    // The two former children and the object that was a root from the start, now at index 2.
    EXPECT_EQ(scene->nbroot, 3);
    expecthierarchy("root object");
    for (int bad : {-1, 3}) kq_scn3d_deleteobj3d(scene, bad);
    EXPECT_EQ(scene->nbobj3d, 3);
}

TEST_F(KqScn3dEdit, HierarchyHoldsThroughRandomEdits)
{
    // The fixed seed repeats the same edits on every run, so a failing step number can be
    // reproduced.
    std::mt19937 random(11);
    for (int i = 0; i < 8; ++i) addquadobject();
    for (int step = 0; step < 500; ++step) {
        const int n = scene->nbobj3d;
        // An empty scene has no valid pick; the guard avoids a remainder by zero, and index 0 then
        // tests the calls on a missing object.
        const int pick = n > 0 ? static_cast<int>(random() % n) : 0;
        switch (random() % 5) {
        case 0:
        // The parent runs from -1 to n - 1, so the draw also asks for an object under itself or
        // under its own descendant; the hierarchy must stay whole after those too.
        case 1: kq_scn3d_linkobj3d(scene, pick, static_cast<int>(random() % (n + 1)) - 1); break;
        case 2: kq_scn3d_unlinkobj3d(scene, pick); break;
        case 3: kq_scn3d_insertobj3d(scene, "new", 0, 0, 0); break;
        default: kq_scn3d_deleteobj3d(scene, pick); break;
        }
        expecthierarchy(("step " + std::to_string(step)).c_str());
        // Stops at the first bad step, as later edits would start from a hierarchy already broken.
        if (HasFailure()) return;
    }
}

TEST_F(KqScn3dEdit, StagedCornersBecomeNewPointsAndCorners)
{
    kq_scn3d_insertobj3d(scene, "wall", 1, 2, 3);
    stage({{0, 0, 0}, {1, 0, 0}});
    const int values[4] = {1, 2, 3, 4};
    kq_scn3d_insertobj3dface(scene, 0, 4, 0, 0, values, values, values, values, values, values, 0);
    EXPECT_EQ(obj(0)->nbface, 0) << "two corners make no face";
    stage({{0.5f, 0, 0}, {1.99f, 0, 0}, {25.7f, 1, 0}, {0, 1, 2}});
    const int materials[4] = {5, 6, 7, 8}, alphas[4] = {10, 11, 12, 0x1ff}, renders[4] = {12, 13, 30, 2};
    // Channel counts are held between 1 and 4: 0 becomes 1 and 9 becomes 4. The count of 3 comes
    // last, so the checks below find it in face 2.
    for (int nbchannel : {0, 9, 3}) {
        kq_scn3d_insertobj3dface(scene, 0, nbchannel, 2, 0x1f00f, materials, alphas, nullptr, alphas, alphas, renders, 7);
        const kq_tobj3dface& face = obj(0)->face[obj(0)->nbface - 1];
        EXPECT_EQ(face.nbchannel, nbchannel == 0 ? 1 : nbchannel == 9 ? 4 : 3);
    }
    kq_tobj3d* o = obj(0);
    ASSERT_EQ(o->nbface, 3);
    EXPECT_EQ(o->nbpoint, 12) << "every face its own points";
    const kq_tobj3dface& face = o->face[2];
    EXPECT_EQ(face.flags, KQ_OBJ3DFACE_DOUBLESIDED);
    EXPECT_EQ(face.nbpointface, 4);
    EXPECT_EQ(face.firstpointface, 8);
    EXPECT_EQ(face.effectchannel, 2);
    // Only the low 16 bits of the group 0x1f00f are kept.
    EXPECT_EQ(face.smoothinggroup, 0xf00f);
    EXPECT_EQ(std::memcmp(face.material, materials, sizeof materials), 0);
    EXPECT_EQ(face.render[2], 30) << "a mode is stored as given until a check";
    EXPECT_EQ(face.color[3][KQ_ENG3D_ALPHA], 0xff);
    EXPECT_EQ(face.color[3][KQ_ENG3D_RED], 0) << "a missing array reads as zeros";
    // Corner 10 is the third of face 2, whose corners start at 8, so it comes from the staged
    // corner with x = 25.7.
    const kq_tobj3dpointface& corner = o->pointface[10];
    EXPECT_EQ(corner.point, 10u);
    EXPECT_EQ(o->pointsrc[10].x, 25.7f);
    EXPECT_EQ(corner.color[KQ_ENG3D_RED], 1);  // 257 truncated into a byte
    EXPECT_EQ(corner.color[KQ_ENG3D_GREEN], 10);
    EXPECT_EQ(corner.color[KQ_ENG3D_ALPHA], 0);
    EXPECT_EQ(std::memcmp(corner.color, corner.colordst, 4), 0);
    EXPECT_EQ(o->pointface[9].color[KQ_ENG3D_RED], 19) << "19.9 truncates";
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(corner.u[c], 25.7f + 100.0f * c);
        EXPECT_EQ(corner.v[c], 1.0f + 100.0f * c);
    }
    EXPECT_GE(o->nbpointdst, o->nbpoint) << "the frame arrays follow the points";
    // The scene has one object, so index 1 is out of range; this call and the one on a null scene
    // must add no face.
    kq_scn3d_insertobj3dface(scene, 1, 1, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0);
    kq_scn3d_insertobj3dface(nullptr, 0, 1, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(obj(0)->nbface, 3);
}

}  // namespace
