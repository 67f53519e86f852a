// The running level's frame: the manage passes, the quit request, the lock, and each actor's
// animation step with its cross-fade.
#include <string>

#include <gtest/gtest.h>

#include "tests/engine/level/kq_baserun_fixture.h"

namespace {

// The base class counts its manage runs and asks for more while the pass is below "upto".
const char* const manager = R"(class base
dim runs,int
dim upto,int
dim pass,int
label manage
  pop pass
  add runs,1
  iflow pass,upto,const::more
  return 0
label more
  return 1
)";

// Each test starts with one actor whose model holds animation 0 on keys 0 to 19 and animation 1 on
// keys 20 to 39. The level is not installed here: a test calls install() itself, so it can insert
// hooks first.
class KqBaseFrame : public KqBaseRunTest {
protected:
    kq_tactor* actor = nullptr;

    void SetUp() override
    {
        KqBaseRunTest::SetUp();
        // A keyed body of ten frames a second: two animations end to end.
        const int n = addmodel("coach", bodyscene({{"Torso"}}, 40));
        kq_tmodel* model = &level->model[n];
        addanim(model->skin, "idle", 0, -1, 0, 20, 0);
        addanim(model->skin, "lift", 1, -1, 20, 20, 0);
        kq_tscn3d* body = kq_skin_getscn3d(model->skin, 0);
        body->quaternspeed = 65536 / 100;
        const int a = placeactor("anna", 0, 0, 0, -300);
        actor = &level->actor[a];
    }
};

// The hook receives no test state, so it counts here; the test zeroes the counter before each
// stretch it measures.
int managepasses = 0;
int kq_managehook(kq_tgelcontainer*, kq_tplugin*)
{
    ++managepasses;
    return 0;
}

TEST_F(KqBaseFrame, EachFrameRunsOneManagePassUnlessAScriptAsksForMore)
{
    managepasses = 0;
    kq_tplugincallback* hook = kq_plugin_callbackinsert("kq_base_managecb", kq_managehook);
    install();
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(managepasses, 3) << "one pass a frame";

    kq_base_uninstall(level);
    kq_zadasm_load(manager);
    // With a limit of 2, passes 0 and 1 return 1 and pass 2 returns 0: three runs a frame, six in
    // two frames.
    cell("base::upto")->value.i = 2;
    install();
    managepasses = 0;
    for (int i = 0; i < 2; ++i) frame();
    // The hook outlives the uninstall above and still counts in the second run, so it is removed
    // by hand.
    kq_plugin_callbackdelete(hook);
    EXPECT_EQ(cell("base::runs")->value.i, 6) << "passes 0, 1 and 2 in each frame";
    EXPECT_EQ(managepasses, 2) << "the hook asked for no more";
    EXPECT_EQ(level->timer, 2 * frametime) << "the clock restarted with the install";
}

TEST_F(KqBaseFrame, AQuitCodeIsReturnedOnceAndTheLockHoldsTheActorsStill)
{
    install();
    kq_base_setflagquit(level, 5);
    EXPECT_EQ(frame(), 5);
    // -1 means no quit is pending: the frame before consumed the request.
    EXPECT_EQ(frame(), -1);
    kq_base_setflagquit(level, 3);
    kq_base_setflagquit(level, 4);
    EXPECT_EQ(frame(), 4) << "a later request replaces the code";

    const uint32_t count = actor->count;
    kq_base_lock(level);
    frame();
    EXPECT_EQ(actor->count, count) << "locked: no animation step";
    kq_base_unlock(level);
    frame();
    // Exactly one frame's time is added, so the time spent locked is not caught up.
    EXPECT_EQ(actor->count, count + frametime);
}

TEST_F(KqBaseFrame, AChangeOfAnimationStartsAtItsFirstCountAndBlendsInAtTheFrameRate)
{
    install();
    frame();
    // Read before the change, since the switch overwrites lastcount; the blend must hold this
    // count.
    const uint32_t shown = actor->lastcount;
    kq_actor_setnextanim(actor, 1);
    frame();
    EXPECT_EQ(actor->anim, 1);
    EXPECT_EQ(actor->event & 1, 1u) << "the change is an event";
    EXPECT_EQ(actor->lastcount, kq_skin_initanim(actor->model->skin, 1));
    EXPECT_EQ(actor->blendanim, 0) << "no blend animation configured: out of the old one";
    EXPECT_EQ(actor->blendcount, shown) << "the old animation held where it was last shown";
    const float start = kq_skin_initanimblend(actor->model->skin, 0, 1);
    // The frame that makes the change adds nothing to the weight; growth starts with the next one,
    // f = 1 below.
    EXPECT_EQ(actor->blendweight, start);
    for (int f = 1; f <= 3; ++f) {
        frame();
        EXPECT_FLOAT_EQ(actor->blendweight, start + 0.003f * frametime * float(f)) << f;
        // The event bit lasts only for the frame of the change.
        EXPECT_EQ(actor->event & 1, 0u);
    }
    kq_actor_disableblendanim(actor);
    frame();
    // Without a blend the new animation takes full weight at the next frame instead of climbing to
    // it.
    EXPECT_EQ(actor->blendweight, 1.0f);
}

TEST_F(KqBaseFrame, APausedActorKeepsItsCountButStillChangesAnimation)
{
    install();
    frame();
    kq_actor_pauseanim(actor);
    const uint32_t count = actor->count;
    frame();
    EXPECT_EQ(actor->count, count);
    kq_actor_setnextanim(actor, 1);
    frame();
    // No frame time is added to the first count, which shows that the pause survives the change.
    EXPECT_EQ(actor->count, kq_skin_initanim(actor->model->skin, 1));
}

} // namespace
