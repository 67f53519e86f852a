/*
 * Builds the avatar screen and keeps three things in step with the player's choice: the checked
 * boxes, the trainee on show and the camera. A press goes through Choose, where a Select method
 * records the choice and sets the camera's target, UpdateModel swaps the trainee and StartGlide
 * measures the way to the target. UpdateState then moves the camera a step per call and shows the
 * trainee after a short wait. The choice lives in m_eSex, m_eSkin and m_iKit, and reaches the
 * profile only in the Validate callback.
 */
#include "game/menus/PVMenuStateChooseAvatar.h"

#include "engine/level/kq_actor.h"
#include "framework/wg_minigame.h"
#include "framework/wg_screenmanager.h"
#include "game/PVProfileManager.h"
#include "game/PVTrainee.h"
#include "game/menus/PVMenuStateSetIMC.h"
#include "game/menus/PVMenuStateSports.h"
#include "game/menus/PVMenuWizard.h"

namespace {

constexpr const char* AVATAR_FILE = "PVMenuStateChooseAvatar.h";
// The share of the way covered by one update: 66 steps make 0.99 and the 67th 1.005, so a full
// glide takes 67 updates and ends slightly past its target, which UpdateState then corrects.
constexpr float AVATAR_GLIDE_STEP = 0.015f;
// Added per update until the sum passes 1: 0, 0.6, 1.2, so the trainee stays hidden for two
// updates and appears on the third.
constexpr float AVATAR_SHOW_STEP = 0.6f;
constexpr float AVATAR_OPTIMIZE_ANIM_FACTOR = 4.0f;
constexpr float AVATAR_KIT_Y = 155.0f;
// Left edges of the boxes, 22 apart for a width of 14.2. The last ends at 142 + 14.2 = 156.2,
// inside the outfit frame, which ends at 12.2 + 168.2 = 180.4.
constexpr float AVATAR_KIT_XS[PVMenuStateChooseAvatar::KITS] = {32, 54, 76, 98, 120, 142};

// Each kit's box sprite, for a male and for a female avatar.
constexpr const char* AVATAR_KIT_SPRITES[PVMenuStateChooseAvatar::KITS][2] = {
    {"AvatarModelMale6", "AvatarModelFemale1"}, {"AvatarModelMale3", "AvatarModelFemale6"},
    {"AvatarModelMale2", "AvatarModelFemale5"}, {"AvatarModelMale1", "AvatarModelFemale4"},
    {"AvatarModelMale5", "AvatarModelFemale3"}, {"AvatarModelMale4", "AvatarModelFemale2"}};
constexpr const char* AVATAR_KIT_NAMES[PVMenuStateChooseAvatar::KITS] = {"KitButton1", "KitButton2", "KitButton3",
                                                                         "KitButton4", "KitButton5", "KitButton6"};
constexpr const char* AVATAR_KIT_WORDS[PVMenuStateChooseAvatar::KITS] = {
    "kit1 check box", "kit2 check box", "kit3 check box", "kit4 check box", "kit5 check box", "kit6 check box"};
constexpr const char* AVATAR_KIT_IMAGE_NAMES[PVMenuStateChooseAvatar::KITS] = {"KitImage1", "KitImage2", "KitImage3",
                                                                               "KitImage4", "KitImage5", "KitImage6"};
constexpr const char* AVATAR_KIT_IMAGE_WORDS[PVMenuStateChooseAvatar::KITS] = {
    "kit image 1 background", "kit image 2 background", "kit image 3 background",
    "kit image 4 background", "kit image 5 background", "kit image 6 background"};
// Entry i must choose kit i + 1, since CreateButtons gives box i this callback and SelectKit
// checks box kit - 1. A swapped pair would check a box other than the one pressed.
const WGWidgetCallBack AVATAR_KIT_CALLBACKS[PVMenuStateChooseAvatar::KITS] = {
    PVMenuStateChooseAvatar::OnKit1ButtonCallBack, PVMenuStateChooseAvatar::OnKit2ButtonCallBack,
    PVMenuStateChooseAvatar::OnKit3ButtonCallBack, PVMenuStateChooseAvatar::OnKit4ButtonCallBack,
    PVMenuStateChooseAvatar::OnKit5ButtonCallBack, PVMenuStateChooseAvatar::OnKit6ButtonCallBack};

// Any sex but SEX_MALE counts as female.
int avatar_sexcolumn(eSex sex) { return sex == SEX_MALE ? 0 : 1; }
const char* avatar_kitbacking(eSex sex) { return sex == SEX_MALE ? "AvatarModelMale0" : "AvatarModelFemale0"; }

// The descriptors and SetSprite take a plain char*. The texts passed through here are string
// literals, so nothing may write through the result.
char* avatar_text(const char* text) { return const_cast<char*>(text); }

// A check box without label, font or sounds, unchecked, showing the sprites of its two states.
WGCheckBoxV2Desc avatar_boxdesc(const tmenuplace& place, const char* checked, const char* unchecked)
{
    WGCheckBoxV2Desc desc;
    menu_fillwidget(desc, place, MENU_WHITE);
    desc.sCheckedSpriteName = avatar_text(checked);
    desc.sUncheckedSpriteName = avatar_text(unchecked);
    return desc;
}

// The box made and added. A failure throws the one message given for both failures (the skin
// boxes), else the standard messages naming the box by the words.
WGCheckBoxV2* avatar_addbox(PVMenuStateChooseAvatar* state, WGCheckBoxV2Desc& desc, WGWidgetCallBack callback,
                            const char* words, const char* message, int line)
{
    // The box belongs to this function until AddWidget accepts it, so both failure paths delete it
    // before they throw. The callback is set last, on a box that is already part of the screen.
    auto* box = new WGCheckBoxV2();
    if (box->Create(&desc) == 0) {
        delete box;
        throw PVException(message != nullptr ? message : menu_failuremessage(false, words), AVATAR_FILE, line);
    }
    if (state->AddWidget(box) == 0) {
        delete box;
        throw PVException(message != nullptr ? message : menu_failuremessage(true, words), AVATAR_FILE, line);
    }
    box->SetWidgetCallBack(callback, state);
    return box;
}

WGLabel* avatar_addcaption(PVMenuStateChooseAvatar* state, const tmenuplace& place, const char* textId)
{
    WGLabelDesc desc = menu_labeldesc(place, kq_vector2d(8.5f, 10.0f), textId, s_MenuFontColorBlue);
    desc.iMultiline = 1;
    desc.iShadow = 0;
    return menu_addwidget<WGLabel>(state, &desc, "info bar label !", AVATAR_FILE, __LINE__);
}

WGImage* avatar_addimage(PVMenuStateChooseAvatar* state, const tmenuplace& place, const char* sprite, Color color,
                         const char* words)
{
    WGImageDesc desc = menu_imagedesc(place, sprite);
    desc.oColor = color;
    return menu_addwidget<WGImage>(state, &desc, words, AVATAR_FILE, __LINE__);
}

// Correct only for a pointer that became void* as a PVMenuStateChooseAvatar*, as avatar_addbox
// passes it. The class has two bases, so one converted from a PVMenuScreen* could hold another
// address.
PVMenuStateChooseAvatar* avatar_state(void* state) { return static_cast<PVMenuStateChooseAvatar*>(state); }

} // namespace

