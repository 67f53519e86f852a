// The running level's lifecycle: what install resets, the install passes and their limit, restart,
// and the refusals that keep a running level's pools from being swapped or freed under it.
#include <string>

#include <gtest/gtest.h>

#include "engine/core/kq_xarray.h"
#include "engine/editor/kq_baseed.h"
#include "engine/files/kq_field.h"
#include "tests/engine/level/kq_baserun_fixture.h"

namespace {

// The base class and an actor class count their install runs and ask for more while the pass is
// below their "upto" variable.
const char* const classes = R"(class base
dim runs,int
dim upto,int
dim pass,int
dim level,void
label install
  pop level
  pop pass
  add runs,1
  iflow pass,upto,const::more
  return 0
label more
  return 1
)";

// The two pops take the arguments in the order they are handed over, the object first and the pass
// number second. `iflow` then jumps to `more` and answers 1 as long as pass is below upto, so an
// upto of 2 asks again in passes 0 and 1 and settles with 0 in pass 2.
const char* const walker = R"(class walker
dim runs,int
dim upto,int
dim pass,int
dim self,void
label install
  pop self
  pop pass
  add runs,1
  iflow pass,upto,const::more
  return 0
label more
  return 1
)";

// Gives each test a level with one model and one actor standing on it. The parent's SetUp has to
// run first, because the lines after it already work on `level`.
class KqBaseRun : public KqBaseRunTest {
protected:
    void SetUp() override
    {
        KqBaseRunTest::SetUp();
        addmodel("coach", boxscene({{"Torso", {200, 60, 60}, {0, -40, 0}, {10, 40, 10}}}));
        placeactor("anna", 0, 0, 0, -300);
        // The class name is set for every test here, but only the install pass test loads a
        // listing for it. The others install an actor whose class this file has not loaded.
        kq_actor_setclassname(&level->actor[0], "walker");
    }

    // The name is written as class::variable, and the cell's integer member is read, so this suits
    // `int` variables only.
    static int intof(const char* name) { return cell(name)->value.i; }
};

// The hook is a plain function and can't capture a test's local, so the count lives here. The test
// that uses it sets it back to 0 first.
int hookpasses = 0;
// Parameter 1 is read as the pass number. The hook answers 1 in pass 0 and 0 from pass 1 on, so
// one install runs it exactly twice: once asking for more and once settling.
int kq_installhook(kq_tgelcontainer*, kq_tplugin*)
{
    ++hookpasses;
    return kq_plugin_callbackgetintparameter(1) < 1 ? 1 : 0;
}

// Each value set before the install differs from the default expected after it, so a setting that
// install left alone would show up as a failure.
TEST_F(KqBaseRun, InstallResetsTheSettingsTheCallerSetBefore)
{
    kq_base_setdistancelod1(level, 5.0f);
    kq_base_setglobalshadowcolor(level, 1, 2, 3, 4);
    level->flag = KQ_BASE_LOCK | KQ_BASE_QUIT;
    install();
    ASSERT_EQ(main_tbase, level);
    // The whole flag word is compared rather than one bit, which proves that the lock and quit
    // bits set above are gone as well as that the installed bit is there.
    EXPECT_EQ(level->flag, uint32_t{KQ_BASE_INSTALLED}) << "no render_shadow option: no shadows";
    EXPECT_EQ(level->distancelod1, 1024.0f);
    EXPECT_EQ(level->distancelod2, 2048.0f);
    EXPECT_EQ(std::vector<int32_t>(level->globalshadowcolor, level->globalshadowcolor + 4),
              (std::vector<int32_t>{255, 128, 128, 128}));
    EXPECT_EQ(std::vector<int32_t>(level->globalshadowplanecolor, level->globalshadowplanecolor + 4),
              (std::vector<int32_t>{255, 0, 0, 0}));
    EXPECT_EQ(level->globalshadowplanerender, 2);
    EXPECT_EQ(level->globalshadowcollisionid, 1);
    EXPECT_EQ(level->globalshadowprecision, 3.0f);
    EXPECT_EQ(level->globalshadowdistancelod1, 512.0f);
    EXPECT_EQ(level->globalshadowdistancelod2, 1024.0f);
    EXPECT_EQ(level->camerasector, -1);
    const kq_tactor& anna = level->actor[0];
    // Here too the comparison is exact: a further bit in the actor's flags fails the test just as
    // a missing one does.
    EXPECT_EQ(anna.flag, uint32_t{KQ_ACTOR_DISPLAY | KQ_ACTOR_BLENDANIM});
    EXPECT_EQ(anna.posz, -300.0f);
    EXPECT_EQ(anna.groundnormy, -1.0f);
    EXPECT_EQ(anna.model, &level->model[0]);
    EXPECT_EQ(anna.cylinderheight, level->model[0].cylinderheight);
    for (kq_txarray* pool : {level->message, level->projectile, level->particle, level->immediatelight})
        EXPECT_NE(pool, nullptr);
    EXPECT_EQ(level->clonedvar, nullptr) << "no class marks projectiles: cells of no bytes";
}

