// Textures: texture objects, the texel formats read from their tiled buffers, sampling of map 0
// for the TEV stage (repeat or clamp, nearest or bilinear), and copies of the EFB into textures.
//
// A loaded texture is decoded into plain R, G, B, A texels (the stand-in's texture cache), kept by
// the texture's identity while its bytes stay the same; the per-pixel work then only addresses and
// filters them.
#include <sys/mman.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "platform/gx.h"
#include "platform/gx_internal.h"
#include "platform/hostcpu.h"
#include "platform/hostsse.h"

namespace {

// A format's tile: texels across and down, and bytes.
struct gxttile {
    int width;
    int height;
    int bytes;
};

bool gx_tile(uint32_t format, gxttile* tile)
{
    switch (format) {
    case GX_TF_RGB565:
    case GX_TF_RGB5A3: *tile = {4, 4, 32}; return true;
    case GX_TF_RGBA8: *tile = {4, 4, 64}; return true;
    case GX_TF_CMPR: *tile = {8, 8, 32}; return true;
    default: return false;
    }
}

constexpr int GX_MAXTILE = 8;
// Texture coordinates far outside the texture say nothing more than ones closer in: they are
// kept where the texel arithmetic cannot overflow (a NaN goes to the low end).
constexpr float GX_TEXELLIMIT = 1 << 24;
using gxttiletexels = uint8_t[GX_MAXTILE][GX_MAXTILE][4]; // r, g, b, a by row and column

// Channels widened to 8 bits the way the unit widens them: the top bits repeated below.
uint8_t gx_widen5(uint32_t v) { return static_cast<uint8_t>((v << 3) | (v >> 2)); }
uint8_t gx_widen6(uint32_t v) { return static_cast<uint8_t>((v << 2) | (v >> 4)); }
uint8_t gx_widen4(uint32_t v) { return static_cast<uint8_t>(v * 0x11); }
uint8_t gx_widen3(uint32_t v) { return static_cast<uint8_t>((v << 5) | (v << 2) | (v >> 1)); }

void gx_setrgba(uint8_t* texel, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    texel[0] = r;
    texel[1] = g;
    texel[2] = b;
    texel[3] = a;
}

void gx_rgb565(uint32_t v, uint8_t* texel)
{
    gx_setrgba(texel, gx_widen5(v >> 11), gx_widen6((v >> 5) & 0x3F), gx_widen5(v & 0x1F), 255);
}

void gx_rgb5a3(uint32_t v, uint8_t* texel)
{
    if (v & 0x8000)
        gx_setrgba(texel, gx_widen5((v >> 10) & 0x1F), gx_widen5((v >> 5) & 0x1F), gx_widen5(v & 0x1F), 255);
    else
        gx_setrgba(texel, gx_widen4((v >> 8) & 0xF), gx_widen4((v >> 4) & 0xF), gx_widen4(v & 0xF),
                   gx_widen3((v >> 12) & 0x7));
}

// The 16-bit formats: four rows of four big-endian texels.
template <void (*Texel)(uint32_t, uint8_t*)> void gx_decode16(const uint8_t* tile, gxttiletexels& out)
{
    for (int i = 0; i < 16; ++i) Texel(gx_get16(tile + 2 * i), out[i / 4][i % 4]);
}

void gx_decodergba8(const uint8_t* tile, gxttiletexels& out)
{
    for (int i = 0; i < 16; ++i) {
        const uint8_t* ar = tile + 2 * i;
        const uint8_t* gb = tile + 32 + 2 * i;
        gx_setrgba(out[i / 4][i % 4], ar[1], gb[0], gb[1], ar[0]);
    }
}

// Two thirds of the way is taken as five eighths, as the unit blends.
uint8_t gx_blend58(uint8_t near, uint8_t far) { return static_cast<uint8_t>((5 * near + 3 * far) >> 3); }

// One 4 x 4 block of a compressed tile into the texels at (x0, y0).
void gx_decodecmprblock(const uint8_t* block, int x0, int y0, gxttiletexels& out)
{
    const uint16_t c0 = gx_get16(block), c1 = gx_get16(block + 2);
    uint8_t palette[4][4];
    gx_rgb565(c0, palette[0]);
    gx_rgb565(c1, palette[1]);
    for (int k = 0; k < 3; ++k) {
        if (c0 > c1) {
            palette[2][k] = gx_blend58(palette[0][k], palette[1][k]);
            palette[3][k] = gx_blend58(palette[1][k], palette[0][k]);
        } else {
            palette[2][k] = static_cast<uint8_t>((palette[0][k] + palette[1][k]) >> 1);
            palette[3][k] = 0;
        }
    }
    palette[2][3] = 255;
    palette[3][3] = c0 > c1 ? 255 : 0;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            std::memcpy(out[y0 + row][x0 + col], palette[(block[4 + row] >> (6 - 2 * col)) & 3], 4);
}

void gx_decodecmpr(const uint8_t* tile, gxttiletexels& out)
{
    for (int b = 0; b < 4; ++b) gx_decodecmprblock(tile + 8 * b, 4 * (b % 2), 4 * (b / 2), out);
}

void gx_decodetile(GXTexFmt format, const uint8_t* tile, gxttiletexels& out)
{
    switch (format) {
    case GX_TF_RGB565: gx_decode16<gx_rgb565>(tile, out); break;
    case GX_TF_RGB5A3: gx_decode16<gx_rgb5a3>(tile, out); break;
    case GX_TF_RGBA8: gx_decodergba8(tile, out); break;
    case GX_TF_CMPR: gx_decodecmpr(tile, out); break;
    }
}

// ---- Decoded textures kept --------------------------------------------------------------------
//
// A game draws the same few textures many times a frame, often a small part of a large one. Each
// texture is kept decoded by its identity: the buffer's address, format, size and wrap modes, on
// which alone its texels depend. Its texels are decoded in blocks of 8 x 8 tiles, as the spans
// drawn reach them. As on the console, the processor's writes reach the unit only through a flush
// of their range (DCFlushRange), and the unit's own writes through a texture copy; a texture
// object made anew over a buffer counts as such a write too. A block's bytes are read again only
// after such a write over the texture's buffer, at the block's first use after the next load (or
// invalidation), and then only for a digest: while that matches the one its texels were decoded
// from, they stay as they are. The map shares the kept texels, never a copy. A kept texture unused
// for GX_KEPTIDLE invalidations of drawn frames (a second or so) goes, and so do the least lately
// used beyond GX_KEPTBYTES of texels.

constexpr int GX_BLOCKTILES = 8; // a block's tiles across and down

struct gxtblock {
    uint64_t digest;  // of its tiles' bytes when last read
    uint64_t checked; // the use (gxttexmap::use) that last checked it; 0 for never decoded
    uint64_t read;    // gx_texturewrites when its bytes were last read
    bool opaque;      // every texel's alpha is 255
};

// Zeroed bytes: pages fresh from the system come zeroed, so a large texture's texels cost nothing
// until its blocks are decoded, where zeroing them first faulted in and wrote every page of the
// texture at its first use. Large ones are mapped apart and asked for in huge pages: the first
// frame a texture of several megabytes is drawn in otherwise takes a fault every 4 KB of it (some
// thousand faults for a 1024 x 1024 texture, a third of that frame on a virtual machine).
class gxtzeroed {
public:
    gxtzeroed() = default;
    explicit gxtzeroed(size_t size) : bytes_(gx_zeroedbytes(size), gxtrelease{size}), size_(size) {}
    uint8_t* data() const { return bytes_.get(); }
    size_t size() const { return size_; }

private:
    static constexpr size_t hugepage = size_t{2} << 20; // so many bytes or more are mapped apart
    static uint8_t* gx_zeroedbytes(size_t size)
    {
        void* bytes = size < hugepage ? std::calloc(size, 1)
                                    : mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (!bytes || bytes == MAP_FAILED) throw std::bad_alloc();
        if (size >= hugepage) madvise(bytes, size, MADV_HUGEPAGE); // a hint: small pages where none are to be had
        return static_cast<uint8_t*>(bytes);
    }
    struct gxtrelease {
        size_t size;
        void operator()(uint8_t* bytes) const
        {
            if (size < hugepage) std::free(bytes);
            else munmap(bytes, size);
        }
    };
    std::unique_ptr<uint8_t, gxtrelease> bytes_{nullptr, gxtrelease{0}};
    size_t size_ = 0;
};

// Decoded texels of a texture: r, g, b, a, rows from the top, with a border of one texel all round
// holding the texel the wrap mode reads there, so that a bilinear sample's four texels are always
// two neighbouring pairs.
struct gxtdecoded {
    GXTexObj obj;
    gxttile tile;
    size_t stride; // bytes from one row to the next
    gxtzeroed texels;
    int blocksx, blocksy;
    std::vector<gxtblock> blocks; // rows of blocks from the top
    int translucent;  // blocks decoded with some alpha under 255
    uint64_t checked; // the use the count below is of
    int checkedblocks;
    uint32_t usedepoch; // gx_textureepoch at its last use
    uint64_t usedstamp; // gx_keptstamp at its last use
    uint64_t written;   // gx_texturewrites at the last write reported over its buffer

