/*
 * Shows four sliding buttons around a circle emblem, together with the coach and the current
 * profile's trainee, and turns a press into the next step. InitState creates the screen, starts
 * the slide and, if a menu is running, sets up the two entities; EndState hides them again. The
 * button callbacks get the state back from their user data and go through Pressed, which swaps the
 * emblem on hover. Three of them hand a new state to the state machine, while the encyclopedia one
 * selects another mini game and makes the quit call on the running one.
 */
#include "game/menus/PVMenuStateBeginChoice.h"

#include "engine/level/kq_actor.h"
#include "engine/level/kq_base.h"
#include "framework/wg_minigame.h"
#include "game/PVApplication.h"
#include "game/PVCoach.h"
#include "game/PVMenu.h"
#include "game/PVProfileManager.h"
#include "game/PVTrainee.h"
#include "game/menus/PVMenuLayout.h"
#include "game/menus/PVMenuStateChooseWorkout.h"
#include "game/menus/PVMenuStateCreateProfil.h"
#include "game/menus/PVMenuStateProfileManager.h"
#include "game/menus/PVMenuStateOptionChoice.h"

namespace {

constexpr const char* CHOICE_FILE = "PVMenuStateBeginChoice.h";
constexpr const char* CHOICE_COACH_ANIMATION = "Female_STAND_WELCOME";
constexpr float CHOICE_OPTIMIZE_ANIM_FACTOR = 4.0f;
constexpr int CHOICE_TRAINEE_ANGLE = 1024;

// A quarter button: its place at creation and the path it slides in along.
struct tchoicebutton {
    eMenuButtonLook look;
    // Supplies the name, layer and first corner. The sizes are 0 in all four rows, so
    // menu_buttondesc takes the look's 85.6 by 22.5.
    tmenuplace place;
    kq_vector2d from, to;
    const char* textId;
    const char* words;
};
// The left buttons start their slide at x -85.6, minus their width, so their right edge is at 0;
// the right ones start at 256. In each row the path's y is 100 more than the y of the place, and
// it is the path that InitState slides along.
const tchoicebutton CHOICE_WORKOUT = {MENU_LOOK_QUARTER_TL,     {"WorkoutButton", 19.6f, 64.1f, 0, 0, 0},
                                      {-85.6f, 164.1f},         {19.6f, 164.1f},
                                      "GAME1",                  "demo button"};
const tchoicebutton CHOICE_PROFILE = {MENU_LOOK_QUARTER_BL, {"ProfileButton", 19.6f, 103, 0, 0, 0}, {-85.6f, 203},
                                      {19.6f, 203},         "GAME2",                                "profile button"};
const tchoicebutton CHOICE_OPTION = {MENU_LOOK_QUARTER_TR,     {"OptionButton", 151.8f, 64.1f, 0, 0, 0},
                                     {256, 164.1f},            {151.8f, 164.1f},
                                     "GAME3",                  "demo button"};
const tchoicebutton CHOICE_ENCYCLOPEDIA = {MENU_LOOK_QUARTER_BR,
                                           {"EncyclopediaButton", 151.8f, 103, 0, 0, 0},
                                           {256, 203},
                                           {151.8f, 203},
                                           "GAME4",
                                           "profile button"};

// The emblem highlight of each hovered button, in eEmblem order.
struct tchoiceemblem {
    const char* sprite;
    float x, y, width, height;
};
// Indexed by eEmblem without a check, so a new emblem needs its row at the matching position.
const tchoiceemblem CHOICE_EMBLEMS[4] = {{"CircleWorkout", 116, 166.4f, 23.2f, 54.2f},
                                         {"CircleProfile", 107.6f, 172, 42.8f, 45.2f},
                                         {"CircleOption", 112.4f, 170.4f, 31.6f, 49.4f},
                                         {"CircleEncyclopedia", 108.4f, 168.8f, 34.2f, 49.4f}};

const tmenuplace CHOICE_CIRCLE = {"CircleBackground", 94.4f, 154, 2, 68.8f, 82.5f};
// Same sprite and numbers as the first row of CHOICE_EMBLEMS, so the screen opens with the workout
// emblem. Layer 1 puts it in front of the circle on layer 2.
const tmenuplace CHOICE_HIGHLIGHT = {"CircleWorkout", 116, 166.4f, 1, 23.2f, 54.2f};
const tmenuplace CHOICE_LOGO = {"Logo", 76, 14, 0, 103.6f, 122.6f};

// The callbacks receive the state itself, not its screen part.
WGButton* choice_addbutton(PVMenuStateBeginChoice* state, const tchoicebutton& button, WGWidgetCallBack callback)
{
    WGButtonDesc desc = menu_buttondesc(button.look, button.place, button.textId);
    return menu_addbutton(state, &desc, callback, state, button.words, CHOICE_FILE, __LINE__);
}

void choice_slide(WGWidgetAnimator* animator, WGButton* button, const tchoicebutton& row)
{
    animator->InsertWidget(button, ANIM_TRANSLATE, row.from, row.to, 1, 1);
}

// A static_cast from void* makes no address adjustment, so the user data must have been stored as
// a PVMenuStateBeginChoice*. The class converts both to a screen and to a PVState, and a pointer
// to one of those bases could hold a different address.
PVMenuStateBeginChoice* choice_state(void* state) { return static_cast<PVMenuStateBeginChoice*>(state); }

} // namespace

