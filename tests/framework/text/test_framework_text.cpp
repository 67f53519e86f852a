// Text on a screen end to end: a mini game over a room whose level holds a glyph sheet shows
// labels in the four alignments (one with a shadow and a fade-in, one springing), a button with
// a text and four sprites and a check box, with the pointer cursor; the remotes of an input script
// move onto the button, press A there, then press A on the check box. CTest runs it with
// KQ_FRAMEDIR set, every frame drawn and written as a headless game run has it.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/level/kq_base.h"
#include "framework/wg_app.h"
#include "framework/wg_button.h"
#include "framework/wg_checkboxv2.h"
#include "framework/wg_cursor.h"
#include "framework/wg_image.h"
#include "framework/wg_label.h"
#include "framework/wg_minigame.h"
#include "framework/wg_screenmanager.h"
#include "platform/pad.h"
#include "platform/vi.h"
#include "tests/framework/kq_framework_fixture.h"
#include "tests/framework/kq_text_fixture.h"
#include "tests/support/kq_golden.h"

namespace {

constexpr int TEXT_HEAPSIZE = 2 * 1048576;
// Must stay above the last golden frame, 70, or that frame would not be drawn.
constexpr int TEXT_QUITFRAME = 75;
constexpr int TEXT_FRAMEBUDGET = 200;
// Game frames compared with goldens: the labels fading in, the button focused, pressed, and the
// check box toggled.
constexpr int TEXT_GOLDENFRAMES[] = {10, 25, 32, 70};

// Filled through text_record while the program runs and compared after it has ended, when the game
// and its widgets are gone. The -1 values mark what was never written.
struct TextRecord {
    std::vector<std::string> events;
    std::vector<std::vector<uint8_t>> frames;
    size_t loadingframes = 0;
    std::vector<std::string> buttonsprites;
    int checked = -1;
    int leftblocks = -1;
};

TextRecord* text_record = nullptr;
int text_frame = 0;

const std::vector<uint16_t> text_left = kq_text16("LEFT SHADOW"), text_centre = kq_text16("CENTRE"),
                            text_right = kq_text16("RIGHT SPRING"), text_justified = kq_text16("JUSTIFIED TEXT ON TWO LINES"),
                            text_press = kq_text16("PRESS"), text_on = kq_text16("ON"), text_off = kq_text16("OFF");

// The descriptions want a pointer that is not const. The vectors are globals, so the pointer stays
// valid for as long as a widget may read it.
uint16_t* text_units(const std::vector<uint16_t>& text) { return const_cast<uint16_t*>(text.data()); }

// Presses and releases, with the check box's state as its callback sees it.
int text_event(WGWidget* widget, WGEventType event, WGInput::eButtons, void*)
{
    // Other events, such as releases and moves, are left out, so the expected list stays short and
    // does not depend on how often the pointer moves.
    if (event != E_EVENT_BUTTON_JUST_PRESSED && event != E_EVENT_MOUSE_ENTERED) return 1;
    std::string line = std::string(widget->GetName()) + (event == E_EVENT_MOUSE_ENTERED ? " entered" : " pressed");
    // The cast gives null for the plain button, so only lines of the check box carry a state.
    if (auto* box = dynamic_cast<WGCheckBoxV2*>(widget)) line += " state " + std::to_string(box->m_iState);
    text_record->events.push_back(line);
    return 1;
}

class TextGame : public WGMiniGame {
public:
    WGButton* m_pButton = nullptr;
    WGCheckBoxV2* m_pBox = nullptr;

    TextGame() : WGMiniGame(SOLO)
    {
        m_sConfigFileName.copy("config/Test/Test.cfg");
        m_vCamPos = kq_vector3d(0.0f, -400.0f, 900.0f);
        m_iCamOrientX = 7400;
    }

    static WGLabel* AddLabel(WGScreen* screen, const std::vector<uint16_t>& text, float x, float y, AlignType align,
                             void (*change)(WGLabelDesc&))
    {
        WGLabelDesc desc;
        desc.sName.copy("Label");
        desc.sLabel = text_units(text);
        desc.sFontName.copy("Font_Test");
        desc.vPosition = kq_vector3d(x, y, 50.0f);
        desc.vFontSize = kq_vector2d(6.0f, 9.0f);
        desc.oColor = {250, 220, 60, 255};
        desc.eAlignment = align;
        desc.iShadow = 0;
        // The change comes after the shared defaults and before Create, so a label can override
        // any of them. It is a plain function pointer, so the lambdas passed in cannot capture
        // anything.
        if (change != nullptr) change(desc);
        auto* label = new WGLabel();
        EXPECT_EQ(label->Create(&desc), 1);
        // The label is handed to the screen and not deleted by this class; the test's check for 0
        // blocks left on the heap covers its release.
        screen->AddWidget(label);
        return label;
    }

