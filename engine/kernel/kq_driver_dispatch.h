// The facade's dispatch shared by its source files: the hook when one is registered, else the
// low driver.
#pragma once

#include "engine/kernel/kq_plugin.h"

// The many operations with no argument and an int result.
inline int kq_driver_dispatchint(kq_tpluginhook hook, int (*low)())
{
    if (kq_tplugincallback* callback = kq_plugin_gethook(hook)) return kq_plugin_callbackrunintfunction(callback);
    return low();
}
