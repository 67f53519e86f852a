// Small foreign picture files built byte by byte, for the readers' tests and the fuzzers' seeds:
// IFF "PBM ", PCX, BMP, DDS, TGA, and GIF whose LZW data codes every pixel as a root.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/files/kq_file.h"
#include "engine/image/kq_bitmap.h"

using KqBytes = std::vector<uint8_t>;

inline void kq_put8(KqBytes& b, int v) { b.push_back(static_cast<uint8_t>(v)); }
inline void kq_put16le(KqBytes& b, int v)
{
    kq_put8(b, v);
    kq_put8(b, v >> 8);
}
inline void kq_put32le(KqBytes& b, int64_t v)
{
    kq_put16le(b, static_cast<int>(v));
    kq_put16le(b, static_cast<int>(v >> 16));
}
inline void kq_put16be(KqBytes& b, int v)
{
    kq_put8(b, v >> 8);
    kq_put8(b, v);
}
inline void kq_put32be(KqBytes& b, int64_t v)
{
    kq_put16be(b, static_cast<int>(v >> 16));
    kq_put16be(b, static_cast<int>(v));
}
inline void kq_puttext(KqBytes& b, const char* text) { b.insert(b.end(), text, text + std::strlen(text)); }
inline void kq_putbytes(KqBytes& b, const KqBytes& more) { b.insert(b.end(), more.begin(), more.end()); }

// 256 R, G, B entries: entry n is (n, 255 - n, n / 2).
inline KqBytes kq_rgbtable()
{
    KqBytes rgb;
    for (int n = 0; n < 256; ++n) {
        kq_put8(rgb, n);
        kq_put8(rgb, 255 - n);
        kq_put8(rgb, n / 2);
    }
    return rgb;
}

// An IFF "FORM" of that form type with "BMHD", "CMAP" (the table of kq_rgbtable) and "BODY".
inline KqBytes kq_iffbytes(int sizex, int sizey, int planes, int compression, const KqBytes& body,
                           const char* formtype = "PBM ")
{
    KqBytes chunks;
    kq_puttext(chunks, formtype);
    kq_puttext(chunks, "BMHD");
    kq_put32be(chunks, 20);
    kq_put16be(chunks, sizex);
    kq_put16be(chunks, sizey);
    kq_put32be(chunks, 0); // x, y
    kq_put8(chunks, planes);
    kq_put8(chunks, 0); // masking
    kq_put8(chunks, compression);
    kq_put8(chunks, 0);
    kq_put16be(chunks, 0);                  // transparent colour
    kq_put16be(chunks, 0x0101);             // aspect
    kq_put16be(chunks, sizex);
    kq_put16be(chunks, sizey);
    kq_puttext(chunks, "CMAP");
    kq_put32be(chunks, 768);
    kq_putbytes(chunks, kq_rgbtable());
    kq_puttext(chunks, "BODY");
    kq_put32be(chunks, static_cast<int64_t>(body.size()));
    kq_putbytes(chunks, body);
    if (body.size() % 2 != 0) kq_put8(chunks, 0);
    KqBytes file;
    kq_puttext(file, "FORM");
    kq_put32be(file, static_cast<int64_t>(chunks.size()));
    kq_putbytes(file, chunks);
    return file;
}

// A PCX file of one 8-bit plane: the header, the stored data, the marker and kq_rgbtable.
inline KqBytes kq_pcxbytes(int version, int encoding, int sizex, int sizey, int bytesperline, const KqBytes& data,
                           int marker = 12)
{
    KqBytes file;
    for (int v : {10, version, encoding, 8}) kq_put8(file, v);
    for (int v : {0, 0, sizex - 1, sizey - 1, 72, 72}) kq_put16le(file, v);
    file.resize(file.size() + 48 + 1);
    kq_put8(file, 1); // planes
    kq_put16le(file, bytesperline);
    kq_put16le(file, 1);
    file.resize(128);
    kq_putbytes(file, data);
    kq_put8(file, marker);
    kq_putbytes(file, kq_rgbtable());
    return file;
}

// A BMP file with an information header of that size (40, or 108 and 124 as current tools write,
// the fields past the first 40 zero but the colour space "sRGB") and its rows that many bytes past
// the palette, at the data offset; rows as stored (padded, in file order), and for 8 bits 256
// entries B, G, R, 0 taken from kq_rgbtable.
inline KqBytes kq_bmpbytes(int bits, int sizex, int height, const KqBytes& rows, int compression = 0,
                           int headersize = 40, int gap = 0)
{
    KqBytes palette;
    if (bits == 8) {
        const KqBytes rgb = kq_rgbtable();
        for (int n = 0; n < 256; ++n) {
            for (int c : {2, 1, 0}) kq_put8(palette, rgb[n * 3 + c]);
            kq_put8(palette, 0);
        }
    }
    const int offset = 14 + headersize + static_cast<int>(palette.size()) + gap;
    KqBytes file;
    kq_puttext(file, "BM");
    kq_put32le(file, offset + static_cast<int64_t>(rows.size()));
    kq_put32le(file, 0);
    kq_put32le(file, offset);
    for (int64_t v : {int64_t{headersize}, int64_t{sizex}, int64_t{height}}) kq_put32le(file, v);
    kq_put16le(file, 1);
    kq_put16le(file, bits);
    for (int64_t v : {int64_t{compression}, static_cast<int64_t>(rows.size()), int64_t{2835}, int64_t{2835},
                      int64_t{bits == 8 ? 256 : 0}, int64_t{0}})
        kq_put32le(file, v);
    if (headersize > 40) {
        file.resize(file.size() + 16, 0); // colour masks
        kq_puttext(file, "BGRs");         // the colour space "sRGB" as a little-endian tag
        file.resize(14 + static_cast<size_t>(headersize), 0);
    }
    kq_putbytes(file, palette);
    file.resize(file.size() + static_cast<size_t>(gap), 0xEE);
    kq_putbytes(file, rows);
    return file;
}

