// One display of a window the size of the toolkit's console (298 x 195 units: 598 x 392 content
// pixels) with a menu bar and a set of controls, over a 640 x 480 screen, beside memcpy of as many
// pixels as the display's two copies move (the saved frame put back, the content picture drawn).
// Counter "speed_vs_peer": memcpy's time over the display's (above 1.0 the display is faster).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/files/kq_file.h"
#include "engine/files/kq_filevirtual.h"
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_driver.h"
#include "engine/kernel/kq_kestrune.h"
#include "engine/kernel/kq_mouse.h"
#include "engine/toolkit/kq_winbox_window.h"
#include "tests/support/kq_benchpair.h"

namespace {

constexpr char kPack[] = "kestrune_filebuffer.dsk";

struct Dialog {
    kq_twbwindow* window = nullptr;
    int32_t checked = 1, count = 12, minimum = 0, maximum = 100, value = 40, target = 40;
    char text[KQ_WINBOX_TEXTSIZE] = "console line";

    Dialog()
    {
        kq_driver_start(-1, nullptr, 64u << 20, nullptr, nullptr, nullptr, nullptr, nullptr);
        kq_bitmap_install();
        kq_screen_setmode(640, 480, 16, -1, "");
        kq_mouse_install();
        kq_filevirtual_install();
        kq_filememory_directinstall(kPack, kq_kestrune_getfilebufferpointer(), kq_kestrune_getfilebuffersize());
        kq_filevirtual_insert(kPack, 0);
        if (kq_winbox_install() != 0) std::abort();
        kq_twinboxmenu* menu = kq_winbox_createmenu();
        for (const char* title : {"Console", "Edit", "View"}) kq_winbox_addmenu(menu, title, "Item");
        kq_tbitmap* content = kq_winbox_windowcreatebitmap("console", 298, 186, menu, kq_winbox_getcolor1(),
                                                           kq_winbox_getcolor2(), kq_winbox_getcolor3());
        window = kq_winbox_windowcreate("Console", content, menu, 0, -1, -1);
        kq_winbox_windowcreatewhiteboxressource(window, "text", "", 4, 12, 270, 160, 0);
        kq_winbox_windowcreatevscrollerressource(window, "scroll", "", 282, 12, &minimum, &maximum, 10, &value, &target,
                                                 0);
        kq_winbox_windowcreatecharinputressource(window, "line", "", 4, 180, 60, text, 0);
        kq_winbox_windowcreatecheckboxressource(window, "follow", "Follow", 250, 180, 1, 0, &checked, 0);
        kq_winbox_windowcreateintinputressource(window, "count", "", 200, 180, 4, 0, 999, &count, 0);
        kq_winbox_windowcreatebuttonressource(window, "close", "Close", nullptr, 250, 100, 0, 0, 0);
    }

    int64_t copiedpixels() const
    {
        const int64_t frame = int64_t{window->backgroundsizex} * window->backgroundsizey;
        return frame + int64_t{window->contentwidth} * window->contentheight;
    }
};

Dialog& bench_dialog()
{
    static Dialog dialog;
    return dialog;
}

void BM_windowdisplay(benchmark::State& state)
{
    Dialog& d = bench_dialog();
    const auto pixels = static_cast<size_t>(d.copiedpixels());
    std::vector<uint16_t> source(pixels, 0x1234), target(pixels);
    kq_bench_pair(
        state, [&] { kq_winbox_windowdisplay(d.window); },
        [&] {
            std::memcpy(target.data(), source.data(), pixels * sizeof(uint16_t));
            benchmark::ClobberMemory();
        });
    state.counters["pixels"] = static_cast<double>(pixels);
}

BENCHMARK(BM_windowdisplay);

} // namespace
