// The rendered thumbnails: frames reduced with and without their subject, and the menu atlas of the
// build, whose rendered regions replace the painted stand-ins, whose kit pictures wear the kits
// the menus' kit table gives them, and which the menu level stores as staged.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/image/kq_bitmap.h"
#include "engine/level/kq_base.h"
#include "tests/tools/datagen/datagen_fixture.h"
#include "tools/datagen/body/datagen_bodies.h"
#include "tools/datagen/gfx/datagen_gui.h"
#include "tools/datagen/validate/datagen_validate.h"
#include "tools/datagen/world/datagen_thumbnails.h"
#include "tools/kq_hostfile.h"

namespace {

using DatagenThumbnailsTest = DatagenTest;

bool samecolour(tkqcolor a, tkqcolor b)
{
    return a.a == b.a && a.r == b.r && a.g == b.g && a.b == b.b;
}

TEST(DatagenThumbnails, ReducingAveragesEachBlockAndKeepsOnlyTheSubject)
{
    // Two 2 x 2 blocks side by side.
    tkqcanvas frame(4, 2, kqresource_rgb(10, 20, 30)), background(4, 2, kqresource_rgb(10, 20, 30));
    frame.set(0, 0, kqresource_rgb(50, 60, 70)), frame.set(1, 0, kqresource_rgb(90, 100, 110));
    frame.set(0, 1, kqresource_rgb(70, 80, 90)), frame.set(1, 1, kqresource_rgb(70, 80, 90));
    frame.set(3, 1, kqresource_rgb(200, 0, 100));
    const struct {
        const tkqcanvas* background;
        tkqcolor left, right;
    } cases[] = {
        // Opaque: the mean of the block.
        {nullptr, {255, 70, 80, 90}, {255, 58, 15, 48}},
        // Cut out: the share of pixels that differ from the background, their mean colour.
        {&background, {255, 70, 80, 90}, {64, 200, 0, 100}},
    };
    for (const auto& c : cases) {
        const tkqcanvas reduced = datagen_thumbnail_reduce(frame, c.background, 2);
        ASSERT_EQ(reduced.sizex, 2);
        ASSERT_EQ(reduced.sizey, 1);
        EXPECT_TRUE(samecolour(reduced.pixel[0], c.left)) << int{reduced.pixel[0].a} << " " << int{reduced.pixel[0].r};
        EXPECT_TRUE(samecolour(reduced.pixel[1], c.right)) << int{reduced.pixel[1].a} << " " << int{reduced.pixel[1].r};
    }
    // Nothing but background is clear.
    EXPECT_EQ(datagen_thumbnail_reduce(background, &background, 2).pixel[1].a, 0);
}

// A rendered sprite's region and the atlas that holds it.
struct tsprite : datagen_tregion {
    const tkqcanvas* atlas = nullptr;
};

class DatagenMenuAtlasTest : public DatagenThumbnailsTest {
protected:
    // The menus' pictures and the portraits.
    tkqcanvas atlas{0, 0}, portraits{0, 0};
    datagen_tspriteset set, portraitset;

    void SetUp() override
    {
        DatagenThumbnailsTest::SetUp();
        ASSERT_TRUE(datagen_gui_loadatlas(KQ_DATA_OUT "/stage", "GUI_Menu", atlas, set));
        ASSERT_TRUE(datagen_gui_loadatlas(KQ_DATA_OUT "/stage", "GUI_Portrait", portraits, portraitset));
    }

    tsprite region(const std::string& sprite) const
    {
        tsprite found;
        for (const auto& [canvas, regions] : {std::pair{&atlas, &set}, {&portraits, &portraitset}})
            for (const datagen_tregion& r : regions->regions)
                if (r.name == sprite) static_cast<datagen_tregion&>(found) = r, found.atlas = canvas;
        EXPECT_NE(found.atlas, nullptr) << sprite;
        if (found.atlas == nullptr) found.atlas = &atlas, found.w = found.h = 1;
        return found;
    }

    static tkqcolor at(const tsprite& r, int x, int y) { return r.atlas->pixel[static_cast<size_t>(r.y + y) * r.atlas->sizex + r.x + x]; }

    // The figure alone: clear corners, an opaque body.
    static void expectfigure(const tsprite& r)
    {
        for (auto [x, y] : {std::pair{0, 0}, {r.w - 1, 0}, {0, r.h - 1}, {r.w - 1, r.h - 1}}) EXPECT_EQ(at(r, x, y).a, 0) << r.name;
        EXPECT_EQ(at(r, r.w / 2, r.h / 2).a, 255) << r.name;
    }

