/*
 * Answers key reads from one static record, in two ways. A state read turns an engine key into a
 * platform code through the translation, then reads that code's table entry. A typed key comes
 * from inkey, which takes the pushed-back key or else asks the driver. Both kinds of read reset
 * the pointer's idle time when they answer non-zero; raw table reads do not.
 */
#include "engine/kernel/kq_keyboard.h"

#include <cstring>

#include "engine/kernel/kq_driver.h"
#include "engine/kernel/kq_mouse.h"
#include "engine/script/kq_zad_bind.h"

namespace {

kq_tkeyboard keyboard_global;

bool keyboard_iskey(int key) { return key >= 0 && key < KQ_KEYBOARD_NBKEY; }
bool keyboard_iscode(int code) { return code >= 0 && code < KQ_KEYBOARD_NBCODE; }

// Any key read keeps the pointer awake.
int keyboard_active(int value)
{
    if (value) kq_mouse_resetpower();
    return value;
}

} // namespace

kq_tkeyboard* const ptr_tkeyboard = &keyboard_global;

int kq_keyboard_install()
{
    // The flag makes a repeated install do nothing, so the driver's keyboard starts once until an
    // uninstall.
    if (keyboard_global.flags & KQ_KEYBOARD_INSTALLED) return 0;
    kq_driver_installkeyboard();
    keyboard_global.flags |= KQ_KEYBOARD_INSTALLED;
    return 0;
}

int kq_keyboard_uninstall()
{
    if (!(keyboard_global.flags & KQ_KEYBOARD_INSTALLED)) return 0;
    kq_driver_uninstallkeyboard();
    keyboard_global.flags &= ~KQ_KEYBOARD_INSTALLED;
    return 0;
}

int kq_keyboard_isinstalled() { return (keyboard_global.flags & KQ_KEYBOARD_INSTALLED) ? 1 : 0; }

int kq_keyboard_cleartable()
{
    std::memset(keyboard_global.table, 0, sizeof keyboard_global.table);
    return 0;
}

int kq_keyboard_settranslation(int key, int code)
{
    // An accepted code fits the uint8_t and is a valid table index, so getkey and setkey need to
    // check only the key.
    if (keyboard_iskey(key) && keyboard_iscode(code)) keyboard_global.translation[key] = static_cast<uint8_t>(code);
    return 0;
}

int kq_keyboard_gettranslation(int key) { return keyboard_iskey(key) ? keyboard_global.translation[key] : 0; }

int kq_keyboard_getkey(int key)
{
    if (!keyboard_iskey(key)) return 0;
    return keyboard_active(keyboard_global.table[keyboard_global.translation[key]]);
}

int kq_keyboard_setkey(int key, int value)
{
    // The value is cut to 8 signed bits: 255 is kept as -1 and still reads as non-zero, while 256
    // would become 0. Keys translated to the same code share this entry.
    if (keyboard_iskey(key)) keyboard_global.table[keyboard_global.translation[key]] = static_cast<int8_t>(value);
    return 0;
}

int8_t* kq_keyboard_gettable() { return keyboard_global.table; }

int kq_keyboard_gettablevalue(int code) { return keyboard_iscode(code) ? keyboard_global.table[code] : 0; }

int kq_keyboard_settablevalue(int code, int value)
{
    if (keyboard_iscode(code)) keyboard_global.table[code] = static_cast<int8_t>(value);
    return 0;
}

int kq_keyboard_inkey()
{
    // A key pushed back was typed before any the driver holds now: it comes first. Read after the
    // driver's, a look's key was lost whenever a frame passed between the look and the read.
    int key = keyboard_global.pushedkey;
    if (!key) key = kq_driver_inkey();
    keyboard_global.pushedkey = 0;
    keyboard_global.looked = 0;
    // An empty read stores 0 here too, replacing the previous key.
    keyboard_global.lastkey = key;
    return keyboard_active(key);
}

int kq_keyboard_outkey(int code)
{
    keyboard_global.pushedkey = code;
    // A key pushed by a caller is not a look's leftover, so the next look answers it instead of
    // dropping it.
    keyboard_global.looked = 0;
    return 0;
}

int kq_keyboard_lookkey()
{
    // With A then B waiting in the driver, one look answers A; a second look with no inkey between
    // drops A and answers B.
    if (keyboard_global.looked) keyboard_global.pushedkey = 0;
    const int key = kq_keyboard_inkey();
    kq_keyboard_outkey(key);
    // Set after outkey, which clears it.
    keyboard_global.looked = key != 0;
    return key;
}

int kq_keyboard_getlastkey() { return keyboard_global.lastkey; }

int kq_keyboard_setlastkey(int code)
{
    keyboard_global.lastkey = code;
    return 0;
}

namespace {

constexpr char kq_bindingsource[] = "kq_keyboard";

const kq_tzadbinding keyboard_bindings[] = {
    KQ_ZAD_BIND(kq_keyboard_install),
    KQ_ZAD_BIND(kq_keyboard_uninstall),
    KQ_ZAD_BIND(kq_keyboard_isinstalled),
    KQ_ZAD_BIND(kq_keyboard_cleartable),
    KQ_ZAD_BIND(kq_keyboard_settranslation),
    KQ_ZAD_BIND(kq_keyboard_getkey),
    KQ_ZAD_BIND(kq_keyboard_inkey),
    KQ_ZAD_BIND(kq_keyboard_outkey),
    KQ_ZAD_BIND(kq_keyboard_getlastkey),
    KQ_ZAD_BIND(kq_keyboard_setlastkey),
    KQ_ZAD_BIND(kq_keyboard_gettable),
    KQ_ZAD_BIND(kq_keyboard_gettablevalue),
    KQ_ZAD_BIND(kq_keyboard_settablevalue),
    KQ_ZAD_BIND(kq_keyboard_gettranslation),
    KQ_ZAD_BIND(kq_keyboard_setkey),
    KQ_ZAD_BIND(kq_keyboard_ginstall),
};

} // namespace

int kq_keyboard_ginstall(kq_tgel* program)
{
    kq_zad_registerbindings(program, keyboard_bindings);
    return 0;
}
