// Fixture of the immediate-mode tests: the 3D engine on the recording back end in one of its three
// vertex forms, a 256 x 256 clip window at (100, 50) with the far limit at 1000 (a virtual-screen
// unit is a pixel), and helpers that stage a polygon and read back the faces drawn.
#pragma once

#include <initializer_list>
#include <vector>

#include "engine/core/kq_memarray.h"
#include "engine/render/kq_render.h"
#include "tests/engine/eng3d/kq_eng3d_fixture.h"

// A staged corner: position, colour and one texture coordinate pair.
struct Corner {
    float x, y, z;
    float r = 64, g = 128, b = 192;
    float u = 16, v = 32;
};

constexpr float kLeft = 100, kRight = 356, kTop = 50, kBottom = 306, kFar = 1000;

class RenderTest : public Eng3dTest {
protected:
    void installform(Form form)
    {
        setform(form);
        install(0x20, 90);
        kq_eng3d_setclipping(100, 355, 50, 305, 1000);
        backend->calls.clear();
        use([] {}, [] { *ptr_trenderdirect = kq_trenderdirect{}; });
    }

    static void stage(int mode, std::initializer_list<Corner> corners) { stage(mode, std::vector<Corner>(corners)); }

    static void stage(int mode, const std::vector<Corner>& corners)
    {
        kq_render_begin(mode);
        for (const Corner& c : corners) {
            kq_render_vertex(c.x, c.y, c.z, c.r, c.g, c.b);
            kq_render_mapchannel(c.u, c.v);
        }
    }

    // Closes the staged polygon in a frame of its own, with only `freevertices` cells of the vertex
    // pool free when that is given; the faces the back end drew, each as its vertices (channel
    // 0's only), and the vertex cells that the close took and kept.
    std::vector<std::vector<Drawn>> draw(int freevertices = -1, int* taken = nullptr)
    {
        backend->calls.clear();
        kq_eng3d_begin3d();
        kq_tmemarray* pool = ptr_teng3d->vertexpool;
        std::vector<void*> held;
        while (freevertices >= 0 && kq_memarray_getnbfreecell(pool) > freevertices)
            held.push_back(kq_memarray_alloc(pool));
        const int used = kq_memarray_getnbusedcell(pool);
        kq_render_end();
        if (taken) *taken = kq_memarray_getnbusedcell(pool) - used;
        for (void* cell : held) kq_memarray_dealloc(pool, cell);
        kq_eng3d_end3d();
        return faces();
    }

    // The faces that what `stages` closes draws, in a frame of its own.
    template <typename Stages>
    std::vector<std::vector<Drawn>> drawframe(Stages stages)
    {
        backend->calls.clear();
        kq_eng3d_begin3d();
        stages();
        kq_eng3d_end3d();
        return faces();
    }
};
