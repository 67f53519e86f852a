/*
 * Checks how WGLabel turns a description into text on the screen: the measured box, lookup by id,
 * fading, print position, display time and hit test. make() builds a label from defaults that each
 * test may alter, and leaves its deletion to the fixture's cleanup, so several labels can live
 * side by side in one test. Fading advances in Render, while the display time runs on the
 * application's timers, so frame() steps the timers, then updates, then draws. What is drawn is
 * judged from the quads staged for the driver and from the engine's text settings afterwards.
 */
#include "framework/wg_label.h"

#include <functional>
#include <string>
#include <vector>

#include "engine/files/kq_field.h"
#include "engine/files/kq_file.h"
#include "framework/wg_utils.h"
#include "tests/framework/kq_text_fixture.h"

namespace {

class LabelTest : public KqTextTest {
protected:
    // Ten characters: 40 units wide at (4, 6).
    const std::vector<uint16_t> ten = kq_text16("ABCDEFGHIJ");
    // Each backslash breaks the line, so this is three lines of three characters.
    const std::vector<uint16_t> three = kq_text16("ONE\\TWO\\SIX");

    void SetUp() override
    {
        KqTextTest::SetUp();
        write("config/Font/Font_A.cfg", kq_fontdescription("4,6"));
        // Font_A is the sole font in the list, so any other name counts as unknown.
        install(kq_fieldtext({{"FONT_COUNT", "1"}, {"1", "Font_A"}}), {"Font_A"});
    }

    // A label of the ten characters at (100, 50), font size (4, 6), no shadow, changed as asked.
    WGLabel* make(const std::function<void(WGLabelDesc&)>& change = {}, int* created = nullptr)
    {
        WGLabelDesc d;
        d.sName.copy("label");
        d.sFontName.copy("Font_A");
        d.vPosition = kq_vector3d(100.0f, 50.0f, 20.0f);
        d.vFontSize = kq_vector2d(4.0f, 6.0f);
        d.iShadow = 0;
        // The description takes a pointer that is not const, hence the cast. The text is a member
        // of the fixture and outlives every call of make().
        d.sLabel = const_cast<uint16_t*>(ten.data());
        // Runs after all the defaults so that a test can replace any of them, for example clear
        // sLabel to create by id.
        if (change) change(d);
        auto* label = new WGLabel();
        const int result = label->Create(&d);
        if (created != nullptr) *created = result;
        // Registered whatever Create answered, since a label whose creation failed is returned and
        // has to be deleted too.
        use([] {}, [label] { delete label; });
        return label;
    }

