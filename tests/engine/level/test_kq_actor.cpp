// Actor operations: animation requests, the short way of turning, pause, the camera follow, models
// chosen by index and name, attachment chains (and the rings they must never become) and the
// custom matrix.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/kq_math.h"
#include "engine/core/kq_sys.h"
#include "engine/kernel/kq_plugin.h"
#include "engine/level/kq_actor.h"
#include "tests/engine/level/kq_level_fixture.h"

namespace {

// Builds a level with two models and one actor on model 0, then calls the actor functions and
// reads the results back from the actor's fields. Tests that need animations first give model 0 a
// skin through withanims(), or hang a plug-in skin on it, because the functions find the
// animations through the actor's model. A request and the playing animation are separate fields,
// and the tests tell them apart. The attachment tests have a second fixture of bare actors, since
// links need no level at all.
class KqActor : public KqLevelTest {
protected:
    kq_tactor* actor = nullptr;

    void SetUp() override
    {
        KqLevelTest::SetUp();
        addmodels({"coach", "Ball"});
        addactor("anna", 0);
        // Points into the level's own array, so what a test writes here is what the level's
        // functions see.
        actor = &level->actor[0];
    }

    void withanims(int n)
    {
        kq_tmodel* model = &level->model[0];
        kq_model_insertskin(level, model, bodyscene({{"Arm"}}));
        // Animation a takes the two frames from 2a on, so three animations cover frames 0 to 5
        // without sharing one.
        for (int a = 0; a < n; ++a) addanim(model->skin, ("anim" + std::to_string(a)).c_str(), 0, -1, 2 * a, 2, 0);
    }
};

TEST_F(KqActor, RequestsAreClampedIntoTheAnimationsAndReadAtOnce)
{
    // Must come before withanims(): model 0 has no skin yet, so there is no last animation to
    // clamp to and the request ends at 0.
    kq_actor_setnextanim(actor, 4);
    EXPECT_EQ(kq_actor_getcurrentanim(actor), 0) << "no animation at all";
    withanims(3);
    // With three animations the last index is 2, so 3 is the first value past the end and -5 falls
    // to the first animation.
    const struct {
        int asked, stored;
    } cases[] = {{-5, 0}, {0, 0}, {2, 2}, {3, 2}, {99, 2}};
    for (const auto& c : cases) {
        kq_actor_setnextanim(actor, c.asked);
        EXPECT_EQ(kq_actor_getcurrentanim(actor), c.stored) << c.asked;
    }
    EXPECT_EQ(actor->anim, 0) << "the playing animation changes at the level's step";
}

// A plug-in's skin of three animations, the n-th starting at 1000 n + 7.
int kq_customcount(kq_tgelcontainer*, kq_tplugin*) { return 3; }

// The animation number arrives as integer parameter 1 of the callback, so animation 2 starts at
// 2007.
int kq_customstart(kq_tgelcontainer*, kq_tplugin*) { return 1000 * kq_plugin_callbackgetintparameter(1) + 7; }

TEST_F(KqActor, RestartPlaysTheRequestFromItsStartWithoutBlend)
{
    kq_tplugincallback* count = kq_plugin_callbackinsert("kq_skin_getnbanimcb", kq_customcount);
    kq_tplugincallback* start = kq_plugin_callbackinsert("kq_skin_initanimcb", kq_customstart);
    // From here the number of animations and their starts come from the two callbacks, which
    // therefore have to be inserted before the first request.
    kq_model_setcustomskin(&level->model[0], kq_wrapper("plug-in skin"));
    // Clamped to 2 by the plug-in's count of three; the reset then makes that request the playing
    // animation.
    kq_actor_setnextanim(actor, 5);
    // Count and blend weight get values the reset would not produce, so the checks prove that both
    // were written.
    actor->count = 12345;
    actor->blendweight = 0.25f;
    kq_actor_resetanimcount(actor);
    kq_plugin_callbackdelete(start);
    kq_plugin_callbackdelete(count);
    EXPECT_EQ(actor->anim, 2);
    EXPECT_EQ(actor->lastcount, 2007u);
    EXPECT_EQ(actor->count, 2007u);
    EXPECT_EQ(actor->blendweight, 1.0f);
    EXPECT_EQ(actor->event, 0u);
}

TEST_F(KqActor, ARandomPhaseFallsWithinThePlayingAnimation)
{
    withanims(3);  // the third animation spans frames 4 and 5
    kq_tscn3d* body = level->model[0].skin->scn3d[0];
    kq_scn3d_setquaternspeed(body, 0);
    kq_scn3d_setmorphspeed(body, 32);  // taken when there is no key speed
    // Set directly, because kq_actor_setnextanim would only file a request and the random phase is
    // taken from the playing animation.
    actor->anim = 2;
    std::vector<uint32_t> seen;
    // Fixed seeds make the run repeatable, and twenty of them are enough for both frames of the
    // animation to turn up.
    for (int seed = 1; seed <= 20; ++seed) {
        kq_sys_initrandom(seed);
        actor->blendweight = 0.5f;
        kq_actor_randomanimcount(actor);
        EXPECT_EQ(actor->count, actor->lastcount);
        EXPECT_EQ(actor->blendweight, 1.0f);
        if (std::find(seen.begin(), seen.end(), actor->lastcount) == seen.end()) seen.push_back(actor->lastcount);
    }
    std::sort(seen.begin(), seen.end());
    // A count is the frame in 16.16 fixed point divided by the speed: frame 4 gives 262144 / 32 =
    // 8192 and frame 5 gives 327680 / 32 = 10240.
    EXPECT_EQ(seen, (std::vector<uint32_t>{(4u << 16) / 32, (5u << 16) / 32}));
    kq_scn3d_setmorphspeed(body, 0);
    actor->lastcount = 77;
    kq_actor_randomanimcount(actor);
    EXPECT_EQ(actor->lastcount, 77u) << "no speed: the count stays";
    actor->anim = 3;
    actor->count = 5;
    kq_actor_randomanimcount(actor);
    EXPECT_EQ(actor->count, 5u) << "no such animation playing: nothing";
}

TEST_F(KqActor, TurningTakesTheShortWayThroughTheFullTurn)
{
    // A full turn is 8192, so from 8000 up to 100 is 192 + 100 = 292 units, against 7900 going
    // down.
    kq_actor_setang(actor, 8000, 7, -3);
    std::vector<int> seen;
    std::vector<int> results;
    for (int call = 0; call < 5; ++call) {
        results.push_back(kq_actor_interpolang(actor, 100, 7, -3, 50));
        seen.push_back(actor->angx);
    }
    // The angle runs past 8192 without being wrapped. At 8200 the target is still 92 away, yet the
    // fifth call lands on 100, so an axis snaps to its target from further off than one step of
    // 50.
    EXPECT_EQ(seen, (std::vector<int>{8050, 8100, 8150, 8200, 100}));
    EXPECT_EQ(results, (std::vector<int>{0, 0, 0, 0, 1}));
    EXPECT_EQ(actor->angy, 7);
    EXPECT_EQ(actor->angz, -3) << "a reached axis holds the target as given";
    kq_actor_setang(actor, 100, 0, 0);
    EXPECT_EQ(kq_actor_interpolang(actor, 8000, 0, 0, 50), 0);
    // The way down from 100 to 8000 is 292 units; the start is raised by a full turn to 8292 and
    // one step of 50 leaves 8242.
    EXPECT_EQ(actor->angx, 50 + 8192) << "downwards through 0, from the raised side";
    // A null actor counts as arrived, so a caller that repeats the call until it returns 1 comes
    // to an end.
    EXPECT_EQ(kq_actor_interpolang(nullptr, 1, 2, 3, 4), 1);
}

TEST_F(KqActor, AskingWhetherPausedChangesNothing)
{
    EXPECT_EQ(kq_actor_isanimpaused(actor), 0);
    EXPECT_EQ(actor->flag & KQ_ACTOR_PAUSEANIM, 0u);
    kq_actor_pauseanim(actor);
    EXPECT_EQ(kq_actor_isanimpaused(actor), 1);
    // Asked a second time, because a query that touched the flag would answer differently now.
    EXPECT_EQ(kq_actor_isanimpaused(actor), 1);
    kq_actor_resumeanim(actor);
    EXPECT_EQ(kq_actor_isanimpaused(actor), 0);
}

TEST_F(KqActor, TheCameraFollowStandsBehindThePointSubtractingAlongZ)
{
    const float d = 10.0f;
    // These are 22.5 and 67.5 degrees, so no sine or cosine is zero and every term of the formula
    // shows in the result.
    const int ax = 512, ay = 1536;
    kq_actor_setcamerafollow(actor, 1, 2, 3, ax, ay, 9, 4, d);
    const float cosx = kq_eng3d_getfcos(ax);
    // The cosine of the pitch shortens the distance to its horizontal part, which the yaw then
    // splits between x and z; the height 4 goes to y alone.
    EXPECT_FLOAT_EQ(actor->posx, 1 - d * kq_eng3d_getfsin(ay) * cosx);
    EXPECT_FLOAT_EQ(actor->posy, 2 + 4 + d * kq_eng3d_getfsin(ax));
    EXPECT_FLOAT_EQ(actor->posz, 3 - d * kq_eng3d_getfcos(ay) * cosx);
    // The cosine of 1536 is positive, so a formula that added along z would put the actor above 3.
    EXPECT_LT(actor->posz, 3.0f);
    EXPECT_EQ(std::vector<int>({actor->angx, actor->angy, actor->angz}), std::vector<int>({ax, ay, 9}));
}

TEST_F(KqActor, ModelsAreChosenByIndexOrNameAndUnknownOnesIgnored)
{
    // The name is matched without regard to case: the model was added as "Ball".
    kq_actor_setmodelname(level, actor, "BALL");
    EXPECT_EQ(kq_actor_getmodelindex(actor), 1);
    EXPECT_EQ(kq_actor_getmodel(actor), &level->model[1]);
    EXPECT_STREQ(kq_actor_getmodelname(level, actor), "Ball");
    // With two models, 2 is the first index past the end; the unknown name, 2 and -1 must all
    // leave index 1 in place.
    kq_actor_setmodelname(level, actor, "racket");
    kq_actor_setmodelindex(level, actor, 2);
    kq_actor_setmodelindex(level, actor, -1);
    EXPECT_EQ(kq_actor_getmodelindex(actor), 1);
    kq_actor_setmodelindex(level, actor, 0);
    EXPECT_EQ(kq_actor_getmodel(actor), &level->model[0]);
    EXPECT_EQ(kq_actor_getmodelname(nullptr, actor), nullptr);
}

// Four zeroed actors without a level. An actor's link names the one it hangs from, while nextlink
// strings the hung actors into a list that starts at that target.
class KqActorLink : public ::testing::Test {
protected:
    kq_tactor a{}, b{}, c{}, d{};
    kq_tobj3d* hook = reinterpret_cast<kq_tobj3d*>(&d);  // only compared, never used
};

TEST_F(KqActorLink, ActorsAppendToTheChainAndTakeTheirOwnChainsAlongWhenUnlinked)
{
    // Both b and c hang from a, but only b is reached from a directly; c is appended behind b, so
    // its link and its predecessor differ.
    kq_actor_link(&b, &a, hook, nullptr, nullptr);
    kq_actor_link(&c, &a, hook, nullptr, nullptr);
    EXPECT_EQ(a.nextlink, &b);
    EXPECT_EQ(b.nextlink, &c);
    EXPECT_EQ(c.link, &a);
    EXPECT_EQ(c.linkobj3d[0], hook);
    kq_actor_link(&c, &b, hook, nullptr, nullptr);
    EXPECT_EQ(c.link, &a) << "linking a linked actor is ignored";
    // The walk from a finds b and joins a to b's successor c, so the rest of the chain is not
    // lost.
    kq_actor_unlink(&b);
    EXPECT_EQ(a.nextlink, &c);
    EXPECT_EQ(b.nextlink, &c) << "its own next-linked field stays";
    EXPECT_EQ(b.link, nullptr);
    EXPECT_EQ(b.linkobj3d[0], nullptr);
}

TEST_F(KqActorLink, UnlinkingAnActorMissingFromTheChainStillClearsItsTarget)
{
    // The target is set by hand and a.nextlink stays null, so the walk from a never meets b.
    b.link = &a;
    b.linkobj3d[0] = hook;
    kq_actor_unlink(&b);
    EXPECT_EQ(b.link, nullptr);
    EXPECT_EQ(b.linkobj3d[0], nullptr);
    EXPECT_EQ(a.nextlink, nullptr);
}

TEST_F(KqActorLink, LinksThatWouldCloseARingAreRefused)
{
    kq_actor_link(&a, &a, hook, nullptr, nullptr);
    EXPECT_EQ(a.link, nullptr);
    EXPECT_EQ(a.nextlink, nullptr) << "the actor itself";
    kq_actor_link(&b, &a, hook, nullptr, nullptr);
    kq_actor_link(&c, &b, hook, nullptr, nullptr);
    // a's chain now holds b and c: a hung from either would walk back to itself.
    for (kq_tactor* target : {&b, &c}) {
        // a is still unlinked in the second round, so that refusal too comes from the ring and not
        // from the rule about linked actors.
        kq_actor_link(&a, target, hook, nullptr, nullptr);
        EXPECT_EQ(a.link, nullptr);
    }
    EXPECT_EQ(c.nextlink, nullptr);
    // d is not in a's chain, so a may hang from it although a has followers of its own.
    kq_actor_link(&a, &d, hook, nullptr, nullptr);
    EXPECT_EQ(a.link, &d) << "an actor of another chain is fine";
    EXPECT_EQ(d.nextlink, &a);
}

TEST_F(KqActor, ACustomMatrixStartsAsIdentityAndAnExistingOneIsKept)
{
    kq_actor_insertcustommatrix(actor);
    kq_teng3dmatrix* matrix = kq_actor_getcustommatrix(actor);
    ASSERT_NE(matrix, nullptr);
    // The nine cells form a 3 by 3 matrix whose diagonal is 0, 4 and 8, the multiples of 4.
    for (int cell = 0; cell < 9; ++cell) EXPECT_EQ(matrix->m[cell], cell % 4 == 0 ? 1.0f : 0.0f) << cell;
    // Marks a cell that is 0 in the identity, so a second insert that reset the matrix would show.
    matrix->m[1] = 5.0f;
    kq_actor_insertcustommatrix(actor);
    EXPECT_EQ(kq_actor_getcustommatrix(actor), matrix);
    EXPECT_EQ(matrix->m[1], 5.0f);
    kq_actor_deletecustommatrix(actor);
    EXPECT_EQ(kq_actor_getcustommatrix(actor), nullptr);
}

}  // namespace
