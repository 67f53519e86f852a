// The face order by channel-0 material and render mode, and the smoothing of baked light over
// coincident corners.
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "tests/engine/scene/kq_scn3d_fixture.h"

namespace {

// The two channel-0 values that decide a face's place. The material is signed, so -1 comes before
// 0; the mode is an unsigned byte, so 200 comes after 100, where a signed byte would turn them
// round.
struct tkey {
    int32_t material;
    uint8_t render;
};

TEST(KqObj3dSortFace, FaceComesAfterByMaterialThenMode)
{
    // The answer is 1 only when a must come strictly after b. Material decides first, so {2, 0}
    // follows {1, 25} despite its lower mode. Equal keys give 0 both ways, which lets a sort keep
    // their order.
    struct tcase {
        tkey a, b;
        int after;
    };
    const tcase cases[] = {
        {{2, 0}, {1, 25}, 1}, {{1, 25}, {2, 0}, 0}, {{1, 5}, {1, 4}, 1},   {{1, 4}, {1, 5}, 0},
        {{1, 4}, {1, 4}, 0},  {{-1, 9}, {1, 0}, 0}, {{1, 0}, {-1, 9}, 1},  {{0, 200}, {0, 100}, 1},
    };
    for (const tcase& c : cases) {
        kq_tobj3dface a{}, b{};
        a.material[0] = c.a.material, a.render[0] = c.a.render;
        b.material[0] = c.b.material, b.render[0] = c.b.render;
        EXPECT_EQ(kq_obj3d_sortfacecb(&a, &b), c.after) << c.a.material << "/" << int(c.a.render) << " vs "
                                                         << c.b.material << "/" << int(c.b.render);
    }
}

class KqObj3dSort : public KqObj3dTest {};

// Fits the typed comparison to the untyped signature that kq_array_sort calls; the last argument
// is not needed.
int insertionorder(void* a, void* b, void*)
{
    return kq_obj3d_sortfacecb(static_cast<kq_tobj3dface*>(a), static_cast<kq_tobj3dface*>(b));
}

TEST_F(KqObj3dSort, FacesTakeTheInsertionSortsOrderWithTheirCorners)
{
    // The fixed seed gives the same faces on every run, so a failure can be repeated.
    std::mt19937 random(7);
    kq_tobj3d* o = object({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    for (int f = 0; f < 700; ++f) {
        kq_obj3d_insertface(o, 0, 1, 2);
        // Materials run from -2 to 4. About a quarter of the modes lie from 253 to 255 and the
        // others from 0 to 25. That makes at most 7 * 29 = 203 different keys for 700 faces, so
        // many faces tie and the order among equals is tested too.
        o->face[f].material[0] = static_cast<int32_t>(random() % 7) - 2;
        o->face[f].render[0] = static_cast<uint8_t>(random() % 4 == 0 ? 255 - random() % 3 : random() % 26);
        o->face[f].sortdepth = f;  // names the face
    }
    // The copy must be taken before sorting. Sorted with the general array sort, it serves as the
    // reference for the object's own.
    std::vector<kq_tobj3dface> expected(o->face, o->face + o->nbface);
    // Room for one face, handed to the sort as its working space.
    kq_tobj3dface temp;
    kq_array_sort(o->nbface, expected.data(), sizeof(kq_tobj3dface), insertionorder, &temp, nullptr);
    wrapoctree(o);
    kq_obj3d_sortface(o);
    EXPECT_EQ(deletions, 1) << "the octree is dropped";
    for (int f = 0; f < o->nbface; ++f) {
        // Comparing the keys alone would miss equal faces that changed places, so the face's
        // number is compared.
        ASSERT_EQ(o->face[f].sortdepth, expected[f].sortdepth) << f;
        // Each face keeps its own corners.
        EXPECT_EQ(o->face[f].firstpointface, 3 * o->face[f].sortdepth) << f;
    }
    kq_obj3d_sortface(nullptr);
}

class KqObj3dSmooth : public KqScn3dTest {
protected:
    // A triangle pair sharing the edge from point 1 to point 2, smoothing group 1, lit and mapped
    // objects' flag set, sphere made.
    int addpair(float z = 0.0f)
    {
        // The argument z shifts the points themselves and leaves the pivot where it is.
        const int o = addobject({{0, 0, z}, {1, 0, z}, {0, 1, z}, {1, 1, z}}, {{0, 1, 2}, {1, 3, 2}});
        for (int f = 0; f < 2; ++f) kq_obj3d_setfacesmoothinggroup(obj(o), f, 1);
        // Smoothing needs a lighting flag and a sphere with a radius; without either, the colours
        // stay as they are.
        kq_obj3d_setsmoothlight(obj(o));
        kq_obj3d_makesphere(obj(o));
        return o;
    }

    void setcolor(int o, int f, int k, std::vector<int> c) { kq_obj3d_setpointfacecolor(obj(o), f, k, c[0], c[1], c[2], c[3]); }

    std::vector<int> color(int o, int f, int k)
    {
        int32_t a, r, g, b;
        kq_obj3d_getpointfacecolor(obj(o), f, k, &a, &r, &g, &b);
        return {a, r, g, b};
    }

    // Face 0's corners on the shared edge are 1 and 2, face 1's are 0 and 2.
    void colourpair(int o)
    {
        // The shared corners differ in alpha, red and blue between the faces, so a mean can be
        // told from a copy. The two outer corners have colours of their own, which must survive.
        setcolor(o, 0, 0, {1, 10, 20, 30});
        for (int k : {1, 2}) setcolor(o, 0, k, {7, 200, 100, 0});
        for (int k : {0, 2}) setcolor(o, 1, k, {9, 100, 100, 50});
        setcolor(o, 1, 1, {3, 40, 50, 60});
    }
};

TEST_F(KqObj3dSmooth, SharedCornersTakeTheMeanAndLaterOnesCopyTheEarlier)
{
    const int o = addpair();
    colourpair(o);
    kq_obj3d_smoothlight(scene, obj(o));
    // Red is (200 + 100) / 2 = 150 and blue (0 + 50) / 2 = 25. Alpha is not averaged: face 0 keeps
    // its 7.
    for (int k : {1, 2}) EXPECT_EQ(color(o, 0, k), (std::vector<int>{7, 150, 100, 25})) << k;
    // Face 1 comes later and copies face 0's finished corner, alpha included, so its 9 becomes 7.
    // A fresh mean with the new value would give a red of 125 instead.
    for (int k : {0, 2}) EXPECT_EQ(color(o, 1, k), (std::vector<int>{7, 150, 100, 25})) << k;
    EXPECT_EQ(color(o, 0, 0), (std::vector<int>{1, 10, 20, 30}));
    EXPECT_EQ(color(o, 1, 1), (std::vector<int>{3, 40, 50, 60}));
}

TEST_F(KqObj3dSmooth, CasesLeftAlone)
{
    struct tcase {
        const char* what;
        void (*change)(kq_tobj3d*);
    };
    // Each change breaks a single condition of the smoothing. Group 6 has bits 2 and 4, which
    // share nothing with the first face's group 1.
    const tcase cases[] = {
        {"group 0 on the second face", [](kq_tobj3d* o) { kq_obj3d_setfacesmoothinggroup(o, 1, 0); }},
        {"groups without a common bit", [](kq_tobj3d* o) { kq_obj3d_setfacesmoothinggroup(o, 1, 6); }},
        {"no bit of 0x1fc", [](kq_tobj3d* o) { o->flags = KQ_OBJ3D_HIDDEN | KQ_OBJ3D_LOD; }},
        {"radius 0", [](kq_tobj3d* o) { o->sphere = 0.0f; }},
        {"shared points exactly one welding size apart",
         [](kq_tobj3d* o) {
             // Face 1 gets points of its own, numbers 4 and 6 for its shared corners, which the
             // insertions below create. They lie exactly 1 away from points 1 and 2, one on each
             // side, so the distance must be strictly less than the welding size to match.
             for (int k : {0, 2}) o->pointface[o->face[1].firstpointface + k].point = 4 + k;
             kq_obj3d_insertpoint(o, 1, 0, 1);
             kq_obj3d_insertpoint(o, 1, 1, 0);
             kq_obj3d_insertpoint(o, 0, 1, -1);
         }},
    };
    for (const tcase& c : cases) {
        // A new scene for each case, so that one change cannot affect the next.
        kq_scn3d_free(scene);
        scene = kq_scn3d_new();
        const int o = addpair();
        colourpair(o);
        // The change comes last because the set-up would otherwise overwrite the flags, groups or
        // radius it alters.
        c.change(obj(o));
        kq_obj3d_smoothlight(scene, obj(o));
        EXPECT_EQ(color(o, 0, 1), (std::vector<int>{7, 200, 100, 0})) << c.what;
        EXPECT_EQ(color(o, 1, 2), (std::vector<int>{9, 100, 100, 50})) << c.what;
    }
}

TEST_F(KqObj3dSmooth, OverlappingObjectsAreSmoothedInSceneSpace)
{
    // Object 1 lies on object 0 once its pivot is added.
    const int first = addpair(), second = addpair(-4.0f);
    kq_obj3d_setpos(obj(second), 0, 0, 4);
    colourpair(first);
    for (int f = 0; f < 2; ++f)
        for (int k = 0; k < 3; ++k) setcolor(second, f, k, {5, 0, 0, 0});
    kq_obj3d_smoothlight(scene, obj(second));
    // Every corner of the second finds an earlier coincident corner in the first.
    EXPECT_EQ(color(second, 0, 0), (std::vector<int>{1, 10, 20, 30}));
    // The whole colour is copied, so even the second object's alpha of 5 is replaced.
    EXPECT_EQ(color(second, 1, 1), (std::vector<int>{3, 40, 50, 60}));
    // The value is that of the first object's earliest corner there, not its mean with the
    // neighbouring face, because only the object passed in is smoothed.
    EXPECT_EQ(color(second, 0, 1), (std::vector<int>{7, 200, 100, 0}));
    EXPECT_EQ(color(first, 0, 1), (std::vector<int>{7, 200, 100, 0})) << "the other object is not changed";
}

TEST_F(KqObj3dSmooth, AnObjectOfAnotherSceneIsLeftAlone)
{
    // Object 0 has a far face, then one on object 1's; a copy of object 1 shares its arrays. Taken
    // for object 0, the copy would smooth object 0's corners with its own positions.
    const int first = addobject({{50, 50, 50}, {51, 50, 50}, {50, 51, 50}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
                                {{0, 1, 2}, {3, 4, 5}});
    // A radius set by hand, wide enough to span its two faces, which lie about 87 apart.
    obj(first)->sphere = 100.0f;
    const int second = addobject({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    kq_obj3d_setsmoothlight(obj(second));
    kq_obj3d_makesphere(obj(second));
    // One colour per face, all different, so that any mean or copy between faces would change a
    // value.
    const std::vector<int> colours[] = {{0, 10, 10, 10}, {0, 90, 90, 90}, {0, 30, 30, 30}};
    const std::pair<int, int> faces[] = {{first, 0}, {first, 1}, {second, 0}};
    for (int i = 0; i < 3; ++i) {
        kq_obj3d_setfacesmoothinggroup(obj(faces[i].first), faces[i].second, 1);
        for (int k = 0; k < 3; ++k) setcolor(faces[i].first, faces[i].second, k, colours[i]);
    }
    // The copy equals object 1 in every field but has an address of its own, which is not in the
    // scene. Its array pointers are shared, so colours written through it would appear in object
    // 1.
    kq_tobj3d stranger = *obj(second);
    kq_obj3d_smoothlight(scene, &stranger);
    // A null scene and a null object must each be ignored, without a change to the colours checked
    // below.
    kq_obj3d_smoothlight(nullptr, obj(second));
    kq_obj3d_smoothlight(scene, nullptr);
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) EXPECT_EQ(color(faces[i].first, faces[i].second, k), colours[i]) << i << " " << k;
}

}  // namespace