void PVMenuStateBeginChoice::CreateButtons()
{
    // The player label and both backgrounds must exist before this runs, as they are used without
    // a check.
    m_pCurrentPlayerLabel->MoveTo(98.6f, 142.0f);
    m_pCurrentPlayerBackground2->SetVisible(0);
    const bool defaultPlayer = PVProfileManager::getsingleton()->GetIdCurrentProfile() == MENU_DEFAULT_PROFILE;
    // The first background shows only while a chosen profile is current and is hidden for the
    // default player, id 3. The second is hidden in both cases.
    m_pCurrentPlayerBackground1->SetVisible(defaultPlayer ? 0 : 1);
    m_pWorkoutButton = choice_addbutton(this, CHOICE_WORKOUT, OnWorkoutButtonCallBack);
    m_pProfileButton = choice_addbutton(this, CHOICE_PROFILE, OnProfileButtonCallBack);
    m_pOptionButton = choice_addbutton(this, CHOICE_OPTION, OnOptionButtonCallBack);
    m_pEncyclopediaButton = choice_addbutton(this, CHOICE_ENCYCLOPEDIA, OnEncyclopediaButtonCallBack);
}

void PVMenuStateBeginChoice::CreateLogos()
{
    WGImageDesc circle = menu_imagedesc(CHOICE_CIRCLE, "CircleBackground");
    m_pCircleBackground = menu_addwidget<WGImage>(this, &circle, "top button background image", CHOICE_FILE, __LINE__);
    m_pCircleBackground->SetEnabled(0);
    WGImageDesc highlight = menu_imagedesc(CHOICE_HIGHLIGHT, "CircleWorkout");
    // Highlight uses this image without a null check, so it must be made before a button can
    // receive a hover.
    m_pCircleHighlight =
        menu_addwidget<WGImage>(this, &highlight, "top button background image", CHOICE_FILE, __LINE__);
    WGImageDesc logo = menu_imagedesc(CHOICE_LOGO, "QTV_Logo");
    m_pLogo = menu_addwidget<WGImage>(this, &logo, "bot button background image", CHOICE_FILE, __LINE__);
}

void PVMenuStateBeginChoice::InitState()
{
    PVMenuScreenDesc desc;
    desc.sName.copy("MenuBeginChoiceScreen");
    desc.bDefaultBackground = 1;
    // Has to come first: the pointers inserted into the slide below are filled by CreateButtons
    // and CreateLogos, which must have run by then.
    Create(&desc);
    // One animator drives the two fades and the four slides, so they start together and, at 0.002
    // of the path per millisecond, end after 500 ms.
    WGWidgetAnimator* slide = menu_addanimator(this, MENU_SLIDE_SPEED);
    slide->InsertWidget(m_pCircleBackground, ANIM_FADE, 0, 255);
    slide->InsertWidget(m_pCircleHighlight, ANIM_FADE, 0, 255);
    choice_slide(slide, m_pWorkoutButton, CHOICE_WORKOUT);
    choice_slide(slide, m_pProfileButton, CHOICE_PROFILE);
    choice_slide(slide, m_pOptionButton, CHOICE_OPTION);
    choice_slide(slide, m_pEncyclopediaButton, CHOICE_ENCYCLOPEDIA);
    slide->Start();
    menu_setcamera(kq_vector3d(64.23632f, -179.98723f, -247.84866f), -190, 4630, 0);
    PVMenu* menu = menu_running();
    // Without a menu the screen is already complete at this point; just the coach and trainee are
    // skipped.
    if (menu == nullptr) return;
    PVCoach* coach = menu->GetCoach();
    menu_showentity(coach, kq_vector3d(0.0f, 0.0f, 0.0f), 0, CHOICE_COACH_ANIMATION);
    coach->SetOptimizeAnimFactor(CHOICE_OPTIMIZE_ANIM_FACTOR);
    // Sets m_pTrainee, so it has to precede the test and the placing below.
    ChooseCurrentTrainee();
    if (m_pTrainee == nullptr || m_pTrainee->m_pActor == nullptr) return;
    menu_placeentity(m_pTrainee, kq_vector3d(-150.0f, 0.0f, 100.0f), CHOICE_TRAINEE_ANGLE);
    m_pTrainee->SetOptimizeAnimFactor(CHOICE_OPTIMIZE_ANIM_FACTOR);
    // Turned on only after the placing, so a hidden trainee does not appear where it last stood.
    kq_actor_setdisplayon(m_pTrainee->m_pActor);
}

