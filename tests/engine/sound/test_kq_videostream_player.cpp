#include <array>
#include <string>
#include <vector>

#include "engine/core/kq_sys.h"
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_plugin.h"
#include "engine/sound/kq_videostream.h"
#include "platform/vi.h"
#include "tests/engine/image/kq_screen_fixture.h"
#include "tests/engine/sound/kq_videostream_fixture.h"
#include "tests/support/kq_inputscript.h"
#include "tests/support/kq_png.h"
#include "tests/support/kq_tempdir.h"

namespace {

// What the test driver answers and saw: the voice's play position and the double buffer.
struct PlayerDriver {
    // A byte offset, not a sample count: 44100 is one second of 16-bit mono at 22050 Hz.
    int position = 0;
    std::vector<int> writeanswers; // in order; 1 once they are spent
    int writes = 0;
};
// Global because the callbacks are plain functions that receive nothing of the test itself.
PlayerDriver player_driver;

int player_getpos(kq_tgelcontainer*, kq_tplugin*) { return player_driver.position; }
// With 0 as the answer the stream keeps its sound when a player is made.
int player_initbuffer(kq_tgelcontainer*, kq_tplugin*) { return 0; }

int player_writebuffer(kq_tgelcontainer*, kq_tplugin*)
{
    // Counts calls past the end of the answers too, so the index runs off the list and the default
    // of 1 takes over.
    const size_t n = static_cast<size_t>(player_driver.writes++);
    return n < player_driver.writeanswers.size() ? player_driver.writeanswers[n] : 1;
}

class VideoPlayerTest : public KqScreenTest {
protected:
    void SetUp() override
    {
        KqScreenTest::SetUp();
        // The record outlives a test, so a position or answers left by the previous one would
        // change the pacing here.
        player_driver = {};
        use(kq_sound_install, kq_sound_uninstall);
        use(kq_sound_init, [] { kq_sound_reset(); });
        // Every step is time for a frame unless a test paces otherwise.
        use([] { kq_sys_forcetimer(1000); }, [] { kq_sys_forcetimer(0); });
    }

    // A movie of that size opened for reading.
    static kq_tvideostream* movie(int sizex, int sizey, int frames = 3, int framepersecond = 10, int frequency = 0)
    {
        KqMovie settings;
        settings.sizex = sizex;
        settings.sizey = sizey;
        settings.frames = frames;
        settings.framepersecond = framepersecond;
        settings.frequency = frequency;
        // The same file name is written each time, so the loops below close one stream before they
        // make the next.
        kq_writemovie("movie.vid", settings);
        kq_tvideostream* stream = kq_movieopen("movie.vid");
        EXPECT_EQ(stream->filemode, KQ_VIDEOSTREAM_READ);
        return stream;
    }

