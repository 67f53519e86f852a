// Streamed music: the blocks handed to the driver's double buffer, watched through its hooks.
#include <string>
#include <vector>

#include "engine/kernel/kq_plugin.h"
#include "tests/engine/sound/kq_sound_playfixture.h"

namespace {

// What the driver's double buffer was handed.
struct tmusicdriver {
    // An init or an accepted write appends one entry to both vectors, so blocks[i] and settings[i]
    // belong to the same call. An init entry holds five integers, a write entry two.
    std::vector<std::string> blocks;
    std::vector<std::vector<int>> settings; // the integer arguments after the block
    int answer = 1;                         // of a write: 0 while no block is wanted
    int resets = 0;
};
// The hooks are plain functions with no access to the fixture, so they record here. It outlives a
// single test, which is why SetUp clears it.
tmusicdriver music_driver;

std::string music_block()
{
    const auto* block = static_cast<const char*>(kq_plugin_callbackgetvoidparameter(0));
    // The explicit length matters: sample 0 puts zero bytes at the start of the data, and a string
    // built from the pointer alone would end there.
    return std::string(block, KQ_SOUND_MUSICBLOCKSIZE);
}

// Both ends are included. Parameter 0 is the block pointer, so callers start at 1.
std::vector<int> music_integers(unsigned first, unsigned last)
{
    std::vector<int> values;
    for (unsigned n = first; n <= last; ++n) values.push_back(kq_plugin_callbackgetintparameter(n));
    return values;
}

int music_init(kq_tgelcontainer*, kq_tplugin*)
{
    music_driver.blocks.push_back(music_block());
    music_driver.settings.push_back(music_integers(1, 5));
    return -1;
}

int music_write(kq_tgelcontainer*, kq_tplugin*)
{
    // A refused block is not recorded, so the tests can index blocks by what was taken.
    if (music_driver.answer == 0) return 0;
    music_driver.blocks.push_back(music_block());
    music_driver.settings.push_back(music_integers(1, 2));
    return music_driver.answer;
}

int music_reset(kq_tgelcontainer*, kq_tplugin*)
{
    ++music_driver.resets;
    return 0;
}

class SoundMusicTest : public KqSoundPlayTest {
protected:
    void SetUp() override
    {
        KqSoundPlayTest::SetUp();
        music_driver = {};
        kq_plugin_callbackinsert("kq_driver_soundinitdoublebuffercb", music_init);
        kq_plugin_callbackinsert("kq_driver_soundwritedoublebuffercb", music_write);
        kq_plugin_callbackinsert("kq_driver_soundresetdoublebuffercb", music_reset);
    }

    // A WAV file whose data bytes are those of the samples 0, 1, 2, ...; returns the data.
    std::string musicfile(const std::string& name, int samples, int stereo = 0)
    {
        std::vector<int16_t> values;
        std::string data;
        // The low byte goes first, as in a WAV file: sample 300 gives 0x2C, 0x01. Up to 32768
        // samples the values stay distinct, so a block read from a wrong offset differs from the
        // expected one.
        for (int i = 0; i < samples; ++i) {
            values.push_back(static_cast<int16_t>(i));
            data += static_cast<char>(i & 0xFF);
            data += static_cast<char>((i >> 8) & 0xFF);
        }
        disc.write(name, wavbytes(values, stereo, 22050));
        return data;
    }