// The close-ups look as the full figure does, from nearer and a little lower: the figure fills the
// height between the information bar and the buttons, which the menu's narrow field of view (22
// degrees) leaves no nearer.
const PVMenuStateChooseAvatar::tcamera PVMenuStateChooseAvatar::FULL_FIGURE = {{464.05f, -56.39f, -922.94f}, {80, 4930, 0}};
// The three views share their angles, so a glide between them shifts the camera without turning
// it. 4930 of 8192 units is about 217 degrees. From the full figure the male view is about 31
// units away and the female one about 134; as both glides take the same number of updates, the
// female one moves faster.
const PVMenuStateChooseAvatar::tcamera PVMenuStateChooseAvatar::CLOSE_UP_MALE = {{446.71f, -66.78f, -899.64f}, {80, 4930, 0}};
const PVMenuStateChooseAvatar::tcamera PVMenuStateChooseAvatar::CLOSE_UP_FEMALE = {{383.95f, -59.68f, -815.28f}, {80, 4930, 0}};

// Reads m_eSex for the kit sprites, so the sex must be known before the screen is built. The boxes
// start unchecked; the Select calls in InitState check the current ones.
void PVMenuStateChooseAvatar::CreateButtons()
{
    WGButtonDesc back =
        wizard_smalldesc("ReturnButton", -56.0f, WIZARD_BOTTOM_Y, "GENERIC1", true, "SmallButtonUnfocused");
    m_pReturnButton =
        menu_addbutton(this, &back, OnReturnButtonCallBack, this, "profile button", AVATAR_FILE, __LINE__);
    WGButtonDesc validate =
        wizard_smalldesc("ValidateButton", 256.0f, WIZARD_BOTTOM_Y, "GENERIC2", false, "SmallButtonUnfocused");
    m_pValidateButton =
        menu_addbutton(this, &validate, OnValidateButtonCallBack, this, "demo button", AVATAR_FILE, __LINE__);

    // Each skin box is one unit larger on every side than the colour patch CreateLogos puts with
    // it: the box at 134, 109 measures 13 by 15, the patch at 135, 110 measures 11 by 13. Move or
    // resize them together.
    WGCheckBoxV2Desc white =
        avatar_boxdesc({"WhiteSkinButton", 134, 109, 0, 13, 15}, "SkinColorButtonFocused", "SkinColorButtonUnfocused");
    m_pWhiteSkinButton =
        avatar_addbox(this, white, OnWhiteSkinButtonCallBack, nullptr, "Exception while white skin button", __LINE__);
    WGCheckBoxV2Desc yellow =
        avatar_boxdesc({"YellowSkinButton", 154, 109, 0, 13, 15}, "SkinColorButtonFocused", "SkinColorButtonUnfocused");
    m_pYellowSkinButton = avatar_addbox(this, yellow, OnYellowSkinButtonCallBack, nullptr,
                                        "Exception while yellow skin button", __LINE__);
    WGCheckBoxV2Desc black =
        avatar_boxdesc({"BlackSkinButton", 115, 109, 0, 13, 15}, "SkinColorButtonFocused", "SkinColorButtonUnfocused");
    m_pBlackSkinButton =
        avatar_addbox(this, black, OnBlackSkinButtonCallBack, nullptr, "Exception while black skin button", __LINE__);

    const int column = avatar_sexcolumn(m_eSex);
    for (int kit = 0; kit < KITS; ++kit) {
        const char* sprite = AVATAR_KIT_SPRITES[kit][column];
        // Both states get the same sprite, so checking a kit does not change the picture of its
        // box; the tint of the backing image shows the choice instead.
        WGCheckBoxV2Desc desc =
            avatar_boxdesc({AVATAR_KIT_NAMES[kit], AVATAR_KIT_XS[kit], AVATAR_KIT_Y, 0, 14.2f, 49}, sprite, sprite);
        m_pKitButtons[kit] =
            avatar_addbox(this, desc, AVATAR_KIT_CALLBACKS[kit], AVATAR_KIT_WORDS[kit], nullptr, __LINE__);
    }
}

