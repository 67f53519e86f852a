// Memory fill, move and CRC.
#include "engine/core/kq_dsp.h"

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "engine/core/kq_sys.h"
#include "engine/core/kq_types.h"
#include "engine/kernel/kq_driver.h"
#include "engine/kernel/kq_plugin.h"
#include "platform/hostcpu.h"

namespace {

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

// The low driver's fill and move are stubs that decline (as on the console), so only a registered
// hook can take the work over: without one the driver is not asked.
bool kq_dsp_driverfill(void* destination, int value, int n) { return kq_driver_dspfill(destination, value, n) != 0; }

bool kq_dsp_drivermove(const void* source, void* destination, int n)
{
    return kq_driver_dspmove(source, destination, n) != 0;
}

void kq_dsp_fill64(void* destination, int value, int n)
{
    if (n > 0) std::memset(destination, value & 255, static_cast<size_t>(n));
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

constexpr kq_tdspcrclinks makecrclinks()
{
    kq_tdspcrclinks tables{};
    for (int word = 0; word < KQ_DSP_CRCLINKWORDS; ++word)
        for (int k = 0; k < 4; ++k)
            for (uint32_t i = 0; i < 256; ++i) {
                uint32_t crc = kCrcTables.slice[0][i];
                for (int zero = 8 * word + k + 1; zero < 64; ++zero) crc = (crc >> 8) ^ kCrcTables.slice[0][crc & 255];
                tables.byte[word][k][i] = crc;
            }
    return tables;
}

// One sixteen-byte step of the sliced table: folds the bytes into crc.
uint32_t crcstep16(uint32_t crc, const uint8_t* bytes)
{
    const auto& t = kCrcTables.slice;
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
    return crc;
}

uint32_t crctable(uint32_t crc, const uint8_t* bytes, int n)
{
    for (; n >= kCrcSlices; n -= kCrcSlices, bytes += kCrcSlices) crc = crcstep16(crc, bytes);
    for (; n > 0; --n) crc = (crc >> 8) ^ kCrcTables.slice[0][(crc ^ *bytes++) & 255];
    return crc;
}

#if defined(__x86_64__)
// Carry-less multiplication folds sixteen-byte blocks into one, then reduces it. Bit j of a block
// loaded little-endian is the message's j-th bit, the coefficient of x^(127 - j); the product of
// two 64-bit halves comes out one power of x high, so the constant that moves a half by x^k is
// x^(k - 1) mod P, kept in the high half of a 64-bit word as the CRC register keeps its
// polynomials (bit i for x^(31 - i)).
constexpr uint32_t crcxpower(int n)
{
    uint32_t r = 0x80000000u;  // x^0
    for (int i = 0; i < n; ++i) r = (r >> 1) ^ ((r & 1) ? kq_sys_crctable[128] : 0);
    return r;
}

constexpr uint64_t crcmultiplier(int bits) { return uint64_t{crcxpower(bits - 1)} << 32; }

// Multiplies a block by x^bits modulo P (congruent, not reduced): the first half stands for its
// polynomial times x^64.
struct tcrcfold {
    uint64_t first;
    uint64_t second;
};

constexpr tcrcfold crcfold(int bits) { return {crcmultiplier(bits + 64), crcmultiplier(bits)}; }

constexpr tcrcfold kFold128 = crcfold(128), kFold256 = crcfold(256), kFold384 = crcfold(384),
                   kFold512 = crcfold(512);
// The block's CRC is block times x^32 mod P: its first half moves by x^96, then the 32 bits
// left above x^64 by x^64.
constexpr uint64_t kReduce96 = crcmultiplier(96), kReduce64 = crcmultiplier(64);
// The last 32 bits reduce by Barrett's method, through P with its x^32 term and the quotient of
// x^64 by P, both over 33 bits in the register's order.
constexpr uint64_t crcreflect33(uint64_t bits)
{
    uint64_t reflected = 0;
    for (int i = 0; i < 33; ++i) reflected |= ((bits >> i) & 1) << (32 - i);
    return reflected;
}

constexpr uint64_t kBarrettPolynomial = (uint64_t{kq_sys_crctable[128]} << 1) | 1;

constexpr uint64_t crcbarrettquotient()
{
    const uint64_t p = crcreflect33(kBarrettPolynomial);  // bit k for x^k
    uint64_t quotient = uint64_t{1} << 32;
    uint64_t remainder = (p ^ (uint64_t{1} << 32)) << 32;  // x^64 less x^32 P
    for (int i = 63; i >= 32; --i) {
        if ((remainder >> i) & 1) {
            remainder ^= p << (i - 32);
            quotient |= uint64_t{1} << (i - 32);
        }
    }
    return crcreflect33(quotient);
}

constexpr uint64_t kBarrettQuotient = crcbarrettquotient();
// The four blocks of a 64-byte record move straight to their places times x^32.
constexpr tcrcfold kRecord[4] = {crcfold(32 + 3 * 128), crcfold(32 + 2 * 128), crcfold(32 + 128), crcfold(32)};

#define KQ_CRC_TARGET __attribute__((target("pclmul"), always_inline)) inline

KQ_CRC_TARGET __m128i crcmultiply(__m128i block, uint64_t first, uint64_t second)
{
    const __m128i constants = _mm_set_epi64x(static_cast<long long>(second), static_cast<long long>(first));
    return _mm_xor_si128(_mm_clmulepi64_si128(block, constants, 0x00), _mm_clmulepi64_si128(block, constants, 0x11));
}

KQ_CRC_TARGET __m128i crcfoldblock(__m128i block, tcrcfold fold) { return crcmultiply(block, fold.first, fold.second); }

// The first half alone.
KQ_CRC_TARGET __m128i crcmultiplyfirst(__m128i block, uint64_t first)
{
    return _mm_clmulepi64_si128(block, _mm_cvtsi64_si128(static_cast<long long>(first)), 0x00);
}

KQ_CRC_TARGET __m128i crcload(const uint8_t* bytes) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)); }

