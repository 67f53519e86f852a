// Block-compressed textures (kqtc): fixed-rate 4x4 blocks in the layouts of the S3 texture formats,
// the engine's single-pass encoder and a decoder that widens by shifting alone.
#include <algorithm>
#include <cstdlib>
#include <utility>

#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_bitmap_codec.h"
#include "engine/image/kq_bitmap_codec_internal.h"

namespace {

// Turns pixels into 4x4 blocks of 8 or 16 bytes and back. Encoding reads a block of pixels, writes
// an alpha half in modes 1 and 2, then picks two endpoint colours and a 2-bit table index per
// pixel. Decoding rebuilds the same tables from the stored endpoints and hands the pixels to a
// sink. Both directions walk the blocks left to right, then top to bottom, so encoder and decoder
// must change together wherever table order or bit order is concerned.
constexpr int BLOCK = 4;
constexpr int PIXELS = BLOCK * BLOCK;
// The colour part of every mode, after the alpha part of modes 1 and 2.
constexpr int COLOURBYTES = 8;

bool knownmode(int mode) { return mode >= 0 && mode <= 2; }

// Resolves only -1; other values pass through unchecked, so callers test the result with
// knownmode.
int modefor(kq_tbitmap* picture, int mode)
{
    if (mode == -1) return kq_bitmap_isalphapresent(picture) != 0 ? 2 : 0;
    return mode;
}

int blockbytes(int mode) { return mode == 0 ? COLOURBYTES : 2 * COLOURBYTES; }

int byteswapped(int w) { return (w & 0xFF) << 8 | w >> 8; }

// The words are the endpoints in 565 form, so colours and words must be swapped together or the
// pixel indexes would point at the wrong end.
struct kq_tkqtcendpoints {
    kq_tbitmaprgb e0, e1;
    int w0, w1;
};

// Both endpoints start at the top-left pixel and are stretched by the means of the four 2x2
// sub-blocks; equal words are told apart through green; the order makes mode 0 a four-colour block.
kq_tkqtcendpoints chooseendpoints(const kq_tbitmapargb* p, int mode)
{
    kq_tbitmaprgb e0 = kq_bitmap_rgbof(p[0]);
    kq_tbitmaprgb e1 = e0;
    // Indexes of the top-left pixels of the 2x2 sub-blocks; offsets 0, 1, 4 and 5 from each reach
    // its four pixels.
    for (int corner : {0, 2, 8, 10}) {
        const kq_tbitmapargb* q = p + corner;
        const kq_tbitmaprgb m = {(q[0].r + q[1].r + q[4].r + q[5].r) >> 2, (q[0].g + q[1].g + q[4].g + q[5].g) >> 2,
                                 (q[0].b + q[1].b + q[4].b + q[5].b) >> 2};
        kq_bitmap_stretchendpoints(&e0, &e1, m);
    }
    int w0 = kq_bitmap_narrow565(e0);
    int w1 = kq_bitmap_narrow565(e1);
    if (w0 == w1) {
        // 4 is one step of a 6-bit green. It goes down near the top: green 252 becomes 248, as 256
        // would overflow.
        e1.g = e1.g + 4 <= 255 ? e1.g + 4 : e1.g - 4;
        w1 = kq_bitmap_narrow565(e1);
    }
    // Equal or ascending words in mode 0 would make decodecolour use its three-colour table. In
    // modes 1 and 2 it ignores the order.
    const bool keep = mode == 0 ? w0 > w1 : byteswapped(w0) > byteswapped(w1);
    if (!keep) {
        std::swap(e0, e1);
        std::swap(w0, w1);
    }
    return {e0, e1, w0, w1};
}

void encodecolour(const kq_tbitmapargb* p, int mode, uint8_t* out)
{
    const kq_tkqtcendpoints ends = chooseendpoints(p, mode);
    kq_le_set16(out, static_cast<uint16_t>(ends.w0));
    kq_le_set16(out + 2, static_cast<uint16_t>(ends.w1));
    // Indexes are matched against the endpoints before narrowing; the entry order must equal that
    // of decodecolour's four-colour table.
    const kq_tbitmaprgb table[4] = {ends.e0, ends.e1, kq_bitmap_third(ends.e0, ends.e1), kq_bitmap_third(ends.e1, ends.e0)};
    for (int row = 0; row < BLOCK; ++row) {
        int bits = 0;
        for (int col = 0; col < BLOCK; ++col)
            bits |= kq_bitmap_nearestcolour(table, 4, kq_bitmap_rgbof(p[row * BLOCK + col])) << (2 * col);
        // The leftmost pixel sits in the lowest two bits: indexes 0, 1, 2, 3 give 0xE4.
        out[4 + row] = kq_bitmap_byte(bits);
    }
}

void encodeexplicitalpha(const kq_tbitmapargb* p, uint8_t* out)
{
    // The even pixel takes the low nibble: alphas 0x80 and 0xFF give the byte 0xF8.
    for (int pair = 0; pair < PIXELS / 2; ++pair)
        out[pair] = kq_bitmap_byte(p[2 * pair].a >> 4 | (p[2 * pair + 1].a >> 4) << 4);
}

// Eight values when a0 > a1 (or when asked), else six with 0 and 255 at the end.
void alphatable(int a0, int a1, bool eight, int* table)
{
    table[0] = a0;
    table[1] = a1;
    if (eight) {
        // Adding 3 before dividing by 7 rounds to nearest: 255 and 0 give 219 first and 36 last.
        for (int i = 1; i <= 6; ++i) table[1 + i] = ((7 - i) * a0 + i * a1 + 3) / 7;
    } else {
        // Four steps between the ends: 0 and 255 give 51, 102, 153 and 204.
        for (int i = 1; i <= 4; ++i) table[1 + i] = ((5 - i) * a0 + i * a1 + 2) / 5;
        table[6] = 0;
        table[7] = 255;
    }
}

void encodeinterpolatedalpha(const kq_tbitmapargb* p, uint8_t* out)
{
    int a0 = p[0].a, a1 = p[0].a;
    for (int i = 1; i < PIXELS; ++i) {
        a0 = std::max<int>(a0, p[i].a);
        a1 = std::min<int>(a1, p[i].a);
    }
    int table[8];
    // With equal alphas the decoder takes the six-value table instead, but every index is then 0,
    // which means a0 in both.
    alphatable(a0, a1, true, table);
    uint64_t indices = 0;
    for (int i = 0; i < PIXELS; ++i) {
        int best = 0;
        // The strict comparison keeps the lowest index on ties.
        for (int k = 1; k < 8; ++k)
            if (std::abs(p[i].a - table[k]) < std::abs(p[i].a - table[best])) best = k;
        // Sixteen 3-bit indexes fill 48 bits and may straddle bytes: pixel 5 uses bits 15 to 17.
        indices |= uint64_t(best) << (3 * i);
    }
    out[0] = kq_bitmap_byte(a0);
    out[1] = kq_bitmap_byte(a1);
    for (int k = 0; k < 6; ++k) out[2 + k] = kq_bitmap_byte(static_cast<int>(indices >> (8 * k)));
}

void encodeblock(const kq_tbitmapargb* p, int mode, uint8_t* out)
{
    if (mode == 1) encodeexplicitalpha(p, out);
    if (mode == 2) encodeinterpolatedalpha(p, out);
    encodecolour(p, mode, mode == 0 ? out : out + COLOURBYTES);
}

// The colours of a colour part: four from the endpoints, or in mode 0 when c0 <= c1 three and black.
void decodecolour(const uint8_t* in, int mode, kq_tbitmapargb* p)
{
    const int c0 = kq_le_get16(in);
    const int c1 = kq_le_get16(in + 2);
    const kq_tbitmaprgb e0 = kq_bitmap_rgbof(kq_bitmap_widen565(c0));
    const kq_tbitmaprgb e1 = kq_bitmap_rgbof(kq_bitmap_widen565(c1));
    const bool four = mode != 0 || c0 > c1;
    const kq_tbitmaprgb half = {(e0.r + e1.r) >> 1, (e0.g + e1.g) >> 1, (e0.b + e1.b) >> 1};
    const kq_tbitmaprgb table[4] = {e0, e1, four ? kq_bitmap_third(e0, e1) : half,
                                    four ? kq_bitmap_third(e1, e0) : kq_tbitmaprgb{0, 0, 0}};
    for (int i = 0; i < PIXELS; ++i) {
        // One byte per row, two bits per pixel: pixel 6 is read from in[5], shifted by 4.
        const kq_tbitmaprgb c = table[(in[4 + i / BLOCK] >> (2 * (i % BLOCK))) & 3];
        p[i].r = kq_bitmap_byte(c.r);
        p[i].g = kq_bitmap_byte(c.g);
        p[i].b = kq_bitmap_byte(c.b);
    }
}

// Sets alpha alone, as decodecolour sets only r, g and b; a pixel needs both calls to be complete.
void decodealpha(const uint8_t* in, int mode, kq_tbitmapargb* p)
{
    if (mode == 0) {
        for (int i = 0; i < PIXELS; ++i) p[i].a = 255;
    } else if (mode == 1) {
        // The low four bits stay 0, so a stored 0xF comes back as 240, not 255.
        for (int i = 0; i < PIXELS; ++i) p[i].a = kq_bitmap_byte(((in[i / 2] >> (4 * (i & 1))) & 0xF) << 4);
    } else {
        int table[8];
        alphatable(in[0], in[1], in[0] > in[1], table);
        uint64_t indices = 0;
        for (int k = 0; k < 6; ++k) indices |= uint64_t(in[2 + k]) << (8 * k);
        for (int i = 0; i < PIXELS; ++i) p[i].a = kq_bitmap_byte(table[(indices >> (3 * i)) & 7]);
    }
}

} // namespace

