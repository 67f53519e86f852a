/*
 * Plays the workout's opening as a chain of timers around one camera flight. InitState builds the
 * screen, places the characters, loads the first animations and starts the recommendation timer;
 * once that timer ends, UpdateState steps the camera along the room's path. The end of the path,
 * not a timer, triggers EndFlight, which starts the greeting, and two runs of the leave timer then
 * lead to the run state. Two flags hold the phase: m_bRecommendation keeps the camera on the
 * path's first key, and m_bCameraFlight lets it move until the path is used up.
 */
#include "game/PVWorkoutStateIntro.h"

#include "engine/core/kq_types.h"
#include "engine/kernel/kq_driver.h"
#include "engine/level/kq_path.h"
#include "engine/scene/kq_scn3d.h"
#include "framework/wg_app.h"
#include "framework/wg_camera.h"
#include "framework/wg_soundmanager.h"
#include "framework/wg_timer.h"
#include "game/PVCoach.h"
#include "game/PVMusicManager.h"
#include "game/PVPalette.h"
#include "game/PVProfileManager.h"
#include "game/PVSessionManager.h"
#include "game/PVSportsRoomManager.h"
#include "game/PVTrainee.h"
#include "game/PVWorkout.h"
#include "game/PVWorkoutStateRun.h"

namespace {

constexpr const char* INTRO_FILE = "PVWorkoutStateIntro";
// Seconds, for a room that has no entry in INTRO_ROOMS.
constexpr float INTRO_DEFAULT_ACTING_DELAY = 2.0f;
// Added to the label's height for the band; as the band is centred on the label, 7.5 units show
// above the text and 7.5 below.
constexpr float INTRO_BAND_MARGIN = 15.0f;

// The opening view, of the mini game and of the intro camera.
const kq_vector3d INTRO_CAMERA_POSITION(382.7f, -223.18f, 1191.6f);
constexpr int INTRO_CAMERA_ANGLES[3] = {-126, -1237, 0};

// A room's camera scene and the seconds from the start of the flight to the coach's welcome
// gesture. The table is indexed by eSportsRooms, so its rows must stay in that order.
struct IntroRoom {
    const char* scene;
    float actingDelay;
};

// By sports room.
const IntroRoom INTRO_ROOMS[SPORTS_ROOM_COUNT] = {{"cameras/Camera_Maison.scn", 2.5f},
                                                  {"cameras/Camera_Plage.scn", 3.0f},
                                                  {"cameras/Camera_Golf.scn", 2.5f},
                                                  {"cameras/Camera_Bateau.scn", 2.5f}};

struct IntroPlace {
    float x, z;
    int angleY;
};

// Puts the character on the floor plane (y is 0) and turns it; a null entity is skipped, so a
// missing character does not stop the placing of the others.
void intro_place(WGEntity* entity, IntroPlace place)
{
    if (entity == nullptr) return;
    entity->m_vPosition = kq_vector3d(place.x, 0.0f, place.z);
    entity->m_iRotationY = place.angleY;
}

// The timers hand the state over as its base.
PVWorkoutStateIntro* intro_of(void* data) { return static_cast<PVWorkoutStateIntro*>(static_cast<PVWorkoutState*>(data)); }

PVState* make_run_state() { return new PVWorkoutStateRun(); }

} // namespace

PVWorkoutStateIntro::RunStateMaker PVWorkoutStateIntro::s_pMakeRunState = make_run_state;

PVWorkoutStateIntro::PVWorkoutStateIntro()
    : m_pLeaveTimer(new WGTimer()), m_pActingTimer(new WGTimer()), m_pRecommendationTimer(new WGTimer()),
      m_pCamera(new WGCamera()), m_pCameraPath(kq_path_new())
{
}

// Frees what the constructor made, whether or not InitState ran. The camera scene is not in the
// list because ImportCameraPath releases it before returning.
PVWorkoutStateIntro::~PVWorkoutStateIntro()
{
    delete m_pLeaveTimer;
    delete m_pActingTimer;
    delete m_pRecommendationTimer;
    delete m_pCamera;
    kq_path_free(m_pCameraPath);
}

