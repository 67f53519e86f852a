// The skin tests' fixture: a world for the skins to live in, body scenes built the way the tools
// build them (one quad per named object on a shared picture, keyed or not), and skins freed against
// the world before it goes, after which every heap block the test took must be back.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "engine/core/kq_xarray.h"
#include "engine/level/kq_skin.h"
#include "engine/scene/kq_world3d.h"
#include "tests/engine/scene/kq_world3d_fixture.h"

// One object of a body: its name, its pivot's x and, for a keyed body, the x of its key at frame 0.
struct KqBodyPart {
    const char* name;
    float x = 0.0f;
    float keyx = 0.0f;
};

class KqSkinTest : public KqWorld3dTest {
protected:
    kq_tworld3d* world = nullptr;

    void SetUp() override
    {
        KqWorld3dTest::SetUp();
        // Corners of neighbouring unit quads weld, no others.
        ptr_teng3d->weldingsize = 0.1f;
        use([this] { world = kq_world3d_new("w"); }, [this] { kq_world3d_free(world); });
        use([] {}, [this] {
            for (kq_tskin* skin : skins) kq_skin_free(world, skin);
        });
    }

    // Freed against the world at the end of the test.
    kq_tskin* keep(kq_tskin* skin)
    {
        skins.push_back(skin);
        return skin;
    }

    // Each part a unit quad at its pivot on the picture "skin"; with keys, nbkey keys each, key k
    // at x = keyx + k.
    kq_tscn3d* bodyscene(std::initializer_list<KqBodyPart> parts, int nbkey = 0)
    {
        kq_tscn3d* own = scene;
        scene = kq_scn3d_new();
        const int material = addmaterial("skin");
        for (const KqBodyPart& part : parts) {
            kq_scn3d_insertobj3d(scene, part.name, part.x, 0, 0);
            addface(scene->nbobj3d - 1, material, KQ_RENDER_MAP);
            for (int k = 0; k < nbkey; ++k) {
                const kq_teng3dquatern key{part.keyx + k, 0, 0, 0, 0, 0, 1};
                kq_obj3d_insertquaternanim(obj(scene->nbobj3d - 1), k, &key);
            }
        }
        kq_scn3d_updatenbmaxanim(scene);
        kq_tscn3d* built = scene;
        scene = own;
        return built;
    }

    // A skin split from the body in the fixture's world.
    kq_tskin* skinof(std::initializer_list<KqBodyPart> parts, int nbkey = 0)
    {
        kq_tskin* skin = keep(kq_skin_new());
        kq_skin_setscn3d(world, skin, bodyscene(parts, nbkey));
        return skin;
    }

    static std::vector<std::string> names(const kq_tscn3d* level)
    {
        std::vector<std::string> found;
        for (int i = 0; level != nullptr && i < level->nbobj3d; ++i) found.emplace_back(level->obj3d[i].name);
        return found;
    }

    static int objectindex(const kq_tscn3d* level, const char* name)
    {
        for (int i = 0; i < level->nbobj3d; ++i)
            if (std::string(level->obj3d[i].name) == name) return i;
        return -1;
    }

    static std::vector<kq_tskinvertexlink> links(const kq_tskinweld& weld)
    {
        std::vector<kq_tskinvertexlink> found;
        for (int l = 0; l < kq_xarray_getnbcell(weld.vertexlink); ++l)
            found.push_back(*static_cast<const kq_tskinvertexlink*>(kq_xarray_getcell(weld.vertexlink, l, 0)));
        return found;
    }

    // Appends a named animation record.
    static void addanim(kq_tskin* skin, const char* name, int blendtype, int blendanim, int start, int size, int event)
    {
        auto* anim = static_cast<kq_tskinanim*>(kq_array_insertcelldebug(
            &skin->nbanim, reinterpret_cast<void**>(&skin->anim), sizeof(kq_tskinanim), skin->nbanim, "test", __LINE__));
        kq_str_copy(anim->name, name);
        anim->blendtype = blendtype, anim->blendanim = blendanim;
        anim->start = start, anim->size = size, anim->event = event;
    }

    // Appends a weld of those links to the level.
    static void addweld(kq_tskin* skin, int level, int source, int target, std::initializer_list<kq_tskinvertexlink> pairs)
    {
        auto* weld = static_cast<kq_tskinweld*>(kq_array_insertcelldebug(&skin->nbweld[level],
                                                                         reinterpret_cast<void**>(&skin->weld[level]),
                                                                         sizeof(kq_tskinweld), skin->nbweld[level],
                                                                         "test", __LINE__));
        *weld = {source, target, kq_xarray_newarraydebug(sizeof(kq_tskinvertexlink), "test", __LINE__)};
        for (const kq_tskinvertexlink& pair : pairs)
            *static_cast<kq_tskinvertexlink*>(kq_xarray_insertcellenddebug(weld->vertexlink, "test", __LINE__)) = pair;
    }

private:
    std::vector<kq_tskin*> skins;
};

inline bool operator==(const kq_tskinvertexlink& a, const kq_tskinvertexlink& b) { return a.src == b.src && a.dst == b.dst; }
