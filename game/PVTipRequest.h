// A named request over a tip table: it starts with every tip, in file order, and filters narrow it
// in place. Taking a tip marks nothing.
#pragma once

#include <cstdint>

#include "engine/core/kq_str.h"
#include "framework/wg_alloc.h"
#include "game/PVCells.h"
#include "game/PVException.h"

template <class Tip>
class PVTipRequest : public WGHeapObject {
public:
    PVTipRequest(const char* name, Tip* const* tips, uint32_t count)
    {
        kq_str_copy(m_sName, name);
        PVCells_Create(m_pAnswers, m_iAnswerCount, m_iMaxAnswers);
        for (uint32_t i = 0; i < count; ++i) PVCells_Append(m_pAnswers, m_iAnswerCount, m_iMaxAnswers, tips[i]);
    }
    ~PVTipRequest() { PVCells_Free(m_pAnswers, m_iAnswerCount, m_iMaxAnswers); }
    PVTipRequest(const PVTipRequest&) = delete;
    PVTipRequest& operator=(const PVTipRequest&) = delete;

    Tip* GetAnswer(uint32_t index) const
    {
        if (index >= m_iAnswerCount) throw PVException("Invalid answer index used in 'GetAnswer()'", __FILE__, __LINE__);
        return m_pAnswers[index];
    }
    uint32_t GetAnswerCount() const { return m_iAnswerCount; }
    const char* GetName() const { return m_sName; }

protected:
    template <class Keep>
    uint32_t Filter(Keep keep)
    {
        return PVCells_Filter(m_pAnswers, m_iAnswerCount, m_iMaxAnswers, keep);
    }

private:
    char m_sName[KQ_STR_BUFFERSIZE];
    Tip** m_pAnswers;
    uint32_t m_iAnswerCount;
    uint32_t m_iMaxAnswers;
};
