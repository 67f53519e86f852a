// The framed panel behind the game's text blocks and button groups: the box's rectangle drawn as
// nine images (four 8 x 8 corners, four stretched edges and a stretched middle) rebuilt from the
// rectangle every frame, so that moving, resizing, blinking or tinting the box carries its frame.
#pragma once

#include "framework/wg_image.h"
#include "framework/wg_widget.h"

class PVFourCorneredMenuBox : public WGWidget {
public:
    // The pieces, owned by the box and added to no screen. The sprites named bottom right and
    // bottom left are drawn for the opposite corners.
    WGImage* m_pTopRightCorner = nullptr;
    WGImage* m_pBottomRightCorner = nullptr;
    WGImage* m_pTopLeftCorner = nullptr;
    WGImage* m_pBottomLeftCorner = nullptr;
    WGImage* m_pTopLine = nullptr;
    WGImage* m_pBottomLine = nullptr;
    WGImage* m_pLeftLine = nullptr;
    WGImage* m_pRightLine = nullptr;
    WGImage* m_pMiddle = nullptr;

    PVFourCorneredMenuBox() = default;
    ~PVFourCorneredMenuBox() override;

    // 1; a failure throws PVException.
    int Create(WGWidgetDesc* desc) override;
    void Update() override;
    int Render() override;
    void Resize(kq_vector2d size) override;
    void SetColor(Color color) override;
    using WGWidget::MoveTo;
    void MoveTo(float x, float y) override;
    void Blink(float period, int alpha) override;

private:
    template <class Action>
    void ForEachPiece(Action action);
    // Every piece at its place; with resize, the edges and the middle at their sizes too.
    void PlacePieces(bool resize);
};
