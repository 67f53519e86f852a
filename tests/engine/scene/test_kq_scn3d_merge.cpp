// Merging scenes, duplicating objects and splitting objects into pieces, the split compared with
// its literal form on random meshes.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/kq_sys.h"
#include "engine/files/kq_field.h"
#include "tests/engine/scene/kq_scn3d_edit_fixture.h"
#include "tests/support/kq_scn3d_rewriteref.h"

namespace {

// Shared by the tests of this file, so a test sets it back to zero just before the call whose
// releases it counts.
int deleted = 0;
void countdeletion(void*) { ++deleted; }

class KqScn3dMerge : public KqScn3dEditTest {
protected:
    // Puts a fresh field with a single key in the system slot and takes it out again in the second
    // function. The level is stored as text under index 0, which is how the random mesh test later
    // rewrites it without naming the key.
    void setlevel(int level)
    {
        use(
            [level] {
                kq_sys_setfield(kq_field_new());
                kq_field_insertkey(kq_sys_getfield(), "importer_optimizationlevel", std::to_string(level).c_str(), "");
            },
            [] {
                kq_field_free(kq_sys_getfield());
                kq_sys_setfield(nullptr);
            });
    }

    // One object "strip" of n quads 8 wide of their own points (well above the welding size),
    // quad k's centre at x = 10 k.
    int addstrip(int n)
    {
        // Quad k spans x from 10k - 4 to 10k + 4: quad 0 ends at 4 and quad 1 starts at 6.
        // Neighbours therefore never touch, and their centres lie exactly 10 apart, which the
        // split distances in the tests count on.
        kq_scn3d_insertobj3d(scene, "strip", 0, 0, 0);
        const int index = scene->nbobj3d - 1;
        for (int k = 0; k < n; ++k) {
            const float x = k * 10.0f - 4.0f;
            addface(index, 0, KQ_RENDER_MAP, {{x, 0, 0}, {x + 8, 0, 0}, {x + 8, 8, 0}, {x, 8, 0}});
        }
        return index;
    }

    // Names in object order, so a comparison also checks the order in which pieces were appended.
    std::vector<std::string> names()
    {
        std::vector<std::string> list;
        for (int i = 0; i < scene->nbobj3d; ++i) list.emplace_back(obj(i)->name);
        return list;
    }

