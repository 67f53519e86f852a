// The automat's move messages in the running level's room: arrival, time limits, a point out of
// reach above, the slots of the run option, messages without a destination, and key paths.
#include <cmath>

#include <gtest/gtest.h>

#include "tests/engine/level/kq_automat_fixture.h"

namespace {

// Two actors stand 300 apart on the z axis, and only the first gets an automat here. Tests either
// call the dispatcher alone, which counts message time without a whole frame, or run frame() when
// the actor has to move.
class KqAutomatMove : public KqAutomatRoomTest {
protected:
    kq_tautomat* walker = nullptr;

    void SetUp() override
    {
        KqAutomatRoomTest::SetUp();
        // Being called from SetUp and not from a constructor, this reaches the override of a
        // derived fixture. It comes before start, so a wall is already in place when the actors
        // enter.
        room();
        start({{0, 0, 0}, {0, 0, -300}});
        walker = attach(0);
        walker->speedwalk = 0.5f;
        walker->speedrun = 1.0f;
        walker->speedrot = 10.0f;
    }

    // What the room holds besides the floor.
    virtual void room() {}

    // movetopos towards the point with that arrival distance, time limit and options.
    kq_tactormessage* movetopos(KqVec point, float arrival, int limit = 0, int options = 0, int group = -1)
    {
        // The cells are addressed by number: 0 to 2 hold the point, 3 the arrival distance, 4 the
        // group, 6 the time limit and 7 the options. Cell 5 is left unwritten.
        kq_tactormessage* message = push(walker, KQ_AUTOMAT_MESSAGEMOVETOPOS);
        for (int i = 0; i < 3; ++i) kq_actor_writemessagefloat(message, i, point[i]);
        kq_actor_writemessagefloat(message, 3, arrival);
        kq_actor_writemessageint(message, 4, group);
        kq_actor_writemessageint(message, 6, limit);
        kq_actor_writemessageint(message, 7, options);
        return message;
    }

    kq_tactormessage* followpath(kq_tpath* keys)
    {
        kq_tactormessage* message = push(walker, KQ_AUTOMAT_MESSAGEFOLLOWPATH);
        kq_actor_writemessagevoid(message, 0, keys);
        kq_actor_writemessageint(message, 1, -1);
        return message;
    }

