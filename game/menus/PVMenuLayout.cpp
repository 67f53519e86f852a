/*
 * Turns compact place and look tables into filled widget descriptions, then makes widgets from
 * them and puts them on a screen. menu_fillwidget sets the common part, the description builders
 * add fonts, sprites and sounds, some builders override a few of those fields, and the adding
 * functions pass the result to menu_addwidget, which throws on failure. Animators come from
 * menu_addanimator and are returned unstarted, so a caller can insert more widgets first. Other
 * helpers reach shared state: the cursor, the running mini game and the single failure message
 * buffer.
 */
#include "game/menus/PVMenuLayout.h"

#include <cstdio>

#include "engine/core/kq_str.h"
#include "engine/kernel/kq_driver.h"
#include "engine/level/kq_actor.h"
#include "framework/wg_app.h"
#include "framework/wg_cursor.h"
#include "framework/wg_entity.h"
#include "framework/wg_minigame.h"
#include "framework/wg_subtitle.h"
#include "game/PVFourCorneredMenuBox.h"

namespace {

constexpr const char* LAYOUT_ENTERED_SOUND = "MenuButtonEnter";
constexpr const char* LAYOUT_CLICKED_SOUND = "MenuButtonClicked";

// Indexed directly by eMenuButtonLook, so the rows must follow the enum. Bottom left comes before
// top right there; swapping those two rows would give the quarter buttons each other's sprites.
const tmenulook LAYOUT_LOOKS[MENU_LOOK_COUNT] = {
    {"SmallButtonUnfocused", "SmallButtonFocused", {56.0f, 23.0f}, {10.0f, 12.0f}, s_MenuFontColorBlue},
    {"LongButtonUnfocused", "LongButtonFocused", {230.2f, 17.0f}, {8.0f, 10.0f}, s_MenuFontColorBlue},
    {"BigButtonUnfocused", "BigButtonFocused", {84.0f, 23.0f}, {8.0f, 10.0f}, s_MenuFontColorBlue},
    {"MenuButtonTLUnfocused", "MenuButtonTLFocused", {85.6f, 22.5f}, {11.0f, 14.0f}, MENU_WHITE},
    {"MenuButtonBLUnfocused", "MenuButtonBLFocused", {85.6f, 22.5f}, {11.0f, 14.0f}, MENU_WHITE},
    {"MenuButtonTRUnfocused", "MenuButtonTRFocused", {85.6f, 22.5f}, {11.0f, 14.0f}, MENU_WHITE},
    {"MenuButtonBRUnfocused", "MenuButtonBRFocused", {85.6f, 22.5f}, {11.0f, 14.0f}, MENU_WHITE},
};

char* layout_text(const char* text) { return const_cast<char*>(text); }

} // namespace

// The look must be below MENU_LOOK_COUNT, as it indexes the table without a check. The reference
// stays valid for the whole run because the table is static.
const tmenulook& menu_look(eMenuButtonLook look) { return LAYOUT_LOOKS[look]; }

void menu_fillwidget(WGWidgetDesc& desc, const tmenuplace& place, Color color)
{
    desc.sName.copy(place.name);
    desc.vPosition = kq_vector3d(place.x, place.y, kq_driver_getznearlimit() + place.layer);
    desc.vDimension = kq_vector2d(place.width, place.height);
    desc.oColor = color;
    desc.iRenderType = WG_RENDER_MAPALPHA;
}

WGButtonDesc menu_buttondesc(eMenuButtonLook look, const tmenuplace& place, const char* textId)
{
    const tmenulook& style = menu_look(look);
    WGButtonDesc desc;
    menu_fillwidget(desc, place, MENU_WHITE);
    // A width of zero or less asks for the look's own size, and the place's height is then dropped
    // as well: 0 by 0 with the top left quarter look gives 85.6 by 22.5. A positive width keeps
    // both numbers of the place, so the height must then be given too.
    if (place.width <= 0.0f) desc.vDimension = style.size;
    desc.sEnteredSoundName = layout_text(LAYOUT_ENTERED_SOUND);
    desc.sClickedSoundName = layout_text(LAYOUT_CLICKED_SOUND);
    desc.sFontName.copy(MENU_FONT_FRUTIGER);
    desc.sUnfocusedSpriteName.copy(style.unfocused);
    desc.sDisabledSpriteName.copy(style.unfocused);
    desc.sFocusedSpriteName.copy(style.focused);
    desc.sActivatedSpriteName.copy(style.focused);
    desc.vFontSize = style.fontSize;
    desc.oTextColor = style.textColor;
    desc.oBorderColor = MENU_WHITE;
    desc.sID = layout_text(textId);
    desc.eAlign = E_CENTERED;
    desc.eAlignment = ALIGN_CENTER;
    return desc;
}

