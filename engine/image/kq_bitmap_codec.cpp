// Block reading and masked pixel writing shared by the lossy codecs.
#include <algorithm>

#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_bitmap_codec_internal.h"

// Moves square blocks between pictures and the codecs' ARGB arrays: reads clamp at the edges,
// writes are cropped. open must succeed before read is called, since read takes the pixels as
// plain and the depth as known; its empty callback only asks whether that depth has a reader.
bool kq_tbitmapblockreader::open(kq_tbitmap* source)
{
    picture = source;
    if (source == nullptr || !kq_bitmap_makeplain(source)) return false;
    return kq_bitmap_withreader(source, [](auto) {});
}

void kq_tbitmapblockreader::read(int x0, int y0, int size, kq_tbitmapargb* out) const
{
    const int bytes = picture->bitpixel / 8;
    kq_bitmap_withreader(picture, [&](auto reader) {
        for (int j = 0; j < size; ++j) {
            // With sizex 10, a block of 4 at x0 8 reads columns 8, 9, 9, 9; rows clamp alike.
            const int y = std::min(y0 + j, picture->sizey - 1);
            const uint8_t* row = picture->picture + static_cast<size_t>(y) * picture->sizex * bytes;
            for (int i = 0; i < size; ++i) *out++ = reader(row + std::min(x0 + i, picture->sizex - 1) * bytes);
        }
    });
}

void kq_tbitmapsink::putblock(int x0, int y0, int size, const kq_tbitmapargb* pixels) const
{
    const int w = std::min(size, sizex - x0);
    const int h = std::min(size, sizey - y0);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) put(x0 + i, y0 + j, pixels[j * size + i]);
}

kq_tbitmapsink kq_bitmap_sinkover(uint8_t* data, int sizex, int sizey, int bitpixel)
{
    return {data, sizex, sizey, bitpixel, ptr_tglobalbitmap.globalflag};
}

bool kq_bitmap_opensink(kq_tbitmap* picture, int bitpixel, kq_tbitmapsink* sink)
{
    if (picture == nullptr) return false;
    // Conversion reports no failure and leaves the depth as it was when the result would not fit,
    // so the depth is tested afterwards.
    kq_bitmap_convert(picture, bitpixel);
    if (picture->bitpixel != bitpixel || !kq_bitmap_makeplain(picture)) return false;
    *sink = kq_bitmap_sinkover(picture->picture, picture->sizex, picture->sizey, bitpixel);
    return true;
}
