#include "game/PVTipsManager.h"

#include "game/PVFieldFile.h"

namespace {

constexpr const char* TIPS_FILE = "config/Tips/Tips.cfg";
// A tip's keys end in its position counted from 1.
constexpr int TIPS_FIRSTKEY = 1;

} // namespace

uint32_t PVRequestTips::FilterByState(eTipState state)
{
    return Filter([state](const PVTips* tip) { return tip->GetTipState() == state; });
}

uint32_t PVRequestTips::FilterByCardio(uint32_t cardio)
{
    return Filter([cardio](const PVTips* tip) { return tip->GetTipIsCardio() == cardio; });
}

PVTipsManager::PVTipsManager()
{
    Init();
}

// One tip per position below the count that the file holds a key for: a damaged count or a far
// key never makes more tips than the file describes, and a count below 0 makes none. Each tip's id
// stays its position in the file.
void PVTipsManager::Init()
{
    const PVFieldFile file(TIPS_FILE);
    const std::vector<int> keys = file.GetListIndexes("TipCount", TIPS_FIRSTKEY, {"LabelTip", "StateTip", "CardioTip"});
    PVTips** tips = AllocateTips(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        auto* tip = new PVTips();
        tip->SetTipName(file.GetText("LabelTip", keys[i]));
        tip->SetTipState(static_cast<eTipState>(file.GetInt("StateTip", keys[i])));
        tip->SetTipCardio(static_cast<uint32_t>(file.GetInt("CardioTip", keys[i])));
        tip->SetTipId(static_cast<uint32_t>(keys[i] - TIPS_FIRSTKEY));
        tips[i] = tip;
    }
}
