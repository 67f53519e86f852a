// The language choice: seven flags, a frame around the chosen one, a flag under the pointer grown a
// little. Validate stores the language in the current profile and switches every text at once;
// Back leaves without change. Both return to the options menu, whose Back saves the profile.
#pragma once

#include "framework/wg_app.h"
#include "framework/wg_button.h"
#include "framework/wg_label.h"
#include "game/PVMenuScreen.h"
#include "game/PVState.h"

class PVMenuStateOptionLanguage : public PVState, public PVMenuScreen {
public:
    WGButton* m_pReturnButton = nullptr;
    WGButton* m_pValidateButton = nullptr;
    // By language; null for the languages without a flag (Swedish, Danish, Norwegian).
    WGButton* m_pLanguageButtons[WGApp::LANGUAGE_COUNT] = {};
    WGButton* m_pContourUp = nullptr;
    WGButton* m_pContourDown = nullptr;
    WGButton* m_pContourMiddle = nullptr;
    WGLabel* m_pTitleLabel = nullptr;
    // 1 once the pointer has entered a flag.
    int m_iFlagEntered = 0;
    WGApp::eLanguage m_eSelectedLanguage = WGApp::FRENCH;
    // 1 until the first time the pointer enters or leaves a flag.
    int m_iNoFlagEventYet = 0;

    void CreateButtons() override;
    void CreateLogos() override;
    void InitState() override;
    void InitMove();
    void UpdateState() override {}
    void EndState() override {}

    // The flag of a language; null for one without a flag or outside the table.
    WGButton* FlagOf(int language) const;
    // Lays the three pieces of the frame around the flag as it stands now.
    void LayFrame(const WGButton* flag);

    static int OnLanguageButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnReturnButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnValidateButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);

private:
    void Enter(WGButton* flag);
    void Leave(WGButton* flag);
    void Choose(WGButton* flag, WGApp::eLanguage language);
    void Validate();
};
