/*
 * Builds the workout's scene, runs it and takes it down again. Load creates the entities and
 * lights; Install makes their actors, flips the mirrored ones, hangs the dumbbells in the hands
 * and shares the animation sets; Start then enters the first state. Update steps that state
 * machine ahead of the breathing cues, the camera glide and the remote's sample. These stages
 * share the entity pointers, which ReleaseEntities sets back to null. An animation set has one
 * owner and borrowers: a borrower must get its own set back before that can be edited, and
 * Uninstall keeps to that order.
 */
#include "game/PVWorkout.h"

#include "engine/files/kq_field.h"
#include "engine/core/kq_str.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/image/kq_bitmap.h"
#include "engine/level/kq_actor.h"
#include "engine/level/kq_base.h"
#include "engine/level/kq_model.h"
#include "engine/level/kq_skin.h"
#include "engine/scene/kq_light.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/scene/kq_world3d.h"
#include "framework/wg_app.h"
#include "framework/wg_cursor.h"
#include "framework/wg_loadingscreen.h"
#include "framework/wg_subtitle.h"
#include "framework/wg_utils.h"
#include "game/PVApplication.h"
#include "game/PVCoach.h"
#include "game/PVExerciseManager.h"
#include "game/PVExerciseTipsManager.h"
#include "game/PVLoadingLight.h"
#include "game/PVProfileManager.h"
#include "game/PVSessionManager.h"
#include "game/PVSportsRoomManager.h"
#include "game/PVTipsManager.h"
#include "game/PVTraineeMan.h"
#include "game/PVTraineeWoman.h"
#include "game/PVWeight.h"
#include "game/PVWiiRemotes.h"
#include "game/PVWorkoutStateIntro.h"
#include "game/PVWorkoutStateRun.h"

