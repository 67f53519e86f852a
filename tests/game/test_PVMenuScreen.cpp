/*
 * Checks the common base of the menu screens through a small derived screen: which widgets Create
 * makes, when input comes on, and how the band, the waves and the info bar behave. The helper make
 * builds such a screen with or without the default background and registers its deletion; the
 * tests then step it with Update, one frame of fixed length per call, and read alpha, position and
 * visibility straight from the widgets.
 */
#include "game/PVMenuScreen.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "framework/wg_font.h"
#include "game/PVProfileManager.h"
#include "tests/framework/kq_gui_fixture.h"

namespace {

// The first word of a line is the sprite's name, which the missing sprite test cuts out to drop
// single lines.
const std::vector<std::string> MENU_SPRITES = {
    "MenuBackground 0 0 64 64",        "ProfileNameBackground1 64 0 32 8", "ProfileNameBackground2 64 8 32 8",
    "PVBackgroundWave1 0 64 128 24",   "PVBackgroundWave2 0 88 128 40",    "BackgroundBand 128 0 64 16",
    "InfoBarBackground 128 16 64 16",  "MyLittleI 192 0 16 16"};

// A screen whose derived part may start an entry animation on a widget of its own.
class TestScreen : public PVMenuScreen {
public:
    bool animateentry = false;
    // Runs within Create, so animateentry has to be set before that call. The fade is inserted
    // before the animator starts.
    void CreateButtons() override
    {
        if (!animateentry) return;
        WGImageDesc desc;
        desc.sName.copy("Entry");
        desc.sSpriteName.copy("MyLittleI");
        WGImage* entry = CreateAndAddImage(&desc);
        // A second's fade: longer than the half second input is held back anyway.
        GetAnimatorByID(0)->SetAnimationSpeed(0.001f);
        GetAnimatorByID(0)->InsertWidget(entry, ANIM_FADE, 0, 255);
        GetAnimatorByID(0)->Start();
    }
};

class MenuScreenTest : public KqGuiTest {
protected:
    void SetUp() override
    {
        KqGuiTest::SetUp();
        // The labels make the font registry on first use when no mini game has made it.
        use([] {}, [] {
            PVProfileManager::deletesingleton();
            WGFont::deletesingleton();
        });
        holddrawing();
    }

    TestScreen* make(uint8_t defaultBackground, bool animateentry = false)
    {
        auto* screen = new TestScreen();
        // Registered before Create, so the screen is also freed when Create throws, as it does in
        // the missing sprite test.
        use([] {}, [screen] { delete screen; });
        screen->animateentry = animateentry;
        PVMenuScreenDesc desc;
        desc.sName.copy("Test");
        desc.bDefaultBackground = defaultBackground;
        screen->Create(&desc);
        return screen;
    }

