// The container modules seen from scripts: by-reference write-back, allocation through the
// bindings, and the null-argument reports.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/kq_array.h"
#include "engine/core/kq_hashtable.h"
#include "engine/core/kq_memarray.h"
#include "engine/core/kq_memsecure.h"
#include "engine/core/kq_treenode.h"
#include "engine/core/kq_virtualmem.h"
#include "engine/core/kq_xarray.h"
#include "tests/support/kq_containers_fixture.h"
#include "tests/support/kq_zad_test.h"
#include "tests/support/kq_printed.h"

namespace {

// Runs short listings against the real modules. Integer results are read from $d0 and pointers
// from $a0, and script variables keep their values from one label to the next, so the order in
// which a test runs its labels matters.
class KqContainersScript : public KqContainersTestOn<KqZadTest> {
protected:
    // Assembles the listing with the installers of all seven modules used here, so a label may
    // call into any of them. A module added to these tests has to be added to this list too.
    kq_tgel* load(const char* listing)
    {
        return kq_zadasm_loadwith(listing, kq_array_ginstall, kq_xarray_ginstall, kq_memarray_ginstall,
                                  kq_memsecure_ginstall, kq_virtualmem_ginstall, kq_hashtable_ginstall,
                                  kq_treenode_ginstall);
    }
    // Runs a label and returns what it printed on the platform console.
    std::string runcaptured(kq_tgel* gel, const char* label)
    {
        // The capture spans just this one run, so text printed by earlier labels can't satisfy a
        // check on the returned string.
        return kq_printed([&] { run(gel, label); });
    }
    // Stores an address in a script variable named as class::variable. Nothing is copied, so what
    // value points to must outlive the labels that use it.
    static void setvoid(const char* name, const void* value)
    {
        kq_zadasm_variable(name)->value.p = reinterpret_cast<kq_ptrint>(value);
    }
};

TEST_F(KqContainersScript, CountedArrayWritesCountAndDataBack)
{
    kq_tgel* gel = load(R"(class main
dim count,int
dim data,void
label refused
  callcfunction kq_array_create,count,data,0,3
  ret
label grow
  callcfunction kq_array_insertcellend,count,data,8
  callcfunction kq_array_insertcellend,count,data,8
  callcfunction kq_array_setcellint,count,data,8,1,4,77
  callcfunction kq_array_getcellint,count,data,8,1,4
  ret
label out
  callcfunction kq_array_getcellint,count,data,8,2,4
  ret
label release
  callcfunction kq_array_free,count,data
  ret
)");
    // A count that isn't zero makes an unwanted write visible: had the refused create stored 0,
    // the check for 5 below would fail.
    kq_zadasm_variable("main::count")->value.i = 5;
    const std::string printed = runcaptured(gel, "refused");
    EXPECT_NE(printed.find("Error C file:\"kq_array\""), std::string::npos) << printed;
    EXPECT_EQ(intof("$d0"), -1);
    EXPECT_EQ(intof("main::count"), 5);
    EXPECT_EQ(voidof("main::data"), 0);

    // The refused create left data null, so the count must return to 0 before cells are added; 5
    // would describe cells that don't exist.
    kq_zadasm_variable("main::count")->value.i = 0;
    run(gel, "grow");
    EXPECT_EQ(intof("main::count"), 2);
    EXPECT_NE(voidof("main::data"), 0);
    // The value goes to byte 4 of cell 1, the second integer of an 8-byte cell, and the label's
    // last call reads it back from there.
    EXPECT_EQ(intof("$d0"), 77);
    // Two cells exist, so index 2 is the first one out of range. $d0 still held 77, which means
    // the 0 comes from this read.
    run(gel, "out");
    EXPECT_EQ(intof("$d0"), 0);
    run(gel, "release");
    EXPECT_EQ(intof("main::count"), 0);
    EXPECT_EQ(voidof("main::data"), 0);
}

// Both sorts call back into the script for each comparison. The label returns 1 when the first
// cell is greater than the second and 0 otherwise, equal cells included, which gives ascending
// order.
TEST_F(KqContainersScript, SortsCompareThroughAScriptLabel)
{
    // The arguments are popped in reverse, second before first. Each peekint leaves its value in
    // $d0, so the first value is saved in left before the second read overwrites it.
    kq_tgel* gel = load(R"(class main
dim data,void
dim temp,void
dim first,void
dim second,void
dim left,int
label insertion
  callcfunction kq_array_sort,5,data,4,this,greater,temp,0
  ret
label exchange
  callcfunction kq_array_bubblesort,5,data,4,this,greater,temp,0
  ret
label greater
  pop second
  pop first
  peekint first,0
  mov left,$d0
  peekint second,0
  ifgreat left,$d0,const::after
  return 0
label after
  return 1
)");
    for (const char* label : {"insertion", "exchange"}) {
        // The cells are declared inside the loop so that the second sort starts unsorted as well.
        // Their address, and that of temp, must therefore be set again on each pass.
        int32_t cells[5] = {4, 1, 3, 5, 2};
        int32_t temp = 0;
        setvoid("main::data", cells);
        setvoid("main::temp", &temp);
        run(gel, label);
        EXPECT_EQ(std::vector<int32_t>(cells, cells + 5), (std::vector<int32_t>{1, 2, 3, 4, 5})) << label;
    }
}

TEST_F(KqContainersScript, ObjectArraysAndTheirNullReports)
{
    kq_tgel* gel = load(R"(class main
dim array,void
dim cell,void
label make
  callcfunction kq_xarray_newfreelist,5
  ret
label fill
  callcfunction kq_xarray_insertcellend,array
  callcfunction kq_xarray_insertcellend,array
  callcfunction kq_xarray_setcellint,array,1,0,9
  callcfunction kq_xarray_getsize,array
  ret
label read
  callcfunction kq_xarray_getcellint,array,1,0
  ret
label nulls
  callcfunction kq_xarray_gettype,cell
  callcfunction kq_xarray_getnextcell,array,cell
  ret
label free
  callcfunction kq_xarray_free,array
  ret
)");
    run(gel, "make");
    // The new array is known only through $a0, which later calls may overwrite, so it is saved in
    // the variable before the next label runs.
    setvoid("main::array", reinterpret_cast<void*>(voidof("$a0")));
    run(gel, "fill");
    // The array was made for 5-byte cells and holds two of them, yet 8 is reported: the size is
    // that of one cell, rounded up.
    EXPECT_EQ(intof("$d0"), 8);
    run(gel, "read");
    EXPECT_EQ(intof("$d0"), 9);
    // main::cell was never set, so both calls in the label receive null. The pointer result
    // checked below belongs to the second call.
    const std::string printed = runcaptured(gel, "nulls");
    EXPECT_NE(printed.find("Error C file:\"kq_xarray\""), std::string::npos) << printed;
    EXPECT_EQ(voidof("$a0"), 0);
    run(gel, "free");
}

TEST_F(KqContainersScript, CellPoolOutParametersAndRefusal)
{
    kq_tgel* gel = load(R"(class main
dim pool,void
dim cell,void
label refused
  callcfunction kq_memarray_new,pool,0,4
  ret
label make
  callcfunction kq_memarray_new,pool,16,2
  callcfunction kq_memarray_alloc,pool,cell
  callcfunction kq_memarray_getnbusedcell,pool
  ret
label free
  callcfunction kq_memarray_free,pool
  ret
)");
    // Any address other than null will do here: it shows that a refused creation clears the
    // caller's variable instead of leaving it alone.
    setvoid("main::pool", gel);
    const std::string printed = runcaptured(gel, "refused");
    EXPECT_EQ(intof("$d0"), -1);
    EXPECT_EQ(voidof("main::pool"), 0);
    EXPECT_NE(printed.find("Error C file:\"kq_memarray.cpp\""), std::string::npos) << printed;
    run(gel, "make");
    auto* pool = reinterpret_cast<kq_tmemarray*>(voidof("main::pool"));
    // Fatal on failure, because the next line reads through the pool.
    ASSERT_NE(pool, nullptr);
    // With two cells of 16 bytes, the first one handed out is the upper one, at offset 16 of the
    // block.
    EXPECT_EQ(voidof("main::cell"), reinterpret_cast<kq_ptrint>(pool->block + 16));
    EXPECT_EQ(intof("$d0"), 1);
    run(gel, "free");
}

TEST_F(KqContainersScript, AlignedVirtualBlocksRoundTheAddressUp)
{
    kq_tgel* gel = load(R"(class main
dim vm,void
dim block,void
label align
  callcfunction kq_virtualmem_allocalign,vm,block,10,64
  ret
)");
    // The buffer itself is aligned to 64, so the offsets in the cases decide the result: offset 0
    // is already aligned and stays, while 16 is rounded up to 64.
    alignas(64) static uint8_t range[256];
    struct Case { uint8_t* base; uint8_t* expected; };
    const Case cases[] = {{range, range}, {range + 16, range + 64}};
    for (const Case& c : cases) {
        kq_tvirtualmem* vm = kq_virtualmem_new(c.base, 128, 4);
        setvoid("main::vm", vm);
        run(gel, "align");
        // The script gets two addresses: the aligned one as the result, and the block through the
        // argument, which is checked just for being set.
        EXPECT_EQ(voidof("$a0"), reinterpret_cast<kq_ptrint>(c.expected));
        EXPECT_NE(voidof("main::block"), 0);
        kq_virtualmem_free(vm);
    }
}

TEST_F(KqContainersScript, TrackedAllocationsAreFreedTogether)
{
    kq_tgel* gel = load(R"(class main
dim text,void
label copy
  callcfunction kq_memsecure_copyalloc,text,6
  ret
label all
  callcfunction kq_memsecure_deallocall
  ret
)");
    kq_memsecure_init();
    // Six bytes are copied by the script, five letters and the terminator, so the copy can be
    // compared as a string.
    static const char source[] = "hello";
    setvoid("main::text", source);
    run(gel, "copy");
    auto* copy = reinterpret_cast<const char*>(voidof("$a0"));
    EXPECT_STREQ(copy, "hello");
    EXPECT_EQ(kq_memsecure_nballoc, 1);
    // This releases the block behind copy, which must not be read afterwards.
    run(gel, "all");
    EXPECT_EQ(kq_memsecure_nballoc, 0);
}

TEST_F(KqContainersScript, BucketTablesAndTrees)
{
    kq_tgel* gel = load(R"(class main
dim table,void
dim root,void
dim node,void
label filetable
  callcfunction kq_hashtable_insertcell,table,7,42
  callcfunction kq_hashtable_getpointer,table,7,0
  ret
label grow
  callcfunction kq_treenode_insertnode,root
  ret
label parent
  callcfunction kq_treenode_isparent,root,node
  ret
label nulls
  callcfunction kq_hashtable_getnbcell,node,7
  ret
)");
    kq_thashtable* table = kq_hashtable_newdebug(kq_hashtable_key8, "test", 1);
    setvoid("main::table", table);
    run(gel, "filetable");
    EXPECT_EQ(kq_hashtable_getnbcell(table, 7), 1);
    // The 42 is stored and returned as a plain pointer value and is never followed.
    EXPECT_EQ(voidof("$a0"), 42);
    kq_ttreenode* root = kq_treenode_newdebug("test", 2);
    setvoid("main::root", root);
    run(gel, "grow");
    // The child must be stored before the parent label runs, since that label passes main::node as
    // its second argument.
    setvoid("main::node", reinterpret_cast<void*>(voidof("$a0")));
    EXPECT_EQ(kq_treenode_getnbnode(root), 1);
    run(gel, "parent");
    EXPECT_EQ(intof("$d0"), 1);
    // The nulls label passes main::node as the table, so clearing it is what produces the null
    // report.
    setvoid("main::node", nullptr);
    const std::string printed = runcaptured(gel, "nulls");
    EXPECT_NE(printed.find("Error C file:\"kq_hashtable\""), std::string::npos) << printed;
    kq_hashtable_free(table);
    kq_treenode_free(root);
}

}  // namespace

