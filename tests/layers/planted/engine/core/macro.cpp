// Upward, by an include whose name a macro gives.
#define KQ_ACTOR_HEADER "engine/level/actor.h"
#include KQ_ACTOR_HEADER

int kq_macro_weight() { return kq_actor_weight(); }
