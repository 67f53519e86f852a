// The game's own content as a player sees it, compared with goldens: the program runs in process on
// the generated data and its application, instead of the menus, launches six workouts, which
// between them show each sports room and each trainee body, then the encyclopedia. In each workout
// the intro places the characters and the room's lights; a test state then shows the dumbbells,
// starts the coach on a strength cycle and takes its shots: the room from the nine camera presets
// and the coach's view (one sheet a room), the coach close up (the contemporary room only), the
// trainee in each kit (one sheet a body), and the coach's view again with the characters held, once
// without their shadows and once with them. The encyclopedia's first page is taken with the coach
// performing. Only the shots are drawn: each view is set in one frame and the next frame is drawn
// and kept. About 15 s under the sanitizers on two cores, the levels' loading included.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/level/kq_actor.h"
#include "engine/level/kq_base.h"
#include "game/PVApplication.h"
#include "game/PVCoach.h"
#include "game/PVEncyclopedia.h"
#include "game/PVEncyclopediaStateRun.h"
#include "game/PVLinkedBlobs.h"
#include "game/PVMain.h"
#include "game/PVProfileManager.h"
#include "game/PVSportsRoomManager.h"
#include "game/PVState.h"
#include "game/PVTrainee.h"
#include "game/PVWorkout.h"
#include "game/PVWorkoutStateIntro.h"
#include "platform/dvd.h"
#include "platform/nand.h"
#include "platform/os.h"
#include "platform/pad.h"
#include "platform/vi.h"
#include "tests/support/kq_golden.h"
#include "tests/support/kq_tempdir.h"

