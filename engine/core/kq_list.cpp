/*
 * Links and unlinks nodes by rewriting neighbour pointers in place, with a null last marking the
 * first node and a null next the final one. When a pointer they need is null, the functions do
 * nothing or return null.
 */
#include "engine/core/kq_list.h"

void kq_list_init(kq_tlist** head)
{
    if (head) *head = nullptr;
}

void kq_list_setpointer(kq_tlist* node, void* pointer)
{
    if (node) node->pointer = pointer;
}

void* kq_list_getpointer(const kq_tlist* node)
{
    return node ? node->pointer : nullptr;
}

void kq_list_add(kq_tlist** head, kq_tlist* node)
{
    if (!head || !node) return;
    node->last = nullptr;
    node->next = *head;
    if (*head) (*head)->last = node;
    *head = node;
}

void kq_list_addlast(kq_tlist** head, kq_tlist* anchor, kq_tlist* node)
{
    if (!head || !anchor || !node) return;
    kq_tlist* before = anchor->last;
    // An anchor without a predecessor is the first node, so the head has to move too, which
    // kq_list_add does.
    if (!before) {
        kq_list_add(head, node);
        return;
    }
    node->last = before;
    node->next = anchor;
    anchor->last = node;
    before->next = node;
}

void kq_list_addnext(kq_tlist* anchor, kq_tlist* node)
{
    if (!anchor || !node) return;
    node->last = anchor;
    node->next = anchor->next;
    if (anchor->next) anchor->next->last = node;
    anchor->next = node;
}

// The unlinked node keeps its own links: callers walking a list may still step past it.
void kq_list_delete(kq_tlist** head, kq_tlist* node)
{
    if (!head || !node) return;
    // node must be in this list: a null last is taken to mean it is first, and *head is then
    // replaced.
    if (node->last) {
        node->last->next = node->next;
        if (node->next) node->next->last = node->last;
    } else {
        *head = node->next;
        if (node->next) node->next->last = nullptr;
    }
}

kq_tlist* kq_list_getlast(const kq_tlist* node)
{
    return node ? node->last : nullptr;
}

kq_tlist* kq_list_getnext(const kq_tlist* node)
{
    return node ? node->next : nullptr;
}
