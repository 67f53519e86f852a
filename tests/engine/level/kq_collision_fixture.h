// The collision tests' fixture: the running level's room, whose floor (y = 0, facing up) the mask
// 1 takes, with solid event boxes, actors standing as cylinders or as bodies of boxes, and the
// level's two queries called with their outputs gathered.
#pragma once

#include <array>
#include <vector>

#include "engine/eng3d/kq_eng3d.h"
#include "engine/level/kq_eventbox.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"
#include "tests/engine/level/kq_baserun_fixture.h"

using KqVec = std::array<float, 3>;

class KqCollisionTest : public KqBaseRunTest {
protected:
    void SetUp() override
    {
        KqBaseRunTest::SetUp();
        kq_tscn3d* floor = kq_world3d_getsectorscn3d(kq_world3d_getindexedsector(level->world3d, 0));
        kq_obj3d_setcollisionid(kq_scn3d_getindexedobj3d(floor, 0), 1);
        *ptr_teng3dcol3dinfo = {};
    }

    // An enabled event box of the level, placed at the centre.
    kq_teventbox* addbox(KqVec centre, KqVec half, int id)
    {
        kq_teventbox* box = kq_eventbox_new();
        kq_eventbox_setfirstpos(box, centre[0], centre[1], centre[2]);
        kq_eventbox_setsize(box, half[0], half[1], half[2]);
        kq_eventbox_setcollisionid(box, id);
        kq_eventbox_enable(box);
        kq_base_inserteventbox(level, box);
        return box;
    }

    kq_teventbox* addsphere(KqVec centre, float radius, int id)
    {
        kq_teventbox* box = addbox(centre, {1, 1, 1}, id);
        kq_eventbox_settype(box, KQ_EVENTBOX_SPHERE);
        kq_eventbox_setradius(box, radius);
        return box;
    }

    // A model of those flags and mass: a body of one box "Torso" (collision id 1) 100 high standing on
    // the feet, and a hidden "Cape" (collision id 2), or no skin.
    int addcollisionmodel(const char* name, uint32_t flags, bool body, int mass = 0)
    {
        int n;
        if (body) {
            n = addmodel(name, boxscene({{"Torso", {200, 40, 40}, {0, -50, 0}, {20, 50, 20}},
                                         {"Cape", {40, 40, 200}, {0, -50, -30}, {20, 50, 5}}}));
            kq_tscn3d* scene = kq_skin_getscn3d(level->model[n].skin, 0);
            kq_obj3d_setcollisionid(kq_scn3d_getnamedobj3d(scene, "Torso"), 1);
            kq_obj3d_setcollisionid(kq_scn3d_getnamedobj3d(scene, "Cape"), 2);
        } else {
            kq_base_insertmodel(level, name);
            n = level->nbmodel - 1;
        }
        level->model[n].flag = flags;
        level->model[n].mass = mass;
        return n;
    }

    // After the install: an actor of mask 1 with a cylinder 100 high of radius 30.
    kq_tactor* ready(int index, KqVec pos)
    {
        kq_tactor* actor = &level->actor[index];
        actor->collisionmask = 1;
        actor->cylinderheight = 100.0f;
        actor->cylinderradius = 30.0f;
        kq_actor_setpos(actor, pos[0], pos[1], pos[2]);
        actor->lastposx = pos[0], actor->lastposy = pos[1], actor->lastposz = pos[2];
        return actor;
    }

    struct Query {
        int hit;
        KqVec at, normal;
    };

    Query cylinder(KqVec s, KqVec e, float r, int flags, int mask = 1)
    {
        Query q{};
        q.at = e;
        q.hit = kq_base_testcol3dcylinder(level, mask, s[0], s[1], s[2], r, &q.at[0], &q.at[1], &q.at[2], &q.normal[0],
                                          &q.normal[1], &q.normal[2], flags);
        return q;
    }

    Query sphere(KqVec c, float r, int flags, int mask = 1)
    {
        Query q{};
        q.hit = kq_base_testcol3dsphere(level, mask, c[0], c[1], c[2], r, &q.at[0], &q.at[1], &q.at[2], &q.normal[0],
                                        &q.normal[1], &q.normal[2], flags);
        return q;
    }

    static void expectnear(KqVec actual, KqVec expected, const char* what, float tolerance = 1e-3f)
    {
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << what << " axis " << i;
    }
};
