// The rooms as the game shows them: a level of the pack installed and drawn headless with the
// coach and the trainee in their places, from the workout's nine presets and from the menu's
// cameras; the menus' characters projected into each screen's free area, the intro's flight, and
// the trainee dressed in each kit through the disc's texture cache. The contact sheets go to
// <data>/contact; the contemporary room from presets 0 and 4 is a golden. About 60 s under the sanitizers: five levels of the pack are loaded and installed, and
// each preset is drawn twice, with and without the coach, which is what finds her silhouette.
#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/files/kq_file.h"
#include "engine/files/kq_filevirtual.h"
#include "engine/level/kq_actor.h"
#include "engine/level/kq_model.h"
#include "engine/level/kq_path.h"
#include "engine/scene/kq_scn3d.h"
#include "framework/wg_texturecache.h"
#include "game/menus/PVMenuStateChooseAvatar.h"
#include "tests/support/kq_golden.h"
#include "tests/support/kq_test_fixture.h"
#include "tests/tools/datagen/datagen_fixture.h"
#include "tools/datagen/body/datagen_bodies.h"
#include "tools/datagen/body/datagen_rig.h"
#include "tools/datagen/gfx/datagen_gui.h"
#include "tools/datagen/pack/datagen_pack.h"
#include "tools/datagen/text/datagen_locale.h"
#include "tools/datagen/validate/datagen_textfit.h"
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
    s.left = with.width, s.top = with.height;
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

// Each room from the nine presets with the coach, the trainee and their reflections in place, along
// the intro's flight and from the warm-up and coach views, every pixel drawn; the contemporary
// room's presets 0 and 4 are goldens, and there the coach faces the cameras.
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
        // The flight every second and a half, then the warm-up view and the coach view.
        kq_tscn3d* flight = kq_scn3d_load(("cameras/" + std::string(r.flight) + ".scn").c_str());
        ASSERT_NE(flight, nullptr) << r.flight;
        for (int k = 0; k < kq_scn3d_getnbcameraanim(flight); k += 60) {
            const kq_teng3dquatern& key = flight->camera[k];
            views.push_back(view({{key.px, key.py, key.pz}, static_cast<int>(key.qx), static_cast<int>(key.qy)}, 50));
        }
        kq_scn3d_free(flight);
        views.push_back(view(DATAGEN_WARMUPVIEW, 50));
        views.push_back(view(DATAGEN_COACHVIEW, 50));
        // Every pixel is drawn: the sky closes down to the ground and the sea, leaving nothing of
        // the clear colour (a black band lay along the horizon).
        for (size_t v = 0; v < views.size(); ++v) {
            int cleared = 0;
            for (size_t i = 0; i < views[v].rgb.size(); i += 3) cleared += views[v].rgb[i] == 0 && views[v].rgb[i + 1] == 0 && views[v].rgb[i + 2] == 0;
            EXPECT_EQ(cleared, 0) << r.level << " view " << v;
        }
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

// A camera of the avatar screen, as the game places it, with the field of view given.
datagen_tview avatarview(const PVMenuStateChooseAvatar::tcamera& camera, float fov)
{
    return {{camera.position.x, camera.position.y, camera.position.z}, static_cast<int>(camera.angles.x), static_cast<int>(camera.angles.y), fov};
}

