// The 8x8 block frame codec's encoder: per block the simplest intra description within a tolerance
// that grows with the quality level, then a copy from the previous frame when one is close enough,
// closeness measured on smoothed luma and chroma summed along each pixel row.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/core/kq_console.h"
#include "engine/core/kq_mem.h"
#include "engine/core/kq_sys.h"
#include "engine/files/kq_crunch.h"
#include "engine/image/kq_bitmap_codec_internal.h"
#include "engine/image/kq_crunch_frame.h"

namespace {

constexpr char kq_crunchsource[] = "kq_crunch";
constexpr int BLOCK = KQ_FRAME_BLOCK;
constexpr int PIXELS = KQ_FRAME_PIXELS;
constexpr int NOMATCH = 0x7FFFFFFF;
constexpr int LISTSIZE = 16;
// The longest payload: a full colour list and its index bytes.
constexpr int MAXPAYLOAD = 2 * LISTSIZE + PIXELS / 2;

struct kq_tycc {
    int y, cb, cr;
};

kq_tycc yccof(kq_tbitmaprgb c)
{
    kq_tycc t;
    kq_bitmap_rgbtoyuv(c.r, c.g, c.b, &t.y, &t.cb, &t.cr);
    return t;
}

// An 8x8 area of luma and chroma values inside a larger grid (a block's own, or a whole frame's).
struct kq_tyccarea {
    const kq_tycc* at;
    int stride;

    const kq_tycc& operator()(int x, int y) const
    {
        return at[std::clamp(y, 0, BLOCK - 1) * stride + std::clamp(x, 0, BLOCK - 1)];
    }
};

// Right, left, below, above, below-right, below-left, above-right, above-left.
constexpr int NEIGHBOURS[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, 1}, {1, -1}, {-1, -1}};

// A pixel's value summed with its own value four times and, for each neighbour, the neighbour's
// value when it is close to the sum so far, else its own again. Neighbours outside the area repeat
// its edge.
kq_tycc smoothed(const kq_tyccarea& area, int x, int y, int t)
{
    const kq_tycc c = area(x, y);
    kq_tycc s = {4 * c.y, 4 * c.cb, 4 * c.cr};
    for (const auto& d : NEIGHBOURS) {
        const kq_tycc& n = area(x + d[0], y + d[1]);
        const bool near = std::abs(s.y - n.y) <= (t >> 1) && std::abs(s.cb - n.cb) <= t && std::abs(s.cr - n.cr) <= t;
        const kq_tycc& added = near ? n : c;
        s.y += added.y;
        s.cb += added.cb;
        s.cr += added.cr;
    }
    return s;
}

struct kq_tsmoothblock {
    kq_tycc s[PIXELS];
};

kq_tsmoothblock smoothall(const kq_tyccarea& area, int t)
{
    kq_tsmoothblock block;
    for (int y = 0; y < BLOCK; ++y)
        for (int x = 0; x < BLOCK; ++x) block.s[y * BLOCK + x] = smoothed(area, x, y, t);
    return block;
}

// The block error of a candidate against a smoothed reference; the candidate is smoothed row by
// row so that a candidate that fails early costs little.
int blockerror(const kq_tsmoothblock& reference, const kq_tyccarea& candidate, int t)
{
    int total = 0;
    for (int y = 0; y < BLOCK; ++y) {
        int ey = 0, ecb = 0, ecr = 0;
        for (int x = 0; x < BLOCK; ++x) {
            const kq_tycc c = smoothed(candidate, x, y, t);
            const kq_tycc& r = reference.s[y * BLOCK + x];
            ey += 2 * ((c.y >> 4) - (r.y >> 4));
            ecb += (c.cb >> 4) - (r.cb >> 4);
            ecr += (c.cr >> 4) - (r.cr >> 4);
            if (std::abs(ey) > t || std::abs(ecb) > t || std::abs(ecr) > t) return NOMATCH;
        }
        total += std::abs(ey) + std::abs(ecb) + std::abs(ecr);
    }
    return total;
}

// An 8x8 block of colours, rows from the top, with its luma and chroma.
struct kq_tcolourblock {
    kq_tbitmaprgb c[PIXELS];
    kq_tycc ycc[PIXELS];

