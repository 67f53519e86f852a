// The wrapper classes of scenes, objects, materials, lights and worlds: one wrapper per record,
// found again on the next lookup, and deleted exactly once by whoever frees or moves the record.
#include <map>

#include <gtest/gtest.h>

#include "engine/files/kq_file.h"
#include "engine/image/kq_bitmap.h"
#include "engine/scene/kq_light.h"
#include "engine/scene/kq_material3d.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/scene/kq_world3d.h"
#include "tests/engine/scene/kq_world3d_fixture.h"

namespace {

// Deletions per wrapper address, through a deleter that hands on to the class's own.
std::map<void*, int> deleted;

// The record calls its deleter with a bare void pointer, so the wrapper's class has to come from
// the template argument. After counting, the call goes on to the class's own deleter, so the
// wrapper really is released.
template <class Wrapper>
void countingdelete(void* wrapper)
{
    ++deleted[wrapper];
    Wrapper::deleteclass(wrapper);
}

// Puts the counting deleter in the record in place of the class's own.
template <class Wrapper, class Record>
Wrapper* counted(Wrapper* wrapper, void (*setparentclass)(Record*, void*, kq_tparenthook))
{
    // The same wrapper is set again as the parent, so only the deleter changes. This has to happen
    // before the action under test, or the deletion goes uncounted.
    setparentclass(wrapper->getbaseclass(), wrapper, countingdelete<Wrapper>);
    return wrapper;
}

class KqSceneClass : public KqWorld3dTest {
protected:
    // A non-null built means that TearDown still has to free the scene. A test that frees it must
    // set built to null.
    kq_tscn3d* built = nullptr;
    kq_scn3d* wrapped = nullptr;

    void SetUp() override
    {
        KqWorld3dTest::SetUp();
        // The map outlives each test and a later wrapper may get the address of an earlier one, so
        // old counts have to go before any new wrapper is made.
        deleted.clear();
        built = sectorscene("hall", {"stone", "wood"});
        wrapped = counted(new kq_scn3d(built), kq_scn3d_setparentclass);
    }

