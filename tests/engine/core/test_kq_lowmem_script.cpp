// Script bindings of the heap manager and of the allocation interface.
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/kq_console.h"

#include "engine/script/kq_zad.h"
#include "tests/support/kq_heap_fixture.h"
#include "tests/support/kq_zadasm.h"

namespace {

// Room for the script machine (its registers and name tables) with the tests' blocks in one heap.
constexpr uint32_t S = 262144;

// Runs small script programs against a live heap. The heap is started before the script machine
// because the machine takes its own blocks from it, so block counts in these tests must allow for
// them. On the way down the loaded programs are freed before the machine is uninstalled.
class HeapScriptTest : public HeapTest {
protected:
    void SetUp() override
    {
        start(S);
        use([] { kq_zad_install(); },
            [] {
                kq_zad_freeall();
                kq_zad_uninstall();
            });
    }

    // Assembles a listing with the bindings of both interfaces registered, so that its
    // callcfunction lines can name kq_lowmem and kq_mem functions alike.
    kq_tgel* load(const char* listing)
    {
        return kq_zadasm_loadwith(listing, kq_lowmem_ginstall, kq_mem_ginstall);
    }

    // Executes the program from a label on. What the called function returned is read afterwards
    // from the script's registers: integers from $d0, pointers from $a0.
    static int run(kq_tgel* gel, const char* label)
    {
        return kq_zad_execute(gel, kq_zadasm_label(gel, label), 0, 0.0f, 0);
    }

    // Registers and script variables are looked up the same way, the latter as "class::name". The
    // result is dereferenced unchecked, so the name must exist.
    static int32_t intof(const char* name) { return kq_zadasm_variable(name)->value.i; }
    static kq_ptrint voidof(const char* name) { return kq_zadasm_variable(name)->value.p; }
};

}  // namespace

TEST_F(HeapScriptTest, ScriptAllocationsCarryTheClassNameAndScriptLine)
{
    kq_tgel* gel = load(R"(class coach
dim block,void
label alloc
  callcfunction kq_mem_alloc,100
  ret
label size
  callcfunction kq_mem_getsize,block
  ret
label free
  callcfunction kq_lowmem_dealloc,block
  ret
)");
    // Taken before the script allocates, so the last check can ask for a return to this count
    // instead of zero.
    const int32_t machineblocks = kq_lowmem_getnbusedblock(); // the loaded program's own
    run(gel, "alloc");
    void* block = reinterpret_cast<void*>(voidof("$a0"));
    ASSERT_NE(block, nullptr);
    EXPECT_STREQ(kq_lowmem_getblockfile(0), "coach.zad");
    EXPECT_EQ(kq_lowmem_getblockline(0), 4);
    // The script reads the address from its own variable, so the pointer must be stored there
    // before "size" and "free" run.
    kq_zadasm_variable("coach::block")->value.p = reinterpret_cast<kq_ptrint>(block);
    run(gel, "size");
    // The size reported is the rounded one: 100 bytes become 112, the next multiple of 16.
    EXPECT_EQ(intof("$d0"), 112);
    run(gel, "free");
    EXPECT_EQ(kq_lowmem_getnbusedblock(), machineblocks);
}

TEST_F(HeapScriptTest, ScriptsCannotReinitialiseResetOrExtendTheLiveHeap)
{
    alignas(16) static uint8_t custom[1024];
    kq_tgel* gel = load(R"(class main
dim area,void
label init
  callcfunction kq_lowmem_init,4096
  ret
label reset
  callcfunction kq_lowmem_reset
  ret
label custom
  callcfunction kq_lowmem_addcustomheap,area,1024
  ret
)");
    kq_zadasm_variable("main::area")->value.p = reinterpret_cast<kq_ptrint>(custom);
    // Kept to show that the refused calls leave the very same heap in place, not a new one of
    // equal size.
    kq_tlowmemheap* before = heap(0);
    for (const char* label : {"init", "reset", "custom"}) {
        run(gel, label);
        // A refusal comes back to the script as -1 in $d0 and the program goes on. The running
        // script machine lives in this heap, so a reset would take its memory away.
        EXPECT_EQ(intof("$d0"), -1) << label;
    }
    EXPECT_EQ(kq_lowmem_getnbheap(), 1);
    EXPECT_EQ(heap(0), before);
}

