// Script bindings of the octrees. Bindings taking an octree first report a null one; a node,
// position or cell index outside its list gives 0 in every output and changes nothing.
#include "engine/kernel/kq_plugin.h"
#include "engine/scene/kq_octree.h"
#include "engine/scene/kq_octree_internal.h"
#include "engine/script/kq_zad_bind.h"

namespace {

// Gives scripts the octree calls as plain functions of numbers and addresses. kq_octree_ginstall
// registers one table, in which some entries are engine functions bound directly and the others
// are local wrappers. Wrappers that take a callback pass its address through octree_acceptcallback
// before octree_function casts it, and that order must be kept. Access to nodes and links goes
// through octree_node and octree_link, which hold the range checks, so the getters and setters
// built on them need none of their own.
constexpr char kq_bindingsource[] = "kq_octree";

// A code address handed over by a script: only a registered function is ever called (the script
// machine's check reports any other address).
bool octree_acceptcallback(const void* address)
{
    // Null is refused before the script machine is asked, so a wrapper whose callback is optional
    // has to let null through itself.
    return address != nullptr && kq_zad_checkfunction(reinterpret_cast<kq_tpluginfunction>(const_cast<void*>(address)));
}

// Only a cast, with no check of its own: call it after octree_acceptcallback has agreed, or with a
// null that the callee accepts.
template <typename Function>
Function octree_function(void* address)
{
    return reinterpret_cast<Function>(address);
}

// The item callback is required here, so a null or unregistered address gives a null octree and
// kq_octree_new is not called.
kq_toctree* octree_new(float posx, float posy, float posz, float sizex, float sizey, float sizez, float depth,
                       void* item, void* user)
{
    if (!octree_acceptcallback(item)) return nullptr;
    return kq_octree_new(octree_function<kq_toctreeitemfunction>(item), user, posx, posy, posz, sizex, sizey, sizez,
                         depth);
}

int octree_updatepointer(kq_toctree* octree, void* pointer, void* user)
{
    // Without a callback the fix-up does nothing: there is nothing to refuse.
    if (pointer != nullptr && !octree_acceptcallback(pointer)) return 0;
    kq_octree_updatepointer(octree, octree_function<kq_toctreepointerfunction>(pointer), user);
    return 0;
}

int octree_test(kq_toctree* octree, void* visit, void* user)
{
    // The walk's own answer is dropped: a script gets 0 whether the walk ended, was stopped by an
    // item or never began, and must carry any result through user.
    if (octree_acceptcallback(visit))
        kq_octree_test(octree, octree_function<kq_toctreevisitfunction>(visit), user);
    return 0;
}

int octree_setparentclass(kq_toctree* octree, void* parentclass, void* deleter)
{
    // A refused deleter leaves both the former wrapper and its hook in place, so a new wrapper is
    // never paired with an old hook.
    if (deleter != nullptr && !octree_acceptcallback(deleter)) return 0;
    kq_octree_setparentclass(octree, parentclass, octree_function<kq_tparenthook>(deleter));
    return 0;
}

int octree_getnblevel(kq_toctree* octree) { return octree->nblevel; }
int octree_getnbnode(kq_toctree* octree) { return octree->nbnode; }
int octree_getnbexclude(kq_toctree* octree) { return octree->nbexclude; }

// The node, or an all-zero node for an index outside the array.
const kq_toctreenode& octree_node(const kq_toctree* octree, int node)
{
    // Its list counts are 0 and its list pointers null, so a bad node index also makes each later
    // link lookup fail without a separate test.
    static const kq_toctreenode none{};
    return node >= 0 && node < octree->nbnode ? octree->node[node] : none;
}

// With a count of 3, positions 0 to 2 give a link, while -1 and 3 give null. The address points
// into the list itself, so use it before anything inserts or deletes links.
kq_toctreelink* octree_link(int32_t count, kq_toctreelink* links, int position)
{
    return position >= 0 && position < count ? &links[position] : nullptr;
}

kq_toctreelink* octree_include(kq_toctree* octree, int node, int position)
{
    const kq_toctreenode& at = octree_node(octree, node);
    return octree_link(at.nbinclude, at.include, position);
}

int octree_nodegetlevel(kq_toctree* octree, int node) { return octree_node(octree, node).level; }
int octree_nodegetnbinclude(kq_toctree* octree, int node) { return octree_node(octree, node).nbinclude; }
float octree_nodegetsphere(kq_toctree* octree, int node) { return octree_node(octree, node).radius; }

int octree_nodegetpos(kq_toctree* octree, int node, float* x, float* y, float* z)
{
    const kq_toctreenode& at = octree_node(octree, node);
    *x = at.posx;
    *y = at.posy;
    *z = at.posz;
    return 0;
}

int octree_nodegetsize(kq_toctree* octree, int node, float* x, float* y, float* z)
{
    const kq_toctreenode& at = octree_node(octree, node);
    *x = at.sizex;
    *y = at.sizey;
    *z = at.sizez;
    return 0;
}

int octree_insertexclude(kq_toctree* octree, int position)
{
    // The new link is empty until octree_setexclude fills it; meanwhile the walk passes over its
    // null pointer. A position equal to the count appends.
    kq_octree_insertlink(&octree->nbexclude, &octree->exclude, position);
    return 0;
}

int octree_deleteexclude(kq_toctree* octree, int position)
{
    kq_octree_deletelink(&octree->nbexclude, &octree->exclude, position);
    return 0;
}

// Both outputs are written even without a link, so a script never reads back a stale value.
int octree_getlink(const kq_toctreelink* link, int32_t* index, void** item)
{
    *index = link != nullptr ? link->index : 0;
    *item = link != nullptr ? link->pointer : nullptr;
    return 0;
}

// Replaces index and pointer together and leaves the list's count alone; the item that was there
// is not released.
int octree_setlink(kq_toctreelink* link, int index, void* item)
{
    if (link != nullptr) *link = kq_toctreelink{index, item};
    return 0;
}

int octree_getexclude(kq_toctree* octree, int position, int32_t* index, void** item)
{
    return octree_getlink(octree_link(octree->nbexclude, octree->exclude, position), index, item);
}

int octree_setexclude(kq_toctree* octree, int position, int index, void* item)
{
    return octree_setlink(octree_link(octree->nbexclude, octree->exclude, position), index, item);
}

int octree_nodegetinclude(kq_toctree* octree, int node, int position, int32_t* index, void** item)
{
    return octree_getlink(octree_include(octree, node, position), index, item);
}

int octree_nodesetinclude(kq_toctree* octree, int node, int position, int index, void* item)
{
    return octree_setlink(octree_include(octree, node, position), index, item);
}

// The OBJECT forms carry the null check on the first argument. Wrappers such as octree_getnblevel
// read the octree without a test, so a new one of that kind needs an OBJECT form too.
const kq_tzadbinding kq_octree_bindings[] = {
    KQ_ZAD_BINDOBJECT(kq_octree_ginstall),
    KQ_ZAD_BINDAS("kq_octree_new", octree_new),
    KQ_ZAD_BIND(kq_octree_loadchunck),
    KQ_ZAD_BIND(kq_octree_savechunck),
    KQ_ZAD_BINDOBJECT(kq_octree_deleteall),
    KQ_ZAD_BINDOBJECT(kq_octree_optimize),
    KQ_ZAD_BINDOBJECT(kq_octree_copy),
    KQ_ZAD_BINDOBJECTAS("kq_octree_updatepointer", octree_updatepointer),
    KQ_ZAD_BINDOBJECTAS("kq_octree_test", octree_test),
    KQ_ZAD_BINDOBJECT(kq_octree_nodeinsertinclude),
    KQ_ZAD_BINDOBJECT(kq_octree_nodedeleteinclude),
    KQ_ZAD_BINDOBJECT(kq_octree_getparentclass),
    KQ_ZAD_BINDOBJECTAS("kq_octree_setparentclass", octree_setparentclass),
    KQ_ZAD_BIND(kq_octree_load),
    KQ_ZAD_BIND(kq_octree_save),
    KQ_ZAD_BINDOBJECT(kq_octree_free),
    KQ_ZAD_BINDOBJECTAS("kq_octree_getnblevel", octree_getnblevel),
    KQ_ZAD_BINDOBJECTAS("kq_octree_getnbnode", octree_getnbnode),
    KQ_ZAD_BINDOBJECTAS("kq_octree_getnbexclude", octree_getnbexclude),
    KQ_ZAD_BINDOBJECTAS("kq_octree_nodegetlevel", octree_nodegetlevel),
    KQ_ZAD_BINDOBJECTAS("kq_octree_nodegetnbinclude", octree_nodegetnbinclude),
    KQ_ZAD_BINDOBJECTAS("kq_octree_nodegetpos", octree_nodegetpos),
    KQ_ZAD_BINDOBJECTAS("kq_octree_nodegetsize", octree_nodegetsize),
    KQ_ZAD_BINDOBJECTAS("kq_octree_nodegetsphere", octree_nodegetsphere),
    KQ_ZAD_BINDOBJECTAS("kq_octree_insertexclude", octree_insertexclude),
    KQ_ZAD_BINDOBJECTAS("kq_octree_deleteexclude", octree_deleteexclude),
    KQ_ZAD_BINDOBJECTAS("kq_octree_getexclude", octree_getexclude),
    KQ_ZAD_BINDOBJECTAS("kq_octree_setexclude", octree_setexclude),
    KQ_ZAD_BINDOBJECTAS("kq_octree_nodegetinclude", octree_nodegetinclude),
    KQ_ZAD_BINDOBJECTAS("kq_octree_nodesetinclude", octree_nodesetinclude),
};

}  // namespace

int kq_octree_ginstall(kq_tgel* gel)
{
    kq_zad_registerbindings(gel, kq_octree_bindings);
    return 0;
}
