// The level, actor and model wrapper objects: one per record, kept while the record's array stays,
// deleted with the level; loads through the classes; skins and animation clones through them.
#include <string>

#include <gtest/gtest.h>

#include "engine/image/kq_bitmap.h"
#include "engine/level/kq_actor.h"
#include "engine/level/kq_base.h"
#include "engine/level/kq_model.h"
#include "engine/level/kq_skin.h"
#include "engine/scene/kq_light.h"
#include "engine/scene/kq_material3d.h"
#include "engine/scene/kq_world3d.h"
#include "tests/engine/level/kq_level_fixture.h"
#include "tests/support/kq_world3dlegacy.h"

namespace {

class KqLevelClass : public KqLevelTest {
protected:
    kq_base* object = nullptr;

    void SetUp() override
    {
        KqLevelTest::SetUp();
        object = new kq_base(level);
    }

    // A model with a skin of n two-frame animations and a group "idle" of the last one.
    void withanims(kq_tmodel* model, int n)
    {
        kq_model_insertskin(level, model, bodyscene({{"Arm"}}));
        for (int a = 0; a < n; ++a) addanim(model->skin, ("anim" + std::to_string(a)).c_str(), 0, -1, 2 * a, 2, 0);
        kq_model_insertgroupanim(model, "idle", n - 1);
    }
};

TEST_F(KqLevelClass, ElementObjectsStayUntilTheirArrayChanges)
{
    addmodels({"coach"});
    addactor("hero", 0);
    kq_actor* first = object->getnamedactor("HERO");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(object->getnamedactor("hero"), first);
    EXPECT_EQ(object->getactorindex(first), 0);
    EXPECT_EQ(object->getnamedactor("nobody"), nullptr);
    object->insertactor("extra", 0, 0, 0, 0, 0, 0, 0);
    // The old object went with the insert (the record forgot it); a new one is made on demand.
    EXPECT_EQ(kq_actor_getparentclass(&level->actor[0]), nullptr);
    kq_actor* again = object->getnamedactor("hero");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getbaseclass(), &level->actor[0]);
    EXPECT_EQ(kq_actor_getparentclass(&level->actor[0]), again);

    kq_model* coach = object->getnamedmodel("coach");
    EXPECT_EQ(object->getmodelindex(coach), 0);
    object->insertlight("sun");
    kq_light* sun = object->getindexedlight(0);
    EXPECT_EQ(object->getnamedlight("SUN"), sun);
    EXPECT_EQ(object->getnblight(), 1);
    object->insertbitmap(new kq_bitmap(kq_bitmap_create("wood", 8, 8, 24)));
    kq_bitmap* wood = object->getnamedbitmap("wood");
    ASSERT_NE(wood, nullptr);
    EXPECT_EQ(object->getbitmapindex(wood), 0);
    EXPECT_EQ(object->getindexedbitmapmaterial3d(0)->getbaseclass(), level->bitmap[0]);
    EXPECT_EQ(object->getworld3d()->getbaseclass(), level->world3d);
    // The level's free deletes every object once (the heap check at the end finds each block back).
}

TEST_F(KqLevelClass, FreeDeletesTheObjectWithItsLevel)
{
    kq_base* made = kq_base::newbase();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getbaseclass()->parentclass, made);
    made->getworld3d();
    made->free();  // the object and its world's go, each once
}

TEST_F(KqLevelClass, LoadingAFileWithoutALevelGivesNothing)
{
    KqLegacyWorld world;
    const std::string bytes = world.bytes();
    kq_filememory_directinstall("plain.wld", bytes.data(), static_cast<int>(bytes.size()));
    EXPECT_EQ(kq_base::load("plain.wld"), nullptr);
    kq_filememory_uninstall("plain.wld");

    kq_filememory_directcreate("l.wld");
    kq_base_save(level, "l.wld");
    kq_base* loaded = kq_base::load("l.wld");
    kq_filememory_uninstall("l.wld");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->getbaseclass()->parentclass, loaded);
    loaded->free();
}

TEST_F(KqLevelClass, AModelLoadedAgainIsRegisteredInItsCellAgain)
{
    addmodels({"coach"});
    const std::string bytes = written(&level->model[0]);
    kq_base_deletemodel(level, 0);
    kq_filememory_directinstall("m.mdl", bytes.data(), static_cast<int>(bytes.size()));
    kq_model* first = kq_model::load(object, "m.mdl");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getbaseclass(), &level->model[0]);
    // Reading a model deletes the model objects (the array may move): the reload registers anew,
    // in the same cell.
    kq_model* second = kq_model::load(object, "m.mdl");
    kq_filememory_uninstall("m.mdl");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(level->nbmodel, 1);
    EXPECT_EQ(second->getbaseclass(), &level->model[0]);
    EXPECT_EQ(kq_model_getparentclass(&level->model[0]), second);
    EXPECT_EQ(kq_model::load(object, "missing.mdl"), nullptr);
}

TEST_F(KqLevelClass, SkinObjectsAreMadeOnceAndClonesCopyTheSource)
{
    addmodels({"coach", "mirror"});
    addactor("hero", 0);
    kq_model* coach = object->getnamedmodel("coach");
    kq_model* mirror = object->getnamedmodel("mirror");
    EXPECT_EQ(coach->getskin(), nullptr);
    withanims(&level->model[0], 3);
    kq_model_insertskin(level, &level->model[1], bodyscene({{"Arm"}}));
    kq_skin* skin = coach->getskin();
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(coach->getskin(), skin);
    kq_actor* hero = object->getnamedactor("hero");
    EXPECT_EQ(hero->getskin(), skin);
    EXPECT_EQ(hero->getnbanim(), 3);

    coach->cloneanim(mirror);
    EXPECT_EQ(kq_skin_getnbanim(level->model[0].skin), 3);
    EXPECT_EQ(kq_model_getnbgroupanim(&level->model[0]), 1);
    EXPECT_EQ(kq_skin_getnbanim(level->model[1].skin), 3);
    ASSERT_EQ(kq_model_getnbgroupanim(&level->model[1]), 1);
    EXPECT_EQ(level->model[1].groupanim[0].index[0], 2);
    mirror->uncloneanim();
    EXPECT_EQ(kq_model_getnbgroupanim(&level->model[1]), 0);
}

TEST_F(KqLevelClass, ActorObjectsForwardToTheirRecord)
{
    addmodels({"coach"});
    addactor("hero", 0);
    kq_actor* hero = object->getnamedactor("hero");
    kq_tactor* record = &level->actor[0];
    hero->setfirstpos(1, 2, 3);
    hero->setfirstang(4, 5, 6);
    EXPECT_EQ(std::vector<float>({record->firstposx, record->firstposy, record->firstposz}),
              std::vector<float>({1, 2, 3}));
    EXPECT_EQ(std::vector<int>({record->firstangx, record->firstangy, record->firstangz}), std::vector<int>({4, 5, 6}));
    hero->setdisplayoff();
    EXPECT_EQ(hero->getdisplaystate(), 0);
    hero->setdisplayon();
    EXPECT_EQ(hero->getdisplaystate(), 1);
    hero->link(nullptr, nullptr, nullptr, nullptr);  // not all given: nothing
    EXPECT_EQ(record->link, nullptr);
    object->deleteactor(0);
    EXPECT_EQ(object->getnamedactor("hero"), nullptr);
}

} // namespace
