// View tests of bounding spheres and boxes against the engine's window, near plane and far limit,
// their screen areas, and the intersections of spheres and boxes. The near plane is depth 1.0; a
// depth that does not compare counts as below it.
#include <initializer_list>

#include "engine/eng3d/kq_eng3d.h"

namespace {

struct tvec {
    float x, y, z;
};

struct tarea {
    float xmin, xmax, ymin, ymax, depthmin, depthmax;
};

bool eng3d_beforenear(float depth) { return !(depth >= 1.0f); }

// p - camera, turned by the matrix when there is one.
tvec eng3d_tocamera(float camx, float camy, float camz, const kq_teng3dmatrix* matrix, tvec p)
{
    tvec d = {p.x - camx, p.y - camy, p.z - camz};
    if (matrix) kq_eng3d_transform3d(matrix, d.x, d.y, d.z, &d.x, &d.y, &d.z);
    return d;
}

// The screen size of one world unit at a depth, the depth taken as 1.0 before the near plane.
float eng3d_scale(float depth)
{
    return 1.0f / ((eng3d_beforenear(depth) ? 1.0f : depth) * ptr_teng3d->projection);
}

// A camera-space point on the screen: projected at its own depth with a matrix; without one only
// offset by the window centre.
void eng3d_boxpoint(const kq_teng3dmatrix* matrix, tvec c, float* sx, float* sy)
{
    const float k = matrix ? eng3d_scale(c.z) : 1.0f;
    *sx = c.x * k + ptr_teng3d->centerx;
    *sy = c.y * k + ptr_teng3d->centery;
}

// Corner n of a box: bit 0 the sign of x, bit 1 of y, bit 2 of z.
tvec eng3d_corner(tvec centre, tvec half, int n)
{
    return {(n & 1) ? centre.x + half.x : centre.x - half.x, (n & 2) ? centre.y + half.y : centre.y - half.y,
            (n & 4) ? centre.z + half.z : centre.z - half.z};
}

void eng3d_writearea(const tarea& a, float* xmin, float* xmax, float* ymin, float* ymax, float* depthmin,
                     float* depthmax)
{
    *xmin = a.xmin, *xmax = a.xmax, *ymin = a.ymin, *ymax = a.ymax, *depthmin = a.depthmin, *depthmax = a.depthmax;
}

// Widens [low, high] to a value: a lower one lowers the minimum, failing that a higher one raises
// the maximum.
void eng3d_widen(float value, float* low, float* high)
{
    if (value < *low)
        *low = value;
    else if (value > *high)
        *high = value;
}

tarea eng3d_outerbox(float camx, float camy, float camz, const kq_teng3dmatrix* matrix, tvec centre, tvec half)
{
    tarea a{};
    for (int n = 0; n < 8; ++n) {
        const tvec c = eng3d_tocamera(camx, camy, camz, matrix, eng3d_corner(centre, half, n));
        float sx, sy;
        eng3d_boxpoint(matrix, c, &sx, &sy);
        if (n == 0) {
            a = {sx, sx, sy, sy, c.z, c.z};
            continue;
        }
        eng3d_widen(sx, &a.xmin, &a.xmax);
        eng3d_widen(sy, &a.ymin, &a.ymax);
        eng3d_widen(c.z, &a.depthmin, &a.depthmax);
    }
    return a;
}

// One bound of the inner area: a corner on the lower side of the centre raises the lower bound, one
// on the upper side lowers the upper bound, as long as each stays between the two.
struct tinnerbound {
    float centre, low, high;
    bool lowfound = false, highfound = false;

