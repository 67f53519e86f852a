// DCT picture codec: 8x8 blocks of luma, chroma and alpha planes through the separable fast DCT
// (the Arai-Agui-Nakajima flow graph, outputs not rescaled), fixed quantisers, a fixed number of
// zigzag coefficients per plane, one signed byte each.
#include <algorithm>

#include "engine/core/kq_types.h"
#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_bitmap_codec.h"
#include "engine/image/kq_bitmap_codec_internal.h"

namespace {

// Codes a picture as independent 8x8 blocks, each split into luma, two chroma and optional alpha
// planes that pass one at a time through a single global work block. Encoding transforms,
// quantises and reorders a plane there in place, then emits its first coefficients; decoding puts
// those bytes back, clears the rest and reverses the steps. Both directions must visit blocks and
// planes in the same order and agree on alpha, because the data carries no header or markers. As
// the work block is shared state, two conversions must not overlap.
constexpr int BLOCK = 8;
constexpr int PIXELS = BLOCK * BLOCK;
// Coefficients stored per plane, and those of them that keep their value while the quantisation
// level is non-zero (the rest are stored as 0).
constexpr int LUMAKEPT = 24;
constexpr int CHROMAKEPT = 8;
constexpr int LUMAQUANTIZED = 16;
constexpr int CHROMAQUANTIZED = 4;
constexpr int COLOURBYTES = LUMAKEPT + 2 * CHROMAKEPT;
// Alpha is coded like one more chroma plane, with the same count and the same quantiser.
constexpr int ALPHABYTES = CHROMAKEPT;

const float* quantizerof(int chroma) { return chroma == 0 ? kq_bitmap_dctluminancequantizer : kq_bitmap_dctchrominancequantizer; }

// One dimension of the forward transform over d[0], d[stride], ... d[7 * stride].
void forward1d(float* d, int stride)
{
    float* o[8];
    for (int i = 0; i < 8; ++i) o[i] = d + i * stride;
    // Outputs overwrite inputs, so all eight values are read into sums and differences before the
    // first store.
    const float t0 = *o[0] + *o[7], t7 = *o[0] - *o[7];
    const float t1 = *o[1] + *o[6], t6 = *o[1] - *o[6];
    const float t2 = *o[2] + *o[5], t5 = *o[2] - *o[5];
    const float t3 = *o[3] + *o[4], t4 = *o[3] - *o[4];

    const float a = t0 + t3, b = t0 - t3, c = t1 + t2, e = t1 - t2;
    *o[0] = a + c;
    *o[4] = a - c;
    const float z1 = (e + b) * 0.707106781f;
    *o[2] = b + z1;
    *o[6] = b - z1;

    const float p = t4 + t5, q = t5 + t6, r = t6 + t7;
    const float z5 = (p - r) * 0.382683433f;
    const float z2 = 0.541196100f * p + z5;
    const float z4 = 1.306562965f * r + z5;
    const float z3 = q * 0.707106781f;
    const float z11 = t7 + z3, z13 = t7 - z3;
    *o[5] = z13 + z2;
    *o[3] = z13 - z2;
    *o[1] = z11 + z4;
    *o[7] = z11 - z4;
}

// One dimension of the inverse transform, each output multiplied by scale.
void inverse1d(float* d, int stride, float scale)
{
    float* o[8];
    for (int i = 0; i < 8; ++i) o[i] = d + i * stride;
    // With only d[0] non-zero, every output is d[0] * scale: the even part passes it on and the
    // odd part is 0.
    const float a = *o[0] + *o[4], b = *o[0] - *o[4];
    const float c = *o[2] + *o[6];
    const float e = (*o[2] - *o[6]) * 1.414213562f - c;
    const float s0 = a + c, s3 = a - c, s1 = b + e, s2 = b - e;

    const float z13 = *o[5] + *o[3], z10 = *o[5] - *o[3];
    const float z11 = *o[1] + *o[7], z12 = *o[1] - *o[7];
    const float s7 = z11 + z13;
    const float w = (z11 - z13) * 1.414213562f;
    const float z5 = (z10 + z12) * 1.847759065f;
    const float u = 1.082392200f * z12 - z5;
    const float x = -2.613125930f * z10 + z5;
    const float s6 = x - s7;
    const float s5 = w - s6;
    // s4 comes out with the opposite sign, so its sum belongs to output 4 and its difference to
    // output 3, while in the other pairs the lower index takes the sum.
    const float s4 = u + s5;

    *o[0] = (s0 + s7) * scale;
    *o[7] = (s0 - s7) * scale;
    *o[1] = (s1 + s6) * scale;
    *o[6] = (s1 - s6) * scale;
    *o[2] = (s2 + s5) * scale;
    *o[5] = (s2 - s5) * scale;
    *o[4] = (s3 + s4) * scale;
    *o[3] = (s3 - s4) * scale;
}

int32_t* workblock() { return ptr_tglobalbitmap.dctblock; }

// Transforms one plane's 64 values in the work block and writes its first `kept` zigzag
// coefficients, those from `quantized` on as 0 when the quantisation level is non-zero.
int8_t* encodeplane(int8_t* out, int chroma, int kept, int quantized)
{
    kq_bitmap_blockconverttodct(chroma);
    int32_t* block = workblock();
    // Clearing the tail instead of shortening the plane keeps its length fixed, so the decoder
    // need not know the quantisation level.
    if (ptr_tglobalbitmap.quantization != 0) std::fill(block + quantized, block + kept, 0);
    // The cast loses nothing, since the transform has already clamped each coefficient to
    // -128..127.
    for (int k = 0; k < kept; ++k) out[k] = static_cast<int8_t>(block[k]);
    return out + kept;
}

// Reads one plane's first `kept` zigzag coefficients into the work block and transforms it back
// into values.
const int8_t* decodeplane(const int8_t* in, int chroma, int kept, int32_t* values)
{
    int32_t* block = workblock();
    // The block still holds the previous plane's values, which would otherwise be taken for
    // high-frequency coefficients.
    std::fill(block, block + PIXELS, 0);
    for (int k = 0; k < kept; ++k) block[k] = in[k];
    kq_bitmap_blockconvertfromdct(chroma);
    std::copy(block, block + PIXELS, values);
    return in + kept;
}

} // namespace

