// Input scripts in driver tests: loading one (a refused script fails the test), flipping frames
// until the script's frame has been read, and writing remote motion that the game's move detection
// reads as the exercise limits of data/content/motion.txt expect.
#pragma once

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/kernel/kq_driver.h"
#include "platform/pad.h"
#include "tools/datagen/motion/datagen_motion.h"

// Script frames a second (the console's 60 Hz).
constexpr int KQ_INPUTSCRIPT_FPS = 60;

inline void kq_test_script(const std::string& text)
{
    std::string error;
    ASSERT_TRUE(KPADHostLoadScript(text, error)) << error;
}

inline void kq_test_flipto(uint32_t last)
{
    while (KPADHostGetFrame() < last) kq_driver_screenflush2d();
}

// The scripted amplitude d in g, from the file the exercise limits come from.
inline float kq_inputscript_amplitude()
{
    static const float amplitude = [] {
        datagen_tmotion motion;
        std::string error;
        if (!datagen_motion_read(KQ_DATA_DIR "/content/motion.txt", motion, error)) ADD_FAILURE() << error;
        return motion.amplitude;
    }();
    return amplitude;
}

// "Move remote r for n seconds" from a frame: one line a frame, the acceleration alternating between
// (0, d, 0) and rest, so that every per-frame sample, the distance between consecutive
// accelerations, reads d. An even number of frames ends at rest. Returns the frame after the move.
inline uint32_t kq_inputscript_move(std::string& script, uint32_t first, int remote, float seconds,
                                    float amplitude = kq_inputscript_amplitude())
{
    char text[32];
    auto [end, failure] = std::to_chars(text, text + sizeof text, amplitude, std::chars_format::fixed);
    const std::string swing = failure == std::errc() ? std::string(text, end) : "0";
    const uint32_t frames = static_cast<uint32_t>(std::lround(seconds * KQ_INPUTSCRIPT_FPS));
    for (uint32_t i = 0; i < frames; ++i) {
        const std::string accel = i % 2 == 0 ? "0 " + swing + " 0" : "0 0 0";
        script += std::to_string(first + i) + " " + std::to_string(remote) + " accel " + accel + "\n";
    }
    return first + frames;
}

// "Still for n seconds": no line, the remote rests in the idle state. Returns the frame after.
inline uint32_t kq_inputscript_still(uint32_t first, float seconds)
{
    return first + static_cast<uint32_t>(std::lround(seconds * KQ_INPUTSCRIPT_FPS));
}
