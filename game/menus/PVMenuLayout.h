// What every menu screen shares: the widget descriptions filled with the menus' defaults and the
// standard button looks, the creation check that names the failing widget, the callback protocol
// of a menu button, the change of state, and the running menu's coach, trainees and camera.
#pragma once

#include "framework/wg_app.h"
#include "framework/wg_button.h"
#include "framework/wg_image.h"
#include "framework/wg_label.h"
#include "framework/wg_widgetanimator.h"
#include "game/PVException.h"
#include "game/PVGameTypes.h"
#include "game/PVMenu.h"
#include "game/PVMenuScreen.h"
#include "game/PVPalette.h"
#include "game/PVState.h"
#include "game/PVStateMachine.h"

constexpr const char* MENU_FONT_FRUTIGER = "Font_FrutigerLinotype";
constexpr Color MENU_WHITE = {255, 255, 255, 255};
// The default player, current while no player profile is chosen.
constexpr uint8_t MENU_DEFAULT_PROFILE = 3;
// Fractions of an animator's path per millisecond: a slide-in, a cascaded step or a fade.
constexpr float MENU_SLIDE_SPEED = 0.002f;
constexpr float MENU_STEP_SPEED = 0.004f;

// A widget's place: name, top-left corner, layer behind the near limit, size.
struct tmenuplace {
    const char* name;
    float x, y;
    float layer;
    float width, height;
};

enum eMenuButtonLook : int {
    MENU_LOOK_SMALL = 0,
    MENU_LOOK_LONG = 1,
    MENU_LOOK_BIG = 2,
    MENU_LOOK_QUARTER_TL = 3,
    MENU_LOOK_QUARTER_BL = 4,
    MENU_LOOK_QUARTER_TR = 5,
    MENU_LOOK_QUARTER_BR = 6,
    MENU_LOOK_COUNT = 7,
};

// A look's sprites, usual size, usual font size and text colour.
struct tmenulook {
    const char* unfocused;
    const char* focused;
    kq_vector2d size;
    kq_vector2d fontSize;
    Color textColor;
};

const tmenulook& menu_look(eMenuButtonLook look);

// The widget part: the place, the colour and render type 18; z read from the near limit now.
void menu_fillwidget(WGWidgetDesc& desc, const tmenuplace& place, Color color);
// A button of the look at the place (its size unless the place gives one), showing the text id.
WGButtonDesc menu_buttondesc(eMenuButtonLook look, const tmenuplace& place, const char* textId);
// A label of the menu font at the size given, showing the text id, shadowed, left aligned.
WGLabelDesc menu_labeldesc(const tmenuplace& place, kq_vector2d fontSize, const char* textId, Color color);
WGImageDesc menu_imagedesc(const tmenuplace& place, const char* sprite);

// "Exception while creating " or "Exception while adding " followed by the words: the message of
// the last failure, valid until the next one.
const char* menu_failuremessage(bool adding, const char* words);

// A new widget made from the description and added to the screen; otherwise it is deleted and
// the failure thrown, naming the widget by the words and the state by its file.
template <class W>
W* menu_addwidget(WGScreen* screen, WGWidgetDesc* desc, const char* words, const char* file, int line)
{
    auto* widget = new W();
    if (widget->Create(desc) == 0) {
        delete widget;
        throw PVException(menu_failuremessage(false, words), file, line);
    }
    if (screen->AddWidget(widget) == 0) {
        delete widget;
        throw PVException(menu_failuremessage(true, words), file, line);
    }
    return widget;
}

// A button added as above with its callback and the state as user data; its label's shadow off
// unless the look keeps it.
// Made from the description, its label fitted to its picture (menu_fitbutton).
WGButton* menu_addbutton(WGScreen* screen, WGButtonDesc* desc, WGWidgetCallBack callback, void* state,
                         const char* words, const char* file, int line, bool keepShadow = false);

enum eMenuEvent { MENU_EVENT_PRESS_A, MENU_EVENT_HOVER, MENU_EVENT_NONE };

// The callback protocol of a menu button: a just-pressed A is the action; a pointer move focuses
// the widget and selects the cursor of player 0 before the caller's own hover effect; anything
// else does nothing.
eMenuEvent menu_buttonevent(WGWidget* widget, WGEventType event, WGInput::eButtons button);

// Grows the screen's animator table by one linear animator of that speed; returns it.
WGWidgetAnimator* menu_addanimator(PVMenuScreen* screen, float speed);

// Hands the next state to the machine running the current one; the current state lives on as the
// machine's previous one until the change after this.
void menu_changestate(PVState* current, PVState* next);

// The menu mini game running now, or null (a screen shown outside the menus).
PVMenu* menu_running();
// The running mini game's camera; nothing without one.
void menu_setcamera(kq_vector3d position, int orientX, int orientY, int orientZ);
// Places the entity: its own position and angles, which its per-frame update writes to its actor,
// and the actor's at once.
void menu_placeentity(WGEntity* entity, kq_vector3d position, int angleY);
// The entity placed and turned about the vertical, visible, playing the animation from frame 0.
void menu_showentity(WGEntity* entity, kq_vector3d position, int angleY, const char* animation);
void menu_hideentity(WGEntity* entity);

// The menu trainee of an avatar: SKIN_EUROPEAN, SKIN_ASIAN, SKIN_AFRICAN of the men, then of the
// women. Any sex but SEX_MALE counts as female and a skin outside the three as SKIN_EUROPEAN, so
// a stored value never picks past the six.
eTraineeType menu_traineetype(int sex, int skin);

