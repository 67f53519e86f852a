#include "tests/support/kq_crunchref.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr int REF_MAXLITERAL = 128;
constexpr int REF_MAXMATCH = 64;
constexpr int REF_WINDOW = 65536;
constexpr int REF_NEARDISTANCE = 256;
constexpr int REF_MAXCANDIDATE = 1024;
constexpr int REF_NOPOSITION = -1;

struct tmatch {
    int length;
    int distance;
};

// Positions of each two-byte key: the first one, and the next and previous of each position.
struct tkeychains {
    std::vector<int> head;
    std::vector<int> next;
    std::vector<int> previous;
};

int refkey(const uint8_t* source, int at)
{
    return source[at] << 8 | source[at + 1];
}

tkeychains refchains(const uint8_t* source, int total)
{
    tkeychains chains{std::vector<int>(65536, REF_NOPOSITION), std::vector<int>(static_cast<size_t>(total), REF_NOPOSITION),
                      std::vector<int>(static_cast<size_t>(total), REF_NOPOSITION)};
    for (int i = total - 2; i >= 0; i--) {
        int key = refkey(source, i);
        chains.next[static_cast<size_t>(i)] = chains.head[static_cast<size_t>(key)];
        if (chains.head[static_cast<size_t>(key)] != REF_NOPOSITION) chains.previous[static_cast<size_t>(chains.head[static_cast<size_t>(key)])] = i;
        chains.head[static_cast<size_t>(key)] = i;
    }
    return chains;
}

int reflength(const uint8_t* a, const uint8_t* b, int limit)
{
    int length = 0;
    while (length < limit && a[length] == b[length]) length++;
    return length;
}

// The longest match among the key's nearest candidates in the window, the nearest of equal
// lengths; a full-length match is taken instead from the farthest candidate of the window's
// oldest ones that has one.
tmatch reffind(const uint8_t* source, int total, int i, const tkeychains& chains)
{
    tmatch best = {0, 0};
    int lowest = std::max(0, i - REF_WINDOW);
    int limit = std::min(REF_MAXMATCH, total - i);
    int candidate = chains.previous[static_cast<size_t>(i)];
    for (int examined = 0; candidate >= lowest && examined < REF_MAXCANDIDATE; examined++) {
        int length = reflength(source + i, source + candidate, limit);
        if (length > best.length) best = {length, i - candidate};
        candidate = chains.previous[static_cast<size_t>(candidate)];
    }
    if (best.length != REF_MAXMATCH) return best;
    candidate = chains.head[static_cast<size_t>(refkey(source, i))];
    while (candidate != REF_NOPOSITION && candidate < lowest) candidate = chains.next[static_cast<size_t>(candidate)];
    for (int examined = 0; candidate != REF_NOPOSITION && candidate < i - best.distance && examined < REF_MAXCANDIDATE;
         examined++) {
        if (reflength(source + i, source + candidate, limit) == REF_MAXMATCH) return {REF_MAXMATCH, i - candidate};
        candidate = chains.next[static_cast<size_t>(candidate)];
    }
    return best;
}

bool reftake(tmatch match, int literals)
{
    if (match.distance <= REF_NEARDISTANCE) return literals < 124 ? match.length > 2 : match.length > 1;
    return literals < 125 ? match.length > 3 : match.length > 2;
}

int refemit(const uint8_t* literals, int nbliteral, tmatch match, uint8_t* out)
{
    int written = 0;
    if (nbliteral != 0) {
        out[written++] = static_cast<uint8_t>(nbliteral - 1);
        std::memcpy(out + written, literals, static_cast<size_t>(nbliteral));
        written += nbliteral;
    }
    if (match.length != 0) {
        int distance = match.distance - 1;
        if (match.distance <= REF_NEARDISTANCE) {
            out[written++] = static_cast<uint8_t>(0xC0 | (match.length - 1));
        } else {
            out[written++] = static_cast<uint8_t>(0x80 | (match.length - 1));
            out[written++] = static_cast<uint8_t>(distance >> 8);
        }
        out[written++] = static_cast<uint8_t>(distance);
    }
    return written;
}

} // namespace

void kq_crunchref_pack3(const void* source, void* destination, int history, int* size)
{
    const auto* in = static_cast<const uint8_t*>(source);
    auto* out = static_cast<uint8_t*>(destination);
    int total = history + *size;
    const tkeychains chains = refchains(in, total);
    int written = 0;
    int p = history;
    while (p < total) {
        int nbliteral = 0;
        tmatch match = {0, 0};
        for (;;) {
            int i = p + nbliteral;
            if (i >= total) break;
            if (i != 0 && i != total - 1) {
                tmatch found = reffind(in, total, i, chains);
                if (reftake(found, nbliteral)) {
                    match = found;
                    break;
                }
            }
            if (++nbliteral == REF_MAXLITERAL) break;
        }
        written += refemit(in + p, nbliteral, match, out + written);
        p += nbliteral + match.length;
    }
    *size = written;
}
