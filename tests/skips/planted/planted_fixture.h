// A fixture that compares frames with goldens for its tests, which reach the golden header through
// it alone. Its frame is drawn otherwise when the processor's paths are capped at the baseline, as a
// baseline path that strayed from the wider ones would draw it.
#pragma once

#include <cstdlib>
#include <cstring>

#include "tests/support/kq_golden.h"

class PlantedFrames : public ::testing::Test {
protected:
    static KqPicture frame()
    {
        const char* cpu = std::getenv("KQ_CPU");
        const uint8_t shade = cpu != nullptr && std::strcmp(cpu, "baseline") == 0 ? 200 : 40;
        return KqPicture{4, 4, std::vector<uint8_t>(4 * 4 * 3, shade)};
    }
};
