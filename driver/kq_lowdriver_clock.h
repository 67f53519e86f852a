// The console's calendar clock, for the dates the game stores.
#pragma once

#include <cstdint>

// Whole seconds since 1 January 2000, 00:00, by the console clock.
uint32_t kq_lowdriver_getclockseconds();
