// Foreign picture files: the steps the readers and writers share, and the IFF, PCX, BMP and DDS
// readers. Every reader takes the whole file into memory and reads it through a cursor bounded by
// it; a picture is made only when the file's bytes describe all its pixels (plain pixel data must
// be there whole, packed data must unpack to every pixel): a file whose fields claim more than its
// bytes hold is damaged.
#include "engine/image/kq_bitmap_foreign.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/core/kq_console.h"
#include "engine/core/kq_str.h"
#include "engine/files/kq_chunckform.h"
#include "engine/files/kq_file.h"
#include "engine/image/kq_bitmap_codec.h"
#include "engine/image/kq_bitmap_codec_internal.h"

namespace {

constexpr int RGBPALETTESIZE = KQ_BITMAP_NBCOLOR * 3;

// The most bytes one byte of each packed form unpacks to: a two-byte run of IFF's ByteRun1 gives
// 128, one of PCX 63.
constexpr int BYTERUN1RATIO = 64;
constexpr int PCXRUNRATIO = 32;

// Whether a stream of that many bytes, each unpacking to at most ratio bytes, can fill a picture.
bool candescribe(int64_t plainbytes, int64_t streambytes, int64_t ratio) { return plainbytes <= streambytes * ratio; }

// Whether sizes read from a file make a picture the module allows.
bool sizesfit(int64_t sizex, int64_t sizey, int bits)
{
    return sizex >= 1 && sizey >= 1 && sizex <= INT32_MAX && sizey <= INT32_MAX &&
           kq_bitmap_fits(static_cast<int>(sizex), static_cast<int>(sizey), bits);
}

// The bytes of part of a file as a file of their own (the part clamped to the file).
kq_tbitmapbytes partof(const kq_tbitmapbytes& file, int64_t start, int64_t length)
{
    kq_tbitmapbytes part{file.data, file.size, 0, file.handle};
    part.seek(start);
    const int64_t end = std::min<int64_t>(int64_t{part.at} + std::max<int64_t>(length, 0), file.size);
    return {file.data + part.at, static_cast<int>(end - part.at), 0, file.handle};
}

// IFF: chunks found by scanning the file byte by byte for their tag.
struct kq_tiffchunk {
    int at;         // position of the tag
    int64_t length; // as stored
    kq_tbitmapbytes content;
};

// A chunk whose stored length runs past the file is damage.
bool iffwhole(const kq_tbitmapbytes& file, const kq_tiffchunk& chunk, const char* tag)
{
    if (chunk.length <= chunk.content.size) return true;
    kq_bitmap_damaged(file, "[%s] claims %lld bytes, %d there", tag, static_cast<long long>(chunk.length),
                      chunk.content.size);
    return false;
}

bool findiffchunk(const kq_tbitmapbytes& file, const char* tag, int from, kq_tiffchunk* chunk)
{
    kq_tbitmapbytes cursor{file.data, file.size, 0};
    for (int at = std::max(from, 0); int64_t{at} + 8 <= file.size; ++at) {
        cursor.seek(at);
        if (!cursor.sametext(tag, 4)) continue;
        cursor.skip(4);
        const int64_t length = cursor.be32();
        *chunk = {at, length, partof(file, int64_t{at} + 8, length)};
        return true;
    }
    return false;
}

// ByteRun1: a count n above 128 repeats the next byte 257 - n times, one of 0 to 128 copies the next
// n + 1 bytes; runs are cut at the end of the output. False when the input ends before the output
// is full.
bool unpackbyterun1(kq_tbitmapbytes& in, uint8_t* out, int size)
{
    int at = 0;
    while (at < size && in.remaining() > 0) {
        const int n = in.u8();
        const int count = std::min(n > 128 ? 257 - n : n + 1, size - at);
        if (in.remaining() < (n > 128 ? 1 : count)) return false;
        if (n > 128)
            std::memset(out + at, in.u8(), static_cast<size_t>(count));
        else
            in.read(out + at, count);
        at += count;
    }
    return at == size;
}

kq_tbitmap* readiff(const char* path, kq_tbitmapbytes& file)
{
    kq_tiffchunk form, header, body;
    if (!findiffchunk(file, "FORM", 0, &form)) return nullptr;
    kq_tbitmapbytes formtype = partof(file, int64_t{form.at} + 8, 4);
    const int after = form.at + 12;
    if (!formtype.sametext("PBM ", 4) || !iffwhole(file, form, "FORM") || !findiffchunk(file, "BMHD", after, &header) ||
        !findiffchunk(file, "BODY", after, &body) || !iffwhole(file, body, "BODY"))
        return nullptr;
    const int sizex = header.content.be16();
    const int sizey = header.content.be16();
    header.content.skip(4);
    const int planes = header.content.u8();
    header.content.skip(1);
    const int compression = header.content.u8();
    const int64_t plain = int64_t{sizex} * sizey;
    if (planes != 8 || !kq_bitmap_sidesvalid(file, sizex, sizey, 8) ||
        !kq_bitmap_datavalid(file, plain, body.content.size, compression != 0 ? BYTERUN1RATIO : 1))
        return nullptr;
    kq_tbitmap* picture = kq_bitmap_newforeign(path, sizex, sizey, 8);
    // The colour map is 256 entries whatever its chunk's length says.
    uint8_t rgb[RGBPALETTESIZE] = {};
    kq_tiffchunk map;
    if (findiffchunk(file, "CMAP", after, &map)) partof(file, int64_t{map.at} + 8, RGBPALETTESIZE).read(rgb, RGBPALETTESIZE);
    kq_bitmap_setrgbpalette(picture, rgb);
    if (compression == 0)
        body.content.read(picture->picture, picture->size);
    else if (!unpackbyterun1(body.content, picture->picture, picture->size))
        return kq_bitmap_unfilled(file, picture);
    return picture;
}

// PCX: a 128-byte header, the pixel rows, then the byte 12 and a 256-entry colour map.
constexpr int PCXHEADER = 128;
constexpr int PCXTRAILER = 1 + RGBPALETTESIZE;
constexpr int PCXMARKER = 12;

struct kq_tpcxheader {
    int version, encoding, bits, planes, sizex, sizey, bytesperline;
};

kq_tpcxheader readpcxheader(kq_tbitmapbytes header)
{
    kq_tpcxheader h{};
    header.skip(1); // manufacturer
    h.version = header.u8();
    h.encoding = header.u8();
    h.bits = header.u8();
    const int xmin = header.le16(), ymin = header.le16(), xmax = header.le16(), ymax = header.le16();
    header.skip(4 + 48 + 1); // resolutions, 16-colour palette, reserved byte
    h.planes = header.u8();
    h.bytesperline = header.le16();
    h.sizex = xmax - xmin + 1;
    h.sizey = ymax - ymin + 1;
    return h;
}

// The pixel bytes of PCX rows: a byte above 0xC0 repeats the next one (that byte - 0xC0) times;
// any other byte is a pixel. Runs go on across rows.
struct kq_tpcxrun {
    kq_tbitmapbytes* in;
    int left;
    int value;
    bool dry; // a pixel was wanted after the data's end

