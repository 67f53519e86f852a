// The game's application: the mini game it makes, the one it deletes with itself, the flags the
// workout leaves for it only while it runs, and the script function "getlanguage" that the
// program's install callback gives every script program.
#include "game/PVApplication.h"

#include <string>

#include <gtest/gtest.h>

#include "driver/kq_lowdriver.h"
#include "engine/core/kq_lowmem.h"
#include "engine/core/kq_xarray.h"
#include "engine/kernel/kq_plugin.h"
#include "engine/sound/kq_sound.h"
#include "framework/wg_cursor.h"
#include "framework/wg_minigame.h"
#include "game/PVMain.h"
#include "game/PVMenu.h"
#include "game/PVWorkout.h"
#include "tests/game/kq_workout_fixture.h"
#include "tests/support/kq_zadasm.h"

namespace {

// A mini game that notes its deletion.
class ApplicationMiniGame : public WGMiniGame {
public:
    explicit ApplicationMiniGame(bool& deleted) : WGMiniGame(SOLO), m_bDeleted(deleted) {}
    ~ApplicationMiniGame() override { m_bDeleted = true; }

private:
    bool& m_bDeleted;
};

class ApplicationTest : public KqFrameworkTest {
protected:
    PVApplication* application = nullptr;

    void SetUp() override
    {
        KqFrameworkTest::SetUp();
        kq_writeworkoutdisc(disc);
        const int blocks = kq_lowmem_getnbusedblock();
        use([this] { application = new PVApplication(); },
            [this, blocks] {
                delete application;
                // The workout's room comes from the managers it made.
                kq_deleteworkoutmanagers();
                EXPECT_EQ(PVApplication::Running(), nullptr);
                EXPECT_EQ(g_pMiniGame, nullptr);
                EXPECT_EQ(kq_lowmem_getnbusedblock(), blocks) << "blocks left on the heap";
            });
    }
};

TEST_F(ApplicationTest, CreateMiniGameReplacesTheRunningOneWithTheChosenOne)
{
    bool deleted = false;
    new ApplicationMiniGame(deleted);
    ptr_tlowdriverglobal->paderrorenabled = 0;
    application->m_eMiniGame = MINIGAME_WORKOUT;
    application->CreateMiniGame();
    EXPECT_TRUE(deleted);
    EXPECT_NE(dynamic_cast<PVWorkout*>(g_pMiniGame), nullptr);
    EXPECT_EQ(ptr_tlowdriverglobal->paderrorenabled, 1) << "remotes in use";
    const WGCursor* cursor = WGCursor::getsingleton();
    EXPECT_EQ(cursor->m_bSizeAnimation[0], 0);
    EXPECT_FLOAT_EQ(cursor->m_vDimension[0].x, 15.125f);
    EXPECT_FLOAT_EQ(cursor->m_vDimension[0].y, 20.0f);

    // The workout made above is deleted by the next one; the menu is deleted with the application.
    application->m_eMiniGame = MINIGAME_MENU;
    application->CreateMiniGame();
    EXPECT_NE(dynamic_cast<PVMenu*>(g_pMiniGame), nullptr);
    // The cursor set up for the mini game goes with it, as at the end of every mini game's run.
    application->AfterGameUninstall();
}

TEST_F(ApplicationTest, DeletingTheApplicationDeletesTheRunningMiniGame)
{
    bool deleted = false;
    new ApplicationMiniGame(deleted);
    delete application;
    application = nullptr;
    EXPECT_TRUE(deleted);
}

TEST_F(ApplicationTest, TheWorkoutsSavingPathsMarkOnlyARunningApplication)
{
    EXPECT_EQ(PVApplication::Running(), application);
    PVApplication::SaveProgression();
    EXPECT_EQ(application->m_iMustSaveProgression, 1);
    delete application;
    application = nullptr;
    // Under another application the mark goes nowhere, and no game application is made for it.
    PVApplication::SaveProgression();
    EXPECT_EQ(PVApplication::Running(), nullptr);
}

// The sounds cached for the mini game that ended, as the cells of the engine's cache name them.
int application_cachedsounds()
{
    const kq_txarray* cache = ptr_tglobalsound.cache;
    int cached = 0;
    for (int32_t i = 0; cache && i < kq_xarray_getnbcell(cache); ++i)
        cached += static_cast<const kq_tsoundcachecell*>(kq_xarray_getcell(cache, i, 0))->sound != nullptr;
    return cached;
}

TEST_F(ApplicationTest, AfterAMiniGameNoVoicePlaysAndNoSoundStaysCached)
{
    kq_sound_cache("sounds_wii/breath.wav");
    const int voice = kq_sound_play2d("sounds_wii/breath.wav", 255, 0, 0, KQ_SOUND_LOOP);
    ASSERT_GE(voice, 0);
    ASSERT_EQ(kq_sound_getstate(voice), 1);
    ASSERT_EQ(application_cachedsounds(), 1);
    application->AfterGameUninstall();
    EXPECT_EQ(kq_sound_getstate(voice), 0);
    EXPECT_EQ(application_cachedsounds(), 0);
}

// Every script program installed once the program's callback is registered, level scripts
// included, answers the application's language.
TEST_F(ApplicationTest, GetlanguageAnswersTheApplicationsLanguage)
{
    kq_tplugincallback* callback = nullptr;
    use([&callback] { callback = kq_plugin_callbackinsert("kq_externplugin_ginstallcb", registerCfunctions_callback); },
        [&callback] { kq_plugin_callbackdelete(callback); });
    kq_tgel* program = nullptr;
    use([&program] { program = kq_zadasm_load("class main\ndim language,void\nlabel start\n  callcfunction getlanguage\n  mov language,$a0\n  ret\n"); },
        [&program] { kq_zad_free(program); });
    kq_plugin_ginstall(program);
    kq_zad_execute(program, kq_zadasm_label(program, "start"), 0, 0.0f, 0);
    const auto* answer = reinterpret_cast<const char*>(kq_zadasm_variable("main::language")->value.p);
    ASSERT_NE(answer, nullptr);
    EXPECT_STREQ(answer, "en");
    EXPECT_EQ(answer, application->m_sLanguage.getstrbuffer());
}

} // namespace
