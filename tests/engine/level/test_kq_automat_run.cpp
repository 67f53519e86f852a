// Automats on the move with a target in the running level's room: running at or away from it, the
// gait at the run limit, the aimed shot, routes through a waypoint grid, close combat and the fire
// message, and a whole chase round a wall.
#include <cmath>
#include <set>

#include <gtest/gtest.h>

#include "tests/engine/level/kq_automat_fixture.h"

namespace {

// The runner is the automat under test and the target is only something to aim at. Some tests call
// one handler with distances and angles written by hand, others run whole frames.
class KqAutomatRun : public KqAutomatRoomTest {
protected:
    kq_tautomat* runner = nullptr;
    kq_tautomat* target = nullptr;

    // The runner at the first point, its target (left to itself) at the second.
    void pair(std::initializer_list<KqVec> points)
    {
        start(points);
        runner = attach(0);
        target = attach(1);
        // With the target disabled, what a test measures comes from the runner alone.
        kq_automat_disable(target);
        runner->speedwalk = 0.5f;
        runner->speedrun = 1.0f;
        runner->speedrot = 10.0f;
    }

    // One run frame of the handler alone, the target measured first.
    int runonce(bool blocked, int state = KQ_AUTOMAT_RUN)
    {
        // The handler is called directly below, so the angles and the distance to the target have
        // to be filled in here.
        aim(runner, target);
        runner->state = state;
        if (blocked)
            actor(0)->flag |= KQ_ACTOR_COLLISION;
        else
            actor(0)->flag &= ~KQ_ACTOR_COLLISION;
        // No frame runs around this call: the actor stays where it is, and the collision flag set
        // above is the one the handler reads.
        ptr_tglobalautomat.state[state](runner);
        return runner->state;
    }

