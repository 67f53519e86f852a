// The workout tests' fixture: a sports room whose level, entity files, character and dumbbell
// scenes, standing animations and breathing sounds are written to the disc by the engine's
// writers, the current profile's avatar chosen by the test, and the workout loaded and installed
// over it. Frames step as the frame loop steps them: the workout's update, then the level's pass.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/core/kq_sys.h"
#include "engine/level/kq_actor.h"
#include "engine/level/kq_base.h"
#include "engine/level/kq_model.h"
#include "engine/level/kq_skin.h"
#include "engine/render/kq_render.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/sound/kq_sound.h"
#include "framework/wg_soundmanager.h"
#include "framework/wg_subtitle.h"
#include "game/PVCoach.h"
#include "game/PVProfileManager.h"
#include "game/PVSessionManager.h"
#include "game/PVTrainee.h"
#include "game/PVWeight.h"
#include "game/PVWorkout.h"
#include "tests/engine/sound/kq_sound_testutil.h"
#include "tests/framework/kq_entity_fixture.h"
#include "tests/framework/kq_text_fixture.h"
#include "tests/game/kq_game_fixture.h"

// A character of a body quad and the hand and head objects, in levels of detail 0 and 1, with
// `nbkey` keys on every object; without `hands` it has no hand objects.
inline kq_tscn3d* kq_characterscene(int nbkey, bool hands = true)
{
    kq_tscn3d* scene = kq_scn3d_new();
    const int material = kq_scn3d_insertmaterial3d(scene, kq_blobpicture("BodySkin", 8, {200, 120, 90}, false), 1);
    struct Part {
        const char* name;
        float x, y, z;
    };
    std::vector<Part> parts = {{"Body", 0, 0, 0}, {":Head", 0, -150, 10}};
    if (hands) parts.insert(parts.end(), {{":LeftHand", 30, -80, 0}, {":RightHand", -30, -80, 0}});
    for (int level = 0; level < 2; ++level)
        for (const Part& part : parts) {
            const std::string name = "lvod" + std::to_string(level) + "_" + part.name;
            kq_scn3d_insertobj3d(scene, name.c_str(), part.x, part.y, part.z);
            const int index = kq_scn3d_getnbobj3d(scene) - 1;
            // The body a tall quad, the head and hands small ones around their objects.
            const float w = part.name == std::string("Body") ? 40.0f : 6.0f;
            const float h = part.name == std::string("Body") ? 160.0f : 12.0f;
            kq_insertquadface(scene, index, material, {{-w, -h, 0}, {w, -h, 0}, {w, 0, 0}, {-w, 0, 0}});
            for (int k = 0; k < nbkey; ++k) {
                const kq_teng3dquatern key{part.x, part.y, part.z, 0, 0, 0, 1};
                kq_obj3d_insertquaternanim(kq_scn3d_getindexedobj3d(scene, index), k, &key);
            }
        }
    kq_scn3d_updatenbmaxanim(scene);
    kq_scn3d_check(scene);
    return scene;
}

// A dumbbell: a small bar of one colour around its origin, the point that hangs in the hand.
inline kq_tscn3d* kq_dumbbellscene(const char* picture, std::array<uint8_t, 3> colour)
{
    kq_tscn3d* scene = kq_scn3d_new();
    const int material = kq_scn3d_insertmaterial3d(scene, kq_blobpicture(picture, 8, colour, false), 1);
    kq_scn3d_insertobj3d(scene, "Bar", 0, 0, 0);
    kq_insertquadface(scene, 0, material, {{-14, -4, 0}, {14, -4, 0}, {14, 4, 0}, {-14, 4, 0}});
    kq_scn3d_check(scene);
    return scene;
}

// The breathing sounds of the workout's bank.
inline const std::vector<std::string> KQ_WORKOUT_BREATHS = {"WomanExpire", "WomanInspire", "WomanExpireCardio",
                                                            "WomanInspireCardio", "ManExpire", "ManInspire"};

