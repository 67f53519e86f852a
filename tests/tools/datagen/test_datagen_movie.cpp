// The start-up movie: its pictures (the logo growing in from black, the end back in black), the
// staged video as the engine's reader gives it back, its chime, and the validator's check of the
// movie list.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/files/kq_file.h"
#include "engine/image/kq_bitmap.h"
#include "engine/sound/kq_videostream.h"
#include "tests/tools/datagen/datagen_fixture.h"
#include "tools/datagen/audio/datagen_effects.h"
#include "tools/datagen/gfx/datagen_movie.h"
#include "tools/datagen/text/datagen_field.h"
#include "tools/datagen/validate/datagen_validate.h"
#include "tools/kq_hostfile.h"

namespace {

class DatagenMovieTest : public DatagenTest {
protected:
    // The check is an EXPECT because gtest's ASSERT macros return without a value, which a
    // function returning a canvas cannot do.
    static tkqcanvas logo()
    {
        datagen_tguifonts fonts;
        std::string error;
        EXPECT_TRUE(datagen_gui_loadfonts(KQ_DATA_DIR, fonts, error)) << error;
        return datagen_movie_logo(fonts);
    }

    // The staged file offered as a memory file under its member name.
    static void offer(const char* member)
    {
        std::string bytes;
        ASSERT_TRUE(kq_hostfile_read(std::string(KQ_DATA_OUT "/stage/") + member, bytes)) << member;
        kq_filememory_directinstall(member, bytes.data(), static_cast<int>(bytes.size()));
    }

