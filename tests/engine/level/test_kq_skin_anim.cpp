// Skin animation at run time: counters clamped, looped and tested against the event frame, the
// cross-fade a switch starts with, and a welded body posed in every mode, its seams closed, drawn
// only where the mode draws.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/kq_sys.h"
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_profile.h"
#include "tests/engine/level/kq_skin_fixture.h"
#include "tests/engine/scene/kq_scn3d_view.h"
#include "tests/support/kq_eng3drecorder.h"

namespace {

class KqSkinAnim : public KqSkinTest {
protected:
    // A one-object skin keyed at one frame per counter unit, with the animations given.
    kq_tskin* timed(std::initializer_list<kq_tskinanim> anims, int32_t speed = 65536)
    {
        kq_tskin* skin = skinof({{"Arm"}});
        skin->scn3d[0]->quaternspeed = speed;
        for (const kq_tskinanim& a : anims) addanim(skin, a.name, a.blendtype, a.blendanim, a.start, a.size, a.event);
        return skin;
    }
};

TEST_F(KqSkinAnim, CountersAreClampedLoopedAndTestedAgainstTheEventFrame)
{
    kq_tskin* skin = timed({{"stand", 0, -1, 0, 10, 5}, {"walk", 0, -1, 10, 21, 10}, {"still", 0, -1, 31, 1, 0}});
    const struct {
        int anim;
        uint32_t last, counter;
        int bits;
        uint32_t after;
    } cases[] = {
        {1, 0, 9, 0, 10},    // before the start: its first frame
        {1, 19, 20, 2, 20},  // the event frame crossed, the counter kept
        {1, 20, 21, 0, 21},  // crossed already
        {1, 0, 30, 4, 10},   // the last frame is the first again
        {1, 0, 45, 6, 25},   // wrapped beyond the event frame
        {2, 31, 31, 6, 31},  // one frame: loops on every update and holds it
        {2, 0, 90, 6, 31},
        {7, 0, 12, 4, 3},    // out of range: animation 0
        {-1, 0, 4, 0, 4},
    };
    for (const auto& c : cases) {
        uint32_t counter = c.counter;
        EXPECT_EQ(kq_skin_updateanim(skin, c.anim, c.last, &counter), c.bits) << c.anim << " at " << c.counter;
        EXPECT_EQ(counter, c.after) << c.anim << " at " << c.counter;
    }
    uint32_t counter = 5;
    EXPECT_EQ(kq_skin_updateanim(nullptr, 0, 0, &counter), 0);
    EXPECT_EQ(kq_skin_updateanim(keep(kq_skin_new()), 0, 0, &counter), 0);
    EXPECT_EQ(counter, 5u);
}

TEST_F(KqSkinAnim, FirstCountersFollowTheKeySpeed)
{
    for (const auto& [speed, counter] : std::vector<std::pair<int32_t, uint32_t>>{{65536, 10}, {32768, 20}, {131072, 5}}) {
        kq_tskin* skin = timed({{"stand", 0, -1, 0, 10, 5}, {"walk", 0, -1, 10, 21, 10}}, speed);
        EXPECT_EQ(kq_skin_initanim(skin, 1), counter) << speed;
        EXPECT_EQ(kq_skin_initanim(skin, 2), 0u);
    }
    // Morph frames time the scene when it has no key speed; with neither every counter is frame 0.
    kq_tskin* morphed = timed({{"walk", 0, -1, 10, 21, 10}}, 0);
    morphed->scn3d[0]->morphspeed = 65536 * 2;
    EXPECT_EQ(kq_skin_initanim(morphed, 0), 5u);
    morphed->scn3d[0]->morphspeed = 0;
    EXPECT_EQ(kq_skin_initanim(morphed, 0), 0u);
    uint32_t counter = 700;
    EXPECT_EQ(kq_skin_updateanim(morphed, 0, 0, &counter), 0);
    EXPECT_EQ(counter, 0u);
}

TEST_F(KqSkinAnim, ASwitchCrossFadesByTheHigherBlendType)
{
    kq_tskin* skin = timed({{"a", 3, -1, 0, 2, 0}, {"b", 0, -1, 2, 2, 0}, {"c", 2, 0, 4, 2, 0}, {"d", 1, 3, 6, 2, 0}, {"e", 0, -1, 8, 2, 0}});
    const struct {
        int source, n;
        float weight;
    } weights[] = {{0, 1, 1.0f}, {1, 0, 1.0f}, {2, 3, 0.75f}, {3, 1, 0.5f}, {1, 4, 0.0f}, {9, 1, 0.0f}, {1, -1, 0.0f}};
    for (const auto& w : weights) EXPECT_EQ(kq_skin_initanimblend(skin, w.source, w.n), w.weight) << w.source << w.n;
    EXPECT_EQ(kq_skin_initanimblendanim(skin, 1, 2), 0) << "its own blend animation";
    EXPECT_EQ(kq_skin_initanimblendanim(skin, 1, 4), 1) << "the pose that was playing";
    EXPECT_EQ(kq_skin_initanimblendanim(skin, 1, 3), 3) << "blending from itself: no cross-fade";
    EXPECT_EQ(kq_skin_initanimblendanim(skin, 8, 2), 2);
    EXPECT_EQ(kq_skin_initanimblend(nullptr, 0, 1), 0.0f);
}

// A welded body over an installed engine on the recording back end: an arm and a hand, the hand's
// keys pulling it a quarter unit off the arm's edge from frame 1 on.
class KqSkinProcess : public KqSkinTest {
protected:
    std::optional<KqEng3dRecorder> backend;
    kq_tskin* body = nullptr;
    kq_tskin* hook = nullptr;

