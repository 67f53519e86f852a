// The toolkit's selection trees: created, filled and freed by their caller, shown as an outline in
// the text editor's pick mode, where a pick on a marker opens or closes its branch.
#include <cstddef>

#include "engine/core/kq_array.h"
#include "engine/core/kq_lowmem.h"
#include "engine/core/kq_str.h"
#include "engine/files/kq_texteditor.h"
#include "engine/kernel/kq_plugin.h"
#include "engine/toolkit/kq_winbox.h"
#include "engine/toolkit/kq_winbox_editor.h"
#include "engine/toolkit/kq_winbox_select.h"

namespace {

// Builds trees as flat arrays in which only order and depth give the shape, and shows them as
// text. kq_winbox_treeselect loops: tree_outline writes the visible entries as lines and notes
// which entry each line stands for, the editor returns a picked line and column, and these either
// choose the entry or go to tree_toggle before the outline is built again. The open flags live in
// the tree, so they last between calls. Appending may move the entry array, so pointers into it
// must not be held across an append.
void tree_append(kq_twinboxtree* tree, int id, int depth, const char* text)
{
    // Taken before the insert raises the count, so it is the new entry's position, and what a pick
    // later answers.
    const int32_t index = tree->count;
    void* data = tree->entry;
    auto* entry = static_cast<kq_twinboxselect*>(
        kq_array_insertcelldebug(&tree->count, &data, sizeof(kq_twinboxselect), index, __FILE__, __LINE__));
    tree->entry = static_cast<kq_twinboxselect*>(data);
    *entry = kq_twinboxselect{index, id, depth, 0, 0, {}};
    kq_str_copy(entry->text, text ? text : "");
}

constexpr int TREE_COLUMNS = 48;

bool tree_haschildren(const kq_twinboxtree& tree, int n)
{
    // Children follow their parent directly, so one look at the next entry is enough. With depths
    // 0, 1, 1 only the first entry has children.
    return n + 1 < tree.count && tree.entry[n + 1].depth > tree.entry[n].depth;
}

// Roots show, and entries whose parent (the nearest earlier entry of smaller depth) is open.
bool tree_visible(const kq_twinboxtree& tree, int n)
{
    const int depth = tree.entry[n].depth;
    if (depth <= 0) return true;
    for (int p = n - 1; p >= 0; --p)
        if (tree.entry[p].depth < depth) return tree.entry[p].open != 0;
    return false;
}

// One line per visible entry: indentation, the marker, a blank, the text. The entry of each line
// goes into lineentry.
kq_twbtexteditor* tree_outline(const kq_twinboxtree& tree, int32_t* lineentry)
{
    kq_twbtexteditor* doc = kq_winbox_texteditornew();
    for (int n = 0; n < tree.count; ++n) {
        const kq_twinboxselect& entry = tree.entry[n];
        if (!tree_visible(tree, n)) continue;
        char line[KQ_WINBOX_SELECTTEXTSIZE] = {};
        // Two blanks per level, then marker and blank, put the text at column 2 * depth + 2;
        // kq_winbox_treeselect relies on this to tell text from marker.
        for (int i = 0; i < entry.depth && 2 * i + 2 < KQ_WINBOX_SELECTTEXTSIZE; ++i) kq_str_append(line, "  ");
        kq_str_append(line, !tree_haschildren(tree, n) ? " " : entry.open ? "-" : "+");
        kq_str_append(line, " ");
        kq_str_append(line, entry.text);
        // Must come before the insert: the line count at this point is the number the new line
        // will get.
        lineentry[kq_winbox_texteditorgetnbline(doc)] = n;
        kq_winbox_texteditorinsertline(doc, line, -1, -1, -1);
    }
    return doc;
}

// An open entry closes with everything below it; a closed one opens alone.
void tree_toggle(kq_twinboxtree& tree, int n)
{
    kq_twinboxselect& entry = tree.entry[n];
    if (!entry.open) {
        entry.open = 1;
        return;
    }
    entry.open = 0;
    // Stops at the first entry that is not deeper. With depths 0, 1, 2, 1, 0, closing the first
    // clears the next three and leaves the last alone.
    for (int k = n + 1; k < tree.count && tree.entry[k].depth > entry.depth; ++k) tree.entry[k].open = 0;
}

} // namespace

