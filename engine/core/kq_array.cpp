/*
 * Grows, shrinks, copies, sorts and indexes untyped arrays that the caller holds as a count, a
 * data pointer and a cell size. The capacity is not stored: it is computed again from the count,
 * so a buffer must have the size its capacity function gives for the current count. The public
 * insertions and deletions pass through two shared helpers, which take either the plain or the
 * geometric capacity function. Cells move as raw bytes, and a count of zero means that no buffer
 * is held. The file and line arguments are handed on to the memory calls.
 */
#include "engine/core/kq_array.h"

#include "engine/core/kq_dsp.h"
#include "engine/core/kq_mem.h"
#include "engine/core/kq_sys.h"

namespace {

constexpr uint8_t kq_array_sparefill = 0x88;

// Widening the index before the multiplication keeps large offsets intact on 64-bit targets: cell
// 50000 of 50000 bytes starts at 2500000000, beyond int32_t. The index is not checked here.
uint8_t* kq_array_cellat(void* data, int32_t cellsize, int32_t index)
{
    return static_cast<uint8_t*>(data) + static_cast<intptr_t>(index) * cellsize;
}

// The cells a buffer holds for a count: kq_array_getcapacity or kq_array_getgeometriccapacity.
using kq_tarraycapacity = int32_t (*)(int32_t count);

// Bytes of a buffer holding count cells; 0 when it would not fit the heap's 32-bit sizes.
uint32_t kq_array_buffersize(int64_t count, int32_t cellsize, kq_tarraycapacity capacity = kq_array_getcapacity)
{
    if (count > INT32_MAX) return 0;
    // The product is formed in 64 bits so that the limit can be tested before narrowing: a
    // capacity of 70000 cells of 65536 bytes gives 4587520000, above UINT32_MAX, and yields 0.
    const int64_t bytes = static_cast<int64_t>(capacity(static_cast<int32_t>(count))) * cellsize;
    return bytes > UINT32_MAX ? 0 : static_cast<uint32_t>(bytes);
}

// In debug mode the cells from count up to the capacity are filled with 0x88.
void kq_array_fillspare(int32_t count, void* data, int32_t cellsize, kq_tarraycapacity capacity = kq_array_getcapacity)
{
    if (kq_sys_getdebugmode() == 0) return;
    const int64_t spare = capacity(count) - count;
    kq_dsp_fill(kq_array_cellat(data, cellsize, count), kq_array_sparefill, static_cast<int32_t>(spare * cellsize));
}

// Copies one cell: shifts go one cell at a time so that the forward move never overlaps.
void kq_array_movecell(void* data, int32_t cellsize, int32_t from, int32_t to)
{
    // kq_dsp_move takes the source first and the destination second, the reverse of memcpy.
    kq_dsp_move(kq_array_cellat(data, cellsize, from), kq_array_cellat(data, cellsize, to), cellsize);
}

// The new cells are cleared unless the caller writes every byte of them itself (clear false).
void* kq_array_insertblockwith(int32_t* count, void** data, int32_t cellsize, int32_t index, int32_t n,
                               kq_tarraycapacity capacity, const char* file, int32_t line, bool clear = true)
{
    const int32_t oldcount = *count;
    // An index equal to the count is valid and appends.
    if (index < 0 || index > oldcount || n <= 0 || cellsize <= 0) return nullptr;
    const int64_t widecount = static_cast<int64_t>(oldcount) + n;
    const uint32_t bytes = kq_array_buffersize(widecount, cellsize, capacity);
    // Refusing before the count is written leaves the array as it was when the size does not fit.
    if (bytes == 0) return nullptr;
    const int32_t newcount = static_cast<int32_t>(widecount);
    *count = newcount;
    // With no cells the old pointer is not read; a fresh buffer is allocated. Otherwise the buffer
    // is resized only when the capacity for the new count differs from that for the old one.
    if (oldcount == 0) {
        *data = kq_mem_allocdebug(bytes, file, line);
        kq_array_fillspare(newcount, *data, cellsize, capacity);
    } else if (capacity(newcount) != capacity(oldcount)) {
        *data = kq_mem_reallocdebug(*data, bytes, file, line);
        kq_array_fillspare(newcount, *data, cellsize, capacity);
    }
    // The tail shifts from its last cell down, after the buffer has grown, so no cell is
    // overwritten before it has moved. Inserting 2 cells at index 1 of 5 moves 4 to 6, 3 to 5, 2
    // to 4 and 1 to 3, leaving 1 and 2 free.
    for (int32_t k = newcount - 1; k >= index + n; k--) kq_array_movecell(*data, cellsize, k - n, k);
    uint8_t* first = kq_array_cellat(*data, cellsize, index);
    if (clear) kq_dsp_fill(first, 0, n * cellsize);
    return first;
}

void kq_array_deleteblockwith(int32_t* count, void** data, int32_t cellsize, int32_t index, int32_t n,
                              kq_tarraycapacity capacity, const char* file, int32_t line)
{
    const int32_t oldcount = *count;
    // A range reaching past the end is ignored as a whole, not shortened; the sum is taken in 64
    // bits so that it cannot wrap.
    if (oldcount == 0 || index < 0 || n < 1 || cellsize < 1 || static_cast<int64_t>(index) + n > oldcount) return;
    // Removing every cell releases the buffer, so the next insertion starts from a fresh
    // allocation.
    if (n == oldcount) {
        *count = 0;
        kq_mem_deallocdebug(*data, file, line);
        *data = nullptr;
        return;
    }
    // Here the shift runs upwards, and before the buffer shrinks, as the tail would otherwise be
    // cut off. Deleting 2 cells at index 1 of 5 moves 3 to 1 and 4 to 2.
    for (int32_t k = index; k < oldcount - n; k++) kq_array_movecell(*data, cellsize, k + n, k);
    const int32_t newcount = oldcount - n;
    *count = newcount;
    if (capacity(newcount) != capacity(oldcount)) {
        *data = kq_mem_reallocdebug(*data, kq_array_buffersize(newcount, cellsize, capacity), file, line);
        kq_array_fillspare(newcount, *data, cellsize, capacity);
    }
}

}  // namespace

