// The automat's life rules and its message dispatcher, heard through the sound driver's voices: an
// automat of a bare level whose message pool is made here, the level's camera at the origin.
#include <array>

#include <gtest/gtest.h>

#include "engine/core/kq_str.h"
#include "engine/core/kq_sys.h"
#include "engine/core/kq_xarray.h"
#include "engine/level/kq_automat.h"
#include "engine/level/kq_base.h"
#include "tests/engine/sound/kq_sound_playfixture.h"

namespace {

// Calls the message dispatcher directly on one automat, without running a level, and reads the
// results from its state, its target, the actor's queue and the busy voices. push() queues a
// message on the actor, the test writes its parameters by index, and kq_automat_managemessage then
// handles the queue from its head. The clock is forced to 20 ms, so each dispatcher call counts as
// one frame of that length. A second automat serves as the killer and has no actor.
class KqAutomatLife : public KqSoundPlayTest {
protected:
    kq_tbase level{};
    kq_tmodel model{};
    kq_tactor actor{};
    kq_tautomat* automat = nullptr;
    kq_tautomat* killer = nullptr;

    void SetUp() override
    {
        KqSoundPlayTest::SetUp();
        wavfile("hit.wav");
        wavfile("dead.wav");
        use([this] { level.message = kq_xarray_newfreelistdebug(sizeof(kq_tactormessage), "test", __LINE__); },
            [this] { kq_xarray_freedebug(level.message, "test", __LINE__); });
        // The level is also reached through this global, so it must point at the fixture's level
        // during the test and not after it.
        use([this] { main_tbase = &level; }, [] { main_tbase = nullptr; });
        use([] { ptr_tsys->forcedtimer = 20, ptr_tsys->forcedftimer = 20.0f; },
            [] { ptr_tsys->forcedtimer = 0, ptr_tsys->forcedftimer = 0.0f; });
        actor.posz = 100.0f;
        actor.soundvoice = -1;
        actor.model = &model;
        use([this] {
                automat = kq_automat_new();
                killer = kq_automat_new();
            },
            [this] {
                // The queue is emptied before the automats go, since its messages may still hold a
                // pointer to the killer.
                kq_actor_freemessage(&actor, -1);
                kq_automat_free(automat);
                kq_automat_free(killer);
            });
        kq_automat_setptractor(automat, &actor);
        kq_str_copy(automat->soundhit, "hit.wav");
        kq_str_copy(automat->sounddead, "dead.wav");
        // The automat handles only messages carrying this tag; it matches the default of push().
        kq_automat_setmessageid(7);
    }

    // Family 0 treats family 1 as the word says; the killer is of family 1.
    void families(uint32_t word)
    {
        // Freeing first gives each case a fresh table, where only the word [0][1] is set. The
        // automat stays in family 0.
        kq_automat_freefamily();
        kq_automat_insertfamily();
        kq_automat_insertfamily();
        kq_automat_setfamilyflag(0, 1, word);
        killer->family = 1;
    }

