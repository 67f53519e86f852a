// Where new objects go, the floor and cursor steps, and the live edit view driven from the desk:
// axis picking, drags, the camera's flight, its step and its turn inertia.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "engine/editor/kq_baseed_place.h"
#include "engine/eng3d/kq_eng3d.h"
#include "platform/vi.h"
#include "tests/engine/editor/kq_baseed_place_fixture.h"

namespace {

using KqBaseedPlace = KqBaseedPlaceTest;


// Compares coordinate by coordinate, so a failure shows which one is off. A tolerance of 0 asks
// for exact equality.
void expectnear(KqPlacePoint got, KqPlacePoint want, float tolerance, const std::string& what)
{
    EXPECT_NEAR(got.x, want.x, tolerance) << what;
    EXPECT_NEAR(got.y, want.y, tolerance) << what;
    EXPECT_NEAR(got.z, want.z, tolerance) << what;
}

TEST_F(KqBaseedPlace, NewObjectsGoToTheCursorTheLookTheFloorUnderTheCameraOrTheCamera)
{
    // Each case expects a later choice in the order tried: cursor, look, drop to the floor,
    // camera. In the third the level look meets nothing, but the floor lies straight below. In the
    // fourth x 5000 is beside the floor, so the drop fails too.
    struct Case {
        const char* what;
        int cursormode;
        KqPlacePoint camera;
        int pitch;
        KqPlacePoint want;
    };
    // Pitch -1024 looks 45 degrees down: from 500 above the floor the look lands 500 further on.
    const Case cases[] = {
        {"cursor mode 1", 1, {100, -500, -300}, -1024, {7, -8, 9}},
        {"look onto the floor", 0, {100, -500, -300}, -1024, {100, 0, -800}},
        {"floor under the camera", 0, {100, -500, -300}, 0, {100, 0, -300}},
        {"no floor at all", 0, {5000, -500, -300}, 0, {5000, -500, -300}},
    };
    for (const Case& c : cases) {
        kq_baseed_setcursormode(c.cursormode);
        // The cursor is set for the other mode as well, so a point taken from it by mistake would
        // show as (7, -8, 9).
        ptr_tbaseed.cursorposx = 7, ptr_tbaseed.cursorposy = -8, ptr_tbaseed.cursorposz = 9;
        camera(c.camera.x, c.camera.y, c.camera.z, c.pitch);
        KqPlacePoint got{};
        kq_baseed_placementpoint(level, &got.x, &got.y, &got.z);
        expectnear(got, c.want, 2.0f, c.what);
    }
    // The mode is still 0 from the last case. This repeats it without tolerance, as the camera's
    // position has to come back unchanged.
    camera(5000, -500, -300);
    KqPlacePoint exact{};
    kq_baseed_placementpoint(level, &exact.x, &exact.y, &exact.z);
    EXPECT_EQ(exact.x, 5000.0f) << "exactly at the camera";
    EXPECT_EQ(exact.y, -500.0f);
    EXPECT_EQ(exact.z, -300.0f);
}

TEST_F(KqBaseedPlace, FindFloorAndCursorCastMoveOnlyOnContact)
{
    float y = 0.0f;
    ASSERT_TRUE(kq_baseed_findfloor(level, 300.0f, -700.0f, -100.0f, &y));
    EXPECT_NEAR(y, 0.0f, 2.0f);
    // The search goes downward only: y 100 is already under the floor at 0, since y grows
    // downward.
    EXPECT_FALSE(kq_baseed_findfloor(level, 300.0f, 100.0f, -100.0f, &y)) << "below the floor";
    EXPECT_FALSE(kq_baseed_findfloor(level, 9000.0f, -700.0f, -100.0f, &y)) << "beside it";

    kq_baseed_setcursormode(0);
    // Recognisable values, to show that a miss writes nothing.
    KqPlacePoint p{1, 2, 3};
    camera(100, -500, -300);
    // From this same camera kq_baseed_placementpoint would drop to the floor below. The cast does
    // not, so a level look is a miss.
    EXPECT_FALSE(kq_baseed_cursorcast(level, &p.x, &p.y, &p.z)) << "the look only, no drop";
    expectnear(p, {1, 2, 3}, 0.0f, "unchanged");
    camera(100, -500, -300, -1024);
    EXPECT_TRUE(kq_baseed_cursorcast(level, &p.x, &p.y, &p.z));
    expectnear(p, {100, 0, -800}, 2.0f, "on the look");
    kq_baseed_setcursormode(1);
    ptr_tbaseed.cursorposx = 11, ptr_tbaseed.cursorposy = 12, ptr_tbaseed.cursorposz = 13;
    // In mode 1 the cursor counts as a contact whatever the camera sees.
    EXPECT_TRUE(kq_baseed_cursorcast(level, &p.x, &p.y, &p.z));
    expectnear(p, {11, 12, 13}, 0.0f, "at the cursor");
}

// ---- The live edit view ---------------------------------------------------------------------------

struct Nudge {
    // Axis 0, 1, 2 stands for x, y, z.
    int axis, delta;
    bool operator==(const Nudge&) const = default;
};

class KqBaseedLive : public KqBaseedPlaceTest {
protected:
    std::vector<Nudge> nudges;

