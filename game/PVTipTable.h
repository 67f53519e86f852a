// What the coach-tip and exercise-tip tables share: the tips, in file order, and the named requests
// that start with every tip and are narrowed in place by filters. Taking a tip marks nothing.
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

template <class Tip, class Request>
class PVTipTable {
public:
    PVTipTable(const PVTipTable&) = delete;
    PVTipTable& operator=(const PVTipTable&) = delete;

    uint32_t GetNbTips() const { return m_iNbTips; }
    Tip* GetTipByIndex(uint32_t index) const
    {
        if (index >= m_iNbTips) throw PVException("Invalid tip ID used in 'GetTipByIndex()' ! ", __FILE__, __LINE__);
        return m_pTips[index];
    }

    Request* CreateRequest(const char* name)
    {
        if (PVCells_FindNamed(m_pRequests, m_iRequestCnt, name) >= 0)
            throw PVRequestExistException("You tried to create a request that already exists in 'CreateRequest()'! ",
                                          __FILE__, __LINE__);
        auto* request = new Request(name, m_pTips, m_iNbTips);
        PVCells_Append(m_pRequests, m_iRequestCnt, m_iMaxRequests, request);
        return request;
    }

    void DestroyRequest(const char* name)
    {
        const int index = PVCells_FindNamed(m_pRequests, m_iRequestCnt, name);
        if (index < 0) throw PVException("You tried to destroy a request that doesn't exist !", __FILE__, __LINE__);
        delete m_pRequests[index];
        PVCells_Remove(m_pRequests, m_iRequestCnt, m_iMaxRequests, static_cast<uint32_t>(index));
    }

protected:
    PVTipTable() { PVCells_Create(m_pRequests, m_iRequestCnt, m_iMaxRequests); }
    ~PVTipTable()
    {
        FreeTips();
        for (uint32_t i = 0; i < m_iRequestCnt; ++i) delete m_pRequests[i];
        PVCells_Free(m_pRequests, m_iRequestCnt, m_iMaxRequests);
    }

    // A table of `count` empty cells in place of the one read before, for the reader to fill in file
    // order.
    Tip** AllocateTips(uint32_t count)
    {
        FreeTips();
        m_iNbTips = count;
        m_pTips = count > 0 ? static_cast<Tip**>(kq_mem_clearallocdebug(static_cast<uint32_t>(count * sizeof(Tip*)),
                                                                         "PVTipTable", __LINE__))
                            : nullptr;
        return m_pTips;
    }

private:
    void FreeTips()
    {
        for (uint32_t i = 0; i < m_iNbTips; ++i) delete m_pTips[i];
        if (m_pTips != nullptr) kq_mem_deallocdebug(m_pTips, "PVTipTable", __LINE__);
        m_pTips = nullptr;
        m_iNbTips = 0;
    }

    Tip** m_pTips = nullptr;
    uint32_t m_iNbTips = 0;
    Request** m_pRequests;
    uint32_t m_iRequestCnt;
    uint32_t m_iMaxRequests;
};