WGLabelDesc menu_labeldesc(const tmenuplace& place, kq_vector2d fontSize, const char* textId, Color color)
{
    WGLabelDesc desc;
    menu_fillwidget(desc, place, color);
    desc.sFontName.copy(MENU_FONT_FRUTIGER);
    desc.vFontSize = fontSize;
    desc.sID = layout_text(textId);
    return desc;
}

WGImageDesc menu_imagedesc(const tmenuplace& place, const char* sprite)
{
    WGImageDesc desc;
    menu_fillwidget(desc, place, MENU_WHITE);
    desc.sSpriteName.copy(sprite);
    return desc;
}

const char* menu_failuremessage(bool adding, const char* words)
{
    // One game thread; the message is read by the catcher before any other screen is built.
    static char message[128];
    // snprintf cuts the text to 127 characters and terminates it. "Exception while creating "
    // takes 25 of them, which leaves 102 for the words.
    std::snprintf(message, sizeof message, "%s%s", adding ? "Exception while adding " : "Exception while creating ",
                  words);
    return message;
}

WGButton* menu_addbutton(WGScreen* screen, WGButtonDesc* desc, WGWidgetCallBack callback, void* state,
                         const char* words, const char* file, int line, bool keepShadow)
{
    auto* button = menu_addwidget<WGButton>(screen, desc, words, file, line);
    button->SetWidgetCallBack(callback, state);
    if (!keepShadow && button->GetLabelWidget() != nullptr) button->GetLabelWidget()->m_iShadow = 0;
    menu_fitbutton(button);
    return button;
}

eMenuEvent menu_buttonevent(WGWidget* widget, WGEventType event, WGInput::eButtons button)
{
    // Tested first, so a press leaves focus and cursor as they are. A just-pressed button other
    // than A falls through to the next test and gives MENU_EVENT_NONE.
    if (event == E_EVENT_BUTTON_JUST_PRESSED && button == WGInput::BUTTON_A) return MENU_EVENT_PRESS_A;
    if (event != E_EVENT_MOUSE_MOVED) return MENU_EVENT_NONE;
    widget->m_eState = E_FOCUSED;
    WGCursor::getsingleton()->SetCurrentState(E_SELECTED, 0);
    return MENU_EVENT_HOVER;
}

WGWidgetAnimator* menu_addanimator(PVMenuScreen* screen, float speed)
{
    // The count has to grow before the slot is written, because the index below is the new count
    // less one. With two animators already there, m_iNbAnim becomes 3 and the new one goes into
    // slot 2.
    screen->AddNbAnims(1);
    auto* animator = new WGWidgetAnimator();
    animator->SetAnimationProgressType(PROGRESS_LINEAR);
    // At MENU_SLIDE_SPEED, 0.002, a path takes 1 / 0.002 = 500 ms; at MENU_STEP_SPEED, 0.004, it
    // takes 250 ms.
    animator->SetAnimationSpeed(speed);
    screen->m_pTabAnimator[screen->m_iNbAnim - 1] = animator;
    return animator;
}

void menu_changestate(PVState* current, PVState* next) { current->m_pStateMachine->ChangeState(next); }

// The cast yields null both when no mini game runs and when the running one is not a PVMenu, so
// callers need a single null test.
PVMenu* menu_running() { return dynamic_cast<PVMenu*>(g_pMiniGame); }

void menu_setcamera(kq_vector3d position, int orientX, int orientY, int orientZ)
{
    // Tests the global rather than menu_running(), so the camera also moves for a running mini
    // game of another kind.
    if (g_pMiniGame == nullptr) return;
    g_pMiniGame->m_vCamPos = position;
    g_pMiniGame->m_iCamOrientX = orientX;
    g_pMiniGame->m_iCamOrientY = orientY;
    g_pMiniGame->m_iCamOrientZ = orientZ;
}