    std::vector<int> facecounts()
    {
        std::vector<int> list;
        for (int i = 0; i < scene->nbobj3d; ++i) list.push_back(obj(i)->nbface);
        return list;
    }
};

// The receiving scene has wood and stone in slots 0 and 1, the source WOOD, glass and a material
// without picture in slots 0 to 2. WOOD matches wood whatever the case, so glass is the one new
// slot, number 2.
TEST_F(KqScn3dMerge, MergingMapsMaterialsByPictureNameAndRenumbersTheHierarchy)
{
    addmaterial("wood");
    addmaterial("stone");
    const int own = addquadobject(1);
    // The callback makes the release of this object's wrapper visible as a count.
    kq_obj3d_setparentclass(obj(own), &deleted, countdeletion);
    kq_scn3d_insertcameraanimangle(scene, 0, 1, 1, 1, 0, 0, 0);

    kq_tscn3d* source = kq_scn3d_new();
    // The fixture's helpers work on the member scene, so the two pointers trade places while the
    // source is filled and trade back before the merge.
    std::swap(source, scene);
    addmaterial("WOOD");
    addmaterial("glass");
    const int nopicture = addmaterial("none");
    // The pointer is cleared after the free, so the material counts as having no picture and
    // nothing reaches the released bitmap.
    kq_bitmap_free(scene->material[nopicture].bitmap);
    scene->material[nopicture].bitmap = nullptr;
    const int parent = addquadobject(1), child = addquadobject(0);
    // Slot 1 is glass, slot 2 the material without picture, and slot 7 lies past the source's
    // three materials. Together with the first face in slot 0, the child covers a matched, an
    // added, a nameless and an invalid material.
    for (const int slot : {1, 2, 7}) addface(child, 0, KQ_RENDER_MAP), obj(child)->face[obj(child)->nbface - 1].material[0] = slot;
    kq_scn3d_linkobj3d(scene, child, parent);
    kq_scn3d_insertcameraanimangle(scene, 0, 2, 2, 2, 0, 0, 0);
    kq_scn3d_updatenbmaxanim(scene);
    std::swap(source, scene);

    // Counting starts here, so that a release during the setup could not be taken for one made by
    // the merge.
    deleted = 0;
    kq_scn3d_mergescn3d(scene, source);
    EXPECT_EQ(deleted, 1) << "the receiving wrappers are released";
    ASSERT_EQ(scene->nbmaterial, 3) << "glass added once";
    EXPECT_STREQ(kq_bitmap_getname(scene->material[0].bitmap), "WOOD") << "the source picture replaces its namesake";
    EXPECT_STREQ(kq_bitmap_getname(scene->material[2].bitmap), "glass");
    ASSERT_EQ(scene->nbobj3d, 3);
    // The parent's face used source slot 1, glass, which is slot 2 in the merged list.
    EXPECT_EQ(obj(1)->face[0].material[0], 2);
    std::vector<int> slots;
    for (int f = 0; f < obj(2)->nbface; ++f) slots.push_back(obj(2)->face[f].material[0]);
    EXPECT_EQ(slots, std::vector<int>({0, 2, 0, 0})) << "no picture and out of range go to material 0";
    EXPECT_EQ(source->obj3d[1].face[2].material[0], 2) << "the source stays";
    // The source's objects 0 and 1 land behind the one object already there and become 1 and 2, so
    // the child's parent index moves from 0 to 1.
    EXPECT_EQ(obj(2)->parent, 1);
    expecthierarchy("merged");
    EXPECT_EQ(obj(1)->scene, scene);
    ASSERT_EQ(scene->nbcamera, 2);
    EXPECT_EQ(scene->camera[1].px, 2.0f) << "source keys after the receiving scene's";
    EXPECT_EQ(scene->nbmaxanim, 2);
    // Differing addresses show that the points were copied. Sharing them would leave the merged
    // scene with dangling pointers once the source is freed below.
    EXPECT_NE(obj(1)->pointsrc, source->obj3d[0].pointsrc);

    kq_scn3d_mergescn3d(scene, scene);
    EXPECT_EQ(scene->nbobj3d, 3) << "a self-merge does nothing";
    // The merge leaves ownership of the source with the caller.
    kq_scn3d_free(source);
}

// The chain root, mid, leaf has objects 0, 1 and 2. Copying mid gives object 3, hung under root as
// its last child but without a copy of leaf; copying root gives object 4 as the last root.
TEST_F(KqScn3dMerge, DuplicatesAreSiblingsWithoutChildren)
{
    const int root = addquadobject(), mid = addquadobject(), leaf = addquadobject();
    kq_scn3d_linkobj3d(scene, mid, root);
    kq_scn3d_linkobj3d(scene, leaf, mid);
    // The wrapper sits on leaf, not on the object being copied, so the count shows that a copy
    // also releases wrappers of other objects.
    kq_obj3d_setparentclass(obj(leaf), &deleted, countdeletion);
    deleted = 0;
    kq_scn3d_copyobj3d(scene, mid);
    EXPECT_EQ(deleted, 1);
    ASSERT_EQ(scene->nbobj3d, 4);
    EXPECT_STREQ(obj(3)->name, obj(mid)->name);
    EXPECT_EQ(obj(3)->nbchild, 0);
    EXPECT_EQ(obj(root)->child[obj(root)->nbchild - 1], 3);
    EXPECT_NE(obj(3)->face, obj(mid)->face);
    kq_scn3d_copyobj3d(scene, root);
    EXPECT_EQ(kq_scn3d_getindexedparentobj3d(scene, scene->nbroot - 1), 4);
    // Index 9 lies past the five objects, and the call must leave the scene as it is.
    kq_scn3d_copyobj3d(scene, 9);
    EXPECT_EQ(scene->nbobj3d, 5);
    expecthierarchy("duplicated");
}

// With centres 10 apart and a distance of 15, a face reaches its direct neighbours but not the
// next ones at 20. Level 0 groups around the first face left, giving 0 and 1, then 2 and 3. Level
// 2 takes the largest group, first 0 to 2 around face 1, and face 9 remains alone. What is left at
// the end stays in the original object.
TEST_F(KqScn3dMerge, SplittingAStripTakesPiecesInOrder)
{
    struct Case {
        int level;
        std::vector<std::string> names;
        std::vector<int> faces;
    };
    const std::vector<Case> cases = {
        {0, {"strip", "strip_exploded0", "strip_exploded1", "strip_exploded2", "strip_exploded3"}, {2, 2, 2, 2, 2}},
        {2, {"strip", "strip_exploded0", "strip_exploded1", "strip_exploded2"}, {1, 3, 3, 3}},
    };
    for (const Case& c : cases) {
        // Level 0 runs with no setting installed, so this case also covers the default.
        if (c.level != 0) setlevel(c.level);
        const int index = addstrip(10);
        kq_scn3d_explodeobj3d(scene, index, 15.0f);
        EXPECT_EQ(names(), c.names) << "level " << c.level;
        EXPECT_EQ(facecounts(), c.faces) << "level " << c.level;
        float x, y, z;
        // Object 1 is the first piece taken: quads 0 and 1 have their middle at x = 5, quads 0 to
        // 2 at x = 10.
        kq_obj3d_getpos(obj(1), &x, &y, &z);
        EXPECT_FLOAT_EQ(x, c.level == 2 ? 10.0f : 5.0f) << "pieces are centred";
        while (scene->nbobj3d > 0) kq_scn3d_deleteobj3d(scene, 0);
    }
}

TEST_F(KqScn3dMerge, SplittingWithinOneGroupOrWithoutADistanceOnlyWelds)
{
    const int index = addstrip(4);
    // A NaN fails every ordered comparison, so it can slip past a range test that stops the
    // negative value; it has its own turn here.
    for (const float d : {1.0f, -5.0f, std::nanf("")}) {
        kq_scn3d_explodeobj3d(scene, index, d);
        EXPECT_EQ(scene->nbobj3d, 1) << d;
        EXPECT_EQ(obj(index)->nbface, 4) << d;
    }
    // The outermost centres, 0 and 30, are within 100 of each other, so the whole strip is one
    // group and no piece is cut off. Its middle is x = 15.
    kq_scn3d_explodeobj3d(scene, index, 100.0f);
    EXPECT_EQ(scene->nbobj3d, 1);
    EXPECT_EQ(obj(index)->nbface, 4);
    float x, y, z;
    kq_obj3d_getpos(obj(index), &x, &y, &z);
    EXPECT_FLOAT_EQ(x, 15.0f) << "re-centred";
}

// A NaN corner makes the middle face's centre NaN, so its distance compares as near to nothing,
// itself included. A split that waits for a group to take that face would never finish. Faces 0
// and 2 are 20 apart, beyond the distance of 15, and are separate anyway.
TEST_F(KqScn3dMerge, AFaceWithoutACentreIsAPieceOfItsOwn)
{
    const int index = addstrip(3);
    obj(index)->pointsrc[obj(index)->pointface[obj(index)->face[1].firstpointface].point].x = std::nanf("");
    kq_scn3d_explodeobj3d(scene, index, 15.0f);
    EXPECT_EQ(facecounts(), std::vector<int>({1, 1, 1})) << "the split ends, each face a piece";
}

TEST_F(KqScn3dMerge, SplittingMatchesTheLiteralSplitOnRandomMeshes)
{
    setlevel(2);
    int split = 0;
    for (unsigned seed = 1; seed <= 12; ++seed) {
        // The largest group of any seed, or (level 0) the first face's.
        kq_field_setindexedkeyvalue(kq_sys_getfield(), 0, seed % 4 == 0 ? "0" : "2");
        // The same seed builds the mesh twice. One copy goes through the engine and one through
        // the reference, since splitting changes a scene in place.
        const auto built = buildtwice(seed, [this](std::mt19937& random) {
            std::uniform_real_distribution<float> place(0.0f, 120.0f);
            std::uniform_int_distribution<int> count(1, 40);
            kq_scn3d_insertobj3d(scene, "mesh", 1, 2, 3);
            const int n = count(random);
            for (int k = 0; k < n; ++k) {
                const float x = place(random), y = place(random), z = place(random) * 0.25f;
                addface(0, 0, KQ_RENDER_MAP, {{x, y, z}, {x + 10, y, z}, {x + 10, y + 10, z + 5}});
            }
        });
        // Distances are 15, 25, 35 and 45 for seed remainders 0 to 3, so the level 0 seeds 4, 8
        // and 12 all use 15.
        const float d = 15.0f + 10.0f * static_cast<float>(seed % 4);
        kq_scn3d_explodeobj3d(built[0], 0, d);
        kq_reference_explodeobj3d(built[1], 0, d);
        EXPECT_EQ(kq_scn3dmesh(built[0]), kq_scn3dmesh(built[1])) << "seed " << seed;
        // Counts the seeds where a split really took place; two meshes left whole would match
        // without testing much.
        split += built[0]->nbobj3d > 1 ? 1 : 0;
        kq_scn3d_free(built[0]);
        kq_scn3d_free(built[1]);
    }
    EXPECT_GE(split, 8) << "most meshes fall into pieces";
}

// Grids sharing their points (some closer than the welding size), with point normals, under a
// parent, and with two faces' corner blocks out of face order (split the literal way).
TEST_F(KqScn3dMerge, SplittingSharedPointsMatchesTheLiteralSplit)
{
    setlevel(2);
    for (const int variant : {0, 1, 2}) {
        const auto built = buildtwice(static_cast<unsigned>(variant + 1), [this, variant](std::mt19937& random) {
            // Grid points are 10 apart and move by up to 4.6 on each axis, so two neighbours can
            // come as near as 0.8 along an axis.
            std::uniform_real_distribution<float> shake(-4.6f, 4.6f);
            kq_scn3d_insertobj3d(scene, "root", 0, 0, 0);
            kq_scn3d_insertobj3d(scene, "grid", 1, 2, 3);
            kq_scn3d_linkobj3d(scene, 1, 0);
            kq_tobj3d* object = obj(1);
            constexpr int n = 9;
            for (int y = 0; y <= n; ++y)
                for (int x = 0; x <= n; ++x)
                    kq_obj3d_insertpoint(object, x * 10.0f + shake(random), y * 10.0f + shake(random), shake(random));
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < n; ++x) {
                    // Points are stored row by row, n + 1 to a row. For x = 2, y = 1 the square
                    // has corners 12, 13, 23 and 22, and its two triangles share the diagonal from
                    // 12 to 23.
                    const int a = y * (n + 1) + x;
                    kq_obj3d_insertface(object, a, a + 1, a + n + 2);
                    kq_obj3d_insertface(object, a, a + n + 2, a + n + 1);
                }
            if (variant >= 1) kq_obj3d_makenormpts(object);
            // Only the face records trade places. The corners stay where they were, so face 0 now
            // refers to the block behind that of face 1.
            if (variant == 2) std::swap(object->face[0], object->face[1]);
        });
        kq_scn3d_explodeobj3d(built[0], 1, 25.0f);
        kq_reference_explodeobj3d(built[1], 1, 25.0f);
        // The count includes the root and what remains of the grid, so more than 4 means at least
        // three pieces were cut off.
        EXPECT_GT(built[0]->nbobj3d, 4) << "variant " << variant;
        EXPECT_EQ(kq_scn3dmesh(built[0]), kq_scn3dmesh(built[1])) << "variant " << variant;
        kq_scn3d_free(built[0]);
        kq_scn3d_free(built[1]);
    }
}

}  // namespace
