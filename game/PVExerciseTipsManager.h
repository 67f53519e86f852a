// The exercise tips, each tagged with the id of its exercise: a table read once from its file,
// queried through named requests.
#pragma once

#include "engine/core/kq_singleton.h"
#include "game/PVExerciseTips.h"
#include "game/PVRequestExerciseTips.h"
#include "game/PVTipTable.h"

class PVExerciseTipsManager : public kq_singleton<PVExerciseTipsManager>,
                              public PVTipTable<PVExerciseTips, PVRequestExerciseTips> {
public:
    PVExerciseTipsManager();
    ~PVExerciseTipsManager() override = default;

    void Init();
};
