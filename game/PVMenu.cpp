/*
 * Sets up the menu level and picks the first screen for its state machine. Load builds the models,
 * their animations and the lights; Install readies the actors; Start hides them, starts the
 * ambient sound and enters the first state; Update then drives both the mini game and the state
 * machine. Four of the six trainees share the animations of the European model of their sex, which
 * fixes the order of the steps in loading and in Uninstall. Uninstall and the destructor release
 * the entities through the same function.
 */
#include "game/PVMenu.h"

#include "engine/image/kq_bitmap.h"
#include "engine/level/kq_actor.h"
#include "engine/level/kq_base.h"
#include "engine/scene/kq_light.h"
#include "engine/sound/kq_sound.h"
#include "framework/wg_cursor.h"
#include "framework/wg_loadingscreen.h"
#include "framework/wg_soundmanager.h"
#include "framework/wg_subtitle.h"
#include "game/PVApplication.h"
#include "game/PVCoach.h"
#include "game/PVLoadingLight.h"
#include "game/PVSessionManager.h"
#include "game/PVTraineeMan.h"
#include "game/PVTraineeWoman.h"
#include "game/PVWorkout.h"
#include "game/menus/PVMenuStateBeginChoice.h"
#include "game/menus/PVMenuStateMemory.h"

namespace {

constexpr const char* MENU_CONFIG = "config/Menu/Menu.cfg";
constexpr const char* MENU_INSERTING = "Inserting Animation...";
constexpr float MENU_LIGHT_RADIUS = 10000.0f;
constexpr float MENU_LOD_DISTANCE = 65536.0f;
constexpr float MENU_OPTIMIZE_ANIM_FACTOR = 4.0f;
constexpr float MENU_TIME_FACTOR = 0.7f;

// Indexed by eTraineeType, so the order must match the enumeration: men at 0 to 2, women at 3 to
// 5.
const char* const MENU_TRAINEE_FILES[NB_TRAINEE_TYPES] = {
    "config/Menu/TraineeEuropeanMan.cfg",   "config/Menu/TraineeAsianMan.cfg",   "config/Menu/TraineeAfricanMan.cfg",
    "config/Menu/TraineeEuropeanWoman.cfg", "config/Menu/TraineeAsianWoman.cfg", "config/Menu/TraineeAfricanWoman.cfg"};

// One row of the light table; the position and the colour are handed to the engine as they stand.
struct MenuLight {
    const char* name;
    float x, y, z;
    int red, green, blue;
    bool ambient;
};

const MenuLight MENU_LIGHTS[] = {{"MenuAmbient", 0.0f, 0.0f, 0.0f, 100, 100, 100, true},
                                 {"MenuLight", -1000.0f, -1000.0f, -1000.0f, 230, 200, 180, false},
                                 {"MenuLight2", 500.0f, -100.0f, 0.0f, 70, 220, 220, false}};

void menu_insertanimation(WGEntity* entity, const char* path, const char* name)
{
    // A loading frame is drawn before each insertion, even for a null entity, so the loading
    // screen keeps moving while the animations load.
    WGLoadingScreen::getsingleton()->DrawLoadingScreen(MENU_INSERTING);
    if (entity != nullptr) entity->InsertAnimation(path, name);
}

} // namespace

PVMenu::PVMenu(ePlayerConf conf) : WGMiniGame(conf) { m_sConfigFileName.copy(MENU_CONFIG); }

PVMenu::~PVMenu()
{
    // The light's picture outlives Uninstall and is freed only here or when Load replaces it.
    if (m_pLoadingLight != nullptr) kq_bitmap_free(m_pLoadingLight);
    // A menu ended before its Uninstall still gives its entities back.
    ReleaseEntities();
}

PVTrainee* PVMenu::GetTrainee(eTraineeType type)
{
    return type >= 0 && type < NB_TRAINEE_TYPES ? m_pTrainees[type] : nullptr;
}

// Lists the models that borrow animations, so that loading and Uninstall unshare exactly the same
// four.
std::array<PVTrainee*, 4> PVMenu::ClonedTrainees() const
{
    return {m_pTrainees[TRAINEE_ASIAN_WOMAN], m_pTrainees[TRAINEE_AFRICAN_WOMAN], m_pTrainees[TRAINEE_ASIAN_MAN],
            m_pTrainees[TRAINEE_AFRICAN_MAN]};
}

