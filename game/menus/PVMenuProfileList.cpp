/*
 * Builds the shared parts of the profile list pages and runs the colour feedback of their entries.
 * The adding functions each fill a description and hand it to the layout helpers, so a failure
 * arrives as an exception rather than a null result. A page's callbacks then pass their events,
 * with the matching icon, to profilelist_pressed, which keeps text and icon the same colour and
 * reports a press.
 */
#include "game/menus/PVMenuProfileList.h"

namespace {

constexpr float PROFILELIST_LABEL_X = 71.4f;
const tmenuplace PROFILELIST_TITLE = {"SetNameTitleLabel", 16, 16, 0, 200, 150};
const tmenuplace PROFILELIST_FRAMES[PROFILELIST_ENTRIES] = {{"BackGround", 24.4f, 84.2f, 3, 207.8f, 34},
                                                            {"BackGround", 24.4f, 131.4f, 3, 207.8f, 34},
                                                            {"BackGround", 24.4f, 178.6f, 3, 207.8f, 34}};
// Frames are kept top, bottom, middle while made top to bottom.
const int PROFILELIST_FRAME_MEMBER[PROFILELIST_ENTRIES] = {0, 2, 1};

char* profilelist_text(const char* text) { return const_cast<char*>(text); }

} // namespace

WGButton* profilelist_addentry(PVMenuScreen* screen, const tprofileentry& entry, WGWidgetCallBack callback,
                               void* state, const char* file)
{
    WGButtonDesc desc = menu_buttondesc(MENU_LOOK_SMALL, entry.button, entry.textId);
    // Blanks the picture of all four states, so the label alone is seen and its colour has to
    // carry the hover feedback.
    for (kq_string* sprite : {&desc.sUnfocusedSpriteName, &desc.sFocusedSpriteName, &desc.sActivatedSpriteName,
                              &desc.sDisabledSpriteName})
        sprite->copy("EmptyImage");
    desc.vFontSize = kq_vector2d(14.2f, 18.0f);
    desc.oTextColor = s_MenuFontColorBlue;
    desc.eAlign = E_CENTER_LEFT;
    desc.eAlignment = ALIGN_LEFT;
    desc.sEnteredSoundName = profilelist_text("");
    desc.sClickedSoundName = profilelist_text("");
    WGButton* button = menu_addbutton(screen, &desc, callback, state, "demo button", file, __LINE__);
    WGLabel* label = button->GetLabelWidget();
    // Done after menu_addbutton, which itself fits the label, so that this x is the last one set;
    // y stays as it was.
    if (label != nullptr) label->MoveTo(PROFILELIST_LABEL_X, label->GetY());
    return button;
}

WGImage* profilelist_addicon(PVMenuScreen* screen, const tprofileentry& entry, const char* file)
{
    WGImageDesc desc = menu_imagedesc(entry.icon, entry.sprite);
    desc.oColor = s_MenuFontColorBlue;
    auto* icon = menu_addwidget<WGImage>(screen, &desc, "demo button", file, __LINE__);
    icon->SetEnabled(0);
    return icon;
}

WGLabel* profilelist_addtitle(PVMenuScreen* screen, const char* file)
{
    WGLabelDesc desc = menu_labeldesc(PROFILELIST_TITLE, kq_vector2d(11.0f, 16.0f), "GESPROF1", MENU_WHITE);
    desc.sFontName.copy("Font_BorisBlackBloxx");
    desc.iMultiline = 1;
    desc.fSymbolSpacing = -0.5f;
    desc.iShadow = 0;
    return menu_addwidget<WGLabel>(screen, &desc, "info bar label !", file, __LINE__);
}

void profilelist_addframes(PVMenuScreen* screen, PVFourCorneredMenuBox* frames[PROFILELIST_ENTRIES], const char* file)
{
    for (int i = 0; i < PROFILELIST_ENTRIES; ++i) {
        WGWidgetDesc desc;
        menu_fillwidget(desc, PROFILELIST_FRAMES[i], MENU_WHITE);
        // Step 1 makes the middle frame and stores it at index 2; step 2 makes the bottom one and
        // stores it at index 1.
        frames[PROFILELIST_FRAME_MEMBER[i]] =
            menu_addwidget<PVFourCorneredMenuBox>(screen, &desc, "info bar label !", file, __LINE__);
    }
}

bool profilelist_pressed(WGWidget* entry, WGEventType event, WGInput::eButtons button, WGImage* icon)
{
    // The cast is unchecked, so the entry must be a WGButton.
    auto* list = static_cast<WGButton*>(entry);
    // Handled before menu_buttonevent, which would report a pointer exit as MENU_EVENT_NONE and
    // leave both parts green.
    if (event == E_EVENT_MOUSE_EXITED) {
        list->SetTextColor(s_MenuFontColorBlue);
        icon->SetColor(s_MenuFontColorBlue);
        return false;
    }
    const eMenuEvent happened = menu_buttonevent(entry, event, button);
    if (happened == MENU_EVENT_HOVER) {
        list->SetTextColor(s_MenuFontColorGreen);
        icon->SetColor(s_MenuFontColorGreen);
    }
    return happened == MENU_EVENT_PRESS_A;
}
