// The strip builder in its plain form: every search scans the strip list from its start, the
// joining pass starts again from the first strip after every join, and each strip is a vector of
// vertex records. Tests compare the engine's builder with it.
#pragma once

#include <vector>

#include "engine/scene/kq_geom.h"

struct kq_reference_geomstrips {
    std::vector<kq_tgeomvertex> triangles; // the lone strips moved out, with movelone
    std::vector<kq_tgeomvertex> strips;
};

// The strips of the triangles (corners 3k, 3k + 1, 3k + 2) under the welding size.
kq_reference_geomstrips kq_reference_geomstripify(const std::vector<kq_tgeomvertex>& corners, float weldingsize,
                                                  bool movelone);
