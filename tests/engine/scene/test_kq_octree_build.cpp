// The octree build: level count, where items land, duplicates, excludes and the build's reports.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "engine/core/kq_sys.h"
#include "engine/kernel/kq_plugin.h"
#include "tests/engine/scene/kq_octree_fixture.h"
#include "tests/support/kq_octreeref.h"
#include "tests/support/kq_printed.h"

namespace {

class KqOctreeBuild : public KqOctreeTest {
protected:
    // Cubes of half-size 100 / 2^k centred on the origin (items 4k), each with three plates across
    // the axes (items 4k + 1 to 4k + 3). A split takes the next cube into its centred cube and each
    // plate into a middle slab, so level k holds cube k and no item is taken twice.
    void nestedcubes(int count)
    {
        for (int k = 0; k < count; ++k) {
            const float e = 100.0f / static_cast<float>(1 << k);
            owner.boxes.push_back({0, 0, 0, e, e, e});
            owner.boxes.push_back({0, 0, 0, 0.125f, e, e});
            owner.boxes.push_back({0, 0, 0, e, 0.125f, e});
            owner.boxes.push_back({0, 0, 0, e, e, 0.125f});
        }
    }

    static int32_t level(const kq_toctree* octree, int32_t item) { return octree->node[holder(octree, item)].level; }
};

int consolemode(kq_tgelcontainer*, kq_tplugin*) { return 1; }

}  // namespace

TEST_F(KqOctreeBuild, SplitPassesCountHalvingsOfTheLargestSizeDownToTheDepth)
{
    nestedcubes(8);
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float x, size, depth;
        int32_t levels;  // 0: no tree, and the owner is never asked
    } cases[] = {
        {0, 100, 1, 7},   {0, 100, 0, 7},    {0, 100, -5, 7},  {0, 100, 50, 2}, {0, 1.0f, 1, 0},
        {0, 0.4f, 1, 0},  {0, 3.0f, 2, 0},   {0, 100, nan, 0}, {0, nan, 1, 0},  {0, 100, inf, 0},
        {inf, 100, 1, 0}, {0, 3e38f, 1e-44f, KQ_OCTREE_MAXLEVEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " " << c.size << " " << c.depth);
        owner.finds = 0;
        kq_toctree* octree = build(c.x, 0, 0, c.size, c.depth);
        if (c.levels == 0) {
            EXPECT_EQ(octree, nullptr);
            EXPECT_EQ(owner.finds, 0);
            continue;
        }
        ASSERT_NE(octree, nullptr);
        EXPECT_EQ(octree->nblevel, c.levels);
        kq_octree_free(octree);
    }
}

TEST_F(KqOctreeBuild, EachItemLivesInTheSmallestNodeThatTookIt)
{
    nestedcubes(8);
    kq_toctree* octree = build(0, 0, 0, 100);
    ASSERT_NE(octree, nullptr);
    EXPECT_EQ(octree->nblevel, 7);
    for (int32_t k = 0; k < 8; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(level(octree, 4 * k), k);
        // A plate goes down one level into a middle slab, never further.
        for (int32_t plate = 1; plate <= 3; ++plate) EXPECT_EQ(level(octree, 4 * k + plate), std::min(k + 1, 7));
    }
    // The cube chain: each cube node's first child is the centred cube, fitted to the next cube.
    const kq_toctreenode* node = &octree->node[0];
    EXPECT_EQ(node->sizex, 100.0f);
    for (int k = 1; k < 8; ++k) {
        ASSERT_GT(node->nbchild, 0);
        const kq_toctreenode* child = static_cast<const kq_toctreenode*>(node->child[0].pointer);
        EXPECT_EQ(child, &octree->node[node->child[0].index]);
        EXPECT_EQ(child->level, node->level + 1);
        EXPECT_EQ(std::vector<float>({child->posx, child->posy, child->posz, child->sizex}),
                  std::vector<float>({0, 0, 0, 100.0f / static_cast<float>(1 << k) + 0.5f}));
        EXPECT_FLOAT_EQ(child->radius, std::sqrt(3.0f) * child->sizex);
        node = child;
    }
    EXPECT_EQ(node->nbchild, 0);
    kq_octree_free(octree);
}

