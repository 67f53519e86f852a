// The pack tool, run as a program from the build folder (the tests' working folder).
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/kq_siblingprogram.h"
#include "tests/support/kq_tempdir.h"

namespace {

const std::string KQPACK = kq_programcommand("./bin/kqpack");

int kqpack(const std::string& arguments)
{
    // Callers compare this with 0 alone, since std::system gives back the shell's wait status and
    // not the tool's plain exit code.
    return std::system((KQPACK + " " + arguments + " > /dev/null 2>&1").c_str());
}

std::string output(const std::string& arguments)
{
    // The exit status is dropped, so a failed run shows only as missing or different text.
    std::string command = KQPACK + " " + arguments + " 2>/dev/null";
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
    // The second column is the size and the first the place in the pack: 28 + 10 = 38, so the
    // second file follows the first with no gap.
    EXPECT_EQ(output("list " + pack), "        28         10 a.cfg\n        38          5 level/B.bin\n");
    ASSERT_EQ(kqpack("extract " + pack + " " + work.path() + "/back"), 0);
    EXPECT_EQ(work.read("back/a.cfg"), "0123456789");
    EXPECT_EQ(work.read("back/level/B.bin"), "abcde");
    EXPECT_NE(kqpack("list " + work.path() + "/src/a.cfg"), 0);
    EXPECT_NE(kqpack("frobnicate"), 0);
}

// A pack is replaced whole or not at all: a write cut short by a file size limit, or a rename
// onto a folder, fails and leaves the old pack, and no temporary file, behind.
TEST(KqPackTool, AFailedWriteKeepsTheOldPack)
{
    KqTempDir work;
    work.write("small/a.cfg", "0123456789");
    work.write("large/big.bin", std::string(200000, 'b'));
    std::string pack = work.path() + "/data.dat";
    ASSERT_EQ(kqpack("build " + work.path() + "/small " + pack), 0);
    std::string old = work.read("data.dat");
    // Ignoring XFSZ, which exec passes on to the tool, makes a write past the limit return an
    // error instead of killing the process. Whether the shell counts in blocks of 512 or 1024
    // bytes, 64 of them are at most 65536 bytes, well below the 200000 of big.bin.
    std::string limited = "sh -c \"trap '' XFSZ; ulimit -f 64; exec " + KQPACK + " build " + work.path() + "/large " + pack +
                          "\" > /dev/null 2>&1";
    EXPECT_NE(std::system(limited.c_str()), 0);
    EXPECT_EQ(work.read("data.dat"), old);

    // The file inside makes the target a folder that is not empty, and reading it back shows that
    // the folder was left alone.
    work.write("folder.dat/keep", "kept");
    EXPECT_NE(kqpack("build " + work.path() + "/small " + work.path() + "/folder.dat"), 0);
    EXPECT_EQ(work.read("folder.dat/keep"), "kept");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(work.path())) names.push_back(entry.path().filename().string());
    // directory_iterator gives no set order, so the names are sorted before the compare; a
    // leftover temporary file would be an extra name.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"data.dat", "folder.dat", "large", "small"}));
}

} // namespace
