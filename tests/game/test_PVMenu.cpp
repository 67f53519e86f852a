/*
 * Checks the game's menu from loading to its first screen. One fixture builds the menu directly,
 * to look at its characters, lights, sounds and loading animation; the other lets the application
 * build it, to see how the application's flags and the current player's profile steer the first
 * screen. Both write the disc before building anything, then go through Load, Install, the sprites
 * and Start in that order. The cleanup handed to use has to cope with a menu that a test never
 * installed or has already uninstalled.
 */
#include "game/PVMenu.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/kq_lowmem.h"
#include "engine/core/kq_sys.h"
#include "engine/image/kq_screen.h"
#include "engine/level/kq_actor.h"
#include "engine/scene/kq_light.h"
#include "game/PVApplication.h"
#include "game/PVCoach.h"
#include "game/PVProfileManager.h"
#include "game/PVTraineeMan.h"
#include "game/PVTraineeWoman.h"
#include "game/menus/PVMenuStateBeginChoice.h"
#include "game/menus/PVMenuStateMemory.h"
#include "tests/game/kq_workout_fixture.h"
#include "tests/game/menus/kq_menuscene.h"
#include "tests/game/menus/kq_menusprites.h"

namespace {

// The menu's configuration, its characters and their animations on a disc holding the workout's
// files, and the sprites of its first screens.
void menutest_writedisc(const KqTempDir& disc)
{
    kq_writemenudisc(disc);
    disc.write("menusprites.cfg", kq_spritesettext(kq_menusprites()));
}

void menutest_loadsprites()
{
    ASSERT_NE(WGSpriteSetManager::getsingleton()->LoadSpriteSet("menusprites.cfg", nullptr), nullptr);
}

// The menu, counting the loading frames it is asked to decorate.
class MenuTest : public KqWorkoutTest {
protected:
    PVMenu* menu = nullptr;

    void SetUp() override
    {
        KqWorkoutTest::SetUp();
        menutest_writedisc(disc);
        use([this] { menu = new PVMenu(SOLO); },
            [this] {
                // One test uninstalls the menu itself and another never installs it, so the state
                // is asked for before Uninstall; the delete follows in both cases.
                if (kq_base_isinstalled(menu->m_pBase)) menu->Uninstall();
                delete menu;
                g_pApp->AfterGameUninstall();
            });
    }

    void load()
    {
        menu->Load();
        menu->Install();
    }

    // The start, with the sprites of the first screens.
    void start()
    {
        menutest_loadsprites();
        menu->Start();
    }

    // The coach first, then the trainees in type order. The pointers are fetched from the menu on
    // each call, so after Uninstall the list shows what the menu holds now, not what it held
    // before.
    std::vector<WGEntity*> characters()
    {
        std::vector<WGEntity*> all = {menu->GetCoach()};
        for (int type = 0; type < NB_TRAINEE_TYPES; ++type) all.push_back(menu->GetTrainee(static_cast<eTraineeType>(type)));
        return all;
    }

