// Textures: texture objects, the texel formats read from their tiled buffers, sampling of map 0
// for the TEV stage (repeat or clamp, nearest or bilinear), and copies of the EFB into textures.
//
// A loaded texture is decoded once, at its first use, into plain R, G, B, A texels (the stand-in's
// texture cache); the per-pixel work then only addresses and filters them.
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/gx.h"
#include "platform/gx_internal.h"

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
void gx_decode16(const uint8_t* tile, void (*texel)(uint32_t, uint8_t*), gxttiletexels& out)
{
    for (int i = 0; i < 16; ++i) texel(gx_get16(tile + 2 * i), out[i / 4][i % 4]);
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
    case GX_TF_RGB565: gx_decode16(tile, gx_rgb565, out); break;
    case GX_TF_RGB5A3: gx_decode16(tile, gx_rgb5a3, out); break;
    case GX_TF_RGBA8: gx_decodergba8(tile, out); break;
    case GX_TF_CMPR: gx_decodecmpr(tile, out); break;
    }
}

// Texture map 0 as the unit holds it.
struct gxttexmap {
    GXTexObj obj;
    bool loaded;  // a valid texture object was loaded
    bool decoded; // texels hold its buffer's texels
    int wrapmaskx; // width - 1 when the width is a power of two, else -1
    int wrapmasky;
    std::vector<uint8_t> texels; // r, g, b, a, rows from the top
};

gxttexmap gx_texmap;

void gx_decode(gxttexmap& map)
{
    const GXTexObj& obj = map.obj;
    gxttile tile;
    if (!gx_tile(obj.format, &tile)) return; // only loaded (valid) objects are decoded
    const int width = obj.width, height = obj.height;
    const int tilesx = (width + tile.width - 1) / tile.width, tilesy = (height + tile.height - 1) / tile.height;
    map.texels.assign(size_t(width) * height * 4, 0);
    const auto* image = static_cast<const uint8_t*>(obj.image);
    gxttiletexels texels;
    for (int ty = 0; ty < tilesy; ++ty) {
        for (int tx = 0; tx < tilesx; ++tx) {
            gx_decodetile(obj.format, image + (size_t(ty) * tilesx + tx) * tile.bytes, texels);
            const int x0 = tx * tile.width, y0 = ty * tile.height;
            const int columns = std::min(tile.width, width - x0);
            for (int y = 0; y < std::min(tile.height, height - y0); ++y)
                std::memcpy(&map.texels[(size_t(y0 + y) * width + x0) * 4], texels[y], size_t(columns) * 4);
        }
    }
    auto mask = [](int size) { return (size & (size - 1)) == 0 ? size - 1 : -1; };
    map.wrapmaskx = mask(width);
    map.wrapmasky = mask(height);
    map.decoded = true;
}

// ---- Sampling -------------------------------------------------------------------------------

// A texel coordinate in range, by the wrap mode; `mask` is size - 1 for a power of two, else -1.
int gx_wrap(int i, int size, int mask, GXTexWrapMode mode)
{
    if (mode == GX_CLAMP) return std::clamp(i, 0, size - 1);
    if (mask >= 0) return i & mask;
    const int r = i % size;
    return r < 0 ? r + size : r;
}

// Texture coordinates far outside the texture say nothing more than ones closer in: they are
// kept where the texel arithmetic cannot overflow (a NaN goes to the low end).
constexpr float GX_TEXELLIMIT = 1 << 24;

float gx_texelcoordinate(float st, int size, float offset)
{
    return std::fmin(std::fmax(st * float(size) - offset, -GX_TEXELLIMIT), GX_TEXELLIMIT);
}

template <GXTexFilter Filter> void gx_sample(const gxttexmap& map, float s, float t, uint8_t* texel)
{
    const GXTexObj& obj = map.obj;
    const int width = obj.width, height = obj.height;
    const uint8_t* texels = map.texels.data();
    if constexpr (Filter == GX_NEAR) {
        const int x = gx_wrap(int(std::floor(gx_texelcoordinate(s, width, 0))), width, map.wrapmaskx, obj.wraps);
        const int y = gx_wrap(int(std::floor(gx_texelcoordinate(t, height, 0))), height, map.wrapmasky, obj.wrapt);
        std::memcpy(texel, texels + (size_t(y) * width + x) * 4, 4);
    } else {
        // Texel centres lie at half-texel positions: the four around the point, weighted by distance.
        const float u = gx_texelcoordinate(s, width, 0.5f), v = gx_texelcoordinate(t, height, 0.5f);
        const float fu = std::floor(u), fv = std::floor(v);
        const float ax = u - fu, ay = v - fv;
        const int x0 = gx_wrap(int(fu), width, map.wrapmaskx, obj.wraps);
        const int x1 = gx_wrap(int(fu) + 1, width, map.wrapmaskx, obj.wraps);
        const int y0 = gx_wrap(int(fv), height, map.wrapmasky, obj.wrapt);
        const int y1 = gx_wrap(int(fv) + 1, height, map.wrapmasky, obj.wrapt);
        const uint8_t* t00 = texels + (size_t(y0) * width + x0) * 4;
        const uint8_t* t10 = texels + (size_t(y0) * width + x1) * 4;
        const uint8_t* t01 = texels + (size_t(y1) * width + x0) * 4;
        const uint8_t* t11 = texels + (size_t(y1) * width + x1) * 4;
        const float w00 = (1 - ax) * (1 - ay), w10 = ax * (1 - ay), w01 = (1 - ax) * ay, w11 = ax * ay;
        for (int k = 0; k < 4; ++k)
            texel[k] = static_cast<uint8_t>(t00[k] * w00 + t10[k] * w10 + t01[k] * w01 + t11[k] * w11 + 0.5f);
    }
}

