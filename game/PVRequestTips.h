// A named query over the coach's tips, narrowed by the moment of a workout and by cardio work.
#pragma once

#include <cstdint>

#include "game/PVGameTypes.h"
#include "game/PVTipRequest.h"
#include "game/PVTips.h"

class PVRequestTips : public PVTipRequest<PVTips> {
public:
    using PVTipRequest::PVTipRequest;
    uint32_t FilterByState(eTipState state);
    uint32_t FilterByCardio(uint32_t cardio);
};
