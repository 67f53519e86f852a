// Golden frames: a picture drawn by a test compared, channel by channel within a tolerance, with
// a PNG fixture under tests/fixtures/. With KQ_UPDATE_GOLDEN set in the environment the test
// writes the fixture instead and is reported skipped, never passed, so that a stray variable cannot
// turn the comparisons green; look at a rewritten fixture before committing it.
#pragma once

#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/gx.h"
#include "tests/support/kq_goldenmark.h"
#include "tests/support/kq_png.h"

// The embedded frame buffer's colours over a rectangle, alpha left out.
inline KqPicture kq_efbpicture(uint16_t left, uint16_t top, uint32_t width, uint32_t height)
{
    KqPicture picture{width, height, std::vector<uint8_t>(size_t{width} * height * 3)};
    uint8_t* out = picture.rgb.data();
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x, out += 3) {
            uint32_t argb = 0;
            GXPeekARGB(static_cast<uint16_t>(left + x), static_cast<uint16_t>(top + y), &argb);
            out[0] = static_cast<uint8_t>(argb >> 16);
            out[1] = static_cast<uint8_t>(argb >> 8);
            out[2] = static_cast<uint8_t>(argb);
        }
    }
    return picture;
}

// Every channel of every pixel within `tolerance` of the fixture tests/fixtures/<name>.png.
inline ::testing::AssertionResult kq_matchesgolden(const KqPicture& picture, const std::string& name,
                                                   int tolerance = 2)
{
    kq_markgolden(name);
    // Appended rather than added: gcc 12 takes a chain of temporary strings for an overrun.
    std::string path = KQ_FIXTURES_DIR "/";
    path.append(name).append(".png");
    if (std::getenv("KQ_UPDATE_GOLDEN")) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        if (!kq_writepng(path, picture)) return ::testing::AssertionFailure() << "cannot write " << path;
        // A skip that lets the test go on, so that every golden of the test is written.
        GTEST_MESSAGE_(("wrote " + path).c_str(), ::testing::TestPartResult::kSkip);
        return ::testing::AssertionSuccess() << "wrote " << path;
    }
    const KqPicture golden = kq_readpng(path);
    if (golden.width != picture.width || golden.height != picture.height)
        return ::testing::AssertionFailure() << path << ": " << golden.width << "x" << golden.height
                                             << " for a picture of " << picture.width << "x" << picture.height;
    int wrong = 0;
    std::ostringstream first;
    for (uint32_t y = 0; y < picture.height; ++y) {
        for (uint32_t x = 0; x < picture.width; ++x) {
            const uint8_t* got = picture.at(x, y);
            const uint8_t* want = golden.at(x, y);
            bool near = true;
            for (int c = 0; c < 3; ++c) near = near && std::abs(got[c] - want[c]) <= tolerance;
            if (near) continue;
            if (wrong++ < 4)
                first << " (" << x << "," << y << ") " << int(got[0]) << "," << int(got[1]) << "," << int(got[2])
                      << " for " << int(want[0]) << "," << int(want[1]) << "," << int(want[2]) << ";";
        }
    }
    if (wrong == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << name << ": " << wrong << " pixels differ:" << first.str();
}
