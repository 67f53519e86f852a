// The render benchmark on the virtual clock, where a frame lasts the same whatever is drawn: the
// keyboard hook answers Escape or lets a one-second frame pass at fixed steps, so the scores and
// the report are the same on every run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/editor/kq_kestrune_benchmark.h"
#include "engine/files/kq_texteditor.h"
#include "engine/image/kq_screen.h"
#include "engine/core/kq_sys.h"
#include "engine/kernel/kq_profile.h"
#include "platform/os.h"
#include "tests/engine/editor/kq_kestrune_fixture.h"
#include "tools/kq_hostfile.h"

namespace {

// The keyboard poll that starts each step of a measurement: Escape answered at the steps listed,
// and a frame of one second made to have passed at others (the fixture's fixed frame time at the
// rest).
struct BenchmarkClock {
    int steps = 0;
    int frametime = 0;
    std::set<int> escapes, seconds;
    std::vector<std::string> report; // the report as the editor was given it
    int edits = 0;
    int stepsseen = 0; // steps when the report was shown (the console window polls on after it)
};
BenchmarkClock benchmark_clock;

int benchmark_stephook(kq_tgelcontainer*, kq_tplugin*)
{
    const int step = ++benchmark_clock.steps;
    ptr_tsys->forcedtimer = benchmark_clock.seconds.count(step) != 0 ? 1000 : benchmark_clock.frametime;
    return benchmark_clock.escapes.count(step) != 0 ? 27 : 0;
}

int benchmark_editorhook(kq_tgelcontainer*, kq_tplugin*)
{
    auto* report = static_cast<kq_twbtexteditor*>(kq_plugin_callbackgetvoidparameter(1));
    ++benchmark_clock.edits;
    benchmark_clock.stepsseen = benchmark_clock.steps;
    for (int i = 0; i < kq_winbox_texteditorgetnbline(report); ++i) {
        char* text = nullptr;
        kq_winbox_texteditorgetline(report, &text, nullptr, nullptr, i);
        benchmark_clock.report.emplace_back(text != nullptr ? text : "");
    }
    return 0;
}

class KqKestruneBenchmark : public KqKestruneTest {
protected:
    void SetUp() override
    {
        KqKestruneTest::SetUp();
        benchmark_clock = {};
        benchmark_clock.frametime = ptr_tsys->forcedtimer;
        // The rates are published at a fixed phase of the virtual clock, whatever ran before.
        ptr_tprofile->publishtime = 0;
        OSHostSetTime(0);
        use([] {}, [] { ptr_tsys->forcedtimer = benchmark_clock.frametime; });
        kq_plugin_callbackinsert("kq_driver_inkeycb", benchmark_stephook);
        kq_plugin_callbackinsert("kq_winbox_texteditorcb", benchmark_editorhook);
        use([] {}, [] { kq_screen_setmode(width, height, 16, -1, ""); });
    }
};

TEST_F(KqKestruneBenchmark, WithoutConfirmationNothingChanges)
{
    quill_dialogs.requests = {-1};
    const int sizex = kq_screen_getsizex();
    kq_kestrune_benchmark();
    EXPECT_EQ(kq_screen_getsizex(), sizex);
    EXPECT_EQ(benchmark_clock.steps, 0) << "nothing was measured";
    EXPECT_EQ(benchmark_clock.edits, 0);
    EXPECT_EQ(quill_dialogs.asked, std::vector<std::string>{"Do you want to continue?"});
}

// The first four modes end on Escape after a few steps, the last on a one-second frame: the
// closing question is asked and the report holds the header and one line per mode, in order.
TEST_F(KqKestruneBenchmark, TheReportHoldsTheHeaderAndOneLinePerMode)
{
    benchmark_clock.escapes = {10, 20, 30, 40};
    benchmark_clock.seconds = {50};
    quill_dialogs.requests = {0, 0};
    kq_kestrune_benchmark();
    EXPECT_EQ(kq_screen_getsizex(), 640);
    EXPECT_EQ(kq_screen_getsizey(), 480);
    EXPECT_EQ(benchmark_clock.stepsseen, 50);
    ASSERT_EQ(benchmark_clock.edits, 1);
    ASSERT_EQ(benchmark_clock.report.size(), 18u);
    std::string text;
    for (const std::string& line : benchmark_clock.report) text += line + "\n";
    const std::string golden = std::string(KQ_FIXTURES_DIR) + "/editor/kestrune_benchmark.txt";
    if (std::getenv("KQ_UPDATE_GOLDEN")) {
        ASSERT_TRUE(kq_hostfile_write(golden, text.data(), text.size()));
        GTEST_SKIP() << "wrote " << golden;
    }
    std::string expected;
    ASSERT_TRUE(kq_hostfile_read(golden, expected)) << golden;
    EXPECT_EQ(text, expected);
}

// A score of 0 reads 0 with the check value made from 0, in every mode. The product is 0 here
// through its rate: the profiler's publication is put off beyond the run, so the rate read stays
// the 0 it starts with. The modes end on Escape or on a one-second frame, the last not on
// Escape, so that the report is offered.
TEST_F(KqKestruneBenchmark, AZeroScoreReadsZeroWithTheCheckValueOfZero)
{
    ptr_tprofile->publishtime = -1000000;
    benchmark_clock.escapes = {2, 4, 6, 8};
    benchmark_clock.seconds = {10};
    quill_dialogs.requests = {0, 0};
    kq_kestrune_benchmark();
    ASSERT_EQ(benchmark_clock.report.size(), 18u);
    std::vector<std::string> expected;
    for (const char* mode :
         {"wireframe software - ", "pure software - ", "pure hardware - ", "dynamic hardware - ", "static hardware - "})
        expected.push_back(std::string("Benchmark result: 0 triangles per second (") + mode + "0x5be1a3c7).");
    EXPECT_EQ(std::vector<std::string>(benchmark_clock.report.begin() + 13, benchmark_clock.report.end()), expected);
}

// Escape in the last mode skips the closing question; the earlier modes still ran.
TEST_F(KqKestruneBenchmark, EscapeInTheLastModeSkipsTheClosingQuestion)
{
    benchmark_clock.escapes = {2, 4, 6, 8, 10};
    quill_dialogs.requests = {0};
    kq_kestrune_benchmark();
    EXPECT_EQ(benchmark_clock.steps, 10) << "two steps in each of the five modes";
    EXPECT_EQ(benchmark_clock.edits, 0);
    EXPECT_EQ(quill_dialogs.asked, std::vector<std::string>{"Do you want to continue?"});
}

} // namespace