int kq_bitmap_kqtcdatasize(int sizex, int sizey, int mode)
{
    return kq_bitmap_blockdatasize(sizex, sizey, BLOCK, blockbytes(mode), 0);
}

// No length is passed, so blocks must hold a whole block for each started 4x4 square: 10x6 pixels
// in mode 0 take 3 x 2 blocks, 48 bytes.
void kq_bitmap_decodekqtc(const kq_tbitmapsink& sink, const uint8_t* blocks, int mode)
{
    const int bytes = blockbytes(mode);
    kq_tbitmapargb pixels[PIXELS];
    for (int y = 0; y < sink.sizey; y += BLOCK) {
        for (int x = 0; x < sink.sizex; x += BLOCK, blocks += bytes) {
            decodealpha(blocks, mode, pixels);
            decodecolour(mode == 0 ? blocks : blocks + COLOURBYTES, mode, pixels);
            sink.putblock(x, y, BLOCK, pixels);
        }
    }
}

// Gives 0 for a null picture or an unknown mode; -1 is resolved as in kq_bitmap_converttokqtc, so
// the same argument sizes its buffer.
int kq_bitmap_getkqtcsize(kq_tbitmap* picture, int mode)
{
    if (picture == nullptr) return 0;
    mode = modefor(picture, mode);
    return knownmode(mode) ? kq_bitmap_kqtcdatasize(picture->sizex, picture->sizey, mode) : 0;
}