void PVMenuStateChooseAvatar::CreateLogos()
{
    m_pTitleLabel = wizard_addtitle(this, "SETNAME1", AVATAR_FILE);
    m_pSexBox = wizard_addbox(this, {"BackGround", 12.2f, 85.4f, 3, 78.4f, 48.4f}, "info bar label !", AVATAR_FILE);
    m_pSkinBox = wizard_addbox(this, {"BackGround", 101.8f, 85.4f, 3, 78.4f, 48.4f}, "info bar label !", AVATAR_FILE);
    m_pOutfitBox =
        wizard_addbox(this, {"BackGround", 12.2f, 139.4f, 3, 168.2f, 71.6f}, "info bar label !", AVATAR_FILE);
    m_pGenderLabel = avatar_addcaption(this, {"GenderLabel", 22.2f, 91.7f, 0, 30, 10}, "TENUE2");
    m_pSkinLabel = avatar_addcaption(this, {"SkinLabel", 110.4f, 91.7f, 0, 30, 10}, "TENUE3");
    m_pOutfitLabel = avatar_addcaption(this, {"OutfitLabel", 22.2f, 144.7f, 0, 30, 10}, "TENUE4");
    m_pWhiteSkinColorBackground = avatar_addimage(this, {"WhiteSkinColorBackground", 135, 110, 1, 11, 13},
                                                  "SkinColorBack", s_MenuSkinColorWhite, "white skin background");
    m_pYellowSkinColorBackground = avatar_addimage(this, {"YellowSkinColorBackground", 155, 110, 1, 11, 13},
                                                   "SkinColorBack", s_MenuSkinColorYellow, "yellow skin background");
    m_pBlackSkinColorBackground = avatar_addimage(this, {"BlackSkinColorBackground", 116, 110, 1, 11, 13},
                                                  "SkinColorBack", s_MenuSkinColorBlack, "black skin background");
    // The backings share the x, y and size of the kit boxes, so they line up exactly. All are made
    // green here, and SelectKit turns all but the chosen one white.
    for (int kit = 0; kit < KITS; ++kit)
        m_pKitImages[kit] =
            avatar_addimage(this, {AVATAR_KIT_IMAGE_NAMES[kit], AVATAR_KIT_XS[kit], AVATAR_KIT_Y, 1, 14.2f, 49},
                            avatar_kitbacking(m_eSex), s_MenuFontColorGreen, AVATAR_KIT_IMAGE_WORDS[kit]);
    m_pMaleSexImage = avatar_addimage(this, {"MaleSex", 48.4f, 102, 0, 8, 24}, "SexButtonMaleFocused", MENU_WHITE,
                                      "male sex check box");
    m_pFemaleSexImage = avatar_addimage(this, {"FemaleSex", 48.4f, 102, 0, 9, 25}, "SexButtonFemaleFocused", MENU_WHITE,
                                        "female sex check box");
    // Both figures occupy the same spot, so one has to be hidden. This is settled once, at
    // creation, as no button of this screen changes the sex.
    if (m_eSex == SEX_FEMALE) m_pMaleSexImage->SetVisible(0);
    if (m_eSex == SEX_MALE) m_pFemaleSexImage->SetVisible(0);
}

