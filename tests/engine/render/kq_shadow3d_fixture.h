// Fixture of the shadow tests: a scene builder, and the immediate-mode fixture in the depth-buffer
// form, where the
// recording back end receives every polygon's corners as they were staged (in world space, the
// camera being at the origin with the identity matrix unless a test moves it), the profiler on, and
// four materials loaded into the renderer so that a face's material pointer tells the index it was
// drawn with.
#pragma once

#include <algorithm>
#include <vector>

#include "engine/core/kq_array.h"
#include "engine/render/kq_shadow3d.h"
#include "engine/scene/kq_material3d.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"
#include "tests/engine/render/kq_render_fixture.h"

// A corner's lit colour and channel-0 coordinates.
struct ShadowLit {
    float r = 200, g = 100, b = 50;
    float u = 0, v = 0;
};

// One face as the back end drew it.
struct ShadowFace {
    const void* material;
    int alpha;
    int render;
    std::vector<Drawn> vertex;
};

// A scene built through the scene module's own calls; the fixture holding it makes and frees it
// while the engine heap is there (usescene).
struct ShadowSceneBuilder {
    kq_tscn3d* scene = nullptr;

    kq_tobj3d* obj(int index) { return &scene->obj3d[index]; }

    // A new object with its pivot there; its index.
    int addobject(const char* name, kq_tobj3dpoint pivot = {})
    {
        const int index = scene->nbobj3d;
        auto* o = static_cast<kq_tobj3d*>(kq_array_insertblockdebug(&scene->nbobj3d, reinterpret_cast<void**>(&scene->obj3d),
                                                                    sizeof(kq_tobj3d), index, 1, "test", __LINE__));
        o->parent = -1;
        kq_obj3d_setname(o, name);
        o->posx = pivot.x, o->posy = pivot.y, o->posz = pivot.z;
        return index;
    }

    // Scene materials whose renderer index is `loaded` - 1 - their own index, so that a piece drawn
    // with the scene material's own index shows.
    void addmaterials(int count, int loaded)
    {
        for (int i = 0; i < count; ++i) {
            auto* m = static_cast<kq_tmaterial3d*>(kq_array_insertblockdebug(
                &scene->nbmaterial, reinterpret_cast<void**>(&scene->material), sizeof(kq_tmaterial3d),
                scene->nbmaterial, 1, "test", __LINE__));
            m->handle3dindex = loaded - scene->nbmaterial;
            m->successor = -1;
        }
    }

    // A face of the object over these world corners (the pivot is taken off), lit as given, with
    // its face flags and channel-0 material; the object's sphere is remade.
    void addface(int object, const std::vector<kq_tobj3dpoint>& corners, uint32_t flags = 0, int material = 0,
                 const std::vector<ShadowLit>& lit = {})
    {
        kq_tobj3d* o = obj(object);
        kq_eng3d_resetrenderface();
        for (size_t k = 0; k < corners.size(); ++k) {
            const ShadowLit l = k < lit.size() ? lit[k] : (lit.empty() ? ShadowLit{} : lit.back());
            kq_eng3d_insertrendersimpleface3d(corners[k].x - o->posx, corners[k].y - o->posy, corners[k].z - o->posz,
                                              l.r, l.g, l.b, l.u, l.v);
        }
        kq_scn3d_insertobj3dsimpleface(scene, object, 0, 0, material, 255, 255, 255, 255, KQ_RENDER_GOUR, 0);
        o->face[o->nbface - 1].flags = flags;
        kq_eng3d_resetrenderface();
        kq_obj3d_makesphere(o);
    }