    void narrow(float value)
    {
        if (value <= centre && value > low) {
            low = value;
            lowfound = true;
        } else if (value >= centre && value < high) {
            high = value;
            highfound = true;
        }
    }
    float lowest() const { return lowfound ? low : centre; }
    float highest() const { return highfound ? high : centre; }
};

// The half sizes reach this many times further out before any corner narrows the bounds.
constexpr float ENG3D_FARBOUND = 65536.0f;

tinnerbound eng3d_innerbound(float centre, float half)
{
    return {centre, centre - ENG3D_FARBOUND * half, centre + ENG3D_FARBOUND * half};
}

float eng3d_length(float x, float y, float z) { return kq_eng3d_sqrt((x * x + y * y) + z * z); }

int eng3d_boxtobox(tvec a, tvec u, tvec b, tvec v)
{
    const bool flat = u.z <= 0.0f && v.z <= 0.0f;
    auto apart = [](float a, float u, float b, float v) { return a + u < b - v || a - u > b + v; };
    auto inside = [](float a, float u, float b, float v) { return a - u > b - v && a + u < b + v; };
    if (apart(a.x, u.x, b.x, v.x) || apart(a.y, u.y, b.y, v.y) || (!flat && apart(a.z, u.z, b.z, v.z)))
        return KQ_ENG3D_APART;
    if (inside(a.x, u.x, b.x, v.x) && inside(a.y, u.y, b.y, v.y) && (flat || inside(a.z, u.z, b.z, v.z)))
        return KQ_ENG3D_FIRSTINSIDE;
    if (inside(b.x, v.x, a.x, u.x) && inside(b.y, v.y, a.y, u.y) && (flat || inside(b.z, v.z, a.z, u.z)))
        return KQ_ENG3D_SECONDINSIDE;
    return KQ_ENG3D_OVERLAP;
}

// Whether a point lies closer than r to one of the box's edges: the four of the face at depth
// centre + half, the four at centre - half, and with some depth the four along z.
bool eng3d_nearedge(tvec p, float r, tvec centre, tvec half)
{
    auto near = [&](int a, int b) {
        const tvec s = eng3d_corner(centre, half, a), e = eng3d_corner(centre, half, b);
        return kq_eng3d_getdistpointsegment(p.x, p.y, p.z, s.x, s.y, s.z, e.x, e.y, e.z) < r;
    };
    // Corners of a face in order around it, as bits 0 (x) and 1 (y) of the corner number.
    constexpr int around[4] = {0, 1, 3, 2};
    for (int face : {4, 0})
        for (int k = 0; k < 4; ++k)
            if (near(face | around[k], face | around[(k + 1) % 4])) return true;
    if (half.z > 0.0f)
        for (int k = 0; k < 4; ++k)
            if (near(around[k], around[k] | 4)) return true;
    return false;
}

} // namespace

// Rejection takes the smaller circle seen at depth z + r/2, the crossing bits the larger circle
// seen at the sphere's near side.
int kq_eng3d_checkspherevisibility(float camx, float camy, float camz, const kq_teng3dmatrix* matrix, float x,
                                   float y, float z, float radius)
{
    const kq_teng3d& e = *ptr_teng3d;
    const tvec c = eng3d_tocamera(camx, camy, camz, matrix, {x, y, z});
    const float k1 = eng3d_scale(c.z + radius / 2.0f);
    const float sx1 = c.x * k1 + e.centerx, sy1 = c.y * k1 + e.centery, r1 = radius * k1;
    if (eng3d_beforenear(c.z + radius)) return 0;
    int code = KQ_ENG3D_VISIBLE;
    if (eng3d_beforenear(c.z - radius)) code |= KQ_ENG3D_CROSSDEPTH;
    if (c.z - radius > e.ffarlimit) return 0;
    if (c.z + radius > e.ffarlimit) code |= KQ_ENG3D_CROSSDEPTH;
    const float xmin = static_cast<float>(e.clipxmin), xmax = static_cast<float>(e.clipxmax);
    const float ymin = static_cast<float>(e.clipymin), ymax = static_cast<float>(e.clipymax);
    if (sx1 + r1 < xmin || sx1 - r1 > xmax || sy1 + r1 < ymin || sy1 - r1 > ymax) return 0;
    const float k2 = eng3d_scale(c.z - radius);
    const float sx2 = c.x * k2 + e.centerx, sy2 = c.y * k2 + e.centery, r2 = radius * k2;
    if (sx2 - r2 < xmin || sx2 + r2 > xmax) code |= KQ_ENG3D_CROSSX;
    if (sy2 - r2 < ymin || sy2 + r2 > ymax) code |= KQ_ENG3D_CROSSY;
    return code;
}

int kq_eng3d_checkboxvisibility(float camx, float camy, float camz, const kq_teng3dmatrix* matrix, float x, float y,
                                float z, float halfx, float halfy, float halfz)
{
    const kq_teng3d& e = *ptr_teng3d;
    const tarea a = eng3d_outerbox(camx, camy, camz, matrix, {x, y, z}, {halfx, halfy, halfz});
    if (eng3d_beforenear(a.depthmax)) return 0;
    int code = KQ_ENG3D_VISIBLE;
    if (eng3d_beforenear(a.depthmin)) code |= KQ_ENG3D_CROSSDEPTH;
    if (a.depthmin > e.ffarlimit) return 0;
    if (a.depthmax > e.ffarlimit) code |= KQ_ENG3D_CROSSDEPTH;
    const float xmin = static_cast<float>(e.clipxmin), xmax = static_cast<float>(e.clipxmax);
    const float ymin = static_cast<float>(e.clipymin), ymax = static_cast<float>(e.clipymax);
    if (a.xmax < xmin || a.xmin > xmax || a.ymax < ymin || a.ymin > ymax) return 0;
    if (a.xmin < xmin || a.xmax > xmax) code |= KQ_ENG3D_CROSSX;
    if (a.ymin < ymin || a.ymax > ymax) code |= KQ_ENG3D_CROSSY;
    return code;
}

