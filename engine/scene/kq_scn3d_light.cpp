// Vertex lighting of a scene: the baked colours the tools build, the per-frame lights a level puts
// on its characters and the static lights a world puts on its sectors through their octrees. All
// colour arithmetic is on integer components 0..255.
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/kq_console.h"
#include "engine/core/kq_math.h"
#include "engine/core/kq_types.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/kernel/kq_profile.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_obj3d_internal.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/kernel/kq_progress.h"
#include "platform/hostsse.h"

// The context of a static light walk, read by its octree callbacks. One walk at a time.
struct kq_tscn3daddomnicb {
    kq_tscn3d* scene;
    float camx, camy, camz;
    const kq_teng3dmatrix* matrix;
    int32_t r, g, b;
    float x, y, z;
    float radius;
    int32_t hit;
};

kq_tscn3daddomnicb ptr_tscn3daddomnicb;

namespace {

constexpr char kq_omnitext[] = "Adding omni...";

// Wide enough for a colour plus or times any 32-bit light component.
int32_t scn3d_clamp(int64_t value) { return static_cast<int32_t>(value < 0 ? 0 : value > 255 ? 255 : value); }

// Adds a scaled light colour to the red, green and blue of a corner colour (alpha first).
void scn3d_addscaled(uint8_t* colour, const int32_t light[3], float factor)
{
    for (int c = 0; c < 3; ++c)
        colour[1 + c] =
            static_cast<uint8_t>(scn3d_clamp(int64_t{colour[1 + c]} + kq_float_toint(light[c] * factor)));
}

// One light colour added to the red, green and blue of many corner colours (alpha first), each
// channel kept within 0..255: a saturating byte add of the light's positive part then a saturating
// byte subtract of its negative part, the four bytes of a corner at once. A channel beyond +-255
// saturates whatever the corner held.
class scn3d_colouradd {
public:
    explicit scn3d_colouradd(const int32_t light[3])
    {
        uint8_t add[4] = {}, sub[4] = {};
        for (int c = 0; c < 3; ++c) {
            add[1 + c] = static_cast<uint8_t>(light[c] > 255 ? 255 : light[c] > 0 ? light[c] : 0);
            sub[1 + c] = static_cast<uint8_t>(light[c] < -255 ? 255 : light[c] < 0 ? -light[c] : 0);
        }
        add_ = scn3d_bytes(add);
        sub_ = scn3d_bytes(sub);
    }

    void operator()(uint8_t* colour) const
    {
        const __m128i lit = _mm_subs_epu8(_mm_adds_epu8(scn3d_bytes(colour), add_), sub_);
        const int32_t word = _mm_cvtsi128_si32(lit);
        std::memcpy(colour, &word, sizeof word);
    }

private:
    static __m128i scn3d_bytes(const uint8_t* colour)
    {
        int32_t word;
        std::memcpy(&word, colour, sizeof word);
        return _mm_cvtsi32_si128(word);
    }

