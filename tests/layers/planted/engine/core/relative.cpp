// Upward, by a path relative to this file.
#include "../level/actor.h"

int kq_relative_weight() { return kq_actor_weight(); }