    static void play(kq_tvideostream* stream, int flags)
    {
        // ASSERT_NE needs a void function and leaves just this helper, so the calling test carries
        // on. The stream stays open for the caller, who checks currentframe and then closes it.
        kq_tvideoplayer* player = kq_videostream_newplayer(stream, flags);
        ASSERT_NE(player, nullptr);
        kq_videostream_runplayer(player);
        kq_videostream_freeplayer(player);
    }
};

TEST_F(VideoPlayerTest, FramesLargerThanTheScreenAreScaledAndOthersCentred)
{
    usescreen(640, 480);
    struct Case {
        int sizex, sizey, flags, expectedflags, offsetx, offsety;
    };
    // Bit 4 of the flags follows the size: cleared at exactly 640 x 480, added when either side is
    // too large (800 wide, or 481 high), and kept if asked for on a smaller frame, which then has
    // no offset. Unscaled frames are centred with integer division: (640 - 321) / 2 = 159 and (480
    // - 241) / 2 = 119.
    for (const Case& c : {Case{640, 480, 6, 2, 0, 0}, Case{800, 400, 2, 6, 0, 0}, Case{600, 481, 2, 6, 0, 0},
                          Case{320, 240, 2, 2, 160, 120}, Case{321, 241, 2, 2, 159, 119}, Case{320, 240, 6, 6, 0, 0}}) {
        kq_tvideostream* stream = kq_videostream_new();
        // No file is involved: the bitmap alone gives the player its frame size.
        stream->bitmap = kq_bitmap_create("frame", c.sizex, c.sizey, 16);
        kq_tvideoplayer* player = kq_videostream_newplayer(stream, c.flags);
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(player->flags, c.expectedflags) << c.sizex << " x " << c.sizey;
        EXPECT_EQ(player->offsetx, c.offsetx) << c.sizex;
        EXPECT_EQ(player->offsety, c.offsety) << c.sizey;
        kq_videostream_freeplayer(player);
        kq_movieclose(stream);
    }
    // Neither a null stream nor a new one without a bitmap gets a player.
    EXPECT_EQ(kq_videostream_newplayer(nullptr, 2), nullptr);
    kq_tvideostream* empty = kq_videostream_new();
    EXPECT_EQ(kq_videostream_newplayer(empty, 2), nullptr);
    kq_videostream_free(empty);
}

TEST_F(VideoPlayerTest, SmallerFrameLandsInTheMiddleAndTheRestOfTheScreenStays)
{
    usescreen(1024, 768);
    // A known colour everywhere, so that a write outside the frame shows up.
    fill(0x1234);
    kq_tvideostream* stream = movie(320, 240);
    kq_tvideoplayer* player = kq_videostream_newplayer(stream, KQ_VIDEOPLAYER_SHOW);
    EXPECT_EQ(kq_videostream_streamplayer(player), 1);
    struct Case {
        int x, y, expected;
    };
    // The frame starts at ((1024 - 320) / 2, (768 - 240) / 2) = (352, 264) and ends at (671, 503).
    // Screen point (500, 300) is therefore movie point (148, 36). The last four points lie one
    // pixel outside each edge and must keep the fill.
    for (const Case& c : {Case{352, 264, kq_moviecolour(0, 0, 0)}, Case{671, 503, kq_moviecolour(0, 319, 239)},
                          Case{500, 300, kq_moviecolour(0, 148, 36)}, Case{351, 264, 0x1234}, Case{352, 263, 0x1234},
                          Case{672, 503, 0x1234}, Case{671, 504, 0x1234}})
        EXPECT_EQ(pixel(c.x, c.y), c.expected) << c.x << "," << c.y;
    kq_videostream_freeplayer(player);
    kq_movieclose(stream);
}

TEST_F(VideoPlayerTest, ScreenSizedFrameIsCopiedAndLargerOneScaled)
{
    usescreen(64, 48);
    // The third value is the distance between sampled movie pixels: at 128 x 96, screen point (x,
    // y) must show movie point (2x, 2y) exactly, with no blending.
    for (auto [sizex, sizey, step] : std::vector<std::array<int, 3>>{{64, 48, 1}, {128, 96, 2}}) {
        kq_tvideostream* stream = movie(sizex, sizey);
        kq_tvideoplayer* player = kq_videostream_newplayer(stream, KQ_VIDEOPLAYER_SHOW | KQ_VIDEOPLAYER_SCALE);
        EXPECT_EQ(kq_videostream_streamplayer(player), 1);
        // Mismatches are counted so that a broken copy gives one failure instead of up to 3072.
        int wrong = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) wrong += pixel(x, y) != kq_moviecolour(0, x * step, y * step);
        EXPECT_EQ(wrong, 0) << sizex;
        kq_videostream_freeplayer(player);
        kq_movieclose(stream);
    }
}

TEST_F(VideoPlayerTest, FramesAreNotShownWithoutTheShowFlag)
{
    usescreen(64, 48);
    fill(0x1234);
    kq_tvideostream* stream = movie(64, 48);
    kq_tvideoplayer* player = kq_videostream_newplayer(stream, 0);
    EXPECT_EQ(kq_videostream_streamplayer(player), 1);
    // The frame is still taken from the stream, although nothing of it is drawn.
    EXPECT_EQ(stream->currentframe, 0);
    EXPECT_EQ(pixels(), std::vector<uint16_t>(64 * 48, 0x1234));
    kq_videostream_freeplayer(player);
    kq_movieclose(stream);
}

// At 25 frames a second against a mono 22050 Hz voice at byte 44100 (one second), frames are due up
// to the 25th.
TEST_F(VideoPlayerTest, AudioPositionPacesTheFrames)
{
    usescreen(64, 48);
    kq_plugin_callbackinsert("kq_driver_soundgetposcb", player_getpos);
    player_driver.position = 44100;
    kq_tvideostream* stream = movie(8, 8, 30, 25);
    kq_tvideoplayer* player = kq_videostream_newplayer(stream, 0);
    // Attached after the player is made, because no double buffer callback is installed here and
    // making the player would drop a sound the stream already had.
    stream->sound = kq_soundof(std::vector<int16_t>(64, 0), 0, 22050);
    stream->audiovoice = 3;
    // Set by hand to stand two frames short of the due one: 44100 / (22050 * 2) * 25 = 25. Two
    // steps succeed, and the third returns 0 and leaves the frame alone.
    stream->currentframe = 23;
    EXPECT_EQ(kq_videostream_streamplayer(player), 1);
    EXPECT_EQ(stream->currentframe, 24);
    EXPECT_EQ(kq_videostream_streamplayer(player), 1);
    EXPECT_EQ(stream->currentframe, 25);
    EXPECT_EQ(kq_videostream_streamplayer(player), 0);
    EXPECT_EQ(stream->currentframe, 25);
    // A voice not started yet leaves the pacing to the timer.
    player_driver.position = 0;
    // The forced 1000 ms exceeds the 40 ms of a frame, so the timer lets this step through
    // although the audio position alone would not.
    EXPECT_EQ(kq_videostream_streamplayer(player), 1);
    kq_videostream_freeplayer(player);
    kq_movieclose(stream);
}

