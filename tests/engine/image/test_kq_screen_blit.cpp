#include <string>
#include <vector>

#include "engine/image/kq_drawmode.h"
#include "platform/vi.h"
#include "tests/engine/image/kq_screen_fixture.h"
#include "tests/support/kq_png.h"
#include "tests/support/kq_tempdir.h"

namespace {

class ScreenBlitTest : public KqScreenTest {
protected:
    void SetUp() override
    {
        KqScreenTest::SetUp();
        usescreen(32, 24);
    }

    // A 16-bit picture of sizex by 1 whose pixels store the values first, first + 1, ...
    static kq_tbitmap* ramp(int sizex, uint16_t first = 1)
    {
        std::vector<uint8_t> bytes;
        for (int x = 0; x < sizex; ++x) {
            bytes.push_back(static_cast<uint8_t>(first + x));
            bytes.push_back(static_cast<uint8_t>((first + x) >> 8));
        }
        return picturewith(sizex, 1, 16, bytes);
    }

    // The stored values of screen row y from column x on.
    static std::vector<uint16_t> row(int y, int x, int count)
    {
        std::vector<uint16_t> values;
        for (int i = 0; i < count; ++i) values.push_back(pixel(x + i, y));
        return values;
    }

    static int changed()
    {
        int count = 0;
        for (uint16_t p : pixels()) count += p != 0;
        return count;
    }
};

TEST_F(ScreenBlitTest, APackedPictureIsUnpackedByTheFirstBlitAndItsBytesCopied)
{
    const std::vector<uint8_t> plain = mixedbytes(32 * 24 * 2);
    kq_tbitmap* picture = picturewith(32, 24, 16, plain);
    kq_bitmap_crunch(picture, 1);
    ASSERT_EQ(picture->crunch, 1);
    ASSERT_LT(picture->size, static_cast<int>(plain.size()));
    kq_screen_drawbitmap(0, 0, picture, KQ_DRAW_FLAT, 255, 255, 255, 255);
    EXPECT_EQ(picture->crunch, 0);
    EXPECT_EQ(bytesof(picture), plain);
    const auto* screen = reinterpret_cast<const uint8_t*>(kq_screen_getbuffer());
    EXPECT_EQ(std::vector<uint8_t>(screen, screen + plain.size()), plain);
    kq_bitmap_free(picture);
}

// Mode 0 draws an 8-bit pixel as its entry's RGB565 copy, whatever the entry's alpha; the binary
// modes draw only entries of alpha 128 or more.
TEST_F(ScreenBlitTest, EightBitPicturesDrawTheirPaletteEntries)
{
    kq_tbitmap* picture = picturewith(2, 1, 8, {0, 1});
    kq_bitmap_setpalette(picture, 0, 100, 200, 100, 50);
    kq_bitmap_setpalette(picture, 1, 200, 100, 60, 30);
    kq_screen_drawbitmap(0, 0, picture, KQ_DRAW_FLAT, 255, 255, 255, 255);
    EXPECT_EQ(row(0, 0, 2), (std::vector<uint16_t>{rgb565(200, 100, 50), rgb565(100, 60, 30)}));
    for (int mode : {static_cast<int>(KQ_DRAW_FLATBINARY), static_cast<int>(KQ_DRAW_GOURBINARY)}) {
        fill(0);
        kq_screen_drawbitmap(0, 0, picture, mode, 255, 255, 255, 255);
        EXPECT_EQ(row(0, 0, 2), (std::vector<uint16_t>{0, rgb565(100, 60, 30)})) << mode;
    }
    kq_bitmap_free(picture);
}

// Green 8 over black: a weight of 128 gives 4 and a weight of 127 would give 3, which is stored
// as 0. 16- and 24-bit pictures weigh by the alpha factor alone, 8- and 32-bit ones by their alpha
// times the factor; the zoom takes a factor of 255 as it is.
TEST_F(ScreenBlitTest, AlphaModesWeighByDepth)
{
    struct Case {
        int bits;
        std::vector<uint8_t> bytes;
        int mode, fa;
        int block, zoom; // green drawn
    };
    const Case cases[] = {
        {24, {0, 8, 0}, KQ_DRAW_FLATALPHA, 128, 4, 4},
        {16, {0x40, 0x00}, KQ_DRAW_FLATALPHA, 128, 4, 4},
        {24, {0, 8, 0}, KQ_DRAW_GOURALPHA, 128, 4, 0},
        {32, {128, 0, 8, 0}, KQ_DRAW_FLATALPHA, 255, 4, 0},
        {32, {255, 0, 8, 0}, KQ_DRAW_FLATALPHA, 128, 0, 0},
        {32, {0, 0, 252, 0}, KQ_DRAW_FLATALPHA, 255, 0, 0},
        {32, {0, 0, 252, 0}, KQ_DRAW_GOURALPHA, 255, 0, 0},
    };
    for (const Case& c : cases) {
        kq_tbitmap* picture = picturewith(1, 1, c.bits, c.bytes);
        fill(0);
        kq_screen_drawbitmap(0, 0, picture, c.mode, c.fa, 255, 255, 255);
        kq_screen_drawbitmapzoom(0, 1, 1, 1, 0, 0, 1, 1, picture, c.mode, c.fa, 255, 255, 255);
        EXPECT_EQ(colourat(0, 0), (KqRgb{0, c.block, 0})) << c.bits << " bits, mode " << c.mode << ", factor " << c.fa;
        EXPECT_EQ(colourat(0, 1), (KqRgb{0, c.zoom, 0})) << "zoom, " << c.bits << " bits, mode " << c.mode;
        kq_bitmap_free(picture);
    }
}

// The zoom takes its factors as given: 255 scales red 200 to 199 (stored 192), where the block
// blit counts 255 as 256.
TEST_F(ScreenBlitTest, ZoomFactorsAreNotIncreased)
{
    kq_tbitmap* picture = picturewith(1, 1, 24, {200, 0, 0});
    kq_screen_drawbitmapblock(0, 0, 0, 0, 1, 1, picture, KQ_DRAW_GOUR, 255, 255, 255, 255);
    kq_screen_drawbitmapzoom(1, 0, 1, 1, 0, 0, 1, 1, picture, KQ_DRAW_GOUR, 255, 255, 255, 255);
    kq_screen_drawbitmapzoom(2, 0, 1, 1, 0, 0, 1, 1, picture, KQ_DRAW_GOUR, 255, 1000, 255, 255);
    kq_screen_drawbitmapzoom(3, 0, 1, 1, 0, 0, 1, 1, picture, KQ_DRAW_GOUR, 255, -3, 255, 255);
    EXPECT_EQ(colourat(0, 0)[0], 200);
    EXPECT_EQ(colourat(1, 0)[0], 192);
    EXPECT_EQ(colourat(2, 0)[0], 192);
    EXPECT_EQ(colourat(3, 0)[0], 0);
    kq_bitmap_free(picture);
}

TEST_F(ScreenBlitTest, BlockSourceAndDestinationEdges)
{
    kq_tbitmap* picture = ramp(8);
    struct Case {
        int x, sx, sw;
        std::vector<uint16_t> columns; // screen columns 0..9 of row 0
    };
    const Case cases[] = {
        {0, 8, 8, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},     // source x at the picture's width
        {0, -10, 5, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},   // source wholly left of the picture
        {-5, 0, 8, {6, 7, 8, 0, 0, 0, 0, 0, 0, 0}},    // the first five columns are off the screen
        {3, -2, 8, {0, 0, 0, 0, 0, 1, 2, 3, 4, 5}},    // a source origin left of the picture
        {2, 6, 8, {0, 0, 7, 8, 0, 0, 0, 0, 0, 0}},     // cut at the picture's right edge
        {INT32_MIN, INT32_MAX, INT32_MAX, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        fill(0);
        kq_screen_drawbitmapblock(c.x, 0, c.sx, 0, c.sw, 1, picture, KQ_DRAW_FLAT, 255, 255, 255, 255);
        EXPECT_EQ(row(0, 0, 10), c.columns) << "at " << c.x << " from " << c.sx;
        EXPECT_EQ(row(1, 0, 10), std::vector<uint16_t>(10, 0));
    }
    kq_bitmap_free(picture);
}

TEST_F(ScreenBlitTest, PicturesAreCutExactlyAtEachScreenEdge)
{
    kq_tbitmap* white = picturewith(4, 4, 32, std::vector<uint8_t>(64, 255));
    for (auto [x, y, drawn] : std::vector<std::array<int, 3>>{
             {-2, -2, 4}, {30, -2, 4}, {-2, 22, 4}, {30, 22, 4}, {-4, 0, 0}, {32, 0, 0}, {0, 24, 0}, {29, 21, 9}}) {
        for (int mode : {static_cast<int>(KQ_DRAW_FLAT), static_cast<int>(KQ_DRAW_FLATALPHA)}) {
            fill(0);
            kq_screen_drawbitmap(x, y, white, mode, 255, 255, 255, 255);
            EXPECT_EQ(changed(), drawn) << "block at " << x << "," << y << ", mode " << mode;
            fill(0);
            kq_screen_drawbitmapzoom(x, y, 4, 4, 0, 0, 2, 2, white, mode, 255, 255, 255, 255);
            EXPECT_EQ(changed(), drawn) << "zoom at " << x << "," << y << ", mode " << mode;
        }
    }
    kq_bitmap_free(white);
}

TEST_F(ScreenBlitTest, ZoomRepeatsOrSkipsSourceColumns)
{
    kq_tbitmap* picture = ramp(10);
    kq_screen_drawbitmapzoom(0, 0, 20, 1, 0, 0, 10, 1, picture, KQ_DRAW_FLAT, 255, 255, 255, 255);
    EXPECT_EQ(row(0, 0, 21),
              (std::vector<uint16_t>{1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 0}));
    kq_screen_drawbitmapzoom(0, 1, 5, 1, 0, 0, 10, 1, picture, KQ_DRAW_FLAT, 255, 255, 255, 255);
    EXPECT_EQ(row(1, 0, 6), (std::vector<uint16_t>{1, 3, 5, 7, 9, 0}));
    // Four columns left of the screen take two source columns with them.
    kq_screen_drawbitmapzoom(-4, 2, 20, 1, 0, 0, 10, 1, picture, KQ_DRAW_FLAT, 255, 255, 255, 255);
    EXPECT_EQ(row(2, 0, 17), (std::vector<uint16_t>{3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 0}));
    // A source starting two columns left of the picture moves the drawing right by four.
    kq_screen_drawbitmapzoom(0, 3, 20, 1, -2, 0, 10, 1, picture, KQ_DRAW_FLAT, 255, 255, 255, 255);
    EXPECT_EQ(row(3, 0, 21),
              (std::vector<uint16_t>{0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 0}));
    fill(0);
    for (auto [w, sw] : std::vector<std::pair<int, int>>{{0, 10}, {20, 0}, {-1, 10}})
        kq_screen_drawbitmapzoom(0, 0, w, 1, 0, 0, sw, 1, picture, KQ_DRAW_FLAT, 255, 255, 255, 255);
    kq_screen_drawbitmapzoom(0, 0, 20, 1, 10, 0, 10, 1, picture, KQ_DRAW_FLAT, 255, 255, 255, 255);
    EXPECT_EQ(changed(), 0);
    kq_bitmap_free(picture);
}

// Screen pixels outside the screen read as black; the picture's write mask keeps the channels it
// excludes.
TEST_F(ScreenBlitTest, CaptureFillsTheWholePicture)
{
    setpixel(0, 0, rgb565(248, 0, 0));
    setpixel(1, 0, rgb565(0, 252, 0));
    setpixel(0, 1, rgb565(0, 0, 248));
    setpixel(1, 1, 0xFFFF);
    kq_tbitmap* picture = picturewith(4, 4, 16, std::vector<uint8_t>(32, 0x5A));
    kq_screen_capturebitmap(-2, -2, picture);
    std::vector<uint8_t> expected(32, 0);
    for (auto [x, y, value] : std::vector<std::array<int, 3>>{
             {2, 2, rgb565(248, 0, 0)}, {3, 2, rgb565(0, 252, 0)}, {2, 3, rgb565(0, 0, 248)}, {3, 3, 0xFFFF}})
        kq_le_set16(&expected[static_cast<size_t>(2 * (4 * y + x))], static_cast<uint16_t>(value));
    EXPECT_EQ(bytesof(picture), expected);
    kq_bitmap_free(picture);

    picture = picturewith(1, 1, 32, {9, 9, 9, 9});
    kq_bitmap_setglobalflag(KQ_BITMAP_ALLCHANNELS & ~2u);
    kq_screen_capturebitmap(1, 1, picture);
    kq_bitmap_setglobalflag(KQ_BITMAP_ALLCHANNELS);
    EXPECT_EQ(bytesof(picture), (std::vector<uint8_t>{255, 9, 252, 248}));
    kq_bitmap_free(picture);
}

// The game's start-up asks for 1024 x 768 at 16 bits and gets the console's one mode, the whole
// television frame; a picture of that size drawn at the origin is the whole presented frame.
class ScreenFrameTest : public KqModuleTest {
protected:
    KqTempDir folder;

    void SetUp() override
    {
        usedriver();
        kq_bitmap_install();
    }
};

TEST_F(ScreenFrameTest, AFullScreenPictureIsTheWholePresentedFrame)
{
    kq_screen::setmode(1024, 768, 16, -1, "");
    const int sizex = kq_screen::getsizex();
    const int sizey = kq_screen::getsizey();
    EXPECT_EQ(sizex, 640);
    EXPECT_EQ(sizey, 480);
    kq_bitmap* wrapper = kq_bitmap::create("full", sizex, sizey, 24);
    ASSERT_NE(wrapper, nullptr);
    kq_tbitmap* picture = wrapper->getbaseclass();
    auto colour = [](int x, int y) { return std::array<int, 3>{x & 0xFF, y & 0xFF, (x >> 8) * 64 + (y >> 8) * 16 + 8}; };
    for (int y = 0; y < sizey; ++y)
        for (int x = 0; x < sizex; ++x) {
            uint8_t* p = picture->picture + 3 * (y * sizex + x);
            const auto c = colour(x, y);
            p[0] = static_cast<uint8_t>(c[0]);
            p[1] = static_cast<uint8_t>(c[1]);
            p[2] = static_cast<uint8_t>(c[2]);
        }
    kq_screen::drawbitmap(0, 0, wrapper, KQ_DRAW_FLAT, 255, 255, 255, 255);
    kq_screen::flush();
    const std::string path = folder.path() + "/frame.png";
    ASSERT_TRUE(VIHostWriteFrame(path.c_str()));
    const KqPicture frame = kq_readpng(path);
    ASSERT_EQ(frame.width, static_cast<uint32_t>(sizex));
    ASSERT_EQ(frame.height, static_cast<uint32_t>(sizey));
    int wrong = 0;
    for (int y = 0; y < sizey; ++y)
        for (int x = 0; x < sizex; ++x) {
            const auto c = colour(x, y);
            const uint8_t* p = frame.at(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
            if ((p[0] != (c[0] & 0xF8) || p[1] != (c[1] & 0xFC) || p[2] != (c[2] & 0xF8)) && wrong++ < 5)
                ADD_FAILURE() << "at " << x << "," << y;
        }
    EXPECT_EQ(wrong, 0);
    wrapper->free();
}

} // namespace
