// The rooms as the game shows them: a level of the pack installed and drawn headless with the
// coach and the trainee in their places, from the workout's nine presets and from the menu's
// cameras. The contact sheets go to <data>/contact; the contemporary room from presets 0 and 4 is
// a golden. About 60 s under the sanitizers: five levels of the pack are loaded and installed, and
// each preset is drawn twice, with and without the coach, which is what finds her silhouette.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/kq_math.h"
#include "engine/core/kq_sys.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/files/kq_file.h"
#include "engine/files/kq_filevirtual.h"
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_profile.h"
#include "engine/level/kq_actor.h"
#include "engine/level/kq_base.h"
#include "engine/level/kq_model.h"
#include "engine/level/kq_skin.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/script/kq_zad.h"
#include "tests/support/kq_golden.h"
#include "tests/support/kq_test_fixture.h"
#include "tools/datagen/pack/datagen_pack.h"
#include "tools/datagen/validate/datagen_validate.h"

namespace {

constexpr int VIEWX = 256, VIEWY = 192, FRAMETIME = 20;
// The game's face queue ("render_facebuffer").
constexpr int FACEBUDGET = 4096;

struct tview {
    float x, y, z;
    int anglex, angley;
};

// The workout's nine presets.
const tview PRESETS[9] = {
    {-107.73f, -77.44f, 810.31f, 44, 1088},   {-72.72f, -160.0f, 803.74f, -144, 1054}, {-54.93f, -212.5f, 813.41f, -360, 1021},
    {-228.39f, -212.5f, 354.32f, -281, 2042}, {-215.70f, -160.0f, 355.34f, -144, 2042}, {-257.40f, -54.0f, 355.10f, 205, 2047},
    {-190.47f, -63.62f, 77.08f, 90, 2723},    {-194.67f, -160.0f, 87.12f, -144, 2698},  {-231.91f, -212.5f, 71.19f, -259, 2678},
};

// Which pixels two frames disagree on: their count and bounding box.
struct tsilhouette {
    int count = 0;
    uint32_t left = VIEWX, right = 0, top = VIEWY, bottom = 0;
    float lightness = 0;  // the mean of the top fifth of the silhouette (the head), 0..255
};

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

// Pictures side by side, in rows of `columns`.
KqPicture sheet(const std::vector<KqPicture>& views, uint32_t columns)
{
    const uint32_t rows = static_cast<uint32_t>((views.size() + columns - 1) / columns);
    KqPicture out{VIEWX * columns, VIEWY * rows, std::vector<uint8_t>(size_t{VIEWX} * columns * VIEWY * rows * 3)};
    for (size_t i = 0; i < views.size(); ++i)
        for (uint32_t y = 0; y < VIEWY; ++y)
            std::copy_n(views[i].at(0, y), VIEWX * 3, &out.rgb[((size_t{i / columns} * VIEWY + y) * out.width + (i % columns) * VIEWX) * 3]);
    return out;
}

struct tactor {
    const char* name;
    float x, y, z;
    int yaw;
    bool mirrored = false;
};

void reversenormals(kq_tscn3d* scene)
{
    for (int i = 0; i < kq_scn3d_getnbobj3d(scene); ++i) {
        kq_tobj3d* object = kq_scn3d_getindexedobj3d(scene, i);
        for (int p = 0; p < object->nbnormal; ++p) {
            float x = 0, y = 0, z = 0;
            kq_obj3d_getnormalsrc(object, p, &x, &y, &z);
            kq_obj3d_setnormalsrc(object, p, -x, -y, -z);
        }
    }
}

class DatagenRoomViewTest : public KqModuleTest {
protected:
    kq_tbase* level = nullptr;

