// Player controllers on an automat in the running level's room: the groups and moves of the inputs,
// turning on the spot, blows and shots, hits, the jump and the fall, messages, and the controller's
// link with its automat.
#include <cmath>

#include <gtest/gtest.h>

#include "tests/engine/level/kq_automat_fixture.h"

namespace {

// Actor 0 carries an automat and the controller under test; actor 1 stands 150 units away along
// negative z as a target or second owner. Most tests call a state function directly, the others
// run whole frames of the level.
class KqPlayer : public KqAutomatRoomTest {
protected:
    kq_tautomat* automat = nullptr;
    kq_tplayer* player = nullptr;

    void SetUp() override
    {
        KqAutomatRoomTest::SetUp();
        start({{0, 0, 0}, {0, 0, -150}});
        automat = attach(0);
        // Forward, back and sideways speeds differ for walking and running, so a move that used
        // the wrong entry shows up in its length.
        automat->speedwalk = 0.5f, automat->speedwalkdown = 0.2f;
        automat->speedwalkleft = automat->speedwalkright = 0.3f;
        automat->speedrun = 1.0f, automat->speedrundown = 0.4f;
        automat->speedrunleft = automat->speedrunright = 0.6f;
        automat->speedcrawl = 0.1f, automat->speedcrawldown = 0.05f;
        automat->speedcrawlleft = automat->speedcrawlright = 0.05f;
        player = kq_player_new();
        // The automat has to be attached before this call, since an actor without one is ignored.
        kq_player_setactor(player, actor(0));
    }

