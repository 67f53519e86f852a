// The requests over the exercise catalogue.
#pragma once

#include <cstdint>

#include "engine/core/kq_str.h"
#include "framework/wg_alloc.h"
#include "game/PVExercise.h"
#include "game/PVGameTypes.h"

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
