// Past the engine and the driver: the framework includes the platform itself.
#include <platform/os.h>

int kq_console_ticks() { return kq_os_ticks(); }
