#include <vector>

#include "engine/files/kq_file.h"
#include "engine/image/kq_bitmap.h"
#include "platform/sc.h"
#include "tests/driver/kq_systemscreen_fixture.h"

namespace {

constexpr uint16_t RED = 0xF800;
constexpr uint16_t GREEN = 0x07E0;

// What each flip of the straps presented: its time, the screen's top-left pixel and whether the
// Home Menu was blocked.
struct tframe {
    int milliseconds;
    uint16_t pixel;
    bool homeblocked;
};
std::vector<tframe> splash_frames;
// Milliseconds after the start at which the test holds button A of pad 0; -1 never.
int splash_pressat;
int splash_start;

// Stands in for the remote reading of each flip.
void splash_flipped()
{
    const int now = systemscreen_milliseconds();
    splash_frames.push_back({now, kq_screen::getbuffer()[0],
                             (ptr_tlowdriverglobal->flag & KQ_LOWDRIVER_FLAG_HOMEBLOCKED) != 0});
    if (splash_pressat >= 0 && now - splash_start >= splash_pressat)
        kq_joystick_setbutton(0, 0, KQ_JOYSTICK_PRESSED);
}

// Strap A all red, strap B all green, in english.
class SplashTest : public SystemScreenTest {
protected:
    void SetUp() override
    {
        SystemScreenTest::SetUp();
        kq_bitmap_install();
        SCHostSetLanguage(SC_LANG_ENGLISH);
        strap("wii/strapa_english.qlx", RED);
        strap("wii/strapb_english.qlx", GREEN);
        g.readjoystickcallback = splash_flipped;
        splash_frames.clear();
        splash_pressat = -1;
    }

    void strap(const char* name, uint16_t colour)
    {
        kq_tbitmap* picture = kq_bitmap_create("strap", 64, 48, 16);
        auto* pixels = reinterpret_cast<uint16_t*>(picture->picture);
        for (int i = 0; i < 64 * 48; ++i) pixels[i] = colour;
        use([name, picture] {
                kq_filememory_directcreate(name);
                kq_bitmap_save(picture, name);
                kq_bitmap_free(picture);
            },
            [name] { kq_filememory_uninstall(name); });
    }

    // The run of the straps: milliseconds they took.
    static int run()
    {
        splash_start = systemscreen_milliseconds();
        kq_driver_extrun(83);
        return systemscreen_milliseconds() - splash_start;
    }

    // The full colours shown, each run of frames once.
    static std::vector<uint16_t> shown()
    {
        std::vector<uint16_t> colours;
        for (const tframe& frame : splash_frames)
            if ((frame.pixel == RED || frame.pixel == GREEN) && (colours.empty() || colours.back() != frame.pixel))
                colours.push_back(frame.pixel);
        return colours;
    }
};

// Without a press: half a second of fading in, four pictures of five seconds, half a second of
// fading out and the final black flip, the Home Menu blocked all along.
TEST_F(SplashTest, WithoutPressesTheStrapsLastTheirFullTime)
{
    const int frame = 17;
    const int took = run();
    EXPECT_GE(took, 500 + 4 * 5000 + 500 + 16);
    EXPECT_LE(took, 500 + 4 * 5000 + 500 + 7 * frame) << "each step ends within the frame that reaches it";
    ASSERT_EQ(shown(), (std::vector<uint16_t>{RED, GREEN, RED, GREEN}));
    EXPECT_EQ(splash_frames.front().pixel, 0) << "the fade starts from black";
    for (size_t i = 1; splash_frames[i].pixel != RED; ++i) {
        EXPECT_EQ(splash_frames[i].pixel & ~RED, 0) << "strap A rising from black";
        EXPECT_GE(splash_frames[i].pixel, splash_frames[i - 1].pixel);
    }
    EXPECT_EQ(splash_frames.back().pixel, 0) << "the final frame is cleared";
    EXPECT_EQ(splash_frames[splash_frames.size() - 2].pixel & ~GREEN, 0) << "fading out the last picture, B";
    for (const tframe& f : splash_frames) EXPECT_TRUE(f.homeblocked);
    EXPECT_EQ(g.flag & KQ_LOWDRIVER_FLAG_HOMEBLOCKED, 0) << "allowed again";
    EXPECT_EQ(g.timerenabled, 0) << "the frame timer is stopped";
}

// A button held early skips picture A once 1.2 seconds of it have passed, straight to the fade.
TEST_F(SplashTest, AButtonSkipsToTheEndAfterTheFirstSeconds)
{
    splash_pressat = 300;
    const int took = run();
    EXPECT_GE(took, 500 + 1200 + 500);
    EXPECT_LE(took, 500 + 1200 + 500 + 4 * 17);
    EXPECT_EQ(shown(), (std::vector<uint16_t>{RED}));
}

// Pressed during B, each of the last three pictures gives way at once.
TEST_F(SplashTest, ButtonsSkipTheLaterPicturesAtOnce)
{
    splash_pressat = 500 + 5000 + 1000;
    const int took = run();
    EXPECT_LE(took, 500 + 5000 + 1000 + 500 + 5 * 17);
    EXPECT_EQ(shown(), (std::vector<uint16_t>{RED, GREEN, RED, GREEN}));
}

} // namespace
