/*
 * Reads the exercise file into a table of owned exercises and serves named requests that pick from
 * it. Constructing the manager loads the table; a failed load empties it again and passes the
 * exception on. A request starts with a pointer to each exercise, successive filters narrow the
 * same answer array, so their conditions add up, and GetAnswer hands one out and marks it used.
 * Exercises and requests both belong to the manager.
 */
#include "game/PVExerciseManager.h"

#include "game/PVCells.h"
#include "game/PVException.h"
#include "game/PVFieldFile.h"

namespace {

constexpr const char* EXERCISE_FILE = "config/Exercises/Exercises.cfg";

// The end posture named in the file; the names are exact, and any other text is a standing end.
eExerciceTo exercise_readto(const char* text)
{
    static constexpr struct {
        const char* name;
        eExerciceTo to;
    } postures[] = {{"Stand", EXERCISE_TO_STAND},
                    {"Walk", EXERCISE_TO_WALK},
                    {"Back", EXERCISE_TO_BACK},
                    {"Stand_Acting", EXERCISE_TO_STAND_ACTING}};
    for (const auto& posture : postures)
        if (kq_str_cmp(text, posture.name) == 0) return posture.to;
    return EXERCISE_TO_STAND;
}

// A localisation id: the prefix and the record's number counted from 1.
kq_string exercise_textid(const char* prefix, int index)
{
    // Index 0 with the prefix NAMEEXO gives NAMEEXO1: the text ids follow the record's position,
    // not its "Number".
    kq_string id(prefix);
    id.appenddec(index + 1);
    return id;
}

// Enum values are stored as read, so a number outside the enumeration stays in the exercise and
// matches no filter that asks for a named value. Flags and counts keep the low 8 bits of the
// number: 257 is stored as 1.
void exercise_read(PVExercise* exercise, const PVFieldFile& file, int i)
{
    exercise->SetNameID(exercise_textid("NAMEEXO", i));
    exercise->SetDescription(exercise_textid("DESCEXO", i));
    exercise->SetAnimationFile(file.GetText("FileName", i));
    exercise->SetMuscleGroup(static_cast<eMuscleGroup>(file.GetInt("MuscleGroup", i)));
    exercise->SetID(static_cast<uint32_t>(file.GetInt("Number", i)));
    exercise->SetType(static_cast<eExerciseType>(file.GetInt("Type", i)));
    exercise->SetHasTransitions(static_cast<uint8_t>(file.GetInt("Transitions", i)));
    exercise->SetHasTutorial(static_cast<uint8_t>(file.GetInt("Tutorial", i)));
    exercise->SetHasWarmUp(static_cast<uint8_t>(file.GetInt("Warmup", i)));
    exercise->SetHasMoving(static_cast<uint8_t>(file.GetInt("Moving", i)));
    exercise->SetNbPartDesc(static_cast<uint8_t>(file.GetInt("Desc", i)));
    exercise->SetNbDiv(static_cast<uint8_t>(file.GetInt("Div", i)));
    exercise->SetNBTemps(static_cast<uint8_t>(file.GetInt("Temps", i)));
    exercise->SetExerciseWiimoteMoveLimit(file.GetFloat("WiimoteMoveLimit", i));
    exercise->SetTo(exercise_readto(file.GetText("To", i)));
}

} // namespace

PVExercise::PVExercise()
{
    Init(0);
}

void PVExercise::Init(uint32_t index)
{
    m_iID = index;
    m_sNameID.copy("");
    m_sDescriptionID.copy("");
    kq_str_clear(m_sAnimationFile);
    m_bHasTutorial = 0;
    m_bIsWarmUp = 0;
    m_eTo = EXERCISE_TO_STAND;
    m_iUsed = 0;
}

// Takes every exercise in table order, so the manager singleton must exist first. Clearing the
// used marks also affects live requests: if request A has handed out an exercise, building request
// B makes it unused again for A's FilterByUsed.
PVRequest::PVRequest(const char* name)
{
    kq_str_copy(m_sName, name);
    PVCells_Create(m_pAnswers, m_iAnswerCount, m_iMaxAnswers);
    PVExerciseManager* table = PVExerciseManager::getsingleton();
    for (uint32_t i = 0; i < table->GetExerciseCount(); ++i) {
        PVExercise* exercise = table->GetExerciseByIndex(i);
        exercise->SetIsUsed(0);
        PVCells_Append(m_pAnswers, m_iAnswerCount, m_iMaxAnswers, exercise);
    }
}

PVRequest::~PVRequest()
{
    // Releases the pointer array only; the exercises stay with the manager.
    PVCells_Free(m_pAnswers, m_iAnswerCount, m_iMaxAnswers);
}

uint32_t PVRequest::FilterByMuscleGroup(eMuscleGroup group)
{
    return PVCells_Filter(m_pAnswers, m_iAnswerCount, m_iMaxAnswers,
                          [group](const PVExercise* e) { return e->GetMuscleGroup() == group; });
}

uint32_t PVRequest::FilterByType(eExerciseType type)
{
    return PVCells_Filter(m_pAnswers, m_iAnswerCount, m_iMaxAnswers,
                          [type](const PVExercise* e) { return e->GetType() == type; });
}

