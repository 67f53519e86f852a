// The workout end to end: the program starts as the game does and its application launches the
// workout over the test room through the framework's frame loop. A test state stands in for the
// intro: it places the four characters as the intro does, shows the dumbbells, has the coach and
// her reflection play a strength cycle loaded in the background, and glides the camera from the
// intro's opening view to preset 0, then to the coach; the frames that end each glide are compared
// with goldens. The breathing sounds the bank plays are recorded with the coach's frame, once with
// remote 0 swung by the input script and once with it still. CTest runs it with KQ_FRAMEDIR and
// KQ_INPUT set. About 40 s under the sanitizers: two whole runs of about 300 frames each, loading
// included. A third run starts the workout with its own intro on a generated camera path and
// compares the recommendation, a frame half way along the flight and the greeting with goldens. A
// fourth starts it at its debrief, whose three screens an input script clicks through.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/kq_math.h"
#include "engine/kernel/kq_plugin.h"
#include "engine/level/kq_actor.h"
#include "engine/level/kq_base.h"
#include "engine/scene/kq_light.h"
#include "engine/scene/kq_world3d.h"
#include "framework/wg_app.h"
#include "framework/wg_cursor.h"
#include "framework/wg_soundmanager.h"
#include "game/PVCoach.h"
#include "game/PVProfileManager.h"
#include "game/PVSportsRoomOf.h"
#include "game/PVState.h"
#include "game/PVTrainee.h"
#include "game/PVWeight.h"
#include "game/PVWorkout.h"
#include "game/PVWorkoutStateDebrief.h"
#include "game/PVWorkoutStateIntro.h"
#include "game/menus/PVWorkoutStateShowMealDay.h"
#include "framework/wg_date.h"
#include "framework/wg_sprite.h"
#include "framework/wg_subtitle.h"
#include "engine/level/kq_path.h"
#include "platform/pad.h"
#include "platform/vi.h"
#include "tests/game/kq_meals_fixture.h"
#include "tests/game/kq_workout_fixture.h"
#include "tests/framework/kq_text_fixture.h"
#include "tests/support/kq_golden.h"

