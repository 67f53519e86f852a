// The bodies' meshes: each segment one or more tapered superellipsoids in the segment's own frame
// (points relative to its pivot), overlapping their neighbours instead of being welded to them;
// points are shared only inside one shape. Faces are wound as the engine culls (the cross product
// of (b - a) and (c - b) points out of the body) and carry outward vertex normals. Every shape
// maps its surface onto a rectangle of its part's texture: u runs round it (0.5 at the front for
// the body's own shapes), v from its proximal or upper end (0) to the other (1).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "tools/datagen/body/datagen_rig.h"

struct kq_tscn3d;
struct kq_tbitmap;

// The materials of a body, in the scene's material order; the dumbbell has its own two.
enum datagen_tpart : int { DATAGEN_SKIN, DATAGEN_CLOTHES, DATAGEN_HAIR, DATAGEN_SHOES };
enum datagen_tbellpart : int { DATAGEN_BAR, DATAGEN_PLATE };

constexpr int DATAGEN_NBLOD = 3;

struct datagen_tuvrect {
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

// Where the texture regions lie (fractions of the picture). The skin picture holds the face above
// plain skin; the clothes picture one region per garment piece above a plain strip.
namespace datagen_uv {
constexpr datagen_tuvrect FACE{0, 0, 1, 0.5f}, SKINPLAIN{0, 0.5f, 1, 1};
constexpr datagen_tuvrect CHEST{0, 0, 0.5f, 0.5f}, SPINE{0.5f, 0, 1, 0.25f}, HIPS{0.5f, 0.25f, 1, 0.5f};
constexpr datagen_tuvrect THIGH{0, 0.5f, 0.5f, 0.75f}, SLEEVE{0.5f, 0.5f, 1, 0.75f}, CLOTHESPLAIN{0, 0.75f, 1, 1};
constexpr datagen_tuvrect WHOLE{0, 0, 1, 1};
} // namespace datagen_uv

// Which part of the head the hair covers: faces of the cap above the hairline stay. The hairline
// lies at v = fringe at the front, side over the ears and back behind the head.
struct datagen_thairstyle {
    std::string name;
    float fringe, side, back;
    float volume;        // the cap's size over the skull's
    bool ponytail, bun;
};
// "ponytail", "bob", "bun", "short", "crop", "curls"; null for another name.
const datagen_thairstyle* datagen_mesh_hairstyle(const std::string& name);

// What a body wears: the share of the upper arm the sleeves cover and of the thigh the legs of the
// shorts cover (0 to 1).
struct datagen_tgarment {
    float sleeve = 0, legs = 0.5f;
};

struct datagen_tsolid {
    int segment = 0;
    int part = DATAGEN_SKIN;
    datagen_tuvrect uv;
    int lowerpart = -1;        // faces from v = lowerfrom on take this part's plain region
    float lowerfrom = 1;
    datagen_tvec3 origin;      // relative to the segment's pivot
    datagen_tvec3 axis, side, depth;  // unit; v runs along axis, u starts at +depth towards +side
    float s0 = 0, s1 = 1;      // extent along the axis
    float r1[2] = {1, 1}, r2[2] = {1, 1};  // half extents along side and depth, at s0 and s1
    float c1[2] = {0, 0}, c2[2] = {0, 0};  // the cross-section's centre along side and depth
    float roundness = 1;       // the ends' exponent: 1 an ellipsoid, smaller flatter ends
    float squareness = 1;      // the cross-section's exponent
    int slices = 8, rings = 6; // at level of detail 0
    const datagen_thairstyle* hair = nullptr;  // a hair cap: only the faces above the hairline
    int coarsest = DATAGEN_NBLOD - 1;          // the coarsest level of detail that has the shape
};

// The shapes of a body on the rig, with the hair style and the garment's cuts.
std::vector<datagen_tsolid> datagen_mesh_bodysolids(const datagen_trig& rig, const datagen_thairstyle& hair, const datagen_tgarment& garment);
// The dumbbell: a 25-unit bar along z with a plate near each end, its grip (the bar's middle) at
// the origin.
std::vector<datagen_tsolid> datagen_mesh_dumbbellsolids();
constexpr float DATAGEN_BARLENGTH = 25.0f;

// Appends the shape's faces and points to object `object` of the scene at a level of detail, with
// the scene's material `materials[part]`.
void datagen_mesh_tessellate(kq_tscn3d* scene, int object, const datagen_tsolid& shape, int lod, const int* materials);

// One scene holding the three levels of detail: objects "lvod<l>_" + name at the pivots, the
// shapes of segment s in object s, the pictures (by part, owned by the scene from here) as its
// materials in part order.
kq_tscn3d* datagen_mesh_scene(const std::vector<std::string>& names, const std::vector<datagen_tvec3>& pivots,
                              const std::vector<datagen_tsolid>& shapes, const std::vector<kq_tbitmap*>& pictures);
