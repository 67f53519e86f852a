/*
 * Drives a whole game run inside a test process and collects what it showed and saved. A list of
 * steps becomes the text of a remote script, and an optional seed becomes a profile file on the
 * flash folder before the program starts. While PVMain runs, a present hook copies the wanted
 * frames into the result through one shared state, which is filled just before the run and cleared
 * after it. The profile file is read back last, while the flash folder still exists.
 */
#include "tests/support/kq_menurun.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <sstream>

#include <gtest/gtest.h>

#include "engine/core/kq_mem.h"
#include "engine/kernel/kq_driver.h"
#include "game/PVApplication.h"
#include "game/PVMusicManager.h"
#include "platform/dvd.h"
#include "platform/nand.h"
#include "platform/pad.h"
#include "platform/vi.h"
#include "tests/support/kq_inputscript.h"
#include "tests/support/kq_programend.h"
#include "tests/support/kq_tempdir.h"

namespace {

constexpr const char* MENURUN_SAVENAME = "pelvorsv";

// The pointers refer to arguments and a local of kq_menurun, so they hold only during a run; a
// null result makes the hook do nothing.
struct MenuRunState {
    uint32_t firstframe = 0;
    KqMenuRunResult* result = nullptr;
    const KqMenuWatch* watch = nullptr;
    const std::vector<uint32_t>* keep = nullptr;
};
MenuRunState menurun_state;

// The flush count already includes the frame being presented, hence the minus one: with firstframe
// 120, a count of 121 is frame 0. The watch is called before the keep test, so it sees frames that
// are not kept as well.
void menurun_present()
{
    std::vector<uint8_t> rgb;
    uint32_t width = 0, height = 0;
    const uint32_t presented = VIHostGetState().flushcount - 1;
    if (menurun_state.result == nullptr) return;
    if (menurun_state.watch != nullptr && *menurun_state.watch) (*menurun_state.watch)(presented - menurun_state.firstframe);
    const uint32_t frame = presented - menurun_state.firstframe;
    const std::vector<uint32_t>& keep = *menurun_state.keep;
    // The picture is read back only for a kept frame; one that cannot be read is left out, so the
    // result may hold fewer frames than were asked for.
    if (std::find(keep.begin(), keep.end(), frame) == keep.end() || !VIHostReadFrame(rgb, &width, &height)) return;
    menurun_state.result->width = width;
    menurun_state.result->height = height;
    menurun_state.result->frames.emplace_back(frame, std::move(rgb));
}

// The frames drawn, kept or not, as the frame selection lists them from the first frame of the run;
// with none, the selection names a frame never reached.
std::string menurun_selection(const std::vector<uint32_t>& keep, const std::vector<KqFrameRange>& draw)
{
    // With a first frame of 120, keeping 5 and drawing 10 to 20 gives "125,130-140".
    const uint32_t first = menurun_state.firstframe;
    std::string selection;
    const auto add = [&selection](const std::string& item) { selection += (selection.empty() ? "" : ",") + item; };
    for (uint32_t frame : keep) add(std::to_string(first + frame));
    for (const KqFrameRange& range : draw)
        add(std::to_string(first + range.first) + "-" + std::to_string(first + range.last));
    return selection.empty() ? std::to_string(UINT32_MAX) : selection;
}

// A GUI coordinate (0 to 256) as the remote's pointer coordinate (-1 to 1).
float menurun_pointer(float gui) { return gui / 128.0f - 1.0f; }

// The seeded profile file goes through the game's record writer and the engine driver's save, so
// the run reads it as one the game wrote itself. The driver is started for that save only.
void menurun_seed(const KqMenuSeed& seed)
{
    PVProfile records[PVPROFILE_SLOTS]{};
    PVProfile* profiles[PVPROFILE_SLOTS];
    for (int slot = 0; slot < PVPROFILE_SLOTS; ++slot) {
        profiles[slot] = &records[slot];
        records[slot].Init(static_cast<uint8_t>(slot));
    }
    // Set before the seed is called, so the seed can still change it.
    records[PVPROFILE_SLOTS - 1].SetIsUsed(1);
    seed(profiles);
    std::vector<uint8_t> payload(PVSAVEDATA_SIZE);
    for (int slot = 0; slot < PVPROFILE_SLOTS; ++slot)
        PVProfileFile_Write(records[slot], payload.data() + slot * PVPROFILE_RECORDSIZE);
    kq_texternplugin* table = kq_driver_start(-1, nullptr, 1u << 20, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(kq_driver_memorycardsave(MENURUN_SAVENAME, payload.data(), PVSAVEDATA_SIZE, 0), 1);
    kq_driver_stop(table, nullptr);
}

} // namespace

// The loaded buffer belongs to the caller: it is copied with its explicit length, zero bytes
// included, and freed whatever the load answered.
std::string kq_profilefile()
{
    void* data = nullptr;
    int size = 0;
    const int result = kq_driver_memorycardload(MENURUN_SAVENAME, &data, &size);
    std::string bytes = result == 1 ? std::string(static_cast<const char*>(data), static_cast<size_t>(size)) : "";
    if (data != nullptr) kq_mem_deallocdebug(data, __FILE__, __LINE__);
    return bytes;
}

// The size must match exactly, so the empty string of a missing file gives an empty list.
std::vector<PVProfile> kq_readprofiles(const std::string& save)
{
    std::vector<PVProfile> profiles;
    if (save.size() != static_cast<size_t>(PVSAVEDATA_SIZE)) return profiles;
    profiles.resize(PVPROFILE_SLOTS);
    // The reader checks music ids against the music manager: one made here for that goes again.
    const bool hadmusic = PVMusicManager::peeksingleton() != nullptr;
    for (int slot = 0; slot < PVPROFILE_SLOTS; ++slot)
        PVProfileFile_Read(profiles[slot], reinterpret_cast<const uint8_t*>(save.data()) + slot * PVPROFILE_RECORDSIZE,
                           static_cast<uint8_t>(slot));
    if (!hadmusic) PVMusicManager::deletesingleton();
    return profiles;
}

// At frame 100 on (64, 128) with a delay of 10, the pointer is at (62, 128) from 100, at (64, 128)
// from 102, and A falls on 110. A delay below 2 would press before the pointer reaches the middle.
void kq_menupress(std::vector<KqMenuStep>& steps, uint32_t frame, KqGuiPoint at, uint32_t delay)
{
    steps.push_back({frame, KqMenuStep::POINT, at.x - 2.0f, at.y});
    steps.push_back({frame + 2, KqMenuStep::POINT, at.x, at.y});
    steps.push_back({frame + delay, KqMenuStep::PRESS_A});
}

std::string kq_menuscript(const std::vector<KqMenuStep>& steps)
{
    std::vector<KqMenuStep> sorted = steps;
    // Callers may add steps in any order; the stable sort keeps steps of one frame in the order
    // they were given.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const KqMenuStep& a, const KqMenuStep& b) { return a.frame < b.frame; });
    std::ostringstream script;
    std::string swings;
    for (const KqMenuStep& step : sorted) {
        switch (step.kind) {
        case KqMenuStep::POINT:
            // The open range holds the pointer from this frame on; a GUI x of 64 is written as
            // -0.5.
            script << step.frame << "- 0 pointer " << menurun_pointer(step.x) << " " << menurun_pointer(step.y) << "\n";
            break;
        case KqMenuStep::PRESS_A: script << step.frame << " 0 buttons A\n"; break;
        case KqMenuStep::HOLD_A: script << step.frame << "-" << step.until << " 0 buttons A\n"; break;
        case KqMenuStep::PRESS_B: script << step.frame << " 0 buttons B\n"; break;
        case KqMenuStep::POWER: script << step.frame << " power\n"; break;
        case KqMenuStep::MOVE:
            // The move writer appends, so without this a second move would repeat the lines of the
            // first.
            swings.clear();
            kq_inputscript_move(swings, step.frame, 0,
                                static_cast<float>(step.until - step.frame) / KQ_INPUTSCRIPT_FPS);
            script << swings;
            break;
        }
    }
    return script.str();
}

KqMenuRunResult kq_menurun(const PVLinkedData& data, const char* disc, const std::vector<KqMenuStep>& steps,
                           const std::vector<uint32_t>& keep, const KqMenuSeed& seed,
                           const std::function<void()>& prepare, const std::string& flash, const KqMenuWatch& watch,
                           const std::vector<KqFrameRange>& draw)
{
    KqMenuRunResult result;
    // A run ends on the power button with the game as its last frame left it, its heaps included:
    // the program cannot start again in the same process.
    static bool menurun_started = false;
    if (menurun_started) {
        ADD_FAILURE() << "one program run per process: give each run a test folder of its own";
        return result;
    }
    menurun_started = true;
    // Declared at function level so that the temporary folder outlasts the final read of the
    // profile file.
    std::optional<KqTempDir> temporary;
    std::string flashroot = flash;
    if (flashroot.empty()) {
        flashroot = temporary.emplace().path();
    } else {
        std::filesystem::remove_all(flashroot);
        std::filesystem::create_directories(flashroot);
    }
    DVDHostSetRoot(disc);
    EXPECT_TRUE(NANDHostSetRoot(flashroot.c_str()));
    NANDHostSetFree(2048, 64);
    if (seed) menurun_seed(seed);
    if (prepare) prepare();
    // Reset after seeding and `prepare`, so the run starts at the same time whatever they did.
    OSHostSetTime(0);
    std::string error;
    EXPECT_TRUE(KPADHostLoadScript(kq_menuscript(steps), error)) << error;
    // Taken after seeding and `prepare`, so frames they might present do not shift the numbering,
    // and before the selection below, which adds firstframe to its numbers.
    menurun_state = {VIHostGetState().flushcount, &result, &watch, &keep};
    EXPECT_TRUE(VIHostSetFrameSelection(menurun_selection(keep, draw).c_str()));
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
    // Drops the pointers to this call's arguments and result before they go out of scope.
    menurun_state = {};
    return result;
}