namespace {

constexpr int WORKOUTRUN_HEAPSIZE = 12 * 1048576;
constexpr int WORKOUTRUN_FRAMEBUDGET = 400;
constexpr const char* WORKOUTRUN_CYCLE = "RENFO_DEV_Epaule_CYCLE";
// The run ends once the coach's frame x 4 has reached this, past three cues of each kind.
constexpr int WORKOUTRUN_LASTCUE = 66;
// The cycle's cues: the first exhale and inhale and the step after each, as its breathing row gives.
constexpr int WORKOUTRUN_FIRSTEXPIRE = 22;
constexpr int WORKOUTRUN_FIRSTINSPIRE = 1;
constexpr int WORKOUTRUN_CUESTEP = 22;

// Where the drawn dumbbell stood against the hand carrying it.
struct WorkoutRunHold {
    int draws = 0;
    float worst = 0.0f; // the largest distance seen
};

// What one run saw.
struct WorkoutRunRecord {
    bool moving = false;                               // remote 0 swung by the input script
    int entities = 0;
    std::vector<std::string> lights;                   // "name enabled actor shadow x y z r g b radius"
    std::vector<std::pair<int, std::string>> plays;    // coach frame x 4, sound
    std::vector<int> seen;                             // the coach's frame x 4, each frame of the cycle
    std::vector<size_t> goldens;                       // frames compared with goldens
    std::vector<std::vector<uint8_t>> frames;
    WorkoutRunHold holds[8];
    int leftblocks = -1;
};

WorkoutRunRecord* workoutrun_record = nullptr;

PVWorkout* workoutrun_game() { return PVWorkout::Running(); }

// A light as the record keeps it.
std::string workoutrun_light(kq_tbase* level, const char* name)
{
    kq_tlight* light = kq_base_getnamedlight(level, name);
    if (light == nullptr) return std::string(name) + " missing";
    float x = 0, y = 0, z = 0;
    int r = 0, g = 0, b = 0;
    kq_light_getfirstpos(light, &x, &y, &z);
    kq_light_getcolor(light, &r, &g, &b);
    char line[256];
    std::snprintf(line, sizeof line, "%s %d %d %d %.1f %.1f %.1f %d %d %d %.0f", name, kq_light_isenabled(light),
                  kq_light_isactor(light), kq_light_isshadow(light), x, y, z, r, g, b, kq_light_getradius(light));
    return line;
}

std::string workoutrun_expectedlight(const char* name, kq_vector3d at, int r, int g, int b, bool shadow)
{
    char line[256];
    std::snprintf(line, sizeof line, "%s 1 %d %d %.1f %.1f %.1f %d %d %d 100000", name, shadow ? 0 : 1, shadow ? 1 : 0,
                  at.x, at.y, at.z, r, g, b);
    return line;
}

// The carrier and hand of each dumbbell, in the workout's member order.
struct WorkoutRunCarry {
    WGEntity* carrier;
    PVWeight* weight;
    const char* hand;
};

std::vector<WorkoutRunCarry> workoutrun_carries(PVWorkout* w)
{
    return {{w->m_pCoach, w->m_pLeftCoachWeight, ":LeftHand"},
            {w->m_pCoach, w->m_pRightCoachWeight, ":RightHand"},
            {w->m_pTrainee, w->m_pLeftTraineeWeight, ":LeftHand"},
            {w->m_pTrainee, w->m_pRightTraineeWeight, ":RightHand"},
            {w->m_pCoachReflection, w->m_pLeftCoachReflectionWeight, ":LeftHand"},
            {w->m_pCoachReflection, w->m_pRightCoachReflectionWeight, ":RightHand"},
            {w->m_pTraineeReflection, w->m_pLeftTraineeReflectionWeight, ":LeftHand"},
            {w->m_pTraineeReflection, w->m_pRightTraineeReflectionWeight, ":RightHand"}};
}

// The hand's absolute position: the carrier's place, turned by its angles after its own mirror.
kq_vector3d workoutrun_hand(kq_tactor* carrier, const char* hand)
{
    kq_tobj3d* object = kq_scn3d_getnamedobj3d(kq_skin_getscn3d(kq_actor_getskin(carrier), 0), hand);
    float hx = 0, hy = 0, hz = 0;
    kq_obj3d_getpos(object, &hx, &hy, &hz);
    kq_teng3dmatrix turn, place;
    kq_eng3d_angletomatrixyzx(&turn, carrier->angx, carrier->angy, carrier->angz);
    if (const kq_teng3dmatrix* mirror = kq_actor_getcustommatrix(carrier))
        kq_eng3d_mulmatrix(mirror, &turn, &place);
    else
        place = turn;
    kq_vector3d at;
    kq_eng3d_transform3d(&place, hx, hy, hz, &at.x, &at.y, &at.z);
    return kq_vector3d(carrier->posx + at.x, carrier->posy + at.y, carrier->posz + at.z);
}

// Run by the level after each actor is drawn: a dumbbell's scene was just placed, its origin where
// the world's camera stands less the scene's camera position.
int workoutrun_drawn(kq_tgelcontainer*, kq_tplugin*)
{
    auto* base = static_cast<kq_tbase*>(kq_plugin_callbackgetvoidparameter(0));
    auto* actor = static_cast<kq_tactor*>(kq_plugin_callbackgetvoidparameter(1));
    const std::vector<WorkoutRunCarry> carries = workoutrun_carries(workoutrun_game());
    for (size_t i = 0; i < carries.size(); ++i) {
        if (carries[i].weight->m_pActor != actor) continue;
        const kq_tworld3d* world = kq_base_getworld3d(base);
        const kq_tscn3d* scene = kq_skin_getscn3d(kq_actor_getskin(actor), 0);
        const kq_vector3d drawn(world->cameraposx - scene->cameraposx, world->cameraposy - scene->cameraposy,
                                world->cameraposz - scene->cameraposz);
        WorkoutRunHold& hold = workoutrun_record->holds[i];
        ++hold.draws;
        const float off = actor->link != carries[i].carrier->m_pActor
                              ? 1e9f
                              : (drawn - workoutrun_hand(carries[i].carrier->m_pActor, carries[i].hand)).Length();
        hold.worst = std::max(hold.worst, off);
    }
    return 0;
}

// The characters where the intro places them and the camera at the intro's opening view.
void workoutrun_openingview(PVWorkout* w)
{
    const struct {
        WGEntity* entity;
        kq_vector3d at;
        int angle;
    } places[] = {{w->m_pCoach, {380.0f, 0.0f, 225.0f}, -2048},
                  {w->m_pCoachReflection, {550.0f, 0.0f, 225.0f}, 2048},
                  {w->m_pTrainee, {150.0f, 0.0f, 420.0f}, 2048},
                  {w->m_pTraineeReflection, {780.0f, 0.0f, 420.0f}, -2048}};
    for (const auto& place : places) {
        place.entity->m_vPosition = place.at;
        place.entity->m_iRotationY = place.angle;
    }
    w->m_vCamPos = kq_vector3d(382.7f, -223.18f, 1191.6f);
    w->m_iCamOrientX = -126;
    w->m_iCamOrientY = -1237;
    w->m_iCamOrientZ = 0;
}

// The intro's stand-in: the intro's placement of the four characters and its opening view, the
// dumbbells shown, the coach's cycle queued; then the glides and the cycle.
class WorkoutRunState : public PVState {
public:
    void InitState() override
    {
        PVWorkout* w = Workout();
        workoutrun_openingview(w);
        w->ShowWeights();
        for (WGEntity* trainee : {static_cast<WGEntity*>(w->m_pTrainee), static_cast<WGEntity*>(w->m_pTraineeReflection)})
            trainee->PlayAnim("STAND_RENFO_Debout", nullptr);
        w->SetCurrentCam(0);
        EXPECT_EQ(PVCoach::QueueAnimation(w->m_pCoach, "animations/Female_", WORKOUTRUN_CYCLE), 1);

        WorkoutRunRecord& record = *workoutrun_record;
        record.entities = w->m_pEntityArray->getnbcell();
        for (const char* light : {"ShadowLight", "SunLight", "SunLightMirror"})
            record.lights.push_back(workoutrun_light(w->m_pBase, light));
        kq_plugin_callbackinsert("kq_base_display3dactorendcb", workoutrun_drawn);
    }

