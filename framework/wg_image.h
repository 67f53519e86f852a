// The widget that shows one sprite of the sprite-set registry as a textured quad on the GUI plane,
// turned by an angle about its centre, turning by itself a step every drawn frame, or shown a
// quarter turn anticlockwise (the vertical variant).
#pragma once

#include "engine/core/kq_string.h"
#include "engine/core/kq_vector.h"
#include "framework/wg_widget.h"

class WGSprite;

struct WGImageDesc : WGWidgetDesc {
    kq_string sSpriteName;
    int iVertical = 0;
    int iRotate = 0;
};

class WGImage : public WGWidget {
public:
    WGSprite* m_pSprite;
    int m_iIsVertical;
    int m_iRotate;
    float m_fAngle;
    float m_fCurrentAngle;
    float m_fAngleStep;
    kq_vector2d m_vRotationCenter;
    kq_vector2d m_vRotationVector;

    WGImage();
    ~WGImage() override;

    // 1 when the image has its sprite, else 0 (it stays usable).
    int Create(WGWidgetDesc* desc) override;
    void Update() override { WGWidget::Update(); }
    void FillWidgetDescFromField(kq_tfield* field, WGWidgetDesc* desc, int index) override;
    int Render() override;
    int OnEvent(WGEventType event, WGInput::eButtons button) override;
    void SetEnabled(int enabled) override;
    void SetColor(Color color) override { WGWidget::SetColor(color); }

    // The name compared ignoring the case of A-Z.
    void SetSprite(kq_string name);
    // The name compared exactly.
    void SetSprite(char* name);

private:
    void RenderPlain();
    void RenderVertical();
};

// Which sprite corner each quad corner shows.
enum WGImageCorners { WG_IMAGE_PLAINCORNERS, WG_IMAGE_VERTICALCORNERS };

// One quad of the sprite on the 256 by 256 virtual screen at depth z, tinted by the colour, its
// corners in drawing order.
void wg_image_drawquad(WGSprite* sprite, Color color, int render, const kq_vector2d corners[4], float z,
                       WGImageCorners layout);
