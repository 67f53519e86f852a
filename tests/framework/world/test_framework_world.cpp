// The framework's 3D end to end: a mini game over a room holds a skinned entity (a body written by
// the scene writer) playing a first animation with begin, during and end callbacks, a second one
// loaded in the background and chained after it, a blob shadow under it, the camera following it
// smoothly, an endless particle emitter beside it, and a screen with a label, a button, an image
// and the cursor. The remotes of an input script point at the button and press A there (its
// callback sets the label's text and plays the animations again), then PLUS pauses and resumes
// (the entity and the emitter stand, the GUI answers); the game quits with code 0 at frame 240.
// CTest runs it with KQ_FRAMEDIR and KQ_INPUT set. About 60 s under the sanitizers: two whole runs
// of 240 frames, each drawn and written as a picture, which is what the test is about.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/kq_sys.h"
#include "engine/core/kq_xarray.h"
#include "engine/files/kq_field.h"
#include "engine/level/kq_base.h"
#include "engine/level/kq_particle.h"
#include "framework/wg_animloader.h"
#include "framework/wg_app.h"
#include "framework/wg_button.h"
#include "framework/wg_camera.h"
#include "framework/wg_cursor.h"
#include "framework/wg_effectmanager.h"
#include "framework/wg_entity.h"
#include "framework/wg_image.h"
#include "framework/wg_label.h"
#include "framework/wg_minigame.h"
#include "framework/wg_screenmanager.h"
#include "platform/pad.h"
#include "platform/vi.h"
#include "tests/framework/kq_entity_fixture.h"
#include "tests/framework/kq_text_fixture.h"
#include "tests/support/kq_golden.h"

namespace {

constexpr int WORLD_HEAPSIZE = 2 * 1048576;
constexpr int WORLD_QUITFRAME = 240;
constexpr int WORLD_FRAMEBUDGET = 400;
constexpr int WORLD_GOLDENFRAMES[] = {20, 80, 150, 230};
// The pause opened and closed by PLUS (the input script's frames 100 and 130).
constexpr int WORLD_PAUSEOPEN = 100;
constexpr int WORLD_PAUSECLOSE = 130;
constexpr int WORLD_SEED = 1234;

const std::vector<uint16_t> world_ready = kq_text16("READY"), world_go = kq_text16("GO"), world_play = kq_text16("PLAY");

// What one run saw: the callbacks and GUI events with their frames, and the chosen frames.
struct WorldRecord {
    std::vector<std::string> log;
    std::vector<uint32_t> animcount;
    std::vector<int> particles, paused;
    std::vector<std::u16string> labels;
    std::vector<std::vector<uint8_t>> frames;
    size_t loadingframes = SIZE_MAX;
    int quitcode = 99;
    int leftblocks = -1;
};

WorldRecord* world_record = nullptr;
int world_frame = 0;

void world_log(const std::string& line)
{
    world_record->log.push_back(std::to_string(world_frame) + " " + line + (g_pMiniGame->m_iPause ? " paused" : ""));
}

void world_begin(WGEntity*, char* name, void*) { world_log(std::string("begin ") + name); }
void world_end(WGEntity*, char* name, void*) { world_log(std::string("end ") + name); }
// The during callbacks are counted, not logged one by one.
int world_during = 0;
void world_counting(WGEntity*, char*, void*) { ++world_during; }

int world_event(WGWidget* widget, WGEventType event, WGInput::eButtons button, void*);

// The coach: it chains its second animation as soon as that one has arrived.
class WorldCoach : public WGEntity {
public:
    using WGEntity::WGEntity;
    void OnAnimationLoaded(AnimLoadData* data) override
    {
        WGEntity::OnAnimationLoaded(data);
        world_log(std::string("loaded ") + data->sAnimName);
        PlayAnimAfterCurrentEnds("Walk");
    }
};

class WorldGame : public WGMiniGame {
public:
    WorldCoach* m_pCoach = nullptr;
    WGLabel* m_pLabel = nullptr;
    kq_vector3d m_vEmitter{120.0f, -20.0f, 0.0f};

