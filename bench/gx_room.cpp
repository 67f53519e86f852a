// Frames per second of the graphics stand-in drawing a textured room, the size of a game room, at
// 640 x 480, beside Mesa through OSMesa (llvmpipe, or softpipe with GALLIUM_DRIVER=softpipe) drawing
// the same triangles, in the same run, each on as many threads: KQ_THREADS for the stand-in (1
// unless set), and LP_NUM_THREADS for llvmpipe (unless set, the same number, 0 for one: llvmpipe
// then draws on the calling thread, as the stand-in does).
//
// The room: 10 x 3 x 8 metres, floor, ceiling and walls in 0.5 m tiles, 48 boxes of furniture on
// the floor: 3,348 triangles with a vertex colour each corner (a light near the ceiling) and one
// of three 256 x 256 RGB565 textures repeated every 2 m, bilinear, modulated by the colour. The
// camera stands by one wall looking across the room (70 degrees vertically), so the room fills the
// frame and the furniture overdraws the floor and walls. A frame is the whole room drawn with the
// depth test and copied out: the stand-in's display copy to the frame buffer, which also clears;
// GL's clear of colour and depth, the three vertex arrays and glFinish. Counters: each side's
// frames per second and milliseconds, the stand-in's headroom under 16.7 ms, and the pixels each
// covered (a check that both drew a frame). Two bodies stand in the room: capsules of 2,000 vertices
// each, skinned every frame on the CPU by two bones (the upper half sways about the waist from frame
// to frame) with weights blended over the waist, textured with the grain and drawn
// translucent (alpha 160, blended over the room, depth tested without writes) after the room; both
// sides skin the same way inside their frame. The milliseconds are each frame's time from its first
// call to its end ("gx_ms", "gl_ms"), and the process's CPU time over it, every thread's
// ("gx_cpu_ms", "gl_cpu_ms"); on a shared, loaded machine the CPU time holds better, and with one
// thread it is the frame's time. The goals: the stand-in's frame under 8 ms, and at most 0.5 of
// llvmpipe's time on as many threads (1, 2 and 4).
#define GL_GLEXT_PROTOTYPES
#include <GL/osmesa.h>
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <time.h>
#include <vector>

#include "platform/gx.h"
#include "platform/mtx.h"
#include "tests/support/kq_benchpair.h"
#include "tests/support/kq_gxtiles.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr float kNear = 0.1f, kFar = 50, kFovy = 70;
constexpr int kTexture = 256;
constexpr float kTile = 0.5f, kRepeat = 2.0f;
constexpr float kRoomX = 5, kRoomY = 3, kRoomZ = 8; // x -5..5, y 0..3, z -8..0
constexpr float kEye[3] = {0, 1.5f, -0.2f};
constexpr float kLight[3] = {1, 2.8f, -4};
constexpr double kFrameBudget = 1.0 / 60;

struct Vertex {
    float x, y, z; // eye space: the camera looks down -z from the origin
    uint8_t rgba[4];
    float s, t;
};

// One texture's triangles.
using Batch = std::vector<Vertex>;
struct Room {
    std::array<Batch, 3> batches; // floor and ceiling, walls, furniture
    size_t triangles = 0;
};

Vertex corner(const float p[3], float s, float t)
{
    const float d = std::hypot(p[0] - kLight[0], p[1] - kLight[1], p[2] - kLight[2]);
    const auto light = static_cast<uint8_t>(std::fmin(255.0f, 60.0f + 900.0f / (1.0f + d * d * 0.15f)));
    return {p[0] - kEye[0], p[1] - kEye[1], p[2] - kEye[2], {light, light, light, 255}, s / kRepeat, t / kRepeat};
}

