// The picture record: module state, life cycle, fields, size changes and pixel access.
#include "engine/image/kq_bitmap.h"

#include <algorithm>
#include <cstring>

#include "engine/core/kq_mem.h"
#include "engine/core/kq_str.h"
#include "engine/image/kq_bitmap_internal.h"

// Builds, copies, merges and frees picture records and gives access to their fields, sizes and
// single pixels. A record owns two heap blocks, palette and pixel data; kq_bitmap_newrecord makes
// the zeroed record with its palette, and kq_bitmap_setplaindata swaps in new pixels and brings
// depth, pack method and byte count into line. Resizing and pixel access first go through
// kq_bitmap_makeplain, which unpacks in place, while copying and the field getters take the data
// as stored. The state block below is zero until kq_bitmap_install or the setters fill it.
kq_tglobalbitmap ptr_tglobalbitmap;

namespace {

constexpr int KQ_BITMAP_MAXQUANTIZATION = 64;

// The cube of a new picture's palette: 3 bits of red, 2 of green, 3 of blue, each level spread over
// 0..255.
int cubelevel3(int c) { return 32 * c + (32 * c * 31) / 224; }
// The second term stretches the top level to exactly 255: levels 0 to 3 give 0, 85, 170 and 255,
// and cubelevel3(7) is 224 + 31 = 255.
int cubelevel2(int c) { return 64 * c + (64 * c * 63) / 192; }

void fillcube(uint8_t* palette)
{
    // The index itself holds the colour as bits rrrggbbb, with alpha 0 throughout: entry 37 (001
    // 00 101) becomes red 36, green 0, blue 182.
    for (int i = 0; i < KQ_BITMAP_NBCOLOR; ++i)
        kq_bitmap_writeentry(palette, i, 0, cubelevel3(i >> 5), cubelevel2((i >> 3) & 3), cubelevel3(i & 7));
}

int depthof(int bits)
{
    // Zero and negative requests also end up here as 8 bits.
    if (bits <= 8) return 8;
    if (bits <= 16) return 16;
    if (bits <= 24) return 24;
    return 32;
}

void deletewrapper(kq_tbitmap* picture)
{
    // Both fields are cleared afterwards so that the hook runs at most once per registration.
    // Without a hook the pointer is just dropped.
    if (picture->parentclass != nullptr && picture->deleteclass != nullptr) picture->deleteclass(picture->parentclass);
    picture->parentclass = nullptr;
    picture->deleteclass = nullptr;
}

// Byte offset of pixel (x, y), which lies inside the picture.
size_t pixeloffset(const kq_tbitmap* picture, int x, int y)
{
    return (static_cast<size_t>(y) * picture->sizex + x) * (picture->bitpixel / 8);
}

bool inside(const kq_tbitmap* picture, int x, int y)
{
    return x >= 0 && x < picture->sizex && y >= 0 && y < picture->sizey;
}

bool resizable(kq_tbitmap* picture, int sizex, int sizey)
{
    // The order matters: unpacking comes last, so a refused or unchanged size leaves packed data
    // packed. A true result means the pixels are plain and the new size fits.
    return picture != nullptr && (sizex != picture->sizex || sizey != picture->sizey) &&
           kq_bitmap_fits(sizex, sizey, picture->bitpixel) && kq_bitmap_makeplain(picture);
}

// Nearest-neighbour resampling with 8.8 fixed-point steps, one pixel of Bytes bytes at a time.
template <int Bytes>
void resample(const uint8_t* source, int sourcex, int sourcey, uint8_t* target, int targetx, int targety)
{
    // The division rounds down, so the last index stays inside the source: 100 to 30 pixels gives
    // a step of 853, and the last column reads (29 * 853) >> 8 = 96. Enlarging 2 to 4 gives a step
    // of 128 and the columns 0, 0, 1, 1.
    const int64_t stepx = int64_t{sourcex} * 256 / targetx;
    const int64_t stepy = int64_t{sourcey} * 256 / targety;
    int64_t v = 0;
    for (int j = 0; j < targety; ++j, v += stepy) {
        const uint8_t* row = source + static_cast<size_t>(v >> 8) * sourcex * Bytes;
        int64_t u = 0;
        for (int i = 0; i < targetx; ++i, u += stepx) std::memcpy(target + i * Bytes, row + (u >> 8) * Bytes, Bytes);
        target += static_cast<size_t>(targetx) * Bytes;
    }
}

} // namespace

