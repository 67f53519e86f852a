// The graphics unit on threads of its own: the same commands draw the same frame, every plane of
// the EFB byte for byte, whatever the number of threads; the setting of that number.
#include <sched.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gx.h"
#include "platform/gx_internal.h"
#include "platform/mtx.h"
#include "platform/os.h"
#include "tests/support/kq_gxframe.h"
#include "tests/support/kq_gxtiles.h"

namespace {

constexpr int kWidth = 320, kHeight = 240;

// A little generator, so that every run draws the same scene.
struct Random {
    uint32_t seed;
    uint32_t next()
    {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    }
    float between(float low, float high) { return low + (high - low) * float(next() % 65536) / 65536.0f; }
    uint8_t byte() { return uint8_t(next()); }
    template <class T> T of(std::initializer_list<T> choices) { return choices.begin()[next() % choices.size()]; }
};

// Textures of the scene: translucent RGBA8 (repeated, bilinear), RGB565 (clamped, nearest), and one
// the frame is copied into.
struct Textures {
    std::vector<uint8_t> rgba = std::vector<uint8_t>(GXGetTexBufferSize(64, 64, GX_TF_RGBA8, false, 0));
    std::vector<uint8_t> rgb565 = std::vector<uint8_t>(GXGetTexBufferSize(32, 32, GX_TF_RGB565, false, 0));
    std::vector<uint8_t> copied = std::vector<uint8_t>(GXGetTexBufferSize(64, 64, GX_TF_RGB565, false, 0));
    GXTexObj objects[3]{};

    Textures()
    {
        Random r{7};
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const size_t at = kq_gxtileoffset(x, y, 64, 4, 4, 64, 2);
                rgba[at] = uint8_t(r.next() % 2 ? 255 : r.byte());
                rgba[at + 1] = r.byte();
                rgba[at + 32] = r.byte();
                rgba[at + 33] = r.byte();
            }
        for (uint8_t& b : rgb565) b = r.byte();
    }

    void init()
    {
        GXInitTexObj(&objects[0], rgba.data(), 64, 64, GX_TF_RGBA8, GX_REPEAT, GX_REPEAT, false);
        GXInitTexObj(&objects[1], rgb565.data(), 32, 32, GX_TF_RGB565, GX_CLAMP, GX_CLAMP, false);
        GXInitTexObjLOD(&objects[1], GX_NEAR, GX_NEAR, 0, 0, 0, false, false, GX_ANISO_1);
        GXInitTexObj(&objects[2], copied.data(), 64, 64, GX_TF_RGB565, GX_REPEAT, GX_REPEAT, false);
    }
};

// Some state at random: blending, depth, alpha compare and texturing.
void randomstate(Random& r, Textures& textures)
{
    switch (r.next() % 5) {
    case 0: GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_CLEAR); break;
    case 1: GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_CLEAR); break;
    case 2: GXSetBlendMode(GX_BM_BLEND, GX_BL_ONE, GX_BL_ONE, GX_LO_CLEAR); break;
    case 3: GXSetBlendMode(GX_BM_SUBTRACT, GX_BL_ONE, GX_BL_ONE, GX_LO_CLEAR); break;
    default: GXSetBlendMode(GX_BM_BLEND, GX_BL_DSTCLR, GX_BL_SRCCLR, GX_LO_CLEAR); break;
    }
    GXSetZMode(r.next() % 4 != 0, r.of({GX_LEQUAL, GX_LESS, GX_GREATER, GX_ALWAYS}), r.next() % 2 == 0);
    GXSetZCompLoc(r.next() % 2 == 0);
    GXSetColorUpdate(r.next() % 8 != 0);
    if (r.next() % 3 == 0) GXSetAlphaCompare(GX_GEQUAL, 128, GX_AOP_AND, GX_ALWAYS, 0);
    else GXSetAlphaCompare(GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0);
    const uint32_t texture = r.next() % 4;
    GXSetTevOp(GX_TEVSTAGE0, texture == 3 ? GX_PASSCLR : GX_MODULATE);
    if (texture < 3) GXLoadTexObj(&textures.objects[texture], GX_TEXMAP0);
}

void vertex(Random& r)
{
    // Around the view volume and beyond its edges and near plane, so that some are cut.
    GXPosition3f32(r.between(-14, 14), r.between(-11, 11), -r.between(0.5f, 30));
    GXColor4u8(r.byte(), r.byte(), r.byte(), r.byte());
    GXTexCoord2f32(r.between(-2, 3), r.between(-2, 3));
}