    void SetUp() override
    {
        usedriver(160u << 20);
        kq_sys_setdebugmode(0);
        use(kq_profile_install, kq_profile_uninstall);
        use([] { kq_zad_install(); }, [] { kq_zad_freeall(), kq_zad_uninstall(); });
        use([] { kq_screen_setmode(1024, 768, 16, -1, ""); }, [] { kq_screen_freemode(); });
        use([] { kq_eng3d_install(KQ_ENG3D_FLAG_HARDWARE, FACEBUDGET); }, [] {
            if (ptr_teng3d->installed) kq_eng3d_uninstall();
        });
        kq_eng3d_setclipping(0, VIEWX - 1, 0, VIEWY - 1, 32767);
        usesystemfield({{"render_texturelimit", "2048"}});
        use([] { ptr_tsys->forcedtimer = FRAMETIME, ptr_tsys->forcedftimer = float(FRAMETIME); },
            [] { ptr_tsys->forcedtimer = 0, ptr_tsys->forcedftimer = 0.0f; });
        use([] { kq_file_setcachesize(8192); }, [] { kq_file_uninstall(); });
        use([] { kq_filevirtual_install(); }, [] { kq_filevirtual_uninstall(); });
        use([this] {
                std::string error;
                pack = datagen_validate_mount(KQ_DATA_OUT "/Pelvora.dat", error);
                ASSERT_NE(pack, nullptr) << error;
            },
            [this] {
                if (level != nullptr && kq_base_isinstalled(level)) kq_base_uninstall(level);
                if (level != nullptr) kq_base_free(level);
                if (pack != nullptr) kq_filevirtual_delete(pack);
                kq_filememory_uninstall(DATAGEN_PACK_NAME);
            });
    }

    kq_tfilevirtual* pack = nullptr;

    // The level of the pack with the models placed as the game places them, lit by the mini
    // game's ambient, installed. A mirrored actor is turned inside out along its x axis by a
    // custom matrix and its normals are reversed, as the workout does.
    void open(const char* member, const std::vector<tactor>& actors, int ambient)
    {
        level = kq_base_load(member);
        ASSERT_NE(level, nullptr) << member;
        for (const tactor& a : actors) {
            const std::string file = std::string("models/") + a.name + "_wii.mdl";
            kq_tmodel* model = kq_model_load(level, file.c_str());
            ASSERT_NE(model, nullptr) << file;
            for (int lod = 0; lod < 3; ++lod) {
                kq_tscn3d* skin = kq_skin_getscn3d(kq_model_getskin(model), lod);
                if (skin == nullptr) continue;
                kq_scn3d_setenvlightcolor(skin, ambient, ambient, ambient);
                if (a.mirrored) reversenormals(skin);
            }
            kq_base_insertactor(level, a.name, level->nbmodel - 1, a.x, a.y, a.z, 0, a.yaw, 0);
        }
        kq_base_install(level);
        for (const tactor& a : actors) {
            if (!a.mirrored) continue;
            kq_tactor* actor = kq_base_getnamedactor(level, a.name);
            kq_actor_insertcustommatrix(actor);
            kq_eng3d_matrixsetcell(kq_actor_getcustommatrix(actor), 0, -1.0f);
        }
        // The actors are posed from the first frame on: it is drawn and dropped.
        view({0, -100, -500, 0, 0}, 45);
    }

    void close()
    {
        kq_base_uninstall(level);
        kq_base_free(level);
        level = nullptr;
    }

    KqPicture view(const tview& v, int fov)
    {
        kq_eng3d_setfov(kq_eng3d_degtoang(static_cast<float>(fov)));
        kq_base_setcamerapos(level, v.x, v.y, v.z);
        kq_base_setcameraang(level, v.anglex, v.angley, 0);
        kq_base_startmanage(level);
        kq_base_endmanage(level);
        KqPicture picture = kq_efbpicture(0, 0, VIEWX, VIEWY);
        kq_base_flush(level);
        return picture;
    }

