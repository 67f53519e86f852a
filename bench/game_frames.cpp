// Whole game frames: the program in process on the generated data, headless on the virtual clock,
// played along the path of a first workout (the straps skipped, the welcome screen's immediate
// training, the workout form, the planner and the room validated, the intro, the warm-up, and the
// block with the remote swinging), the power button pressed a little into the block.
//
// On a few steady stretches of real screens every other frame is drawn and the frames between are
// not (the graphics unit skips them, as for frames nobody looks at), so that a drawn frame and its
// undrawn neighbour do the same game work. Each frame's time is the process's CPU time from one
// presented frame to the next. A screen's benchmark reports the milliseconds of a drawn frame as
// its time (manual time, one iteration a drawn frame) and as counters: "frame_ms" a drawn frame,
// "logic_ms" an undrawn one (the game's own work), "drawing_ms" their difference, "median_ms" the
// median drawn frame, and the share of a 60 Hz frame a drawn one takes. The game runs once, before
// the first benchmark; run the program again for more samples. Under perf, the frames outside the
// stretches cost only the game's logic. The goal: a drawn frame of every screen in at most 8 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <time.h>
#include <vector>

#include "engine/toolkit/kq_toolkit.h"
#include "game/PVLinkedBlobs.h"
#include "game/PVMain.h"
#include "platform/dvd.h"
#include "platform/nand.h"
#include "platform/os.h"
#include "platform/pad.h"
#include "platform/vi.h"
#include "tests/game/kq_startmovie.h"
#include "tools/datagen/motion/datagen_motion.h"

