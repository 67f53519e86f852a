/*
 * Draws loading screens into the host's frame buffer and checks them by reading pixels back. The
 * fixture writes the pictures to disk before the application starts, then fetches the
 * WGLoadingScreen singleton and gives it a font. LoadBackground brings in the background, after
 * which DrawLoadingScreen or the engine's progress callback produces frames and FreeBackground
 * ends that. Each picture has a flat colour of its own, so one pixel is enough to tell which of
 * them was drawn at a place.
 */
#include "framework/wg_loadingscreen.h"

#include <string>
#include <vector>

#include "engine/core/kq_sys.h"
#include "engine/image/kq_screen.h"
#include "framework/wg_wiierror.h"
#include "platform/vi.h"
#include "tests/framework/kq_framework_fixture.h"

namespace {

struct Rgb {
    int r, g, b;
};

Rgb pixel(int x, int y)
{
    int32_t r = 0, g = 0, b = 0;
    kq_screen_getpixel(x, y, &r, &g, &b);
    return {r, g, b};
}

std::vector<uint16_t> screenbytes()
{
    const uint16_t* screen = kq_screen_getbuffer();
    // A copy is taken because the next frame is drawn into the same buffer.
    return std::vector<uint16_t>(screen, screen + kq_screen_getsizex() * kq_screen_getsizey());
}

// Icon n has red 40 n.
constexpr int ICON_RED_STEP = 40;

class CountingGame : public WGMiniGame {
public:
    int drawn = 0;
    CountingGame() : WGMiniGame(SOLO) {}
    void DrawLoadingScreenData() override { ++drawn; }
};

class LoadingScreenTest : public KqFrameworkTest {
protected:
    WGLoadingScreen* loading = nullptr;

    void SetUp() override
    {
        KqFrameworkTest::SetUp();
        writepicture("bitmaps/back.qlx", kq_flatpicture("back", 16, 16, {255, 0, 0, 200}));
        // The icons get reds of 40, 80 and 120, far enough apart to survive the rounding of a
        // 16-bit screen.
        for (int n = 1; n <= 3; ++n)
            writepicture("bitmaps/cd" + std::to_string(n) + ".qlx",
                         kq_flatpicture("cd", 8, 8, {255, static_cast<uint8_t>(ICON_RED_STEP * n), 0, 0}));
        kq_warmfontlist();
        startapp();
        loading = WGLoadingScreen::getsingleton();
        insertfont();
    }

