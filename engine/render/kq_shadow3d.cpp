// The shadow settings and the plane shadows.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/core/kq_sys.h"
#include "engine/core/kq_types.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/eng3d/kq_eng3d_clip.h"
#include "engine/kernel/kq_profile.h"
#include "engine/render/kq_render.h"
#include "engine/render/kq_shadow3d_internal.h"
#include "engine/scene/kq_scn3d.h"

namespace {

constexpr float SHADOW3D_MAXPRECISION = 32768.0f;
constexpr float SHADOW3D_WHITE = 255.0f;
constexpr int SHADOW3D_TEXTUREMASK = 255; // the picture spans 256 world units
// Faces tested against the light before the lit ones among them are drawn: their corner records
// are still in the cache when drawing reads them again.
constexpr int SHADOW3D_FACEBLOCK = 256;

kq_tshadow3d shadow3d_global{};

// The two world axes a plane shadow is mapped along, by the plane's unit normal: the pair the
// plane lies most across, x and z on ties.
struct tmapaxes {
    float kq_tshadow3dvector::*u;
    float kq_tshadow3dvector::*v;
};

tmapaxes shadow3d_mapaxes(kq_tshadow3dvector n)
{
    const float ax = kq_sys_fabsolute(n.x), ay = kq_sys_fabsolute(n.y), az = kq_sys_fabsolute(n.z);
    if (ax > ay && ax > az) return {&kq_tshadow3dvector::z, &kq_tshadow3dvector::y};
    if (az > ax && az > ay) return {&kq_tshadow3dvector::x, &kq_tshadow3dvector::y};
    return {&kq_tshadow3dvector::x, &kq_tshadow3dvector::z};
}

// The texture origin along one axis: the coordinate less its whole part's low 8 bits, so that the
// point itself maps into 0..255.
float shadow3d_origin(float coordinate)
{
    return coordinate - static_cast<float>(kq_float_toint(coordinate) & SHADOW3D_TEXTUREMASK);
}

// What one plane-shadow call draws with.
struct tplanecall {
    float camx, camy, camz;
    const kq_teng3dmatrix* matrix;
    kq_tshadow3dplane plane;
    kq_tshadow3dvector planepoint;
    float range;
    tmapaxes axes;
    // The texture origin of the face being drawn: set by its first corner, kept from the previous
    // face drawn when that corner is dropped, and taken from the first kept corner until a face
    // of this call has set it.
    bool hasorigin;
    float originu, originv;
};

// A caster's points, each met once per call: where it lies (the pivot added in the src form),
// where the light puts it on the plane, kept when shadow3d_project would keep it, and that place
// through the camera. Its faces then read their corners from here instead of projecting and
// transforming each corner of each face (a point is shared by about six).
struct tcasterpoints {
    std::vector<kq_tshadow3dvector> at, onplane;
    std::vector<uint8_t> kept;
    std::vector<kq_teng3dclipcorner> corner;
};

tcasterpoints shadow3d_points;

// The caster read from its placed points (src form) and every point projected, in loops without
// branches; the same arithmetic as shadow3d_project, so the same places. Then each kept place put
// through the render camera as the polygon end would put it.
kq_tshadow3dcaster shadow3d_projectpoints(const kq_tshadow3dplane& plane, const kq_tshadow3dcaster& caster)
{
    const kq_tobj3d& object = *caster.object;
    const size_t n = static_cast<size_t>(std::max(object.nbpoint, 0));
    tcasterpoints& s = shadow3d_points;
    if (s.onplane.size() < n) {
        s.at.resize(n);
        s.onplane.resize(n);
        s.kept.resize(n);
        s.corner.resize(n);
    }
    const kq_tshadow3dvector* at = caster.points;
    if (caster.pivot) {
        for (size_t p = 0; p < n; ++p)
            s.at[p] = {at[p].x + object.posx, at[p].y + object.posy, at[p].z + object.posz};
        at = s.at.data();
    }
    const kq_tshadow3dvector light = plane.light, normal = plane.normal;
    for (size_t p = 0; p < n; ++p) {
        const kq_tshadow3dvector v = shadow3d_minus(at[p], light);
        const float dn = shadow3d_dot(normal, v);
        const float t = plane.reach / (dn == 0.0f ? 1.0f : dn);
        s.kept[p] = dn != 0.0f && t >= 1.0f;
        s.onplane[p] = shadow3d_along(shadow3d_along(light, t, v), plane.precision, normal);
    }
    for (size_t p = 0; p < n; ++p)
        if (s.kept[p])
            kq_render_corner(KQ_RENDER_BEGINFRONTSIDE, s.onplane[p].x, s.onplane[p].y, s.onplane[p].z, &s.corner[p]);
    return {&object, at, false, caster.centre, caster.radius};
}

// One lit caster face as a polygon on the plane: its corners that the plane receives.
void shadow3d_drawplaneface(tplanecall& call, const kq_tobj3d& object, const kq_tobj3dface& face)
{
    const tcasterpoints& s = shadow3d_points;
    kq_teng3dclipcorner corner[KQ_ENG3D_MAXSTAGEDVERTEX];
    int nbcorner = 0;
    kq_render_begin(KQ_RENDER_BEGINFRONTSIDE);
    for (int j = 0; j < face.nbpointface; ++j) {
        const uint32_t point = object.pointface[face.firstpointface + j].point;
        if (!s.kept[point]) continue;
        if (nbcorner < KQ_ENG3D_MAXSTAGEDVERTEX) corner[nbcorner++] = s.corner[point];
        const kq_tshadow3dvector& x = s.onplane[point];
        const float u = x.*call.axes.u, v = x.*call.axes.v;
        if (j == 0 || !call.hasorigin) {
            call.originu = shadow3d_origin(u);
            call.originv = shadow3d_origin(v);
            call.hasorigin = true;
        }
        kq_render_vertex(x.x, x.y, x.z, SHADOW3D_WHITE, SHADOW3D_WHITE, SHADOW3D_WHITE);
        kq_render_mapchannel(u - call.originu, v - call.originv);
    }
    kq_render_endcorners(corner);
}

// One caster: rejected whole by the light's reach, the plane's place and the shadow's visibility,
// else each of its faces that faces the light drawn, in order. The profile counts each valid
// face, and each lit one again.
void shadow3d_castonplane(tplanecall& call, const kq_tshadow3dcaster& caster)
{
    const kq_tshadow3dvector light = call.plane.light;
    if (!shadow3d_reaches(caster.centre, light, caster.radius, call.range)) return;
    if (!shadow3d_reaches(call.planepoint, light, 0.0f, call.range)) return;
    float t = 0.0f;
    if (!shadow3d_beyond(call.plane, caster.centre, &t)) return;
    const kq_tshadow3dvector centre = shadow3d_along(light, t, shadow3d_minus(caster.centre, light));
    if (!(kq_eng3d_checkspherevisibility(call.camx, call.camy, call.camz, call.matrix, centre.x, centre.y, centre.z,
                                         2.0f * caster.radius * t) &
          KQ_ENG3D_VISIBLE))
        return;
    const kq_tshadow3dcaster placed = shadow3d_projectpoints(call.plane, caster);
    const kq_tobj3d& object = *caster.object;
    int counted = 0;
    for (int first = 0; first < object.nbface; first += SHADOW3D_FACEBLOCK) {
        const int last = std::min(object.nbface, first + SHADOW3D_FACEBLOCK);
        int lit[SHADOW3D_FACEBLOCK], nblit = 0;
        for (int f = first; f < last; ++f) {
            const kq_tobj3dface& face = object.face[f];
            if ((face.flags & KQ_OBJ3DFACE_BLENDED) || !obj3d_validcorners(&object, face)) continue;
            ++counted;
            lit[nblit] = f;
            nblit += shadow3d_faceslight(placed, face, light);
        }
        counted += nblit;
        for (int i = 0; i < nblit; ++i) shadow3d_drawplaneface(call, object, object.face[lit[i]]);
    }
    kq_profile_addelementcount(KQ_PROFILE_SHADOWPRIMITIVE, counted);
}

// Sets the camera and the shader, then runs cast(call) for the casters; nothing without a matrix.
template <typename Cast>
void shadow3d_planeshadow(float camx, float camy, float camz, const kq_teng3dmatrix* matrix, float planex,
                          float planey, float planez, float normalx, float normaly, float normalz, float lightx,
                          float lighty, float lightz, float range, Cast cast)
{
    const kq_tshadow3d& s = shadow3d_global;
    kq_profile_beginelementtime(KQ_PROFILE_SHADOW);
    kq_render_camera(camx, camy, camz, matrix);
    kq_render_shader(0, static_cast<int>(s.material), s.alpha, s.red, s.green, s.blue, static_cast<int>(s.render));
    const kq_tshadow3dvector light{lightx, lighty, lightz}, point{planex, planey, planez};
    const kq_tshadow3dvector normal = shadow3d_normalise({normalx, normaly, normalz}, kq_eng3d_sqrt);
    tplanecall call{camx, camy, camz, matrix, shadow3d_plane(light, normal, point, s.precision), point, range,
                    shadow3d_mapaxes(normal), false, 0.0f, 0.0f};
    cast(call);
    kq_profile_endelementtime(KQ_PROFILE_SHADOW);
}

} // namespace

