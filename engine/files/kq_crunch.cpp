// Compression methods 0 to 3 and the two entry points; the Huffman methods live in kq_crunch_huffman.cpp.
#include "engine/files/kq_crunch.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/core/kq_mem.h"
#include "engine/core/kq_types.h"
#include "engine/files/kq_crunch_internal.h"

namespace {

constexpr int KQ_CRUNCH_MAXLITERAL = 128;
constexpr int KQ_CRUNCH_MAXRUN = 128;
constexpr int KQ_CRUNCH_MAXMATCH = 64;
constexpr int KQ_CRUNCH_WINDOW = 65536;
constexpr int KQ_CRUNCH_NEARDISTANCE = 256;
// Candidates examined in each direction of one match search, so that inputs with many equal byte
// pairs and no long match cost a bounded time per byte.
constexpr int KQ_CRUNCH_MAXCANDIDATE = 1024;

uint8_t* crunch_bytes(void* pointer)
{
    return static_cast<uint8_t*>(pointer);
}

// Advances both pointers once a decoder succeeded.
int crunch_advance(void** source, int consumed, void** destination, int n)
{
    *source = crunch_bytes(*source) + consumed;
    *destination = crunch_bytes(*destination) + n;
    return 0;
}

int32_t* crunch_allocpositions(int count, int32_t line)
{
    return static_cast<int32_t*>(kq_crunch_allocwork(count * int64_t(sizeof(int32_t)), line));
}

// ---- method 1, run-length

int crunch_measurerun(const uint8_t* source, int at, int n)
{
    int limit = std::min(KQ_CRUNCH_MAXRUN, n - at);
    int length = 1;
    while (length < limit && source[at + length] == source[at]) length++;
    return length;
}

bool crunch_takerun(int run, int literals)
{
    return literals < 125 ? run > 2 : run > 1;
}

// ---- method 3, LZ

// Candidates sharing more than two bytes with the position searched are also found among the
// positions of a ladder of longer prefixes (4 and 8 bytes, by hash): once a search has a match of
// a rung's length it only needs the candidates of that rung, and walks them instead.
constexpr int KQ_CRUNCH_NBRUNG = 2;
constexpr int KQ_CRUNCH_RUNG[KQ_CRUNCH_NBRUNG] = {4, 8};
// Candidates walked among the key's before a search climbs the ladder: a search that ends sooner
// never builds it.
constexpr int KQ_CRUNCH_PLAINWALK = 64;
// A search whose match is this long by then has candidates alike over far more than the top rung
// (repeated lines of code): their rungs hold most of its candidates, and it stays on the key's.
constexpr int KQ_CRUNCH_CLIMBBELOW = 16;
constexpr int KQ_CRUNCH_NBGROUP = 65536;

// Positions grouped by a 16-bit value, each group in increasing order: walking a value's
// positions reads consecutive entries, and a position's slot ranks it in its group.
struct kq_tcrunchgroups {
    int32_t* start;    // per value, the slot of its first position; one more entry ends the last
    int32_t* oldest;   // per value, the slot of its first position still inside the window
    int32_t* searched; // per value, the slot of its first position at or after the last searched
    int32_t* position; // per slot
    int32_t* slot;     // per position, if kept
};

struct kq_tcrunchlzindex {
    kq_tcrunchgroups keys;                   // by the first two bytes
    kq_tcrunchgroups rung[KQ_CRUNCH_NBRUNG]; // by a hash of a rung's first bytes
    bool ladderbuilt;
    // Per position, the previous one of the same hash of the first KQ_CRUNCH_MAXMATCH bytes: a
    // search meets full-length matches there instead of among the key's candidates, often
    // hundreds, up to one.
    int32_t* fullprevious;
    bool fullbuilt;
    int fullwalked; // candidates passed by the walks for full-length matches before it is built
};

struct kq_tcrunchmatch {
    int length;
    int distance;
};

int crunch_lzkey(const uint8_t* source, int at)
{
    return kq_be_get16(source + at);
}

void crunch_allocgroups(kq_tcrunchgroups* groups, int total, bool slots)
{
    groups->start = crunch_allocpositions(KQ_CRUNCH_NBGROUP + 1, __LINE__);
    groups->oldest = crunch_allocpositions(KQ_CRUNCH_NBGROUP, __LINE__);
    groups->searched = crunch_allocpositions(KQ_CRUNCH_NBGROUP, __LINE__);
    groups->position = crunch_allocpositions(total, __LINE__);
    groups->slot = slots ? crunch_allocpositions(total, __LINE__) : nullptr;
}

void crunch_freegroups(kq_tcrunchgroups* groups)
{
    if (groups->slot != nullptr) kq_crunch_freework(groups->slot, __LINE__);
    kq_crunch_freework(groups->position, __LINE__);
    kq_crunch_freework(groups->searched, __LINE__);
    kq_crunch_freework(groups->oldest, __LINE__);
    kq_crunch_freework(groups->start, __LINE__);
}

// The two passes of a grouping keep the counter of the value met last in a register until another
// value comes: counted in memory position by position, each step of a run of one value (zeros,
// indentation) waited on the previous one's store to the same counter.

// Adds to counts[v] the number of positions 0 to count - 1 (at least one) of each value v.
template <class Value> void crunch_countvalues(int32_t* counts, int count, Value value)
{
    int last = value(0);
    int run = 0;
    for (int p = 0; p < count; p++) {
        const int v = value(p);
        if (v != last) {
            counts[last] += run;
            run = 0;
            last = v;
        }
        run++;
    }
    counts[last] += run;
}

// Stores each position at its value's next slot (and the slot per position, when kept).
template <class Value>
void crunch_placepositions(int32_t* next, int32_t* position, int32_t* slots, int count, Value value)
{
    int last = value(0);
    int slot = next[last];
    for (int p = 0; p < count; p++) {
        const int v = value(p);
        if (v != last) {
            next[last] = slot;
            slot = next[v];
            last = v;
        }
        position[slot] = p;
        if (slots != nullptr) slots[p] = slot;
        slot++;
    }
    next[last] = slot;
}

// Groups positions 0 to count - 1 by their values, in two passes: a count, then each position
// stored after those of smaller values and the earlier ones of its own. The arrays are held in
// locals: a store to one of them could otherwise change the record's pointers, reloaded each time.
template <class Value> void crunch_group(kq_tcrunchgroups* groups, int count, Value value)
{
    int32_t* const start = groups->start;
    int32_t* const next = groups->oldest;
    int32_t* const position = groups->position;
    int32_t* const slots = groups->slot;
    std::fill_n(start, KQ_CRUNCH_NBGROUP + 1, 0);
    if (count > 0) crunch_countvalues(start + 1, count, value);
    for (int v = 0; v < KQ_CRUNCH_NBGROUP; v++) start[v + 1] += start[v];
    std::copy_n(start, KQ_CRUNCH_NBGROUP, next);
    if (count > 0) crunch_placepositions(next, position, slots, count, value);
    std::copy_n(start, KQ_CRUNCH_NBGROUP, groups->oldest);
    std::copy_n(start, KQ_CRUNCH_NBGROUP, groups->searched);
}

// The slot of the group's first position at or after lowest; lowest only grows from one call to
// the next, so each group's positions before the window are passed once.
int crunch_oldest(kq_tcrunchgroups* groups, int value, int lowest)
{
    int slot = groups->oldest[value];
    while (slot < groups->start[value + 1] && groups->position[slot] < lowest) slot++;
    groups->oldest[value] = slot;
    return slot;
}

// The slot of the group's first position at or after i, which is one of its positions; the
// searches come in increasing order, so each group's positions are passed once.
int crunch_searched(kq_tcrunchgroups* groups, int value, int i)
{
    int slot = groups->searched[value];
    while (groups->position[slot] < i) slot++;
    groups->searched[value] = slot;
    return slot;
}

void crunch_lzbuildindex(const uint8_t* source, int total, kq_tcrunchlzindex* index)
{
    crunch_group(&index->keys, total - 1, [source](int p) { return crunch_lzkey(source, p); });
    index->ladderbuilt = false;
    index->fullbuilt = false;
    index->fullwalked = 0;
}

// Whether a candidate of the position searched is among the KQ_CRUNCH_MAXCANDIDATE nearest ones
// of its key (the candidates of a backward walk).
bool crunch_lznear(const kq_tcrunchlzindex* index, int i, int candidate)
{
    return index->keys.slot[i] - index->keys.slot[candidate] <= KQ_CRUNCH_MAXCANDIDATE;
}

// ---- the ladder

// A 16-bit hash of the rung's first bytes at a position.
int crunch_runghash(const uint8_t* at, int rung)
{
    if (rung == 0) return static_cast<int>((kq_le_get32(at) * 2654435761u) >> 16);
    uint64_t hash = 0;
    for (int word = 0; word < KQ_CRUNCH_RUNG[rung] / 8; word++) {
        uint64_t bytes;
        std::memcpy(&bytes, at + 8 * word, 8);
        hash = (hash ^ bytes) * 0x9E3779B97F4A7C15u;
    }
    return static_cast<int>(hash >> 48);
}

void crunch_buildladder(const uint8_t* source, int total, kq_tcrunchlzindex* index)
{
    for (int rung = 0; rung < KQ_CRUNCH_NBRUNG; rung++) {
        const int count = std::max(total - KQ_CRUNCH_RUNG[rung] + 1, 0);
        crunch_allocgroups(&index->rung[rung], count, false);
        crunch_group(&index->rung[rung], count, [source, rung](int p) { return crunch_runghash(source + p, rung); });
    }
    index->ladderbuilt = true;
}

// The highest rung a match of that length may climb to, or -1 below the first.
int crunch_rungof(int length)
{
    int rung = -1;
    while (rung + 1 < KQ_CRUNCH_NBRUNG && KQ_CRUNCH_RUNG[rung + 1] <= length) rung++;
    return rung;
}

// Bytes equal at a and b, at most limit. Comparing forward from an earlier candidate gives what a
// copy from that distance would produce, overlapping copies included.
int crunch_lzmatchlength(const uint8_t* a, const uint8_t* b, int limit)
{
    int length = 0;
    while (length + 8 <= limit) {
        uint64_t x;
        uint64_t y;
        std::memcpy(&x, a + length, 8);
        std::memcpy(&y, b + length, 8);
        if (x != y) return length + __builtin_ctzll(x ^ y) / 8;
        length += 8;
    }
    while (length < limit && a[length] == b[length]) length++;
    return length;
}

// ---- full-length matches

// Chains the positions by a hash of their first KQ_CRUNCH_MAXMATCH bytes: the sum of the bytes
// times powers of an odd factor, the earlier bytes the higher powers, rolled one byte at a time.
void crunch_lzbuildfull(const uint8_t* source, int total, kq_tcrunchlzindex* index)
{
    constexpr uint64_t factor = 0x100000001B3u;
    uint64_t top = 1; // factor to the power KQ_CRUNCH_MAXMATCH - 1
    uint64_t hash = source[0];
    for (int k = 1; k < KQ_CRUNCH_MAXMATCH; k++) {
        top *= factor;
        hash = hash * factor + source[k];
    }
    const int count = total - KQ_CRUNCH_MAXMATCH + 1;
    int32_t* const newest = crunch_allocpositions(KQ_CRUNCH_NBGROUP, __LINE__);
    int32_t* const previous = crunch_allocpositions(count, __LINE__);
    std::fill_n(newest, KQ_CRUNCH_NBGROUP, -1);
    for (int p = 0;; p++) {
        const int bucket = static_cast<int>((hash * 0x9E3779B97F4A7C15u) >> 48);
        previous[p] = newest[bucket];
        newest[bucket] = p;
        if (p + 1 == count) break;
        hash = (hash - source[p] * top) * factor + source[p + KQ_CRUNCH_MAXMATCH];
    }
    kq_crunch_freework(newest, __LINE__);
    index->fullprevious = previous;
    index->fullbuilt = true;
}

bool crunch_lzsame(const uint8_t* source, int a, int b)
{
    return std::memcmp(source + a, source + b, KQ_CRUNCH_MAXMATCH) == 0;
}

// The nearest full-length match of i among its key's nearest candidates, or none.
kq_tcrunchmatch crunch_lzfullnearest(const uint8_t* source, int i, int lowest, const kq_tcrunchlzindex* index)
{
    for (int candidate = index->fullprevious[i]; candidate >= lowest; candidate = index->fullprevious[candidate]) {
        if (!crunch_lzsame(source, i, candidate)) continue;
        if (!crunch_lznear(index, i, candidate)) break;
        return {KQ_CRUNCH_MAXMATCH, i - candidate};
    }
    return {0, 0};
}

// The farthest full-length match of i in the window, down the hash's chain from the nearest one;
// -1 if the chain has more than KQ_CRUNCH_MAXCANDIDATE positions in the window.
int crunch_lzfullfarthest(const uint8_t* source, int i, int lowest, int nearest, const kq_tcrunchlzindex* index)
{
    int farthest = nearest;
    int walked = 0;
    for (int candidate = index->fullprevious[nearest]; candidate >= lowest; candidate = index->fullprevious[candidate]) {
        if (++walked > KQ_CRUNCH_MAXCANDIDATE) return -1;
        if (crunch_lzsame(source, i, candidate)) farthest = candidate;
    }
    return farthest;
}

// A full-length match is taken from the farthest candidate having one among the oldest
// KQ_CRUNCH_MAXCANDIDATE of the key's candidates in the window (up to the nearest's, found). It
// is the farthest of the window's if that one is among them, none otherwise. Until the hash of
// full-length matches is built, and where its chain is long, the key's candidates are walked in
// order; the hash is built once these walks have passed more candidates than a sixteenth of the
// input.
kq_tcrunchmatch crunch_lzfarthest(const uint8_t* source, int total, int i, int lowest, kq_tcrunchmatch nearest,
                                  kq_tcrunchlzindex* index)
{
    const int oldest = crunch_oldest(&index->keys, crunch_lzkey(source, i), lowest);
    const int farthest = index->fullbuilt ? crunch_lzfullfarthest(source, i, lowest, i - nearest.distance, index) : -1;
    if (farthest >= 0) {
        if (index->keys.slot[farthest] - oldest >= KQ_CRUNCH_MAXCANDIDATE) return nearest;
        return {KQ_CRUNCH_MAXMATCH, i - farthest};
    }
    const int last = oldest + KQ_CRUNCH_MAXCANDIDATE;
    for (int slot = oldest; slot < last; slot++) {
        const int candidate = index->keys.position[slot];
        if (candidate >= i - nearest.distance) break;
        index->fullwalked++;
        if (crunch_lzsame(source, i, candidate)) return {KQ_CRUNCH_MAXMATCH, i - candidate};
    }
    if (!index->fullbuilt && index->fullwalked > total / 16) crunch_lzbuildfull(source, total, index);
    return nearest;
}

// The slot of the last position before below in the rung's group of i, and the group's first.
int crunch_rungslot(kq_tcrunchlzindex* index, int rung, const uint8_t* source, int i, int below, int* first)
{
    kq_tcrunchgroups* group = &index->rung[rung];
    const int hash = crunch_runghash(source + i, rung);
    *first = group->start[hash];
    int32_t* at = group->position + crunch_searched(group, hash, i);
    return static_cast<int>(std::lower_bound(group->position + *first, at, below) - group->position) - 1;
}

// Goes on with a search at i that has a match of at least the first rung's length, through the
// ladder: each candidate of the key's that may still be longer shares the match's rung with i, so
// the rung's positions before the farthest candidate examined hold it. Returns the longest,
// nearest match among the candidates the search may examine: down to lowest, and at most
// KQ_CRUNCH_MAXCANDIDATE of the key's.
kq_tcrunchmatch crunch_lzclimb(const uint8_t* source, int total, int i, int lowest, int limit, int below,
                               kq_tcrunchmatch best, kq_tcrunchlzindex* index)
{
    if (!index->ladderbuilt) crunch_buildladder(source, total, index);
    const int key = crunch_lzkey(source, i);
    int rung = crunch_rungof(best.length);
    const kq_tcrunchgroups* group = &index->rung[rung];
    int first = 0;
    int slot = crunch_rungslot(index, rung, source, i, below, &first);
    for (; slot >= first; slot--) {
        const int candidate = group->position[slot];
        if (candidate < lowest) break;
        // A position of another key shares the rung's hash only: it is passed over. The key's
        // positions come nearest first, the first one too far ends the search.
        if (crunch_lzkey(source, candidate) != key) continue;
        if (!crunch_lznear(index, i, candidate)) break;
        if (source[candidate + best.length] == source[i + best.length]) {
            int length = crunch_lzmatchlength(source + i, source + candidate, limit);
            if (length > best.length) {
                best = {length, i - candidate};
                if (length == limit) break;
                if (crunch_rungof(length) != rung) {
                    rung = crunch_rungof(length);
                    group = &index->rung[rung];
                    slot = crunch_rungslot(index, rung, source, i, candidate, &first) + 1;
                }
            }
        }
    }
    return best;
}

// The match at i is the longest among the candidates of its key in the window, the nearest of
// equal lengths, except that a full-length match is taken from the farthest candidate having one.
// Walking from the nearest candidate finds the longest and nearest and may stop as soon as nothing
// farther can be longer; a full-length match is then looked for again from the farthest candidate.
// Each walk examines at most KQ_CRUNCH_MAXCANDIDATE candidates; only positions with more candidates
// than that in their window may get another match than the unbounded search would give.
kq_tcrunchmatch crunch_lzfindmatch(const uint8_t* source, int total, int i, kq_tcrunchlzindex* index)
{
    int lowest = i - std::min(KQ_CRUNCH_WINDOW, i);
    int limit = std::min(KQ_CRUNCH_MAXMATCH, total - i);
    if (limit == KQ_CRUNCH_MAXMATCH && index->fullbuilt) {
        kq_tcrunchmatch nearest = crunch_lzfullnearest(source, i, lowest, index);
        if (nearest.length != 0) return crunch_lzfarthest(source, total, i, lowest, nearest, index);
    }
    kq_tcrunchmatch best = {0, 0};
    const kq_tcrunchgroups* keys = &index->keys;
    const int at = keys->slot[i];
    const int last = std::max(keys->start[crunch_lzkey(source, i)], at - KQ_CRUNCH_MAXCANDIDATE);
    for (int slot = at - 1; slot >= last; slot--) {
        const int candidate = keys->position[slot];
        if (candidate < lowest) break;
        if (slot == at - 1 - KQ_CRUNCH_PLAINWALK && best.length >= KQ_CRUNCH_RUNG[0] && best.length < KQ_CRUNCH_CLIMBBELOW) {
            best = crunch_lzclimb(source, total, i, lowest, limit, candidate + 1, best, index);
            break;
        }
        // A candidate that differs at the best length so far cannot be longer: skip its comparison.
        if (source[candidate + best.length] == source[i + best.length]) {
            int length = crunch_lzmatchlength(source + i, source + candidate, limit);
            if (length > best.length) best = {length, i - candidate};
            if (length == limit) break;
        }
    }
    if (best.length != KQ_CRUNCH_MAXMATCH) return best;
    return crunch_lzfarthest(source, total, i, lowest, best, index);
}

bool crunch_lztake(kq_tcrunchmatch match, int literals)
{
    if (match.distance <= KQ_CRUNCH_NEARDISTANCE) return literals < 124 ? match.length > 2 : match.length > 1;
    return literals < 125 ? match.length > 3 : match.length > 2;
}

int crunch_lzemit(const uint8_t* literals, int nbliteral, kq_tcrunchmatch match, uint8_t* out)
{
    int written = 0;
    if (nbliteral != 0) {
        out[written++] = static_cast<uint8_t>(nbliteral - 1);
        std::memcpy(out + written, literals, static_cast<size_t>(nbliteral));
        written += nbliteral;
    }
    if (match.length != 0) {
        int distance = match.distance - 1;
        if (match.distance <= KQ_CRUNCH_NEARDISTANCE) {
            out[written++] = static_cast<uint8_t>(0xC0 | (match.length - 1));
        } else {
            out[written++] = static_cast<uint8_t>(0x80 | (match.length - 1));
            out[written++] = static_cast<uint8_t>(distance >> 8);
        }
        out[written++] = static_cast<uint8_t>(distance);
    }
    return written;
}

void crunch_lzpack(const uint8_t* source, int total, int history, kq_tcrunchlzindex* index, uint8_t* out,
                   int* size)
{
    int written = 0;
    int p = history;
    while (p < total) {
        int nbliteral = 0;
        kq_tcrunchmatch match = {0, 0};
        for (;;) {
            int i = p + nbliteral;
            if (i >= total) break;
            if (i != 0 && i != total - 1) {
                kq_tcrunchmatch found = crunch_lzfindmatch(source, total, i, index);
                if (crunch_lztake(found, nbliteral)) {
                    match = found;
                    break;
                }
            }
            if (++nbliteral == KQ_CRUNCH_MAXLITERAL) break;
        }
        written += crunch_lzemit(source + p, nbliteral, match, out + written);
        p += nbliteral + match.length;
    }
    *size = written;
}

} // namespace

