/*
 * Builds the title screen, plays its entrance in two steps and leads on by one of two buttons.
 * InitState creates the widgets, then InitMove prepares a slide, started at once, and a fade that
 * waits. UpdateState starts the fade once the slide has ended. The coach's greeting runs beside
 * this and passes into a standing animation through a callback. Both buttons go through
 * LeaveGreeting before changing state.
 */
#include "game/menus/PVMenuStateWelcome.h"

#include "framework/wg_app.h"
#include "game/PVApplication.h"
#include "game/PVCoach.h"
#include "game/PVProfileManager.h"
#include "game/menus/PVMenuLayout.h"
#include "game/menus/PVMenuStateBeginChoice.h"
#include "game/menus/PVMenuStateCreateProfil.h"

namespace {

constexpr const char* WELCOME_FILE = "PVMenuStateWelcome.h";
constexpr const char* WELCOME_GREETING = "Female_ACTING_WELCOME";
constexpr const char* WELCOME_STANDING = "Female_STAND_WELCOME";
constexpr float WELCOME_BUTTON_Y = 217.3f;
// Both edges travel 222 units, the top from -58 to 164 and the bottom from 456 to 234. Changing
// one distance alone would make the two movements unequal.
constexpr float WELCOME_TOP_START = -58.0f;
constexpr float WELCOME_TOP_END = 164.0f;
constexpr float WELCOME_BOTTOM_START = 456.0f;
constexpr float WELCOME_BOTTOM_END = 234.0f;
constexpr float WELCOME_TURNED = 180.0f;

// The x of -84 is minus the button's width. InitMove writes the starting x of both buttons again
// as plain numbers, so a change here must be repeated there.
const tmenuplace WELCOME_PROFILE = {"ProfileButton", -84.0f, WELCOME_BUTTON_Y, 6, 84, 23};
const tmenuplace WELCOME_DEMO = {"DemoButton", 256.0f, WELCOME_BUTTON_Y, 6, 84, 23};
const tmenuplace WELCOME_LABEL = {"CreateProfileTitleLabel", 17, 170, 0, 200, 150};
const tmenuplace WELCOME_LOGO = {"Logo", 28.4f, 32, 0, 103.6f, 122.6f};

// The three band images of one edge: centre, then the two sides.
struct twelcomeband {
    tmenuplace place;
    const char* sprite;
};
// CreateLogos picks the entries by index, so their order matters. The pieces join without a gap: 0
// to 100, 100 to 156 and 156 to 256.
const twelcomeband WELCOME_TOP[3] = {
    {{"TopWelcomeButtonBackgroundCenter", 100, WELCOME_TOP_START, 4, 56, 58}, "WelcomeButtonBackgroundCenter"},
    {{"TopWelcomeButtonBackgroundSide1", 0, WELCOME_TOP_START, 3, 100, 58}, "WelcomeButtonBackgroundSide"},
    {{"TopWelcomeButtonBackgroundSide2", 156, WELCOME_TOP_START, 3, 100, 58}, "WelcomeButtonBackgroundSide"}};
const twelcomeband WELCOME_BOTTOM[3] = {
    {{"BottomWelcomeButtonBackgroundCenter", 100, WELCOME_BOTTOM_START, 4, 56, 58}, "WelcomeButtonBackgroundCenter"},
    {{"BottomWelcomeButtonBackgroundSide1", 0, WELCOME_BOTTOM_START, 3, 100, 58}, "WelcomeButtonBackgroundSide"},
    {{"BottomWelcomeButtonBackgroundSide2", 156, WELCOME_BOTTOM_START, 3, 100, 58}, "WelcomeButtonBackgroundSide"}};

WGButtonDesc welcome_buttondesc(const tmenuplace& place, const char* textId)
{
    WGButtonDesc desc = menu_buttondesc(MENU_LOOK_BIG, place, textId);
    desc.fSymbolSpacing = -1.0f;
    return desc;
}

// The same sprites serve both edges; the bottom ones are only turned by 180 degrees.
WGImage* welcome_addband(PVMenuScreen* screen, const twelcomeband& band, bool turned)
{
    WGImageDesc desc = menu_imagedesc(band.place, band.sprite);
    auto* image = menu_addwidget<WGImage>(screen, &desc, "top button background image", WELCOME_FILE, __LINE__);
    image->SetEnabled(0);
    if (turned) image->m_fAngle = WELCOME_TURNED;
    return image;
}

// Takes x from the image itself for both ends, so the three pieces of a band stay side by side
// while moving.
void welcome_slidey(WGWidgetAnimator* animator, WGImage* image, float from, float to)
{
    animator->InsertWidget(image, ANIM_TRANSLATE, kq_vector2d(image->GetX(), from), kq_vector2d(image->GetX(), to), 1,
                           1);
}

} // namespace