void PVMenuStateChooseAvatar::InitState()
{
    const PVProfile* profile = PVProfileManager::getsingleton()->GetCurrentProfile();
    // Set before the screen is created, because CreateButtons and CreateLogos pick their sprites
    // by it, and before SelectSkinColor, which picks the close-up by it.
    m_eSex = profile->GetAvatarSex();
    wizard_createscreen(this, "MenuChooseAvatarScreen");
    WGWidgetAnimator* slide = menu_addanimator(this, MENU_SLIDE_SPEED);
    wizard_slideleft(slide, m_pReturnButton);
    wizard_slideright(slide, m_pValidateButton);
    slide->Start();
    // Any of the trainees may be chosen later, so each one the menu has is initialised at the
    // origin now, and UpdateModel needs only to dress and animate the one it picks.
    if (PVMenu* menu = menu_running())
        for (int type = 0; type < NB_TRAINEE_TYPES; ++type)
            if (PVTrainee* trainee = menu->GetTrainee(static_cast<eTraineeType>(type)))
                trainee->Init(kq_vector3d(0.0f, 0.0f, 0.0f), 0, 0, 0);
    const tcamera& full = FULL_FIGURE;
    // The camera is placed at once on entering, with no glide: the target is set to the same place
    // and the progress to 1, which keeps UpdateState out of its gliding branch.
    menu_setcamera(full.position, static_cast<int>(full.angles.x), static_cast<int>(full.angles.y),
                   static_cast<int>(full.angles.z));
    SetCameraTarget(full.position, full.angles);
    m_fPercentMove = 1.0f;
    m_fTraineeShowDelay = 1.1f;
    wizard_showhint(this, "TENUE1");
    // Skin comes first because it aims the camera target at the close-up; the sex and kit calls
    // after it set the target back to the full figure, where the camera already stands.
    // UpdateModel comes last, as it reads all three choices.
    SelectSkinColor(profile->GetAvatarSkin());
    SelectSex(profile->GetAvatarSex());
    // A kit past the six (a record damaged in memory) would end the run at Validate: none is checked.
    const uint8_t kit = profile->GetAvatarKit();
    SelectKit(kit <= PVProfile::MAX_KIT ? kit : 0);
    UpdateModel();
}

