// The clickable widget of every screen: a rectangle showing one of four sprites by its state, with
// an optional text label placed inside it. It owns its image and its label, which are not widgets
// of the screen: the button alone is hit.
#pragma once

#include <cstdint>

#include "engine/core/kq_string.h"
#include "engine/core/kq_vector.h"
#include "framework/wg_widget.h"

class WGImage;
class WGLabel;

class WGButton : public WGWidget {
public:
    WGImage* m_pButtonImage; // owned; null without a sprite name
    WGLabel* m_pButtonLabel; // owned; null without a text or a text id
    kq_string m_sSpriteNames[E_STATE_COUNT];
    E_TEXT_ALIGNMENT m_eAlign;
    kq_vector2d m_vScaleIncrementOnHover;

    WGButton();
    ~WGButton() override;

    // 0 when the image or the label cannot be made; the caller then deletes the button.
    int Create(WGWidgetDesc* desc) override;
    void Update() override;
    void FillWidgetDescFromField(kq_tfield* field, WGWidgetDesc* desc, int index) override;
    int Render() override;
    int OnEvent(WGEventType event, WGInput::eButtons button) override;
    void Resize(kq_vector2d size) override;
    void SetEnabled(int enabled) override;
    void SetColor(Color color) override;
    void MoveTo(kq_vector2d position) override { MoveTo(position.x, position.y); }
    void MoveTo(float x, float y) override;
    void HCenterTo(float x, float w) override;
    void HCenterTo(WGWidget* other) override;
    void VCenterTo(float y, float h) override;
    void VCenterTo(WGWidget* other) override;
    void UpdateInitialPosition() override;
    void Translate(kq_vector2d target, float speed) override { Translate(target.x, target.y, speed); }
    void Translate(float x, float y, float speed) override;
    void Scale(kq_vector2d size, float speed) override { Scale(size.x, size.y, speed); }
    void Scale(float width, float height, float speed) override;
    void Blink(float period, int alpha) override;
    void SetRenderType(int type) override;
    // The label's text id, null without a label.
    virtual char* GetID();

    void SetSprite(const char* name, WidgetState state);
    void SetSpriteAllState(const char* name);
    void SetText(uint16_t* text);
    void SetTextFromID(const char* id);
    uint16_t* GetText();
    WGLabel* GetLabelWidget() { return m_pButtonLabel; }
    void SetBackGroundColor(Color color);
    void SetTextColor(Color color);
    void SetFontSize(kq_vector2d size);
    // The button and its image only; the label keeps its size.
    void ScaleImageOnly(kq_vector2d size, float speed);

protected:
    void ShowStateSprite();

private:
    void PlaceLabel(const uint16_t* text);
    void ReplaceLabel();
};
