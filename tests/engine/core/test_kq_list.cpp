/*
 * Checks a doubly linked list whose nodes live in the test's own array. Each node's payload is its
 * index there, and walk turns a list into those indices while checking the back links. One vector
 * comparison therefore covers the order and the links in both directions.
 */
#include "engine/core/kq_list.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Payloads of the list from the head forwards, checking every back link on the way.
std::vector<int> walk(kq_tlist* head)
{
    std::vector<int> values;
    kq_tlist* previous = nullptr;
    for (kq_tlist* node = head; node; node = kq_list_getnext(node)) {
        // On the first pass previous is null, so the head must have no back link.
        EXPECT_EQ(kq_list_getlast(node), previous);
        values.push_back(*static_cast<int*>(kq_list_getpointer(node)));
        previous = node;
    }
    return values;
}

// The nodes point into this object's own values array, so a copy would still refer to the
// original.
struct Nodes {
    int values[4] = {0, 1, 2, 3};
    kq_tlist node[4] = {};
    kq_tlist* head = nullptr;
    Nodes()
    {
        for (int i = 0; i < 4; i++) kq_list_setpointer(&node[i], &values[i]);
    }
};

TEST(KqList, AddPushesAtTheFront)
{
    Nodes n;
    for (int i = 0; i < 3; i++) kq_list_add(&n.head, &n.node[i]);
    EXPECT_EQ(walk(n.head), (std::vector<int>{2, 1, 0}));
}

TEST(KqList, AddLastBeforeTheFirstNodeMovesTheHead)
{
    Nodes n;
    kq_list_add(&n.head, &n.node[1]);
    kq_list_add(&n.head, &n.node[0]);
    kq_list_addlast(&n.head, &n.node[0], &n.node[2]);
    EXPECT_EQ(n.head, &n.node[2]);
    // The anchor is now the last node of 2, 0, 1, so node 3 lands in the middle and the head
    // stays.
    kq_list_addlast(&n.head, &n.node[1], &n.node[3]);
    EXPECT_EQ(walk(n.head), (std::vector<int>{2, 0, 3, 1}));
}

TEST(KqList, AddNextInsertsAfterTheAnchor)
{
    Nodes n;
    kq_list_add(&n.head, &n.node[0]);
    kq_list_addnext(&n.node[0], &n.node[2]);
    // With the same anchor, the later node ends up nearer to it: 0, 2 becomes 0, 1, 2.
    kq_list_addnext(&n.node[0], &n.node[1]);
    EXPECT_EQ(walk(n.head), (std::vector<int>{0, 1, 2}));
}

TEST(KqList, DeleteUnlinksFirstMiddleAndLast)
{
    Nodes n;
    // Each add pushes at the front, so counting down gives 0, 1, 2, 3.
    for (int i = 3; i >= 0; i--) kq_list_add(&n.head, &n.node[i]);
    kq_list_delete(&n.head, &n.node[1]);
    EXPECT_EQ(walk(n.head), (std::vector<int>{0, 2, 3}));
    kq_list_delete(&n.head, &n.node[3]);
    EXPECT_EQ(n.node[2].next, nullptr);
    kq_list_delete(&n.head, &n.node[0]);
    EXPECT_EQ(walk(n.head), (std::vector<int>{2}));
    kq_list_delete(&n.head, &n.node[2]);
    EXPECT_EQ(n.head, nullptr);
    // An unlinked node keeps its former links.
    EXPECT_EQ(n.node[1].last, &n.node[0]);
    EXPECT_EQ(n.node[1].next, &n.node[2]);
}

TEST(KqList, NullArgumentsDoNothing)
{
    Nodes n;
    kq_list_add(&n.head, &n.node[0]);
    kq_list_add(nullptr, &n.node[1]);
    kq_list_add(&n.head, nullptr);
    kq_list_addlast(&n.head, nullptr, &n.node[1]);
    kq_list_addnext(nullptr, &n.node[1]);
    kq_list_delete(&n.head, nullptr);
    EXPECT_EQ(walk(n.head), (std::vector<int>{0}));
    EXPECT_EQ(kq_list_getpointer(nullptr), nullptr);
    EXPECT_EQ(kq_list_getnext(nullptr), nullptr);
    // Node 0 is still listed, so init is seen clearing a head that was set.
    kq_list_init(&n.head);
    EXPECT_EQ(n.head, nullptr);
}

}  // namespace
