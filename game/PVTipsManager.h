// The coach's tips, each tagged with the moment of a workout it fits and whether it is for cardio
// work: a table read once from its file, queried through named requests.
#pragma once

#include "engine/core/kq_singleton.h"
#include "game/PVRequestTips.h"
#include "game/PVTipTable.h"
#include "game/PVTips.h"

class PVTipsManager : public kq_singleton<PVTipsManager>, public PVTipTable<PVTips, PVRequestTips> {
public:
    PVTipsManager();
    ~PVTipsManager() override = default;

    void Init();
};