    Rgb icon() const
    {
        // Four pixels in from the corner is the middle of an 8 by 8 icon.
        return pixel(static_cast<int>(loading->m_vLoadingIconPosition.x) + 4,
                     static_cast<int>(loading->m_vLoadingIconPosition.y) + 4);
    }
};

TEST_F(LoadingScreenTest, AFrameDrawsBackgroundIconTextsAndPictures)
{
    loading->LoadBackground(kq_string("bitmaps/back.qlx"));
    const uint16_t text[] = {'A', 'B', 0};
    loading->AddText(text, 100.0f, 100.0f);
    // Alpha comes last here, whereas the flat pictures take it first. The text is therefore
    // yellow, with full red and no blue.
    loading->SetColor(255, 255, 0, 255);
    // The entry comes from the engine's allocator, and the test does not free it once it is in the
    // list.
    auto* extra = static_cast<WGLoadingScreen::Image2d*>(kq_mem_clearallocdebug(sizeof(WGLoadingScreen::Image2d), "test", 0));
    *extra = {300.0f, 300.0f, kq_flatpicture("extra", 8, 8, {255, 0, 255, 0})};
    loading->m_pImages2D->append(extra);
    std::vector<std::string> calls;
    // A plain function pointer cannot capture, so the log travels through the user data.
    loading->m_pBeginDrawCallback = [](void* log) { static_cast<std::vector<std::string>*>(log)->push_back("begin"); };
    loading->m_pBeginDrawCallbackUserData = &calls;
    loading->m_pEndDrawCallback = [](void* log) { static_cast<std::vector<std::string>*>(log)->push_back("end"); };
    loading->m_pEndDrawCallbackUserData = &calls;
    // The game is never handed to the loading screen: constructing it is enough for its drawing
    // method to be called once a frame.
    auto* game = new CountingGame();

    // The icon cycles through the three pictures loaded, whatever the text given.
    for (int frame = 0; frame < 4; ++frame) {
        loading->DrawLoadingScreen(frame % 2 ? "ignored" : "");
        // The frames show icons 1, 2, 3 and 1 again, so the reds are 40, 80, 120 and 40. The
        // tolerance of 8 covers the five bits kept for red.
        EXPECT_NEAR(icon().r, ICON_RED_STEP * (frame % 3 + 1), 8) << frame;
    }
    // Blue keeps its top five bits, which leaves 200 unchanged. Green keeps six, so the full 255
    // below reads back as 252.
    EXPECT_EQ(pixel(5, 5).b, 200 & 0xF8) << "the background, stretched to the screen";
    EXPECT_GT(pixel(105, 105).r, 240);
    EXPECT_EQ(pixel(105, 105).b, 0) << "the text's colour";
    EXPECT_EQ(pixel(304, 304).g, 252) << "the extra picture";
    EXPECT_EQ(game->drawn, 4);
    EXPECT_EQ(calls, (std::vector<std::string>{"begin", "end", "begin", "end", "begin", "end", "begin", "end"}));
    delete game;

    // The shadow: the text again 4 pixels down and right, darkened.
    const int beside = 100 + 2 * 16 + 2;
    // Two characters of 16 pixels end at x = 132, so x = 134 shows the background until the
    // shadow, reaching to 136, covers it.
    EXPECT_EQ(pixel(beside, 110).b, 200 & 0xF8);
    loading->m_bDrawShadowWithTheFont = 1;
    loading->DrawLoadingScreen("");
    EXPECT_LT(pixel(beside, 110).b, 40);
    EXPECT_GT(pixel(105, 105).r, 240);
}

TEST_F(LoadingScreenTest, TheTextGivenIsNeverDrawn)
{
    // LoadBackground is not called, so no cycling icon can make the two frames differ and the
    // whole screens can be compared.
    loading->DrawLoadingScreen("");
    const std::vector<uint16_t> plain = screenbytes();
    loading->DrawLoadingScreen("Loading level \"levels/Room_wii.wld\"");
    EXPECT_TRUE(screenbytes() == plain);
}

TEST_F(LoadingScreenTest, ProgressDrawsFramesUntilTheBackgroundIsFreed)
{
    loading->LoadBackground(kq_string("bitmaps/back.qlx"));
    // Loading again lets the pictures held go first: the heap check at the end shows none left.
    loading->LoadBackground(kq_string("bitmaps/back.qlx"));
    const uint32_t before = VIHostGetState().flushcount;
    loading->StartLoadingScreen();
    kq_sys_launchprogressbar("engine progress");
    // One flush comes from starting the loading screen and one from the progress call.
    EXPECT_EQ(VIHostGetState().flushcount, before + 2);
    // The error screens' background stays when the loading screen frees its own.
    kq_tbitmap* shared = loading->m_pLoadingBackground;
    // Both objects now point at the same bitmap, which is the case FreeBackground has to recognise
    // before it frees anything.
    WGWiiError::getsingleton()->m_pBackground = shared;
    // Set only so that FreeBackground has a callback to clear.
    loading->m_pBeginDrawCallback = [](void*) {};
    loading->FreeBackground();
    // Reading the size needs the bitmap to be alive still. The 16 by 16 picture was stretched when
    // loaded, so it has the screen's width.
    EXPECT_EQ(kq_bitmap_getsizex(shared), kq_screen_getsizex());
    EXPECT_EQ(loading->m_pLoadingBackground, nullptr);
    EXPECT_EQ(loading->m_pLoadingImages[0], nullptr);
    EXPECT_EQ(loading->m_pBeginDrawCallback, nullptr);
    kq_sys_launchprogressbar("engine progress");
    // The count has not moved since the check above: once the background is gone, progress calls
    // draw no frame.
    EXPECT_EQ(VIHostGetState().flushcount, before + 2);
    EXPECT_NE(loading->m_pFont2D, nullptr) << "the font stays for the whole run";
}

TEST_F(LoadingScreenTest, AFontWhosePictureIsMissingDrawsNoText)
{
    // SetUp has already inserted a working font, so a new singleton is needed to begin without
    // one.
    WGLoadingScreen::deletesingleton();
    loading = WGLoadingScreen::getsingleton();
    const std::string description = kq_fieldtext({{"CharSizeX", "16"}, {"CharSizeY", "16"}, {"NbCharX", "16"}});
    // The description is usable and only the four bytes given as the picture are not, so the
    // picture alone makes the insertion fail.
    loading->InsertFont("None", 0.0f, "junk", 4, description.data(), static_cast<int>(description.size()));
    EXPECT_EQ(loading->m_pFont2D, nullptr);
    EXPECT_EQ(loading->m_fSymbolSpacing, 0.0f);
    const uint16_t text[] = {'A', 0};
    loading->AddText(text, 100.0f, 100.0f);
    loading->DrawLoadingScreen("");
    // No background is loaded, so the pixel stays black unless a character covers it.
    EXPECT_EQ(pixel(105, 105).r, 0);
}

} // namespace
