// The window toolkit's selection list: callers fill the one global list entry by entry, then show
// it once with the "Selector" (`kq_winbox_select`) or the small "List selector"
// (`kq_winbox_listselect`), which answer the chosen entry's insertion index.
//
// Each operation can be replaced by a plug-in through its hook ("kq_winbox_addselectcb",
// "kq_winbox_selectcb", "kq_winbox_listselectcb"): the hook then gets the arguments in the
// parameter cells and its answer is the operation's, and the built-in list is left alone. Without
// a hook the dialogs come with the toolkit's windows; until then a list is dropped unshown and the
// answer is -1, as if cancelled.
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

// Hook cells: 0 id, 1 text.
void kq_winbox_addselect(int id, const char* text, int color);
// Hook cells: 0 title, 2 text, 3 x, 4 y, 5 flags; the id comes back in cell 1. Flags bit 0 sorts
// the list by text before it is shown.
int kq_winbox_select(const char* title, int32_t* id, char* text, int x, int y, int flags);
// Hook cells: 1 text, 2 x, 3 y, 4 flags; the id comes back in cell 0.
int kq_winbox_listselect(int32_t* id, char* text, int x, int y, int flags);
int kq_winbox_getnbselect();
// Empties the list.
void kq_winbox_freeselect();
