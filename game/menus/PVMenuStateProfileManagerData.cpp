/*
 * Builds a menu page with three entries and a Back button, and turns a press on any of them into a
 * change of state. One constant table per entry feeds two helpers, the first making its button and
 * the second its icon, so place, text and picture stay together. InitState creates the screen, and
 * the buttons carry the page itself as callback state, through which the static callbacks find it
 * again. Nothing here reads or writes the profile.
 */
#include "game/menus/PVMenuStateProfileManagerData.h"

#include "framework/wg_subtitle.h"
#include "game/menus/PVMenuProfileList.h"
#include "game/menus/PVMenuStateHistory.h"
#include "game/menus/PVMenuStateProfileManager.h"
#include "game/menus/PVMenuStateShowMealDay.h"
#include "game/menus/PVMenuStateSummaryProfile.h"

namespace {

// Handed to the creation helpers together with a line number, so that a failure can name this
// state; it is the header's name, not that of the source.
constexpr const char* DATA_FILE = "PVMenuStateProfileManagerData.h";
const tprofileentry DATA_SUMMARY = {{"SeeButton", 26.8f, 85.6f, 0, 202.85f, 29.3f},
                                    "GESPROF8",
                                    {"ResumeImage", 54, 91.2f, 0, 10.6f, 20},
                                    "ResumeProfileManager"};
const tprofileentry DATA_HISTORY = {{"HistoryButton", 26.8f, 132.8f, 0, 202.85f, 29.3f},
                                    "GESPROF11",
                                    {"ChangeImage", 51.6f, 138.4f, 0, 16, 20},
                                    "HistoryProfileManager"};
const tprofileentry DATA_MEAL = {{"MealButton", 26.8f, 180, 0, 202.85f, 29.3f},
                                 "GESPROF9",
                                 {"DeleteImage", 51.2f, 185.6f, 0, 18.3f, 20},
                                 "MealProfileManager"};

// The pointer must have been passed as a PVMenuStateProfileManagerData*. With two base classes, a
// pointer to one of the bases may hold another address, which this cast from void* could not
// correct.
PVMenuStateProfileManagerData* data_state(void* state) { return static_cast<PVMenuStateProfileManagerData*>(state); }

} // namespace

void PVMenuStateProfileManagerData::CreateButtons()
{
    // The two sprite names are set after menu_returndesc so that they replace whatever it filled
    // in.
    WGButtonDesc back = menu_returndesc(0, "GENERIC1", "MenuBack");
    back.sActivatedSpriteName.copy("SmallButtonUnfocused");
    back.sDisabledSpriteName.copy("SmallButtonFocused");
    m_pReturnButton = menu_addbutton(this, &back, OnReturnButtonCallBack, this, "profile button", DATA_FILE, __LINE__);
    m_pResumeButton = profilelist_addentry(this, DATA_SUMMARY, OnResumeProfilButtonCallBack, this, DATA_FILE);
    m_pHistoryButton = profilelist_addentry(this, DATA_HISTORY, OnHistoryProfileButtonCallBack, this, DATA_FILE);
    m_pMealButton = profilelist_addentry(this, DATA_MEAL, OnMealProfilButtonCallBack, this, DATA_FILE);
    m_pResumeImage = profilelist_addicon(this, DATA_SUMMARY, DATA_FILE);
    m_pHistoryImage = profilelist_addicon(this, DATA_HISTORY, DATA_FILE);
    m_pMealImage = profilelist_addicon(this, DATA_MEAL, DATA_FILE);
}

void PVMenuStateProfileManagerData::CreateLogos()
{
    m_pTitleLabel = profilelist_addtitle(this, DATA_FILE);
    profilelist_addframes(this, m_pWorkoutBackGround, DATA_FILE);
}

// The screen comes first, because the slide takes m_pReturnButton, which stays null until
// CreateButtons has run.
void PVMenuStateProfileManagerData::InitState()
{
    PVMenuScreenDesc desc;
    desc.sName.copy("MenuProfileManagerDataScreen");
    desc.bDefaultBackground = 1;
    Create(&desc);
    menu_slidereturn(this, m_pReturnButton)->Start();
    ShowInfoBar(WGSubTitle::getsingleton()->GetUnicodeFromID("GESPROF10"));
}

int PVMenuStateProfileManagerData::OnReturnButtonCallBack(WGWidget* widget, WGEventType event,
                                                          WGInput::eButtons button, void* state)
{
    if (menu_buttonevent(widget, event, button) == MENU_EVENT_PRESS_A)
        menu_changestate(data_state(state), new PVMenuStateProfileManager());
    return 1;
}

// The profile summary leads on from here once it is built.
int PVMenuStateProfileManagerData::OnResumeProfilButtonCallBack(WGWidget* widget, WGEventType event,
                                                                WGInput::eButtons button, void* state)
{
    // The entries go through profilelist_pressed, which also gets the entry's icon, while Back
    // tests the button event directly.
    if (profilelist_pressed(widget, event, button, data_state(state)->m_pResumeImage))
        menu_changestate(data_state(state), new PVMenuStateSummaryProfile());
    return 1;
}

int PVMenuStateProfileManagerData::OnHistoryProfileButtonCallBack(WGWidget* widget, WGEventType event,
                                                                  WGInput::eButtons button, void* state)
{
    if (profilelist_pressed(widget, event, button, data_state(state)->m_pHistoryImage))
        menu_changestate(data_state(state), new PVMenuStateHistory());
    return 1;
}

int PVMenuStateProfileManagerData::OnMealProfilButtonCallBack(WGWidget* widget, WGEventType event,
                                                              WGInput::eButtons button, void* state)
{
    if (profilelist_pressed(widget, event, button, data_state(state)->m_pMealImage))
        menu_changestate(data_state(state), new PVMenuStateShowMealDay());
    return 1;
}
