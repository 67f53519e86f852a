// Simple physics in the running level's room (floor at y = 0): the ground or a fall, the damped
// velocities, the records that do nothing, and which neighbours are pushed apart.
#include <gtest/gtest.h>

#include "engine/level/kq_automat.h"
#include "engine/level/kq_physic.h"
#include "tests/engine/level/kq_collision_fixture.h"

namespace {

// Gives each test two actors in the room, the first with a physics record. The second waits 500
// units away, out of reach until a test moves it closer.
class KqPhysic : public KqCollisionTest {
protected:
    kq_tphysic* physic = nullptr;

    void SetUp() override
    {
        KqCollisionTest::SetUp();
        addcollisionmodel("ball", 0, false);
        placeactor("ball", 0, 0, 0, 0);
        placeactor("other", 0, 0, 0, 0);
        install();
        ready(0, {0, 0, 0});
        ready(1, {500, 0, 0});
        physic = kq_physic_new();
        // Links both sides: the record knows its actor, and the actor's physic field points back
        // to the record.
        kq_physic_setactor(physic, actor());
    }

    kq_tactor* actor(int n = 0) { return &level->actor[n]; }

    // Sets the frame time in milliseconds in its integer and its float form together, so the
    // results don't depend on the real clock.
    static void frametime(int ms) { ptr_tsys->forcedtimer = ms, ptr_tsys->forcedftimer = float(ms); }
};

TEST_F(KqPhysic, FeetWithinTheStepLandAtOnceHigherOnesFall)
{
    // Negative y is up and the ground is at 0, so the heights are 50, 80 and 100 above it. The
    // step limit lies from 80 up to below 100.
    const struct {
        float height;
        bool falls;
    } cases[] = {{-50, false}, {-80, false}, {-100, true}};
    for (const auto& c : cases) {
        // Clears the falling bit that an earlier case may have left, so each case decides afresh.
        physic->flag = KQ_PHYSIC_ENABLED;
        kq_actor_setpos(actor(), 0, c.height, 0);
        actor()->colposy = 0.0f;
        kq_physic_manage(physic);
        EXPECT_EQ((physic->flag & KQ_PHYSIC_FALLING) != 0, c.falls) << c.height;
        EXPECT_EQ(actor()->posy, c.falls ? c.height : 0.0f) << c.height;
    }
}

TEST_F(KqPhysic, AFallOfOneSecondDropsTwoThousandUnitsThenLands)
{
    frametime(1000);
    kq_actor_setpos(actor(), 0, -3000, 0);
    actor()->colposy = 0.0f;
    // This first call only finds the feet too high and starts the fall; the height changes from
    // the third call on.
    kq_physic_manage(physic);
    ASSERT_NE(physic->flag & KQ_PHYSIC_FALLING, 0u);
    kq_physic_manage(physic);
    EXPECT_EQ(actor()->posy, -3000.0f) << "no fall time yet";
    kq_physic_manage(physic);
    // One second of falling covers 2000 units: -3000 + 2000 = -1000.
    EXPECT_FLOAT_EQ(actor()->posy, -1000.0f);
    // After two seconds the fall would end below the floor, so the height is set to the ground
    // exactly and the falling bit is cleared.
    kq_physic_manage(physic);
    EXPECT_EQ(actor()->posy, 0.0f) << "the curve passed the ground: landed";
    EXPECT_EQ(physic->flag & KQ_PHYSIC_FALLING, 0u);
    EXPECT_EQ(physic->fallheight, -3000.0f);
}

TEST_F(KqPhysic, VelocitiesAreDampedEveryMillisecond)
{
    frametime(10);
    physic->velocityx = 1.0f;
    kq_physic_manage(physic);
    float sum = 0.0f, power = 1.0f;
    // The product is updated before it is added, so damping already acts on the first millisecond:
    // 0.99 + 0.99^2 + ... + 0.99^10 = 9.466, and the velocity left over is 0.99^10 = 0.904.
    for (int k = 1; k <= 10; ++k) sum += power *= 0.99f;
    EXPECT_NEAR(actor()->posx, sum, 1e-4f);
    EXPECT_NEAR(actor()->posx, 9.466f, 1e-3f);
    EXPECT_NEAR(physic->velocityx, 0.904f, 1e-3f);
    physic->velocityx = 0.0009f;
    kq_physic_manage(physic);
    EXPECT_EQ(physic->velocityx, 0.0f) << "a crawl below a thousandth stops";
}

TEST_F(KqPhysic, ARecordWithoutActorDisabledOrOnAHiddenActorDoesNothing)
{
    // Each row breaks exactly one of the three conditions.
    const struct {
        bool attached, enabled, displayed;
    } cases[] = {{false, true, true}, {true, false, true}, {true, true, false}};
    for (const auto& c : cases) {
        kq_physic_setactor(physic, c.attached ? actor() : nullptr);
        physic->flag = c.enabled ? uint32_t{KQ_PHYSIC_ENABLED} : 0u;
        // A velocity of 1 would move the actor and be damped if the record were stepped, so both
        // checks below would notice.
        physic->velocityx = 1.0f;
        if (c.displayed)
            kq_actor_setdisplayon(actor());
        else
            kq_actor_setdisplayoff(actor());
        kq_physic_manage(physic);
        EXPECT_EQ(actor()->posx, 0.0f) << c.attached << c.enabled << c.displayed;
        EXPECT_EQ(physic->velocityx, 1.0f);
    }
    kq_physic_setactor(physic, nullptr);
    EXPECT_EQ(actor()->physic, nullptr) << "the previous actor forgets the record";
    kq_physic_setactor(physic, actor());
}

TEST_F(KqPhysic, OnlyNeighboursWithAnEnabledAutomatOrPhysicsArePushed)
{
    kq_tautomat* automat = kq_automat_new();
    kq_automat_setptractor(automat, actor(1));
    const struct {
        bool automat, physic;
        bool pushed;
    } cases[] = {{false, false, false}, {true, false, true}, {false, true, true}};
    for (const auto& c : cases) {
        // Both positions are set again for each case, because a push moves the neighbour.
        kq_actor_setpos(actor(), 0, 0, 0);
        kq_actor_setpos(actor(1), 40, 0, 0);
        automat->flag = c.automat ? uint32_t{KQ_AUTOMAT_ENABLED} : 0u;
        // A new record is enabled from the start: nobody sets its flag here, yet the last case
        // expects a push. The other cases pass null, which takes any record off the actor.
        kq_tphysic* own = c.physic ? kq_physic_new() : nullptr;
        kq_physic_setactor(own, actor(1));
        kq_physic_manage(physic);
        EXPECT_EQ(actor(1)->posx != 40.0f, c.pushed) << c.automat << c.physic;
        kq_physic_free(own);
        EXPECT_EQ(actor(1)->physic, nullptr);
    }
}

TEST_F(KqPhysic, TheLevelStepsPhysicsEachFrameAndFreesThemAtItsStop)
{
    kq_actor_setpos(actor(), 0, -100, 0);
    int frames = 0;
    // The falling bit is not set until the first frame has run, hence the extra test for frame 0;
    // the limit of 50 ends the loop if the actor never lands.
    while (frames < 50 && (frames == 0 || (physic->flag & KQ_PHYSIC_FALLING) != 0)) {
        frame();
        ++frames;
    }
    EXPECT_GT(frames, 1) << "the feet were above the step: a fall";
    EXPECT_EQ(actor()->posy, 0.0f);
    // Uninstalling the level frees the record too, so physic must not be used after this line.
    kq_base_uninstall(level);
    EXPECT_EQ(actor()->physic, nullptr);
}

} // namespace