    int nodeheading(int node)
    {
        float x, y, z;
        kq_pathfind_getnodepos(graph, node, &x, &y, &z);
        // Angles count 8192 to a turn, so 2048 is the quarter turn between the argument of the
        // offset and an actor's heading. The result depends on where the actor stands now, so
        // compare it before a frame moves the actor.
        return kq_eng3d_getargument(x - actor(0)->posx, z - actor(0)->posz) + 2048;
    }
};

TEST_F(KqAutomatRun, ARandomTurnHeadsAtTheTargetOrFleesFromIt)
{
    pair({{0, 0, 0}, {0, 0, -500}});
    // An aggressor turns exactly to the target's angle. Without the flag the heading is the
    // opposite one, half a turn or 4096 away, give or take 512.
    const struct {
        uint32_t flag;
        int low, high;
    } cases[] = {{KQ_AUTOMAT_AGGRESSIVE, 0, 0}, {0, 4096 - 512, 4096 + 512}};
    for (const auto& c : cases) {
        // The flags are assigned and not added, or the second case would still be aggressive.
        runner->flag = KQ_AUTOMAT_ENABLED | c.flag;
        int turns = 0, lowest = 1 << 20, highest = -(1 << 20);
        for (int i = 0; i < 20000 && turns < 40; ++i) {
            // The turn is drawn at random, so frames that stay in another state are passed over
            // until 40 turns are seen; the cap of 20000 stops a run that draws none.
            if (runonce(false) != KQ_AUTOMAT_TURNRUN) continue;
            ++turns;
            const int off = runner->angdest[1] - runner->angtargety;
            lowest = std::min(lowest, off), highest = std::max(highest, off);
        }
        EXPECT_EQ(turns, 40) << c.flag;
        EXPECT_GE(lowest, c.low) << c.flag;
        EXPECT_LE(highest, c.high) << c.flag;
        if (c.flag == 0) {
            // The allowed range is 1024 wide, 512 to each side, so a spread above 512 cannot come
            // from one side alone.
            EXPECT_GT(highest - lowest, 512) << "the flight spreads to either side";
        }
    }
}

TEST_F(KqAutomatRun, ABlockedAggressorNearItsTargetEndsInFightOrInATurnNeverInAnotherState)
{
    pair({{0, 0, 0}, {0, 0, -100}});
    runner->flag |= KQ_AUTOMAT_AGGRESSIVE;
    // The target is 100 away, inside the fight distance of 200, and each round starts again from
    // RUN. The outcome is drawn, so both results are counted over many rounds instead of expecting
    // one.
    int fights = 0, turns = 0;
    for (int i = 0; i < 3000; ++i) {
        const int state = runonce(true);
        if (state == KQ_AUTOMAT_FIGHT)
            ++fights;
        else if (state == KQ_AUTOMAT_TURNRUN)
            ++turns;
        else
            ADD_FAILURE() << "state " << state;
    }
    EXPECT_GT(turns, 0) << "a later draw of the frame turns the fighter";
    EXPECT_GT(fights, turns);
}

TEST_F(KqAutomatRun, TheRunLimitItselfRunsWithTheRunningSlots)
{
    pair({{0, 0, 0}, {0, 0, -500}});
    runner->runlimit = 300.0f;
    // The limit belongs to running: 300 gives the running speed and slot 21, and 299.9 already
    // falls back to walking speed and slot 2.
    const struct {
        float distance, speed;
        int slot;
    } cases[] = {{300.0f, 1.0f, 21}, {299.9f, 0.5f, 2}, {1000.0f, 1.0f, 21}};
    for (const auto& c : cases) {
        kq_automat_setang(runner, 0, 0, 0);
        // Target and distance are written by hand because aim would measure the real distance of
        // 500 and hide the boundary.
        runner->target = target;
        runner->distancetarget3d = c.distance;
        runner->state = KQ_AUTOMAT_RUN;
        kq_automat_managerun(runner);
        EXPECT_NEAR(std::hypot(runner->move[0], runner->move[1]), c.speed, 1e-5f) << c.distance;
        EXPECT_EQ(slotof(runner), c.slot) << c.distance;
    }
}

TEST_F(KqAutomatRun, AnAggressorShootsOnlyWithinItsFireAngleAndThroughAClearLine)
{
    addbox({250, -50, 0}, {10, 400, 200}, 1);   // between the runner and a third automat
    pair({{0, 0, 0}, {0, 0, -500}, {500, 0, 0}});
    kq_tautomat* walled = attach(2);
    kq_automat_disable(walled);
    runner->flag |= KQ_AUTOMAT_AGGRESSIVE;
    arm(runner);
    // The fire angle is a strict bound: 1536 holds the shot and 1535 lets it go. The last case is
    // perfectly aimed, and only the box in the line of fire stops it.
    const struct {
        kq_tautomat* at;
        int delta, shots;
    } cases[] = {{target, 1536, 0}, {target, 1535, 1}, {target, 0, 1}, {walled, 0, 0}};
    for (const auto& c : cases) {
        // The counter runs on through the whole test, so each case looks at its difference.
        const int before = shots();
        aim(runner, c.at);
        // This has to follow aim, which writes the measured angle into the same field.
        runner->deltaangtargety = c.delta;
        runner->state = KQ_AUTOMAT_RUN;
        kq_automat_managerun(runner);
        EXPECT_EQ(shots() - before, c.shots) << c.delta << " " << (c.at == walled);
    }
    // The weapon stays current but has nothing left to fire, which counts as unarmed even with a
    // clear, aimed line.
    runner->weapon[0].nbproj = 0;
    const int before = shots();
    aim(runner, target);
    kq_automat_managerun(runner);
    EXPECT_EQ(shots(), before) << "no projectiles: not armed";
}

TEST_F(KqAutomatRun, ABlockedRunnerStartsItsRouteAtItsOwnNearestNode)
{
    pair({{50, 0, -30}, {0, 0, -1200}});
    // The nodes form three rows of three, 600 apart. Node 1 is at (0, 0), the nearest to a runner
    // at (50, -30), and node 7 is at (0, -1200), where the target stands.
    grid(-600, 0, 600);
    runner->pathfind = graph;
    runner->distancetargetdetectmax = 100.0f;   // the target is far: no look needed
    int state = KQ_AUTOMAT_RUN;
    // Going over to the route is one of several random outcomes of a blocked frame, so the blocked
    // frame is repeated until it comes up.
    for (int i = 0; i < 5000 && state != KQ_AUTOMAT_TURNRUNPATHFIND; ++i) state = runonce(true);
    ASSERT_EQ(state, KQ_AUTOMAT_TURNRUNPATHFIND);
    EXPECT_EQ(runner->pathfindnode, 1);
    EXPECT_EQ(runner->pathfindnodetarget, 7);
    // The flag marks a runner still on its way to the first node of its route, so reaching that
    // node must not yet advance along it.
    EXPECT_NE(runner->flag & KQ_AUTOMAT_ROUTEHEAD, 0u);
    EXPECT_EQ(runner->angdest[1], nodeheading(1));
    // The last runonce left the actor marked as blocked; the walk to the node has to start without
    // that.
    actor(0)->flag &= ~KQ_ACTOR_COLLISION;
    int frames = 0;
    for (; frames < 200 && (runner->flag & KQ_AUTOMAT_ROUTEHEAD) != 0; ++frames) frame();
    ASSERT_EQ(runner->flag & KQ_AUTOMAT_ROUTEHEAD, 0u) << "node 1 reached";
    EXPECT_EQ(runner->pathfindnode, 1) << "kept while the head of the route is passed";
    // Node 1 is in the middle of the first row, so its links lead to 0, 2 and 4. Which of them is
    // chosen is left open.
    const int next = kq_automat_nextnode(runner, graph);
    EXPECT_TRUE(next == 0 || next == 2 || next == 4) << next;
}

TEST_F(KqAutomatRun, AScriptsRouteStateFollowsTheStoredNodesToTheLastOne)
{
    pair({{-600, 0, 0}, {1500, 0, -1800}});
    grid(-600, 0, 600);
    runner->pathfind = graph;
    runner->distancetargetdetectmax = 100.0f;
    runner->target = target;
    // Both ends of the route are stored by hand, as a script would do it: node 0 is where the
    // runner stands and node 8 is the one nearest the target. No search for a nearest node takes
    // part.
    runner->pathfindnode = 0;
    runner->pathfindnodetarget = 8;
    kq_automat_setstate(runner, KQ_AUTOMAT_RUNPATHFIND);
    // Only changes are recorded, beginning with the start node, so the list becomes the route in
    // order without repeats.
    std::vector<int> passed = {0};
    for (int i = 0; i < 1500 && runner->state != KQ_AUTOMAT_RUN; ++i) {
        frame();
        if (runner->pathfindnode != passed.back()) passed.push_back(runner->pathfindnode);
    }
    ASSERT_EQ(runner->state, KQ_AUTOMAT_RUN) << "the node nearest the target reached";
    float x, y, z;
    kq_pathfind_getnodepos(graph, 8, &x, &y, &z);
    EXPECT_LT(std::hypot(actor(0)->posx - x, actor(0)->posz - z), 60.0f);
    // pathfindnode names the node last passed, and the state goes back to RUN on reaching the last
    // one, so node 8 does not appear in it and is added here.
    passed.push_back(8);
    for (size_t i = 1; i < passed.size(); ++i) {
        const int a = passed[i - 1], b = passed[i];
        // Column is the number modulo 3 and row is the number divided by 3. A step along a link
        // changes one of them by 1: 0 to 1 gives 1, while a diagonal jump from 0 to 4 would give
        // 2.
        EXPECT_EQ(std::abs(a % 3 - b % 3) + std::abs(a / 3 - b / 3), 1) << a << " to " << b << ": a link";
    }
    target->pathfind = graph;
    EXPECT_EQ(kq_automat_nextnode(target, graph), -1) << "a new automat's nodes 0 and 0: no way";
}

// ---- Fight and fire -------------------------------------------------------------------------------

TEST_F(KqAutomatRun, CloseCombatStrikesOnlyStrictlyWithinTheFightDistanceOnTheEventFrame)
{
    pair({{0, 0, 0}, {0, 0, -500}});
    runner->flag |= KQ_AUTOMAT_AGGRESSIVE;
    // A blow needs three things at once: a current weapon or a target in reach is not enough
    // without the event frame, and 199 strikes where 200 does not. Beyond that distance an armed
    // fighter changes to aiming and shooting, an unarmed one keeps beating the air.
    const struct {
        bool armed;
        float distance;
        int delta;
        uint32_t event;
        float blow;
        int slot, shots;
    } cases[] = {
        {true, 200.0f, 0, 2, 0.0f, 41, 0},   // exactly the fight distance: the animation, no blow
        {true, 199.0f, 0, 2, 10.0f, 41, 0},
        {false, 199.0f, 0, 0, 0.0f, 41, 0},  // no event frame
        {false, 500.0f, 0, 2, 0.0f, 41, 0},  // unarmed: close combat at any distance, no damage
        {true, 500.0f, 100, 0, 0.0f, 1, 1},  // armed and far: aims and shoots
    };
    for (const auto& c : cases) {
        // One weapon serves all armed cases; after that, only currentweapon switches between armed
        // and unarmed, with -1 for none.
        if (c.armed && runner->nbweapon == 0) arm(runner);
        runner->currentweapon = c.armed ? 0 : -1;
        // Life is refilled for each case, so the difference from 100 is the blow of this case
        // alone.
        target->life = 100.0f;
        const int before = shots();
        aim(runner, target);
        // Distance and angle replace what aim has just measured, so they must come after it. The
        // event is set by hand too, since no frame plays the animation here.
        runner->distancetarget3d = c.distance;
        runner->deltaangtargety = c.delta;
        actor(0)->event = c.event;
        runner->state = KQ_AUTOMAT_FIGHT;
        kq_automat_managefight(runner);
        EXPECT_EQ(100.0f - target->life, c.blow) << c.distance << " " << c.armed;
        EXPECT_EQ(slotof(runner), c.slot) << c.distance << " " << c.armed;
        EXPECT_EQ(shots() - before, c.shots) << c.distance << " " << c.armed;
        EXPECT_EQ(runner->angdest[1], runner->angtargety);
    }
}

TEST_F(KqAutomatRun, AnUnarmedFighterStrikesOncePerCrossingOfTheEventFrame)
{
    pair({{0, 0, 0}, {0, 0, -100}});
    kq_tplugincallback* beating = beat();
    runner->flag |= KQ_AUTOMAT_AGGRESSIVE;
    runner->target = target;
    runner->state = KQ_AUTOMAT_FIGHT;
    std::vector<float> lives;
    // Twenty frames of 20 ms make 400 ms.
    for (int i = 0; i < 20; ++i) {
        frame();
        lives.push_back(target->life);
    }
    kq_plugin_callbackdelete(beating);
    EXPECT_EQ(runner->state, KQ_AUTOMAT_FIGHT) << "the target stays near: the fight goes on";
    // One blow takes the runner's power from the 255 a new automat has. Striking on every frame
    // near the event instead of once per crossing would take more.
    EXPECT_EQ(target->life, 255.0f - 2 * runner->power) << "400 ms: two event frames";
    int blows = 0;
    // Each change of life between two frames counts as one blow, which tells two separate blows
    // from a double one in a single frame.
    for (size_t i = 1; i < lives.size(); ++i) blows += lives[i] != lives[i - 1] ? 1 : 0;
    EXPECT_EQ(blows, 2);
}

TEST_F(KqAutomatRun, TheFireMessagePlaysTheSlotOfItsStance)
{
    pair({{0, 0, 0}, {0, 0, -500}});
    arm(runner);
    // With group -1 the handler picks the slot itself, from two questions: crawling or standing,
    // and armed or not.
    const struct {
        bool crawl, armed;
        int slot;
    } cases[] = {{true, true, 61}, {true, false, 52}, {false, true, 1}, {false, false, 41}};
    for (const auto& c : cases) {
        // Assigning the flags also takes the crawl of the earlier cases away again.
        runner->flag = KQ_AUTOMAT_ENABLED | (c.crawl ? KQ_AUTOMAT_CRAWL : 0u);
        runner->currentweapon = c.armed ? 0 : -1;
        kq_tactormessage* message = push(runner, KQ_AUTOMAT_MESSAGEFIRE);
        kq_actor_writemessageint(message, 0, -1);
        kq_actor_writemessageint(message, 1, 1000);
        EXPECT_EQ(kq_automat_managemessage(runner), 1);
        EXPECT_EQ(slotof(runner), c.slot) << c.crawl << c.armed;
        kq_actor_freemessage(actor(0), -1);
    }
}

TEST_F(KqAutomatRun, TheFireMessageRunsUntilTheSummedFramesExceedItsDuration)
{
    pair({{0, 0, 0}, {0, 0, -100}});
    // The sum has to pass the duration, not just reach it: 1000 needs 51 frames here, while a move
    // message with a limit of 1000 ends on the 50th. For 999, 50 frames are enough, and zero or
    // less ends on the first.
    const struct {
        int duration, frames;
    } cases[] = {{0, 1}, {-5, 1}, {1000, 51}, {1001, 51}, {999, 50}};
    for (const auto& c : cases) {
        // Starting from RUN makes the change to WAIT at the end visible.
        runner->state = KQ_AUTOMAT_RUN;
        kq_tactormessage* message = push(runner, KQ_AUTOMAT_MESSAGEFIRE);
        kq_actor_writemessageint(message, 0, 7);
        kq_actor_writemessageint(message, 1, c.duration);
        int frames = 1;
        while (frames < 100 && kq_automat_managemessage(runner) != 0) ++frames;
        EXPECT_EQ(frames, c.frames) << c.duration;
        EXPECT_EQ(runner->state, KQ_AUTOMAT_WAIT) << c.duration;
        EXPECT_EQ(runner->nextgroupanim, 7);
        EXPECT_EQ(kq_actor_getnbmessage(actor(0)), 0);
    }
}

// ---- A whole chase ----------------------------------------------------------------------------------

// An aggressive armed automat behind a wall chases its target round it through the grid: the frame
// its target dies, the shots fired and the nodes it passed.
struct KqChase {
    // A value of 3000 frames means that the target outlived the chase.
    int frames, shots;
    // As a set it keeps which nodes were passed, but not their order or how often.
    std::set<int> nodes;
};

class KqAutomatChase : public KqAutomatRun {
protected:
    void SetUp() override
    {
        KqAutomatRun::SetUp();
        addbox({0, -50, -300}, {250, 400, 20}, 1);   // across the link of nodes 1 and 4
        start({{0, 0, 0}, {0, 0, -1200}});
        // The wall at z -300 stands halfway between node 1 and node 4, so only this link is cut
        // and node 4 can still be reached from the side.
        grid(-600, 0, 600, {{1, 4}});
    }