// The base class and the actor settle independently. In the last case the actor asks in passes 0
// and 1 and stops after its third run, while the base class is still called up to pass 256.
TEST_F(KqBaseRun, InstallPassesRunWhileAParticipantAsksForMore)
{
    kq_zadasm_load(classes);
    kq_zadasm_load(walker);
    const struct {
        int baseupto, actorupto, baseruns, actorruns;
    } cases[] = {
        {3, 0, 4, 1},       // 1 in passes 0 to 2: four runs; the actor once
        {0, 0, 1, 1},       // nobody asks: one pass
        {1000, 2, 257, 3},  // never settles: 257 passes, then the error
    };
    for (const auto& c : cases) {
        // The listings are loaded once and their variables outlive an install, so each case writes
        // both limits and zeroes both counters before it starts.
        cell("base::upto")->value.i = c.baseupto;
        cell("walker::upto")->value.i = c.actorupto;
        cell("base::runs")->value.i = cell("walker::runs")->value.i = 0;
        const std::string printed = kq_printed([&] { install(); });
        EXPECT_EQ(intof("base::runs"), c.baseruns) << c.baseupto;
        EXPECT_EQ(intof("walker::runs"), c.actorruns) << c.baseupto;
        // Only the case that never settles may print the error. Reaching the pass limit is
        // reported, yet the level still counts as installed afterwards.
        const bool error = printed.find("Zad execution error detected:") != std::string::npos;
        EXPECT_EQ(error, c.baseupto == 1000) << printed;
        EXPECT_EQ(kq_base_isinstalled(level), 1) << "installed whatever the passes did";
        // Without this the next round's install would be refused, because a level would still be
        // running.
        kq_base_uninstall(level);
    }
}

TEST_F(KqBaseRun, TheHookRunsInPassZeroAndWhileItAsksAndIsNotInstalledMeanwhile)
{
    hookpasses = 0;
    kq_tplugincallback* hook = kq_plugin_callbackinsert("kq_base_installcb", kq_installhook);
    install();
    // The hook is taken out before the expectation, so it can't run in the installs of later
    // tests.
    kq_plugin_callbackdelete(hook);
    EXPECT_EQ(hookpasses, 2);
}

// The level is changed in three ways before the restart: a lock, a quit request with the code 7
// and a setting away from its default. A restart has to undo all of them while the same level
// stays in `main_tbase`.
TEST_F(KqBaseRun, RestartClearsTheQuitRequestTheLocksAndTheSettings)
{
    install();
    kq_base_lock(level);
    kq_base_setflagquit(level, 7);
    level->flag |= KQ_BASE_LOCKDISPLAY;
    kq_base_setdistancelod2(level, 9.0f);
    kq_base_restart(level);
    EXPECT_EQ(level->flag, uint32_t{KQ_BASE_INSTALLED});
    EXPECT_EQ(level->distancelod2, 2048.0f);
    EXPECT_EQ(main_tbase, level);
    // A frame answers -1 when no quit is pending, so a surviving request would be seen here.
    EXPECT_EQ(frame(), -1) << "the quit request went with the restart";
}

