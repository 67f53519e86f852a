/*
 * Checks the list of musics read from a configuration file, and its playback through the sound
 * manager. Each test writes the file and then asks for the music manager, which reads it when it
 * is first made; to read another file the manager has to be deleted first. Playing goes by way of
 * a sound in the sound manager's bank, found by the name that the list gives as the music's path.
 */
#include "game/PVMusicManager.h"

#include <string>
#include <vector>

#include "engine/sound/kq_sound.h"
#include "framework/wg_soundmanager.h"
#include "game/PVException.h"
#include "tests/engine/sound/kq_sound_testutil.h"
#include "tests/game/kq_game_fixture.h"

namespace {

constexpr const char* MUSICFILE = "config/Music/Music.cfg";

// The music list read from the disc by the application.
class MusicTest : public KqFrameworkTest {
protected:
    void SetUp() override
    {
        KqFrameworkTest::SetUp();
        startapp();
        use([] {}, [] {
            PVMusicManager::deletesingleton();
            WGSoundManager::deletesingleton();
        });
    }

    PVMusicManager* list(const std::string& text)
    {
        // Has to come before getsingleton, as a manager that already exists keeps the list it has.
        write(MUSICFILE, text);
        return PVMusicManager::getsingleton();
    }

    static int cachedsounds()
    {
        int count = 0;
        for (int i = 0; i < kq_sound_getcachesize(); ++i) {
            // The table can hold cells without a sound, so its size says nothing about use and the
            // filled cells are counted.
            const auto* cell = static_cast<const kq_tsoundcachecell*>(kq_xarray_getcell(ptr_tglobalsound.cache, i, 0));
            count += cell->sound != nullptr;
        }
        return count;
    }
};

TEST_F(MusicTest, ListInFileOrderWithMissingKeysAsZero)
{
    // A value other than 0 lets the check below see that making the manager sets the block size to
    // 0.
    kq_sound_setstreamblocksize(4096);
    PVMusicManager* musics = list(kq_fieldtext({{"MusicCount", "3"},
                                                {"Music0", "Funk"},
                                                {"Name0", "Funky"},
                                                {"Tempo0", "120"},
                                                {"Music1", "Calm"},
                                                {"Name1", "Calm sea"},
                                                {"Music2", "Drive"},
                                                {"Tempo2", "140"}}));
    ASSERT_EQ(musics->GetNbMusics(), 3u);
    EXPECT_EQ(kq_sound_getstreamblocksize(), 0);
    EXPECT_EQ(musics->GetCurrentMusicID(), 0u);
    EXPECT_STREQ(musics->GetCurrentMusic()->GetMusicName(), "Funky");
    musics->SetCurrentMusic(1);
    EXPECT_STREQ(musics->GetCurrentMusic()->GetMusicFilePath(), "Calm");
    EXPECT_EQ(musics->GetCurrentMusic()->GetMusicTempo(), 0);
    musics->SetCurrentMusic(2);
    EXPECT_STREQ(musics->GetCurrentMusic()->GetMusicName(), "");
    EXPECT_EQ(musics->GetCurrentMusic()->GetMusicTempo(), 140);
    // The list has indexes 0 to 2, so 3 is refused, and the last check finds the choice still at
    // 2.
    try {
        musics->SetCurrentMusic(3);
        ADD_FAILURE() << "past the list";
    } catch (const PVException& e) {
        EXPECT_STREQ(e.m_sMessage, "Invalid music is used in 'SetCurrentMusic()");
    }
    EXPECT_EQ(musics->GetCurrentMusicID(), 2u);
}

TEST_F(MusicTest, CountsTheFileCannotHoldAndEmptyLists)
{
    // The count is an upper bound: with 100000000 given, the keys Music0 and Tempo1 make 2 musics,
    // and a tempo alone is enough for one. A negative or absent count gives none, even with Music0
    // present.
    const struct {
        std::string text;
        uint32_t count;
    } cases[] = {{kq_fieldtext({{"MusicCount", "100000000"}, {"Music0", "A"}, {"Tempo1", "90"}}), 2},
                 {kq_fieldtext({{"MusicCount", "-4"}, {"Music0", "A"}}), 0},
                 {kq_fieldtext({{"Music0", "A"}}), 0},
                 {"", 0}};
    for (const auto& c : cases) {
        PVMusicManager* musics = list(c.text);
        EXPECT_EQ(musics->GetNbMusics(), c.count) << c.text;
        if (c.count == 0) {
            EXPECT_EQ(musics->GetCurrentMusic(), nullptr);
            musics->PlayCurrentMusic();
            musics->StopCurrentMusic();
            EXPECT_THROW(musics->SetCurrentMusic(0), PVException);
        }
        // Without this the next case would be given the list of this one.
        PVMusicManager::deletesingleton();
    }
}

// Only the musics the file holds keys for are made, in key order: a count and a key far past the
// others make one more music, not a table reaching it.
TEST_F(MusicTest, AFarKeyMakesOneMusic)
{
    // The count is 2^29 + 1, which just admits the key 2^29. The musics are numbered by order and
    // not by key, so key 7 becomes 1 and the far one 2.
    PVMusicManager* musics = list(kq_fieldtext({{"MusicCount", "536870913"},
                                                {"Music0", "Funk"},
                                                {"Name7", "Seventh"},
                                                {"Music536870912", "Far"},
                                                {"Tempo536870912", "90"}}));
    ASSERT_EQ(musics->GetNbMusics(), 3u);
    const struct {
        const char* path;
        const char* name;
        int tempo;
    } expected[] = {{"Funk", "", 0}, {"", "Seventh", 0}, {"Far", "", 90}};
    for (uint32_t i = 0; i < 3; ++i) {
        musics->SetCurrentMusic(i);
        EXPECT_STREQ(musics->GetCurrentMusic()->GetMusicFilePath(), expected[i].path) << i;
        EXPECT_STREQ(musics->GetCurrentMusic()->GetMusicName(), expected[i].name) << i;
        EXPECT_EQ(musics->GetCurrentMusic()->GetMusicTempo(), expected[i].tempo) << i;
    }
}

TEST_F(MusicTest, PlaysLoopedAndStopsEmptyingTheCache)
{
    kq_tsound* sound = kq_soundof(std::vector<int16_t>(3200, 1000), 0, 32000);
    // The sound is written to a memory file, whose bytes become the track on the disc; both are
    // released once copied.
    kq_filememory_directcreate("made.wav");
    kq_sound_savewav(sound, "made.wav");
    write("sounds_wii/track.wav", kq_memoryfilebytes("made.wav"));
    kq_filememory_uninstall("made.wav");
    kq_sound_free(sound);
    // Music0 below names this bank entry, Track, and not the wav file.
    write("Sounds.cfg", kq_fieldtext({{"NumSounds", "1"}, {"Name0", "Track"}, {"Volume0", "1.0"},
                                      {"FileCount0", "1"}, {"Filename0_0", "track.wav"}}));
    WGSoundManager* bank = WGSoundManager::getsingleton();
    bank->LoadSoundsFromFile("Sounds.cfg");
    PVMusicManager* musics = list(kq_fieldtext({{"MusicCount", "1"}, {"Music0", "Track"}, {"Tempo0", "100"}}));
    musics->PlayCurrentMusic();
    // The voice is -1 until the sound has started, which may take some frames; five are allowed
    // before the checks follow.
    for (int i = 0; i < 5 && bank->GetSoundData("Track")->m_iVoice == -1; ++i) {
        kq_screen_flush();
        kq_sound_mixer();
        g_pApp->Update();
    }
    EXPECT_EQ(bank->IsPlaying("Track"), 1);
    EXPECT_EQ(bank->GetSoundData("Track")->m_bLoop, 1);
    // Makes sure something was cached while playing, or the 0 after the stop would prove nothing.
    EXPECT_GT(cachedsounds(), 0);
    musics->StopCurrentMusic();
    EXPECT_EQ(bank->IsPlaying("Track"), 0);
    EXPECT_EQ(cachedsounds(), 0);
}

} // namespace
