// The memory editor: its rows of digits and characters, the address field, and the window's run.
#include "engine/toolkit/kq_winbox_memory.h"

#include <string>

#include "engine/core/kq_lowmem.h"
#include "engine/core/kq_mem.h"
#include "tests/engine/toolkit/kq_winbox_fixture.h"

namespace {

using WinboxMemory = KqWinboxTest;

std::string repeated(const char* unit, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i) text += unit;
    return text;
}

// One pair's two texts, held as copies, so they stay valid after the memory they describe is
// freed.
struct Rows {
    std::string digits, characters;
};

// Pair n covers the 32 bytes from address + 32 * n, at two columns a byte in both texts, so each
// comes back 64 long.
Rows rowsof(const void* address, int pair)
{
    char digits[KQ_STR_BUFFERSIZE], characters[KQ_STR_BUFFERSIZE];
    kq_winbox_memoryrows(address, pair, digits, characters);
    return {digits, characters};
}

} // namespace

TEST_F(WinboxMemory, AnAddressInNoHeapShowsOnlyQuestionMarks)
{
    char text[KQ_STR_BUFFERSIZE];
    kq_winbox_memoryaddresstext(text, 0);
    EXPECT_STREQ(text, "0x0000000000000000");
    EXPECT_EQ(kq_winbox_memoryvalidlength(nullptr), 0u);
    // A stack variable gives an address that is not null and yet lies in no heap.
    int local = 0;
    for (const void* address : {static_cast<const void*>(nullptr), static_cast<const void*>(&local)})
        for (int pair = 0; pair < 14; ++pair) {
            const Rows rows = rowsof(address, pair);
            EXPECT_EQ(rows.digits, repeated("??", 32)) << pair;
            EXPECT_EQ(rows.characters, repeated("? ", 32)) << pair;
        }
}

TEST_F(WinboxMemory, BytesShowAsDigitsAndCharactersInTheirColumns)
{
    auto* block = static_cast<uint8_t*>(kq_mem_allocdebug(64, __FILE__, __LINE__));
    // The zero byte must show as '.', since a raw one would end the character text early and fail
    // the length check below; 0xff passes through unchanged.
    const uint8_t bytes[] = {'A', 0, 0xff, 'z', 0x10};
    std::memcpy(block + 32, bytes, sizeof bytes);
    const Rows rows = rowsof(block, 1);
    EXPECT_EQ(rows.digits.substr(0, 10), "4100ff7a10");
    EXPECT_EQ(rows.characters.substr(0, 8), "A . \xff z ");
    EXPECT_EQ(rows.digits.size(), 64u);
    EXPECT_EQ(rows.characters.size(), 64u);
    kq_mem_deallocdebug(block, __FILE__, __LINE__);
}

// Near the end of its heap the view stops at the heap's last byte.
TEST_F(WinboxMemory, TheViewEndsWithItsHeap)
{
    const kq_tlowmemheap* heap = ptr_tlowmem.heaptable[0];
    // The heap's size counts from its own header, so this address leaves exactly 100 bytes.
    const auto* address = reinterpret_cast<const uint8_t*>(heap) + heap->size - 100;
    EXPECT_EQ(kq_winbox_memoryvalidlength(address), 100u);
    std::string digits, characters;
    for (int pair = 0; pair < 14; ++pair) {
        const Rows rows = rowsof(address, pair);
        digits += rows.digits;
        characters += rows.characters;
    }
    EXPECT_EQ(digits.find("??"), 200u);
    EXPECT_EQ(digits.substr(200), repeated("??", 448 - 100));
    EXPECT_EQ(characters.substr(200), repeated("? ", 448 - 100));
    EXPECT_EQ(kq_winbox_memoryvalidlength(reinterpret_cast<const uint8_t*>(heap) + 16), 490u);
}

TEST_F(WinboxMemory, TypedAddressesReadAsSixtyFourBitNumbers)
{
    struct Case {
        const char* typed;
        const char* shown;
    };
    // Reading stops at the first character that is no digit, so "12zz" gives 12, or 0xc, and
    // "hello" gives 0; "-1" wraps to all ones.
    const Case cases[] = {
        {"1024", "0x0000000000000400"},         {"0x7fab12345678", "0x00007fab12345678"},
        {"0b101", "0x0000000000000005"},        {"-1", "0xffffffffffffffff"},
        {"+18", "0x0000000000000012"},          {"12zz", "0x000000000000000c"},
        {"hello", "0x0000000000000000"},        {"0xFFFFFFFFFFFFFFFF", "0xffffffffffffffff"},
    };
    for (const Case& c : cases) {
        char text[KQ_STR_BUFFERSIZE];
        kq_winbox_memoryaddresstext(text, kq_winbox_memoryparseaddress(c.typed));
        EXPECT_STREQ(text, c.shown) << c.typed;
    }
}

// The window runs until it is closed; without the toolkit it ends at once.
TEST_F(WinboxMemory, TheWindowEndsWhenClosed)
{
    // This call has to come before the skin is installed: no input is scripted yet to close a
    // window.
    kq_winbox_memoryedit(nullptr);
    ASSERT_EQ(installskin(), 0);
    fill(0x1234);
    const std::vector<uint16_t> before = area(0, 0, 640, 480);
    // The closing press is queued first because the next call returns only once the window is
    // closed.
    script(pressclose(3, 298, 187));
    kq_winbox_memoryedit(ptr_tlowmem.heaptable[0]);
    EXPECT_EQ(area(0, 0, 640, 480), before);
}
