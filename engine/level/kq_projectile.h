// Projectiles: actors taken from the running level's projectile pool, given a model, a script class
// and its install, uninstall and manage labels. The level manages them every frame and removes them
// after kq_projectile_delete; only scripts make them.
#pragma once

struct kq_tactor;
struct kq_tgel;

// Placed, displayed and installed by its class's install label; null without a running level or for
// a model index the level lacks.
kq_tactor* kq_projectile_create(int model, kq_tgel* gel, int labelinstall, int labeluninstall, int labelmanage,
                                float x, float y, float z, int anglex, int angley, int anglez);
// Runs its uninstall label and marks it; the level removes it in its manage pass.
void kq_projectile_delete(kq_tactor* projectile);

int kq_projectile_ginstall(kq_tgel* gel);