// Sets only the goal. The camera does not set off until StartGlide has measured the distance to
// it.
void PVMenuStateChooseAvatar::SetCameraTarget(kq_vector3d position, kq_vector3d angles)
{
    m_v3CamPosTarget = position;
    m_v3CamOrientTarget = angles;
}

void PVMenuStateChooseAvatar::SelectSkinColor(eSkin skin)
{
    // The skin indexes the array of three boxes below, so a value outside the enum's range must
    // stop here.
    if (skin < SKIN_EUROPEAN || skin > SKIN_ASIAN)
        throw PVException("Invalid skin color used in 'SelectSkinColor()'", AVATAR_FILE, __LINE__);
    // The order follows the enum, not the screen, where the boxes stand black, white, yellow from
    // left to right (x 115, 134, 154).
    WGCheckBoxV2* boxes[3] = {m_pWhiteSkinButton, m_pBlackSkinButton, m_pYellowSkinButton}; // by eSkin
    // Clearing all three before checking one makes the boxes behave as a radio group: the earlier
    // choice needs no remembering.
    for (WGCheckBoxV2* box : boxes) {
        box->ChangeState(E_UNCHECKED);
        box->SetColor(MENU_WHITE);
    }
    const tcamera& closeUp = m_eSex == SEX_MALE ? CLOSE_UP_MALE : CLOSE_UP_FEMALE;
    SetCameraTarget(closeUp.position, closeUp.angles);
    boxes[skin]->ChangeState(E_CHECKED);
    boxes[skin]->SetColor(s_MenuFontColorGreen);
    m_eSkin = skin;
}

void PVMenuStateChooseAvatar::SelectSex(eSex sex)
{
    if (sex < SEX_MALE || sex > SEX_FEMALE)
        throw PVException("Invalid sex used in 'SelectSex()'", AVATAR_FILE, __LINE__);
    // A glide under way keeps its target, since its step was measured for that target alone.
    if (m_bCameraMoving == 0) SetCameraTarget(FULL_FIGURE.position, FULL_FIGURE.angles);
    // Box sprites and backings both depend on the sex, so each kit changes the two together. Which
    // kit is checked is left as it was.
    for (int kit = 0; kit < KITS; ++kit) {
        const char* sprite = AVATAR_KIT_SPRITES[kit][avatar_sexcolumn(sex)];
        m_pKitButtons[kit]->ChangeAllSpriteCheck(sprite);
        m_pKitButtons[kit]->SetSpriteAllState(sprite);
        m_pKitImages[kit]->SetSprite(avatar_text(avatar_kitbacking(sex)));
    }
    m_eSex = sex;
}

void PVMenuStateChooseAvatar::SelectKit(uint8_t kit)
{
    SetCameraTarget(FULL_FIGURE.position, FULL_FIGURE.angles);
    for (int i = 0; i < KITS; ++i) {
        m_pKitButtons[i]->ChangeState(E_UNCHECKED);
        m_pKitImages[i]->SetColor(MENU_WHITE);
    }
    // Kits count from 1 and the arrays from 0: kit 3 checks m_pKitButtons[2]. With 0 every box
    // stays unchecked and every backing white, yet the value is still stored in m_iKit.
    if (kit >= 1 && kit <= KITS) {
        m_pKitButtons[kit - 1]->ChangeState(E_CHECKED);
        m_pKitImages[kit - 1]->SetColor(s_MenuFontColorGreen);
    }
    m_iKit = kit;
}

// Brings the character in line with the chosen sex, skin and kit. Call it after the Select
// methods, which change only the members and the widgets.
void PVMenuStateChooseAvatar::UpdateModel()
{
    // The trainee shown so far may be another one than the next, so all are hidden first;
    // otherwise a change of skin would leave the old character standing beside the new one.
    HideTrainees();
    if (PVMenu* menu = menu_running()) m_pTrainee = menu->GetTrainee(menu_traineetype(m_eSex, m_eSkin));
    if (m_pTrainee != nullptr) {
        m_pTrainee->PlayAnim(m_eSex == SEX_MALE ? "Male_Stand_Wait" : "Female_Stand_Wait", nullptr);
        m_pTrainee->SetKit(m_iKit);
    }
    // Restarts the wait in UpdateState, which turns the display on again. This happens on a change
    // of kit too, so the same trainee vanishes for two updates and returns dressed.
    m_fTraineeShowDelay = 0.0f;
}

