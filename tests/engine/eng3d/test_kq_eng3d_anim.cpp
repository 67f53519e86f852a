// Texture animation of materials on engine faces, in plain coordinates (camera-space back ends)
// and in the screen form (coordinates times 65536 / depth, z = 1 / depth), at depth 4.
#include <cmath>
#include <utility>
#include <vector>

#include "engine/core/kq_memarray.h"
#include "engine/scene/kq_material3d.h"
#include "tests/engine/eng3d/kq_eng3d_fixture.h"

namespace {

constexpr float kDepth = 4;

struct Coords {
    float u, v;
    bool operator==(const Coords&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Coords& c) { return out << "(" << c.u << ", " << c.v << ")"; }

class MaterialAnimation : public Eng3dTest {
protected:
    kq_tmaterial3d material{};

    void installform(Form form)
    {
        setform(form);
        install(0x20, 90);
    }

    static bool screen() { return !(ptr_teng3d->flags & (KQ_ENG3D_FLAG_CAMERASPACE | KQ_ENG3D_FLAG_DEPTHBUFFER)); }

    void animate(int type, int x, int y, int speed)
    {
        material.animationtype = type;
        material.blocksizex = x;
        material.blocksizey = y;
        material.animationspeed = speed;
    }

    // The coordinates given in plain units as engine vertices of channel `channel` of a face, moved
    // at the clock, and read back in plain units; the other channels must not move.
    std::vector<Coords> run(const std::vector<Coords>& coords, int clock, int channel = 0)
    {
        kq_teng3dface face{};
        std::vector<kq_teng3dvertex> vertices(coords.size());
        const float scale = screen() ? 65536.0f / kDepth : 1.0f;
        for (size_t i = 0; i < coords.size(); ++i) {
            kq_teng3dvertex& v = vertices[i];
            v = {0, 0, screen() ? 1.0f / kDepth : kDepth, 0, 0, 0, {}, {}, nullptr};
            for (int c = 0; c < KQ_ENG3D_NBCHANNEL; ++c) {
                v.u[c] = coords[i].u * scale;
                v.v[c] = coords[i].v * scale;
            }
            if (i > 0) vertices[i - 1].next = &v;
        }
        face.nbvertex = static_cast<uint16_t>(vertices.size());
        face.vertex = vertices.data();
        kq_eng3d_updatematerialanim(&face, &material, clock, channel);
        std::vector<Coords> moved;
        for (size_t i = 0; i < vertices.size(); ++i) {
            for (int c = 0; c < KQ_ENG3D_NBCHANNEL; ++c)
                if (c != channel) {
                    EXPECT_EQ(vertices[i].u[c], coords[i].u * scale);
                }
            moved.push_back({vertices[i].u[channel] / scale, vertices[i].v[channel] / scale});
        }
        return moved;
    }
};

class AnimationForms : public MaterialAnimation, public ::testing::WithParamInterface<Form> {};

// A 4 x 4 grid of 64-unit frames at frame 5: column 1, row 1; the place within the cell stays,
// its fraction dropped.
TEST_P(AnimationForms, BlockMovesIntoTheFramesCell)
{
    installform(GetParam());
    animate(KQ_MATERIAL3D_ANIMATIONBLOCK, 6, 6, 1);
    EXPECT_EQ(run({{10.7f, 200.2f}, {255, 0}}, 0x50000), (std::vector<Coords>{{74, 72}, {127, 64}}));
    EXPECT_EQ(run({{10.7f, 200.2f}}, 0x50000, 2), (std::vector<Coords>{{74, 72}}));
    // Frame 21 wraps to frame 5 of the 16.
    EXPECT_EQ(run({{10.7f, 200.2f}}, 0x150000, 3), (std::vector<Coords>{{74, 72}}));
}

TEST_P(AnimationForms, NothingMovesWithoutAnAnimation)
{
    installform(GetParam());
    const std::vector<Coords> coords = {{10.5f, 200.25f}, {-3, 7}};
    for (const auto& [type, x, y] : std::vector<std::tuple<int, int, int>>{
             {KQ_MATERIAL3D_ANIMATIONBLOCK, 0, 3}, {KQ_MATERIAL3D_ANIMATIONTEXTURE, 0, 0}, {0, 3, 3}, {5, 3, 3}}) {
        animate(type, x, y, 1);
        EXPECT_EQ(run(coords, 0x50000), coords) << type;
    }
}

// Scroll and texture types slide by (s << (size - 1)) / 65536, wrapping every 256 units.
TEST_P(AnimationForms, ScrollSlides)
{
    installform(GetParam());
    for (int type : {KQ_MATERIAL3D_ANIMATIONSCROLL, KQ_MATERIAL3D_ANIMATIONTEXTURE}) {
        animate(type, 1, 0, 1);
        EXPECT_EQ(run({{10.5f, 20.25f}}, 0x10000), (std::vector<Coords>{{11.5f, 20.25f}})) << type;
        animate(type, 2, 3, 3);
        EXPECT_EQ(run({{10.5f, 20.25f}}, 0x8000), (std::vector<Coords>{{13.5f, 26.25f}})) << type;
        animate(type, 1, 0, 1);
        EXPECT_EQ(run({{10.5f, 20.25f}}, 0x1000000 + 0x10000), (std::vector<Coords>{{11.5f, 20.25f}})) << type;
    }
}

// The ripple (scroll of size 0) and the wave swing each coordinate by at most their amplitude
// (32, or 2^size), and do move them.
TEST_P(AnimationForms, RippleAndWaveStayWithinTheirAmplitude)
{
    installform(GetParam());
    struct Swing {
        int type, x, y;
        float boundu, boundv;
    };
    for (const Swing& s : {Swing{KQ_MATERIAL3D_ANIMATIONSCROLL, 0, 0, 32, 32},
                           Swing{KQ_MATERIAL3D_ANIMATIONWAVE, 3, 1, 8, 2}}) {
        animate(s.type, s.x, s.y, 7);
        std::vector<Coords> grid;
        for (int u = 0; u < 256; u += 17)
            for (int v = 0; v < 256; v += 13) grid.push_back({static_cast<float>(u), static_cast<float>(v) + 0.5f});
        float largestu = 0, largestv = 0;
        for (int clock : {0, 0x12345, 0x7654321}) {
            const std::vector<Coords> moved = run(grid, clock);
            for (size_t i = 0; i < grid.size(); ++i) {
                largestu = std::max(largestu, std::fabs(moved[i].u - grid[i].u));
                largestv = std::max(largestv, std::fabs(moved[i].v - grid[i].v));
            }
        }
        EXPECT_LE(largestu, s.boundu + 0.001f);
        EXPECT_LE(largestv, s.boundv + 0.001f);
        EXPECT_GT(largestu, s.boundu / 2);
        EXPECT_GT(largestv, s.boundv / 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, AnimationForms, ::testing::Values(Form::Screen, Form::CameraSpace, Form::DepthBuffer));

// In plain coordinates both swings take their angles from the coordinates as read, whole units
// only; in the screen form the angles keep sixteenths of a unit and the v swing sees u moved.
TEST_F(MaterialAnimation, TheRippleAnglesOfEachForm)
{
    const float u = 10.75f, v = 3.5f;
    const int clock = 0x4000, speed = 3, phase = (clock * speed) >> 13;
    auto swing = [phase](float au, float av, float movedu) {
        const int a = static_cast<int>(16 * au), b = static_cast<int>(16 * av), a2 = static_cast<int>(16 * movedu);
        return Coords{32 * kq_eng3d_getfcos(a) * kq_eng3d_getfcos(a + b + phase),
                      32 * kq_eng3d_getfcos(b) * kq_eng3d_getfsin(a2 + b + phase)};
    };

    installform(Form::DepthBuffer);
    animate(KQ_MATERIAL3D_ANIMATIONSCROLL, 0, 0, speed);
    const Coords plain = swing(10, 3, 10);
    EXPECT_EQ(run({{u, v}}, clock), (std::vector<Coords>{{u + plain.u, v + plain.v}}));
    kq_eng3d_uninstall();

    installform(Form::Screen);
    const Coords moved = run({{u, v}}, clock)[0];
    const float movedu = u + swing(u, v, 0).u;
    EXPECT_NEAR(moved.u, movedu, 1.0f / 65536);
    EXPECT_NEAR(moved.v, v + swing(u, v, movedu).v, 1.0f / 65536);
}

} // namespace
