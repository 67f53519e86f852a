// The toolkit's selection trees: created, filled and freed by their caller.
#include <cstddef>

#include "engine/core/kq_array.h"
#include "engine/core/kq_lowmem.h"
#include "engine/core/kq_str.h"
#include "engine/kernel/kq_plugin.h"
#include "engine/toolkit/kq_winbox.h"
#include "engine/toolkit/kq_winbox_select.h"

namespace {

void tree_append(kq_twinboxtree* tree, int id, int depth, const char* text)
{
    const int32_t index = tree->count;
    void* data = tree->entry;
    auto* entry = static_cast<kq_twinboxselect*>(
        kq_array_insertcelldebug(&tree->count, &data, sizeof(kq_twinboxselect), index, __FILE__, __LINE__));
    tree->entry = static_cast<kq_twinboxselect*>(data);
    *entry = kq_twinboxselect{index, id, depth, 0, 0, {}};
    kq_str_copy(entry->text, text ? text : "");
}

} // namespace

kq_twinboxtree* kq_winbox_createtreeselect()
{
    if (kq_tplugincallback* hook = kq_plugin_gethook(kq_hook_winbox_createtreeselectcb))
        return static_cast<kq_twinboxtree*>(kq_plugin_callbackrunvoidfunction(hook));
    if (!kq_winbox_ison()) return nullptr;
    return static_cast<kq_twinboxtree*>(kq_lowmem_clearallocdebug(sizeof(kq_twinboxtree), __FILE__, __LINE__));
}

int kq_winbox_addtreeselect(kq_twinboxtree* tree, int id, const char* text, int parentid)
{
    if (kq_tplugincallback* hook = kq_plugin_gethook(kq_hook_winbox_addtreeselectcb)) {
        kq_plugin_callbacksetvoidparameter(0, tree);
        kq_plugin_callbacksetintparameter(1, id);
        kq_plugin_callbacksetvoidparameter(2, const_cast<char*>(text));
        kq_plugin_callbacksetintparameter(3, parentid);
        return kq_plugin_callbackrunintfunction(hook);
    }
    if (!kq_winbox_ison() || !tree) return -1;
    if (parentid == -1) {
        tree_append(tree, id, 0, text);
        return id;
    }
    // Only the entries present when the call starts are parents: the children appended here are not.
    const int32_t present = tree->count;
    for (int32_t i = 0; i < present; ++i)
        if (tree->entry[i].id == parentid) tree_append(tree, id, tree->entry[i].depth + 1, text);
    return id;
}

int kq_winbox_treeselect(kq_twinboxtree* tree, const char* title, int32_t* id, char* text, int x, int y)
{
    if (kq_tplugincallback* hook = kq_plugin_gethook(kq_hook_winbox_treeselectcb)) {
        kq_plugin_callbacksetvoidparameter(0, tree);
        kq_plugin_callbacksetvoidparameter(1, const_cast<char*>(title));
        kq_plugin_callbacksetvoidparameter(3, text);
        kq_plugin_callbacksetintparameter(4, x);
        kq_plugin_callbacksetintparameter(5, y);
        const int result = kq_plugin_callbackrunintfunction(hook);
        if (id) *id = kq_plugin_callbackgetintparameter(2);
        return result;
    }
    // The outline is shown by the text editor, which is not part of the toolkit yet: as cancelled.
    return -1;
}

void kq_winbox_closetreeselect(kq_twinboxtree* tree)
{
    if (!kq_winbox_ison() || !tree) return;
    if (kq_tplugincallback* hook = kq_plugin_gethook(kq_hook_winbox_closetreeselectcb)) {
        kq_plugin_callbacksetvoidparameter(0, tree);
        kq_plugin_callbackrunintfunction(hook);
        return;
    }
    void* data = tree->entry;
    kq_array_freedebug(&tree->count, &data, __FILE__, __LINE__);
    kq_lowmem_deallocdebug(tree, __FILE__, __LINE__);
}
