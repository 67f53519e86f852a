// Upward, by a call declared here and defined in the level: no include shows it.
int kq_actor_count();

int kq_call_actors() { return kq_actor_count(); }
