#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/kq_types.h"
#include "engine/files/kq_file.h"
#include "engine/files/kq_packfile.h"
#include "tests/engine/files/kq_files_fixture.h"

namespace {

class KqFileScript : public KqFilesScriptTest {
protected:
    void SetUp() override
    {
        KqFilesScriptTest::SetUp();
        use([] {}, [] { kq_file_uninstall(); });
    }
};

const char* const listing = R"(class main
dim handle,int
dim value,int
dim wide,float
dim pointer,void
dim buffer,void
dim data,void
dim size,int
label start
  callcfunction kq_file_open,typed,handle,1
  callcfunction kq_file_readint32,handle,value
  callcfunction kq_file_readfloat64,handle,wide
  callcfunction kq_file_readvoid,handle,pointer
  callcfunction kq_file_getpos,handle
  ret
label nullbuffer
  callcfunction kq_file_read,handle,buffer,4
  ret
label getbuffer
  callcfunction kq_filememory_getbuffer,typed,data,size
  ret
)";

TEST_F(KqFileScript, TypedReadsAndMemoryFilesThroughTheBindings)
{
    uint8_t bytes[16];
    kq_le_set32(bytes, 0x01020304);
    double half = 2.5;
    std::memcpy(bytes + 4, &half, 8);
    kq_le_set32(bytes + 12, 0x11223344);
    kq_filememory_directinstall("typed", bytes, sizeof bytes);

    kq_tgel* gel = kq_zadasm_load(listing);
    kq_file_ginstall(gel);
    kq_filememory_ginstall(gel);
    run(gel);
    EXPECT_EQ(intof("main::value"), 0x01020304);
    EXPECT_EQ(floatof("main::wide"), 2.5f);
    EXPECT_EQ(voidof("main::pointer"), 0x11223344);
    EXPECT_EQ(intof("$d0"), 16);

    testing::internal::CaptureStdout();
    run(gel, "nullbuffer");
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(intof("$d0"), -1);
    EXPECT_NE(printed.find("Error C file:\"kq_file\""), std::string::npos) << printed;

    run(gel, "getbuffer");
    EXPECT_EQ(intof("main::size"), 16);
    EXPECT_EQ(voidof("main::data"), reinterpret_cast<kq_ptrint>(ptr_tfileglobal.memory[0].data));
    kq_file_close(intof("main::handle"));
}

} // namespace
