/*
 * Keeps collections of equal-sized cells behind one interface with two kinds of storage. Plain and
 * geometric arrays hold their cells side by side and leave the work to the kq_array functions;
 * free lists carve cells out of blocks and link them in order, so a cell keeps its address while
 * it is in use. In a free list a cell moves from the free-cell list to the used-cell list and
 * back, and its block changes lists when its first cell is taken or its last one released. Emptied
 * blocks are kept for reuse until a purge. The array's reference count covers its extra holders
 * and the references to its cells together.
 */
#include "engine/core/kq_xarray.h"

#include <algorithm>
#include <cstddef>

#include "engine/core/kq_dsp.h"
#include "engine/core/kq_lowmem.h"
#include "engine/core/kq_mem.h"
#include "engine/core/kq_sys.h"

namespace {

constexpr int32_t kq_xarray_blockpayload = 65536;  // bytes of payload in a regular block
constexpr int32_t kq_xarray_largecell = 2048;      // larger cells come 32 to a block
constexpr int32_t kq_xarray_largecellsperblock = 32;
constexpr int32_t kq_xarray_dynamiccellsperblock = 16;
constexpr uint8_t kq_xarray_releasefill = 0x88;

// A block of free-list cells, listed in the free-block or used-block list.
struct kq_txarrayblock {
    // The node's pointer names the block itself, so a walk over the block lists gets from node to
    // block.
    kq_tlist node;
    // Number of cells in use. At 0 the block belongs in the free-block list, where a purge may
    // release it; above 0 it belongs in the used-block list.
    int32_t nbused;
    uint8_t* cells;
};

// A free-list cell is one slot of its block: the payload first, at the slot's 16-byte aligned start,
// then the cell's reference count and its list node (in the used-cell or free-cell list), whose
// payload pointer names the cell's block. Putting the bookkeeping after the payload needs no padding
// in front of it, so a 4-byte cell takes a 32-byte slot instead of 64.
constexpr size_t kq_xarray_align = alignof(std::max_align_t);

// Works for any step above 0, not just powers of two: 6 rounded to 4 gives 8, and 8 stays 8.
constexpr size_t kq_xarray_roundup(size_t size, size_t step)
{
    return (size + step - 1) / step * step;
}

// Free-list cell sizes are multiples of 4, so the reference count right after the payload is aligned.
size_t kq_xarray_nodeoffset(int32_t cellsize)
{
    // With nodes aligned to 8, a 4-byte cell puts its node at 4 + 4 = 8, and an 8-byte cell at 12
    // rounded up to 16.
    return kq_xarray_roundup(static_cast<size_t>(cellsize) + sizeof(int32_t), alignof(kq_tlist));
}

size_t kq_xarray_stride(int32_t cellsize)
{
    // Rounding the whole slot keeps the payload of every later slot as well aligned as the first
    // one.
    return kq_xarray_roundup(kq_xarray_nodeoffset(cellsize) + sizeof(kq_tlist), kq_xarray_align);
}

size_t kq_xarray_cellstride(const kq_txarray* array)
{
    return kq_xarray_stride(array->cellsize);
}

bool kq_xarray_isfreelist(const kq_txarray* array)
{
    return array->type == kq_xarray_typefreelist;
}

// The count is -1 for a free cell and 0 for a cell with a single reference, so it holds one less
// than the number of references. It lies directly behind the payload: writing past cellsize bytes
// destroys it first.
int32_t* kq_xarray_cellref(const kq_txarray* array, const void* cell)
{
    return reinterpret_cast<int32_t*>(const_cast<uint8_t*>(static_cast<const uint8_t*>(cell)) + array->cellsize);
}

kq_tlist* kq_xarray_cellnode(const kq_txarray* array, const void* cell)
{
    return reinterpret_cast<kq_tlist*>(const_cast<uint8_t*>(static_cast<const uint8_t*>(cell)) +
                                       kq_xarray_nodeoffset(array->cellsize));
}

// The reverse of kq_xarray_cellnode. A null node gives a null cell, which is how walks over the
// cells learn that they have passed either end.
uint8_t* kq_xarray_nodepayload(const kq_txarray* array, const kq_tlist* node)
{
    if (!node) return nullptr;
    return const_cast<uint8_t*>(reinterpret_cast<const uint8_t*>(node)) - kq_xarray_nodeoffset(array->cellsize);
}

// The cleared memory gives a new array empty lists, no cells and a reference count of 0, which
// stands for one holder.
kq_txarray* kq_xarray_newdebug(int32_t type, int32_t cellsize, int32_t cellsperblock, const char* file, int32_t line)
{
    auto* array = static_cast<kq_txarray*>(kq_lowmem_clearallocdebug(sizeof(kq_txarray), file, line));
    array->type = type;
    array->cellsize = cellsize;
    array->nbcellperblock = cellsperblock;
    return array;
}

int32_t kq_xarray_freelistcellsize(int32_t cellsize)
{
    return static_cast<int32_t>(kq_xarray_roundup(static_cast<size_t>(cellsize), 4));
}

// Counts payload bytes alone; the bookkeeping of each slot comes on top of the 65536. A 4-byte
// cell gives 16384 to a block. At 2048 bytes the division gives 32, so the count meets the fixed
// one for larger cells without a jump.
int32_t kq_xarray_regularcellsperblock(int32_t cellsize)
{
    return cellsize <= kq_xarray_largecell ? kq_xarray_blockpayload / cellsize : kq_xarray_largecellsperblock;
}

// A free list of cells (of at least 1 byte) whose blocks fit the heap's 32-bit sizes; null otherwise.
kq_txarray* kq_xarray_newfreelistkind(int32_t cellsize, bool dynamic, const char* file, int32_t line)
{
    // The upper limit leaves room for rounding the size up to a multiple of 4 within 32 bits.
    if (cellsize < 1 || cellsize > INT32_MAX - 3) return nullptr;
    const int32_t stored = kq_xarray_freelistcellsize(cellsize);
    const int32_t perblock = dynamic ? kq_xarray_dynamiccellsperblock : kq_xarray_regularcellsperblock(stored);
    // kq_xarray_addblock narrows this same product to 32 bits when it allocates, so a block too
    // large for that is refused here, before the array exists.
    if (kq_xarray_stride(stored) * perblock > UINT32_MAX) return nullptr;
    return kq_xarray_newdebug(kq_xarray_typefreelist, stored, perblock, file, line);
}

// Carves a new block and pushes its cells on the free-cell list, the block's last cell ending first.
void kq_xarray_addblock(kq_txarray* array, const char* file, int32_t line)
{
    // The new block starts in the free-block list with no cell in use; kq_xarray_takecell moves it
    // over when it takes the first one.
    auto* block = static_cast<kq_txarrayblock*>(kq_mem_clearallocdebug(sizeof(kq_txarrayblock), file, line));
    kq_list_setpointer(&block->node, block);
    kq_list_add(&array->freeblocks, &block->node);
    const size_t stride = kq_xarray_cellstride(array);
    block->cells = static_cast<uint8_t*>(
        kq_mem_allocdebug(static_cast<uint32_t>(stride * array->nbcellperblock), file, line));
    for (int32_t j = 0; j < array->nbcellperblock; j++) {
        // The count of -1 marks the cell as free, which kq_xarray_releasecell relies on. The node
        // keeps a pointer to the block, so that taking or releasing a cell can find the block's
        // use count.
        uint8_t* cell = block->cells + j * stride;
        *kq_xarray_cellref(array, cell) = -1;
        kq_tlist* node = kq_xarray_cellnode(array, cell);
        kq_list_setpointer(node, block);
        kq_list_add(&array->freecells, node);
    }
}

// before and after need an anchor; front ignores it.
enum class kq_txarrayplace { front, before, after };

// Links a node into the used-cell list, keeping the end node in step.
void kq_xarray_linkused(kq_txarray* array, kq_tlist* node, kq_tlist* anchor, kq_txarrayplace place)
{
    // Inserting before the first cell changes the head, so the list is passed along; inserting
    // after a cell cannot change it. The end node moves in two cases: a cell placed behind the
    // current end, and the first cell of an empty list.
    if (place == kq_txarrayplace::before) {
        kq_list_addlast(&array->usedcells, anchor, node);
    } else if (place == kq_txarrayplace::after) {
        kq_list_addnext(anchor, node);
        if (anchor == array->endcell) array->endcell = node;
    } else {
        kq_list_add(&array->usedcells, node);
        if (!array->endcell) array->endcell = node;
    }
}

void kq_xarray_unlinkused(kq_txarray* array, kq_tlist* node)
{
    // Must come before the deletion, while node->last still names the predecessor. Removing the
    // only cell sets the end to null.
    if (node == array->endcell) array->endcell = node->last;
    kq_list_delete(&array->usedcells, node);
}

// Takes a cell for a free list and places it relative to the anchor cell (a payload, or null).
void* kq_xarray_takecell(kq_txarray* array, void* anchor, kq_txarrayplace place, const char* file, int32_t line)
{
    if (!array->freecells) kq_xarray_addblock(array, file, line);
    kq_tlist* node = array->freecells;
    auto* block = static_cast<kq_txarrayblock*>(node->pointer);
    uint8_t* payload = kq_xarray_nodepayload(array, node);
    *kq_xarray_cellref(array, payload) = 0;
    array->nbcell++;
    // Each cell in use adds one to the array's count, and its release takes that one away again.
    // An array whose cells are still referenced is thus not freed under them.
    array->ref++;
    if (++block->nbused == 1) {
        kq_list_delete(&array->freeblocks, &block->node);
        kq_list_add(&array->usedblocks, &block->node);
    }
    kq_list_delete(&array->freecells, node);
    kq_xarray_linkused(array, node, anchor ? kq_xarray_cellnode(array, anchor) : nullptr, place);
    // A recycled cell still holds its old bytes or the release fill, so it is cleared on each
    // take. The length stops short of the reference count set above.
    kq_dsp_fill(payload, 0, array->cellsize);
    return payload;
}

// The free-list cell at the index, walking from the nearer end.
kq_tlist* kq_xarray_freelistnode(const kq_txarray* array, int32_t index)
{
    if (index < 0 || index >= array->nbcell) return nullptr;
    kq_tlist* node;
    // Of 10 cells, index 7 is reached from the end in two steps back, while indexes up to 5 are
    // counted from the front.
    if (index <= array->nbcell / 2) {
        node = array->usedcells;
        for (int32_t i = 0; i < index; i++) node = node->next;
    } else {
        node = array->endcell;
        for (int32_t i = array->nbcell - 1; i > index; i--) node = node->last;
    }
    return node;
}

// Signed index of a cell address in a plain array (may lie outside 0 .. count - 1).
int64_t kq_xarray_plainindex(const kq_txarray* array, const void* cell)
{
    // The division drops the remainder, so an address inside a cell gives that cell's index: with
    // 4-byte cells, 10 bytes from the start is index 2.
    const intptr_t distance = static_cast<const uint8_t*>(cell) - static_cast<const uint8_t*>(array->data);
    return distance / array->cellsize;
}

bool kq_xarray_plaincontains(const kq_txarray* array, const void* cell)
{
    if (!array->data || !cell) return false;
    const auto* at = static_cast<const uint8_t*>(cell);
    const auto* begin = static_cast<const uint8_t*>(array->data);
    // The product is formed in pointer width, as the count times the cell size may not fit in 32
    // bits. The end address is excluded, so an array without cells contains nothing.
    return at >= begin && at < begin + static_cast<intptr_t>(array->nbcell) * array->cellsize;
}

void* kq_xarray_plaininsert(kq_txarray* array, int64_t index, int32_t n, const char* file, int32_t line)
{
    // The index arrives in 64 bits and is checked before it is narrowed. An index equal to the
    // count is allowed and appends.
    if (index < 0 || index > array->nbcell) return nullptr;
    auto insert = array->type == kq_xarray_typegeometricarray ? kq_array_insertblockgeometricdebug : kq_array_insertblockdebug;
    return insert(&array->nbcell, &array->data, array->cellsize, static_cast<int32_t>(index), n, file, line);
}

// Inserts one cell before (or after) the given cell; a null cell only starts an empty array.
void* kq_xarray_insertbeside(kq_txarray* array, void* cell, kq_txarrayplace place, const char* file, int32_t line)
{
    if (!array) return nullptr;
    if (!cell) {
        if (array->nbcell != 0) return nullptr;
        if (kq_xarray_isfreelist(array)) return kq_xarray_takecell(array, nullptr, kq_txarrayplace::front, file, line);
        return kq_xarray_plaininsert(array, 0, 1, file, line);
    }
    if (kq_xarray_isfreelist(array)) return kq_xarray_takecell(array, cell, place, file, line);
    if (!array->data) return nullptr;
    const int64_t index = kq_xarray_plainindex(array, cell);
    if (place == kq_txarrayplace::before) {
        // The index is tested here because kq_xarray_plaininsert would accept the position just
        // past the last cell as an append, although no cell stands there.
        return index < array->nbcell ? kq_xarray_plaininsert(array, index, 1, file, line) : nullptr;
    }
    return kq_xarray_plaininsert(array, index + 1, 1, file, line);
}

// Releases one reference of a free-list cell; the cell goes back to the free list below zero.
// A cell already free (released twice) is left alone, so the lists stay sound.
void kq_xarray_releasecell(kq_txarray* array, void* cell)
{
    int32_t* ref = kq_xarray_cellref(array, cell);
    if (*ref < 0) return;
    (*ref)--;
    // Balances the increment made when the cell was taken or by kq_xarray_currentcellincref. A
    // cell taken and then referenced once more has count 1: the first release leaves it in use at
    // 0, the second brings it to -1 and frees it.
    array->ref--;
    if (*ref >= 0) return;
    // In debug mode the payload is overwritten, so that code still reading a released cell sees
    // the fill pattern instead of plausible old data. The count behind it must stay intact at -1.
    if (kq_sys_getdebugmode() != 0) kq_dsp_fill(cell, kq_xarray_releasefill, array->cellsize);
    array->nbcell--;
    kq_tlist* node = kq_xarray_cellnode(array, cell);
    auto* block = static_cast<kq_txarrayblock*>(node->pointer);
    // The block changes lists but keeps its memory, so later takes can reuse its cells without
    // allocating.
    if (--block->nbused == 0) {
        kq_list_delete(&array->usedblocks, &block->node);
        kq_list_add(&array->freeblocks, &block->node);
    }
    kq_xarray_unlinkused(array, node);
    kq_list_add(&array->freecells, node);
}

// kq_dsp_move takes the source first and the destination second. temp must hold one whole cell and
// overlap neither of the two.
void kq_xarray_swapcells(void* first, void* second, void* temp, int32_t cellsize)
{
    kq_dsp_move(first, temp, cellsize);
    kq_dsp_move(second, first, cellsize);
    kq_dsp_move(temp, second, cellsize);
}

}  // namespace

