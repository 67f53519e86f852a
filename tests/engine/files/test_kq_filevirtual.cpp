/*
 * Exercises packs: single files that carry many members plus a directory of their names, sizes and
 * offsets. A pack is built between kq_filevirtual_createopen and kq_filevirtual_createclose,
 * mounted with kq_filevirtual_insert, and from then on its members open by name through the
 * ordinary file calls. The mounted packs form one list shared by all lookups, so mount order
 * decides which member a name finds, and a test's mounts are removed when it ends. Most packs here
 * live in memory files, which lets a test patch single bytes of a finished pack and mount it
 * again.
 */
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/kq_lowdriver.h"
#include "engine/core/kq_mem.h"
#include "engine/core/kq_types.h"
#include "engine/files/kq_file.h"
#include "engine/files/kq_filevirtual.h"
#include "engine/files/kq_packfile.h"
#include "engine/files/kq_stringarray.h"
#include "engine/kernel/kq_plugin.h"
#include "platform/dvd.h"
#include "tests/support/kq_file_fixture.h"
#include "tests/support/kq_printed.h"

namespace {

// Adds the pack layer to the file fixture and gives the tests a small two-member pack whose
// offsets are easy to compute by hand.
class KqFileVirtual : public KqFileTest {
protected:
    void SetUp() override
    {
        KqFileTest::SetUp();
        // The undo step deletes index 0 until the count is 0, since each delete moves the
        // remaining packs down. It has to empty the list before the layer itself is uninstalled,
        // and it covers tests that leave packs mounted.
        use([] { kq_filevirtual_install(); },
            [] {
                while (kq_filevirtual_getnbfilevirtual() > 0) kq_filevirtual_delete(kq_filevirtual_getindexedfilevirtual(0));
                kq_filevirtual_uninstall();
            });
    }

