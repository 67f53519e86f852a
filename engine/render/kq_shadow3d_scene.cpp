// Shadows cut from the receiving objects' own faces: on each receiving triangle that faces the
// light and lies under a caster's shadow, the part each caster triangle's shadow covers (the
// receiving triangle clipped to the planes through the light and the shadow's edges, found as the
// shadow clipped to the receiving triangle's) is queued as one more engine face with the
// receiver's material, light and texture coordinates, tinted by the shadow colour.
#include <algorithm>
#include <optional>
#include <vector>

#include "engine/core/kq_dsp.h"
#include "engine/core/kq_sys.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/kernel/kq_driver.h"
#include "engine/kernel/kq_profile.h"
#include "engine/render/kq_render.h"
#include "engine/render/kq_shadow3d_internal.h"
#include "engine/scene/kq_material3d.h"
#include "engine/scene/kq_scn3d.h"

namespace {

// Emission options: pieces seen from behind are kept, or left for the emission to drop.
constexpr int SHADOW3D_BOTHSIDES = KQ_ENG3D_STAGEDDOUBLESIDED;
constexpr int SHADOW3D_FRONTSIDE = 0;

// A caster as a call reads it once: its record, the count of its faces each receiving triangle
// examines (not blended, their corners inside its arrays), and where its faces that face the light
// lie in the call's list of them.
struct tcaster {
    kq_tshadow3dcaster read;
    int nbvalid = 0;
    int firstlit = 0, nblit = 0;
};

// The casters of one call with their faces that face the light, and the sphere round them all,
// through which a receiver's octree is walked once for every caster. The lists are kept from call
// to call: a frame makes one call a body and a light.
struct tcasters {
    std::vector<tcaster> caster;
    std::vector<int> lit;
    kq_tshadow3dvector centre{};
    float radius = 0;
};

// One projection call: the view, the light and the casters, the receivers' scene, and how pieces
// are emitted.
struct tscenecall {
    float camx, camy, camz;
    const kq_teng3dmatrix* matrix;
    kq_tshadow3dvector light;
    float range;
    const kq_tscn3d* scene;
    const tcasters* casters;
    int options;
};

tcasters shadow3d_callcasters, shadow3d_walkcasters;
std::vector<uint64_t> shadow3d_offered;
// The caster's points seen from the light on the receiving triangle's plane, each projected once
// for all the faces that share it.
std::vector<kq_tshadow3dvector> shadow3d_onplane;
std::vector<uint8_t> shadow3d_projected;

void shadow3d_clearcasters(tcasters& set)
{
    set.caster.clear();
    set.lit.clear();
}

// Adds a caster with its faces that face the light.
void shadow3d_addcaster(tcasters& set, const kq_tshadow3dcaster& read, kq_tshadow3dvector light)
{
    tcaster c{read, 0, static_cast<int>(set.lit.size()), 0};
    const kq_tobj3d& object = *read.object;
    for (int f = 0; f < object.nbface; ++f) {
        const kq_tobj3dface& face = object.face[f];
        if ((face.flags & KQ_OBJ3DFACE_BLENDED) || !obj3d_validcorners(&object, face)) continue;
        ++c.nbvalid;
        if (shadow3d_faceslight(read, face, light)) set.lit.push_back(f);
    }
    c.nblit = static_cast<int>(set.lit.size()) - c.firstlit;
    set.caster.push_back(c);
}

// The sphere round every caster's sphere: round the middle of their extents.
void shadow3d_boundcasters(tcasters& set)
{
    kq_tshadow3dvector low{}, high{};
    for (size_t i = 0; i < set.caster.size(); ++i) {
        const kq_tshadow3dcaster& c = set.caster[i].read;
        const kq_tshadow3dvector a{c.centre.x - c.radius, c.centre.y - c.radius, c.centre.z - c.radius};
        const kq_tshadow3dvector b{c.centre.x + c.radius, c.centre.y + c.radius, c.centre.z + c.radius};
        low = i == 0 ? a : kq_tshadow3dvector{std::min(low.x, a.x), std::min(low.y, a.y), std::min(low.z, a.z)};
        high = i == 0 ? b : kq_tshadow3dvector{std::max(high.x, b.x), std::max(high.y, b.y), std::max(high.z, b.z)};
    }
    set.centre = {(low.x + high.x) / 2, (low.y + high.y) / 2, (low.z + high.z) / 2};
    set.radius = 0;
    for (const tcaster& c : set.caster) {
        const kq_tshadow3dvector d = shadow3d_minus(c.read.centre, set.centre);
        set.radius = std::max(set.radius, kq_driver_sqrt(shadow3d_dot(d, d)) + c.read.radius);
    }
}

bool shadow3d_visible(const tscenecall& call, kq_tshadow3dvector centre, float radius)
{
    return kq_eng3d_checkspherevisibility(call.camx, call.camy, call.camz, call.matrix, centre.x, centre.y, centre.z,
                                          radius) &
           KQ_ENG3D_VISIBLE;
}

// Near the casters, or beyond them inside the cone that widens from the light through the sphere
// round them.
bool shadow3d_undercaster(const tscenecall& call, kq_tshadow3dvector centre, float radius)
{
    const tcasters& c = *call.casters;
    if (shadow3d_reaches(centre, c.centre, radius, c.radius)) return true;
    const kq_tshadow3dvector d = shadow3d_minus(c.centre, call.light);
    const float dd = shadow3d_dot(d, d);
    const float t = dd == 0.0f ? 0.5f : shadow3d_dot(shadow3d_minus(centre, call.light), d) / dd;
    if (!(t > 1.0f)) return false;
    const kq_tshadow3dvector off = shadow3d_minus(centre, shadow3d_along(call.light, t, d));
    return kq_driver_sqrt(shadow3d_dot(off, off)) < c.radius * t + radius;
}

// A receiver's sphere against the light's reach, the view and the casters.
bool shadow3d_receives(const tscenecall& call, const kq_tobj3d& receiver)
{
    const kq_tshadow3dvector centre{receiver.posx + receiver.spherex, receiver.posy + receiver.spherey,
                                    receiver.posz + receiver.spherez};
    return shadow3d_reaches(centre, call.light, receiver.sphere, call.range) &&
           shadow3d_visible(call, centre, receiver.sphere) && shadow3d_undercaster(call, centre, receiver.sphere);
}

// An octree node against the light's reach, the casters and the view.
bool shadow3d_nodenear(const tscenecall& call, kq_tshadow3dvector centre, kq_tshadow3dvector size, float radius)
{
    const kq_tshadow3dvector light = call.light;
    return shadow3d_reaches(centre, light, radius, call.range) &&
           kq_sys_fabsolute(centre.x - light.x) - call.range < size.x &&
           kq_sys_fabsolute(centre.y - light.y) - call.range < size.y &&
           kq_sys_fabsolute(centre.z - light.z) - call.range < size.z && shadow3d_undercaster(call, centre, radius) &&
           shadow3d_visible(call, centre, radius) &&
           (kq_eng3d_checkboxvisibility(call.camx, call.camy, call.camz, call.matrix, centre.x, centre.y, centre.z,
                                        size.x, size.y, size.z) &
            KQ_ENG3D_VISIBLE);
}

// Whether the shadow disc (centre s, radius rs) falls on the triangle: an edge passes within rs,
// or s lies inside every edge's plane through the light.
bool shadow3d_disconface(const tscenecall& call, const kq_tshadow3dvector (&corner)[3], kq_tshadow3dvector s, float rs)
{
    bool outside = false;
    for (int i = 0; i < 3; ++i) {
        const kq_tshadow3dvector p0 = corner[i], p1 = corner[i == 2 ? 0 : i + 1];
        if (kq_eng3d_getdistpointsegment(s.x, s.y, s.z, p0.x, p0.y, p0.z, p1.x, p1.y, p1.z) < rs) return true;
        const kq_tshadow3dvector side = shadow3d_cross(shadow3d_minus(p0, call.light), shadow3d_minus(p1, p0));
        if (shadow3d_dot(side, shadow3d_minus(s, call.light)) > 0.0f) outside = true;
    }
    return !outside;
}

// The receiving triangle as a polygon of three vertices: its corners lifted by the precision, the
// lit colour tinted by the shadow colour, the texture coordinates of every channel.
void shadow3d_buildreceiver(const kq_tobj3d& receiver, const kq_tobj3dface& face, const int (&corner)[3],
                            kq_tshadow3dvector normal, kq_teng3dvertex* out)
{
    const kq_tshadow3d& s = *ptr_tshadow3d;
    for (int i = 0; i < 3; ++i) {
        const kq_tobj3dpointface& pf = receiver.pointface[face.firstpointface + corner[i]];
        const kq_tshadow3dvector p =
            shadow3d_along(obj3d_cornerpoint(&receiver, receiver.pointsrc, face, corner[i]), s.precision, normal);
        kq_teng3dvertex& v = out[i];
        v.x = p.x, v.y = p.y, v.z = p.z;
        v.r = static_cast<float>(pf.colordst[KQ_ENG3D_RED] * s.red / 255);
        v.g = static_cast<float>(pf.colordst[KQ_ENG3D_GREEN] * s.green / 255);
        v.b = static_cast<float>(pf.colordst[KQ_ENG3D_BLUE] * s.blue / 255);
        for (int c = 0; c < KQ_ENG3D_NBCHANNEL; ++c) v.u[c] = pf.u[c], v.v[c] = pf.v[c];
        v.next = nullptr;
    }
}

// a + t (b - a) in position, colour and channel 0's coordinates; the other channels are a's.
kq_teng3dvertex shadow3d_crossing(const kq_teng3dvertex& a, const kq_teng3dvertex& b, float t)
{
    kq_teng3dvertex v = a;
    v.x = a.x + t * (b.x - a.x), v.y = a.y + t * (b.y - a.y), v.z = a.z + t * (b.z - a.z);
    v.r = a.r + t * (b.r - a.r), v.g = a.g + t * (b.g - a.g), v.b = a.b + t * (b.b - a.b);
    v.u[0] = a.u[0] + t * (b.u[0] - a.u[0]);
    v.v[0] = a.v[0] + t * (b.v[0] - a.v[0]);
    return v;
}

// The receiving triangle as the cuts read it: its corners lifted by the precision with their lit
// colours and texture coordinates, the planes through the light and its edges (their normals
// turned out of it), whether it faces the light, and what turns a point of its plane into the
// weights of its corners.
struct treceived {
    kq_teng3dvertex vertex[3];
    kq_tshadow3dvector corner[3];
    kq_tshadow3dvector out[3];
    bool front;
    kq_tshadow3dvector normal;
    float area; // twice the triangle's area along the normal
};

// Twice the area of the triangle (p, q, r) along the normal, signed by its winding.
inline float shadow3d_area(kq_tshadow3dvector p, kq_tshadow3dvector q, kq_tshadow3dvector r, kq_tshadow3dvector normal)
{
    return shadow3d_dot(shadow3d_cross(shadow3d_minus(q, p), shadow3d_minus(r, p)), normal);
}

treceived shadow3d_receiving(const tscenecall& call, const kq_tobj3d& receiver, const kq_tobj3dface& face,
                             const int (&corner)[3], const kq_tshadow3dplane& plane)
{
    treceived r;
    shadow3d_buildreceiver(receiver, face, corner, plane.normal, r.vertex);
    for (int i = 0; i < 3; ++i) r.corner[i] = {r.vertex[i].x, r.vertex[i].y, r.vertex[i].z};
    r.front = shadow3d_dot(plane.normal, shadow3d_minus(call.light, r.corner[0])) > 0.0f;
    // Wound as a shadow turned to the light, each normal points out of the triangle.
    const kq_tshadow3dvector wound[3] = {r.corner[0], r.corner[r.front ? 1 : 2], r.corner[r.front ? 2 : 1]};
    for (int i = 0; i < 3; ++i)
        r.out[i] = shadow3d_cross(shadow3d_minus(wound[i], call.light), shadow3d_minus(wound[i == 2 ? 0 : i + 1], wound[i]));
    r.normal = plane.normal;
    r.area = shadow3d_area(r.corner[0], r.corner[1], r.corner[2], r.normal);
    return r;
}

// The receiving triangle's vertex at a point of its plane: the corners' colours and channel-0
// coordinates weighted as the point lies between them, the other channels the first corner's.
kq_teng3dvertex shadow3d_receivedat(const treceived& r, kq_tshadow3dvector p)
{
    const float a = shadow3d_area(p, r.corner[1], r.corner[2], r.normal) / r.area;
    const float b = shadow3d_area(r.corner[0], p, r.corner[2], r.normal) / r.area;
    const float c = 1.0f - a - b;
    const kq_teng3dvertex &v0 = r.vertex[0], &v1 = r.vertex[1], &v2 = r.vertex[2];
    kq_teng3dvertex v = v0;
    v.x = p.x, v.y = p.y, v.z = p.z;
    v.r = a * v0.r + b * v1.r + c * v2.r, v.g = a * v0.g + b * v1.g + c * v2.g, v.b = a * v0.b + b * v1.b + c * v2.b;
    v.u[0] = a * v0.u[0] + b * v1.u[0] + c * v2.u[0];
    v.v[0] = a * v0.v[0] + b * v1.v[0] + c * v2.v[0];
    return v;
}

// The part of the receiving triangle a caster triangle's shadow (s0, s1, s2, on the receiving
// plane) covers, queued when more than 2 vertices remain: the shadow clipped to the planes through
// the light and the receiving triangle's edges, its vertices taking the receiving triangle's light
// and coordinates there and its winding. A shadow wound the other way round (a caster triangle
// turned from the light) covers nothing; one wholly beyond an edge plane of the receiving
// triangle neither. Most caster triangles of a body shade none of the few receiving triangles its
// shadow spreads over, or lie within one: those are left, or queued, without any clipping.
void shadow3d_cutpiece(const tscenecall& call, const kq_tshadow3dvector (&shadow)[3], const treceived& r, int material)
{
    const kq_tshadow3dvector turn = shadow3d_cross(shadow3d_minus(shadow[1], shadow[0]), shadow3d_minus(shadow[2], shadow[1]));
    if (!(shadow3d_dot(turn, shadow3d_minus(call.light, shadow[0])) > 0.0f)) return;
    bool within[3] = {true, true, true};
    for (int i = 0; i < 3; ++i) {
        int beyond = 0;
        for (const kq_tshadow3dvector& p : shadow) beyond += shadow3d_dot(r.out[i], shadow3d_minus(p, call.light)) > 0.0f;
        if (beyond == 3) return;
        within[i] = beyond == 0;
    }
    kq_teng3d& e = *ptr_teng3d;
    kq_teng3dvertex* buffer[2] = {e.clipbufferb, e.clipbuffera};
    for (int k = 0; k < 3; ++k) buffer[0][k] = shadow3d_receivedat(r, shadow[k]);
    int count = 3, at = 0;
    for (int i = 0; i < 3; ++i) {
        if (within[i]) continue;
        count = shadow3d_clippass(buffer[at], count, r.out[i], call.light, buffer[at ^ 1]);
        at ^= 1;
    }
    if (count <= 2) return;
    kq_teng3dvertex* piece = buffer[at];
    // The piece winds as the receiving triangle does, which its emission may drop when seen from
    // behind.
    if (!r.front) std::reverse(piece, piece + count);
    if (piece != e.clipbufferb) kq_dsp_move(piece, e.clipbufferb, count * static_cast<int>(sizeof(kq_teng3dvertex)));
    e.nbstagedvertex = count;
    const kq_tshadow3d& s = *ptr_tshadow3d;
    const int render = static_cast<int>(s.render);
    kq_eng3d_renderface3d(1, call.camx, call.camy, call.camz, call.matrix, &material, &s.alpha, &s.red, &s.green,
                          &s.blue, &render, call.options);
}

// Each point of the caster seen from the light on the plane, where shadow3d_project keeps it.
void shadow3d_projectcaster(const kq_tshadow3dplane& plane, const kq_tshadow3dcaster& caster)
{
    const kq_tobj3d& object = *caster.object;
    const size_t n = static_cast<size_t>(std::max(object.nbpoint, 0));
    if (shadow3d_onplane.size() < n) {
        shadow3d_onplane.resize(n);
        shadow3d_projected.resize(n);
    }
    for (size_t p = 0; p < n; ++p) {
        const kq_tobj3dpoint& at = caster.points[p];
        const kq_tshadow3dvector point =
            caster.pivot ? kq_tshadow3dvector{at.x + object.posx, at.y + object.posy, at.z + object.posz} : at;
        shadow3d_projected[p] = shadow3d_project(plane, point, &shadow3d_onplane[p]);
    }
}

// The caster's faces that face the light, fan triangle by fan triangle, projected onto the
// receiving triangle's plane and cut out of it. The profile counts each face examined and each fan
// triangle projected.
void shadow3d_castontriangle(const tscenecall& call, const tcaster& caster, const treceived& r,
                             const kq_tshadow3dplane& plane, int material)
{
    const kq_tobj3d& object = *caster.read.object;
    shadow3d_projectcaster(plane, caster.read);
    int projected = 0;
    const int* lit = call.casters->lit.data() + caster.firstlit;
    for (int i = 0; i < caster.nblit; ++i) {
        const kq_tobj3dface& castface = object.face[lit[i]];
        const kq_tobj3dpointface* corners = object.pointface + castface.firstpointface;
        for (int j = 0; j + 2 < castface.nbpointface; ++j, ++projected) {
            const uint32_t p[3] = {corners[0].point, corners[j + 1].point, corners[j + 2].point};
            if (!shadow3d_projected[p[0]] || !shadow3d_projected[p[1]] || !shadow3d_projected[p[2]]) continue;
            shadow3d_cutpiece(call, {shadow3d_onplane[p[0]], shadow3d_onplane[p[1]], shadow3d_onplane[p[2]]}, r, material);
        }
    }
    kq_profile_addelementcount(KQ_PROFILE_SHADOWPRIMITIVE, caster.nbvalid + projected);
}

// One receiving face, fan triangle by fan triangle: those facing the light (or all, on a face
// marked so) take the shadow of each caster whose centre their plane lies beyond and whose shadow
// disc falls on them.
void shadow3d_receiveface(const tscenecall& call, const kq_tobj3d& receiver, const kq_tobj3dface& face)
{
    if ((face.flags & KQ_OBJ3DFACE_BLENDED) || !obj3d_usableface(&receiver, face)) return;
    const int32_t materialindex = face.material[0];
    if (materialindex < 0 || materialindex >= call.scene->nbmaterial) return;
    const int material = call.scene->material[materialindex].handle3dindex;
    const kq_tshadow3d& s = *ptr_tshadow3d;
    const kq_tshadow3dvector a = obj3d_cornerpoint(&receiver, receiver.pointsrc, face, 0);
    for (int k = 0; k + 2 < face.nbpointface; ++k) {
        const int corner[3] = {0, k + 1, k + 2};
        const kq_tshadow3dvector triangle[3] = {a, obj3d_cornerpoint(&receiver, receiver.pointsrc, face, k + 1),
                                                obj3d_cornerpoint(&receiver, receiver.pointsrc, face, k + 2)};
        kq_tshadow3dvector normal = shadow3d_cross(shadow3d_minus(triangle[1], a), shadow3d_minus(triangle[2], triangle[1]));
        if (!(face.flags & KQ_OBJ3DFACE_DOUBLESIDED) && shadow3d_dot(normal, shadow3d_minus(call.light, a)) <= 0.0f)
            continue;
        normal = shadow3d_normalise(normal, kq_driver_sqrt);
        const kq_tshadow3dplane plane = shadow3d_plane(call.light, normal, a, s.precision);
        // Read once the first caster's shadow falls on it.
        std::optional<treceived> received;
        for (const tcaster& caster : call.casters->caster) {
            float t = 0.0f;
            if (!shadow3d_beyond(plane, caster.read.centre, &t)) continue;
            const kq_tshadow3dvector centre = shadow3d_along(call.light, t, shadow3d_minus(caster.read.centre, call.light));
            const float radius = 2.0f * caster.read.radius * t;
            if (!shadow3d_visible(call, centre, radius) || !shadow3d_disconface(call, triangle, centre, radius)) continue;
            if (!received) received = shadow3d_receiving(call, receiver, face, corner, plane);
            if (received->area == 0.0f) break;
            shadow3d_castontriangle(call, caster, *received, plane, material);
        }
    }
}

bool shadow3d_takesmask(const kq_tobj3d& object)
{
    const uint32_t mask = ptr_tshadow3d->collisionid;
    return !(object.flags & (KQ_OBJ3D_HIDDEN | KQ_OBJ3D_LOD)) && (mask == 0 || (object.collisionid & mask) != 0);
}

// What the call's own walk of a receiver's octree carries.
struct tcallwalk {
    const tscenecall* call;
    const kq_tobj3d* receiver;
    uint64_t* offered;
};

// The call's octree visit: every caster at once, each face offered once.
int shadow3d_visitcall(void* item, void* user, float x, float y, float z, float sizex, float sizey, float sizez,
                       float radius)
{
    const tcallwalk& w = *static_cast<const tcallwalk*>(user);
    if (item == nullptr) return shadow3d_nodenear(*w.call, {x, y, z}, {sizex, sizey, sizez}, radius) ? 0 : -1;
    const auto* face = static_cast<const kq_tobj3dface*>(item);
    if (kq_obj3d_markface(w.offered, w.receiver, face)) shadow3d_receiveface(*w.call, *w.receiver, *face);
    return 0;
}

// One receiver: through its octree when it has nodes, else tested whole and face by face.
void shadow3d_receive(const tscenecall& call, kq_tobj3d& receiver)
{
    if (receiver.octree.nbnode != 0) {
        shadow3d_offered.assign(kq_octree_markwords(receiver.nbface), 0);
        tcallwalk walk{&call, &receiver, shadow3d_offered.data()};
        kq_octree_test(&receiver.octree, shadow3d_visitcall, &walk);
        return;
    }
    if (!shadow3d_receives(call, receiver)) return;
    for (int f = 0; f < receiver.nbface; ++f) shadow3d_receiveface(call, receiver, receiver.face[f]);
}

// The public octree visit of one caster, read by `read`, for a walk record of the caller's.
template <typename Read>
int shadow3d_visit(void* item, void* user, float x, float y, float z, float sizex, float sizey, float sizez,
                   float radius, Read read)
{
    const kq_tshadow3dwalk& w = *static_cast<const kq_tshadow3dwalk*>(user);
    kq_tshadow3dcaster caster;
    // A caster that cannot be read casts nothing: the walk stops.
    if (!read(*w.caster, &caster)) return -1;
    const kq_tshadow3dvector light{w.lightx, w.lighty, w.lightz};
    tcasters& one = shadow3d_walkcasters;
    shadow3d_clearcasters(one);
    if (item != nullptr) shadow3d_addcaster(one, caster, light);
    one.centre = caster.centre, one.radius = caster.radius;
    const tscenecall call{w.camx, w.camy, w.camz, w.matrix, light, w.range, w.scene, &one, SHADOW3D_FRONTSIDE};
    if (item == nullptr) return shadow3d_nodenear(call, {x, y, z}, {sizex, sizey, sizez}, radius) ? 0 : -1;
    const auto* face = static_cast<const kq_tobj3dface*>(item);
    if (kq_obj3d_markface(w.offered, w.receiver, face)) shadow3d_receiveface(call, *w.receiver, *face);
    return 0;
}

bool shadow3d_readsrc(const kq_tobj3d& object, kq_tshadow3dcaster* caster)
{
    *caster = shadow3d_srccaster(object);
    return true;
}

} // namespace

