// The trainee's only state: it starts the idle animation when it begins. Like the menu's states it
// lives on the game's heap, which a run ended by the power button leaves as it is.
#pragma once

#include "framework/wg_alloc.h"
#include "game/PVState.h"

class PVTraineeStateIdle : public PVState, public WGHeapObject {
public:
    void InitState() override;
    void UpdateState() override {}
    void EndState() override {}
};
