// A scene object made in a test: points given in camera space and projected by the engine's own
// batch transform (the engine must be installed with its window set), faces over them, and a scene
// holding its materials. Corner k of a face has the lit colour (64, 128, 192) and, in channel c,
// the coordinates u = 16 k + c, v = 8 k + c unless the face is given its own.
#pragma once

#include <algorithm>
#include <iterator>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/eng3d/kq_eng3d.h"
#include "engine/scene/kq_material3d.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"

struct KqEng3dObject {
    std::vector<kq_tmaterial3d> materials;
    kq_tscn3d scene{};
    kq_tobj3d object{};
    std::vector<kq_tobj3dpoint> camera, screen;
    std::vector<kq_tobj3dpointface> corners;
    std::vector<kq_tobj3dface> faces;

    explicit KqEng3dObject(int nbmaterial = 2) : materials(nbmaterial) {}
    KqEng3dObject(const KqEng3dObject&) = delete;
    KqEng3dObject& operator=(const KqEng3dObject&) = delete;

    // The points turned by the matrix (none: as they are), then moved by (0, 0, depth).
    void setpoints(std::vector<kq_tobj3dpoint> points, const kq_teng3dmatrix* turn = nullptr, float depth = 0)
    {
        camera.assign(points.size(), {});
        screen.assign(points.size(), {});
        kq_teng3dmatrix identity;
        kq_eng3d_matrixsetidentity(&identity);
        kq_tdrivertransform t{points.data(),
                              camera.data(),
                              screen.data(),
                              turn ? turn : &identity,
                              static_cast<int32_t>(points.size()),
                              0,
                              0,
                              depth,
                              ptr_teng3d->centerx,
                              ptr_teng3d->centery,
                              1,
                              ptr_teng3d->projection,
                              1};
        kq_eng3d_rotatepts2d(&t);
        link();
    }

    // A face over the points, in one render mode on every channel, colour (200, 128, 128, 128),
    // material c on channel c, at sort depth 2.
    kq_tobj3dface& addface(const std::vector<int>& points, int render, int nbchannel = 1,
                           const std::vector<std::pair<float, float>>& uv = {})
    {
        kq_tobj3dface face{};
        face.nbpointface = static_cast<uint16_t>(points.size());
        face.nbchannel = static_cast<uint8_t>(nbchannel);
        face.sortdepth = 2;
        face.firstpointface = static_cast<int32_t>(corners.size());
        for (int c = 0; c < KQ_OBJ3D_NBCHANNEL; ++c) {
            face.render[c] = static_cast<uint8_t>(render);
            const uint8_t color[4] = {200, 128, 128, 128};
            std::copy(std::begin(color), std::end(color), face.color[c]);
            face.material[c] = c;
        }
        for (size_t k = 0; k < points.size(); ++k) {
            kq_tobj3dpointface corner{};
            corner.point = static_cast<uint32_t>(points[k]);
            const uint8_t lit[4] = {255, 64, 128, 192};
            std::copy(std::begin(lit), std::end(lit), corner.colordst);
            for (int c = 0; c < KQ_OBJ3D_NBCHANNEL; ++c) {
                corner.u[c] = static_cast<float>(16 * k + c);
                corner.v[c] = static_cast<float>(8 * k + c);
            }
            if (k < uv.size()) std::tie(corner.u[0], corner.v[0]) = uv[k];
            corners.push_back(corner);
        }
        faces.push_back(face);
        link();
        return faces.back();
    }

    // The arrays may have moved: the object and the scene point at them again.
    void link()
    {
        scene.nbmaterial = static_cast<int32_t>(materials.size());
        scene.material = materials.data();
        object.scene = &scene;
        object.nbpoint = object.nbpointdst = static_cast<int32_t>(camera.size());
        object.pointdst3d = camera.data();
        object.pointdst2d = screen.data();
        object.nbpointface = static_cast<int32_t>(corners.size());
        object.pointface = corners.data();
        object.nbface = static_cast<int32_t>(faces.size());
        object.face = faces.data();
    }
};
