/*
 * Builds meshes in two stages: the rig, hair style and garment first become a flat list of tapered
 * shapes, and a scene is then filled by sampling those shapes on a grid of rings and slices.
 * datagen_mesh_bodysolids and datagen_mesh_dumbbellsolids make the lists, in units relative to the
 * pivot of the segment a shape names. datagen_mesh_scene creates an object per level of detail and
 * segment and passes the matching shapes to datagen_mesh_tessellate, which appends points, faces,
 * texture coordinates and materials. A shape's part number doubles as the index into the material
 * list, so pictures must arrive in part order. The order of the shapes in the list fixes the order
 * of points and faces within an object.
 */
#include "tools/datagen/body/datagen_mesh.h"

#include <algorithm>
#include <cmath>

#include "engine/render/kq_rendermode.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"

namespace {

constexpr float PI = 3.14159265358979f;
// Each lower level of detail has about half the triangles of the one above.
constexpr float LODFACTOR[DATAGEN_NBLOD] = {1.0f, 0.7f, 0.5f};
// Height falls as y grows and the front is -z, so a point above a pivot has a negative y and a
// point behind it a positive z.
constexpr datagen_tvec3 XAXIS{1, 0, 0}, YAXIS{0, 1, 0}, ZAXIS{0, 0, 1};
constexpr datagen_tvec3 UP{0, -1, 0}, DOWN{0, 1, 0}, FORWARD{0, 0, -1};

// The columns are fringe, side, back, volume, ponytail and bun. Volume stays above 1 so that the
// cap lies outside the skull's skin instead of coinciding with it.
const datagen_thairstyle HAIRSTYLES[] = {
    {"ponytail", 0.24f, 0.42f, 0.60f, 1.05f, true, false},
    {"bob", 0.30f, 0.80f, 0.88f, 1.12f, false, false},
    {"bun", 0.26f, 0.45f, 0.58f, 1.06f, false, true},
    {"short", 0.22f, 0.40f, 0.62f, 1.07f, false, false},
    {"crop", 0.20f, 0.36f, 0.56f, 1.04f, false, false},
    {"curls", 0.22f, 0.48f, 0.70f, 1.16f, false, false},
};

// A power that keeps the sign of x: std::pow of a negative base with a fractional exponent gives
// NaN, and the sines and cosines passed in are negative over half their range.
float spow(float x, float e)
{
    const float magnitude = std::pow(std::fabs(x), e);
    return x < 0 ? -magnitude : magnitude;
}

float lerp(const float (&ends)[2], float t) { return ends[0] + (ends[1] - ends[0]) * t; }

// The hairline's v at u: fringe at the front (u 0.5), side over the ears, back behind.
float hairline(const datagen_thairstyle& hair, float u)
{
    // The distance from the front is the same on both sides of the head, so the hairline is
    // symmetric. It runs from 0 at the front to 0.5 at the back.
    const float fromfront = std::fabs(u - 0.5f);
    if (fromfront < 0.1f) return hair.fringe;
    // Linear blends join the three flat stretches. For "bob" at u = 0.325 the distance is 0.175,
    // halfway from fringe 0.30 to side 0.80, so the hairline lies at v = 0.55.
    if (fromfront < 0.25f) return hair.fringe + (hair.side - hair.fringe) * (fromfront - 0.1f) / 0.15f;
    if (fromfront < 0.4f) return hair.side + (hair.back - hair.side) * (fromfront - 0.25f) / 0.15f;
    return hair.back;
}

// The plain region for the faces below a shape's cut. The dumbbell's parts share the numbers 0 and
// 1 with skin and clothes, so this only suits body parts; the dumbbell's shapes leave lowerpart at
// -1 and do not get here.
datagen_tuvrect plainregion(int part)
{
    return part == DATAGEN_SKIN ? datagen_uv::SKINPLAIN : part == DATAGEN_CLOTHES ? datagen_uv::CLOTHESPLAIN : datagen_uv::WHOLE;
}

// The shape's grid: ring i of `rings` from the s0 end, slice j of `slices` round it.
struct tgrid {
    // A reference, so the shape must outlive the grid. The counts below are those left after the
    // level's reduction, not the shape's own slices and rings.
    const datagen_tsolid& s;
    int slices, rings;