    uint8_t* origin() { return texels.data() + stride + 4; }
    gxtblock& blockat(int bx, int by) { return blocks[size_t(by) * size_t(blocksx) + size_t(bx)]; }
    bool isof(const GXTexObj& other) const
    {
        return obj.image == other.image && obj.format == other.format && obj.width == other.width &&
               obj.height == other.height && obj.wraps == other.wraps && obj.wrapt == other.wrapt;
    }
};

// Texture map 0 as the unit holds it.
struct gxttexmap {
    GXTexObj obj;
    bool loaded;  // a valid texture object was loaded
    bool decoded; // texels are the kept texture of its buffer
    uint64_t use; // this use of the texture, since its load or the last invalidation
    std::shared_ptr<gxtdecoded> texels;
    gxtsampler sampler; // once decoded
};

gxttexmap gx_texmap;

// Kept textures let go of while the raster's queued items may still sample them (gx_bands.cpp):
// they go once the queue has started a new round. Only the unit's thread holds kept textures.
struct gxtretired {
    std::shared_ptr<gxtdecoded> texels;
    uint64_t round;
};
std::vector<gxtretired> gx_retired;

void gx_retire(std::shared_ptr<gxtdecoded> texels)
{
    if (texels && !gx_fifoinline) gx_retired.push_back({std::move(texels), gx_bandsround()});
}

void gx_dropretired()
{
    if (gx_retired.empty()) return;
    const uint64_t round = gx_fifoinline ? UINT64_MAX : gx_bandsround();
    std::erase_if(gx_retired, [round](const gxtretired& retired) { return retired.round < round; });
}

constexpr uint32_t GX_KEPTIDLE = 120;
constexpr size_t GX_KEPTBYTES = size_t{256} << 20;
std::vector<std::shared_ptr<gxtdecoded>> gx_kept;
uint32_t gx_textureepoch; // invalidations so far
uint64_t gx_keptstamp;    // uses of kept textures so far
uint64_t gx_texturecount; // uses of textures so far
uint64_t gx_texturewrites; // writes reported over kept textures' buffers so far

// A 64-bit digest of the bytes, continuing from `digest`: four interleaved streams of
// multiply-rotate rounds, folded together with the length. Any change of the bytes changes it
// but for a chance of about 2^-64.
uint64_t gx_digest(uint64_t digest, const uint8_t* bytes, size_t count)
{
    constexpr uint64_t prime1 = 0x9E3779B185EBCA87ull, prime2 = 0xC2B2AE3D27D4EB4Full, prime3 = 0x165667B19E3779F9ull;
    auto round = [](uint64_t acc, uint64_t word) { return std::rotl(acc + word * prime2, 31) * prime1; };
    auto word = [](const uint8_t* at) {
        uint64_t w;
        std::memcpy(&w, at, 8);
        return w;
    };
    uint64_t lane[4] = {digest + prime1 + prime2, digest + prime2, digest, digest - prime1};
    size_t i = 0;
    for (; i + 32 <= count; i += 32)
        for (int k = 0; k < 4; ++k) lane[k] = round(lane[k], word(bytes + i + 8 * size_t(k)));
    digest = std::rotl(lane[0], 1) + std::rotl(lane[1], 7) + std::rotl(lane[2], 12) + std::rotl(lane[3], 18);
    for (uint64_t acc : lane) digest = (digest ^ round(0, acc)) * prime1 + prime3;
    digest += count;
    for (; i < count; ++i) digest = std::rotl(digest ^ (bytes[i] * prime3), 11) * prime1;
    digest ^= digest >> 33;
    digest *= prime2;
    digest ^= digest >> 29;
    return digest;
}

// Texels of tiles tx0 .. tx1 - 1 across and ty0 .. ty1 - 1 down.
struct gxttilerect {
    int tx0, ty0, tx1, ty1;
};

gxttilerect gx_blocktiles(const gxtdecoded& d, int bx, int by)
{
    const int tilesx = (d.obj.width + d.tile.width - 1) / d.tile.width;
    const int tilesy = (d.obj.height + d.tile.height - 1) / d.tile.height;
    return {bx * GX_BLOCKTILES, by * GX_BLOCKTILES, std::min(tilesx, (bx + 1) * GX_BLOCKTILES),
            std::min(tilesy, (by + 1) * GX_BLOCKTILES)};
}

// The digest of a block's bytes: each of its rows of tiles lies in one piece.
uint64_t gx_blockdigest(const gxtdecoded& d, const gxttilerect& r)
{
    const int tilesx = (d.obj.width + d.tile.width - 1) / d.tile.width;
    const auto* image = static_cast<const uint8_t*>(d.obj.image);
    const size_t rowbytes = size_t(r.tx1 - r.tx0) * d.tile.bytes;
    auto row = [&](int ty) { return image + (size_t(ty) * tilesx + r.tx0) * d.tile.bytes; };
    // The rows lie a row of the whole texture apart: all their lines are asked for first, so that
    // their waits on memory overlap instead of coming one row after another.
    for (int ty = r.ty0; ty < r.ty1; ++ty)
        for (size_t at = 0; at < rowbytes; at += 64)
            _mm_prefetch(reinterpret_cast<const char*>(row(ty) + at), _MM_HINT_T0);
    uint64_t digest = 0;
    for (int ty = r.ty0; ty < r.ty1; ++ty) digest = gx_digest(digest, row(ty), rowbytes);
    return digest;
}

// The border texels that repeat texels of the block x0 .. x1 - 1 by y0 .. y1 - 1: column -1 holds
// the column the wrap mode reads there, column `width` likewise, and rows -1 and `height` (their
// corners with them). A border texel is written with the texel it repeats and never otherwise, so
// that decoding a block writes nothing that spans sampling the blocks decoded before may read.
void gx_decodeborder(gxtdecoded& d, int x0, int y0, int x1, int y1)
{
    const int width = d.obj.width, height = d.obj.height;
    const bool clampx = d.obj.wraps == GX_CLAMP, clampy = d.obj.wrapt == GX_CLAMP;
    // Each border column or row, and the one it repeats.
    const std::pair<int, int> columns[2] = {{-1, clampx ? 0 : width - 1}, {width, clampx ? width - 1 : 0}};
    const std::pair<int, int> rows[2] = {{-1, clampy ? 0 : height - 1}, {height, clampy ? height - 1 : 0}};
    uint8_t* origin = d.origin();
    auto texel = [&](int x, int y) { return origin + std::ptrdiff_t(y) * std::ptrdiff_t(d.stride) + std::ptrdiff_t(x) * 4; };
    auto inside = [](int v, int low, int high) { return v >= low && v < high; };
    for (const auto& [border, source] : columns)
        if (inside(source, x0, x1))
            for (int y = y0; y < y1; ++y) std::memcpy(texel(border, y), texel(source, y), 4);
    for (const auto& [border, source] : rows) {
        if (!inside(source, y0, y1)) continue;
        std::memcpy(texel(x0, border), texel(x0, source), size_t(x1 - x0) * 4);
        for (const auto& [column, repeated] : columns)
            if (inside(repeated, x0, x1)) std::memcpy(texel(column, border), texel(repeated, source), 4);
    }
}

// A row of a tile's texels into the texture: a whole row (any but at a texture's right edge) as one
// copy of a size known here rather than a call, a texture's first use making hundreds of thousands.
void gx_puttilerow(uint8_t* to, const uint8_t (*row)[4], int columns)
{
    switch (columns) {
    case 4: std::memcpy(to, row, 16); break;
    case 8: std::memcpy(to, row, 32); break;
    default: std::memcpy(to, row, size_t(columns) * 4);
    }
}

// Decodes the block's tiles into the texels; whether they are all opaque.
bool gx_decodeblock(gxtdecoded& d, const gxttilerect& r)
{
    const int width = d.obj.width, height = d.obj.height;
    const int tilesx = (width + d.tile.width - 1) / d.tile.width;
    const auto* image = static_cast<const uint8_t*>(d.obj.image);
    uint8_t* origin = d.origin();
    gxttiletexels texels;
    uint8_t alpha = 255; // every alpha decoded, and-ed together
    for (int ty = r.ty0; ty < r.ty1; ++ty) {
        for (int tx = r.tx0; tx < r.tx1; ++tx) {
            gx_decodetile(d.obj.format, image + (size_t(ty) * tilesx + tx) * d.tile.bytes, texels);
            const int x0 = tx * d.tile.width, y0 = ty * d.tile.height;
            const int columns = std::min(d.tile.width, width - x0);
            for (int y = 0; y < std::min(d.tile.height, height - y0); ++y) {
                gx_puttilerow(origin + size_t(y0 + y) * d.stride + size_t(x0) * 4, texels[y], columns);
                for (int x = 0; x < columns; ++x) alpha &= texels[y][x][3];
            }
        }
    }
    gx_decodeborder(d, r.tx0 * d.tile.width, r.ty0 * d.tile.height, std::min(width, r.tx1 * d.tile.width),
                    std::min(height, r.ty1 * d.tile.height));
    return alpha == 255;
}

// The block as the unit sees the buffer at this use of the texture: read again only when a write
// was reported over the buffer since it was last read. A block never decoded before was decoded
// just now, with the others of its primitive's reach (gx_decodefreshrow).
void gx_checkblock(gxtdecoded& d, uint64_t use, int bx, int by)
{
    gxtblock& block = d.blockat(bx, by);
    if (block.checked == use) return;
    if (block.checked == 0) {
        d.translucent += !block.opaque;
        block.read = gx_texturewrites;
    } else if (block.read < d.written) {
        const gxttilerect r = gx_blocktiles(d, bx, by);
        const uint64_t digest = gx_blockdigest(d, r);
        if (digest != block.digest) {
            // Texels decoded before may be sampled by items still queued: those are drawn first.
            if (!gx_fifoinline) gx_bandsfinish();
            d.translucent -= !block.opaque;
            block.opaque = gx_decodeblock(d, r);
            d.translucent += !block.opaque;
            block.digest = digest;
        }
        block.read = gx_texturewrites;
    }
    block.checked = use;
    if (d.checked != use) {
        d.checked = use;
        d.checkedblocks = 0;
    }
    ++d.checkedblocks;
}

size_t gx_keptbytes()
{
    size_t bytes = 0;
    for (const auto& kept : gx_kept) bytes += kept->texels.size();
    return bytes;
}

// Room for `bytes` more texels: the least lately used go first.
void gx_makeroom(size_t bytes)
{
    size_t held = gx_keptbytes();
    while (!gx_kept.empty() && held + bytes > GX_KEPTBYTES) {
        auto oldest = std::min_element(gx_kept.begin(), gx_kept.end(),
                                       [](const auto& a, const auto& b) { return a->usedstamp < b->usedstamp; });
        held -= (*oldest)->texels.size();
        gx_retire(std::move(*oldest));
        gx_kept.erase(oldest);
    }
}

// The kept texture of the object, made (nothing decoded yet) when there is none.
std::shared_ptr<gxtdecoded> gx_keptdecoded(const GXTexObj& obj, const gxttile& tile)
{
    auto kept = std::find_if(gx_kept.begin(), gx_kept.end(), [&](const auto& k) { return k->isof(obj); });
    if (kept == gx_kept.end()) {
        const size_t stride = (size_t(obj.width) + 2) * 4, bytes = stride * (size_t(obj.height) + 2);
        gx_makeroom(bytes);
        auto made = std::make_shared<gxtdecoded>();
        made->obj = obj;
        made->tile = tile;
        made->stride = stride;
        made->texels = gxtzeroed(bytes);
        made->blocksx = (obj.width + GX_BLOCKTILES * tile.width - 1) / (GX_BLOCKTILES * tile.width);
        made->blocksy = (obj.height + GX_BLOCKTILES * tile.height - 1) / (GX_BLOCKTILES * tile.height);
        made->blocks.assign(size_t(made->blocksx) * size_t(made->blocksy), gxtblock{});
        gx_kept.push_back(std::move(made));
        kept = gx_kept.end() - 1;
    }
    (*kept)->usedepoch = gx_textureepoch;
    (*kept)->usedstamp = ++gx_keptstamp;
    return *kept;
}

// At an invalidation of a drawn frame: the kept textures the game has stopped using go. Frames not
// drawn use no texture and do not count: a run that draws one frame in many would otherwise decode
// every texture anew at each frame it draws.
void gx_dropidle(bool drawing)
{
    gx_dropretired();
    if (!drawing) return;
    ++gx_textureepoch;
    std::erase_if(gx_kept, [](auto& kept) {
        const bool idle = gx_textureepoch - kept->usedepoch > GX_KEPTIDLE;
        if (idle) gx_retire(std::move(kept));
        return idle;
    });
}

void gx_decode(gxttexmap& map)
{
    const GXTexObj& obj = map.obj;
    gxttile tile;
    if (!gx_tile(obj.format, &tile)) return; // only loaded (valid) objects are decoded
    gx_retire(std::exchange(map.texels, gx_keptdecoded(obj, tile)));
    map.use = ++gx_texturecount;
    auto mask = [](int size) { return (size & (size - 1)) == 0 ? size - 1 : -1; };
    const int maskx = mask(obj.width), masky = mask(obj.height);
    auto bymask = [](int mask, GXTexWrapMode mode) { return mode == GX_CLAMP || mask >= 0; };
    map.sampler = {map.texels->origin(), map.texels->stride, obj.width, obj.height, maskx, masky, obj.wraps, obj.wrapt,
                   bymask(maskx, obj.wraps) && bymask(masky, obj.wrapt), obj.magfilter, map.sampler.opaque};
    map.decoded = true;
    gx_fragmentchanged();
}

// Inclusive ranges of blocks along one axis.
struct gxtblockranges {
    int count;
    int first[2], last[2];
};

// Texel coordinates within which a primitive's pixels stay within a texel of its corners' range,
// for all the rounding of their arithmetic.
constexpr float GX_CHECKLIMIT = 1 << 20;

// The blocks holding the texels that coordinates from `low` to `high` (texture units, low <=
// high) sample along an axis of `size` texels, blocks of `blocktexels`: one texel more each side
// than the nearest and bilinear filters read, wrapped or clamped as they are.
gxtblockranges gx_blockranges(float low, float high, int size, int blocktexels, GXTexWrapMode mode)
{
    const int lastblock = (size - 1) / blocktexels;
    const gxtblockranges all = {1, {0, 0}, {lastblock, 0}};
    const float u0 = low * float(size), u1 = high * float(size);
    if (!(u0 >= -GX_CHECKLIMIT && u1 <= GX_CHECKLIMIT)) return all; // far out, or a NaN
    const int64_t x0 = int64_t(std::floor(u0)) - 1, x1 = int64_t(std::floor(u1)) + 1;
    if (mode == GX_CLAMP) {
        const int64_t a = std::clamp<int64_t>(x0, 0, size - 1), b = std::clamp<int64_t>(x1, 0, size - 1);
        return {1, {int(a) / blocktexels, 0}, {int(b) / blocktexels, 0}};
    }
    if (x1 - x0 + 1 >= size) return all;
    const int a = int(((x0 % size) + size) % size), b = int(((x1 % size) + size) % size);
    if (a <= b) return {1, {a / blocktexels, 0}, {b / blocktexels, 0}};
    return {2, {0, a / blocktexels}, {b / blocktexels, lastblock}};
}

template <class Visit> void gx_forblocks(const gxtblockranges& ranges, const Visit& visit)
{
    for (int j = 0; j < ranges.count; ++j)
        for (int b = ranges.first[j]; b <= ranges.last[j]; ++b) visit(b);
}

// The blocks a primitive samples, and the rows of them holding blocks never decoded.
struct gxtreach {
    gxtdecoded* d;
    gxtblockranges across, down;
    std::vector<int> freshrows;
    int fresh = 0; // blocks never decoded
};

// A texture's blocks never decoded are decoded a row of blocks at a time, the rows shared among the
// threads free to help (a texture's first frame decodes most of its blocks at once): a row's
// texels lie on pages of their own, which a thread faults in alone. Fewer blocks than this are not
// worth waking another thread for.
constexpr int GX_SHAREDBLOCKS = 4;

void gx_findfresh(gxtreach& reach)
{
    reach.freshrows.clear();
    reach.fresh = 0;
    gx_forblocks(reach.down, [&](int by) {
        int fresh = 0;
        gx_forblocks(reach.across, [&](int bx) { fresh += reach.d->blockat(bx, by).checked == 0; });
        if (fresh) reach.freshrows.push_back(by);
        reach.fresh += fresh;
    });
}

// The blocks never decoded in a row of the reach: their digests and texels (gx_checkblock counts
// them in).
void gx_decodefreshrow(void* context, uint32_t row)
{
    gxtreach& reach = *static_cast<gxtreach*>(context);
    gxtdecoded& d = *reach.d;
    const int by = reach.freshrows[row];
    gx_forblocks(reach.across, [&](int bx) {
        gxtblock& block = d.blockat(bx, by);
        if (block.checked != 0) return;
        const gxttilerect r = gx_blocktiles(d, bx, by);
        block.digest = gx_blockdigest(d, r);
        block.opaque = gx_decodeblock(d, r);
    });
}

gxtreach gx_reach; // the unit's thread's own, kept for its rows' room

} // namespace

