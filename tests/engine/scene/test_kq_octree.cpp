// Octree memory: emptying and freeing with the wrapper link, copies, pointer fix-up, removal of
// empty nodes and the item list operations.
#include <gtest/gtest.h>

#include <vector>

#include "tests/engine/scene/kq_octree_fixture.h"

namespace {

// Runs the octree's memory and list functions on small hand-made trees and checks the arrays they
// leave behind. A link is held twice, as an index and as a pointer: children, items and xs show
// the stored values, while expectlinked checks that child pointers agree with their indices after
// calls that relink the tree. Items stand for the owner's boxes, and KqBoxOwner::pointer turns an
// item's index into a box address. The deleter records its calls in one list shared by the tests,
// so a test that fills it must clear it.
class KqOctree : public KqOctreeTest {
protected:
    static std::vector<int32_t> children(const kq_toctreenode& node)
    {
        std::vector<int32_t> indices;
        for (int32_t k = 0; k < node.nbchild; ++k) indices.push_back(node.child[k].index);
        return indices;
    }

    // Every child pointer is the node array's base plus the child's index.
    static void expectlinked(const kq_toctree* octree)
    {
        for (int32_t i = 0; i < octree->nbnode; ++i)
            for (int32_t k = 0; k < octree->node[i].nbchild; ++k)
                EXPECT_EQ(octree->node[i].child[k].pointer, &octree->node[octree->node[i].child[k].index]) << i;
    }

    // Where a test puts each node's original index in posx, this list shows which nodes remain and
    // in what order.
    static std::vector<float> xs(const kq_toctree* octree)
    {
        std::vector<float> values;
        for (int32_t i = 0; i < octree->nbnode; ++i) values.push_back(octree->node[i].posx);
        return values;
    }
};

// Outlives each test. The copy test expects it to be empty, so the freeing test clears it after
// its check.
std::vector<void*> wrappersfreed;
void wrapperdeleter(void* wrapper) { wrappersfreed.push_back(wrapper); }

}  // namespace

TEST_F(KqOctree, EmptyingKeepsTheWrapperLinkAndFreeingRunsItsDeleter)
{
    kq_toctree* octree = smalltree();
    int wrapper = 0;
    kq_octree_setparentclass(octree, &wrapper, wrapperdeleter);
    // Emptying resets the counts and drops the nodes but keeps the wrapper and its deleter, so the
    // deleter runs once, at the free below.
    kq_octree_deleteall(octree);
    EXPECT_EQ(std::vector<int64_t>({octree->nblevel, octree->nbnode, octree->nbexclude}), std::vector<int64_t>(3, 0));
    EXPECT_EQ(octree->node, nullptr);
    EXPECT_EQ(kq_octree_getparentclass(octree), &wrapper);
    EXPECT_EQ(octree->deleter, wrapperdeleter);
    EXPECT_EQ(wrappersfreed, std::vector<void*>{});

    kq_octree_free(octree);
    EXPECT_EQ(wrappersfreed, std::vector<void*>{&wrapper});
    wrappersfreed.clear();
    kq_octree_deleteall(nullptr);
    kq_octree_free(nullptr);
}

TEST_F(KqOctree, ACopyHasNoWrapperAndKeepsThePointersAsTheyStand)
{
    kq_toctree* octree = smalltree();
    kq_octree_linkchildren(octree);
    octree->node[2].flags = KQ_OCTREE_NODESKIP;
    kq_octree_appendlink(&octree->nbexclude, &octree->exclude, 4, &owner.boxes[4]);
    int wrapper = 0;
    kq_octree_setparentclass(octree, &wrapper, wrapperdeleter);

    kq_toctree* copy = kq_octree_copy(octree);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(kq_octree_getparentclass(copy), nullptr);
    EXPECT_EQ(copy->deleter, nullptr);
    EXPECT_EQ(copy->nblevel, 2);
    EXPECT_EQ(xs(copy), xs(octree));
    EXPECT_NE(copy->node, octree->node);
    for (int32_t i = 0; i < copy->nbnode; ++i) {
        EXPECT_EQ(children(copy->node[i]), children(octree->node[i]));
        EXPECT_EQ(items(copy->node[i]), items(octree->node[i]));
        EXPECT_EQ(copy->node[i].flags, octree->node[i].flags);
        // Reading include[0] needs at least one item in each node of smalltree.
        EXPECT_EQ(copy->node[i].include[0].pointer, octree->node[i].include[0].pointer);
    }
    EXPECT_NE(copy->node[1].include, octree->node[1].include);
    // The copy's child link still leads into the original's nodes. It would dangle if the original
    // were freed before kq_octree_updatepointer relinks the copy.
    EXPECT_EQ(copy->node[0].child[0].pointer, &octree->node[1]);
    EXPECT_EQ(copy->node[2].child, nullptr);
    EXPECT_EQ(copy->exclude[0].index, 4);
    EXPECT_EQ(copy->exclude[0].pointer, &owner.boxes[4]);

    kq_octree_updatepointer(copy, KqBoxOwner::pointer, &owner);
    expectlinked(copy);
    kq_octree_free(copy);
    // With the deleter unset, freeing the original adds nothing to wrappersfreed, which the last
    // check expects to be empty.
    kq_octree_setparentclass(octree, nullptr, nullptr);
    kq_octree_free(octree);
    EXPECT_EQ(kq_octree_copy(nullptr), nullptr);
    EXPECT_EQ(wrappersfreed, std::vector<void*>{});
}

