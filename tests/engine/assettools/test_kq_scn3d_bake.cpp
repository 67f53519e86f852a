// Light baking on hand-made scenes: the shadowed point light's reach, facing, shadows and
// saturation, the radiosity's attenuation and frame, and the smoothing of coincident corners.
#include <cmath>
#include <string>
#include <vector>

#include "engine/assettools/kq_scn3d_bake.h"
#include "engine/kernel/kq_profile.h"
#include "tests/engine/scene/kq_scn3d_fixture.h"
#include "tests/support/kq_printed.h"

namespace {

// Tests build a scene from single triangles with addtriangle, bake light into it and read the
// colours back from the corners. A bake works on camera-space points, so moving an object or
// adding one calls for a new transform before a light is added directly.
class KqScn3dBake : public KqScn3dTest {
protected:
    void SetUp() override
    {
        KqScn3dTest::SetUp();
        use(kq_profile_install, kq_profile_uninstall);
    }

    // A triangle object facing up (+y) when its corners run a, b, c as given; frame arrays, sphere
    // and camera-space points made as a bake finds them.
    int addtriangle(KqPoint a, KqPoint b, KqPoint c, uint32_t flags = 0)
    {
        // The flags are added to those addobject set, not put in their place. The object has one
        // face, so its corners a, b and c are pointface entries 0, 1 and 2, which red and reds
        // rely on.
        const int o = addobject({a, b, c}, {{0, 1, 2}});
        obj(o)->flags |= flags;
        kq_obj3d_makesphere(obj(o));
        kq_obj3d_makepointer(obj(o), scene);
        return o;
    }
    void transform() { kq_scn3d_transformbakeframe(scene); }

