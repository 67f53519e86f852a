/*
 * Checks text documents held in memory: building them from bytes or line by line, editing,
 * packing, scrambling, comparing and attaching pictures, then calling the same functions from a
 * script. The document tests build theirs through a fixture that frees them at teardown, and read
 * them back through two helpers, one for the text and one for the colour and picture of a line.
 * Fetching a line unpacks a packed document, so expectations on the packed state have to come
 * before those helpers run.
 */
#include "engine/files/kq_texteditor.h"
#include "engine/image/kq_bitmap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/kq_array.h"
#include "engine/core/kq_mem.h"
#include "tests/support/kq_bindingcheck.h"
#include "tests/support/kq_containers_fixture.h"
#include "tests/support/kq_zad_test.h"
#include "tests/support/kq_printed.h"

namespace {

// Owns the documents a test makes: whatever passes through keep() is freed once at teardown, so a
// test must not free such a document itself or hand the same one over twice.
class KqTextEditorTest : public KqContainersTest {
protected:
    void TearDown() override
    {
        for (kq_twbtexteditor* doc : docs_) kq_winbox_texteditorfree(doc);
        KqContainersTest::TearDown();
    }

    kq_twbtexteditor* keep(kq_twbtexteditor* doc)
    {
        docs_.push_back(doc);
        return doc;
    }

    // The length goes along with the pointer, so bytes after an embedded NUL are handed over too
    // and an empty string arrives as size 0.
    kq_twbtexteditor* frombytes(const std::string& bytes)
    {
        return keep(kq_winbox_texteditorcreatefrombuffer(bytes.data(), static_cast<int>(bytes.size())));
    }

    kq_twbtexteditor* withlines(const std::vector<std::string>& texts)
    {
        kq_twbtexteditor* doc = keep(kq_winbox_texteditornew());
        // Colour -1 and picture -1 mean none, and index -1 appends, which keeps the lines in list
        // order.
        for (const std::string& text : texts) kq_winbox_texteditorinsertline(doc, text.c_str(), -1, -1, -1);
        return doc;
    }

    // Reads through getline, so calling this on a packed document unpacks it; each line is copied
    // into a string, and the list stays valid when the document is edited or freed afterwards.
    static std::vector<std::string> texts(kq_twbtexteditor* doc)
    {
        std::vector<std::string> out;
        for (int i = 0; i < kq_winbox_texteditorgetnbline(doc); ++i) {
            char* text = nullptr;
            kq_winbox_texteditorgetline(doc, &text, nullptr, nullptr, i);
            out.emplace_back(text);
        }
        return out;
    }

    static std::pair<int, int> attribute(kq_twbtexteditor* doc, int index)
    {
        // Starts at 7, a value no expectation here asks for, so an output that getline leaves
        // unwritten shows up as a failure.
        int32_t color = 7, picture = 7;
        kq_winbox_texteditorgetline(doc, nullptr, &color, &picture, index);
        return {color, picture};
    }

private:
    std::vector<kq_twbtexteditor*> docs_;
};

using Lines = std::vector<std::string>;

}  // namespace

TEST_F(KqTextEditorTest, BufferBecomesLines)
{
    EXPECT_EQ(texts(frombytes(std::string("a\nb\0c", 5))), (Lines{"a", "b"}));
    EXPECT_EQ(texts(frombytes("a\tb\r\nc")), (Lines{"a\tb", "c"}));
    EXPECT_EQ(texts(frombytes("x\n")), (Lines{"x", ""}));
    // A line holds 511 characters plus its terminator; the other 89 are dropped, not wrapped onto
    // a next line.
    EXPECT_EQ(texts(frombytes(std::string(600, 'w'))), (Lines{std::string(511, 'w')}));
    // After an overlong line reading resumes behind its line feed, and the lone carriage return
    // before the v run is dropped without taking one of the 511 places.
    EXPECT_EQ(texts(frombytes(std::string(600, 'w') + "\r\n\r" + std::string(600, 'v'))),
              (Lines{std::string(511, 'w'), std::string(511, 'v')}));
    kq_twbtexteditor* doc = frombytes("one");
    EXPECT_EQ(attribute(doc, 0), std::make_pair(-1, -1));
    EXPECT_EQ(doc->attributesize, 8);
    EXPECT_EQ(kq_winbox_texteditorgetnbline(keep(kq_winbox_texteditorcreatefrombuffer(nullptr, 4))), 0);
    EXPECT_EQ(kq_winbox_texteditorgetnbline(frombytes("")), 0);
}