// The same in two 8-byte reads: a record may just have been written field by field, word by word,
// and reads of the same width take the words straight from those writes.
KQ_CRC_TARGET __m128i crcloadwords(const uint8_t* bytes)
{
    return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes)),
                              _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes + 8)));
}

// The CRC of a polynomial below x^96 (bits 32 to 127 of the block): the 32 bits above x^64 fold
// below it, then the upper word's quotient by P comes from one product with x^64 / P, and that
// quotient times P is taken away.
KQ_CRC_TARGET uint32_t crcfinish(__m128i folded)
{
    const __m128i reduced = _mm_xor_si128(folded, crcmultiplyfirst(folded, kReduce64));
    const __m128i bits = _mm_unpackhi_epi64(reduced, _mm_setzero_si128());
    const __m128i upper = _mm_set_epi32(0, 0, 0, -1);
    const __m128i quotient = _mm_and_si128(crcmultiplyfirst(_mm_and_si128(bits, upper), kBarrettQuotient), upper);
    const __m128i remainder = _mm_xor_si128(bits, crcmultiplyfirst(quotient, kBarrettPolynomial));
    return static_cast<uint32_t>(static_cast<uint64_t>(_mm_cvtsi128_si64(remainder)) >> 32);
}

// The CRC of the block's sixteen bytes from 0: the first half folds onto the second one moved by
// x^32.
KQ_CRC_TARGET uint32_t crcreduce(__m128i block)
{
    const __m128i second = _mm_srli_si128(_mm_unpackhi_epi64(_mm_setzero_si128(), block), 4);
    return crcfinish(_mm_xor_si128(crcmultiplyfirst(block, kReduce96), second));
}

__attribute__((target("pclmul"))) uint32_t crcfoldedrecord(const uint8_t* bytes)
{
    __m128i sum = crcfoldblock(crcloadwords(bytes), kRecord[0]);
    for (int k = 1; k < 4; ++k) sum = _mm_xor_si128(sum, crcfoldblock(crcloadwords(bytes + 16 * k), kRecord[k]));
    return crcfinish(sum);
}

// A record's CRC with two blocks side by side in each 256-bit register, every multiplier in the
// lane of the half it moves: half the multiplications.
#define KQ_CRC_WIDETARGET __attribute__((target("avx2,vpclmulqdq,pclmul")))