    void UpdateState() override
    {
        PVWorkout* w = Workout();
        WorkoutRunRecord& record = *workoutrun_record;
        if (!m_bCycle && w->m_pCoach->AnimExists(WORKOUTRUN_CYCLE) != 0) {
            m_bCycle = true;
            EXPECT_EQ(w->m_pCoach->PlayAnim(WORKOUTRUN_CYCLE, nullptr), 1);
            EXPECT_EQ(w->m_pCoachReflection->PlayAnim(WORKOUTRUN_CYCLE, nullptr), 1);
        }
        // The camera stands at the end of a glide: this frame shows its view.
        if (w->m_fPercentMove >= 1.0f && m_iGlides < 2) {
            record.goldens.push_back(record.frames.size());
            if (++m_iGlides == 1) w->MoveCameraToCoach();
        }
        const bool cycleDone = !record.seen.empty() && record.seen.back() >= WORKOUTRUN_LASTCUE;
        if (m_iGlides == 2 && cycleDone) kq_base_setflagquit(w->m_pBase, 0);
    }

    void EndState() override {}

private:
    bool m_bCycle = false;
    int m_iGlides = 0;

    PVWorkout* Workout() const { return static_cast<PVWorkout*>(m_pStateMachine); }
};

// The workout starting in the test state instead of its intro; the input script counts from the
// game's first frame.
class WorkoutRunGame : public PVWorkout {
public:
    WorkoutRunGame() : PVWorkout(SOLO) {}
    PVState* CreateFirstState() override { return new WorkoutRunState(); }
    void Start() override
    {
        PVWorkout::Start();
        KPADHostClearScript();
        if (!workoutrun_record->moving) return;
        std::string error;
        EXPECT_TRUE(KPADHostLoadScriptFile(std::getenv("KQ_INPUT"), error)) << error;
    }
};

class WorkoutRunApp : public WGApp {
public:
    WorkoutRunApp() { LoadAllFromBase(0); }
    ~WorkoutRunApp() override { kq_deleteworkoutmanagers(); }

    void CreateMiniGame() override
    {
        PVProfile* profile = PVProfileManager::getsingleton()->GetCurrentProfile();
        profile->SetAvatarSex(SEX_FEMALE);
        profile->SetAvatarSkin(SKIN_EUROPEAN);
        profile->SetAvatarKit(0);
        new WorkoutRunGame();
    }

    // After the workout's frame: the breathing sounds it played, against the coach's frame.
    void Update() override
    {
        WorkoutRunRecord& record = *workoutrun_record;
        PVCoach* coach = workoutrun_game()->m_pCoach;
        const char* playing = coach->m_sCurrentAnimPlayed;
        const int f4 = coach->GetCurrentFrame() * 4;
        if (playing != nullptr && std::string(playing) == WORKOUTRUN_CYCLE) record.seen.push_back(f4);
        WGSoundManager* bank = WGSoundManager::getsingleton();
        for (const std::string& name : KQ_WORKOUT_BREATHS) {
            kq_string& file = bank->GetSoundData(name.c_str())->m_sCurrentFile;
            if (file.buffer[0] != '\0') record.plays.emplace_back(f4, name);
            file.copy("");
        }
        WGApp::Update();
        if (++m_iFrame > WORKOUTRUN_FRAMEBUDGET) kq_base_setflagquit(g_pMiniGame->m_pBase, 0);
    }

private:
    int m_iFrame = 0;
};

// The program run over a new `App`, `current` pointing at the run's record meanwhile: its frames,
// of which those `keep` picks are kept, and the heap blocks left.
template <class App, class Record>
void workoutrun_play(Record& record, Record*& current, std::function<bool(size_t)> keep)
{
    current = &record;
    kq_frameworkkeep = std::move(keep);
    record.leftblocks = kq_frameworkprogram(WORKOUTRUN_HEAPSIZE, record.frames, [] { return new App(); });
    kq_frameworkkeep = nullptr;
    current = nullptr;
}

// Each frame named equals its golden.
void workoutrun_expectgoldens(const std::vector<std::vector<uint8_t>>& frames,
                              const std::vector<std::pair<size_t, const char*>>& goldens)
{
    const VIHostState& vi = VIHostGetState();
    for (const auto& [index, name] : goldens) {
        if (index >= frames.size()) {
            ADD_FAILURE() << name << ": no such frame";
            continue;
        }
        KqPicture picture{vi.configured.fbWidth, vi.configured.xfbHeight, frames[index]};
        EXPECT_TRUE(kq_matchesgolden(picture, name)) << name;
    }
}

void workoutrun_program(WorkoutRunRecord& record)
{
    workoutrun_play<WorkoutRunApp>(record, workoutrun_record, [](size_t index) {
        const std::vector<size_t>& goldens = workoutrun_record->goldens;
        return std::find(goldens.begin(), goldens.end(), index) != goldens.end();
    });
}

// Each sound at the first frame x 4 seen at or past each of its cues up to the last frame seen.
std::vector<std::pair<int, std::string>> workoutrun_expectedplays(const std::vector<int>& seen)
{
    std::vector<std::pair<int, std::string>> plays;
    for (const auto& [first, sound] : {std::pair{WORKOUTRUN_FIRSTEXPIRE, "WomanExpire"},
                                       {WORKOUTRUN_FIRSTINSPIRE, "WomanInspire"}})
        for (int cue = first; cue <= seen.back(); cue += WORKOUTRUN_CUESTEP)
            plays.emplace_back(*std::find_if(seen.begin(), seen.end(), [cue](int f4) { return f4 >= cue; }), sound);
    std::sort(plays.begin(), plays.end());
    return plays;
}

class GameWorkoutTest : public ::testing::Test {
protected:
    KqTempDir disc;

