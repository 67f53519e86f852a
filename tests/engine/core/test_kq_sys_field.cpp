/*
 * Checks how the system module works with an attached field, whose keys hold the pack and log
 * settings. The fixture starts a heap, installs the module and makes an empty field; each test
 * attaches it with kq_sys_setfield when needed.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/kq_sys.h"
#include "engine/files/kq_field.h"
#include "tests/support/kq_heap_fixture.h"

namespace {

class KqSysField : public HeapTest {
protected:
    kq_tfield* field = nullptr;

    void SetUp() override
    {
        start(1 << 20);
        use(kq_sys_install, kq_sys_uninstall);
        use([this] { field = kq_field_new(); },
            [this] {
                // Detaching comes first, so the module never holds a pointer to a freed field.
                kq_sys_setfield(nullptr);
                kq_field_free(field);
            });
    }

    std::string value(const char* key) const { return kq_field_getnamedkeyvalue(field, key); }
};

}  // namespace

TEST_F(KqSysField, WithoutFieldOrKeyNothingChanges)
{
    EXPECT_EQ(kq_sys_getpack(), 0);
    kq_sys_setpack(3);
    kq_sys_enablelog();
    EXPECT_EQ(kq_sys_islogenabled(), 1);
    EXPECT_EQ(kq_sys::getfield(), nullptr);

    kq_sys_setfield(field);
    // A field without the key is not given one: the value is dropped and the key count stays 0.
    kq_sys_setpack(3);
    EXPECT_EQ(kq_sys_getpack(), 0);
    EXPECT_EQ(kq_field_getnbkey(field), 0);
}

TEST_F(KqSysField, PackAndLogKeysOfTheSystemField)
{
    kq_field_insertkey(field, "kestrune_pack", "0", "");
    kq_field_insertkey(field, "kestrune_logfile", "0", "");
    kq_sys_setfield(field);
    kq_sys_setpack(5);
    EXPECT_EQ(kq_sys_getpack(), 5);
    EXPECT_EQ(value("kestrune_pack"), "5");
    kq_sys_enablelog();
    EXPECT_EQ(value("kestrune_logfile"), "1");
    kq_sys_disablelog();
    EXPECT_EQ(value("kestrune_logfile"), "0");
    EXPECT_EQ(kq_sys_islogenabled(), 0);
}

TEST_F(KqSysField, TheFieldsWrapperIsMadeOnceAndFreedWithTheField)
{
    kq_sys_setfield(field);
    kq_field* wrapper = kq_sys::getfield();
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(wrapper->field, field);
    EXPECT_EQ(kq_sys::getfield(), wrapper);
    kq_sys_setfield(nullptr);
    kq_field_free(field);
    // Cleared so that the clean-up does not free the field again. No used block may remain, which
    // covers the wrapper too.
    field = nullptr;
    EXPECT_EQ(kq_lowmem_getnbusedblock(), 0);
}
