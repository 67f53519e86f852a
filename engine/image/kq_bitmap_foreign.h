// Steps shared by the foreign picture readers and writers: a whole file read into memory and
// walked by a cursor that never reads past it, fields compared by their text, and a buffered
// whole-file writer.
#pragma once

#include <cstdint>

#include "engine/files/kq_chunckform.h"
#include "engine/image/kq_bitmap_internal.h"

// The bytes of a file. Reads past the end give zeros and leave the cursor at the end, so a field
// cut short by the file reads as zeros.
struct kq_tbitmapbytes {
    const uint8_t* data;
    int size;
    int at;
    int handle = -1; // the file's, open while it is read, where its damage is marked

    int remaining() const { return size - at; }
    // Moves the cursor to a position, clamped to 0..size.
    void seek(int64_t position) { at = static_cast<int>(position < 0 ? 0 : (position > size ? size : position)); }
    void skip(int64_t n) { seek(int64_t{at} + n); }
    int u8() { return at < size ? data[at++] : (at = size, 0); }
    int le16()
    {
        const int low = u8();
        return low | u8() << 8;
    }
    int be16()
    {
        const int high = u8();
        return high << 8 | u8();
    }
    int32_t le32()
    {
        const uint32_t low = static_cast<uint32_t>(le16());
        return static_cast<int32_t>(low | static_cast<uint32_t>(le16()) << 16);
    }
    uint32_t be32()
    {
        const uint32_t high = static_cast<uint32_t>(be16());
        return high << 16 | static_cast<uint32_t>(be16());
    }
    // Copies n bytes, zeros for those past the end.
    void read(uint8_t* out, int n);
    // Whether the n bytes at the cursor equal the text ignoring the case of A-Z.
    bool sametext(const char* text, int n) const;
};

// The whole file in a new heap block, its handle kept open (kq_bitmap_closefile releases both);
// false, with nothing to release, for a missing, empty or unreadable file.
bool kq_bitmap_readfile(const char* path, kq_tbitmapbytes* bytes);
void kq_bitmap_closefile(kq_tbitmapbytes* bytes);

// Runs read(file) over the whole file and releases it; null for a file that cannot be read.
template <class Read> kq_tbitmap* kq_bitmap_readwhole(const char* path, Read read)
{
    kq_tbitmapbytes file;
    if (!kq_bitmap_readfile(path, &file)) return nullptr;
    kq_tbitmap* picture = read(file);
    kq_bitmap_closefile(&file);
    return picture;
}

// A file whose fields claim bytes that are not there, or sides no picture has, is damaged: marked
// so (kq_file_setdamaged, with the text the format makes) and read as no picture. Null.
kq_tbitmap* kq_bitmap_damaged(const kq_tbitmapbytes& file, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The picture the file's data could not fill is released and the file damaged likewise. Null.
kq_tbitmap* kq_bitmap_unfilled(const kq_tbitmapbytes& file, kq_tbitmap* picture);
// Sides that make a picture the module allows; other sides are damage (false).
bool kq_bitmap_sidesvalid(const kq_tbitmapbytes& file, int64_t sizex, int64_t sizey, int bits);
// Pixel data of streambytes, each unpacking to at most ratio bytes, can fill plainbytes of pixels;
// less is damage (false).
bool kq_bitmap_datavalid(const kq_tbitmapbytes& file, int64_t plainbytes, int64_t streambytes, int64_t ratio);

// A new plain picture of the path's file name and those sizes (the colour cube in its palette), or
// null when there are no pixels or too many for the module's limit. Its pixels are 0, or left as
// the heap gives them to a reader that writes every byte.
kq_tbitmap* kq_bitmap_newforeign(const char* path, int64_t sizex, int64_t sizey, int bits, bool cleared = true);
// Palette entries from a table of R, G, B triples, each opaque.
void kq_bitmap_setrgbpalette(kq_tbitmap* picture, const uint8_t* rgb);

// Writes a file whole through the file layer's whole-file save: the old file is replaced only once
// every byte is written.
struct kq_tbitmapwriter {
    int handle;
    int used;
    bool failed;
    uint8_t buffer[4096];

    bool open(const char* path);
    void put8(int value);
    void put16le(int value);
    void write(const uint8_t* bytes, int n);
    // 0 when the file was replaced, else -1.
    int close(const char* path);

private:
    void flush();
};

// The widest and highest picture a file storing its sides in 16 bits holds.
constexpr int KQ_BITMAP_SIDE16 = 0xFFFF;

// Whether the picture's sides fit the format's largest; when not, prints the writer's error.
bool kq_bitmap_sidesfit(const kq_tbitmap* picture, int largest, const char* writer);

// Writes a copy of the picture, unpacked and converted to that depth, as the file: write(out,
// copy) gives its bytes. 0 once the file is replaced; else -1 with the writer's error: nothing for a
// null picture, nor for one whose sides do not fit in 16 bits, and the old file kept whole when the
// new one could not be written.
template <class Write>
int kq_bitmap_writewhole(kq_tbitmap* picture, const char* path, int bits, const char* writer, Write write)
{
    if (picture == nullptr || !kq_bitmap_sidesfit(picture, KQ_BITMAP_SIDE16, writer)) return -1;
    kq_tbitmap* copy = kq_bitmap_copy(picture);
    kq_bitmap_crunch(copy, 0);
    kq_bitmap_convert(copy, bits);
    kq_tbitmapwriter out;
    int result = -1;
    if (copy->crunch == 0 && copy->bitpixel == bits && out.open(path)) {
        write(out, copy);
        result = out.close(path);
    }
    kq_bitmap_free(copy);
    if (result != 0) kq_chunckform_reportunsaved(writer, path);
    return result;
}

// The 16-bit forms of foreign files to a 16-bit picture's RGB565: A1 (or X1) R5 G5 B5 with green
// widened by a zero bit.
inline int kq_bitmap_rgb555to565(int w) { return (w & 0x7C00) << 1 | (w & 0x03E0) << 1 | (w & 0x001F); }