TEST_F(VideoPlayerTest, FrameTimerPacesTheFrames)
{
    usescreen(64, 48);
    kq_sys_forcetimer(15);
    kq_tvideostream* stream = movie(8, 8, 30, 25); // a frame every 40 ms
    kq_tvideoplayer* player = kq_videostream_newplayer(stream, 0);
    std::vector<int> steps;
    // Time beyond a frame is carried over, not dropped: eight steps of 15 ms make 120 ms, exactly
    // three frames, which end at index 2.
    for (int i = 0; i < 8; ++i) steps.push_back(kq_videostream_streamplayer(player));
    // 15, 30, 45 (5 left), 20, 35, 50 (10 left), 25, 40 (0 left).
    EXPECT_EQ(steps, (std::vector<int>{0, 0, 1, 0, 0, 1, 0, 1}));
    EXPECT_EQ(stream->currentframe, 2);
    kq_videostream_freeplayer(player);
    kq_movieclose(stream);
}

TEST_F(VideoPlayerTest, RefusedDoubleBufferDropsTheStreamsOwnSound)
{
    usescreen(64, 48);
    kq_tvideostream* stream = movie(8, 8, 3, 10, 8000);
    // Without this check, the null sound below could simply mean that the movie never had one.
    ASSERT_NE(stream->sound, nullptr);
    kq_tvideoplayer* player = kq_videostream_newplayer(stream, 0);
    ASSERT_NE(player, nullptr);
    // No double buffer callback is installed in this test, which counts as a refusal. The picture
    // still plays, paced by the timer.
    EXPECT_EQ(stream->sound, nullptr);
    EXPECT_EQ(stream->soundfrequency, 0);
    EXPECT_EQ(kq_videostream_streamplayer(player), 1);
    kq_videostream_freeplayer(player);
    kq_movieclose(stream);
}

TEST_F(VideoPlayerTest, DoubleBufferPacesTheFramesOfAStreamWithSound)
{
    usescreen(64, 48);
    // Both go in before the player is made, since that is when the sound is kept or dropped.
    kq_plugin_callbackinsert("kq_driver_soundinitdoublebuffercb", player_initbuffer);
    kq_plugin_callbackinsert("kq_driver_soundwritedoublebuffercb", player_writebuffer);
    player_driver.writeanswers = {0, 1, 0, 0, 1};
    kq_tvideostream* stream = movie(8, 8, 3, 10, 8000);
    kq_tvideoplayer* player = kq_videostream_newplayer(stream, 0);
    ASSERT_NE(stream->sound, nullptr);
    std::vector<int> steps;
    for (int i = 0; i < 5; ++i) steps.push_back(kq_videostream_streamplayer(player));
    // The steps repeat the driver's answers from the first one on, so making the player used none
    // of them. The forced timer would have passed all five steps, so the zeros come from the
    // double buffer. Two frames taken leave currentframe at 1.
    EXPECT_EQ(steps, (std::vector<int>{0, 1, 0, 0, 1}));
    EXPECT_EQ(stream->currentframe, 1);
    kq_videostream_freeplayer(player);
    kq_movieclose(stream);
}

// A stream of sound alone without a frame rate takes a frame every step, whatever paces it.
TEST_F(VideoPlayerTest, StreamWithoutFrameRateNeverDividesByZero)
{
    usescreen(64, 48);
    KqMovie settings;
    settings.framepersecond = 0;
    settings.frequency = 8000;
    settings.maxsizeperframe = 400;
    kq_writemovie("sound.vid", settings);
    kq_tvideostream* stream = kq_movieopen("sound.vid");
    kq_plugin_callbackinsert("kq_driver_soundgetposcb", player_getpos);
    // Not zero, so that the first step goes by the audio position; the second, without voice or
    // sound, goes by the timer. Both would need the frame rate.
    player_driver.position = 1000;
    kq_tvideoplayer* player = kq_videostream_newplayer(stream, 0);
    ASSERT_NE(player, nullptr);
    stream->sound = kq_soundof(std::vector<int16_t>(64, 0), 0, 22050);
    stream->audiovoice = 3;
    EXPECT_EQ(kq_videostream_streamplayer(player), 1);
    // The voice is let go before its sound is freed, and the pointer is cleared so that the next
    // step and the close don't meet freed memory.
    stream->audiovoice = -1;
    kq_sound_free(stream->sound);
    stream->sound = nullptr;
    EXPECT_EQ(kq_videostream_streamplayer(player), 1);
    EXPECT_EQ(stream->currentframe, 1);
    kq_videostream_freeplayer(player);
    kq_movieclose(stream);
}

