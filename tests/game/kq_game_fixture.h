// The game tables' tests: a started driver and heap, table files written by the test as memory files
// under the names the game reads, the table managers deleted at the end, and a heap that holds no
// more blocks afterwards than before.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/core/kq_lowmem.h"
#include "engine/core/kq_sys.h"
#include "engine/files/kq_file.h"
#include "game/PVExerciseManager.h"
#include "game/PVExerciseTipsManager.h"
#include "game/PVMealManager.h"
#include "game/PVMusicManager.h"
#include "game/PVProfileManager.h"
#include "game/PVSessionManager.h"
#include "game/PVSportsRoomManager.h"
#include "game/PVTipsManager.h"
#include "game/PVWiiRemotes.h"
#include "tests/framework/kq_framework_fixture.h"
#include "tests/support/kq_test_fixture.h"

constexpr const char* KQ_EXERCISEFILE = "config/Exercises/Exercises.cfg";
constexpr const char* KQ_TIPSFILE = "config/Tips/Tips.cfg";
constexpr const char* KQ_EXERCISETIPSFILE = "config/Tips/TipsExercices.cfg";

// One exercise of a test catalogue, with the keys most tests need.
struct KqExerciseRow {
    std::string name;
    eExerciseType type;
    eMuscleGroup group;
    int number;
    int warmup = 0;
};

// The exercise file of these rows, keys counted from 0, followed by any extra keys.
inline std::string kq_exercisetext(const std::vector<KqExerciseRow>& rows,
                                   std::initializer_list<std::pair<const char*, std::string>> extra = {})
{
    std::string text = kq_fieldtext({{"ExerciseCount", std::to_string(rows.size())}});
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::string n = std::to_string(i);
        const KqExerciseRow& row = rows[i];
        text += kq_fieldtext({{("FileName" + n).c_str(), row.name},
                              {("Type" + n).c_str(), std::to_string(row.type)},
                              {("MuscleGroup" + n).c_str(), std::to_string(row.group)},
                              {("Number" + n).c_str(), std::to_string(row.number)},
                              {("Warmup" + n).c_str(), std::to_string(row.warmup)}});
    }
    return text + kq_fieldtext(extra);
}

// The managers of the players' data, the rooms, the music, the meals and the remotes.
inline void kq_deletegamemanagers()
{
    PVProfileManager::deletesingleton();
    PVMusicManager::deletesingleton();
    PVMealManager::deletesingleton();
    PVSportsRoomManager::deletesingleton();
    PVWiiRemotes::deletesingleton();
    PVSessionManager::deletesingleton();
}

class KqGameTest : public KqModuleTest {
protected:
    void SetUp() override
    {
        usedriver(16u << 20);
        const int blocks = kq_lowmem_getnbusedblock();
        use([] {},
            [blocks] {
                PVSessionManager::deletesingleton();
                PVExerciseManager::deletesingleton();
                PVTipsManager::deletesingleton();
                PVExerciseTipsManager::deletesingleton();
                kq_deletegamemanagers();
                EXPECT_EQ(kq_lowmem_getnbusedblock(), blocks) << "blocks left on the heap";
            });
    }

    // A file the game reads, for the rest of the test.
    void write(const char* name, const std::string& text)
    {
        use([&] { kq_filememory_directinstall(name, text.data(), static_cast<int>(text.size())); },
            [name = std::string(name)] { kq_filememory_uninstall(name.c_str()); });
    }

    // The catalogue of these rows, read.
    PVExerciseManager* catalogue(const std::vector<KqExerciseRow>& rows)
    {
        write(KQ_EXERCISEFILE, kq_exercisetext(rows));
        return PVExerciseManager::getsingleton();
    }

    // The animation names of a sequence's exercises, in order.
    static std::vector<std::string> names(PVSequence* walk)
    {
        std::vector<std::string> result;
        for (uint32_t i = 0; i < walk->GetExerciseCnt(); ++i) {
            walk->SetCurrentExerciseIndex(i);
            result.emplace_back(walk->GetCurrentExercise()->GetAnimationFile());
        }
        if (walk->GetExerciseCnt() > 0) walk->SetCurrentExerciseIndex(0);
        return result;
    }
};
