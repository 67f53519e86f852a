// The editor scene's object selection, the lists that build it, and the operations applied to the
// selected objects (or to the current object when none is selected).
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/kq_xarray.h"
#include "engine/editor/kq_baseed.h"
#include "engine/editor/kq_baseed_scn3d.h"
#include "engine/editor/kq_baseed_scn3d_internal.h"
#include "engine/render/kq_rendermode.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/toolkit/kq_winbox_dialog.h"
#include "engine/toolkit/kq_winbox_select.h"

namespace {

// Holds the selection as object indices in ptr_tbaseed.selection, edits it through pick lists and
// runs changes on the objects it names. A list is built in two steps: the fill helpers queue
// entries with an id each, then select_choose shows them and hands back one id, so filling comes
// first. The select and unselect commands repeat this until the list is cancelled, then call
// select_keepcurrent to bring the current object back into the selection. Changes to objects go
// through select_fortargets, except deletion, which has to renumber the stored indices as it goes.
constexpr int SELECT_SORTED = 1;
// Hierarchy lists need this: sorting by text would tear children away from the parent they are
// indented under.
constexpr int SELECT_UNSORTED = 0;

// ---- The selection array ---------------------------------------------------------------------------

int select_count() { return kq_xarray_getnbcell(ptr_tbaseed.selection); }

// The position must be below select_count(); the value is an object index, which may no longer
// name an object, so users of it test the object pointer.
int select_at(int position) { return kq_xarray_getcellint(ptr_tbaseed.selection, position, 0); }

// A linear scan that gives the position in the selection, not the object index, or -1 when the
// object is not selected.
int select_find(int object)
{
    for (int i = 0; i < select_count(); ++i)
        if (select_at(i) == object) return i;
    return -1;
}

bool select_has(int object) { return select_find(object) >= 0; }

void select_append(int object)
{
    // Duplicates are dropped here, so an object is never acted on twice and one removal is enough
    // to unselect it.
    if (select_has(object)) return;
    kq_xarray_insertcellenddebug(ptr_tbaseed.selection, __FILE__, __LINE__);
    kq_xarray_setcellint(ptr_tbaseed.selection, select_count() - 1, 0, object);
}

// Later entries move down one position, so a loop that removes while scanning must run backwards
// or start over.
void select_removeat(int position) { kq_xarray_deletecelldebug(ptr_tbaseed.selection, position, __FILE__, __LINE__); }

void select_clear() { kq_xarray_deletealldebug(ptr_tbaseed.selection, __FILE__, __LINE__); }

// A current object outside a non-empty selection gives way to the first selected one.
void select_keepcurrent()
{
    // With an empty selection the current object stays as it is, since it is then the target of
    // the operations.
    if (select_count() > 0 && !select_has(ptr_tbaseed.currentobj3d)) ptr_tbaseed.currentobj3d = select_at(0);
}

// The selection becomes the objects, in index order, that pass the test.
template <typename Test>
void select_rebuild(kq_tscn3d* scene, Test keep)
{
    // The test runs on all objects before the selection is cleared, because it may read the
    // selection itself. Inverting {1, 3} among four objects marks 0 and 2 first, then stores {0,
    // 2}; clearing first would have selected all four.
    const int count = kq_scn3d_getnbobj3d(scene);
    std::vector<bool> kept(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) kept[static_cast<size_t>(i)] = keep(i);
    select_clear();
    for (int i = 0; i < count; ++i)
        if (kept[static_cast<size_t>(i)]) select_append(i);
}

// ---- Lists -----------------------------------------------------------------------------------------

// Shows the filled list: the chosen entry's id, or false when it was cancelled.
bool select_choose(const char* title, int flags, int* id)
{
    // The id is written only on success, so a caller's starting value survives a cancel.
    // Cancelling is told by the negative return of the list, not by the id, which leaves -1 free
    // as an entry's id.
    int32_t chosen = 0;
    char typed[KQ_WINBOX_SELECTTEXTSIZE] = {};
    if (kq_winbox_select(title, &chosen, typed, -1, -1, flags) < 0) return false;
    *id = chosen;
    return true;
}

// Indents the name by two spaces per level, so depth 3 gives six. The object must exist; the tree
// walkers test that before calling.
void select_addobject(kq_tscn3d* scene, int object, int depth)
{
    const std::string text = std::string(static_cast<size_t>(2 * depth), ' ') +
                             kq_obj3d_getname(kq_scn3d_getindexedobj3d(scene, object));
    kq_winbox_addselect(object, text.c_str(), 0);
}

// The listing rule of a hierarchy list.
enum class select_tree { unselected, selected, all };

// Decides only whether an object gets a line of its own; its descendants are visited either way.
bool select_listed(select_tree which, int object)
{
    switch (which) {
    case select_tree::unselected: return !select_has(object);
    case select_tree::selected: return select_has(object);
    case select_tree::all: return true;
    }
    return false;
}

// Walks depth first, so each child is followed by its own descendants. The object itself is not
// listed. The recursion ends only if no object is its own descendant.
void select_addchildren(kq_tscn3d* scene, int object, int depth, select_tree which)
{
    const int count = kq_scn3d_getobj3dnbchild(scene, object);
    for (int k = 0; k < count; ++k) {
        const int child = kq_scn3d_getobj3dchild(scene, object, k);
        // An index without an object is skipped together with everything below it.
        if (kq_scn3d_getindexedobj3d(scene, child) == nullptr) continue;
        if (select_listed(which, child)) select_addobject(scene, child, depth);
        // The depth grows even when the child was not listed, so a listed grandchild keeps its
        // true indentation under a gap.
        select_addchildren(scene, child, depth + 1, which);
    }
}

// Every root at the depth, each followed by its descendants.
void select_addtree(kq_tscn3d* scene, int depth, select_tree which)
{
    const int roots = kq_scn3d_getnbparentobj3d(scene);
    for (int r = 0; r < roots; ++r) {
        const int root = kq_scn3d_getindexedparentobj3d(scene, r);
        if (kq_scn3d_getindexedobj3d(scene, root) == nullptr) continue;
        if (select_listed(which, root)) select_addobject(scene, root, depth);
        select_addchildren(scene, root, depth + 1, which);
    }
}

// The flat list of the objects that pass the test, the object index as id.
template <typename Test>
void select_addflat(kq_tscn3d* scene, Test listed)
{
    for (int i = 0; i < kq_scn3d_getnbobj3d(scene); ++i)
        if (listed(i)) kq_winbox_addselect(i, kq_obj3d_getname(kq_scn3d_getindexedobj3d(scene, i)), 0);
}

// ---- Targets ---------------------------------------------------------------------------------------

template <typename Action>
void select_fortargets(kq_tscn3d* scene, Action act)
{
    // Indices that name no object are passed over, so actions always receive a valid pointer.
    auto run = [&](int index) {
        if (kq_tobj3d* object = kq_scn3d_getindexedobj3d(scene, index)) act(object);
    };
    // The fallback does not add the current object to the selection, which stays empty afterwards.
    if (select_count() == 0) {
        run(ptr_tbaseed.currentobj3d);
        return;
    }
    for (int i = 0; i < select_count(); ++i) run(select_at(i));
}

} // namespace

