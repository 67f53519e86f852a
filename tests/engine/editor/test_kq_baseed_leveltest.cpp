// Playing the edited level: the play test runs the level's frames until it quits and gives the
// options back; the fly-through steers the editor camera through the room from the desk, stopped by
// the floor once collision is on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/files/kq_field.h"
#include "engine/kernel/kq_keyboard.h"
#include "engine/kernel/kq_plugin.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/sound/kq_sound.h"
#include "platform/pad.h"
#include "tests/engine/editor/kq_baseed_view_fixture.h"
#include "tests/support/kq_inputscript.h"

namespace {

// What the level saw of the editor while it ran.
struct PlaySeen {
    int frames = 0;
    std::vector<int> editmodes;
    std::vector<std::string> fastrendering;
};
PlaySeen play_seen;

// The level's manage hook: the level asks to quit with code 5 in its third frame.
int play_managehook(kq_tgelcontainer*, kq_tplugin*)
{
    play_seen.editmodes.push_back(kq_baseed_geteditmode());
    const char* option = kq_field_getnamedkeyvalue(kq_sys_getfield(), "baseeditor_fastrendering");
    play_seen.fastrendering.emplace_back(option != nullptr ? option : "<none>");
    if (++play_seen.frames == 3) kq_base_setflagquit(main_tbase, 5);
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

} // namespace
