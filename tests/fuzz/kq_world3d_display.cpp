// Feeds arbitrary bytes, as a world file, to the world reader (input as the world load target takes
// it), then draws whatever loads the way a level does on the console driver's back end over the
// graphics stand-in: the world and its materials installed, frames from cameras on either side of
// the seeds' first quads; then a level change's material uninstall and frames of the same world
// without its textures; then the world uninstalled and freed.
//
// Run with a corpus folder as its first argument: an empty folder is first seeded with worlds the
// engine's own writer made (see tests/support/kq_fuzzworld.h).
#include <cstdint>

#include "engine/core/kq_console.h"
#include "engine/core/kq_sys.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/files/kq_field.h"
#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_driver.h"
#include "engine/kernel/kq_profile.h"
#include "engine/scene/kq_world3d.h"
#include "tests/support/kq_fuzzseeds.h"
#include "tests/support/kq_fuzzworld.h"

namespace {

// Frames from cameras on either side of where the seeds' first quads lie, facing them (half a turn
// is 4096 steps).
void drawframes(kq_tworld3d* world)
{
    for (int turn : {0, 4096}) {
        kq_world3d_setcamera(world, 5, 5, turn == 0 ? -30.0f : 30.0f, 0, turn, 0);
        kq_eng3d_flush();
        kq_eng3d_clearscreen();
        kq_world3d_startdisplay(world, 0);
        kq_world3d_enddisplay(world, 1);
    }
}

} // namespace

// The driver with a 64 MiB engine heap, the 3D engine on its back end drawing a 64 x 64 window, and
// the engine's default texture limit, without which the driver uploads no texture.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    kq_driver_start(-1, nullptr, 64 << 20, nullptr, nullptr, nullptr, nullptr, nullptr);
    kq_console_install();
    kq_file_setcachesize(8192);
    kq_profile_install();
    kq_sys_setdebugmode(0);
    kq_screen_setmode(1024, 768, 16, -1, "");
    kq_bitmap_install();
    kq_sys_setfield(kq_field_new());
    kq_field_insertkey(kq_sys_getfield(), "render_texturelimit", "2048", "");
    kq_eng3d_install(KQ_ENG3D_FLAG_HARDWARE, 100);
    kq_eng3d_setclipping(0, 63, 0, 63, 32767);
    if (const char* corpus = kq_fuzz_corpusdir(*argc, *argv)) kq_fuzzworld_seed(corpus);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kq_tworld3d* world = kq_fuzzworld_load(data, size);
    if (world == nullptr) return 0;
    kq_world3d_install(world);
    kq_world3d_installmaterial3d(world);
    drawframes(world);
    kq_world3d_uninstallmaterial3d(world);
    drawframes(world);
    kq_world3d_uninstall(world);
    kq_world3d_free(world);
    return 0;
}
