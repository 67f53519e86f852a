/*
 * Exercises the kq_xarray container in its plain, geometric and free-list kinds through one common
 * set of calls. Tests of the kinds fixture run once per kind and compare cell order, indexes and
 * refusals; the others look at what is special to a kind, such as block layout, cell reuse and
 * reference counts. Arrays go through keep, so that TearDown releases each once, except where a
 * test checks the release itself. The append and values helpers write and read cells as 32-bit
 * integers, so they need cells of at least four bytes.
 */
#include "engine/core/kq_xarray.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "tests/support/kq_containers_fixture.h"

namespace {

constexpr const char* kFile = "test_kq_xarray";

class KqXarray : public KqContainersTest {
protected:

    // Owns the arrays a test makes; each is released once at the end (more if incref'ed).
    kq_txarray* keep(kq_txarray* array)
    {
        arrays_.push_back(array);
        return array;
    }
    kq_txarray* plain(int32_t size = 4) { return keep(kq_xarray_newarraydebug(size, kFile, __LINE__)); }
    kq_txarray* freelist(int32_t size = 4) { return keep(kq_xarray_newfreelistdebug(size, kFile, __LINE__)); }

    void TearDown() override
    {
        // Arrays are released before the base fixture's teardown runs. An array passed to keep
        // must not also be freed by its test, unless the test has raised its count.
        for (kq_txarray* array : arrays_) kq_xarray_freedebug(array, kFile, __LINE__);
        KqContainersTest::TearDown();
    }

private:
    std::vector<kq_txarray*> arrays_;
};

int32_t* append(kq_txarray* array, int32_t value)
{
    auto* cell = static_cast<int32_t*>(kq_xarray_insertcellenddebug(array, kFile, __LINE__));
    EXPECT_NE(cell, nullptr);
    // EXPECT_NE records a failure but does not stop, so the null cell still has to be guarded
    // against.
    if (cell) *cell = value;
    return cell;
}

std::vector<int32_t> values(const kq_txarray* array)
{
    std::vector<int32_t> out;
    // Walks by the next-cell call rather than by index, so the result shows the logical order even
    // in a free list, whose cells are not in address order. The size check afterwards ties the
    // walk to the stored count.
    for (void* cell = kq_xarray_getcellfirst(array, 0); cell; cell = kq_xarray_getnextcell(array, cell)) {
        out.push_back(*static_cast<int32_t*>(cell));
    }
    EXPECT_EQ(static_cast<int32_t>(out.size()), kq_xarray_getnbcell(array));
    return out;
}

// Every kind runs the shared cases.
class KqXarrayKinds : public KqXarray, public ::testing::WithParamInterface<int32_t> {
protected:
    kq_txarray* make(int32_t size = 4)
    {
        if (GetParam() == kq_xarray_typegeometricarray) return keep(kq_xarray_newgeometricarraydebug(size, kFile, __LINE__));
        return GetParam() == kq_xarray_typefreelist ? freelist(size) : plain(size);
    }
};

INSTANTIATE_TEST_SUITE_P(Kinds, KqXarrayKinds,
                         ::testing::Values(kq_xarray_typearray, kq_xarray_typegeometricarray, kq_xarray_typefreelist));

TEST_F(KqXarray, FreeListCellSizesAndBlockSizes)
{
    struct Case { int32_t asked; bool dynamic; int32_t stored, perblock; };
    // Free-list sizes are rounded up to a multiple of four: 5 gives 8 and 2049 gives 2052. The
    // first three cases fill 65536 bytes of payload per block, as 8 * 8192 does. For 2052 that
    // division would give 31, but 32 cells are expected. Both dynamic cases have 16 cells per
    // block.
    const Case cases[] = {
        {5, false, 8, 8192}, {4, false, 4, 16384}, {2048, false, 2048, 32},
        {2049, false, 2052, 32}, {5, true, 8, 16}, {3000, true, 3000, 16},
    };
    for (const Case& c : cases) {
        kq_txarray* array = keep(c.dynamic ? kq_xarray_newdynamicfreelistdebug(c.asked, kFile, __LINE__)
                                           : kq_xarray_newfreelistdebug(c.asked, kFile, __LINE__));
        EXPECT_EQ(kq_xarray_getsize(array), c.stored) << c.asked;
        EXPECT_EQ(array->nbcellperblock, c.perblock) << c.asked;
        EXPECT_EQ(kq_xarray_gettype(array), kq_xarray_typefreelist);
    }
    EXPECT_EQ(kq_xarray_newarraydebug(0, kFile, __LINE__), nullptr);
    EXPECT_EQ(kq_xarray_newfreelistdebug(-1, kFile, __LINE__), nullptr);
    EXPECT_EQ(kq_xarray_newfreelistdebug(INT32_MAX, kFile, __LINE__), nullptr);  // blocks beyond 32-bit sizes
    // INT32_MAX - 3 is already a multiple of four, so rounding leaves it alone; it is a block of
    // 16 such cells that exceeds a 32-bit size.
    EXPECT_EQ(kq_xarray_newdynamicfreelistdebug(INT32_MAX - 3, kFile, __LINE__), nullptr);
    // A plain array stores the size it is given, without rounding.
    EXPECT_EQ(kq_xarray_getsize(plain(5)), 5);
}

TEST_F(KqXarray, FreeListCellsComeFromTheEndOfTheirBlockAndAreReused)
{
    kq_txarray* array = freelist(4);
    auto* first = static_cast<uint8_t*>(kq_xarray_insertcellenddebug(array, kFile, __LINE__));
    auto* second = static_cast<uint8_t*>(kq_xarray_insertcellenddebug(array, kFile, __LINE__));
    // Cells are handed out downwards, so the first lies above the second and the difference is
    // positive. It may exceed the four payload bytes, since it includes whatever the list keeps
    // beside each cell.
    const intptr_t stride = first - second;
    EXPECT_GE(stride, 4);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % alignof(std::max_align_t), 0u);
    // Two cells are already in use, so counting from 2 brings the total to exactly 16384, one full
    // block.
    for (int32_t i = 2; i < 16384; i++) kq_xarray_insertcellenddebug(array, kFile, __LINE__);
    // The whole block is used from its last cell down to its first.
    EXPECT_EQ(kq_xarray_getcellend(array, 0), first - 16383 * stride);
    void* nextblock = kq_xarray_insertcellenddebug(array, kFile, __LINE__);
    EXPECT_TRUE(nextblock < first - 16383 * stride || nextblock > first);