int shadow3d_clippass(const kq_teng3dvertex* in, int count, kq_tshadow3dvector normal, kq_tshadow3dvector light,
                      kq_teng3dvertex* out)
{
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const kq_teng3dvertex& v = in[i];
        const kq_teng3dvertex& w = in[i + 1 == count ? 0 : i + 1];
        const kq_tshadow3dvector vp{v.x, v.y, v.z};
        const float s = shadow3d_dot(normal, {w.x - v.x, w.y - v.y, w.z - v.z});
        const float f = shadow3d_dot(normal, shadow3d_minus(vp, light));
        const float t = s == 0.0f ? 0.0f : -f / s;
        if (s == 0.0f || t <= 0.0f || t >= 1.0f) {
            if (f <= 0.0f && n < KQ_ENG3D_MAXSTAGEDVERTEX) out[n++] = v;
        } else if (f >= 0.0f) {
            if (n < KQ_ENG3D_MAXSTAGEDVERTEX) out[n++] = shadow3d_crossing(v, w, t);
        } else if (n + 2 <= KQ_ENG3D_MAXSTAGEDVERTEX) {
            out[n++] = v;
            out[n++] = shadow3d_crossing(v, w, t);
        }
    }
    return n;
}

int kq_shadow3d_projectsrccbk(void* item, void* user, float x, float y, float z, float sizex, float sizey,
                              float sizez, float radius)
{
    return shadow3d_visit(item, user, x, y, z, sizex, sizey, sizez, radius, shadow3d_readsrc);
}