namespace {

constexpr float WORKOUT_LIGHT_RADIUS = 100000.0f;
// Within it every character casts its shadow onto the room's faces.
constexpr float WORKOUT_SHADOWDISTANCE = 65536.0f;
// A face in a shadow keeps about half its light, a little more of the sky's blue: the shadow's
// colour applies twice, to the face's light (over 255) and to the piece (over 256).
constexpr Color WORKOUT_SHADE = {176, 176, 188, 255};
// Under the half unit the mats stand above the floor.
constexpr float WORKOUT_SHADOWLIFT = 0.25f;
constexpr int WORKOUT_NB_PLAYERS = 4;
constexpr const char* WORKOUT_INSERTING = "Inserting Animation...";

PVProfile* workout_profile() { return PVProfileManager::getsingleton()->GetCurrentProfile(); }

PVSportsRoom* workout_room() { return PVSportsRoomManager::getsingleton()->GetCurrentSportsRoom(); }

// The entity's actor, null for no entity.
kq_tactor* workout_actor(const WGEntity* entity) { return entity != nullptr ? entity->m_pActor : nullptr; }

// The light is looked up by name after its insertion, so when none is found nothing is configured.
// A shadow light gets kq_light_setshadow, the others kq_light_setactor; radius, position and
// colour are set for both kinds.
void workout_configurelight(kq_tbase* level, const char* name, kq_vector3d position, int red, int green, int blue,
                            bool shadow)
{
    kq_base_insertlight(level, name);
    kq_tlight* light = kq_base_getnamedlight(level, name);
    if (light == nullptr) return;
    if (shadow) kq_light_setshadow(light);
    kq_light_enable(light);
    if (!shadow) kq_light_setactor(light);
    kq_light_setradius(light, WORKOUT_LIGHT_RADIUS);
    kq_light_setfirstpos(light, position.x, position.y, position.z);
    kq_light_setcolor(light, red, green, blue);
}

// The index picks the position and the colour together, so both describe the same light of the
// current room.
void workout_configureroomlight(kq_tbase* level, const char* name, int index)
{
    const PVSportsRoom::Color color = workout_room()->GetLightColor(index);
    workout_configurelight(level, name, workout_room()->GetLightPos(index), color.m_iRed, color.m_iGreen, color.m_iBlue,
                           false);
}

// Negates the actor's x axis.
void workout_mirror(WGEntity* entity)
{
    kq_tactor* actor = workout_actor(entity);
    if (actor == nullptr) return;
    // The custom matrix is inserted before it is fetched, and reset to identity so that one
    // element alone differs: a point at x = 3 goes to x = -3 while y and z stay.
    kq_actor_insertcustommatrix(actor);
    kq_teng3dmatrix* matrix = kq_actor_getcustommatrix(actor);
    kq_eng3d_matrixsetidentity(matrix);
    matrix->m[0] = -1.0f;
}

// The carrier's hand object in a level of detail of its skin, null when missing.
kq_tobj3d* workout_hand(kq_tactor* carrier, int level, const char* hand)
{
    kq_tscn3d* scene = kq_skin_getscn3d(kq_actor_getskin(carrier), level);
    return scene != nullptr ? kq_scn3d_getnamedobj3d(scene, hand) : nullptr;
}

// The dumbbell into the carrier's hand; no link when either level of detail lacks the hand.
void workout_linkhand(WGEntity* carrier, PVWeight* weight, const char* hand)
{
    kq_tactor* carrierActor = workout_actor(carrier);
    kq_tactor* weightActor = workout_actor(weight);
    if (carrierActor == nullptr || weightActor == nullptr) return;
    kq_tobj3d* near = workout_hand(carrierActor, 0, hand);
    kq_tobj3d* far = workout_hand(carrierActor, 1, hand);
    if (near == nullptr || far == nullptr) return;
    // The far hand comes from level of detail 1. The near one, from level 0, also fills the last
    // argument.
    kq_actor_link(weightActor, carrierActor, near, far, near);
}

// A model whose set is shared keeps it: the engine refuses edits of a clone.
void workout_deleteallanims(WGEntity* entity)
{
    if (entity == nullptr || entity->m_pModel == nullptr) return;
    // Index 0 is deleted each time because the rest move down: with three animations the count
    // goes 3, 2, 1, 0. If the count is still equal to left after a deletion, the engine refused it
    // and the loop gives up instead of trying again.
    for (int left = kq_model_getnbanim(entity->m_pModel); left > 0; --left) {
        kq_model_deleteanim(entity->m_pModel, 0);
        if (kq_model_getnbanim(entity->m_pModel) == left) return;
    }
}

PVTrainee* workout_trainee(bool mirror)
{
    // Both trainees are made by the current profile, so one must be selected before Load.
    PVProfile* profile = workout_profile();
    return mirror ? profile->CreateEntityMirror() : profile->CreateEntity();
}

} // namespace

PVWorkout::PVWorkout(ePlayerConf conf) : WGMiniGame(conf)
{
    // The room is read at construction, so it must be chosen before the workout is created;
    // changing it later leaves this path as it is.
    m_sConfigFileName.copy(workout_room()->GetConfigFilePath());
}

PVWorkout::~PVWorkout()
{
    // The bitmap is freed here and not in Uninstall, so the loading screen can use it for the
    // workout's whole life.
    if (m_pLoadingLight != nullptr) kq_bitmap_free(m_pLoadingLight);
    // A workout ended before its Uninstall still gives its entities back.
    ReleaseEntities();
}

// The cast gives null both when no mini game runs and when the running one is of another kind, so
// callers need one test.
PVWorkout* PVWorkout::Running() { return dynamic_cast<PVWorkout*>(g_pMiniGame); }

bool PVWorkout::CoachOnFloor() const
{
    // In a state other than the run state, such as the intro, the cast gives null and the answer
    // is false.
    const auto* run = dynamic_cast<const PVWorkoutStateRun*>(m_pCurrentState);
    return run != nullptr && run->GetCoachOnFloor() != 0;
}

bool PVWorkout::AvatarIsWoman() const { return workout_profile()->GetAvatarSex() == SEX_FEMALE; }