// Count and pointer are pure outputs: a buffer they held before is not freed. They stay zero and
// null when the sizes are refused.
void kq_array_createdebug(int32_t* count, void** data, int32_t cellsize, int32_t n, const char* file, int32_t line)
{
    *count = 0;
    *data = nullptr;
    if (cellsize <= 0 || n <= 0) return;
    const uint32_t bytes = kq_array_buffersize(n, cellsize);
    if (bytes == 0) return;
    *data = kq_mem_clearallocdebug(bytes, file, line);
    *count = n;
    kq_array_fillspare(n, *data, cellsize);
}

// Brings a buffer of n cells to the size the plain capacity function expects, so that later
// insertions find the room they count on. Where the capacity equals n there is nothing to add.
void kq_array_aquiredebug(int32_t n, void** data, int32_t cellsize, const char* file, int32_t line)
{
    if (n <= 0) {
        *data = nullptr;
        return;
    }
    if (kq_array_getcapacity(n) == n || cellsize <= 0) return;
    const uint32_t bytes = kq_array_buffersize(n, cellsize);
    if (bytes == 0) return;
    *data = kq_mem_reallocdebug(*data, bytes, file, line);
    kq_array_fillspare(n, *data, cellsize);
}

void* kq_array_insertblockdebug(int32_t* count, void** data, int32_t cellsize, int32_t index, int32_t n,
                                const char* file, int32_t line)
{
    return kq_array_insertblockwith(count, data, cellsize, index, n, kq_array_getcapacity, file, line);
}

// An array grown here must also shrink through the geometric deletion: the plain one would derive
// another capacity from the same count.
void* kq_array_insertblockgeometricdebug(int32_t* count, void** data, int32_t cellsize, int32_t index, int32_t n,
                                         const char* file, int32_t line)
{
    return kq_array_insertblockwith(count, data, cellsize, index, n, kq_array_getgeometriccapacity, file, line);
}

// The caller must write all n returned cells, as they hold leftover bytes.
void* kq_array_insertblockgeometricrawdebug(int32_t* count, void** data, int32_t cellsize, int32_t index, int32_t n,
                                            const char* file, int32_t line)
{
    return kq_array_insertblockwith(count, data, cellsize, index, n, kq_array_getgeometriccapacity, file, line, false);
}

void* kq_array_insertcelldebug(int32_t* count, void** data, int32_t cellsize, int32_t index, const char* file,
                               int32_t line)
{
    return kq_array_insertblockdebug(count, data, cellsize, index, 1, file, line);
}

void* kq_array_insertarraydebug(int32_t* count, void** data, int32_t cellsize, int32_t index, int32_t n,
                                const void* source, const char* file, int32_t line)
{
    if (!source || n <= 0 || cellsize <= 0) return nullptr;
    // Cells taken from the array itself move with the insertion: copy them out first.
    const auto* at = static_cast<const uint8_t*>(source);
    const auto* begin = static_cast<const uint8_t*>(*data);
    const bool inside = begin && at >= begin && at < begin + static_cast<intptr_t>(*count) * cellsize;
    const uint32_t bytes = static_cast<uint32_t>(n) * static_cast<uint32_t>(cellsize);
    // The copy is also needed because a reallocation may move the buffer and leave the source
    // pointer stale.
    void* snapshot = inside ? kq_mem_copyallocdebug(source, bytes, file, line) : nullptr;
    void* first = kq_array_insertblockdebug(count, data, cellsize, index, n, file, line);
    if (first) kq_dsp_move(snapshot ? snapshot : source, first, n * cellsize);
    kq_mem_deallocdebug(snapshot, file, line);
    return first;
}