KQ_CRC_WIDETARGET __m256i crcwidefold(const uint8_t* bytes, tcrcfold lower, tcrcfold upper)
{
    const __m256i block = _mm256_set_m128i(crcloadwords(bytes + 16), crcloadwords(bytes));
    const __m256i constants =
        _mm256_setr_epi64x(static_cast<long long>(lower.first), static_cast<long long>(lower.second),
                           static_cast<long long>(upper.first), static_cast<long long>(upper.second));
    return _mm256_xor_si256(_mm256_clmulepi64_epi128(block, constants, 0x00),
                            _mm256_clmulepi64_epi128(block, constants, 0x11));
}

KQ_CRC_WIDETARGET uint32_t crcwiderecord(const uint8_t* bytes)
{
    const __m256i sum =
        _mm256_xor_si256(crcwidefold(bytes, kRecord[0], kRecord[1]), crcwidefold(bytes + 32, kRecord[2], kRecord[3]));
    return crcfinish(_mm_xor_si128(_mm256_castsi256_si128(sum), _mm256_extracti128_si256(sum, 1)));
}

// At least 64 bytes: four blocks run side by side, then fold into one.
__attribute__((target("pclmul"))) uint32_t crcfolded(uint32_t crc, const uint8_t* bytes, int n)
{
    __m128i lane[4];
    for (int k = 0; k < 4; ++k) lane[k] = crcload(bytes + 16 * k);
    lane[0] = _mm_xor_si128(lane[0], _mm_cvtsi32_si128(static_cast<int>(crc)));
    for (bytes += 64, n -= 64; n >= 64; bytes += 64, n -= 64)
        for (int k = 0; k < 4; ++k) lane[k] = _mm_xor_si128(crcfoldblock(lane[k], kFold512), crcload(bytes + 16 * k));
    __m128i block = _mm_xor_si128(_mm_xor_si128(crcfoldblock(lane[0], kFold384), crcfoldblock(lane[1], kFold256)),
                                  _mm_xor_si128(crcfoldblock(lane[2], kFold128), lane[3]));
    for (; n >= 16; bytes += 16, n -= 16) block = _mm_xor_si128(crcfoldblock(block, kFold128), crcload(bytes));
    return crctable(crcreduce(block), bytes, n);
}

// One word of a record alone: it moves to its place times x^32 as in the record's CRC.
__attribute__((target("pclmul"))) uint32_t crcfoldedword(int word, uint64_t value)
{
    const tcrcfold& fold = kRecord[word / 2];
    return crcfinish(crcmultiplyfirst(_mm_cvtsi64_si128(static_cast<long long>(value)), word % 2 ? fold.second : fold.first));
}

#endif

}  // namespace

constexpr kq_tdspcrclinks kq_dsp_crclinks = makecrclinks();

int kq_dsp_getcrc(const void* data, int n)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
#if defined(__x86_64__)
    if (n >= 64 && hostcpu_uses(HOSTCPU_PCLMUL)) return static_cast<int>(crcfolded(0, bytes, n));
#endif
    return n > 0 ? static_cast<int>(crctable(0, bytes, n)) : 0;
}

int kq_dsp_getcrc64(const void* record)
{
    const auto* bytes = static_cast<const uint8_t*>(record);
#if defined(__x86_64__)
    if (hostcpu_uses(HOSTCPU_VPCLMUL)) return static_cast<int>(crcwiderecord(bytes));
    if (hostcpu_uses(HOSTCPU_PCLMUL)) return static_cast<int>(crcfoldedrecord(bytes));
#endif
    return static_cast<int>(crctable(0, bytes, 64));
}

int kq_dsp_getcrc64changewide(int word, uint64_t change)
{
#if defined(__x86_64__)
    if (hostcpu_uses(HOSTCPU_PCLMUL)) return static_cast<int>(crcfoldedword(word, change));
#endif
    uint8_t record[64] = {};
    for (int i = 0; i < 8; ++i) record[8 * word + i] = static_cast<uint8_t>(change >> (8 * i));
    return static_cast<int>(crctable(0, record, 64));
}
