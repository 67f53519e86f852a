// Memory fill, move and CRC.
#include "engine/core/kq_dsp.h"

#include <cstring>

#include "engine/core/kq_sys.h"
#include "engine/core/kq_types.h"
#include "engine/kernel/kq_driver.h"
#include "engine/kernel/kq_plugin.h"

namespace {

// The low driver's fill and move are stubs that decline (as on the console), so only a registered
// hook can take the work over: without one the driver is not asked, which keeps small fills and
// moves at the host library's speed.
bool driverfills(void* destination, int value, int n)
{
    return kq_plugin_gethook(kq_hook_driver_dspfillcb) && kq_driver_dspfill(destination, value, n);
}

bool drivermoves(const void* source, void* destination, int n)
{
    return kq_plugin_gethook(kq_hook_driver_dspmovecb) && kq_driver_dspmove(source, destination, n);
}

uintptr_t address(const void* p) { return reinterpret_cast<uintptr_t>(p); }

// One forward word step of width W: load the whole word, then store it.
template <int W> void stepword(const uint8_t*& s, uint8_t*& d)
{
    uint8_t word[W];
    std::memcpy(word, s, W);
    std::memcpy(d, word, W);
    s += W;
    d += W;
}

// Forward copy by words of width W once the source is aligned: runs of eight words, single
// words, then the last bytes.
template <int W> void forwardwords(const uint8_t* s, uint8_t* d, int n)
{
    while (n > 0 && (address(s) & (W - 1))) {
        *d++ = *s++;
        --n;
    }
    for (; n >= 8 * W; n -= 8 * W)
        for (int k = 0; k < 8; ++k) stepword<W>(s, d);
    for (; n >= W; n -= W) stepword<W>(s, d);
    while (n-- > 0) *d++ = *s++;
}

}  // namespace

// The platform may take the work over; otherwise the host's memset does it.
void kq_dsp_fill(void* destination, int value, int n)
{
    if (n <= 0 || driverfills(destination, value, n)) return;
    std::memset(destination, value & 255, static_cast<size_t>(n));
}

void kq_dsp_fill64(void* destination, int value, int n)
{
    if (n > 0) std::memset(destination, value & 255, static_cast<size_t>(n));
}

// The platform may take the work over; otherwise the host's memmove runs: for every range the
// forward copy defines (no overlap, or the destination below the source) the result is the same,
// and a destination above an overlapping source gets a true copy instead of a smeared one.
void kq_dsp_move(const void* source, void* destination, int n)
{
    if (n <= 0 || drivermoves(source, destination, n)) return;
    std::memmove(destination, source, static_cast<size_t>(n));
}

void kq_dsp_move8(const void* source, void* destination, int n)
{
    const auto* s = static_cast<const uint8_t*>(source);
    auto* d = static_cast<uint8_t*>(destination);
    for (int i = 0; i < n; ++i) d[i] = s[i];
}

void kq_dsp_move16(const void* source, void* destination, int n)
{
    intptr_t gap = static_cast<intptr_t>(address(source) - address(destination));
    if (((address(source) ^ address(destination)) & 1) || gap == 1 || n < 2) {
        kq_dsp_move8(source, destination, n);
        return;
    }
    forwardwords<2>(static_cast<const uint8_t*>(source), static_cast<uint8_t*>(destination), n);
}

void kq_dsp_move32(const void* source, void* destination, int n)
{
    intptr_t gap = static_cast<intptr_t>(address(source) - address(destination));
    if (((address(source) ^ address(destination)) & 3) || (gap >= 1 && gap <= 3) || n < 4) {
        kq_dsp_move16(source, destination, n);
        return;
    }
    forwardwords<4>(static_cast<const uint8_t*>(source), static_cast<uint8_t*>(destination), n);
}

namespace {

// Slicing-by-16 tables of the system services' CRC-32: table k advances a byte followed by k zero
// bytes, so sixteen bytes fold in with sixteen independent look-ups. Table 0 is kq_sys_crctable
// itself, so the results are those of kq_sys_getcrc run over every byte.
constexpr int kCrcSlices = 16;

struct tcrctables {
    uint32_t slice[kCrcSlices][256];
};

constexpr tcrctables makecrctables()
{
    tcrctables tables{};
    for (uint32_t i = 0; i < 256; ++i) tables.slice[0][i] = kq_sys_crctable[i];
    for (int k = 1; k < kCrcSlices; ++k)
        for (uint32_t i = 0; i < 256; ++i) {
            const uint32_t previous = tables.slice[k - 1][i];
            tables.slice[k][i] = (previous >> 8) ^ tables.slice[0][previous & 255];
        }
    return tables;
}

constexpr tcrctables kCrcTables = makecrctables();

}  // namespace

int kq_dsp_getcrc(const void* data, int n)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    const auto& t = kCrcTables.slice;
    uint32_t crc = 0;
    for (; n >= kCrcSlices; n -= kCrcSlices, bytes += kCrcSlices) {
        // Word w of the sixteen bytes is followed by 12 - 4w more: its bytes use tables 15 - 4w down.
        const uint32_t words[4] = {crc ^ kq_le_get32(bytes), kq_le_get32(bytes + 4), kq_le_get32(bytes + 8),
                                   kq_le_get32(bytes + 12)};
        crc = 0;
        for (int w = 0; w < 4; ++w) {
            const uint32_t word = words[w];
            const int table = 15 - 4 * w;
            crc ^= t[table][word & 255] ^ t[table - 1][(word >> 8) & 255] ^ t[table - 2][(word >> 16) & 255] ^
                   t[table - 3][word >> 24];
        }
    }
    for (; n > 0; --n) crc = (crc >> 8) ^ t[0][(crc ^ *bytes++) & 255];
    return static_cast<int>(crc);
}
