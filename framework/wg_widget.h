// The base of every element of the 2D user interface: a named rectangle of the 256 by 256 GUI
// space with a depth, a colour and a render mode, which reacts to the pointer and buttons, plays
// its sounds, steers the pointer cursor's look, passes every event on to one user callback and runs
// three effects on itself (move, resize around its centre, blink). Widgets are made from
// description records, which a kind may also fill from a layout field file.
#pragma once

#include "engine/core/kq_string.h"
#include "engine/core/kq_vector.h"
#include "engine/core/kq_xarraytemplate.h"
#include "framework/wg_alloc.h"
#include "framework/wg_input.h"

struct kq_tfield;
class WGTimer;

// The base acts on pressing, releasing, entering and leaving; dragging and moving only go through
// to the callback.
enum WGEventType {
    E_EVENT_BUTTON_JUST_PRESSED = 0,
    E_EVENT_BUTTON_JUST_RELEASED = 1,
    E_EVENT_MOUSE_DRAGGED = 2,
    E_EVENT_MOUSE_MOVED = 3,
    E_EVENT_MOUSE_ENTERED = 4,
    E_EVENT_MOUSE_EXITED = 5,
};

// E_STATE_COUNT is the number of states, not one a widget takes.
enum WidgetState { E_UNFOCUSED = 0, E_FOCUSED = 1, E_ACTIVATED = 2, E_DISABLED = 3, E_STATE_COUNT = 4 };

// The values index the column and row tables in wg_widget.cpp, whose range check runs from
// E_CENTERED to E_BOTTOM_RIGHT. A new alignment needs an entry in both tables and a wider check.
enum E_TEXT_ALIGNMENT {
    E_CENTERED = 0,
    E_CENTER_LEFT = 1,
    E_CENTER_RIGHT = 2,
    E_TOP_LEFT = 3,
    E_TOP_CENTER = 4,
    E_TOP_RIGHT = 5,
    E_BOTTOM_LEFT = 6,
    E_BOTTOM_CENTER = 7,
    E_BOTTOM_RIGHT = 8,
};

enum AlignType { ALIGN_LEFT = 0, ALIGN_CENTER = 1, ALIGN_RIGHT = 2, ALIGN_JUSTIFIED = 3 };

enum eWidgetAnimType {
    NO_ANIM = 0,
    ANIM_SCALE = 1,
    ANIM_WOAWOA = 2,
    ANIM_SWING = 3,
    ANIM_ZOOM_IN = 4,
    ANIM_SPRING = 5,
    ANIM_ELASTIC = 6,
};

// The order of the members matters, as colours are written as brace lists; a layout's "Color_"
// values 0 to 3 fill them in the same order.
struct Color {
    int m_iRed;
    int m_iGreen;
    int m_iBlue;
    int m_iAlpha;
};

// Textured with alpha: the render mode every widget starts with.
constexpr int WG_RENDER_MAPALPHA = 18;
// Widgets at this depth or farther are drawn but never hit.
constexpr float WG_WIDGET_HITDEPTH = 1000.0f;

// The starting depth is the driver's near limit, so the constructor asks for it at run time.
struct WGWidgetDesc {
    WGWidgetDesc();

    kq_vector3d vPosition;
    kq_vector2d vDimension;
    Color oColor = {255, 255, 255, 255};
    int iRenderType = WG_RENDER_MAPALPHA;
    kq_string sName;
    // The record doesn't free these three; null means no sound.
    char* sEnteredSoundName = nullptr;
    char* sExitedSoundName = nullptr;
    char* sClickedSoundName = nullptr;
};

// WGWidget::Create takes the base record and reads only its fields, so what is added here is left
// to the button kinds.
struct WGButtonDesc : WGWidgetDesc {
    kq_string sFontName;
    kq_string sUnfocusedSpriteName;
    kq_string sFocusedSpriteName;
    kq_string sActivatedSpriteName;
    kq_string sDisabledSpriteName;
    kq_vector2d vScaleIncrementOnHover = {0.5f, 0.5f};
    kq_vector2d vFontSize = {3.0f, 5.0f};
    kq_vector2d vLabelDimension;
    Color oTextColor = {0, 0, 0, 255};
    Color oBorderColor = {255, 255, 255, 255};
    uint16_t* sLabel = nullptr;
    char* sID = nullptr;
    E_TEXT_ALIGNMENT eAlign = E_CENTER_LEFT;
    int iMultiline = 0;
    AlignType eAlignment = ALIGN_LEFT;
    int bIsRolloverSensitive = 0;
    float fSymbolSpacing = 0.0f;
};