    void updateycc()
    {
        for (int i = 0; i < PIXELS; ++i) ycc[i] = yccof(c[i]);
    }
    kq_tyccarea area() const { return {ycc, BLOCK}; }
};

// One coded block: its kind and payload.
struct kq_tframecode {
    int kind;
    int length;
    uint8_t payload[MAXPAYLOAD];

    void byte(int value) { payload[length++] = kq_bitmap_byte(value); }
    void word(int value)
    {
        kq_be_set16(payload + length, static_cast<uint16_t>(value));
        length += 2;
    }
    void colour(kq_tbitmaprgb c) { word(kq_bitmap_narrow565(c)); }
};

kq_tbitmaprgb meanof(const kq_tbitmaprgb* c, int x0, int y0, int size, int shift)
{
    kq_tbitmaprgb sum = {0, 0, 0};
    for (int j = 0; j < size; ++j) {
        for (int i = 0; i < size; ++i) {
            const kq_tbitmaprgb& p = c[(y0 + j) * BLOCK + x0 + i];
            sum.r += p.r;
            sum.g += p.g;
            sum.b += p.b;
        }
    }
    return {sum.r >> shift, sum.g >> shift, sum.b >> shift};
}

void fillarea(kq_tbitmaprgb* c, int x0, int y0, int size, kq_tbitmaprgb colour)
{
    for (int j = 0; j < size; ++j)
        for (int i = 0; i < size; ++i) c[(y0 + j) * BLOCK + x0 + i] = colour;
}

// The four colours of a two-colour kind: e0, the two between, e1.
void twocolourpalette(kq_tbitmaprgb e0, kq_tbitmaprgb e1, kq_tbitmaprgb* palette)
{
    palette[0] = e0;
    palette[1] = kq_bitmap_third(e0, e1);
    palette[2] = kq_bitmap_third(e1, e0);
    palette[3] = e1;
}

// Replaces a pixel by its nearest palette colour and gives the index.
int quantize(kq_tbitmaprgb* pixel, const kq_tbitmaprgb* palette, int count)
{
    const int index = kq_bitmap_nearestcolour(palette, count, *pixel);
    *pixel = palette[index];
    return index;
}

void codecl8(const kq_tcolourblock& b1, kq_tcolourblock* b2, kq_tframecode* code)
{
    const kq_tbitmaprgb m = meanof(b1.c, 0, 0, BLOCK, 6);
    fillarea(b2->c, 0, 0, BLOCK, m);
    code->colour(m);
}

void codecl4(const kq_tcolourblock& b1, kq_tcolourblock* b2, kq_tframecode* code)
{
    kq_tbitmaprgb means[4];
    for (int q = 0; q < 4; ++q) means[q] = meanof(b1.c, (q & 1) * 4, (q >> 1) * 4, 4, 4);
    kq_tbitmaprgb light = means[0], dark = means[0];
    for (const kq_tbitmaprgb& m : means) {
        if (m.r + m.g + m.b > light.r + light.g + light.b) light = m;
        if (m.r + m.g + m.b < dark.r + dark.g + dark.b) dark = m;
    }
    kq_tbitmaprgb palette[4];
    twocolourpalette(light, dark, palette);
    int indices = 0;
    for (int q = 0; q < 4; ++q) {
        kq_tbitmaprgb colour = means[q];
        indices = indices << 2 | quantize(&colour, palette, 4);
        fillarea(b2->c, (q & 1) * 4, (q >> 1) * 4, 4, colour);
    }
    code->colour(light);
    code->colour(dark);
    code->byte(indices);
}

void codecl2(const kq_tcolourblock& b1, kq_tcolourblock* b2, kq_tframecode* code)
{
    kq_tbitmaprgb cells[16];
    kq_tbitmaprgb e0 = b1.c[0], e1 = b1.c[0];
    for (int k = 0; k < 16; ++k) {
        cells[k] = meanof(b1.c, (k % 4) * 2, (k / 4) * 2, 2, 2);
        kq_bitmap_stretchendpoints(&e0, &e1, cells[k]);
    }
    kq_tbitmaprgb palette[4];
    twocolourpalette(e0, e1, palette);
    code->colour(e0);
    code->colour(e1);
    for (int row = 0; row < 4; ++row) {
        int indices = 0;
        for (int col = 0; col < 4; ++col) {
            kq_tbitmaprgb& cell = cells[row * 4 + col];
            indices = indices << 2 | quantize(&cell, palette, 4);
            fillarea(b2->c, col * 2, row * 2, 2, cell);
        }
        code->byte(indices);
    }
}