// A DDS file of one level: the 128-byte header with that four-character code, then the blocks.
inline KqBytes kq_ddsbytes(const char* code, int sizex, int sizey, const KqBytes& blocks, int headersize = 124)
{
    KqBytes file;
    kq_puttext(file, "DDS ");
    for (int64_t v : {int64_t{headersize}, int64_t{0x1007}, int64_t{sizey}, int64_t{sizex}, int64_t{0}, int64_t{0},
                      int64_t{1}})
        kq_put32le(file, v);
    file.resize(file.size() + 44);
    kq_put32le(file, 32);
    kq_put32le(file, 4);
    kq_puttext(file, code);
    file.resize(128);
    kq_putbytes(file, blocks);
    return file;
}

// A TGA file: the 18-byte header, an identifier, a colour map of 24-bit entries and the pixels as
// stored.
inline KqBytes kq_tgabytes(int type, int depth, int sizex, int sizey, int descriptor, const KqBytes& pixels,
                           const KqBytes& map = {}, const std::string& id = "")
{
    KqBytes file;
    kq_put8(file, static_cast<int>(id.size()));
    kq_put8(file, map.empty() ? 0 : 1);
    kq_put8(file, type);
    kq_put16le(file, 0);
    kq_put16le(file, static_cast<int>(map.size() / 3));
    kq_put8(file, map.empty() ? 0 : 24);
    for (int v : {0, 0, sizex, sizey}) kq_put16le(file, v);
    kq_put8(file, depth);
    kq_put8(file, descriptor);
    kq_puttext(file, id.c_str());
    kq_putbytes(file, map);
    kq_putbytes(file, pixels);
    return file;
}

// GIF image data (the code size byte, sub-blocks, the empty block) of codes of size bits each, or
// of the sizes given code by code.
inline KqBytes kq_gifdata(int minsize, const std::vector<int>& codes, int size, const std::vector<int>& sizes = {})
{
    KqBytes packed;
    uint32_t bits = 0;
    int count = 0;
    for (size_t i = 0; i < codes.size(); ++i) {
        bits |= static_cast<uint32_t>(codes[i]) << count;
        for (count += sizes.empty() ? size : sizes[i]; count >= 8; count -= 8, bits >>= 8)
            kq_put8(packed, static_cast<int>(bits));
    }
    if (count > 0) kq_put8(packed, static_cast<int>(bits));
    KqBytes data{static_cast<uint8_t>(minsize)};
    for (size_t at = 0; at < packed.size(); at += 255) {
        const size_t n = std::min<size_t>(255, packed.size() - at);
        kq_put8(data, static_cast<int>(n));
        data.insert(data.end(), packed.begin() + static_cast<long>(at), packed.begin() + static_cast<long>(at + n));
    }
    kq_put8(data, 0);
    return data;
}

// Codes giving every pixel as a root: a clear code starts each run short enough that the code
// size stays minsize + 1; the end code closes the data.
inline std::vector<int> kq_gifrootcodes(const KqBytes& pixels, int minsize)
{
    const int clear = 1 << minsize;
    std::vector<int> codes;
    for (size_t i = 0; i < pixels.size(); ++i) {
        if (i % static_cast<size_t>(clear - 2) == 0) codes.push_back(clear);
        codes.push_back(pixels[i]);
    }
    codes.push_back(clear + 1);
    return codes;
}

// A GIF89a file with kq_rgbtable as its global table, the extension blocks given, and one image of
// that data, with a local table of 256 entries when one is given.
inline KqBytes kq_gifbytes(int sizex, int sizey, const KqBytes& data, bool interlaced = false,
                           const KqBytes& extensions = {}, const KqBytes& local = {})
{
    KqBytes file;
    kq_puttext(file, "GIF89a");
    kq_put16le(file, sizex);
    kq_put16le(file, sizey);
    kq_put8(file, 0xF7);
    kq_put16le(file, 0);
    kq_putbytes(file, kq_rgbtable());
    kq_putbytes(file, extensions);
    kq_put8(file, 0x2C);
    for (int v : {0, 0, sizex, sizey}) kq_put16le(file, v);
    kq_put8(file, (interlaced ? 0x40 : 0) | (local.empty() ? 0 : 0x87));
    kq_putbytes(file, local);
    kq_putbytes(file, data);
    kq_put8(file, 0x3B);
    return file;
}

// Loads bytes installed as a memory file of that name.
inline kq_tbitmap* kq_loadforeign(kq_tbitmap* (*load)(const char*), const char* name, const KqBytes& bytes)
{
    kq_filememory_directinstall(name, bytes.data(), static_cast<int>(bytes.size()));
    kq_tbitmap* picture = load(name);
    kq_filememory_uninstall(name);
    return picture;
}

// The bytes a writer gives for the picture, written to a memory file of that name.
inline KqBytes kq_savedforeign(int (*save)(kq_tbitmap*, const char*), const char* name, kq_tbitmap* picture)
{
    kq_filememory_directcreate(name);
    save(picture, name);
    void* data = nullptr;
    int size = 0;
    kq_filememory_getbuffer(name, &data, &size);
    KqBytes bytes(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    kq_filememory_uninstall(name);
    return bytes;
}
