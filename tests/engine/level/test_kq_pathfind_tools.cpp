// The graph building tools: autolink against walls and nodes in the way, tessellation of long links
// by both thresholds, and the cleanup of crossing links and links through nodes.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/level/kq_pathfind.h"
#include "tests/engine/level/kq_pathfind_fixture.h"

namespace {

using KqPathfindTools = KqPathfindTest;
using Strings = std::vector<std::string>;

TEST_F(KqPathfindTools, AutolinkJoinsTheNodesThatSeeEachOther)
{
    // The wall at x = 50 lies between node 1 at 40 and node 2 at 100, so node 2 must end up with
    // no link at all.
    addwall(50);
    addnode(0, 0, 0);
    addnode(40, 0, 0);
    addnode(100, 0, 0);   // behind the wall
    addnode(-100, 0, 0);  // in line with 0 and 1, seen past node 0
    // One direction of the pair exists beforehand with radius 3. Autolink has to keep it and add
    // just the reverse, 0>1, with its own radius 6.
    kq_pathfind_linknode(graph, 1, 0, 3);
    kq_pathfind_autolink(graph, world, 1, 6);
    // Nodes 1 and 3 stay unlinked because node 0 sits on the line between them.
    EXPECT_EQ(links(graph), (Strings{"0>1", "0>3", "1>0", "3>0"}));
    EXPECT_EQ(kq_pathfind_getnodelinkradius(graph, 1, 0), 3.0f) << "a link made before keeps its radius";
    EXPECT_EQ(kq_pathfind_getnodelinkradius(graph, 0, 1), 6.0f) << "node 0's second link, to node 3";
    // The second run passes another radius, so a link that was made anew or overwritten would show
    // 9 in place of 6.
    kq_pathfind_autolink(graph, world, 1, 9);
    EXPECT_EQ(links(graph).size(), 4u) << "run twice, nothing more";
    EXPECT_EQ(kq_pathfind_getnodelinkradius(graph, 0, 0), 6.0f);
}

TEST_F(KqPathfindTools, AutolinkOfOneNodeShowsTheWholeBar)
{
    addnode(0, 0, 0);
    EXPECT_EQ(progressof([this] { kq_pathfind_autolink(graph, nullptr, 1, 6); }),
              (std::vector<std::pair<std::string, int>>{{"Autolinking...", 256}}));
    EXPECT_TRUE(links(graph).empty());
}

TEST_F(KqPathfindTools, TessellationSplitsLongLinksAtTheirMiddle)
{
    addfloor(100);
    // Both radii are 10, so the threshold for this two-way pair is 4.0 x 20 = 80: a distance of
    // 100 is above it, while 80 is only equal and stays whole.
    struct Case {
        float apart;
        bool split;
    } cases[] = {{100, true}, {80, false}};
    for (const Case& c : cases) {
        kq_pathfind_free(graph);
        graph = kq_pathfind_new();
        addnode(0, 0, 0, 10);
        addnode(c.apart, 0, 0, 10);
        // Only node 0 gets an id and a sector, which shows that the middle node takes both from
        // that end.
        kq_pathfind_setnodeid(graph, 0, 4);
        graph->node[0].sector = 3;
        kq_pathfind_linknode(graph, 0, 1, 6);
        kq_pathfind_linknode(graph, 1, 0, 7);
        kq_pathfind_tessellate(graph, world, 1);
        if (!c.split) {
            EXPECT_EQ(links(graph), (Strings{"0>1", "1>0"})) << c.apart;
            continue;
        }
        // Stops the test here if no node was added, since node[2] is read below.
        ASSERT_EQ(graph->nbnode, 3);
        EXPECT_EQ(links(graph), (Strings{"0>2", "1>2", "2>1", "2>0"}));
        const kq_tpathfindnode& middle = graph->node[2];
        EXPECT_EQ((std::vector<float>{middle.x, middle.z, middle.radius}), (std::vector<float>{50, 0, 10}));
        EXPECT_NEAR(middle.y, 100.0f, 1.5f) << "dropped onto the floor";
        EXPECT_EQ((std::vector<int>{middle.id, middle.sector}), (std::vector<int>{4, 3}));
        // Each outer half keeps the radius of the link it came from: 0>2 has 6 and 1>2 has 7.
        EXPECT_EQ(kq_pathfind_getnodelinkradius(graph, 0, 0), 6.0f);
        EXPECT_EQ(kq_pathfind_getnodelinkradius(graph, 1, 0), 7.0f);
    }
}

TEST_F(KqPathfindTools, OneWayLinksSplitSoonerFromTheHigherIndex)
{
    for (int i = 0; i < 4; ++i) addnode(0, 0, 500.0f * i, 10);
    // Node 3 moves to 35 units from node 0; nodes 1 and 2 stay far off at z = 500 and 1000.
    kq_pathfind_setnodepos(graph, 3, 35, 0, 0);
    kq_pathfind_linknode(graph, 3, 0, 2);
    kq_pathfind_tessellate(graph, nullptr, 1);
    EXPECT_EQ(links(graph), (Strings{"3>4", "4>0"})) << "35 > 1.5 x 20";
    kq_pathfind_unlinkall(graph);
    // Removes the middle node that the first split added, so the opposite direction starts from
    // the same four nodes.
    kq_pathfind_deletenode(graph, 4);
    kq_pathfind_linknode(graph, 0, 3, 2);
    kq_pathfind_tessellate(graph, nullptr, 1);
    EXPECT_EQ(links(graph), (Strings{"0>3"})) << "35 is not above 4.0 x 20";
}

TEST_F(KqPathfindTools, CleanupRemovesTheLongerOfTwoCrossingLinks)
{
    for (bool nodeatcrossing : {false, true}) {
        kq_pathfind_free(graph);
        graph = kq_pathfind_new();
        addnode(-100, 0, 0, 10);
        addnode(100, 0, 0, 10);
        addnode(0, 0, -80, 10);
        addnode(0, 0, 80, 10);
        linkboth(0, 1);
        // The link along x is 200 long and this one 160, so the pair 0-1 is the one to go.
        linkboth(2, 3);
        if (nodeatcrossing) addnode(0, 0, 0, 10);
        kq_pathfind_cleanup(graph);
        if (nodeatcrossing)
            EXPECT_EQ(links(graph), (Strings{"0>4", "1>4", "2>4", "3>4", "4>0", "4>1", "4>2", "4>3"}))
                << "both run through the node: each becomes two";
        else
            EXPECT_EQ(links(graph), (Strings{"2>3", "3>2"}));
    }
}

TEST_F(KqPathfindTools, ALinkThroughANodeBecomesFour)
{
    addnode(0, 0, 0, 10);
    addnode(200, 0, 0, 10);
    // Node 2 lies 5 beside the line from 0 to 1, inside its own radius of 10, so the link counts
    // as running through it.
    addnode(100, 0, 5, 10);
    kq_pathfind_linknode(graph, 0, 1, 4);
    kq_pathfind_linknode(graph, 1, 0, 4);
    kq_pathfind_cleanup(graph);
    EXPECT_EQ(links(graph), (Strings{"0>2", "1>2", "2>0", "2>1"}));
    for (int n = 0; n < 3; ++n)
        for (int m = 0; m < kq_pathfind_getnodenblink(graph, n); ++m)
            EXPECT_EQ(kq_pathfind_getnodelinkradius(graph, n, m), 4.0f);
}

} // namespace
