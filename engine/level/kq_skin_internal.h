// Helpers shared by the skin module's files.
#pragma once

#include "engine/level/kq_skin.h"

constexpr char kq_skinsource[] = "kq_skin";

constexpr bool kq_skin_validlevel(int level) { return level >= 0 && level < KQ_SKIN_NBLEVEL; }
