// Below every rule: the framework reaches the level.
#include "framework/screen.h"
#include "engine/level/actor.h"

int kq_screen_count() { return kq_actor_count(); }
