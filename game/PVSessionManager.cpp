/*
 * Builds a workout session as a row of sequences and finds the neighbouring exercise across their
 * borders. The blocks are created at the current index in slots 1 to 3; then the warm-up, workout
 * and stretch steps run in that order, each raising m_iSequenceCnt. That count is also the next
 * slot to fill, so starting from 0 the warm-up lands in slot 0 and the stretches land behind the
 * last block. The manager owns the sequences and deletes them.
 */
#include "game/PVSessionManager.h"

#include "game/PVException.h"

namespace {

constexpr uint32_t SESSION_FIRSTBLOCK = 1;
constexpr uint32_t SESSION_LASTBLOCK = 3;

PVExercise* session_currentexercise(const PVSequence* sequence)
{
    return sequence != nullptr ? sequence->GetCurrentExercise() : nullptr;
}

} // namespace

PVSessionManager::PVSessionManager()
{
    for (PVSequence*& slot : m_pSequences) slot = nullptr;
    for (int& length : m_iLengthWorkout) length = 0;
    m_iCurrentSequence = 0;
    m_iSequenceCnt = 0;
}

PVSessionManager::~PVSessionManager()
{
    DeleteAllSequences();
}

void PVSessionManager::CreateNewSequence()
{
    m_pSequences[m_iCurrentSequence] = new PVSequence();
}

void PVSessionManager::SetCurrentSequenceIndex(uint32_t index)
{
    if (index >= SLOT_COUNT) throw PVException("Invalid index used in SetCurrentSequenceIndex()", __FILE__, __LINE__);
    m_iCurrentSequence = index;
}

PVSequence* PVSessionManager::GetSequenceByID(uint32_t slot) const
{
    return slot < SLOT_COUNT ? m_pSequences[slot] : nullptr;
}

// Needs a count below SLOT_COUNT, which both callers check. The sequence is stored before its
// exercises are chosen, so DeleteAllSequences can still free it if a choice throws; the caller
// raises the count afterwards.
PVSequence* PVSessionManager::CreateCountedSequence(eExerciseType type)
{
    auto* sequence = new PVSequence();
    sequence->SetExerciseType(type);
    m_pSequences[m_iSequenceCnt] = sequence;
    return sequence;
}

void PVSessionManager::SetWarmUpSequence()
{
    if (m_iSequenceCnt >= SLOT_COUNT) return;
    CreateCountedSequence(EXERCISE_TYPE_CARDIO)->ChooseWarmUpExercises();
    ++m_iSequenceCnt;
}

void PVSessionManager::SetWorkoutSequences()
{
    // The start is read once, so raising the count inside the loop doesn't skip slots. With the
    // warm-up in slot 0 and blocks in 1 and 2, the count goes from 1 to 3.
    for (uint32_t slot = m_iSequenceCnt; slot < SLOT_COUNT; ++slot)
        if (m_pSequences[slot] != nullptr) {
            m_pSequences[slot]->ChooseExercises();
            ++m_iSequenceCnt;
        }
}

// One stretch, or one pair, for each block's muscle group, then the extra pectoral stretch; the
// sequence keeps the last block's muscle group.
void PVSessionManager::SetStretchSequence()
{
    if (m_iSequenceCnt >= SLOT_COUNT) return;
    const uint32_t own = m_iSequenceCnt;
    PVSequence* stretch = CreateCountedSequence(EXERCISE_TYPE_STRETCH);
    // The bound own keeps the loop off the stretch sequence itself: with two blocks it sits in
    // slot 3, inside the block range.
    for (uint32_t slot = SESSION_FIRSTBLOCK; slot <= SESSION_LASTBLOCK && slot < own; ++slot)
        if (m_pSequences[slot] != nullptr) {
            // The group must be set first, as ChooseExercises filters by it and appends to the
            // earlier stretches.
            stretch->SetMuscleGroup(m_pSequences[slot]->GetMuscleGroup());
            stretch->ChooseExercises();
        }
    stretch->AddAdditionnalStretch(MUSCLE_GROUP_PECTORAL);
    ++m_iSequenceCnt;
}

// Closes the gap among the blocks; the block times stay where they are.
void PVSessionManager::DeleteCurrentSequence()
{
    const uint32_t current = m_iCurrentSequence;
    delete m_pSequences[current];
    m_pSequences[current] = nullptr;
    // Slot 3 has no block behind it, and slots outside the blocks keep their places.
    if (current < SESSION_FIRSTBLOCK || current >= SESSION_LASTBLOCK) return;
    // Deleting block 1 moves 2 to 1 and 3 to 2. Without this, blocks in 1 and 3 would bring the
    // count to 3 and the stretch sequence would replace block 3.
    for (uint32_t slot = current; slot < SESSION_LASTBLOCK; ++slot) m_pSequences[slot] = m_pSequences[slot + 1];
    m_pSequences[SESSION_LASTBLOCK] = nullptr;
}

void PVSessionManager::DeleteAllSequences()
{
    for (PVSequence*& slot : m_pSequences) {
        delete slot;
        slot = nullptr;
    }
    m_iCurrentSequence = 0;
    m_iSequenceCnt = 0;
}

int PVSessionManager::GetLengthWorkout(int block) const
{
    return block >= 0 && block < BLOCK_COUNT ? m_iLengthWorkout[block] : 0;
}

void PVSessionManager::SetLengthWorkout(int block, int seconds)
{
    if (block >= 0 && block < BLOCK_COUNT) m_iLengthWorkout[block] = seconds;
}

PVExercise* PVSessionManager::GetNextExercise()
{
    const PVSequence* current = m_pSequences[m_iCurrentSequence];
    // At the end of a sequence the search goes on in the next counted slot, with that sequence's
    // current exercise, which is its first until its index is moved.
    if (PVExercise* next = current != nullptr ? current->GetNextExercise() : nullptr) return next;
    const uint32_t slot = m_iCurrentSequence + 1;
    return slot < m_iSequenceCnt && slot < SLOT_COUNT ? session_currentexercise(m_pSequences[slot]) : nullptr;
}

PVExercise* PVSessionManager::GetPreviousExercise()
{
    const PVSequence* current = m_pSequences[m_iCurrentSequence];
    if (PVExercise* previous = current != nullptr ? current->GetPreviousExercise() : nullptr) return previous;
    // This gives the exercise the earlier sequence was left at, which need not be its last; slot 0
    // has nothing before it.
    return m_iCurrentSequence > 0 ? session_currentexercise(m_pSequences[m_iCurrentSequence - 1]) : nullptr;
}