    WorldGame() : WGMiniGame(SOLO)
    {
        m_sConfigFileName.copy("config/Test/Test.cfg");
        m_vCamPos = kq_vector3d(0.0f, -400.0f, 900.0f);
    }

    void Load() override
    {
        WGMiniGame::Load();
        WGEntity::m_pClassName = const_cast<char*>("WorldCoach");
        m_pCoach = new WorldCoach("config/Test/Coach.cfg", nullptr, -1);
        WGEntity::m_pClassName = nullptr;
        EXPECT_EQ(m_pCoach->InsertAnimation("anims/stand.scn", "Stand"), 1);
        m_pCoach->Init(kq_vector3d(0.0f, 0.0f, 0.0f), 0, 0, 0);
    }

    void Start() override
    {
        WGMiniGame::Start();
        // The game seeds the particles' spread from the clock; the runs are compared frame by frame.
        kq_sys_initrandom(WORLD_SEED);
        world_record->loadingframes = world_record->frames.size();
        std::string error;
        EXPECT_TRUE(KPADHostLoadScriptFile(std::getenv("KQ_INPUT"), error)) << error;

        m_pCoach->SetShadowProperties(1, 160.0f, WGShadowManager::SHADOW_PROJECTION_FIXED_GROUND, 0.0f, 0.0f);
        for (const char* name : {"stand", "Walk"}) {
            m_pCoach->SetBeginAnimCallback(name, world_begin, nullptr);
            m_pCoach->SetDuringAnimCallback(name, world_counting, nullptr);
            m_pCoach->SetEndAnimCallback(name, world_end, nullptr);
        }
        EXPECT_EQ(m_pCoach->LoadAnimation("anims/walk.scn", "Walk"), 1);
        EXPECT_EQ(m_pCoach->PlayAnim("Stand", nullptr), 1);

        m_pCamera->m_iMode = WGCamera::SMOOTH_FOLLOW;
        m_pCamera->m_vPosition = m_vCamPos;
        m_pCamera->m_vFollowTarget = kq_vector3d(0.0f, -100.0f, 0.0f);
        m_pCamera->m_vFollowAngles = kq_vector3d(600.0f, 0.0f, 0.0f);
        m_pCamera->m_fFollowHeight = -150.0f;
        m_pCamera->m_fFollowDistance = 500.0f;
        m_pCamera->m_bLookAt = 0;

        WGEffectManager* effects = WGEffectManager::getsingleton();
        auto* emitter = new SpawningParticle();
        emitter->pParticle = effects->LoadNewParticle("Spark");
        emitter->bEndless = 1;
        emitter->pFollow = &m_vEmitter;
        effects->m_pSpawningParticles->append(emitter);

        auto* screen = new WGScreen();
        WGScreenDesc desc;
        desc.sName.copy("Main");
        screen->Create(&desc);
        AddLabel(screen);
        AddButton(screen);
        auto* image = new WGImage();
        WGImageDesc imagedesc;
        imagedesc.sName.copy("Pic");
        imagedesc.sSpriteName.copy("Pic");
        imagedesc.vPosition = kq_vector3d(200.0f, 100.0f, 100.0f);
        imagedesc.vDimension = kq_vector2d(40.0f, 40.0f);
        EXPECT_EQ(image->Create(&imagedesc), 1);
        screen->AddWidget(image);
        WGScreenManager::getsingleton()->m_pCurrentScreen = screen;
        for (int player = 1; player < WGCursor::NBPLAYER; ++player) WGCursor::getsingleton()->SetVisible(0, player, 0);
    }

    void AddLabel(WGScreen* screen)
    {
        WGLabelDesc desc;
        desc.sName.copy("Label");
        desc.sLabel = const_cast<uint16_t*>(world_ready.data());
        desc.sFontName.copy("Font_Test");
        desc.vPosition = kq_vector3d(16.0f, 16.0f, 50.0f);
        desc.vFontSize = kq_vector2d(8.0f, 12.0f);
        desc.oColor = {250, 220, 60, 255};
        desc.iShadow = 0;
        m_pLabel = new WGLabel();
        EXPECT_EQ(m_pLabel->Create(&desc), 1);
        screen->AddWidget(m_pLabel);
    }