kq_txarray* kq_xarray_newarraydebug(int32_t cellsize, const char* file, int32_t line)
{
    if (cellsize < 1) return nullptr;
    return kq_xarray_newdebug(kq_xarray_typearray, cellsize, 0, file, line);
}

kq_txarray* kq_xarray_newgeometricarraydebug(int32_t cellsize, const char* file, int32_t line)
{
    if (cellsize < 1) return nullptr;
    return kq_xarray_newdebug(kq_xarray_typegeometricarray, cellsize, 0, file, line);
}

kq_txarray* kq_xarray_newfreelistdebug(int32_t cellsize, const char* file, int32_t line)
{
    return kq_xarray_newfreelistkind(cellsize, false, file, line);
}

kq_txarray* kq_xarray_newdynamicfreelistdebug(int32_t cellsize, const char* file, int32_t line)
{
    return kq_xarray_newfreelistkind(cellsize, true, file, line);
}

// Copies the cells in order, but not the reference counts, the parent or its hook. A free list is
// copied into one with the regular number of cells per block, even when the source is of the
// dynamic kind. Cells with extra references start again at 0 in the copy.
kq_txarray* kq_xarray_copydebug(const kq_txarray* array, const char* file, int32_t line)
{
    if (!array) return nullptr;
    if (!kq_xarray_isfreelist(array)) {
        kq_txarray* copy = kq_xarray_newdebug(array->type, array->cellsize, 0, file, line);
        if (void* cells = kq_xarray_plaininsert(copy, 0, array->nbcell, file, line))
            kq_dsp_move(array->data, cells, array->nbcell * array->cellsize);
        return copy;
    }
    kq_txarray* copy = kq_xarray_newfreelistdebug(array->cellsize, file, line);
    for (kq_tlist* node = array->usedcells; node; node = node->next) {
        kq_dsp_move(kq_xarray_nodepayload(array, node), kq_xarray_insertcellenddebug(copy, file, line), array->cellsize);
    }
    return copy;
}

