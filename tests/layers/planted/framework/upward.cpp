// Upward: the framework calls the game, declared here.
int kq_game_score();

int kq_upward_score() { return kq_game_score(); }
