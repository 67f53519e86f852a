// Actor sounds against the driver's voices: heard only within their distance of the level's camera,
// one-shot sounds forgotten, attached ones started, followed and stopped as the camera moves.
#include <gtest/gtest.h>

#include "engine/level/kq_actor.h"
#include "engine/level/kq_base.h"
#include "tests/engine/sound/kq_sound_playfixture.h"

namespace {

// Pairs the sound fields of one zeroed actor with the voices counted by the base fixture, so each
// test can check both what the actor remembers and what the driver is really playing. play() makes
// the request and fixes everything but the flags and the distance. Each later kq_actor_managesound
// call stands for one frame, in which the range is tested again against the camera. Level and
// actor are rebuilt for every test, so no position or sound state carries over.
class KqActorSound : public KqSoundPlayTest {
protected:
    kq_tbase level{};
    kq_tactor actor{};

    void SetUp() override
    {
        KqSoundPlayTest::SetUp();
        wavfile("hum.wav", 32000);
        // Distances in these tests are measured against this 100: a sound of distance 50 is out of
        // range, one of 150 is in range.
        actor.posz = 100.0f;   // the camera stands at the origin
        // -1 means no voice. The zero left by the initialiser would look like a voice number.
        actor.soundvoice = -1;
    }

    void play(int flags, float distance) { kq_actor_playsound(&level, &actor, "hum.wav", 255, 256, flags, distance); }
};

TEST_F(KqActorSound, AOneShotSoundIsHeardOnlyInRangeAndLeavesTheActorAlone)
{
    // A marker: a one-shot sound that wrote to the actor's sound fields would overwrite it.
    actor.soundstate = KQ_ACTOR_SOUNDWAITING;
    play(0, 50.0f);
    EXPECT_EQ(busyvoices(), 0) << "out of range: not heard";
    play(0, 150.0f);
    EXPECT_EQ(busyvoices(), 1);
    EXPECT_EQ(kq_actor_getsoundstate(&actor), KQ_ACTOR_SOUNDWAITING) << "the sound fields are untouched";
    EXPECT_EQ(actor.soundname[0], '\0');
}

TEST_F(KqActorSound, AnAttachedLoopWaitsOutOfRangeAndFollowsTheCamera)
{
    play(KQ_SOUND_LOOP, 50.0f);
    EXPECT_EQ(kq_actor_getsoundstate(&actor), KQ_ACTOR_SOUNDWAITING);
    EXPECT_EQ(busyvoices(), 0);
    kq_actor_managesound(&level, &actor);
    EXPECT_EQ(kq_actor_getsoundstate(&actor), KQ_ACTOR_SOUNDWAITING) << "the camera is still too far";
    // 100 - 60 leaves 40, inside the distance of 50.
    kq_base_setcamerapos(&level, 0, 0, 60);
    kq_actor_managesound(&level, &actor);
    EXPECT_EQ(kq_actor_getsoundstate(&actor), KQ_ACTOR_SOUNDPLAYING) << "started on the first frame in range";
    ASSERT_NE(actor.soundvoice, -1);
    EXPECT_EQ(kq_sound_getstate(actor.soundvoice), 1);
    // From -60 the actor is 160 away, so the playing loop has to give up its voice.
    kq_base_setcamerapos(&level, 0, 0, -60);
    kq_actor_managesound(&level, &actor);
    EXPECT_EQ(kq_actor_getsoundstate(&actor), KQ_ACTOR_SOUNDWAITING) << "a loop waits again";
    EXPECT_EQ(busyvoices(), 0);
}

TEST_F(KqActorSound, AnAttachedSoundWithoutLoopIsDroppedOutOfRange)
{
    // Unlike a loop, a sound that is only kept has nothing to wait for: at 100 against 50 it is
    // dropped at once.
    play(KQ_SOUND_KEEP, 50.0f);
    EXPECT_EQ(kq_actor_getsoundstate(&actor), KQ_ACTOR_SOUNDNONE);
    play(KQ_SOUND_KEEP, 150.0f);
    EXPECT_EQ(kq_actor_getsoundstate(&actor), KQ_ACTOR_SOUNDPLAYING);
    // The camera stays put and the range shrinks from 150 to 90, which puts the actor, still 100
    // away, outside it.
    kq_actor_updatesound(&actor, 255, 256, 90.0f);
    kq_actor_managesound(&level, &actor);
    EXPECT_EQ(kq_actor_getsoundstate(&actor), KQ_ACTOR_SOUNDNONE) << "the new distance holds";
    EXPECT_EQ(busyvoices(), 0);
}

TEST_F(KqActorSound, ASecondAttachedSoundStopsTheFirst)
{
    play(KQ_SOUND_LOOP, 150.0f);
    // The actor holds a single voice number, so a second sound must stop the first voice before
    // replacing it; otherwise nothing could stop that voice later and two would stay busy.
    const int first = actor.soundvoice;
    ASSERT_NE(first, -1);
    play(KQ_SOUND_LOOP, 150.0f);
    EXPECT_EQ(busyvoices(), 1);
    EXPECT_EQ(kq_actor_getsoundstate(&actor), KQ_ACTOR_SOUNDPLAYING);
    kq_actor_stopsound(&actor);
    EXPECT_EQ(busyvoices(), 0);
    EXPECT_EQ(kq_actor_getsoundstate(&actor), KQ_ACTOR_SOUNDNONE);
    EXPECT_EQ(kq_actor_getsoundstate(nullptr), -1);
}

TEST_F(KqActorSound, ADistanceOf0IsNeverInRange)
{
    // Actor and camera now coincide, so even a distance of 0 does not count as within a range of
    // 0.
    actor.posz = 0.0f;
    play(KQ_SOUND_LOOP, 0.0f);
    kq_actor_managesound(&level, &actor);
    EXPECT_EQ(kq_actor_getsoundstate(&actor), KQ_ACTOR_SOUNDWAITING);
    EXPECT_EQ(busyvoices(), 0);
}

}  // namespace