TEST_F(KqTextEditorTest, ConvertToBufferEndsEveryLineWithALineFeed)
{
    void* buffer = nullptr;
    int size = -1;
    kq_winbox_texteditorconverttobuffer(withlines({"x", "y"}), &buffer, &size);
    ASSERT_EQ(size, 4);
    EXPECT_EQ(std::string(static_cast<char*>(buffer), 4), "x\ny\n");
    kq_mem_deallocdebug(buffer, __FILE__, __LINE__);

    // buffer still holds the freed address and size is 4 here, so the two checks below prove that
    // an empty document writes both outputs.
    kq_winbox_texteditorconverttobuffer(withlines({}), &buffer, &size);
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(size, 0);
}

TEST_F(KqTextEditorTest, InsertAndDeleteLines)
{
    kq_twbtexteditor* doc = withlines({"a", "c"});
    kq_winbox_texteditorinsertline(doc, "b", 0xF800, 0, 1);  // no pictures: index 0 is stored as -1
    // With three lines in the document, index 4 lies past the end and the insertion is ignored.
    kq_winbox_texteditorinsertline(doc, "never", 0, -1, 4);
    kq_winbox_texteditorinsertline(doc, std::string(700, 'z').c_str(), 5, -1, 0);
    EXPECT_EQ(texts(doc), (Lines{std::string(511, 'z'), "a", "b", "c"}));
    EXPECT_EQ(attribute(doc, 2), std::make_pair(0xF800, -1));
    EXPECT_EQ(attribute(doc, 4), std::make_pair(0, 0));

    kq_winbox_texteditordeleteline(doc, 0);
    // Index 3 is the line count after the deletion, so the block is appended; its lines start with
    // attribute (0, 0), unlike the (-1, -1) that withlines() stores.
    kq_winbox_texteditorinsertblock(doc, 3, 2);
    EXPECT_EQ(texts(doc), (Lines{"a", "b", "c", "", ""}));
    EXPECT_EQ(attribute(doc, 4), std::make_pair(0, 0));
    // One plus five is 6, more than the five lines; the block is refused whole, not cut to the
    // four lines that remain.
    kq_winbox_texteditordeleteblock(doc, 1, 5);  // past the end: nothing
    kq_winbox_texteditordeleteblock(doc, 1, 2);
    // Picture 9 does not exist in the document, so the index is stored as -1 while the colour is
    // kept.
    kq_winbox_texteditorsetline(doc, "A", 3, 9, 0);
    EXPECT_EQ(texts(doc), (Lines{"A", "", ""}));
    EXPECT_EQ(attribute(doc, 0), std::make_pair(3, -1));
    EXPECT_EQ(doc->attributesize, 3 * 8);

    kq_winbox_texteditorsetname(doc, "kept");
    kq_winbox_texteditordeleteallline(doc);
    EXPECT_EQ(kq_winbox_texteditorgetnbline(doc), 0);
    EXPECT_STREQ(kq_winbox_texteditorgetname(doc), "kept");
}

