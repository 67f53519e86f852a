// The octree seen from scripts: the names, the null-octree reports, the accessors, and callback
// addresses, which must be native functions of the callback registry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/kernel/kq_plugin.h"
#include "engine/script/kq_zad.h"
#include "tests/engine/scene/kq_octree_fixture.h"
#include "tests/support/kq_bindingcheck.h"
#include "tests/support/kq_printed.h"
#include "tests/support/kq_zadasm.h"

namespace {

// Runs short assembled scripts against the octree functions and checks what they print, what they
// leave in the result cells and what they do to the tree. SetUp installs the script engine on top
// of the base fixture; load() then assembles a listing with the octree functions bound,
// setpointer() or cell() fills its variables, and run() executes one label and returns the console
// text. Results come back through shared cells: $a0 for pointers, $d0 for integers, $f0 for
// floats. The next call that returns the same kind overwrites them, so a test reads or copies them
// first.
class KqOctreeScript : public KqOctreeTest {
protected:
    void SetUp() override
    {
        KqOctreeTest::SetUp();
        use([] { kq_zad_install(); },
            [] {
                // Scripts are released while the engine is still installed, then the engine itself
                // goes.
                kq_zad_freeall();
                kq_zad_uninstall();
            });
    }

    static kq_tgel* load(const char* listing) { return kq_zadasm_loadwith(listing, kq_octree_ginstall); }
    // Runs a label and returns what it printed.
    static std::string run(kq_tgel* gel, const char* label)
    {
        return kq_printed([&] { kq_zad_execute(gel, kq_zadasm_label(gel, label), 0, 0.0f, 0); });
    }
    static kq_tgelcell* cell(const char* name) { return kq_zadasm_variable(name); }
    // A script variable holds a pointer as an integer, so the address is cast on the way in and
    // has to be cast back when a test reads value.p.
    static void setpointer(const char* name, const void* value)
    {
        cell(name)->value.p = reinterpret_cast<kq_ptrint>(value);
    }
    // Takes a function of whatever signature and casts it to the registry's one type. The cast
    // hides the signature from the compiler, so the caller must register a function that matches
    // how the octree code will call it.
    template <typename Function>
    static void registernative(const char* name, Function function)
    {
        kq_plugin_callbackinsert(name, reinterpret_cast<kq_tpluginfunction>(function));
    }
};

int visits;
// Answering 0 keeps the walk going: on a node it means look inside, on an item it means do not
// stop. The count therefore grows with each node and item offered.
int countingvisit(void*, void*, float, float, float, float, float, float, float)
{
    ++visits;
    return 0;
}

// The deleter only records the address. The wrapper handed over in the test is the fixture's own
// owner, which must not be deleted.
std::vector<void*> wrappersfreed;
void wrapperdeleter(void* wrapper) { wrappersfreed.push_back(wrapper); }

// The labels share one callback variable, so a test must set it before each run to the function
// that label expects. Note the argument order in wrap: the wrapper comes first and its deleter
// second, the reverse of the other labels.
const char* const callbacklisting = R"(class main
dim octree,void
dim callback,void
dim user,void
label build
  callcfunction kq_octree_new,0.0,0.0,0.0,10.0,10.0,10.0,1.0,callback,user
  ret
label walk
  callcfunction kq_octree_test,octree,callback,user
  ret
label fixup
  callcfunction kq_octree_updatepointer,octree,callback,user
  ret
label wrap
  callcfunction kq_octree_setparentclass,octree,user,callback
  ret
label release
  callcfunction kq_octree_free,octree
  ret
)";

}  // namespace

