// What the geometry module's files share: vertex lists and the strip builder of the face list being
// built.
#pragma once

#include <cstdint>
#include <deque>
#include <unordered_map>
#include <vector>

#include "engine/scene/kq_geom.h"

// A record with an empty mesh array; a mesh appended with an empty face-list array; a face list
// appended to its mesh, all zero but for the link to its mesh's array.
kq_tgeom* kq_geom_alloc();
kq_tgeommesh* kq_geom_appendmesh(kq_tgeom* geometry);
kq_tgeomfacelist* kq_geom_appendfacelist(kq_tgeommesh* mesh);

// Appends copies of the vertices to the list as one block; the list is created for the first ones.
void kq_geom_appendvertices(kq_txarray** list, const std::vector<kq_tgeomvertex>& vertices);

// The strips of one face list while it is built. Triangles come in one by one; each pairs with a
// lone triangle, extends a strip or starts one, and strips whose ends meet are then joined. The
// strip list is kept in list order (a strip's number is its place; joined strips leave theirs
// empty) with three indexes over the positions of strip starts, strip ends and lone triangles,
// so that a search only looks at strips with a vertex near the ones it matches.
struct kq_tgeomstripbuilder {
    struct strip {
        std::deque<kq_tgeomvertex> vertices; // empty once joined into another
    };
    using index = std::unordered_map<uint64_t, std::vector<int32_t>>;

    float weldingsize;
    std::deque<strip> strips; // never moves a strip
    int32_t last; // the number of the last strip in the list, -1 for none
    index starts; // by each strip's first vertex
    index ends;   // by each strip's last vertex
    index lone;   // by each vertex of a strip of 3
};

void kq_geom_stripbuilderstart(kq_tgeomstripbuilder* builder, float weldingsize);
// Takes the triangle (a, b, c) of the face list's faces.
void kq_geom_stripbuilderadd(kq_tgeomstripbuilder* builder, const kq_tgeomvertex& a, const kq_tgeomvertex& b,
                             const kq_tgeomvertex& c);
// Appends the strips' vertices to strips in list order and empties the builder. With movelone, a
// strip of only 3 vertices goes to the end of triangles instead.
void kq_geom_stripbuilderflush(kq_tgeomstripbuilder* builder, std::vector<kq_tgeomvertex>* triangles,
                               std::vector<kq_tgeomvertex>* strips, bool movelone);