// A rectangle from `origin` along `u` and `v` (lengths in metres), in tiles of kTile.
void rectangle(Batch& batch, const float origin[3], const float u[3], const float v[3], float ulength, float vlength)
{
    const int nu = std::max(1, int(std::lround(ulength / kTile))), nv = std::max(1, int(std::lround(vlength / kTile)));
    auto at = [&](int i, int j) {
        const float a = ulength * i / nu, b = vlength * j / nv;
        const float p[3] = {origin[0] + u[0] * a + v[0] * b, origin[1] + u[1] * a + v[1] * b,
                            origin[2] + u[2] * a + v[2] * b};
        return corner(p, a, b);
    };
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i) {
            const Vertex q[4] = {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)};
            batch.insert(batch.end(), {q[0], q[1], q[2], q[0], q[2], q[3]});
        }
}

Room makeroom()
{
    Room room;
    const float x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, z[3] = {0, 0, 1};
    const float floor0[3] = {-kRoomX, 0, -kRoomZ}, ceiling0[3] = {-kRoomX, kRoomY, -kRoomZ};
    rectangle(room.batches[0], floor0, x, z, 2 * kRoomX, kRoomZ);
    rectangle(room.batches[0], ceiling0, x, z, 2 * kRoomX, kRoomZ);
    const float back[3] = {-kRoomX, 0, -kRoomZ}, front[3] = {-kRoomX, 0, 0}, left[3] = {-kRoomX, 0, -kRoomZ},
                right[3] = {kRoomX, 0, -kRoomZ};
    rectangle(room.batches[1], back, x, y, 2 * kRoomX, kRoomY);
    rectangle(room.batches[1], front, x, y, 2 * kRoomX, kRoomY);
    rectangle(room.batches[1], left, z, y, kRoomZ, kRoomY);
    rectangle(room.batches[1], right, z, y, kRoomZ, kRoomY);
    uint32_t seed = 2024;
    auto next = [&seed](float low, float high) {
        seed = seed * 1664525u + 1013904223u;
        return low + (high - low) * float(seed >> 8) / float(1u << 24);
    };
    for (int b = 0; b < 48; ++b) {
        const float w = next(0.3f, 1.2f), h = next(0.3f, 1.4f), d = next(0.3f, 1.0f);
        const float bx = next(-kRoomX + 0.2f, kRoomX - 0.2f - w), bz = next(-kRoomZ + 0.2f, -1.5f - d);
        const float p0[3] = {bx, 0, bz}, p1[3] = {bx, 0, bz + d}, p2[3] = {bx + w, 0, bz}, top[3] = {bx, h, bz};
        rectangle(room.batches[2], p1, x, y, w, h); // front
        rectangle(room.batches[2], p0, x, y, w, h); // back
        rectangle(room.batches[2], p0, z, y, d, h); // left
        rectangle(room.batches[2], p2, z, y, d, h); // right
        rectangle(room.batches[2], top, x, z, w, d);
    }
    for (const Batch& batch : room.batches) room.triangles += batch.size() / 3;
    return room;
}

// Texel (x, y) of texture k as RGB565: tiles, planks or a grain, with some noise.
uint16_t texel(int k, int x, int y)
{
    const uint32_t noise = ((x * 73856093u) ^ (y * 19349663u) ^ (k * 83492791u)) >> 27;
    int r, g, b;
    if (k == 0) {
        const bool dark = ((x >> 5) ^ (y >> 5)) & 1;
        r = (dark ? 12 : 26) + noise % 4, g = (dark ? 24 : 52) + noise % 8, b = (dark ? 14 : 28) + noise % 4;
    } else if (k == 1) {
        const bool seam = (y & 31) < 2;
        r = seam ? 8 : 22 + noise % 6, g = seam ? 16 : 40 + noise % 10, b = seam ? 8 : 18 + noise % 4;
    } else {
        const int grain = (x + (y >> 3)) & 15;
        r = 14 + grain / 2 + noise % 3, g = 20 + grain + noise % 5, b = 24 + noise % 6;
    }
    return uint16_t((r << 11) | (g << 5) | b);
}

// ---- the bodies ------------------------------------------------------------------------------