    void SetUp() override
    {
        kq_writeminigamedisc(disc, [this] {
            KqMiniGameDisc content;
            content.extra = [this] { kq_writeworkoutdisc(disc); };
            return content;
        });
        if (std::getenv("KQ_INPUT") == nullptr) setenv("KQ_INPUT", KQ_FIXTURES_DIR "/game/workout.txt", 1);
    }
};

TEST_F(GameWorkoutTest, TheWorkoutSceneGlidesAndBreathesWithTheCoachWhileTheRemoteMoves)
{
    WorkoutRunRecord moving;
    moving.moving = true;
    workoutrun_program(moving);
    EXPECT_EQ(moving.leftblocks, 0) << "blocks left on the heap";

    EXPECT_EQ(moving.entities, 12);
    PVSportsRoomContemporary room;
    const PVSportsRoom::Color sun = room.GetLightColor(0), mirror = room.GetLightColor(1);
    EXPECT_EQ(moving.lights,
              (std::vector<std::string>{
                  workoutrun_expectedlight("ShadowLight", room.GetShadowLightPos(), 230, 200, 180, true),
                  workoutrun_expectedlight("SunLight", room.GetLightPos(0), sun.m_iRed, sun.m_iGreen, sun.m_iBlue, false),
                  workoutrun_expectedlight("SunLightMirror", room.GetLightPos(1), mirror.m_iRed, mirror.m_iGreen,
                                           mirror.m_iBlue, false)}));
    for (int i = 0; i < 8; ++i) {
        EXPECT_GT(moving.holds[i].draws, 0) << "dumbbell " << i;
        EXPECT_LT(moving.holds[i].worst, 0.01f) << "dumbbell " << i;
    }

    ASSERT_GT(moving.seen.size(), 10u);
    EXPECT_EQ(moving.plays, workoutrun_expectedplays(moving.seen));

    ASSERT_EQ(moving.goldens.size(), 2u);
    workoutrun_expectgoldens(moving.frames,
                             {{moving.goldens[0], "game/workout_preset0"}, {moving.goldens[1], "game/workout_coach"}});

    // The remote still: the cues pass without a sound, and the frames are the same.
    WorkoutRunRecord still;
    workoutrun_program(still);
    EXPECT_EQ(still.leftblocks, 0) << "blocks left on the heap";
    EXPECT_EQ(still.seen, moving.seen);
    EXPECT_TRUE(still.plays.empty());
    ASSERT_EQ(still.goldens, moving.goldens);
    for (size_t index : still.goldens) EXPECT_TRUE(still.frames[index] == moving.frames[index]) << index;
}

// ---- The workout's screens --------------------------------------------------------------------------

// The runs that show the workout's screens play the game three times as fast, to keep them short:
// the timers, the camera flights and the widgets' animations follow it.
constexpr float SCREENSRUN_TIMEFACTOR = 3.0f;
constexpr int SCREENSRUN_FRAMEBUDGET = 400;

// The game time a run has played.
struct ScreensRunClock {
    float nowMs = 0.0f; // at the start of the frame being updated
    float longestFrameMs = 0.0f;
};

// The application of the runs that show the workout's screens: their texts in English, a female
// European avatar in the contemporary room, and the workout `MakeWorkout` gives. After each
// frame's update, before it is drawn, `Watch` looks at the game (and picks the frames to keep);
// then the next frame's speed is set and this frame's game time counted.
class ScreensRunApp : public WGApp {
public:
    explicit ScreensRunApp(ScreensRunClock& clock) : m_rClock(clock) { LoadAllFromBase(0); }
    ~ScreensRunApp() override
    {
        WGSubTitle::SetLanguageDatas(0, "", nullptr, 0);
        kq_deleteworkoutmanagers();
    }

    void CreateMiniGame() override
    {
        kq_workoutplayer(m_sTable);
        MakeWorkout(PVProfileManager::getsingleton()->GetCurrentProfile());
    }

