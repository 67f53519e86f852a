/*
 * Tests how pictures are drawn onto a 16-bit screen: plain copies, blending modes, binary alpha,
 * clipping and packed pictures. The fixture sets up a tiny screen whose buffer the tests read
 * directly. A typical test fills that buffer with a known colour, builds a picture from raw bytes,
 * draws it and compares stored pixels. Since the blending modes read what is already on the
 * screen, the fill has to come before each draw.
 */
#include <cstring>
#include <vector>

#include "engine/core/kq_mem.h"
#include "engine/image/kq_screen.h"
#include "tests/engine/image/kq_bitmap_fixture.h"

namespace {

constexpr int SCREENX = 8;
constexpr int SCREENY = 4;

// Expected colours go through the engine's own conversion, so they lose the same low bits as drawn
// ones: red 100 is stored as 96.
uint16_t rgb565(int r, int g, int b) { return static_cast<uint16_t>(kq_bitmap_pixelconvert24to16(r, g, b)); }

// An 8 x 4 screen of the test's own, every pixel one colour to start with.
class ScreenBlitModeTest : public KqBitmapTest {
protected:
    void SetUp() override
    {
        KqBitmapTest::SetUp();
        // With the table emptied, the test mode is entry 0, the index used to set it below.
        kq_screen_freemode();
        kq_screen_insertmode(SCREENX, SCREENY, 16, 0, nullptr, nullptr, "test");
        use([] { kq_screen_setmode(SCREENX, SCREENY, 16, 0, "test"); },
            [] {
                // The buffer is released and its pointer cleared together, so that no later code
                // finds the freed memory.
                kq_mem::dealloc(kq_screen_getbuffer());
                kq_screen_setbuffer(nullptr);
            });
        // A fatal failure in SetUp keeps the test body from running, so fill and at never work on
        // a null buffer.
        ASSERT_NE(kq_screen_getbuffer(), nullptr);
    }

    static void fill(uint16_t colour)
    {
        for (int i = 0; i < SCREENX * SCREENY; ++i) kq_screen_getbuffer()[i] = colour;
    }

    // Rows follow each other without padding, and the coordinates are not checked, so they must
    // lie within 8 x 4.
    static uint16_t at(int x, int y) { return kq_screen_getbuffer()[y * SCREENX + x]; }

