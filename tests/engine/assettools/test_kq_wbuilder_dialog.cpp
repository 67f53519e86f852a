// The world builder's instance and light dialogs: what insert makes from the level's camera, the
// refusal outside edition mode, and the live mode's axis states, speed keys and damped turns.
#include <string>
#include <vector>

#include "engine/assettools/kq_wbuilder_internal.h"
#include "engine/editor/kq_baseed.h"
#include "engine/level/kq_base.h"
#include "tests/engine/assettools/kq_wbuilder_fixture.h"

namespace {

class KqWbuilderDialog : public KqWbuilderTest {
protected:
    // The editor must be installed for the camera and speed state the live mode uses. Edition mode
    // is switched on here because the dialogs refuse to insert without it; the refusal test clears
    // the flag again.
    void SetUp() override
    {
        KqWbuilderTest::SetUp();
        use([] { kq_baseed_install(); }, [] { kq_baseed_uninstall(); });
        ptr_twbuilder.flags = KQ_WBUILDER_ENABLED;
    }
};

TEST_F(KqWbuilderDialog, AnInstanceStandsAtTheCameraTurnedOnlyAboutY)
{
    addmodel("rock");
    addmodel("tree");
    kq_base_setcamerapos(level, 100.5f, -20.0f, 7.0f);
    // The camera is tilted by 300 as well as turned by 1024, so that an instance copying all the
    // angles would fail the checks on x and z.
    kq_base_setcameraang(level, 300, 1024, 0);
    // Answer 1 picks "tree", the second model. It is the one answer queued, so the second insert
    // below finds none and counts as cancelled.
    quill_dialogs.lists = {1};
    kq_wbuilder_instanceinsert(level);
    ASSERT_EQ(instancenames(), std::vector<std::string>{"wbuilderinstance_name"});
    const kq_twbuilderinstance& instance = *wbuilder_instance(0);
    EXPECT_EQ(instance.modelindex, 1);
    EXPECT_EQ(instance.posx, 100.5f);
    EXPECT_EQ(instance.posy, -20.0f);
    EXPECT_EQ(instance.posz, 7.0f);
    EXPECT_EQ(instance.anglex, 0);
    EXPECT_EQ(instance.angley, 1024);
    EXPECT_EQ(instance.anglez, 0);
    // Cancelling the model list inserts nothing.
    kq_wbuilder_instanceinsert(level);
    EXPECT_EQ(wbuilder_nbinstance(), 1);
}

TEST_F(KqWbuilderDialog, ANewLightIsWhiteWithARadiusOf1000AtTheCamera)
{
    kq_base_setcamerapos(level, 1.0f, 2.0f, 3.0f);
    kq_wbuilder_lightinsert(level);
    ASSERT_EQ(ptr_twbuilder.nblight, 1);
    const kq_tlight& light = ptr_twbuilder.light[0];
    EXPECT_STREQ(light.name, "Wbuilder_light");
    EXPECT_EQ(light.colorr, 255);
    EXPECT_EQ(light.colorg, 255);
    EXPECT_EQ(light.colorb, 255);
    EXPECT_EQ(light.radius, 1000.0f);
    EXPECT_EQ(light.firstposx, 1.0f);
    EXPECT_EQ(light.posz, 3.0f);
}

TEST_F(KqWbuilderDialog, OutsideEditionModeTheDialogsOnlySaySo)
{
    ptr_twbuilder.flags = 0;
    addmodel("rock");
    // The answer is queued on purpose: a dialog that ignored the mode would find a model to
    // insert, and the counts below would show it.
    quill_dialogs.lists = {0};
    kq_wbuilder_instanceinsert(level);
    kq_wbuilder_lightinsert(level);
    EXPECT_EQ(wbuilder_nbinstance(), 0);
    EXPECT_EQ(ptr_twbuilder.nblight, 0);
    EXPECT_EQ(quill_dialogs.asked, (std::vector<std::string>{"World builder must be in edition mode!",
                                                             "World builder must be in edition mode!"}));
}

TEST_F(KqWbuilderDialog, LiveAxisStatesFollowTheMask)
{
    // Mask bits 1, 2 and 4 allow x, y and z. The starting states 0, 2 and 4 wait on those axes,
    // and 6 is the state with none. A drag returns the axis it moves, half the starting state, or
    // -1: mask 4 starts in state 4 and drags axis 2.
    struct {
        int32_t mask;
        int start, dragged, afterrelease, idle;
    } cases[] = {
        {7, 0, 0, 2, 2},   // a drag on x ends on y
        {2, 2, 1, 6, 2},   // y only: back on y one idle frame later
        {4, 4, 2, 4, 4},
        {0, 6, -1, 6, 6},  // no axis: nothing is dragged
    };
    for (const auto& c : cases) {
        kq_twbuilderlive live = wbuilder_livestart(c.mask);
        EXPECT_EQ(live.state, c.start) << c.mask;
        EXPECT_EQ(wbuilder_livedrag(live), c.dragged) << c.mask;
        EXPECT_EQ(wbuilder_livedrag(live), c.dragged) << "a held drag stays on its axis";
        wbuilder_liverelease(live);
        EXPECT_EQ(live.state, c.afterrelease) << c.mask;
        // This second release comes with no drag under way, like an idle frame. With mask 2 it
        // brings the state from 6 back to 2; in the other cases the state no longer moves.
        wbuilder_liverelease(live);
        EXPECT_EQ(live.state, c.idle) << c.mask;
    }
}

TEST_F(KqWbuilderDialog, SpeedKeysAndDampedTurns)
{
    ptr_tbaseed.movestep = 1.0f;
    wbuilder_livespeedkey('+');
    wbuilder_livespeedkey('+');
    // Two presses of '+' take the step from 1 to 7, one '-' brings it to 3.5, and a key that is
    // neither leaves it alone.
    EXPECT_EQ(ptr_tbaseed.movestep, 7.0f);
    wbuilder_livespeedkey('-');
    EXPECT_EQ(ptr_tbaseed.movestep, 3.5f);
    wbuilder_livespeedkey('x');
    EXPECT_EQ(ptr_tbaseed.movestep, 3.5f);

    ptr_tbaseed.cameraangx = 100, ptr_tbaseed.cameraangy = 100;
    kq_twbuilderlive live = wbuilder_livestart(7);
    live.yaw = 16, live.pitch = -2;
    wbuilder_liveturn(live);
    EXPECT_EQ(live.yaw, 14);  // 15, less its eighth
    EXPECT_EQ(live.pitch, 0); // -1 is too small to keep
    // The turn uses the speed left after damping, not the one set: 100 - 14 = 86. The pitch has
    // died down to 0, so the other angle does not move.
    EXPECT_EQ(ptr_tbaseed.cameraangy, 86);
    EXPECT_EQ(ptr_tbaseed.cameraangx, 100);
}

} // namespace