    kq_xarray_deletecurrentcelldebug(array, second, kFile, __LINE__);
    // The released slot is used again before untouched cells of the second block, and it becomes
    // the logical first cell although its address is in the middle of the others.
    EXPECT_EQ(kq_xarray_insertcellfirstdebug(array, kFile, __LINE__), second);
    EXPECT_EQ(kq_xarray_getcellfirst(array, 0), second);
}

// A block of 16384 four-byte cells must leave most of the game's 1 MB starting heap free.
TEST_F(KqXarray, SmallCellFreeListBlockFitsInHalfTheStartingHeap)
{
    // The figure is taken before the list is created, so the measured growth covers the list as
    // well as its first block. Spread over 16384 cells, 512 KB allows 32 bytes per cell, payload
    // and bookkeeping together; the further 1 KB is slack for the rest.
    const uint32_t before = kq_lowmem_getused();
    append(freelist(4), 1);
    EXPECT_LE(kq_lowmem_getused() - before, 512u * 1024u + 1024u);
}

// Payloads filled to their last byte leave the cells' references and links intact.
TEST_F(KqXarray, FullPayloadsKeepCellBookkeepingIntact)
{
    for (int32_t size : {4, 5, 8, 12, 16, 20, 2049}) {
        SCOPED_TRACE(size);
        kq_txarray* array = freelist(size);
        const int32_t stored = kq_xarray_getsize(array);
        std::vector<uint8_t*> cells;
        for (int i = 0; i < 3; i++) {
            auto* cell = static_cast<uint8_t*>(kq_xarray_insertcellenddebug(array, kFile, __LINE__));
            EXPECT_EQ(reinterpret_cast<uintptr_t>(cell) % alignof(std::max_align_t), 0u);
            // Fills the rounded size, not the requested one: a 5-byte request has 8 bytes that the
            // caller may write.
            std::memset(cell, 0xFF, static_cast<size_t>(stored));
            cells.push_back(cell);
        }
        // The array's count is one for each live cell, with nothing added for its creation.
        EXPECT_EQ(kq_xarray_getref(array), 3);
        EXPECT_EQ(kq_xarray_currentcellincref(array, cells[1]), 1);
        EXPECT_EQ(kq_xarray_getnextcell(array, cells[0]), cells[1]);
        EXPECT_EQ(kq_xarray_getlastcell(array, cells[2]), cells[1]);
        // The raised reference takes this deletion, so cells[1] stays; cells[0] has no extra
        // reference and goes at once, leaving two cells.
        kq_xarray_deletecurrentcelldebug(array, cells[1], kFile, __LINE__);
        kq_xarray_deletecurrentcelldebug(array, cells[0], kFile, __LINE__);
        EXPECT_EQ(kq_xarray_getnbcell(array), 2);
        EXPECT_EQ(kq_xarray_getcellfirst(array, 0), cells[1]);
        EXPECT_EQ(cells[1][stored - 1], 0xFF);
        // The slot released last comes back, which requires its free link to have survived the
        // filled neighbours.
        EXPECT_EQ(kq_xarray_insertcellfirstdebug(array, kFile, __LINE__), cells[0]);
    }
}

