/*
 * Fills a sequence with exercises drawn from the catalogue and steps through them. Each choice
 * opens a temporary named request, narrows it by type and then by muscle group or warm-up, and
 * appends the drawn answers. Type, group and level must be set before choosing. Choices add to
 * what the sequence holds, which lets one stretch sequence gather stretches for several groups.
 * The exercises stay the catalogue's, and an index that starts at 0 marks the current one.
 */
#include <algorithm>

#include "engine/core/kq_str.h"
#include "engine/core/kq_sys.h"
#include "game/PVCells.h"
#include "game/PVException.h"
#include "game/PVSessionManager.h"

namespace {

constexpr const char* SEQUENCE_REQUEST = "SequenceRequest";
constexpr const char* WARMUP_REQUEST = "WarmUpRequest";
constexpr uint32_t SEQUENCE_DRAWS = 3;

// A position among the request's answers, which must hold some.
uint32_t sequence_draw(const PVRequest* request)
{
    return static_cast<uint32_t>(kq_sys_getsegmentrandom(0, static_cast<int>(request->GetAnswerCount()) - 1));
}

// The request of that name over the whole catalogue, destroyed when the choice is done.
class SequenceRequest {
public:
    // The name is kept as a pointer for the destructor, so it must outlive this object.
    // Destruction by scope also covers early returns and exceptions, so the request doesn't stay
    // in the manager.
    explicit SequenceRequest(const char* name)
        : m_sName(name), m_pRequest(PVExerciseManager::getsingleton()->CreateRequest(name))
    {
    }
    ~SequenceRequest() { PVExerciseManager::getsingleton()->DestroyRequest(m_sName); }
    SequenceRequest(const SequenceRequest&) = delete;
    SequenceRequest& operator=(const SequenceRequest&) = delete;
    PVRequest* operator->() const { return m_pRequest; }
    PVRequest* get() const { return m_pRequest; }

private:
    const char* m_sName;
    PVRequest* m_pRequest;
};

} // namespace

PVSequence::PVSequence()
{
    PVCells_Create(m_pExercises, m_iExerciseCnt, m_iExerciseMaxCnt);
    m_iCurrentExercise = 0;
    m_eLevel = LEVEL_NEWB;
    m_eMuscleGroup = MUSCLE_GROUP_NONE;
    m_eExerciseType = EXERCISE_TYPE_CARDIO;
}

PVSequence::~PVSequence()
{
    PVCells_Free(m_pExercises, m_iExerciseCnt, m_iExerciseMaxCnt);
}

void PVSequence::SetCurrentExerciseIndex(uint32_t index)
{
    // An empty sequence refuses every index, even 0.
    if (index >= m_iExerciseCnt)
        throw PVException("Invalid index used in 'SetCurrentExerciseIndex()'", __FILE__, __LINE__);
    m_iCurrentExercise = index;
}

PVExercise* PVSequence::GetCurrentExercise() const
{
    return m_iCurrentExercise < m_iExerciseCnt ? m_pExercises[m_iCurrentExercise] : nullptr;
}

PVExercise* PVSequence::GetNextExercise() const
{
    // With three exercises, index 1 gives the last one and index 2 gives null, as 2 + 1 is not
    // below 3.
    return m_iCurrentExercise + 1 < m_iExerciseCnt ? m_pExercises[m_iCurrentExercise + 1] : nullptr;
}

PVExercise* PVSequence::GetPreviousExercise() const
{
    return m_iCurrentExercise > 0 && m_iCurrentExercise <= m_iExerciseCnt ? m_pExercises[m_iCurrentExercise - 1]
                                                                          : nullptr;
}

void PVSequence::Append(PVExercise* exercise)
{
    PVCells_Append(m_pExercises, m_iExerciseCnt, m_iExerciseMaxCnt, exercise);
}

bool PVSequence::Holds(const PVExercise* exercise) const
{
    for (uint32_t i = 0; i < m_iExerciseCnt; ++i)
        if (m_pExercises[i] == exercise) return true;
    return false;
}

void PVSequence::ChooseExercises()
{
    // The unsigned comparison also refuses negative values. MUSCLE_GROUP_NONE itself passes.
    if (static_cast<uint32_t>(m_eMuscleGroup) > MUSCLE_GROUP_NONE)
        throw PVException("Invalid sequence muscle group is set in 'ChooseExercises()' !", __FILE__, __LINE__);
    const SequenceRequest request(SEQUENCE_REQUEST);
    if (m_eExerciseType == EXERCISE_TYPE_STRETCH) {
        ChooseStretch(request.get());
        return;
    }
    // Taking an answer marks it used, so each round draws among the exercises not yet taken
    // while two or more are left.
    for (uint32_t round = 0; round < SEQUENCE_DRAWS; ++round)
        if (request->FilterByType(m_eExerciseType) && request->FilterByMuscleGroup(m_eMuscleGroup) &&
            request->FilterByUsed())
            Append(request->GetAnswer(sequence_draw(request.get())));
}

void PVSequence::ChooseStretch(PVRequest* request)
{
    // An empty result ends the choice before the draw, which would otherwise ask for a position in
    // 0..-1.
    if (!request->FilterByType(m_eExerciseType) || !request->FilterByMuscleGroup(m_eMuscleGroup)) return;
    PVExercise* stretch = request->GetAnswer(sequence_draw(request));
    Append(stretch);
    AppendTwin(stretch);
}

// A paired stretch comes as both sides, the drawn side first; a side whose twin the catalogue
// lacks stands alone.
void PVSequence::AppendTwin(const PVExercise* exercise)
{
    char name[KQ_STR_BUFFERSIZE];
    kq_str_copy(name, exercise->GetAnimationFile());
    // The second replacement runs only when the first finds nothing; running both would turn a
    // swapped name back. A name with LEFT becomes its RIGHT form and the reverse, and a name with
    // neither has no twin.
    if (kq_str_replace(name, "LEFT", "RIGHT") < 0 && kq_str_replace(name, "RIGHT", "LEFT") < 0) return;
    if (PVExercise* twin = PVExerciseManager::getsingleton()->GetExerciseByName(name)) Append(twin);
}

void PVSequence::ChooseWarmUpExercises()
{
    const SequenceRequest request(WARMUP_REQUEST);
    if (!request->FilterByType(m_eExerciseType) || !request->FilterWarmUp()) return;
    // As many different exercises as the answer holds, at most three: each position is drawn again
    // until it is new.
    const uint32_t count = std::min(request->GetAnswerCount(), SEQUENCE_DRAWS);
    uint32_t drawn[SEQUENCE_DRAWS];
    for (uint32_t n = 0; n < count; ++n) {
        // Only the first n entries of drawn are filled, so the search stops there. Positions stay
        // valid between draws because the request isn't filtered again.
        uint32_t position = sequence_draw(request.get());
        while (std::find(drawn, drawn + n, position) != drawn + n) position = sequence_draw(request.get());
        drawn[n] = position;
        Append(request->GetAnswer(position));
    }
}

void PVSequence::AddAdditionnalStretch(eMuscleGroup group)
{
    const SequenceRequest request(SEQUENCE_REQUEST);
    if (!request->FilterByType(m_eExerciseType) || !request->FilterByMuscleGroup(group)) return;
    // Takes position 0 instead of a draw, so the result is the same each time. Holds compares
    // pointers, which works because both come from the catalogue.
    PVExercise* first = request->GetAnswer(0);
    if (!Holds(first)) Append(first);
}
