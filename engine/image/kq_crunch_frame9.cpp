// The 8x8 block frame codec's decoder (methods 9 and 10). Every read is checked against the stream's
// bytes, copy offsets are clamped to the frame and colour-list indices past the list take entry 0,
// so damaged data decodes to a wrong frame at worst.
#include <algorithm>
#include <cstring>

#include "engine/core/kq_mem.h"
#include "engine/files/kq_crunch.h"
#include "engine/image/kq_bitmap_codec_internal.h"
#include "engine/image/kq_crunch_frame.h"

namespace {

// Decodes a byte stream into a frame of 16-bit 565 pixels, block by block from left to right and
// top to bottom. For each block a class code selects either a copy from the previous frame or one
// of the functions that fill 64 colour words, which are then stored in the output. Codes and
// payloads come from one shared read position, so the order of the reads is the format itself.
// Method 10 is a method 9 stream, packed and put behind a 4-byte length; once unpacked it takes
// the same path.
constexpr int BLOCK = KQ_FRAME_BLOCK;
constexpr int PIXELS = KQ_FRAME_PIXELS;
constexpr int LISTSIZE = 16;
constexpr char kq_crunchsource[] = "kq_crunch";

// The stream: bytes, words (high byte first) and 2-bit class codes, four to a class byte, the first
// in bits 7-6; a new class byte is read where the next code is needed.
struct kq_tframestream {
    const uint8_t* at;
    const uint8_t* end;
    int classbyte;
    int used;

    bool byte(int* value)
    {
        if (at == end) return false;
        *value = *at++;
        return true;
    }

    bool word(int* value)
    {
        // A lone last byte stays unread and the position does not move, so the byte count given to
        // the caller leaves it out.
        if (end - at < 2) return false;
        *value = kq_be_get16(at);
        at += 2;
        return true;
    }

    bool code(int* value)
    {
        // Refilled only on demand, because the payload of the block that took the fourth code lies
        // before the next class byte. Class byte 0x1B gives codes 0, 1, 2, 3 in turn.
        if (used == 4) {
            if (!byte(&classbyte)) return false;
            used = 0;
        }
        *value = (classbyte >> (6 - 2 * used++)) & 3;
        return true;
    }
};

int narrowed(kq_tbitmaprgb c) { return kq_bitmap_narrow565(c); }
kq_tbitmaprgb widened(int w) { return kq_bitmap_rgbof(kq_bitmap_widen565(w)); }

// Eight pixels have seven steps between their ends, so k = 0 gives a and k = 7 gives b. The
// division drops the fraction: from 0 to 255 at k = 3 is 765 / 7 = 109.
kq_tbitmaprgb lerp7(kq_tbitmaprgb a, kq_tbitmaprgb b, int k)
{
    return {((7 - k) * a.r + k * b.r) / 7, ((7 - k) * a.g + k * b.g) / 7, ((7 - k) * a.b + k * b.b) / 7};
}

// c0 and c1 at indices 0 and 3, the colours a third and two thirds of the way between them at 1 and 2.
bool twocolours(kq_tframestream& s, int* table)
{
    if (!s.word(&table[0]) || !s.word(&table[3])) return false;
    const kq_tbitmaprgb e0 = widened(table[0]);
    const kq_tbitmaprgb e1 = widened(table[3]);
    table[1] = narrowed(kq_bitmap_third(e0, e1));
    table[2] = narrowed(kq_bitmap_third(e1, e0));
    return true;
}

bool decodecl8(kq_tframestream& s, int* words)
{
    int colour;
    if (!s.word(&colour)) return false;
    std::fill(words, words + PIXELS, colour);
    return true;
}

bool decodecl4(kq_tframestream& s, int* words)
{
    int table[4], indices;
    if (!twocolours(s, table) || !s.byte(&indices)) return false;
    for (int i = 0; i < PIXELS; ++i) {
        // One index per 4x4 quarter, the top-left one in the highest bits. Pixel 37 is row 4,
        // column 5, so quarter 2 + 1 = 3, read from bits 1-0.
        const int quarter = (i / BLOCK / 4) * 2 + (i % BLOCK) / 4;
        words[i] = table[(indices >> (6 - 2 * quarter)) & 3];
    }
    return true;
}

bool decodecl2(kq_tframestream& s, int* words)
{
    int table[4], indices[4];
    if (!twocolours(s, table)) return false;
    for (int& byte : indices)
        if (!s.byte(&byte)) return false;
    // Each index byte covers two pixel rows, each index a 2x2 cell. Pixel 29 is row 3, column 5:
    // byte 1, cell 2, bits 3-2.
    for (int i = 0; i < PIXELS; ++i) words[i] = table[(indices[i / BLOCK / 2] >> (6 - 2 * ((i % BLOCK) / 2))) & 3];
    return true;
}

bool decodegrd(kq_tframestream& s, int* words)
{
    kq_tbitmaprgb corners[4];
    for (kq_tbitmaprgb& corner : corners) {
        int word;
        if (!s.word(&word)) return false;
        corner = widened(word);
    }
    kq_tbitmaprgb block[PIXELS];
    kq_crunch_gradient(corners, true, block);
    for (int i = 0; i < PIXELS; ++i) words[i] = narrowed(block[i]);
    return true;
}

bool decodecl1(kq_tframestream& s, int* words)
{
    // Each quarter carries its own two colours and four row bytes, 8 bytes in all, so a whole
    // block takes 32.
    for (int quarter = 0; quarter < 4; ++quarter) {
        int table[4], rows[4];
        if (!twocolours(s, table)) return false;
        for (int& row : rows)
            if (!s.byte(&row)) return false;
        const int x0 = (quarter & 1) * 4, y0 = (quarter >> 1) * 4;
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 4; ++i) words[(y0 + j) * BLOCK + x0 + i] = table[(rows[j] >> (6 - 2 * i)) & 3];
    }
    return true;
}