void PVWorkout::Load()
{
    WGLoadingScreen::getsingleton()->AddText(WGSubTitle::getsingleton()->GetUnicodeFromID("GUI_LOAD"), -439.0f, 371.0f,
                                             1000, 0);
    // The level's name is settled before the base class loads. With any flag value other than 1
    // the name already set is kept.
    if (g_pApp->m_iLoadAllFromBase == 1) NameLevelFromProfile();
    WGMiniGame::Load();
    // The entities are created without being installed: their actors are made in Install, so code
    // running between the two must expect entities that have none.
    CreateEntities();
    CreateLights();
}

// The level of the configuration file's "LevelFile" for the player's sex and avatar skin.
void PVWorkout::NameLevelFromProfile()
{
    kq_tfield* field = WGUtils::CreateFieldFromFile(m_sConfigFileName.buffer);
    // Without a readable configuration file the level name stays as it was.
    if (field == nullptr) return;
    const char* level = WGUtils::GetStringFromField(field, "LevelFile");
    char name[KQ_STR_BUFFERSIZE];
    kq_str_copy(name, level != nullptr ? level : "");
    // The extension comes off so that the two numbers can go before it: "Room.wld" with sex 1 and
    // skin 2 becomes "Room12.wld". A missing "LevelFile" gives an empty stem, hence "12.wld".
    kq_str_replace(name, ".wld", "");
    m_sLevelFileName.copy(name);
    m_sLevelFileName.appenddec(workout_profile()->GetSex());
    m_sLevelFileName.appenddec(workout_profile()->GetAvatarSkin());
    m_sLevelFileName.append(".wld");
    // The field is freed last, once the string read from it has been copied into name.
    kq_field_free(field);
}

void PVWorkout::CreateEntities()
{
    m_pCoach = PVCoach::Create("config/Workout/Coach.cfg", nullptr, -1);
    m_pCoachReflection = PVCoach::Create("config/Workout/Coach_Mirror.cfg", nullptr, -1);
    m_pTrainee = workout_trainee(false);
    m_pTraineeReflection = workout_trainee(true);
    const char* plain[2] = {"config/Workout/HaltereLeft.cfg", "config/Workout/HaltereRight.cfg"};
    const char* mirrored[2] = {"config/Workout/HaltereLeft_Mirror.cfg", "config/Workout/HaltereRight_Mirror.cfg"};
    // The pairs of the two mirrored carriers, the trainee and the coach reflection, are mirrored.
    PVWeight** pairs[4][2] = {{&m_pLeftCoachWeight, &m_pRightCoachWeight},
                              {&m_pLeftTraineeWeight, &m_pRightTraineeWeight},
                              {&m_pLeftCoachReflectionWeight, &m_pRightCoachReflectionWeight},
                              {&m_pLeftTraineeReflectionWeight, &m_pRightTraineeReflectionWeight}};
    // Row p here gives the files for row p of pairs, so the two tables must keep the same order.
    // Row 1, the trainee, takes the mirrored files, and row 3, its reflection, the plain ones.
    const char* const* files[4] = {plain, mirrored, mirrored, plain};
    for (int p = 0; p < 4; ++p)
        for (int hand = 0; hand < 2; ++hand) *pairs[p][hand] = PVWeight::Create(files[p][hand], nullptr, -1);
}

void PVWorkout::CreateLights()
{
    const kq_vector3d shadow = workout_room()->GetShadowLightPos();
    // This is the one light created with the shadow flag; the room's own two lights below are
    // created without it.
    workout_configurelight(m_pBase, "ShadowLight", shadow, 230, 200, 180, true);
    workout_configureroomlight(m_pBase, "SunLight", 0);
    workout_configureroomlight(m_pBase, "SunLightMirror", 1);
}