TEST_F(HeapScriptTest, HeapFiguresReachByReferenceArguments)
{
    alignas(16) static uint8_t custom[4096];
    // Added after start(), so it becomes heap 1, while the script machine's blocks lie in heap 0.
    kq_lowmem_addcustomheap(custom, sizeof custom);
    kq_tgel* gel = load(R"(class main
dim address,void
dim size,int
dim offset,int
dim length,int
label heap
  callcfunction kq_lowmem_getheap,1,address,size
  ret
label outside
  callcfunction kq_lowmem_getheap,2,address,size
  ret
label valid
  callcfunction kq_lowmem_getvalidaddress,address,offset,length
  ret
label high
  callcfunction kq_lowmem_getheapmaxused,1
  ret
)");
    run(gel, "heap");
    // The address is the start of the memory handed over and the size its full 4096 bytes, with
    // the heap's own header included.
    EXPECT_EQ(voidof("main::address"), reinterpret_cast<kq_ptrint>(custom));
    EXPECT_EQ(intof("main::size"), 4096);
    // The address merely selects the heap; the offset counts from the heap's start. With offset 10
    // the length is cut to 4096 - 10 = 4086, whereas counting from custom + 8 would give 4078.
    kq_zadasm_variable("main::address")->value.p = reinterpret_cast<kq_ptrint>(custom + 8);
    kq_zadasm_variable("main::offset")->value.i = 10;
    kq_zadasm_variable("main::length")->value.i = 100000;
    run(gel, "valid");
    EXPECT_EQ(intof("main::offset"), 10);
    EXPECT_EQ(intof("main::length"), 4086);
    run(gel, "high");
    // Nothing was allocated from this heap, so its high-water mark covers just the heap header and
    // the header of its one free block.
    EXPECT_EQ(intof("$d0"), static_cast<int32_t>(KQ_LOWMEM_HEAPHEADER + H));
    run(gel, "outside");
    // Both variables held non-zero values from the runs before, so these zeros were written by the
    // call for the heap index that does not exist.
    EXPECT_EQ(voidof("main::address"), 0);
    EXPECT_EQ(intof("main::size"), 0);
}

TEST_F(HeapScriptTest, FreeListSwitch)
{
    kq_tgel* gel = load(R"(class main
label off
  callcfunction kq_mem_nofreelist
  ret
label on
  callcfunction kq_mem_usefreelist
  ret
label ask
  callcfunction kq_mem_isfreelistused
  ret
)");
    run(gel, "off");
    run(gel, "ask");
    // The value 1 stands for the state after kq_mem_nofreelist and 0 for the state after
    // kq_mem_usefreelist; a script testing the result has to read it that way round.
    EXPECT_EQ(intof("$d0"), 1);
    run(gel, "on");
    run(gel, "ask");
    EXPECT_EQ(intof("$d0"), 0);
}

TEST_F(HeapScriptTest, ClearAlignedBlocksAndCallbacks)
{
    // The id report below is printed to the console and read back with lastrows(), so the console
    // must exist first.
    use(kq_console_install, kq_console_uninstall);
    kq_tgel* gel = load(R"(class main
dim block,void
dim callback,void
label aligned
  callcfunction kq_lowmem_clearallocalign,100,64
  ret
label report
  callcfunction kq_lowmem_idcallback,block
  ret
label crc
  callcfunction kq_lowmem_setcrccallback,callback
  ret
)");
    for (int round = 0; round < 2; ++round) {  // the second block reuses the bytes the first one wrote
        run(gel, "aligned");
        auto* block = reinterpret_cast<uint8_t*>(voidof("$a0"));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 64, 0u);
        for (int i = 0; i < 100; ++i) ASSERT_EQ(block[i], 0) << i;
        // Dirties the block so that zeros in the second round can come only from clearing, not
        // from memory that was zero already.
        std::memset(block, 0x5A, 100);
        // A block from the aligned allocator is given back through the aligned release.
        kq_lowmem_deallocaligndebug(block, "x.cpp", 1);
    }

    void* p = kq_lowmem_allocdebug(10, "x.cpp", 2);
    kq_tlowmemblock* block = header(p);
    // The script passes the address of the block's header, not of its payload, and the report
    // prints that same header address.
    kq_zadasm_variable("main::block")->value.p = reinterpret_cast<kq_ptrint>(block);
    run(gel, "report");
    char address[32];
    // At least eight hexadecimal digits, padded with zeros, and more when the address needs them.
    std::snprintf(address, sizeof address, "0x%08" PRIxPTR, reinterpret_cast<uintptr_t>(block));
    EXPECT_EQ(lastrows(3), (std::vector<std::string>{"Kestrune Kq memory manager id callback:",
                                              "Id address:" + std::string(address) + " Block id:" +
                                                  std::to_string(block->id),
                                              "Press OK to continue..."}));

    kq_lowmem_errorcallback callback = [](const char*, kq_tlowmemblock*) {};
    // Native code handed over by a script must be registered.
    kq_plugin_callbackinsert("heaperror", reinterpret_cast<kq_tpluginfunction>(callback));
    kq_zadasm_variable("main::callback")->value.p = reinterpret_cast<kq_ptrint>(callback);
    run(gel, "crc");
    EXPECT_EQ(ptr_tlowmem.errorcallback, callback);
    // Null needs no registration and takes the callback away again.
    kq_zadasm_variable("main::callback")->value.p = 0;
    run(gel, "crc");
    EXPECT_EQ(ptr_tlowmem.errorcallback, nullptr);
}

