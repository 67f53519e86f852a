// The text widget: a UTF-16 text, given or looked up by a localisation id, printed with a font of
// the registry at the label's own character size, on one line or wrapped at its width, aligned,
// with an optional drop shadow, fading in when shown and out when hidden, hiding itself after a
// display duration, and optionally animated. Its box follows its text: measured again whenever
// the text or the size changes. Its "size" as a widget is its character size.
#pragma once

#include <cstdint>

#include "engine/core/kq_string.h"
#include "engine/core/kq_vector.h"
#include "framework/wg_widget.h"

class WGLabel : public WGWidget {
public:
    // Ids keep this many characters with their terminator.
    static constexpr int ID_SIZE = 16;

    WGTimer* m_pTimer; // display duration, owned
    kq_vector2d m_vFontSize;
    kq_string m_sFontName;
    int m_iSpaceBetweenWords;
    uint16_t* m_pLabel; // the caller's or the language table's text, not owned
    char m_sID[ID_SIZE];
    kq_vector2d m_vLabelCenterPoint;
    int m_iCurrentFontIndex;
    int m_iMultiline;
    int m_iShadow;
    eWidgetAnimType m_eAnimationType;
    float m_fAnimationSpeed;
    kq_vector2d m_vPositionOffset;
    kq_vector2d m_vFontSizeOffset;
    WGTimer* m_pAnimationTimer; // owned
    kq_vector2d m_vAnimationFactor;
    int m_iFadeInEffect;
    float m_fFadeSpeed; // alpha units per millisecond
    float m_fItalicOffset;
    float m_fSymbolSpacing;
    AlignType m_eAlignment;

    WGLabel();
    ~WGLabel() override;

    // 0 unless exactly one of a text and an id is given.
    int Create(WGWidgetDesc* desc) override;
    void Update() override;
    void FillWidgetDescFromField(kq_tfield* field, WGWidgetDesc* desc, int index) override;
    int Render() override;
    int OnEvent(WGEventType event, WGInput::eButtons button) override;
    int IsUnderPosition(kq_vector2d p) override;
    // The characters' size alone; the box follows at the next fit.
    void Resize(kq_vector2d size) override { m_vFontSize = size; }
    void SetEnabled(int enabled) override;
    void SetColor(Color color) override { WGWidget::SetColor(color); }
    void MoveTo(kq_vector2d position) override { MoveTo(position.x, position.y); }
    void MoveTo(float x, float y) override;

    // A duration of -1 keeps the text shown; any other hides it after that many seconds.
    void SetText(uint16_t* text, int visible, int fadeIn, float displayDuration);
    // Keeps the id's first 15 characters; the text is looked up with the whole id.
    void SetTextFromID(const char* id, int visible, int fadeIn, float displayDuration);
    uint16_t* GetText() { return m_pLabel; }
    char* GetFontName() { return m_sFontName.getstrbuffer(); }
    kq_vector2d GetCurrentCharSize() const { return m_vFontSize; }
    void SetFontSize(kq_vector2d size);
    // Measures the box from the text at the current size.
    void AdaptWidthAndHeight();
    void HCenter();

private:
    void KeepID(const char* id);
    void UpdateCentrePoint();
    void MakeAnimationTimer();
    int FadeStep() const;
    kq_vector2d PrintPoint(kq_vector2d origin) const;
    void PrintWithShadow(kq_vector2d at, float wrapWidth);
    void UpdateCharacterScale(float step);
    void FollowLink();
    void Animate();
    void CentreGrowth(kq_vector2d sizeOffset);
    void CentreProportionally(float sx, float sy);
};
