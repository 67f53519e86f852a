// The world builder window's grid view and cell commands: the press that selects a view cell, the
// copy-mode drag, the texture buttons, "Select model" and the pixels of the grid view.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/assettools/kq_wbuilder_internal.h"
#include "engine/core/kq_types.h"
#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_screen.h"
#include "tests/engine/assettools/kq_wbuilder_fixture.h"

namespace {

constexpr int BOXX = 40, BOXY = 30; // the grid view box's screen corner

class KqWbuilderWindow : public KqWbuilderTest {
protected:
    void SetUp() override
    {
        KqWbuilderTest::SetUp();
        use([] { kq_screen_setmode(640, 480, 16, -1, ""); }, [] { kq_screen_freemode(); });
        ASSERT_EQ(kq_screen_getsizex(), 640);
    }

    static void press(int column, int row)
    {
        wbuilder_gridclick(BOXX, BOXY, BOXX + KQ_WBUILDER_VIEWINSET + 8 * column + 3, BOXY + KQ_WBUILDER_VIEWINSET + 8 * row + 3);
    }

    static uint16_t pixel(int x, int y)
    {
        return kq_le_get16(reinterpret_cast<const uint8_t*>(kq_screen_getbuffer()) + 2 * (y * kq_screen_getsizex() + x));
    }

