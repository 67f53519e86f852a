/*
 * Builds small graphs through the C functions and checks how nodes, links, references, events and
 * pictures stay consistent with one another. The C++ tests share one graph, which the fixture
 * creates before a test and frees after it, and which a helper fills with named nodes and links.
 * Much of the checking concerns indexes: links name nodes by position and records name pictures by
 * position, so deletions and out-of-range values have to be settled by the graph itself. The last
 * test reaches the same functions from a script, first testing that they are bound and then
 * running a short program that owns its own graph.
 */
#include "engine/files/kq_grapheditor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/files/kq_field.h"
#include "engine/image/kq_bitmap.h"
#include "tests/support/kq_bindingcheck.h"
#include "tests/support/kq_containers_fixture.h"
#include "tests/support/kq_zad_test.h"
#include "tests/support/kq_printed.h"

namespace {

// Owns the graph that the tests work on. The helpers read it afresh at each call, so they can be
// used before and after a change to the graph.
class KqGraphEditorTest : public KqContainersTest {
protected:
    void SetUp() override
    {
        KqContainersTest::SetUp();
        graph = kq_grapheditor_new();
    }

    void TearDown() override
    {
        // The graph goes first, before the base fixture is torn down, because that fixture checks
        // the heap and a live graph would still hold memory there.
        kq_grapheditor_free(graph);
        KqContainersTest::TearDown();
    }

    // Nodes named by the letters, then the links given as pairs of indexes.
    void build(const std::string& names, const std::vector<std::pair<int, int>>& edges)
    {
        for (char name : names) {
            kq_grapheditor_insertnode(graph);
            // A new node is appended, so it sits at count - 1: for "ABC" the second letter finds a
            // count of 2 and is written to index 1. The name is copied straight into the record,
            // without a setter.
            std::strcpy(kq_grapheditor_getindexednode(graph, kq_grapheditor_getnbnode(graph) - 1)->name,
                        std::string(1, name).c_str());
        }
        // Links come after all the nodes, since a target that is not yet a valid index is refused:
        // with "AB", the pair {0, 1} would be lost if it were inserted while only A existed.
        for (auto [from, to] : edges) kq_grapheditor_nodeinsertlink(graph, node(from), to);
    }

    // Returns a pointer into the graph for the current position. A deletion shifts the later nodes
    // down, so the same index can name a different node afterwards.
    kq_tgrapheditornode* node(int index) { return kq_grapheditor_getindexednode(graph, index); }

    // Collects the link targets in stored order, so one comparison covers their number, their
    // order and their values.
    static std::vector<int> targets(kq_tgrapheditornode* from)
    {
        std::vector<int> out;
        for (int i = 0; i < kq_grapheditor_nodegetnblink(from); ++i)
            out.push_back(kq_grapheditor_nodegetindexedlink(from, i)->target);
        return out;
    }

    // Collects the key names in stored order; a field without keys gives an empty vector.
    static std::vector<std::string> keys(kq_tfield* field)
    {
        std::vector<std::string> out;
        for (int i = 0; i < kq_field_getnbkey(field); ++i) out.emplace_back(kq_field_getindexedkeyname(field, i));
        return out;
    }

    // Created in SetUp and freed in TearDown, so a test must not free it. Copies made by a test
    // are for that test to release.
    kq_tgrapheditor* graph = nullptr;
};

using Ints = std::vector<int>;

}  // namespace

TEST_F(KqGraphEditorTest, NewGraphHasAWhiteBackgroundAndNoRecords)
{
    int32_t c[4];
    kq_grapheditor_getbackgroundcolor(graph, &c[0], &c[1], &c[2], &c[3]);
    EXPECT_EQ(Ints(c, c + 4), (Ints{255, 255, 255, 255}));
    EXPECT_EQ(kq_grapheditor_getbackgroundbitmap(graph), -1);
    // Counts are not negative, so a sum of 0 means that there are no references, nodes, events or
    // pictures.
    EXPECT_EQ(kq_grapheditor_getnbref(graph) + kq_grapheditor_getnbnode(graph) + kq_grapheditor_getnbevent(graph) +
                  kq_grapheditor_getnbbitmap(graph),
              0);
    EXPECT_EQ(kq_grapheditor_getglobalnodesizex(graph), 128);
    // The flag is reduced to 0 or 1: 5 goes in and 1 comes out. It also drives the node size,
    // which is 128 before this call and 4 after it.
    kq_grapheditor_settinynode(graph, 5);
    EXPECT_EQ(kq_grapheditor_istinynode(graph), 1);
    EXPECT_EQ(kq_grapheditor_getglobalnodesizey(graph), 4);
}