    // The centre of what one loading frame draws on a cleared screen.
    kq_vector2d drawnlight()
    {
        const int w = kq_screen_getsizex(), h = kq_screen_getsizey();
        uint16_t* screen = kq_screen_getbuffer();
        // What the previous frame drew would widen the box below, so the buffer goes back to zero,
        // which counts as not drawn.
        std::fill(screen, screen + w * h, 0);
        menu->DrawLoadingScreenData();
        // The box starts inside out, so the first lit pixel sets both its sides. If none is lit,
        // x1 stays at -1 and the check below reports it; the centre returned is then w / 2, h / 2.
        int x0 = w, y0 = h, x1 = -1, y1 = -1;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (screen[y * w + x] != 0) {
                    x0 = std::min(x0, x), x1 = std::max(x1, x);
                    y0 = std::min(y0, y), y1 = std::max(y1, y);
                }
        EXPECT_GE(x1, 0) << "nothing drawn";
        // A pixel covers the span from x to x + 1, hence the 1: an 8 pixel wide picture in columns
        // 10 to 17 has its centre at (10 + 17 + 1) / 2 = 14.
        return {(x0 + x1 + 1) / 2.0f, (y0 + y1 + 1) / 2.0f};
    }
};

TEST_F(MenuTest, LoadMakesTheSevenCharactersSharesTheirAnimationsAndLightsTheScene)
{
    load();
    const WGLoadingScreen::Message2d* text =
        *WGLoadingScreen::getsingleton()->m_pMessages2D->getcell(WGLoadingScreen::getsingleton()->m_pMessages2D->getnbcell() - 1);
    EXPECT_EQ(text->fX, -439.0f) << "\"GUI_LOAD\" lies off screen, as placed";
    EXPECT_EQ(text->fY, 371.0f);
    // Index 6 is the first past the trainees and is answered with null; the coach, who makes up
    // the seven, has a getter of its own.
    EXPECT_EQ(menu->GetTrainee(static_cast<eTraineeType>(6)), nullptr);
    for (int type = 0; type < NB_TRAINEE_TYPES; ++type) {
        PVTrainee* trainee = menu->GetTrainee(static_cast<eTraineeType>(type));
        ASSERT_NE(trainee, nullptr);
        ASSERT_NE(trainee->m_pActor, nullptr);
        const bool woman = type >= TRAINEE_EUROPEAN_WOMAN;
        EXPECT_EQ(dynamic_cast<PVTraineeWoman*>(trainee) != nullptr, woman) << type;
        EXPECT_EQ(trainee->AnimExists(woman ? "Female_Stand_Wait" : "Male_Stand_Wait"), 1) << type;
        // Each sex is measured against its European trainee: the others must hold the same number
        // of animations. For the two Europeans the comparison is with themselves and holds by
        // itself.
        PVTrainee* european = menu->GetTrainee(woman ? TRAINEE_EUROPEAN_WOMAN : TRAINEE_EUROPEAN_MAN);
        EXPECT_EQ(trainee->m_iNbAnims, european->m_iNbAnims) << type;
        EXPECT_EQ(trainee->m_fOptimizeAnimFactor, 4.0f);
    }
    EXPECT_EQ(menu->GetCoach()->AnimExists("Female_ACTING_WELCOME"), 1);
    EXPECT_EQ(menu->GetCoach()->AnimExists("Female_STAND_WELCOME"), 1);

    const struct {
        const char* name;
        float x, y, z;
        int r, g, b, ambient;
    } lights[] = {{"MenuAmbient", 0, 0, 0, 100, 100, 100, 1},
                  {"MenuLight", -1000, -1000, -1000, 230, 200, 180, 0},
                  {"MenuLight2", 500, -100, 0, 70, 220, 220, 0}};
    for (const auto& l : lights) {
        kq_tlight* light = kq_base_getnamedlight(menu->m_pBase, l.name);
        ASSERT_NE(light, nullptr) << l.name;
        float x, y, z;
        int r, g, b;
        kq_light_getfirstpos(light, &x, &y, &z);
        kq_light_getcolor(light, &r, &g, &b);
        EXPECT_EQ(std::vector<float>({x, y, z}), std::vector<float>({l.x, l.y, l.z})) << l.name;
        EXPECT_EQ(std::vector<int>({r, g, b}), std::vector<int>({l.r, l.g, l.b})) << l.name;
        EXPECT_EQ(kq_light_isambient(light), l.ambient) << l.name;
        EXPECT_EQ(kq_light_isactor(light), 1) << l.name;
        EXPECT_EQ(kq_light_isenabled(light), 1) << l.name;
        EXPECT_EQ(kq_light_getradius(light), 10000.0f) << l.name;
    }
}

TEST_F(MenuTest, StartHidesTheCharactersAndPlaysTheAmbience)
{
    load();
    start();
    for (WGEntity* character : characters()) {
        EXPECT_EQ(kq_actor_getdisplaystate(character->m_pActor), 0) << character->m_sName.buffer;
        EXPECT_EQ(character->m_fTimeFactor, 0.7f) << character->m_sName.buffer;
    }
    WGSoundData* ambience = WGSoundManager::getsingleton()->GetSoundData("Ambiant");
    EXPECT_STRNE(ambience->m_sCurrentFile.buffer, "");
    EXPECT_EQ(ambience->m_bLoop, 1);
    // Without the game's application: the first load of the profiles.
    auto* memory = dynamic_cast<PVMenuStateMemory*>(menu->m_pCurrentState);
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(memory->m_eLoadSaveType, LOADSAVE_FIRST_LOAD);
    EXPECT_EQ(memory->m_iMustSave, 0);
}

TEST_F(MenuTest, UninstallReleasesTheCharactersAndPlusShowsNoPause)
{
    load();
    start();
    // Asking for the pause leaves the flag at 0 and the application's time factor at 1, so time is
    // not slowed.
    menu->DisplayPause(1);
    EXPECT_EQ(menu->m_iPause, 0);
    EXPECT_EQ(g_pApp->m_fTimeFactor, 1.0f);
    menu->Uninstall();
    for (WGEntity* character : characters()) EXPECT_EQ(character, nullptr);
}

TEST_F(MenuTest, TheLoadingLightCirclesTheMiddleOfTheScreen)
{
    writepicture("bitmaps/Loading_Light.qlx", kq_flatpicture("Light", 8, 8, {255, 255, 255, 255}));
    menu->LoadLoadingScreenData();
    ASSERT_NE(menu->m_pLoadingLight, nullptr);
    // Both divisors are a little below 2, so the centre lies just past the half: a width of 640
    // would give 320.6, not 320.
    const kq_vector2d middle(kq_screen_getsizex() / 1.9961f, kq_screen_getsizey() / 1.9845f);
    for (int frame = 0; frame < 3; ++frame) {
        const kq_vector2d at = drawnlight();
        const float dx = at.x - middle.x, dy = at.y - middle.y;
        // The centre is measured from whole pixels, hence the tolerances: at a radius of 56.5 one
        // pixel is about 0.018 radians.
        EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 56.5f, 1.5f) << frame;
        // The step is a 48th of a turn, 7.5 degrees. Frame 0 lies at angle 0, straight along x
        // from the middle; frame 2 is at -0.262, about 54.6 along x and -14.6 along y.
        EXPECT_NEAR(std::atan2(dy, dx), -0.1308997f * frame, 0.03f) << frame;
    }
    // The loading time serves as the angle, and frame 0 is still drawn at 0 before it is stepped:
    // three frames leave it at -0.3927.
    EXPECT_FLOAT_EQ(menu->m_fLoadingTime, -3 * 0.1308997f);
}

