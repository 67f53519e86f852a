// A yes/no question put to the player beside the 3D coach. The resume question and the
// update-profile question differ only in their text, its place and where Yes and No lead.
#pragma once

#include "framework/wg_button.h"
#include "framework/wg_label.h"
#include "game/PVMenuScreen.h"
#include "game/PVState.h"

// What sets one question apart from the other.
struct tmenuquestion {
    const char* screenName;
    const char* textId;
    float x;
    float width;
    // The header file of the state, named by its creation failures.
    const char* file;
};

class PVMenuStateQuestion : public PVState, public PVMenuScreen {
public:
    WGButton* m_pReturnButton = nullptr;   // No
    WGButton* m_pValidateButton = nullptr; // Yes
    WGLabel* m_pMainTextLabel = nullptr;

    explicit PVMenuStateQuestion(const tmenuquestion& question) : m_oQuestion(question) {}
    ~PVMenuStateQuestion() override = default;

    void CreateButtons() override;
    void CreateLogos() override;
    void InitState() override;
    void UpdateState() override {}
    void EndState() override;

    static int OnReturnButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnValidateButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);

protected:
    virtual void OnYes() = 0;
    virtual void OnNo() = 0;

private:
    const tmenuquestion& m_oQuestion;
};