    static bool inputenabled() { return manager()->GetIsGUIInputEnabled() != 0; }
};

TEST_F(MenuScreenTest, WithoutTheDefaultBackgroundOnlyTheBandAndTheHiddenBarAreMade)
{
    loadsprites(MENU_SPRITES);
    TestScreen* screen = make(0);
    EXPECT_EQ(screen->m_pBackgroundWave, nullptr);
    EXPECT_EQ(screen->m_pBackgroundWave1[0], nullptr);
    EXPECT_EQ(screen->m_pCurrentPlayerBackground2, nullptr);
    EXPECT_EQ(screen->m_pCurrentPlayerLabel, nullptr);
    ASSERT_NE(screen->m_pBackgroundGenericBand, nullptr);
    // The band is kept out of sight by its alpha, ready to fade in, while the bar's widgets are
    // switched off by visibility.
    EXPECT_EQ(screen->m_pBackgroundGenericBand->GetColor().m_iAlpha, 0);
    EXPECT_EQ(screen->m_pInfoBarBackground->IsVisible(), 0);
    EXPECT_EQ(screen->m_pMyLittleI->IsVisible(), 0);
    EXPECT_EQ(screen->m_pInfoBarLabel->IsVisible(), 0);
    EXPECT_EQ(manager()->m_pCurrentScreen, screen);
    EXPECT_EQ(screen->IsDisplayed(), 1);
    EXPECT_FALSE(inputenabled());
}

TEST_F(MenuScreenTest, TheDefaultPlayerHasNoNamePlate)
{
    loadsprites(MENU_SPRITES);
    // Slot 3 stands for the default player. The profile is chosen before the screen is made, so
    // that Create already finds it.
    for (uint8_t slot : {uint8_t{0}, uint8_t{3}}) {
        PVProfileManager::getsingleton()->SetCurrentProfile(slot);
        TestScreen* screen = make(1);
        const int shown = slot == 3 ? 0 : 1;
        EXPECT_EQ(screen->m_pCurrentPlayerLabel->IsVisible(), shown) << int(slot);
        EXPECT_EQ(screen->m_pCurrentPlayerBackground2->IsVisible(), shown) << int(slot);
        EXPECT_EQ(screen->m_pCurrentPlayerBackground1->IsVisible(), 0) << int(slot);
        EXPECT_EQ(screen->m_pCurrentPlayerBackground2->GetColor().m_iAlpha, 230);
        // Both sides are pointers, so this compares addresses: the label shows the profile's own
        // name buffer, not a copy.
        EXPECT_EQ(screen->m_pCurrentPlayerLabel->GetText(),
                  reinterpret_cast<const uint16_t*>(PVProfileManager::getsingleton()->GetCurrentProfile()->GetName()));
    }
}

TEST_F(MenuScreenTest, GuiInputWaitsHalfASecondAndForTheEntryAnimations)
{
    loadsprites(MENU_SPRITES);
    make(0);
    for (int i = 0; i < 25; ++i) { // 500 ms of 20 ms frames: not yet above the delay
        manager()->m_pCurrentScreen->Update();
        EXPECT_FALSE(inputenabled()) << i;
    }
    manager()->m_pCurrentScreen->Update();
    EXPECT_TRUE(inputenabled());

    // Past the half second, input comes back on the frame after the entry fade stopped.
    TestScreen* animated = make(0, true);
    ASSERT_FALSE(inputenabled());
    int stopped = 0, enabled = 0;
    // Within a frame the animator is looked at before the input, so the frame that ends the fade
    // is noted first. If input never comes, the limit of 100 frames ends the loop, enabled stays 0
    // and the last check fails.
    for (int frame = 1; frame <= 100 && enabled == 0; ++frame) {
        animated->Update();
        if (stopped == 0 && animated->GetAnimatorByID(0)->IsAnimRunning() == 0) stopped = frame;
        if (inputenabled()) enabled = frame;
    }
    // The fade has to outlast frame 26, or the half second would be what held the input back.
    EXPECT_GT(stopped, 26);
    EXPECT_EQ(enabled, stopped + 1);
}

TEST_F(MenuScreenTest, ShowingTheBandTwiceFadesItInOnce)
{
    loadsprites(MENU_SPRITES);
    TestScreen* screen = make(0);
    WGImage* band = screen->m_pBackgroundGenericBand;
    screen->ShowBackgroundBand();
    for (int i = 0; i < 10; ++i) screen->Update();
    const int halfway = band->GetColor().m_iAlpha;
    EXPECT_GT(halfway, 0);
    // The second call must leave the running fade alone: a restart from 0 would put the alpha
    // below halfway after the next frame.
    screen->ShowBackgroundBand();
    screen->Update();
    EXPECT_GT(band->GetColor().m_iAlpha, halfway);
    for (int i = 0; i < 30; ++i) screen->Update();
    EXPECT_EQ(band->GetColor().m_iAlpha, 255);
    screen->HideBackgroundBand();
    screen->HideBackgroundBand();
    for (int i = 0; i < 30; ++i) screen->Update();
    EXPECT_EQ(band->GetColor().m_iAlpha, 0);
}

// Every frame the two copies of a layer lie a wave's width apart, one of them across the screen's
// left edge, and they move right; a copy that reaches the right end jumps back to the left.
TEST_F(MenuScreenTest, TheWaveCopiesLeapfrogEachLayerAtItsOwnSpeed)
{
    loadsprites(MENU_SPRITES);
    kq_sys_forcetimer(1000.0f);
    TestScreen* screen = make(1);
    struct Layer {
        WGImage** copies;
        float last[2];
        int jumps;
    } layers[] = {{screen->m_pBackgroundWave1, {0.0f, -409.6f}, 0}, {screen->m_pBackgroundWave2, {0.0f, -409.6f}, 0}};
    for (int frame = 0; frame < 40; ++frame) {
        screen->Update();
        for (Layer& layer : layers) {
            const float x[2] = {layer.copies[0]->GetX(), layer.copies[1]->GetX()};
            // The distance must hold on the frame of a jump too, and the leftmost copy must start
            // at or before 0, or a gap would open at the left edge.
            EXPECT_NEAR(std::fabs(x[0] - x[1]), 409.6f, 0.01f) << frame;
            EXPECT_LE(std::min(x[0], x[1]), 0.0f) << frame;
            EXPECT_EQ(layer.copies[0]->GetY(), 125.5f);
            for (int c = 0; c < 2; ++c) {
                // A copy otherwise moves right, so a smaller x than last frame means it jumped.
                if (x[c] < layer.last[c]) ++layer.jumps;
                layer.last[c] = x[c];
            }
        }
    }
    // 40 s: layer 2 crosses in 5 s, layer 1 in about 17 s.
    EXPECT_EQ(layers[1].jumps, 8);
    EXPECT_EQ(layers[0].jumps, 2);
}

TEST_F(MenuScreenTest, TheInfoBarShowsItsTextWithAFade)
{
    loadsprites(MENU_SPRITES);
    TestScreen* screen = make(0);
    uint16_t text[] = {'H', 'e', 'l', 'p', 0};
    screen->ShowInfoBar(text);
    EXPECT_EQ(screen->m_pInfoBarLabel->GetText(), text);
    EXPECT_EQ(screen->m_pInfoBarBackground->IsVisible(), 1);
    EXPECT_EQ(screen->m_pMyLittleI->IsVisible(), 1);
    EXPECT_EQ(screen->GetAnimatorByID(0)->IsAnimRunning(), 1);
    // There is one animator to begin with, so ID 1 answers null; adding 2 makes 3, and the new
    // places 1 and 2 are then filled by hand.
    EXPECT_EQ(screen->GetAnimatorByID(1), nullptr);
    screen->AddNbAnims(2);
    EXPECT_EQ(screen->m_iNbAnim, 3);
    screen->m_pTabAnimator[1] = new WGWidgetAnimator();
    screen->m_pTabAnimator[2] = new WGWidgetAnimator();
    screen->Update();
    EXPECT_NE(screen->GetAnimatorByID(2), nullptr);
}

struct MissingSprite {
    const char* sprite;
    const char* message;
};

class MenuScreenMissingSpriteTest : public MenuScreenTest, public ::testing::WithParamInterface<MissingSprite> {};

TEST_P(MenuScreenMissingSpriteTest, ThrowsTheWidgetsMessage)
{
    const MissingSprite& c = GetParam();
    std::vector<std::string> sprites;
    // Keeps the lines whose name, up to the first space, is not exactly the missing one, so
    // PVBackgroundWave2 goes and PVBackgroundWave1 stays.
    for (const std::string& sprite : MENU_SPRITES)
        if (sprite.compare(0, sprite.find(' '), c.sprite) != 0) sprites.push_back(sprite);
    loadsprites(sprites);
    try {
        // The default background is asked for because without it the waves are not made, and a
        // missing wave sprite would go unnoticed.
        make(1);
        FAIL() << "no exception";
    } catch (const PVException& e) {
        EXPECT_STREQ(e.m_sMessage, c.message);
        EXPECT_STREQ(e.m_sFile, "PVMenuScreen");
    }
}

// The first two report the failure of WGImage::Create itself, the other three a message that tells
// which widget was being made.
INSTANTIATE_TEST_SUITE_P(Widgets, MenuScreenMissingSpriteTest,
                         ::testing::Values(MissingSprite{"MenuBackground", "Exception in 'WGImage::Create()' !"},
                                           MissingSprite{"PVBackgroundWave2", "Exception in 'WGImage::Create()' !"},
                                           MissingSprite{"BackgroundBand",
                                                         "Exception while creating top button background image"},
                                           MissingSprite{"InfoBarBackground",
                                                         "Exception while creating info bar background!"},
                                           MissingSprite{"MyLittleI", "Exception while creating my little I !"}));

} // namespace
