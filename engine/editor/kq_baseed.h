// The level editor's state as the running level sees it.
#pragma once

#include <cstdint>

// The editor's mode: 0 off, 1 edit, 2 test.
int32_t kq_baseed_geteditmode();
