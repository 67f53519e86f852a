// A game screen end to end: a mini game over a room shows a screen with the default background
// (picture, waves, the player's name), the information bar and a framed box holding a button,
// drawn by the framework's frame loop and written as pictures. The remote presses A on the button
// twice: before the screen's entry half second is over (ignored) and after it (the callback runs).
// CTest runs it with KQ_FRAMEDIR set.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/wg_app.h"
#include "framework/wg_button.h"
#include "framework/wg_cursor.h"
#include "framework/wg_minigame.h"
#include "game/PVFourCorneredMenuBox.h"
#include "game/PVMenuScreen.h"
#include "game/PVPalette.h"
#include "game/PVProfileManager.h"
#include "platform/pad.h"
#include "platform/vi.h"
#include "tests/framework/kq_framework_fixture.h"
#include "tests/framework/kq_text_fixture.h"
#include "tests/support/kq_golden.h"

namespace {

// The heap given to the framework program, 2 MiB or 2,097,152 bytes.
constexpr int GAMESCREENS_HEAPSIZE = 2 * 1048576;
// Counted in calls of the application's Update. It must not be smaller than the largest golden
// frame, because the test reads that many frames after the loading ones.
constexpr int GAMESCREENS_QUITFRAME = 60;
// The frames compared with goldens: the screen's first, and after its fades.
constexpr int GAMESCREENS_GOLDENFRAMES[] = {1, 37};

// Filled from three places while the program runs: the frame loop appends to frames, Start notes
// how many there were, and Pressed adds the presses. The test reads it once the program has
// returned.
struct GameScreensRecord {
    std::vector<std::string> presses; // "<ms since the screen's creation>" of each press reaching the button
    std::vector<std::vector<uint8_t>> frames;
    size_t loadingframes = 0;
    int leftblocks = -1;
};

// Start and Pressed have no other way to the test's local record. They use the pointer unchecked,
// so it must be set before the program starts.
GameScreensRecord* gamescreens_record = nullptr;
int gamescreens_frame = 0;
// The three texts are passed on as bare pointers from data(), so they live at file scope, where
// they outlast the widgets and the program.
std::vector<uint16_t> gamescreens_help = kq_text16("Press A on the button to go on.");
std::vector<uint16_t> gamescreens_go = kq_text16("Go");
std::vector<uint16_t> gamescreens_player = kq_text16("Alex");

class GameScreensScreen : public PVMenuScreen {
public:
    // The button's depth is 4 units closer to the near limit than the box's, which puts it in
    // front. With positions taken as corners, both are centred on x = 128: 40 + 176 / 2 and 100 +
    // 56 / 2.
    void CreateButtons() override
    {
        WGWidgetDesc box;
        box.sName.copy("Box");
        box.vPosition = kq_vector3d(40.0f, 90.0f, kq_driver::getznearlimit() + 5.0f);
        box.vDimension = kq_vector2d(176.0f, 64.0f);
        CreateAndAddWidget<PVFourCorneredMenuBox>(&box, "Exception while creating Menu Box !",
                                                  "Exception while adding Menu Box !");
        WGButtonDesc button;
        button.sName.copy("Go");
        button.vPosition = kq_vector3d(100.0f, 106.0f, kq_driver::getznearlimit() + 1.0f);
        button.vDimension = kq_vector2d(56.0f, 24.0f);
        button.sFontName.copy("Font_FrutigerLinotype");
        // Four states share two sprites, so the picture tells whether the button has the focus but
        // not whether it is being pressed.
        button.sUnfocusedSpriteName.copy("ButtonOff");
        button.sFocusedSpriteName.copy("ButtonOn");
        button.sActivatedSpriteName.copy("ButtonOn");
        button.sDisabledSpriteName.copy("ButtonOff");
        button.vFontSize = kq_vector2d(8.0f, 10.0f);
        button.oTextColor = s_MenuFontColorBlue;
        button.sLabel = gamescreens_go.data();
        button.eAlign = E_CENTERED;
        WGButton* made = CreateAndAddWidget<WGButton>(&button, "Exception while creating Go button !",
                                                      "Exception while adding Go button !");
        // The second argument comes back as the last parameter of Pressed, which casts it to
        // GameScreensScreen, so it has to be this screen.
        made->SetWidgetCallBack(Pressed, this);
    }