void kq_array_deleteblockdebug(int32_t* count, void** data, int32_t cellsize, int32_t index, int32_t n,
                               const char* file, int32_t line)
{
    kq_array_deleteblockwith(count, data, cellsize, index, n, kq_array_getcapacity, file, line);
}

void kq_array_deleteblockgeometricdebug(int32_t* count, void** data, int32_t cellsize, int32_t index, int32_t n,
                                        const char* file, int32_t line)
{
    kq_array_deleteblockwith(count, data, cellsize, index, n, kq_array_getgeometriccapacity, file, line);
}

void kq_array_deletecelldebug(int32_t* count, void** data, int32_t cellsize, int32_t index, const char* file,
                              int32_t line)
{
    kq_array_deleteblockdebug(count, data, cellsize, index, 1, file, line);
}

void kq_array_deletecellenddebug(int32_t* count, void** data, int32_t cellsize, const char* file, int32_t line)
{
    // On an empty array the index becomes -1, but the deletion returns on the zero count first.
    kq_array_deleteblockdebug(count, data, cellsize, *count - 1, 1, file, line);
}

// The old buffer, if any, is not freed, and the result has the plain capacity.
void kq_array_copydebug(int32_t* count, void** data, int32_t cellsize, int32_t n, const void* source,
                        const char* file, int32_t line)
{
    *count = 0;
    *data = nullptr;
    if (cellsize <= 0 || n <= 0 || !source) return;
    const uint32_t bytes = kq_array_buffersize(n, cellsize);
    if (bytes == 0) return;
    *data = kq_mem_allocdebug(bytes, file, line);
    *count = n;
    kq_dsp_move(source, *data, n * cellsize);
    kq_array_fillspare(n, *data, cellsize);
}

void kq_array_freedebug(int32_t* count, void** data, const char* file, int32_t line)
{
    if (*count != 0 && *data) kq_mem_deallocdebug(*data, file, line);
    *count = 0;
    *data = nullptr;
}

// Stable insertion sort: a cell passes only cells that must come after it.
void kq_array_sort(int32_t n, void* data, int32_t cellsize, kq_tarraycompare compare, void* temp, void* user)
{
    if (!data || !compare || !temp || cellsize <= 0) return;
    for (int32_t i = 1; i < n; i++) {
        uint8_t* cell = kq_array_cellat(data, cellsize, i);
        // A nonzero result means that the first cell belongs after the second. Equal cells must
        // give 0 to keep their order, and sorted input costs one comparison per cell.
        if (compare(kq_array_cellat(data, cellsize, i - 1), cell, user) == 0) continue;
        int32_t j = i - 2;
        while (j >= 0 && compare(kq_array_cellat(data, cellsize, j), cell, user) != 0) j--;
        // The cell is saved in temp, which must hold cellsize bytes, before the shift overwrites
        // it. For 1, 3, 2 in ascending order, j stops at 0, 3 moves to position 2, and 2 lands at
        // position 1.
        kq_dsp_move(cell, temp, cellsize);
        for (int32_t k = i - 1; k > j; k--) kq_array_movecell(data, cellsize, k, k + 1);
        kq_dsp_move(temp, kq_array_cellat(data, cellsize, j + 1), cellsize);
    }
}

// Exchange sort: every pair is compared once, whatever the order of the input.
void kq_array_bubblesort(int32_t n, void* data, int32_t cellsize, kq_tarraycompare compare, void* temp, void* user)
{
    if (!data || !compare || !temp || cellsize <= 0) return;
    for (int32_t i = 0; i < n - 1; i++) {
        for (int32_t j = i + 1; j < n; j++) {
            uint8_t* first = kq_array_cellat(data, cellsize, i);
            uint8_t* second = kq_array_cellat(data, cellsize, j);
            // After the inner loop, position i holds the cell that goes first among the rest.
            // Equal cells can change order: 2a, 2b, 1 becomes 1, 2b, 2a.
            if (compare(first, second, user) == 0) continue;
            kq_dsp_move(first, temp, cellsize);
            kq_dsp_move(second, first, cellsize);
            kq_dsp_move(temp, second, cellsize);
        }
    }
}

void* kq_array_getcell(int32_t count, void* data, int32_t cellsize, int32_t index, int32_t offset)
{
    if (!data || index < 0 || index >= count) return nullptr;
    // The offset is in bytes within the cell and is not checked.
    return kq_array_cellat(data, cellsize, index) + offset;
}

int32_t kq_array_getcellindex(int32_t count, const void* data, int32_t cellsize, const void* cell)
{
    if (!data || cellsize == 0 || !cell) return 0;
    const uintptr_t distance = reinterpret_cast<uintptr_t>(cell) - reinterpret_cast<uintptr_t>(data);
    const uintptr_t index = distance / static_cast<uint32_t>(cellsize);
    // A pointer into the middle of a cell rounds down: 30 bytes in with 12-byte cells gives 2. A
    // result of 0 means either the first cell or no match.
    return index < static_cast<uint32_t>(count) ? static_cast<int32_t>(index) : 0;
}
