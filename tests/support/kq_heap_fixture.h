// Shared fixture of the heap tests: a heap of a chosen size in a chosen debug mode, and a walker that
// checks the structure the heap manager keeps (address chain, lists, merging, crc of every header).
#pragma once

#include <gtest/gtest.h>
#include <sanitizer/asan_interface.h>

#include <cstdint>
#include <string>
#include <vector>

#include "driver/kq_lowdriver.h"
#include "engine/core/kq_console.h"
#include "engine/core/kq_dsp.h"
#include "engine/core/kq_lowmem.h"
#include "engine/core/kq_mem.h"
#include "engine/core/kq_sys.h"
#include "engine/kernel/kq_plugin.h"
#include "tests/support/kq_consolering.h"
#include "tests/support/kq_siblingprogram.h"
#include "tests/support/kq_test_fixture.h"

#if defined(__SANITIZE_ADDRESS__)
constexpr bool KQ_HEAP_SANITIZED = true;
#elif defined(__has_feature)
constexpr bool KQ_HEAP_SANITIZED = __has_feature(address_sanitizer);
#else
constexpr bool KQ_HEAP_SANITIZED = false;
#endif

// In the sanitizer builds the heap poisons everything around its payloads; the tests that look at
// or damage headers, padding and free space open the heaps first (the heap closes again what it
// touches next).
inline void kq_heapsopen()
{
    for (int i = 0; i < ptr_tlowmem.heapcount; ++i) {
        ASAN_UNPOISON_MEMORY_REGION(ptr_tlowmem.heaptable[i], ptr_tlowmem.heaptable[i]->size);
    }
}

// The heap's death tests each start the test program afresh (GoogleTest's "threadsafe" style); a
// test program under an emulator cannot start itself again (kq_siblingprogram.h), so there they
// fork, as the other death tests do.
inline void kq_heap_freshdeathtests()
{
    GTEST_FLAG_SET(death_test_style, kq_emulator().empty() ? "threadsafe" : "fast");
}

class HeapTest : public KqModuleTest {
protected:
    static constexpr uint32_t H = KQ_LOWMEM_BLOCKHEADER;

    // The driver's memory operations, which serve every heap and the heap table.
    void startdriver()
    {
        if (driverstarted_) return;
        driverstarted_ = true;
        use([] {
            kq_lowdriver_install();
            kq_plugin_install();
        },
            [] {
                kq_plugin_uninstall();
                kq_lowdriver_uninstall();
            });
    }

    // Starts a heap; a test may start again for another case, the previous heap is reset first.
    void start(uint32_t size, int mode = 1)
    {
        if (heapstarted_) {
            stopheap();
        } else {
            heapstarted_ = true;
            startdriver();
            use([] {},
                [] {
                    stopheap();
                    kq_sys_setdebugmode(0);
                });
        }
        kq_sys_setdebugmode(mode);
        kq_lowmem_init(size);
    }

    static kq_tlowmemheap* heap(int index) { return ptr_tlowmem.heaptable[index]; }

    static kq_tlowmemblock* header(const void* pointer)
    {
        kq_heapsopen();
        return reinterpret_cast<kq_tlowmemblock*>(static_cast<uint8_t*>(const_cast<void*>(pointer)) - H);
    }

    static kq_tlowmemblock* firstblock(kq_tlowmemheap* at)
    {
        kq_heapsopen();
        return reinterpret_cast<kq_tlowmemblock*>(reinterpret_cast<uint8_t*>(at) + KQ_LOWMEM_HEAPHEADER);
    }

    // Block sizes of one heap in address order; free blocks negative.
    static std::vector<int64_t> layout(kq_tlowmemheap* at)
    {
        std::vector<int64_t> sizes;
        for (kq_tlowmemblock* block = firstblock(at); block; block = block->addressnext)
            sizes.push_back(block->inuse ? int64_t{block->size} : -int64_t{block->size});
        return sizes;
    }

    static std::vector<std::string> lastrows(int count) { return kq_consolelastrows(count); }

    // Where an allocation of size bytes must land, found by walking address chains: the smallest
    // fitting free block (the lowest among equals) of the primary heap, else of the first heap in
    // table order that has one; null when no heap can hold it.
    static void* bestfit(uint32_t size)
    {
        const uint32_t need = ((size + KQ_LOWMEM_GRANULE - 1) & ~(KQ_LOWMEM_GRANULE - 1)) + H;
        std::vector<kq_tlowmemheap*> order;
        if (ptr_tlowmem.primaryheap) order.push_back(ptr_tlowmem.primaryheap);
        for (int i = 0; i < ptr_tlowmem.heapcount; ++i) order.push_back(heap(i));
        for (kq_tlowmemheap* at : order) {
            kq_tlowmemblock* best = nullptr;
            for (kq_tlowmemblock* block = firstblock(at); block; block = block->addressnext)
                if (!block->inuse && block->size >= need && (best == nullptr || block->size < best->size)) best = block;
            if (best) return reinterpret_cast<uint8_t*>(best) + H;
        }
        return nullptr;
    }

    // Every invariant of one heap: the address chain tiles the heap, every block is on the list its
    // flag names, the free list ascends with no two free neighbours left unmerged, headers are sealed.
    static void expectconsistent(kq_tlowmemheap* at)
    {
        uint64_t covered = 0;
        size_t nbfree = 0, nbused = 0;
        kq_tlowmemblock* below = nullptr;
        for (kq_tlowmemblock* block = firstblock(at); block; block = block->addressnext) {
            ASSERT_EQ(block->addressprevious, below);
            ASSERT_EQ(reinterpret_cast<uint8_t*>(block), reinterpret_cast<uint8_t*>(firstblock(at)) + covered);
            ASSERT_EQ(block->crc, static_cast<uint32_t>(kq_dsp_getcrc(block, KQ_LOWMEM_CRCSIZE)));
            ASSERT_EQ(block->size % KQ_LOWMEM_GRANULE, 0u);
            if (below) {
                ASSERT_FALSE(!below->inuse && !block->inuse) << "unmerged free neighbours";
            }
            covered += block->size;
            (block->inuse ? nbused : nbfree)++;
            below = block;
        }
        ASSERT_EQ(covered + KQ_LOWMEM_HEAPHEADER, at->size);
        size_t listed = 0;
        kq_tlowmemblock* previous = nullptr;
        for (kq_tlowmemblock* block = at->freelist; block; previous = block, block = block->next, ++listed) {
            ASSERT_EQ(block->previous, previous);
            ASSERT_EQ(block->inuse, 0u);
            if (previous) {
                ASSERT_LT(previous, block);
            }
        }
        ASSERT_EQ(listed, nbfree);
        listed = 0;
        previous = nullptr;
        for (kq_tlowmemblock* block = at->usedlist; block; previous = block, block = block->next, ++listed) {
            ASSERT_EQ(block->previous, previous);
            ASSERT_EQ(block->inuse, 1u);
        }
        ASSERT_EQ(listed, nbused);
    }

    static void expectallconsistent()
    {
        for (int i = 0; i < ptr_tlowmem.heapcount; ++i) {
            SCOPED_TRACE(i);
            expectconsistent(heap(i));
        }
    }

private:
    static void stopheap()
    {
        kq_lowmem_reset();
        ptr_tmem.flags = 0;
    }

    bool driverstarted_ = false;
    bool heapstarted_ = false;
};
