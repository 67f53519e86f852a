// What the player sees on every screen, in one run of the program on the generated data: the tour
// (kq_tour.h) enters each screen as the game enters it (the menus' screens, the profile wizard, the
// workout's intro, warm-up, block, pause menu, question on leaving, debrief and meal plan, the
// encyclopedia), in every language the game ships: in English with a man's profile and in German
// with a woman's, looking at every button in every look in every drawing, and in the others, with
// the man's, in the drawings their texts need. Every text on a button, plate, tab or panel stands
// out from what lies under it all along its height; nothing drawn in front hides part of a text or
// of a button; a text on a picture keeps to its shape, clear of its rounded ends, and no text runs
// into another; the plates drawn added over the room hide what lies under them; the credits scroll
// under nothing; round art, and every plate with rounded corners, is drawn in the shape it is shown
// in, or in pieces whose corners are; pictures meeting edge to edge show nothing between them; the
// meal plans picture the dishes they list.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/level/kq_base.h"
#include "framework/wg_alloc.h"
#include "framework/wg_minigame.h"
#include "game/PVApplication.h"
#include "game/PVEncyclopedia.h"
#include "game/PVEncyclopediaStateRun.h"
#include "game/PVLinkedBlobs.h"
#include "game/PVMain.h"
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
#include "game/menus/PVMenuLayout.h"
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
constexpr int TOUR_INTROFRAMES = 240, TOUR_WARMUPFRAMES = 300, TOUR_BLOCKFRAMES = 300, TOUR_DEBRIEFFRAMES = 150;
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

// The languages the game ships, by their tables' codes, as the tour names them.
const std::map<std::string, std::string> TOUR_LANGUAGES = {{"en", "English"}, {"ge", "German"}, {"fr", "French"}, {"sp", "Spanish"},
                                                           {"it", "Italian"}, {"du", "Dutch"},  {"pt", "Portuguese"}};
// Looked at in every drawing, the first with the man's profile, the second with the woman's; the
// others in the drawings their texts need, with the man's.
const char* const TOUR_WHOLE[] = {"en", "ge"};

bool tour_whole(const std::string& code) { return code == TOUR_WHOLE[0] || code == TOUR_WHOLE[1]; }

// The profile and the empty slot speak the language: the game does once a screen makes one of them
// current (a language changed under a screen would take its texts away).
void tour_speak(KqTour& tour, const std::string& code, uint8_t profile)
{
    tour.call([code, profile] {
        for (uint8_t slot : {profile, TOUR_EMPTY})
            PVProfileManager::getsingleton()->GetProfile(slot)->SetLanguage(menu_languageofcode(code.c_str()));
    });
    tour.textsonly(!tour_whole(code));
}

// A workout from the room's Validate, in the current language: its intro, the warm-up, the pause
// menu (B) and the question on leaving it, the first block (its HUD), the debrief's three screens
// (A, A) and the meal plan (B); back to the menus.
void tour_workoutscreens(KqTour& tour, const std::string& in)
{
    tour.pressbutton("ValidateButton");
    tour.until(in + " workout intro", [] { return tour_in<PVWorkoutStateIntro>(tour_workout()); }, TOUR_LOADFRAMES);
    tour.wait(TOUR_INTROFRAMES);
    tour.look(in + " workout intro");
    tour.until(in + " workout warm-up", [] { return tour_in<PVWorkoutStateRun>(tour_workout()); }, TOUR_LOADFRAMES);
    tour.wait(TOUR_WARMUPFRAMES);
    tour.look(in + " workout warm-up");
    tour.press("B");
    tour.until(in + " workout pause", [] { return tour_workout() != nullptr && tour_workout()->m_iPause == 1; });
    tour.look(in + " workout pause");
    tour.pressbutton("PauseBackMenu");
    tour.look(in + " workout meal question");
    // The first block, its warm-up cut short in a run begun anew.
    tour.call([] { tour_workout()->ChangeState(new PVWorkoutStateRun()); });
    tour.wait(TOUR_WARMUPFRAMES);
    tour.call([] { dynamic_cast<PVWorkoutStateRun*>(tour_workout()->m_pCurrentState)->ChangeCurrentSequence(1); });
    tour.wait(TOUR_BLOCKFRAMES);
    tour.look(in + " workout block");
    tour.call([] { tour_workout()->ChangeState(new PVWorkoutStateDebrief()); });
    tour.wait(TOUR_DEBRIEFFRAMES);
    tour.look(in + " debrief results");
    for (const char* screen : {" debrief advice", " debrief meal"}) {
        tour.press("A");
        tour.wait(TOUR_DEBRIEFFRAMES);
        tour.look(in + screen);
    }
    tour.press("B");
    tour.until(in + " workout meal plan", [] { return tour_in<PVWorkoutStateShowMealDay>(tour_workout()); });
    tour.look(in + " workout meal plan");
    tour_meal(tour, in + " workout meal plan");
    tour.pressbutton("ValiderButton");
    tour.until(in + " menus after the workout", [] { return tour_in<PVMenuStateBeginChoice>(tour_menu()); }, TOUR_LOADFRAMES);
}

