// Heap errors end the program with their report: damaged headers, unknown and doubly freed
// blocks, misuse of the primary heap.
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <functional>

#include "tests/support/kq_heap_fixture.h"

namespace {

// Provokes heap errors in child processes and checks the text the manager leaves on stderr. The
// small functions below each commit one misuse, and a table pairs them with a checking mode and
// the expected report. The heap is restarted in the parent for the cases of that table, while the
// misuse itself runs inside the death test, so damage never reaches the parent. The later tests
// cover writes caught by AddressSanitizer, a call made before the heap exists, and the report
// printed when no callback is set.
constexpr uint32_t S = 65536;
constexpr const char* F = "unit/test_lowmem.cpp";

// Writes what the manager reports to stderr, where the death test reads it.
void showerror(const char* message, kq_tlowmemblock* block)
{
    if (block) std::fprintf(stderr, "%s|id %u|%s|%d\n", message, block->id, block->file, block->line);
    else std::fprintf(stderr, "%s|none\n", message);
}

// Accepts whatever status the child ends with, so the verdict rests on the report text. The child
// must still end: a misuse that simply returned would fail the death test.
bool anyexit(int) { return true; }

// One row of the error table. The mode goes to start() before the act runs, and the report is a
// regular expression over the line showerror() writes, which is why its separators are escaped.
struct tdeath {
    const char* name;
    int mode;
    void (*act)();
    const char* report;
};

// Allocates under a fixed file and line, so a report on such a block ends in "test_lowmem.cpp|10".
// The directory part of F does not appear there: the expected text has the bare file name right
// after the separator.
void* alloc(uint32_t size) { return kq_lowmem_allocdebug(size, F, 10); }

void damagedheaderthenalloc()
{
    void* p = alloc(100);
    kq_heapsopen();
    // The cast to int makes the index negative; negating an unsigned constant would wrap to a huge
    // offset. One flipped bit is enough to fail the check, and the id is untouched, so this case
    // expects some number where the clearid() cases expect 0.
    reinterpret_cast<uint8_t*>(p)[-static_cast<int>(KQ_LOWMEM_BLOCKHEADER) + 33] ^= 1;  // the size field
    kq_lowmem_allocdebug(10, "other.cpp", 99);
}

// Clears the id of the block in front of a payload.
void* clearid(void* p)
{
    // Under AddressSanitizer a write just before a payload is reported by itself, so the heaps are
    // opened before the header is touched.
    kq_heapsopen();
    std::memset(static_cast<uint8_t*>(p) - KQ_LOWMEM_BLOCKHEADER + offsetof(kq_tlowmemblock, id), 0, 4);
    return p;
}

void damagedheaderthenfree() { kq_lowmem_deallocdebug(clearid(alloc(100)), "other.cpp", 98); }

void damagedheaderthenrealloc() { kq_lowmem_reallocdebug(clearid(alloc(100)), 500, "other.cpp", 97); }

void damagedheaderthenwalk()
{
    clearid(alloc(100));
    // This call takes no file or line, so the expected report names kq_lowmem as the place of
    // detection.
    kq_lowmem_getnbusedblock();
}

// The free rest after the first block is the block the next allocation chooses.
void damagedfreeblockthenalloc()
{
    auto* p = static_cast<uint8_t*>(alloc(100));
    // The payload of 100 bytes is rounded up to 112, and the free block's header starts right
    // behind it. Adding one header gives that block's payload address, from which clearid() steps
    // back again. The expected report shows the free rest carrying the file and line of the
    // allocation in front of it.
    clearid(p + kq_lowmem_getsize(p) + KQ_LOWMEM_BLOCKHEADER);
    kq_lowmem_allocdebug(10, "other.cpp", 96);
}

void foreignpointer()
{
    // A stack variable lies in no heap, so there is no block to show and the callback receives
    // null, printed as "none".
    int local = 0;
    kq_lowmem_deallocdebug(&local, F, 20);
}

void doublefree()
{
    void* p = alloc(100);
    // Stays in use behind p, so p does not border the free rest when it is released.
    alloc(100);
    kq_lowmem_deallocdebug(p, F, 21);
    kq_lowmem_deallocdebug(p, F, 22);
}

void freeinsidefreeblock()
{
    void* p = alloc(100);
    // 1024 bytes on is past the 112 byte payload but well within the 65536 byte heap, so the
    // address is in the heap and yet starts no block in use.
    kq_lowmem_deallocdebug(static_cast<uint8_t*>(p) + 1024, F, 23);
}

void foreignrealloc()
{
    int local = 0;
    kq_lowmem_reallocdebug(&local, 10, F, 24);
}

void foreignaligned()
{
    int local = 0;
    kq_lowmem_deallocaligndebug(&local, F, 25);
}

void unknownprimary()
{
    int local = 0;
    kq_lowmem_setprimaryheap(reinterpret_cast<kq_tlowmemheap*>(&local));
}

}  // namespace

