// The route table and the nearest-node searches: routes along chains, one-way graphs and rings,
// the answers without a route, the 2D weighting, pruning over the octree against the full scan, and
// nodes hidden behind a wall.
#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/level/kq_pathfind.h"
#include "tests/engine/level/kq_pathfind_fixture.h"

namespace {

using KqPathfindWay = KqPathfindTest;

TEST_F(KqPathfindWay, AChainRoutesThroughItsMiddle)
{
    addnode(0, 0, 0);
    // The offsets 30 and 40 make the first step exactly 50 long (900 + 1600 = 2500), so the length
    // can be compared without a tolerance.
    addnode(30, 0, 40);
    addnode(100, 0, 40);
    // The two links differ in radius, so the radius returned below tells which link the route
    // takes first.
    linkboth(0, 1, 7);
    linkboth(1, 2, 9);
    // One report comes per node and one at the end, scaled to 256: with three nodes, 256 / 3 = 85
    // and 512 / 3 = 170, rounded down.
    EXPECT_EQ(progressof([this] { kq_pathfind_buildway(graph); }), (std::vector<std::pair<std::string, int>>{
                            {"Building way...", 0}, {"Building way...", 85}, {"Building way...", 170},
                            {"Building way...", 256}}));
    int32_t next = 0;
    float radius = 0, length = 0;
    EXPECT_EQ(kq_pathfind_getnodeway(graph, 0, 2, &next, &radius, &length), 0);
    EXPECT_EQ(next, 1);
    EXPECT_EQ(radius, 7.0f);
    EXPECT_EQ(length, 50.0f) << "the step from node 0 to node 1";
    // The local variable next hides the fixture's helper of the same name, hence the this->.
    EXPECT_EQ(this->next(1, 2), 2);
    EXPECT_EQ(this->next(2, 0), 1);
    EXPECT_EQ(kq_pathfind_getnodeway(graph, 1, 1, &next, &radius, &length), -1) << "from = to";
    // The variable still held 1 from the call above, so a failing call does write its outputs.
    EXPECT_EQ(next, -1);
    // The nodes are 0 to 2, so 3 is an index past the end; the answer is the same as for a missing
    // route.
    EXPECT_EQ(kq_pathfind_getnodeway(graph, 0, 3, &next, &radius, &length), -1);
    EXPECT_EQ((std::vector<float>{radius, length}), (std::vector<float>{0, 0}));
}

TEST_F(KqPathfindWay, OneWayLinksLeaveNoRouteBack)
{
    for (int i = 0; i < 3; ++i) addnode(50.0f * i, 0, 0);
    kq_pathfind_linknode(graph, 0, 1, 1);
    kq_pathfind_linknode(graph, 1, 2, 1);
    kq_pathfind_buildway(graph);
    EXPECT_EQ(next(0, 2), 1);
    // The outputs start at 5 so that a call leaving them untouched can't pass for one that resets
    // them to -1, 0 and 0.
    int32_t next = 5;
    float radius = 5, length = 5;
    EXPECT_EQ(kq_pathfind_getnodeway(graph, 2, 0, &next, &radius, &length), -1);
    EXPECT_EQ((std::vector<float>{float(next), radius, length}), (std::vector<float>{-1, 0, 0}));
    kq_pathfind_deleteway(graph);
    EXPECT_EQ(this->next(0, 2), -1) << "no table, no route";
}

TEST_F(KqPathfindWay, ARingWithADiagonalGoesStraightToTheDestination)
{
    const float corners[4][2] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    for (const auto& c : corners) addnode(c[0], 0, c[1]);
    for (int i = 0; i < 4; ++i) linkboth(i, (i + 1) % 4);
    // The diagonal is about 141 long against 200 around a corner, and it also saves a step.
    linkboth(0, 2);
    kq_pathfind_buildway(graph);
    EXPECT_EQ(next(0, 2), 2);
    // From 1 to 3 the ways through 0 and through 2 are both 200 long. The loop linked 0 with 1
    // before 1 with 2, so node 0 comes first in node 1's links.
    EXPECT_EQ(next(1, 3), 0) << "equal visits and distances: the neighbour linked first";
    for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 4; ++b) EXPECT_EQ(next(a, b) >= 0, a != b) << a << " to " << b;
}