void gx_texturewritten(const void* start, size_t bytes)
{
    const auto first = reinterpret_cast<uintptr_t>(start), end = first + bytes;
    bool any = false;
    for (const auto& kept : gx_kept) {
        const auto image = reinterpret_cast<uintptr_t>(kept->obj.image);
        const uint32_t size = GXGetTexBufferSize(kept->obj.width, kept->obj.height, kept->obj.format, false, 0);
        if (image >= end || image + size <= first) continue;
        if (!any) ++gx_texturewrites;
        any = true;
        kept->written = gx_texturewrites;
    }
}

void gx_texturereach(const float low[2], const float high[2])
{
    gxttexmap& map = gx_texmap;
    gxtdecoded& d = *map.texels;
    if (d.checked == map.use && d.checkedblocks == int(d.blocks.size())) return;
    gxtreach& reach = gx_reach;
    reach.d = &d;
    reach.across = gx_blockranges(low[0], high[0], d.obj.width, GX_BLOCKTILES * d.tile.width, d.obj.wraps);
    reach.down = gx_blockranges(low[1], high[1], d.obj.height, GX_BLOCKTILES * d.tile.height, d.obj.wrapt);
    gx_findfresh(reach);
    const auto rows = uint32_t(reach.freshrows.size());
    if (reach.fresh >= GX_SHAREDBLOCKS)
        gx_bandsshare(rows, gx_decodefreshrow, &reach);
    else
        for (uint32_t row = 0; row < rows; ++row) gx_decodefreshrow(&reach, row);
    gx_forblocks(reach.down, [&](int by) {
        gx_forblocks(reach.across, [&](int bx) { gx_checkblock(d, map.use, bx, by); });
    });
    if (map.sampler.opaque == (d.translucent == 0)) return;
    map.sampler.opaque = d.translucent == 0;
    gx_fragmentchanged();
}