    static int Pressed(WGWidget*, WGEventType event, WGInput::eButtons button, void* screen)
    {
        // Only the moment A goes down is recorded, so holding it adds one entry. The cast drops
        // the fraction: 716.7 ms is stored as "716".
        if (event == E_EVENT_BUTTON_JUST_PRESSED && button == WGInput::BUTTON_A)
            gamescreens_record->presses.push_back(
                std::to_string(static_cast<int>(static_cast<GameScreensScreen*>(screen)->m_fTimeSinceCreation)));
        return 1;
    }
};

class GameScreensGame : public WGMiniGame {
public:
    GameScreensGame() : WGMiniGame(SOLO)
    {
        m_sConfigFileName.copy("config/Test/Test.cfg");
        // High above the room looking down, the floor lies behind the screen's background.
        m_vCamPos = kq_vector3d(0.0f, -20000.0f, 0.0f);
        m_iCamOrientX = 4096;
    }

    void Start() override
    {
        WGMiniGame::Start();
        // Frames already captured at this point belong to the loading. Golden frames are counted
        // from here, so a longer or shorter loading does not shift them.
        gamescreens_record->loadingframes = gamescreens_record->frames.size();
        std::string error;
        EXPECT_TRUE(KPADHostLoadScriptFile(KQ_FIXTURES_DIR "/game/screens.txt", error)) << error;
        PVProfileManager::getsingleton()->GetCurrentProfile()->SetName(
            reinterpret_cast<const char16_t*>(gamescreens_player.data()));
        // Starts at 1, which leaves the first player's cursor as it is and hides the others.
        for (int player = 1; player < WGCursor::NBPLAYER; ++player) WGCursor::getsingleton()->SetVisible(0, player, 0);
        auto* screen = new GameScreensScreen();
        PVMenuScreenDesc desc;
        desc.sName.copy("Main");
        desc.bDefaultBackground = 1;
        screen->Create(&desc);
        screen->ShowInfoBar(gamescreens_help.data());
        screen->ShowBackgroundBand();
    }
};

class GameScreensApp : public WGApp {
public:
    GameScreensApp() { LoadAllFromBase(0); }
    ~GameScreensApp() override { PVProfileManager::deletesingleton(); }
    // The pointer can be dropped because the game is reached afterwards as g_pMiniGame, as Update
    // does.
    void CreateMiniGame() override { new GameScreensGame(); }
    void Update() override
    {
        WGApp::Update();
        // The counter grows before the comparison, so the flag is raised once, at the end of the
        // 60th Update.
        if (++gamescreens_frame == GAMESCREENS_QUITFRAME) kq_base_setflagquit(g_pMiniGame->m_pBase, 0);
    }
};

// The atlas: a cell of 16 pixels a sprite, each of its own colour and alpha.
struct GameScreensSprite {
    const char* name;
    // Index into the atlas, row by row with four cells to a row. Sprites may share a cell if their
    // colours are equal, as the four box corners do with cell 8.
    int cell;
    uint8_t alpha, red, green, blue;
};

const GameScreensSprite GAMESCREENS_SPRITES[] = {
    {"MenuBackground", 0, 255, 200, 228, 240},
    {"PVBackgroundWave1", 1, 110, 90, 170, 210},
    {"PVBackgroundWave2", 2, 90, 40, 130, 190},
    {"ProfileNameBackground1", 3, 255, 250, 250, 250},
    {"ProfileNameBackground2", 4, 255, 250, 250, 250},
    {"BackgroundBand", 5, 200, 48, 194, 161},
    {"InfoBarBackground", 6, 230, 255, 255, 255},
    {"MyLittleI", 7, 255, 12, 76, 105},
    {"MenuBoxTopRightCorner", 8, 255, 12, 76, 105},
    {"MenuBoxBotRightCorner", 8, 255, 12, 76, 105},
    {"MenuBoxTopLeftCorner", 8, 255, 12, 76, 105},
    {"MenuBoxBotLeftCorner", 8, 255, 12, 76, 105},
    {"MenuBoxTopLine", 9, 255, 60, 130, 160},
    {"MenuBoxBotLine", 9, 255, 60, 130, 160},
    {"MenuBoxLeftLine", 9, 255, 60, 130, 160},
    {"MenuBoxRightLine", 9, 255, 60, 130, 160},
    {"MenuBoxDot", 10, 235, 245, 250, 252},
    {"ButtonOff", 11, 255, 248, 177, 43},
    {"ButtonOn", 12, 255, 128, 209, 46},
    {"CursorStandard", 13, 255, 255, 255, 255},
    {"CursorSelected", 14, 255, 255, 240, 120},
    {"CursorAim", 13, 255, 255, 255, 255},
};
constexpr int GAMESCREENS_CELL = 16;
// Four cells of 16 pixels a side. The 4 in the cell arithmetic, here and in SetUp, depends on this
// ratio, and cells past 15 would fall outside the picture.
constexpr int GAMESCREENS_ATLAS = 64;

kq_tbitmap* gamescreens_atlas()
{
    kq_tbitmap* picture = kq_bitmap_create("Atlas", GAMESCREENS_ATLAS, GAMESCREENS_ATLAS, 32);
    uint8_t* pixels = kq_bitmap_getpicture(picture);
    for (const GameScreensSprite& sprite : GAMESCREENS_SPRITES) {
        // Cell 6 gives column 2 and row 1, so left = 32 and top = 16.
        const int left = sprite.cell % 4 * GAMESCREENS_CELL, top = sprite.cell / 4 * GAMESCREENS_CELL;
        for (int y = 0; y < GAMESCREENS_CELL; ++y)
            for (int x = 0; x < GAMESCREENS_CELL; ++x) {
                // Four bytes a pixel, in the order alpha, red, green, blue. Pixel (3, 2) of cell 6
                // starts at ((16 + 2) * 64 + 32 + 3) * 4 = 4748.
                uint8_t* p = pixels + ((top + y) * GAMESCREENS_ATLAS + left + x) * 4;
                // A lighter top half, so that stretched pieces show their direction.
                const int lift = y < GAMESCREENS_CELL / 2 ? 20 : 0;
                p[0] = sprite.alpha;
                // The sum is an int, so it can pass 255 and be clamped instead of wrapping: 250 +
                // 20 gives 255, where a plain byte would hold 14.
                p[1] = static_cast<uint8_t>(std::min(255, sprite.red + lift));
                p[2] = static_cast<uint8_t>(std::min(255, sprite.green + lift));
                p[3] = static_cast<uint8_t>(std::min(255, sprite.blue + lift));
            }
    }
    return picture;
}

class GameScreensTest : public ::testing::Test {
protected:
    KqTempDir disc;