TEST_F(KqGraphEditorTest, DeletingANodeRelinksTheOthers)
{
    // A links to B and C, and C links back to A. Removing B at index 1 must do three things: drop
    // A's link to B, lower A's link to C from 2 to 1 because C moves down, and leave C's link to 0
    // alone.
    build("ABC", {{0, 1}, {0, 2}, {2, 0}});
    kq_grapheditor_deletenode(graph, 1);
    ASSERT_EQ(kq_grapheditor_getnbnode(graph), 2);
    EXPECT_STREQ(node(1)->name, "C");
    EXPECT_EQ(targets(node(0)), (Ints{1}));
    EXPECT_EQ(targets(node(1)), (Ints{0}));
    // Index 2 was C before the deletion and is now one past the end, so this call must change
    // nothing.
    kq_grapheditor_deletenode(graph, 2);
    EXPECT_EQ(kq_grapheditor_getnbnode(graph), 2);
}

TEST_F(KqGraphEditorTest, LinksNeverPointAtTheirOwnNodeOrPastTheEnd)
{
    // With two nodes the valid indexes are 0 and 1. The pair {0, 0} is a self link, 2 equals the
    // count and -1 lies below the range, so only the last pair is stored.
    build("AB", {{0, 0}, {0, 2}, {0, -1}, {0, 1}});
    EXPECT_EQ(targets(node(0)), (Ints{1}));
    // The sole surviving link is at index 0, which shows that refused links leave no gap. Its
    // colour has not been set by the test, so these are the values a new link starts with.
    const int32_t* color = kq_grapheditor_nodegetindexedlink(node(0), 0)->color;
    EXPECT_EQ(Ints(color, color + 4), (Ints{255, 0, 128, 0}));
}

TEST_F(KqGraphEditorTest, ReachabilityFollowsLinks)
{
    build("ABC", {{0, 1}, {1, 2}});
    // Asks whether the last node can be reached from the first by following links forward. Here it
    // takes two hops, A to B to C; the reverse question fails because C has no links yet.
    EXPECT_EQ(kq_grapheditor_nodeisparent(graph, node(0), node(2)), 1);
    EXPECT_EQ(kq_grapheditor_nodeisparent(graph, node(2), node(0)), 0);
    // A node does not count as reachable from itself when no path leads back to it, and a null
    // node gives 0.
    EXPECT_EQ(kq_grapheditor_nodeisparent(graph, node(0), node(0)), 0);
    EXPECT_EQ(kq_grapheditor_nodeisparent(graph, node(0), nullptr), 0);
    // Closes the ring A, B, C, A. B now reaches A through C, and the walk has to end although the
    // links no longer do.
    kq_grapheditor_nodeinsertlink(graph, node(2), 0);
    EXPECT_EQ(kq_grapheditor_nodeisparent(graph, node(1), node(0)), 1);
    // Link 0 is A's only way out. With 99 in a graph of three nodes, the walk has to pass over the
    // target without using it as an index, and C can no longer be reached.
    kq_grapheditor_nodegetindexedlink(node(0), 0)->target = 99;  // stored unchecked by the script setter
    EXPECT_EQ(kq_grapheditor_nodeisparent(graph, node(0), node(2)), 0);
}

