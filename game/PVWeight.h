// A dumbbell: a plain entity of its own class, linked by the workout to a carrier's hand.
#pragma once

#include "framework/wg_entity.h"

class PVWeight : public WGEntity {
public:
    static PVWeight* Create(const char* configFile, const char* unused, int index);
    // Nothing for null.
    static void Release(PVWeight* weight) { delete weight; }

    using WGEntity::WGEntity;
    ~PVWeight() override = default;
};
