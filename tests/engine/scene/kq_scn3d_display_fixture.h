// The display tests' fixture: a scene on an installed engine over the recording back end, with a
// 256 x 256 window and far limit 1000, the camera at the origin looking down negative z. The
// driver keeps the screen mode's buffer until it stops, so the scene fixture's count of heap
// blocks cannot apply here.
#pragma once

#include <algorithm>
#include <array>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/kq_sys.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_profile.h"
#include "engine/render/kq_render.h"
#include "engine/render/kq_rendermode.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"
#include "tests/support/kq_eng3drecorder.h"
#include "tests/support/kq_test_fixture.h"

// The ways the engine hands faces to its back end, by the capabilities the back end answers.
struct KqEng3dForm {
    const char* name;
    int depthbuffer, cameraspace;  // capabilities 2 and 3
};
inline constexpr KqEng3dForm kScreenForm{"screen", 0, 0}, kCameraSpaceForm{"camera space", 0, 1},
    kDepthBufferForm{"depth buffer", 1, 1};

using KqSeenFace = std::vector<kq_tobj3dpoint>;
using KqColour = std::array<int, 3>;

// The point of the scene the camera at the origin, looking down negative z, sees at window
// position (x, y) and camera depth z.
inline kq_tobj3dpoint kq_scn3d_seenat(kq_tobj3dpoint screen)
{
    const kq_teng3d& e = *ptr_teng3d;
    const float k = screen.z * e.projection;
    return {-(screen.x - e.centerx) * k, (screen.y - e.centery) * k, -screen.z};
}

// A new object of flat single-sided faces, each given by its corners' window positions and camera
// depths, face f of colour `colours[f]` (without: (f + 1, 2, 3)), all of that alpha and render mode;
// its sphere round them.
inline kq_tobj3d* kq_scn3d_addseen(kq_tscn3d* scene, const std::vector<KqSeenFace>& faces, const char* name,
                                   const std::vector<KqColour>& colours = {}, int alpha = 255,
                                   int render = KQ_RENDER_FLAT)
{
    kq_scn3d_insertobj3d(scene, name, 0, 0, 0);
    const int index = scene->nbobj3d - 1;
    for (size_t f = 0; f < faces.size(); ++f) {
        kq_render_begin(KQ_RENDER_BEGINBOTHSIDES);
        for (const kq_tobj3dpoint& corner : faces[f]) {
            const kq_tobj3dpoint p = kq_scn3d_seenat(corner);
            kq_render_vertex(p.x, p.y, p.z, 255, 255, 255);
        }
        kq_render_abort();
        const KqColour colour = f < colours.size() ? colours[f] : KqColour{static_cast<int>(f) + 1, 2, 3};
        kq_scn3d_insertobj3dsimpleface(scene, index, 0, 0, 0, alpha, colour[0], colour[1], colour[2], render, 0);
    }
    kq_tobj3d* o = kq_scn3d_getindexedobj3d(scene, index);
    kq_obj3d_makesphere(o);
    return o;
}

