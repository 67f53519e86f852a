/*
 * Lays nine images over a widget's rectangle and keeps them in step with it. A constant table
 * gives each piece its member pointer, sprite, failure messages and a formula for each coordinate
 * and size; creating, placing and drawing all walk that table in the same order. Each override
 * calls the base widget first and then passes the change on to the pieces, so placement reads the
 * rectangle as the base left it. Failures are thrown as PVException.
 */
#include "game/PVFourCorneredMenuBox.h"

#include "engine/kernel/kq_driver.h"
#include "game/PVException.h"

namespace {

constexpr const char* BOX_FILE = "PVFourCorneredMenuBox";
constexpr float BOX_CORNER = 8.0f;
// The bottom edge is raised, and the middle shortened, by half a unit.
constexpr float BOX_BOTTOMRAISE = 0.5f;
constexpr float BOX_PIECEDEPTH = 4.0f;

// One coordinate of a piece: box origin + factor * box extent + offset.
struct tboxaxis {
    // With origin 10 and extent 100, the pair {1, -8} puts a piece at 10 + 100 - 8 = 102, and the
    // pair {1, -16} gives it a size of 100 - 16 = 84.
    float factor, offset;
    float at(float origin, float extent) const { return origin + factor * extent + offset; }
    float size(float extent) const { return factor * extent + offset; }
};

struct tboxpiece {
    WGImage* PVFourCorneredMenuBox::*member;
    const char* sprite;
    tboxaxis x, y, width, height;
    const char* createfailure;
    const char* renderfailure;
};

constexpr tboxaxis BOX_START = {0.0f, 0.0f};
constexpr tboxaxis BOX_INNER = {0.0f, BOX_CORNER};
constexpr tboxaxis BOX_FAREDGE = {1.0f, -BOX_CORNER};
constexpr tboxaxis BOX_CORNERSIZE = {0.0f, BOX_CORNER};
// The length left between two corners, positive only for an extent above 16; the middle's height
// needs one above 16.5. In a box at y 20 and 50 high, the middle starts at 28 and is 33.5 high, so
// it ends at 61.5, exactly where the raised bottom line begins.
constexpr tboxaxis BOX_SPAN = {1.0f, -2.0f * BOX_CORNER};

// In creation, update and drawing order.
constexpr tboxpiece BOX_PIECES[] = {
    {&PVFourCorneredMenuBox::m_pTopRightCorner, "MenuBoxTopRightCorner", BOX_FAREDGE, BOX_START, BOX_CORNERSIZE,
     BOX_CORNERSIZE, "Exception while creating top right corner", "Exception while rendering top right corner"},
    {&PVFourCorneredMenuBox::m_pBottomRightCorner, "MenuBoxBotRightCorner", BOX_START, BOX_FAREDGE, BOX_CORNERSIZE,
     BOX_CORNERSIZE, "Exception while creating bottom right corner", "Exception while rendering bottom right corner"},
    {&PVFourCorneredMenuBox::m_pTopLeftCorner, "MenuBoxTopLeftCorner", BOX_START, BOX_START, BOX_CORNERSIZE,
     BOX_CORNERSIZE, "Exception while creating top left corner", "Exception while rendering top left corner"},
    {&PVFourCorneredMenuBox::m_pBottomLeftCorner, "MenuBoxBotLeftCorner", BOX_FAREDGE, BOX_FAREDGE, BOX_CORNERSIZE,
     BOX_CORNERSIZE, "Exception while creating bottom left corner", "Exception while rendering bottom left corner"},
    {&PVFourCorneredMenuBox::m_pTopLine, "MenuBoxTopLine", BOX_INNER, BOX_START, BOX_SPAN, BOX_CORNERSIZE,
     "Exception while creating top line", "Exception while rendering top line"},
    {&PVFourCorneredMenuBox::m_pBottomLine, "MenuBoxBotLine", BOX_INNER, {1.0f, -BOX_CORNER - BOX_BOTTOMRAISE},
     BOX_SPAN, BOX_CORNERSIZE, "Exception while creating bottom line", "Exception while rendering bottom line"},
    {&PVFourCorneredMenuBox::m_pLeftLine, "MenuBoxLeftLine", BOX_START, BOX_INNER, BOX_CORNERSIZE, BOX_SPAN,
     "Exception while creating left line", "Exception while rendering left line"},
    {&PVFourCorneredMenuBox::m_pRightLine, "MenuBoxRightLine", BOX_FAREDGE, BOX_INNER, BOX_CORNERSIZE, BOX_SPAN,
     "Exception while creating right line", "Exception while rendering right"},
    {&PVFourCorneredMenuBox::m_pMiddle, "MenuBoxDot", BOX_INNER, BOX_INNER, BOX_SPAN,
     {1.0f, -2.0f * BOX_CORNER - BOX_BOTTOMRAISE}, "Exception while creating right line",
     "Exception while rendering right"},
};

// The source lines the creation failures report, in piece order.
constexpr int BOX_FIRSTPIECELINE = 40;
constexpr int BOX_PIECELINESTEP = 10;

} // namespace

