// A named query over the exercise tips, narrowed by exercise.
#pragma once

#include <cstdint>

#include "game/PVExerciseTips.h"
#include "game/PVTipRequest.h"

class PVRequestExerciseTips : public PVTipRequest<PVExerciseTips> {
public:
    using PVTipRequest::PVTipRequest;
    uint32_t FilterByExerciseID(uint32_t id);
};