void PVMenu::LoadLoadingScreenData() { PVLoadingLight::Load(m_pLoadingLight, m_fLoadingTime); }

// Despite its name, m_fLoadingTime holds the light's angle in radians, which each drawn frame
// lowers by one step.
void PVMenu::DrawLoadingScreenData() { PVLoadingLight::Draw(m_pLoadingLight, m_fLoadingTime); }

// The order matters: LoadAnimation uses the entities without a null test, so CreateEntities must
// come before it.
void PVMenu::Load()
{
    WGMiniGame::Load();
    WGLoadingScreen::getsingleton()->AddText(WGSubTitle::getsingleton()->GetUnicodeFromID("GUI_LOAD"), -439.0f, 371.0f,
                                             1000, 0);
    CreateEntities();
    LoadAnimation();
    CreateLights();
}

void PVMenu::CreateEntities()
{
    m_pCoach = PVCoach::Create("config/Menu/Coach.cfg", nullptr, -1);
    // The two loops rely on each sex filling an unbroken range of the enumeration. A new type has
    // to go inside the right range, with its file at the same place in the table.
    for (int type = TRAINEE_EUROPEAN_MAN; type <= TRAINEE_AFRICAN_MAN; ++type)
        m_pTrainees[type] = PVTraineeMan::Create(MENU_TRAINEE_FILES[type], nullptr, -1);
    for (int type = TRAINEE_EUROPEAN_WOMAN; type <= TRAINEE_AFRICAN_WOMAN; ++type)
        m_pTrainees[type] = PVTraineeWoman::Create(MENU_TRAINEE_FILES[type], nullptr, -1);
}

// The European models load the standing animation; the other skins of their sex share it.
void PVMenu::LoadAnimation()
{
    for (PVTrainee* trainee : m_pTrainees) trainee->InitModel();
    m_pCoach->InitModel();
    // The four borrowing models are unshared before the European models receive their animations
    // and share them further down.
    for (PVTrainee* clone : ClonedTrainees()) PVWorkout::UnshareAnimations(clone);
    menu_insertanimation(m_pCoach, "animations/Female_ACTING_Welcome.anm", "Female_ACTING_WELCOME");
    menu_insertanimation(m_pCoach, "animations/Female_STAND_WELCOME1.anm", "Female_STAND_WELCOME");
    PVTrainee* woman = m_pTrainees[TRAINEE_EUROPEAN_WOMAN];
    // The coach and the woman load the same file under different names, so code that looks the
    // animation up by name must use the one given to that entity.
    menu_insertanimation(woman, "animations/Female_STAND_WELCOME1.anm", "Female_Stand_Wait");
    PVWorkout::ShareAnimations(woman, m_pTrainees[TRAINEE_ASIAN_WOMAN]);
    PVWorkout::ShareAnimations(woman, m_pTrainees[TRAINEE_AFRICAN_WOMAN]);
    PVTrainee* man = m_pTrainees[TRAINEE_EUROPEAN_MAN];
    menu_insertanimation(man, "animations/Male_Stand_Wait.anm", "Male_Stand_Wait");
    PVWorkout::ShareAnimations(man, m_pTrainees[TRAINEE_ASIAN_MAN]);
    PVWorkout::ShareAnimations(man, m_pTrainees[TRAINEE_AFRICAN_MAN]);
    // This comes last for the two European models, once their standing animation is in and shared.
    PVWorkout::CloneLodAnimations(woman);
    PVWorkout::CloneLodAnimations(man);
}

void PVMenu::CreateLights()
{
    for (const MenuLight& entry : MENU_LIGHTS) {
        kq_base_insertlight(m_pBase, entry.name);
        kq_tlight* light = kq_base_getnamedlight(m_pBase, entry.name);
        // A light the level cannot give back by name is skipped and the others are still set up.
        if (light == nullptr) continue;
        kq_light_enable(light);
        kq_light_setactor(light);
        if (entry.ambient) kq_light_setambient(light);
        kq_light_setradius(light, MENU_LIGHT_RADIUS);
        kq_light_setfirstpos(light, entry.x, entry.y, entry.z);
        kq_light_setcolor(light, entry.red, entry.green, entry.blue);
    }
}