int PVWorkout::Install()
{
    WGMiniGame::Install();
    kq_base_setdistancelod1(m_pBase, 700.0f);
    kq_base_setdistancelod2(m_pBase, 65000.0f);
    // The actors come first: the kit, the mirroring, the links, the shadows and the normals below
    // all work on an actor and skip an entity that has none.
    for (WGEntity* entity : InstallOrder()) entity->InitActor();
    SetOptimizeAnimFactor();
    for (PVTrainee* trainee : {m_pTrainee, m_pTraineeReflection})
        if (workout_actor(trainee) != nullptr) trainee->SetKit(workout_profile()->GetAvatarKit());
    // For the coach the reflection is flipped, but for the player it is the trainee itself, whose
    // reflection stays plain. Each flipped character's dumbbells are flipped with it, matching the
    // mirrored files chosen in CreateEntities.
    for (WGEntity* mirrored : {static_cast<WGEntity*>(m_pCoachReflection), static_cast<WGEntity*>(m_pTrainee),
                               static_cast<WGEntity*>(m_pLeftCoachReflectionWeight),
                               static_cast<WGEntity*>(m_pRightCoachReflectionWeight),
                               static_cast<WGEntity*>(m_pLeftTraineeWeight),
                               static_cast<WGEntity*>(m_pRightTraineeWeight)})
        workout_mirror(mirrored);
    LinkWeights();
    for (WGEntity* character : Characters())
        if (kq_tactor* actor = workout_actor(character)) kq_actor_enableshadow(actor);
    // Negating one axis reverses the winding of a model's faces, so the two flipped characters
    // have their normals inverted to match.
    for (WGEntity* mirrored : {static_cast<WGEntity*>(m_pTrainee), static_cast<WGEntity*>(m_pCoachReflection)})
        if (workout_actor(mirrored) != nullptr) mirrored->InvertNormals();
    // Loading comes after the actors are made, and ends with the reflections borrowing their sets.
    LoadAnimations();
    m_fPercentMove = 1.0f;
    InstallLevelShadows();
    m_iCurrentCam = 0;
    return 1;
}

// Every entity with an actor to install, in the order their actors are made: coach, coach
// reflection, the eight dumbbells, trainee, trainee reflection.
std::vector<WGEntity*> PVWorkout::InstallOrder() const
{
    std::vector<WGEntity*> order = {m_pCoach, m_pCoachReflection};
    for (PVWeight* weight : Weights()) order.push_back(weight);
    order.push_back(m_pTrainee);
    order.push_back(m_pTraineeReflection);
    // Dropping the null entries lets Install call InitActor on each entity without a test.
    std::erase(order, nullptr);
    return order;
}

// The four characters: coach, trainee, coach reflection, trainee reflection.
std::array<WGEntity*, 4> PVWorkout::Characters() const
{
    return {m_pCoach, m_pTrainee, m_pCoachReflection, m_pTraineeReflection};
}

void PVWorkout::LinkWeights()
{
    const std::pair<WGEntity*, std::array<PVWeight*, 2>> carriers[] = {
        {m_pCoach, {m_pLeftCoachWeight, m_pRightCoachWeight}},
        {m_pCoachReflection, {m_pLeftCoachReflectionWeight, m_pRightCoachReflectionWeight}},
        {m_pTrainee, {m_pLeftTraineeWeight, m_pRightTraineeWeight}},
        {m_pTraineeReflection, {m_pLeftTraineeReflectionWeight, m_pRightTraineeReflectionWeight}}};
    for (const auto& carrier : carriers) {
        // Element 0 of each pair is the left dumbbell and element 1 the right one. Swapping them
        // in the table would put each dumbbell in the other hand.
        workout_linkhand(carrier.first, carrier.second[0], ":LeftHand");
        workout_linkhand(carrier.first, carrier.second[1], ":RightHand");
    }
}

