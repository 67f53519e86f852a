// Shadows cut from the receiving objects' own faces: each receiving triangle that faces the light
// and lies under the caster's shadow is clipped, once per caster triangle, to the three planes
// through the light and that triangle's projected edges, and the piece is queued as one more
// engine face with the receiver's material and texture coordinates, tinted by the shadow colour.
#include <vector>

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
// One pass per edge of the caster triangle; an odd count ends in the staging area.
constexpr int SHADOW3D_CLIPPASSES = 3;
static_assert(SHADOW3D_CLIPPASSES % 2 == 1, "the last clip pass writes the staging area");

// One projection call: the view, the light and the caster, the receivers' scene, and how pieces
// are emitted.
struct tscenecall {
    float camx, camy, camz;
    const kq_teng3dmatrix* matrix;
    kq_tshadow3dvector light;
    float range;
    const kq_tscn3d* scene;
    kq_tshadow3dcaster caster;
    int options;
};

bool shadow3d_visible(const tscenecall& call, kq_tshadow3dvector centre, float radius)
{
    return kq_eng3d_checkspherevisibility(call.camx, call.camy, call.camz, call.matrix, centre.x, centre.y, centre.z,
                                          radius) &
           KQ_ENG3D_VISIBLE;
}

// Near the caster, or beyond it inside the cone that widens from the light through its sphere.
bool shadow3d_undercaster(const tscenecall& call, kq_tshadow3dvector centre, float radius)
{
    const kq_tshadow3dcaster& c = call.caster;
    if (shadow3d_reaches(centre, c.centre, radius, c.radius)) return true;
    const kq_tshadow3dvector d = shadow3d_minus(c.centre, call.light);
    const float dd = shadow3d_dot(d, d);
    const float t = dd == 0.0f ? 0.5f : shadow3d_dot(shadow3d_minus(centre, call.light), d) / dd;
    if (!(t > 1.0f)) return false;
    const kq_tshadow3dvector off = shadow3d_minus(centre, shadow3d_along(call.light, t, d));
    return kq_driver_sqrt(shadow3d_dot(off, off)) < c.radius * t + radius;
}