void PVMenuStateWelcome::CreateButtons()
{
    WGButtonDesc profile = welcome_buttondesc(WELCOME_PROFILE, "WELCOME2");
    m_pProfileButton =
        menu_addbutton(this, &profile, OnProfileButtonCallBack, this, "profile button", WELCOME_FILE, __LINE__);
    WGButtonDesc demo = welcome_buttondesc(WELCOME_DEMO, "WELCOME3");
    m_pDemoButton = menu_addbutton(this, &demo, OnNoProfileButtonCallBack, this, "demo button", WELCOME_FILE, __LINE__);
}

void PVMenuStateWelcome::CreateLogos()
{
    m_pTopBackGroundCenter = welcome_addband(this, WELCOME_TOP[0], false);
    m_pTopBackGroundSide1 = welcome_addband(this, WELCOME_TOP[1], false);
    m_pTopBackGroundSide2 = welcome_addband(this, WELCOME_TOP[2], false);
    m_pBottomBackGroundCenter = welcome_addband(this, WELCOME_BOTTOM[0], true);
    m_pBottomBackGroundSide1 = welcome_addband(this, WELCOME_BOTTOM[1], true);
    m_pBottomBackGroundSide2 = welcome_addband(this, WELCOME_BOTTOM[2], true);

    // Works on a copy, so the shared menu colour keeps its alpha. The label starts fully
    // transparent and appears only through the fade from 0 to 255.
    Color hidden = s_MenuFontColorBlue;
    hidden.m_iAlpha = 0;
    WGLabelDesc label = menu_labeldesc(WELCOME_LABEL, kq_vector2d(10.0f, 13.0f), "WELCOME1", hidden);
    label.iMultiline = 1;
    label.iShadow = 0;
    m_pWelcomeLabel = menu_addwidget<WGLabel>(this, &label, "welcome label !", WELCOME_FILE, __LINE__);

    WGImageDesc logo = menu_imagedesc(WELCOME_LOGO, "QTV_Logo");
    m_pLogo = menu_addwidget<WGImage>(this, &logo, "bot button background image", WELCOME_FILE, __LINE__);
}

void PVMenuStateWelcome::InitState()
{
    PVMenuScreenDesc desc;
    desc.sName.copy("MainMenuWelcomeScreen");
    desc.bDefaultBackground = 1;
    Create(&desc);
    // Needs the widgets, so it must come after Create.
    InitMove();
    if (PVMenu* menu = menu_running()) {
        PVCoach* coach = menu->GetCoach();
        // The callback is registered before the greeting starts, so the end of the animation finds
        // it in place. Without a running menu the coach is left out, but the widgets and camera
        // are still set up.
        coach->SetEndAnimCallback(WELCOME_GREETING, EndAnimWelcomeCallBack, this);
        menu_showentity(coach, kq_vector3d(0.0f, 0.0f, 0.0f), 0, WELCOME_GREETING);
    }
    menu_setcamera(kq_vector3d(-11.0f, -160.02f, -230.64f), -175, 4180, 0);
}

