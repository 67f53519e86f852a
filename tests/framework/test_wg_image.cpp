#include "framework/wg_image.h"

#include <cmath>
#include <vector>

#include "framework/wg_cursor.h"
#include "tests/framework/kq_gui_fixture.h"

namespace {

class ImageTest : public KqGuiTest {
protected:
    void SetUp() override
    {
        KqGuiTest::SetUp();
        loadsprites({"Logo 16 32 64 48", "WhiteBackground 0 0 8 8", "CursorStandard 100 0 12 24",
                     "CursorSelected 120 0 12 24", "CursorAim 140 0 12 24", "Panel 100 40 40 20 8 6 8 6",
                     "Wide 100 40 40 20 30 0 20 0", "Negative 100 40 40 20 -1 2 2 2"});
        holddrawing();
    }

    WGImage* make(const char* sprite, float x, float y, float w, float h, int vertical = 0, int rotate = 0,
                  int* created = nullptr)
    {
        auto* image = new WGImage();
        WGImageDesc d;
        d.sName.copy("image");
        d.vPosition = kq_vector3d(x, y, 7);
        d.vDimension = kq_vector2d(w, h);
        d.sSpriteName.copy(sprite);
        d.iVertical = vertical;
        d.iRotate = rotate;
        const int result = image->Create(&d);
        if (created) *created = result;
        use([] {}, [image] { delete image; });
        return image;
    }

