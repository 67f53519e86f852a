// The wizard's question about the player's sporting past: five answers unfolding in a column; the
// answer pressed becomes the profile's answer to question 0, from which its fitness level follows.
#pragma once

#include "game/menus/PVMenuAnswerColumn.h"

class PVMenuStateSports : public PVMenuAnswerColumn {
public:
    // Answers 1 to 5.
    WGButton* m_pSportsButtons[ANSWERS] = {};

    PVMenuStateSports();
    ~PVMenuStateSports() override = default;

    static int OnSports1ButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnSports2ButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnSports3ButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnSports4ButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnSports5ButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);

private:
    // On a press of A the answer is stored and the goal suggestion follows.
    static int Answer(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state, uint8_t answer);
};
