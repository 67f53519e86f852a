// The method-3 packer (see kq_crunchref.h). Where the format's walk over a key's candidates would
// examine them all, the engine bounds it: the longest match is sought among the 1,024 nearest of
// the window, the nearest of equal lengths, and a full-length match found there is taken instead
// from the farthest of the window's 1,024 oldest candidates that has one.
#include "tests/support/kq_crunchref.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

namespace {

constexpr int LONGESTLITERALS = 128;
constexpr int LONGESTMATCH = 64;
constexpr int WINDOW = 65536;
constexpr int SHORTREACH = 256;  // the farthest distance the short match form holds
constexpr int EXAMINED = 1024;

struct match {
    int length = 0;
    int distance = 0;
};

// For each two-byte key, the positions where it starts, in increasing order.
std::vector<std::vector<int>> positionsbykey(std::span<const uint8_t> bytes)
{
    std::vector<std::vector<int>> positions(65536);
    for (size_t i = 0; i + 1 < bytes.size(); ++i) positions[size_t{bytes[i]} << 8 | bytes[i + 1]].push_back(static_cast<int>(i));
    return positions;
}

// How many bytes from i a copy from `distance` back reproduces, up to the longest match.
int copiedlength(std::span<const uint8_t> bytes, int i, int distance)
{
    const int limit = std::min(LONGESTMATCH, static_cast<int>(bytes.size()) - i);
    int length = 0;
    while (length < limit && bytes[size_t(i + length)] == bytes[size_t(i - distance + length % distance)]) ++length;
    return length;
}

match bestmatch(std::span<const uint8_t> bytes, const std::vector<int>& keypositions, int i)
{
    const auto first = std::lower_bound(keypositions.begin(), keypositions.end(), std::max(0, i - WINDOW));
    const auto end = std::lower_bound(first, keypositions.end(), i);
    const std::span<const int> window(first, end);
    const size_t examined = std::min(window.size(), size_t{EXAMINED});
    match best;
    for (const int c : window.last(examined)) {
        const int length = copiedlength(bytes, i, i - c);
        if (length >= best.length) best = {length, i - c};
    }
    if (best.length != LONGESTMATCH) return best;
    for (const int c : window.first(examined)) {
        if (c >= i - best.distance) break;
        if (copiedlength(bytes, i, i - c) == LONGESTMATCH) return {LONGESTMATCH, i - c};
    }
    return best;
}

// A match is worth its token only from a length that grows with its form's size, one byte less
// once the literals before it nearly fill their token.
bool worthtaking(match m, int literals)
{
    const bool shortform = m.distance <= SHORTREACH;
    const int shortest = shortform ? 3 : 4;
    const int fullliterals = shortform ? 124 : 125;
    return m.length >= (literals < fullliterals ? shortest : shortest - 1);
}

void emit(std::vector<uint8_t>& out, std::span<const uint8_t> literals, match m)
{
    if (!literals.empty()) {
        out.push_back(static_cast<uint8_t>(literals.size() - 1));
        out.insert(out.end(), literals.begin(), literals.end());
    }
    if (m.length == 0) return;
    const int stored = m.distance - 1;
    if (m.distance <= SHORTREACH) {
        out.insert(out.end(), {static_cast<uint8_t>(0xC0 + m.length - 1), static_cast<uint8_t>(stored)});
        return;
    }
    out.insert(out.end(), {static_cast<uint8_t>(0x80 + m.length - 1), static_cast<uint8_t>(stored >> 8),
                           static_cast<uint8_t>(stored & 0xFF)});
}

} // namespace

void kq_crunchref_pack3(const void* source, void* destination, int history, int* size)
{
    const std::span<const uint8_t> bytes(static_cast<const uint8_t*>(source), static_cast<size_t>(history + *size));
    const int total = static_cast<int>(bytes.size());
    const std::vector<std::vector<int>> positions = positionsbykey(bytes);
    std::vector<uint8_t> out;
    for (int p = history; p < total;) {
        int literals = 0;
        match taken;
        // No match is sought at the very first byte nor at the last.
        for (int i = p; i < total && literals < LONGESTLITERALS; i = p + ++literals) {
            if (i == 0 || i == total - 1) continue;
            const match found = bestmatch(bytes, positions[size_t{bytes[size_t(i)]} << 8 | bytes[size_t(i + 1)]], i);
            if (worthtaking(found, literals)) {
                taken = found;
                break;
            }
        }
        emit(out, bytes.subspan(size_t(p), size_t(literals)), taken);
        p += literals + taken.length;
    }
    std::copy(out.begin(), out.end(), static_cast<uint8_t*>(destination));
    *size = static_cast<int>(out.size());
}
