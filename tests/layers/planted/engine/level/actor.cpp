// Below every rule: the level reaches the runtime.
#include "engine/level/actor.h"

int kq_actor_count() { return kq_clock_ticks() + kq_actor_weight(); }