void codegrd(const kq_tcolourblock& b1, kq_tcolourblock* b2, kq_tframecode* code)
{
    kq_tbitmaprgb corners[4];
    for (int k = 0; k < 4; ++k) {
        const int word = kq_bitmap_narrow565(meanof(b1.c, (k & 1) * 6, (k >> 1) * 6, 2, 2));
        code->word(word);
        corners[k] = kq_bitmap_rgbof(kq_bitmap_widen565(word));
    }
    kq_crunch_gradient(corners, false, b2->c);
}

void codecl1(const kq_tcolourblock& b1, kq_tcolourblock* b2, kq_tframecode* code)
{
    for (int q = 0; q < 4; ++q) {
        const int x0 = (q & 1) * 4, y0 = (q >> 1) * 4;
        kq_tbitmaprgb e0 = b1.c[y0 * BLOCK + x0], e1 = e0;
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 4; ++i) kq_bitmap_stretchendpoints(&e0, &e1, b1.c[(y0 + j) * BLOCK + x0 + i]);
        kq_tbitmaprgb palette[4];
        twocolourpalette(e0, e1, palette);
        code->colour(e0);
        code->colour(e1);
        for (int j = 0; j < 4; ++j) {
            int indices = 0;
            for (int i = 0; i < 4; ++i) {
                kq_tbitmaprgb& pixel = b2->c[(y0 + j) * BLOCK + x0 + i];
                pixel = b1.c[(y0 + j) * BLOCK + x0 + i];
                indices = indices << 2 | quantize(&pixel, palette, 4);
            }
            code->byte(indices);
        }
    }
}

// Sixteen colours by farthest point, the first the top-left pixel; a colour whose word repeats an
// earlier one becomes colour 1.
void farthestcolours(const kq_tbitmaprgb* c, kq_tbitmaprgb* colours)
{
    colours[0] = c[0];
    for (int k = 1; k < LISTSIZE; ++k) {
        int best = 0, bestdistance = 0;
        for (int i = 0; i < PIXELS; ++i) {
            int distance = kq_bitmap_distance2(c[i], colours[0]);
            for (int j = 1; j < k; ++j) distance = std::min(distance, kq_bitmap_distance2(c[i], colours[j]));
            if (distance > bestdistance) {
                best = i;
                bestdistance = distance;
            }
        }
        colours[k] = c[best];
    }
    for (int k = 2; k < LISTSIZE; ++k)
        for (int j = 0; j < k; ++j)
            if (kq_bitmap_narrow565(colours[k]) == kq_bitmap_narrow565(colours[j])) {
                colours[k] = colours[1];
                break;
            }
}

// The colour list ends right after a colour with the first colour's word; pixels take only colours
// that are sent, so no index names an entry past the list.
void codecl0(const kq_tcolourblock& b1, kq_tcolourblock* b2, kq_tframecode* code)
{
    kq_tbitmaprgb colours[LISTSIZE];
    farthestcolours(b1.c, colours);
    int count = 0;
    while (count < LISTSIZE) {
        code->colour(colours[count]);
        if (++count > 1 && kq_bitmap_narrow565(colours[count - 1]) == kq_bitmap_narrow565(colours[0])) break;
    }
    for (int i = 0; i < PIXELS; i += 2) {
        b2->c[i] = b1.c[i];
        b2->c[i + 1] = b1.c[i + 1];
        const int left = quantize(&b2->c[i], colours, count);
        code->byte(left << 4 | quantize(&b2->c[i + 1], colours, count));
    }
}

// The intra kinds in the order they are tried, with their tolerance as a multiple of q (0 for the
// list, which is always taken).
struct kq_tintrakind {
    int kind;
    int tolerance;
    void (*code)(const kq_tcolourblock&, kq_tcolourblock*, kq_tframecode*);
};

