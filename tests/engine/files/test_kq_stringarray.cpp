/*
 * Checks a string table that ignores case: records hold offsets into a shared text buffer, and
 * records with equal text, called twins, are chained and use one copy of the bytes. Several tests
 * compare the table with a second way to the same answer, such as a map built from the records, or
 * insertion one by one beside a bulk append. Saving to in-memory files gives byte strings, so
 * tables can be compared whole or damaged at a chosen offset. Deleting a record shifts later
 * indexes down, so the order of deletions matters.
 */
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/kq_str.h"
#include "engine/core/kq_types.h"
#include "engine/core/kq_xarray.h"
#include "engine/files/kq_crunch.h"
#include "engine/files/kq_file.h"
#include "engine/files/kq_filechunck.h"
#include "engine/files/kq_stringarray.h"
#include "tests/engine/files/kq_chunckbytes.h"
#include "tests/support/kq_file_fixture.h"
#include "tests/support/kq_printed.h"

namespace {

class KqStringArray : public KqFileTest {
protected:
    kq_tstringarray* table = nullptr;

    void SetUp() override
    {
        KqFileTest::SetUp();
        use([this] { table = kq_stringarray_new(); }, [this] { kq_stringarray_free(table); });
    }

    // Walks the twins from the head until -1, so the order of the result is the order of the
    // chain. A chain that loops would never end here.
    std::vector<int> visit(const char* text) const
    {
        std::vector<int> order;
        for (int i = kq_stringarray_getstringindex(table, text); i != -1; i = kq_stringarray_getnextstringindex(table, i)) {
            order.push_back(i);
        }
        return order;
    }

    std::string textbuffer(const kq_tstringarray* t) const
    {
        // The cell count is passed because the zeros between the texts would end a plain C string.
        return std::string(static_cast<char*>(kq_xarray_getptrcell(t->text)), static_cast<size_t>(kq_xarray_getnbcell(t->text)));
    }

    static std::string ints(std::initializer_list<int32_t> values)
    {
        std::string bytes;
        for (int32_t v : values) {
            char b[4];
            kq_le_set32(b, static_cast<uint32_t>(v));
            bytes.append(b, 4);
        }
        return bytes;
    }

    // The file is closed and removed before the table is returned, so the table must not depend on
    // it. Null means the load was refused; otherwise the caller frees the table.
    static kq_tstringarray* loadbytes(const std::string& bytes)
    {
        kq_filememory_directinstall("table", bytes.data(), static_cast<int>(bytes.size()));
        int handle = openhandle("table", 1);
        kq_tstringarray* loaded = kq_stringarray_loadchunck(handle, static_cast<int>(bytes.size()), 0);
        kq_file_close(handle);
        kq_filememory_uninstall("table");
        return loaded;
    }

