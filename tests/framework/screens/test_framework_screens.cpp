// The GUI end to end: a mini game over a room shows a screen of three images (a plain one, a
// rotating one, a vertical one that an animator fades and moves) with the pointer cursor; the
// remotes of an input script point at one image and the next, press and release A, then B, and
// move on while the pause is open. CTest runs it with KQ_FRAMEDIR set. About 17 s under the
// sanitizers: every frame is drawn and written as a picture, as a headless game run has it.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/kq_lowmem.h"
#include "engine/core/kq_mem.h"
#include "engine/kernel/kq_driver.h"
#include "engine/kernel/kq_kestrune.h"
#include "engine/kernel/kq_plugin.h"
#include "engine/level/kq_base.h"
#include "framework/wg_app.h"
#include "framework/wg_cursor.h"
#include "framework/wg_image.h"
#include "framework/wg_minigame.h"
#include "framework/wg_screenmanager.h"
#include "framework/wg_widgetanimator.h"
#include "platform/pad.h"
#include "platform/vi.h"
#include "tests/framework/kq_framework_fixture.h"
#include "tests/support/kq_golden.h"

namespace {

constexpr int SCREENS_HEAPSIZE = 1048576;
constexpr int SCREENS_QUITFRAME = 90;
constexpr int SCREENS_FRAMEBUDGET = 200;
// Game frames compared with goldens: the cursor pulsing over the middle image, and A pressed there.
constexpr int SCREENS_GOLDENFRAMES[] = {26, 32};

struct ScreensRecord {
    std::vector<std::string> events;
    std::vector<std::vector<uint8_t>> frames;
    size_t loadingframes = 0;
    kq_vector2d endposition;
    int endalpha = -1;
    int leftblocks = -1;
};

ScreensRecord* screens_record = nullptr;
int screens_frame = 0;

// Every event with the image's name, the button when it is not A, and whether the game was paused.
int screens_event(WGWidget* widget, WGEventType event, WGInput::eButtons button, void*)
{
    static const char* const names[] = {"pressed", "released", "dragged", "moved", "entered", "exited"};
    std::string line = std::string(widget->GetName()) + " " + names[event];
    if (button != WGInput::BUTTON_A) line += " " + std::to_string(button);
    if (g_pMiniGame->m_iPause == 1) line += " paused";
    screens_record->events.push_back(line);
    // The game shows a selectable image with the pulsing cursor.
    if (event == E_EVENT_MOUSE_ENTERED) WGCursor::getsingleton()->SetCurrentState(E_SELECTED, 0);
    return 1;
}

class ScreensGame : public WGMiniGame {
public:
    WGImage* m_pTall = nullptr;
    WGWidgetAnimator m_Fade;
    WGWidgetAnimator m_Move;

    ScreensGame() : WGMiniGame(SOLO)
    {
        m_sConfigFileName.copy("config/Test/Test.cfg");
        m_vCamPos = kq_vector3d(0.0f, -400.0f, 900.0f);
        m_iCamOrientX = 7400;
    }

    WGImage* AddImage(WGScreen* screen, const char* name, float x, int vertical, int rotate)
    {
        auto* image = new WGImage();
        WGImageDesc desc;
        desc.sName.copy(name);
        desc.sSpriteName.copy(name);
        desc.vPosition = kq_vector3d(x, 60.0f, 100.0f);
        desc.vDimension = kq_vector2d(40.0f, 40.0f);
        desc.iVertical = vertical;
        desc.iRotate = rotate;
        EXPECT_EQ(image->Create(&desc), 1) << name;
        image->SetWidgetCallBack(screens_event, nullptr);
        screen->AddWidget(image);
        return image;
    }

    void Start() override
    {
        WGMiniGame::Start();
        screens_record->loadingframes = screens_record->frames.size();
        std::string error;
        EXPECT_TRUE(KPADHostLoadScriptFile(KQ_FIXTURES_DIR "/framework/screens.txt", error)) << error;
        auto* screen = new WGScreen();
        WGScreenDesc desc;
        desc.sName.copy("Main");
        screen->Create(&desc);
        AddImage(screen, "Left", 20.0f, 0, 0);
        AddImage(screen, "Spin", 100.0f, 0, 1)->m_fAngleStep = 3.0f;
        m_pTall = AddImage(screen, "Tall", 180.0f, 1, 0);
        WGScreenManager::getsingleton()->m_pCurrentScreen = screen;
        // One player: the other cursors hidden, as the game does.
        for (int player = 1; player < WGCursor::NBPLAYER; ++player) WGCursor::getsingleton()->SetVisible(0, player, 0);
        m_Fade.InsertWidget(m_pTall, ANIM_FADE, 255, 96);
        m_Move.InsertWidget(m_pTall, ANIM_TRANSLATE, kq_vector2d(180.0f, 60.0f), kq_vector2d(200.0f, 0.0f), 1, 0);
        for (WGWidgetAnimator* animator : {&m_Fade, &m_Move}) {
            animator->SetAnimationProgressType(PROGRESS_LINEAR);
            animator->SetAnimationSpeed(0.002f);
            animator->Restart();
        }
    }

