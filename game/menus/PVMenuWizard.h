// What the later profile-wizard screens share: the wizard's title, the Back and right-hand buttons
// sliding in along the bottom edge, the hint in the info bar, and the column of five long buttons
// that unfolds downwards one step after the other.
#pragma once

#include "game/PVFourCorneredMenuBox.h"
#include "game/menus/PVMenuLayout.h"

constexpr int WIZARD_COLUMN_ROWS = 5;
constexpr float WIZARD_BOTTOM_Y = 217.3f;

// The screen of that name on the menu background, built and shown (Create of the screen part).
void wizard_createscreen(PVMenuScreen* screen, const char* name);

// The title of the wizard's screens ("Create a profile") or another id at the same place.
WGLabel* wizard_addtitle(PVMenuScreen* screen, const char* textId, const char* file);

// A small button at its start place, clicked sound "MenuBack" when asked; activated and disabled
// sprites as given (the focused or the unfocused sprite).
WGButtonDesc wizard_smalldesc(const char* name, float x, float y, const char* textId, bool backSound,
                              const char* stillSprite);

// The left button slides in from the left edge, the right one from the right edge.
void wizard_slideleft(WGWidgetAnimator* animator, WGWidget* button);
void wizard_slideright(WGWidgetAnimator* animator, WGWidget* button);

// The info bar shows the text of the id in the current language.
void wizard_showhint(PVMenuScreen* screen, const char* textId);

// The column: animator 1 slides Back in, animators 2 to 5 each carry the buttons still stacked
// under the last one placed down one pitch; 1 and 2 start now.
void wizard_unfold(PVMenuScreen* screen, WGButton* back, WGButton* const column[WIZARD_COLUMN_ROWS]);
// Every frame: each finished step starts the next again (a running step then advances twice a
// frame, so steps 3 to 5 take about half the time of step 2).
void wizard_cascade(PVMenuScreen* screen, int& step3Started, int& step4Started);
// The top of row i (0..4) once unfolded.
float wizard_columny(int row);

// The menu's coach at the origin, shown, with the camera on it; hidden again.
void wizard_showcoach();
void wizard_hidecoach();
// An entity of the menu at the origin, unturned, shown and animated at a quarter of the frames.
void wizard_placeentity(WGEntity* entity);
// A framed box at the place; its failures name it by the words.
PVFourCorneredMenuBox* wizard_addbox(PVMenuScreen* screen, const tmenuplace& place, const char* words,
                                     const char* file);
