// Playing sounds by name through the cache, background loads completed by the mixer, positional
// volume and panning, and the driver's voices behind them.
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/kq_lowmem.h"
#include "engine/core/kq_math.h"
#include "tests/engine/sound/kq_sound_playfixture.h"

namespace {

using names = std::vector<std::string>;

class SoundPlayTest : public KqSoundPlayTest {};

// The index in the name lets a test tell which load reached which cell: numbered(16) is "s16.wav".
std::string numbered(int i) { return "s" + std::to_string(i) + ".wav"; }

TEST_F(SoundPlayTest, WithoutSoundOutputNothingPlays)
{
    wavfile("a.wav");
    // Made while the sound module is still up and owned by the test, so it survives the reset
    // below and has to be freed at the end.
    kq_tsound* sound = kq_soundof({1, 2, 3}, 0, 32000);
    EXPECT_EQ(kq_sound_play2d("", 255, 256, 0, KQ_SOUND_KEEP), -1) << "an empty name";
    kq_sound_reset();
    EXPECT_EQ(kq_sound_play2d("a.wav", 255, 256, 0, KQ_SOUND_KEEP), -1);
    EXPECT_EQ(kq_sound_playvoice2d(sound, 255, 256, 0, KQ_SOUND_KEEP), -1);
    EXPECT_EQ(kq_sound_getcachesize(), 0) << "the cache went with the reset";
    kq_sound_setcachesize(4);
    EXPECT_EQ(kq_sound_getcachesize(), 0);
    kq_sound_init();
    // Switches off the driver's output alone. The cache made by the init keeps its KQ_SOUND_NBCELL
    // cells, so the check below sees empty names rather than no cells.
    kq_driver_soundreset();
    kq_sound_cache("a.wav");
    EXPECT_EQ(cachednames(), names(KQ_SOUND_NBCELL, "")) << "nothing cached while the output is off";
    EXPECT_EQ(kq_sound_play2d("a.wav", 255, 256, 0, KQ_SOUND_KEEP), -1);
    kq_sound_free(sound);
}

TEST_F(SoundPlayTest, SeventeenNamesGiveSixteenPendingLoadsAndTheLastLoadsAtOnce)
{
    names expected;
    for (int i = 0; i < 17; ++i) wavfile(numbered(i));
    for (int i = 0; i < 16; ++i) expected.push_back(numbered(i));
    // A block size other than 0 sends plays of uncached names to the background. With 4096 one
    // mixer call finishes one of these files, which the frame counts below depend on.
    kq_sound_setstreamblocksize(4096);
    for (int i = 0; i < 16; ++i) ASSERT_EQ(kq_sound_play2d(numbered(i).c_str(), 255, 256, 0, KQ_SOUND_KEEP), -1);
    EXPECT_EQ(kq_sound_play2d("s16.wav", 255, 256, 0, KQ_SOUND_KEEP), 0) << "loaded and played at once";
    EXPECT_EQ(pendingnames(), expected);
    // The immediate load takes cell 0 because none of the pending ones has finished. The others
    // follow one cell later than their number: s0 in cell 1, s14 in cell 15.
    EXPECT_EQ(cachednames()[0], "s16.wav");

    kq_sound_mixer();
    EXPECT_EQ(pendingnames(), names(expected.begin() + 1, expected.end())) << "one load completes a frame";
    EXPECT_EQ(cachednames()[1], "s0.wav");
    // Fifteen calls and the one above complete the sixteen pending loads.
    for (int frame = 0; frame < 15; ++frame) kq_sound_mixer();
    EXPECT_EQ(pendingnames(), names{});
    EXPECT_EQ(cachednames()[15], "s14.wav");
    EXPECT_EQ(busyvoices(), 1) << "kept voices are not started when their load completes";
}

TEST_F(SoundPlayTest, SameNameTwiceLoadsOnceAndPlaysWhenLoaded)
{
    wavfile("A.wav", 3200);
    kq_sound_setstreamblocksize(4096);
    EXPECT_EQ(kq_sound_play2d("A.wav", 255, 256, 0, 0), -1);
    // The names match without regard to case, so this call joins the pending load, which keeps the
    // spelling of the first call.
    EXPECT_EQ(kq_sound_play2d("a.WAV", 255, 256, 0, 0), -1);
    EXPECT_EQ(pendingnames(), names{"A.wav"});
    EXPECT_EQ(busyvoices(), 0);
    kq_sound_mixer();
    EXPECT_EQ(pendingnames(), names{});
    EXPECT_EQ(cachednames()[0], "A.wav");
    // Two plays were asked for, yet one voice starts, since they share one pending load.
    EXPECT_EQ(busyvoices(), 1) << "a fire-and-forget play starts once loaded";
    // The answer is voice 1 because voice 0 is still taken by the play that started on loading.
    EXPECT_EQ(kq_sound_play2d("a.wav", 255, 256, 0, KQ_SOUND_KEEP), 1) << "now found in the cache";
    EXPECT_EQ(cachednames()[1], "");
}

TEST_F(SoundPlayTest, CompletedLoadOfAKeptOrLoopingVoiceIsOnlyCached)
{
    for (int flags : {KQ_SOUND_KEEP, KQ_SOUND_LOOP}) {
        // The reset at the end of each pass shuts the sound module down, so the next flag needs a
        // fresh init. It also empties the cache, which makes the name load again.
        kq_sound_init();
        wavfile("k.wav");
        kq_sound_setstreamblocksize(100);
        EXPECT_EQ(kq_sound_play2d("k.wav", 255, 256, 0, flags), -1);
        // Blocks of 100 bytes spread the load over several frames. The limit of 8 turns a load
        // that never finishes into a failed check instead of an endless loop.
        for (int frame = 0; frame < 8 && !pendingnames().empty(); ++frame) kq_sound_mixer();
        EXPECT_EQ(cachednames()[0], "k.wav") << flags;
        // The caller was answered -1 and holds no voice number with which to stop a kept or
        // looping sound. The play below finds the name in the cache and returns voice 0.
        EXPECT_EQ(busyvoices(), 0) << flags;
        EXPECT_EQ(kq_sound_play2d("k.wav", 255, 256, 0, flags), 0) << flags;
        kq_sound_reset();
    }
}

TEST_F(SoundPlayTest, BackgroundLoadThatDoesNotLoadIsNotFetchedAgain)
{
    disc.write("bad.wav", "not a sound");
    kq_sound_setstreamblocksize(4096);
    EXPECT_EQ(kq_sound_play2d("bad.wav", 255, 256, 0, 0), -1);
    EXPECT_EQ(kq_sound_play2d("missing.wav", 255, 256, 0, 0), -1);
    // Two calls give each of the two names a turn. Afterwards neither may be left pending or hold
    // a cell.
    kq_sound_mixer();
    kq_sound_mixer();
    EXPECT_EQ(pendingnames(), names{});
    EXPECT_EQ(cachednames(), names(KQ_SOUND_NBCELL, ""));
}

TEST_F(SoundPlayTest, FullCacheOfRecentSoundsPlaysANewOneWithoutCachingIt)
{
    kq_sound_setcachesize(8);
    names eight;
    for (int i = 0; i < 9; ++i) wavfile(numbered(i));
    for (int i = 0; i < 8; ++i) {
        eight.push_back(numbered(i));
        kq_sound_play2d(numbered(i).c_str(), 255, 256, 0, 0);
    }
    // Counted after the eight plays, so their sounds and voices are part of the baseline and a
    // difference can come from s8.wav alone.
    const uint32_t blocks = kq_lowmem_getnbusedblock();
    EXPECT_EQ(kq_sound_play2d("s8.wav", 255, 256, 0, KQ_SOUND_KEEP), 8) << "played";
    EXPECT_EQ(cachednames(), eight);
    // The voice has its own copy of the samples, so it must be stopped before the block count can
    // return to the baseline.
    kq_sound_stop(8);
    EXPECT_EQ(kq_lowmem_getnbusedblock(), blocks) << "the sound was freed once its voice had its copy";

    // Cell 0 was used 8 plays ago: 8 more calls age it to 0, and the next new name takes it.
    for (int i = 0; i < 8; ++i) kq_sound_play2d("s7.wav", 255, 256, 0, 0);
    // By now cell 0 may be replaced, so this checks that the old sound is given up after a
    // successful load and not before it.
    kq_sound_play2d("missing.wav", 255, 256, 0, 0);
    EXPECT_EQ(cachednames(), eight) << "a load that fails replaces nothing";
    kq_sound_play2d("s8.wav", 255, 256, 0, 0);
    eight[0] = "s8.wav";
    EXPECT_EQ(cachednames(), eight);
}

TEST_F(SoundPlayTest, FailedLoadInAFreeCellLeavesItFree)
{
    EXPECT_EQ(kq_sound_play2d("missing.wav", 255, 256, 0, KQ_SOUND_KEEP), -1);
    kq_sound_cache("missing.wav");
    EXPECT_EQ(cachednames(), names(KQ_SOUND_NBCELL, ""));
    wavfile("c.wav");
    kq_sound_cache("c.wav");
    // Landing in cell 0 shows that neither failed load, by play or by cache, kept the cell
    // occupied.
    EXPECT_EQ(cachednames()[0], "c.wav");
    EXPECT_EQ(busyvoices(), 0) << "caching plays nothing";
}

TEST_F(SoundPlayTest, UncacheCancelsAPendingLoadAndKeepsTheOthersInOrder)
{
    for (const char* name : {"a.wav", "b.wav", "c.wav", "d.wav"}) wavfile(name);
    // Cached before the block size is set, so it loads at once. The later play finds it there,
    // which is why b.wav is not among the pending names.
    kq_sound_cache("b.wav");
    kq_sound_setstreamblocksize(4096);
    for (const char* name : {"a.wav", "b.wav", "c.wav", "d.wav"}) kq_sound_play2d(name, 255, 256, 0, 0);
    EXPECT_EQ(pendingnames(), (names{"a.wav", "c.wav", "d.wav"}));
    // Cancels from the middle of the queue, with another case in the name; a.wav and d.wav must
    // close up in their old order.
    kq_sound_uncache("C.wav");
    EXPECT_EQ(pendingnames(), (names{"a.wav", "d.wav"}));
    kq_sound_uncache("b.wav");
    EXPECT_EQ(cachednames(), names(KQ_SOUND_NBCELL, ""));
    kq_sound_mixer();
    kq_sound_mixer();
    // Uncaching b.wav freed cell 0, so the two remaining loads fill cells 0 and 1 in queue order.
    EXPECT_EQ(cachednames()[0], "a.wav");
    EXPECT_EQ(cachednames()[1], "d.wav");
    // Puts a load back in the queue so that uncacheall has both cached sounds and a pending one to
    // clear.
    kq_sound_play2d("c.wav", 255, 256, 0, 0);
    kq_sound_uncacheall();
    EXPECT_EQ(pendingnames(), names{});
    EXPECT_EQ(cachednames(), names(KQ_SOUND_NBCELL, ""));
}

TEST_F(SoundPlayTest, CacheSizeGrowsWithFreeCellsAndShrinksFromTheEnd)
{
    wavfile("a.wav");
    wavfile("b.wav");
    const uint32_t empty = kq_lowmem_getnbusedblock();
    kq_sound_cache("a.wav");
    kq_sound_cache("b.wav");
    kq_sound_setcachesize(-1);
    EXPECT_EQ(kq_sound_getcachesize(), KQ_SOUND_NBCELL);
    // Shrinking cuts cells off the end: a.wav in cell 0 stays and b.wav in cell 1 goes.
    kq_sound_setcachesize(1);
    EXPECT_EQ(cachednames(), names{"a.wav"});
    kq_sound_setcachesize(0);
    EXPECT_EQ(kq_sound_getcachesize(), 0);
    // The bound is not an equality because the baseline was taken with the cell array in place,
    // and a cache of size 0 may do without it.
    EXPECT_LE(kq_lowmem_getnbusedblock(), empty) << "every cached sound was freed";
    kq_sound_setcachesize(3);
    EXPECT_EQ(cachednames(), names(3, ""));
}

TEST_F(SoundPlayTest, EveryStepScalesTheVolumeByTheGlobalVolume)
{
    wavfile("a.wav", 32000);
    kq_tsound* sound = kq_sound_loadall("a.wav");
    kq_sound_cache("a.wav");
    struct Case {
        const char* call;
        // Returns the voice that was started. The plays by name ignore the sound passed in and use
        // the cached a.wav instead.
        int (*play)(kq_tsound*);
        int full;   // what reaches the driver at global volume 256
        int halved; // at 128
    };
    // Being constexpr, it can be used in the lambdas without a capture, and a lambda without
    // captures is what converts to the plain function pointer in Case.
    constexpr int KEEP = KQ_SOUND_KEEP;
    // Each pass through the global volume at 128 halves and rounds down. A 2D volume goes 255,
    // 127, 63: once for playvoice2d, twice for play2d. A 3D one starts at 254 and goes 127, 63,
    // 31: once for update3d, twice for playvoice3d, three times for play3d.
    const Case cases[] = {
        {"play2d", [](kq_tsound*) { return kq_sound_play2d("a.wav", 255, 256, 0, KEEP); }, 255, 63},
        {"playvoice2d", [](kq_tsound* s) { return kq_sound_playvoice2d(s, 255, 256, 0, KEEP); }, 255, 127},
        {"play3d",
         [](kq_tsound*) { return kq_sound_play3d("a.wav", 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 256, 10, KEEP); }, 254, 31},
        {"playvoice3d",
         [](kq_tsound* s) { return kq_sound_playvoice3d(s, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 256, 10, KEEP); }, 254, 63},
        {"update2d",
         [](kq_tsound* s) {
             // Started at volume 0, so the volume read back can only come from the update.
             const int voice = kq_sound_playvoice2d(s, 0, 256, 0, KEEP);
             kq_sound_update2d(voice, 255, 256, 0);
             return voice;
         },
         255, 127},
        {"update3d",
         [](kq_tsound* s) {
             const int voice = kq_sound_playvoice2d(s, 0, 256, 0, KEEP);
             kq_sound_update3d(voice, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 256, 10);
             return voice;
         },
         254, 127},
    };
    for (const Case& c : cases) {
        for (int global : {256, 128}) {
            kq_sound_setglobalvolume(global);
            const int voice = c.play(sound);
            ASSERT_GE(voice, 0) << c.call;
            EXPECT_EQ(kq_sound_getvolume(voice), global == 256 ? c.full : c.halved) << c.call << " " << global;
            kq_sound_stop(voice);
        }
    }
    // The global volume is held within 0 to 256, where 256 leaves a volume unchanged.
    kq_sound_setglobalvolume(300);
    EXPECT_EQ(kq_sound_getglobalvolume(), 256);
    kq_sound_setglobalvolume(-1);
    EXPECT_EQ(kq_sound_getglobalvolume(), 0);
    kq_sound_free(sound);
}

TEST_F(SoundPlayTest, DistanceWithinTheRadiusSetsTheVolume)
{
    wavfile("a.wav", 32000);
    kq_tsound* sound = kq_sound_loadall("a.wav");
    const int voice = kq_sound_playvoice2d(sound, 0, 256, 0, KQ_SOUND_KEEP);
    struct Case {
        float distance;
        float radius;
        int volume;
        int reached;
    };
    // Volume falls in a line from the listener to the radius and is rounded down on the way: 50 of
    // 100 leaves 126 of 255, and 25 of 100 leaves 95 of 128. A volume of 300 counts as 255 and -5
    // as 0.
    const Case cases[] = {
        {0, 100, 255, 254},  {50, 100, 255, 126}, {100, 100, 255, 0}, {150, 100, 255, 0},
        {0, 100, 300, 254},  {0, 100, -5, 0},     {25, 100, 128, 95},
        {0, 0, 255, 0}, // no radius: nothing is heard, even at the listener
    };
    for (const Case& c : cases) {
        // Sets a volume that no case expects, so a result left from the case before cannot pass
        // for a new one, as with the two neighbouring zeros.
        kq_sound_update2d(voice, 77, 256, 0);
        // The listener at (1, 2, 3), the sound along the diagonal of the x-y plane.
        const float along = c.distance / std::sqrt(2.0f);
        // The same offset on x and y gives the wanted distance: for 50 it is about 35.36 on each
        // axis.
        kq_sound_update3d(voice, 1, 2, 3, 0, 0, 0, 1 + along, 2 + along, 3, c.volume, 256, c.radius);
        EXPECT_EQ(kq_sound_getvolume(voice), c.reached) << c.distance << " " << c.radius << " " << c.volume;
    }
    kq_sound_free(sound);
}

TEST_F(SoundPlayTest, PanningFollowsTheListenersAngleToTheSound)
{
    wavfile("a.wav", 32000);
    kq_tsound* sound = kq_sound_loadall("a.wav");
    const int voice = kq_sound_playvoice2d(sound, 255, 256, 0, KQ_SOUND_KEEP);
    // The sound at (3, 7, -10) from the listener: its heading is taken over x and z only.
    const int heading = kq_eng3d_getargument(3.0f, -10.0f);
    // A full turn is 8192 units, so heading - 8192 + 4096 faces the same way as heading + 4096.
    // The quarter turn of 2048 lies midway between the extremes and gives 0.
    const struct {
        int angle;
        int panning;
    } cases[] = {{heading, -255}, {heading + 4096, 255}, {heading + 2048, 0}, {heading - 8192 + 4096, 255}};
    for (const auto& c : cases) {
        // The values 999 and -999 fill the other two angles and must not affect the panning. The
        // radius of 1000 keeps the sound well within hearing.
        kq_sound_update3d(voice, 10, 20, 30, 999, c.angle, -999, 13, 27, 20, 255, 256, 1000);
        EXPECT_EQ(kq_sound_getpanning(voice), c.panning) << c.angle;
    }
    // Voice 0 is still held, so this play gets voice 1. It shows that the panning is also right
    // from the start and not just after an update.
    EXPECT_EQ(kq_sound_playvoice3d(sound, 10, 20, 30, 0, heading, 0, 13, 27, 20, 255, 256, 1000, KQ_SOUND_KEEP), 1);
    EXPECT_EQ(kq_sound_getpanning(1), -255);
    kq_sound_free(sound);
}

TEST_F(SoundPlayTest, AllVoicesPauseResumeAndStopTogether)
{
    wavfile("a.wav", 32000);
    const int first = kq_sound_play2d("a.wav", 255, 256, 0, KQ_SOUND_KEEP);
    const int second = kq_sound_play2d("a.wav", 255, 256, 0, KQ_SOUND_LOOP);
    kq_sound_pauseall();
    // State 2 is paused, 1 is playing and 0 is stopped, as the steps below show for the first
    // voice.
    EXPECT_EQ(kq_sound_getstate(first), 2);
    EXPECT_EQ(kq_sound_getstate(second), 2);
    kq_sound_resume(first);
    EXPECT_EQ(kq_sound_getstate(first), 1);
    // Pauses the first voice again so that resumeall meets two paused voices.
    kq_sound_pause(first);
    kq_sound_resumeall();
    EXPECT_EQ(busyvoices(), 2);
    kq_sound_stop(first);
    EXPECT_EQ(kq_sound_getstate(first), 0);
    kq_sound_stopall();
    EXPECT_EQ(busyvoices(), 0);
}

TEST_F(SoundPlayTest, ResetReleasesTheCacheAndPendingLoads)
{
    wavfile("a.wav");
    wavfile("b.wav");
    // Taken after the fixture's init, so the count includes the cache's cell array; the last check
    // relies on that.
    const uint32_t blocks = kq_lowmem_getnbusedblock();
    kq_sound_cache("a.wav");
    kq_sound_setstreamblocksize(4096);
    kq_sound_play2d("b.wav", 255, 256, 0, 0);
    // Called without a reset in between, while one sound is cached and one load is pending.
    kq_sound_init();
    EXPECT_EQ(pendingnames(), names{}) << "a second init starts from an empty cache";
    EXPECT_EQ(kq_sound_getstreamblocksize(), 0);
    kq_sound_cache("a.wav");
    // The init put the block size back to 0, so it has to be set again or b.wav would load at once
    // and leave nothing pending for the reset to release.
    kq_sound_setstreamblocksize(4096);
    kq_sound_play2d("b.wav", 255, 256, 0, 0);
    kq_sound_reset();
    EXPECT_EQ(kq_driver_issoundenabled(), 0);
    EXPECT_EQ(ptr_tglobalsound.cache, nullptr);
    EXPECT_EQ(pendingnames(), names{});
    EXPECT_LT(kq_lowmem_getnbusedblock(), blocks) << "the cache's own array went too";
}

} // namespace
