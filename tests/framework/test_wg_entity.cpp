/*
 * Checks how entities share models, play and chain animations, fire callbacks, and cope with bad
 * names and files. Tests get entities from the fixture, bind them to actors with start(), and
 * advance frames with step(). Begin, during and end callbacks append text to one shared log, and
 * tests compare that log with the expected order of events. Timing tests read the actor's counter
 * and the speed of the skin's scenes instead. Animations must be inserted in the order A, B, C,
 * because some tests use the resulting indexes 0 and 2 directly.
 */
#include "framework/wg_entity.h"

#include <string>
#include <vector>

#include "engine/level/kq_skin.h"
#include "engine/scene/kq_scn3d.h"
#include "framework/wg_animloader.h"
#include "tests/framework/kq_entity_fixture.h"

namespace {

// The callbacks are plain functions with no fixture to reach, so they write to this shared log.
// SetUp empties it, otherwise entries from an earlier test would break the comparisons.
std::vector<std::string> entity_log;

// The " +" suffix marks a non-null data pointer, which lets a test see that the pointer given at
// registration reaches the callback.
void entity_logbegin(WGEntity*, char* name, void* data)
{
    entity_log.push_back(std::string("begin ") + name + (data != nullptr ? " +" : ""));
}
void entity_logduring(WGEntity*, char* name, void*) { entity_log.push_back(std::string("during ") + name); }
void entity_logend(WGEntity*, char* name, void*) { entity_log.push_back(std::string("end ") + name); }

class EntityTest : public KqEntityTest {
protected:
    void SetUp() override
    {
        KqEntityTest::SetUp();
        entity_log.clear();
    }

    // An entity with animations A (3 frames), B (5) and C (2), bound to its actor.
    WGEntity* animated()
    {
        WGEntity* e = entity("coach.cfg", "Coach");
        // Adding 32 to an ASCII capital gives its small letter, so "A" (65) loads anims/a.scn
        // (97). The order of the list fixes the animation indexes: A is 0, B is 1 and C is 2.
        for (const char* name : {"A", "B", "C"})
            EXPECT_EQ(e->InsertAnimation((std::string("anims/") + static_cast<char>(name[0] + 32) + ".scn").c_str(), name), 1);
        start();
        return e;
    }

    // Registers with null data, so begin entries logged through this helper carry no " +".
    void logall(WGEntity* e, const char* name)
    {
        e->SetBeginAnimCallback(name, entity_logbegin, nullptr);
        e->SetDuringAnimCallback(name, entity_logduring, nullptr);
        e->SetEndAnimCallback(name, entity_logend, nullptr);
    }

