// The rooms' geometry: faces collected in world space (y grows downwards), each with its object,
// material, render mode, texture coordinates and a baked shade, built from boxes, extrusions round
// the vertical axis, domes and a torus, placed through a transform of position, yaw and scale.
// A face is seen from the side where the cross product of (b - a) and (c - b) points, as the engine
// culls. The collected faces can be mirrored across a plane x = const (corners reversed, so the
// copy stays the right way out) and are written into a scene at the end.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/render/kq_rendermode.h"
#include "tools/datagen/body/datagen_rig.h"

struct kq_tscn3d;
struct kq_tbitmap;

// The longest edge of a quad the builder emits; longer ones are cut into a grid.
constexpr float DATAGEN_MAXEDGE = 160.0f;
// Every object's collision id: bit 0 is the receiver mask a level gives the characters' shadows,
// so that each face of the room takes them.
constexpr uint32_t DATAGEN_SHADOWRECEIVER = 1;

struct datagen_tworldface {
    std::string object;
    int material = 0;
    int render = KQ_RENDER_GOURMAP;
    int alpha = 255;
    int shade = 255;  // the corners' grey, 255 unshaded
    std::vector<datagen_tvec3> corners;
    std::vector<float> u, v;  // texel units of the 256-pixel scan (256 one repeat)
    int piece = 0;            // the shape or prop the face belongs to
};

// A half-space: the points p with dot(normal, p) >= offset.
struct datagen_tplane {
    datagen_tvec3 normal;
    float offset = 0;
    bool keeps(datagen_tvec3 p) const { return datagen_dot(normal, p) >= offset; }
};
// The plane through a, b and c, facing so that it keeps `inside`.
datagen_tplane datagen_plane_through(datagen_tvec3 a, datagen_tvec3 b, datagen_tvec3 c, datagen_tvec3 inside);

// Where a prop's local frame lies in the room: turned by yaw (engine units, 8192 a turn, the
// same sense as the actors') about the vertical axis, scaled, then moved.
struct datagen_tplace {
    datagen_tvec3 at;
    int yaw = 0;
    float scale = 1;
    datagen_tvec3 apply(datagen_tvec3 local) const;
};

class datagen_tworldmesh {
public:
    // Materials by picture name: the picture belongs to the builder until written; `repeat` is
    // the world size of one texture repeat.
    int addmaterial(kq_tbitmap* picture, float repeat);
    int material(const std::string& name) const;  // -1 when none

    // The object the next faces join, and the transform of the next shapes. A symmetric object is
    // built on the near side of the mirror and made whole by its mirror image (a room's shell, the
    // sky): the world goes on behind the glass as it is in front.
    void object(const std::string& name, bool symmetric = false)
    {
        current = name;
        if (symmetric) symmetric_.insert(name);
    }
    // The next faces make a new piece: a shape, or a prop's shapes together.
    void piece() { ++piece_; }
    void place(const datagen_tplace& p) { frame = p; }
    const datagen_tplace& placed() const { return frame; }
    void render(int mode, int alpha = 255)
    {
        mode_ = mode;
        alpha_ = alpha;
    }

    // A quad or triangle of local corners, seen from its front; planar-mapped along its dominant
    // axis; a large quad becomes a grid of smaller ones.
    void face(int material, const std::vector<datagen_tvec3>& local);
    // A box round a local centre with half sizes; `inward` turns its faces in (a room's shell);
    // `skip` names sides left open: any of "+x", "-x", "+y", "-y", "+z", "-z".
    void box(int material, datagen_tvec3 centre, datagen_tvec3 half, bool inward = false, const std::string& skip = "");
    // A solid of revolution round the vertical through `base`: rings at heights (up is -y) with
    // radii, `sides` facets; a zero radius closes an end; `inward` for a backdrop seen from inside.
    void lathe(int material, datagen_tvec3 base, const std::vector<float>& heights, const std::vector<float>& radii, int sides,
               bool inward = false, float from = 0, float to = 1);
    // A dome (quarter-turns `from`..`to` of longitude, as a share of the whole) of the sphere round
    // `centre`, seen from inside: above the horizon, and a skirt below it that closes the sky down to
    // the far edge of the ground and the sea.
    void dome(int material, datagen_tvec3 centre, float radius, int sides, int rings, float from, float to);
    // A ring tube round the vertical: a lifebuoy lying on its side is turned by the place's yaw.
    void torus(int material, datagen_tvec3 centre, float ring, float tube, int sides, int tubesides);

    // Copies every face across the plane x = at: a symmetric object's into itself, any other's into
    // its `suffix`-named reflection, a piece at a time and only the pieces whose reflection the
    // half-spaces `seen` keep whole (a reflection cut short would show its cut).
    void mirror(float at, const std::string& suffix, const std::vector<datagen_tplane>& seen = {});
    const std::vector<datagen_tworldface>& faces() const { return faces_; }

    // A scene of the faces, one object per name, the materials in insertion order; the builder's
    // pictures go to the scene, packed.
    kq_tscn3d* scene();
    ~datagen_tworldmesh();

private:
    struct tmaterial {
        kq_tbitmap* picture;
        float repeat;
    };
    std::vector<tmaterial> materials_;
    std::vector<datagen_tworldface> faces_;
    std::string current = "room";
    std::set<std::string> symmetric_;
    int piece_ = 0;
    datagen_tplace frame;
    // Opaque, textured and lit unless a shape asks otherwise: a face left in the null mode would
    // be drawn by the graphics unit with whatever state the polygon before it left.
    int mode_ = KQ_RENDER_GOURMAP, alpha_ = 255;
    bool cut_ = true;
    // Skies and backdrops seen from inside keep their picture's own light: a baked shade would
    // band their facets.
    bool unshaded_ = false;
    // A sky's picture stands upright on every facet, its rows following the height from its base
    // up: mapped from above, the facets that faced down more than sideways showed another part of
    // its gradient.
    bool upright_ = false;
    float uprightbase_ = 0;
    void emit(int material, const std::vector<datagen_tvec3>& world);
};
