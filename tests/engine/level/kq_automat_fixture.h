// The moving automats' fixture: the running level's room with actors standing as cylinders, each
// group slot of an automat naming its own group (100 + slot), a gun class whose fire label counts
// shots, a waypoint graph of a 3 x 3 grid, key paths, and a plug-in skin whose animation raises the
// event frame at 100 ms and wraps every 200 ms of its count.
#pragma once

#include <initializer_list>
#include <string>

#include "engine/core/kq_sys.h"
#include "engine/kernel/kq_plugin.h"
#include "engine/level/kq_automat.h"
#include "engine/level/kq_automat_internal.h"
#include "engine/level/kq_model.h"
#include "engine/level/kq_path.h"
#include "engine/level/kq_pathfind.h"
#include "engine/level/kq_player.h"
#include "engine/level/kq_weapon.h"
#include "tests/engine/level/kq_collision_fixture.h"

inline const char* const kq_automatgun = R"(class gun
dim self,void
dim shots,int
dim x,float
dim y,float
dim z,float
dim ax,int
dim ay,int
dim az,int
label weapon_install
  pop self
  return 0
label weapon_fire
  pop az
  pop ay
  pop ax
  pop z
  pop y
  pop x
  add shots,1
  return 0
)";

// Event bits of the plug-in skin's step: 2 on crossing 100 ms of each 200, 4 on crossing 200.
inline int kq_automatbeat(kq_tgelcontainer*, kq_tplugin*)
{
    const auto last = static_cast<uint32_t>(kq_plugin_callbackgetintparameter(2));
    const uint32_t count = *static_cast<uint32_t*>(kq_plugin_callbackgetvoidparameter(3));
    int event = 0;
    if ((last + 100) / 200 != (count + 100) / 200) event |= 2;
    if (last / 200 != count / 200) event |= 4;
    return event;
}

class KqAutomatRoomTest : public KqCollisionTest {
protected:
    kq_tpathfind* graph = nullptr;
    kq_tpath* path = nullptr;

    void SetUp() override
    {
        KqCollisionTest::SetUp();
        kq_sys_initrandom(1234);
        use([] { kq_automat_setmessageid(3); }, [] { kq_automat_setmessageid(0); });
        addcollisionmodel("walker", 0, false);
        kq_zadasm_load(kq_automatgun);
        use([this] { graph = kq_pathfind_new(), path = kq_path_new(); },
            [this] { kq_pathfind_free(graph), kq_path_free(path); });
    }

    // Actors standing at the points, then the armoury whose class fires the guns; the level runs.
    void start(std::initializer_list<KqVec> points)
    {
        for (size_t i = 0; i < points.size(); ++i) placeactor(("a" + std::to_string(i)).c_str(), 0, 0, 0, 0);
        kq_actor_setclassname(&level->actor[placeactor("armoury", 0, 0, 0, -1000)], "gun");
        install();
        int n = 0;
        for (const KqVec& p : points) ready(n++, p);
    }

    kq_tactor* actor(int n) { return &level->actor[n]; }

    // An enabled automat on the actor, its slots naming groups 100 + slot.
    kq_tautomat* attach(int n)
    {
        kq_tautomat* automat = kq_automat_new();
        kq_automat_setptractor(automat, actor(n));
        for (int slot = 0; slot < KQ_AUTOMAT_NBGROUPANIM; ++slot) automat->groupanim[slot] = 100 + slot;
        kq_automat_enable(automat);
        return automat;
    }

    static int slotof(const kq_tautomat* automat) { return automat->nextgroupanim - 100; }

    // A gun with that many projectiles, current.
    void arm(kq_tautomat* automat, int projectiles = 100)
    {
        kq_tweapon* weapon = kq_automat_insertweapon(automat, "gun");
        weapon->actor = &level->actor[level->nbactor - 1];
        weapon->nbproj = projectiles;
        kq_weapon_install(weapon);
        kq_automat_setcurrentweapon(automat, automat->nbweapon - 1);
    }

    static int shots() { return cell("gun::shots")->value.i; }

    // Nodes of radius 40 on a 3 x 3 grid of that spacing from the corner (row by row along -z), each
    // linked to its row and column neighbours but the pairs skipped; the route table built.
    void grid(float x0, float z0, float spacing, std::initializer_list<std::pair<int, int>> skipped = {})
    {
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col) {
                kq_pathfind_insertnode(graph);
                kq_pathfind_setnodepos(graph, graph->nbnode - 1, x0 + col * spacing, 0, z0 - row * spacing);
                kq_pathfind_setnoderadius(graph, graph->nbnode - 1, 40.0f);
            }
        const auto link = [&](int a, int b) {
            for (const auto& [p, q] : skipped)
                if ((p == a && q == b) || (p == b && q == a)) return;
            kq_pathfind_linknode(graph, a, b, 5.0f);
            kq_pathfind_linknode(graph, b, a, 5.0f);
        };
        for (int n = 0; n < 9; ++n) {
            if (n % 3 != 2) link(n, n + 1);
            if (n < 6) link(n, n + 3);
        }
        kq_pathfind_buildway(graph);
    }

    // The path through the keys, speed in keys per 65536 ms.
    void keys(std::initializer_list<KqVec> points, int speed)
    {
        int n = 0;
        for (const KqVec& p : points) {
            kq_path_insertkey(path, n);
            kq_path_setkey(path, n++, p[0], p[1], p[2], 0, 0, 0);
        }
        kq_path_setanimationspeed(path, speed);
    }

    // The walker's animation beats through the plug-in skin while the callback lives.
    kq_tplugincallback* beat()
    {
        kq_model_setcustomskin(&level->model[0], kq_wrapper("beating skin"));
        return kq_plugin_callbackinsert("kq_skin_updateanimcb", kq_automatbeat);
    }

    kq_tactormessage* push(kq_tautomat* automat, int number, int value = 0)
    {
        return kq_actor_pushmessage(automat->actor, number, value, kq_automat_getmessageid());
    }

    // The target measured as the frame's check does.
    static void aim(kq_tautomat* automat, kq_tautomat* target)
    {
        automat->target = target;
        kq_automat_check(automat);
    }
};