int kq_baseed_scn3dchooserender()
{
    char name[KQ_WINBOX_SELECTTEXTSIZE];
    for (int mode = 0; mode < KQ_RENDER_NBMODE; ++mode) {
        kq_baseed_getindexedrendername(mode, name);
        kq_winbox_addselect(mode, name, 0);
    }
    int mode = 0;
    // The && binds tighter than the ?:, and its left side runs first, so mode already holds the
    // chosen id when it is validated. A cancel or an invalid id both give -1.
    return select_choose("Select shader", SELECT_UNSORTED, &mode) && kq_render_isvalidmode(mode) ? mode : -1;
}

int kq_baseed_choosegeommode()
{
    // The position in this table is the mode number: modes[3], "Triangle strip", is mode 3.
    // Reordering the names would change what callers receive.
    static const char* const modes[] = {"None", "Triangle list", "Triangle fan", "Triangle strip",
                                        "Triangle fan and strip"};
    const int count = static_cast<int>(std::size(modes));
    for (int mode = 0; mode < count; ++mode) kq_winbox_addselect(mode, modes[mode], 0);
    int32_t id = 0;
    char text[KQ_WINBOX_SELECTTEXTSIZE] = {};
    const int mode = kq_winbox_listselect(&id, text, -1, -1, 0);
    kq_winbox_freeselect();
    return mode >= 0 && mode < count ? mode : -1;
}

// Lists the unselected descendants of the object, not the object itself, starting at the given
// depth.
void kq_baseed_addscn3dobj3dselecthierarchy(kq_tscn3d* scene, int object, int depth)
{
    select_addchildren(scene, object, depth, select_tree::unselected);
}