namespace {

// A frame number the run never reaches: the selection that draws nothing.
constexpr const char* CONTENT_DRAWNOTHING = "4294967295";
// The straps and then the start-up movie (playing from frame 151) are skipped by A, as a player
// skips them (it would play to frame 301).
constexpr uint32_t CONTENT_SKIPMOVIEAT = 200;
constexpr const char* CONTENT_SKIPS = "120 0 buttons A\n200 0 buttons A\n";
// Frames from the press of A to the first mini game's start, at most.
constexpr uint32_t CONTENT_SKIPFRAMES = 3;
constexpr const char* CONTENT_CYCLE = "RENFO_DEV_Epaule_CYCLE";
// Frames of the cycle played before the first shot, so that the coach is in motion.
constexpr int CONTENT_CYCLEFRAMES = 30;
// The encyclopedia's page once its buttons have slid in.
constexpr float CONTENT_ENCYCLOPEDIAMS = 1000.0f;
// The room sheets' views are a quarter of the frame's width and height.
constexpr int CONTENT_SHRINK = 4;
constexpr uint32_t CONTENT_ROOMCOLUMNS = 5;
// The trainee's shot: the camera in front of the trainee, level with the waist, far enough to see
// the whole body, and the part of the frame it stands in.
constexpr float CONTENT_TRAINEEDISTANCE = 280.0f;
constexpr float CONTENT_CAMERAHEIGHT = -90.0f;
constexpr int CONTENT_CAMERAPITCH = 0;
constexpr uint32_t CONTENT_BODYLEFT = 195, CONTENT_BODYTOP = 50, CONTENT_BODYWIDTH = 220, CONTENT_BODYHEIGHT = 380;
constexpr uint8_t CONTENT_NBKIT = PVTrainee::NB_KITS + 1;
// What a shadow keeps of the light of what it falls on, where that light is enough to tell (a
// luminance of CONTENT_SHADEFLOOR): at least CONTENT_SHADEMIN, and about CONTENT_SHADE for most;
// and the least of the coach's view its shadows cover.
constexpr float CONTENT_SHADEMIN = 0.33f, CONTENT_SHADE = 0.55f, CONTENT_SHADESPREAD = 0.15f;
constexpr float CONTENT_SHADEFLOOR = 48;
constexpr size_t CONTENT_SHADOWPIXELS = 300;

// One workout of the run: its room, the avatar's body, and whether the room's sheet is taken there.
struct ContentWorkout {
    eSportsRooms room;
    eSex sex;
    eSkin skin;
    bool roomsheet;
    const char* roomname;
    const char* bodyname;
};
constexpr ContentWorkout CONTENT_WORKOUTS[] = {
    {SPORTS_ROOM_CONTEMPORARY, SEX_FEMALE, SKIN_EUROPEAN, true, "Contemporary", "EuropeanWoman"},
    {SPORTS_ROOM_BEACH, SEX_FEMALE, SKIN_AFRICAN, true, "Beach", "AfricanWoman"},
    {SPORTS_ROOM_GOLF, SEX_FEMALE, SKIN_ASIAN, true, "Golf", "AsianWoman"},
    {SPORTS_ROOM_SHIP, SEX_MALE, SKIN_EUROPEAN, true, "Ship", "EuropeanMan"},
    {SPORTS_ROOM_CONTEMPORARY, SEX_MALE, SKIN_AFRICAN, false, "Contemporary", "AfricanMan"},
    {SPORTS_ROOM_CONTEMPORARY, SEX_MALE, SKIN_ASIAN, false, "Contemporary", "AsianMan"},
};

// The shots of the run, by name, in the order taken.
struct ContentShot {
    std::string name;
    KqPicture picture;
};

struct ContentRecord {
    std::vector<ContentShot> shots;
    std::string pending; // the shot the frame being made is drawn for, or empty
    uint32_t pendingframe = 0;
    std::vector<std::string> failures; // what the run could not do
    uint32_t firstframe = 0;             // the run's first presented frame
    uint32_t firstgameframe = 0;         // the frame the first mini game was made in, from the first
};

ContentRecord* content_record = nullptr;

// The frame after the one being made is drawn and kept as the shot `name`.
void content_shoot(const std::string& name)
{
    ContentRecord& record = *content_record;
    record.pending = name;
    record.pendingframe = VIHostGetState().flushcount + 1;
    VIHostSetFrameSelection(std::to_string(record.pendingframe).c_str());
}

void content_present()
{
    ContentRecord* record = content_record;
    if (record == nullptr || record->pending.empty() || VIHostGetState().flushcount - 1 != record->pendingframe) return;
    ContentShot shot{record->pending, {}};
    if (VIHostReadFrame(shot.picture.rgb, &shot.picture.width, &shot.picture.height))
        record->shots.push_back(std::move(shot));
    else
        record->failures.push_back("no frame for " + record->pending);
    record->pending.clear();
    VIHostSetFrameSelection(CONTENT_DRAWNOTHING);
}

bool content_waiting() { return !content_record->pending.empty(); }

// The part of a picture in that rectangle.
KqPicture content_crop(const KqPicture& from, uint32_t left, uint32_t top, uint32_t width, uint32_t height)
{
    KqPicture out{width, height, {}};
    out.rgb.reserve(size_t{width} * height * 3);
    for (uint32_t y = 0; y < height; ++y)
        out.rgb.insert(out.rgb.end(), from.at(left, top + y), from.at(left, top + y) + size_t{width} * 3);
    return out;
}

// The picture at 1 / CONTENT_SHRINK of its size, each pixel the mean of the block it stands for.
KqPicture content_shrink(const KqPicture& from)
{
    KqPicture out{from.width / CONTENT_SHRINK, from.height / CONTENT_SHRINK, {}};
    out.rgb.reserve(size_t{out.width} * out.height * 3);
    for (uint32_t y = 0; y < out.height; ++y)
        for (uint32_t x = 0; x < out.width; ++x)
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (int dy = 0; dy < CONTENT_SHRINK; ++dy)
                    for (int dx = 0; dx < CONTENT_SHRINK; ++dx)
                        sum += from.at(x * CONTENT_SHRINK + dx, y * CONTENT_SHRINK + dy)[c];
                out.rgb.push_back(static_cast<uint8_t>(sum / (CONTENT_SHRINK * CONTENT_SHRINK)));
            }
    return out;
}