struct WGLabelDesc : WGWidgetDesc {
    // A label starts as a 1 by 1 box instead of the base's dimension.
    WGLabelDesc() { vDimension = kq_vector2d(1.0f, 1.0f); }

    uint16_t* sLabel = nullptr;
    char* sID = nullptr;
    kq_string sFontName;
    int iSpaceBetweenWords = 8;
    int iFadeIn = 0;
    float fDisplayDuration = -1.0f;
    float fFadeSpeed = 5.0f;
    AlignType eAlignment = ALIGN_LEFT;
    kq_vector2d vFontSize = {3.0f, 5.0f};
    int iMultiline = 0;
    float fItalicOffset = 0.0f;
    float fSymbolSpacing = 0.0f;
    int iShadow = 1;
    eWidgetAnimType eAnimationType = NO_ANIM;
    float fAnimationSpeed = 0.3f;
    kq_vector2d vAnimationFactor = {1.0f, 1.0f};
};

class WGWidget;
// Answers 1 when the frame's event dispatch may go on.
using WGWidgetCallBack = int (*)(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* userData);

// The position is the top left corner, with x growing to the right and the size added to it for
// the far edges. Callers start effects and Update carries them on, so a widget that isn't updated
// neither moves nor resizes.
class WGWidget : public WGHeapObject {
public:
    WidgetState m_eState;
    // The initial values are taken by Create. Only the position is renewed later, by
    // UpdateInitialPosition, which AlignTo also calls.
    kq_vector2d m_vInitialPosition;
    kq_vector2d m_vInitialDimension;
    Color m_oInitialColor;
    float m_fXPos;
    float m_fYPos;
    float m_fZPos;
    float m_fHeight;
    float m_fWidth;
    Color m_oColor;
    int m_iRenderType;
    kq_string m_sName;
    int m_iIsVisible;
    int m_iIsEnabled;
    // The move and resize flags are 1 while the effect runs; Update clears each one when both of
    // its axes have arrived.
    int m_iTranslateEffect;
    int m_iScaleEffect;
    int m_iBlinkEffect;
    // These two are units per millisecond of the GUI's clock.
    float m_fTranslateSpeed;
    float m_fScaleSpeed;
    // Holds the blink's period in seconds, so a larger value blinks more slowly.
    float m_fBlinkSpeed;
    int m_iBlinkToAlpha;
    // Target of the top left corner; a later Translate replaces it on the way.
    kq_vector2d m_vTranslatedPos;
    kq_vector2d m_vScaledSize;
    // Owned by the widget and null until the first Blink with a period other than zero.
    WGTimer* m_pBlinkTimer;
    char* m_sEnteredSoundName;
    char* m_sExitedSoundName;
    char* m_sClickedSoundName;
    // May be null: events then change the widget alone and dispatch goes on.
    WGWidgetCallBack m_oCallBack;
    void* m_pUserData;
    // Null until Create, which Blink and ActiveTimers allow for. The blink timer is also listed
    // here when the list exists as it is made.
    kq_xarraytemplate<WGTimer*>* m_pInnerTimers;
    // A widget that follows another one at a fixed offset; nothing sets them yet.
    int m_bIsLinked;
    WGWidget* m_pWidgetLinkedTo;
    kq_vector2d m_vPositionDiff;

    WGWidget();
    virtual ~WGWidget();
    WGWidget(const WGWidget&) = delete;
    WGWidget& operator=(const WGWidget&) = delete;