TEST_F(VideoPlayerTest, RunShowsEveryFrameUpToTheLast)
{
    usescreen(64, 48);
    kq_tvideostream* stream = movie(64, 48, 5);
    play(stream, KQ_VIDEOPLAYER_SHOW);
    EXPECT_EQ(stream->currentframe, 4);
    // The last frame stays on the screen after the run.
    EXPECT_EQ(pixel(10, 20), kq_moviecolour(4, 10, 20));
    EXPECT_EQ(stream->audiovoice, -1);
    kq_movieclose(stream);
}

// Button A of remote 0 held for the first frames of a playback: the run ends when it is let go,
// unless the abort inputs are ignored.
TEST_F(VideoPlayerTest, HeldButtonAbortsAtItsReleaseUnlessInputIsIgnored)
{
    usescreen(64, 48);
    for (auto [flags, aborted] : std::vector<std::pair<int, bool>>{{KQ_VIDEOPLAYER_NOABORT, false}, {0, true}}) {
        // The script is set anew for each playback and cleared after it, so the second run sees
        // the button from its start.
        kq_test_script("0-9 0 buttons A");
        kq_tvideostream* stream = movie(8, 8, 60);
        play(stream, KQ_VIDEOPLAYER_SHOW | flags);
        if (aborted) {
            // A window, not one exact frame, around the release after input 9. With 60 frames in
            // the movie, an abort can't be mistaken for the natural end at 59.
            EXPECT_GE(stream->currentframe, 8);
            EXPECT_LE(stream->currentframe, 12);
        } else {
            EXPECT_EQ(stream->currentframe, 59);
        }
        kq_movieclose(stream);
        KPADHostClearScript();
    }
}

// The movie's colours, stored low byte first, reach the presented television frame unchanged.
class VideoMovieTest : public VideoPlayerTest {};

void paintquarters(kq_tbitmap* picture, int)
{
    static constexpr uint16_t colours[] = {0xF800, 0x07E0, 0x001F, 0xA2C5};
    for (int y = 0; y < picture->sizey; ++y)
        for (int x = 0; x < picture->sizex; ++x) {
            // 0 and 1 are the upper left and right, 2 and 3 the lower ones: (630, 470) in 640 x
            // 480 gives 1 + 2 * 1 = 3.
            const int quarter = (x * 2 / picture->sizex) + 2 * (y * 2 / picture->sizey);
            kq_le_set16(picture->picture + 2 * (y * picture->sizex + x), colours[quarter]);
        }
}

TEST_F(VideoMovieTest, MovieShowsItsColoursInThePresentedFrame)
{
    // The game's request: the console's one mode, the whole television frame.
    use([] { kq_screen_setmode(1024, 768, 16, -1, ""); },
        [] {
            kq_mem_deallocdebug(kq_screen_getbuffer(), __FILE__, __LINE__);
            kq_screen_setbuffer(nullptr);
        });
    // The mode asked for 1024, but the screen must come out 640 wide, or the movie would not match
    // it pixel for pixel.
    ASSERT_EQ(kq_screen_getsizex(), 640);
    KqMovie settings;
    settings.sizex = 640;
    settings.sizey = 480;
    settings.frames = 2;
    kq_writemovie("movie.vid", settings, paintquarters);
    kq_quill::viewvideo("movie.vid", "", 0, 0, KQ_VIDEOPLAYER_SCALE);
    KqTempDir folder;
    const std::string path = folder.path() + "/frame.png";
    ASSERT_TRUE(VIHostWriteFrame(path.c_str()));
    const KqPicture frame = kq_readpng(path);
    ASSERT_EQ(frame.width, 640u);
    struct Case {
        uint32_t x, y;
        std::array<uint8_t, 3> rgb;
    };
    // Each 5-6-5 channel is shifted up with zeros below, so full red is 0xF8 and not 0xFF. 0xA2C5
    // splits into 20, 22 and 5, giving 0xA0, 0x58 and 0x28; with its bytes swapped, red would be
    // 0xC0.
    for (const Case& c : {Case{10, 10, {0xF8, 0, 0}}, Case{630, 10, {0, 0xFC, 0}}, Case{10, 470, {0, 0, 0xF8}},
                          Case{630, 470, {0xA0, 0x58, 0x28}}}) {
        const uint8_t* p = frame.at(c.x, c.y);
        EXPECT_EQ((std::array<uint8_t, 3>{p[0], p[1], p[2]}), c.rgb) << c.x << "," << c.y;
    }
}

} // namespace
