// The 3D framework tests' fixture: a mini game loaded over a room level from the disc folder, body
// and animation scenes written there by the scene writer, entities made from configuration files
// and deleted before their mini game, and frames stepped as the frame loop steps them (the
// entities' update, then the level's animation pass) at a fixed frame time.
#pragma once

#include <string>
#include <vector>

#include "engine/core/kq_sys.h"
#include "engine/level/kq_base.h"
#include "engine/render/kq_render.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"
#include "framework/wg_app.h"
#include "framework/wg_entity.h"
#include "framework/wg_minigame.h"
#include "tests/framework/kq_framework_fixture.h"

// One mapped face of the four corners given on the scene's object `index`.
inline void kq_insertquadface(kq_tscn3d* scene, int index, int material, const float (&corners)[4][3])
{
    kq_render_begin(KQ_RENDER_BEGINFRONTSIDE);
    for (const auto& corner : corners) kq_render_whitecorner(corner[0], corner[1], corner[2]);
    kq_render_abort();
    kq_scn3d_insertobj3dsimpleface(scene, index, 0, 1, material, 255, 255, 255, 255, KQ_RENDER_MAP, 1);
}

// A body of one quad object "Body" with `nbkey` quaternion keys (none for a skin), key k at x = k.
inline kq_tscn3d* kq_bodyscene(int nbkey)
{
    kq_tscn3d* scene = kq_scn3d_new();
    const int material = kq_scn3d_insertmaterial3d(scene, kq_blobpicture("BodySkin", 8, {200, 120, 90}, false), 1);
    kq_scn3d_insertobj3d(scene, "Body", 0, 0, 0);
    kq_insertquadface(scene, 0, material, {{-40, -160, 0}, {40, -160, 0}, {40, 0, 0}, {-40, 0, 0}});
    for (int k = 0; k < nbkey; ++k) {
        const kq_teng3dquatern key{static_cast<float>(k), 0, 0, 0, 0, 0, 1};
        kq_obj3d_insertquaternanim(kq_scn3d_getindexedobj3d(scene, 0), k, &key);
    }
    kq_scn3d_updatenbmaxanim(scene);
    kq_scn3d_check(scene);
    return scene;
}

// The scene file's bytes as the scene writer makes them; the scene is freed.
inline std::string kq_scenebytes(kq_tscn3d* scene)
{
    kq_filememory_directcreate("scene.scn");
    kq_scn3d_save(scene, "scene.scn");
    std::string bytes = kq_memoryfilebytes("scene.scn");
    kq_filememory_uninstall("scene.scn");
    kq_scn3d_free(scene);
    return bytes;
}

class KqEntityGame : public WGMiniGame {
public:
    KqEntityGame() : WGMiniGame(SOLO) { m_sConfigFileName.copy("g.cfg"); }
};

// A frame of 40 ms: one frame of an animation at the entity's speed.
constexpr float KQ_ENTITY_FRAMEMS = 40.0f;

class KqEntityTest : public KqFrameworkTest {
protected:
    KqEntityGame* game = nullptr;
    std::vector<WGEntity*> owned;

    void SetUp() override
    {
        KqFrameworkTest::SetUp();
        startapp();
        app->LoadAllFromBase(0);
        write("g.cfg", kq_fieldtext({{"LevelFile", "levels/Room.bse"}, {"Directory", "config/G"}}));
        writelevel("levels/Room_wii.wld", {kq_blobpicture("Atlas", 8, {255, 255, 255})});
        disc.write("models/body.scn", kq_scenebytes(kq_bodyscene(0)));
        for (const auto& [name, keys] : {std::pair{"a", 3}, {"b", 5}, {"c", 2}})
            disc.write(std::string("anims/") + name + ".scn", kq_scenebytes(kq_bodyscene(keys)));
        use([] { kq_sys_forcetimer(KQ_ENTITY_FRAMEMS); }, [] { kq_sys_forcetimer(0.0f); });
        use([this] {
                game = new KqEntityGame();
                game->Load();
            },
            [this] {
                if (kq_base_isinstalled(game->m_pBase)) game->Uninstall();
                for (WGEntity* e : owned) delete e;
                owned.clear();
                delete game;
                game = nullptr;
                g_pApp->AfterGameUninstall();
            });
    }

    // An entity of a configuration file with that name and model file; deleted before the mini game.
    template <class Entity = WGEntity>
    Entity* entity(const std::string& config, const std::string& name, const std::string& model = "models/body.scn",
                   int index = -1, const char* classname = "Test")
    {
        write(config, kq_fieldtext({{"Name", name}, {"Model", model}, {"Collisions", "1"}}));
        WGEntity::m_pClassName = const_cast<char*>(classname);
        Entity* made = new Entity(config.c_str(), nullptr, index);
        WGEntity::m_pClassName = nullptr;
        owned.push_back(made);
        return made;
    }

    // Deleted by the test before the end.
    void destroy(WGEntity* e)
    {
        std::erase(owned, e);
        delete e;
    }

    // The level installed and the mini game started: the entities are bound to their actors.
    void start()
    {
        game->Install();
        game->Start();
    }

    // n frames of the loop: the mini game's update (entities first), then the level's pass.
    void step(int n = 1)
    {
        for (int f = 0; f < n; ++f) {
            game->Update();
            for (int i = 0; i < kq_base_getnbactor(game->m_pBase); ++i)
                kq_base_manageactor(game->m_pBase, kq_base_getindexedactor(game->m_pBase, i));
        }
    }
};
