// The screen shown while the four player profiles are read from or written to the console's flash
// memory: the message stays on screen while the blocking operation runs, then the menus go on to
// the screen the caller chose, or a flash error is shown with the one button that leads to its
// remedy (the console's data management, or writing the profiles again).
#pragma once

#include "framework/wg_button.h"
#include "framework/wg_label.h"
#include "framework/wg_timer.h"
#include "game/PVFourCorneredMenuBox.h"
#include "game/PVMenuScreen.h"
#include "game/PVState.h"

enum eLoadSaveType : int {
    LOADSAVE_DEFAUT = 0,
    LOADSAVE_FIRST_LOAD = 1,
    LOADSAVE_MODIFY_PROFILE_THEN_BEGIN_SESSION = 2,
    LOADSAVE_MODIFY_PROFILE_THEN_GO_TO_PROFILE_MANAGER = 3,
    LOADSAVE_UPDATE_PROFILE = 4,
    LOADSAVE_COUNT = 5,
};

class PVMenuStateMemory : public PVState, public PVMenuScreen {
public:
    WGLabel* m_pMemoryLabel = nullptr;
    WGButton* m_pMemoryButton = nullptr;
    PVFourCorneredMenuBox* m_pMemoryBackGround = nullptr;
    // 3 s after a message is shown the outcome is examined.
    WGTimer* m_pPopupTimer = nullptr;
    // 1: the operation to schedule is a save, 0: a load.
    int m_iMustSave = 0;
    // 1 until the screen has been rendered once.
    int m_iFirstUpdate = 1;
    // Set by that first render, cleared when the operation is scheduled.
    int m_iFirstRender = 0;
    eLoadSaveType m_eLoadSaveType = LOADSAVE_DEFAUT;
    WGTimer* m_pBeforeLoadTimer = nullptr;
    WGTimer* m_pBeforeSaveTimer = nullptr;
    // 1 once the scheduled load or save has run; the outcome is not examined before.
    int m_iOperationDone = 0;
    // 1 when the last operation run was a save.
    int m_iLastOperationWasSave = 0;

    // Builds the screen at once: it is current while the caller still holds the state.
    PVMenuStateMemory();
    ~PVMenuStateMemory() override;

    void CreateButtons() override;
    void InitState() override;
    void UpdateState() override;
    void EndState() override {}
    int Render() override;
    void DisplayMemoryScreen(const char* textId, const char* buttonId);

    static void EndPopupTimerCallback(WGTimer* timer, void* state);
    static void EndBeforeLoadTimerCallback(WGTimer* timer, void* state);
    static void EndBeforeSaveTimerCallback(WGTimer* timer, void* state);
    static int SaveButtonCallback(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);

private:
    // The operation's outcome starts clean, so an older failure is not shown after a good load.
    void RunOperation(bool save);
    void ContinueAfterSuccess();
    void Remedy();
};
