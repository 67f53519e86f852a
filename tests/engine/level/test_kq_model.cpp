// Models: skins made from scenes written as files, the fitted collision cylinder, the mass, and the
// animation groups through inserts, deletes, checks, clones and the custom-skin count.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/kernel/kq_plugin.h"
#include "engine/level/kq_model.h"
#include "tests/engine/level/kq_level_fixture.h"

namespace {

// Exercises a level's model records: skin replacement, the collision cylinder fitted to a scene,
// mass and flags, and the named groups of animation indices kept beside the skin. The fixture
// makes one model, and the helpers give it scenes and animations; groups() copies the record's
// groups into plain lists so that they can be compared at once. The model pointer points into the
// level's array and has to be taken again after another model is inserted. Scenes handed to the
// insert calls are used up by them, even when the insert is refused, while a scene that is only
// measured stays with the test.
class KqModel : public KqLevelTest {
protected:
    kq_tmodel* model = nullptr;

    void SetUp() override
    {
        KqLevelTest::SetUp();
        addmodels({"coach"});
        model = &level->model[0];
    }

    // One quad spanning x from minx to maxx and y from miny to maxy.
    kq_tscn3d* spanscene(float minx, float maxx, float miny, float maxy)
    {
        // The building helpers work on the fixture's scene member, so a new scene takes its place
        // while the quad is built and the old one is put back after. The caller owns the returned
        // scene.
        kq_tscn3d* own = scene;
        scene = kq_scn3d_new();
        const int material = addmaterial("skin");
        kq_scn3d_insertobj3d(scene, "Body", 0, 0, 0);
        addface(0, material, KQ_RENDER_MAP, {{minx, miny, 0}, {maxx, miny, 0}, {maxx, maxy, 0}, {minx, maxy, 0}});
        kq_tscn3d* built = scene;
        scene = own;
        return built;
    }

    // A skin with n animations of 2 frames each.
    void withanims(int n)
    {
        kq_model_insertskin(level, model, bodyscene({{"Arm"}}));
        for (int a = 0; a < n; ++a) addanim(model->skin, ("anim" + std::to_string(a)).c_str(), 0, -1, 2 * a, 2, 0);
    }