    // Shared by the button and the check box. With a width of 80 and x positions 40 and 140, a gap
    // of 20 lies between them, so the pointer leaves the one before it enters the other.
    static WGButtonDesc ButtonDesc(const char* name, float x, const char* unfocused, const char* focused,
                                   const char* activated)
    {
        WGButtonDesc desc;
        desc.sName.copy(name);
        desc.vPosition = kq_vector3d(x, 110.0f, 100.0f);
        desc.vDimension = kq_vector2d(80.0f, 24.0f);
        desc.sFontName.copy("Font_Test");
        desc.vFontSize = kq_vector2d(6.0f, 9.0f);
        desc.oTextColor = {20, 20, 90, 255};
        desc.eAlign = E_CENTERED;
        desc.sUnfocusedSpriteName.copy(unfocused);
        desc.sFocusedSpriteName.copy(focused);
        desc.sActivatedSpriteName.copy(activated);
        desc.sDisabledSpriteName.copy("Greyed");
        return desc;
    }

    void Start() override
    {
        WGMiniGame::Start();
        // Frames presented up to here belong to loading. Their count is the offset that turns a
        // game frame number into an index of the recorded frames.
        text_record->loadingframes = text_record->frames.size();
        std::string error;
        // Loading the script here, not before the program starts, keeps its frame numbers in step
        // with the game however long loading takes.
        EXPECT_TRUE(KPADHostLoadScriptFile(KQ_FIXTURES_DIR "/framework/text.txt", error)) << error;
        auto* screen = new WGScreen();
        WGScreenDesc desc;
        desc.sName.copy("Text");
        screen->Create(&desc);
        AddLabel(screen, text_left, 16.0f, 16.0f, ALIGN_LEFT, [](WGLabelDesc& d) {
            d.iShadow = 1;
            d.iFadeIn = 1;
            d.fFadeSpeed = 0.5f;
        });
        AddLabel(screen, text_centre, 100.0f, 36.0f, ALIGN_CENTER, nullptr);
        AddLabel(screen, text_right, 130.0f, 56.0f, ALIGN_RIGHT, [](WGLabelDesc& d) {
            d.eAnimationType = ANIM_SPRING;
            d.fAnimationSpeed = 1.0f;
        });
        AddLabel(screen, text_justified, 16.0f, 180.0f, ALIGN_JUSTIFIED, [](WGLabelDesc& d) {
            // The text is allowed to wrap within a width of 100, which gives the justified label
            // more than one line to spread.
            d.iMultiline = 1;
            d.vDimension = kq_vector2d(100.0f, 1.0f);
        });
        WGButtonDesc button = ButtonDesc("Button", 40.0f, "Plain", "Lit", "Pressed");
        button.sLabel = text_units(text_press);
        m_pButton = new WGButton();
        EXPECT_EQ(m_pButton->Create(&button), 1);
        m_pButton->SetWidgetCallBack(text_event, nullptr);
        screen->AddWidget(m_pButton);
        WGCheckBoxV2Desc box;
        // Assigning through the base reference copies just the button part of the description. The
        // check box's own labels and sprites are set after it, and the empty names leave its
        // ordinary looks unset.
        static_cast<WGButtonDesc&>(box) = ButtonDesc("Box", 140.0f, "", "", "");
        box.sCheckedLabel = text_units(text_on);
        box.sUncheckedLabel = text_units(text_off);
        box.sCheckedSpriteName = const_cast<char*>("BoxOn");
        box.sUncheckedSpriteName = const_cast<char*>("BoxOff");
        m_pBox = new WGCheckBoxV2();
        EXPECT_EQ(m_pBox->Create(&box), 1);
        m_pBox->SetWidgetCallBack(text_event, nullptr);
        screen->AddWidget(m_pBox);
        WGScreenManager::getsingleton()->m_pCurrentScreen = screen;
        screen->Display();
        // Starts at 1, so that the cursor of player 0, the one the script moves, stays visible.
        for (int player = 1; player < WGCursor::NBPLAYER; ++player) WGCursor::getsingleton()->SetVisible(0, player, 0);
    }

    void Update() override
    {
        WGMiniGame::Update();
        // One name is added per update once the button has an image, so the index in this list
        // follows the game's frames as long as the image is there.
        if (m_pButton->m_pButtonImage != nullptr)
            text_record->buttonsprites.push_back(m_pButton->m_pButtonImage->m_pSprite->GetName());
    }

