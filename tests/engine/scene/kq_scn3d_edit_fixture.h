// Scenes built the way the tools build them: objects inserted by name, faces from polygons staged
// through immediate mode; and the hierarchy's invariants as one check.
#pragma once

#include <array>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/kq_render.h"
#include "tests/engine/scene/kq_scn3d_fixture.h"

class KqScn3dEditTest : public KqScn3dTest {
protected:
    // Stages a polygon of these corners (colour r, g, b = x, y, z times 10, channel c's u, v = the
    // corner's x and y plus 100 c) and leaves it in the staging area.
    static void stage(std::initializer_list<KqPoint> corners)
    {
        kq_render_begin(KQ_RENDER_BEGINBOTHSIDES);
        for (const KqPoint& p : corners) {
            kq_render_vertex(p.x, p.y, p.z, p.x * 10, p.y * 10, p.z * 10);
            for (int c = 0; c < KQ_ENG3D_NBCHANNEL; ++c) kq_render_mapchannel(p.x + 100.0f * c, p.y + 100.0f * c);
        }
        kq_render_abort();
    }

    // A one-channel face of these corners on the object, with that material and render mode.
    void addface(int object, int material, int render, std::initializer_list<KqPoint> corners = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}})
    {
        stage(corners);
        kq_scn3d_insertobj3dsimpleface(scene, object, 0, 0, material, 255, 255, 255, 255, render, 0);
    }

    // A new object with one quad face; its index.
    int addquadobject(int material = 0, int render = KQ_RENDER_MAP, float x = 0)
    {
        kq_scn3d_insertobj3d(scene, ("object" + std::to_string(scene->nbobj3d)).c_str(), x, 0, 0);
        const int index = scene->nbobj3d - 1;
        addface(index, material, render);
        return index;
    }

    // The same random scene twice, each built by the step (given its generator, seeded alike)
    // through the fixture's helpers in a scene of its own; the caller frees both.
    template <class Build>
    std::array<kq_tscn3d*, 2> buildtwice(unsigned seed, Build build)
    {
        std::array<kq_tscn3d*, 2> built{};
        for (kq_tscn3d*& target : built) {
            std::mt19937 random(seed);
            kq_tscn3d* own = scene;
            scene = kq_scn3d_new();
            build(random);
            target = scene;
            scene = own;
        }
        return built;
    }

    // Each parent lists its child once, every root is in the root list once, nothing else is
    // listed, and no object is its own ancestor.
    void expecthierarchy(const char* step)
    {
        const int n = scene->nbobj3d;
        std::vector<int> listed(n, 0), rooted(n, 0);
        for (int r = 0; r < scene->nbroot; ++r) {
            ASSERT_TRUE(scene->root[r] >= 0 && scene->root[r] < n) << step;
            ++rooted[scene->root[r]];
        }
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < obj(i)->nbchild; ++c) {
                const int child = obj(i)->child[c];
                ASSERT_TRUE(child >= 0 && child < n) << step;
                EXPECT_EQ(obj(child)->parent, i) << step;
                ++listed[child];
            }
        for (int i = 0; i < n; ++i) {
            const bool root = obj(i)->parent == -1;
            EXPECT_EQ(rooted[i], root ? 1 : 0) << step << ": object " << i;
            EXPECT_EQ(listed[i], root ? 0 : 1) << step << ": object " << i;
            int up = obj(i)->parent, steps = 0;
            while (up != -1 && steps++ <= n) up = obj(up)->parent;
            EXPECT_EQ(up, -1) << step << ": object " << i << " is its own ancestor";
        }
    }
};