    virtual int Create(WGWidgetDesc* desc);
    virtual void Update();
    virtual void FillWidgetDescFromField(kq_tfield* field, WGWidgetDesc* desc, int index);
    // The base draws nothing and answers 1; a visible kind overrides this.
    virtual int Render() { return 1; }
    virtual int OnEvent(WGEventType event, WGInput::eButtons button);
    virtual int Contains(kq_vector2d p);
    virtual int IsUnderPosition(kq_vector2d p);
    virtual int IsUnderCursor();
    // Keeps the top left corner in place, unlike Scale, which grows around the centre.
    virtual void Resize(kq_vector2d size);
    virtual void SetEnabled(int enabled);
    // Blinking passes through here, while SetAlpha writes the colour directly and skips an
    // override.
    virtual void SetColor(Color color) { m_oColor = color; }
    // Forwards to the version with two floats, so overriding that one covers both. In C++ such an
    // override hides this form in the derived class unless a using declaration brings it back.
    virtual void MoveTo(kq_vector2d position) { MoveTo(position.x, position.y); }
    virtual void MoveTo(float x, float y);
    virtual void HCenterTo(float x, float w);
    virtual void HCenterTo(WGWidget* other);
    virtual void VCenterTo(float y, float h);
    virtual void VCenterTo(WGWidget* other);
    virtual void AlignTo(WGWidget* target, E_TEXT_ALIGNMENT align, float dx, float dy);
    virtual void UpdateInitialPosition() { m_vInitialPosition = kq_vector2d(m_fXPos, m_fYPos); }
    virtual void Translate(kq_vector2d target, float speed) { Translate(target.x, target.y, speed); }
    virtual void Translate(float x, float y, float speed);
    // Leaves the widget where it has got to, without jumping to the target.
    virtual void StopTranslate() { m_iTranslateEffect = 0; }
    virtual void Scale(kq_vector2d size, float speed) { Scale(size.x, size.y, speed); }
    virtual void Scale(float width, float height, float speed);
    virtual void Blink(float period, int alpha);
    virtual void ActiveTimers(int on);
    virtual void SetRenderType(int type) { m_iRenderType = type; }

    // Asks the virtual hit test, and only an answer of exactly 1 counts as a hit.
    WGWidget* GetWidgetUnderPosition(kq_vector2d p) { return IsUnderPosition(p) == 1 ? this : nullptr; }

    // Goes through the virtual MoveTo, so a kind can react; SetX and SetY write the position
    // without telling it.
    void Move(kq_vector2d delta) { MoveTo(m_fXPos + delta.x, m_fYPos + delta.y); }
    void SetX(float x) { m_fXPos = x; }
    void SetY(float y) { m_fYPos = y; }
    void SetWidth(float width) { m_fWidth = width; }
    void SetHeight(float height) { m_fHeight = height; }
    void SetAlpha(int alpha) { m_oColor.m_iAlpha = alpha; }
    void SetVisible(int visible) { m_iIsVisible = visible; }
    float GetX() const { return m_fXPos; }
    float GetY() const { return m_fYPos; }
    float GetZIndex() const { return m_fZPos; }
    float GetWidth() const { return m_fWidth; }
    float GetHeight() const { return m_fHeight; }
    kq_vector2d GetPosition() const { return {m_fXPos, m_fYPos}; }
    kq_vector2d GetDimension() const { return {m_fWidth, m_fHeight}; }
    Color GetColor() const { return m_oColor; }
    char* GetName() { return m_sName.getstrbuffer(); }
    kq_string GetNameAsString() const { return kq_string(m_sName); }
    int IsVisible() const { return m_iIsVisible; }
    int IsEnabled() const { return m_iIsEnabled; }
    void SetWidgetCallBack(WGWidgetCallBack callback, void* userData)
    {
        // There is one callback at a time: a new one replaces the last, and null removes it.
        m_oCallBack = callback;
        m_pUserData = userData;
    }

    // Where a label of that size sits inside this widget.
    kq_vector2d GetLabelPosition(kq_vector2d labelSize, E_TEXT_ALIGNMENT align, int centredText);
    // Needs no widget, so a label can be placed in any rectangle; the version above passes this
    // widget's own.
    static kq_vector2d GetLabelPosition(kq_vector2d boxSize, kq_vector2d boxPosition, kq_vector2d labelSize,
                                        E_TEXT_ALIGNMENT align, int centredText);

protected:
    // The step is the distance allowed in this frame and must not be negative, or the target is
    // never reached.
    void UpdateScale(float step);
    void UpdateTranslate(float step);

private:
    void PlayWidgetSound(const char* name);
};

// The last frame's length in milliseconds on the GUI's clock.
float wg_widget_guiframetime();
