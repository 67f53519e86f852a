/*
 * Checks the encyclopedia screen through its real widgets. The fixture writes a disc with six
 * exercises, then builds, loads and installs the game object; start() enters the screen and
 * fetches its run state. Tests then call widget callbacks directly, passing that state as the last
 * argument, and read back string ids, widget flags, colours and the coach's current animation. A
 * test that touches a widget calls start() first, because the run pointer is null until then.
 */
#include "game/PVEncyclopedia.h"

#include <string>

#include "engine/level/kq_actor.h"
#include "engine/scene/kq_light.h"
#include "game/PVCoach.h"
#include "game/PVEncyclopediaStateRun.h"
#include "game/PVException.h"
#include "game/PVIDGeterLOL.h"
#include "game/PVPalette.h"
#include "game/PVWeight.h"
#include "tests/game/kq_encyclopedia_fixture.h"
#include "tests/game/kq_workoutstate_fixture.h"

namespace {

using EncRun = PVEncyclopediaStateRun;

// Three shoulder exercises (the second with a two-page description and no cycle on the disc), two
// cardio ones and one for the arms; none for the obliques.
const std::vector<KqExerciseRow> ENC_ROWS = {{"RENFO_DEV_Epaule", EXERCISE_TYPE_RENFO, MUSCLE_GROUP_SHOULDERS, 1},
                                             {"ShoulderTwo", EXERCISE_TYPE_RENFO, MUSCLE_GROUP_SHOULDERS, 2},
                                             {"ShoulderThree", EXERCISE_TYPE_RENFO, MUSCLE_GROUP_SHOULDERS, 3},
                                             {"CardioOne", EXERCISE_TYPE_CARDIO, MUSCLE_GROUP_NONE, 4},
                                             {"CardioTwo", EXERCISE_TYPE_CARDIO, MUSCLE_GROUP_NONE, 5},
                                             {"ArmsOne", EXERCISE_TYPE_RENFO, MUSCLE_GROUP_ARMS, 6}};

class EncyclopediaTest : public KqWorkoutStateTest {
protected:
    PVEncyclopedia* encyclopedia = nullptr;
    EncRun* run = nullptr;

    void SetUp() override
    {
        KqWorkoutStateTest::SetUp();
        kq_writeencyclopediadisc(disc, "config/W");
        // Keys carry a position counted from zero while string ids count from one, so Desc1 gives
        // two description parts to ShoulderTwo, seen later as DESCEXO2_1 and DESCEXO2_2.
        write(KQ_EXERCISEFILE, kq_exercisetext(ENC_ROWS, {{"Desc1", "2"}}));
        use([this] {
                encyclopedia = new PVEncyclopedia(SOLO);
                encyclopedia->Load();
                encyclopedia->Install();
                loadscreensprites(KQ_ENCYCLOPEDIA_SPRITES);
            },
            [this] {
                // Uninstall is skipped when the base is already out, and it has to precede the
                // delete because it works on the object.
                if (kq_base_isinstalled(encyclopedia->m_pBase)) encyclopedia->Uninstall();
                delete encyclopedia;
                g_pApp->AfterGameUninstall();
                PVIDGeterLOL::deletesingleton();
            });
    }

    void start()
    {
        encyclopedia->Start();
        // The cast doubles as a check that Start() entered the run state and not another one.
        run = dynamic_cast<EncRun*>(encyclopedia->m_pCurrentState);
        ASSERT_NE(run, nullptr);
    }

    // An A press on the widget, as the screen hands it to its callback.
    void pressA(WGButton* widget)
    {
        ASSERT_EQ(widget->m_oCallBack(widget, E_EVENT_BUTTON_JUST_PRESSED, WGInput::BUTTON_A, run), 1);
    }
    void hover(WGButton* widget, WGEventType event)
    {
        ASSERT_EQ(widget->m_oCallBack(widget, event, WGInput::BUTTON_A, run), 1);
    }