kq_tshadow3d* const ptr_tshadow3d = &shadow3d_global;

void kq_shadow3d_setprecision(float precision)
{
    if (precision >= 0.0f && precision < SHADOW3D_MAXPRECISION) shadow3d_global.precision = precision;
}

void kq_shadow3d_setcollisionid(uint32_t id) { shadow3d_global.collisionid = id; }

void kq_shadow3d_setcolor(int alpha, int red, int green, int blue)
{
    shadow3d_global.alpha = std::clamp(alpha, 0, 255);
    shadow3d_global.red = std::clamp(red, 0, 255);
    shadow3d_global.green = std::clamp(green, 0, 255);
    shadow3d_global.blue = std::clamp(blue, 0, 255);
}

void kq_shadow3d_setmaterial(uint32_t material) { shadow3d_global.material = material; }

void kq_shadow3d_setrender(uint32_t render) { shadow3d_global.render = render; }

void kq_shadow3d_projectplanesrc(float camx, float camy, float camz, const kq_teng3dmatrix* matrix, int index,
                                 kq_tscn3d* scene, float planex, float planey, float planez, float normalx,
                                 float normaly, float normalz, float lightx, float lighty, float lightz, float range)
{
    if (matrix == nullptr || scene == nullptr || index < 0 || index >= scene->nbobj3d) return;
    shadow3d_planeshadow(camx, camy, camz, matrix, planex, planey, planez, normalx, normaly, normalz, lightx, lighty,
                         lightz, range,
                         [&](tplanecall& call) { shadow3d_castonplane(call, shadow3d_srccaster(scene->obj3d[index])); });
}

void kq_shadow3d_projectplanedst(float camx, float camy, float camz, const kq_teng3dmatrix* matrix, kq_tscn3d* scene,
                                 float planex, float planey, float planez, float normalx, float normaly,
                                 float normalz, float lightx, float lighty, float lightz, float range)
{
    if (matrix == nullptr || scene == nullptr) return;
    shadow3d_planeshadow(camx, camy, camz, matrix, planex, planey, planez, normalx, normaly, normalz, lightx, lighty,
                         lightz, range, [&](tplanecall& call) {
                             for (int i = 0; i < scene->nbobj3d; ++i) {
                                 const kq_tobj3d& object = scene->obj3d[i];
                                 kq_tshadow3dcaster caster;
                                 if (!(object.flags & KQ_OBJ3D_HIDDEN) && shadow3d_dstcaster(object, &caster))
                                     shadow3d_castonplane(call, caster);
                             }
                         });
}
