/*
 * Checks the tree container, in which a root keeps two separate records: an array of every node it
 * owns and, as any node does, a list of linked children. Inserting fills only the first; linking,
 * unlinking and freeing change the lists and the parent pointers together. The fixture provides
 * two roots, so that links across trees can be tried.
 */
#include "engine/core/kq_treenode.h"

#include <gtest/gtest.h>

#include "tests/support/kq_containers_fixture.h"

#include <vector>

namespace {

// Given with __LINE__ to the debug variants, which take the place of the call.
constexpr const char* kFile = "test_kq_treenode";

class KqTreenode : public KqContainersTest {
protected:
    void SetUp() override
    {
        KqContainersTest::SetUp();
        root = kq_treenode_newdebug(kFile, __LINE__);
        other = kq_treenode_newdebug(kFile, __LINE__);
    }
    // The trees go before the base fixture is torn down.
    void TearDown() override
    {
        kq_treenode_free(root);
        kq_treenode_free(other);
        KqContainersTest::TearDown();
    }

    kq_ttreenode* node() { return kq_treenode_insertnodedebug(root, kFile, __LINE__); }

    // Copies the child list in order, so a test can compare membership and order in one step.
    std::vector<kq_ttreenode*> children(const kq_ttreenode* parent)
    {
        std::vector<kq_ttreenode*> out;
        for (int32_t i = 0; i < kq_treenode_getnbchild(parent); i++) out.push_back(kq_treenode_getchild(parent, i));
        return out;
    }

