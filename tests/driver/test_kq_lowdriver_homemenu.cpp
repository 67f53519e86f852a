#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/kq_lowmem.h"
#include "engine/files/kq_file.h"
#include "engine/kernel/kq_plugin.h"
#include "platform/dvd.h"
#include "platform/hbm.h"
#include "platform/sc.h"
#include "tests/driver/kq_systemscreen_fixture.h"
#include "tests/support/kq_png.h"
#include "tests/support/kq_tempdir.h"

namespace {

// Volume changes and pauses of voice 0 as the menu makes them, with the time of each.
struct tvoiceevent {
    int milliseconds;
    int volume; // -1 for a pause
};
std::vector<tvoiceevent> homemenu_voice;

int homemenu_update(kq_tgelcontainer*, kq_tplugin*)
{
    const int voice = kq_plugin_callbackgetintparameter(0);
    const int volume = kq_plugin_callbackgetintparameter(1);
    if (voice == 0) homemenu_voice.push_back({systemscreen_milliseconds(), volume});
    return kq_lowdriver_soundupdate(voice, volume, kq_plugin_callbackgetintparameter(2),
                                    kq_plugin_callbackgetintparameter(3));
}

int homemenu_pause(kq_tgelcontainer*, kq_tplugin*)
{
    const int voice = kq_plugin_callbackgetintparameter(0);
    if (voice == 0) homemenu_voice.push_back({systemscreen_milliseconds(), -1});
    return kq_lowdriver_soundpause(voice);
}

class HomeMenuTest : public SystemScreenTest {
protected:
    // The game's last frame: a white 2D screen.
    static void whiteframe()
    {
        uint16_t* screen = kq_screen::getbuffer();
        for (int i = 0; i < kq_screen::getsizex() * kq_screen::getsizey(); ++i) screen[i] = 0xFFFF;
        kq_driver_screenflush2d();
    }

    void watchvoice()
    {
        homemenu_voice.clear();
        kq_plugin_callbackinsert("kq_driver_soundupdatecb", homemenu_update);
        kq_plugin_callbackinsert("kq_driver_soundpausecb", homemenu_pause);
    }

    // Memory files standing for the menu's data in the game's pack.
    void menudata(const std::vector<std::string>& names)
    {
        for (const std::string& name : names) {
            use([name] { kq_filememory_directinstall(name.c_str(), name.data(), static_cast<int>(name.size())); },
                [name] { kq_filememory_uninstall(name.c_str()); });
        }
    }

