// The octree build in its plain form: every question asked through the owner's find mode (each
// candidate asked from the first item on, each child's items found one question per item of its
// parent), links appended one at a time. Tests compare the engine's build with it.
#pragma once

#include "engine/scene/kq_octree.h"

kq_toctree* kq_reference_octreenew(kq_toctreeitemfunction item, void* user, float posx, float posy, float posz,
                                   float sizex, float sizey, float sizez, float depth);

// Expects every field of the two trees alike: item links with their pointers, child links by index,
// floats bit for bit (the same tree gives the same file).
void kq_reference_expectsametree(const kq_toctree* a, const kq_toctree* b);