// The list ends right after a repeat of its first word, or after 16 words.
bool decodecl0(kq_tframestream& s, int* words)
{
    int list[LISTSIZE];
    int count = 1;
    if (!s.word(&list[0])) return false;
    while (count < LISTSIZE) {
        if (!s.word(&list[count])) return false;
        // The repeat is counted before the loop ends: words A, B, A give a count of 3, and index 2
        // is still a valid entry.
        if (list[count++] == list[0]) break;
    }
    for (int i = 0; i < PIXELS; i += 2) {
        int pair;
        if (!s.byte(&pair)) return false;
        const int left = pair >> 4, right = pair & 15;
        // Entries from count on were never filled, so the test also keeps unset memory out of the
        // picture.
        words[i] = list[left < count ? left : 0];
        words[i + 1] = list[right < count ? right : 0];
    }
    return true;
}

bool decodeclass3(kq_tframestream& s, int* words)
{
    int subclass;
    // The second code may need a new class byte, which then lies before this block's payload.
    if (!s.code(&subclass)) return false;
    switch (subclass) {
    case 0: return decodecl2(s, words);
    case 1: return decodegrd(s, words);
    case 2: return decodecl1(s, words);
    default: return decodecl0(s, words);
    }
}

// Frames as bytes: pixel (x, y) at byte (y x sizex + x) x 2.
struct kq_tframeview {
    // Must not overlap out: copy uses memcpy and can reach pixels that blocks decoded earlier
    // would have overwritten.
    const uint8_t* previous;
    uint8_t* out;
    int sizex;
    int sizey;

    uint8_t* outat(int x, int y) const { return out + (static_cast<size_t>(y) * sizex + x) * 2; }

