// Clicks on the menu screens: a click that leaves its screen showing (a choice, a tab, a glide, a
// slide, a question shown) leaves the screen taking the next click, however soon it comes. Only a
// screen still sliding in may keep a click waiting.
#include <functional>
#include <string>
#include <vector>

#include "framework/wg_minigame.h"
#include "game/PVExerciseManager.h"
#include "game/PVIDGeterLOL.h"
#include "game/PVSessionManager.h"
#include "game/PVSportsRoomManager.h"
#include "game/menus/PVMenuStateBeginChoice.h"
#include "game/menus/PVMenuStateBeginSession.h"
#include "game/menus/PVMenuStateChooseAvatar.h"
#include "game/menus/PVMenuStateChooseGoal.h"
#include "game/menus/PVMenuStateChooseUpdateProfile.h"
#include "game/menus/PVMenuStateChooseWorkout.h"
#include "game/menus/PVMenuStateChooseWorkoutManager.h"
#include "game/menus/PVMenuStateCreateProfil.h"
#include "game/menus/PVMenuStateHistory.h"
#include "game/menus/PVMenuStateMusicRoom.h"
#include "game/menus/PVMenuStateOptionCamera.h"
#include "game/menus/PVMenuStateOptionChoice.h"
#include "game/menus/PVMenuStateOptionControls.h"
#include "game/menus/PVMenuStateOptionLanguage.h"
#include "game/menus/PVMenuStateProfileManager.h"
#include "game/menus/PVMenuStateProfileManagerData.h"
#include "game/menus/PVMenuStateSetAge.h"
#include "game/menus/PVMenuStateSetIMC.h"
#include "game/menus/PVMenuStateSetName.h"
#include "game/menus/PVMenuStateShowMealDay.h"
#include "game/menus/PVMenuStateSports.h"
#include "game/menus/PVMenuStateSuggestion.h"
#include "game/menus/PVMenuStateSummaryProfile.h"
#include "game/menus/PVMenuStateWelcome.h"
#include "tests/game/menus/kq_optionsprites.h"
#include "tests/game/menus/kq_profilescreens_fixture.h"

namespace {

// The next click, 0.4 s after the one before.
constexpr int CLICKS_NEXTFRAMES = 20;

struct ClicksScreen {
    const char* name;
    std::function<PVState*()> make;
};

template <class S>
ClicksScreen clicks_screen(const char* name)
{
    return {name, [] { return new S(); }};
}

class MenuClicksTest : public KqProfileScreensTest {
protected:
    void SetUp() override
    {
        KqProfileScreensTest::SetUp();
        use([] {}, [] {
            PVSessionManager::deletesingleton();
            PVSportsRoomManager::deletesingleton();
            PVExerciseManager::deletesingleton();
        });
        // The options', the block planner's and the room's pictures beside the menus' own.
        std::vector<std::string> sprites = kq_optionsprites();
        kq_addplannersprites(sprites);
        write("clicksprites.cfg", kq_spritesettext(sprites));
        ASSERT_NE(WGSpriteSetManager::getsingleton()->LoadSpriteSet("clicksprites.cfg", nullptr), nullptr);
        // The menu's camera: a mini game without a level, whose end deletes every screen.
        use([] { new WGMiniGame(SOLO); },
            [this] {
                enter<KqNoScreenState>();
                delete g_pMiniGame;
            });
        // A player of its own, with a day of history.
        player()->SetIsUsed(1);
        player()->SetName(u"Bo");
        player()->AddHistoryElement({MUSCLE_GROUP_ARMS, EXERCISE_TYPE_RENFO, 60, 1000});
    }

    // The buttons of the current screen a player can click.
    std::vector<WGWidget*> buttons() const
    {
        std::vector<WGWidget*> found;
        WGScreen* screen = manager()->m_pCurrentScreen;
        for (int i = 0; screen != nullptr && i < screen->m_pOwnedWidgets->getnbcell(); ++i) {
            WGWidget* widget = *screen->m_pOwnedWidgets->getcell(i);
            if (dynamic_cast<WGButton*>(widget) != nullptr && widget->IsVisible() != 0 && widget->IsEnabled() != 0)
                found.push_back(widget);
        }
        return found;
    }
};

// On every menu screen, each button clicked in turn on the screen fresh: where the screen stays,
// a click 0.4 s later still reaches the GUI.
TEST_F(MenuClicksTest, AClickLeavesItsScreenTakingTheNext)
{
    const ClicksScreen screens[] = {
        clicks_screen<PVMenuStateWelcome>("welcome"),
        clicks_screen<PVMenuStateBeginChoice>("main menu"),
        clicks_screen<PVMenuStateOptionChoice>("options"),
        clicks_screen<PVMenuStateOptionLanguage>("languages"),
        clicks_screen<PVMenuStateOptionControls>("controls"),
        clicks_screen<PVMenuStateOptionCamera>("camera"),
        clicks_screen<PVMenuStateCreateProfil>("profile slots"),
        clicks_screen<PVMenuStateProfileManager>("profile manager"),
        clicks_screen<PVMenuStateProfileManagerData>("profile data"),
        clicks_screen<PVMenuStateHistory>("history"),
        clicks_screen<PVMenuStateShowMealDay>("meal plan"),
        clicks_screen<PVMenuStateChooseUpdateProfile>("update question"),
        clicks_screen<PVMenuStateSetName>("name entry"),
        clicks_screen<PVMenuStateSetAge>("sex and age"),
        clicks_screen<PVMenuStateSetIMC>("weight and height"),
        clicks_screen<PVMenuStateChooseAvatar>("avatar"),
        clicks_screen<PVMenuStateSports>("sports habit"),
        clicks_screen<PVMenuStateSuggestion>("goal suggestion"),
        clicks_screen<PVMenuStateChooseGoal>("goal choice"),
        clicks_screen<PVMenuStateSummaryProfile>("summary"),
        clicks_screen<PVMenuStateBeginSession>("workout question"),
        clicks_screen<PVMenuStateChooseWorkout>("workout form"),
        clicks_screen<PVMenuStateChooseWorkoutManager>("planner"),
        clicks_screen<PVMenuStateMusicRoom>("room and music"),
    };
    int stayed = 0;
    for (const ClicksScreen& screen : screens) {
        for (size_t b = 0;; ++b) {
            enter<KqNoScreenState>();
            PVState* state = screen.make();
            machine->ChangeState(state);
            settle();
            const std::vector<WGWidget*> clickable = buttons();
            if (b >= clickable.size()) break;
            const std::string button = clickable[b]->GetName();
            pressat(clickable[b]);
            if (machine->m_pCurrentState != state) continue;
            ++stayed;
            step(CLICKS_NEXTFRAMES);
            EXPECT_NE(manager()->GetIsGUIInputEnabled(), 0) << screen.name << ": a click 0.4 s after " << button << " is lost";
        }
    }
    EXPECT_GT(stayed, 0);
    enter<KqNoScreenState>();
}

} // namespace
