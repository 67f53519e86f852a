/*
 * Maps enum values to the ids of the texts that name them, through one constant table per list of
 * ids, indexed by the value. The methods share one lookup, which answers a value outside its table
 * with the generic id, so callers get a string literal and never null.
 */
#include "game/PVIDGeterLOL.h"

namespace {

constexpr const char* PV_GENERICID = "GENERIC0";

// N is deduced from the array, so each table's length is its own bound.
template <size_t N>
const char* pv_idgeter_lookup(const char* const (&ids)[N], int value)
{
    return value >= 0 && static_cast<size_t>(value) < N ? ids[value] : PV_GENERICID;
}

} // namespace

const char* PVIDGeterLOL::GetIDFromEnumExerciseType(eExerciseType type, int16_t shortForm)
{
    static constexpr const char* longForms[] = {"TYPEEXERCISE1", "TYPEEXERCISE2"};
    static constexpr const char* shortForms[] = {"TYPEEXERCISE3", "TYPEEXERCISE4"};
    // Types from 2 up, such as EXERCISE_TYPE_PAUSE, give GENERIC0. Both arrays must keep the same
    // length: otherwise the conditional yields a plain pointer, from which the lookup cannot
    // deduce N.
    return pv_idgeter_lookup(shortForm == 1 ? shortForms : longForms, type);
}

const char* PVIDGeterLOL::GetIDFromEnumLevel(eLevel level)
{
    static constexpr const char* ids[] = {"LEVELEXERCISE1", "LEVELEXERCISE2", "LEVELEXERCISE3"};
    return pv_idgeter_lookup(ids, level);
}

const char* PVIDGeterLOL::GetIDFromEnumMuscleGroup(eMuscleGroup group)
{
    // The ids' numbers do not follow the enumeration: oblique and pectoral are swapped.
    static constexpr const char* ids[] = {"MUSCGRP1", "MUSCGRP2", "MUSCGRP4", "MUSCGRP3",
                                          "MUSCGRP5", "MUSCGRP6", "MUSCGRP7"};
    // MUSCLE_GROUP_NONE, 8, lies past the seven entries and gives GENERIC0.
    return pv_idgeter_lookup(ids, group);
}

const char* PVIDGeterLOL::GetIDFromGoal(eGoalType goal)
{
    static constexpr const char* ids[] = {"GOALTYP1", "GOALTYP2", "GOALTYP3", "GOALTYP4", "GOALTYP5"};
    return pv_idgeter_lookup(ids, goal);
}

const char* PVIDGeterLOL::GetMonthIDFromMonthDate(WGDate::eMonth month)
{
    static constexpr const char* ids[] = {"PV_JANUARY",   "PV_FEBRUARY", "PV_MARCH",    "PV_APRIL",
                                          "PV_MAY",       "PV_JUNE",     "PV_JULY",     "PV_AUGUST",
                                          "PV_SEPTEMBER", "PV_OCTOBER",  "PV_NOVEMBER", "PV_DECEMBER"};
    return pv_idgeter_lookup(ids, month);
}