    // The button under the script's pointer: blue, green while focused, white while pressed.
    static void AddButton(WGScreen* screen)
    {
        WGButtonDesc desc;
        desc.sName.copy("Button");
        desc.sLabel = const_cast<uint16_t*>(world_play.data());
        desc.vPosition = kq_vector3d(176.0f, 48.0f, 100.0f);
        desc.vDimension = kq_vector2d(72.0f, 24.0f);
        desc.sFontName.copy("Font_Test");
        desc.vFontSize = kq_vector2d(6.0f, 9.0f);
        desc.oTextColor = {20, 20, 90, 255};
        desc.eAlign = E_CENTERED;
        desc.sUnfocusedSpriteName.copy("Plain");
        desc.sFocusedSpriteName.copy("Lit");
        desc.sActivatedSpriteName.copy("Pressed");
        desc.sDisabledSpriteName.copy("Plain");
        auto* button = new WGButton();
        EXPECT_EQ(button->Create(&desc), 1);
        button->SetWidgetCallBack(world_event, nullptr);
        screen->AddWidget(button);
    }

    void Update() override
    {
        WGMiniGame::Update();
        m_pCamera->Update();
    }

    ~WorldGame() override { delete m_pCoach; }
};

int world_event(WGWidget* widget, WGEventType event, WGInput::eButtons button, void*)
{
    static const char* const names[] = {"pressed", "released", "dragged", "moved", "entered", "exited"};
    if (event == E_EVENT_MOUSE_MOVED) return 1;
    world_log(std::string(widget->GetName()) + " " + names[event] + (button != WGInput::BUTTON_A ? " " + std::to_string(button) : ""));
    if (event == E_EVENT_MOUSE_ENTERED) WGCursor::getsingleton()->SetCurrentState(E_SELECTED, 0);
    // A on the button changes the label and plays the first animation again, the second chained
    // after it.
    if (event == E_EVENT_BUTTON_JUST_PRESSED && button == WGInput::BUTTON_A) {
        auto* game = static_cast<WorldGame*>(g_pMiniGame);
        game->m_pLabel->SetText(const_cast<uint16_t*>(world_go.data()), 1, 0, -1.0f);
        game->m_pCoach->PlayAnim("Stand", "Walk");
    }
    if (event == E_EVENT_MOUSE_EXITED) WGCursor::getsingleton()->SetCurrentState(E_STANDARD, 0);
    return 1;
}

class WorldApp : public WGApp {
public:
    WorldApp() { LoadAllFromBase(0); }
    void CreateMiniGame() override { new WorldGame(); }
    void Update() override
    {
        WGApp::Update();
        ++world_frame;
        auto* game = static_cast<WorldGame*>(g_pMiniGame);
        world_record->animcount.push_back(kq_actor_getanimcount(game->m_pCoach->m_pActor));
        world_record->particles.push_back(kq_xarray_getnbcell(kq_particle_getxarray(game->m_pBase)));
        world_record->paused.push_back(game->m_iPause);
        world_record->labels.push_back(kq_u16(game->m_pLabel->GetText()));
        if (world_frame == WORLD_QUITFRAME || world_frame > WORLD_FRAMEBUDGET) kq_base_setflagquit(game->m_pBase, 0);
    }
    int Flush() override
    {
        const int code = WGApp::Flush();
        if (code != -1) world_record->quitcode = code;
        return code;
    }
};

void world_program(WorldRecord& record)
{
    world_record = &record;
    world_frame = 0;
    world_during = 0;
    kq_frameworkkeep = [](size_t index) {
        const WorldRecord& r = *world_record;
        if (index < r.loadingframes) return false;
        const auto game = static_cast<int>(index - r.loadingframes) + 1;
        return std::find(std::begin(WORLD_GOLDENFRAMES), std::end(WORLD_GOLDENFRAMES), game) != std::end(WORLD_GOLDENFRAMES);
    };
    record.leftblocks = kq_frameworkprogram(WORLD_HEAPSIZE, record.frames, [] { return new WorldApp(); });
    kq_frameworkkeep = nullptr;
    record.log.push_back("during " + std::to_string(world_during));
    world_record = nullptr;
}

// The atlas: the blob shadow's disc, the image, the button's looks and the cursors. The lower left
// quarter is blue on its left half, green on its right.
kq_tbitmap* world_atlas()
{
    kq_tbitmap* picture = kq_bitmap_create("Atlas", 64, 64, 32);
    uint8_t* p = kq_bitmap_getpicture(picture);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x, p += 4) {
            const int quarter = (y / 32) * 2 + x / 32;
            const float dx = x % 32 - 15.5f, dy = y % 32 - 15.5f;
            const bool disc = dx * dx + dy * dy < 150.0f;
            static const uint8_t colours[5][3] = {{30, 30, 30}, {220, 180, 40}, {50, 70, 230}, {250, 250, 250}, {60, 200, 90}};
            const int colour = quarter == 2 && x % 32 >= 16 ? 4 : quarter;
            p[0] = quarter == 0 && !disc ? 0 : 255;
            for (int c = 0; c < 3; ++c) p[1 + c] = colours[colour][c];
        }
    return picture;
}