int PVMenu::Install()
{
    // Called for its effect alone: the first call makes the session manager, which is not among
    // the managers made at the program's start.
    PVSessionManager::getsingleton();
    WGMiniGame::Install();
    // Both detail distances get the same value, so the two thresholds coincide.
    kq_base_setdistancelod1(m_pBase, MENU_LOD_DISTANCE);
    kq_base_setdistancelod2(m_pBase, MENU_LOD_DISTANCE);
    m_pCoach->InitActor();
    m_pCoach->SetOptimizeAnimFactor(MENU_OPTIMIZE_ANIM_FACTOR);
    for (PVTrainee* trainee : m_pTrainees) {
        trainee->InitActor();
        trainee->SetOptimizeAnimFactor(MENU_OPTIMIZE_ANIM_FACTOR);
    }
    return 1;
}

// Runs after Load and Install, as it uses the coach and the trainees without testing them for
// null; only their actors are tested.
void PVMenu::Start()
{
    WGMiniGame::Start();
    m_pCoach->SetTimeFactor(MENU_TIME_FACTOR);
    for (PVTrainee* trainee : m_pTrainees) trainee->SetTimeFactor(MENU_TIME_FACTOR);
    WGSoundManager::getsingleton()->PlaySound("Ambiant", 1, 0, 1.0f, nullptr, 0.0f);
    // The screens show the characters they need.
    if (m_pCoach->m_pActor != nullptr) kq_actor_setdisplayoff(m_pCoach->m_pActor);
    for (PVTrainee* trainee : m_pTrainees)
        if (trainee->m_pActor != nullptr) kq_actor_setdisplayoff(trainee->m_pActor);
    WGCursor* cursor = WGCursor::getsingleton();
    // Only player 0 gets a visible cursor in the menus; those of the other players are hidden.
    cursor->SetVisible(1, 0, 1);
    for (int player = 1; player < WGCursor::NBPLAYER; ++player) cursor->SetVisible(0, player, 0);
    // Comes last, so that the first screen finds the characters hidden and the cursors set, and
    // can then change them.
    StartFirstScreen();
}

// Back from the encyclopedia: the main menu. Otherwise the profiles are loaded first, or saved
// first after a workout.
void PVMenu::StartFirstScreen()
{
    // There may be no running application; the menu then starts as on a first launch, by loading
    // the profiles.
    PVApplication* application = PVApplication::Running();
    if (application != nullptr && application->m_iDoNothing == 1) {
        auto* mainMenu = new PVMenuStateBeginChoice();
        // The mark is cleared as it is used, so the next menu goes through the memory screen again
        // unless it is set anew.
        application->m_iDoNothing = 0;
        ChangeState(mainMenu);
        return;
    }
    auto* memory = new PVMenuStateMemory();
    if (application != nullptr && application->m_iMustSaveProgression == 1) {
        // The memory screen is told what to do through its fields, which are set before
        // ChangeState takes it.
        memory->m_eLoadSaveType = LOADSAVE_UPDATE_PROFILE;
        memory->m_iMustSave = 1;
    } else {
        memory->m_eLoadSaveType = LOADSAVE_FIRST_LOAD;
    }
    ChangeState(memory);
}

// No button ends the program from the menus: the console's power button does.
void PVMenu::Update()
{
    // The mini game is updated before the state machine, so a screen runs after its host within
    // the same frame.
    WGMiniGame::Update();
    PVStateMachine::Update();
}

void PVMenu::Uninstall()
{
    WGMiniGame::Uninstall();
    // The borrowing models let go of the shared animations while the European models that loaded
    // them still exist; the release below deletes them all.
    for (PVTrainee* clone : ClonedTrainees()) PVWorkout::UnshareAnimations(clone);
    ReleaseEntities();
    // Sounds are stopped before their cached data is dropped.
    kq_sound_stopall();
    kq_sound_uncacheall();
}

void PVMenu::ReleaseEntities()
{
    PVCoach::Release(m_pCoach);
    // The pointers are cleared because the destructor calls this again after Uninstall, and the
    // same entities must not be released twice.
    m_pCoach = nullptr;
    // Both kinds delete through the virtual destructor.
    for (PVTrainee*& trainee : m_pTrainees) {
        // The loop variable is a reference, so setting it to null clears the array's own entry.
        PVTraineeMan::Release(trainee);
        trainee = nullptr;
    }
}
