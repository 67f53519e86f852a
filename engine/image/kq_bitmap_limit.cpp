// Colour reduction to a given number of colours through a histogram of 16-bit colour keys,
// error-diffusion dithering against a true-colour reference, and the colour count.
#include <algorithm>
#include <cstring>

#include "engine/core/kq_mem.h"
#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_bitmap_work.h"

namespace {

constexpr int KQ_BITMAP_NBKEY = 65536;
constexpr int KQ_BITMAP_MINCOLOR = 2;
// The coarsening stops once the pixels of the chosen keys outnumber the others 128 times over.
constexpr int KQ_BITMAP_COVERSHIFT = 7;
// Channel mask of the first coarsening pass: every bit kept.
constexpr int KQ_BITMAP_FULLMASK = 0xFF;

// The 16-bit keys of one reduction: RGB565 values in the colour form, ARGB4444 values in the alpha
// form (pictures whose alphas vary, or without any colour).
struct kq_tbitmapkeys {
    bool alpha;

    int keyof(int a, int r, int g, int b) const
    {
        if (alpha) return (a >> 4) << 12 | (r >> 4) << 8 | (g & 0xF0) | b >> 4;
        return kq_bitmap_pixelconvert24to16(r, g, b);
    }

    // The key's own colour: its channels with zero low bits (the colour form is opaque).
    kq_tbitmapargb colourof(int key) const
    {
        if (alpha)
            return {kq_bitmap_byte((key >> 8) & 0xF0), kq_bitmap_byte((key >> 4) & 0xF0), kq_bitmap_byte(key & 0xF0),
                    kq_bitmap_byte((key & 0x0F) << 4)};
        return {255, kq_bitmap_byte((key >> 8) & 0xF8), kq_bitmap_byte((key >> 3) & 0xFC), kq_bitmap_byte((key & 0x1F) << 3)};
    }

    int masked(int key, int mask) const
    {
        const kq_tbitmapargb c = colourof(key);
        return keyof(c.a & mask, c.r & mask, c.g & mask, c.b & mask);
    }

