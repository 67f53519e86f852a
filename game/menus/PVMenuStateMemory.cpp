/*
 * Carries out a load or save of the profiles behind a message, then moves on or reports the
 * failure. InitState shows the message and starts the popup timer; once the message has been
 * rendered, UpdateState starts a short timer whose callback runs the operation. The popup's end
 * reads the result from the profile manager's m_eLastSaveState. Success goes to
 * ContinueAfterSuccess, while a failure shows a text and a button that leads to Remedy, which for
 * corrupt data arms the same sequence again as a save.
 */
#include "game/menus/PVMenuStateMemory.h"

#include "engine/kernel/kq_driver.h"
#include "game/PVProfileManager.h"
#include "game/PVSessionManager.h"
#include "game/menus/PVMenuLayout.h"
#include "game/menus/PVMenuStateBeginChoice.h"
#include "game/menus/PVMenuStateBeginSession.h"
#include "game/menus/PVMenuStateProfileManagerData.h"
#include "game/menus/PVMenuStateWelcome.h"

namespace {

constexpr const char* MEMORY_FILE = "PVMenuStateMemory.h";
// Also the least time the message stays up after a quick operation, since only the popup's end
// calls ContinueAfterSuccess.
constexpr float MEMORY_POPUP_SECONDS = 3.0f;
constexpr float MEMORY_BEFORE_SECONDS = 0.5f;
constexpr float MEMORY_BOX_MARGIN = 30.0f;
constexpr float MEMORY_BUTTON_MARGIN = 15.0f;
constexpr float MEMORY_BUTTON_Y = 200.0f;
constexpr float MEMORY_GUI_SIZE = 256.0f;
// The console's data management screen, from which the game does not come back.
constexpr int MEMORY_EXT_DATAMANAGER = 76;

const tmenuplace MEMORY_LABEL = {"MemoryText", 0, 0, 0, 140, 100.2f};
const tmenuplace MEMORY_BOX = {"MemoryBackGround", 0, 0, 3, 170, 130.2f};
const tmenuplace MEMORY_BUTTON = {"MemoryButton", 19.6f, 103, 0, 85.6f, 22.5f};

// The caller owns the timer. The end callback gets state back as a raw pointer, so a timer must
// not outlive its screen; the destructor deletes all three.
WGTimer* memory_timer(float seconds, WGTimerCallback end, void* state)
{
    auto* timer = new WGTimer();
    timer->Init(seconds, 0, 1, "", 0, nullptr, nullptr, end, state);
    return timer;
}

PVMenuStateMemory* memory_state(void* state) { return static_cast<PVMenuStateMemory*>(state); }

} // namespace

PVMenuStateMemory::PVMenuStateMemory()
{
    PVMenuScreenDesc desc;
    desc.sName.copy("MenuMemory");
    desc.bDefaultBackground = 1;
    // The screen is built here and not in InitState, because Remedy calls InitState again for a
    // retry.
    Create(&desc);
    m_pPopupTimer = memory_timer(MEMORY_POPUP_SECONDS, EndPopupTimerCallback, this);
    m_pBeforeLoadTimer = memory_timer(MEMORY_BEFORE_SECONDS, EndBeforeLoadTimerCallback, this);
    m_pBeforeSaveTimer = memory_timer(MEMORY_BEFORE_SECONDS, EndBeforeSaveTimerCallback, this);
}

PVMenuStateMemory::~PVMenuStateMemory()
{
    delete m_pPopupTimer;
    delete m_pBeforeLoadTimer;
    delete m_pBeforeSaveTimer;
}

void PVMenuStateMemory::CreateButtons()
{
    WGLabelDesc label = menu_labeldesc(MEMORY_LABEL, kq_vector2d(15.0f, 15.0f), "ACCESMEM", s_MessageFontColor);
    label.eAlignment = ALIGN_CENTER;
    label.iMultiline = 1;
    label.iShadow = 0;
    m_pMemoryLabel = menu_addwidget<WGLabel>(this, &label, "MemoryLabel !", MEMORY_FILE, __LINE__);

    WGWidgetDesc box;
    menu_fillwidget(box, MEMORY_BOX, MENU_WHITE);
    m_pMemoryBackGround =
        menu_addwidget<PVFourCorneredMenuBox>(this, &box, "MemoryBackGround !", MEMORY_FILE, __LINE__);

    WGButtonDesc button = menu_buttondesc(MENU_LOOK_LONG, MEMORY_BUTTON, "NAND_OP1");
    button.vFontSize = kq_vector2d(11.0f, 14.0f);
    button.oTextColor = MENU_WHITE;
    m_pMemoryButton = menu_addwidget<WGButton>(this, &button, "MemoryButton !", MEMORY_FILE, __LINE__);
    m_pMemoryButton->SetWidgetCallBack(SaveButtonCallback, this);
}