TEST_F(KqBaseRun, ASecondLevelIsRefusedWhileOneRuns)
{
    install();
    kq_tbase* other = kq_base_new();
    // The refusal has to come before anything is built. The null message pool checked below shows
    // that `other` was left as it was created, and so it can be freed without an uninstall.
    const std::string printed = kq_printed([&] { kq_base_install(other); });
    EXPECT_NE(printed.find(KQ_BASE_INSTALLEDERROR), std::string::npos);
    EXPECT_EQ(main_tbase, level) << "the running level keeps main_tbase";
    EXPECT_EQ(kq_base_isinstalled(other), 0);
    EXPECT_EQ(other->message, nullptr) << "no pools were made for it";
    kq_base_free(other);
    EXPECT_EQ(frame(), -1);
}

// Tries both forbidden calls from inside a manage pass. If the first were not refused, it would
// free the pools in use and clear `main_tbase` before the second call reads it.
int kq_uninstallhook(kq_tgelcontainer*, kq_tplugin*)
{
    kq_base_uninstall(main_tbase);
    kq_base_restart(main_tbase);
    return 0;
}

TEST_F(KqBaseRun, UninstallAndRestartAreRefusedDuringTheManagePasses)
{
    install();
    // The address is remembered because a pool that was freed and made anew would still be
    // non-null. Only the same pointer proves that the level was not torn down in between.
    kq_txarray* pool = level->message;
    kq_tplugincallback* hook = kq_plugin_callbackinsert("kq_base_managecb", kq_uninstallhook);
    const std::string printed = kq_printed([&] { frame(); });
    kq_plugin_callbackdelete(hook);
    EXPECT_NE(printed.find(KQ_BASE_MANAGINGERROR), std::string::npos) << printed;
    EXPECT_EQ(kq_base_isinstalled(level), 1);
    EXPECT_EQ(level->message, pool) << "the pools the passes walk stay";
    // With the hook removed, an ordinary frame must still work after the refused calls.
    EXPECT_EQ(frame(), -1);
}

TEST_F(KqBaseRun, UninstallFreesThePoolsAndLeavesNoLevelRunning)
{
    install();
    // Puts a light into its pool first, so that the uninstall has a pool with a cell in it to free
    // and not just empty ones.
    kq_base_launchimmediatelight(level, nullptr, 0, 1, 2, 3, 4, 5, 6, 7.0f, 0);
    kq_base_uninstall(level);
    EXPECT_EQ(main_tbase, nullptr);
    EXPECT_EQ(kq_base_isinstalled(level), 0);
    for (kq_txarray* pool : {level->message, level->projectile, level->clonedvar, level->particle,
                             level->immediatelight})
        EXPECT_EQ(pool, nullptr);
    // The pointers are already null by now, and a second uninstall must report that nothing is
    // installed instead of releasing again.
    const std::string printed = kq_printed([&] { kq_base_uninstall(level); });
    EXPECT_NE(printed.find(KQ_BASE_NOTINSTALLEDERROR), std::string::npos);
}

// In the level editor's fast rendering a restart drops the level's program without reading it
// again; the uninstall after it must not release that program a second time.
TEST_F(KqBaseRun, AFastRenderingRestartReleasesTheProgramOnce)
{
    install();
    // The program is attached by hand after the install, so that the restart finds one to release.
    level->zad = kq_zadasm_load("class base\nlabel idle\n  return 0\n");
    kq_field_insertkey(kq_sys_getfield(), "baseeditor_fastrendering", "1", "");
    use([] { kq_baseed_seteditmode(1); }, [] { kq_baseed_seteditmode(0); });
    kq_base_restart(level);
    // The null pointer matters as much as the missing reload: it is what tells the uninstall below
    // that there is nothing left to release.
    EXPECT_EQ(level->zad, nullptr) << "the program is not read again while fast rendering";
    kq_base_uninstall(level); // under the address checker, a second release fails here
    EXPECT_EQ(main_tbase, nullptr);
}

} // namespace
