// The "OTRE" chunk: its bytes in both node layouts, round trips, and damaged chunks refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/files/kq_chunckbytes.h"
#include "tests/engine/scene/kq_octree_fixture.h"
#include "tests/support/kq_printed.h"

namespace {

// Writes an octree file by hand as bytes and holds it against what the engine saves and loads.
// KqTreeBytes and storedtree describe the same two-node tree, one as bytes and one in memory, so a
// change to one needs the same change in the other. savedbytes and loadbytes go through a memory
// file, and stored flattens a tree into a list so that built, loaded and copied trees compare by
// value. A file keeps indices and no pointers, so a loaded tree needs kq_octree_updatepointer
// before its links can be followed. The damage test swaps pieces of the bytes and expects a null
// tree.
std::string ints(std::initializer_list<int> values) { return kq_chunckints(values); }
std::string floats(std::initializer_list<float> values) { return kq_chunckfloats(values); }

// The pieces of a stored tree, each replaceable by a damaged one.
struct KqTreeBytes {
    // From 6224 on, a node record has three half-sizes; 6400 selects that layout.
    std::string version = kq_chunckbytes("VERS", ints({6400}));
    std::string levels = kq_chunckbytes("LEVL", ints({2}));
    // Kept apart from the records so that a case can state a count the records don't match.
    std::string nodecount = ints({2});
    // Level 0, then position 1, 2, 3, half-sizes 4, 5, 6 and radius 7. The last integers are one
    // child and two items, followed by child index 1 and items 8 and 9.
    std::string root = ints({0}) + floats({1, 2, 3, 4, 5, 6, 7}) + ints({1, 2, 1, 8, 9});
    // Level 1 with no children and one item, so the only index after the counts is item 3.
    std::string child = ints({1}) + floats({-1, -2, -3, 0.5f, 0.25f, 0.125f, 0.75f}) + ints({0, 1, 3});
    // The count comes first, then that many item indices: one exclude, item 11.
    std::string excludes = kq_chunckbytes("EXCL", ints({1, 11}));

    std::string nodes() const { return kq_chunckbytes("NODE", nodecount + root + child); }
    std::string bytes() const { return kq_chunckbytes("OTRE", version + levels + nodes() + excludes); }
};

class KqOctreeFile : public KqOctreeTest {
protected:
    static std::string savedbytes(kq_toctree* octree)
    {
        // The memory file must exist before the save and stay installed until its bytes have been
        // read into the string.
        kq_filememory_directcreate("tree.otr");
        kq_octree_save(octree, "tree.otr");
        std::string bytes = kq_memoryfilebytes("tree.otr");
        kq_filememory_uninstall("tree.otr");
        return bytes;
    }

    static kq_toctree* loadbytes(const std::string& bytes)
    {
        kq_filememory_directinstall("in.otr", bytes.data(), static_cast<int>(bytes.size()));
        kq_toctree* octree = kq_octree_load("in.otr");
        // Uninstalled after each load so that the name is free for the next one; the damage test
        // loads many times in a row.
        kq_filememory_uninstall("in.otr");
        return octree;
    }

    // The tree of KqTreeBytes, made in memory.
    static kq_toctree* storedtree()
    {
        kq_toctree* octree = kq_octree_alloc();
        octree->nblevel = 2;
        // addnode takes the level, posx, children and items; the remaining fields are set by hand
        // below. The fractions are exact in binary, so they can be compared without a tolerance.
        addnode(octree, 0, 1, {1}, {8, 9});
        addnode(octree, 1, -1, {}, {3});
        kq_toctreenode& root = octree->node[0];
        root.posy = 2, root.posz = 3, root.sizex = 4, root.sizey = 5, root.sizez = 6, root.radius = 7;
        kq_toctreenode& child = octree->node[1];
        child.posy = -2, child.posz = -3, child.sizex = 0.5f, child.sizey = 0.25f, child.sizez = 0.125f;
        child.radius = 0.75f;
        kq_octree_appendlink(&octree->nbexclude, &octree->exclude, 11, nullptr);
        return octree;
    }

    // Everything a file keeps of a tree, as one comparable list.
    static std::vector<double> stored(const kq_toctree* octree)
    {
        // The counts go in ahead of the indices, so lists of different lengths can't pass for each
        // other. Widening to double is exact, which makes the comparison exact too. Flags and
        // pointers are left out because a file doesn't keep them.
        std::vector<double> values = {double(octree->nblevel), double(octree->nbnode), double(octree->nbexclude)};
        for (int32_t i = 0; i < octree->nbnode; ++i) {
            const kq_toctreenode& n = octree->node[i];
            values.insert(values.end(), {double(n.level), n.posx, n.posy, n.posz, n.sizex, n.sizey, n.sizez, n.radius,
                                         double(n.nbchild), double(n.nbinclude)});
            for (int32_t k = 0; k < n.nbchild; ++k) values.push_back(n.child[k].index);
            for (int32_t k = 0; k < n.nbinclude; ++k) values.push_back(n.include[k].index);
        }
        for (int32_t k = 0; k < octree->nbexclude; ++k) values.push_back(octree->exclude[k].index);
        return values;
    }

