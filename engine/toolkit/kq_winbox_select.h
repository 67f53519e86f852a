// The window toolkit's selection list and tree.
//
// List: callers fill the one global list entry by entry, then show it once with the "Selector"
// (`kq_winbox_select`, with an input line so that a name not in the list can be typed) or the small
// "List selector" (`kq_winbox_listselect`); both answer the chosen entry's insertion index and
// empty the list when they end.
//
// Tree: owned by its caller, an array of entries whose shape is read from their order: the parent
// of an entry of depth d > 0 is the nearest earlier entry of smaller depth.
//
// Each operation can be replaced by a plug-in through its hook: the hook then gets the arguments in
// the parameter cells and its answer is the operation's, and the built-in list is left alone.
#pragma once

#include <cstdint>

constexpr int KQ_WINBOX_SELECTTEXTSIZE = 512;

struct kq_twinboxselect {
    int32_t index; // the entry's position when it was added: what the dialogs answer
    int32_t id;    // the caller's value, handed back through the id out-parameter
    int32_t depth; // trees only
    int32_t open;  // trees only
    uint32_t color; // RGB565 colour of the entry's text
    char text[KQ_WINBOX_SELECTTEXTSIZE];
};

struct kq_twinboxtree {
    int32_t count;
    kq_twinboxselect* entry;
};

// Hook cells: 0 id, 1 text.
void kq_winbox_addselect(int id, const char* text, int color);
// Hook cells: 0 title, 2 text, 3 x, 4 y, 5 flags; the id comes back in cell 1. Flags bit 0 sorts
// the list by text before it is shown. -1 for "Select" (the input line handed back in text, id 0),
// a close (id untouched, text empty), an empty list or the toolkit off.
int kq_winbox_select(const char* title, int32_t* id, char* text, int x, int y, int flags);
// Hook cells: 1 text, 2 x, 3 y, 4 flags; the id comes back in cell 0.
int kq_winbox_listselect(int32_t* id, char* text, int x, int y, int flags);
// The order of the sorted lists: 1 when the text of a is not below that of b, ignoring case.
int kq_winbox_sortselect(void* a, void* b, void* user);
int kq_winbox_getnbselect();
// The entry at that position of the list (null out of range).
const kq_twinboxselect* kq_winbox_getselectentry(int index);
// Empties the list.
void kq_winbox_freeselect();
// The toolkit's uninstall: the list emptied and both dialogs back at their first row.
void kq_winbox_uninstallselect();
// The first rows the two dialogs showed last, kept across calls.
int kq_winbox_getselectfirstrow();
int kq_winbox_getlistselectfirstrow();

// A new empty tree; null when the toolkit is off. Hook "kq_winbox_createtreeselectcb", run as a
// pointer function.
kq_twinboxtree* kq_winbox_createtreeselect();
// Parent id -1 appends a root; otherwise a child is appended under every entry present whose id is
// the parent id (none: nothing). Answers the id, or -1 without the toolkit or the tree. Hook cells:
// 0 tree, 1 id, 2 text, 3 parent id.
int kq_winbox_addtreeselect(kq_twinboxtree* tree, int id, const char* text, int parentid);
// Shows the tree as an outline in the editor's pick mode and answers the index of the entry whose
// text was picked (its id and text handed back), or -1 on a close, without the toolkit or for an
// empty tree. A pick on the indentation or the marker opens or closes the branch, a pick below the
// last line picks nothing; either shows the outline again. Branch states stay in the tree. Hook
// cells: 0 tree, 1 title, 3 text, 4 x, 5 y; the id comes back in cell 2.
int kq_winbox_treeselect(kq_twinboxtree* tree, const char* title, int32_t* id, char* text, int x, int y);
// Frees the tree; nothing without the toolkit or the tree. Hook cell 0: the tree.
void kq_winbox_closetreeselect(kq_twinboxtree* tree);
