/*
 * Checks how the keyboard turns keys into codes and codes into stored values, how a pushed-back
 * key is read, what installing does, and which names scripts can call. A key goes through the
 * translation to a code, and the code indexes the value table, so the tests write on one side and
 * read on the other. All of this state sits behind the global ptr_tkeyboard, which the fixture
 * clears before it starts the driver.
 */
#include "engine/kernel/kq_keyboard.h"

#include <gtest/gtest.h>

#include "driver/kq_lowdriver.h"
#include "engine/kernel/kq_mouse.h"
#include "tests/support/kq_bindingcheck.h"
#include "tests/support/kq_test_fixture.h"
#include "tests/support/kq_zad_test.h"

namespace {

// The keyboard lives for the whole program: each test starts it afresh itself, on a started driver
// (which fills the translation).
class KeyboardTest : public KqModuleTest {
protected:
    void SetUp() override
    {
        // Clearing has to come before usedriver(): done afterwards, it would wipe the translation
        // the driver has just filled.
        use([] { *ptr_tkeyboard = kq_tkeyboard{}; }, [] {});
        usedriver();
        use(kq_mouse_install, kq_mouse_uninstall);
    }
};

int keyboard_pending;
// Hands over the pending key once and then answers 0, which the reader takes as no key.
int keyboard_inkeyhook(kq_tgelcontainer*, kq_tplugin*)
{
    int key = keyboard_pending;
    keyboard_pending = 0;
    return key;
}

TEST_F(KeyboardTest, TheDriverTranslatesEveryKeyToItsOwnCode)
{
    for (int key = 0; key < KQ_KEYBOARD_NBKEY; ++key) EXPECT_EQ(kq_keyboard_gettranslation(key), key);
}

TEST_F(KeyboardTest, KeysReadTheTableThroughTheTranslation)
{
    // Key 5 now stands for code 200, so -3 stored under the code is read under the key, and 9
    // stored under the key is read under the code.
    kq_keyboard_settranslation(5, 200);
    kq_keyboard_settablevalue(200, -3);
    EXPECT_EQ(kq_keyboard_getkey(5), -3);
    kq_keyboard_setkey(5, 9);
    EXPECT_EQ(kq_keyboard_gettablevalue(200), 9);
    EXPECT_EQ(kq_keyboard_gettable()[200], 9);
    kq_keyboard_settablevalue(82, 1); // the code key 82 would read through the identity
    EXPECT_EQ(kq_keyboard_getkey(82), 0);
    EXPECT_EQ(kq_keyboard_getkey(-1), 0);
}

TEST_F(KeyboardTest, OutOfRangeKeysAndCodesAreIgnored)
{
    // One argument is out of range in each call: key 82, then codes 256 and -1. Key 3 must
    // therefore still hold its own code.
    kq_keyboard_settranslation(82, 7);
    kq_keyboard_settranslation(3, 256);
    kq_keyboard_settranslation(3, -1);
    EXPECT_EQ(kq_keyboard_gettranslation(3), 3);
    EXPECT_EQ(kq_keyboard_gettranslation(82), 0);
    kq_keyboard_settablevalue(256, 1);
    kq_keyboard_settablevalue(-1, 1);
    kq_keyboard_setkey(82, 1);
    // The whole table is searched because a refused write could land elsewhere: key 82 translates
    // to 0, so setkey(82, 1) might hit code 0.
    for (int code = 0; code < KQ_KEYBOARD_NBCODE; ++code) ASSERT_EQ(kq_keyboard_gettablevalue(code), 0) << code;
    EXPECT_EQ(kq_keyboard_gettablevalue(256), 0);
}

TEST_F(KeyboardTest, PushedBackKeyComesFirstAndNoKeyIsLost)
{
    kq_keyboard_outkey(13);
    EXPECT_EQ(kq_keyboard_inkey(), 13);
    EXPECT_EQ(kq_keyboard_getlastkey(), 13);
    EXPECT_EQ(kq_keyboard_inkey(), 0);
    EXPECT_EQ(kq_keyboard_getlastkey(), 0);
    // A later outkey replaces the first. The key pushed back (a look's, typed earlier) comes before
    // the one the driver holds meanwhile, which follows it.
    kq_keyboard_outkey(13);
    kq_keyboard_outkey(27);
    kq_plugin_callbackinsert("kq_driver_inkeycb", keyboard_inkeyhook);
    keyboard_pending = 65;
    EXPECT_EQ(kq_keyboard_inkey(), 27);
    EXPECT_EQ(kq_keyboard_inkey(), 65);
    EXPECT_EQ(kq_keyboard_inkey(), 0);
}

TEST_F(KeyboardTest, InstallReachesThePlatformOnceAndClearsTheTable)
{
    // Code 10 is the marker: the first install clears it, and the repeated install leaves the new
    // 1 standing.
    kq_keyboard_settablevalue(10, 1);
    kq_keyboard_install();
    EXPECT_EQ(kq_keyboard_isinstalled(), 1);
    EXPECT_EQ(ptr_tlowdriverglobal->virtualkeyboardbenable, 1);
    EXPECT_EQ(kq_keyboard_gettablevalue(10), 0);
    kq_keyboard_settablevalue(10, 1);
    kq_keyboard_install(); // already installed: the platform is not asked again
    EXPECT_EQ(kq_keyboard_gettablevalue(10), 1);
    // One uninstall is enough after two installs, so installs are not counted.
    kq_keyboard_uninstall();
    EXPECT_EQ(kq_keyboard_isinstalled(), 0);
    EXPECT_EQ(ptr_tlowdriverglobal->virtualkeyboardbenable, 0);
}

TEST_F(KeyboardTest, KeysReadWakeThePointer)
{
    // The 300 survives reads that find nothing, and falls to 0 once a held key or a pushed-back
    // one is read.
    ptr_tmouse->idletime = 300;
    kq_keyboard_getkey(4);
    kq_keyboard_inkey();
    EXPECT_EQ(ptr_tmouse->idletime, 300);
    kq_keyboard_setkey(4, 1);
    kq_keyboard_getkey(4);
    EXPECT_EQ(ptr_tmouse->idletime, 0);
    ptr_tmouse->idletime = 300;
    kq_keyboard_outkey(8);
    kq_keyboard_inkey();
    EXPECT_EQ(ptr_tmouse->idletime, 0);
}

} // namespace

