// Playing the edited level: the play test runs the level's frames until it quits or key 0 goes down,
// and gives the options back; a level whose script the project build made quits by itself, its
// frames written to the frame folder; the fly-through steers the editor camera through the room from
// the desk, stopped by the floor once collision is on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/files/kq_field.h"
#include "engine/kernel/kq_keyboard.h"
#include "engine/kernel/kq_plugin.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/sound/kq_sound.h"
#include "platform/pad.h"
#include "platform/vi.h"
#include "tests/engine/editor/kq_baseed_basic_fixture.h"
#include "tests/engine/editor/kq_baseed_view_fixture.h"
#include "tests/support/kq_golden.h"
#include "tests/support/kq_hostdriver.h"
#include "tests/support/kq_inputscript.h"
#include "tests/support/kq_tempdir.h"

namespace {

// What the level saw of the editor while it ran.
struct PlaySeen {
    int frames = 0;
    std::vector<int> editmodes;
    std::vector<std::string> fastrendering;
    int quitframe = 3; // the frame in which the hook asks to quit; 0: never
};
PlaySeen play_seen;

// The level's manage hook: the level asks to quit with code 5 in its third frame, unless the test
// leaves that to the level's script.
int play_managehook(kq_tgelcontainer*, kq_tplugin*)
{
    play_seen.editmodes.push_back(kq_baseed_geteditmode());
    const char* option = kq_field_getnamedkeyvalue(kq_sys_getfield(), "baseeditor_fastrendering");
    play_seen.fastrendering.emplace_back(option != nullptr ? option : "<none>");
    if (++play_seen.frames == play_seen.quitframe) kq_base_setflagquit(main_tbase, 5);
    return 0;
}

class KqBaseedPlay : public KqBaseedViewTest {
protected:
    void SetUp() override
    {
        KqBaseedViewTest::SetUp();
        use([] {}, KPADHostClearScript);
        setoption("kestrune_viewmode", "1");
        setoption("baseeditor_displaygrid", "0");
        play_seen = {};
    }

    // The script's pointer rests from its first frame; frames are flipped until it stands there.
    void desk(const std::string& events)
    {
        kq_test_script("0-999 desk pointer 320 240\n" + events);
        kq_test_flipto(5);
        kq_keyboard_setlastkey(0);
    }
};

TEST_F(KqBaseedPlay, ThePlayTestRunsTheLevelUntilItQuitsAndGivesTheOptionBack)
{
    struct {
        const char* before;  // null: no such option
        const char* after;
    } const cases[] = {{"1", "1"}, {"0", "0"}, {nullptr, "<none>"}};
    kq_plugin_callbackinsert("kq_base_managecb", play_managehook);
    for (const auto& c : cases) {
        useoptions({});
        kq_tfield* system = kq_sys_getfield();
        if (c.before != nullptr)
            kq_field_setnamedkeyvalue(system, "baseeditor_fastrendering", c.before);
        else
            kq_field_deletekey(system, kq_field_getkeyindex(system, "baseeditor_fastrendering"));
        play_seen = {};
        kq_baseed_test(level);
        EXPECT_EQ(play_seen.frames, 3) << "the level quit in its third frame";
        EXPECT_EQ(play_seen.editmodes, (std::vector<int>{2, 2, 2}));
        const std::string during = c.before != nullptr ? "0" : "<none>";
        EXPECT_EQ(play_seen.fastrendering, (std::vector<std::string>{during, during, during}));
        const char* option = kq_field_getnamedkeyvalue(system, "baseeditor_fastrendering");
        EXPECT_EQ(option != nullptr ? std::string(option) : "<none>", c.after);
        EXPECT_EQ(kq_baseed_geteditmode(), 0);
        EXPECT_FALSE(kq_base_isinstalled(level));
        EXPECT_FALSE(ptr_teng3d->installed);
    }
}

TEST_F(KqBaseedPlay, ALevelWithoutAWorldIsNotPlayed)
{
    kq_plugin_callbackinsert("kq_base_managecb", play_managehook);
    kq_tbase* worldless = kq_base_new();
    kq_world3d_free(worldless->world3d);
    worldless->world3d = nullptr;
    kq_baseed_test(worldless);
    kq_baseed_testbase(worldless);
    EXPECT_EQ(play_seen.frames, 0);
    kq_base_free(worldless);
}

// A level that never quits is left with key 0 held on the desk: the frame in which it went down
// is the last.
TEST_F(KqBaseedPlay, KeyZeroStopsALevelThatNeverQuits)
{
    kq_plugin_callbackinsert("kq_base_managecb", play_managehook);
    use([] {}, kq_keyboard_cleartable);
    // The desk stands at frame 5 when the play begins; its first frame is 6.
    for (int downfrom : {1, 4}) {
        play_seen = {};
        play_seen.quitframe = 0;
        desk(std::to_string(5 + downfrom) + "- desk held " + std::to_string(kq_keyboard_gettranslation(0)) + "\n");
        kq_baseed_test(level);
        EXPECT_EQ(play_seen.frames, downfrom);
        EXPECT_EQ(kq_baseed_geteditmode(), 0);
        EXPECT_FALSE(kq_base_isinstalled(level));
        EXPECT_FALSE(kq_keyboard_isinstalled());
    }
}

// Looking straight down from above the floor and flying forward: with collision the camera stops
// a radius short of the floor and stays there; without, it goes through.
TEST_F(KqBaseedPlay, TheFlightStopsShortOfTheFloorOnceCollisionIsOn)
{
    struct {
        const char* keys;
        bool stopped;
    } const cases[] = {{"12 desk keys 99\n", true}, {"", false}};
    // The floor answers the collision id the flight tests.
    kq_scn3d_getindexedobj3d(kq_base_getworld3d(level)->sector[0].scene, 0)->collisionid = 1;
    for (const auto& c : cases) {
        kq_baseed_setcamera(nullptr, {100.0f, -200.0f, -300.0f, -KQ_BASEED_QUARTERTURN, 0, 0});
        desk(std::string(c.keys) + "20-49 desk pointer 320 240 buttons left\n60 desk keys 27\n");
        kq_baseed_testbase(level);
        const kq_tbaseedcamera camera = kq_baseed_getcamera(nullptr);
        if (c.stopped) {
            EXPECT_NEAR(camera.posy, -50.0f, 0.5f);
        } else {
            EXPECT_GT(camera.posy, 0.0f);
        }
        EXPECT_NEAR(camera.posx, 100.0f, 0.01f);
        EXPECT_NEAR(camera.posz, -300.0f, 0.01f);
        EXPECT_EQ(kq_baseed_geteditmode(), 0);
        EXPECT_FALSE(kq_base_isinstalled(level));
        EXPECT_FALSE(ptr_teng3d->installed);
        EXPECT_EQ(ptr_tglobalsound.cache, nullptr);
    }
}

// The level's own script: the base class counts its frames, shows each one from its own place
// and asks to quit with code 5 in the third.
const char* const play_script = R"(class base
dim pass,int
dim frames,int
dim level,kq_tbase
dim x,float
dim y,float
dim z,float
label manage
pop pass
frames=frames+1
level=kq_base_getinstalledbase()
y=-300.0
z=frames
z=z*250.0-650.0
kq_base_setcamerapos(level,x,y,z)
kq_base_setcameraang(level,-700,0,0)
if frames,==,3
kq_base_setflagquit(level,5)
endif
return 0
)";

