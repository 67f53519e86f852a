/*
 * Binds the doubly linked list for scripts. Calls that add or remove nodes go through wrappers
 * that test their arguments with KQ_CONTAINER_REFUSED before the kq_list function runs, and they
 * return 0 whether or not the call was refused. The getters and kq_list_setpointer are bound
 * directly, as they handle null nodes themselves.
 */
#include "engine/core/kq_containerscript.h"
#include "engine/core/kq_list.h"

namespace {

constexpr char kq_bindingsource[] = "kq_list";

// The head comes as the address of a script variable.
void kq_glist_init(void* head)
{
    kq_list_init(static_cast<kq_tlist**>(head));
}

// The head comes as a by-reference variable holding the first node.
int kq_glist_add(kq_tlist** head, kq_tlist* node)
{
    // An empty *head is accepted, because this is how the first node enters a list.
    if (KQ_CONTAINER_REFUSED(!node)) return 0;
    kq_list_add(head, node);
    return 0;
}

int kq_glist_addlast(kq_tlist** head, kq_tlist* anchor, kq_tlist* node)
{
    // Here an empty list is refused: it holds no anchor to insert before.
    if (KQ_CONTAINER_REFUSED(!*head || !anchor || !node)) return 0;
    kq_list_addlast(head, anchor, node);
    return 0;
}

int kq_glist_addnext(kq_tlist* anchor, kq_tlist* node)
{
    if (KQ_CONTAINER_REFUSED(!anchor || !node)) return 0;
    kq_list_addnext(anchor, node);
    return 0;
}

int kq_glist_delete(void* head, kq_tlist* node)
{
    // head is the address of the head variable, so this does not test whether the list is empty.
    if (KQ_CONTAINER_REFUSED(!head || !node)) return 0;
    kq_list_delete(static_cast<kq_tlist**>(head), node);
    return 0;
}

const kq_tzadbinding kq_list_bindings[] = {
    KQ_ZAD_BINDOBJECTAS("kq_list_ginstall", kq_list_ginstall),
    KQ_ZAD_BINDOBJECTAS("kq_list_init", kq_glist_init),
    KQ_ZAD_BINDOBJECTAS("kq_list_setpointer", kq_list_setpointer),
    KQ_ZAD_BINDOBJECTAS("kq_list_getpointer", kq_list_getpointer),
    KQ_ZAD_BINDAS("kq_list_add", kq_glist_add),
    KQ_ZAD_BINDAS("kq_list_addlast", kq_glist_addlast),
    KQ_ZAD_BINDAS("kq_list_addnext", kq_glist_addnext),
    KQ_ZAD_BINDAS("kq_list_delete", kq_glist_delete),
    KQ_ZAD_BINDOBJECTAS("kq_list_getlast", kq_list_getlast),
    KQ_ZAD_BINDOBJECTAS("kq_list_getnext", kq_list_getnext),
};

}  // namespace

int kq_list_ginstall(kq_tgel* gel)
{
    kq_zad_registerbindings(gel, kq_list_bindings);
    return 0;
}