    static bool pointerless(const kq_toctree* octree)
    {
        for (int32_t i = 0; i < octree->nbnode; ++i) {
            const kq_toctreenode& n = octree->node[i];
            for (int32_t k = 0; k < n.nbchild; ++k)
                if (n.child[k].pointer != nullptr) return false;
            for (int32_t k = 0; k < n.nbinclude; ++k)
                if (n.include[k].pointer != nullptr || n.flags != 0) return false;
        }
        return true;
    }
};

}  // namespace

TEST_F(KqOctreeFile, NodeRecordsKeepTheirLayout)
{
    kq_toctree* octree = storedtree();
    octree->node[1].flags = KQ_OCTREE_NODESKIP;  // never stored
    // Child pointers are set as well, to show that neither they nor the flag alter the saved
    // bytes.
    kq_octree_linkchildren(octree);
    EXPECT_EQ(savedbytes(octree), KqTreeBytes{}.bytes());

    kq_toctree* loaded = loadbytes(KqTreeBytes{}.bytes());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(stored(loaded), stored(octree));
    EXPECT_TRUE(pointerless(loaded));
    EXPECT_EQ(kq_octree_getparentclass(loaded), nullptr);
    kq_octree_free(loaded);
    kq_octree_free(octree);
}

TEST_F(KqOctreeFile, BeforeVersion6224ANodeKeepsOneHalfSize)
{
    KqTreeBytes old;
    old.version = kq_chunckbytes("VERS", ints({6223}));
    // Five floats instead of seven: position 1, 2, 3, the single half-size 4, then radius 7. Read
    // in the newer layout, the counts would be taken for floats.
    old.root = ints({0}) + floats({1, 2, 3, 4, 7}) + ints({1, 2, 1, 8, 9});
    old.child = ints({1}) + floats({-1, -2, -3, 0.5f, 0.75f}) + ints({0, 1, 3});
    kq_toctree* loaded = loadbytes(old.bytes());
    ASSERT_NE(loaded, nullptr);
    kq_toctree* expected = storedtree();
    // The loader repeats the single half-size on the other two axes: 4 for the root, 0.5 for the
    // child.
    expected->node[0].sizey = expected->node[0].sizez = 4;
    expected->node[1].sizey = expected->node[1].sizez = 0.5f;
    EXPECT_EQ(stored(loaded), stored(expected));
    kq_octree_free(expected);
    kq_octree_free(loaded);
}

TEST_F(KqOctreeFile, SaveLoadAndCopyGiveTheSameTree)
{
    // Three nested cubes, each followed by a thin plate across x, give items 0 to 5. Excluding
    // item 1, the largest cube's plate, puts an entry in the exclude list too.
    const float e[] = {100, 50, 25};
    for (float size : e) {
        owner.boxes.push_back({0, 0, 0, size, size, size});
        owner.boxes.push_back({0, 0, 0, 0.125f, size, size});
    }
    owner.excluded = {1};
    kq_toctree* octree = build(0, 0, 0, 100);
    ASSERT_NE(octree, nullptr);
    ASSERT_GT(octree->nbnode, 2);
    ASSERT_EQ(octree->nbexclude, 1);

    kq_toctree* loaded = loadbytes(savedbytes(octree));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(stored(loaded), stored(octree));
    EXPECT_TRUE(pointerless(loaded));
    kq_octree_updatepointer(loaded, KqBoxOwner::pointer, &owner);
    // The build already took its pointers from the owner, so after the fix-up the loaded tree must
    // lead to the same box.
    EXPECT_EQ(loaded->node[1].include[0].pointer, octree->node[1].include[0].pointer);
    EXPECT_EQ(loaded->exclude[0].pointer, &owner.boxes[1]);

    kq_toctree* copy = kq_octree_copy(loaded);
    EXPECT_EQ(stored(copy), stored(octree));
    EXPECT_EQ(savedbytes(copy), savedbytes(octree));
    kq_octree_free(copy);
    kq_octree_free(loaded);
    kq_octree_free(octree);
}

TEST_F(KqOctreeFile, ANullOctreeIsAnEmptyChunkThatLoadsAsNull)
{
    EXPECT_EQ(savedbytes(nullptr), kq_chunckbytes("OTRE", ""));
    // An empty chunk is a valid way to store no tree, so loading it prints nothing, unlike the
    // foreign chunk below.
    EXPECT_EQ(kq_printed([&] { EXPECT_EQ(loadbytes(kq_chunckbytes("OTRE", "")), nullptr); }), "");
    EXPECT_EQ(loadbytes(""), nullptr);
    const std::string printed = kq_printed([&] { EXPECT_EQ(loadbytes(kq_chunckbytes("TREE", ints({1}))), nullptr); });
    EXPECT_NE(printed.find("kq_octree_loadchunck() error: [OTRE] not found!"), std::string::npos) << printed;
}

