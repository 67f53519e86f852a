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

// The count is cut as the coach tips' is.
void PVExerciseTipsManager::Init()
{
    const PVFieldFile file(EXERCISETIPS_FILE);
    const int end = file.GetListEnd("TipExerciseCount", EXERCISETIPS_FIRSTKEY, "LabelTip", "ExerciseTip");
    PVExerciseTips** tips = AllocateTips(static_cast<uint32_t>(end - EXERCISETIPS_FIRSTKEY));
    for (int i = 0; i + EXERCISETIPS_FIRSTKEY < end; ++i) {
        auto* tip = new PVExerciseTips();
        tip->SetTipName(file.GetText("LabelTip", i + EXERCISETIPS_FIRSTKEY));
        tip->SetTipExerciseID(static_cast<uint32_t>(file.GetInt("ExerciseTip", i + EXERCISETIPS_FIRSTKEY)));
        tip->SetTipId(static_cast<uint32_t>(i));
        tips[i] = tip;
    }
}