// The sprites the workout's screens draw.
inline const std::vector<std::string> KQ_WORKOUT_SCREENSPRITES = {
    "BubbleTopLeft", "BubbleLeft", "BubbleDownLeft", "BubbleUp", "BubbleCenter", "BubbleDown", "BubbleSpike",
    "BubbleSpikeReverse", "BubbleTopRight", "BubbleRight", "BubbleDownRight", "BackgroundBand",
    "InfoBarBackground", "MyLittleI", "BackgroundAButton1", "BackgroundAButton2", "AButtonUnselected",
    "AButtonSelected", "BackgroundBButton1", "BackgroundBButton2", "BButtonUnselected", "BButtonSelected"};

// The run state's own sprites and those of the screen and bubble under it.
inline const std::vector<std::string> KQ_WORKOUT_RUNSPRITES = {
    "BackgroundHUDLeft", "BackgroundHUDRight", "BackgroundHUDRightEmpty", "BackgroundHUDLeftEmpty",
    "ProgressBarExercise", "PauseBackground", "BackgroundBButton1", "BackgroundBButton2", "BButtonUnselected",
    "BButtonSelected", "BackgroundAButton1", "BackgroundAButton2", "AButtonUnselected", "AButtonSelected",
    "BackgroundBand", "BackGroundBand", "PauseButton1Center", "PauseButton2Center", "PauseButton1Left",
    "PauseButton1Right", "PauseButton2Left", "PauseButton2Right", "SmallButtonUnfocused", "SmallButtonFocused",
    "InfoBarBackground", "MyLittleI", "BubbleTopLeft", "BubbleLeft", "BubbleDownLeft", "BubbleUp", "BubbleCenter",
    "BubbleDown", "BubbleSpike", "BubbleSpikeReverse", "BubbleTopRight", "BubbleRight", "BubbleDownRight",
    "ProgressBarLeft1", "ProgressBarLeft2", "ProgressBarLeft3", "ProgressBarLeft4", "ProgressBarLeft5",
    "ProgressBarLeft6", "ProgressBarLeft7", "ProgressBarRight1", "ProgressBarRight2", "ProgressBarRight3",
    "ProgressBarRight4", "ProgressBarRight5", "ProgressBarRight6", "ProgressBarRight7"};

// The workout's disc, written by the engine's writers (a driver must run): the sports room's
// configuration over a room level, the entity files of the coach, the six trainees, the dumbbells
// (the left one red, the right one blue) and their reflections, the standing animations, a 40-key
// strength cycle of the coach and the breathing sounds.
// A sound bank file of these sounds, each one file, "breath.wav", at full volume.
inline std::string kq_soundbanktext(const std::vector<std::string>& names)
{
    std::string bank = kq_fieldtext({{"NumSounds", std::to_string(names.size())}});
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string n = std::to_string(i);
        bank += kq_fieldtext({{("Name" + n).c_str(), names[i]},
                              {("Volume" + n).c_str(), "1.0"},
                              {("FileCount" + n).c_str(), "1"},
                              {("Filename" + n + "_0").c_str(), "breath.wav"}});
    }
    return bank;
}

// An entity file naming its entity and model, without collisions.
inline void kq_writeentityfile(const KqTempDir& disc, const std::string& file, const std::string& name,
                               const std::string& model)
{
    disc.write(file, kq_fieldtext({{"Name", name}, {"Model", model}, {"Collisions", "0"}}));
}

