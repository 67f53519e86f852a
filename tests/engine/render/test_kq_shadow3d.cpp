// The shadow settings and the plane shadows on the recording back end: the polygons staged for
// each caster face compared exactly, the cases that draw nothing, the texture axes and origins,
// the profiler's counts and the script names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/script/kq_zad.h"
#include "tests/engine/render/kq_shadow3d_fixture.h"
#include "tests/support/kq_bindingcheck.h"
#include "tests/support/kq_printed.h"
#include "tests/support/kq_zadasm.h"

namespace {

// Wide enough for the distances in these tests, which reach a few hundred units. The cases about
// the range pass a shorter one.
constexpr float kRange = 1000;

class ShadowPlane : public ShadowTest {
protected:
    // A square of side 20 at z = 50 facing the light at the origin.
    int wallcaster(const char* name = "caster")
    {
        // The corner order decides which way the face looks. This order turns it toward the light
        // at z = 0; swapping two corners of a triangle, as later tests do, turns it away.
        const int c = addobject(name);
        addface(c, {{-10, -10, 50}, {-10, 10, 50}, {10, 10, 50}, {10, -10, 50}});
        return c;
    }

    // The caster's shadow on the wall z = 100 (normal toward the light) from the light at the
    // origin, seen from the origin.
    std::vector<ShadowFace> onwall(int caster, float light = 0)
    {
        // The arguments run in groups: camera position and matrix, caster index and scene, a point
        // on the plane, its normal, the light and its range. A corner P moves along the ray from
        // the light L to L + t(P - L). With the light at z = 0 and the caster at z = 50, t = 100 /
        // 50 = 2, so the square of side 20 casts one of side 40.
        return drawn([&] {
            kq_shadow3d_projectplanesrc(0, 0, 0, &identity, caster, scene, 0, 0, 100, 0, 0, -1, 0, 0, light, kRange);
        });
    }

    static std::vector<float> positions(const ShadowFace& face)
    {
        // Flattened in staged order, so comparing with a literal list checks the order of the
        // corners as well as their places. The values are in camera space, which equals world
        // space only for a camera at the origin with the identity matrix.
        std::vector<float> p;
        for (const Drawn& d : face.vertex) p.insert(p.end(), {d.x, d.y, d.z});
        return p;
    }

