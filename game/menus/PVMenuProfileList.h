// The pages of the profile management (the manager and its data menu) share their look: a title,
// three large list entries in frames, each with an icon that turns green with its text while the
// pointer is over it.
#pragma once

#include "game/PVFourCorneredMenuBox.h"
#include "game/menus/PVMenuLayout.h"

// One list entry: the button and its icon with the icon's sprite.
struct tprofileentry {
    tmenuplace button;
    const char* textId;
    tmenuplace icon;
    const char* sprite;
};

constexpr int PROFILELIST_ENTRIES = 3;

// The entry (text only, its label moved right of the icon) and its icon, disabled; failures say
// "demo button".
WGButton* profilelist_addentry(PVMenuScreen* screen, const tprofileentry& entry, WGWidgetCallBack callback,
                               void* state, const char* file);
WGImage* profilelist_addicon(PVMenuScreen* screen, const tprofileentry& entry, const char* file);
// The title "GESPROF1" and the three frames, top, bottom and middle; failures say "info bar label !".
WGLabel* profilelist_addtitle(PVMenuScreen* screen, const char* file);
void profilelist_addframes(PVMenuScreen* screen, PVFourCorneredMenuBox* frames[PROFILELIST_ENTRIES], const char* file);
// An entry's callback protocol: hovering turns its text and icon green, leaving turns them blue;
// true on a press of A.
bool profilelist_pressed(WGWidget* entry, WGEventType event, WGInput::eButtons button, WGImage* icon);
