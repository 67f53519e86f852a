#include <cstdio>
#include <vector>

#include "platform/dvd.h"
#include "tests/driver/kq_systemscreen_fixture.h"
#include "tests/support/kq_tempdir.h"

namespace {

struct tscreen {
    int error;
    int milliseconds;
    int voicestate;
};
std::vector<tscreen> disc_screens;
int disc_clears;
int disc_clearedat;

// The host's disc-error screen: it notes what it is shown and presents a frame.
void disc_screen(int error)
{
    disc_screens.push_back({error, systemscreen_milliseconds(), kq_lowdriver_soundgetstate(0)});
    kq_driver_screenflush2d();
}

void disc_clear()
{
    ++disc_clears;
    disc_clearedat = static_cast<int>(disc_screens.size());
}

class DiscErrorTest : public SystemScreenTest {
protected:
    void SetUp() override
    {
        SystemScreenTest::SetUp();
        disc_screens.clear();
        disc_clears = 0;
        kq_driver_extsetvoid(59, reinterpret_cast<void*>(disc_screen));
        kq_driver_extsetvoid(58, reinterpret_cast<void*>(disc_clear));
    }

    static void fileoperation() { kq_driver_fileopen("none", 1, nullptr); }

    static int count(int error)
    {
        int n = 0;
        for (const tscreen& screen : disc_screens) n += screen.error == error;
        return n;
    }
};

// The disc is missing, then put back: the screen with 4 each loop, then with 2 for eight seconds,
// then the clear-error callback; the game's sound waits meanwhile, and the frame timer is left
// as it was.
TEST_F(DiscErrorTest, AMissingDiscPutBackShowsTheReturnScreenForEightSeconds)
{
    for (bool timer : {true, false}) {
        disc_screens.clear();
        disc_clears = 0;
        if (!timer) kq_driver_resettimer();
        WPADControlMotor(0, 1);
        DVDHostSetDriveStatus(DVD_STATE_NO_DISK, 20);
        fileoperation();
        ASSERT_EQ(disc_screens.size(), 20u + count(2)) << "twenty polls without the disc";
        for (int i = 0; i < 20; ++i) EXPECT_EQ(disc_screens[i].error, 4) << i;
        const int back = disc_screens[20].milliseconds;
        const int last = disc_screens.back().milliseconds;
        EXPECT_GE(last - back, 8000 - 34);
        EXPECT_LT(last - back, 8000) << "no screen once eight seconds are counted";
        for (const tscreen& screen : disc_screens) EXPECT_EQ(screen.voicestate, 2);
        EXPECT_FALSE(PADHostGetState().motor[0]);
        EXPECT_EQ(disc_clears, 1);
        EXPECT_EQ(disc_clearedat, static_cast<int>(disc_screens.size()));
        EXPECT_EQ(kq_lowdriver_soundgetstate(voice), 1);
        EXPECT_EQ(g.timerenabled, timer ? 1 : 0);
        EXPECT_EQ(g.dvderrorprocessed, 0);
    }
}

// A wrong disc or a retry ends without the return screen; so do the faults the debug mode
// injects once the screen takes them away. A drive that works shows nothing.
TEST_F(DiscErrorTest, OtherErrorsEndWithoutTheReturnScreen)
{
    struct Case {
        int debugmode;
        int error;
    };
    for (const Case& c : {Case{3, 6}, Case{4, 11}}) {
        disc_screens.clear();
        disc_clears = 0;
        kq_driver_extsetint(86, c.debugmode);
        kq_driver_extsetvoid(59, reinterpret_cast<void*>(+[](int error) {
                                 disc_screen(error);
                                 if (disc_screens.size() == 5) kq_driver_extsetint(86, 0);
                             }));
        fileoperation();
        EXPECT_EQ(count(c.error), 5);
        EXPECT_EQ(disc_screens.size(), 5u);
        EXPECT_EQ(disc_clears, 1);
    }
    disc_screens.clear();
    disc_clears = 0;
    fileoperation();
    EXPECT_TRUE(disc_screens.empty());
    EXPECT_EQ(disc_clears, 0);
}

// Nobody puts the disc back in a headless run: the screen ends after its patience, as if the
// player had.
TEST_F(DiscErrorTest, WithoutAnAnswerTheScreenEndsAfterItsPatience)
{
    kq_driver_extsetint(86, 2);
    fileoperation();
    EXPECT_EQ(count(4), KQ_LOWDRIVER_PATIENCE);
    EXPECT_GT(count(2), 0);
    EXPECT_EQ(disc_clears, 1);
}

void disc_fatalscreen(int error)
{
    std::fprintf(stderr, "screen %d remotes %s\n", error,
                 ptr_tlowdriverglobal->flag & KQ_LOWDRIVER_FLAG_REMOTESUSPENDED ? "suspended" : "read");
}

// A fatal drive, or a transfer that fails, keeps the screen for good: the program ends.
TEST_F(DiscErrorTest, FatalErrorsEndTheProgramOnTheScreen)
{
    KqTempDir disc;
    disc.write("data.bin", "0123");
    DVDHostSetRoot(disc.path().c_str());
    kq_driver_extsetvoid(59, reinterpret_cast<void*>(disc_fatalscreen));
    EXPECT_EXIT(
        {
            DVDHostSetDriveStatus(DVD_STATE_FATAL_ERROR);
            fileoperation();
        },
        testing::ExitedWithCode(1), "screen -1 remotes suspended");
    EXPECT_EXIT(
        {
            kq_driver_extsetint(86, 1);
            fileoperation();
        },
        testing::ExitedWithCode(1), "screen -1 remotes suspended");
    EXPECT_EXIT(
        {
            char buffer[4];
            void* file = kq_driver_fileopen("data.bin", 1, nullptr);
            DVDHostFailNextRead();
            kq_driver_fileread(file, buffer, 4);
        },
        testing::ExitedWithCode(1), "screen -1 remotes read");
}

} // namespace