// A receiver's sphere against the light's reach, the view and the caster.
bool shadow3d_receives(const tscenecall& call, const kq_tobj3d& receiver)
{
    const kq_tshadow3dvector centre{receiver.posx + receiver.spherex, receiver.posy + receiver.spherey,
                                    receiver.posz + receiver.spherez};
    return shadow3d_reaches(centre, call.light, receiver.sphere, call.range) &&
           shadow3d_visible(call, centre, receiver.sphere) && shadow3d_undercaster(call, centre, receiver.sphere);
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

// The receiving triangle in the clip work area cut by the three edge planes of the projected
// caster triangle, the passes alternating between the work area and the staging area, where the
// last one writes; queued when more than 2 vertices remain.
void shadow3d_cutpiece(const tscenecall& call, const kq_tshadow3dvector (&shadow)[3], int material)
{
    kq_teng3d& e = *ptr_teng3d;
    kq_teng3dvertex* buffer[2] = {e.clipbuffera, e.clipbufferb};
    int count = 3, from = 0;
    for (int i = 0; i < SHADOW3D_CLIPPASSES; ++i, from ^= 1) {
        const kq_tshadow3dvector p0 = shadow[i], p1 = shadow[i == 2 ? 0 : i + 1];
        const kq_tshadow3dvector normal =
            shadow3d_normalise(shadow3d_cross(shadow3d_minus(p0, call.light), shadow3d_minus(p1, p0)), kq_driver_sqrt);
        count = shadow3d_clippass(buffer[from], count, normal, call.light, buffer[from ^ 1]);
    }
    if (count <= 2) return;
    e.nbstagedvertex = count;
    const kq_tshadow3d& s = *ptr_tshadow3d;
    const int render = static_cast<int>(s.render);
    kq_eng3d_renderface3d(1, call.camx, call.camy, call.camz, call.matrix, &material, &s.alpha, &s.red, &s.green,
                          &s.blue, &render, call.options);
}

// The caster's faces that face the light, fan triangle by fan triangle, projected onto the
// receiving triangle's plane and cut out of it.
void shadow3d_castontriangle(const tscenecall& call, const kq_tobj3d& receiver, const kq_tobj3dface& face,
                             const int (&corner)[3], const kq_tshadow3dplane& plane, int material)
{
    const kq_tshadow3dcaster& caster = call.caster;
    const kq_tobj3d& object = *caster.object;
    for (int f = 0; f < object.nbface; ++f) {
        const kq_tobj3dface& castface = object.face[f];
        if ((castface.flags & KQ_OBJ3DFACE_BLENDED) || !obj3d_validcorners(&object, castface)) continue;
        kq_profile_addelementcount(KQ_PROFILE_SHADOWPRIMITIVE, 1);
        if (!shadow3d_faceslight(caster, castface, call.light)) continue;
        const kq_tshadow3dvector e0 = shadow3d_corner(caster, castface, 0);
        for (int j = 0; j + 2 < castface.nbpointface; ++j) {
            kq_profile_addelementcount(KQ_PROFILE_SHADOWPRIMITIVE, 1);
            kq_tshadow3dvector shadow[3];
            if (!shadow3d_project(plane, e0, &shadow[0]) ||
                !shadow3d_project(plane, shadow3d_corner(caster, castface, j + 1), &shadow[1]) ||
                !shadow3d_project(plane, shadow3d_corner(caster, castface, j + 2), &shadow[2]))
                continue;
            shadow3d_buildreceiver(receiver, face, corner, plane.normal, ptr_teng3d->clipbuffera);
            shadow3d_cutpiece(call, shadow, material);
        }
    }
}

// One receiving face, fan triangle by fan triangle: those facing the light (or all, on a face
// marked so) whose plane lies beyond the caster's centre and under its shadow disc.
void shadow3d_receiveface(const tscenecall& call, const kq_tobj3d& receiver, const kq_tobj3dface& face)
{
    if ((face.flags & KQ_OBJ3DFACE_BLENDED) || !obj3d_usableface(&receiver, face)) return;
    const int32_t materialindex = face.material[0];
    if (materialindex < 0 || materialindex >= call.scene->nbmaterial) return;
    const int material = call.scene->material[materialindex].handle3dindex;
    const kq_tshadow3d& s = *ptr_tshadow3d;
    const kq_tshadow3dvector a = obj3d_cornerpoint(&receiver, receiver.pointsrc, face, 0);
    const kq_tshadow3dvector tocaster = shadow3d_minus(call.caster.centre, call.light);
    for (int k = 0; k + 2 < face.nbpointface; ++k) {
        const int corner[3] = {0, k + 1, k + 2};
        const kq_tshadow3dvector triangle[3] = {a, obj3d_cornerpoint(&receiver, receiver.pointsrc, face, k + 1),
                                                obj3d_cornerpoint(&receiver, receiver.pointsrc, face, k + 2)};
        kq_tshadow3dvector normal = shadow3d_cross(shadow3d_minus(triangle[1], a), shadow3d_minus(triangle[2], triangle[1]));
        if (!(face.flags & KQ_OBJ3DFACE_DOUBLESIDED) && shadow3d_dot(normal, shadow3d_minus(call.light, a)) <= 0.0f)
            continue;
        normal = shadow3d_normalise(normal, kq_driver_sqrt);
        const kq_tshadow3dplane plane = shadow3d_plane(call.light, normal, a, s.precision);
        float t = 0.0f;
        if (!shadow3d_beyond(plane, call.caster.centre, &t)) continue;
        const kq_tshadow3dvector centre = shadow3d_along(call.light, t, tocaster);
        const float radius = 2.0f * call.caster.radius * t;
        if (!shadow3d_visible(call, centre, radius) || !shadow3d_disconface(call, triangle, centre, radius)) continue;
        shadow3d_castontriangle(call, receiver, face, corner, plane, material);
    }
}

bool shadow3d_takesmask(const kq_tobj3d& object)
{
    const uint32_t mask = ptr_tshadow3d->collisionid;
    return !(object.flags & (KQ_OBJ3D_HIDDEN | KQ_OBJ3D_LOD)) && (mask == 0 || (object.collisionid & mask) != 0);
}

// One receiver: through its octree when it has nodes, else tested whole and face by face.
void shadow3d_receive(const tscenecall& call, kq_tobj3d& receiver, kq_toctreevisitfunction visit)
{
    if (receiver.octree.nbnode != 0) {
        std::vector<uint64_t> offered(kq_octree_markwords(receiver.nbface));
        kq_tshadow3dwalk walk{call.camx,    call.camy,  call.camz,  call.matrix, call.light.x,       call.light.y,
                              call.light.z, call.range, call.scene, call.caster.object, &receiver, offered.data()};
        kq_octree_test(&receiver.octree, visit, &walk);
        return;
    }
    if (!shadow3d_receives(call, receiver)) return;
    for (int f = 0; f < receiver.nbface; ++f) shadow3d_receiveface(call, receiver, receiver.face[f]);
}

// The octree visit of either form, the caster read by `read`.
template <typename Read>
int shadow3d_visit(void* item, void* user, float x, float y, float z, float sizex, float sizey, float sizez,
                   float radius, Read read)
{
    const kq_tshadow3dwalk& w = *static_cast<const kq_tshadow3dwalk*>(user);
    tscenecall call{w.camx, w.camy, w.camz, w.matrix, {w.lightx, w.lighty, w.lightz}, w.range, w.scene, {},
                    SHADOW3D_FRONTSIDE};
    // A caster that cannot be read casts nothing: the walk stops.
    if (!read(*w.caster, &call.caster)) return -1;
    if (item != nullptr) {
        const auto* face = static_cast<const kq_tobj3dface*>(item);
        if (kq_obj3d_markface(w.offered, w.receiver, face)) shadow3d_receiveface(call, *w.receiver, *face);
        return 0;
    }
    const kq_tshadow3dvector centre{x, y, z};
    const bool near = shadow3d_reaches(centre, call.light, radius, w.range) &&
                      kq_sys_fabsolute(x - w.lightx) - w.range < sizex &&
                      kq_sys_fabsolute(y - w.lighty) - w.range < sizey &&
                      kq_sys_fabsolute(z - w.lightz) - w.range < sizez && shadow3d_undercaster(call, centre, radius) &&
                      shadow3d_visible(call, centre, radius) &&
                      (kq_eng3d_checkboxvisibility(w.camx, w.camy, w.camz, w.matrix, x, y, z, sizex, sizey, sizez) &
                       KQ_ENG3D_VISIBLE);
    return near ? 0 : -1;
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
    const tscenecall call{camx, camy, camz, matrix, {lightx, lighty, lightz}, range, scene,
                          shadow3d_srccaster(scene->obj3d[index]), SHADOW3D_BOTHSIDES};
    if (shadow3d_reaches(call.caster.centre, call.light, call.caster.radius, range))
        for (int i = 0; i < scene->nbobj3d; ++i)
            if (i != index && shadow3d_takesmask(scene->obj3d[i]))
                shadow3d_receive(call, scene->obj3d[i], kq_shadow3d_projectsrccbk);
    kq_profile_endelementtime(KQ_PROFILE_SHADOW);
}

void kq_shadow3d_projectdst(float camx, float camy, float camz, const kq_teng3dmatrix* matrix, kq_tscn3d* casters,
                            kq_tscn3d* receivers, float lightx, float lighty, float lightz, float range)
{
    if (matrix == nullptr || casters == nullptr || receivers == nullptr) return;
    kq_profile_beginelementtime(KQ_PROFILE_SHADOW);
    kq_render_camera(camx, camy, camz, matrix);
    tscenecall call{camx, camy, camz, matrix, {lightx, lighty, lightz}, range, receivers, {}, SHADOW3D_FRONTSIDE};
    for (int c = 0; c < casters->nbobj3d; ++c) {
        const kq_tobj3d& object = casters->obj3d[c];
        if ((object.flags & KQ_OBJ3D_HIDDEN) || !shadow3d_dstcaster(object, &call.caster)) continue;
        if (!shadow3d_reaches(call.caster.centre, call.light, call.caster.radius, range)) continue;
        for (int i = 0; i < receivers->nbobj3d; ++i)
            if (shadow3d_takesmask(receivers->obj3d[i])) shadow3d_receive(call, receivers->obj3d[i], kq_shadow3d_projectdstcbk);
    }
    kq_profile_endelementtime(KQ_PROFILE_SHADOW);
}
