// Box and sphere objects made from staged polygons, and a scene's bounding box and sphere.
#include <array>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/kq_math.h"
#include "engine/script/kq_zad.h"
#include "tests/engine/scene/kq_scn3d_edit_fixture.h"
#include "tests/support/kq_printed.h"
#include "tests/support/kq_zadasm.h"

namespace {

using KqScn3dShape = KqScn3dEditTest;

using Box = std::array<float, 6>;  // min x, max x, min y, max y, min z, max z

// Presets the six bounds to 99, so a bound the engine leaves unwritten shows as 99. The
// zero-bounds test relies on this: it passes only if zeros are really stored.
Box boxof(kq_tscn3d* scene)
{
    Box b;
    b.fill(99);
    kq_scn3d_calculatebox(scene, &b[0], &b[1], &b[2], &b[3], &b[4], &b[5]);
    return b;
}

// Centre x, y, z, then the radius, preset to 99 for the same reason as in boxof.
std::array<float, 4> sphereof(kq_tscn3d* scene)
{
    std::array<float, 4> s;
    s.fill(99);
    kq_scn3d_calculatesphere(scene, &s[0], &s[1], &s[2], &s[3]);
    return s;
}

TEST_F(KqScn3dShape, ABoxHasItsCornersInFaceOrderAndOneChannel)
{
    addmaterial("crate");
    kq_scn3d_createbox(scene, "box", 0, KQ_RENDER_GOURMAP, 200, 10, 20, 30, 10, 0, 0, 1, 2, 3);
    ASSERT_EQ(scene->nbobj3d, 1);
    kq_tobj3d* box = obj(0);
    EXPECT_STREQ(box->name, "box");
    // Six faces of four corners stage 24 corners, which share 8 points once equal positions are
    // merged.
    EXPECT_EQ(box->nbpoint, 8) << "welded";
    ASSERT_EQ(box->nbface, 6);
    // +z, -z, +y, -y, +x, -x, each corner a sign of the half sizes.
    const int signs[6][4][3] = {
        {{1, 1, 1}, {-1, 1, 1}, {-1, -1, 1}, {1, -1, 1}},     {{1, 1, -1}, {1, -1, -1}, {-1, -1, -1}, {-1, 1, -1}},
        {{1, 1, 1}, {1, 1, -1}, {-1, 1, -1}, {-1, 1, 1}},     {{1, -1, 1}, {-1, -1, 1}, {-1, -1, -1}, {1, -1, -1}},
        {{1, 1, 1}, {1, -1, 1}, {1, -1, -1}, {1, 1, -1}},     {{-1, 1, 1}, {-1, 1, -1}, {-1, -1, -1}, {-1, -1, 1}},
    };
    for (int f = 0; f < 6; ++f) {
        const kq_tobj3dface& face = box->face[f];
        ASSERT_EQ(face.nbpointface, 4) << f;
        for (int k = 0; k < 4; ++k) {
            float x, y, z;
            kq_obj3d_getpointface(box, f, k, &x, &y, &z);
            // The centre (10, 0, 0) is added to the signed half sizes 1, 2 and 3, so face 0 starts
            // at (11, 2, 3). These small whole numbers are exact in a float, so the comparison
            // needs no tolerance.
            EXPECT_EQ(std::make_tuple(x, y, z),
                      std::make_tuple(10.0f + signs[f][k][0], 2.0f * signs[f][k][1], 3.0f * signs[f][k][2]))
                << "face " << f << " corner " << k;
        }
        EXPECT_EQ(std::make_tuple(int(face.nbchannel), int(face.effectchannel), int(face.smoothinggroup), face.flags),
                  std::make_tuple(1, 3, 1, 0u));
        EXPECT_EQ(std::make_tuple(face.material[0], int(face.render[0]), int(face.color[0][0]), int(face.color[0][1]),
                                  int(face.color[0][2]), int(face.color[0][3])),
                  std::make_tuple(0, int(KQ_RENDER_GOURMAP), 200, 10, 20, 30));
        // Channels past the first must hold zeros, not leftovers, although nbchannel is 1.
        for (int c = 1; c < 4; ++c) {
            EXPECT_EQ(std::make_tuple(face.material[c], int(face.render[c])), std::make_tuple(0, 0)) << c;
            for (int k = 0; k < 4; ++k) EXPECT_EQ(face.color[c][k], 0) << c;
        }
    }
    EXPECT_EQ(boxof(scene), (Box{9, 11, -2, 2, -3, 3}));
    const std::array<float, 4> sphere = sphereof(scene);
    EXPECT_EQ(std::make_tuple(sphere[0], sphere[1], sphere[2]), std::make_tuple(10.0f, 0.0f, 0.0f));
    // The radius is half the diagonal of the bounding box: sides 2, 4 and 6 give 4 + 16 + 36 = 56,
    // and half its root is about 3.74.
    EXPECT_FLOAT_EQ(sphere[3], 0.5f * std::sqrt(56.0f));
}

TEST_F(KqScn3dShape, ASphereOfTwoSegmentsIsBuiltWithThree)
{
    addmaterial("ball");
    const float r = 5;
    kq_scn3d_createsphere(scene, "ball", 2, 0, KQ_RENDER_GOUR, 255, 1, 2, 3, 0, 4, 0, r);
    kq_tobj3d* ball = obj(0);
    std::vector<int> corners;
    for (int f = 0; f < ball->nbface; ++f) corners.push_back(ball->face[f].nbpointface);
    // Three bands of three faces: triangles at the +y cap, quads in the middle, triangles at the
    // -y cap. Nine faces, not four, show that the 2 asked for was raised to 3.
    EXPECT_EQ(corners, (std::vector<int>{3, 3, 3, 4, 4, 4, 3, 3, 3}));
    // 9 + 12 + 9 corners, a point of its own for each.
    EXPECT_EQ(ball->nbpoint, 30) << "not welded";
    for (int p = 0; p < ball->nbpoint; ++p) {
        const kq_tobj3dpoint& q = ball->pointsrc[p];
        // The points are relative to the object's position, so the centre's y of 4 doesn't enter
        // the distance.
        EXPECT_NEAR(std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z), r, 1e-3f) << p;
    }
    // The first triangle: P(0, 1), P(-1, 1) with the longitude of -1 masked to a turn, the +y pole.
    const int west = -8192 / 3 & 8191, latitude = 4096 / 3;
    const float sinlat = kq_eng3d_fsin[latitude];
    float x, y, z;
    kq_obj3d_getpointface(ball, 0, 1, &x, &y, &z);
    // Compared exactly, so the grouping counts: cosine times sine first, then the radius. Another
    // order of the products may round differently.
    EXPECT_EQ(std::make_tuple(x, y, z), std::make_tuple(r * (kq_eng3d_fcos[west] * sinlat), 4 + r * kq_eng3d_fcos[latitude],
                                                        r * (kq_eng3d_fsin[west] * sinlat)));
    kq_obj3d_getpointface(ball, 0, 2, &x, &y, &z);
    EXPECT_EQ(std::make_tuple(x, y, z), std::make_tuple(0.0f, 4 + r, 0.0f));
    kq_obj3d_getpointface(ball, 8, 2, &x, &y, &z);
    EXPECT_NEAR(y, 4 - r, 1e-3f) << "the cap ends at the -y pole";
}