namespace {
// The names a null program enters into the callback registry, in registration order.
std::vector<std::string> registerednames(int (*install)(kq_tgel*))
{
    // Empties the registry so that the list holds nothing but what the given install function
    // adds. The fixture's own registrations go too, so no script should be loaded after this.
    kq_plugin_callbackfree();
    // With no program to bind to, the install function just registers its names.
    install(nullptr);
    std::vector<std::string> names;
    char name[KQ_GEL_TEXTSIZE];
    kq_tpluginfunction function;
    for (int i = 0; i < kq_plugin_callbackgetnbfunction(); ++i) {
        kq_plugin_callbackgetindexedfunction(i, name, &function);
        names.push_back(name);
    }
    // Leaves nothing behind for the next caller, which would otherwise find these names in front
    // of its own.
    kq_plugin_callbackfree();
    return names;
}
}  // namespace

TEST_F(HeapScriptTest, NamesAreRegisteredInOrder)
{
    const std::vector<std::string> lowmem = {
        "kq_lowmem_ginstall", "kq_lowmem_init", "kq_lowmem_reset", "kq_lowmem_addcustomheap",
        "kq_lowmem_getprimaryheap", "kq_lowmem_setprimaryheap", "kq_lowmem_checkall", "kq_lowmem_alloc",
        "kq_lowmem_allocalign", "kq_lowmem_dealloc", "kq_lowmem_deallocalign", "kq_lowmem_clearalloc",
        "kq_lowmem_clearallocalign", "kq_lowmem_realloc", "kq_lowmem_copyalloc", "kq_lowmem_getsize",
        "kq_lowmem_getsizealign", "kq_lowmem_getnbheap", "kq_lowmem_getheap", "kq_lowmem_gettotal",
        "kq_lowmem_gettotalmax", "kq_lowmem_getmaxused", "kq_lowmem_getfree", "kq_lowmem_getlargest",
        "kq_lowmem_getused", "kq_lowmem_getnbusedblock", "kq_lowmem_getnbfreeblock", "kq_lowmem_getblock",
        "kq_lowmem_getblocksize", "kq_lowmem_getblockid", "kq_lowmem_getblockfile", "kq_lowmem_getblockline",
        "kq_lowmem_printblock", "kq_lowmem_getheapmaxused", "kq_lowmem_getheapfree", "kq_lowmem_getheaplargest",
        "kq_lowmem_getheapused", "kq_lowmem_getheapnbusedblock", "kq_lowmem_getheapnbfreeblock",
        "kq_lowmem_setidcallback", "kq_lowmem_idcallback", "kq_lowmem_setcrccallback", "kq_lowmem_getfile",
        "kq_lowmem_getline", "kq_lowmem_printstatus", "kq_lowmem_getvalidaddress", "kq_lowmem_drawheap",
    };
    const std::vector<std::string> mem = {
        "kq_mem_ginstall", "kq_mem_install", "kq_mem_uninstall", "kq_mem_usefreelist",
        "kq_mem_nofreelist", "kq_mem_isfreelistused", "kq_mem_alloc", "kq_mem_dealloc",
        "kq_mem_clearalloc", "kq_mem_realloc", "kq_mem_copyalloc", "kq_mem_getsize",
    };
    // Whole lists are compared, so a missing, extra or moved name fails. A new binding must be
    // entered in the list at the place where it is registered.
    EXPECT_EQ(registerednames(kq_lowmem_ginstall), lowmem);
    EXPECT_EQ(registerednames(kq_mem_ginstall), mem);
}
