// Collision queries against a scene's faces. A cylinder is a segment widened by a radius: it moves
// from its start towards its end and stops at the first face it crosses. A sphere sits at a point
// and is pushed out of every face it overlaps, one after the other. The src tests read the stored
// scene (source points moved by the pivots) through the face octrees, the dst tests the camera-space
// points of the last transform; the portal tests reach the objects through a sector's octree.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "engine/core/kq_math.h"
#include "engine/core/kq_vec3.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/kernel/kq_profile.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_obj3d_internal.h"
#include "engine/scene/kq_octree_walk.h"
#include "engine/scene/kq_scn3d.h"

// The query of a src or portal test, read and moved on by its octree callbacks (the dst tests keep
// one of their own). One test at a time.
struct kq_tscn3dcol3dcb {
    kq_tscn3d* scene;
    kq_tobj3d* object;            // whose faces are being visited
    uint32_t mask;
    float x, y, z;                // the start, or the sphere's current centre
    float radius;
    float *endx, *endy, *endz;    // the caller's end position
    int32_t *obj3d, *face;        // the caller's indices
    float *normx, *normy, *normz; // the caller's normal
    int32_t hit;
};

kq_tscn3dcol3dcb ptr_tscn3dcol3dcb;

namespace {

// Divided by its length; a zero vector stays as it is.
kq_tvec scn3d_normalised(kq_tvec v)
{
    const float length = kq_eng3d_sqrt(kq_math_dot(v, v));
    if (length == 0.0f) return v;
    return {v.x / length, v.y / length, v.z / length};
}

float scn3d_distsegment(kq_tvec p, kq_tvec a, kq_tvec b)
{
    return kq_eng3d_getdistpointsegment(p.x, p.y, p.z, a.x, a.y, a.z, b.x, b.y, b.z);
}

kq_tvec scn3d_end(const kq_tscn3dcol3dcb& cb) { return kq_math_read(cb.endx, cb.endy, cb.endz); }
kq_tvec scn3d_start(const kq_tscn3dcol3dcb& cb) { return {cb.x, cb.y, cb.z}; }

// Whether the point lies, on one axis, farther than reach beyond the box of the segment a to b,
// by more than the rounding of any distance measure: then its distance to the segment is more
// than reach. Most objects of a scene are told apart from a movement this way, without the
// distance's square root. False for values whose squares could overflow, and for not-a-numbers.
bool scn3d_plainlyapart(kq_tvec p, kq_tvec a, kq_tvec b, float reach)
{
    constexpr float huge = 1e18f;
    const float point[3] = {p.x, p.y, p.z}, from[3] = {a.x, a.y, a.z}, to[3] = {b.x, b.y, b.z};
    for (int axis = 0; axis < 3; ++axis) {
        const float low = std::min(from[axis], to[axis]), high = std::max(from[axis], to[axis]), at = point[axis];
        const float size = std::fabs(at) + std::fabs(low) + std::fabs(high) + std::fabs(reach);
        if (!(size < huge)) return false;
        const float gap = std::max(low - at, at - high);
        if (gap > reach + size * (1.0f / 4096.0f)) return true;
    }
    return false;
}

// ---- Where the points are -------------------------------------------------------------------------

enum class scn3d_space { source, frame };

// The points a test reads and the offset that brings them into the query's space.
struct scn3d_points {
    const kq_tobj3dpoint* points;
    kq_tvec offset;
};

scn3d_points scn3d_pointsof(const kq_tobj3d& object, scn3d_space space)
{
    if (space == scn3d_space::source) return {object.pointsrc, {object.posx, object.posy, object.posz}};
    return {object.pointdst3d, {0.0f, 0.0f, 0.0f}};
}

kq_tvec scn3d_sphereof(const kq_tobj3d& object, scn3d_space space)
{
    if (space == scn3d_space::source)
        return {object.posx + object.spherex, object.posy + object.spherey, object.posz + object.spherez};
    return {object.posdstx + object.spheredstx, object.posdsty + object.spheredsty, object.posdstz + object.spheredstz};
}

bool scn3d_haspoints(const kq_tobj3d& object, scn3d_space space)
{
    return space == scn3d_space::source || obj3d_hasframepoints(&object);
}

kq_tvec scn3d_corner(const kq_tobj3d& object, const kq_tobj3dface& face, int k, const scn3d_points& points)
{
    const kq_tobj3dpoint& p = points.points[object.pointface[face.firstpointface + k].point];
    return {p.x + points.offset.x, p.y + points.offset.y, p.z + points.offset.z};
}

bool scn3d_selected(const kq_tobj3d& object, uint32_t mask)
{
    return mask == 0 ? (object.flags & KQ_OBJ3D_HIDDEN) == 0 : (object.collisionid & mask) != 0;
}

// ---- One triangle ---------------------------------------------------------------------------------

enum class scn3d_side { inside, split, outside };

// Which side of the plane through `from` and the edge p to q the point lies on: 1, 2, or 0 on it.
int scn3d_sidebit(kq_tvec from, kq_tvec point, kq_tvec p, kq_tvec q)
{
    const float s = kq_math_dot(scn3d_normalised(kq_math_cross(p - from, q - p)), point - from);
    return s > 0.0f ? 1 : s < 0.0f ? 2 : 0;
}

// Where a point of the triangle's plane lies seen from `from`: inside the triangle, outside two of
// its edges at once (told after the first two), or otherwise outside.
scn3d_side scn3d_locate(kq_tvec from, kq_tvec point, kq_tvec a, kq_tvec b, kq_tvec c)
{
    int bits = scn3d_sidebit(from, point, a, b) | scn3d_sidebit(from, point, b, c);
    if (bits == 3) return scn3d_side::split;
    bits |= scn3d_sidebit(from, point, c, a);
    return bits == 1 || bits == 2 ? scn3d_side::inside : scn3d_side::outside;
}

// A fan triangle: its corners and whether its first edge is an edge of the face.
struct scn3d_triangle {
    kq_tvec a, b, c;
    bool firstedge;
};

// The movement against one triangle: on a hit the end moves to the crossing and the normal is set.
bool scn3d_cylindertriangle(kq_tscn3dcol3dcb& cb, const scn3d_triangle& t, bool doublesided)
{
    const kq_tvec s = scn3d_start(cb), sa = s - t.a;
    kq_tvec n = kq_math_cross(t.b - t.a, t.c - t.b);
    if (cb.mask != 0 && !doublesided && kq_math_dot(n, sa) <= 0.0f) return false;
    n = scn3d_normalised(n);
    const kq_tvec d = scn3d_end(cb) - s;
    const float den = kq_math_dot(n, d);
    if (den == 0.0f) return false;
    const float along = -kq_math_dot(n, sa) / den;
    if (!(along >= 0.0f && along <= 1.0f)) return false;
    const kq_tvec crossing = s + along * d;
    const scn3d_side side = scn3d_locate(s, crossing, t.a, t.b, t.c);
    if (side == scn3d_side::split) return false;
    if (side == scn3d_side::outside) {
        // Its plane crossed within the radius of an edge.
        const float r = cb.radius;
        const bool near = r > 0.0f && ((t.firstedge && scn3d_distsegment(crossing, t.a, t.b) < r) ||
                                       scn3d_distsegment(crossing, t.b, t.c) < r ||
                                       scn3d_distsegment(crossing, t.c, t.a) < r);
        if (!near) return false;
    }
    kq_math_write(crossing, cb.endx, cb.endy, cb.endz);
    kq_math_write(doublesided ? scn3d_normalised(s - crossing) : n, cb.normx, cb.normy, cb.normz);
    return true;
}

// Pushes the centre out to the radius from the edge when it is nearer; the push direction in m.
bool scn3d_pushfromedge(kq_tvec& p, kq_tvec a, kq_tvec b, float radius, kq_tvec& m)
{
    if (!(scn3d_distsegment(p, a, b) < radius)) return false;
    kq_tvec q = p;
    kq_eng3d_projectpointtosegment(&q.x, &q.y, &q.z, a.x, a.y, a.z, b.x, b.y, b.z);
    m = scn3d_normalised(p - q);
    p = q + radius * m;
    return true;
}

// The sphere at p against one triangle: on a hit p is pushed out along m, the normal.
bool scn3d_spheretriangle(float radius, kq_tvec& p, const scn3d_triangle& t, bool doublesided, kq_tvec& m)
{
    const kq_tvec pa = p - t.a;
    kq_tvec n = kq_math_cross(t.b - t.a, t.c - t.b);
    if (!doublesided && kq_math_dot(n, pa) <= 0.0f) return false;
    n = scn3d_normalised(n);
    // A probe from the centre a radius deep against the normal.
    const kq_tvec probe = -radius * n;
    const float den = kq_math_dot(n, probe);
    if (den == 0.0f) return false;
    const float along = -kq_math_dot(n, pa) / den;
    if (!(along >= -1.0f && along <= 1.0f)) return false;
    const kq_tvec foot = p + along * probe;
    if (scn3d_locate(p, foot, t.a, t.b, t.c) == scn3d_side::inside) {
        m = scn3d_normalised(p - foot);
        p = foot + radius * m;
        return true;
    }
    bool hit = t.firstedge && scn3d_pushfromedge(p, t.a, t.b, radius, m);
    hit = scn3d_pushfromedge(p, t.b, t.c, radius, m) || hit;
    hit = scn3d_pushfromedge(p, t.c, t.a, radius, m) || hit;
    return hit;
}

// ---- One face -------------------------------------------------------------------------------------

scn3d_triangle scn3d_fantriangle(const kq_tobj3d& object, const kq_tobj3dface& face, kq_tvec a, int k,
                                 const scn3d_points& points)
{
    return {a, scn3d_corner(object, face, k + 1, points), scn3d_corner(object, face, k + 2, points), k == 0};
}

// The face's fan triangles through the test (given the triangle and whether the face is
// double-sided), when the mask lets the face be tested and it has a plane: a hit names the face,
// triangles and misses are counted.
template <class Test>
void scn3d_eachtriangle(kq_tscn3dcol3dcb& cb, const kq_tobj3d& object, int index, const scn3d_points& points,
                        Test test)
{
    const kq_tobj3dface& face = object.face[index];
    if (cb.mask == 0 && (face.flags & KQ_OBJ3DFACE_BLENDED) != 0) return;
    if (!obj3d_usableface(&object, face)) return;
    const int triangles = face.nbpointface - 2;
    kq_profile_addelementcount(KQ_PROFILE_NBCOLPRIMITIVE, triangles);
    const bool doublesided = (face.flags & KQ_OBJ3DFACE_DOUBLESIDED) != 0;
    const kq_tvec a = scn3d_corner(object, face, 0, points);
    int failed = 0;
    for (int k = 0; k < triangles; ++k) {
        if (!test(scn3d_fantriangle(object, face, a, k, points), doublesided)) {
            ++failed;
            continue;
        }
        *cb.face = index;
        cb.hit = 1;
    }
    kq_profile_addelementcount(KQ_PROFILE_NBCOLFAILED, failed);
}

void scn3d_cylinderface(kq_tscn3dcol3dcb& cb, const kq_tobj3d& object, int index, const scn3d_points& points)
{
    scn3d_eachtriangle(cb, object, index, points, [&cb](const scn3d_triangle& t, bool doublesided) {
        return scn3d_cylindertriangle(cb, t, doublesided);
    });
}

// The sphere leaves the face from where its last push put it.
void scn3d_sphereface(kq_tscn3dcol3dcb& cb, const kq_tobj3d& object, int index, const scn3d_points& points)
{
    kq_tvec p = scn3d_start(cb), m{};
    scn3d_eachtriangle(cb, object, index, points, [&](const scn3d_triangle& t, bool doublesided) {
        if (!scn3d_spheretriangle(cb.radius, p, t, doublesided, m)) return false;
        kq_math_write(p, cb.endx, cb.endy, cb.endz);
        kq_math_write(m, cb.normx, cb.normy, cb.normz);
        return true;
    });
    cb.x = p.x, cb.y = p.y, cb.z = p.z;
}

// ---- Bodies ---------------------------------------------------------------------------------------

// What the two bodies do differently: their bounding tests, face test and result.
struct scn3d_cylinder {
    static float srcradius(float radius) { return radius; }
    static void start(kq_tscn3dcol3dcb&) {}

