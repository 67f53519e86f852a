// Doubly linked list of caller-owned nodes. The list allocates nothing: nodes live inside the
// caller's records and the head is one pointer (the first node, null when empty).
#pragma once

// A node: what it stands for, then its previous ("last") and next neighbours.
struct kq_tlist {
    void* pointer;
    kq_tlist* last;
    kq_tlist* next;
};

void kq_list_init(kq_tlist** head);
void kq_list_setpointer(kq_tlist* node, void* pointer);
void* kq_list_getpointer(const kq_tlist* node);
void kq_list_add(kq_tlist** head, kq_tlist* node);
void kq_list_addlast(kq_tlist** head, kq_tlist* anchor, kq_tlist* node);
void kq_list_addnext(kq_tlist* anchor, kq_tlist* node);
void kq_list_delete(kq_tlist** head, kq_tlist* node);
kq_tlist* kq_list_getlast(const kq_tlist* node);
kq_tlist* kq_list_getnext(const kq_tlist* node);

struct kq_tgel;
// Registers the script functions into the program (into the callback registry when null).
int kq_list_ginstall(kq_tgel* gel);