void menu_placeentity(WGEntity* entity, kq_vector3d position, int angleY)
{
    if (entity == nullptr || entity->m_pActor == nullptr) return;
    entity->m_vPosition = position;
    entity->m_iRotationX = entity->m_iRotationZ = 0;
    entity->m_iRotationY = angleY;
    kq_actor_setpos(entity->m_pActor, position.x, position.y, position.z);
    kq_actor_setang(entity->m_pActor, 0, angleY, 0);
}

void menu_showentity(WGEntity* entity, kq_vector3d position, int angleY, const char* animation)
{
    if (entity == nullptr || entity->m_pActor == nullptr) return;
    menu_placeentity(entity, position, angleY);
    entity->PlayAnim(animation, nullptr);
    entity->SetAnimFrame(animation, 0.0f);
    // Display goes on last, after the entity is placed and its animation set to frame 0, so a
    // hidden entity does not reappear where it was last left.
    kq_actor_setdisplayon(entity->m_pActor);
}

void menu_hideentity(WGEntity* entity)
{
    if (entity != nullptr && entity->m_pActor != nullptr) kq_actor_setdisplayoff(entity->m_pActor);
}

eTraineeType menu_traineetype(int sex, int skin)
{
    // Within a sex: European, Asian, African, while eSkin counts European, African, Asian.
    static const int BY_SKIN[3] = {0, 2, 1};
    const int first = sex == SEX_MALE ? TRAINEE_EUROPEAN_MAN : TRAINEE_EUROPEAN_WOMAN;
    // The range test guards the table index. For an African man, SKIN_AFRICAN is 1 and BY_SKIN[1]
    // is 2, so the result is TRAINEE_EUROPEAN_MAN + 2.
    const int offset = skin >= SKIN_EUROPEAN && skin <= SKIN_ASIAN ? BY_SKIN[skin] : 0;
    return static_cast<eTraineeType>(first + offset);
}

WGApp::eLanguage menu_languageofcode(const char* code)
{
    // A null code fails the loop condition on the first test and ends up as ENGLISH. kq_str_cmp
    // gives 0 for equal strings, so the first match wins.
    for (int language = 0; code != nullptr && language < WGApp::LANGUAGE_COUNT; ++language)
        if (kq_str_cmp(code, WGApp::g_sLanguageAvailable[language]) == 0)
            return static_cast<WGApp::eLanguage>(language);
    return WGApp::ENGLISH;
}

void menu_focus(WGWidget* widget)
{
    widget->m_eState = E_FOCUSED;
    WGCursor::getsingleton()->SetCurrentState(E_SELECTED, 0);
}

WGButtonDesc menu_sliderdesc(const tmenuplace& place, const char* unfocused, const char* focused,
                             const char* disabled)
{
    // A knob's label shows the state's own text once the value is known.
    static uint16_t noText[1] = {0};
    static char noSound[1] = {0};
    WGButtonDesc desc = menu_buttondesc(MENU_LOOK_SMALL, place, nullptr);
    desc.sUnfocusedSpriteName.copy(unfocused);
    desc.sFocusedSpriteName.copy(focused);
    desc.sActivatedSpriteName.copy(focused);
    desc.sDisabledSpriteName.copy(disabled);
    desc.sEnteredSoundName = noSound;
    desc.sClickedSoundName = noSound;
    desc.vFontSize = kq_vector2d(10.0f, 12.0f);
    desc.oTextColor = MENU_WHITE;
    desc.sLabel = noText;
    return desc;
}

float menu_sliderknobx(int value, int minimum, int range)
{
    // Linear from the left stop: with minimum 0 and range 10, value 5 gives 31 + 156 * 5 / 10 =
    // 109, while 0 and 10 give 31 and 187. The range is maximum less minimum and, as the divisor,
    // must not be 0. Nothing is clamped here, so a value outside the range lands off the track.
    return MENU_SLIDER_LEFT + MENU_SLIDER_SPAN * static_cast<float>(value - minimum) / static_cast<float>(range);
}

float menu_sliderpointerx(const WGWidget* knob)
{
    // Half the knob's width is taken off so that its centre, not its left edge, follows the
    // pointer. A pointer at 100 with a knob 10 wide gives 95; a pointer at 20 gives 15, which is
    // raised to 31.
    const float x = WGCursor::getsingleton()->GetPosition(0)->x - knob->GetWidth() * 0.5f;
    return x < MENU_SLIDER_LEFT ? MENU_SLIDER_LEFT : (x > MENU_SLIDER_RIGHT ? MENU_SLIDER_RIGHT : x);
}

