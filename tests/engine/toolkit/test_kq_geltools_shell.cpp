// Script tools: the command shell over a host folder as the disc, and the console tool's entry.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/kq_sys.h"
#include "engine/kernel/kq_driver.h"
#include "engine/kernel/kq_kestrune.h"
#include "engine/kernel/kq_plugin.h"
#include "engine/toolkit/kq_geltools.h"
#include "platform/dvd.h"
#include "tests/engine/toolkit/kq_geltools_fixture.h"
#include "tests/support/kq_tempdir.h"

namespace {

// Every line printed on the console, whole (the ring cuts long ones into rows).
std::vector<std::string> shell_printed;

// Parameter 0 is the printed text. It is copied into a string, so the record does not depend on
// the caller's buffer.
int shell_print(kq_tgelcontainer*, kq_tplugin*)
{
    shell_printed.emplace_back(static_cast<const char*>(kq_plugin_callbackgetvoidparameter(0)));
    return 0;
}

// Lines the text console hands the shell, one per read; none left ends the input.
std::vector<std::string> shell_input;
int shell_reads;

int shell_consolemode(kq_tgelcontainer*, kq_tplugin*) { return 1; }

// Parameter 1 is the buffer to fill. It is emptied first, so a read at the end of the input hands
// back an empty text together with -1.
int shell_readline(kq_tgelcontainer*, kq_tplugin*)
{
    // Counted before the check for remaining lines, so the read that reports the end counts as
    // well.
    ++shell_reads;
    auto* text = static_cast<char*>(kq_plugin_callbackgetvoidparameter(1));
    text[0] = 0;
    if (shell_input.empty()) return -1;
    kq_str_copy(text, shell_input.front().c_str());
    shell_input.erase(shell_input.begin());
    return 0;
}

class GeltoolsShell : public KqGeltoolsTest {
protected:
    KqTempDir disc;

    void startheap() override
    {
        // The disc folder is set before the driver starts, and tests then add files through the
        // same KqTempDir.
        DVDHostSetRoot(disc.path().c_str());
        usedriver(32u << 20);
    }

    void SetUp() override
    {
        KqGeltoolsTest::SetUp();
        // Inserted after the base set-up, so lines printed while that runs are not recorded.
        kq_plugin_callbackinsert("kq_driver_printconsolcb", shell_print);
    }

    // Runs the line with the console emptied first; the lines it printed.
    static std::vector<std::string> command(const char* line)
    {
        // The record is shared by the whole file; emptying it here makes the returned copy hold
        // the lines of this command alone.
        shell_printed.clear();
        kq_geltools_command(line);
        return shell_printed;
    }