void PVMenuStateMemory::InitState()
{
    if (m_pCurrentPlayerLabel != nullptr) m_pCurrentPlayerLabel->SetVisible(0);
    if (m_pCurrentPlayerBackground1 != nullptr) m_pCurrentPlayerBackground1->SetVisible(0);
    if (m_pCurrentPlayerBackground2 != nullptr) m_pCurrentPlayerBackground2->SetVisible(0);
    DisplayMemoryScreen("ACCESMEM", nullptr);
}

void PVMenuStateMemory::DisplayMemoryScreen(const char* textId, const char* buttonId)
{
    m_pMemoryBackGround->SetVisible(1);
    m_pMemoryLabel->SetTextFromID(textId, 1, 0, -1.0f);
    m_pMemoryLabel->AdaptWidthAndHeight();
    m_pMemoryLabel->HCenterTo(0.0f, MEMORY_GUI_SIZE);
    m_pMemoryLabel->VCenterTo(0.0f, MEMORY_GUI_SIZE);
    // Measured only after the label has taken its new text and size. The margin is the total for
    // both sides: a label of 140 by 40 gets a box of 170 by 70, which is then centred on it.
    m_pMemoryBackGround->Resize(kq_vector2d(m_pMemoryLabel->GetWidth() + MEMORY_BOX_MARGIN,
                                            m_pMemoryLabel->GetHeight() + MEMORY_BOX_MARGIN));
    m_pMemoryBackGround->HCenterTo(m_pMemoryLabel);
    m_pMemoryBackGround->VCenterTo(m_pMemoryLabel);
    if (buttonId != nullptr) {
        m_pMemoryButton->SetTextFromID(buttonId);
        m_pMemoryButton->SetVisible(1);
        m_pMemoryButton->MoveTo(0.0f, MEMORY_BUTTON_Y);
        WGLabel* text = m_pMemoryButton->GetLabelWidget();
        m_pMemoryButton->Resize(kq_vector2d(text->GetWidth() + MEMORY_BUTTON_MARGIN,
                                            text->GetHeight() + MEMORY_BUTTON_MARGIN));
        // Centred last, because the place depends on the width just set from the button's own
        // text; the x of 0 given to MoveTo is only provisional.
        m_pMemoryButton->HCenterTo(0.0f, MEMORY_GUI_SIZE);
    } else {
        m_pMemoryButton->SetVisible(0);
    }
    // Failure messages restart the popup too, so while a failure stands its end callback keeps
    // coming back and shows the same message again.
    m_pPopupTimer->Restart();
}

int PVMenuStateMemory::Render()
{
    const int rendered = PVMenuScreen::Render();
    // Set only after the screen has been drawn, so that UpdateState can't start the operation
    // before the message has been rendered once.
    if (m_iFirstUpdate == 1) {
        m_iFirstRender = 1;
        m_iFirstUpdate = 0;
    }
    return rendered;
}

void PVMenuStateMemory::UpdateState()
{
    // Passes once for each time Render raises the flag, which is lowered again at the end;
    // otherwise the timer would be restarted on every update and not run out.
    if (m_iFirstRender != 1) return;
    if (m_eLoadSaveType == LOADSAVE_FIRST_LOAD) PVProfileManager::getsingleton()->Init();
    if (m_iMustSave != 0) {
        m_pBeforeSaveTimer->Restart();
        m_iMustSave = 0;
    } else {
        m_pBeforeLoadTimer->Restart();
    }
    m_iFirstRender = 0;
}

void PVMenuStateMemory::RunOperation(bool save)
{
    PVProfileManager* profiles = PVProfileManager::getsingleton();
    // Reset before the call, so that a failure left from an earlier attempt is not taken for this
    // one's result.
    profiles->m_eLastSaveState = SAVE_STATE_GROOVY;
    if (save)
        profiles->SaveProfiles();
    else
        profiles->LoadProfiles();
    m_iLastOperationWasSave = save ? 1 : 0;
    // Set after the call has returned; until then EndPopupTimerCallback does not look at the
    // result.
    m_iOperationDone = 1;
}

