// The rooms as the game shows them: a level of the pack installed and drawn headless with the
// coach and the trainee in their places, from the workout's nine presets and from the menu's
// cameras. The contact sheets go to <data>/contact; the contemporary room from presets 0 and 4 is
// a golden. About 60 s under the sanitizers: five levels of the pack are loaded and installed, and
// each preset is drawn twice, with and without the coach, which is what finds her silhouette.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/files/kq_file.h"
#include "engine/files/kq_filevirtual.h"
#include "engine/level/kq_actor.h"
#include "engine/scene/kq_scn3d.h"
#include "tests/support/kq_golden.h"
#include "tests/support/kq_test_fixture.h"
#include "tools/datagen/pack/datagen_pack.h"
#include "tools/datagen/validate/datagen_validate.h"
#include "tools/datagen/world/datagen_thumbnails.h"

namespace {

constexpr int VIEWX = 256, VIEWY = 192;

// Which pixels two frames disagree on: their count and bounding box.
struct tsilhouette {
    int count = 0;
    uint32_t left = VIEWX, right = 0, top = VIEWY, bottom = 0;
    float lightness = 0;  // the mean of the top fifth of the silhouette (the head), 0..255
};

KqPicture rgbof(const tkqcanvas& frame)
{
    KqPicture picture{static_cast<uint32_t>(frame.sizex), static_cast<uint32_t>(frame.sizey), {}};
    for (const tkqcolor& c : frame.pixel) picture.rgb.insert(picture.rgb.end(), {c.r, c.g, c.b});
    return picture;
}

tsilhouette difference(const KqPicture& with, const KqPicture& without)
{
    tsilhouette s;
    for (uint32_t y = 0; y < with.height; ++y)
        for (uint32_t x = 0; x < with.width; ++x)
            if (!std::equal(with.at(x, y), with.at(x, y) + 3, without.at(x, y))) {
                ++s.count;
                s.left = std::min(s.left, x), s.right = std::max(s.right, x);
                s.top = std::min(s.top, y), s.bottom = std::max(s.bottom, y);
            }
    int head = 0;
    float sum = 0;
    const uint32_t headend = s.top + (s.bottom - s.top) / 5;
    for (uint32_t y = s.top; s.count > 0 && y <= headend; ++y)
        for (uint32_t x = s.left; x <= s.right; ++x)
            if (!std::equal(with.at(x, y), with.at(x, y) + 3, without.at(x, y))) {
                sum += (with.at(x, y)[0] + with.at(x, y)[1] + with.at(x, y)[2]) / 3.0f;
                ++head;
            }
    s.lightness = head > 0 ? sum / static_cast<float>(head) : 0;
    return s;
}

class DatagenRoomViewTest : public KqModuleTest {
protected:
    std::unique_ptr<datagen_tviewer> viewer;

    void SetUp() override
    {
        usedriver(160u << 20);
        use([] { kq_file_setcachesize(8192); }, [] { kq_file_uninstall(); });
        use([] { kq_filevirtual_install(); }, [] { kq_filevirtual_uninstall(); });
        use([this] {
                std::string error;
                pack = datagen_validate_mount(KQ_DATA_OUT "/Pelvora.dat", error);
                ASSERT_NE(pack, nullptr) << error;
            },
            [this] {
                if (pack != nullptr) kq_filevirtual_delete(pack);
                kq_filememory_uninstall(DATAGEN_PACK_NAME);
            });
        use([this] { viewer = std::make_unique<datagen_tviewer>(KQ_DATA_OUT "/stage"); }, [this] { viewer.reset(); });
    }

    kq_tfilevirtual* pack = nullptr;

    // The level of the pack with the models placed as the game places them, lit by the mini
    // game's ambient, installed.
    void open(const char* member, const std::vector<datagen_tplacedactor>& actors, int ambient)
    {
        const int rgb[3] = {ambient, ambient, ambient};
        std::string error;
        ASSERT_TRUE(viewer->open(member, actors, rgb, error)) << error;
    }

    KqPicture view(datagen_tview v, float fov) { return v.fov = fov, rgbof(viewer->draw(v, VIEWX, VIEWY)); }

