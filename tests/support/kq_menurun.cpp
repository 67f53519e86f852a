#include "tests/support/kq_menurun.h"

#include <algorithm>
#include <sstream>

#include <gtest/gtest.h>

#include "engine/core/kq_mem.h"
#include "engine/kernel/kq_driver.h"
#include "game/PVApplication.h"
#include "platform/dvd.h"
#include "platform/nand.h"
#include "platform/pad.h"
#include "platform/vi.h"
#include "tests/support/kq_programend.h"
#include "tests/support/kq_tempdir.h"

namespace {

struct MenuRunState {
    uint32_t firstframe = 0;
    KqMenuRunResult* result = nullptr;
};
MenuRunState menurun_state;

void menurun_present()
{
    std::vector<uint8_t> rgb;
    uint32_t width = 0, height = 0;
    const uint32_t presented = VIHostGetState().flushcount - 1;
    if (menurun_state.result == nullptr || !VIHostIsFrameSelected(presented) || !VIHostReadFrame(rgb, &width, &height))
        return;
    menurun_state.result->width = width;
    menurun_state.result->height = height;
    menurun_state.result->frames.emplace_back(presented - menurun_state.firstframe, std::move(rgb));
}

// A GUI coordinate (0 to 256) as the remote's pointer coordinate (-1 to 1).
float menurun_pointer(float gui) { return gui / 128.0f - 1.0f; }

} // namespace

std::string kq_profilefile()
{
    void* data = nullptr;
    int size = 0;
    const int result = kq_driver_memorycardload("pelvorsv", &data, &size);
    std::string bytes = result == 1 ? std::string(static_cast<const char*>(data), static_cast<size_t>(size)) : "";
    if (data != nullptr) kq_mem_deallocdebug(data, __FILE__, __LINE__);
    return bytes;
}

std::string kq_menuscript(const std::vector<KqMenuStep>& steps)
{
    std::vector<KqMenuStep> sorted = steps;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const KqMenuStep& a, const KqMenuStep& b) { return a.frame < b.frame; });
    std::ostringstream script;
    for (const KqMenuStep& step : sorted) {
        switch (step.kind) {
        case KqMenuStep::POINT:
            script << step.frame << "- 0 pointer " << menurun_pointer(step.x) << " " << menurun_pointer(step.y) << "\n";
            break;
        case KqMenuStep::PRESS_A: script << step.frame << " 0 buttons A\n"; break;
        case KqMenuStep::POWER: script << step.frame << " power\n"; break;
        }
    }
    return script.str();
}

KqMenuRunResult kq_menurun(const PVLinkedData& data, const char* disc, const std::vector<KqMenuStep>& steps,
                           const std::vector<uint32_t>& keep)
{
    KqMenuRunResult result;
    KqTempDir flash;
    DVDHostSetRoot(disc);
    EXPECT_TRUE(NANDHostSetRoot(flash.path().c_str()));
    NANDHostSetFree(2048, 64);
    OSHostSetTime(0);
    std::string error;
    EXPECT_TRUE(KPADHostLoadScript(kq_menuscript(steps), error)) << error;
    menurun_state = {VIHostGetState().flushcount, &result};
    std::string kept;
    for (uint32_t frame : keep) kept += (kept.empty() ? "" : ",") + std::to_string(menurun_state.firstframe + frame);
    if (!kept.empty()) {
        EXPECT_TRUE(VIHostSetFrameSelection(kept.c_str()));
    }
    const VIHostPresentHook previous = VIHostSetPresentHook(menurun_present);
    {
        KqProgramEndCatcher catcher;
        result.end = KqProgramEndCatcher::run(
            [&data] { PVMain(data, []() -> PVApplication* { return new PVApplication(); }); });
    }
    VIHostSetPresentHook(previous);
    VIHostSetFrameSelection(nullptr);
    result.save = kq_profilefile();
    KPADHostClearScript();
    menurun_state = {};
    return result;
}
