// Palettes: entries and their RGB565 copies, palette changes that remap 8-bit pixels, and the
// transparency test.
#include <cstring>

#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_bitmap_internal.h"

namespace {

// Reads and edits a picture's 256 palette entries of A, R, G, B bytes, each with a 16-bit copy
// stored after the entries. The set functions touch the palette only, so 8-bit pixels take on the
// new colours. The change functions first move the pixels of an 8-bit picture to the entries
// nearest their old colours, and write the palette afterwards because that search reads the old
// entries. The transparency tests look for alpha in the palette or in the pixels, depending on
// depth.
bool validentry(int n) { return n >= 0 && n < KQ_BITMAP_NBCOLOR; }

// The squared distance is enough for comparing, so no root is taken; alpha weighs as much as a
// colour channel.
int channeldistance(const uint8_t* x, const uint8_t* y)
{
    int sum = 0;
    for (int c = 0; c < 4; ++c) sum += (x[c] - y[c]) * (x[c] - y[c]);
    return sum;
}

// The entry of a table of 256 A, R, G, B entries nearest to a colour: lowest index on ties. Entry
// `replaced`, when given, counts with the colour `replacement` instead of its own.
int nearestentry(const uint8_t* table, const uint8_t* colour, int replaced = -1, const uint8_t* replacement = nullptr)
{
    int best = 0;
    // A real distance is never negative, so -1 makes entry 0 the first candidate.
    int bestdistance = -1;
    for (int j = 0; j < KQ_BITMAP_NBCOLOR; ++j) {
        // The default of -1 matches no j, so the null replacement is not read.
        const uint8_t* candidate = j == replaced ? replacement : table + j * 4;
        const int distance = channeldistance(colour, candidate);
        if (bestdistance < 0 || distance < bestdistance) {
            best = j;
            bestdistance = distance;
        }
    }
    return best;
}

// Replaces every pixel of an 8-bit picture through a map of its 256 indexes.
void remappixels(kq_tbitmap* picture, const uint8_t* map)
{
    uint8_t* p = picture->picture;
    const int count = kq_bitmap_pixelcount(picture);
    for (int i = 0; i < count; ++i) p[i] = map[p[i]];
}

// The picture's pixels if they can be remapped: an 8-bit picture, unpacked first.
bool remappable(kq_tbitmap* picture) { return picture->bitpixel == 8 && kq_bitmap_makeplain(picture); }

// 0 none seen, else bit 0 for an alpha of 0 and bit 1 for one of 255; any other alpha answers at once.
int scanalphas(const uint8_t* alpha, int count, int stride)
{
    int seen = 0;
    for (int i = 0; i < count; ++i, alpha += stride) {
        if (*alpha == 0)
            seen |= 1;
        else if (*alpha == 255)
            seen |= 2;
        else
            return 3;
        if (seen == 3) return 3;
    }
    return seen;
}

bool lossypacked(const kq_tbitmap* picture) { return picture->crunch == 6 || picture->crunch == 7; }

} // namespace

// Does not check n; callers keep it in 0..255. Entry 5 fills bytes 20 to 23, and its copy starts
// 10 bytes into the copies.
void kq_bitmap_writeentry(uint8_t* palette, int n, int a, int r, int g, int b)
{
    uint8_t* entry = palette + n * 4;
    entry[0] = kq_bitmap_byte(a);
    entry[1] = kq_bitmap_byte(r);
    entry[2] = kq_bitmap_byte(g);
    entry[3] = kq_bitmap_byte(b);
    // Built from the stored bytes, not the arguments, so that copy and entry agree.
    const uint16_t copy = static_cast<uint16_t>(kq_bitmap_pixelconvert24to16(entry[1], entry[2], entry[3]));
    kq_le_set16(palette + KQ_BITMAP_PALETTEENTRIES + n * 2, copy);
}

void kq_bitmap_rebuildcopies(uint8_t* palette)
{
    for (int n = 0; n < KQ_BITMAP_NBCOLOR; ++n) {
        const uint8_t* entry = palette + n * 4;
        kq_bitmap_writeentry(palette, n, entry[0], entry[1], entry[2], entry[3]);
    }
}