// The menu made by the game's own application, whose flags choose the first screen.
class MenuStartTest : public KqFrameworkTest {
protected:
    PVApplication* application = nullptr;

    void SetUp() override
    {
        KqFrameworkTest::SetUp();
        kq_writeworkoutdisc(disc);
        menutest_writedisc(disc);
        const int blocks = kq_lowmem_getnbusedblock();
        use([this] { application = new PVApplication(); },
            [this, blocks] {
                // A test may have made no mini game or already taken it down, so both are asked
                // before Uninstall.
                if (g_pMiniGame != nullptr && kq_base_isinstalled(g_pMiniGame->m_pBase)) g_pMiniGame->Uninstall();
                application->AfterGameUninstall();
                delete application;
                // The managers go after the application and before the count, because a manager
                // still alive would be counted as blocks left behind.
                kq_deleteworkoutmanagers();
                EXPECT_EQ(kq_lowmem_getnbusedblock(), blocks) << "blocks left on the heap";
            });
        use([] { kq_sys_forcetimer(KQ_WORKOUT_FRAMEMS); }, [] { kq_sys_forcetimer(0.0f); });
    }

    // The menu the application makes, started with the flags as they stand.
    PVMenu* start()
    {
        application->m_eMiniGame = MINIGAME_MENU;
        application->CreateMiniGame();
        auto* menu = dynamic_cast<PVMenu*>(g_pMiniGame);
        menu->Load();
        menu->Install();
        menutest_loadsprites();
        menu->Start();
        return menu;
    }
};

// The two flags to set and the screen to expect. With mainMenu true the last two fields are not
// read, and their values in the table are fillers.
struct MenuStartCase {
    int doNothing, mustSaveProgression;
    bool mainMenu;
    eLoadSaveType type;
    int mustSave;
};

class MenuStartFlagsTest : public MenuStartTest, public ::testing::WithParamInterface<MenuStartCase> {};

