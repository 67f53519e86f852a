// What the player sees on every screen, in one run of the program on the generated data: the tour
// (kq_tour.h) enters each screen as the game enters it (the menus' screens, the profile wizard, the
// workout's intro, warm-up, pause menu, question on leaving, debrief and meal plan, the
// encyclopedia), in English with a man's profile and in German with a woman's, and looks at every
// button in every look. Every text on a button, plate, tab or panel stands out from what lies under
// it; nothing drawn in front hides part of a text or of a button; the plates drawn added over the
// room hide what lies under them; pictures meeting edge to edge show nothing between them; the
// credits scroll under nothing; round art is drawn in the shape it is shown in; the meal plans
// picture the dishes they list.
#include <string>

#include <gtest/gtest.h>

#include "engine/level/kq_base.h"
#include "framework/wg_alloc.h"
#include "framework/wg_minigame.h"
#include "game/PVApplication.h"
#include "game/PVEncyclopedia.h"
#include "game/PVEncyclopediaStateRun.h"
#include "game/PVLinkedBlobs.h"
#include "game/PVMealManager.h"
#include "game/PVMenu.h"
#include "game/PVProfileManager.h"
#include "game/PVState.h"
#include "game/PVWorkout.h"
#include "game/PVWorkoutStateDebrief.h"
#include "game/PVWorkoutStateIntro.h"
#include "game/PVWorkoutStateRun.h"
#include "game/menus/PVMealDayView.h"
#include "game/menus/PVMenuStateBeginChoice.h"
#include "game/menus/PVMenuStateBeginSession.h"
#include "game/menus/PVMenuStateChooseAvatar.h"
#include "game/menus/PVMenuStateChooseGoal.h"
#include "game/menus/PVMenuStateChooseUpdateProfile.h"
#include "game/menus/PVMenuStateChooseWorkout.h"
#include "game/menus/PVMenuStateCreateProfil.h"
#include "game/menus/PVMenuStateCredits.h"
#include "game/menus/PVMenuStateHistory.h"
#include "game/menus/PVMenuStateMusicRoom.h"
#include "game/menus/PVMenuStateOptionCamera.h"
#include "game/menus/PVMenuStateOptionChoice.h"
#include "game/menus/PVMenuStateOptionControls.h"
#include "game/menus/PVMenuStateOptionLanguage.h"
#include "game/menus/PVMenuStateProfileManager.h"
#include "game/menus/PVMenuStateProfileManagerData.h"
#include "game/menus/PVMenuStateSetAge.h"
#include "game/menus/PVMenuStateSetIMC.h"
#include "game/menus/PVMenuStateSetName.h"
#include "game/menus/PVMenuStateShowMealDay.h"
#include "game/menus/PVMenuStateSports.h"
#include "game/menus/PVMenuStateSuggestion.h"
#include "game/menus/PVMenuStateSummaryProfile.h"
#include "game/menus/PVMenuStateWelcome.h"
#include "game/menus/PVWorkoutStateShowMealDay.h"
#include "tests/game/program_tour/kq_tour.h"
#include "tests/support/kq_menurun.h"

