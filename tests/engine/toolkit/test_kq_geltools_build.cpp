// Script tools: reading sources with their includes, precompiling, compiling, linking, packing and
// data listings, with their progress lines and error counts.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/kq_mem.h"
#include "engine/core/kq_sys.h"
#include "engine/files/kq_packfile.h"
#include "engine/toolkit/kq_geltools.h"
#include "tests/engine/toolkit/kq_geltools_fixture.h"

namespace {

// Tests of the build steps. Sources go in as memory files, kq_geltools_includegel gathers their
// text as the pending source, and a compile or precompile consumes it and writes its output. The
// tests then check that output, the console's lines and the error count. The two helpers cover
// what several tests need: reading a source with its includes, and making a small precompiled
// header.
class GeltoolsBuild : public KqGeltoolsTest {
protected:
    // The source text kq_geltools_readgel gives, "<null>" for none.
    static std::string readgel(const char* name)
    {
        // Both outputs start with values no read should leave, so the checks below show that
        // kq_geltools_readgel sets them even when it finds no file: size 0 and a null text.
        int32_t size = -1;
        char* text = reinterpret_cast<char*>(1);
        char* block = kq_geltools_readgel(name, &size, &text);
        // The block comes back twice, as the result and through the third argument, and both must
        // be the same pointer so that it is freed once.
        EXPECT_EQ(block, text);
        if (block == nullptr) {
            EXPECT_EQ(size, 0);
            return "<null>";
        }
        // The length comes from size, so the copy does not rely on a terminator after the text.
        std::string out(block, static_cast<size_t>(size));
        // The block belongs to the caller, who has to release it.
        kq_mem_deallocdebug(block, __FILE__, __LINE__);
        return out;
    }