    // One frame of the label: the application's timers, then its update and drawing.
    void frame(WGLabel* label)
    {
        steptimers();
        label->Update();
        label->Render();
    }
};

TEST_F(LabelTest, BoxFollowsTheTextAndTheCharacterSize)
{
    WGLabel* label = make();
    // Ten characters of 4 units make 40, one line makes 6, and the centre lies at 100 + 40 / 2 =
    // 120.
    EXPECT_FLOAT_EQ(label->GetWidth(), 40.0f);
    EXPECT_FLOAT_EQ(label->GetHeight(), 6.0f);
    EXPECT_FLOAT_EQ(label->m_vLabelCenterPoint.x, 120.0f);
    // The left edge and top stay put and the box grows right and down: the centre moves to 100 +
    // 80 / 2 = 140 and 50 + 12 / 2 = 56.
    label->SetFontSize(kq_vector2d(8.0f, 12.0f));
    EXPECT_FLOAT_EQ(label->GetWidth(), 80.0f);
    EXPECT_FLOAT_EQ(label->GetHeight(), 12.0f);
    EXPECT_FLOAT_EQ(label->m_vLabelCenterPoint.x, 140.0f);
    EXPECT_FLOAT_EQ(label->m_vLabelCenterPoint.y, 56.0f);
    EXPECT_EQ(label->GetX(), 100.0f);
    // Resizing changes the characters only, until the next fit.
    label->Resize(kq_vector2d(2.0f, 3.0f));
    EXPECT_FLOAT_EQ(label->GetWidth(), 80.0f);
    label->AdaptWidthAndHeight();
    EXPECT_FLOAT_EQ(label->GetWidth(), 20.0f);
    // Centres on the 256 units of the GUI's width: (256 - 20) / 2 = 118.
    label->HCenter();
    EXPECT_FLOAT_EQ(label->GetX(), 118.0f);
    EXPECT_FLOAT_EQ(label->m_vLabelCenterPoint.x, 128.0f);

    // A wrapped label keeps its width; an unknown font measures nothing but keeps the height.
    WGLabel* wrapped = make([&](WGLabelDesc& d) {
        d.iMultiline = 1;
        // The width of 100 is kept although the longest line needs only 12. The height of 1 is
        // replaced by three lines of 6.
        d.vDimension = kq_vector2d(100.0f, 1.0f);
        d.sLabel = const_cast<uint16_t*>(three.data());
    });
    EXPECT_FLOAT_EQ(wrapped->GetWidth(), 100.0f);
    EXPECT_FLOAT_EQ(wrapped->GetHeight(), 18.0f);
    WGLabel* unknown = make([](WGLabelDesc& d) { d.sFontName.copy("Font_Z"); });
    EXPECT_EQ(unknown->m_iCurrentFontIndex, -1);
    EXPECT_EQ(unknown->GetWidth(), 0.0f);
    EXPECT_EQ(unknown->GetHeight(), 6.0f);
}

TEST_F(LabelTest, CreationNeedsExactlyOneOfTextAndIdAndIdsKeepFifteenCharacters)
{
    // Starts at a value that is neither result checked below, so a 0 has to come from Create.
    int created = -1;
    // make() has already set the text, so this description carries both text and id and is
    // refused. The next one carries neither.
    make([](WGLabelDesc& d) { d.sID = const_cast<char*>("HELLO"); }, &created);
    EXPECT_EQ(created, 0);
    make([](WGLabelDesc& d) { d.sLabel = nullptr; }, &created);
    EXPECT_EQ(created, 0);
    WGLabel* byid = make(
        [](WGLabelDesc& d) {
            d.sLabel = nullptr;
            d.sID = const_cast<char*>("EXACTLY15CHARSX");
        },
        &created);
    EXPECT_EQ(created, 1);
    EXPECT_STREQ(byid->m_sID, "EXACTLY15CHARSX");
    EXPECT_EQ(kq_u16(byid->GetText()), u"Fifteen");
    // A longer id is cut where it is kept, and looked up whole.
    byid->SetTextFromID("EXACTLY15CHARSX_AND_MORE", 1, 0, -1.0f);
    EXPECT_STREQ(byid->m_sID, "EXACTLY15CHARSX");
    EXPECT_EQ(kq_u16(byid->GetText()), u"Can't find string from ID : EXACTLY15CHARSX_AND_MORE");
    byid->SetTextFromID("HELLO", 1, 0, -1.0f);
    EXPECT_EQ(kq_u16(byid->GetText()), u"Hello");
}

TEST_F(LabelTest, FadeInRaisesAlphaEightAFrameAndStopsAt255)
{
    kq_sys_forcetimer(16.0f);
    // The step is the speed times the frame length in milliseconds: 0.5 * 16 = 8 for each Render.
    WGLabel* label = make([](WGLabelDesc& d) { d.fFadeSpeed = 0.5f; });
    label->SetText(const_cast<uint16_t*>(ten.data()), 1, 1, -1.0f);
    EXPECT_EQ(label->GetColor().m_iAlpha, 0);
    std::vector<int> alphas;
    // The 31st drawing reaches 31 * 8 = 248 and the 32nd would reach 256, so it is held at 255.
    // One more shows that it stays there.
    for (int f = 0; f < 33; ++f) {
        label->Render();
        alphas.push_back(label->GetColor().m_iAlpha);
    }
    EXPECT_EQ(alphas[0], 8);
    EXPECT_EQ(alphas[30], 248);
    EXPECT_EQ(alphas[31], 255);
    EXPECT_EQ(alphas[32], 255);
    // Hidden, it fades out to 0 and stays there.
    label->SetVisible(0);
    // From 255 down in steps of 8 takes 32 drawings, so 40 run past the end and would show an
    // alpha going below 0.
    for (int f = 0; f < 40; ++f) label->Render();
    EXPECT_EQ(label->GetColor().m_iAlpha, 0);
}

TEST_F(LabelTest, PrintPointFollowsTheAlignmentAndTheAnimationOffset)
{
    holddrawing();
    // The last quad is the tenth character: its right edge shows where the line went.
    const struct {
        // The line ends at 100 + 40 = 140. The offset of 5 is added only for a visible label that
        // is not justified, which gives 145; the offset of 3 in y follows the same rule, 53
        // against 50.
        AlignType align;
        int visible;
        float right;
    } cases[] = {{ALIGN_LEFT, 1, 145.0f},  {ALIGN_CENTER, 1, 145.0f}, {ALIGN_RIGHT, 1, 145.0f},
                 {ALIGN_JUSTIFIED, 1, 140.0f}, {ALIGN_LEFT, 0, 140.0f},  {ALIGN_CENTER, 0, 140.0f}};
    for (const auto& c : cases) {
        WGLabel* label = make([&](WGLabelDesc& d) {
            d.eAlignment = c.align;
            d.iFadeIn = 1;
        });
        // An alpha of 200 leaves the hidden labels something to fade from, since they have to
        // print as well for their position to be read.
        label->SetColor({1, 2, 3, 200});
        label->m_vPositionOffset = kq_vector2d(5.0f, 3.0f);
        label->SetVisible(c.visible);
        // Quads of an earlier label would otherwise stand in for one that printed nothing.
        clearstaged();
        label->Render();
        const std::vector<KqQuadCorner> quad = staged();
        ASSERT_EQ(quad.size(), 4u) << c.align << " " << c.visible;
        EXPECT_FLOAT_EQ(quad[1].x, c.right) << c.align << " " << c.visible;
        EXPECT_FLOAT_EQ(quad[0].y, c.visible == 1 && c.align != ALIGN_JUSTIFIED ? 53.0f : 50.0f);
        EXPECT_EQ(quad[0].z, 20.0f);
    }
    // The shadow is printed last, one unit right and down, in dark grey.
    WGLabel* shadowed = make([](WGLabelDesc& d) { d.iShadow = 1; });
    clearstaged();
    shadowed->Render();
    EXPECT_FLOAT_EQ(staged()[1].x, 141.0f);
    // The shader keeps the colour of the last print, so finding the shadow's grey here shows that
    // the shadow came after the text.
    const kq_teng3dshader& shader = ptr_trenderdirect->shader[0];
    EXPECT_EQ((std::vector<int>{shader.red, shader.green, shader.blue}), (std::vector<int>{50, 50, 50}));
}

TEST_F(LabelTest, EngineTextSettingsAreRestoredAfterEveryRender)
{
    // Slant, spacing and size all differ from the engine's own values of 0, 0 and (4, 6), so a
    // setting left behind by the label would show.
    WGLabel* label = make([](WGLabelDesc& d) {
        d.fItalicOffset = 2.0f;
        d.fSymbolSpacing = 3.0f;
        d.vFontSize = kq_vector2d(9.0f, 9.0f);
    });
    kq_tfont* font = kq_font_getnamedfont("Font_A");
    // Shown and hidden labels are both drawn, because the settings have to come back on either
    // path through Render.
    for (int visible : {1, 0}) {
        label->SetVisible(visible);
        label->Render();
        EXPECT_EQ(ptr_tglobalfont.italicoffset, 0.0f);
        EXPECT_EQ(kq_font::getsymbolspacing(), 0.0f);
        EXPECT_EQ(ptr_tglobalfont.depth, kq_driver::getznearlimit());
        EXPECT_EQ(kq_font_getscreensizex(font), 4.0f);
        EXPECT_EQ(kq_font_getscreensizey(font), 6.0f);
    }
    // The label's blank width went to its engine font.
    EXPECT_EQ(font->spacesizex, 8);
}

TEST_F(LabelTest, LayoutEntriesFillEveryParameterAndMissingOnesReadZero)
{
    // The number after the underscore selects the entry. Params_0 holds in order: alignment 2
    // (right), multiline 1, italic offset 0.5, symbol spacing 1.5, shadow 1, animation type 5
    // (spring), animation speed 0.25 and the two animation factors 3 and 4. Entry 1 has a name and
    // nothing else.
    write("layout.cfg", kq_fieldtext({{"ID_0", "HELLO"},
                                      {"FontName_0", "Font_A"},
                                      {"FontSize_0", "5,7"},
                                      {"Params_0", "2,1,0.5,1.5,1,5,0.25,3,4"},
                                      {"Name_0", "Title"},
                                      {"Name_1", "Bare"}}));
    kq_tfield* field = WGUtils::CreateFieldFromFile("layout.cfg");
    use([] {}, [field] { kq_field_free(field); });
    // Any label will do as the reader: the values go into the description passed in, not into the
    // label.
    WGLabel* reader = make();
    WGLabelDesc full, bare;
    reader->FillWidgetDescFromField(field, &full, 0);
    reader->FillWidgetDescFromField(field, &bare, 1);
    EXPECT_STREQ(full.sID, "HELLO");
    EXPECT_STREQ(full.sFontName.getstrbuffer(), "Font_A");
    EXPECT_EQ(full.sName, "Title");
    EXPECT_EQ((std::vector<float>{full.vFontSize.x, full.vFontSize.y, full.fItalicOffset, full.fSymbolSpacing,
                                  full.fAnimationSpeed, full.vAnimationFactor.x, full.vAnimationFactor.y}),
              (std::vector<float>{5, 7, 0.5f, 1.5f, 0.25f, 3, 4}));
    EXPECT_EQ((std::vector<int>{full.eAlignment, full.iMultiline, full.iShadow, full.eAnimationType}),
              (std::vector<int>{ALIGN_RIGHT, 1, 1, ANIM_SPRING}));
    // Without "Params_" no shadow, although a fresh description asks for one.
    EXPECT_EQ(bare.sID, nullptr);
    EXPECT_EQ((std::vector<int>{bare.iShadow, bare.eAlignment, bare.eAnimationType}), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(bare.vAnimationFactor.x, 0.0f);
    EXPECT_EQ(WGLabelDesc().iShadow, 1);
}

TEST_F(LabelTest, DisplayDurationHidesAfterItsGameTime)
{
    WGLabel* label = make();
    label->SetText(const_cast<uint16_t*>(ten.data()), 1, 0, 2.0f);
    // 20 ms frames: 2 s is 100 of them.
    for (int f = 0; f < 99; ++f) frame(label);
    EXPECT_EQ(label->IsVisible(), 1);
    // 99 frames used 1.98 s. Two more pass the 2 s mark, so rounding in the summed frame times
    // cannot decide the result.
    frame(label);
    frame(label);
    EXPECT_EQ(label->IsVisible(), 0);
    EXPECT_EQ(label->m_pTimer->m_bIsCounting, 0);
    // A permanent text stops the display timer and stays.
    label->SetText(const_cast<uint16_t*>(ten.data()), 1, 0, 1.0f);
    for (int f = 0; f < 10; ++f) frame(label);
    // A negative duration means permanent. It has to cancel the second started above, of which 0.8
    // s is left, or the 100 frames below would hide the label.
    label->SetText(const_cast<uint16_t*>(ten.data()), 1, 0, -1.0f);
    EXPECT_EQ(label->GetColor().m_iAlpha, 255);
    for (int f = 0; f < 100; ++f) frame(label);
    EXPECT_EQ(label->IsVisible(), 1);
    // Paused game time holds it.
    label->SetText(const_cast<uint16_t*>(ten.data()), 1, 0, 0.1f);
    app->ChangeSpeed(0.0f);
    // 0.1 s is 5 frames, so 20 would be plenty to hide the label if game time ran.
    for (int f = 0; f < 20; ++f) frame(label);
    EXPECT_EQ(label->IsVisible(), 1);
    app->ChangeSpeed(1.0f);
}

TEST_F(LabelTest, HitBoxIsCentredVerticallyOnTheLabelsY)
{
    WGLabel* label = make();
    // With y = 50 and a height of 6 the label is hit from 47 to 53, edges included, although the
    // box used for its centre point runs from 50 to 56. In x the hit range is 100 to 140.
    const struct {
        float x, y;
        int hit;
    } cases[] = {{100, 47, 1}, {140, 53, 1}, {120, 50, 1}, {120, 46.9f, 0}, {120, 53.1f, 0}, {99.9f, 50, 0}, {140.1f, 50, 0}};
    for (const auto& c : cases) EXPECT_EQ(label->IsUnderPosition({c.x, c.y}), c.hit) << c.x << "," << c.y;
    // A disabled label is not hit even at a point that was inside just before.
    label->SetEnabled(0);
    EXPECT_EQ(label->IsUnderPosition({120, 50}), 0);
}

} // namespace