    // The staged quad, each corner rounded to a thousandth.
    static std::vector<std::vector<float>> quad()
    {
        std::vector<std::vector<float>> corners;
        for (const KqQuadCorner& c : staged())
            corners.push_back({std::round(c.x * 1000) / 1000, std::round(c.y * 1000) / 1000, c.z, c.u, c.v});
        return corners;
    }
};

using Quad = std::vector<std::vector<float>>;

TEST_F(ImageTest, CornerAndTextureOrderOfEachVariant)
{
    struct Case {
        int vertical;
        float angle;
        Quad expected;
    } cases[] = {
        // Sprite rectangle (16, 32, 64, 48); image at (10, 20), 40 by 20, depth 7.
        {0, 0, {{10, 20, 7, 16, 32}, {10, 40, 7, 16, 80}, {50, 40, 7, 80, 80}, {50, 20, 7, 80, 32}}},
        {0, 180, {{50, 40, 7, 16, 32}, {50, 20, 7, 16, 80}, {10, 20, 7, 80, 80}, {10, 40, 7, 80, 32}}},
        // A quarter turn about the centre (30, 30): the corners of a 20 by 40 quad.
        {0, 90, {{20, 50, 7, 16, 32}, {40, 50, 7, 16, 80}, {40, 10, 7, 80, 80}, {20, 10, 7, 80, 32}}},
        {1, 90, {{10, 20, 7, 80, 32}, {10, 40, 7, 16, 32}, {50, 40, 7, 16, 80}, {50, 20, 7, 80, 80}}},
    };
    for (const Case& c : cases) {
        WGImage* image = make("Logo", 10, 20, 40, 20, c.vertical);
        image->m_fAngle = c.angle;
        image->SetColor({1, 2, 3, 4});
        clearstaged();
        EXPECT_EQ(image->Render(), 1);
        EXPECT_EQ(quad(), c.expected) << c.vertical << " " << c.angle;
        const kq_teng3dshader& shader = ptr_trenderdirect->shader[0];
        EXPECT_EQ((std::vector<int>{shader.alpha, shader.red, shader.green, shader.blue, shader.render}),
                  (std::vector<int>{4, 1, 2, 3, 18}));
    }
    // The vertical variant's long axis runs down its middle.
    WGImage* vertical = make("Logo", 10, 20, 40, 20, 1);
    EXPECT_EQ(vertical->m_vRotationCenter.x, 30.0f);
    EXPECT_EQ(vertical->m_vRotationCenter.y, 40.0f);
    EXPECT_EQ(vertical->m_vRotationVector.y, 20.0f);
}

// A bordered sprite (40 x 20 texture units, borders 8 across and 6 down) on the 1024 x 768 screen,
// where a GUI unit is 4 x 3 pixels: its corners keep their drawn shape however the image is shaped.
TEST_F(ImageTest, BorderedSpriteIsDrawnInNinePiecesItsCornersAtTheirDrawnShape)
{
    using Piece = std::vector<float>; // x0 y0 x1 y1, then the texture's left top right bottom
    auto piece = [](const WGImagePiece& p) { return Piece{p.x0, p.y0, p.x1, p.y1, p.left, p.top, p.right, p.bottom}; };
    struct Case {
        float w, h;
        WGImageCorners layout;
        Piece topleft, middle;
    } cases[] = {
        // At the drawn shape (120 x 60 pixels), 3 pixels a texture unit: corners 6 x 6 units.
        {30, 20, WG_IMAGE_PLAINCORNERS, {0, 0, 6, 6, 100, 40, 108, 46}, {6, 6, 24, 14, 108, 46, 132, 54}},
        // Twice as wide or twice as tall: the same corners, the middle stretched.
        {60, 20, WG_IMAGE_PLAINCORNERS, {0, 0, 6, 6, 100, 40, 108, 46}, {6, 6, 54, 14, 108, 46, 132, 54}},
        {30, 40, WG_IMAGE_PLAINCORNERS, {0, 0, 6, 6, 100, 40, 108, 46}, {6, 6, 24, 34, 108, 46, 132, 54}},
        // Half as large: corners half as large.
        {15, 10, WG_IMAGE_PLAINCORNERS, {0, 0, 3, 3, 100, 40, 108, 46}, {3, 3, 12, 7, 108, 46, 132, 54}},
        // A quarter turned: its top left corner shows the sprite's top right one.
        {15, 40, WG_IMAGE_VERTICALCORNERS, {0, 0, 4.5f, 8, 132, 40, 140, 46}, {4.5f, 8, 10.5f, 32, 108, 46, 132, 54}},
    };
    WGSprite* panel = WGSpriteSetManager::getsingleton()->GetSprite("Panel");
    for (const Case& c : cases) {
        WGImagePiece pieces[WG_IMAGE_MAXPIECES];
        ASSERT_EQ(wg_image_pieces(panel, c.w, c.h, c.layout, pieces), 9) << c.w << " x " << c.h;
        EXPECT_EQ(piece(pieces[0]), c.topleft) << c.w << " x " << c.h;
        EXPECT_EQ(piece(pieces[4]), c.middle) << c.w << " x " << c.h;
        // The pieces tile the image.
        float area = 0;
        for (const WGImagePiece& p : pieces) area += (p.x1 - p.x0) * (p.y1 - p.y0);
        EXPECT_FLOAT_EQ(area, c.w * c.h);
    }
    // A sprite without a border, or with one it cannot hold, is one piece, stretched whole.
    for (const char* whole : {"Logo", "Wide", "Negative"}) {
        WGSprite* sprite = WGSpriteSetManager::getsingleton()->GetSprite(whole);
        WGImagePiece pieces[WG_IMAGE_MAXPIECES];
        ASSERT_EQ(wg_image_pieces(sprite, 60, 20, WG_IMAGE_PLAINCORNERS, pieces), 1) << whole;
        const float x = sprite->GetX(), y = sprite->GetY();
        EXPECT_EQ(piece(pieces[0]), (Piece{0, 0, 60, 20, x, y, x + sprite->GetWidth(), y + sprite->GetHeight()})) << whole;
    }
}

// The image draws every piece where the image stands and turns, the last one its bottom right corner.
TEST_F(ImageTest, BorderedSpriteDrawsItsPiecesWhereTheImageStands)
{
    struct Case {
        float angle;
        Quad last;
    } cases[] = {
        // The image at (10, 20), 60 x 20: its bottom right corner piece.
        {0, {{64, 34, 7, 132, 54}, {64, 40, 7, 132, 60}, {70, 40, 7, 140, 60}, {70, 34, 7, 140, 54}}},
        // Half turned, that piece stands at its top left.
        {180, {{16, 26, 7, 132, 54}, {16, 20, 7, 132, 60}, {10, 20, 7, 140, 60}, {10, 26, 7, 140, 54}}},
    };
    for (const Case& c : cases) {
        WGImage* image = make("Panel", 10, 20, 60, 20);
        image->m_fAngle = c.angle;
        clearstaged();
        EXPECT_EQ(image->Render(), 1);
        EXPECT_EQ(quad(), c.last) << c.angle;
    }
}

TEST_F(ImageTest, RotatingImageTurnsAStepPerDrawnFrame)
{
    WGImage* spinning = make("Logo", 0, 0, 20, 20, 1, 1);
    spinning->m_fAngleStep = 1.5f;
    for (int f = 0; f < 60; ++f) spinning->Render();
    EXPECT_FLOAT_EQ(spinning->m_fAngle, 90.0f);
    // Drawn as a plain image a quarter turned: corner 1 at the bottom left.
    EXPECT_EQ(quad()[0], (std::vector<float>{0, 20, 7, 16, 32}));
    spinning->SetVisible(0);
    clearstaged();
    spinning->Render();
    EXPECT_FLOAT_EQ(spinning->m_fAngle, 90.0f);
    EXPECT_TRUE(staged().empty());
}

TEST_F(ImageTest, MissingSpriteFallsBackToWhiteBackgroundAndThenSwitches)
{
    int created = -1;
    WGImage* image = make("Nowhere", 0, 0, 10, 10, 0, 0, &created);
    EXPECT_EQ(created, 0);
    image->SetSprite(const_cast<char*>("Logo"));
    EXPECT_EQ(image->m_pSprite, nullptr) << "no sprite yet: SetSprite is ignored";
    image->Render();
    ASSERT_NE(image->m_pSprite, nullptr);
    EXPECT_STREQ(image->m_pSprite->GetName(), "WhiteBackground");
    EXPECT_EQ(quad()[2][3], 8.0f);
    image->SetSprite(const_cast<char*>("Logo"));
    EXPECT_STREQ(image->m_pSprite->GetName(), "Logo");

    // The string form ignores case, the text form does not.
    WGSprite* logo = image->m_pSprite;
    image->SetSprite(kq_string("LOGO"));
    EXPECT_EQ(image->m_pSprite, logo);
    image->SetSprite(const_cast<char*>("LOGO"));
    EXPECT_EQ(image->m_pSprite, logo) << "looked up again, found case-blind";
    image->SetSprite(kq_string("Missing"));
    EXPECT_EQ(image->m_pSprite, nullptr);
}

TEST_F(ImageTest, FillsItsSpriteNameFromTheField)
{
    kq_tfield* field = kq_field_new();
    use([] {}, [field] { kq_field_free(field); });
    kq_field_insertkey(field, "SpriteName_2", "Logo", "");
    kq_field_insertkey(field, "Name_2", "Title", "");
    WGImageDesc d;
    auto* image = new WGImage();
    image->FillWidgetDescFromField(field, &d, 2);
    delete image;
    EXPECT_STREQ(d.sSpriteName.getstrbuffer(), "Logo");
    EXPECT_STREQ(d.sName.getstrbuffer(), "Title");
}

class CursorTest : public ImageTest {};

TEST_F(CursorTest, FollowsEachRemoteThroughItsRectangle)
{
    WGInput* input = WGInput::getsingleton();
    input->m_WiimoteState[0].m_vIRPosition = kq_vector2d(-10, 64);
    input->m_WiimoteState[1].m_vIRPosition = kq_vector2d(128, 256);
    cursor()->m_vClampBegin[1] = kq_vector2d(100, 100);
    cursor()->m_vClampEnd[1] = kq_vector2d(200, 150);
    cursor()->Update();
    EXPECT_EQ(cursor()->GetPosition(0)->x, -10.0f);
    EXPECT_EQ(cursor()->GetPosition(0)->y, 64.0f);
    EXPECT_EQ(cursor()->GetPosition(1)->x, 150.0f);
    EXPECT_EQ(cursor()->GetPosition(1)->y, 150.0f);
    // Players outside 0 to 3.
    EXPECT_EQ(cursor()->GetPosition(4), nullptr);
    EXPECT_EQ(cursor()->GetCurrentState(-1), nullptr);
    cursor()->SetCurrentState(E_CLICKED, 4);
    cursor()->SetDimension(kq_vector2d(1, 1), -1);
    cursor()->SetVisible(0, 7, 1);
}

TEST_F(CursorTest, LinkedInputClicksWhileAIsHeld)
{
    WGInput* input = WGInput::getsingleton();
    cursor()->SetCurrentState(E_CLICKED, 0);
    cursor()->Update();
    EXPECT_EQ(*cursor()->GetCurrentState(0), E_CLICKED) << "unlinked, it stays";
    cursor()->SetIsLinkedWithInput(1);
    cursor()->Update();
    EXPECT_EQ(*cursor()->GetCurrentState(0), E_STANDARD);
    input->m_iButtons[0][0] = WGInput::BUTTON_PRESSED;
    cursor()->Update();
    EXPECT_EQ(*cursor()->GetCurrentState(0), E_CLICKED);
    EXPECT_EQ(*cursor()->GetCurrentState(3), E_CLICKED);
}

TEST_F(CursorTest, SelectedCursorPulsesAroundItsCentre)
{
    for (int p = 1; p < 4; ++p) cursor()->SetVisible(0, p, 0);
    cursor()->m_vPosition[0] = kq_vector2d(100, 100);
    cursor()->SetCurrentState(E_SELECTED, 0);
    std::vector<float> widths;
    for (int f = 0; f < 60; ++f) {
        clearstaged();
        cursor()->Render();
        const std::vector<KqQuadCorner> c = staged();
        ASSERT_EQ(c.size(), 4u);
        const float width = c[2].x - c[0].x;
        EXPECT_NEAR((c[2].x + c[0].x) / 2, 106.0f, 1e-3f);
        EXPECT_NEAR((c[2].y + c[0].y) / 2, 112.0f, 1e-3f);
        EXPECT_NEAR(c[2].y - c[0].y, width * 2, 1e-3f);
        EXPECT_EQ(c[0].u, 120.0f);
        widths.push_back(width);
    }
    EXPECT_NEAR(*std::max_element(widths.begin(), widths.end()), 12 * 1.4f, 0.05f);
    EXPECT_NEAR(*std::min_element(widths.begin(), widths.end()), 12 * 0.6f, 0.05f);
    std::vector<int> peaks;
    for (int f = 1; f + 1 < 60; ++f)
        if (widths[f] > widths[f - 1] && widths[f] >= widths[f + 1]) peaks.push_back(f);
    ASSERT_GE(peaks.size(), 2u);
    // One pulse about every 468 ms.
    EXPECT_NEAR((peaks[1] - peaks[0]) * frame, 468.0f, 20.0f);
    EXPECT_EQ(cursor()->GetPosition(0)->x, 100.0f) << "the hit position stays";
}

TEST_F(CursorTest, MissingSpriteStopsThatPlayerAndTheLaterOnes)
{
    cursor()->m_sSpriteNames[1][E_STANDARD].copy("Gone");
    cursor()->m_vPosition[0] = kq_vector2d(30, 40);
    cursor()->m_vPosition[3] = kq_vector2d(200, 200);
    cursor()->Render();
    EXPECT_EQ(staged()[0].x, 30.0f) << "player 0 drew last";
    EXPECT_GT(cursor()->m_fAnimateStep[0], 0.0f);
    for (int p = 1; p < 4; ++p) EXPECT_EQ(cursor()->m_fAnimateStep[p], 0.0f) << p;
    cursor()->SetVisible(0, 1, 0);
    cursor()->Render();
    EXPECT_EQ(staged()[0].x, 200.0f) << "player 3 drew last";
    EXPECT_EQ(cursor()->m_fAnimateStep[1], 0.25f * frame) << "hidden, still advancing";
}

} // namespace
