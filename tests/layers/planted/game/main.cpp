// Below every rule: the entry reaches the platform and the toolkit.
#include "engine/toolkit/window.h"
#include "platform/os.h"

int kq_main_count() { return kq_window_count() + kq_os_ticks(); }
