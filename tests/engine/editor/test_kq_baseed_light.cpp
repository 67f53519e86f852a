// Lights in the level editor: inserts at the camera, light files in the host folder, the two
// whole-level tools, the field, and the property window driven from the desk.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "driver/kq_lowdriver_home.h"
#include "engine/scene/kq_light.h"
#include "tests/engine/editor/kq_baseed_place_fixture.h"
#include "tests/support/kq_tempdir.h"

namespace {

// Runs the light commands of the level editor against prepared answers and then checks the level's
// lights. For the property window, a test lists its clicks, typed text and closing click first,
// calls play(), and only then runs the command that opens the window. The file selector, the
// choice list and the number dialogs take their answers from lists filled beforehand. The two
// constants here are passed with each click and closing click on the light window.
constexpr int LIGHTX = 300, LIGHTY = 71;  // the light window, in units

using KqBaseedLight = KqBaseedPlaceTest;

TEST_F(KqBaseedLight, InsertsAreNoNameLightsAtTheCamera)
{
    camera(10, -20, 30);
    kq_base_setcamerapos(level, 10, -20, 30);  // the windows take the level's camera
    // Each insert opens the property window, so two inserts need two closing clicks.
    closewindow(LIGHTX, LIGHTY);
    closewindow(LIGHTX, LIGHTY);
    play();
    kq_baseed_insertlight(level);
    kq_baseed_insertlight(level);
    ASSERT_EQ(level->nblight, 2);
    for (int i = 0; i < 2; ++i) {
        const kq_tlight& light = level->light[i];
        EXPECT_STREQ(light.name, "No_name") << i;
        EXPECT_EQ(light.firstposx, 10.0f) << i;
        // Mixing firstpos and pos in these checks shows that an insert sets both the starting and
        // the current position.
        EXPECT_EQ(light.posy, -20.0f) << i;
        EXPECT_EQ(light.firstposz, 30.0f) << i;
        EXPECT_EQ(light.radius, 1000.0f) << i;
        // With channels no higher than 255, a sum of 765 means that all three are full.
        EXPECT_EQ(light.colorr + light.colorg + light.colorb, 3 * 255) << i;
    }
}

TEST_F(KqBaseedLight, ALightFileKeepsTheLightAndLoadsAsOftenAsAsked)
{
    KqTempDir root;
    use([&root] { ASSERT_EQ(kq_lowdriver_homeinstall(root.path().c_str()), 0); }, kq_lowdriver_homeuninstall);
    addlight("Lamp", KQ_LIGHT_FLAG_WORLD | KQ_LIGHT_FLAG_SHADOW, 1.5f, -2.0f, 3.25f, 640.5f);
    // Used only until the save; after the loads the test goes through level->light[0] again, so it
    // does not depend on the lights staying where they were.
    kq_tlight& lamp = level->light[0];
    kq_light_setcolor(&lamp, 10, 20, 30);
    lamp.field = kq_field_new();
    kq_field_insertkey(lamp.field, "flicker", "1", "bool");
    basic_dialogs.paths = {"lamp.lgh"};
    basic_dialogs.choices = {0};
    // Index -1 makes the command ask which light to save. Choice 0 answers with the lamp, and the
    // queued path names the file.
    kq_baseed_savelight(level, -1, "");
    kq_baseed_loadlight(level, "lamp.lgh");
    kq_baseed_loadlight(level, "missing.lgh");
    // The save used up the only queued path, so this selector comes back cancelled.
    kq_baseed_loadlight(level, "");
    // The save opens two dialogs, and of the three loads just the last opens one: a load given a
    // file name does not ask.
    EXPECT_EQ(basic_dialogs.titles, (std::vector<std::string>{"Select light", "Save light", "Load light"}));
    ASSERT_EQ(level->nblight, 2) << "a file that does not load and a cancelled selector add nothing";
    basic_dialogs.paths = {"lamp.lgh"};
    kq_baseed_loadlight(level, "");
    ASSERT_EQ(level->nblight, 3);
    // Light 0 is the original, so the copies start at 1.
    for (int i = 1; i < 3; ++i) {
        const kq_tlight& copy = level->light[i];
        EXPECT_STREQ(copy.name, "Lamp") << i;
        EXPECT_EQ(copy.flags, uint32_t{KQ_LIGHT_FLAG_WORLD | KQ_LIGHT_FLAG_SHADOW}) << i;
        EXPECT_EQ(copy.firstposx, 1.5f) << i;
        EXPECT_EQ(copy.firstposy, -2.0f) << i;
        EXPECT_EQ(copy.firstposz, 3.25f) << i;
        EXPECT_EQ(copy.radius, 640.5f) << i;
        EXPECT_EQ(copy.colorg, 20) << i;
        ASSERT_NE(copy.field, nullptr) << i;
        EXPECT_NE(copy.field, level->light[0].field) << "a field of its own";
        EXPECT_STREQ(kq_field_getnamedkeyvalue(copy.field, "flicker"), "1") << i;
    }
}

TEST_F(KqBaseedLight, ScaleAndReduceTakeTheirDialogsValues)
{
    // The factor is a percentage: 50 turns a radius of 1000 into 500, and 100 leaves it alone.
    for (auto [factor, want] : {std::pair{50, 500.0f}, {100, 1000.0f}}) {
        addlight("A", 0, 0, 0, 0, 1000.0f);
        addlight("B", 0, 0, 0, 0, 1000.0f);
        place_modified = {factor};
        kq_baseed_scalelight(level);
        EXPECT_EQ(level->light[0].radius, want) << factor;
        EXPECT_EQ(level->light[1].radius, want) << factor;
        // Clears both lights, so the next factor starts from 1000 again and the reduction below
        // from an empty level.
        kq_base_freelight(level);
    }
    EXPECT_EQ(place_modifytitles[0], "Scale factor");
    // The lights stand 400 apart with radii from 100 to 103, so no two of them overlap.
    for (int i = 0; i < 4; ++i) addlight("L", 0, 400.0f * static_cast<float>(i), 0, 0, 100.0f + static_cast<float>(i));
    place_modified = {2};
    kq_baseed_optimizelight(level);
    EXPECT_EQ(level->nblight, 2) << "at most the maximum typed";
    EXPECT_EQ(place_modifytitles.back(), "Attenuation");
}

TEST_F(KqBaseedLight, EditFieldAlwaysLeavesAField)
{
    addlight("Lamp", 0, 0, 0, 0);
    // Clicks the control that opens the field editor; the title checked below proves that it was
    // hit.
    control(LIGHTX, LIGHTY, 254, 59);
    closewindow(LIGHTX, LIGHTY);
    play();
    kq_baseed_lightproperty(level, 0);
    ASSERT_EQ(place_fieldtitles, std::vector<std::string>{"Light field"});
    EXPECT_NE(level->light[0].field, nullptr) << "even left empty";
}

TEST_F(KqBaseedLight, TheWindowShowsWholeUnitsAndWritesFlagsWhole)
{
    // Each value tests one conversion: NaN has no integer form, 1000.9 has a fraction to lose, and
    // the disabled flag must outlast a change to another flag.
    addlight("Lamp", KQ_LIGHT_FLAG_DISABLED, std::nanf(""), -200.0f, 0.0f, 1000.9f);
    control(LIGHTX, LIGHTY, 2, 19);   // Radius: shown as 1000, entered again
    typed("", 0);
    control(LIGHTX, LIGHTY, 149, 29);  // Ambient
    control(LIGHTX, LIGHTY, 2, 31);   // Posx: shown as the lowest integer, entered again
    typed("", 0);
    control(LIGHTX, LIGHTY, 2, 43);   // Posy
    // The 4 matches the four characters of the -200 on show, which the new text replaces.
    typed("-350", 4);
    closewindow(LIGHTX, LIGHTY);
    play();
    kq_baseed_lightproperty(level, 0);
    const kq_tlight& light = level->light[0];
    // The fraction is cut off, not rounded, which would have given 1001; entering the shown number
    // again stores it without the .9.
    EXPECT_EQ(light.radius, 1000.0f);
    // Ambient is added and the disabled flag survives.
    EXPECT_EQ(light.flags, uint32_t{KQ_LIGHT_FLAG_DISABLED | KQ_LIGHT_FLAG_AMBIENT});
    EXPECT_EQ(light.firstposx, -2147483647.0f) << "the shown -2147483648 clamped into the field's range";
    // An edit moves the current position along with the starting one.
    EXPECT_EQ(light.posx, light.firstposx);
    EXPECT_EQ(light.firstposy, -350.0f);
    EXPECT_EQ(light.posy, -350.0f);
}

} // namespace