    // A pack of a (10 bytes) and b (5 bytes), built into the memory file of that name.
    static void buildab(const char* pack, const char* a = "a", const char* b = "b")
    {
        kq_filememory_directinstall("source_a", "0123456789", 10);
        kq_filememory_directinstall("source_b", "abcde", 5);
        kq_filememory_directcreate(pack);
        // The builder prints while it works; kq_printed captures that text, which is of no
        // interest here and is dropped.
        kq_printed([&] {
            kq_filevirtual_createopen(pack);
            EXPECT_EQ(kq_filevirtual_createaddfile("source_a", a), 0);
            EXPECT_EQ(kq_filevirtual_createaddfile("source_b", b), 0);
            kq_filevirtual_createclose();
        });
        // The pack holds its own copy of the bytes, so the sources can go. A later read of a
        // member then has to be served by the pack.
        kq_filememory_uninstall("source_a");
        kq_filememory_uninstall("source_b");
    }
};

TEST_F(KqFileVirtual, BuiltPackLayoutAndMembers)
{
    buildab("pack.dat");
    std::string pack = kq_memoryfilebytes("pack.dat");
    EXPECT_EQ(pack.substr(0, 4), "FVRT");
    // The outer chunk's size counts its own 8-byte header and everything inside it, so it equals
    // the length of the whole pack.
    EXPECT_EQ(kq_le_get32(pack.data() + 4), pack.size());
    EXPECT_EQ(pack.substr(8, 4), "VERS");
    EXPECT_EQ(kq_le_get32(pack.data() + 16), 6400u);
    EXPECT_EQ(pack.substr(20, 4), "FILE");
    // FILE counts its header too: 8 + 10 + 5 = 23. Its bytes start at 20 + 8 = 28 and end at 43,
    // where SARR begins.
    EXPECT_EQ(kq_le_get32(pack.data() + 24), 23u);
    EXPECT_EQ(pack.substr(28, 15), "0123456789abcde");
    EXPECT_EQ(pack.substr(43, 4), "SARR");

    kq_tfilevirtual* mounted = kq_filevirtual_insert("pack.dat", 0);
    ASSERT_NE(mounted, nullptr);
    // Offsets are given as positions in the pack's file, not within FILE: a starts at 28 and b at
    // 28 + 10 = 38.
    EXPECT_EQ(kq_filevirtual_getfileoffset(mounted, 0), 28);
    EXPECT_EQ(kq_filevirtual_getfileoffset(mounted, 1), 38);
    EXPECT_EQ(kq_filevirtual_getfilesize(mounted, 1), 5);
    EXPECT_EQ(readall("A"), "0123456789");
    EXPECT_EQ(readall("b"), "abcde");
    EXPECT_EQ(kq_file_getsize("b"), 5);
    EXPECT_EQ(kq_filevirtual_getnamedfilevirtual("PACK.DAT"), mounted);
    EXPECT_EQ(kq_filevirtual_getnamedfilevirtual("other.dat"), nullptr);
}

TEST_F(KqFileVirtual, AttachedPackMountsFromTheStoredOffset)
{
    buildab("pack.dat");
    kq_filememory_directinstall("host.elf", std::string(1000, 'h').data(), 1000);
    // Attaching appends the pack to the host and then a little-endian int with the position where
    // the pack starts, here the host's old length of 1000. An insert with offset -1 reads that int
    // from the last four bytes, so the members move from 28 and 38 to 1028 and 1038.
    kq_filevirtual_attach("pack.dat", "host.elf");
    std::string host = kq_memoryfilebytes("host.elf");
    EXPECT_EQ(kq_le_get32(host.data() + host.size() - 4), 1000u);
    kq_tfilevirtual* mounted = kq_filevirtual_insert("host.elf", -1);
    ASSERT_NE(mounted, nullptr);
    EXPECT_EQ(kq_filevirtual_getfileoffset(mounted, 0), 1028);
    EXPECT_EQ(kq_filevirtual_getfileoffset(mounted, 1), 1038);
    EXPECT_EQ(readall("a"), "0123456789");

    // The stored offset must leave room for a pack before the last four bytes.
    kq_le_set32(host.data() + host.size() - 4, static_cast<uint32_t>(host.size()));
    // The stored offset now equals the file's length, where no pack can start. The count checked
    // below stays at 1, for host.elf mounted above.
    kq_filememory_directinstall("bad.elf", host.data(), static_cast<int>(host.size()));
    EXPECT_EQ(kq_filevirtual_insert("bad.elf", -1), nullptr);
    EXPECT_EQ(kq_filevirtual_getnbfilevirtual(), 1);
}

// A pack whose directory points outside its file, or an offset that leaves no room for a pack,
// does not mount: no member could be read whole, and positions past the file could wrap.
TEST_F(KqFileVirtual, DirectoriesPointingOutsideTheFileAreRefused)
{
    buildab("pack.dat");
    std::string good = kq_memoryfilebytes("pack.dat");
    // The member records start 12 bytes after the TEXT tag: the 8-byte chunk header and four bytes
    // more. They are 32 bytes apart, with the size at 24 and the offset at 28 in each, so records
    // + 32 + 24 is the size of b.
    const size_t records = good.find("TEXT") + 12;
    struct Case {
        const char* name;
        size_t at;
        int32_t value;
    };
    for (const Case& c : std::vector<Case>{{"member size past the file", records + 32 + 24, 100000},
                                           {"negative member size", records + 24, -1},
                                           {"member offset past the file", records + 32 + 28, 0x7FFFFFF0},
                                           {"negative member offset", records + 28, -28}}) {
        SCOPED_TRACE(c.name);
        // Each case changes one int in a fresh copy of the good pack, so a refusal can come from
        // that field alone.
        std::string bad = good;
        kq_le_set32(bad.data() + c.at, static_cast<uint32_t>(c.value));
        kq_filememory_directinstall("bad.dat", bad.data(), static_cast<int>(bad.size()));
        EXPECT_EQ(kq_filevirtual_insert("bad.dat", 0), nullptr);
        kq_filememory_uninstall("bad.dat");
    }
    // Among negative offsets only -1 has a meaning, the stored offset, so -2 and -28 are refused.
    // The last value leaves 7 bytes to the end of the file, one less than a chunk header needs.
    for (int offset : {-2, -28, static_cast<int>(good.size()) - 7}) EXPECT_EQ(kq_filevirtual_insert("pack.dat", offset), nullptr) << offset;
    EXPECT_EQ(kq_filevirtual_getnbfilevirtual(), 0);
    EXPECT_EQ(ptr_tfileglobal.nbhandle, 0) << "every refused pack's file is closed";
}

// Members of one pack share its handle: each read puts it at its own member's position first.
TEST_F(KqFileVirtual, MembersReadAlternatelyGetTheirOwnBytes)
{
    buildab("pack.dat");
    ASSERT_NE(kq_filevirtual_insert("pack.dat", 0), nullptr);
    int a = openhandle("a", 1);
    int b = openhandle("b", 1);
    std::string fromb;
    std::string froma;
    // In round i the byte of a lies at 28 + i in the pack and that of b at 38 + i. Without the
    // repositioning, b's read would go on at 29 + i and return a's next byte.
    for (int i = 0; i < 5; i++) {
        char byte;
        ASSERT_EQ(kq_file_read(a, &byte, 1), 1);
        froma.push_back(byte);
        ASSERT_EQ(kq_file_read(b, &byte, 1), 1);
        fromb.push_back(byte);
    }
    EXPECT_EQ(froma, "01234");
    EXPECT_EQ(fromb, "abcde");
    // At the member's end a read gives 0 and the handle stays usable.
    char byte;
    EXPECT_EQ(kq_file_read(b, &byte, 1), 0);
    // Seeks count from the member's start: 1 in b is 39 in the pack, the byte 'b'.
    kq_file_seek(b, 1, 0);
    EXPECT_EQ(kq_file_read(b, &byte, 1), 1);
    EXPECT_EQ(byte, 'b');
    kq_file_close(a);
    kq_file_close(b);
}

// Packs are searched in mount order and the first match wins, ignoring case; a memory file of the
// same name comes before them all.
TEST_F(KqFileVirtual, LookupOrder)
{
    buildab("first.dat", "data/x.bin", "shared");
    buildab("second.dat", "other", "SHARED");
    kq_tfilevirtual* first = kq_filevirtual_insert("first.dat", 0);
    ASSERT_NE(kq_filevirtual_insert("second.dat", 0), nullptr);
    int index = -1;
    EXPECT_EQ(kq_filevirtual_findfile("DATA/X.BIN", &index), first);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(kq_filevirtual_findfile("shared", &index), first);
    kq_filememory_directinstall("shared", "memory", 6);
    EXPECT_EQ(readall("shared"), "memory");
    kq_filememory_uninstall("shared");
    kq_filevirtual_delete(first);
    // With first.dat gone the same name now resolves to SHARED in second.dat, which was hidden
    // until here.
    EXPECT_NE(kq_filevirtual_findfile("shared", &index), nullptr);
    EXPECT_EQ(kq_filevirtual_findfile("data/x.bin", &index), nullptr);
    // The lookup before this one found member 1, so the miss has set index to 0. That is also the
    // index of a real first member: callers have to tell a miss by the null result.
    EXPECT_EQ(index, 0);
}

// 80 skipped bytes, then entries (name, NUL, size, offset from the directory's end) and a 0.
TEST_F(KqFileVirtual, LegacyPacks)
{
    std::string pack(80, 'x');
    auto entry = [&](const std::string& name, int size, int offset) {
        pack += name;
        pack.push_back('\0');
        char ints[8];
        kq_le_set32(ints, static_cast<uint32_t>(size));
        kq_le_set32(ints + 4, static_cast<uint32_t>(offset));
        pack.append(ints, 8);
    };
    // An empty name in the first entry does not end the directory. The entry is passed over and
    // not counted, which is why the mount below has 2 members and not 3.
    entry("", 0, 0);
    entry("one.txt", 3, 0);
    entry("two.txt", 2, 3);
    pack.push_back('\0');
    // Offsets count from the byte after the closing 0. Here that is 80 + 9 + 16 + 16 + 1 = 122, so
    // two.txt, stored with offset 3, starts at 125.
    int directoryend = static_cast<int>(pack.size());
    pack += "abcde";
    kq_filememory_directinstall("old.dat", pack.data(), static_cast<int>(pack.size()));
    kq_tfilevirtual* mounted = kq_filevirtual_insert("old.dat", 0);
    ASSERT_NE(mounted, nullptr);
    EXPECT_EQ(kq_stringarray_getnbstring(mounted->members), 2);
    EXPECT_EQ(kq_filevirtual_getfileoffset(mounted, 1), directoryend + 3);
    EXPECT_EQ(readall("one.txt"), "abc");
    EXPECT_EQ(readall("two.txt"), "de");

    // A name of 511 characters or more has no room for its terminator: the pack is refused.
    for (int length : {510, 511, 600}) {
        std::string legacy(80, 'x');
        // The ten zero bytes are the name's terminator, two zero ints for size and offset, and the
        // 0 that closes the directory.
        legacy += std::string(static_cast<size_t>(length), 'n') + std::string(10, '\0');
        kq_filememory_directinstall("long.dat", legacy.data(), static_cast<int>(legacy.size()));
        testing::internal::CaptureStdout();
        kq_tfilevirtual* longpack = kq_filevirtual_insert("long.dat", 0);
        bool reported = testing::internal::GetCapturedStdout().find("kq_filevirtual_insert() error: Terminal character not found:") !=
                        std::string::npos;
        EXPECT_EQ(longpack != nullptr, length == 510) << length;
        EXPECT_EQ(reported, length != 510) << length;
        kq_filevirtual_delete(longpack);
        kq_filememory_uninstall("long.dat");
    }

    // An entry whose position from the directory's end passes the int range: the pack is refused.
    pack.assign(80, 'x');
    // The directory ends at 80 + 16 + 1 = 97, so the member would start at 97 + INT32_MAX - 8,
    // which is 89 more than an int holds, although the stored offset by itself is a valid int.
    entry("far.txt", 1, INT32_MAX - 8);
    pack.push_back('\0');
    kq_filememory_directinstall("far.dat", pack.data(), static_cast<int>(pack.size()));
    EXPECT_EQ(kq_filevirtual_insert("far.dat", 0), nullptr);
    kq_filememory_uninstall("far.dat");
}

// Both packs hold a member a, and earlier.dat is mounted first, so a lookup by name would give the
// digits. The letters prove that extraction reads from the pack it was asked for.
TEST_F(KqFileVirtual, ExtractionWritesEachMemberFromItsOwnPack)
{
    buildab("earlier.dat", "a", "zz");
    buildab("pack.dat", "a", "../escape");
    std::string earlier = kq_memoryfilebytes("earlier.dat");
    std::string pack = kq_memoryfilebytes("pack.dat");
    // The member a of pack.dat differs from a of earlier.dat.
    size_t at = pack.find("0123456789");
    // The replacement has the same length, so the sizes and offsets in the directory still hold.
    pack.replace(at, 10, "ABCDEFGHIJ");
    // The old file has to go first: a second install under the same name would leave two files,
    // and some calls take the older one.
    kq_filememory_uninstall("pack.dat");
    kq_filememory_directinstall("pack.dat", pack.data(), static_cast<int>(pack.size()));
    ASSERT_NE(kq_filevirtual_insert("earlier.dat", 0), nullptr);
    // With a memory file of that name in place the extracted member lands in it, where its bytes
    // can be compared.
    kq_filememory_directcreate("a");
    const std::string printed = kq_printed([&] { EXPECT_EQ(kq_filevirtual_extract("pack.dat"), 1) << "the escaping member is refused"; });
    EXPECT_NE(printed.find("../escape"), std::string::npos);
    EXPECT_EQ(kq_memoryfilebytes("a"), "ABCDEFGHIJ");
    // Extraction leaves no mount of pack.dat behind; the one pack counted is earlier.dat.
    EXPECT_EQ(kq_filevirtual_getnbfilevirtual(), 1);
}

TEST_F(KqFileVirtual, SafeMemberNames)
{
    // Two dots matter only as a whole path component, so ..a and a..b/c pass. Both kinds of slash
    // separate components.
    for (const char* name : {"a.bin", "data/x.bin", "data\\x.bin", "..a", "a..b/c"}) EXPECT_TRUE(kq_filevirtual_issafename(name)) << name;
    // Refused are the empty name, a leading slash of either kind, a drive letter, and a ".."
    // component anywhere, even in a\..\b, which would resolve to a name inside the directory.
    for (const char* name : {"", "../x", "a/../../x", "/etc/x", "\\x", "c:x", "a\\..\\b"}) EXPECT_FALSE(kq_filevirtual_issafename(name)) << name;
}

// A driver that delivers one byte less than asked.
int shortread(kq_tgelcontainer*, kq_tplugin*)
{
    // The first two parameters go on unchanged and the third, the byte count, goes on less one.
    return kq_lowdriver_fileread(kq_plugin_callbackgetvoidparameter(0), kq_plugin_callbackgetvoidparameter(1),
                                 kq_plugin_callbackgetintparameter(2) - 1);
}

// A source that cannot be copied whole does not enter the directory, and the next member takes
// its place in the pack.
TEST_F(KqFileVirtual, AShortCopyLeavesNoMemberBehind)
{
    disc.write("short.bin", std::string(100000, 's'));
    kq_filememory_directinstall("whole", "0123456789", 10);
    kq_filememory_directcreate("built.dat");
    testing::internal::CaptureStdout();
    kq_filevirtual_createopen("built.dat");
    // The short driver stays in place to the end of the test. The member whole still copies in
    // full because its source is a memory file, which is not read through this callback; short.bin
    // is on the disc and is.
    kq_plugin_callbackinsert("kq_driver_filereadcb", shortread);
    EXPECT_EQ(kq_filevirtual_createaddfile("short.bin", "short"), -1);
    EXPECT_EQ(kq_filevirtual_createaddfile("whole", "whole"), 0);
    kq_filevirtual_createclose();
    testing::internal::GetCapturedStdout();
    kq_tfilevirtual* mounted = kq_filevirtual_insert("built.dat", 0);
    ASSERT_NE(mounted, nullptr);
    EXPECT_EQ(kq_stringarray_getnbstring(mounted->members), 1);
    // 28 is the first position in FILE, where the copy of short.bin had begun, so the builder went
    // back there after the failure. The size checked below agrees: 8 + 10 = 18.
    EXPECT_EQ(kq_filevirtual_getfileoffset(mounted, 0), 28);
    EXPECT_EQ(readall("whole"), "0123456789");
    EXPECT_EQ(kq_le_get32(kq_memoryfilebytes("built.dat").data() + 24), 18u) << "FILE holds the whole member alone";
}

// The disc driver answers "/" for the current directory; this one tells where it stands.
int currentdirectory(kq_tgelcontainer*, kq_tplugin*)
{
    std::strcpy(static_cast<char*>(kq_plugin_callbackgetvoidparameter(0)), DVDHostGetCurrentDir());
    return 0;
}

TEST_F(KqFileVirtual, DirectoriesAreAddedInCaseInsensitiveOrder)
{
    kq_plugin_callbackinsert("kq_driver_getcurrentdirectorycb", currentdirectory);
    // The names are created out of order and in mixed case, so neither creation order nor plain
    // byte order gives the expected result.
    for (const char* name : {"e", "B", "j", "a", "D", "c", "h", "G", "i", "f"}) disc.write(std::string("dir/") + name, name);
    struct Case {
        int first;
        int count;
        int result;
        std::vector<std::string> members;
    };
    // Sorted ignoring case the files are a B c D e f G h i j. First 2 and count 3 give c, D and e;
    // in byte order B, D and G would lead and index 2 would be G. A count of 0 takes the rest, i
    // and j from index 8, and a first of 10 lies past the last index, 9, and fails.
    std::vector<Case> cases = {{2, 3, 0, {"packed/c", "packed/D", "packed/e"}},
                               {8, 0, 0, {"packed/i", "packed/j"}},
                               {10, 1, -1, {}}};
    for (const Case& c : cases) {
        kq_filememory_directcreate("dir.dat");
        kq_printed([&] {
            kq_filevirtual_createopen("dir.dat");
            EXPECT_EQ(kq_filevirtual_createadddirectory("dir/", "packed", c.first, c.count), c.result);
            kq_filevirtual_createclose();
        });
        // Even when nothing could be added, the closed pack is well formed and mounts with no
        // members.
        kq_tfilevirtual* mounted = kq_filevirtual_insert("dir.dat", 0);

        ASSERT_NE(mounted, nullptr);
        std::vector<std::string> members;
        for (int i = 0; i < kq_stringarray_getnbstring(mounted->members); i++) members.push_back(kq_stringarray_getstring(mounted->members, i));
        EXPECT_EQ(members, c.members) << c.first;
        kq_filevirtual_delete(mounted);
        kq_filememory_uninstall("dir.dat");
    }
}

TEST_F(KqFileVirtual, CompressedMembersAreSingleCompressedFiles)
{
    std::string text(3000, 't');
    kq_filememory_directinstall("text.txt", text.data(), 3000);
    kq_filememory_directcreate("packed.dat");
    testing::internal::CaptureStdout();
    kq_filevirtual_createopen("packed.dat");
    EXPECT_EQ(kq_filevirtual_createaddpackfile("text.txt", "inside.pak", 5), 0);
    // A missing source fails that one call and prints an error; the build goes on, and the pack
    // still mounts with inside.pak in it.
    EXPECT_EQ(kq_filevirtual_createaddpackfile("missing.txt", "none.pak", 5), -1);
    kq_filevirtual_createclose();
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("Error: File not found!"), std::string::npos);
    ASSERT_NE(kq_filevirtual_insert("packed.dat", 0), nullptr);
    void* data = nullptr;
    int size = 0;
    // The member opens under its own name as a complete packed file, so the loader gives back the
    // 3000 unpacked bytes. It allocates the buffer, which the test has to free.
    kq_packfile_load("inside.pak", nullptr, &data, &size);
    ASSERT_EQ(size, 3000);
    EXPECT_EQ(std::string(static_cast<char*>(data), 3000), text);
    kq_mem_deallocdebug(data, "test", __LINE__);
}

} // namespace

namespace {

// A mounted pack has one wrapper object: looking the name up gives the very pointer that insert
// returned.
TEST_F(KqFileVirtual, WrapperObjectLivesAsLongAsTheMount)
{
    buildab("Pelvora.dat");
    char name[] = "Pelvora.dat";
    kq_filevirtual* mounted = kq_filevirtual::insert(name, 0);
    ASSERT_NE(mounted, nullptr);
    EXPECT_EQ(kq_filevirtual::getnamedfilevirtual(name), mounted);
    EXPECT_EQ(readall("b"), "abcde");
    // Deleting through the looked-up pointer ends the mount that insert made, so mounted must not
    // be used from here on. The name then finds no wrapper.
    kq_filevirtual::getnamedfilevirtual(name)->_delete();
    EXPECT_EQ(kq_filevirtual_getnbfilevirtual(), 0);
    EXPECT_EQ(kq_filevirtual::getnamedfilevirtual(name), nullptr);
}

} // namespace