    int next()
    {
        if (left > 0) {
            --left;
            return value;
        }
        dry = dry || in->remaining() == 0;
        const int c = in->u8();
        if (c <= 0xC0) return c;
        dry = dry || in->remaining() == 0;
        left = c - 0xC0 - 1;
        value = in->u8();
        return value;
    }
};

// False when the data ends before every pixel is filled (the last row's padding may be missing).
bool unpackpcx(kq_tbitmapbytes& data, const kq_tpcxheader& h, kq_tbitmap* picture)
{
    kq_tpcxrun run{&data, 0, 0, false};
    for (int y = 0; y < h.sizey; ++y) {
        uint8_t* row = picture->picture + static_cast<size_t>(y) * h.sizex;
        for (int x = 0; x < h.bytesperline; ++x) {
            const int pixel = run.next();
            if (x >= h.sizex) continue;
            if (run.dry) return false;
            row[x] = static_cast<uint8_t>(pixel);
        }
    }
    return true;
}

kq_tbitmap* readpcx(const char* path, kq_tbitmapbytes& file)
{
    if (file.size < PCXHEADER) return nullptr;
    const kq_tpcxheader h = readpcxheader(partof(file, 0, PCXHEADER));
    if (h.version != 5 || h.bits != 8 || h.planes != 1) return nullptr;
    if (file.size < PCXHEADER + PCXTRAILER || file.data[file.size - PCXTRAILER] != PCXMARKER)
        return kq_bitmap_damaged(file, "no colour map at its end");
    kq_tbitmapbytes data = partof(file, PCXHEADER, file.size - PCXHEADER - PCXTRAILER);
    // Rows are bytes-per-line long: a shorter one cannot hold the width.
    const int64_t stored = int64_t{h.bytesperline} * h.sizey;
    if (h.bytesperline < h.sizex) return kq_bitmap_damaged(file, "rows of %d bytes for %d pixels", h.bytesperline, h.sizex);
    if (!kq_bitmap_sidesvalid(file, h.sizex, h.sizey, 8) || !kq_bitmap_datavalid(file, stored, data.size, h.encoding != 0 ? PCXRUNRATIO : 1))
        return nullptr;
    kq_tbitmap* picture = kq_bitmap_newforeign(path, h.sizex, h.sizey, 8);
    kq_bitmap_setrgbpalette(picture, file.data + file.size - RGBPALETTESIZE);
    if (h.encoding != 0) {
        if (!unpackpcx(data, h, picture)) return kq_bitmap_unfilled(file, picture);
    } else {
        for (int y = 0; y < h.sizey; ++y) {
            data.seek(int64_t{y} * h.bytesperline);
            data.read(picture->picture + static_cast<size_t>(y) * h.sizex, h.sizex);
        }
    }
    return picture;
}

// BMP: "BM", a 14-byte file header, an information header of at least 40 bytes (current tools write
// 108 or 124), for 8 bits up to 256 entries of B, G, R and a spare byte, then from the data offset
// rows padded to 4 bytes. Smaller headers of older layouts are refused.
constexpr int BMPMAGIC = 0x4D42;
constexpr int BMPFILEHEADER = 14;
constexpr int BMPINFOHEADER = 40;

kq_tbitmap* readbmp(const char* path, kq_tbitmapbytes& file)
{
    if (file.le16() != BMPMAGIC) return nullptr;
    file.seek(BMPFILEHEADER - 4);
    const int64_t dataoffset = static_cast<uint32_t>(file.le32());
    const int64_t headersize = static_cast<uint32_t>(file.le32());
    const int32_t sizex = file.le32();
    const int32_t height = file.le32();
    file.skip(2);
    const int bits = file.le16();
    const int32_t compression = file.le32();
    // A negative height stores the rows from the top.
    const bool topdown = height < 0;
    const int64_t sizey = topdown ? -int64_t{height} : height;
    if ((bits != 8 && bits != 16 && bits != 24) || compression != 0 || headersize < BMPINFOHEADER) return nullptr;
    // The palette follows the header and ends where the rows begin; a data offset inside the
    // headers and palette is not believed.
    const int64_t palettestart = BMPFILEHEADER + headersize;
    const int64_t paletteend = palettestart + (bits == 8 ? KQ_BITMAP_NBCOLOR * 4 : 0);
    uint8_t bgrx[KQ_BITMAP_NBCOLOR * 4] = {};
    if (bits == 8) {
        const int64_t paletteread = std::min(paletteend, std::max(dataoffset, palettestart)) - palettestart;
        partof(file, palettestart, paletteread).read(bgrx, sizeof bgrx);
    }
    file.seek(dataoffset >= paletteend ? dataoffset : paletteend);
    const int bytes = bits / 8;
    const int64_t stride = (int64_t{sizex} * bytes + 3) & ~int64_t{3};
    if (!kq_bitmap_sidesvalid(file, sizex, sizey, bits) ||
        !kq_bitmap_datavalid(file, (sizey - 1) * stride + int64_t{sizex} * bytes, file.remaining(), 1))
        return nullptr;
    // Every pixel is read below.
    kq_tbitmap* picture = kq_bitmap_newforeign(path, sizex, sizey, bits, false);
    if (bits == 8)
        for (int n = 0; n < KQ_BITMAP_NBCOLOR; ++n)
            kq_bitmap_writeentry(picture->palette, n, 255, bgrx[n * 4 + 2], bgrx[n * 4 + 1], bgrx[n * 4]);
    const int start = file.at;
    for (int y = 0; y < picture->sizey; ++y) {
        file.seek(start + (topdown ? y : picture->sizey - 1 - y) * stride);
        uint8_t* p = picture->picture + static_cast<size_t>(y) * picture->sizex * bytes;
        for (int x = 0; x < picture->sizex; ++x, p += bytes) {
            if (bits == 8) {
                p[0] = static_cast<uint8_t>(file.u8());
            } else if (bits == 16) {
                kq_le_set16(p, static_cast<uint16_t>(kq_bitmap_rgb555to565(file.le16())));
            } else {
                p[2] = static_cast<uint8_t>(file.u8());
                p[1] = static_cast<uint8_t>(file.u8());
                p[0] = static_cast<uint8_t>(file.u8());
            }
        }
    }
    return picture;
}

// DDS: a 128-byte header, then the top level's 4x4 blocks.
constexpr int DDSHEADER = 128;
constexpr int DDSHEADERSIZE = 124;
constexpr int DDSFORMATSIZE = 32;

// The block mode of a four-character code: 0 for "dxt1", 1 for "dxt3", 2 for "dxt5", else -1.
int ddsmode(const kq_tbitmapbytes& code)
{
    static constexpr const char* codes[] = {"dxt1", "dxt3", "dxt5"};
    for (int mode = 0; mode < 3; ++mode)
        if (code.sametext(codes[mode], 4)) return mode;
    return -1;
}

kq_tbitmap* readdds(kq_tbitmapbytes& file)
{
    if (!file.sametext("dds ", 4)) return nullptr;
    file.skip(4);
    if (file.le32() != DDSHEADERSIZE) return nullptr;
    if (file.size < DDSHEADER) return kq_bitmap_damaged(file, "its header is cut");
    file.skip(4);
    const int32_t sizey = file.le32();
    const int32_t sizex = file.le32();
    file.skip(4 * (3 + 11)); // pitch, depth, mip-map count, reserved words
    if (file.le32() != DDSFORMATSIZE) return nullptr;
    file.skip(4);
    const int mode = ddsmode(file);
    if (mode < 0) return nullptr;
    // The blocks of every 4x4 tile the picture touches must be in the file.
    const kq_tbitmapbytes blocks = partof(file, DDSHEADER, file.size);
    if (!kq_bitmap_sidesvalid(file, sizex, sizey, 32) || !kq_bitmap_datavalid(file, kq_bitmap_kqtcdatasize(sizex, sizey, mode), blocks.size, 1))
        return nullptr;
    kq_tbitmap* picture = kq_bitmap_newforeign("kqtc", sizex, sizey, mode == 0 ? 24 : 32);
    kq_bitmap_convertfromkqtc(picture, blocks.data, mode);
    return picture;
}

} // namespace