// The characters' shadows are cut out of the room's own faces, which keep their pictures and their
// light dimmed to the shade: on the floor plane they took a near-black colour over whatever lay
// under them (the mats' stripes included). The pieces lie a little above their faces, below the
// tops of the mats lying on the floor, so that a mat hides the floor's piece under it.
void PVWorkout::InstallLevelShadows()
{
    kq_base_setshadowcolor(m_pBase, 0, 210, 10, 10, 10);
    kq_base_setshadowpos(m_pBase, 0, 0.0f, 2.0f, 0.0f);
    kq_base_setglobalshadowdistancelod1(m_pBase, WORKOUT_SHADOWDISTANCE);
    kq_base_setglobalshadowdistancelod2(m_pBase, WORKOUT_SHADOWDISTANCE);
    // With 176 the two factors are 176/255 and 176/256, about 0.69 each, so red and green keep
    // about 0.47 of their light; blue's 188 keeps about 0.54.
    kq_base_setglobalshadowcolor(m_pBase, 255, WORKOUT_SHADE.m_iRed, WORKOUT_SHADE.m_iGreen, WORKOUT_SHADE.m_iBlue);
    kq_base_setglobalshadowprecision(m_pBase, WORKOUT_SHADOWLIFT);
    kq_base_setglobalshadowplanecolor(m_pBase, 10, 60, 60, 32);
    kq_base_setglobalshadowplanerender(m_pBase, 19);
    kq_tworld3d* world = kq_base_getworld3d(m_pBase);
    // The room gives its shadow material by name while the engine wants an index, so the name is
    // resolved in the world of the loaded level.
    kq_base_setglobalshadowplanematerial(
        m_pBase, kq_world3d_getmaterial3dindex(
                     world, kq_world3d_getnamedmaterial3d(world, workout_room()->GetMaterialShadowName())));
}

void PVWorkout::InsertAnimation(WGEntity* entity, const char* path, const char* name)
{
    // The screen is drawn again before each insertion so that it keeps refreshing during a long
    // load. This happens for a null entity too.
    WGLoadingScreen::getsingleton()->DrawLoadingScreen(WORKOUT_INSERTING);
    if (entity != nullptr) entity->InsertAnimation(path, name);
}

void PVWorkout::LoadAnimations()
{
    for (WGEntity* entity : {static_cast<WGEntity*>(m_pCoach), static_cast<WGEntity*>(m_pCoachReflection),
                             static_cast<WGEntity*>(m_pTrainee), static_cast<WGEntity*>(m_pTraineeReflection)})
        if (entity != nullptr) entity->InitModel();
    for (PVWeight* weight : Weights())
        if (weight != nullptr) weight->InitModel();
    // Models that will borrow a set are given their own back first, so that a second call starts
    // from the same state as the first. A man's trainee is left out, since he owns his set.
    UnshareAnimations(m_pCoachReflection);
    if (AvatarIsWoman()) {
        UnshareAnimations(m_pTrainee);
        UnshareAnimations(m_pTraineeReflection);
    }
    InsertAnimation(m_pCoach, "animations/Female_STAND_RENFO_Debout.anm", "STAND_RENFO_Debout");
    InsertAnimation(m_pCoach, "animations/Female_STAND_WELCOME1.anm", "STAND_WELCOME");
    InsertAnimation(m_pCoach, "animations/Female_STAND_RENFO_Debout_Wait_Anim_01.anm", "STAND_RENFO_Debout_Wait_Anim");
    // A man's trainee needs male animations of his own, which his reflection borrows, while the
    // coach's reflection borrows the coach's. For a woman the three other characters all borrow
    // the coach's set, so nothing is inserted for the trainee.
    if (!AvatarIsWoman()) {
        InsertAnimation(m_pTrainee, "animations/Male_STAND_RENFO_Debout.anm", "STAND_RENFO_Debout");
        InsertAnimation(m_pTrainee, "animations/Male_STAND_RENFO_Debout_Wait_Anim_01.anm",
                        "STAND_RENFO_Debout_Wait_Anim");
        // Sharing waits until the insertions are done, because ShareAnimations copies the source's
        // animation count as it stands at that moment.
        ShareAnimations(m_pTrainee, m_pTraineeReflection);
        ShareAnimations(m_pCoach, m_pCoachReflection);
        CloneLodAnimations(m_pCoach);
        CloneLodAnimations(m_pTrainee);
        return;
    }
    ShareCoachAnimations();
}