// Returns the mode used, which tells a caller passing -1 what was chosen; 0 means either mode 0 or
// that nothing was written.
int kq_bitmap_converttokqtc(kq_tbitmap* picture, uint8_t* out, int mode)
{
    if (picture == nullptr || out == nullptr) return 0;
    mode = modefor(picture, mode);
    kq_tbitmapblockreader reader;
    // The reader is opened last, once mode and size have passed.
    if (!knownmode(mode) || kq_bitmap_kqtcdatasize(picture->sizex, picture->sizey, mode) == 0 || !reader.open(picture)) return 0;
    kq_tbitmapargb pixels[PIXELS];
    for (int y = 0; y < picture->sizey; y += BLOCK) {
        for (int x = 0; x < picture->sizex; x += BLOCK, out += blockbytes(mode)) {
            reader.read(x, y, BLOCK, pixels);
            encodeblock(pixels, mode, out);
        }
    }
    return mode;
}

void kq_bitmap_convertfromkqtc(kq_tbitmap* picture, const uint8_t* blocks, int mode)
{
    kq_tbitmapsink sink;
    // Mode 0 stores no alpha, so 24 bits suffice; the others need 32. The sink is not opened for
    // an unknown mode or null blocks.
    if (!knownmode(mode) || blocks == nullptr || !kq_bitmap_opensink(picture, mode == 0 ? 24 : 32, &sink)) return;
    kq_bitmap_decodekqtc(sink, blocks, mode);
}
