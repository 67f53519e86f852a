// The question that follows the creation of a profile: start a workout now?
#pragma once

#include "game/menus/PVMenuStateQuestion.h"

class PVMenuStateBeginSession : public PVMenuStateQuestion {
public:
    PVMenuStateBeginSession();

protected:
    // The workout choice.
    void OnYes() override;
    // The main menu.
    void OnNo() override;
};
