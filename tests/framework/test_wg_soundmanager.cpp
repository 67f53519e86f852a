/*
 * Drives WGSoundManager from its configuration file to the engine's voices and checks loading,
 * volume, pitch, random choice, delays, fades and stops. PlaySound picks a file and marks the
 * entry as pending, because the sound is loaded in the background; a later frame gives the entry
 * its voice. Tests therefore call frame to let time pass, then compare the entry's fields with
 * what the sound engine reports for that voice. The bank is a singleton, set up and deleted around
 * each test by the fixture.
 */
#include "framework/wg_soundmanager.h"

#include <string>
#include <vector>

#include "engine/core/kq_sys.h"
#include "engine/image/kq_screen.h"
#include "engine/sound/kq_sound.h"
#include "framework/wg_app.h"
#include "tests/engine/sound/kq_sound_testutil.h"
#include "tests/framework/kq_framework_fixture.h"

namespace {

class SoundBankTest : public KqFrameworkTest {
protected:
    WGSoundManager* bank = nullptr;

    void SetUp() override
    {
        KqFrameworkTest::SetUp();
        for (const char* name : {"a", "b", "c"}) wav(std::string("sounds_wii/") + name + ".wav", 3200);
        // Packs the odd cases into one file: a count far beyond the entries, a nameless entry 1, a
        // repeat of "Loop" in capitals, "Quiet" without a volume and with too high a file count,
        // "Empty" without files, no entry 5, and "Missing" with a file that doesn't exist.
        write("Sounds.cfg", kq_fieldtext({{"NumSounds", "1000000"},
                                          {"Name0", "Loop"},
                                          {"Volume0", "0.5"},
                                          {"FileCount0", "3"},
                                          {"Filename0_0", "a.wav"},
                                          {"Filename0_1", "b.wav"},
                                          {"Filename0_2", "c.wav"},
                                          {"Name1", ""},
                                          {"FileCount1", "1"},
                                          {"Filename1_0", "a.wav"},
                                          {"Name2", "LOOP"},
                                          {"Volume2", "1.0"},
                                          {"Name3", "Quiet"},
                                          {"FileCount3", "99999"},
                                          {"Filename3_0", "a.wav"},
                                          {"Name4", "Empty"},
                                          {"Name6", "Missing"},
                                          {"Volume6", "1.0"},
                                          {"FileCount6", "1"},
                                          {"Filename6_0", "none.wav"}}));
        startapp();
        use([this] { bank = WGSoundManager::getsingleton(); }, [] { WGSoundManager::deletesingleton(); });
        bank->LoadSoundsFromFile("Sounds.cfg");
    }

    void wav(const std::string& name, int frames) const
    {
        kq_tsound* sound = kq_soundof(std::vector<int16_t>(static_cast<size_t>(frames), 1000), 0, 32000);
        // The saving and reading both go through this memory file, so it is created first and
        // dropped once its bytes are written under the real name.
        kq_filememory_directcreate("made.wav");
        kq_sound_savewav(sound, "made.wav");
        write(name, kq_memoryfilebytes("made.wav"));
        kq_filememory_uninstall("made.wav");
        kq_sound_free(sound);
    }

    // One frame as the game runs it: presented, sounds loaded, the application's update.
    static void frame(int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            kq_screen_flush();
            kq_sound_mixer();
            g_pApp->Update();
        }
    }

    // Returns the bank's own entry, found without regard to case, or null. The pointer is of no
    // use after FreeSounds.
    WGSoundData* entry(const char* name) { return bank->GetSoundData(name); }

    static int busyvoices()
    {
        int busy = 0;
        // A state of 1 means the voice is playing; the comparison adds 1 for each such voice.
        for (int voice = 0; voice < KQ_SOUND_NBVOICE; ++voice) busy += kq_sound_getstate(voice) == 1;
        return busy;
    }

    // Plays and waits for the voice.
    WGSoundData* playing(const char* name, int loop, int follow, float volume)
    {
        bank->PlaySound(name, loop, follow, volume, nullptr, 0.0f);
        // A voice of -1 means none has been given yet. Five frames are the limit, so a sound that
        // never starts fails the check below and does not hang the test.
        for (int i = 0; i < 5 && entry(name)->m_iVoice == -1; ++i) frame();
        EXPECT_NE(entry(name)->m_iVoice, -1) << name;
        return entry(name);
    }
};

