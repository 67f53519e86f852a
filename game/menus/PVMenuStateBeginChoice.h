// The main menu: four quarter buttons around an emblem that shows the hovered choice (workout,
// profiles, options, encyclopedia), the logo, the current player's name, the coach and the
// current player's trainee standing in the scene.
#pragma once

#include "framework/wg_button.h"
#include "framework/wg_image.h"
#include "game/PVMenuScreen.h"
#include "game/PVState.h"

class PVTrainee;

class PVMenuStateBeginChoice : public PVState, public PVMenuScreen {
public:
    WGButton* m_pProfileButton = nullptr;
    WGButton* m_pWorkoutButton = nullptr;
    WGButton* m_pEncyclopediaButton = nullptr;
    WGButton* m_pOptionButton = nullptr;
    WGImage* m_pLogo = nullptr;
    WGImage* m_pCircleBackground = nullptr;
    WGImage* m_pCircleHighlight = nullptr;
    // The menu's trainee of the current avatar, not owned.
    PVTrainee* m_pTrainee = nullptr;

    PVMenuStateBeginChoice() = default;
    ~PVMenuStateBeginChoice() override = default;

    void CreateButtons() override;
    void CreateLogos() override;
    void InitState() override;
    void UpdateState() override {}
    void EndState() override;
    void ChooseCurrentTrainee();

    static int OnWorkoutButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnProfileButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnOptionButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnEncyclopediaButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                            void* state);

private:
    enum eEmblem { EMBLEM_WORKOUT, EMBLEM_PROFILE, EMBLEM_OPTION, EMBLEM_ENCYCLOPEDIA };
    // The highlight takes the hovered button's sprite, place and size.
    void Highlight(eEmblem emblem);
    // The protocol of the four buttons: their hover highlights the emblem; true on a press of A.
    static bool Pressed(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state, eEmblem emblem);
};