// Measures the way from where the camera is now to the target, so the target must be set first.
// Called in the middle of a glide, it starts a new one from the point reached, again of full
// length in updates.
void PVMenuStateChooseAvatar::StartGlide()
{
    m_bCameraMoving = 1;
    if (g_pMiniGame == nullptr) return;
    const kq_vector3d angles(static_cast<float>(g_pMiniGame->m_iCamOrientX),
                             static_cast<float>(g_pMiniGame->m_iCamOrientY),
                             static_cast<float>(g_pMiniGame->m_iCamOrientZ));
    m_v3CamPosMove = m_v3CamPosTarget - g_pMiniGame->m_vCamPos;
    // The starting angles are kept because the camera holds its angles as whole numbers. A turn of
    // 50 units would add 0.75 per step, which is lost if added to an int each time; UpdateState
    // therefore computes each angle from the start.
    m_v3CamOrientOld = angles;
    m_v3CamOrientMove = m_v3CamOrientTarget - angles;
    m_fPercentMove = 0.0f;
}

void PVMenuStateChooseAvatar::UpdateState()
{
    WGMiniGame* game = g_pMiniGame;
    // An exact comparison is enough, as arrival copies the target itself into the camera. Choosing
    // a kit at the full figure leaves nothing to travel, so such a glide ends on the next update.
    const bool away =
        game != nullptr && (game->m_vCamPos.x != m_v3CamPosTarget.x || game->m_vCamPos.y != m_v3CamPosTarget.y ||
                            game->m_vCamPos.z != m_v3CamPosTarget.z);
    if (m_fPercentMove < 1.0f && away) {
        m_fPercentMove += AVATAR_GLIDE_STEP;
        // The position is a float vector and can gather its steps. Towards the male close-up x
        // changes by -17.34, or -0.26 per step; 67 steps make -17.43, about 0.09 too far.
        game->m_vCamPos += m_v3CamPosMove * AVATAR_GLIDE_STEP;
        game->m_iCamOrientX = static_cast<int>(m_v3CamOrientOld.x + m_v3CamOrientMove.x * m_fPercentMove);
        game->m_iCamOrientY = static_cast<int>(m_v3CamOrientOld.y + m_v3CamOrientMove.y * m_fPercentMove);
        game->m_iCamOrientZ = static_cast<int>(m_v3CamOrientOld.z + m_v3CamOrientMove.z * m_fPercentMove);
    }
    else {
        // Removes the small overshoot of the last step. The flag limits this to the end of a
        // glide; at rest the camera's position is not written.
        if (m_bCameraMoving == 1 && game != nullptr) game->m_vCamPos = m_v3CamPosTarget;
        m_bCameraMoving = 0;
    }
    // The screen takes clicks from its first frame on, a glide under way or not: a kit chosen while
    // the camera still glides to a skin's close-up turns the glide back.
    WGScreenManager::getsingleton()->SetIsGUIInputEnabled(1);
    // Once the wait is over this runs on every update, so the display stays on until UpdateModel
    // or HideTrainees turns it off.
    if (m_fTraineeShowDelay > 1.0f) {
        if (m_pTrainee != nullptr && m_pTrainee->m_pActor != nullptr) {
            kq_actor_setdisplayon(m_pTrainee->m_pActor);
            m_pTrainee->SetOptimizeAnimFactor(AVATAR_OPTIMIZE_ANIM_FACTOR);
        }
    }
    else {
        m_fTraineeShowDelay += AVATAR_SHOW_STEP;
    }
}

void PVMenuStateChooseAvatar::EndState() { HideTrainees(); }

// Static, so it works on the running menu alone and needs no living state. Hiding every type, not
// just m_pTrainee, covers whichever one was shown last.
void PVMenuStateChooseAvatar::HideTrainees()
{
    PVMenu* menu = menu_running();
    if (menu == nullptr) return;
    for (int type = 0; type < NB_TRAINEE_TYPES; ++type)
        menu_hideentity(menu->GetTrainee(static_cast<eTraineeType>(type)));
}