namespace {

// The least luminance a plate drawn added over the room shows anywhere inside.
constexpr double TOUR_ADDEDLIGHT = 0.7;
// How far a round picture's shown shape may differ from the shape its art is drawn in: a sprite
// shown at two shapes is drawn between them (the male sign: the sex button 13 x 45 units, the
// avatar's mark 8 x 24), within 8% of either.
constexpr float TOUR_ROUNDNESS = 0.08f;
// The credits' scroll, its animator on their screen.
constexpr int TOUR_CREDITSCROLL = 2;
// The slots the tour seeds: a man in kit 3 with the longest name, a woman in kit 5; slot 2 empty.
constexpr uint8_t TOUR_MAN = 0, TOUR_WOMAN = 1, TOUR_EMPTY = 2;
// Frames the workout's intro is given before it is looked at, then the warm-up, then the debrief's
// screens, each having slid in.
constexpr int TOUR_INTROFRAMES = 240, TOUR_WARMUPFRAMES = 300, TOUR_DEBRIEFFRAMES = 150;
constexpr int TOUR_LOADFRAMES = 6000;

KqTourRecord tour_record;

// The meal a meal plan shows: its dishes, the food families of its data, the pictures shown.
struct TourMeal {
    std::string stop;
    int dishes = 0;
    std::vector<std::string> families, pictures;
};
std::vector<TourMeal> tour_meals;

PVMenu* tour_menu() { return dynamic_cast<PVMenu*>(g_pMiniGame); }
PVWorkout* tour_workout() { return dynamic_cast<PVWorkout*>(g_pMiniGame); }

template <class S, class M>
bool tour_in(M* machine)
{
    return machine != nullptr && dynamic_cast<S*>(machine->m_pCurrentState) != nullptr;
}

// A state without a screen, between two menu screens: a screen is displayed by its name, which the
// screen left behind may share. On the engine heap as the game's states, which the run leaves
// behind at its end.
class TourInterlude : public PVState, public WGHeapObject {
public:
    void InitState() override {}
    void UpdateState() override {}
    void EndState() override {}
};

// Enters a menu screen as the game does, once the menus run, and looks at it. A profile made
// current first brings its language, whose texts the screen made next shows.
template <class S>
void tour_menuscreen(KqTour& tour, const std::string& stop, int profile = -1)
{
    tour.until(stop, [] { return tour_menu() != nullptr && tour_menu()->m_pCurrentState != nullptr; });
    tour.call([] { tour_menu()->ChangeState(new TourInterlude()); });
    tour.wait(1);
    tour.call([profile] {
        if (profile >= 0) PVProfileManager::getsingleton()->SetCurrentProfile(static_cast<uint8_t>(profile));
        tour_menu()->ChangeState(new S());
    });
    tour.look(stop);
}

// The meal plan of the current screen, in the menus or after a workout; null on another screen.
PVMealDayView* tour_mealview()
{
    if (auto* menu = tour_menu(); menu != nullptr)
        if (auto* plan = dynamic_cast<PVMenuStateShowMealDay*>(menu->m_pCurrentState)) return &plan->m_oMealDay;
    if (auto* workout = tour_workout(); workout != nullptr)
        if (auto* plan = dynamic_cast<PVWorkoutStateShowMealDay*>(workout->m_pCurrentState)) return &plan->m_oMealDay;
    return nullptr;
}

// The meal plan looked at: the meal it shows, by its data and by its pictures.
void tour_meal(KqTour& tour, const std::string& stop)
{
    tour.call([stop] {
        PVMealDayView* view = tour_mealview();
        if (view == nullptr) {
            tour_record.faults.push_back(stop + ": no meal plan");
            return;
        }
        const PVMeal* meal = view->m_pMealDayCurrent->GetMeal(view->m_eCurrentMealDay);
        TourMeal seen{stop, meal->GetNbDish(), {}, {}};
        for (int k = 0; k < meal->GetNbNutrition(); ++k) seen.families.push_back(PVMealDayView::FamilyKey(meal->GetNutrition(k)));
        for (WGImage* picture : view->m_pImage)
            if (picture->IsVisible() != 0) seen.pictures.push_back(picture->m_pSprite->GetName());
        tour_meals.push_back(seen);
    });
}

// The menus' screens for the profile, in its language (`in` names it), with the options the
// screens offer picked on the way: a row's deletion asked, each meal, each kind of block, a room.
void tour_menus(KqTour& tour, uint8_t profile, const std::string& in)
{
    tour_menuscreen<PVMenuStateBeginChoice>(tour, in + " main menu", profile);
    tour_menuscreen<PVMenuStateOptionChoice>(tour, in + " options");
    tour_menuscreen<PVMenuStateOptionLanguage>(tour, in + " languages");
    tour_menuscreen<PVMenuStateOptionControls>(tour, in + " controls");
    tour_menuscreen<PVMenuStateOptionCamera>(tour, in + " camera");
    tour_menuscreen<PVMenuStateCredits>(tour, in + " credits");
    tour.scrollcourse(in + " credits", TOUR_CREDITSCROLL);
    tour_menuscreen<PVMenuStateCreateProfil>(tour, in + " profile slots");
    tour.pressbutton("DeleteProfileButton2");
    tour.look(in + " profile slots, deleting");
    tour_menuscreen<PVMenuStateProfileManager>(tour, in + " profile manager");
    tour.pressbutton("DeleteButton");
    tour.look(in + " profile manager, deleting");
    tour_menuscreen<PVMenuStateProfileManagerData>(tour, in + " profile data");
    tour_menuscreen<PVMenuStateHistory>(tour, in + " history");
    tour_menuscreen<PVMenuStateShowMealDay>(tour, in + " meal plan, breakfast");
    tour_meal(tour, in + " meal plan, breakfast");
    tour.pressbutton("LunchMealButton");
    tour.look(in + " meal plan, lunch");
    tour_meal(tour, in + " meal plan, lunch");
    tour.pressbutton("DinnerMealButton");
    tour.look(in + " meal plan, dinner");
    tour_meal(tour, in + " meal plan, dinner");
    tour_menuscreen<PVMenuStateChooseUpdateProfile>(tour, in + " update question");
    tour_menuscreen<PVMenuStateSummaryProfile>(tour, in + " summary");
    tour_menuscreen<PVMenuStateChooseWorkout>(tour, in + " workout form");
    tour.pressbutton("TypeExercise2");
    tour.look(in + " workout form, cardio");
    for (const char* choice : {"TypeExercise1", "LevelExercise1", "MuscleGroup1"}) tour.pressbutton(choice);
    tour.look(in + " workout form, strength");
    tour.pressbutton("ValidateButton");
    tour.look(in + " planner");
    tour_menuscreen<PVMenuStateMusicRoom>(tour, in + " room and music");
    tour.pressbutton("Room3Button");
    tour.look(in + " room and music, golf");
}

// The profile wizard on the empty slot, in its language.
void tour_wizard(KqTour& tour, const std::string& in)
{
    tour_menuscreen<PVMenuStateSetName>(tour, in + " name entry", TOUR_EMPTY);
    tour_menuscreen<PVMenuStateSetAge>(tour, in + " sex and age");
    tour_menuscreen<PVMenuStateSetIMC>(tour, in + " weight and height");
    tour_menuscreen<PVMenuStateChooseAvatar>(tour, in + " avatar");
    tour_menuscreen<PVMenuStateSports>(tour, in + " sports habit");
    tour_menuscreen<PVMenuStateSuggestion>(tour, in + " goal suggestion");
    tour_menuscreen<PVMenuStateChooseGoal>(tour, in + " goal choice");
    tour_menuscreen<PVMenuStateBeginSession>(tour, in + " workout question");
}

// A workout from the room's Validate: its intro, the warm-up, the pause menu (B) and the question
// on leaving it, the debrief's three screens (A, A) and the meal plan (B); back to the menus.
void tour_workoutscreens(KqTour& tour)
{
    tour.pressbutton("ValidateButton");
    tour.until("workout intro", [] { return tour_in<PVWorkoutStateIntro>(tour_workout()); }, TOUR_LOADFRAMES);
    tour.wait(TOUR_INTROFRAMES);
    tour.look("workout intro");
    tour.until("workout warm-up", [] { return tour_in<PVWorkoutStateRun>(tour_workout()); }, TOUR_LOADFRAMES);
    tour.wait(TOUR_WARMUPFRAMES);
    tour.look("workout warm-up");
    tour.press("B");
    tour.until("workout pause", [] { return tour_workout() != nullptr && tour_workout()->m_iPause == 1; });
    tour.look("workout pause");
    tour.pressbutton("PauseBackMenu");
    tour.look("workout meal question");
    tour.call([] { tour_workout()->ChangeState(new PVWorkoutStateDebrief()); });
    tour.wait(TOUR_DEBRIEFFRAMES);
    tour.look("debrief results");
    for (const char* screen : {"debrief advice", "debrief meal"}) {
        tour.press("A");
        tour.wait(TOUR_DEBRIEFFRAMES);
        tour.look(screen);
    }
    tour.press("B");
    tour.until("workout meal plan", [] { return tour_in<PVWorkoutStateShowMealDay>(tour_workout()); });
    tour.look("workout meal plan");
    tour_meal(tour, "workout meal plan");
    tour.pressbutton("ValiderButton");
    tour.until("the menus after the workout", [] { return tour_in<PVMenuStateBeginChoice>(tour_menu()); }, TOUR_LOADFRAMES);
}

// The encyclopedia from the main menu: a strength exercise, then a cardio one; back to the menus.
void tour_encyclopediascreens(KqTour& tour)
{
    tour.call([] {
        PVApplication::Running()->m_eMiniGame = MINIGAME_ENCYCLOPEDIA;
        kq_base_setflagquit(g_pMiniGame->m_pBase, 0);
    });
    tour.until("encyclopedia", [] { return tour_in<PVEncyclopediaStateRun>(dynamic_cast<PVEncyclopedia*>(g_pMiniGame)); }, TOUR_LOADFRAMES);
    tour.look("encyclopedia, strength");
    tour.pressbutton("TypeExercise");
    tour.look("encyclopedia, cardio");
    tour.pressbutton("ReturnButton");
    tour.until("the menus after the encyclopedia", [] { return tour_in<PVMenuStateBeginChoice>(tour_menu()); }, TOUR_LOADFRAMES);
}

// The welcome, the man's menus and workout in English, the woman's menus, the encyclopedia and
// the wizard in German, then the power button.
void tour_plan(KqTour& tour)
{
    tour.until("welcome", [] { return tour_in<PVMenuStateWelcome>(tour_menu()); }, TOUR_LOADFRAMES);
    tour.look("welcome");
    tour_menus(tour, TOUR_MAN, "English");
    tour_workoutscreens(tour);
    tour_menus(tour, TOUR_WOMAN, "German");
    tour_encyclopediascreens(tour);
    tour_wizard(tour, "German");
    tour.call([&tour] { tour.end(); });
}

// A used slot with its player's name, sex (and the avatar's), kit, language and goal, and three
// days of history.
struct TourPlayer {
    const char16_t* name;
    eSex sex;
    uint8_t kit;
    WGApp::eLanguage language;
    eGoalType goal;
};

void tour_seedplayer(PVProfile& profile, const TourPlayer& player)
{
    profile.SetIsUsed(1);
    profile.SetName(player.name);
    profile.SetSex(player.sex);
    profile.SetAvatarSex(player.sex);
    profile.SetAvatarKit(player.kit);
    profile.SetLanguage(player.language);
    profile.SetGoalType(player.goal);
    for (uint32_t day = 0; day < 3; ++day) profile.AddHistoryElement({MUSCLE_GROUP_SHOULDERS, EXERCISE_TYPE_RENFO, 420, 20260101 + day});
}

void tour_seed(PVProfile* profiles[PVPROFILE_SLOTS])
{
    tour_seedplayer(*profiles[TOUR_MAN], {u"WWWWWWWWW", SEX_MALE, 3, WGApp::ENGLISH, GOAL_DEVELOP_MUSCLES});
    tour_seedplayer(*profiles[TOUR_WOMAN], {u"Greta", SEX_FEMALE, 5, WGApp::GERMAN, GOAL_LOOSE_WEIGHT});
    profiles[TOUR_EMPTY]->SetLanguage(WGApp::GERMAN);
}

// The round art: the recipes drawn as discs.
bool tour_round(const std::string& sprite)
{
    const datagen_trecipe* recipe = kq_tour_recipe(sprite);
    return recipe != nullptr && recipe->kind == "circle";
}

class GameTourTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static KqTour tour(tour_record);
        tour_plan(tour);
        const KqMenuWatch watch = [](uint32_t) { tour.frame(); };
        kq_menurun(pv_linkeddata(), KQ_DATA_OUT, {}, {}, tour_seed, {}, {}, watch);
        if (!tour.ended()) tour_record.faults.push_back("the tour did not end");
    }

    static const KqTourRecord& record() { return tour_record; }
};