constexpr kq_tintrakind intrakinds[] = {
    {KQ_FRAME_CL8, 2, codecl8},  {KQ_FRAME_CL4, 2, codecl4},  {KQ_FRAME_CL2, 8, codecl2},
    {KQ_FRAME_GRD, 8, codegrd},  {KQ_FRAME_CL1, 32, codecl1}, {KQ_FRAME_CL0, 0, codecl0},
};

// The first intra kind whose decoded look stays within its tolerance of b1, which then takes that
// look.
kq_tframecode codeintra(kq_tcolourblock* b1, int q)
{
    kq_tcolourblock b2;
    kq_tframecode code{};
    for (const kq_tintrakind& intra : intrakinds) {
        code = {intra.kind, 0, {}};
        intra.code(*b1, &b2, &code);
        b2.updateycc();
        if (intra.tolerance == 0) break;
        const int t = intra.tolerance * q;
        if (blockerror(smoothall(b1->area(), t), b2.area(), t) != NOMATCH) break;
    }
    *b1 = b2;
    return code;
}

struct kq_tframeencoder {
    const kq_tycc* previous; // the previous frame's luma and chroma
    int sizex;
    int sizey;
    int q;

    kq_tyccarea previousat(int x, int y) const { return {previous + static_cast<size_t>(y) * sizex + x, sizex}; }

    // A copy from the same place within 2q, else the offset of least error within q / 2, else -1.
    int copyoffset(const kq_tcolourblock& b1, int x, int y) const
    {
        if (blockerror(smoothall(b1.area(), 2 * q), previousat(x, y), 2 * q) != NOMATCH) return KQ_FRAME_SAMEPLACE;
        const int t = q >> 1;
        const kq_tsmoothblock reference = smoothall(b1.area(), t);
        int best = -1, besterror = NOMATCH;
        for (int o = 0; o < 256 && besterror != 0; ++o) {
            const int sx = x + (o & 15) - 8, sy = y + (o >> 4) - 8;
            if (o == KQ_FRAME_SAMEPLACE || sx < 0 || sx > sizex - BLOCK || sy < 0 || sy > sizey - BLOCK) continue;
            const int error = blockerror(reference, previousat(sx, sy), t);
            if (error < besterror) {
                best = o;
                besterror = error;
            }
        }
        return best;
    }
};

// The stream being written: class codes four to a class byte, each new class byte placed where the
// next code is needed.
struct kq_tframewriter {
    uint8_t* out;
    int position;
    int classposition;
    int used;
    int counts[KQ_FRAME_NBKIND];

    void code(int value)
    {
        if (used == 4) {
            classposition = position++;
            out[classposition] = 0;
            used = 0;
        }
        out[classposition] = kq_bitmap_byte(out[classposition] << 2 | value);
        ++used;
    }

    void block(const kq_tframecode& coded)
    {
        code(std::min(coded.kind, 3));
        if (coded.kind >= 3) code(coded.kind - 3);
        std::copy(coded.payload, coded.payload + coded.length, out + position);
        position += coded.length;
        ++counts[coded.kind];
    }

    int finish()
    {
        out[classposition] = kq_bitmap_byte(out[classposition] << (2 * (4 - used)));
        return position;
    }
};

void printcounts(const int* counts)
{
    static constexpr const char* names[KQ_FRAME_NBKIND] = {"cp8", "cl8", "cl4", "cl2", "grd", "cl1", "cl0"};
    static constexpr int order[KQ_FRAME_NBKIND] = {KQ_FRAME_CL8, KQ_FRAME_CP8, KQ_FRAME_CL4, KQ_FRAME_CL2,
                                                   KQ_FRAME_GRD, KQ_FRAME_CL1, KQ_FRAME_CL0};
    std::string line;
    for (int kind : order) line += (line.empty() ? "" : ",") + std::string(names[kind]) + ":" + std::to_string(counts[kind]);
    kq_winbox_printconsol(line.c_str());
}

kq_tbitmaprgb pixelof(const uint8_t* frame, size_t i) { return kq_bitmap_rgbof(kq_bitmap_widen565(kq_le_get16(frame + 2 * i))); }