    // Channel 0 of a corner's colour is alpha, so red is channel 1 and green channel 2.
    int red(int o, int corner) { return obj(o)->pointface[corner].color[1]; }
    std::vector<int> reds(int o) { return {red(o, 0), red(o, 1), red(o, 2)}; }
};

TEST_F(KqScn3dBake, AShadowedOmniFallsOffFacesTheLightAndSaturates)
{
    // Corner 0 lies at the origin of an upward face; the light sits on the y axis.
    const int floor = addtriangle({0, 0, 0}, {0, 0, 1}, {1, 0, 0});
    // This triangle lies 20 along z from the floor, twice the largest radius used here, so a light
    // placed over one object cannot reach corner 0 of the other.
    const int simple = addtriangle({0, 0, 20}, {0, 0, 21}, {1, 0, 20}, KQ_OBJ3D_SIMPLELIGHT);
    transform();
    struct Case {
        const char* what;
        int object;
        float y, radius;
        int times, expected;
    };
    // The light falls off linearly and is cut to a whole number: 255 * (1 - 5 / 10) = 127.5 gives
    // 127. Two passes give 254 and not 255, because the fraction is dropped at each addition. At
    // distance 10 the factor is 0. A simple-light object takes half, 63.75 cut to 63, even with
    // the light below its face.
    const Case cases[] = {
        {"white light of radius 10 at distance 5, face looking at it", floor, 5, 10, 1, 127},
        {"the same light twice", floor, 5, 10, 2, 254},
        {"a corner exactly at the radius", floor, 10, 10, 1, 0},
        {"a face turned away from the light", floor, -5, 10, 1, 0},
        {"a radius below 0.1", floor, 0.05f, 0.09f, 1, 0},
        {"simple light: half, facing or not", simple, -5, 10, 1, 63},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kq_scn3d_clearlight(scene);
        // The light goes straight above or below corner 0 of the object under test, so its
        // distance is the size of y.
        const float z = c.object == simple ? 20.0f : 0.0f;
        for (int n = 0; n < c.times; ++n) kq_scn3d_addomniraytrace(scene, 255, 255, 255, 0, c.y, z, c.radius);
        EXPECT_EQ(red(c.object, 0), c.expected);
        EXPECT_EQ(obj(c.object)->pointface[0].color[2], c.expected) << "every channel alike";
        EXPECT_EQ(obj(c.object)->pointface[0].color[0], 0) << "alpha left alone";
    }
    kq_scn3d_clearlight(scene);
    // With a radius this small the call gives up before it prints its message, not merely without
    // adding light.
    EXPECT_EQ(kq_printed([&] { kq_scn3d_addomniraytrace(scene, 255, 255, 255, 0, 5, 0, 0.05f); }), "");
    // Red 900 must act as 255, giving the same 127 as the first case, and green -5 as 0.
    const std::string printed = kq_printed([&] { kq_scn3d_addomniraytrace(scene, 900, -5, 255, 0, 5, 0, 10); });
    EXPECT_NE(printed.find("Adding raytraced omni..."), std::string::npos);
    EXPECT_EQ(obj(floor)->pointface[0].color[1], 127) << "colours clamped to 255";
    EXPECT_EQ(obj(floor)->pointface[0].color[2], 0) << "and to 0";
    // A null scene must be accepted; reaching the end of the test is the check.
    kq_scn3d_addomniraytrace(nullptr, 255, 255, 255, 0, 5, 0, 10);
}

TEST_F(KqScn3dBake, FacesBetweenTheLightAndACornerShadowItUnlessHidden)
{
    // Corners 1 and 2 lie about 6.4 from the light at height 5, within its radius of 10. Their
    // rays cross the plate's height 2.4 out from the axis, outside the plate, while the ray to
    // corner 0 crosses it at the origin, inside.
    const int floor = addtriangle({0, 0, 0}, {0, 0, 4}, {4, 0, 0});
    // A plate at height 2 above the floor's corner 0 only.
    const int plate = addtriangle({-1, 2, -1}, {-1, 2, 2}, {2, 2, -1});
    transform();
    kq_scn3d_addomniraytrace(scene, 255, 255, 255, 0, 5, 0, 10);
    EXPECT_EQ(red(floor, 0), 0) << "behind the plate";
    EXPECT_GT(red(floor, 1), 0) << "the floor's own face does not shadow its corners";
    EXPECT_GT(red(floor, 2), 0);
    // The colours are kept to show below that hiding the plate changes what it casts but not what
    // it receives.
    const std::vector<int> platelit = reds(plate);
    for (int r : platelit) EXPECT_GT(r, 0);

    kq_scn3d_clearlight(scene);
    kq_obj3d_hide(obj(plate));
    kq_scn3d_addomniraytrace(scene, 255, 255, 255, 0, 5, 0, 10);
    EXPECT_EQ(red(floor, 0), 127) << "a hidden object casts nothing";
    EXPECT_EQ(reds(plate), platelit) << "but is lit";
}

TEST_F(KqScn3dBake, RadiosityHalvesItsAttenuationEachPass)
{
    // A white emitter of cross product length 1 (reach = radius) and a hidden simple-light receiver
    // whose corner 0 lies 5 above the emitter's centre.
    const int emitter = addtriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    // The emitter's centre is the mean of its corners, (1/3, 1/3, 0), so the receiver's corner 0
    // is exactly 5 away along z.
    const float third = 1.0f / 3.0f;
    const int receiver = addtriangle({third, third, 5}, {8, 0, 5}, {0, 8, 5}, KQ_OBJ3D_SIMPLELIGHT | KQ_OBJ3D_HIDDEN);
    // Three white corners sum to 765 in a channel. At 0.125 the face emits 31.875, cut to 31; at
    // half reach and halved for simple light, 7.75 arrives, cut to 7. The second pass at 0.0625
    // emits 15 and adds 3, so two passes give 10.
    const auto emitted = [](float attenuation) { return static_cast<int>(765 * attenuation / 3); };
    const auto received = [](int colour) { return static_cast<int>((colour - colour * 5.0f / 10.0f) * 0.5f); };
    struct Case {
        int passes;
        int expected;
    };
    for (const Case& c : {Case{1, received(emitted(0.125f))},
                          Case{2, received(emitted(0.125f)) + received(emitted(0.0625f))}}) {
        // Nothing stands between emitter and receiver, so tracing the rays must not change the
        // result.
        for (int raytraced : {0, 1}) {
            kq_scn3d_clearlight(scene);
            // Clearing the light also wipes the emitter's corners, so they are made white again
            // before each bake.
            for (int k = 0; k < 3; ++k) kq_obj3d_setpointfacecolor(obj(emitter), 0, k, 0, 255, 255, 255);
            kq_scn3d_addradiosity(scene, c.passes, 10.0f, 0.125f, raytraced);
            EXPECT_EQ(red(receiver, 0), c.expected) << c.passes << " passes, raytraced " << raytraced;
            EXPECT_EQ(reds(emitter), (std::vector<int>{255, 255, 255}));
        }
    }
    kq_scn3d_clearlight(scene);
    kq_scn3d_addradiosity(scene, 3, 10.0f, 0.125f, 0);
    EXPECT_EQ(reds(receiver), (std::vector<int>{0, 0, 0})) << "an unlit scene emits nothing";
}

TEST_F(KqScn3dBake, RadiosityWithoutPassesPutsTheSceneAtFrameZeroAndSmooths)
{
    // Two smooth-lit triangles sharing the corner at the origin, in different colours.
    const int a = addtriangle({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, KQ_OBJ3D_SMOOTHLIGHT);
    // Corner 0 of both triangles is the origin, but the objects are separate, so smoothing has to
    // match corners by place and not by a shared point.
    const int b = addtriangle({0, 0, 0}, {-1, 0, 0}, {0, 0, 1}, KQ_OBJ3D_SMOOTHLIGHT);
    kq_obj3d_setpointfacecolor(obj(a), 0, 0, 0, 200, 0, 0);
    kq_obj3d_setpointfacecolor(obj(b), 0, 0, 0, 100, 0, 0);
    // The camera starts away from the origin and turned, so the checks below fail unless the bake
    // resets it.
    kq_scn3d_setcamera(scene, 50, 50, 50, 100, 200, 300);
    // Moved by 3, a no longer touches b at corner 0 during this call, and its point 1 goes from
    // (0, 0, 1) to (3, 0, 1).
    obj(a)->posx = 3;
    const std::string printed = kq_printed([&] { kq_scn3d_addradiosity(scene, 0, 4.0f, 0.125f, 1); });
    EXPECT_LT(printed.find("Rendering radiosity..."), printed.find("Smoothing light..."));
    EXPECT_EQ(scene->cameraposx, 0.0f);
    EXPECT_EQ(obj(a)->pointdst3d[1].x, 3.0f) << "transformed at the origin camera";
    EXPECT_EQ(obj(a)->pointdst3d[1].z, 1.0f);
    // The transformed points still hold the offset of 3, so they are made again before smoothing;
    // then the corners meet and take the mean, (200 + 100) / 2 = 150.
    obj(a)->posx = 0;
    kq_scn3d_transformbakeframe(scene);
    kq_scn3d_smoothlight(scene);
    EXPECT_EQ(red(a, 0), red(b, 0)) << "coincident corners take one colour";
    EXPECT_EQ(red(a, 0), 150);
    kq_scn3d_addradiosity(nullptr, 1, 1, 1, 1);
    kq_scn3d_smoothlight(nullptr);
}

} // namespace