TEST_F(KqScn3dShape, HiddenObjectsAndNoSceneGiveZeroBounds)
{
    // The box would span 4 to 6 on each axis, so zero bounds mean that the hidden object was left
    // out.
    addmaterial("m");
    kq_scn3d_createbox(scene, "hidden", 0, KQ_RENDER_FLAT, 0, 0, 0, 0, 5, 5, 5, 1, 1, 1);
    kq_obj3d_hide(obj(0));
    for (kq_tscn3d* target : {scene, static_cast<kq_tscn3d*>(nullptr)}) {
        EXPECT_EQ(boxof(target), Box{});
        EXPECT_EQ(sphereof(target), (std::array<float, 4>{}));
    }
    // With no scene to inspect afterwards, the check is that both calls return.
    kq_scn3d_createbox(nullptr, "none", 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1);
    kq_scn3d_createsphere(nullptr, "none", 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1);
}

TEST_F(KqScn3dShape, ScriptsGiveTheShapesFloatsBeforeInts)
{
    use([] { kq_zad_install(); },
        [] {
            kq_zad_freeall();
            kq_zad_uninstall();
        });
    addmaterial("m");
    // In the script calls the position and sizes come first, then the whole numbers: 0 is the
    // material, 19 the render mode and 128,1,2,3 the colour. For the ball, h is the radius and the
    // 4 after it the segment count. The box call passes a for five of its results and b for the
    // largest x, so b alone is worth reading afterwards.
    kq_tgel* gel = kq_zadasm_loadwith(R"(class main
dim s,void
dim x,float
dim h,float
dim a,float
dim b,float
label make
  callcfunction kq_scn3d_createbox,s,"box",x,a,a,h,h,h,0,19,128,1,2,3
  callcfunction kq_scn3d_createsphere,s,"ball",a,a,a,h,4,0,7,255,0,0,0
  callcfunction kq_scn3d_calculatebox,s,a,b,a,a,a,a
  ret
)",
                                      kq_scn3d_ginstall);
    kq_zadasm_variable("main::s")->value.p = reinterpret_cast<kq_ptrint>(scene);
    kq_zadasm_variable("main::x")->value.f = 20.0f;
    kq_zadasm_variable("main::h")->value.f = 2.0f;
    EXPECT_EQ(kq_printed([&] { kq_zad_execute(gel, kq_zadasm_label(gel, "make"), 0, 0.0f, 0); }).find("Error"),
              std::string::npos);
    ASSERT_EQ(scene->nbobj3d, 2);
    EXPECT_EQ(obj(0)->posx, 20.0f);
    // 19 and 128 differ from the other arguments, so a shifted argument would show here.
    EXPECT_EQ(std::make_tuple(int(obj(0)->face[0].render[0]), int(obj(0)->face[0].color[0][0])), std::make_tuple(19, 128));
    // Four bands of four faces, the same pattern as the nine faces of three segments.
    EXPECT_EQ(obj(1)->nbface, 16) << "four segments";
    EXPECT_EQ(int(obj(1)->face[0].render[0]), 7);
    // The box reaches x = 20 + 2, the ball at the origin no further than 2.
    EXPECT_EQ(kq_zadasm_variable("main::b")->value.f, 22.0f);
}

} // namespace
