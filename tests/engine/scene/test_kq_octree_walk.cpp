// The octree walk: what is offered to the visit callback, in which order, with which geometry,
// and what the walk returns.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/engine/scene/kq_octree_fixture.h"

namespace {

// Logs every visit ("n1" for a node test of the node at x = 1, "i3" for item 3) and answers from
// its tables (0 when absent).
struct KqVisitor {
    const KqBoxOwner* owner;
    std::map<int, int> nodeanswer;  // by the node's x
    std::map<int, int> itemanswer;  // by the item's index
    std::vector<std::string> log;
    std::vector<std::vector<float>> geometry;

    static int visit(void* item, void* user, float posx, float posy, float posz, float sizex, float sizey, float sizez,
                     float radius)
    {
        auto* self = static_cast<KqVisitor*>(user);
        self->geometry.push_back({posx, posy, posz, sizex, sizey, sizez, radius});
        if (item == nullptr) {
            const int x = static_cast<int>(posx);
            self->log.push_back("n" + std::to_string(x));
            return self->nodeanswer.count(x) ? self->nodeanswer[x] : 0;
        }
        const int index = self->owner->indexof(item);
        self->log.push_back("i" + std::to_string(index));
        return self->itemanswer.count(index) ? self->itemanswer[index] : 0;
    }
};

using Log = std::vector<std::string>;

class KqOctreeWalk : public KqOctreeTest {
protected:
    KqVisitor visitor{&owner, {}, {}, {}, {}};

    int walk(kq_toctree* octree) { return kq_octree_test(octree, KqVisitor::visit, &visitor); }
};

}  // namespace

TEST_F(KqOctreeWalk, NodeAnswersLookInsideTakeWholeOrSkip)
{
    struct Case {
        std::map<int, int> nodeanswer;
        uint32_t skipped;  // node whose skip bit is set, 0 for none
        Log expected;
    } cases[] = {
        {{}, 0, {"i0", "n1", "i1", "n3", "i3", "n2", "i2"}},
        // Taken whole: its subtree's items, no node test below it.
        {{{1, 1}}, 0, {"i0", "n1", "i1", "i3", "n2", "i2"}},
        {{{1, 2}}, 0, {"i0", "n1", "n2", "i2"}},
        {{{1, -1}}, 0, {"i0", "n1", "n2", "i2"}},
        // The root's items come whatever the node answers.
        {{{1, -1}, {2, -1}}, 0, {"i0", "n1", "n2"}},
        // A skipped node is neither tested nor walked, in either mode.
        {{}, 3, {"i0", "n1", "i1", "n2", "i2"}},
        {{{1, 1}}, 3, {"i0", "n1", "i1", "n2", "i2"}},
        {{}, 1, {"i0", "n2", "i2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.expected));
        kq_toctree* octree = smalltree();
        if (c.skipped != 0) octree->node[c.skipped].flags = KQ_OCTREE_NODESKIP;
        visitor.nodeanswer = c.nodeanswer;
        visitor.log.clear();
        EXPECT_EQ(walk(octree), 0);
        EXPECT_EQ(visitor.log, c.expected);
        kq_octree_free(octree);
    }
}

TEST_F(KqOctreeWalk, ItemsComeWithTheirOwnNodesGeometry)
{
    kq_toctree* octree = smalltree();
    octree->node[0].flags = KQ_OCTREE_NODESKIP;  // the root's flags are never read
    visitor.nodeanswer = {{1, 1}};
    walk(octree);
    ASSERT_EQ(visitor.log, (Log{"i0", "n1", "i1", "i3", "n2", "i2"}));
    EXPECT_EQ(visitor.geometry[0], (std::vector<float>{0, 0, 0, 1, 2, 3, 4}));
    EXPECT_EQ(visitor.geometry[1], (std::vector<float>{1, 0, 0, 2, 2, 3, 5}));
    EXPECT_EQ(visitor.geometry[3], (std::vector<float>{3, 0, 0, 4, 2, 3, 7}));
    kq_octree_free(octree);
}

TEST_F(KqOctreeWalk, AnItemAnswerStopsTheWalk)
{
    kq_toctree* octree = smalltree();
    for (int answer : {5, -3}) {
        visitor.itemanswer = {{3, answer}};
        visitor.log.clear();
        EXPECT_EQ(walk(octree), -1);
        EXPECT_EQ(visitor.log, (Log{"i0", "n1", "i1", "n3", "i3"}));
    }
    visitor.nodeanswer = {{1, 1}};
    visitor.log.clear();
    EXPECT_EQ(walk(octree), -1);
    EXPECT_EQ(visitor.log, (Log{"i0", "n1", "i1", "i3"}));
    kq_octree_free(octree);
}

TEST_F(KqOctreeWalk, ExcludedItemsComeFirstAndTheirAnswerIsReturned)
{
    kq_toctree* octree = smalltree();
    kq_octree_appendlink(&octree->nbexclude, &octree->exclude, 4, &owner.boxes[4]);
    EXPECT_EQ(walk(octree), 0);
    EXPECT_EQ(visitor.log.front(), "i4");
    EXPECT_EQ(visitor.geometry.front(), (std::vector<float>{0, 0, 0, -1, -1, -1, -1}));

    visitor.itemanswer = {{4, 7}};
    visitor.log.clear();
    EXPECT_EQ(walk(octree), 7);
    EXPECT_EQ(visitor.log, Log{"i4"});
    kq_octree_free(octree);
}

TEST_F(KqOctreeWalk, ItemsWithoutPointerAndTreesWithoutNodesOfferNothing)
{
    kq_toctree* octree = smalltree();
    octree->node[1].include[0].pointer = nullptr;
    kq_octree_appendlink(&octree->nbexclude, &octree->exclude, 4, nullptr);
    walk(octree);
    EXPECT_EQ(visitor.log, (Log{"i0", "n1", "n3", "i3", "n2", "i2"}));

    kq_octree_deleteall(octree);
    kq_octree_appendlink(&octree->nbexclude, &octree->exclude, 4, &owner.boxes[4]);
    visitor.log.clear();
    EXPECT_EQ(walk(octree), 0);
    EXPECT_EQ(visitor.log, Log{});
    kq_octree_free(octree);
}

TEST_F(KqOctreeWalk, ChildrenAreReachedThroughTheirIndices)
{
    // A copy's child pointers still name the source's nodes until the owner fixes them up; the
    // walk follows the indices and never leaves the tree it walks.
    kq_toctree* octree = smalltree();
    kq_toctree* copy = kq_octree_copy(octree);
    kq_octree_free(octree);
    copy->node[3].flags = KQ_OCTREE_NODESKIP;
    walk(copy);
    EXPECT_EQ(visitor.log, (Log{"i0", "n1", "i1", "n2", "i2"}));
    kq_octree_free(copy);
}