    __m128i add_, sub_;
};

// The light added to one colour of every corner of the object: the baked or the lit one.
void scn3d_addcolourall(kq_tobj3d& object, uint8_t (kq_tobj3dpointface::*colour)[4], const int32_t light[3])
{
    const scn3d_colouradd add(light);
    kq_tobj3dpointface* corners = object.pointface;  // read once: the byte stores could alias the object
    for (int p = 0, n = object.nbpointface; p < n; ++p) add(corners[p].*colour);
}

bool scn3d_hidden(const kq_tobj3d& object) { return (object.flags & KQ_OBJ3D_HIDDEN) != 0; }

// Lit with its vertex normals: a flag asks for them and there is one per point (a script may set
// the flags on an object without normals, which is then lit by distance only).
bool scn3d_normallit(const kq_tobj3d& object)
{
    return (object.flags & KQ_OBJ3D_NORMALMASK) != 0 && object.normaldst != nullptr &&
           object.nbnormal == object.nbpoint && object.nbnormaldst >= object.nbpoint;
}

float scn3d_squared(float x, float y, float z) { return x * x + y * y + z * z; }

// Whether a sphere at (x, y, z) reaches a light sphere, comparing squared distances.
bool scn3d_reaches(float x, float y, float z, float radius, float lx, float ly, float lz, float lradius)
{
    const float reach = lradius + radius;
    return scn3d_squared(x - lx, y - ly, z - lz) < reach * reach;
}

bool scn3d_reachestransformed(const kq_tobj3d& object, float x, float y, float z, float radius)
{
    return scn3d_reaches(object.posdstx + object.spheredstx, object.posdsty + object.spheredsty,
                         object.posdstz + object.spheredstz, object.sphere, x, y, z, radius);
}

struct scn3d_light {
    int32_t colour[3];
    float x, y, z, radius;
};

// A point light on every corner of an object. The points are the camera-space ones, or the source
// points moved by the pivot for the static lights; those also take the exact square root on the
// plain path.
template <bool Static>
void scn3d_lightobject(kq_tobj3d& object, const scn3d_light& light)
{
    const float limit = light.radius * light.radius, inv = 1.0f / light.radius;
    const bool normals = scn3d_normallit(object);
    const kq_tobj3dpoint* points = Static ? object.pointsrc : object.pointdst3d;
    const float offx = Static ? object.posx : 0.0f, offy = Static ? object.posy : 0.0f,
                offz = Static ? object.posz : 0.0f;
    for (int p = 0; p < object.nbpointface; ++p) {
        kq_tobj3dpointface& corner = object.pointface[p];
        const kq_tobj3dpoint& point = points[corner.point];
        const float vx = point.x + offx - light.x, vy = point.y + offy - light.y, vz = point.z + offz - light.z;
        const float squared = scn3d_squared(vx, vy, vz);
        if (squared >= limit) continue;
        float factor;
        if (normals) {
            const float d = kq_eng3d_fastsqrt(squared);
            float lx = vx, ly = vy, lz = vz;  // a point at the light gets nothing
            if (d != 0.0f) lx = -vx / d, ly = -vy / d, lz = -vz / d;
            const kq_tobj3dpoint& n = object.normaldst[corner.point];
            const float dot = lx * n.x + ly * n.y + lz * n.z;
            if (dot <= 0.0f) continue;
            factor = dot * (1.0f - d * inv);
        } else if (Static) {
            factor = 1.0f - kq_eng3d_sqrt(squared) / light.radius;
        } else {
            factor = 1.0f - kq_eng3d_fastsqrt(squared) * inv;
        }
        if (factor <= 0.0f) continue;
        scn3d_addscaled(corner.colordst, light.colour, factor);
    }
}

// ---- Baked point light ----------------------------------------------------------------------------

// For each corner, the face first holding it and its place there; -1 for a corner of no face.
struct scn3d_cornerowner {
    int32_t face;
    int32_t corner;
};

std::vector<scn3d_cornerowner> scn3d_cornerowners(const kq_tobj3d& object)
{
    std::vector<scn3d_cornerowner> owners(static_cast<size_t>(object.nbpointface), {-1, 0});
    for (int f = 0; f < object.nbface; ++f) {
        const kq_tobj3dface& face = object.face[f];
        for (int k = 0; k < face.nbpointface; ++k) {
            const int64_t p = static_cast<int64_t>(face.firstpointface) + k;
            if (p >= 0 && p < object.nbpointface && owners[p].face < 0) owners[p] = {f, k};
        }
    }
    return owners;
}

// The cosine between the corner's normal and the direction to the light.
float scn3d_facing(kq_tobj3d& object, const scn3d_cornerowner& owner, const kq_tobj3dpoint& point,
                   const scn3d_light& light)
{
    float nx, ny, nz;
    kq_obj3d_getnormalfacepoint(&object, owner.face, owner.corner, &nx, &ny, &nz);
    const float nlength = kq_eng3d_sqrt(scn3d_squared(nx, ny, nz));
    if (nlength != 0.0f) nx /= nlength, ny /= nlength, nz /= nlength;
    float lx = light.x - point.x, ly = light.y - point.y, lz = light.z - point.z;
    const float llength = kq_eng3d_sqrt(scn3d_squared(lx, ly, lz));
    if (llength != 0.0f) lx /= llength, ly /= llength, lz /= llength;
    return nx * lx + ny * ly + nz * lz;
}

void scn3d_bakeomni(kq_tobj3d& object, const scn3d_light& light)
{
    const bool simple = (object.flags & KQ_OBJ3D_SIMPLELIGHT) != 0;
    const std::vector<scn3d_cornerowner> owners = simple ? std::vector<scn3d_cornerowner>() : scn3d_cornerowners(object);
    for (int p = 0; p < object.nbpointface; ++p) {
        kq_tobj3dpointface& corner = object.pointface[p];
        const kq_tobj3dpoint& point = object.pointdst3d[corner.point];
        const float d = kq_eng3d_sqrt(scn3d_squared(point.x - light.x, point.y - light.y, point.z - light.z));
        if (d >= light.radius) continue;
        float scale = 1.0f;
        if (simple) {
            scale = 0.5f;
        } else if (owners[p].face >= 0) {
            const float dot = scn3d_facing(object, owners[p], point, light);
            if (dot <= 0.0f) continue;
            scale = dot;
        }
        for (int c = 0; c < 3; ++c) {
            const float component = static_cast<float>(light.colour[c]);
            const float contribution = (component - component * d / light.radius) * scale;
            corner.color[1 + c] = static_cast<uint8_t>(scn3d_clamp(corner.color[1 + c] + kq_float_toint(contribution)));
        }
    }
}

// ---- Static lights --------------------------------------------------------------------------------

// The node test of both static walks: seen by the camera and reached by the light sphere on every
// axis; a node is never taken whole.
int scn3d_staticnode(float x, float y, float z, float sizex, float sizey, float sizez, float radius)
{
    const kq_tscn3daddomnicb& cb = ptr_tscn3daddomnicb;
    if ((kq_eng3d_checkspherevisibility(cb.camx, cb.camy, cb.camz, cb.matrix, x, y, z, radius) & KQ_ENG3D_VISIBLE) == 0)
        return -1;
    if ((kq_eng3d_checkboxvisibility(cb.camx, cb.camy, cb.camz, cb.matrix, x, y, z, sizex, sizey, sizez) &
         KQ_ENG3D_VISIBLE) == 0)
        return -1;
    const float ax = kq_eng3d_fabsolute(cb.x - x), ay = kq_eng3d_fabsolute(cb.y - y), az = kq_eng3d_fabsolute(cb.z - z);
    const float reach = cb.radius + radius;
    if (scn3d_squared(ax, ay, az) >= reach * reach) return -1;
    if (ax - cb.radius >= sizex || ay - cb.radius >= sizey || az - cb.radius >= sizez) return -1;
    return 0;
}

// An object the camera sees inside the light sphere: marked, and the walk's hit flag set.
bool scn3d_staticobject(kq_tobj3d& object)
{
    kq_tscn3daddomnicb& cb = ptr_tscn3daddomnicb;
    if (scn3d_hidden(object)) return false;
    const float x = object.posx + object.spherex, y = object.posy + object.spherey, z = object.posz + object.spherez;
    if ((kq_eng3d_checkspherevisibility(cb.camx, cb.camy, cb.camz, cb.matrix, x, y, z, object.sphere) &
         KQ_ENG3D_VISIBLE) == 0)
        return false;
    if (!scn3d_reaches(x, y, z, object.sphere, cb.x, cb.y, cb.z, cb.radius)) return false;
    cb.hit = 1;
    object.flags |= KQ_OBJ3D_LIGHTCHANGED;
    return true;
}

int scn3d_staticlight(kq_tscn3d* scene, kq_toctree* octree, float camx, float camy, float camz,
                      const kq_teng3dmatrix* matrix, int r, int g, int b, float x, float y, float z, float radius,
                      kq_toctreevisitfunction visit)
{
    kq_profile_beginelementtime(KQ_PROFILE_LIGHT);
    int hit = 0;
    if (scene != nullptr && radius > 0.0f) {
        ptr_tscn3daddomnicb = {scene, camx, camy, camz, matrix, r, g, b, x, y, z, radius, 0};
        if (octree != nullptr && octree->nbnode > 0) {
            kq_octree_test(octree, visit, nullptr);
        } else {
            for (int i = 0; i < scene->nbobj3d; ++i)
                visit(&scene->obj3d[i], nullptr, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
        }
        hit = ptr_tscn3daddomnicb.hit;
    }
    kq_profile_endelementtime(KQ_PROFILE_LIGHT);
    return hit;
}

}  // namespace

void kq_scn3d_clearlight(kq_tscn3d* scene)
{
    if (scene == nullptr) return;
    for (int i = 0; i < scene->nbobj3d; ++i) {
        kq_tobj3d& object = scene->obj3d[i];
        for (int p = 0; p < object.nbpointface; ++p)
            for (int c = 0; c < 4; ++c) object.pointface[p].color[c] = 0, object.pointface[p].colordst[c] = 0;
    }
}

void kq_scn3d_addambient(kq_tscn3d* scene, int r, int g, int b)
{
    if (scene == nullptr) return;
    const int32_t light[3] = {r, g, b};
    for (int i = 0; i < scene->nbobj3d; ++i) scn3d_addcolourall(scene->obj3d[i], &kq_tobj3dpointface::color, light);
}

void kq_scn3d_mulambient(kq_tscn3d* scene, float r, float g, float b)
{
    if (scene == nullptr) return;
    const float factor[3] = {r, g, b};
    for (int i = 0; i < scene->nbobj3d; ++i) {
        kq_tobj3d& object = scene->obj3d[i];
        for (int p = 0; p < object.nbpointface; ++p) {
            uint8_t* colour = object.pointface[p].color;
            for (int c = 0; c < 3; ++c)
                colour[1 + c] = static_cast<uint8_t>(scn3d_clamp(kq_float_toint(colour[1 + c] * factor[c])));
        }
    }
}

int kq_scn3d_addomni(kq_tscn3d* scene, int r, int g, int b, float x, float y, float z, float radius)
{
    if (scene == nullptr || !(radius >= 0.1f)) return 0;
    const scn3d_light light = {{scn3d_clamp(r), scn3d_clamp(g), scn3d_clamp(b)}, x, y, z, radius};
    kq_winbox_printconsol(kq_omnitext);
    kq_twinboxprogress* window = kq_winbox_installprogress(-1, -1);
    kq_winbox_progress(window, kq_omnitext, 2, 0);
    int result = 0;
    const int n = scene->nbobj3d;
    for (int i = 0; i < n; ++i) {
        const int step = static_cast<int>(static_cast<int64_t>(i) * 256 / n);
        if (step != static_cast<int>(static_cast<int64_t>(i - 1) * 256 / n))
            kq_winbox_progress(window, kq_omnitext, 2, step);
        kq_tobj3d& object = scene->obj3d[i];
        const float distance = kq_eng3d_sqrt(scn3d_squared(object.posdstx + object.spheredstx - x,
                                                           object.posdsty + object.spheredsty - y,
                                                           object.posdstz + object.spheredstz - z));
        if (distance > object.sphere + radius || !obj3d_hasframepoints(&object)) continue;
        result = 1;
        scn3d_bakeomni(object, light);
    }
    kq_winbox_progress(window, kq_omnitext, 2, 256);
    kq_winbox_uninstallprogress(window);
    return result;
}

void kq_scn3d_addambientdst(kq_tscn3d* scene, int r, int g, int b)
{
    if (scene == nullptr) return;
    kq_profile_beginelementtime(KQ_PROFILE_LIGHT);
    const int32_t light[3] = {r, g, b};
    for (int i = 0; i < scene->nbobj3d; ++i) {
        kq_tobj3d& object = scene->obj3d[i];
        object.flags |= KQ_OBJ3D_LIGHTCHANGED;
        scn3d_addcolourall(object, &kq_tobj3dpointface::colordst, light);
    }
    kq_profile_endelementtime(KQ_PROFILE_LIGHT);
}

void kq_scn3d_mulambientdst(kq_tscn3d* scene, int r, int g, int b)
{
    kq_profile_beginelementtime(KQ_PROFILE_LIGHT);
    const int32_t factor[3] = {r, g, b};
    for (int i = 0; scene != nullptr && i < scene->nbobj3d; ++i) {
        kq_tobj3d& object = scene->obj3d[i];
        if (scn3d_hidden(object)) continue;
        object.flags |= KQ_OBJ3D_LIGHTCHANGED;
        for (int p = 0; p < object.nbpointface; ++p) {
            kq_tobj3dpointface& corner = object.pointface[p];
            for (int c = 0; c < 3; ++c)
                corner.colordst[1 + c] = static_cast<uint8_t>(scn3d_clamp((int64_t{corner.color[1 + c]} * factor[c]) >> 8));
        }
    }
    kq_profile_endelementtime(KQ_PROFILE_LIGHT);
}

int kq_scn3d_addomnidst(kq_tscn3d* scene, int r, int g, int b, float x, float y, float z, float radius)
{
    kq_profile_beginelementtime(KQ_PROFILE_LIGHT);
    int result = 0;
    if (scene != nullptr && radius > 0.0f) {
        const scn3d_light light = {{r, g, b}, x, y, z, radius};
        for (int i = 0; i < scene->nbobj3d; ++i) {
            kq_tobj3d& object = scene->obj3d[i];
            if (scn3d_hidden(object) || !scn3d_reachestransformed(object, x, y, z, radius) ||
                !obj3d_hasframepoints(&object))
                continue;
            object.flags |= KQ_OBJ3D_LIGHTCHANGED;
            result = 1;
            scn3d_lightobject<false>(object, light);
        }
    }
    kq_profile_endelementtime(KQ_PROFILE_LIGHT);
    return result;
}

// One direction and one falloff, taken at the centre, for the whole scene.
int kq_scn3d_addparallelomnidst(kq_tscn3d* scene, int r, int g, int b, float cx, float cy, float cz, float x, float y,
                                float z, float radius)
{
    kq_profile_beginelementtime(KQ_PROFILE_LIGHT);
    int result = 0;
    const float vx = cx - x, vy = cy - y, vz = cz - z, squared = scn3d_squared(vx, vy, vz);
    if (scene != nullptr && radius > 0.0f && squared < radius * radius) {
        const float d = kq_eng3d_fastsqrt(squared);
        float lx = vx, ly = vy, lz = vz;
        if (d != 0.0f) lx = -vx / d, ly = -vy / d, lz = -vz / d;
        const float falloff = 1.0f - d / radius;
        const int32_t scaled[3] = {kq_float_toint(r * falloff), kq_float_toint(g * falloff),
                                   kq_float_toint(b * falloff)};
        for (int i = 0; falloff > 0.0f && i < scene->nbobj3d; ++i) {
            kq_tobj3d& object = scene->obj3d[i];
            if (scn3d_hidden(object) || !scn3d_reachestransformed(object, x, y, z, radius)) continue;
            object.flags |= KQ_OBJ3D_LIGHTCHANGED;
            result = 1;
            // Without normals every corner takes the same colour.
            if (!scn3d_normallit(object)) {
                scn3d_addcolourall(object, &kq_tobj3dpointface::colordst, scaled);
                continue;
            }
            for (int p = 0; p < object.nbpointface; ++p) {
                kq_tobj3dpointface& corner = object.pointface[p];
                const kq_tobj3dpoint& n = object.normaldst[corner.point];
                const float dot = lx * n.x + ly * n.y + lz * n.z;
                if (dot > 0.0f) scn3d_addscaled(corner.colordst, scaled, dot);
            }
        }
    }
    kq_profile_endelementtime(KQ_PROFILE_LIGHT);
    return result;
}

namespace {

// Both static walks: nodes tested alike, reached objects handed to the light.
template <typename Light>
int scn3d_staticvisit(void* item, float x, float y, float z, float sizex, float sizey, float sizez, float radius,
                      Light light)
{
    if (item == nullptr) return scn3d_staticnode(x, y, z, sizex, sizey, sizez, radius);
    kq_tobj3d& object = *static_cast<kq_tobj3d*>(item);
    if (scn3d_staticobject(object)) light(object, ptr_tscn3daddomnicb);
    return 0;
}

}  // namespace

int kq_scn3d_addambientstaticcbk(void* item, void*, float x, float y, float z, float sizex, float sizey, float sizez,
                                 float radius)
{
    return scn3d_staticvisit(item, x, y, z, sizex, sizey, sizez, radius,
                             [](kq_tobj3d& object, const kq_tscn3daddomnicb& cb) {
                                 const int32_t light[3] = {cb.r, cb.g, cb.b};
                                 scn3d_addcolourall(object, &kq_tobj3dpointface::colordst, light);
                             });
}

int kq_scn3d_addomnistaticcbk(void* item, void*, float x, float y, float z, float sizex, float sizey, float sizez,
                              float radius)
{
    return scn3d_staticvisit(item, x, y, z, sizex, sizey, sizez, radius,
                             [](kq_tobj3d& object, const kq_tscn3daddomnicb& cb) {
                                 scn3d_lightobject<true>(object, {{cb.r, cb.g, cb.b}, cb.x, cb.y, cb.z, cb.radius});
                             });
}

int kq_scn3d_addambientstatic(kq_tscn3d* scene, kq_toctree* octree, float camx, float camy, float camz,
                              kq_teng3dmatrix* matrix, int r, int g, int b, float x, float y, float z, float radius)
{
    return scn3d_staticlight(scene, octree, camx, camy, camz, matrix, r, g, b, x, y, z, radius,
                             kq_scn3d_addambientstaticcbk);
}

int kq_scn3d_addomnistatic(kq_tscn3d* scene, kq_toctree* octree, float camx, float camy, float camz,
                           kq_teng3dmatrix* matrix, int r, int g, int b, float x, float y, float z, float radius)
{
    return scn3d_staticlight(scene, octree, camx, camy, camz, matrix, r, g, b, x, y, z, radius,
                             kq_scn3d_addomnistaticcbk);
}