// Back from the encyclopedia the main menu opens, once; otherwise the save screen loads, or saves
// first once a workout has been saved.
TEST_P(MenuStartFlagsTest, TheApplicationsFlagsChooseTheFirstScreen)
{
    const MenuStartCase& c = GetParam();
    application->m_iDoNothing = c.doNothing;
    application->m_iMustSaveProgression = c.mustSaveProgression;
    PVMenu* menu = start();
    // The first flag is used up by the start, so a second start would no longer skip the save
    // screen. The other is left as it was, also in the case where it asked for a save.
    EXPECT_EQ(application->m_iDoNothing, 0);
    EXPECT_EQ(application->m_iMustSaveProgression, c.mustSaveProgression);
    if (c.mainMenu) {
        EXPECT_NE(dynamic_cast<PVMenuStateBeginChoice*>(menu->m_pCurrentState), nullptr);
        return;
    }
    auto* memory = dynamic_cast<PVMenuStateMemory*>(menu->m_pCurrentState);
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(memory->m_eLoadSaveType, c.type);
    EXPECT_EQ(memory->m_iMustSave, c.mustSave);
}

// The four combinations of the two flags. In the last one both are set: the main menu wins, and
// the save flag is still 1 afterwards.
INSTANTIATE_TEST_SUITE_P(Flags, MenuStartFlagsTest,
                         ::testing::Values(MenuStartCase{0, 0, false, LOADSAVE_FIRST_LOAD, 0},
                                           MenuStartCase{0, 1, false, LOADSAVE_UPDATE_PROFILE, 1},
                                           MenuStartCase{1, 0, true, LOADSAVE_DEFAUT, 0},
                                           MenuStartCase{1, 1, true, LOADSAVE_DEFAUT, 0}));

// The main menu shows the current player's trainee standing beside the coach, where the menu's
// frames keep it (each frame writes an entity's own place to its actor); a stored sex or skin out
// of range shows a woman and the European skin.
TEST_F(MenuStartTest, TheMainMenuShowsTheCurrentPlayersTrainee)
{
    const struct {
        int sex, skin;
        eTraineeType shown;
        const char* animation;
    } cases[] = {{SEX_FEMALE, SKIN_AFRICAN, TRAINEE_AFRICAN_WOMAN, "Female_Stand_Wait"},
                 {SEX_MALE, SKIN_ASIAN, TRAINEE_ASIAN_MAN, "Male_Stand_Wait"},
                 {SEX_FEMALE, 7, TRAINEE_EUROPEAN_WOMAN, "Female_Stand_Wait"},
                 {9, SKIN_EUROPEAN, TRAINEE_EUROPEAN_WOMAN, "Female_Stand_Wait"}};
    for (const auto& c : cases) {
        PVProfile* player = PVProfileManager::getsingleton()->GetCurrentProfile();
        player->SetAvatarSex(static_cast<eSex>(c.sex));
        player->SetAvatarSkin(static_cast<eSkin>(c.skin));
        // Start clears this flag, so each round sets it again; without it the second round would
        // open the save screen.
        application->m_iDoNothing = 1;
        PVMenu* menu = start();
        ASSERT_NE(dynamic_cast<PVMenuStateBeginChoice*>(menu->m_pCurrentState), nullptr) << c.sex << " " << c.skin;
        for (int type = 0; type < NB_TRAINEE_TYPES; ++type) {
            PVTrainee* trainee = menu->GetTrainee(static_cast<eTraineeType>(type));
            EXPECT_EQ(kq_actor_getdisplaystate(trainee->m_pActor), type == c.shown ? 1 : 0)
                << c.sex << " " << c.skin << " trainee " << type;
        }
        EXPECT_STREQ(menu->GetTrainee(c.shown)->m_sCurrentAnimPlayed, c.animation) << c.sex << " " << c.skin;
        menu->Update();
        float x = 0, y = 0, z = 0;
        int ax = 0, ay = 0, az = 0;
        kq_actor_getpos(menu->GetTrainee(c.shown)->m_pActor, &x, &y, &z);
        kq_actor_getang(menu->GetTrainee(c.shown)->m_pActor, &ax, &ay, &az);
        EXPECT_EQ(std::vector<float>({x, y, z}), std::vector<float>({-150.0f, 0.0f, 100.0f})) << c.sex << " " << c.skin;
        EXPECT_EQ(ay, 1024) << c.sex << " " << c.skin;
        EXPECT_EQ(kq_actor_getdisplaystate(menu->GetCoach()->m_pActor), 1);
        // The menu is taken down completely before the next round, which has the same application
        // make another one.
        menu->Uninstall();
        application->AfterGameUninstall();
    }
}

} // namespace