// The played level as the editor has it: its script built by the project build into its packed
// script, saved to a level file and loaded back, then played with its frames written to a folder
// as KQ_FRAMEDIR names one.
class KqBaseedPlayBuilt : public KqBasicFixture<KqBaseedPlay> {
protected:
    KqTempDir home, frames;
    std::unique_ptr<KqHostDriver> host;

    void SetUp() override
    {
        KqBasicFixture<KqBaseedPlay>::SetUp();
        use([this] { host = std::make_unique<KqHostDriver>(home.path()); }, [this] { host.reset(); });
    }

    // From now on every presented frame is written to the folder, as KQ_FRAMEDIR has it from the start.
    void framedir()
    {
        use(
            [this] {
                setenv("KQ_FRAMEDIR", frames.path().c_str(), 1);
                VIInit();
            },
            [] {
                unsetenv("KQ_FRAMEDIR");
                VIHostSetFrameFolder(nullptr);
            });
    }

    // The frames written, in their order.
    std::vector<std::string> written() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(frames.path())) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// The level's script quits by itself: the play test returns after its third frame, and each
// frame it presented is the camera the script placed, written to the frame folder. Boxes stand on
// the floor where the script's cameras look, so that each frame shows them from farther back.
TEST_F(KqBaseedPlayBuilt, ABuiltLevelPlaysUntilItsScriptQuits)
{
    kq_plugin_callbackinsert("kq_base_managecb", play_managehook);
    play_seen.quitframe = 0;
    kq_tscn3d* room = kq_base_getworld3d(level)->sector[0].scene;
    for (const KqBox& box : {KqBox{"Red", {200, 60, 60}, {-220, -50, -800}, {50, 50, 50}},
                             KqBox{"Green", {60, 200, 60}, {0, -100, -950}, {50, 100, 50}},
                             KqBox{"Blue", {60, 60, 200}, {220, -50, -800}, {50, 50, 50}}})
        addbox(room, box);
    kq_scn3d_check(room);
    addbasic("play", play_script, KQ_BASEED_BASICCOMPILE);
    kq_baseed_compilebasic(level);
    ASSERT_EQ(lines().back(), "Operations done.") << kq_consoletext();
    kq_baseed_saveasbase(level, "played.bse");
    kq_tbase* loaded = kq_baseed_loadbase(nullptr, "played.bse");
    ASSERT_NE(loaded, nullptr);
    use([] {}, [loaded] { kq_base_free(loaded); });
    setoption("baseeditor_fastrendering", "1");
    framedir();
    kq_baseed_test(loaded);
    EXPECT_EQ(play_seen.frames, 3);
    EXPECT_EQ(play_seen.editmodes, (std::vector<int>{2, 2, 2}));
    EXPECT_EQ(play_seen.fastrendering, (std::vector<std::string>{"0", "0", "0"})) << "the scripts ran";
    EXPECT_EQ(kq_baseed_geteditmode(), 0);
    EXPECT_STREQ(kq_field_getnamedkeyvalue(kq_sys_getfield(), "baseeditor_fastrendering"), "1");
    const std::vector<std::string> names = written();
    ASSERT_EQ(names.size(), 3u);
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_TRUE(kq_matchesgolden(kq_readpng(frames.path() + "/" + names[i]),
                                     "editor/level_play" + std::to_string(i + 1)))
            << names[i];
}

} // namespace
