// The program started as a user starts it, on a disc folder that holds no usable data pack: missing,
// reached through a symbolic link (which the disc follows none of), past 2 GiB, cut short, or a
// pack of other files whose tables the game does not find. It ends at once with a
// failure status and one line naming the folder, the file and what is wrong with it, whether it was
// asked to run headless or started where no display is (with one, a window's run shows the line in
// a message box too: tests/platform/host/run_xvfb.sh).
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "game/PVApplication.h"
#include "game/PVException.h"
#include "game/PVLinkedBlobs.h"
#include "game/PVMain.h"
#include "platform/dvd.h"
#include "platform/nand.h"
#include "platform/vi.h"
#include "tests/support/kq_printed.h"
#include "tests/support/kq_siblingprogram.h"
#include "tests/support/kq_tempdir.h"

namespace {

constexpr size_t NODATA_TRUNCATEDSIZE = 1 << 20;
constexpr char NODATA_HEADLESSLINE[] = "velmora: headless run (";

struct NoDataRun {
    int status = -1;
    std::string errors; // what the program wrote to its error output
};

// How a run is made headless: asked to be, or started where no display is.
constexpr const char* NODATA_HEADLESSWAYS[] = {"KQ_HEADLESS=1", "env -u DISPLAY -u WAYLAND_DISPLAY -u KQ_HEADLESS"};

// Runs the program headless on the disc folder, with a flash folder of its own.
NoDataRun nodata_run(const std::string& disc, const char* headless)
{
    KqTempDir flash;
    const std::string command = std::string(headless) + " KQ_DISC='" + disc + "' KQ_FLASH='" + flash.path() + "' " +
                                kq_programcommand(std::string("'") + KQ_PROGRAM + "'") + " 2>&1 >/dev/null </dev/null";
    NoDataRun run;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        // The line every headless run starts with is not part of the report.
        while (std::fgets(buffer, sizeof buffer, pipe))
            if (std::strncmp(buffer, NODATA_HEADLESSLINE, std::strlen(NODATA_HEADLESSLINE)) != 0) run.errors += buffer;
        const int status = pclose(pipe);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return run;
}

constexpr char NODATA_REFUSED[] = "Pelvora.dat is refused: a symbolic link, a special file or a file past 2 GiB "
                                  "(the disc reads plain files of up to 2 GiB only)";

struct NoDataCase {
    const char* name;
    const char* problem; // what the line says is wrong, after the folder
};

class ProgramNoDataTest : public ::testing::TestWithParam<NoDataCase> {};

TEST_P(ProgramNoDataTest, EndsWithAFailureAndOneLineNamingTheFolderAndTheFile)
{
    KqTempDir outer;
    const std::string disc = outer.path() + "/disc";
    const std::string kind = GetParam().name;
    if (kind != "missing") std::filesystem::create_directory(disc);
    if (kind == "truncated") {
        std::ifstream pack(std::string(KQ_DATA_OUT) + "/Pelvora.dat", std::ios::binary);
        std::string bytes(NODATA_TRUNCATEDSIZE, '\0');
        ASSERT_TRUE(pack.read(bytes.data(), static_cast<std::streamsize>(bytes.size())));
        std::ofstream(disc + "/Pelvora.dat", std::ios::binary) << bytes;
    }
    if (kind == "foreign") {
        outer.write("other/readme.txt", "not the game's");
        const std::string build = kq_programcommand(std::string("'") + KQ_PACKTOOL + "'") + " build '" + outer.path() +
                                  "/other' '" + disc + "/Pelvora.dat' >/dev/null 2>&1";
        ASSERT_EQ(std::system(build.c_str()), 0);
    }
    // A whole pack, but reached through a link: the disc says which part it refused, then the game why
    // it cannot start.
    std::string refusal;
    if (kind == "linked") {
        std::filesystem::create_symlink(std::string(KQ_DATA_OUT) + "/Pelvora.dat", disc + "/Pelvora.dat");
        refusal = "disc: Pelvora.dat refused: " + disc + "/Pelvora.dat is a symbolic link (the disc follows none)\n";
    }
    // A pack past the 2 GiB the disc's sizes reach (a sparse file, taking no room): refused too.
    if (kind == "huge") {
        outer.sparse("disc/Pelvora.dat", 2147487744, "", "end");
        refusal = "disc: Pelvora.dat refused: " + disc + "/Pelvora.dat is larger than the 2 GiB the disc addresses\n";
    }
    for (const char* headless : NODATA_HEADLESSWAYS) {
        const NoDataRun run = nodata_run(disc, headless);
        EXPECT_EQ(run.status, 2) << headless;
        EXPECT_EQ(run.errors,
                  refusal + "cannot use the game data in " + disc + " (KQ_DISC): " + GetParam().problem + "\n")
            << headless;
    }
}

INSTANTIATE_TEST_SUITE_P(Discs, ProgramNoDataTest,
                         ::testing::Values(NoDataCase{"missing", "no such folder"},
                                           NoDataCase{"empty", "Pelvora.dat is missing"},
                                           NoDataCase{"linked", NODATA_REFUSED},
                                           NoDataCase{"huge", NODATA_REFUSED},
                                           NoDataCase{"truncated", "Pelvora.dat is damaged: not a data pack"},
                                           NoDataCase{"foreign",
                                                      "Pelvora.dat is damaged: Invalid Number of meals in Meal file ! "}),
                         [](const auto& info) { return std::string(info.param.name); });

// A mini game that fails: the game's exception ends the run.
class FailingApplication : public PVApplication {
public:
    void LaunchMiniGame() override { throw PVException("the mini game failed", "PVTest.cpp", 12); }
};

// Once the game runs, its failure is reported on the console, named as the problem, and ends the
// program with a failure status rather than as a normal end (in process: the program's one run).
TEST(ProgramFailureTest, TheGamesExceptionIsReportedAndEndsTheProgramAsAFailure)
{
    KqTempDir flash;
    DVDHostSetRoot(KQ_DATA_OUT);
    ASSERT_TRUE(NANDHostSetRoot(flash.path().c_str()));
    ASSERT_TRUE(VIHostSetFrameSelection(std::to_string(UINT32_MAX).c_str()));
    int end = PVMAIN_ENDED;
    const std::string printed =
        kq_printed([&] { end = PVMain(pv_linkeddata(), []() -> PVApplication* { return new FailingApplication(); }); });
    VIHostSetFrameSelection(nullptr);
    EXPECT_EQ(end, PVMAIN_FAILED);
    EXPECT_NE(printed.find("PVException: the mini game failed (PVTest.cpp:12)\n"), std::string::npos) << printed;
    EXPECT_STREQ(PVMainGetProblem(), "the game failed: the mini game failed");
    EXPECT_EQ(printed.find("Memory block still allocated"), std::string::npos) << printed;
}

} // namespace
