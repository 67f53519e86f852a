// Script bindings of the heap manager and of the allocation interface. Allocations made by scripts
// are tagged with the running class name followed by ".zad" and the script line.
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "engine/core/kq_console.h"
#include "engine/core/kq_lowmem.h"
#include "engine/core/kq_mem.h"
#include "engine/script/kq_zad_bind.h"

namespace {

// Where a script call comes from, as the heap records it.
struct tscriptorigin {
    // Holds a name of up to KQ_GEL_TEXTSIZE - 1 characters, the four of ".zad" and the terminator.
    // A block header keeps the last 15 characters, so a long class name loses its beginning:
    // "inventorypanel.zad" is recorded as "entorypanel.zad".
    char file[KQ_GEL_TEXTSIZE + 4] = {};
    int line = 0;
};

// Reads the class and line running at the moment of the call, so each wrapper asks afresh instead
// of keeping an origin. The result is a copy in the wrapper's own frame, valid until the wrapper
// returns.
tscriptorigin scriptorigin()
{
    tscriptorigin origin;
    kq_zad_getcurrentclass(origin.file, nullptr, nullptr, &origin.line);
    // The buffer starts zeroed, so the append finds a terminator even if no class name was
    // written, and the tag is then ".zad" alone.
    std::strcat(origin.file, ".zad");
    return origin;
}

// Guards the set-up calls below and, through heapindexok, the reads of the heap table.
bool heapisinit() { return ptr_tlowmem.total != 0; }

// Scripts must not re-create or tear down the heap the engine runs on.
int kq_glowmem_init(uint32_t size)
{
    // The script gets -1 for a refusal, with the running heap untouched, and 0 once the call has
    // gone through.
    if (heapisinit()) return -1;
    kq_lowmem_init(size);
    return 0;
}

int kq_glowmem_reset()
{
    // Same test and same answers as in kq_glowmem_init.
    if (heapisinit()) return -1;
    kq_lowmem_reset();
    return 0;
}

int kq_glowmem_addcustomheap(void* address, uint32_t size)
{
    // A script can add a heap only while total is still 0; engine code calling
    // kq_lowmem_addcustomheap directly does not pass this test.
    if (heapisinit()) return -1;
    kq_lowmem_addcustomheap(address, size);
    return 0;
}

void kq_glowmem_checkall()
{
    // The origin names the script line that asked for the check, not the owner of a block.
    const tscriptorigin origin = scriptorigin();
    kq_lowmem_checkalldebug(origin.file, origin.line);
}

void* kq_glowmem_alloc(uint32_t size)
{
    // Without this wrapper a script would have to pass its own file and line, which the debug call
    // expects from its caller.
    const tscriptorigin origin = scriptorigin();
    return kq_lowmem_allocdebug(size, origin.file, origin.line);
}

// Blocks from here go back through kq_glowmem_deallocalign, as those of kq_glowmem_alloc go
// through kq_glowmem_dealloc.
void* kq_glowmem_allocalign(uint32_t size, int32_t align)
{
    const tscriptorigin origin = scriptorigin();
    return kq_lowmem_allocaligndebug(size, align, origin.file, origin.line);
}

void kq_glowmem_dealloc(void* pointer)
{
    // This is the line that frees, which may differ from the one recorded when the block was
    // allocated.
    const tscriptorigin origin = scriptorigin();
    kq_lowmem_deallocdebug(pointer, origin.file, origin.line);
}

void kq_glowmem_deallocalign(void* pointer)
{
    const tscriptorigin origin = scriptorigin();
    kq_lowmem_deallocaligndebug(pointer, origin.file, origin.line);
}

void* kq_glowmem_clearalloc(uint32_t size)
{
    const tscriptorigin origin = scriptorigin();
    return kq_lowmem_clearallocdebug(size, origin.file, origin.line);
}

void* kq_glowmem_clearallocalign(uint32_t size, int32_t align)
{
    const tscriptorigin origin = scriptorigin();
    void* pointer = kq_lowmem_allocaligndebug(size, align, origin.file, origin.line);
    // The heap interface has no cleared aligned call, so the clearing happens here. It covers just
    // the bytes asked for, since the sanitizer builds poison the padding beyond them, and is
    // skipped when the allocation gave null.
    if (pointer) std::memset(pointer, 0, size);
    return pointer;
}

void* kq_glowmem_realloc(void* pointer, uint32_t size)
{
    const tscriptorigin origin = scriptorigin();
    return kq_lowmem_reallocdebug(pointer, size, origin.file, origin.line);
}

void* kq_glowmem_copyalloc(const void* source, uint32_t size)
{
    const tscriptorigin origin = scriptorigin();
    return kq_lowmem_copyallocdebug(source, size, origin.file, origin.line);
}

// The index comes from a script, so it is checked before heaptable is read: with two heaps, 0 and
// 1 pass while -1 and 2 fail.
bool heapindexok(int32_t index) { return heapisinit() && index >= 0 && index < ptr_tlowmem.heapcount; }

void kq_glowmem_getheap(int32_t index, kq_ptrint* address, uint32_t* size)
{
    // Both outputs are written either way, so a bad index gives address 0 and size 0 rather than
    // stale values. A good one gives the heap's start and whole size, header included.
    const bool ok = heapindexok(index);
    *address = ok ? reinterpret_cast<kq_ptrint>(ptr_tlowmem.heaptable[index]) : 0;
    *size = ok ? ptr_tlowmem.heaptable[index]->size : 0;
}

uint32_t kq_glowmem_getheapmaxused(int32_t index)
{
    // An end offset from the heap's start, not a sum of the bytes in use: gaps below the highest
    // area count too.
    return heapindexok(index) ? ptr_tlowmem.heaptable[index]->highwater : 0;
}

void kq_glowmem_setidcallback(kq_lowmem_watchcallback callback, uint32_t id)
{
    kq_lowmem_setidcallback(callback, id);
}

// A ready-made watch report.
void kq_glowmem_idcallback(kq_tlowmemblock* block)
{
    char text[128];
    kq_winbox_printconsol("Kestrune Kq memory manager id callback:");
    // The address is that of the block's header, not of the payload that the allocation returned.
    // The width of 8 is a minimum, so longer 64-bit addresses print in full.
    std::snprintf(text, sizeof text, "Id address:0x%08" PRIxPTR " Block id:%u", reinterpret_cast<uintptr_t>(block),
                  block->id);
    kq_winbox_printconsol(text);
    kq_winbox_printconsol("Press OK to continue...");
}

void kq_glowmem_setcrccallback(kq_lowmem_errorcallback callback)
{
    // Written straight into the manager's state, replacing the previous callback, as the heap
    // interface offers no setter for it.
    ptr_tlowmem.errorcallback = callback;
}

// Clears this one bit and leaves the other flags as they are.
void kq_gmem_usefreelist() { ptr_tmem.flags &= ~KQ_MEM_NOFREELIST; }

uint32_t kq_gmem_isfreelistused() { return ptr_tmem.flags & KQ_MEM_NOFREELIST; }

static constexpr char kq_bindingsource[] = "kq_lowmem";

// Script names on the left of a BINDAS entry match engine functions, but lead to the wrappers
// above, which add the guard or the origin. Functions needing neither are bound directly. A new
// function that takes a file and line needs a wrapper first.
const kq_tzadbinding kq_lowmem_bindings[] = {
    KQ_ZAD_BINDOBJECT(kq_lowmem_ginstall),
    KQ_ZAD_BINDAS("kq_lowmem_init", kq_glowmem_init),
    KQ_ZAD_BINDAS("kq_lowmem_reset", kq_glowmem_reset),
    KQ_ZAD_BINDAS("kq_lowmem_addcustomheap", kq_glowmem_addcustomheap),
    KQ_ZAD_BIND(kq_lowmem_getprimaryheap),
    KQ_ZAD_BIND(kq_lowmem_setprimaryheap),
    KQ_ZAD_BINDAS("kq_lowmem_checkall", kq_glowmem_checkall),
    KQ_ZAD_BINDAS("kq_lowmem_alloc", kq_glowmem_alloc),
    KQ_ZAD_BINDAS("kq_lowmem_allocalign", kq_glowmem_allocalign),
    KQ_ZAD_BINDAS("kq_lowmem_dealloc", kq_glowmem_dealloc),
    KQ_ZAD_BINDAS("kq_lowmem_deallocalign", kq_glowmem_deallocalign),
    KQ_ZAD_BINDAS("kq_lowmem_clearalloc", kq_glowmem_clearalloc),
    KQ_ZAD_BINDAS("kq_lowmem_clearallocalign", kq_glowmem_clearallocalign),
    KQ_ZAD_BINDAS("kq_lowmem_realloc", kq_glowmem_realloc),
    KQ_ZAD_BINDAS("kq_lowmem_copyalloc", kq_glowmem_copyalloc),
    KQ_ZAD_BIND(kq_lowmem_getsize),
    KQ_ZAD_BIND(kq_lowmem_getsizealign),
    KQ_ZAD_BIND(kq_lowmem_getnbheap),
    KQ_ZAD_BINDAS("kq_lowmem_getheap", kq_glowmem_getheap),
    KQ_ZAD_BIND(kq_lowmem_gettotal),
    KQ_ZAD_BIND(kq_lowmem_gettotalmax),
    KQ_ZAD_BIND(kq_lowmem_getmaxused),
    KQ_ZAD_BIND(kq_lowmem_getfree),
    KQ_ZAD_BIND(kq_lowmem_getlargest),
    KQ_ZAD_BIND(kq_lowmem_getused),
    KQ_ZAD_BIND(kq_lowmem_getnbusedblock),
    KQ_ZAD_BIND(kq_lowmem_getnbfreeblock),
    KQ_ZAD_BIND(kq_lowmem_getblock),
    KQ_ZAD_BIND(kq_lowmem_getblocksize),
    KQ_ZAD_BIND(kq_lowmem_getblockid),
    KQ_ZAD_BIND(kq_lowmem_getblockfile),
    KQ_ZAD_BIND(kq_lowmem_getblockline),
    KQ_ZAD_BIND(kq_lowmem_printblock),
    KQ_ZAD_BINDAS("kq_lowmem_getheapmaxused", kq_glowmem_getheapmaxused),
    KQ_ZAD_BIND(kq_lowmem_getheapfree),
    KQ_ZAD_BIND(kq_lowmem_getheaplargest),
    KQ_ZAD_BIND(kq_lowmem_getheapused),
    KQ_ZAD_BIND(kq_lowmem_getheapnbusedblock),
    KQ_ZAD_BIND(kq_lowmem_getheapnbfreeblock),
    KQ_ZAD_BINDAS("kq_lowmem_setidcallback", kq_glowmem_setidcallback),
    KQ_ZAD_BINDOBJECTAS("kq_lowmem_idcallback", kq_glowmem_idcallback),
    KQ_ZAD_BINDAS("kq_lowmem_setcrccallback", kq_glowmem_setcrccallback),
    KQ_ZAD_BINDOBJECTOR(kq_lowmem_getfile, -1),
    KQ_ZAD_BIND(kq_lowmem_getline),
    KQ_ZAD_BIND(kq_lowmem_printstatus),
    KQ_ZAD_BIND(kq_lowmem_getvalidaddress),
    KQ_ZAD_BIND(kq_lowmem_drawheap),
};

// The allocation entries share their wrappers with the kq_lowmem table, so a block from
// kq_mem_alloc and one from kq_lowmem_alloc come from the same call and are freed by the same one.
const kq_tzadbinding kq_mem_bindings[] = {
    KQ_ZAD_BINDOBJECT(kq_mem_ginstall),
    KQ_ZAD_BIND(kq_mem_install),
    KQ_ZAD_BIND(kq_mem_uninstall),
    KQ_ZAD_BINDAS("kq_mem_usefreelist", kq_gmem_usefreelist),
    KQ_ZAD_BIND(kq_mem_nofreelist),
    KQ_ZAD_BINDAS("kq_mem_isfreelistused", kq_gmem_isfreelistused),
    KQ_ZAD_BINDAS("kq_mem_alloc", kq_glowmem_alloc),
    KQ_ZAD_BINDAS("kq_mem_dealloc", kq_glowmem_dealloc),
    KQ_ZAD_BINDAS("kq_mem_clearalloc", kq_glowmem_clearalloc),
    KQ_ZAD_BINDAS("kq_mem_realloc", kq_glowmem_realloc),
    KQ_ZAD_BINDAS("kq_mem_copyalloc", kq_glowmem_copyalloc),
    KQ_ZAD_BINDAS("kq_mem_getsize", kq_lowmem_getsize),
};

}  // namespace

int kq_lowmem_ginstall(kq_tgel* gel)
{
    // Only names are registered here; no heap is created or touched, so this does not depend on
    // the manager being initialised.
    kq_zad_registerbindings(gel, kq_lowmem_bindings);
    return 0;
}

// Kept apart from kq_lowmem_ginstall, so a program can be given either set of names without the
// other.
int kq_mem_ginstall(kq_tgel* gel)
{
    kq_zad_registerbindings(gel, kq_mem_bindings);
    return 0;
}