void kq_xarray_freedebug(kq_txarray* array, const char* file, int32_t line)
{
    if (!array) return;
    // The contents go on each call, not just on the last holder's: releasing a shared array
    // empties it for the others too.
    kq_xarray_deletealldebug(array, file, line);
    kq_xarray_purgedebug(array, file, line);
    // A count of 0 means one holder, so that holder's call reaches -1 and goes on to free the
    // array. After one kq_xarray_incref the first call stops at 0. Cells that survived the
    // deletion through extra references also hold the array back.
    if (--array->ref >= 0) return;
    // The hook gets the owner while the array still exists, so it must run before the memory is
    // returned.
    if (array->kq_txarray_class && array->parenthook) array->parenthook(array->kq_txarray_class);
    kq_lowmem_deallocdebug(array, file, line);
}

void kq_xarray_purgedebug(kq_txarray* array, const char* file, int32_t line)
{
    if (!array || !kq_xarray_isfreelist(array)) return;
    const size_t stride = kq_xarray_cellstride(array);
    // All cells of a block in this list are free and so linked in the free-cell list. They must be
    // unlinked before the block's memory goes, or that list would run through released memory.
    // Blocks with a cell in use are not in this list and stay.
    while (kq_tlist* blocknode = array->freeblocks) {
        auto* block = static_cast<kq_txarrayblock*>(blocknode->pointer);
        for (int32_t j = 0; j < array->nbcellperblock; j++) {
            kq_list_delete(&array->freecells, kq_xarray_cellnode(array, block->cells + j * stride));
        }
        kq_list_delete(&array->freeblocks, blocknode);
        kq_mem_deallocdebug(block->cells, file, line);
        kq_mem_deallocdebug(block, file, line);
    }
}