    // Rings are spaced evenly by angle, from 0 at the s0 end to PI at the s1 end, not evenly along
    // the axis. With 4 rings and roundness 1, ring 1 lies at t = 0.146; with roundness 0.5 it
    // moves to 0.08 while its radius grows from 0.71 to 0.84, which flattens the end.
    float theta(int i) const { return PI * static_cast<float>(i) / static_cast<float>(rings); }
    // Along the axis, as a fraction of s0..s1.
    float t(int i) const { return (1.0f - spow(std::cos(theta(i)), s.roundness)) * 0.5f; }
    // The half extents and the centre are interpolated along the axis, which gives the taper and
    // the lean. Slice 0 lies at +depth, and a quarter of the way round is +side.
    datagen_tvec3 at(int i, int j) const
    {
        const float tt = t(i), along = s.s0 + (s.s1 - s.s0) * tt;
        // The end rings are set to exactly zero because the sine of a rounded PI is not: about
        // 9e-8 raised to a roundness of 0.25 would still be a radius of 0.017, and the pole would
        // depend on the slice.
        const float rho = i == 0 || i == rings ? 0.0f : spow(std::sin(theta(i)), s.roundness);
        const float phi = 2 * PI * static_cast<float>(j) / static_cast<float>(slices);
        const float across = lerp(s.c1, tt) + lerp(s.r1, tt) * rho * spow(std::sin(phi), s.squareness);
        const float deep = lerp(s.c2, tt) + lerp(s.r2, tt) * rho * spow(std::cos(phi), s.squareness);
        return s.origin + s.axis * along + s.side * across + s.depth * deep;
    }
};

// A grid position: ring i, slice j. j may equal the number of slices, which is the same point as
// slice 0 but the other edge of the texture.
struct tcorner {
    int i, j;
};

} // namespace

// The match is exact, including case. The result points into the static table, so it stays valid
// and must not be freed.
const datagen_thairstyle* datagen_mesh_hairstyle(const std::string& name)
{
    // Taken by reference: the address of a copy would dangle after the return.
    for (const datagen_thairstyle& style : HAIRSTYLES)
        if (style.name == name) return &style;
    return nullptr;
}

