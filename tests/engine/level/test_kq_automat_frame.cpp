// Automats run by the running level in its room (floor at y = 0): the disabled automat, the fall
// and the landing, walking along the heading, the level's stop and the free of a chased automat.
#include <gtest/gtest.h>

#include "engine/core/kq_sys.h"
#include "engine/level/kq_automat.h"
#include "tests/engine/level/kq_collision_fixture.h"

namespace {

// Lets the level's own frame run the automats instead of calling their handlers directly. One
// automat drives the actor at the origin; a second actor 500 away gets one only where a test
// attaches it. Tests set fields, call frame() for 20 ms of level time and read back the actor and
// the automat. A new automat is disabled, so a test that expects movement or a search for a target
// must enable it first.
class KqAutomatFrame : public KqCollisionTest {
protected:
    kq_tautomat* automat = nullptr;

    void SetUp() override
    {
        KqCollisionTest::SetUp();
        // A fixed seed makes every random choice the same from run to run.
        kq_sys_initrandom(1234);
        addcollisionmodel("walker", 0, false);
        placeactor("anna", 0, 0, 0, 0);
        placeactor("ben", 0, 0, 0, 0);
        install();
        ready(0, {0, 0, 0});
        ready(1, {500, 0, 0});
        automat = attach(0);
    }

    kq_tactor* actor(int n = 0) { return &level->actor[n]; }

    // The caller does not free the result: stopping the level frees the automats still attached to
    // its actors.
    kq_tautomat* attach(int n)
    {
        kq_tautomat* made = kq_automat_new();
        kq_automat_setptractor(made, actor(n));
        return made;
    }
};

TEST_F(KqAutomatFrame, ADisabledAutomatOnlyForgetsItsWantedMove)
{
    // Wanted move and inertia are both set, to show that a disabled automat has the first cleared
    // each frame and keeps the second.
    automat->move[0] = automat->move[1] = 1.0f;
    automat->inertia[0] = 1.0f;
    automat->state = KQ_AUTOMAT_WALK;
    frame();
    EXPECT_EQ(automat->move[0], 0.0f);
    EXPECT_EQ(automat->move[1], 0.0f);
    EXPECT_EQ(actor()->posx, 0.0f);
    EXPECT_EQ(automat->inertia[0], 1.0f);
    EXPECT_EQ(automat->state, KQ_AUTOMAT_WALK);
}

TEST_F(KqAutomatFrame, FeetAboveTheStepFallAndLandOnTheGround)
{
    kq_automat_enable(automat);
    automat->gravity = 0.002f;
    // Heights grow downwards: -100 is 100 above the floor at 0.
    kq_actor_setpos(actor(), 0, -100, 0);
    frame();
    frame();
    ASSERT_EQ(automat->state, KQ_AUTOMAT_JUMP);
    EXPECT_EQ(automat->jumpstart, -100.0f);
    int frames = 0;
    // The limit of 50 ends the loop if the automat never lands.
    while (automat->state == KQ_AUTOMAT_JUMP && frames < 50) {
        EXPECT_EQ(automat->nextgroupanim, automat->groupanim[KQ_AUTOMAT_SLOTJUMP]);
        frame();
        ++frames;
    }
    // 0.002 * 220 * 220 is 96.8, still short of 100, and 240 ms gives 115.2. That is twelve frames
    // of fall, one of them already spent before the loop.
    EXPECT_EQ(frames, 11) << "0.002 t^2 first reaches 100 at 240 ms of fall, 20 ms a frame";
    EXPECT_EQ(automat->state, KQ_AUTOMAT_WAIT) << "no target: wait";
    EXPECT_EQ(actor()->posy, 0.0f);
    EXPECT_EQ(automat->lastjumplevel, -100.0f);
}

TEST_F(KqAutomatFrame, AWalkerMovesAlongItsHeadingWithInertia)
{
    kq_automat_enable(automat);
    automat->speedwalk = 0.5f;
    const struct {
        int heading;
        float dx, dz;   // signs of the move
    } cases[] = {{0, 0, -1}, {2048, 1, 0}, {4096, 0, 1}};
    for (const auto& c : cases) {
        // Position and inertia start from zero for each heading; a leftover from the previous case
        // would add to the distance measured.
        kq_actor_setpos(actor(), 0, 0, 0);
        kq_automat_setang(automat, 0, c.heading, 0);
        automat->inertia[0] = automat->inertia[1] = 0.0f;
        automat->state = KQ_AUTOMAT_WALK;
        frame();
        EXPECT_EQ(actor()->angy, c.heading);
        // Speed builds up each millisecond as 0.5 * (1 - 0.99^k). Summed over k = 1 to 20 this is
        // about 0.99, far below the 10 units of full speed. dx and dz give it its sign or cancel
        // it.
        EXPECT_NEAR(actor()->posx, c.dx * 0.5f * (20 - (1 - std::pow(0.99f, 20.0f)) / 0.01f * 0.99f), 0.05f)
            << c.heading;
        EXPECT_NEAR(actor()->posz, c.dz * 0.5f * (20 - (1 - std::pow(0.99f, 20.0f)) / 0.01f * 0.99f), 0.05f)
            << c.heading;
    }
}

TEST_F(KqAutomatFrame, TheLevelsStopFreesAutomatsAndFreeingOneDropsItAsTarget)
{
    kq_tautomat* chaser = attach(1);
    chaser->target = automat;
    // Freed while another automat still points to it, so the free has to clear that target or the
    // chaser would follow a dangling pointer.
    kq_automat_free(automat);
    EXPECT_EQ(chaser->target, nullptr);
    EXPECT_EQ(actor()->automat, nullptr);
    kq_base_uninstall(level);
    EXPECT_EQ(actor(1)->automat, nullptr) << "freed by the stop";
}

TEST_F(KqAutomatFrame, AHuntedFamilyInSightBecomesTheTargetOnlyWithAFamilyTable)
{
    kq_tautomat* prey = attach(1);
    prey->family = 1;
    // Straight ahead, since heading 0 looks along -z, and at 100 well within the default detection
    // distance of 2000.
    kq_actor_setpos(actor(1), 0, 0, -100);
    kq_automat_enable(automat);
    frame();
    EXPECT_EQ(automat->target, nullptr) << "no family table";
    // Two inserts, because the prey's family 1 needs a second row and column. The word is read as
    // [own family][other's family].
    kq_automat_insertfamily();
    kq_automat_insertfamily();
    kq_automat_setfamilyflag(0, 1, KQ_AUTOMAT_FAMILYHUNT);
    frame();
    EXPECT_EQ(automat->target, prey);
    EXPECT_NEAR(automat->distancetarget3d, 100.0f, 1.0f);
    EXPECT_EQ(automat->state, KQ_AUTOMAT_WAIT) << "the sleeper wakes for its target";
}

TEST_F(KqAutomatFrame, ALockedLevelRunsNoAutomat)
{
    kq_automat_enable(automat);
    // A frame clears the wanted move even for a disabled automat, so a surviving 1 proves that the
    // automat was not run at all.
    automat->move[0] = 1.0f;
    kq_base_lock(level);
    frame();
    EXPECT_EQ(automat->move[0], 1.0f);
    kq_base_unlock(level);
    frame();
    EXPECT_EQ(automat->move[0], 0.0f);
}

} // namespace