    static uint16_t colour(int r, int g, int b) { return static_cast<uint16_t>(kq_bitmap_pixelconvert24to16(r, g, b)); }
};

TEST_F(KqWbuilderWindow, APressSelectsTheViewCellUnderIt)
{
    struct {
        int dx, dy, column, row;
    } cases[] = {
        {2, 2, 0, 0},       // inside the inset: truncated toward zero
        {256, 256, 31, 31}, // the box's last pixel
        {4 + 8 * 5, 4 + 8 * 7 + 7, 5, 7},
    };
    for (const auto& c : cases) {
        wbuilder_gridclick(BOXX, BOXY, BOXX + c.dx, BOXY + c.dy);
        EXPECT_EQ(ptr_twbuilder.selectx, c.column) << c.dx;
        EXPECT_EQ(ptr_twbuilder.selecty, c.row) << c.dy;
    }
}

TEST_F(KqWbuilderWindow, ACopyModeDragPaintsTheFloorLevelAlongItsPath)
{
    newgrid(4, 4);
    ptr_twbuilder.flags = KQ_WBUILDER_ENABLED | KQ_WBUILDER_COPYMODE | KQ_WBUILDER_FLOORMODE | KQ_WBUILDER_LEVELMODE;
    // View row 0 is grid row 3.
    cell(0, 3).floorlevel = 40;
    cell(0, 3).flags = KQ_WBUILDER_CELLFLOOR;
    cell(0, 3).ceilinglevel = 9;
    cell(0, 3).sector = 5;
    press(0, 0);
    press(1, 0);
    press(2, 0);
    press(2, 1);
    for (const auto& [x, z] : {std::pair{1, 3}, std::pair{2, 3}, std::pair{2, 2}}) {
        EXPECT_EQ(cell(x, z).floorlevel, 40) << x << "," << z;
        EXPECT_EQ(cell(x, z).flags, KQ_WBUILDER_CELLFLOOR) << x << "," << z;
        EXPECT_EQ(cell(x, z).ceilinglevel, 0) << "only the floor is copied";
        EXPECT_EQ(cell(x, z).sector, 0) << "sectors are not copied";
    }
    EXPECT_EQ(cell(3, 3).floorlevel, 0);
    // A press outside the grid copies nothing, and from there nothing either.
    press(9, 0);
    press(3, 0);
    EXPECT_EQ(cell(3, 3).floorlevel, 0);
}

TEST_F(KqWbuilderWindow, TextureButtonsSetEverySideTheModesName)
{
    newgrid(2, 2);
    for (const char* name : {"t0", "t1", "t2", "t3", "t4"}) addpicture(name);
    ptr_twbuilder.flags = KQ_WBUILDER_ENABLED | KQ_WBUILDER_CEILINGMODE | KQ_WBUILDER_FLOORMODE;
    press(0, 0);
    wbuilder_texturebutton(0, 2);
    EXPECT_EQ(cell(0, 1).ceilingtexture, 2);
    EXPECT_EQ(cell(0, 1).floortexture, 2);
    EXPECT_EQ(cell(0, 1).floorwalltexture, 0);
    // Box 6 of a strip of five pictures picks the last one.
    wbuilder_texturebutton(0, 6);
    EXPECT_EQ(cell(0, 1).floortexture, 4);
    // Outside the grid nothing changes.
    press(5, 5);
    wbuilder_texturebutton(0, 1);
    EXPECT_EQ(cell(0, 1).floortexture, 4);
}

TEST_F(KqWbuilderWindow, SelectModelAskedThenCancelledLeavesTheSlotEmpty)
{
    newgrid(1, 1);
    addmodel("rock");
    press(0, 0);
    quill_dialogs.requests = {0};
    wbuilder_selectmodel(1);
    EXPECT_EQ(cell(0, 0).modelindex[1], -1);
    quill_dialogs.lists = {0};
    wbuilder_selectmodel(1);
    EXPECT_EQ(cell(0, 0).modelindex[1], 0);
    wbuilder_selectmodel(1);
    EXPECT_EQ(quill_dialogs.asked,
              (std::vector<std::string>{"Currently no model are present in current bank, do you want to select one?",
                                        "rock",
                                        "Currently no model are present in current bank, do you want to select one?",
                                        "rock",
                                        "Currently the model 'rock' in present in current bank, do you want to change it?",
                                        "rock"}));
}

TEST_F(KqWbuilderWindow, TheGridViewShowsLevelsPrimitivesModelsAndEdges)
{
    newgrid(4, 4);
    kq_screen_drawbox(0, 0, 640, 480, 255, 0, 0, 0, 0, 255, 255, 255, 255);
    // View row 1 is grid row 2. Cell (1, 2): floor level 3, primitive 4, a model in slot 0;
    // cell (2, 2): shown floor at level 3; cell (0, 2) not drawn; the others not drawn either.
    cell(1, 2).floorlevel = 3;
    cell(1, 2).flags = KQ_WBUILDER_CELLFLOOR;
    cell(1, 2).floorprimitive = 4;
    cell(1, 2).modelindex[0] = 0;
    cell(2, 2).floorlevel = 3;
    cell(2, 2).flags = KQ_WBUILDER_CELLFLOOR;
    ptr_twbuilder.selectx = 3, ptr_twbuilder.selecty = 3;
    wbuilder_drawgrid(BOXX, BOXY, 0);
    const int X = BOXX + 4 + 8, Y = BOXY + 4 + 8; // view cell (1, 1)
    const uint16_t blue = colour(0, 0, 48), grey = colour(128, 128, 128), white = colour(255, 255, 255);
    EXPECT_EQ(pixel(X + 4, Y + 4), white) << "the slot's model";
    EXPECT_EQ(pixel(X + 6, Y + 2), blue) << "above the primitive's diagonal";
    EXPECT_EQ(pixel(X + 2, Y + 6), grey) << "on the primitive";
    EXPECT_EQ(pixel(X + 7, Y + 7), grey) << "on the primitive's diagonal";
    EXPECT_EQ(pixel(X + 3, Y), white) << "edge toward the undrawn cell above";
    EXPECT_EQ(pixel(X, Y + 3), white) << "edge toward the undrawn cell left";
    EXPECT_EQ(pixel(X + 3, Y + 8), white) << "edge toward the undrawn cell below";
    EXPECT_EQ(pixel(X + 8 + 3, Y + 3), blue) << "the shown neighbour at the same level";
    EXPECT_EQ(pixel(X + 8 + 8, Y + 3), white) << "its edge toward the undrawn cell right";
    EXPECT_EQ(pixel(X - 8 + 3, Y + 3), 0) << "an undrawn cell";
    EXPECT_EQ(pixel(BOXX + 4 + 24 + 3, BOXY + 4 + 24 + 3), white) << "the selected cell";
    // Shown sectors colour the cell green instead.
    ptr_twbuilder.flags |= KQ_WBUILDER_SHOWSECTORS;
    cell(2, 2).sector = 2;
    wbuilder_drawgrid(BOXX, BOXY, 0);
    EXPECT_EQ(pixel(X + 8 + 3, Y + 3), colour(0, 32, 0));
}

} // namespace