// The camera straight at the end of a glide's view: the glide is the game's own way to a preset.
void content_snapcamera(PVWorkout* workout)
{
    workout->m_vCamPos = workout->m_v3CamPosTarget;
    workout->m_iCamOrientX = static_cast<int>(workout->m_v3CamOrientTarget.x);
    workout->m_iCamOrientY = static_cast<int>(workout->m_v3CamOrientTarget.y);
    workout->m_iCamOrientZ = static_cast<int>(workout->m_v3CamOrientTarget.z);
    workout->m_fPercentMove = 1.0f;
}

// In front of the trainee, who faces +x (the mirror), looking back.
void content_facetrainee(PVWorkout* workout)
{
    const kq_vector3d at = workout->GetTrainee()->m_vPosition;
    workout->m_vCamPos = kq_vector3d(at.x + CONTENT_TRAINEEDISTANCE, CONTENT_CAMERAHEIGHT, at.z);
    workout->m_iCamOrientX = CONTENT_CAMERAPITCH;
    workout->m_iCamOrientY = -2048;
    workout->m_iCamOrientZ = 0;
    workout->m_fPercentMove = 1.0f;
}

// The four characters held in their poses, casting their shadows or not: a room's pair of shade
// shots differs by the shadows alone.
void content_castshadows(PVWorkout* workout, bool cast)
{
    for (WGEntity* character : {static_cast<WGEntity*>(workout->GetCoach()), static_cast<WGEntity*>(workout->GetCoachReflection()),
                                static_cast<WGEntity*>(workout->GetTrainee()), static_cast<WGEntity*>(workout->GetTraineeReflection())}) {
        kq_actor_pauseanim(character->m_pActor);
        if (cast) kq_actor_enableshadow(character->m_pActor);
        else kq_actor_disableshadow(character->m_pActor);
    }
}

// A shot of a workout: its name and how the view is set for it.
struct ContentAim {
    std::string name;
    std::function<void(PVWorkout*)> aim;
};

// The shots of a workout in order: the room from the presets and from the coach's view, the coach
// close up, the trainee in each kit.
std::vector<ContentAim> content_aims(const ContentWorkout& plan)
{
    std::vector<ContentAim> aims;
    const std::string room = std::string("room_") + plan.roomname + "_";
    const auto coachview = [](PVWorkout* w) {
        w->MoveCameraToCoach();
        content_snapcamera(w);
    };
    for (uint8_t p = 0; plan.roomsheet && p < PVWorkout::NB_CAMERA_PRESETS; ++p)
        aims.push_back({room + "preset" + std::to_string(p), [p](PVWorkout* w) {
                            w->SetCurrentCam(p);
                            content_snapcamera(w);
                        }});
    if (plan.roomsheet) aims.push_back({room + "coachview", coachview});
    if (&plan == &CONTENT_WORKOUTS[0]) aims.push_back({"workout_coach", coachview});
    for (uint8_t k = 0; k < CONTENT_NBKIT; ++k)
        aims.push_back({std::string("body_") + plan.bodyname + "_kit" + std::to_string(k), [k](PVWorkout* w) {
                            for (PVTrainee* trainee : {w->GetTrainee(), w->GetTraineeReflection()}) trainee->SetKit(k);
                            content_facetrainee(w);
                        }});
    // Last, as they stop the characters: the coach's view without the shadows, then with them.
    const std::string shade = std::string("shade_") + plan.roomname + "_";
    for (const bool cast : {false, true})
        if (plan.roomsheet)
            aims.push_back({shade + (cast ? "shadows" : "none"), [coachview, cast](PVWorkout* w) {
                                content_castshadows(w, cast);
                                coachview(w);
                            }});
    return aims;
}

