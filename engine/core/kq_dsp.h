// Memory fill, move and CRC: the engine's raw memory primitives.
#pragma once

#include <cstdint>
#include <cstring>

#include "engine/kernel/kq_plugin.h"

struct kq_tgel;

// The platform's fill and move, asked only while a hook for them is registered; true when it took
// the work.
bool kq_dsp_driverfill(void* destination, int value, int n);
bool kq_dsp_drivermove(const void* source, void* destination, int n);

// Whether the platform's hook of a fill or move is registered. The slot is loaded into a register
// and tested there: read as a plain pointer, it became a compare of memory with zero, which the
// processor neither fuses with its load nor with the branch (three micro-operations against two):
// in a run of fills or moves of 32 to 256 bytes that one more cost them 2-7% of their speed.
inline bool kq_dsp_hooked(kq_tpluginhook hook)
{
    return __atomic_load_n(&ptr_tplugin->hook[hook], __ATOMIC_RELAXED) != nullptr;
}

// Fills and moves of up to 64 bytes stay inline, as the pieces of 16 bytes (8, 4 and 1 below 16
// bytes) that cover the range from both ends and may overlap in its middle. A move reads all its
// pieces before it writes any, so that it copies overlapping ranges truly. Longer ranges go to the
// library, whose code uses the host's widest vectors: in 16-byte pieces a fill or move of 65 to
// 128 bytes takes eight stores where the library takes two to four, and runs at 0.5 to 0.6 of its
// speed.
constexpr int KQ_DSP_SMALL = 64;

// A piece of W bytes is a word or a vector, so that the pieces of a move stay in registers.
using kq_tdspvector = uint8_t __attribute__((vector_size(16)));
template <int W> struct kq_tdspword;
template <> struct kq_tdspword<4> { using type = uint32_t; };
template <> struct kq_tdspword<8> { using type = uint64_t; };
template <> struct kq_tdspword<16> { using type = kq_tdspvector; };
template <int W> using kq_tdsppiece = typename kq_tdspword<W>::type;

template <int W> inline kq_tdsppiece<W> kq_dsp_load(const uint8_t* at)
{
    kq_tdsppiece<W> piece;
    std::memcpy(&piece, at, W);
    return piece;
}

template <int W> inline void kq_dsp_store(uint8_t* at, const kq_tdsppiece<W>& piece) { std::memcpy(at, &piece, W); }

// Pieces of W bytes at the K first and the K last places of a range of n bytes, with W * K <= n.
template <int W, int K> inline void kq_dsp_moveends(const uint8_t* s, uint8_t* d, int n)
{
    kq_tdsppiece<W> first[K], last[K];
#pragma GCC unroll 4
    for (int k = 0; k < K; ++k) {
        first[k] = kq_dsp_load<W>(s + W * k);
        last[k] = kq_dsp_load<W>(s + n - W * (K - k));
    }
#pragma GCC unroll 4
    for (int k = 0; k < K; ++k) {
        kq_dsp_store<W>(d + W * k, first[k]);
        kq_dsp_store<W>(d + n - W * (K - k), last[k]);
    }
}

// The sizes are split from the largest down, so that the longer pieces meet fewer tests.
inline void kq_dsp_movesmall(const uint8_t* s, uint8_t* d, int n)
{
    if (n > 16) {
        if (n > 32) kq_dsp_moveends<16, 2>(s, d, n);
        else kq_dsp_moveends<16, 1>(s, d, n);
    } else if (n >= 8) {
        kq_dsp_moveends<8, 1>(s, d, n);
    } else if (n >= 4) {
        kq_dsp_moveends<4, 1>(s, d, n);
    } else {
        const uint8_t first = s[0], middle = s[n / 2], last = s[n - 1];
        d[0] = first;
        d[n / 2] = middle;
        d[n - 1] = last;
    }
}

// W bytes of one value, built in a register: a pattern read back from memory cost every fill a
// store and a load.
template <int W> inline kq_tdsppiece<W> kq_dsp_pattern(uint8_t value)
{
    if constexpr (W == 16) return kq_tdspvector{} + value;
    else return static_cast<kq_tdsppiece<W>>(value * static_cast<kq_tdsppiece<W>>(0x0101010101010101ull));
}

template <int W, int K> inline void kq_dsp_fillends(uint8_t* d, uint8_t value, int n)
{
    const kq_tdsppiece<W> piece = kq_dsp_pattern<W>(value);
#pragma GCC unroll 4
    for (int k = 0; k < K; ++k) {
        kq_dsp_store<W>(d + W * k, piece);
        kq_dsp_store<W>(d + n - W * (K - k), piece);
    }
}

