// The audio stage's sounds as the game meets them: loaded from the built pack through the engine's
// sound reader, played through the sound layer headless, and its banks checked by the validator.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include "engine/files/kq_file.h"
#include "engine/files/kq_filevirtual.h"
#include "engine/sound/kq_sound.h"
#include "platform/ax_voice.h"
#include "platform/dvd.h"
#include "platform/os.h"
#include "tests/support/kq_tempdir.h"
#include "tests/support/kq_test_fixture.h"
#include "tools/datagen/audio/datagen_audio.h"
#include "tools/datagen/audio/datagen_effects.h"
#include "tools/datagen/audio/datagen_music.h"
#include "tools/datagen/text/datagen_field.h"
#include "tools/datagen/text/datagen_tables.h"
#include "tools/datagen/validate/datagen_validate.h"
#include "tools/kq_hostfile.h"

namespace {

// The engine with a heap that holds a whole music track, the build's pack mounted as the game
// mounts it, and a host folder as the disc.
class DatagenAudioTest : public KqModuleTest {
protected:
    // A temporary folder that serves as the disc's root, and also holds the WAV files and small
    // banks the tests write.
    KqTempDir disc;

    void SetUp() override
    {
        // The disc root is set before the driver starts, so file access from then on goes to the
        // temporary folder.
        DVDHostSetRoot(disc.path().c_str());
        // 64u << 20 is 64 MiB.
        usedriver(64u << 20);
        use([] { kq_file_setcachesize(8192); }, [] { kq_file_uninstall(); });
        use([] { kq_filevirtual_install(); }, [] { kq_filevirtual_uninstall(); });
    }

    // Called first by the tests that read the pack; the others do without it. An ASSERT here
    // leaves this helper only, so the test that called it goes on after a failed mount.
    void mountpack()
    {
        std::string error;
        kq_tfilevirtual* mounted = datagen_validate_mount(KQ_DATA_OUT "/Pelvora.dat", error);
        ASSERT_NE(mounted, nullptr) << error;
        // The setup half is empty because the mount is already done, and only its undoing is
        // registered. The pointer is captured by value, since the local variable is gone when the
        // undoing runs.
        use([] {}, [mounted] {
            kq_filevirtual_delete(mounted);
            kq_filememory_uninstall(DATAGEN_PACK_NAME);
        });
    }

    // Reads the recipes from the source table rather than from the pack, so the tests can set what
    // was asked for against what was built.
    static std::vector<datagen_teffect> effects()
    {
        std::vector<datagen_teffect> effects;
        std::string error;
        EXPECT_TRUE(datagen_effects_read(KQ_DATA_DIR "/content/sounds.txt", effects, error)) << error;
        return effects;
    }

    static datagen_tmusicfile music()
    {
        datagen_tmusicfile music;
        std::string error;
        EXPECT_TRUE(datagen_music_read(KQ_DATA_DIR "/content/music.txt", music, error)) << error;
        return music;
    }

