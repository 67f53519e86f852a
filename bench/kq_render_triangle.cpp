// The software rasterizer's triangles on a 640 x 480 RGB565 screen beside Mesa through OSMesa on
// one thread (LP_NUM_THREADS=0 unless set; llvmpipe, or softpipe with GALLIUM_DRIVER=softpipe):
// 20k small (~30 pixels), 2k medium (~800) and 100 large (~30k) triangles at depths 1 to 1000, in
// the untextured members flat16, gour16, gourtrans16 (alpha 128) and the textured members map16
// (512 x 512 RGB565), mapbinary12 (512 x 512 ARGB4444, GL alpha test GEQUAL 0.5), gourmap8
// (256 x 256 palette, GL RGBA8) and maptrans16 at alpha 128. The engine takes screen-space corners
// through its back-end slots; GL the same triangles as clip-space vertices of a frustum with near 1
// and far 1000 (w = depth), one vertex array per batch, flat shading by the first vertex, GL_DITHER,
// depth GL_LEQUAL written by the opaque members only, blends SRC_ALPHA, ONE_MINUS_SRC_ALPHA,
// textures GL_NEAREST, GL_REPEAT, GL_MODULATE by the vertex colour. Both clear the depth buffer
// before each batch; GL ends it with glFinish. GL corrects perspective per pixel, the engine every
// 16 pixels. The goals, for every member: at most 1.25 times Mesa's time on small triangles (0.8 of
// its speed), at most 1.11 (0.9) on medium and large ones.
#define GL_GLEXT_PROTOTYPES
#include <GL/osmesa.h>
#include <GL/glext.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "engine/image/kq_bitmap.h"
#include "engine/render/kq_render_soft.h"
#include "engine/scene/kq_material3d.h"
#include "tests/support/kq_benchbackend.h"
#include "tests/support/kq_benchpair.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr float kNear = 1, kFar = 1000;

// A corner: screen position, camera depth, colour and texture coordinates in texels of a
// 256-texel texture.
struct Corner {
    float x, y, depth;
    uint8_t r, g, b;
    float u, v;
};

struct TriangleSet {
    std::vector<Corner> corners;
    double pixels = 0;
};

// Right triangles of legs `leg`, flipped at random, one texel a pixel, their corners within 10% of
// a depth drawn from 1 to 1000.
TriangleSet makeset(int count, float leg)
{
    std::mt19937 random(4711);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    TriangleSet set;
    const float h = leg / 2;
    for (int i = 0; i < count; ++i) {
        const float cx = h + (kWidth - 1 - leg) * unit(random), cy = h + (kHeight - 1 - leg) * unit(random);
        const float fx = unit(random) < 0.5f ? -h : h, fy = unit(random) < 0.5f ? -h : h;
        const float depth = kNear + (kFar - kNear) * unit(random);
        const float u0 = 256 * unit(random), v0 = 256 * unit(random);
        for (const auto& [dx, dy] : {std::pair{-fx, -fy}, {fx, -fy}, {-fx, fy}}) {
            const float d = std::min(kFar, std::max(kNear, depth * (0.9f + 0.2f * unit(random))));
            set.corners.push_back({cx + dx, cy + dy, d, static_cast<uint8_t>(255 * unit(random)),
                                   static_cast<uint8_t>(255 * unit(random)), static_cast<uint8_t>(255 * unit(random)),
                                   u0 + cx + dx, v0 + cy + dy});
        }
        set.pixels += leg * leg / 2;
    }
    return set;
}

enum Member { Flat, Gour, GourTrans, Map16, MapBinary12, GourMap8, MapTrans16 };
enum Size { Small, Medium, Large };

struct MemberInfo {
    int render;
    int alpha;
    int texture; // prepared texture type, -1 for none
    bool gouraud, blended, keyed;
};

const MemberInfo kMembers[] = {
    {KQ_RENDER_FLAT, 255, -1, false, false, false},
    {KQ_RENDER_GOUR, 255, -1, true, false, false},
    {KQ_RENDER_GOURTRANS, 128, -1, true, true, false},
    {KQ_RENDER_MAP, 255, KQ_RENDER_TEXTURE565, false, false, false},
    {KQ_RENDER_MAPBINARY, 255, KQ_RENDER_TEXTURE4444, false, false, true},
    {KQ_RENDER_GOURMAP, 255, KQ_RENDER_TEXTURE8, true, false, false},
    {KQ_RENDER_MAPTRANS, 128, KQ_RENDER_TEXTURE565, false, true, false},
};