    void live(int32_t mask)
    {
        play();
        kq_baseed_liveedit(level, mask, [this](int axis, int delta) {
            // Steps of 0 are left out, so the list holds real movement alone and does not depend
            // on how many frames pass without any.
            if (delta != 0) nudges.push_back({axis, delta});
        });
    }
};

TEST_F(KqBaseedLive, DragsEditTheEnabledAxesInTurn)
{
    struct Case {
        const char* what;
        int32_t mask;
        const char* key;  // pressed before the first drag
        std::vector<Nudge> want;
    };
    // Keys 120, 121 and 122 are x, y and z. After a drag the next enabled axis takes over: with x
    // and z enabled and z picked, the second drag skips to x. With z alone it comes round to z
    // again.
    const Case cases[] = {
        {"x first, then y", KQ_BASEED_AXISALL, "", {{0, 40}, {1, 40}}},
        {"y picked, then z", KQ_BASEED_AXISALL, "121", {{1, 40}, {2, 40}}},
        {"z only: x and y keys refused", KQ_BASEED_AXISZ, "120 121", {{2, 40}, {2, 40}}},
        {"x and z: z then round to x", KQ_BASEED_AXISX | KQ_BASEED_AXISZ, "122", {{2, 40}, {0, 40}}},
        {"no axis", 0, "120", {}},
    };
    for (const Case& c : cases) {
        // The list outlives a case, so old steps would otherwise count for the next one.
        nudges.clear();
        if (c.key[0] != 0) keys(c.key);
        drag(320, 240, 40, 0);
        // The second drag starts at 360, where the first one ended, so the pointer makes no extra
        // movement between them.
        drag(360, 240, 40, 0);
        keys("27");
        live(c.mask);
        EXPECT_EQ(nudges, c.want) << c.what;
    }
    EXPECT_FALSE(ptr_teng3d->installed) << "the view leaves no engine";
    EXPECT_FALSE(kq_base_isinstalled(level));
}

// The editor camera's heading at every frame the view presents.
std::vector<int32_t> live_yaws;
void live_keepyaw() { live_yaws.push_back(ptr_tbaseed.cameraangy); }

TEST_F(KqBaseedLive, TheCameraStepsFliesAndTurnsWithInertia)
{
    ptr_tbaseed.movestep = 16.0f;
    // 43 is plus and 27 is Escape, which ends the view. Each plus doubles the step and adds 1: 16,
    // 33, 67, 135.
    keys("43 43 43 27");
    live(0);
    EXPECT_EQ(ptr_tbaseed.movestep, 135.0f) << "16, 33, 67, 135";
    keys("45 27");
    live(0);
    // Minus halves without taking the 1 off again, so 135 becomes 67.5 and not 67.
    EXPECT_EQ(ptr_tbaseed.movestep, 67.5f);

    // Forward on the left button for one frame, with the middle button never held.
    ptr_tbaseed.movestep = 16.0f;
    camera(0, -500, 0);
    next(at(frame + 20, 320, 240) + " buttons left\n");
    keys("27");
    live(0);
    // With a step of 16 the factor is 16 * 0.0625 = 1, so the flight equals the frame time.
    EXPECT_NEAR(ptr_tbaseed.cameraposz, -16.0f * frametime * 0.0625f, 0.01f) << "one frame's flight ahead, -z";
    EXPECT_NEAR(ptr_tbaseed.cameraposx, 0.0f, 0.01f);
    EXPECT_NEAR(ptr_tbaseed.cameraposy, -500.0f, 0.01f);

    // A turn of 100 dies away 87, 76, ...; a turn of 1 stops at once.
    for (auto [dx, first, second] : {std::tuple{100, 87, 76}, {1, 0, 0}}) {
        camera(0, -500, 0);
        // One event with the pointer at rest comes first, so the movement by dx is measured from a
        // known place.
        next("");
        pointerx += dx;
        next("");
        keys("27");
        live_yaws.clear();
        // Installed only around this run, so live_yaws holds the frames of one case.
        VIHostSetPresentHook(live_keepyaw);
        live(0);
        VIHostSetPresentHook(nullptr);
        // Collecting starts at the first change of heading and then takes every frame, zeros
        // included, so a pause in the turn would show. Old minus new makes a turn to the right
        // positive.
        std::vector<int32_t> turns;
        // The pointer moves at frame 31; the view may settle the session's first movement before.
        for (size_t i = 26; i < live_yaws.size(); ++i)
            if (!turns.empty() || live_yaws[i] != live_yaws[i - 1]) turns.push_back(live_yaws[i - 1] - live_yaws[i]);
        // Cuts the long tail of the large turn to two values and fills up with zeros when the
        // small one never moved the heading.
        turns.resize(2, 0);
        EXPECT_EQ(turns, (std::vector<int32_t>{first, second})) << dx;
        EXPECT_EQ(ptr_tbaseed.cameraangx, 0) << "no pitch";
    }
}

} // namespace