TEST_F(KqTextEditorTest, PackedDocumentsUnpackOnFirstLineAccess)
{
    const Lines original = {"first line", "", "third\tline with more text", "first line"};
    for (int method = 1; method <= 5; ++method) {
        kq_twbtexteditor* doc = withlines(original);
        kq_winbox_texteditorsetline(doc, "first line", 0x1234, -1, 3);
        kq_winbox_texteditorcrunch(doc, method);
        EXPECT_EQ(doc->pack, method);
        EXPECT_LT(doc->linesize, 4 * KQ_TEXTEDITOR_LINESIZE) << method;
        EXPECT_EQ(kq_winbox_texteditorgetnbline(doc), 4);
        EXPECT_EQ(doc->pack, method) << "counting lines does not unpack";
        EXPECT_EQ(texts(doc), original) << method;
        EXPECT_EQ(doc->pack, 0);
        EXPECT_EQ(doc->linesize, 4 * KQ_TEXTEDITOR_LINESIZE);
        EXPECT_EQ(attribute(doc, 3), std::make_pair(0x1234, -1)) << method;
        EXPECT_EQ(attribute(doc, 0), std::make_pair(-1, -1)) << method;
    }
    kq_twbtexteditor* empty = withlines({});
    kq_winbox_texteditorcrunch(empty, 2);
    EXPECT_EQ(empty->pack, 0);
    kq_twbtexteditor* doc = withlines({"x"});
    // Methods run from 1 to 5; 6 is ignored and the document stays plain.
    kq_winbox_texteditorcrunch(doc, 6);
    EXPECT_EQ(doc->pack, 0);
}

TEST_F(KqTextEditorTest, MissingAttributesArePaddedNotReadPast)
{
    kq_twbtexteditor* doc = withlines({"a", "b", "c"});
    kq_array_deleteblockdebug(&doc->nbattribute, &doc->attribute, 8, 1, 2, __FILE__, __LINE__);
    EXPECT_EQ(attribute(doc, 2), std::make_pair(-1, -1));
    EXPECT_EQ(doc->nbattribute, 3);
}

TEST_F(KqTextEditorTest, ScramblingRestoresTheText)
{
    const Lines original = {"Hello, World! ~{}", "tab\there \xC8\x7F end", ""};
    for (const char* password : {"secret", "p\xE9\xFF", "~~~~~~~~~~~~~~"}) {
        kq_twbtexteditor* doc = withlines(original);
        kq_winbox_texteditorencrypt(doc, password);
        const Lines scrambled = texts(doc);
        EXPECT_NE(scrambled, original) << password;
        // The first line holds printable characters only, and each must map back into 32 to 126; a
        // tab, byte 200 and byte 127 lie outside that range and pass through unchanged.
        for (char c : scrambled[0]) EXPECT_TRUE(c >= 32 && c <= 126);
        EXPECT_NE(scrambled[1].find("\t"), std::string::npos);
        EXPECT_NE(scrambled[1].find("\xC8\x7F"), std::string::npos);
        kq_winbox_texteditordecrypt(doc, password);
        EXPECT_EQ(texts(doc), original) << password;
    }
    kq_twbtexteditor* doc = withlines(original);
    kq_winbox_texteditorencrypt(doc, "");
    EXPECT_EQ(texts(doc), original);

    // Password "A": the sum after k printable characters is 65k, and each shifts by it modulo 95;
    // the TAB is passed over without advancing the sum.
    kq_twbtexteditor* shifted = withlines({"a\tb", "~"});
    kq_winbox_texteditorencrypt(shifted, "A");
    // a is 65 above the space: (65 + 65) mod 95 = 35, which is C. b is 66 above it: (66 + 130) mod
    // 95 = 6, which is &. The sum carries over to the next line, so ~ at 94 gets 195: 289 mod 95 =
    // 4, which is $.
    EXPECT_EQ(texts(shifted), (Lines{"C\t&", "$"}));
}

