// Operations the level editor calls whose owners land later: each answers "nothing done" here with
// its final signature, and goes when its owner brings the real one.
#pragma once

struct kq_tfield;
struct kq_tgrapheditor;

// The project's close (asks whether to save, then frees the project): nothing to close yet.
void kq_baseed_closeproject();

// The project's fields and node graphs, read from the state: counts, and the n-th field or graph
// (null out of range).
int kq_baseed_getnbfield();
kq_tfield* kq_baseed_getindexedfield(int n);
// Appends a field holding the key "baseed_field" = "No name"; frees and removes the n-th field
// (nothing out of range).
void kq_baseed_insertfield();
void kq_baseed_deleteindexedfield(int n);
int kq_baseed_getnbgrapheditor();
kq_tgrapheditor* kq_baseed_getindexedgrapheditor(int n);

// Makes the project's working directory current again: nothing to go back to yet.
void kq_baseed_projectgotoworkingdirectory();
