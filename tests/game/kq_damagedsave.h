// The save screen end to end on a profile file damaged before the program starts. The program
// loads it, reports it as corrupted and waits for the player; the stored file is looked at while
// the message waits, then A (Delete file) writes fresh profiles. A test program includes this once
// and defines kq_damagesave, which damages the stored bytes; the tests below are its tests.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/PVLinkedBlobs.h"
#include "game/PVMenu.h"
#include "game/menus/PVMenuStateMemory.h"
#include "platform/nand.h"
#include "tests/game/kq_runprobe.h"
#include "tests/game/kq_startmovie.h"
#include "tests/support/kq_golden.h"
#include "tests/support/kq_menurun.h"

// Changes the stored profile file's bytes.
void kq_damagesave(std::string& bytes);

namespace {

// Frames of the console's clock from the run's start: the message stands from before the first
// frame looked at until the press on its button ("Delete file", in the middle of the band).
constexpr uint32_t DAMAGEDSAVE_WAITING[] = {kq_pastmovie(2900), kq_pastmovie(2990)};
constexpr uint32_t DAMAGEDSAVE_PRESS = kq_pastmovie(3000);
constexpr uint32_t DAMAGEDSAVE_POWER = kq_pastmovie(3530);

std::string damagedsave_path()
{
    char home[NAND_MAX_PATH];
    EXPECT_EQ(NANDGetHomeDir(home), NAND_RESULT_OK);
    return std::string(NANDHostGetRoot()) + home + "/pelvorsv.sav";
}

std::string damagedsave_stored()
{
    std::ifstream file(damagedsave_path(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

class DamagedSaveTest : public ::testing::Test {
protected:
    static inline KqMenuRunResult s_run;
    static inline std::string s_damaged;
    // At each waiting frame: the stored file and the save screen's message.
    static inline std::vector<std::string> s_stored;
    static inline std::vector<std::string> s_message;

    static void look(uint32_t)
    {
        s_stored.push_back(damagedsave_stored());
        auto* menu = dynamic_cast<PVMenu*>(g_pMiniGame);
        auto* memory = menu ? dynamic_cast<PVMenuStateMemory*>(menu->m_pCurrentState) : nullptr;
        s_message.push_back(memory ? memory->m_pMemoryLabel->m_sID : "");
    }

    static void SetUpTestSuite()
    {
        // A player in slot 1 that the fresh profiles do not have.
        const KqMenuSeed seed = [](PVProfile* profiles[PVPROFILE_SLOTS]) {
            profiles[1]->SetIsUsed(1);
            profiles[1]->SetName(u"Cy");
        };
        const auto damage = [] {
            s_damaged = damagedsave_stored();
            ASSERT_FALSE(s_damaged.empty());
            kq_damagesave(s_damaged);
            std::ofstream(damagedsave_path(), std::ios::binary | std::ios::trunc) << s_damaged;
        };
        KqRunProbe probe({std::begin(DAMAGEDSAVE_WAITING), std::end(DAMAGEDSAVE_WAITING)}, look);
        s_run = kq_menurun(pv_linkeddata(), KQ_DATA_OUT,
                           {{DAMAGEDSAVE_PRESS - 20, KqMenuStep::POINT, 128.0f, 202.0f},
                            {DAMAGEDSAVE_PRESS, KqMenuStep::PRESS_A},
                            {DAMAGEDSAVE_POWER, KqMenuStep::POWER}},
                           {DAMAGEDSAVE_WAITING[0]}, seed, damage);
    }
};

// The message is the corrupted file's, the same screen as for any damaged file.
TEST_F(DamagedSaveTest, TheSaveScreenReportsTheFileAsCorrupted)
{
    ASSERT_EQ(s_message.size(), std::size(DAMAGEDSAVE_WAITING));
    for (const std::string& message : s_message) EXPECT_EQ(message, "NAND_07");
    ASSERT_EQ(s_run.frames.size(), 1u);
    EXPECT_TRUE(kq_matchesgolden(KqPicture{s_run.width, s_run.height, s_run.frames[0].second},
                                 "game/menus_memory_damaged"));
}

TEST_F(DamagedSaveTest, NothingIsWrittenOverTheFileWhileTheMessageWaits)
{
    ASSERT_EQ(s_stored.size(), std::size(DAMAGEDSAVE_WAITING));
    for (const std::string& stored : s_stored) EXPECT_TRUE(stored == s_damaged);
}

TEST_F(DamagedSaveTest, DeleteFileWritesFreshProfiles)
{
    EXPECT_EQ(s_run.end, OS_EXIT_SHUTDOWN);
    const std::vector<PVProfile> saved = kq_readprofiles(s_run.save);
    ASSERT_EQ(saved.size(), static_cast<size_t>(PVPROFILE_SLOTS));
    EXPECT_EQ(saved[1].GetIsUsed(), 0);
    EXPECT_EQ(saved[1].GetName()[0], u'\0');
    EXPECT_EQ(saved[PVPROFILE_SLOTS - 1].GetIsUsed(), 1);
}

} // namespace
