#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/kq_types.h"
#include "engine/files/kq_file.h"
#include "engine/files/kq_filechunck.h"
#include "engine/files/kq_texteditor.h"
#include "tests/engine/files/kq_file_fixture.h"

namespace {

using Lines = std::vector<std::string>;

class KqTextEditorFile : public KqFileTest {
protected:
    void TearDown() override
    {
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

    static std::string memorybytes(const char* name)
    {
        void* data = nullptr;
        int size = 0;
        kq_filememory_getbuffer(name, &data, &size);
        return std::string(static_cast<char*>(data), static_cast<size_t>(size));
    }

    // The document's chunk written into a fresh memory file, and that file's bytes.
    static std::string savedbytes(kq_twbtexteditor* doc)
    {
        kq_filememory_directcreate("doc.etx");
        int handle = openhandle("doc.etx", 0);
        kq_winbox_texteditorsavechunck(doc, handle);
        kq_file_close(handle);
        std::string bytes = memorybytes("doc.etx");
        kq_filememory_uninstall("doc.etx");
        return bytes;
    }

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
        for (const std::string& line : lines) kq_winbox_texteditorinsertline(doc, line.c_str(), 7, -1, -1);
        return doc;
    }

private:
    std::vector<kq_twbtexteditor*> docs_;
};

// Chunk builder for hand-made files.
std::string chunk(const char* tag, const std::string& payload)
{
    std::string bytes(8, '\0');
    std::memcpy(bytes.data(), tag, 4);
    kq_le_set32(bytes.data() + 4, static_cast<uint32_t>(payload.size() + 8));
    return bytes + payload;
}

std::string int32(int value)
{
    std::string bytes(4, '\0');
    kq_le_set32(bytes.data(), static_cast<uint32_t>(value));
    return bytes;
}

std::string field512(const std::string& text)
{
    std::string bytes(512, '\0');
    std::memcpy(bytes.data(), text.data(), text.size());
    return bytes;
}

}  // namespace

TEST_F(KqTextEditorFile, PlainTextKeepsTabsAndDropsCarriageReturns)
{
    install("in.txt", "a\tb\r\nc");
    kq_twbtexteditor* doc = keep(kq_winbox_texteditorloadtxt("in.txt"));
    EXPECT_EQ(texts(doc), (Lines{"a  \tb", "c"}));
    kq_filememory_directcreate("out.txt");
    kq_winbox_texteditorsavetxt(doc, "out.txt");
    EXPECT_EQ(readall("out.txt"), "a  \tb\nc");

    install("lf.txt", "x\n");
    kq_twbtexteditor* ending = keep(kq_winbox_texteditorloadtxt("lf.txt"));
    EXPECT_EQ(texts(ending), (Lines{"x", ""}));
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
        EXPECT_EQ(back->pack, method) << "a packed document stays packed";
        EXPECT_EQ(kq_winbox_texteditorcmp(back, doc), 0) << method;
        EXPECT_EQ(texts(back), (Lines{"first", "second", "third line"}));
        int32_t color = 0, picture = 0;
        kq_winbox_texteditorgetline(back, nullptr, &color, &picture, 1);
        EXPECT_EQ(color, 0x1F);
        EXPECT_EQ(picture, -1);
    }
}

TEST_F(KqTextEditorFile, SavedLinesAreReproducible)
{
    std::string junk = field512("ab");
    std::memcpy(junk.data() + 3, "junk", 4);
    kq_twbtexteditor* loaded = loadbytes(chunk(
        "ETXT", chunk("VERS", int32(6400)) + chunk("PACK", int32(0)) + chunk("NAME", std::string(4, '\0')) +
                    chunk("TEXT", int32(1) + junk) + chunk("XLIN", int32(8) + int32(1) + int32(7) + int32(-1)) +
                    chunk("BITM", int32(0))));
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(savedbytes(loaded) == savedbytes(withlines({"ab"})));
    EXPECT_EQ(savedbytes(nullptr), chunk("ETXT", ""));
}

