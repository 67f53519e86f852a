/*
 * Checks the growable array functions, which keep an array as a count and a data pointer owned by
 * the caller and take the address of both whenever they may change them. The fixture holds one
 * such pair, fills it with recognisable values and frees it after the test. The tests look at cell
 * contents, at the spare cells behind the count and at heap block sizes, since the moments at
 * which a buffer is reallocated are part of what is checked. Linear and geometric growth have
 * separate functions, and a buffer stays with one family throughout a test. The sorts work on
 * plain vectors instead of the fixture's array.
 */
#include "engine/core/kq_array.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/kq_lowmem.h"
#include "engine/core/kq_mem.h"
#include "tests/support/kq_containers_fixture.h"

namespace {

constexpr const char* kFile = "test_kq_array";
constexpr int32_t kCell = static_cast<int32_t>(sizeof(int32_t));

class KqArray : public KqContainersTest {
protected:
    // Frees the buffer before the base fixture's teardown. It also runs after tests that have
    // already emptied the array, so it may be called with a null buffer.
    void TearDown() override
    {
        kq_array_freedebug(&count, &data, kFile, __LINE__);
        KqContainersTest::TearDown();
    }

    // Reads data afresh at each call, because an insertion or deletion may have moved the buffer;
    // a pointer kept across one of those can be stale.
    int32_t* cells() { return static_cast<int32_t*>(data); }
    // Does not check the index against count, so that tests can read spare cells; the index must
    // stay below the capacity. Unsigned, to compare directly with kSpare.
    uint32_t raw(int32_t index) { return static_cast<uint32_t>(cells()[index]); }

    // Appends cells holding 100, 101, ... up to the given count.
    void fillto(int32_t n)
    {
        // The insertion has already raised count when the value is written, hence the minus 1: the
        // first cell is written with count 1 and gets 100, so cell i holds 100 + i. Does nothing
        // when the array already has n cells.
        while (count < n) {
            auto* cell = static_cast<int32_t*>(kq_array_insertcelldebug(&count, &data, kCell, count, kFile, __LINE__));
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(*cell, 0);
            *cell = 100 + count - 1;
        }
    }

    // Copies the counted cells only, leaving out the spare ones.
    std::vector<int32_t> values() { return std::vector<int32_t>(cells(), cells() + count); }