kq_twinboxtree* kq_winbox_createtreeselect()
{
    // The hook is asked before the toolkit check, so a plug-in can supply a tree even with the
    // toolkit off.
    if (kq_tplugincallback* hook = kq_plugin_gethook(kq_hook_winbox_createtreeselectcb))
        return static_cast<kq_twinboxtree*>(kq_plugin_callbackrunvoidfunction(hook));
    if (!kq_winbox_ison()) return nullptr;
    // Cleared memory is already a valid empty tree: count 0 and no entries.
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
    // Without the fixed bound, adding id 5 under parent 5 would match its own new child and never
    // end. Children go to the end of the array, so add a branch's entries before its next sibling,
    // or they read as belonging to that sibling.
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
    if (!kq_winbox_ison() || !tree || tree->count <= 0) return -1;
    void* cells = nullptr;
    int32_t nbcells = 0;
    // One cell per entry is enough for any round, since an entry makes at most one line.
    kq_array_createdebug(&nbcells, &cells, sizeof(int32_t), tree->count, __FILE__, __LINE__);
    auto* lineentry = static_cast<int32_t*>(cells);
    int result = -1;
    for (;;) {
        // The startup cursor also brings the pick back after the editor returns, so it is reset
        // before each round.
        kq_winbox_texteditorsetstartupcursor(0, 0);
        kq_twbtexteditor* doc = tree_outline(*tree, lineentry);
        const int lines = kq_winbox_texteditorgetnbline(doc);
        const int picked = kq_winbox_texteditor(title, &doc, x, y, TREE_COLUMNS, -1, KQ_WINBOX_EDITORPICK);
        // Freed in each round before any exit or repeat; the next round builds a new outline from
        // the changed flags.
        kq_winbox_texteditorfree(doc);
        int32_t column = 0, line = 0;
        kq_winbox_texteditorgetstartupcursor(&column, &line);
        // Any other answer ends with -1 and leaves id and text untouched.
        if (picked != 1) break;
        // A press below the last line picks nothing: the outline shows again.
        if (line < 0 || line >= lines) continue;
        const int n = lineentry[line];
        const kq_twinboxselect& entry = tree->entry[n];
        // At depth 2 the text starts at column 6, so columns 0 to 5 toggle the branch. For an
        // entry without children the flag flips too, but its line looks the same.
        if (column >= 2 * entry.depth + 2) {
            if (id) *id = entry.id;
            if (text) kq_str_copy(text, entry.text);
            result = entry.index;
            break;
        }
        tree_toggle(*tree, n);
    }
    // A choice and a close both leave the loop to here, so the line table is freed either way.
    kq_array_freedebug(&nbcells, &cells, __FILE__, __LINE__);
    return result;
}

void kq_winbox_closetreeselect(kq_twinboxtree* tree)
{
    // Unlike in the other tree calls, these checks come before the hook, so a plug-in is not asked
    // about a null tree.
    if (!kq_winbox_ison() || !tree) return;
    if (kq_tplugincallback* hook = kq_plugin_gethook(kq_hook_winbox_closetreeselectcb)) {
        kq_plugin_callbacksetvoidparameter(0, tree);
        kq_plugin_callbackrunintfunction(hook);
        return;
    }
    void* data = tree->entry;
    // The entries go first, because their count is stored in the tree itself.
    kq_array_freedebug(&tree->count, &data, __FILE__, __LINE__);
    kq_lowmem_deallocdebug(tree, __FILE__, __LINE__);
}
