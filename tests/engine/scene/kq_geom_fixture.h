// The geometry tests' fixture: a scene of objects whose points, faces and corners are set here
// field by field (faces of any corner count), the geometries built from it freed at the end, and
// helpers that read a vertex list back as point indices and flags.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/kq_xarray.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/scene/kq_geom.h"
#include "engine/scene/kq_material3d.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"
#include "tests/support/kq_test_fixture.h"

// A face of the plan: its corners (point indices) and, per channel, render mode, material and
// colour (alpha, red, green, blue).
struct GeomFace {
    std::vector<int> corners;
    int render = 2;
    int material = 0;
    std::array<uint8_t, 4> color = {255, 200, 100, 50};
    int channels = 1;
};

// A triangle by point indices, turned so that its smallest index comes first.
using GeomTriangle = std::array<int, 3>;

inline GeomTriangle geom_canonical(int a, int b, int c)
{
    if (b < a && b < c) return {b, c, a};
    if (c < a && c < b) return {c, a, b};
    return {a, b, c};
}

// A scene of two materials and the objects added to it, and the geometries built from it.
class KqGeomScene {
protected:
    KqGeomScene()
    {
        std::strcpy(scene_.name, "scene");
        scene_.nbmaterial = 2;
        scene_.material = materials_;
        // The scene's objects lie in one array that never moves.
        objects_.reserve(16);
    }

    // Frees the geometries built, while the engine heap is still there.
    void freegeometries()
    {
        for (kq_tgeom* geometry : geometries_) kq_geom_free(geometry);
        geometries_.clear();
    }

    // Appends an object of these points and faces. A corner's baked colour is (255, 128, 64, 32)
    // and its texture coordinates in channel c are 16 x, 16 y plus 1000 c, so that corners on one
    // point match.
    kq_tobj3d& addobject(const std::vector<kq_tobj3dpoint>& points, const std::vector<GeomFace>& faces,
                         uint32_t flags = KQ_OBJ3D_STATICGEOM, kq_tobj3dpoint pivot = {0, 0, 0})
    {
        std::vector<kq_tobj3dpoint>& ownpoints = points_.emplace_back(points);
        std::vector<kq_tobj3dface>& ownfaces = faces_.emplace_back();
        std::vector<kq_tobj3dpointface>& corners = corners_.emplace_back();
        for (const GeomFace& plan : faces) {
            kq_tobj3dface face{};
            face.nbpointface = static_cast<uint16_t>(plan.corners.size());
            face.nbchannel = static_cast<uint8_t>(plan.channels);
            face.firstpointface = static_cast<int32_t>(corners.size());
            for (int c = 0; c < KQ_OBJ3D_NBCHANNEL; ++c) {
                face.render[c] = static_cast<uint8_t>(plan.render);
                face.material[c] = plan.material;
                std::copy(plan.color.begin(), plan.color.end(), face.color[c]);
            }
            ownfaces.push_back(face);
            for (int point : plan.corners) {
                kq_tobj3dpointface corner{};
                corner.point = static_cast<uint32_t>(point);
                const uint8_t baked[4] = {255, 128, 64, 32};
                std::memcpy(corner.color, baked, 4);
                for (int c = 0; c < KQ_OBJ3D_NBCHANNEL; ++c) {
                    corner.u[c] = 16 * points[point].x + 1000.0f * c;
                    corner.v[c] = 16 * points[point].y + 1000.0f * c;
                }
                corners.push_back(corner);
            }
        }
        kq_tobj3d& object = objects_.emplace_back();
        object.parent = -1;
        object.flags = flags;
        object.posx = pivot.x;
        object.posy = pivot.y;
        object.posz = pivot.z;
        object.nbpoint = static_cast<int32_t>(ownpoints.size());
        object.pointsrc = ownpoints.data();
        object.nbface = static_cast<int32_t>(ownfaces.size());
        object.face = ownfaces.data();
        object.nbpointface = static_cast<int32_t>(corners.size());
        object.pointface = corners.data();
        scene_.nbobj3d = static_cast<int32_t>(objects_.size());
        scene_.obj3d = objects_.data();
        return object;
    }