TEST_F(KqOctreeFile, DamagedChunksAreRefusedWhole)
{
    // A level 1 node up to its radius. Each case that uses it appends its own counts and indices:
    // 1, 0, 2 means one child, no items and child index 2, which is past nodes 0 and 1.
    const std::string record = ints({1}) + floats({0, 0, 0, 1, 1, 1, 1});
    struct Case {
        const char* what;
        // A plain function pointer takes only lambdas without captures, so the record is handed in
        // as an argument.
        void (*damage)(KqTreeBytes&, const std::string&);
    } cases[] = {
        {"no version", [](KqTreeBytes& t, const std::string&) { t.version.clear(); }},
        {"version below 256", [](KqTreeBytes& t, const std::string&) { t.version = kq_chunckbytes("VERS", ints({255})); }},
        {"no level count", [](KqTreeBytes& t, const std::string&) { t.levels.clear(); }},
        {"no excludes", [](KqTreeBytes& t, const std::string&) { t.excludes.clear(); }},
        {"more nodes than bytes", [](KqTreeBytes& t, const std::string&) { t.nodecount = ints({3}); }},
        {"negative node count", [](KqTreeBytes& t, const std::string&) { t.nodecount = ints({-1}); }},
        {"more children than bytes", [](KqTreeBytes& t, const std::string& r) { t.child = r + ints({2, 0}); }},
        {"negative item count", [](KqTreeBytes& t, const std::string& r) { t.child = r + ints({0, -1}); }},
        {"more excludes than bytes",
         [](KqTreeBytes& t, const std::string&) { t.excludes = kq_chunckbytes("EXCL", ints({2, 11})); }},
        {"child index past the nodes", [](KqTreeBytes& t, const std::string& r) { t.child = r + ints({1, 0, 2}); }},
        {"negative child index", [](KqTreeBytes& t, const std::string& r) { t.child = r + ints({1, 0, -1}); }},
        {"child linking back to the root", [](KqTreeBytes& t, const std::string& r) { t.child = r + ints({1, 0, 0}); }},
        {"node reached twice",
         [](KqTreeBytes& t, const std::string&) {
             // Two children and no items, both children being node 1. The index is in range, so
             // only the repetition is wrong.
             t.root = ints({0}) + floats({1, 2, 3, 4, 5, 6, 7}) + ints({2, 0, 1, 1});
         }},
        {"node linking to itself", [](KqTreeBytes& t, const std::string& r) { t.child = r + ints({1, 0, 1}); }},
        {"child two levels down",
         [](KqTreeBytes& t, const std::string&) {
             t.child = ints({2}) + floats({0, 0, 0, 1, 1, 1, 1}) + ints({0, 0});
             // Raised to 3 so that the child's level 2 stays below the count and the skipped level
             // is the fault under test.
             t.levels = kq_chunckbytes("LEVL", ints({3}));
         }},
        {"node below the level count",
         [](KqTreeBytes& t, const std::string&) { t.levels = kq_chunckbytes("LEVL", ints({0})); }},
        {"level count above 256",
         [](KqTreeBytes& t, const std::string&) { t.levels = kq_chunckbytes("LEVL", ints({257})); }},
    };
    // The pieces must load when left alone; otherwise the refusals below would prove nothing about
    // the damage.
    kq_toctree* undamaged = loadbytes(KqTreeBytes{}.bytes());
    ASSERT_NE(undamaged, nullptr);
    kq_octree_free(undamaged);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each case so that damage doesn't carry over.
        KqTreeBytes tree;
        c.damage(tree, record);
        EXPECT_EQ(loadbytes(tree.bytes()), nullptr);
    }
    KqTreeBytes tree;
    // Clearing the node pieces would still leave a NODE chunk around them, so this chunk is put
    // together without nodes().
    EXPECT_EQ(loadbytes(kq_chunckbytes("OTRE", tree.version + tree.levels + tree.excludes)), nullptr) << "no nodes";
    // Whatever the file loses from its end, the chunk is incomplete.
    const std::string whole = tree.bytes();
    // Tries each shorter length from 1 up, so the cuts fall inside headers, counts and records
    // alike. Capturing keeps the loader's messages out of the test output; they aren't checked.
    kq_printed([&] {
        for (size_t size = 1; size < whole.size(); ++size) EXPECT_EQ(loadbytes(whole.substr(0, size)), nullptr) << size;
    });
}
