// The menu screens' tests: a GUI application with the sprites every menu screen of these tests
// needs, a state machine running the screens, and frames stepped as the menu mini game steps them.
#pragma once

#include <string>
#include <vector>

#include "framework/wg_font.h"
#include "framework/wg_soundmanager.h"
#include "game/PVIDGeterLOL.h"
#include "game/PVProfileManager.h"
#include "game/PVStateMachine.h"
#include "game/menus/PVMenuLayout.h"
#include "tests/framework/kq_gui_fixture.h"
#include "tests/game/menus/kq_menusprites.h"

// A state without a screen: entered between two screens of one name, since displaying a screen
// finds it by its name.
class KqNoScreenState : public PVState {
public:
    void InitState() override {}
    void UpdateState() override {}
    void EndState() override {}
};

class KqMenuStateTest : public KqGuiTest {
protected:
    PVStateMachine* machine = nullptr;

    void SetUp() override
    {
        KqGuiTest::SetUp();
        use([] {}, [] {
            PVProfileManager::deletesingleton();
            PVIDGeterLOL::deletesingleton();
            WGFont::deletesingleton();
            WGSoundManager::deletesingleton();
        });
        use([this] { machine = new PVStateMachine(); }, [this] { delete machine; });
        holddrawing();
    }

    // The state, made and entered.
    template <class S>
    S* enter()
    {
        auto* state = new S();
        machine->ChangeState(state);
        return state;
    }
    template <class S>
    S* current() const
    {
        return dynamic_cast<S*>(machine->m_pCurrentState);
    }
    static PVProfileManager* profiles() { return PVProfileManager::getsingleton(); }

    // The sprites but those named.
    void loadmenusprites(const std::vector<std::string>& missing = {})
    {
        std::vector<std::string> sprites;
        for (const std::string& sprite : kq_menusprites()) {
            const std::string name = sprite.substr(0, sprite.find(' '));
            bool skip = false;
            for (const std::string& m : missing) skip = skip || m == name;
            if (!skip) sprites.push_back(sprite);
        }
        loadsprites(sprites);
    }

    // One menu frame: the current screen's animators, the state's update, the timers.
    void step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i) {
            if (manager()->m_pCurrentScreen != nullptr) manager()->m_pCurrentScreen->Update();
            machine->Update();
            steptimers();
        }
    }

    // A press of A (or another button) with the pointer at the widget's middle, through the GUI's
    // own event handling.
    void pressat(WGWidget* widget, WGInput::eButtons button = WGInput::BUTTON_A)
    {
        pointat(widget->GetX() + widget->GetWidth() / 2, widget->GetY() + widget->GetHeight() / 2);
        press(button, WGInput::BUTTON_JUST_PRESSED);
        manager()->UpdateGUIInput();
        releaseall();
    }
    // The pointer enters the widget, then moves within it.
    void hoverat(WGWidget* widget)
    {
        for (float dx : {0.0f, 1.0f}) {
            pointat(widget->GetX() + widget->GetWidth() / 2 + dx, widget->GetY() + widget->GetHeight() / 2);
            manager()->UpdateGUIInput();
        }
    }

    // Frames until GUI input comes back, at most two seconds.
    void settle()
    {
        for (int i = 0; i < 100 && manager()->GetIsGUIInputEnabled() == 0; ++i) step();
        ASSERT_NE(manager()->GetIsGUIInputEnabled(), 0);
    }
};
