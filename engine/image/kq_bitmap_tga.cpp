// TGA files: colour-mapped and true-colour pictures, plain or run-length packed, read at 8, 16, 24
// or 32 bits, and pictures written as plain 32-bit files from the top row.
#include <algorithm>
#include <cstring>

#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_bitmap_foreign.h"

namespace {

constexpr int MAPPED = 1;
constexpr int TRUECOLOUR = 2;
constexpr int PACKEDMAPPED = 9;
constexpr int PACKEDTRUECOLOUR = 10;
// Descriptor bit of pictures stored from the top row.
constexpr int TOPLEFT = 0x20;
// A packet byte with this bit repeats one pixel, else it copies pixels; either counts 1 to 128.
constexpr int REPEAT = 0x80;
// A two-pixel packet of one byte and one pixel gives at most 128 pixels: no packed byte gives more
// than 128 bytes.
constexpr int PACKEDRATIO = 128;
constexpr int MAPENTRIES = KQ_BITMAP_NBCOLOR * 3;

struct kq_ttgaheader {
    int idlength, type, maplength, mapbits, sizex, sizey, depth, descriptor;
};

kq_ttgaheader readheader(kq_tbitmapbytes& file)
{
    kq_ttgaheader h{};
    h.idlength = file.u8();
    file.skip(1); // colour-map type
    h.type = file.u8();
    file.skip(2); // first colour-map entry
    h.maplength = file.le16();
    h.mapbits = file.u8();
    file.skip(4); // origin
    h.sizex = file.le16();
    h.sizey = file.le16();
    h.depth = file.u8();
    h.descriptor = file.u8();
    return h;
}

// Packets of pixels of that many bytes into size bytes; false when the data ends before they are
// all filled.
bool unpackruns(kq_tbitmapbytes& in, uint8_t* out, int size, int bytes)
{
    int at = 0;
    while (at < size && in.remaining() > 0) {
        const int packet = in.u8();
        const bool repeat = (packet & REPEAT) != 0;
        const int count = std::min(((packet & (REPEAT - 1)) + 1) * bytes, size - at);
        if (in.remaining() < (repeat ? bytes : count)) return false;
        if (repeat) {
            uint8_t pixel[4];
            in.read(pixel, bytes);
            for (int i = 0; i < count; ++i) out[at + i] = pixel[i % bytes];
        } else {
            in.read(out + at, count);
        }
        at += count;
    }
    return at == size;
}

// Stored pixels to the picture's forms (in place when in is out): 16-bit A1 R5 G5 B5 to RGB565, B,
// G, R (and A) to (A,) R, G, B.
void topixels(const uint8_t* in, uint8_t* out, int count, int bits)
{
    switch (bits) {
    case 8: std::memmove(out, in, static_cast<size_t>(count)); break;
    case 16:
        for (int i = 0; i < count; ++i)
            kq_le_set16(out + 2 * i, static_cast<uint16_t>(kq_bitmap_rgb555to565(kq_le_get16(in + 2 * i))));
        break;
    case 24:
        for (int i = 0; i < count; ++i) {
            const uint8_t b = in[3 * i];
            out[3 * i] = in[3 * i + 2];
            out[3 * i + 1] = in[3 * i + 1];
            out[3 * i + 2] = b;
        }
        break;
    default:
        for (int i = 0; i < count; ++i) {
            uint32_t v;
            std::memcpy(&v, in + 4 * i, 4);
            v = __builtin_bswap32(v);
            std::memcpy(out + 4 * i, &v, 4);
        }
        break;
    }
}

void fliprows(kq_tbitmap* picture)
{
    const size_t row = static_cast<size_t>(picture->sizex) * (picture->bitpixel / 8);
    for (int top = 0, bottom = picture->sizey - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(picture->picture + top * row, picture->picture + (top + 1) * row, picture->picture + bottom * row);
}

// Plain rows straight from the file, in the picture's order and forms.
void readplainrows(kq_tbitmapbytes& file, kq_tbitmap* picture, bool topdown)
{
    const size_t row = static_cast<size_t>(picture->sizex) * (picture->bitpixel / 8);
    const uint8_t* first = file.data + file.at;
    for (int y = 0; y < picture->sizey; ++y)
        topixels(first + (topdown ? y : picture->sizey - 1 - y) * row, picture->picture + y * row, picture->sizex,
                 picture->bitpixel);
}

kq_tbitmap* readtga(const char* path, kq_tbitmapbytes& file)
{
    const kq_ttgaheader h = readheader(file);
    const bool packed = h.type == PACKEDMAPPED || h.type == PACKEDTRUECOLOUR;
    if ((h.type != MAPPED && h.type != TRUECOLOUR && !packed) ||
        (h.depth != 8 && h.depth != 16 && h.depth != 24 && h.depth != 32))
        return nullptr;
    file.skip(h.idlength);
    // Only the first 256 entries of the colour map are kept, as B, G, R triples.
    const int mapstart = file.at;
    uint8_t map[MAPENTRIES] = {};
    const int mapbytes = h.maplength * h.mapbits / 8;
    file.read(map, std::min(mapbytes, MAPENTRIES));
    file.seek(int64_t{mapstart} + mapbytes);
    const int64_t plain = int64_t{h.sizex} * h.sizey * (h.depth / 8);
    if (!kq_bitmap_sidesvalid(file, h.sizex, h.sizey, h.depth) ||
        !kq_bitmap_datavalid(file, plain, file.remaining(), packed ? PACKEDRATIO : 1))
        return nullptr;
    // Every byte of the pixels is written below.
    kq_tbitmap* picture = kq_bitmap_newforeign(path, h.sizex, h.sizey, h.depth, false);
    if (h.depth == 8)
        for (int n = 0; n < KQ_BITMAP_NBCOLOR; ++n)
            kq_bitmap_writeentry(picture->palette, n, 255, map[n * 3 + 2], map[n * 3 + 1], map[n * 3]);
    const bool topdown = (h.descriptor & TOPLEFT) != 0;
    if (!packed) {
        readplainrows(file, picture, topdown);
        return picture;
    }
    if (!unpackruns(file, picture->picture, picture->size, h.depth / 8)) return kq_bitmap_unfilled(file, picture);
    if (!topdown) fliprows(picture);
    topixels(picture->picture, picture->picture, kq_bitmap_pixelcount(picture), h.depth);
    return picture;
}

void writetga(kq_tbitmapwriter& out, kq_tbitmap* picture)
{
    // No identifier or colour map, plain true colour, 32 bits from the top row.
    static constexpr uint8_t start[] = {0, 0, TRUECOLOUR, 0, 0, 0, 0, 2, 0, 0, 0, 0};
    out.write(start, sizeof start);
    out.put16le(picture->sizex);
    out.put16le(picture->sizey);
    out.put8(32);
    out.put8(TOPLEFT);
    // A, R, G, B to B, G, R, A is the same reversal as the reader's.
    topixels(picture->picture, picture->picture, kq_bitmap_pixelcount(picture), 32);
    out.write(picture->picture, picture->size);
}

} // namespace

kq_tbitmap* kq_bitmap_loadtga(const char* path)
{
    return kq_bitmap_readwhole(path, [&](kq_tbitmapbytes& file) { return readtga(path, file); });
}

int kq_bitmap_savetga(kq_tbitmap* picture, const char* path)
{
    return kq_bitmap_writewhole(picture, path, 32, "kq_bitmap_savetga", writetga);
}
