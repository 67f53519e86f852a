/*
 * Checks a pool of fixed-size cells: the order they are handed out, their zeroing, reinitialising,
 * and refusal of empty sizes. The fixture makes a new pool of three 16-byte cells for each test
 * and frees it before the base fixture is torn down. Returned pointers are compared with addresses
 * worked out from the pool's block.
 */
#include "engine/core/kq_memarray.h"

#include <gtest/gtest.h>

#include "tests/support/kq_containers_fixture.h"

#include <vector>

namespace {

class KqMemarray : public KqContainersTest {
protected:
    void SetUp() override
    {
        KqContainersTest::SetUp();
        pool = kq_memarray_new(16, 3);
    }
    void TearDown() override
    {
        kq_memarray_free(pool);
        KqContainersTest::TearDown();
    }

    // Steps by the cell size stored in the pool, so the tests do not rely on the requested 16.
    uint8_t* cell(int32_t i) { return pool->block + i * pool->cellsize; }

    kq_tmemarray* pool = nullptr;
};

TEST_F(KqMemarray, HandsOutTheLastCellsFirstThenNull)
{
    EXPECT_EQ(kq_memarray_alloc(pool), cell(2));
    EXPECT_EQ(kq_memarray_alloc(pool), cell(1));
    EXPECT_EQ(kq_memarray_alloc(pool), cell(0));
    EXPECT_EQ(kq_memarray_alloc(pool), nullptr);
    EXPECT_EQ(kq_memarray_clearalloc(pool), nullptr);
    // The two refused allocations above are not counted as used.
    EXPECT_EQ(kq_memarray_getnbusedcell(pool), 3);

    kq_memarray_dealloc(pool, cell(1));
    EXPECT_EQ(kq_memarray_getnbfreecell(pool), 1);
    EXPECT_EQ(kq_memarray_alloc(pool), cell(1));
}

TEST_F(KqMemarray, CellsStartZeroedAndClearAllocZeroesAgain)
{
    auto* first = static_cast<uint8_t*>(kq_memarray_alloc(pool));
    for (int32_t i = 0; i < 16; i++) EXPECT_EQ(first[i], 0);
    first[5] = 9;
    kq_memarray_dealloc(pool, first);
    auto* again = static_cast<uint8_t*>(kq_memarray_clearalloc(pool));
    EXPECT_EQ(again, first);
    EXPECT_EQ(again[5], 0);
}

TEST_F(KqMemarray, ReinitPutsEveryCellBack)
{
    kq_memarray_alloc(pool);
    kq_memarray_alloc(pool);
    kq_memarray_reinit(pool);
    EXPECT_EQ(kq_memarray_getnbusedcell(pool), 0);
    EXPECT_EQ(kq_memarray_getnbtotalcell(pool), 3);
    EXPECT_EQ(kq_memarray_alloc(pool), cell(2));
}

TEST_F(KqMemarray, EmptyPoolsAreRefused)
{
    EXPECT_EQ(kq_memarray_new(0, 4), nullptr);
    EXPECT_EQ(kq_memarray_new(16, 0), nullptr);
    EXPECT_EQ(kq_memarray_alloc(nullptr), nullptr);
}

TEST_F(KqMemarray, FreeingIntoAFullPoolStops)
{
    // Nothing has been handed out, so all three cells are already free. The death test runs the
    // call in a child process, which leaves this pool whole for TearDown.
    EXPECT_DEATH(kq_memarray_dealloc(pool, cell(0)), "Error found in kq_memarray_dealloc\\(\\)\\.");
}

}  // namespace
