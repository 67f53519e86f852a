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

// Packets of pixels of that many bytes into size bytes; what the data cannot fill stays 0.
void unpackruns(kq_tbitmapbytes& in, uint8_t* out, int size, int bytes)
{
    for (int at = 0; at < size && in.remaining() > 0;) {
        const int packet = in.u8();
        const int count = std::min(((packet & (REPEAT - 1)) + 1) * bytes, size - at);
        if ((packet & REPEAT) != 0) {
            uint8_t pixel[4];
            in.read(pixel, bytes);
            for (int i = 0; i < count; ++i) out[at + i] = pixel[i % bytes];
        } else {
            in.read(out + at, count);
        }
        at += count;
    }
}

// The stored pixels in the picture's own forms: 16-bit A1 R5 G5 B5 to RGB565, B, G, R (and A) to
// (A,) R, G, B.
void toplainpixels(kq_tbitmap* picture)
{
    const int bytes = picture->bitpixel / 8;
    uint8_t* p = picture->picture;
    const int count = kq_bitmap_pixelcount(picture);
    for (int i = 0; i < count; ++i, p += bytes) {
        if (bytes == 2)
            kq_le_set16(p, static_cast<uint16_t>(kq_bitmap_rgb555to565(kq_le_get16(p))));
        else if (bytes > 2)
            std::reverse(p, p + bytes);
    }
}

void fliprows(kq_tbitmap* picture)
{
    const size_t row = static_cast<size_t>(picture->sizex) * (picture->bitpixel / 8);
    for (int top = 0, bottom = picture->sizey - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(picture->picture + top * row, picture->picture + (top + 1) * row, picture->picture + bottom * row);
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
    if (plain > int64_t{file.remaining()} * (packed ? PACKEDRATIO : 1)) return nullptr;
    kq_tbitmap* picture = kq_bitmap_newforeign(path, h.sizex, h.sizey, h.depth);
    if (picture == nullptr) return nullptr;
    if (h.depth == 8)
        for (int n = 0; n < KQ_BITMAP_NBCOLOR; ++n)
            kq_bitmap_writeentry(picture->palette, n, 255, map[n * 3 + 2], map[n * 3 + 1], map[n * 3]);
    if (packed)
        unpackruns(file, picture->picture, picture->size, h.depth / 8);
    else
        file.read(picture->picture, picture->size);
    if ((h.descriptor & TOPLEFT) == 0) fliprows(picture);
    toplainpixels(picture);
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
    uint8_t* p = picture->picture;
    const int count = kq_bitmap_pixelcount(picture);
    for (int i = 0; i < count; ++i, p += 4) std::reverse(p, p + 4);
    out.write(picture->picture, picture->size);
}

} // namespace

kq_tbitmap* kq_bitmap_loadtga(const char* path)
{
    return kq_bitmap_readwhole(path, [&](kq_tbitmapbytes& file) { return readtga(path, file); });
}

void kq_bitmap_savetga(kq_tbitmap* picture, const char* path)
{
    kq_bitmap_writewhole(picture, path, 32, writetga);
}
