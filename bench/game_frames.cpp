// Whole game frames: the program in process on the generated data, headless on the virtual clock,
// played along the path of a first workout (the straps skipped, the welcome screen's immediate
// training, the workout form, the planner and the room validated, the intro, the warm-up, and the
// block with the remote swinging), the power button pressed a little into the block.
//
// On a few steady stretches of real screens every other frame is drawn and the frames between are
// not (the graphics unit skips them, as for frames nobody looks at), so that a drawn frame and its
// undrawn neighbour do the same game work. Each frame's time runs from one presented frame to the
// next. The game is played once on one thread, then on two and on four (GXHostSetThreads), each in
// a process of its own (a game runs once a process), one after the other, before the first
// benchmark; run the program again for more samples. A screen's benchmark at a thread count
// ("<screen>/threads:<n>") reports the milliseconds of a drawn frame as its time (manual time, one
// iteration a drawn frame) and as counters: "frame_ms" a drawn frame, "cpu_ms" the process's CPU
// time over it (every thread's), "game_cpu_ms" the game's own thread's (with the graphics unit
// beside it, its bands drawn while it waits for the unit included), "unit_wait_ms" the time it waits
// for the unit (the rest of the frame is the processor's own part, the least a frame can take),
// "logic_ms" an undrawn one (the game's own work), "drawing_ms" their difference, "median_ms" the
// median drawn frame, "of_one_thread" its frame's time over the one-thread run's, the share of a
// 60 Hz frame a drawn one takes, and "first_ms" the stretch's first drawn frame (a screen's first
// frames draw its new textures). Under perf, the frames outside the stretches cost only the game's
// logic, and they are most of a run: a profile of the whole run is mostly theirs. The goal: a
// drawn frame of every screen in at most 8 ms, and at two threads at most 0.55 of its one-thread
// time.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <time.h>
#include <vector>

#include "engine/toolkit/kq_toolkit.h"
#include "game/PVLinkedBlobs.h"
#include "game/PVMain.h"
#include "platform/dvd.h"
#include "platform/gx.h"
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
        for (uint32_t frame = stretch.first; frame <= stretch.last; frame += 2) {
            if (!list.empty()) list += ',';
            list += std::to_string(start + frame);
        }
    return list;
}

// The thread counts the game is played on; the first is the one the others are measured against.
constexpr uint32_t kThreads[] = {1, 2, 4};

double frames_seconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Seconds of each presented frame, by number from the run's start: wall, the process's CPU and the
// game's thread's CPU seconds, then the game's thread's seconds waiting for the graphics unit.
constexpr clockid_t kClocks[] = {CLOCK_MONOTONIC, CLOCK_PROCESS_CPUTIME_ID, CLOCK_THREAD_CPUTIME_ID};
constexpr size_t kMeasures = std::size(kClocks) + 1;
struct FrameTimes {
    std::vector<double> clock[kMeasures];
};

double frames_measure(size_t k)
{
    return k < std::size(kClocks) ? frames_seconds(kClocks[k]) : GXHostGetUnitWaitSeconds();
}

FrameTimes frames_times;
double frames_last[kMeasures];

void frames_present()
{
    for (size_t k = 0; k < kMeasures; ++k) {
        const double now = frames_measure(k);
        frames_times.clock[k].push_back(now - frames_last[k]);
        frames_last[k] = now;
    }
}

struct ProgramEnd {};
void frames_end(OSHostExitRequest) { throw ProgramEnd{}; }

// The game's run in this process, on `threads` threads.
void frames_play(uint32_t threads)
{
    // A folder of this process's own: two runs at once would otherwise clear each other's saves.
    std::filesystem::path flash = std::filesystem::temp_directory_path() / "velmora_bench_frames_flash.";
    flash += std::to_string(getpid());
    std::filesystem::remove_all(flash);
    std::filesystem::create_directories(flash);
    DVDHostSetRoot(KQ_DATA_OUT);
    NANDHostSetRoot(flash.c_str());
    GXHostSetThreads(threads);
    std::string error;
    if (!KPADHostLoadScript(frames_script(), error)) std::fprintf(stderr, "input script: %s\n", error.c_str());
    VIHostSetFrameSelection(frames_selection(VIHostGetState().flushcount).c_str());
    VIHostSetPresentHook(frames_present);
    OSHostSetExitHandler(frames_end);
    for (size_t k = 0; k < kMeasures; ++k) frames_last[k] = frames_measure(k);
    kq_toolkit_register();
    try {
        PVMain(pv_linkeddata());
    } catch (const ProgramEnd&) {
    }
    std::filesystem::remove_all(flash);
}

