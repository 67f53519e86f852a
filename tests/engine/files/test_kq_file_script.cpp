#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/kq_types.h"
#include "engine/files/kq_file.h"
#include "engine/files/kq_filechunck.h"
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

namespace {

const char* const chuncklisting = R"(class main
dim handle,int
dim size,int
dim value,float
label start
  callcfunction kq_file_open,chunks,handle,0
  callcfunction kq_filechunck_writeint,handle,5
  callcfunction kq_filechunck_openwrite,handle,ROOT
  callcfunction kq_filechunck_writefloat64,handle,1.5
  callcfunction kq_filechunck_writeint16,handle,7
  callcfunction kq_filechunck_getsize,handle
  callcfunction kq_filechunck_close,handle
  ret
label reading
  callcfunction kq_file_open,chunks,handle,1
  callcfunction kq_filechunck_openread,handle,18,root,0
  callcfunction kq_filechunck_readfloat64,handle,value
  callcfunction kq_filechunck_getsize,handle
  ret
)";

TEST_F(KqFileScript, ChunksThroughTheBindings)
{
    kq_filememory_directcreate("chunks");
    kq_tgel* gel = kq_zadasm_load(chuncklisting);
    kq_file_ginstall(gel);
    kq_filechunck_ginstall(gel);
    run(gel);
    EXPECT_EQ(intof("$d0"), 18) << "close gives the chunk's size";
    kq_file_close(intof("main::handle"));
    void* data = nullptr;
    int size = 0;
    kq_filememory_getbuffer("chunks", &data, &size);
    ASSERT_EQ(size, 18) << "nothing is written without an open chunk";
    EXPECT_EQ(std::memcmp(data, "ROOT\x12\0\0\0", 8), 0);

    run(gel, "reading");
    EXPECT_EQ(floatof("main::value"), 1.5f);
    EXPECT_EQ(intof("$d0"), 18);
    kq_filechunck_close(intof("main::handle"));
    kq_file_close(intof("main::handle"));
}

} // namespace
