/*
 * Exercises the driver's numbered operations: asking whether an id exists, reading values by id
 * and setting them by id. The fixture starts a driver before each test, and the tests then work on
 * the shared state behind ptr_tlowdriverglobal. Setters are checked by looking at the field, or
 * the pad host's state, that they should change; getters by filling a field first and reading it
 * back through its id. One id can mean different things to the integer and pointer calls, as 54
 * does.
 */
#include "driver/kq_lowdriver.h"

#include "platform/pad.h"
#include "platform/sc.h"
#include "tests/support/kq_test_fixture.h"

namespace {

class ExtensionTest : public KqModuleTest {
protected:
    void SetUp() override { usedriver(); }
};

TEST_F(ExtensionTest, WhichIdsExist)
{
    // The ids sit on both sides of the edges where the answer changes: 9 and 10, 41 and 42, 83 to
    // 85, 86 and 87.
    const struct {
        int id;
        int exists;
    } cases[] = {{0, 0}, {1, 1}, {9, 1}, {10, 0}, {41, 0}, {42, 1}, {83, 1}, {84, 0}, {85, 1}, {86, 1}, {87, 0}, {-1, 0}};
    for (const auto& c : cases) EXPECT_EQ(kq_lowdriver_isextexist(c.id), c.exists) << c.id;
}

TEST_F(ExtensionTest, CapabilitiesAreAllAnsweredYesAndOtherIdsZero)
{
    for (int id = 1; id <= 9; ++id) EXPECT_EQ(kq_lowdriver_extgetint(id), 1) << id;
    // 86 exists, unlike the others here, so a 0 from the getter does not tell that an id is
    // unknown.
    for (int id : {0, 10, 84, 86, 200}) EXPECT_EQ(kq_lowdriver_extgetint(id), 0) << id;
    // Id 1 answers only as an integer; the other two getters fall back to zero and null for it.
    EXPECT_EQ(kq_lowdriver_extgetfloat(1), 0.0f);
    EXPECT_EQ(kq_lowdriver_extgetvoid(1), nullptr);
}

TEST_F(ExtensionTest, HeapsLanguageAndFlashResults)
{
    const kq_tlowdriverglobal& g = *ptr_tlowdriverglobal;
    // Without this check two null pointers would compare equal below and prove nothing.
    ASSERT_NE(g.heapmem1, nullptr);
    EXPECT_EQ(kq_lowdriver_extgetvoid(56), g.heapmem1);
    EXPECT_EQ(kq_lowdriver_extgetvoid(57), g.heapmem2);
    // The language changes after the driver has started, so 77 must report the current setting.
    SCHostSetLanguage(SC_LANG_GERMAN);
    EXPECT_EQ(kq_lowdriver_extgetint(77), SC_LANG_GERMAN);
    ptr_tlowdriverglobal->memorycarderror = 3;
    ptr_tlowdriverglobal->memorycardextendederror = -12;
    EXPECT_EQ(kq_lowdriver_extgetint(65), 3);
    EXPECT_EQ(kq_lowdriver_extgetint(66), -12);
}

TEST_F(ExtensionTest, RemotePointersAndSamplesOfEachRemote)
{
    kq_tlowdriverglobal& g = *ptr_tlowdriverglobal;
    // Fill every slot before reading one, with values that differ by remote and axis, so a wrong
    // index shows up.
    for (int remote = 0; remote < 4; ++remote) {
        g.padposx[remote] = 100 + remote;
        g.padposy[remote] = 200 + remote;
    }
    for (int remote = 0; remote < 4; ++remote) {
        // X and y ids alternate from 42: remote 3 reads 42 + 6 = 48 for x and 49 for y. The status
        // pointers follow at 50 to 53.
        EXPECT_EQ(kq_lowdriver_extgetint(42 + 2 * remote), 100 + remote) << remote;
        EXPECT_EQ(kq_lowdriver_extgetint(43 + 2 * remote), 200 + remote) << remote;
        EXPECT_EQ(kq_lowdriver_extgetvoid(50 + remote), g.kpadstatus[remote]) << remote;
    }
    EXPECT_EQ(kq_lowdriver_extgetvoid(54), nullptr);
}

TEST_F(ExtensionTest, RequiredRemotesLetTheOthersGo)
{
    const struct {
        int value;
        bool connected[4];
    } cases[] = {{1, {true, false, false, false}}, {3, {true, true, true, false}}, {4, {true, true, true, true}}};
    for (const auto& c : cases) {
        // Start each case afresh: value 1 leaves only remote 0 connected, while the next case
        // expects three.
        KPADHostClearScript();
        KPADInit();
        kq_lowdriver_extsetint(61, c.value);
        EXPECT_EQ(ptr_tlowdriverglobal->paderrorenabled, c.value);
        for (int remote = 0; remote < 4; ++remote)
            EXPECT_EQ(WPADProbe(remote, nullptr) == WPAD_ERR_NONE, c.connected[remote]) << c.value << " " << remote;
    }
    kq_lowdriver_extsetint(62, 2);
    EXPECT_EQ(ptr_tlowdriverglobal->padrequirenunchuk, 2);
}

TEST_F(ExtensionTest, PointerMaskAndRemoteCallbacks)
{
    // A set bit switches that remote's pointer off: 0b0101 has bits 0 and 2, so remotes 1 and 3
    // keep theirs.
    kq_lowdriver_extsetint(82, 0b0101);
    for (int remote = 0; remote < 4; ++remote)
        EXPECT_EQ(PADHostGetState().pointerenabled[remote], remote % 2 == 1) << remote;
    kq_lowdriver_extsetint(82, 0);
    for (int remote = 0; remote < 4; ++remote) EXPECT_TRUE(PADHostGetState().pointerenabled[remote]) << remote;

    // Lambdas without captures convert to plain function pointers, which is what lets them pass
    // through void* and be compared with the stored fields.
    void (*read)() = [] {};
    void (*error)(int) = [](int) {};
    kq_lowdriver_extsetvoid(63, reinterpret_cast<void*>(read));
    kq_lowdriver_extsetvoid(64, reinterpret_cast<void*>(error));
    EXPECT_EQ(ptr_tlowdriverglobal->readjoystickcallback, read);
    EXPECT_EQ(ptr_tlowdriverglobal->paderrorcallback, error);
    kq_lowdriver_extsetvoid(63, nullptr);
    kq_lowdriver_extsetvoid(64, nullptr);
    EXPECT_EQ(ptr_tlowdriverglobal->readjoystickcallback, nullptr);
    EXPECT_EQ(ptr_tlowdriverglobal->paderrorcallback, nullptr);
}

TEST_F(ExtensionTest, BannerIconsAreClampedToOneToEight)
{
    const struct {
        int value;
        int stored;
    } cases[] = {{0, 1}, {-4, 1}, {1, 1}, {5, 5}, {8, 8}, {12, 8}};
    // Both ends are held: 0 and -4 are stored as 1, and 12 as 8.
    for (const auto& c : cases) {
        kq_lowdriver_extsetint(72, c.value);
        EXPECT_EQ(ptr_tlowdriverglobal->nbsavebannericon, c.stored) << c.value;
    }
}

TEST_F(ExtensionTest, SwitchesSetAndClearTheirFlags)
{
    // Ids 60 and 79 work in reverse, with 0 setting the flag and a non-zero value such as 7
    // clearing it; 80 and 85 set it with 1.
    const struct {
        int id;
        int value;
        int flag;
        bool set;
    } cases[] = {
        {60, 0, KQ_LOWDRIVER_FLAG_REMOTESUSPENDED, true}, {60, 1, KQ_LOWDRIVER_FLAG_REMOTESUSPENDED, false},
        {79, 0, KQ_LOWDRIVER_FLAG_HOMEBLOCKED, true},     {79, 7, KQ_LOWDRIVER_FLAG_HOMEBLOCKED, false},
        {80, 1, KQ_LOWDRIVER_FLAG_HOMENOSAVE, true},      {80, 0, KQ_LOWDRIVER_FLAG_HOMENOSAVE, false},
        {85, 1, KQ_LOWDRIVER_FLAG_WAITRETRACE, true},     {85, 0, KQ_LOWDRIVER_FLAG_WAITRETRACE, false},
    };
    for (const auto& c : cases) {
        // Start with no bits set when the flag should appear and with all set when it should go,
        // so the exact comparison also catches a change to a neighbouring bit.
        ptr_tlowdriverglobal->flag = c.set ? 0 : ~0;
        kq_lowdriver_extsetint(c.id, c.value);
        EXPECT_EQ(ptr_tlowdriverglobal->flag, c.set ? c.flag : ~c.flag) << c.id << " " << c.value;
    }
    kq_lowdriver_extsetint(85, 1);
    EXPECT_EQ(kq_lowdriver_extgetint(85), 1);
    kq_lowdriver_extsetint(85, 0);
    EXPECT_EQ(kq_lowdriver_extgetint(85), 0);
}

TEST_F(ExtensionTest, PlainSettings)
{
    kq_lowdriver_extsetint(78, 0);
    EXPECT_EQ(ptr_tlowdriverglobal->enableresetshutdown, 0);
    kq_lowdriver_extsetint(86, 9);
    EXPECT_EQ(ptr_tlowdriverglobal->debugmode, 9);
}

void ext_callback() {}
void ext_errorcallback(int) {}

TEST_F(ExtensionTest, CallbacksAndParametersAreStored)
{
    kq_lowdriver_extsetvoid(58, reinterpret_cast<void*>(ext_callback));
    kq_lowdriver_extsetvoid(67, reinterpret_cast<void*>(ext_callback));
    EXPECT_EQ(ptr_tlowdriverglobal->clearerrorcallback, ext_callback);
    EXPECT_EQ(ptr_tlowdriverglobal->memorycarderrorcallback, ext_callback);
    kq_lowdriver_extsetvoid(59, reinterpret_cast<void*>(ext_errorcallback));
    EXPECT_EQ(ptr_tlowdriverglobal->dvderrorcallback, ext_errorcallback);

    // The byte count of a space check and the banner title share parameter 0.
    kq_lowdriver_extsetint(68, 2);
    // 69 fills parameter 0 and 68 parameter 1; the texts set below through 70 and 71 replace them
    // in the same two slots.
    kq_lowdriver_extsetint(69, 40000);
    EXPECT_EQ(ptr_tlowdriverglobal->extparameter[0], 40000);
    EXPECT_EQ(ptr_tlowdriverglobal->extparameter[1], 2);
    // The driver keeps the address of the text, not a copy, so the text must outlive the call that
    // sets it.
    static const char16_t title[] = u"Title";
    static const char16_t comment[] = u"Comment";
    kq_lowdriver_extsetvoid(70, const_cast<char16_t*>(title));
    kq_lowdriver_extsetvoid(71, const_cast<char16_t*>(comment));
    EXPECT_EQ(ptr_tlowdriverglobal->extparameter[0], reinterpret_cast<kq_ptrint>(title));
    EXPECT_EQ(ptr_tlowdriverglobal->extparameter[1], reinterpret_cast<kq_ptrint>(comment));
    EXPECT_EQ(kq_lowdriver_extparameterpointer(0), title);
    // A number written over a text is never read back as an address.
    kq_lowdriver_extsetint(69, 5);
    EXPECT_EQ(kq_lowdriver_extparameterpointer(0), nullptr);
    // Whether a slot holds a text is tracked for each one: the number put in slot 0 leaves the
    // comment in slot 1 readable.
    EXPECT_EQ(kq_lowdriver_extparameterpointer(1), comment);
}

TEST_F(ExtensionTest, RumbleOnAndOff)
{
    // The value is the index of the remote, not a strength; 54 starts its motor and 55 stops it.
    kq_lowdriver_extsetint(54, 2);
    EXPECT_TRUE(PADHostGetState().motor[2]);
    EXPECT_FALSE(PADHostGetState().motor[1]);
    kq_lowdriver_extsetint(55, 2);
    EXPECT_FALSE(PADHostGetState().motor[2]);
    // Indexes run from 0 to 3, so 4 is the first one out of range; the call only has to return.
    kq_lowdriver_extsetint(54, 4); // no such remote
}

} // namespace