    // The view with the actor shown and hidden: the picture and the actor's silhouette.
    std::pair<KqPicture, tsilhouette> silhouette(const char* actor, const datagen_tview& v, float fov)
    {
        kq_tactor* a = viewer->actor(actor);
        kq_actor_setdisplayoff(a);
        const KqPicture without = view(v, fov);
        kq_actor_setdisplayon(a);
        const KqPicture with = view(v, fov);
        return {with, difference(with, without)};
    }
};

void expectcentred(const tsilhouette& s, const std::string& who)
{
    // A standing body of a reasonable size whose box lies inside the picture, clear of its edges.
    EXPECT_GT(s.count, 150) << who;
    EXPECT_GT(s.left, 4u) << who;
    EXPECT_LT(s.right, VIEWX - 5u) << who;
    EXPECT_GT(s.top, 2u) << who;
    EXPECT_GT(s.bottom - s.top, s.right - s.left) << who << ": taller than wide";
}

// Each room from the nine presets with the coach, the trainee and their reflections in place, from
// the flight's key 0 and from the coach view; the contemporary room's presets 0 and 4 are goldens,
// and there the coach faces the cameras.
TEST_F(DatagenRoomViewTest, EachRoomReadsAsARoomFromEveryView)
{
    const struct {
        const char* level;
        const char* flight;
        int ambient;
    } rooms[] = {
        {"Contemporary", "Camera_Maison", 88}, {"Beach", "Camera_Plage", 96}, {"Golf", "Camera_Golf", 88}, {"Ship", "Camera_Bateau", 92},
    };
    std::filesystem::create_directories(KQ_DATA_OUT "/contact");
    for (const auto& r : rooms) {
        open(("levels/" + std::string(r.level) + "_wii.wld").c_str(), DATAGEN_WORKOUTACTORS, r.ambient);
        std::vector<KqPicture> views;
        std::vector<tsilhouette> coach;
        for (int p = 0; p < 9; ++p) {
            auto [picture, seen] = silhouette("Coach", DATAGEN_WORKOUTPRESETS[p], 50);
            expectcentred(seen, std::string(r.level) + " preset " + std::to_string(p));
            views.push_back(picture);
            coach.push_back(seen);
        }
        // From the second preset her reflection shows through the pane, smaller (farther off) and
        // nearer the middle of the picture than she is, as its place across the mirror puts it.
        const tsilhouette reflection = silhouette("Coach_Mirror", DATAGEN_WORKOUTPRESETS[1], 50).second;
        const tsilhouette& her = coach[1];
        const auto offcentre = [](const tsilhouette& s) { return std::abs(static_cast<int>(s.left + s.right) - VIEWX); };
        EXPECT_GT(reflection.count, 80) << r.level;
        EXPECT_LT(reflection.bottom - reflection.top, her.bottom - her.top) << r.level;
        EXPECT_LT(offcentre(reflection) + 20, offcentre(her)) << r.level;
        kq_tscn3d* flight = kq_scn3d_load(("cameras/" + std::string(r.flight) + ".scn").c_str());
        ASSERT_NE(flight, nullptr) << r.flight;
        const kq_teng3dquatern& first = flight->camera[0];
        views.push_back(view({{first.px, first.py, first.pz}, static_cast<int>(first.qx), static_cast<int>(first.qy)}, 50));
        kq_scn3d_free(flight);
        views.push_back(view({{216.30f, -120.0f, 225.0f}, 40, 2048}, 50));
        EXPECT_TRUE(kq_writepng(KQ_DATA_OUT "/contact/room_" + std::string(r.level) + ".png", kq_picturesheet(views, 4)));
        if (std::string(r.level) == "Contemporary") {
            EXPECT_TRUE(kq_matchesgolden(views[0], "datagen/room_Contemporary_preset0"));
            EXPECT_TRUE(kq_matchesgolden(views[4], "datagen/room_Contemporary_preset4"));
            // Yaw -2048 turns her face to the cameras on the -x side: her head shows skin there,
            // and turned half round it shows her hair, which is darker.
            viewer->actor("Coach")->angy = 2048;
            const tsilhouette away = silhouette("Coach", DATAGEN_WORKOUTPRESETS[4], 50).second;
            EXPECT_GT(coach[4].lightness, away.lightness + 8) << coach[4].lightness << " " << away.lightness;
        }
    }
}

// The menu's stage from each menu camera with the coach at the centre and the trainee beside her:
// from the welcome camera the coach stands in the middle of the picture, her face towards it.
TEST_F(DatagenRoomViewTest, TheMenuStageShowsTheCoachFacingTheWelcomeCamera)
{
    const datagen_tview welcome{{-11.0f, -160.02f, -230.64f}, -175, 4180};
    const datagen_tview menus[] = {
        welcome, {{64.24f, -179.99f, -247.85f}, -190, 4630}, {{-0.6f, -175.6f, -221.4f}, -205, 4200},
        {{464.05f, -56.39f, -922.94f}, 80, 4930}, {{83.25f, -122.39f, -332.61f}, 205, 4670}, {{91.99f, -105.83f, -323.92f}, 195, 4675},
    };
    open("levels/Menu_wii.wld", {{"Coach", {0, 0, 0}, 0}, {"TraineeEuropeanWoman", {-150, 0, 100}, 1024}}, 96);
    // Close up, she fills the picture from top to bottom with her arms held out.
    const tsilhouette facing = silhouette("Coach", welcome, 45).second;
    EXPECT_GT(facing.count, 2000);
    const float middle = (static_cast<float>(facing.left) + static_cast<float>(facing.right)) / 2;
    EXPECT_NEAR(middle, VIEWX / 2.0f, VIEWX / 8.0f);
    std::vector<KqPicture> views;
    for (const datagen_tview& v : menus) views.push_back(view(v, 45));
    viewer->actor("Coach")->angy = 4096;
    const tsilhouette away = silhouette("Coach", welcome, 45).second;
    EXPECT_GT(facing.lightness, away.lightness + 8) << facing.lightness << " " << away.lightness;
    open("levels/Encyclopedia_wii.wld", {{"Coach", {0, 0, 0}, 0}}, 96);
    views.push_back(view({{-8.8f, -152.5f, -1181.0f}, -20, 3955}, 45));
    EXPECT_TRUE(kq_writepng(KQ_DATA_OUT "/contact/menu_stages.png", kq_picturesheet(views, 4)));
}

} // namespace