    // Counts the handle slots of kind KQ_FILE_KINDDRIVER, which shows whether a stream still holds
    // its file open.
    static int openhandles()
    {
        int open = 0;
        for (int i = 0; i < ptr_tfileglobal.nbhandle; ++i) open += ptr_tfileglobal.handle[i].kind == KQ_FILE_KINDDRIVER;
        return open;
    }
};

TEST_F(SoundMusicTest, BlocksFollowTheDataAndWrapAtItsEnd)
{
    const std::string data = musicfile("m.wav", 20000);
    kq_sound_initmusic("m.wav", 255, 7);
    ASSERT_EQ(music_driver.blocks.size(), 1u);
    EXPECT_EQ(music_driver.blocks[0], data.substr(0, 16384));
    EXPECT_EQ(music_driver.settings[0], (std::vector<int>{22050, 0, 2 * 16384, 255, 7}));

    // Init hands on the first block and reads one ahead, so this call passes the second and reads
    // the third. Three blocks are 49152 bytes; less the 40000 of the file, the position is 9152.
    EXPECT_EQ(kq_sound_updatemusic(200, 9), 1) << "the third block wrapped";
    EXPECT_EQ(music_driver.blocks[1], data.substr(16384, 16384));
    EXPECT_EQ(music_driver.settings[1], (std::vector<int>{200, 9}));
    EXPECT_EQ(ptr_tglobalsound.musicposition, 9152);

    music_driver.answer = 0;
    EXPECT_EQ(kq_sound_updatemusic(200, 9), 0) << "no block wanted yet";
    EXPECT_EQ(ptr_tglobalsound.musicposition, 9152);

    music_driver.answer = 1;
    EXPECT_EQ(kq_sound_updatemusic(200, 9), 0);
    // The refused block was kept and is handed over now: the last 7232 bytes of the data and the
    // first 9152 make 16384. The read after it runs from 9152 to 25536 without meeting the end,
    // hence the answer 0.
    EXPECT_EQ(music_driver.blocks[2], data.substr(32768) + data.substr(0, 9152));
    EXPECT_EQ(ptr_tglobalsound.musicposition, 25536);
}

TEST_F(SoundMusicTest, DataShorterThanABlockRepeatsWithinIt)
{
    const std::string data = musicfile("short.wav", 500, 1);
    kq_sound_setglobalvolume(128);
    kq_sound_initmusic("short.wav", 255, 0);
    std::string repeated;
    while (repeated.size() < 2 * 16384) repeated += data;
    ASSERT_EQ(music_driver.blocks.size(), 1u);
    // The 500 samples are 1000 bytes, so a block holds them 16 times plus 384 bytes, and the
    // second block starts at byte 384. The volume 127 is 255 * 128 / 256, rounded down.
    EXPECT_EQ(music_driver.blocks[0], repeated.substr(0, 16384));
    EXPECT_EQ(music_driver.settings[0], (std::vector<int>{22050, 1, 2 * 16384, 127, 0}));
    EXPECT_EQ(kq_sound_updatemusic(255, 0), 1);
    EXPECT_EQ(music_driver.blocks[1], repeated.substr(16384, 16384));
    EXPECT_EQ(ptr_tglobalsound.musicposition, 3 * 16384 % 1000) << "three blocks read";
    EXPECT_EQ(kq_sound_updatemusic(255, 0), 1) << "every fill wraps";
}

TEST_F(SoundMusicTest, FileWithoutDataOrNotAWavStartsNoMusic)
{
    musicfile("empty.wav", 0);
    disc.write("text.wav", "RIFF but not really");
    for (const char* name : {"empty.wav", "text.wav", "missing.wav"}) {
        kq_sound_initmusic(name, 255, 0);
        EXPECT_EQ(ptr_tglobalsound.musicbuffer, nullptr) << name;
        // The answer is 1 with no music loaded as well, so a 1 alone does not prove that a block
        // wrapped.
        EXPECT_EQ(kq_sound_updatemusic(255, 0), 1) << name;
    }
    EXPECT_EQ(music_driver.blocks.size(), 0u);
    EXPECT_EQ(openhandles(), 0);
}

TEST_F(SoundMusicTest, SecondMusicResetsTheFirst)
{
    musicfile("first.wav", 20000);
    const std::string second = musicfile("second.wav", 10000);
    kq_sound_initmusic("first.wav", 255, 0);
    kq_sound_initmusic("second.wav", 255, 0);
    // Two inits give one reset because the first found no music to stop. The single open handle
    // below is the second file, held while it streams.
    EXPECT_EQ(music_driver.resets, 1);
    EXPECT_EQ(openhandles(), 1);
    EXPECT_EQ(music_driver.blocks[1], second.substr(0, 16384));
    kq_sound_resetmusic();
    EXPECT_EQ(music_driver.resets, 2);
    EXPECT_EQ(openhandles(), 0);
    EXPECT_EQ(ptr_tglobalsound.musicbuffer, nullptr);
}

TEST_F(SoundMusicTest, MusicOutlivesAResetOfTheSoundModule)
{
    musicfile("m.wav", 20000);
    kq_sound_initmusic("m.wav", 255, 0);
    kq_sound_reset();
    EXPECT_NE(ptr_tglobalsound.musicbuffer, nullptr);
    EXPECT_EQ(kq_sound_updatemusic(255, 0), 1) << "without sound output nothing is handed on";
    kq_sound_resetmusic();
    EXPECT_EQ(music_driver.resets, 0) << "nor stopped";
    EXPECT_EQ(music_driver.blocks.size(), 1u);
}

TEST_F(SoundMusicTest, ConsoleDriverRefusesTheStreamAndReadsOn)
{
    // This must follow SetUp and precede the init: it drops the hooks, so the low driver answers
    // and music_driver records nothing. The position is then the evidence that reading went on.
    kq_plugin_callbackfree();
    const std::string data = musicfile("m.wav", 20000);
    kq_sound_initmusic("m.wav", 255, 0);
    EXPECT_EQ(kq_sound_updatemusic(255, 0), 1) << "the low driver's answer -1 counts as a block taken";
    EXPECT_EQ(ptr_tglobalsound.musicposition, 9152);
}

} // namespace
