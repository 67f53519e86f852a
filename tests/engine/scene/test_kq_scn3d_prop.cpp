// Scene properties: track frames from the animation clock and back, the frame count, the camera
// with its profiler texts and static hardware camera, and the status report.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/kq_xarray.h"
#include "engine/kernel/kq_plugin.h"
#include "engine/kernel/kq_profile.h"
#include "tests/engine/scene/kq_scn3d_fixture.h"
#include "tests/support/kq_printed.h"

namespace {

using KqScn3dProp = KqScn3dTest;

// The three tracks follow the same arithmetic, so one table of functions lets the same cases run
// on each of them.
struct KqTrack {
    const char* name;
    void (*setspeed)(kq_tscn3d*, int);
    int (*getframe)(kq_tscn3d*);
    void (*setframe)(kq_tscn3d*, int);
};

const KqTrack tracks[] = {
    {"camera", kq_scn3d_setcameraspeed, kq_scn3d_getcameracount, kq_scn3d_setcameracount},
    {"quatern", kq_scn3d_setquaternspeed, kq_scn3d_getquaterncount, kq_scn3d_setquaterncount},
    {"morph", kq_scn3d_setmorphspeed, kq_scn3d_getmorphcount, kq_scn3d_setmorphcount},
};

TEST_F(KqScn3dProp, TrackFramesFollowTheClockWithWrappingProducts)
{
    struct Case {
        // The frame is the 32-bit product of speed and count, shifted right by 16. 256 * 768 is 3
        // * 65536, giving 3. For 100000 and 3 * 65536 the shift would leave 300000, of which the
        // wrap keeps 300000 - 4 * 65536 = 37856.
        int speed, count, frame;
    };
    // The last two products pass 2^32 and wrap before the shift.
    const Case cases[] = {{256, 768, 3}, {65536, 3, 3}, {100000, 65536 * 3, 37856}, {65536, 65536, 0}};
    for (const KqTrack& track : tracks)
        for (const Case& c : cases) {
            track.setspeed(scene, c.speed);
            kq_scn3d_setcount(scene, c.count);
            EXPECT_EQ(track.getframe(scene), c.frame) << track.name << " speed " << c.speed;
        }
}

// Setting a frame is the reverse step: the frame shifted left by 16 and divided by the speed, so
// frame 3 at speed 256 gives 196608 / 256 = 768. A speed of zero has no such quotient and gives
// count 0.
TEST_F(KqScn3dProp, SettingAFrameSetsTheCountThatShowsIt)
{
    for (const KqTrack& track : tracks) {
        track.setspeed(scene, 256);
        track.setframe(scene, 3);
        EXPECT_EQ(kq_scn3d_getcount(scene), 768) << track.name;
        EXPECT_EQ(track.getframe(scene), 3) << track.name;
        track.setspeed(scene, 3);
        track.setframe(scene, -1);  // unsigned: 0xffff0000 / 3
        EXPECT_EQ(static_cast<uint32_t>(kq_scn3d_getcount(scene)), 0xffff0000u / 3) << track.name;
        track.setspeed(scene, 0);
        track.setframe(scene, 9);
        EXPECT_EQ(kq_scn3d_getcount(scene), 0) << track.name << ": a stopped track";
    }
    // The clock wraps past the largest int instead of stopping there.
    kq_scn3d_setcount(scene, 0x7fffffff);
    kq_scn3d_addcount(scene, 1);
    EXPECT_EQ(static_cast<uint32_t>(kq_scn3d_getcount(scene)), 0x80000000u);
}

// Four rotation keys on one object and six morph frames on the other give 6. Once the morph frames
// are gone the next update must fall back to 4, so it cannot just keep the highest count seen.
TEST_F(KqScn3dProp, FrameCountIsTheLongestTrack)
{
    const kq_teng3dquatern key{};
    addtriangle();
    addtriangle();
    for (int k = 0; k < 4; ++k) kq_obj3d_insertquaternanim(obj(0), 0, &key);
    for (int k = 0; k < 6; ++k) kq_obj3d_insertmorphanim(obj(1), 0);
    kq_scn3d_updatenbmaxanim(scene);
    EXPECT_EQ(kq_scn3d_getnbmaxanim(scene), 6);
    kq_obj3d_freemorphanim(obj(1));
    kq_scn3d_updatenbmaxanim(scene);
    EXPECT_EQ(kq_scn3d_getnbmaxanim(scene), 4);
    kq_scn3d_updatenbmaxanim(nullptr);
}

TEST_F(KqScn3dProp, NameAndFlags)
{
    kq_scn3d_setname(scene, std::string(600, 'n').c_str());
    // Equal addresses mean that the name is stored at the very start of the scene and is handed
    // out without a copy.
    EXPECT_EQ(static_cast<void*>(kq_scn3d_getname(scene)), static_cast<void*>(scene));
    // A longer name is cut to 511 characters, not refused.
    EXPECT_EQ(std::strlen(kq_scn3d_getname(scene)), 511u);
    kq_scn3d_setflag(scene, -1);
    EXPECT_EQ(scene->flags, 0xffffffffu);
}

kq_ptrint camera_cells[KQ_PLUGIN_NBPARAMETER];
int camera_runs;

// Copies the parameter cells during the call, so the test can look at them after the camera
// function has returned.
int camera_hook(kq_tgelcontainer*, kq_tplugin*)
{
    std::memcpy(camera_cells, ptr_tplugin->parameter, sizeof camera_cells);
    ++camera_runs;
    return 0;
}

// The text the frame gathered into a profiler element.
std::string profiletext(int element)
{
    return static_cast<const kq_tprofileelement*>(kq_xarray_getcell(ptr_tprofile->element, element, 0))->text;
}

TEST_F(KqScn3dProp, CameraMasksItsAnglesAndReportsThem)
{
    // The camera texts are read from profiler elements, so the profiler has to be installed and
    // enabled before the camera is set.
    use([] { kq_profile_install(), kq_profile_enable(); }, [] { kq_profile_uninstall(); });
    kq_tplugincallback* hook = kq_plugin_callbackinsert("kq_driver_render3dsetstaticcameracb", camera_hook);
    camera_runs = 0;
    // A full turn is 8192 steps, so 8193 is reported as 1. The texts cut positions towards zero,
    // -2.5 to -2, while the getter below returns the full values.
    kq_scn3d_setcamera(scene, 1.7f, -2.5f, 300.0f, 8193, 0, 2048);
    EXPECT_EQ(camera_runs, 0) << "no static camera without static geometry";
    EXPECT_EQ(profiletext(20), "px=1 py=-2 pz=300");
    EXPECT_EQ(profiletext(21), "ax=1 ay=0 az=2048");
    float x, y, z;
    kq_scn3d_getcamera(scene, &x, &y, &z);
    EXPECT_EQ(x, 1.7f);
    EXPECT_EQ(y, -2.5f);
    EXPECT_EQ(z, 300.0f);

    ptr_teng3d->flags |= KQ_ENG3D_FLAG_STATICGEOM;
    // The angles lie outside one turn on purpose: 8192 + 2048 becomes 2048, -1 becomes 8191 and 3
    // * 8192 + 7 becomes 7. The hook receives them already reduced, in cells 3 to 5.
    kq_scn3d_setcamera(scene, 4.0f, 5.0f, 6.0f, 8192 + 2048, -1, 3 * 8192 + 7);
    const kq_teng3dmatrix turned = scene->cameramatrix;
    EXPECT_EQ(camera_runs, 1);
    EXPECT_EQ(camera_cells[3], 2048);
    EXPECT_EQ(camera_cells[4], 8191);
    EXPECT_EQ(camera_cells[5], 7);
    // The same directions given within one turn must produce the same matrix byte for byte, which
    // holds when the angles are reduced before any sine is taken.
    kq_scn3d_setcamera(scene, 4.0f, 5.0f, 6.0f, 2048, 8191, 7);
    EXPECT_EQ(std::memcmp(&turned, &scene->cameramatrix, sizeof turned), 0);
    EXPECT_EQ(profiletext(21), "ax=2048 ay=8191 az=7");
    kq_plugin_callbackdelete(hook);
}

// 2048 is a quarter of the 8192 steps in a turn. With all angles zero the matrix is not the
// identity: its first and last diagonal entries are -1.
TEST_F(KqScn3dProp, CameraMatrixRowsFollowTheAngles)
{
    struct Case {
        int ax, ay, az;
        kq_teng3dmatrix expected;
    };
    // Quarter turns, where every sine and cosine is exact.
    const Case cases[] = {
        {0, 0, 0, {{-1, 0, 0, 0, 1, 0, 0, 0, -1}}},
        {0, 0, 2048, {{0, 1, 0, 1, 0, 0, 0, 0, -1}}},
        {2048, 0, 0, {{-1, 0, 0, 0, 0, -1, 0, -1, 0}}},
        {0, 2048, 0, {{0, 0, -1, 0, 1, 0, 1, 0, 0}}},
    };
    for (const Case& c : cases) {
        kq_scn3d_setcamera(scene, 0, 0, 0, c.ax, c.ay, c.az);
        for (int i = 0; i < 9; ++i)
            EXPECT_NEAR(scene->cameramatrix.m[i], c.expected.m[i], 1e-6f) << c.ax << " " << c.ay << " " << c.az << " m" << i;
    }
}

// A face of n corners counts as n - 2 triangles, so the triangle and the quad give 1 + 2 = 3, and
// their points 3 + 4 = 7.
TEST_F(KqScn3dProp, StatusReportCountsFacesTrianglesAndPoints)
{
    kq_scn3d_setname(scene, "room");
    addmaterial("wall");
    addtriangle();
    const int quad = addobject({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}});
    kq_obj3d_setfacenbchannel(obj(quad), 0, 1);
    // Widen the quad's face to four corners through a corner of its own.
    kq_tobj3d* o = obj(quad);
    // The face is the object's only one, so its corners fill cells 0 to 2 and the new corner goes
    // into cell 3, right behind them. The corner count and the array have to grow together.
    o->face[0].nbpointface = 4;
    *static_cast<kq_tobj3dpointface*>(kq_array_insertcelldebug(&o->nbpointface, reinterpret_cast<void**>(&o->pointface),
                                                                 sizeof(kq_tobj3dpointface), 3, "test", __LINE__)) =
        kq_tobj3dpointface{3, {}, {}, {}, {}};
    const std::string printed = kq_printed([&] { kq_scn3d_printstatus(scene); });
    EXPECT_EQ(printed,
              "\nScn3d status\n------------\nScn3d name:room\nNb textures:1\nTotal objects:2\nTotal faces:2\n"
              "Total triangles:3\nTotal vertexs:7\n");
    EXPECT_EQ(kq_printed([] { kq_scn3d_printstatus(nullptr); }), "No scn3d in memory\n");
}

}  // namespace
