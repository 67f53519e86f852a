// Box and sphere objects built from polygons staged through immediate mode, and a scene's bounding
// box and sphere over its visible objects.
#include <algorithm>

#include "engine/core/kq_math.h"
#include "engine/render/kq_render.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/scene/kq_scn3d_internal.h"

namespace {

// The corners of each box face as signs of the half sizes: +z, -z, +y, -y, +x, -x.
constexpr int8_t scn3d_boxcorners[6][4][3] = {
    {{1, 1, 1}, {-1, 1, 1}, {-1, -1, 1}, {1, -1, 1}},
    {{1, 1, -1}, {1, -1, -1}, {-1, -1, -1}, {-1, 1, -1}},
    {{1, 1, 1}, {1, 1, -1}, {-1, 1, -1}, {-1, 1, 1}},
    {{1, -1, 1}, {-1, -1, 1}, {-1, -1, -1}, {1, -1, -1}},
    {{1, 1, 1}, {1, -1, 1}, {1, -1, -1}, {1, 1, -1}},
    {{-1, 1, 1}, {-1, 1, -1}, {-1, -1, -1}, {-1, -1, 1}},
};
constexpr float scn3d_boxmap[4][2] = {{0, 0}, {255, 0}, {255, 255}, {0, 255}};

// The object just inserted.
int scn3d_lastobject(const kq_tscn3d* scene) { return scene->nbobj3d - 1; }

void scn3d_setshader(int material, int render, int alpha, int red, int green, int blue)
{
    kq_render_shader(0, material, alpha, red, green, blue, render);
}

// The polygon staged so far becomes a one-channel face of the object under the channel-0 values.
void scn3d_addstaged(kq_tscn3d* scene, int index, int material, int render, int alpha, int red, int green, int blue)
{
    kq_render_abort();
    kq_scn3d_insertobj3dsimpleface(scene, index, 3, 1, material, alpha, red, green, blue, render, 0);
}

// Engine angles of the sphere's grid: step k of n over `turn`, truncated toward zero, masked.
int scn3d_gridangle(int k, int n, float turn) { return static_cast<int>(turn * static_cast<float>(k) / n) & 8191; }

// Column i runs around the y axis, and row j runs from +radius at j = 0 to -radius at j = n. The
// mask lets i step outside 0..n-1: with n = 4, column -1 gives -2048 & 8191 = 6144, the angle of
// column 3, and column 4 gives 0.
kq_tobj3dpoint scn3d_spherepoint(int i, int j, int n, float radius)
{
    const int longitude = scn3d_gridangle(i, n, 8192.0f), latitude = scn3d_gridangle(j, n, 4096.0f);
    const float sinlat = kq_eng3d_fsin[latitude];
    return {radius * (kq_eng3d_fcos[longitude] * sinlat), radius * kq_eng3d_fcos[latitude],
            radius * (kq_eng3d_fsin[longitude] * sinlat)};
}

} // namespace

// Corners are the sign table times the half sizes, so the box is centred on the object's own
// origin: hx = 2 spans x from -2 to 2. Each face stages its four corners afresh, 24 in all for 8
// distinct positions.
void scn3d_insertboxfaces(kq_tscn3d* scene, int index, float hx, float hy, float hz, const scn3d_boxlook& look)
{
    scn3d_setshader(look.material, look.render, look.alpha, look.red, look.green, look.blue);
    for (const auto& face : scn3d_boxcorners) {
        kq_render_begin(KQ_RENDER_BEGINFRONTSIDE);
        for (int k = 0; k < 4; ++k) {
            kq_render_vertex(face[k][0] * hx, face[k][1] * hy, face[k][2] * hz, look.shade, look.shade, look.shade);
            kq_render_mapchannel(look.mapped ? scn3d_boxmap[k][0] : 0.0f, look.mapped ? scn3d_boxmap[k][1] : 0.0f);
        }
        scn3d_addstaged(scene, index, look.material, look.render, look.alpha, look.red, look.green, look.blue);
    }
}

void kq_scn3d_createbox(kq_tscn3d* scene, const char* name, int material, int render, int alpha, int red, int green,
                        int blue, float x, float y, float z, float hx, float hy, float hz)
{
    if (scene == nullptr) return;
    kq_scn3d_insertobj3d(scene, name, x, y, z);
    const int index = scn3d_lastobject(scene);
    scn3d_insertboxfaces(scene, index, hx, hy, hz, {255.0f, true, material, alpha, red, green, blue, render});
    kq_obj3d_weld(&scene->obj3d[index]);
    kq_obj3d_facemap(&scene->obj3d[index], -1);
    // Comes last because it deletes empty objects anywhere in the scene, after which index may no
    // longer name this box. It also clamps face materials to the scene's range.
    kq_scn3d_check(scene);
}

