// Line readers over open files (memory files through the file layer).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/files/kq_file.h"
#include "engine/script/kq_zad.h"
#include "engine/script/kq_zad_line.h"
#include "tests/support/kq_file_fixture.h"
#include "tests/support/kq_zadasm.h"

namespace {

// Installs bytes as memory files, opens them through the file layer and checks the lines the
// readers return. Byte and 16-bit readers share one contract: the caller owns the handle and
// passes the end offset, a 512-unit buffer and a position that starts at 0 and carries over
// between calls; 0 means a line was read, -1 that none was. One test instead writes a class
// listing to a memory file.
class KqZadFileLine : public KqFileTest {
protected:
    // Every line of a memory file through a reader, until it answers -1.
    template <typename Reader>
    std::vector<std::string> lines(const std::string& bytes, Reader reader)
    {
        kq_filememory_directinstall("lines.txt", bytes.data(), static_cast<int>(bytes.size()));
        int handle = openhandle("lines.txt", 1);
        std::vector<std::string> result;
        char text[512];
        int position = 0;
        while (reader(handle, static_cast<int>(bytes.size()), text, &position) == 0) result.push_back(text);
        // The call that answers -1 must also empty the buffer, so the previous line does not
        // linger in it.
        EXPECT_STREQ(text, "");
        kq_file_close(handle);
        kq_filememory_uninstall("lines.txt");
        return result;
    }
};

} // namespace

TEST_F(KqZadFileLine, CommentedReaderRemovesEveryCommentForm)
{
    std::string bytes = "x = 1 /* two */ + 3\na ; b\n# hash\nc // slash\ns = \"a;b\" ; c\r\nt\tu\n\"cr\r;in\" quote\n/* open\nstill */ after";
    std::vector<std::string> expected = {"x = 1  + 3", "a ", "", "c ", "s = \"a;b\" ", "t u", "\"cr", "", "still */ after"};
    EXPECT_EQ(lines(bytes, kq_zad_readline), expected);
}

TEST_F(KqZadFileLine, RawReaderKeepsComments)
{
    std::string bytes = "a ; b\r\n\nlast";
    std::vector<std::string> expected = {"a ; b", "", "last"};
    EXPECT_EQ(lines(bytes, kq_zad_readrawline), expected);
}

TEST_F(KqZadFileLine, Utf16FileKeepsTheHash)
{
    // Nine little-endian units, 18 bytes: "#a;b" and its newline take 10, "c//d" takes 8. The
    // position counts bytes, not units.
    const uint8_t bytes[] = {'#', 0, 'a', 0, ';', 0, 'b', 0, '\n', 0, 'c', 0, '/', 0, '/', 0, 'd', 0};
    kq_filememory_directinstall("u.txt", bytes, sizeof bytes);
    int handle = openhandle("u.txt", 1);
    uint16_t text[512];
    int position = 0;
    EXPECT_EQ(kq_zad_unicodereadline(handle, sizeof bytes, text, &position), 0);
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(text)), u"#a");
    EXPECT_EQ(kq_zad_unicodereadline(handle, sizeof bytes, text, &position), 0);
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(text)), u"c");
    EXPECT_EQ(position, static_cast<int>(sizeof bytes));
    EXPECT_EQ(kq_zad_unicodereadrawline(handle, sizeof bytes, text, &position), -1);
    kq_file_close(handle);
}

TEST_F(KqZadFileLine, AReadErrorEndsWithAnEmptyLine)
{
    kq_filememory_directinstall("short.txt", "ab", 2);
    int handle = openhandle("short.txt", 1);
    // The preset text shows that the failing call itself clears the buffer.
    char text[512] = "stale";
    int position = 0;
    // The caller's end lies past the file: the third byte cannot be read.
    EXPECT_EQ(kq_zad_readrawline(handle, 10, text, &position), -1);
    EXPECT_STREQ(text, "");
    // Two bytes read plus the one that failed: the position moves past the failure too.
    EXPECT_EQ(position, 3);
    kq_file_close(handle);
}

TEST_F(KqZadFileLine, ListingFile)
{
    // The fixture does not set up the script engine, so it is installed here before a class is
    // loaded.
    kq_zad_install();
    kq_tgel* gel = kq_zadasm_load("class main\nlabel start\n  goto const::start\n");
    kq_filememory_directcreate("main.lst");
    kq_zad_disassembletofile(gel, "main.lst");
    EXPECT_EQ(kq_memoryfilebytes("main.lst"),
              "class main\n\nlabel start\n  goto                const::start\n");
    kq_filememory_uninstall("main.lst");
    kq_zad_freeall();
}