    // Renders the keys, in the order given, as the movie list and installs it under the name the
    // validator reads, so a case needs no file on disk.
    static void offerlist(const std::vector<std::pair<std::string, std::string>>& keys)
    {
        datagen_fieldfile list;
        for (const auto& [name, value] : keys) list.add(name, value);
        std::string bytes, error;
        ASSERT_TRUE(list.render(bytes, error)) << error;
        kq_filememory_directinstall(DATAGEN_MOVIES_CFG, bytes.data(), static_cast<int>(bytes.size()));
    }
};

// The highest red, green or blue value in the frame; 0 means that every pixel is black, whatever
// its alpha.
int brightest(const tkqcanvas& frame)
{
    int most = 0;
    for (const tkqcolor& p : frame.pixel) most = std::max({most, int{p.r}, int{p.g}, int{p.b}});
    return most;
}

// Pixels of the frame that the logo's blue "My" inks.
int blueink(const tkqcanvas& frame)
{
    // All three channels must lie within 23 of the palette's blue, so edge pixels blended further
    // towards another colour are not counted.
    return static_cast<int>(std::count_if(frame.pixel.begin(), frame.pixel.end(), [](const tkqcolor& p) {
        return std::abs(p.r - datagen_palette::BLUE.r) < 24 && std::abs(p.g - datagen_palette::BLUE.g) < 24 &&
               std::abs(p.b - datagen_palette::BLUE.b) < 24;
    }));
}

TEST_F(DatagenMovieTest, TheLogoGrowsInFromBlackStaysAndTheMovieEndsInBlack)
{
    const tkqcanvas painted = logo();
    ASSERT_GT(painted.sizex, 0);
    EXPECT_EQ(brightest(datagen_movie_frame(0, painted)), 0);
    EXPECT_EQ(brightest(datagen_movie_frame(DATAGEN_MOVIEFRAMES - 1, painted)), 0);
    // Multiplying before dividing keeps the integer arithmetic from turning 3 / 5 into 0: at 30
    // pictures a second this would be frame 18, 0.6 seconds in, and the next line's frame 45.
    const int growing = blueink(datagen_movie_frame(DATAGEN_MOVIEFPS * 3 / 5, painted));
    const int grown = blueink(datagen_movie_frame(DATAGEN_MOVIEFPS * 3 / 2, painted));
    EXPECT_LT(growing, grown / 2);
    // A floor on the full-size count, so that the equality at two seconds compares a logo that is
    // really there.
    EXPECT_GT(grown, 500);
    EXPECT_EQ(blueink(datagen_movie_frame(DATAGEN_MOVIEFPS * 2, painted)), grown);
}

// The engine's reader gives each picture back as painted, in the video's 16 bits a pixel.
TEST_F(DatagenMovieTest, TheStagedMovieReadsBackAsPainted)
{
    offer(DATAGEN_MOVIE);
    kq_tvideostream* stream = kq_videostream_new();
    ASSERT_EQ(kq_videostream_open(stream, DATAGEN_MOVIE, KQ_VIDEOSTREAM_READ), 1);
    EXPECT_EQ(kq_videostream_getnbframe(stream), DATAGEN_MOVIEFRAMES);
    EXPECT_EQ(kq_videostream_getframepersecond(stream), DATAGEN_MOVIEFPS);
    const tkqcanvas painted = logo();
    for (int k = 0; k < DATAGEN_MOVIEFRAMES; ++k) {
        // Every picture is read in order and must return its own index, though only those at one
        // and two seconds are compared pixel by pixel.
        ASSERT_EQ(kq_videostream_read(stream), k);
        if (k != DATAGEN_MOVIEFPS && k != DATAGEN_MOVIEFPS * 2) continue;
        const tkqcanvas expected = datagen_movie_frame(k, painted);
        kq_tbitmap* frame = kq_videostream_getbitmap(stream);
        ASSERT_EQ(kq_bitmap_getsizex(frame), DATAGEN_MOVIEX);
        ASSERT_EQ(kq_bitmap_getsizey(frame), DATAGEN_MOVIEY);
        // The largest difference of any channel over the whole picture, so a bad frame gives one
        // failure instead of one for each pixel.
        int apart = 0;
        for (int y = 0; y < DATAGEN_MOVIEY; ++y)
            for (int x = 0; x < DATAGEN_MOVIEX; ++x) {
                int32_t a = 0, r = 0, g = 0, b = 0;
                kq_bitmap_getpixel(frame, x, y, &a, &r, &g, &b);
                const tkqcolor p = expected.pixel[static_cast<size_t>(y) * DATAGEN_MOVIEX + x];
                apart = std::max({apart, std::abs(r - p.r), std::abs(g - p.g), std::abs(b - p.b)});
            }
        // Sixteen bits a pixel cannot hold three full 8-bit channels, so exact equality is not
        // expected: a channel cut to five bits, for example, can lose up to 7.
        EXPECT_LE(apart, 8) << "frame " << k;
    }
    // The stream is closed and freed before the memory file it was opened from is uninstalled.
    kq_videostream_close(stream);
    kq_videostream_free(stream);
    kq_filememory_uninstall(DATAGEN_MOVIE);
}

TEST_F(DatagenMovieTest, TheChimeLastsAsLongAsTheMovie)
{
    const std::vector<int16_t> chime = datagen_movie_chime();
    // The length in samples is rate times frames over frames per second, multiplied first so that
    // the division comes last.
    EXPECT_EQ(chime.size(), static_cast<size_t>(DATAGEN_EFFECTRATE * DATAGEN_MOVIEFRAMES / DATAGEN_MOVIEFPS));
    // Compared by magnitude, so a deep negative trough counts as much as a high peak; the peak
    // must pass 16000, a little under half of the 16-bit range.
    const int16_t loudest = *std::max_element(chime.begin(), chime.end(), [](int16_t a, int16_t b) { return std::abs(a) < std::abs(b); });
    EXPECT_GT(std::abs(loudest), 16000);
}

// Each listed movie must read to its end and have its sound beside it; a list naming one that is
// not there, or with fewer names than its count, fails the data build.
TEST_F(DatagenMovieTest, TheValidatorFailsAListedMovieThatDoesNotPlay)
{
    // The real movie and its sound stay installed through all the cases; only the list changes, so
    // each error comes from the list.
    offer(DATAGEN_MOVIE);
    offer(DATAGEN_MOVIESOUND);
    // Each case pairs the list's keys with the exact errors expected, in order; no errors means
    // the list passes. An empty list with a count of 0 is valid, a missing movie is reported for
    // both its video and its sound, and a count of 2 with one name gives a single error.
    const struct {
        std::vector<std::pair<std::string, std::string>> keys;
        std::vector<std::string> errors;
    } cases[] = {
        {{{"MOVIE_COUNT", "1"}, {"Movie1", DATAGEN_MOVIE}, {"Memory1", "0"}}, {}},
        {{{"MOVIE_COUNT", "0"}}, {}},
        {{{"MOVIE_COUNT", "1"}, {"Movie1", "movies/Other.vid"}, {"Memory1", "0"}},
         {"movies/Other.vid: does not open as a video", "movies/Other.vid: its sound movies/Other.snd does not load"}},
        {{{"MOVIE_COUNT", "2"}, {"Movie1", DATAGEN_MOVIE}, {"Memory1", "0"}}, {"config/Movies.cfg: fewer movies than MOVIE_COUNT"}},
    };
    for (const auto& c : cases) {
        offerlist(c.keys);
        std::vector<std::string> errors;
        datagen_movie_validate({}, errors);
        EXPECT_EQ(errors, c.errors) << c.keys.size() << " keys";
        // Removed after each case, so that the next one installs its own list under the same name.
        kq_filememory_uninstall(DATAGEN_MOVIES_CFG);
    }
    kq_filememory_uninstall(DATAGEN_MOVIE);
    kq_filememory_uninstall(DATAGEN_MOVIESOUND);
}

} // namespace
