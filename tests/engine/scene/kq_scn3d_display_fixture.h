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

    // The point of the scene the camera sees at window position (x, y) and camera depth `depth`.
    static kq_tobj3dpoint seenat(kq_tobj3dpoint screen)
    {
        const kq_teng3d& e = *ptr_teng3d;
        const float k = screen.z * e.projection;
        return {-(screen.x - e.centerx) * k, (screen.y - e.centery) * k, -screen.z};
    }

    // An object of flat single-sided faces, each given by its corners' window positions and
    // camera depths, face f of colour (f + 1, 2, 3); its sphere round them.
    using KqSeenFace = std::vector<kq_tobj3dpoint>;
    kq_tobj3d* addseen(const std::vector<KqSeenFace>& faces, const char* name = "seen")
    {
        kq_scn3d_insertobj3d(scene, name, 0, 0, 0);
        const int index = scene->nbobj3d - 1;
        for (size_t f = 0; f < faces.size(); ++f) {
            kq_render_begin(KQ_RENDER_BEGINBOTHSIDES);
            for (const kq_tobj3dpoint& corner : faces[f]) {
                const kq_tobj3dpoint p = seenat(corner);
                kq_render_vertex(p.x, p.y, p.z, 255, 255, 255);
            }
            kq_render_abort();
            kq_scn3d_insertobj3dsimpleface(scene, index, 0, 0, 0, 255, static_cast<int>(f) + 1, 2, 3, KQ_RENDER_FLAT, 0);
        }
        kq_tobj3d* o = obj(index);
        kq_obj3d_makesphere(o);
        return o;
    }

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

    // How the polygons of the last frame reached the back end, as a sorted list of kinds: "whole"
    // when a polygon is one of the object's faces as it stands, one vertex a corner, "cut" when
    // the clipper made it (fan triangles, corners made at an edge or the near plane); "camera"
    // or "screen" as its vertices' coordinates (the largest z a depth, or an inverse depth).
    std::string polygons(const kq_tobj3d* o) const
    {
        auto original = [o](const KqEng3dCall& v) {
            for (int i = 0; i < o->nbpointdst; ++i) {
                const kq_tobj3dpoint &c = o->pointdst3d[i], &s = o->pointdst2d[i];
                const float x = v.values[0], y = v.values[1], z = v.values[2];
                if ((c.x == x && c.y == y && c.z == z) || (s.x == x && s.y == y && 1.0f / s.z == z)) return true;
            }
            return false;
        };
        std::vector<std::string> kinds;
        const std::vector<KqEng3dCall>& calls = backend->calls;
        for (size_t i = 0; i < calls.size(); ++i) {
            if (calls[i].verb != "render3dbegin") continue;
            const auto n = static_cast<size_t>(calls[i].values[0]);
            bool whole = o->nbface > 0 && n == o->face[0].nbpointface;
            float depth = 0;
            for (size_t k = i + 1; k <= i + n; ++k) {
                whole = whole && original(calls[k]);
                depth = std::max(depth, calls[k].values[2]);
            }
            kinds.push_back(std::string(whole ? "whole" : "cut") + (depth > 1.0f ? " camera" : " screen"));
        }
        std::sort(kinds.begin(), kinds.end());
        kinds.erase(std::unique(kinds.begin(), kinds.end()), kinds.end());
        std::string joined;
        for (const std::string& kind : kinds) joined += (joined.empty() ? "" : ", ") + kind;
        return joined.empty() ? "none" : joined;
    }
};