TEST_F(KqXarray, ReleasedFreeListCellsAreFilledAndOthersNeverMove)
{
    kq_txarray* array = freelist();
    int32_t* a = append(array, 1);
    int32_t* b = append(array, 2);
    int32_t* c = append(array, 3);
    kq_xarray_deletecelldebug(array, 1, kFile, __LINE__);
    // The cell's memory still belongs to the array's block after deletion, so it can be read to
    // see the fill pattern.
    EXPECT_EQ(static_cast<uint32_t>(*b), 0x88888888u);
    EXPECT_EQ(values(array), (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(kq_xarray_getcell(array, 0, 0), a);
    // The indexes close up after the deletion while the addresses stay: c moves from index 2 to
    // index 1 but is still the same pointer.
    EXPECT_EQ(kq_xarray_getcell(array, 1, 0), c);
}

TEST_F(KqXarray, RaisedCellReferenceSurvivesOneDeletion)
{
    kq_txarray* array = freelist();
    append(array, 1);
    int32_t* cell = append(array, 2);
    EXPECT_EQ(kq_xarray_getref(array), 2);
    // A new cell's own count is 0 and holds only extra references. The array's count includes them
    // too: two cells and one extra make 3.
    EXPECT_EQ(kq_xarray_currentcellincref(array, cell), 1);
    EXPECT_EQ(kq_xarray_getref(array), 3);

    kq_xarray_deletecurrentcelldebug(array, cell, kFile, __LINE__);
    EXPECT_EQ(kq_xarray_getnbcell(array), 2);
    EXPECT_EQ(*cell, 2);
    // The first deletion used up the extra reference, so the next one really removes the cell.
    EXPECT_EQ(kq_xarray_currentcellgetref(array, cell), 0);
    kq_xarray_deletecurrentcelldebug(array, cell, kFile, __LINE__);
    EXPECT_EQ(kq_xarray_getnbcell(array), 1);
    EXPECT_EQ(kq_xarray_getref(array), 1);
    // Releasing the same cell again changes nothing.
    kq_xarray_deletecurrentcelldebug(array, cell, kFile, __LINE__);
    EXPECT_EQ(kq_xarray_getnbcell(array), 1);
    EXPECT_EQ(kq_xarray_getref(array), 1);
    EXPECT_EQ(values(array), (std::vector<int32_t>{1}));
    // A plain array gives 0 for a cell that is not its own.
    EXPECT_EQ(kq_xarray_currentcellincref(plain(), cell), 0);
}

// Shared by the tests that install counthook, so each of them sets it to 0 first.
int hookcalls = 0;
void counthook(void* owner)
{
    EXPECT_NE(owner, nullptr);
    hookcalls++;
}

TEST_F(KqXarray, FreeListOutlivesItsReleaseWhileACellIsReferenced)
{
    hookcalls = 0;
    int owner = 0;
    // Not passed to keep, because the test makes both releases itself and TearDown would add a
    // third.
    kq_txarray* array = kq_xarray_newfreelistdebug(4, kFile, __LINE__);
    kq_xarray_setparentclass(array, &owner, counthook);
    EXPECT_EQ(kq_xarray_getparentclass(array), &owner);
    append(array, 1);
    int32_t* held = append(array, 2);
    kq_xarray_currentcellincref(array, held);

    // The unreferenced cell goes, but the held one loses only its extra reference. That keeps the
    // list and its record alive, and the parent hook is not called yet.
    kq_xarray_freedebug(array, kFile, __LINE__);
    EXPECT_EQ(hookcalls, 0);
    EXPECT_EQ(kq_xarray_getnbcell(array), 1);
    EXPECT_EQ(kq_xarray_getcellfirst(array, 0), held);
    EXPECT_EQ(*held, 2);

    kq_xarray_freedebug(array, kFile, __LINE__);  // nothing referenced any more: the record goes
    EXPECT_EQ(hookcalls, 1);
}

TEST_F(KqXarray, ExtraHolderKeepsAPlainArrayUntilItsOwnRelease)
{
    hookcalls = 0;
    int owner = 0;
    kq_txarray* array = kq_xarray_newarraydebug(4, kFile, __LINE__);
    kq_xarray_setparentclass(array, &owner, counthook);
    append(array, 1);
    // The extra holder is counted on the array, not on a cell. The first release therefore still
    // removes the contents, and only the record waits for the second.
    EXPECT_EQ(kq_xarray_incref(array), 1);
    kq_xarray_freedebug(array, kFile, __LINE__);
    EXPECT_EQ(hookcalls, 0);
    EXPECT_EQ(kq_xarray_getnbcell(array), 0);
    kq_xarray_freedebug(array, kFile, __LINE__);
    EXPECT_EQ(hookcalls, 1);
}

TEST_P(KqXarrayKinds, InsertBlockPlacesCellsAtTheIndex)
{
    kq_txarray* array = make();
    auto* first = static_cast<int32_t*>(kq_xarray_insertblockdebug(array, 0, 3, kFile, __LINE__));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, kq_xarray_getcellfirst(array, 0));
    EXPECT_EQ(values(array), (std::vector<int32_t>{0, 0, 0}));
    for (int32_t i = 0; i < 3; i++) kq_xarray_setcellint(array, i, 0, i + 1);
    append(array, 4);
    append(array, 5);
    auto* middle = static_cast<int32_t*>(kq_xarray_insertblockdebug(array, 2, 3, kFile, __LINE__));
    EXPECT_EQ(middle, kq_xarray_getcell(array, 2, 0));
    EXPECT_EQ(values(array), (std::vector<int32_t>{1, 2, 0, 0, 0, 3, 4, 5}));
    // With eight cells in the array, index 9 would leave a gap and is refused.
    EXPECT_EQ(kq_xarray_insertblockdebug(array, 9, 1, kFile, __LINE__), nullptr);
    EXPECT_EQ(kq_xarray_insertblockdebug(array, 0, 0, kFile, __LINE__), nullptr);
    EXPECT_EQ(kq_xarray_getcellint(array, 7, 0), 5);
    // Reading past the end gives 0, which by itself cannot be told from a stored zero.
    EXPECT_EQ(kq_xarray_getcellint(array, 8, 0), 0);
}

// The raw insertion places its block as the cleared one does (across a growth of the buffer); only
// the new cells' contents are the caller's to write, and the kinds it does not serve clear them.
TEST_P(KqXarrayKinds, RawInsertBlockPlacesCellsAtTheIndex)
{
    kq_txarray* array = make();
    for (int32_t i = 1; i <= 30; i++) append(array, i);
    auto* middle = static_cast<int32_t*>(kq_xarray_insertblockrawdebug(array, 10, 5, kFile, __LINE__));
    ASSERT_NE(middle, nullptr);
    EXPECT_EQ(middle, kq_xarray_getcell(array, 10, 0));
    for (int32_t k = 0; k < 5; k++) {
        // The geometric kind leaves raw cells unset, so their contents must not be read before
        // they are written; the other two kinds clear them.
        if (GetParam() != kq_xarray_typegeometricarray) {
            EXPECT_EQ(kq_xarray_getcellint(array, 10 + k, 0), 0);
        }
        kq_xarray_setcellint(array, 10 + k, 0, -k);
    }
    std::vector<int32_t> expected;
    for (int32_t i = 1; i <= 10; i++) expected.push_back(i);
    for (int32_t k = 0; k < 5; k++) expected.push_back(-k);
    for (int32_t i = 11; i <= 30; i++) expected.push_back(i);
    EXPECT_EQ(values(array), expected);
    // The 30 appended cells and the 5 inserted ones make 35, so index 36 lies beyond the end.
    EXPECT_EQ(kq_xarray_insertblockrawdebug(array, 36, 1, kFile, __LINE__), nullptr);
    EXPECT_EQ(kq_xarray_insertblockrawdebug(array, 0, 0, kFile, __LINE__), nullptr);
    EXPECT_EQ(kq_xarray_insertblockrawdebug(nullptr, 0, 1, kFile, __LINE__), nullptr);
    EXPECT_EQ(kq_xarray_getnbcell(array), 35);
}

TEST_P(KqXarrayKinds, InsertBesideAGivenCell)
{
    kq_txarray* array = make();
    int32_t dummy = 0;
    // A null neighbour is accepted here, where the array is empty, and gives its first cell. The
    // insert-before call below refuses null once a cell exists.
    EXPECT_EQ(kq_xarray_insertnextcurrentcelldebug(array, nullptr, kFile, __LINE__) != nullptr, true);
    kq_xarray_setcellint(array, 0, 0, 2);
    EXPECT_EQ(kq_xarray_insertlastcurrentcelldebug(array, nullptr, kFile, __LINE__), nullptr);
    auto* before = static_cast<int32_t*>(
        kq_xarray_insertlastcurrentcelldebug(array, kq_xarray_getcellfirst(array, 0), kFile, __LINE__));
    *before = 1;
    // The last cell is looked up again rather than kept from earlier, since an insertion can shift
    // or move the cells of the array kinds.
    auto* after = static_cast<int32_t*>(
        kq_xarray_insertnextcurrentcelldebug(array, kq_xarray_getcellend(array, 0), kFile, __LINE__));
    *after = 3;
    EXPECT_EQ(values(array), (std::vector<int32_t>{1, 2, 3}));
    // The address of a local variable belongs to no cell; only the two array kinds are tested for
    // refusing it.
    if (GetParam() != kq_xarray_typefreelist) {
        EXPECT_EQ(kq_xarray_insertlastcurrentcelldebug(array, &dummy, kFile, __LINE__), nullptr);
    }
}

TEST_P(KqXarrayKinds, InsertCellAtAnIndex)
{
    kq_txarray* array = make();
    void* cell = kq_xarray_insertcelldebug(array, 7, kFile, __LINE__);
    // Only an empty free list takes a cell whatever the index.
    EXPECT_EQ(cell != nullptr, GetParam() == kq_xarray_typefreelist);
    // Empties the free list again, so that all kinds start the ordered insertions from the same
    // state.
    kq_xarray_deletealldebug(array, kFile, __LINE__);
    append(array, 1);
    append(array, 3);
    *static_cast<int32_t*>(kq_xarray_insertcelldebug(array, 1, kFile, __LINE__)) = 2;
    *static_cast<int32_t*>(kq_xarray_insertcellfirstdebug(array, kFile, __LINE__)) = 0;
    // There are four cells by now, so 5 is one past the highest index that could append.
    EXPECT_EQ(kq_xarray_insertcelldebug(array, 5, kFile, __LINE__), nullptr);
    EXPECT_EQ(kq_xarray_insertcelldebug(array, -1, kFile, __LINE__), nullptr);
    EXPECT_EQ(values(array), (std::vector<int32_t>{0, 1, 2, 3}));
}

TEST_P(KqXarrayKinds, Deletions)
{
    kq_txarray* array = make();
    for (int32_t i = 0; i < 6; i++) append(array, i);
    kq_xarray_deletecellenddebug(array, kFile, __LINE__);
    kq_xarray_deletecelldebug(array, 0, kFile, __LINE__);
    kq_xarray_deletecurrentcelldebug(array, kq_xarray_getcell(array, 1, 0), kFile, __LINE__);
    // From 0 to 5, the end deletion removes 5 and the first-cell deletion removes 0. Index 1 of
    // the remaining 1, 2, 3, 4 is then 2.
    EXPECT_EQ(values(array), (std::vector<int32_t>{1, 3, 4}));
    kq_xarray_deleteblockdebug(array, 1, 2, kFile, __LINE__);
    EXPECT_EQ(values(array), (std::vector<int32_t>{1}));
    kq_xarray_deletealldebug(array, kFile, __LINE__);
    EXPECT_EQ(kq_xarray_getnbcell(array), 0);
    EXPECT_EQ(kq_xarray_getptrcell(array), nullptr);
    // Purging an emptied array must leave it usable: the append that follows has to find or make
    // room for a cell.
    kq_xarray_purgedebug(array, kFile, __LINE__);
    append(array, 9);
    EXPECT_EQ(values(array), (std::vector<int32_t>{9}));
}

TEST_P(KqXarrayKinds, CopyKeepsKindSizeAndOrder)
{
    kq_txarray* array = make();
    for (int32_t i = 1; i <= 3; i++) append(array, i);
    kq_txarray* copy = keep(kq_xarray_copydebug(array, kFile, __LINE__));
    EXPECT_EQ(kq_xarray_gettype(copy), GetParam());
    EXPECT_EQ(kq_xarray_getsize(copy), 4);
    EXPECT_EQ(kq_xarray_getparentclass(copy), nullptr);
    EXPECT_EQ(values(copy), (std::vector<int32_t>{1, 2, 3}));
    // The copy has cells of its own, so changing one array does not change the other.
    EXPECT_NE(kq_xarray_getcellfirst(copy, 0), kq_xarray_getcellfirst(array, 0));
}

TEST_P(KqXarrayKinds, WalkAndIndex)
{
    kq_txarray* array = make();
    for (int32_t i = 0; i < 3; i++) append(array, i);
    void* middle = kq_xarray_getcell(array, 1, 0);
    EXPECT_EQ(kq_xarray_getcellindex(array, middle), 1);
    EXPECT_EQ(kq_xarray_getlastcell(array, middle), kq_xarray_getcellfirst(array, 0));
    EXPECT_EQ(kq_xarray_getnextcell(array, middle), kq_xarray_getcellend(array, 0));
    EXPECT_EQ(kq_xarray_getlastcell(array, kq_xarray_getcellfirst(array, 0)), nullptr);
    EXPECT_EQ(kq_xarray_getnextcell(array, kq_xarray_getcellend(array, 0)), nullptr);
    // The third argument is an offset in bytes within the cell, not a count of integers.
    EXPECT_EQ(kq_xarray_getcell(array, 2, 2), static_cast<uint8_t*>(kq_xarray_getcellend(array, 0)) + 2);
    int32_t stranger = 0;
    // A foreign pointer gives 0, the same as the first cell, so the index does not prove that a
    // cell belongs to the array.
    EXPECT_EQ(kq_xarray_getcellindex(array, &stranger), 0);
    EXPECT_EQ(kq_xarray_getcell(array, 3, 0), nullptr);
    EXPECT_EQ(kq_xarray_getptrcell(array), kq_xarray_getcellfirst(array, 0));
}

TEST_P(KqXarrayKinds, InsertAnotherArrayOfEitherKind)
{
    kq_txarray* target = make();
    append(target, 1);
    append(target, 4);
    kq_txarray* source = plain();
    append(source, 2);
    append(source, 3);
    kq_xarray_insertxarraydebug(target, 1, source, kFile, __LINE__);
    kq_txarray* listsource = freelist();
    append(listsource, 5);
    // The target holds four cells, so index 4 appends.
    kq_xarray_insertxarraydebug(target, 4, listsource, kFile, __LINE__);
    EXPECT_EQ(values(target), (std::vector<int32_t>{1, 2, 3, 4, 5}));
    kq_xarray_insertxarraydebug(target, 5, target, kFile, __LINE__);
    EXPECT_EQ(values(target), (std::vector<int32_t>{1, 2, 3, 4, 5, 1, 2, 3, 4, 5}));
    // Inserting an array into itself in the middle has to use the contents from before the
    // insertion: 2, 3 opened at index 1 becomes 2, then 2, 3, then 3.
    kq_xarray_insertxarraydebug(source, 1, source, kFile, __LINE__);
    EXPECT_EQ(values(source), (std::vector<int32_t>{2, 2, 3, 3}));
    EXPECT_EQ(kq_xarray_insertxarraydebug(target, 11, source, kFile, __LINE__), nullptr);
    EXPECT_EQ(kq_xarray_insertxarraydebug(target, 0, nullptr, kFile, __LINE__), nullptr);
    EXPECT_EQ(kq_xarray_getnbcell(target), 10);
}

// Between cells of 4 and 8 bytes only the first 4 bytes of each cell are copied; the rest of a
// larger cell is zero, and nothing is read past a smaller source cell.
TEST_P(KqXarrayKinds, InsertAnotherArrayOfOtherCellSizes)
{
    struct Pair {
        int32_t low, high;
    };
    for (bool plainsource : {true, false}) {
        SCOPED_TRACE(plainsource ? "plain source" : "free-list source");
        kq_txarray* wide = make(8);
        kq_txarray* narrow = plainsource ? plain(4) : freelist(4);
        append(narrow, 1);
        append(narrow, 2);
        kq_xarray_insertxarraydebug(wide, 0, narrow, kFile, __LINE__);
        ASSERT_EQ(kq_xarray_getnbcell(wide), 2);
        for (int32_t i = 0; i < 2; i++) {
            const auto* cell = static_cast<const Pair*>(kq_xarray_getcell(wide, i, 0));
            EXPECT_EQ(cell->low, i + 1);
            EXPECT_EQ(cell->high, 0);
        }

        kq_txarray* wider = plainsource ? plain(8) : freelist(8);
        *static_cast<Pair*>(kq_xarray_insertcellenddebug(wider, kFile, __LINE__)) = {7, 99};
        // The 8-byte source cell holds 7 and 99; only 7 fits into the 4-byte target cell.
        kq_txarray* target = make(4);
        kq_xarray_insertxarraydebug(target, 0, wider, kFile, __LINE__);
        EXPECT_EQ(values(target), (std::vector<int32_t>{7}));
    }
}

struct Keyed {
    // The key alone decides the order. The tag tells records with equal keys apart, which makes
    // the treatment of ties visible.
    int32_t key;
    int32_t tag;
};

int keyafter(void* first, void* second, void*)
{
    // Non-zero means that the first record has to come after the second. The comparison is strict,
    // so equal keys ask for no exchange.
    return static_cast<Keyed*>(first)->key > static_cast<Keyed*>(second)->key;
}

TEST_P(KqXarrayKinds, SortsMoveContentNotCells)
{
    const Keyed input[] = {{1, 'a'}, {0, 'b'}, {1, 'c'}, {0, 'd'}};
    for (bool exchange : {false, true}) {
        kq_txarray* array = make(sizeof(Keyed));
        std::vector<void*> addresses;
        for (const Keyed& k : input) {
            void* cell = kq_xarray_insertcellenddebug(array, kFile, __LINE__);
            std::memcpy(cell, &k, sizeof k);
            addresses.push_back(cell);
        }
        // Scratch space for the sort, the size of one whole cell of this array.
        Keyed temp{};
        if (exchange) kq_xarray_bubblesort(array, keyafter, &temp, nullptr);
        else kq_xarray_sort(array, keyafter, &temp, nullptr);
        std::string order;
        for (int32_t i = 0; i < 4; i++) {
            // The sort rewrites contents in place, so a pointer kept to a cell afterwards sees
            // another record. For the array kinds this also requires that the buffer did not move
            // during the four insertions.
            EXPECT_EQ(kq_xarray_getcell(array, i, 0), addresses[i]);
            order += static_cast<char>(static_cast<Keyed*>(addresses[i])->tag);
        }
        // The plain sort keeps ties in input order, giving b, d, a, c. The other result fits
        // exchanging a position with any later smaller one: a swaps with b, then a swaps with d,
        // which leaves a behind c.
        EXPECT_EQ(order, exchange ? "bdca" : "bdac");
    }
}

TEST_F(KqXarray, NullArrayDoesNothing)
{
    EXPECT_EQ(kq_xarray_getnbcell(nullptr), 0);
    EXPECT_EQ(kq_xarray_insertcellenddebug(nullptr, kFile, __LINE__), nullptr);
    EXPECT_EQ(kq_xarray_getcell(nullptr, 0, 0), nullptr);
    EXPECT_EQ(kq_xarray_copydebug(nullptr, kFile, __LINE__), nullptr);
    kq_xarray_deletealldebug(nullptr, kFile, __LINE__);
    // Releasing null has to be harmless, as the other calls on null here are.
    kq_xarray_freedebug(nullptr, kFile, __LINE__);
    EXPECT_EQ(kq_xarray_incref(nullptr), 0);
}

TEST_F(KqXarray, WrapperForwardsAndNeverFreesOnDestruction)
{
    kq_xarray wrapper;
    // The wrapper is given its array by assigning the pointer directly. The array is not passed to
    // keep, so the explicit free at the end is its one release.
    wrapper.ptr_txarray = kq_xarray_newfreelistdebug(4, kFile, __LINE__);
    *static_cast<int32_t*>(wrapper.insertcellend()) = 2;
    *static_cast<int32_t*>(wrapper.insertcellfirst()) = 1;
    EXPECT_EQ(wrapper.getnbcell(), 2);
    EXPECT_EQ(wrapper.gettype(), kq_xarray_typefreelist);
    EXPECT_EQ(wrapper.getnextcell(wrapper.getcellfirst(0)), wrapper.getcell(1, 0));
    wrapper.deletecell(0);
    EXPECT_EQ(*static_cast<int32_t*>(wrapper.getcellfirst(0)), 2);
    wrapper.free();
}

}  // namespace
