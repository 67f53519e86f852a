// What the coach-tip and exercise-tip tables share: the tips, in file order, and the named requests
// over them (PVTipRequest), made and destroyed by name.
#pragma once

#include <cstdint>

#include "engine/core/kq_mem.h"
#include "game/PVCells.h"
#include "game/PVException.h"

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
    Tip** AllocateTips(size_t count)
    {
        FreeTips();
        m_pTips = PVCells_AllocateTable<Tip>(count, "PVTipTable");
        m_iNbTips = static_cast<uint32_t>(count);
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