// The menu's stage from each menu camera with the coach at the centre and the trainee beside her:
// from the welcome camera the coach stands in the middle of the picture, her face towards it.
TEST_F(DatagenRoomViewTest, TheMenuStageShowsTheCoachFacingTheWelcomeCamera)
{
    const datagen_tview welcome{{-11.0f, -160.02f, -230.64f}, -175, 4180};
    const datagen_tview menus[] = {
        welcome, {{64.24f, -179.99f, -247.85f}, -190, 4630}, {{-0.6f, -175.6f, -221.4f}, -205, 4200},
        avatarview(PVMenuStateChooseAvatar::FULL_FIGURE, 45), avatarview(PVMenuStateChooseAvatar::CLOSE_UP_MALE, 45),
        avatarview(PVMenuStateChooseAvatar::CLOSE_UP_FEMALE, 45),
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

// A part of the screen in GUI units (256 x 256 over the whole picture).
struct trect {
    float left, top, right, bottom;
};

std::ostream& operator<<(std::ostream& out, const trect& r)
{
    return out << "(" << r.left << ", " << r.top << ") to (" << r.right << ", " << r.bottom << ")";
}

bool within(const trect& box, const trect& area)
{
    return box.left >= area.left && box.top >= area.top && box.right <= area.right && box.bottom <= area.bottom;
}

// A character's whole body, as the box about it that its proportions give, standing at `at` turned
// `yaw`, seen from the view: its box on the screen in GUI units.
trect onscreen(const datagen_tview& view, datagen_tsex sex, datagen_tvec3 at, int yaw)
{
    const datagen_tproportions& p = datagen_rig_proportions(sex);
    const float h = p.height, halfwidth = (p.shoulderhalf + p.upperarmradius) * h;
    const float halfdepth = p.headdepth * h;
    const float turn = static_cast<float>(yaw) * 6.2831853f / 8192.0f;
    trect box{256, 256, 0, 0};
    for (float x : {-halfwidth, halfwidth})
        for (float z : {-halfdepth, halfdepth})
            for (float y : {0.0f, -h}) {
                const datagen_tvec3 point{at.x + x * std::cos(turn) + z * std::sin(turn), y, at.z - x * std::sin(turn) + z * std::cos(turn)};
                const datagen_tscreenpoint s = datagen_project(view, point, 640, 480);
                const float gx = s.x * 256 / 640, gy = s.y * 256 / 480;
                box = {std::min(box.left, gx), std::min(box.top, gy), std::max(box.right, gx), std::max(box.bottom, gy)};
            }
    return box;
}

// A sprite as a screen draws it: stretched over its place.
struct tplaced {
    trect place;
    const tkqcanvas* atlas;
    const datagen_tregion* sprite;
    // Whether a drawn pixel of it (of more than half opacity) lies at the point, in GUI units.
    bool covers(float gx, float gy) const
    {
        if (sprite == nullptr || gx < place.left || gx >= place.right || gy < place.top || gy >= place.bottom) return false;
        const int x = static_cast<int>((gx - place.left) * sprite->w / (place.right - place.left));
        const int y = static_cast<int>((gy - place.top) * sprite->h / (place.bottom - place.top));
        return atlas->pixel[static_cast<size_t>(sprite->y + y) * atlas->sizex + sprite->x + x].a > 127;
    }
};

// The times of an animation a character is drawn at: its poses over its first seconds (a track
// plays modulo its length).
constexpr uint32_t ANIMATIONSPAN = 4000, ANIMATIONSTEP = 2000;

// What a menu screen lays over its 3D scene where the characters stand: its logo and plates (drawn
// as their sprites), its frames and bars (whole boxes) and, from `band` down, the buttons or frame
// it lays over their legs.
constexpr uint32_t PICTUREX = 640, PICTUREY = 480;
struct tlayout {
    std::vector<tplaced> sprites;
    std::vector<trect> panels;
    float band;
    // The pixels of a picture that a sprite or a panel covers above the band (below it the legs may go).
    std::vector<bool> covered() const
    {
        std::vector<bool> mask(PICTUREX * PICTUREY);
        for (uint32_t y = 0; y < PICTUREY; ++y)
            for (uint32_t x = 0; x < PICTUREX; ++x) {
                const float gx = (x + 0.5f) * 256 / PICTUREX, gy = (y + 0.5f) * 256 / PICTUREY;
                const bool panel = std::any_of(panels.begin(), panels.end(), [&](const trect& r) { return gx >= r.left && gx < r.right && gy >= r.top && gy < r.bottom; });
                mask[y * PICTUREX + x] = gy < band && (panel || std::any_of(sprites.begin(), sprites.end(), [&](const tplaced& s) { return s.covers(gx, gy); }));
            }
        return mask;
    }
};

// The menus' screens and the characters they show, each drawn by the engine with the screen's
// printed camera and the mini game's field of view, as the player sees them: no part of a
// character above the band over the legs lies under the logo's drawn pixels or a panel; a full
// figure (the avatar's, its close-ups too) stands whole above the band and fills a good share of
// the picture.
TEST_F(DatagenRoomViewTest, EachMenuScreenShowsItsCharactersInItsFreeArea)
{
    datagen_ttables tables;
    std::string error;
    ASSERT_TRUE(datagen_tables_readcontent(KQ_DATA_DIR "/content", tables, error)) << error;
    auto fovof = [&](const char* member) {
        for (const datagen_tconfig& c : tables.minigames)
            if (const std::string* fov = datagen_config_find(c, "Fov"); c.path == member && fov != nullptr) return std::stof(*fov);
        ADD_FAILURE() << member;
        return 0.0f;
    };
    const float menu = fovof("config/Menu/Menu.cfg"), encyclopedia = fovof("config/Encyclopedia/Encyclopedia.cfg");
    // The information bar's plate ends where its sprite's opaque rows end (the bar is 48 units high at 35).
    tkqcanvas common(0, 0), atlas(0, 0);
    datagen_tspriteset commonset, set;
    ASSERT_TRUE(datagen_gui_loadatlas(KQ_DATA_OUT "/stage", "GUI_Common", common, commonset));
    ASSERT_TRUE(datagen_gui_loadatlas(KQ_DATA_OUT "/stage", "GUI_Menu", atlas, set));
    float infobar = 83;
    for (const datagen_tregion& r : commonset.regions)
        for (int y = 0; r.name == "InfoBarBackground" && y < r.h; ++y)
            if (common.pixel[static_cast<size_t>(r.y + y) * common.sizex + r.x + r.w / 2].a == 255) infobar = 35 + 48.0f * (y + 1) / r.h;
    auto sprite = [](const tkqcanvas& in, const datagen_tspriteset& of, const char* name, trect place) {
        for (const datagen_tregion& r : of.regions)
            if (r.name == name) return tplaced{place, &in, &r};
        ADD_FAILURE() << name;
        return tplaced{place, &in, nullptr};
    };
    // The screens: the welcome's logo and bottom band; the main menu's logo, the current player's
    // plate and its four buttons; the avatar screen's title, name plate and bar, its three frames and
    // its buttons; the summary's, with its frame of the profile and its goal frame below; the
    // encyclopedia's choices above, its description on the right and its buttons.
    const tlayout welcome{{sprite(atlas, set, "QTV_Logo", {28.4f, 32, 28.4f + 103.6f, 32 + 122.6f})}, {}, 164};
    const tlayout mainmenu{{sprite(atlas, set, "QTV_Logo", {76, 14, 76 + 103.6f, 14 + 122.6f}),
                            sprite(common, commonset, "ProfileNameBackground1", {94.6f, 140.6f, 94.6f + 67.5f, 140.6f + 15.8f})},
                           {},
                           164.1f};
    const trect top{0, 0, 256, infobar};
    const tlayout avatar{{}, {top, {12.2f, 85.4f, 90.6f, 133.8f}, {101.8f, 85.4f, 180.2f, 133.8f}, {12.2f, 139.4f, 180.4f, 211}}, 217.3f};
    const tlayout summary{{}, {top, {12.2f, 85.6f, 147.7f, 173.4f}}, 178.2f};
    const tlayout encyclopediapage{{}, {{0, 0, 256, 88.2f}, {133.6f, 0, 256, 256}}, 217.3f};
    const datagen_tview mainview{{64.23632f, -179.98723f, -247.84866f}, -190, 4630, menu};
    // The animations the screens play on them: the coach's greeting and standing, a trainee's
    // standing (a woman's is the coach's), the encyclopedia's standing coach.
    const std::vector<const char*> greeting = {"animations/Female_ACTING_Welcome.anm", "animations/Female_STAND_WELCOME1.anm"};
    const std::vector<const char*> standing = {"animations/Female_STAND_WELCOME1.anm"}, manstanding = {"animations/Male_Stand_Wait.anm"};
    const std::vector<const char*> encyclopediastanding = {"animations/Female_STAND_RENFO_Debout.anm"};
    const struct {
        const char* screen;
        datagen_tview view;
        const char* model;
        const std::vector<const char*>* animations;
        datagen_tsex sex;
        datagen_tvec3 at;
        int yaw;
        const tlayout* layout;
        bool full;  // the whole figure shows, head to feet
    } shown[] = {
        {"welcome, the coach", {{-11.0f, -160.02f, -230.64f}, -175, 4180, menu}, "Coach", &greeting, DATAGEN_FEMALE, {0, 0, 0}, 0, &welcome, false},
        {"main menu, the coach", mainview, "Coach", &standing, DATAGEN_FEMALE, {0, 0, 0}, 0, &mainmenu, false},
        {"main menu, a woman", mainview, "TraineeEuropeanWoman", &standing, DATAGEN_FEMALE, {-150, 0, 100}, 1024, &mainmenu, false},
        {"main menu, a man", mainview, "TraineeEuropeanMan", &manstanding, DATAGEN_MALE, {-150, 0, 100}, 1024, &mainmenu, false},
        {"avatar, a woman", avatarview(PVMenuStateChooseAvatar::FULL_FIGURE, menu), "TraineeEuropeanWoman", &standing, DATAGEN_FEMALE, {0, 0, 0}, 0, &avatar, true},
        {"avatar, a man", avatarview(PVMenuStateChooseAvatar::FULL_FIGURE, menu), "TraineeEuropeanMan", &manstanding, DATAGEN_MALE, {0, 0, 0}, 0, &avatar, true},
        {"avatar close-up, a woman", avatarview(PVMenuStateChooseAvatar::CLOSE_UP_FEMALE, menu), "TraineeEuropeanWoman", &standing, DATAGEN_FEMALE, {0, 0, 0}, 0, &avatar, true},
        {"avatar close-up, a man", avatarview(PVMenuStateChooseAvatar::CLOSE_UP_MALE, menu), "TraineeEuropeanMan", &manstanding, DATAGEN_MALE, {0, 0, 0}, 0, &avatar, true},
        {"summary, a woman", {{-0.6f, -175.6f, -221.4f}, -130, 4260, menu}, "TraineeEuropeanWoman", &standing, DATAGEN_FEMALE, {0, 0, 0}, 0, &summary, false},
        {"summary, a man", {{-0.6f, -175.6f, -221.4f}, -15, 4260, menu}, "TraineeEuropeanMan", &manstanding, DATAGEN_MALE, {0, 0, 0}, 0, &summary, false},
        {"encyclopedia, the coach", {{-8.8f, -152.5f, -1181.0f}, -20, 3955, encyclopedia}, "Coach", &encyclopediastanding, DATAGEN_FEMALE, {0, 0, 0}, 0, &encyclopediapage, true},
    };
    const std::vector<datagen_tplacedactor> menuactors = {{"Coach", {}, 0}, {"TraineeEuropeanWoman", {}, 0}, {"TraineeEuropeanMan", {}, 0}};
    open("levels/Menu_wii.wld", menuactors, 96);
    std::map<const tlayout*, std::vector<bool>> masks;
    for (const auto& c : shown) {
        if (c.layout == &encyclopediapage) open("levels/Encyclopedia_wii.wld", {{"Coach", {}, 0}}, 96);
        // The character alone, where the screen places it, through its animations.
        for (const datagen_tplacedactor& a : menuactors)
            if (kq_tactor* other = viewer->actor(a.model)) kq_actor_setdisplayoff(other);
        kq_tactor* actor = viewer->actor(c.model);
        ASSERT_NE(actor, nullptr) << c.screen;
        kq_actor_setpos(actor, c.at.x, c.at.y, c.at.z);
        kq_actor_setang(actor, 0, c.yaw, 0);
        const KqPicture without = rgbof(viewer->draw(c.view, PICTUREX, PICTUREY));
        kq_actor_setdisplayon(actor);
        const std::vector<bool>& covered = masks.try_emplace(c.layout, c.layout->covered()).first->second;
        int drawn = 0, hidden = 0;
        for (const char* animation : *c.animations) {
            kq_tscn3d* keys = kq_scn3d_load(animation);
            ASSERT_NE(keys, nullptr) << animation;
            kq_model_insertanim(actor->model, keys, animation);
            kq_actor_setnextanim(actor, kq_actor_getnbanim(actor) - 1);
            kq_actor_resetanimcount(actor);
            for (uint32_t at = 0; at < ANIMATIONSPAN; at += ANIMATIONSTEP) {
                kq_actor_setanimcount(actor, at);
                const KqPicture with = rgbof(viewer->draw(c.view, PICTUREX, PICTUREY));
                for (size_t i = 0; i < covered.size(); ++i) {
                    if (with.rgb[3 * i] == without.rgb[3 * i] && with.rgb[3 * i + 1] == without.rgb[3 * i + 1] && with.rgb[3 * i + 2] == without.rgb[3 * i + 2])
                        continue;
                    ++drawn;
                    if (covered[i] && hidden++ == 0)
                        ADD_FAILURE() << c.screen << ", " << animation << " at " << at << " ms: hidden at pixel (" << i % PICTUREX << ", " << i / PICTUREX << ")";
                }
            }
        }
        EXPECT_GT(drawn, 2000) << c.screen;
        EXPECT_EQ(hidden, 0) << c.screen;
        // A full figure stands whole above the band and fills a good share of the picture's height.
        if (c.full) {
            const trect box = onscreen(c.view, c.sex, c.at, c.yaw);
            EXPECT_LT(box.bottom, c.layout->band) << c.screen << ": " << box;
            EXPECT_GT(box.bottom - box.top, 0.4f * c.layout->band) << c.screen << ": " << box;
        }
    }
    // The projection and the boxes hold for the engine's own picture: the woman of the avatar screen
    // as the renderer draws her fills her box from head to feet, and side to side but for her pose's
    // sway of a few units.
    open("levels/Menu_wii.wld", {{"TraineeEuropeanWoman", {0, 0, 0}, 0}}, 96);
    kq_tactor* woman = viewer->actor("TraineeEuropeanWoman");
    kq_actor_setdisplayoff(woman);
    const KqPicture without = rgbof(viewer->draw(shown[4].view, 640, 480));
    kq_actor_setdisplayon(woman);
    const tsilhouette drawn = difference(rgbof(viewer->draw(shown[4].view, 640, 480)), without);
    const trect box = onscreen(shown[4].view, DATAGEN_FEMALE, {0, 0, 0}, 0);
    const float gx = 256.0f / 640, gy = 256.0f / 480;
    EXPECT_NEAR(drawn.left * gx, box.left, 3) << box;
    EXPECT_NEAR((drawn.right + 1) * gx, box.right, 3) << box;
    EXPECT_NEAR(drawn.top * gy, box.top, 4 * gy) << box;
    EXPECT_NEAR((drawn.bottom + 1) * gy, box.bottom, 4 * gy) << box;
}

// The workout's intro in each room: the camera holds the flight's first key through the
// recommendation, whose band lies across the middle of the screen, then plays the flight, then
// glides from its last key to the coach view, turning by the difference of the angles. The first
// key shows the four characters, whole and below the band in every language, whoever the trainee
// is; the flight turns smoothly and the glide less than a quarter turn.
TEST_F(DatagenRoomViewTest, TheIntroShowsTheCharactersAndNeverTurnsOver)
{
    datagen_ttables tables;
    std::string error;
    ASSERT_TRUE(datagen_tables_readcontent(KQ_DATA_DIR "/content", tables, error)) << error;
    // The band: as high as the wrapped recommendation plus 15 units, centred on the screen.
    datagen_textfit fit;
    ASSERT_TRUE(fit.open(KQ_DATA_OUT "/stage", error)) << error;
    float band = 0;
    for (const char* language : DATAGEN_LANGUAGECODES) {
        std::map<std::string, std::string> texts;
        ASSERT_TRUE(datagen_locale_interfacetexts(KQ_DATA_DIR, language, texts, error)) << error;
        const int lines = fit.lines("Font_FrutigerLinotype", texts["ADV2HALT"], 15, 140);
        ASSERT_GT(lines, 0) << language;
        band = std::max(band, 15.0f * lines + 15);
    }
    const trect below{0, 128 + band / 2, 256, 256};
    const struct {
        const char* config;
        const char* flight;
    } rooms[] = {{"config/Workout/Contemporary.cfg", "Camera_Maison"},
                 {"config/Workout/Beach.cfg", "Camera_Plage"},
                 {"config/Workout/Golf.cfg", "Camera_Golf"},
                 {"config/Workout/Ship.cfg", "Camera_Bateau"}};
    const int coachview[3] = {40, 2048, 0};
    for (const auto& r : rooms) {
        float fov = 0;
        for (const datagen_tconfig& c : tables.minigames)
            if (const std::string* value = datagen_config_find(c, "Fov"); c.path == r.config && value != nullptr) fov = std::stof(*value);
        ASSERT_GT(fov, 0) << r.config;
        kq_tscn3d* scene = kq_scn3d_load(("cameras/" + std::string(r.flight) + ".scn").c_str());
        ASSERT_NE(scene, nullptr) << r.flight;
        kq_tpath* path = kq_path_new();
        kq_path_importscn3d(path, scene);
        kq_scn3d_free(scene);
        const int count = kq_path_getnbkey(path);
        ASSERT_GT(count, 1) << r.flight;
        std::vector<std::array<int, 3>> angles(static_cast<size_t>(count));
        datagen_tvec3 first;
        for (int k = 0; k < count; ++k) {
            datagen_tvec3 at;
            auto& a = angles[static_cast<size_t>(k)];
            kq_path_getkey(path, k, &at.x, &at.y, &at.z, &a[0], &a[1], &a[2]);
            if (k == 0) first = at;
        }
        kq_path_free(path);
        const datagen_tview opening{first, angles[0][0], angles[0][1], fov};
        for (const datagen_tplacedactor& a : DATAGEN_WORKOUTACTORS)
            for (datagen_tsex sex : {DATAGEN_FEMALE, DATAGEN_MALE}) {
                const trect box = onscreen(opening, sex, a.at, a.yaw);
                EXPECT_TRUE(within(box, below)) << r.flight << " " << a.model << " sex " << sex << ": " << box << " outside " << below;
            }
        // Key to key the view turns a little: the keys are shown as they are, a whole turn apart
        // being the same view.
        for (size_t k = 1; k < angles.size(); ++k)
            for (int axis = 0; axis < 3; ++axis) {
                const int turn = ((angles[k][axis] - angles[k - 1][axis]) % 8192 + 8192 + 4096) % 8192 - 4096;
                EXPECT_LT(std::abs(turn), 128) << r.flight << " key " << k << " axis " << axis;
            }
        // The glide goes the angles' difference, whole turns included.
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_LE(std::abs(coachview[axis] - angles.back()[axis]), 2048) << r.flight << " axis " << axis << ": from " << angles.back()[axis];
    }
}

// The pixels of a part of the frame (fractions of its size) that the frame without the actor does
// not have: the actor's own.
std::vector<tkqcolor> actorpixels(const tkqcanvas& with, const tkqcanvas& without, float left, float top, float right, float bottom)
{
    std::vector<tkqcolor> pixels;
    for (int y = static_cast<int>(top * with.sizey); y < static_cast<int>(bottom * with.sizey); ++y)
        for (int x = static_cast<int>(left * with.sizex); x < static_cast<int>(right * with.sizex); ++x) {
            const size_t at = static_cast<size_t>(y) * with.sizex + x;
            const tkqcolor a = with.pixel[at], b = without.pixel[at];
            if (a.r != b.r || a.g != b.g || a.b != b.b) pixels.push_back(a);
        }
    return pixels;
}

// The game dresses a trainee by rewriting its clothes texture, which it makes, as every texture,
// from the disc's texture cache: in each kit the trainee wears that kit's colours, as the picture of
// the kit's button shows them and the profile list's portraits of that kit show them.
TEST_F(DatagenRoomViewTest, EachKitDressesTheTraineeAsItsButtonShowsIt)
{
    use([] { wg_texturecache_use(); }, [] { kq_material3d_setcachedtexturedirectory(""); });
    datagen_tbodyart art;
    std::string error;
    ASSERT_TRUE(datagen_bodies_read(KQ_DATA_DIR, art, error)) << error;
    // The buttons' atlas and the portraits'.
    tkqcanvas atlases[2] = {tkqcanvas(0, 0), tkqcanvas(0, 0)};
    datagen_tspriteset sets[2];
    ASSERT_TRUE(datagen_gui_loadatlas(KQ_DATA_OUT "/stage", "GUI_Menu", atlases[0], sets[0]));
    ASSERT_TRUE(datagen_gui_loadatlas(KQ_DATA_OUT "/stage", "GUI_Portrait", atlases[1], sets[1]));
    // The sprite's pixels in a part of it (fractions of its size), opaque ones only.
    auto sprite = [&](const std::string& name, float left, float top, float right, float bottom) {
        std::vector<tkqcolor> pixels;
        for (int a = 0; a < 2; ++a)
            for (const datagen_tregion& r : sets[a].regions) {
                if (r.name != name) continue;
                for (int y = static_cast<int>(top * r.h); y < static_cast<int>(bottom * r.h); ++y)
                    for (int x = static_cast<int>(left * r.w); x < static_cast<int>(right * r.w); ++x)
                        if (const tkqcolor c = atlases[a].pixel[static_cast<size_t>(r.y + y) * atlases[a].sizex + r.x + x]; c.a == 255)
                            pixels.push_back(c);
            }
        EXPECT_FALSE(pixels.empty()) << name;
        return pixels;
    };
    // The menus' kit table: the sprite each kit button shows, kits 1 to 6.
    // The portraits' shirt lies higher for the taller men.
    const struct {
        const char* sex;
        datagen_tsex index;
        const char* model;
        int sprite[6];
        float portraitshirt[4];
    } tables[] = {{"Female", DATAGEN_FEMALE, "TraineeEuropeanWoman", {1, 6, 5, 4, 3, 2}, {0.44f, 0.40f, 0.56f, 0.44f}},
                  {"Male", DATAGEN_MALE, "TraineeEuropeanMan", {6, 3, 2, 1, 5, 4}, {0.44f, 0.37f, 0.56f, 0.40f}}};
    // The kit pictures' frame and, in it and in the sprites, the shirt below the chest stripe.
    constexpr int WIDTH = 114, HEIGHT = 294;
    const float shirt[4] = {0.4f, 0.33f, 0.6f, 0.42f};
    for (const auto& t : tables) {
        const std::vector<datagen_tkit>& kits = art.kits[t.index];
        open("levels/Menu_wii.wld", {{t.model, {0, 0, 0}, 0}}, 96);
        kq_actor_setdisplayoff(viewer->actor(t.model));
        const tkqcanvas without = viewer->draw(DATAGEN_KITVIEW, WIDTH, HEIGHT);
        kq_actor_setdisplayon(viewer->actor(t.model));
        for (int kit = 1; kit <= 6; ++kit) {
            ASSERT_TRUE(datagen_thumbnails_dress(viewer->level(), t.index, kit, KQ_DATA_OUT "/stage", error)) << error;
            const tkqcanvas dressed = viewer->draw(DATAGEN_KITVIEW, WIDTH, HEIGHT);
            EXPECT_EQ(datagen_nearestkit(actorpixels(dressed, without, shirt[0], shirt[1], shirt[2], shirt[3]), kits), kit) << t.sex << " kit " << kit;
            const std::string button = std::string("AvatarModel") + t.sex + std::to_string(t.sprite[kit - 1]);
            EXPECT_EQ(datagen_nearestkit(sprite(button, shirt[0], shirt[1], shirt[2], shirt[3]), kits), kit) << button;
            // Kit 1, a new profile's, has the plain portrait name.
            for (const char* skin : {"European", "African", "Asian"}) {
                const std::string portrait = std::string(t.sex) + skin + (kit == 1 ? "" : std::to_string(kit));
                const float* at = t.portraitshirt;
                EXPECT_EQ(datagen_nearestkit(sprite(portrait, at[0], at[1], at[2], at[3]), kits), kit) << portrait;
            }
        }
    }
}

} // namespace