// Maps a zigzag position to its natural index (row * 8 + column): position 2 is index 8, the first
// column of the second row.
const int32_t kq_bitmap_dctsort[PIXELS] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                           12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                           35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                           58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// The quantisation tables of JPEG (ITU-T T.81, Annex K, tables K.1 and K.2) in natural order,
// multiplied by 8 for the unscaled transform.
const float kq_bitmap_dctluminancequantizer[PIXELS] = {
    128.f, 88.f, 80.f, 128.f, 192.f, 320.f, 408.f, 488.f,
    96.f, 96.f, 112.f, 152.f, 208.f, 464.f, 480.f, 440.f,
    112.f, 104.f, 128.f, 192.f, 320.f, 456.f, 552.f, 448.f,
    112.f, 136.f, 176.f, 232.f, 408.f, 696.f, 640.f, 496.f,
    144.f, 176.f, 296.f, 448.f, 544.f, 872.f, 824.f, 616.f,
    192.f, 280.f, 440.f, 512.f, 648.f, 832.f, 904.f, 736.f,
    392.f, 512.f, 624.f, 696.f, 824.f, 968.f, 960.f, 808.f,
    576.f, 736.f, 760.f, 784.f, 896.f, 800.f, 824.f, 792.f,
};

const float kq_bitmap_dctchrominancequantizer[PIXELS] = {
    136.f, 144.f, 192.f, 376.f, 792.f, 792.f, 792.f, 792.f,
    144.f, 168.f, 208.f, 528.f, 792.f, 792.f, 792.f, 792.f,
    192.f, 208.f, 448.f, 792.f, 792.f, 792.f, 792.f, 792.f,
    376.f, 528.f, 792.f, 792.f, 792.f, 792.f, 792.f, 792.f,
    792.f, 792.f, 792.f, 792.f, 792.f, 792.f, 792.f, 792.f,
    792.f, 792.f, 792.f, 792.f, 792.f, 792.f, 792.f, 792.f,
    792.f, 792.f, 792.f, 792.f, 792.f, 792.f, 792.f, 792.f,
    792.f, 792.f, 792.f, 792.f, 792.f, 792.f, 792.f, 792.f,
};

int kq_bitmap_dctdatasize(int sizex, int sizey, bool alpha)
{
    // A 10x9 picture takes 2 x 2 blocks, so 160 bytes, or 192 with alpha.
    return kq_bitmap_blockdatasize(sizex, sizey, BLOCK, alpha ? COLOURBYTES + ALPHABYTES : COLOURBYTES, 0);
}

void kq_bitmap_blockconverttodct(int chroma)
{
    const float* q = quantizerof(chroma);
    int32_t* block = workblock();
    float f[PIXELS];
    for (int i = 0; i < PIXELS; ++i) f[i] = static_cast<float>(block[i]);
    for (int v = 0; v < BLOCK; ++v) forward1d(f + BLOCK * v, 1);
    for (int u = 0; u < BLOCK; ++u) forward1d(f + u, BLOCK);
    for (int k = 0; k < PIXELS; ++k) {
        const int z = kq_bitmap_dctsort[k];
        // The quantiser is in natural order, hence indexed by z, not k. A flat luma block of 128
        // sums to f[0] = 64 * 128 = 8192, and 8192 / 128 stores 64; its other coefficients are 0.
        // The clamp makes the result fit the signed byte it is stored in.
        block[k] = std::clamp(kq_float_toint(f[z] / q[z]), -128, 127);
    }
}

