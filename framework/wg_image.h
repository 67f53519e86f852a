// The widget that shows one sprite of the sprite-set registry as a textured quad on the GUI plane,
// turned by an angle about its centre, turning by itself a step every drawn frame, or shown a
// quarter turn anticlockwise (the vertical variant). A sprite with a border is drawn in nine
// pieces, so that its corners keep their drawn shape whatever the image's size.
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

constexpr int WG_IMAGE_MAXPIECES = 9;

// A piece of an image: a rectangle of it, in GUI units from its top left corner before any turn,
// and the rectangle of the sprite it shows, in texture units (shown turned with the image's corners
// when it is vertical).
struct WGImagePiece {
    float x0, y0, x1, y1;
    float left, top, right, bottom;
};

// The pieces of a w x h image of the sprite: the whole sprite stretched over it, or for a sprite
// with a border nine, its corners at their drawn shape on the screen (whose pixels are not square
// in GUI units), as large as the image lets them be, the sides between them stretched along their
// length and the middle both ways. Returns how many, empty pieces left out.
int wg_image_pieces(WGSprite* sprite, float w, float h, WGImageCorners layout, WGImagePiece pieces[WG_IMAGE_MAXPIECES]);

// One quad of the sprite on the 256 by 256 virtual screen at depth z, tinted by the colour, its
// corners in drawing order.
void wg_image_drawquad(WGSprite* sprite, Color color, int render, const kq_vector2d corners[4], float z,
                       WGImageCorners layout);
