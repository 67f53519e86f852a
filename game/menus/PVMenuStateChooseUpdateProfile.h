// The question asked when the player picks a slot that already holds a profile: update it (the
// wizard from the name entry on) or see its workout history.
#pragma once

#include "game/menus/PVMenuStateQuestion.h"

class PVMenuStateChooseUpdateProfile : public PVMenuStateQuestion {
public:
    PVMenuStateChooseUpdateProfile();

protected:
    // The name entry.
    void OnYes() override;
    // The history, whose Back then asks the resume question.
    void OnNo() override;
};