    // The sphere within the radius of the movement still to go.
    static bool reaches(const kq_tscn3dcol3dcb& cb, kq_tvec centre, float sphere)
    {
        const kq_tvec s = scn3d_start(cb), e = scn3d_end(cb);
        const float reach = sphere + cb.radius;
        return !scn3d_plainlyapart(centre, s, e, reach) && !(scn3d_distsegment(centre, s, e) > reach);
    }

    static void face(kq_tscn3dcol3dcb& cb, const kq_tobj3d& object, int index, const scn3d_points& points)
    {
        scn3d_cylinderface(cb, object, index, points);
    }

    // Not wholly beyond one side of its box with it, and near the movement by its bounding sphere
    // (the cheaper test first: either failing skips the node).
    static int node(const kq_tscn3dcol3dcb& cb, kq_tvec centre, kq_tvec size, float radius)
    {
        const kq_tvec s = scn3d_start(cb), e = scn3d_end(cb);
        const auto beyond = [](float s, float e, float c, float h) {
            return (s > c + h && e > c + h) || (s < c - h && e < c - h);
        };
        if (beyond(s.x, e.x, centre.x, size.x) || beyond(s.y, e.y, centre.y, size.y) ||
            beyond(s.z, e.z, centre.z, size.z))
            return -1;
        if (scn3d_distsegment(centre, s, e) >= cb.radius + radius) return -1;
        return 0;
    }

