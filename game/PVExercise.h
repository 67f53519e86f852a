// One exercise the coach can demonstrate, as the exercise file describes it.
#pragma once

#include <cstdint>

#include "engine/core/kq_str.h"
#include "engine/core/kq_string.h"
#include "framework/wg_alloc.h"
#include "game/PVGameTypes.h"

// Carries one exercise's row as independent fields behind plain setters, which store what they are
// given without a range check. The loader calls Init first, since it overwrites the id and texts,
// then fills the fields from the file and hands the object to the manager's table, which owns it.
// From then on requests share pointers to the same object and choose by its muscle group, type,
// warm-up flag and used mark.
class PVExercise : public WGHeapObject {
public:
    PVExercise();

    // The record at `index` of the file: everything cleared, the id set to the index.
    void Init(uint32_t index);

    uint32_t GetID() const { return m_iID; }
    // Replaces the index stored by Init with the file's "Number", so an id need not equal the
    // position in the table. AddExercise compares ids and throws on a repeat, so the id has to be
    // set before the exercise is added.
    void SetID(uint32_t id) { m_iID = id; }
    kq_string GetNameID() const { return m_sNameID; }
    void SetNameID(const kq_string& id) { m_sNameID.copy(id); }
    kq_string GetDescriptionID() const { return m_sDescriptionID; }
    void SetDescription(const kq_string& id) { m_sDescriptionID.copy(id); }
    const char* GetAnimationFile() const { return m_sAnimationFile; }
    void SetAnimationFile(const char* name) { kq_str_copy(m_sAnimationFile, name); }
    eMuscleGroup GetMuscleGroup() const { return m_eMuscleGroup; }
    void SetMuscleGroup(eMuscleGroup group) { m_eMuscleGroup = group; }
    eExerciseType GetType() const { return m_eType; }
    void SetType(eExerciseType type) { m_eType = type; }
    eExerciceTo GetTo() const { return m_eTo; }
    void SetTo(eExerciceTo to) { m_eTo = to; }
    uint32_t GetIsUsed() const { return m_iUsed; }
    void SetIsUsed(uint32_t used) { m_iUsed = used; }
    uint8_t GetHasTutorial() const { return m_bHasTutorial; }
    void SetHasTutorial(uint8_t flag) { m_bHasTutorial = flag; }
    uint8_t GetHasTransitions() const { return m_bHasTransitions; }
    void SetHasTransitions(uint8_t flag) { m_bHasTransitions = flag; }
    uint8_t GetHasWarmUp() const { return m_bIsWarmUp; }
    void SetHasWarmUp(uint8_t flag) { m_bIsWarmUp = flag; }
    uint8_t GetHasMoving() const { return m_bIsMoving; }
    void SetHasMoving(uint8_t flag) { m_bIsMoving = flag; }
    uint8_t GetNbPartDesc() const { return m_iNbPartDesc; }
    void SetNbPartDesc(uint8_t count) { m_iNbPartDesc = count; }
    uint8_t GetNbDiv() const { return m_iNbDiv; }
    void SetNbDiv(uint8_t count) { m_iNbDiv = count; }
    uint8_t GetNBTemps() const { return m_iNbTemps; }
    void SetNBTemps(uint8_t count) { m_iNbTemps = count; }
    float GetExerciseWiimoteMoveLimit() const { return m_fSumMax; }
    void SetExerciseWiimoteMoveLimit(float limit) { m_fSumMax = limit; }

private:
    uint32_t m_iID;
    kq_string m_sNameID;
    kq_string m_sDescriptionID;
    char m_sAnimationFile[KQ_STR_BUFFERSIZE];
    eMuscleGroup m_eMuscleGroup;
    eExerciseType m_eType;
    eExerciceTo m_eTo;
    // One mark per exercise, not per request: GetAnswer sets it to 1, and building any PVRequest
    // clears it throughout the table.
    uint32_t m_iUsed;
    uint8_t m_bHasTutorial;
    uint8_t m_bHasTransitions;
    uint8_t m_bIsWarmUp;
    uint8_t m_bIsMoving;
    uint8_t m_iNbPartDesc;
    uint8_t m_iNbDiv;
    uint8_t m_iNbTemps;
    float m_fSumMax;
};