// A frame of random primitives under random state, with the frame copied into a texture on the
// way, a texture rewritten by the processor, and a display list called with indexed arrays;
// `between` is called after each batch of primitives.
void drawscene(Textures& textures, const std::function<void(int)>& between = [](int) {})
{
    GXInit(nullptr, 0);
    GXSetViewport(0, 0, kWidth, kHeight, 0, 1);
    GXSetScissor(0, 0, kWidth, kHeight);
    Mtx44 projection;
    C_MTXPerspective(projection, 70, float(kWidth) / kHeight, 1, 100);
    GXSetProjection(projection, GX_PERSPECTIVE);
    GXClearVtxDesc();
    for (GXAttr attr : {GX_VA_POS, GX_VA_CLR0, GX_VA_TEX0}) GXSetVtxDesc(attr, GX_DIRECT);
    GXSetCullMode(GX_CULL_NONE);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
    textures.init();
    Random r{2024};
    for (int batch = 0; batch < 16; ++batch) {
        randomstate(r, textures);
        const GXPrimitive type = r.of({GX_TRIANGLES, GX_TRIANGLESTRIP, GX_TRIANGLEFAN, GX_LINESTRIP});
        const uint16_t count = uint16_t(3 + r.next() % 16);
        GXBegin(type, GX_VTXFMT0, count);
        for (int i = 0; i < count; ++i) vertex(r);
        GXEnd();
        if (batch == 6) {
            GXSetTexCopySrc(uint16_t(r.next() % 200), uint16_t(r.next() % 150), 64, 64);
            GXSetTexCopyDst(64, 64, GX_TF_RGB565, false);
            GXCopyTex(textures.copied.data(), r.next() % 2 == 0);
            GXInitTexObj(&textures.objects[2], textures.copied.data(), 64, 64, GX_TF_RGB565, GX_REPEAT, GX_REPEAT, false);
        }
        if (batch == 11) {
            GXDrawDone();
            for (size_t i = 0; i < textures.rgb565.size(); i += 7) textures.rgb565[i] ^= 0x5A;
            DCFlushRange(textures.rgb565.data(), uint32_t(textures.rgb565.size()));
            GXInvalidateTexAll();
        }
        between(batch);
    }
    // Indexed arrays read through a display list.
    struct Point {
        float x, y, z;
    };
    std::vector<Point> positions(60);
    std::vector<uint32_t> colors(60);
    for (size_t i = 0; i < positions.size(); ++i) {
        positions[i] = {r.between(-12, 12), r.between(-9, 9), -r.between(2, 20)};
        colors[i] = r.next() | 0xFF000000u;
    }
    alignas(GX_DISPLAYLIST_ALIGN) uint8_t list[1024];
    GXSetVtxDesc(GX_VA_TEX0, GX_NONE);
    GXSetVtxDesc(GX_VA_POS, GX_INDEX16);
    GXSetVtxDesc(GX_VA_CLR0, GX_INDEX16);
    GXBeginDisplayList(list, sizeof list);
    GXBegin(GX_TRIANGLES, GX_VTXFMT0, uint16_t(positions.size()));
    for (uint16_t i = 0; i < positions.size(); ++i) {
        GXPosition1x16(i);
        GXColor1x16(i);
    }
    GXEnd();
    const uint32_t size = GXEndDisplayList();
    GXSetArray(GX_VA_POS, positions.data(), sizeof(Point));
    GXSetArray(GX_VA_CLR0, colors.data(), sizeof(uint32_t));
    GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
    GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_CLEAR);
    GXCallDisplayList(list, size);
    GXDrawDone();
}

// Every plane of the EFB as drawn, and the rows' depth bounds.
std::vector<uint8_t> planes()
{
    std::vector<uint8_t> bytes;
    auto add = [&](const void* at, size_t count) {
        const auto* b = static_cast<const uint8_t*>(at);
        bytes.insert(bytes.end(), b, b + count);
    };
    const gxtframebuffer& f = gx_framebuffer;
    for (int y = 0; y < kHeight; ++y) {
        add(f.rgb565[y], kWidth * 2);
        add(f.lowbits[y], kWidth);
        add(f.alpha[y], kWidth);
        add(f.depth[y], kWidth * 4);
    }
    add(f.depthnearest, kHeight * sizeof f.depthnearest[0]);
    return bytes;
}

class GxThreadsTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        GXHostSkipDrawing(false);
        GXHostSetThreads(threads_);
    }

    const uint32_t threads_ = GXHostGetThreads();
};

TEST_F(GxThreadsTest, FramesAreTheSameWhateverTheThreads)
{
    Textures textures;
    GXHostSetThreads(1);
    drawscene(textures);
    const std::vector<uint8_t> one = planes();
    const std::vector<uint8_t> copied = textures.copied;
    int drawn = 0;
    for (size_t i = 0; i < one.size(); i += 4) drawn += one[i] != 0;
    EXPECT_GT(drawn, kWidth * kHeight / 10) << "the scene draws over much of the frame";
    for (uint32_t threads : {2, 3, 8}) {
        Textures again;
        GXHostSetThreads(threads);
        EXPECT_EQ(GXHostGetThreads(), threads);
        drawscene(again);
        EXPECT_TRUE(planes() == one) << threads << " threads";
        EXPECT_EQ(again.copied, copied) << threads << " threads";
    }
}

// The threads change in the middle of a frame, between batches under other states and between
// primitives drawn under the same state: the state and the frame go on with the new ones.
TEST_F(GxThreadsTest, ThreadsChangedInAFrameDrawOn)
{
    // Four triangles of the same state at batch 12, each after a change of threads when switching.
    auto scene = [](Textures& textures, bool switching) {
        drawscene(textures, [switching](int batch) {
            if (switching && batch == 3) GXHostSetThreads(2);
            if (switching && batch == 9) GXHostSetThreads(3);
            if (batch != 12) return;
            Random r{99};
            for (uint32_t threads : {4, 2, 1, 3}) {
                if (switching) GXHostSetThreads(threads);
                GXBegin(GX_TRIANGLES, GX_VTXFMT0, 3);
                for (int i = 0; i < 3; ++i) vertex(r);
                GXEnd();
            }
        });
    };
    Textures textures, again;
    GXHostSetThreads(1);
    scene(textures, false);
    const std::vector<uint8_t> one = planes();
    GXHostSetThreads(4);
    scene(again, true);
    EXPECT_EQ(GXHostGetThreads(), 3u);
    EXPECT_TRUE(planes() == one);
}

// A primitive of the most vertices the processor can send, small triangles in rows over the frame:
// its vertices go to the unit's thread in many batches and past the end of its ring, drawn the
// same as on one thread.
TEST_F(GxThreadsTest, PrimitivesOfManyVerticesDrawTheSame)
{
    auto scene = [](Textures& textures) {
        drawscene(textures, [](int batch) {
            if (batch != 15) return;
            constexpr int columns = 400, count = 65535;
            GXBegin(GX_TRIANGLESTRIP, GX_VTXFMT0, count);
            for (int i = 0; i < count; ++i) {
                const int column = (i / 2) % columns, row = i / (2 * columns);
                GXPosition3f32(-12.0f + 24.0f * float(column) / columns, -9.0f + 0.22f * float(row) + 0.1f * float(i % 2), -10.0f);
                GXColor4u8(uint8_t(i), uint8_t(column), uint8_t(row), 200);
                GXTexCoord2f32(float(column) / 64, float(row) / 16);
            }
            GXEnd();
        });
    };
    Textures textures, again;
    GXHostSetThreads(1);
    scene(textures);
    const std::vector<uint8_t> one = planes();
    GXHostSetThreads(2);
    scene(again);
    EXPECT_TRUE(planes() == one);
}

