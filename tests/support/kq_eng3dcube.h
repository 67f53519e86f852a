// The cube of the golden 3D frames: side 48, faces wound outward, lit from the upper left front.
#pragma once

#include <algorithm>
#include <vector>

#include "tests/support/kq_eng3dobject.h"

// Corners of a cube of side 48, and its faces wound to face outward.
inline const std::vector<kq_tobj3dpoint> kCube = {{-24, -24, -24}, {24, -24, -24}, {24, 24, -24},
                                                  {-24, 24, -24},  {-24, -24, 24}, {24, -24, 24},
                                                  {24, 24, 24},    {-24, 24, 24}};
inline const std::vector<std::vector<int>> kCubeFaces = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                                         {2, 3, 7, 6}, {0, 4, 7, 3}, {1, 2, 6, 5}};

// Each face lit by a light from the upper left front: its corners' lit colour falls with the
// angle between the turned face normal and the light.
inline void kq_eng3d_lightcube(KqEng3dObject& cube, const kq_teng3dmatrix& turn)
{
    const float light[3] = {-0.48f, -0.64f, -0.6f};
    for (size_t f = 0; f < kCubeFaces.size(); ++f) {
        const kq_tobj3dpoint& a = kCube[kCubeFaces[f][0]];
        const kq_tobj3dpoint& c = kCube[kCubeFaces[f][2]];
        const float centre[3] = {(a.x + c.x) / 48, (a.y + c.y) / 48, (a.z + c.z) / 48};
        float lit = 0;
        for (int row = 0; row < 3; ++row) {
            const float* m = turn.m + 3 * row;
            lit += (m[0] * centre[0] + m[1] * centre[1] + m[2] * centre[2]) * light[row];
        }
        const uint8_t level = static_cast<uint8_t>(70 + 185 * std::max(lit, 0.0f));
        kq_tobj3dface& face = cube.faces[f];
        for (int k = 0; k < face.nbpointface; ++k) {
            uint8_t* colour = cube.corners[face.firstpointface + k].colordst;
            colour[1] = level;
            colour[2] = level;
            colour[3] = static_cast<uint8_t>(level * 3 / 4);
        }
    }
}

// The cube turned to show three faces, 80 deep, every face in one render mode with colour 255 and
// texture coordinates over one repeat, lit as above.
inline void kq_eng3d_makelitcube(KqEng3dObject& cube, int render)
{
    kq_teng3dmatrix turn;
    kq_eng3d_angletomatrixxzy(&turn, 700, 900, 0);
    cube.setpoints(kCube, &turn, 80);
    const std::vector<std::pair<float, float>> uv = {{0, 0}, {256, 0}, {256, 256}, {0, 256}};
    for (const std::vector<int>& corners : kCubeFaces) {
        kq_tobj3dface& face = cube.addface(corners, render, 1, uv);
        face.sortdepth = 80;
        for (int c = 0; c < 4; ++c) face.color[0][c] = 255;
    }
    kq_eng3d_lightcube(cube, turn);
}
