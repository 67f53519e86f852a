// The render benchmark. Each mode draws one sphere n times a frame, n growing by about a
// sixteenth a step, until a frame takes a second; the best score of triangles per second counts.
// The report carries each score with a check value so that an edited score shows.
#include "engine/editor/kq_kestrune_benchmark.h"

#include <cstdint>

#include "engine/core/kq_console.h"
#include "engine/core/kq_str.h"
#include "engine/core/kq_types.h"
#include "engine/core/kq_xarray.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/files/kq_texteditor.h"
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_driver.h"
#include "engine/kernel/kq_kestrune.h"
#include "engine/kernel/kq_keyboard.h"
#include "engine/kernel/kq_profile.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/toolkit/kq_winbox_consol.h"
#include "engine/toolkit/kq_winbox_dialog.h"
#include "engine/toolkit/kq_winbox_editor.h"

namespace {

constexpr const char BENCHMARK_CONTACT[] = "benchmark@example.com";
constexpr int32_t BENCHMARK_CHECKKEY = 0x5BE1A3C7;
constexpr int BENCHMARK_FACEBUDGET = 4096;
constexpr int BENCHMARK_SECOND = 1000;
constexpr int BENCHMARK_ESCAPE = 27;
// Beyond this many draws a frame a mode ends: where frames never reach a second (a fast machine,
// the virtual clock) n would otherwise grow until it wraps.
constexpr int BENCHMARK_MAXDRAWS = 65535;

struct benchmarkmode {
    uint32_t flags;
    const char* text;
};
constexpr benchmarkmode BENCHMARK_MODES[] = {
    {2, "wireframe software - "}, {8, "pure software - "},      {32, "pure hardware - "},
    {544, "dynamic hardware - "}, {288, "static hardware - "},
};

void benchmark_printwelcome()
{
    kq_winbox_printconsol("");
    kq_winbox_printconsol("Welcome to the Kestrune Kq Benchmark program.");
    kq_winbox_printconsol("Please close all other applications before running the benchmark.");
    char line[KQ_STR_BUFFERSIZE] = "Launch all the benchmark executables, fill question in the generated kqbenchmark.txt "
                                   "file, and then send it to ";
    kq_str_append(line, BENCHMARK_CONTACT);
    kq_winbox_printconsol(line);
    kq_winbox_printconsol("The benchmark can take few minutes, you can press esc for abort.");
}

void benchmark_append(kq_twbtexteditor* report, const char* text)
{
    kq_winbox_texteditorinsertline(report, text, -1, -1, -1);
}

void benchmark_appendjoined(kq_twbtexteditor* report, const char* head, const char* tail)
{
    char line[KQ_STR_BUFFERSIZE];
    kq_str_copy(line, head);
    kq_str_append(line, tail);
    benchmark_append(report, line);
}

kq_twbtexteditor* benchmark_newreport()
{
    kq_twbtexteditor* report = kq_winbox_texteditornew();
    benchmark_append(report, "=====================");
    benchmark_append(report, "Kestrune Kq Benchmark");
    benchmark_append(report, "=====================");
    benchmark_append(report, "");
    benchmark_appendjoined(report, "Please fill the following questions and send this file to ", BENCHMARK_CONTACT);
    benchmark_append(report, "All questions must be filled correctly for being registered with official results!");
    benchmark_append(report, "");
    benchmark_append(report, "Operating system: (ex: Windows XP, MacOsX 10.5, Debian Linux 4.0)");
    benchmark_append(report, "Processor, hardware thread, frequency and ram: (ex: AMD Athlon XP 2800+, 1 thread, "
                             "1600MHz, 512Mb)");
    benchmark_append(report, "Graphic card and ram: (ex: NVidia GeForce4 420 Go, 32Mb)");
    benchmark_append(report, "Machine owner and name: (ex: Tolk's PC laptop, mark name)");
    benchmark_appendjoined(report, "Kestrune Kq version: ", kq_kestrune_getname());
    benchmark_appendjoined(report, "Kestrune Kq driver: ", kq_driver_getmachinename());
    return report;
}

// The sphere every mode draws, welded, sphere-mapped and joined into polygons.
kq_tscn3d* benchmark_newscene()
{
    kq_tscn3d* scene = kq_scn3d_new();
    kq_scn3d_createsphere(scene, "Sphere", 50, 0, 12, 255, 255, 255, 255, 0.0f, 0.0f, 0.0f, 256.0f);
    kq_scn3d_check(scene);
    kq_scn3d_weld(scene);
    kq_obj3d_spheremap(kq_scn3d_getindexedobj3d(scene, 0), 0);
    kq_scn3d_ngonify(scene, 1);
    kq_scn3d_check(scene);
    return scene;
}

int benchmark_triangles(kq_tscn3d* scene)
{
    int triangles = 0;
    for (int i = 0; i < kq_scn3d_getnbobj3d(scene); ++i) triangles += kq_obj3d_getnbtriangle(kq_scn3d_getindexedobj3d(scene, i));
    return triangles;
}

// The rate the profiler last published; the current value is cleared once a frame is flushed.
int benchmark_fps()
{
    if (ptr_tprofile->element == nullptr) return 0;
    const auto* fps = static_cast<const kq_tprofileelement*>(
        kq_xarray_getcell(ptr_tprofile->element, kq_profile_getnamedelement("Fps"), 0));
    return fps != nullptr ? fps->publishedvalue : 0;
}

// One frame of n draws; its score in triangles per second.
float benchmark_frame(kq_tscn3d* scene, int triangles, int n)
{
    kq_eng3d_clearscreen();
    kq_eng3d_begin3d();
    for (int i = 0; i < n; ++i) kq_scn3d_display(scene);
    kq_eng3d_end3d();
    kq_eng3d_flush();
    const int fps = benchmark_fps();
    return static_cast<float>(triangles) * static_cast<float>(n) * static_cast<float>(fps);
}

struct benchmarkscore {
    float best = 0.0f;
    bool aborted = false;
};

// Grows the load step by step until a frame lasts a second, the load reaches its bound or Escape.
benchmarkscore benchmark_measure(kq_tscn3d* scene, int triangles)
{
    benchmarkscore score;
    for (int n = 1;;) {
        kq_keyboard_inkey();
        for (int frame = 0; frame < 2; ++frame) {
            const float result = benchmark_frame(scene, triangles, n);
            if (result > score.best) score.best = result;
        }
        if (kq_driver_gettimer() >= BENCHMARK_SECOND) break;
        const int next = n + (n >> 4) + 1;
        if (kq_keyboard_getlastkey() == BENCHMARK_ESCAPE) {
            score.aborted = true;
            break;
        }
        if (next > BENCHMARK_MAXDRAWS) break;
        n = next;
    }
    return score;
}

benchmarkscore benchmark_runmode(kq_tscn3d* scene, int triangles, const benchmarkmode& mode)
{
    kq_eng3d_install(mode.flags, BENCHMARK_FACEBUDGET);
    kq_driver_settimer();
    kq_scn3d_install(scene);
    kq_scn3d_setcamera(scene, 0.0f, 0.0f, 1024.0f, 0, 0, 0);
    const benchmarkscore score = benchmark_measure(scene, triangles);
    kq_scn3d_uninstall(scene);
    kq_driver_resettimer();
    kq_eng3d_uninstall();
    return score;
}

void benchmark_reportline(kq_twbtexteditor* report, const benchmarkmode& mode, float best)
{
    const int32_t truncated = kq_float_toint(best);
    char line[KQ_STR_BUFFERSIZE] = "Benchmark result: ";
    kq_str_appenddec(line, truncated);
    kq_str_append(line, " triangles per second (");
    kq_str_append(line, mode.text);
    kq_str_appendhex(line, truncated ^ BENCHMARK_CHECKKEY);
    kq_str_append(line, ").");
    kq_winbox_printconsol(line);
    benchmark_append(report, line);
}

void benchmark_offerreport(kq_twbtexteditor* report)
{
    if (kq_winbox_request("Do you want to edit and save result?", -1, -1) != 0) return;
    kq_winbox_texteditor("Benchmark", &report, -1, -1, -1, -1, 0);
    kq_winbox_consol(-1, -1);
}

} // namespace

void kq_kestrune_benchmark()
{
    benchmark_printwelcome();
    if (kq_winbox_request("Do you want to continue?", -1, -1) != 0) return;
    kq_twbtexteditor* report = benchmark_newreport();
    kq_screen_setmode(640, 480, 16, -1, "");
    kq_profile_enable();
    kq_tscn3d* scene = benchmark_newscene();
    const int triangles = benchmark_triangles(scene);
    // Escape ends only the mode it falls in; the closing question is skipped when the last mode
    // was ended so.
    bool aborted = false;
    for (const benchmarkmode& mode : BENCHMARK_MODES) {
        const benchmarkscore score = benchmark_runmode(scene, triangles, mode);
        aborted = score.aborted;
        benchmark_reportline(report, mode, score.best);
    }
    kq_scn3d_free(scene);
    if (!aborted) benchmark_offerreport(report);
    kq_winbox_texteditorfree(report);
}