    // The contact is where the movement stopped; the body stays a radius in front of it.
    static kq_tvec contact(kq_tscn3dcol3dcb& cb)
    {
        const kq_tvec end = scn3d_end(cb);
        if (cb.radius > 0.0f)
            kq_math_write(end + cb.radius * kq_math_read(cb.normx, cb.normy, cb.normz), cb.endx, cb.endy, cb.endz);
        return end;
    }
};

struct scn3d_sphere {
    // The stored scene is tested with spheres of at least 1.
    static float srcradius(float radius) { return radius < 1.0f ? 1.0f : radius; }
    static void start(kq_tscn3dcol3dcb& cb) { kq_math_write(scn3d_start(cb), cb.endx, cb.endy, cb.endz); }

    static bool reaches(const kq_tscn3dcol3dcb& cb, kq_tvec centre, float sphere)
    {
        const kq_tvec d = centre - scn3d_start(cb);
        const float reach = sphere + cb.radius;
        return !(kq_math_dot(d, d) > reach * reach);
    }

    static void face(kq_tscn3dcol3dcb& cb, const kq_tobj3d& object, int index, const scn3d_points& points)
    {
        scn3d_sphereface(cb, object, index, points);
    }

    static int node(const kq_tscn3dcol3dcb& cb, kq_tvec centre, kq_tvec size, float radius)
    {
        const float ax = kq_eng3d_fabsolute(cb.x - centre.x), ay = kq_eng3d_fabsolute(cb.y - centre.y),
                    az = kq_eng3d_fabsolute(cb.z - centre.z);
        const float reach = cb.radius + radius;
        if (ax * ax + ay * ay + az * az >= reach * reach) return -1;
        if (ax - cb.radius >= size.x || ay - cb.radius >= size.y || az - cb.radius >= size.z) return -1;
        return 0;
    }

