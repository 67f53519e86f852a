// Pieces shared by the compressor's source files: working memory and the bounded LZ token decoder,
// which reads its tokens either from plain bytes (method 3) or from Huffman symbols (method 5).
#pragma once

#include <cstdint>
#include <cstring>

#include "engine/files/kq_crunch.h"

// Working memory from the engine heap, tagged with the compressor's source name and a line.
constexpr char kq_crunchsource[] = "kq_crunch";
void* kq_crunch_allocwork(int64_t size, int32_t line);
void kq_crunch_freework(void* block, int32_t line);

// The head of an LZ token: its control byte and, for a match, the bytes of its distance (high is 0
// for a near match, whose distance has one byte). Literal bytes are read after it.
template <class Input> bool kq_crunch_gettoken(Input& input, int& control, int& high, int& low)
{
    high = 0;
    if (!input.get(control)) return false;
    if (control < 0x80) return true;
    return (control >= 0xC0 || input.get(high)) && input.get(low);
}

// Plain packed bytes, bounded by the block's length.
struct kq_tcrunchbyteinput {
    const uint8_t* at;
    const uint8_t* end;

    bool get(int& value)
    {
        if (at == end) return false;
        value = *at++;
        return true;
    }

    bool get(uint8_t* out, int count)
    {
        if (end - at < count) return false;
        std::memcpy(out, at, static_cast<size_t>(count));
        at += count;
        return true;
    }

    bool gettoken(int& control, int& high, int& low) { return kq_crunch_gettoken(*this, control, high, low); }
};

// Copies a match of length bytes from distance bytes back; a distance shorter than the length
// repeats the last distance bytes, as a forward byte copy does. With room before end, whole words
// are copied, each from bytes already in place (a word no wider than the distance), and the last
// may run past the match: those bytes are written again by what follows.
inline void kq_crunch_copymatch(uint8_t* out, int distance, int length, const uint8_t* end)
{
    const uint8_t* from = out - distance;
    if (distance >= 16 && end - out >= length + 15) {
        for (int i = 0; i < length; i += 16) std::memcpy(out + i, from + i, 16);
    } else if (distance >= 8 && end - out >= length + 7) {
        for (int i = 0; i < length; i += 8) std::memcpy(out + i, from + i, 8);
    } else if (distance >= length) {
        std::memcpy(out, from, static_cast<size_t>(length));
    } else {
        for (int i = 0; i < length; i++) out[i] = from[i];
    }
}

// Decodes one method-3 token from input after the produced bytes of n. Its literal run or match
// must fit in what is left of the n bytes and its distance must stay inside the bytes produced.
template <class Input>
bool kq_crunch_lzstep(Input& input, uint8_t* destination, int n, int& produced)
{
    int control, high, low;
    if (!input.gettoken(control, high, low)) return false;
    int length = (control & (control < 0x80 ? 0x7F : 0x3F)) + 1;
    if (length > n - produced) return false;
    if (control < 0x80) {
        if (!input.get(destination + produced, length)) return false;
    } else {
        int distance = high * 256 + low + 1;
        if (distance > produced) return false;
        kq_crunch_copymatch(destination + produced, distance, length, destination + n);
    }
    produced += length;
    return true;
}

// Decodes method-3 tokens from input until n bytes are produced.
template <class Input>
bool kq_crunch_lzdecode(Input& input, uint8_t* destination, int n)
{
    int produced = 0;
    while (produced < n) {
        if (!kq_crunch_lzstep(input, destination, n, produced)) return false;
    }
    return true;
}