// Sparks drawn untextured and added to the picture, so that the goldens show them: three a burst,
// rising and fading out.
std::string world_effect()
{
    kq_tfield* field = kq_field_new();
    for (const auto& [key, value] : {std::pair{"emiterperiod", "150"}, {"lifecount", "900"}, {"maxspeed", "0.2"},
                                     {"material", "Atlas"}, {"render", "ga"}, {"sizemap", "32"}, {"size", "16"},
                                     {"emitersize", "10,10,10"}, {"vector", "0,-1,0"}, {"globalcolor", "0,255,200,80"},
                                     {"startcolor", "255,255,255,255"}, {"endcolor", "0,255,255,255"},
                                     {"startscale", "255"}, {"endscale", "255"}, {"nbparticle", "3"}})
        kq_field_insertkey(field, key, value, "");
    kq_filememory_directcreate("fx.fld");
    kq_field_save(field, "fx.fld");
    std::string bytes = kq_memoryfilebytes("fx.fld");
    kq_filememory_uninstall("fx.fld");
    kq_field_free(field);
    return bytes;
}

class FrameworkWorldTest : public ::testing::Test {
protected:
    KqTempDir disc;

    void SetUp() override
    {
        kq_writeminigamedisc(disc, [this] {
            KqMiniGameDisc content;
            content.sprites = {{"ShadowSprite", "0,0,32,32"},
                               {"Pic", "32,0,32,32"},
                               {"Plain", "0,32,16,32"},
                               {"Lit", "16,32,16,32"},
                               {"Pressed", "32,32,32,32"},
                               {"CursorStandard", "32,32,32,32"},
                               {"CursorSelected", "0,32,16,16"},
                               {"CursorAim", "32,32,8,8"}};
            content.texturesize = 64;
            content.shadowsprite = "ShadowSprite";
            content.pictures = {world_atlas()};
            content.extra = [this] {
                disc.write("config/Test/Particles.cfg", kq_fieldtext({{"PARTICLES_COUNT", "1"}, {"1", "Spark"}}));
                disc.write("Fx/Spark.fld", world_effect());
                disc.write("config/Test/Coach.cfg",
                           kq_fieldtext({{"Name", "Coach"}, {"Model", "models/coach.scn"}, {"Collisions", "0"}}));
                disc.write("models/coach.scn", kq_scenebytes(kq_bodyscene(0)));
                disc.write("anims/stand.scn", kq_scenebytes(kq_bodyscene(4)));
                disc.write("anims/walk.scn", kq_scenebytes(kq_bodyscene(6)));
            };
            kq_addtestfont(content, disc);
            return content;
        });
        if (std::getenv("KQ_INPUT") == nullptr) setenv("KQ_INPUT", KQ_FIXTURES_DIR "/framework/world.txt", 1);
    }
};

