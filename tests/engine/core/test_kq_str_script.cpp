/*
 * Checks that the string functions can be called from scripts with the right arguments and
 * results. The fixture loads a listing with the string functions installed and points the script
 * variable main::buf at a C++ buffer, so both sides work on the same memory. The tests then run
 * one label at a time and read the result from a register.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/kq_str.h"
#include "tests/engine/core/kq_strscriptnames.h"
#include "tests/support/kq_zad_test.h"

namespace {

class KqStrScript : public KqZadTest {
protected:
    char buffer[KQ_STR_BUFFERSIZE] = "";

    kq_tgel* load(const char* listing)
    {
        kq_tgel* gel = kq_zadasm_loadwith(listing, kq_str_ginstall);
        // The variable comes from the listing, so each listing must declare buf in class main, and
        // it can only be set after loading.
        kq_zadasm_variable("main::buf")->value.p = reinterpret_cast<kq_ptrint>(buffer);
        return gel;
    }
};

}  // namespace

TEST_F(KqStrScript, EveryNameIsBoundInOrderWithItsResultKind)
{
    EXPECT_EQ(kq_unboundnames(kq_str_ginstall, kq_strscriptnames()), std::vector<std::string>{});
    EXPECT_EQ(kq_registeredorder(kq_str_ginstall), kq_namesof(kq_strscriptnames()));
}

TEST_F(KqStrScript, BindingsWorkOnScriptBuffers)
{
    kq_tgel* gel = load(R"(class main
dim buf,void
label build
  callcfunction kq_str_copy,buf,string::"Hello"
  callcfunction kq_str_append,buf,string::" world  "
  callcfunction kq_str_rtrim,buf
  callcfunction kq_str_appendtab,buf
  callcfunction kq_str_appendbin,buf,2
  ret
label size
  callcfunction kq_str_getsize,buf
  ret
label find
  callcfunction kq_str_find,buf,string::"world"
  ret
label replace
  callcfunction kq_str_replacewordonly,buf,string::"Hello",string::"Bye"
  ret
label float
  callcfunction kq_str_dectofloat,string::"1.5"
  ret
label long
  callcfunction kq_str_dectolong,string::"-0x10"
  ret
label crc
  callcfunction kq_str_getcrc,string::"abc"
  ret
label getchar
  callcfunction kq_str_getchar,buf,1
  ret
)");
    run(gel, "build");
    EXPECT_EQ(std::string(buffer), "Hello world\t0b" + std::string(30, '0') + "10");
    run(gel, "size");
    // 11 characters of "Hello world", a tab, "0b" and 32 binary digits make 46.
    EXPECT_EQ(intof("$d0"), 46);
    run(gel, "find");
    EXPECT_EQ(intof("$d0"), 6);
    // The result is the position of the replaced word, which is the start of the buffer.
    run(gel, "replace");
    EXPECT_EQ(intof("$d0"), 0);
    EXPECT_EQ(std::string(buffer, 9), "Bye world");
    run(gel, "float");
    EXPECT_EQ(floatof("$f0"), 1.5f);
    run(gel, "long");
    EXPECT_EQ(voidof("$a0"), -16);
    run(gel, "crc");
    EXPECT_EQ(static_cast<uint32_t>(intof("$d0")), 0xCA6598D0u);
    run(gel, "getchar");
    // Reads the second letter of "Bye", so this label depends on the replacement having run before
    // it.
    EXPECT_EQ(intof("$d0"), 'y');
}

TEST_F(KqStrScript, ANullBufferIsReportedAndGivesTheFailureValue)
{
    kq_tgel* gel = load(R"(class main
dim buf,void
label copy
  callcfunction kq_str_copy,buf,string::"x"
  ret
label find
  callcfunction kq_str_find,buf,string::"x"
  ret
)");
    kq_zadasm_variable("main::buf")->value.p = 0;
    testing::internal::CaptureStdout();
    run(gel, "copy");
    EXPECT_EQ(intof("$d0"), -1);
    run(gel, "find");
    // Here the failure value of a search is 0, the same number as a match at the start, so only
    // the printed report tells them apart.
    EXPECT_EQ(intof("$d0"), 0);
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("  Error C file:\"kq_str\""), std::string::npos) << printed;
}
