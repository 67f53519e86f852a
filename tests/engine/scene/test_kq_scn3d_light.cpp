// Vertex lighting: environment colour, baked, per-frame and static lights on small hand-placed
// objects whose camera-space points equal their source points.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "driver/kq_lowdriver.h"
#include "engine/kernel/kq_profile.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/script/kq_zad.h"
#include "platform/os.h"
#include "tests/engine/scene/kq_scn3d_fixture.h"
#include "tests/engine/scene/kq_scn3d_view.h"
#include "tests/support/kq_printed.h"
#include "tests/support/kq_scn3d_sectoroctree.h"
#include "tests/support/kq_zadasm.h"

namespace {

// Tests of vertex lighting that place triangles by hand, call one light operation and read the
// result from the corners. Each corner holds two colours, baked in color and lit in colordst. Some
// operations change the first, others the second, and several tests check that the wrong one stays
// as it was. In both, byte 0 is alpha and bytes 1 to 3 are red, green and blue, so rgb and reds
// start at 1. Lights add to what is already there, so a test has to restore or clear the colours
// between calls.
class KqScn3dLight : public KqScn3dTest {
protected:
    // The unit triangle (0,0,0) (1,0,0) (0,1,0) at the camera, baked colour (r, g, b), lit colour
    // equal to it, bounding sphere of the radius around the pivot.
    int addlit(int r, int g, int b, uint32_t flags = 0, float sphere = 2.0f)
    {
        const int o = addtriangle();
        kq_tobj3d* object = obj(o);
        object->flags |= flags;
        // Normals are made only for the flags passed in here. A flag set on the object afterwards
        // leaves it without any, which PointLightFollowsNormalsOnlyWhereThereAreNormals relies on.
        if (flags & KQ_OBJ3D_NORMALMASK) kq_obj3d_makenormpts(object);
        kq_obj3d_makepointer(object, scene);
        // No transform pass runs in this helper, so this copy fills the camera-space points the
        // lights work on. It has to come after kq_obj3d_makepointer.
        for (int p = 0; p < object->nbpoint; ++p) object->pointdst3d[p] = object->pointsrc[p];
        object->sphere = sphere;
        for (int k = 0; k < 3; ++k) kq_obj3d_setpointfacecolor(object, 0, k, 9, r, g, b);
        // All four bytes are copied, alpha 9 included, so a light that adds to the lit colour
        // starts from a known value.
        for (int p = 0; p < object->nbpointface; ++p)
            for (int c = 0; c < 4; ++c) object->pointface[p].colordst[c] = object->pointface[p].color[c];
        return o;
    }

