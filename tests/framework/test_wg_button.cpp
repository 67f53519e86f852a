/*
 * Builds buttons and check boxes from descriptions and checks how their parts, an image and a
 * label, follow them through events, moves, scaling and changes of colour or text. A description
 * gets defaults, is changed by the test and goes to Create, which makes the parts it calls for.
 * Events are sent straight to the widget, and a callback writes what it sees into the fixture's
 * list. Expected label positions follow from a font size of 4 by 6 units per character unless a
 * test sets another.
 */
#include "framework/wg_button.h"

#include <functional>
#include <string>
#include <vector>

#include "engine/files/kq_field.h"
#include "framework/wg_checkboxv2.h"
#include "framework/wg_image.h"
#include "framework/wg_label.h"
#include "framework/wg_sprite.h"
#include "framework/wg_utils.h"
#include "tests/framework/kq_text_fixture.h"

namespace {

class ButtonTest : public KqTextTest {
protected:
    // Ten characters: 40 units wide at (4, 6).
    const std::vector<uint16_t> ten = kq_text16("ABCDEFGHIJ");
    const std::vector<uint16_t> two = kq_text16("AB");
    std::vector<std::string> events;

    void SetUp() override
    {
        KqTextTest::SetUp();
        write("config/Font/Font_A.cfg", kq_fontdescription("4,6"));
        install(kq_fieldtext({{"FONT_COUNT", "1"}, {"1", "Font_A"}}), {"Font_A"});
        // Create fails for a sprite name the sets lack, so a name used by a new test has to be
        // added here first.
        loadsprites({"Plain 0 0 8 8", "Lit 8 0 8 8", "Pressed 16 0 8 8", "Greyed 24 0 8 8", "BoxOn 32 0 8 8",
                     "BoxOff 40 0 8 8", "WhiteBackground 48 0 8 8", "CursorStandard 56 0 8 8",
                     "CursorSelected 64 0 8 8", "CursorAim 72 0 8 8"});
        holddrawing();
    }

    // A button at (20, 30), 100 by 20, of the four sprites and the ten characters, as changed.
    static WGButtonDesc describe(const std::function<void(WGButtonDesc&)>& change = {})
    {
        // No label and no id are set here, so a button made from this alone has no label part. The
        // change runs last and can override the defaults.
        WGButtonDesc d;
        d.sName.copy("button");
        d.vPosition = kq_vector3d(20.0f, 30.0f, 40.0f);
        d.vDimension = kq_vector2d(100.0f, 20.0f);
        d.sFontName.copy("Font_A");
        d.vFontSize = kq_vector2d(4.0f, 6.0f);
        d.sUnfocusedSpriteName.copy("Plain");
        d.sFocusedSpriteName.copy("Lit");
        d.sActivatedSpriteName.copy("Pressed");
        d.sDisabledSpriteName.copy("Greyed");
        if (change) change(d);
        return d;
    }

    // The description is a local copy that ends with this call, but the texts it points to must
    // outlive the button. The button is returned even when Create fails, so a test expecting
    // failure reads the result through created. Deletion is left to the fixture; a test must not
    // delete the button itself.
    template <class Button = WGButton, class Desc = WGButtonDesc>
    Button* make(Desc d, int* created = nullptr)
    {
        auto* button = new Button();
        const int result = button->Create(&d);
        if (created != nullptr) *created = result;
        use([] {}, [button] { delete button; });
        return button;
    }

    WGButton* withtext(const std::function<void(WGButtonDesc&)>& change = {})
    {
        // The text belongs to the fixture and is set before the test's change runs, so a change
        // can still replace it.
        const uint16_t* text = ten.data();
        return make(describe([&](WGButtonDesc& d) {
            d.sLabel = const_cast<uint16_t*>(text);
            if (change) change(d);
        }));
    }

    static const char* shown(WGButton* button) { return button->m_pButtonImage->m_pSprite->GetName(); }