    void SetUp() override
    {
        KqSkinTest::SetUp();
        use(kq_profile_install, kq_profile_uninstall);
        kq_sys_setdebugmode(0);
        use([this] { backend.emplace(); }, [this] { backend.reset(); });
        use([] { kq_eng3d_install(KQ_ENG3D_FLAG_HARDWARE, 4096); }, [] { kq_eng3d_uninstall(); });
        kq_setview(1000);
        kq_world3d_setcamera(world, 0, 0, 50, 0, 0, 0);
        body = skinof({{"lvod0_Arm", 0.0f, 0.0f}, {"weld0_Hand", 1.0f, 1.0f}}, 2);
        kq_tscn3d* walk = bodyscene({{"Arm", 0.0f, 0.0f}, {"Hand", 0.0f, 1.0f}}, 3);
        for (int k = 1; k < 3; ++k) walk->obj3d[1].quatern[k].px += 0.25f;
        kq_skin_insertanim(body, walk, "walk");
        kq_scn3d_free(walk);
        body->scn3d[0]->quaternspeed = 65536;
        for (kq_tscn3d* level : body->scn3d) if (level != nullptr) level->flags |= KQ_SCN3D_SCENEMATRIX;
        // The body hangs from its pivot 5 units along x.
        hook = skinof({{"Hook", 5.0f}});
        hook->scn3d[0]->flags |= KQ_SCN3D_SCENEMATRIX;
    }

    // Faces the back end drew in one frame of processing.
    int drawn(int mode, float weight = 1.0f, kq_teng3dmatrix* matrix = nullptr)
    {
        backend->calls.clear();
        kq_eng3d_begin3d();
        process(mode, weight, matrix);
        kq_eng3d_end3d();
        const std::vector<std::string> verbs = backend->verbs();
        return static_cast<int>(std::count(verbs.begin(), verbs.end(), "render3dbegin"));
    }

    void process(int mode, float weight = 1.0f, kq_teng3dmatrix* matrix = nullptr, uint32_t counter = 1, uint32_t blend = 0)
    {
        kq_skin_process(body, world, 0, 10.0f, 0.0f, 0.0f, 0, 0, 0, matrix, hook, 0, &hook->scn3d[0]->obj3d[0], counter,
                        blend, weight, mode);
    }

    // Every linked pair of the weld at one place in the array the mode leaves.
    void expectclosed(const char* what, bool screen)
    {
        const kq_tskinweld& weld = body->weld[0][0];
        const kq_tobj3d &arm = body->scn3d[0]->obj3d[weld.srcobj3d], &hand = body->scn3d[0]->obj3d[weld.dstobj3d];
        ASSERT_EQ(links(weld).size(), 2u);
        for (const kq_tskinvertexlink& link : links(weld)) {
            const kq_tobj3dpoint &a = arm.pointdst3d[link.src], &b = hand.pointdst3d[link.dst];
            EXPECT_EQ(std::vector<float>({a.x, a.y, a.z}), std::vector<float>({b.x, b.y, b.z})) << what;
            if (!screen) continue;
            const kq_tobj3dpoint &p = arm.pointdst2d[link.src], &q = hand.pointdst2d[link.dst];
            EXPECT_EQ(std::vector<float>({p.x, p.y, p.z}), std::vector<float>({q.x, q.y, q.z})) << what;
        }
    }

