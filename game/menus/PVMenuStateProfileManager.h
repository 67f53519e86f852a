// "Manage your profile": consult the current profile's data, change to another profile, or delete
// it behind a Yes/No question drawn over the screen.
#pragma once

#include "framework/wg_button.h"
#include "framework/wg_image.h"
#include "framework/wg_label.h"
#include "game/PVFourCorneredMenuBox.h"
#include "game/PVMenuScreen.h"
#include "game/PVState.h"

class PVMenuStateProfileManager : public PVState, public PVMenuScreen {
public:
    WGButton* m_pReturnButton = nullptr;
    WGButton* m_pResumeButton = nullptr;
    WGButton* m_pModifyButton = nullptr;
    WGButton* m_pDeleteButton = nullptr;
    WGButton* m_pDeleteYesButton = nullptr;
    WGButton* m_pDeleteNoButton = nullptr;
    WGImage* m_pDataImage = nullptr;
    WGImage* m_pChangeImage = nullptr;
    WGImage* m_pDeleteImage = nullptr;
    WGImage* m_pDeleteBackground = nullptr;
    WGImage* m_pExclamationMark = nullptr;
    WGImage* m_pDeleteConfirmationTextBackground = nullptr;
    // The frames of the entries: top, bottom, middle.
    PVFourCorneredMenuBox* m_pWorkoutBackGround[3] = {};
    WGLabel* m_pTitleLabel = nullptr;
    WGLabel* m_pDeleteConfirmationTextLabel = nullptr;

    PVMenuStateProfileManager() = default;
    ~PVMenuStateProfileManager() override = default;

    void CreateButtons() override;
    void CreateLogos() override;
    void InitState() override;
    void UpdateState() override {}
    void EndState() override {}
    // The question's six widgets, shown or hidden together.
    void ShowConfirmation(int visible);
    // The current profile's slot starts afresh and is written at once; slot 3 becomes current with
    // the deleted profile's language.
    void DeleteCurrentProfile();

    static int OnReturnButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnDataProfileButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                           void* state);
    static int OnChangeProfileButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                             void* state);
    static int OnDeleteProfileButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                             void* state);
    static int OnDeleteNoButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnDeleteYesButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
};
