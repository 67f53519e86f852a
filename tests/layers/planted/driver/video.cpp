// Below every rule: the driver, in the runtime, reaches the platform.
#include "platform/os.h"

int kq_video_ticks() { return kq_os_ticks(); }
