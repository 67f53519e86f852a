// Colour reduction: 256 colours chosen by clustering the pixels in YUV space.
#include <cstring>

#include "engine/core/kq_mem.h"
#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_bitmap_internal.h"

namespace {

// Below this many pixels every pixel is sampled; above, about 2048 per row and column.
constexpr int64_t KQ_BITMAP_SAMPLEALL = 0x800000;
// Clusters of one key are merged on sampled columns that are multiples of this.
constexpr int KQ_BITMAP_MERGECOLUMN = 16;

// A pixel as A, Y, U, V.
struct kq_tbitmapayuv {
    int32_t c[4];
};

struct kq_tbitmapcluster {
    int64_t count;
    int64_t sum[4];
    int32_t mean[4];
};

kq_tbitmapayuv toayuv(const uint8_t* pixel)
{
    kq_tbitmapayuv p{{pixel[0], 0, 0, 0}};
    kq_bitmap_rgbtoyuv(pixel[1], pixel[2], pixel[3], &p.c[1], &p.c[2], &p.c[3]);
    return p;
}

// Two colours share a key when their top bits of A, Y, U and V agree.
bool samekey(const int32_t* x, const int32_t* y)
{
    static constexpr int32_t mask[4] = {0xF8, 0xFC, 0xF8, 0xF8};
    for (int c = 0; c < 4; ++c)
        if ((x[c] & mask[c]) != (y[c] & mask[c])) return false;
    return true;
}

int64_t distance(const int32_t* x, const int32_t* y)
{
    int64_t sum = 0;
    for (int c = 0; c < 4; ++c) sum += int64_t{x[c] - y[c]} * (x[c] - y[c]);
    return sum;
}

void recomputemeans(kq_tbitmapcluster& cluster)
{
    for (int c = 0; c < 4; ++c) cluster.mean[c] = static_cast<int32_t>(cluster.sum[c] / cluster.count);
}

void addpixel(kq_tbitmapcluster& cluster, const kq_tbitmapayuv& p)
{
    cluster.count += 1;
    for (int c = 0; c < 4; ++c) cluster.sum[c] += p.c[c];
    recomputemeans(cluster);
}

// Empties every other occupied cluster of the nearest cluster's key into it; emptied clusters keep
// their means.
void mergekey(kq_tbitmapcluster* clusters, int nearest)
{
    kq_tbitmapcluster& into = clusters[nearest];
    for (int i = 0; i < KQ_BITMAP_NBCOLOR; ++i) {
        kq_tbitmapcluster& other = clusters[i];
        if (i == nearest || other.count == 0 || !samekey(other.mean, into.mean)) continue;
        into.count += other.count;
        for (int c = 0; c < 4; ++c) into.sum[c] += other.sum[c];
        recomputemeans(into);
        other.count = 0;
        std::memset(other.sum, 0, sizeof other.sum);
    }
}

void samplepixel(kq_tbitmapcluster* clusters, const kq_tbitmapayuv& p, int column)
{
    int nearest = 0;
    int64_t nearestdistance = -1;
    for (int i = 0; i < KQ_BITMAP_NBCOLOR; ++i) {
        kq_tbitmapcluster& cluster = clusters[i];
        if (cluster.count == 0 || samekey(cluster.mean, p.c)) {
            if (cluster.count == 0) std::memcpy(cluster.mean, p.c, sizeof p.c);
            addpixel(cluster, p);
            return;
        }
        const int64_t d = distance(cluster.mean, p.c);
        if (nearestdistance < 0 || d < nearestdistance) {
            nearest = i;
            nearestdistance = d;
        }
    }
    addpixel(clusters[nearest], p);
    if (column % KQ_BITMAP_MERGECOLUMN == 0) mergekey(clusters, nearest);
}

// The first occupied cluster of the pixel's key, else the nearest occupied one.
int clusterof(const kq_tbitmapcluster* clusters, const kq_tbitmapayuv& p)
{
    int nearest = 0;
    int64_t nearestdistance = -1;
    for (int i = 0; i < KQ_BITMAP_NBCOLOR; ++i) {
        if (clusters[i].count == 0) continue;
        if (samekey(clusters[i].mean, p.c)) return i;
        const int64_t d = distance(clusters[i].mean, p.c);
        if (nearestdistance < 0 || d < nearestdistance) {
            nearest = i;
            nearestdistance = d;
        }
    }
    return nearest;
}

void sample(const kq_tbitmap* picture, kq_tbitmapcluster* clusters)
{
    const bool all = kq_bitmap_pixelcount(picture) < KQ_BITMAP_SAMPLEALL;
    const int stepx = all ? 1 : (picture->sizex >> 11) + 1;
    const int stepy = all ? 1 : (picture->sizey >> 11) + 1;
    for (int y = picture->sizey - 1; y >= 0; y -= stepy) {
        const uint8_t* row = picture->picture + static_cast<size_t>(y) * picture->sizex * 4;
        for (int x = picture->sizex - 1; x >= 0; x -= stepx) samplepixel(clusters, toayuv(row + x * 4), x);
    }
}

void writepalette(const kq_tbitmapcluster* clusters, uint8_t* palette)
{
    for (int i = 0; i < KQ_BITMAP_NBCOLOR; ++i) {
        const int32_t* mean = clusters[i].mean;
        int32_t r, g, b;
        kq_bitmap_pixelconvertyuvtorgb(mean[1], mean[2], mean[3], &r, &g, &b);
        kq_bitmap_writeentry(palette, i, mean[0], r, g, b);
    }
}

// Each pixel's cluster, from the last pixel to the first; runs of one colour are looked up once.
void mappixels(const kq_tbitmap* picture, const kq_tbitmapcluster* clusters, uint8_t* indexes)
{
    const int count = kq_bitmap_pixelcount(picture);
    uint32_t previous = 0;
    int previousindex = -1;
    for (int i = count - 1; i >= 0; --i) {
        const uint8_t* pixel = picture->picture + static_cast<size_t>(i) * 4;
        const uint32_t colour = kq_le_get32(pixel);
        if (previousindex < 0 || colour != previous) {
            previous = colour;
            previousindex = clusterof(clusters, toayuv(pixel));
        }
        indexes[i] = static_cast<uint8_t>(previousindex);
    }
}

} // namespace

void kq_bitmap_convert8(kq_tbitmap* picture)
{
    if (picture == nullptr || picture->bitpixel == 8) return;
    kq_bitmap_convert32(picture);
    if (picture->bitpixel != 32 || !kq_bitmap_makeplain(picture)) return;
    auto* clusters = static_cast<kq_tbitmapcluster*>(
        kq_mem_clearallocdebug(sizeof(kq_tbitmapcluster) * KQ_BITMAP_NBCOLOR, kq_bitmapsource, __LINE__));
    sample(picture, clusters);
    writepalette(clusters, picture->palette);
    uint8_t* indexes = kq_bitmap_newdata(kq_bitmap_pixelcount(picture));
    mappixels(picture, clusters, indexes);
    kq_mem_deallocdebug(clusters, kq_bitmapsource, __LINE__);
    kq_bitmap_setplaindata(picture, indexes, 8);
}
