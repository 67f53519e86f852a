// The engine desktop's menu bar: seven menus of entries, each running one command on the level,
// scene or world the level editor holds, and eleven child menus opened from the entries ending in
// ">". Menus are tables of rows matched in table order; a child menu is built, rolled, matched and
// freed each time its entry is chosen.
#pragma once

#include <cstddef>

struct kq_twinboxmenu;
struct kq_tkestrunemenuentry;

struct kq_tkestrunemenutable {
    const kq_tkestrunemenuentry* entries;
    size_t count;
};

// One entry: the title it sits under, its text, and either the command it runs or the child menu
// it opens. A separator has neither.
struct kq_tkestrunemenuentry {
    const char* title;
    const char* entry;
    void (*run)();
    kq_tkestrunemenutable child;
};

// The title every child menu is built under.
constexpr const char KQ_KESTRUNE_CHILDTITLE[] = "Submenu";

// The bar's entries, title by title in the order the bar reads.
kq_tkestrunemenutable kq_kestrune_menubar();

// A toolkit menu holding the table's entries in order (each title placed when its first entry is
// added); the caller frees it.
kq_twinboxmenu* kq_kestrune_buildmenu(const kq_tkestrunemenutable& table);

// The first row of the table whose code the menu gives for `code`; null when none has it.
const kq_tkestrunemenuentry* kq_kestrune_findmenu(kq_twinboxmenu* menu, const kq_tkestrunemenutable& table, int code);

// Runs the entry the code chose: its command, or its child menu rolled beside the bar and the
// command of the child entry chosen there. True when a command ran (a separator, a code of no
// entry or a child menu closed without a choice run none).
bool kq_kestrune_runmenu(kq_twinboxmenu* menu, const kq_tkestrunemenutable& table, int code);