    // This body runs before the destructor of WGMiniGame, and text_record is still set because the
    // test clears it only after the program has returned. Without a box the result stays -1.
    ~TextGame() override { text_record->checked = m_pBox != nullptr ? m_pBox->m_iState : -1; }
};

class TextApp : public WGApp {
public:
    TextApp() { LoadAllFromBase(0); }
    // The pointer is not kept here; Update reaches the game through g_pMiniGame.
    void CreateMiniGame() override { new TextGame(); }
    void Update() override
    {
        WGApp::Update();
        ++text_frame;
        // Quitting is asked for at frame 75. Should the game still run past frame 200, it is asked
        // again on each further frame.
        if (text_frame == TEXT_QUITFRAME || text_frame > TEXT_FRAMEBUDGET) kq_base_setflagquit(g_pMiniGame->m_pBase, 0);
    }
};

// The atlas: the button's four looks, the check box's two, and the cursors.
kq_tbitmap* text_atlas()
{
    static const uint8_t colours[8][3] = {{90, 120, 200}, {120, 200, 250}, {240, 140, 40}, {110, 110, 110},
                                          {200, 60, 60},  {60, 200, 90},   {250, 250, 250}, {30, 30, 30}};
    kq_tbitmap* picture = kq_bitmap_create("Atlas", 64, 64, 32);
    uint8_t* p = kq_bitmap_getpicture(picture);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x, p += 4) {
            // The upper half is a grid of 16-pixel blocks, four to a row: x 20, y 18 gives 1 * 4 +
            // 1 = 5, the green of BoxOn. The lower half has diagonal stripes 8 pixels wide in
            // colours 6 and 7, from which the cursors are cut.
            const int block = y < 32 ? (y / 16) * 4 + x / 16 : 6 + (x + y) / 8 % 2;
            // A dark line on the left and top of each block makes a shifted or stretched sprite
            // show up in the goldens.
            const bool edge = x % 16 == 0 || y % 16 == 0;
            // The first byte of a pixel is its alpha, fully opaque here, and the three colour
            // bytes follow it.
            p[0] = 255;
            for (int c = 0; c < 3; ++c) p[1 + c] = edge ? 0 : colours[block][c];
        }
    return picture;
}

class FrameworkTextTest : public ::testing::Test {
protected:
    KqTempDir disc;

    void SetUp() override
    {
        kq_writeminigamedisc(disc, [this] {
            KqMiniGameDisc content;
            content.sprites = {{"Plain", "0,0,16,16"},          {"Lit", "16,0,16,16"},
                               {"Pressed", "32,0,16,16"},       {"Greyed", "48,0,16,16"},
                               {"BoxOff", "0,16,16,16"},        {"BoxOn", "16,16,16,16"},
                               {"CursorStandard", "32,32,32,32"}, {"CursorSelected", "40,40,16,16"},
                               {"CursorAim", "32,32,8,8"}};
            // Must agree with the 64 by 64 atlas, since the sprite rectangles above are given in
            // its pixels.
            content.texturesize = 64;
            content.pictures = {text_atlas()};
            kq_addtestfont(content, disc);
            return content;
        });
        // Start loads its own script by a fixed path, so an input script named in the environment
        // must not take part in this run.
        unsetenv("KQ_INPUT");
    }
};

TEST_F(FrameworkTextTest, PointerFocusesAndPressesTheButtonThenTogglesTheCheckBox)
{
    TextRecord record;
    // The record has to be set before the program starts, because the game writes to it from
    // Start, Update and its destructor.
    text_record = &record;
    text_frame = 0;
    record.leftblocks = kq_frameworkprogram(TEXT_HEAPSIZE, record.frames, [] { return new TextApp(); });
    text_record = nullptr;
    EXPECT_EQ(record.leftblocks, 0) << "blocks left on the heap";

    // The box is logged with state 0 on its press too, as the callback runs before the toggle; the
    // final state is read when the game is destroyed.
    EXPECT_EQ(record.events, (std::vector<std::string>{"Button entered", "Button pressed", "Box entered state 0",
                                                       "Box pressed state 0"}));
    EXPECT_EQ(record.checked, E_CHECKED);
    // Unfocused, focused from the pointer's arrival, activated from the press until it leaves.
    ASSERT_GE(record.buttonsprites.size(), 60u);
    EXPECT_EQ(record.buttonsprites[10], "Plain");
    EXPECT_EQ(record.buttonsprites[25], "Lit");
    EXPECT_EQ(record.buttonsprites[40], "Pressed");
    EXPECT_EQ(record.buttonsprites[55], "Plain");

    const VIHostState& vi = VIHostGetState();
    ASSERT_GE(record.frames.size(), record.loadingframes + TEXT_QUITFRAME);
    for (int f : TEXT_GOLDENFRAMES) {
        // Game frames count from 1 and the list from 0: frame 10 is found at loadingframes + 9.
        // The size comes from the video mode still configured after the run.
        KqPicture picture{vi.configured.fbWidth, vi.configured.xfbHeight, record.frames[record.loadingframes + f - 1]};
        EXPECT_TRUE(kq_matchesgolden(picture, "framework/text_frame" + std::to_string(f))) << f;
    }
}

} // namespace