void datagen_mesh_tessellate(kq_tscn3d* scene, int object, const datagen_tsolid& shape, int lod, const int* materials)
{
    // Both counts shrink, so the triangles, 2 x slices x (rings - 1) for an uncut shape, fall with
    // the square of the factor. A head of 14 by 10 has 252, then 10 by 7 has 120, then 7 by 5 has
    // 56. The minimums keep small shapes solid, and the ring minimum guarantees that the first
    // ring is not also the last.
    const tgrid grid{shape, std::max(4, static_cast<int>(std::lround(static_cast<float>(shape.slices) * LODFACTOR[lod]))),
                     std::max(3, static_cast<int>(std::lround(static_cast<float>(shape.rings) * LODFACTOR[lod])))};
    kq_tobj3d* o = &scene->obj3d[object];
    // Points are made as faces first use them, the poles once each.
    std::vector<int> points(static_cast<size_t>(grid.rings + 1) * grid.slices, -1);
    // Returns the object's index for a grid corner, making the point on first use. The table is
    // new on each call, so shapes in the same object do not share points.
    auto point = [&](tcorner c) {
        // A pole is one point whatever the slice, and slice j = slices wraps to 0, which closes
        // the shape round its seam.
        const int j = c.i == 0 || c.i == grid.rings ? 0 : c.j % grid.slices;
        int& index = points[static_cast<size_t>(c.i) * grid.slices + j];
        if (index < 0) {
            const datagen_tvec3 p = grid.at(c.i, j);
            kq_obj3d_insertpoint(o, p.x, p.y, p.z);
            // Read back from the object instead of computed from the grid, since earlier shapes
            // may already have put points there.
            index = kq_obj3d_getnbpoint(o) - 1;
        }
        return index;
    };
    // The grid's order (along, then round) turns outward when axis x side points along depth and
    // the shape runs along its axis.
    const bool outward = (datagen_dot(datagen_cross(shape.axis, shape.side), shape.depth) > 0) == (shape.s1 > shape.s0);
    for (int i = 0; i < grid.rings; ++i)
        for (int j = 0; j < grid.slices; ++j) {
            // The middle of the cell decides both the hair cut and the garment cut, so a cell is
            // kept or dropped, or takes a part, as a whole and the cuts follow the grid's lines.
            const float uc = (static_cast<float>(j) + 0.5f) / static_cast<float>(grid.slices), vc = (grid.t(i) + grid.t(i + 1)) * 0.5f;
            // Skipped before its corners are requested, so cells below the hairline leave no
            // unused points behind.
            if (shape.hair != nullptr && vc >= hairline(*shape.hair, uc)) continue;
            // With 8 rings, roundness 0.7 and a cut at 0.5, the cells of ring 3 have their middle
            // at v = 0.37 and those of ring 4 at 0.63, so rings 0 to 3 keep the garment and 4 to 7
            // show skin.
            const bool lower = shape.lowerpart >= 0 && vc >= shape.lowerfrom;
            const int part = lower ? shape.lowerpart : shape.part;
            // v still runs over the whole shape in both regions: a sleeve cut at half length shows
            // only the upper half of its region, and is not squeezed to fit.
            const datagen_tuvrect rect = lower ? plainregion(part) : shape.uv;
            std::vector<std::array<tcorner, 3>> triangles;
            // A cell gives two triangles, but at either end one edge shrinks to the pole, so only
            // one remains there; the other would have no area.
            if (i > 0) triangles.push_back({tcorner{i, j}, tcorner{i + 1, j}, tcorner{i, j + 1}});
            if (i + 1 < grid.rings) triangles.push_back({tcorner{i + 1, j}, tcorner{i + 1, j + 1}, tcorner{i, j + 1}});
            // The same triangle in the same turning direction, but starting at the pole. The
            // previous line has pushed an entry for i = 0, since there are at least 3 rings, so
            // back() is valid.
            if (i == 0) triangles.back() = {tcorner{i, j}, tcorner{i + 1, j}, tcorner{i + 1, j + 1}};
            for (std::array<tcorner, 3>& corners : triangles) {
                // Swapping whole corners reverses the winding and keeps each corner's texture
                // position with it. Mirrored arms need opposite answers here, as their axis flips
                // while side and depth stay.
                if (!outward) std::swap(corners[1], corners[2]);
                // One point after the other, last corner first (the order the models' points have
                // always had): as arguments of one call they would be made in whatever order the
                // compiler picks, and the pack would depend on it.
                const int p2 = point(corners[2]), p1 = point(corners[1]), p0 = point(corners[0]);
                kq_obj3d_insertface(o, p0, p1, p2);
                const int face = kq_obj3d_getnbface(o) - 1;
                kq_obj3d_setfacerender(o, face, 0, KQ_RENDER_GOURMAP);
                // The list is indexed by part, so it must have an entry for both part and
                // lowerpart of the shape.
                kq_obj3d_setfacematerial(o, face, 0, materials[part]);
                for (int k = 0; k < 3; ++k) {
                    const tcorner c = corners[k];
                    const bool pole = c.i == 0 || c.i == grid.rings;
                    // The triangles at an end share one pole point but have their own coordinates,
                    // so each takes the middle of its slice: with 8 slices, slice 2 spans 0.25 to
                    // 0.375 and its pole gets 0.3125. Elsewhere j is used unwrapped, so the last
                    // slice ends at u = 1; a 0 there would run the whole texture backwards across
                    // it.
                    const float u = pole ? uc : static_cast<float>(c.j) / static_cast<float>(grid.slices);
                    // Coordinates count 256 across the whole picture, whatever its size in pixels:
                    // a region from u = 0.5 to 1 becomes 128 to 256.
                    kq_obj3d_setpointfacecoordmap(o, face, 0, k, 256.0f * (rect.u0 + (rect.u1 - rect.u0) * u),
                                                  256.0f * (rect.v0 + (rect.v1 - rect.v0) * grid.t(c.i)));
                    // Plain white corners; datagen_bodysheet_light later overwrites them when a
                    // contact sheet is drawn.
                    kq_obj3d_setpointfacecolor(o, face, k, 255, 255, 255, 255);
                }
            }
        }
}