TEST_F(SoundBankTest, DamagedCountsAndRepeatedNamesLoadCleanly)
{
    // Entry 5 is missing: the list goes on to the last index the file holds.
    ASSERT_EQ(bank->m_pSoundArray->getnbcell(), 4);
    const char* names[] = {"Loop", "Quiet", "Empty", "Missing"};
    for (int i = 0; i < 4; ++i) EXPECT_STREQ((*bank->m_pSoundArray->getcell(i))->m_sName.buffer, names[i]);
    WGSoundData* loop = entry("loop");
    ASSERT_EQ(loop->m_pFiles->getnbcell(), 3);
    // The configuration gives the bare file name; the directory is put in front on loading.
    EXPECT_STREQ((*loop->m_pFiles->getcell(1))->buffer, "sounds_wii/b.wav");
    // Still the 0.5 of entry 0. The 1.0 that came with the repeated name must not replace it.
    EXPECT_FLOAT_EQ(loop->m_fVolume, 0.5f);
    EXPECT_EQ(entry("Quiet")->m_pFiles->getnbcell(), 1);
    EXPECT_EQ(entry("Quiet")->m_fVolume, 0.0f);
    EXPECT_EQ(entry("Empty")->m_pFiles->getnbcell(), 0);
    EXPECT_EQ(bank->IsPlaying("Nothing"), 0);
    // Neither an entry without files nor a missing file plays.
    bank->PlaySound("Empty", 0, 0, 1.0f, nullptr, 0.0f);
    bank->PlaySound("Missing", 0, 0, 1.0f, nullptr, 0.0f);
    frame(3);
    // The sum is 0 only if neither of the two plays.
    EXPECT_EQ(bank->IsPlaying("Empty") + bank->IsPlaying("Missing"), 0);
    EXPECT_EQ(busyvoices(), 0);
}

// An entry's files are the numbered keys it holds, in number order: the numbers between them add
// no file that could be picked and play nothing.
TEST_F(SoundBankTest, AnEntrysFilesAreItsNumberedKeysAlone)
{
    // Removes the fixture's entries first, so the bank holds just those of Gaps.cfg.
    bank->FreeSounds();
    // Key 5 stands before key 2 in the file, so the result also shows that files are taken by
    // number.
    write("Gaps.cfg", kq_fieldtext({{"NumSounds", "1"}, {"Name0", "Gaps"}, {"FileCount0", "6"},
                                    {"Filename0_5", "c.wav"}, {"Filename0_2", "a.wav"}}));
    bank->LoadSoundsFromFile("Gaps.cfg");
    WGSoundData* gaps = entry("Gaps");
    ASSERT_NE(gaps, nullptr);
    std::vector<std::string> files;
    for (int j = 0; j < gaps->m_pFiles->getnbcell(); ++j) files.emplace_back((*gaps->m_pFiles->getcell(j))->buffer);
    EXPECT_EQ(files, (std::vector<std::string>{"sounds_wii/a.wav", "sounds_wii/c.wav"}));
}

TEST_F(SoundBankTest, VolumesOfPlaysPausesAndAMissingKey)
{
    const struct {
        const char* name;
        float volume;
        int played;
        // The played volume is the entry's volume times the play's. "Loop" has 0.5: played at 1.0
        // it gives 127, at 0.5 half of that, cut down to 63. Resuming leaves out the play's part
        // and gives 127 in both cases. "Quiet" has volume 0 and stays silent.
        int resumed;
    } cases[] = {{"Loop", 1.0f, 127, 127}, {"Loop", 0.5f, 63, 127}, {"Quiet", 1.0f, 0, 0}};
    for (const auto& c : cases) {
        WGSoundData* sound = playing(c.name, 1, 0, c.volume);
        EXPECT_EQ(sound->m_iPlayVolume, c.played);
        EXPECT_EQ(kq_sound_getvolume(sound->m_iVoice), c.played) << c.name << c.volume;
        bank->SetSoundPaused(c.name, 1);
        frame();
        // Pausing keeps the voice and silences it, so the same voice number is still valid when
        // the sound resumes.
        EXPECT_EQ(kq_sound_getvolume(sound->m_iVoice), 0);
        bank->SetSoundPaused(c.name, 0);
        EXPECT_EQ(kq_sound_getvolume(sound->m_iVoice), c.resumed) << "the entry's volume, not the play's";
        bank->StopSound(c.name);
        EXPECT_EQ(bank->IsPlaying(c.name), 0);
    }
    EXPECT_EQ(busyvoices(), 0);
}

TEST_F(SoundBankTest, PitchFollowsTheGameTimeFactor)
{
    // The third argument makes the sound follow the game's speed, where a factor of 1 gives pitch
    // 255 and 0 gives 0.
    WGSoundData* sound = playing("Loop", 1, 1, 1.0f);
    EXPECT_EQ(kq_sound_getpitch(sound->m_iVoice), 255);
    g_pApp->ChangeSpeed(0.0f);
    // The new speed reaches the voice in the next frame, not in ChangeSpeed itself.
    frame();
    EXPECT_EQ(kq_sound_getpitch(sound->m_iVoice), 0);
    EXPECT_EQ(kq_sound_getstate(sound->m_iVoice), 1) << "silent, still playing";
    g_pApp->ChangeSpeed(1.0f);
    frame();
    EXPECT_EQ(kq_sound_getpitch(sound->m_iVoice), 255);
}