TEST_F(KqTextEditorFile, OldVersionsLoadFromHandBuiltBytes)
{
    const std::string lines = field512("one") + field512("two");
    const std::string pairs = int32(3) + int32(-1) + int32(4) + int32(-1);
    auto document = [&](int version, const std::string& name, const std::string& text, const std::string& xlin) {
        return chunk("ETXT", chunk("VERS", int32(version)) + chunk("PACK", int32(0)) + name + text + xlin +
                                 chunk("BITM", int32(0)));
    };
    // 6226: a 512-byte name field; attributes with their stream size.
    kq_twbtexteditor* doc = loadbytes(document(6226, chunk("NAME", field512("Old name")),
                                               chunk("TEXT", int32(2) + lines),
                                               chunk("XLIN", int32(16) + int32(2) + pairs)));
    ASSERT_NE(doc, nullptr);
    EXPECT_STREQ(kq_winbox_texteditorgetname(doc), "Old name");
    EXPECT_EQ(texts(doc), (Lines{"one", "two"}));

    // 4436: the line stream is packed with the PACK method (0 here: stored as is); attributes
    // without their stream size.
    doc = loadbytes(document(4436, chunk("NAME", field512("")), chunk("TEXT", int32(2) + lines),
                             chunk("XLIN", int32(2) + pairs)));
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(texts(doc), (Lines{"one", "two"}));
    int32_t color = 0;
    kq_winbox_texteditorgetline(doc, nullptr, &color, nullptr, 1);
    EXPECT_EQ(color, 4);

    EXPECT_EQ(loadbytes(document(2051, chunk("NAME", field512("")), chunk("TEXT", int32(0)),
                                 chunk("XLIN", int32(0)))),
              nullptr);
}

TEST_F(KqTextEditorFile, DamagedChunksGiveNull)
{
    const std::string head = chunk("VERS", int32(6400)) + chunk("PACK", int32(0)) + chunk("NAME", std::string(4, '\0'));
    const std::string tail = chunk("XLIN", int32(0) + int32(0)) + chunk("BITM", int32(0));
    // More lines than the chunk holds, a negative count, a missing TEXT.
    EXPECT_EQ(loadbytes(chunk("ETXT", head + chunk("TEXT", int32(1000)) + tail)), nullptr);
    EXPECT_EQ(loadbytes(chunk("ETXT", head + chunk("TEXT", int32(-1)) + tail)), nullptr);
    EXPECT_EQ(loadbytes(chunk("ETXT", head + tail)), nullptr);
    // Fewer attributes than lines: the missing ones read as none.
    kq_twbtexteditor* doc = loadbytes(chunk("ETXT", head + chunk("TEXT", int32(2) + field512("a") + field512("b")) +
                                                        chunk("XLIN", int32(8) + int32(1) + int32(5) + int32(-1)) +
                                                        chunk("BITM", int32(0))));
    ASSERT_NE(doc, nullptr);
    int32_t color = 0, picture = 0;
    kq_winbox_texteditorgetline(doc, nullptr, &color, &picture, 1);
    EXPECT_EQ(color, -1);
    EXPECT_EQ(picture, -1);

    // A packed line stream whose chunk claims far more bytes than the file holds.
    std::string huge = chunk("TEXT", int32(2) + std::string(16, 'x'));
    kq_le_set32(huge.data() + 4, 0x7FFFFF00u);
    kq_twbtexteditor* cut = loadbytes(chunk("ETXT", chunk("VERS", int32(6400)) + chunk("PACK", int32(2)) +
                                                        chunk("NAME", std::string(4, '\0')) + huge));
    EXPECT_EQ(cut, nullptr);  // the stream swallows the chunks after it

    testing::internal::CaptureStdout();
    EXPECT_EQ(loadbytes(chunk("NOPE", "")), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("kq_winbox_texteditorloadchunck() error: [ETXT] not found!"),
              std::string::npos);
}
