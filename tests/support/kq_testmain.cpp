// The main of every test program. A test that could not run skips with its reason
// (GTEST_SKIP() << "no display"), which the program's GoogleTest report keeps, and from which the run
// lists every skip and CI refuses those it does not expect (.ci/skips); the program prints one line
// a skipped test too, "skipped <test>: <reason>". It exits 77, which CTest reports as skipped, only
// where none of its tests passed: a skip beside tests that passed leaves them reported passed. A
// skip that names no reason fails.
//   <program> [GoogleTest's options] [--kq_goldens_at_baseline]
// With --kq_goldens_at_baseline, where KQ_GOLDENS_AT_BASELINE=1 asks for it (the test preset "all"),
// the tests that compared frames with goldens (tests/support/kq_goldenmark.h), found by what they
// did, run again in a process of their own with every processor path capped at the baseline
// (KQ_CPU=baseline, platform/hostcpu.h), so that the baseline paths draw the goldens' pixels too; its
// GoogleTest report is the run's, named <report>.baseline.xml, its kept frames in
// baseline/<folder> beside KQ_FRAMEDIR's.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/support/kq_goldenmark.h"

extern char** environ;

namespace {

const int kq_testmain_skipped = 77;

// A skip's message on one line, without the spaces around it.
std::string kq_testmain_oneline(const char* message)
{
    std::string line = message;
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    const size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return line.substr(first, line.find_last_not_of(' ') - first + 1);
}

// Prints the reasons of one skipped test; false where it gave none.
bool kq_testmain_reportskip(const ::testing::TestInfo& test)
{
    const std::string name = std::string(test.test_suite_name()) + "." + test.name();
    const ::testing::TestResult& result = *test.result();
    std::set<std::string> reasons;
    for (int i = 0; i < result.total_part_count(); ++i) {
        const ::testing::TestPartResult& part = result.GetTestPartResult(i);
        if (part.skipped()) reasons.insert(kq_testmain_oneline(part.message()));
    }
    reasons.erase("");
    if (reasons.empty()) {
        std::printf("%s skipped without a reason: say why in its GTEST_SKIP()\n", name.c_str());
        return false;
    }
    for (const std::string& reason : reasons) std::printf("skipped %s: %s\n", name.c_str(), reason.c_str());
    return true;
}

// Calls visit(test) for every test of the program.
template <typename Visit> void kq_testmain_eachtest(Visit visit)
{
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    for (int s = 0; s < unit.total_test_suite_count(); ++s) {
        const ::testing::TestSuite& suite = *unit.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) visit(*suite.GetTestInfo(t));
    }
}

// The run of the tests given, as the main runs them: 0 where one passed, 77 where all skipped, 1 on
// a failure or a skip without a reason.
int kq_testmain_run()
{
    if (RUN_ALL_TESTS() != 0) return 1;
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    if (unit.skipped_test_count() == 0) return 0;
    bool named = true;
    kq_testmain_eachtest([&](const ::testing::TestInfo& test) {
        if (test.should_run() && test.result()->Skipped()) named = kq_testmain_reportskip(test) && named;
    });
    std::fflush(stdout);
    if (!named) return 1;
    return unit.successful_test_count() > 0 ? 0 : kq_testmain_skipped;
}

// The tests of the run that compared a golden, as a filter; "" where none did.
std::string kq_testmain_goldens()
{
    std::string filter;
    kq_testmain_eachtest([&](const ::testing::TestInfo& test) {
        const ::testing::TestResult& result = *test.result();
        for (int p = 0; p < result.test_property_count(); ++p) {
            if (std::strcmp(result.GetTestProperty(p).key(), kq_goldenproperty) != 0) continue;
            filter += (filter.empty() ? "" : ":") + std::string(test.test_suite_name()) + "." + test.name();
            return;
        }
    });
    return filter;
}

// This process's environment for its run at the baseline: every path capped, the whole of the
// filter in one process, the frames kept apart.
std::vector<std::string> kq_testmain_baselineenvironment()
{
    // The graphics unit on one thread, where the first run had several: frames must not depend on it.
    std::vector<std::string> environment{"KQ_CPU=baseline", "KQ_THREADS=1"};
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string entry = *variable;
        const std::string name = entry.substr(0, entry.find('='));
        if (name == "KQ_CPU" || name == "KQ_THREADS" || name == "GTEST_TOTAL_SHARDS" || name == "GTEST_SHARD_INDEX")
            continue;
        if (name != "KQ_FRAMEDIR") {
            environment.push_back(entry);
            continue;
        }
        const std::filesystem::path frames = entry.substr(name.size() + 1);
        environment.push_back("KQ_FRAMEDIR=" + (frames.parent_path() / "baseline" / frames.filename()).string());
    }
    return environment;
}

// The report of the run at the baseline, named after this run's: "<report>.baseline.xml"; "" where
// this run writes none.
std::string kq_testmain_baselinereport()
{
    const std::string output = GTEST_FLAG_GET(output), xml = ".xml";
    if (output.rfind("xml:", 0) != 0 || output.size() <= 4 + xml.size() ||
        output.compare(output.size() - xml.size(), xml.size(), xml) != 0)
        return "";
    return output.substr(4, output.size() - 4 - xml.size()) + ".baseline.xml";
}

// The tests of the filter run again by this program at the baseline: 0 where one passed, 77 where
// all skipped, 1 otherwise.
int kq_testmain_runatbaseline(const std::string& filter, const std::string& report)
{
    std::vector<std::string> arguments{"/proc/self/exe", "--gtest_filter=" + filter};
    if (!report.empty()) arguments.push_back("--gtest_output=xml:" + report);
    const std::vector<std::string> environment = kq_testmain_baselineenvironment();
    std::vector<char*> argv, envp;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    for (const std::string& variable : environment) envp.push_back(const_cast<char*>(variable.c_str()));
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    std::printf("\nThe tests that compared goldens, again with every processor path at the baseline:\n");
    std::fflush(stdout);
    pid_t child = 0;
    int status = 0;
    if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0 || waitpid(child, &status, 0) != child) {
        std::printf("the run at the baseline could not start\n");
        return 1;
    }
    const bool ended = WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == kq_testmain_skipped);
    return ended ? WEXITSTATUS(status) : 1;
}

// Takes the option out of the arguments; whether it was there.
bool kq_testmain_option(int& argc, char** argv, const char* option)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], option) != 0) continue;
        for (int j = i; j < argc; ++j) argv[j] = argv[j + 1];
        --argc;
        return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const bool again = kq_testmain_option(argc, argv, "--kq_goldens_at_baseline");
    // An earlier run's report at the baseline is no report of this run.
    const std::string report = kq_testmain_baselinereport();
    std::error_code error;
    if (!report.empty()) std::filesystem::remove(report, error);
    const int status = kq_testmain_run();
    const char* asked = std::getenv("KQ_GOLDENS_AT_BASELINE");
    if (status == 1 || !again || asked == nullptr || std::strcmp(asked, "1") != 0) return status;
    const std::string goldens = kq_testmain_goldens();
    if (goldens.empty()) return status;
    const int baseline = kq_testmain_runatbaseline(goldens, report);
    if (baseline == 1) return 1;
    return status == 0 || baseline == 0 ? 0 : kq_testmain_skipped;
}
