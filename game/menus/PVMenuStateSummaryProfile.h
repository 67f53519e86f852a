// The profile summary: the current profile's name, sex, age, size, weight and goal beside the
// player's 3D trainee. It closes the wizard (Create marks a new profile used and saves, then asks
// whether to start a workout) and reviews a profile in use (Back saves and returns to its data).
#pragma once

#include <cstdint>

#include "framework/wg_button.h"
#include "framework/wg_label.h"
#include "game/PVFourCorneredMenuBox.h"
#include "game/PVMenuScreen.h"
#include "game/PVState.h"

class PVTrainee;

class PVMenuStateSummaryProfile : public PVState, public PVMenuScreen {
public:
    static constexpr int TEXT_UNITS = 16;

    WGButton* m_pModifyButton = nullptr;
    // Create for a profile not in use yet, Back for one in use.
    WGButton* m_pCreateButton = nullptr;
    PVFourCorneredMenuBox* m_pProfileBackGround = nullptr;
    PVFourCorneredMenuBox* m_pGoalBackGround = nullptr;
    WGLabel* m_pNameLabel = nullptr;
    WGLabel* m_pGenderLabel = nullptr;
    WGLabel* m_pAgeLabel = nullptr;
    WGLabel* m_pSizeLabel = nullptr;
    WGLabel* m_pWeightLabel = nullptr;
    WGLabel* m_pObjectiveLabel = nullptr;
    WGLabel* m_pNameField = nullptr;
    WGLabel* m_pAgeField = nullptr;
    uint16_t m_sAgeText[TEXT_UNITS] = {};
    WGLabel* m_pSizeField = nullptr;
    uint16_t m_sSizeText[TEXT_UNITS] = {};
    WGLabel* m_pWeightField = nullptr;
    uint16_t m_sWeightText[TEXT_UNITS] = {};
    WGLabel* m_pObjectiveField = nullptr;
    WGLabel* m_pGenderField = nullptr;
    WGLabel* m_pTitleLabel = nullptr;
    // The menu's trainee of the avatar, not owned.
    PVTrainee* m_pTrainee = nullptr;

    PVMenuStateSummaryProfile() = default;
    ~PVMenuStateSummaryProfile() override = default;

    void CreateButtons() override;
    void CreateLogos() override;
    void InitState() override;
    void UpdateState() override {}
    void EndState() override;
    void ChooseModel();

    static int OnModifyButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnCreateButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);

    // A height in metres as shown: whole centimetres below one metre ("92 cm"), else metres with a
    // decimal comma ("1,75 m"); written into text, terminated.
    static void FormatSize(float metres, uint16_t (&text)[TEXT_UNITS]);

private:
    // A value label right of its caption, at the caption's text width plus the gap.
    WGLabel* AddField(const char* name, WGLabel* caption, float gap, float width, float height, const char* textId,
                      uint16_t* text, const char* words);
    // Every profile remembers the current one; a new profile becomes used; the save follows.
    void SaveProfile();
};