void kq_scn3d_createsphere(kq_tscn3d* scene, const char* name, int segments, int material, int render, int alpha,
                           int red, int green, int blue, float x, float y, float z, float radius)
{
    if (scene == nullptr) return;
    // The same n divides the circle and the pole-to-pole arc, giving n * n faces: with n = 4, 4
    // triangles at the top, 8 quads and 4 triangles at the bottom.
    const int n = std::max(segments, 3);
    kq_scn3d_insertobj3d(scene, name, x, y, z);
    const int index = scn3d_lastobject(scene);
    scn3d_setshader(material, render, alpha, red, green, blue);
    const auto addface = [&](std::initializer_list<kq_tobj3dpoint> corners) {
        kq_render_begin(KQ_RENDER_BEGINFRONTSIDE);
        for (const kq_tobj3dpoint& p : corners) kq_render_whitecorner(p.x, p.y, p.z);
        scn3d_addstaged(scene, index, material, render, alpha, red, green, blue);
    };
    const auto point = [&](int i, int j) { return scn3d_spherepoint(i, j, n, radius); };
    for (int j = 1; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            // Row 0 is the pole, where every column meets, so a quad there would have two corners
            // in one place; the first row drops one and becomes triangles.
            if (j > 1)
                addface({point(i, j), point(i - 1, j), point(i - 1, j - 1), point(i, j - 1)});
            else
                addface({point(i, j), point(i - 1, j), point(i - 1, j - 1)});
        }
    // The column step is +1 here, not -1, because the tip lies below its edge: this keeps the
    // winding, and so the outward side, the same as in the rows above.
    for (int i = 0; i < n; ++i) addface({point(i, n - 1), point(i + 1, n - 1), point(i + 1, n)});
    kq_obj3d_spheremap(&scene->obj3d[index], -1);
    kq_scn3d_check(scene);
}

// Bounds are in scene space: each point is shifted by its object's position, with no rotation
// applied. A null scene, or one with no visible points, yields six zeros.
void kq_scn3d_calculatebox(kq_tscn3d* scene, float* minx, float* maxx, float* miny, float* maxy, float* minz,
                           float* maxz)
{
    *minx = *maxx = *miny = *maxy = *minz = *maxz = 0.0f;
    if (scene == nullptr) return;
    bool seeded = false;
    for (int i = 0; i < scene->nbobj3d; ++i) {
        const kq_tobj3d& object = scene->obj3d[i];
        if ((object.flags & KQ_OBJ3D_HIDDEN) != 0) continue;
        for (int p = 0; p < object.nbpoint; ++p) {
            const float x = object.pointsrc[p].x + object.posx, y = object.pointsrc[p].y + object.posy,
                        z = object.pointsrc[p].z + object.posz;
            // The first point replaces the zeros; otherwise the origin would be pulled into the
            // box, and points with x from 5 to 9 would report 0 to 9.
            if (!seeded) {
                *minx = *maxx = x, *miny = *maxy = y, *minz = *maxz = z;
                seeded = true;
                continue;
            }
            *minx = std::min(*minx, x), *maxx = std::max(*maxx, x);
            *miny = std::min(*miny, y), *maxy = std::max(*maxy, y);
            *minz = std::min(*minz, z), *maxz = std::max(*maxz, z);
        }
    }
}

// The radius is half the box's diagonal, so the sphere reaches the box corners and may be larger
// than the points need: a 2 x 4 x 4 box gives 0.5 * sqrt(36) = 3.
void kq_scn3d_calculatesphere(kq_tscn3d* scene, float* x, float* y, float* z, float* radius)
{
    float minx, maxx, miny, maxy, minz, maxz;
    kq_scn3d_calculatebox(scene, &minx, &maxx, &miny, &maxy, &minz, &maxz);
    *x = (minx + maxx) * 0.5f, *y = (miny + maxy) * 0.5f, *z = (minz + maxz) * 0.5f;
    const float dx = maxx - minx, dy = maxy - miny, dz = maxz - minz;
    *radius = 0.5f * kq_eng3d_sqrt(dx * dx + dy * dy + dz * dz);
}