namespace {

// ---- Sampling -------------------------------------------------------------------------------

// A texel coordinate in range, by the wrap mode; `mask` is size - 1 for a power of two, else -1.
int gx_wrap(int i, int size, int mask, GXTexWrapMode mode)
{
    if (mode == GX_CLAMP) return std::clamp(i, 0, size - 1);
    if (mask >= 0) return i & mask;
    const int r = i % size;
    return r < 0 ? r + size : r;
}


float gx_texelcoordinate(float st, int size, float offset)
{
    return std::fmin(std::fmax(st * float(size) - offset, -GX_TEXELLIMIT), GX_TEXELLIMIT);
}

// The nearest texel to the point.
void gx_samplenear(const gxtsampler& map, float s, float t, uint8_t* texel)
{
    const int width = map.width, height = map.height;
    const int x = gx_wrap(int(std::floor(gx_texelcoordinate(s, width, 0))), width, map.wrapmaskx, map.wraps);
    const int y = gx_wrap(int(std::floor(gx_texelcoordinate(t, height, 0))), height, map.wrapmasky, map.wrapt);
    std::memcpy(texel, map.origin + size_t(y) * map.stride + size_t(x) * 4, 4);
}

// x y / 255 rounded.
uint8_t gx_modulate(uint32_t x, uint32_t y) { return static_cast<uint8_t>((x * y + 127) / 255); }

// Not inlined: the texture dispatch would then save and restore its registers for every span.
template <gxshading Shading>
[[gnu::noinline]] void gx_texturenear(const gxtspan& span, int count, const uint8_t* pass, gxtspancolors& colors,
                                      const gxtsampler& map)
{
    for (int i = 0; i < count; ++i) {
        if (pass && !pass[i]) continue;
        float s = span.st[0] + span.dst[0] * float(i);
        float t = span.st[1] + span.dst[1] * float(i);
        if constexpr (Shading == gxshading::perspective) {
            const float w = 1.0f / (span.q + span.dq * float(i));
            s *= w;
            t *= w;
        }
        uint8_t texel[4];
        gx_samplenear(map, s, t, texel);
        for (int k = 0; k < 4; ++k) colors.c[k][i] = gx_modulate(colors.c[k][i], texel[k]);
    }
}

// ---- Bilinear sampling, four pixels at a time -------------------------------------------------
//
// The filter's arithmetic is single-precision and in a fixed order (the weights, then the four
// texels' products summed from the top-left one, plus a half, truncated), so that four lanes give
// each pixel exactly what one pixel at a time would. Lanes past the span's end are computed too:
// their coordinates are clamped and wrapped like any other, and the colour rows are wide enough.

static_assert(GX_HOST_EFB_MAXWIDTH % 4 == 0, "a span's colours are read and written four pixels at a time");

// gx_texelcoordinate of four points: a NaN goes to the low end, as max returns its second operand.
__m128 gx_texelcoordinate4(__m128 st, int size, float offset)
{
    const __m128 u = _mm_sub_ps(_mm_mul_ps(st, _mm_set1_ps(float(size))), _mm_set1_ps(offset));
    return _mm_min_ps(_mm_max_ps(u, _mm_set1_ps(-GX_TEXELLIMIT)), _mm_set1_ps(GX_TEXELLIMIT));
}

// floor of values within the texel limit, which truncation holds exactly.
__m128 gx_floor4(__m128 v)
{
    const __m128 truncated = _mm_cvtepi32_ps(_mm_cvttps_epi32(v));
    return _mm_sub_ps(truncated, _mm_and_ps(_mm_cmpgt_ps(truncated, v), _mm_set1_ps(1.0f)));
}

// The left (or upper) texel of four bilinear samples: gx_wrap of the coordinate, except that a
// clamp stops at -1, whose border texel holds the texel at 0, so that the right (or lower) texel
// is always the next one.
__m128i gx_wrap4(__m128i i, int size, int mask, GXTexWrapMode mode)
{
    if (mode == GX_CLAMP) {
        const __m128i first = _mm_set1_epi32(-1), last = _mm_set1_epi32(size - 1);
        const __m128i below = _mm_cmplt_epi32(i, first), above = _mm_cmpgt_epi32(i, last);
        const __m128i low = _mm_or_si128(_mm_and_si128(below, first), _mm_andnot_si128(below, i));
        return _mm_or_si128(_mm_and_si128(above, last), _mm_andnot_si128(above, low));
    }
    if (mask >= 0) return _mm_and_si128(i, _mm_set1_epi32(mask));
    alignas(16) int32_t lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), i);
    for (int32_t& lane : lanes) lane = gx_wrap(lane, size, mask, mode);
    return _mm_load_si128(reinterpret_cast<const __m128i*>(lanes));
}