void kq_tbitmapbytes::read(uint8_t* out, int n)
{
    const int kept = std::clamp(remaining(), 0, std::max(n, 0));
    std::memcpy(out, data + at, static_cast<size_t>(kept));
    std::memset(out + kept, 0, static_cast<size_t>(std::max(n, 0) - kept));
    at += kept;
}

bool kq_tbitmapbytes::sametext(const char* text, int n) const
{
    if (remaining() < n) return false;
    char field[8] = {};
    std::memcpy(field, data + at, static_cast<size_t>(std::min(n, 7)));
    return std::strlen(field) == static_cast<size_t>(n) && kq_str_cmpcase(field, text) == 0;
}

bool kq_bitmap_readfile(const char* path, kq_tbitmapbytes* bytes)
{
    const int size = kq_file_getsize(path);
    int handle = -1;
    if (size > 0) kq_file_open(path, &handle, 1);
    if (handle < 0) return false;
    uint8_t* data = kq_bitmap_newdata(size);
    const int got = kq_file_read(handle, data, size);
    *bytes = {data, std::max(got, 0), 0, handle};
    if (got > 0) return true;
    kq_bitmap_closefile(bytes);
    return false;
}

void kq_bitmap_closefile(kq_tbitmapbytes* bytes)
{
    kq_file_close(bytes->handle);
    kq_bitmap_freedata(const_cast<uint8_t*>(bytes->data));
}