TEST_F(KqOctreeBuild, AChildNoSmallerThanItsParentGivesItsItemsBack)
{
    // At level 1, node {A, B}: its middle x slab takes the thin plate B alone. The slab is fitted to B;
    // it stays a node only when its half-size differs from its parent's by more than 0.5, which
    // A's x extent decides (difference a - 0.125).
    struct Case {
        float a;
        int32_t platelevel;
    } cases[] = {{0.5625f, 1}, {0.75f, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a);
        owner.boxes = {{16, 0, 0, c.a, 2, 2}, {16, 0, 0, 0.125f, 3, 3}, {-16, 0, 0, 0.125f, 3, 3}};
        kq_toctree* octree = build(0, 0, 0, 30);
        ASSERT_NE(octree, nullptr);
        EXPECT_EQ(items(octree->node[0]), std::vector<int32_t>{});
        EXPECT_EQ(level(octree, 0), 1);
        EXPECT_EQ(level(octree, 1), c.platelevel);
        EXPECT_EQ(octree->node[holder(octree, 0)].nbchild, c.platelevel - 1);
        EXPECT_EQ(level(octree, 2), 1);
        kq_octree_free(octree);
    }
}

TEST_F(KqOctreeBuild, AnItemOnACandidateBoundaryCountsAsInside)
{
    // Item 0 fills the (+,+,+) octant of the root exactly; item 1 only sets the root's size.
    owner.boxes = {{4, 4, 4, 4, 4, 4}, {-2, -2, -2, 6, 6, 6}};
    kq_toctree* octree = build(0, 0, 0, 10);
    ASSERT_NE(octree, nullptr);
    EXPECT_EQ(items(octree->node[0]), std::vector<int32_t>{1});
    ASSERT_GT(octree->node[0].nbchild, 0);
    const kq_toctreenode& octant = octree->node[octree->node[0].child[0].index];
    EXPECT_EQ(items(octant), std::vector<int32_t>{0});
    EXPECT_EQ(std::vector<float>({octant.posx, octant.sizex}), std::vector<float>({4, 4.5f}));
    kq_octree_free(octree);
}

TEST_F(KqOctreeBuild, OfEqualSiblingsTheFirstKeepsTheItem)
{
    // The point at (4, 4, 4) fits its octant and the three slabs over it: four children of the same
    // fitted box and the same answered radius. Flat and axis-aligned owners meet this at every
    // split, and the debug mode's check stopped the program on the item held four times.
    owner.boxes = {{4, 4, 4, 0.5f, 0.5f, 0.5f}, {-4, -4, -4, 0.5f, 0.5f, 0.5f}};
    kq_plugin_callbackinsert("kq_driver_isconsolemodecb", consolemode);
    kq_sys_setdebugmode(1);
    kq_toctree* octree = nullptr;
    const std::string printed = kq_printed([&] { octree = build(0, 0, 0, 10); });
    kq_sys_setdebugmode(0);
    EXPECT_EQ(printed.find("redondancies"), std::string::npos) << printed;
    ASSERT_NE(octree, nullptr);
    EXPECT_EQ(items(octree->node[0]), std::vector<int32_t>{});
    for (const int32_t item : {0, 1}) {
        const int32_t node = holder(octree, item);
        ASSERT_GT(node, 0) << item;
        // The octant, first of the candidates: its box is the item's, grown by the margin.
        const kq_toctreenode& octant = octree->node[node];
        EXPECT_EQ(std::vector<float>({octant.posx, octant.posy, octant.sizex}),
                  std::vector<float>({item == 0 ? 4.0f : -4.0f, item == 0 ? 4.0f : -4.0f, 1.0f}))
            << item;
    }
    EXPECT_EQ(octree->nbnode, 3);
    kq_octree_free(octree);
}

namespace {

// The box owner, except that item 1's answered radius in find mode is not a number.
void* notanumberradius(float* sizex, float* sizey, float* sizez, float* radius, int32_t* index, void* user, int mode,
                       float posx, float posy, float posz)
{
    void* item = KqBoxOwner::item(sizex, sizey, sizez, radius, index, user, mode, posx, posy, posz);
    if (item != nullptr && mode == KQ_OCTREE_FIND && sizex != nullptr && *index == 1)
        *radius = std::numeric_limits<float>::quiet_NaN();
    return item;
}

}  // namespace

TEST_F(KqOctreeBuild, AnItemAnsweredNotANumberAmongEqualSiblingsStaysWithTheParent)
{
    // Items 0 and 1 share one box: the candidates taking it are equal siblings of the same fitted
    // box for both, and item 1's answered radius equals none of theirs, not even its own.
    owner.boxes = {{4, 4, 4, 0.5f, 0.5f, 0.5f}, {4, 4, 4, 0.5f, 0.5f, 0.5f}, {-4, -4, -4, 0.5f, 0.5f, 0.5f}};
    kq_toctree* octree = kq_octree_new(notanumberradius, &owner, 0, 0, 0, 10, 10, 10, 1);
    ASSERT_NE(octree, nullptr);
    EXPECT_EQ(items(octree->node[0]), std::vector<int32_t>{1});
    const auto plain = kq_reference_octreenew(notanumberradius, &owner, 0, 0, 0, 10, 10, 10, 1);
    kq_reference_expectsametree(octree, plain);
    kq_octree_free(octree);
}