    // The contact lies a radius behind the pushed centre, which stays where it is.
    static kq_tvec contact(kq_tscn3dcol3dcb& cb)
    {
        return scn3d_end(cb) - cb.radius * kq_math_read(cb.normx, cb.normy, cb.normz);
    }
};

// ---- Objects --------------------------------------------------------------------------------------

// The same visit for the walks the tests make themselves, inlined into them. What an item's step
// reads first is asked for as the walk reaches the item's node: a face's record and corners; an
// object's selection fields and bounding sphere, which lie past its name, and its face octree.
template <class Body, void (*Step)(void*), class Item>
struct scn3d_visitor {
    int node(const kq_toctreenode& n) const
    {
        return Body::node(ptr_tscn3dcol3dcb, {n.posx, n.posy, n.posz}, {n.sizex, n.sizey, n.sizez}, n.radius);
    }
    static int item(void* item, const kq_toctreenode&)
    {
        Step(item);
        return 0;
    }
    static void prefetch(void* item)
    {
        if constexpr (std::is_same_v<Item, kq_tobj3d>) {
            // The lists of its face octree's root too, each once the step before is in: the
            // object's walk, if its sphere reaches the query, starts on them.
            const auto* object = static_cast<const kq_tobj3d*>(item);
            __builtin_prefetch(&object->flags);
            __builtin_prefetch(&object->sphere);
            if (object->octree.nbnode > 0) {
                const kq_toctreenode& root = object->octree.node[0];
                __builtin_prefetch(root.child);
                __builtin_prefetch(root.include);
            }
        } else {
            // The face's corner records too, once its record is in: the loads of all the node's
            // faces overlap, then those of their corners.
            const kq_tobj3d& object = *ptr_tscn3dcol3dcb.object;
            const int32_t first = static_cast<const kq_tobj3dface*>(item)->firstpointface;
            if (first >= 0 && first < object.nbpointface) __builtin_prefetch(&object.pointface[first]);
        }
    }
};

// The face octree's item step: a face of the object being visited.
template <class Body>
void scn3d_facestep(void* face)
{
    kq_tscn3dcol3dcb& cb = ptr_tscn3dcol3dcb;
    const kq_tobj3d& object = *cb.object;
    const int index = static_cast<int>(static_cast<kq_tobj3dface*>(face) - object.face);
    Body::face(cb, object, index, scn3d_pointsof(object, scn3d_space::source));
}

template <class Body>
void scn3d_walkfaces(kq_tobj3d& object)
{
    scn3d_visitor<Body, scn3d_facestep<Body>, kq_tobj3dface> visitor;
    kq_octree_walk(object.octree, visitor);
}

// One object's faces (all of them, or the one given); a hit names the object.
template <class Body>
void scn3d_testfaces(kq_tscn3dcol3dcb& cb, int index, int face, scn3d_space space)
{
    kq_tobj3d& object = cb.scene->obj3d[index];
    const int32_t before = cb.hit;
    cb.object = &object;
    cb.hit = 0;
    const scn3d_points points = scn3d_pointsof(object, space);
    if (face >= 0) {
        Body::face(cb, object, face, points);
    } else if (space == scn3d_space::source && object.octree.nbnode > 0) {
        scn3d_walkfaces<Body>(object);
    } else {
        for (int f = 0; f < object.nbface; ++f) Body::face(cb, object, f, points);
    }
    if (cb.hit != 0) *cb.obj3d = index;
    cb.hit |= before;
}

// The object's faces when the mask selects it and its bounding sphere reaches the query as it
// stands. Inline: most objects of a scene stop here, and a call for each would cost more than the
// tests.
template <class Body>
[[gnu::always_inline]] inline void scn3d_testobject(kq_tscn3dcol3dcb& cb, int index, int face, scn3d_space space)
{
    const kq_tobj3d& object = cb.scene->obj3d[index];
    if (!scn3d_selected(object, cb.mask) || !scn3d_haspoints(object, space) ||
        !Body::reaches(cb, scn3d_sphereof(object, space), object.sphere))
        return;
    scn3d_testfaces<Body>(cb, index, face, space);
}

// The sector octree's item step: an object of the scene.
template <class Body>
void scn3d_objectstep(void* object)
{
    kq_tscn3dcol3dcb& cb = ptr_tscn3dcol3dcb;
    const int index = static_cast<int>(static_cast<kq_tobj3d*>(object) - cb.scene->obj3d);
    scn3d_testobject<Body>(cb, index, -1, scn3d_space::source);
}

// An octree visit callback: nodes through the body's node test, items through the step.
template <class Body, void (*Step)(void*)>
int scn3d_visit(void* item, float x, float y, float z, float sizex, float sizey, float sizez, float radius)
{
    if (item == nullptr) return Body::node(ptr_tscn3dcol3dcb, {x, y, z}, {sizex, sizey, sizez}, radius);
    Step(item);
    return 0;
}

template <class Body>
void scn3d_walkobjects(kq_toctree& sector)
{
    scn3d_visitor<Body, scn3d_objectstep<Body>, kq_tobj3d> visitor;
    kq_octree_walk(sector, visitor);
}

// Object index -1, or an object of the scene with a face of its own.
bool scn3d_validtarget(const kq_tscn3d* scene, int32_t object, int32_t face)
{
    if (scene == nullptr) return false;
    if (object == -1) return true;
    return object >= 0 && object < scene->nbobj3d && face >= 0 && face < scene->obj3d[object].nbface;
}

// A whole test: counted and timed; the objects from the scene's array, or from the sector octree
// when there is one; a hit recorded for the engine.
template <class Body>
int scn3d_run(kq_tscn3dcol3dcb& cb, scn3d_space space, kq_toctree* sector)
{
    kq_profile_addelementcount(KQ_PROFILE_NBCOLLISION, 1);
    kq_profile_beginelementtime(KQ_PROFILE_COLLISION);
    Body::start(cb);
    if (sector != nullptr) {
        scn3d_walkobjects<Body>(*sector);
    } else if (*cb.obj3d != -1) {
        scn3d_testobject<Body>(cb, *cb.obj3d, *cb.face, space);
    } else {
        for (int i = 0; i < cb.scene->nbobj3d; ++i) scn3d_testobject<Body>(cb, i, -1, space);
    }
    if (cb.hit != 0) {
        kq_teng3dcol3dinfo& info = *ptr_teng3dcol3dinfo;
        const kq_tvec at = Body::contact(cb);
        info.type = 5;
        info.obj3d = *cb.obj3d;
        info.face = *cb.face;
        info.posx = at.x, info.posy = at.y, info.posz = at.z;
        info.normx = *cb.normx, info.normy = *cb.normy, info.normz = *cb.normz;
    }
    kq_profile_endelementtime(KQ_PROFILE_COLLISION);
    return cb.hit;
}

// A src or portal test in the module's context record. The objects come through the sector octree
// when it has nodes and no object is given, else from the scene's array.
template <class Body>
int scn3d_srctest(const kq_tscn3dcol3dcb& query, kq_toctree* sector)
{
    if (!scn3d_validtarget(query.scene, *query.obj3d, *query.face)) return 0;
    if (sector != nullptr && (sector->nbnode == 0 || *query.obj3d != -1)) sector = nullptr;
    ptr_tscn3dcol3dcb = query;
    ptr_tscn3dcol3dcb.radius = Body::srcradius(query.radius);
    return scn3d_run<Body>(ptr_tscn3dcol3dcb, scn3d_space::source, sector);
}

// A dst test in a record of its own.
template <class Body>
int scn3d_dsttest(kq_tscn3dcol3dcb query)
{
    if (!scn3d_validtarget(query.scene, *query.obj3d, *query.face)) return 0;
    return scn3d_run<Body>(query, scn3d_space::frame, nullptr);
}

}  // namespace

