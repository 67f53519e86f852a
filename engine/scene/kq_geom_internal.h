// What the geometry module's files share: vertex lists and the strip builder of the face list being
// built.
#pragma once

#include <cstdint>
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
// lone triangle, extends a strip or starts one, and strips whose ends meet are then joined.
//
// Every corner that comes in is kept once; strips are chains of links to corners, so that a join
// relinks two chains instead of copying vertices. Corners whose eight components are bit for bit
// alike form one class, and each class knows the other classes it matches: the three indexes of
// strip starts, strip ends and lone triangles are kept by class, so that a search looks only at
// the strips with a vertex that can match. Where classes crowd too closely for that (welding sizes
// as large as the mesh), the searches scan the strip list instead.
struct kq_tgeomstripbuilder {
    // A strip: its first two and last two corners, the links of its chain (head, the third from
    // last, the second from last, the last) and its vertex count, 0 once joined into another.
    struct strip {
        int32_t size;
        int32_t first, second, prev, last;
        int32_t head, cut, before, tail;
    };
    struct link {
        int32_t corner, next;
    };
    // A class: the eight components it stands for, the head of each index's entries.
    struct vertexclass {
        float value[8];
        int32_t starts, ends, lone;
        int32_t near; // first entry of the matching classes in nearlinks, -1 for none
    };
    // A class's position and the next class in its cell, kept apart from the class so that the
    // search through a cell reads 16 bytes a class.
    struct placed {
        float x, y, z;
        int32_t nextincell;
    };
    struct cell {
        int64_t x, y, z;
        int32_t head; // first class, -1 for an empty slot
    };
    struct entry {
        int32_t value, next;
    };

    float weldingsize;
    bool matching; // false under a welding size of 0 or an infinite one
    bool crowded; // no classes: the searches scan the strip list
    std::vector<kq_tgeomvertex> corners;
    std::vector<int32_t> classof; // per corner
    std::vector<strip> strips; // in list order: a strip's number is its place; never ends empty
    std::vector<link> links;
    std::vector<vertexclass> classes;
    std::vector<placed> places; // per class
    // A class by the hash of its eight components; number -1 for an empty slot.
    struct alikeslot {
        int32_t number;
        uint32_t hash;
    };
    std::vector<alikeslot> alike; // open addressing, a power of two in size
    std::vector<cell> cells;    // open addressing by cell, a power of two in size
    int32_t usedcells;
    std::vector<entry> entries;   // the indexes' chains of strip numbers
    std::vector<entry> nearlinks; // the chains of matching classes
};

void kq_geom_stripbuilderstart(kq_tgeomstripbuilder* builder, float weldingsize);
// Takes the triangle (a, b, c) of the face list's faces.
void kq_geom_stripbuilderadd(kq_tgeomstripbuilder* builder, const kq_tgeomvertex& a, const kq_tgeomvertex& b,
                             const kq_tgeomvertex& c);
// Appends the strips' vertices to strips in list order and empties the builder. With movelone, a
// strip of only 3 vertices goes to the end of triangles instead.
void kq_geom_stripbuilderflush(kq_tgeomstripbuilder* builder, std::vector<kq_tgeomvertex>* triangles,
                               std::vector<kq_tgeomvertex>* strips, bool movelone);