    void Update() final
    {
        WGApp::Update();
        Watch();
        ChangeSpeed(Speed());
        const float frameMs = kq_driver_getftimer() * m_fTimeFactor;
        m_rClock.nowMs += frameMs;
        m_rClock.longestFrameMs = std::max(m_rClock.longestFrameMs, frameMs);
        if (++m_iFrame > SCREENSRUN_FRAMEBUDGET) kq_base_setflagquit(g_pMiniGame->m_pBase, 0);
    }

protected:
    float NowMs() const { return m_rClock.nowMs; }
    virtual void MakeWorkout(PVProfile* profile) = 0;
    virtual void Watch() = 0;
    virtual float Speed() const { return SCREENSRUN_TIMEFACTOR; }

private:
    ScreensRunClock& m_rClock;
    int m_iFrame = 0;
    const std::string m_sTable = kq_localetable({{"ADV2HALT", u"Take a break if you feel tired"},
                                                 {"TIPINTRO", u"Stand up straight"},
                                                 {"TIPGOOD", u"Well done, keep it up"},
                                                 {"GENERIC0", u""},
                                                 {"GENERIC4", u"Next"},
                                                 {"WORKOUTMEAL4", u"You used"},
                                                 {"WORKOUTMEAL3", u"calories"},
                                                 {"WORKOUTMEAL1", u"Eat well. "},
                                                 {"OBJ3", u"Toned"},
                                                 {"GESPROF9", u"Meal plan"},
                                                 {"PAUSE2", u"Main menu"}});
};

// The disc of the runs that show the workout's screens: the workout's room with the screens'
// sprites and font, a music, the intro's and the good ending's tips and the coach's farewell;
// `writerun` adds a run's own files.
class GameWorkoutScreensTest : public GameWorkoutTest {
protected:
    void SetUp() override
    {
        kq_writeminigamedisc(disc, [this] {
            KqMiniGameDisc content;
            for (const std::string& sprite : KQ_WORKOUT_SCREENSPRITES) content.sprites.emplace_back(sprite, "0,0,8,8");
            for (const std::string& sprite : extrasprites()) content.sprites.emplace_back(sprite, "0,0,8,8");
            content.texturesize = 8;
            content.extra = [this] {
                kq_writeworkoutdisc(disc);
                kq_writeworkoutlists(disc, {"Font_FrutigerLinotype"});
                disc.write("config/Music/Music.cfg",
                           kq_fieldtext({{"MusicCount", "1"}, {"Music0", "Track"}, {"Tempo0", "100"}}));
                // The workout's level, with the menus' font.
                kq_writelevel(disc, "levels/Room_wii.wld",
                              {kq_blobpicture("Atlas", 8, {255, 255, 255}), kq_glyphsheet("Font_FrutigerLinotype")});
                disc.write(KQ_TIPSFILE, kq_fieldtext({{"TipCount", "2"},
                                                      {"LabelTip1", "TIPINTRO"},
                                                      {"StateTip1", std::to_string(TIP_STATE_BEFORE_WORKOUT)},
                                                      {"LabelTip2", "TIPGOOD"},
                                                      {"StateTip2", std::to_string(TIP_STATE_GOOD_ENDING)}}));
                disc.write("animations/Female_ACTING_SeeYou.anm", kq_scenebytes(kq_characterscene(4)));
                writerun();
            };
            return content;
        });
    }

    virtual void writerun() {}
    // Sprites a run's screens need beyond the workout's.
    virtual std::vector<std::string> extrasprites() const { return {}; }
};

// ---- The intro -------------------------------------------------------------------------------------

// The intro's camera flight: 80 keys from the opening view towards the coach, read at 40 a second.
constexpr int INTRORUN_KEYS = 80;
constexpr int INTRORUN_MIDKEY = INTRORUN_KEYS / 2;
// The recommendation's frame, half way through it.
constexpr float INTRORUN_RECOMMENDATIONMS = 3000.0f;
// The recommendation, the flight of 80 keys, then the welcome and the centring.
constexpr float INTRORUN_RECOMMENDATIONENDMS = 6000.0f;
constexpr float INTRORUN_FLIGHTMS = 2000.0f;
constexpr float INTRORUN_LEAVEMS = (3.0f + 2.5f) * 1000.0f;

kq_vector3d introrun_key(int k)
{
    const float t = static_cast<float>(k) / (INTRORUN_KEYS - 1);
    return kq_vector3d(382.7f - 60.0f * t, -223.18f + 80.0f * t, 1191.6f - 500.0f * t);
}

// What the intro run saw: the frames compared with goldens and the game time of the hand-over.
struct IntroRunRecord {
    ScreensRunClock clock;
    std::vector<std::vector<uint8_t>> frames;
    size_t recommendation = SIZE_MAX, midflight = SIZE_MAX, greeting = SIZE_MAX;
    float recommendationEndMs = -1.0f, flightEndMs = -1.0f, handoverMs = -1.0f;
    int midflightKey = -1;
    int leftblocks = -1;
};

IntroRunRecord* introrun_record = nullptr;

// The run state's stand-in: notes the hand-over and ends the level.
class IntroRunHandedOver : public PVState {
public:
    void InitState() override
    {
        introrun_record->handoverMs = introrun_record->clock.nowMs;
        kq_base_setflagquit(workoutrun_game()->m_pBase, 0);
    }
    void UpdateState() override {}
    void EndState() override {}
};

class IntroRunApp : public ScreensRunApp {
public:
    IntroRunApp() : ScreensRunApp(introrun_record->clock) {}

protected:
    void MakeWorkout(PVProfile*) override { new PVWorkout(SOLO); }