// The circle of the centre seen at its depth, widened to cover the sphere's near side.
int kq_eng3d_getspherevisibilitymax(float camx, float camy, float camz, const kq_teng3dmatrix* matrix, float* x,
                                    float* y, float* z, float* radius)
{
    const tvec c = eng3d_tocamera(camx, camy, camz, matrix, {*x, *y, *z});
    const float k = eng3d_scale(c.z), knear = eng3d_scale(c.z - *radius);
    const float sx = c.x * k, sy = c.y * k;
    const float dx = sx - c.x * knear, dy = sy - c.y * knear;
    *radius = *radius * knear + kq_eng3d_sqrt(dx * dx + dy * dy);
    *x = sx + ptr_teng3d->centerx;
    *y = sy + ptr_teng3d->centery;
    *z = c.z;
    return 0;
}

int kq_eng3d_getspherevisibilitymin(float camx, float camy, float camz, const kq_teng3dmatrix* matrix, float* x,
                                    float* y, float* z, float* radius)
{
    const tvec c = eng3d_tocamera(camx, camy, camz, matrix, {*x, *y, *z});
    const float k = eng3d_scale(c.z);
    *radius = *radius * k;
    *x = c.x * k + ptr_teng3d->centerx;
    *y = c.y * k + ptr_teng3d->centery;
    *z = c.z;
    return 0;
}

int kq_eng3d_getboxvisibilitymax(float camx, float camy, float camz, const kq_teng3dmatrix* matrix, float x, float y,
                                 float z, float halfx, float halfy, float halfz, float* xmin, float* xmax, float* ymin,
                                 float* ymax, float* depthmin, float* depthmax)
{
    eng3d_writearea(eng3d_outerbox(camx, camy, camz, matrix, {x, y, z}, {halfx, halfy, halfz}), xmin, xmax, ymin,
                    ymax, depthmin, depthmax);
    return 0;
}

// Bounds start far out around the projected centre and are narrowed by the corners before the
// near plane; when a corner or the centre lies before it, the area shrinks to the centre at the
// lowest depth seen.
int kq_eng3d_getboxvisibilitymin(float camx, float camy, float camz, const kq_teng3dmatrix* matrix, float x, float y,
                                 float z, float halfx, float halfy, float halfz, float* xmin, float* xmax, float* ymin,
                                 float* ymax, float* depthmin, float* depthmax)
{
    const tvec centre = {x, y, z}, half = {halfx, halfy, halfz};
    const tvec c = eng3d_tocamera(camx, camy, camz, matrix, centre);
    float cx, cy;
    eng3d_boxpoint(matrix, c, &cx, &cy);
    tinnerbound bx = eng3d_innerbound(cx, halfx), by = eng3d_innerbound(cy, halfy), bz = eng3d_innerbound(c.z, halfz);
    float lowest = c.z;
    for (int n = 0; n < 8; ++n) {
        const tvec corner = eng3d_tocamera(camx, camy, camz, matrix, eng3d_corner(centre, half, n));
        if (eng3d_beforenear(corner.z)) {
            if (corner.z < lowest) lowest = corner.z;
            continue;
        }
        float sx, sy;
        eng3d_boxpoint(matrix, corner, &sx, &sy);
        bx.narrow(sx);
        by.narrow(sy);
        bz.narrow(corner.z);
    }
    const tarea a = eng3d_beforenear(lowest)
                        ? tarea{cx, cx, cy, cy, lowest, lowest}
                        : tarea{bx.lowest(), bx.highest(), by.lowest(), by.highest(), bz.lowest(), bz.highest()};
    eng3d_writearea(a, xmin, xmax, ymin, ymax, depthmin, depthmax);
    return 0;
}

int kq_eng3d_checkspheretoboxintersection(float x, float y, float z, float radius, float boxx, float boxy,
                                          float boxz, float halfx, float halfy, float halfz)
{
    const tvec p = {x, y, z}, centre = {boxx, boxy, boxz}, half = {halfx, halfy, halfz};
    if (eng3d_length(x - boxx, y - boxy, z - boxz) > radius + eng3d_length(halfx, halfy, halfz)) return KQ_ENG3D_APART;
    if (eng3d_nearedge(p, radius, centre, half)) return KQ_ENG3D_OVERLAP;
    return eng3d_boxtobox(p, {radius, radius, radius}, centre, half);
}

int kq_eng3d_checkboxtoboxintersection(float ax, float ay, float az, float ahalfx, float ahalfy, float ahalfz,
                                       float bx, float by, float bz, float bhalfx, float bhalfy, float bhalfz)
{
    return eng3d_boxtobox({ax, ay, az}, {ahalfx, ahalfy, ahalfz}, {bx, by, bz}, {bhalfx, bhalfy, bhalfz});
}

int kq_eng3d_checkspheretosphereintersection(float x1, float y1, float z1, float r1, float x2, float y2, float z2,
                                             float r2)
{
    const float d = eng3d_length(x1 - x2, y1 - y2, z1 - z2);
    if (d > r1 + r2) return KQ_ENG3D_APART;
    if (r2 > d + r1) return KQ_ENG3D_FIRSTINSIDE;
    if (r1 > d + r2) return KQ_ENG3D_SECONDINSIDE;
    return KQ_ENG3D_OVERLAP;
}