    // Red of each corner, baked or lit.
    std::vector<int> reds(int o, bool baked)
    {
        std::vector<int> out;
        for (int p = 0; p < obj(o)->nbpointface; ++p)
            out.push_back(baked ? obj(o)->pointface[p].color[1] : obj(o)->pointface[p].colordst[1]);
        return out;
    }
    std::vector<int> rgb(const uint8_t* colour) { return {colour[1], colour[2], colour[3]}; }
};

TEST_F(KqScn3dLight, EnvironmentColourScalesBakedColour)
{
    const int a = addlit(200, 255, 0);
    struct Case {
        float env;
        std::vector<int> lit;
    };
    // 255 leaves the colour as it is. 128 turns 255 into 127, although 255 * 128 / 255 is 128, and
    // 1 turns it into 0. This agrees with a whole factor in 256ths rounded down: 255 * 128 / 256 =
    // 127.5 and 255 * 1 / 256 is below 1.
    for (const Case& c : {Case{255.0f, {200, 255, 0}}, Case{128.0f, {100, 127, 0}}, Case{1.0f, {0, 0, 0}}}) {
        // The baked alpha is 9, so 77 shows whether the reset copies the baked alpha over the lit
        // one.
        obj(a)->pointface[2].colordst[0] = 77;
        kq_scn3d_setenvlightcolor(scene, c.env, c.env, c.env);
        kq_scn3d_resetlightuv(scene);
        EXPECT_EQ(rgb(obj(a)->pointface[0].colordst), c.lit) << c.env;
        EXPECT_EQ(rgb(obj(a)->pointface[2].colordst), c.lit) << c.env;
        EXPECT_EQ(obj(a)->pointface[2].colordst[0], 77) << "the lit alpha stays, " << c.env;
        EXPECT_EQ(obj(a)->flags & KQ_OBJ3D_LIGHTCHANGED, 0u);
    }
}

TEST_F(KqScn3dLight, WholeObjectLightsSaturateEachChannelOfEveryCorner)
{
    // A light added alike to every corner, by each operation that does so, from a lit and baked
    // colour of 100 in every channel and alpha 9: each channel ends within 0..255, however far the
    // light's component lies beyond, and alpha is untouched.
    const int a = addlit(100, 100, 100);
    struct Case {
        int light, lit;
    };
    // 155 and 156 sit on either side of the upper limit (255 and 256), -100 and -101 on either
    // side of the lower one. 100 + INT32_MAX does not fit in 32 bits; a sum that wrapped would
    // turn negative and end at 0 instead of 255.
    const Case cases[] = {{0, 100},    {100, 200}, {155, 255}, {156, 255}, {-99, 1},          {-100, 0},
                          {-101, 0},   {255, 255}, {-255, 0},  {300, 255}, {-300, 0},         {INT32_MAX, 255},
                          {INT32_MIN, 0}};
    const std::function<void(int, int, int)> lights[] = {
        [&](int r, int g, int b) { kq_scn3d_addambientdst(scene, r, g, b); },
        // At the centre: full strength, whatever the direction.
        [&](int r, int g, int b) { EXPECT_EQ(kq_scn3d_addparallelomnidst(scene, r, g, b, 0, 0, 0, 0, 0, 0, 2.0f), 1); },
    };
    // The pointer is kept for the whole test, which holds because no face is inserted after this
    // line.
    const kq_tobj3dpointface* corners = obj(a)->pointface;
    for (const Case& c : cases) {
        // The addambient at the end of each round changes the baked colour, so it is set back to
        // 100 before the next case.
        for (int k = 0; k < 3; ++k) kq_obj3d_setpointfacecolor(obj(a), 0, k, 9, 100, 100, 100);
        for (const auto& light : lights) {
            // Restored for each light, or the second one would add to the result of the first.
            for (int p = 0; p < 3; ++p) std::copy_n(corners[p].color, 4, obj(a)->pointface[p].colordst);
            // Green gets 0 here and must stay at 100, so a component that leaks into another
            // channel shows up. The addambient below does the reverse and adds to green alone.
            light(c.light, 0, c.light);
            for (int p = 0; p < 3; ++p) {
                EXPECT_EQ(corners[p].colordst[0], 9) << c.light;
                EXPECT_EQ(rgb(corners[p].colordst), (std::vector<int>{c.lit, 100, c.lit})) << c.light << " corner " << p;
            }
        }
        kq_scn3d_addambient(scene, 0, c.light, 0);
        for (int p = 0; p < 3; ++p) EXPECT_EQ(rgb(corners[p].color), (std::vector<int>{100, c.lit, 100})) << c.light;
    }
}

TEST_F(KqScn3dLight, PerCornerLightsSaturateEachChannel)
{
    // Lights scaled corner by corner, from a lit colour of 100: with a reach of 1e30 the falloff is
    // 1 and corner 0 faces the light square on, so its factor is exactly 1 and a component near
    // INT32_MAX arrives whole. Each channel still ends within 0..255.
    const int plain = addlit(100, 100, 100), normals = addlit(100, 100, 100, KQ_OBJ3D_FORCENORMAL);
    // The normal points towards z = -1, where the second and third lights stand, so the cosine at
    // corner 0 is 1.
    for (int p = 0; p < 3; ++p) kq_obj3d_setnormaldst(obj(normals), p, 0, 0, -1);
    struct Case {
        int light, lit;
    };
    const Case cases[] = {{0, 100}, {1000, 255}, {-1000, 0}, {INT32_MAX, 255}, {INT32_MIN, 0}};
    const std::function<void(int)> lights[] = {
        [&](int c) { kq_scn3d_addomnidst(scene, c, c, 0, 0, 0, 0, 1e30f); },
        [&](int c) { kq_scn3d_addomnidst(scene, c, c, 0, 0, 0, -1, 1e30f); },
        [&](int c) { kq_scn3d_addparallelomnidst(scene, c, c, 0, 0, 0, 0, 0, 0, -1, 1e30f); },
    };
    for (const Case& c : cases) {
        for (size_t l = 0; l < std::size(lights); ++l) {
            // Each light reaches both objects although only one of them is read, so both are
            // restored.
            for (int o : {plain, normals})
                for (int p = 0; p < 3; ++p) std::copy_n(obj(o)->pointface[p].color, 4, obj(o)->pointface[p].colordst);
            lights[l](c.light);
            // The first light stands exactly on corner 0 and gives no direction to compare with a
            // normal, so its result is read from the object without normals. The other two are
            // read from the object with them.
            const int lit = l == 0 ? plain : normals;
            EXPECT_EQ(rgb(obj(lit)->pointface[0].colordst), (std::vector<int>{c.lit, c.lit, 100}))
                << c.light << " light " << l;
        }
    }
    // The baked colour times a factor in 256ths, however large.
    for (const Case& c : {Case{256, 100}, Case{1 << 30, 255}, Case{INT32_MAX, 255}, Case{INT32_MIN, 0}}) {
        // The product starts from the baked 100, whatever the lights above left in the lit colour:
        // 100 * 256 / 256 = 100. With 1 << 30 the product no longer fits in 32 bits and must still
        // end at 255. Green and blue take the factors 0 and 256 as a check.
        kq_scn3d_mulambientdst(scene, c.light, 0, 256);
        EXPECT_EQ(rgb(obj(plain)->pointface[1].colordst), (std::vector<int>{c.lit, 0, 100})) << c.light;
    }
}

TEST_F(KqScn3dLight, AmbientOperationsClampEachComponent)
{
    const int a = addlit(100, 50, 200), hidden = addlit(200, 200, 200, KQ_OBJ3D_HIDDEN);
    kq_scn3d_addambient(scene, -300, 0, 300);
    EXPECT_EQ(rgb(obj(a)->pointface[1].color), (std::vector<int>{0, 50, 255}));
    EXPECT_EQ(rgb(obj(hidden)->pointface[1].color), (std::vector<int>{0, 200, 255})) << "hidden ones too";
    // Factors are plain floats here, not 256ths. The colour is now (0, 50, 255), which gives 0 * 2
    // = 0, 50 * 1.5 = 75 and -255 limited to 0.
    kq_scn3d_mulambient(scene, 2.0f, 1.5f, -1.0f);
    EXPECT_EQ(rgb(obj(a)->pointface[0].color), (std::vector<int>{0, 75, 0}));

    for (int k = 0; k < 3; ++k) kq_obj3d_setpointfacecolor(obj(a), 0, k, 9, 200, 200, 200);
    kq_obj3d_setpointfacecolor(obj(hidden), 0, 0, 9, 200, 200, 200);
    // A value no product below could leave there, to show whether the hidden object was touched.
    obj(hidden)->pointface[0].colordst[1] = 7;
    struct Case {
        int factor, lit;
    };
    // 200 * 512 / 256 = 400 is limited to 255. The last case follows one that left the lit colour
    // at 0 and still expects 100, so every product must start from the baked colour.
    for (const Case& c : {Case{256, 200}, Case{512, 255}, Case{-10, 0}, Case{128, 100}}) {
        // Cleared in each round, so the flag seen afterwards was set by this call.
        obj(a)->flags &= ~KQ_OBJ3D_LIGHTCHANGED;
        kq_scn3d_mulambientdst(scene, c.factor, c.factor, c.factor);
        EXPECT_EQ(rgb(obj(a)->pointface[2].colordst), (std::vector<int>(3, c.lit))) << c.factor;
        EXPECT_NE(obj(a)->flags & KQ_OBJ3D_LIGHTCHANGED, 0u);
    }
    EXPECT_EQ(obj(hidden)->pointface[0].colordst[1], 7) << "a hidden object is not scaled";
    EXPECT_EQ(obj(hidden)->flags & KQ_OBJ3D_LIGHTCHANGED, 0u);
    // The hidden object's lit red goes from 7 to 257, limited to 255, and its green from 200 to
    // -100, limited to 0.
    kq_scn3d_addambientdst(scene, 250, -300, 0);
    EXPECT_EQ(obj(hidden)->pointface[0].colordst[1], 255) << "but is lit by an ambient light";
    EXPECT_EQ(obj(hidden)->pointface[0].colordst[2], 0);
    EXPECT_NE(obj(hidden)->flags & KQ_OBJ3D_LIGHTCHANGED, 0u);

    kq_scn3d_clearlight(scene);
    // Both terms are bytes, so a sum of 0 means both are 0. They were 9 and 100 before, so the
    // baked alpha is cleared along with the lit blue.
    EXPECT_EQ(obj(a)->pointface[0].color[0] + obj(a)->pointface[0].colordst[3], 0);
    // With a null scene the only thing checked is that the calls return.
    kq_scn3d_mulambientdst(nullptr, 1, 1, 1);
    kq_scn3d_addambient(nullptr, 1, 1, 1);
}

TEST_F(KqScn3dLight, BakedOmniFallsOffToTheRadius)
{
    const int simple = addlit(0, 0, 0, KQ_OBJ3D_SIMPLELIGHT);
    // A radius this small is refused before anything is printed, although the light stands on a
    // corner. An empty scene, by contrast, prints its message and then returns 0.
    EXPECT_EQ(kq_printed([&] { EXPECT_EQ(kq_scn3d_addomni(scene, 255, 255, 255, 0, 0, 0, 0.05f), 0); }), "");
    // Half strength on a simple-light object: the corner at the light gets half, the corners at
    // exactly the radius nothing; a quarter at half the radius.
    const std::string printed = kq_printed([&] { EXPECT_EQ(kq_scn3d_addomni(scene, 300, 0, 0, 0, 0, 0, 1.0f), 1); });
    EXPECT_NE(printed.find("Adding omni..."), std::string::npos);
    // The component is limited to 255 before it is halved: 255 / 2 gives 127, where 300 / 2 would
    // give 150.
    EXPECT_EQ(reds(simple, true), (std::vector<int>{127, 0, 0}));
    kq_scn3d_clearlight(scene);
    kq_scn3d_addomni(scene, 255, 0, 0, 0.5f, 0, 0, 1.0f);
    // Corners 0 and 1 are 0.5 away, so they get 255 * 0.5 * (1 - 0.5) = 63.75, cut to 63. Corner 2
    // is about 1.12 away and out of reach.
    EXPECT_EQ(reds(simple, true), (std::vector<int>{63, 63, 0}));
    EXPECT_EQ(reds(simple, false), (std::vector<int>{0, 0, 0})) << "baked only";
}

TEST_F(KqScn3dLight, BakedOmniReachesSpheresThatTouch)
{
    const int o = addlit(0, 0, 0, KQ_OBJ3D_SIMPLELIGHT, 1.0f);
    // Only the object's camera-space position moves; its points stay near the origin. The return
    // value therefore depends on the bounding sphere: 8.9 + 1 falls short of the distance 10,
    // while 9 + 1 just reaches it.
    obj(o)->posdstz = 10.0f;
    EXPECT_EQ(kq_scn3d_addomni(scene, 255, 255, 255, 0, 0, 0, 8.9f), 0);
    EXPECT_EQ(kq_scn3d_addomni(scene, 255, 255, 255, 0, 0, 0, 9.0f), 1);
    kq_tscn3d* empty = kq_scn3d_new();
    EXPECT_NE(kq_printed([&] { EXPECT_EQ(kq_scn3d_addomni(empty, 255, 255, 255, 0, 0, 0, 9.0f), 0); }).find("omni"),
              std::string::npos);
    kq_scn3d_free(empty);
}

TEST_F(KqScn3dLight, BakedOmniFacesTheCornerNormals)
{
    const int o = addlit(0, 0, 0);
    float nx, ny, nz;
    // The normal is read from the object instead of assumed, so the test does not depend on which
    // way the triangle is wound.
    kq_obj3d_getnormalfacepoint(obj(o), 0, 0, &nx, &ny, &nz);
    // From the side the normal faces the light adds; from behind nothing.
    kq_scn3d_addomni(scene, 255, 0, 0, 0.2f * nx + 0.1f, 0.2f * ny + 0.1f, 0.2f * nz, 1.0f);
    const std::vector<int> front = reds(o, true);
    for (int red : front) EXPECT_GT(red, 0);
    kq_scn3d_clearlight(scene);
    kq_scn3d_addomni(scene, 255, 0, 0, -0.2f * nx + 0.1f, -0.2f * ny + 0.1f, -0.2f * nz, 1.0f);
    EXPECT_EQ(reds(o, true), (std::vector<int>{0, 0, 0}));
}

TEST_F(KqScn3dLight, PointLightFollowsNormalsOnlyWhereThereAreNormals)
{
    const int facing = addlit(0, 0, 0, KQ_OBJ3D_FORCENORMAL), away = addlit(0, 0, 0, KQ_OBJ3D_FORCENORMAL),
              plain = addlit(0, 0, 0), nonormals = addlit(0, 0, 0);
    obj(nonormals)->flags |= KQ_OBJ3D_ENVMAP;  // set by a script on an object without normals
    for (int p = 0; p < 3; ++p) {
        kq_obj3d_setnormaldst(obj(facing), p, 0, 0, -1);
        kq_obj3d_setnormaldst(obj(away), p, 0, 0, 1);
    }
    // Corner 0 is 0.5 from the light with a radius of 1, so it gets 200 * 0.5 = 100. The margin of
    // 4 allows for an inexact distance; the static light further down must hit its value exactly.
    EXPECT_EQ(kq_scn3d_addomnidst(scene, 200, 0, 0, 0, 0, -0.5f, 1.0f), 1);
    EXPECT_NEAR(obj(facing)->pointface[0].colordst[1], 100, 4);
    EXPECT_EQ(reds(away, false), (std::vector<int>{0, 0, 0}));
    EXPECT_NEAR(obj(plain)->pointface[0].colordst[1], 100, 4);
    EXPECT_NEAR(obj(nonormals)->pointface[0].colordst[1], 100, 4);
    for (int o : {facing, away, plain, nonormals}) EXPECT_NE(obj(o)->flags & KQ_OBJ3D_LIGHTCHANGED, 0u);
    EXPECT_EQ(kq_scn3d_addomnidst(scene, 200, 0, 0, 0, 0, 0, 0.0f), 0);

    // One direction from the centre: beyond the radius nothing at all.
    kq_scn3d_clearlight(scene);
    // The two points passed are 4.9 apart, more than the radius of 2.
    EXPECT_EQ(kq_scn3d_addparallelomnidst(scene, 200, 0, 0, 0, 0, 5, 0, 0, 0.1f, 2.0f), 0);
    EXPECT_EQ(reds(plain, false), (std::vector<int>{0, 0, 0}));
    // Here the points are 1 apart with a radius of 2, so 200 * (1 - 1 / 2) = 100. Corner 2 is read
    // this time, since one strength serves the whole object.
    EXPECT_EQ(kq_scn3d_addparallelomnidst(scene, 200, 0, 0, 0, 0, 0.5f, 0, 0, -0.5f, 2.0f), 1);
    EXPECT_NEAR(obj(plain)->pointface[2].colordst[1], 100, 4);
    EXPECT_NEAR(obj(facing)->pointface[2].colordst[1], 100, 4);
    EXPECT_EQ(reds(away, false), (std::vector<int>{0, 0, 0}));
}

TEST_F(KqScn3dLight, StaticLightsReachOnlyWhatTheCameraSees)
{
    // Static lights skip what lies outside the view, so the view and its clip rectangle have to be
    // set before they are called.
    kq_setview();
    ptr_teng3d->clipxmax = 640, ptr_teng3d->clipymax = 480;
    kq_teng3dmatrix camera;
    kq_eng3d_matrixsetidentity(&camera);
    const int front = addlit(0, 0, 0, 0, 10.0f), behind = addlit(0, 0, 0, 0, 10.0f);
    // These are scene positions; no transform pass runs, and the light gets the camera as
    // arguments. With an identity matrix at the origin it looks along positive z.
    obj(front)->posz = 500.0f, obj(behind)->posz = -500.0f;
    // The light stands right on the object behind the camera, so only the view test can turn it
    // away.
    EXPECT_EQ(kq_scn3d_addomnistatic(scene, nullptr, 0, 0, 0, &camera, 100, 0, 0, 0, 0, -500, 50), 0);
    EXPECT_EQ(reds(behind, false), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(obj(behind)->flags & KQ_OBJ3D_LIGHTCHANGED, 0u);
    // The light is 25 from corner 0 with a radius of 50, so 100 * (1 - 25 / 50) = 50.
    EXPECT_EQ(kq_scn3d_addomnistatic(scene, nullptr, 0, 0, 0, &camera, 100, 0, 0, 0, 0, 475, 50), 1);
    EXPECT_EQ(obj(front)->pointface[0].colordst[1], 50) << "half the radius away, exact root";
    // An ambient light has no falloff within its radius: the full 10 is added to the 50, although
    // the object is 25 away.
    EXPECT_EQ(kq_scn3d_addambientstatic(scene, nullptr, 0, 0, 0, &camera, 10, 0, 0, 0, 0, 475, 50), 1);
    EXPECT_EQ(obj(front)->pointface[0].colordst[1], 60);
    EXPECT_EQ(kq_scn3d_addambientstatic(scene, nullptr, 0, 0, 0, &camera, 10, 0, 0, 0, 0, 475, 0), 0);
    EXPECT_EQ(kq_scn3d_addomnistatic(nullptr, nullptr, 0, 0, 0, &camera, 10, 0, 0, 0, 0, 475, 1), 0);
}

TEST_F(KqScn3dLight, PointsNewerThanTheFrameAreNotLit)
{
    const int o = addlit(0, 0, 0);
    kq_obj3d_insertpoint(obj(o), 0, 0, 0.5f);  // no camera-space point for it yet
    // Only this new face uses the new point, yet the expectations below cover every corner: the
    // whole object is left out, not just the one face.
    kq_obj3d_insertface(obj(o), 0, 1, 3);
    EXPECT_EQ(kq_scn3d_addomnidst(scene, 200, 0, 0, 0, 0, 0, 1.0f), 0);
    EXPECT_EQ(kq_scn3d_addomni(scene, 200, 0, 0, 0, 0, 0, 1.0f), 0);
    EXPECT_EQ(reds(o, false), (std::vector<int>(obj(o)->nbpointface, 0)));
    EXPECT_EQ(reds(o, true), (std::vector<int>(obj(o)->nbpointface, 0)));
}

TEST_F(KqScn3dLight, StaticLightsWalkASectorOctreeToTheObjectsInView)
{
    kq_setview();
    ptr_teng3d->clipxmax = 640, ptr_teng3d->clipymax = 480;
    kq_teng3dmatrix camera;
    kq_eng3d_matrixsetidentity(&camera);
    // Three objects in front of the camera, three behind it, all inside the light sphere.
    for (float z : {500.0f, -500.0f})
        for (float x : {-300.0f, 0.0f, 300.0f}) {
            // The first three objects are the ones in front, which the i < 3 below depends on.
            // Position and size must be set before the octree is built from the scene.
            kq_tobj3d* o = obj(addlit(0, 0, 0, 0, 10.0f));
            o->posx = x, o->posz = z;
            o->sizex = o->sizey = o->sizez = 10.0f;
        }
    kq_toctree* sector = kq_sectoroctree(scene, 1.0f);
    ASSERT_NE(sector, nullptr);
    // With a single node the walk would have nothing to leave out and the comparison would prove
    // little.
    ASSERT_GT(sector->nbnode, 2);
    std::vector<std::vector<int>> lit[2];
    for (kq_toctree* tree : {sector, static_cast<kq_toctree*>(nullptr)}) {
        kq_scn3d_clearlight(scene);
        // The flags are cleared by hand so that the second pass starts from the same state as the
        // first.
        for (int i = 0; i < scene->nbobj3d; ++i) obj(i)->flags &= ~KQ_OBJ3D_LIGHTCHANGED;
        // The result is 1 with three objects lit, so it says whether anything was lit, not how
        // many. The outer ones are sqrt(300² + 500²) = 583 away, inside the radius of 600, and
        // still get about 255 * 0.028 = 7.
        EXPECT_EQ(kq_scn3d_addomnistatic(scene, tree, 0, 0, 0, &camera, 255, 0, 0, 0, 0, 0, 600.0f), 1);
        for (int i = 0; i < scene->nbobj3d; ++i) {
            lit[tree == nullptr].push_back(reds(i, false));
            const bool front = i < 3;
            EXPECT_EQ(obj(i)->pointface[0].colordst[1] > 0, front) << "object " << i;
            EXPECT_EQ((obj(i)->flags & KQ_OBJ3D_LIGHTCHANGED) != 0, front) << "object " << i;
        }
    }
    EXPECT_EQ(lit[0], lit[1]) << "the octree finds what a visit of every object finds";
    kq_octree_free(sector);
}

TEST_F(KqScn3dLight, PerFrameLightsAreTimedEvenWithoutAScene)
{
    use(kq_profile_install, kq_profile_uninstall);
    kq_profile_enable();
    kq_teng3dmatrix camera;
    kq_eng3d_matrixsetidentity(&camera);
    struct Case {
        const char* name;
        void (*call)(kq_teng3dmatrix*);
        bool timed;
    };
    const Case cases[] = {
        {"mulambientdst", [](kq_teng3dmatrix*) { kq_scn3d_mulambientdst(nullptr, 1, 1, 1); }, true},
        {"addomnidst", [](kq_teng3dmatrix*) { kq_scn3d_addomnidst(nullptr, 1, 1, 1, 0, 0, 0, 1); }, true},
        {"addparallelomnidst",
         [](kq_teng3dmatrix*) { kq_scn3d_addparallelomnidst(nullptr, 1, 1, 1, 0, 0, 0, 0, 0, 0, 1); }, true},
        {"addambientstatic",
         [](kq_teng3dmatrix* m) { kq_scn3d_addambientstatic(nullptr, nullptr, 0, 0, 0, m, 1, 1, 1, 0, 0, 0, 1); },
         true},
        {"addomnistatic",
         [](kq_teng3dmatrix* m) { kq_scn3d_addomnistatic(nullptr, nullptr, 0, 0, 0, m, 1, 1, 1, 0, 0, 0, 1); }, true},
        {"addambientdst", [](kq_teng3dmatrix*) { kq_scn3d_addambientdst(nullptr, 1, 1, 1); }, false},
        {"resetlightuv", [](kq_teng3dmatrix*) { kq_scn3d_resetlightuv(nullptr); }, false},
    };
    // A light timing left open shows whether the call timed itself: its own begin restarts the
    // element's clock, so only the last millisecond is counted when the open timing ends.
    for (const Case& c : cases) {
        kq_profile_clear();
        kq_profile_beginelementtime(KQ_PROFILE_LIGHT);
        kq_driver_sleep(4);
        c.call(&camera);
        kq_driver_sleep(1);
        kq_profile_endelementtime(KQ_PROFILE_LIGHT);
        // An untimed call leaves the clock running for 4 + 1 = 5 ms, a timed one restarts it and
        // leaves 1. The comparison is exact, so the sleeps must advance the profile's clock by
        // precisely those amounts.
        EXPECT_EQ(kq_profile_getelementvalue(KQ_PROFILE_LIGHT), static_cast<int>(OSMillisecondsToTicks(c.timed ? 1 : 5)))
            << c.name;
    }
}

class KqScn3dLightScript : public KqScn3dLight {
protected:
    void SetUp() override
    {
        KqScn3dLight::SetUp();
        use([] { kq_zad_install(); },
            [] {
                // Everything loaded is freed while the script engine is still installed.
                kq_zad_freeall();
                kq_zad_uninstall();
            });
    }
};

TEST_F(KqScn3dLightScript, EnvironmentColourIsReadIntoFloatVariables)
{
    kq_tgel* gel = kq_zadasm_loadwith(R"(class main
dim s,void
dim r,float
dim g,float
dim b,float
label read
  callcfunction kq_scn3d_getenvlightcolor,s,r,g,b
  ret
)",
                                      kq_scn3d_ginstall);
    // The script holds the scene as a plain pointer value, which must be stored before the label
    // is executed.
    kq_zadasm_variable("main::s")->value.p = reinterpret_cast<kq_ptrint>(scene);
    // 300 and -5 lie outside 0..255 and come back limited. 127.5 must survive unrounded, which
    // shows that the value stays a float all the way into the script.
    kq_scn3d_setenvlightcolor(scene, 300.0f, -5.0f, 127.5f);
    kq_zad_execute(gel, kq_zadasm_label(gel, "read"), 0, 0.0f, 0);
    EXPECT_EQ(kq_zadasm_variable("main::r")->value.f, 255.0f);
    EXPECT_EQ(kq_zadasm_variable("main::g")->value.f, 0.0f);
    EXPECT_EQ(kq_zadasm_variable("main::b")->value.f, 127.5f);
}

}  // namespace
