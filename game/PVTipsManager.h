// The coach's tips, each tagged with the moment of a workout it fits and whether it is for cardio
// work, and the exercise tips, each tagged with the id of its exercise: two tables read once from
// their files, queried through named requests.
#pragma once

#include <cstdint>

#include "engine/core/kq_singleton.h"
#include "engine/core/kq_str.h"
#include "framework/wg_alloc.h"
#include "game/PVGameTypes.h"
#include "game/PVTipTable.h"

class PVTips : public WGHeapObject {
public:
    const char* GetTipName() const { return m_sTipName; }
    void SetTipName(const char* name) { kq_str_copy(m_sTipName, name); }
    uint32_t GetTipId() const { return m_iTipId; }
    void SetTipId(uint32_t id) { m_iTipId = id; }
    eTipState GetTipState() const { return m_iTipState; }
    void SetTipState(eTipState state) { m_iTipState = state; }
    uint32_t GetTipIsCardio() const { return m_iTipCardio; }
    void SetTipCardio(uint32_t cardio) { m_iTipCardio = cardio; }

private:
    uint32_t m_iTipId;
    char m_sTipName[KQ_STR_BUFFERSIZE];
    eTipState m_iTipState;
    uint32_t m_iTipCardio;
};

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

class PVRequestTips : public PVTipRequest<PVTips> {
public:
    using PVTipRequest::PVTipRequest;
    uint32_t FilterByState(eTipState state);
    uint32_t FilterByCardio(uint32_t cardio);
};

class PVRequestExerciseTips : public PVTipRequest<PVExerciseTips> {
public:
    using PVTipRequest::PVTipRequest;
    uint32_t FilterByExerciseID(uint32_t id);
};

class PVTipsManager : public kq_singleton<PVTipsManager>, public PVTipTable<PVTips, PVRequestTips> {
public:
    PVTipsManager();
    ~PVTipsManager() override = default;

    void Init();
};

class PVExerciseTipsManager : public kq_singleton<PVExerciseTipsManager>,
                              public PVTipTable<PVExerciseTips, PVRequestExerciseTips> {
public:
    PVExerciseTipsManager();
    ~PVExerciseTipsManager() override = default;

    void Init();
};
