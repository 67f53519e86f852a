// Actor collisions: the walking test against walls and ground, the swept test, the separation of two
// actors by their masses, tests against a posed body and a trigger, line of sight and field of view,
// distances and directions, and what happens without an installed level.
#include <gtest/gtest.h>

#include "engine/core/kq_math.h"
#include "tests/engine/level/kq_collision_fixture.h"

namespace {

// Places boxes and actors in a level, installs it, fakes one step of an actor by writing its last
// and current positions, and checks what the collision functions return and where they leave the
// actor. Boxes and actors go in before install(), and ready() then hands out each actor at its
// start position. The y axis points down: the floor is at 0 with normal (0, -1, 0), and an actor
// at -40 is above it. Several tests end by uninstalling the level, after which the functions that
// need one must neither hit nor move anything.
class KqActorCollision : public KqCollisionTest {
protected:
    kq_tactor* a = nullptr;
    kq_tactor* b = nullptr;

    // Two actors of those masses; the level installed.
    void pair(int massa, int massb)
    {
        placeactor("a", addcollisionmodel("ma", 0, false, massa), 0, 0, 0);
        placeactor("b", addcollisionmodel("mb", 0, false, massb), 0, 0, 0);
        install();
        a = ready(0, {0, 0, 0});
        // b stands 10 from a and the radii add up to 20, so the two overlap by 10 along x, the
        // amount the separation has to share out.
        b = ready(1, {10, 0, 0});
        a->cylinderradius = b->cylinderradius = 10.0f;
    }

    static KqVec pos(const kq_tactor* actor) { return {actor->posx, actor->posy, actor->posz}; }
    static KqVec colpos(const kq_tactor* actor) { return {actor->colposx, actor->colposy, actor->colposz}; }
    static KqVec ground(const kq_tactor* actor) { return {actor->groundnormx, actor->groundnormy, actor->groundnormz}; }