void* kq_xarray_getparentclass(const kq_txarray* array)
{
    return array ? array->kq_txarray_class : nullptr;
}

void kq_xarray_setparentclass(kq_txarray* array, void* owner, kq_tparenthook hook)
{
    if (!array) return;
    // The owner is not freed here; it is handed to the hook when the last holder frees the array.
    // With a null owner or a null hook no call is made.
    array->kq_txarray_class = owner;
    array->parenthook = hook;
}

int32_t kq_xarray_gettype(const kq_txarray* array)
{
    return array ? array->type : 0;
}

int32_t kq_xarray_getsize(const kq_txarray* array)
{
    return array ? array->cellsize : 0;
}

int32_t kq_xarray_incref(kq_txarray* array)
{
    return array ? ++array->ref : 0;
}

int32_t kq_xarray_getref(const kq_txarray* array)
{
    return array ? array->ref : 0;
}

int32_t kq_xarray_currentcellincref(kq_txarray* array, void* cell)
{
    if (!array || !cell || !kq_xarray_isfreelist(array)) return 0;
    // Both counts rise together, and each such call needs its own release of the cell. The cell
    // must be in use, since its count is not tested here.
    array->ref++;
    return ++*kq_xarray_cellref(array, cell);
}

int32_t kq_xarray_currentcellgetref(const kq_txarray* array, const void* cell)
{
    if (!array || !cell || !kq_xarray_isfreelist(array)) return 0;
    return *kq_xarray_cellref(array, cell);
}