    // A 1 x 1 picture of that depth holding the bytes.
    static kq_tbitmap* dot(int bits, const std::vector<uint8_t>& bytes) { return picturewith(1, 1, bits, bytes); }
};

TEST_F(ScreenBlitModeTest, SixteenBitPicturesInModeZeroAreCopiedByteForByte)
{
    fill(0);
    const std::vector<uint8_t> bytes = {0x07, 0x00, 0xFF, 0xFF, 0x21, 0x84};
    kq_tbitmap* picture = picturewith(3, 1, 16, bytes);
    kq_screen_drawbitmap(2, 1, picture, 0, 255, 255, 255, 255);
    // The picture covers columns 2 to 4 of row 1; the two checks that follow look at the
    // neighbours on either side.
    EXPECT_EQ(std::memcmp(&kq_screen_getbuffer()[1 * SCREENX + 2], bytes.data(), bytes.size()), 0);
    EXPECT_EQ(at(1, 1), 0);
    EXPECT_EQ(at(5, 1), 0);
    kq_bitmap_free(picture);
}

// The draw modes over a screen of red 100, green 200, blue 40 (stored as 96, 200, 40).
TEST_F(ScreenBlitModeTest, ModesCombineThePictureWithTheScreen)
{
    struct Case {
        int bits;
        // A 24-bit pixel starts with red, a 32-bit one with alpha and then red.
        std::vector<uint8_t> pixel;
        int mode;
        int fa, fr;
        uint16_t expected;
    };
    const uint16_t screen = rgb565(100, 200, 40);
    // Worked from the stored screen: 192 is three quarters of 256, so 200 becomes 150; adding
    // gives 200 + 96 = 296, held at 255; subtracting gives 96 - 200, held at 0. A black pixel at
    // factor 128 leaves half the screen, 48, 100 and 20.
    const Case cases[] = {
        {24, {200, 0, 0}, 1, 255, 255, rgb565(200, 0, 0)},   // factor 255 keeps 200
        {24, {200, 0, 0}, 1, 255, 192, rgb565(150, 0, 0)},   // three quarters
        {24, {200, 0, 0}, 2, 255, 255, rgb565(255, 200, 40)}, // added, saturated
        {24, {200, 0, 0}, 4, 255, 255, rgb565(0, 200, 40)},  // subtracted, floored
        {24, {0, 0, 0}, 8, 128, 255, rgb565(48, 100, 20)},   // no alpha: the factor halves
        {32, {0, 200, 0, 0}, 8, 255, 255, screen},           // alpha 0 keeps the screen
        {32, {0, 200, 0, 0}, 9, 255, 255, screen},
        {32, {100, 200, 0, 0}, 6, 255, 255, screen},         // binary: alpha below 128
        {32, {200, 200, 0, 0}, 7, 255, 255, rgb565(200, 0, 0)},
        {24, {200, 0, 0}, 10, 255, 255, screen},             // no such mode
    };
    for (const Case& c : cases) {
        fill(screen);
        kq_tbitmap* picture = dot(c.bits, c.pixel);
        kq_screen_drawbitmap(0, 0, picture, c.mode, c.fa, c.fr, 255, 255);
        EXPECT_EQ(at(0, 0), c.expected) << "mode " << c.mode << " depth " << c.bits;
        kq_bitmap_free(picture);
    }
}

TEST_F(ScreenBlitModeTest, PaletteAlphaDecidesTheBinaryModes)
{
    const uint16_t screen = rgb565(8, 8, 8);
    struct Case {
        int alpha, red;
        uint16_t expected;
    };
    // The two alphas lie on either side of 128: 100 leaves the screen as it was and 200 draws the
    // entry's red.
    const Case cases[] = {{100, 200, screen}, {200, 100, rgb565(100, 0, 0)}};
    for (const Case& c : cases) {
        for (int mode : {6, 7}) {
            fill(screen);
            // The pixel holds only the palette index 5, so its alpha and colour come from the
            // entry set on the next line.
            kq_tbitmap* picture = dot(8, {5});
            kq_bitmap_setpalette(picture, 5, c.alpha, c.red, 0, 0);
            kq_screen_drawbitmap(0, 0, picture, mode, 255, 255, 255, 255);
            EXPECT_EQ(at(0, 0), c.expected) << "alpha " << c.alpha << " mode " << mode;
            kq_bitmap_free(picture);
        }
    }
}

// Only what lies on the screen and in the picture is drawn.
TEST_F(ScreenBlitModeTest, BlocksAreCutToTheScreenAndThePicture)
{
    std::vector<uint8_t> bytes;
    // Column x stores x + 1, low byte first, so no picture pixel is 0 and a 0 on the screen means
    // nothing was drawn.
    for (int x = 0; x < 10; ++x) bytes.insert(bytes.end(), {static_cast<uint8_t>(x + 1), 0});
    kq_tbitmap* picture = picturewith(10, 1, 16, bytes);
    fill(0);
    kq_screen_drawbitmap(-5, 0, picture, 0, 255, 255, 255, 255);
    // With five columns off the screen, column 0 shows picture column 5, whose value is 6, and
    // column 4 shows the last one, 10.
    for (int x = 0; x < 5; ++x) EXPECT_EQ(at(x, 0), x + 6) << x;
    EXPECT_EQ(at(5, 0), 0);
    fill(0);
    // Three blocks that must draw nothing: one starting just past the last column, one covering
    // source columns -4 to -2, and one lying in the row above the screen.
    kq_screen_drawbitmapblock(0, 0, 10, 0, 3, 1, picture, 0, 255, 255, 255, 255);
    kq_screen_drawbitmapblock(0, 0, -4, 0, 3, 1, picture, 0, 255, 255, 255, 255);
    kq_screen_drawbitmapblock(0, -1, 0, 0, 3, 1, picture, 0, 255, 255, 255, 255);
    for (int i = 0; i < SCREENX * SCREENY; ++i) EXPECT_EQ(kq_screen_getbuffer()[i], 0) << i;
    // The block covers source columns -2 to 1. Only 0 and 1 exist, and they keep their places
    // within the block, landing on screen columns 2 and 3.
    kq_screen_drawbitmapblock(0, 0, -2, 0, 4, 1, picture, 0, 255, 255, 255, 255);
    EXPECT_EQ(at(1, 0), 0);
    EXPECT_EQ(at(2, 0), 1) << "a negative source moves the drawing right";
    EXPECT_EQ(at(3, 0), 2);
    EXPECT_EQ(at(4, 0), 0);
    kq_bitmap_free(picture);
}

TEST_F(ScreenBlitModeTest, APackedPictureIsUnpackedForGood)
{
    kq_tbitmap* picture = picturewith(8, 4, 16, std::vector<uint8_t>(64, 0x42));
    kq_bitmap_crunch(picture, 1);
    ASSERT_NE(kq_bitmap_getcrunch(picture), 0);
    fill(0);
    kq_screen_drawbitmap(0, 0, picture, 0, 255, 255, 255, 255);
    EXPECT_EQ(kq_bitmap_getcrunch(picture), 0);
    // Drawing changes the picture itself: its size is again the full 8 x 4 x 2 = 64 bytes.
    EXPECT_EQ(picture->size, 64);
    EXPECT_EQ(at(7, 3), 0x4242);
    kq_bitmap_free(picture);
}

} // namespace
