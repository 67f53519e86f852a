// The rooms' procedural textures: square pictures painted from a kind and two colours, with a
// deterministic grain so that two builds give the same pixels.
#pragma once

#include <string>

#include "tools/kqresource/kqresource.h"

struct kq_tbitmap;

// "plain" (a faint grain), "planks" (boards with seams and staggered ends), "tiles" (square tiles
// with grout in the second colour), "sand" and "grass" (speckled noise between the colours),
// "water" (wave bands), "sky" (top to bottom gradient), "stripes" (broad bands), "bark" (vertical
// streaks). False for another kind.
bool datagen_texture_known(const std::string& kind);
// The picture (the caller owns it), `size` pixels square, named `name`.
kq_tbitmap* datagen_texture_make(const std::string& name, const std::string& kind, int size, tkqcolor first, tkqcolor second);