    void Watch() override
    {
        auto* intro = dynamic_cast<PVWorkoutStateIntro*>(workoutrun_game()->m_pCurrentState);
        if (intro != nullptr) Watch(*introrun_record, intro);
    }

    // The glide to the coach counts frames, so the game runs at its own speed until it has ended.
    float Speed() const override
    {
        const IntroRunRecord& record = *introrun_record;
        const bool gliding = record.flightEndMs >= 0.0f && record.greeting == SIZE_MAX;
        return gliding ? 1.0f : SCREENSRUN_TIMEFACTOR;
    }

private:
    void Watch(IntroRunRecord& record, PVWorkoutStateIntro* intro) const
    {
        const size_t now = record.frames.size();
        const float nowMs = NowMs();
        if (intro->m_bRecommendation != 0 && nowMs >= INTRORUN_RECOMMENDATIONMS && record.recommendation == SIZE_MAX)
            record.recommendation = now;
        const int key = kq_float_toint(PVWorkoutStateIntro::FLIGHT_KEYS_PER_MS * intro->m_fFlightTime);
        if (intro->m_bRecommendation == 0 && intro->m_bCameraFlight != 0 && key >= INTRORUN_MIDKEY &&
            record.midflight == SIZE_MAX) {
            record.midflight = now;
            record.midflightKey = key;
        }
        if (intro->m_bRecommendation == 0 && record.recommendationEndMs < 0.0f) record.recommendationEndMs = nowMs;
        if (intro->m_bCameraFlight == 0 && record.flightEndMs < 0.0f) record.flightEndMs = nowMs;
        if (record.flightEndMs >= 0.0f && nowMs > record.flightEndMs && workoutrun_game()->m_fPercentMove >= 1.0f &&
            record.greeting == SIZE_MAX)
            record.greeting = now;
    }
};

class GameWorkoutIntroTest : public GameWorkoutScreensTest {
protected:
    PVWorkoutStateIntro::RunStateMaker runmaker = nullptr;

    void SetUp() override
    {
        GameWorkoutScreensTest::SetUp();
        runmaker = PVWorkoutStateIntro::s_pMakeRunState;
        PVWorkoutStateIntro::s_pMakeRunState = [] { return static_cast<PVState*>(new IntroRunHandedOver()); };
    }

    void TearDown() override { PVWorkoutStateIntro::s_pMakeRunState = runmaker; }

    void writerun() override
    {
        kq_tscn3d* path = kq_scn3d_new();
        for (int k = 0; k < INTRORUN_KEYS; ++k) {
            const kq_vector3d at = introrun_key(k);
            kq_scn3d_insertcameraanimangle(path, k, at.x, at.y, at.z, -126, -1237, 0);
        }
        disc.write("cameras/Camera_Maison.scn", kq_scenebytes(path));
    }
};

TEST_F(GameWorkoutIntroTest, TheWorkoutOpensWithItsIntroAndHandsOverAfterTheGreeting)
{
    IntroRunRecord record;
    workoutrun_play<IntroRunApp>(record, introrun_record, [](size_t index) {
        const IntroRunRecord& r = *introrun_record;
        return index == r.recommendation || index == r.midflight || index == r.greeting;
    });
    EXPECT_EQ(record.leftblocks, 0) << "blocks left on the heap";

    // Each step ends in the frame its time runs out, a frame or two of game time late (a timer
    // started by another's end starts in the frame after).
    const float frameMs = record.clock.longestFrameMs;
    EXPECT_GE(record.midflightKey, INTRORUN_MIDKEY);
    EXPECT_LE(record.midflightKey, INTRORUN_MIDKEY + PVWorkoutStateIntro::FLIGHT_KEYS_PER_MS * frameMs);
    EXPECT_NEAR(record.recommendationEndMs, INTRORUN_RECOMMENDATIONENDMS, frameMs);
    EXPECT_NEAR(record.flightEndMs - record.recommendationEndMs, INTRORUN_FLIGHTMS, 2.0f * frameMs);
    EXPECT_NEAR(record.handoverMs - record.flightEndMs, INTRORUN_LEAVEMS, 2.0f * frameMs);

    workoutrun_expectgoldens(record.frames, {{record.recommendation, "game/intro_recommendation"},
                                             {record.midflight, "game/intro_midflight"},
                                             {record.greeting, "game/intro_greeting"}});
}

// ---- The debrief -----------------------------------------------------------------------------------

// The workout the debrief closes, as the run state leaves it: a strength block and a cardio block,
// 80 of the 100 timed seconds moved in step (the good ending), 123 calories used, by a player whose
// slot is in use and whose goal is to tone up.
const std::vector<KqSessionBlock> DEBRIEFRUN_BLOCKS = {{EXERCISE_TYPE_RENFO, MUSCLE_GROUP_ARMS, 240},
                                                       {EXERCISE_TYPE_CARDIO, MUSCLE_GROUP_NONE, 600}};
constexpr float DEBRIEFRUN_MOVED = 80.0f;
constexpr float DEBRIEFRUN_PLANNED = 100.0f;
constexpr int DEBRIEFRUN_CALORIES = 123;
// The results, the advice and the meal screens.
constexpr int DEBRIEFRUN_SCREENS = PVWorkoutStateDebrief::SCREEN_OUT;
constexpr float DEBRIEFRUN_LEAVEMS = PVWorkoutStateDebrief::ANIMATION_SECONDS * 1000.0f;

// What the debrief run saw.
struct DebriefRunRecord {
    ScreensRunClock clock;
    std::vector<std::vector<uint8_t>> frames;
    // Each screen's frame with A pressed on it, set up, and the bubble's text then.
    size_t pressed[DEBRIEFRUN_SCREENS] = {SIZE_MAX, SIZE_MAX, SIZE_MAX};
    std::u16string texts[DEBRIEFRUN_SCREENS];
    // When the debrief ended the game and the coach's animation then; when the level was asked to quit.
    float endMs = -1.0f, quitMs = -1.0f;
    std::string coachAtEnd;
    // The profile's history before the debrief and the entries it has gained when the level quits.
    int historyBefore = -1;
    std::vector<PVHistoryElement> added;
    uint32_t today = 0;
    int leftblocks = -1;
};

DebriefRunRecord* debriefrun_record = nullptr;

// The workout starting at its debrief: the characters placed and the animations preloaded as the
// intro leaves them, the camera at the intro's opening view. The debrief's input script counts
// from its first frame.
class DebriefRunGame : public PVWorkout {
public:
    explicit DebriefRunGame(const char* script = KQ_FIXTURES_DIR "/game/debrief.txt")
        : PVWorkout(SOLO), m_sScript(script)
    {
    }