void* kq_crunch_allocwork(int64_t size, int32_t line)
{
    return kq_mem_allocdebug(static_cast<uint32_t>(size), kq_crunchsource, line);
}

void kq_crunch_freework(void* block, int32_t line)
{
    kq_mem_deallocdebug(block, kq_crunchsource, line);
}

int kq_crunch_getsize(int n)
{
    return 2 * n + 65536;
}

int kq_crunch_getunpackedbound(int packedsize, int method)
{
    // Bytes produced per packed byte at best: method 1 a 128-byte run from 2 bytes, method 3 a
    // 64-byte match from 2 bytes, method 4 a byte per bit, method 5 a 64-byte match from 2 bits,
    // method 2 a method-1 stream of 8 bytes per packed byte.
    static constexpr int64_t ratio[] = {1, 64, 512, 32, 8, 256};
    if (packedsize <= 0 || method < 0 || method > 5) return 0;
    return static_cast<int>(std::min<int64_t>(int64_t{packedsize} * ratio[method], INT32_MAX));
}

void kq_crunch_pack1(const void* source, void* destination, int* size)
{
    const auto* in = static_cast<const uint8_t*>(source);
    uint8_t* out = crunch_bytes(destination);
    int n = *size;
    int written = 0;
    int p = 0;
    while (p < n) {
        int nbliteral = 0;
        int run = 0;
        for (;;) {
            int i = p + nbliteral;
            if (i >= n) break;
            if (i != 0) {
                int measured = crunch_measurerun(in, i, n);
                if (crunch_takerun(measured, nbliteral)) {
                    run = measured;
                    break;
                }
            }
            if (++nbliteral == KQ_CRUNCH_MAXLITERAL) break;
        }
        if (nbliteral != 0) {
            out[written++] = static_cast<uint8_t>(0x80 | (nbliteral - 1));
            std::memcpy(out + written, in + p, static_cast<size_t>(nbliteral));
            written += nbliteral;
        }
        if (run != 0) {
            out[written++] = static_cast<uint8_t>(run - 1);
            out[written++] = in[p + nbliteral];
        }
        p += nbliteral + run;
    }
    *size = written;
}