    static std::vector<kq_tobj3dpoint> pentagon() { return {{0, 0, 0}, {4, 0, 0}, {5, 3, 0}, {2, 5, 0}, {-1, 3, 0}}; }

    // The geometry of the scene in that mode, freed by the fixture.
    kq_tgeom* build(int mode)
    {
        kq_tgeom* geometry = kq_geom_new(&scene_, mode);
        if (geometry) geometries_.push_back(geometry);
        return geometry;
    }

    static kq_tgeomfacelist* facelist(kq_tgeom* geometry, int mesh, int index)
    {
        return kq_geom_meshgetindexedfacelist(kq_geom_getindexedmesh(geometry, mesh), index);
    }

    static std::vector<int> points(const kq_txarray* list)
    {
        std::vector<int> indices;
        for (int i = 0; i < kq_xarray_getnbcell(list); ++i) indices.push_back(vertex(list, i)->pointindex);
        return indices;
    }

    static std::vector<int> flags(const kq_txarray* list)
    {
        std::vector<int> values;
        for (int i = 0; i < kq_xarray_getnbcell(list); ++i) values.push_back(vertex(list, i)->flag);
        return values;
    }

    // The triangles every list of the mesh draws, with the turn the display unit gives them: a fan's
    // from its centre, and every other one of a strip turned round.
    static std::vector<GeomTriangle> drawn(const kq_tgeommesh* mesh)
    {
        std::vector<GeomTriangle> triangles;
        for (int f = 0; f < kq_geom_meshgetnbfacelist(mesh); ++f) {
            const kq_tgeomfacelist* list = kq_geom_meshgetindexedfacelist(mesh, f);
            const std::vector<int> t = points(list->triangle);
            for (size_t i = 0; i + 2 < t.size(); i += 3) triangles.push_back(geom_canonical(t[i], t[i + 1], t[i + 2]));
            for (const auto& [vertices, fan] : {std::pair{list->fan, true}, std::pair{list->strip, false}}) {
                const std::vector<int> p = points(vertices);
                const std::vector<int> starts = flags(vertices);
                for (size_t first = 0; first < p.size();) {
                    size_t end = first + 1;
                    while (end < p.size() && starts[end] != 0) ++end;
                    for (size_t k = first; k + 2 < end; ++k) {
                        if (fan) triangles.push_back(geom_canonical(p[first], p[k + 1], p[k + 2]));
                        else if ((k - first) % 2) triangles.push_back(geom_canonical(p[k + 1], p[k], p[k + 2]));
                        else triangles.push_back(geom_canonical(p[k], p[k + 1], p[k + 2]));
                    }
                    first = end;
                }
            }
        }
        std::sort(triangles.begin(), triangles.end());
        return triangles;
    }

    // The fan triangles of the faces, once per channel.
    static std::vector<GeomTriangle> faceted(const std::vector<GeomFace>& faces)
    {
        std::vector<GeomTriangle> triangles;
        for (const GeomFace& face : faces)
            for (int c = 0; c < face.channels; ++c)
                for (size_t k = 2; k < face.corners.size(); ++k)
                    triangles.push_back(geom_canonical(face.corners[0], face.corners[k - 1], face.corners[k]));
        std::sort(triangles.begin(), triangles.end());
        return triangles;
    }

    static const kq_tgeomvertex* vertex(const kq_txarray* list, int index)
    {
        return static_cast<const kq_tgeomvertex*>(kq_xarray_getcell(list, index, 0));
    }

    kq_tmaterial3d materials_[2] = {};
    kq_tscn3d scene_{};
    std::vector<kq_tobj3d> objects_;

private:
    std::deque<std::vector<kq_tobj3dpoint>> points_;
    std::deque<std::vector<kq_tobj3dface>> faces_;
    std::deque<std::vector<kq_tobj3dpointface>> corners_;
    std::vector<kq_tgeom*> geometries_;
};

class KqGeomTest : public KqModuleTest, protected KqGeomScene {
protected:
    void SetUp() override { usedriver(0x4000000); }

    void TearDown() override
    {
        freegeometries();
        *ptr_teng3d = kq_teng3d{};
        KqModuleTest::TearDown();
    }
};