    // A test that frees a root itself sets this to null, so that TearDown does not free it twice.
    kq_ttreenode* root = nullptr;
    kq_ttreenode* other = nullptr;
};

TEST_F(KqTreenode, InsertedNodeBelongsToTheRootButIsListedNowhere)
{
    kq_ttreenode* a = node();
    EXPECT_EQ(a->root, root);
    EXPECT_EQ(a->parent, root);
    EXPECT_EQ(kq_treenode_getnbnode(root), 1);
    // The parent pointer already names the root, yet the root's child list stays empty until a
    // link or unlink.
    EXPECT_EQ(kq_treenode_getnbchild(root), 0);
    EXPECT_EQ(kq_treenode_getindexednode(root, 0), a);
    EXPECT_EQ(kq_treenode_getnodeindex(node()), 1);
    // The root answers 0 as well, so index 0 alone does not tell it from its first node.
    EXPECT_EQ(kq_treenode_getnodeindex(root), 0);
    EXPECT_EQ(kq_treenode_isparent(root, a), 1);
    EXPECT_EQ(kq_treenode_isparent(a, a), 0);
    EXPECT_EQ(kq_treenode_isparent(root, nullptr), 0);
}

TEST_F(KqTreenode, LinkMovesTheNodeAndKeepsItsParentInStep)
{
    kq_ttreenode* a = node();
    kq_ttreenode* b = node();
    kq_ttreenode* c = node();
    kq_treenode_link(a, b);
    kq_treenode_link(b, c);
    EXPECT_EQ(c->parent, b);
    // Ancestors count at any depth: a is only the grandparent of c here.
    EXPECT_EQ(kq_treenode_isparent(a, c), 1);
    // Linking again takes c out of b's list and puts it at the end of a's. A list that becomes
    // empty is released, so b->childs is null.
    kq_treenode_link(a, c);
    EXPECT_EQ(children(a), (std::vector<kq_ttreenode*>{b, c}));
    EXPECT_EQ(kq_treenode_getnbchild(b), 0);
    EXPECT_EQ(b->childs, nullptr);
    EXPECT_EQ(c->parent, a);
}

TEST_F(KqTreenode, UnlinkOfAChildOfANonRootNodeMovesItToTheRoot)
{
    kq_ttreenode* a = node();
    kq_ttreenode* b = node();
    kq_treenode_link(a, b);
    kq_treenode_unlink(b);
    EXPECT_EQ(b->parent, root);
    EXPECT_EQ(kq_treenode_getnbchild(a), 0);
    EXPECT_EQ(children(root), (std::vector<kq_ttreenode*>{b}));
    kq_treenode_unlink(b);  // already below the root: unchanged
    EXPECT_EQ(children(root), (std::vector<kq_ttreenode*>{b}));
    // Linking from the root level leaves the root's list too.
    kq_treenode_link(a, b);
    EXPECT_EQ(kq_treenode_getnbchild(root), 0);
    EXPECT_EQ(children(a), (std::vector<kq_ttreenode*>{b}));
}

TEST_F(KqTreenode, LinkRefusesOtherTreesAndCycles)
{
    kq_ttreenode* a = node();
    kq_ttreenode* b = node();
    kq_ttreenode* stranger = kq_treenode_insertnodedebug(other, kFile, __LINE__);
    // Refused links change nothing and report nothing; the only sign is the unchanged parent and
    // child count.
    kq_treenode_link(stranger, a);
    kq_treenode_link(a, stranger);
    EXPECT_EQ(a->parent, root);
    EXPECT_EQ(kq_treenode_getnbchild(stranger), 0);
    kq_treenode_link(a, b);
    // a is already above b, so this link would close a loop.
    kq_treenode_link(b, a);
    kq_treenode_link(a, a);
    EXPECT_EQ(a->parent, root);
    EXPECT_EQ(b->parent, a);
    // a already had the root as parent but was not listed, so this link is not a no-op.
    kq_treenode_link(root, a);
    EXPECT_EQ(children(root), (std::vector<kq_ttreenode*>{a}));
}

TEST_F(KqTreenode, FreeingANodeHandsItsChildrenToItsParent)
{
    kq_ttreenode* a = node();
    kq_ttreenode* b = node();
    kq_ttreenode* c = node();
    kq_ttreenode* d = node();
    kq_treenode_link(root, a);
    kq_treenode_link(a, b);
    kq_treenode_link(b, c);
    kq_treenode_link(b, d);
    // c and d move up to a in their order, and the root's node count falls from 4 to 3.
    kq_treenode_free(b);
    EXPECT_EQ(children(a), (std::vector<kq_ttreenode*>{c, d}));
    EXPECT_EQ(c->parent, a);
    EXPECT_EQ(kq_treenode_getnbnode(root), 3);
    kq_treenode_deletenode(root, 0);  // a: its children go to the root
    EXPECT_EQ(children(root), (std::vector<kq_ttreenode*>{c, d}));
    // An index out of range is ignored, so c and d remain.
    kq_treenode_deletenode(root, 5);
    EXPECT_EQ(kq_treenode_getnbnode(root), 2);
}

TEST_F(KqTreenode, FreeingTheLastNodeClearsTheArrayAndTheRootStaysUsable)
{
    kq_ttreenode* a = node();
    kq_treenode_unlink(a);
    kq_treenode_free(a);
    // Both arrays are null once empty, not just of size 0, and the next insert has to create one
    // again.
    EXPECT_EQ(root->nodes, nullptr);
    EXPECT_EQ(root->childs, nullptr);
    EXPECT_EQ(kq_treenode_getnbnode(root), 0);
    kq_ttreenode* b = node();
    EXPECT_EQ(kq_treenode_getindexednode(root, 0), b);
}

int hookcalls = 0;
void counthook(void*) { hookcalls++; }

TEST_F(KqTreenode, FreeingARootFreesEveryNodeAndCallsTheHook)
{
    kq_ttreenode* a = node();
    kq_ttreenode* b = node();
    kq_treenode_link(root, a);
    kq_treenode_link(a, b);
    kq_treenode_link(a, node());
    hookcalls = 0;
    int owner = 0;
    kq_treenode_setparentclass(root, &owner, counthook);
    kq_treenode_free(root);
    root = nullptr;
    // The hook runs once for the root's owner, not for each of the three nodes freed with it.
    EXPECT_EQ(hookcalls, 1);
}

}  // namespace