// Two neighbouring texels of four pixels, channel by channel: r, g, b, a of the four as floats,
// the left texel's, then the right one's.
struct gxtchannels4 {
    __m128 left[4];
    __m128 right[4];
};

gxtchannels4 gx_gather4(const uint8_t* const* pair)
{
    auto load = [](const uint8_t* at) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at)); };
    // Bytes of the pairs p0 .. p3 to four rows of four, then the left texels' r0 r1 r2 r3 g0 .. a3
    // and the right texels' likewise, in rounds of interleaving.
    const __m128i p01 = _mm_unpacklo_epi64(load(pair[0]), load(pair[1]));
    const __m128i p23 = _mm_unpacklo_epi64(load(pair[2]), load(pair[3]));
    const __m128i even = _mm_unpacklo_epi8(p01, p23), odd = _mm_unpackhi_epi8(p01, p23);
    const __m128i left = _mm_unpacklo_epi8(even, odd), right = _mm_unpackhi_epi8(even, odd);
    const __m128i zero = _mm_setzero_si128();
    gxtchannels4 out;
    for (int side = 0; side < 2; ++side) {
        const __m128i v = side ? right : left;
        __m128* c = side ? out.right : out.left;
        const __m128i rg = _mm_unpacklo_epi8(v, zero), ba = _mm_unpackhi_epi8(v, zero);
        c[0] = _mm_cvtepi32_ps(_mm_unpacklo_epi16(rg, zero));
        c[1] = _mm_cvtepi32_ps(_mm_unpackhi_epi16(rg, zero));
        c[2] = _mm_cvtepi32_ps(_mm_unpacklo_epi16(ba, zero));
        c[3] = _mm_cvtepi32_ps(_mm_unpackhi_epi16(ba, zero));
    }
    return out;
}

// Four bytes of a colour row as 16-bit lanes, beside four more.
__m128i gx_widen4x2(const uint8_t* first, const uint8_t* second)
{
    uint32_t a, b;
    std::memcpy(&a, first, 4);
    std::memcpy(&b, second, 4);
    return _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(int(a)), _mm_cvtsi32_si128(int(b))),
                             _mm_setzero_si128());
}

// x y / 255 rounded in each 16-bit lane (gx_modulate): x y + 128 fits, and (t + t / 256) / 256
// is the rounded quotient.
__m128i gx_modulate8(__m128i x, __m128i y)
{
    const __m128i t = _mm_add_epi16(_mm_mullo_epi16(x, y), _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

// Four pass bytes, none set: the four pixels may be skipped.
bool gx_nonepass(const uint8_t* pass)
{
    uint32_t four;
    std::memcpy(&four, pass, 4);
    return four == 0;
}

// Four pixels' colours from i on modulated by their filtered texels, one channel a register.
template <bool Opaque> inline void gx_modulatefour(__m128i* texel, gxtspancolors& colors, int i)
{
    // An opaque texture's filtered alpha is 255: the weights sum to 1 within far less than the
    // half the sum is rounded by.
    if constexpr (Opaque) texel[3] = _mm_set1_epi32(255);
    const __m128i texelrg = _mm_packs_epi32(texel[0], texel[1]), texelba = _mm_packs_epi32(texel[2], texel[3]);
    uint8_t* r = &colors.c[0][i];
    uint8_t* g = &colors.c[1][i];
    uint8_t* b = &colors.c[2][i];
    uint8_t* a = &colors.c[3][i];
    const __m128i rg = gx_modulate8(gx_widen4x2(r, g), texelrg), ba = gx_modulate8(gx_widen4x2(b, a), texelba);
    alignas(16) uint8_t out[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(rg, ba));
    std::memcpy(r, out, 4);
    std::memcpy(g, out + 4, 4);
    std::memcpy(b, out + 8, 4);
    std::memcpy(a, out + 12, 4);
}

template <gxshading Shading, bool Opaque>
void gx_texturelinear(const gxtspan& span, int count, const uint8_t* pass, gxtspancolors& colors,
                      const gxtsampler& map)
{
    const int width = map.width, height = map.height;
    const __m128 s0 = _mm_set1_ps(span.st[0]), ds = _mm_set1_ps(span.dst[0]);
    const __m128 t0 = _mm_set1_ps(span.st[1]), dt = _mm_set1_ps(span.dst[1]);
    const __m128 q0 = _mm_set1_ps(span.q), dq = _mm_set1_ps(span.dq);
    const __m128 one = _mm_set1_ps(1.0f), half = _mm_set1_ps(0.5f);
    for (int i = 0; i < count; i += 4) {
        if (pass && gx_nonepass(pass + i)) continue;
        const __m128 index = _mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(i), _mm_setr_epi32(0, 1, 2, 3)));
        __m128 s = _mm_add_ps(s0, _mm_mul_ps(ds, index)), t = _mm_add_ps(t0, _mm_mul_ps(dt, index));
        if constexpr (Shading == gxshading::perspective) {
            const __m128 w = _mm_div_ps(one, _mm_add_ps(q0, _mm_mul_ps(dq, index)));
            s = _mm_mul_ps(s, w);
            t = _mm_mul_ps(t, w);
        }
        const __m128 u = gx_texelcoordinate4(s, width, 0.5f), v = gx_texelcoordinate4(t, height, 0.5f);
        const __m128 fu = gx_floor4(u), fv = gx_floor4(v);
        const __m128 ax = _mm_sub_ps(u, fu), ay = _mm_sub_ps(v, fv);
        const __m128 bx = _mm_sub_ps(one, ax), by = _mm_sub_ps(one, ay);
        const __m128 weight[4] = {_mm_mul_ps(bx, by), _mm_mul_ps(ax, by), _mm_mul_ps(bx, ay), _mm_mul_ps(ax, ay)};
        alignas(16) int32_t column[4], row[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(column),
                        gx_wrap4(_mm_cvttps_epi32(fu), width, map.wrapmaskx, map.wraps));
        _mm_store_si128(reinterpret_cast<__m128i*>(row), gx_wrap4(_mm_cvttps_epi32(fv), height, map.wrapmasky, map.wrapt));
        const uint8_t* upper[4];
        const uint8_t* lower[4];
        for (int j = 0; j < 4; ++j) {
            upper[j] = map.origin + std::ptrdiff_t(row[j]) * std::ptrdiff_t(map.stride) + std::ptrdiff_t(column[j]) * 4;
            lower[j] = upper[j] + map.stride;
        }
        const gxtchannels4 top = gx_gather4(upper), bottom = gx_gather4(lower);
        __m128i texel[4];
        for (int k = 0; k < (Opaque ? 3 : 4); ++k) {
            const __m128 sum = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(top.left[k], weight[0]),
                                                                _mm_mul_ps(top.right[k], weight[1])),
                                                     _mm_mul_ps(bottom.left[k], weight[2])),
                                          _mm_mul_ps(bottom.right[k], weight[3]));
            texel[k] = _mm_cvttps_epi32(_mm_add_ps(sum, half));
        }
        gx_modulatefour<Opaque>(texel, colors, i);
    }
}