namespace {

// A shape along `axis` from s0 to s1 with half extents (side, depth) at each end.
datagen_tsolid along(int segment, datagen_tvec3 axis, datagen_tvec3 side, datagen_tvec3 depth, float s0, float s1, float side0, float side1,
                     float depth0, float depth1)
{
    // The three directions must be unit length and perpendicular, as nothing normalises them
    // later. s0 may be greater than s1: v then runs against the axis, and the tessellation
    // corrects the winding. Fields not set here keep their defaults, so the cross-section is
    // centred and there is no cut.
    datagen_tsolid s;
    s.segment = segment;
    s.axis = axis, s.side = side, s.depth = depth;
    s.s0 = s0, s.s1 = s1;
    s.r1[0] = side0, s.r1[1] = side1, s.r2[0] = depth0, s.r2[1] = depth1;
    return s;
}

// Upright: v from the top down, u = 0.5 at the front (-z), 0.25 on the body's left.
datagen_tsolid upright(int segment, float top, float bottom, float width0, float width1, float depth0, float depth1)
{
    return along(segment, DOWN, XAXIS, ZAXIS, top, bottom, width0, width1, depth0, depth1);
}

// Works on a copy, and leaves the cut, the centre offsets and the origin as they were.
datagen_tsolid withpart(datagen_tsolid s, int part, datagen_tuvrect uv, int slices, int rings, float roundness, float squareness)
{
    s.part = part, s.uv = uv;
    s.slices = slices, s.rings = rings;
    s.roundness = roundness, s.squareness = squareness;
    return s;
}

// A garment piece down to `to` of the shape, bare skin below.
datagen_tsolid covered(datagen_tsolid s, datagen_tuvrect uv, float to)
{
    // A share of 0 or less is all skin, 1 or more is all clothes with no cut, and a value between
    // sets the cut at that v. The grid and exponents stay the same in each case, so the garment
    // does not change the limb's outline.
    if (to <= 0) return withpart(s, DATAGEN_SKIN, datagen_uv::SKINPLAIN, s.slices, s.rings, s.roundness, s.squareness);
    s.part = DATAGEN_CLOTHES, s.uv = uv;
    if (to < 1) s.lowerpart = DATAGEN_SKIN, s.lowerfrom = to;
    return s;
}

// Heights are fractions of the body's height, measured from the head's pivot at p.skull. With a
// skull at 0.9 and a height of 100, the crown lies at -10 and the chin at +1.
void addhead(std::vector<datagen_tsolid>& shapes, const datagen_trig& rig, const datagen_thairstyle& hair)
{
    const datagen_tproportions& p = *rig.p;
    const float h = p.height, crown = -(1.0f - p.skull) * h, chin = 0.01f * h;
    datagen_tsolid head = withpart(upright(DATAGEN_HEAD, crown, chin, p.headwidth * h * 0.95f, p.headwidth * h * 0.8f, p.headdepth * h, p.headdepth * h * 0.85f),
                                   DATAGEN_SKIN, datagen_uv::FACE, 14, 10, 0.9f, 1.0f);
    // The top leans back and the bottom forward, which brings the chin out. The cap is copied
    // after this, so the hair leans with the skull.
    head.c2[0] = 0.004f * h, head.c2[1] = -0.006f * h;
    shapes.push_back(head);
    // The hair: the skull grown by the style's volume about its middle, cut at the hairline.
    datagen_tsolid cap = head;
    // With crown -10, chin 1 and volume 1.12, the middle is -4.5 and the half length grows from
    // 5.5 to 6.16, so the cap spans -10.66 to 1.66.
    const float middle = (crown + chin) * 0.5f, half = (chin - crown) * 0.5f * hair.volume;
    cap.s0 = middle - half, cap.s1 = middle + half;
    for (float* r : {&cap.r1[0], &cap.r1[1], &cap.r2[0], &cap.r2[1]}) *r *= hair.volume;
    // Only the style's address is stored, so the style must live as long as the shapes do.
    cap.part = DATAGEN_HAIR, cap.uv = datagen_uv::WHOLE, cap.hair = &hair;
    shapes.push_back(cap);
    // Eye level is fixed at 0.935 of the body's height, and the nose and ears are placed from it.
    // Moving it means the face picture's eyes no longer match them.
    const float eyes = -(0.935f - p.skull) * h;
    datagen_tsolid nose = withpart(upright(DATAGEN_HEAD, eyes + 0.005f * h, eyes + 0.03f * h, 0.005f * h, 0.008f * h, 0.004f * h, 0.007f * h),
                                   DATAGEN_SKIN, datagen_uv::SKINPLAIN, 5, 4, 1.0f, 1.0f);
    // Placed just short of the head's front surface, so that the back of the nose is sunk in the
    // face and no gap shows.
    nose.origin = {0, 0, -p.headdepth * h * 0.93f};
    nose.c2[1] = -0.004f * h;
    shapes.push_back(nose);
    for (float side : {1.0f, -1.0f}) {
        datagen_tsolid ear = withpart(upright(DATAGEN_HEAD, eyes - 0.012f * h, eyes + 0.016f * h, 0.004f * h, 0.003f * h, 0.009f * h, 0.007f * h),
                                      DATAGEN_SKIN, datagen_uv::SKINPLAIN, 5, 4, 1.0f, 1.0f);
        // Only the position is mirrored; the ear's own section is symmetric, so its directions
        // need no flip.
        ear.origin = {side * p.headwidth * h * 0.9f, 0, 0.006f * h};
        shapes.push_back(ear);
    }
    if (hair.ponytail) {
        // Tied high at the back, falling down and back.
        datagen_tsolid tail = withpart(along(DATAGEN_HEAD, datagen_tvec3{0, 0.92f, 0.392f}, XAXIS, datagen_tvec3{0, -0.392f, 0.92f}, 0, 0.13f * h,
                                             0.016f * h, 0.006f * h, 0.014f * h, 0.005f * h),
                                       DATAGEN_HAIR, datagen_uv::WHOLE, 8, 6, 0.8f, 1.0f);
        // The tail starts at s0 = 0, so this origin is the tie point, just inside the back of the
        // skull.
        tail.origin = {0, crown * 0.55f, p.headdepth * h * 0.95f};
        shapes.push_back(tail);
    }
    if (hair.bun) {
        datagen_tsolid bun = withpart(upright(DATAGEN_HEAD, -0.022f * h, 0.022f * h, 0.022f * h, 0.022f * h, 0.02f * h, 0.02f * h),
                                      DATAGEN_HAIR, datagen_uv::WHOLE, 8, 6, 1.0f, 1.0f);
        bun.origin = {0, crown * 0.75f, p.headdepth * h * 1.05f};
        shapes.push_back(bun);
    }
}

// The pieces run past each other at the joints to hide the missing weld. At a height of 100 the
// chest reaches 2 below its pivot and the spine 0.5 above it, an overlap of 2.5; shortening either
// end eats into that.
void addtorso(std::vector<datagen_tsolid>& shapes, const datagen_trig& rig)
{
    const datagen_tproportions& p = *rig.p;
    const float h = p.height;
    shapes.push_back(withpart(upright(DATAGEN_HIPS, -0.05f * h, (p.pelvis - 0.465f) * h, p.waistwidth * h * 1.05f, p.hipswidth * h,
                                      p.waistdepth * h, p.hipsdepth * h),
                              DATAGEN_CLOTHES, datagen_uv::HIPS, 12, 8, 0.6f, 0.85f));
    shapes.push_back(withpart(upright(DATAGEN_SPINE, -(p.chest - p.waist + 0.005f) * h, 0.045f * h, p.waistwidth * h * 1.06f, p.waistwidth * h,
                                      p.waistdepth * h * 1.04f, p.waistdepth * h),
                              DATAGEN_CLOTHES, datagen_uv::SPINE, 12, 6, 0.5f, 0.85f));
    shapes.push_back(withpart(upright(DATAGEN_CHEST, -(p.shoulderheight - p.chest + 0.018f) * h, 0.02f * h, p.chestwidth * h, p.waistwidth * h * 1.05f,
                                      p.chestdepth * h * 0.85f, p.chestdepth * h * 0.95f),
                              DATAGEN_CLOTHES, datagen_uv::CHEST, 14, 8, 0.55f, 0.8f));
    if (rig.sex == DATAGEN_FEMALE)
        for (float side : {1.0f, -1.0f}) {
            datagen_tsolid bust = withpart(upright(DATAGEN_CHEST, -0.028f * h, 0.028f * h, 0.03f * h, 0.03f * h, 0.026f * h, 0.026f * h),
                                           DATAGEN_CLOTHES, datagen_uv::CLOTHESPLAIN, 8, 5, 1.0f, 1.0f);
            // Centred inside the chest, at 0.55 of its depth, so only the front of the ball shows.
            bust.origin = {side * 0.043f * h, -(0.745f - p.chest) * h, -p.chestdepth * h * 0.55f};
            shapes.push_back(bust);
        }
    shapes.push_back(withpart(upright(DATAGEN_NECK, -(p.skull - p.neck + 0.01f) * h, 0.025f * h, p.neckradius * h, p.neckradius * h,
                                      p.neckradius * h * 1.05f, p.neckradius * h * 1.05f),
                              DATAGEN_SKIN, datagen_uv::SKINPLAIN, 8, 4, 0.6f, 1.0f));
}

void addlimbs(std::vector<datagen_tsolid>& shapes, const datagen_trig& rig, const datagen_tgarment& garment)
{
    const datagen_tproportions& p = *rig.p;
    const float h = p.height;
    for (const datagen_tlimbside& s : DATAGEN_LIMBSIDES) {
        // Arms straight out, palms down: v from the shoulder, u = 0.5 at the front.
        const datagen_tvec3 out{s.side, 0, 0};
        // The inner call gives the bare arm its grid and exponents; covered then replaces the part
        // and region as the sleeve requires.
        shapes.push_back(covered(withpart(along(s.upperarm, out, UP, ZAXIS, -0.025f * h, (p.upperarm + 0.01f) * h, p.upperarmradius * h * 1.1f,
                                                p.upperarmradius * h * 0.8f, p.upperarmradius * h * 1.1f, p.upperarmradius * h * 0.8f),
                                          DATAGEN_SKIN, datagen_uv::SKINPLAIN, 8, 8, 0.7f, 1.0f),
                                 datagen_uv::SLEEVE, garment.sleeve));
        // Balls round the shoulder and the hip pivots, turning with the limb: a raised arm or a
        // lifted leg stays joined to the torso, where the limb's end alone left a gap. Too small
        // to matter at the coarsest level, which stays within its budget without them.
        const float shoulder = p.upperarmradius * h * 1.2f, hip = p.thighradius * h * 0.9f;
        datagen_tsolid shoulderball = withpart(upright(s.upperarm, -shoulder, shoulder, shoulder, shoulder, shoulder, shoulder), DATAGEN_SKIN,
                                               datagen_uv::SKINPLAIN, 5, 4, 1.0f, 1.0f);
        datagen_tsolid hipball = withpart(upright(s.thigh, -hip, hip, hip, hip, hip, hip), DATAGEN_CLOTHES, datagen_uv::HIPS, 5, 4, 1.0f, 1.0f);
        for (datagen_tsolid* ball : {&shoulderball, &hipball}) {
            // This is level 1, so the balls exist at levels 0 and 1 and are left out at 2.
            ball->coarsest = DATAGEN_NBLOD - 2;
            shapes.push_back(*ball);
        }
        shapes.push_back(withpart(along(s.forearm, out, UP, ZAXIS, -0.015f * h, (p.forearm + 0.006f) * h, p.forearmradius * h * 0.85f,
                                        p.wristradius * h * 0.8f, p.forearmradius * h, p.wristradius * h),
                                  DATAGEN_SKIN, datagen_uv::SKINPLAIN, 8, 7, 0.7f, 1.0f));
        // The closed hand round the grip, which is the pivot; the thumb over the front.
        shapes.push_back(withpart(along(s.hand, out, UP, ZAXIS, -p.grip * h, p.fist * h, 0.011f * h, 0.016f * h, 0.017f * h, 0.026f * h),
                                  DATAGEN_SKIN, datagen_uv::SKINPLAIN, 8, 6, 0.6f, 0.7f));
        datagen_tsolid thumb = withpart(along(s.hand, out, UP, ZAXIS, -0.022f * h, 0.006f * h, 0.007f * h, 0.006f * h, 0.007f * h, 0.006f * h),
                                        DATAGEN_SKIN, datagen_uv::SKINPLAIN, 5, 4, 0.8f, 1.0f);
        // The origin is in the segment's frame, not along the limb's axis, so one offset with x =
        // 0 serves both hands.
        thumb.origin = {0, 0.004f * h, -0.024f * h};
        shapes.push_back(thumb);
        // Legs: v from the hip down.
        shapes.push_back(covered(withpart(upright(s.thigh, -0.035f * h, (p.hipjoint - p.knee + 0.01f) * h, p.thighradius * h, p.kneeradius * h,
                                                  p.thighradius * h * 0.95f, p.kneeradius * h),
                                          DATAGEN_SKIN, datagen_uv::SKINPLAIN, 10, 7, 0.6f, 1.0f),
                                 datagen_uv::THIGH, garment.legs));
        datagen_tsolid shin = withpart(upright(s.shin, -0.015f * h, (p.knee - p.ankle + 0.01f) * h, p.kneeradius * h * 0.95f, p.ankleradius * h,
                                               p.kneeradius * h * 1.1f, p.ankleradius * h),
                                       DATAGEN_SKIN, datagen_uv::SKINPLAIN, 10, 8, 0.6f, 1.0f);
        // Moves the knee end back, fading to nothing at the ankle, so the calf sits behind the
        // shin's line.
        shin.c2[0] = 0.006f * h;
        shapes.push_back(shin);
        // The shoe: heel to toe along -z, its sole flat on the floor.
        const float floor = p.ankle * h, heelhalf = (p.ankle + 0.012f) * h * 0.5f, toehalf = 0.012f * h;
        datagen_tsolid foot = withpart(along(s.foot, FORWARD, XAXIS, DOWN, -p.heel * h, p.footlength * h, p.footwidth * h * 0.8f, p.footwidth * h,
                                             heelhalf, toehalf),
                                       DATAGEN_SHOES, datagen_uv::WHOLE, 8, 6, 0.5f, 0.6f);
        // Depth points down here, so centre plus half extent is the floor at both ends, and in
        // between as both are interpolated linearly. With an ankle at 0.04 and a height of 100 the
        // floor is 4: the heel spans -1.2 to 4 and the toe 1.6 to 4, so only the top slopes.
        foot.c2[0] = floor - heelhalf, foot.c2[1] = floor - toehalf;
        shapes.push_back(foot);
    }
}

} // namespace