TEST_F(KqOctreeBuild, AnItemTheFittedBoxLosesIsReportedAndTheBuildGoesOn)
{
    // The owner states item 0's extents smaller than it measures it: its child's fitted box no
    // longer holds it.
    owner.boxes = {{4, 4, 4, 1, 1, 1}, {-4, -4, -4, 1, 1, 1}};
    kq_toctree* octree = nullptr;
    const std::string printed = kq_printed([&] {
        owner.extentscale = 0.25f;
        octree = build(0, 0, 0, 10);
    });
    EXPECT_NE(printed.find("kq_octree_new() error: Float imprecision detected!"), std::string::npos) << printed;
    ASSERT_NE(octree, nullptr);
    EXPECT_EQ(items(octree->node[0]), std::vector<int32_t>{});
    kq_octree_free(octree);
}

TEST_F(KqOctreeBuild, TheOwnersExcludedItemsBelongToNoNode)
{
    nestedcubes(2);
    owner.excluded = {2, 5};
    kq_toctree* octree = build(0, 0, 0, 100);
    ASSERT_NE(octree, nullptr);
    ASSERT_EQ(octree->nbexclude, 2);
    for (int k = 0; k < 2; ++k) {
        const int32_t index = k == 0 ? 2 : 5;
        EXPECT_EQ(octree->exclude[k].index, index);
        EXPECT_EQ(octree->exclude[k].pointer, &owner.boxes[static_cast<size_t>(index)]);
        EXPECT_EQ(holder(octree, index), -1);
    }
    kq_octree_free(octree);
}

TEST_F(KqOctreeBuild, ATreeOfOneNodeIsNoTree)
{
    // A lone item no candidate can hold: the root would be the only node.
    owner.boxes = {{0, 0, 0, 1, 1, 1}};
    EXPECT_EQ(build(0, 0, 0, 10), nullptr);
    owner.boxes.clear();
    EXPECT_EQ(build(0, 0, 0, 10), nullptr);
    EXPECT_EQ(kq_octree_new(nullptr, &owner, 0, 0, 0, 10, 10, 10, 1), nullptr);
}

// A lone item off the root's centre goes down into a child fitted to it, then stays there: that
// child's split finds every candidate holding it no smaller.
TEST_F(KqOctreeBuild, ALoneItemGoesDownOnceAsInThePlainForm)
{
    owner.boxes = {{3, 0, 0, 1, 1, 1}};
    kq_toctree* octree = build(0, 0, 0, 10);
    const auto plain = kq_reference_octreenew(KqBoxOwner::item, &owner, 0, 0, 0, 10, 10, 10, 1);
    EXPECT_EQ(octree != nullptr ? octree->nbnode : 0, 2);
    if (octree != nullptr && plain) kq_reference_expectsametree(octree, plain);
    kq_octree_free(octree);
}

// Random owners: boxes spread, clustered on split planes, repeated (equal siblings) and some far
// wider than the rest, some excluded or stating smaller extents than they measure, built at
// several depths by the engine and by the plain form that asks the owner about every item.
TEST_F(KqOctreeBuild, TheBuildMatchesThePlainFormOnRandomOwners)
{
    std::mt19937 random(80);
    auto uniform = [&](float low, float high) { return std::uniform_real_distribution<float>(low, high)(random); };
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        owner.boxes.clear();
        owner.excluded.clear();
        owner.extentscale = round % 6 == 5 ? 0.75f : 1.0f;
        const int count = 40 + round * 15;
        for (int i = 0; i < count; ++i) {
            KqBox box{uniform(-100, 100), uniform(-100, 100), uniform(-100, 100), uniform(0, 4), uniform(0, 4),
                      uniform(0, 4)};
            if (i % 7 == 3) box.x = std::round(box.x / 25) * 25;       // on a split plane
            if (i % 11 == 5) box.ex = box.ey = box.ez = uniform(20, 60);  // wide
            if (i % 13 == 6 && i > 0) box = owner.boxes[static_cast<size_t>(i - 1)];
            if (i % 17 == 9) owner.excluded.insert(i);
            owner.boxes.push_back(box);
        }
        const float depth = round % 3 == 0 ? 1.0f : round % 3 == 1 ? 4.0f : 0.3f;
        kq_toctree* engine = kq_octree_new(KqBoxOwner::item, &owner, 5, -3, 2, 90, 100, 110, depth);
        const auto plain = kq_reference_octreenew(KqBoxOwner::item, &owner, 5, -3, 2, 90, 100, 110, depth);
        ASSERT_NE(engine, nullptr);
        kq_reference_expectsametree(engine, plain);
        kq_octree_free(engine);
        }
}