    // Dispatcher runs until the message ends (or the limit): how many ran.
    int rununtilend(int limit)
    {
        // Starting at 1 counts the call that ends the message, which leaves the loop without an
        // increment. A result equal to the limit means no end was seen: with 200, the loop stops
        // after 199 calls that all went on.
        int runs = 1;
        while (runs < limit && kq_automat_managemessage(walker) != 0) ++runs;
        return runs;
    }
};

TEST_F(KqAutomatMove, AnArrivalDistanceAtLeastTheStartingDistanceEndsBeforeAnythingMoves)
{
    // The walker starts 100 from the point, so 100 and 150 count as arrived at once, while 99.9
    // leaves a tenth to go and keeps the message.
    const struct {
        float arrival;
        int result;
    } cases[] = {{100.0f, 0}, {150.0f, 0}, {99.9f, 1}};
    for (const auto& c : cases) {
        // A state the handler does not set by itself serves as a marker: it turns to WAIT if the
        // message ended and stays SLEEP if it goes on.
        walker->state = KQ_AUTOMAT_SLEEP;
        movetopos({0, 0, -100}, c.arrival);
        EXPECT_EQ(kq_automat_managemessage(walker), c.result) << c.arrival;
        EXPECT_EQ(walker->state, c.result == 0 ? KQ_AUTOMAT_WAIT : KQ_AUTOMAT_SLEEP) << c.arrival;
        EXPECT_EQ(kq_actor_getnbmessage(actor(0)), c.result) << c.arrival;
        EXPECT_EQ(actor(0)->posz, 0.0f);
        kq_actor_freemessage(actor(0), -1);
    }
}

TEST_F(KqAutomatMove, ATimeLimitEndsTheMessageOnceTheFramesReachIt)
{
    // A frame lasts 20 ms, and reaching the limit is enough: 50 frames make exactly 1000, while
    // 1001 needs a 51st. Limit 0 means no limit, so that case runs into the cap of 200 with its
    // message still queued.
    const struct {
        int limit, runs;
    } cases[] = {{1000, 50}, {1001, 51}, {20, 1}, {0, 200}};
    for (const auto& c : cases) {
        movetopos({0, 0, -1500}, 1.0f, c.limit);
        EXPECT_EQ(rununtilend(200), c.runs) << c.limit;
        EXPECT_EQ(kq_actor_getnbmessage(actor(0)), c.limit == 0 ? 1 : 0) << c.limit;
        kq_actor_freemessage(actor(0), -1);
    }
}

TEST_F(KqAutomatMove, APointAboveTheArrivalDistanceIsNeverReachedFromBelow)
{
    // The point is straight overhead, so the flat distance is 0 from the start. Only a distance
    // measured in space, 100 against an arrival of 50, keeps this message alive.
    movetopos({0, -100, 0}, 50.0f);
    float nearest = 1e9f;
    for (int i = 0; i < 100; ++i) {
        frame();
        const kq_tactor* a = actor(0);
        nearest = std::min(nearest, std::sqrt(a->posx * a->posx + (a->posy + 100) * (a->posy + 100) + a->posz * a->posz));
    }
    EXPECT_EQ(kq_actor_getnbmessage(actor(0)), 1);
    EXPECT_GE(nearest, 99.0f);
    EXPECT_NE(actor(0)->posz, 0.0f) << "it walked meanwhile";
}

TEST_F(KqAutomatMove, TheRunOptionChoosesGaitAndSlotsWhateverTheDistance)
{
    const struct {
        KqVec point;
        int options, group;
        float speed;
        int next;   // the wanted group: 100 + the slot, or the group given
    } cases[] = {
        {{0, 0, -60}, 1, -1, 1.0f, 121},    // run next to the destination
        {{0, 0, -1500}, 0, -1, 0.5f, 102},  // walk far from it
        {{0, 0, -1500}, 0, 7, 0.5f, 7},
    };
    for (const auto& c : cases) {
        // Every case starts from the same heading, whatever turn the previous one made.
        kq_automat_setang(walker, 0, 0, 0);
        movetopos(c.point, 50.0f, 0, c.options, c.group);
        EXPECT_EQ(kq_automat_managemessage(walker), 1);
        // The length of the move vector gives the speed whatever direction the walker faces.
        EXPECT_NEAR(std::hypot(walker->move[0], walker->move[1]), c.speed, 1e-5f);
        EXPECT_EQ(walker->nextgroupanim, c.next) << c.options;
        kq_actor_freemessage(actor(0), -1);
    }
}

TEST_F(KqAutomatMove, AMovingDestinationActorIsFollowedAndANullOneEndsAtOnce)
{
    // Cell 0, the destination actor, is left unwritten, so the message has nobody to go to and
    // must end on its first run.
    kq_tactormessage* message = push(walker, KQ_AUTOMAT_MESSAGEMOVETOACTOR);
    kq_actor_writemessagefloat(message, 1, 50.0f);
    kq_actor_writemessageint(message, 2, -1);
    EXPECT_EQ(kq_automat_managemessage(walker), 0) << "no destination";
    EXPECT_EQ(walker->state, KQ_AUTOMAT_WAIT);
    EXPECT_EQ(kq_actor_getnbmessage(actor(0)), 0);
    message = push(walker, KQ_AUTOMAT_MESSAGEMOVETOACTOR);
    kq_actor_writemessagevoid(message, 0, actor(1));
    kq_actor_writemessagefloat(message, 1, 50.0f);
    kq_actor_writemessageint(message, 2, -1);
    EXPECT_EQ(kq_automat_managemessage(walker), 1);
    // The destination's position is read again on each run: it was 300 away on the first, and 40
    // is now inside the arrival distance of 50.
    kq_actor_setpos(actor(1), 0, 0, -40);
    EXPECT_EQ(kq_automat_managemessage(walker), 0) << "the destination came within the arrival distance";
}

TEST_F(KqAutomatMove, AFollowedPathPlacesTheActorOnItsPointsAndEndsPastItsEnd)
{
    const struct {
        int nbkey, speed, runs;
    } cases[] = {
        {2, 65, 51},   // the end at 1008 ms: the 51st frame passes it
        {2, 0, 1},     // speed 0: the end is at time 0
        {0, 65, 1},    // no keys: nothing to stand on
        {-1, 0, 1},    // no path
    };
    for (const auto& c : cases) {
        // The cases share one path object, so the keys of the previous case have to go first; the
        // case without keys relies on it staying empty.
        kq_path_deleteall(path);
        if (c.nbkey > 0) keys({{0, 0, 0}, {0, 0, -100}}, c.speed);
        followpath(c.nbkey < 0 ? nullptr : path);
        EXPECT_EQ(rununtilend(100), c.runs) << c.nbkey << " " << c.speed;
        EXPECT_EQ(walker->state, KQ_AUTOMAT_WAIT);
    }
    keys({{0, 0, 0}, {0, 0, -100}}, 65);
    followpath(path);
    kq_automat_managemessage(walker);
    kq_automat_managemessage(walker);
    // The actor is placed before the time advances: the first run puts it at time 0, the second at
    // 20 ms, which is 100 * 20 * 65 / 65536, about 1.98 along the path.
    EXPECT_NEAR(actor(0)->posz, -100.0f * 20 * 65 / 65536, 0.05f) << "the point of the previous time";
    // Last and current position agree, so the placement does not count as a movement between two
    // points.
    EXPECT_EQ(actor(0)->lastposz, actor(0)->posz);
    kq_actor_freemessage(actor(0), -1);
}

class KqAutomatMoveWall : public KqAutomatMove {
protected:
    void room() override { addbox({0, -50, -600}, {250, 400, 20}, 1); }
};

TEST_F(KqAutomatMoveWall, AWalkToAPointBehindAWallGoesRoundItThroughTheGrid)
{
    // Node 4 lies inside the wall at (0, -600). The four pairs are all of its links and are cut,
    // so a route from node 1 to node 7 has to use an outer column.
    grid(-600, 0, 600, {{1, 4}, {4, 7}, {3, 4}, {4, 5}});
    walker->pathfind = graph;
    // The second actor stands at -300, right between the walker and the wall, and would be an
    // obstacle of its own.
    kq_actor_setpos(actor(1), 1500, 0, 0);
    movetopos({0, 0, -1200}, 50.0f, 0, 0);
    int frames = 0;
    for (; frames < 3000 && kq_actor_getnbmessage(actor(0)) != 0; ++frames) frame();
    EXPECT_LT(frames, 3000) << "arrived";
    // One unit of slack is added to the arrival distance of 50.
    EXPECT_LT(std::hypot(actor(0)->posx, actor(0)->posz + 1200), 51.0f);
    EXPECT_EQ(walker->state, KQ_AUTOMAT_WAIT);
}

} // namespace
