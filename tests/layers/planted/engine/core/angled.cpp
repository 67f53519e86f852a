// Upward, by an angled include; the call is defined in the header, so the object needs no symbol.
#include <engine/level/actor.h>

int kq_angled_weight() { return kq_actor_weight(); }
