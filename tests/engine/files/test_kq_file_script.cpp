/*
 * Runs small assembler listings in the script engine to check the script bindings of the file
 * modules: whole-file operations, typed reads, memory files, chunks, packs, property trees and the
 * tags on allocated blocks. A test loads a listing, installs the bindings it calls, runs a label,
 * then reads results from script variables, from $d0 for an integer or from $a0 for a pointer.
 * Labels of one listing share their class variables, so a later run builds on the handles and
 * pointers an earlier one left. Pointers a script only returns are copied into a variable by the
 * test before the next label uses them. Memory files stand in for the disc, which takes no file
 * here.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/kq_types.h"
#include "engine/files/kq_crunch.h"
#include "engine/files/kq_file.h"
#include "engine/core/kq_mem.h"
#include "engine/files/kq_field.h"
#include "engine/files/kq_grapheditor.h"
#include "engine/files/kq_texteditor.h"
#include "engine/files/kq_filechunck.h"
#include "engine/files/kq_filevirtual.h"
#include "engine/files/kq_packfile.h"
#include "tests/support/kq_bindingcheck.h"
#include "tests/engine/files/kq_files_fixture.h"
#include "tests/support/kq_printed.h"

namespace {

// Adds the removal of the file module to the script fixture; the helpers that run labels and read
// variables are inherited from it.
class KqFileScript : public KqFilesScriptTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first, since what is registered next goes on top of what it sets
        // up.
        KqFilesScriptTest::SetUp();
        // The first function of the pair is empty because there is nothing to install here; only
        // the uninstall matters, and no test of this class calls kq_file_uninstall itself.
        use([] {}, [] { kq_file_uninstall(); });
    }
};

// The labels are run in order by one test: start leaves an open handle that nullbuffer reads from.
// The variable buffer is never assigned, so that read is handed a null pointer. The call to
// kq_file_getpos stands last in start so that its answer is what $d0 holds at the end.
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

// Scripts call the whole-file operations for no result: each one that fails says on the console
// which file it did not save (here the disc takes no file).
TEST_F(KqFileScript, AWholeFileOperationThatFailsForAScriptSaysSo)
{
    // The source must exist and hold bytes: an empty or missing one makes copy, append, middle and
    // backup do nothing and succeed, and no error line would be printed.
    kq_filememory_directinstall("src", "bytes", 5);
    kq_tgel* gel = kq_zadasm_load(R"(class main
label start
  callcfunction kq_file_copy,"src","copied"
  callcfunction kq_file_append,"src","appended"
  callcfunction kq_file_middle,"src","range",1,2
  callcfunction kq_file_backup,"src"
  callcfunction kq_filevirtual_attach,"src","host"
  ret
)");
    kq_file_ginstall(gel);
    // The listing calls two modules: kq_filevirtual_attach is bound by this installer, the other
    // four operations by kq_file_ginstall.
    kq_filevirtual_ginstall(gel);
    // Each line names the destination rather than the source. For the backup that is a derived
    // name: src gives src.bak. All five lines are looked for in the output of one run, so a failed
    // operation must not stop the script before the next.
    const std::string printed = kq_printed([&] { run(gel); });
    for (const char* line : {"kq_file_copy() error: copied not saved!", "kq_file_append() error: appended not saved!",
                             "kq_file_middle() error: range not saved!", "kq_file_backup() error: src.bak not saved!",
                             "kq_filevirtual_attach() error: host not saved!"})
        EXPECT_NE(printed.find(line), std::string::npos) << line << "\n" << printed;
    kq_filememory_uninstall("src");
}

// Covers three things on one 16-byte memory file: typed reads into script variables, a read into a
// null buffer, and a script fetching the address and size of the file's bytes.
TEST_F(KqFileScript, TypedReadsAndMemoryFilesThroughTheBindings)
{
    // Layout read back by the start label: a 32-bit integer at bytes 0 to 3, a 64-bit float at 4
    // to 11, and a pointer stored as 32 bits at 12 to 15.
    uint8_t bytes[16];
    kq_le_set32(bytes, 0x01020304);
    // 2.5 has an exact binary form in both widths, so reading the 64-bit value into a 32-bit float
    // variable loses nothing and the check below can compare for equality.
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
    // The position after the three reads is 4 + 8 + 4 = 16, which also proves that the pointer
    // took 4 bytes in the file, whatever the pointer size of the host.
    EXPECT_EQ(intof("$d0"), 16);

    // Uses the handle start left open. The null buffer must give -1 and an error naming the
    // module, instead of a write through the pointer.
    const std::string printed = kq_printed([&] { run(gel, "nullbuffer"); });
    EXPECT_EQ(intof("$d0"), -1);
    EXPECT_NE(printed.find("Error C file:\"kq_file\""), std::string::npos) << printed;

    run(gel, "getbuffer");
    EXPECT_EQ(intof("main::size"), 16);
    // The script must get the address of the file's own bytes, not of a copy. The check relies on
    // "typed" being in the first slot of the memory file table.
    EXPECT_EQ(voidof("main::data"), reinterpret_cast<kq_ptrint>(ptr_tfileglobal.memory[0].data));
    // The script opened this handle and no label closes it, so the test does, once it has run the
    // last label.
    kq_file_close(intof("main::handle"));
}

// Every script name of the file modules is bound, with its result kind.
TEST_F(KqFileScript, EveryNameIsBoundWithItsResultKind)
{
    // KQ_GEL_INT marks a result left in $d0 and KQ_GEL_VOID a pointer left in $a0. In this table
    // only kq_file_asyncstart gives a pointer.
    const std::vector<KqScriptName> filenames = {
        {"kq_file_ginstall", KQ_GEL_INT}, {"kq_file_getcachesize", KQ_GEL_INT}, {"kq_file_setcachesize", KQ_GEL_INT},
        {"kq_file_open", KQ_GEL_INT}, {"kq_file_read", KQ_GEL_INT}, {"kq_file_readcpu", KQ_GEL_INT},
        {"kq_file_asyncstart", KQ_GEL_VOID}, {"kq_file_asyncread", KQ_GEL_INT}, {"kq_file_asyncstop", KQ_GEL_INT},
        {"kq_file_write", KQ_GEL_INT}, {"kq_file_writecpu", KQ_GEL_INT}, {"kq_file_readdata", KQ_GEL_INT},
        {"kq_file_writedata", KQ_GEL_INT}, {"kq_file_readint8", KQ_GEL_INT}, {"kq_file_writeint8", KQ_GEL_INT},
        {"kq_file_readuint8", KQ_GEL_INT}, {"kq_file_readint16", KQ_GEL_INT}, {"kq_file_writeint16", KQ_GEL_INT},
        {"kq_file_readuint16", KQ_GEL_INT}, {"kq_file_readint32", KQ_GEL_INT}, {"kq_file_writeint32", KQ_GEL_INT},
        {"kq_file_readuint32", KQ_GEL_INT}, {"kq_file_readint64", KQ_GEL_INT}, {"kq_file_writeint64", KQ_GEL_INT},
        {"kq_file_readuint64", KQ_GEL_INT}, {"kq_file_readfloat32", KQ_GEL_INT}, {"kq_file_writefloat32", KQ_GEL_INT},
        {"kq_file_readfloat64", KQ_GEL_INT}, {"kq_file_writefloat64", KQ_GEL_INT}, {"kq_file_readint", KQ_GEL_INT},
        {"kq_file_writeint", KQ_GEL_INT}, {"kq_file_readfloat", KQ_GEL_INT}, {"kq_file_writefloat", KQ_GEL_INT},
        {"kq_file_readlong", KQ_GEL_INT}, {"kq_file_writelong", KQ_GEL_INT}, {"kq_file_readvoid", KQ_GEL_INT},
        {"kq_file_writevoid", KQ_GEL_INT}, {"kq_file_readstring", KQ_GEL_INT}, {"kq_file_writestring", KQ_GEL_INT},
        {"kq_file_readpackedstring", KQ_GEL_INT}, {"kq_file_writepackedstring", KQ_GEL_INT},
        {"kq_file_seek", KQ_GEL_INT}, {"kq_file_getpos", KQ_GEL_INT}, {"kq_file_resetcache", KQ_GEL_INT},
        {"kq_file_close", KQ_GEL_INT}, {"kq_file_kill", KQ_GEL_INT}, {"kq_file_getsize", KQ_GEL_INT},
        {"kq_file_copy", KQ_GEL_INT}, {"kq_file_append", KQ_GEL_INT}, {"kq_file_middle", KQ_GEL_INT},
        {"kq_file_backup", KQ_GEL_INT}, {"kq_file_getfirstfile", KQ_GEL_INT}, {"kq_file_getnextfile", KQ_GEL_INT},
        {"kq_file_closegetfile", KQ_GEL_INT}, {"kq_file_getfirstdirectory", KQ_GEL_INT},
        {"kq_file_getnextdirectory", KQ_GEL_INT}, {"kq_file_closegetdirectory", KQ_GEL_INT},
        {"kq_file_getfirstvolume", KQ_GEL_INT}, {"kq_file_getnextvolume", KQ_GEL_INT},
        {"kq_file_closegetvolume", KQ_GEL_INT}, {"kq_file_getcurrentdirectory", KQ_GEL_INT},
        {"kq_file_setcurrentdirectory", KQ_GEL_INT}, {"kq_file_setrootdirectory", KQ_GEL_INT},
        {"kq_file_setparentdirectory", KQ_GEL_INT}, {"kq_file_createdirectory", KQ_GEL_INT},
        {"kq_file_deletedirectory", KQ_GEL_INT}, {"kq_file_createdirectoryrecursive", KQ_GEL_INT},
        {"kq_file_deletedirectoryrecursive", KQ_GEL_INT}, {"kq_file_getcurrentvolume", KQ_GEL_INT},
        {"kq_file_setcurrentvolume", KQ_GEL_INT},
    };
    const std::vector<KqScriptName> memorynames = {
        {"kq_filememory_ginstall", KQ_GEL_INT}, {"kq_filememory_install", KQ_GEL_INT},
        {"kq_filememory_directinstall", KQ_GEL_INT}, {"kq_filememory_directcreate", KQ_GEL_INT},
        {"kq_filememory_getbuffer", KQ_GEL_INT}, {"kq_filememory_uninstall", KQ_GEL_INT},
    };
    // The plain and typed reads and writes repeat those of kq_file under the chunk prefix. As
    // there, the unsigned kinds have a read but no write of their own.
    const std::vector<KqScriptName> chuncknames = {
        {"kq_filechunck_ginstall", KQ_GEL_INT}, {"kq_filechunck_openread", KQ_GEL_INT},
        {"kq_filechunck_openwrite", KQ_GEL_INT}, {"kq_filechunck_seek", KQ_GEL_INT},
        {"kq_filechunck_read", KQ_GEL_INT}, {"kq_filechunck_readcpu", KQ_GEL_INT},
        {"kq_filechunck_readdata", KQ_GEL_INT}, {"kq_filechunck_write", KQ_GEL_INT},
        {"kq_filechunck_writecpu", KQ_GEL_INT}, {"kq_filechunck_writedata", KQ_GEL_INT},
        {"kq_filechunck_readint8", KQ_GEL_INT}, {"kq_filechunck_writeint8", KQ_GEL_INT},
        {"kq_filechunck_readuint8", KQ_GEL_INT}, {"kq_filechunck_readint16", KQ_GEL_INT},
        {"kq_filechunck_writeint16", KQ_GEL_INT}, {"kq_filechunck_readuint16", KQ_GEL_INT},
        {"kq_filechunck_readint32", KQ_GEL_INT}, {"kq_filechunck_writeint32", KQ_GEL_INT},
        {"kq_filechunck_readuint32", KQ_GEL_INT}, {"kq_filechunck_readint64", KQ_GEL_INT},
        {"kq_filechunck_writeint64", KQ_GEL_INT}, {"kq_filechunck_readuint64", KQ_GEL_INT},
        {"kq_filechunck_readfloat32", KQ_GEL_INT}, {"kq_filechunck_writefloat32", KQ_GEL_INT},
        {"kq_filechunck_readfloat64", KQ_GEL_INT}, {"kq_filechunck_writefloat64", KQ_GEL_INT},
        {"kq_filechunck_readint", KQ_GEL_INT}, {"kq_filechunck_writeint", KQ_GEL_INT},
        {"kq_filechunck_readfloat", KQ_GEL_INT}, {"kq_filechunck_writefloat", KQ_GEL_INT},
        {"kq_filechunck_readlong", KQ_GEL_INT}, {"kq_filechunck_writelong", KQ_GEL_INT},
        {"kq_filechunck_readvoid", KQ_GEL_INT}, {"kq_filechunck_writevoid", KQ_GEL_INT},
        {"kq_filechunck_readstring", KQ_GEL_INT}, {"kq_filechunck_writestring", KQ_GEL_INT},
        {"kq_filechunck_readpackedstring", KQ_GEL_INT}, {"kq_filechunck_writepackedstring", KQ_GEL_INT},
        {"kq_filechunck_update", KQ_GEL_INT}, {"kq_filechunck_close", KQ_GEL_INT},
        {"kq_filechunck_getcurrentstart", KQ_GEL_INT}, {"kq_filechunck_getcurrentend", KQ_GEL_INT},
        {"kq_filechunck_getsize", KQ_GEL_INT},
    };
    const std::vector<KqScriptName> crunchnames = {
        {"kq_crunch_ginstall", KQ_GEL_INT}, {"kq_crunch_getsize", KQ_GEL_INT}, {"kq_crunch_pack", KQ_GEL_INT},
        {"kq_crunch_unpack", KQ_GEL_INT},
    };
    const std::vector<KqScriptName> packfilenames = {
        {"kq_packfile_ginstall", KQ_GEL_INT}, {"kq_packfile_load", KQ_GEL_INT}, {"kq_packfile_save", KQ_GEL_INT},
    };
    // The first seven names give pointers, the rest integers. kq_filevirtual_findfile is among the
    // pointers: the index it finds comes back through an argument, as the query label of the pack
    // listing shows.
    const std::vector<KqScriptName> virtualnames = {
        {"kq_filevirtual_getparentclass", KQ_GEL_VOID}, {"kq_filevirtual_insert", KQ_GEL_VOID},
        {"kq_filevirtual_getname", KQ_GEL_VOID}, {"kq_filevirtual_getfilename", KQ_GEL_VOID},
        {"kq_filevirtual_getindexedfilevirtual", KQ_GEL_VOID}, {"kq_filevirtual_getnamedfilevirtual", KQ_GEL_VOID},
        {"kq_filevirtual_findfile", KQ_GEL_VOID}, {"kq_filevirtual_ginstall", KQ_GEL_INT},
        {"kq_filevirtual_install", KQ_GEL_INT}, {"kq_filevirtual_uninstall", KQ_GEL_INT},
        {"kq_filevirtual_setparentclass", KQ_GEL_INT}, {"kq_filevirtual_delete", KQ_GEL_INT},
        {"kq_filevirtual_gethandle", KQ_GEL_INT}, {"kq_filevirtual_sethandle", KQ_GEL_INT},
        {"kq_filevirtual_getnbfilevirtual", KQ_GEL_INT}, {"kq_filevirtual_getnbfile", KQ_GEL_INT},
        {"kq_filevirtual_getnamedfile", KQ_GEL_INT}, {"kq_filevirtual_getfileoffset", KQ_GEL_INT},
        {"kq_filevirtual_getfilesize", KQ_GEL_INT}, {"kq_filevirtual_createopen", KQ_GEL_INT},
        {"kq_filevirtual_createaddfile", KQ_GEL_INT}, {"kq_filevirtual_createadddirectory", KQ_GEL_INT},
        {"kq_filevirtual_createaddpackfile", KQ_GEL_INT}, {"kq_filevirtual_createaddpackdirectory", KQ_GEL_INT},
        {"kq_filevirtual_createclose", KQ_GEL_INT}, {"kq_filevirtual_extract", KQ_GEL_INT},
        {"kq_filevirtual_attach", KQ_GEL_INT},
    };
    // Each table is checked against the installer of its own module, so a binding moved to another
    // module must move to that module's table too. Comparing with an empty list, rather than
    // asking whether the result is empty, makes a failure print the names at fault.
    EXPECT_EQ(kq_unboundnames(kq_file_ginstall, filenames), std::vector<std::string>{});
    EXPECT_EQ(kq_unboundnames(kq_filememory_ginstall, memorynames), std::vector<std::string>{});
    EXPECT_EQ(kq_unboundnames(kq_filechunck_ginstall, chuncknames), std::vector<std::string>{});
    EXPECT_EQ(kq_unboundnames(kq_crunch_ginstall, crunchnames), std::vector<std::string>{});
    EXPECT_EQ(kq_unboundnames(kq_packfile_ginstall, packfilenames), std::vector<std::string>{});
    EXPECT_EQ(kq_unboundnames(kq_filevirtual_ginstall, virtualnames), std::vector<std::string>{});
}

} // namespace

namespace {

// The first write in start comes before a chunk is open and must leave no bytes. Reading asks for
// the chunk as root though it was written as ROOT, so the match has to ignore case. Both reading
// labels open the file anew and store the new handle over the old one, which must be closed before
// they run.
const char* const chuncklisting = R"(class main
dim handle,int
dim size,int
dim value,float
dim buffer,void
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
label readpast
  callcfunction kq_file_open,chunks,handle,1
  callcfunction kq_filechunck_openread,handle,18,root,0
  callcfunction kq_filechunck_read,handle,buffer,16
  ret
)";

// Writes a chunk from a script, checks its raw bytes, then reads it back whole and past its end.
TEST_F(KqFileScript, ChunksThroughTheBindings)
{
    // Makes an empty memory file first, so that the script's open for writing finds it instead of
    // going to the disc.
    kq_filememory_directcreate("chunks");
    kq_tgel* gel = kq_zadasm_load(chuncklisting);
    kq_file_ginstall(gel);
    kq_filechunck_ginstall(gel);
    run(gel);
    // The size counts the 8-byte header: 8 + 8 for the 64-bit float + 2 for the 16-bit integer =
    // 18. The script's last call is the close, so $d0 holds its result and not that of
    // kq_filechunck_getsize before it.
    EXPECT_EQ(intof("$d0"), 18) << "close gives the chunk's size";
    kq_file_close(intof("main::handle"));
    // This pointer is used again after the later runs; they open the file for reading and write
    // nothing to it.
    void* data = nullptr;
    int size = 0;
    kq_filememory_getbuffer("chunks", &data, &size);
    // Had the integer written before the chunk was opened gone through, the file would be longer
    // than the 18 bytes of the chunk.
    ASSERT_EQ(size, 18) << "nothing is written without an open chunk";
    // The header is the four letters of the name, then the size as a little-endian 32-bit number:
    // 0x12 is 18, the header included.
    EXPECT_EQ(std::memcmp(data, "ROOT\x12\0\0\0", 8), 0);

    run(gel, "reading");
    EXPECT_EQ(floatof("main::value"), 1.5f);
    EXPECT_EQ(intof("$d0"), 18);
    // The chunk is closed before the file handle it was opened on, and both before the next label
    // opens the file again.
    kq_filechunck_close(intof("main::handle"));
    kq_file_close(intof("main::handle"));

    // A read past the data answers the count asked for and zeroes what did not come.
    uint8_t buffer[16];
    // A pattern other than zero, so that zeroes found at the end of the buffer were put there by
    // the read.
    std::memset(buffer, 0xAA, sizeof buffer);
    // The script has no buffer of its own: its variable is pointed at the test's array, whose 16
    // bytes match the count the readpast label asks for.
    kq_zadasm_variable("main::buffer")->value.p = reinterpret_cast<kq_ptrint>(buffer);
    run(gel, "readpast");
    EXPECT_EQ(intof("$d0"), 16);
    // The chunk holds 18 - 8 = 10 bytes of data, starting after the header. Those fill bytes 0 to
    // 9 of the buffer, and the 6 bytes left of the 16 asked for must be zero.
    EXPECT_EQ(std::memcmp(buffer, static_cast<uint8_t*>(data) + 8, 10), 0);
    for (int i = 10; i < 16; ++i) EXPECT_EQ(buffer[i], 0) << i;
    kq_filechunck_close(intof("main::handle"));
    kq_file_close(intof("main::handle"));
}

} // namespace

namespace {

// In start, kq_filevirtual_insert comes last so that the pack it returns is still in $a0 when the
// run ends. The member is added as inside and looked up as INSIDE, so the search has to ignore
// case. The two null labels pass the integer index where a pack is expected.
const char* const packlisting = R"(class main
dim pack,void
dim index,int
dim count,int
label start
  callcfunction kq_filevirtual_install
  callcfunction kq_filevirtual_createopen,built
  callcfunction kq_filevirtual_createaddfile,source,inside
  callcfunction kq_filevirtual_createclose
  callcfunction kq_filevirtual_insert,built,0
  ret
label query
  callcfunction kq_filevirtual_findfile,INSIDE,index
  callcfunction kq_filevirtual_getnbfile,pack
  ret
label nullpack
  callcfunction kq_filevirtual_getnbfile,index
  ret
label nullparent
  callcfunction kq_filevirtual_getparentclass,index
  ret
)";

// Builds a pack from one memory file into another, mounts it, queries it, and checks that null
// packs are reported.
TEST_F(KqFileScript, PacksThroughTheBindings)
{
    kq_filememory_directinstall("source", "0123456789", 10);
    // The pack is written to a file that already exists in memory, as the disc would refuse it.
    kq_filememory_directcreate("built");
    kq_tgel* gel = kq_zadasm_load(packlisting);
    kq_filevirtual_ginstall(gel);
    // Captures what the run prints and drops it; only the pack left in $a0 is of use.
    kq_printed([&] {
        run(gel);
    });
    // Must be done before query runs, since kq_filevirtual_findfile returns a pointer too and
    // would replace the one in $a0.
    kq_zadasm_variable("main::pack")->value.p = voidof("$a0");
    run(gel, "query");
    // The pack has a single member, so its index is 0 and the count, from the label's last call,
    // is 1.
    EXPECT_EQ(intof("main::index"), 0);
    EXPECT_EQ(intof("$d0"), 1);
    // Makes the null argument of the next two labels explicit, instead of leaning on the index the
    // search happened to find.
    kq_zadasm_variable("main::index")->value.i = 0;
    for (const char* label : {"nullpack", "nullparent"}) {
        EXPECT_NE(kq_printed([&] { run(gel, label); }).find("Error C file:\"kq_filevirtual\""), std::string::npos) << label;
    }
    // The pack is deleted while the module that the script installed is still there; the uninstall
    // comes after.
    kq_filevirtual_delete(reinterpret_cast<kq_tfilevirtual*>(voidof("main::pack")));
    kq_filevirtual_uninstall();
}

} // namespace

namespace {

// The control text is quoted because it holds commas, which would otherwise separate arguments.
// The float 42.0 replaces the 150 given at insertion before anything reads the value, and the
// fallback -1 passed to the last call cannot be mistaken for 42. Index 0 is the key speed, the
// only one in the tree.
const char* const fieldlisting = R"(class main
dim tree,void
dim c0,int
dim c1,int
dim c2,int
dim c3,int
label start
  callcfunction kq_field_new
  ret
label keys
  callcfunction kq_field_insertkey,tree,speed,150,"int1limit,0,100"
  callcfunction kq_field_setnamedkeyfloat,tree,speed,42.0
  callcfunction kq_field_setindexedkeycolor,tree,0,300,1,2,3
  callcfunction kq_field_getindexedkeycolor,tree,0,c0,c1,c2,c3
  callcfunction kq_field_getnamedkeyint,tree,speed,-1
  ret
label nulltree
  callcfunction kq_field_getnbkey,c0
  ret
)";

// Creates a tree from a script, then sets and reads one key by name and by index, converting and
// clamping on the way.
TEST_F(KqFileScript, PropertyTreesThroughTheBindings)
{
    kq_tgel* gel = kq_zadasm_load(fieldlisting);
    kq_field_ginstall(gel);
    run(gel);
    auto* tree = reinterpret_cast<kq_tfield*>(voidof("$a0"));
    ASSERT_NE(tree, nullptr);
    // The script leaves the new tree only in $a0, so it is stored in the variable that the keys
    // label passes to its calls.
    kq_zadasm_variable("main::tree")->value.p = reinterpret_cast<kq_ptrint>(tree);
    run(gel, "keys");
    // Set as a float and read as an integer, the value comes out as 42; setting the key's colour
    // in between has not touched it.
    EXPECT_EQ(intof("$d0"), 42);
    EXPECT_STREQ(kq_field_getindexedkeycontrol(tree, 0), "int1limit,0,100");
    // The colour component 300 is clamped to 255, while 3 is in range and comes back unchanged.
    EXPECT_EQ(intof("main::c0"), 255);
    EXPECT_EQ(intof("main::c3"), 3);
    testing::internal::CaptureStdout();
    // The variable c0 still holds 255 from the colour read; without this reset the nulltree label
    // would pass 255 as a tree address rather than null.
    kq_zadasm_variable("main::c0")->value.i = 0;
    run(gel, "nulltree");
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Error C file:\"kq_field\""), std::string::npos);
    kq_field_free(tree);
}

// Objects a script makes are tagged with the script's class and line, whichever module allocates
// them, so that a leak report names the script.
TEST_F(KqFileScript, ObjectsMadeByScriptsAreTaggedWithTheScript)
{
    kq_filememory_directcreate("packed");
    kq_packfile_save("packed", "x", "data", 0, 4);
    // The copy label needs the variable made set beforehand, and the packed label needs the file
    // saved above. The loader is given the installers of all five modules called here.
    kq_tgel* gel = kq_zadasm_loadwith(R"(class maker
dim made,void
dim data,void
dim size,int
label tree
  callcfunction kq_field_new
  ret
label copy
  callcfunction kq_field_copy,made
  ret
label graph
  callcfunction kq_grapheditor_new
  ret
label document
  callcfunction kq_winbox_texteditornew
  ret
label packed
  callcfunction kq_packfile_load,string::"packed",0,data,size
  ret
label memory
  callcfunction kq_filememory_directinstall,string::"made",string::"abc",3
  ret
)", kq_field_ginstall, kq_grapheditor_ginstall, kq_winbox_texteditorginstall, kq_packfile_ginstall, kq_filememory_ginstall);
    // Runs a label and takes its pointer at once, because the next run overwrites $a0.
    auto made = [&](const char* label) {
        run(gel, label);
        return reinterpret_cast<void*>(voidof("$a0"));
    };
    // This tree is made by the test, outside any script. It serves as the source for the copy
    // label and as the counterexample to the tags checked below.
    kq_tfield* tree = kq_field_new();
    kq_zadasm_variable("maker::made")->value.p = reinterpret_cast<kq_ptrint>(tree);
    // The elements of a braced list are evaluated from left to right, so the labels run in this
    // order, and the frees at the end rely on the same order for their casts.
    void* objects[] = {made("tree"), made("copy"), made("graph"), made("document")};
    for (void* object : objects) EXPECT_EQ(blocktag(object), "maker.zad:1");
    // The copy made from this tree carries the script's tag while the tree itself does not: a tag
    // tells who ran the allocation, not where the contents came from.
    EXPECT_NE(blocktag(tree), "maker.zad:1") << "made by the test itself";
    run(gel, "packed");
    // The loaded bytes come back through an argument, so they are read from the variable and not
    // from $a0.
    void* data = reinterpret_cast<void*>(voidof("maker::data"));
    EXPECT_EQ(blocktag(data), "maker.zad:1");
    run(gel, "memory");
    EXPECT_EQ(blocktag(kq_filememory_findnewest("made")->data), "maker.zad:1");
    // A memory file has separate blocks for its bytes and its name, and both must carry the tag.
    EXPECT_EQ(blocktag(kq_filememory_findnewest("made")->name), "maker.zad:1");

    kq_field_free(tree);
    kq_field_free(static_cast<kq_tfield*>(objects[0]));
    kq_field_free(static_cast<kq_tfield*>(objects[1]));
    kq_grapheditor_free(static_cast<kq_tgrapheditor*>(objects[2]));
    kq_winbox_texteditorfree(static_cast<kq_twbtexteditor*>(objects[3]));
    // The unpacked bytes belong to the caller of the load and are a plain block, not an object
    // with its own free function, so they go straight back to the allocator.
    kq_mem_deallocdebug(data, "test", 0);
}

} // namespace
