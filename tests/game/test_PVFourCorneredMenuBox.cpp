/*
 * Checks a menu box widget that draws itself from nine images: four corners, four edges and a
 * middle. make() creates a box with a known look, rectangles() reads the pieces' geometry, and
 * expected() computes what it should be from the box alone, so tests can compare the two after a
 * move, resize or effect. pieces(), expected() and the list of names share one order, and an index
 * into one must mean the same piece in the others.
 */
#include "game/PVFourCorneredMenuBox.h"

#include <string>
#include <vector>

#include "engine/kernel/kq_driver.h"
#include "game/PVException.h"
#include "tests/framework/kq_gui_fixture.h"

namespace {

// The piece sprites, each at its own place in the atlas.
const std::vector<std::string> BOX_SPRITES = {
    "MenuBoxTopRightCorner 0 0 8 8",  "MenuBoxBotRightCorner 8 0 8 8", "MenuBoxTopLeftCorner 16 0 8 8",
    "MenuBoxBotLeftCorner 24 0 8 8",  "MenuBoxTopLine 32 0 8 8",       "MenuBoxBotLine 40 0 8 8",
    "MenuBoxLeftLine 48 0 8 8",       "MenuBoxRightLine 56 0 8 8",     "MenuBoxDot 64 0 8 8"};

class MenuBoxTest : public KqGuiTest {
protected:
    void SetUp() override
    {
        KqGuiTest::SetUp();
        holddrawing();
    }

    PVFourCorneredMenuBox* make(float x, float y, float w, float h)
    {
        auto* box = new PVFourCorneredMenuBox();
        // The delete is registered before Create(), so the box is freed even when Create() throws,
        // as it does with a missing sprite.
        use([] {}, [box] { delete box; });
        WGWidgetDesc d = desc("Box", x, y, w, h, kq_driver::getznearlimit() + 10.0f);
        d.oColor = {10, 20, 30, 200};
        d.iRenderType = 5;
        box->Create(&d);
        return box;
    }

    static std::vector<WGImage*> pieces(PVFourCorneredMenuBox* box)
    {
        // The order fixes the indexes used below: 4 is the top edge, 6 the left edge and 8 the
        // middle.
        return {box->m_pTopRightCorner, box->m_pBottomRightCorner, box->m_pTopLeftCorner,
                box->m_pBottomLeftCorner, box->m_pTopLine,          box->m_pBottomLine,
                box->m_pLeftLine,         box->m_pRightLine,        box->m_pMiddle};
    }

    // Each piece's rectangle: x, y, width, height.
    static std::vector<std::vector<float>> rectangles(PVFourCorneredMenuBox* box)
    {
        std::vector<std::vector<float>> result;
        for (WGImage* piece : pieces(box))
            result.push_back({piece->GetX(), piece->GetY(), piece->GetWidth(), piece->GetHeight()});
        return result;
    }

    // The rectangles of a box at (x, y), w by h: the bottom sprites at the opposite corners, the
    // bottom edge raised and the middle shortened by half a unit.
    static std::vector<std::vector<float>> expected(float x, float y, float w, float h)
    {
        // For x 20, y 30, width 100 and height 60, the top right corner is at (112, 30), the
        // bottom edge at (28, 81.5) with length 84, and the middle at (28, 38) measuring 84 by
        // 43.5.
        return {{x + w - 8, y, 8, 8},      {x, y + h - 8, 8, 8},          {x, y, 8, 8},
                {x + w - 8, y + h - 8, 8, 8}, {x + 8, y, w - 16, 8},        {x + 8, y + h - 8.5f, w - 16, 8},
                {x, y + 8, 8, h - 16},     {x + w - 8, y + 8, 8, h - 16}, {x + 8, y + 8, w - 16, h - 16.5f}};
    }
};

TEST_F(MenuBoxTest, NinePiecesFrameTheRectangleWithTheBoxLook)
{
    loadsprites(BOX_SPRITES);
    PVFourCorneredMenuBox* box = make(20, 30, 100, 60);
    EXPECT_EQ(rectangles(box), expected(20, 30, 100, 60));
    const char* names[] = {"MenuBoxTopRightCorner", "MenuBoxBotRightCorner", "MenuBoxTopLeftCorner",
                           "MenuBoxBotLeftCorner",  "MenuBoxTopLine",        "MenuBoxBotLine",
                           "MenuBoxLeftLine",       "MenuBoxRightLine",      "MenuBoxDot"};
    std::vector<WGImage*> all = pieces(box);
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_STREQ(all[i]->GetName(), names[i]);
        // The box is made at the near limit plus 10, so its pieces lie 6 units nearer than the box
        // itself.
        EXPECT_EQ(all[i]->GetZIndex(), kq_driver::getznearlimit() + 4.0f);
        EXPECT_EQ(all[i]->m_iRenderType, 5);
        EXPECT_EQ(all[i]->GetColor().m_iAlpha, 200);
    }
    // The update rebuilds the same frame.
    box->Update();
    EXPECT_EQ(rectangles(box), expected(20, 30, 100, 60));
}