void menu_sliderknobshow(WGButton* knob, uint16_t* text, float x)
{
    knob->GetLabelWidget()->SetText(text, 1, 0, -1.0f);
    knob->MoveTo(x, knob->GetY());
}

WGLabelDesc menu_plainlabeldesc(const tmenuplace& place, const char* font, kq_vector2d fontSize, const char* textId,
                                Color color, AlignType alignment)
{
    WGLabelDesc desc = menu_labeldesc(place, fontSize, textId, color);
    desc.sFontName.copy(font);
    desc.iMultiline = 1;
    desc.iShadow = 0;
    desc.eAlignment = alignment;
    // Spacing changes for this font alone. menu_textdesc differs here: it tightens the symbols
    // whatever the font.
    if (kq_str_cmp(font, MENU_FONT_BORIS) == 0) desc.fSymbolSpacing = -0.5f;
    return desc;
}

void menu_createscreen(PVMenuScreen* screen, const char* name)
{
    PVMenuScreenDesc desc;
    desc.sName.copy(name);
    desc.bDefaultBackground = 1;
    screen->Create(&desc);
}

WGWidgetAnimator* menu_slidebackandvalidate(PVMenuScreen* screen, WGWidget* back, WGWidget* validate)
{
    WGWidgetAnimator* slide = menu_slidereturn(screen, back);
    slide->InsertWidget(validate, ANIM_TRANSLATE, MENU_VALIDATE_FROM, MENU_VALIDATE_TO, 1, 1);
    return slide;
}

WGButtonDesc menu_returndesc(float layer, const char* textId, const char* clickedSound)
{
    // The size of 0 by 0 picks the look's 56 by 23, and the start x of -56 then puts the right
    // edge at exactly 0, just outside the screen.
    WGButtonDesc desc = menu_buttondesc(MENU_LOOK_SMALL, {"ReturnButton", MENU_RETURN_FROM.x, MENU_RETURN_FROM.y, layer, 0, 0},
                                        textId);
    desc.sClickedSoundName = layout_text(clickedSound);
    return desc;
}

WGWidgetAnimator* menu_slidereturn(PVMenuScreen* screen, WGWidget* returnButton)
{
    return menu_slidein(screen, returnButton, MENU_RETURN_FROM, MENU_RETURN_TO);
}

namespace {

const tmenuplace PLAN_TITLE = {"SetNameTitleLabel", 16, 16, 0, 200, 150};

} // namespace

WGButtonDesc menu_planbuttondesc(const tmenuplace& place, const char* textId, bool back)
{
    WGButtonDesc desc = menu_buttondesc(MENU_LOOK_SMALL, place, textId);
    // Replaces the unfocused picture chosen by menu_buttondesc, so the button looks the same
    // disabled as focused.
    desc.sDisabledSpriteName.copy(menu_look(MENU_LOOK_SMALL).focused);
    if (back) desc.sClickedSoundName = layout_text("MenuBack");
    return desc;
}

WGLabel* menu_plantitle(PVMenuScreen* screen, const char* textId, const char* words, const char* file, int line)
{
    WGLabelDesc desc = menu_labeldesc(PLAN_TITLE, kq_vector2d(11.0f, 16.0f), textId, MENU_WHITE);
    desc.sFontName.copy(MENU_FONT_BORIS);
    desc.iMultiline = 1;
    desc.fSymbolSpacing = -0.5f;
    desc.iShadow = 0;
    return menu_addwidget<WGLabel>(screen, &desc, words, file, line);
}

PVFourCorneredMenuBox* menu_planframe(PVMenuScreen* screen, const tmenuplace& place, const char* words,
                                      const char* file, int line)
{
    WGWidgetDesc desc;
    menu_fillwidget(desc, place, MENU_WHITE);
    return menu_addwidget<PVFourCorneredMenuBox>(screen, &desc, words, file, line);
}

void menu_showinfo(PVMenuScreen* screen, const char* textId)
{
    screen->ShowInfoBar(WGSubTitle::getsingleton()->GetUnicodeFromID(textId));
}

WGLabelDesc menu_textdesc(const tmenuplace& place, const char* font, kq_vector2d fontSize, const char* textId,
                          Color color)
{
    WGLabelDesc desc = menu_labeldesc(place, fontSize, textId, color);
    desc.sFontName.copy(font);
    desc.iMultiline = 1;
    desc.fSymbolSpacing = -0.5f;
    desc.iShadow = 0;
    return desc;
}