inline void kq_writeworkoutdisc(const KqTempDir& disc)
{
    const auto entityfile = [&disc](const std::string& file, const std::string& name, const std::string& model) {
        kq_writeentityfile(disc, file, name, model);
    };
    disc.write("config/Workout/Contemporary.cfg",
               kq_fieldtext({{"LevelFile", "levels/Room.bse"}, {"Directory", "config/W"}, {"Fov", "60"}}));
    kq_writelevel(disc, "levels/Room_wii.wld", {kq_blobpicture("Atlas", 8, {255, 255, 255})});
    disc.write("models/character.scn", kq_scenebytes(kq_characterscene(0)));
    disc.write("models/handless.scn", kq_scenebytes(kq_characterscene(0, false)));
    disc.write("models/dumbbell_left.scn", kq_scenebytes(kq_dumbbellscene("DumbbellLeft", {210, 40, 40})));
    disc.write("models/dumbbell_right.scn", kq_scenebytes(kq_dumbbellscene("DumbbellRight", {40, 60, 210})));
    entityfile("config/Workout/Coach.cfg", "Coach", "models/character.scn");
    entityfile("config/Workout/Coach_Mirror.cfg", "CoachMirror", "models/character.scn");
    for (const char* skin : {"European", "African", "Asian"})
        for (const char* sex : {"Man", "Woman"}) {
            const std::string stem = std::string("config/Workout/Trainee") + skin + sex;
            entityfile(stem + ".cfg", std::string(skin) + sex, "models/character.scn");
            entityfile(stem + "_Mirror.cfg", std::string(skin) + sex + "Mirror", "models/character.scn");
        }
    for (const auto& [hand, model] : {std::pair<std::string, std::string>{"Left", "models/dumbbell_left.scn"},
                                      {"Right", "models/dumbbell_right.scn"}}) {
        entityfile("config/Workout/Haltere" + hand + ".cfg", "Haltere" + hand, model);
        entityfile("config/Workout/Haltere" + hand + "_Mirror.cfg", "Haltere" + hand + "Mirror", model);
    }
    for (const char* anim : {"Female_STAND_RENFO_Debout", "Female_STAND_WELCOME1", "Female_STAND_RENFO_Debout_Wait_Anim_01",
                             "Male_STAND_RENFO_Debout", "Male_STAND_RENFO_Debout_Wait_Anim_01"})
        disc.write(std::string("animations/") + anim + ".anm", kq_scenebytes(kq_characterscene(4)));
    disc.write("animations/Female_RENFO_DEV_Epaule_CYCLE.anm", kq_scenebytes(kq_characterscene(40)));
    disc.write("config/W/Sounds.cfg", kq_soundbanktext(KQ_WORKOUT_BREATHS));
    kq_tsound* sound = kq_soundof(std::vector<int16_t>(3200, 1000), 0, 32000);
    kq_filememory_directcreate("made.wav");
    kq_sound_savewav(sound, "made.wav");
    disc.write("sounds_wii/breath.wav", kq_memoryfilebytes("made.wav"));
    kq_filememory_uninstall("made.wav");
    kq_sound_free(sound);
}

// A block of a workout session: its exercise type, muscle group and the seconds it took.
struct KqSessionBlock {
    eExerciseType type;
    eMuscleGroup group;
    int seconds;
};

// The session's blocks, one in each slot from 1 on.
inline void kq_writesessionblocks(const std::vector<KqSessionBlock>& blocks)
{
    PVSessionManager* session = PVSessionManager::getsingleton();
    for (size_t i = 0; i < blocks.size(); ++i) {
        session->SetCurrentSequenceIndex(static_cast<uint32_t>(i + 1));
        session->CreateNewSequence();
        session->GetCurrentSequence()->SetExerciseType(blocks[i].type);
        session->GetCurrentSequence()->SetMuscleGroup(blocks[i].group);
        session->SetLengthWorkout(static_cast<int>(i), blocks[i].seconds);
    }
}

// The workout's own lists: the test game's sprite sets and a font list of these fonts, each
// described (characters shown 8 x 10, proportional). Their glyph sheets go into the level.
inline void kq_writeworkoutlists(const KqTempDir& disc, const std::vector<std::string>& fonts)
{
    std::string list = kq_fieldtext({{"FONT_COUNT", std::to_string(fonts.size())},
                                     {"FONT_PATH", "config/Font/"},
                                     {"FONT_EXT", ".cfg"},
                                     {"BITMAP_PATH", "bitmaps/"},
                                     {"BITMAP_EXT", ".qlx"}});
    for (size_t i = 0; i < fonts.size(); ++i) {
        list += kq_fieldtext({{std::to_string(i + 1).c_str(), fonts[i]}});
        disc.write("config/Font/" + fonts[i] + ".cfg", kq_fontdescription("8,10", "1"));
    }
    disc.write("config/W/SpriteSets.cfg", disc.read("config/Test/SpriteSets.cfg"));
    disc.write("config/W/Fonts.cfg", list);
}

