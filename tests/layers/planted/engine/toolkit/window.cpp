// Below every rule: the toolkit reaches the level.
#include "engine/toolkit/window.h"
#include "engine/level/actor.h"

int kq_window_count() { return kq_actor_count(); }