// Stands in for the run state once the intro has placed the characters: the dumbbells shown, the
// coach and her reflection on a strength cycle, then one shot each second frame, and the workout
// left for the next mini game.
class ContentShotsState : public PVState {
public:
    explicit ContentShotsState(const ContentWorkout& plan) : m_oAims(content_aims(plan)), m_rPlan(plan) {}

    void InitState() override
    {
        PVWorkout* w = Workout();
        // The intro's screen goes with it: its recommendation would cover the shots.
        delete w->m_pPreviousState;
        w->m_pPreviousState = nullptr;
        w->ShowWeights();
        if (PVCoach::QueueAnimation(w->GetCoach(), "animations/Female_", CONTENT_CYCLE) != 1)
            content_record->failures.push_back(std::string("the coach's cycle not queued in ") + m_rPlan.roomname);
    }

    void UpdateState() override
    {
        PVWorkout* w = Workout();
        if (m_iCycleFrames < 0) {
            if (w->GetCoach()->AnimExists(CONTENT_CYCLE) == 0) return;
            w->GetCoach()->PlayAnim(CONTENT_CYCLE, nullptr);
            w->GetCoachReflection()->PlayAnim(CONTENT_CYCLE, nullptr);
            m_iCycleFrames = 0;
        }
        if (m_iCycleFrames++ < CONTENT_CYCLEFRAMES || content_waiting()) return;
        if (m_iShot < m_oAims.size()) {
            m_oAims[m_iShot].aim(w);
            content_shoot(m_oAims[m_iShot].name);
        } else if (m_iShot == m_oAims.size()) {
            kq_base_setflagquit(w->m_pBase, 0);
        }
        ++m_iShot;
    }

    void EndState() override {}

private:
    const std::vector<ContentAim> m_oAims;
    const ContentWorkout& m_rPlan;
    int m_iCycleFrames = -1;
    size_t m_iShot = 0;

    PVWorkout* Workout() const { return static_cast<PVWorkout*>(m_pStateMachine); }
};

// The game's application with the menus left out: the workouts of CONTENT_WORKOUTS one after the
// other, each with its room and avatar, then the encyclopedia, after which the program ends.
class ContentApp : public PVApplication {
public:
    void CreateMiniGame() override
    {
        if (m_iWorkout < std::size(CONTENT_WORKOUTS)) {
            const ContentWorkout& plan = CONTENT_WORKOUTS[m_iWorkout];
            PVProfile* profile = PVProfileManager::getsingleton()->GetCurrentProfile();
            profile->SetAvatarSex(plan.sex);
            profile->SetAvatarSkin(plan.skin);
            profile->SetAvatarKit(0);
            profile->SetSportsRoom(plan.room);
            PVSportsRoomManager::getsingleton()->SetCurrentSportsRoom(plan.room);
            m_eMiniGame = MINIGAME_WORKOUT;
        } else {
            m_eMiniGame = MINIGAME_ENCYCLOPEDIA;
        }
        m_bShotsStarted = false;
        if (content_record->firstgameframe == 0)
            content_record->firstgameframe = VIHostGetState().flushcount - content_record->firstframe;
        PVApplication::CreateMiniGame();
    }

    // After the game's frame, before it is drawn.
    void Update() override
    {
        PVApplication::Update();
        if (auto* workout = dynamic_cast<PVWorkout*>(g_pMiniGame)) WatchWorkout(workout);
        if (auto* encyclopedia = dynamic_cast<PVEncyclopedia*>(g_pMiniGame)) WatchEncyclopedia(encyclopedia);
    }

private:
    size_t m_iWorkout = 0;
    bool m_bShotsStarted = false;

