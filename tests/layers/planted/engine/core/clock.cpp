// Below every rule: the runtime reaches the platform.
#include "engine/core/clock.h"
#include "platform/os.h"

int kq_clock_ticks() { return kq_os_ticks(); }