void* kq_xarray_getptrcell(const kq_txarray* array)
{
    if (!array) return nullptr;
    // In a plain array the other cells follow this one in memory. In a free list they do not, so
    // the caller must go on with kq_xarray_getnextcell.
    return kq_xarray_isfreelist(array) ? kq_xarray_nodepayload(array, array->usedcells) : array->data;
}

void* kq_xarray_getcell(const kq_txarray* array, int32_t index, int32_t offset)
{
    if (!array) return nullptr;
    if (!kq_xarray_isfreelist(array)) return kq_array_getcell(array->nbcell, array->data, array->cellsize, index, offset);
    kq_tlist* node = kq_xarray_freelistnode(array, index);
    // The offset is in bytes and is added after the lookup, so a missing cell gives null whatever
    // the offset.
    return node ? kq_xarray_nodepayload(array, node) + offset : nullptr;
}

void* kq_xarray_getcellfirst(const kq_txarray* array, int32_t offset)
{
    return kq_xarray_getcell(array, 0, offset);
}

void* kq_xarray_getcellend(const kq_txarray* array, int32_t offset)
{
    return array ? kq_xarray_getcell(array, array->nbcell - 1, offset) : nullptr;
}

int32_t kq_xarray_getcellindex(const kq_txarray* array, const void* cell)
{
    if (!array) return 0;
    if (!kq_xarray_isfreelist(array)) return kq_array_getcellindex(array->nbcell, array->data, array->cellsize, cell);
    int32_t index = 0;
    for (kq_tlist* node = array->usedcells; node; node = node->next, index++) {
        if (kq_xarray_nodepayload(array, node) == cell) return index;
    }
    // A cell that is not found gives 0, the same as the first cell, so 0 does not prove that the
    // cell is in the list.
    return 0;
}