#define KQ_SCN3D_COL3DARGS                                                                                           \
    kq_tscn3d *scene, uint32_t mask, float x, float y, float z, float radius, float *endx, float *endy, float *endz, \
        int32_t *obj3d, int32_t *face, float *normx, float *normy, float *normz
#define KQ_SCN3D_COL3DQUERY {scene, nullptr, mask, x, y, z, radius, endx, endy, endz, obj3d, face, normx, normy, normz, 0}

int kq_scn3d_testcol3dcylindersrc(KQ_SCN3D_COL3DARGS)
{
    return scn3d_srctest<scn3d_cylinder>(KQ_SCN3D_COL3DQUERY, nullptr);
}

int kq_scn3d_testcol3dcylinderdst(KQ_SCN3D_COL3DARGS) { return scn3d_dsttest<scn3d_cylinder>(KQ_SCN3D_COL3DQUERY); }

int kq_scn3d_testcol3dspheresrc(KQ_SCN3D_COL3DARGS) { return scn3d_srctest<scn3d_sphere>(KQ_SCN3D_COL3DQUERY, nullptr); }

int kq_scn3d_testcol3dspheredst(KQ_SCN3D_COL3DARGS) { return scn3d_dsttest<scn3d_sphere>(KQ_SCN3D_COL3DQUERY); }