void PVWorkoutStateIntro::CreateButtons()
{
    WGLabelDesc label = LabelDesc("RecomandationText", "ADV2HALT", kq_vector3d(0.0f, 0.0f, 0.0f),
                                  kq_vector2d(140.0f, 100.2f), kq_vector2d(15.0f, 15.0f), ALIGN_CENTER,
                                  s_MessageFontColor);
    // The label comes first because the band below takes its height and centre from it.
    m_pRecommendationLabel = CreateAndAddWidget<WGLabel>(&label, "Exception while creating MemoryLabel !",
                                                         "Exception while adding MemoryLabel !", INTRO_FILE);
    m_pRecommendationLabel->HCenterTo(nullptr);
    m_pRecommendationLabel->VCenterTo(nullptr);
    // The y of 66.6 and the height of 25 are just starting values, replaced below by the label's
    // centre and height; the width of 257 stays.
    WGImageDesc band = ImageDesc("HorizBarRecomandation", "BackgroundBand", kq_vector3d(0.0f, 66.6f, 0.0f),
                                 kq_vector2d(257.0f, 25.0f));
    m_pRecommendationBand = CreateAndAddImage(&band, INTRO_FILE);
    m_pRecommendationBand->SetHeight(m_pRecommendationLabel->GetHeight() + INTRO_BAND_MARGIN);
    m_pRecommendationBand->HCenterTo(m_pRecommendationLabel);
    m_pRecommendationBand->VCenterTo(m_pRecommendationLabel);
    // Hidden until InitState shows it together with the start of its timer.
    ShowRecommendation(0);
}

void PVWorkoutStateIntro::InitState()
{
    PVWorkout* workout = Workout();
    ImportCameraPath();
    PVMenuScreenDesc desc;
    desc.sName.copy("WorkoutIntroScreen");
    desc.bDefaultBackground = 0;
    Create(&desc);
    m_pBackgroundGenericBand->SetVisible(0);
    workout->m_vCamPos = INTRO_CAMERA_POSITION;
    workout->m_iCamOrientX = INTRO_CAMERA_ANGLES[0];
    workout->m_iCamOrientY = INTRO_CAMERA_ANGLES[1];
    workout->m_iCamOrientZ = INTRO_CAMERA_ANGLES[2];
    PlaceCharacters();
    workout->SetOptimizeAnimFactor();
    workout->HideWeights();
    PVProfile* profile = PVProfileManager::getsingleton()->GetCurrentProfile();
    PVMusicManager::getsingleton()->SetCurrentMusic(profile->GetMusicID());
    CreateTipLabel();
    m_pCamera->m_vPosition = INTRO_CAMERA_POSITION;
    m_pCamera->m_iAngleX = INTRO_CAMERA_ANGLES[0];
    m_pCamera->m_iAngleY = INTRO_CAMERA_ANGLES[1];
    m_pCamera->m_iAngleZ = INTRO_CAMERA_ANGLES[2];
    m_fFlightTime = 0.0f;
    WGSoundManager::getsingleton()->PlaySound(
        PVSportsRoomManager::getsingleton()->GetCurrentSportsRoom()->GetAmbiantSoundName(), 1, 0, 1.0f, nullptr, 0.0f);
    PlayAnimation({workout->GetTrainee(), workout->GetTraineeReflection()}, "STAND_RENFO_Debout_Wait_Anim");
    workout->PreloadActingAnimations();
    PreloadFirstAnimations();
    // Must be set before the first update: m_bCameraFlight already starts at 1, so without this
    // flag the camera would leave during the recommendation.
    m_bRecommendation = 1;
    StartTimer(m_pRecommendationTimer, RECOMMENDATION_SECONDS, "RecommandationTimer", EndTimerRecomandationCallback);
    ShowRecommendation(1);
}