inline void kq_dsp_fillsmall(uint8_t* d, uint8_t value, int n)
{
    if (n > 32) {
        kq_dsp_fillends<16, 2>(d, value, n);
    } else if (n > 16) {
        kq_dsp_fillends<16, 1>(d, value, n);
    } else if (n >= 8) {
        kq_dsp_fillends<8, 1>(d, value, n);
    } else if (n >= 4) {
        kq_dsp_fillends<4, 1>(d, value, n);
    } else {
        d[0] = d[n / 2] = d[n - 1] = value;
    }
}

// Sets n bytes to the low byte of value; n <= 0 does nothing. The platform may take the work
// over; otherwise small fills are done inline and larger ones by the host's memset.
inline void kq_dsp_fill(void* destination, int value, int n)
{
    // Without a hook a large fill meets two tests before the library call.
    if (kq_dsp_hooked(kq_hook_driver_dspfillcb) && n > 0 && kq_dsp_driverfill(destination, value, n)) return;
    if (n > KQ_DSP_SMALL) std::memset(destination, value & 255, static_cast<size_t>(n));
    else if (n > 0) kq_dsp_fillsmall(static_cast<uint8_t*>(destination), static_cast<uint8_t>(value), n);
}

void kq_dsp_fill64(void* destination, int value, int n);

// Copies n bytes; the source comes first. Overlapping ranges are safe when the destination lies
// below the source. The platform may take the work over; otherwise small moves are done inline
// and larger ones by the host's memmove: for every range the forward copy defines (no overlap, or
// the destination below the source) the result is the same, and a destination above an
// overlapping source gets a true copy instead of a smeared one.
inline void kq_dsp_move(const void* source, void* destination, int n)
{
    // Without a hook a large move meets two tests before the library call.
    if (kq_dsp_hooked(kq_hook_driver_dspmovecb) && n > 0 && kq_dsp_drivermove(source, destination, n)) return;
    if (n > KQ_DSP_SMALL)
        std::memmove(destination, source, static_cast<size_t>(n));
    else if (n > 0)
        kq_dsp_movesmall(static_cast<const uint8_t*>(source), static_cast<uint8_t*>(destination), n);
}
// Forward copies by bytes, 16-bit words and 32-bit words (each falls back to the narrower one
// when the alignments of the two addresses do not allow its width).
void kq_dsp_move8(const void* source, void* destination, int n);
void kq_dsp_move16(const void* source, void* destination, int n);
void kq_dsp_move32(const void* source, void* destination, int n);
// CRC-32 step of the system services over n bytes, from 0 and without a final inversion.
int kq_dsp_getcrc(const void* data, int n);
// The same over a record of 64 bytes (eight 8-byte words), such as a heap block header.
int kq_dsp_getcrc64(const void* record);
// For the first four words of such a record (where the links of records such as heap headers lie)
// and the four low bytes of each: what a byte there adds to the record's CRC, that is the byte
// followed by the rest of the record's 64 bytes as zeros.
constexpr int KQ_DSP_CRCLINKWORDS = 4;
struct kq_tdspcrclinks {
    uint32_t byte[KQ_DSP_CRCLINKWORDS][4][256];
};
extern const kq_tdspcrclinks kq_dsp_crclinks;
int kq_dsp_getcrc64changewide(int word, uint64_t change);
// What that CRC changes by (XOR) when 8-byte word `word` (0 to 7, little-endian) of the record
// changes by XOR `change`: the CRC is linear, so one word's change is folded in without reading
// the rest of the record. Two links of one heap or arena differ in their low half only, most of
// the time: those changes take four table reads, inline.
inline int kq_dsp_getcrc64change(int word, uint64_t change)
{
    if (word >= KQ_DSP_CRCLINKWORDS || (change >> 32) != 0) return kq_dsp_getcrc64changewide(word, change);
    const auto& t = kq_dsp_crclinks.byte[word];
    return static_cast<int>(t[0][change & 255] ^ t[1][(change >> 8) & 255] ^ t[2][(change >> 16) & 255] ^
                            t[3][(change >> 24) & 255]);
}

// Registers the module's script bindings into the program.
int kq_dsp_ginstall(kq_tgel* gel);

class kq_dsp {
public:
    static void fill(void* destination, int value, int n) { kq_dsp_fill(destination, value, n); }
    static void move(const void* source, void* destination, int n) { kq_dsp_move(source, destination, n); }
    static int getcrc(const void* data, int n) { return kq_dsp_getcrc(data, n); }
};
