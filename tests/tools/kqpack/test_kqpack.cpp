// The pack tool, run as a program from the build folder (the tests' working folder).
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/kq_tempdir.h"

namespace {

int kqpack(const std::string& arguments)
{
    return std::system(("./bin/kqpack " + arguments + " > /dev/null 2>&1").c_str());
}

std::string output(const std::string& arguments)
{
    std::string command = "./bin/kqpack " + arguments + " 2>/dev/null";
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe)) text += buffer;
        pclose(pipe);
    }
    return text;
}

TEST(KqPackTool, BuildsListsAndExtractsAFolder)
{
    KqTempDir work;
    work.write("src/a.cfg", "0123456789");
    work.write("src/level/B.bin", "abcde");
    work.write("src/empty.txt", "");
    std::string pack = work.path() + "/data.dat";
    EXPECT_NE(kqpack("build " + work.path() + "/src " + pack), 0) << "the empty file cannot be added";
    std::filesystem::remove(work.path() + "/src/empty.txt");
    ASSERT_EQ(kqpack("build " + work.path() + "/src " + pack), 0);
    EXPECT_EQ(output("list " + pack), "        28         10 a.cfg\n        38          5 level/B.bin\n");
    ASSERT_EQ(kqpack("extract " + pack + " " + work.path() + "/back"), 0);
    EXPECT_EQ(work.read("back/a.cfg"), "0123456789");
    EXPECT_EQ(work.read("back/level/B.bin"), "abcde");
    EXPECT_NE(kqpack("list " + work.path() + "/src/a.cfg"), 0);
    EXPECT_NE(kqpack("frobnicate"), 0);
}

} // namespace