int kq_shadow3d_projectdstcbk(void* item, void* user, float x, float y, float z, float sizex, float sizey,
                              float sizez, float radius)
{
    return shadow3d_visit(item, user, x, y, z, sizex, sizey, sizez, radius, shadow3d_dstcaster);
}

void kq_shadow3d_projectsrc(float camx, float camy, float camz, const kq_teng3dmatrix* matrix, int index,
                            kq_tscn3d* scene, float lightx, float lighty, float lightz, float range)
{
    if (matrix == nullptr || scene == nullptr || index < 0 || index >= scene->nbobj3d) return;
    kq_profile_beginelementtime(KQ_PROFILE_SHADOW);
    const tscenecall call{camx, camy, camz, matrix, {lightx, lighty, lightz}, range, scene, &shadow3d_callcasters,
                          SHADOW3D_BOTHSIDES};
    tcasters& casters = shadow3d_callcasters;
    shadow3d_clearcasters(casters);
    const kq_tshadow3dcaster caster = shadow3d_srccaster(scene->obj3d[index]);
    if (shadow3d_reaches(caster.centre, call.light, caster.radius, range)) {
        shadow3d_addcaster(casters, caster, call.light);
        shadow3d_boundcasters(casters);
        for (int i = 0; i < scene->nbobj3d; ++i)
            if (i != index && shadow3d_takesmask(scene->obj3d[i])) shadow3d_receive(call, scene->obj3d[i]);
    }
    kq_profile_endelementtime(KQ_PROFILE_SHADOW);
}