    // Squared distance of two colours; alpha weighs three times in the alpha form.
    int distance(kq_tbitmapargb x, kq_tbitmapargb y) const
    {
        const int da = x.a - y.a, dr = x.r - y.r, dg = x.g - y.g, db = x.b - y.b;
        return (alpha ? 3 * da * da : 0) + dr * dr + dg * dg + db * db;
    }
};

// The pixels of one key, with their channels' sums (64 bits: a key may hold every pixel).
struct kq_tbitmapkeysum {
    int32_t count;
    int64_t sum[4];
};

// The working tables of one reduction, released before it returns.
struct kq_tbitmaplimit {
    kq_tbitmapkeys keys;
    int n;
    kq_tbitmapkeysum* coarse; // pixels and sums per key, coarsened
    int32_t* fine;            // pixels per unmasked key
    int32_t* order;           // keys, sorted for the choice
    uint8_t* chosen;          // 1 for the keys that have a palette entry
    uint8_t* map;             // palette index per key
};

template <class T> T* newtable()
{
    return static_cast<T*>(kq_mem_clearallocdebug(sizeof(T) * KQ_BITMAP_NBKEY, kq_bitmapsource, __LINE__));
}

void freetable(void* table) { kq_mem_deallocdebug(table, kq_bitmapsource, __LINE__); }

// Sorts up to limit of the keys whose count is not 0 (and that are not chosen) first, largest
// count first and the lowest key on ties; returns how many it placed.
template <class Count> int largestkeys(kq_tbitmaplimit& t, Count count, int limit)
{
    int found = 0;
    for (int key = 0; key < KQ_BITMAP_NBKEY; ++key)
        if (count(key) > 0 && !t.chosen[key]) t.order[found++] = key;
    const int placed = std::min(found, limit);
    std::partial_sort(t.order, t.order + placed, t.order + found, [&](int32_t x, int32_t y) {
        return count(x) != count(y) ? count(x) > count(y) : x < y;
    });
    return placed;
}

int32_t coarsecount(const kq_tbitmaplimit& t, int key) { return t.coarse[key].count; }

// Whether the n largest coarse keys hold nearly all the pixels.
bool covered(kq_tbitmaplimit& t, int64_t pixels)
{
    const int placed = largestkeys(t, [&](int key) { return coarsecount(t, key); }, t.n);
    int64_t chosen = 0;
    for (int i = 0; i < placed; ++i) chosen += coarsecount(t, t.order[i]);
    return (chosen >> KQ_BITMAP_COVERSHIFT) > pixels - chosen;
}

// Moves every key's pixels and sums into the key of its channels under the mask.
void rekey(kq_tbitmaplimit& t, int mask)
{
    for (int key = 0; key < KQ_BITMAP_NBKEY; ++key) {
        const int into = t.keys.masked(key, mask);
        if (into == key || t.coarse[key].count == 0) continue;
        kq_tbitmapkeysum& from = t.coarse[key];
        t.coarse[into].count += from.count;
        for (int c = 0; c < 4; ++c) t.coarse[into].sum[c] += from.sum[c];
        from = {};
    }
}

// Coarsens the keys, one more bit of each channel at a time, until the n largest cover the picture
// or only the top bit is left.
void coarsen(kq_tbitmaplimit& t, int64_t pixels)
{
    for (int mask = KQ_BITMAP_FULLMASK; !covered(t, pixels);) {
        mask <<= 1;
        if ((mask & 0xFF) == 0) return;
        rekey(t, mask & 0xFF);
    }
}

// The palette entry of a chosen key: the mean colour of its pixels, or its own colour.
kq_tbitmapargb entrycolour(const kq_tbitmaplimit& t, int key)
{
    const kq_tbitmapkeysum& s = t.coarse[key];
    if (s.count == 0) return t.keys.colourof(key);
    const auto mean = [&](int c) { return kq_bitmap_byte(static_cast<int>(s.sum[c] / s.count)); };
    return {t.keys.alpha ? mean(0) : kq_bitmap_byte(255), mean(1), mean(2), mean(3)};
}

void choose(kq_tbitmaplimit& t, uint8_t* palette, int* entry, int key)
{
    const kq_tbitmapargb c = entrycolour(t, key);
    kq_bitmap_writeentry(palette, *entry, c.a, c.r, c.g, c.b);
    t.chosen[key] = 1;
    t.map[key] = static_cast<uint8_t>(*entry);
    ++*entry;
}

// The n entries: the largest coarse keys, then the largest unmasked ones, then empty keys in order.
void choosepalette(kq_tbitmaplimit& t, uint8_t* palette)
{
    std::memset(palette, 0, KQ_BITMAP_PALETTESIZE);
    int entry = 0;
    int placed = largestkeys(t, [&](int key) { return coarsecount(t, key); }, t.n);
    for (int i = 0; i < placed; ++i) choose(t, palette, &entry, t.order[i]);
    placed = largestkeys(t, [&](int key) { return t.fine[key]; }, t.n - entry);
    for (int i = 0; i < placed; ++i) choose(t, palette, &entry, t.order[i]);
    for (int key = 0; entry < t.n; ++key)
        if (!t.chosen[key]) choose(t, palette, &entry, key);
}

// Every unchosen key of the picture takes the entry nearest its own colour (lowest on ties).
void mapkeys(kq_tbitmaplimit& t, const uint8_t* palette)
{
    for (int key = 0; key < KQ_BITMAP_NBKEY; ++key) {
        if (t.chosen[key] || t.fine[key] == 0) continue;
        const kq_tbitmapargb own = t.keys.colourof(key);
        int best = 0, bestdistance = -1;
        for (int i = 0; i < t.n; ++i) {
            const uint8_t* e = palette + i * 4;
            const int d = t.keys.distance(own, {e[0], e[1], e[2], e[3]});
            if (bestdistance < 0 || d < bestdistance) {
                best = i;
                bestdistance = d;
            }
        }
        t.map[key] = static_cast<uint8_t>(best);
    }
}

// The alpha form serves pictures whose alphas are neither all 0 nor all 255, and those whose
// pixels are all black.
bool needsalpha(const uint8_t* pixels, int count)
{
    bool zero = false, opaque = false, other = false, coloured = false;
    for (int i = 0; i < count; ++i, pixels += 4) {
        zero |= pixels[0] == 0;
        opaque |= pixels[0] == 255;
        other |= pixels[0] != 0 && pixels[0] != 255;
        coloured |= (pixels[1] | pixels[2] | pixels[3]) != 0;
    }
    return !coloured || other || (zero && opaque);
}

// Reduces a plain 32-bit picture to n colours, 2 <= n <= 255.
void limit(kq_tbitmap* picture, int n)
{
    const uint8_t* pixels = picture->picture;
    const int count = kq_bitmap_pixelcount(picture);
    kq_tbitmaplimit t{{needsalpha(pixels, count)}, n, newtable<kq_tbitmapkeysum>(), newtable<int32_t>(),
                      newtable<int32_t>(), newtable<uint8_t>(), newtable<uint8_t>()};
    for (int i = 0; i < count; ++i) {
        const uint8_t* p = pixels + static_cast<size_t>(i) * 4;
        const int key = t.keys.keyof(p[0], p[1], p[2], p[3]);
        kq_tbitmapkeysum& s = t.coarse[key];
        ++s.count;
        for (int c = 0; c < 4; ++c) s.sum[c] += p[c];
        ++t.fine[key];
    }
    coarsen(t, count);
    choosepalette(t, picture->palette);
    mapkeys(t, picture->palette);
    uint8_t* indexes = kq_bitmap_newdata(count);
    for (int i = 0; i < count; ++i) {
        const uint8_t* p = pixels + static_cast<size_t>(i) * 4;
        indexes[i] = t.map[t.keys.keyof(p[0], p[1], p[2], p[3])];
    }
    kq_bitmap_setplaindata(picture, indexes, 8);
    for (int i = n; i < KQ_BITMAP_NBCOLOR; ++i) std::memcpy(picture->palette + i * 4, picture->palette, 4);
    kq_bitmap_rebuildcopies(picture->palette);
    for (void* table : {static_cast<void*>(t.coarse), static_cast<void*>(t.fine), static_cast<void*>(t.order),
                        static_cast<void*>(t.chosen), static_cast<void*>(t.map)})
        freetable(table);
}

// Error carried to the next pixel of a row: the written pixel's error, weighed by the parities of
// its row and column, added to what the row carried, within -16..16.
int32_t carried(int32_t error, int32_t d, int x, int y)
{
    int32_t extra = 0;
    if ((y & 1) != 0 && (x & 1) == 0) extra = d >> 1;
    if ((y & 1) == 0 && (x & 1) != 0) extra = d >> 2;
    return std::clamp(error + d + extra, -16, 16);
}

// The distinct values among count stored values, sorted in place.
int distinct(uint32_t* values, int count)
{
    std::sort(values, values + count);
    return static_cast<int>(std::unique(values, values + count) - values);
}

// The raw pixels of a plain picture of 16, 24 or 32 bits, as numbers.
int distinctpixels(const kq_tbitmap* picture)
{
    const int bytes = picture->bitpixel / 8;
    const int count = kq_bitmap_pixelcount(picture);
    auto* values = reinterpret_cast<uint32_t*>(kq_bitmap_newcleareddata(count * 4));
    for (int i = 0; i < count; ++i) std::memcpy(values + i, picture->picture + static_cast<size_t>(i) * bytes, bytes);
    const int found = distinct(values, count);
    kq_bitmap_freedata(values);
    return found;
}

} // namespace

