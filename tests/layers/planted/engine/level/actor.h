/*
 * Gives the weight inline and declares a count that adds clock ticks.
 */
#pragma once

#include "engine/core/clock.h"

inline int kq_actor_weight() { return 3; }
int kq_actor_count();
