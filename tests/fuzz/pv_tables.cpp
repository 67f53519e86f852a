// Feeds arbitrary text to the game's table readers as the exercise, coach-tip and exercise-tip files
// (the input's parts before, between and after its first two NUL bytes; an input without two is
// all three), then builds a whole workout from the catalogue read: three blocks planned from its first
// exercises, the warm-up, the blocks and the stretch drawn, and every sequence walked.
//
// Run with a corpus folder as its first argument: an empty folder is first seeded with tables of
// the form the game's data holds.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/kq_sys.h"
#include "engine/files/kq_file.h"
#include "game/PVException.h"
#include "game/PVExerciseManager.h"
#include "game/PVExerciseTipsManager.h"
#include "game/PVSessionManager.h"
#include "game/PVTipsManager.h"
#include "tests/support/kq_fuzzseeds.h"

namespace {

constexpr const char* files[] = {"config/Exercises/Exercises.cfg", "config/Tips/Tips.cfg",
                                 "config/Tips/TipsExercices.cfg"};

// One exercise of the seed catalogue.
struct SeedExercise {
    const char* name;
    int type;
    int group;
    int warmup;
};

std::string seedkey(const char* stem, size_t index, const std::string& value)
{
    return stem + std::to_string(index) + "(\"" + value + "\",\"\")\n";
}

void seed(const char* folder)
{
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error) || !std::filesystem::is_empty(folder, error)) return;
    const SeedExercise rows[] = {{"Jog", 1, 8, 1},      {"Skip", 1, 8, 1},     {"Hop", 1, 8, 1}, {"Curl", 0, 1, 0},
                                 {"Arm_RIGHT", 3, 1, 0}, {"Arm_LEFT", 3, 1, 0}, {"Pec", 3, 3, 0}};
    std::string all = "ExerciseCount(\"" + std::to_string(std::size(rows)) + "\",\"\")\n";
    for (size_t i = 0; i < std::size(rows); ++i)
        all += seedkey("FileName", i, rows[i].name) + seedkey("Type", i, std::to_string(rows[i].type)) +
               seedkey("MuscleGroup", i, std::to_string(rows[i].group)) +
               seedkey("Warmup", i, std::to_string(rows[i].warmup)) + seedkey("Number", i, std::to_string(10 + i)) +
               seedkey("To", i, "Walk");
    all += '\0';
    all += "TipCount(\"2\",\"\")\n" + seedkey("LabelTip", 1, "TIP1") + seedkey("StateTip", 1, "12") +
           seedkey("LabelTip", 2, "TIP2") + seedkey("StateTip", 2, "7") + seedkey("CardioTip", 2, "1");
    all += '\0';
    all += "TipExerciseCount(\"1\",\"\")\n" + seedkey("LabelTip", 1, "CURL") + seedkey("ExerciseTip", 1, "13");
    kq_fuzz_writeseed(folder, "tables.txt", std::vector<uint8_t>(all.begin(), all.end()));
    // No exercises, and counts and keys far past the tips there are: one tip per key, not tables
    // reaching them.
    std::string far = std::string(1, '\0') + "TipCount(\"2147483647\",\"\")\n" + seedkey("LabelTip", 1, "TIP1") +
                      seedkey("StateTip", 999999999, "12") + '\0' + "TipExerciseCount(\"536870913\",\"\")\n" +
                      seedkey("ExerciseTip", 536870912, "13");
    kq_fuzz_writeseed(folder, "fartables.txt", std::vector<uint8_t>(far.begin(), far.end()));
}

// Each coach-tip state and cardio flag, and each exercise's tips, as the workout asks for them.
void querytips(PVExerciseManager* table)
{
    PVTipsManager* tips = PVTipsManager::getsingleton();
    for (int state = 0; state < TIP_STATE_COUNT; ++state) {
        PVRequestTips* request = tips->CreateRequest("TipsRequest");
        request->FilterByState(static_cast<eTipState>(state));
        request->FilterByCardio(state & 1);
        for (uint32_t i = 0; i < request->GetAnswerCount(); ++i) (void)request->GetAnswer(i)->GetTipName()[0];
        tips->DestroyRequest("TipsRequest");
    }
    PVExerciseTipsManager* exercisetips = PVExerciseTipsManager::getsingleton();
    for (uint32_t e = 0; table != nullptr && e < table->GetExerciseCount(); ++e) {
        PVRequestExerciseTips* request = exercisetips->CreateRequest("ExerciseTipsRequest");
        request->FilterByExerciseID(table->GetExerciseByIndex(e)->GetID());
        exercisetips->DestroyRequest("ExerciseTipsRequest");
    }
}

// Blocks of the first three exercises' type and muscle group, drawn, then walked.
void buildsession()
{
    PVExerciseManager* table = PVExerciseManager::getsingleton();
    PVSessionManager* session = PVSessionManager::getsingleton();
    for (uint32_t slot = 1; slot <= 3 && slot <= table->GetExerciseCount(); ++slot) {
        const PVExercise* model = table->GetExerciseByIndex(slot - 1);
        session->SetCurrentSequenceIndex(slot);
        session->CreateNewSequence();
        session->GetCurrentSequence()->SetExerciseType(model->GetType());
        session->GetCurrentSequence()->SetMuscleGroup(model->GetMuscleGroup());
    }
    try {
        session->SetWarmUpSequence();
        session->SetWorkoutSequences();
        session->SetStretchSequence();
    } catch (const PVException&) {
        // A muscle group the table holds but no block may have.
    }
    for (uint32_t slot = 0; slot < session->GetSequenceCount(); ++slot) {
        session->SetCurrentSequenceIndex(slot);
        PVSequence* sequence = session->GetCurrentSequence();
        for (uint32_t i = 0; sequence != nullptr && i < sequence->GetExerciseCnt(); ++i) {
            sequence->SetCurrentExerciseIndex(i);
            session->GetNextExercise();
            session->GetPreviousExercise();
        }
        session->GetNextExercise();
        session->GetPreviousExercise();
    }
    PVSessionManager::deletesingleton();
}

// The catalogue when the text makes one, null for a text whose ids repeat, which is refused by a
// throw (tried on a manager of its own first: the singleton's block would stay behind).
PVExerciseManager* readcatalogue()
{
    try {
        PVExerciseManager probe;
    } catch (const PVException&) {
        return nullptr;
    }
    return PVExerciseManager::getsingleton();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    kq_fuzz_startengine();
    if (const char* corpus = kq_fuzz_corpusdir(*argc, *argv)) seed(corpus);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16) return 0;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> parts;
    for (size_t start = 0; parts.size() < 2;) {
        const size_t end = input.find('\0', start);
        if (end == std::string_view::npos) break;
        parts.push_back(input.substr(start, end - start));
        start = end + 1;
        if (parts.size() == 2) parts.push_back(input.substr(start));
    }
    if (parts.size() < 3) parts.assign(3, input);
    for (int i = 0; i < 3; ++i) kq_filememory_directinstall(files[i], parts[i].data(), static_cast<int>(parts[i].size()));
    kq_sys_initrandom(static_cast<int>(size));
    PVExerciseManager* table = readcatalogue();
    querytips(table);
    if (table != nullptr) buildsession();
    PVExerciseManager::deletesingleton();
    PVTipsManager::deletesingleton();
    PVExerciseTipsManager::deletesingleton();
    for (const char* file : files) kq_filememory_uninstall(file);
    return 0;
}