namespace {

class KeyboardScriptTest : public KqZadTest {};

TEST_F(KeyboardScriptTest, ScriptNames)
{
    // The order matters too: the last check compares it with the order of registration.
    const std::vector<KqScriptName> names = {
        {"kq_keyboard_install", KQ_GEL_INT},      {"kq_keyboard_uninstall", KQ_GEL_INT},
        {"kq_keyboard_isinstalled", KQ_GEL_INT},  {"kq_keyboard_cleartable", KQ_GEL_INT},
        {"kq_keyboard_settranslation", KQ_GEL_INT}, {"kq_keyboard_getkey", KQ_GEL_INT},
        {"kq_keyboard_inkey", KQ_GEL_INT},        {"kq_keyboard_outkey", KQ_GEL_INT},
        {"kq_keyboard_getlastkey", KQ_GEL_INT},   {"kq_keyboard_setlastkey", KQ_GEL_INT},
        {"kq_keyboard_gettable", KQ_GEL_VOID},    {"kq_keyboard_gettablevalue", KQ_GEL_INT},
        {"kq_keyboard_settablevalue", KQ_GEL_INT}, {"kq_keyboard_gettranslation", KQ_GEL_INT},
        {"kq_keyboard_setkey", KQ_GEL_INT},       {"kq_keyboard_ginstall", KQ_GEL_INT},
    };
    EXPECT_EQ(kq_unboundnames(kq_keyboard_ginstall, names), std::vector<std::string>{});
    EXPECT_EQ(kq_registeredorder(kq_keyboard_ginstall), kq_namesof(names));
}

} // namespace