    // The world x of the seam after an origin mode.
    float seamx() const
    {
        const kq_tskinweld& weld = body->weld[0][0];
        return body->scn3d[0]->obj3d[weld.srcobj3d].pointdst3d[links(weld)[0].src].x;
    }
};

TEST_F(KqSkinProcess, WeldedVerticesCoincideAfterEveryMode)
{
    for (float weight : {1.0f, 0.5f})
        for (int mode = KQ_SKIN_ORIGIN; mode <= KQ_SKIN_ATTACHDRAW; ++mode) {
            const std::string what = "mode " + std::to_string(mode) + " weight " + std::to_string(weight);
            drawn(mode, weight);
            expectclosed(what.c_str(), mode != KQ_SKIN_ORIGIN && mode != KQ_SKIN_ATTACHORIGIN);
        }
}

TEST_F(KqSkinProcess, OriginModesLeaveWorldPositionsWithTheSeamHalfWay)
{
    // At frame 1 the arm ends at x 2 and the hand begins at 2.25; the actor stands at x 10.
    process(KQ_SKIN_ORIGIN);
    EXPECT_FLOAT_EQ(seamx(), 12.125f);
    process(KQ_SKIN_ATTACHORIGIN);
    EXPECT_FLOAT_EQ(seamx(), 17.125f) << "hung from the hook";
    // Frame 0 is closed already; the cross-fade moves half way towards frame 1.
    process(KQ_SKIN_ORIGIN, 1.0f, nullptr, 0);
    EXPECT_FLOAT_EQ(seamx(), 11.0f);
    process(KQ_SKIN_ORIGIN, 0.5f, nullptr, 1, 0);
    EXPECT_FLOAT_EQ(seamx(), 11.5625f);
    // Weight 0 at the same counters shows that counter's pose.
    process(KQ_SKIN_ORIGIN, 0.0f, nullptr, 1, 1);
    EXPECT_FLOAT_EQ(seamx(), 12.125f);
    // A custom matrix turns the body: a half turn about y sends the seam to the other side.
    kq_teng3dmatrix half = {{-1, 0, 0, 0, 1, 0, 0, 0, -1}};
    process(KQ_SKIN_ORIGIN, 1.0f, &half);
    EXPECT_FLOAT_EQ(seamx(), 7.875f);
}

TEST_F(KqSkinProcess, DrawingModesDrawAndTheOthersDoNot)
{
    const int faces = 2;
    EXPECT_EQ(drawn(KQ_SKIN_DRAW), faces) << "welded: through the transformed points";
    EXPECT_EQ(drawn(KQ_SKIN_ATTACHDRAW), faces);
    EXPECT_EQ(drawn(KQ_SKIN_DRAW, 0.5f), faces);
    for (int mode : {KQ_SKIN_ORIGIN, KQ_SKIN_TRANSFORM, KQ_SKIN_NODRAW, KQ_SKIN_ATTACHORIGIN, KQ_SKIN_ATTACHTRANSFORM})
        EXPECT_EQ(drawn(mode), 0) << mode;
    // What mode 1 transformed, mode 7 draws.
    process(KQ_SKIN_TRANSFORM);
    backend->calls.clear();
    EXPECT_EQ(drawn(KQ_SKIN_DRAWTRANSFORMED), faces);
    // Unwelded and without custom matrix: drawn in one pass.
    kq_skin_deleteweld(body, 0, body->weld[0][0].dstobj3d);
    EXPECT_EQ(drawn(KQ_SKIN_DRAW), faces);
    EXPECT_EQ(drawn(KQ_SKIN_NODRAW), 0);
}

TEST_F(KqSkinProcess, MissingPartsDoNothing)
{
    const kq_tobj3dpoint before = body->scn3d[0]->obj3d[0].pointdst3d[0];
    kq_skin_process(body, world, 1, 0, 0, 0, 0, 0, 0, nullptr, nullptr, 0, nullptr, 0, 0, 1.0f, KQ_SKIN_ORIGIN);
    kq_skin_process(body, world, 3, 0, 0, 0, 0, 0, 0, nullptr, nullptr, 0, nullptr, 0, 0, 1.0f, KQ_SKIN_ORIGIN);
    kq_skin_process(body, nullptr, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, 0, nullptr, 0, 0, 1.0f, KQ_SKIN_ORIGIN);
    kq_skin_process(body, world, 0, 0, 0, 0, 0, 0, 0, nullptr, hook, 1, &hook->scn3d[0]->obj3d[0], 0, 0, 1.0f,
                    KQ_SKIN_ATTACHORIGIN);
    kq_skin_process(body, world, 0, 0, 0, 0, 0, 0, 0, nullptr, hook, 0, nullptr, 0, 0, 1.0f, KQ_SKIN_ATTACHORIGIN);
    const kq_tobj3dpoint after = body->scn3d[0]->obj3d[0].pointdst3d[0];
    EXPECT_EQ(std::vector<float>({before.x, before.y, before.z}), std::vector<float>({after.x, after.y, after.z}));
    kq_skin_process(nullptr, world, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, 0, nullptr, 0, 0, 1.0f, KQ_SKIN_DRAW);
}

} // namespace