// The cap keeps a pointer to hair, so hair must outlive the returned list. Reordering the calls or
// the pushes can change the order of points within a segment that has several shapes.
std::vector<datagen_tsolid> datagen_mesh_bodysolids(const datagen_trig& rig, const datagen_thairstyle& hair, const datagen_tgarment& garment)
{
    std::vector<datagen_tsolid> shapes;
    addtorso(shapes, rig);
    addhead(shapes, rig, hair);
    addlimbs(shapes, rig, garment);
    return shapes;
}

std::vector<datagen_tsolid> datagen_mesh_dumbbellsolids()
{
    std::vector<datagen_tsolid> shapes;
    const float half = DATAGEN_BARLENGTH * 0.5f;
    // The low roundness makes nearly flat ends, so the bar is close to a cylinder. Both parts use
    // segment 0, so the scene needs a single name and pivot.
    shapes.push_back(withpart(along(0, ZAXIS, XAXIS, YAXIS, -half, half, 1.3f, 1.3f, 1.3f, 1.3f), DATAGEN_BAR, datagen_uv::WHOLE, 8, 8, 0.25f, 1.0f));
    // The plates span 6 to 9.5 on both sides and the bar ends at 12.5, leaving 3 units showing.
    // For side = -1 the extent runs from -6 to -9.5, so v goes outward on both plates.
    for (float side : {1.0f, -1.0f})
        shapes.push_back(withpart(along(0, ZAXIS, XAXIS, YAXIS, side * 6.0f, side * 9.5f, 5.5f, 5.5f, 5.5f, 5.5f), DATAGEN_PLATE, datagen_uv::WHOLE, 14,
                                  4, 0.3f, 1.0f));
    return shapes;
}