void PVMenuStateMemory::EndBeforeLoadTimerCallback(WGTimer*, void* state) { memory_state(state)->RunOperation(false); }

void PVMenuStateMemory::EndBeforeSaveTimerCallback(WGTimer*, void* state) { memory_state(state)->RunOperation(true); }

void PVMenuStateMemory::EndPopupTimerCallback(WGTimer*, void* state)
{
    PVMenuStateMemory* memory = memory_state(state);
    // A long frame can end the popup before the operation: wait for it.
    if (memory->m_iOperationDone == 0) {
        memory->m_pPopupTimer->Restart();
        return;
    }
    switch (PVProfileManager::getsingleton()->m_eLastSaveState) {
    case SAVE_STATE_GROOVY: memory->ContinueAfterSuccess(); break;
    case SAVE_STATE_NO_BLOCS: memory->DisplayMemoryScreen("NAND_02", "NAND_OP1"); break;
    case SAVE_STATE_NO_INODES: memory->DisplayMemoryScreen("NAND_03", "NAND_OP1"); break;
    case SAVE_CURRUPTED: memory->DisplayMemoryScreen("NAND_07", "NAND_OP2"); break;
    }
}

void PVMenuStateMemory::ContinueAfterSuccess()
{
    // The two modify cases go straight to their screens and leave the profile manager's
    // destination flags unread.
    if (m_eLoadSaveType == LOADSAVE_MODIFY_PROFILE_THEN_BEGIN_SESSION) {
        menu_changestate(this, new PVMenuStateBeginSession());
        return;
    }
    if (m_eLoadSaveType == LOADSAVE_MODIFY_PROFILE_THEN_GO_TO_PROFILE_MANAGER) {
        menu_changestate(this, new PVMenuStateProfileManagerData());
        return;
    }
    if (m_eLoadSaveType != LOADSAVE_FIRST_LOAD && m_eLoadSaveType != LOADSAVE_UPDATE_PROFILE) {
        // The profile screens that follow a modified profile lead on from here once they are built.
        return;
    }
    PVProfileManager* profiles = PVProfileManager::getsingleton();
    // The first flag set wins and only that one is cleared, so the order of these tests is the
    // priority. With none set, the welcome screen follows.
    if (profiles->GetToEncyclopedia() != 0) {
        menu_changestate(this, new PVMenuStateBeginChoice());
        profiles->SetToEncyclopedia(0);
    } else if (profiles->GetToWorkout() != 0) {
        PVSessionManager::getsingleton()->DeleteAllSequences();
        profiles->SetToWorkout(0);
        menu_changestate(this, new PVMenuStateBeginChoice());
    } else if (profiles->GetToMainMenu() != 0) {
        profiles->SetToMainMenu(0);
        menu_changestate(this, new PVMenuStateBeginChoice());
    } else {
        menu_changestate(this, new PVMenuStateWelcome());
    }
}

int PVMenuStateMemory::SaveButtonCallback(WGWidget*, WGEventType event, WGInput::eButtons button, void* state)
{
    // Reacts to the moment A goes down, so holding the button does not repeat the remedy.
    if (event == E_EVENT_BUTTON_JUST_PRESSED && button == WGInput::BUTTON_A) memory_state(state)->Remedy();
    return 1;
}

void PVMenuStateMemory::Remedy()
{
    PVProfileManager* profiles = PVProfileManager::getsingleton();
    switch (profiles->m_eLastSaveState) {
    case SAVE_STATE_NO_BLOCS:
    case SAVE_STATE_NO_INODES: kq_driver_extrun(MEMORY_EXT_DATAMANAGER); break;
    case SAVE_CURRUPTED:
        // After a failed save the records in memory are the player's own and are written again;
        // after a failed load they are defaults already.
        if (m_iLastOperationWasSave == 0) profiles->InitAllProfiles();
        // Puts the access message back, hides the button and restarts the popup, as on the first
        // showing.
        InitState();
        m_iFirstUpdate = 1;
        // The retry is a save even after a failed load, in which case the freshly reset records
        // are what gets written.
        m_iMustSave = 1;
        // The corrupt state stands until RunOperation resets it; with this at 0 a popup that ends
        // early waits instead of showing the old failure again.
        m_iOperationDone = 0;
        break;
    case SAVE_STATE_GROOVY: break;
    }
}
