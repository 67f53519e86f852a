/*
 * Checks how a tree of keys becomes a stream of tagged chunks and how such a stream is read back,
 * with memory files as the store. Real trees go out through savedbytes and come in through
 * loadbytes; treebytes and keychunks build streams by hand, which is how the tests reach older
 * layouts, false counts and too deep nesting. A loaded tree belongs to the test, which frees it,
 * and a refused stream shows as a null tree. The system field, the console and the mounted packs
 * are state outside the trees, so the tests that set them also arrange their removal.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/core/kq_console.h"
#include "engine/core/kq_sys.h"
#include "engine/files/kq_field.h"
#include "engine/files/kq_file.h"
#include "engine/files/kq_filechunck.h"
#include "engine/files/kq_filevirtual.h"
#include "engine/files/kq_grapheditor.h"
#include "tests/engine/files/kq_chunckbytes.h"
#include "tests/support/kq_consolering.h"
#include "tests/support/kq_file_fixture.h"
#include "tests/support/kq_printed.h"

namespace {

// Both directions use a fixed file name and uninstall it before returning, so a test can save and
// load many times without meeting the bytes of an earlier call.
class KqFieldFile : public KqFileTest {
protected:
    // Creates an empty memory file, writes the tree through a handle opened in mode 0, and closes
    // the handle before the bytes are fetched. The tree stays the caller's. A null tree is
    // accepted and gives a bare "FIEL" chunk of 8 bytes.
    static std::string savedbytes(kq_tfield* tree)
    {
        kq_filememory_directcreate("tree.fld");
        int handle = openhandle("tree.fld", 0);
        kq_field_savechunck(tree, handle);
        kq_file_close(handle);
        std::string bytes = kq_memoryfilebytes("tree.fld");
        kq_filememory_uninstall("tree.fld");
        return bytes;
    }

    // Returns null when the stream is refused. The file is uninstalled before the tree is handed
    // back, so the checks that follow run on a tree whose source is gone.
    static kq_tfield* loadbytes(const std::string& bytes)
    {
        kq_filememory_directinstall("in.fld", bytes.data(), static_cast<int>(bytes.size()));
        kq_tfield* tree = kq_field_load("in.fld");
        kq_filememory_uninstall("in.fld");
        return tree;
    }

    // Payload of the first chunk of that tag in bytes, searching from offset.
    static std::string payloadof(const std::string& bytes, const char* tag, size_t* after = nullptr)
    {
        // This is a plain byte search, not a walk over chunks: it takes the first match at any
        // depth, even inside a text. Callers need a tag whose first occurrence is the one they
        // mean, such as the outer "PACK", which comes before the keys.
        const size_t at = bytes.find(tag);
        // A missing tag and an empty payload both give "", and here after keeps its old value.
        if (at == std::string::npos) return "";
        // The stored size counts the 8 bytes of tag and size as well as the payload. A chunk
        // holding one int has size 12, so its payload is 12 - 8 = 4 bytes and the next chunk
        // starts at at + 12.
        const uint32_t size = kq_le_get32(bytes.data() + at + 4);
        if (after) *after = at + size;
        return bytes.substr(at + 8, size - 8);
    }
};

// Wraps body in a tree's outer chunk behind the three header chunks. The version decides which
// layout the loader expects in body, and method only sets the "PACK" value: body is not packed
// here, so a caller naming another method must supply a matching stream or expect a refusal.
std::string treebytes(int version, const std::string& body, const char* tag = "FIEL", int method = 0)
{
    return kq_chunckbytes(tag, kq_chunckbytes("VERS", kq_chunckint(version)) + kq_chunckbytes("PACK", kq_chunckint(method)) +
                                   kq_chunckbytes("NAME", kq_chunckpacked("old")) + body);
}

// The six chunks of a key as the writer stores them; without a sub-tree they take 312 bytes.
std::string keychunks(const std::string& name, const std::string& value, const std::string& subtree = kq_chunckbytes("FIEL", ""))
{
    // With 8 bytes of header a chunk, the sizes are 72 for the name, 136 for the value, 72 for the
    // control, 12 for the id, 12 for the colour and 8 for the empty sub-tree: 312 together. The
    // count limits tested below rest on this sum.
    return kq_chunckbytes("KEY_", kq_chunckfield(name, 64)) + kq_chunckbytes("VALU", kq_chunckfield(value, 128)) +
           kq_chunckbytes("CTRL", kq_chunckfield("", 64)) + kq_chunckbytes("IDEN", kq_chunckint(3)) +
           kq_chunckbytes("COLO", kq_chunckint(0x01020304)) + subtree;
}

}  // namespace

TEST_F(KqFieldFile, TwoKeysWriteTheExactPayloadAndLoadBack)
{
    kq_tfield* tree = kq_field_new();
    kq_field_setname(tree, "options");
    kq_field_insertkey(tree, "speed", "3", "int1");
    kq_field_insertkey(tree, "name", "Coach", "string");
    // Only the second key gets an id and a colour, so a loader that mixed up the two records would
    // show in the checks.
    kq_field_setindexedkeyid(tree, 1, 77);
    kq_field_setindexedkeycolor(tree, 1, 1, 2, 3, 4);
    const std::string bytes = savedbytes(tree);
    size_t afternode = 0;
    // The payload is the 4-byte key count followed by two records of 312 bytes, as neither key has
    // a sub-tree.
    EXPECT_EQ(payloadof(bytes, "NODE", &afternode).size(), 4u + 2 * 312);
    // Comparing everything after "NODE" also proves that nothing follows the two empty chunks
    // which stand for no text document and no graph.
    EXPECT_EQ(bytes.substr(afternode), kq_chunckbytes("ETXT", "") + kq_chunckbytes("GRPH", ""));

    kq_tfield* back = nullptr;
    EXPECT_EQ(kq_printed([&] { back = loadbytes(bytes); }), "");
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(kq_field_getname(back), "options");
    ASSERT_EQ(kq_field_getnbkey(back), 2);
    EXPECT_STREQ(kq_field_getnamedkeyvalue(back, "name"), "Coach");
    EXPECT_STREQ(kq_field_getindexedkeycontrol(back, 0), "int1");
    EXPECT_EQ(kq_field_getindexedkeyid(back, 1), 77);
    // Reads the key array directly to see the packed form: the components 1, 2, 3, 4 land from the
    // highest byte to the lowest.
    EXPECT_EQ(static_cast<kq_tfieldkey*>(back->key)[1].color, 0x01020304u);
    EXPECT_EQ(kq_field_getindexedkeyfield(back, 0), nullptr);
    EXPECT_EQ(kq_field_gettexteditor(back), nullptr);
    EXPECT_EQ(kq_field_getgrapheditor(back), nullptr);
    // Saving the loaded tree again must give the same bytes, which catches a difference in parts
    // that have no check of their own above.
    EXPECT_TRUE(savedbytes(back) == bytes);
    kq_field_free(back);
    kq_field_free(tree);
    EXPECT_EQ(savedbytes(nullptr), kq_chunckbytes("FIEL", ""));
}

// "PACK" carries the engine's saving method: the system field's, 0 without one.
TEST_F(KqFieldFile, PackIsTheSavingMethodOfTheSystemField)
{
    kq_tfield* tree = kq_field_new();
    EXPECT_EQ(payloadof(savedbytes(tree), "PACK"), kq_chunckint(0));
    kq_tfield* system = kq_field_new();
    kq_field_insertkey(system, "kestrune_pack", "3", "");
    kq_sys_setfield(system);
    const std::string bytes = savedbytes(tree);
    // The system field is cleared before system is freed, and before the check, so later saves
    // don't look into a freed tree.
    kq_sys_setfield(nullptr);
    EXPECT_EQ(payloadof(bytes, "PACK"), kq_chunckint(3));
    kq_field_free(system);
    kq_field_free(tree);
}

TEST_F(KqFieldFile, NestedTreesDocumentsAndGraphsRoundTrip)
{
    kq_tfield* tree = kq_field_new();
    kq_field_insertkey(tree, "sub", "", "");
    kq_tfield* sub = kq_field_new();
    kq_field_insertkey(sub, "inner", "9", "int1");
    // The test frees the two trees and nothing else: sub, doc and graph get no free of their own
    // once they are attached.
    kq_field_setindexedkeyfield(tree, 0, sub);
    kq_twbtexteditor* doc = kq_winbox_texteditornew();
    kq_winbox_texteditorinsertline(doc, "note", -1, -1, -1);
    kq_field_settexteditor(tree, doc);
    kq_tgrapheditor* graph = kq_grapheditor_new();
    kq_grapheditor_insertnode(graph);
    kq_grapheditor_insertnode(graph);
    kq_grapheditor_nodeinsertlink(graph, kq_grapheditor_getindexednode(graph, 0), 1);
    kq_field_setgrapheditor(tree, graph);

    // The original tree is kept until the end because doc serves as the reference for the loaded
    // document.
    kq_tfield* back = loadbytes(savedbytes(tree));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(kq_field_getnamedkeyint(kq_field_getindexedkeyfield(back, 0), "inner", -1), 9);
    EXPECT_EQ(kq_winbox_texteditorcmp(kq_field_gettexteditor(back), doc), 0);
    kq_tgrapheditor* loaded = kq_field_getgrapheditor(back);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(kq_grapheditor_getnbnode(loaded), 2);
    EXPECT_EQ(kq_grapheditor_nodeisparent(loaded, kq_grapheditor_getindexednode(loaded, 0),
                                          kq_grapheditor_getindexednode(loaded, 1)),
              1);
    kq_field_free(back);
    kq_field_free(tree);
}

TEST_F(KqFieldFile, VersionsSelectTheLayout)
{
    // Version 255 is refused without a message, unlike the wrong outer tag at the end of this
    // test, which is reported.
    EXPECT_EQ(kq_printed([&] { EXPECT_EQ(loadbytes(treebytes(255, kq_chunckbytes("NODE", kq_chunckint(0)))), nullptr); }), "");

    // Version 2066 keeps names and values in two separate tables, each with its own count. Here
    // there are two names and one value, so "beta" must load with an empty value; a stream lacking
    // the value table is refused.
    const std::string names = kq_chunckint(2) + kq_chunckfield("alpha", 64) + kq_chunckfield("beta", 64);
    const std::string values = kq_chunckint(1) + kq_chunckfield("1", 128);
    kq_tfield* old = loadbytes(treebytes(2066, kq_chunckbytes("KEY_", names) + kq_chunckbytes("VALU", values)));
    ASSERT_NE(old, nullptr);
    ASSERT_EQ(kq_field_getnbkey(old), 2);
    EXPECT_STREQ(kq_field_getnamedkeyvalue(old, "alpha"), "1");
    EXPECT_STREQ(kq_field_getnamedkeyvalue(old, "beta"), "");
    kq_field_free(old);
    EXPECT_EQ(loadbytes(treebytes(2066, kq_chunckbytes("KEY_", names))), nullptr);

    const std::string node = kq_chunckbytes("NODE", kq_chunckint(1) + keychunks("gamma", "5"));
    // From 2067 on, keys are whole records inside "NODE", and the outer tag may be either of these
    // two. Without "NODE" the tree is refused.
    for (const char* tag : {"FIEL", "KINF"}) {
        kq_tfield* tree = loadbytes(treebytes(2067, node, tag));
        ASSERT_NE(tree, nullptr) << tag;
        EXPECT_STREQ(kq_field_getnamedkeyvalue(tree, "gamma"), "5");
        EXPECT_EQ(kq_field_getindexedkeyid(tree, 0), 3);
        kq_field_free(tree);
    }
    EXPECT_EQ(loadbytes(treebytes(2067, "")), nullptr);

    EXPECT_NE(kq_printed([&] { EXPECT_EQ(loadbytes(kq_chunckbytes("NOPE", "")), nullptr); }).find("kq_field_loadchunck() error: [FIEL] not found!"),
              std::string::npos);
}

TEST_F(KqFieldFile, DamagedCountsAndDeepNestingAreRefused)
{
    const std::string names = kq_chunckfield("a", 64) + kq_chunckfield("b", 64);
    const std::string values = kq_chunckbytes("VALU", kq_chunckint(1) + kq_chunckfield("1", 128));
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The names stream holds two cells of 64 bytes, so the counts -2 and 1 << 20 are false while
    // the rest of the stream is sound. In the last case the names are good and the missing value
    // table alone causes the refusal.
    const Case refused[] = {
        {"key count past the chunk", treebytes(6400, kq_chunckbytes("NODE", kq_chunckint(1000000)))},
        {"negative key count", treebytes(6400, kq_chunckbytes("NODE", kq_chunckint(-1)))},
        {"older names: negative count", treebytes(2066, kq_chunckbytes("KEY_", kq_chunckint(-2) + names) + values)},
        {"older names: count past the limit", treebytes(2066, kq_chunckbytes("KEY_", kq_chunckint(1 << 20) + names) + values)},
        {"older layout without values", treebytes(2066, kq_chunckbytes("KEY_", kq_chunckint(2) + names))},
    };
    for (const Case& c : refused) EXPECT_EQ(loadbytes(c.bytes), nullptr) << c.what;

    // A key whose text chunks are cut short keeps what is there, terminated (the bytes that follow
    // give the key the room a written key takes).
    const std::string room = kq_chunckbytes("ROOM", std::string(312, '\0'));
    // The 11 bytes of the short name chunk could not pass the check of 312 bytes a key. With the
    // 320 bytes of "ROOM" after it there are 331, so a count of 1 is accepted and the cut text
    // itself is tried.
    kq_tfield* cut = loadbytes(treebytes(6400, kq_chunckbytes("NODE", kq_chunckint(1) + kq_chunckbytes("KEY_", "abc") + room)));
    ASSERT_NE(cut, nullptr);
    ASSERT_EQ(kq_field_getnbkey(cut), 1);
    EXPECT_LE(std::strlen(kq_field_getindexedkeyname(cut, 0)), 63u);
    EXPECT_STREQ(kq_field_getindexedkeyvalue(cut, 0), "");
    kq_field_free(cut);

    std::string nested = treebytes(6400, kq_chunckbytes("NODE", kq_chunckint(0)));
    // The innermost tree counts as one and the loop adds KQ_FIELD_MAXDEPTH + 5 around it, so the
    // stream is 6 levels deeper than the limit.
    for (int depth = 1; depth < KQ_FIELD_MAXDEPTH + 6; ++depth) {
        nested = treebytes(6400, kq_chunckbytes("NODE", kq_chunckint(1) + keychunks("k", "", nested)));
    }
    kq_tfield* tree = loadbytes(nested);
    ASSERT_NE(tree, nullptr);
    int depth = 1;
    for (kq_tfield* at = tree; (at = kq_field_getindexedkeyfield(at, 0)) != nullptr;) ++depth;
    // Nesting past the limit does not refuse the whole stream: the outer tree loads, and the chain
    // of sub-trees ends at the limit.
    EXPECT_EQ(depth, KQ_FIELD_MAXDEPTH);
    kq_field_free(tree);
}

// A key count may claim no more keys than the bytes left in "NODE" can hold at 312 bytes a key;
// the older layout's name and value counts no more cells than their streams unpack to at most,
// and no more than 2^16 keys. Each bound is tried at its value, where the count is taken (and the
// tree refused only when its stream does not unpack), and one past, where the count is damage.
TEST_F(KqFieldFile, CountsAreBoundedAtTheirCaps)
{
    use(kq_console_install, kq_console_uninstall);
    // Three records take 936 bytes. A count of 4 would need 1248, so it is the first one refused.
    const std::string keys = keychunks("a", "1") + keychunks("b", "2") + keychunks("c", "3");
    for (int count : {3, 4}) {
        kq_tfield* tree = loadbytes(treebytes(6400, kq_chunckbytes("NODE", kq_chunckint(count) + keys)));
        EXPECT_EQ(tree != nullptr, count == 3) << count;
        kq_field_free(tree);
    }

    const std::string value = kq_chunckbytes("VALU", kq_chunckint(1) + kq_chunckfield("1", 128));
    const std::string junk(4096, '\x5A');
    constexpr int maxkeys = 1 << 16;
    const struct {
        const char* what;
        int method;
        std::string stream;
        // Highest count accepted, at 64 bytes a name: 128 plain bytes give 2, and 6 bytes that may
        // unpack to 6 * 32 = 192 give 3. The last row reaches the fixed limit of 65536 keys.
        int cap;
        // False for the junk streams: their count passes at the cap, yet the tree is still refused
        // because the names can't be unpacked.
        bool unpacks;
    } cases[] = {
        {"plain names", 0, kq_chunckfield("a", 64) + kq_chunckfield("b", 64), 2, true},
        {"names packed with method 3 (32 bytes a byte)", 3, std::string(6, '\x5A'), 3, false},
        {"at most 2^16 keys", 2, junk + junk + junk, maxkeys, false},
    };
    for (const auto& c : cases) {
        for (int count : {c.cap, c.cap + 1}) {
            SCOPED_TRACE(testing::Message() << c.what << ", count " << count);
            // Marks the console position, so a damage message from an earlier round of the loop is
            // not taken for this one.
            const uint32_t before = kq_console_getrowswritten();
            kq_tfield* tree =
                loadbytes(treebytes(2066, kq_chunckbytes("KEY_", kq_chunckint(count) + c.stream) + value, "FIEL", c.method));
            // The message tells the two kinds of refusal apart: it must appear one past the cap
            // and stay away at the cap, even where the tree is null in both.
            EXPECT_EQ(kq_consolesayssince(before, "damaged: a count of"), count > c.cap);
            ASSERT_EQ(tree != nullptr, count == c.cap && c.unpacks);
            if (tree != nullptr) {
                EXPECT_EQ(kq_field_getnbkey(tree), count);
            }
            kq_field_free(tree);
        }
    }
}

// The first step of the game's data road: a configuration text, a member of a mounted pack, read
// as a document and imported into a tree.
TEST_F(KqFieldFile, ConfigurationTextFromAPackMemberBecomesATree)
{
    // The clean-up deletes the first mounted pack until none is left and then uninstalls the
    // layer, so the mounts are gone before the layer that holds them.
    use([] { kq_filevirtual_install(); },
        [] {
            while (kq_filevirtual_getnbfilevirtual() > 0) kq_filevirtual_delete(kq_filevirtual_getindexedfilevirtual(0));
            kq_filevirtual_uninstall();
        });
    // Mixes the accepted forms: a comment line, arguments in brackets, a bare quoted value, both
    // kinds of line end and a blank line. Three keys must come out, as the comment and the blank
    // line give none.
    const std::string text = "; game options\nspeed(\"7\",\"int1limit,0,5\")\r\nname \"Coach\"\n\ncolor(\"300,0,0,255\",\"color\")\n";
    kq_filememory_directinstall("source", text.data(), static_cast<int>(text.size()));
    kq_filememory_directcreate("data.pak");
    kq_printed([&] {
        kq_filevirtual_createopen("data.pak");
        kq_filevirtual_createaddfile("source", "config/options.txt");
        kq_filevirtual_createclose();
    });
    // The source goes before the pack is mounted, so the text read below has to come from the
    // pack's own copy.
    kq_filememory_uninstall("source");
    ASSERT_NE(kq_filevirtual_insert("data.pak", 0), nullptr);

    kq_twbtexteditor* doc = kq_winbox_texteditorloadtxt("config/options.txt");
    kq_tfield* tree = kq_field_new();
    kq_field_importfromtexteditor(tree, doc);
    kq_winbox_texteditorfree(doc);
    EXPECT_EQ(kq_field_getnbkey(tree), 3);
    // The control "int1limit,0,5" bounds the value during import, so 7 becomes 5. In the same way
    // the colour's 300 becomes 255.
    EXPECT_EQ(kq_field_getnamedkeyint(tree, "speed", -1), 5);
    EXPECT_STREQ(kq_field_getnamedkeyvalue(tree, "name"), "Coach");
    EXPECT_STREQ(kq_field_getnamedkeyvalue(tree, "color"), "255,0,0,255");

    kq_filememory_directcreate("options.fld");
    kq_field_save(tree, "options.fld");
    kq_tfield* back = kq_field_load("options.fld");
    EXPECT_STREQ(kq_field_getnamedkeyvalue(back, "color"), "255,0,0,255");
    kq_field_free(back);
    kq_field_free(tree);
}