    // The state is read while the callback runs, so the line shows whether a box toggles before or
    // after the call. A plain button adds only the event's number.
    static int record(WGWidget* widget, WGEventType event, WGInput::eButtons, void* user)
    {
        auto* test = static_cast<ButtonTest*>(user);
        std::string line = std::to_string(event);
        if (auto* box = dynamic_cast<WGCheckBoxV2*>(widget)) line += " state " + std::to_string(box->m_iState);
        test->events.push_back(line);
        return 1;
    }
};

TEST_F(ButtonTest, PartsExistOnlyForWhatTheDescriptionNames)
{
    WGButton* bare = make(describe());
    EXPECT_EQ(bare->GetLabelWidget(), nullptr);
    EXPECT_EQ(bare->GetText(), nullptr);
    EXPECT_EQ(bare->GetID(), nullptr);
    // With no label part, setting a text or an id has no effect and GetText still returns null.
    bare->SetText(const_cast<uint16_t*>(ten.data()));
    bare->SetTextFromID("HELLO");
    EXPECT_EQ(bare->GetText(), nullptr);
    ASSERT_NE(bare->m_pButtonImage, nullptr);
    EXPECT_STREQ(bare->m_pButtonImage->GetName(), "ImageButton_button");
    EXPECT_EQ(bare->m_pButtonImage->IsEnabled(), 0);

    WGButton* textonly = withtext([](WGButtonDesc& d) {
        for (kq_string* name : {&d.sUnfocusedSpriteName, &d.sFocusedSpriteName, &d.sActivatedSpriteName,
                                &d.sDisabledSpriteName})
            name->copy("");
    });
    EXPECT_EQ(textonly->m_pButtonImage, nullptr);
    ASSERT_NE(textonly->GetLabelWidget(), nullptr);
    EXPECT_STREQ(textonly->GetLabelWidget()->GetName(), "LabelButton_button");
    EXPECT_EQ(textonly->GetLabelWidget()->IsEnabled(), 0);
    // Still hit over its own rectangle, and still a button to the cursor.
    textonly->SetWidgetCallBack(record, this);
    // The button spans x 20 to 120 and y 30 to 50, while its text ends at 25 + 40 = 65, so a point
    // at x 110 hits the button but not the label.
    EXPECT_EQ(textonly->IsUnderPosition({110.0f, 45.0f}), 1);
    EXPECT_EQ(textonly->OnEvent(E_EVENT_MOUSE_ENTERED, WGInput::BUTTON_A), 1);
    EXPECT_EQ(events, std::vector<std::string>{"4"});
    EXPECT_EQ(*cursor()->GetCurrentState(0), E_SELECTED);

    // A sprite the sets lack fails the creation.
    int created = -1;
    make(describe([](WGButtonDesc& d) { d.sUnfocusedSpriteName.copy("Nowhere"); }), &created);
    EXPECT_EQ(created, 0);
}

TEST_F(ButtonTest, LabelIsPlacedByTheAlignmentAndWidensTheButton)
{
    const struct {
        E_TEXT_ALIGNMENT align;
        float x, y;
    } cases[] = {{E_CENTER_LEFT, 25.0f, 37.0f}, {E_CENTERED, 50.0f, 37.0f}, {E_TOP_RIGHT, 75.0f, 35.0f},
                 {E_BOTTOM_CENTER, 50.0f, 39.0f}};
    // Across, with a margin of 5: left is 20 + 5 = 25, centred 20 + (100 - 40) / 2 = 50, right 120
    // - 40 - 5 = 75. Down: centred is 30 + (20 - 6) / 2 = 37, top 30 + 5 = 35, bottom 50 - 6 - 5 =
    // 39.
    for (const auto& c : cases) {
        WGButton* button = withtext([&](WGButtonDesc& d) { d.eAlign = c.align; });
        EXPECT_FLOAT_EQ(button->GetLabelWidget()->GetX(), c.x) << c.align;
        EXPECT_FLOAT_EQ(button->GetLabelWidget()->GetY(), c.y) << c.align;
    }
    // A shorter text is placed again from the left margin; a move takes the label along.
    WGButton* button = withtext();
    button->SetText(const_cast<uint16_t*>(two.data()));
    EXPECT_FLOAT_EQ(button->GetLabelWidget()->GetWidth(), 8.0f);
    button->MoveTo(0.0f, 0.0f);
    EXPECT_FLOAT_EQ(button->GetLabelWidget()->GetX(), 5.0f);
    EXPECT_FLOAT_EQ(button->GetLabelWidget()->GetY(), 7.0f);
    EXPECT_EQ(button->m_pButtonImage->GetX(), 0.0f);

    // A new size lays the label out again with its id's text.
    WGButton* byid = make(describe([](WGButtonDesc& d) {
        d.sID = const_cast<char*>("HELLO");
        d.eAlign = E_CENTERED;
    }));
    // Hello has five characters, so it is 5 * 8 = 40 wide: x is 20 + (100 - 40) / 2 = 50 and y is
    // 30 + (20 - 12) / 2 = 34.
    byid->SetFontSize(kq_vector2d(8.0f, 12.0f));
    EXPECT_EQ(kq_u16(byid->GetText()), u"Hello");
    EXPECT_STREQ(byid->GetID(), "HELLO");
    EXPECT_FLOAT_EQ(byid->GetLabelWidget()->GetWidth(), 40.0f);
    EXPECT_FLOAT_EQ(byid->GetLabelWidget()->GetX(), 50.0f);
    EXPECT_FLOAT_EQ(byid->GetLabelWidget()->GetY(), 34.0f);

    // A button smaller than its text grows to it, here to 40 by 6, and its initial dimension is
    // raised along with the current one.
    WGButton* narrow = withtext([](WGButtonDesc& d) { d.vDimension = kq_vector2d(20.0f, 4.0f); });
    EXPECT_FLOAT_EQ(narrow->GetWidth(), 40.0f);
    EXPECT_FLOAT_EQ(narrow->GetHeight(), 6.0f);
    EXPECT_FLOAT_EQ(narrow->m_vInitialDimension.x, 40.0f);
    EXPECT_FLOAT_EQ(narrow->m_vInitialDimension.y, 6.0f);
}

TEST_F(ButtonTest, ColoursReachTheirParts)
{
    WGButton* button = withtext();
    // The second value is green and the third blue. Text and background colours stay in their own
    // part, whereas SetColor overwrites both parts and the button's own colour.
    button->SetTextColor({1, 2, 3, 4});
    EXPECT_EQ(button->GetLabelWidget()->GetColor().m_iBlue, 3);
    EXPECT_EQ(button->m_pButtonImage->GetColor().m_iBlue, 255);
    button->SetBackGroundColor({5, 6, 7, 8});
    EXPECT_EQ(button->m_pButtonImage->GetColor().m_iBlue, 7);
    EXPECT_EQ(button->GetLabelWidget()->GetColor().m_iBlue, 3);
    button->SetColor({9, 10, 11, 12});
    for (WGWidget* part : {static_cast<WGWidget*>(button), static_cast<WGWidget*>(button->GetLabelWidget()),
                           static_cast<WGWidget*>(button->m_pButtonImage)})
        EXPECT_EQ(part->GetColor().m_iGreen, 10) << part->GetName();
    button->SetRenderType(5);
    EXPECT_EQ(button->GetLabelWidget()->m_iRenderType, 5);
    EXPECT_EQ(button->m_pButtonImage->m_iRenderType, 5);
}

TEST_F(ButtonTest, ImageShowsTheSpriteOfTheState)
{
    WGButton* button = withtext();
    EXPECT_STREQ(shown(button), "Plain");
    button->OnEvent(E_EVENT_MOUSE_ENTERED, WGInput::BUTTON_A);
    EXPECT_STREQ(shown(button), "Lit");
    button->OnEvent(E_EVENT_BUTTON_JUST_PRESSED, WGInput::BUTTON_A);
    EXPECT_STREQ(shown(button), "Pressed");
    // After an event the sprite is read without drawing, but after SetEnabled and SetSprite the
    // test draws first. The label follows the button's flag both ways, so enabling the button also
    // enables a label that was created disabled.
    button->SetEnabled(0);
    button->Render();
    EXPECT_STREQ(shown(button), "Greyed");
    EXPECT_EQ(button->GetLabelWidget()->IsEnabled(), 0);
    button->SetEnabled(1);
    EXPECT_EQ(button->GetLabelWidget()->IsEnabled(), 1);
    button->SetSprite("Lit", E_UNFOCUSED);
    button->Render();
    EXPECT_STREQ(shown(button), "Lit");
}

TEST_F(ButtonTest, ScalingSendsTheLabelAfterTheImagesRatio)
{
    const struct {
        kq_vector2d dimension;
        kq_vector2d target;
        kq_vector2d characters;
    } cases[] = {{{100.0f, 20.0f}, {200.0f, 40.0f}, {8.0f, 12.0f}},
                 {{100.0f, 20.0f}, {50.0f, 30.0f}, {2.0f, 9.0f}},
                 // An image of no size takes the ratio 1.
                 {{0.0f, 0.0f}, {50.0f, 10.0f}, {4.0f, 6.0f}}};
    for (const auto& c : cases) {
        WGButton* button = withtext([&](WGButtonDesc& d) { d.vDimension = c.dimension; });
        // The ratio is target over image size, taken per axis and applied to the characters of 4
        // by 6: 50 / 100 and 30 / 20 give 2 by 9. The label's scaled size is thus a character
        // size, not a box, and its speed is 0.1 in all three cases whatever the ratio.
        button->Scale(c.target, 0.4f);
        EXPECT_EQ(button->m_vScaledSize.x, c.target.x);
        EXPECT_EQ(button->m_pButtonImage->m_vScaledSize.y, c.target.y);
        EXPECT_EQ(button->m_pButtonImage->m_fScaleSpeed, 0.4f);
        WGLabel* label = button->GetLabelWidget();
        EXPECT_FLOAT_EQ(label->m_vScaledSize.x, c.characters.x) << c.dimension.x;
        EXPECT_FLOAT_EQ(label->m_vScaledSize.y, c.characters.y) << c.dimension.x;
        EXPECT_FLOAT_EQ(label->m_fScaleSpeed, 0.1f);
    }
    // The image only: the label keeps its characters.
    WGButton* button = withtext();
    button->ScaleImageOnly(kq_vector2d(120.0f, 30.0f), 1.0f);
    // Three updates are enough at speed 1 to reach the full size. The label is compared with the
    // button's current x, so the check holds even if growing shifts the left edge.
    for (int f = 0; f < 3; ++f) button->Update();
    EXPECT_EQ(button->GetWidth(), 120.0f);
    EXPECT_EQ(button->m_pButtonImage->GetWidth(), 120.0f);
    EXPECT_EQ(button->GetLabelWidget()->GetCurrentCharSize().x, 4.0f);
    // The label followed the grown button: 5 % of 120 from its left.
    EXPECT_FLOAT_EQ(button->GetLabelWidget()->GetX(), button->GetX() + 6.0f);
}

TEST_F(ButtonTest, CheckBoxCallbackSeesTheStateBeforeTheToggle)
{
    WGCheckBoxV2Desc d;
    // The cast assigns only the base part, so the check box's own fields keep their defaults, the
    // unchecked state among them.
    static_cast<WGButtonDesc&>(d) = describe();
    d.sCheckedID = const_cast<char*>("CHECKED");
    d.sUncheckedID = const_cast<char*>("UNCHECKED");
    d.sCheckedSpriteName = const_cast<char*>("BoxOn");
    d.sUncheckedSpriteName = const_cast<char*>("BoxOff");
    auto* box = make<WGCheckBoxV2, WGCheckBoxV2Desc>(d);
    box->SetWidgetCallBack(record, this);
    EXPECT_EQ(box->m_iState, E_UNCHECKED);
    EXPECT_STREQ(shown(box), "BoxOff");
    EXPECT_STREQ(box->GetID(), "UNCHECKED");
    box->OnEvent(E_EVENT_BUTTON_JUST_PRESSED, WGInput::BUTTON_A);
    EXPECT_EQ(events, std::vector<std::string>{"0 state 0"});
    EXPECT_EQ(box->m_iState, E_CHECKED);
    EXPECT_STREQ(shown(box), "BoxOn");
    EXPECT_STREQ(box->GetID(), "CHECKED");
    // Checking the box also replaces the sprite stored for the activated state, while the disabled
    // state keeps the one from the description.
    EXPECT_EQ(box->m_sSpriteNames[E_ACTIVATED], "BoxOn");
    EXPECT_EQ(box->m_sSpriteNames[E_DISABLED], "Greyed");
    // Other buttons do not toggle it.
    box->OnEvent(E_EVENT_BUTTON_JUST_PRESSED, WGInput::BUTTON_B);
    EXPECT_EQ(box->m_iState, E_CHECKED);
    // A common sprite shows only from the next change of state.
    box->ChangeAllSpriteCheck("Lit");
    EXPECT_STREQ(shown(box), "BoxOn");
    box->ChangeState(E_UNCHECKED);
    EXPECT_STREQ(shown(box), "Lit");
    EXPECT_STREQ(box->GetID(), "UNCHECKED");

    // Created checked from texts alone.
    WGCheckBoxV2Desc t;
    static_cast<WGButtonDesc&>(t) = describe();
    t.iState = E_CHECKED;
    t.sCheckedLabel = const_cast<uint16_t*>(two.data());
    t.sUncheckedLabel = const_cast<uint16_t*>(ten.data());
    t.sCheckedSpriteName = const_cast<char*>("BoxOn");
    t.sUncheckedSpriteName = const_cast<char*>("BoxOff");
    auto* texts = make<WGCheckBoxV2, WGCheckBoxV2Desc>(t);
    // Pointers are compared, not characters: GetText returns the very array given in the
    // description, so that array must live as long as the box.
    EXPECT_EQ(texts->GetText(), two.data());
    EXPECT_STREQ(shown(texts), "BoxOn");
    texts->ChangeState(E_UNCHECKED);
    EXPECT_EQ(texts->GetText(), ten.data());
}

TEST_F(ButtonTest, LayoutEntriesFillTheButtonKeys)
{
    write("layout.cfg", kq_fieldtext({{"ID_3", "HELLO"},
                                      {"FontName_3", "Font_A"},
                                      {"FontSize_3", "5,7"},
                                      {"UnfocusedSpriteName_3", "Plain"},
                                      {"FocusedSpriteName_3", "Lit"},
                                      {"ActivatedSpriteName_3", "Pressed"},
                                      {"DisabledSpriteName_3", "Greyed"},
                                      {"Position_3", "1,2,3"}}));
    kq_tfield* field = WGUtils::CreateFieldFromFile("layout.cfg");
    use([] {}, [field] { kq_field_free(field); });
    WGButton* reader = make(describe());
    WGButtonDesc d;
    // The last argument picks the keys by their suffix: 3 reads ID_3, Position_3 and so on. The
    // button only lends the method; the values go into d.
    reader->FillWidgetDescFromField(field, &d, 3);
    EXPECT_STREQ(d.sID, "HELLO");
    EXPECT_EQ(d.sFontName, "Font_A");
    EXPECT_EQ(d.vFontSize.y, 7.0f);
    EXPECT_EQ(d.sUnfocusedSpriteName, "Plain");
    EXPECT_EQ(d.sDisabledSpriteName, "Greyed");
    EXPECT_EQ(d.vPosition.z, 3.0f);
    WGButton* made = make(d);
    EXPECT_EQ(kq_u16(made->GetText()), u"Hello");
}

} // namespace