void kq_bitmap_blockconvertfromdct(int chroma)
{
    const float* q = quantizerof(chroma);
    int32_t* block = workblock();
    float g[PIXELS];
    for (int k = 0; k < PIXELS; ++k) {
        const int z = kq_bitmap_dctsort[k];
        g[z] = static_cast<float>(block[k]) * q[z];
    }
    for (int u = 0; u < BLOCK; ++u) inverse1d(g + u, BLOCK, 1.0f);
    // The forward passes leave a gain of 64 that is taken out here once, as 1/64; scaling in both
    // passes would apply it twice. Flat alpha of 255 gives 16320, stored as 16320 / 136 = 120, and
    // comes back as 120 * 136 / 64 = 255.
    for (int v = 0; v < BLOCK; ++v) inverse1d(g + BLOCK * v, 1, 0.015625f);
    // Values are not clamped here: dropped coefficients can push them below 0 or above 255, so the
    // users of the block must limit them.
    for (int i = 0; i < PIXELS; ++i) block[i] = kq_float_toint(g[i]);
}

void kq_bitmap_decodedct(const kq_tbitmapsink& sink, const int8_t* in, bool alpha)
{
    int32_t y[PIXELS], cb[PIXELS], cr[PIXELS], a[PIXELS];
    kq_tbitmapargb pixels[PIXELS];
    for (int y0 = 0; y0 < sink.sizey; y0 += BLOCK) {
        for (int x0 = 0; x0 < sink.sizex; x0 += BLOCK) {
            in = decodeplane(in, 0, LUMAKEPT, y);
            in = decodeplane(in, 1, CHROMAKEPT, cb);
            in = decodeplane(in, 1, CHROMAKEPT, cr);
            // A wrong alpha flag would shift every later plane by 8 bytes per block.
            if (alpha) in = decodeplane(in, 1, CHROMAKEPT, a);
            for (int i = 0; i < PIXELS; ++i) {
                int32_t r, g, b;
                kq_bitmap_pixelconvertyuvtorgb(y[i], cb[i], cr[i], &r, &g, &b);
                // Colour was clamped by the YUV conversion, but alpha comes straight from the
                // inverse transform and would wrap in a byte without its own clamp.
                pixels[i] = {kq_bitmap_byte(alpha ? std::clamp(a[i], 0, 255) : 255), kq_bitmap_byte(r), kq_bitmap_byte(g),
                             kq_bitmap_byte(b)};
            }
            sink.putblock(x0, y0, BLOCK, pixels);
        }
    }
}

int kq_bitmap_getdctsize(kq_tbitmap* picture)
{
    if (picture == nullptr) return 0;
    return kq_bitmap_dctdatasize(picture->sizex, picture->sizey, kq_bitmap_isalphapresent(picture) != 0);
}

int kq_bitmap_converttodct(kq_tbitmap* picture, int8_t* out)
{
    if (picture == nullptr || out == nullptr) return 0;
    // This has to match the answer the buffer was sized with, as alpha adds 8 bytes to each block.
    const bool alpha = kq_bitmap_isalphapresent(picture) != 0;
    kq_tbitmapblockreader reader;
    // The size is tested before open, which unpacks the picture in place, so a picture too large
    // to code is not unpacked here.
    if (kq_bitmap_dctdatasize(picture->sizex, picture->sizey, alpha) == 0 || !reader.open(picture)) return 0;
    int32_t* block = workblock();
    kq_tbitmapargb pixels[PIXELS];
    for (int y = 0; y < picture->sizey; y += BLOCK) {
        for (int x = 0; x < picture->sizex; x += BLOCK) {
            reader.read(x, y, BLOCK, pixels);
            int32_t cb[PIXELS], cr[PIXELS];
            // Luma goes directly into the work block because it is coded first; both chroma planes
            // wait in local arrays, since encodeplane replaces the block's contents with
            // coefficients.
            for (int i = 0; i < PIXELS; ++i) kq_bitmap_rgbtoyuv(pixels[i].r, pixels[i].g, pixels[i].b, &block[i], &cb[i], &cr[i]);
            out = encodeplane(out, 0, LUMAKEPT, LUMAQUANTIZED);
            std::copy(cb, cb + PIXELS, block);
            out = encodeplane(out, 1, CHROMAKEPT, CHROMAQUANTIZED);
            std::copy(cr, cr + PIXELS, block);
            out = encodeplane(out, 1, CHROMAKEPT, CHROMAQUANTIZED);
            if (!alpha) continue;
            for (int i = 0; i < PIXELS; ++i) block[i] = pixels[i].a;
            out = encodeplane(out, 1, CHROMAKEPT, CHROMAQUANTIZED);
        }
    }
    return alpha ? 1 : 0;
}

void kq_bitmap_convertfromdct(kq_tbitmap* picture, const int8_t* in, int alpha)
{
    kq_tbitmapsink sink;
    // The picture supplies the sizes, so in must hold kq_bitmap_dctdatasize bytes for them and for
    // this alpha setting. Channels closed by the write mask keep the values they have after the
    // depth conversion.
    if (in == nullptr || !kq_bitmap_opensink(picture, alpha != 0 ? 32 : 24, &sink)) return;
    kq_bitmap_decodedct(sink, in, alpha != 0);
}