    // A header declaring ANSWER, precompiled without the standard header.
    static void makeheader(const char* name)
    {
        // A failed ASSERT leaves just this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE
        // to stop as well. The flag set here stays on, and the tests set their own flags after the
        // call.
        install("answer.zad", "define ANSWER,42\n");
        kq_filememory_directcreate(name);
        kq_geltools_setflag(KQ_GELTOOLS_NOSTANDARDHEADER);
        kq_geltools_includegel("answer.zad");
        kq_geltools_precompilegph(name);
        ASSERT_EQ(kq_geltools_getnberrorfound(), 0) << console();
        ASSERT_GT(kq_file_getsize(name), 0);
        // The progress lines of making the header are dropped, so that a test sees its own lines
        // alone.
        clearconsole();
    }
};

TEST_F(GeltoolsBuild, LinesAreCutAtLineFeedsAndAfter511Bytes)
{
    // A piece ends after 511 bytes read, and returns are read but not stored. In the last case 510
    // letters and the first return make 511 bytes, so the line holds 510 letters; the second
    // return opens the next piece and is dropped, leaving "z".
    const struct {
        std::string source;
        std::vector<std::string> lines;
    } cases[] = {
        {std::string(600, 'x') + "\n", {std::string(511, 'x'), std::string(89, 'x')}},
        {"a\r\nb", {"a", "b"}},
        {"a\rb\rc\r", {"abc"}},             // carriage returns only: one line
        {"\n\nend", {"", "", "end"}},
        {std::string(510, 'y') + "\r\rz", {std::string(510, 'y'), "z"}}, // skipped returns count
    };
    for (const auto& c : cases) {
        install("lines.zad", c.source);
        int handle = -1;
        kq_file_open("lines.zad", &handle, 1);
        std::vector<std::string> lines;
        // Room for the 511 bytes of the longest piece and the terminator.
        char text[512];
        // The reader keeps its place here between calls. Skipped returns and line feeds move it
        // too, which is why it ends at the size of the source.
        int32_t position = 0;
        while (kq_geltools_readline(handle, static_cast<int>(c.source.size()), text, &position) == 0) lines.emplace_back(text);
        // The call that finds nothing more to read returns nonzero and leaves an empty text, not
        // the last line.
        EXPECT_EQ(text[0], 0);
        EXPECT_EQ(position, static_cast<int32_t>(c.source.size()));
        EXPECT_EQ(lines, c.lines) << c.source.substr(0, 20);
        kq_file_close(handle);
        // The next case installs other bytes under the same name.
        kq_filememory_uninstall("lines.zad");
    }
}

TEST_F(GeltoolsBuild, IncludedSourcesFollowTheirIncludeLine)
{
    install("main.zad", "first\r\ninclude \"part.zad\"\nlast");
    // The keyword is accepted in upper case and the name in single quotes; the next test leaves
    // the quotes out.
    install("part.zad", "INCLUDE 'leaf.zad'\npart\n");
    install("leaf.zad", "leaf\n");
    // Inclusion goes depth first: the leaf's text comes before the line "part" that follows its
    // include. The return after "first" is gone, and "last" gains the line feed its source lacked.
    EXPECT_EQ(readgel("main.zad"), "first\ninclude \"part.zad\"\nINCLUDE 'leaf.zad'\nleaf\npart\nlast\n");
    EXPECT_EQ(lines(), (std::vector<std::string>{"Including:\"part.zad\"...", "Including:\"leaf.zad\"..."}));
    EXPECT_EQ(readgel("missing.zad"), "<null>");
    EXPECT_EQ(bytes("main.zad"), "first\r\ninclude \"part.zad\"\nlast") << "the source's own memory file is kept";
}

// An include naming a missing file, or one already being read (any case, at any depth), yields no
// text: the line stays, the red warning is printed once and the console shows; nothing is counted.
TEST_F(GeltoolsBuild, MissingAndCyclicIncludesWarnAndKeepTheLine)
{
    const struct {
        const char* name;
        std::string expected;
    } cases[] = {
        {"missing.zad", ""},
        {"self.zad", "include SELF.ZAD\n"},
        {"ping.zad", "include pong.zad\ninclude ping.zad\n"},
    };
    // In the second case top includes ping, ping includes pong, and pong includes ping again while
    // ping is still being read. That last include adds no text but its line stays, giving the two
    // lines expected after top's own.
    install("self.zad", "include SELF.ZAD\n");
    install("ping.zad", "include pong.zad\n");
    install("pong.zad", "include ping.zad\n");
    for (const auto& c : cases) {
        clearconsole();
        kq_geltools_setflag(0);
        install("top.zad", std::string("include ") + c.name + "\n");
        EXPECT_EQ(readgel("top.zad"), "include " + std::string(c.name) + "\n" + c.expected) << c.name;
        std::vector<std::string> printed = lines();
        // The "!" is put there by the fixture for a red line; it is not part of the message.
        EXPECT_EQ(std::count(printed.begin(), printed.end(), "!Warning, include file not found!"), 1) << c.name;
        EXPECT_EQ(kq_geltools_getnberrorfound(), 0);
        kq_filememory_uninstall("top.zad");
    }
}

TEST_F(GeltoolsBuild, AHeaderIncludeLoadsTheHeaderAndInsertsNothing)
{
    ASSERT_NO_FATAL_FAILURE(makeheader("answer.gph"));
    install("uses.zad", "include \"answer.gph\"\nlabel start\nkq_geltools_printint(string::\"answer\",ANSWER)\nend 0\n");
    // With this flag the standard header is not brought in automatically. The explicit load
    // further down supplies it, and the script needs it for kq_geltools_printint.
    kq_geltools_setflag(KQ_GELTOOLS_NOSTANDARDHEADER);
    kq_filememory_directcreate("uses.gex");
    kq_geltools_includegel("uses.zad");
    // The header's definitions go to the compiler and not into the text, so the pending source
    // equals the file byte for byte, include line and all.
    ASSERT_EQ(std::string(ptr_tgeltools->pending, ptr_tgeltools->pendingsize), bytes("uses.zad"));
    kq_geltools_loadstandardprecompiledheader();
    kq_geltools_compilegel("uses.gex");
    ASSERT_EQ(kq_geltools_getnberrorfound(), 0) << console();
    clearconsole();
    kq_tgel* gel = kq_geltools_loadgel("uses.gex");
    ASSERT_NE(gel, nullptr);
    run(gel);
    // ANSWER is defined nowhere in the script's text, so 42 can only have come from the header.
    EXPECT_EQ(console(), "answer:42\n");
}

TEST_F(GeltoolsBuild, CompilingConsumesThePendingSourceAndCountsErrors)
{
    install("good.zad", "label start\nkq_geltools_print(string::\"ran\")\nend 0\n");
    install("bad.zad", "label start\nthis is no statement(\n");
    kq_filememory_directcreate("good.gex");
    kq_geltools_setflag(0);
    // A missing source named directly adds nothing to the pending text and prints just its
    // progress line, unlike a missing include inside a source, which also warns.
    kq_geltools_includegel("missing.zad");
    EXPECT_EQ(ptr_tgeltools->pendingsize, 0u);
    kq_geltools_includegel("good.zad");
    kq_geltools_compilegel("good.gex");
    EXPECT_EQ(kq_geltools_getnberrorfound(), 0) << console();
    EXPECT_EQ(ptr_tgeltools->pending, nullptr);
    // The compile before has used up the pending source, so this one has nothing to work on. The
    // message says "Warning", yet it counts as an error.
    kq_geltools_compilegel("again.gex");
    EXPECT_EQ(kq_geltools_getnberrorfound(), 1);
    EXPECT_EQ(lines(), (std::vector<std::string>{"Including:\"missing.zad\"...", "Including:\"good.zad\"...", "Compiling...",
                                                 "Saving executable:\"good.gex\"...", "Warning: Nothing to compile."}));
    kq_geltools_includegel("bad.zad");
    kq_geltools_compilegel("bad.gex");
    // The count runs on over the steps: 0 after the good compile, 1 for the empty one, 2 for the
    // bad source, and 3 after the empty precompile below.
    EXPECT_EQ(kq_geltools_getnberrorfound(), 2);
    EXPECT_EQ(kq_file_getsize("bad.gex"), 0) << "no program, no file";
    EXPECT_EQ(ptr_tgeltools->pendingsize, 0u);
    kq_geltools_precompilegph("none.gph");
    EXPECT_EQ(kq_geltools_getnberrorfound(), 3);
    EXPECT_EQ(lines().back(), "Warning: Nothing to precompile.");
    clearconsole();
    // The failures in between have not touched the program saved first.
    kq_tgel* gel = kq_geltools_loadgel("good.gex");
    ASSERT_NE(gel, nullptr);
    run(gel);
    EXPECT_EQ(console(), "ran\n");
}

// The header is written even when the precompile failed, so that the error count tells.
TEST_F(GeltoolsBuild, AHeaderIsSavedAfterAPrecompileError)
{
    install("half.zad", "define GOOD,1\nthis is no statement(\n");
    kq_geltools_setflag(KQ_GELTOOLS_NOSTANDARDHEADER);
    kq_filememory_directcreate("half.gph");
    kq_geltools_includegel("half.zad");
    kq_geltools_precompilegph("half.gph");
    // One bad statement counts twice, once for the precompile and once for finishing it; the two
    // messages below belong to these.
    EXPECT_EQ(kq_geltools_getnberrorfound(), 2);
    std::vector<std::string> printed = lines();
    for (const char* line : {"Error found when precompiling.", "Error found when finishing precompilation."})
        EXPECT_NE(std::find(printed.begin(), printed.end(), line), printed.end()) << console();
    EXPECT_GT(kq_file_getsize("half.gph"), 0);
    EXPECT_EQ(ptr_tgeltools->pendingsize, 0u);
}

TEST_F(GeltoolsBuild, HeaderIncludesReportWhatDoesNotLoad)
{
    ASSERT_NO_FATAL_FAILURE(makeheader("answer.gph"));
    // A plain source under the header's extension: the file is found, but its content is refused.
    install("notaheader.gph", "define X,1\n");
    const struct {
        const char* name;
        int result;
        int errors;
        std::vector<std::string> printed;
    } cases[] = {
        {"answer.gph", 1, 0, {"Including:\"answer.gph\"..."}},
        {"missing.gph", 0, 0, {"Including:\"missing.gph\"..."}},
        {"notaheader.gph", 0, 1, {"Including:\"notaheader.gph\"...", "Error when loading precompiled header:\"notaheader.gph\""}},
    };
    // A missing header gives 0 without counting, while a file that is no header gives 0 and counts
    // one error. That case stands last, so its count cannot spill into the others.
    for (const auto& c : cases) {
        clearconsole();
        kq_geltools_setflag(0);
        EXPECT_EQ(kq_geltools_includegph(c.name), c.result) << c.name;
        EXPECT_EQ(kq_geltools_getnberrorfound(), c.errors) << c.name;
        EXPECT_EQ(lines(), c.printed);
    }
}

// Linking copies in 64 KiB blocks and a remainder; a missing source leaves the destination.
TEST_F(GeltoolsBuild, LinkingAppendsTheSourceByteForByte)
{
    // The sizes probe the block edges: a remainder alone, one exact block, a block and one byte,
    // and three blocks and five bytes.
    for (int size : {1, 65536, 65537, 3 * 65536 + 5}) {
        std::string source(static_cast<size_t>(size), '\0');
        // n * 7 repeats every 256 bytes, so it alone would make all blocks alike. Adding n / 65536
        // shifts each block by one: the first starts with byte 0, the second with 1, and a block
        // copied twice or out of order is noticed.
        for (int n = 0; n < size; ++n) source[static_cast<size_t>(n)] = static_cast<char>(n * 7 + n / 65536);
        install("dest.gex", "head");
        install("src.gex", source);
        kq_geltools_linkgex("dest.gex", "src.gex");
        EXPECT_EQ(bytes("dest.gex"), "head" + source) << size;
        kq_filememory_uninstall("dest.gex");
        kq_filememory_uninstall("src.gex");
    }
    install("dest.gex", "head");
    clearconsole();
    kq_geltools_setflag(0);
    kq_geltools_linkgex("dest.gex", "missing.gex");
    EXPECT_EQ(bytes("dest.gex"), "head");
    // This warning has no "!" mark, so it is not printed in red, and it leaves the error count at
    // 0.
    EXPECT_EQ(lines(), (std::vector<std::string>{"Linking:\"dest.gex\" with \"missing.gex\"...", "Warning, file not found!"}));
    EXPECT_EQ(kq_geltools_getnberrorfound(), 0);
}

TEST_F(GeltoolsBuild, ListingsWriteEveryByteInTheirForm)
{
    auto numbered = [](int count) {
        std::string out;
        for (int n = 0; n < count; ++n) out += static_cast<char>(n);
        return out;
    };
    // Joins the bytes from `from` up to but not including `to` in lower-case hexadecimal; `before`
    // is put ahead of each one but the first.
    auto pairs = [](int from, int to, const char* before) {
        std::string out;
        char pair[8];
        for (int n = from; n < to; ++n) {
            std::snprintf(pair, sizeof pair, "0x%02x", n);
            out += (n == from ? "" : before) + std::string(pair);
        }
        return out;
    };
    // A C listing holds 64 bytes a row and a script listing 32. With 65 bytes the first C row ends
    // in a comma and 0x40 opens the second. With 33 bytes the script listing starts a new databyte
    // line for 0x20, and no comma joins the rows.
    const struct {
        void (*convert)(const char*, const char*, const char*);
        std::string source;
        std::string listing;
    } cases[] = {
        {kq_geltools_convertbintoc, "\x01\x02\xff", "kq_uint8 abc[]=\n{\n  0x01,0x02,0xff\n};\n"},
        {kq_geltools_convertbintoc, numbered(64), "kq_uint8 abc[]=\n{\n  " + pairs(0, 64, ",") + "\n};\n"},
        {kq_geltools_convertbintoc, numbered(65), "kq_uint8 abc[]=\n{\n  " + pairs(0, 64, ",") + ",\n  0x40\n};\n"},
        {kq_geltools_convertbintoc, "", "kq_uint8 abc[]=\n{\n};\n"},
        {kq_geltools_convertbintogel, "\x01\x02\xff", "labeldatabyte abc\ndatabyte 0x01,0x02,0xff\n"},
        {kq_geltools_convertbintogel, numbered(33), "labeldatabyte abc\ndatabyte " + pairs(0, 32, ",") + "\ndatabyte 0x20\n"},
        {kq_geltools_convertbintogel, "", "labeldatabyte abc\n"},
    };
    for (const auto& c : cases) {
        install("in.bin", c.source);
        // The output already holds something, which the listing must replace and not follow.
        install("out.txt", "old bytes");
        c.convert("in.bin", "out.txt", "abc");
        EXPECT_EQ(bytes("out.txt"), c.listing);
        kq_filememory_uninstall("in.bin");
        kq_filememory_uninstall("out.txt");
    }
    EXPECT_EQ(lines().back(), "Converting:\"in.bin\" to \"out.txt\" named \"abc\"...");
    // A long file crosses the listing's write buffer.
    std::string big(100000, '\xab');
    install("big.bin", big);
    install("big.txt", "");
    kq_geltools_convertbintogel("big.bin", "big.txt", "big");
    std::string line = "databyte 0xab";
    for (int n = 1; n < 32; ++n) line += ",0xab";
    std::string expected = "labeldatabyte big\n";
    // 100000 bytes make exactly 3125 full rows, so no short row has to be added. At 169 characters
    // a row, with the 18 of the first line, the listing is 528143 bytes long.
    for (int n = 0; n < 100000 / 32; ++n) expected += line + "\n";
    EXPECT_EQ(bytes("big.txt"), expected);
}

// Packing takes the source's name as the entry's and the debug mode's method; loading by extension
// opens every kind a build makes.
TEST_F(GeltoolsBuild, PackedAndCompiledProgramsLoadByExtension)
{
    install("prog.ZAD", "label start\nkq_geltools_print(string::\"hello\")\nend 0\n");
    for (const char* output : {"prog.gex", "prog.gez"}) kq_filememory_directcreate(output);
    kq_geltools_setflag(0);
    kq_geltools_includegel("prog.ZAD");
    kq_geltools_compilegel("prog.gex");
    // Debug mode is switched on around this one packing, since it selects the method, and off
    // again at once because the setting outlives the call.
    kq_sys_setdebugmode(1);
    EXPECT_EQ(kq_geltools_packgez("prog.gez", "prog.gex"), 0);
    kq_sys_setdebugmode(0);
    // A missing source returns -1, makes no pack and is not counted as an error.
    EXPECT_EQ(kq_geltools_packgez("none.gez", "missing.gex"), -1);
    EXPECT_EQ(kq_file_getsize("none.gez"), 0);
    EXPECT_EQ(kq_geltools_getnberrorfound(), 0) << console();
    std::string packed = bytes("prog.gez");
    // The checks below read up to offset 24, so a pack that is too short must stop the test first.
    ASSERT_GT(packed.size(), 36u);
    EXPECT_EQ(packed.substr(0, 4), "PAKF");
    // The explicit length of 9 takes in the terminator after the eight letters, so the entry's
    // name must end there.
    EXPECT_EQ(packed.substr(8, 9), std::string("prog.gex\0", 9));
    EXPECT_EQ(packed[24], 2) << "debug mode packs with method 2";
    // The failed packing came later, yet this is still the last line, so a missing source is not
    // announced.
    EXPECT_EQ(lines().back(), "Packing:\"prog.gex\" to \"prog.gez\"...");
    for (const char* name : {"prog.ZAD", "prog.gex", "prog.gez"}) {
        clearconsole();
        kq_tgel* gel = kq_geltools_loadgel(name);
        ASSERT_NE(gel, nullptr) << name;
        run(gel);
        // Loading prints nothing for any of the three kinds; the console holds the program's own
        // output alone.
        EXPECT_EQ(console(), "hello\n") << name;
        kq_zad_freelink(gel);
    }
}

// A write the file layer refuses is reported in dark red and counted; the old file stays.
TEST_F(GeltoolsBuild, AFailedWriteIsReportedAndCounted)
{
    install("prog.zad", "label start\nend 0\n");
    install("data.bin", "abc");
    kq_geltools_setflag(0);
    kq_geltools_includegel("prog.zad");
    // No memory file of this name was made and the directory does not exist, so the save has
    // nowhere to go. The same holds for the other three outputs.
    kq_geltools_compilegel("/no/such/dir/prog.gex");
    kq_geltools_packgez("/no/such/dir/prog.gez", "data.bin");
    kq_geltools_convertbintoc("data.bin", "/no/such/dir/data.c", "data");
    // Compiling consumes the pending source, so it is gathered again for the precompile.
    kq_geltools_includegel("prog.zad");
    kq_geltools_precompilegph("/no/such/dir/prog.gph");
    EXPECT_EQ(kq_geltools_getnberrorfound(), 4);
    std::vector<std::string> printed = lines();
    // The messages are looked up one by one because progress lines stand between them. Dark red
    // gets no "!" from the fixture.
    for (const char* line : {"kq_geltools_compilegel() error: /no/such/dir/prog.gex not saved!",
                             "Error found when saving precompiled header.",
                             "kq_geltools_packgez() error: /no/such/dir/prog.gez not saved!",
                             "kq_geltools_convertbintoc() error: /no/such/dir/data.c not saved!"})
        EXPECT_NE(std::find(printed.begin(), printed.end(), line), printed.end()) << line;
}

// The memory report loads the program and frees what it loaded.
TEST_F(GeltoolsBuild, TheMemoryReportFreesWhatItLoaded)
{
    install("prog.zad", "label start\nend 0\n");
    kq_filememory_directcreate("prog.gex");
    kq_geltools_includegel("prog.zad");
    kq_geltools_compilegel("prog.gex");
    // Counted after the compile, so that a class the report loads and does not free is the only
    // thing that can raise it.
    const int classes = kq_zad_getnbclass();
    clearconsole();
    kq_geltools_printgexmemory("prog.gex");
    EXPECT_EQ(kq_zad_getnbclass(), classes);
    std::vector<std::string> printed = lines();
    // Must stop the test on a wrong count, since the four lines are indexed below.
    ASSERT_EQ(printed.size(), 4u) << console();
    EXPECT_EQ(printed[0], "Calculating gex memory...");
    EXPECT_EQ(printed[1], "Loading gex...");
    // rfind from position 0 matches at the start or not at all, so this checks the beginning and
    // leaves the class's name open.
    EXPECT_EQ(printed[2].rfind("Freeing class ", 0), 0u);
    // The number follows the fixed text directly; the size itself is left open and has only to be
    // positive.
    EXPECT_GT(std::stoi(printed[3].substr(std::string("Gex total memory size:").size())), 0);
}

TEST_F(GeltoolsBuild, KillFileDeletesAndSaysSo)
{
    install("gone.txt", "x");
    kq_geltools_killfile("gone.txt");
    // A file that is gone has size 0, and so has an empty one, which is why the file was given a
    // byte.
    EXPECT_EQ(kq_file_getsize("gone.txt"), 0);
    EXPECT_EQ(console(), "Deleting file:\"gone.txt\"...\n");
}

} // namespace