    // The six faces of a box around the centre, each turned outward, lit as given.
    void addbox(int object, kq_tobj3dpoint c, float half, const std::vector<ShadowLit>& lit = {})
    {
        const float h = half;
        auto p = [&](float x, float y, float z) { return kq_tobj3dpoint{c.x + x * h, c.y + y * h, c.z + z * h}; };
        const std::vector<std::vector<kq_tobj3dpoint>> quads = {
            {p(-1, 1, -1), p(-1, 1, 1), p(1, 1, 1), p(1, 1, -1)},     // top (+y)
            {p(-1, -1, -1), p(1, -1, -1), p(1, -1, 1), p(-1, -1, 1)}, // bottom
            {p(1, -1, -1), p(1, 1, -1), p(1, 1, 1), p(1, -1, 1)},     // +x
            {p(-1, -1, -1), p(-1, -1, 1), p(-1, 1, 1), p(-1, 1, -1)}, // -x
            {p(-1, -1, 1), p(1, -1, 1), p(1, 1, 1), p(-1, 1, 1)},     // +z
            {p(-1, -1, -1), p(-1, 1, -1), p(1, 1, -1), p(1, -1, -1)}, // -z
        };
        for (const auto& q : quads) addface(object, q, 0, 0, lit);
    }

    // The object's transformed points and position as a transform without rotation would leave
    // them, its pivot moved by the offset: the caster data of the dst forms.
    void maketransformed(int object, kq_tobj3dpoint offset = {})
    {
        kq_tobj3d* o = obj(object);
        kq_obj3d_makepointer(o, scene);
        o->posdstx = o->posx + offset.x, o->posdsty = o->posy + offset.y, o->posdstz = o->posz + offset.z;
        o->spheredstx = o->spherex, o->spheredsty = o->spherey, o->spheredstz = o->spherez;
        for (int i = 0; i < o->nbpoint; ++i) {
            const kq_tobj3dpoint& p = o->pointsrc[i];
            o->pointdst3d[i] = {p.x + o->posdstx, p.y + o->posdsty, p.z + o->posdstz};
        }
    }
};

class ShadowTest : public RenderTest, public ShadowSceneBuilder {
protected:
    static constexpr int kLoaded = 4;
    kq_tmaterial3d loaded[kLoaded]{};
    kq_teng3dmatrix identity{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
    // Camera looking down the world's -y axis from (0, 200, 0): camera space (x, z, 200 - y).
    kq_teng3dmatrix down{{1, 0, 0, 0, 0, 1, 0, -1, 0}};

    void SetUp() override
    {
        RenderTest::SetUp();
        // The default face budget: a receiver's octree may offer a face more than once.
        setform(Form::DepthBuffer);
        install(KQ_ENG3D_FLAG_HARDWARE);
        kq_eng3d_setclipping(100, 355, 50, 305, 1000);
        use([] {}, [] { *ptr_trenderdirect = kq_trenderdirect{}; });
        kq_profile_enable();
        use(
            [this] {
                scene = kq_scn3d_new();
                ptr_teng3d->loadedmaterial = loaded;
                ptr_teng3d->nbloadedmaterial = kLoaded;
            },
            [this] {
                ptr_teng3d->loadedmaterial = nullptr;
                ptr_teng3d->nbloadedmaterial = 0;
                kq_scn3d_free(scene);
                *ptr_tshadow3d = kq_tshadow3d{};
            });
    }

    void addmaterials(int count) { ShadowSceneBuilder::addmaterials(count, kLoaded); }

    // The faces the back end drew in one frame around what `draw` does.
    template <typename Draw>
    std::vector<ShadowFace> drawn(Draw draw)
    {
        backend->calls.clear();
        kq_eng3d_begin3d();
        draw();
        kq_eng3d_end3d();
        std::vector<ShadowFace> faces;
        for (const KqEng3dCall& call : backend->calls) {
            if (call.verb == "render3dshader")
                faces.push_back({call.pointer, static_cast<int>(call.values[0]), static_cast<int>(call.values[1]), {}});
            if (call.verb != "render3dvertex") continue;
            const std::vector<float>& f = call.values;
            faces.back().vertex.push_back({f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]});
        }
        return faces;
    }

    static int shadowprimitives() { return kq_profile_getelementvalue(KQ_PROFILE_SHADOWPRIMITIVE); }
};