// The index of a language code in the application's table, ENGLISH for an unknown code.
WGApp::eLanguage menu_languageofcode(const char* code);

// The focused look the protocol gives on a pointer move, for events that give it too.
void menu_focus(WGWidget* widget);

// The wizard's horizontal sliders: a knob's left edge runs from 31 to 187 over the value range.
constexpr float MENU_SLIDER_LEFT = 31.0f;
constexpr float MENU_SLIDER_RIGHT = 187.0f;
constexpr float MENU_SLIDER_SPAN = MENU_SLIDER_RIGHT - MENU_SLIDER_LEFT;
// A knob, plus or minus button: the sprites given, font size (10, 12), white text, an empty
// label, empty entered and clicked sound names.
WGButtonDesc menu_sliderdesc(const tmenuplace& place, const char* unfocused, const char* focused,
                             const char* disabled);
// The knob's x for a value, in single precision as the sliders have always placed it.
float menu_sliderknobx(int value, int minimum, int range);
// Player 1's pointer x less half the knob's width, kept on the track.
float menu_sliderpointerx(const WGWidget* knob);
// Shows the text in the knob's label, visible at once and kept, and moves the knob to x.
void menu_sliderknobshow(WGButton* knob, uint16_t* text, float x);

constexpr const char* MENU_FONT_BORIS = "Font_BorisBlackBloxx";
// A multiline label without shadow of the font and alignment given; the titles' font spaces its
// symbols by -0.5.
WGLabelDesc menu_plainlabeldesc(const tmenuplace& place, const char* font, kq_vector2d fontSize, const char* textId,
                                Color color, AlignType alignment);

// Creates the state's screen of that name on the menus' background.
void menu_createscreen(PVMenuScreen* screen, const char* name);
// A new slide-in animator moving Back in from the left edge to (15.4, 217.3) and Validate from the
// right edge to (185, 217.3); the caller adds to it and starts it.
WGWidgetAnimator* menu_slidebackandvalidate(PVMenuScreen* screen, WGWidget* back, WGWidget* validate);

// The small Back button, named "ReturnButton", on the layer given, showing the text id; it slides
// in along MENU_RETURN_FROM to MENU_RETURN_TO.
const kq_vector2d MENU_RETURN_FROM = {-56.0f, 217.3f};
const kq_vector2d MENU_RETURN_TO = {15.4f, 217.3f};
const kq_vector2d MENU_VALIDATE_FROM = {256.0f, 217.3f};
const kq_vector2d MENU_VALIDATE_TO = {185.0f, 217.3f};
WGButtonDesc menu_returndesc(float layer, const char* textId, const char* clickedSound);
// A new slide-in animator of the screen moving the Back button into place; the caller starts it.
WGWidgetAnimator* menu_slidereturn(PVMenuScreen* screen, WGWidget* returnButton);

// The workout planning screens (block choice, planner, room and music).
class PVFourCorneredMenuBox;
// Back or Validate of a planning screen: a small button whose disabled look is its focused sprite,
// Back sounding "MenuBack".
WGButtonDesc menu_planbuttondesc(const tmenuplace& place, const char* textId, bool back);
// The screen title "SetNameTitleLabel" in white, showing the text id.
WGLabel* menu_plantitle(PVMenuScreen* screen, const char* textId, const char* words, const char* file, int line);
// A white frame at the place.
PVFourCorneredMenuBox* menu_planframe(PVMenuScreen* screen, const tmenuplace& place, const char* words,
                                      const char* file, int line);
// The text of the id in the info bar.
void menu_showinfo(PVMenuScreen* screen, const char* textId);

// Parts of the options screens and the credits.

// A label of the menus' plain text: multiline, symbols 0.5 closer, no shadow.
WGLabelDesc menu_textdesc(const tmenuplace& place, const char* font, kq_vector2d fontSize, const char* textId,
                          Color color);
// A screen's title at (16, 16), in white capitals.
WGLabel* menu_addtitle(WGScreen* screen, const char* name, const char* textId, const char* file, int line);

// A screen's own info bar, always shown: its text, band and icon, made in that order.
struct tmenuinfobar {
    WGLabel* label;
    WGImage* background;
    WGImage* icon;
};
tmenuinfobar menu_addinfobar(WGScreen* screen, const char* labelName, const char* textId, const char* file, int line);

// A button showing one picture in its four states, without text or sounds.
WGButtonDesc menu_picturedesc(const tmenuplace& place, const char* sprite);

// The back buttons' paths: "BackButton" (options menu, credits) from the left to its place at
// the bottom left, "ReturnButton" (the options' screens) from where it is made to the bottom left.
inline const kq_vector2d MENU_BACK_FROM = {-56.0f, 217.3f};
inline const kq_vector2d MENU_BACK_TO = {19.6f, 217.0f};

// "BackButton" made in its place, "Back" on it.
WGButton* menu_addbackbutton(PVMenuScreen* screen, WGWidgetCallBack callback, void* state, const char* file,
                             int line);
// "ReturnButton" made at its path's start with the going-back sound, "Back" on it.
WGButton* menu_addreturnbutton(PVMenuScreen* screen, WGWidgetCallBack callback, void* state, const char* file,
                               int line);
// A new slide-in animator moving the widget along the path; the caller adds to it and starts it.
WGWidgetAnimator* menu_slidein(PVMenuScreen* screen, WGWidget* widget, kq_vector2d from, kq_vector2d to);