    // The opaque pixels of a part of a region (fractions of its size).
    static std::vector<tkqcolor> opaque(const tsprite& r, float left, float top, float right, float bottom)
    {
        std::vector<tkqcolor> pixels;
        for (int y = static_cast<int>(top * r.h); y < static_cast<int>(bottom * r.h); ++y)
            for (int x = static_cast<int>(left * r.w); x < static_cast<int>(right * r.w); ++x)
                if (const tkqcolor c = at(r, x, y); c.a == 255) pixels.push_back(c);
        return pixels;
    }
};

TEST_F(DatagenMenuAtlasTest, RenderedPicturesReplaceThePaintedStandIns)
{
    std::string text, error;
    datagen_tguiart art;
    datagen_tguifonts fonts;
    ASSERT_TRUE(kq_hostfile_read(KQ_DATA_DIR "/art/gui.txt", text));
    ASSERT_TRUE(datagen_gui_read(text, art, error)) << error;
    ASSERT_TRUE(datagen_gui_loadfonts(KQ_DATA_DIR, fonts, error)) << error;
    const std::vector<datagen_tshown> shown = datagen_thumbnails_shown();
    ASSERT_EQ(shown.size(), 4u + 9 + 6 * 7 + 12);
    std::vector<std::vector<tkqcolor>> cameras;
    for (const datagen_tshown& s : shown) {
        const tsprite r = region(s.sprite);
        auto recipe = std::find_if(art.recipes.begin(), art.recipes.end(), [&](const datagen_trecipe& x) { return x.name == s.sprite; });
        ASSERT_NE(recipe, art.recipes.end()) << s.sprite;
        tkqcanvas painted(0, 0);
        ASSERT_TRUE(datagen_gui_paint(*recipe, fonts, painted, error)) << error;
        // Of the pixels either one draws, most differ.
        int drawn = 0, differing = 0;
        for (int y = 0; y < r.h; ++y)
            for (int x = 0; x < r.w; ++x) {
                const tkqcolor a = painted.pixel[static_cast<size_t>(y) * r.w + x], b = at(r, x, y);
                drawn += a.a > 0 || b.a > 0;
                differing += !samecolour(a, b);
            }
        EXPECT_GT(differing, drawn / 2) << s.sprite;
        // Drawn in the screen's aspect: at most 10 % off the shape the menus show it in.
        EXPECT_NEAR(static_cast<float>(r.w) / r.h, static_cast<float>(s.width) / s.height, 0.1f * s.width / s.height) << s.sprite;
        if (s.sprite.rfind("Camera", 0) == 0) {
            cameras.emplace_back();
            for (int y = 0; y < r.h; ++y)
                for (int x = 0; x < r.w; ++x) cameras.back().push_back(at(r, x, y));
        }
    }
    // Nine views, no two alike.
    for (size_t a = 0; a < cameras.size(); ++a)
        for (size_t b = 0; b < a; ++b) {
            size_t same = 0;
            for (size_t i = 0; i < cameras[a].size(); ++i) same += samecolour(cameras[a][i], cameras[b][i]);
            EXPECT_LT(same, cameras[a].size() / 2) << "Camera" << a + 1 << " and Camera" << b + 1;
        }
}

TEST_F(DatagenMenuAtlasTest, EachKitPictureStandsAloneInItsKit)
{
    datagen_tbodyart art;
    std::string error;
    ASSERT_TRUE(datagen_bodies_read(KQ_DATA_DIR, art, error)) << error;
    // The menus' kit table: the sprite each kit button shows, kits 1 to 6.
    const struct {
        const char* sex;
        datagen_tsex index;
        int sprite[6];
    } tables[] = {{"Female", DATAGEN_FEMALE, {1, 6, 5, 4, 3, 2}}, {"Male", DATAGEN_MALE, {6, 3, 2, 1, 5, 4}}};
    for (const auto& t : tables)
        for (int kit = 1; kit <= 6; ++kit) {
            const std::string sprite = std::string("AvatarModel") + t.sex + std::to_string(t.sprite[kit - 1]);
            const tsprite r = region(sprite);
            expectfigure(r);
            // Most of its shirt below the chest stripe is nearer its kit's top in hue than any
            // other kit's.
            const int nearest = datagen_nearestkit(opaque(r, 0.4f, 0.33f, 0.6f, 0.42f), art.kits[t.index]);
            EXPECT_EQ(nearest, kit) << sprite;
        }
}

// The kit (0 to 6) whose top and bottom are together nearest in hue to the shirt's and the shorts'
// pixels: kits 0 and 6 share a white top and differ by their shorts.
int nearestoutfit(const std::vector<tkqcolor>& shirt, const std::vector<tkqcolor>& shorts, const std::vector<datagen_tkit>& kits)
{
    auto distance = [](const std::vector<tkqcolor>& pixels, tkqcolor to) {
        float total = 0;
        for (tkqcolor c : pixels) total += datagen_huedistance(c, to);
        return total / static_cast<float>(std::max<size_t>(pixels.size(), 1));
    };
    int best = 0;
    float nearest = 0;
    for (int k = 0; k < DATAGEN_NBKIT; ++k) {
        const float d = distance(shirt, kits[static_cast<size_t>(k)].top) + distance(shorts, kits[static_cast<size_t>(k)].bottom);
        if (k == 0 || d < nearest) best = k, nearest = d;
    }
    return best;
}

// The profile list's portraits: one per sex, skin and kit; kit 1, a new profile's, keeps the plain
// name.
struct tportrait {
    std::string sprite;
    datagen_tsex sex;
    int kit;
};
std::vector<tportrait> everyportrait()
{
    std::vector<tportrait> all;
    for (const auto& [sex, index] : {std::pair{"Female", DATAGEN_FEMALE}, {"Male", DATAGEN_MALE}})
        for (const char* skin : {"European", "African", "Asian"})
            for (int kit = 0; kit < DATAGEN_NBKIT; ++kit) all.push_back({std::string(sex) + skin + (kit == 1 ? "" : std::to_string(kit)), index, kit});
    return all;
}

// Each portrait wears the clothes the trainee is dressed in for its kit, as the kit pictures above
// do.
TEST_F(DatagenMenuAtlasTest, EachPortraitWearsTheKitOfItsName)
{
    datagen_tbodyart art;
    std::string error;
    ASSERT_TRUE(datagen_bodies_read(KQ_DATA_DIR, art, error)) << error;
    for (const tportrait& p : everyportrait()) {
        const tsprite r = region(p.sprite);
        expectfigure(r);
        // The shirt below the chest stripe and the left leg of the shorts.
        const std::vector<tkqcolor> shirt = opaque(r, 0.43f, 0.37f, 0.57f, 0.4f), shorts = opaque(r, 0.42f, 0.49f, 0.47f, 0.52f);
        ASSERT_FALSE(shirt.empty() || shorts.empty()) << p.sprite;
        EXPECT_EQ(nearestoutfit(shirt, shorts, art.kits[p.sex]), p.kit) << p.sprite;
    }
}

// The profile chooser shows the pointed player's portrait in its panel, above the goal: the figure
// stands whole in its picture, head to feet, clear of every edge (an edge across it would show as
// a hard cut), and fills most of its height.
TEST_F(DatagenMenuAtlasTest, EachPortraitShowsTheWholeFigure)
{
    for (const tportrait& p : everyportrait()) {
        const tsprite r = region(p.sprite);
        int left = r.w, top = r.h, right = -1, bottom = -1;
        for (int y = 0; y < r.h; ++y)
            for (int x = 0; x < r.w; ++x)
                if (at(r, x, y).a > 0) left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
        const int margin = r.h / 50;
        EXPECT_GE(top, margin) << p.sprite;
        EXPECT_LT(bottom, r.h - margin) << p.sprite;
        EXPECT_GE(left, margin) << p.sprite;
        EXPECT_LT(right, r.w - margin) << p.sprite;
        EXPECT_GT(bottom - top + 1, r.h * 3 / 4) << p.sprite;
    }
}

TEST_F(DatagenMenuAtlasTest, TheMenuLevelStoresTheAtlasesWithTheirThumbnails)
{
    std::string error;
    kq_tfilevirtual* mounted = datagen_validate_mount(KQ_DATA_OUT "/Pelvora.dat", error);
    ASSERT_NE(mounted, nullptr) << error;
    kq_tbase* menu = kq_base_load("levels/Menu_wii.wld");
    ASSERT_NE(menu, nullptr);
    for (const auto& [name, staged] : {std::pair{"GUI_Menu", &atlas}, {"GUI_Portrait", &portraits}}) {
        kq_tbitmap* stored = kq_base_getnamedbitmap(menu, name);
        ASSERT_NE(stored, nullptr) << name;
        ASSERT_EQ(kq_bitmap_getsizex(stored), staged->sizex) << name;
        ASSERT_EQ(kq_bitmap_getsizey(stored), staged->sizey) << name;
        int differing = 0;
        for (int y = 0; y < staged->sizey; ++y)
            for (int x = 0; x < staged->sizex; ++x) {
                int32_t a, r, g, b;
                kq_bitmap_getpixel(stored, x, y, &a, &r, &g, &b);
                differing += !samecolour(staged->pixel[static_cast<size_t>(y) * staged->sizex + x],
                                         {static_cast<uint8_t>(a), static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)});
            }
        EXPECT_EQ(differing, 0) << name;
    }
    kq_base_free(menu);
    kq_filevirtual_delete(mounted);
    kq_filememory_uninstall(DATAGEN_PACK_NAME);
}

} // namespace
