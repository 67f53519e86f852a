/*
 * Checks which error message reaches the screen for each disc, remote and flash code, first by
 * calling the callbacks directly and then through the driver's own waiting loops. Messages are
 * told apart by their width: the fixture writes a text table in which each message has its own
 * number of letters, and the tests count white pixels in the middle row of the frame. Direct calls
 * are measured by drawn, while the loops are watched by a present hook that notes the message of
 * each frame.
 */
#include "framework/wg_wiierror.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "driver/kq_lowdriver.h"
#include "engine/image/kq_font.h"
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_driver.h"
#include "framework/wg_subtitle.h"
#include "platform/dvd.h"
#include "platform/nand.h"
#include "platform/pad.h"
#include "platform/vi.h"
#include "tests/framework/kq_framework_fixture.h"

namespace {

constexpr int ERROR_CELL = 16;

// The order must match the message constants of WGWiiError, since the index k sets the length of
// the text and drawn gives that index back for comparison.
const char* const ERROR_IDS[WGWiiError::MESSAGE_COUNT] = {"ERDVDFAT", "ERDVDNOD", "ERDVDWRD", "ERDVDRET", "ERPADNOC",
                                                          "ERPADTRA", "ERPADINV", "ERPADCOR", "ERPADNUD", "NAND_02",
                                                          "NAND_03",  "NAND_08",  "NAND_12"};

int error_red(int x, int y)
{
    int32_t r = 0, g = 0, b = 0;
    kq_screen_getpixel(x, y, &r, &g, &b);
    return r;
}

// Pixels of a row bright in all three channels: the font's white cells.
int error_whiteinrow(int y)
{
    int count = 0;
    for (int x = 0; x < kq_screen_getsizex(); ++x) {
        int32_t r = 0, g = 0, b = 0;
        kq_screen_getpixel(x, y, &r, &g, &b);
        count += r > 200 && g > 200 && b > 200 ? 1 : 0;
    }
    return count;
}

void error_paint()
{
    kq_screen_drawbox(0, 0, kq_screen_getsizex(), kq_screen_getsizey(), 255, 200, 0, 0, 0, 255, 255, 255, 255);
}

class WiiErrorTest : public KqFrameworkTest {
protected:
    std::string table;

    // Message k of the table is k + 1 letters long, so that its width names it.
    void SetUp() override
    {
        KqFrameworkTest::SetUp();
        // Each message is made as a table of its own. The first two characters are kept from the
        // first table and cut from the later ones, so the joined file holds them once, at its
        // start.
        for (int k = 0; k < WGWiiError::MESSAGE_COUNT; ++k)
            table += kq_localetable({{ERROR_IDS[k], std::u16string(k + 1, u'W')}}).substr(k == 0 ? 0 : 2);
        write("locales/locales_en.txt", table);
        kq_warmfontlist();
        startapp();
        insertfont(ERROR_CELL);
    }

