// The game run in process for the menus' end-to-end tests: the program's start-up and main loop on
// the generated data, a fresh flash folder, a remote script built from steps in GUI units, and the
// chosen frames kept. The run ends on the script's "power", which unwinds back here.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "game/PVMain.h"
#include "game/PVProfileManager.h"
#include "platform/os.h"

// One scripted step of remote 0 at a frame of the console's clock, counted from the run's start.
struct KqMenuStep {
    // PRESS_A and PRESS_B hold the button for one frame; HOLD_A holds A from `frame` through
    // `until` (a drag, with POINT steps in between); MOVE swings the remote from `frame` up to
    // `until`, as a player doing the exercise.
    enum Kind { POINT, PRESS_A, HOLD_A, PRESS_B, POWER, MOVE };
    uint32_t frame;
    Kind kind;
    float x = 0.0f, y = 0.0f; // GUI units, for POINT: the pointer stays there from that frame on
    uint32_t until = 0;
};

// A point of the menus' GUI space, in GUI units.
struct KqGuiPoint {
    float x, y;
};

// A press of A on the button at `at`: the pointer enters a little aside at `frame`, then its middle,
// so that a button under a pointer that has not moved is entered too; A comes `delay` frames later.
void kq_menupress(std::vector<KqMenuStep>& steps, uint32_t frame, KqGuiPoint at, uint32_t delay = 10);

// The remote script of the steps: the pointer held where last put.
std::string kq_menuscript(const std::vector<KqMenuStep>& steps);

struct KqMenuRunResult {
    OSHostExitRequest end = OS_EXIT_NONE;
    // The kept frames, by number from the run's first presented frame, as RGB bytes.
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> frames;
    uint32_t width = 0, height = 0;
    // The profile file's payload at the end, empty without one.
    std::string save;
};

// The profile file's payload on the flash now, empty without one.
std::string kq_profilefile();

// The four records of a profile file's payload, read back with the game's reader; none for a
// payload that is not a whole profile file.
std::vector<PVProfile> kq_readprofiles(const std::string& save);

// Edits the four profiles as the game's first start makes them (every slot's defaults, slot 3
// used), which the game's own writer then stores as the profile file the run starts with.
using KqMenuSeed = std::function<void(PVProfile* profiles[PVPROFILE_SLOTS])>;

// Frames from `first` through `last`, counted from the run's start.
struct KqFrameRange {
    uint32_t first, last;
};

// Called at every presented frame with its number from the run's start, to watch the game's objects.
using KqMenuWatch = std::function<void(uint32_t frame)>;

// Runs the program on the disc folder, once a process, with a flash folder that is empty, or holds the
// seeded profile file, keeping (and drawing) only the frames listed; the frames of `draw` are drawn
// too, and not kept. `prepare` runs last before the
// program starts, once the seeded file is stored: a flash without room, a damaged file, the files of
// an earlier run. The flash is a temporary folder, or the folder named by `flash`, emptied first and
// kept after the run for a later one (another process) to start on.
KqMenuRunResult kq_menurun(const PVLinkedData& data, const char* disc, const std::vector<KqMenuStep>& steps,
                           const std::vector<uint32_t>& keep, const KqMenuSeed& seed = {},
                           const std::function<void()>& prepare = {}, const std::string& flash = {},
                           const KqMenuWatch& watch = {}, const std::vector<KqFrameRange>& draw = {});
