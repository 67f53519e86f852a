// The recommendation straps and the start-up movies, as the program's start runs them. The straps'
// test takes some 8 s under the sanitizers: their whole 21 s and a skipped run, about 1,450 frames,
// each presented as the console does.
#include "framework/wg_launchscreen.h"
#include "framework/wg_movieplayer.h"

#include <string>
#include <vector>

#include "driver/kq_lowdriver.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_keyboard.h"
#include "engine/sound/kq_sound.h"
#include "framework/wg_app.h"
#include "platform/pad.h"
#include "platform/sc.h"
#include "platform/vi.h"
#include "tests/engine/sound/kq_videostream_fixture.h"
#include "tests/framework/kq_framework_fixture.h"

namespace {

// Per presented frame: red and blue of a pixel of the 2D screen.
struct StrapRun {
    std::vector<int> red, blue;
    int frames() const { return static_cast<int>(red.size()); }
    // The first frame of the fade to black, after the fade-in: both straps are at full strength
    // until then.
    int fadeout() const
    {
        for (int f = 60; f < frames(); ++f)
            if (red[f] + blue[f] < 244) return f;
        return -1;
    }
};

StrapRun* start_run = nullptr;

void start_present()
{
    int32_t r = 0, g = 0, b = 0;
    kq_screen_getpixel(10, 10, &r, &g, &b);
    start_run->red.push_back(r);
    start_run->blue.push_back(b);
}

class StartScreensTest : public KqFrameworkTest {
protected:
    void SetUp() override
    {
        KqFrameworkTest::SetUp();
        // The straps of the console's language; the game's own language is another.
        SCHostSetLanguage(SC_LANG_JAPANESE);
        writepicture("bitmaps/strapA_640x480_jp.qlx", kq_flatpicture("A", 8, 8, {255, 255, 0, 0}));
        writepicture("bitmaps/strapB_640x480_jp.qlx", kq_flatpicture("B", 8, 8, {255, 0, 0, 255}));
        startapp();
        use([] {}, [] {
            KPADHostClearScript();
            SCHostSetLanguage(SC_LANG_ENGLISH);
        });
    }

    static StrapRun straps(const std::string& script)
    {
        std::string error;
        EXPECT_TRUE(KPADHostLoadScript(script, error)) << error;
        StrapRun run;
        start_run = &run;
        const VIHostPresentHook previous = VIHostSetPresentHook(start_present);
        g_pApp->NintendoRecommandations();
        VIHostSetPresentHook(previous);
        start_run = nullptr;
        return run;
    }
};

TEST_F(StartScreensTest, StrapsRunTwentyOneSecondsUnlessSkipped)
{
    EXPECT_STREQ(WGApp::GetLanguage(), "en");
    // Releases before 1.5 s and after 20.5 s, HOME and the direction pad do not skip.
    const StrapRun full = straps("50-59 0 buttons A\n100-109 0 buttons HOME\n120-129 0 buttons UP\n"
                                 "1235-1244 0 buttons B\n");
    EXPECT_NEAR(full.frames(), 1260, 3);
    // A fades in over the first half second, B follows A every 5.01 s, and the end fades to black.
    EXPECT_LT(full.red[10], 200);
    EXPECT_GT(full.red[40], 240);
    EXPECT_GT(full.blue[340], 240);
    EXPECT_EQ(full.red[340], 0);
    EXPECT_GT(full.red[640], 240);
    EXPECT_EQ(full.red.back() + full.blue.back(), 0);
    EXPECT_NEAR(full.fadeout(), 1230, 3);
    // Holding A does nothing; its release at frame 150 starts the fade-out, over within 30 frames.
    const StrapRun skipped = straps("100-149 0 buttons A\n");
    EXPECT_GE(skipped.fadeout(), 149);
    EXPECT_LE(skipped.fadeout(), 152);
    EXPECT_LE(skipped.frames(), skipped.fadeout() + 31);
    EXPECT_EQ(WGLaunchScreen::peeksingleton(), nullptr);
}

class MovieListTest : public StartScreensTest {
protected:
    void SetUp() override
    {
        StartScreensTest::SetUp();
        movie("movies/a.vid", 3);
        movie("movies/b.vid", 6);
    }

    void movie(const char* name, int frames) const
    {
        KqMovie settings;
        settings.frames = frames;
        kq_writemovie("movie.vid", settings);
        write(name, kq_memoryfilebytes("movie.vid"));
        kq_filememory_uninstall("movie.vid");
    }

    // Frames presented while the list plays.
    int play(const std::string& list) const
    {
        write("config/Movies.cfg", list);
        const uint32_t before = VIHostGetState().flushcount;
        WGMoviePlayer::getsingleton()->PlayMoviesFromCFG("config/Movies.cfg");
        WGMoviePlayer::deletesingleton();
        return static_cast<int>(VIHostGetState().flushcount - before);
    }
};

TEST_F(MovieListTest, ListsPlayTheirMoviesInOrderAndDamagedListsEndCleanly)
{
    const int a = play(kq_fieldtext({{"MOVIE_COUNT", "1"}, {"Movie1", "movies/a.vid"}, {"Memory1", "0"}}));
    const int b = play(kq_fieldtext({{"MOVIE_COUNT", "1"}, {"Movie1", "movies/b.vid"}, {"Memory1", "1"}}));
    EXPECT_GT(b, a);
    EXPECT_EQ(play(kq_fieldtext({{"Intro", "x"},
                                 {"MOVIE_COUNT", "2"},
                                 {"First", "movies/a.vid"},
                                 {"Flag", "0"},
                                 {"Second", "movies/b.vid"},
                                 {"Flag", "1"}})),
              a + b);
    EXPECT_EQ(play(kq_fieldtext({{"MOVIE_COUNT", "2000000000"}, {"M", "movies/a.vid"}, {"F", "0"}})), a)
        << "the list ends with its keys";
    EXPECT_EQ(play(kq_fieldtext({{"MOVIE_COUNT", "1"}, {"M", "movies/a.vid"}})), a) << "a missing flag reads 0";
    EXPECT_EQ(play(kq_fieldtext({{"MOVIE_COUNT", "0"}})), 0);
    EXPECT_EQ(play(""), 0);
}

TEST_F(MovieListTest, PlayVideosLeavesTheEngineAsTheApplicationMadeIt)
{
    write("config/Movies.cfg",
          kq_fieldtext({{"MOVIE_COUNT", "2"}, {"M1", "movies/a.vid"}, {"F1", "0"}, {"M2", "movies/b.vid"}, {"F2", "1"}}));
    const int flags = kq_eng3d_getflag();
    const uint32_t before = VIHostGetState().flushcount;
    g_pApp->PlayVideos();
    EXPECT_GT(VIHostGetState().flushcount, before + 9);
    EXPECT_EQ(kq_eng3d_getflag(), flags);
    EXPECT_EQ(kq_keyboard_isinstalled(), 1);
    EXPECT_EQ(kq_sound_getcachesize(), 8);
    EXPECT_EQ(kq_sound_getstreamblocksize(), 4096);
    EXPECT_EQ(ptr_tlowdriverglobal->flag & KQ_LOWDRIVER_FLAG_HOMEBLOCKED, 0u) << "the Home Menu allowed again";
    kq_screen_flush();
    EXPECT_GT(kq_driver_getftimer(), 0.0f) << "the frame timer runs";
}

} // namespace
