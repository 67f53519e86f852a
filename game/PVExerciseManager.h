// The exercise catalogue: every exercise the coach can demonstrate, read once from the exercise
// file, and the named requests that start with the whole catalogue and are narrowed by filters.
#pragma once

#include <cstdint>

#include "engine/core/kq_singleton.h"
#include "game/PVExercise.h"
#include "game/PVGameTypes.h"
#include "game/PVRequest.h"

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