kq_tbitmap* kq_bitmap_newrecord()
{
    // The cleared block matters: pack method 0, no wrapper and no pixel data are the starting
    // state that kq_bitmap_create relies on without setting the first two.
    auto* picture = static_cast<kq_tbitmap*>(kq_mem_clearallocdebug(sizeof(kq_tbitmap), kq_bitmapsource, __LINE__));
    picture->palette = kq_bitmap_newcleareddata(KQ_BITMAP_PALETTESIZE);
    return picture;
}

uint8_t* kq_bitmap_newdata(int size)
{
    return static_cast<uint8_t*>(kq_mem_allocdebug(static_cast<uint32_t>(size), kq_bitmapsource, __LINE__));
}

uint8_t* kq_bitmap_newcleareddata(int size)
{
    return static_cast<uint8_t*>(kq_mem_clearallocdebug(static_cast<uint32_t>(size), kq_bitmapsource, __LINE__));
}

void kq_bitmap_freedata(void* data)
{
    if (data != nullptr) kq_mem_deallocdebug(data, kq_bitmapsource, __LINE__);
}

void kq_bitmap_setplaindata(kq_tbitmap* picture, uint8_t* data, int bitpixel)
{
    // Takes ownership of data and releases the old block, so callers must have finished reading
    // the old pixels and must already have stored the new sizex and sizey, from which the byte
    // count is worked out.
    kq_bitmap_freedata(picture->picture);
    picture->picture = data;
    picture->bitpixel = bitpixel;
    picture->crunch = 0;
    picture->size = kq_bitmap_plainsize(picture);
}

void kq_bitmap_install() { ptr_tglobalbitmap.globalflag = KQ_BITMAP_ALLCHANNELS; }

int kq_bitmap_getglobalflag() { return static_cast<int>(ptr_tglobalbitmap.globalflag); }

void kq_bitmap_setglobalflag(int flag) { ptr_tglobalbitmap.globalflag = static_cast<uint32_t>(flag); }

void kq_bitmap_setquantization(int level)
{
    ptr_tglobalbitmap.quantization = std::clamp(level, 0, KQ_BITMAP_MAXQUANTIZATION);
}

kq_tbitmap* kq_bitmap_create(const char* path, int sizex, int sizey, int bits)
{
    const int depth = depthof(bits);
    sizex = std::max(sizex, 1);
    sizey = std::max(sizey, 1);
    // Checked before anything is allocated, so a refusal has nothing to release.
    if (!kq_bitmap_fits(sizex, sizey, depth)) return nullptr;
    kq_tbitmap* picture = kq_bitmap_newrecord();
    if (path != nullptr) kq_str_getfilename(picture->name, path);
    picture->sizex = sizex;
    picture->sizey = sizey;
    picture->bitpixel = depth;
    // Needs the sizes and depth set above: 100 x 50 at 16 bits gives 10,000 bytes.
    picture->size = kq_bitmap_plainsize(picture);
    picture->picture = kq_bitmap_newcleareddata(picture->size);
    fillcube(picture->palette);
    return picture;
}

