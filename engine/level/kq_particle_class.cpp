// The framework's static class of the particles: the operations that take a model or a level.
#include "engine/level/kq_particle.h"

void kq_particle::setinstance(kq_tmodel* model, int material, int render, float u, float v, float mapsize, float size)
{
    kq_particle_setinstance(model, material, render, u, v, mapsize, size);
}

int kq_particle::launch(kq_tbase* base, int n) { return kq_particle_launch(base, n); }
