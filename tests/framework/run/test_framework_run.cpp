// The framework end to end: the program starts as the game does, loads one mini game over a room
// level from a disc folder with its loading frames (background, disc icon, a text), runs it with
// the remotes of an input script (PLUS at frames 30 and 60 of the game) and a looping sound, draws
// a blob shadow 150 above the fixed ground and quits with code 0 at frame 90. CTest runs it with
// KQ_FRAMEDIR and KQ_INPUT set. About 20 s under the sanitizers: two whole runs, each frame drawn
// and written as a picture, which is what the test is about.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/kq_lowdriver.h"
#include "engine/core/kq_lowmem.h"
#include "engine/core/kq_mem.h"
#include "engine/kernel/kq_driver.h"
#include "engine/kernel/kq_kestrune.h"
#include "engine/kernel/kq_plugin.h"
#include "engine/level/kq_base.h"
#include "engine/sound/kq_sound.h"
#include "framework/wg_app.h"
#include "framework/wg_loadingscreen.h"
#include "framework/wg_minigame.h"
#include "framework/wg_soundmanager.h"
#include "platform/pad.h"
#include "platform/vi.h"
#include "tests/engine/sound/kq_sound_testutil.h"
#include "tests/framework/kq_framework_fixture.h"
#include "tests/support/kq_golden.h"

namespace {

constexpr int RUN_HEAPSIZE = 1048576;
constexpr int RUN_QUITFRAME = 90;
constexpr int RUN_FRAMEBUDGET = 200;
constexpr int RUN_GOLDENFRAMES[] = {10, 45};
constexpr int RUN_LOADINGGOLDENS[] = {1, 2};
constexpr uint16_t RUN_LOADINGTEXT[] = {'L', 'O', 'A', 'D', 0};

// What one run saw, frame by frame.
struct RunRecord {
    std::vector<int> paused, locked, updated, pitch;
    size_t loadingframes = 0;
    std::vector<std::vector<uint8_t>> frames;
    int quitcode = 99;
    int leftblocks = -1;
};

RunRecord* run_record = nullptr;
int run_frame = 0;
bool run_updated = false;

class RunGame : public WGMiniGame {
public:
    RunGame() : WGMiniGame(SOLO)
    {
        m_sConfigFileName.copy("config/Test/Test.cfg");
        m_vCamPos = kq_vector3d(0.0f, -400.0f, 900.0f);
        m_iCamOrientX = 7400;
    }
    void LoadLoadingScreenData() override { WGLoadingScreen::getsingleton()->AddText(RUN_LOADINGTEXT, 100.0f, 100.0f); }
    // The input script counts from the game's first frame, after the loading frames.
    void Start() override
    {
        WGMiniGame::Start();
        run_record->loadingframes = run_record->frames.size();
        std::string error;
        EXPECT_TRUE(KPADHostLoadScriptFile(std::getenv("KQ_INPUT"), error)) << error;
        WGSoundManager::getsingleton()->PlaySound("Hum", 1, 1, 1.0f, nullptr, 0.0f);
    }
    void Update() override
    {
        WGMiniGame::Update();
        run_updated = true;
    }
    void Render() override
    {
        WGMiniGame::Render();
        m_ShadowManager.RenderShadow(*m_pBase, kq_vector3d(0.0f, -150.0f, 0.0f), 200.0f,
                                     WGShadowManager::SHADOW_PROJECTION_FIXED_GROUND, 0.0f, 0.0f);
    }
};

class RunApp : public WGApp {
public:
    RunApp() { LoadAllFromBase(0); }
    void CreateMiniGame() override { new RunGame(); }
    void Update() override
    {
        WGApp::Update();
        ++run_frame;
        run_record->paused.push_back(g_pMiniGame->m_iPause);
        run_record->locked.push_back((g_pMiniGame->m_pBase->flag & KQ_BASE_LOCK) != 0);
        run_record->updated.push_back(run_updated);
        const int voice = WGSoundManager::getsingleton()->GetSoundData("Hum")->m_iVoice;
        run_record->pitch.push_back(voice != -1 ? kq_sound_getpitch(voice) : -1);
        run_updated = false;
        if (run_frame == RUN_QUITFRAME || run_frame > RUN_FRAMEBUDGET) kq_base_setflagquit(g_pMiniGame->m_pBase, 0);
    }
    int Flush() override
    {
        const int code = WGApp::Flush();
        if (code != -1) run_record->quitcode = code;
        return code;
    }
};


// The loading screen's font, handed over in memory as the game does: cells of 16 pixels.
std::string& run_font()
{
    static std::string bytes;
    return bytes;
}

std::string& run_fontdescription()
{
    static std::string text = kq_fieldtext(
        {{"StartChar", "32"}, {"NbChar", "96"}, {"CharSizeX", "16"}, {"CharSizeY", "16"}, {"NbCharX", "16"}, {"Proportional", "1"}});
    return text;
}

// The program's start as the game's, one mini game, and its end.
void run_program(RunRecord& record)
{
    run_record = &record;
    run_frame = 0;
    record.leftblocks = kq_frameworkprogram(RUN_HEAPSIZE, record.frames, [] {
        auto* app = new RunApp();
        const std::string& font = run_font();
        const std::string& description = run_fontdescription();
        WGLoadingScreen::getsingleton()->InsertFont("Run", 0.0f, font.data(), static_cast<int>(font.size()),
                                                    description.data(), static_cast<int>(description.size()));
        return app;
    });
    run_record = nullptr;
}

// Glyph k: a bar of 4 + k mod 8 pixels by 12, its height stepped by k mod 3, in a cell of 16.
kq_tbitmap* run_glyphs()
{
    kq_tbitmap* picture = kq_bitmap_create("Run", 256, 256, 32);
    uint8_t* p = kq_bitmap_getpicture(picture);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x, p += 4) {
            const int k = y / 16 * 16 + x / 16;
            const bool ink = x % 16 < 4 + k % 8 && y % 16 >= 2 + k % 3 && y % 16 < 14;
            p[0] = ink ? 255 : 0;
            p[1] = p[2] = p[3] = 255;
        }
    return picture;
}

