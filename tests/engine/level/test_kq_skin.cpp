// Skin records: the split of a body into levels by the name prefixes, welds made in the rest pose
// and once per object, copies that outlive their source, the check's repairs, and null arguments.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/image/kq_bitmap.h"
#include "engine/scene/kq_material3d.h"
#include "tests/engine/level/kq_skin_fixture.h"

namespace {

using Names = std::vector<std::string>;

// Builds small bodies in the fixture's world, hands them to a skin record and examines the level
// scenes, weld lists and materials that come out. A scene passes through kq_skin_setscn3d, which
// splits and welds it and enters its pictures in the world's list; the later calls then weld,
// copy, check or free the finished record. Skins wrapped in keep are left to the fixture to free,
// while a test that frees one itself holds the bare pointer. Scenes a skin refuses stay with the
// test.
class KqSkin : public KqSkinTest {
protected:
    // Every material of the level scene points at a picture of the world's list.
    void expectworldpictures(const kq_tscn3d* level)
    {
        for (int m = 0; m < level->nbmaterial; ++m)
            EXPECT_NE(kq_world3d_getnamedmaterial3d(world, level->material[m].bitmap->name), nullptr);
        // Compares pointers, not just names: the level and the world's list must hold the same
        // bitmap, or freeing one side would leave the other with a separate picture.
        for (int m = 0; m < level->nbmaterial; ++m)
            EXPECT_EQ(kq_world3d_getnamedmaterial3d(world, level->material[m].bitmap->name)->bitmap,
                      level->material[m].bitmap);
    }
};

TEST_F(KqSkin, ABodyWithoutPrefixesBecomesLevelZeroAsItIsWithoutKeys)
{
    // The weld1_ prefix alone does not divide the body. With no level 0 prefix the whole scene
    // becomes level 0 and the name stays unstripped. The 3 gives the objects three keys, which
    // must be gone afterwards.
    kq_tscn3d* body = bodyscene({{"Arm"}, {"weld1_Leg", 2.0f}}, 3);
    kq_tskin* skin = keep(kq_skin_new());
    kq_skin_setscn3d(world, skin, body);
    EXPECT_EQ(kq_skin_getscn3d(skin, 0), body) << "taken over, not copied";
    EXPECT_EQ(names(body), (Names{"Arm", "weld1_Leg"}));
    EXPECT_EQ(kq_skin_getscn3d(skin, 1), nullptr);
    EXPECT_EQ(body->nbmaxanim, 0);
    EXPECT_EQ(body->obj3d[0].nbquatern, 0);
    EXPECT_EQ(skin->nbweld[0] + skin->nbweld[1], 0);
    expectworldpictures(body);
    // A skin that has a level 0 takes no other scene.
    kq_tscn3d* other = bodyscene({{"lvod0_Arm"}});
    kq_skin_setscn3d(world, skin, other);
    EXPECT_EQ(kq_skin_getscn3d(skin, 0), body);
    // The refused scene was never taken over, so it is still the test's to free.
    kq_scn3d_free(other);
}

TEST_F(KqSkin, PrefixedBodiesSplitIntoLevelsOfTheSameNames)
{
    // The parts are the object names before the split, and the levels are the stripped names
    // expected on levels 0 to 2. An empty list means the level has no scene at all, whereas {""}
    // is a scene with one nameless object. In the third row Spare has no prefix, so a divided body
    // drops it.
    struct Case {
        std::vector<const char*> parts;
        std::vector<Names> levels;
    } cases[] = {
        {{"lvod0_Arm", "lvod1_Arm"}, {{"Arm"}, {"Arm"}, {}}},
        {{"LVOD0_Arm", "Mrph0_Leg", "lvod2_Arm"}, {{"Arm", "Leg"}, {}, {}}},  // level 2 without level 1
        {{"lvod0_Arm", "Spare", "mrph1_Arm", "lvod2_Arm", "weld2_Leg"}, {{"Arm"}, {"Arm"}, {"Arm", "Leg"}}},
        {{"lvod0_", "lvod1_x_y"}, {{""}, {"x_y"}, {}}},
    };
    for (const Case& c : cases) {
        kq_tscn3d* body = bodyscene({});
        // The split goes by name alone, so objects without geometry are enough.
        for (const char* part : c.parts) kq_scn3d_insertobj3d(body, part, 0, 0, 0);
        kq_tskin* skin = keep(kq_skin_new());
        kq_skin_setscn3d(world, skin, body);
        for (int level = 0; level < KQ_SKIN_NBLEVEL; ++level) {
            kq_tscn3d* scene = kq_skin_getscn3d(skin, level);
            EXPECT_EQ(names(scene), c.levels[level]) << c.parts[0] << " level " << level;
            EXPECT_EQ(scene != nullptr, !c.levels[level].empty()) << c.parts[0] << " level " << level;
            if (scene != nullptr) expectworldpictures(scene);
        }
    }
}

TEST_F(KqSkin, WeldObjectsAreWeldedInThePoseOfTheirFirstKeys)
{
    // The hand's pivot lies far off; its first key puts its left edge on the arm's right edge.
    kq_tskin* skin = skinof({{"lvod0_Arm", 0.0f, 0.0f}, {"weld0_Hand", 50.0f, 1.0f}, {"lvod0_Far", 0.0f, 9.0f}}, 2);
    kq_tscn3d* level = kq_skin_getscn3d(skin, 0);
    ASSERT_EQ(names(level), (Names{"Arm", "Hand", "Far"}));
    EXPECT_EQ(level->nbmaxanim, 0) << "keys dropped after welding";
    ASSERT_EQ(skin->nbweld[0], 1);
    const kq_tskinweld& weld = skin->weld[0][0];
    // The object being welded is the destination, and the neighbour it lies against is the source.
    EXPECT_EQ(weld.srcobj3d, 0);
    EXPECT_EQ(weld.dstobj3d, 1);
    const std::vector<kq_tskinvertexlink> pairs = links(weld);
    ASSERT_EQ(pairs.size(), 2u) << "the two corners of the shared edge";
    for (const kq_tskinvertexlink& pair : pairs) {
        const kq_tobj3dpoint& a = level->obj3d[0].pointsrc[pair.src];
        const kq_tobj3dpoint& b = level->obj3d[1].pointsrc[pair.dst];
        // Source points are relative to their object's pivot. The arm's edge at x 1 therefore
        // pairs with the hand's own x 0, which the hand's first key at 1 moves onto it; the pivot
        // at 50 plays no part.
        EXPECT_EQ(a.x, b.x + 1.0f);
        EXPECT_EQ(a.y, b.y);
    }
}

TEST_F(KqSkin, AnObjectIsWeldedOnceUntilItsWeldsAreDeleted)
{
    // Unit quads side by side: the middle one touches both others.
    kq_tskin* skin = skinof({{"Left", 0.0f}, {"Middle", 1.0f}, {"Right", 2.0f}, {"Apart", 9.0f}});
    kq_skin_makeweld(skin, 0, 1, 0);
    ASSERT_EQ(skin->nbweld[0], 2);
    // Left (0) and Right (2) both touch Middle. Since new welds are put in front, the neighbour
    // found last, Right, is at index 0.
    EXPECT_EQ(skin->weld[0][0].srcobj3d, 2) << "each new weld goes first";
    EXPECT_EQ(skin->weld[0][1].srcobj3d, 0);
    for (int w = 0; w < 2; ++w) EXPECT_EQ(links(skin->weld[0][w]).size(), 2u);
    kq_skin_makeweld(skin, 0, 1, 0);
    EXPECT_EQ(skin->nbweld[0], 2) << "once per target";
    // Left's weld onto Middle stands for the pair, and nothing else lies close to Left.
    kq_skin_makeweld(skin, 0, 0, 0);
    EXPECT_EQ(skin->nbweld[0], 2);
    // Deletes by destination: both welds end on object 1, so a single call empties the list and
    // Middle can be welded again.
    kq_skin_deleteweld(skin, 0, 1);
    EXPECT_EQ(skin->nbweld[0], 0);
    kq_skin_makeweld(skin, 0, 1, 0);
    EXPECT_EQ(skin->nbweld[0], 2);
    for (int bad : {-1, 4}) {
        kq_skin_makeweld(skin, 0, bad, 0);
        // Object 2 exists, so here the level alone is out of range: -1 in the first round, and 3,
        // one past the last level, in the second.
        kq_skin_makeweld(skin, bad == -1 ? -1 : 3, 2, 0);
    }
    EXPECT_EQ(skin->nbweld[0], 2);
}

TEST_F(KqSkin, ACopysWeldsAndKeysOutliveItsSource)
{
    // Not wrapped in keep, because the source is freed halfway through the test.
    kq_tskin* skin = kq_skin_new();
    kq_skin_setscn3d(world, skin, bodyscene({{"lvod0_Arm", 0.0f}, {"weld0_Hand", 1.0f}, {"lvod1_Arm"}}));
    addanim(skin, "walk", 1, -1, 0, 10, 5);
    // Its level-0 keys are another scene's, as a cloned skin's are.
    kq_tscn3d* keys = bodyscene({{"Arm"}}, 4);
    skin->scn3d[0]->obj3d[0].nbquatern = keys->obj3d[0].nbquatern;
    skin->scn3d[0]->obj3d[0].quatern = keys->obj3d[0].quatern;
    // The flag marks the keys as borrowed, so freeing the skin leaves them to the scene they came
    // from. Without it they would be freed here and again with that scene.
    skin->flags |= KQ_SKIN_CLONEDANIM;
    // Read out by value now, since the source's weld list is gone by the time the copy is
    // compared.
    const std::vector<kq_tskinvertexlink> pairs = links(skin->weld[0][0]);
    kq_tskin* copy = keep(kq_skin_copy(skin));
    // The world takes over the copy's pictures. Level 2 is null here, and the call is made for it
    // as well.
    for (kq_tscn3d* level : copy->scn3d) kq_world3d_updatescn3d(world, level);
    kq_skin_free(world, skin);
    EXPECT_EQ(copy->flags, 0u) << "the copy owns copies of the keys";
    EXPECT_EQ(copy->scn3d[0]->obj3d[0].nbquatern, 4);
    EXPECT_NE(copy->scn3d[0]->obj3d[0].quatern, keys->obj3d[0].quatern);
    EXPECT_EQ(names(copy->scn3d[1]), Names{"Arm"});
    ASSERT_EQ(copy->nbweld[0], 1);
    EXPECT_EQ(links(copy->weld[0][0]), pairs);
    ASSERT_EQ(copy->nbanim, 1);
    EXPECT_STREQ(copy->anim[0].name, "walk");
    EXPECT_EQ(copy->parentclass, nullptr);
    EXPECT_EQ(keys->obj3d[0].nbquatern, 4) << "the shared keys stay their owner's";
    kq_scn3d_free(keys);
}

TEST_F(KqSkin, TheCheckClampsWeldsAndLeavesPicturesToTheWorld)
{
    kq_tscn3d* body = bodyscene({{"Arm"}, {"Hand", 1.0f}});
    kq_array_insertcelldebug(&body->nbmaterial, reinterpret_cast<void**>(&body->material), sizeof(kq_tmaterial3d), 1,
                             "test", __LINE__);
    // No face uses this second material, so the check can drop it from the scene; the picture must
    // survive that.
    body->material[1].bitmap = kq_bitmap_create("unused", 8, 8, 32);
    kq_tskin* skin = keep(kq_skin_new());
    kq_skin_setscn3d(world, skin, body);
    // Both objects and both links are partly out of range. With two objects, 5 clamps to 1 and -3
    // to 0; with four points to a quad, link {9, -1} becomes {3, 0} and {2, 7} becomes {2, 3}.
    addweld(skin, 0, 5, -3, {{9, -1}, {2, 7}});
    kq_skin_check(skin);
    EXPECT_EQ(body->nbmaterial, 1) << "the unused material goes";
    kq_tmaterial3d* kept = kq_world3d_getnamedmaterial3d(world, "unused");
    ASSERT_NE(kept, nullptr);
    EXPECT_STREQ(kept->bitmap->name, "unused") << "its picture is the world's and stays";
    const kq_tskinweld& weld = skin->weld[0][0];
    EXPECT_EQ(weld.srcobj3d, 1);
    EXPECT_EQ(weld.dstobj3d, 0);
    EXPECT_EQ(links(weld), (std::vector<kq_tskinvertexlink>{{3, 0}, {2, 3}}));
}

TEST_F(KqSkin, PicturesTheWorldDoesNotHoldGoWithTheSkin)
{
    // The check gives a scene left without materials a placeholder picture of its own.
    kq_tscn3d* body = bodyscene({{"Arm"}});
    kq_scn3d_deletematerial3d(body, 0);
    kq_tskin* skin = keep(kq_skin_new());
    kq_skin_setscn3d(world, skin, body);
    kq_skin_check(skin);
    ASSERT_EQ(body->nbmaterial, 1);
    // The world's list does not know the placeholder, so the skin has to free that picture itself.
    EXPECT_EQ(kq_world3d_getnamedmaterial3d(world, body->material[0].bitmap->name), nullptr);
    // A copy's pictures are its own until a world takes them.
    kq_skin_free(world, kq_skin_copy(skinof({{"Leg"}})));
}

TEST_F(KqSkin, NullSkinsAndLevelsOutOfRangeAnswerNothing)
{
    kq_tskin* skin = skinof({{"Arm"}});
    for (int level : {-1, 3, 1 << 30}) EXPECT_EQ(kq_skin_getscn3d(skin, level), nullptr) << level;
    EXPECT_EQ(kq_skin_getscn3d(nullptr, 0), nullptr);
    EXPECT_EQ(kq_skin_copy(nullptr), nullptr);
    EXPECT_EQ(kq_skin_getparentclass(nullptr), nullptr);
    kq_skin_free(world, nullptr);
    kq_skin_check(nullptr);
    kq_skin_makeweld(nullptr, 0, 0, 0);
    kq_skin_deleteweld(skin, -1, 0);
    kq_skin_setscn3d(nullptr, skin, nullptr);
    kq_skin_install(world, nullptr);
    kq_skin_uninstall(nullptr, skin);
    // None of the calls above may have touched the valid skin they were given.
    EXPECT_NE(kq_skin_getscn3d(skin, 0), nullptr);
}

int deletes = 0;
void countdelete(void* wrapper)
{
    // The counter's own address serves as the wrapper, which shows that the deleter receives the
    // pointer that was set.
    EXPECT_EQ(wrapper, &deletes);
    ++deletes;
}

TEST_F(KqSkin, FreeingRunsTheDeleterOnceAndFreeingTheScenesKeepsTheRecord)
{
    kq_tskin* skin = kq_skin_new();
    kq_skin_setscn3d(world, skin, bodyscene({{"lvod0_Arm"}, {"weld0_Hand", 1.0f}, {"lvod1_Arm"}}));
    addanim(skin, "walk", 0, -1, 0, 10, 5);
    kq_skin_setparentclass(skin, &deletes, countdelete);
    EXPECT_EQ(kq_skin_getparentclass(skin), &deletes);
    // Releases the scenes, welds and animations but keeps the record and its wrapper, so the
    // deleter does not run until kq_skin_free.
    kq_skin_freescn3d(world, skin);
    EXPECT_EQ(skin->scn3d[0], nullptr);
    EXPECT_EQ(skin->nbweld[0] + skin->nbanim, 0);
    EXPECT_EQ(deletes, 0);
    kq_skin_free(world, skin);
    EXPECT_EQ(deletes, 1);
}

} // namespace