TEST_F(SoundBankTest, FilesArePickedAtRandomFromTheSeed)
{
    const auto picks = [this] {
        kq_sys_initrandom(1234);
        std::string seen;
        for (int i = 0; i < 12; ++i) {
            bank->PlaySound("Loop", 0, 0, 1.0f, nullptr, 0.0f);
            // "sounds_wii/" has 11 characters, so index 11 is the letter of the file. The choice
            // is made inside PlaySound, so no frame is needed to see it.
            seen += entry("Loop")->m_sCurrentFile.buffer[11];
        }
        return seen;
    };
    const std::string first = picks();
    // The same seed gives the same twelve picks, and those must include all three files.
    EXPECT_EQ(picks(), first);
    for (const char file : {'a', 'b', 'c'}) EXPECT_NE(first.find(file), std::string::npos) << first;
}

TEST_F(SoundBankTest, StopWhilePendingStopsTheVoiceWhenItComes)
{
    bank->PlaySound("Loop", 1, 0, 1.0f, nullptr, 0.0f);
    ASSERT_EQ(entry("Loop")->m_bPending, 1) << "loaded in the background first";
    EXPECT_EQ(bank->IsPlaying("Loop"), 1);
    // There is no voice to stop yet, so the request is remembered. IsPlaying already answers 0,
    // although the sound is still on its way.
    bank->StopSound("Loop");
    EXPECT_EQ(bank->IsPlaying("Loop"), 0);
    frame();
    EXPECT_EQ(entry("Loop")->m_bPending, 0) << "the voice came this frame";
    EXPECT_EQ(entry("Loop")->m_bStopRequested, 0);
    EXPECT_EQ(busyvoices(), 0);
    // A few more frames make sure that the load which finished late doesn't start anything.
    frame(3);
    EXPECT_EQ(busyvoices(), 0);
}

// The second entry still sounds when the bank is freed: its stop looks it up past the first.
TEST_F(SoundBankTest, DelayedStartsFollowThePendingFlag)
{
    // From idle: pending, and started once 100 ms have passed.
    bank->PlaySound("Loop", 1, 0, 1.0f, nullptr, 100.0f);
    EXPECT_EQ(entry("Loop")->m_bPending, 1);
    // A frame is about 16.7 ms. Three take 50 ms, short of the delay, and the six that follow
    // bring the total to about 150 ms.
    frame(3);
    EXPECT_EQ(busyvoices(), 0);
    frame(6);
    EXPECT_EQ(busyvoices(), 1);
    // Again while it plays: the old voice number leaves no start pending, so nothing starts.
    playing("Loop", 1, 0, 1.0f);
    bank->PlaySound("Loop", 1, 0, 1.0f, nullptr, 100.0f);
    EXPECT_EQ(entry("Loop")->m_bPending, 0);
    // Far more than the 100 ms delay, so a start that was still waiting would have happened by
    // now.
    frame(20);
    EXPECT_EQ(bank->IsPlaying("Loop"), 0);
}

TEST_F(SoundBankTest, FadesEndAtThePlayVolume)
{
    WGSoundData* sound = playing("Loop", 1, 0, 1.0f);
    // Kept apart, because the entry may lose its voice number when the fade ends.
    const int voice = sound->m_iVoice;
    bank->StopSoundFade("Loop", 0.5f);
    // Half a second is about 30 frames, so 15 are half way and the volume is near half of 127. The
    // 20 after that go safely past the end.
    frame(15);
    EXPECT_NEAR(kq_sound_getvolume(voice), 63, 8) << "half way";
    EXPECT_EQ(sound->m_iCurrentVolume, kq_sound_getvolume(voice));
    frame(20);
    EXPECT_EQ(bank->IsPlaying("Loop"), 0);
    // The volume is put back after the fade out. Otherwise the next play would start from silence.
    EXPECT_EQ(sound->m_iCurrentVolume, 127);
    EXPECT_EQ(sound->m_pFadeOutTimer, nullptr);
    EXPECT_EQ(busyvoices(), 0);

    // Fading in works on a sound that already has its voice, so the test waits for one first. The
    // entry is the same as before, but its voice may be another.
    playing("Loop", 1, 0, 1.0f);
    bank->StartSoundFade("Loop", 0.5f);
    frame(15);
    EXPECT_NEAR(kq_sound_getvolume(sound->m_iVoice), 63, 8);
    frame(20);
    EXPECT_EQ(kq_sound_getvolume(sound->m_iVoice), 127);
    EXPECT_EQ(sound->m_pFadeInTimer, nullptr);
}

// Freeing the bank while sounds play stops every voice; the later entries' stops look names up
// among entries not yet freed (ASan reports a freed one read).
TEST_F(SoundBankTest, FreeingWhileSoundsPlayStopsEveryVoice)
{
    playing("Loop", 1, 0, 1.0f);
    playing("Quiet", 1, 0, 1.0f);
    // Makes sure both sounds really play, as otherwise the count of 0 after freeing would prove
    // nothing.
    ASSERT_EQ(busyvoices(), 2);
    bank->FreeSounds();
    EXPECT_EQ(bank->m_pSoundArray->getnbcell(), 0);
    EXPECT_EQ(busyvoices(), 0);
    EXPECT_EQ(entry("Loop"), nullptr);
}

} // namespace
