// Waypoint graphs: naming and defaults of new nodes, deleting nodes with their links, links made
// once, what drops the route table, copies, the floor drop, and the level's collection of graphs.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/level/kq_base.h"
#include "engine/level/kq_pathfind.h"
#include "tests/engine/level/kq_pathfind_fixture.h"

namespace {

using KqPathfind = KqPathfindTest;

// Copies each name into a std::string, so the list stays comparable after later inserts, renames
// or deletes. The loop stays below getnbnode because an index out of range gives a null name,
// which a string can't be built from.
std::vector<std::string> nodenames(kq_tpathfind* pathfind)
{
    std::vector<std::string> names;
    for (int n = 0; n < kq_pathfind_getnbnode(pathfind); ++n) names.emplace_back(kq_pathfind_getnodename(pathfind, n));
    return names;
}

TEST_F(KqPathfind, NewNodesTakeTheLowestFreeNumberWithoutCase)
{
    EXPECT_STREQ(kq_pathfind_getname(graph), "Pathfind");
    for (int i = 0; i < 3; ++i) kq_pathfind_insertnode(graph);
    EXPECT_EQ(nodenames(graph), (std::vector<std::string>{"node0", "node1", "node2"}));
    // The rename still holds number 1, since case is ignored. With node0 and node2 also taken, the
    // next insert has to skip to node3.
    kq_pathfind_setnodename(graph, 1, "NODE1");
    kq_pathfind_insertnode(graph);
    EXPECT_EQ(nodenames(graph).back(), "node3");
    // A name that only looks like a number does not take it; a freed number is taken again.
    kq_pathfind_setnodename(graph, 0, "node01");
    // A space before the digit also frees the number, so 0 and 2 are both open now. The insert
    // takes the lower one, and the new node0 lands at the end of the array instead of filling an
    // old slot.
    kq_pathfind_setnodename(graph, 2, "Node 2");
    kq_pathfind_insertnode(graph);
    EXPECT_EQ(nodenames(graph), (std::vector<std::string>{"node01", "NODE1", "Node 2", "node3", "node0"}));
    // Names and positions have drifted apart by now (node0 sits at 4), yet the index field must
    // still follow the array position.
    for (int n = 0; n < graph->nbnode; ++n) EXPECT_EQ(graph->node[n].index, n);
}

TEST_F(KqPathfind, NewNodesCarryTheRadiusAndIdOfTheNodeBefore)
{
    kq_pathfind_insertnode(graph);
    // The first node has no node before it to copy from, so it shows the plain defaults: radius
    // 200 and id 1.
    EXPECT_EQ(kq_pathfind_getnoderadius(graph, 0), 200.0f);
    EXPECT_EQ(kq_pathfind_getnodeid(graph, 0), 1);
    kq_pathfind_setnoderadius(graph, 0, 50.0f);
    kq_pathfind_setnodeid(graph, 0, 7);
    // Gives node 0 a position other than zero, so that the check at the end can tell a copied
    // position from a fresh one.
    kq_pathfind_setnodepos(graph, 0, 1, 2, 3);
    kq_pathfind_insertnode(graph);
    EXPECT_EQ(kq_pathfind_getnoderadius(graph, 1), 50.0f);
    EXPECT_EQ(kq_pathfind_getnodeid(graph, 1), 7);
    // Starting at 9 makes sure the zeros come from the getter and not from the initial values.
    float x = 9, y = 9, z = 9;
    kq_pathfind_getnodepos(graph, 1, &x, &y, &z);
    EXPECT_EQ((std::vector<float>{x, y, z}), (std::vector<float>{0, 0, 0}));
}

TEST_F(KqPathfind, DeletingANodeTakesItsLinksAndRenumbersTheOthers)
{
    for (int i = 0; i < 3; ++i) addnode(10.0f * i, 0, 0);
    kq_pathfind_linknode(graph, 0, 1, 1);
    kq_pathfind_linknode(graph, 0, 2, 2);
    kq_pathfind_linknode(graph, 2, 1, 3);
    // The links 0>1 and 2>1 go with the node. Old node 2 becomes node 1, so the link 0>2 must be
    // rewritten as 0>1; its radius of 2 proves it is that link and not the deleted one, which had
    // radius 1.
    kq_pathfind_deletenode(graph, 1);
    EXPECT_EQ(nodenames(graph), (std::vector<std::string>{"node0", "node2"}));
    EXPECT_EQ(links(graph), (std::vector<std::string>{"0>1"}));
    EXPECT_EQ(kq_pathfind_getnodelinkradius(graph, 0, 0), 2.0f);
    EXPECT_EQ(graph->node[1].index, 1);
    // An index past the end changes nothing: the two remaining nodes stay.
    kq_pathfind_deletenode(graph, 5);
    EXPECT_EQ(graph->nbnode, 2);
}

TEST_F(KqPathfind, ALinkIsMadeOnceAndKeepsItsFirstRadius)
{
    addnode(0, 0, 0);
    addnode(100, 0, 0);
    // Built before there are links, so that the linking below has a route table to drop.
    kq_pathfind_buildway(graph);
    ASSERT_NE(graph->flag & KQ_PATHFIND_WAYPRESENT, 0u);
    kq_pathfind_linknode(graph, 0, 1, 10);
    kq_pathfind_linknode(graph, 0, 1, 20);
    EXPECT_EQ(links(graph), (std::vector<std::string>{"0>1"}));
    EXPECT_EQ(kq_pathfind_getnodelinkradius(graph, 0, 0), 10.0f);
    EXPECT_EQ(graph->flag & KQ_PATHFIND_WAYPRESENT, 0u) << "the route table is dropped all the same";
    // Dropping the table means more than clearing the flag: the route entries of the node and the
    // octree have to go too, or they would describe a graph that no longer exists.
    EXPECT_EQ(graph->node[0].nbway, 0);
    EXPECT_EQ(graph->octree.nbnode, 0);
    // There is no node 4, so this call must add nothing. Once 0>1 is unlinked the list is empty,
    // which shows that no stray link was left behind.
    kq_pathfind_linknode(graph, 0, 4, 10);
    kq_pathfind_unlinknode(graph, 0, 1);
    EXPECT_TRUE(links(graph).empty());
}

TEST_F(KqPathfind, OnlyChangesOfNodesAndLinksDropTheRouteTable)
{
    // The lambdas capture nothing, so they convert to plain function pointers, and unlinkall fits
    // the same signature without a wrapper. The last field is true where the change must drop the
    // table.
    struct Case {
        const char* what;
        void (*change)(kq_tpathfind*);
        bool drops;
    } cases[] = {
        {"insert", [](kq_tpathfind* g) { kq_pathfind_insertnode(g); }, true},
        {"delete", [](kq_tpathfind* g) { kq_pathfind_deletenode(g, 2); }, true},
        {"unlink", [](kq_tpathfind* g) { kq_pathfind_unlinknode(g, 0, 1); }, true},
        {"unlink all", kq_pathfind_unlinkall, true},
        {"move", [](kq_tpathfind* g) { kq_pathfind_move(g, 10, 0, 0); }, true},
        {"position", [](kq_tpathfind* g) { kq_pathfind_setnodepos(g, 0, 5, 5, 5); }, false},
        {"radius", [](kq_tpathfind* g) { kq_pathfind_setnoderadius(g, 0, 5); }, false},
        {"name and id", [](kq_tpathfind* g) { kq_pathfind_setnodename(g, 0, "a"), kq_pathfind_setnodeid(g, 0, 3); },
         false},
    };
    for (int i = 0; i < 3; ++i) addnode(100.0f * i, 0, 0);
    linkboth(0, 1);
    linkboth(1, 2);
    // The cases share one graph and run in table order, so each sees what the earlier ones left.
    // Insert makes a fourth node before delete removes node 2, and unlink needs the link 0>1, so
    // it stands before unlink all. After that no links remain, yet buildway still gives node 0
    // route entries, which the last three rows rely on.
    for (const Case& c : cases) {
        kq_pathfind_buildway(graph);
        c.change(graph);
        EXPECT_EQ((graph->flag & KQ_PATHFIND_WAYPRESENT) == 0, c.drops) << c.what;
        EXPECT_EQ(graph->node[0].nbway == 0, c.drops) << c.what;
    }
}

TEST_F(KqPathfind, MovingAddsTheOffsetToEveryNode)
{
    addnode(1, 2, 3);
    addnode(-4, 5, 6);
    kq_pathfind_move(graph, 10, 0, -1);
    // For the first node 1 + 10 = 11 and 3 - 1 = 2, for the second -4 + 10 = 6 and 6 - 1 = 5.
    EXPECT_EQ((std::vector<float>{graph->node[0].x, graph->node[0].z, graph->node[1].x, graph->node[1].z}),
              (std::vector<float>{11, 2, 6, 5}));
}

TEST_F(KqPathfind, GettersAnswerZeroOutOfRangeAndNullGraphsAreIgnored)
{
    addnode(1, 2, 3);
    float x = 9, y = 9, z = 9;
    // Index 1 is one past the single node. The getter must overwrite the nines with zeros, not
    // leave the arguments as they were.
    kq_pathfind_getnodepos(graph, 1, &x, &y, &z);
    EXPECT_EQ((std::vector<float>{x, y, z}), (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(kq_pathfind_getnodename(graph, -1), nullptr);
    EXPECT_EQ(kq_pathfind_getnoderadius(graph, 1), 0.0f);
    // Node 0 exists but has no links, so here it is the link number that is out of range. The
    // answer 0 looks like a link to node 0, so callers have to check the link count first.
    EXPECT_EQ(kq_pathfind_getnodelink(graph, 0, 0), 0);
    // A name lookup needs -1 for a miss because 0 is a valid node index, as this match shows.
    EXPECT_EQ(kq_pathfind_getnamednode(graph, "NODE0"), 0);
    EXPECT_EQ(kq_pathfind_getnamednode(graph, "node1"), -1);
    EXPECT_EQ(kq_pathfind_getnamednode(nullptr, "node0"), -1);
    kq_pathfind_insertnode(nullptr);
    kq_pathfind_free(nullptr);
    EXPECT_EQ(kq_pathfind_copy(nullptr), nullptr);
    EXPECT_EQ(kq_pathfind_getnbnode(nullptr), 0);
}

TEST_F(KqPathfind, ACopyOwnsItsNodesAndAnOctreeOverThem)
{
    kq_pathfind_setname(graph, "route");
    for (int i = 0; i < 4; ++i) addnode(300.0f * i, 0, 0, 40);
    for (int i = 0; i + 1 < 4; ++i) linkboth(i, i + 1);
    kq_pathfind_buildway(graph);
    ASSERT_GT(graph->octree.nbnode, 0);
    kq_tpathfind* copy = kq_pathfind_copy(graph);
    // The original is freed before the copy is used, so nodes or octree items shared between the
    // two would be read after their release. The fixture's member then gets a new graph and does
    // not keep a dangling pointer.
    kq_pathfind_free(graph);
    graph = kq_pathfind_new();
    EXPECT_STREQ(kq_pathfind_getname(copy), "route");
    EXPECT_EQ(links(copy).size(), 6u);
    ASSERT_NE(copy->flag & KQ_PATHFIND_WAYPRESENT, 0u);
    ASSERT_GT(copy->octree.nbnode, 0);
    // The search walks the copy's octree, whose items are the copy's nodes.
    float radius = 0, distance = 0;
    // Node 2 stands at x = 600, so the point at 610 is 10 away from it and within its radius of
    // 40.
    EXPECT_EQ(kq_pathfind_findnode3d(copy, nullptr, 610, 0, 0, 0, &radius, &distance), 2);
    EXPECT_EQ(distance, 10.0f);
    int32_t next = 0;
    float linkradius = 0, length = 0;
    // Here 0 is the success result, not a node. The next node is returned through the argument: on
    // the chain 0, 1, 2, 3 the first step from 0 towards 3 is node 1.
    EXPECT_EQ(kq_pathfind_getnodeway(copy, 0, 3, &next, &linkradius, &length), 0);
    EXPECT_EQ(next, 1);
    kq_pathfind_free(copy);
}

TEST_F(KqPathfind, NodesDropOntoTheFloorBelowThem)
{
    addfloor(100);
    addnode(0, 0, 0, 20);
    addnode(2000, 0, 0, 20);  // beyond the floor
    kq_pathfind_recaletofloor(graph, world, 1.0f, 1);
    // The node falls from y = 0 to the floor at y = 100, so y grows downwards. It may stop up to
    // 1.5 short of the floor, but the next check forbids it to pass through.
    EXPECT_NEAR(graph->node[0].y, 100.0f, 1.5f);
    EXPECT_LE(graph->node[0].y, 100.0f);
    // With no floor beneath it, a node keeps its height.
    EXPECT_EQ(graph->node[1].y, 0.0f);
}

TEST_F(KqPathfind, TheLevelHoldsItsGraphsAndFreesThem)
{
    kq_tpathfind* first = kq_pathfind_new();
    kq_tpathfind* second = kq_pathfind_new();
    kq_pathfind_setname(second, "Patrol");
    // From here on the level owns the inserted graphs, so the test must not free them itself.
    kq_base_insertpathfind(level, first);
    kq_base_insertpathfind(level, second);
    kq_base_insertpathfind(level, nullptr);
    kq_base_insertpathfind(level, kq_pathfind_new());  // a second "Pathfind"
    // Four inserts give three graphs, because the null one is not stored.
    EXPECT_EQ(kq_base_getnbpathfind(level), 3);
    EXPECT_EQ(kq_base_getnamedpathfind(level, "patrol"), second);
    // Two graphs are called "Pathfind" and the lookup returns the one inserted earlier. Case is
    // ignored here as it is for node names.
    EXPECT_EQ(kq_base_getnamedpathfind(level, "pathfind"), first);
    EXPECT_EQ(kq_base_getnamedpathfind(level, "none"), nullptr);
    EXPECT_EQ(kq_base_getpathfindindex(level, second), 1);
    // The fixture's graph was never inserted, yet the answer is 0, the same as for the first
    // graph. An index of 0 therefore does not prove that a graph belongs to the level.
    EXPECT_EQ(kq_base_getpathfindindex(level, graph), 0);
    EXPECT_EQ(kq_base_getindexedpathfind(level, 3), nullptr);
    // The pointer first must not be used after this. The later graphs close up, so second moves
    // from index 1 to 0.
    kq_base_deletepathfind(level, 0);
    EXPECT_EQ(kq_base_getindexedpathfind(level, 0), second);
    // The rest goes with the level; the fixture's heap check sees every block back.
}

} // namespace