    void TearDown() override
    {
        if (built != nullptr) wrapped->free();
        KqWorld3dTest::TearDown();
    }
};

TEST_F(KqSceneClass, LookupsOfOneRecordReturnOneWrapper)
{
    kq_obj3d* byindex = wrapped->getindexedobj3d(1);
    ASSERT_NE(byindex, nullptr);
    EXPECT_EQ(wrapped->getnamedobj3d("WOOD_Quad"), byindex) << "names differ in case only";
    EXPECT_EQ(wrapped->getindexedobj3d(1), byindex);
    EXPECT_STREQ(byindex->getname(), "wood_quad");
    // The record itself remembers its wrapper, and this link is what lets the next lookup return
    // the same one.
    EXPECT_EQ(kq_obj3d_getparentclass(byindex->getbaseclass()), byindex);
    // The scene has two objects, so 2 is the first index outside; an unknown name gives null in
    // the same way.
    EXPECT_EQ(wrapped->getindexedobj3d(2), nullptr);
    EXPECT_EQ(wrapped->getnamedobj3d("glass_quad"), nullptr);
    EXPECT_EQ(wrapped->getnbobj3d(), 2);
    kq_material3d* material = kq_material3d::arraygetmaterial(built->nbmaterial, built->material, 0);
    EXPECT_EQ(kq_material3d::arraygetmaterial(built->nbmaterial, built->material, 0), material);
    for (int outside : {-1, built->nbmaterial})
        EXPECT_EQ(kq_material3d::arraygetmaterial(built->nbmaterial, built->material, outside), nullptr) << outside;
    kq_bitmap* picture = material->getbitmap();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(material->getbitmap(), picture);
    // The picture's wrapper stands for the material's own bitmap record, not for a copy of it.
    EXPECT_EQ(picture->getbaseclass(), built->material[0].bitmap);
}

TEST_F(KqSceneClass, InsertingObjectsOrMaterialsDeletesTheirWrappersFirst)
{
    kq_obj3d* first = counted(wrapped->getindexedobj3d(0), kq_obj3d_setparentclass);
    kq_obj3d* second = counted(wrapped->getindexedobj3d(1), kq_obj3d_setparentclass);
    kq_material3d* material =
        counted(kq_material3d::arraygetmaterial(built->nbmaterial, built->material, 0), kq_material3d_setparentclass);
    // A wrapper holds the address of its record, and inserting can move the whole array. So the
    // wrappers of all objects are deleted, even though the new object is none of theirs.
    kq_scn3d_insertobj3d(built, "more", 0, 0, 0);
    EXPECT_EQ(deleted[first], 1);
    EXPECT_EQ(deleted[second], 1);
    EXPECT_EQ(deleted[material], 0) << "materials stay where they are";
    EXPECT_EQ(kq_obj3d_getparentclass(&built->obj3d[0]), nullptr) << "the next lookup makes a new wrapper";
    // The same rule for the other array: adding a material costs the existing materials their
    // wrappers.
    kq_scn3d_insertmaterial3d(built, kq_bitmap_create("glass", 8, 8, 24), 1);
    EXPECT_EQ(deleted[material], 1);
    EXPECT_EQ(kq_material3d_getparentclass(&built->material[0]), nullptr);
}

TEST_F(KqSceneClass, FreeingTheSceneDeletesEveryWrapperOnce)
{
    kq_obj3d* object = counted(wrapped->getnamedobj3d("stone_quad"), kq_obj3d_setparentclass);
    kq_material3d* material =
        counted(kq_material3d::arraygetmaterial(built->nbmaterial, built->material, 1), kq_material3d_setparentclass);
    // Keeps the address as a map key. After the free it is only compared and must not be
    // dereferenced.
    kq_scn3d* scene = wrapped;
    wrapped->free();
    built = nullptr;
    // Comparing the whole map checks both that no wrapper is missed and that none is deleted
    // twice.
    EXPECT_EQ(deleted, (std::map<void*, int>{{scene, 1}, {object, 1}, {material, 1}}));
}

TEST_F(KqSceneClass, ScenesLoadIntoNewWrappersOrNone)
{
    use([] { kq_file_setcachesize(8192); }, [] { kq_file_uninstall(); });
    EXPECT_EQ(kq_scn3d::load("missing.scn"), nullptr);
    kq_filememory_directcreate("hall.scn");
    kq_scn3d_save(built, "hall.scn");
    kq_scn3d* loaded = kq_scn3d::load("hall.scn");
    // The loaded scene stands on its own, so the memory file can go before the scene is used.
    kq_filememory_uninstall("hall.scn");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(kq_scn3d_getparentclass(loaded->getbaseclass()), loaded);
    EXPECT_EQ(loaded->getnbobj3d(), 2);
    loaded->setquaternspeed(3);
    EXPECT_EQ(loaded->getquaternspeed(), 3);
    loaded->free();
}

TEST_F(KqSceneClass, WorldsLightsAndTheirMaterials)
{
    kq_world3d* empty = counted(kq_world3d::createemptyworld3d(), kq_world3d_setparentclass);
    EXPECT_STREQ(kq_world3d_getname(empty->getbaseclass()), "Emptyworld");
    EXPECT_EQ(empty->getmatrix(), &empty->getbaseclass()->cameramatrix);
    kq_tworld3d* world = empty->getbaseclass();
    kq_world3d_insertsector(world, sectorscene("cellar", {"Brick"}));
    kq_material3d* brick = counted(empty->getnamedmaterial3d("brick"), kq_material3d_setparentclass);
    ASSERT_NE(brick, nullptr);
    EXPECT_EQ(empty->getnamedmaterial3d("BRICK"), brick);
    EXPECT_EQ(empty->getnamedmaterial3d("slate"), nullptr);
    EXPECT_EQ(empty->getmaterial3dindex(brick), kq_world3d_getmaterial3dindex(world, brick->getbaseclass()));
    kq_world3d_free(world);
    // Freeing the world also reaches the materials of the sector inserted into it: the brick
    // wrapper is deleted along with the world's own.
    EXPECT_EQ(deleted, (std::map<void*, int>{{empty, 1}, {brick, 1}}));

    kq_tlight* record = kq_light_new();
    auto* light = new kq_light(record);
    kq_light_setparentclass(record, light, countingdelete<kq_light>);
    light->setradius(40.0f);
    light->setcolor(1, 2, 3);
    int rgb[3];
    // Values set through the wrapper are read back from the record, which shows that the wrapper
    // keeps no separate copy.
    kq_light_getcolor(record, rgb, rgb + 1, rgb + 2);
    EXPECT_EQ(kq_light_getradius(record), 40.0f);
    EXPECT_EQ(rgb[2], 3);
    kq_light_free(record);
    EXPECT_EQ(deleted[light], 1);
}

} // namespace
