/*
 * Runs small assembled programs that call the kq_unicode functions and checks what a script sees
 * of them. Loading a listing binds main::a and main::b to the fixture's two buffers; a test then
 * runs labels one by one and reads an integer result from $d0 or a float from $f0. Labels run in
 * one test share the buffers, so text changed by one run is seen by the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/kq_str.h"
#include "engine/core/kq_unicode.h"
#include "tests/engine/core/kq_strscriptnames.h"
#include "tests/support/kq_zad_test.h"

namespace {

class KqUnicodeScript : public KqZadTest {
protected:
    uint16_t a[KQ_UNICODE_BUFFERSIZE] = {'a', 'B', 'c', 0};
    uint16_t b[KQ_UNICODE_BUFFERSIZE] = {'b', 'c', 0};

    kq_tgel* load(const char* listing)
    {
        kq_tgel* gel = kq_zadasm_loadwith(listing, kq_unicode_ginstall);
        // Both lookups are dereferenced at once, so a listing has to declare a and b in class
        // main.
        kq_zadasm_variable("main::a")->value.p = reinterpret_cast<kq_ptrint>(a);
        kq_zadasm_variable("main::b")->value.p = reinterpret_cast<kq_ptrint>(b);
        return gel;
    }

    static std::u16string units(const uint16_t* text) { return reinterpret_cast<const char16_t*>(text); }
};

}  // namespace

TEST_F(KqUnicodeScript, EveryNameIsBoundInOrderWithItsResultKind)
{
    const std::vector<KqScriptName> names = kq_unicodescriptnames();
    EXPECT_EQ(kq_unboundnames(kq_unicode_ginstall, names), std::vector<std::string>{});
    EXPECT_EQ(kq_registeredorder(kq_unicode_ginstall), kq_namesof(names));
}

TEST_F(KqUnicodeScript, TextsAreBufferAddresses)
{
    kq_tgel* gel = load(R"(class main
dim a,void
dim b,void
label find
  callcfunction kq_unicode_find,a,b
  ret
label findcase
  callcfunction kq_unicode_findcase,a,b
  ret
label crc
  callcfunction kq_unicode_getcrccase,a
  ret
label build
  callcfunction kq_unicode_appendfloat,a,0.5
  callcfunction kq_unicode_appendtab,a
  callcfunction kq_unicode_appendhex,a,255
  ret
label getchar
  callcfunction kq_unicode_getchar,a,511
  ret
)");
    run(gel, "find");
    EXPECT_EQ(intof("$d0"), -1);
    run(gel, "findcase");
    // Ignoring case, "bc" matches "Bc" at index 1 of "aBc"; the exact search above gives -1.
    EXPECT_EQ(intof("$d0"), 1);
    run(gel, "crc");
    EXPECT_EQ(intof("$d0"), kq_str_getcrccase("abc"));
    run(gel, "build");
    EXPECT_EQ(units(a), u"aBc0.50000\t0x000000ff");
    a[KQ_UNICODE_BUFFERSIZE - 1] = 7;
    // The listing's index 511 has to equal KQ_UNICODE_BUFFERSIZE - 1, so the two change together.
    run(gel, "getchar");
    EXPECT_EQ(intof("$d0"), 7);
}

TEST_F(KqUnicodeScript, NullTextsGiveTheirFailureValues)
{
    kq_tgel* gel = load(R"(class main
dim a,void
dim b,void
label copy
  callcfunction kq_unicode_copy,a,b
  ret
label find
  callcfunction kq_unicode_find,b,a
  ret
label float
  callcfunction kq_unicode_dectofloat,b
  ret
)");
    // This has to follow load, which points b at its buffer.
    kq_zadasm_variable("main::b")->value.p = 0;
    testing::internal::CaptureStdout();
    run(gel, "copy");
    EXPECT_EQ(intof("$d0"), -1);
    EXPECT_EQ(units(a), u"aBc");
    run(gel, "find");
    // A null searched text gives 0, not the -1 of a text without a match.
    EXPECT_EQ(intof("$d0"), 0);
    run(gel, "float");
    EXPECT_EQ(floatof("$f0"), -1.0f);
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("  Error C file:\"kq_unicode\""), std::string::npos) << printed;
}
