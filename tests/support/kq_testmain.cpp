// The main of every test program. A test that could not run skips with its reason
// (GTEST_SKIP() << "no display"), which the program's GoogleTest report keeps, and from which the run
// lists every skip and CI refuses those it does not expect (.ci/skips); the program prints one line
// a skipped test too, "skipped <test>: <reason>". It exits 77, which CTest reports as skipped, only
// where none of its tests passed: a skip beside tests that passed leaves them reported passed. A
// skip that names no reason fails.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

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

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (RUN_ALL_TESTS() != 0) return 1;
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    if (unit.skipped_test_count() == 0) return 0;
    bool named = true;
    for (int s = 0; s < unit.total_test_suite_count(); ++s) {
        const ::testing::TestSuite& suite = *unit.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const ::testing::TestInfo& test = *suite.GetTestInfo(t);
            if (test.should_run() && test.result()->Skipped()) named = kq_testmain_reportskip(test) && named;
        }
    }
    std::fflush(stdout);
    if (!named) return 1;
    return unit.successful_test_count() > 0 ? 0 : kq_testmain_skipped;
}
