// The desktop's project tree: its lines, the rows drawn in the desktop window, and the clicks on
// them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/kq_xarray.h"
#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_screen.h"
#include "engine/level/kq_base.h"
#include "engine/scene/kq_world3d.h"
#include "tests/engine/editor/kq_kestrune_fixture.h"
#include "tests/support/kq_inputscript.h"

namespace {

// A first row or column past every line.
constexpr int KESTRUNE_PASTEND = 1000;

class KqKestruneTree : public KqKestruneTest {
protected:
    // The level's one sector gets occluders of those types.
    void addoccluders(std::initializer_list<int> types)
    {
        kq_tworld3dsector* sector = kq_world3d_getindexedsector(kq_base_getworld3d(level), 0);
        if (sector->occluder == nullptr)
            sector->occluder = kq_xarray_newarraydebug(sizeof(kq_tworld3doccluder), __FILE__, __LINE__);
        for (int type : types) {
            auto* occluder = static_cast<kq_tworld3doccluder*>(kq_xarray_insertcellenddebug(sector->occluder, __FILE__, __LINE__));
            *occluder = {};
            occluder->type = type;
        }
    }

    // The pixels inside the "Tree" box.
    static std::vector<uint16_t> boxpixels()
    {
        kq_twbwindow* window = desktop().window;
        const int left = kq_winbox_windowgetrealposxressource(window, "Tree");
        const int top = kq_winbox_windowgetrealposyressource(window, "Tree");
        std::vector<uint16_t> box;
        for (int y = top; y < top + kq_winbox_windowgetsizeyressource(window, "Tree"); ++y)
            for (int x = left; x < left + kq_winbox_windowgetsizexressource(window, "Tree"); ++x) box.push_back(pixel(x, y));
        return box;
    }

    // The pixels of a row drawn on screen, to the right edge of the "Tree" box (a few pixels past
    // the narrow window's 16 characters).
    static std::vector<uint16_t> rowstrip(int row)
    {
        const kq_tkestrunetreearea area = kq_kestrune_treearea();
        const int right = kq_winbox_windowgetrealposxressource(desktop().window, "Tree") +
                          kq_winbox_windowgetsizexressource(desktop().window, "Tree");
        std::vector<uint16_t> strip;
        for (int y = area.y + row * KQ_KESTRUNE_ROWHEIGHT; y < area.y + (row + 1) * KQ_KESTRUNE_ROWHEIGHT; ++y)
            for (int x = area.x; x < right; ++x) strip.push_back(pixel(x, y));
        return strip;
    }

    struct Row {
        int row;
        const char* text;
        bool node;
    };

    // Draws the desktop, then checks that each row shows exactly that text in its line's colour:
    // the same desktop drawn with no row in view and the text printed there gives the same pixels.
    void expectrows(const std::vector<Row>& rows)
    {
        kq_kestrune_display(0);
        std::vector<std::vector<uint16_t>> drawn;
        for (const Row& r : rows) drawn.push_back(rowstrip(r.row));
        const kq_tkestrunedesktop kept = desktop();
        kq_kestrune_scrolltree(KESTRUNE_PASTEND, kept.firstcolumn);
        kq_kestrune_display(0);
        kq_kestrune_scrolltree(kept.firstrow, kept.firstcolumn);
        const kq_tkestrunetreearea area = kq_kestrune_treearea();
        for (size_t i = 0; i < rows.size(); ++i) {
            const int color = rows[i].node ? 0 : kq_bitmap_pixelconvert24to16(0, 64, 128);
            kq_winbox_printfont(rows[i].text, area.x, area.y + rows[i].row * KQ_KESTRUNE_ROWHEIGHT, 1, color);
            EXPECT_EQ(rowstrip(rows[i].row), drawn[i]) << "row " << rows[i].row << " \"" << rows[i].text << "\"";
        }
    }