// The weight and height screen leads back from here once it is built.
int PVMenuStateChooseAvatar::OnReturnButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                                    void* state)
{
    // Other events end here with the same result of 1. Nothing is stored on this way out: a skin
    // or kit picked on this screen is dropped and the profile keeps its values.
    if (menu_buttonevent(widget, event, button) != MENU_EVENT_PRESS_A) return 1;
    PVMenuStateChooseAvatar* avatar = avatar_state(state);
    menu_changestate(avatar, new PVMenuStateSetIMC());
    avatar->HideTrainees();
    return 1;
}

int PVMenuStateChooseAvatar::OnValidateButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                                      void* state)
{
    if (menu_buttonevent(widget, event, button) != MENU_EVENT_PRESS_A) return 1;
    PVMenuStateChooseAvatar* avatar = avatar_state(state);
    PVProfile* profile = PVProfileManager::getsingleton()->GetCurrentProfile();
    // The three values are copied out before the change of state, and avatar is not used after it;
    // the static HideTrainees needs no object.
    profile->SetAvatarKit(avatar->m_iKit);
    profile->SetAvatarSex(avatar->m_eSex);
    profile->SetAvatarSkin(avatar->m_eSkin);
    menu_changestate(avatar, new PVMenuStateSports());
    HideTrainees();
    return 1;
}

// The common path of the nine boxes. The order matters: the Select call sets the members
// UpdateModel reads and the target StartGlide measures to. A press on kit 3 checks its box, aims
// at the full figure, dresses the trainee in kit 3 and starts the glide. Pressing the box already
// chosen runs the same path and leaves it checked.
int PVMenuStateChooseAvatar::Choose(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state,
                                    eChoice choice, int value)
{
    if (menu_buttonevent(widget, event, button) != MENU_EVENT_PRESS_A) return 1;
    PVMenuStateChooseAvatar* avatar = avatar_state(state);
    if (choice == CHOICE_SKIN)
        avatar->SelectSkinColor(static_cast<eSkin>(value));
    else
        avatar->SelectKit(static_cast<uint8_t>(value));
    avatar->UpdateModel();
    avatar->StartGlide();
    // The box toggles itself once this press is handled: it ends checked.
    static_cast<WGCheckBoxV2*>(widget)->ChangeState(E_UNCHECKED);
    return 1;
}

// A callback receives no value of its own, only the widget, the event, the button and the state,
// so each box has a function that supplies its skin or kit number.
int PVMenuStateChooseAvatar::OnWhiteSkinButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                                       void* state)
{
    return Choose(widget, event, button, state, CHOICE_SKIN, SKIN_EUROPEAN);
}

int PVMenuStateChooseAvatar::OnBlackSkinButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                                       void* state)
{
    return Choose(widget, event, button, state, CHOICE_SKIN, SKIN_AFRICAN);
}

int PVMenuStateChooseAvatar::OnYellowSkinButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                                        void* state)
{
    return Choose(widget, event, button, state, CHOICE_SKIN, SKIN_ASIAN);
}

// The kit functions pass the number SelectKit expects, counted from 1; 0 would clear the choice.
int PVMenuStateChooseAvatar::OnKit1ButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                                  void* state)
{
    return Choose(widget, event, button, state, CHOICE_KIT, 1);
}

int PVMenuStateChooseAvatar::OnKit2ButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                                  void* state)
{
    return Choose(widget, event, button, state, CHOICE_KIT, 2);
}

int PVMenuStateChooseAvatar::OnKit3ButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                                  void* state)
{
    return Choose(widget, event, button, state, CHOICE_KIT, 3);
}

int PVMenuStateChooseAvatar::OnKit4ButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                                  void* state)
{
    return Choose(widget, event, button, state, CHOICE_KIT, 4);
}

int PVMenuStateChooseAvatar::OnKit5ButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                                  void* state)
{
    return Choose(widget, event, button, state, CHOICE_KIT, 5);
}

// The last number equals KITS, the highest for which SelectKit checks a box. A further kit needs a
// larger KITS, an entry in each kit table and a callback like this one.
int PVMenuStateChooseAvatar::OnKit6ButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                                  void* state)
{
    return Choose(widget, event, button, state, CHOICE_KIT, 6);
}