// Five objects in a 64 x 64 window, one of each kind the display tells apart: "inside" (a quad and
// a triangle), "edge" (a quad across the right edge and one beyond it, both turned a little, since
// the octree build keeps the face of a flat box in every one of its equal octants), "near" (a floor
// from before the near plane into the distance), "hidden" and "static" (static hardware geometry); every object with an
// octree.
inline void kq_scn3d_addfivekinds(kq_tscn3d* scene)
{
    kq_scn3d_addseen(scene,
                     {{{6, 6, 30}, {6, 26, 30}, {26, 26, 30}, {26, 6, 30}}, {{8, 30, 30}, {8, 50, 30}, {28, 30, 30}}},
                     "inside", {{220, 40, 40}, {230, 150, 30}});
    kq_scn3d_addseen(scene,
                     {{{44, 8, 40}, {44, 24, 40}, {80, 24, 48}, {80, 8, 48}}, {{84, 8, 50}, {84, 24, 50}, {90, 24, 52}, {90, 8, 52}}},
                     "edge", {{40, 200, 80}, {250, 250, 250}});
    // A floor below the camera, from depth 0.5 to 60, given by its corners in the camera's space.
    auto floor = [](float x, float depth) {
        const kq_teng3d& e = *ptr_teng3d;
        const float k = depth * e.projection;
        return kq_tobj3dpoint{e.centerx + x / k, e.centery + 28.0f / k, depth};
    };
    kq_scn3d_addseen(scene, {{floor(9, 60), floor(9, 0.5f), floor(60, 0.5f), floor(60, 60)}}, "near", {{60, 90, 230}});
    kq_scn3d_addseen(scene, {{{30, 6, 20}, {30, 20, 20}, {40, 20, 20}, {40, 6, 20}}}, "hidden", {{160, 40, 200}})->flags |=
        KQ_OBJ3D_HIDDEN;
    kq_scn3d_addseen(scene, {{{6, 46, 25}, {6, 60, 25}, {20, 60, 25}, {20, 46, 25}}}, "static", {{240, 230, 60}})->flags |=
        KQ_OBJ3D_STATICGEOM;
    kq_scn3d_insertoctree(scene);
}

// What the polygon of the back-end calls starting at calls[at] (shader, begin, its vertices, end)
// is: the face of the scene whose flat colour it carries, "<object> <face>", then "whole" when its
// vertices are that face's corners in order, "cut" when the clipper made it, then "camera" or
// "screen" as its coordinates (the largest z a depth, or an inverse depth). Empty when the calls
// there are not a polygon; `next` is the call after it.
inline std::string kq_scn3d_drawnpolygon(const kq_tscn3d* scene, const std::vector<KqEng3dCall>& calls, size_t at,
                                         size_t* next)
{
    if (at + 2 >= calls.size() || calls[at].verb != "render3dshader" || calls[at + 1].verb != "render3dbegin") return "";
    const auto n = static_cast<size_t>(calls[at + 1].values[0]);
    const size_t first = at + 2;
    if (first + n >= calls.size() || calls[first + n].verb != "render3dend") return "";
    *next = first + n + 1;
    const std::vector<float>& colour = calls[first].values;
    for (int i = 0; i < scene->nbobj3d; ++i) {
        const kq_tobj3d& o = scene->obj3d[i];
        for (int f = 0; f < o.nbface; ++f) {
            const kq_tobj3dface& face = o.face[f];
            if (face.color[0][KQ_ENG3D_RED] != colour[3] || face.color[0][KQ_ENG3D_GREEN] != colour[4] ||
                face.color[0][KQ_ENG3D_BLUE] != colour[5])
                continue;
            bool whole = n == face.nbpointface;
            float depth = 0;
            for (size_t k = 0; k < n; ++k) {
                const std::vector<float>& v = calls[first + k].values;
                depth = std::max(depth, v[2]);
                if (!whole) continue;
                const uint32_t point = o.pointface[face.firstpointface + static_cast<int>(k)].point;
                const kq_tobj3dpoint &c = o.pointdst3d[point], &s = o.pointdst2d[point];
                whole = (c.x == v[0] && c.y == v[1] && c.z == v[2]) || (s.x == v[0] && s.y == v[1] && 1.0f / s.z == v[2]);
            }
            return std::string(o.name) + " " + std::to_string(f) + (whole ? " whole" : " cut") +
                   (depth > 1.0f ? " camera" : " screen");
        }
    }
    return "";
}

// The back-end calls with each polygon told as kq_scn3d_drawnpolygon tells it.
inline std::vector<std::string> kq_scn3d_callsequence(const kq_tscn3d* scene, const std::vector<KqEng3dCall>& calls)
{
    std::vector<std::string> sequence;
    for (size_t i = 0; i < calls.size();) {
        size_t next = i + 1;
        const std::string polygon = kq_scn3d_drawnpolygon(scene, calls, i, &next);
        sequence.push_back(polygon.empty() ? calls[i].verb : polygon);
        i = next;
    }
    return sequence;
}