void kq_crunch_pack2(const void* source, void* destination, int* size)
{
    auto* stage = static_cast<uint8_t*>(kq_crunch_allocwork(kq_crunch_getsize(*size), __LINE__));
    int staged = *size;
    kq_crunch_pack1(source, stage, &staged);
    kq_le_set32(destination, static_cast<uint32_t>(staged));
    kq_crunch_pack4(stage, crunch_bytes(destination) + 4, &staged);
    kq_crunch_freework(stage, __LINE__);
    *size = 4 + staged;
}

void kq_crunch_pack3(const void* source, void* destination, int history, int* size)
{
    int total = history + *size;
    kq_tcrunchlzindex index;
    crunch_allocgroups(&index.keys, total, true);
    const auto* in = static_cast<const uint8_t*>(source);
    crunch_lzbuildindex(in, total, &index);
    crunch_lzpack(in, total, history, &index, crunch_bytes(destination), size);
    if (index.fullbuilt) kq_crunch_freework(index.fullprevious, __LINE__);
    if (index.ladderbuilt) {
        for (int rung = KQ_CRUNCH_NBRUNG - 1; rung >= 0; rung--) crunch_freegroups(&index.rung[rung]);
    }
    crunch_freegroups(&index.keys);
}

void kq_crunch_pack5(const void* source, void* destination, int history, int* size)
{
    auto* stage = static_cast<uint8_t*>(kq_crunch_allocwork(kq_crunch_getsize(*size), __LINE__));
    int staged = *size;
    kq_crunch_pack3(source, stage, history, &staged);
    kq_crunch_pack4(stage, destination, &staged);
    kq_crunch_freework(stage, __LINE__);
    *size = staged;
}

