// A sequence of a workout session: one block's exercises, drawn at random from the exercise
// catalogue, and the navigation through them.
#pragma once

#include <cstdint>

#include "framework/wg_alloc.h"
#include "game/PVExercise.h"
#include "game/PVGameTypes.h"
#include "game/PVRequest.h"

// One block's exercises in playing order; they belong to the catalogue, the array to the sequence.
class PVSequence : public WGHeapObject {
public:
    PVSequence();
    ~PVSequence();
    PVSequence(const PVSequence&) = delete;
    PVSequence& operator=(const PVSequence&) = delete;

    void SetMuscleGroup(eMuscleGroup group) { m_eMuscleGroup = group; }
    eMuscleGroup GetMuscleGroup() const { return m_eMuscleGroup; }
    void SetExerciseType(eExerciseType type) { m_eExerciseType = type; }
    eExerciseType GetExerciseType() const { return m_eExerciseType; }
    void SetLevel(eLevel level) { m_eLevel = level; }
    eLevel GetLevel() const { return m_eLevel; }

    void SetCurrentExerciseIndex(uint32_t index);
    uint32_t GetCurrentExerciseIndex() const { return m_iCurrentExercise; }
    // The current exercise, null for a sequence that holds none.
    PVExercise* GetCurrentExercise() const;
    uint32_t GetExerciseCnt() const { return m_iExerciseCnt; }
    // The exercise after the current one, null at the last.
    PVExercise* GetNextExercise() const;
    // The exercise before the current one, null at the first.
    PVExercise* GetPreviousExercise() const;

    // Three draws for a block; for a stretch sequence one stretch of its muscle group and its twin.
    void ChooseExercises();
    // Up to three different warm-up exercises of the sequence's type, in the order drawn.
    void ChooseWarmUpExercises();
    // The first stretch of `group` in table order, unless the sequence holds it already.
    void AddAdditionnalStretch(eMuscleGroup group);

private:
    void Append(PVExercise* exercise);
    bool Holds(const PVExercise* exercise) const;
    void ChooseStretch(PVRequest* request);
    void AppendTwin(const PVExercise* exercise);

    PVExercise** m_pExercises;
    uint32_t m_iCurrentExercise;
    uint32_t m_iExerciseCnt;
    uint32_t m_iExerciseMaxCnt;
    eLevel m_eLevel;
    eMuscleGroup m_eMuscleGroup;
    eExerciseType m_eExerciseType;
};