// Blocks allocated through the bindings carry the running script's class name with ".zad" and its
// line, whichever module allocates them.
TEST_F(KqContainersScript, AllocationsAreTaggedWithTheRunningScript)
{
    kq_tgel* gel = load(R"(class tagger
dim count,int
dim data,void
label xarray
  callcfunction kq_xarray_newarray,4
  ret
label tracked
  callcfunction kq_memsecure_alloc,16
  ret
label tree
  callcfunction kq_treenode_new
  ret
label counted
  callcfunction kq_array_insertcellend,count,data,8
  ret
)");
    // These three calls return their block in $a0. The counted array hands its block back through
    // a variable and is checked after the loop.
    for (const char* label : {"xarray", "tracked", "tree"}) {
        SCOPED_TRACE(label);
        run(gel, label);
        void* block = reinterpret_cast<void*>(voidof("$a0"));
        EXPECT_EQ(blocktag(block), "tagger.zad:1");
        // Each block has to go back through the module that allocated it, so the label selects the
        // matching release.
        if (std::strcmp(label, "xarray") == 0) kq_xarray_freedebug(static_cast<kq_txarray*>(block), "test", 0);
        if (std::strcmp(label, "tracked") == 0) kq_memsecure_deallocalldebug("test", 0);
        if (std::strcmp(label, "tree") == 0) kq_treenode_free(static_cast<kq_ttreenode*>(block));
    }
    run(gel, "counted");
    // The release takes the addresses of a count and a pointer, so both are copied to locals. The
    // script's own variables keep the old values and must not be used after it.
    int32_t count = intof("tagger::count");
    void* data = reinterpret_cast<void*>(voidof("tagger::data"));
    EXPECT_EQ(blocktag(data), "tagger.zad:1");
    kq_array_freedebug(&count, &data, "test", 0);
}

