// The software rasterizer's untextured span fillers on a 640 x 480 RGB565 screen: flat16,
// flattrans16 (alpha 128) and flatadd16 on 480 rows of 8-, 64- and 512-pixel spans (rows set
// directly, every span one visible run), beside pixman on the same one-row boxes of an r5g6b5
// image: a SRC fill, a solid composited OVER through a constant a8 mask of 128, and an ADD of the
// solid. pixman neither tests depth nor dithers, so the engine does more work per pixel.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <vector>

#include "engine/render/kq_render_soft.h"
#include "tests/support/kq_benchbackend.h"
#include "tests/support/kq_benchpair.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;

struct SpanPeer {
    std::vector<uint16_t> pixels = std::vector<uint16_t>(kWidth * kHeight, 0x8410);
    pixman_image_t* image = pixman_image_create_bits(PIXMAN_r5g6b5, kWidth, kHeight,
                                                     reinterpret_cast<uint32_t*>(pixels.data()), kWidth * 2);
    pixman_color_t colour{0x6400, 0x3200, 0xC800, 0xFFFF};
    pixman_color_t half{0, 0, 0, 0x8000};
    pixman_image_t* solid = pixman_image_create_solid_fill(&colour);
    pixman_image_t* mask = pixman_image_create_solid_fill(&half);
    std::vector<pixman_box32_t> boxes;

    explicit SpanPeer(int length)
    {
        for (int y = 0; y < kHeight; ++y) {
            const int x = (y * 37) % (kWidth - length + 1);
            boxes.push_back({x, y, x + length, y + 1});
        }
    }
    ~SpanPeer()
    {
        pixman_image_unref(mask);
        pixman_image_unref(solid);
        pixman_image_unref(image);
    }
    void composite(pixman_op_t op, pixman_image_t* through)
    {
        for (const pixman_box32_t& b : boxes)
            pixman_image_composite32(op, solid, through, image, 0, 0, 0, 0, b.x1, b.y1, b.x2 - b.x1, 1);
    }
};

// The same boxes as span rows of the installed software engine, at one depth.
void setspans(const SpanPeer& peer, int alpha)
{
    auto* rows = static_cast<kq_trenderspan*>(ptr_teng3d->spanbuffer);
    for (const pixman_box32_t& b : peer.boxes) {
        kq_trenderspan& s = rows[b.y1];
        s = {{static_cast<float>(b.x1), static_cast<float>(b.x2)}, {0.01f, 0.01f}, {}, {}, {}, {}, {}};
    }
    kq_trenderpolygon& p = *ptr_trenderpolygon;
    p.firstrow = 0;
    p.endrow = kHeight;
    p.alpha = alpha;
    p.first.r = 100;
    p.first.g = 50;
    p.first.b = 200;
    kq_render_zbufferreset();
}

enum Kind { Flat, Trans, Add };

void BM_Span(benchmark::State& state)
{
    const int kind = static_cast<int>(state.range(0)), length = static_cast<int>(state.range(1));
    static const bool installed = (kq_bench_installengine(0), true);
    benchmark::DoNotOptimize(installed);
    SpanPeer peer(length);
    setspans(peer, kind == Trans ? 128 : 255);
    pixman_color_t fillcolour = peer.colour;
    auto engine = [kind] {
        if (kind == Flat) kq_render_flat16();
        if (kind == Trans) kq_render_flattrans16();
        if (kind == Add) kq_render_flatadd16();
        benchmark::ClobberMemory();
    };
    auto pixman = [&] {
        if (kind == Flat)
            pixman_image_fill_boxes(PIXMAN_OP_SRC, peer.image, &fillcolour, static_cast<int>(peer.boxes.size()),
                                    peer.boxes.data());
        if (kind == Trans) peer.composite(PIXMAN_OP_OVER, peer.mask);
        if (kind == Add) peer.composite(PIXMAN_OP_ADD, nullptr);
        benchmark::ClobberMemory();
    };
    kq_bench_pair(state, engine, pixman);
}

BENCHMARK(BM_Span)->ArgsProduct({{Flat, Trans, Add}, {8, 64, 512}})->ArgNames({"kind", "length"});

} // namespace
