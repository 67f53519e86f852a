// The game in its window as a person plays it: the program, started on an empty flash under a
// virtual X server of the test's own, is driven by real X input events (XTEST, through xdotool):
// Space past the health screen, the welcome's immediate training, the main menu's Workout, the
// form's choices, the planner and the room, into the workout's warm-up, each button clicked with a
// jump of the pointer onto it; Escape, the console's power button, ends it. The program keeps
// every tenth frame (KQ_FRAMEDIR, KQ_FRAMES, in frames/game_window of the working folder) and each
// screen is awaited until a kept frame matches its golden: the window runs on the real clock, so a
// screen comes when it comes and its animated parts (the coach, the room) are let off by a
// tolerance.
// Skipped, with the reason, where no X server can be started or the program has no window.
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/kq_golden.h"
#include "tests/support/kq_png.h"
#include "tests/support/kq_siblingprogram.h"
#include "tests/support/kq_tempdir.h"

extern char** environ;

namespace {

using window_clock = std::chrono::steady_clock;

// The program in its window, where it is built with one (SDL2).
#ifdef KQ_VELMORA_WINDOW
constexpr const char* WINDOW_PROGRAM = KQ_VELMORA_WINDOW;
#else
constexpr const char* WINDOW_PROGRAM = nullptr;
#endif

// Frames kept: every tenth, far beyond the run's length.
constexpr int WINDOW_KEEPEVERY = 10;
constexpr int WINDOW_KEEPUPTO = 60000;
// A channel nearer than this to the golden's is the same colour (the frames are drawn alike; this
// only forgives the pointer's smoothing).
constexpr int WINDOW_CHANNELTOLERANCE = 24;
// How long a screen may take to come, sanitizers and a busy machine included.
constexpr std::chrono::seconds WINDOW_PATIENCE{240};
// A screen found takes input once it has slid in (the game's time is the real clock's).
constexpr std::chrono::milliseconds WINDOW_SETTLE{2500};

// Window pixels of the buttons pressed (the picture is 640 x 480 at the window's first size).
struct WindowPoint {
    int x;
    int y;
};
constexpr WindowPoint WINDOW_IMMEDIATE = {490, 429};
constexpr WindowPoint WINDOW_WORKOUT = {156, 329};
constexpr WindowPoint WINDOW_STRENGTH = {168, 194};
constexpr WindowPoint WINDOW_BEGINNER = {168, 311};
constexpr WindowPoint WINDOW_SHOULDERS = {472, 194};
constexpr WindowPoint WINDOW_VALIDATE = {532, 429};
constexpr WindowPoint WINDOW_CONTEMPORARY = {391, 247};

// A screen awaited, and what the player does once it shows.
struct WindowStep {
    const char* golden;
    // Seconds from the previous step's input until the screen has surely settled, in the sanitizer
    // build on a quiet machine: with KQ_UPDATE_GOLDEN the newest kept frame then is the golden.
    int settle;
    // Pixels of the 640 x 480 that may differ (the coach and the room move on the real clock).
    int moving;
    std::vector<WindowPoint> clicks;
    const char* key; // an X key name pressed after the clicks, or null
};

const WindowStep window_steps[] = {
    {"game/window_health", 3, 0, {}, "space"},
    {"game/window_welcome", 100, 20000, {WINDOW_IMMEDIATE}, nullptr},
    {"game/window_mainmenu", 30, 20000, {WINDOW_WORKOUT}, nullptr},
    {"game/window_form", 25, 20000, {WINDOW_STRENGTH, WINDOW_BEGINNER, WINDOW_SHOULDERS, WINDOW_VALIDATE}, nullptr},
    {"game/window_planner", 25, 20000, {WINDOW_VALIDATE}, nullptr},
    {"game/window_room", 25, 20000, {WINDOW_CONTEMPORARY, WINDOW_VALIDATE}, nullptr},
    {"game/window_warmup", 80, 40000, {}, "Escape"},
};

// A child process: started with the environment given on top of ours, killed if still running
// when the test ends.
class WindowProcess {
public:
    WindowProcess() = default;
    WindowProcess(const WindowProcess&) = delete;
    WindowProcess& operator=(const WindowProcess&) = delete;
    ~WindowProcess()
    {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }

    bool start(const std::vector<std::string>& args, const std::vector<std::string>& env,
               const posix_spawn_file_actions_t* actions = nullptr)
    {
        std::vector<std::string> environment = env;
        for (char** e = environ; *e; ++e) environment.emplace_back(*e);
        std::vector<char*> argv, envp;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
        argv.push_back(nullptr);
        envp.push_back(nullptr);
        if (posix_spawnp(&pid_, argv[0], actions, nullptr, argv.data(), envp.data()) == 0) return true;
        pid_ = 0;
        return false;
    }

    // The exit status once the process has ended by itself within the time given; -1 otherwise.
    int wait(std::chrono::seconds patience)
    {
        const auto end = window_clock::now() + patience;
        while (pid_ > 0 && window_clock::now() < end) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = 0;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return -1;
    }