TEST_F(KqTextEditorTest, CopiesAndComparisons)
{
    kq_twbtexteditor* a = withlines({"one", "two"});
    kq_winbox_texteditorsetname(a, "Doc");
    kq_winbox_texteditorcrunch(a, 3);
    kq_twbtexteditor* b = keep(kq_winbox_texteditorcopy(a));
    EXPECT_EQ(kq_winbox_texteditorcmp(a, b), 0);
    kq_winbox_texteditorsetname(b, "DOC");
    EXPECT_EQ(kq_winbox_texteditorcmp(a, b), -1);
    EXPECT_EQ(kq_winbox_texteditorcmpcase(a, b), 0);
    kq_winbox_texteditorsetline(b, "TWO", -1, -1, 1);
    EXPECT_EQ(kq_winbox_texteditorcmpcase(a, b), 0);
    // The text still matches apart from case; the colour 5 against -1 makes the difference, so
    // attributes take part in the comparison.
    kq_winbox_texteditorsetline(b, "TWO", 5, -1, 1);
    EXPECT_EQ(kq_winbox_texteditorcmpcase(a, b), -1);
    EXPECT_EQ(texts(a), (Lines{"one", "two"}));
    kq_winbox_texteditorsetname(b, "Other");
    EXPECT_EQ(kq_winbox_texteditorcmpcase(a, b), -1);
    EXPECT_EQ(kq_winbox_texteditorcmp(a, nullptr), -1);
}

TEST_F(KqTextEditorTest, PicturesAreAddedByNameAndTakenOutWithTheirLinesFixed)
{
    kq_twbtexteditor* doc = withlines({"a", "b", "c", "d"});
    EXPECT_EQ(kq_winbox_texteditorinsertbitmap(doc, kq_bitmap_create("Icon", 1, 1, 8)), 0);
    EXPECT_EQ(kq_winbox_texteditorinsertbitmap(doc, kq_bitmap_create("logo", 1, 1, 8)), 1);
    EXPECT_EQ(kq_winbox_texteditorinsertbitmap(doc, kq_bitmap_create("arrow", 1, 1, 8)), 2);
    // The lookup ignores case, so ICON takes the place and the index of Icon, and the count stays
    // at three.
    kq_tbitmap* newer = kq_bitmap_create("ICON", 2, 2, 8);
    EXPECT_EQ(kq_winbox_texteditorinsertbitmap(doc, newer), 0) << "the old one is freed and replaced";
    EXPECT_EQ(kq_winbox_texteditorgetptrbitmap(doc, 0), newer);
    EXPECT_EQ(kq_winbox_texteditorinsertbitmap(doc, nullptr), -1);
    EXPECT_EQ(kq_winbox_texteditorinsertbitmap(nullptr, newer), -1);
    for (int i = 0; i < 3; ++i) kq_winbox_texteditorsetline(doc, "x", 0, i, i);
    kq_winbox_texteditorcrunch(doc, 2);
    kq_tbitmap* logo = kq_winbox_texteditorgetptrbitmap(doc, 1);
    kq_winbox_texteditordeletebitmap(doc, 1);
    kq_winbox_texteditordeletebitmap(doc, 2);
    EXPECT_EQ(doc->pack, 0) << "the lines are unpacked to be fixed";
    EXPECT_EQ(kq_winbox_texteditorgetnbbitmap(doc), 2);
    EXPECT_EQ(attribute(doc, 0).second, 0);
    EXPECT_EQ(attribute(doc, 1).second, -1);
    EXPECT_EQ(attribute(doc, 2).second, 1);
    EXPECT_EQ(attribute(doc, 3).second, -1);
    EXPECT_STREQ(kq_bitmap_getname(logo), "logo") << "the caller owns the picture again";
    kq_bitmap_free(logo);
}

TEST_F(KqTextEditorTest, PackingPacksThePicturesAndCopiesHaveTheirOwn)
{
    kq_twbtexteditor* doc = withlines({"a"});
    kq_tbitmap* picture = kq_bitmap_create("tile", 4, 4, 24);
    kq_winbox_texteditorinsertbitmap(doc, picture);
    kq_winbox_texteditorcrunch(doc, 3);
    // The document asked for method 3, yet its picture is packed with method 6.
    EXPECT_EQ(picture->crunch, 6);
    kq_twbtexteditor* copy = keep(kq_winbox_texteditorcopy(doc));
    ASSERT_EQ(kq_winbox_texteditorgetnbbitmap(copy), 1);
    kq_tbitmap* copied = kq_winbox_texteditorgetptrbitmap(copy, 0);
    EXPECT_NE(copied, picture);
    EXPECT_STREQ(copied->name, "tile");
    EXPECT_EQ(copied->crunch, 6);
}

