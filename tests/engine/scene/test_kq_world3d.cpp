// World records: the empty world, sectors sharing one material list, the material list's rules,
// release with every deleter once, the accessors on any index, and the sector octrees.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/kq_mem.h"
#include "engine/core/kq_sys.h"
#include "engine/files/kq_field.h"
#include "engine/image/kq_bitmap.h"
#include "engine/scene/kq_octree.h"
#include "tests/engine/scene/kq_world3d_fixture.h"

namespace {

using KqWorld3d = KqWorld3dTest;

// Deleters that count their calls per wrapper.
std::vector<void*> deleted;
// Keeps the wrapper's address instead of a bare count, so a test can tell which deleter ran and
// whether one ran twice: a repeated call leaves a second entry. The list outlives a test, so a
// test that reads it clears it first.
void countdelete(void* wrapper) { deleted.push_back(wrapper); }

// The cube is welded: its 6 quads would need 24 corners if each had its own, but they share 8
// points.
TEST_F(KqWorld3d, TheEmptyWorldIsOneSectorWithAHiddenWeldedCube)
{
    kq_tworld3d* world = kq_world3d_createemptyworld3d();
    EXPECT_STREQ(kq_world3d_getname(world), "Emptyworld");
    EXPECT_EQ(kq_world3d_getcurrentsector(world), 0);
    ASSERT_EQ(kq_world3d_getnbsector(world), 1);
    kq_tscn3d* sector = kq_world3d_getsectorscn3d(kq_world3d_getindexedsector(world, 0));
    EXPECT_STREQ(sector->name, "sector_null");
    ASSERT_EQ(sector->nbobj3d, 1);
    kq_tobj3d* cube = &sector->obj3d[0];
    EXPECT_STREQ(cube->name, "sector_null");
    EXPECT_TRUE(kq_obj3d_ishided(cube));
    ASSERT_EQ(cube->nbpoint, 8);
    // Only magnitudes are compared, so the corners may come in any order. Each coordinate is
    // either -32767 or 32767, which makes the cube span that range on all three axes.
    for (int p = 0; p < 8; ++p)
        for (float v : {cube->pointsrc[p].x, cube->pointsrc[p].y, cube->pointsrc[p].z}) EXPECT_EQ(std::fabs(v), 32767.0f);
    ASSERT_EQ(cube->nbface, 6);
    for (int f = 0; f < 6; ++f) {
        const kq_tobj3dface& face = cube->face[f];
        // The casts bring the narrow fields to int, so both tuples have like types and print as
        // numbers. The expected values read in the same order: 4 corners, 1 channel, effect
        // channel 3, smoothing group 1, flat rendering in channel 0, material 0.
        EXPECT_EQ(std::make_tuple(int(face.nbpointface), int(face.nbchannel), int(face.effectchannel),
                                  int(face.smoothinggroup), int(face.render[0]), face.material[0]),
                  std::make_tuple(4, 1, 3, 1, int(KQ_RENDER_FLAT), 0));
    }
    ASSERT_EQ(kq_world3d_getnbmaterial3d(world), 1);
    EXPECT_STREQ(kq_world3d_getindexedmaterial3d(world, 0)->bitmap->name, "Nullpicture");
    EXPECT_EQ(sector->material[0].bitmap, world->material[0].bitmap) << "the scene's picture is the world's";
    kq_world3d_free(world);
}

// Three materials go in and two come out, because "Wood" and "WOOD" differ in case alone and count
// as one name.
TEST_F(KqWorld3d, SectorsShareOneMaterialPerPictureNameCarryingTheLaterSettings)
{
    kq_tworld3d* world = kq_world3d_new("two");
    kq_tscn3d* first = sectorscene("first", {"Wood", "Rock"});
    kq_tscn3d* second = sectorscene("second", {"WOOD"});
    // The speed 77 and the first picture byte 201 mark the second scene's data, so the checks
    // below can tell whose settings and whose picture survived the merge.
    second->material[0].animationspeed = 77;
    kq_bitmap_getpicture(second->material[0].bitmap)[0] = 201;
    kq_world3d_insertsector(world, first);
    // Taken before the second insert, because the first scene already points at this record. If
    // the merge swapped the record instead of filling it, that scene would be left with an old
    // pointer.
    kq_tbitmap* woodrecord = world->material[0].bitmap;
    kq_world3d_insertsector(world, second);
    ASSERT_EQ(kq_world3d_getnbmaterial3d(world), 2);
    const kq_tmaterial3d* wood = kq_world3d_getnamedmaterial3d(world, "wood");
    EXPECT_EQ(wood, &world->material[0]);
    EXPECT_EQ(wood->animationspeed, 77);
    EXPECT_EQ(wood->bitmap, woodrecord) << "the first picture record stays, holding the second's picture";
    EXPECT_EQ(kq_bitmap_getpicture(wood->bitmap)[0], 201);
    EXPECT_EQ(first->material[0].bitmap, wood->bitmap);
    EXPECT_EQ(second->material[0].bitmap, wood->bitmap);
    EXPECT_EQ(first->material[1].bitmap, world->material[1].bitmap);
    kq_world3d_updatescn3d(world, second);  // the same scene again: its picture is already the world's
    EXPECT_EQ(kq_world3d_getnbmaterial3d(world), 2);
    EXPECT_EQ(kq_bitmap_getpicture(wood->bitmap)[0], 201);
    kq_world3d_free(world);
}

// The returned number is the index of the cell the material landed in. After the sector goes in,
// "Stone" is cell 0 and "Grass" is cell 1.
TEST_F(KqWorld3d, InsertedMaterialsReplaceByNameOrAppend)
{
    kq_tworld3d* world = kq_world3d_new("w");
    kq_world3d_insertsector(world, sectorscene("s", {"Stone", "Grass"}));
    // The result is handed to the world and the test does not release it afterwards. The picture
    // is needed because its name is the key that the list is searched by.
    const auto material = [](const char* name, int speed) {
        kq_tmaterial3d* m = kq_material3d_new();
        m->bitmap = kq_bitmap_create(name, 8, 8, 24);
        m->animationspeed = speed;
        return m;
    };
    // "GRASS" matches cell 1, so the count stays 2. The cell takes over the new speed and also the
    // new spelling of the name.
    EXPECT_EQ(kq_world3d_insertmaterial3d(world, material("GRASS", 5)), 1);
    EXPECT_EQ(kq_world3d_getnbmaterial3d(world), 2);
    EXPECT_EQ(world->material[1].animationspeed, 5);
    EXPECT_STREQ(world->material[1].bitmap->name, "GRASS");
    // "sand" matches neither name and is appended as cell 2, the old count.
    EXPECT_EQ(kq_world3d_insertmaterial3d(world, material("sand", 6)), 2);
    EXPECT_EQ(kq_world3d_getmaterial3dindex(world, kq_world3d_getnamedmaterial3d(world, "SAND")), 2);
    // A cell of the list itself is left as it is.
    EXPECT_EQ(kq_world3d_insertmaterial3d(world, &world->material[2]), 2);
    EXPECT_EQ(kq_world3d_getnbmaterial3d(world), 3);
    EXPECT_STREQ(world->material[2].bitmap->name, "sand");
    kq_tmaterial3d* empty = kq_material3d_new();
    // Without a picture there is no name to file the material under, so nothing is inserted and
    // the caller still owns it, hence the free below. The answer 0 is also the index of the first
    // cell, so it does not by itself mean a refusal.
    EXPECT_EQ(kq_world3d_insertmaterial3d(world, empty), 0);
    EXPECT_EQ(kq_world3d_insertmaterial3d(nullptr, empty), 0);
    kq_material3d_free(empty);
    kq_tmaterial3d stranger{};
    EXPECT_EQ(kq_world3d_getmaterial3dindex(world, &stranger), 0);
    // Three materials take the indexes 0 to 2, so 3 is the first one outside.
    EXPECT_EQ(kq_world3d_getindexedmaterial3d(world, 3), nullptr);
    kq_world3d_free(world);
}

// The two sectors name "one", "two" and "two", which gives a world with two materials. Wrappers
// are then hung on the world, both materials and one octree, and four calls are expected.
TEST_F(KqWorld3d, FreeRunsEveryDeleterOnceAndReleasesEverything)
{
    deleted.clear();
    kq_tworld3d* world = kq_world3d_new("w");
    kq_world3d_insertsector(world, sectorscene("a", {"one", "two"}));
    kq_world3d_insertsector(world, sectorscene("b", {"two"}));
    addportal(world, 0, 1, 0);
    addoccluder(world, 1, KQ_WORLD3DOCCLUDER_BOX, {1, 2, 3, 4, 5, 6, 7});
    kq_world3d_insertoctree(world);
    // Only the addresses of these ints matter; their values are not read.
    int wrappers[4];
    kq_world3d_setparentclass(world, &wrappers[0], countdelete);
    kq_material3d_setparentclass(&world->material[0], &wrappers[1], countdelete);
    kq_material3d_setparentclass(&world->material[1], &wrappers[2], countdelete);
    kq_octree_setparentclass(&world->sector[1].octree, &wrappers[3], countdelete);
    // The block comes from the engine's own allocator because the world releases it together with
    // itself.
    kq_world3d_setuserdata(world, 16, kq_mem_allocdebug(16, "test", __LINE__));
    kq_world3d_free(world);
    kq_world3d_free(nullptr);
    // The order in which the deleters run is left open, so the list is sorted by address. Elements
    // of one array have rising addresses, which is why the expected list can be written in index
    // order.
    std::sort(deleted.begin(), deleted.end());
    EXPECT_EQ(deleted, (std::vector<void*>{&wrappers[0], &wrappers[1], &wrappers[2], &wrappers[3]}));
}

TEST_F(KqWorld3d, UserDataIsOwnedAndAHandedBackBlockKept)
{
    kq_tworld3d* world = kq_world3d_new("w");
    void* block = kq_mem_allocdebug(8, "test", __LINE__);
    kq_world3d_setuserdata(world, 8, block);
    // Setting the same block again must not release it first, or the world would keep a pointer to
    // freed memory.
    kq_world3d_setuserdata(world, 8, block);
    int32_t size = 0;
    void* data = nullptr;
    kq_world3d_getuserdata(world, &size, &data);
    EXPECT_EQ(std::make_pair(size, data), std::make_pair(8, block));
    kq_world3d_setuserdata(world, 4, kq_mem_allocdebug(4, "test", __LINE__));  // the first block is freed
    // Freeing also resets the size and the pointer, so the getter reports 0 and null and the later
    // release of the world has no block left to free.
    kq_world3d_freeuserdata(world);
    kq_world3d_getuserdata(world, &size, &data);
    EXPECT_EQ(std::make_pair(size, data), std::make_pair(0, static_cast<void*>(nullptr)));
    kq_world3d_free(world);
}

TEST_F(KqWorld3d, SectorAccessorsFindByNameAndAnswerZeroForStrangers)
{
    kq_tworld3d* world = kq_world3d_new("w");
    kq_world3d_insertsector(world, sectorscene("Hall", {"a"}));
    kq_world3d_insertsector(world, sectorscene("Cellar", {"b"}));
    EXPECT_EQ(kq_world3d_getnamedsector(world, "cellar"), &world->sector[1]);
    EXPECT_EQ(kq_world3d_getnamedsector(world, "attic"), nullptr);
    EXPECT_EQ(kq_world3d_getsectorindex(world, &world->sector[1]), 1);
    kq_tworld3dsector stranger{};
    // The first sector and a stranger both give 0, so the index alone does not prove that a sector
    // belongs to the world.
    EXPECT_EQ(kq_world3d_getsectorindex(world, &world->sector[0]), 0);
    EXPECT_EQ(kq_world3d_getsectorindex(world, &stranger), 0);
    for (int index : {-1, 2}) EXPECT_EQ(kq_world3d_getindexedsector(world, index), nullptr) << index;
    // A null scene adds no sector: the count stays 2.
    kq_world3d_insertsector(world, nullptr);
    EXPECT_EQ(kq_world3d_getnbsector(world), 2);
    EXPECT_EQ(kq_world3d_getnbsector(nullptr), 0);
    kq_world3d_free(world);
}

// The world has two sectors, and the first one's scene holds "door_quad" as object 0 and
// "wall_quad" as object 1. A target of 2 or an object of 2 is therefore the first value out of
// range.
TEST_F(KqWorld3d, PortalAndOccluderAccessorsTakeAnyIndex)
{
    kq_tworld3d* world = kq_world3d_new("w");
    kq_world3d_insertsector(world, sectorscene("a", {"door", "wall"}));
    kq_world3d_insertsector(world, sectorscene("b", {"floor"}));
    addportal(world, 0, 1, 0);   // sound
    addportal(world, 0, 2, 1);   // leads past the sectors
    addportal(world, 0, 1, 2);   // an object the scene does not have
    addportal(world, 0, 1, -1);
    addoccluder(world, 0, KQ_WORLD3DOCCLUDER_BOX, {1, 2, 3, 4, 5, 6, 7});
    EXPECT_STREQ(kq_world3d_getportalname(world, 0, 0)->name, "door_quad");
    // Portals 1 to 3 are stored but lead to a missing sector or object, 4 is one past the list and
    // -1 lies before it. All five give null instead of a pointer outside an array.
    for (int portal : {1, 2, 3, 4, -1}) EXPECT_EQ(kq_world3d_getportalname(world, 0, portal), nullptr) << portal;
    EXPECT_EQ(kq_world3d_getportalname(world, 2, 0), nullptr);
    // The count covers stored portals, sound or not, so it is 4 although just one of them has a
    // usable object.
    EXPECT_EQ(kq_world3d_getnbportal(world, 0), 4);
    for (int sector : {-1, 2, 1 << 30}) {
        EXPECT_EQ(kq_world3d_getnbportal(world, sector), 0) << sector;
        EXPECT_EQ(kq_world3d_getnboccluder(world, sector), 0) << sector;
    }
    EXPECT_EQ(kq_world3d_getnboccluder(world, 0), 1);
    EXPECT_EQ(kq_world3d_getnboccluder(world, 1), 0);
    EXPECT_EQ(kq_world3d_getoccludertype(world, 0, 0), KQ_WORLD3DOCCLUDER_BOX);
    // The nines show that the first call really writes. The second call asks for a missing
    // occluder and must replace 1, 2, 3 with zeros, not leave the old values standing.
    float x = 9, y = 9, z = 9;
    kq_world3d_getoccluderpos(world, 0, 0, &x, &y, &z);
    EXPECT_EQ(std::make_tuple(x, y, z), std::make_tuple(1.0f, 2.0f, 3.0f));
    kq_world3d_getoccluderpos(world, 0, 1, &x, &y, &z);
    EXPECT_EQ(std::make_tuple(x, y, z), std::make_tuple(0.0f, 0.0f, 0.0f));
    kq_world3d_free(world);
}

// An object with a quad of half size h round its centre (x, 0, 0), its sphere and size made.
void addcentredquad(kq_tscn3d* scene, const char* name, float x, float h)
{
    // The object's pivot is placed at x and the points are given relative to it. With x 60 and h
    // 10 the quad runs from 50 to 70.
    kq_scn3d_insertobj3d(scene, name, x, 0, 0);
    kq_tobj3d* o = &scene->obj3d[scene->nbobj3d - 1];
    for (const kq_tobj3dpoint& p : {kq_tobj3dpoint{-h, -h, 0}, {h, -h, 0}, {h, h, 0}, {-h, h, 0}})
        kq_obj3d_insertpoint(o, p.x, p.y, p.z);
    // Two triangles share the diagonal from point 0 to point 2 and together cover the quad.
    kq_obj3d_insertface(o, 0, 1, 2);
    kq_obj3d_insertface(o, 0, 2, 3);
    // The sphere and size are worked out from the points, so this comes after the last insert.
    kq_obj3d_makesphere(o);
}

TEST_F(KqWorld3d, SectorOctreesSpanTheStaticObjectsOnly)
{
    // The depth setting is stored before any tree is made, so that the build can find it.
    kq_field_insertkey(kq_sys_getfield(), "kestrune_octreedepth", "3", "");
    kq_tworld3d* world = kq_world3d_new("w");
    kq_tscn3d* sector = kq_scn3d_new();
    addcentredquad(sector, "moving", 500, 50);
    const kq_teng3dquatern key{};
    // One key is enough to make the object count as animated. Were it treated as static, its quad
    // at 500 with half size 50 would stretch the tree to about 550.
    kq_obj3d_insertquaternanim(&sector->obj3d[0], 0, &key);
    addcentredquad(sector, "left", -40, 10);
    addcentredquad(sector, "right", 60, 10);
    kq_world3d_insertsector(world, sector);
    // A sector of animated objects only: the box of zero size, too small for a tree.
    kq_tscn3d* moving = kq_scn3d_new();
    addcentredquad(moving, "moving", 500, 50);
    kq_obj3d_insertquaternanim(&moving->obj3d[0], 0, &key);
    kq_world3d_insertsector(world, moving);
    kq_world3d_insertoctree(world);
    EXPECT_EQ(world->sector[1].octree.nbnode, 0);
    const kq_toctree& tree = world->sector[0].octree;
    // More than one node means that the root was divided and is not just a single box.
    ASSERT_GT(tree.nbnode, 1);
    // Each quad's extent grows by the half size's 0.5 margin; the animated object is left out.
    const kq_tobj3d& left = sector->obj3d[kq_scn3d_getobj3dindex(sector, kq_scn3d_getnamedobj3d(sector, "left"))];
    // With a half size of 10.5 the left edge is -40 - 10.5 = -50.5 and the right edge is 60 + 10.5
    // = 70.5. The root then has its centre at 10 and a half size of 60.5.
    const float low = left.posx + left.spherex - left.sizex;
    EXPECT_FLOAT_EQ(tree.node[0].posx - tree.node[0].sizex, low);
    EXPECT_FLOAT_EQ(tree.node[0].posx + tree.node[0].sizex, 60 + left.sizex);
    // An item holds both an index and a pointer to the same object, and the two have to agree for
    // each item in the tree.
    for (int n = 0; n < tree.nbnode; ++n)
        for (int i = 0; i < tree.node[n].nbinclude; ++i)
            EXPECT_EQ(tree.node[n].include[i].pointer, &sector->obj3d[tree.node[n].include[i].index]);
    kq_world3d_deleteoctree(world);
    EXPECT_EQ(world->sector[0].octree.nbnode, 0);
    kq_world3d_free(world);
}

TEST_F(KqWorld3d, TheOctreeItemCallbackAnswersByMode)
{
    kq_tscn3d* sector = kq_scn3d_new();
    addcentredquad(sector, "big", 0, 100);
    addcentredquad(sector, "small", 30, 5);
    const kq_tobj3d& small = sector->obj3d[1];
    float x = 50, y = 50, z = 50, radius = 0;
    int32_t index = 0;
    // Mode 0: the first object from the index whose extent round the point fits.
    EXPECT_EQ(kq_world3d_insertoctreecallback(&x, &y, &z, &radius, &index, sector, KQ_OCTREE_FIND, 0, 0, 0), &small);
    // The index is both input and output. The search starts at 0, where "big" with about 100.5
    // does not fit into 50, and moves on to "small", which reaches 30 + 5.5 = 35.5 and fits.
    EXPECT_EQ(index, 1);
    EXPECT_FLOAT_EQ(x, small.sizex + 30);
    EXPECT_FLOAT_EQ(y, small.sizey);
    EXPECT_FLOAT_EQ(radius, std::sqrt(x * x + y * y + z * z));
    // Index 2 equals the object count, so the search has nothing left to try.
    index = 2;
    EXPECT_EQ(kq_world3d_insertoctreecallback(&x, &y, &z, &radius, &index, sector, KQ_OCTREE_FIND, 0, 0, 0), nullptr);
    index = 1;
    EXPECT_EQ(kq_world3d_insertoctreecallback(&x, &y, &z, &radius, &index, sector, KQ_OCTREE_CENTRE, 0, 0, 0), &small);
    // This mode gives the centre in scene coordinates, the pivot plus the sphere's offset. The y
    // and z pivots are 0 and are left out of the expected value.
    EXPECT_EQ(std::make_tuple(x, y, z), std::make_tuple(small.posx + small.spherex, small.spherey, small.spherez));
    EXPECT_EQ(kq_world3d_insertoctreecallback(&x, &y, &z, &radius, &index, sector, KQ_OCTREE_EXTENT, 0, 0, 0), &small);
    // Here the size comes back without the object's position, so x is about 5.5, not the 35.5 of
    // the find mode.
    EXPECT_EQ(std::make_tuple(x, y, z), std::make_tuple(small.sizex, small.sizey, small.sizez));
    EXPECT_FLOAT_EQ(radius, std::sqrt(x * x + y * y + z * z));
    EXPECT_EQ(kq_world3d_insertoctreecallback(&x, &y, &z, &radius, &index, sector, 3, 0, 0, 0), nullptr);
    // A null output makes the call answer null, even in a mode that is asked for the centre.
    EXPECT_EQ(kq_world3d_insertoctreecallback(&x, &y, &z, nullptr, &index, sector, KQ_OCTREE_CENTRE, 0, 0, 0), nullptr);
    index = 7;
    EXPECT_EQ(kq_world3d_insertoctreecallback(&x, &y, &z, &radius, &index, sector, KQ_OCTREE_CENTRE, 0, 0, 0), nullptr);
    EXPECT_EQ(kq_world3d_updateoctreecallback(1, sector), &small);
    for (int32_t outside : {-1, 2}) EXPECT_EQ(kq_world3d_updateoctreecallback(outside, sector), nullptr);
    // This scene was not inserted into a world, so the test releases it itself.
    kq_scn3d_free(sector);
}

} // namespace