// A room outside the table, or a scene that does not load, leaves the path empty.
void PVWorkoutStateIntro::ImportCameraPath()
{
    const eSportsRooms room = PVProfileManager::getsingleton()->GetCurrentProfile()->GetSportsRoom();
    // Set before the range check, so that a room outside the table still has a usable delay for
    // the acting timer.
    m_fActingDelay = INTRO_DEFAULT_ACTING_DELAY;
    if (room < 0 || room >= SPORTS_ROOM_COUNT) return;
    // The scene is needed just long enough to copy its keys into the path, which is what the
    // flight reads later. The room's delay is taken even when the scene did not load.
    m_pCameraScene = kq_scn3d_load(INTRO_ROOMS[room].scene);
    kq_path_importscn3d(m_pCameraPath, m_pCameraScene);
    m_fActingDelay = INTRO_ROOMS[room].actingDelay;
    if (m_pCameraScene != nullptr) kq_scn3d_free(m_pCameraScene);
    m_pCameraScene = nullptr;
}

void PVWorkoutStateIntro::PlaceCharacters()
{
    PVWorkout* workout = Workout();
    // Each reflection mirrors its character across x = 465: the coach's 380 and 550 and the
    // trainee's 150 and 780 both average 465, with the same z and the opposite angle. Moving a
    // character to x means moving its reflection to 930 - x.
    intro_place(workout->GetCoach(), {380.0f, 225.0f, -2048});
    intro_place(workout->GetCoachReflection(), {550.0f, 225.0f, 2048});
    intro_place(workout->GetTrainee(), {150.0f, 420.0f, 2048});
    intro_place(workout->GetTraineeReflection(), {780.0f, 420.0f, -2048});
}

void PVWorkoutStateIntro::CreateTipLabel()
{
    WGLabelDesc tip = LabelDesc("TipLabel", "GENERIC0", kq_vector3d(7.4f, 170.0f, 5.0f), kq_vector2d(226.2f, 40.0f),
                                kq_vector2d(8.0f, 10.0f), ALIGN_LEFT, s_MenuFontColorBlue);
    m_pTipLabel = CreateAndAddWidget<WGLabel>(&tip, "Exception while creating field label !",
                                              "Exception while adding field label !", INTRO_FILE);
}

// The warm-up's first exercise and the standing animations.
void PVWorkoutStateIntro::PreloadFirstAnimations()
{
    PVWorkout* workout = Workout();
    PVSessionManager* session = PVSessionManager::getsingleton();
    // The index has to be 0 before the sequence is fetched, or the exercise loaded would be that
    // of whichever sequence was current. Without a sequence, null is passed on to the preload.
    session->SetCurrentSequenceIndex(0);
    PVSequence* warmUp = session->GetCurrentSequence();
    workout->PreloadAnimations(warmUp != nullptr ? warmUp->GetCurrentExercise() : nullptr);
    workout->PreloadStandAnimations();
}

void PVWorkoutStateIntro::UpdateState()
{
    PVWorkoutState::UpdateState();
    // The path's first key is applied again on each update while the recommendation shows, so the
    // flight later starts from the view already on screen.
    if (m_bRecommendation != 0) {
        ShowKey(0);
        return;
    }
    if (m_bCameraFlight == 0) return;
    // The key follows from the elapsed time, not from a count of frames: 1000 ms gives key 40, and
    // a path of 100 keys lasts about 2500 ms. A path without keys ends the flight on its first
    // update.
    const int key = kq_float_toint(FLIGHT_KEYS_PER_MS * m_fFlightTime);
    if (key >= kq_path_getnbkey(m_pCameraPath)) {
        EndFlight();
        return;
    }
    ShowKey(key);
    // Advanced after the key is shown, so the flight opens on key 0; the time factor makes the
    // flight slow down or speed up with the game.
    m_fFlightTime += kq_driver_getftimer() * g_pApp->m_fTimeFactor;
}

