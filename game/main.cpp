// The program: until the game is built, it starts the driver, brings the engine up in the game's
// embedded start, reports what is installed and takes both down again.
#include <cstdio>

#include "driver/kq_lowdriver.h"
#include "engine/core/kq_lowmem.h"
#include "engine/core/kq_sys.h"
#include "engine/files/kq_field.h"
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_driver.h"
#include "engine/kernel/kq_kestrune.h"
#include "platform/vi.h"

namespace {

constexpr int MAIN_HEAPSIZE = 0x400000;

void main_print(const char* format, auto... values)
{
    char line[512];
    std::snprintf(line, sizeof line, format, values...);
    kq_driver_printconsol(line);
}

void main_report()
{
    const kq_tlowdriverglobal& driver = *ptr_tlowdriverglobal;
    const GXRenderModeObj& mode = driver.gxrendermodeobj;
    main_print("engine: %s, version %d", kq_kestrune_getname(), kq_kestrune_getversion());
    main_print("resource pack: %d bytes", kq_kestrune_getfilebuffersize());
    main_print("options: %d keys, debug mode %d", kq_field_getnbkey(kq_sys_getfield()), kq_sys_getdebugmode());
    main_print("screen: %dx%d at %d bits", kq_screen_getsizex(), kq_screen_getsizey(), kq_screen_getbitpixel());
    main_print("machine: %s (type %d)", kq_driver_getmachinename(), kq_driver_getmachinetype());
    main_print("video: %ux%u, TV format %u", mode.fbWidth, mode.xfbHeight, static_cast<unsigned>(VIGetTvFormat()));
    main_print("frame timer: %d ms", kq_driver_gettimer());
    main_print("engine heaps: %d, %u bytes, %u free", kq_lowmem_getnbheap(), kq_lowmem_gettotal(), kq_lowmem_getfree());
    main_print("platform heap: %u bytes free", MEMGetTotalFreeSizeForExpHeap(driver.memheaphandle));
}

} // namespace

int main()
{
    kq_driver_setexternplugin(
        kq_driver_start(-1, nullptr, MAIN_HEAPSIZE, nullptr, nullptr, nullptr, nullptr, nullptr));
    kq_kestrune_install(KQ_KESTRUNE_EMBEDDED);
    main_report();
    kq_plugin::callbackfree();
    kq_kestrune_uninstall();
    kq_driver_stop(kq_driver_getexternplugin(), nullptr);
    return 0;
}
