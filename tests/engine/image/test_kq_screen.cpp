/*
 * Tests the table of screen modes: how entries are added, how a request picks one, and what the
 * size queries and the clear do afterwards. The fixture empties the table and hooks the driver's
 * set-mode callback, so a test sees which index reached the driver without a real mode change.
 * Most tests fill the table, call kq_screen_setmode and compare the recorded index or the queried
 * sizes.
 */
#include "engine/image/kq_screen.h"

#include <string>
#include <vector>

#include "engine/kernel/kq_driver.h"
#include "engine/kernel/kq_plugin.h"
#include "tests/support/kq_test_fixture.h"

namespace {

// Holds the index last passed to the driver; SetUp puts it back to -1, which stands for no call.
int screen_driverindex;
int screen_driversetmode(kq_tgelcontainer*, kq_tplugin*)
{
    screen_driverindex = kq_plugin_callbackgetintparameter(0);
    return 0;
}

struct ScreenMode {
    int x;
    int y;
    int depth;
    const char* name;
};

// A mode table of the test's own: the driver's "wii" mode is taken out and the driver's set-mode
// is replaced by a hook that records the index it is given.
class ScreenTest : public KqModuleTest {
protected:
    void SetUp() override
    {
        // The driver comes first because it brings its own mode and callback, which the next two
        // lines remove and replace.
        usedriver();
        kq_screen_freemode();
        kq_plugin_callbackinsert("kq_driver_screensetmodecb", screen_driversetmode);
        screen_driverindex = -1;
    }

