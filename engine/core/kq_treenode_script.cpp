/*
 * Makes the tree functions callable from scripts by pairing script names with C++ functions in one
 * table, which the installer registers into a program. Most entries bind the tree functions
 * directly; small local accessors serve the record fields that have no function of their own.
 * These accessors dereference the node at once, so it must not be null when they run.
 */
#include "engine/core/kq_containerscript.h"
#include "engine/core/kq_treenode.h"

namespace {

constexpr char kq_bindingsource[] = "kq_treenode";

// Gives back the owner stored by kq_treenode_setparentclass; the hook stored with it has no reader
// here.
void* kq_gtreenode_getparentclass(kq_ttreenode* node)
{
    return node->owner;
}

int32_t kq_gtreenode_gettype(kq_ttreenode* node)
{
    return node->type;
}

void kq_gtreenode_settype(kq_ttreenode* node, int32_t type)
{
    node->type = type;
}

void* kq_gtreenode_getpointer(kq_ttreenode* node)
{
    return node->pointer;
}

// The tree code neither follows nor frees this pointer, so what it points to stays the script's to
// manage.
void kq_gtreenode_setpointer(kq_ttreenode* node, void* pointer)
{
    node->pointer = pointer;
}

// Null for a root, which is how a script can tell it from the other nodes.
kq_ttreenode* kq_gtreenode_getroot(kq_ttreenode* node)
{
    return node->root;
}

// For a node inserted but not yet linked this is already the root, though the root's child list
// does not hold it.
kq_ttreenode* kq_gtreenode_getparent(kq_ttreenode* node)
{
    return node->parent;
}

// The tagged entries are the two functions that take a file and line for their allocations, new
// and insertnode. The installer is in the table as well, so a script can call it for another
// program.
const kq_tzadbinding kq_treenode_bindings[] = {
    KQ_ZAD_BINDOBJECTAS("kq_treenode_ginstall", kq_treenode_ginstall),
    KQ_ZAD_BINDOBJECTAS("kq_treenode_getparentclass", kq_gtreenode_getparentclass),
    KQ_ZAD_BINDOBJECTAS("kq_treenode_setparentclass", kq_treenode_setparentclass),
    KQ_CONTAINER_BINDTAGGED("kq_treenode_new", kq_treenode_newdebug),
    KQ_ZAD_BINDOBJECTAS("kq_treenode_free", kq_treenode_free),
    KQ_ZAD_BINDOBJECTAS("kq_treenode_gettype", kq_gtreenode_gettype),
    KQ_ZAD_BINDOBJECTAS("kq_treenode_settype", kq_gtreenode_settype),
    KQ_ZAD_BINDOBJECTAS("kq_treenode_getpointer", kq_gtreenode_getpointer),
    KQ_ZAD_BINDOBJECTAS("kq_treenode_setpointer", kq_gtreenode_setpointer),
    KQ_CONTAINER_BINDOBJECTTAGGED("kq_treenode_insertnode", kq_treenode_insertnodedebug),
    KQ_ZAD_BINDOBJECTAS("kq_treenode_deletenode", kq_treenode_deletenode),
    KQ_ZAD_BINDOBJECTAS("kq_treenode_getnbnode", kq_treenode_getnbnode),
    KQ_ZAD_BINDOBJECTAS("kq_treenode_getindexednode", kq_treenode_getindexednode),
    KQ_ZAD_BINDOBJECTAS("kq_treenode_getnodeindex", kq_treenode_getnodeindex),
    KQ_ZAD_BINDOBJECTAS("kq_treenode_getroot", kq_gtreenode_getroot),
    KQ_ZAD_BINDOBJECTAS("kq_treenode_getparent", kq_gtreenode_getparent),
    KQ_ZAD_BINDOBJECTAS("kq_treenode_getnbchild", kq_treenode_getnbchild),
    KQ_ZAD_BINDOBJECTAS("kq_treenode_getchild", kq_treenode_getchild),
    KQ_ZAD_BINDOBJECTAS("kq_treenode_isparent", kq_treenode_isparent),
    KQ_ZAD_BINDOBJECTAS("kq_treenode_link", kq_treenode_link),
    KQ_ZAD_BINDOBJECTAS("kq_treenode_unlink", kq_treenode_unlink),
};

}  // namespace

int kq_treenode_ginstall(kq_tgel* gel)
{
    kq_zad_registerbindings(gel, kq_treenode_bindings);
    return 0;
}