    std::string savedbytes(const kq_tstringarray* t) const
    {
        kq_filememory_directcreate("saved");
        int handle = openhandle("saved", 0);
        kq_stringarray_savechunck(t, handle);
        kq_file_close(handle);
        std::string bytes = kq_memoryfilebytes("saved");
        kq_filememory_uninstall("saved");
        return bytes;
    }
};

TEST_F(KqStringArray, TwinsShareTheFirstText)
{
    int foo = kq_stringarray_insertstring(table, "Foo");
    int upper = kq_stringarray_insertstring(table, "FOO");
    EXPECT_NE(foo, upper);
    EXPECT_EQ(kq_stringarray_getstringindex(table, "foo"), foo);
    EXPECT_STREQ(kq_stringarray_getstring(table, upper), "Foo");
    EXPECT_EQ(kq_stringarray_getnextstringindex(table, foo), upper);
    EXPECT_EQ(kq_stringarray_getnextstringindex(table, upper), -1);
    // Only the first spelling is stored: 4 bytes for both records, which is why record 1 also
    // reads as Foo.
    EXPECT_EQ(textbuffer(table), std::string("Foo\0", 4));
}

TEST_F(KqStringArray, TwinsAreVisitedHeadThenNewestFirst)
{
    int a = kq_stringarray_insertstring(table, "x");
    int b = kq_stringarray_insertstring(table, "x");
    int c = kq_stringarray_insertstring(table, "X");
    // A new twin goes right behind the head: a, then a b, then a c b.
    EXPECT_EQ(visit("x"), (std::vector<int>{a, c, b}));
    EXPECT_EQ(kq_stringarray_insertstring(table, ""), -1);
    EXPECT_EQ(kq_stringarray_getnbstring(table), 3);
}

TEST_F(KqStringArray, DeletingAHeadPromotesItsTwin)
{
    kq_stringarray_insertstring(table, "other");
    int head = kq_stringarray_insertstring(table, "name");
    kq_stringarray_insertstring(table, "NAME");
    kq_stringarray_deletestring(table, head);
    // NAME was record 2; deleting record 1 moves it down to 1 and makes it the head. The bytes
    // stay, with the first spelling, since a twin still uses them.
    EXPECT_EQ(kq_stringarray_getstringindex(table, "name"), 1);
    EXPECT_STREQ(kq_stringarray_getstring(table, 1), "name");
    EXPECT_EQ(visit("name"), (std::vector<int>{1}));
}

TEST_F(KqStringArray, DeletingTheOnlyRecordOfATextRemovesItsBytes)
{
    kq_stringarray_insertstring(table, "alpha");
    kq_stringarray_insertstring(table, "beta");
    int gamma = kq_stringarray_insertstring(table, "gamma");
    kq_stringarray_setuservalue(table, gamma, 42);
    kq_stringarray_deletestring(table, 0);
    // The 17 bytes lose the 6 of alpha and its zero, so the offsets of the later texts drop by 6
    // and their record indexes by 1.
    EXPECT_EQ(textbuffer(table), std::string("beta\0gamma\0", 11));
    EXPECT_EQ(kq_stringarray_getstringindex(table, "gamma"), 1);
    EXPECT_EQ(kq_stringarray_getuservalue(table, 1), 42);
    EXPECT_EQ(kq_stringarray_getstringindex(table, "beta"), 0);
    EXPECT_EQ(kq_stringarray_getstringindex(table, "alpha"), -1);
}

TEST_F(KqStringArray, ReplacingResetsTheUserValues)
{
    kq_stringarray_insertstring(table, "one");
    int two = kq_stringarray_insertstring(table, "two");
    kq_stringarray_setuservalue(table, two, 5);
    kq_stringarray_setuserid(table, two, 6);
    // The record keeps its index but becomes a twin of one, so the bytes of two go away as no
    // record uses them.
    kq_stringarray_replacestring(table, two, "ONE");
    EXPECT_EQ(kq_stringarray_getuservalue(table, two), 0);
    EXPECT_EQ(kq_stringarray_getuserid(table, two), 0);
    EXPECT_EQ(kq_stringarray_getstringindex(table, "two"), -1);
    EXPECT_EQ(visit("one"), (std::vector<int>{0, two}));
    EXPECT_EQ(textbuffer(table), std::string("one\0", 4));
}

TEST_F(KqStringArray, SavedTableLoadsIdentical)
{
    for (const char* text : {"a.cfg", "b.bin", "A.CFG", "c", "d"}) kq_stringarray_insertstring(table, text);
    kq_stringarray_deletestring(table, 3);
    kq_stringarray_setuserid(table, 1, 77);
    std::strcpy(table->name, "members");
    kq_tstringarray* loaded = loadbytes(savedbytes(table));
    ASSERT_NE(loaded, nullptr);
    EXPECT_STREQ(loaded->name, "members");
    ASSERT_EQ(kq_stringarray_getnbstring(loaded), 4);
    EXPECT_EQ(std::memcmp(kq_xarray_getptrcell(loaded->records), kq_xarray_getptrcell(table->records), 4 * sizeof(kq_tstringrecord)), 0);
    EXPECT_EQ(textbuffer(loaded), textbuffer(table));
    EXPECT_EQ(std::memcmp(loaded->buckets, table->buckets, sizeof table->buckets), 0);
    kq_stringarray_free(loaded);
}

// A table of geometric buffers holds, finds, deletes and saves its strings as a plain one does.
TEST_F(KqStringArray, AGeometricTableKeepsTheSameRecordsAndText)
{
    kq_tstringarray* geometric = kq_stringarray_newgeometric();
    EXPECT_EQ(kq_xarray_gettype(geometric->records), kq_xarray_typegeometricarray);
    for (int i = 0; i < 300; i++) {
        // Names 0 to 199 are new, and the last 100 insertions are twins of names 0 to 99.
        const std::string text = "name" + std::to_string(i % 200);
        EXPECT_EQ(kq_stringarray_insertstring(geometric, text.c_str()), kq_stringarray_insertstring(table, text.c_str()));
    }
    // Highest index first, so a deletion does not shift those still to come. Name150 ends at 148,
    // as 17 and 3 lie below it.
    for (int index : {250, 17, 3}) {
        kq_stringarray_deletestring(geometric, index);
        kq_stringarray_deletestring(table, index);
    }
    EXPECT_EQ(kq_stringarray_getstringindex(geometric, "NAME150"), kq_stringarray_getstringindex(table, "name150"));
    EXPECT_EQ(savedbytes(geometric), savedbytes(table));
    kq_stringarray_free(geometric);
}

// A table of thousands of records (past the size where it keeps an index of its texts) answers
// each text with the head of its twins, through insertions, deletions and replacements.
TEST_F(KqStringArray, ALargeTableFindsEveryTextsHead)
{
    auto lower = [](std::string text) {
        for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        return text;
    };
    auto expectheads = [&](const char* when) {
        std::map<std::string, int> heads;
        const auto* records = static_cast<const kq_tstringrecord*>(kq_xarray_getptrcell(table->records));
        // A record without a previous twin is the head, so the map holds one expected answer for a
        // text, found without using the lookup under test.
        for (int i = 0; i < kq_stringarray_getnbstring(table); i++)
            if (records[i].previoustwin == -1) heads[lower(kq_stringarray_getstring(table, i))] = i;
        // Goes past the 2500 names inserted at first, so absent names must answer -1 too.
        for (int t = 0; t < 3000; t++) {
            const std::string text = "Name" + std::to_string(t);
            const auto head = heads.find(lower(text));
            ASSERT_EQ(kq_stringarray_getstringindex(table, text.c_str()), head == heads.end() ? -1 : head->second)
                << text << " " << when;
        }
    };
    for (int i = 0; i < 6000; i++) {
        // 7 shares no factor with 2500, so the first 2500 rounds give 2500 different names and the
        // other 3500 give twins.
        std::string text = "name" + std::to_string(i * 7 % 2500);
        if (i % 3 == 0) text = "NAME" + text.substr(4);
        kq_stringarray_insertstring(table, text.c_str());
    }
    expectheads("inserted");
    // Indexes count in the table as already shortened: once 0 is gone, 2499 is the record of round
    // 2500, another name0.
    for (int index : {0, 2499, 4000, 17}) kq_stringarray_deletestring(table, index);
    kq_stringarray_replacestring(table, 100, "name2999");
    expectheads("deleted and replaced");
    // The first 100 names lie in the range inserted before; the other 400 are new to that range.
    for (int i = 2400; i < 2900; i++) kq_stringarray_insertstring(table, ("Name" + std::to_string(i)).c_str());
    expectheads("inserted again");
}

// The index grows several times over while twins come between new texts: every text still
// answers its first record, texts never inserted answer -1, and the twins take no room.
TEST_F(KqStringArray, AGrowingIndexKeepsEveryAnswer)
{
    constexpr int texts = 9000;
    std::vector<int> first(texts);
    for (int k = 0; k < texts; k++) {
        first[k] = kq_stringarray_insertstring(table, ("w" + std::to_string(k)).c_str());
        // k / 2 never exceeds k, so the text is already there: round 5 adds W2 three times.
        for (int twin = 0; twin < 3; twin++) kq_stringarray_insertstring(table, ("W" + std::to_string(k / 2)).c_str());
    }
    for (int k = 0; k < texts; k++)
        ASSERT_EQ(kq_stringarray_getstringindex(table, ("W" + std::to_string(k)).c_str()), first[k]) << k;
    for (int k = texts; k < 2 * texts; k++)
        ASSERT_EQ(kq_stringarray_getstringindex(table, ("w" + std::to_string(k)).c_str()), -1) << k;
    // The bound is four places per text. Counting the 36000 records in the same way would allow
    // 144000.
    EXPECT_LE(table->foundmask + 1, 4 * texts);
}

// Records copied into another table, some renamed (into texts met before and after them, in
// another case) and some left out, make the table that inserting their texts one by one makes:
// the same records, text, buckets and answers, with the user values and ids. Small and indexed
// tables, and a source whose twins' head is not its first record (after a deletion).
TEST_F(KqStringArray, AppendedRecordsMakeTheTableInsertionsMake)
{
    for (int size : {40, 6000}) {
        kq_tstringarray* from = kq_stringarray_newgeometric();
        for (int i = 0; i < size; i++) {
            const std::string text = (i % 4 == 0 ? "L@" : "l@") + std::to_string(i * 7 % (size / 3));
            const int index = kq_stringarray_insertstring(from, text.c_str());
            kq_stringarray_setuservalue(from, index, i);
            kq_stringarray_setuserid(from, index, -i);
        }
        // With size 40, records 1, 14 and 27 share the text l@7 and chain as 1, 27, 14. Removing 1
        // makes 27 the head, now at index 26, while 14, now at 13, comes before it.
        kq_stringarray_deletestring(from, 1);
        std::vector<int> kept;
        for (int i = 0; i < kq_stringarray_getnbstring(from); i++)
            if (i % 5 != 3) kept.push_back(i);
        // Every text ending in 1 becomes the text of the one ending in 2 before it or after it.
        auto rename = [](const char* text, void* context) -> const char* {
            auto* renamed = static_cast<std::string*>(context);
            const size_t length = std::strlen(text);
            // Null keeps the text. Otherwise the last 1 goes and the length picks the ending: l@1
            // has 3 characters and gives L@2, l@11 has 4 and gives L@132.
            if (text[length - 1] != '1') return nullptr;
            *renamed = "L@" + std::string(text + 2, length - 3) + (length % 2 ? "2" : "32");
            // Points into the shared string, so the name holds only until the next call that
            // renames with that context.
            return renamed->c_str();
        };
        std::string renamed;
        kq_tstringarray* copied = kq_stringarray_newgeometric();
        kq_stringarray_appendrecords(copied, from, kept.data(), static_cast<int>(kept.size()), rename, &renamed);
        kq_tstringarray* inserted = kq_stringarray_newgeometric();
        // Builds the expected table one record at a time, in the same order, with values and ids
        // copied separately since insertion takes only the text.
        for (int i : kept) {
            const char* text = kq_stringarray_getstring(from, i);
            const char* name = rename(text, &renamed);
            const int index = kq_stringarray_insertstring(inserted, name ? name : text);
            kq_stringarray_setuservalue(inserted, index, kq_stringarray_getuservalue(from, i));
            kq_stringarray_setuserid(inserted, index, kq_stringarray_getuserid(from, i));
        }
        EXPECT_EQ(savedbytes(copied), savedbytes(inserted)) << size;
        // The source texts stop below size / 3, so the later numbers also compare the answers for
        // absent texts.
        for (int t = 0; t < size; t++) {
            const std::string text = "l@" + std::to_string(t);
            ASSERT_EQ(kq_stringarray_getstringindex(copied, text.c_str()), kq_stringarray_getstringindex(inserted, text.c_str()))
                << size << " " << text;
        }
        for (kq_tstringarray* t : {from, copied, inserted}) kq_stringarray_free(t);
    }
}

// A source whose texts take a gigabyte: the answers kept by text offset would take four, more than
// a 32-bit size holds, and are done without. (The count of its text buffer stands for the gigabyte:
// the texts lie at its start.)
TEST_F(KqStringArray, AppendingFromAGigabyteOfTextsKeepsNoAnswersTooLargeToHold)
{
    kq_tstringarray* from = kq_stringarray_new();
    for (const char* text : {"one", "two", "ONE"}) kq_stringarray_insertstring(from, text);
    const int32_t textsize = from->text->nbcell;
    from->text->nbcell = 1 << 30;
    // Null for the indexes takes the first 3 records in order, and null for the callback keeps
    // their texts.
    kq_stringarray_appendrecords(table, from, nullptr, 3, nullptr, nullptr);
    // Put back before the table is freed, so the count matches the real buffer again.
    from->text->nbcell = textsize;
    EXPECT_EQ(kq_stringarray_getnbstring(table), 3);
    EXPECT_EQ(visit("one"), (std::vector<int>{0, 2}));
    EXPECT_EQ(kq_stringarray_getstringindex(table, "two"), 1);
    kq_stringarray_free(from);
}

// Before 5974: five ints per record and a text buffer packed with method 5, the buckets rebuilt;
// before 6227 the name is a 512-byte field.
TEST_F(KqStringArray, OldLayoutsLoad)
{
    const std::string text("abc\0xyz\0", 8);
    struct Case {
        int version;
        std::string records;
        std::string buffer;
    };
    const int32_t abc = kq_str_getcrccase("abc");
    const int32_t xyz = kq_str_getcrccase("xyz");
    // The old record has offset, two twin links, user value and id. The newer one puts the
    // checksum and two bucket links before the last two, giving 8 ints. Both lists begin with the
    // record count, 2.
    std::vector<Case> cases = {
        {5000, ints({2, 0, -1, -1, 7, 8, 4, -1, -1, 9, 10}), ints({8}) + kq_chunckpack(text, 5)},
        {6000, ints({2, 0, -1, -1, abc, -1, -1, 7, 8, 4, -1, -1, xyz, -1, -1, 9, 10}), text},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        std::string buckets;
        // Relies on abc and xyz falling into different buckets; if they shared one, record 1 of
        // the 6000 case would be unreachable, as its bucket links are -1.
        for (int b = 0; b < KQ_STRINGARRAY_NBBUCKET; b++) buckets += kq_chunckint(b == (abc & 1023) ? 0 : b == (xyz & 1023) ? 1 : -1);
        std::string payload = kq_chunckbytes("VERS", ints({c.version})) + kq_chunckbytes("NAME", kq_chunckfield("old")) +
                              kq_chunckbytes("TEXT", c.records) + kq_chunckbytes("TBUF", c.buffer) +
                              (c.version < 5974 ? "" : kq_chunckbytes("HCRC", buckets));
        kq_tstringarray* loaded = loadbytes(kq_chunckbytes("SARR", payload));
        ASSERT_NE(loaded, nullptr);
        EXPECT_STREQ(loaded->name, "old");
        EXPECT_EQ(kq_stringarray_getstringindex(loaded, "XYZ"), 1);
        EXPECT_EQ(kq_stringarray_getuservalue(loaded, 1), 9);
        EXPECT_EQ(kq_stringarray_getuserid(loaded, 0), 8);
        EXPECT_EQ(loaded->buckets[abc & 1023], 0);
        kq_stringarray_free(loaded);
    }
}

TEST_F(KqStringArray, NullTableAndDamagedTables)
{
    std::string objects = savedbytes(nullptr);
    // A null table is saved as a bare 8-byte header whose length counts itself, so the loader
    // finds no SARR.
    EXPECT_EQ(objects, std::string("OBJE\x08\0\0\0", 8));
    EXPECT_NE(kq_printed([&] { EXPECT_EQ(loadbytes(objects), nullptr); }).find("kq_stringarray_loadchunck() error: [SARR] not found!"), std::string::npos);

    // Records: abc, def, and ABC, the twin of abc; each record is 8 ints after the count.
    kq_stringarray_insertstring(table, "abc");
    kq_stringarray_insertstring(table, "def");
    kq_stringarray_insertstring(table, "ABC");
    std::string good = savedbytes(table);
    const size_t text = good.find("TEXT");
    // Skips the tag, the chunk size and the record count, 4 bytes each; records - 4 is thus the
    // count.
    const size_t records = text + 12;
    // For example, field(1, 3) is records + 32 + 12, the checksum of def.
    auto field = [&](int record, int index) { return records + static_cast<size_t>(32 * record + 4 * index); };
    const int32_t crc = static_cast<int32_t>(kq_le_get32(good.data() + field(1, 3)));
    struct Case {
        const char* name;
        std::vector<std::pair<size_t, int32_t>> patches;
    };
    // The text buffer is 8 bytes, abc at 0 and def at 4. In a record, field 1 is the previous
    // twin, 2 the next, 3 the checksum, 5 a bucket link. The count 0x3FFFFFF times 32 is
    // 0x7FFFFFE0, which fits the claimed chunk size 0x7FFFFFF0, so that case has to be caught
    // against the real file size.
    std::vector<Case> cases = {
        {"text offset past the buffer", {{field(0, 0), 100}}},
        {"text offset inside another text", {{field(1, 0), 1}}},
        {"two texts sharing one offset", {{field(1, 0), 0}}},
        {"twins with different texts", {{field(2, 0), 4}}},
        {"twin link out of range", {{field(0, 2), 3}}},
        {"twin links disagreeing", {{field(2, 1), 1}}},
        {"twin chain without a head", {{field(0, 1), 2}, {field(2, 2), 0}}},
        {"bucket link out of range", {{field(0, 5), -2}}},
        {"record chained into another bucket", {{field(1, 3), crc + 1}}},
        {"record count beyond the chunk", {{records - 4, 1000}}},
        {"record count one past what the chunk holds", {{records - 4, 4}}},
        {"record count beyond the file", {{text + 4, 0x7FFFFFF0}, {records - 4, 0x3FFFFFF}}},
        {"bucket head out of range", {{good.find("HCRC") + 8, 7}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bad = good;
        for (const auto& [at, value] : c.patches) kq_le_set32(bad.data() + at, static_cast<uint32_t>(value));
        EXPECT_NE(kq_printed([&] { EXPECT_EQ(loadbytes(bad), nullptr); }).find("[SARR] damaged!"), std::string::npos);
    }

    // An empty table whose buckets name records it does not have.
    kq_tstringarray* empty = kq_stringarray_new();
    std::string bad = savedbytes(empty);
    kq_stringarray_free(empty);
    kq_le_set32(bad.data() + bad.find("HCRC") + 8, 0);
    kq_printed([&] {
        EXPECT_EQ(loadbytes(bad), nullptr);
    });
}

} // namespace
