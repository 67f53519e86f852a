// The 3D engine's context: install and its back end, uninstall, the clipping window, far limit,
// field of view, background colour and welding size, and the last collision record.
#include <vector>

#include "driver/kq_lowdriver.h"
#include "engine/core/kq_memarray.h"
#include "engine/files/kq_field.h"
#include "engine/kernel/kq_driver.h"
#include "engine/render/kq_render.h"
#include "engine/render/kq_render_soft.h"
#include "tests/engine/eng3d/kq_eng3d_fixture.h"

namespace {

using Eng3dContext = Eng3dTest;

// No install comes first: the default must already stand in the engine's getter and in the math
// library's own copy, which have to agree.
TEST_F(Eng3dContext, TheWeldingSizeStartsAtOne)
{
    EXPECT_EQ(kq_eng3d_getweldingsize(), 1.0f);
    EXPECT_EQ(kq_eng3d_mathstate.weldingsize, 1.0f);
}

TEST_F(Eng3dContext, InstallTakesTheWholeScreenAndTheDefaults)
{
    EXPECT_EQ(install(0x20), 0); // the driver's own 3D install answers 0
    const kq_teng3d& e = *ptr_teng3d;
    EXPECT_EQ(e.installed, 1);
    // 0x20 is what the caller asked for. Install adds 0x80, as the back end offers camera space
    // and a depth buffer, and 0x1, the bit an empty clipping window takes away: 0xA1 in all.
    EXPECT_EQ(kq_eng3d_getflag(), 0x20 | 0x80 | 0x1);
    EXPECT_EQ(kq_eng3d_getclippingxmin(), 0);
    // The integer bounds are inclusive, 0 to 639, while the float bounds checked below lie one
    // past the last pixel, at 640 and 480.
    EXPECT_EQ(kq_eng3d_getclippingxmax(), kScreenWidth - 1);
    EXPECT_EQ(kq_eng3d_getclippingymin(), 0);
    EXPECT_EQ(kq_eng3d_getclippingymax(), kScreenHeight - 1);
    EXPECT_EQ(e.fclipxmax, float(kScreenWidth));
    EXPECT_EQ(e.fclipymax, float(kScreenHeight));
    EXPECT_EQ(kq_eng3d_getclippingzmax(), 32767);
    EXPECT_EQ(kq_eng3d_getfov(), 2048);
    EXPECT_EQ(e.centerx, 320.0f);
    EXPECT_EQ(e.centery, 240.0f);
    // The fixture sets a 16 bit mode, so a row of 640 pixels takes 1280 bytes.
    EXPECT_EQ(e.screenpitch, 2 * kScreenWidth);
    EXPECT_EQ(e.screenbuffer, kq_screen_getbuffer());
    // The factor is twice the tangent of half the field of view over the window's height. At the
    // default 2048 that tangent is 1, which leaves 2 / 480.
    EXPECT_FLOAT_EQ(e.projection, 2.0f / kScreenHeight);
    EXPECT_EQ(backend->verbs(), std::vector<std::string>{"render3dinstall"});
}

TEST_F(Eng3dContext, TheFaceBudgetSizesThePools)
{
    struct Case {
        int budget, vertices, faces;
    };
    // The budget has a floor of 90 faces and the vertex pool holds three for each face: 10 and -4
    // both give 90 and 270, while 100 gives 100 and 300.
    for (const Case& c : {Case{10, 270, 90}, Case{-4, 270, 90}, Case{100, 300, 100}}) {
        install(0x20, c.budget);
        EXPECT_EQ(ptr_teng3d->facebudget, c.faces) << c.budget;
        EXPECT_EQ(kq_memarray_getnbtotalcell(ptr_teng3d->vertexpool), c.vertices) << c.budget;
        EXPECT_EQ(kq_memarray_getnbtotalcell(ptr_teng3d->facepool), c.faces) << c.budget;
        // Needed before the next pass, because an install over a running engine is refused and
        // keeps the old pools.
        kq_eng3d_uninstall();
    }
}

// The caller passes 0x2 but not 0x4; install has to add the second bit itself.
TEST_F(Eng3dContext, WireframeForcesOneChannel)
{
    install(0x22);
    EXPECT_EQ(kq_eng3d_getflag() & 0x6, 0x6);
}

// How the driver's capabilities turn the caller's flags into the engine's.
TEST_F(Eng3dContext, TheCapabilitiesDecideTheVertexSpaceAndTheGeometry)
{
    struct Case {
        int depthbuffer, cameraspace, staticgeom, dynamicgeom;
        uint32_t flags, expected;
    };
    // With everything available 0x320 gains 0x80 and 0x1 and becomes 0x3A1. Without static
    // geometry 0x100 drops out, giving 0x2A1; without dynamic geometry 0x200 does, giving 0x1A1.
    const Case cases[] = {
        {1, 1, 1, 1, 0x320, 0x3A1},
        {0, 1, 1, 1, 0x3A0, 0x361}, // camera space without a depth buffer
        {1, 0, 1, 1, 0x0E0, 0x061}, // no camera space: 0x80 goes, the caller's 0x40 stays
        {0, 0, 1, 1, 0x0A0, 0x021},
        {1, 1, 0, 1, 0x320, 0x2A1},
        {1, 1, 1, 0, 0x320, 0x1A1},
    };
    for (const Case& c : cases) {
        // The answers must be set before install, which turns them into flags.
        backend->capability[2] = c.depthbuffer;
        backend->capability[3] = c.cameraspace;
        backend->capability[4] = c.staticgeom;
        backend->capability[6] = c.dynamicgeom;
        install(c.flags);
        EXPECT_EQ(kq_eng3d_getflag(), static_cast<int>(c.expected)) << std::hex << c.flags;
        kq_eng3d_uninstall();
    }
}

// Without 3D hardware the software rasterizer draws from screen-space corners: no camera-space or
// geometry flag survives, not even a caller's 0x40, and the driver's 3D side is never called.
TEST_F(Eng3dContext, WithoutHardwareTheSoftwareRasterizerIsInstalled)
{
    struct Case {
        int hardware;
        uint32_t flags;
    };
    // Two ways to the software rasterizer: no hardware although 0x20 asks for it, or hardware
    // present but 0x20 missing from the flags. Of the caller's bits just 0x10 is kept, so 0x3E0
    // ends as 0x1 and 0x3D0 as 0x11.
    for (const Case& c : {Case{0, 0x3E0}, Case{1, 0x3D0}}) {
        backend->capability[1] = c.hardware;
        // Camera space is offered on purpose, so its flags are missing because of the software
        // path and not for want of the capability.
        backend->capability[3] = 1;
        EXPECT_EQ(kq_eng3d_install(c.flags, 100), 0);
        EXPECT_EQ(ptr_teng3d->installed, 1);
        EXPECT_EQ(static_cast<uint32_t>(kq_eng3d_getflag()), (c.flags & 0x10) | 0x1);
        EXPECT_NE(ptr_teng3d->spanbuffer, nullptr);
        EXPECT_NE(kq_render_zbuffer, nullptr);
        EXPECT_EQ(ptr_teng3d->backend.vertex, &kq_render_polygonvertex);
        EXPECT_EQ(ptr_teng3d->backend.clearscreen, &kq_render_clearscreen);
        // The software path has no function for this slot, so it must not be called without a
        // check.
        EXPECT_EQ(ptr_teng3d->backend.drawstaticgeom, nullptr);
        kq_eng3d_uninstall();
        EXPECT_EQ(ptr_teng3d->spanbuffer, nullptr);
        EXPECT_EQ(kq_render_zbuffer, nullptr);
        EXPECT_EQ(ptr_trenderzbufscan, nullptr);
        // The recorder keeps its calls over both cases, so this covers install and uninstall
        // alike.
        EXPECT_TRUE(backend->calls.empty());
    }
}

TEST_F(Eng3dContext, TheSlotsFollowTheHookRule)
{
    // With the recorder in place the slots hold the kq_driver functions, through which calls reach
    // it; without it an install fills them with the kq_lowdriver functions directly.
    install(0x20);
    const kq_teng3dbackend& hooked = ptr_teng3d->backend;
    EXPECT_EQ(hooked.shader, &kq_driver_render3dshader);
    EXPECT_EQ(hooked.vertex, &kq_driver_render3dvertex);
    EXPECT_EQ(hooked.flush, &kq_driver_screenflush3d);
    EXPECT_EQ(hooked.sqrt, &kq_driver_sqrt);
    // Comparing addresses does not show where a call ends up, so three slots are called and the
    // recorder must list them in that order.
    hooked.start(ptr_teng3d);
    hooked.clearscreen(ptr_teng3d);
    hooked.drawstaticgeom(ptr_teng3d);
    EXPECT_EQ(backend->verbs(), (std::vector<std::string>{"render3dinstall", "render3dstart", "render3dclearscreen",
                                                         "render3ddrawstaticgeom"}));
    EXPECT_EQ(backend->calls.back().pointer, ptr_teng3d);
    kq_eng3d_uninstall();

    // The recorder goes after the uninstall and before the next install, since the slots are
    // filled at install. The cleanup registered by the first install also takes down this second
    // one.
    backend.reset();
    kq_eng3d_install(0x20, 100);
    const kq_teng3dbackend& low = ptr_teng3d->backend;
    EXPECT_EQ(low.shader, &kq_lowdriver_render3dshader);
    EXPECT_EQ(low.vertex, &kq_lowdriver_render3dvertex);
    EXPECT_EQ(low.flush, &kq_lowdriver_screenflush3d);
    EXPECT_EQ(low.sqrt, &kq_lowdriver_sqrt);
    EXPECT_EQ(low.fastsqrt, &kq_lowdriver_fastsqrt);
}

TEST_F(Eng3dContext, UninstallReleasesAndMisuseIsReported)
{
    install(0x20);
    kq_eng3d_install(0x20, 500);
    EXPECT_TRUE(reported("Error, eng3d is allready installed!"));
    // The refused install must change nothing: the budget stays at the fixture's 4096 and does not
    // become 500.
    EXPECT_EQ(ptr_teng3d->facebudget, 4096);

    kq_eng3d_uninstall();
    EXPECT_EQ(ptr_teng3d->installed, 0);
    EXPECT_EQ(kq_eng3d_getflag(), 0);
    EXPECT_EQ(ptr_teng3d->bucket, nullptr);
    EXPECT_EQ(ptr_teng3d->facepool, nullptr);
    EXPECT_EQ(backend->verbs(), (std::vector<std::string>{"render3dinstall", "render3duninstall"}));
    // Has to be checked before the second uninstall: reported searches the whole console text,
    // where that message then stays.
    EXPECT_FALSE(reported("Error, eng3d is not installed!"));
    kq_eng3d_uninstall();
    EXPECT_TRUE(reported("Error, eng3d is not installed!"));
}

TEST_F(Eng3dContext, AnEmptyWindowDisablesDrawingAndKeepsItsBounds)
{
    install(0x20);
    // The left bound 10 lies right of 5, so the window is empty. The bounds are stored as given
    // and only the drawing bit goes; the next valid window brings it back.
    kq_eng3d_setclipping(10, 5, 0, 100, 1000);
    EXPECT_EQ(kq_eng3d_getflag() & 0x1, 0);
    EXPECT_EQ(kq_eng3d_getclippingxmin(), 10);
    EXPECT_EQ(kq_eng3d_getclippingxmax(), 5);
    kq_eng3d_setclipping(-20, 9999, 10, 109, 1000);
    EXPECT_EQ(kq_eng3d_getflag() & 0x1, 0x1);
    EXPECT_EQ(kq_eng3d_getclippingxmin(), 0);
    EXPECT_EQ(kq_eng3d_getclippingxmax(), kScreenWidth - 1);
    // The centre is half the sum of the inclusive bounds in whole numbers: (0 + 639) / 2 gives 319
    // and (10 + 109) / 2 gives 59. The height is 109 - 10 + 1 = 100, hence the projection below.
    EXPECT_EQ(ptr_teng3d->centerx, 319.0f);
    EXPECT_EQ(ptr_teng3d->centery, 59.0f);
    EXPECT_EQ(ptr_teng3d->fclipymax, 110.0f);
    EXPECT_FLOAT_EQ(ptr_teng3d->projection, 2.0f / 100.0f);
}

TEST_F(Eng3dContext, TheFarLimitIsClampedAndChoosesTheBucketShift)
{
    struct Case {
        int far, stored, shift;
    };
    // The shift is the smallest for which the limit is at most 32767 shifted left by it: 524272 is
    // 32767 * 16 and needs 4, one more needs 5. The largest limit, 8388352, is 32767 * 256, and
    // the smallest is 1.
    const Case cases[] = {
        {0, 1, 0},           {-7, 1, 0},          {9000000, 8388352, 8}, {32767, 32767, 0},
        {32768, 32768, 1},   {65534, 65534, 1},   {524272, 524272, 4},   {524273, 524273, 5},
        {4194177, 4194177, 8},
    };
    for (const Case& c : cases) {
        // The engine is not installed in this test; setting the window must work without it.
        kq_eng3d_setclipping(0, 100, 0, 100, c.far);
        EXPECT_EQ(kq_eng3d_getclippingzmax(), c.stored) << c.far;
        EXPECT_EQ(ptr_teng3d->ffarlimit, float(c.stored)) << c.far;
        EXPECT_EQ(ptr_teng3d->bucketshift, c.shift) << c.far;
    }
}

// The projection factor follows the field of view (half of it, rounded up, through the tangent
// table) over the window's height; the math library projects with it.
TEST_F(Eng3dContext, TheFieldOfViewIsClampedAndSetsTheProjection)
{
    install(0x20);
    struct Case {
        int angle, stored;
    };
    // The angle is held between 256 and 3000. The odd 1001 checks the rounding: (1001 + 1) >> 1 is
    // 501, where plain halving would give 500.
    for (const Case& c : {Case{100, 256}, Case{5000, 3000}, Case{1001, 1001}}) {
        kq_eng3d_setfov(c.angle);
        EXPECT_EQ(kq_eng3d_getfov(), c.stored);
        EXPECT_EQ(ptr_teng3d->projection, 2.0f * kq_eng3d_getftan((c.stored + 1) >> 1) / float(kScreenHeight));
    }
    float x = 10.0f, y = 0.0f;
    // Uses the projection left by the last case, 1001, and so shows that the math library follows
    // the latest setfov.
    kq_eng3d_convert2d(&x, &y, 4.0f);
    EXPECT_FLOAT_EQ(x, 10.0f / (4.0f * ptr_teng3d->projection));
}

TEST_F(Eng3dContext, TheBackgroundColourIsClamped)
{
    kq_eng3d_setbackgroundcolor(-5, 300, 128);
    // Starting from -1, a value no channel can have after clamping, shows up a channel the getter
    // failed to write.
    int r = -1, g = -1, b = -1;
    kq_eng3d_getbackgroundcolor(&r, &g, &b);
    EXPECT_EQ(std::vector<int>({r, g, b}), std::vector<int>({0, 255, 128}));
}

TEST_F(Eng3dContext, WireframeSwitchesAreIgnoredInHardware)
{
    // Before an install the switch must leave the flags at 0. After it, in hardware, the wireframe
    // bit stays as install set it, in both directions.
    kq_eng3d_switchtowireframe();
    EXPECT_EQ(kq_eng3d_getflag(), 0);
    install(0x20);
    kq_eng3d_switchtowireframe();
    EXPECT_EQ(kq_eng3d_getflag() & 0x2, 0);
    kq_eng3d_uninstall();
    install(0x22);
    kq_eng3d_switchtozbuffer();
    EXPECT_EQ(kq_eng3d_getflag() & 0x2, 0x2);
}

TEST_F(Eng3dContext, TheWeldingSizeIsClampedAndWrittenToTheOptions)
{
    // The option holds the size times 256, after clamping to 0 to 256: 0.25 is written as 64 and
    // 300 as 65536. No case gives 32, so a missing write would be noticed.
    kq_tfield* field = usesystemfield({{"importer_weldingsize", "32"}});
    struct Case {
        float size, stored;
        const char* key;
    };
    for (const Case& c : {Case{0.25f, 0.25f, "64"}, Case{300.0f, 256.0f, "65536"}, Case{-1.0f, 0.0f, "0"}}) {
        kq_eng3d_setweldingsize(c.size);
        EXPECT_EQ(kq_eng3d_getweldingsize(), c.stored);
        EXPECT_EQ(kq_eng3d_mathstate.weldingsize, c.stored);
        EXPECT_STREQ(kq_field_getnamedkeyvalue(field, "importer_weldingsize"), c.key);
    }
}

TEST_F(Eng3dContext, InstallClearsTheLastCollision)
{
    // The record can be filled without an engine. Each part gets a value other than zero, so the
    // zeros after install can only come from the clearing.
    kq_eng3d_setcol3dtype(5);
    kq_eng3d_setcol3dactor(3);
    kq_eng3d_setcol3deventbox(4);
    kq_eng3d_setcol3dsector(2);
    kq_eng3d_setcol3dobj3d(7);
    kq_eng3d_setcol3dface(9);
    kq_eng3d_setcol3dpos(1, 2, 3);
    kq_eng3d_setcol3dnorm(0, 1, 0);
    float x, y, z;
    kq_eng3d_getcol3dnorm(&x, &y, &z);
    EXPECT_EQ(y, 1.0f);

    install(0x20);
    EXPECT_EQ(std::vector<int>({kq_eng3d_getcol3dtype(), kq_eng3d_getcol3dactor(), kq_eng3d_getcol3deventbox(),
                                kq_eng3d_getcol3dsector(), kq_eng3d_getcol3dobj3d(), kq_eng3d_getcol3dface()}),
              std::vector<int>(6, 0));
    EXPECT_EQ(kq_eng3d_getcol3dpos(&x, &y, &z), 0);
    EXPECT_EQ(std::vector<float>({x, y, z}), std::vector<float>(3, 0.0f));
    kq_eng3d_getcol3dnorm(&x, &y, &z);
    EXPECT_EQ(std::vector<float>({x, y, z}), std::vector<float>(3, 0.0f));
}

} // namespace