TEST_F(KqPathfindWay, RoutesOfAGridReachEveryNodeWithinItsSize)
{
    constexpr int side = 5;
    for (int i = 0; i < side * side; ++i) addnode(100.0f * (i % side), 0, 100.0f * (i / side), 20);
    for (int i = 0; i < side * side; ++i) {
        // The last column gets no link to the right: for i = 4, 4 % 5 + 1 is 5, and node 5 already
        // starts the next row.
        if (i % side + 1 < side) linkboth(i, i + 1);
        if (i + side < side * side) linkboth(i, i + side);
    }
    // Seeding before the build keeps the random numbers the same from run to run, so a failure can
    // be repeated.
    kq_sys_initrandom(7);
    kq_pathfind_buildway(graph);
    for (int a = 0; a < side * side; ++a)
        for (int b = 0; b < side * side; ++b) {
            if (a == b) continue;
            int steps = 0;
            // Follows the table one hop at a time. A route that goes round in circles is cut off
            // when steps reaches 26, one more than the 25 nodes, and the check below then fails.
            for (int at = a; at != b && at >= 0 && steps <= side * side; ++steps) at = next(at, b);
            EXPECT_LE(steps, side * side) << a << " to " << b << " never arrives";
        }
}

TEST_F(KqPathfindWay, TheSearchesAnswerTheNearestNode)
{
    // Negative y is up, so this node hangs 6 above the search point, nearer in 3D than the one 10
    // to the side.
    const int above = addnode(0, -6, 0, 1);
    const int across = addnode(10, 0, 0, 1);
    float radius = 0, distance = 0;
    EXPECT_EQ(kq_pathfind_findnode3d(graph, nullptr, 0, 0, 0, 0, &radius, &distance), above);
    EXPECT_EQ(distance, 6.0f);
    // Height counts twice in the 2D weighting: (2 x 6)^2 = 144 against 10^2 = 100, so the node to
    // the side wins although it is farther away in 3D.
    EXPECT_EQ(kq_pathfind_findnode2d(graph, nullptr, 0, 0, 0, 0, &radius, &distance), across)
        << "6 above weighs 144, 10 across 100";
    EXPECT_EQ(distance, 10.0f);
    kq_tpathfind* empty = kq_pathfind_new();
    // Non-zero values beforehand show that an empty graph also clears the radius and the distance.
    radius = distance = 5;
    EXPECT_EQ(kq_pathfind_findnode3d(empty, nullptr, 0, 0, 0, 0, &radius, &distance), -1);
    EXPECT_EQ((std::vector<float>{radius, distance}), (std::vector<float>{0, 0}));
    kq_pathfind_free(empty);
}