TEST_F(MenuBoxTest, ASixteenUnitBoxIsItsCornersWithAMiddleOfNegativeHeight)
{
    loadsprites(BOX_SPRITES);
    // Two 8 unit corners use up the whole side: edges get 16 - 16 = 0 and the middle 16 - 16.5 =
    // -0.5 in height.
    PVFourCorneredMenuBox* box = make(0, 0, 16, 16);
    const std::vector<std::vector<float>> got = rectangles(box);
    EXPECT_EQ(got[4][2], 0.0f);  // top edge length
    EXPECT_EQ(got[6][3], 0.0f);  // left edge length
    EXPECT_EQ(got[8][3], -0.5f); // middle height
    clearstaged();
    EXPECT_EQ(box->Render(), 1);
}

TEST_F(MenuBoxTest, MovesResizesAndEffectsCarryTheWholeFrame)
{
    loadsprites(BOX_SPRITES);
    PVFourCorneredMenuBox* box = make(20, 30, 100, 60);
    box->MoveTo(kq_vector2d(40, 50));
    EXPECT_EQ(rectangles(box), expected(40, 50, 100, 60));
    box->Resize(kq_vector2d(80, 40));
    EXPECT_EQ(rectangles(box), expected(40, 50, 80, 40));

    // A translate effect: after one frame every piece is where the moved box puts it.
    box->Translate(140.0f, 50.0f, 1.0f);
    // How far one frame carries the box is not fixed here, so the expected frame is taken from
    // box->GetX(); y stays 50 because the target has the same y.
    box->Update();
    // Guards against a translate that did nothing, which would make the comparison below pass
    // without a move.
    ASSERT_GT(box->GetX(), 40.0f);
    EXPECT_EQ(rectangles(box), expected(box->GetX(), 50, 80, 40));

    box->SetColor({1, 2, 3, 4});
    box->Blink(250.0f, 60);
    for (WGImage* piece : pieces(box)) {
        EXPECT_EQ(piece->GetColor().m_iRed, 1);
        EXPECT_EQ(piece->m_iBlinkEffect, 1);
        EXPECT_EQ(piece->m_iBlinkToAlpha, 60);
    }
}

TEST_F(MenuBoxTest, OnlyTheBoxTakesThePointer)
{
    loadsprites(BOX_SPRITES);
    PVFourCorneredMenuBox* box = make(20, 30, 100, 60);
    for (WGImage* piece : pieces(box)) {
        const kq_vector2d inside(piece->GetX() + 1.0f, piece->GetY() + 1.0f);
        EXPECT_EQ(piece->IsUnderPosition(inside), 0) << piece->GetName();
        EXPECT_EQ(box->IsUnderPosition(inside), 1) << piece->GetName();
    }
}

TEST_F(MenuBoxTest, AMissingPieceSpriteThrowsThatPiecesMessage)
{
    std::vector<std::string> sprites = BOX_SPRITES;
    // Index 5 is MenuBoxBotLine; the message checked below must name that piece.
    sprites.erase(sprites.begin() + 5); // the bottom edge
    loadsprites(sprites);
    try {
        make(20, 30, 100, 60);
        FAIL() << "no exception";
    } catch (const PVException& e) {
        EXPECT_STREQ(e.m_sMessage, "Exception while creating bottom line");
        EXPECT_STREQ(e.m_sFile, "PVFourCorneredMenuBox");
        EXPECT_EQ(e.m_iLine, 90);
    }
}

} // namespace
