// Levels: a new level, its free and check, the refusals on a running level, and the model, actor,
// light and bitmap collections with the world exchange and the packed script.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/kq_lowmem.h"
#include "engine/core/kq_mem.h"
#include "engine/files/kq_field.h"
#include "engine/image/kq_bitmap.h"
#include "engine/level/kq_base.h"
#include "engine/scene/kq_light.h"
#include "engine/scene/kq_material3d.h"
#include "engine/scene/kq_world3d.h"
#include "tests/engine/level/kq_level_fixture.h"

namespace {

using KqBase = KqLevelTest;

// It is searched for within the printed text letter for letter, so it has to match the engine's
// message exactly.
const std::string refused = "Message: Error, base is allready installed!";

TEST_F(KqBase, ANewLevelHasAnEmptyWorldAndNothingElse)
{
    ASSERT_NE(kq_base_getworld3d(level), nullptr);
    // An empty world still counts one sector.
    EXPECT_EQ(kq_world3d_getnbsector(level->world3d), 1);
    for (int count : {kq_base_getnbmodel(level), kq_base_getnbactor(level), kq_base_getnblight(level),
                      kq_base_getnbbitmap(level), level->nbshadow, level->nbpath, level->nbpathfind})
        EXPECT_EQ(count, 0);
    EXPECT_EQ(level->eventbox, nullptr);
    EXPECT_EQ(level->distancelod1, 0.0f) << "the defaults come with the install";
    EXPECT_EQ(level->globalshadowprecision, 0.0f);
    kq_base_setname(level, "Plage");
    // The name comes back as the level's own buffer and not as a copy, so it changes with the next
    // setname.
    EXPECT_EQ(kq_base_getname(level), level->name);
    EXPECT_STREQ(kq_base_getname(level), "Plage");
    EXPECT_EQ(kq_base_isinstalled(level), 0);
    EXPECT_EQ(kq_base_ismanaging(level), 0);
}

TEST_F(KqBase, NullLevelsAnswerNothing)
{
    EXPECT_EQ(kq_base_getname(nullptr), nullptr);
    EXPECT_EQ(kq_base_getworld3d(nullptr), nullptr);
    EXPECT_EQ(kq_base_getnbmodel(nullptr) + kq_base_getnbactor(nullptr) + kq_base_getnblight(nullptr), 0);
    EXPECT_EQ(kq_base_getindexedmodel(nullptr, 0), nullptr);
    EXPECT_EQ(kq_base_getnamedactor(nullptr, "a"), nullptr);
    // The two lookups fail differently: the model index answers 0, which is also the index of the
    // first model, while the actor index answers -1. A caller can only recognise the second as a
    // failure.
    EXPECT_EQ(kq_base_getmodelindex(nullptr, nullptr), 0);
    EXPECT_EQ(kq_base_getactorindex(nullptr, nullptr), -1);
    EXPECT_EQ(kq_base_isinstalled(nullptr), 0);
    // These return nothing to compare; the test is that they come back.
    kq_base_free(nullptr);
    kq_base_check(nullptr);
    kq_base_insertmodel(nullptr, "a");
}

TEST_F(KqBase, FreeDeletesEveryWrapperOnceAndTheLevelsLast)
{
    addmodels({"m0", "m1"});
    addactor("a0", 0);
    addactor("a1", 1);
    kq_base_insertlight(level, "l0");
    kq_tbase* other = kq_base_new();
    kq_base_insertmodel(other, "m");
    // The wrapper of each kind is set after the last insertion of that kind, since changing an
    // array deletes the wrappers of its elements and would log them too early.
    kq_base_setparentclass(other, kq_wrapper("level"), kq_logdeleter);
    kq_model_setparentclass(&other->model[0], kq_wrapper("model"), kq_logdeleter);
    kq_base_insertactor(other, "a", 0, 0, 0, 0, 0, 0, 0);
    kq_actor_setparentclass(&other->actor[0], kq_wrapper("actor"), kq_logdeleter);
    kq_base_insertlight(other, "l");
    kq_light_setparentclass(&other->light[0], kq_wrapper("light"), kq_logdeleter);
    kq_base_free(other);
    // The exact list checks both the order, with the level after everything it holds, and that
    // nothing is deleted twice.
    EXPECT_EQ(kq_deletedwrappers(), (std::vector<std::string>{"light", "actor", "model", "level"}));
}

TEST_F(KqBase, SetfieldLeavesTheFirstTreeToItsOwner)
{
    kq_tfield* first = kq_field_new();
    // The level only takes the pointer. Setting another one forgets the first without freeing it,
    // so whoever replaces a tree has to keep hold of the old one.
    kq_base_setfield(level, first);
    kq_base_setfield(level, kq_field_new());
    EXPECT_NE(kq_base_getfield(level), first);
    // The level frees the second at the end; the heap check finds a double free or a leak.
    kq_field_free(first);
}

TEST_F(KqBase, CheckDeletesTheActorsOfMissingModelsAndNamesTheNameless)
{
    addmodels({"m0", ""});
    for (const char* name : {"a", "", "c", "d", "e"}) addactor(name, 0);
    // The indices are written directly because inserting an actor with an unknown model is
    // refused. With two models, 0 and 1 are valid; 1 is the nameless model, which is kept and
    // given a name.
    level->actor[1].modelindex = 1;
    level->actor[2].modelindex = -1;  // would be used as an index at start
    level->actor[3].modelindex = 2;
    // Three bad actors in a row test the deletion itself: removing number 2 moves number 3 into
    // its place, and a scan that then stepped on would miss it.
    level->actor[4].modelindex = 2;
    kq_base_check(level);
    EXPECT_EQ(actornames(), (std::vector<std::string>{"a", "Null_actor"}));
    EXPECT_EQ(actormodels(), (std::vector<int>{0, 1}));
    EXPECT_STREQ(level->model[1].name, "Null_model");
}

// A skin scene without faces gets the placeholder material at its first check; checking or saving
// the level again must neither drop that placeholder's picture nor make another.
TEST_F(KqBase, ASkinWithoutFacesIsCheckedAndSavedAgainWithoutTakingMemory)
{
    kq_base_insertmodel(level, "ghost");
    kq_tscn3d* body = kq_scn3d_new();
    // An object alone, with no faces, gives the scene no material of its own.
    kq_scn3d_insertobj3d(body, "bone", 0, 0, 0);
    kq_model_insertskin(level, &level->model[0], body);
    const auto checkandsave = [this] {
        kq_base_check(level);
        // The file is made in memory and removed again after the save, so that it does not count
        // in the memory compared below.
        kq_filememory_directcreate("l.wld");
        kq_base_save(level, "l.wld");
        kq_filememory_uninstall("l.wld");
    };
    // The first round may take memory for the placeholder; what is counted from here on has to
    // stay level.
    checkandsave();
    const int32_t blocks = kq_lowmem_getnbusedblock();
    const uint32_t used = kq_lowmem_getused();
    for (int i = 0; i < 3; ++i) checkandsave();
    // Blocks and bytes are both compared, since a block replaced by one of another size would
    // leave the number of blocks unchanged.
    EXPECT_EQ(kq_lowmem_getnbusedblock(), blocks);
    EXPECT_EQ(kq_lowmem_getused(), used);
    const kq_tscn3d* scene = kq_skin_getscn3d(level->model[0].skin, 0);
    ASSERT_EQ(scene->nbmaterial, 1);
    EXPECT_STREQ(scene->material[0].bitmap->name, "Nullpicture");
}

// Each step would move or free cells a running level walks.
TEST_F(KqBase, ARunningLevelRefusesToBeFreedOrReshaped)
{
    addmodels({"m0", "m1"});
    addactor("a", 0);
    kq_tworld3d* world = level->world3d;
    kq_tworld3d* another = kq_world3d_createemptyworld3d();
    // Every step is valid on a level at rest, with existing indices and a real world, so a refusal
    // can only come from the level running.
    const std::vector<std::function<void()>> steps = {
        [&] { kq_base_free(level); },
        [&] { kq_base_check(level); },
        [&] { kq_base_insertmodel(level, "m2"); },
        [&] { kq_base_deletemodel(level, 0); },
        [&] { kq_base_insertactor(level, "b", 0, 0, 0, 0, 0, 0, 0); },
        [&] { kq_base_deleteactor(level, 0); },
        [&] { kq_base_copyactor(level, 0); },
        [&] { kq_base_insertworld3d(level, another); },
        [&] { kq_model_loadchunck(level, -1, 0, 0); },
        [&] { kq_model_deleteskin(level, &level->model[0]); },
    };
    for (bool flagged : {true, false}) {
        // Installed, or named by main_tbase while its install runs.
        if (flagged) level->flag |= KQ_BASE_INSTALLED;
        else main_tbase = level;
        // The message shows that the step was refused, and the counts and names after the loop
        // show that it also changed nothing.
        for (size_t s = 0; s < steps.size(); ++s) EXPECT_NE(kq_printed(steps[s]).find(refused), std::string::npos) << s;
        EXPECT_EQ(level->nbmodel, 2);
        EXPECT_EQ(actornames(), std::vector<std::string>{"a"});
        EXPECT_EQ(level->world3d, world);
        // Both signs are taken back after each round. Otherwise the second round would be refused
        // because of the flag, and main_tbase would not be tested alone.
        level->flag &= ~KQ_BASE_INSTALLED;
        main_tbase = nullptr;
    }
    // The refused insertion did not take this world over, so it is still the test's to free.
    kq_world3d_free(another);
    // Lights and bitmaps are reported but still change.
    level->flag |= KQ_BASE_INSTALLED;
    EXPECT_NE(kq_printed([&] { kq_base_insertlight(level, "l"); }).find(refused), std::string::npos);
    EXPECT_EQ(level->nblight, 1);
}

TEST_F(KqBase, DeletingAModelTakesItsActorsAndKeepsTheOthersOnTheirModels)
{
    addmodels({"m0", "m1", "m2"});
    // Each actor is named after its model, which gives a0, a1, a0 and a2. Deleting model 0 has to
    // take the first and the third, which are not neighbours.
    for (int m : {0, 1, 0, 2}) addactor(("a" + std::to_string(m)).c_str(), m);
    kq_tmodel* before1 = &level->model[1];
    const std::string name1 = before1->name;
    kq_base_deletemodel(level, 0);
    EXPECT_EQ(actornames(), (std::vector<std::string>{"a1", "a2"}));
    // The models moved down by one, so the indices 1 and 2 of the remaining actors become 0 and 1.
    EXPECT_EQ(actormodels(), (std::vector<int>{0, 1}));
    EXPECT_STREQ(kq_base_getindexedmodel(level, 0)->name, "m1");
    EXPECT_STREQ(kq_base_getindexedmodel(level, 1)->name, "m2");
    // An actor holds its model as an index and as a pointer. Both have to be brought up to date
    // when the array changes, or the pointer would lead to another model or to freed memory.
    for (int i = 0; i < level->nbactor; ++i)
        EXPECT_EQ(level->actor[i].model, kq_base_getindexedmodel(level, level->actor[i].modelindex));
    // An index past the end is ignored.
    kq_base_deletemodel(level, 5);
    EXPECT_EQ(level->nbmodel, 2);
}

TEST_F(KqBase, LookupsFindTheFirstMatchAndForeignElementsAnswerZeroOrMinusOne)
{
    addmodels({"Coach", "coach"});
    kq_base_insertactor(level, "Hero", 1, 1, 2, 3, 4, 5, 6);
    kq_base_insertactor(level, "hero", 3, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(level->nbactor, 1) << "no model 3";
    const kq_tactor& hero = level->actor[0];
    EXPECT_EQ(hero.model, &level->model[1]);
    EXPECT_EQ(hero.flag, 0u) << "not displayed before the start";
    EXPECT_EQ(hero.collisionmask, 0u);
    EXPECT_EQ(std::vector<float>({hero.firstposx, hero.firstposy, hero.firstposz}), std::vector<float>({1, 2, 3}));
    EXPECT_EQ(std::vector<int>({hero.firstangx, hero.firstangy, hero.firstangz}), std::vector<int>({4, 5, 6}));
    // Both names match when case is ignored, and the lower index wins.
    EXPECT_EQ(kq_base_getnamedmodel(level, "COACH"), &level->model[0]);
    // Elements are recognised by their address, so these two belong to no level although they have
    // the right type.
    kq_tmodel foreignmodel{};
    kq_tactor foreignactor{};
    EXPECT_EQ(kq_base_getmodelindex(level, &level->model[1]), 1);
    // The 0 stands for not found here, though it is a valid index as well.
    EXPECT_EQ(kq_base_getmodelindex(level, &foreignmodel), 0);
    EXPECT_EQ(kq_base_getactorindex(level, &foreignactor), -1);
    EXPECT_EQ(kq_base_getindexedactor(level, 1), nullptr);
    EXPECT_EQ(kq_base_getindexedmodel(level, -1), nullptr);
}

TEST_F(KqBase, ACopiedActorHasItsOwnTreeAndIsFoundSecond)
{
    addmodels({"m"});
    addactor("twin", 0);
    level->actor[0].field = kq_field_new();
    kq_field_insertkey(level->actor[0].field, "k", "1", "");
    kq_base_copyactor(level, 0);
    // There is no actor 7, so nothing is added.
    kq_base_copyactor(level, 7);
    ASSERT_EQ(actornames(), (std::vector<std::string>{"twin", "twin"}));
    // The copy keeps the name, so a lookup by name still finds the original; the copy has to be
    // reached by its index.
    EXPECT_EQ(kq_base_getnamedactor(level, "TWIN"), &level->actor[0]);
    ASSERT_NE(level->actor[1].field, nullptr);
    // A shared tree would let a change to one actor show in the other and leave two owners for one
    // block.
    EXPECT_NE(level->actor[1].field, level->actor[0].field);
    EXPECT_EQ(kq_field_getnbkey(level->actor[1].field), 1);
    EXPECT_EQ(level->actor[1].model, &level->model[0]);
}

TEST_F(KqBase, ChangingAnArrayDeletesTheWrappersOfItsKindOnly)
{
    addmodels({"m"});
    addactor("a", 0);
    kq_base_insertlight(level, "l");
    kq_model_setparentclass(&level->model[0], kq_wrapper("model"), kq_logdeleter);
    kq_actor_setparentclass(&level->actor[0], kq_wrapper("actor"), kq_logdeleter);
    kq_light_setparentclass(&level->light[0], kq_wrapper("light"), kq_logdeleter);
    // Inserting may move the whole array, so a wrapper pointing at an actor would be left with an
    // old address. That is why the wrappers of existing actors go, too, while models and lights
    // stay where they are.
    addactor("b", 0);
    EXPECT_EQ(kq_deletedwrappers(), std::vector<std::string>{"actor"});
    // Wrapper and deleter are both cleared, so a later free does not delete the same wrapper
    // again.
    EXPECT_EQ(kq_actor_getparentclass(&level->actor[0]), nullptr);
    EXPECT_EQ(level->actor[0].deleteclass, nullptr);
    kq_base_insertmodel(level, "n");
    kq_base_deletelight(level, 0);
    // The log keeps growing through the test: the actor entry is the one from above, followed by
    // the model from the insertion and the light from the deletion.
    EXPECT_EQ(kq_deletedwrappers(), (std::vector<std::string>{"actor", "model", "light"}));
}

TEST_F(KqBase, LightsStartWhiteWithARadiusOf1000)
{
    kq_base_insertlight(level, "Sun");
    kq_base_insertlight(level, "sun");
    const kq_tlight* sun = kq_base_getindexedlight(level, 0);
    EXPECT_EQ(std::vector<int>({sun->colorr, sun->colorg, sun->colorb}), std::vector<int>({255, 255, 255}));
    EXPECT_EQ(sun->radius, 1000.0f);
    EXPECT_EQ(sun->flags, 0u);
    EXPECT_EQ(kq_base_getnamedlight(level, "SUN"), sun);
    EXPECT_EQ(kq_base_getlightindex(level, &level->light[1]), 1);
    // The tree gives the second light something it owns before it moves down one place; it has to
    // be carried along and freed once by freelight.
    level->light[1].field = kq_field_new();
    kq_base_deletelight(level, 0);
    // The lower-case spelling tells that this is the second light, now in the first place.
    EXPECT_STREQ(level->light[0].name, "sun");
    kq_base_freelight(level);
    EXPECT_EQ(kq_base_getnblight(level), 0);
}

TEST_F(KqBase, ABitmapOfAKnownNameReplacesThePictureInItsMaterial)
{
    kq_tbitmap* wall = kq_bitmap_create("Wall", 8, 8, 32);
    kq_base_insertbitmap(level, wall);
    kq_base_insertbitmap(level, kq_bitmap_create("Floor", 8, 8, 32));
    kq_tmaterial3d* material = kq_base_getindexedbitmapmaterial3d(level, 0);
    kq_tbitmap* again = kq_bitmap_create("WALL", 8, 8, 32);
    // The name differs only in case, so this counts as the same bitmap: the level takes the new
    // picture and gives up the old one, and the pointer wall must not be used after this.
    kq_base_insertbitmap(level, again);
    EXPECT_EQ(kq_base_getnbbitmap(level), 2);
    // The material itself stays at its address, so whatever refers to it shows the new picture
    // without being told.
    EXPECT_EQ(kq_base_getindexedbitmapmaterial3d(level, 0), material);
    EXPECT_EQ(kq_base_getindexedbitmap(level, 0), again);
    EXPECT_EQ(kq_base_getnamedbitmap(level, "wall"), again);
    EXPECT_EQ(kq_base_getnamedbitmapmaterial3d(level, "floor"), kq_base_getindexedbitmapmaterial3d(level, 1));
    EXPECT_EQ(kq_base_getbitmapindex(level, kq_base_getindexedbitmap(level, 1)), 1);
    EXPECT_EQ(kq_base_getbitmapmaterial3dindex(level, kq_base_getindexedbitmapmaterial3d(level, 1)), 1);
    // The picture it holds already stays: replacing it by itself would free it.
    kq_base_insertbitmap(level, again);
    EXPECT_EQ(kq_base_getindexedbitmap(level, 0), again);
    EXPECT_STREQ(again->name, "WALL");
    kq_base_insertbitmap(level, nullptr);
    kq_base_deletebitmap(level, 0);
    EXPECT_EQ(kq_base_getnamedbitmap(level, "wall"), nullptr);
    // The picture has been deleted, and its pointer serves only as an address to compare. The 0
    // means not found, although index 0 now holds Floor.
    EXPECT_EQ(kq_base_getbitmapindex(level, again), 0);
    EXPECT_EQ(kq_base_getnbbitmap(level), 1);
}

TEST_F(KqBase, AnotherWorldTakesEverySkinAndTheLevelsOwnWorldIsKept)
{
    addmodels({"coach", "mirror"});
    kq_model_insertskin(level, &level->model[0], bodyscene({{"Arm"}, {"Hand", 1.0f}}));
    kq_model_insertskin(level, &level->model[1], bodyscene({{"Arm"}, {"Hand", 1.0f}}));
    addanim(level->model[0].skin, "stand", 0, -1, 0, 1, 0);
    // The second model gets the animations of the first, so both skins have one when the world
    // changes.
    kq_model_cloneanim(&level->model[0], &level->model[1]);
    // Replacing a world by itself has to do nothing, since freeing the old one first would destroy
    // the new one as well.
    kq_base_insertworld3d(level, level->world3d);
    EXPECT_EQ(kq_world3d_getnbsector(level->world3d), 1) << "its own world is still whole";
    kq_tworld3d* world = kq_world3d_new("next");
    kq_base_insertworld3d(level, world);
    EXPECT_EQ(level->world3d, world);
    kq_tmaterial3d* held = kq_world3d_getnamedmaterial3d(world, "skin");
    ASSERT_NE(held, nullptr);
    for (int m = 0; m < 2; ++m) {
        const kq_tscn3d* body = kq_skin_getscn3d(level->model[m].skin, 0);
        ASSERT_NE(body, nullptr);
        // The pointers have to be the same and not just the names: the skins would otherwise still
        // use pictures of the replaced world.
        EXPECT_EQ(body->material[0].bitmap, held->bitmap) << "the pictures are the new world's";
        EXPECT_EQ(kq_skin_getnbanim(level->model[m].skin), 1) << "a clone keeps its animations";
    }
}

TEST_F(KqBase, SetgezLeavesTheOldBlockToTheCaller)
{
    void* old = kq_mem_allocdebug(16, "test", __LINE__);
    kq_base_setgez(level, 16, old);
    // The level forgets the first block without freeing it, just as it does with a tree given to
    // setfield. The test still holds that pointer and frees it at the end.
    kq_base_setgez(level, 8, kq_mem_allocdebug(8, "test", __LINE__));
    int32_t size = 0;
    void* data = nullptr;
    kq_base_getgez(level, &size, &data);
    // Size and address are stored together, so both have to be those of the second block.
    EXPECT_EQ(size, 8);
    EXPECT_NE(data, old);
    kq_mem_deallocdebug(old, "test", __LINE__);
}

} // namespace
