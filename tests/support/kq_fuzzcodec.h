// Shared steps of the codec decoders' fuzz targets: the engine they need, frame sizes and bytes of
// exact length taken from the input, and a packed picture made from arbitrary stored bytes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/files/kq_crunch.h"
#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_bitmap_internal.h"
#include "tests/support/kq_fuzzpicture.h"

// Reads the input front to back; past its end every byte reads 0.
struct KqFuzzInput {
    const uint8_t* data;
    size_t size;

    int byte()
    {
        if (size == 0) return 0;
        --size;
        return *data++;
    }
    // A size of 1 to limit.
    int dimension(int limit) { return byte() % limit + 1; }
    // Exactly n bytes (a buffer of that length, so that the sanitizers see any read past it).
    std::vector<uint8_t> bytes(size_t n)
    {
        std::vector<uint8_t> out(n, 0);
        const size_t taken = std::min(n, size);
        if (taken != 0) std::memcpy(out.data(), data, taken);
        data += taken;
        size -= taken;
        return out;
    }
    std::vector<uint8_t> rest() { return bytes(size); }
};

// A picture of that size and depth whose stored data is the given bytes, packed with the method,
// made plain by a pixel access. Bytes the method cannot hold are left alone, as the picture reader
// refuses them.
inline void kq_fuzzcodec_decrunch(int sizex, int sizey, int bitpixel, int method, const std::vector<uint8_t>& stored)
{
    if (stored.empty()) return;
    kq_tbitmap* picture = kq_bitmap_create("fuzz", sizex, sizey, bitpixel);
    kq_bitmap_freedata(picture->picture);
    picture->picture = kq_bitmap_newdata(static_cast<int>(stored.size()));
    std::memcpy(picture->picture, stored.data(), stored.size());
    picture->size = static_cast<int>(stored.size());
    picture->crunch = method;
    if (!kq_bitmap_validstored(picture)) {
        kq_bitmap_free(picture);
        return;
    }
    int32_t a, r, g, b;
    kq_bitmap_getpixel(picture, sizex - 1, sizey - 1, &a, &r, &g, &b);
    kq_bitmap_free(picture);
}

// With KQ_FUZZ_SEEDS naming a folder, writes one seed there.
inline void kq_fuzzcodec_writeseed(const std::string& name, const std::vector<uint8_t>& bytes)
{
    const char* folder = std::getenv("KQ_FUZZ_SEEDS");
    if (folder == nullptr) return;
    std::ofstream(std::string(folder) + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A test scene of a fuzz target's sizes: a gradient with a noisy corner, alpha falling to the right.
inline kq_tbitmap* kq_fuzzcodec_scene(int sizex, int sizey, int bitpixel)
{
    kq_tbitmap* picture = kq_bitmap_create("seed", sizex, sizey, 32);
    for (int y = 0; y < sizey; ++y)
        for (int x = 0; x < sizex; ++x) {
            const uint32_t noise = x > sizex / 2 && y > sizey / 2 ? static_cast<uint32_t>(x * 7919 + y * 104729) : 0;
            const uint32_t argb = static_cast<uint32_t>(255 - x * 255 / sizex) | (x * 4 & 255) << 8 |
                                  (y * 4 & 255) << 16 | static_cast<uint32_t>((x + y) * 2 & 255) << 24;
            kq_bitmap_setrawpixel(picture, x, y, argb ^ (noise & 0xFFFFFF00u));
        }
    kq_bitmap_convert(picture, bitpixel);
    return picture;
}

// The stored bytes of a picture packed with the method.
inline std::vector<uint8_t> kq_fuzzcodec_packed(kq_tbitmap* picture, int method)
{
    kq_tbitmap* copy = kq_bitmap_copy(picture);
    kq_bitmap_crunch(copy, method);
    std::vector<uint8_t> bytes(copy->picture, copy->picture + copy->size);
    kq_bitmap_free(copy);
    return bytes;
}

inline std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The frame decoders' targets: frame sizes from the first bytes, a previous frame made from them,
// then the stream at its exact length, which the decoder must not read past; the stream also goes
// in as the stored data of a picture packed with the method.
using kq_tfuzzframepacker = void (*)(const uint16_t*, const uint16_t*, uint8_t*, int, int, int*, int);
using kq_tfuzzframeunpacker = void (*)(uint8_t**, const uint16_t*, uint16_t**, int, int, int);

inline std::vector<uint16_t> kq_fuzzcodec_previousframe(int sizex, int sizey)
{
    std::vector<uint16_t> previous(static_cast<size_t>(sizex) * sizey);
    for (size_t i = 0; i < previous.size(); ++i) previous[i] = static_cast<uint16_t>(i * 0x9E37u);
    return previous;
}

// Seeds: a scene coded at three quality levels.
inline void kq_fuzzcodec_frameseeds(kq_tfuzzframepacker pack)
{
    const int sizex = 40, sizey = 33;
    kq_tbitmap* picture = kq_fuzzcodec_scene(sizex, sizey, 16);
    const std::vector<uint16_t> previous = kq_fuzzcodec_previousframe(sizex, sizey);
    std::vector<uint16_t> pixels(previous.size());
    std::memcpy(pixels.data(), picture->picture, pixels.size() * 2);
    for (int q : {0, 16, 200}) {
        std::vector<uint8_t> stream(static_cast<size_t>(kq_crunch_getsize(picture->size)));
        int size = picture->size;
        pack(pixels.data(), previous.data(), stream.data(), sizex, sizey, &size, q);
        stream.resize(static_cast<size_t>(size));
        kq_fuzzcodec_writeseed("seed" + std::to_string(q), std::vector<uint8_t>{sizex - 1, sizey - 1} + stream);
    }
    kq_bitmap_free(picture);
}

inline void kq_fuzzcodec_frame(const uint8_t* data, size_t size, kq_tfuzzframeunpacker unpack, int method)
{
    KqFuzzInput input = {data, size};
    const int sizex = input.dimension(80), sizey = input.dimension(80);
    const std::vector<uint16_t> previous = kq_fuzzcodec_previousframe(sizex, sizey);
    std::vector<uint16_t> frame(previous.size());
    std::vector<uint8_t> stream = input.rest();
    uint8_t* in = stream.data();
    uint16_t* out = frame.data();
    unpack(&in, previous.data(), &out, sizex, sizey, static_cast<int>(stream.size()));
    if (in < stream.data() || in > stream.data() + stream.size()) __builtin_trap();
    if (out != frame.data() && out != frame.data() + frame.size()) __builtin_trap();
    kq_fuzzcodec_decrunch(sizex, sizey, 16, method, stream);
}