// An end-to-end run's player: the language table given, current as "en", and the current
// profile's avatar (a European woman in kit 0) in the contemporary room.
inline void kq_workoutplayer(const std::string& table)
{
    WGSubTitle::SetLanguageDatas(0, "en", table.data(), static_cast<int>(table.size()));
    WGSubTitle::getsingleton()->SetLanguage("en");
    PVProfile* profile = PVProfileManager::getsingleton()->GetCurrentProfile();
    profile->SetAvatarSex(SEX_FEMALE);
    profile->SetAvatarSkin(SKIN_EUROPEAN);
    profile->SetAvatarKit(0);
    profile->SetSportsRoom(SPORTS_ROOM_CONTEMPORARY);
}

// The managers the workout and its states make, deleted.
inline void kq_deleteworkoutmanagers()
{
    PVExerciseManager::deletesingleton();
    PVTipsManager::deletesingleton();
    PVExerciseTipsManager::deletesingleton();
    kq_deletegamemanagers();
}

constexpr float KQ_WORKOUT_FRAMEMS = 40.0f;

class KqWorkoutTest : public KqFrameworkTest {
protected:
    PVWorkout* workout = nullptr;
    // The breathing sounds of the bank, each recorded when played.
    const std::vector<std::string>& breaths = KQ_WORKOUT_BREATHS;

    void SetUp() override
    {
        KqFrameworkTest::SetUp();
        kq_writeworkoutdisc(disc);
        startapp();
        app->LoadAllFromBase(0);
        use([] { kq_sys_forcetimer(KQ_WORKOUT_FRAMEMS); }, [] { kq_sys_forcetimer(0.0f); });
        use([] {}, kq_deleteworkoutmanagers);
    }

    static PVProfile* profile() { return PVProfileManager::getsingleton()->GetCurrentProfile(); }

    // The workout of an avatar of that sex, loaded and, unless told otherwise, installed.
    void install(eSex sex, uint8_t kit = 0, bool installed = true)
    {
        profile()->SetAvatarSex(sex);
        profile()->SetAvatarSkin(SKIN_EUROPEAN);
        profile()->SetAvatarKit(kit);
        use(
            [this, installed] {
                workout = new PVWorkout(SOLO);
                workout->Load();
                makenormals();
                if (installed) workout->Install();
            },
            [this] {
                if (kq_base_isinstalled(workout->m_pBase)) workout->Uninstall();
                delete workout;
                workout = nullptr;
                g_pApp->AfterGameUninstall();
            });
    }

    // The characters' scenes carry no normals until drawn: made here, before Install turns some.
    void makenormals()
    {
        for (WGEntity* character : {static_cast<WGEntity*>(workout->m_pCoach),
                                    static_cast<WGEntity*>(workout->m_pCoachReflection),
                                    static_cast<WGEntity*>(workout->m_pTrainee),
                                    static_cast<WGEntity*>(workout->m_pTraineeReflection)}) {
            kq_tscn3d* scene = kq_skin_getscn3d(kq_model_getskin(character->m_pModel), 0);
            for (int i = 0; i < kq_scn3d_getnbobj3d(scene); ++i) kq_obj3d_makenormpts(kq_scn3d_getindexedobj3d(scene, i));
        }
    }

    // n frames: the workout's update, then the level's pass.
    void step(int n = 1)
    {
        for (int f = 0; f < n; ++f) {
            workout->Update();
            for (int i = 0; i < kq_base_getnbactor(workout->m_pBase); ++i)
                kq_base_manageactor(workout->m_pBase, kq_base_getindexedactor(workout->m_pBase, i));
        }
    }

    // The breathing sounds played by one frame.
    std::vector<std::string> stepplays()
    {
        WGSoundManager* bank = WGSoundManager::getsingleton();
        for (const std::string& name : breaths) bank->GetSoundData(name.c_str())->m_sCurrentFile.copy("");
        step();
        std::vector<std::string> played;
        for (const std::string& name : breaths)
            if (bank->GetSoundData(name.c_str())->m_sCurrentFile.buffer[0] != '\0') played.push_back(name);
        return played;
    }
};