    int32_t count = 0;
    void* data = nullptr;
};

// What each 4-byte spare cell, from count up to the capacity, reads as after an allocation.
constexpr uint32_t kSpare = 0x88888888u;

// Setting the low five bits rounds up to the end of a block of 32: 32 | 31 = 63 and 64 | 31 = 95.
// The capacity therefore follows from the count alone and needs no field of its own.
TEST_F(KqArray, CapacityFollowsCountOr31)
{
    EXPECT_EQ(kq_array_getcapacity(1), 31);
    EXPECT_EQ(kq_array_getcapacity(31), 31);
    EXPECT_EQ(kq_array_getcapacity(32), 63);
    EXPECT_EQ(kq_array_getcapacity(63), 63);
    EXPECT_EQ(kq_array_getcapacity(64), 95);
}

TEST_F(KqArray, FreshCellIsZeroAndSpareCellsAreFilled)
{
    fillto(1);
    EXPECT_EQ(raw(0), 100u);
    for (int32_t i = 1; i < 31; i++) EXPECT_EQ(raw(i), kSpare) << i;
}

TEST_F(KqArray, GrowsAtThe32ndCellAndShrinksBackAtTheSameBoundary)
{
    fillto(31);
    fillto(32);
    for (int32_t i = 32; i < 63; i++) EXPECT_EQ(raw(i), kSpare) << i;  // the grown buffer holds 63 cells
    // Counts 40 and 35 both give a capacity of 63, so removing cells 35 to 39 only lowers the
    // count and cell 35 still reads 135. Removing five more from the front leaves 30 cells, whose
    // capacity is 31: the old cell 5 comes first with 105 and only cell 30 is spare.
    fillto(40);
    // Deleting without crossing a boundary leaves the old contents in the spare cells.
    kq_array_deleteblockdebug(&count, &data, kCell, 35, 5, kFile, __LINE__);
    EXPECT_EQ(count, 35);
    EXPECT_EQ(raw(35), 135u);
    // Crossing back below 32 reallocates and refills the spare cells.
    kq_array_deleteblockdebug(&count, &data, kCell, 0, 5, kFile, __LINE__);
    EXPECT_EQ(count, 30);
    EXPECT_EQ(raw(0), 105u);
    EXPECT_EQ(raw(29), 134u);
    EXPECT_EQ(raw(30), kSpare);
}

// The heap block always holds (count OR 31) cells, at the same boundaries both ways.
TEST_F(KqArray, BufferFollowsTheCapacityUpAndDown)
{
    constexpr int32_t kWide = 16;  // a multiple of the heap's alignment: block sizes are exact
    struct Step { int32_t count, capacity; };
    const Step steps[] = {{1, 31}, {31, 31}, {32, 63}, {63, 63}, {64, 95}, {96, 127}, {95, 95}, {64, 95},
                          {63, 63}, {32, 63}, {31, 31}, {1, 31}};
    // Moves one cell at a time from one count to the next, so each boundary is crossed by a single
    // insertion or deletion. At 31 cells of 16 bytes the block must measure 496 bytes.
    for (const Step& step : steps) {
        while (count < step.count) kq_array_insertcelldebug(&count, &data, kWide, count, kFile, __LINE__);
        while (count > step.count) kq_array_deletecellenddebug(&count, &data, kWide, kFile, __LINE__);
        EXPECT_EQ(kq_lowmem_getsize(data), static_cast<uint32_t>(step.capacity * kWide)) << step.count;
    }
    kq_array_freedebug(&count, &data, kFile, __LINE__);
}

// A geometric buffer holds 31, 63, 127, ... cells, the least of those that holds the count, up and
// down; appending 1000 cells one at a time moves the buffer six times; the last cell frees it.
TEST_F(KqArray, GeometricBuffersFollowPowersOfTwo)
{
    constexpr int32_t kWide = 16;  // a multiple of the heap's alignment: block sizes are exact
    EXPECT_EQ(kq_array_getgeometriccapacity(1), 31);
    EXPECT_EQ(kq_array_getgeometriccapacity(31), 31);
    EXPECT_EQ(kq_array_getgeometriccapacity(32), 63);
    EXPECT_EQ(kq_array_getgeometriccapacity(63), 63);
    EXPECT_EQ(kq_array_getgeometriccapacity(64), 127);
    EXPECT_EQ(kq_array_getgeometriccapacity(1000), 1023);
    // The largest count is itself of the form 2^n - 1, so it is its own capacity; doubling past it
    // would overflow.
    EXPECT_EQ(kq_array_getgeometriccapacity(INT32_MAX), INT32_MAX);
    int reallocations = 0;
    uint32_t size = 0;
    for (int32_t n = 1; n <= 1000; n++) {
        auto* cell = static_cast<int32_t*>(kq_array_insertblockgeometricdebug(&count, &data, kWide, count, 1, kFile, __LINE__));
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(*cell, 0);
        *cell = n;
        // Counts changes of block size, not of address, since a reallocation might keep the
        // address. Starting from size 0 makes the first allocation count too: 31, 63, 127, 255,
        // 511 and 1023 cells give six.
        reallocations += kq_lowmem_getsize(data) != size;
        size = kq_lowmem_getsize(data);
    }
    EXPECT_EQ(reallocations, 6);
    struct Step { int32_t count, capacity; };
    // 600 cells keep the 1023 buffer because 511 would be too few; at exactly 511 the smaller one
    // fits.
    const Step steps[] = {{1000, 1023}, {600, 1023}, {511, 511}, {200, 255}, {31, 31}, {1, 31}};
    for (const Step& step : steps) {
        while (count > step.count) kq_array_deleteblockgeometricdebug(&count, &data, kWide, count - 1, 1, kFile, __LINE__);
        EXPECT_EQ(kq_lowmem_getsize(data), static_cast<uint32_t>(step.capacity * kWide)) << step.count;
    }
    // Deletions took cells from the end only, so the very first value written is still in front.
    EXPECT_EQ(*cells(), 1);
    auto* first = static_cast<int32_t*>(kq_array_insertblockgeometricdebug(&count, &data, kWide, 0, 2, kFile, __LINE__));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first[0], 0);
    // The index is in int32_t units: two cells of 16 bytes are 8 of them.
    EXPECT_EQ(first[2 * kWide / 4], 1);  // the old first cell, two cells on
    // The array has 3 cells now, so index 3 would append and index 4 would leave a gap; it is
    // refused.
    EXPECT_EQ(kq_array_insertblockgeometricdebug(&count, &data, kWide, 4, 1, kFile, __LINE__), nullptr);
    kq_array_deleteblockgeometricdebug(&count, &data, kWide, 0, 3, kFile, __LINE__);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(data, nullptr);
}

TEST_F(KqArray, DeletingTheLastCellFreesTheBuffer)
{
    fillto(1);
    kq_array_deletecellenddebug(&count, &data, kCell, kFile, __LINE__);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(data, nullptr);
    // Deleting from an empty array must leave the count at 0 and not take it to -1.
    kq_array_deletecellenddebug(&count, &data, kCell, kFile, __LINE__);
    EXPECT_EQ(count, 0);
}