    void SetUp() override
    {
        kq_writeminigamedisc(disc, [this] {
            KqMiniGameDisc content;
            for (const GameScreensSprite& s : GAMESCREENS_SPRITES) {
                // A pixel in from the cell's edges, so that stretching never samples a neighbour.
                const int left = s.cell % 4 * GAMESCREENS_CELL + 1, top = s.cell / 4 * GAMESCREENS_CELL + 1;
                // The rectangle is 14 pixels a side because one is left out at both edges of 16.
                // Cell 6 becomes "33,17,14,14".
                content.sprites.emplace_back(s.name, std::to_string(left) + "," + std::to_string(top) + ",14,14");
            }
            content.texturesize = GAMESCREENS_ATLAS;
            content.pictures = {gamescreens_atlas(), kq_glyphsheet("Font_FrutigerLinotype")};
            content.fonts = kq_fieldtext({{"FONT_COUNT", "1"}, {"1", "Font_FrutigerLinotype"}});
            content.extra = [this] {
                disc.write("config/Font/Font_FrutigerLinotype.cfg", kq_fontdescription("8,10", "1"));
            };
            return content;
        });
        // The presses must come from the script that Start loads, not from a setting inherited
        // from the shell.
        unsetenv("KQ_INPUT");
    }
};

TEST_F(GameScreensTest, TheScreenIgnoresTheButtonsUntilItsEntryIsOver)
{
    GameScreensRecord record;
    gamescreens_record = &record;
    // The counter is global, so a second run in the same process would otherwise start past the
    // quitting frame.
    gamescreens_frame = 0;
    record.leftblocks = kq_frameworkprogram(GAMESCREENS_HEAPSIZE, record.frames, [] { return new GameScreensApp(); });
    gamescreens_record = nullptr;
    EXPECT_EQ(record.leftblocks, 0) << "blocks left on the heap";

    // A at about 400 ms is ignored; A at about 700 ms reaches the button.
    ASSERT_EQ(record.presses.size(), 1u);
    // The bound lies between the two presses, so it also tells which one arrived: a single press
    // at about 400 ms would pass the count above but fail here.
    EXPECT_GT(std::stoi(record.presses[0]), 600);

    const VIHostState& vi = VIHostGetState();
    ASSERT_GE(record.frames.size(), record.loadingframes + GAMESCREENS_QUITFRAME);
    for (int f : GAMESCREENS_GOLDENFRAMES) {
        // Golden frames count from 1, hence the - 1. With 12 loading frames, golden frame 37 is
        // frames[48], which the size check above keeps in range.
        KqPicture picture{vi.configured.fbWidth, vi.configured.xfbHeight, record.frames[record.loadingframes + f - 1]};
        EXPECT_TRUE(kq_matchesgolden(picture, "game/screens_frame" + std::to_string(f))) << f;
    }
}

} // namespace