void PVWorkoutStateIntro::ShowKey(int key)
{
    // The position is written straight into the camera through this reference. Update comes last,
    // since the new position, angles and mode must be in place when it runs.
    kq_vector3d& at = m_pCamera->m_vPosition;
    kq_path_getkey(m_pCameraPath, key, &at.x, &at.y, &at.z, &m_pCamera->m_iAngleX, &m_pCamera->m_iAngleY,
                   &m_pCamera->m_iAngleZ);
    m_pCamera->m_iMode = WGCamera::DIRECT;
    m_pCamera->Update();
}

// The greeting: the first tip in the bubble, the coach's gesture and the glide to her.
void PVWorkoutStateIntro::EndFlight()
{
    PVWorkout* workout = Workout();
    // Cleared first so that UpdateState does not come back here on the next frame and start the
    // greeting again.
    m_bCameraFlight = 0;
    CreateBubble();
    ChooseTip(TIP_STATE_BEFORE_WORKOUT, 0);
    AddWidgetFadeToBandAnimator(m_pTipLabel);
    GetBandAnimator()->Start();
    PlayAnimation({workout->GetCoach(), workout->GetCoachReflection()}, "ACTING_SeeYou");
    workout->MoveCameraToCoach();
    // The leave timer is used twice: 3 seconds for the greeting, then 2.5 for the way back to the
    // centre, so the run state follows about 5.5 seconds after the flight.
    StartTimer(m_pLeaveTimer, WELCOME_SECONDS, "LeaveIntroTimer", EndTimerWelcomeCallback);
}

void PVWorkoutStateIntro::ShowRecommendation(int visible)
{
    m_pRecommendationLabel->SetVisible(visible);
    m_pRecommendationBand->SetVisible(visible);
}

void PVWorkoutStateIntro::EndTimerRecomandationCallback(WGTimer*, void* data)
{
    PVWorkoutStateIntro* intro = intro_of(data);
    // The acting delay counts from the start of the flight, as the flag cleared below is what
    // releases the camera. At normal speed a delay of 2.5 seconds puts the gesture near key 100.
    intro->StartTimer(intro->m_pActingTimer, intro->m_fActingDelay, "ActingTimer", EndTimerActingCallback);
    WGSoundManager::getsingleton()->PlaySound("Accueil", 0, 0, 1.0f, nullptr, 0.0f);
    intro->m_bRecommendation = 0;
    intro->ShowRecommendation(0);
}

void PVWorkoutStateIntro::EndTimerActingCallback(WGTimer*, void* data)
{
    // Nothing waits for this gesture; the intro moves on when the path ends, so changing the delay
    // shifts the welcome but not the length of the opening.
    PVWorkout* workout = intro_of(data)->Workout();
    PlayAnimation({workout->GetCoach(), workout->GetCoachReflection()}, "STAND_WELCOME");
}

void PVWorkoutStateIntro::EndTimerWelcomeCallback(WGTimer*, void* data)
{
    PVWorkoutStateIntro* intro = intro_of(data);
    PVWorkout* workout = intro->Workout();
    // Undoes what EndFlight set up: the camera leaves the coach, the tip goes and the band runs
    // backwards, while all four figures take the standing pose in which the run state finds them.
    workout->MoveCameraOutCoachCenter();
    PlayAnimation({workout->GetCoach(), workout->GetCoachReflection(), workout->GetTrainee(),
                workout->GetTraineeReflection()},
               "STAND_RENFO_Debout");
    intro->m_pTipLabel->SetVisible(0);
    intro->GetBandAnimator()->RestartRevert();
    intro->StartTimer(intro->m_pLeaveTimer, CENTRING_SECONDS, "LeaveIntroTimer", EndTimerLeaveIntroCallback);
}

// The intro stays the machine's previous state until the next change deletes it.
void PVWorkoutStateIntro::EndTimerLeaveIntroCallback(WGTimer*, void* data)
{
    intro_of(data)->m_pStateMachine->ChangeState(s_pMakeRunState());
}