    // Writes the step straight into the fields; the collision functions take the movement from the
    // last position to the current one.
    static void move(kq_tactor* actor, KqVec from, KqVec to)
    {
        actor->lastposx = from[0], actor->lastposy = from[1], actor->lastposz = from[2];
        actor->posx = to[0], actor->posy = to[1], actor->posz = to[2];
    }
};

TEST_F(KqActorCollision, OverlappingActorsPartByTheirMasses)
{
    // Each actor moves by its own share of the total mass. With 10 and 30, a goes back 10 * 10 /
    // 40 = 2.5 and b moves on 7.5; a mass of 0 beside a positive one stays put, and two zeros
    // share evenly. When b is fixed, a takes the whole 10.
    const struct {
        int ma, mb;
        bool bfixed;  // b takes no part in actor collisions
        float ax, bx;
    } cases[] = {
        {5, 5, false, -5, 15}, {0, 0, false, -5, 15}, {0, 10, false, 0, 20},
        {10, 0, false, -10, 10}, {10, 30, false, -2.5f, 17.5f}, {10, 30, true, -10, 10},
    };
    for (const auto& c : cases) {
        pair(c.ma, c.mb);
        if (c.bfixed) kq_actor_disablecollisionactor(b);
        EXPECT_EQ(kq_actor_recalecol2dactor(a, b), 1);
        EXPECT_FLOAT_EQ(a->posx, c.ax) << c.ma << " " << c.mb;
        EXPECT_FLOAT_EQ(b->posx, c.bx) << c.ma << " " << c.mb;
        // pair() adds its models and actors to the level, so each case needs an empty one. The old
        // level is uninstalled before it is freed, or the installed pointer would refer to freed
        // memory.
        kq_base_uninstall(level);
        kq_base_free(level);
        level = kq_base_new();
    }
}

TEST_F(KqActorCollision, SeparationNeedsOverlapSharedMasksAndALevel)
{
    pair(1, 1);
    // With both centres in one place there is no direction to part along: the overlap is reported
    // and the positions stay.
    b->posx = 0;
    EXPECT_EQ(kq_actor_recalecol2dactor(a, b), 1) << "at the same place: overlapping";
    EXPECT_EQ(pos(a), (KqVec{0, 0, 0}));
    EXPECT_EQ(pos(b), (KqVec{0, 0, 0}));
    // Back to the overlapping distance, so that only the height can be the reason for the next 0.
    b->posx = 10;
    b->posy = 101;  // below a's feet by more than b's height
    EXPECT_EQ(kq_actor_recalecol2dactor(a, b), 0);
    b->posy = 0;
    // The overlap is there again, but mask 2 has no bit in common with a's mask.
    b->collisionmask = 2;
    EXPECT_EQ(kq_actor_recalecol2dactor(a, b), 0);
    b->collisionmask = 1;
    // An actor overlaps itself and shares its own mask, yet is not parted from itself.
    EXPECT_EQ(kq_actor_recalecol2dactor(a, a), 0);
    // The first actor must take part for the test to run at all; with only the second one disabled
    // the overlap is still found and the first moves alone.
    kq_actor_disablecollisionactor(a);
    EXPECT_EQ(kq_actor_recalecol2dactor(a, b), 0);
    // Enabled again, so the next 0 can only come from the missing level.
    kq_actor_enablecollisionactor(a);
    kq_base_uninstall(level);
    EXPECT_EQ(kq_actor_recalecol2dactor(a, b), 0) << "no installed level";
    EXPECT_EQ(b->posx, 10.0f);
}

TEST_F(KqActorCollision, DistancesAndDirections)
{
    pair(0, 0);
    kq_actor_setpos(b, 3, 1, 0);
    EXPECT_FLOAT_EQ(kq_actor_getactordistance2d(a, b), 5.0f);
    EXPECT_FLOAT_EQ(kq_actor_getactordistance3d(a, b), std::sqrt(10.0f));
    EXPECT_EQ(kq_actor_getactordistance2d(nullptr, b), 0.0f);

    kq_actor_setpos(b, 100, 0, 0);
    // b lies along +x, which is yaw 2048. From 8000 it is 192 up to the full turn and 2048 more,
    // 2240 in all, against 5952 the other way.
    a->angy = 8000;
    int pitch, dpitch, yaw, dyaw;
    kq_actor_getactorangdelta(a, b, &pitch, &dpitch, &yaw, &dyaw);
    EXPECT_EQ(yaw, 2048);
    EXPECT_EQ(pitch, 0);
    EXPECT_EQ(dyaw, 2240) << "the short way round";

    float x, y, z;
    // Yaw 2048 is a quarter turn and faces +x; yaw 0 faces -z, which is why the transforms below
    // turn the sign of x and z.
    kq_actor_setang(a, 0, 2048, 0);
    kq_actor_getvector3d(a, &x, &y, &z);
    EXPECT_NEAR(x, 1.0f, 1e-6f);
    EXPECT_NEAR(z, 0.0f, 1e-6f);
    kq_actor_setang(a, 0, 0, 0);
    x = 2, z = 3;
    kq_actor_transformvector2d(a, &x, &z);
    EXPECT_NEAR(x, -2.0f, 1e-6f);
    EXPECT_NEAR(z, -3.0f, 1e-6f);
    // The vector is both input and output, so the values overwritten by the 2D call are set again;
    // y passes through unchanged.
    x = 2, y = 4, z = 3;
    kq_actor_transformvector3d(a, &x, &y, &z);
    EXPECT_EQ((KqVec{x, y, z}), (KqVec{-2, 4, -3}));
}

TEST_F(KqActorCollision, WalkingIntoAWallStopsAndFindsTheGround)
{
    // The box is given by its centre and half sizes, so the face towards the walker is at x = 90.
    addbox({100, -50, 0}, {10, 50, 100}, 1);
    placeactor("walker", addcollisionmodel("walker", 0, false), 0, 0, 0);
    install();
    kq_tactor* w = ready(0, {0, 0, 0});
    w->cylinderradius = 20.0f;
    move(w, {50, 0, 0}, {100, 0, 0});
    EXPECT_EQ(kq_actor_testcol2d(w, 1, -30, 10, 0), 1);
    // The face at 90 less the cylinder radius of 20 gives 70.
    EXPECT_NEAR(w->posx, 70.0f, 1e-3f);
    EXPECT_NEAR(w->colposy, 0.0f, 1e-3f) << "the floor";
    EXPECT_EQ(kq_actor_getlastcollision(w), 1);
    EXPECT_EQ(w->collisionmask, 1u) << "given back";

    // A move inside the open room: no hit, the ground found under the feet.
    move(w, {0, -40, 0}, {10, -40, 0});
    EXPECT_EQ(kq_actor_testcol2d(w, 1, -30, 10, 0), 0);
    EXPECT_NEAR(w->colposy, 0.0f, 1e-3f);
    expectnear(ground(w), {0, -1, 0}, "floor normal");
    EXPECT_EQ(kq_actor_getlastcollision(w), 0);

    // The swept test moves the position back to where the body stops.
    move(w, {50, -30, 0}, {100, -30, 0});
    // The swept test stops the body by the size in its last argument, not by the cylinder radius:
    // 90 - 10 = 80.
    EXPECT_EQ(kq_actor_testcol3d(w, 1, 10), 1);
    expectnear(pos(w), {80, -30, 0}, "swept");
    EXPECT_EQ(colpos(w), pos(w));
    // The normal points from the wall back towards the body.
    EXPECT_EQ(w->col3dnormx, -1.0f);
}

TEST_F(KqActorCollision, TheGroundProbeOverAHoleAndStandingStill)
{
    placeactor("walker", addcollisionmodel("walker", 0, false), 0, 0, 0);
    install();
    kq_tactor* w = ready(0, {0, 0, 0});
    // Standing still over the floor: probed all the same.
    move(w, {0, -40, 0}, {0, -40, 0});
    // A sideways normal no floor would give, so a later check can tell a fresh result from an
    // untouched one.
    kq_actor_setcolnorm(w, 1, 0, 0);
    EXPECT_EQ(kq_actor_testcol2d(w, 1, -30, 10, 0), 0);
    EXPECT_NEAR(w->colposy, 0.0f, 1e-3f);
    // Standing still over a hole: nothing found, nothing changed.
    move(w, {5000, -40, 0}, {5000, -40, 0});
    kq_actor_setcolnorm(w, 1, 0, 0);
    kq_actor_testcol2d(w, 1, -30, 10, 0);
    // The height is the actor's own -40, not the 0 that the probe over the floor left behind.
    EXPECT_EQ(w->colposy, -40.0f);
    EXPECT_EQ(ground(w), (KqVec{1, 0, 0}));
    // Moving over it: height 0 and a flat normal.
    move(w, {5000, -40, 0}, {5010, -40, 0});
    kq_actor_testcol2d(w, 1, -30, 10, 0);
    EXPECT_EQ(w->colposy, 0.0f);
    EXPECT_EQ(ground(w), (KqVec{0, -1, 0}));
    // A forced collision counts once; with the test off it is lost.
    kq_actor_forcecollision(w);
    EXPECT_EQ(kq_actor_testcol2d(w, 1, -30, 10, 0), 1);
    EXPECT_EQ(kq_actor_testcol2d(w, 1, -30, 10, 0), 0);
    kq_actor_forcecollision(w);
    kq_actor_disablecollision3d(w);
    EXPECT_EQ(kq_actor_testcol2d(w, 1, -30, 10, 0), 0);
    EXPECT_EQ(w->flag & KQ_ACTOR_FORCECOLLISION, 0u);
    EXPECT_EQ(kq_actor_iscollision3d(w), 0);
    // Without an installed level nothing is tested or moved.
    kq_actor_enablecollision3d(w);
    kq_base_uninstall(level);
    move(w, {0, -40, 0}, {10, -40, 0});
    EXPECT_EQ(kq_actor_testcol2d(w, 1, -30, 10, 0), 0);
    EXPECT_EQ(kq_actor_testcol3d(w, 1, 10), 0);
    EXPECT_EQ(pos(w), (KqVec{10, -40, 0}));
}

TEST_F(KqActorCollision, TheBodyAndTriggersMeetASegment)
{
    kq_teventbox* trigger = addbox({0, -50, 200}, {50, 50, 50}, 0);
    placeactor("body", addcollisionmodel("body", KQ_MODEL_DYNAMICCOLLISION, true), 0, 0, 0);
    placeactor("plain", addcollisionmodel("plain", 0, false), 0, 0, 0);
    install();
    kq_tactor* body = ready(0, {0, 0, 0});
    kq_tactor* plain = ready(1, {0, 0, 0});
    kq_tobj3d* cape = kq_scn3d_getnamedobj3d(kq_skin_getscn3d(level->model[0].skin, 0), "Cape");
    // Hidden beforehand, so the check after the loop can show that testing the body leaves a
    // hidden part hidden.
    kq_obj3d_hide(cape);
    // steps is the number of points tried between the ends: with 1, a segment from x = -100 to 100
    // is also tried at 0.
    const struct {
        int steps;
        KqVec p1, p2;
        int hit;
    } cases[] = {
        {0, {-10, -50, 5}, {100, -50, 5}, 1},    // the start inside the torso
        {0, {-100, -50, 0}, {100, -50, 0}, 0},   // through it, no sample
        {1, {-100, -50, 0}, {100, -50, 0}, 1},   // its middle inside
        {1, {-100, -50, 90}, {100, -50, 90}, 0}, // beyond the cylinder
    };
    for (const auto& c : cases)
        EXPECT_EQ(kq_actor_testevent(level, body, c.steps, 1, c.p1[0], c.p1[1], c.p1[2], c.p2[0], c.p2[1], c.p2[2]),
                  c.hit)
            << c.steps << " " << c.p1[2];
    EXPECT_EQ(kq_obj3d_ishided(cape), 1);
    EXPECT_EQ(kq_actor_testevent(level, plain, 0, 1, 0, -50, 0, 100, -50, 0), 0) << "no dynamic collision";

    // The trigger reaches from z = 150 to 250, so this step ends inside it at 180, and the next
    // one starts inside and ends outside.
    move(plain, {0, -50, 0}, {0, -50, 180});
    EXPECT_EQ(kq_actor_testeventbox(plain, trigger, 0.0f, -1), 1);
    move(plain, {0, -50, 180}, {0, -50, 0});
    EXPECT_EQ(kq_actor_testeventbox(plain, trigger, 0.0f, -1), 0) << "the end alone decides";
    EXPECT_EQ(kq_actor_testeventbox(nullptr, trigger, 0.0f, -1), 0);

    // a's last move against b's axis.
    move(plain, {-100, -50, 0}, {100, -50, 0});
    // The radii add up to 20, so a path through b's axis hits although both its ends are 100 away,
    // while one that passes 25 to the side misses.
    body->cylinderradius = 10.0f, plain->cylinderradius = 10.0f;
    EXPECT_EQ(kq_actor_testcol2dactor(plain, body), 1);
    move(plain, {-100, -50, 25}, {100, -50, 25});
    EXPECT_EQ(kq_actor_testcol2dactor(plain, body), 0);
}

TEST_F(KqActorCollision, WhatAnObserverSees)
{
    // The wall fills z = 45 to 55, between the observer at 0 and the target at 100.
    addbox({0, -100, 50}, {50, 50, 5}, 1);
    pair(0, 0);
    kq_actor_setpos(a, 0, -100, 0);
    kq_actor_setpos(b, 0, -100, 100);
    a->collisionmask = b->collisionmask = 0;
    a->angy = 4096;  // facing b
    // A result of 0 means seen and 65536 not seen; other values are distances. Mode 1 tests the
    // field of view, mode 2 the line of sight, mode 3 both, and mode 0 neither, so it sees nothing
    // in range.
    auto seen = [&](int mode, float near, float far) {
        return kq_actor_checkactorvisible(a, b, 1024, 1, mode, near, far, 0.0f, 0.0f, 1.0f);
    };
    EXPECT_EQ(seen(0, 0, 1000), 65536.0f);
    // The far limit is checked before the mode, so even mode 0 returns the full distance of 100.
    for (int mode : {0, 1, 2, 3}) EXPECT_EQ(seen(mode, 0, 50), 100.0f) << "beyond far, mode " << mode;
    // The near limit also comes before the line of sight: at 100, within 200, the target is seen
    // although the wall stands between.
    EXPECT_EQ(seen(2, 200, 1000), 0.0f) << "nearer than near";
    EXPECT_EQ(seen(1, 0, 1000), 0.0f);
    // The line ends at z = 44, 1 in front of the wall's face at 45, and 100 - 44 leaves 56.
    EXPECT_NEAR(seen(2, 0, 1000), 56.0f, 1e-3f) << "the wall stops the line 56 short";
    EXPECT_NEAR(seen(3, 0, 1000), 56.0f, 1e-3f);
    // Now a looks along -z with b behind it. Mode 3 gives 65536 rather than 56, so the failed
    // field of view decides before the line.
    a->angy = 0;
    EXPECT_EQ(seen(1, 0, 1000), 65536.0f);
    EXPECT_EQ(seen(3, 0, 1000), 65536.0f);
    a->angy = 4096;
    kq_eventbox_disable(kq_base_getindexedeventbox(level, 0));
    EXPECT_EQ(seen(2, 0, 1000), 0.0f) << "a clear line";
    EXPECT_EQ(kq_actor_checkactorvisible(a, a, 1024, 1, 2, 0, 1000, 0, 0, 1), 65536.0f);
    kq_base_uninstall(level);
    EXPECT_EQ(seen(2, 0, 1000), 65536.0f) << "no level to look through";
    // The field of view needs only positions and angles, so mode 1 still answers without a level.
    EXPECT_EQ(seen(1, 0, 1000), 0.0f);
}

} // namespace