    std::string shown() const { return run->m_pExerciseName->m_sID; }
    std::string description() const { return run->m_pDescriptionText->m_sID; }
    static std::string current(WGEntity* entity) { return KqWorkoutStateTest::current(entity); }
    // Packs two flags into one number, visibility in the tens and enabling in the units: 11 is
    // shown and enabled, 1 is hidden but enabled, 0 is neither.
    static int shownstate(WGWidget* widget) { return widget->IsVisible() * 10 + widget->m_iIsEnabled; }
};

TEST_F(EncyclopediaTest, InstallHangsTheDumbbellsInTheCoachsHandsUnderTheLight)
{
    // Takes the last message in the loading screen's list, at index count minus one, so the check
    // holds only while nothing is appended after the encyclopedia's own text.
    const WGLoadingScreen::Message2d* text =
        *WGLoadingScreen::getsingleton()->m_pMessages2D->getcell(WGLoadingScreen::getsingleton()->m_pMessages2D->getnbcell() - 1);
    EXPECT_EQ(text->fX, -439.0f) << "\"GUI_LOAD\" lies off screen, as placed";
    EXPECT_EQ(text->fY, 371.0f);
    PVCoach* coach = encyclopedia->GetCoach();
    ASSERT_NE(coach->m_pActor, nullptr);
    EXPECT_EQ(coach->m_fOptimizeAnimFactor, 4.0f);
    EXPECT_EQ(coach->AnimExists(PVEncyclopedia::STANDING_ANIMATION), 1);
    EXPECT_EQ(encyclopedia->m_pLeftWeight->m_pActor->link, coach->m_pActor);
    EXPECT_EQ(encyclopedia->m_pRightWeight->m_pActor->link, coach->m_pActor);
    kq_tlight* light = kq_base_getnamedlight(encyclopedia->m_pBase, "MenuLight");
    ASSERT_NE(light, nullptr);
    float x, y, z;
    int r, g, b;
    kq_light_getfirstpos(light, &x, &y, &z);
    kq_light_getcolor(light, &r, &g, &b);
    // Whole vectors are compared exactly, without tolerance, so the light has to be placed with
    // these same float values.
    EXPECT_EQ(std::vector<float>({x, y, z}), std::vector<float>({-585.9f, -771.3f, -1668.4f}));
    EXPECT_EQ(std::vector<int>({r, g, b}), std::vector<int>({230, 200, 180}));
    EXPECT_EQ(kq_light_isactor(light), 1);
    EXPECT_EQ(kq_light_getradius(light), 100000.0f);
}

TEST_F(EncyclopediaTest, TheScreenOpensOnTheFirstShoulderExerciseWithTheCoachPerformingIt)
{
    start();
    EXPECT_EQ(shown(), "NAMEEXO1");
    EXPECT_EQ(run->m_eCurrentCategory, ENC_MUSCLE_GROUP_SHOULDERS);
    PVCoach* coach = encyclopedia->GetCoach();
    EXPECT_EQ(kq_actor_getdisplaystate(coach->m_pActor), 1);
    EXPECT_EQ(current(coach), "RENFO_DEV_Epaule");
    EXPECT_EQ(encyclopedia->m_iCamOrientY, 3955);
    // Entering another state makes the run state leave, which is what takes the coach's display
    // state from 1 back to 0.
    encyclopedia->ChangeState(new KqHandedOverState());
    EXPECT_EQ(kq_actor_getdisplaystate(coach->m_pActor), 0) << "the coach leaves with the screen";
}

TEST_F(EncyclopediaTest, TheArrowsWrapAroundTheCategory)
{
    start();
    struct Step {
        int arrow; // 0 previous, 1 next
        const char* name;
    };
    // From exercise 1, previous wraps to 3 and next wraps back to 1; two more steps reach 3 and
    // the following one wraps again.
    for (const Step& step : {Step{0, "NAMEEXO3"}, Step{1, "NAMEEXO1"}, Step{1, "NAMEEXO2"}, Step{1, "NAMEEXO3"},
                             Step{1, "NAMEEXO1"}, Step{0, "NAMEEXO3"}}) {
        pressA(run->m_pExerciseButton[step.arrow]);
        EXPECT_EQ(shown(), step.name) << step.arrow;
    }
}

TEST_F(EncyclopediaTest, CardioGreysTheMuscleButtonAndEachListKeepsItsCursor)
{
    start();
    // Moving the shoulder cursor to the second exercise first lets the later return tell a kept
    // cursor from one reset to the start.
    pressA(run->m_pExerciseButton[1]);
    pressA(run->m_pTypeButtonWithText);
    EXPECT_EQ(run->m_eCurrentCategory, ENC_CARDIO);
    EXPECT_EQ(shown(), "NAMEEXO4");
    EXPECT_EQ(run->m_pMuscleButtonWithText->m_iIsEnabled, 0);
    EXPECT_EQ(run->m_pMuscleButtonWithText->GetLabelWidget()->GetColor().m_iRed, 127);
    EXPECT_EQ(std::string(run->m_pTypeButtonWithText->GetID()), "TYPEEXERCISE2");
    pressA(run->m_pExerciseButton[1]);
    EXPECT_EQ(shown(), "NAMEEXO5");

    pressA(run->m_pTypeButtonWithText);
    EXPECT_EQ(shown(), "NAMEEXO2") << "the shoulder list where it was left";
    EXPECT_EQ(run->m_pMuscleButtonWithText->m_iIsEnabled, 1);
    EXPECT_EQ(run->m_pMuscleButtonWithText->GetLabelWidget()->GetColor().m_iRed, 255);
    pressA(run->m_pTypeButtonWithText);
    EXPECT_EQ(shown(), "NAMEEXO5") << "the cardio list where it was left";
}

TEST_F(EncyclopediaTest, TheMuscleButtonCyclesTheGroupsAndAnEmptyGroupThrows)
{
    start();
    pressA(run->m_pMuscleButtonWithText);
    EXPECT_EQ(run->m_eCurrentCategory, ENC_MUSCLE_GROUP_ARMS);
    EXPECT_EQ(shown(), "NAMEEXO6");
    EXPECT_EQ(std::string(run->m_pMuscleButtonWithText->GetID()),
              PVIDGeterLOL::getsingleton()->GetIDFromEnumMuscleGroup(MUSCLE_GROUP_ARMS));
    // The next group has no rows in the catalogue. The category moves on before the lookup fails,
    // which is why it already names the empty group after the throw.
    EXPECT_THROW(pressA(run->m_pMuscleButtonWithText), PVException);
    EXPECT_EQ(run->m_eCurrentCategory, ENC_MUSCLE_GROUP_OBLIQUE) << "category 4, not 2";
    // The failed lookup left no request behind.
    EXPECT_NE(PVExerciseManager::getsingleton()->CreateRequest("Encyclopedia"), nullptr);
    // CreateRequest throws on a name that is still live, so its success above shows the failed
    // lookup released "Encyclopedia"; the probe itself is released here.
    PVExerciseManager::getsingleton()->DestroyRequest("Encyclopedia");
}

TEST_F(EncyclopediaTest, ATwoPartDescriptionHasPageArrowsAndStartsOnItsFirstPage)
{
    start();
    // page1 and page2 are shownstate() codes, label is plain visibility, and only the first
    // character of the page number is compared.
    const auto expectpage = [this](const char* text, int page1, int page2, int label, const char* number) {
        EXPECT_EQ(description(), text);
        EXPECT_EQ(shownstate(run->m_pButtonPage1), page1) << text;
        EXPECT_EQ(shownstate(run->m_pButtonPage2), page2) << text;
        EXPECT_EQ(run->m_pPageLabel->IsVisible(), label) << text;
        EXPECT_EQ(run->m_pPageLabel->GetText()[0], number[0]) << text;
    };
    expectpage("DESCEXO1", 1, 1, 0, "1"); // hidden, still enabled
    pressA(run->m_pExerciseButton[1]);
    expectpage("DESCEXO2_1", 0, 11, 1, "1");
    pressA(run->m_pButtonPage2);
    expectpage("DESCEXO2_2", 11, 0, 1, "2");
    pressA(run->m_pButtonPage1);
    expectpage("DESCEXO2_1", 0, 11, 1, "1");
    // Leaving the exercise from its second page shows two things: a one-page description hides the
    // arrows without changing their enabled flags, and coming back starts at page one again.
    pressA(run->m_pButtonPage2);
    pressA(run->m_pExerciseButton[1]);
    expectpage("DESCEXO3", 1, 0, 0, "1"); // both hidden, as they were enabled
    pressA(run->m_pExerciseButton[0]);
    expectpage("DESCEXO2_1", 0, 11, 1, "1");
}

TEST_F(EncyclopediaTest, TheNameButtonAdvancesWithoutScaling)
{
    start();
    WGButton* name = run->m_pExerciseTextButton;
    WGButton* next = run->m_pExerciseButton[1];
    hover(name, E_EVENT_MOUSE_MOVED);
    EXPECT_EQ(run->m_pExerciseName->GetColor().m_iGreen, s_MenuFontColorGreen.m_iGreen);
    EXPECT_EQ(name->m_eState, E_FOCUSED);
    // The name button takes focus and colour from the pointer but no scale effect, unlike the
    // arrow tested below.
    EXPECT_EQ(name->m_iScaleEffect, 0);
    hover(name, E_EVENT_MOUSE_EXITED);
    EXPECT_EQ(run->m_pExerciseName->GetColor().m_iGreen, s_MenuFontColorBlue.m_iGreen);
    pressA(name);
    EXPECT_EQ(shown(), "NAMEEXO2");

    hover(next, E_EVENT_MOUSE_MOVED);
    EXPECT_EQ(next->m_iScaleEffect, 1);
    EXPECT_EQ(next->m_vScaledSize.x, 16.0f);
    EXPECT_EQ(next->m_vScaledSize.y, 13.0f);
    hover(next, E_EVENT_MOUSE_EXITED);
    EXPECT_FLOAT_EQ(next->m_vScaledSize.x, 13.3f);
}

TEST_F(EncyclopediaTest, AnExerciseWithoutItsCycleShowsWithTheCoachStanding)
{
    start();
    PVCoach* coach = encyclopedia->GetCoach();
    pressA(run->m_pExerciseButton[1]);
    EXPECT_EQ(shown(), "NAMEEXO2");
    EXPECT_EQ(description(), "DESCEXO2_1");
    EXPECT_EQ(current(coach), PVEncyclopedia::STANDING_ANIMATION);
    EXPECT_EQ(coach->AnimExists("RENFO_DEV_Epaule"), 0) << "the previous cycle is dropped";
    // Stepping back has to load the first cycle again, because it was dropped on the way out.
    pressA(run->m_pExerciseButton[0]);
    EXPECT_EQ(current(coach), "RENFO_DEV_Epaule");
}

TEST_F(EncyclopediaTest, TheReturnButtonAsksTheLevelToQuit)
{
    start();
    pressA(run->m_pReturnButton);
    // The request shows as a bit in the base's flags, so it is masked out before the test, and the
    // quit code with it is 0.
    EXPECT_NE(encyclopedia->m_pBase->flag & KQ_BASE_QUIT, 0u);
    EXPECT_EQ(encyclopedia->m_pBase->quitcode, 0);
}

} // namespace