    // The message drawn by one call, -1 when the screen was left as it was.
    static int drawn(const std::function<void()>& call)
    {
        // The screen is painted first, so that the corner pixel tells an untouched screen (still
        // red) from a cleared frame (0). The flush count tells whether the call presented
        // anything.
        error_paint();
        const uint32_t presented = VIHostGetState().flushcount;
        call();
        if (VIHostGetState().flushcount == presented) {
            EXPECT_GT(error_red(0, 0), 150) << "an undrawn code touched the screen";
            return -1;
        }
        EXPECT_EQ(error_red(0, 0), 0) << "the frame starts cleared";
        const int width = error_whiteinrow(kq_screen_getsizey() / 2);
        // Two letters fill 2 * 16 = 32 white pixels, which gives 32 / 16 - 1 = 1, the index of the
        // message. A width that is not a whole number of cells gives -2, which no case expects. A
        // frame without text gives 0 / 16 - 1 = -1, the same value as an undrawn one.
        return width % ERROR_CELL == 0 ? width / ERROR_CELL - 1 : -2;
    }
};

TEST_F(WiiErrorTest, EachCodeDrawsItsMessageOrNothing)
{
    using W = WGWiiError;
    // One of the two callbacks is set in each row and the other is null; the loop below calls the
    // one that is set. A message of -1 means that the code must leave the screen alone.
    const struct {
        void (*disc)(int);
        void (*remote)(int);
        int code;
        int message;
    } cases[] = {
        {W::dvderrorcallback, nullptr, -1, W::ERDVDFAT}, {W::dvderrorcallback, nullptr, 4, W::ERDVDNOD},
        {W::dvderrorcallback, nullptr, 2, W::ERDVDNOD},  {W::dvderrorcallback, nullptr, 6, W::ERDVDWRD},
        {W::dvderrorcallback, nullptr, 11, W::ERDVDRET}, {W::dvderrorcallback, nullptr, 0, -1},
        {W::dvderrorcallback, nullptr, 5, -1},           {nullptr, W::paderrorcallback, -1, W::ERPADNOC},
        {nullptr, W::paderrorcallback, -3, W::ERPADTRA}, {nullptr, W::paderrorcallback, -4, W::ERPADINV},
        {nullptr, W::paderrorcallback, -7, W::ERPADCOR}, {nullptr, W::paderrorcallback, -16, W::ERPADNUD},
        {nullptr, W::paderrorcallback, -2, -1},          {nullptr, W::paderrorcallback, 1, -1},
    };
    for (const auto& c : cases) {
        const int message = drawn([&c] { c.disc != nullptr ? c.disc(c.code) : c.remote(c.code); });
        EXPECT_EQ(message, c.message) << (c.disc != nullptr ? "disc " : "remote ") << c.code;
    }
    const struct {
        int code;
        int message;
    } nand[] = {{-4, W::NAND_08}, {-64, W::NAND_12}, {-15, -1}, {-2, -1}, {0, -1}};
    for (const auto& c : nand) {
        // The flash callback takes no argument, so the code is put where the driver keeps its last
        // flash error before the call.
        ptr_tlowdriverglobal->memorycardextendederror = c.code;
        EXPECT_EQ(drawn(W::nanderrorcallback), c.message) << "flash " << c.code;
    }
}

TEST_F(WiiErrorTest, WithoutMessagesOnlyTheClearedScreenAndTheIcon)
{
    // This drops the error object of the fixture's setup, and with it the messages. The same call
    // finds its text again once the language has been set.
    WGWiiError::deletesingleton();
    EXPECT_EQ(drawn([] { WGWiiError::paderrorcallback(-1); }), -1) << "no text";
    WGSubTitle::getsingleton()->SetLanguage("en");
    EXPECT_EQ(drawn([] { WGWiiError::paderrorcallback(-1); }), WGWiiError::ERPADNOC);
}

// Icon k is drawn for calls 4k to 4k + 3 of disc code 2; a missing one leaves its frames blank.
TEST_F(WiiErrorTest, DiscIconChangesEveryFourthFrame)
{
    // Each icon gets its own red level, 24 apart. The tolerance of 8 used below is less than half
    // of that, so one icon cannot pass for its neighbour.
    for (int k = 0; k < WGWiiError::ICON_COUNT; ++k)
        if (k != 5)
            writepicture("wii/dvdwaiting" + std::to_string(k) + ".qlx",
                         kq_flatpicture("Icon", 8, 8, {255, static_cast<uint8_t>(16 + 24 * k), 0, 0}));
    WGWiiError* errors = WGWiiError::getsingleton();
    errors->LoadAnimatedIcon();
    // The icon is 8 pixels wide, centred across the screen, with its top at three quarters of the
    // height. Adding 4 to both coordinates samples its middle.
    const int x = (kq_screen_getsizex() - 8) / 2 + 4;
    const int y = 3 * kq_screen_getsizey() / 4 + 4;
    for (int call = 0; call <= 32; ++call) {
        EXPECT_EQ(drawn([] { WGWiiError::dvderrorcallback(2); }), WGWiiError::ERDVDNOD) << call;
        const int k = call / 4 % WGWiiError::ICON_COUNT;
        if (k == 5)
            EXPECT_EQ(error_red(x, y), 0) << call;
        else
            EXPECT_NEAR(error_red(x, y), 16 + 24 * k, 8) << call;
    }
    // Other codes do not move the animation.
    WGWiiError::dvderrorcallback(4);
    // Calls 0 to 32 with code 2 make 33 steps. Code 4 shows the same message but adds none.
    EXPECT_EQ(errors->m_iIconCounter, 33);
}

// Inside the driver's disc loop: the message of each presented frame.
std::vector<int>* error_shown = nullptr;

// Runs at each present while it is installed and writes through error_shown, so that pointer must
// be set before the hook is, and the hook must be removed before the vector goes away.
void error_record() { error_shown->push_back(error_whiteinrow(kq_screen_getsizey() / 2) / ERROR_CELL - 1); }

TEST_F(WiiErrorTest, DiscLoopDrawsItsMessageThenTheDiscBackFrames)
{
    std::vector<int> shown;
    error_shown = &shown;
    const VIHostPresentHook previous = VIHostSetPresentHook(error_record);
    // A disc taken out for 3 polls: its message, then 8000 ms of the disc-back frames.
    DVDHostSetDriveStatus(DVD_STATE_NO_DISK, 3);
    // The file access is what brings the driver into its disc loop; it returns only after the disc
    // is back, so the frames are complete when they are counted.
    kq_file_getsize("anything");
    const size_t disc = shown.size();
    VIHostSetPresentHook(previous);

    // 8000 ms at about 16.7 ms a frame is some 480 frames, after the 3 frames of the missing disc.
    ASSERT_GE(disc, size_t{3 + 470});
    EXPECT_LE(disc, size_t{3 + 490});
    for (size_t f = 0; f < disc; ++f) ASSERT_EQ(shown[f], WGWiiError::ERDVDNOD) << f;
    // The icon counter moves with code 2 but not with code 4. Being 3 short of the frame count, it
    // shows that the first polls and the later frames came from different codes, although their
    // message is the same.
    EXPECT_EQ(WGWiiError::getsingleton()->m_iIconCounter, static_cast<int>(disc) - 3);
}

// Remote 0 gone for three seconds while the game needs it: the driver judges it missing after
// two, and its message stays until the remote is back.
TEST_F(WiiErrorTest, RemoteLoopDrawsItsMessageUntilTheRemoteIsBack)
{
    std::vector<int> shown;
    error_shown = &shown;
    kq_driver_extsetint(61, 1);
    std::string error;
    ASSERT_TRUE(KPADHostLoadScript("0-179 0 disconnect\n", error)) << error;
    const VIHostPresentHook previous = VIHostSetPresentHook(error_record);
    while (KPADHostGetFrame() < 200) {
        // Painting over the last frame keeps an old message from being counted again: a frame
        // without an error is then read as -1.
        error_paint();
        kq_screen_flush();
    }
    VIHostSetPresentHook(previous);
    KPADHostClearScript();
    kq_driver_extsetint(61, 0);
    const auto remote = std::count(shown.begin(), shown.end(), int{WGWiiError::ERPADNOC});
    // The remote is away for 180 frames and judged missing after about 120, which leaves around 60
    // frames with the message.
    EXPECT_GE(remote, 50);
    EXPECT_LE(remote, 70);
    EXPECT_EQ(remote + std::count(shown.begin(), shown.end(), -1), static_cast<long>(shown.size()));
}

TEST_F(WiiErrorTest, UnrecoverableFlashErrorsHaltOnTheirFrame)
{
    KqTempDir flash;
    NANDHostSetRoot(flash.path().c_str());
    for (const int mode : {10, 11}) {
        // The statement runs in a child process, so its hook and debug mode do not reach the
        // parent. The pattern ends with $, so the line \"went on\" after the frame's line would
        // fail the match: the load must not return.
        EXPECT_EXIT(
            {
                VIHostSetPresentHook([] { std::fputs("error frame shown\n", stderr); });
                ptr_tlowdriverglobal->debugmode = mode;
                void* data = nullptr;
                int size = 0;
                kq_driver_memorycardload("game", &data, &size);
                std::fputs("went on\n", stderr);
            },
            testing::ExitedWithCode(1), "error frame shown\n$");
    }
}

} // namespace