// Textures of many blocks, decoded at their first use by every thread free to help: each format,
// sizes not a whole number of blocks (nor of tiles), repeated and clamped, filtered both ways, and
// an opaque texture but for one texel in its last block. Drawn blended over the whole frame, from
// outside their edges, they give the frame one thread gives.
TEST_F(GxThreadsTest, LargeTexturesDecodedByManyThreadsDrawTheSame)
{
    struct Large {
        GXTexFmt format;
        uint16_t width, height;
        GXTexWrapMode wrap;
        GXTexFilter filter;
    };
    constexpr Large kLarge[] = {{GX_TF_RGB565, 300, 170, GX_REPEAT, GX_LINEAR},
                                {GX_TF_RGB5A3, 258, 130, GX_CLAMP, GX_NEAR},
                                {GX_TF_RGBA8, 196, 262, GX_REPEAT, GX_NEAR},
                                {GX_TF_CMPR, 328, 200, GX_CLAMP, GX_LINEAR},
                                {GX_TF_RGBA8, 256, 256, GX_CLAMP, GX_LINEAR}};
    // Buffers of every run kept to the end, so that no texture of a run is one of the run before.
    std::vector<std::vector<uint8_t>> buffers;
    auto draw = [&](uint32_t threads) {
        GXHostSetThreads(threads);
        kq_gxpixelframe(kWidth, kHeight);
        GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
        GXSetTevOp(GX_TEVSTAGE0, GX_MODULATE);
        GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
        GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_CLEAR);
        Random r{31};
        for (const Large& large : kLarge) {
            const uint32_t bytes = GXGetTexBufferSize(large.width, large.height, large.format, false, 0);
            std::vector<uint8_t>& texels = buffers.emplace_back(bytes);
            for (uint8_t& b : texels) b = r.byte();
            if (&large == &kLarge[4]) {
                for (size_t at = 0; at < texels.size(); at += 64) std::memset(&texels[at], 255, 32);
                texels[kq_gxtileoffset(250, 253, 256, 4, 4, 64, 2)] = 0x40;
            }
            GXTexObj object;
            GXInitTexObj(&object, texels.data(), large.width, large.height, large.format, large.wrap, large.wrap,
                         false);
            GXInitTexObjLOD(&object, large.filter, large.filter, 0, 0, 0, false, false, GX_ANISO_1);
            GXLoadTexObj(&object, GX_TEXMAP0);
            GXBegin(GX_TRIANGLESTRIP, GX_VTXFMT0, 4);
            for (int i = 0; i < 4; ++i) {
                GXPosition3f32(i & 1 ? kWidth : 0, i & 2 ? kHeight : 0, -0.5f);
                GXColor4u8(255, 255, 255, 160);
                GXTexCoord2f32(i & 1 ? 1.2f : -0.3f, i & 2 ? 1.1f : -0.2f);
            }
            GXEnd();
        }
        GXDrawDone();
        return planes();
    };
    const std::vector<uint8_t> one = draw(1);
    for (uint32_t threads : {2, 4}) EXPECT_TRUE(draw(threads) == one) << threads << " threads";
}

// Work the unit's thread shares out is run once a piece, and by the threads free to help: the
// unit's thread holds on to the first piece it takes until another thread has run one, which a
// processor waiting for the unit does, as the raster threads do.
struct SharedWork {
    std::atomic<int> runs[16] = {};
    std::atomic<bool> helped{false};
    std::atomic<bool> held{false}; // the unit's thread has held on to a piece
    std::thread::id unit;
};

void shared_piece(void* context, uint32_t piece)
{
    auto& work = *static_cast<SharedWork*>(context);
    work.runs[piece].fetch_add(1);
    if (std::this_thread::get_id() != work.unit) return work.helped.store(true);
    if (work.held.exchange(true)) return;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!work.helped.load() && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
}

void shared_share(SharedWork* work)
{
    work->unit = std::this_thread::get_id();
    gx_bandsshare(uint32_t(std::size(work->runs)), shared_piece, work);
}

TEST_F(GxThreadsTest, WorkSharedByTheUnitIsRunOnceAPieceByTheThreadsThatWait)
{
    for (uint32_t threads : {2, 4}) {
        GXHostSetThreads(threads);
        SharedWork work;
        gx_send<shared_share>(&work);
        GXDrawDone();
        EXPECT_TRUE(work.helped.load()) << threads << " threads";
        for (const std::atomic<int>& runs : work.runs) EXPECT_EQ(runs.load(), 1) << threads << " threads";
    }
}