void kq_crunch_pack(const void* source, const void* reference, void* destination, int history, int* size,
                    int method)
{
    (void)reference;
    if (*size <= 0) return;
    switch (method) {
    case 0: std::memcpy(destination, source, static_cast<size_t>(*size)); break;
    case 1: kq_crunch_pack1(source, destination, size); break;
    case 2: kq_crunch_pack2(source, destination, size); break;
    case 3: kq_crunch_pack3(source, destination, history, size); break;
    case 4: kq_crunch_pack4(source, destination, size); break;
    case 5: kq_crunch_pack5(source, destination, history, size); break;
    default: break;
    }
}

int kq_crunch_unpack1(void** source, int sourcesize, void** destination, int n)
{
    const uint8_t* in = crunch_bytes(*source);
    const uint8_t* end = in + std::max(sourcesize, 0);
    uint8_t* out = crunch_bytes(*destination);
    int produced = 0;
    while (produced < n) {
        if (end - in < 2) return -1;
        int control = *in++;
        int length = (control & 0x7F) + 1;
        if (length > n - produced) return -1;
        if (control >= 0x80) {
            if (end - in < length) return -1;
            std::memcpy(out + produced, in, static_cast<size_t>(length));
            in += length;
        } else {
            std::memset(out + produced, *in++, static_cast<size_t>(length));
        }
        produced += length;
    }
    return crunch_advance(source, static_cast<int>(in - crunch_bytes(*source)), destination, n);
}

