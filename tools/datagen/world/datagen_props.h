// The rooms' parametric props, each built round its local origin on the floor (up is -y, its
// front towards -z) with up to three materials, then placed by the builder's transform.
#pragma once

#include <string>
#include <vector>

#include "tools/datagen/world/datagen_shapes.h"

// The number of materials a prop kind takes; 0 for an unknown kind. Kinds: "sofa" (fabric, legs),
// "plant" (pot, leaves), "window" (frame, view), "lamp" (metal, shade), "palm" (bark, leaves),
// "deckchair" (frame, cloth), "mound" (grass), "flag" (pole, cloth), "tree" (bark, leaves),
// "railing" (wood), "mast" (wood, sail), "lifebuoy" (buoy, hook).
int datagen_prop_materials(const std::string& kind);
void datagen_prop_build(datagen_tworldmesh& mesh, const std::string& kind, const std::vector<int>& materials);