// The display copy and draw syncs are commands of the unit, which the processor does not wait for
// as it sends them: a copy is whole once GXHostWaitDisplayCopies returns, and a draw sync's token
// is in the register, with every copy sent before it whole, once GXHostWaitDrawSync returns, though
// the unit was still at the frame's many large blended triangles when they were sent and more is
// sent after. The copies are those of one thread.
TEST_F(GxThreadsTest, CopiesAndDrawSyncsAreWholeOnceWaitedFor)
{
    struct Seen {
        std::vector<uint8_t> copied, synced;
        uint16_t token = 0;
    };
    auto scene = [](uint32_t threads) {
        GXHostSetThreads(threads);
        Textures textures;
        Seen seen;
        std::vector<uint8_t> xfb(GXHostXfbStride(kWidth) * kHeight * 2);
        drawscene(textures, [&](int batch) {
            if (batch == 0) {
                GXSetDispCopySrc(0, 0, kWidth, kHeight);
                GXSetDispCopyYScale(1.0f);
                GXSetDispCopyDst(kWidth, kHeight);
            }
            if (batch != 4 && batch != 8 && batch != 9) return;
            if (batch == 9) {
                GXHostWaitDrawSync(8);
                seen.token = GXReadDrawSync();
                seen.synced = xfb;
                return;
            }
            Random r{uint32_t(batch)};
            for (int i = 0; i < 200; ++i) {
                GXBegin(GX_TRIANGLES, GX_VTXFMT0, 3);
                for (const auto& [x, y] : {std::pair{-14.0f, -11.0f}, std::pair{14.0f, -11.0f}, std::pair{0.0f, 11.0f}}) {
                    GXPosition3f32(x, y, -1.0f - float(i % 7));
                    GXColor4u8(r.byte(), r.byte(), r.byte(), 96);
                    GXTexCoord2f32(r.between(-2, 3), r.between(-2, 3));
                }
                GXEnd();
            }
            GXCopyDisp(xfb.data(), false);
            if (batch == 8) return GXSetDrawSync(8);
            GXHostWaitDisplayCopies();
            seen.copied = xfb;
        });
        return seen;
    };
    const Seen one = scene(1);
    EXPECT_EQ(one.token, 8);
    EXPECT_NE(one.copied, one.synced);
    for (uint32_t threads : {2, 4}) {
        const Seen seen = scene(threads);
        EXPECT_EQ(seen.token, 8) << threads << " threads";
        EXPECT_TRUE(seen.copied == one.copied) << threads << " threads";
        EXPECT_TRUE(seen.synced == one.synced) << threads << " threads";
    }
}

// Ends the process, naming what it was doing, when a frame of the unit takes longer than any could:
// a unit asleep for ever leaves no test to fail, only a run that never ends.
class FrameWatchdog {
public:
    explicit FrameWatchdog(std::chrono::seconds limit) : limit_(limit) {}
    ~FrameWatchdog()
    {
        stop_.store(true);
        watcher_.join();
    }
    void framedone(uint32_t threads)
    {
        threads_.store(threads, std::memory_order_relaxed);
        frames_.fetch_add(1, std::memory_order_relaxed);
    }

private:
    void watch()
    {
        using clock = std::chrono::steady_clock;
        uint64_t seen = frames_.load();
        auto since = clock::now();
        while (!stop_.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (frames_.load() != seen) {
                seen = frames_.load();
                since = clock::now();
            } else if (clock::now() - since > limit_) {
                std::fprintf(stderr, "the unit never finished frame %llu at %u threads: its threads sleep for ever\n",
                             static_cast<unsigned long long>(seen + 1), threads_.load());
                std::_Exit(EXIT_FAILURE);
            }
        }
    }

    const std::chrono::seconds limit_;
    std::atomic<uint64_t> frames_{0};
    std::atomic<uint32_t> threads_{0};
    std::atomic<bool> stop_{false};
    std::thread watcher_{[this] { watch(); }};
};

// Frames of two little triangles in bands of their own, each waited for: the threads that draw
// the last bands of a frame finish together again and again, and one of them must wake the
// unit's thread, asleep by then, every time (on two cores a lost wake-up came every few thousand
// frames).
TEST_F(GxThreadsTest, EveryFrameEndsWhenItsLastBandsFinishTogether)
{
    FrameWatchdog watchdog(std::chrono::seconds(20));
    kq_gxpixelframe(kWidth, kHeight);
    GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
    for (uint32_t threads : {3, 4, 8}) {
        GXHostSetThreads(threads);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        for (int frame = 0; std::chrono::steady_clock::now() < end; ++frame) {
            for (float top : {float(frame % 40), float(kHeight - 20 - frame % 40)}) {
                GXBegin(GX_TRIANGLES, GX_VTXFMT0, 3);
                GXPosition3f32(0, top, 0);
                GXColor4u8(255, 0, 0, 255);
                GXPosition3f32(24, top, 0);
                GXColor4u8(0, 255, 0, 255);
                GXPosition3f32(0, top + 12, 0);
                GXColor4u8(0, 0, 255, 255);
                GXEnd();
            }
            GXDrawDone();
            watchdog.framedone(threads);
        }
    }
}

