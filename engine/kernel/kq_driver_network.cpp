// Facade operations of network connections beyond the shared ones.
#include "engine/kernel/kq_driver.h"

// Serving connections was never offered: neither a hook nor the low driver is asked.
void* kq_driver_networkserverconnect(const char*) { return nullptr; }