    // Once the intro has placed the characters, the shots take over.
    void WatchWorkout(PVWorkout* workout)
    {
        if (m_bShotsStarted || dynamic_cast<PVWorkoutStateIntro*>(workout->m_pCurrentState) == nullptr) return;
        m_bShotsStarted = true;
        workout->ChangeState(new ContentShotsState(CONTENT_WORKOUTS[m_iWorkout++]));
    }

    void WatchEncyclopedia(PVEncyclopedia* encyclopedia)
    {
        auto* page = dynamic_cast<PVEncyclopediaStateRun*>(encyclopedia->m_pCurrentState);
        if (page == nullptr || page->m_fTimeSinceCreation < CONTENT_ENCYCLOPEDIAMS || content_waiting()) return;
        if (m_bShotsStarted) {
            m_eExitCode = EXIT_CODE_GROOVY;
            kq_base_setflagquit(encyclopedia->m_pBase, 0);
            return;
        }
        m_bShotsStarted = true;
        content_shoot("encyclopedia");
    }
};

class GameContentTest : public ::testing::Test {
protected:
    static inline ContentRecord* s_record = nullptr;

    static void SetUpTestSuite()
    {
        static ContentRecord record;
        static KqTempDir flash;
        s_record = &record;
        DVDHostSetRoot(KQ_DATA_OUT);
        ASSERT_TRUE(NANDHostSetRoot(flash.path().c_str()));
        OSHostSetTime(0);
        std::string error;
        ASSERT_TRUE(KPADHostLoadScript(CONTENT_SKIPS, error)) << error;
        content_record = &record;
        record.firstframe = VIHostGetState().flushcount;
        ASSERT_TRUE(VIHostSetFrameSelection(CONTENT_DRAWNOTHING));
        const VIHostPresentHook previous = VIHostSetPresentHook(content_present);
        PVMain(pv_linkeddata(), []() -> PVApplication* { return new ContentApp(); });
        VIHostSetPresentHook(previous);
        VIHostSetFrameSelection(nullptr);
        KPADHostClearScript();
        content_record = nullptr;
    }

    static const ContentRecord& record() { return *s_record; }

    // The shots whose names begin with `prefix`, in the order taken.
    static std::vector<KqPicture> shots(const std::string& prefix)
    {
        std::vector<KqPicture> found;
        for (const ContentShot& shot : record().shots)
            if (shot.name.rfind(prefix, 0) == 0) found.push_back(shot.picture);
        return found;
    }
};

// A's press cuts the movie short: the game goes on at once.
TEST_F(GameContentTest, APressSkipsTheStartUpMovie)
{
    EXPECT_GE(record().firstgameframe, CONTENT_SKIPMOVIEAT);
    EXPECT_LE(record().firstgameframe, CONTENT_SKIPMOVIEAT + CONTENT_SKIPFRAMES);
}

TEST_F(GameContentTest, EveryShotWasTaken)
{
    EXPECT_TRUE(record().failures.empty()) << record().failures[0];
    // Per room its nine presets, the coach's view and the pair of shade shots, the coach close up,
    // per body its kits, and the encyclopedia.
    const size_t rooms = std::count_if(std::begin(CONTENT_WORKOUTS), std::end(CONTENT_WORKOUTS),
                                       [](const ContentWorkout& plan) { return plan.roomsheet; });
    const size_t bodies = std::size(CONTENT_WORKOUTS);
    EXPECT_EQ(rooms, size_t{SPORTS_ROOM_COUNT});
    EXPECT_EQ(record().shots.size(), rooms * (PVWorkout::NB_CAMERA_PRESETS + 1 + 2) + 1 + bodies * CONTENT_NBKIT + 1);
}

