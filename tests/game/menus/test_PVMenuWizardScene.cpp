// The wizard's screens in the menu's 3D scene: which of the menu's characters each shows, when,
// and that each hides them again when it ends.
#include <string>

#include "engine/level/kq_actor.h"
#include "game/PVCoach.h"
#include "game/PVIDGeterLOL.h"
#include "game/PVMenu.h"
#include "game/PVStateMachine.h"
#include "game/PVTrainee.h"
#include "game/menus/PVMenuStateBeginSession.h"
#include "game/menus/PVMenuStateChooseAvatar.h"
#include "game/menus/PVMenuStateSummaryProfile.h"
#include "tests/game/menus/kq_menuscene.h"
#include "tests/game/menus/kq_menus_fixture.h"

namespace {

// Runs the wizard's screens against a real PVMenu with its coach and trainees, and asks the
// actors' display state which character is visible. The menu has to be loaded and installed before
// the machine enters a screen; leave() changes to an empty state, which ends the current screen
// and so hides what it showed.
class MenuWizardSceneTest : public KqWorkoutTest {
protected:
    PVMenu* menu = nullptr;
    PVStateMachine* machine = nullptr;

    void SetUp() override
    {
        KqWorkoutTest::SetUp();
        // The disc files and the sprite configuration have to exist before the menu is loaded and
        // the sprite set is read at the end of SetUp.
        kq_writemenudisc(disc);
        write("menusprites.cfg", kq_spritesettext(kq_menusprites()));
        use(
            [this] {
                menu = new PVMenu(SOLO);
                menu->Load();
                menu->Install();
                // Hidden, as the menu's start leaves them.
                kq_actor_setdisplayoff(menu->GetCoach()->m_pActor);
                for (int type = 0; type < NB_TRAINEE_TYPES; ++type)
                    kq_actor_setdisplayoff(menu->GetTrainee(static_cast<eTraineeType>(type))->m_pActor);
                machine = new PVStateMachine();
            },
            [this] {
                // The machine goes first, since a state it still holds may reach into the menu's
                // characters. The menu is then uninstalled if its base is still installed, and
                // deleted, before the application does its own clean-up.
                delete machine;
                if (kq_base_isinstalled(menu->m_pBase)) menu->Uninstall();
                delete menu;
                g_pApp->AfterGameUninstall();
                PVIDGeterLOL::deletesingleton();
            });
        ASSERT_NE(WGSpriteSetManager::getsingleton()->LoadSpriteSet("menusprites.cfg", nullptr), nullptr);
    }

    void step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i) machine->Update();
    }
    void leave() { machine->ChangeState(new KqNoScreenState()); }
    PVTrainee* trainee(eTraineeType type) { return menu->GetTrainee(type); }
    static bool shown(WGEntity* entity) { return kq_actor_getdisplaystate(entity->m_pActor) != 0; }
    // The trainees shown, one bit each by type.
    int showntrainees()
    {
        // Type n sets bit n, so visible trainees of types 0 and 2 would give 1 + 4 = 5; comparing
        // with one shifted bit therefore also proves that the others are hidden.
        int bits = 0;
        for (int type = 0; type < NB_TRAINEE_TYPES; ++type)
            if (shown(trainee(static_cast<eTraineeType>(type)))) bits |= 1 << type;
        return bits;
    }
};

// The model of the avatar appears at the third frame after each change, the others stay hidden,
// and the end of the screen hides it.
TEST_F(MenuWizardSceneTest, TheAvatarShowsEachNewModelOnItsThirdFrame)
{
    profile()->SetAvatarSex(SEX_FEMALE);
    profile()->SetAvatarSkin(SKIN_EUROPEAN);
    profile()->SetAvatarKit(1);
    auto* avatar = new PVMenuStateChooseAvatar();
    machine->ChangeState(avatar);
    EXPECT_EQ(avatar->m_pTrainee, trainee(TRAINEE_EUROPEAN_WOMAN));
    EXPECT_EQ(avatar->m_pTrainee->m_iKit, 1);
    step(2);
    EXPECT_EQ(showntrainees(), 0);
    step();
    EXPECT_EQ(showntrainees(), 1 << TRAINEE_EUROPEAN_WOMAN);

    // The callback is called directly with the arguments of an A press, without going through the
    // pointer. The old model must vanish in that very call, before a frame runs, and the count of
    // three frames starts over.
    PVMenuStateChooseAvatar::OnBlackSkinButtonCallBack(avatar->m_pBlackSkinButton, E_EVENT_BUTTON_JUST_PRESSED,
                                                       WGInput::BUTTON_A, avatar);
    EXPECT_EQ(showntrainees(), 0);
    step(2);
    EXPECT_EQ(showntrainees(), 0);
    step();
    EXPECT_EQ(showntrainees(), 1 << TRAINEE_AFRICAN_WOMAN);
    EXPECT_EQ(avatar->m_pTrainee->m_iKit, 1);
    leave();
    EXPECT_EQ(showntrainees(), 0);
}

TEST_F(MenuWizardSceneTest, TheSummaryShowsTheTraineeOfTheAvatarInItsKit)
{
    profile()->SetAvatarSex(SEX_MALE);
    profile()->SetAvatarSkin(SKIN_AFRICAN);
    profile()->SetAvatarKit(3);
    machine->ChangeState(new PVMenuStateSummaryProfile());
    // Sex and skin together pick the man expected here. The summary shows him at once, with no
    // frame run, unlike the avatar screen, which waits until its third.
    EXPECT_EQ(showntrainees(), 1 << TRAINEE_AFRICAN_MAN);
    EXPECT_EQ(trainee(TRAINEE_AFRICAN_MAN)->m_iKit, 3);
    EXPECT_EQ(menu->m_iCamOrientX, -15);
    leave();
    EXPECT_EQ(showntrainees(), 0);
}

TEST_F(MenuWizardSceneTest, TheQuestionsShowTheCoachWhileCurrent)
{
    machine->ChangeState(new PVMenuStateBeginSession());
    EXPECT_TRUE(shown(menu->GetCoach()));
    EXPECT_EQ(menu->m_iCamOrientX, -205);
    leave();
    EXPECT_FALSE(shown(menu->GetCoach()));
}

} // namespace
