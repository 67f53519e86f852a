/*
 * Builds world geometry as a flat list of faces and finally turns it into an engine scene. Each
 * shape method works out local corners and hands them to face(), which applies the current place
 * and cuts large quads; emit() then stamps each piece with the current object, mode, shade and
 * texture coordinates. Object, piece, place and render mode are state that later shapes read, so
 * they are set before the shape they concern. mirror() copies the faces collected so far and so
 * follows the shapes. scene() gives the pictures away and comes last.
 */
#include "tools/datagen/world/datagen_shapes.h"

#include <algorithm>
#include <cmath>

#include "engine/image/kq_bitmap.h"
#include "engine/render/kq_render.h"
#include "engine/render/kq_rendermode.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"
#include "tools/datagen/gfx/datagen_glyphs.h"

namespace {

constexpr float TURN = 6.2831853f;

datagen_tvec3 unit(datagen_tvec3 v)
{
    const float length = std::sqrt(datagen_dot(v, v));
    // A zero vector is returned as it is, so a face without area gets a zero normal instead of a
    // division by zero.
    return length > 0 ? v * (1.0f / length) : v;
}

// The light the shades are baked with: from above, in front (-z) and from the room's -x side.
const datagen_tvec3 SUN = unit({-0.35f, -1.0f, -0.45f});

// The shade comes from the first three corners alone, so they must not lie on one line. It ranges
// from 158 for a face turned away from the light to 255 for one facing it; a floor looking
// straight up has lit = 0.87 and gets 242.
int bakedshade(const std::vector<datagen_tvec3>& c)
{
    const datagen_tvec3 normal = unit(datagen_cross(c[1] - c[0], c[2] - c[1]));
    const float lit = std::max(0.0f, datagen_dot(normal, SUN));
    return static_cast<int>(std::lround(255.0f * (0.62f + 0.38f * lit)));
}

} // namespace

datagen_tvec3 datagen_tplace::apply(datagen_tvec3 local) const
{
    const float angle = static_cast<float>(yaw) * TURN / 8192.0f, c = std::cos(angle), s = std::sin(angle);
    const datagen_tvec3 scaled = local * scale;
    // The order is scale, turn, move. With yaw 2048, a quarter turn, c is 0 and s is 1, so local
    // +x ends up along -z and local +z along +x.
    return {at.x + scaled.x * c + scaled.z * s, at.y + scaled.y, at.z - scaled.x * s + scaled.z * c};
}

int datagen_tworldmesh::addmaterial(kq_tbitmap* picture, float repeat)
{
    // The returned index is what the shape methods take as `material`. `repeat` must not be zero,
    // since emit() divides by it.
    materials_.push_back({picture, repeat});
    return static_cast<int>(materials_.size()) - 1;
}

int datagen_tworldmesh::material(const std::string& name) const
{
    // Names are read from the pictures themselves, which scene() takes away, so lookups belong
    // before it. Of two equal names the first wins.
    for (size_t i = 0; i < materials_.size(); ++i)
        if (name == kq_bitmap_getname(materials_[i].picture)) return static_cast<int>(i);
    return -1;
}

void datagen_tworldmesh::emit(int material, const std::vector<datagen_tvec3>& world)
{
    datagen_tworldface f;
    f.object = current;
    f.material = material;
    f.render = mode_;
    f.alpha = alpha_;
    f.corners = world;
    f.shade = unshaded_ ? 255 : bakedshade(world);
    // mirror() keeps or drops reflections by this number, so a prop's shapes must share one.
    f.piece = piece_;
    // Planar mapping along the face's dominant axis, one repeat per `repeat` units.
    const datagen_tvec3 n = datagen_cross(world[1] - world[0], world[2] - world[1]);
    const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    // Texels per world unit: a repeat of 128 gives 2, so a point at x = 64 has u = 128. World
    // coordinates are used, not local ones, so the pattern runs on across neighbouring faces and
    // cut cells.
    const float k = 256.0f / materials_[static_cast<size_t>(material)].repeat;
    for (const datagen_tvec3& p : world) {
        const float up = (p.y - uprightbase_) * k;
        // On a tie the face counts as horizontal. An upright sky skips this branch, and its v
        // always follows the height.
        if (ay >= ax && ay >= az && !upright_) f.u.push_back(p.x * k), f.v.push_back(p.z * k);
        else if (ax >= az) f.u.push_back(p.z * k), f.v.push_back(up);
        else f.u.push_back(p.x * k), f.v.push_back(up);
    }
    faces_.push_back(std::move(f));
}

