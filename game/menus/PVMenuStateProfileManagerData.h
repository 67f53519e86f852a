// The second page of the profile management: the current profile's summary, its workout history
// and its meal plans, and Back to the profile manager.
#pragma once

#include "framework/wg_button.h"
#include "framework/wg_image.h"
#include "framework/wg_label.h"
#include "game/PVFourCorneredMenuBox.h"
#include "game/PVMenuScreen.h"
#include "game/PVState.h"

class PVMenuStateProfileManagerData : public PVState, public PVMenuScreen {
public:
    WGButton* m_pReturnButton = nullptr;
    WGButton* m_pResumeButton = nullptr;
    WGButton* m_pHistoryButton = nullptr;
    WGButton* m_pMealButton = nullptr;
    WGImage* m_pResumeImage = nullptr;
    WGImage* m_pHistoryImage = nullptr;
    WGImage* m_pMealImage = nullptr;
    // The frames of the entries: top, bottom, middle.
    PVFourCorneredMenuBox* m_pWorkoutBackGround[3] = {};
    WGLabel* m_pTitleLabel = nullptr;

    PVMenuStateProfileManagerData() = default;
    ~PVMenuStateProfileManagerData() override = default;

    void CreateButtons() override;
    void CreateLogos() override;
    void InitState() override;
    void UpdateState() override {}
    void EndState() override {}

    static int OnReturnButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnResumeProfilButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                            void* state);
    static int OnHistoryProfileButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                              void* state);
    static int OnMealProfilButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
};