    static std::vector<float> coordinates(const ShadowFace& face)
    {
        std::vector<float> uv;
        for (const Drawn& d : face.vertex) uv.insert(uv.end(), {d.u, d.v});
        return uv;
    }
};

TEST_F(ShadowPlane, SettingsKeepTheirBoundsClampTheColourAndStoreTheRest)
{
    const struct {
        float given, kept;
    } precision[] = {{3, 3}, {-0.5f, 3}, {32768, 3}, {NAN, 3}, {0, 0}, {32767.5f, 32767.5f}};
    // The order of the rows matters. The first stores 3, and each refused value must then leave
    // that 3 in place. The accepted range includes 0 and stops short of 32768; NaN is refused too.
    for (const auto& p : precision) {
        kq_shadow3d_setprecision(p.given);
        EXPECT_EQ(ptr_tshadow3d->precision, p.kept) << p.given;
    }
    // The order is alpha, red, green, blue. Each is clamped to 0..255, so 300 becomes 255 and -5
    // becomes 0.
    kq_shadow3d_setcolor(300, -5, 128, 255);
    EXPECT_EQ((std::vector<int>{ptr_tshadow3d->alpha, ptr_tshadow3d->red, ptr_tshadow3d->green, ptr_tshadow3d->blue}),
              (std::vector<int>{255, 0, 128, 255}));
    // These three are stored as given, with no check against loaded materials or known modes. The
    // values with the top bit set also show that nothing is lost to a signed type.
    kq_shadow3d_setmaterial(0xFFFFFFF0u);
    kq_shadow3d_setrender(40);
    kq_shadow3d_setcollisionid(0x80000005u);
    EXPECT_EQ(ptr_tshadow3d->material, 0xFFFFFFF0u);
    EXPECT_EQ(ptr_tshadow3d->render, 40u);
    EXPECT_EQ(ptr_tshadow3d->collisionid, 0x80000005u);
}

TEST_F(ShadowPlane, ALitFaceIsDrawnAsSeenFromTheLightOnThePlaneLiftedByThePrecision)
{
    const int c = wallcaster();
    kq_shadow3d_setprecision(0.5f);
    kq_shadow3d_setcolor(200, 10, 20, 30);
    kq_shadow3d_setmaterial(2);
    kq_shadow3d_setrender(KQ_RENDER_FLATTRANS);
    const auto faces = onwall(c);
    ASSERT_EQ(faces.size(), 1u);
    // Corners double (t = 2), then move 0.5 along the normal toward the light, from z = 100 to
    // 99.5. The lift comes after the projection: projecting straight onto a plane at 99.5 would
    // give 19.9 instead of 20.
    EXPECT_EQ(positions(faces[0]),
              (std::vector<float>{-20, -20, 99.5f, -20, 20, 99.5f, 20, 20, 99.5f, 20, -20, 99.5f}));
    // The first corner sets the origin: -20 - (-20 & 255) = -256 on both axes (x and y).
    EXPECT_EQ(coordinates(faces[0]), (std::vector<float>{236, 236, 236, 276, 276, 276, 276, 236}));
    EXPECT_EQ(faces[0].material, &loaded[2]);
    EXPECT_EQ(faces[0].alpha, 200);
    EXPECT_EQ(faces[0].render, KQ_RENDER_FLATTRANS);
    for (const Drawn& d : faces[0].vertex) EXPECT_EQ((std::vector<float>{d.r, d.g, d.b}), (std::vector<float>{10, 20, 30}));
    EXPECT_EQ(ptr_trenderdirect->shader[0].material, 2) << "the shader stays set";
}

TEST_F(ShadowPlane, DegenerateSettingsDrawNothing)
{
    const int c = wallcaster();
    const struct {
        const char* what;
        float normalz, light, range, planez;
    } cases[] = {
        {"zero normal", 0, 0, kRange, 100},
        {"light at the caster's centre", -1, 50, kRange, 100},
        {"plane through the caster's centre (t = 1)", -1, 0, kRange, 50},
        {"plane before the caster", -1, 0, kRange, 30},
        {"caster beyond the light's range", -1, 0, 30, 20},
        {"plane point beyond the light's range", -1, 0, 100, 100},
    };
    // With the caster's centre at z = 50, t is (planez - light) / (50 - light) and must exceed 1:
    // a plane at 50 gives 1 and one at 30 gives 0.6. A zero normal gives no plane to meet, and a
    // light at the centre gives no direction. In the last row the plane point is exactly 100 away
    // with a range of 100, so a distance equal to the range already counts as outside.
    for (const auto& k : cases) {
        const auto faces = drawn([&] {
            kq_shadow3d_projectplanesrc(0, 0, 0, &identity, c, scene, 0, 0, k.planez, 0, 0, k.normalz, 0, 0, k.light,
                                        k.range);
        });
        EXPECT_TRUE(faces.empty()) << k.what;
    }
    // The same caster does draw with ordinary settings, so the empty results above come from the
    // settings and not from the caster.
    EXPECT_EQ(onwall(c).size(), 1u);
}

TEST_F(ShadowPlane, AGroundNormalOfAnyLengthMapsAlongXAndZ)
{
    const int c = addobject("caster");
    // This order makes the face look up, toward the light at y = 100. The plane is y = 0, so t =
    // 100 / 50 = 2 again and the corners land at 20 on x and z.
    addface(c, {{-10, 50, -10}, {-10, 50, 10}, {10, 50, 10}, {10, 50, -10}});
    auto onground = [&](float normaly) {
        return drawn([&] {
            kq_shadow3d_projectplanesrc(0, 200, 0, &down, c, scene, 0, 0, 0, 0, normaly, 0, 0, 100, 0, kRange);
        });
    };
    const auto unit = onground(1);
    ASSERT_EQ(unit.size(), 1u);
    // Camera space (x, z, 200 - y) of the corners (-20, 0, -20), (-20, 0, 20), (20, 0, 20), (20, 0, -20).
    EXPECT_EQ(positions(unit[0]), (std::vector<float>{-20, -20, 200, -20, 20, 200, 20, 20, 200, 20, -20, 200}));
    // A coordinate is the world position less the origin: -20 + 256 = 236 and 20 + 256 = 276. The
    // normal lies along y, so u follows x and v follows z.
    EXPECT_EQ(coordinates(unit[0]), (std::vector<float>{236, 236, 236, 276, 276, 276, 276, 236}));
    const auto twice = onground(2);
    ASSERT_EQ(twice.size(), 1u);
    // Exact equality means the length of the normal must not leak into positions, colours or
    // coordinates.
    EXPECT_EQ(twice[0].vertex, unit[0].vertex);
}

TEST_F(ShadowPlane, TheMappingAxesAreThoseThePlaneLiesMostAcross)
{
    const int c = wallcaster();
    // The axis where the normal is strictly largest is left out of the mapping. In the tie neither
    // x nor z is larger than the other, and the mapping falls to x and z, the same pair as for the
    // ground. The member pointers name the coordinate that u and v should follow.
    const struct {
        const char* what;
        float nx, nz;
        float kq_tobj3dpoint::*u;
        float kq_tobj3dpoint::*v;
    } cases[] = {
        {"wall (0, 0, -1): x and y", 0, -1, &kq_tobj3dpoint::x, &kq_tobj3dpoint::y},
        {"tie (-1, 0, -1): x and z", -1, -1, &kq_tobj3dpoint::x, &kq_tobj3dpoint::z},
        {"side (-1, 0, -0.5): z and y", -1, -0.5f, &kq_tobj3dpoint::z, &kq_tobj3dpoint::y},
    };
    for (const auto& k : cases) {
        const auto faces = drawn([&] {
            kq_shadow3d_projectplanesrc(0, 0, 0, &identity, c, scene, 0, 0, 100, k.nx, 0, k.nz, 0, 0, 0, kRange);
        });
        ASSERT_EQ(faces.size(), 1u) << k.what;
        const Drawn& first = faces[0].vertex[0];
        const kq_tobj3dpoint p0{first.x, first.y, first.z};
        for (const Drawn& d : faces[0].vertex) {
            const kq_tobj3dpoint p{d.x, d.y, d.z};
            // Only differences from the first corner are compared, which cancels the texture
            // origin and leaves the choice of axis and the scale of one texture unit per world
            // unit. The tolerance is for the slanted planes, whose points are not exact in floats.
            EXPECT_NEAR(d.u - first.u, p.*k.u - p0.*k.u, 1e-3) << k.what;
            EXPECT_NEAR(d.v - first.v, p.*k.v - p0.*k.v, 1e-3) << k.what;
        }
    }
}

TEST_F(ShadowPlane, TheFirstCornerLandsInTheFirstTextureRepeat)
{
    // The fraction is cut toward zero before the mask: 300.5 gives 300 & 255 = 44, and -3.7 gives
    // -3 & 255 = 253, where rounding down would give 252. The origin is the corner less that
    // value, so u comes out whole, and 256 wraps to 0.
    const struct {
        float x, u;
    } cases[] = {{300.5f, 44}, {-3.7f, 253}, {0, 0}, {256, 0}};
    for (const auto& k : cases) {
        const int c = addobject("corner on the plane");
        // Corner 0 lies on the wall (t = 1) and projects onto itself; light and camera face it.
        addface(c, {{k.x, 0, 100}, {k.x - 30, -10, 60}, {k.x - 30, 10, 60}});
        // Light and camera move along x with the corner, so its camera x is 0 while u still
        // depends on its world x. Coordinates are therefore taken before the change to camera
        // space.
        const auto faces = drawn([&] {
            kq_shadow3d_projectplanesrc(k.x, 0, 0, &identity, c, scene, 0, 0, 100, 0, 0, -1, k.x, 0, 0, kRange);
        });
        ASSERT_EQ(faces.size(), 1u) << k.x;
        EXPECT_EQ(faces[0].vertex[0].x, 0) << "the corner itself, seen from the camera above it";
        EXPECT_EQ(faces[0].vertex[0].z, 100);
        EXPECT_FLOAT_EQ(faces[0].vertex[0].u, k.u) << k.x;
        EXPECT_EQ(faces[0].vertex[0].v, 0);
    }
}

TEST_F(ShadowPlane, CornersBeyondThePlaneAreDroppedAndOneOnItIsKept)
{
    const int c = addobject("caster");
    // Corner 0 beyond the wall; corner 3 on it.
    addface(c, {{0, -40, 120}, {-10, -10, 50}, {-10, 10, 50}, {20, 0, 100}});
    // Corner 0 at z = 120 has t = 100 / 120, below 1, and is dropped; corner 3 at z = 100 has t =
    // 1 and stays where it is. The limit is looser for a corner than for the caster's centre,
    // where t = 1 draws nothing. The three corners left still form a polygon.
    const auto faces = onwall(c);
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_EQ(positions(faces[0]), (std::vector<float>{-20, -20, 100, -20, 20, 100, 20, 0, 100}));
    // The first face drawn lost corner 0: its first kept corner gave the origin (-256, -256).
    EXPECT_EQ(coordinates(faces[0]), (std::vector<float>{236, 236, 236, 276, 276, 256}));
}

TEST_F(ShadowPlane, AFaceThatLosesCornerZeroKeepsThePreviousFacesOrigin)
{
    const int c = addobject("caster");
    addface(c, {{-10, -10, 50}, {-10, 10, 50}, {10, 10, 50}});
    addface(c, {{0, 40, 120}, {30, -10, 50}, {30, 10, 50}, {40, 0, 50}});
    auto faces = onwall(c);
    ASSERT_EQ(faces.size(), 2u);
    // The polygons may come back in either order, so they are told apart by side: the first face
    // starts at x = -20, the second at x = 60. The expected coordinates do rely on the first face
    // being projected first, since it sets the origin that the second inherits.
    if (faces[0].vertex[0].x > 0) std::swap(faces[0], faces[1]);
    // The second face's corners (60, -20), (60, 20), (80, 0) mapped from the first's origin
    // (-256, -256), not from their own (0, -256).
    EXPECT_EQ(coordinates(faces[1]), (std::vector<float>{316, 236, 316, 276, 336, 256}));
}

TEST_F(ShadowPlane, BlendedFacesAreNeitherCountedNorDrawnAndMarkedFacesAreDrawnTurnedAway)
{
    const int c = addobject("caster");
    const std::vector<kq_tobj3dpoint> facing = {{-10, -10, 50}, {-10, 10, 50}, {10, 10, 50}};
    // The last two corners are swapped to turn the face from the light. Its depth of 60 gives t =
    // 100 / 60, so its shadow cannot be mistaken for that of the face at 50, where t = 2.
    const std::vector<kq_tobj3dpoint> away = {{-10, -10, 60}, {10, 10, 60}, {-10, 10, 60}};
    addface(c, facing);
    addface(c, away);
    addface(c, away, KQ_OBJ3DFACE_DOUBLESIDED);
    addface(c, facing, KQ_OBJ3DFACE_BLENDED);
    const auto front = onwall(c);
    // Four examined and drawn faces: three examined (the blended one is not), two of them drawn.
    EXPECT_EQ(shadowprimitives(), 3 + 2);
    ASSERT_EQ(front.size(), 1u) << "the turned-away face's polygon is seen from behind";
    // The second corner at y = 10 doubles to 20, which identifies the face at z = 50; a shadow of
    // the faces at 60 would show about 16.7.
    EXPECT_EQ(front[0].vertex[1].y, 20);
    // A half turn about y: x and z change sign, so a camera at z = 200 looks back at the wall.
    // That is why the expected x below is negative although the corner's world x is positive.
    const kq_teng3dmatrix behind = {{-1, 0, 0, 0, 1, 0, 0, 0, -1}};
    const auto back = drawn([&] {
        kq_shadow3d_projectplanesrc(0, 0, 200, &behind, c, scene, 0, 0, 100, 0, 0, -1, 0, 0, 0, kRange);
    });
    ASSERT_EQ(back.size(), 1u) << "seen from behind the wall, only the marked face shows";
    EXPECT_FLOAT_EQ(back[0].vertex[1].x, -10 * 100.0f / 60);
}

TEST_F(ShadowPlane, EveryLitFaceOfALargeCasterIsDrawnOnce)
{
    // More faces than are tested at a time, turned to the light and away in turn, each facing one
    // moved along x by its own step: each lit face's shadow once, at twice its place.
    const int c = addobject("caster");
    std::vector<float> expected;
    // Even faces look at the light and odd ones have two corners swapped. The distinct x of each
    // face makes a lost or repeated shadow show up as a wrong entry in the list.
    for (int i = 0; i < 600; ++i) {
        const float x = -10.0f + 0.05f * static_cast<float>(i);
        if (i % 2 == 0) {
            addface(c, {{x, -10, 50}, {x, 10, 50}, {x + 20, 10, 50}});
            expected.push_back(2.0f * x);
        } else {
            addface(c, {{x, -10, 50}, {x + 20, 10, 50}, {x, 10, 50}});
        }
    }
    std::vector<float> firstx;
    for (const ShadowFace& face : onwall(c)) firstx.push_back(face.vertex.at(0).x);
    // Only the result needs sorting, because x rises with i and the expected list is already in
    // order. Exact comparison works since t is 2 and doubling a float loses nothing.
    std::sort(firstx.begin(), firstx.end());
    EXPECT_EQ(firstx, expected);
    // The profiler adds faces examined and faces drawn: all 600 are examined and the 300 lit ones
    // drawn.
    EXPECT_EQ(shadowprimitives(), 600 + 300);
}

TEST_F(ShadowPlane, SrcCastsAHiddenObjectAndDstSkipsIt)
{
    const int c = wallcaster();
    // The dst form reads the transformed points, so they must exist before it is called; the src
    // form works from the object's own points.
    maketransformed(c);
    kq_obj3d_hide(obj(c));
    EXPECT_EQ(onwall(c).size(), 1u);
    auto dst = [&] {
        return drawn([&] {
            kq_shadow3d_projectplanedst(0, 0, 0, &identity, scene, 0, 0, 100, 0, 0, -1, 0, 0, 0, kRange);
        });
    };
    // The transformed points are already in place here, so hiding is what keeps the shadow away.
    // Unhiding alone brings it back below.
    EXPECT_TRUE(dst().empty());
    kq_obj3d_unhide(obj(c));
    const auto faces = dst();
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_EQ(faces[0].vertex, onwall(c)[0].vertex) << "untransformed, both forms agree";
}

TEST_F(ShadowPlane, DstReadsTheTransformedPointsAndPosition)
{
    const int c = wallcaster();
    maketransformed(c, {0, 0, -25});
    const auto faces = drawn(
        [&] { kq_shadow3d_projectplanedst(0, 0, 0, &identity, scene, 0, 0, 100, 0, 0, -1, 0, 0, 0, kRange); });
    ASSERT_EQ(faces.size(), 1u);
    // Moved by -25 the square stands at z = 25, so t = 100 / 25 = 4 and its corners land at 40.
    // Reading the original points would give 20.
    EXPECT_EQ(positions(faces[0]), (std::vector<float>{-40, -40, 100, -40, 40, 100, 40, 40, 100, 40, -40, 100}));
}

TEST_F(ShadowPlane, NullArgumentsAStrangerIndexAndStaleTransformedPointsDrawNothing)
{
    const int c = wallcaster();
    maketransformed(c);
    // A marker: material 3 is set on stage 0 before the refused calls. Finding it there afterwards
    // shows that they return before they set a shader of their own.
    kq_render_shader(0, 3, 1, 1, 1, 1, KQ_RENDER_FLAT);
    const std::vector<ShadowFace> none;
    // The scene holds one object, so 1 is the first index past the end. The others try a negative
    // index and one far outside the array.
    for (int index : {-1, 1, 1 << 30})
        EXPECT_EQ(drawn([&] {
                      kq_shadow3d_projectplanesrc(0, 0, 0, &identity, index, scene, 0, 0, 100, 0, 0, -1, 0, 0, 0, kRange);
                  }).size(),
                  0u)
            << index;
    EXPECT_TRUE(drawn([&] {
                    kq_shadow3d_projectplanesrc(0, 0, 0, nullptr, c, scene, 0, 0, 100, 0, 0, -1, 0, 0, 0, kRange);
                    kq_shadow3d_projectplanesrc(0, 0, 0, &identity, c, nullptr, 0, 0, 100, 0, 0, -1, 0, 0, 0, kRange);
                    kq_shadow3d_projectplanedst(0, 0, 0, nullptr, scene, 0, 0, 100, 0, 0, -1, 0, 0, 0, kRange);
                    kq_shadow3d_projectplanedst(0, 0, 0, &identity, nullptr, 0, 0, 100, 0, 0, -1, 0, 0, 0, kRange);
                }).empty());
    EXPECT_EQ(ptr_trenderdirect->shader[0].material, 3) << "nothing was touched";
    // A point added after the transformed arrays were made: they no longer cover every corner.
    kq_obj3d_insertpoint(obj(c), 0, 0, 50);
    EXPECT_TRUE(drawn([&] {
                    kq_shadow3d_projectplanedst(0, 0, 0, &identity, scene, 0, 0, 100, 0, 0, -1, 0, 0, 0, kRange);
                }).empty());
}

// In debug mode a timing begun twice or never ended is an assertion: every projection times itself
// as element 13 and ends it, also when it draws nothing.
TEST_F(ShadowPlane, EveryProjectionTimesItselfAsTheShadowElement)
{
    const int c = wallcaster();
    maketransformed(c);
    kq_sys_setdebugmode(1);
    // The second range of 1 ends well before the caster at z = 50, which takes the projections
    // through their early way out. A return added there without ending the timing would be caught
    // by this pass.
    for (float range : {kRange, 1.0f})
        drawn([&] {
            kq_shadow3d_projectplanesrc(0, 0, 0, &identity, c, scene, 0, 0, 100, 0, 0, -1, 0, 0, 0, range);
            kq_shadow3d_projectplanedst(0, 0, 0, &identity, scene, 0, 0, 100, 0, 0, -1, 0, 0, 0, range);
            kq_shadow3d_projectsrc(0, 0, 0, &identity, c, scene, 0, 0, 0, range);
            kq_shadow3d_projectdst(0, 0, 0, &identity, scene, scene, 0, 0, 0, range);
        });
    // Clearing comes before debug mode is switched off, so a complaint it raised would still reach
    // the console text checked below.
    kq_profile_clear();
    kq_sys_setdebugmode(0);
    EXPECT_EQ(kq_consoletext().find("kq_profile"), std::string::npos) << kq_consoletext();
}

// Adds the script engine to the plane fixture, so a script's shadows can be compared with those of
// direct calls. The base SetUp runs first, and the undoing step frees the loaded scripts before it
// uninstalls the engine.
class ShadowScript : public ShadowPlane {
protected:
    void SetUp() override
    {
        ShadowPlane::SetUp();
        use([] { kq_zad_install(); },
            [] {
                kq_zad_freeall();
                kq_zad_uninstall();
            });
    }
};

TEST_F(ShadowScript, NamesAreRegisteredInTheirOrderWithTheirKinds)
{
    // The order is part of the check, so a new function needs its entry at the matching place.
    // Only getprecision answers a float; getcolor is an int because it hands its four values back
    // through its arguments.
    const std::vector<KqScriptName> names = {
        {"kq_shadow3d_ginstall", KQ_GEL_INT},         {"kq_shadow3d_getprecision", KQ_GEL_FLOAT},
        {"kq_shadow3d_setprecision", KQ_GEL_INT},     {"kq_shadow3d_getcollisionid", KQ_GEL_INT},
        {"kq_shadow3d_setcollisionid", KQ_GEL_INT},   {"kq_shadow3d_getmaterial", KQ_GEL_INT},
        {"kq_shadow3d_setmaterial", KQ_GEL_INT},      {"kq_shadow3d_getrender", KQ_GEL_INT},
        {"kq_shadow3d_setrender", KQ_GEL_INT},        {"kq_shadow3d_getcolor", KQ_GEL_INT},
        {"kq_shadow3d_setcolor", KQ_GEL_INT},         {"kq_shadow3d_projectsrc", KQ_GEL_INT},
        {"kq_shadow3d_projectdst", KQ_GEL_INT},       {"kq_shadow3d_projectplanesrc", KQ_GEL_INT},
        {"kq_shadow3d_projectplanedst", KQ_GEL_INT},
    };
    EXPECT_EQ(kq_unboundnames(kq_shadow3d_ginstall, names), std::vector<std::string>{});
    EXPECT_EQ(kq_registeredorder(kq_shadow3d_ginstall), kq_namesof(names));
}

TEST_F(ShadowScript, ScriptsSetAndReadTheSettingsAndProjectWithANullObjectReported)
{
    // The script names its caster by the literal index 0, so this must be the first object added
    // to the scene.
    const int c = wallcaster();
    // Each label is run on its own. In settings, the refused -0.5 must leave 32767.5 in place, and
    // getprecision comes last so that its answer is still in $f0 afterwards. In nulls, each of the
    // four calls gets exactly one null pointer.
    kq_tgel* gel = kq_zadasm_loadwith(R"(class main
dim matrix,void
dim scene,void
dim none,void
dim a,int
dim r,int
dim g,int
dim b,int
label settings
  callcfunction kq_shadow3d_setprecision,32767.5
  callcfunction kq_shadow3d_setprecision,-0.5
  callcfunction kq_shadow3d_setcolor,300,-5,128,255
  callcfunction kq_shadow3d_getcolor,a,r,g,b
  callcfunction kq_shadow3d_setcollisionid,5
  callcfunction kq_shadow3d_setmaterial,1
  callcfunction kq_shadow3d_setrender,3
  callcfunction kq_shadow3d_getprecision
  ret
label plane
  callcfunction kq_shadow3d_projectplanesrc,0.0,0.0,0.0,matrix,0,scene,0.0,0.0,100.0,0.0,0.0,-1.0,0.0,0.0,0.0,1000.0
  ret
label nulls
  callcfunction kq_shadow3d_projectplanesrc,0.0,0.0,0.0,none,0,scene,0.0,0.0,100.0,0.0,0.0,-1.0,0.0,0.0,0.0,1000.0
  callcfunction kq_shadow3d_projectplanedst,0.0,0.0,0.0,matrix,none,0.0,0.0,100.0,0.0,0.0,-1.0,0.0,0.0,0.0,1000.0
  callcfunction kq_shadow3d_projectsrc,0.0,0.0,0.0,matrix,0,none,0.0,0.0,0.0,1000.0
  callcfunction kq_shadow3d_projectdst,0.0,0.0,0.0,matrix,scene,none,0.0,0.0,0.0,1000.0
  ret
)",
                                      kq_shadow3d_ginstall);
    // Script variables hold addresses as integers, so these two are filled in before a label runs.
    // The variable none is left unset and serves as the null.
    kq_zadasm_variable("main::matrix")->value.p = reinterpret_cast<kq_ptrint>(&identity);
    kq_zadasm_variable("main::scene")->value.p = reinterpret_cast<kq_ptrint>(scene);
    // Runs one label and returns both what it drew and what it printed; the printing is captured
    // inside the drawing so that one run gives both.
    auto run = [&](const char* label) {
        std::string printed;
        const auto faces = drawn([&] {
            printed = kq_printed([&] { kq_zad_execute(gel, kq_zadasm_label(gel, label), 0, 0.0f, 0); });
        });
        return std::make_pair(faces, printed);
    };
    run("settings");
    EXPECT_EQ(ptr_tshadow3d->precision, 32767.5f);
    EXPECT_EQ(kq_zadasm_variable("$f0")->value.f, 32767.5f) << "getprecision answers a float";
    std::vector<int> colour;
    for (const char* name : {"main::a", "main::r", "main::g", "main::b"}) colour.push_back(kq_zadasm_variable(name)->value.i);
    EXPECT_EQ(colour, (std::vector<int>{255, 0, 128, 255}));
    EXPECT_EQ((std::vector<uint32_t>{ptr_tshadow3d->collisionid, ptr_tshadow3d->material, ptr_tshadow3d->render}),
              (std::vector<uint32_t>{5, 1, 3}));
    // The settings label left the precision at 32767.5, which would lift the shadow from z = 100
    // to far behind the camera. Zero puts it back on the wall for the script and for the direct
    // call it is compared with.
    kq_shadow3d_setprecision(0);
    const auto plane = run("plane").first;
    ASSERT_EQ(plane.size(), 1u);
    EXPECT_EQ(plane[0].vertex, onwall(c)[0].vertex);
    const auto [faces, printed] = run("nulls");
    EXPECT_TRUE(faces.empty());
    size_t reports = 0;
    // The search resumes one character past each hit, so every report is counted once. Four are
    // expected, one for each call in nulls.
    for (size_t at = printed.find("Error C file:\"kq_shadow3d.cpp\""); at != std::string::npos;
         at = printed.find("Error C file:\"kq_shadow3d.cpp\"", at + 1))
        ++reports;
    EXPECT_EQ(reports, 4u);
}

} // namespace