kq_tcolourblock blockof(const uint8_t* frame, int sizex, int x, int y)
{
    kq_tcolourblock b;
    for (int j = 0; j < BLOCK; ++j)
        for (int i = 0; i < BLOCK; ++i) b.c[j * BLOCK + i] = pixelof(frame, static_cast<size_t>(y + j) * sizex + x + i);
    b.updateycc();
    return b;
}

} // namespace

int kq_crunch_encode9(const uint8_t* frame, const uint8_t* previous, uint8_t* out, int sizex, int sizey,
                      int quantization)
{
    const size_t count = static_cast<size_t>(sizex) * sizey;
    auto* previousycc = static_cast<kq_tycc*>(kq_mem_allocdebug(static_cast<uint32_t>(count * sizeof(kq_tycc)), kq_crunchsource, __LINE__));
    for (size_t i = 0; i < count; ++i) previousycc[i] = yccof(pixelof(previous, i));
    const kq_tframeencoder encoder = {previousycc, sizex, sizey, quantization};
    kq_tframewriter writer = {out, 1, 0, 0, {}};
    out[0] = 0;
    for (int y = 0; y + BLOCK <= sizey; y += BLOCK) {
        for (int x = 0; x + BLOCK <= sizex; x += BLOCK) {
            kq_tcolourblock b1 = blockof(frame, sizex, x, y);
            const kq_tframecode intra = codeintra(&b1, quantization);
            const int offset = encoder.copyoffset(b1, x, y);
            if (offset < 0) {
                writer.block(intra);
                continue;
            }
            kq_tframecode copy = {KQ_FRAME_CP8, 0, {}};
            copy.byte(offset);
            writer.block(copy);
        }
    }
    kq_mem_deallocdebug(previousycc, kq_crunchsource, __LINE__);
    if (kq_sys_getdebugmode() != 0) printcounts(writer.counts);
    return writer.finish();
}

int kq_crunch_encode10(const uint8_t* frame, const uint8_t* previous, uint8_t* out, int sizex, int sizey,
                       int quantization)
{
    const int worksize = kq_crunch_frameworksize(sizex, sizey);
    auto* stream = static_cast<uint8_t*>(kq_mem_allocdebug(static_cast<uint32_t>(worksize), kq_crunchsource, __LINE__));
    const int length = kq_crunch_encode9(frame, previous, stream, sizex, sizey, quantization);
    kq_le_set32(out, static_cast<uint32_t>(length));
    int packed = length;
    kq_crunch_pack3(stream, out + 4, 0, &packed);
    kq_mem_deallocdebug(stream, kq_crunchsource, __LINE__);
    return packed + 4;
}

void kq_crunch_pack9(const uint16_t* frame, const uint16_t* previous, uint8_t* out, int sizex, int sizey, int* size,
                     int quantization)
{
    if (*size <= 0 || kq_crunch_framebytes(sizex, sizey) == 0) return;
    *size = kq_crunch_encode9(reinterpret_cast<const uint8_t*>(frame), reinterpret_cast<const uint8_t*>(previous), out,
                              sizex, sizey, quantization);
}

void kq_crunch_pack10(const uint16_t* frame, const uint16_t* previous, uint8_t* out, int sizex, int sizey, int* size,
                      int quantization)
{
    if (*size <= 0 || kq_crunch_framebytes(sizex, sizey) == 0) return;
    *size = kq_crunch_encode10(reinterpret_cast<const uint8_t*>(frame), reinterpret_cast<const uint8_t*>(previous),
                               out, sizex, sizey, quantization);
}

int kq_crunch_packgetblock9error(kq_tbitmap* reference, kq_tbitmap* candidate, int threshold)
{
    kq_tbitmapblockreader readers[2];
    if (!readers[0].open(reference) || !readers[1].open(candidate)) return NOMATCH;
    kq_tcolourblock blocks[2];
    for (int k = 0; k < 2; ++k) {
        kq_tbitmapargb pixels[PIXELS];
        readers[k].read(0, 0, BLOCK, pixels);
        for (int i = 0; i < PIXELS; ++i) blocks[k].c[i] = kq_bitmap_rgbof(pixels[i]);
        blocks[k].updateycc();
    }
    return blockerror(smoothall(blocks[0].area(), threshold), blocks[1].area(), threshold);
}