    // Turns the bits of keys into the four direction inputs. It leaves fire, jump and the two turn
    // inputs alone, so a test that sets those must also clear them.
    void inputs(uint32_t keys, bool run = false, bool crawl = false)
    {
        player->keyup = (keys & 1) != 0, player->keydown = (keys & 2) != 0;
        player->keyleft = (keys & 4) != 0, player->keyright = (keys & 8) != 0;
        player->keyrun = run, player->keycrawl = crawl;
    }
};

// The values are the bits that inputs() tests, and they can be combined.
enum : uint32_t { UP = 1, DOWN = 2, LEFT = 4, RIGHT = 8 };

TEST_F(KqPlayer, EachInputCombinationMovesAndShowsItsGroup)
{
    arm(automat);
    // The slot is the expected animation group and the speed the length of the move over both
    // axes. Walking forward and left gives the root of 0.5^2 + 0.3^2, about 0.58.
    const struct {
        uint32_t keys;
        bool run, crawl, armed;
        int slot;
        float speed;
    } cases[] = {
        {UP | LEFT, false, false, false, 6, std::hypot(0.5f, 0.3f)},
        {UP | RIGHT, true, false, true, 35, std::hypot(1.0f, 0.6f)},
        {UP, true, true, false, 44, 0.1f},   // crawling wins over running
        {DOWN | LEFT, false, true, true, 58, std::hypot(0.05f, 0.05f)},
        {DOWN | RIGHT, false, false, false, 9, std::hypot(0.2f, 0.3f)},
        {DOWN, true, false, false, 22, 0.4f},
        {LEFT, false, false, true, 12, 0.3f},
        {RIGHT, false, true, false, 47, 0.05f},
        {UP | DOWN, false, false, false, 2, 0.3f},   // the up row, both speeds
        {LEFT | RIGHT, false, false, false, 4, 0.0f},
        {0, false, false, false, 0, 0.0f},
        {0, false, false, true, 1, 0.0f},
        {0, false, true, true, 61, 0.0f},
    };
    for (const auto& c : cases) {
        inputs(c.keys, c.run, c.crawl);
        // An index of 0 means the weapon given by arm(), -1 means none in hand.
        automat->currentweapon = c.armed ? 0 : -1;
        // The inertia is set again for each case; it doesn't count in the move, which stays 0
        // without input.
        automat->inertia[0] = 1.0f;
        kq_player_managestandard(player);
        EXPECT_EQ(slotof(automat), c.slot) << c.keys << c.run << c.crawl << c.armed;
        EXPECT_NEAR(std::hypot(automat->move[0], automat->move[1]), c.speed, 1e-5f) << c.keys;
        EXPECT_EQ(player->state, KQ_PLAYER_STANDARD);
    }
    EXPECT_EQ(automat->headheight, automat->headcrawlheight) << "the last stood crawling";
}

TEST_F(KqPlayer, WithoutInputTheActorIdlesAndSlidesToRest)
{
    automat->inertia[0] = 1.0f;
    float last = actor(0)->posx;
    int frames = 0;
    // The slide must go on in every frame up to and including the one in which the inertia reaches
    // exactly 0; the limit of 100 only keeps a slide without end from hanging the test.
    for (; frames < 100 && automat->inertia[0] != 0.0f; ++frames) {
        frame();
        EXPECT_EQ(automat->move[0], 0.0f);
        EXPECT_EQ(slotof(automat), 0);
        EXPECT_GT(actor(0)->posx, last);
        last = actor(0)->posx;
    }
    EXPECT_EQ(automat->inertia[0], 0.0f);
    // One more frame after the inertia is gone has to leave the actor where it is.
    frame();
    EXPECT_EQ(actor(0)->posx, last) << "at rest";
    EXPECT_LT(frames, 40);
}

TEST_F(KqPlayer, TurningOnTheSpotShowsTheTurnGroupOnlyOnceStill)
{
    arm(automat);
    // While the actor still slides, the standing group stays. At rest the sign of the turn picks
    // the group: 38 or 37 unarmed, 40 or 39 armed. Crawling shows its own groups whatever the
    // turn.
    const struct {
        float inertia;
        int turn;
        bool armed, crawl;
        int slot;
    } cases[] = {
        {0.5f, 100, false, false, 0}, {0.0f, 100, false, false, 38}, {0.0f, -100, false, false, 37},
        {0.0f, -100, true, false, 39}, {0.0f, 100, true, false, 40}, {0.0f, 100, true, true, 53},
        {0.0f, 100, false, true, 44},  {0.0f, 0, false, false, 0},
    };
    for (const auto& c : cases) {
        inputs(0, false, c.crawl);
        player->keyturny = c.turn;
        automat->currentweapon = c.armed ? 0 : -1;
        automat->inertia[0] = c.inertia;
        // Overwrites the group of the case before, so that a result can't simply be left over.
        automat->currentgroupanim = 100;
        const int heading = automat->ang[1];
        kq_player_managestandard(player);
        EXPECT_EQ(slotof(automat), c.slot) << c.inertia << " " << c.turn << c.armed << c.crawl;
        // The heading turns in every case, also while sliding, when no turn group is shown.
        EXPECT_EQ(automat->ang[1], heading + c.turn);
    }
}

TEST_F(KqPlayer, TheHeadTurnsWithinItsLimits)
{
    // A full circle is 8192 units, and limits outside it are wrapped: -1192 becomes 7000 and 9192
    // becomes 1000. The allowed range thus runs from 7000 up through 0 to 1000, with its minimum
    // above its maximum.
    kq_player_setheadangxlimit(player, 7000 - 8192, 1000 + 8192);
    EXPECT_EQ(player->headangxmin, 7000);
    EXPECT_EQ(player->headangxmax, 1000);
    // Results wrap first and are then held in the range: 0 - 500 gives 7692, which is allowed; 0 -
    // 1500 gives 6692, which is held at 7000; 8000 + 400 passes the full circle and gives 208.
    const struct {
        int from, turn, to;
    } cases[] = {{0, 500, 500}, {0, 1500, 1000}, {0, -500, 7692}, {0, -1500, 7000}, {8000, 400, 208}};
    for (const auto& c : cases) {
        actor(0)->headangx = c.from;
        player->keyturnx = c.turn;
        kq_player_managestandard(player);
        EXPECT_EQ(actor(0)->headangx, c.to) << c.from << " " << c.turn;
    }
}

TEST_F(KqPlayer, FireShootsWhenArmedAndElseStartsABlowStandingStill)
{
    arm(automat, 0);
    const struct {
        int projectiles;
        uint32_t keys;
        int state, slot, shots;
    } cases[] = {
        {0, 0, KQ_PLAYER_FIGHT, 41, 0},       // a weapon without projectiles is no weapon
        {0, UP, KQ_PLAYER_STANDARD, 2, 0},    // moving: no blow
        {5, 0, KQ_PLAYER_STANDARD, 1, 1},
    };
    for (const auto& c : cases) {
        // The weapon stays in hand for all cases; only its projectile count decides between a shot
        // and a blow.
        automat->weapon[0].nbproj = c.projectiles;
        inputs(c.keys);
        player->keyfire = 1;
        player->state = KQ_PLAYER_STANDARD;
        // The direction bit is set by hand to match the keys, because the state function is called
        // directly and no frame runs before it.
        player->flag = c.keys != 0 ? KQ_PLAYER_DIRECTION : 0u;
        // The shots are compared with the count before the call, so those of earlier cases don't
        // matter.
        const int before = shots();
        // Goes through the table of state functions, as indexed by the controller's current state.
        ptr_tglobalplayer.state[player->state](player);
        EXPECT_EQ(player->state, c.state) << c.projectiles << " " << c.keys;
        EXPECT_EQ(slotof(automat), c.slot) << c.projectiles << " " << c.keys;
        EXPECT_EQ(shots() - before, c.shots) << c.projectiles << " " << c.keys;
    }
}

TEST_F(KqPlayer, ABlowStrikesTheFirstNearAutomatOfAHurtFamilyOnTheEventFrame)
{
    kq_tautomat* other = attach(1);
    // A disabled automat can still be struck: the first row expects it to lose 10, from 255 to
    // 245.
    kq_automat_disable(other);
    other->family = 1;
    // The target is 150 away, so a fight distance of 200 reaches it and one of 150 does not: the
    // comparison is strict. The other rows each change one further condition of the first.
    const struct {
        bool families;
        uint32_t word, event;
        float fight, life;
    } cases[] = {
        {true, KQ_AUTOMAT_FAMILYRETALIATE, 2, 200.0f, 245.0f},
        {true, KQ_AUTOMAT_FAMILYRETALIATE, 0, 200.0f, 255.0f},   // not the event frame
        {true, KQ_AUTOMAT_FAMILYRETALIATE, 2, 150.0f, 255.0f},   // exactly the fight distance
        {true, KQ_AUTOMAT_FAMILYHUNT, 2, 200.0f, 255.0f},        // not a family it may hurt
        {false, 0, 2, 200.0f, 255.0f},                           // no family table
    };
    for (const auto& c : cases) {
        // Starts every case without a family table. The two inserts then create families 0 and 1,
        // and the word says how 0 regards 1, which is the target's family.
        kq_automat_freefamily();
        if (c.families) {
            kq_automat_insertfamily();
            kq_automat_insertfamily();
            kq_automat_setfamilyflag(0, 1, c.word);
        }
        other->life = 255.0f;
        automat->distancetargetfight = c.fight;
        actor(0)->event = c.event;
        player->state = KQ_PLAYER_FIGHT;
        player->keyfire = 1;
        kq_player_managefight(player);
        EXPECT_EQ(other->life, c.life) << c.word << " " << c.event << " " << c.fight;
        EXPECT_EQ(player->state, KQ_PLAYER_FIGHT) << "fire held: the blow goes on";
    }
    // With fire released and a direction given, the blow ends and the controller returns to its
    // standard state.
    player->keyfire = 0;
    inputs(LEFT);
    player->flag = KQ_PLAYER_DIRECTION;
    actor(0)->event = 0;
    kq_player_managefight(player);
    EXPECT_EQ(player->state, KQ_PLAYER_STANDARD) << "a direction ends the blow";
}

TEST_F(KqPlayer, KillLifeMessagesHitUnlessInABlowAndKillBelowZero)
{
    // The third column asks for the hit reaction. A life that falls below zero is stored as -1
    // whatever the excess: 255 - 300 would be -45.
    const struct {
        int state;
        float amount;
        int hit;
        float life;
        int after;
    } cases[] = {
        {KQ_PLAYER_STANDARD, 5.0f, 1, 250.0f, KQ_PLAYER_HIT},
        {KQ_PLAYER_FIGHT, 5.0f, 1, 250.0f, KQ_PLAYER_FIGHT},
        {KQ_PLAYER_STANDARD, 5.0f, 0, 250.0f, KQ_PLAYER_STANDARD},
        {KQ_PLAYER_STANDARD, 300.0f, 1, -1.0f, KQ_PLAYER_STANDARD},
    };
    for (const auto& c : cases) {
        automat->life = 255.0f;
        player->state = c.state;
        kq_tactormessage* message = push(automat, KQ_AUTOMAT_MESSAGEKILLLIFE);
        // Parameter 1 is the amount of life to take, parameter 2 whether to show the hit.
        kq_actor_writemessagefloat(message, 1, c.amount);
        kq_actor_writemessageint(message, 2, c.hit);
        EXPECT_EQ(kq_player_managemessage(player), 0);
        EXPECT_EQ(automat->life, c.life) << c.state << " " << c.amount;
        EXPECT_EQ(player->state, c.after) << c.state << " " << c.amount;
        EXPECT_EQ(kq_actor_getnbmessage(actor(0)), 0);
    }
    // Works on what the last row left behind, a life of -1 in the standard state; the message
    // alone did not change the state to death.
    frame();
    EXPECT_EQ(player->state, KQ_PLAYER_DEATH) << "the death follows in the frame";
    kq_player_ressurect(player, 50.0f);
    // The dead state is set by hand, so the frame below shows that a controller with life again
    // leaves it.
    player->state = KQ_PLAYER_DEAD;
    frame();
    EXPECT_EQ(player->state, KQ_PLAYER_STANDARD);
}

TEST_F(KqPlayer, TheDispatcherPopsWhatItCannotHandleAndIsNeverBlockedByOtherTags)
{
    // A result of 1 means that a message is still being worked on, and left is the number of
    // messages remaining in the queue.
    const struct {
        std::vector<std::array<int, 2>> queue;   // number, tag
        int result, left;
    } cases[] = {
        {{{KQ_AUTOMAT_MESSAGEFOLLOWPATH, 3}}, 0, 0},
        {{{12, 3}, {20, 3}, {-1, 3}}, 0, 0},
        {{{5, 9}}, 0, 1},                                   // another tag: left for its owner
        {{{12, 3}, {KQ_AUTOMAT_MESSAGEWAIT, 3}}, 1, 1},     // the wait keeps it busy
    };
    for (const auto& c : cases) {
        for (const auto& m : c.queue) {
            kq_tactormessage* message = kq_actor_pushmessage(actor(0), m[0], 0, m[1]);
            kq_actor_writemessageint(message, 0, 1000);
        }
        EXPECT_EQ(kq_player_managemessage(player), c.result) << c.queue.size();
        EXPECT_EQ(kq_actor_getnbmessage(actor(0)), c.left) << c.queue.size();
        // Empties the queue, as two of the cases leave a message behind that would spoil the count
        // of the next.
        kq_actor_freemessage(actor(0), -1);
    }
    // The message reaches both sides: the controller and its automat end up disabled.
    push(automat, KQ_AUTOMAT_MESSAGEDISABLE);
    kq_player_managemessage(player);
    EXPECT_EQ(kq_player_isenabled(player), 0);
    EXPECT_EQ(kq_automat_isenabled(automat), 0);
}

TEST_F(KqPlayer, OnlyTheEightStatesAreStored)
{
    // The rows build on each other: 8, -1 and 20 are refused, so the 3 stored before them stays.
    const struct {
        int asked, stored;
    } cases[] = {{7, 7}, {3, 3}, {8, 3}, {-1, 3}, {20, 3}, {0, 0}};
    for (const auto& c : cases) {
        kq_player_setstate(player, c.asked);
        EXPECT_EQ(kq_player_getstate(player), c.stored) << c.asked;
    }
}

TEST_F(KqPlayer, AJumpTakesOffFliesAndLandsInTheRoom)
{
    // With these values the height after t milliseconds is t - 0.002 t^2. It peaks at t = 250 with
    // 250 - 125 = 125, to which the 10 of the take-off are added.
    automat->jumpsize = 1.0f;
    automat->gravity = 0.002f;
    player->keyjump = 1;
    frame();
    ASSERT_EQ(player->state, KQ_PLAYER_JUMPSTART);
    // Released at once, so that the landing is not followed by another jump.
    player->keyjump = 0;
    float highest = 0.0f;
    int frames = 0;
    for (; frames < 100 && player->state == KQ_PLAYER_JUMPSTART; ++frames) {
        frame();
        // Up is negative, so the highest point is the smallest y.
        highest = std::min(highest, actor(0)->posy);
        // Checked after the frame, so the air bit must still be set in the very frame that lands.
        EXPECT_NE(player->flag & KQ_PLAYER_AIR, 0u);
    }
    EXPECT_EQ(player->state, KQ_PLAYER_JUMPEND);
    EXPECT_EQ(actor(0)->posy, 0.0f);
    // The tolerance of 5 is there because the height is only sampled once per frame and may miss
    // the exact peak.
    EXPECT_NEAR(highest, -10.0f - 125.0f, 5.0f) << "10 above the ground, then 1 x t - 0.002 t^2 at most";
    EXPECT_GT(frames, 20);
    frame();
    EXPECT_EQ(player->state, KQ_PLAYER_JUMPEND) << "no input: the landing goes on";
    inputs(UP);
    frame();
    EXPECT_EQ(player->state, KQ_PLAYER_STANDARD);
}

TEST_F(KqPlayer, FeetAboveTheStepFallAndLand)
{
    automat->gravity = 0.002f;
    // 200 above the floor is well over the step, so the actor falls without having jumped; this
    // uses the state KQ_PLAYER_JUMP and skips the take-off.
    kq_actor_setpos(actor(0), 0, -200, 0);
    frame();
    frame();
    ASSERT_EQ(player->state, KQ_PLAYER_JUMP);
    for (int frames = 0; frames < 100 && player->state == KQ_PLAYER_JUMP; ++frames) frame();
    EXPECT_EQ(player->state, KQ_PLAYER_JUMPEND);
    EXPECT_EQ(actor(0)->posy, 0.0f);
    // Keeps the height at which the fall began, not the one where it ended.
    EXPECT_EQ(automat->lastjumplevel, -200.0f);
    EXPECT_EQ(slotof(automat), 20);
}

TEST_F(KqPlayer, ADisabledControllerLeavesTheActorToItsAutomat)
{
    const struct {
        bool enabled;
        bool moved;
    } cases[] = {{true, false}, {false, true}};
    for (const auto& c : cases) {
        kq_actor_setpos(actor(0), 0, 0, 0);
        // Clears the inertia so that a slide from the case before isn't taken for walking.
        automat->inertia[0] = automat->inertia[1] = 0.0f;
        // The automat is told to walk in both cases. Its own walk moves the actor along z only
        // when the controller is disabled.
        automat->state = KQ_AUTOMAT_WALK;
        if (c.enabled)
            kq_player_enable(player);
        else
            kq_player_disable(player);
        frame();
        EXPECT_EQ(actor(0)->posz != 0.0f, c.moved) << c.enabled;
    }
}

TEST_F(KqPlayer, FreeingTheControllerOrItsAutomatLeavesNoLinkBehind)
{
    kq_player_free(player);
    EXPECT_EQ(automat->player, nullptr);
    // Runs a frame after the controller is gone, which would fail if the level or the automat
    // still used it.
    frame();
    player = kq_player_new();
    kq_player_setactor(player, actor(0));
    kq_tautomat* other = attach(1);
    // Moving a controller also clears the link in the automat it leaves, so no two automats point
    // to the same one.
    kq_player_setactor(player, actor(1));
    EXPECT_EQ(automat->player, nullptr) << "moved to the other automat";
    EXPECT_EQ(other->player, player);
    kq_player_setactor(player, actor(0) + 2);   // the armoury has no automat: ignored
    EXPECT_EQ(player->actor, actor(1));
    kq_automat_free(other);
    EXPECT_EQ(actor(1)->automat, nullptr);
    // The controller now has an actor whose automat is gone, and the frame has to cope with that.
    frame();
}

} // namespace