TEST_F(KqTextEditorTest, GetLineOutOfRangeClearsEveryOutput)
{
    kq_twbtexteditor* doc = withlines({"a"});
    // Non-null to begin with, so the null afterwards proves that the output was written.
    char* text = doc->name;
    int32_t color = 5, picture = 5;
    kq_winbox_texteditorgetline(doc, &text, &color, &picture, 1);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(color, 0);
    EXPECT_EQ(picture, 0);
}

namespace {

using KqTextEditorScript = KqContainersTestOn<KqZadTest>;

}  // namespace

TEST_F(KqTextEditorScript, BindingsWorkOnScriptDocuments)
{
    std::vector<KqScriptName> names;
    for (const char* name :
         {"kq_winbox_texteditorsave", "kq_winbox_texteditorsavechunck", "kq_winbox_texteditorsavetxt",
          "kq_winbox_texteditorfree", "kq_winbox_texteditorcrunch", "kq_winbox_texteditorencrypt",
          "kq_winbox_texteditordecrypt", "kq_winbox_texteditorcmp", "kq_winbox_texteditorcmpcase",
          "kq_winbox_texteditorsetname", "kq_winbox_texteditorinsertline", "kq_winbox_texteditordeleteline",
          "kq_winbox_texteditorinsertblock", "kq_winbox_texteditordeleteblock", "kq_winbox_texteditorinsertbitmap",
          "kq_winbox_texteditordeletebitmap", "kq_winbox_texteditorgetnbbitmap",
          "kq_winbox_texteditorgetline", "kq_winbox_texteditorsetline", "kq_winbox_texteditorgetnbline",
          "kq_winbox_texteditordeleteallline", "kq_winbox_texteditorconverttobuffer",
          "kq_winbox_texteditorgetstartupcursor", "kq_winbox_texteditorsetstartupcursor"})
        names.push_back({name, KQ_GEL_INT});
    for (const char* name : {"kq_winbox_texteditornew", "kq_winbox_texteditorload", "kq_winbox_texteditorloadchunck",
                             "kq_winbox_texteditorloadtxt", "kq_winbox_texteditorcreatefrombuffer",
                             "kq_winbox_texteditorcopy", "kq_winbox_texteditorgetname",
                             "kq_winbox_texteditorgetptrbitmap"})
        names.push_back({name, KQ_GEL_VOID});
    EXPECT_EQ(kq_unboundnames(kq_winbox_texteditorginstall, names), std::vector<std::string>{});

    kq_tgel* gel = kq_zadasm_load(R"(class main
dim doc,void
dim text,void
dim color,int
dim picture,int
dim x,int
dim y,int
label build
  callcfunction kq_winbox_texteditornew
  mov doc,$a0
  callcfunction kq_winbox_texteditorinsertline,doc,string::"hello",12,-1,-1
  callcfunction kq_winbox_texteditorgetline,doc,text,color,picture,0
  callcfunction kq_winbox_texteditorsetstartupcursor,3,4
  callcfunction kq_winbox_texteditorgetstartupcursor,x,y
  ret
label free
  callcfunction kq_winbox_texteditorfree,doc
  ret
label nulldoc
  callcfunction kq_winbox_texteditorgetnbline,0
  ret
)");
    kq_winbox_texteditorginstall(gel);
    run(gel, "build");
    EXPECT_STREQ(reinterpret_cast<const char*>(voidof("main::text")), "hello");
    EXPECT_EQ(intof("main::color"), 12);
    EXPECT_EQ(intof("main::picture"), -1);
    EXPECT_EQ(intof("main::x"), 3);
    EXPECT_EQ(intof("main::y"), 4);
    run(gel, "free");
    // A null document passed by a script prints an error that names the C file; the run returns
    // and the test goes on.
    EXPECT_NE(kq_printed([&] { run(gel, "nulldoc"); }).find("Error C file:\"kq_texteditor\""), std::string::npos);
}
