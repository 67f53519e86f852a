// One exercise tip: its name and the id of the exercise it is about.
#pragma once

#include <cstdint>

#include "engine/core/kq_str.h"
#include "framework/wg_alloc.h"

class PVExerciseTips : public WGHeapObject {
public:
    const char* GetTipName() const { return m_sTipName; }
    void SetTipName(const char* name) { kq_str_copy(m_sTipName, name); }
    uint32_t GetTipId() const { return m_iTipId; }
    void SetTipId(uint32_t id) { m_iTipId = id; }
    // The exercise's id, its "Number" in the exercise file.
    uint32_t GetTipExerciseID() const { return m_iTipExerciseID; }
    void SetTipExerciseID(uint32_t id) { m_iTipExerciseID = id; }

private:
    uint32_t m_iTipId;
    char m_sTipName[KQ_STR_BUFFERSIZE];
    uint32_t m_iTipExerciseID;
};
