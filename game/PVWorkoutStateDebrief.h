// The workout's last state: the coach congratulates the player and the screens that follow show
// the result, the calories used and the diet advice for the player's goal; the finished blocks go
// into the profile's history, and the workout leaves to the menu or to the meal-plan screen.
#pragma once

#include <cstdint>

#include "game/PVWorkoutState.h"

class PVWorkoutStateDebrief : public PVWorkoutState {
public:
    enum eScreens { SCREEN_RESULTS = 0, SCREEN_ADVICE = 1, SCREEN_MEAL = 2, SCREEN_OUT = 3 };

    static constexpr int TEXT_UNITS = 512; // with the terminator
    // Above this ratio of time moved in step the ending is the good one.
    static constexpr float GOOD_ENDING_RATIO = 0.7f;
    static constexpr float BUTTON_DELAY_SECONDS = 1.0f;
    static constexpr float ANIMATION_SECONDS = 3.5f;

    WGImage* m_pAButton = nullptr;
    WGImage* m_pAButtonBackground1 = nullptr;
    WGImage* m_pAButtonBackground2 = nullptr;
    WGImage* m_pBButton = nullptr;
    WGImage* m_pBButtonBackground1 = nullptr;
    WGImage* m_pBButtonBackground2 = nullptr;
    WGTimer* m_pDelayTimer;
    WGTimer* m_pZoomEndTimer;
    WGTimer* m_pLeaveWorkoutTimer;
    WGTimer* m_pCongratsTimer;
    WGLabel* m_pMealAdvice = nullptr;
    WGLabel* m_pMainScreen = nullptr;
    WGLabel* m_pContinueLabel = nullptr;
    uint16_t m_sCaloriesText[TEXT_UNITS] = {};
    int m_iInitBand = 0;
    eScreens m_eScreen = SCREEN_RESULTS;
    uint8_t m_bEndOfGame = 0;

    PVWorkoutStateDebrief();
    ~PVWorkoutStateDebrief() override;

    void InitState() override;
    void UpdateState() override;
    void EndState() override {}
    void CreateButtons() override {}
    void CreateLogos() override;

    void SaveWorkout();
    void InitScreenMeal();

    static void AnimEndCallback(WGTimer* timer, void* debrief);
    static void EndAnimCongratsCallBack(WGTimer* timer, void* debrief);
    static void LeaveWorkoutCallback(WGTimer* timer, void* debrief);

    // Makes the in-workout meal-plan screen that B leaves to (the menus' one unless a test gives
    // another); without a maker the debrief stays on its meal screen.
    using MealDayStateMaker = PVState* (*)();
    static MealDayStateMaker s_pMakeMealDayState;

private:
    void UpdateResults();
    void UpdateAdvice();
    void UpdateMeal();
    void UpdateOut();
    // Fresh presses and releases of the first player's buttons.
    static bool Pressed(int button);
    static bool Released(int button);
    // The band goes out and the next screen is set up after its first second.
    void LeaveScreen(eScreens next);
    void ChooseEnding();
    // The text's units after what the buffer holds, cut to its size.
    void AppendText(const uint16_t* text);
    void AppendText(const char* text);
    void ShowText();
    void PlayCoach(const char* animation);
    void SlideIn(WGWidget* widget, kq_vector2d from, kq_vector2d to);
};