    bool running()
    {
        return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0;
    }

private:
    pid_t pid_ = 0;
};

// A virtual X server of the test's own, so that a desktop's real display is never driven: its
// display number comes back through -displayfd once it takes connections.
bool window_startx(WindowProcess& server, std::string& display)
{
    int fds[2];
    if (pipe(fds) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    const bool started = server.start({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24",
                                       "-nolisten", "tcp"},
                                      {}, &actions);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string number;
    pollfd ready{fds[0], POLLIN, 0};
    char c = 0;
    while (started && poll(&ready, 1, 20000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    display = ":" + number;
    return started && !number.empty();
}

// The newest frame the program has kept, by its number; empty before the first.
std::string window_newestframe(const std::string& folder)
{
    std::string newest;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.size() == 15 && name.compare(11, 4, ".png") == 0 && name > newest) newest = name;
    }
    return newest.empty() ? newest : folder + "/" + newest;
}

// Pixels with a channel farther than the tolerance from the golden's; -1 for another size.
long window_differing(const KqPicture& frame, const KqPicture& golden)
{
    if (frame.width != golden.width || frame.height != golden.height || frame.width == 0) return -1;
    long differing = 0;
    for (size_t i = 0; i < frame.rgb.size(); i += 3) {
        bool near = true;
        for (size_t c = 0; c < 3; ++c) near = near && std::abs(frame.rgb[i + c] - golden.rgb[i + c]) <= WINDOW_CHANNELTOLERANCE;
        differing += near ? 0 : 1;
    }
    return differing;
}

class GameWindowTest : public ::testing::Test {
protected:
    KqTempDir folder;
    WindowProcess server;
    WindowProcess game;
    std::string display;
    std::string frames;

    void SetUp() override
    {
        if (WINDOW_PROGRAM == nullptr) GTEST_SKIP() << "the program is built without its window (SDL2, libsdl2-dev)";
        if (!window_startx(server, display))
            GTEST_SKIP() << "no X server could be started (Xvfb, from .ci/deps test): the window is not tested";
        // Kept in the build tree, as the headless runs' frames are, for a look after a failure; a
        // run with its processor paths capped (KQ_CPU) in a folder of its own, as it may run beside.
        const char* cpu = std::getenv("KQ_CPU");
        frames = std::filesystem::absolute(cpu ? std::string("frames/") + cpu + "/game_window" : "frames/game_window").string();
        std::filesystem::remove_all(frames);
        std::string keep = "0";
        for (int f = WINDOW_KEEPEVERY; f <= WINDOW_KEEPUPTO; f += WINDOW_KEEPEVERY) keep += "," + std::to_string(f);
        std::filesystem::create_directories(folder.path() + "/flash");
        // The X libraries SDL loads and unloads leave blocks LeakSanitizer cannot trace back: the
        // headless runs check the same code for leaks.
        std::vector<std::string> program = kq_emulator();
        program.push_back(WINDOW_PROGRAM);
        ASSERT_TRUE(game.start(program, {"DISPLAY=" + display, "KQ_FRAMEDIR=" + frames, "KQ_FRAMES=" + keep,
                                         "KQ_FLASH=" + folder.path() + "/flash", "KQ_HEADLESS=0",
                                         "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"}));
    }

    // xdotool's commands on the test's display, each event through XTEST.
    void xdotool(const std::string& commands)
    {
        const std::string line = "DISPLAY=" + display + " xdotool " + commands;
        ASSERT_EQ(std::system(line.c_str()), 0) << line;
    }

    // A click sent with a jump of the pointer onto the button, as a script or a tablet gives it:
    // the button acts where the click's own event says, not where the pointer was the frame before.
    void click(WindowPoint at)
    {
        xdotool("search --sync --name '^velmora$' mousemove --window %1 " + std::to_string(at.x) + " " + std::to_string(at.y) +
                " click 1 sleep 1.2");
    }

    // Waits for a kept frame that shows the step's screen; with KQ_UPDATE_GOLDEN the newest frame
    // once the screen has had time to settle becomes the golden.
    ::testing::AssertionResult awaitscreen(const WindowStep& step)
    {
        kq_markgolden(step.golden);
        if (std::getenv("KQ_UPDATE_GOLDEN")) {
            std::this_thread::sleep_for(std::chrono::seconds(step.settle));
            return kq_matchesgolden(kq_readpng(window_newestframe(frames)), step.golden);
        }
        const KqPicture golden = kq_readpng(std::string(KQ_FIXTURES_DIR) + "/" + step.golden + ".png");
        const auto end = window_clock::now() + WINDOW_PATIENCE;
        std::string seen;
        long nearest = -1;
        while (window_clock::now() < end && game.running()) {
            const std::string newest = window_newestframe(frames);
            if (newest != seen) {
                seen = newest;
                const long differing = window_differing(kq_readpng(newest), golden);
                if (differing >= 0 && differing <= step.moving) {
                    std::printf("%s: %s, %ld pixels apart\n", step.golden, seen.c_str(), differing);
                    std::this_thread::sleep_for(WINDOW_SETTLE);
                    return ::testing::AssertionSuccess();
                }
                if (differing >= 0 && (nearest < 0 || differing < nearest)) nearest = differing;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return ::testing::AssertionFailure() << step.golden << " never showed: the nearest kept frame had " << nearest
                                             << " pixels apart, the last was " << seen;
    }
};

TEST_F(GameWindowTest, PlaysFromTheHealthScreenIntoAWorkoutWithMouseAndKeys)
{
    for (const WindowStep& step : window_steps) {
        ASSERT_TRUE(awaitscreen(step));
        for (const WindowPoint& at : step.clicks) ASSERT_NO_FATAL_FAILURE(click(at));
        // Keys go to the window with the input focus.
        if (step.key) {
            ASSERT_NO_FATAL_FAILURE(
                xdotool(std::string("search --sync --name '^velmora$' windowfocus %1 sleep 0.2 key ") + step.key));
        }
    }
    EXPECT_EQ(game.wait(WINDOW_PATIENCE), 0) << "the power button ends the program";
}

} // namespace
