// Script bindings of the heap manager and of the allocation interface.
#include "engine/script/kq_zad.h"
#include "tests/engine/core/kq_heap_fixture.h"
#include "tests/support/kq_zadasm.h"

namespace {

constexpr uint32_t S = 65536;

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

    kq_tgel* load(const char* listing)
    {
        kq_tgel* gel = kq_zadasm_load(listing);
        kq_lowmem_ginstall(gel);
        kq_mem_ginstall(gel);
        return gel;
    }

    static int run(kq_tgel* gel, const char* label)
    {
        return kq_zad_execute(gel, kq_zadasm_label(gel, label), 0, 0.0f, 0);
    }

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
    run(gel, "alloc");
    void* block = reinterpret_cast<void*>(voidof("$a0"));
    ASSERT_NE(block, nullptr);
    EXPECT_STREQ(kq_lowmem_getblockfile(0), "coach.zad");
    EXPECT_EQ(kq_lowmem_getblockline(0), 4);
    kq_zadasm_variable("coach::block")->value.p = reinterpret_cast<kq_ptrint>(block);
    run(gel, "size");
    EXPECT_EQ(intof("$d0"), 112);
    run(gel, "free");
    EXPECT_EQ(kq_lowmem_getnbusedblock(), 0);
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
    kq_tlowmemheap* before = heap(0);
    for (const char* label : {"init", "reset", "custom"}) {
        run(gel, label);
        EXPECT_EQ(intof("$d0"), -1) << label;
    }
    EXPECT_EQ(kq_lowmem_getnbheap(), 1);
    EXPECT_EQ(heap(0), before);
}

TEST_F(HeapScriptTest, HeapFiguresReachByReferenceArguments)
{
    alignas(16) static uint8_t custom[4096];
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
    EXPECT_EQ(voidof("main::address"), reinterpret_cast<kq_ptrint>(custom));
    EXPECT_EQ(intof("main::size"), 4096);
    kq_zadasm_variable("main::address")->value.p = reinterpret_cast<kq_ptrint>(custom + 8);
    kq_zadasm_variable("main::offset")->value.i = 10;
    kq_zadasm_variable("main::length")->value.i = 100000;
    run(gel, "valid");
    EXPECT_EQ(intof("main::offset"), 10);
    EXPECT_EQ(intof("main::length"), 4086);
    run(gel, "high");
    EXPECT_EQ(intof("$d0"), static_cast<int32_t>(KQ_LOWMEM_HEAPHEADER + H));
    run(gel, "outside");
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
    EXPECT_EQ(intof("$d0"), 1);
    run(gel, "on");
    run(gel, "ask");
    EXPECT_EQ(intof("$d0"), 0);
}