int ownerhookcalls = 0;
void ownerhook(void* owner)
{
    // Calls with a null owner aren't counted, so a count of 1 also shows that the owner reached
    // the hook.
    if (owner) ownerhookcalls++;
}

// An owner and hook set from a script are called when the container is finally freed.
TEST_F(KqContainersScript, OwnerHooksSetFromScriptsRunAtTheEnd)
{
    // Creation and use are separate labels because the test must move the new container from $a0
    // into main::record in between.
    kq_tgel* gel = load(R"(class main
dim record,void
dim owner,void
dim hook,void
label xarray
  callcfunction kq_xarray_newfreelist,4
  ret
label xarrayset
  callcfunction kq_xarray_setparentclass,record,owner,hook
  callcfunction kq_xarray_free,record
  ret
label hashtable
  callcfunction kq_hashtable_new8
  ret
label hashtableset
  callcfunction kq_hashtable_setparentclass,record,owner,hook
  callcfunction kq_hashtable_free,record
  ret
label treenode
  callcfunction kq_treenode_new
  ret
label treenodeset
  callcfunction kq_treenode_setparentclass,record,owner,hook
  callcfunction kq_treenode_free,record
  ret
)");
    int owner = 0;
    setvoid("main::owner", &owner);
    // Native code handed over by a script must be registered.
    kq_plugin_callbackinsert("ownerhook", reinterpret_cast<kq_tpluginfunction>(&ownerhook));
    setvoid("main::hook", reinterpret_cast<void*>(&ownerhook));
    // Each kind names the creating label and, with "set" added, the one that sets the hook and
    // frees: "xarray" leads to "xarrayset".
    for (std::string kind : {"xarray", "hashtable", "treenode"}) {
        SCOPED_TRACE(kind);
        ownerhookcalls = 0;
        run(gel, kind.c_str());
        setvoid("main::record", reinterpret_cast<void*>(voidof("$a0")));
        run(gel, (kind + "set").c_str());
        // Exactly one call is expected: none would mean a lost hook, two a container that reports
        // its end twice.
        EXPECT_EQ(ownerhookcalls, 1);
    }
}