constexpr int kRings = 50, kSides = 40; // 2,000 vertices
constexpr float kBodyHeight = 1.8f, kWaist = 0.9f;

struct Body {
    std::vector<Vertex> rest;
    std::vector<float> weight; // of the upper bone
    std::vector<uint16_t> index;
    std::vector<Vertex> skinned;
    float centre; // eye-space z of the axis
};

Body makebody(float x, float z)
{
    Body body;
    for (int j = 0; j < kRings; ++j)
        for (int i = 0; i < kSides; ++i) {
            const float h = kBodyHeight * float(j) / (kRings - 1), a = 2 * float(M_PI) * float(i) / kSides;
            const float radius = 0.12f + 0.1f * std::sin(float(M_PI) * h / kBodyHeight);
            const float p[3] = {x + radius * std::cos(a), h, z + radius * std::sin(a)};
            Vertex v = corner(p, 2.0f * float(i) / kSides, 2.0f * h);
            v.rgba[3] = 160;
            body.rest.push_back(v);
            body.weight.push_back(std::fmin(1.0f, std::fmax(0.0f, (h - kWaist + 0.2f) / 0.4f)));
        }
    for (int j = 0; j + 1 < kRings; ++j)
        for (int i = 0; i < kSides; ++i) {
            const int a = j * kSides + i, b = j * kSides + (i + 1) % kSides;
            body.index.insert(body.index.end(), {uint16_t(a), uint16_t(b), uint16_t(b + kSides), uint16_t(a),
                                                 uint16_t(b + kSides), uint16_t(a + kSides)});
        }
    body.skinned = body.rest;
    body.centre = z - kEye[2];
    return body;
}

// Linear blend of the rest pose and the upper bone's bow by `angle` about the waist.
void skin(Body& body, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle), waist = kWaist - kEye[1];
    for (size_t k = 0; k < body.rest.size(); ++k) {
        const Vertex& r = body.rest[k];
        const float w = body.weight[k], dy = r.y - waist, dz = r.z - body.centre;
        Vertex& v = body.skinned[k];
        v.y = r.y + w * (waist + c * dy - s * dz - r.y);
        v.z = r.z + w * (body.centre + s * dy + c * dz - r.z);
    }
}

std::array<Body, 2>& bodies()
{
    static std::array<Body, 2> b = {makebody(-0.8f, -3.2f), makebody(0.9f, -4.6f)};
    return b;
}

// ---- the graphics stand-in ------------------------------------------------------------------

struct GxSide {
    std::array<std::vector<uint8_t>, 3> images;
    std::array<GXTexObj, 3> textures{};
    std::vector<uint8_t> xfb = std::vector<uint8_t>(size_t(kWidth) * kHeight * 2);

    GxSide()
    {
        for (int k = 0; k < 3; ++k) {
            std::vector<uint8_t>& image = images[size_t(k)];
            image.resize(GXGetTexBufferSize(kTexture, kTexture, GX_TF_RGB565, false, 0));
            for (int y = 0; y < kTexture; ++y)
                for (int x = 0; x < kTexture; ++x) {
                    const size_t at = kq_gxtileoffset(x, y, kTexture, 4, 4, 32, 2);
                    image[at] = uint8_t(texel(k, x, y) >> 8);
                    image[at + 1] = uint8_t(texel(k, x, y));
                }
            GXInitTexObj(&textures[size_t(k)], image.data(), kTexture, kTexture, GX_TF_RGB565, GX_REPEAT, GX_REPEAT,
                         false);
        }
        if (!std::getenv("KQ_THREADS")) GXHostSetThreads(1);
        GXInit(nullptr, 0);
        GXSetViewport(0, 0, kWidth, kHeight, 0, 1);
        GXSetScissor(0, 0, kWidth, kHeight);
        Mtx44 projection;
        C_MTXPerspective(projection, kFovy, float(kWidth) / kHeight, kNear, kFar);
        GXSetProjection(projection, GX_PERSPECTIVE);
        const Mtx identity = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
        GXLoadPosMtxImm(identity, GX_PNMTX0);
        GXSetCurrentMtx(GX_PNMTX0);
        GXClearVtxDesc();
        GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
        GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
        GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
        GXSetCullMode(GX_CULL_NONE);
        GXSetZMode(true, GX_LEQUAL, true);
        GXSetTevOp(GX_TEVSTAGE0, GX_MODULATE);
        GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
        GXSetCopyClear(GXColor{0, 0, 0, 0}, 0xFFFFFF);
        GXSetDispCopySrc(0, 0, kWidth, kHeight);
        GXSetDispCopyDst(kWidth, kHeight);
        GXCopyDisp(xfb.data(), true);
    }