    // A text console that reads these lines, then reports the end of its input.
    void textconsole(std::vector<std::string> input)
    {
        // Input and read count are replaced together, so one test can hold several sessions and
        // check the reads of each on its own.
        shell_input = std::move(input);
        shell_reads = 0;
        kq_plugin_callbackinsert("kq_driver_isconsolemodecb", shell_consolemode);
        kq_plugin_callbackinsert("kq_driver_inputconsolcb", shell_readline);
    }
};

TEST_F(GeltoolsShell, HelpPrintsItsLinesExactly)
{
    const std::vector<std::string> help = {
        "Usage",
        "-----",
        "Usage 1: compil -> Enter interactive mode.",
        "Usage 2: compil filename.zad -> Execute a Zad file.",
        "Usage 3: compil command -> Execute a command.",
        "",
        "Commands",
        "--------",
        "help -> This help.",
        "exit -> Exit interactive mode.",
        "echo \"Text\" -> Print a text.",
        "uname -> Print Kestrune Kq version.",
        "pwd -> Print current directory.",
        "cd \"dirname\" -> Change current directory.",
        "ls -> Print current directory.",
        "mkdir \"dirname\" -> Create a new directory.",
        "rmdir \"dirname\" -> Delete a directory.",
        "mk \"filename\" -> Create a new empty file.",
        "rm \"filename\" -> Delete a file.",
        "exec \"filename\",\"arguments\" -> Execute an executable process without waiting it.",
        "run \"filename\",\"arguments\" -> Run an executable process and wait while not terminated.",
        "open \"filename\" -> Open and process a file.",
        "other -> Execute an Kestrune Kq Zad command.",
    };
    // The mixed case shows that command names match whatever their case.
    EXPECT_EQ(command("HeLp"), help);
}

TEST_F(GeltoolsShell, EchoPrintsItsFirstArgument)
{
    // A comma ends the first argument unless quotes enclose it, and the quotes themselves are not
    // printed. An echo without an argument still prints one empty line, while exit prints none at
    // all.
    const struct {
        const char* line;
        std::vector<std::string> printed;
    } cases[] = {
        {"echo \"a, b\"", {"a, b"}},
        {"echo a, b", {"a"}},
        {"ECHO 'single'", {"single"}},
        {"echo", {""}},
        {"exit", {}},
        {"open \"nothing.txt\"", {"nothing.txt"}}, // the opener names the document it looks for
    };
    for (const auto& c : cases) EXPECT_EQ(command(c.line), c.printed) << c.line;
}

TEST_F(GeltoolsShell, InteractiveModeReadsLinesUntilExit)
{
    textconsole({"echo one", "", "EXIT", "echo never"});
    EXPECT_EQ(command(""), (std::vector<std::string>{"one"}));
    // The reads are "echo one", the blank line, which is passed over, and "EXIT"; the fourth line
    // is left unread.
    EXPECT_EQ(shell_reads, 3);
    textconsole({"echo two"});
    EXPECT_EQ(command(""), (std::vector<std::string>{"two"})) << "the end of the input ends the session";
    // One read delivers the line and a second one finds the input empty.
    EXPECT_EQ(shell_reads, 2);
}

// Without a text console the console window runs once (its stand-in closes at once).
TEST_F(GeltoolsShell, InteractiveModeWithoutATextConsoleRunsTheConsoleWindowOnce)
{
    EXPECT_EQ(command(""), std::vector<std::string>{});
}

TEST_F(GeltoolsShell, ListingPadsNamesTo59Characters)
{
    const std::string shortname = "tenletters";
    // At 70 characters the name is longer than the column, so it is printed whole and a single
    // blank separates it from the size.
    const std::string longname(70, 'n');
    std::filesystem::create_directory(std::filesystem::path(disc.path()) / shortname);
    disc.write(longname, "12345");
    std::vector<std::string> printed = command("ls");
    auto has = [&](const std::string& line) { return std::find(printed.begin(), printed.end(), line) != printed.end(); };
    // Ten letters and 49 blanks make the 59 characters, and the mark follows directly.
    EXPECT_TRUE(has(shortname + std::string(49, ' ') + "<dir>")) << console();
    EXPECT_TRUE(has(longname + " 5")) << console();
    auto directory = std::find_if(printed.begin(), printed.end(), [](const std::string& l) { return l.ends_with("<dir>"); });
    auto volume = std::find_if(printed.begin(), printed.end(), [](const std::string& l) { return l.ends_with("<vol>"); });
    // The order is compared only when the listing holds a volume; a host may show none.
    if (volume != printed.end()) {
        EXPECT_LT(volume - printed.begin(), directory - printed.begin()) << "volumes come first";
    }
}

// The disc takes no writes: "mk" there is reported and counted and leaves the file; memory files
// take them.
TEST_F(GeltoolsShell, FileCommandsReachTheFileLayer)
{
    // The two storage places are set side by side: disc.txt exists only in the host folder,
    // old.txt and gone.txt as memory files.
    disc.write("disc.txt", "disc bytes");
    install("old.txt", "old bytes");
    install("gone.txt", "x");
    kq_geltools_setflag(0);
    const struct {
        const char* line;
        std::vector<std::string> printed;
    } cases[] = {
        {"mk \"old.txt\"", {}},
        {"rm 'gone.txt'", {}},
        {"mk disc.txt", {"kq_geltools_command() error: disc.txt not saved!"}},
        {"pwd", {":/"}},
    };
    for (const auto& c : cases) EXPECT_EQ(command(c.line), c.printed) << c.line;
    // The size alone cannot tell an emptied file from a removed one, since both give 0. This
    // lookup shows that "mk" kept old.txt in place and only dropped its bytes.
    EXPECT_NE(kq_filememory_findoldest("old.txt"), nullptr);
    EXPECT_EQ(kq_file_getsize("old.txt"), 0);
    EXPECT_EQ(kq_file_getsize("gone.txt"), 0);
    EXPECT_EQ(disc.read("disc.txt"), "disc bytes");
    // The refused "mk" on the disc is the one error; the commands on memory files add none.
    EXPECT_EQ(kq_geltools_getnberrorfound(), 1);
}

TEST_F(GeltoolsShell, ProcessesAreNotStartedOnThisHost)
{
    for (const char* line : {"exec \"/bin/true\",\"\"", "run \"/bin/true\",\"\""}) {
        shell_printed.clear();
        // The result is 0 and nothing is printed, so a caller sees neither an error count nor a
        // message.
        EXPECT_EQ(kq_geltools_command(line), 0) << line;
        EXPECT_EQ(shell_printed, std::vector<std::string>{}) << line;
    }
}

TEST_F(GeltoolsShell, UnameNamesTheEngineAndTheMachine)
{
    std::vector<std::string> printed = command("uname");
    // This host has no hardware id, date or time to give, so those lines keep their labels with an
    // empty or zero value.
    EXPECT_EQ(printed, (std::vector<std::string>{kq_kestrune_getname(), std::string("Machine name: ") + kq_driver_getmachinename(),
                                                 "Hardware id: ", "Date: 0x00000000", "Time: 0x00000000"}));
}

// Any other line is a one-line program with every engine binding, run once and released.
TEST_F(GeltoolsShell, OtherLinesRunAsScriptsAndAreReleased)
{
    // Both counts are taken before the first command. Equal counts afterwards show that the
    // compiled class and any memory files used to build it are gone.
    const int classes = kq_zad_getnbclass();
    const int memoryfiles = ptr_tfileglobal.nbmemory;
    EXPECT_EQ(command("kq_geltools_print(string::\"from the shell\")"), std::vector<std::string>{"from the shell"});
    EXPECT_EQ(kq_zad_getnbclass(), classes);
    EXPECT_EQ(ptr_tfileglobal.nbmemory, memoryfiles);
    // The call is left open, so compiling fails. The class count is checked again because a failed
    // build has to release its class too.
    std::vector<std::string> failed = command("kq_geltools_print(");
    EXPECT_FALSE(failed.empty()) << "the compiler reports";
    EXPECT_EQ(kq_zad_getnbclass(), classes);
}

TEST_F(GeltoolsShell, TheConsoleToolPrintsItsBannerThenRunsItsCommandLine)
{
    // kq_geltools_main gets no argument and takes its command from here, so the line must be set
    // first.
    kq_sys_setcommandline("echo \"from the command line\"");
    shell_printed.clear();
    kq_geltools_main();
    std::vector<std::string> printed = shell_printed;
    // The document opener tries the line after the banner and names its first field, "echo".
    ASSERT_EQ(printed.size(), 7u) << console();
    EXPECT_EQ(printed[0], "");
    EXPECT_EQ(printed[3], std::string(kq_kestrune_getname()) + " - " + kq_driver_getmachinename() + " - Sep 25 2009 - 16:03:32");
    EXPECT_EQ(printed[4], "");
    EXPECT_EQ(printed[5], "echo");
    EXPECT_EQ(printed[6], "from the command line");
}

} // namespace