WGLabel* menu_addtitle(WGScreen* screen, const char* name, const char* textId, const char* file, int line)
{
    WGLabelDesc desc =
        menu_textdesc({name, 16, 16, 0, 200, 150}, MENU_FONT_BORIS, kq_vector2d(11.0f, 16.0f), textId, MENU_WHITE);
    return menu_addwidget<WGLabel>(screen, &desc, "info bar label !", file, line);
}

tmenuinfobar menu_addinfobar(WGScreen* screen, const char* labelName, const char* textId, const char* file, int line)
{
    tmenuinfobar bar{};
    WGLabelDesc label = menu_textdesc({labelName, 52, 42, 0, 200, 150}, MENU_FONT_FRUTIGER, kq_vector2d(8.0f, 10.0f),
                                      textId, s_MenuFontColorBlue);
    bar.label = menu_addwidget<WGLabel>(screen, &label, "info bar label !", file, line);
    // The band spans y 35 to 83 on layer 1, behind the text at y 42 and the icon at y 50, which
    // are both on layer 0.
    WGImageDesc band = menu_imagedesc({"InfoBarBackground", 0, 35, 1, 256, 48}, "InfoBarBackground");
    // Built by hand rather than with menu_addwidget because the creating and the adding failure
    // use different words. The ownership rule is the same: the image is deleted here only while
    // the screen has not accepted it.
    bar.background = new WGImage();
    if (bar.background->Create(&band) == 0) {
        delete bar.background;
        throw PVException(menu_failuremessage(false, "info bar background!"), file, line);
    }
    if (screen->AddWidget(bar.background) == 0) {
        delete bar.background;
        throw PVException(menu_failuremessage(true, "the info bar background"), file, line);
    }
    WGImageDesc icon = menu_imagedesc({"MyLittleI", 27, 50, 0, 17, 17}, "MyLittleI");
    bar.icon = menu_addwidget<WGImage>(screen, &icon, "my little I !", file, line);
    return bar;
}

WGButtonDesc menu_picturedesc(const tmenuplace& place, const char* sprite)
{
    // Built without menu_buttondesc, so no look size stands in for a missing one: the place must
    // carry its own width and height.
    WGButtonDesc desc;
    menu_fillwidget(desc, place, MENU_WHITE);
    desc.sUnfocusedSpriteName.copy(sprite);
    desc.sFocusedSpriteName.copy(sprite);
    desc.sActivatedSpriteName.copy(sprite);
    desc.sDisabledSpriteName.copy(sprite);
    return desc;
}

WGButton* menu_addbackbutton(PVMenuScreen* screen, WGWidgetCallBack callback, void* state, const char* file, int line)
{
    // Made at the end of its path, so it is in position even if no slide is run. It keeps the
    // usual click sound from menu_buttondesc.
    WGButtonDesc desc =
        menu_buttondesc(MENU_LOOK_SMALL, {"BackButton", MENU_BACK_TO.x, MENU_BACK_TO.y, 6, 55.5f, 23.5f}, "GENERIC1");
    return menu_addbutton(screen, &desc, callback, state, "back button", file, line);
}

WGButton* menu_addreturnbutton(PVMenuScreen* screen, WGWidgetCallBack callback, void* state, const char* file,
                               int line)
{
    // Made at the start of its path, where x -56 plus width 56 ends at 0, so it stays out of view
    // until a slide moves it.
    WGButtonDesc desc =
        menu_buttondesc(MENU_LOOK_SMALL, {"ReturnButton", MENU_RETURN_FROM.x, MENU_RETURN_FROM.y, 0, 56, 23}, "GENERIC1");
    desc.sClickedSoundName = layout_text("MenuBack");
    desc.sDisabledSpriteName.copy(menu_look(MENU_LOOK_SMALL).focused);
    return menu_addbutton(screen, &desc, callback, state, "profile button", file, line);
}

WGWidgetAnimator* menu_slidein(PVMenuScreen* screen, WGWidget* widget, kq_vector2d from, kq_vector2d to)
{
    WGWidgetAnimator* animator = menu_addanimator(screen, MENU_SLIDE_SPEED);
    animator->InsertWidget(widget, ANIM_TRANSLATE, from, to, 1, 1);
    return animator;
}