void kq_baseed_addscn3dobj3dunselecthierarchy(kq_tscn3d* scene, int object, int depth)
{
    select_addchildren(scene, object, depth, select_tree::selected);
}

void kq_baseed_scn3dobj3dlinkaddselect(kq_tscn3d* scene, int object, int depth)
{
    select_addchildren(scene, object, depth, select_tree::all);
}

void kq_baseed_scn3dobj3dselectcurrent(kq_tscn3d* scene)
{
    if (!scene) return;
    select_addflat(scene, [](int) { return true; });
    int id = 0;
    // The selection is left alone, so the current object may lie outside it until a later command
    // calls select_keepcurrent.
    if (select_choose("Select object", SELECT_SORTED, &id)) ptr_tbaseed.currentobj3d = id;
}

void kq_baseed_scn3dobj3dselect(kq_tscn3d* scene)
{
    if (!scene) return;
    for (int id = 0;;) {
        // Filled again each round, so an object just picked no longer appears in the next list.
        select_addflat(scene, [](int i) { return !select_has(i); });
        if (!select_choose("Select object", SELECT_SORTED, &id)) break;
        select_append(id);
    }
    select_keepcurrent();
}

void kq_baseed_scn3dobj3dunselect(kq_tscn3d* scene)
{
    if (!scene) return;
    for (int position = 0;;) {
        // The entry's id is the position in the selection, not the object index. With {4, 7, 9},
        // choosing 7 returns 1 and leaves {4, 9}; the next list gives 9 the id 1, which is why it
        // is rebuilt each round.
        for (int i = 0; i < select_count(); ++i)
            if (kq_tobj3d* object = kq_scn3d_getindexedobj3d(scene, select_at(i)))
                kq_winbox_addselect(i, kq_obj3d_getname(object), 0);
        if (!select_choose("Unselect object", SELECT_SORTED, &position)) break;
        if (position >= 0 && position < select_count()) select_removeat(position);
    }
    select_keepcurrent();
}

void kq_baseed_scn3dobj3dselecthierarchy(kq_tscn3d* scene)
{
    if (!scene) return;
    for (int id = 0;;) {
        select_addtree(scene, 0, select_tree::unselected);
        if (!select_choose("Select object", SELECT_UNSORTED, &id)) break;
        // The chosen object goes in first, then those below it in index order; ones already
        // selected are ignored by select_append.
        select_append(id);
        for (int i = 0; i < kq_scn3d_getnbobj3d(scene); ++i)
            if (kq_scn3d_isparentobj3d(scene, i, id)) select_append(i);
    }
    select_keepcurrent();
}

void kq_baseed_scn3dobj3dunselecthierarchy(kq_tscn3d* scene)
{
    if (!scene) return;
    for (int id = 0;;) {
        select_addtree(scene, 0, select_tree::selected);
        if (!select_choose("Unselect object", SELECT_UNSORTED, &id)) break;
        // Runs from the end so that a removal shifts only entries already examined. Going forward
        // would skip the entry after each one removed.
        for (int i = select_count() - 1; i >= 0; --i)
            if (select_at(i) == id || kq_scn3d_isparentobj3d(scene, select_at(i), id)) select_removeat(i);
    }
    select_keepcurrent();
}

void kq_baseed_scn3dobj3dselectall(kq_tscn3d* scene)
{
    // No select_keepcurrent is needed: a current object that exists is in the full selection.
    if (scene) select_rebuild(scene, [](int) { return true; });
}

void kq_baseed_scn3dobj3dselectnone(kq_tscn3d* scene)
{
    // Operations then fall back on the current object, which is not changed.
    if (scene) select_clear();
}

void kq_baseed_scn3dobj3dselectinvert(kq_tscn3d* scene)
{
    if (!scene) return;
    // Inverting a full selection empties it, and the current object then stays where it was.
    select_rebuild(scene, [](int i) { return !select_has(i); });
    select_keepcurrent();
}

void kq_baseed_scn3dobj3dselectvisible(kq_tscn3d* scene)
{
    if (!scene) return;
    select_rebuild(scene, [scene](int i) { return !kq_obj3d_ishided(kq_scn3d_getindexedobj3d(scene, i)); });
    select_keepcurrent();
}

void kq_baseed_scn3dobj3dselecthided(kq_tscn3d* scene)
{
    if (!scene) return;
    select_rebuild(scene, [scene](int i) { return kq_obj3d_ishided(kq_scn3d_getindexedobj3d(scene, i)) != 0; });
    select_keepcurrent();
}