// The encyclopedia from the main menu: a strength exercise, then a cardio one; back to the menus.
void tour_encyclopediascreens(KqTour& tour, const std::string& in)
{
    tour.call([] {
        PVApplication::Running()->m_eMiniGame = MINIGAME_ENCYCLOPEDIA;
        kq_base_setflagquit(g_pMiniGame->m_pBase, 0);
    });
    tour.until(in + " encyclopedia", [] { return tour_in<PVEncyclopediaStateRun>(dynamic_cast<PVEncyclopedia*>(g_pMiniGame)); }, TOUR_LOADFRAMES);
    tour.look(in + " encyclopedia, strength");
    tour.pressbutton("TypeExercise");
    tour.look(in + " encyclopedia, cardio");
    tour.pressbutton("ReturnButton");
    tour.until(in + " menus after the encyclopedia", [] { return tour_in<PVMenuStateBeginChoice>(tour_menu()); }, TOUR_LOADFRAMES);
}

// Every screen in one language, the profile and the empty slot speaking it: the menus, whence a
// workout, the encyclopedia and the wizard.
void tour_language(KqTour& tour, const std::string& code, uint8_t profile)
{
    const std::string in = TOUR_LANGUAGES.at(code);
    tour_speak(tour, code, profile);
    tour_menus(tour, profile, in);
    tour_workoutscreens(tour, in);
    tour_encyclopediascreens(tour, in);
    tour_wizard(tour, in);
}

// The welcome, every screen in the first language with the man's profile and in the second with the
// woman's, then in the others; the power button.
void tour_plan(KqTour& tour)
{
    tour.until("welcome", [] { return tour_in<PVMenuStateWelcome>(tour_menu()); }, TOUR_LOADFRAMES);
    tour.look("welcome");
    tour_language(tour, TOUR_WHOLE[0], TOUR_MAN);
    tour_language(tour, TOUR_WHOLE[1], TOUR_WOMAN);
    for (const char* code : g_sLanguageTableCodes)
        if (!tour_whole(code)) tour_language(tour, code, TOUR_MAN);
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
    EXPECT_FALSE(record().texts.empty());
    // Every language the game ships, to its last screen.
    const std::vector<std::string>& stops = record().stops;
    for (const auto& [code, language] : TOUR_LANGUAGES)
        EXPECT_NE(std::find(stops.begin(), stops.end(), language + " workout question"), stops.end()) << language;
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

// Round art shows whole in the shape it is drawn in; a plate with rounded corners too, or drawn in
// pieces, its corners in their drawn shape and reaching over the art's rounded corners.
TEST_F(GameTourTest, RoundArtIsDrawnInTheShapeItIsShownIn)
{
    const char* const sides[4] = {"left", "top", "right", "bottom"};
    EXPECT_FALSE(record().pictures.empty());
    for (const KqTourPicture& picture : record().pictures) {
        const int* curve = picture.curve;
        const bool rounded = kq_tour_plate(picture.sprite) && std::max(curve[0], curve[2]) > 1 && std::max(curve[1], curve[3]) > 1;
        const bool round = tour_round(picture.sprite);
        if (!round && !rounded) continue;
        const std::string where = picture.stop + ", " + picture.look + ": " + picture.widget + " shows " + picture.sprite;
        EXPECT_FALSE(round && picture.pieces) << where << " in pieces";
        EXPECT_NEAR(picture.shown / picture.drawn, 1.0f, TOUR_ROUNDNESS)
            << where << (picture.pieces ? ", its corners" : "") << " (drawn " << picture.drawn << " wide to 1 high) at " << picture.shown;
        for (int side = 0; side < 4; ++side)
            EXPECT_GE(picture.reach[side], curve[side]) << where << ": its corner pieces do not reach over its rounded corners at its " << sides[side];
    }
}

// A text whose ink lies on a picture keeps the rectangle its ink spans on the shape of the pictures
// there (its button, plate, tab or panel), clear of their edges and rounded ends; and no text runs
// into another.
TEST_F(GameTourTest, EveryTextKeepsToItsPlateAndClearOfTheOthers)
{
    for (const KqTourText& text : record().texts) {
        EXPECT_EQ(text.spilled, 0) << text << ": " << text.spilled << " pixels of its ink's rectangle off the shape of " << text.spilledfrom;
        EXPECT_EQ(text.into, "") << text << " runs into " << text.into;
    }
}

} // namespace