TEST_F(KqGraphEditorTest, ReachabilityWalksALongChain)
{
    constexpr int kLength = 150;  // each link array takes 32 cells of 1 KB: as many as the test heap holds
    for (int i = 0; i < kLength; ++i) kq_grapheditor_insertnode(graph);
    // Stops one node early: the last link runs from 148 to 149, and node 149 gets none. The
    // forward question therefore takes 149 hops, while the backward one ends at its starting node.
    for (int i = 0; i + 1 < kLength; ++i) kq_grapheditor_nodeinsertlink(graph, node(i), i + 1);
    EXPECT_EQ(kq_grapheditor_nodeisparent(graph, node(0), node(kLength - 1)), 1);
    EXPECT_EQ(kq_grapheditor_nodeisparent(graph, node(kLength - 1), node(0)), 0);
}

TEST_F(KqGraphEditorTest, ReferencesShapeNodesAndLinksOfTheirType)
{
    // Only X gets a type below. Y stays untyped and shows that a reference leaves other nodes
    // without keys.
    build("XY", {{0, 1}});
    kq_grapheditor_insertref(graph);
    kq_tgrapheditorref* door = kq_grapheditor_getindexedref(graph, 0);
    std::strcpy(door->type, "door");
    door->color[1] = 200;
    // The order of insertion matters: "open" before "locked" is the order that the shaped fields
    // must end up with.
    kq_field_insertkey(door->field, "open", "1", "bool");
    kq_field_insertkey(door->field, "locked", "0", "bool");

    // X differs from the reference on purpose: its type is in capitals, its keys are in another
    // order, "colour" is unknown to the reference, and "open" has no control text.
    kq_tgrapheditornode* x = node(0);
    std::strcpy(x->type, "DOOR");
    kq_field_insertkey(x->field, "locked", "1", "bool");
    kq_field_insertkey(x->field, "colour", "red", "");
    kq_field_insertkey(x->field, "open", "yes", "");
    kq_tgrapheditorlink* link = kq_grapheditor_nodegetindexedlink(x, 0);
    std::strcpy(link->type, "Door");
    // The value differs from the reference's 1 and the control text differs from "bool", so the
    // checks can tell which side each one came from.
    kq_field_insertkey(link->field, "open", "0", "int1limit,0,5");

    // Matches types without regard to case and gives each matching record the reference's keys in
    // the reference's order, so "colour" disappears. In X, "open" keeps its value and its empty
    // control, while "locked" ends with the reference's 0. In the link, "open" keeps 0 but takes
    // the control "bool".
    kq_grapheditor_updatereference(graph);
    // Node and link are looked up again, so the checks do not rest on pointers taken before the
    // update.
    x = node(0);
    EXPECT_EQ(keys(x->field), (std::vector<std::string>{"open", "locked"}));
    EXPECT_STREQ(kq_field_getnamedkeyvalue(x->field, "open"), "yes");
    EXPECT_STREQ(kq_field_getindexedkeycontrol(x->field, 0), "");
    EXPECT_STREQ(kq_field_getnamedkeyvalue(x->field, "locked"), "0");
    EXPECT_STREQ(kq_field_getindexedkeycontrol(x->field, 1), "bool");
    EXPECT_EQ(x->color[1], 200);
    EXPECT_EQ(x->bitmap, -1);

    link = kq_grapheditor_nodegetindexedlink(x, 0);
    EXPECT_EQ(keys(link->field), (std::vector<std::string>{"open", "locked"}));
    EXPECT_STREQ(kq_field_getindexedkeycontrol(link->field, 0), "bool");
    EXPECT_STREQ(kq_field_getindexedkeyvalue(link->field, 0), "0");
    EXPECT_EQ(link->color[1], 200);
    EXPECT_EQ(keys(node(1)->field), std::vector<std::string>{});
}