kq_tbitmap* kq_bitmap_damaged(const kq_tbitmapbytes& file, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    kq_file_vsetdamaged(file.handle, format, arguments);
    va_end(arguments);
    return nullptr;
}

kq_tbitmap* kq_bitmap_unfilled(const kq_tbitmapbytes& file, kq_tbitmap* picture)
{
    kq_bitmap_free(picture);
    return kq_bitmap_damaged(file, "its pixel data ends before its pixels");
}

bool kq_bitmap_sidesvalid(const kq_tbitmapbytes& file, int64_t sizex, int64_t sizey, int bits)
{
    if (sizesfit(sizex, sizey, bits)) return true;
    kq_bitmap_damaged(file, "a picture of %lld x %lld at %d bits", static_cast<long long>(sizex),
                      static_cast<long long>(sizey), bits);
    return false;
}

bool kq_bitmap_datavalid(const kq_tbitmapbytes& file, int64_t plainbytes, int64_t streambytes, int64_t ratio)
{
    if (candescribe(plainbytes, streambytes, ratio)) return true;
    kq_bitmap_damaged(file, "%lld bytes of pixel data for %lld bytes of pixels", static_cast<long long>(streambytes),
                      static_cast<long long>(plainbytes));
    return false;
}

kq_tbitmap* kq_bitmap_newforeign(const char* path, int64_t sizex, int64_t sizey, int bits, bool cleared)
{
    if (!sizesfit(sizex, sizey, bits)) return nullptr;
    // A picture of one pixel takes its sizes and data afterwards.
    kq_tbitmap* picture = kq_bitmap_create(path, 1, 1, bits);
    picture->sizex = static_cast<int>(sizex);
    picture->sizey = static_cast<int>(sizey);
    const int size = static_cast<int>(kq_bitmap_plainsize64(picture->sizex, picture->sizey, picture->bitpixel));
    kq_bitmap_setplaindata(picture, cleared ? kq_bitmap_newcleareddata(size) : kq_bitmap_newdata(size), picture->bitpixel);
    return picture;
}

