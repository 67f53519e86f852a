/*
 * Shows a still help page about the remote, with one button to leave it. InitState creates the
 * screen, then adds the pictures to the return button's slide so that they fade in with it. The
 * label and picture members must therefore be filled in before the animation is put together.
 * Nothing is updated per frame and nothing is stored.
 */
#include "game/menus/PVMenuStateOptionControls.h"

#include "game/menus/PVMenuLayout.h"
#include "game/menus/PVMenuStateOptionChoice.h"

namespace {

constexpr const char* CONTROLS_FILE = "PVMenuStateOptionControls.h";
const kq_vector2d CONTROLS_FONT_SIZE(7.5f, 11.0f);

WGLabel* controls_addtext(PVMenuStateOptionControls* state, const tmenuplace& place, const char* textId,
                          AlignType alignment)
{
    WGLabelDesc desc = menu_textdesc(place, MENU_FONT_FRUTIGER, CONTROLS_FONT_SIZE, textId, s_MenuFontColorBlue);
    desc.eAlignment = alignment;
    return menu_addwidget<WGLabel>(state, &desc, "info bar label !", CONTROLS_FILE, __LINE__);
}

} // namespace

void PVMenuStateOptionControls::CreateButtons()
{
    m_pReturnButton = menu_addreturnbutton(this, OnReturnButtonCallBack, this, CONTROLS_FILE, __LINE__);
}

void PVMenuStateOptionControls::CreateLogos()
{
    // The pictures' failures carry the screen base's own messages.
    auto controls_addpicture = [this](const tmenuplace& place) {
        // The place's name doubles as the sprite name, so renaming a picture here also changes
        // which sprite it asks for.
        WGImageDesc desc = menu_imagedesc(place, place.name);
        return CreateAndAddImage(&desc, CONTROLS_FILE);
    };
    m_pTitleLabel = menu_addtitle(this, "SetNameTitleLabel", "OPTIONS10", CONTROLS_FILE, __LINE__);
    // The box ends at 81.6 + 76.8 = 158.4 and the A picture starts at 159.3, so right alignment
    // brings the text up against it. The B text is the mirror case: its picture ends at 96 and the
    // left-aligned box starts at 101.6.
    m_pAButtonLabel = controls_addtext(this, {"SetNameTitleLabel", 81.6f, 143.2f, 0, 76.8f, 20}, "CONTROLS2", ALIGN_RIGHT);
    m_pBButtonLabel = controls_addtext(this, {"SetNameTitleLabel", 101.6f, 89.2f, 0, 76.8f, 150}, "CONTROLS1", ALIGN_LEFT);
    m_pWiimoteSide = controls_addpicture({"WiimoteSide", 42.6f, 57.6f, 2, 24.2f, 144.2f});
    m_pWiimoteFront = controls_addpicture({"WiimoteFront", 182.4f, 57.6f, 2, 31, 144.2f});
    // The lines tie each button picture to the remote: this one spans x 61 to 84.6, from inside
    // the side view, which ends at 66.8, to the B picture at 83.6. Moving a picture means moving
    // its line too.
    m_pCircleLineStraight = controls_addpicture({"CircleLineStraight", 61, 91.2f, 2, 23.6f, 11.6f});
    m_pCircleLineInclined = controls_addpicture({"CircleLineInclined", 168.8f, 101, 2, 33.6f, 44.2f});
    m_pAButton = controls_addpicture({"AButton", 159.3f, 140.2f, 1, 12.3f, 16.2f});
    m_pBButton = controls_addpicture({"BButton", 83.6f, 87.8f, 1, 12.4f, 21.1f});
    m_pCommandLabel = controls_addtext(this, {"SetNameTitleLabel", 82.9f, 217.5f, 0, 150, 40}, "COMMANDE", ALIGN_CENTER);
}

void PVMenuStateOptionControls::InitState()
{
    menu_createscreen(this, "MenuOptionControlsScreen");
    // The helper returns the animator not yet started, which leaves room to insert the six fades
    // from 0 to 255 before Start.
    WGWidgetAnimator* slide = menu_slidereturn(this, m_pReturnButton);
    for (WGImage* image : {m_pWiimoteSide, m_pWiimoteFront, m_pCircleLineStraight, m_pCircleLineInclined, m_pAButton,
                           m_pBButton})
        slide->InsertWidget(image, ANIM_FADE, 0, 255);
    slide->Start();
}

int PVMenuStateOptionControls::OnReturnButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                                      void* state)
{
    if (menu_buttonevent(widget, event, button) == MENU_EVENT_PRESS_A)
        menu_changestate(static_cast<PVMenuStateOptionControls*>(state), new PVMenuStateOptionChoice());
    return 1;
}