    PVState* CreateFirstState() override
    {
        workoutrun_openingview(this);
        kq_writesessionblocks(DEBRIEFRUN_BLOCKS);
        m_fTimerScoreCurrent = DEBRIEFRUN_MOVED;
        m_fTimerScoreGlobal = DEBRIEFRUN_PLANNED;
        SetCaloriesLost(DEBRIEFRUN_CALORIES);
        PreloadActingAnimations();
        PreloadStandAnimations();
        debriefrun_record->historyBefore = PVProfileManager::getsingleton()->GetCurrentProfile()->GetNbHistoryCount();
        return new PVWorkoutStateDebrief();
    }

    void Start() override
    {
        PVWorkout::Start();
        std::string error;
        EXPECT_TRUE(KPADHostLoadScriptFile(m_sScript, error)) << error;
    }

private:
    const char* m_sScript;
};

class DebriefRunApp : public ScreensRunApp {
public:
    DebriefRunApp() : ScreensRunApp(debriefrun_record->clock) {}

protected:
    void MakeWorkout(PVProfile* profile) override
    {
        profile->SetIsUsed(1);
        profile->SetGoalType(GOAL_TONE_UP);
        new DebriefRunGame();
    }

    void Watch() override
    {
        PVWorkout* workout = workoutrun_game();
        auto* debrief = dynamic_cast<PVWorkoutStateDebrief*>(workout->m_pCurrentState);
        if (debrief == nullptr) return;
        DebriefRunRecord& record = *debriefrun_record;
        const int screen = debrief->m_eScreen;
        if (screen < DEBRIEFRUN_SCREENS && record.pressed[screen] == SIZE_MAX && debrief->m_iInitBand == 0 &&
            std::string(debrief->m_pAButton->m_pSprite->GetName()) == "AButtonSelected") {
            record.pressed[screen] = record.frames.size();
            record.texts[screen] = kq_u16(debrief->m_pTipLabel->GetText());
        }
        if (debrief->m_bEndOfGame != 0 && record.endMs < 0.0f) {
            record.endMs = NowMs();
            const char* playing = workout->m_pCoach->m_sCurrentAnimPlayed;
            record.coachAtEnd = playing != nullptr ? playing : "";
        }
        if ((workout->m_pBase->flag & KQ_BASE_QUIT) != 0 && record.quitMs < 0.0f) {
            record.quitMs = NowMs();
            const PVProfile* profile = PVProfileManager::getsingleton()->GetCurrentProfile();
            for (int i = record.historyBefore; i < profile->GetNbHistoryCount(); ++i)
                record.added.push_back(profile->GetHistoryElementByIndex(i));
            record.today = WGDate::GetTime();
        }
    }
};

class GameWorkoutDebriefTest : public GameWorkoutScreensTest {
protected:
    void writerun() override
    {
        disc.write("animations/Female_ACTING_Congratulation.anm", kq_scenebytes(kq_characterscene(4)));
    }
};

TEST_F(GameWorkoutDebriefTest, TheDebriefShowsItsScreensThenRecordsTheBlocksAndLeaves)
{
    DebriefRunRecord record;
    workoutrun_play<DebriefRunApp>(record, debriefrun_record, [](size_t index) {
        const auto& pressed = debriefrun_record->pressed;
        return std::find(std::begin(pressed), std::end(pressed), index) != std::end(pressed);
    });
    EXPECT_EQ(record.leftblocks, 0) << "blocks left on the heap";

    const std::u16string shown[DEBRIEFRUN_SCREENS] = {u"Well done, keep it up", u"You used : 123 calories",
                                                      u"Eat well. Toned"};
    for (int screen = 0; screen < DEBRIEFRUN_SCREENS; ++screen)
        EXPECT_EQ(record.texts[screen], shown[screen]) << "screen " << screen;
    workoutrun_expectgoldens(record.frames, {{record.pressed[0], "game/debrief_results"},
                                             {record.pressed[1], "game/debrief_advice"},
                                             {record.pressed[2], "game/debrief_meal"}});

    // A on the meal screen leads out: the coach's farewell, then the blocks recorded and the level
    // asked to quit once it has played.
    EXPECT_EQ(record.coachAtEnd, "ACTING_SeeYou");
    ASSERT_GE(record.endMs, 0.0f);
    EXPECT_NEAR(record.quitMs - record.endMs, DEBRIEFRUN_LEAVEMS, 2.0f * record.clock.longestFrameMs);
    ASSERT_EQ(record.added.size(), DEBRIEFRUN_BLOCKS.size());
    for (size_t i = 0; i < DEBRIEFRUN_BLOCKS.size(); ++i) {
        EXPECT_EQ(record.added[i].m_eType, DEBRIEFRUN_BLOCKS[i].type) << i;
        EXPECT_EQ(record.added[i].m_eMuscleGroup, DEBRIEFRUN_BLOCKS[i].group) << i;
        EXPECT_EQ(record.added[i].m_iLength, DEBRIEFRUN_BLOCKS[i].seconds) << i;
        EXPECT_EQ(record.added[i].m_iDate, record.today) << i;
    }
}

// ---- The meal plan after the debrief ---------------------------------------------------------------

// What the run left through the meal plan saw: the plan's first settled frame and what it showed,
// then the flags the menu reads once the workout quits.
struct MealPlanRunRecord : DebriefRunRecord {
    size_t settled = SIZE_MAX;
    int day = -1;
    int cursorVisible = -1;
    std::string button;
    int quitFromMeals = 0;
    int toWorkout = -1, toMainMenu = -1;
};

MealPlanRunRecord* mealplanrun_record = nullptr;

// The debrief of a player on the last day of the plan, B on its meal screen, then the plan's one
// button.
class MealPlanRunApp : public DebriefRunApp {
protected:
    void MakeWorkout(PVProfile* profile) override
    {
        profile->SetIsUsed(1);
        profile->SetGoalType(GOAL_TONE_UP);
        profile->m_iMealDay = PVProfile::MEAL_DAYS - 1;
        new DebriefRunGame(KQ_FIXTURES_DIR "/game/debrief_mealplan.txt");
    }

