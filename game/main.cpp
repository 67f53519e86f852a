// The program: until the game is built, it brings the engine up through the driver, reports what
// is installed and takes it down again.
#include <cstdio>

#include "driver/kq_lowdriver.h"
#include "engine/core/kq_lowmem.h"
#include "engine/kernel/kq_driver.h"
#include "platform/vi.h"

namespace {

constexpr int MAIN_HEAPSIZE = 0x100000;

void main_report()
{
    const kq_tlowdriverglobal& driver = *ptr_tlowdriverglobal;
    const GXRenderModeObj& mode = driver.gxrendermodeobj;
    char line[512];
    std::snprintf(line, sizeof line, "machine: %s (type %d)", kq_driver_getmachinename(), kq_driver_getmachinetype());
    kq_driver_printconsol(line);
    std::snprintf(line, sizeof line, "video: %ux%u, TV format %u", mode.fbWidth, mode.xfbHeight,
                  static_cast<unsigned>(VIGetTvFormat()));
    kq_driver_printconsol(line);
    std::snprintf(line, sizeof line, "frame timer: %d ms", kq_driver_gettimer());
    kq_driver_printconsol(line);
    std::snprintf(line, sizeof line, "engine heaps: %d, %u bytes, %u free", kq_lowmem_getnbheap(),
                  kq_lowmem_gettotal(), kq_lowmem_getfree());
    kq_driver_printconsol(line);
    std::snprintf(line, sizeof line, "platform heap: %u bytes free",
                  MEMGetTotalFreeSizeForExpHeap(driver.memheaphandle));
    kq_driver_printconsol(line);
}

} // namespace

int main()
{
    kq_driver_setexternplugin(
        kq_driver_start(-1, nullptr, MAIN_HEAPSIZE, nullptr, nullptr, nullptr, nullptr, nullptr));
    main_report();
    kq_driver_stop(kq_driver_getexternplugin(), nullptr);
    return 0;
}
