// The check box: a button that toggles between a checked and an unchecked look (sprite and text)
// on each A press.
#pragma once

#include <cstdint>

#include "engine/core/kq_string.h"
#include "framework/wg_button.h"

enum eStateCheckBox { E_UNCHECKED = 0, E_CHECKED = 1 };

struct WGCheckBoxV2Desc : WGButtonDesc {
    int iState = E_UNCHECKED;
    uint16_t* sCheckedLabel = nullptr;
    uint16_t* sUncheckedLabel = nullptr;
    char* sCheckedID = nullptr;
    char* sUncheckedID = nullptr;
    char* sCheckedSpriteName = nullptr;
    char* sUncheckedSpriteName = nullptr;
};

class WGCheckBoxV2 : public WGButton {
public:
    int m_iState;
    uint16_t* m_sCheckedLabel; // not owned
    uint16_t* m_sUncheckedLabel;
    kq_string m_sCheckedID;
    kq_string m_sUncheckedID;
    kq_string m_sCheckedSpriteName;
    kq_string m_sUncheckedSpriteName;

    WGCheckBoxV2() = default;
    ~WGCheckBoxV2() override = default;

    using WGButton::Create;
    // desc is a WGCheckBoxV2Desc.
    virtual int Create(WGButtonDesc* desc);
    virtual void ChangeState(eStateCheckBox state);
    // The user callback of a press sees the state before the toggle.
    int OnEvent(WGEventType event, WGInput::eButtons button) override;
    // Both looks take that sprite; the sprite shown changes at the next state change.
    void ChangeAllSpriteCheck(const char* name);

private:
    void ShowLook(eStateCheckBox state);
};