// Each room from the workout's nine presets and from the coach's view, lit as the game lights it.
TEST_F(GameContentTest, EachRoomFromEveryPresetMatchesItsSheet)
{
    for (const ContentWorkout& plan : CONTENT_WORKOUTS) {
        if (!plan.roomsheet) continue;
        std::vector<KqPicture> views;
        for (const KqPicture& view : shots(std::string("room_") + plan.roomname + "_"))
            views.push_back(content_shrink(view));
        ASSERT_EQ(views.size(), PVWorkout::NB_CAMERA_PRESETS + 1u) << plan.roomname;
        EXPECT_TRUE(kq_matchesgolden(kq_picturesheet(views, CONTENT_ROOMCOLUMNS),
                                     std::string("game/content_room_") + plan.roomname));
    }
}

// In every room the characters' shadows darken what they fall on (the ground, the mats) as the
// shade would, keeping its picture: no shadowed pixel keeps less than a third of its light, as the
// near black a shadow drawn in its own colour did, and half of them keep about half of it.
TEST_F(GameContentTest, EachRoomsShadowsDimWhatTheyFallOnToItsShade)
{
    const auto luminance = [](const uint8_t* p) { return 0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2]; };
    for (const ContentWorkout& plan : CONTENT_WORKOUTS) {
        if (!plan.roomsheet) continue;
        const std::vector<KqPicture> none = shots(std::string("shade_") + plan.roomname + "_none");
        const std::vector<KqPicture> shadows = shots(std::string("shade_") + plan.roomname + "_shadows");
        ASSERT_EQ(none.size(), 1u) << plan.roomname;
        ASSERT_EQ(shadows.size(), 1u) << plan.roomname;
        std::vector<float> kept;
        std::string darkest;
        float least = 1;
        for (uint32_t y = 0; y < none[0].height; ++y)
            for (uint32_t x = 0; x < none[0].width; ++x) {
                const uint8_t *lit = none[0].at(x, y), *dim = shadows[0].at(x, y);
                if (std::equal(lit, lit + 3, dim) || luminance(lit) < CONTENT_SHADEFLOOR) continue;
                kept.push_back(luminance(dim) / luminance(lit));
                if (kept.back() < least) least = kept.back(), darkest = std::to_string(x) + ", " + std::to_string(y);
            }
        ASSERT_GT(kept.size(), CONTENT_SHADOWPIXELS) << plan.roomname << ": the characters cast no shadow";
        EXPECT_GE(least, CONTENT_SHADEMIN) << plan.roomname << ": at (" << darkest << ")";
        std::nth_element(kept.begin(), kept.begin() + kept.size() / 2, kept.end());
        EXPECT_NEAR(kept[kept.size() / 2], CONTENT_SHADE, CONTENT_SHADESPREAD) << plan.roomname << ": the median";
    }
}

// Each trainee body in the model's own clothes and in each of the six kits.
TEST_F(GameContentTest, EachBodyInEveryKitMatchesItsSheet)
{
    for (const ContentWorkout& plan : CONTENT_WORKOUTS) {
        std::vector<KqPicture> views;
        for (const KqPicture& view : shots(std::string("body_") + plan.bodyname + "_"))
            views.push_back(
                content_crop(view, CONTENT_BODYLEFT, CONTENT_BODYTOP, CONTENT_BODYWIDTH, CONTENT_BODYHEIGHT));
        ASSERT_EQ(views.size(), size_t{CONTENT_NBKIT}) << plan.bodyname;
        EXPECT_TRUE(kq_matchesgolden(kq_picturesheet(views, CONTENT_NBKIT),
                                     std::string("game/content_body_") + plan.bodyname));
    }
}

// The coach mid-exercise with her dumbbells, close up, and the encyclopedia's first page with her
// performing its exercise.
TEST_F(GameContentTest, TheCoachInAWorkoutAndInTheEncyclopediaMatchTheirGoldens)
{
    for (const char* name : {"workout_coach", "encyclopedia"}) {
        const std::vector<KqPicture> found = shots(name);
        ASSERT_EQ(found.size(), 1u) << name;
        EXPECT_TRUE(kq_matchesgolden(found[0], std::string("game/content_") + name));
    }
}

} // namespace
