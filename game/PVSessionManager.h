// A workout session: up to five sequences (the warm-up, one to three planned blocks and the closing
// stretch), each an ordered list of exercises drawn at random from the exercise catalogue, the
// navigation through them and the time spent in each block.
#pragma once

#include <cstdint>

#include "engine/core/kq_singleton.h"
#include "game/PVExerciseManager.h"
#include "game/PVGameTypes.h"
#include "game/PVSequence.h"

class PVSessionManager : public kq_singleton<PVSessionManager> {
public:
    static constexpr uint32_t SLOT_COUNT = 5;
    static constexpr int BLOCK_COUNT = 3;

    PVSessionManager();
    ~PVSessionManager() override;
    PVSessionManager(const PVSessionManager&) = delete;
    PVSessionManager& operator=(const PVSessionManager&) = delete;

    // A new empty sequence in the current slot; what the slot held is the caller's to delete first.
    void CreateNewSequence();
    void SetCurrentSequenceIndex(uint32_t index);
    uint32_t GetCurrentSequenceIndex() const { return m_iCurrentSequence; }
    PVSequence* GetCurrentSequence() { return m_pSequences[m_iCurrentSequence]; }
    // The sequence of a slot, null when it is empty or no slot has that number.
    PVSequence* GetSequenceByID(uint32_t slot) const;
    uint32_t GetSequenceCount() const { return m_iSequenceCnt; }

    // The build, called in this order once the blocks are planned.
    void SetWarmUpSequence();
    void SetWorkoutSequences();
    void SetStretchSequence();

    void DeleteCurrentSequence();
    void DeleteAllSequences();

    // Time spent in workout block 0 to 2, in whole seconds; another index reads 0 and stores nothing.
    int GetLengthWorkout(int block) const;
    void SetLengthWorkout(int block, int seconds);

    // Across sequences; null past the last counted slot, before slot 0, or at a slot holding nothing.
    PVExercise* GetNextExercise();
    PVExercise* GetPreviousExercise();

private:
    // A new sequence of that type in the slot numbered by the count.
    PVSequence* CreateCountedSequence(eExerciseType type);

    uint32_t m_iCurrentSequence;
    uint32_t m_iSequenceCnt;
    PVSequence* m_pSequences[SLOT_COUNT];
    int m_iLengthWorkout[BLOCK_COUNT];
};
