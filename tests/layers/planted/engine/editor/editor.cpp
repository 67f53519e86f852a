// Below every rule: the tools reach the toolkit and the platform.
#include "engine/toolkit/window.h"
#include "platform/os.h"

int kq_editor_count() { return kq_window_count() + kq_os_ticks(); }