    void frame(const Room& room, float angle)
    {
        for (size_t k = 0; k < room.batches.size(); ++k) {
            GXLoadTexObj(&textures[k], GX_TEXMAP0);
            const Batch& batch = room.batches[k];
            GXBegin(GX_TRIANGLES, GX_VTXFMT0, uint16_t(batch.size()));
            for (const Vertex& v : batch) {
                GXPosition3f32(v.x, v.y, v.z);
                GXColor4u8(v.rgba[0], v.rgba[1], v.rgba[2], v.rgba[3]);
                GXTexCoord2f32(v.s, v.t);
            }
            GXEnd();
        }
        GXLoadTexObj(&textures[2], GX_TEXMAP0);
        GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_CLEAR);
        GXSetZMode(true, GX_LEQUAL, false);
        for (Body& body : bodies()) {
            skin(body, angle);
            GXBegin(GX_TRIANGLES, GX_VTXFMT0, uint16_t(body.index.size()));
            for (const uint16_t k : body.index) {
                const Vertex& v = body.skinned[k];
                GXPosition3f32(v.x, v.y, v.z);
                GXColor4u8(v.rgba[0], v.rgba[1], v.rgba[2], v.rgba[3]);
                GXTexCoord2f32(v.s, v.t);
            }
            GXEnd();
        }
        GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_CLEAR);
        GXSetZMode(true, GX_LEQUAL, true);
        GXCopyDisp(xfb.data(), true);
        // The frame ends once the unit has copied it.
        GXDrawDone();
    }

    int64_t covered() const
    {
        int64_t n = 0;
        for (size_t i = 0; i < xfb.size(); i += 2) n += (xfb[i] | xfb[i + 1]) != 0;
        return n;
    }
};

// ---- Mesa -------------------------------------------------------------------------------------

struct GlSide {
    std::vector<uint8_t> colour = std::vector<uint8_t>(size_t(kWidth) * kHeight * 4);
    OSMesaContext context = nullptr;
    GLuint textures[3]{};
    std::string renderer;

    GlSide()
    {
        const uint32_t threads = GXHostGetThreads();
        setenv("LP_NUM_THREADS", std::to_string(threads == 1 ? 0 : threads).c_str(), 0);
        const int attributes[] = {
            OSMESA_FORMAT, OSMESA_RGBA, OSMESA_DEPTH_BITS, 24, OSMESA_PROFILE, OSMESA_COMPAT_PROFILE, 0};
        context = OSMesaCreateContextAttribs(attributes, nullptr);
        if (!context || !OSMesaMakeCurrent(context, colour.data(), GL_UNSIGNED_BYTE, kWidth, kHeight)) std::abort();
        renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        glViewport(0, 0, kWidth, kHeight);
        glMatrixMode(GL_PROJECTION);
        const double top = kNear * std::tan(kFovy * M_PI / 360), right = top * kWidth / kHeight;
        glFrustum(-right, right, -top, top, kNear, kFar);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glShadeModel(GL_SMOOTH);
        glEnable(GL_TEXTURE_2D);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glGenTextures(3, textures);
        std::vector<uint16_t> texels(size_t(kTexture) * kTexture);
        for (int k = 0; k < 3; ++k) {
            for (int y = 0; y < kTexture; ++y)
                for (int x = 0; x < kTexture; ++x) texels[size_t(y) * kTexture + x] = texel(k, x, y);
            glBindTexture(GL_TEXTURE_2D, textures[k]);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, kTexture, kTexture, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5,
                         texels.data());
        }
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    ~GlSide() { OSMesaDestroyContext(context); }

