// A fixture that compares frames with goldens for its tests, which reach the golden header through
// it alone. Where PLANTED_BASELINE_STRAYS is set, its frame is drawn otherwise when the processor's
// paths are capped at the baseline, as a baseline path that strayed from the wider ones would draw it.
#pragma once

#include <cstdlib>
#include <cstring>

#include "tests/support/kq_golden.h"

class PlantedFrames : public ::testing::Test {
protected:
    static KqPicture frame()
    {
        const char* cpu = std::getenv("KQ_CPU");
        const bool strays = std::getenv("PLANTED_BASELINE_STRAYS") != nullptr && cpu != nullptr &&
                            std::strcmp(cpu, "baseline") == 0;
        const uint8_t shade = strays ? 200 : 40;
        return KqPicture{4, 4, std::vector<uint8_t>(4 * 4 * 3, shade)};
    }
};