void kq_baseed_scn3dobj3dlink(kq_tscn3d* scene)
{
    if (!scene) return;
    for (;;) {
        select_addtree(scene, 0, select_tree::all);
        int object = 0;
        if (!select_choose("Select object to link", SELECT_UNSORTED, &object)) break;
        // The scene's own name heads the parent list with id -1, and the objects follow one level
        // deeper. Choosing it passes -1 as the parent, and cancelling is still distinct because
        // select_choose reports it separately.
        kq_winbox_addselect(-1, kq_scn3d_getname(scene), 0);
        select_addtree(scene, 1, select_tree::all);
        int parent = -1;
        // A cancel at this second list ends the whole command, not just this pair; links made in
        // earlier rounds stay.
        if (!select_choose("Select parent object to link", SELECT_UNSORTED, &parent)) break;
        kq_scn3d_linkobj3d(scene, object, parent);
    }
}

void kq_baseed_scn3dobj3ddelete(kq_tscn3d* scene)
{
    if (!scene) return;
    if (select_count() == 0) {
        const int current = ptr_tbaseed.currentobj3d;
        if (kq_scn3d_getindexedobj3d(scene, current)) kq_scn3d_deleteobj3d(scene, current);
    }
    // Each round deletes the first selected object and drops its entry, so the loop ends when the
    // selection is empty.
    while (select_count() > 0) {
        const int gone = select_at(0);
        // Objects after the deleted one move down an index, so larger entries are lowered to keep
        // naming the same objects. With {2, 5, 1}, deleting 2 leaves {4, 1}.
        for (int i = 1; i < select_count(); ++i)
            if (select_at(i) > gone) kq_xarray_setcellint(ptr_tbaseed.selection, i, 0, select_at(i) - 1);
        if (kq_scn3d_getindexedobj3d(scene, gone)) kq_scn3d_deleteobj3d(scene, gone);
        select_removeat(0);
    }
    kq_scn3d_check(scene);
    // The old index may now name another object or none, so the current object restarts at the
    // first.
    ptr_tbaseed.currentobj3d = 0;
}

void kq_baseed_scn3dobj3dsetshader(kq_tscn3d* scene)
{
    if (!scene) return;
    const int mode = kq_baseed_scn3dchooserender();
    if (mode < 0) return;
    select_fortargets(scene, [mode](kq_tobj3d* object) {
        for (int face = 0; face < kq_obj3d_getnbface(object); ++face) {
            const int channels = kq_obj3d_getfacenbchannel(object, face);
            // Only the last channel of a face takes the mode: with three channels that is channel
            // 2. Faces without channels are skipped, as the index would be -1.
            if (channels > 0) kq_obj3d_setfacerender(object, face, channels - 1, mode);
        }
    });
    kq_scn3d_check(scene);
}

void kq_baseed_scn3dobj3dhide(kq_tscn3d* scene) { select_fortargets(scene, kq_obj3d_hide); }

void kq_baseed_scn3dobj3dunhide(kq_tscn3d* scene) { select_fortargets(scene, kq_obj3d_unhide); }

void kq_baseed_scn3dobj3dfacemap(kq_tscn3d* scene)
{
    select_fortargets(scene, [](kq_tobj3d* object) { kq_obj3d_facemap(object, -1); });
}

void kq_baseed_scn3dobj3dcubemap(kq_tscn3d* scene)
{
    select_fortargets(scene, [](kq_tobj3d* object) { kq_obj3d_cubemap(object, -1); });
}

void kq_baseed_scn3dobj3dspheremap(kq_tscn3d* scene)
{
    select_fortargets(scene, [](kq_tobj3d* object) { kq_obj3d_spheremap(object, -1); });
}

void kq_baseed_scn3dobj3dsetcollisionid(kq_tscn3d* scene)
{
    if (!scene) return;
    // The dialog starts from the current object's id even when the selection is the target, and
    // from 0 when there is no current object. The targets' own ids are not shown, and all of them
    // receive the one value.
    kq_tobj3d* current = kq_scn3d_getindexedobj3d(scene, ptr_tbaseed.currentobj3d);
    int32_t id = current ? static_cast<int32_t>(kq_obj3d_getcollisionid(current)) : 0;
    kq_winbox_idmodify("Collision id", &id, -1, -1);
    select_fortargets(scene, [id](kq_tobj3d* object) { kq_obj3d_setcollisionid(object, static_cast<uint32_t>(id)); });
}