// ---- The 256-bit path -------------------------------------------------------------------------
// Where the processor's AVX2 paths are used (platform/hostcpu.h), eight pixels at a time through
// the same single-precision operations in the same order (some of them on values scaled by a power
// of two, which changes no rounding), so the same texels.
#if defined(__x86_64__)

GX_WIDE inline __m256 gx_texelcoordinate8(__m256 st, int size, float offset)
{
    const __m256 u = _mm256_sub_ps(_mm256_mul_ps(st, _mm256_set1_ps(float(size))), _mm256_set1_ps(offset));
    return _mm256_min_ps(_mm256_max_ps(u, _mm256_set1_ps(-GX_TEXELLIMIT)), _mm256_set1_ps(GX_TEXELLIMIT));
}

// An axis's wrap as the 8-lane path takes it, one form for both modes, with no branch: a repeat of
// a power of two keeps the coordinate's low bits, which the clamp after them then leaves as they
// are; a clamp keeps all the bits. A texture repeating another size (gxtsampler::wrapsbymask) takes
// the four-pixel path, whose lanes wrap one by one as they did here too, where their scalar code
// held registers and had every span realign its stack.
struct gxtwrap8 {
    __m256i bits, last;
};

GX_WIDE inline gxtwrap8 gx_wrap8of(int size, int mask, GXTexWrapMode mode)
{
    return {_mm256_set1_epi32(mode == GX_CLAMP ? -1 : mask), _mm256_set1_epi32(size - 1)};
}

// gx_wrap4 of eight lanes, for the wraps it serves.
GX_WIDE inline __m256i gx_wrap8(__m256i i, const gxtwrap8& wrap)
{
    return _mm256_max_epi32(_mm256_min_epi32(_mm256_and_si256(i, wrap.bits), wrap.last), _mm256_set1_epi32(-1));
}

// Channel K (r, g, b, a) of eight texels as floats, red, green and blue left in place, so times
// 2^(8K): masked, not shifted. Alpha, whose top bit is the sign's, is shifted down. The mask is
// taken as a float's bits: the compiler broadcasts such a constant from memory in one instruction,
// where it builds an integer one in three for every span.
template <int K> GX_WIDE inline __m256 gx_channel8(__m256i texels)
{
    if constexpr (K == 3) return _mm256_cvtepi32_ps(_mm256_srli_epi32(texels, 24));
    const __m256 mask = _mm256_set1_ps(std::bit_cast<float>(uint32_t{0xFFu << (8 * K)}));
    return _mm256_cvtepi32_ps(_mm256_castps_si256(_mm256_and_ps(_mm256_castsi256_ps(texels), mask)));
}

// A span's values and its texture's as eight lanes, worked out once for all its groups (in the
// loop they would be read again after every colour store, which may alias them).
struct gxtlinearspan8 {
    __m256 s0, ds, t0, dt, q0, dq;
    int width, height;
    gxtwrap8 wrapx, wrapy;
    __m256i rowstep;
    __m256i border; // words from texel (-1, -1) to texel (0, 0)
};

GX_WIDE inline gxtlinearspan8 gx_linearspan8(const gxtspan& span, const gxtsampler& map)
{
    return {_mm256_set1_ps(span.st[0]), _mm256_set1_ps(span.dst[0]), _mm256_set1_ps(span.st[1]),
            _mm256_set1_ps(span.dst[1]), _mm256_set1_ps(span.q),    _mm256_set1_ps(span.dq),
            map.width,                  map.height,
            gx_wrap8of(map.width, map.wrapmaskx, map.wraps), gx_wrap8of(map.height, map.wrapmasky, map.wrapt),
            _mm256_set1_epi32(int(map.stride / 4)), _mm256_set1_epi32(int(map.stride / 4) + 1)};
}

// Where eight pixels at `index` (their offsets in the span as floats) sample: the word of each
// one's top-left texel, from texel (-1, -1) (the border's first, so that no word is negative), and
// its place between the texels, across and down (the weights are made from these when the group
// is filtered: fewer registers carried over).
struct gxtbilinear8 {
    __m256i at;
    __m256 ax, ay;
};

template <gxshading Shading> GX_WIDE inline gxtbilinear8 gx_bilinear8(const gxtlinearspan8& span, __m256 index)
{
    const __m256 one = _mm256_set1_ps(1.0f);
    __m256 s = _mm256_add_ps(span.s0, _mm256_mul_ps(span.ds, index));
    __m256 t = _mm256_add_ps(span.t0, _mm256_mul_ps(span.dt, index));
    if constexpr (Shading == gxshading::perspective) {
        const __m256 w = _mm256_div_ps(one, _mm256_add_ps(span.q0, _mm256_mul_ps(span.dq, index)));
        s = _mm256_mul_ps(s, w);
        t = _mm256_mul_ps(t, w);
    }
    const __m256 u = gx_texelcoordinate8(s, span.width, 0.5f), v = gx_texelcoordinate8(t, span.height, 0.5f);
    const __m256 fu = _mm256_floor_ps(u), fv = _mm256_floor_ps(v);
    const __m256i column = gx_wrap8(_mm256_cvttps_epi32(fu), span.wrapx);
    const __m256i row = gx_wrap8(_mm256_cvttps_epi32(fv), span.wrapy);
    const __m256i word = _mm256_add_epi32(_mm256_mullo_epi32(row, span.rowstep), column);
    return {_mm256_add_epi32(word, span.border), _mm256_sub_ps(u, fu), _mm256_sub_ps(v, fv)};
}

// The eight samples' four texels: top-left, top-right, bottom-left, bottom-right.
struct gxtcorners8 {
    __m256i texel[4];
};