TEST_F(KqOctreeScript, EveryNameIsRegisteredInOrderWithItsKind)
{
    // The kind tells which cell carries the result: the functions that hand back a pointer are
    // listed as KQ_GEL_VOID and read from $a0, the integer ones from $d0, and the sphere radius
    // from $f0.
    const std::vector<KqScriptName> names = {
        {"kq_octree_ginstall", KQ_GEL_INT},         {"kq_octree_new", KQ_GEL_VOID},
        {"kq_octree_loadchunck", KQ_GEL_VOID},      {"kq_octree_savechunck", KQ_GEL_INT},
        {"kq_octree_deleteall", KQ_GEL_INT},        {"kq_octree_optimize", KQ_GEL_INT},
        {"kq_octree_copy", KQ_GEL_VOID},            {"kq_octree_updatepointer", KQ_GEL_INT},
        {"kq_octree_test", KQ_GEL_INT},             {"kq_octree_nodeinsertinclude", KQ_GEL_INT},
        {"kq_octree_nodedeleteinclude", KQ_GEL_INT}, {"kq_octree_getparentclass", KQ_GEL_VOID},
        {"kq_octree_setparentclass", KQ_GEL_INT},   {"kq_octree_load", KQ_GEL_VOID},
        {"kq_octree_save", KQ_GEL_INT},             {"kq_octree_free", KQ_GEL_INT},
        {"kq_octree_getnblevel", KQ_GEL_INT},       {"kq_octree_getnbnode", KQ_GEL_INT},
        {"kq_octree_getnbexclude", KQ_GEL_INT},     {"kq_octree_nodegetlevel", KQ_GEL_INT},
        {"kq_octree_nodegetnbinclude", KQ_GEL_INT}, {"kq_octree_nodegetpos", KQ_GEL_INT},
        {"kq_octree_nodegetsize", KQ_GEL_INT},      {"kq_octree_nodegetsphere", KQ_GEL_FLOAT},
        {"kq_octree_insertexclude", KQ_GEL_INT},    {"kq_octree_deleteexclude", KQ_GEL_INT},
        {"kq_octree_getexclude", KQ_GEL_INT},       {"kq_octree_setexclude", KQ_GEL_INT},
        {"kq_octree_nodegetinclude", KQ_GEL_INT},   {"kq_octree_nodesetinclude", KQ_GEL_INT},
    };
    EXPECT_EQ(kq_unboundnames(kq_octree_ginstall, names), std::vector<std::string>{});
    // Comparing the whole sequence also catches a name that is extra or has moved, which the check
    // for unbound names alone would let through.
    EXPECT_EQ(kq_registeredorder(kq_octree_ginstall), kq_namesof(names));
}

TEST_F(KqOctreeScript, CallbackAddressesMustBeRegisteredNativeFunctions)
{
    owner.boxes = {{4, 4, 4, 1, 1, 1}, {-4, -4, -4, 1, 1, 1}};
    kq_tgel* gel = load(callbacklisting);
    setpointer("main::user", &owner);
    // Each step pairs a label with the one callback of the right signature for it; the same table
    // drives both the refused and the accepted round.
    struct Step {
        const char* label;
        const void* callback;
    } steps[] = {{"build", reinterpret_cast<const void*>(KqBoxOwner::item)},
                 {"walk", reinterpret_cast<const void*>(countingvisit)},
                 {"fixup", reinterpret_cast<const void*>(KqBoxOwner::pointer)},
                 {"wrap", reinterpret_cast<const void*>(wrapperdeleter)}};

    // Unregistered: each is refused with a report and nothing is called.
    kq_toctree* octree = build(0, 0, 0, 10);
    ASSERT_NE(octree, nullptr);
    // Clearing the pointer gives the fixup label something visible to do: it must still be null
    // after the refusal and point at the box again once the callback is registered.
    octree->node[1].include[0].pointer = nullptr;
    setpointer("main::octree", octree);
    // Zeroed after the native build above, so whatever is counted from here on was caused by a
    // script.
    owner.finds = 0;
    visits = 0;
    for (const Step& step : steps) {
        setpointer("main::callback", step.callback);
        const std::string printed = run(gel, step.label);
        EXPECT_NE(printed.find("Error: callback refused, not a registered function"), std::string::npos)
            << printed;
        // A refused call must leave null in $a0, so that a script cannot take an old address for a
        // new octree.
        EXPECT_EQ(cell("$a0")->value.p, 0) << step.label;
    }
    // Each label would leave its own trace if its callback ran: finds for build, visits for walk,
    // the include pointer for fixup and the parent class for wrap. All four must be untouched.
    EXPECT_EQ(owner.finds, 0);
    EXPECT_EQ(visits, 0);
    EXPECT_EQ(octree->node[1].include[0].pointer, nullptr);
    EXPECT_EQ(kq_octree_getparentclass(octree), nullptr);

    // Registered: each runs.
    registernative("octree_item", KqBoxOwner::item);
    // The names given here do not appear in the listing. The script passes a bare address, and it
    // is the address that has to be known to the registry.
    registernative("octree_visit", countingvisit);
    registernative("octree_pointer", KqBoxOwner::pointer);
    registernative("octree_wrapper", wrapperdeleter);
    // build runs apart from the others because it returns a new octree, which has to be compared
    // and freed here.
    setpointer("main::callback", steps[0].callback);
    EXPECT_EQ(run(gel, "build"), "");
    auto* built = reinterpret_cast<kq_toctree*>(cell("$a0")->value.p);
    ASSERT_NE(built, nullptr);
    // The script passes the same centre and size as the native build above and uses the same
    // boxes, so both trees must have the same number of nodes.
    EXPECT_EQ(built->nbnode, octree->nbnode);
    kq_octree_free(built);
    for (const Step& step : steps) {
        // The label is a plain char pointer; wrapping one side in a string compares the text
        // instead of the addresses.
        if (step.label == std::string("build")) continue;
        setpointer("main::callback", step.callback);
        EXPECT_EQ(run(gel, step.label), "") << step.label;
    }
    EXPECT_GT(visits, 0);
    // The fixup turns the stored index back into an address: an include with index 1 must end up
    // pointing at owner.boxes[1].
    EXPECT_EQ(octree->node[1].include[0].pointer, &owner.boxes[static_cast<size_t>(octree->node[1].include[0].index)]);
    EXPECT_EQ(kq_octree_getparentclass(octree), &owner);
    run(gel, "release");
    // Freeing the octree runs the deleter registered by wrap, once, with the wrapper as its
    // argument. main::octree is stale from here on.
    EXPECT_EQ(wrappersfreed, std::vector<void*>{&owner});
}

