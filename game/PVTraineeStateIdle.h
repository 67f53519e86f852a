// The trainee's only state: it starts the idle animation when it begins.
#pragma once

#include "game/PVState.h"

class PVTraineeStateIdle : public PVState {
public:
    void InitState() override;
    void UpdateState() override {}
    void EndState() override {}
};