TEST_F(KqGraphEditorTest, PictureIndexesAreCheckedOrClamped)
{
    build("A", {});
    kq_grapheditor_insertevent(graph);
    kq_tgrapheditorevent* event = kq_grapheditor_getindexedevent(graph, 0);
    EXPECT_EQ(event->width, 8);
    EXPECT_EQ(event->bitmap, -1);
    kq_grapheditor_eventsetbitmap(graph, event, 7);
    EXPECT_EQ(event->bitmap, -1);  // no pictures: clamped to count - 1
    // Setting -1 by hand first makes the check hold whether the setter refuses index 7 or clamps
    // it to count - 1, which is -1 here.
    node(0)->bitmap = -1;
    kq_grapheditor_nodesetbitmap(graph, node(0), 7);
    EXPECT_EQ(node(0)->bitmap, -1);
    // Even 0 names no picture while the list is empty, so the background keeps the -1 of a new
    // graph.
    kq_grapheditor_setbackgroundbitmap(graph, 0);
    EXPECT_EQ(kq_grapheditor_getbackgroundbitmap(graph), -1);
    // Each channel is clamped to 0..255: 300 becomes 255 and -2 becomes 0, while 128 and 255 pass
    // unchanged.
    kq_grapheditor_eventsetcolor(event, 300, -2, 128, 255);
    EXPECT_EQ(Ints(event->color, event->color + 4), (Ints{255, 0, 128, 255}));
    EXPECT_EQ(kq_grapheditor_geteventindex(graph, event), 0);
    kq_grapheditor_deleteevent(graph, 0);
    EXPECT_EQ(kq_grapheditor_getnbevent(graph), 0);
}

TEST_F(KqGraphEditorTest, DeletingAPictureFixesEveryIndex)
{
    build("A", {});
    kq_grapheditor_insertref(graph);
    kq_grapheditor_insertevent(graph);
    // The pictures land at 0, 1 and 2. They are handed over to the graph, and the test frees none
    // of them itself.
    for (const char* name : {"p0", "p1", "p2"}) kq_grapheditor_insertbitmap(graph, kq_bitmap_create(name, 2, 2, 8));
    // The four records cover the three possible cases around the deleted index 1: background and
    // reference are equal to it, the node is above it and the event is below it.
    kq_grapheditor_setbackgroundbitmap(graph, 1);
    kq_grapheditor_refsetbitmap(graph, kq_grapheditor_getindexedref(graph, 0), 1);
    kq_grapheditor_nodesetbitmap(graph, node(0), 2);
    kq_grapheditor_eventsetbitmap(graph, kq_grapheditor_getindexedevent(graph, 0), 0);
    // An equal index becomes -1, a higher one drops by one (the node goes from 2 to 1) and a lower
    // one stays. The node thus still shows "p2", which has moved to slot 1.
    kq_grapheditor_deletebitmap(graph, 1);
    // Only two pictures remain, so index 5 is ignored and no record is adjusted a second time.
    kq_grapheditor_deletebitmap(graph, 5);
    EXPECT_EQ(kq_grapheditor_getnbbitmap(graph), 2);
    EXPECT_STREQ(kq_bitmap_getname(kq_grapheditor_getindexedbitmap(graph, 1)), "p2");
    EXPECT_EQ(kq_grapheditor_getbackgroundbitmap(graph), -1);
    EXPECT_EQ(kq_grapheditor_getindexedref(graph, 0)->bitmap, -1);
    EXPECT_EQ(node(0)->bitmap, 1);
    EXPECT_EQ(kq_grapheditor_getindexedevent(graph, 0)->bitmap, 0);
    // Emptying the list has to reset the indexes as well: the node held 1 and the event held 0,
    // and neither names a picture now.
    kq_grapheditor_freebitmap(graph);
    EXPECT_EQ(kq_grapheditor_getnbbitmap(graph), 0);
    EXPECT_EQ(node(0)->bitmap, -1);
    EXPECT_EQ(kq_grapheditor_getindexedevent(graph, 0)->bitmap, -1);
}