void PVWorkout::Start()
{
    WGMiniGame::Start();
    for (int player = 0; player < WORKOUT_NB_PLAYERS; ++player) WGCursor::getsingleton()->SetVisible(0, player, 0);
    // Init also puts the default move limit back, so it must come before the first state is
    // entered; afterwards it would wipe out a limit set by that state.
    PVWiiRemotes::getsingleton()->Init();
    ChangeState(CreateFirstState());
}

PVState* PVWorkout::CreateFirstState() { return new PVWorkoutStateIntro(); }

// No input ends the program from the workout: the console's power button does.
void PVWorkout::Update()
{
    WGMiniGame::Update();
    PVStateMachine::Update();
    UpdateSounds();
    UpdateSoundsRenfo();
    StepGlide();
    // The sample is taken last, so the breathing cues above judge movement from the window as the
    // previous frame left it.
    PVWiiRemotes::getsingleton()->Update();
}

void PVWorkout::Uninstall()
{
    WGMiniGame::Uninstall();
    // Borrowers get their own sets back before the owners' sets are emptied. Both reflections are
    // borrowers whatever the avatar's sex.
    UnshareAnimations(m_pCoachReflection);
    UnshareAnimations(m_pTraineeReflection);
    // A woman's trainee borrowed the coach's set and gives it back, while a man's owns his and has
    // it emptied. The test must give the same answer as in LoadAnimations, so the avatar's sex
    // must not change in between.
    if (AvatarIsWoman())
        UnshareAnimations(m_pTrainee);
    else
        workout_deleteallanims(m_pTrainee);
    workout_deleteallanims(m_pCoach);
    ReleaseEntities();
}

void PVWorkout::ReleaseEntities()
{
    PVCoach::Release(m_pCoach);
    PVCoach::Release(m_pCoachReflection);
    // Both kinds delete through the virtual destructor.
    PVTraineeMan::Release(m_pTrainee);
    PVTraineeMan::Release(m_pTraineeReflection);
    // The pointers are cleared because the destructor calls this method again after a normal
    // Uninstall and must not release the same entities twice.
    m_pCoach = m_pCoachReflection = nullptr;
    m_pTrainee = m_pTraineeReflection = nullptr;
    for (PVWeight** weight : {&m_pLeftCoachWeight, &m_pRightCoachWeight, &m_pLeftTraineeWeight, &m_pRightTraineeWeight,
                              &m_pLeftCoachReflectionWeight, &m_pRightCoachReflectionWeight,
                              &m_pLeftTraineeReflectionWeight, &m_pRightTraineeReflectionWeight}) {
        PVWeight::Release(*weight);
        *weight = nullptr;
    }
}

void PVWorkout::HideWeights()
{
    for (PVWeight* weight : Weights())
        if (kq_tactor* actor = workout_actor(weight)) kq_actor_setdisplayoff(actor);
}

void PVWorkout::ShowWeights()
{
    for (PVWeight* weight : Weights())
        if (kq_tactor* actor = workout_actor(weight)) kq_actor_setdisplayon(actor);
}

void PVWorkout::SetOptimizeAnimFactor()
{
    for (WGEntity* character : Characters())
        if (character != nullptr) character->SetOptimizeAnimFactor(s_fOptimizeWorkoutAnimFactor);
}

void PVWorkout::PreloadAnimations(PVExercise* exercise)
{
    if (exercise == nullptr) return;
    // The reflections are left out because they play the sets they borrow from these two.
    if (m_pCoach != nullptr) m_pCoach->LoadExerciseAnimations(exercise);
    if (m_pTrainee != nullptr) m_pTrainee->LoadExerciseAnimations(exercise);
}

void PVWorkout::DeleteAnimations(PVExercise* exercise)
{
    if (exercise == nullptr) return;
    if (m_pCoach != nullptr) m_pCoach->DeleteExerciseAnimations(exercise);
    if (m_pTrainee != nullptr) m_pTrainee->DeleteExerciseAnimations(exercise);
}