int kq_scn3d_portaltestcol3dcylindersrc(kq_tscn3d* scene, kq_toctree* octree, uint32_t mask, float x, float y,
                                        float z, float radius, float* endx, float* endy, float* endz, int32_t* obj3d,
                                        int32_t* face, float* normx, float* normy, float* normz)
{
    return scn3d_srctest<scn3d_cylinder>(KQ_SCN3D_COL3DQUERY, octree);
}

int kq_scn3d_portaltestcol3dspheresrc(kq_tscn3d* scene, kq_toctree* octree, uint32_t mask, float x, float y, float z,
                                      float radius, float* endx, float* endy, float* endz, int32_t* obj3d,
                                      int32_t* face, float* normx, float* normy, float* normz)
{
    return scn3d_srctest<scn3d_sphere>(KQ_SCN3D_COL3DQUERY, octree);
}

#undef KQ_SCN3D_COL3DARGS
#undef KQ_SCN3D_COL3DQUERY

int kq_scn3d_testcol3dcylindersrccbk(void* item, void*, float x, float y, float z, float sizex, float sizey,
                                     float sizez, float radius)
{
    return scn3d_visit<scn3d_cylinder, scn3d_facestep<scn3d_cylinder>>(item, x, y, z, sizex, sizey, sizez, radius);
}

int kq_scn3d_testcol3dspheresrccbk(void* item, void*, float x, float y, float z, float sizex, float sizey, float sizez,
                                   float radius)
{
    return scn3d_visit<scn3d_sphere, scn3d_facestep<scn3d_sphere>>(item, x, y, z, sizex, sizey, sizez, radius);
}

int kq_scn3d_portaltestcol3dcylindersrccbk(void* item, void*, float x, float y, float z, float sizex, float sizey,
                                           float sizez, float radius)
{
    return scn3d_visit<scn3d_cylinder, scn3d_objectstep<scn3d_cylinder>>(item, x, y, z, sizex, sizey, sizez,
                                                                         radius);
}

int kq_scn3d_portaltestcol3dspheresrccbk(void* item, void*, float x, float y, float z, float sizex, float sizey,
                                         float sizez, float radius)
{
    return scn3d_visit<scn3d_sphere, scn3d_objectstep<scn3d_sphere>>(item, x, y, z, sizex, sizey, sizez, radius);
}