TEST_F(KqOctreeScript, ANullOctreeIsReportedWhereAnOctreeIsNeeded)
{
    kq_tgel* gel = load(R"(class main
dim octree,void
label count
  callcfunction kq_octree_getnbnode,octree
  ret
label sphere
  callcfunction kq_octree_nodegetsphere,octree,0
  ret
label copy
  callcfunction kq_octree_copy,octree
  ret
label save
  callcfunction kq_octree_savechunck,octree,-1
  ret
)");
    // One function for each kind of result, integer, float and pointer, so the report is checked
    // on all three return paths.
    for (const char* label : {"count", "sphere", "copy"}) {
        const std::string printed = run(gel, label);
        EXPECT_NE(printed.find("Error C file:\"kq_octree\""), std::string::npos) << label << printed;
    }
    // Saving a chunk of a null octree is accepted silently, unlike the three calls above.
    EXPECT_EQ(run(gel, "save"), "");
}

TEST_F(KqOctreeScript, AccessorsReadAndEditTheTreeAndGiveZeroOutsideIt)
{
    // The small tree has four nodes, and node n sits at x = n and holds item n. Node 3 lies under
    // node 1. Sizes and radii follow the number too: node 1 has size 2, 2, 3 and radius 5.
    kq_toctree* octree = smalltree();
    // Each integer call overwrites $d0, so all but the last result are moved into a and b at once.
    // The position, size, include and exclude calls write straight into the variables named as
    // their arguments.
    kq_tgel* gel = load(R"(class main
dim octree,void
dim n,int
dim p,int
dim a,int
dim b,int
dim x,float
dim y,float
dim z,float
dim sx,float
dim sy,float
dim sz,float
dim index,int
dim item,void
label counts
  callcfunction kq_octree_getnblevel,octree
  mov a,$d0
  callcfunction kq_octree_getnbexclude,octree
  mov b,$d0
  callcfunction kq_octree_getnbnode,octree
  ret
label node
  callcfunction kq_octree_nodegetlevel,octree,n
  mov a,$d0
  callcfunction kq_octree_nodegetnbinclude,octree,n
  mov b,$d0
  callcfunction kq_octree_nodegetpos,octree,n,x,y,z
  callcfunction kq_octree_nodegetsize,octree,n,sx,sy,sz
  callcfunction kq_octree_nodegetsphere,octree,n
  ret
label getinclude
  callcfunction kq_octree_nodegetinclude,octree,n,p,index,item
  ret
label setinclude
  callcfunction kq_octree_nodesetinclude,octree,n,p,index,item
  ret
label addexclude
  callcfunction kq_octree_insertexclude,octree,p
  callcfunction kq_octree_setexclude,octree,p,index,item
  ret
label getexclude
  callcfunction kq_octree_getexclude,octree,p,index,item
  ret
label dropexclude
  callcfunction kq_octree_deleteexclude,octree,p
  ret
)");
    setpointer("main::octree", octree);
    run(gel, "counts");
    // The level count is 2 although the tree is three nodes deep, as the root is level 0. Nothing
    // is excluded yet, and there are four nodes.
    EXPECT_EQ(std::vector<int>({cell("main::a")->value.i, cell("main::b")->value.i, cell("$d0")->value.i}),
              std::vector<int>({2, 0, 4}));

    cell("main::n")->value.i = 1;
    run(gel, "node");
    EXPECT_EQ(std::vector<int>({cell("main::a")->value.i, cell("main::b")->value.i}), std::vector<int>({1, 1}));
    EXPECT_EQ(std::vector<float>({cell("main::x")->value.f, cell("main::sx")->value.f, cell("main::sz")->value.f,
                                  cell("$f0")->value.f}),
              std::vector<float>({1, 2, 3, 5}));
    // 4 is the first index past the four nodes. The variables still hold node 1's values, so the
    // zeros prove that the calls clear their outputs instead of leaving them alone.
    cell("main::n")->value.i = 4;
    run(gel, "node");
    EXPECT_EQ(std::vector<float>({float(cell("main::a")->value.i), float(cell("main::b")->value.i),
                                  cell("main::x")->value.f, cell("main::sx")->value.f, cell("main::sz")->value.f,
                                  cell("$f0")->value.f}),
              std::vector<float>(6, 0));

    cell("main::n")->value.i = 2;
    cell("main::p")->value.i = 0;
    // Index 7 and box 4 do not belong together, which shows that the two values are stored as
    // given, with no check of one against the other.
    cell("main::index")->value.i = 7;
    setpointer("main::item", &owner.boxes[4]);
    run(gel, "setinclude");
    EXPECT_EQ(octree->node[2].include[0].index, 7);
    EXPECT_EQ(octree->node[2].include[0].pointer, &owner.boxes[4]);
    cell("main::n")->value.i = 3;
    run(gel, "getinclude");
    EXPECT_EQ(cell("main::index")->value.i, 3);
    EXPECT_EQ(cell("main::item")->value.p, reinterpret_cast<kq_ptrint>(&owner.boxes[3]));
    // Node 3 holds a single item, so place 1 is already outside. The 3 and the address read just
    // before must be replaced by zero.
    cell("main::p")->value.i = 1;
    run(gel, "getinclude");
    EXPECT_EQ(cell("main::index")->value.i, 0);
    EXPECT_EQ(cell("main::item")->value.p, 0);

    cell("main::p")->value.i = 0;
    cell("main::index")->value.i = 4;
    setpointer("main::item", &owner.boxes[4]);
    run(gel, "addexclude");
    ASSERT_EQ(octree->nbexclude, 1);
    EXPECT_EQ(octree->exclude[0].index, 4);
    EXPECT_EQ(octree->exclude[0].pointer, &owner.boxes[4]);
    // The one excluded item is at place 0. At place 1 a read gives zeros and a delete changes
    // nothing, so the count stays 1 until place 0 is deleted.
    cell("main::p")->value.i = 1;
    run(gel, "getexclude");
    EXPECT_EQ(cell("main::index")->value.i, 0);
    EXPECT_EQ(cell("main::item")->value.p, 0);
    run(gel, "dropexclude");
    EXPECT_EQ(octree->nbexclude, 1);
    cell("main::p")->value.i = 0;
    run(gel, "dropexclude");
    EXPECT_EQ(octree->nbexclude, 0);
    kq_octree_free(octree);
}