TEST_F(KqGraphEditorTest, APictureOfTheSameNameReplacesTheOldOneInPlace)
{
    kq_grapheditor_insertbitmap(graph, kq_bitmap_create("Stone", 1, 1, 8));
    kq_grapheditor_insertbitmap(graph, kq_bitmap_create("grass", 1, 1, 8));
    kq_tbitmap* newer = kq_bitmap_create("STONE", 3, 3, 8);
    // "STONE" matches "Stone" apart from case, so the new picture takes slot 0 and the count stays
    // 2. Indexes that records already hold keep their meaning. The null picture that follows adds
    // no entry.
    kq_grapheditor_insertbitmap(graph, newer);
    kq_grapheditor_insertbitmap(graph, nullptr);
    EXPECT_EQ(kq_grapheditor_getnbbitmap(graph), 2);
    EXPECT_EQ(kq_grapheditor_getindexedbitmap(graph, 0), newer);
    EXPECT_EQ(kq_grapheditor_getnamedbitmap(graph, "stone"), newer);
    EXPECT_EQ(kq_grapheditor_getnamedbitmap(graph, "sand"), nullptr);
    EXPECT_EQ(kq_grapheditor_getbitmapindex(graph, kq_grapheditor_getnamedbitmap(graph, "GRASS")), 1);
    // A null picture gives 0, the same number as the first slot, so a result of 0 does not by
    // itself prove that a picture was found.
    EXPECT_EQ(kq_grapheditor_getbitmapindex(graph, nullptr), 0);
}

TEST_F(KqGraphEditorTest, CopiesHaveTheirOwnPictures)
{
    kq_tbitmap* picture = kq_bitmap_create("tile", 2, 1, 8);
    // At 8 bits a pixel this is the second of the two pixels; the value marks the contents so that
    // the copy can be compared.
    picture->picture[1] = 9;
    kq_grapheditor_insertbitmap(graph, picture);
    kq_grapheditor_setbackgroundbitmap(graph, 0);
    kq_tgrapheditor* copy = kq_grapheditor_copy(graph);
    kq_tbitmap* copied = kq_grapheditor_getindexedbitmap(copy, 0);
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, picture);
    EXPECT_STREQ(copied->name, "tile");
    EXPECT_EQ(copied->picture[1], 9);
    EXPECT_EQ(kq_grapheditor_getbackgroundbitmap(copy), 0);
    // Freeing the copy must leave the first graph's picture intact, which the read after it
    // confirms.
    kq_grapheditor_free(copy);
    EXPECT_EQ(picture->picture[1], 9);
}

TEST_F(KqGraphEditorTest, CopiesAreDeepAndGraphsLiveInTrees)
{
    build("AB", {{0, 1}});
    kq_grapheditor_setname(graph, "level");
    kq_field_insertkey(kq_grapheditor_nodegetindexedlink(node(0), 0)->field, "weight", "3", "");
    kq_grapheditor_insertevent(graph);
    kq_grapheditor_insertref(graph);

    kq_tfield* owner = kq_field_new();
    // The field takes over the copy, so freeing the field is enough and the test must not free the
    // copy as well.
    kq_field_setgrapheditor(owner, kq_grapheditor_copy(graph));
    kq_tgrapheditor* copy = kq_field_getgrapheditor(owner);
    EXPECT_STREQ(kq_grapheditor_getname(copy), "level");
    EXPECT_EQ(kq_grapheditor_getparentclass(copy), nullptr);
    kq_tgrapheditorlink* copied = kq_grapheditor_nodegetindexedlink(kq_grapheditor_getindexednode(copy, 0), 0);
    EXPECT_EQ(copied->target, 1);
    // Changing the weight in the copy alone shows that the link's field was duplicated: the first
    // graph must still read 3.
    kq_field_setnamedkeyvalue(copied->field, "weight", "9");
    EXPECT_STREQ(kq_field_getnamedkeyvalue(kq_grapheditor_nodegetindexedlink(node(0), 0)->field, "weight"), "3");
    EXPECT_EQ(kq_grapheditor_getnbevent(copy), 1);
    EXPECT_NE(kq_grapheditor_getindexedevent(copy, 0)->field, kq_grapheditor_getindexedevent(graph, 0)->field);
    kq_field_free(owner);  // the fixture's heap check finds the copy gone with its tree
}