TEST_F(FrameworkWorldTest, AnEntityAnEmitterTheCameraAndAScreenForAWholeMiniGame)
{
    WorldRecord first;
    world_program(first);
    EXPECT_EQ(first.quitcode, 0);
    EXPECT_EQ(first.leftblocks, 0) << "blocks left on the heap";
    ASSERT_EQ(first.paused.size(), size_t{WORLD_QUITFRAME});

    // The pause: the entity's counter stands and the emitter launches nothing (the level's
    // particles still age out); the GUI's events go on.
    for (int f = WORLD_PAUSEOPEN + 2; f < WORLD_PAUSECLOSE; ++f) {
        EXPECT_EQ(first.paused[f], 1) << f;
        EXPECT_EQ(first.animcount[f], first.animcount[f - 1]) << f;
        EXPECT_LE(first.particles[f], first.particles[f - 1]) << f;
    }
    EXPECT_NE(first.animcount[WORLD_PAUSECLOSE + 5], first.animcount[WORLD_PAUSECLOSE + 4]);
    EXPECT_GT(first.particles[WORLD_PAUSEOPEN - 1], 0);

    // The callbacks: the second animation arrives in the background and is chained after the
    // first (its begin, then the first's end under its registered name), then loops every 12
    // frames; A on the button plays the chain again; the pause holds the loop for its 30 frames.
    std::vector<std::string> expected = {"0 begin stand", "1 loaded Walk", "1 Button entered", "2 Button exited",
                                         "8 begin Walk", "8 end stand"};
    for (int f = 22; f <= 46; f += 12) expected.push_back(std::to_string(f) + " end Walk");
    expected.insert(expected.begin() + 8, "41 Button entered");
    for (const char* line : {"50 Button pressed", "50 begin stand", "56 Button released", "59 begin Walk", "59 end stand"})
        expected.emplace_back(line);
    for (int f = 73; f <= 97; f += 12) expected.push_back(std::to_string(f) + " end Walk");
    for (const char* line : {"100 Button pressed 85", "102 Button released 85 paused", "111 Button exited paused",
                             "121 Button entered paused", "130 Button pressed 85 paused", "132 Button released 85"})
        expected.emplace_back(line);
    for (int f = 97 + 12 + WORLD_PAUSECLOSE - WORLD_PAUSEOPEN; f < WORLD_QUITFRAME; f += 12)
        expected.push_back(std::to_string(f) + " end Walk");
    expected.emplace_back("during 193");
    EXPECT_EQ(first.log, expected);

    // The label's text until the press on the button, and the callback's from then on.
    EXPECT_EQ(std::count(first.labels.begin(), first.labels.end(), u"READY"), 50);
    EXPECT_EQ(std::count(first.labels.begin(), first.labels.end(), u"GO"), WORLD_QUITFRAME - 50);

    const VIHostState& vi = VIHostGetState();
    ASSERT_GE(first.frames.size(), first.loadingframes + WORLD_QUITFRAME);
    for (int f : WORLD_GOLDENFRAMES) {
        KqPicture picture{vi.configured.fbWidth, vi.configured.xfbHeight, first.frames[first.loadingframes + f - 1]};
        EXPECT_TRUE(kq_matchesgolden(picture, "framework/world_frame" + std::to_string(f))) << f;
    }

    // A second run in the same process: the same log and the same frames, byte for byte.
    WorldRecord second;
    world_program(second);
    EXPECT_EQ(second.log, first.log);
    ASSERT_EQ(second.frames.size(), first.frames.size());
    for (size_t f = 0; f < first.frames.size(); ++f) {
        EXPECT_TRUE(second.frames[f] == first.frames[f]) << f;
    }
}

} // namespace