// Before Create all the members are null, so the action runs for no piece.
template <class Action>
void PVFourCorneredMenuBox::ForEachPiece(Action action)
{
    // A box whose creation failed part way has only its first pieces.
    for (const tboxpiece& piece : BOX_PIECES)
        if (WGImage* image = this->*piece.member) action(piece, image);
}

PVFourCorneredMenuBox::~PVFourCorneredMenuBox()
{
    ForEachPiece([](const tboxpiece&, WGImage* image) { delete image; });
}

int PVFourCorneredMenuBox::Create(WGWidgetDesc* desc)
{
    if (WGWidget::Create(desc) == 0) throw PVException("Exception while creating Menu Box !", BOX_FILE, 27);
    int line = BOX_FIRSTPIECELINE;
    for (const tboxpiece& piece : BOX_PIECES) {
        WGImageDesc image;
        image.sName.copy(piece.sprite);
        image.sSpriteName.copy(piece.sprite);
        image.vPosition = kq_vector3d(piece.x.at(m_fXPos, m_fWidth), piece.y.at(m_fYPos, m_fHeight),
                                      kq_driver::getznearlimit() + BOX_PIECEDEPTH);
        image.vDimension = kq_vector2d(piece.width.size(m_fWidth), piece.height.size(m_fHeight));
        image.oColor = desc->oColor;
        image.iRenderType = desc->iRenderType;
        WGImage*& made = this->*piece.member;
        // Stored in the member before its own Create runs, so that a piece whose creation fails
        // still has an owner and is deleted with the box.
        made = new WGImage();
        if (made->Create(&image) == 0) throw PVException(piece.createfailure, BOX_FILE, line);
        made->SetEnabled(0);
        // Moves on only after a success, so a failure reports its own piece's number: the third
        // piece, the top left corner, gives 40 + 2 * 10 = 60.
        line += BOX_PIECELINESTEP;
    }
    return 1;
}

// A piece's place depends on the extent as well as the origin, so a resize has to move pieces too:
// widening the box from 100 to 120 shifts the right edge by 20. A plain move changes no size, so
// MoveTo skips that part.
void PVFourCorneredMenuBox::PlacePieces(bool resize)
{
    ForEachPiece([&](const tboxpiece& piece, WGImage* image) {
        image->MoveTo(piece.x.at(m_fXPos, m_fWidth), piece.y.at(m_fYPos, m_fHeight));
        if (resize) image->Resize(kq_vector2d(piece.width.size(m_fWidth), piece.height.size(m_fHeight)));
    });
}

void PVFourCorneredMenuBox::Update()
{
    WGWidget::Update();
    // Placed between the base update and the pieces' own, so that a change the base makes to the
    // rectangle reaches them in the same frame.
    PlacePieces(true);
    ForEachPiece([](const tboxpiece&, WGImage* image) { image->Update(); });
}

int PVFourCorneredMenuBox::Render()
{
    if (WGWidget::Render() == 0) throw PVException("Exception while rendering Menu box", BOX_FILE, -1);
    ForEachPiece([](const tboxpiece& piece, WGImage* image) {
        // The throw ends the walk, so the pieces later in the table are not drawn. A line of -1
        // makes PVException::Report leave out the file and line.
        if (image->Render() == 0) throw PVException(piece.renderfailure, BOX_FILE, -1);
    });
    return 1;
}

void PVFourCorneredMenuBox::Resize(kq_vector2d size)
{
    WGWidget::Resize(size);
    PlacePieces(true);
}

// Update refreshes only place and size, so a colour has to be handed to the pieces here, as a
// blink is in Blink.
void PVFourCorneredMenuBox::SetColor(Color color)
{
    WGWidget::SetColor(color);
    ForEachPiece([&](const tboxpiece&, WGImage* image) { image->SetColor(color); });
}

void PVFourCorneredMenuBox::MoveTo(float x, float y)
{
    WGWidget::MoveTo(x, y);
    PlacePieces(false);
}

void PVFourCorneredMenuBox::Blink(float period, int alpha)
{
    WGWidget::Blink(period, alpha);
    ForEachPiece([&](const tboxpiece&, WGImage* image) { image->Blink(period, alpha); });
}