void* kq_xarray_getlastcell(const kq_txarray* array, const void* cell)
{
    if (!array || !cell) return nullptr;
    // A free list follows the cell's own node without checking that the cell belongs to this
    // array. A plain array can and does check, and its first cell has no predecessor.
    if (kq_xarray_isfreelist(array)) return kq_xarray_nodepayload(array, kq_xarray_cellnode(array, cell)->last);
    if (!kq_xarray_plaincontains(array, cell) || kq_xarray_plainindex(array, cell) == 0) return nullptr;
    return const_cast<uint8_t*>(static_cast<const uint8_t*>(cell)) - array->cellsize;
}

void* kq_xarray_getnextcell(const kq_txarray* array, const void* cell)
{
    if (!array || !cell) return nullptr;
    if (kq_xarray_isfreelist(array)) return kq_xarray_nodepayload(array, kq_xarray_cellnode(array, cell)->next);
    if (!kq_xarray_plaincontains(array, cell) || kq_xarray_plainindex(array, cell) >= array->nbcell - 1) return nullptr;
    return const_cast<uint8_t*>(static_cast<const uint8_t*>(cell)) + array->cellsize;
}

int32_t kq_xarray_getcellint(const kq_txarray* array, int32_t index, int32_t offset)
{
    return kq_sys_getint(kq_xarray_getcell(array, index, 0), offset);
}

void kq_xarray_setcellint(kq_txarray* array, int32_t index, int32_t offset, int32_t value)
{
    kq_sys_setint(kq_xarray_getcell(array, index, 0), offset, value);
}

void* kq_xarray_getcellvoid(const kq_txarray* array, int32_t index, int32_t offset)
{
    return kq_sys_getvoid(kq_xarray_getcell(array, index, 0), offset);
}

void kq_xarray_setcellvoid(kq_txarray* array, int32_t index, int32_t offset, void* value)
{
    kq_sys_setvoid(kq_xarray_getcell(array, index, 0), offset, value);
}

void* kq_xarray_insertcelldebug(kq_txarray* array, int32_t index, const char* file, int32_t line)
{
    if (!array) return nullptr;
    if (!kq_xarray_isfreelist(array)) return kq_xarray_plaininsert(array, index, 1, file, line);
    // On an empty free list the index is not looked at: any value puts the new cell at the front.
    if (array->nbcell == 0) return kq_xarray_takecell(array, nullptr, kq_txarrayplace::front, file, line);
    // Appending is a case of its own, because there is no node at the index equal to the count to
    // insert before. Any other index out of range finds no node and gives null.
    if (index == array->nbcell) {
        return kq_xarray_takecell(array, kq_xarray_nodepayload(array, array->endcell), kq_txarrayplace::after, file, line);
    }
    kq_tlist* node = kq_xarray_freelistnode(array, index);
    return node ? kq_xarray_takecell(array, kq_xarray_nodepayload(array, node), kq_txarrayplace::before, file, line) : nullptr;
}

void* kq_xarray_insertcellfirstdebug(kq_txarray* array, const char* file, int32_t line)
{
    return kq_xarray_insertcelldebug(array, 0, file, line);
}

void* kq_xarray_insertcellenddebug(kq_txarray* array, const char* file, int32_t line)
{
    return array ? kq_xarray_insertcelldebug(array, array->nbcell, file, line) : nullptr;
}

void* kq_xarray_insertblockdebug(kq_txarray* array, int32_t index, int32_t n, const char* file, int32_t line)
{
    if (!array || index < 0 || index > array->nbcell || n <= 0) return nullptr;
    if (!kq_xarray_isfreelist(array)) return kq_xarray_plaininsert(array, index, n, file, line);
    if (index < array->nbcell) {
        // Each new cell goes before the previous one, so the last one taken sits at the index.
        void* cell = kq_xarray_nodepayload(array, kq_xarray_freelistnode(array, index));
        for (int32_t i = 0; i < n; i++) cell = kq_xarray_takecell(array, cell, kq_txarrayplace::before, file, line);
        return cell;
    }
    // The first new cell is returned, as for the other cases. The cells need not lie side by side,
    // so the rest are reached through kq_xarray_getnextcell.
    void* first = kq_xarray_insertcellenddebug(array, file, line);
    for (int32_t i = 1; i < n; i++) kq_xarray_insertcellenddebug(array, file, line);
    return first;
}