    // A sound file of the pack, plain; its samples in `samples`.
    static kq_tsound* loadplain(const std::string& name, std::vector<int16_t>& samples)
    {
        // Loads a sound, checks that it is stored in the STEP4 codec, decodes it and copies its
        // samples out. A missing file gives nullptr and leaves `samples` as it was.
        kq_tsound* sound = kq_sound_loadall((DATAGEN_SOUNDFOLDER + name + ".snd").c_str());
        if (sound == nullptr) return nullptr;
        EXPECT_EQ(sound->codectype, KQ_SOUND_STEP4) << name;
        // Decoding changes the sound itself, so the buffer and size read below belong to the plain
        // samples.
        kq_sound_crunch(sound, KQ_SOUND_PLAIN);
        const auto* at = static_cast<const int16_t*>(kq_sound_getbuffer(sound));
        // The size is in bytes, hence the division by 2 for 16-bit samples. In a stereo sound left
        // and right alternate, so the vector holds two entries a frame. Being a copy, it stays
        // valid after the caller frees the sound.
        samples.assign(at, at + kq_sound_getsize(sound) / 2);
        return sound;
    }
};

// Every effect loads from the pack mono at 22050 Hz with its recipe's length, and decodes to
// exactly what codec 2 makes of the samples its recipe renders, which lie close to them.
TEST_F(DatagenAudioTest, EffectsLoadFromThePackAndDecodeToTheirRenderedSamples)
{
    mountpack();
    for (const datagen_teffect& effect : effects()) {
        std::vector<int16_t> loaded;
        kq_tsound* sound = loadplain(effect.name, loaded);
        ASSERT_NE(sound, nullptr) << effect.name;
        EXPECT_EQ(kq_sound_getfreq(sound), DATAGEN_EFFECTRATE) << effect.name;
        EXPECT_EQ(kq_sound_getstereo(sound), 0) << effect.name;
        // The cast drops any fraction of a sample: 0.1 s at 22050 Hz gives 2205.
        EXPECT_EQ(kq_sound_getnbsample(sound), static_cast<int>(effect.seconds * DATAGEN_EFFECTRATE)) << effect.name;
        kq_sound_free(sound);
        // The seed is made from the stage's name and the effect's name. The exact comparison below
        // holds only while this is the seed the pack was built with.
        const std::vector<int16_t> rendered = datagen_effect_render(effect, datagen_stage_seed("audio", effect.name));
        // Written as a plain == so that a mismatch prints the effect's name and not thousands of
        // samples.
        EXPECT_TRUE(loaded == datagen_audio_codec(rendered, 0)) << effect.name;
        double signal = 0.0, error = 0.0;
        for (size_t i = 0; i < rendered.size() && i < loaded.size(); ++i) {
            signal += double{1.0} * rendered[i] * rendered[i];
            // Starting with a double keeps the product out of int: two samples can differ by up to
            // 65535, whose square does not fit in 32 bits.
            error += double{1.0} * (loaded[i] - rendered[i]) * (loaded[i] - rendered[i]);
        }
        // A tenth of the energy is 10 dB. A silent rendering fails too, since 0 is not below 0.
        EXPECT_LT(error, signal * 0.1) << effect.name << ": codec 2 keeps its error 10 dB below the sound";
    }
}

// The tracks load stereo at 32000 Hz, 16 bars long at the tempo of Music.cfg; one track decodes to
// what codec 2 makes of its rendering.
TEST_F(DatagenAudioTest, MusicLoadsFromThePackAtTheTempoOfMusicCfg)
{
    mountpack();
    datagen_tmusicfile tracks = music();
    kq_tfield* table = datagen_field_load(DATAGEN_MUSIC_CFG);
    // Stops here if the counts differ, because the loop reads one Music and one Tempo entry for
    // each track of the source file.
    ASSERT_EQ(kq_field_getnamedkeyint(table, "MusicCount", 0), static_cast<int>(tracks.tracks.size()));
    for (size_t i = 0; i < tracks.tracks.size(); ++i) {
        const datagen_ttrack& track = tracks.tracks[i];
        const std::string n = std::to_string(i);
        EXPECT_STREQ(kq_field_getnamedkeyvalue(table, ("Music" + n).c_str()), track.music.c_str());
        // A missing key gives 0, which the comparisons below refuse.
        const int tempo = kq_field_getnamedkeyint(table, ("Tempo" + n).c_str(), 0);
        EXPECT_EQ(tempo, track.tempo);
        EXPECT_GE(tempo, 110);
        EXPECT_LE(tempo, 135);
        kq_tsound* sound = kq_sound_loadall((DATAGEN_SOUNDFOLDER + track.music + ".snd").c_str());
        ASSERT_NE(sound, nullptr) << track.music;
        EXPECT_EQ(kq_sound_getfreq(sound), DATAGEN_MUSICRATE);
        EXPECT_EQ(kq_sound_getstereo(sound), 1);
        // Bars times 4 beats times 60 / tempo. At 120 beats a minute, 16 bars last 32 s, or
        // 1,024,000 frames at 32000 Hz. The tolerance of one frame covers tempos that do not
        // divide evenly.
        const double seconds = DATAGEN_MUSICBARS * 4 * 60.0 / tempo;
        EXPECT_NEAR(kq_sound_getnbsample(sound), seconds * DATAGEN_MUSICRATE, 1.0) << track.music;
        kq_sound_free(sound);
    }
    kq_field_free(table);
    std::vector<int16_t> loaded;
    kq_tsound* first = loadplain(tracks.tracks[0].music, loaded);
    kq_sound_free(first);
    const std::vector<int16_t> rendered = datagen_music_render(tracks.tracks[0], datagen_stage_seed("audio", tracks.tracks[0].music));
    // The second argument tells the codec the samples are stereo; the effects test passes 0 for
    // mono.
    EXPECT_TRUE(loaded == datagen_audio_codec(rendered, 1));
}

// "Bip_Exercice": 100 ms at 22050 Hz, its energy in the 1 kHz bin of its spectrum.
TEST_F(DatagenAudioTest, TheExerciseBeepIsATenthOfASecondAtOneKilohertz)
{
    mountpack();
    std::vector<int16_t> beep;
    kq_tsound* sound = loadplain("Bip_Exercice", beep);
    ASSERT_NE(sound, nullptr);
    kq_sound_free(sound);
    ASSERT_EQ(beep.size(), 2205u);
    // Correlates the sound with a cosine and a sine of one frequency. The factor 2 / size scales
    // the result so that a steady sine of that frequency gives its whole energy, which can then be
    // set against `total`.
    auto power = [&beep](double frequency) {
        double re = 0.0, im = 0.0;
        for (size_t i = 0; i < beep.size(); ++i) {
            const double angle = 2.0 * M_PI * frequency * static_cast<double>(i) / DATAGEN_EFFECTRATE;
            re += beep[i] * std::cos(angle);
            im += beep[i] * std::sin(angle);
        }
        return (re * re + im * im) * 2.0 / static_cast<double>(beep.size());
    };
    double total = 0.0;
    for (int16_t x : beep) total += double{1.0} * x * x;
    // In 100 ms, 500, 1000 and 2000 Hz make 50, 100 and 200 whole periods, so a steady 1 kHz tone
    // adds nothing to the other two. The margins leave room for the beep's fades and the codec's
    // error.
    EXPECT_GT(power(1000.0), 0.9 * total);
    EXPECT_LT(power(500.0), 0.01 * total);
    EXPECT_LT(power(2000.0), 0.01 * total);
}

// Every loop's step from its last frame to its first, as the files decode, is no larger than the
// largest step inside it.
TEST_F(DatagenAudioTest, LoopsJoinTheirStart)
{
    mountpack();
    std::vector<std::pair<std::string, int>> loops;  // name, stereo
    for (const datagen_teffect& effect : effects())
        if (effect.loop) loops.emplace_back(effect.name, 0);
    for (const datagen_ttrack& track : music().tracks) loops.emplace_back(track.music, 1);
    // Five looping effects and six tracks. A loop added to the content files needs a change here.
    EXPECT_EQ(loops.size(), 5u + 6u);
    for (const auto& [name, stereo] : loops) {
        std::vector<int16_t> samples;
        kq_tsound* sound = loadplain(name, samples);
        ASSERT_NE(sound, nullptr) << name;
        kq_sound_free(sound);
        // The number of frames is wanted, so a stereo sound's sample count is halved.
        const datagen_tfigures f = datagen_audio_figures(samples.data(), samples.size() / (1 + stereo), 22050, stereo);
        EXPECT_LE(f.seamstep, f.largeststep) << name;
        // Rules out a silent loop, which would pass the seam check with 0 against 0.
        EXPECT_GT(f.rms, 0.02f) << name;
    }
}

// The kick of every track starts on every beat: onsets 60 / tempo s apart, round the loop's end
// too, for the tempo the music table gives.
TEST_F(DatagenAudioTest, KickOnsetsLieOneBeatApart)
{
    mountpack();
    kq_tfield* table = datagen_field_load(DATAGEN_MUSIC_CFG);
    const std::vector<datagen_ttrack> tracks = music().tracks;
    for (size_t t = 0; t < tracks.size(); ++t) {
        const int tempo = kq_field_getnamedkeyint(table, ("Tempo" + std::to_string(t)).c_str(), 0);
        // The mask keeps the kick alone, so no other instrument can be taken for an onset.
        const std::vector<int16_t> kick = datagen_music_render(tracks[t], 1, 1u << DATAGEN_KICK);
        // A tenth of a second, 3200 frames. It has to be longer than the pauses inside one kick
        // and shorter than the gap between two; at 120 beats a minute a beat is 16000 frames.
        const size_t frames = kick.size() / 2, quiet = DATAGEN_MUSICRATE / 10;
        std::vector<size_t> onsets;
        size_t lastloud = frames;  // none yet
        for (size_t i = 0; i < frames; ++i) {
            // Looks at the left channel only. Samples below 500 count as quiet.
            if (std::abs(kick[2 * i]) < 500) continue;
            // A loud sample starts a new kick when it is the first one or follows more than
            // `quiet` frames of silence. Later loud samples of the same kick just move lastloud
            // on.
            if (lastloud == frames || i - lastloud > quiet) onsets.push_back(i);
            lastloud = i;
        }
        ASSERT_EQ(onsets.size(), static_cast<size_t>(DATAGEN_MUSICBARS * 4)) << tracks[t].music;
        const double beat = 60.0 * DATAGEN_MUSICRATE / tempo;
        for (size_t k = 0; k < onsets.size(); ++k) {
            // After the last onset the first one is taken again, one loop length later, so the
            // beat across the loop's end is measured like the others.
            const size_t next = k + 1 < onsets.size() ? onsets[k + 1] : onsets[0] + frames;
            // One frame of tolerance, because a beat need not be a whole number of frames: at
            // tempo 110 it is 17454.5.
            EXPECT_NEAR(static_cast<double>(next - onsets[k]), beat, 1.0) << tracks[t].music << " beat " << k;
        }
    }
    kq_field_free(table);
}

// The SHA-256 digest as lower-case hexadecimal, high half of the byte first: 0xAF becomes "af".
std::string sha256(const std::string& bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    std::string text;
    for (unsigned int i = 0; i < length; ++i) text += "0123456789abcdef"[digest[i] >> 4], text += "0123456789abcdef"[digest[i] & 15];
    return text;
}

// "Accueil" and the first track played by name through the sound layer's cache and voices, the
// mixed output captured as a WAV file, equal the golden hashes (rewritten with KQ_UPDATE_GOLDEN).
TEST_F(DatagenAudioTest, PlayedHeadlessTheyEqualTheirGoldenWavs)
{
    mountpack();
    // The sound layer is started in this test alone; the others read sound files without playing
    // them.
    use(kq_sound_install, kq_sound_uninstall);
    use(kq_sound_init, [] { kq_sound_reset(); });
    const std::string golden = KQ_FIXTURES_DIR "/datagen/audio_wav.sha256";
    // A map keeps the names sorted, so the lines of the golden file do not depend on the order of
    // playing.
    std::map<std::string, std::string> hashes;
    const std::pair<std::string, int> plays[] = {{"Accueil", 1500}, {music().tracks[0].music, 2000}};
    for (const auto& [name, milliseconds] : plays) {
        // The capture starts before the sound does, so its first samples are in the file.
        AXHostStartCapture();
        const int voice = kq_sound_play2d((DATAGEN_SOUNDFOLDER + name + ".snd").c_str(), 255, 256, 0, KQ_SOUND_KEEP);
        ASSERT_GE(voice, 0) << name;
        EXPECT_EQ(kq_sound_getstate(voice), 1) << name;
        // The captured length follows from this wait, so changing a duration in the table above
        // changes the hash.
        OSSleepTicks(OSMillisecondsToTicks(milliseconds));
        kq_sound_stop(voice);
        uint32_t frames = 0;
        const int16_t* out = AXHostGetCapture(&frames);
        int loudest = 0;
        // The captured output is stereo, hence two samples a frame.
        for (uint32_t i = 0; i < 2 * frames; ++i) loudest = std::max(loudest, std::abs(int{out[i]}));
        EXPECT_GT(loudest, 4000) << name << " is heard";
        const std::string wav = disc.path() + "/" + name + ".wav";
        ASSERT_TRUE(AXHostWriteWav(wav.c_str()));
        AXHostStopCapture();
        hashes[name] = sha256(disc.read(name + ".wav"));
    }
    std::string lines;
    for (const auto& [name, hash] : hashes) lines += hash + "  " + name + "\n";
    // With the variable set, the hashes just made are written and the test is skipped, because
    // comparing them with themselves would prove nothing.
    if (std::getenv("KQ_UPDATE_GOLDEN")) {
        std::filesystem::create_directories(std::filesystem::path(golden).parent_path());
        ASSERT_TRUE(kq_hostfile_write(golden, lines.data(), lines.size()));
        GTEST_SKIP() << "wrote " << golden;
    }
    std::string expected;
    ASSERT_TRUE(kq_hostfile_read(golden, expected)) << golden;
    EXPECT_EQ(lines, expected);
}

// The validator's bank check names the directory of a bank that misses a name, has no volume
// for one, or names a file that does not load.
TEST_F(DatagenAudioTest, BankCheckNamesTheDirectoryOfEachMiss)
{
    // 400 equal samples at the effects' rate: the check needs a file that loads, not one that
    // sounds like anything.
    datagen_trendered beep{"Beep", DATAGEN_EFFECTRATE, 0, false, std::vector<int16_t>(400, 1000)};
    std::string bytes;
    ASSERT_TRUE(datagen_audio_soun(beep, bytes));
    // The banks below give bare file names, and the check looks for them under sounds_wii/, as its
    // error for Missing.snd shows.
    disc.write("sounds_wii/MenuButtonEnter.snd", bytes);
    struct Case {
        std::vector<std::string> names;
        const char* bank;
        const char* error;  // "" when the bank passes
    };
    // The part shared by the cases: a bank with one sound that has one file. The cases add or
    // leave out the volume and the file name.
    const std::string entry = "NumSounds(\"1\",\"\")\nName0(\"MenuButtonEnter\",\"\")\nFileCount0(\"1\",\"\")\n";
    const std::vector<std::string> enter = {"MenuButtonEnter"};
    const Case cases[] = {
        {enter, "Volume0(\"0.8\",\"\")\nFilename0_0(\"MenuButtonEnter.snd\",\"\")\n", ""},
        {{"MenuButtonEnter", "MenuButtonClicked"}, "Volume0(\"0.8\",\"\")\nFilename0_0(\"MenuButtonEnter.snd\",\"\")\n",
         "config/Workout/Sounds.cfg: MenuButtonClicked is not in the bank"},
        {enter, "Filename0_0(\"MenuButtonEnter.snd\",\"\")\n", "config/Workout/Sounds.cfg: MenuButtonEnter has no volume"},
        {enter, "Volume0(\"0.8\",\"\")\nFilename0_0(\"Missing.snd\",\"\")\n",
         "config/Workout/Sounds.cfg: MenuButtonEnter: sounds_wii/Missing.snd does not load"},
    };
    for (size_t c = 0; c < std::size(cases); ++c) {
        // The same path is written again for each case, so the check reads a new bank under an
        // unchanged name.
        disc.write("config/Workout/Sounds.cfg", entry + cases[c].bank);
        std::vector<std::string> errors;
        datagen_audio_checkbank("config/Workout", cases[c].names, errors);
        if (*cases[c].error == '\0') EXPECT_TRUE(errors.empty()) << c;
        else EXPECT_EQ(errors, std::vector<std::string>{cases[c].error}) << c;
    }
}

// Malformed recipes and music lines are refused with their file and line.
TEST(DatagenAudioSources, MalformedLinesAreRefusedWithTheirLine)
{
    struct Case {
        const char* file;  // "sounds.txt" or "music.txt"
        std::string text;
        std::string error;  // what follows the file's path
    };
    const std::string head = "[A]\nform 1\nbank config/Menu 0.8\n", tone = "tone sine 440 440 0 1 1 0 0 1 0";
    const std::string track = "music M \"M\" 120\nkey M 40 minor\nchords M 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1\n";
    // Some slips are small: the kick pattern has 15 steps instead of 16, and the bass pattern
    // starts at bar 0 where bars count from 1. What a whole entry lacks is reported at its first
    // line in sounds.txt and without a line in music.txt.
    const Case cases[] = {
        {"sounds.txt", head + tone + " wobble 3\n", ":4: no option wobble"},
        {"sounds.txt", head + "tone sinus 440 440 0 1 1 0 0 1 0\n", ":4: no wave sinus"},
        {"sounds.txt", "[A]\nform 1 lop\nbank config/Menu 0.8\n" + tone + "\n", ":2: expected form <seconds> [loop]"},
        {"sounds.txt", "[A]\nform 1\nbank config/Menu 0\n" + tone + "\n", ":3: a bank volume above 0 is needed: a missing or 0 volume plays nothing"},
        {"sounds.txt", "[A]\nform 1\n" + tone + "\n", ":1: A needs a form, a layer and a bank"},
        {"sounds.txt", head + "tone sine 440 440 0 0 1 0 0 1 0\n", ":4: a layer needs a length, frequencies and a quality above 0"},
        {"music.txt", track + "pattern M kick 1-16 x...x...x...x..\n", ":4: malformed pattern line"},
        {"music.txt", track + "pattern M bass 0-16 0...............\n", ":4: malformed pattern line"},
        {"music.txt", track + "pattern N kick 1-16 x...x...x...x...\n", ":4: expected music, bank, or a line of a track named before"},
        {"music.txt", "music M \"M\" 120\nkey M 40 minor\n", ": M needs a key and chords"},
    };
    for (const Case& c : cases) {
        // A new folder for each case, so no file is left over from the one before.
        KqTempDir folder;
        folder.write(c.file, c.text);
        const std::string path = folder.path() + "/" + c.file;
        std::string error;
        std::vector<datagen_teffect> effects;
        datagen_tmusicfile music;
        const bool read = std::string(c.file) == "music.txt" ? datagen_music_read(path, music, error) : datagen_effects_read(path, effects, error);
        EXPECT_FALSE(read) << c.text;
        // The message has to start with the path as it was passed in, followed by the line and the
        // reason.
        EXPECT_EQ(error, path + c.error) << c.text;
    }
}

} // namespace