TEST_F(KqPathfindWay, TheOctreeFindsWhatTheScanFinds)
{
    // The seed is fixed, so the generator yields the same sequence in each run. Heights are
    // divided by 8, which spreads the nodes over 4000 units across but only 500 in height.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> coordinate(-2000, 2000), size(10, 80);
    for (int i = 0; i < 120; ++i) addnode(coordinate(random), coordinate(random) / 8, coordinate(random), size(random));
    // Scan answers first, then the same points over the octree.
    std::vector<std::array<float, 3>> points;
    for (int i = 0; i < 60; ++i) points.push_back({coordinate(random), coordinate(random) / 8, coordinate(random)});
    std::vector<int> scanned;
    // These searches must run before kq_pathfind_buildway, because the build makes the octree that
    // the later searches go through.
    for (const auto& p : points) {
        float radius = 0, distance = 0;
        scanned.push_back(kq_pathfind_findnode3d(graph, nullptr, p[0], p[1], p[2], 0, &radius, &distance));
    }
    kq_pathfind_buildway(graph);
    // With a single octree node there would be nothing to prune, and the comparison would prove
    // little.
    ASSERT_GT(graph->octree.nbnode, 1);
    for (size_t i = 0; i < points.size(); ++i) {
        const auto& p = points[i];
        float radius = 0, distance = 0;
        const int found = kq_pathfind_findnode3d(graph, nullptr, p[0], p[1], p[2], 0, &radius, &distance);
        // The scan may stop at a node holding the point before it meets a nearer one.
        const kq_tpathfindnode& s = graph->node[scanned[i]];
        // Measured afresh to the centre of the scanned node, so both answers are compared by the
        // same yardstick.
        const float scandistance = std::sqrt((s.x - p[0]) * (s.x - p[0]) + (s.y - p[1]) * (s.y - p[1]) +
                                             (s.z - p[2]) * (s.z - p[2]));
        EXPECT_LE(distance, scandistance) << i;
        EXPECT_EQ(radius, graph->node[found].radius) << i;
        // Checks the octree's answer against every node directly, independent of what the scan
        // returned.
        for (int n = 0; n < graph->nbnode; ++n) {
            const kq_tpathfindnode& node = graph->node[n];
            const float d = std::sqrt((node.x - p[0]) * (node.x - p[0]) + (node.y - p[1]) * (node.y - p[1]) +
                                      (node.z - p[2]) * (node.z - p[2]));
            // The loop also meets the found node itself, whose distance computed here may differ
            // from the returned one in the last digits; the factor forgives that rounding.
            EXPECT_GE(d, distance * 0.99999f) << "point " << i << ", node " << n << " is nearer";
        }
    }
}

TEST_F(KqPathfindWay, TheOctreeHoldsEachNodeOnce)
{
    // Nodes on an axis or a plane fit several equal children of a split.
    struct Case {
        // The first pair lies on the axes, the second has radii far larger than the distance
        // between the nodes, so their spheres overlap.
        float a[4], b[4];  // x, y, z, radius
    } cases[] = {{{10, 0, 0, 1}, {0, -6, 0, 2}}, {{1, 2, 3, 200}, {4, 5, 6, 75}}};
    for (const Case& c : cases) {
        for (const float* n : {c.a, c.b}) addnode(n[0], n[1], n[2], n[3]);
        kq_pathfind_buildway(graph);
        std::vector<int32_t> held;
        // Gathers the entries of all octree nodes, inner ones as well as leaves, since an entry
        // may be held at either.
        for (int32_t i = 0; i < graph->octree.nbnode; ++i)
            for (int32_t k = 0; k < graph->octree.node[i].nbinclude; ++k)
                held.push_back(graph->octree.node[i].include[k].index);
        std::sort(held.begin(), held.end());
        // The sorted list must match exactly: a node held twice would give 0, 0, 1 and a lost one
        // a single entry.
        EXPECT_EQ(held, (std::vector<int32_t>{0, 1})) << c.a[0];
        // Deletes from the highest index down, so index 0 is still valid for the second call and
        // the next case begins with an empty graph.
        kq_pathfind_deletenode(graph, 1);
        kq_pathfind_deletenode(graph, 0);
    }
}

TEST_F(KqPathfindWay, ANodeBehindAWallIsNeverReturned)
{
    addwall(15);
    const int behind = addnode(30, 0, 0, 8);
    const int visible = addnode(-50, 0, 0, 8);
    // The first pass searches without the octree, the second with it; both have to respect the
    // wall.
    for (bool built : {false, true}) {
        if (built) kq_pathfind_buildway(graph);
        float radius = 0, distance = 0;
        EXPECT_EQ(kq_pathfind_findnode3d(graph, world, 0, 0, 0, 1, &radius, &distance), visible) << built;
        EXPECT_EQ(kq_pathfind_findnode2d(graph, world, 0, 0, 0, 1, &radius, &distance), visible) << built;
        EXPECT_EQ(distance, 50.0f);
        // Without a world there is no line of sight to test, so the nearer node at 30 wins over
        // the one at -50.
        EXPECT_EQ(kq_pathfind_findnode3d(graph, nullptr, 0, 0, 0, 1, &radius, &distance), behind) << built;
        EXPECT_EQ(kq_pathfind_findnode3d(graph, world, 0, 0, 0, 2, &radius, &distance), behind)
            << "a mask the wall does not answer";
    }
}

} // namespace
