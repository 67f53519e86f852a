/*
 * Loads the exercise tips into the table inherited from PVTipTable, one tip per key index the file
 * holds, and lets a request narrow its tips to those of one exercise.
 */
#include "game/PVExerciseTipsManager.h"

#include "game/PVFieldFile.h"

namespace {

constexpr const char* EXERCISETIPS_FILE = "config/Tips/TipsExercices.cfg";
// A tip's keys end in its position counted from 1.
constexpr int EXERCISETIPS_FIRSTKEY = 1;

} // namespace

uint32_t PVRequestExerciseTips::FilterByExerciseID(uint32_t id)
{
    return Filter([id](const PVExerciseTips* tip) { return tip->GetTipExerciseID() == id; });
}

PVExerciseTipsManager::PVExerciseTipsManager()
{
    Init();
}

// The tips are read as the coach tips are.
void PVExerciseTipsManager::Init()
{
    const PVFieldFile file(EXERCISETIPS_FILE);
    const std::vector<int> keys =
        file.GetListIndexes("TipExerciseCount", EXERCISETIPS_FIRSTKEY, {"LabelTip", "ExerciseTip"});
    PVExerciseTips** tips = AllocateTips(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        auto* tip = new PVExerciseTips();
        tip->SetTipName(file.GetText("LabelTip", keys[i]));
        tip->SetTipExerciseID(static_cast<uint32_t>(file.GetInt("ExerciseTip", keys[i])));
        // The id comes from the key and not from the array position, so gaps in the file remain
        // gaps in the ids: with keys 1 and 3 present, tips[1] has id 2.
        tip->SetTipId(static_cast<uint32_t>(keys[i] - EXERCISETIPS_FIRSTKEY));
        tips[i] = tip;
    }
}