TEST_F(HeapTest, ErrorsEndTheProgramWithTheirReport)
{
    kq_heap_freshdeathtests();
    const tdeath cases[] = {
        {"damaged header, mode 2", 2, damagedheaderthenalloc,
         "Crc check failled, file:other.cpp, line:99\\|id [0-9]+\\|test_lowmem.cpp\\|10"},
        {"damaged header, mode 1", 1, damagedheaderthenfree,
         "Crc check failled, file:other.cpp, line:98\\|id 0\\|test_lowmem.cpp\\|10"},
        {"damaged header, realloc, mode 1", 1, damagedheaderthenrealloc,
         "Crc check failled, file:other.cpp, line:97\\|id 0\\|test_lowmem.cpp\\|10"},
        {"damaged free block, mode 1", 1, damagedfreeblockthenalloc,
         "Crc check failled, file:other.cpp, line:96\\|id 0\\|test_lowmem.cpp\\|10"},
        {"damaged header, statistics walk, mode 1", 1, damagedheaderthenwalk,
         "Crc check failled, file:kq_lowmem, line:[0-9]+\\|id 0\\|test_lowmem.cpp\\|10"},
        {"foreign pointer", 0, foreignpointer, "Could not deallocate unknow block: 0x[0-9a-f]{8,}\\|none"},
        {"double free, mode 0", 0, doublefree, "Could not deallocate unknow block: 0x[0-9a-f]{8,}\\|none"},
        {"double free, mode 1", 1, doublefree, "Could not deallocate unknow block: 0x[0-9a-f]{8,}\\|none"},
        {"not on the used list", 2, freeinsidefreeblock, "Could not deallocate unknow block: 0x[0-9a-f]{8,}\\|none"},
        {"foreign realloc", 1, foreignrealloc, "Could not reallocate unknow block: 0x[0-9a-f]{8,}\\|none"},
        {"foreign aligned", 1, foreignaligned, "Could not deallocate unknow block!\\|none"},
        {"unknown primary heap", 1, unknownprimary,
         "Error found in kq_lowmem_setprimaryheap\\(\\), unknow heap used\\|none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start(S, c.mode);
        ptr_tlowmem.errorcallback = showerror;
        // The callback returns normally, so ending the program is left to the manager. A c.act()
        // that came back would fail here.
        EXPECT_EXIT(c.act(), anyexit, c.report);
    }
}

// The sanitizer sees inside the heap: a byte written past the size asked for (into the padding,
// or into the next header when there is none), before a block, or into a freed block, is reported
// like an overflow of any heap block. Bytes inside the size asked for are not.
TEST_F(HeapTest, OverrunsInsideTheHeapAreReported)
{
    // Without the sanitizer these stray writes would not end the child with the expected report.
    if (!KQ_HEAP_SANITIZED) GTEST_SKIP() << "built without AddressSanitizer";
    kq_heap_freshdeathtests();
    // Volatile keeps the compiler from dropping stores whose results nobody reads.
    auto bytes = [](void* p) { return static_cast<volatile uint8_t*>(p); };
    const struct {
        const char* what;
        // The lambdas capture bytes, so a plain function pointer as in tdeath could not hold them.
        std::function<void()> act;
    } cases[] = {
        {"one byte past the size asked for", [&] { bytes(alloc(5))[5] = 1; }},
        {"one byte past a block without padding into the next header", [&] {
             // 16 bytes need no padding, so p[16] is the first byte of the header that the next
             // allocation puts there.
             volatile uint8_t* p = bytes(alloc(16));
             alloc(16);
             p[16] = 1;
         }},
        {"one byte before a block", [&] { bytes(alloc(16))[-1] = 1; }},
        {"a freed block", [&] {
             volatile uint8_t* p = bytes(alloc(64));
             alloc(16);
             kq_lowmem_deallocdebug(const_cast<uint8_t*>(p), F, 30);
             p[0] = 1;
         }},
        {"one byte past a block grown in place", [&] { bytes(kq_lowmem_reallocdebug(alloc(5), 40, F, 31))[40] = 1; }},
        {"one byte past a block shrunk in place", [&] { bytes(kq_lowmem_reallocdebug(alloc(100), 10, F, 32))[10] = 1; }},
    };
    start(S);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_DEATH(c.act(), "AddressSanitizer: use-after-poison");
    }
    // The counterpart runs in the test process itself: after growing from 5 to 40 bytes, the first
    // and last bytes, 0 and 39, must be writable, or the sanitizer would end the whole test run.
    volatile uint8_t* p = bytes(kq_lowmem_reallocdebug(alloc(5), 40, F, 33));
    p[0] = 1;
    p[39] = 1;
    EXPECT_EQ(p[0] + p[39], 2);
}

TEST_F(HeapTest, PrimaryHeapBeforeInitIsAnError)
{
    kq_heap_freshdeathtests();
    ptr_tlowmem.errorcallback = showerror;
    // Null is an accepted argument once a heap exists, so the error here comes from the missing
    // start().
    EXPECT_EXIT(kq_lowmem_setprimaryheap(nullptr), anyexit,
                "Error found in kq_lowmem_setprimaryheap\\(\\), heap not initialized\\|none");
}

TEST_F(HeapTest, WithoutCallbackTheReportIsPrintedAndTheDriverEndsTheProgram)
{
    kq_heap_freshdeathtests();
    // No callback is installed after this, which leaves the report to the manager. Unlike the
    // table above, this test also fixes the exit status, at 1.
    start(S, 2);
    // The report reaches the platform console (standard output).
    EXPECT_EXIT(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO);
            damagedheaderthenalloc();
        },
        testing::ExitedWithCode(1),
        "Kestrune Kq memory manager error:\n"
        "Crc check failled, file:other.cpp, line:99\n"
        "Crash address:0x[0-9a-f]{8,} Block id:[0-9]+ File:test_lowmem.cpp Line:10\n"
        ".*Memory status:\n"
        "Heap:    1\n"
        "Total: 65536\n"
        "Max used: [0-9]+\n"
        "Click to quit program...");
}
