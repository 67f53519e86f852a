// The program started again on the flash the playthrough left (its run is another process, which
// CTest runs first): the save screen loads the profile file, immediate training opens the main menu
// as the player with the workout in the history, the encyclopedia is opened and left through its
// return button, and the menu comes back on the main menu. Nothing of the file changes: this run
// never saves.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/wg_minigame.h"
#include "game/PVApplication.h"
#include "game/PVEncyclopedia.h"
#include "game/PVLinkedBlobs.h"
#include "game/PVMenu.h"
#include "game/PVProfileManager.h"
#include "game/menus/PVMenuStateBeginChoice.h"
#include "game/menus/PVMenuStateMemory.h"
#include "platform/nand.h"
#include "tests/game/kq_startmovie.h"
#include "tests/support/kq_menurun.h"

namespace {

namespace fs = std::filesystem;

// Frames of the console's clock from the run's start.
constexpr uint32_t AGAIN_SKIPSTRAPS = 120;
constexpr uint32_t AGAIN_IMMEDIATE = kq_pastmovie(820);
constexpr uint32_t AGAIN_OPENENCYCLOPEDIA = kq_pastmovie(960);
constexpr uint32_t AGAIN_RETURN = kq_pastmovie(1500);
constexpr uint32_t AGAIN_POWER = kq_pastmovie(2100);

constexpr KqGuiPoint AGAIN_DEMO = {196.0f, 228.8f};
constexpr KqGuiPoint AGAIN_ENCYCLOPEDIA_BUTTON = {194.6f, 214.25f};
constexpr KqGuiPoint AGAIN_RETURN_BUTTON = {43.4f, 228.8f};

std::string again_read(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The profile file below a flash folder, empty without one.
fs::path again_savefile(const fs::path& flash)
{
    std::error_code error;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(flash, error))
        if (entry.path().filename() == "pelvorsv.sav") return entry.path();
    return {};
}

// What the run is showing: the mini game, and the menu's screen.
enum AgainScreen { AGAIN_OTHER, AGAIN_MENULOADING, AGAIN_SAVESCREEN, AGAIN_MAINMENU, AGAIN_MENUSCREEN, AGAIN_ENCYCLOPEDIA };

struct AgainChange {
    uint32_t frame;
    AgainScreen screen;
    int doNothing; // the application's m_iDoNothing at that frame
};

struct AgainRecord {
    std::string original;             // the file as the first run left it
    fs::path file;                    // its copy on this run's flash
    std::vector<AgainChange> changes; // the frame each screen began
    uint32_t firstchanged = UINT32_MAX; // the first frame the file differed, if ever
    // The player and the history count the main menu first showed.
    int slot = -1, history = -1;
};
AgainRecord again_record;

AgainScreen again_screen()
{
    if (dynamic_cast<PVEncyclopedia*>(g_pMiniGame) != nullptr) return AGAIN_ENCYCLOPEDIA;
    auto* menu = dynamic_cast<PVMenu*>(g_pMiniGame);
    if (menu == nullptr) return AGAIN_OTHER;
    if (menu->m_pCurrentState == nullptr) return AGAIN_MENULOADING;
    if (dynamic_cast<PVMenuStateMemory*>(menu->m_pCurrentState) != nullptr) return AGAIN_SAVESCREEN;
    if (dynamic_cast<PVMenuStateBeginChoice*>(menu->m_pCurrentState) != nullptr) return AGAIN_MAINMENU;
    return AGAIN_MENUSCREEN;
}

void again_watch(uint32_t frame)
{
    if (again_record.firstchanged == UINT32_MAX && again_read(again_record.file) != again_record.original)
        again_record.firstchanged = frame;
    const AgainScreen screen = again_screen();
    if (!again_record.changes.empty() && again_record.changes.back().screen == screen) return;
    const PVApplication* application = PVApplication::Running();
    again_record.changes.push_back({frame, screen, application != nullptr ? application->m_iDoNothing : -1});
    if (screen == AGAIN_MAINMENU && again_record.slot < 0) {
        PVProfileManager* profiles = PVProfileManager::getsingleton();
        again_record.slot = profiles->GetIdCurrentProfile();
        again_record.history = profiles->GetCurrentProfile()->GetNbHistoryCount();
    }
}

class GamePlaythroughAgainTest : public ::testing::Test {
protected:
    static inline KqMenuRunResult s_run;

    static void SetUpTestSuite()
    {
        const fs::path first = again_savefile(KQ_PLAYTHROUGH_FLASH);
        ASSERT_FALSE(first.empty()) << "no profile file below " << KQ_PLAYTHROUGH_FLASH;
        again_record.original = again_read(first);
        std::vector<KqMenuStep> steps = {{AGAIN_SKIPSTRAPS, KqMenuStep::PRESS_A}};
        kq_menupress(steps, AGAIN_IMMEDIATE, AGAIN_DEMO);
        kq_menupress(steps, AGAIN_OPENENCYCLOPEDIA, AGAIN_ENCYCLOPEDIA_BUTTON);
        kq_menupress(steps, AGAIN_RETURN, AGAIN_RETURN_BUTTON);
        steps.push_back({AGAIN_POWER, KqMenuStep::POWER});
        // The first run's flash, copied whole, so that it stays as it was for the next test run.
        const auto copy = [] {
            fs::copy(KQ_PLAYTHROUGH_FLASH, NANDHostGetRoot(), fs::copy_options::recursive);
            again_record.file = again_savefile(NANDHostGetRoot());
        };
        s_run = kq_menurun(pv_linkeddata(), KQ_DATA_OUT, steps, {}, {}, copy, {}, again_watch);
    }
};

// The file the first run saved is read (its one workout is the player's history) and left as it is.
TEST_F(GamePlaythroughAgainTest, TheSavedFileIsLoadedAndLeftByteIdentical)
{
    EXPECT_EQ(s_run.end, OS_EXIT_SHUTDOWN);
    EXPECT_EQ(again_record.slot, 3);
    EXPECT_EQ(again_record.history, 1);
    // The copy is read at every frame; the temporary flash goes with the run.
    EXPECT_FALSE(again_record.file.empty());
    EXPECT_EQ(again_record.firstchanged, UINT32_MAX) << "the file changed at frame " << again_record.firstchanged;
}

// Leaving the encyclopedia opens the menu on the main menu, not on the save screen, and the flag
// that asked for it is cleared by then.
TEST_F(GamePlaythroughAgainTest, LeavingTheEncyclopediaOpensTheMainMenuAndClearsTheFlag)
{
    const std::vector<AgainChange>& changes = again_record.changes;
    auto encyclopedia = std::find_if(changes.begin(), changes.end(),
                                     [](const AgainChange& change) { return change.screen == AGAIN_ENCYCLOPEDIA; });
    ASSERT_NE(encyclopedia, changes.end());
    ASSERT_EQ(changes.end() - encyclopedia, 3) << "the encyclopedia, the menu's loading, its first screen";
    EXPECT_EQ(encyclopedia[1].screen, AGAIN_MENULOADING);
    EXPECT_EQ(encyclopedia[1].doNothing, 1);
    EXPECT_EQ(encyclopedia[2].screen, AGAIN_MAINMENU);
    EXPECT_EQ(encyclopedia[2].doNothing, 0);
}

} // namespace