kq_tbitmap* kq_bitmap_copy(kq_tbitmap* picture)
{
    if (picture == nullptr) return nullptr;
    auto* copy = static_cast<kq_tbitmap*>(kq_mem_copyallocdebug(picture, sizeof *picture, kq_bitmapsource, __LINE__));
    // The wrapper belongs to the original record; if the copy kept it, freeing both pictures would
    // delete it twice.
    copy->parentclass = nullptr;
    copy->deleteclass = nullptr;
    copy->palette = static_cast<uint8_t*>(kq_mem_copyallocdebug(picture->palette, KQ_BITMAP_PALETTESIZE, kq_bitmapsource, __LINE__));
    // Copies the stored length, not the plain size, so a packed picture stays packed in the copy.
    copy->picture = static_cast<uint8_t*>(kq_mem_copyallocdebug(picture->picture, static_cast<uint32_t>(picture->size), kq_bitmapsource, __LINE__));
    return copy;
}

void kq_bitmap_merge(kq_tbitmap* first, kq_tbitmap* second)
{
    if (first == nullptr || second == nullptr) return;
    // Both wrappers go before the record is copied, so the first picture receives empty wrapper
    // fields and not a pointer to a deleted object. The first record keeps its address.
    deletewrapper(first);
    deletewrapper(second);
    kq_bitmap_freedata(first->picture);
    kq_bitmap_freedata(first->palette);
    *first = *second;
}

void kq_bitmap_free(kq_tbitmap* picture)
{
    if (picture == nullptr) return;
    // The wrapper goes first, while the record is still whole, and the record block last, because
    // it holds the pointers to the other two.
    deletewrapper(picture);
    kq_bitmap_freedata(picture->picture);
    kq_bitmap_freedata(picture->palette);
    kq_mem_deallocdebug(picture, kq_bitmapsource, __LINE__);
}

void* kq_bitmap_getparentclass(kq_tbitmap* picture) { return picture != nullptr ? picture->parentclass : nullptr; }

void kq_bitmap_setparentclass(kq_tbitmap* picture, void* parent, kq_tparenthook deleter)
{
    if (picture == nullptr) return;
    // Replaces an earlier registration without calling its hook.
    picture->parentclass = parent;
    picture->deleteclass = deleter;
}

char* kq_bitmap_getname(kq_tbitmap* picture) { return picture != nullptr ? picture->name : nullptr; }

void kq_bitmap_setname(kq_tbitmap* picture, const char* text)
{
    if (picture != nullptr && text != nullptr) kq_str_copy(picture->name, text);
}

int kq_bitmap_getsizex(kq_tbitmap* picture) { return picture != nullptr ? picture->sizex : 0; }

int kq_bitmap_getsizey(kq_tbitmap* picture) { return picture != nullptr ? picture->sizey : 0; }

int kq_bitmap_getsize(kq_tbitmap* picture) { return picture != nullptr ? picture->size : 0; }

int kq_bitmap_getbitpixel(kq_tbitmap* picture) { return picture != nullptr ? picture->bitpixel : 0; }

int kq_bitmap_getcrunch(kq_tbitmap* picture) { return picture != nullptr ? picture->crunch : 0; }

// Gives the stored bytes without unpacking: while crunch is not 0 they are packed data. The
// pointer goes stale once the data is replaced, as by a size change or unpacking.
uint8_t* kq_bitmap_getpicture(kq_tbitmap* picture) { return picture != nullptr ? picture->picture : nullptr; }

uint8_t* kq_bitmap_getptrpalette(kq_tbitmap* picture) { return picture != nullptr ? picture->palette : nullptr; }

kq_tbitmap* kq_bitmap_setsize(kq_tbitmap* picture, int sizex, int sizey)
{
    if (!resizable(picture, sizex, sizey)) return picture;
    const int bytes = picture->bitpixel / 8;
    const size_t keptrow = static_cast<size_t>(std::min(picture->sizex, sizex)) * bytes;
    // Cleared memory supplies the zero pixels to the right of and below the kept area.
    uint8_t* data = kq_bitmap_newcleareddata(static_cast<int>(kq_bitmap_plainsize64(sizex, sizey, picture->bitpixel)));
    // Rows are copied one by one because their start moves with the width: from 4 x 4 to 6 x 3 at
    // 8 bits, row 1 moves from byte 4 to byte 6, and three rows of 4 bytes are kept.
    for (int y = 0; y < std::min(picture->sizey, sizey); ++y)
        std::memcpy(data + static_cast<size_t>(y) * sizex * bytes, picture->picture + pixeloffset(picture, 0, y), keptrow);
    // Only now may the width change, since pixeloffset used the old one to find the source rows.
    picture->sizex = sizex;
    picture->sizey = sizey;
    kq_bitmap_setplaindata(picture, data, picture->bitpixel);
    return picture;
}