    // Emptying the table first makes position i in the vector index i in the table. This holds as
    // long as the vector has no two equal modes, since those would become one entry.
    static void table(const std::vector<ScreenMode>& modes)
    {
        kq_screen_freemode();
        for (const ScreenMode& m : modes) kq_screen_insertmode(m.x, m.y, m.depth, 0, nullptr, nullptr, m.name);
    }
};

TEST_F(ScreenTest, ModeChoice)
{
    struct Case {
        std::vector<ScreenMode> modes;
        ScreenMode wanted;
        int index;
        int chosen;
    };
    const std::vector<ScreenMode> twodepths = {{640, 480, 16, "wii"}, {640, 480, 32, "wii"}};
    const std::vector<ScreenMode> apart = {{320, 240, 8, "wii"}, {1024, 768, 24, "wii"}};
    // The rows that ask for 0 x 0 x 0 put two modes at the same distance, so depth alone decides:
    // 16 wins over 15, 15 over 32 and 32 over 24, while an 8-bit entry listed first stays ahead of
    // a 16-bit one.
    const Case cases[] = {
        {twodepths, {640, 480, 32, "wii"}, -1, 1},  // exact
        {twodepths, {800, 600, 32, "wii"}, -1, 0},  // equally near: 16 bits before 32
        {apart, {1024, 768, 16, "wii"}, -1, 1},     // distance 0 whatever the depth
        {apart, {640, 480, 16, "WII"}, -1, 0},      // 160000 against 230400, names without case
        {apart, {1024, 768, 24, "pc"}, -1, 0},      // no mode of that name
        {apart, {1024, 768, 24, nullptr}, -1, 1},   // entry 0's name
        {apart, {320, 240, 8, "wii"}, 1, 1},        // an index sets its entry
        {apart, {1024, 768, 24, "wii"}, 2, 1},      // an index outside the table searches
        {apart, {1024, 768, 24, "wii"}, -2, 1},
        {{{640, 480, 15, "w"}, {640, 480, 16, "w"}}, {0, 0, 0, "w"}, -1, 1},
        {{{640, 480, 32, "w"}, {640, 480, 15, "w"}}, {0, 0, 0, "w"}, -1, 1},
        {{{640, 480, 24, "w"}, {640, 480, 32, "w"}}, {0, 0, 0, "w"}, -1, 1},
        {{{640, 480, 16, "w"}, {640, 480, 15, "w"}}, {0, 0, 0, "w"}, -1, 0},
        {{{640, 480, 8, "w"}, {640, 480, 16, "w"}}, {0, 0, 0, "w"}, -1, 0},
        {{{640, 480, 24, "a"}, {640, 480, 24, "b"}}, {640, 480, 24, "B"}, -1, 1},
    };
    for (const Case& c : cases) {
        table(c.modes);
        kq_screen_setmode(c.wanted.x, c.wanted.y, c.wanted.depth, c.index, c.wanted.name);
        const ScreenMode& chosen = c.modes[static_cast<size_t>(c.chosen)];
        std::string label = std::to_string(c.wanted.x) + "x" + std::to_string(c.wanted.y) + "x" +
                            std::to_string(c.wanted.depth) + " index " + std::to_string(c.index);
        // The index must both reach the driver and be recorded in the screen base.
        EXPECT_EQ(screen_driverindex, c.chosen) << label;
        EXPECT_EQ(ptr_tscreenbase->currentmodeindex, c.chosen) << label;
        EXPECT_EQ(kq_screen_getsizex(), chosen.x) << label;
        EXPECT_EQ(kq_screen_getsizey(), chosen.y) << label;
        EXPECT_EQ(kq_screen_getbitpixel(), chosen.depth) << label;
    }
}

// The distance is computed in wrapping 32-bit arithmetic: a request far enough away wraps below
// the distance of a nearer mode.
TEST_F(ScreenTest, DistanceWrapsAt32Bits)
{
    table({{0, 0, 16, "w"}, {40000, 0, 16, "w"}});
    // Against entry 0 the square is 2147488281, which wraps to -2147479015. Entry 1 is only 6341
    // away, giving 40208281, yet the negative number is smaller and entry 0 wins.
    kq_screen_setmode(46341, 0, 16, -1, "w"); // 46341 squared passes 2^31
    EXPECT_EQ(kq_screen_getsizex(), 0);
}

TEST_F(ScreenTest, SameModeTwiceIsOneEntry)
{
    int buffer[2];
    kq_screen_insertmode(640, 480, 16, 3, &buffer[0], &buffer[1], "wii");
    // Differs from the first only in the case of the name and adds nothing; the swapped buffers of
    // the next call do make a new entry.
    kq_screen_insertmode(640, 480, 16, 3, &buffer[0], &buffer[1], "WII");
    kq_screen_insertmode(640, 480, 16, 3, &buffer[1], &buffer[0], "wii");
    ASSERT_EQ(kq_screen_getnbmode(), 2);
    EXPECT_EQ(kq_screen_getmodebuffer1(1), &buffer[1]);
    EXPECT_EQ(kq_screen_getmodebuffer2(1), &buffer[0]);
    EXPECT_STREQ(kq_screen_getmodedrivername(0), "wii");
    // The indexes just below and just past the two entries: numbers come back as 0 and pointers as
    // null.
    for (int n : {-1, 2}) {
        EXPECT_EQ(kq_screen_getmodesizex(n), 0);
        EXPECT_EQ(kq_screen_getmodesizey(n), 0);
        EXPECT_EQ(kq_screen_getmodebitpixel(n), 0);
        EXPECT_EQ(kq_screen_getmodebuffer1(n), nullptr);
        EXPECT_EQ(kq_screen_getmodebuffer2(n), nullptr);
        EXPECT_EQ(kq_screen_getmodedrivername(n), nullptr);
    }
}

TEST_F(ScreenTest, QueriesReadTheModeCopiedWhenItWasSet)
{
    table({{320, 200, 16, "w"}});
    kq_screen_setmode(320, 200, 16, -1, "");
    // Changes the table entry without setting the mode. The queries keep answering 320 until index
    // 0 is set again, which copies the new 999.
    ptr_tscreenbase->mode[0].sizex = 999;
    EXPECT_EQ(kq_screen_getsizex(), 320);
    EXPECT_EQ(kq_screen_getsize(), 320 * 200 * 2);
    kq_screen_setmode(320, 200, 16, 0, "");
    EXPECT_EQ(kq_screen_getsizex(), 999);
}

TEST_F(ScreenTest, EmptyTableSetsNothing)
{
    kq_screen_setmode(640, 480, 16, -1, "");
    EXPECT_EQ(screen_driverindex, -1);
}

TEST_F(ScreenTest, ClearBlacksTheBufferOfTheCurrentSize)
{
    table({{4, 2, 16, "w"}});
    kq_screen_setmode(4, 2, 16, -1, "");
    // The mode has 4 x 2 = 8 pixels, and the ninth shows whether the clear runs past the end.
    uint16_t pixels[9];
    std::fill(std::begin(pixels), std::end(pixels), 0xFFFF);
    kq_screen_setbuffer(pixels);
    kq_screen_clear();
    for (int i = 0; i < 8; ++i) EXPECT_EQ(pixels[i], 0) << i;
    EXPECT_EQ(pixels[8], 0xFFFF);
    // The array lives on the stack, so the screen must let go of it before the test returns.
    kq_screen_setbuffer(nullptr);
}

} // namespace