    void Watch() override
    {
        DebriefRunApp::Watch();
        PVWorkout* workout = workoutrun_game();
        MealPlanRunRecord& record = *mealplanrun_record;
        auto* meals = dynamic_cast<PVWorkoutStateShowMealDay*>(workout->m_pCurrentState);
        if (meals != nullptr && record.settled == SIZE_MAX && WGScreenManager::getsingleton()->GetIsGUIInputEnabled() != 0) {
            record.settled = record.frames.size();
            record.day = meals->m_oMealDay.m_iNumMealDay;
            record.cursorVisible = WGCursor::getsingleton()->m_iVisible[0];
            record.button = meals->m_pValiderButton->GetLabelWidget()->m_sID;
        }
        if ((workout->m_pBase->flag & KQ_BASE_QUIT) != 0 && record.toWorkout < 0) {
            record.quitFromMeals = meals != nullptr ? 1 : 0;
            record.toWorkout = PVProfileManager::getsingleton()->GetToWorkout();
            record.toMainMenu = PVProfileManager::getsingleton()->GetToMainMenu();
        }
    }
};

class GameWorkoutMealPlanTest : public GameWorkoutDebriefTest {
protected:
    void writerun() override
    {
        GameWorkoutDebriefTest::writerun();
        disc.write("config/Meal/Meal.cfg", kq_mealfiletext([](int day, eMealDay) { return 1 + day % 3; }));
    }
    std::vector<std::string> extrasprites() const override { return KQ_MEALSCREEN_SPRITES; }
};

// B on the debrief's meal screen opens the plan on the profile's next day, the last day wrapping
// to the first, with the pointer shown; its Back button quits the workout for the menu's main menu.
TEST_F(GameWorkoutMealPlanTest, TheDebriefsMealPlanShowsTheNextDayAndItsButtonQuitsTheWorkout)
{
    MealPlanRunRecord record;
    mealplanrun_record = &record;
    workoutrun_play<MealPlanRunApp, DebriefRunRecord>(record, debriefrun_record, [](size_t index) {
        return index == mealplanrun_record->settled;
    });
    mealplanrun_record = nullptr;
    EXPECT_EQ(record.leftblocks, 0) << "blocks left on the heap";

    ASSERT_NE(record.settled, SIZE_MAX) << "the meal plan showed";
    EXPECT_EQ(record.day, 0);
    EXPECT_EQ(record.cursorVisible, 1);
    EXPECT_EQ(record.button, "GENERIC1");
    EXPECT_EQ(record.quitFromMeals, 1);
    EXPECT_EQ(record.toWorkout, 1);
    EXPECT_EQ(record.toMainMenu, 1);
    workoutrun_expectgoldens(record.frames, {{record.settled, "game/debrief_mealplan"}});
}

} // namespace