kq_tbitmap* kq_bitmap_changesize(kq_tbitmap* picture, int sizex, int sizey)
{
    if (!resizable(picture, sizex, sizey)) return picture;
    // Uncleared memory is enough here, as resample writes each target pixel.
    uint8_t* data = kq_bitmap_newdata(static_cast<int>(kq_bitmap_plainsize64(sizex, sizey, picture->bitpixel)));
    const uint8_t* source = picture->picture;
    switch (picture->bitpixel) {
    case 8: resample<1>(source, picture->sizex, picture->sizey, data, sizex, sizey); break;
    case 16: resample<2>(source, picture->sizex, picture->sizey, data, sizex, sizey); break;
    case 24: resample<3>(source, picture->sizex, picture->sizey, data, sizex, sizey); break;
    default: resample<4>(source, picture->sizex, picture->sizey, data, sizex, sizey); break;
    }
    picture->sizex = sizex;
    picture->sizey = sizey;
    kq_bitmap_setplaindata(picture, data, picture->bitpixel);
    return picture;
}

uint32_t kq_bitmap_getrawpixel(kq_tbitmap* picture, int x, int y)
{
    // The bounds are tested before unpacking, so a read outside the picture leaves packed data
    // alone.
    if (picture == nullptr || !inside(picture, x, y) || !kq_bitmap_makeplain(picture)) return 0;
    const uint8_t* p = picture->picture + pixeloffset(picture, x, y);
    switch (picture->bitpixel) {
    case 8: return p[0];
    case 16: return kq_le_get16(p);
    // Stored bytes 0x10, 0x20, 0x30 read as 0xFF302010.
    case 24: return 0xFF000000u | p[2] << 16 | p[1] << 8 | p[0];
    case 32: return kq_le_get32(p);
    default: return 0;
    }
}

void kq_bitmap_setrawpixel(kq_tbitmap* picture, int x, int y, uint32_t value)
{
    if (picture == nullptr || !inside(picture, x, y) || !kq_bitmap_makeplain(picture)) return;
    if (picture->bitpixel != 8 && picture->bitpixel != 16 && picture->bitpixel != 24 && picture->bitpixel != 32) return;
    uint8_t* p = picture->picture + pixeloffset(picture, x, y);
    // Writes the low byte first, the reverse of kq_bitmap_getrawpixel: 0xFF302010 at 24 bits
    // stores 0x10, 0x20, 0x30 and drops the top byte. The channel write mask plays no part.
    for (int i = 0; i < picture->bitpixel / 8; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

void kq_bitmap_getpixel(kq_tbitmap* picture, int x, int y, int32_t* a, int32_t* r, int32_t* g, int32_t* b)
{
    if (picture == nullptr || !kq_bitmap_makeplain(picture)) return;
    // An x of -5 reads column 0 and an x equal to the width reads the last column, where
    // kq_bitmap_getrawpixel would answer 0.
    x = std::max(std::min(x, picture->sizex - 1), 0);
    y = std::max(std::min(y, picture->sizey - 1), 0);
    const uint8_t* p = picture->picture + pixeloffset(picture, x, y);
    kq_bitmap_withreader(picture, [&](auto read) {
        const kq_tbitmapargb c = read(p);
        *a = c.a;
        *r = c.r;
        *g = c.g;
        *b = c.b;
    });
}