void PVMenuStateBeginChoice::ChooseCurrentTrainee()
{
    PVMenu* menu = menu_running();
    if (menu == nullptr) return;
    const PVProfile* profile = PVProfileManager::getsingleton()->GetCurrentProfile();
    const eTraineeType type = menu_traineetype(profile->GetAvatarSex(), profile->GetAvatarSkin());
    m_pTrainee = menu->GetTrainee(type);
    // The women follow the men in eTraineeType, so one comparison separates them: an African man
    // is TRAINEE_EUROPEAN_MAN + 2, still below TRAINEE_EUROPEAN_WOMAN, and gets the male
    // animation.
    m_pTrainee->PlayAnim(type >= TRAINEE_EUROPEAN_WOMAN ? "Female_Stand_Wait" : "Male_Stand_Wait", nullptr);
    m_pTrainee->SetKit(profile->GetAvatarKit());
}

// Undoes the display calls of InitState. menu_hideentity accepts null, so the trainee needs no
// test of its own.
void PVMenuStateBeginChoice::EndState()
{
    PVMenu* menu = menu_running();
    if (menu == nullptr) return;
    menu_hideentity(menu->GetCoach());
    menu_hideentity(m_pTrainee);
}

// One image serves all four emblems, so sprite, corner and size must change together. Going from
// workout to profile takes it from 23.2 by 54.2 to 42.8 by 45.2; without the resize the new sprite
// would keep the old shape.
void PVMenuStateBeginChoice::Highlight(eEmblem emblem)
{
    const tchoiceemblem& row = CHOICE_EMBLEMS[emblem];
    m_pCircleHighlight->SetSprite(const_cast<char*>(row.sprite));
    m_pCircleHighlight->MoveTo(row.x, row.y);
    m_pCircleHighlight->Resize(kq_vector2d(row.width, row.height));
}

bool PVMenuStateBeginChoice::Pressed(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state,
                                     eEmblem emblem)
{
    const eMenuEvent happened = menu_buttonevent(widget, event, button);
    // A hover is the one event that changes the emblem here, so the last one stays after the
    // pointer leaves.
    if (happened == MENU_EVENT_HOVER) choice_state(state)->Highlight(emblem);
    return happened == MENU_EVENT_PRESS_A;
}

int PVMenuStateBeginChoice::OnWorkoutButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                                    void* state)
{
    if (Pressed(widget, event, button, state, EMBLEM_WORKOUT))
        menu_changestate(choice_state(state), new PVMenuStateChooseWorkout());
    return 1;
}

// The default player chooses a profile slot; a player goes on to the profile manager.
int PVMenuStateBeginChoice::OnProfileButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                                    void* state)
{
    if (!Pressed(widget, event, button, state, EMBLEM_PROFILE)) return 1;
    // Cleared before either of the next states is constructed, so the value is in place whichever
    // one follows.
    if (PVApplication* application = PVApplication::Running()) application->m_iProfileMenuComeFromWelcome = 0;
    if (PVProfileManager::getsingleton()->GetIdCurrentProfile() == MENU_DEFAULT_PROFILE)
        menu_changestate(choice_state(state), new PVMenuStateCreateProfil());
    else
        menu_changestate(choice_state(state), new PVMenuStateProfileManager());
    return 1;
}

int PVMenuStateBeginChoice::OnOptionButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                                   void* state)
{
    if (Pressed(widget, event, button, state, EMBLEM_OPTION)) menu_changestate(choice_state(state), new PVMenuStateOptionChoice());
    return 1;
}

int PVMenuStateBeginChoice::OnEncyclopediaButtonCallBack(WGWidget* widget, WGEventType event,
                                                         WGInput::eButtons button, void* state)
{
    if (!Pressed(widget, event, button, state, EMBLEM_ENCYCLOPEDIA)) return 1;
    // No menu state is created here. The next mini game is recorded first, so it is already set
    // when the quit call is made on the running one. The two tests are independent: a missing
    // application does not hold back the quit call.
    if (PVApplication* application = PVApplication::Running()) application->m_eMiniGame = MINIGAME_ENCYCLOPEDIA;
    if (g_pMiniGame != nullptr) kq_base_setflagquit(g_pMiniGame->m_pBase, 0);
    return 1;
}