    // The level started again with a new pair of automats; the same seed every time.
    KqChase chase()
    {
        kq_base_uninstall(level);
        install();
        ready(0, {0, 0, 0});
        ready(1, {0, 0, -1200});
        // The seed is set after the reinstall and before the automats are attached, so both chases
        // draw the same numbers from the same point on.
        kq_sys_initrandom(77);
        // The automats of the previous chase went with the old install, so both members are set
        // anew and pointers kept from before must not be used.
        runner = attach(0);
        target = attach(1);
        kq_automat_disable(target);
        runner->flag |= KQ_AUTOMAT_AGGRESSIVE;
        runner->pathfind = graph;
        runner->distancetargetdetectmax = 300.0f;
        runner->speedwalk = 0.5f;
        runner->speedrot = 20.0f;   // tight turns: the nodes' radius is 40
        arm(runner);
        target->life = 30.0f;
        const int before = shots();
        runner->target = target;
        runner->state = KQ_AUTOMAT_RUN;
        KqChase result{0, 0, {}};
        while (result.frames < 3000 && kq_automat_isalive(target)) {
            frame();
            ++result.frames;
            // Outside the route states the field is no sign of a route: a new automat holds node
            // 0, and recording it would satisfy the check for a way round the wall without any
            // route.
            if (runner->state == KQ_AUTOMAT_RUNPATHFIND || runner->state == KQ_AUTOMAT_TURNRUNPATHFIND)
                result.nodes.insert(runner->pathfindnode);
        }
        result.shots = shots() - before;
        return result;
    }
};

TEST_F(KqAutomatChase, AnArmedAggressorFindsItsTargetRoundAWallAndWinsTheSameWayEveryRun)
{
    kq_tplugincallback* beating = beat();
    const KqChase first = chase();
    // This has to be read before the second chase, which replaces the runner.
    EXPECT_LT(runner->distancetarget3d, runner->distancetargetfight) << "won in close combat";
    const KqChase second = chase();
    // Deleted before the ASSERT below, which would leave the test early and the callback
    // installed.
    kq_plugin_callbackdelete(beating);
    ASSERT_LT(first.frames, 3000) << "the target dies";
    EXPECT_GT(first.shots, 0) << "shots on the way";
    // With the link from 1 to 4 cut, node 1 leads on only through 0 or 2, and the next row is
    // entered at 3 or 5.
    EXPECT_TRUE(first.nodes.count(0) + first.nodes.count(2) + first.nodes.count(3) + first.nodes.count(5) > 0)
        << "the route goes round the wall";
    EXPECT_EQ(second.frames, first.frames);
    EXPECT_EQ(second.shots, first.shots);
    EXPECT_EQ(second.nodes, first.nodes);
}

} // namespace
