// Editing skins: animations appended, replaced, deleted and shortened on the level-0 timeline, the
// records' accessors, levels of detail welded down and removed, and the keys that levels and clones
// share staying valid through every edit and free.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/eng3d/kq_eng3d.h"
#include "tests/engine/level/kq_skin_fixture.h"

namespace {

using Names = std::vector<std::string>;

// Edits skins through the animation and level-of-detail calls and reads back the records, the
// level-0 keys and the other holders of those keys. Animations lie one after another on a single
// timeline in the level-0 scene, and each record's start and size cut its piece out of it. Lower
// levels and clones may point at the same keys, so an edit that moves them has to reach those
// holders, and a holder has to let go before the keys are freed. Key positions encode the frame
// they came from, which lets a test recognise a frame after it has moved.
class KqSkinEdit : public KqSkinTest {
protected:
    // An animation of the arm and hand whose keys stand at x = keyx + frame (the hand one further).
    kq_tscn3d* walk(int frames, float keyx = 0.0f, const char* arm = "Arm")
    {
        return bodyscene({{arm, 0.0f, keyx}, {"Hand", 1.0f, keyx + 1.0f}}, frames);
    }

    // Appends an animation of that many frames (the scene freed again).
    static void insert(kq_tskin* skin, kq_tscn3d* animation, const char* name)
    {
        kq_skin_insertanim(skin, animation, name);
        // The insert copies the keys onto the timeline and does not take the scene over, so it can
        // go at once.
        kq_scn3d_free(animation);
    }

    // A body of three levels with the hand welded onto the arm on each; freed by the test itself
    // when not kept.
    kq_tskin* threelevels(bool kept = true)
    {
        kq_tskin* skin = kq_skin_new();
        kq_skin_setscn3d(world, skin, bodyscene({{"lvod0_Arm"}, {"weld0_Hand", 1.0f}, {"lvod1_Arm"}, {"weld1_Hand", 1.0f},
                                                 {"lvod2_Arm"}, {"weld2_Hand", 1.0f}}));
        return kept ? keep(skin) : skin;
    }

    static std::vector<float> keyxs(const kq_tobj3d& object)
    {
        std::vector<float> xs;
        for (int k = 0; k < object.nbquatern; ++k) xs.push_back(object.quatern[k].px);
        return xs;
    }

    static std::vector<int> sizes(const kq_tskin* skin)
    {
        std::vector<int> found;
        for (int n = 0; n < skin->nbanim; ++n) found.push_back(skin->anim[n].size);
        return found;
    }

    static std::vector<int> starts(const kq_tskin* skin)
    {
        std::vector<int> found;
        for (int n = 0; n < skin->nbanim; ++n) found.push_back(skin->anim[n].start);
        return found;
    }

