// Waypoint graphs in files: the bytes written, a save read back with its route table and octree,
// the older layouts, and damaged chunks refused whole.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/level/kq_pathfind.h"
#include "tests/engine/level/kq_pathfind_fixture.h"

namespace {

using KqPathfindFile = KqPathfindTest;
using Rows = std::vector<std::pair<std::string, int>>;

// Three nodes as stored: 0 and 1 linked both ways, 2 linked to 0.
std::vector<KqLegacyNode> threenodes()
{
    // The fields run name, index, id, x, y, z, radius, sector, then the links as pairs of target
    // and radius, then the routes, which are empty here.
    return {{"first", 0, 4, 1, 2, 3, 50, 6, {{1, 5.0f}}, {}},
            {"second", 1, 5, 100, 0, 0, 20, 0, {{0, 5.0f}}, {}},
            {"third", 2, 6, 0, 0, 100, 30, 0, {{0, 7.5f}}, {}}};
}

TEST_F(KqPathfindFile, TheWriterStoresEveryFieldInItsPlace)
{
    // The expected side sets no name, so this has to match the name that KqLegacyPathfind starts
    // with.
    kq_pathfind_setname(graph, "graph");
    graph->flag = 0x40;
    for (const KqLegacyNode& n : threenodes()) {
        const int i = addnode(n.x, n.y, n.z, n.radius);
        kq_pathfind_setnodename(graph, i, n.name.c_str());
        kq_pathfind_setnodeid(graph, i, n.id);
    }
    // Only the first stored node has a sector other than zero, so one assignment is enough to
    // match threenodes().
    graph->node[0].sector = 6;
    // Targets and radii repeat those in threenodes(). The comparison is byte for byte, so a change
    // to either place must be made in both.
    kq_pathfind_linknode(graph, 0, 1, 5.0f);
    kq_pathfind_linknode(graph, 1, 0, 5.0f);
    kq_pathfind_linknode(graph, 2, 0, 7.5f);
    KqLegacyPathfind expected;
    expected.flag = 0x40;
    expected.nodes = threenodes();
    EXPECT_EQ(written(graph), expected.bytes());
    // A null graph still writes a PATH chunk, only with nothing in it.
    EXPECT_EQ(written(nullptr), kq_chunckbytes("PATH", ""));
}

TEST_F(KqPathfindFile, ASavedGraphComesBackWithItsRoutesAndOctree)
{
    kq_pathfind_setname(graph, "Patrol");
    for (int i = 0; i < 5; ++i) addnode(100.0f * i, 0, 20.0f * i, 30);
    for (int i = 0; i + 1 < 5; ++i) linkboth(i, i + 1, 8);
    kq_pathfind_buildway(graph);
    ASSERT_GT(graph->octree.nbnode, 0);
    kq_filememory_directcreate("g.pth");
    ASSERT_EQ(kq_pathfind_save(graph, "g.pth"), 0);
    kq_tpathfind* loaded = kq_pathfind_load("g.pth");
    kq_filememory_uninstall("g.pth");
    ASSERT_NE(loaded, nullptr);
    EXPECT_STREQ(kq_pathfind_getname(loaded), "Patrol");
    EXPECT_EQ(links(loaded), links(graph));
    // Writing the loaded graph again and comparing the bytes covers the stored fields that have no
    // check of their own here, routes included.
    EXPECT_EQ(written(loaded), written(graph));
    EXPECT_EQ(loaded->octree.nbnode, graph->octree.nbnode);
    float radius = 0, distance = 0;
    // Node 3 stands at (300, 0, 60), 5 away from the point. Finding it, with its own radius of 30,
    // shows that the octree read back leads to the loaded nodes.
    EXPECT_EQ(kq_pathfind_findnode3d(loaded, nullptr, 305, 0, 60, 0, &radius, &distance), 3);
    EXPECT_EQ(radius, 30.0f);
    kq_pathfind_free(loaded);
}

TEST_F(KqPathfindFile, OlderLayoutsAreRead)
{
    // The version selects the layout that is written and read. The two 256 rows differ only in the
    // flag, which decides whether the reader rebuilds the route table.
    struct Case {
        int version;
        int flag;
        std::vector<int> indices;  // after reading
        bool built;
    } cases[] = {
        {6226, 0, {9, 9, 9}, false},  // fixed 512-byte names; indices as stored
        {2051, 0, {9, 9, 9}, false},  // 256-byte node names
        {258, 0, {9, 9, 9}, false},
        {257, 0, {0, 1, 2}, false},   // no index fields: numbered on reading
        {256, 1, {0, 1, 2}, true},    // no octree stored: the table is built again
        {256, 0, {0, 1, 2}, false},
    };
    for (const Case& c : cases) {
        KqLegacyPathfind legacy;
        legacy.version = c.version;
        legacy.flag = c.flag;
        legacy.nodes = threenodes();
        // No node of three can stand at 9, so the value tells the two cases apart afterwards: a 9
        // was taken from the file, while 0, 1, 2 were assigned by the reader.
        for (KqLegacyNode& n : legacy.nodes) n.index = 9;  // read as stored from 258 on
        kq_tpathfind* loaded = read(legacy.bytes());
        ASSERT_NE(loaded, nullptr) << c.version;
        EXPECT_STREQ(kq_pathfind_getname(loaded), "graph") << c.version;
        EXPECT_STREQ(kq_pathfind_getnodename(loaded, 2), "third") << c.version;
        EXPECT_EQ(kq_pathfind_getnodeid(loaded, 1), 5) << c.version;
        EXPECT_EQ(loaded->node[0].sector, 6) << c.version;
        EXPECT_EQ(links(loaded), (std::vector<std::string>{"0>1", "1>0", "2>0"})) << c.version;
        std::vector<int> indices;
        for (int n = 0; n < loaded->nbnode; ++n) indices.push_back(loaded->node[n].index);
        EXPECT_EQ(indices, c.indices) << c.version;
        EXPECT_EQ((loaded->flag & KQ_PATHFIND_WAYPRESENT) != 0, c.built) << c.version;
        // A built table has one entry per node of the graph, reachable or not. Node 0 has 3 even
        // though no link leads to node 2.
        EXPECT_EQ(loaded->node[0].nbway, c.built ? 3 : 0) << c.version;
        kq_pathfind_free(loaded);
    }
}

// A node with a short name and no links or routes takes the fewest bytes a node can: the reader's
// size check must still let it through, in every layout and from the writer's own output.
TEST_F(KqPathfindFile, ANodeOfTheFewestBytesIsRead)
{
    // Versions 2051 and 6226 are each tried together with the number right after them, so that the
    // size check is exercised on both sides of those limits.
    for (const int version : {257, 2051, 2052, 6226, 6227, 6400}) {
        KqLegacyPathfind legacy;
        legacy.version = version;
        legacy.nodes = {{"a", 0, 1, 1, 2, 3, 40, 0, {}, {}}};
        kq_tpathfind* loaded = read(legacy.bytes());
        ASSERT_NE(loaded, nullptr) << version;
        EXPECT_STREQ(kq_pathfind_getnodename(loaded, 0), "a") << version;
        EXPECT_EQ(kq_pathfind_getnoderadius(loaded, 0), 40.0f) << version;
        kq_pathfind_free(loaded);
    }
    // The same smallest node, this time through the current writer. Reading it and writing it
    // again must give identical bytes.
    kq_pathfind_setnodename(graph, addnode(5, 6, 7), "a");
    kq_tpathfind* loaded = read(written(graph));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(written(loaded), written(graph));
    kq_pathfind_free(loaded);
}

TEST_F(KqPathfindFile, ANegativeRadiusReadsAsTheDefault)
{
    KqLegacyPathfind legacy;
    legacy.nodes = threenodes();
    // Only the middle node is spoiled. It must come back with 200, the radius a first new node
    // gets, while its neighbour keeps the stored 30.
    legacy.nodes[1].radius = -5.0f;
    kq_tpathfind* loaded = read(legacy.bytes());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(kq_pathfind_getnoderadius(loaded, 1), 200.0f);
    EXPECT_EQ(kq_pathfind_getnoderadius(loaded, 2), 30.0f);
    kq_pathfind_free(loaded);
}

TEST_F(KqPathfindFile, MissingAndDamagedChunksAreRefusedWhole)
{
    // The number that accompanies the text of each reported row.
    const int red = 0x8000;
    const Rows damaged{{"kq_pathfind_loadchunck() error: [NODE] damaged in [PATH]!", red}};
    // Each row spoils one thing in an otherwise good graph. Empty rows mean that the chunk is
    // refused without a report, as happens when VERS is missing. The two counts are patched into
    // the finished bytes, and -1 leaves them as they are.
    struct Case {
        const char* what;
        void (*damage)(KqLegacyPathfind&);
        Rows rows;
        int nodecount = -1;  // stored in place of the true ones
        int linkcount = -1;  // of the first node
    } cases[] = {
        {"no VERS", [](KqLegacyPathfind& g) { g.version = 0; }, {}},
        {"no NODE", [](KqLegacyPathfind& g) { g.hasnode = false; },
         {{"kq_pathfind_loadchunck() error: [NODE] not found in [PATH]!", red}}},
        {"link target past the nodes", [](KqLegacyPathfind& g) { g.nodes[2].links[0].first = 3; }, damaged},
        {"negative link target", [](KqLegacyPathfind& g) { g.nodes[0].links[0].first = -1; }, damaged},
        {"route next past the nodes",
         [](KqLegacyPathfind& g) {
             // Three entries for each node match the node count, so the length check is satisfied
             // and the next node 7 is what remains to be refused.
             for (KqLegacyNode& n : g.nodes) n.ways.assign(3, {-1, 0, 0});
             g.nodes[1].ways[2] = {7, 1, 1};
         },
         damaged},
        {"route count neither 0 nor the nodes", [](KqLegacyPathfind& g) { g.nodes[0].ways.assign(2, {-1, 0, 0}); },
         damaged},
        {"node count beyond the bytes", [](KqLegacyPathfind& g) { g.nodes.resize(1), g.nodes[0].links.clear(); },
         {{"in.pth damaged: a count of 1000 records, 47 bytes there!", red}, damaged[0]}, 1000},
        {"link count beyond the bytes", [](KqLegacyPathfind& g) { g.nodes.resize(1), g.nodes[0].links.clear(); },
         {{"in.pth damaged: a count of 500 records, 4 bytes there!", red}, damaged[0]}, -1, 500},
    };
    for (const Case& c : cases) {
        KqLegacyPathfind legacy;
        legacy.nodes = threenodes();
        c.damage(legacy);
        std::string bytes = legacy.bytes();
        // The 8 skips the chunk's tag and size, so count is the offset of the node count. In the
        // case without NODE the search fails and the offset is meaningless, but that row patches
        // neither count, so it goes unused.
        const size_t count = bytes.find("NODE") + 8;
        // With one unlinked node left, 47 bytes follow this count: 11 of packed name, 28 up to the
        // sector, 4 of link count and 4 of route count. Those last 4 are also what the link count
        // case finds behind it.
        if (c.nodecount >= 0) bytes.replace(count, 4, kq_chunckint(c.nodecount));
        // The first node's link count, after its packed name, index, id, four floats and sector.
        if (c.linkcount >= 0)
            bytes.replace(count + 4 + kq_chunckpacked("first").size() + 28, 4, kq_chunckint(c.linkcount));
        Rows rows;
        EXPECT_EQ(read(bytes, &rows), nullptr) << c.what;
        // Comparing the whole list also catches a report too many or in the wrong order: the count
        // message comes before the one about the chunk.
        EXPECT_EQ(rows, c.rows) << c.what;
    }
    Rows rows;
    // A well-formed chunk with another tag is reported as a missing PATH, and input with no bytes
    // at all gives null too.
    EXPECT_EQ(read(kq_chunckbytes("GRPH", ""), &rows), nullptr);
    EXPECT_EQ(rows, (Rows{{"kq_pathfind_loadchunck() error: [PATH] not found!", red}}));
    EXPECT_EQ(read(""), nullptr);
}

TEST_F(KqPathfindFile, AnOctreeNamingNodesTheGraphLacksIsRefused)
{
    for (int i = 0; i < 4; ++i) addnode(300.0f * i, 0, 0, 40);
    for (int i = 0; i + 1 < 4; ++i) linkboth(i, i + 1);
    kq_pathfind_buildway(graph);
    const std::string bytes = written(graph);
    // The control: the unchanged bytes must load, or the refusal below would prove nothing about
    // the octree. The free needs no check since it accepts null.
    kq_tpathfind* sound = read(bytes);
    EXPECT_NE(sound, nullptr) << "as written";
    kq_pathfind_free(sound);
    // One node fewer, the same octree: its items name node 3.
    kq_pathfind_deletenode(graph, 3);
    // Deleting the node dropped the table, so it is built again for the three that remain. That
    // leaves the octree swapped in below as the only part that doesn't fit.
    kq_pathfind_buildway(graph);
    // Cutting 8 bytes removes the tag and size of the outer PATH chunk, leaving its child chunks
    // to be split.
    const auto parts = kq_chunckchildren(written(graph).substr(8));
    const auto whole = kq_chunckchildren(bytes.substr(8));
    std::string content;
    for (const KqChunck& part : parts) {
        if (part.tag == "OTRE") continue;
        content += kq_chunckbytes(part.tag.c_str(), part.payload);
    }
    // The octree from the four-node graph goes in behind the chunks of the smaller graph, whose
    // own octree was left out above.
    for (const KqChunck& part : whole)
        if (part.tag == "OTRE") content += kq_chunckbytes("OTRE", part.payload);
    Rows rows;
    EXPECT_EQ(read(kq_chunckbytes("PATH", content), &rows), nullptr);
    EXPECT_EQ(rows, (Rows{{"kq_pathfind_loadchunck() error: [OTRE] damaged in [PATH]!", 0x8000}}));
}

TEST_F(KqPathfindFile, AFailedSaveIsReported)
{
    addnode(0, 0, 0);
    // Starts at 0, the value of a successful save, so the -1 has to come from the call. The lambda
    // writes it by reference because consolerows returns the rows.
    int result = 0;
    const Rows rows = consolerows([&] { result = kq_pathfind_save(graph, "/no/such/dir/g.pth"); });
    EXPECT_EQ(result, -1);
    EXPECT_EQ(rows, (Rows{{"kq_pathfind_save() error: /no/such/dir/g.pth not saved!", 0x8000}}));
}

} // namespace
