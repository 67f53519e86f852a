/*
 * Drives the pack and unpack bindings from a small script listing: the C++ side loads it, installs
 * the bindings, stores buffer addresses in the script's variables and runs one label at a time.
 * Variables keep their values between runs, so unpack reads the bytes that pack wrote. Null
 * arguments must end in a printed report.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/files/kq_crunch.h"
#include "tests/engine/files/kq_files_fixture.h"
#include "tests/support/kq_printed.h"

namespace {

class KqCrunchScript : public KqFilesScriptTest {
protected:
    static void setpointer(const char* name, const void* pointer)
    {
        kq_zadasm_variable(name)->value.p = reinterpret_cast<kq_ptrint>(pointer);
    }
};

const char* const listing = R"(class main
dim source,void
dim packed,void
dim unpacked,void
dim size,int
label start
  callcfunction kq_crunch_ginstall,0
  callcfunction kq_crunch_getsize,10
  ret
label pack
  callcfunction kq_crunch_pack,source,0,packed,0,size,3
  ret
label unpack
  callcfunction kq_crunch_unpack,packed,unpacked,9,3
  ret
)";

TEST_F(KqCrunchScript, PacksAndUnpacksThroughTheBindings)
{
    kq_tgel* gel = kq_zadasm_load(listing);
    kq_crunch_ginstall(gel);
    testing::internal::CaptureStdout();
    run(gel);
    // The null install is reported, yet the script goes on: $d0 holds the result of the getsize
    // call after it.
    EXPECT_EQ(intof("$d0"), 65556);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Error C file:\"kq_crunch\""), std::string::npos);

    const char text[] = "abcabcabc";
    std::vector<uint8_t> packed(static_cast<size_t>(kq_crunch_getsize(9)));
    setpointer("main::source", text);
    setpointer("main::packed", packed.data());
    kq_zadasm_variable("main::size")->value.i = 9;
    // size goes in as 9, the source length, and comes back as 6, the packed length.
    run(gel, "pack");
    ASSERT_EQ(intof("main::size"), 6);
    EXPECT_EQ(std::memcmp(packed.data(), "\x02" "abc\xC5\x02", 6), 0);

    char out[9] = {};
    setpointer("main::unpacked", out);
    run(gel, "unpack");
    EXPECT_EQ(std::memcmp(out, text, 9), 0);
    // Unpacking moves both script pointers past what it used, 6 bytes read and 9 written, so the
    // output is compared through out.
    EXPECT_EQ(voidof("main::packed"), reinterpret_cast<kq_ptrint>(packed.data() + 6));
    EXPECT_EQ(voidof("main::unpacked"), reinterpret_cast<kq_ptrint>(out + 9));
}

TEST_F(KqCrunchScript, NullBuffersAreReported)
{
    kq_tgel* gel = kq_zadasm_load(listing);
    kq_crunch_ginstall(gel);
    setpointer("main::source", nullptr);
    kq_zadasm_variable("main::size")->value.i = 9;
    const std::string printed = kq_printed([&] {
        run(gel, "pack");
        run(gel, "unpack");
    });
    EXPECT_EQ(intof("main::size"), 9);
    size_t first = printed.find("Error C file:\"kq_crunch\"");
    ASSERT_NE(first, std::string::npos);
    // Searching from first + 1 skips the report from pack, so unpack must have printed its own.
    EXPECT_NE(printed.find("Error C file:\"kq_crunch\"", first + 1), std::string::npos);
}

} // namespace