    static std::string text(const void* buffer, size_t size)
    {
        return buffer ? std::string(static_cast<const char*>(buffer), size) : std::string();
    }
};

// Left alone, the menu closes itself: the game's sound fades out over 255 ms and pauses, and once
// the menu is gone it fades back in over 256 ms to its volume.
TEST_F(HomeMenuTest, AMenuLeftAloneClosesAndTheSoundComesBack)
{
    watchvoice();
    script("10 0 buttons HOME\n");
    EXPECT_EQ(flipto(10), OS_EXIT_NONE);
    const HBMHostState& menu = HBMHostGetState();
    EXPECT_EQ(menu.calls, HBM_HOST_IDLEFRAMES);
    EXPECT_EQ(menu.selected, HBM_SELECT_HOMEBTN);
    EXPECT_FALSE(menu.created);
    EXPECT_EQ(g.hbmenabled, 0);
    EXPECT_EQ(g.flag & KQ_LOWDRIVER_FLAG_WAITRETRACE, 0) << "the retrace wait as it was";
    EXPECT_EQ(kq_lowdriver_soundgetstate(voice), 1);
    EXPECT_EQ(kq_lowdriver_soundgetvolume(voice), VOLUME);

    // Each frame lowers the volume until it is 0, then the voice is paused; after the menu each frame
    // raises it until it is back.
    ASSERT_FALSE(homemenu_voice.empty());
    const int opened = homemenu_voice.front().milliseconds;
    EXPECT_LT(homemenu_voice.front().volume, VOLUME);
    size_t i = 0;
    int last = VOLUME;
    for (; i < homemenu_voice.size() && homemenu_voice[i].volume >= 0; ++i) {
        EXPECT_LE(homemenu_voice[i].volume, last) << "fading out";
        last = homemenu_voice[i].volume;
    }
    EXPECT_EQ(last, 0);
    ASSERT_LT(i + 1, homemenu_voice.size());
    EXPECT_GE(homemenu_voice[i].milliseconds - opened, 255 - 34) << "paused once 255 ms have been counted";
    EXPECT_LE(homemenu_voice[i].milliseconds - opened, 255);
    const int closing = homemenu_voice[i + 1].milliseconds;
    EXPECT_GT(closing - opened, 9000) << "the menu's idle frames";
    EXPECT_GT(homemenu_voice[i + 1].volume, 0);
    for (++i; i + 1 < homemenu_voice.size(); ++i) EXPECT_GE(homemenu_voice[i].volume, homemenu_voice[i - 1].volume);
    EXPECT_EQ(homemenu_voice.back().volume, VOLUME);
    EXPECT_GE(homemenu_voice.back().milliseconds - closing, 256 - 17);
}

TEST_F(HomeMenuTest, HomeDoesNothingWhileBlockedOrDuringADiscError)
{
    const uint32_t calls = HBMHostGetState().calls;
    kq_driver_extsetint(79, 0);
    script("10 0 buttons HOME\n");
    flipto(30);
    EXPECT_EQ(HBMHostGetState().calls, calls);
    kq_driver_extsetint(79, 1);

    // The disc-error screen flips; HOME pressed meanwhile opens nothing.
    kq_driver_extsetvoid(59, reinterpret_cast<void*>(+[](int) { kq_driver_screenflush2d(); }));
    script("10 0 buttons HOME\n");
    DVDHostSetDriveStatus(DVD_STATE_WRONG_DISK, 30);
    kq_driver_fileopen("none", 1, nullptr);
    EXPECT_GT(KPADHostGetFrame(), 10u);
    EXPECT_FALSE(HBMHostGetState().created);
    EXPECT_EQ(HBMHostGetState().calls, calls);
}

// Reset while the menu shows: the menu fades to black first and then restarts the program.
TEST_F(HomeMenuTest, ResetBlacksTheMenuOutFirst)
{
    whiteframe();
    script("10 0 buttons HOME\n40 reset\n");
    EXPECT_EQ(flipto(200), OS_EXIT_RESTART);
    const HBMHostState& menu = HBMHostGetState();
    EXPECT_EQ(menu.selected, HBM_SELECT_BTN3);
    EXPECT_EQ(menu.blackoutcalls, 30u);
    EXPECT_EQ(KPADHostGetFrame(), 41u + 29u) << "the reset read at frame 40, then 30 frames of fading";
    EXPECT_FALSE(VIHostGetState().black) << "no restart before the black-out";
    EXPECT_EQ(g.flag & KQ_LOWDRIVER_FLAG_RESET, 0);
    const auto* shown = static_cast<const uint8_t*>(VIHostGetState().shownframebuffer);
    EXPECT_LE(shown[2 * (400 * 640 + 320) + 1], 0x08) << "the last frame is all but black";
}

struct tchoice {
    const char* answer;
    OSHostExitRequest request;
};

class HomeMenuChoiceTest : public HomeMenuTest, public ::testing::WithParamInterface<tchoice> {};

TEST_P(HomeMenuChoiceTest, TheAnswerLeavesOrClosesTheMenu)
{
    script(std::string("10 0 buttons HOME\n20- 0 pointer -0.4 0\n") + GetParam().answer);
    EXPECT_EQ(flipto(100), GetParam().request) << GetParam().answer;
    EXPECT_EQ(g.hbmenabled, GetParam().request == OS_EXIT_NONE ? 0 : 2);
    EXPECT_LT(HBMHostGetState().calls, 40u);
}

INSTANTIATE_TEST_SUITE_P(Choices, HomeMenuChoiceTest,
                         ::testing::Values(tchoice{"30 0 pointer -0.4 0 buttons A\n", OS_EXIT_MENU},
                                           tchoice{"30 0 pointer 0.4 0 buttons A\n", OS_EXIT_RESTART},
                                           tchoice{"30 0 buttons HOME\n", OS_EXIT_NONE},
                                           tchoice{"30 0 pointer 0 -0.9 buttons A\n", OS_EXIT_NONE}));

// Preloaded data is chosen by the console's language and the no-save flag, kept through a menu
// and freed on request; without it a menu loads its own and frees it again.
TEST_F(HomeMenuTest, MenuDataIsPreloadedOrLoadedForOneMenu)
{
    menudata({"hbm/homeBtn_GER.arc", "hbm/homeBtn.arc", "hbm/SpeakerSe.arc", "hbm/home.csv", "hbm/home_nosave.csv",
              "hbm/config.txt", "hbm/HomeButtonSe.arc"});
    SCHostSetLanguage(SC_LANG_GERMAN);
    const uint32_t blocks = kq_lowmem_getnbusedblock();
    const HBMDataInfo& info = g.hbmdatainfo;

    kq_driver_extsetint(80, 1);
    kq_driver_extsetint(81, 1);
    EXPECT_NE(g.flag & KQ_LOWDRIVER_FLAG_HOMELOADED, 0);
    EXPECT_EQ(info.region, SC_LANG_GERMAN);
    EXPECT_EQ(text(info.layoutbuffer, 19), "hbm/homeBtn_GER.arc");
    EXPECT_EQ(text(info.messagebuffer, 19), "hbm/home_nosave.csv");
    EXPECT_EQ(text(info.configbuffer, info.configsize), "hbm/config.txt");
    EXPECT_EQ(text(g.hbmsounddata, 20), "hbm/HomeButtonSe.arc");
    EXPECT_EQ(reinterpret_cast<uintptr_t>(info.speakerbuffer) % 32, 0u);
    const void* layout = info.layoutbuffer;
    script("10 0 buttons HOME\n11 0 buttons B\n");
    flipto(20);
    EXPECT_EQ(HBMHostGetState().info.layoutbuffer, layout);
    EXPECT_EQ(info.layoutbuffer, layout) << "kept";
    kq_driver_extsetint(81, 0);
    EXPECT_EQ(g.flag & KQ_LOWDRIVER_FLAG_HOMELOADED, 0);
    EXPECT_EQ(info.layoutbuffer, nullptr);
    EXPECT_EQ(g.hbmsounddata, nullptr);
    EXPECT_EQ(kq_lowmem_getnbusedblock(), blocks);

    SCHostSetLanguage(static_cast<SCLanguage>(9));
    script("10 0 buttons HOME\n11 0 buttons B\n");
    flipto(20);
    // The menu's own data is freed once it has ended, so only its region can be checked here.
    EXPECT_EQ(HBMHostGetState().info.region, 0) << "region 0 for other languages";
    EXPECT_EQ(info.layoutbuffer, nullptr);
    EXPECT_EQ(kq_lowmem_getnbusedblock(), blocks) << "everything given back";
}

// The menu's overlay over the game's last frame, as the frame sink saves it.
TEST_F(HomeMenuTest, TheOverlayAppearsInASavedFrame)
{
    KqTempDir frames;
    whiteframe();
    script("10 0 buttons HOME\n20 0 buttons B\n");
    flipto(9);
    const uint32_t first = VIHostGetState().flushcount;
    VIHostSetFrameFolder(frames.path().c_str());
    flipto(30);
    VIHostSetFrameFolder(nullptr);
    char name[32];
    std::snprintf(name, sizeof name, "/frame%06u.png", first + 2);
    const KqPicture picture = kq_readpng(frames.path() + name);
    ASSERT_EQ(picture.width, 640u);
    auto rgb = [&picture](uint32_t x, uint32_t y) {
        const uint8_t* p = picture.at(x, y);
        return std::vector<int>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(rgb(320, 400), (std::vector<int>{120, 124, 120})) << "the game's frame, dimmed";
    EXPECT_EQ(rgb(100, 195), (std::vector<int>{40, 76, 200})) << "a choice";
    EXPECT_EQ(rgb(5, 5), (std::vector<int>{192, 192, 192})) << "the close bar";
}

} // namespace