    std::vector<std::vector<int>> groups() const
    {
        std::vector<std::vector<int>> all;
        // Each group is copied as the range from index to index + nbindex, so the lists stay good
        // when the record's arrays are freed.
        for (int g = 0; g < model->nbgroupanim; ++g)
            all.emplace_back(model->groupanim[g].index, model->groupanim[g].index + model->groupanim[g].nbindex);
        return all;
    }
};

TEST_F(KqModel, ASkinFromAWrittenSceneFitsTheCylinderToIt)
{
    kq_model_insertskin(level, model, throughfile(spanscene(-30, 20, -180, 0)));
    ASSERT_NE(kq_model_getskin(model), nullptr);
    const kq_tscn3d* body = kq_skin_getscn3d(model->skin, 0);
    ASSERT_NE(body, nullptr);
    EXPECT_STREQ(body->obj3d[0].name, "Body");
    float height = 0, radius = 0;
    kq_model_getcolcylinder(model, &height, &radius);
    // The farthest reach from the origin plus 0.5: 180 along y gives 180.5, and the larger of 30
    // and 20 along x gives 30.5.
    EXPECT_EQ(height, 180.5f);
    EXPECT_EQ(radius, 30.5f);
    EXPECT_EQ(kq_model_getflagmirrorcolcylinder(model), 0);
    // A new skin replaces the old one, groups included.
    addanim(model->skin, "stand", 0, -1, 0, 2, 0);
    kq_model_insertgroupanim(model, "idle", 0);
    kq_model_insertskin(level, model, spanscene(-1, 1, -1, 1));
    EXPECT_EQ(kq_skin_getnbanim(model->skin), 0);
    EXPECT_EQ(kq_model_getnbgroupanim(model), 0);
    kq_model_deleteskin(level, model);
    EXPECT_EQ(kq_model_getskin(model), nullptr);
}

TEST_F(KqModel, TheCylinderIsMirroredWhenTheBodyReachesFarBelowTheOrigin)
{
    // The height is the larger distance from the origin to either end, plus 0.5: -100..40 gives
    // 100.5 and 10..50 gives 50.5. With one end at -100 the flag stays clear for 25 and is set for
    // 40, so the limit lies between them.
    const struct {
        float miny, maxy, height;
        int mirror;
    } cases[] = {{-180, 0, 180.5f, 0}, {-100, 40, 100.5f, 1}, {-100, 20, 100.5f, 0}, {10, 50, 50.5f, 1},
                 {-100, -10, 100.5f, 0}, {-100, 25, 100.5f, 0}};
    for (const auto& c : cases) {
        kq_tscn3d* span = spanscene(-5, 5, c.miny, c.maxy);
        // Set beforehand, so that a 0 afterwards proves the fit clears the flag and does not
        // merely leave it alone.
        kq_model_setflagmirrorcolcylinder(model);
        kq_model_autocol3dcylinder(model, span);
        kq_scn3d_free(span);
        EXPECT_EQ(model->cylinderheight, c.height) << c.miny << ".." << c.maxy;
        EXPECT_EQ(kq_model_getflagmirrorcolcylinder(model), c.mirror) << c.miny << ".." << c.maxy;
    }
}

TEST_F(KqModel, MassIsClampedAndFlagsSetAndCleared)
{
    // Mass is held within 0 to 255; values outside are moved to the nearer end.
    for (auto [given, kept] : {std::pair{300, 255}, {-4, 0}, {80, 80}}) {
        kq_model_setmass(model, given);
        EXPECT_EQ(kq_model_getmass(model), kept);
    }
    // The value counts only as zero or not: 7 sets the one bit, as the comparison of the whole
    // flag word shows.
    kq_model_setflagdynamicgeom(model, 7);
    kq_model_setflagnostaticgeom(model, 1);
    kq_model_setflagdynamiccollision(model);
    EXPECT_EQ(model->flag, KQ_MODEL_DYNAMICGEOM | KQ_MODEL_NOSTATICGEOM | KQ_MODEL_DYNAMICCOLLISION);
    kq_model_setflagdynamicgeom(model, 0);
    kq_model_unsetflagdynamiccollision(model);
    EXPECT_EQ(kq_model_getflagdynamicgeom(model), 0);
    EXPECT_EQ(kq_model_getflagnostaticgeom(model), 1);
    EXPECT_EQ(kq_model_getflagdynamiccollision(model), 0);
    EXPECT_EQ(kq_model_getmass(nullptr), 0);
    EXPECT_EQ(kq_model_getnamedgroupanim(nullptr, "idle"), -1);
}

TEST_F(KqModel, AGroupHoldsAnIndexOnceAndGoesWithItsLastOne)
{
    withanims(5);
    kq_model_insertgroupanim(model, "idle", 3);
    // Group names ignore case, so this is the same group, and 3 is already in it. With five
    // animations the valid indices are 0 to 4, so the 5 and -1 that follow are ignored.
    kq_model_insertgroupanim(model, "IDLE", 3);
    kq_model_insertgroupanim(model, "idle", 5);
    kq_model_insertgroupanim(model, "idle", -1);
    EXPECT_EQ(groups(), (std::vector<std::vector<int>>{{3}}));
    EXPECT_EQ(kq_model_getnamedgroupanim(model, "Idle"), 0);
    EXPECT_EQ(kq_model_getrandomgroupanim(model, 0), 3);
    kq_model_deletegroupanim(model, "idle", 3);
    EXPECT_EQ(kq_model_getnbgroupanim(model), 0);
    EXPECT_EQ(kq_model_getnamedgroupanim(model, "idle"), -1);
    // A group that does not exist also picks 0, so a caller who must tell this from animation 0
    // has to check the group first.
    EXPECT_EQ(kq_model_getrandomgroupanim(model, 0), 0);
}

TEST_F(KqModel, DeletingAnAnimationRenumbersTheGroups)
{
    withanims(5);
    for (auto [name, index] : {std::pair{"walk", 2}, {"walk", 3}, {"idle", 4}, {"idle", 2}, {"hit", 2}})
        kq_model_insertgroupanim(model, name, index);
    // Before this, walk is {2, 3}, idle {4, 2} and hit {2}. Removing 2 and lowering what lies
    // above it leaves walk {2} and idle {3}; hit is empty and goes.
    kq_model_deleteanim(model, 2);
    EXPECT_EQ(groups(), (std::vector<std::vector<int>>{{2}, {3}})) << "entries 2 gone, 3 and 4 lowered";
    kq_model_deleteanim(model, -1);
    kq_model_deleteanim(model, 9);
    EXPECT_EQ(groups(), (std::vector<std::vector<int>>{{2}, {3}})) << "nothing deleted, nothing moved";
    // The last animation's entries go like any other's.
    kq_model_deleteanim(model, 3);
    // idle held only 3 and goes with it; walk's 2 lies below the deleted index and stays.
    EXPECT_EQ(groups(), (std::vector<std::vector<int>>{{2}}));
    EXPECT_EQ(kq_model_getgroupanimindexanim(model, 0, 0), 2);
    while (kq_skin_getnbanim(model->skin) > 0) kq_model_deleteanim(model, 0);
    // Deleting from the front lowers walk's 2 to 1, then to 0, and the third delete removes it
    // together with its group.
    EXPECT_EQ(kq_model_getnbgroupanim(model), 0);
}

TEST_F(KqModel, TheCheckDropsEntriesThatNameNoAnimation)
{
    withanims(7);
    for (int index : {4, 5, 6}) kq_model_insertgroupanim(model, "far", index);
    kq_model_insertgroupanim(model, "near", 1);
    kq_model_insertgroupanim(model, "near", 5);
    // Deleted on the skin directly, which leaves the groups untouched, so they now name animations
    // that are gone. Only 0 to 3 remain: far loses all its entries and near keeps 1.
    for (int n = 6; n >= 4; --n) kq_skin_deleteanim(model->skin, n);
    kq_model_checkgroupanim(model);
    EXPECT_EQ(groups(), (std::vector<std::vector<int>>{{1}}));
    EXPECT_STREQ(kq_model_getgroupanimname(model, 0), "near");
    EXPECT_EQ(kq_model_getgroupanimnbanim(model, 1), 0);
    EXPECT_EQ(kq_model_getgroupanimname(model, 1), nullptr);
}

TEST_F(KqModel, ARandomPickIsAMemberOfTheGroup)
{
    withanims(6);
    for (int index : {1, 3, 5}) kq_model_insertgroupanim(model, "wait", index);
    std::vector<int> seen(6, 0);
    for (int draw = 0; draw < 60; ++draw) ++seen[kq_model_getrandomgroupanim(model, 0)];
    EXPECT_EQ(seen[0] + seen[2] + seen[4], 0);
    // The product is 0 if any member was never drawn. With even picks, 60 draws miss one of the
    // three with a chance below one in a billion.
    EXPECT_GT(seen[1] * seen[3] * seen[5], 0);
}

TEST_F(KqModel, ClonesTakeCopiesOfTheGroupsAndUncloningFreesThem)
{
    withanims(3);
    kq_model_insertgroupanim(model, "idle", 1);
    kq_base_insertmodel(level, "mirror");
    // The insert may have moved the array, so the pointer from SetUp is taken anew.
    model = &level->model[0];
    kq_tmodel* mirror = &level->model[1];
    kq_model_insertskin(level, mirror, bodyscene({{"Arm"}}));
    kq_model_cloneanim(model, mirror);
    EXPECT_EQ(kq_skin_getnbanim(mirror->skin), 3);
    ASSERT_EQ(kq_model_getnbgroupanim(mirror), 1);
    // The copy has its own index array; sharing it would free the source's groups when the clone
    // is undone.
    EXPECT_NE(mirror->groupanim[0].index, model->groupanim[0].index);
    kq_model_uncloneanim(mirror);
    EXPECT_EQ(kq_model_getnbgroupanim(mirror), 0);
    EXPECT_EQ(kq_model_getnbgroupanim(model), 1);
}

// Nine animations for the model it is asked about.
int kq_customanimcount(kq_tgelcontainer*, kq_tplugin*)
{
    // Parameter 0 is the model being asked about. The answer -1 leaves the count to the model's
    // own skin.
    const auto* asked = static_cast<const kq_tmodel*>(kq_plugin_callbackgetvoidparameter(0));
    return asked != nullptr && asked->customskin != nullptr ? 9 : -1;
}

TEST_F(KqModel, ACustomSkinCountsItsAnimationsThroughTheCallback)
{
    withanims(2);
    kq_tplugincallback* callback = kq_plugin_callbackinsert("kq_skin_getnbanimcb", kq_customanimcount);
    kq_model_insertgroupanim(model, "idle", 7);
    EXPECT_EQ(kq_model_getnbgroupanim(model), 0) << "no custom skin: the skin counts";
    kq_model_setcustomskin(model, kq_wrapper("plug-in skin"));
    EXPECT_EQ(kq_model_getcustomskin(model), kq_wrapper("plug-in skin"));
    // 7 lies past the skin's 2 animations but below the 9 that the callback now reports, so the
    // same call succeeds.
    kq_model_insertgroupanim(model, "idle", 7);
    EXPECT_EQ(groups(), (std::vector<std::vector<int>>{{7}}));
    kq_plugin_callbackdelete(callback);
    kq_model_checkgroupanim(model);
    EXPECT_EQ(kq_model_getnbgroupanim(model), 0) << "without the callback the skin counts";
}

TEST_F(KqModel, SkinsChangeOnlyWhileTheLevelDoesNotRun)
{
    // Setting the flag by hand is enough to make the level count as running.
    level->flag |= KQ_BASE_INSTALLED;
    const std::string printed = kq_printed([&] { kq_model_insertskin(level, model, bodyscene({{"Arm"}})); });
    EXPECT_NE(printed.find("Error, base is allready installed!"), std::string::npos);
    EXPECT_EQ(model->skin, nullptr) << "the scene went, the heap check tells";
    level->flag &= ~KQ_BASE_INSTALLED;
    // Here the null level is the reason to refuse, and on the next line the model's lack of a
    // skin. Both calls still use up their scenes.
    kq_model_insertskin(nullptr, model, bodyscene({{"Arm"}}));
    kq_model_insertanim(model, bodyscene({{"Arm"}}, 2), "freed");
}

} // namespace
