/*
 * Runs countdown timers in fixed frames of 20 ms and checks when their callbacks come and what
 * state they then see. A new timer enters the application's list and leaves it when deleted; step
 * walks that list by index and updates each one. The callbacks get the test as their user pointer
 * and write to one shared log, so the log shows the order across timers.
 */
#include "framework/wg_timer.h"

#include <vector>

#include "engine/core/kq_sys.h"
#include "framework/wg_app.h"
#include "tests/framework/kq_framework_fixture.h"

namespace {

class TimerTest : public KqFrameworkTest {
protected:
    static constexpr float frame = 20.0f; // ms
    std::vector<std::string> calls;

    void SetUp() override
    {
        KqFrameworkTest::SetUp();
        startapp();
        use([] { kq_sys_forcetimer(frame); }, [] { kq_sys_forcetimer(0.0f); });
    }

    // One frame's timer step, as the application's update walks the list.
    void step()
    {
        // The count is read again on each turn, because a callback may delete a timer during the
        // walk.
        for (int i = 0; i < app->m_pTimers->getnbcell(); ++i) (*app->m_pTimers->getcell(i))->Update();
    }

    static void counting(WGTimer* timer, void* user)
    {
        static_cast<TimerTest*>(user)->calls.push_back("count " + std::string(timer->m_sName.buffer));
    }
    // Logs the state as the end callback sees it: a cyclic timer is already refilled and still
    // counting, a single one stands at 0 and has stopped.
    static void ended(WGTimer* timer, void* user)
    {
        auto* test = static_cast<TimerTest*>(user);
        test->calls.push_back("end " + std::string(timer->m_sName.buffer) + (timer->m_bIsCounting ? " counting" : "") +
                              " left " + std::to_string(timer->m_fTimeLeft));
    }

    // The caller deletes the timer.
    WGTimer* make(float length, int cyclic, int gamefactor, const char* name)
    {
        auto* timer = new WGTimer();
        timer->Init(length, cyclic, gamefactor, name, 0, counting, this, ended, this);
        return timer;
    }
};

TEST_F(TimerTest, CountsDownEndsOnceAndCyclicRestartsAtFullLength)
{
    WGTimer* once = make(0.05f, 0, 1, "once");
    WGTimer* cyclic = make(0.03f, 1, 1, "cyclic");
    WGTimer* zero = make(0.0f, 0, 1, "zero");
    for (WGTimer* t : {once, cyclic, zero}) t->Start();
    for (int i = 0; i < 3; ++i) step();
    // In ms, once goes 50, 30, 10, 0 and ends in the third step. cyclic goes 30, 10 and ends in
    // the second, restarting at 30: the 10 ms it ran over are dropped. A step that ends a timer
    // logs no count for it, so zero only ever logs its end.
    EXPECT_EQ(calls, (std::vector<std::string>{"count once", "count cyclic", "end zero left 0.000000",
                                               "count once", "end cyclic counting left 0.030000", "end once left 0.000000",
                                               "count cyclic"}));
    EXPECT_FALSE(once->m_bIsCounting);
    // Three frames make 60 ms, but the elapsed time stops at the length of 50 ms.
    EXPECT_FLOAT_EQ(once->m_fTime, once->m_fLength);
    EXPECT_NEAR(cyclic->m_fTimeLeft, 0.01f, 1e-6f);
    for (WGTimer* t : {once, cyclic, zero}) delete t;
    EXPECT_EQ(app->m_pTimers->getnbcell(), 4) << "the input's three and the frame counter's";
}

TEST_F(TimerTest, FactorsPauseAndStoppedTimers)
{
    // The step is 20 ms times the timer's own factor, and times the game factor if the timer uses
    // it: 20 * 2.0 = 40 ms leaves 0.96. A game factor of 0 halts even a timer that does not use
    // it.
    struct Case {
        float gamefactor;
        int usesgame;
        float own;
        float left; // after one 20 ms frame of a 1 s timer
    } cases[] = {{1.0f, 1, 1.0f, 0.98f}, {0.5f, 1, 1.0f, 0.99f}, {0.5f, 0, 2.0f, 0.96f},
                 {0.0f, 1, 1.0f, 1.0f},  {0.0f, 0, 1.0f, 1.0f},  {2.0f, 0, 1.0f, 0.98f}};
    for (const Case& c : cases) {
        WGTimer* t = make(1.0f, 0, c.usesgame, "t");
        t->m_fUserTimeFactor = c.own;
        t->Start();
        app->ChangeSpeed(c.gamefactor);
        step();
        EXPECT_NEAR(t->m_fTimeLeft, c.left, 1e-5f) << c.gamefactor << " " << c.usesgame << " " << c.own;
        delete t;
    }
    app->ChangeSpeed(1.0f);
    calls.clear();

    WGTimer* t = make(1.0f, 0, 1, "p");
    t->SetPaused(1);
    EXPECT_EQ(t->m_bIsPaused, 0) << "a stopped timer takes no pause";
    t->Start();
    t->SetPaused(1);
    step();
    EXPECT_FLOAT_EQ(t->m_fTimeLeft, 1.0f);
    EXPECT_TRUE(calls.empty());
    // Stop and Start lift the pause, so the next step counts its 20 ms again.
    t->Stop();
    t->Start();
    step();
    EXPECT_NEAR(t->m_fTimeLeft, 0.98f, 1e-6f);
    t->Reset();
    EXPECT_EQ(t->m_bIsCounting, 0);
    EXPECT_FLOAT_EQ(t->m_fTimeLeft, 1.0f);
    delete t;
}

// A callback may delete its own timer (its debug print came first); the walk by index then goes
// on with the next index, so the timer that moved into the freed place waits for the next frame.
TEST_F(TimerTest, CallbackMayDeleteItsOwnTimer)
{
    auto* self = new WGTimer();
    // Length 0 makes it end in its first update. The callback frees the timer, so Update must not
    // touch it after the call.
    self->Init(0.0f, 0, 1, "self", 1, nullptr, nullptr, [](WGTimer* timer, void*) { delete timer; }, nullptr);
    self->Start();
    // Made right after self, so it is the one that moves into the freed index; last then stands at
    // the next index and is updated in the same walk.
    WGTimer* moved = make(1.0f, 0, 1, "moved");
    WGTimer* last = make(1.0f, 0, 1, "last");
    moved->Start();
    last->Start();
    const int before = app->m_pTimers->getnbcell();
    step();
    EXPECT_EQ(app->m_pTimers->getnbcell(), before - 1);
    EXPECT_FLOAT_EQ(moved->m_fTimeLeft, 1.0f);
    EXPECT_NEAR(last->m_fTimeLeft, 0.98f, 1e-6f);
    step();
    EXPECT_NEAR(moved->m_fTimeLeft, 0.98f, 1e-6f);
    delete moved;
    delete last;
}

} // namespace
