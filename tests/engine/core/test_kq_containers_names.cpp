// Every script name of the container modules is registered by its module's installer with its
// result kind.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/core/kq_array.h"
#include "engine/core/kq_hashtable.h"
#include "engine/core/kq_list.h"
#include "engine/core/kq_memarray.h"
#include "engine/core/kq_memsecure.h"
#include "engine/core/kq_treenode.h"
#include "engine/core/kq_virtualmem.h"
#include "engine/core/kq_xarray.h"
#include "tests/support/kq_bindingcheck.h"
#include "tests/support/kq_containers_fixture.h"
#include "tests/support/kq_zad_test.h"

namespace {

// Pairs one result kind with a list of script names, so a long run of names can share a single
// kind. The names are cut at blanks by expand, so a literal split over several source lines needs
// a blank at each join; without it two names would fuse into one that no module registers.
struct NameGroup {
    int kind;
    const char* names;  // separated by blanks
};

// Flattens the groups into one record per name, keeping their order: {KQ_GEL_INT, "a b"} and
// {KQ_GEL_VOID, "c"} give a and b with KQ_GEL_INT, then c with KQ_GEL_VOID. The records point into
// storage, so the caller must keep storage alive and unchanged for as long as it uses them.
std::vector<KqScriptName> expand(std::initializer_list<NameGroup> groups, std::vector<std::string>& storage)
{
    // storage and kinds are later read by the same index, so both must start empty. Strings left
    // over from an earlier call would pair names with the wrong kinds and run past the end of
    // kinds.
    storage.clear();
    std::vector<int> kinds;
    for (const NameGroup& group : groups) {
        std::istringstream words(group.names);
        // Extraction skips leading blanks and fails at the end of the text, so doubled or trailing
        // blanks give no empty names.
        for (std::string word; words >> word;) {
            storage.push_back(word);
            kinds.push_back(group.kind);
        }
    }
    // The pointers are taken in a second pass because push_back may move the strings while storage
    // grows, and a c_str() taken earlier could then dangle.
    std::vector<KqScriptName> names;
    for (size_t i = 0; i < storage.size(); i++) names.push_back({storage[i].c_str(), kinds[i]});
    return names;
}

// Lets each test state a module as an installer plus its groups of names, and compare the answer
// with an empty list.
class KqContainersNames : public KqContainersTestOn<KqZadTest> {
protected:
    // Returns by value the names that kq_unboundnames reports for this installer. The strings in
    // the result are its own, so they outlive the local storage behind the records.
    std::vector<std::string> unbound(int (*ginstall)(kq_tgel*), std::initializer_list<NameGroup> groups)
    {
        // Declared here rather than inside expand, because the records still point into it while
        // kq_unboundnames runs.
        std::vector<std::string> storage;
        return kq_unboundnames(ginstall, expand(groups, storage));
    }
};

// Comparing with an empty vector instead of testing empty() makes a failing test print the names
// that were reported.
const std::vector<std::string> none;

// The group follows what a call returns, not what it handles: kq_array_setcellfloat32 stores a
// float but stands with the integer results, while kq_array_getcellfloat32 is in the float group.
// Likewise kq_array_setcelllong is an integer call and kq_array_getcelllong a pointer one.
TEST_F(KqContainersNames, CountedArrays)
{
    EXPECT_EQ(unbound(kq_array_ginstall,
                      {{KQ_GEL_INT,
                        "kq_array_ginstall kq_array_create kq_array_aquire kq_array_deletecell kq_array_deletecellfirst "
                        "kq_array_deletecellend kq_array_deleteblock kq_array_copy kq_array_sort kq_array_bubblesort "
                        "kq_array_free kq_array_getcellindex "
                        "kq_array_getcellint8 kq_array_setcellint8 kq_array_getcelluint8 kq_array_getcellint16 "
                        "kq_array_setcellint16 kq_array_getcelluint16 kq_array_getcellint32 kq_array_setcellint32 "
                        "kq_array_getcelluint32 kq_array_getcellint64 kq_array_setcellint64 kq_array_getcelluint64 "
                        "kq_array_setcellfloat32 kq_array_setcellfloat64 kq_array_getcellint kq_array_setcellint "
                        "kq_array_setcellfloat kq_array_setcelllong kq_array_setcellvoid"},
                       {KQ_GEL_VOID,
                        "kq_array_insertcell kq_array_insertcellfirst kq_array_insertcellend kq_array_insertblock "
                        "kq_array_insertarray kq_array_getcell kq_array_getcellfirst kq_array_getcellend "
                        "kq_array_getcellvoid kq_array_getcelllong"},
                       {KQ_GEL_FLOAT, "kq_array_getcellfloat32 kq_array_getcellfloat64 kq_array_getcellfloat"}}),
              none);
}

// The kinds can't be copied from the counted arrays by swapping the prefix: kq_xarray_copy gives a
// pointer where kq_array_copy gives an integer. A name moved to the wrong group is a change of the
// script interface, since scripts read integers from $d0 and pointers from $a0.
TEST_F(KqContainersNames, ObjectArrays)
{
    EXPECT_EQ(
        unbound(kq_xarray_ginstall,
                {{KQ_GEL_INT,
                  "kq_xarray_ginstall kq_xarray_setparentclass kq_xarray_getnbcell kq_xarray_getsize kq_xarray_gettype "
                  "kq_xarray_incref kq_xarray_getref kq_xarray_purge kq_xarray_deleteall kq_xarray_deleteblock "
                  "kq_xarray_deletecell kq_xarray_deletecellfirst kq_xarray_deletecellend kq_xarray_deletecurrentcell "
                  "kq_xarray_sort kq_xarray_bubblesort kq_xarray_free kq_xarray_getcellindex "
                  "kq_xarray_currentcellincref kq_xarray_currentcellgetref kq_xarray_getcellint8 "
                  "kq_xarray_setcellint8 kq_xarray_getcelluint8 kq_xarray_getcellint16 kq_xarray_setcellint16 "
                  "kq_xarray_getcelluint16 kq_xarray_getcellint32 kq_xarray_setcellint32 kq_xarray_getcelluint32 "
                  "kq_xarray_getcellint64 kq_xarray_setcellint64 kq_xarray_getcelluint64 kq_xarray_setcellfloat32 "
                  "kq_xarray_setcellfloat64 kq_xarray_getcellint kq_xarray_setcellint kq_xarray_setcellfloat "
                  "kq_xarray_setcelllong kq_xarray_setcellvoid"},
                 {KQ_GEL_VOID,
                  "kq_xarray_getparentclass kq_xarray_newarray kq_xarray_newfreelist kq_xarray_newdynamicfreelist "
                  "kq_xarray_getptrcell kq_xarray_insertblock kq_xarray_insertcell kq_xarray_insertcellfirst "
                  "kq_xarray_insertcellend kq_xarray_insertlastcurrentcell kq_xarray_insertnextcurrentcell "
                  "kq_xarray_insertxarray kq_xarray_copy kq_xarray_getcell kq_xarray_getcellfirst "
                  "kq_xarray_getcellend kq_xarray_getlastcell kq_xarray_getnextcell kq_xarray_getcellvoid "
                  "kq_xarray_getcelllong"},
                 {KQ_GEL_FLOAT, "kq_xarray_getcellfloat32 kq_xarray_getcellfloat64 kq_xarray_getcellfloat"}}),
        none);
}

// Each module is checked against its own installer. The checks are EXPECT, so a gap in one module
// doesn't hide gaps in those after it.
TEST_F(KqContainersNames, ListsPoolsAndTables)
{
    // The three reading calls give pointers; adding, deleting and setting give integers.
    EXPECT_EQ(unbound(kq_list_ginstall,
                      {{KQ_GEL_INT,
                        "kq_list_ginstall kq_list_init kq_list_setpointer kq_list_add kq_list_addlast "
                        "kq_list_addnext kq_list_delete"},
                       {KQ_GEL_VOID, "kq_list_getpointer kq_list_getlast kq_list_getnext"}}),
              none);
    // kq_memarray_new and kq_memarray_alloc stand with the integers although they create things:
    // the pool and the cell come back through arguments, and the result is left for a status.
    EXPECT_EQ(unbound(kq_memarray_ginstall,
                      {{KQ_GEL_INT,
                        "kq_memarray_ginstall kq_memarray_new kq_memarray_reinit kq_memarray_free kq_memarray_alloc "
                        "kq_memarray_clearalloc kq_memarray_dealloc kq_memarray_getnbtotalcell "
                        "kq_memarray_getnbusedcell kq_memarray_getnbfreecell kq_memarray_setparentclass"},
                       {KQ_GEL_VOID, "kq_memarray_getparentclass"}}),
              none);
    // The four calls that hand out a block give pointers, and those that set up or release give
    // integers.
    EXPECT_EQ(unbound(kq_memsecure_ginstall,
                      {{KQ_GEL_INT,
                        "kq_memsecure_ginstall kq_memsecure_init kq_memsecure_reset kq_memsecure_dealloc "
                        "kq_memsecure_deallocall"},
                       {KQ_GEL_VOID,
                        "kq_memsecure_alloc kq_memsecure_clearalloc kq_memsecure_copyalloc kq_memsecure_realloc"}}),
              none);
    // Unlike the cell pool, allocation here returns the address itself, so both alloc calls are in
    // the pointer group. The identifying queries getid, getline and getfile are listed as
    // integers.
    EXPECT_EQ(unbound(kq_virtualmem_ginstall,
                      {{KQ_GEL_INT,
                        "kq_virtualmem_ginstall kq_virtualmem_free kq_virtualmem_dealloc kq_virtualmem_deallocalign "
                        "kq_virtualmem_getsize kq_virtualmem_gettotal kq_virtualmem_getmaxused kq_virtualmem_getfree "
                        "kq_virtualmem_getused kq_virtualmem_getlargest kq_virtualmem_getnbusedblock "
                        "kq_virtualmem_getnbfreeblock kq_virtualmem_getid kq_virtualmem_getline kq_virtualmem_getfile"},
                       {KQ_GEL_VOID, "kq_virtualmem_new kq_virtualmem_alloc kq_virtualmem_allocalign"}}),
              none);
    // Inserting differs by what is inserted: kq_hashtable_insertcell gives an integer, while
    // kq_hashtable_inserthashtable gives a pointer.
    EXPECT_EQ(unbound(kq_hashtable_ginstall,
                      {{KQ_GEL_INT,
                        "kq_hashtable_ginstall kq_hashtable_setparentclass kq_hashtable_free kq_hashtable_getnbcell "
                        "kq_hashtable_insertcell kq_hashtable_deletecell kq_hashtable_deleteallcell "
                        "kq_hashtable_setpointer kq_hashtable_deletehashtable"},
                       {KQ_GEL_VOID,
                        "kq_hashtable_getparentclass kq_hashtable_new8 kq_hashtable_new16 kq_hashtable_getpointer "
                        "kq_hashtable_inserthashtable kq_hashtable_gethashtable"}}),
              none);
    // kq_treenode_insertnode is a pointer call because it returns the new node, which a script
    // picks up from $a0. The calls that count nodes or answer a question, such as
    // kq_treenode_isparent, are integers.
    EXPECT_EQ(unbound(kq_treenode_ginstall,
                      {{KQ_GEL_INT,
                        "kq_treenode_ginstall kq_treenode_setparentclass kq_treenode_free kq_treenode_gettype "
                        "kq_treenode_settype kq_treenode_setpointer kq_treenode_deletenode kq_treenode_getnbnode "
                        "kq_treenode_getnodeindex kq_treenode_getnbchild kq_treenode_isparent kq_treenode_link "
                        "kq_treenode_unlink"},
                       {KQ_GEL_VOID,
                        "kq_treenode_getparentclass kq_treenode_new kq_treenode_getpointer kq_treenode_insertnode "
                        "kq_treenode_getindexednode kq_treenode_getroot kq_treenode_getparent kq_treenode_getchild"}}),
              none);
}

}  // namespace