TEST_F(GameTourTest, TheTourSeesEveryScreen)
{
    for (const std::string& fault : record().faults) ADD_FAILURE() << fault;
    EXPECT_FALSE(record().stops.empty());
    EXPECT_FALSE(record().texts.empty());
}

TEST_F(GameTourTest, EveryTextOnAPlateStandsOutInEveryLook)
{
    int checked = 0;
    for (const KqTourText& text : record().texts) {
        if (!text.plate) continue;
        ++checked;
        EXPECT_GE(text.contrast, KQ_TOUR_CONTRAST) << text;
    }
    EXPECT_GT(checked, 0);
}

TEST_F(GameTourTest, NothingDrawnInFrontHidesPartOfAText)
{
    for (const KqTourText& text : record().texts)
        EXPECT_EQ(text.hidden, 0) << text << ": " << text.hidden << " of " << text.ink << " ink pixels hidden by " << text.front;
}

TEST_F(GameTourTest, NothingDrawnInFrontHidesPartOfAButton)
{
    for (const KqTourCovered& covered : record().covered)
        ADD_FAILURE() << covered.stop << ", " << covered.look << ": " << covered.button << ", " << covered.hidden << " of " << covered.body
                      << " pixels hidden by " << covered.front;
}

// A plate added to what lies under it shows light over the whole of its shape, its rounded ends and
// rims included, the darkest of the room (a character's shadow) under it: nothing shows through.
TEST_F(GameTourTest, PlatesAddedOverTheRoomHideWhatLiesUnderThem)
{
    EXPECT_FALSE(record().added.empty());
    for (const KqTourAdded& added : record().added) {
        EXPECT_GE(added.darkest, TOUR_ADDEDLIGHT) << added.stop << ": " << added.widget << " (" << added.sprite << ")";
        EXPECT_GE(added.overblack, TOUR_ADDEDLIGHT) << added.stop << ": " << added.widget << " (" << added.sprite << ") over a shadow";
    }
}