    // The view with the actor shown and hidden: the picture and the actor's silhouette.
    std::pair<KqPicture, tsilhouette> silhouette(const char* actor, const tview& v, int fov)
    {
        kq_tactor* a = kq_base_getnamedactor(level, actor);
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
        open(("levels/" + std::string(r.level) + "_wii.wld").c_str(),
             {{"Coach", 380, 0, 225, -2048},
              {"Coach_Mirror", 550, 0, 225, 2048, true},
              {"TraineeEuropeanWoman", 150, 0, 420, 2048, true},
              {"TraineeEuropeanWoman_Mirror", 780, 0, 420, -2048}},
             r.ambient);
        std::vector<KqPicture> views;
        std::vector<tsilhouette> coach;
        for (int p = 0; p < 9; ++p) {
            auto [picture, seen] = silhouette("Coach", PRESETS[p], 50);
            expectcentred(seen, std::string(r.level) + " preset " + std::to_string(p));
            views.push_back(picture);
            coach.push_back(seen);
        }
        // From the second preset her reflection shows through the pane, smaller (farther off) and
        // nearer the middle of the picture than she is, as its place across the mirror puts it.
        const tsilhouette reflection = silhouette("Coach_Mirror", PRESETS[1], 50).second;
        const tsilhouette& her = coach[1];
        const auto offcentre = [](const tsilhouette& s) { return std::abs(static_cast<int>(s.left + s.right) - VIEWX); };
        EXPECT_GT(reflection.count, 80) << r.level;
        EXPECT_LT(reflection.bottom - reflection.top, her.bottom - her.top) << r.level;
        EXPECT_LT(offcentre(reflection) + 20, offcentre(her)) << r.level;
        kq_tscn3d* flight = kq_scn3d_load(("cameras/" + std::string(r.flight) + ".scn").c_str());
        ASSERT_NE(flight, nullptr) << r.flight;
        const kq_teng3dquatern& first = flight->camera[0];
        views.push_back(view({first.px, first.py, first.pz, static_cast<int>(first.qx), static_cast<int>(first.qy)}, 50));
        kq_scn3d_free(flight);
        views.push_back(view({216.30f, -120.0f, 225.0f, 40, 2048}, 50));
        EXPECT_TRUE(kq_writepng(KQ_DATA_OUT "/contact/room_" + std::string(r.level) + ".png", sheet(views, 4)));
        if (std::string(r.level) == "Contemporary") {
            EXPECT_TRUE(kq_matchesgolden(views[0], "datagen/room_Contemporary_preset0"));
            EXPECT_TRUE(kq_matchesgolden(views[4], "datagen/room_Contemporary_preset4"));
            // Yaw -2048 turns her face to the cameras on the -x side: her head shows skin there,
            // and turned half round it shows her hair, which is darker.
            kq_base_getnamedactor(level, "Coach")->angy = 2048;
            const tsilhouette away = silhouette("Coach", PRESETS[4], 50).second;
            EXPECT_GT(coach[4].lightness, away.lightness + 8) << coach[4].lightness << " " << away.lightness;
        }
        close();
    }
}

// The menu's stage from each menu camera with the coach at the centre and the trainee beside her:
// from the welcome camera the coach stands in the middle of the picture, her face towards it.
TEST_F(DatagenRoomViewTest, TheMenuStageShowsTheCoachFacingTheWelcomeCamera)
{
    const tview welcome{-11.0f, -160.02f, -230.64f, -175, 4180};
    const tview menus[] = {
        welcome, {64.24f, -179.99f, -247.85f, -190, 4630}, {-0.6f, -175.6f, -221.4f, -205, 4200},
        {464.05f, -56.39f, -922.94f, 80, 4930}, {83.25f, -122.39f, -332.61f, 205, 4670}, {91.99f, -105.83f, -323.92f, 195, 4675},
    };
    open("levels/Menu_wii.wld", {{"Coach", 0, 0, 0, 0}, {"TraineeEuropeanWoman", -150, 0, 100, 1024}}, 96);
    // Close up, she fills the picture from top to bottom with her arms held out.
    const tsilhouette facing = silhouette("Coach", welcome, 45).second;
    EXPECT_GT(facing.count, 2000);
    const float middle = (static_cast<float>(facing.left) + static_cast<float>(facing.right)) / 2;
    EXPECT_NEAR(middle, VIEWX / 2.0f, VIEWX / 8.0f);
    std::vector<KqPicture> views;
    for (const tview& v : menus) views.push_back(view(v, 45));
    kq_base_getnamedactor(level, "Coach")->angy = 4096;
    const tsilhouette away = silhouette("Coach", welcome, 45).second;
    EXPECT_GT(facing.lightness, away.lightness + 8) << facing.lightness << " " << away.lightness;
    close();
    open("levels/Encyclopedia_wii.wld", {{"Coach", 0, 0, 0, 0}}, 96);
    views.push_back(view({-8.8f, -152.5f, -1181.0f, -20, 3955}, 45));
    EXPECT_TRUE(kq_writepng(KQ_DATA_OUT "/contact/menu_stages.png", sheet(views, 4)));
}

} // namespace
