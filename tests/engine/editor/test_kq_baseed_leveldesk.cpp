// The level commands driven from the desk, with no hook answering their dialogs: the scene import
// asks for its scene in the toolkit's own file selector.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/level/kq_eventbox.h"
#include "engine/scene/kq_scn3d.h"
#include "platform/pad.h"
#include "tests/engine/editor/kq_baseed_view_fixture.h"
#include "tests/engine/toolkit/kq_winbox_fixture.h"
#include "tests/support/kq_hostdriver.h"
#include "tests/support/kq_inputscript.h"
#include "tests/support/kq_tempdir.h"

namespace {

// Where the toolkit's windows put their content, as the toolkit's own tests place the pointer.
struct LevelDeskWindow : KqWinboxTest {
    using KqWinboxTest::centredx;
    using KqWinboxTest::centredy;
    using KqWinboxTest::press;
    using KqWinboxTest::pressclose;
};

// A left press on row r of the file selector's list (rows sorted: root, parent, type, then the files).
std::string leveldesk_pressrow(int frame, int r)
{
    return LevelDeskWindow::press(frame, LevelDeskWindow::centredx(319, 40), LevelDeskWindow::centredy(205, 25 + 12 * r));
}

using KqBaseedLevelDesk = KqBaseedDeskTest;

TEST_F(KqBaseedLevelDesk, TheSceneToImportIsPickedInTheFileSelector)
{
    kq_tscn3d* scene = kq_scn3d_new();
    kq_scn3d_createbox(scene, "eventbox_gate", 0, 0, 255, 0, 0, 0, 0.0f, 20.0f, 0.0f, 10.0f, 20.0f, 5.0f);
    kq_scn3d_save(scene, "markers.scn");
    kq_scn3d_free(scene);
    home.write("notes.txt", "not a scene");

    kq_test_script(leveldesk_pressrow(3, 3));
    kq_baseed_importassetfromscn3d(level, nullptr);

    kq_teventbox* gate = kq_base_getnamedeventbox(level, "gate");
    ASSERT_NE(gate, nullptr);
    float x = 0, y = 0, z = 0;
    kq_eventbox_getfirstpos(gate, &x, &y, &z);
    EXPECT_EQ((std::vector<float>{x, y, z}), (std::vector<float>{0, 20, 0}));
    kq_eventbox_getsize(gate, &x, &y, &z);
    EXPECT_EQ((std::vector<float>{x, y, z}), (std::vector<float>{10, 20, 5}));
}

// Cancelling the selector (its close button) imports nothing.
TEST_F(KqBaseedLevelDesk, ACancelledSelectorImportsNothing)
{
    kq_tscn3d* scene = kq_scn3d_new();
    kq_scn3d_createbox(scene, "eventbox_gate", 0, 0, 255, 0, 0, 0, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f);
    kq_scn3d_save(scene, "markers.scn");
    kq_scn3d_free(scene);

    kq_test_script(LevelDeskWindow::pressclose(3, 319, 205));
    kq_baseed_importassetfromscn3d(level, nullptr);
    EXPECT_EQ(kq_base_getnbeventbox(level), 0);
    EXPECT_LT(KPADHostGetFrame(), 10u) << "closed at once, not given up for want of input";
}

} // namespace