// Every caster in the light's reach is read once, and each receiver is searched once for all of
// them: a body is some twenty objects, and a search per object cost more than its shadow.
void kq_shadow3d_projectdst(float camx, float camy, float camz, const kq_teng3dmatrix* matrix, kq_tscn3d* casters,
                            kq_tscn3d* receivers, float lightx, float lighty, float lightz, float range)
{
    if (matrix == nullptr || casters == nullptr || receivers == nullptr) return;
    kq_profile_beginelementtime(KQ_PROFILE_SHADOW);
    kq_render_camera(camx, camy, camz, matrix);
    const tscenecall call{camx, camy, camz, matrix, {lightx, lighty, lightz}, range, receivers, &shadow3d_callcasters,
                          SHADOW3D_FRONTSIDE};
    tcasters& set = shadow3d_callcasters;
    shadow3d_clearcasters(set);
    for (int c = 0; c < casters->nbobj3d; ++c) {
        const kq_tobj3d& object = casters->obj3d[c];
        kq_tshadow3dcaster caster;
        if ((object.flags & KQ_OBJ3D_HIDDEN) || !shadow3d_dstcaster(object, &caster)) continue;
        if (shadow3d_reaches(caster.centre, call.light, caster.radius, range)) shadow3d_addcaster(set, caster, call.light);
    }
    if (!set.caster.empty()) {
        shadow3d_boundcasters(set);
        for (int i = 0; i < receivers->nbobj3d; ++i)
            if (shadow3d_takesmask(receivers->obj3d[i])) shadow3d_receive(call, receivers->obj3d[i]);
    }
    kq_profile_endelementtime(KQ_PROFILE_SHADOW);
}