int kq_crunch_unpack2(void** source, int sourcesize, void** destination, int n)
{
    if (sourcesize < 4) return -1;
    int staged = static_cast<int32_t>(kq_le_get32(*source));
    if (staged < 1 || staged > kq_crunch_getsize(n)) return -1;
    void* stage = kq_crunch_allocwork(staged, __LINE__);
    void* packed = crunch_bytes(*source) + 4;
    void* unpacked = stage;
    int result = kq_crunch_unpack4(&packed, sourcesize - 4, &unpacked, staged);
    void* runs = stage;
    if (result == 0) result = kq_crunch_unpack1(&runs, staged, destination, n);
    kq_crunch_freework(stage, __LINE__);
    if (result == 0) *source = packed;
    return result;
}

int kq_crunch_unpack3(void** source, int sourcesize, void** destination, int n)
{
    const uint8_t* in = crunch_bytes(*source);
    kq_tcrunchbyteinput input = {in, in + std::max(sourcesize, 0)};
    if (!kq_crunch_lzdecode(input, crunch_bytes(*destination), n)) return -1;
    return crunch_advance(source, static_cast<int>(input.at - in), destination, n);
}

int kq_crunch_unpack(void** source, int sourcesize, void** destination, int n, int method)
{
    if (n < 1) return 0;
    switch (method) {
    case 0:
        if (sourcesize < n) return -1;
        std::memcpy(*destination, *source, static_cast<size_t>(n));
        return crunch_advance(source, n, destination, n);
    case 1: return kq_crunch_unpack1(source, sourcesize, destination, n);
    case 2: return kq_crunch_unpack2(source, sourcesize, destination, n);
    case 3: return kq_crunch_unpack3(source, sourcesize, destination, n);
    case 4: return kq_crunch_unpack4(source, sourcesize, destination, n);
    case 5: return kq_crunch_unpack5(source, sourcesize, destination, n);
    default: return -1;
    }
}
