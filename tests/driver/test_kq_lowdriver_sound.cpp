/*
 * Checks how the sound driver hands out, changes, pauses and frees its voices, and which samples
 * they put out. A test builds sounds with known samples, plays them, lets time pass by sleeping,
 * then reads the result from the voice getters, from the platform's count of voice changes or from
 * captured output. A play with the keep or loop flag returns the voice's index. One without
 * returns -1 although the sound starts, the same value as a refusal, so such tests look at the
 * voice itself. Voice states read 0 when not playing, 1 when playing and 2 when paused.
 */
#include "driver/kq_lowdriver_sound.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "driver/kq_lowdriver.h"
#include "engine/core/kq_lowmem.h"
#include "engine/core/kq_types.h"
#include "engine/sound/kq_sound.h"
#include "platform/ax_voice.h"
#include "platform/os.h"
#include "platform/sc.h"
#include "tests/support/kq_tempdir.h"
#include "tests/support/kq_test_fixture.h"

namespace {

constexpr int NBVOICE = KQ_LOWDRIVER_NBSOUNDVOICE;
constexpr int KEEP = KQ_SOUNDVOICE_KEEP;

// Starts the driver, then its sound part, for each test, and owns the sounds the tests create.
class SoundVoiceTest : public KqModuleTest {
protected:
    void SetUp() override
    {
        usedriver();
        use([] { kq_lowdriver_soundinit(); }, [] { kq_lowdriver_soundreset(); });
        // Nothing to set up here, only to undo: the sounds are freed, and the console's sound
        // mode, which outlives a voice, returns to stereo after the mono test.
        use([] {}, [this] {
            for (kq_tsound* sound : sounds_) kq_sound_free(sound);
            SCHostSetSoundMode(SC_SOUND_MODE_STEREO);
        });
    }

    // A sound of the given length, every sample `value`; freed when the test ends.
    kq_tsound* sound(int frequency, int stereo, int frames, int16_t value = 1000)
    {
        kq_tsound* created = kq_sound_create("voice", frequency, stereo, frames);
        auto* samples = static_cast<int16_t*>(kq_sound_getbuffer(created));
        // stereo is 0 or 1 and also serves as a number: 64 stereo frames hold 64 * (1 + 1) = 128
        // samples, left and right in turn.
        for (int i = 0; i < frames * (1 + stereo); ++i) samples[i] = value;
        sounds_.push_back(created);
        return created;
    }

    // 32000 mono frames at 32000 Hz last one second, long enough to be still playing in tests that
    // do not wait.
    kq_tsound* second() { return sound(32000, 0, 32000); }

    static int play(kq_tsound* sound, int flags, int volume = 255, int pitch = 256, int panning = 0)
    {
        return kq_lowdriver_soundplay(sound, volume, pitch, panning, flags);
    }

    static void wait(int milliseconds) { OSSleepTicks(OSMillisecondsToTicks(milliseconds)); }