// The slide must be added before the fade, because UpdateState asks for them as animators 1 and 2.
void PVMenuStateWelcome::InitMove()
{
    WGWidgetAnimator* slide = menu_addanimator(this, MENU_SLIDE_SPEED);
    // The buttons move 102 units towards each other, from -84 to 18 and from 256 to 154. With a
    // width of 84 the second ends at 238, which leaves 18 units up to 256, the same margin as on
    // the left.
    slide->InsertWidget(m_pProfileButton, ANIM_TRANSLATE, kq_vector2d(-84.0f, WELCOME_BUTTON_Y),
                        kq_vector2d(18.0f, WELCOME_BUTTON_Y), 1, 1);
    slide->InsertWidget(m_pDemoButton, ANIM_TRANSLATE, kq_vector2d(256.0f, WELCOME_BUTTON_Y),
                        kq_vector2d(154.0f, WELCOME_BUTTON_Y), 1, 1);
    for (WGImage* top : {m_pTopBackGroundCenter, m_pTopBackGroundSide1, m_pTopBackGroundSide2})
        welcome_slidey(slide, top, WELCOME_TOP_START, WELCOME_TOP_END);
    for (WGImage* bottom : {m_pBottomBackGroundCenter, m_pBottomBackGroundSide1, m_pBottomBackGroundSide2})
        welcome_slidey(slide, bottom, WELCOME_BOTTOM_START, WELCOME_BOTTOM_END);
    slide->Start();
    WGWidgetAnimator* fade = menu_addanimator(this, MENU_STEP_SPEED);
    // Only prepared here. Starting it now would fade the text in while the buttons and bands are
    // still moving.
    fade->InsertWidget(m_pWelcomeLabel, ANIM_FADE, 0, 255);
}

void PVMenuStateWelcome::UpdateState()
{
    // The flag lets the fade start only once; without it, each later update with the slide at rest
    // would start the fade again.
    if (m_bAnim1IsFinished != 0 || GetAnimatorByID(1)->IsAnimRunning() != 0) return;
    GetAnimatorByID(2)->Start();
    m_bAnim1IsFinished = 1;
}

void PVMenuStateWelcome::EndState()
{
    if (PVMenu* menu = menu_running()) menu_hideentity(menu->GetCoach());
}

// Plays on the entity it is given and needs neither the animation's name nor the state pointer.
void PVMenuStateWelcome::EndAnimWelcomeCallBack(WGEntity* entity, char*, void*)
{
    entity->PlayAnim(WELCOME_STANDING, nullptr);
}

// The language is set even when no menu is running. It goes to the default profile by its slot, so
// it does not matter which profile is current, and it happens even if the player goes on to create
// one.
void PVMenuStateWelcome::LeaveGreeting()
{
    if (PVMenu* menu = menu_running()) menu->GetCoach()->PlayAnim(WELCOME_STANDING, nullptr);
    PVProfileManager::getsingleton()->GetProfile(MENU_DEFAULT_PROFILE)->SetLanguage(
        menu_languageofcode(WGApp::GetLanguage()));
}

int PVMenuStateWelcome::OnProfileButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                                void* state)
{
    if (menu_buttonevent(widget, event, button) != MENU_EVENT_PRESS_A) return 1;
    LeaveGreeting();
    // Set before the change of state, so the mark is already there when the next screen starts.
    if (PVApplication* application = PVApplication::Running()) application->m_iProfileMenuComeFromWelcome = 1;
    widget->m_eState = E_ACTIVATED;
    menu_changestate(static_cast<PVMenuStateWelcome*>(state), new PVMenuStateCreateProfil());
    return 1;
}

int PVMenuStateWelcome::OnNoProfileButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                                  void* state)
{
    if (menu_buttonevent(widget, event, button) != MENU_EVENT_PRESS_A) return 1;
    widget->m_eState = E_ACTIVATED;
    LeaveGreeting();
    // The default profile becomes current before the next state is created, so that state finds it
    // in place from the start.
    PVProfileManager::getsingleton()->SetCurrentProfile(MENU_DEFAULT_PROFILE);
    menu_changestate(static_cast<PVMenuStateWelcome*>(state), new PVMenuStateBeginChoice());
    return 1;
}