// A null picture or a bad n leaves the four outputs unwritten.
void kq_bitmap_getpalette(kq_tbitmap* picture, int n, int32_t* a, int32_t* r, int32_t* g, int32_t* b)
{
    if (picture == nullptr || !validentry(n)) return;
    const uint8_t* entry = picture->palette + n * 4;
    *a = entry[0];
    *r = entry[1];
    *g = entry[2];
    *b = entry[3];
}

void kq_bitmap_setpalette(kq_tbitmap* picture, int n, int a, int r, int g, int b)
{
    if (picture != nullptr && validentry(n)) kq_bitmap_writeentry(picture->palette, n, a, r, g, b);
}

void kq_bitmap_setallpalette(kq_tbitmap* picture, const uint8_t* table)
{
    if (picture == nullptr || table == nullptr) return;
    std::memcpy(picture->palette, table, KQ_BITMAP_PALETTEENTRIES);
    // The memcpy covers the entries alone, so the copies still hold the old colours until this
    // call.
    kq_bitmap_rebuildcopies(picture->palette);
}

void kq_bitmap_updatepalette(kq_tbitmap* picture)
{
    if (picture != nullptr) kq_bitmap_rebuildcopies(picture->palette);
}

void kq_bitmap_changepalette(kq_tbitmap* picture, int n, int a, int r, int g, int b)
{
    if (picture == nullptr || !validentry(n)) return;
    if (remappable(picture)) {
        const uint8_t replacement[4] = {kq_bitmap_byte(a), kq_bitmap_byte(r), kq_bitmap_byte(g), kq_bitmap_byte(b)};
        // Entry n competes with its new colour. If entry 5 leaves (255,10,10,10) for (255,200,0,0)
        // and entry 9 is (255,12,10,10), entry 9 is at distance 4 and, with none nearer, takes the
        // pixels of 5.
        const int target = nearestentry(picture->palette, picture->palette + n * 4, n, replacement);
        if (target != n) {
            uint8_t map[KQ_BITMAP_NBCOLOR];
            for (int i = 0; i < KQ_BITMAP_NBCOLOR; ++i) map[i] = static_cast<uint8_t>(i);
            map[n] = static_cast<uint8_t>(target);
            remappixels(picture, map);
        }
    }
    // Written even when no pixels could be remapped.
    kq_bitmap_writeentry(picture->palette, n, a, r, g, b);
}

void kq_bitmap_changeallpalette(kq_tbitmap* picture, const uint8_t* table)
{
    if (picture == nullptr || table == nullptr) return;
    // An identical table skips the unpacking and the 256 by 256 search, and leaves pixels on
    // duplicate entries where they are.
    if (std::memcmp(picture->palette, table, KQ_BITMAP_PALETTEENTRIES) != 0 && remappable(picture)) {
        uint8_t map[KQ_BITMAP_NBCOLOR];
        for (int i = 0; i < KQ_BITMAP_NBCOLOR; ++i) map[i] = static_cast<uint8_t>(nearestentry(table, picture->palette + i * 4));
        remappixels(picture, map);
    }
    kq_bitmap_setallpalette(picture, table);
}

int kq_bitmap_isalphapresent(kq_tbitmap* picture)
{
    if (picture == nullptr) return 0;
    // Answered from the depth alone, without unpacking.
    if (lossypacked(picture)) return picture->bitpixel == 32 ? 1 : 0;
    // Counts all 256 entries, whether or not a pixel uses them.
    if (picture->bitpixel == 8) return scanalphas(picture->palette, KQ_BITMAP_NBCOLOR, 4) == 3 ? 1 : 0;
    if (picture->bitpixel != 32 || !kq_bitmap_makeplain(picture)) return 0;
    return scanalphas(picture->picture, kq_bitmap_pixelcount(picture), 4) == 3 ? 1 : 0;
}

// Answers 1 for a 32-bit picture without reading its alphas, even where the full test gives 0
// because they are all 255.
int kq_bitmap_isalphapresentfast(kq_tbitmap* picture)
{
    if (picture != nullptr && picture->bitpixel == 32) return 1;
    return kq_bitmap_isalphapresent(picture);
}
