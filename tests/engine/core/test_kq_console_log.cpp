#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "engine/core/kq_console.h"
#include "engine/core/kq_sys.h"
#include "engine/files/kq_file.h"
#include "engine/script/kq_zad.h"
#include "tests/support/kq_file_fixture.h"
#include "tests/support/kq_hostdriver.h"
#include "tests/support/kq_processes.h"
#include "tests/support/kq_zadasm.h"

namespace {

class KqConsoleLog : public KqFileTest {
protected:
    void SetUp() override
    {
        KqFileTest::SetUp();
        // Debug mode back to 0 before the driver stops, which lists its own blocks otherwise.
        use(kq_sys_install, kq_sys_uninstall);
        // The console's log lives in a memory file here: the disc takes no writes.
        kq_filememory_directcreate("console.log");
    }

    static std::string log()
    {
        if (!kq_filememory_findoldest("console.log")) return "<none>";
        return kq_memoryfilebytes("console.log");
    }
};

}  // namespace

TEST_F(KqConsoleLog, LinesAreAppendedOnlyWhileTheLogIsOn)
{
    kq_winbox_printconsol("before");
    EXPECT_EQ(log(), "");
    kq_sys_enablelog();
    kq_winbox_printconsol("x");
    kq_winbox_printcolorconsol("x", 0x8000);
    kq_winbox_printdirectconsol("never logged", 0);
    EXPECT_EQ(log(), "x\nx\n");
    std::string longText(600, 'l');
    kq_winbox_printconsol(longText.c_str());
    EXPECT_EQ(log(), "x\nx\n" + std::string(511, 'l') + "\n");
    kq_sys_disablelog();
    kq_winbox_printconsol("after");
    EXPECT_EQ(log().size(), 4u + 512u);
}

TEST_F(KqConsoleLog, AMissingLogIsSkippedAndClearLogEmptiesIt)
{
    kq_sys_enablelog();
    kq_filememory_uninstall("console.log");
    kq_winbox_printconsol("nowhere to go");
    EXPECT_EQ(log(), "<none>");

    kq_filememory_directcreate("console.log");
    kq_winbox_printconsol("kept");
    EXPECT_EQ(log(), "kept\n");
    use([] { kq_zad_install(); },
        [] {
            kq_zad_freeall();
            kq_zad_uninstall();
        });
    kq_tgel* gel = kq_zadasm_load("class main\nlabel start\n  callcfunction kq_sys_clearlog\n  ret\n");
    kq_sys_ginstall(gel);
    kq_zad_execute(gel, 0, 0, 0.0f, 0);
    EXPECT_EQ(log(), "");  // deleting a memory file empties it
}

// On a host folder, where a file opened for writing starts empty, the log keeps every line: those it
// held before the run and each one printed, in order.
TEST_F(KqConsoleLog, AHostLogKeepsEveryLine)
{
    kq_filememory_uninstall("console.log");
    KqTempDir home;
    KqHostDriver host(home.path());
    home.write("console.log", "earlier run\n");
    kq_sys_enablelog();
    for (const char* line : {"one", "two", "three"}) kq_winbox_printconsol(line);
    EXPECT_EQ(home.read("console.log"), "earlier run\none\ntwo\nthree\n");
    std::filesystem::remove(host.path("console.log"));
    kq_winbox_printcolorconsol("made", 0x8000);
    EXPECT_EQ(home.read("console.log"), "made\n") << "a missing log is made";
}

// A log the host folder refuses (a symbolic link) is skipped: the console line that tells so is not
// logged in turn.
TEST_F(KqConsoleLog, ARefusedHostLogIsSkipped)
{
    kq_filememory_uninstall("console.log");
    KqTempDir home;
    KqHostDriver host(home.path());
    home.write("elsewhere.log", "");
    std::filesystem::create_symlink(host.path("elsewhere.log"), host.path("console.log"));
    kq_sys_enablelog();
    kq_winbox_printconsol("line");
    EXPECT_EQ(home.read("elsewhere.log"), "");
}

// Two programs logging into one host folder's "console.log" at once: every line of both is there,
// whole.
TEST_F(KqConsoleLog, TwoProgramsLoggingAtOnceKeepEveryLine)
{
    constexpr int lines = 300;
    kq_filememory_uninstall("console.log");
    KqTempDir home;
    KqHostDriver host(home.path());
    kq_sys_enablelog();
    EXPECT_TRUE(kq_inprocesses(2, [](int which) {
        for (int i = 0; i < lines; ++i)
            kq_winbox_printconsol((std::to_string(which) + " line " + std::to_string(i)).c_str());
        return true;
    }));
    std::set<std::string> expected;
    for (int which = 0; which < 2; ++which)
        for (int i = 0; i < lines; ++i) expected.insert(std::to_string(which) + " line " + std::to_string(i));
    std::istringstream log(home.read("console.log"));
    std::multiset<std::string> logged;
    for (std::string line; std::getline(log, line);) logged.insert(line);
    EXPECT_EQ(logged.size(), expected.size());
    EXPECT_EQ(std::set<std::string>(logged.begin(), logged.end()), expected);
}

// A program logging into a host folder's "console.log" beside another that appends to it whole-file
// (a save that keeps its bytes and replaces it): no line of either is lost, neither to an append
// that replaced the log after reading it, nor to a log that was replaced between two lines.
TEST_F(KqConsoleLog, ProgramsAppendingToTheLogBesideItsWriterKeepEveryLine)
{
    constexpr int lines = 5000;
    constexpr int appends = 100;
    kq_filememory_uninstall("console.log");
    KqTempDir home;
    KqHostDriver host(home.path());
    home.write("added", "appended whole\n");
    kq_sys_enablelog();
    EXPECT_TRUE(kq_inprocesses(2, [](int which) {
        bool done = true;
        for (int i = 0; which == 0 && i < lines; ++i) kq_winbox_printconsol(("line " + std::to_string(i)).c_str());
        for (int i = 0; which == 1 && i < appends; ++i) done = kq_file_append("added", "console.log") == 0 && done;
        return done;
    }));
    std::istringstream log(home.read("console.log"));
    std::set<std::string> logged;
    int appended = 0;
    int count = 0;
    for (std::string line; std::getline(log, line); ++count) {
        if (line == "appended whole") ++appended;
        else logged.insert(line);
    }
    EXPECT_EQ(appended, appends);
    EXPECT_EQ(static_cast<int>(logged.size()), lines);
    EXPECT_EQ(count, lines + appends);
}