namespace {

// A steady stretch of a screen, by presented frame, from the run's start.
struct Stretch {
    const char* name;
    uint32_t first, last;
};

// From the playthrough's timing, past the start-up movie: the welcome screen has settled by frame
// 700, the main menu by 900 and the planner by 1300; the intro runs from 1812, the warm-up from
// 3043 and the block from 7515 on.
constexpr Stretch kStretches[] = {
    {"menu_welcome", kq_pastmovie(700), kq_pastmovie(799)},
    {"menu_main", kq_pastmovie(880), kq_pastmovie(939)},
    {"menu_planner", kq_pastmovie(1300), kq_pastmovie(1379)},
    {"intro", kq_pastmovie(1900), kq_pastmovie(2099)},
    {"warmup", kq_pastmovie(4000), kq_pastmovie(4199)},
    {"block", kq_pastmovie(9000), kq_pastmovie(9199)},
};
constexpr uint32_t kPower = kq_pastmovie(9300);
constexpr uint32_t kSwingFrom = kq_pastmovie(7400);

// The path's presses: A at a frame, or a press on a button of the menus' GUI (0..256 units), the
// pointer entering a little aside first, as a player's does.
struct Press {
    uint32_t frame;
    float x, y;
};
constexpr uint32_t kSkipStraps = 120;
constexpr Press kPath[] = {
    {kq_pastmovie(820), 196.0f, 228.8f},  // immediate training
    {kq_pastmovie(960), 62.4f, 175.35f},  // workout
    {kq_pastmovie(1040), 67.4f, 103.7f},  // strength
    {kq_pastmovie(1120), 67.4f, 165.7f},  // beginner
    {kq_pastmovie(1200), 189.0f, 103.5f}, // shoulders
    {kq_pastmovie(1280), 213.0f, 228.8f}, // validate the form
    {kq_pastmovie(1360), 213.0f, 228.8f}, // validate the planner
    {kq_pastmovie(1440), 156.3f, 131.9f}, // contemporary room
    {kq_pastmovie(1520), 213.0f, 228.8f}, // validate the room
};

std::string frames_script()
{
    auto pointer = [](float gui) { return std::to_string(gui / 128.0f - 1.0f); };
    std::string script = std::to_string(kSkipStraps) + " 0 buttons A\n";
    for (const Press& press : kPath) {
        script += std::to_string(press.frame) + "- 0 pointer " + pointer(press.x - 2.0f) + " " + pointer(press.y) + "\n";
        script += std::to_string(press.frame + 2) + "- 0 pointer " + pointer(press.x) + " " + pointer(press.y) + "\n";
        script += std::to_string(press.frame + 10) + " 0 buttons A\n";
    }
    // The swing of the scripted tests: the acceleration alternating between the amplitude and rest.
    datagen_tmotion motion;
    std::string error;
    if (!datagen_motion_read(KQ_DATA_SOURCE "/content/motion.txt", motion, error)) std::fprintf(stderr, "%s\n", error.c_str());
    for (uint32_t frame = kSwingFrom; frame < kPower; ++frame)
        script += std::to_string(frame) + " 0 accel 0 " + (frame % 2 ? "0" : std::to_string(motion.amplitude)) + " 0\n";
    return script + std::to_string(kPower) + " power\n";
}

// The frames drawn: every other one of each stretch, numbered as the video stand-in counts them.
std::string frames_selection(uint32_t start)
{
    std::string list;
    for (const Stretch& stretch : kStretches)
        for (uint32_t frame = stretch.first; frame <= stretch.last; frame += 2)
            list += (list.empty() ? "" : ",") + std::to_string(start + frame);
    return list;
}

double frames_cpuseconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// CPU seconds of each presented frame, by number from the run's start.
std::vector<double> frames_seconds;
double frames_last;

void frames_present()
{
    const double now = frames_cpuseconds();
    frames_seconds.push_back(now - frames_last);
    frames_last = now;
}

struct ProgramEnd {};
void frames_end(OSHostExitRequest) { throw ProgramEnd{}; }

// The game's run, once a process.
const std::vector<double>& frames_run()
{
    static const bool ran = [] {
        const std::filesystem::path flash = std::filesystem::temp_directory_path() / "velmora_bench_frames_flash";
        std::filesystem::remove_all(flash);
        std::filesystem::create_directories(flash);
        DVDHostSetRoot(KQ_DATA_OUT);
        NANDHostSetRoot(flash.c_str());
        std::string error;
        if (!KPADHostLoadScript(frames_script(), error)) std::fprintf(stderr, "input script: %s\n", error.c_str());
        VIHostSetFrameSelection(frames_selection(VIHostGetState().flushcount).c_str());
        VIHostSetPresentHook(frames_present);
        OSHostSetExitHandler(frames_end);
        frames_last = frames_cpuseconds();
        kq_toolkit_register();
        try {
            PVMain(pv_linkeddata());
        } catch (const ProgramEnd&) {
        }
        std::filesystem::remove_all(flash);
        return true;
    }();
    (void)ran;
    return frames_seconds;
}

void BM_GameFrame(benchmark::State& state, const Stretch& stretch)
{
    const std::vector<double>& seconds = frames_run();
    double drawn = 0, undrawn = 0;
    int count = 0;
    std::vector<double> drawnframes;
    for (uint32_t frame = stretch.first; frame + 1 <= stretch.last && frame + 1 < seconds.size(); frame += 2, ++count) {
        drawn += seconds[frame];
        undrawn += seconds[frame + 1];
        drawnframes.push_back(seconds[frame]);
    }
    if (count == 0) {
        state.SkipWithError("the run ended before the stretch");
        return;
    }
    uint32_t frame = stretch.first;
    for (auto _ : state) {
        state.SetIterationTime(seconds[frame]);
        frame = frame + 2 <= stretch.last ? frame + 2 : stretch.first;
    }
    state.counters["frame_ms"] = 1e3 * drawn / count;
    state.counters["logic_ms"] = 1e3 * undrawn / count;
    state.counters["drawing_ms"] = 1e3 * (drawn - undrawn) / count;
    state.counters["of_60Hz"] = drawn / count * 60;
    // On a busy machine other programs' time slices stretch some frames: the median is steadier.
    std::nth_element(drawnframes.begin(), drawnframes.begin() + count / 2, drawnframes.end());
    state.counters["median_ms"] = 1e3 * drawnframes[size_t(count / 2)];
}

const bool frames_registered = [] {
    for (const Stretch& stretch : kStretches)
        benchmark::RegisterBenchmark(stretch.name, BM_GameFrame, stretch)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations((stretch.last - stretch.first + 2) / 2);
    return true;
}();

} // namespace