    // The scene at this level must exist; callers looping over levels have to skip the empty ones
    // first.
    int speed(WGEntity* e, int level) { return kq_scn3d_getquaternspeed(kq_skin_getscn3d(kq_actor_getskin(e->m_pActor), level)); }
};

TEST_F(EntityTest, EntitiesOfOneNameShareTheModelAndNumberTheirActors)
{
    WGEntity* first = entity("c1.cfg", "Coach");
    WGEntity* second = entity("c2.cfg", "Coach");
    // Index 2 becomes part of the model's name, "Coach2", so this entity does not share the
    // "Coach" model of the other two. That gives two models for three actors.
    WGEntity* indexed = entity("c3.cfg", "Coach", "models/body.scn", 2, nullptr);
    EXPECT_STREQ(first->m_sName.buffer, "Coach_Test_0");
    EXPECT_STREQ(second->m_sName.buffer, "Coach_Test_1");
    EXPECT_STREQ(indexed->m_sName.buffer, "Coach_2_0") << "a null class name reads as empty";
    EXPECT_STREQ(indexed->m_sModelName.buffer, "Coach2");
    ASSERT_NE(WGEntity::m_pModelArray, nullptr);
    EXPECT_EQ(WGEntity::m_pModelArray->getnbcell(), 2);
    EXPECT_EQ(kq_base_getnbmodel(game->m_pBase), 2);
    EXPECT_EQ(kq_base_getnbactor(game->m_pBase), 3);
    EXPECT_EQ(game->m_pEntityArray->getnbcell(), 3);
    EXPECT_EQ(first->InsertAnimation("anims/a.scn", "A"), 1);
    EXPECT_EQ(second->AnimExists("a"), 1) << "the animation belongs to the shared model";

    // The second entity still uses the shared model, so only the first one's actor goes and
    // animation A stays available.
    destroy(first);
    EXPECT_EQ(kq_base_getnamedactor(game->m_pBase, "Coach_Test_0"), nullptr);
    EXPECT_EQ(second->AnimExists("A"), 1);
    EXPECT_EQ(game->m_pEntityArray->getnbcell(), 2);
    destroy(indexed);
    destroy(second);
    // The static model registry lasts only as long as some entity uses a model, and the numbering
    // of actors goes with it.
    EXPECT_EQ(WGEntity::m_pModelArray, nullptr);
    EXPECT_EQ(kq_base_getnbactor(game->m_pBase), 0);
    EXPECT_EQ(game->m_pEntityArray->getnbcell(), 0);
    entity("c4.cfg", "Coach");
    EXPECT_STREQ((*game->m_pEntityArray->getcell(0))->m_sName.buffer, "Coach_Test_0") << "a new registry starts again";
}

TEST_F(EntityTest, AChainStartsTheNextBeforeTheEndCallbackOfTheFirst)
{
    WGEntity* e = animated();
    // Registered in small letters but played as "A": the lookup ignores case, and the callback
    // receives the registered spelling, hence "begin a" below.
    logall(e, "a");
    logall(e, "B");
    ASSERT_EQ(e->PlayAnim("A", "B"), 1);
    // Six passes give eight entries: A has three frames and gets three during calls, the fourth
    // pass logs both "begin B" and "end a", and the last two play B.
    step(6);
    // The first pass switches to A, the next two play frames 1 and 2, where its loop of two frames
    // wraps; the chained B starts at the next frame, before A's end callback.
    const std::vector<std::string> expected = {"begin a", "during a", "during a", "during a", "begin B", "end a",
                                               "during B", "during B"};
    EXPECT_EQ(entity_log, expected);
    EXPECT_EQ(e->m_sNextAnimToPlay, nullptr);
    EXPECT_STREQ(e->m_sCurrentAnimPlayed, "B");
    entity_log.clear();
    // B has five frames. Two during calls came in the previous steps, so three more precede its
    // end on the fourth pass.
    step(4);
    EXPECT_EQ(entity_log, (std::vector<std::string>{"during B", "during B", "during B", "end B"}))
        << "B then loops on its own";
    entity_log.clear();
    // Wrapping round is not a new start: the loop goes on with a during call and no second begin.
    step(1);
    EXPECT_EQ(entity_log, std::vector<std::string>{"during B"});
}

TEST_F(EntityTest, OnlyTheBareEndEventEndsAnAnimation)
{
    WGEntity* e = animated();
    logall(e, "A");
    e->PlayAnim("A", nullptr);
    // The event is compared as a whole value, not tested bit by bit. 4 alone ends the animation,
    // while 5 (4 + 1) and 6 (4 + 2) contain the same bit and still count as during.
    const struct {
        uint32_t event;
        const char* fired;
    } cases[] = {{0, "during A"}, {1, "during A"}, {2, "during A"}, {4, "end A"}, {5, "during A"}, {6, "during A"}};
    for (const auto& c : cases) {
        entity_log.clear();
        // The event is written by hand and UpdateAnim called directly, because a full step() would
        // let the engine advance the actor first.
        e->m_pActor->event = c.event;
        e->UpdateAnim();
        EXPECT_EQ(entity_log, std::vector<std::string>{c.fired}) << c.event;
    }
}

TEST_F(EntityTest, CallbackRecordsAndChainsFollowTheirRules)
{
    WGEntity* e = animated();
    e->SetBeginAnimCallback("c", entity_logbegin, e);
    e->SetEndAnimCallback("C", entity_logend, nullptr);
    EXPECT_EQ(e->m_pAnimCallbackArray->getnbcell(), 1) << "names differing in case fill one record";

    // A one-frame animation begins and ends inside PlayAnim.
    kq_actor_getskin(e->m_pActor)->anim[2].size = 1;
    // No step() follows, so both log entries must come from PlayAnim itself. Index 2 above is C,
    // the third animation inserted. The record keeps its first spelling, "c", even though the end
    // callback was registered as "C".
    EXPECT_EQ(e->PlayAnim("C", nullptr), 1);
    EXPECT_EQ(entity_log, (std::vector<std::string>{"begin c +", "end c"}));

    // Cleared end callbacks leave the begin callbacks in force.
    entity_log.clear();
    e->ClearAllAnimCallbacks();
    EXPECT_EQ(e->m_pCurrentAnimCallback, nullptr);
    e->PlayAnim("C", nullptr);
    EXPECT_EQ(entity_log, std::vector<std::string>{"begin c +"});

    // A queued name outlives the caller's text and a later PlayAnim without a next.
    {
        std::string queued = "B";
        e->PlayAnimAfterCurrentEnds(queued.data());
        // Overwrites the caller's buffer, so an entity that had kept the pointer instead of the
        // text would now queue "X".
        queued = "X";
    }
    e->PlayAnim("A", nullptr);
    EXPECT_STREQ(e->m_sNextAnimToPlay, "B");
    // Passing null is the way to empty the queue; PlayAnim with a null next leaves it as it was.
    e->PlayAnimAfterCurrentEnds(nullptr);
    EXPECT_EQ(e->m_sNextAnimToPlay, nullptr);

    // Failures change nothing but the stop flag and, for a missing name, the index.
    e->StopAnim();
    EXPECT_EQ(e->PlayAnim("Missing", nullptr), 0);
    EXPECT_EQ(e->m_bStopAnim, 0);
    EXPECT_LT(e->m_iAnimIndex, 0);
    EXPECT_EQ(e->PlayAnim(nullptr, nullptr), 0);
}

TEST_F(EntityTest, AStoppedAnimationHoldsItsCounterAndFiresNothing)
{
    WGEntity* e = animated();
    logall(e, "B");
    e->PlayAnim("B", nullptr);
    step(2);
    e->StopAnim();
    // The engine adds a frame's time before each pass and the stopped entity puts the held value
    // back. After five steps the counter is therefore one frame ahead, not five.
    const uint32_t held = kq_actor_getanimcount(e->m_pActor);
    entity_log.clear();
    step(5);
    EXPECT_EQ(kq_actor_getanimcount(e->m_pActor), held + static_cast<uint32_t>(KQ_ENTITY_FRAMEMS))
        << "each frame starts from the held counter";
    EXPECT_TRUE(entity_log.empty());
    // Playing the stopped animation again counts as a fresh start, so begin fires although B was
    // already current.
    e->PlayAnim("B", nullptr);
    step(1);
    EXPECT_EQ(entity_log.front(), "begin B");
}

TEST_F(EntityTest, SpeedsFollowTheTimeAndOptimisationFactors)
{
    WGEntity* e = animated();
    // The speed is 1638 * time / optimize with the fraction dropped: 1638 / 4 = 409.5 gives 409,
    // and half time gives 819.
    const struct {
        float time, optimize;
        int speed;
    } cases[] = {{1.0f, 1.0f, 1638}, {2.0f, 1.0f, 3276}, {1.0f, 4.0f, 409}, {0.5f, 1.0f, 819}};
    for (const auto& c : cases) {
        e->SetOptimizeAnimFactor(c.optimize);
        e->SetTimeFactor(c.time);
        for (int level = 0; level < KQ_SKIN_NBLEVEL; ++level)
            if (kq_skin_getscn3d(kq_actor_getskin(e->m_pActor), level) != nullptr) {
                EXPECT_EQ(speed(e, level), c.speed);
            }
    }
    // The last case left the time factor at 0.5; the frame arithmetic below needs both factors at
    // 1.
    e->SetOptimizeAnimFactor(1.0f);
    e->SetTimeFactor(1.0f);

    // Frames count from the animation's start; a frame lasts 40 ms at factor 1, 20 at factor 2.
    e->PlayAnim("B", nullptr);
    step(1);
    // 1.5 frames of 40 ms is 60 ms, inside frame 1, and one step carries it into frame 2, which
    // starts at 80 ms. At factor 2 below, half a frame is 10 ms and the same step passes 40 ms,
    // again frame 2.
    e->SetAnimFrame("B", 1.5f);
    EXPECT_EQ(e->GetCurrentFrame(), 1);
    step(1);
    EXPECT_EQ(e->GetCurrentFrame(), 2);
    e->SetTimeFactor(2.0f);
    e->SetAnimFrame("B", 0.5f);
    EXPECT_EQ(e->GetCurrentFrame(), 0);
    step(1);
    EXPECT_EQ(e->GetCurrentFrame(), 2);
    // At speed 0 the counter is left alone.
    const uint32_t count = kq_actor_getanimcount(e->m_pActor);
    // 1638 * 0.0001 is about 0.16, which truncates to 0. A frame then has no finite length, so a
    // frame number cannot be turned into a time.
    e->SetTimeFactor(0.0001f);
    EXPECT_EQ(speed(e, 0), 0);
    EXPECT_EQ(kq_actor_getanimcount(e->m_pActor), count);
    e->SetAnimFrame("B", 1.0f);
    EXPECT_EQ(kq_actor_getanimcount(e->m_pActor), count);
    // Between PlayAnim and the next pass the frame counts from the requested animation.
    e->PlayAnim("A", nullptr);
    EXPECT_EQ(kq_actor_getcurrentanim(e->m_pActor), 0);
}

TEST_F(EntityTest, AnimationsAreAddedAtOnceOrInTheBackgroundAndRemoved)
{
    WGEntity* e = animated();
    EXPECT_EQ(e->m_iNbAnims, 3);
    EXPECT_EQ(e->InsertAnimation("anims/missing.scn", "D"), 0);
    EXPECT_EQ(e->InsertAnimation("anims/missing.scn", "a"), 1) << "an existing name is not loaded again";
    // The return value 1 means only that the request was queued. The name appears after later
    // steps have let the loader finish, so AnimExists still answers 0 here.
    EXPECT_EQ(e->LoadAnimation("anims/c.scn", "Late"), 1);
    EXPECT_EQ(e->AnimExists("Late"), 0);
    step(4);
    EXPECT_EQ(e->AnimExists("Late"), 1);
    EXPECT_EQ(e->m_iNbAnims, 4);
    EXPECT_EQ(e->PlayAnim("late", nullptr), 1);
    e->DeleteAnimation("B");
    EXPECT_EQ(e->AnimExists("B"), 0);
    EXPECT_EQ(e->m_iNbAnims, 3);
    EXPECT_EQ(e->LoadAnimation("anims/a.scn", "D"), 1);
    // Called before any step, so D is still pending and the loader's count has to fall to 0.
    e->StopAllAnimationLoading();
    EXPECT_EQ(e->m_pDynamicAnimLoader->m_iAnimLoaderCnt, 0);
}

TEST_F(EntityTest, InvertNormalsNegatesEverySourceNormal)
{
    WGEntity* e = animated();
    kq_tobj3d* body = kq_scn3d_getindexedobj3d(kq_skin_getscn3d(kq_actor_getskin(e->m_pActor), 0), 0);
    // The source normals must be built first. The assertion after it keeps the test from passing
    // on an empty loop.
    kq_obj3d_makenormpts(body);
    ASSERT_GT(body->nbnormal, 0);
    // A copy is needed because InvertNormals changes the array in place.
    const std::vector<kq_tobj3dpoint> before(body->normalsrc, body->normalsrc + body->nbnormal);
    e->InvertNormals();
    for (int p = 0; p < body->nbnormal; ++p) {
        EXPECT_EQ(body->normalsrc[p].x, -before[p].x);
        EXPECT_EQ(body->normalsrc[p].y, -before[p].y);
        EXPECT_EQ(body->normalsrc[p].z, -before[p].z);
    }
}

TEST_F(EntityTest, ModelKeysNameAModelFileOrASceneFile)
{
    // Only a lower-case ".mdl" ending marks a model file. The name is cut at its first dot before
    // "_wii.mdl" is added, so Coach.v2.mdl becomes Coach_wii.mdl; other names, ".MDL" included,
    // stay unchanged.
    const struct {
        const char* model;
        const char* file;
        int mdl;
    } cases[] = {{"models/Coach.mdl", "models/Coach_wii.mdl", 1},
                 {"d:x\\Coach.v2.mdl", "d:x\\Coach_wii.mdl", 1},
                 {"models/body.scn", "models/body.scn", 0},
                 {"models/body.MDL", "models/body.MDL", 0}};
    int n = 0;
    for (const auto& c : cases) {
        // Distinct names E0 to E3 keep the cases from sharing a model.
        const std::string name = "E" + std::to_string(n++);
        WGEntity* e = entity(name + ".cfg", name, c.model);
        EXPECT_STREQ(e->m_sModelFileName.buffer, c.file) << c.model;
        EXPECT_EQ(e->m_iMdlFile, c.mdl) << c.model;
    }
    // The missing model files give no model and no actor; the scene files give both.
    EXPECT_EQ(kq_base_getnbactor(game->m_pBase), 2);

    // A scene file becomes the skin of a model the level already holds.
    kq_base_insertmodel(game->m_pBase, "Prop");
    WGEntity* prop = entity("prop.cfg", "Prop");
    // Equal pointers show that the entity filled the existing model rather than adding a second
    // one.
    EXPECT_EQ(prop->m_pModel, kq_base_getnamedmodel(game->m_pBase, "Prop"));
    EXPECT_NE(kq_model_getskin(prop->m_pModel), nullptr);
}

TEST_F(EntityTest, DamagedConfigurationsGiveAnUnboundEntity)
{
    // The length is given because the text holds zero bytes: 4 + 1 + 3 + 7 = 15. Without it the
    // string would end after five bytes.
    disc.write("models/damaged.scn", std::string("SCN3\x10\0\0\0garbage", 15));
    const std::string configs[] = {std::string(), std::string("\xff\xfe\x00(((", 6), "Name(\"\",\"\")\n",
                                   kq_fieldtext({{"Name", "Bad"}, {"Model", "models/damaged.scn"}}),
                                   kq_fieldtext({{"Name", "Bad2"}, {"Model", "../../etc/passwd.mdl"}})};
    int n = 0;
    for (const std::string& text : configs) {
        const std::string file = "bad" + std::to_string(n++) + ".cfg";
        write(file, text);
        // Built by hand instead of through entity(), so the test owns the object and deletes it.
        // InitActor, Update and PlayAnim must all cope with having no actor.
        auto* e = new WGEntity(file.c_str(), nullptr, -1);
        e->InitActor();
        e->Update();
        EXPECT_EQ(e->PlayAnim("A", nullptr), 0);
        delete e;
    }
    // Each destructor has to take its entity out of the game's array, even when no actor was ever
    // bound.
    EXPECT_EQ(game->m_pEntityArray->getnbcell(), 0);
}

} // namespace