// The same texels for both: a hashed pattern, half of the ARGB4444 texels keyed out.
struct Textures {
    std::vector<uint16_t> rgb565 = std::vector<uint16_t>(512 * 512), argb4444 = std::vector<uint16_t>(512 * 512);
    std::vector<uint8_t> index = std::vector<uint8_t>(256 * 256), palette = std::vector<uint8_t>(256 * 4);
    Textures()
    {
        std::mt19937 random(99);
        for (uint16_t& t : rgb565) t = static_cast<uint16_t>(random());
        for (uint16_t& t : argb4444) t = static_cast<uint16_t>(random());
        for (uint8_t& t : index) t = static_cast<uint8_t>(random());
        for (uint8_t& t : palette) t = static_cast<uint8_t>(random());
    }
};
const Textures& textures()
{
    static const Textures t;
    return t;
}

// ---- The engine ------------------------------------------------------------------------------------

struct EngineSide {
    kq_trendertexture prepared[3]{};
    kq_tmaterial3d material[3]{};

    EngineSide()
    {
        kq_bench_installengine(0);
        const Textures& t = textures();
        kq_tbitmap* p8 = kq_bitmap_create(nullptr, 256, 256, 8);
        std::copy(t.index.begin(), t.index.end(), p8->picture);
        std::copy(t.palette.begin(), t.palette.end(), p8->palette);
        prepared[0] = {KQ_RENDER_TEXTURE8, p8};
        for (int k = 1; k < 3; ++k) {
            const std::vector<uint16_t>& texels = k == 1 ? t.argb4444 : t.rgb565;
            kq_tbitmap* p = kq_bitmap_create(nullptr, 512, 512, 16);
            for (size_t i = 0; i < texels.size(); ++i) kq_render_writepixel(p->picture + 2 * i, texels[i]);
            prepared[k] = {k == 1 ? KQ_RENDER_TEXTURE4444 : KQ_RENDER_TEXTURE565, p};
        }
        for (int k = 0; k < 3; ++k) material[k].handle3d = &prepared[k];
    }

    kq_tmaterial3d* materialof(int type)
    {
        if (type < 0) return nullptr;
        return &material[type == KQ_RENDER_TEXTURE8 ? 0 : (type == KQ_RENDER_TEXTURE4444 ? 1 : 2)];
    }

    void draw(const TriangleSet& set, const MemberInfo& m)
    {
        kq_render_zbufferreset();
        kq_teng3dbackend& b = ptr_teng3d->backend;
        kq_tmaterial3d* mat = materialof(m.texture);
        const std::vector<Corner>& c = set.corners;
        for (size_t i = 0; i < c.size(); i += 3) {
            b.shader(mat, m.alpha, m.render, 1);
            b.begin(3);
            for (size_t k = i; k < i + 3; ++k) {
                const float z = 1.0f / c[k].depth, light = m.gouraud ? 65536.0f * z : 1.0f;
                b.vertex(c[k].x, c[k].y, z, c[k].r * light, c[k].g * light, c[k].b * light, c[k].u * 65536.0f * z,
                         c[k].v * 65536.0f * z);
            }
            b.end(ptr_teng3d);
        }
    }
};

// ---- Mesa ------------------------------------------------------------------------------------------

struct GlSide {
    std::vector<uint16_t> colour = std::vector<uint16_t>(kWidth * kHeight * 2); // room for RGBA if refused
    OSMesaContext context = nullptr;
    std::string format;
    GLuint texture[3]{};

    GlSide()
    {
        setenv("LP_NUM_THREADS", "0", 0);
        for (const int depth : {32, 24}) {
            const int attributes[] = {OSMESA_FORMAT, OSMESA_RGB_565, OSMESA_DEPTH_BITS, depth, OSMESA_PROFILE,
                                      OSMESA_COMPAT_PROFILE, 0};
            context = OSMesaCreateContextAttribs(attributes, nullptr);
            if (context && OSMesaMakeCurrent(context, colour.data(), GL_UNSIGNED_SHORT_5_6_5, kWidth, kHeight)) {
                format = "RGB565, depth " + std::to_string(depth);
                break;
            }
            if (context) OSMesaDestroyContext(context);
            context = nullptr;
        }
        if (!context) {
            const int attributes[] = {OSMESA_FORMAT, OSMESA_RGBA, OSMESA_DEPTH_BITS, 24, 0};
            context = OSMesaCreateContextAttribs(attributes, nullptr);
            OSMesaMakeCurrent(context, colour.data(), GL_UNSIGNED_BYTE, kWidth, kHeight);
            format = "RGBA (RGB565 refused), depth 24";
        }
        format += std::string(", ") + reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        glViewport(0, 0, kWidth, kHeight);
        glEnable(GL_DITHER);
        glDepthFunc(GL_LEQUAL);
        glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glAlphaFunc(GL_GEQUAL, 0.5f);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glGenTextures(3, texture);
        const Textures& t = textures();
        std::vector<uint8_t> rgba8(256 * 256 * 4);
        for (size_t i = 0; i < t.index.size(); ++i) {
            const uint8_t* entry = &t.palette[4 * t.index[i]];
            rgba8[4 * i] = entry[1], rgba8[4 * i + 1] = entry[2], rgba8[4 * i + 2] = entry[3], rgba8[4 * i + 3] = entry[0];
        }
        // GL's 4444 holds red in the top bits, alpha in the lowest.
        std::vector<uint16_t> rgba4444(t.argb4444.size());
        for (size_t i = 0; i < rgba4444.size(); ++i)
            rgba4444[i] = static_cast<uint16_t>((t.argb4444[i] << 4) | (t.argb4444[i] >> 12));
        upload(texture[0], 256, GL_RGBA, GL_UNSIGNED_BYTE, rgba8.data());
        upload(texture[1], 512, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, rgba4444.data());
        upload(texture[2], 512, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, t.rgb565.data());
    }
    ~GlSide() { OSMesaDestroyContext(context); }

