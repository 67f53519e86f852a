// The workout screens' tests: the workout fixture's room, installed, with the screens' sprites,
// the tips and the texts they show, a sound bank holding the sounds they play, and frames stepped
// as the frame loop steps them (the workout, the level's actors, then the application's timers).
#pragma once

#include <string>
#include <vector>

#include "framework/wg_input.h"
#include "framework/wg_screenmanager.h"
#include "framework/wg_soundmanager.h"
#include "framework/wg_spritesetmanager.h"
#include "framework/wg_subtitle.h"
#include "framework/wg_timer.h"
#include "game/PVState.h"
#include "tests/game/kq_workout_fixture.h"

// A state that only records that it was handed over to.
class KqHandedOverState : public PVState {
public:
    void InitState() override {}
    void UpdateState() override {}
    void EndState() override {}
};

inline PVState* kq_makehandedover() { return new KqHandedOverState(); }

class KqWorkoutStateTest : public KqWorkoutTest {
protected:
    // The sounds the screens play, each recorded when played.
    const std::vector<std::string> sounds = {"Ambiant", "Accueil", "BravoSession", "GoodSession", "AmbiantUrban"};
    std::string table;

    void SetUp() override
    {
        KqWorkoutTest::SetUp();
        write("config/W/Sounds.cfg", kq_soundbanktext(sounds));
        write(KQ_TIPSFILE, kq_fieldtext({{"TipCount", "3"},
                                         {"LabelTip1", "TIPINTRO"},
                                         {"StateTip1", std::to_string(TIP_STATE_BEFORE_WORKOUT)},
                                         {"LabelTip2", "TIPGOOD"},
                                         {"StateTip2", std::to_string(TIP_STATE_GOOD_ENDING)},
                                         {"LabelTip3", "TIPAVERAGE"},
                                         {"StateTip3", std::to_string(TIP_STATE_AVERAGE_ENDING)}}));
        write("config/Music/Music.cfg", kq_fieldtext({{"MusicCount", "1"}, {"Music0", "Track"}, {"Tempo0", "100"}}));
        use([] {}, [] {
            for (int slot = 0; slot < WGSubTitle::LANGUAGE_SLOTS; ++slot) WGSubTitle::SetLanguageDatas(slot, "", nullptr, 0);
        });
    }

    // The language table of these texts, current.
    void texts(std::initializer_list<std::pair<const char*, std::u16string>> entries)
    {
        table = kq_localetable(entries);
        WGSubTitle::SetLanguageDatas(0, "en", table.data(), static_cast<int>(table.size()));
        WGSubTitle::getsingleton()->SetLanguage("en");
    }

    // The installed workout with the screens' sprites loaded.
    void installscreens(eSex sex = SEX_FEMALE)
    {
        install(sex);
        loadscreensprites(KQ_WORKOUT_SCREENSPRITES);
    }

    // Sprites of these names, 8 pixels square side by side on the level's atlas, loaded.
    void loadscreensprites(const std::vector<std::string>& names)
    {
        std::string text = kq_fieldtext(
            {{"SpriteCount", std::to_string(names.size())}, {"TextureSize", "256"}, {"TextureName", "Atlas"}});
        for (size_t i = 0; i < names.size(); ++i)
            text += kq_fieldtext({{("SpriteName" + std::to_string(i)).c_str(), names[i]},
                                  {("Sprite" + std::to_string(i)).c_str(), std::to_string(8 * i) + ",0,8,8"}});
        write("sprites.cfg", text);
        ASSERT_NE(WGSpriteSetManager::getsingleton()->LoadSpriteSet("sprites.cfg", nullptr), nullptr);
    }

    // n frames: the workout and the level, the application's timers, then the screens (their
    // animators).
    void frame(int n = 1)
    {
        for (int f = 0; f < n; ++f) {
            step();
            for (int i = 0; i < app->m_pTimers->getnbcell(); ++i) (*app->m_pTimers->getcell(i))->Update();
            WGScreenManager::getsingleton()->Update();
        }
    }

    // Frames until `seconds` of game time have passed at the fixture's frame time.
    static int frames(float seconds) { return static_cast<int>(seconds * 1000.0f / KQ_WORKOUT_FRAMEMS + 0.5f); }

    // The first player's button, as the input's last step left it.
    static void press(WGInput::eButtons button, WGInput::eButtonState state)
    {
        WGInput::getsingleton()->m_iButtons[0][button - WGInput::FIRSTBUTTON] = state;
    }
    // A press in one frame and the release in the next.
    void click(WGInput::eButtons button)
    {
        press(button, WGInput::BUTTON_JUST_PRESSED);
        frame();
        press(button, WGInput::BUTTON_JUST_RELEASED);
        frame();
        press(button, WGInput::BUTTON_RELEASED);
    }

    // Forgets which sounds played; then whether one did since.
    void forgetsounds() const
    {
        for (const std::string& name : sounds) WGSoundManager::getsingleton()->GetSoundData(name.c_str())->m_sCurrentFile.copy("");
    }
    static bool played(const char* name)
    {
        return WGSoundManager::getsingleton()->GetSoundData(name)->m_sCurrentFile.buffer[0] != '\0';
    }

    static std::string current(WGEntity* entity)
    {
        return entity->m_sCurrentAnimPlayed != nullptr ? entity->m_sCurrentAnimPlayed : "";
    }
};
