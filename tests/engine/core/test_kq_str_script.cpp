#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/kq_str.h"
#include "tests/engine/core/kq_bindingcheck.h"
#include "tests/engine/script/kq_zad_test.h"

namespace {

class KqStrScript : public KqZadTest {
protected:
    char buffer[KQ_STR_BUFFERSIZE] = "";

    kq_tgel* load(const char* listing)
    {
        kq_tgel* gel = kq_zadasm_load(listing);
        kq_str_ginstall(gel);
        kq_zadasm_variable("main::buf")->value.p = reinterpret_cast<kq_ptrint>(buffer);
        return gel;
    }
};

}  // namespace

TEST_F(KqStrScript, EveryNameIsBoundWithItsResultKind)
{
    const std::vector<KqScriptName> names = {
        {"kq_str_ginstall", KQ_GEL_INT},
        {"kq_str_getchar", KQ_GEL_INT},
        {"kq_str_setchar", KQ_GEL_INT},
        {"kq_str_clear", KQ_GEL_INT},
        {"kq_str_copy", KQ_GEL_INT},
        {"kq_str_getsize", KQ_GEL_INT},
        {"kq_str_getcrc", KQ_GEL_INT},
        {"kq_str_getcrccase", KQ_GEL_INT},
        {"kq_str_append", KQ_GEL_INT},
        {"kq_str_appendcr", KQ_GEL_INT},
        {"kq_str_appendtab", KQ_GEL_INT},
        {"kq_str_appendchar", KQ_GEL_INT},
        {"kq_str_appenddirseparator", KQ_GEL_INT},
        {"kq_str_cmp", KQ_GEL_INT},
        {"kq_str_cmpcase", KQ_GEL_INT},
        {"kq_str_find", KQ_GEL_INT},
        {"kq_str_findcase", KQ_GEL_INT},
        {"kq_str_findwordonly", KQ_GEL_INT},
        {"kq_str_findcasewordonly", KQ_GEL_INT},
        {"kq_str_replace", KQ_GEL_INT},
        {"kq_str_replacecase", KQ_GEL_INT},
        {"kq_str_replacewordonly", KQ_GEL_INT},
        {"kq_str_replacecasewordonly", KQ_GEL_INT},
        {"kq_str_middle", KQ_GEL_INT},
        {"kq_str_ucase", KQ_GEL_INT},
        {"kq_str_lcase", KQ_GEL_INT},
        {"kq_str_ltrim", KQ_GEL_INT},
        {"kq_str_rtrim", KQ_GEL_INT},
        {"kq_str_dectoint", KQ_GEL_INT},
        {"kq_str_dectolong", KQ_GEL_VOID},
        {"kq_str_dectofloat", KQ_GEL_FLOAT},
        {"kq_str_inttodec", KQ_GEL_INT},
        {"kq_str_inttohex", KQ_GEL_INT},
        {"kq_str_inttobin", KQ_GEL_INT},
        {"kq_str_longtodec", KQ_GEL_INT},
        {"kq_str_longtohex", KQ_GEL_INT},
        {"kq_str_longtobin", KQ_GEL_INT},
        {"kq_str_floattodec", KQ_GEL_INT},
        {"kq_str_appenddec", KQ_GEL_INT},
        {"kq_str_appendhex", KQ_GEL_INT},
        {"kq_str_appendbin", KQ_GEL_INT},
        {"kq_str_appendlongdec", KQ_GEL_INT},
        {"kq_str_appendlonghex", KQ_GEL_INT},
        {"kq_str_appendlongbin", KQ_GEL_INT},
        {"kq_str_appendfloat", KQ_GEL_INT},
        {"kq_str_convertunicode", KQ_GEL_INT},
        {"kq_str_getfiledirectory", KQ_GEL_INT},
        {"kq_str_getfilename", KQ_GEL_INT},
        {"kq_str_getfileextension", KQ_GEL_INT},
    };
    EXPECT_EQ(kq_unboundnames(kq_str_ginstall, names), std::vector<std::string>{});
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
    EXPECT_EQ(intof("$d0"), 46);
    run(gel, "find");
    EXPECT_EQ(intof("$d0"), 6);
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
    EXPECT_EQ(intof("$d0"), 0);
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("  Error C file:\"kq_str\""), std::string::npos) << printed;
}
