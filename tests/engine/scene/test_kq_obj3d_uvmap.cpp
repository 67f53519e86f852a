// Texture coordinates from an object's geometry: planar per face, over the object's box, and from
// the point normals.
#include <vector>

#include <gtest/gtest.h>

#include "tests/engine/scene/kq_obj3d_fixture.h"

namespace {

struct KqCoord {
    float u, v;
    bool operator==(const KqCoord&) const = default;
};

void PrintTo(const KqCoord& c, std::ostream* out) { *out << "(" << c.u << ", " << c.v << ")"; }

class KqObj3dUvmap : public KqObj3dTest {
protected:
    // An object of one face whose corners are these points, in order.
    kq_tobj3d* face(const std::vector<KqPoint>& corners)
    {
        kq_tobj3d* o = object({});
        std::vector<int> indices;
        for (const KqPoint& p : corners) {
            indices.push_back(o->nbpoint);
            kq_obj3d_insertpoint(o, p.x, p.y, p.z);
        }
        polygon(o, indices);
        return o;
    }

    static std::vector<KqCoord> coords(kq_tobj3d* o, int f, int channel)
    {
        std::vector<KqCoord> all(kq_obj3d_getnbpointface(o, f));
        for (int k = 0; k < static_cast<int>(all.size()); ++k)
            kq_obj3d_getpointfacecoordmap(o, f, channel, k, &all[k].u, &all[k].v);
        return all;
    }

    // Every coordinate of every channel set to a mark that no mapping writes.
    static void mark(kq_tobj3d* o)
    {
        for (int p = 0; p < o->nbpointface; ++p)
            for (int c = 0; c < KQ_OBJ3D_NBCHANNEL; ++c) o->pointface[p].u[c] = o->pointface[p].v[c] = -99.0f;
    }
};

TEST_F(KqObj3dUvmap, FaceMappingStartsFromCornerZerosTexelAndKeepsFacesOffTheEdges)
{
    struct tcase {
        const char* what;
        std::vector<KqPoint> corners;
        std::vector<KqCoord> expected;
    };
    const std::vector<tcase> cases = {
        // u from x, v from y; 259.5 lies past the centre just over an edge and comes back by one.
        {"z-facing quad", {{250, 0, 10}, {260, 0, 10}, {260, 10, 10}, {250, 10, 10}},
         {{249.5f, -0.5f}, {258.5f, -0.5f}, {258.5f, 9.5f}, {249.5f, 9.5f}}},
        {"corner 0 at x = 300", {{300, 0, 0}, {310, 0, 0}, {300, 10, 0}}, {{43.5f, -0.5f}, {53.5f, -0.5f}, {43.5f, 9.5f}}},
        // Below the centre just under an edge goes forward by one, past it back by one.
        {"both edges", {{260, 0, 0}, {251, 0, 0}, {260, 10, 0}}, {{2.5f, -0.5f}, {-4.5f, -0.5f}, {2.5f, 9.5f}}},
        // u from z, v from y.
        {"x-facing", {{5, 100, 100}, {5, 110, 100}, {5, 100, 110}}, {{99.5f, 99.5f}, {99.5f, 109.5f}, {109.5f, 99.5f}}},
        // u from x, v from z.
        {"y-facing", {{100, 5, 100}, {100, 5, 110}, {110, 5, 100}}, {{99.5f, 99.5f}, {99.5f, 109.5f}, {109.5f, 99.5f}}},
    };
    for (const tcase& c : cases) {
        kq_tobj3d* o = face(c.corners);
        kq_obj3d_facemap(o, 1);
        EXPECT_EQ(coords(o, 0, 1), c.expected) << c.what;
    }
}

TEST_F(KqObj3dUvmap, AChannelOutsideZeroToThreeMapsAllFour)
{
    for (int channel : {-1, 7, -5, 2}) {
        kq_tobj3d* o = face({{300, 0, 0}, {310, 0, 0}, {300, 10, 0}});
        mark(o);
        kq_obj3d_facemap(o, channel);
        for (int c = 0; c < KQ_OBJ3D_NBCHANNEL; ++c) {
            const bool mapped = channel == 2 ? c == 2 : true;
            const KqCoord expected = mapped ? KqCoord{43.5f, -0.5f} : KqCoord{-99.0f, -99.0f};
            EXPECT_EQ(coords(o, 0, c)[0], expected) << channel << " " << c;
        }
    }
    kq_obj3d_facemap(nullptr, 0);
}

TEST_F(KqObj3dUvmap, CubeMappingSpansTheBoxOnEachFacesPlane)
{
    // x from -10 to 10 around a pivot at 100; y 0 to 4; z 0 to 2.
    kq_tobj3d* o = object({{-10, 0, 0}, {10, 0, 0}, {10, 4, 0}, {-10, 0, 2}, {10, 0, 2}},
                          {{0, 1, 2}, {0, 3, 4}});
    kq_obj3d_setpos(o, 100, 0, 0);
    kq_obj3d_cubemap(o, 0);
    EXPECT_EQ(coords(o, 0, 0), (std::vector<KqCoord>{{0, 0}, {255, 0}, {255, 255}})) << "z-facing: x and y";
    EXPECT_EQ(coords(o, 1, 0), (std::vector<KqCoord>{{0, 0}, {0, 255}, {255, 255}})) << "y-facing: x and z";
}

TEST_F(KqObj3dUvmap, CubeMappingWritesZeroOnAnAxisWithoutExtent)
{
    // Flat in z; the collinear face has no normal and takes z for u.
    kq_tobj3d* o = object({{0, 0, 0}, {4, 0, 0}, {0, 8, 0}, {2, 4, 0}}, {{0, 1, 2}, {2, 3, 2}});
    mark(o);
    kq_obj3d_cubemap(o, 3);
    EXPECT_EQ(coords(o, 1, 3), (std::vector<KqCoord>{{0, 255}, {0, 127.5f}, {0, 255}}));
}

TEST_F(KqObj3dUvmap, SphereMappingReadsTheNormalsAndLeavesThemAsTheyWere)
{
    kq_tobj3d* o = object({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    kq_obj3d_makenormpts(o);
    const KqPoint normals[] = {{0, 0, 1}, {1, 0, 0}, {0, -1, 0}};
    for (int i = 0; i < 3; ++i) kq_obj3d_setnormalsrc(o, i, normals[i].x, normals[i].y, normals[i].z);
    kq_obj3d_spheremap(o, -1);
    EXPECT_EQ(coords(o, 0, 3), (std::vector<KqCoord>{{128, 128}, {255, 128}, {128, 1}}));
    expect_point(normal(o, 1), {1, 0, 0});

    // Without normals: built for the mapping (the face faces +z) and dropped again.
    kq_tobj3d* bare = object({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    kq_obj3d_insertmorphanim(bare, 0);
    kq_obj3d_spheremap(bare, 0);
    EXPECT_EQ(coords(bare, 0, 0), (std::vector<KqCoord>{{128, 128}, {128, 128}, {128, 128}}));
    EXPECT_EQ(bare->nbnormal, 0);
    EXPECT_EQ(bare->normalsrc, nullptr);
    EXPECT_EQ(bare->nbmorphnormal, 0);
    EXPECT_EQ(bare->morphnormal, nullptr);
}

}  // namespace
