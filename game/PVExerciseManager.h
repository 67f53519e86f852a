// The exercise catalogue: every exercise the coach can demonstrate, read once from the exercise
// file, and the named requests that start with the whole catalogue and are narrowed by filters.
#pragma once

#include <cstdint>

#include "engine/core/kq_singleton.h"
#include "engine/core/kq_str.h"
#include "engine/core/kq_string.h"
#include "framework/wg_alloc.h"
#include "game/PVGameTypes.h"

class PVExercise : public WGHeapObject {
public:
    PVExercise();

    // The record at `index` of the file: everything cleared, the id set to the index.
    void Init(uint32_t index);

    uint32_t GetID() const { return m_iID; }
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

// A named query over the catalogue: starts with every exercise, in table order, and clears every
// exercise's used mark; filters narrow it in place.
class PVRequest : public WGHeapObject {
public:
    explicit PVRequest(const char* name);
    ~PVRequest();
    PVRequest(const PVRequest&) = delete;
    PVRequest& operator=(const PVRequest&) = delete;

    uint32_t FilterByMuscleGroup(eMuscleGroup group);
    uint32_t FilterByType(eExerciseType type);
    uint32_t FilterWarmUp();
    // Keeps the unused answers, unless 0 or 1 answer is left: a single answer stays even when used.
    uint32_t FilterByUsed();

    // The answer at `index`, marked used.
    PVExercise* GetAnswer(uint32_t index);
    uint32_t GetAnswerCount() const { return m_iAnswerCount; }
    const char* GetName() const { return m_sName; }

private:
    char m_sName[KQ_STR_BUFFERSIZE];
    PVExercise** m_pAnswers;
    uint32_t m_iAnswerCount;
    uint32_t m_iMaxAnswers;
};

class PVExerciseManager : public kq_singleton<PVExerciseManager> {
public:
    PVExerciseManager();
    ~PVExerciseManager() override;
    PVExerciseManager(const PVExerciseManager&) = delete;
    PVExerciseManager& operator=(const PVExerciseManager&) = delete;

    void LoadExercises();
    // Appends an exercise, which the table then owns; an id already in the table throws.
    void AddExercise(PVExercise* exercise);
    PVExercise* GetExerciseByIndex(uint32_t index);
    // The first exercise whose animation file name is exactly `name`, null when none is.
    PVExercise* GetExerciseByName(const char* name);
    uint32_t GetExerciseCount() const { return m_iExerciseCnt; }

    PVRequest* CreateRequest(const char* name);
    void DestroyRequest(const char* name);

private:
    void Clear();

    PVExercise** m_pExercises;
    uint32_t m_iExerciseCnt;
    uint32_t m_iMaxExercise;
    PVRequest** m_pRequests;
    uint32_t m_iRequestCnt;
    uint32_t m_iMaxRequests;
};