    void frame(const Room& room, float angle)
    {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (size_t k = 0; k < room.batches.size(); ++k) {
            const Batch& batch = room.batches[k];
            glBindTexture(GL_TEXTURE_2D, textures[k]);
            glVertexPointer(3, GL_FLOAT, sizeof(Vertex), &batch[0].x);
            glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(Vertex), batch[0].rgba);
            glTexCoordPointer(2, GL_FLOAT, sizeof(Vertex), &batch[0].s);
            glDrawArrays(GL_TRIANGLES, 0, GLsizei(batch.size()));
        }
        glBindTexture(GL_TEXTURE_2D, textures[2]);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        for (Body& body : bodies()) {
            skin(body, angle);
            glVertexPointer(3, GL_FLOAT, sizeof(Vertex), &body.skinned[0].x);
            glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(Vertex), body.skinned[0].rgba);
            glTexCoordPointer(2, GL_FLOAT, sizeof(Vertex), &body.skinned[0].s);
            glDrawElements(GL_TRIANGLES, GLsizei(body.index.size()), GL_UNSIGNED_SHORT, body.index.data());
        }
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glFinish();
    }

    int64_t covered() const
    {
        int64_t n = 0;
        for (size_t i = 0; i < colour.size(); i += 4) n += (colour[i] | colour[i + 1] | colour[i + 2]) != 0;
        return n;
    }
};

// Seconds of a clock.
double seconds(clockid_t clock)
{
    timespec now;
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// A side's frames: their time and the process's CPU time over them.
struct Timing {
    double wall = 0, cpu = 0;
};

void BM_RoomFrame(benchmark::State& state)
{
    static const Room room = makeroom();
    static GxSide gx;
    static GlSide gl;
    Timing gxtime, gltime;
    auto timed = [&](Timing& total, auto work) {
        const double wall = seconds(CLOCK_MONOTONIC), cpu = seconds(CLOCK_PROCESS_CPUTIME_ID);
        work();
        total.wall += seconds(CLOCK_MONOTONIC) - wall;
        total.cpu += seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu;
    };
    int gxframe = 0, glframe = 0; // each side's bodies sway back and forth frame by frame
    const auto sway = [](int& frame) { return 0.6f * std::sin(0.05f * float(frame++)); };
    const double speed = kq_bench_pair(
        state, [&] { timed(gxtime, [&] { gx.frame(room, sway(gxframe)); }); },
        [&] { timed(gltime, [&] { gl.frame(room, sway(glframe)); }); });
    const double frames = double(state.iterations());
    const double gxms = gxtime.wall / frames * 1000, glms = gltime.wall / frames * 1000;
    state.counters["threads"] = GXHostGetThreads();
    state.counters["gx_fps"] = 1000 / gxms;
    state.counters["gl_fps"] = 1000 / glms;
    state.counters["gx_ms"] = gxms;
    state.counters["gl_ms"] = glms;
    state.counters["gx_cpu_ms"] = gxtime.cpu / frames * 1000;
    state.counters["gl_cpu_ms"] = gltime.cpu / frames * 1000;
    state.counters["gx_headroom_ms"] = kFrameBudget * 1000 - gxms;
    state.counters["triangles"] = double(room.triangles + bodies()[0].index.size() / 3 * bodies().size());
    state.counters["gx_covered"] = double(gx.covered());
    state.counters["gl_covered"] = double(gl.covered());
    state.SetLabel(gl.renderer);
    benchmark::DoNotOptimize(speed);
}

BENCHMARK(BM_RoomFrame)->Unit(benchmark::kMillisecond);

} // namespace
