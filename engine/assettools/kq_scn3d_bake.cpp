// Offline light baking: the shadowed point light, the radiosity passes and the light smoothing.
#include "engine/assettools/kq_scn3d_bake.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/core/kq_console.h"
#include "engine/core/kq_math.h"
#include "engine/core/kq_types.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_obj3d_internal.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/scene/kq_scn3d_internal.h"

namespace {

constexpr char bake_omnitext[] = "Adding raytraced omni...";
constexpr char bake_radiositytext[] = "Rendering radiosity...";
constexpr char bake_smoothtext[] = "Smoothing light...";

// Lights below this radius add nothing.
constexpr float bake_minradius = 0.1f;

struct bake_vec {
    float x, y, z;
};

bake_vec bake_sub(bake_vec a, bake_vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float bake_length(bake_vec v) { return kq_eng3d_sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
bake_vec bake_point(const kq_tobj3dpoint& p) { return {p.x, p.y, p.z}; }

bake_vec bake_unit(bake_vec v)
{
    const float length = bake_length(v);
    return length != 0.0f ? bake_vec{v.x / length, v.y / length, v.z / length} : v;
}

// A progress window over n steps: step i shows (i x 256) / n when it differs from step i - 1's.
struct bake_progress {
    kq_twinboxprogress* window;
    const char* text;
    int64_t n;

    static bake_progress open(const char* text, int64_t n)
    {
        kq_winbox_printconsol(text);
        bake_progress progress{kq_winbox_installprogress(-1, -1), text, n};
        kq_winbox_progress(progress.window, text, scn3d_progressmode, 0);
        return progress;
    }
    void step(int64_t i) const
    {
        const auto value = static_cast<int>(i * scn3d_progressfull / n);
        if (value != static_cast<int>((i - 1) * scn3d_progressfull / n))
            kq_winbox_progress(window, text, scn3d_progressmode, value);
    }
    void close() const { scn3d_progressend(window, text); }
};

// For each corner of the object, the first face holding it (the first face of the scan that has a
// plane); -1 for a corner of no such face. Made once per object instead of a face scan per corner.
std::vector<int32_t> bake_cornerfaces(const kq_tobj3d& object)
{
    std::vector<int32_t> faces(static_cast<size_t>(object.nbpointface), -1);
    for (int f = 0; f < object.nbface; ++f) {
        const kq_tobj3dface& face = object.face[f];
        if (!obj3d_usableface(&object, face)) continue;
        for (int k = 0; k < face.nbpointface; ++k) {
            int32_t& owner = faces[static_cast<size_t>(face.firstpointface + k)];
            if (owner < 0) owner = f;
        }
    }
    return faces;
}

struct bake_light {
    float colour[3];
    bake_vec at;
    float radius;
};

// True when a face other than the corner's own surface lies between the light and the corner: a
// hit within the welding distance of the corner is the corner's own face or one touching it.
bool bake_shadowed(kq_tscn3d* scene, const bake_light& light, bake_vec corner)
{
    float endx = corner.x, endy = corner.y, endz = corner.z, nx, ny, nz;
    int32_t object = -1, face = -1;
    if (kq_scn3d_testcol3dcylinderdst(scene, 0, light.at.x, light.at.y, light.at.z, 0.0f, &endx, &endy, &endz,
                                      &object, &face, &nx, &ny, &nz) == 0)
        return false;
    return bake_length(bake_sub({endx, endy, endz}, corner)) >= kq_eng3d_getweldingsize();
}

// Adds the light to every corner of the object in its reach. The distance and facing tests come
// before the shadow ray: only a corner that would receive light needs one.
void bake_lightobject(kq_tscn3d* scene, kq_tobj3d& object, const bake_light& light)
{
    const bool simple = (object.flags & KQ_OBJ3D_SIMPLELIGHT) != 0;
    const std::vector<int32_t> faces = simple ? std::vector<int32_t>() : bake_cornerfaces(object);
    for (int p = 0; p < object.nbpointface; ++p) {
        kq_tobj3dpointface& corner = object.pointface[p];
        if (corner.point >= static_cast<uint32_t>(object.nbpoint)) continue;
        const bake_vec at = bake_point(object.pointdst3d[corner.point]);
        const float d = bake_length(bake_sub(at, light.at));
        if (!(d < light.radius)) continue;
        float scale = 1.0f;
        if (simple) {
            scale = 0.5f;
        } else if (faces[static_cast<size_t>(p)] >= 0) {
            const kq_tobj3dface& face = object.face[faces[static_cast<size_t>(p)]];
            const kq_tobj3dpoint n = obj3d_unitnormal(obj3d_cornerpoint(&object, object.pointdst3d, face, 0, false),
                                                      obj3d_cornerpoint(&object, object.pointdst3d, face, 1, false),
                                                      obj3d_cornerpoint(&object, object.pointdst3d, face, 2, false));
            const bake_vec toward = bake_unit(bake_sub(light.at, at));
            scale = n.x * toward.x + n.y * toward.y + n.z * toward.z;
            if (scale <= 0.0f) continue;
        }
        if (bake_shadowed(scene, light, at)) continue;
        const float falloff = 1.0f - d / light.radius;
        for (int c = 0; c < 3; ++c) {
            const int32_t sum = corner.color[1 + c] + kq_float_toint(light.colour[c] * falloff * scale);
            corner.color[1 + c] = static_cast<uint8_t>(std::clamp(sum, 0, 255));
        }
    }
}

bool bake_reaches(const kq_tobj3d& object, const bake_light& light)
{
    const bake_vec centre = {object.posdstx + object.spheredstx, object.posdsty + object.spheredsty,
                             object.posdstz + object.spheredstz};
    return !(bake_length(bake_sub(centre, light.at)) > object.sphere + light.radius);
}

// One fan triangle of a face as a radiosity light: its mean colour times the attenuation, at its
// centre (pivot added), of the radius times the root of its cross product's length.
void bake_emittriangle(kq_tscn3d* scene, const kq_tobj3d& object, const kq_tobj3dface& face, int k, float radius,
                       float attenuation, int raytraced)
{
    const int corners[3] = {0, k + 1, k + 2};
    bake_vec s[3];
    int32_t colour[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        const kq_tobj3dpointface& corner = object.pointface[face.firstpointface + corners[i]];
        s[i] = bake_point(object.pointsrc[corner.point]);
        for (int c = 0; c < 3; ++c) colour[c] += corner.color[1 + c];
    }
    for (int c = 0; c < 3; ++c) colour[c] = kq_float_toint(static_cast<float>(colour[c]) * attenuation / 3.0f);
    if (colour[0] == 0 && colour[1] == 0 && colour[2] == 0) return;
    float mx, my, mz;
    kq_eng3d_getcrossproduct(s[0].x, s[0].y, s[0].z, s[1].x, s[1].y, s[1].z, s[2].x, s[2].y, s[2].z, &mx, &my, &mz);
    const float x = (s[0].x + s[1].x + s[2].x) / 3.0f + object.posx;
    const float y = (s[0].y + s[1].y + s[2].y) / 3.0f + object.posy;
    const float z = (s[0].z + s[1].z + s[2].z) / 3.0f + object.posz;
    const float reach = radius * kq_eng3d_sqrt(bake_length({mx, my, mz}));
    if (raytraced != 0)
        kq_scn3d_addomniraytrace(scene, colour[0], colour[1], colour[2], x, y, z, reach);
    else
        kq_scn3d_addomni(scene, colour[0], colour[1], colour[2], x, y, z, reach);
}

// Every fan triangle of object o's faces that are not blended emits; light added by one is read by
// the next.
void bake_emitobject(kq_tscn3d* scene, int o, float radius, float attenuation, int raytraced)
{
    if ((scene->obj3d[o].flags & KQ_OBJ3D_HIDDEN) != 0) return;
    for (int f = 0; f < scene->obj3d[o].nbface; ++f) {
        const kq_tobj3d& object = scene->obj3d[o];
        const kq_tobj3dface& face = object.face[f];
        if ((face.flags & KQ_OBJ3DFACE_BLENDED) != 0 || !obj3d_usableface(&object, face)) continue;
        for (int k = 0; k + 3 <= face.nbpointface; ++k)
            bake_emittriangle(scene, object, face, k, radius, attenuation, raytraced);
    }
}

} // namespace

void kq_scn3d_transformbakeframe(kq_tscn3d* scene)
{
    kq_scn3d_setcameracount(scene, 0);
    kq_scn3d_setquaterncount(scene, 0);
    kq_scn3d_setmorphcount(scene, 0);
    kq_scn3d_setcamera(scene, 0.0f, 0.0f, 0.0f, 0, 0, 0);
    kq_scn3d_transform3d(scene);
}

void kq_scn3d_addomniraytrace(kq_tscn3d* scene, int red, int green, int blue, float x, float y, float z,
                              float radius)
{
    if (scene == nullptr || !(radius >= bake_minradius)) return;
    const bake_light light = {{static_cast<float>(std::clamp(red, 0, 255)), static_cast<float>(std::clamp(green, 0, 255)),
                               static_cast<float>(std::clamp(blue, 0, 255))},
                              {x, y, z},
                              radius};
    const bake_progress progress = bake_progress::open(bake_omnitext, scene->nbobj3d);
    for (int i = 0; i < scene->nbobj3d; ++i) {
        progress.step(i);
        kq_tobj3d& object = scene->obj3d[i];
        if (bake_reaches(object, light) && obj3d_hasframepoints(&object)) bake_lightobject(scene, object, light);
    }
    progress.close();
}

void kq_scn3d_addradiosity(kq_tscn3d* scene, int iterations, float radius, float attenuation, int raytraced)
{
    if (scene == nullptr) return;
    kq_winbox_printconsol(bake_radiositytext);
    kq_scn3d_transformbakeframe(scene);
    const int n = scene->nbobj3d;
    const bake_progress progress{kq_winbox_installprogress(-1, -1), bake_radiositytext,
                                 static_cast<int64_t>(std::max(iterations, 0)) * n};
    float a = attenuation;
    for (int p = 0; p < iterations; ++p) {
        for (int o = 0; o < n; ++o) {
            progress.step(static_cast<int64_t>(p) * n + o);
            bake_emitobject(scene, o, radius, a, raytraced);
        }
        a *= 0.5f;
    }
    kq_scn3d_smoothlight(scene);
    progress.close();
}

void kq_scn3d_smoothlight(kq_tscn3d* scene)
{
    if (scene == nullptr) return;
    const bake_progress progress = bake_progress::open(bake_smoothtext, scene->nbobj3d);
    for (int i = 0; i < scene->nbobj3d; ++i) {
        progress.step(i);
        kq_obj3d_smoothlight(scene, &scene->obj3d[i]);
    }
    progress.close();
}
