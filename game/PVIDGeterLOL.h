// The localisation ids of the names of the game's enumerations: exercise types, levels, muscle
// groups, goals and months. A value outside a table gives "GENERIC0", a text of one blank.
#pragma once

#include "engine/core/kq_singleton.h"
#include "framework/wg_date.h"
#include "game/PVGameTypes.h"

class PVIDGeterLOL : public kq_singleton<PVIDGeterLOL> {
public:
    ~PVIDGeterLOL() override = default;

    // The short form when shortForm is exactly 1.
    const char* GetIDFromEnumExerciseType(eExerciseType type, int16_t shortForm);
    const char* GetIDFromEnumLevel(eLevel level);
    const char* GetIDFromEnumMuscleGroup(eMuscleGroup group);
    const char* GetIDFromGoal(eGoalType goal);
    const char* GetMonthIDFromMonthDate(WGDate::eMonth month);
};
