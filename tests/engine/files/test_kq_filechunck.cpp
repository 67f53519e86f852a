#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/kq_console.h"
#include "engine/core/kq_types.h"
#include "engine/files/kq_file.h"
#include "engine/files/kq_filechunck.h"
#include "tests/engine/files/kq_chunckbytes.h"
#include "tests/support/kq_consolering.h"
#include "tests/support/kq_file_fixture.h"

namespace {

class KqFileChunck : public KqFileTest {
protected:
    // A memory file of that name, open for writing.
    static int create(const char* name)
    {
        kq_filememory_directcreate(name);
        return openhandle(name, 0);
    }

    // A chunk's header built by hand: tag and size.
    static std::string header(const char* tag, int size)
    {
        std::string bytes(8, '\0');
        std::memcpy(bytes.data(), tag, 4);
        kq_le_set32(bytes.data() + 4, static_cast<uint32_t>(size));
        return bytes;
    }

    // Chunks built by hand: the header, then size - 8 zero bytes.
    static std::string chunk(const char* tag, int size)
    {
        return header(tag, size) + std::string(static_cast<size_t>(size) - 8, '\0');
    }

    static int install(const char* name, const std::string& bytes)
    {
        kq_filememory_directinstall(name, bytes.data(), static_cast<int>(bytes.size()));
        return openhandle(name, 1);
    }
};

TEST_F(KqFileChunck, WrittenSizesAreBackPatched)
{
    int handle = create("sizes");
    kq_filechunck_openwrite(handle, "NAME");
    EXPECT_EQ(kq_filechunck_close(handle), 8);
    kq_filechunck_openwrite(handle, "VERS");
    kq_filechunck_writeint(handle, 6400);
    EXPECT_EQ(kq_filechunck_close(handle), 12);
    kq_filechunck_openwrite(handle, "PARE");
    kq_filechunck_openwrite(handle, "CHIL");
    kq_filechunck_writeint(handle, 7);
    EXPECT_EQ(kq_filechunck_close(handle), 12);
    EXPECT_EQ(kq_filechunck_close(handle), 20);
    kq_file_close(handle);
    std::string expected = std::string("NAME\x08\0\0\0", 8) + std::string("VERS\x0C\0\0\0\x00\x19\0\0", 12) +
                           std::string("PARE\x14\0\0\0CHIL\x0C\0\0\0\x07\0\0\0", 20);
    EXPECT_EQ(kq_memoryfilebytes("sizes"), expected);
}

TEST_F(KqFileChunck, TagsCompareIgnoringCase)
{
    int handle = install("tags", chunk("VERS", 12));
    EXPECT_EQ(kq_filechunck_openread(handle, 12, "vers", 0), 0);
    EXPECT_EQ(kq_file_getpos(handle), 8);
    EXPECT_EQ(kq_filechunck_close(handle), 12);
    EXPECT_EQ(kq_filechunck_openread(handle, 12, "VER", 0), -1);
    kq_file_close(handle);
}

// Inside a parent, a missing tag walks the siblings and stops at the parent's end, even when the
// file goes on; a size of 0 stops the walk.
TEST_F(KqFileChunck, SiblingWalkStaysInsideTheParent)
{
    std::string children = chunk("AAAA", 12) + chunk("BBBB", 20) + chunk("CCCC", 16);
    std::string parent = chunk("PARE", 8 + static_cast<int>(children.size()));
    std::string file = parent.substr(0, 8) + children + chunk("MISS", 8);
    int handle = install("walk", file);
    int size = static_cast<int>(file.size());
    ASSERT_EQ(kq_filechunck_openread(handle, size, "PARE", 0), 0);
    EXPECT_EQ(kq_filechunck_openread(handle, size, "MISS", 0), -1);
    EXPECT_EQ(kq_filechunck_openread(handle, size, "CCCC", 0), 40);
    EXPECT_EQ(kq_filechunck_close(handle), 48);
    EXPECT_EQ(kq_filechunck_openread(handle, 10, "CCCC", 0), -1) << "an end below the parent's";
    EXPECT_EQ(kq_filechunck_close(handle), 56);
    kq_file_close(handle);

    int zero = install("zero", chunk("AAAA", 12) + chunk("NULL", 8).replace(4, 1, 1, '\0') + chunk("BBBB", 8));
    EXPECT_EQ(kq_filechunck_openread(zero, 28, "BBBB", 0), -1);
    kq_file_close(zero);
}

// An empty chunk ending exactly at the limit is found when the search starts at it, and not
// after a sibling was skipped.
TEST_F(KqFileChunck, EmptyChunkAtTheLimit)
{
    int handle = install("limit", chunk("AAAA", 12) + chunk("LAST", 8));
    EXPECT_EQ(kq_filechunck_openread(handle, 20, "LAST", 12), 12);
    kq_filechunck_close(handle);
    EXPECT_EQ(kq_filechunck_openread(handle, 20, "LAST", 0), -1);
    kq_file_close(handle);
}

// Searches whose positions pass what an int holds find nothing there: a walk whose next header
// would lie in the last bytes of a file of 2 GiB, and a start that far inside an open chunk.
TEST_F(KqFileChunck, SearchesPastWhatAnIntHoldsFindNothing)
{
    disc.sparse("edge.bin", INT32_MAX, header("SKIP", INT32_MAX - 3), "end");
    int handle = openhandle("edge.bin", 1);
    EXPECT_EQ(kq_filechunck_openread(handle, INT32_MAX, "WANT", 0), -1);
    kq_file_close(handle);

    handle = install("parent", chunk("PARE", 16));
    ASSERT_EQ(kq_filechunck_openread(handle, 16, "PARE", 0), 0);
    EXPECT_EQ(kq_filechunck_openread(handle, 16, "WANT", INT32_MAX), -1);
    kq_filechunck_close(handle);
    kq_file_close(handle);
}

// A header that does not lie whole in the file (or before the limit), or whose size is smaller
// than the header, is no chunk: the search fails and pushes nothing.
TEST_F(KqFileChunck, CutOrUndersizedHeadersAreNoChunks)
{
    const std::string vers = chunk("VERS", 12);
    for (size_t length = 4; length < 8; length++) {
        SCOPED_TRACE(length);
        int handle = install("cut", vers.substr(0, length));
        EXPECT_EQ(kq_filechunck_openread(handle, static_cast<int>(length), "VERS", 0), -1);
        EXPECT_EQ(kq_filechunck_openread(handle, 100, "VERS", 0), -1) << "an end past the file";
        EXPECT_EQ(ptr_tfileglobal.nbchunck, 0);
        kq_file_close(handle);
        kq_filememory_uninstall("cut");
    }
    int small = install("small", chunk("VERS", 12).replace(4, 1, 1, '\x07'));
    EXPECT_EQ(kq_filechunck_openread(small, 12, "VERS", 0), -1);
    EXPECT_EQ(ptr_tfileglobal.nbchunck, 0);
    kq_file_close(small);

    // A child whose header straddles its parent's end.
    std::string file = chunk("PARE", 12) + chunk("CHIL", 8);
    int straddle = install("straddle", file);
    ASSERT_EQ(kq_filechunck_openread(straddle, 20, "PARE", 0), 0);
    EXPECT_EQ(kq_filechunck_openread(straddle, 20, "CHIL", 0), -1);
    kq_filechunck_close(straddle);
    kq_file_close(straddle);
}

// A chunk ends where its size says, but never past its parent nor past the file: what is left of
// it is what is really there, and the start close gives for the next sibling stays in the parent.
TEST_F(KqFileChunck, EndsAreClampedToTheParentAndTheFile)
{
    std::string child = chunk("CHIL", 12);
    kq_le_set32(child.data() + 4, 1000);
    const std::string file = chunk("PARE", 8 + 12).substr(0, 8) + child + chunk("NEXT", 8);
    int handle = install("clamp", file);
    const int size = static_cast<int>(file.size());
    ASSERT_EQ(kq_filechunck_openread(handle, size, "PARE", 0), 0);
    ASSERT_EQ(kq_filechunck_openread(handle, size, "CHIL", 0), 8);
    EXPECT_EQ(kq_filechunck_getinnermost(handle, KQ_FILECHUNCK_READ)->end, 20);
    EXPECT_EQ(kq_filechunck_getremaining(handle), 4);
    EXPECT_EQ(kq_filechunck_close(handle), 12);
    EXPECT_EQ(kq_filechunck_openread(handle, size, "NEXT", 12), -1) << "the parent is used up";
    EXPECT_EQ(kq_filechunck_close(handle), 20);
    kq_file_close(handle);

    std::string top = chunk("DATA", 16);
    kq_le_set32(top.data() + 4, 0x7FFFFFF0);
    int alone = install("alone", top);
    ASSERT_EQ(kq_filechunck_openread(alone, 0x7FFFFFFF, "DATA", 0), 0);
    EXPECT_EQ(kq_filechunck_getremaining(alone), 8);
    EXPECT_EQ(kq_filechunck_close(alone), 16);
    kq_file_close(alone);
}

// A chunk whose stated size runs past its parent or past the file claims bytes that are not there:
// the file is marked damaged, once, with a line naming it; so is one a search passes over inside
// a parent, but not one passed over at top level, where the bytes searched may be of another kind.
// A new handle on the file starts unmarked.
TEST_F(KqFileChunck, ChunksPastTheirParentOrTheFileMarkItDamaged)
{
    use(kq_console_install, kq_console_uninstall);
    std::string past = chunk("CHIL", 12);
    kq_le_set32(past.data() + 4, 40);
    const std::string inside = chunk("PARE", 8 + 12).substr(0, 8) + past + chunk("NEXT", 8);
    struct Case {
        const char* what;
        std::string file;
        std::vector<const char*> opens; // searched in turn, each one found left open
        const char* line;               // the damage line, or "" for none
    };
    const Case cases[] = {
        {"whole", chunk("PARE", 8 + 12).substr(0, 8) + chunk("CHIL", 12), {"PARE", "CHIL"}, ""},
        {"file cut", chunk("DATA", 16).substr(0, 12), {"DATA"}, "case damaged: [DATA] claims 16 bytes, 12 there!"},
        {"child past parent", inside, {"PARE", "CHIL"}, "case damaged: [CHIL] claims 40 bytes, 12 there!"},
        {"sibling passed over", inside, {"PARE", "NEXT"}, "case damaged: [CHIL] claims 40 bytes, 12 there!"},
        {"top level passed over", header("SKIP", 1000) + chunk("WANT", 8), {"WANT"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int handle = install("case", c.file);
        const uint32_t before = kq_console_getrowswritten();
        for (const char* tag : c.opens) kq_filechunck_openread(handle, static_cast<int>(c.file.size()), tag, 0);
        const bool damaged = c.line[0] != 0;
        EXPECT_EQ(kq_file_isdamaged(handle), damaged);
        EXPECT_EQ(kq_console_getrowswritten() - before, damaged ? 1u : 0u);
        if (damaged) {
            EXPECT_EQ(kq_consolerow(KQ_CONSOLE_ROWS - 1), c.line);
        }
        kq_file_close(handle);
        const int again = openhandle("case", 1);
        EXPECT_FALSE(kq_file_isdamaged(again));
        kq_file_close(again);
        kq_filememory_uninstall("case");
    }
}

// A data block that is not all there, or does not unpack, marks the file damaged.
TEST_F(KqFileChunck, DataBlocksThatDoNotUnpackMarkTheFileDamaged)
{
    const std::string packed = kq_chunckpack(std::string(64, 'a'), 3);
    const struct {
        const char* what;
        std::string payload;
        bool whole;
    } blocks[] = {
        {"whole", packed, true},
        {"garbage", std::string(packed.size(), '\x7F'), false},
        {"cut", packed.substr(0, packed.size() / 2), false},
    };
    for (const auto& block : blocks) {
        SCOPED_TRACE(block.what);
        const std::string file = kq_chunckbytes("DATA", block.payload);
        const int handle = install("block", file);
        ASSERT_EQ(kq_filechunck_openread(handle, static_cast<int>(file.size()), "DATA", 0), 0);
        char out[64];
        EXPECT_EQ(kq_filechunck_readdata(handle, static_cast<int>(packed.size()), 64, out, 3), block.whole ? 0 : -1);
        EXPECT_EQ(kq_file_isdamaged(handle), !block.whole);
        kq_filechunck_close(handle);
        kq_file_close(handle);
        kq_filememory_uninstall("block");
    }
}

TEST_F(KqFileChunck, RunsAreWalkedWithTheStartsCloseGives)
{
    std::string file = chunk("KEY_", 12) + chunk("OTHR", 8) + chunk("KEY_", 16) + chunk("KEY_", 8);
    int handle = install("run", file);
    int size = static_cast<int>(file.size());
    std::vector<int> found;
    int start = 0;
    for (int at; (at = kq_filechunck_openread(handle, size, "KEY_", start)) >= 0;) {
        found.push_back(at);
        start = kq_filechunck_close(handle);
    }
    EXPECT_EQ(found, (std::vector<int>{0, 20, 36}));
    kq_file_close(handle);
}

TEST_F(KqFileChunck, OperationsNeedAChunkOfTheirKind)
{
    int handle = install("kind", chunk("READ", 12));
    ASSERT_EQ(kq_filechunck_openread(handle, 12, "READ", 0), 0);
    EXPECT_EQ(kq_filechunck_writeint(handle, 5), 0);
    EXPECT_EQ(kq_filechunck_write(handle, "abc", 3), 0);
    kq_filechunck_close(handle);
    int value = 9;
    EXPECT_EQ(kq_filechunck_readint(handle, &value), 0);
    EXPECT_EQ(kq_filechunck_close(handle), 0);
    kq_file_close(handle);
}

// Reads return what the file gave and zero the rest; closing a file drops its open chunks.
TEST_F(KqFileChunck, ShortReadsAndClosedFiles)
{
    int handle = install("short", chunk("DATA", 10));
    ASSERT_EQ(kq_filechunck_openread(handle, 10, "DATA", 0), 0);
    char buffer[8];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(kq_filechunck_read(handle, buffer, 8), 2);
    EXPECT_EQ(std::string(buffer, 8), std::string(8, '\0'));
    kq_file_close(handle);
    EXPECT_EQ(ptr_tfileglobal.nbchunck, 0);
}

TEST_F(KqFileChunck, PackedStrings)
{
    int handle = create("strings");
    kq_filechunck_openwrite(handle, "TEXT");
    EXPECT_EQ(kq_filechunck_writepackedstring(handle, "abc"), 9);
    EXPECT_EQ(kq_filechunck_close(handle), 17);
    kq_file_close(handle);
    EXPECT_EQ(kq_memoryfilebytes("strings").substr(8), std::string("\x04\0\x05\0\x03" "abc\0", 9));

    // A stored length beyond the 512-byte buffer is refused and passed over.
    std::string file = kq_memoryfilebytes("strings") + std::string("\x00\x04\x01\x00\x00", 5) + std::string("\x04\0\x05\0\x03" "xyz\0", 9);
    kq_le_set32(file.data() + 4, static_cast<uint32_t>(file.size()));
    handle = install("long", file);
    ASSERT_EQ(kq_filechunck_openread(handle, static_cast<int>(file.size()), "TEXT", 0), 0);
    char text[512];
    EXPECT_EQ(kq_filechunck_readpackedstring(handle, text, sizeof text), 9);
    EXPECT_STREQ(text, "abc");
    EXPECT_EQ(kq_filechunck_readpackedstring(handle, text, sizeof text), 5);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(kq_filechunck_readpackedstring(handle, text, sizeof text), 9);
    EXPECT_STREQ(text, "xyz");
    kq_filechunck_close(handle);
    kq_file_close(handle);
}

// The buffer's size bounds what is written into it: a text that does not fit is refused and
// passed over, a fixed field is cut; each is consumed whole, so the next read finds its value.
TEST_F(KqFileChunck, TextsAreBoundByTheBufferTheCallerGives)
{
    int handle = create("small");
    kq_filechunck_openwrite(handle, "TEXT");
    kq_filechunck_writepackedstring(handle, "abc");
    kq_filechunck_writepackedstring(handle, "abcd");
    std::string field(512, 'f');
    kq_filechunck_write(handle, field.data(), 512);
    kq_filechunck_writeint(handle, 77);
    kq_filechunck_close(handle);
    kq_file_close(handle);
    const std::string file = kq_memoryfilebytes("small");
    handle = install("smallread", file);
    ASSERT_EQ(kq_filechunck_openread(handle, static_cast<int>(file.size()), "TEXT", 0), 0);
    char text[6];
    std::memset(text, '#', sizeof text);
    EXPECT_EQ(kq_filechunck_readpackedstring(handle, text, 4), 9);
    EXPECT_STREQ(text, "abc");
    EXPECT_EQ(kq_filechunck_readpackedstring(handle, text, 4), 10);
    EXPECT_STREQ(text, "");
    std::memset(text, '#', sizeof text);
    EXPECT_EQ(kq_filechunck_readstring(handle, text, 4), 512);
    EXPECT_EQ(std::string(text, sizeof text), std::string("fff\0##", 6)) << "nothing written past the size";
    int value = 0;
    kq_filechunck_readint(handle, &value);
    EXPECT_EQ(value, 77);
    kq_filechunck_close(handle);
    kq_file_close(handle);
}

TEST_F(KqFileChunck, FixedTextFieldsAreAlwaysTerminated)
{
    std::string file = chunk("TEXT", 8 + 512);
    std::memset(file.data() + 8, 'a', 512);
    int handle = install("field", file);
    ASSERT_EQ(kq_filechunck_openread(handle, 520, "TEXT", 0), 0);
    char text[512];
    EXPECT_EQ(kq_filechunck_readstring(handle, text, sizeof text), 512);
    EXPECT_EQ(std::strlen(text), 511u);
    kq_filechunck_close(handle);
    kq_file_close(handle);
}

// A packed size larger than what is left of the file is refused before anything is allocated for
// it: the destination is zeroed and the read fails.
TEST_F(KqFileChunck, PackedSizesBeyondTheFileAreRefused)
{
    int handle = install("block", chunk("DATA", 16));
    ASSERT_EQ(kq_filechunck_openread(handle, 16, "DATA", 0), 0);
    char out[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(kq_filechunck_readdata(handle, 0x7FFFFFF0, 4, out, 3), -1);
    EXPECT_EQ(std::string(out, 4), std::string(4, '\0'));
    EXPECT_EQ(kq_filechunck_readdata(handle, 9, 4, out, 3), -1) << "one byte more than the file holds";
    kq_filechunck_close(handle);
    kq_file_close(handle);
}

TEST_F(KqFileChunck, DataBlocksRoundTripWithEveryMethod)
{
    std::string data;
    for (int i = 0; i < 3000; i++) data.push_back(static_cast<char>("abcabd"[i % 6] + i / 500));
    for (int method = 0; method <= 5; method++) {
        SCOPED_TRACE(method);
        int handle = create("data");
        kq_filechunck_openwrite(handle, "DATA");
        int packed = kq_filechunck_writedata(handle, static_cast<int>(data.size()), data.data(), method);
        EXPECT_EQ(kq_filechunck_close(handle), 8 + packed);
        kq_file_close(handle);
        handle = openhandle("data", 1);
        ASSERT_EQ(kq_filechunck_openread(handle, 8 + packed, "DATA", 0), 0);
        std::string back(data.size(), '\0');
        EXPECT_EQ(kq_filechunck_readdata(handle, packed, static_cast<int>(back.size()), back.data(), method), 0);
        EXPECT_EQ(back, data);
        kq_filechunck_close(handle);
        kq_file_close(handle);
        kq_filememory_uninstall("data");
    }
}

} // namespace