class Scn3dDisplay : public KqModuleTest {
protected:
    kq_tscn3d* scene = nullptr;
    std::optional<KqEng3dRecorder> backend;

    void SetUp() override
    {
        usedriver(0x800000);
        use(kq_profile_install, kq_profile_uninstall);
        kq_sys_setdebugmode(0);
        kq_screen_setmode(640, 480, 16, -1, "");
        use([this] { backend.emplace(); }, [this] { backend.reset(); });
        backend->capability[2] = kScreenForm.depthbuffer;
        backend->capability[3] = kScreenForm.cameraspace;
        use([] { installengine(KQ_ENG3D_FLAG_HARDWARE); },
            [] {
                if (ptr_teng3d->installed) kq_eng3d_uninstall();
                *ptr_teng3d = kq_teng3d{};
            });
        use([this] { scene = kq_scn3d_new(); }, [this] { kq_scn3d_free(scene); });
        kq_scn3d_setcamera(scene, 0, 0, 0, 0, 0, 0);
    }

    static void installengine(uint32_t flags)
    {
        kq_eng3d_install(flags, 4096);
        kq_eng3d_setclipping(0, 255, 0, 255, 1000);
    }

    // The engine installed again over a back end answering for `form`, asking for `flags`.
    void useform(const KqEng3dForm& form, uint32_t flags = KQ_ENG3D_FLAG_HARDWARE)
    {
        kq_eng3d_uninstall();
        backend->capability[2] = form.depthbuffer;
        backend->capability[3] = form.cameraspace;
        installengine(flags);
    }

    kq_tobj3d* obj(int index) { return kq_scn3d_getindexedobj3d(scene, index); }

    // A triangle object at depth `depth` in front of the camera, its sphere around it.
    kq_tobj3d* addtriangleat(float depth, float size = 1.0f)
    {
        kq_scn3d_insertobj3d(scene, "triangle", 0, 0, 0);
        kq_tobj3d* o = obj(scene->nbobj3d - 1);
        for (const kq_tobj3dpoint& p : {kq_tobj3dpoint{0, 0, -depth}, {-size, size, -depth}, {size, size, -depth}})
            kq_obj3d_insertpoint(o, p.x, p.y, p.z);
        kq_obj3d_insertface(o, 0, 1, 2);
        o->spherez = -depth, o->spherey = size / 2, o->sphere = size;
        o->face[0].render[0] = KQ_RENDER_FLAT;
        o->face[0].flags |= KQ_OBJ3DFACE_DOUBLESIDED;
        return o;
    }

    static kq_tobj3dpoint seenat(kq_tobj3dpoint screen) { return kq_scn3d_seenat(screen); }
    kq_tobj3d* addseen(const std::vector<KqSeenFace>& faces) { return kq_scn3d_addseen(scene, faces, "seen"); }

    // The faces the back end drew in one frame of `draw`.
    template <typename Draw>
    int drawnfaces(Draw draw)
    {
        backend->calls.clear();
        kq_eng3d_begin3d();
        draw();
        kq_eng3d_end3d();
        const std::vector<std::string> verbs = backend->verbs();
        return static_cast<int>(std::count(verbs.begin(), verbs.end(), "render3dbegin"));
    }

    // How the polygons of the last frame reached the back end, as a sorted list of their kinds
    // (kq_scn3d_drawnpolygon without the face), "none" without any.
    std::string polygons() const
    {
        std::vector<std::string> kinds;
        for (const std::string& polygon : kq_scn3d_callsequence(scene, backend->calls))
            if (polygon.rfind("render3d", 0) != 0) kinds.push_back(polygon.substr(polygon.find(' ', polygon.find(' ') + 1) + 1));
        std::sort(kinds.begin(), kinds.end());
        kinds.erase(std::unique(kinds.begin(), kinds.end()), kinds.end());
        std::string joined;
        for (const std::string& kind : kinds) joined += (joined.empty() ? "" : ", ") + kind;
        return joined.empty() ? "none" : joined;
    }
};