// x y / 255 rounded.
uint8_t gx_modulate(uint32_t x, uint32_t y) { return static_cast<uint8_t>((x * y + 127) / 255); }

template <GXTexFilter Filter, gxshading Shading>
void gx_texturepixels(const gxtspan& span, int count, gxtspancolors& colors)
{
    const gxttexmap& map = gx_texmap;
    for (int i = 0; i < count; ++i) {
        float s = span.st[0] + span.dst[0] * float(i);
        float t = span.st[1] + span.dst[1] * float(i);
        if constexpr (Shading == gxshading::perspective) {
            const float w = 1.0f / (span.q + span.dq * float(i));
            s *= w;
            t *= w;
        }
        uint8_t texel[4];
        gx_sample<Filter>(map, s, t, texel);
        for (int k = 0; k < 4; ++k) colors.c[k][i] = gx_modulate(colors.c[k][i], texel[k]);
    }
}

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

void gx_texturereset() { gx_texmap = gxttexmap{}; }

bool gx_texturing()
{
    const GXHostDrawState& d = gx_draw;
    if (d.tevop != GX_MODULATE || d.tevmap != GX_TEXMAP0 || !gx_texmap.loaded) return false;
    if (!gx_texmap.decoded) gx_decode(gx_texmap);
    return true;
}

void gx_spantexture(const gxtspan& span, int count, gxtspancolors& colors)
{
    const bool perspective = span.texshading == gxshading::perspective;
    if (gx_texmap.obj.magfilter == GX_NEAR) {
        if (perspective) gx_texturepixels<GX_NEAR, gxshading::perspective>(span, count, colors);
        else gx_texturepixels<GX_NEAR, gxshading::affine>(span, count, colors);
    } else {
        if (perspective) gx_texturepixels<GX_LINEAR, gxshading::perspective>(span, count, colors);
        else gx_texturepixels<GX_LINEAR, gxshading::affine>(span, count, colors);
    }
}

uint32_t GXGetTexBufferSize(uint16_t width, uint16_t height, uint32_t format, bool, uint8_t)
{
    gxttile tile;
    if (!gx_tile(format, &tile)) return 0;
    const uint32_t tilesx = (width + tile.width - 1) / tile.width, tilesy = (height + tile.height - 1) / tile.height;
    return tilesx * tilesy * tile.bytes;
}

void GXInitTexObj(GXTexObj* obj, void* image, uint16_t width, uint16_t height, GXTexFmt format, GXTexWrapMode wraps,
                  GXTexWrapMode wrapt, bool mipmap)
{
    *obj = GXTexObj{image, width, height, format, wraps, wrapt, GX_LINEAR, GX_LINEAR, mipmap};
}

void GXInitTexObjLOD(GXTexObj* obj, GXTexFilter minfilter, GXTexFilter magfilter, float, float, float, bool, bool,
                     GXAnisotropy)
{
    obj->minfilter = minfilter;
    obj->magfilter = magfilter;
}

void GXLoadTexObj(const GXTexObj* obj, GXTexMapID id)
{
    if (id != GX_TEXMAP0) return;
    // An object without a valid buffer empties the map: nothing of the previous texture is kept.
    if (!gx_validobject(*obj)) {
        gx_texmap = gxttexmap{};
        return;
    }
    gx_texmap.obj = *obj;
    gx_texmap.loaded = true;
    gx_texmap.decoded = false;
}

void GXInvalidateTexAll() { gx_texmap.decoded = false; }

void GXSetTexCopySrc(uint16_t left, uint16_t top, uint16_t width, uint16_t height)
{
    const uint16_t source[4] = {left, top, width, height};
    std::memcpy(gx_state.texcopysrc, source, sizeof source);
}

void GXSetTexCopyDst(uint16_t width, uint16_t height, GXTexFmt format, bool)
{
    gx_state.texcopydst[0] = width;
    gx_state.texcopydst[1] = height;
    gx_state.texcopyformat = format;
}

void GXCopyTex(void* destination, bool clear)
{
    const GXHostState& st = gx_state;
    const int left = std::min<int>(st.texcopysrc[0], GX_EFB_WIDTH), top = std::min<int>(st.texcopysrc[1], GX_EFB_HEIGHT);
    const int right = std::min(left + st.texcopysrc[2], int{GX_EFB_WIDTH});
    const int bottom = std::min(top + st.texcopysrc[3], int{GX_EFB_HEIGHT});
    const int width = st.texcopydst[0];
    if (destination && st.texcopyformat == GX_TF_RGB565) {
        auto* texels = static_cast<uint8_t*>(destination);
        for (int y = 0; y < std::min(bottom - top, int{st.texcopydst[1]}); ++y)
            for (int x = 0; x < std::min(right - left, width); ++x)
                gx_set16(texels + gx_texel16offset(x, y, width),
                         gx_framebufferrgb565(static_cast<uint16_t>(left + x), static_cast<uint16_t>(top + y)));
    }
    if (clear)
        gx_framebufferclear(static_cast<uint16_t>(left), static_cast<uint16_t>(top), static_cast<uint16_t>(right),
                            static_cast<uint16_t>(bottom));
}

void GXPixModeSync() {}