TEST_F(KqGraphEditorTest, NamedLookupsIgnoreCase)
{
    build("AB", {{0, 1}});
    // Each lookup below uses a different case from the stored text, and a name that is absent
    // gives null.
    std::strcpy(kq_grapheditor_nodegetindexedlink(node(0), 0)->name, "Exit");
    EXPECT_EQ(kq_grapheditor_getnamednode(graph, "b"), node(1));
    EXPECT_EQ(kq_grapheditor_getnodeindex(graph, node(1)), 1);
    EXPECT_EQ(kq_grapheditor_nodegetnamedlink(node(0), "EXIT"), kq_grapheditor_nodegetindexedlink(node(0), 0));
    EXPECT_EQ(kq_grapheditor_getnamednode(graph, "z"), nullptr);
    kq_grapheditor_insertref(graph);
    std::strcpy(kq_grapheditor_getindexedref(graph, 0)->type, "Door");
    EXPECT_EQ(kq_grapheditor_getrefindex(graph, kq_grapheditor_getnamedref(graph, "DOOR")), 0);
}

namespace {

using KqGraphEditorScript = KqContainersTestOn<KqZadTest>;

}  // namespace

// Checks the script side in two steps: that the listed functions are bound, then that a script can
// build, query and free a graph with them.
TEST_F(KqGraphEditorScript, BindingsWorkOnScriptGraphs)
{
    // The kind stored with each name is that of its result: this first group hands back addresses,
    // and the second holds numbers and calls made for their effect.
    std::vector<KqScriptName> names;
    for (const char* name :
         {"kq_grapheditor_getparentclass", "kq_grapheditor_new", "kq_grapheditor_load", "kq_grapheditor_loadchunck",
          "kq_grapheditor_copy", "kq_grapheditor_getname", "kq_grapheditor_launch", "kq_grapheditor_editorload",
          "kq_grapheditor_getindexedref", "kq_grapheditor_getnamedref", "kq_grapheditor_refgettype",
          "kq_grapheditor_refgetfield", "kq_grapheditor_getindexednode", "kq_grapheditor_getnamednode",
          "kq_grapheditor_nodegetname", "kq_grapheditor_nodegettype", "kq_grapheditor_nodegetfield",
          "kq_grapheditor_nodegetindexedlink", "kq_grapheditor_nodegetnamedlink", "kq_grapheditor_linkgetname",
          "kq_grapheditor_linkgettype", "kq_grapheditor_linkgetfield", "kq_grapheditor_getindexedbitmap",
          "kq_grapheditor_getnamedbitmap", "kq_grapheditor_getindexedevent", "kq_grapheditor_getnamedevent", "kq_grapheditor_eventgetname",
          "kq_grapheditor_eventgetfield"})
        names.push_back({name, KQ_GEL_VOID});
    for (const char* name :
         {"kq_grapheditor_ginstall", "kq_grapheditor_setparentclass", "kq_grapheditor_save",
          "kq_grapheditor_savechunck", "kq_grapheditor_free",
          "kq_grapheditor_setname", "kq_grapheditor_istinynode", "kq_grapheditor_settinynode",
          "kq_grapheditor_editorsave", "kq_grapheditor_editorsaveas", "kq_grapheditor_getbackgroundcolor", "kq_grapheditor_setbackgroundcolor",
          "kq_grapheditor_getbackgroundbitmap", "kq_grapheditor_setbackgroundbitmap", "kq_grapheditor_insertref",
          "kq_grapheditor_deleteref", "kq_grapheditor_freeref", "kq_grapheditor_getnbref",
          "kq_grapheditor_getrefindex", "kq_grapheditor_refsettype", "kq_grapheditor_refgetcolor",
          "kq_grapheditor_refsetcolor", "kq_grapheditor_refgetbitmap", "kq_grapheditor_refsetbitmap",
          "kq_grapheditor_refsetfield", "kq_grapheditor_insertnode", "kq_grapheditor_deletenode",
          "kq_grapheditor_freenode", "kq_grapheditor_getnbnode", "kq_grapheditor_getnodeindex",
          "kq_grapheditor_nodesetname", "kq_grapheditor_nodesettype", "kq_grapheditor_nodegetpos",
          "kq_grapheditor_nodesetpos", "kq_grapheditor_nodegetcolor", "kq_grapheditor_nodesetcolor",
          "kq_grapheditor_nodegetbitmap", "kq_grapheditor_nodesetbitmap", "kq_grapheditor_nodesetfield",
          "kq_grapheditor_nodeinsertlink", "kq_grapheditor_nodedeletelink", "kq_grapheditor_nodefreelink",
          "kq_grapheditor_nodegetnblink", "kq_grapheditor_nodegetlinkindex", "kq_grapheditor_nodeisparent",
          "kq_grapheditor_linksetname", "kq_grapheditor_linksettype", "kq_grapheditor_linkgetcolor",
          "kq_grapheditor_linksetcolor", "kq_grapheditor_linksetfield", "kq_grapheditor_linkgettargetnode",
          "kq_grapheditor_linksettargetnode", "kq_grapheditor_insertbitmap", "kq_grapheditor_deletebitmap",
          "kq_grapheditor_freebitmap", "kq_grapheditor_getnbbitmap", "kq_grapheditor_getbitmapindex",
          "kq_grapheditor_insertevent",
          "kq_grapheditor_deleteevent", "kq_grapheditor_freeevent", "kq_grapheditor_getnbevent",
          "kq_grapheditor_geteventindex", "kq_grapheditor_eventsetname", "kq_grapheditor_eventgetpos",
          "kq_grapheditor_eventsetpos", "kq_grapheditor_eventgetsize", "kq_grapheditor_eventsetsize",
          "kq_grapheditor_eventgetcolor", "kq_grapheditor_eventsetcolor", "kq_grapheditor_eventgetbitmap",
          "kq_grapheditor_eventsetbitmap", "kq_grapheditor_eventsetfield"})
        names.push_back({name, KQ_GEL_INT});
    // An empty list means that none of the names above was reported as unbound.
    EXPECT_EQ(kq_unboundnames(kq_grapheditor_ginstall, names), std::vector<std::string>{});

    // An address returned by a call is read from $a0, and a number from $d0. The graph is kept in
    // a class variable because "free" and "nullnode" are run separately and still need it. The
    // reachability call comes last in "build", so its result is what $d0 holds afterwards.
    kq_tgel* gel = kq_zadasm_load(R"(class main
dim graph,void
dim a,void
dim b,void
dim x,int
dim y,int
label build
  callcfunction kq_grapheditor_new
  mov graph,$a0
  callcfunction kq_grapheditor_insertnode,graph
  callcfunction kq_grapheditor_insertnode,graph
  callcfunction kq_grapheditor_getindexednode,graph,0
  mov a,$a0
  callcfunction kq_grapheditor_getindexednode,graph,1
  mov b,$a0
  callcfunction kq_grapheditor_nodesetname,b,string::"Goal"
  callcfunction kq_grapheditor_nodesetpos,b,30,40
  callcfunction kq_grapheditor_nodegetpos,b,x,y
  callcfunction kq_grapheditor_nodeinsertlink,graph,a,1
  callcfunction kq_grapheditor_nodeisparent,graph,a,b
  ret
label free
  callcfunction kq_grapheditor_free,graph
  ret
label nullnode
  callcfunction kq_grapheditor_nodeinsertlink,graph,0,1
  ret
)");
    // The bindings have to be in place before the first run, since the labels do their work
    // through callcfunction.
    kq_grapheditor_ginstall(gel);
    run(gel, "build");
    EXPECT_EQ(intof("$d0"), 1);
    // The position getter writes through its arguments: the 30 and 40 set on the second node come
    // back in x and y.
    EXPECT_EQ(intof("main::x"), 30);
    EXPECT_EQ(intof("main::y"), 40);
    auto* graph = reinterpret_cast<kq_tgrapheditor*>(voidof("main::graph"));
    EXPECT_NE(kq_grapheditor_getnamednode(graph, "goal"), nullptr);
    // Passes 0 as the node. The binding has to report the error in print, and the graph must stay
    // usable for the run of "free" that follows.
    EXPECT_NE(kq_printed([&] { run(gel, "nullnode"); }).find("Error C file:\"kq_grapheditor\""), std::string::npos);
    run(gel, "free");
}