    void Update() override
    {
        WGMiniGame::Update();
        m_Fade.Update();
        m_Move.Update();
    }

    ~ScreensGame() override
    {
        screens_record->endposition = m_pTall->GetPosition();
        screens_record->endalpha = m_pTall->GetColor().m_iAlpha;
        m_Fade.Clear();
        m_Move.Clear();
    }
};

class ScreensApp : public WGApp {
public:
    ScreensApp() { LoadAllFromBase(0); }
    void CreateMiniGame() override { new ScreensGame(); }
    void Update() override
    {
        WGApp::Update();
        ++screens_frame;
        if (screens_frame == SCREENS_QUITFRAME || screens_frame > SCREENS_FRAMEBUDGET)
            kq_base_setflagquit(g_pMiniGame->m_pBase, 0);
    }
};

void screens_program(ScreensRecord& record)
{
    screens_record = &record;
    screens_frame = 0;
    record.leftblocks = kq_frameworkprogram(SCREENS_HEAPSIZE, record.frames, [] { return new ScreensApp(); });
    screens_record = nullptr;
}

// The atlas: the three images' sprites (red, green with a bar, blue with a bar) and the cursors.
kq_tbitmap* screens_atlas()
{
    kq_tbitmap* picture = kq_bitmap_create("Atlas", 64, 64, 32);
    uint8_t* p = kq_bitmap_getpicture(picture);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x, p += 4) {
            const int quarter = (y / 32) * 2 + x / 32;
            const bool bar = y % 32 < 8;
            static const uint8_t colours[4][3] = {{220, 40, 40}, {40, 200, 60}, {50, 70, 230}, {250, 250, 250}};
            p[0] = 255;
            for (int c = 0; c < 3; ++c) p[1 + c] = bar && quarter != 3 ? 255 - colours[quarter][c] : colours[quarter][c];
        }
    return picture;
}

class FrameworkScreensTest : public ::testing::Test {
protected:
    KqTempDir disc;

    void SetUp() override
    {
        kq_writeminigamedisc(disc, [] {
            KqMiniGameDisc content;
            content.sprites = {{"Left", "0,0,32,32"},          {"Spin", "32,0,32,32"},
                               {"Tall", "0,32,32,32"},         {"CursorStandard", "32,32,32,32"},
                               {"CursorSelected", "40,40,16,16"}, {"CursorAim", "32,32,8,8"}};
            content.texturesize = 64;
            content.pictures = {screens_atlas()};
            return content;
        });
        // The script starts with the game's first frame: none plays during the loading frames.
        unsetenv("KQ_INPUT");
    }
};

TEST_F(FrameworkScreensTest, PointerAndButtonsReachTheImageUnderThePointer)
{
    ScreensRecord record;
    screens_program(record);
    EXPECT_EQ(record.leftblocks, 0) << "blocks left on the heap";

    // Exited before entered; presses (PLUS, 85, among them) only to the image under the pointer;
    // the pause does not stop the GUI.
    EXPECT_EQ(record.events,
              (std::vector<std::string>{"Left entered", "Left exited", "Spin entered", "Spin pressed", "Spin released",
                                        "Spin pressed 83", "Spin released 83", "Spin pressed 85",
                                        "Spin released 85 paused", "Spin exited paused", "Tall entered paused",
                                        "Tall pressed 85 paused", "Tall released 85"}));
    // The animators ran to their ends: faded, moved across only.
    EXPECT_EQ(record.endalpha, 96);
    EXPECT_EQ(record.endposition.x, 200.0f);
    EXPECT_EQ(record.endposition.y, 60.0f);

    const VIHostState& vi = VIHostGetState();
    ASSERT_GE(record.frames.size(), record.loadingframes + SCREENS_QUITFRAME);
    for (int f : SCREENS_GOLDENFRAMES) {
        KqPicture picture{vi.configured.fbWidth, vi.configured.xfbHeight, record.frames[record.loadingframes + f - 1]};
        EXPECT_TRUE(kq_matchesgolden(picture, "framework/screens_frame" + std::to_string(f))) << f;
    }
}

} // namespace
