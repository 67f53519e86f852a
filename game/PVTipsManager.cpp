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

// The count is cut to the highest tip the file holds a key for: a damaged count never makes
// more tips than the file describes, and one below 0 makes none.
void PVTipsManager::Init()
{
    const PVFieldFile file(TIPS_FILE);
    const int end = file.GetListEnd("TipCount", TIPS_FIRSTKEY, "LabelTip", "StateTip", "CardioTip");
    PVTips** tips = AllocateTips(static_cast<uint32_t>(end - TIPS_FIRSTKEY));
    for (int i = 0; i + TIPS_FIRSTKEY < end; ++i) {
        auto* tip = new PVTips();
        tip->SetTipName(file.GetText("LabelTip", i + TIPS_FIRSTKEY));
        tip->SetTipState(static_cast<eTipState>(file.GetInt("StateTip", i + TIPS_FIRSTKEY)));
        tip->SetTipCardio(static_cast<uint32_t>(file.GetInt("CardioTip", i + TIPS_FIRSTKEY)));
        tip->SetTipId(static_cast<uint32_t>(i));
        tips[i] = tip;
    }
}
