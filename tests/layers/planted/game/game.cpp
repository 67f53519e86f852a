// Below every rule: the game reaches the framework.
#include "framework/screen.h"

int kq_game_score() { return kq_screen_count(); }
