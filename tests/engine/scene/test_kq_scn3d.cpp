// The scene's lookups of its objects and materials, and the face callback of the object octrees.
#include <gtest/gtest.h>

#include "engine/scene/kq_material3d.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"
#include "tests/engine/scene/kq_obj3d_fixture.h"

namespace {

using KqScn3d = KqObj3dTest;

TEST_F(KqScn3d, LookupsStayInsideTheArrays)
{
    // The arrays live on the stack and the scene is filled in by hand, so it must not be passed to
    // the scene's free function.
    kq_tobj3d objects[3] = {};
    kq_tmaterial3d materials[2] = {};
    kq_tscn3d scene{};
    scene.nbobj3d = 3, scene.obj3d = objects;
    scene.nbmaterial = 2, scene.material = materials;
    kq_tobj3d stranger{};

    EXPECT_EQ(kq_scn3d_getnbobj3d(&scene), 3);
    EXPECT_EQ(kq_scn3d_getnbobj3d(nullptr), 0);
    EXPECT_EQ(kq_scn3d_getindexedobj3d(&scene, 2), &objects[2]);
    for (int index : {-1, 3}) EXPECT_EQ(kq_scn3d_getindexedobj3d(&scene, index), nullptr) << index;
    EXPECT_EQ(kq_scn3d_getindexedobj3d(nullptr, 0), nullptr);
    EXPECT_EQ(kq_scn3d_getindexedmaterial3d(&scene, 1), &materials[1]);
    for (int index : {-1, 2}) EXPECT_EQ(kq_scn3d_getindexedmaterial3d(&scene, index), nullptr) << index;
    EXPECT_EQ(kq_scn3d_getindexedmaterial3d(nullptr, 0), nullptr);
    EXPECT_EQ(kq_scn3d_getobj3dindex(&scene, &objects[2]), 2);
    // An object from elsewhere gets 0, the same answer as the first object, so a result of 0 does
    // not prove that the object belongs to the scene.
    EXPECT_EQ(kq_scn3d_getobj3dindex(&scene, &stranger), 0);
    EXPECT_EQ(kq_scn3d_getobj3dindex(nullptr, &objects[2]), 0);
}

TEST_F(KqScn3d, OctreeCallbackAnswersOnlyFacesTheObjectHolds)
{
    // Two faces, so 0 and 1 are the valid indices and 2 is the first outside. The object travels
    // as the callback's user pointer, and a null one must give null, not a face address.
    kq_tobj3d* o = object({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}, {2, 1, 0}});
    EXPECT_EQ(kq_scn3d_updateoctreecallback(1, o), &o->face[1]);
    EXPECT_EQ(kq_scn3d_updateoctreecallback(2, o), nullptr);
    EXPECT_EQ(kq_scn3d_updateoctreecallback(-1, o), nullptr);
    EXPECT_EQ(kq_scn3d_updateoctreecallback(0, nullptr), nullptr);
}

}  // namespace