void datagen_tworldmesh::face(int material, const std::vector<datagen_tvec3>& local)
{
    std::vector<datagen_tvec3> world;
    for (const datagen_tvec3& p : local) world.push_back(frame.apply(p));
    // Only quads can be cut into a grid; triangles go through whole, whatever their size.
    if (world.size() != 4 || !cut_) {
        emit(material, world);
        return;
    }
    // Large quads are cut into a grid: the engine clips and lights per corner, so a wall seen
    // from up close keeps its corners near the view.
    auto cells = [](datagen_tvec3 a, datagen_tvec3 b) {
        const datagen_tvec3 d = b - a;
        // An edge of 400 units gives 400 / 160 = 2.5, rounded up to 3 cells; an edge of no length
        // still gives one.
        return std::max(1, static_cast<int>(std::ceil(std::sqrt(datagen_dot(d, d)) / DATAGEN_MAXEDGE)));
    };
    // The longer of two opposite edges decides, so a tapering quad keeps the limit on both.
    const int nu = std::max(cells(world[0], world[1]), cells(world[3], world[2]));
    const int nv = std::max(cells(world[0], world[3]), cells(world[1], world[2]));
    auto at = [&](int i, int j) {
        const float s = static_cast<float>(i) / static_cast<float>(nu), t = static_cast<float>(j) / static_cast<float>(nv);
        // Interpolates along the two opposite edges and then between them. Neighbouring cells
        // compute a shared corner by the same arithmetic, so no crack opens between them, and the
        // corner order keeps the quad's facing.
        const datagen_tvec3 near = world[0] + (world[1] - world[0]) * s, far = world[3] + (world[2] - world[3]) * s;
        return near + (far - near) * t;
    };
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i) emit(material, {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
}

void datagen_tworldmesh::box(int material, datagen_tvec3 c, datagen_tvec3 h, bool inward, const std::string& skip)
{
    struct tside {
        const char* name;
        datagen_tvec3 n, u, v;  // outward normal and the in-plane axes with u x v = n
    };
    static const tside SIDES[6] = {
        {"+x", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {"-x", {-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {"+y", {0, 1, 0}, {0, 0, 1}, {1, 0, 0}},  {"-y", {0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {"+z", {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {"-z", {0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
    };
    auto scaled = [&h](datagen_tvec3 a) { return datagen_tvec3{a.x * h.x, a.y * h.y, a.z * h.z}; };
    for (const tside& s : SIDES) {
        // A plain substring search, so several sides can be named in one string with or without
        // separators.
        if (skip.find(s.name) != std::string::npos) continue;
        const datagen_tvec3 centre = c + scaled(s.n), u = scaled(s.u), v = scaled(s.v);
        // The edges run along u and then v, so their cross product is the outward normal;
        // reversing the list turns the face inward.
        std::vector<datagen_tvec3> quad = {centre - u - v, centre + u - v, centre + u + v, centre - u + v};
        if (inward) std::reverse(quad.begin(), quad.end());
        face(material, quad);
    }
}

void datagen_tworldmesh::lathe(int material, datagen_tvec3 base, const std::vector<float>& heights, const std::vector<float>& radii, int sides,
                               bool inward, float from, float to)
{
    auto at = [&](size_t ring, int side) {
        const float a = TURN * (from + (to - from) * static_cast<float>(side) / static_cast<float>(sides));
        // Angle 0 points along +z and a quarter turn along +x. `heights` and `radii` are read by
        // the same index and must be equally long.
        return base + datagen_tvec3{radii[ring] * std::sin(a), -heights[ring], radii[ring] * std::cos(a)};
    };
    // emit() reads this flag, so it has to be set before the first facet and cleared after the
    // last, or later shapes would lose their shade.
    unshaded_ = inward;
    for (size_t ring = 0; ring + 1 < heights.size(); ++ring)
        for (int side = 0; side < sides; ++side) {
            // Going up and round towards +angle, this order faces the axis.
            std::vector<datagen_tvec3> quad = {at(ring, side), at(ring, side + 1), at(ring + 1, side + 1), at(ring + 1, side)};
            // At a zero radius two corners coincide, and one is dropped to leave a triangle. Kept
            // at the lower ring, the pair would make the first edge zero and leave the face
            // without a normal.
            if (radii[ring] == 0) quad.erase(quad.begin());
            else if (radii[ring + 1] == 0) quad.pop_back();
            if (!inward) std::reverse(quad.begin(), quad.end());
            face(material, quad);
        }
    unshaded_ = false;
}

void datagen_tworldmesh::dome(int material, datagen_tvec3 centre, float radius, int sides, int rings, float from, float to)
{
    const float skirt = 0.1f * radius;
    // The skirt is an extra ring below the horizon with the full radius. For radius 1000 and 2
    // rings the heights are -100, 0, 707 and 1000, and the radii 1000, 1000, 707 and 0.
    std::vector<float> heights = {-skirt}, radii = {radius};
    for (int i = 0; i <= rings; ++i) {
        const float a = 0.25f * TURN * static_cast<float>(i) / static_cast<float>(rings);
        heights.push_back(radius * std::sin(a));
        // The top is set to exactly zero because the cosine of a rounded quarter turn need not be,
        // and lathe() closes the end only on an exact zero.
        radii.push_back(i == rings ? 0.0f : radius * std::cos(a));
    }
    // Far from every view: its facets stay whole. The picture's foot lies a little below the
    // skirt's, clear of the row where the picture repeats.
    cut_ = false, upright_ = true, uprightbase_ = centre.y + skirt + 0.01f * radius;
    lathe(material, centre, heights, radii, sides, true, from, to);
    cut_ = true, upright_ = false, uprightbase_ = 0;
}

void datagen_tworldmesh::torus(int material, datagen_tvec3 centre, float ring, float tube, int sides, int tubesides)
{
    auto at = [&](int i, int j) {
        const float a = TURN * static_cast<float>(i) / static_cast<float>(sides), b = TURN * static_cast<float>(j) / static_cast<float>(tubesides);
        // `ring` reaches to the middle of the tube: with ring 30 and tube 5 the radius runs from
        // 25 inside to 35 outside. The corner order below faces out of the tube.
        const float r = ring + tube * std::cos(b);
        return centre + datagen_tvec3{r * std::sin(a), -tube * std::sin(b), r * std::cos(a)};
    };
    for (int i = 0; i < sides; ++i)
        for (int j = 0; j < tubesides; ++j) face(material, {at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i + 1, j)});
}

void datagen_tworldmesh::mirror(float at, const std::string& suffix, const std::vector<datagen_tplane>& seen)
{
    // Copies wait in two lists, since a piece can be ruled out by its last face and `faces_` must
    // not grow while it is walked.
    std::vector<datagen_tworldface> halves, reflections;
    std::set<int> unseen;  // the pieces whose reflection the half-spaces do not keep whole
    for (datagen_tworldface copy : faces_) {
        for (datagen_tvec3& p : copy.corners) p.x = 2 * at - p.x;
        // Flipping x reverses the winding, so the corners are reversed to keep the face visible
        // from its proper side. The texture coordinates are reversed with them, so each corner
        // keeps its texel.
        std::reverse(copy.corners.begin(), copy.corners.end());
        std::reverse(copy.u.begin(), copy.u.end());
        std::reverse(copy.v.begin(), copy.v.end());
        if (symmetric_.count(copy.object) != 0) {
            halves.push_back(std::move(copy));
            continue;
        }
        copy.object += suffix;
        // One corner outside one plane rules out the whole piece. With no planes every reflection
        // is kept.
        for (const datagen_tplane& plane : seen)
            if (!std::all_of(copy.corners.begin(), copy.corners.end(), [&plane](datagen_tvec3 p) { return plane.keeps(p); })) unseen.insert(copy.piece);
        reflections.push_back(std::move(copy));
    }
    faces_.insert(faces_.end(), halves.begin(), halves.end());
    for (datagen_tworldface& f : reflections)
        if (unseen.count(f.piece) == 0) faces_.push_back(std::move(f));
}

datagen_tplane datagen_plane_through(datagen_tvec3 a, datagen_tvec3 b, datagen_tvec3 c, datagen_tvec3 inside)
{
    datagen_tvec3 normal = unit(datagen_cross(b - a, c - a));
    // The cross product's sign depends on the order of the points, so `inside` settles which side
    // is kept. `inside` should not lie on the plane itself, where either side would pass.
    if (datagen_dot(normal, inside - a) < 0) normal = normal * -1.0f;
    return {normal, datagen_dot(normal, a)};
}

kq_tscn3d* datagen_tworldmesh::scene()
{
    kq_tscn3d* scene = kq_scn3d_new();
    std::vector<int> index;
    for (tmaterial& m : materials_) {
        // Packed as the other pictures are: the levels carry them whole.
        kq_bitmap_crunch(m.picture, DATAGEN_PICTUREPACK);
        index.push_back(kq_scn3d_insertmaterial3d(scene, m.picture, 1));
        // Clearing the pointer marks the picture as handed over, so the destructor does not free
        // it a second time. This also makes scene() a one-time call.
        m.picture = nullptr;
    }
    std::map<std::string, int> objects;
    for (const datagen_tworldface& f : faces_) {
        auto found = objects.find(f.object);
        if (found == objects.end()) {
            kq_scn3d_insertobj3d(scene, f.object.c_str(), 0, 0, 0);
            // The object just inserted is the last one, and that index is remembered for later
            // faces of the same name.
            kq_obj3d_setcollisionid(&scene->obj3d[scene->nbobj3d - 1], DATAGEN_SHADOWRECEIVER);
            found = objects.emplace(f.object, scene->nbobj3d - 1).first;
        }
        // The insert call below takes no corners, so they are given through the render calls
        // first; the grey shade goes in as equal red, green and blue.
        kq_render_begin(KQ_RENDER_BEGINFRONTSIDE);
        const float grey = static_cast<float>(f.shade);
        for (size_t k = 0; k < f.corners.size(); ++k) {
            kq_render_vertex(f.corners[k].x, f.corners[k].y, f.corners[k].z, grey, grey, grey);
            kq_render_mapchannel(f.u[k], f.v[k]);
        }
        kq_render_abort();
        kq_scn3d_insertobj3dsimpleface(scene, found->second, 1, 1, index[static_cast<size_t>(f.material)], f.alpha, 255, 255, 255, f.render, 0);
    }
    return scene;
}

datagen_tworldmesh::~datagen_tworldmesh()
{
    // Frees only pictures that scene() has not taken, as when a build stops early.
    for (tmaterial& m : materials_)
        if (m.picture != nullptr) kq_bitmap_free(m.picture);
}
