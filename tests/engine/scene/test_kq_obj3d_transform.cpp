// Per-frame object transforms: the record a platform hook receives, the results through the engine's
// own loops (sprites only translated), work arrays remade for changed counts, the morph frame
// sequence and fraction, and the sphere test's culling and clip flags.
#include <cstring>
#include <functional>
#include <vector>

#include "engine/kernel/kq_plugin.h"
#include "tests/engine/scene/kq_scn3d_fixture.h"
#include "tests/engine/scene/kq_scn3d_view.h"

namespace {

using Points = std::vector<kq_tobj3dpoint>;

// Checks what happens to an object each frame: rotating and projecting its points and normals,
// morphing between stored frames, and culling its bounding sphere. The transform tests prepare an
// object with quad(), run one operation, and compare the result with the record a hook received or
// with an engine loop run on copies of the same arrays. The morph tests move each frame along x,
// so a point's x tells which pair was blended and how far. The sphere tests fill in a bare object
// and read the return value and the clip flags. The expected numbers rely on the view that
// kq_setview sets up.
class Obj3dTransform : public KqScn3dTest {
protected:
    void SetUp() override
    {
        KqScn3dTest::SetUp();
        kq_setview();
    }

    // A quad of two triangles with normals, its frame arrays made, turned and moved for the frame.
    kq_tobj3d* quad()
    {
        kq_tobj3d* o = obj(addobject({{-1, -1, 2}, {1, -1, 2}, {1, 1, 3}, {-1, 1, 3}}, {{0, 1, 2}, {0, 2, 3}}));
        kq_obj3d_makenormpts(o);
        kq_obj3d_makepointer(o, scene);
        kq_eng3d_angletomatrixyzx(&o->matrixdst, 300, 500, -200);
        o->posdstx = 3.5f, o->posdsty = -7.25f, o->posdstz = 40.0f;
        return o;
    }
};

Points copy(const kq_tobj3dpoint* p, int n) { return Points(p, p + n); }

// Compares bit for bit, without tolerance, so both sides must have done the same arithmetic in the
// same order. The length comes from a; b must hold at least as many points.
bool same(const Points& a, const kq_tobj3dpoint* b)
{
    return std::memcmp(a.data(), b, a.size() * sizeof(kq_tobj3dpoint)) == 0;
}

// A global, because the hook is a plain function pointer and cannot capture anything.
kq_tdrivertransform received;

int hook(kq_tgelcontainer*, kq_tplugin*)
{
    // Copies the record itself, but its pointers still lead to the object's own arrays, which is
    // what the test compares.
    received = *static_cast<kq_tdrivertransform*>(kq_plugin_callbackgetvoidparameter(0));
    return 0;
}

TEST_F(Obj3dTransform, AHookReceivesTheObjectsRecord)
{
    kq_tobj3d* o = quad();
    // Cleared first, so that values left from an earlier call cannot pass for this one.
    received = {};
    kq_tplugincallback* callback = kq_plugin_callbackinsert("kq_driver_rotatepts2dcb", hook);
    kq_obj3d_rotatepts2d(o);
    // Removed before the checks: a hook left in place would take over the operations that other
    // tests expect the engine loops to do.
    kq_plugin_callbackdelete(callback);
    EXPECT_EQ(received.source, o->pointsrc);
    EXPECT_EQ(received.destination, o->pointdst3d);
    EXPECT_EQ(received.projected, o->pointdst2d);
    EXPECT_EQ(received.matrix, &o->matrixdst);
    EXPECT_EQ(received.count, 4);
    EXPECT_EQ(received.tx, 3.5f);
    EXPECT_EQ(received.ty, -7.25f);
    EXPECT_EQ(received.tz, 40.0f);
    EXPECT_EQ(received.centrex, 320.0f);
    EXPECT_EQ(received.centrey, 240.0f);
    EXPECT_EQ(received.mindepth, 1.0f);
    EXPECT_EQ(received.factor, ptr_teng3d->projection);
    // The frame array still holds the zeros makepointer gave it, so no engine loop ran beside the
    // hook.
    EXPECT_TRUE(same(Points(4), o->pointdst3d)) << "the hook did the work";
}

// Each operation against the engine loop it must come to, on a plain object and on a sprite.
struct Case {
    const char* name;
    std::function<void(kq_tobj3d*)> operation;
    void (*rotate)(kq_tdrivertransform*);
    void (*sprite)(kq_tdrivertransform*);  // null: the normals are copied
    // True when the operation works from normalsrc to normaldst; there is then no projected output
    // to compare.
    bool normals;
};

TEST_F(Obj3dTransform, WithoutAHookTheEngineLoopsGiveTheResult)
{
    const Case cases[] = {
        {"rotatepts2d", kq_obj3d_rotatepts2d, kq_eng3d_rotatepts2d, kq_eng3d_rotatepts2dfix, false},
        {"rotateblendpts2d", [](kq_tobj3d* o) { kq_obj3d_rotateblendpts2d(o, 0.25f); }, kq_eng3d_rotateblendpts2d,
         kq_eng3d_rotateblendpts2dfix, false},
        {"rotatepts3d", kq_obj3d_rotatepts3d, kq_eng3d_rotatepts3d, kq_eng3d_rotatepts3dfix, false},
        {"rotateblendpts3d", [](kq_tobj3d* o) { kq_obj3d_rotateblendpts3d(o, 0.25f); }, kq_eng3d_rotateblendpts3d,
         kq_eng3d_rotateblendpts3dfix, false},
        {"rotatenormpts", kq_obj3d_rotatenormpts, kq_eng3d_rotatenorm3d, nullptr, true},
        {"rotateblendnormpts", [](kq_tobj3d* o) { kq_obj3d_rotateblendnormpts(o, 0.25f); },
         kq_eng3d_rotateblendnorm3d, nullptr, true},
    };
    for (const Case& c : cases) {
        for (bool sprite : {false, true}) {
            kq_tobj3d* o = quad();
            if (sprite) kq_obj3d_setsprite(o);
            // The previous frame, which the blends mix into.
            for (int i = 0; i < 4; ++i) o->pointdst3d[i] = o->normaldst[i] = {float(i), 2.0f, -3.0f};
            const int n = 4;
            // The copies are taken before the operation runs, because a blend reads the
            // destination as well as writing it. Both sides have to start from the same previous
            // frame.
            Points source = copy(c.normals ? o->normalsrc : o->pointsrc, n);
            Points destination = copy(c.normals ? o->normaldst : o->pointdst3d, n);
            Points projected = copy(o->pointdst2d, n);
            // The same position, view and matrix that quad() and kq_setview gave the object, with
            // the blend share of 0.25 that the lambdas pass.
            kq_tdrivertransform t = {source.data(), destination.data(), projected.data(), &o->matrixdst, n,
                                     3.5f, -7.25f, 40.0f, 320.0f, 240.0f, 1.0f, ptr_teng3d->projection, 0.25f};
            if (!sprite)
                c.rotate(&t);
            else if (c.sprite != nullptr)
                c.sprite(&t);
            else
                destination = source;
            c.operation(o);
            EXPECT_TRUE(same(destination, c.normals ? o->normaldst : o->pointdst3d)) << c.name << " " << sprite;
            if (!c.normals) {
                EXPECT_TRUE(same(projected, o->pointdst2d)) << c.name << " " << sprite;
            }
        }
    }
}

TEST_F(Obj3dTransform, ArraysOfOtherCountsAreRemadeFirst)
{
    // A point inserted after the frame arrays were made.
    kq_tobj3d* o = quad();
    // The object now has five points but frame arrays for four; writing the fifth result without
    // remaking them would run past their end.
    kq_obj3d_insertpoint(o, 5, 6, 7);
    for (auto operation : {kq_obj3d_rotatepts2d, kq_obj3d_rotatepts3d}) {
        operation(o);
        ASSERT_EQ(o->nbpointdst, 5);
        kq_tobj3dpoint expected;
        // This call only rotates, so the object's position is added by hand below. The tolerance
        // allows for rounding in a different order.
        kq_eng3d_transform3d(&o->matrixdst, 5, 6, 7, &expected.x, &expected.y, &expected.z);
        expect_point({o->pointdst3d[4].x, o->pointdst3d[4].y, o->pointdst3d[4].z},
                     {expected.x + 3.5f, expected.y - 7.25f, expected.z + 40.0f}, 1e-4f);
    }
    // Normals made without the frame arrays.
    kq_tobj3d* n = obj(addobject({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}));
    kq_obj3d_makepointer(n, scene);
    // Made after makepointer, so there are normals but no destination cells for them until the
    // rotation makes some.
    kq_obj3d_makenormpts(n);
    // With the identity matrix the rotated normals must equal their sources.
    kq_eng3d_matrixsetidentity(&n->matrixdst);
    kq_obj3d_rotatenormpts(n);
    ASSERT_EQ(n->nbnormaldst, 3);
    for (int i = 0; i < 3; ++i)
        expect_point({n->normaldst[i].x, n->normaldst[i].y, n->normaldst[i].z},
                     {n->normalsrc[i].x, n->normalsrc[i].y, n->normalsrc[i].z});
}

class Obj3dMorph : public KqScn3dTest {
protected:
    // Three points; frame k is them moved by 10 k along x.
    kq_tobj3d* morphing(int frames)
    {
        kq_tobj3d* o = obj(addobject({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}));
        for (int k = 0; k < frames; ++k) {
            kq_obj3d_insertmorphanim(o, k);
            for (int i = 0; i < 3; ++i)
                o->morphpoint[3 * k + i] = {o->pointsrc[i].x + 10.0f * float(k), o->pointsrc[i].y, o->pointsrc[i].z};
        }
        return o;
    }
};

TEST_F(Obj3dMorph, FramePairsRunUpToTheLastAndStartAgain)
{
    kq_tobj3d* o = morphing(5);
    scene->morphspeed = 32768;  // two counts a frame
    scene->count = 1;           // halfway between the pair
    // Five frames make four pairs. The object's and the scene's counts add up, and 65536 is one
    // frame: at step 3, (6 + 1) * 32768 is 3.5 frames, halfway from frame 3 to 4, so x = 1 + 30 +
    // 5 = 36. Step 4 comes to 4.5, which wraps to 0.5 and the first pair.
    const int expected[] = {0, 1, 2, 3, 0};
    for (int step = 0; step < 5; ++step) {
        o->count = static_cast<uint32_t>(2 * step);
        kq_obj3d_morph(scene, o);
        EXPECT_EQ(o->pointsrc[1].x, 1.0f + 10.0f * float(expected[step]) + 5.0f) << step;
    }
}

TEST_F(Obj3dMorph, OneFrameResetsTheShapeToIt)
{
    kq_tobj3d* o = morphing(1);
    // Spoils one point, so the check shows the frame being copied back whatever the counts say.
    o->pointsrc[2] = {9, 9, 9};
    scene->morphspeed = 32768;
    scene->count = 1;
    o->count = 77;
    kq_obj3d_morph(scene, o);
    EXPECT_TRUE(same(copy(o->morphpoint, 3), o->pointsrc));
}

TEST_F(Obj3dMorph, TheFractionStopsShortOfTheSecondFrame)
{
    kq_tobj3d* o = morphing(2);
    scene->morphspeed = 256;
    o->count = 0;
    // At 255 counts the fraction is 255 * 256 / 65536 = 255/256, which makes 255 of an x of 256.
    // One count more is a whole frame, and with a single pair that starts again at frame 0.
    for (auto [count, x] : {std::pair{255, 255.0f}, {256, 0.0f}}) {
        o->morphpoint[3].x = 256.0f;  // frame 1, point 0
        scene->count = count;
        kq_obj3d_morph(scene, o);
        EXPECT_EQ(o->pointsrc[0].x, x) << count;
    }
}

TEST_F(Obj3dMorph, NormalsFollowTheirFrames)
{
    kq_tobj3d* o = morphing(3);
    kq_obj3d_makenormpts(o);
    // The mesh is flat in z, so its computed normals lie along z. A normal along y can only come
    // from this cell.
    o->morphnormal[3 + 1] = {0, 1, 0};  // frame 1, point 1
    scene->morphspeed = 65536;
    scene->count = 0;
    // At 65536 a count, one count lands exactly on frame 1 with no share of frame 2.
    o->count = 1;
    kq_obj3d_morph(scene, o);
    expect_point({o->normalsrc[1].x, o->normalsrc[1].y, o->normalsrc[1].z}, {0, 1, 0});
}

TEST_F(Obj3dMorph, FramesThatNoLongerCoverThePointsAreLeftAlone)
{
    kq_tobj3d* o = morphing(2);
    // Two frames of three points give 6 cells, while four points would need 8. Morphing anyway
    // would mix up the frames and read past the end.
    kq_obj3d_insertpoint(o, 7, 7, 7);
    const Points before = copy(o->pointsrc, 4);
    scene->morphspeed = 65536;
    kq_obj3d_morph(scene, o);
    EXPECT_TRUE(same(before, o->pointsrc));
}

// A sphere of radius r whose centre lands at camera-space (x, y, z): the object turned half round
// by the camera matrix and moved by half the depth, so that both count.
struct Sphere {
    const char* name;
    uint32_t flags;
    int zlimit;
    float x, y, z, r;
    int far;
    // 0 when the sphere is kept, -1 when it is culled.
    int result;
    uint32_t clip;  // the bits 0x800, 0x1000, 0x2000 afterwards
};

class Obj3dCheckSphere : public KqScn3dTest {};

TEST_F(Obj3dCheckSphere, CullsAndMarksAsTheViewSees)
{
    constexpr uint32_t X = KQ_OBJ3D_CROSSX, Y = KQ_OBJ3D_CROSSY, Z = KQ_OBJ3D_CROSSZ, LOD = KQ_OBJ3D_LOD;
    // Ties count as outside: -1 + 2 only reaches the near plane at 1, and 1010 - 10 only reaches
    // the far limit of 1000. Level of detail and the z limit measure depth at z + r / 2, so 15900
    // + 500 = 16400 is beyond 16384, and 100 + 5 = 105 passes a limit of 17 but not 106. Those two
    // tests cull before the clip bits are cleared, which is why X | Y | Z survive there but not in
    // the other culls.
    const Sphere cases[] = {
        {"in front", 0, 0, 0, 0, 100, 10, 30000, 0, 0},
        {"behind the near plane", 0, 0, 0, 0, -5, 2, 30000, -1, 0},
        {"touching the near plane from behind", 0, 0, 0, 0, -1, 2, 30000, -1, 0},
        {"straddling the near plane", 0, 0, 0, 0, 1.5f, 2, 30000, 0, X | Y | Z},
        {"near side at the far limit", 0, 0, 0, 0, 1010, 10, 1000, -1, 0},
        {"far side reaching the far limit", 0, 0, 0, 0, 990, 10, 1000, 0, Z},
        {"level of detail, 3.9 pixels", LOD, 0, 0, 0, 256 - 1.95f, 3.9f, 30000, -1, X | Y | Z},
        {"level of detail, 4 pixels", LOD, 0, 0, 0, 254, 4, 30000, 0, 0},
        {"level of detail beyond 16384", LOD, 0, 0, 0, 15900, 1000, 30000, -1, X | Y | Z},
        {"level of detail within 16384", LOD, 0, 0, 0, 15800, 1000, 30000, 0, 0},
        {"no depth limit without the flag", 0, 0, 0, 0, 15900, 1000, 30000, 0, 0},
        {"z limit 16 is none", 0, 16, 0, 0, 100, 10, 30000, 0, 0},
        {"z limit 17 is a limit", 0, 17, 0, 0, 100, 10, 30000, -1, X | Y | Z},
        {"z limit beyond the mid depth", 0, 106, 0, 0, 100, 10, 30000, 0, 0},
        {"left of the window", 0, 0, -1000, 0, 100, 10, 30000, -1, 0},
        {"below the window", 0, 0, 0, 1000, 100, 10, 30000, -1, 0},
        {"near side crossing the right edge", 0, 0, 120, 0, 100, 10, 30000, 0, X},
        {"near side crossing the top edge", 0, 0, 0, -90, 100, 10, 30000, 0, Y},
    };
    for (const Sphere& c : cases) {
        kq_setview(c.far);
        kq_tobj3d o{};
        // The three clip bits go in set, so that a case expecting 0 proves they were cleared and
        // not just left unset.
        o.flags = c.flags | X | Y | Z;
        o.zlimit = c.zlimit;
        o.matrixdst = {{-1, 0, 0, 0, 1, 0, 0, 0, -1}};
        // The matrix negates x and z, so both are stored negated. For z = 100 the centre is stored
        // at -50, turns to 50, and posdstz adds the other 50.
        o.spherex = -c.x, o.spherey = c.y, o.spherez = -c.z / 2.0f;
        o.posdstz = c.z / 2.0f;
        o.sphere = c.r;
        EXPECT_EQ(kq_obj3d_checksphere(scene, &o), c.result) << c.name;
        EXPECT_EQ(o.flags & (X | Y | Z), c.clip) << c.name;
        // Flags other than the clip bits must come through unchanged.
        EXPECT_EQ(o.flags & ~(X | Y | Z), c.flags) << c.name;
    }
}

}  // namespace