// The times of a run played in a child process, passed back through a pipe: the count, then each
// measure's seconds.
FrameTimes frames_playapart(uint32_t threads)
{
    int ends[2];
    if (pipe(ends) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        close(ends[0]);
        frames_play(threads);
        const uint64_t count = frames_times.clock[0].size();
        bool written = write(ends[1], &count, sizeof count) == sizeof count;
        for (const std::vector<double>& times : frames_times.clock) {
            const auto* bytes = reinterpret_cast<const char*>(times.data());
            for (size_t done = 0, size = count * sizeof(double); written && done < size;) {
                const ssize_t n = write(ends[1], bytes + done, size - done);
                written = n > 0;
                done += written ? size_t(n) : 0;
            }
        }
        _exit(written ? 0 : 1);
    }
    close(ends[1]);
    std::vector<char> bytes;
    char chunk[65536];
    for (ssize_t n; (n = read(ends[0], chunk, sizeof chunk)) > 0;) bytes.insert(bytes.end(), chunk, chunk + n);
    close(ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    FrameTimes times;
    uint64_t count = 0;
    if (bytes.size() < sizeof count || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return times;
    std::memcpy(&count, bytes.data(), sizeof count);
    if (bytes.size() != sizeof count + kMeasures * count * sizeof(double)) return times;
    const char* at = bytes.data() + sizeof count;
    for (std::vector<double>& clock : times.clock) {
        clock.resize(count);
        std::memcpy(clock.data(), at, count * sizeof(double));
        at += count * sizeof(double);
    }
    return times;
}

// The runs, once a process, by thread count.
const std::map<uint32_t, FrameTimes>& frames_runs()
{
    static const std::map<uint32_t, FrameTimes> runs = [] {
        std::map<uint32_t, FrameTimes> played;
        for (uint32_t threads : kThreads) played[threads] = frames_playapart(threads);
        return played;
    }();
    return runs;
}

// A stretch's drawn frames of a run, and the means of its drawn frames by each measure and of its
// undrawn frames.
struct StretchTimes {
    std::vector<double> drawn;
    double mean[kMeasures] = {}, undrawn = 0;
    int count = 0;
};

StretchTimes frames_stretch(const FrameTimes& times, const Stretch& stretch)
{
    StretchTimes s;
    const std::vector<double>& wall = times.clock[0];
    for (uint32_t frame = stretch.first; frame + 1 <= stretch.last && frame + 1 < wall.size(); frame += 2) {
        s.drawn.push_back(wall[frame]);
        for (size_t k = 0; k < kMeasures; ++k) s.mean[k] += times.clock[k][frame];
        s.undrawn += wall[frame + 1];
        ++s.count;
    }
    for (double& mean : s.mean) mean /= std::max(s.count, 1);
    s.undrawn /= std::max(s.count, 1);
    return s;
}

void BM_GameFrame(benchmark::State& state, const Stretch& stretch, uint32_t threads)
{
    const FrameTimes& times = frames_runs().at(threads);
    StretchTimes s = frames_stretch(times, stretch);
    if (s.count == 0) {
        state.SkipWithError("the run ended before the stretch");
        return;
    }
    uint32_t frame = stretch.first;
    for (auto _ : state) {
        state.SetIterationTime(times.clock[0][frame]);
        frame = frame + 2 <= stretch.last ? frame + 2 : stretch.first;
    }
    state.counters["frame_ms"] = 1e3 * s.mean[0];
    state.counters["cpu_ms"] = 1e3 * s.mean[1];
    state.counters["game_cpu_ms"] = 1e3 * s.mean[2];
    state.counters["unit_wait_ms"] = 1e3 * s.mean[3];
    state.counters["logic_ms"] = 1e3 * s.undrawn;
    state.counters["drawing_ms"] = 1e3 * (s.mean[0] - s.undrawn);
    state.counters["of_60Hz"] = s.mean[0] * 60;
    state.counters["first_ms"] = 1e3 * s.drawn.front();
    const StretchTimes one = frames_stretch(frames_runs().at(kThreads[0]), stretch);
    if (one.count) state.counters["of_one_thread"] = s.mean[0] / one.mean[0];
    // On a busy machine other programs' time slices stretch some frames: the median is steadier.
    std::nth_element(s.drawn.begin(), s.drawn.begin() + s.count / 2, s.drawn.end());
    state.counters["median_ms"] = 1e3 * s.drawn[size_t(s.count / 2)];
}

const bool frames_registered = [] {
    for (const Stretch& stretch : kStretches)
        for (uint32_t threads : kThreads)
            benchmark::RegisterBenchmark((std::string(stretch.name) + "/threads:" + std::to_string(threads)).c_str(),
                                         BM_GameFrame, stretch, threads)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations((stretch.last - stretch.first + 2) / 2);
    return true;
}();

} // namespace