// `texels` as 32-bit words from texel (-1, -1): a sample's four are its word, the next, and the
// two a row below. Each row's pair is one 64-bit load, two pixels' pairs to a register half: plain
// loads cost this processor less than gathers, whose lanes wait on one another. The words are
// unsigned, so each address takes its word as it is, with no widening of its sign.
GX_WIDE inline gxtcorners8 gx_gather8(const int* texels, __m256i at, int rowwords)
{
    alignas(32) uint32_t word[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(word), at);
    // Pixels j and k's pairs in the row from `base`: left j, right j, left k, right k.
    auto pairs = [&](const int* base, int j, int k) {
        const __m128d first = _mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(base + word[j])));
        return _mm_castpd_ps(_mm_loadh_pd(first, reinterpret_cast<const double*>(base + word[k])));
    };
    // Both rows of a pixel are read one after the other, so that few words and pairs are held at
    // once: pixels 0, 1 and 4, 5 in a register each row, then 2, 3 and 6, 7.
    const int* const base[2] = {texels, texels + rowwords};
    __m256 a[2], b[2];
    for (int row = 0; row < 2; ++row) a[row] = _mm256_set_m128(pairs(base[row], 4, 5), pairs(base[row], 0, 1));
    for (int row = 0; row < 2; ++row) b[row] = _mm256_set_m128(pairs(base[row], 6, 7), pairs(base[row], 2, 3));
    gxtcorners8 corners;
    for (int row = 0; row < 2; ++row) {
        corners.texel[2 * row] = _mm256_castps_si256(_mm256_shuffle_ps(a[row], b[row], _MM_SHUFFLE(2, 0, 2, 0)));
        corners.texel[2 * row + 1] = _mm256_castps_si256(_mm256_shuffle_ps(a[row], b[row], _MM_SHUFFLE(3, 1, 3, 1)));
    }
    return corners;
}

// Channel K of the eight samples filtered: the weighted texels summed from the top-left one, plus
// a half, truncated (gx_texturelinear's operations in its order). A channel held times 2^(8K)
// scales every product and sum exactly, as it would the half, and the truncation's bits under
// 2^(8K) are shifted out.
template <int K> GX_WIDE inline __m256i gx_filter8(const gxtcorners8& corners, const __m256 (&weight)[4])
{
    constexpr int shift = K == 3 ? 0 : 8 * K;
    const __m256i* c = corners.texel;
    const __m256 sum = _mm256_add_ps(_mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(gx_channel8<K>(c[0]), weight[0]),
                                                                 _mm256_mul_ps(gx_channel8<K>(c[1]), weight[1])),
                                                   _mm256_mul_ps(gx_channel8<K>(c[2]), weight[2])),
                                     _mm256_mul_ps(gx_channel8<K>(c[3]), weight[3]));
    const __m256i truncated = _mm256_cvttps_epi32(_mm256_add_ps(sum, _mm256_set1_ps(float(1 << shift) * 0.5f)));
    return shift ? _mm256_srli_epi32(truncated, shift) : truncated;
}

// Eight bytes of one colour row, then eight of another, as 16-bit lanes in the order the 32-bit
// lanes of two registers of eight are packed: the first row's four, the second's four, in each
// half.
GX_WIDE inline __m256i gx_widen8x2(const uint8_t* first, const uint8_t* second)
{
    auto load = [](const uint8_t* at) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at)); };
    return _mm256_cvtepu8_epi16(_mm_unpacklo_epi32(load(first), load(second)));
}

// gx_modulate8 of sixteen lanes.
GX_WIDE inline __m256i gx_modulate16(__m256i x, __m256i y)
{
    const __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(x, y), _mm256_set1_epi16(128));
    return _mm256_srli_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), 8);
}

// Eight pixels' colours from i on modulated by their filtered texels, all eight at once. An opaque
// texture's filtered alpha is 255 (the weights sum to 1 within far less than the half the sum is
// rounded by), and x 255 / 255 rounded is x: the alpha row is left as it is.
template <bool Opaque>
GX_WIDE inline void gx_modulateeight(const gxtcorners8& corners, const gxtbilinear8& at, gxtspancolors& colors, int i)
{
    uint8_t* r = &colors.c[0][i];
    uint8_t* g = &colors.c[1][i];
    uint8_t* b = &colors.c[2][i];
    uint8_t* a = &colors.c[3][i];
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 bx = _mm256_sub_ps(one, at.ax), by = _mm256_sub_ps(one, at.ay);
    const __m256 weight[4] = {_mm256_mul_ps(bx, by), _mm256_mul_ps(at.ax, by), _mm256_mul_ps(bx, at.ay),
                              _mm256_mul_ps(at.ax, at.ay)};
    const __m256i texelrg = _mm256_packs_epi32(gx_filter8<0>(corners, weight), gx_filter8<1>(corners, weight));
    const __m256i blue = gx_filter8<2>(corners, weight);
    const __m256i texelba = _mm256_packs_epi32(blue, Opaque ? blue : gx_filter8<3>(corners, weight));
    const __m256i rg = gx_modulate16(gx_widen8x2(r, g), texelrg);
    const __m256i ba = gx_modulate16(gx_widen8x2(b, Opaque ? b : a), texelba);
    // Each half holds four pixels' r, g, b, a (or b again): gather each row's eight.
    const __m256i rows = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(rg, ba), _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
    const __m128i red_green = _mm256_castsi256_si128(rows), blue_alpha = _mm256_extracti128_si256(rows, 1);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(r), red_green);
    _mm_storeh_pd(reinterpret_cast<double*>(g), _mm_castsi128_pd(red_green));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(b), blue_alpha);
    if constexpr (!Opaque) _mm_storeh_pd(reinterpret_cast<double*>(a), _mm_castsi128_pd(blue_alpha));
}

// The texels as 32-bit words from texel (-1, -1), the first a sample's word counts from.
GX_WIDE inline const int* gx_bordercorner(const gxtsampler& map)
{
    return reinterpret_cast<const int*>(map.origin) - int(map.stride / 4) - 1;
}

// A span of one group: with no next group to read ahead for, fewer values are held, and none of
// them spilled to the stack. Its pixels are filtered whether drawn or not (their colours are
// never stored): a span reaching the texture has some pixel drawn, most often in its only group.
template <gxshading Shading, bool Opaque>
GX_WIDE void gx_textureshort8(const gxtspan& span, gxtspancolors& colors, const gxtsampler& map)
{
    const gxtbilinear8 at = gx_bilinear8<Shading>(gx_linearspan8(span, map), _mm256_setr_ps(0, 1, 2, 3, 4, 5, 6, 7));
    gx_modulateeight<Opaque>(gx_gather8(gx_bordercorner(map), at.at, int(map.stride / 4)), at, colors, 0);
}

// Each group of eight pixels reads the texels of the next group before it filters its own, so
// that the reads' waits on memory overlap its work (out of order), as asking for their lines
// would. A group with any pixel drawn writes the colours of all eight: those of the others are
// never stored. Not inlined: the short spans' path would then share its frame and its spills.
template <gxshading Shading, bool Opaque>
[[gnu::noinline]] GX_WIDE void gx_texturelong8(const gxtspan& span, int count, const uint8_t* pass,
                                               gxtspancolors& colors, const gxtsampler& map)
{
    const gxtlinearspan8 linear = gx_linearspan8(span, map);
    const int rowwords = int(map.stride / 4);
    const int* texels = gx_bordercorner(map);
    // Some pixel of the group from i on is drawn.
    auto wanted = [&](int i) { return !pass || !gx_nonepass(pass + i) || (i + 4 < count && !gx_nonepass(pass + i + 4)); };
    const __m256 step = _mm256_set1_ps(8.0f);
    __m256 index = _mm256_setr_ps(0, 1, 2, 3, 4, 5, 6, 7);
    gxtbilinear8 next = gx_bilinear8<Shading>(linear, index);
    gxtcorners8 nextcorners{};
    if (wanted(0)) nextcorners = gx_gather8(texels, next.at, rowwords);
    for (int i = 0; i < count; i += 8) {
        const gxtbilinear8 now = next;
        const gxtcorners8 corners = nextcorners;
        if (i + 8 < count) {
            index = _mm256_add_ps(index, step);
            next = gx_bilinear8<Shading>(linear, index);
            if (wanted(i + 8)) nextcorners = gx_gather8(texels, next.at, rowwords);
        }
        if (wanted(i)) gx_modulateeight<Opaque>(corners, now, colors, i);
    }
}