// The process's threads, as the system counts them.
size_t processthreads()
{
    const std::filesystem::directory_iterator tasks("/proc/self/task");
    return size_t(std::distance(begin(tasks), end(tasks)));
}

// While frames are not drawn the processor runs every command at once, so that no frame hands the
// unit its few commands and waits for them, and the unit's threads sleep, kept for the frames drawn
// after; a number of threads chosen meanwhile starts once frames are drawn again. Frames drawn after
// are the same (SkippedFrames... in test_gx_draw run on the unit's threads).
TEST_F(GxThreadsTest, TheUnitsThreadsRestWhileFramesAreNotDrawn)
{
    GXHostSetThreads(4);
    const size_t drawing = processthreads();
    GXHostSkipDrawing(true);
    EXPECT_TRUE(gx_fifoinline) << "commands run at once";
    EXPECT_EQ(processthreads(), drawing) << "the unit's thread and two raster threads kept";
    GXHostSkipDrawing(false);
    EXPECT_FALSE(gx_fifoinline);
    EXPECT_EQ(processthreads(), drawing);
    GXHostSkipDrawing(true);
    GXHostSetThreads(3);
    EXPECT_TRUE(gx_fifoinline);
    EXPECT_EQ(processthreads(), drawing - 3) << "the threads chosen start once frames are drawn";
    GXHostSkipDrawing(false);
    EXPECT_EQ(GXHostGetThreads(), 3u);
    EXPECT_FALSE(gx_fifoinline);
    EXPECT_EQ(processthreads(), drawing - 1) << "the unit's thread and one raster thread";
}

// The processor's time waiting for the unit (what a frame's time splits into, the processor's own
// work and its wait) grows only where it waits: never at one thread, where every command runs at
// once, and at a scene's draw done on more.
TEST_F(GxThreadsTest, TheProcessorsWaitForTheUnitIsCounted)
{
    Textures textures;
    GXHostSetThreads(1);
    const double atonce = GXHostGetUnitWaitSeconds();
    drawscene(textures);
    EXPECT_EQ(GXHostGetUnitWaitSeconds(), atonce);
    GXHostSetThreads(2);
    const double before = GXHostGetUnitWaitSeconds();
    drawscene(textures);
    EXPECT_GT(GXHostGetUnitWaitSeconds(), before) << "the draw done waits for the commands it flushes";
}

// KQ_THREADS: a number of threads from 1 to 64, or, unset, the cores the process may use; any
// other value stops the program.
TEST(GxThreadsSetting, TakesOneTo64OrTheCores)
{
    cpu_set_t cores;
    ASSERT_EQ(sched_getaffinity(0, sizeof cores, &cores), 0);
    EXPECT_EQ(gx_threadsetting(nullptr), uint32_t(CPU_COUNT(&cores)));
    EXPECT_EQ(gx_threadsetting("1"), 1u);
    EXPECT_EQ(gx_threadsetting("64"), 64u);
    for (const char* wrong : {"0", "65", "", "-2", "+2", "2x", " 2", "99999999999999999999"})
        EXPECT_EXIT(gx_threadsetting(wrong), ::testing::ExitedWithCode(EXIT_FAILURE), "KQ_THREADS=") << wrong;
}

#if defined(__x86_64__)
// The unit's threads ask for the lines they write as to be written only where the processor can
// (PREFETCHW, which Linux lists as "3dnowprefetch"), and do wherever it can.
TEST(GxWritePrefetch, FollowsTheProcessorsFlag)
{
    std::ifstream cpuinfo("/proc/cpuinfo");
    ASSERT_TRUE(cpuinfo) << "/proc/cpuinfo";
    std::string line;
    while (std::getline(cpuinfo, line) && line.rfind("flags", 0) != 0) {
    }
    ASSERT_EQ(line.rfind("flags", 0), 0u) << "a flags line";
    EXPECT_EQ(gx_writeprefetch.supported, (line + ' ').find(" 3dnowprefetch ") != std::string::npos);
}
#endif

} // namespace
