// One tip of the coach: its name, the moment of a workout it fits and whether it is for cardio work.
#pragma once

#include <cstdint>

#include "engine/core/kq_str.h"
#include "framework/wg_alloc.h"
#include "game/PVGameTypes.h"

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