    static void restart()
    {
        // The reset has to come first, because an init while sound is already running returns -1.
        kq_lowdriver_soundreset();
        kq_lowdriver_soundinit();
    }

private:
    std::vector<kq_tsound*> sounds_;
};

TEST_F(SoundVoiceTest, InitOnceAndResetFreesEveryVoice)
{
    EXPECT_EQ(kq_lowdriver_soundinit(), -1);
    EXPECT_EQ(kq_lowdriver_issoundenabled(), 1);
    kq_tsound* held = second();
    // Measured once the sound exists but before any play, so that a later difference can only come
    // from the voices' copies.
    const uint32_t used = kq_lowmem_getused();
    for (int v = 0; v < NBVOICE; ++v) ASSERT_EQ(play(held, KEEP), v);
    kq_lowdriver_soundreset();
    EXPECT_EQ(kq_lowdriver_issoundenabled(), 0);
    EXPECT_EQ(play(held, KEEP), -1);
    EXPECT_EQ(kq_lowdriver_soundgetstate(0), 0);
    ASSERT_EQ(kq_lowdriver_soundinit(), 0);
    EXPECT_EQ(kq_lowmem_getused(), used) << "every copy went back";
    std::vector<AXVPB*> platform;
    // Takes as many voices straight from the platform as the driver has. Each must be granted
    // after the reset, and they are then given back for the tests that follow.
    for (int v = 0; v < NBVOICE; ++v) platform.push_back(AXAcquireVoice(AX_PRIORITY_MAX));
    for (AXVPB* voice : platform) EXPECT_NE(voice, nullptr);
    for (AXVPB* voice : platform) AXFreeVoice(voice);
}

TEST_F(SoundVoiceTest, SeventeenthSoundWhileAllAreHeldStopsNothing)
{
    kq_tsound* held = second();
    // Odd voices use the keep flag and even ones the loop flag: either is enough to hold a voice.
    for (int v = 0; v < NBVOICE; ++v) ASSERT_EQ(play(held, v % 2 ? KEEP : KQ_SOUNDVOICE_LOOP), v);
    EXPECT_EQ(play(held, KEEP), -1);
    EXPECT_EQ(play(held, 0), -1);
    for (int v = 0; v < NBVOICE; ++v) EXPECT_EQ(kq_lowdriver_soundgetstate(v), 1) << v;
}

TEST_F(SoundVoiceTest, FullTableTakesOverTheFirstVoiceNeitherHeldNorProtected)
{
    struct Case {
        int firstflags;
        int taken;
    };
    // With plain flags voice 0 is the one taken over. Protected by the no-takeover flag it is
    // passed over, and voice 1 goes instead.
    for (const Case& c : {Case{0, 0}, Case{KQ_SOUNDVOICE_NOTAKEOVER, 1}}) {
        restart();
        kq_tsound* busy = second();
        EXPECT_EQ(play(busy, c.firstflags), -1);
        for (int v = 1; v < NBVOICE; ++v) ASSERT_EQ(play(busy, 0), -1);
        // The volume of 77 marks the newcomer, as the other voices play at 255. State alone could
        // not tell which voice was replaced.
        EXPECT_EQ(play(busy, KEEP, 77), c.taken);
        for (int v = 0; v < NBVOICE; ++v) {
            EXPECT_EQ(kq_lowdriver_soundgetstate(v), 1) << v;
            EXPECT_EQ(kq_lowdriver_soundgetvolume(v), v == c.taken ? 77 : 255) << v;
        }
    }
}

TEST_F(SoundVoiceTest, PausingFireAndForgetEndsItAndHeldVoicesWait)
{
    kq_tsound* longsound = second();
    EXPECT_EQ(play(longsound, 0), -1);
    EXPECT_EQ(kq_lowdriver_soundgetstate(0), 1);
    // The caller was given no index for this voice, so a pause ends it instead of leaving it
    // waiting for a resume.
    kq_lowdriver_soundpause(0);
    EXPECT_EQ(kq_lowdriver_soundgetstate(0), 0);
    EXPECT_EQ(kq_lowdriver_soundgetvolume(0), 0) << "the voice is free";

    const int held = play(longsound, KEEP);
    kq_lowdriver_soundpause(held);
    EXPECT_EQ(kq_lowdriver_soundgetstate(held), 2);
    kq_lowdriver_soundmixer();
    EXPECT_EQ(kq_lowdriver_soundgetstate(held), 2) << "the mixer leaves paused voices";
    kq_lowdriver_soundresume(held);
    EXPECT_EQ(kq_lowdriver_soundgetstate(held), 1);
}

TEST_F(SoundVoiceTest, UpdateWithUnchangedValuesMakesNoPlatformCall)
{
    const int voice = play(second(), KEEP, 100, 256, 10);
    const uint32_t changes = AXHostGetVoiceChanges();
    kq_lowdriver_soundupdate(voice, 100, 256, 10);
    EXPECT_EQ(AXHostGetVoiceChanges(), changes);
    // Volume 300 is cut to 255 and panning -999 to -255, while pitch 512 is within range and kept.
    kq_lowdriver_soundupdate(voice, 300, 512, -999);
    EXPECT_GT(AXHostGetVoiceChanges(), changes);
    EXPECT_EQ(kq_lowdriver_soundgetvolume(voice), 255);
    EXPECT_EQ(kq_lowdriver_soundgetpitch(voice), 512);
    EXPECT_EQ(kq_lowdriver_soundgetpanning(voice), -255);
    const uint32_t clamped = AXHostGetVoiceChanges();
    // 256 and -256 clamp to the 255 and -255 already set. The comparison must therefore use
    // clamped values, or this update would reach the platform.
    kq_lowdriver_soundupdate(voice, 256, 512, -256);
    EXPECT_EQ(AXHostGetVoiceChanges(), clamped) << "the same values once clamped";
}

TEST_F(SoundVoiceTest, PositionCountsPlayingTimeOnly)
{
    struct Case {
        int frequency;
        int stereo;
        int paused;   // after 1 s, while paused 2 s
        int position; // after 0.5 s more
    };
    // Positions are in bytes: one second of 32000 Hz mono is 32000 * 2 = 64000, and stereo doubles
    // it. At 22050 Hz the expected rate is 44 whole bytes a millisecond, giving 44000 rather than
    // 44100.
    const Case cases[] = {{32000, 0, 64000, 96000}, {32000, 1, 128000, 192000}, {22050, 0, 44000, 66000}};
    for (const Case& c : cases) {
        // The sound has just 100 frames, under 5 ms, yet the expected positions run far beyond it:
        // they follow playing time, not the sound's length.
        const int voice = play(sound(c.frequency, c.stereo, 100), KEEP);
        wait(1000);
        kq_lowdriver_soundpause(voice);
        wait(2000);
        EXPECT_EQ(kq_lowdriver_soundgetpos(voice), c.paused) << c.frequency;
        kq_lowdriver_soundresume(voice);
        wait(500);
        EXPECT_EQ(kq_lowdriver_soundgetpos(voice), c.position) << c.frequency;
        kq_lowdriver_soundstop(voice);
        EXPECT_EQ(kq_lowdriver_soundgetpos(voice), 0);
    }
}

TEST_F(SoundVoiceTest, EndedVoicesAreFreedUnlessHeld)
{
    // 320 frames at 32000 Hz last 10 ms, so both voices have ended after the 20 ms wait.
    kq_tsound* shortsound = sound(32000, 0, 320);
    EXPECT_EQ(play(shortsound, 0), -1);
    EXPECT_EQ(play(shortsound, KEEP), 1);
    wait(20);
    // The state already reads 0 before the mixer runs. Freeing is a separate step, seen in the
    // volume, which reads 0 for a free voice.
    EXPECT_EQ(kq_lowdriver_soundgetstate(0), 0);
    EXPECT_EQ(kq_lowdriver_soundgetstate(1), 0);
    kq_lowdriver_soundmixer();
    EXPECT_EQ(kq_lowdriver_soundgetvolume(0), 0) << "freed";
    EXPECT_EQ(kq_lowdriver_soundgetvolume(1), 255) << "held";

    // Voice 0 is used again since the mixer freed it, while voice 1 stays held though its sound
    // has ended.
    EXPECT_EQ(play(shortsound, 0, 200), -1);
    EXPECT_EQ(kq_lowdriver_soundgetvolume(0), 200);
    wait(20);
    kq_lowdriver_soundupdate(0, 100, 256, 0);
    EXPECT_EQ(kq_lowdriver_soundgetvolume(0), 0) << "an update frees an ended fire-and-forget voice";
    kq_lowdriver_soundupdate(1, 100, 256, 0);
    EXPECT_EQ(kq_lowdriver_soundgetvolume(1), 255) << "and leaves an ended held one";
}

TEST_F(SoundVoiceTest, LoopingVoicePlaysOn)
{
    // The 10 ms sound would have ended long before the 100 ms check if it did not loop.
    const int voice = play(sound(32000, 0, 320), KQ_SOUNDVOICE_LOOP);
    EXPECT_EQ(voice, 0);
    wait(100);
    kq_lowdriver_soundmixer();
    EXPECT_EQ(kq_lowdriver_soundgetstate(voice), 1);
}

TEST_F(SoundVoiceTest, UnplayableSoundsAreRefused)
{
    kq_tsound* packed = sound(32000, 0, 100);
    packed->codectype = 3;
    kq_tsound* empty = sound(32000, 0, 0);
    // An unchanged count shows that a null sound, an unsupported codec type and a sound without
    // frames are turned down before a platform voice is touched.
    const uint32_t changes = AXHostGetVoiceChanges();
    for (kq_tsound* refused : {static_cast<kq_tsound*>(nullptr), packed, empty})
        EXPECT_EQ(play(refused, KEEP), -1);
    EXPECT_EQ(AXHostGetVoiceChanges(), changes);
    EXPECT_EQ(play(second(), KEEP), 0) << "voice 0 stayed free";
}

TEST_F(SoundVoiceTest, SettingsAreClampedAndCentredOnAMonoConsole)
{
    // Upper limits: volume 255, pitch 8192, panning 255. The negative values below show the lower
    // limit of 0 for volume and pitch.
    const int voice = play(second(), KEEP, 999, 9000, 300);
    EXPECT_EQ(kq_lowdriver_soundgetvolume(voice), 255);
    EXPECT_EQ(kq_lowdriver_soundgetpitch(voice), 8192);
    EXPECT_EQ(kq_lowdriver_soundgetpanning(voice), 255);
    SCHostSetSoundMode(SC_SOUND_MODE_MONO);
    const int mono = play(second(), KEEP, -5, -5, -100);
    EXPECT_EQ(kq_lowdriver_soundgetvolume(mono), 0);
    EXPECT_EQ(kq_lowdriver_soundgetpitch(mono), 0);
    EXPECT_EQ(kq_lowdriver_soundgetpanning(mono), 0);
    // This voice started in stereo with panning 255. The console's mode is looked at again on
    // update, so the requested 40 becomes 0.
    kq_lowdriver_soundupdate(voice, 255, 8192, 40);
    EXPECT_EQ(kq_lowdriver_soundgetpanning(voice), 0);
    // -1 and NBVOICE lie outside the table, and 5 is a valid voice that is not in use. All three
    // read as 0.
    for (int query : {-1, NBVOICE, 5}) {
        EXPECT_EQ(kq_lowdriver_soundgetvolume(query), 0) << query;
        EXPECT_EQ(kq_lowdriver_soundgetstate(query), 0) << query;
    }
}

TEST_F(SoundVoiceTest, VoicePlaysItsOwnCopyCentredAtItsVolume)
{
    AXHostStartCapture();
    kq_tsound* stereo = sound(32000, 1, 64);
    auto* samples = static_cast<int16_t*>(kq_sound_getbuffer(stereo));
    for (int i = 0; i < 64; ++i) samples[2 * i + 1] = -2000;
    play(stereo, 0, 255, 256, 255);
    // Changes the source after the play. The first captured frame must still be 996, which shows
    // that the voice has its own copy.
    samples[0] = 0;
    wait(3);
    uint32_t frames = 0;
    const int16_t* out = AXHostGetCapture(&frames);
    AXHostStopCapture();
    // 3 ms at 32 frames a millisecond gives 96 frames: the 64 of the sound, then 32 of silence.
    ASSERT_EQ(frames, 96u);
    // 255 x 128 of 0x8000: 1000 plays as 996, whatever the panning.
    for (uint32_t i = 0; i < frames; ++i) {
        ASSERT_EQ(out[2 * i], i < 64 ? 996 : 0) << i;
        // -2000 * 32640 / 32768 is -1992.19, and rounding goes down, not towards zero, hence
        // -1993.
        ASSERT_EQ(out[2 * i + 1], i < 64 ? -1993 : 0) << i;
    }
}

// Sign changes of the left channel over [first, last) output frames.
int crossings(const std::string& wav, uint32_t first, uint32_t last)
{
    int count = 0;
    for (uint32_t i = first + 1; i < last; ++i) {
        // Skips the 44-byte WAV header. A frame takes 4 bytes, two 16-bit channels with the left
        // one first. Zero counts as positive, so silence adds no crossings.
        const auto previous = static_cast<int16_t>(kq_le_get16(wav.data() + 44 + 4 * (i - 1)));
        const auto current = static_cast<int16_t>(kq_le_get16(wav.data() + 44 + 4 * i));
        count += (previous < 0) != (current < 0);
    }
    return count;
}

TEST_F(SoundVoiceTest, SineKeepsItsFrequencyAtTwoPitches)
{
    // One second of a 500 Hz sine at 16000 Hz: 500 Hz at pitch 256, 1000 Hz at 512.
    kq_tsound* sine = sound(16000, 0, 16000);
    auto* samples = static_cast<int16_t*>(kq_sound_getbuffer(sine));
    for (int i = 0; i < 16000; ++i)
        samples[i] = static_cast<int16_t>(std::lround(20000.0 * std::sin(2.0 * std::numbers::pi * 500.0 * i / 16000.0)));
    AXHostStartCapture();
    const int voice = play(sine, KEEP);
    wait(500);
    // Half of the 16000 frames have played by now. At double pitch the other 8000 need 250 ms
    // instead of 500.
    kq_lowdriver_soundupdate(voice, 255, 512, 0);
    wait(250);
    EXPECT_EQ(kq_lowdriver_soundgetstate(voice), 0) << "the second half took half the time";
    wait(50);
    AXHostStopCapture();

    KqTempDir folder;
    ASSERT_TRUE(AXHostWriteWav((folder.path() + "/sine.wav").c_str()));
    const std::string wav = folder.read("sine.wav");
    // 500 + 250 + 50 = 800 ms were captured, at 32 frames a millisecond and 4 bytes a frame, after
    // the header.
    ASSERT_EQ(wav.size(), 44u + 800u * 32u * 4u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(kq_le_get16(wav.data() + 22), 2u);
    EXPECT_EQ(kq_le_get32(wav.data() + 24), 32000u);
    EXPECT_EQ(kq_le_get16(wav.data() + 34), 16u);
    // A sine changes sign twice a period: 500 Hz * 0.5 s * 2 = 500. The margin of 2 allows for the
    // edges of the range.
    EXPECT_NEAR(crossings(wav, 0, 16000), 500, 2);     // 0.5 s at 500 Hz
    EXPECT_NEAR(crossings(wav, 16000, 24000), 500, 2); // 0.25 s at 1000 Hz
    EXPECT_EQ(crossings(wav, 24000, 25600), 0);
    int peak = 0;
    for (uint32_t i = 0; i < 24000; ++i) peak = std::max<int>(peak, static_cast<int16_t>(kq_le_get16(wav.data() + 44 + 4 * i)));
    // The amplitude of 20000 scaled by 32640 / 32768 is about 19922.
    EXPECT_NEAR(peak, 19922, 60);
}

// Both double buffer calls must report failure with -1, even for a real block of samples.
TEST_F(SoundVoiceTest, DoubleBufferIsNotOffered)
{
    int16_t block[64] = {};
    EXPECT_EQ(kq_lowdriver_soundinitdoublebuffer(block, 32000, 0, sizeof block, 255, 0), -1);
    EXPECT_EQ(kq_lowdriver_soundwritedoublebuffer(block, 255, 0), -1);
}

} // namespace