TEST_F(KqArray, RefusedInsertionsChangeNothing)
{
    fillto(3);
    void* before = data;
    struct Case { int32_t cellsize, index, n; };
    // With 3 cells, index 3 is still valid as an append, so 4 is the first index refused. The
    // others are a negative index, block lengths of zero and below, and cell sizes of zero and
    // below.
    const Case cases[] = {{kCell, -1, 1}, {kCell, 4, 1}, {kCell, 0, 0}, {kCell, 0, -2}, {0, 0, 1}, {-4, 0, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(kq_array_insertblockdebug(&count, &data, c.cellsize, c.index, c.n, kFile, __LINE__), nullptr);
        EXPECT_EQ(count, 3);
    }
    const int32_t source[2] = {1, 2};
    EXPECT_EQ(kq_array_insertarraydebug(&count, &data, kCell, 0, 2, nullptr, kFile, __LINE__), nullptr);
    EXPECT_EQ(kq_array_insertarraydebug(&count, &data, kCell, 5, 2, source, kFile, __LINE__), nullptr);
    // The same address shows that no refused call reallocated the buffer.
    EXPECT_EQ(data, before);
    EXPECT_EQ(values(), (std::vector<int32_t>{100, 101, 102}));
}

TEST_F(KqArray, InsertionsShiftTheTailAndZeroTheNewCells)
{
    fillto(3);
    auto* block = static_cast<int32_t*>(kq_array_insertblockdebug(&count, &data, kCell, 1, 2, kFile, __LINE__));
    EXPECT_EQ(block, cells() + 1);
    EXPECT_EQ(values(), (std::vector<int32_t>{100, 0, 0, 101, 102}));
    const int32_t source[2] = {7, 8};
    EXPECT_EQ(kq_array_insertarraydebug(&count, &data, kCell, 5, 2, source, kFile, __LINE__), cells() + 5);
    EXPECT_EQ(values(), (std::vector<int32_t>{100, 0, 0, 101, 102, 7, 8}));
    // Cells of the array itself, moved by the insertion they feed.
    fillto(31);
    // Going from 31 to 33 cells reallocates the buffer that the source points into. Cells 3 and 4
    // held 101 and 102 before the call, and those values must arrive in front; the old cell 3
    // itself ends up at index 5.
    kq_array_insertarraydebug(&count, &data, kCell, 0, 2, cells() + 3, kFile, __LINE__);
    EXPECT_EQ(count, 33);
    EXPECT_EQ(raw(0), 101u);
    EXPECT_EQ(raw(1), 102u);
    EXPECT_EQ(raw(5), 101u);
}

TEST_F(KqArray, DeletionsCloseTheGapAndRefuseBlocksPastTheEnd)
{
    fillto(6);
    // Cells 4 to 6 of a 6-cell array: the block reaches one past the end and is refused whole, not
    // shortened to the two cells that exist.
    kq_array_deleteblockdebug(&count, &data, kCell, 4, 3, kFile, __LINE__);
    kq_array_deleteblockdebug(&count, &data, kCell, -1, 1, kFile, __LINE__);
    kq_array_deleteblockdebug(&count, &data, kCell, 0, 0, kFile, __LINE__);
    EXPECT_EQ(count, 6);
    // Leaves 100, 102, 103, 104, 105; the next call then removes 103 and 104.
    kq_array_deletecelldebug(&count, &data, kCell, 1, kFile, __LINE__);
    kq_array_deleteblockdebug(&count, &data, kCell, 2, 2, kFile, __LINE__);
    EXPECT_EQ(values(), (std::vector<int32_t>{100, 102, 105}));
}

TEST_F(KqArray, CreateCopyAndAquire)
{
    kq_array_createdebug(&count, &data, kCell, 2, kFile, __LINE__);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(values(), (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(raw(2), kSpare);
    kq_array_freedebug(&count, &data, kFile, __LINE__);

    int32_t n = 5;
    // Both outputs start with stale values, to show that a refused creation resets them. The
    // pointer is to a local variable, so creation must overwrite it without freeing it.
    void* refused = &n;
    kq_array_createdebug(&n, &refused, 0, 3, kFile, __LINE__);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(refused, nullptr);

    const int32_t source[3] = {4, 5, 6};
    kq_array_copydebug(&count, &data, kCell, 3, source, kFile, __LINE__);
    EXPECT_EQ(values(), (std::vector<int32_t>{4, 5, 6}));
    EXPECT_EQ(raw(3), kSpare);
    kq_array_freedebug(&count, &data, kFile, __LINE__);

    // A buffer of exactly 31 cells already fits the rule; 0 cells forgets the buffer.
    void* exact = kq_mem_allocdebug(31 * kCell, kFile, __LINE__);
    // A second pointer to the block, because acquiring 0 cells sets the pointer to null without
    // freeing the memory; exact still owns the block and releases it at the end.
    void* kept = exact;
    kq_array_aquiredebug(31, &kept, kCell, kFile, __LINE__);
    EXPECT_EQ(kept, exact);
    kq_array_aquiredebug(0, &kept, kCell, kFile, __LINE__);
    EXPECT_EQ(kept, nullptr);
    // Five cells grow to 31 with filled spares.
    int32_t* five = static_cast<int32_t*>(kq_mem_allocdebug(5 * kCell, kFile, __LINE__));
    for (int32_t i = 0; i < 5; i++) five[i] = i;
    // From here the fixture owns the block, and TearDown frees it.
    data = five;
    kq_array_aquiredebug(5, &data, kCell, kFile, __LINE__);
    // The call takes the count by value and cannot set it, so the test does, before values()
    // relies on it.
    count = 5;
    EXPECT_EQ(values(), (std::vector<int32_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(raw(30), kSpare);
    kq_mem_deallocdebug(exact, kFile, __LINE__);
}

TEST_F(KqArray, GetCellAndIndex)
{
    fillto(3);
    // The last argument is a byte offset within the cell: 2 * 4 + 1 = 9.
    EXPECT_EQ(kq_array_getcell(count, data, kCell, 2, 1), reinterpret_cast<uint8_t*>(data) + 9);
    EXPECT_EQ(kq_array_getcell(count, data, kCell, 3, 0), nullptr);
    EXPECT_EQ(kq_array_getcell(count, data, kCell, -1, 0), nullptr);
    EXPECT_EQ(kq_array_getcell(count, nullptr, kCell, 0, 0), nullptr);

    const auto* base = static_cast<const uint8_t*>(data);
    struct Case { const void* cell; int32_t cellsize; int32_t index; };
    // Index 0 is the answer both for the first cell and for an address that belongs to no cell, so
    // a caller cannot tell the two apart by the result.
    const Case cases[] = {
        {base + 8, kCell, 2}, {base + 7, kCell, 1},     // an address inside a cell gives that cell
        {base - 4, kCell, 0}, {base + 12, kCell, 0},    // before the buffer, beyond the count
        {nullptr, kCell, 0}, {base + 4, 0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(kq_array_getcellindex(count, data, c.cellsize, c.cell), c.index);
    EXPECT_EQ(kq_array_getcellindex(count, nullptr, kCell, base), 0);
}

// The sorts compare key only; tag tells cells with equal keys apart, which makes their final order
// visible.
struct Keyed {
    int32_t key;
    char tag;
};

// Nonzero when first has to come after second. The comparison is strict, so equal keys give 0 and
// ask for no move; with >= the insertion sort would no longer be stable.
int keyafter(void* first, void* second, void*)
{
    return static_cast<Keyed*>(first)->key > static_cast<Keyed*>(second)->key;
}

std::string tags(const Keyed* cells, int32_t n)
{
    std::string out;
    for (int32_t i = 0; i < n; i++) out += cells[i].tag;
    return out;
}

TEST_F(KqArray, SortsKeepTheirOwnOrders)
{
    struct Case { std::vector<Keyed> in; std::string sorted, exchanged; };
    // In the second case a sort that compares each position with all later ones swaps a with b,
    // giving b a c d, then a with d, giving b d c a: c now stands before a, although both have key
    // 1.
    const Case cases[] = {
        {{{3, 'c'}, {1, 'a'}, {2, 'b'}}, "abc", "abc"},
        // Equal keys: the insertion sort is stable, the exchange sort is not.
        {{{1, 'a'}, {0, 'b'}, {1, 'c'}, {0, 'd'}}, "bdac", "bdca"},
        {{{5, 'x'}}, "x", "x"},
    };
    // Scratch room for one cell, which both sorts take from the caller; it must be as large as a
    // cell.
    Keyed temp{};
    for (const Case& c : cases) {
        std::vector<Keyed> cells = c.in;
        const int32_t n = static_cast<int32_t>(cells.size());
        kq_array_sort(n, cells.data(), sizeof(Keyed), keyafter, &temp, nullptr);
        EXPECT_EQ(tags(cells.data(), n), c.sorted);
        // Sorting works in place, so the second sort needs the unsorted input again.
        cells = c.in;
        kq_array_bubblesort(n, cells.data(), sizeof(Keyed), keyafter, &temp, nullptr);
        EXPECT_EQ(tags(cells.data(), n), c.exchanged);
    }
}

}  // namespace
