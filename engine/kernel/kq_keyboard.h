// Keyboard state: the state of each platform key code, the translation of the engine's keys to
// platform codes, and a one-key queue in front of the platform's key presses.
#pragma once

#include "engine/core/kq_types.h"

struct kq_tgel;

constexpr int KQ_KEYBOARD_NBCODE = 256;
constexpr int KQ_KEYBOARD_NBKEY = 82;
constexpr int KQ_KEYBOARD_INSTALLED = 1; // bit of flags

// Lives for the whole program: no install clears it.
struct kq_tkeyboard {
    int32_t flags;
    int32_t pushedkey; // answered by the next inkey when the platform has no key
    int32_t lastkey;   // the last key inkey answered
    int32_t looked;    // the pushed key is the last look's, which no inkey has taken since
    int8_t table[KQ_KEYBOARD_NBCODE];
    uint8_t translation[KQ_KEYBOARD_NBKEY];
};

extern kq_tkeyboard* const ptr_tkeyboard;

int kq_keyboard_install();
int kq_keyboard_uninstall();
int kq_keyboard_isinstalled();
int kq_keyboard_cleartable();
int kq_keyboard_settranslation(int key, int code);
int kq_keyboard_gettranslation(int key);
// The state of an engine key, through its translation; 0 for keys outside 0 to 81.
int kq_keyboard_getkey(int key);
int kq_keyboard_setkey(int key, int value);
int8_t* kq_keyboard_gettable();
int kq_keyboard_gettablevalue(int code);
int kq_keyboard_settablevalue(int code, int value);
// The key pushed back, else the platform's pending key code; 0 when there is none.
int kq_keyboard_inkey();
// Pushes a code back for the next inkey (a later one replaces it).
int kq_keyboard_outkey(int code);
// A look at the next key, as inkey answers it, left for the next inkey. A key an earlier look
// left that no inkey took before this one reached no reader: it goes, and is not held for a later
// one (keys typed while no field takes them must not land in the next field that opens).
int kq_keyboard_lookkey();
int kq_keyboard_getlastkey();
int kq_keyboard_setlastkey(int code);

int kq_keyboard_ginstall(kq_tgel* program);

class kq_keyboard {
public:
    static int install() { return kq_keyboard_install(); }
    static int uninstall() { return kq_keyboard_uninstall(); }
    static int isinstalled() { return kq_keyboard_isinstalled(); }
    static int cleartable() { return kq_keyboard_cleartable(); }
    static int settranslation(int key, int code) { return kq_keyboard_settranslation(key, code); }
};