void* kq_xarray_insertblockrawdebug(kq_txarray* array, int32_t index, int32_t n, const char* file, int32_t line)
{
    // Only a geometric array takes the raw path; the other kinds, and null, get the ordinary
    // insertion with its checks.
    if (!array || array->type != kq_xarray_typegeometricarray)
        return kq_xarray_insertblockdebug(array, index, n, file, line);
    return kq_array_insertblockgeometricrawdebug(&array->nbcell, &array->data, array->cellsize, index, n, file, line);
}

void* kq_xarray_insertlastcurrentcelldebug(kq_txarray* array, void* cell, const char* file, int32_t line)
{
    return kq_xarray_insertbeside(array, cell, kq_txarrayplace::before, file, line);
}

void* kq_xarray_insertnextcurrentcelldebug(kq_txarray* array, void* cell, const char* file, int32_t line)
{
    return kq_xarray_insertbeside(array, cell, kq_txarrayplace::after, file, line);
}

void* kq_xarray_insertxarraydebug(kq_txarray* target, int32_t index, const kq_txarray* source, const char* file,
                                  int32_t line)
{
    if (!target || !source || index < 0 || index > target->nbcell) return nullptr;
    if (source == target) {
        // Inserting an array into itself reads a snapshot: its cells move while the copy is made.
        kq_txarray* snapshot = kq_xarray_copydebug(source, file, line);
        // The snapshot is a different array from the target, so this call goes past the
        // self-insertion case and recurses just once.
        void* first = kq_xarray_insertxarraydebug(target, index, snapshot, file, line);
        kq_xarray_freedebug(snapshot, file, line);
        return first;
    }
    const bool plain = !kq_xarray_isfreelist(target) && !kq_xarray_isfreelist(source);
    // Equal cell sizes let a plain target take the whole source in one call. The source may be
    // geometric, as just its count and its contiguous cells are read; a geometric target must grow
    // through its own functions and takes the loop below.
    if (plain && source->cellsize == target->cellsize && target->type == kq_xarray_typearray) {
        return kq_array_insertarraydebug(&target->nbcell, &target->data, target->cellsize, index, source->nbcell,
                                         source->data, file, line);
    }
    // Cell by cell: between cells of different sizes only the bytes both have are copied, and the
    // rest of a larger target cell stays zero.
    const int32_t n = source->nbcell;
    const int32_t common = std::min(source->cellsize, target->cellsize);
    uint8_t* first = static_cast<uint8_t*>(kq_xarray_insertblockdebug(target, index, n, file, line));
    uint8_t* to = first;
    const uint8_t* from = static_cast<const uint8_t*>(kq_xarray_getptrcell(source));
    for (int32_t i = 0; i < n && to && from; i++) {
        kq_dsp_move(from, to, common);
        // The two sides advance separately, so any mix works: a free list follows its links while
        // a plain array steps by its own cell size.
        from = kq_xarray_isfreelist(source) ? static_cast<uint8_t*>(kq_xarray_getnextcell(source, from))
                                            : from + source->cellsize;
        to = kq_xarray_isfreelist(target) ? static_cast<uint8_t*>(kq_xarray_getnextcell(target, to))
                                          : to + target->cellsize;
    }
    // When either side is a free list the result is null even though the cells were inserted, so
    // null does not signal a failure there.
    return plain ? first : nullptr;
}

void kq_xarray_deletecelldebug(kq_txarray* array, int32_t index, const char* file, int32_t line)
{
    kq_xarray_deleteblockdebug(array, index, 1, file, line);
}

void kq_xarray_deletecellenddebug(kq_txarray* array, const char* file, int32_t line)
{
    if (array) kq_xarray_deleteblockdebug(array, array->nbcell - 1, 1, file, line);
}

