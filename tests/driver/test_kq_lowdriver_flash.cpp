/*
 * Checks how saves and the save banner are written to, read from and deleted from the flash, which
 * is here a temporary folder. Tests act through the driver, then look at the files directly and at
 * the error code and extended code left in ptr_tlowdriverglobal. Save and load return 1 when done,
 * 0 when there is no room or no such save, and -1 on a failure. The banner tests add a second
 * folder as the disc for the pictures. Both folders must be set as roots before the driver starts.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "driver/kq_lowdriver.h"
#include "engine/core/kq_mem.h"
#include "engine/files/kq_file.h"
#include "engine/kernel/kq_driver.h"
#include "platform/dvd.h"
#include "platform/nand.h"
#include "tests/support/kq_tempdir.h"
#include "tests/support/kq_test_fixture.h"

namespace {

// Globals, because the driver's callbacks are plain function pointers and carry no context.
int flash_errors;
int flash_clears;
int flash_lastcode;
int flash_lastextended;

void flash_errorcallback()
{
    // The codes are copied while the callback runs, which shows they are already set when the game
    // is told.
    ++flash_errors;
    flash_lastcode = ptr_tlowdriverglobal->memorycarderror;
    flash_lastextended = ptr_tlowdriverglobal->memorycardextendederror;
}

void flash_clearcallback() { ++flash_clears; }

class FlashTest : public KqModuleTest {
protected:
    KqTempDir flash;
    std::string home;
    void SetUp() override
    {
        NANDHostSetRoot(flash.path().c_str());
        // 2048 free blocks and 64 free file entries, plenty unless a test sets its own limits.
        NANDHostSetFree(2048, 64);
        char path[NAND_MAX_PATH];
        NANDGetHomeDir(path);
        // The home path starts with a slash; dropping it gives a path relative to the temporary
        // folder.
        home = std::string(path + 1) + "/";
        usedriver();
        // The counters outlive a test, so each one has to start them from 0.
        flash_errors = flash_clears = 0;
    }

    static int save(const char* name, const std::string& bytes)
    {
        return kq_lowdriver_memorycardsave(name, bytes.data(), static_cast<int>(bytes.size()));
    }

    static int load(const char* name, std::string& bytes)
    {
        void* buffer = nullptr;
        int size = 0;
        int result = kq_lowdriver_memorycardload(name, &buffer, &size);
        // With no buffer the length is 0, so a failed load also empties what bytes held before.
        bytes.assign(static_cast<const char*>(buffer), buffer ? static_cast<size_t>(size) : 0);
        // The load hands its buffer over to the caller, who must return it to the engine's memory
        // manager.
        if (buffer) kq_mem::dealloc(buffer);
        return result;
    }
};

TEST_F(FlashTest, SaveNamesAreCutToEightCharacters)
{
    EXPECT_EQ(save("profiledata1", "abc"), 1);
    EXPECT_EQ(flash.read(home + "profiled.sav"), "abc");
    std::string bytes;
    // The name is lowered in case as well as cut, so PROFILEDxyz also ends up at profiled.sav.
    EXPECT_EQ(load("PROFILEDxyz", bytes), 1);
    EXPECT_EQ(bytes, "abc");
    EXPECT_EQ(ptr_tlowdriverglobal->memorycarderror, 0);
    // A save is first written under tmp and then moved into place; nothing may stay behind there.
    EXPECT_FALSE(flash.exists("tmp/profiled.sav"));
}

TEST_F(FlashTest, SameLengthSkipsTheSpaceCheckOtherLengthsDoNot)
{
    ASSERT_EQ(save("game", "1234"), 1);
    // With no room at all, four bytes over four still pass, while five are refused and the old
    // save stays.
    NANDHostSetFree(0, 0);
    EXPECT_EQ(save("game", "abcd"), 1);
    EXPECT_EQ(flash.read(home + "game.sav"), "abcd");
    EXPECT_EQ(save("game", "abcde"), 0);
    EXPECT_EQ(ptr_tlowdriverglobal->memorycarderror, 3);
    EXPECT_EQ(flash.read(home + "game.sav"), "abcd");
}

TEST_F(FlashTest, SpaceForASaveCountsItsBanner)
{
    // 13184 bytes fit one block. A banner with eight icons takes 24736 + 8 * 4608 = 61600 bytes,
    // hence four blocks, and the two files need two entries.
    std::string profile(13184, 'p');
    NANDHostSetFree(4, 2); // the save and its banner need 1 + 4 blocks of 16 KB
    EXPECT_EQ(save("pelvorsv", profile), 0);
    EXPECT_EQ(ptr_tlowdriverglobal->memorycarderror, 3);
    // Enough blocks but one entry too few: code 4 stands for the entries, code 3 for the blocks.
    NANDHostSetFree(5, 1);
    EXPECT_EQ(save("pelvorsv", profile), 0);
    EXPECT_EQ(ptr_tlowdriverglobal->memorycarderror, 4);
    NANDHostSetFree(5, 2);
    EXPECT_EQ(save("pelvorsv", profile), 1);
}

TEST_F(FlashTest, MissingSaveLoadsAsNothingAndIsReported)
{
    ptr_tlowdriverglobal->memorycarderrorcallback = flash_errorcallback;
    ptr_tlowdriverglobal->clearerrorcallback = flash_clearcallback;
    std::string bytes;
    // A missing save gives 0 rather than -1, and control comes back even though an error callback
    // is set.
    EXPECT_EQ(load("nothing", bytes), 0);
    EXPECT_EQ(flash_errors, 1);
    EXPECT_EQ(flash_clears, 1);
    EXPECT_EQ(flash_lastcode, 1);
    EXPECT_EQ(flash_lastextended, NAND_RESULT_NOEXISTS);
}

TEST_F(FlashTest, AnInterruptedSaveKeepsThePreviousOne)
{
    ASSERT_EQ(save("game", "first save"), 1);
    // The write stops after 4 bytes of the 6, as if the flash had filled up midway.
    NANDHostLimitNextWrite(4);
    EXPECT_EQ(save("game", "second"), -1);
    EXPECT_EQ(ptr_tlowdriverglobal->memorycarderror, 3);
    EXPECT_EQ(flash.read(home + "game.sav"), "first save");
    NANDHostLimitNextWrite(4);
    EXPECT_EQ(save("game", "same len!!"), -1); // the same length, rewritten aside as well
    EXPECT_EQ(flash.read(home + "game.sav"), "first save");
    EXPECT_FALSE(flash.exists("tmp/game.sav"));
}

// A file longer than any save record is refused as a failed read before any memory is taken for it:
// a file of the flash as large as it may be does not end the program for want of memory.
TEST_F(FlashTest, AFileLongerThanAnySaveIsRefusedUnread)
{
    // The file must exist before it can be resized; growing it sets the length without writing the
    // contents.
    flash.write(home + "huge.sav", "");
    std::filesystem::resize_file(std::filesystem::path(flash.path()) / (home + "huge.sav"),
                                 KQ_DRIVER_SAVERECORDMAXSIZE + 1u);
    std::string bytes;
    EXPECT_EQ(load("huge", bytes), -1);
    EXPECT_EQ(ptr_tlowdriverglobal->memorycarderror, 2);
    EXPECT_EQ(ptr_tlowdriverglobal->memorycardextendederror, NAND_RESULT_INVALID);
    EXPECT_TRUE(bytes.empty());
}

// A save named to leave the home folder writes nothing anywhere: not over the file its name
// reaches, which is there, nor beside it.
TEST_F(FlashTest, NamesCannotLeaveTheHomeDirectory)
{
    const std::string reached = home + "../../x.sav";
    // Put a file where the name would lead, so that overwriting it would show.
    flash.write(reached, "old");
    EXPECT_EQ(save("../../x", "a"), -1);
    EXPECT_EQ(save("a/b", "a"), -1);
    EXPECT_EQ(ptr_tlowdriverglobal->memorycarderror, 2);
    EXPECT_EQ(flash.read(reached), "old");
    // List every file of the flash, with the paths normalised on both sides since reached still
    // contains "..", so a stray file elsewhere is noticed too.
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(flash.path()))
        if (!entry.is_directory()) files.push_back(entry.path().lexically_relative(flash.path()).lexically_normal().string());
    EXPECT_EQ(files, std::vector<std::string>{std::filesystem::path(reached).lexically_normal().string()});
}

TEST_F(FlashTest, DebugModeInjectsFaults)
{
    std::string bytes;
    struct Case {
        int mode, extended;
    };
    for (const Case& c : {Case{10, -4}, Case{11, -64}, Case{12, -15}, Case{13, -5}, Case{18, -2}}) {
        ptr_tlowdriverglobal->debugmode = c.mode;
        // No save named game exists, yet the result is -1 and not 0: the injected fault comes
        // before the search for the file.
        EXPECT_EQ(load("game", bytes), -1);
        EXPECT_EQ(save("game", "x"), -1);
        EXPECT_EQ(ptr_tlowdriverglobal->memorycarderror, 2);
        EXPECT_EQ(ptr_tlowdriverglobal->memorycardextendederror, c.extended);
    }
    ptr_tlowdriverglobal->debugmode = 17;
    EXPECT_EQ(load("game", bytes), 0);
    // Mode 19 reports success with four zero bytes although there is no file to read.
    ptr_tlowdriverglobal->debugmode = 19;
    EXPECT_EQ(load("game", bytes), 1);
    EXPECT_EQ(bytes, std::string(4, '\0'));
    // 100 bytes in one file would fit easily; modes 15 and 14 force the two refusals, codes 4 and
    // 3.
    ptr_tlowdriverglobal->debugmode = 15;
    EXPECT_EQ(kq_lowdriver_memorycardchecksize(100, 1), 0);
    EXPECT_EQ(ptr_tlowdriverglobal->memorycarderror, 4);
    ptr_tlowdriverglobal->debugmode = 14;
    EXPECT_EQ(kq_lowdriver_memorycardchecksize(100, 1), 0);
    EXPECT_EQ(ptr_tlowdriverglobal->memorycarderror, 3);
    // A check that fits leaves no stale code behind.
    ptr_tlowdriverglobal->debugmode = 0;
    EXPECT_EQ(kq_lowdriver_memorycardchecksize(100, 1), 1);
    EXPECT_EQ(ptr_tlowdriverglobal->memorycarderror, 0);
}

TEST_F(FlashTest, DeleteAcceptsAMissingSave)
{
    save("game", "x");
    kq_lowdriver_memorycarddeletesave("game");
    EXPECT_FALSE(flash.exists(home + "game.sav"));
    // Deleting a save that is already gone counts as done and leaves no error code.
    kq_lowdriver_memorycarddeletesave("game");
    EXPECT_EQ(ptr_tlowdriverglobal->memorycarderror, 0);
}

TEST_F(FlashTest, UnrecoverableFlashErrorsHaltAfterTheCallback)
{
    // Runs in a child process, so the exit does not end the test program. The same mode 10 just
    // returns -1 in DebugModeInjectsFaults, where no error callback is set; with one set, the
    // callback runs and the program then exits with code 1.
    EXPECT_EXIT(
        {
            ptr_tlowdriverglobal->memorycarderrorcallback = [] { std::fputs("told the player\n", stderr); };
            ptr_tlowdriverglobal->debugmode = 10;
            std::string bytes;
            load("game", bytes);
        },
        testing::ExitedWithCode(1), "told the player");
}

} // namespace

namespace {

class BannerTest : public FlashTest {
protected:
    KqTempDir disc;
    const char16_t title[8] = u"Velmora";
    void SetUp() override
    {
        // Each picture is filled with a character of its own, so a single byte at an offset tells
        // which picture landed there.
        disc.write("wii/savebanner.raw", std::string(NAND_BANNER_TEXTURE_SIZE, 'B'));
        for (int n = 0; n < 8; ++n) disc.write("wii/saveicon" + std::to_string(n) + ".raw", std::string(NAND_BANNER_ICON_SIZE, char('0' + n)));
        DVDHostSetRoot(disc.path().c_str());
        FlashTest::SetUp();
        // Comes after the base SetUp because the text goes into the state of a started driver. The
        // driver keeps the address, and the fixture's member lives as long as the test.
        kq_lowdriver_extsetvoid(70, const_cast<char16_t*>(title));
    }
    std::string banner() const { return flash.read(home + "banner.bin"); }
};

TEST_F(BannerTest, BannerHoldsTitlePictureAndIcons)
{
    kq_lowdriver_memorycardsavebanner(0);
    std::string file = banner();
    ASSERT_EQ(file.size(), 24736u + 8u * 4608u);
    EXPECT_EQ(file.substr(0, 4), "WIBN");
    // The title starts at offset 32; its first character takes two bytes, a 0 and then 'V' at 33.
    EXPECT_EQ(file[33], 'V'); // the title, big-endian UTF-16
    EXPECT_EQ(file[160], 'B');
    // The eighth icon starts at 24736 + 7 * 4608 = 56992.
    EXPECT_EQ(file[24736 + 7 * 4608], '7');
    EXPECT_EQ(static_cast<uint8_t>(file[8]), 0xAA); // every frame at speed 2
    EXPECT_EQ(static_cast<uint8_t>(file[9]), 0xAA);
}

// The pictures come through the engine's files, so the game's data wins over the disc.
TEST_F(BannerTest, PicturesComeThroughTheEnginesFiles)
{
    std::string icon(NAND_BANNER_ICON_SIZE, 'M');
    // Only icon 2 is installed in memory, so icon 3 must still come from the disc.
    kq_filememory_directinstall("wii/saveicon2.raw", icon.data(), static_cast<int>(icon.size()));
    kq_lowdriver_memorycardsavebanner(1);
    std::string file = banner();
    EXPECT_EQ(file.substr(24736 + 2 * 4608, 4608), icon);
    EXPECT_EQ(file[24736 + 3 * 4608], '3');
    // Take the installed file out again so that it does not reach later tests.
    kq_file_uninstall();
}

TEST_F(BannerTest, FewerFramesEndTheAnimationAfterTheLast)
{
    ptr_tlowdriverglobal->nbsavebannericon = 3;
    kq_lowdriver_memorycardsavebanner(0);
    std::string file = banner();
    // Unused icons are left out rather than padded: 24736 + 3 * 4608 = 38560 bytes.
    ASSERT_EQ(file.size(), 24736u + 3u * 4608u);
    EXPECT_EQ(static_cast<uint8_t>(file[8]), 0x00);
    EXPECT_EQ(static_cast<uint8_t>(file[9]), 0x0A);
}

TEST_F(BannerTest, AnExistingBannerIsKeptUnlessForcedAndADamagedOneIsRewritten)
{
    // This name is neither cut to eight characters nor given .sav: the save lands on the banner's
    // own file.
    ASSERT_EQ(save("banner.bin", "old"), 1);
    // With 0 an existing file is enough, whatever it holds; the check below compares the contents
    // and replaces it.
    kq_lowdriver_memorycardsavebanner(0);
    EXPECT_EQ(banner(), "old");
    kq_lowdriver_memorycardchecksavebanner();
    EXPECT_EQ(banner().size(), 24736u + 8u * 4608u);
    std::string good = banner();
    std::string damaged = good;
    // One bit changes inside the picture and the size stays the same, so only a comparison of the
    // contents can find it.
    damaged[5000] ^= 1;
    flash.write(home + "banner.bin", damaged);
    kq_lowdriver_memorycardchecksavebanner();
    EXPECT_EQ(banner(), good);
}

// The file's identity on the host: a rewritten banner is a new file moved into place.
ino_t flash_inode(const std::string& path)
{
    struct stat info {};
    stat(path.c_str(), &info);
    return info.st_ino;
}

TEST_F(BannerTest, AGoodBannerIsLeftAloneUnlessTheTestModeShortensIt)
{
    kq_lowdriver_memorycardsavebanner(1);
    std::string path = flash.path() + "/" + home + "banner.bin";
    // A rewritten banner would hold the same bytes, so only the file's identity can show whether
    // it was left alone.
    ino_t written = flash_inode(path);
    kq_lowdriver_memorycardchecksavebanner();
    EXPECT_EQ(flash_inode(path), written);
    ptr_tlowdriverglobal->debugmode = 20;
    kq_lowdriver_memorycardchecksavebanner();
    EXPECT_NE(flash_inode(path), written);
    EXPECT_EQ(banner().size(), 24736u + 8u * 4608u);
}

} // namespace

namespace {

// What the game does through the numbered operations: check the room, write the banner, delete.
TEST_F(BannerTest, ExtensionsCheckRoomWriteTheBannerAndDeleteASave)
{
    NANDHostSetFree(1, 1);
    kq_lowdriver_extsetint(68, 1);
    // 68 gives the number of files and 69 the bytes; reading 69 then runs the check. Two blocks do
    // not fit in the one that is free, and exactly 16384 bytes do.
    kq_lowdriver_extsetint(69, 2 * 16384);
    EXPECT_EQ(kq_lowdriver_extgetint(69), 0);
    kq_lowdriver_extsetint(69, 16384);
    EXPECT_EQ(kq_lowdriver_extgetint(69), 1);

    // The space check's numbers are never read as the banner's texts.
    NANDHostSetFree(2048, 64);
    kq_lowdriver_extrun(73);
    std::string written = banner();
    ASSERT_EQ(written.size(), 24736u + 8u * 4608u);
    // The byte count replaced the title set in SetUp, as both use parameter 0, so this banner is
    // written with an empty title.
    EXPECT_EQ(written[33], 0);
    kq_lowdriver_extsetvoid(70, const_cast<char16_t*>(title));
    kq_lowdriver_extrun(74); // the banner differs now: rewritten with the title
    EXPECT_EQ(banner()[33], 'V');

    ASSERT_EQ(save("pelvorsv", "profiles"), 1);
    // Setting 75 only names the save; running 75 deletes it.
    kq_lowdriver_extsetvoid(75, const_cast<char*>("pelvorsv"));
    kq_lowdriver_extrun(75);
    EXPECT_FALSE(flash.exists(home + "pelvorsv.sav"));
}

} // namespace