    static int fullrows() { return static_cast<int>(treelines().size()); }
};

// ---- Lines ----

TEST_F(KqKestruneTree, WithEveryNodeFoldedTheTreeHasFourLines)
{
    EXPECT_EQ(treelines(), (std::vector<std::string>{"+ Project", "+ Base", "+ World", "+ Scene"}));
}

// Models name their detail levels and animations; actors their model; the level's occluders
// their type (nothing for an unknown one), the world's only their index.
TEST_F(KqKestruneTree, LevelAndWorldGroupsListTheirRecords)
{
    kq_base_insertmodel(level, "crate");
    addmodel("body", boxscene({{"box", {200, 0, 0}, {0, 0, 0}, {10, 10, 10}}}));
    placeactor("guard", 0, 0, 0, 0);
    addoccluders({0, 1, 2});
    kq_baseed_setptrworld3d(kq_base_getworld3d(level));
    unfold({KQ_KESTRUNE_BASE, KQ_KESTRUNE_BASEOCCLUDER, KQ_KESTRUNE_MODEL, KQ_KESTRUNE_ACTOR, KQ_KESTRUNE_WORLD,
            KQ_KESTRUNE_WORLDOCCLUDER});
    const std::vector<std::string> expected{
        "+ Project",   "- Base",        "  + Name",      "  + Material", "  + Sector",     "  + Object",
        "  + Portal",  "  - Occluder",  "    - sector_null", "      Occluder 0 (sphere)", "      Occluder 1 (antiportal)",
        "      Occluder 2 ()", "  - Model", "    crate, lod=0, anim=0)", "    body (lod=1, anim=0)", "  - Actor",
        "    guard(crate)", "  + Light", "  + Shadow",  "  + Bitmap",     "  + Eventbox",   "  + Path",
        "  + Pathfind", "- World",      "  + Name",      "  + Material", "  + Sector",     "  + Object",
        "  + Portal",  "  - Occluder",  "    - sector_null", "      Occluder 0", "      Occluder 1", "      Occluder 2",
        "+ Scene"};
    EXPECT_EQ(treelines(), expected);
    kq_baseed_setptrworld3d(nullptr);
}

// Without a level the inner nodes are still listed, with no items.
TEST_F(KqKestruneTree, WithoutALevelTheGroupsAreEmpty)
{
    kq_baseed_setptrbase(nullptr);
    unfold({KQ_KESTRUNE_BASE, KQ_KESTRUNE_BASENAME, KQ_KESTRUNE_MODEL});
    const std::vector<std::string> lines = treelines();
    ASSERT_EQ(lines.size(), 18u);
    EXPECT_EQ(lines[2], "  - Name");
    EXPECT_EQ(lines[3], "  + Material");
}

// ---- Rows drawn ----

// The first column cuts every line, which then shows 16 characters in the narrow window and 32 in
// the wide one; a line no longer than the cut is empty.
TEST_F(KqKestruneTree, RowsShowTheLinesCutToTheWindow)
{
    kq_str_copy(kq_base_getname(level), "abcdefghijklmnopqrst");
    unfold({KQ_KESTRUNE_BASE, KQ_KESTRUNE_BASENAME});
    struct Case {
        int wide, firstcolumn;
        const char *project, *name;
    };
    for (const Case& c : {Case{0, 0, "+ Project", "    abcdefghijkl"}, Case{0, 4, "oject", "abcdefghijklmnop"},
                          Case{1, 4, "oject", "abcdefghijklmnopqrst"}, Case{0, 12, "", "ijklmnopqrst"}}) {
        SCOPED_TRACE(c.firstcolumn);
        desktop().wide = c.wide;
        kq_kestrune_scrolltree(0, c.firstcolumn);
        kq_kestrune_buildwindow();
        expectrows({{0, c.project, true}, {3, c.name, false}});
        EXPECT_EQ(desktop().rowcount, fullrows()) << "emptied lines still count";
    }
}

// Scrolled down, the rows shown start at the first row; past the end none is drawn, the count
// stays whole.
TEST_F(KqKestruneTree, TheFirstRowScrollsAndPastTheEndNothingIsDrawn)
{
    unfold({KQ_KESTRUNE_BASE});
    kq_kestrune_buildwindow();
    kq_kestrune_scrolltree(1, 0);
    expectrows({{0, "- Base", true}, {1, "  + Name", true}});

    kq_kestrune_scrolltree(0, KESTRUNE_PASTEND);
    kq_kestrune_display(0);
    const std::vector<uint16_t> empty = boxpixels();
    kq_kestrune_scrolltree(KESTRUNE_PASTEND, 0);
    kq_kestrune_display(0);
    EXPECT_EQ(boxpixels(), empty);
    EXPECT_EQ(desktop().rowcount, fullrows());
}

// View mode 2 shows the level alone (its view covers the whole screen): the tree is not drawn and
// its count stays as it was; a click on the tree does nothing.
TEST_F(KqKestruneTree, ViewModeTwoDrawsBarAndViewWithoutTheTree)
{
    setoption("kestrune_viewmode", "2");
    desktop().menubar = kq_winbox_createmenu();
    kq_winbox_addmenu(desktop().menubar, "File", "Exit");

    kq_kestrune_buildwindow();
    desktop().rowcount = 77;
    kq_screen_clear();
    kq_kestrune_display(1);
    const std::vector<uint16_t> withwindow(kq_screen_getbuffer(), kq_screen_getbuffer() + width * height);
    EXPECT_EQ(desktop().rowcount, 77);

    const kq_tkestrunetreearea area = kq_kestrune_treearea();
    kq_winbox_windowkill(desktop().window);
    desktop().window = nullptr;
    kq_screen_clear();
    kq_kestrune_display(1);
    EXPECT_TRUE(std::equal(withwindow.begin(), withwindow.end(), kq_screen_getbuffer())) << "no window, no tree";

    kq_kestrune_buildwindow();
    kq_mouse_setposx(area.x + 4);
    kq_mouse_setposy(area.y + 6);
    kq_mouse_setleftbutton(1);
    kq_kestrune_managedesktop();
    EXPECT_EQ(desktop().open[KQ_KESTRUNE_PROJECT], 0);
}

// A full drawing shows the same desktop whatever the screen held before: no pixel of an earlier
// whole-screen view or editor stays in the gutter beside the window or the strip below it. A
// scroll left by another visit (another test) does not move the tree between drawings either.
TEST_F(KqKestruneTree, AFullDrawingLeavesNothingOfTheScreenBefore)
{
    kq_kestrune_scrolltree(3, 12);
    desktop() = {};
    desktop().menubar = kq_winbox_createmenu();
    kq_winbox_addmenu(desktop().menubar, "File", "Exit");
    kq_kestrune_buildwindow();
    for (const char* mode : {"0", "1"}) {
        setoption("kestrune_viewmode", mode);
        kq_screen_clear();
        kq_kestrune_displayall();
        const std::vector<uint16_t> fromclear(kq_screen_getbuffer(), kq_screen_getbuffer() + width * height);
        kq_screen_drawbox(0, 0, width, height, 255, 255, 255, 255, 0, 255, 255, 255, 255);
        kq_kestrune_displayall();
        EXPECT_TRUE(std::equal(fromclear.begin(), fromclear.end(), kq_screen_getbuffer())) << "view mode " << mode;
    }
}

// ---- Clicks ----

// Only the rows in view and the 16 (wide: 32) character columns answer, though the white box
// reaches further.
TEST_F(KqKestruneTree, ClicksOutsideTheRowsAndColumnsDoNothing)
{
    for (int node = 0; node < KQ_KESTRUNE_NBOPEN; ++node) desktop().open[node] = 1;
    desktop().open[KQ_KESTRUNE_PROJECT] = 0;
    kq_kestrune_buildwindow();
    const kq_tkestrunetreearea area = kq_kestrune_treearea();
    ASSERT_GT(fullrows(), area.rows) << "a line lies below the last row in view";
    const int boxbottom = kq_winbox_windowgetrealposyressource(desktop().window, "Tree") +
                          kq_winbox_windowgetsizeyressource(desktop().window, "Tree");
    ASSERT_LT(area.y + area.rows * KQ_KESTRUNE_ROWHEIGHT + 2, boxbottom);

    clickrow(area.rows, false, 4);
    clickrow(0, false, 16 * KQ_KESTRUNE_CHARWIDTH + 1);
    EXPECT_EQ(desktop().open[KQ_KESTRUNE_PROJECT], 0);
    EXPECT_EQ(desktop().redraw, 0);

    desktop().wide = 1;
    kq_kestrune_buildwindow();
    clickrow(0, false, 16 * KQ_KESTRUNE_CHARWIDTH + 1);
    EXPECT_EQ(desktop().open[KQ_KESTRUNE_PROJECT], 1) << "the wide window's columns reach it";
}

TEST_F(KqKestruneTree, FoldingProjectShiftsTheRowsBelowIt)
{
    kq_kestrune_buildwindow();
    clickrow(1);
    EXPECT_EQ(desktop().open[KQ_KESTRUNE_BASE], 1) << "row 1 is \"+ Base\"";
    clickrow(1);
    clickrow(0);
    ASSERT_EQ(desktop().open[KQ_KESTRUNE_PROJECT], 1);
    clickrow(1);
    EXPECT_EQ(desktop().open[KQ_KESTRUNE_BASE], 0);
    EXPECT_EQ(desktop().open[KQ_KESTRUNE_BASIC], 1) << "row 1 is now \"  + Basic\"";
    EXPECT_EQ(desktop().redraw, 0) << "a fold is not a command";
}

// The "Zoom" button widens the window and takes it down; in that pass no row can be hit.
TEST_F(KqKestruneTree, ZoomMakesTheSameClickMiss)
{
    kq_kestrune_buildwindow();
    pointrow(0);
    const int rowx = kq_mouse_getposx(), rowy = kq_mouse_getposy();
    kq_mouse_setposx(controlx("Zoom"));
    kq_mouse_setposy(controly("Zoom"));
    kq_kestrune_managedesktop();
    EXPECT_EQ(desktop().wide, 1);
    EXPECT_EQ(desktop().window, nullptr);
    EXPECT_EQ(desktop().redraw, 1) << "the level view moves";

    kq_mouse_setposx(rowx);
    kq_mouse_setposy(rowy);
    kq_kestrune_managedesktop();
    EXPECT_EQ(desktop().open[KQ_KESTRUNE_PROJECT], 0);
}

// Sector and object lines have no action: a left click neither folds nor asks anything.
TEST_F(KqKestruneTree, SectorAndObjectLinesDoNothing)
{
    unfold({KQ_KESTRUNE_BASE, KQ_KESTRUNE_BASESECTOR, KQ_KESTRUNE_BASEOBJECT});
    const std::vector<std::string> lines = treelines();
    ASSERT_EQ(lines[5], "    sector_null");
    ASSERT_EQ(lines[7], "    - sector_null");
    ASSERT_EQ(lines[8], "      floor");
    kq_kestrune_buildwindow();
    int before[KQ_KESTRUNE_NBOPEN];
    std::copy(std::begin(desktop().open), std::end(desktop().open), before);
    for (int row : {5, 7, 8}) clickrow(row);
    EXPECT_TRUE(std::equal(std::begin(before), std::end(before), std::begin(desktop().open)));
    EXPECT_EQ(desktop().redraw, 0);
    EXPECT_TRUE(quill_dialogs.asked.empty());
    EXPECT_TRUE(kestrune_names.titles.empty());
}

class KqKestrunePopup : public KqKestruneTree {
protected:
    // A right click on the row, then a left press on entry e of the popup it opens.
    void popup(int row, int entry, bool alsoleft = false)
    {
        pointrow(row, true);
        if (alsoleft) kq_mouse_setleftbutton(1);
        const int x = kq_mouse_getposx() + 30;
        const int y = kq_mouse_getposy() + 10 + entry * kq_winbox_getfontsizey(KQ_WINBOX_MENUFONT) + 5;
        QuillDesk desk;
        desk.hold(x, y, "none").hold(x, y, "left").hold(x, y, "none");
        kq_test_script(desk.lines());
        kq_kestrune_managedesktop();
    }
};

// "Delete" removes the actor with the level's own removal: no choice is asked.
TEST_F(KqKestrunePopup, AnActorsDeleteUsesTheLevelsRemoval)
{
    kq_base_insertmodel(level, "crate");
    placeactor("a", 0, 0, 0, 0);
    placeactor("b", 0, 0, 0, 0);
    unfold({KQ_KESTRUNE_BASE, KQ_KESTRUNE_ACTOR});
    ASSERT_EQ(treelines()[11], "    b(crate)");
    kq_kestrune_buildwindow();
    popup(11, 0);
    ASSERT_EQ(kq_base_getnbactor(level), 1);
    EXPECT_STREQ(kq_actor_getname(kq_base_getindexedactor(level, 0)), "a");
    EXPECT_TRUE(quill_dialogs.asked.empty());
    EXPECT_EQ(desktop().redraw, 1);
}

// The "Actor" node answers both buttons of one click: it folds, and its popup's "Insert" asks for
// the model.
TEST_F(KqKestrunePopup, TheActorNodeFoldsAndOpensItsPopupInOneClick)
{
    kq_base_insertmodel(level, "crate");
    unfold({KQ_KESTRUNE_BASE});
    ASSERT_EQ(treelines()[9], "  + Actor");
    kq_kestrune_buildwindow();
    popup(9, 0, true);
    EXPECT_EQ(desktop().open[KQ_KESTRUNE_ACTOR], 1);
    EXPECT_EQ(quill_dialogs.asked, (std::vector<std::string>{"crate"}));
    EXPECT_EQ(kq_base_getnbactor(level), 0) << "the choice was cancelled";
}

// The level's name line renames at a left click; the world's name is edited in place from its
// popup.
TEST_F(KqKestrunePopup, NameLinesOpenTheirRenameDialogs)
{
    kq_tworld3d* world = kq_base_getworld3d(level);
    kq_baseed_setptrworld3d(world);
    unfold({KQ_KESTRUNE_BASE, KQ_KESTRUNE_BASENAME, KQ_KESTRUNE_WORLD, KQ_KESTRUNE_WORLDNAME});
    const std::vector<std::string> lines = treelines();
    ASSERT_EQ(lines[19], "    Room");
    kq_kestrune_buildwindow();
    kestrune_names.names = {"Keep", "Hall"};
    clickrow(3);
    EXPECT_STREQ(kq_base_getname(level), "Keep");
    popup(19, 0);
    EXPECT_STREQ(kq_world3d_getname(world), "Hall");
    EXPECT_EQ(kestrune_names.titles, (std::vector<std::string>{"Base name", "World3d name"}));
    kq_baseed_setptrworld3d(nullptr);
}

} // namespace