// Pictures that meet in GUI units meet in pixels: the art of each runs opaque to the edge they
// share, so that no row of what lies under them shows between (the hint plates' two bars).
TEST_F(GameTourTest, PicturesMeetingEdgeToEdgeShowNothingBetweenThem)
{
    EXPECT_FALSE(record().seams.empty());
    for (const KqTourSeam& seam : record().seams)
        EXPECT_EQ(seam.open, 0) << seam.stop << ": " << seam.first << " and " << seam.second << ", " << seam.open << " of " << seam.places
                                << " places along their edge open";
}

TEST_F(GameTourTest, TheCreditsScrollUnderNothingInFrontOfThem)
{
    EXPECT_GT(record().scrolled, 0);
    for (const KqTourCrossing& crossing : record().crossings)
        ADD_FAILURE() << crossing.stop << ": \"" << crossing.scrolling << "\" scrolls under " << crossing.widget;
}

// Each meal plan pictures the food family of each dish it lists, one picture a dish, and no other.
TEST_F(GameTourTest, TheMealPlansPictureTheDishesTheyList)
{
    EXPECT_FALSE(tour_meals.empty());
    for (const TourMeal& meal : tour_meals) {
        EXPECT_EQ(meal.pictures, meal.families) << meal.stop;
        EXPECT_EQ(static_cast<int>(meal.pictures.size()), meal.dishes) << meal.stop << ": " << ::testing::PrintToString(meal.pictures);
    }
}

TEST_F(GameTourTest, RoundArtIsDrawnInTheShapeItIsShownIn)
{
    for (const KqTourPicture& picture : record().pictures) {
        if (!tour_round(picture.sprite)) continue;
        EXPECT_NEAR(picture.shown / picture.drawn, 1.0f, TOUR_ROUNDNESS)
            << picture.stop << ": " << picture.widget << " shows " << picture.sprite << " (drawn " << picture.drawn << " wide to 1 high) at "
            << picture.shown;
    }
}

} // namespace
