// Upward, by a path that steps out of this layer's folder.
#include "engine/core/../level/actor.h"

int kq_dotted_weight() { return kq_actor_weight(); }
