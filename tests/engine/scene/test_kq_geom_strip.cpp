// The strip builder against its plain form on random meshes: the same strips, vertices and flags
// in the same order, for finite welding sizes from 0 to one that matches every corner, corners bit
// for bit alike or only within the welding size, and lists built one after another by one builder.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <vector>

#include "engine/scene/kq_geom_internal.h"
#include "tests/support/kq_geomstripref.h"

namespace {

using Corners = std::vector<kq_tgeomvertex>;

// The triangles of an n x n grid of unit squares over a few colours, each square cut along a
// random diagonal, some turned over, each triangle turned by a random number of places, the
// triangles shuffled and a few dropped. Each component of a corner moves by up to jitter.
Corners randomgrid(std::mt19937& random, int n, float jitter)
{
    std::uniform_real_distribution<float> shift(-jitter, jitter);
    std::uniform_int_distribution<int> die(0, 11);
    auto corner = [&](int x, int y) {
        kq_tgeomvertex v{};
        v.pointindex = y * (n + 1) + x;
        v.x = float(x) + shift(random);
        v.y = float(y) + shift(random);
        v.z = shift(random);
        v.r = float(v.pointindex % 3 * 40) + shift(random);
        v.g = 128 + shift(random);
        v.b = 64 + shift(random);
        v.u = float(16 * x) + shift(random);
        v.v = float(16 * y) + shift(random);
        return v;
    };
    std::vector<std::array<kq_tgeomvertex, 3>> triangles;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const kq_tgeomvertex a = corner(x, y), b = corner(x + 1, y), c = corner(x + 1, y + 1), d = corner(x, y + 1);
            if (die(random) < 6) {
                triangles.push_back({a, b, c});
                triangles.push_back({a, c, d});
            } else {
                triangles.push_back({a, b, d});
                triangles.push_back({b, c, d});
            }
        }
    for (std::array<kq_tgeomvertex, 3>& t : triangles) {
        if (die(random) == 0) std::swap(t[1], t[2]);
        std::rotate(t.begin(), t.begin() + die(random) % 3, t.end());
    }
    std::shuffle(triangles.begin(), triangles.end(), random);
    Corners corners;
    for (const std::array<kq_tgeomvertex, 3>& t : triangles)
        if (die(random) != 0) corners.insert(corners.end(), t.begin(), t.end());
    return corners;
}

// Triangles of distinct corners scattered in a small box: under a large welding size every corner
// matches every other.
Corners randomcloud(std::mt19937& random, int count)
{
    std::uniform_real_distribution<float> place(0, 10);
    Corners corners(3 * size_t(count));
    for (kq_tgeomvertex& v : corners) {
        v.x = place(random);
        v.y = place(random);
        v.z = place(random);
    }
    return corners;
}

// A vertex list preceded by a vertex already in the list the builder appends to.
Corners withsentinel(const Corners& list)
{
    kq_tgeomvertex sentinel{};
    sentinel.faceindex = -7;
    Corners out{sentinel};
    out.insert(out.end(), list.begin(), list.end());
    return out;
}

void expectsame(const Corners& got, const Corners& expected, const char* what)
{
    ASSERT_EQ(got.size(), expected.size()) << what;
    for (size_t k = 0; k < got.size(); ++k)
        ASSERT_EQ(std::memcmp(&got[k], &expected[k], sizeof(kq_tgeomvertex)), 0) << what << " vertex " << k;
}

// Builds the lists one after another with one builder and compares each with the plain form.
void expectlikeplain(float welding, const std::vector<Corners>& lists, bool movelone)
{
    kq_tgeomstripbuilder builder{};
    kq_geom_stripbuilderstart(&builder, welding);
    for (const Corners& corners : lists) {
        Corners triangles = withsentinel({}), strips = withsentinel({});
        for (size_t k = 0; k < corners.size(); k += 3)
            kq_geom_stripbuilderadd(&builder, corners[k], corners[k + 1], corners[k + 2]);
        kq_geom_stripbuilderflush(&builder, &triangles, &strips, movelone);
        const kq_reference_geomstrips plain = kq_reference_geomstripify(corners, welding, movelone);
        expectsame(triangles, withsentinel(plain.triangles), "triangles");
        expectsame(strips, withsentinel(plain.strips), "strips");
    }
}

TEST(GeomStrip, BuildsTheStripsOfThePlainForm)
{
    std::mt19937 random(80);
    std::uniform_int_distribution<int> side(1, 7);
    const struct Case {
        float welding, jitter;
    } cases[] = {{0, 0}, {0.25f, 0}, {0.25f, 0.1f}, {1, 0}, {1, 0.3f}, {1, 0.6f}, {3, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "welding " << c.welding << " jitter " << c.jitter);
        for (int trial = 0; trial < 8; ++trial) {
            const std::vector<Corners> lists = {randomgrid(random, side(random), c.jitter),
                                                randomgrid(random, side(random), c.jitter)};
            expectlikeplain(c.welding, lists, trial % 2 == 0);
        }
    }
}

// Past a crowd of matching corners the builder scans its strips instead of its indexes, and still
// takes the same strips.
TEST(GeomStrip, CrowdedCornersGiveTheStripsOfThePlainForm)
{
    std::mt19937 random(81);
    expectlikeplain(64, {randomcloud(random, 240), randomcloud(random, 20)}, true);
    expectlikeplain(0.5f, {randomcloud(random, 240)}, false);
}

} // namespace
