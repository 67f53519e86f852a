// The game run in process for the menus' end-to-end tests: the program's start-up and main loop on
// the generated data, a fresh flash folder, a remote script built from steps in GUI units, and the
// chosen frames kept. The run ends on the script's "power", which unwinds back here.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "game/PVMain.h"
#include "platform/os.h"

// One scripted step of remote 0 at a frame of the console's clock, counted from the run's start.
struct KqMenuStep {
    enum Kind { POINT, PRESS_A, POWER };
    uint32_t frame;
    Kind kind;
    float x = 0.0f, y = 0.0f; // GUI units, for POINT: the pointer stays there from that frame on
};

// The remote script of the steps: the pointer held where last put, A held for one frame.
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

// Runs the program on the disc folder with an empty flash folder, keeping the frames listed.
KqMenuRunResult kq_menurun(const PVLinkedData& data, const char* disc, const std::vector<KqMenuStep>& steps,
                           const std::vector<uint32_t>& keep);