std::string run_wav()
{
    kq_tsound* sound = kq_soundof(std::vector<int16_t>(3200, 1000), 0, 32000);
    kq_filememory_directcreate("hum.wav");
    kq_sound_savewav(sound, "hum.wav");
    std::string bytes = kq_memoryfilebytes("hum.wav");
    kq_filememory_uninstall("hum.wav");
    kq_sound_free(sound);
    return bytes;
}

class FrameworkRunTest : public ::testing::Test {
protected:
    KqTempDir disc;

    void SetUp() override
    {
        kq_writeminigamedisc(disc, [this] {
            KqMiniGameDisc content;
            content.sprites = {{"ShadowSprite", "0,0,32,32"}};
            content.texturesize = 32;
            content.pictures = {kq_blobpicture("Atlas", 32, {255, 255, 255})};
            content.sounds = kq_fieldtext({{"NumSounds", "1"},
                                           {"Name0", "Hum"},
                                           {"Volume0", "1.0"},
                                           {"FileCount0", "1"},
                                           {"Filename0_0", "hum.wav"}});
            content.extra = [this] {
                disc.write("sounds_wii/hum.wav", run_wav());
                run_font() = kq_picturebytes(run_glyphs());
            };
            return content;
        });
        if (std::getenv("KQ_INPUT") == nullptr)
            setenv("KQ_INPUT", KQ_FIXTURES_DIR "/framework/pause.txt", 1);
    }
};

TEST_F(FrameworkRunTest, OneMiniGameFromCreationToDeletion)
{
    RunRecord first;
    run_program(first);
    EXPECT_EQ(first.quitcode, 0);
    ASSERT_EQ(first.paused.size(), size_t{RUN_QUITFRAME});
    EXPECT_EQ(first.leftblocks, 0) << "blocks left on the heap";

    // Paused from the first PLUS to the second; the game's update skipped exactly then, with the
    // level locked.
    int opened = -1, closed = -1;
    for (int f = 1; f < RUN_QUITFRAME; ++f) {
        if (first.paused[f] && !first.paused[f - 1]) opened = f;
        if (!first.paused[f] && first.paused[f - 1]) closed = f;
    }
    EXPECT_GE(opened, 28);
    EXPECT_LE(opened, 32);
    EXPECT_GE(closed, 58);
    EXPECT_LE(closed, 62);
    for (int f = 0; f < RUN_QUITFRAME; ++f) {
        EXPECT_EQ(first.updated[f], !first.paused[f]) << f;
        EXPECT_EQ(first.locked[f], first.paused[f]) << f;
    }

    // The looping sound follows the game factor: silent in pitch while paused.
    for (int f = 0; f < RUN_QUITFRAME; ++f) {
        if (first.pitch[f] != -1) {
            EXPECT_EQ(first.pitch[f], first.paused[f] ? 0 : 255) << f;
        }
    }
    EXPECT_EQ(first.pitch[opened + 5], 0);
    EXPECT_EQ(first.pitch[closed + 5], 255);

    // The loading frames come first, then the game's.
    ASSERT_GE(first.loadingframes, size_t{3});
    ASSERT_GE(first.frames.size(), first.loadingframes + RUN_QUITFRAME);
    const VIHostState& vi = VIHostGetState();
    for (int f : RUN_LOADINGGOLDENS) {
        KqPicture picture{vi.configured.fbWidth, vi.configured.xfbHeight, first.frames[f - 1]};
        EXPECT_TRUE(kq_matchesgolden(picture, "framework/run_loading" + std::to_string(f)));
    }
    for (int f : RUN_GOLDENFRAMES) {
        KqPicture picture{vi.configured.fbWidth, vi.configured.xfbHeight, first.frames[first.loadingframes + f - 1]};
        EXPECT_TRUE(kq_matchesgolden(picture, "framework/run_frame" + std::to_string(f)));
    }

    RunRecord second;
    run_program(second);
    ASSERT_EQ(second.frames.size(), first.frames.size());
    for (size_t f = 0; f < first.frames.size(); ++f) EXPECT_TRUE(second.frames[f] == first.frames[f]) << f;
}

} // namespace
