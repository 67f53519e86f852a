/*
 * Checks packed files by saving and loading them in memory: the exact bytes of the header, the
 * round trip for the packing methods, and the refusal of damaged input. The load helper turns the
 * raw buffer and size into a value the tests can compare, and on a failed load it also checks that
 * the size is zero.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/kq_mem.h"
#include "engine/core/kq_types.h"
#include "engine/files/kq_file.h"
#include "engine/files/kq_packfile.h"
#include "tests/engine/files/kq_crunch_corpus.h"
#include "tests/support/kq_file_fixture.h"

namespace {

using KqPackfile = KqFileTest;

struct Loaded {
    std::vector<uint8_t> bytes;
    bool present;
    std::string name;
};

Loaded load(const char* filename)
{
    char name[16] = {};
    void* buffer = nullptr;
    // Starts at -1 so that a failed load has to write the 0 checked below.
    int size = -1;
    kq_packfile_load(filename, name, &buffer, &size);
    Loaded loaded{{}, buffer != nullptr, name};
    if (buffer != nullptr) {
        auto* bytes = static_cast<uint8_t*>(buffer);
        loaded.bytes.assign(bytes, bytes + size);
        // The loaded buffer belongs to the caller, so it is copied first and then freed here.
        kq_mem_deallocdebug(buffer, "test", __LINE__);
    } else {
        EXPECT_EQ(size, 0);
    }
    return loaded;
}

TEST_F(KqPackfile, TenBytesWithMethodZeroMake46Bytes)
{
    kq_filememory_directcreate("ten.pak");
    kq_packfile_save("ten.pak", "ten", "0123456789", 0, 10);
    std::string file = kq_memoryfilebytes("ten.pak");
    // A 36-byte header and 10 bytes of data: magic at 0, whole size at 4, a 16-byte name at 8,
    // method at 24, packed size at 28, unpacked size at 32.
    ASSERT_EQ(file.size(), 46u);
    EXPECT_EQ(file.substr(0, 4), "PAKF");
    EXPECT_EQ(kq_le_get32(file.data() + 4), 46u);
    EXPECT_EQ(std::string(file.data() + 8, 16), std::string("ten\0\0\0\0\0\0\0\0\0\0\0\0\0", 16));
    EXPECT_EQ(kq_le_get32(file.data() + 24), 0u);
    EXPECT_EQ(kq_le_get32(file.data() + 28), 10u);
    EXPECT_EQ(kq_le_get32(file.data() + 32), 10u);
    EXPECT_EQ(file.substr(36), "0123456789");
}

TEST_F(KqPackfile, RoundTripsWithEveryMethod)
{
    std::vector<uint8_t> text = kq_corpus_text(3000);
    for (int method = 0; method <= 5; method++) {
        SCOPED_TRACE(method);
        kq_filememory_directcreate("text.pak");
        kq_packfile_save("text.pak", "a name of twenty chr", text.data(), method, static_cast<int>(text.size()));
        Loaded loaded = load("text.pak");
        EXPECT_EQ(loaded.bytes, text);
        // Twenty characters are cut to 15, leaving the 16th byte for the closing zero.
        EXPECT_EQ(loaded.name, "a name of twent");
        kq_filememory_uninstall("text.pak");
    }
}

TEST_F(KqPackfile, DamagedFilesLoadNothing)
{
    kq_filememory_directcreate("good.pak");
    std::vector<uint8_t> text = kq_corpus_text(500);
    kq_packfile_save("good.pak", "good", text.data(), 3, static_cast<int>(text.size()));
    std::string good = kq_memoryfilebytes("good.pak");

    // Works on a copy, so a case damages one field and the good file stays intact.
    auto patched = [&](size_t at, uint32_t value) {
        std::string bytes = good;
        kq_le_set32(bytes.data() + at, value);
        return bytes;
    };
    struct Case {
        const char* name;
        std::string bytes;
    };
    // Twenty bytes end inside the 36-byte header. A packed size equal to the file size is 36 too
    // many, as the header counts in the file as well.
    std::vector<Case> cases = {
        {"other magic", patched(0, 0x12345678)},
        {"truncated header", good.substr(0, 20)},
        {"truncated data", good.substr(0, good.size() - 1)},
        {"method 6", patched(24, 6)},
        {"packed size past the file", patched(28, static_cast<uint32_t>(good.size()))},
        {"unpacked size larger than the data", patched(32, 100000)},
        // Refused before anything is allocated for it: the heap could not hold it.
        {"unpacked size beyond what the data can give", patched(32, 0x7FFFFFF0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kq_filememory_directinstall("bad.pak", c.bytes.data(), static_cast<int>(c.bytes.size()));
        EXPECT_FALSE(load("bad.pak").present);
        kq_filememory_uninstall("bad.pak");
    }
    EXPECT_FALSE(load("missing.pak").present);
}

} // namespace