    void copy(int x, int y, int offset) const
    {
        // The low four bits hold the column shift plus 8, the high four the row shift plus 8, so
        // shifts run from -8 to 7. 0x88 is the same place, 0x9A is 2 right and 1 down. The clamp
        // needs a frame of at least one block each way, which the loops in decodeblocks ensure.
        const int sx = std::clamp(x + (offset & 15) - 8, 0, sizex - BLOCK);
        const int sy = std::clamp(y + (offset >> 4) - 8, 0, sizey - BLOCK);
        for (int j = 0; j < BLOCK; ++j)
            std::memcpy(outat(x, y + j), previous + (static_cast<size_t>(sy + j) * sizex + sx) * 2, BLOCK * 2);
    }

    void store(int x, int y, const int* words) const
    {
        for (int j = 0; j < BLOCK; ++j) {
            uint8_t* row = outat(x, y + j);
            for (int i = 0; i < BLOCK; ++i) kq_le_set16(row + 2 * i, static_cast<uint16_t>(words[j * BLOCK + i]));
        }
    }
};

bool decodeblock(kq_tframestream& s, const kq_tframeview& frame, int x, int y)
{
    int kind, words[PIXELS];
    if (!s.code(&kind)) return false;
    bool whole = false;
    switch (kind) {
    case 0: {
        int offset;
        if (!s.byte(&offset)) return false;
        frame.copy(x, y, offset);
        return true;
    }
    case 1: whole = decodecl8(s, words); break;
    case 2: whole = decodecl4(s, words); break;
    default: whole = decodeclass3(s, words); break;
    }
    // A block whose payload ends early is not stored, since part of words may be unset.
    if (whole) frame.store(x, y, words);
    return whole;
}

bool decodeblocks(kq_tframestream& s, const kq_tframeview& frame)
{
    // Only whole blocks are coded. With a width of 20, blocks start at columns 0 and 8, and
    // columns 16-19 of out keep what they held.
    for (int y = 0; y + BLOCK <= frame.sizey; y += BLOCK)
        for (int x = 0; x + BLOCK <= frame.sizex; x += BLOCK)
            if (!decodeblock(s, frame, x, y)) return false;
    return true;
}

uint8_t* bytesof(uint16_t* frame) { return reinterpret_cast<uint8_t*>(frame); }
const uint8_t* bytesof(const uint16_t* frame) { return reinterpret_cast<const uint8_t*>(frame); }

} // namespace

int kq_crunch_framebytes(int sizex, int sizey)
{
    // Multiplied in 64 bits, because 65536 x 65536 would not fit an int and could slip under the
    // limit. A result of 0 means the size is refused.
    const int64_t pixels = int64_t{sizex} * sizey;
    return sizex < 1 || sizey < 1 || pixels > KQ_CRUNCH_MAXFRAMEPIXELS ? 0 : static_cast<int>(pixels * 2);
}

bool kq_crunch_frameholds(int sizex, int sizey, int method, int size)
{
    const int64_t blocks = int64_t{sizex / BLOCK} * (sizey / BLOCK);
    const int64_t stream = method == 9 ? size : kq_crunch_getunpackedbound(size - 4, 3);
    // A necessary condition, not proof of a complete stream: every block has at least one payload
    // byte, and the first class byte comes on top. A 320 x 240 frame has 1200 blocks and needs at
    // least 1201 bytes.
    return blocks + 1 <= stream;
}

void kq_crunch_gradient(const kq_tbitmaprgb* corners, bool narrow, kq_tbitmaprgb* block)
{
    auto step = [narrow](kq_tbitmaprgb a, kq_tbitmaprgb b, int k) {
        const kq_tbitmaprgb c = lerp7(a, b, k);
        // With narrow set, a colour is rounded to 565 before later steps build on it, so rounding
        // in the edge columns carries into the rows.
        return narrow ? widened(narrowed(c)) : c;
    };
    block[0] = corners[0];
    block[BLOCK - 1] = corners[1];
    block[PIXELS - BLOCK] = corners[2];
    block[PIXELS - 1] = corners[3];
    // The left and right columns come first, because the row loop below interpolates between them.
    for (int k = 1; k < BLOCK - 1; ++k) {
        block[k * BLOCK] = step(corners[0], corners[2], k);
        block[k * BLOCK + BLOCK - 1] = step(corners[1], corners[3], k);
    }
    for (int y = 0; y < BLOCK; ++y) {
        kq_tbitmaprgb* row = block + y * BLOCK;
        for (int k = 1; k < BLOCK - 1; ++k) row[k] = step(row[0], row[BLOCK - 1], k);
    }
}

