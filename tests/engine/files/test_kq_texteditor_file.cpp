/*
 * Saves and loads text documents through files held in memory, as plain text and as tagged chunks,
 * and checks what older versions and damaged bytes give. Round trips write a document, take the
 * bytes and load them again; the tests of old and damaged input glue chunks together by hand, so
 * that a count, size or method can be set on its own. The fixture records the documents, null
 * results included, and frees them at teardown. A packed document unpacks when a line is fetched,
 * so its pack state and line count are read from the fields before the text is.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/kq_console.h"
#include "engine/core/kq_types.h"
#include "engine/files/kq_file.h"
#include "engine/files/kq_filechunck.h"
#include "engine/files/kq_texteditor.h"
#include "engine/image/kq_bitmap.h"
#include "tests/engine/files/kq_chunckbytes.h"
#include "tests/support/kq_consolering.h"
#include "tests/support/kq_file_fixture.h"
#include "tests/support/kq_printed.h"

namespace {

using Lines = std::vector<std::string>;

class KqTextEditorFile : public KqFileTest {
protected:
    void TearDown() override
    {
        // Refused loads put null in the list, so the free function is called with null as well and
        // has to accept it.
        for (kq_twbtexteditor* doc : docs_) kq_winbox_texteditorfree(doc);
        KqFileTest::TearDown();
    }

    kq_twbtexteditor* keep(kq_twbtexteditor* doc)
    {
        docs_.push_back(doc);
        return doc;
    }

    static Lines texts(kq_twbtexteditor* doc)
    {
        Lines out;
        for (int i = 0; i < kq_winbox_texteditorgetnbline(doc); ++i) {
            char* text = nullptr;
            kq_winbox_texteditorgetline(doc, &text, nullptr, nullptr, i);
            out.emplace_back(text);
        }
        return out;
    }

    static void install(const char* name, const std::string& bytes)
    {
        kq_filememory_directinstall(name, bytes.data(), static_cast<int>(bytes.size()));
    }

    // The document's chunk written into a fresh memory file, and that file's bytes.
    static std::string savedbytes(kq_twbtexteditor* doc)
    {
        kq_filememory_directcreate("doc.etx");
        int handle = openhandle("doc.etx", 0);
        kq_winbox_texteditorsavechunck(doc, handle);
        // Closed before its bytes are read, and uninstalled before returning, so each call starts
        // with no doc.etx left over.
        kq_file_close(handle);
        std::string bytes = kq_memoryfilebytes("doc.etx");
        kq_filememory_uninstall("doc.etx");
        return bytes;
    }

    // Null comes back for refused bytes. The memory file is gone again on return, so what a test
    // reads from the document has to be held by the document itself.
    kq_twbtexteditor* loadbytes(const std::string& bytes)
    {
        install("in.etx", bytes);
        kq_twbtexteditor* doc = keep(kq_winbox_texteditorload("in.etx"));
        kq_filememory_uninstall("in.etx");
        return doc;
    }

    kq_twbtexteditor* withlines(const Lines& lines)
    {
        kq_twbtexteditor* doc = keep(kq_winbox_texteditornew());
        // Colour 7 rather than -1 lets a saved attribute be told from a padded one, and it matches
        // the hand-built attribute in SavedLinesAreReproducible.
        for (const std::string& line : lines) kq_winbox_texteditorinsertline(doc, line.c_str(), 7, -1, -1);
        return doc;
    }

private:
    std::vector<kq_twbtexteditor*> docs_;
};

}  // namespace

TEST_F(KqTextEditorFile, PlainTextKeepsTabsAndDropsCarriageReturns)
{
    install("in.txt", "a\tb\r\nc");
    kq_twbtexteditor* doc = keep(kq_winbox_texteditorloadtxt("in.txt"));
    // The carriage return is dropped and the loader puts two spaces in front of the tab, which
    // itself stays.
    EXPECT_EQ(texts(doc), (Lines{"a  \tb", "c"}));
    kq_filememory_directcreate("out.txt");
    kq_winbox_texteditorsavetxt(doc, "out.txt");
    // Line feeds go between the lines, not after the last one, so the text ends in a line feed
    // only when the last line is empty, as with x below.
    EXPECT_EQ(readall("out.txt"), "a  \tb\nc");

    install("lf.txt", "x\n");
    kq_twbtexteditor* ending = keep(kq_winbox_texteditorloadtxt("lf.txt"));
    EXPECT_EQ(texts(ending), (Lines{"x", ""}));
    // Writes over the longer text from before: 2 bytes must remain, not the tail of the earlier 7.
    kq_winbox_texteditorsavetxt(ending, "out.txt");
    EXPECT_EQ(readall("out.txt"), "x\n");

    EXPECT_EQ(kq_winbox_texteditorgetnbline(keep(kq_winbox_texteditorloadtxt("missing.txt"))), 0);
    EXPECT_EQ(kq_winbox_texteditorgetnbline(keep(kq_winbox_texteditorload("missing.etx"))), 0);
}

TEST_F(KqTextEditorFile, ChunksRoundTripPlainAndPacked)
{
    for (int method : {0, 2, 5}) {
        kq_twbtexteditor* doc = withlines({"first", "", "third line"});
        kq_winbox_texteditorsetname(doc, "Notes");
        kq_winbox_texteditorsetline(doc, "second", 0x1F, -1, 1);
        kq_winbox_texteditorcrunch(doc, method);
        const std::string bytes = savedbytes(doc);
        EXPECT_EQ(bytes.substr(0, 4), "ETXT");
        kq_twbtexteditor* back = loadbytes(bytes);
        ASSERT_NE(back, nullptr) << method;
        // Checked first: texts() below fetches lines and would set pack to 0.
        EXPECT_EQ(back->pack, method) << "a packed document stays packed";
        EXPECT_EQ(kq_winbox_texteditorcmp(back, doc), 0) << method;
        EXPECT_EQ(texts(back), (Lines{"first", "second", "third line"}));
        int32_t color = 0, picture = 0;
        kq_winbox_texteditorgetline(back, nullptr, &color, &picture, 1);
        EXPECT_EQ(color, 0x1F);
        EXPECT_EQ(picture, -1);
    }
}

TEST_F(KqTextEditorFile, PicturesRoundTripPackedWithTheDocument)
{
    kq_twbtexteditor* doc = withlines({"see", "here"});
    kq_tbitmap* icon = kq_bitmap_create("icon", 8, 4, 24);
    // The cast wraps at 256, so byte 52 holds 260 - 256 = 4; the varied content makes a misplaced
    // byte show in the comparison.
    for (int i = 0; i < icon->size; ++i) icon->picture[i] = static_cast<uint8_t>(i * 5);
    kq_winbox_texteditorinsertbitmap(doc, icon);
    kq_winbox_texteditorinsertbitmap(doc, kq_bitmap_create("dot", 1, 1, 8));
    kq_winbox_texteditorsetline(doc, "here", 7, 1, 1);
    kq_twbtexteditor* back = loadbytes(savedbytes(doc));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(icon->crunch, 6) << "saving leaves the pictures packed with method 6";
    ASSERT_EQ(kq_winbox_texteditorgetnbbitmap(back), 2);
    kq_tbitmap* loaded = kq_winbox_texteditorgetptrbitmap(back, 0);
    EXPECT_STREQ(loaded->name, "icon");
    EXPECT_EQ(loaded->crunch, 6);
    // Saving packed icon in place, so both sides of this comparison are packed bytes and must be
    // equal without unpacking.
    EXPECT_EQ(std::string(loaded->picture, loaded->picture + loaded->size),
              std::string(icon->picture, icon->picture + icon->size));
    EXPECT_STREQ(kq_winbox_texteditorgetptrbitmap(back, 1)->name, "dot");
    int32_t color = 0, picture = 0;
    kq_winbox_texteditorgetline(back, nullptr, &color, &picture, 1);
    EXPECT_EQ(picture, 1);
    EXPECT_EQ(kq_winbox_texteditorcmp(back, doc), 0);
}

TEST_F(KqTextEditorFile, SavedLinesAreReproducible)
{
    // A line field is 512 bytes: ab, its terminator at offset 2, and from offset 3 on bytes that
    // are no part of the text. With junk placed there, loading and then saving must still give the
    // same bytes as a document without it, so the tail has to be cleared on the way.
    std::string junk = kq_chunckfield("ab");
    std::memcpy(junk.data() + 3, "junk", 4);
    kq_twbtexteditor* loaded = loadbytes(kq_chunckbytes(
        "ETXT", kq_chunckbytes("VERS", kq_chunckint(6400)) + kq_chunckbytes("PACK", kq_chunckint(0)) + kq_chunckbytes("NAME", std::string(4, '\0')) +
                    kq_chunckbytes("TEXT", kq_chunckint(1) + junk) + kq_chunckbytes("XLIN", kq_chunckint(8) + kq_chunckint(1) + kq_chunckint(7) + kq_chunckint(-1)) +
                    kq_chunckbytes("BITM", kq_chunckint(0))));
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(savedbytes(loaded) == savedbytes(withlines({"ab"})));
    EXPECT_EQ(savedbytes(nullptr), kq_chunckbytes("ETXT", ""));
}

TEST_F(KqTextEditorFile, OldVersionsLoadFromHandBuiltBytes)
{
    const std::string lines = kq_chunckfield("one") + kq_chunckfield("two");
    const std::string pairs = kq_chunckint(3) + kq_chunckint(-1) + kq_chunckint(4) + kq_chunckint(-1);
    // Name, text and attributes come in as whole chunks because their layout is what changes
    // between versions.
    auto document = [&](int version, const std::string& name, const std::string& text, const std::string& xlin) {
        return kq_chunckbytes("ETXT", kq_chunckbytes("VERS", kq_chunckint(version)) + kq_chunckbytes("PACK", kq_chunckint(0)) + name + text + xlin +
                                 kq_chunckbytes("BITM", kq_chunckint(0)));
    };
    // 6226: a 512-byte name field; attributes with their stream size.
    kq_twbtexteditor* doc = loadbytes(document(6226, kq_chunckbytes("NAME", kq_chunckfield("Old name")),
                                               kq_chunckbytes("TEXT", kq_chunckint(2) + lines),
                                               kq_chunckbytes("XLIN", kq_chunckint(16) + kq_chunckint(2) + pairs)));
    ASSERT_NE(doc, nullptr);
    EXPECT_STREQ(kq_winbox_texteditorgetname(doc), "Old name");
    EXPECT_EQ(texts(doc), (Lines{"one", "two"}));

    // 4436: the line stream is packed with the PACK method (0 here: stored as is); attributes
    // without their stream size.
    doc = loadbytes(document(4436, kq_chunckbytes("NAME", kq_chunckfield("")), kq_chunckbytes("TEXT", kq_chunckint(2) + lines),
                             kq_chunckbytes("XLIN", kq_chunckint(2) + pairs)));
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(texts(doc), (Lines{"one", "two"}));
    int32_t color = 0;
    kq_winbox_texteditorgetline(doc, nullptr, &color, nullptr, 1);
    EXPECT_EQ(color, 4);

    // 2051 lies one below the range that starts at 2052 and is refused, although it has no lines
    // that could be damaged.
    EXPECT_EQ(loadbytes(document(2051, kq_chunckbytes("NAME", kq_chunckfield("")), kq_chunckbytes("TEXT", kq_chunckint(0)),
                                 kq_chunckbytes("XLIN", kq_chunckint(0)))),
              nullptr);
}

// Versions 2052 to 4436 pack their lines with the PACK method and are unpacked on reading; from
// 4437 to 5456 packed lines stand beside plain attributes, so such a document is unpacked at once.
TEST_F(KqTextEditorFile, OldPackedLinesLoadUnpacked)
{
    const std::string lines = kq_chunckpack(kq_chunckfield("one") + kq_chunckfield("two"), 2);
    // A count of 2 without a stream size ahead of it, then the attributes unpacked even though
    // PACK says 2.
    const std::string pairs = kq_chunckint(2) + kq_chunckint(3) + kq_chunckint(-1) + kq_chunckint(4) + kq_chunckint(-1);
    // The last version of the first range, then both ends of the second.
    for (int version : {4436, 4437, 5456}) {
        kq_twbtexteditor* doc = loadbytes(kq_chunckbytes(
            "ETXT", kq_chunckbytes("VERS", kq_chunckint(version)) + kq_chunckbytes("PACK", kq_chunckint(2)) +
                        kq_chunckbytes("NAME", kq_chunckfield("n")) + kq_chunckbytes("TEXT", kq_chunckint(2) + lines) +
                        kq_chunckbytes("XLIN", pairs) + kq_chunckbytes("BITM", kq_chunckint(0))));
        ASSERT_NE(doc, nullptr) << version;
        // Read before texts(), which would unpack the document itself and hide a packed load.
        EXPECT_EQ(doc->pack, 0) << version;
        EXPECT_EQ(texts(doc), (Lines{"one", "two"})) << version;
        int32_t color = 0;
        kq_winbox_texteditorgetline(doc, nullptr, &color, nullptr, 1);
        EXPECT_EQ(color, 4) << version;
    }
}

// Counts, sizes and methods that the bytes cannot back give null; a packed stream that does not
// unpack leaves empty lines.
TEST_F(KqTextEditorFile, DamagedCountsSizesAndStreams)
{
    auto document = [](int method, const std::string& text, const std::string& xlin) {
        return kq_chunckbytes("ETXT", kq_chunckbytes("VERS", kq_chunckint(6400)) +
                                          kq_chunckbytes("PACK", kq_chunckint(method)) +
                                          kq_chunckbytes("NAME", std::string(4, '\0')) + kq_chunckbytes("TEXT", text) +
                                          kq_chunckbytes("XLIN", xlin) + kq_chunckbytes("BITM", kq_chunckint(0)));
    };
    const std::string junk(40, '\x5A');
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Methods end at 5. 1 << 20 lines exceed the limit of 2^18 and also what 40 bytes can unpack
    // to. Of the attribute cases, 1000 and -8 are wrong as stream sizes; 800 is right for 100
    // attributes of 8 bytes, but only 4 bytes follow.
    const Case refused[] = {
        {"method 6", document(6, kq_chunckint(0), kq_chunckint(0) + kq_chunckint(0))},
        {"method -1", document(-1, kq_chunckint(0), kq_chunckint(0) + kq_chunckint(0))},
        {"packed lines past the limit", document(2, kq_chunckint(1 << 20) + junk, kq_chunckint(0) + kq_chunckint(0))},
        {"packed attribute stream larger than its chunk",
         document(2, kq_chunckint(1) + junk, kq_chunckint(1000) + kq_chunckint(1) + junk)},
        {"negative attribute stream", document(2, kq_chunckint(1) + junk, kq_chunckint(-8) + kq_chunckint(1) + junk)},
        {"plain attributes past their chunk",
         document(0, kq_chunckint(0), kq_chunckint(800) + kq_chunckint(100) + kq_chunckint(1))},
        {"negative attribute count", document(0, kq_chunckint(0), kq_chunckint(0) + kq_chunckint(-1))},
    };
    for (const Case& c : refused) EXPECT_EQ(loadbytes(c.bytes), nullptr) << c.what;

    // Counts and sizes hold here: 40 bytes could unpack to two lines, and 16 of the 40 attribute
    // bytes are claimed. The damage shows only on unpacking, so the load succeeds and still
    // reports method 2.
    kq_twbtexteditor* doc = loadbytes(document(2, kq_chunckint(2) + junk, kq_chunckint(16) + kq_chunckint(2) + junk));
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->pack, 2);
    // Fetching the first line tries to unpack, fails, and leaves both lines in place but empty.
    EXPECT_EQ(texts(doc), (Lines{"", ""}));
}

// Every count is bounded by what the bytes there can describe: lines of 512 bytes in a plain
// stream, in the most a packed stream can unpack to (kept packed or unpacked at once), 8-byte
// attributes likewise, and never more than 2^18 lines. Each bound is tried at its value, where the
// count is taken (the document refused only when a stream unpacked at once does not unpack), and
// one past.
TEST_F(KqTextEditorFile, CountsAreBoundedAtTheirCaps)
{
    // The refusals are told apart by a console message, so the console has to be installed before
    // any load.
    use(kq_console_install, kq_console_uninstall);
    auto document = [](int version, int method, const std::string& text, const std::string& xlin) {
        return kq_chunckbytes("ETXT", kq_chunckbytes("VERS", kq_chunckint(version)) +
                                          kq_chunckbytes("PACK", kq_chunckint(method)) +
                                          kq_chunckbytes("NAME", std::string(4, '\0')) + kq_chunckbytes("TEXT", text) +
                                          kq_chunckbytes("XLIN", xlin) + kq_chunckbytes("BITM", kq_chunckint(0)));
    };
    const std::string noattributes = kq_chunckint(0) + kq_chunckint(0);
    const std::string junk(48, '\x5A');
    // One byte more than the line limit: at 512 unpacked bytes each, method 2 would allow 2^18 + 1
    // lines, so only the fixed limit can refuse that count.
    const std::string bigjunk((1 << 18) + 1, '\x5A');
    constexpr int maxlines = 1 << 18;
    struct Case {
        const char* what;
        int version, method;
        std::string stream;
        int cap;
        std::string xlin;
        // False where the stream is unpacked during the load and junk makes that fail, so null is
        // expected at both counts.
        bool unpacks = true;
    };
    // Caps come from the stream length: 1024 plain bytes / 512 = 2 lines; 48 packed bytes * 512 /
    // 512 = 48 with method 2; 48 * 32 / 512 = 3 with method 3.
    const Case cases[] = {
        {"plain lines", 6400, 0, std::string(2 * 512, 'a'), 2, noattributes},
        {"packed lines kept packed (method 2: 512 bytes a byte)", 6400, 2, junk, 48, noattributes},
        {"old packed lines (method 3: 32 bytes a byte)", 4000, 3, junk, 3, noattributes, false},
        {"old plain lines", 4000, 0, std::string(3 * 512, 'a'), 3, noattributes},
        {"at most 2^18 lines", 6400, 2, bigjunk, maxlines, noattributes},
    };
    for (const Case& c : cases) {
        for (int count : {c.cap, c.cap + 1}) {
            SCOPED_TRACE(testing::Message() << c.what << ", count " << count);
            // Taken anew for each load, so a message from an earlier count cannot satisfy the
            // check.
            const uint32_t before = kq_console_getrowswritten();
            kq_twbtexteditor* doc = loadbytes(document(c.version, c.method, kq_chunckint(count) + c.stream, c.xlin));
            // The message separates the two kinds of null: a count over its cap prints it, a
            // stream that fails to unpack does not.
            EXPECT_EQ(kq_consolesayssince(before, "damaged: a count of"), count > c.cap);
            if (count > c.cap || !c.unpacks) {
                EXPECT_EQ(doc, nullptr);
                continue;
            }
            ASSERT_NE(doc, nullptr);
            EXPECT_EQ(doc->nbline, count);  // read as a field: a packed document is not unpacked here
        }
    }

    const std::string lines = kq_chunckint(1) + kq_chunckfield("x");
    const std::string plainpairs = kq_chunckint(1) + kq_chunckint(2) + kq_chunckint(3) + kq_chunckint(4);
    const std::string packedpairs = std::string(2, '\x5A');  // method 2 unpacks 2 bytes to 1024 at most
    // 16 bytes hold two attributes of 8, and the size field says 16 both times; a count of 3 would
    // need 24.
    for (int count : {2, 3}) {
        SCOPED_TRACE(count);
        kq_twbtexteditor* plain = loadbytes(document(6400, 0, lines, kq_chunckint(16) + kq_chunckint(count) + plainpairs));
        EXPECT_EQ(plain != nullptr, count == 2);
    }
    // 2 packed bytes * 512 = 1024 at most, and 1024 / 8 = 128 attributes; 129 would need 1032. The
    // load leaves the stream packed, so junk will do.
    for (int count : {128, 129}) {
        SCOPED_TRACE(count);
        kq_twbtexteditor* packed =
            loadbytes(document(6400, 2, kq_chunckint(1) + junk, kq_chunckint(2) + kq_chunckint(count) + packedpairs));
        EXPECT_EQ(packed != nullptr, count == 128);
    }
}

TEST_F(KqTextEditorFile, DamagedChunksGiveNull)
{
    const std::string head = kq_chunckbytes("VERS", kq_chunckint(6400)) + kq_chunckbytes("PACK", kq_chunckint(0)) + kq_chunckbytes("NAME", std::string(4, '\0'));
    const std::string tail = kq_chunckbytes("XLIN", kq_chunckint(0) + kq_chunckint(0)) + kq_chunckbytes("BITM", kq_chunckint(0));
    // More pictures than the chunk holds.
    EXPECT_EQ(loadbytes(kq_chunckbytes("ETXT", head + kq_chunckbytes("TEXT", kq_chunckint(0)) +
                                                   kq_chunckbytes("XLIN", kq_chunckint(0) + kq_chunckint(0)) +
                                                   kq_chunckbytes("BITM", kq_chunckint(2) + kq_chunckbytes("QLXF", "")))),
              nullptr);
    // More lines than the chunk holds, a negative count, a missing TEXT.
    EXPECT_EQ(loadbytes(kq_chunckbytes("ETXT", head + kq_chunckbytes("TEXT", kq_chunckint(1000)) + tail)), nullptr);
    EXPECT_EQ(loadbytes(kq_chunckbytes("ETXT", head + kq_chunckbytes("TEXT", kq_chunckint(-1)) + tail)), nullptr);
    EXPECT_EQ(loadbytes(kq_chunckbytes("ETXT", head + tail)), nullptr);
    // Fewer attributes than lines: the missing ones read as none.
    kq_twbtexteditor* doc = loadbytes(kq_chunckbytes("ETXT", head + kq_chunckbytes("TEXT", kq_chunckint(2) + kq_chunckfield("a") + kq_chunckfield("b")) +
                                                        kq_chunckbytes("XLIN", kq_chunckint(8) + kq_chunckint(1) + kq_chunckint(5) + kq_chunckint(-1)) +
                                                        kq_chunckbytes("BITM", kq_chunckint(0))));
    ASSERT_NE(doc, nullptr);
    int32_t color = 0, picture = 0;
    kq_winbox_texteditorgetline(doc, nullptr, &color, &picture, 1);
    EXPECT_EQ(color, -1);
    EXPECT_EQ(picture, -1);

    // A packed line stream whose chunk claims far more bytes than the file holds.
    std::string huge = kq_chunckbytes("TEXT", kq_chunckint(2) + std::string(16, 'x'));
    // Offset 4 is the length field behind the four-letter tag; the claimed length is near 2^31,
    // against 20 bytes of content.
    kq_le_set32(huge.data() + 4, 0x7FFFFF00u);
    kq_twbtexteditor* cut = loadbytes(kq_chunckbytes("ETXT", kq_chunckbytes("VERS", kq_chunckint(6400)) + kq_chunckbytes("PACK", kq_chunckint(2)) +
                                                        kq_chunckbytes("NAME", std::string(4, '\0')) + huge));
    EXPECT_EQ(cut, nullptr);  // the stream swallows the chunks after it

    // A first chunk with another tag gives null and an error message; the load runs inside
    // kq_printed() so that the message is captured.
    EXPECT_NE(kq_printed([&] { EXPECT_EQ(loadbytes(kq_chunckbytes("NOPE", "")), nullptr); }).find("kq_winbox_texteditorloadchunck() error: [ETXT] not found!"),
              std::string::npos);
}