void PVWorkout::PreloadActingAnimations()
{
    if (m_pCoach != nullptr) m_pCoach->LoadAnimation("animations/Female_ACTING_SeeYou.anm", "ACTING_SeeYou");
}

void PVWorkout::PreloadStandAnimations()
{
    static constexpr const char* names[] = {"STAND_RENFO_Debout_To_STAND_RENFO_Dos",
                                            "STAND_RENFO_Dos_To_STAND_RENFO_Debout", "STAND_RENFO_Dos"};
    if (m_pCoach != nullptr) {
        m_pCoach->LoadAnimation("animations/Female_STAND_WELCOME1.anm", "Stand_Wait_End");
        for (const char* name : names) PVCoach::QueueAnimation(m_pCoach, "animations/Female_", name);
    }
    // A woman's trainee stops here: she plays the coach's set, which has just received these
    // animations.
    if (AvatarIsWoman() || m_pTrainee == nullptr) return;
    m_pTrainee->LoadAnimation("animations/Male_Stand_Wait.anm", "Stand_Wait_End");
    for (const char* name : names) PVCoach::QueueAnimation(m_pTrainee, "animations/Male_", name);
}

void PVWorkout::QuitWorkout()
{
    PVProfileManager::getsingleton()->SetToMainMenu(1);
    // Callbacks and pending loads are stopped before the managers below are deleted, so that none
    // of them can reach a manager that is gone.
    for (WGEntity* entity : {static_cast<WGEntity*>(m_pCoach), static_cast<WGEntity*>(m_pTrainee)})
        if (entity != nullptr) {
            entity->ClearAllAnimCallbacks();
            entity->StopAllAnimationLoading();
        }
    PVSessionManager::getsingleton()->DeleteAllSequences();
    // The sequences are deleted while their manager still exists. The profile manager is not
    // deleted here, because Uninstall still asks the profile for the avatar's sex.
    PVSessionManager::deletesingleton();
    PVExerciseManager::deletesingleton();
    PVWiiRemotes::deletesingleton();
    PVExerciseTipsManager::deletesingleton();
    PVTipsManager::deletesingleton();
    kq_base_setflagquit(m_pBase, 0);
    if (PVApplication* application = PVApplication::Running()) application->m_eMiniGame = MINIGAME_MENU;
}

void PVWorkout::LoadLoadingScreenData() { PVLoadingLight::Load(m_pLoadingLight, m_fLoadingTime); }

void PVWorkout::DrawLoadingScreenData() { PVLoadingLight::Draw(m_pLoadingLight, m_fLoadingTime); }

void PVWorkout::UnshareAnimations(WGEntity* receiver)
{
    if (receiver != nullptr) kq_model_uncloneanim(receiver->m_pModel);
}

void PVWorkout::ShareAnimations(WGEntity* source, WGEntity* receiver)
{
    if (source == nullptr || receiver == nullptr) return;
    // The receiver drops any earlier loan first, so sharing can be repeated, for instance after
    // the source has gained animations and the copied count is out of date.
    UnshareAnimations(receiver);
    kq_model_cloneanim(source->m_pModel, receiver->m_pModel);
    receiver->m_iNbAnims = source->m_iNbAnims;
}

void PVWorkout::CloneLodAnimations(WGEntity* source)
{
    if (source != nullptr) kq_skin_clonelodanim(kq_model_getskin(source->m_pModel));
}

void PVWorkout::RestartAnimCount(WGEntity* entity)
{
    if (kq_tactor* actor = workout_actor(entity)) kq_actor_resetanimcount(actor);
}

void PVWorkout::ShareCoachAnimations()
{
    // The test matters because a man's trainee has his own set, which the coach's must not
    // replace. The levels of detail follow once the sharing is done.
    if (AvatarIsWoman()) {
        ShareAnimations(m_pCoach, m_pTrainee);
        ShareAnimations(m_pCoach, m_pTraineeReflection);
    }
    ShareAnimations(m_pCoach, m_pCoachReflection);
    CloneLodAnimations(m_pCoach);
}