template <gxshading Shading, bool Opaque>
GX_WIDE void gx_texturelinear8(const gxtspan& span, int count, const uint8_t* pass, gxtspancolors& colors,
                               const gxtsampler& map)
{
    static_assert(GX_HOST_EFB_MAXWIDTH % 8 == 0, "a span's colours are written eight pixels at a time");
    if (!map.wrapsbymask) gx_texturelinear<Shading, Opaque>(span, count, pass, colors, map);
    else if (count <= 8) gx_textureshort8<Shading, Opaque>(span, colors, map);
    else gx_texturelong8<Shading, Opaque>(span, count, pass, colors, map);
}

#endif

bool gx_validobject(const GXTexObj& obj)
{
    gxttile tile;
    return obj.image && obj.width > 0 && obj.height > 0 && gx_tile(obj.format, &tile);
}

// ---- Copies ---------------------------------------------------------------------------------

// Byte offset of texel (x, y) in a 16-bit texture `width` texels wide.
size_t gx_texel16offset(int x, int y, int width)
{
    const int tilesx = (width + 3) / 4;
    return ((size_t(y / 4) * tilesx + x / 4) * 16 + size_t(y % 4) * 4 + x % 4) * 2;
}

} // namespace

void gx_texturereset()
{
    gx_texmap = gxttexmap{};
    gx_kept.clear();
    gx_retired.clear();
    gx_textureepoch = 0;
    gx_keptstamp = 0;
    gx_texturecount = 0;
    gx_texturewrites = 0;
}

const gxtsampler* gx_texturing()
{
    const GXHostDrawState& d = gx_draw;
    if (d.tevop != GX_MODULATE || d.tevmap != GX_TEXMAP0 || !gx_texmap.loaded) return nullptr;
    if (!gx_texmap.decoded) gx_decode(gx_texmap);
    return &gx_texmap.sampler;
}

void gx_spantexture(const gxtspan& span, int count, const uint8_t* pass, gxtspancolors& colors,
                    const gxtsampler& map)
{
    const bool perspective = span.texshading == gxshading::perspective;
    if (map.filter == GX_NEAR) {
        if (perspective) gx_texturenear<gxshading::perspective>(span, count, pass, colors, map);
        else gx_texturenear<gxshading::affine>(span, count, pass, colors, map);
    } else {
        const bool opaque = map.opaque;
        // Short spans too: a group of eight with lanes to spare costs less than the four-pixel
        // path's unpacking of a group of four.
#if defined(__x86_64__)
        if (hostcpu_uses(HOSTCPU_AVX2)) {
            if (perspective && opaque) gx_texturelinear8<gxshading::perspective, true>(span, count, pass, colors, map);
            else if (perspective) gx_texturelinear8<gxshading::perspective, false>(span, count, pass, colors, map);
            else if (opaque) gx_texturelinear8<gxshading::affine, true>(span, count, pass, colors, map);
            else gx_texturelinear8<gxshading::affine, false>(span, count, pass, colors, map);
            return;
        }
#endif
        if (perspective && opaque) gx_texturelinear<gxshading::perspective, true>(span, count, pass, colors, map);
        else if (perspective) gx_texturelinear<gxshading::perspective, false>(span, count, pass, colors, map);
        else if (opaque) gx_texturelinear<gxshading::affine, true>(span, count, pass, colors, map);
        else gx_texturelinear<gxshading::affine, false>(span, count, pass, colors, map);
    }
}

uint32_t GXGetTexBufferSize(uint16_t width, uint16_t height, uint32_t format, bool, uint8_t)
{
    gxttile tile;
    if (!gx_tile(format, &tile)) return 0;
    const uint32_t tilesx = (width + tile.width - 1) / tile.width, tilesy = (height + tile.height - 1) / tile.height;
    return tilesx * tilesy * tile.bytes;
}

// Commands of textures, run by the unit in the order they were sent.
namespace {

void gx_loadtexobj(GXTexObj obj, GXTexMapID id)
{
    if (id != GX_TEXMAP0) return;
    gx_fragmentchanged();
    // An object without a valid buffer empties the map: nothing of the previous texture is kept.
    if (!gx_validobject(obj)) {
        gx_retire(std::move(gx_texmap.texels));
        gx_texmap = gxttexmap{};
        return;
    }
    gx_texmap.obj = obj;
    gx_texmap.loaded = true;
    gx_texmap.decoded = false;
}

void gx_invalidatetexall(bool drawing)
{
    gx_texmap.decoded = false;
    gx_fragmentchanged();
    gx_dropidle(drawing);
}

void gx_settexcopysrc(uint16_t left, uint16_t top, uint16_t width, uint16_t height)
{
    const uint16_t source[4] = {left, top, width, height};
    std::memcpy(gx_state.texcopysrc, source, sizeof source);
}

void gx_settexcopydst(uint16_t width, uint16_t height, GXTexFmt format)
{
    gx_state.texcopydst[0] = width;
    gx_state.texcopydst[1] = height;
    gx_state.texcopyformat = format;
}

} // namespace

void gx_flushed(const void* start, size_t bytes) { gx_send<gx_texturewritten>(start, bytes); }

// The processor's: the object is its own, and the unit hears of the buffer's new bytes in turn.
void GXInitTexObj(GXTexObj* obj, void* image, uint16_t width, uint16_t height, GXTexFmt format, GXTexWrapMode wraps,
                  GXTexWrapMode wrapt, bool mipmap)
{
    *obj = GXTexObj{image, width, height, format, wraps, wrapt, GX_LINEAR, GX_LINEAR, mipmap};
    gx_flushed(image, GXGetTexBufferSize(width, height, format, mipmap, 0));
}

void GXInitTexObjLOD(GXTexObj* obj, GXTexFilter minfilter, GXTexFilter magfilter, float, float, float, bool, bool,
                     GXAnisotropy)
{
    obj->minfilter = minfilter;
    obj->magfilter = magfilter;
}

void GXLoadTexObj(const GXTexObj* obj, GXTexMapID id) { gx_send<gx_loadtexobj>(*obj, id); }
void GXInvalidateTexAll() { gx_send<gx_invalidatetexall>(!gx_drawingskipped); }

void GXSetTexCopySrc(uint16_t left, uint16_t top, uint16_t width, uint16_t height)
{
    gx_send<gx_settexcopysrc>(left, top, width, height);
}

void GXSetTexCopyDst(uint16_t width, uint16_t height, GXTexFmt format, bool)
{
    gx_send<gx_settexcopydst>(width, height, format);
}

// Waits for the unit, as the console's processor would before it used the texture: the texels
// are in the buffer on return.
void GXCopyTex(void* destination, bool clear)
{
    gx_sync();
    const GXHostState& st = gx_state;
    const int left = std::min<int>(st.texcopysrc[0], gx_efb.width);
    const int top = std::min<int>(st.texcopysrc[1], gx_efb.height);
    const int right = std::min(left + st.texcopysrc[2], int{gx_efb.width});
    const int bottom = std::min(top + st.texcopysrc[3], int{gx_efb.height});
    const int width = st.texcopydst[0];
    if (destination && st.texcopyformat == GX_TF_RGB565) {
        auto* texels = static_cast<uint8_t*>(destination);
        for (int y = 0; y < std::min(bottom - top, int{st.texcopydst[1]}); ++y)
            for (int x = 0; x < std::min(right - left, width); ++x)
                gx_set16(texels + gx_texel16offset(x, y, width),
                         gx_framebufferrgb565(static_cast<uint16_t>(left + x), static_cast<uint16_t>(top + y)));
        gx_texturewritten(destination, GXGetTexBufferSize(st.texcopydst[0], st.texcopydst[1], GX_TF_RGB565, false, 0));
    }
    if (clear)
        gx_framebufferclear(static_cast<uint16_t>(left), static_cast<uint16_t>(top), static_cast<uint16_t>(right),
                            static_cast<uint16_t>(bottom));
}

void GXPixModeSync() { gx_sync(); }