    // Every level of the skin posed at every frame of its timeline, camera-space points written.
    void poseall(kq_tskin* skin)
    {
        // Ends at the first missing level. The frame loop includes nbmaxanim itself, so a skin
        // without keys is still posed once, at counter 0.
        for (int level = 0; level < KQ_SKIN_NBLEVEL && skin->scn3d[level] != nullptr; ++level)
            for (int32_t frame = 0; frame <= skin->scn3d[0]->nbmaxanim; ++frame)
                kq_skin_process(skin, world, level, 0, 0, 0, 0, 0, 0, nullptr, nullptr, 0, nullptr,
                                static_cast<uint32_t>(frame), 0, 1.0f, KQ_SKIN_ORIGIN);
    }
};

TEST_F(KqSkinEdit, AppendedAnimationsLieEndToEndAndDeletingOneClosesTheGap)
{
    kq_tskin* skin = skinof({{"Arm"}, {"Hand", 1.0f}});
    insert(skin, walk(10, 100), "stand");
    insert(skin, walk(20, 200), "Walk");
    insert(skin, walk(30, 300), "run");
    EXPECT_EQ(sizes(skin), (std::vector<int>{10, 20, 30}));
    EXPECT_EQ(starts(skin), (std::vector<int>{0, 10, 30}));
    // A new record's event frame is half its size, 20 / 2, counted from the animation's own start.
    EXPECT_EQ(skin->anim[1].event, 10);
    EXPECT_EQ(skin->anim[1].blendanim, -1);
    EXPECT_EQ(skin->scn3d[0]->nbmaxanim, 60);
    // Two references that the deletion must mend: animation 0 blends from 2, which becomes 1, and
    // animation 2 blends from 1, which disappears and leaves -1.
    kq_skin_setanimblendanim(skin, 0, 2);
    kq_skin_setanimblendanim(skin, 2, 1);
    kq_skin_deleteanim(skin, 1);
    EXPECT_EQ(sizes(skin), (std::vector<int>{10, 30}));
    EXPECT_EQ(starts(skin), (std::vector<int>{0, 10}));
    EXPECT_EQ(skin->anim[0].blendanim, 1);
    EXPECT_EQ(skin->anim[1].blendanim, -1);
    EXPECT_EQ(skin->scn3d[0]->nbmaxanim, 40);
    EXPECT_EQ(skin->scn3d[0]->obj3d[0].quatern[10].px, 300.0f) << "the third animation's frames moved up";
    // Replacing keeps the blend settings and recomputes the starts.
    kq_skin_setanimblend(skin, 0, 2);
    // An animation of no frames is accepted and still gets a record. Its start is where the
    // timeline ends, 4 + 30 = 34 after the replacement below.
    insert(skin, walk(0), "none");
    kq_tscn3d* idle = walk(4, 50);
    kq_skin_replaceanim(skin, 0, idle, "idle");
    kq_scn3d_free(idle);
    EXPECT_EQ(sizes(skin), (std::vector<int>{4, 30, 0}));
    EXPECT_EQ(starts(skin), (std::vector<int>{0, 4, 34}));
    EXPECT_STREQ(skin->anim[0].name, "idle");
    EXPECT_EQ(skin->anim[0].blendtype, 2);
    // The replacement has 4 frames instead of 10, so the first key of run moves from index 10 to
    // index 4.
    EXPECT_EQ(keyxs(skin->scn3d[0]->obj3d[0])[4], 300.0f);
}

TEST_F(KqSkinEdit, InsertingStripsLevelZeroPrefixesAndWarnsOfShortAnimations)
{
    kq_tskin* skin = skinof({{"Arm"}, {"Hand", 1.0f}});
    // Both speeds start out set, so the expectations below show which one the insert clears.
    skin->scn3d[0]->quaternspeed = skin->scn3d[0]->morphspeed = 65536;
    kq_tscn3d* keyed = walk(3, 0, "lvod0_Arm");
    // The prefix is matched without regard to case, and unless it is stripped the hand's keys
    // would find no object.
    kq_obj3d_setname(&keyed->obj3d[1], "WELD0_Hand");
    const auto rows = consolerows([&] { insert(skin, keyed, "walk"); });
    EXPECT_TRUE(rows.empty());
    EXPECT_EQ(skin->scn3d[0]->morphspeed, 0) << "keys time the timeline";
    EXPECT_EQ(skin->scn3d[0]->quaternspeed, 65536);
    EXPECT_EQ(skin->scn3d[0]->obj3d[0].nbquatern, 3);
    EXPECT_EQ(skin->scn3d[0]->obj3d[1].nbquatern, 3);
    kq_tscn3d* morphed = walk(1, 0, "mrph0_Arm");
    const auto warned = consolerows([&] { insert(skin, morphed, "blink"); });
    ASSERT_FALSE(warned.empty());
    EXPECT_EQ(warned[0].first, "kq_skin_insertanim() warning, animation must have two frames or more!");
    EXPECT_EQ(warned[0].second, 0xF800) << "in red";
    // The short animation is warned about but not refused: it is appended with size 1, and the key
    // speed drops to 0.
    EXPECT_EQ(skin->scn3d[0]->quaternspeed, 0);
    EXPECT_EQ(sizes(skin), (std::vector<int>{3, 1}));
}

TEST_F(KqSkinEdit, OptimizingKeepsTheFirstFrameAndAveragesThePairsAfterTheSecond)
{
    // With 9 frames keyed 0 to 8, frame 0 stays, frame 1 is dropped, the pairs 2-3, 4-5 and 6-7
    // become 2.5, 4.5 and 6.5, and the leftover 8 stays. The event is set to half the new size, 5
    // / 2 = 2. Two frames are left as they are.
    const struct {
        int frames;
        std::vector<float> keys;
        int event;
    } cases[] = {
        {9, {0, 2.5f, 4.5f, 6.5f, 8}, 2},
        {8, {0, 2.5f, 4.5f, 7}, 2},
        {6, {0, 2.5f, 4.5f}, 1},
        {2, {0, 1}, 1},
    };
    for (const auto& c : cases) {
        kq_tskin* skin = skinof({{"Arm"}, {"Hand", 1.0f}});
        insert(skin, walk(3, 100), "before");
        insert(skin, walk(c.frames), "walk");
        insert(skin, walk(2, 200), "after");
        kq_skin_optimizeanim(skin, 1);
        const std::vector<float> keys = keyxs(skin->scn3d[0]->obj3d[0]);
        // Cuts off the three keys of the animation before and the two of the one after, leaving
        // the shortened piece alone.
        EXPECT_EQ(std::vector<float>(keys.begin() + 3, keys.end() - 2), c.keys) << c.frames;
        EXPECT_EQ(sizes(skin), (std::vector<int>{3, static_cast<int>(c.keys.size()), 2})) << c.frames;
        EXPECT_EQ(skin->anim[2].start, 3 + static_cast<int>(c.keys.size())) << c.frames;
        EXPECT_EQ(skin->anim[1].event, c.event) << c.frames;
        // The last key of the following animation, 200 + 1, must survive the move to its new
        // place.
        EXPECT_EQ(keys.back(), 201.0f) << c.frames;
    }
}

TEST_F(KqSkinEdit, RecordAccessorsIgnoreIndicesOutOfRange)
{
    kq_tskin* skin = skinof({{"Arm"}});
    addanim(skin, "Stand", 0, -1, 0, 10, 5);
    addanim(skin, "walk", 1, -1, 10, 20, 7);
    addanim(skin, "run", 2, 0, 30, 5, 2);
    EXPECT_EQ(kq_skin_getnbanim(skin), 3);
    EXPECT_EQ(kq_skin_getnamedanim(skin, "STAND"), 0);
    EXPECT_EQ(kq_skin_getnamedanim(skin, "jump"), -1);
    EXPECT_EQ(kq_skin_getnamedanim(nullptr, "walk"), -1);
    // There is no animation 7, so the call is ignored and the value stays -1. Storing -1 itself is
    // allowed and means no blend animation.
    kq_skin_setanimblendanim(skin, 1, 7);
    EXPECT_EQ(kq_skin_getanimblendanim(skin, 1), -1);
    kq_skin_setanimblendanim(skin, 1, 2);
    EXPECT_EQ(kq_skin_getanimblendanim(skin, 1), 2);
    kq_skin_setanimblendanim(skin, 1, -1);
    EXPECT_EQ(kq_skin_getanimblendanim(skin, 1), -1);
    // The event is relative to the animation's start. With size 5 the valid frames are 0 to 4, so
    // 5 is refused as well as -1.
    kq_skin_setanimevent(skin, 2, 5);
    kq_skin_setanimevent(skin, 2, -1);
    EXPECT_EQ(kq_skin_getanimevent(skin, 2), 2) << "outside the animation";
    kq_skin_setanimevent(skin, 2, 4);
    EXPECT_EQ(kq_skin_getanimevent(skin, 2), 4);
    kq_skin_setanimblend(skin, 0, 9);
    EXPECT_EQ(kq_skin_getanimblend(skin, 0), 9) << "any type is stored";
    kq_skin_setanimname(skin, 1, std::string(600, 'w').c_str());
    // Longer names are cut to 511 characters, which are still followed by the terminating zero.
    EXPECT_EQ(std::string(kq_skin_getanimname(skin, 1)), std::string(511, 'w'));
    for (int n : {-1, 3}) {
        EXPECT_EQ(kq_skin_getanimname(skin, n), nullptr);
        EXPECT_EQ(kq_skin_getanimstart(skin, n) + kq_skin_getanimsize(skin, n) + kq_skin_getanimevent(skin, n) +
                      kq_skin_getanimblend(skin, n),
                  0);
        // Answers -1 where the other number getters give 0, because 0 is a valid animation index
        // here.
        EXPECT_EQ(kq_skin_getanimblendanim(skin, n), -1);
        kq_skin_setanimname(skin, n, "x");
        kq_skin_deleteanim(skin, n);
        kq_skin_optimizeanim(skin, n);
    }
    EXPECT_EQ(kq_skin_getnbanim(skin), 3);
    EXPECT_EQ(kq_skin_getnbanim(nullptr), 0);
}

TEST_F(KqSkinEdit, FreeingALevelMovesTheHigherOnesDown)
{
    kq_tskin* skin = threelevels();
    // The pointers are remembered to prove that the scene and its weld list move down as they are
    // and are not rebuilt.
    kq_tscn3d* top = skin->scn3d[2];
    kq_tskinweld* topwelds = skin->weld[2];
    kq_skin_freelod(world, skin, 1);
    EXPECT_EQ(skin->scn3d[1], top);
    EXPECT_EQ(skin->weld[1], topwelds);
    EXPECT_EQ(kq_skin_getnbweld(skin, 1), 1);
    EXPECT_EQ(skin->scn3d[2], nullptr);
    EXPECT_EQ(kq_skin_getnbweld(skin, 2), 0);
    // After the move level 2 is empty, so freeing it must not reach the level that now stands at
    // 1.
    kq_skin_freelod(world, skin, 2);
    EXPECT_NE(skin->scn3d[1], nullptr) << "no such level";
    // Level 0 hands its keys down to the level that takes its place.
    insert(skin, walk(4, 10), "walk");
    kq_skin_freelod(world, skin, 0);
    ASSERT_EQ(skin->scn3d[0], top);
    EXPECT_EQ(keyxs(top->obj3d[0]), (std::vector<float>{10, 11, 12, 13}));
    EXPECT_EQ(top->nbmaxanim, 4);
    EXPECT_EQ(skin->nbanim, 1);
    // The last level goes, and with no level left to receive the keys the animation records are
    // cleared too.
    kq_skin_freelod(world, skin, 0);
    EXPECT_EQ(skin->scn3d[0], nullptr);
    EXPECT_EQ(skin->nbanim, 0);
}

TEST_F(KqSkinEdit, GeneratedLevelsWeldDownToAHalfAndAQuarterOfTheFaces)
{
    // 1000 quads of a 40 x 25 sheet, a tenth of a unit each.
    kq_tscn3d* sheet = bodyscene({});
    kq_scn3d_insertobj3d(sheet, "Sheet", 0, 0, 0);
    // The fixture's addface writes to the scene member, so the sheet takes its place while the
    // faces are added. The second swap puts the fixture's own scene back.
    std::swap(scene, sheet);
    const int material = 0;
    for (int row = 0; row < 25; ++row)
        for (int column = 0; column < 40; ++column) {
            const float x = column * 0.1f, y = row * 0.1f;
            addface(0, material, KQ_RENDER_MAP, {{x, y, 0}, {x + 0.1f, y, 0}, {x + 0.1f, y + 0.1f, 0}, {x, y + 0.1f, 0}});
        }
    std::swap(scene, sheet);
    // The generator changes this engine-wide setting while it welds. An unusual value shows
    // whether it is put back.
    ptr_teng3d->weldingsize = 0.25f;
    kq_tskin* skin = keep(kq_skin_new());
    kq_skin_generatelod(skin, world, sheet);
    EXPECT_EQ(ptr_teng3d->weldingsize, 0.25f) << "restored";
    ASSERT_NE(skin->scn3d[2], nullptr);
    EXPECT_EQ(skin->scn3d[0]->obj3d[0].nbface, 1000);
    for (int level = 0; level < KQ_SKIN_NBLEVEL; ++level) EXPECT_EQ(names(skin->scn3d[level]), Names{"Sheet"}) << level;
    int faces[KQ_SKIN_NBLEVEL] = {};
    for (int level = 0; level < KQ_SKIN_NBLEVEL; ++level)
        for (int i = 0; i < skin->scn3d[level]->nbobj3d; ++i) faces[level] += skin->scn3d[level]->obj3d[i].nbface;
    // Upper bounds, not exact counts: half and a quarter of the 1000 faces, summed over the
    // level's objects.
    EXPECT_LE(faces[1], 500);
    EXPECT_LE(faces[2], 250);
}

TEST_F(KqSkinEdit, LevelsWhoseFacesDoNotWeldAwayStillEnd)
{
    // Quads far larger and further apart than the largest welding size.
    kq_tscn3d* far = bodyscene({{"lvod0_A"}, {"B", 2000.0f}});
    kq_scn3d_scale(far, 1000.0f);
    kq_tskin* skin = keep(kq_skin_new());
    kq_skin_generatelod(skin, world, far);
    for (int level = 0; level < KQ_SKIN_NBLEVEL; ++level)
        EXPECT_EQ(names(skin->scn3d[level]), (Names{"A", "B"})) << level << ": unmarked objects keep their names too";
    // The quad is still there on the lowest level: the generator gives up on the face target and
    // does not weld an object away.
    EXPECT_EQ(skin->scn3d[2]->obj3d[1].nbface, 1);
    // A scene already divided is split as it is.
    kq_tskin* divided = keep(kq_skin_new());
    // The lvod2_ prefix marks the scene as divided, so nothing is generated. Level 1 stays
    // missing, and Spare is dropped for want of a prefix.
    kq_skin_generatelod(divided, world, bodyscene({{"lvod0_A"}, {"lvod2_A"}, {"Spare"}}));
    EXPECT_EQ(names(divided->scn3d[0]), Names{"A"});
    EXPECT_EQ(divided->scn3d[1], nullptr);
    // Taken over and freed where it cannot be used.
    kq_skin_generatelod(nullptr, world, bodyscene({{"A"}}));
    // The skin already has a level 0 and refuses the scene. Unlike kq_skin_setscn3d, which leaves
    // a refused scene to its caller, this call frees it.
    kq_skin_generatelod(divided, world, bodyscene({{"A"}}));
    EXPECT_EQ(names(divided->scn3d[0]), Names{"A"});
}

TEST_F(KqSkinEdit, ClonesShareTheSourcesKeysOnEveryLevelUntilUncloned)
{
    kq_tskin* source = skinof({{"Arm"}, {"Hand", 1.0f}, {"Tail", 2.0f}});
    insert(source, walk(4), "walk");
    insert(source, walk(2), "wave");
    kq_tskin* clone = threelevels();
    // The clone's own animation is replaced by the source's records and does not come back when
    // the clone is released.
    insert(clone, walk(3), "own");
    const auto rows = consolerows([&] { kq_skin_cloneanim(source, clone); });
    // Two rows for each of the three levels: the warning text, then the name of the object the
    // clone lacks.
    ASSERT_EQ(rows.size(), 6u) << "the tail is missing on each level";
    EXPECT_EQ(rows[0].first, "kq_skin_cloneanim() warning: object animation not found:");
    EXPECT_EQ(rows[1].first, "Tail");
    EXPECT_EQ(clone->flags & KQ_SKIN_CLONEDANIM, KQ_SKIN_CLONEDANIM);
    EXPECT_EQ(sizes(clone), (std::vector<int>{4, 2}));
    for (kq_tscn3d* level : clone->scn3d) {
        EXPECT_EQ(level->obj3d[0].quatern, source->scn3d[0]->obj3d[0].quatern);
        EXPECT_EQ(level->nbmaxanim, 6);
    }
    // A clone edits nothing, and is cloned once.
    insert(clone, walk(5), "jump");
    // On a clone this is ignored. Carried out, it would remove frames from the timeline the source
    // is still using.
    kq_skin_deleteanim(clone, 0);
    kq_skin_cloneanim(source, clone);
    EXPECT_EQ(sizes(clone), (std::vector<int>{4, 2}));
    EXPECT_EQ(source->scn3d[0]->nbmaxanim, 6);
    // The clone lets go of the shared keys without freeing them, which the source's unchanged key
    // list below confirms.
    kq_skin_uncloneanim(clone);
    EXPECT_EQ(clone->flags, 0u);
    EXPECT_EQ(clone->nbanim, 0);
    for (kq_tscn3d* level : clone->scn3d) EXPECT_EQ(level->nbmaxanim, 0);
    EXPECT_EQ(keyxs(source->scn3d[0]->obj3d[0]), (std::vector<float>{0, 1, 2, 3, 0, 1}));
}

TEST_F(KqSkinEdit, EditsReachEveryLevelAndCloneSharingTheKeys)
{
    // Under the sanitizers: every holder of the level-0 keys is posed after each edit. The levels
    // share the keys as an install makes them (without the renderer upload, which a free does not
    // undo).
    kq_tskin* source = threelevels(false);
    insert(source, walk(4), "walk");
    // Points the lower levels at the level-0 keys of the same skin; kq_skin_cloneanim does this
    // between two skins.
    kq_skin_clonelodanim(source);
    kq_tskin* clone = threelevels();
    kq_skin_cloneanim(source, clone);
    kq_skin_clonelodanim(clone);
    const auto check = [&](const char* edit) {
        // Fetched anew on each call, because an edit may move the keys to another block. A holder
        // that kept the old pointer then fails the comparison.
        const kq_teng3dquatern* keys = source->scn3d[0]->obj3d[0].quatern;
        for (kq_tskin* skin : {source, clone})
            for (int level = 0; level < KQ_SKIN_NBLEVEL && skin->scn3d[level] != nullptr; ++level) {
                EXPECT_EQ(skin->scn3d[level]->obj3d[0].quatern, keys) << edit << " level " << level;
                EXPECT_EQ(skin->scn3d[level]->nbmaxanim, source->scn3d[0]->nbmaxanim) << edit << " level " << level;
            }
        // Posing reads the keys through each holder, so a pointer to a freed block is caught even
        // where the addresses happen to agree.
        poseall(source);
        poseall(clone);
    };
    check("cloned");
    // The timeline grows from 4 to 13 frames here. Replacing the first 4 by 6 makes 15, shortening
    // run from 9 to 5 makes 11, and deleting the first animation leaves 5.
    insert(source, walk(9, 20), "run");
    check("insert");
    kq_tscn3d* replacement = walk(6, 40);
    kq_skin_replaceanim(source, 0, replacement, "walk");
    kq_scn3d_free(replacement);
    check("replace");
    kq_skin_optimizeanim(source, 1);
    check("optimize");
    kq_skin_deleteanim(source, 0);
    check("delete");
    // Keys and frame counts follow the source's edits but the records do not: the clone still has
    // the single one it was given when it was cloned.
    EXPECT_EQ(clone->nbanim, 1) << "the clone's records stay";
    // Level 0 goes: the level taking its place hands its keys on.
    kq_skin_freelod(world, source, 0);
    check("level 0 freed");
    // Freed while sharing: the clone and the lower level let go first.
    kq_skin_free(world, source);
    EXPECT_EQ(clone->flags & KQ_SKIN_CLONEDANIM, 0u);
    EXPECT_EQ(clone->scn3d[0]->obj3d[0].quatern, nullptr);
    // A skin whose keys were withdrawn must still be posable, with counter 0 on its three levels.
    poseall(clone);
}

TEST_F(KqSkinEdit, EveryCloneOfASourceIsReachedWhicheverLeavesFirst)
{
    kq_tskin* source = kq_skin_new();
    kq_skin_setscn3d(world, source, bodyscene({{"Arm"}, {"Hand", 1.0f}}));
    insert(source, walk(4), "walk");
    kq_tskin* clones[3];
    for (kq_tskin*& clone : clones) {
        clone = skinof({{"Arm"}, {"Hand", 1.0f}});
        kq_skin_cloneanim(source, clone);
    }
    // The clone in the middle leaves first, so the source has to keep its link to the ones on
    // either side.
    kq_skin_uncloneanim(clones[1]);
    insert(source, walk(3, 9), "wave");
    for (kq_tskin* clone : {clones[0], clones[2]})
        EXPECT_EQ(clone->scn3d[0]->obj3d[0].quatern, source->scn3d[0]->obj3d[0].quatern);
    // The released clone must not be handed the keys again by the insert that came after it left.
    EXPECT_EQ(clones[1]->scn3d[0]->obj3d[0].quatern, nullptr);
    // Releases the two remaining clones before their keys go. The one that left earlier must come
    // through unharmed.
    kq_skin_free(world, source);
    for (kq_tskin* clone : clones) {
        EXPECT_EQ(clone->flags, 0u);
        EXPECT_EQ(clone->scn3d[0]->nbmaxanim, 0);
    }
}

TEST_F(KqSkinEdit, SharingAgainFreesTheKeysALowerLevelOwned)
{
    // A copy of a sharing (installed) skin, as one saved while installed, owns copies of the shared
    // keys; the fixture finds any block left behind.
    kq_tskin* skin = threelevels();
    insert(skin, walk(4), "walk");
    kq_skin_clonelodanim(skin);
    kq_tskin* copy = keep(kq_skin_copy(skin));
    for (kq_tscn3d* level : copy->scn3d) kq_world3d_updatescn3d(world, level);
    // The copy holds separate keys on each level, although the skin it was made from shared them.
    EXPECT_NE(copy->scn3d[1]->obj3d[0].quatern, copy->scn3d[0]->obj3d[0].quatern);
    EXPECT_EQ(copy->scn3d[1]->nbmaxanim, 4);
    // Level 1 has to free its own keys before it takes the level-0 pointer, or that block would be
    // lost.
    kq_skin_clonelodanim(copy);
    EXPECT_EQ(copy->scn3d[1]->obj3d[0].quatern, copy->scn3d[0]->obj3d[0].quatern);
    // Sharing a second time must recognise that the lower levels already hold the level-0 keys;
    // freeing them now would destroy the keys level 0 still uses.
    kq_skin_clonelodanim(copy);
    // Uninstalling ends the sharing: the lower levels drop to no frames, while level 0 keeps its
    // 4.
    kq_skin_uninstall(world, copy);
    EXPECT_EQ(copy->scn3d[1]->nbmaxanim, 0);
    EXPECT_EQ(copy->scn3d[0]->nbmaxanim, 4);
    // Freed while sharing: the lower levels let go of the shared keys first.
    kq_skin_clonelodanim(copy);
}

} // namespace
