// The framework end to end: the program starts as the game does, runs one mini game over a room
// level from a disc folder with the remotes of an input script (PLUS at frames 30 and 60), draws a
// blob shadow 150 above the fixed ground and quits with code 0 at frame 90. CTest runs it with
// KQ_FRAMEDIR and KQ_INPUT set. About 20 s under the sanitizers: two whole runs of 90 frames, each
// frame drawn and written as a picture, which is what the test is about.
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
#include "framework/wg_app.h"
#include "framework/wg_minigame.h"
#include "platform/pad.h"
#include "platform/vi.h"
#include "tests/framework/kq_framework_fixture.h"
#include "tests/support/kq_golden.h"

namespace {

constexpr int RUN_HEAPSIZE = 1048576;
constexpr int RUN_QUITFRAME = 90;
constexpr int RUN_FRAMEBUDGET = 200;
constexpr int RUN_GOLDENFRAMES[] = {10, 45};

// What one run saw, frame by frame.
struct RunRecord {
    std::vector<int> paused, locked, updated;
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

void run_present()
{
    std::vector<uint8_t> rgb;
    uint32_t width = 0, height = 0;
    if (run_record != nullptr && VIHostReadFrame(rgb, &width, &height)) run_record->frames.push_back(std::move(rgb));
}

void run_leakwatch(kq_tlowmemblock*) {}

// The program's start as the game's, one mini game, and its end.
void run_program(RunRecord& record)
{
    run_record = &record;
    run_frame = 0;
    kq_driver_setexternplugin(kq_driver_start(-1, nullptr, RUN_HEAPSIZE, nullptr, nullptr, nullptr, nullptr, nullptr));
    kq_lowmem_setidcallback(run_leakwatch, 266244);
    if (kq_kestrune_install(KQ_KESTRUNE_EMBEDDED) != 0) {
        kq_mem_nofreelist();
        kq_screen_setmode(1024, 768, 16, -1, "");
        kq_driver_extsetint(79, 0);
        kq_driver_extsetint(80, 0);
        kq_driver_extsetint(62, 1);
        const int blocks = kq_lowmem_getnbusedblock();
        auto* app = new RunApp();
        const VIHostPresentHook previous = VIHostSetPresentHook(run_present);
        app->LaunchMiniGame();
        VIHostSetPresentHook(previous);
        delete app;
        record.leftblocks = kq_lowmem_getnbusedblock() - blocks;
    }
    kq_plugin_callbackfree();
    kq_kestrune_uninstall();
    kq_driver_stop(kq_driver_getexternplugin(), nullptr);
    run_record = nullptr;
}

class FrameworkRunTest : public ::testing::Test {
protected:
    KqTempDir disc;

    void SetUp() override
    {
        // The disc's files are written by the engine's own writers, with a driver of their own.
        DVDHostSetRoot(disc.path().c_str());
        kq_driver_start(-1, nullptr, 8u << 20, nullptr, nullptr, nullptr, nullptr, nullptr);
        writedisc();
        kq_file_uninstall();
        kq_driver_stop(kq_driver_getexternplugin(), nullptr);
        if (std::getenv("KQ_INPUT") == nullptr)
            setenv("KQ_INPUT", KQ_FIXTURES_DIR "/framework/pause.txt", 1);
    }

    void writedisc()
    {
        disc.write("config/Test/Test.cfg", kq_fieldtext({{"LevelFile", "levels/Room.bse"},
                                                          {"Directory", "config/Test"},
                                                          {"Fov", "60"},
                                                          {"ShadowSprite", ""}}));
        disc.write("config/Test/SpriteSets.cfg", kq_fieldtext({{"SPRITESET_COUNT", "1"},
                                                                {"SPRITESET_PATH", "config/Sprites/"},
                                                                {"SPRITESET_EXT", ".cfg"},
                                                                {"1", "Atlas"}}));
        disc.write("config/Sprites/Atlas.cfg", kq_fieldtext({{"SpriteCount", "1"},
                                                              {"TextureSize", "32"},
                                                              {"TextureName", "Atlas"},
                                                              {"SpriteName0", "ShadowSprite"},
                                                              {"Sprite0", "0,0,32,32"}}));
        disc.write("config/Test/Fonts.cfg", kq_fieldtext({{"FONT_COUNT", "0"}}));
        disc.write("config/Test/Bitmaps.cfg", kq_fieldtext({{"BITMAP_COUNT", "0"}}));
        kq_writelevel(disc, "levels/Room_wii.wld", {kq_blobpicture("Atlas", 32, {255, 255, 255})});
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

    ASSERT_GE(first.frames.size(), size_t{RUN_QUITFRAME});
    const VIHostState& vi = VIHostGetState();
    for (int f : RUN_GOLDENFRAMES) {
        KqPicture picture{vi.configured.fbWidth, vi.configured.xfbHeight, first.frames[f - 1]};
        EXPECT_TRUE(kq_matchesgolden(picture, "framework/run_frame" + std::to_string(f)));
    }

    RunRecord second;
    run_program(second);
    ASSERT_EQ(second.frames.size(), first.frames.size());
    for (size_t f = 0; f < first.frames.size(); ++f) EXPECT_TRUE(second.frames[f] == first.frames[f]) << f;
}

} // namespace