    kq_tactormessage* push(int number, int value = 0, int tag = 7)
    {
        return kq_actor_pushmessage(&actor, number, value, tag);
    }
};

TEST_F(KqAutomatLife, TheLifeRules)
{
    const struct {
        // Life and amount decide the outcome: 10 - 20 goes below zero and life is stored as -1,
        // not -10, while 100 - 10 leaves 90 and the automat lives. An amount of 0 costs nothing
        // but still makes it react to a hostile killer.
        float life, amount;
        int hit;
        uint32_t family;   // the word [own][killer's]
        float after;
        int state, voices;
        bool targeted;
    } cases[] = {
        {10, 20, 1, 1, -1.0f, KQ_AUTOMAT_DEATH, 1, false},    // beyond the life left: dead sound, death
        {100, 0, 1, 1, 100, KQ_AUTOMAT_RUN, 0, true},          // no blow from a hostile: run, no hit sound
        {100, 10, 1, 1, 90, KQ_AUTOMAT_HIT, 1, true},          // a blow: hit sound, the killer is chased
        {100, 10, 0, 1, 90, KQ_AUTOMAT_WAIT, 0, true},         // no hit flag
        {100, 10, 1, 2, 90, KQ_AUTOMAT_HIT, 1, false},         // hunted but not retaliated
        {0, 10, 1, 1, 0, KQ_AUTOMAT_WAIT, 0, false},           // already dead: nothing
    };
    for (const auto& c : cases) {
        families(c.family);
        automat->life = c.life;
        automat->state = KQ_AUTOMAT_WAIT;
        automat->target = nullptr;
        // The parameters have fixed places: the killer at 0, the amount at 1, the hit flag at 2.
        kq_tactormessage* message = push(KQ_AUTOMAT_MESSAGEKILLLIFE);
        kq_actor_writemessagevoid(message, 0, killer);
        kq_actor_writemessagefloat(message, 1, c.amount);
        kq_actor_writemessageint(message, 2, c.hit);
        EXPECT_EQ(kq_automat_managemessage(automat), 0) << c.life << " " << c.amount;
        EXPECT_EQ(kq_actor_getnbmessage(&actor), 0);
        EXPECT_EQ(automat->life, c.after) << c.life << " " << c.amount;
        EXPECT_EQ(automat->state, c.state) << c.life << " " << c.amount;
        EXPECT_EQ(busyvoices(), c.voices) << c.life << " " << c.amount;
        EXPECT_EQ(automat->target == killer, c.targeted) << c.life << " " << c.amount;
        // Silences this case's sound, so the next count covers only its own voices.
        kq_sound_stopall();
    }
}

TEST_F(KqAutomatLife, WithoutFamiliesAKillerIsNeverTaken)
{
    kq_automat_freefamily();
    // The same blow of 0 makes the automat run and take the killer as target when the families are
    // hostile; without a table it does not even wake.
    kq_automat_killlife(automat, killer, 0, 0.0f);
    EXPECT_EQ(automat->target, nullptr);
    EXPECT_EQ(automat->state, KQ_AUTOMAT_SLEEP);
}

TEST_F(KqAutomatLife, TheDispatcherRunsAutomatMessagesUntilOneStaysBusy)
{
    const struct {
        std::vector<std::array<int, 3>> queue;   // number, value, tag
        // The result is not a test for an empty queue. A foreign tag at the head gives 1, but
        // behind a message that was handled it gives 0 and stays queued. A busy message gives 1
        // and holds back all those behind it.
        int result, left, state;
    } cases[] = {
        {{}, 0, 0, KQ_AUTOMAT_SLEEP},
        {{{KQ_AUTOMAT_MESSAGESLEEP, 0, 7}}, 0, 0, KQ_AUTOMAT_WAIT},
        {{{KQ_AUTOMAT_MESSAGESLEEP, 0, 3}}, 1, 1, KQ_AUTOMAT_SLEEP},        // another tag blocks
        {{{12, 0, 7}, {-1, 0, 7}, {KQ_AUTOMAT_MESSAGESLEEP, 0, 7}}, 0, 0, KQ_AUTOMAT_WAIT},  // no handler: popped
        {{{KQ_AUTOMAT_MESSAGEMOVETOPOS, 0, 7}}, 1, 1, KQ_AUTOMAT_SLEEP},  // on its way: busy, state kept
        {{{KQ_AUTOMAT_MESSAGETURNTOANG, 0, 7}}, 0, 0, KQ_AUTOMAT_WAIT},     // already facing: at once
        {{{KQ_AUTOMAT_MESSAGESLEEP, 0, 7}, {KQ_AUTOMAT_MESSAGESLEEP, 0, 3}}, 0, 1, KQ_AUTOMAT_WAIT},
        {{{KQ_AUTOMAT_MESSAGEWAIT, 0, 7}, {KQ_AUTOMAT_MESSAGESLEEP, 0, 7}}, 1, 2, KQ_AUTOMAT_SLEEP},  // busy waiting
    };
    for (const auto& c : cases) {
        // Starting asleep makes a handled message visible: a sleep message of value 0 wakes the
        // automat into WAIT.
        automat->state = KQ_AUTOMAT_SLEEP;
        for (const auto& m : c.queue) {
            kq_tactormessage* message = push(m[0], m[1], m[2]);
            // 1000 ms cannot pass in a frame of 20, so the wait stays busy.
            kq_actor_writemessageint(message, 0, m[0] == KQ_AUTOMAT_MESSAGEWAIT ? 1000 : 0);
        }
        EXPECT_EQ(kq_automat_managemessage(automat), c.result) << c.queue.size();
        EXPECT_EQ(kq_actor_getnbmessage(&actor), c.left) << c.queue.size();
        EXPECT_EQ(automat->state, c.state) << c.queue.size();
        // Drops what a blocked or busy case left behind; it would otherwise stand at the head of
        // the next queue.
        kq_actor_freemessage(&actor, -1);
    }
}

TEST_F(KqAutomatLife, AWaitEndsOnceItsDurationIsExceeded)
{
    const struct {
        int duration;
        // The wait ends when the elapsed time is greater than the duration, not equal to it: 19
        // ends at 20 ms, 20 only at 40 and 50 at 60.
        int frames;   // of 20 ms until it ends
    } cases[] = {{0, 1}, {19, 1}, {20, 2}, {50, 3}};
    for (const auto& c : cases) {
        automat->state = KQ_AUTOMAT_WALK;
        kq_actor_writemessageint(push(KQ_AUTOMAT_MESSAGEWAIT), 0, c.duration);
        int frames = 1;
        while (kq_automat_managemessage(automat) != 0 && frames < 10) ++frames;
        EXPECT_EQ(frames, c.frames) << c.duration;
        EXPECT_EQ(automat->state, KQ_AUTOMAT_WAIT);
        EXPECT_EQ(kq_actor_getnbmessage(&actor), 0);
    }
}

TEST_F(KqAutomatLife, AnAnimationMessageEndsAtItsCountOfLoopsOrNever)
{
    const struct {
        // The message ends at loop event count + 1: one for 0, three for 2. A count of -1 ignores
        // loops and leaves only the duration, where 0 sets no limit; 30 is exceeded by the second
        // frame, at 40 ms.
        int count, duration;
        int loops;     // frames with a loop event, one every second frame
        bool ended;
    } cases[] = {{0, 0, 1, true}, {0, 0, 0, false}, {2, 0, 3, true}, {2, 0, 2, false}, {-1, 0, 10, false},
                 {-1, 30, 0, true}};
    for (const auto& c : cases) {
        kq_tactormessage* message = push(KQ_AUTOMAT_MESSAGEANIM);
        // Parameter 0 is the group to play, 1 the count of loops and 2 the duration.
        kq_actor_writemessageint(message, 0, 4);
        kq_actor_writemessageint(message, 1, c.count);
        kq_actor_writemessageint(message, 2, c.duration);
        // At least four frames run, so the cases with no loop events still have time to end by
        // duration.
        for (int frame = 0; frame < 2 * std::max(c.loops, 2); ++frame) {
            // Raises the loop event on odd frames until the case's number is used up. With three
            // loops, frames 1, 3 and 5 carry it.
            actor.event = frame % 2 == 1 && frame / 2 < c.loops ? 4u : 0u;
            if (kq_automat_managemessage(automat) == 0) break;
            EXPECT_EQ(automat->nextgroupanim, 4) << "the message's group";
        }
        EXPECT_EQ(kq_actor_getnbmessage(&actor) == 0, c.ended) << c.count << " " << c.loops;
        kq_actor_freemessage(&actor, -1);
    }
}

TEST_F(KqAutomatLife, ADeadAutomatPopsValuedMessagesUnhandled)
{
    automat->life = 0.0f;
    automat->flag = KQ_AUTOMAT_ENABLED;
    // Both messages must leave the queue, so that one the dead automat does not run cannot block
    // the one behind it.
    push(KQ_AUTOMAT_MESSAGEDISABLE, 1);
    push(KQ_AUTOMAT_MESSAGEDISABLE, 0);
    EXPECT_EQ(kq_automat_managemessage(automat), 0);
    EXPECT_EQ(kq_actor_getnbmessage(&actor), 0);
    EXPECT_EQ(automat->flag, 0u) << "a message of value 0 still runs";
}

TEST_F(KqAutomatLife, DirectionBandsPickTheMovingSlot)
{
    const struct {
        int delta;
        // The columns are the same direction in three sets of slots: the armed crawl lies 51 after
        // the walk and the run 19 after it, so 6 gives 57 and 25.
        int walk, crawlarmed, run;
    } bands[] = {
        {0, 2, 53, 21},     {512, 2, 53, 21},    {-512, 2, 53, 21},   {513, 6, 57, 25},  {1536, 6, 57, 25},
        {1537, 4, 55, 23},  {2560, 4, 55, 23},   {2561, 7, 58, 26},   {3584, 7, 58, 26}, {3585, 3, 54, 22},
        {-513, 3, 54, 22},  {-3000, 3, 54, 22},  {4096, 3, 54, 22},
    };
    // The first weapon inserted becomes the current one, so its projectiles arm the automat.
    kq_tweapon* bow = kq_automat_insertweapon(automat, "bow");
    for (const auto& b : bands) {
        // A heading other than 0 shows that the slot depends on the difference between the
        // automat's angle and the actor's. For positive differences the bands are 1024 wide around
        // multiples of 1024, and the upper edge belongs to the lower band: 512 is still forward,
        // 513 is not.
        actor.angy = 1000;
        const auto slot = [&](bool crawl, int nbproj, float distance) {
            automat->ang[1] = 1000 + b.delta;
            automat->flag = crawl ? uint32_t{KQ_AUTOMAT_CRAWL} : 0u;
            bow->nbproj = nbproj;
            automat->distancetarget3d = distance;
            automat->runlimit = 500.0f;
            return kq_automat_getdirectionslot(automat);
        };
        EXPECT_EQ(slot(false, 0, 100.0f), b.walk) << b.delta;
        EXPECT_EQ(slot(true, 3, 499.0f), b.crawlarmed) << b.delta;
        // 500 reaches the run limit, which 499 above does not. From there distance decides before
        // the crawl flag is looked at.
        EXPECT_EQ(slot(true, 0, 500.0f), b.run) << b.delta << " the run ignores the crawl";
    }
}

} // namespace