// names and pivots must have the same length, and a shape whose segment is outside that range is
// silently left out.
kq_tscn3d* datagen_mesh_scene(const std::vector<std::string>& names, const std::vector<datagen_tvec3>& pivots, const std::vector<datagen_tsolid>& shapes,
                              const std::vector<kq_tbitmap*>& pictures)
{
    kq_tscn3d* scene = kq_scn3d_new();
    std::vector<int> materials;
    for (kq_tbitmap* picture : pictures) materials.push_back(kq_scn3d_insertmaterial3d(scene, picture, 1));
    // Objects are added level by level, with all segments in the same order in each. A segment
    // with no shape at a level still gets its object, which keeps that numbering regular.
    for (int lod = 0; lod < DATAGEN_NBLOD; ++lod)
        for (size_t segment = 0; segment < names.size(); ++segment) {
            const std::string name = "lvod" + std::to_string(lod) + "_" + names[segment];
            kq_scn3d_insertobj3d(scene, name.c_str(), pivots[segment].x, pivots[segment].y, pivots[segment].z);
            const int object = scene->nbobj3d - 1;
            for (const datagen_tsolid& shape : shapes)
                if (shape.segment == static_cast<int>(segment) && lod <= shape.coarsest) datagen_mesh_tessellate(scene, object, shape, lod, materials.data());
            // Done once the object has all its shapes, as the normals belong to the finished
            // object; datagen_bodysheet_light reads them.
            kq_obj3d_makenormpts(&scene->obj3d[object]);
        }
    return scene;
}
