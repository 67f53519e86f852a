#include "framework/wg_app.h"

#include <functional>
#include <string>
#include <vector>

#include "engine/level/kq_base.h"
#include "framework/wg_input.h"
#include "framework/wg_minigame.h"
#include "framework/wg_timer.h"
#include "platform/pad.h"
#include "platform/vi.h"
#include "tests/framework/kq_framework_fixture.h"

namespace {

// A mini game that records each frame and lets the test act on it; it quits after `frames`. Its
// input script starts with its first frame, after the loading frames.
class LoopGame : public WGMiniGame {
public:
    std::string script;
    std::function<void(int)> onframe;
    std::vector<int> paused, updated;
    int frame = 0;
    int frames = 0;
    bool updatedthisframe = false;

    LoopGame() : WGMiniGame(SOLO) { m_sConfigFileName.copy("g.cfg"); }
    void Start() override
    {
        WGMiniGame::Start();
        std::string error;
        EXPECT_TRUE(KPADHostLoadScript(script, error)) << error;
    }
    void Update() override
    {
        WGMiniGame::Update();
        updatedthisframe = true;
    }
    // Called once a frame by the application's render step.
    void Render() override
    {
        WGMiniGame::Render();
        ++frame;
        paused.push_back(m_iPause);
        updated.push_back(updatedthisframe);
        updatedthisframe = false;
        if (onframe) onframe(frame);
        if (frame == frames) kq_base_setflagquit(m_pBase, 0);
    }
};

class AppTest : public KqFrameworkTest {
protected:
    LoopGame* game = nullptr;
    std::vector<int> paused, updated;
    int frames = 0;

    void SetUp() override
    {
        KqFrameworkTest::SetUp();
        write("g.cfg", kq_fieldtext({{"LevelFile", "levels/Room.bse"}}));
        writelevel("levels/Room_wii.wld", {});
        startapp();
        app->LoadAllFromBase(0);
        use([] {}, [] { KPADHostClearScript(); });
    }

    // Runs one mini game of `count` frames under the script; what it saw stays in the test.
    void run(const std::string& script, int count, std::function<void(int)> onframe = nullptr)
    {
        std::string error;
        ASSERT_TRUE(KPADHostLoadScript(script, error)) << error;
        app->make = [this, script, count, onframe] {
            game = new LoopGame();
            game->script = script;
            game->frames = count;
            game->onframe = [this, onframe](int f) {
                if (onframe) onframe(f);
                paused = game->paused;
                updated = game->updated;
                frames = game->frame;
            };
        };
        app->LaunchMiniGame();
    }
};

// The first frame where the pause flag changes to `to`, -1 when none.
int firstchange(const std::vector<int>& paused, int to)
{
    for (size_t f = 1; f < paused.size(); ++f)
        if (paused[f] == to && paused[f - 1] != to) return static_cast<int>(f);
    return -1;
}

TEST_F(AppTest, PlusOpensAndClosesThePauseOnlyOnFreshPresses)
{
    run("5 0 buttons PLUS\n12-30 0 buttons PLUS\n", 40);
    const int opened = firstchange(paused, 1);
    const int closed = firstchange(paused, 0);
    ASSERT_GT(opened, 0);
    ASSERT_GT(closed, opened);
    // The held press toggled once: closed, never opened again.
    EXPECT_EQ(firstchange(std::vector<int>(paused.begin() + closed, paused.end()), 1), -1);
    for (size_t f = 0; f < paused.size(); ++f) EXPECT_EQ(updated[f], !paused[f]) << f;
    EXPECT_EQ(updated[closed], 1) << "the frame that closes the pause updates the game";
    EXPECT_EQ(g_pMiniGame, nullptr);
}

TEST_F(AppTest, NoMiniGameMadeRunsNoFrame)
{
    app->make = nullptr;
    const uint32_t presented = VIHostGetState().flushcount;
    app->LaunchMiniGame();
    EXPECT_EQ(VIHostGetState().flushcount, presented);
    EXPECT_EQ(g_pMiniGame, nullptr);
}

TEST_F(AppTest, QuitCodeMinusOneKeepsTheLoopGoing)
{
    run("", 12, [](int f) {
        if (f == 4) kq_base_setflagquit(g_pMiniGame->m_pBase, -1);
    });
    EXPECT_EQ(frames, 12);
}

// At game factor 0 no timer advances, whichever factor it uses, while the level's clock runs on.
TEST_F(AppTest, FactorZeroStopsEveryTimerNotTheLevel)
{
    auto* game_timer = new WGTimer();
    auto* real_timer = new WGTimer();
    game_timer->Init(10.0f, 0, 1, "game", 0, nullptr, nullptr, nullptr, nullptr);
    real_timer->Init(10.0f, 0, 0, "real", 0, nullptr, nullptr, nullptr, nullptr);
    game_timer->Start();
    real_timer->Start();
    float left[2] = {};
    int leveltime = 0;
    run("", 20, [&](int f) {
        if (f == 5) app->ChangeSpeed(0.0f);
        if (f == 7) {
            left[0] = game_timer->m_fTimeLeft;
            left[1] = real_timer->m_fTimeLeft;
            leveltime = g_pMiniGame->m_pBase->timer;
        }
        if (f == 19) {
            EXPECT_EQ(game_timer->m_fTimeLeft, left[0]);
            EXPECT_EQ(real_timer->m_fTimeLeft, left[1]);
            EXPECT_GT(g_pMiniGame->m_pBase->timer, leveltime + 150);
        }
    });
    EXPECT_LT(left[0], 10.0f);
    EXPECT_LT(left[1], 10.0f);
    app->ChangeSpeed(1.0f);
    delete game_timer;
    delete real_timer;
}

TEST_F(AppTest, FramesCountedOnlyWithPerformanceDisplay)
{
    run("", 10);
    EXPECT_EQ(app->m_iFrameCount, 0);
    EXPECT_EQ(app->m_iFPS, 0);
    app->m_iDebugPerfs = 1;
    run("", 70);
    EXPECT_GE(app->m_iFPS, 45) << "about a second of 16-17 ms frames";
    EXPECT_LE(app->m_iFPS, 62);
    // One second went by within the run: the count started again from 0 then.
    EXPECT_EQ(app->m_iFPS + app->m_iFrameCount, 70);
}

} // namespace