TEST_F(KqOctree, PointerFixUpAsksTheOwnerForEveryItem)
{
    kq_toctree* octree = smalltree();
    octree->node[2].include[0].index = 99;  // an index the owner does not hold
    // Added with a null pointer, so the box address checked below can only come from the fix-up.
    kq_octree_appendlink(&octree->nbexclude, &octree->exclude, 4, nullptr);
    kq_octree_updatepointer(octree, KqBoxOwner::pointer, &owner);
    EXPECT_EQ(octree->node[3].include[0].pointer, &owner.boxes[3]);
    EXPECT_EQ(octree->node[2].include[0].pointer, nullptr);
    EXPECT_EQ(octree->exclude[0].pointer, &owner.boxes[4]);
    expectlinked(octree);

    octree->node[0].child[0].pointer = nullptr;
    // Without a callback even the child links are left alone: the pointer cleared above stays
    // null.
    kq_octree_updatepointer(octree, nullptr, &owner);
    EXPECT_EQ(octree->node[0].child[0].pointer, nullptr);
    kq_octree_updatepointer(nullptr, KqBoxOwner::pointer, &owner);
    kq_octree_free(octree);
}

TEST_F(KqOctree, OptimizeRemovesEmptyNodesAndRenumbersTheLinks)
{
    kq_toctree* octree = kq_octree_alloc();
    // posx repeats the node's index here. Nodes 2 and 4 are empty leaves, and node 1 becomes one
    // when 2 goes. Nodes 0, 3 and 5 remain as 0, 1 and 2, so the root's child 3 becomes 1 and that
    // node's child 5 becomes 2.
    addnode(octree, 0, 0, {1, 3, 4}, {0});
    addnode(octree, 1, 1, {2}, {});  // empty once its empty child is gone
    addnode(octree, 2, 2, {}, {});
    addnode(octree, 1, 3, {5}, {});
    addnode(octree, 1, 4, {}, {});
    addnode(octree, 2, 5, {}, {5});
    kq_octree_optimize(octree);
    EXPECT_EQ(xs(octree), (std::vector<float>{0, 3, 5}));
    EXPECT_EQ(children(octree->node[0]), std::vector<int32_t>{1});
    EXPECT_EQ(children(octree->node[1]), std::vector<int32_t>{2});
    expectlinked(octree);

    // The root goes too once it is empty.
    kq_octree_freelinks(&octree->node[2].nbinclude, &octree->node[2].include);
    kq_octree_freelinks(&octree->node[0].nbinclude, &octree->node[0].include);
    // Node 2 is now an empty leaf; its removal empties node 1, and that one's removal empties the
    // root.
    kq_octree_optimize(octree);
    EXPECT_EQ(octree->nbnode, 0);
    EXPECT_EQ(octree->node, nullptr);
    kq_octree_free(octree);
}

TEST_F(KqOctree, IncludeOperationsEditTheItemListAndRelinkTheChildren)
{
    kq_toctree* octree = smalltree();
    // Goes in after the one item already there; the next call inserts before it. The original item
    // ends at position 1 with its box pointer.
    kq_octree_nodeinsertinclude(octree, 0, 1);
    kq_octree_nodeinsertinclude(octree, 0, 0);
    EXPECT_EQ(items(octree->node[0]), (std::vector<int32_t>{0, 0, 0}));
    EXPECT_EQ(octree->node[0].include[1].pointer, &owner.boxes[0]);
    EXPECT_EQ(octree->node[0].include[0].pointer, nullptr);
    expectlinked(octree);

    kq_octree_nodedeleteinclude(octree, 1, 0);
    EXPECT_EQ(items(octree->node[1]), std::vector<int32_t>{});
    expectlinked(octree);

    // Outside the node array or the list, nothing changes.
    octree->node[0].child[0].pointer = nullptr;
    // Nodes run from 0 to 3, so 4 is one past the end. The child pointer cleared above would be
    // set again if a refused call still relinked.
    kq_octree_nodeinsertinclude(octree, 4, 0);
    kq_octree_nodedeleteinclude(octree, -1, 0);
    kq_octree_nodeinsertinclude(nullptr, 0, 0);
    EXPECT_EQ(octree->node[0].child[0].pointer, nullptr);
    // Node 2 holds one item, so an insert fits at 0 or 1 and a delete at 0. Positions 2 and 1 are
    // the first ones past those ranges.
    kq_octree_nodeinsertinclude(octree, 2, 2);
    kq_octree_nodedeleteinclude(octree, 2, 1);
    EXPECT_EQ(items(octree->node[2]), std::vector<int32_t>{2});
    kq_octree_free(octree);
}
