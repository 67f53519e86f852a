// The ground generator's record and terrain: picture sizes through the setters, the relief of the
// ground and ceiling faces, closed corners, clamped edges and the light markers.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "tests/engine/assettools/kq_groundgenerator_fixture.h"

namespace {

using KqGroundgenerator = KqGroundgeneratorTest;

TEST_F(KqGroundgenerator, HeightSizesRiseToPowersOfTwoAndTheGroundFollows)
{
    kq_groundgenerator_setbitmapheight(grey("h", 20, 20, 0));
    kq_groundgenerator_setbitmapground(grey("g", 8, 8, 0));
    EXPECT_EQ(kq_bitmap_getsizex(ptr_tgroundgenerator.height), 32);
    EXPECT_EQ(kq_bitmap_getsizey(ptr_tgroundgenerator.height), 32);
    EXPECT_EQ(kq_bitmap_getsizex(ptr_tgroundgenerator.ground), 1024);
    EXPECT_EQ(kq_bitmap_getsizey(ptr_tgroundgenerator.ground), 1024);
    // A new height picture takes the ground picture along.
    kq_tbitmap* old = ptr_tgroundgenerator.height;
    kq_groundgenerator_setbitmapheight(grey("h2", 3, 2000, 0));
    kq_bitmap_free(old);
    EXPECT_EQ(kq_bitmap_getsizex(ptr_tgroundgenerator.height), 16);
    EXPECT_EQ(kq_bitmap_getsizey(ptr_tgroundgenerator.height), 1024);
    EXPECT_EQ(kq_bitmap_getsizex(ptr_tgroundgenerator.ground), 512);
    EXPECT_EQ(kq_bitmap_getsizey(ptr_tgroundgenerator.ground), 32768);
}

TEST_F(KqGroundgenerator, WithoutAHeightPictureTheOthersAreNotTaken)
{
    kq_tbitmap* ground = grey("g", 8, 8, 0);
    kq_groundgenerator_setbitmapground(ground);
    kq_groundgenerator_setbitmapheightceiling(ground);
    EXPECT_EQ(ptr_tgroundgenerator.ground, nullptr);
    EXPECT_EQ(ptr_tgroundgenerator.heightceiling, nullptr);
    EXPECT_EQ(kq_bitmap_getsizex(ground), 8);
    kq_bitmap_free(ground);
    // Generation without a height picture frees what there is and gives nothing.
    ptr_tgroundgenerator.groundceiling = grey("gc", 8, 8, 0);
    EXPECT_EQ(kq_groundgenerator_generatescn3d(), nullptr);
    EXPECT_EQ(ptr_tgroundgenerator.groundceiling, nullptr);
}

TEST_F(KqGroundgenerator, TwentyPixelsMakeTwoByTwoTilesOf512Faces)
{
    kq_groundgenerator_setbitmapheight(grey("h", 20, 20, 0));
    kq_tscn3d* scene = build();
    EXPECT_EQ(objectnames(scene).size(), 4u);
    for (int o = 0; o < scene->nbobj3d; ++o) {
        EXPECT_EQ(scene->obj3d[o].nbface, 512) << o;
        EXPECT_EQ(scene->obj3d[o].collisionid, 1u);
        EXPECT_NE(kq_obj3d_getsmoothlight(&scene->obj3d[o]), 0);
    }
    const std::vector<float> ys = cornerys(scene, 17, 5);
    EXPECT_EQ(ys.size(), 6u); // an inner corner belongs to six triangles
    EXPECT_TRUE(std::all_of(ys.begin(), ys.end(), [](float y) { return y == 0.0f; }));
}

// One tile: the height picture, then optionally the ceiling picture, and the heights corner (5, 5)
// takes in every face.
struct ReliefCase {
    const char* what;
    int ground;       // grey level of the height picture's pixel (5, 5), the others black
    int ceilingrgb[3]; // the ceiling picture's colour; -1 for none
    std::set<float> ys;
};

TEST_F(KqGroundgenerator, GroundAndCeilingCornersTakeTheirHeights)
{
    const ReliefCase cases[] = {
        {"black ground", 0, {-1, -1, -1}, {0.0f}},
        {"white ground", 255, {-1, -1, -1}, {-3060.0f}},
        {"black ceiling", 0, {0, 0, 0}, {0.0f, -4000.0f}},
        {"white ceiling", 0, {255, 255, 255}, {0.0f, -940.0f}},
        // Ground 3000 above a ceiling at 2000: both at their mean.
        {"crossing", 250, {200, 200, 100}, {-2500.0f}},
    };
    for (const ReliefCase& c : cases) {
        kq_groundgenerator_free();
        kq_tbitmap* height = grey("h", 16, 16, 0);
        paint(height, 5, 5, 1, 1, c.ground, c.ground, c.ground);
        kq_groundgenerator_setbitmapheight(height);
        if (c.ceilingrgb[0] >= 0) {
            kq_tbitmap* ceiling = grey("c", 16, 16, 0);
            paint(ceiling, 0, 0, 16, 16, c.ceilingrgb[0], c.ceilingrgb[1], c.ceilingrgb[2]);
            kq_groundgenerator_setbitmapheightceiling(ceiling);
        }
        kq_tscn3d* scene = kq_groundgenerator_buildscn3d(nullptr);
        const std::vector<float> ys = cornerys(scene, 5, 5);
        EXPECT_EQ(std::set<float>(ys.begin(), ys.end()), c.ys) << c.what;
        EXPECT_EQ(nbface(scene), c.ceilingrgb[0] >= 0 ? 1024 : 512) << c.what;
        kq_scn3d_free(scene);
    }
}

TEST_F(KqGroundgenerator, TrianglesOfClosedCornersVanishFromGroundAndCeiling)
{
    // Ground 3060 on columns 0..7 under a white ceiling at 940: corners 0..7 are closed.
    kq_tbitmap* height = grey("h", 16, 16, 0);
    paint(height, 0, 0, 8, 16, 255, 255, 255);
    kq_groundgenerator_setbitmapheight(height);
    kq_groundgenerator_setbitmapheightceiling(grey("c", 16, 16, 255));
    kq_tscn3d* scene = build();
    // Cells 0..6 of each row are closed all round: 7 x 16 cells, two triangles, ground and ceiling.
    EXPECT_EQ(nbface(scene), 1024 - 7 * 16 * 2 * 2);
    // Column 7 still has faces, its corners at the mean of ground and ceiling.
    const std::vector<float> ys = cornerys(scene, 7, 3);
    ASSERT_FALSE(ys.empty());
    EXPECT_EQ(std::set<float>(ys.begin(), ys.end()), std::set<float>{-2000.0f});
}

TEST_F(KqGroundgenerator, TheLastCornersReadTheEdgePixels)
{
    kq_tbitmap* height = grey("h", 16, 16, 0);
    paint(height, 15, 15, 1, 1, 255, 255, 255);
    kq_groundgenerator_setbitmapheight(height);
    kq_tscn3d* scene = build();
    for (const auto& [x, z] : {std::pair{15, 15}, std::pair{16, 15}, std::pair{15, 16}, std::pair{16, 16}}) {
        const std::vector<float> ys = cornerys(scene, x, z);
        ASSERT_FALSE(ys.empty()) << x << "," << z;
        EXPECT_EQ(std::set<float>(ys.begin(), ys.end()), std::set<float>{-3060.0f}) << x << "," << z;
    }
    EXPECT_EQ(std::set<float>{cornerys(scene, 14, 14).front()}, std::set<float>{0.0f});
}

TEST_F(KqGroundgenerator, LightMarkersCoverEveryTileCorner)
{
    ptr_tgroundgenerator.flags = KQ_GROUNDGENERATOR_LIGHTNING;
    for (const bool ceiling : {false, true}) {
        kq_groundgenerator_free();
        kq_groundgenerator_setbitmapheight(grey("h", 32, 32, 0));
        if (ceiling) kq_groundgenerator_setbitmapheightceiling(grey("c", 32, 32, 0));
        kq_tscn3d* scene = kq_groundgenerator_buildscn3d(nullptr);
        std::vector<std::string> markers;
        for (int o = 0; o < scene->nbobj3d; ++o)
            if (std::string(scene->obj3d[o].name).rfind("light_groundgenerator_", 0) == 0) {
                markers.emplace_back(scene->obj3d[o].name);
                EXPECT_NE(kq_obj3d_ishided(&scene->obj3d[o]), 0);
            }
        const size_t expected = ceiling ? 36 : 9;
        ASSERT_EQ(markers.size(), expected);
        for (size_t k = 0; k < expected; ++k)
            EXPECT_NE(std::find(markers.begin(), markers.end(), "light_groundgenerator_" + std::to_string(k)),
                      markers.end());
        kq_scn3d_free(scene);
    }
}

TEST_F(KqGroundgenerator, GroundTexturesAreCutPerTile)
{
    kq_groundgenerator_setbitmapheight(grey("h", 32, 16, 0));
    kq_tbitmap* ground = grey("g", 1024, 512, 0);
    paint(ground, 512, 0, 512, 512, 255, 0, 0);
    kq_groundgenerator_setbitmapground(ground);
    kq_tscn3d* scene = build();
    kq_tmaterial3d* second = kq_scn3d_getnamedmaterial3d(scene, "Groundgenerator_1");
    ASSERT_NE(second, nullptr);
    kq_tmaterial3d* first = kq_scn3d_getnamedmaterial3d(scene, "Groundgenerator_0");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(object(scene, "Groundgenerator_1").face[0].material[0], kq_scn3d_getmaterial3dindex(scene, second));
    EXPECT_EQ(object(scene, "Groundgenerator_0").face[0].material[0], kq_scn3d_getmaterial3dindex(scene, first));
    int32_t a = 0, r = 0, g = 0, b = 0;
    kq_bitmap_getpixel(second->bitmap, 5, 5, &a, &r, &g, &b);
    EXPECT_EQ(r, 255);
    kq_bitmap_getpixel(first->bitmap, 5, 5, &a, &r, &g, &b);
    EXPECT_EQ(r, 0);
}

} // namespace
