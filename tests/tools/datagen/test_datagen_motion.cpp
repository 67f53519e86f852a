// A scripted move and a still remote, sampled through the pad stand-in and averaged over 20 samples
// as the game does, fall on either side of every exercise's "WiimoteMoveLimit".
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/os.h"
#include "platform/pad.h"
#include "platform/pad_script.h"
#include "tests/support/kq_inputscript.h"
#include "tests/tools/datagen/datagen_fixture.h"

namespace {

constexpr int DATAGEN_MOTION_SAMPLES = 20;  // the game's average

// The remote's sample of every frame up to `frames`, oldest first.
std::vector<float> sampleframes(uint32_t frames)
{
    std::vector<float> speeds;
    KPADStatus samples[KPAD_MAX_READ_BUFS] = {};
    for (uint32_t frame = 0; frame < frames; ++frame) {
        int32_t read = KPADRead(0, samples, KPAD_MAX_READ_BUFS);
        // KPADRead hands back the newest sample first, so each batch is walked from its end to
        // keep the vector in time order.
        for (int32_t i = read - 1; i >= 0; --i) speeds.push_back(samples[i].acc_speed);
        // The clock moves on by one script frame between reads, so that the next read finds the
        // next frame's sample.
        OSHostAdvanceTime(OS_TIMER_CLOCK / KQ_INPUTSCRIPT_FPS);
    }
    return speeds;
}

// The caller keeps first + 20 within the vector, as the loop condition of the test below does.
float average(const std::vector<float>& speeds, size_t first)
{
    float sum = 0.0f;
    for (size_t i = first; i < first + DATAGEN_MOTION_SAMPLES; ++i) sum += speeds[i];
    return sum / DATAGEN_MOTION_SAMPLES;
}

TEST(DatagenMotion, AMoveReadsTheAmplitudeAndAStillRemoteNothing)
{
    const float d = kq_inputscript_amplitude();
    std::string script;
    uint32_t still = kq_inputscript_move(script, 0, 0, 2.0f);
    uint32_t end = kq_inputscript_still(still, 2.0f);
    ASSERT_EQ(still, 120u);
    padtscript parsed;
    std::string error;
    ASSERT_TRUE(padscript_parse(script, parsed, error)) << error;
    EXPECT_EQ(parsed.lines.size(), 120u);

    KPADInit();
    kq_test_script(script);
    std::vector<float> speeds = sampleframes(end);
    // Exactly one sample a frame makes an index into the vector a frame number, which the windows
    // below rely on.
    ASSERT_EQ(speeds.size(), end);
    KPADHostClearScript();

    datagen_ttables tables;
    ASSERT_TRUE(datagen_tables_readcontent(KQ_DATA_DIR "/content", tables, error)) << error;
    ASSERT_FALSE(tables.exercises.empty());
    for (size_t first = 0; first + DATAGEN_MOTION_SAMPLES <= end; ++first) {
        // With the move ending at frame 120, windows starting at 0 to 100 lie wholly inside it and
        // those from 120 on wholly in the rest; one starting at 110 mixes both and is skipped.
        const bool moving = first + DATAGEN_MOTION_SAMPLES <= still;
        const bool resting = first >= still;
        if (!moving && !resting) continue;
        const float measured = average(speeds, first);
        EXPECT_FLOAT_EQ(measured, moving ? d : 0.0f) << "window from frame " << first;
        // Both comparisons are strict, so a limit equal to either average fails too.
        for (const datagen_texercise& e : tables.exercises) {
            if (moving) EXPECT_GT(measured, e.movelimit) << e.filename;
            else EXPECT_LT(measured, e.movelimit) << e.filename;
        }
    }
}

} // namespace