void kq_xarray_deleteblockdebug(kq_txarray* array, int32_t index, int32_t n, const char* file, int32_t line)
{
    if (!array) return;
    if (!kq_xarray_isfreelist(array)) {
        auto remove = array->type == kq_xarray_typegeometricarray ? kq_array_deleteblockgeometricdebug : kq_array_deleteblockdebug;
        remove(&array->nbcell, &array->data, array->cellsize, index, n, file, line);
        return;
    }
    void* cell = kq_xarray_getcell(array, index, 0);
    // A block reaching past the end stops at the last cell: deleting 5 from index 8 of 10 releases
    // two.
    for (int32_t i = 0; i < n && cell; i++) {
        // Read before the release, which may move the cell's node to the free-cell list, where its
        // next link leads to a free cell.
        void* next = kq_xarray_getnextcell(array, cell);
        kq_xarray_releasecell(array, cell);
        cell = next;
    }
}

void kq_xarray_deletecurrentcelldebug(kq_txarray* array, void* cell, const char* file, int32_t line)
{
    if (!array || !cell) return;
    if (kq_xarray_isfreelist(array)) {
        kq_xarray_releasecell(array, cell);
    } else if (kq_xarray_plaincontains(array, cell)) {
        kq_xarray_deletecelldebug(array, static_cast<int32_t>(kq_xarray_plainindex(array, cell)), file, line);
    }
}

void kq_xarray_deletealldebug(kq_txarray* array, const char* file, int32_t line)
{
    if (!array) return;
    if (!kq_xarray_isfreelist(array)) {
        kq_array_freedebug(&array->nbcell, &array->data, file, line);
        return;
    }
    // Each cell loses one reference, so a cell with extra ones stays in the list. Its successor is
    // read first because the release may relink the node. The blocks keep their memory until a
    // purge.
    kq_tlist* node = array->usedcells;
    while (node) {
        kq_tlist* next = node->next;
        kq_xarray_releasecell(array, kq_xarray_nodepayload(array, node));
        node = next;
    }
}

// Stable insertion sort over the list: payloads move, cells and their reference counts stay.
void kq_xarray_sort(kq_txarray* array, kq_tarraycompare compare, void* temp, void* user)
{
    if (!array || !compare || !temp) return;
    if (!kq_xarray_isfreelist(array)) {
        kq_array_sort(array->nbcell, array->data, array->cellsize, compare, temp, user);
        return;
    }
    const int32_t size = array->cellsize;
    for (void* cell = kq_xarray_getcell(array, 1, 0); cell; cell = kq_xarray_getnextcell(array, cell)) {
        void* previous = kq_xarray_getlastcell(array, cell);
        // A nonzero result means that the first argument belongs after the second. For equal cells
        // the comparison must give 0, or they would change places and the sort would lose its
        // stability.
        if (compare(previous, cell, user) == 0) continue;
        // Looks back for the last cell that stays in front, or null when the value goes to the
        // very front. For 1 3 5 2, placing the 2 stops at the 1; then 5 and 3 each move one cell
        // on and 2 lands in the second cell.
        void* stop = kq_xarray_getlastcell(array, previous);
        while (stop && compare(stop, cell, user) != 0) stop = kq_xarray_getlastcell(array, stop);
        // The value is saved first, because the shifting below starts by overwriting its cell.
        // temp must therefore hold one whole cell.
        kq_dsp_move(cell, temp, size);
        void* place = cell;
        for (void* from = previous; from != stop; from = kq_xarray_getlastcell(array, from)) {
            kq_dsp_move(from, place, size);
            place = from;
        }
        // place is now the last cell vacated, the one right behind stop.
        kq_dsp_move(temp, place, size);
    }
}

void kq_xarray_bubblesort(kq_txarray* array, kq_tarraycompare compare, void* temp, void* user)
{
    if (!array || !compare || !temp) return;
    if (!kq_xarray_isfreelist(array)) {
        kq_array_bubblesort(array->nbcell, array->data, array->cellsize, compare, temp, user);
        return;
    }
    // Compares each cell with all later ones and swaps at once, so after an inner pass the first
    // cell holds its final value: 3 1 2 becomes 1 3 2 and then 1 2 3. Equal cells may change
    // order, unlike in kq_xarray_sort: with two equal 2s before a 1, the first 2 is swapped behind
    // the second.
    for (void* first = kq_xarray_getptrcell(array); first; first = kq_xarray_getnextcell(array, first)) {
        for (void* second = kq_xarray_getnextcell(array, first); second; second = kq_xarray_getnextcell(array, second)) {
            if (compare(first, second, user) != 0) kq_xarray_swapcells(first, second, temp, array->cellsize);
        }
    }
}