uint32_t PVRequest::FilterWarmUp()
{
    // The flag has to be exactly 1: a "Warmup" of 2 in the file is not selected.
    return PVCells_Filter(m_pAnswers, m_iAnswerCount, m_iMaxAnswers,
                          [](const PVExercise* e) { return e->GetHasWarmUp() == 1; });
}

// Keeps the answers whose used mark is 0. A request already down to one answer is left alone, so
// its last exercise stays available even after use; with two answers, both used, none remains.
uint32_t PVRequest::FilterByUsed()
{
    if (m_iAnswerCount <= 1) return m_iAnswerCount;
    return PVCells_Filter(m_pAnswers, m_iAnswerCount, m_iMaxAnswers,
                          [](const PVExercise* e) { return e->GetIsUsed() == 0; });
}

// Marks the answer as used, which changes what a later FilterByUsed keeps. The index counts the
// answers left after filtering, so an empty request throws for any index.
PVExercise* PVRequest::GetAnswer(uint32_t index)
{
    if (index >= m_iAnswerCount) throw PVException("Invalid answer index used in 'GetAnswer()'", __FILE__, __LINE__);
    m_pAnswers[index]->SetIsUsed(1);
    return m_pAnswers[index];
}

PVExerciseManager::PVExerciseManager()
{
    // Both arrays are set up before the try block, because Clear walks both by their counts.
    PVCells_Create(m_pExercises, m_iExerciseCnt, m_iMaxExercise);
    PVCells_Create(m_pRequests, m_iRequestCnt, m_iMaxRequests);
    try {
        LoadExercises();
    } catch (...) {
        // The destructor of a manager whose construction failed does not run.
        Clear();
        throw;
    }
}

PVExerciseManager::~PVExerciseManager()
{
    Clear();
}

void PVExerciseManager::Clear()
{
    for (uint32_t i = 0; i < m_iExerciseCnt; ++i) delete m_pExercises[i];
    for (uint32_t i = 0; i < m_iRequestCnt; ++i) delete m_pRequests[i];
    PVCells_Free(m_pExercises, m_iExerciseCnt, m_iMaxExercise);
    PVCells_Free(m_pRequests, m_iRequestCnt, m_iMaxRequests);
}

void PVExerciseManager::LoadExercises()
{
    const PVFieldFile file(EXERCISE_FILE);
    const int count = file.GetInt("ExerciseCount");
    for (int i = 0; i < count; ++i) {
        auto* exercise = new PVExercise();
        exercise->Init(static_cast<uint32_t>(i));
        exercise_read(exercise, file, i);
        try {
            AddExercise(exercise);
        } catch (...) {
            // AddExercise refused it, so the table does not own it and Clear cannot reach it.
            delete exercise;
            throw;
        }
    }
}

void PVExerciseManager::AddExercise(PVExercise* exercise)
{
    for (uint32_t i = 0; i < m_iExerciseCnt; ++i)
        if (m_pExercises[i]->GetID() == exercise->GetID())
            throw PVException("You tried to add an exercise with the same ID as an existing one in 'AddExercise()' ! "
                              "Don't waste my time ;-) ",
                              __FILE__, __LINE__);
    PVCells_Append(m_pExercises, m_iExerciseCnt, m_iMaxExercise, exercise);
}

// The index is a position below the exercise count, unlike GetID, which comes from the file.
PVExercise* PVExerciseManager::GetExerciseByIndex(uint32_t index)
{
    if (index >= m_iExerciseCnt) throw PVException("Invalid exercise ID used in 'GetExercise()' ! ", __FILE__, __LINE__);
    return m_pExercises[index];
}

PVExercise* PVExerciseManager::GetExerciseByName(const char* name)
{
    for (uint32_t i = 0; i < m_iExerciseCnt; ++i)
        if (kq_str_cmp(m_pExercises[i]->GetAnimationFile(), name) == 0) return m_pExercises[i];
    return nullptr;
}

PVRequest* PVExerciseManager::CreateRequest(const char* name)
{
    if (PVCells_FindNamed(m_pRequests, m_iRequestCnt, name) >= 0)
        throw PVRequestExistException("You tried to create a request that already exists in 'CreateRequest()'! ",
                                      __FILE__, __LINE__);
    // The manager keeps ownership: the caller's pointer is valid until DestroyRequest is given
    // this name or the manager is destroyed.
    auto* request = new PVRequest(name);
    PVCells_Append(m_pRequests, m_iRequestCnt, m_iMaxRequests, request);
    return request;
}

void PVExerciseManager::DestroyRequest(const char* name)
{
    const int index = PVCells_FindNamed(m_pRequests, m_iRequestCnt, name);
    if (index < 0) throw PVException("You tried to destroy a request that doesn't exist !", __FILE__, __LINE__);
    delete m_pRequests[index];
    // The cell has to go along with the object, or Clear would delete the request a second time
    // and the name would still count as taken.
    PVCells_Remove(m_pRequests, m_iRequestCnt, m_iMaxRequests, static_cast<uint32_t>(index));
}