    static void upload(GLuint name, int side, GLenum format, GLenum type, const void* texels)
    {
        glBindTexture(GL_TEXTURE_2D, name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        glTexImage2D(GL_TEXTURE_2D, 0, format == GL_RGB ? GL_RGB : GL_RGBA, side, side, 0, format, type, texels);
    }

    // The set as one vertex array of clip-space positions (w = depth), colours and texture coordinates.
    struct Batch {
        std::vector<float> position, uv;
        std::vector<uint8_t> rgba;
    };
    static Batch batch(const TriangleSet& set, int alpha)
    {
        Batch b;
        const float a = (kFar + kNear) / (kFar - kNear), c = -2 * kFar * kNear / (kFar - kNear);
        for (const Corner& k : set.corners) {
            const float w = k.depth;
            b.position.insert(b.position.end(), {(k.x / (kWidth / 2.0f) - 1) * w, (1 - k.y / (kHeight / 2.0f)) * w,
                                                 a * w + c, w});
            b.uv.insert(b.uv.end(), {k.u / 256, k.v / 256});
            b.rgba.insert(b.rgba.end(), {k.r, k.g, k.b, static_cast<uint8_t>(alpha)});
        }
        return b;
    }

    void setup(const MemberInfo& m, const Batch& b)
    {
        glEnable(GL_DEPTH_TEST);
        glDepthMask(m.blended ? GL_FALSE : GL_TRUE);
        glShadeModel(m.gouraud ? GL_SMOOTH : GL_FLAT);
        m.blended ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
        m.keyed ? glEnable(GL_ALPHA_TEST) : glDisable(GL_ALPHA_TEST);
        if (m.texture < 0) {
            glDisable(GL_TEXTURE_2D);
        } else {
            glEnable(GL_TEXTURE_2D);
            glBindTexture(GL_TEXTURE_2D,
                          texture[m.texture == KQ_RENDER_TEXTURE8 ? 0 : (m.texture == KQ_RENDER_TEXTURE4444 ? 1 : 2)]);
        }
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glVertexPointer(4, GL_FLOAT, 0, b.position.data());
        glColorPointer(4, GL_UNSIGNED_BYTE, 0, b.rgba.data());
        glTexCoordPointer(2, GL_FLOAT, 0, b.uv.data());
    }

    static void draw(const Batch& b)
    {
        glClear(GL_DEPTH_BUFFER_BIT);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(b.position.size() / 4));
        glFinish();
    }
};

const TriangleSet& triangleset(int size)
{
    static const TriangleSet sets[3] = {makeset(20000, 7.75f), makeset(2000, 40), makeset(100, 245)};
    return sets[size];
}

void BM_Triangles(benchmark::State& state)
{
    static EngineSide engine;
    static GlSide gl;
    const MemberInfo& m = kMembers[state.range(0)];
    const TriangleSet& set = triangleset(static_cast<int>(state.range(1)));
    const GlSide::Batch batch = GlSide::batch(set, m.alpha);
    gl.setup(m, batch);
    double enginetime = 0;
    const double speed = kq_bench_pair(
        state,
        [&] {
            const auto start = std::chrono::steady_clock::now();
            engine.draw(set, m);
            benchmark::ClobberMemory();
            enginetime += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        },
        [&] { GlSide::draw(batch); });
    const double runs = static_cast<double>(state.iterations());
    state.counters["Mtriangles_s"] = enginetime > 0 ? runs * static_cast<double>(set.corners.size() / 3) / enginetime / 1e6 : 0;
    state.counters["Mpixels_s"] = enginetime > 0 ? runs * set.pixels / enginetime / 1e6 : 0;
    state.counters["gl_Mpixels_s"] = speed > 0 ? state.counters["Mpixels_s"] / speed : 0;
    state.SetLabel(gl.format);
    benchmark::DoNotOptimize(speed);
}

BENCHMARK(BM_Triangles)
    ->ArgsProduct({{Flat, Gour, GourTrans, Map16, MapBinary12, GourMap8, MapTrans16}, {Small, Medium, Large}})
    ->ArgNames({"member", "size"});

} // namespace