void kq_bitmap_setrgbpalette(kq_tbitmap* picture, const uint8_t* rgb)
{
    for (int n = 0; n < KQ_BITMAP_NBCOLOR; ++n)
        kq_bitmap_writeentry(picture->palette, n, 255, rgb[n * 3], rgb[n * 3 + 1], rgb[n * 3 + 2]);
}

bool kq_bitmap_sidesfit(const kq_tbitmap* picture, int largest, const char* writer)
{
    if (picture->sizex <= largest && picture->sizey <= largest) return true;
    char line[KQ_STR_BUFFERSIZE];
    std::snprintf(line, sizeof line, "%s() error: sides above %d do not fit the file!", writer, largest);
    kq_winbox_printcolorconsol(line, KQ_CHUNCKFORM_ERRORCOLOR);
    return false;
}

bool kq_tbitmapwriter::open(const char* path)
{
    used = 0;
    kq_file_saveopen(path, &handle);
    failed = handle < 0;
    return !failed;
}

void kq_tbitmapwriter::flush()
{
    if (used > 0 && kq_file_write(handle, buffer, used) != used) failed = true;
    used = 0;
}

void kq_tbitmapwriter::put8(int value)
{
    if (used == static_cast<int>(sizeof buffer)) flush();
    buffer[used++] = static_cast<uint8_t>(value);
}

void kq_tbitmapwriter::put16le(int value)
{
    put8(value);
    put8(value >> 8);
}

void kq_tbitmapwriter::write(const uint8_t* bytes, int n)
{
    flush();
    if (n > 0 && kq_file_write(handle, bytes, n) != n) failed = true;
}

int kq_tbitmapwriter::close(const char* path)
{
    flush();
    return kq_file_saveclose(handle, path, !failed);
}

kq_tbitmap* kq_bitmap_loadiff(const char* path)
{
    return kq_bitmap_readwhole(path, [&](kq_tbitmapbytes& file) { return readiff(path, file); });
}

kq_tbitmap* kq_bitmap_loadpcx(const char* path)
{
    return kq_bitmap_readwhole(path, [&](kq_tbitmapbytes& file) { return readpcx(path, file); });
}

kq_tbitmap* kq_bitmap_loadbmp(const char* path)
{
    return kq_bitmap_readwhole(path, [&](kq_tbitmapbytes& file) { return readbmp(path, file); });
}

kq_tbitmap* kq_bitmap_loaddds(const char* path)
{
    return kq_bitmap_readwhole(path, [&](kq_tbitmapbytes& file) { return readdds(file); });
}