bool kq_crunch_decode9(const uint8_t* in, int size, const uint8_t* previous, uint8_t* out, int sizex, int sizey,
                       int* used)
{
    // A negative size becomes an empty stream; otherwise end would lie before at, and the equality
    // test in byte would not stop the reads.
    kq_tframestream s = {in, in + std::max(size, 0), 0, 0};
    // The first class byte is loaded here because used starts at 0, which tells code that four
    // codes are ready.
    const bool whole = s.byte(&s.classbyte) && decodeblocks(s, {previous, out, sizex, sizey});
    *used = static_cast<int>(s.at - in);
    return whole;
}

bool kq_crunch_decode10(uint8_t* work, uint8_t* in, int size, const uint8_t* previous, uint8_t* out, int sizex,
                        int sizey, int* used)
{
    *used = 0;
    if (size < 4) return false;
    // The stated length must fit the work buffer and what the packed bytes present can unpack to,
    // so that a damaged word allocates nothing beyond what those bytes describe.
    const int length = static_cast<int32_t>(kq_le_get32(in));
    // A length word with its top bit set turns negative in the cast and is refused here too.
    if (length < 1 || length > kq_crunch_frameworksize(sizex, sizey) || length > kq_crunch_getunpackedbound(size - 4, 3))
        return false;
    // Only a buffer taken here is released at the end; the caller's work buffer is left alone.
    uint8_t* own = work == nullptr ? static_cast<uint8_t*>(kq_mem_allocdebug(static_cast<uint32_t>(length), kq_crunchsource, __LINE__)) : nullptr;
    uint8_t* stream = work != nullptr ? work : own;
    void* source = in + 4;
    void* destination = stream;
    bool whole = false;
    if (kq_crunch_unpack3(&source, size - 4, &destination, length) == 0) {
        // Counts unpacked bytes, which mean nothing to the caller, so it is dropped and the packed
        // position is reported instead.
        int streamused = 0;
        whole = kq_crunch_decode9(stream, length, previous, out, sizex, sizey, &streamused);
        *used = static_cast<int>(static_cast<uint8_t*>(source) - in);
    }
    if (own != nullptr) kq_mem_deallocdebug(own, kq_crunchsource, __LINE__);
    return whole;
}

void kq_crunch_unpack9(uint8_t** in, const uint16_t* previous, uint16_t** out, int sizex, int sizey, int size)
{
    const int n = kq_crunch_framebytes(sizex, sizey);
    if (size <= 0 || n == 0) return;
    int used = 0;
    // The result is not looked at: in moves by the bytes read and out by a full frame, even when
    // the stream ends early.
    kq_crunch_decode9(*in, size, bytesof(previous), bytesof(*out), sizex, sizey, &used);
    *in += used;
    *out += n / 2;
}

void kq_crunch_unpack10(uint8_t** in, const uint16_t* previous, uint16_t** out, int sizex, int sizey, int size)
{
    // Without a work buffer the decoder takes one of its own for the call.
    kq_crunch_fastunpack10(nullptr, in, previous, out, sizex, sizey, size);
}

void kq_crunch_fastunpack10(uint8_t* work, uint8_t** in, const uint16_t* previous, uint16_t** out, int sizex,
                            int sizey, int size)
{
    const int n = kq_crunch_framebytes(sizex, sizey);
    if (size <= 0 || n == 0) return;
    int used = 0;
    kq_crunch_decode10(work, *in, size, bytesof(previous), bytesof(*out), sizex, sizey, &used);
    // Zero means the length was refused or unpacking failed, and both pointers stay put. Once
    // unpacking succeeds they move, even if the block stream then proves too short.
    if (used == 0) return;
    *in += used;
    *out += n / 2;
}