void kq_bitmap_limitcolor(kq_tbitmap* picture, int n)
{
    if (picture == nullptr || n > KQ_BITMAP_NBCOLOR) return;
    if (n == KQ_BITMAP_NBCOLOR) {
        kq_bitmap_convert8(picture);
        return;
    }
    kq_bitmap_convert32(picture);
    if (picture->bitpixel != 32 || !kq_bitmap_makeplain(picture)) return;
    limit(picture, std::max(n, KQ_BITMAP_MINCOLOR));
}

void kq_bitmap_dither(kq_tbitmap* picture, kq_tbitmap* reference)
{
    if (picture == nullptr || reference == nullptr || !kq_bitmap_makeplain(picture)) return;
    kq_bitmap_withflatwriter(picture, [&](auto& writer) {
        for (int y = 0; y < picture->sizey; ++y) {
            int32_t error[4] = {};
            for (int x = 0; x < picture->sizex; ++x) {
                int32_t want[4] = {};
                kq_bitmap_getpixel(reference, x, y, &want[0], &want[1], &want[2], &want[3]);
                const kq_tdrawcolour p = writer.get(x, y);
                writer.put(x, y, {p.a + error[0], p.r + error[1], p.g + error[2], p.b + error[3]});
                const kq_tdrawcolour w = writer.get(x, y);
                const int32_t written[4] = {w.a, w.r, w.g, w.b};
                for (int c = 0; c < 4; ++c) error[c] = carried(error[c], want[c] - written[c], x, y);
            }
        }
    });
}

int kq_bitmap_getnbcolor(kq_tbitmap* picture)
{
    if (picture == nullptr) return 0;
    if (picture->bitpixel == 8) {
        uint32_t entries[KQ_BITMAP_NBCOLOR];
        std::memcpy(entries, picture->palette, sizeof entries);
        return distinct(entries, KQ_BITMAP_NBCOLOR);
    }
    const int bits = picture->bitpixel;
    if ((bits != 16 && bits != 24 && bits != 32) || !kq_bitmap_makeplain(picture) ||
        !kq_bitmap_fits(picture->sizex, picture->sizey, 32))
        return 0;
    return distinctpixels(picture);
}