// Files are loaded and saved by name; a save the disc refuses says so on the console, the script
// having no result to look at.
TEST_F(KqOctreeScript, FilesAreLoadedAndSavedByName)
{
    kq_toctree* octree = smalltree();
    kq_tgel* gel = load(R"(class main
dim octree,void
label save
  callcfunction kq_octree_save,octree,string::"tree.otr"
  ret
label load
  callcfunction kq_octree_load,string::"tree.otr"
  ret
label nowhere
  callcfunction kq_octree_save,octree,string::"/no/such/dir/tree.otr"
  ret
)");
    setpointer("main::octree", octree);
    const std::string printed = run(gel, "nowhere");
    EXPECT_NE(printed.find("kq_octree_save() error: /no/such/dir/tree.otr not saved!"), std::string::npos) << printed;
    // The file is created in memory, so save and load under this name work without the disc.
    kq_filememory_directcreate("tree.otr");
    run(gel, "save");
    run(gel, "load");
    auto* loaded = reinterpret_cast<kq_toctree*>(cell("$a0")->value.p);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->nbnode, 4);
    EXPECT_EQ(items(loaded->node[3]), std::vector<int32_t>{3});
    kq_octree_free(loaded);
    kq_filememory_uninstall("tree.otr");
    // With the memory file gone the load must put null in $a0, replacing the address of the tree
    // freed above.
    run(gel, "load");
    EXPECT_EQ(cell("$a0")->value.p, 0);
    kq_octree_free(octree);
}
