/*
 * Builds two framed bubbles out of image cells, keeps one of them by the coach's projected head
 * and fills it with a randomly drawn tip. A tip request is filtered, one answer is written to the
 * tip label, and the bubble is then sized and laid out around that label, outwards from the top
 * cell of its middle column. Later updates project the head again and either slide the spike along
 * the frame or lay out the other bubble. The label must hold its text before the layout, which
 * measures it, and the cells must exist before the per-update move.
 */
#include "game/PVWorkoutState.h"

#include "engine/core/kq_sys.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_driver.h"
#include "engine/level/kq_model.h"
#include "engine/level/kq_skin.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"
#include "framework/wg_font.h"
#include "game/PVCoach.h"
#include "game/PVExerciseTipsManager.h"
#include "game/PVTipsManager.h"
#include "game/PVWorkout.h"

namespace {

constexpr float BUBBLE_EDGE = 4.4f;
constexpr float BUBBLE_SPIKE_WIDTH = 12.85f;
constexpr float BUBBLE_SPIKE_HEIGHT = 17.5f;
constexpr float BUBBLE_MARGIN = 10.0f;
constexpr float BUBBLE_SPIKE_SLACK = 2.0f;
constexpr float BUBBLE_GUI_WIDTH = 255.0f; // the GUI's x runs to 255 here, not 256
constexpr float BUBBLE_X = 178.2f;
constexpr float BUBBLE_Y = 153.6f;
constexpr float BUBBLE_BELOW_Y = 133.6f; // the spike cell of bubble 0
constexpr float BUBBLE_ABOVE_Y = 55.0f;  // the spike cell of bubble 1
constexpr float BUBBLE_HIDDEN = 255.0f;
constexpr float BUBBLE_DEPTH_ABOVE_NEAR = 6.0f;
constexpr float BUBBLE_HEAD_LOD1 = 700.0f;
constexpr float BUBBLE_HEAD_LOD2 = 65000.0f;
constexpr float BUBBLE_GUI_HEIGHT = 256.0f;
constexpr float BUBBLE_LABEL_PERMANENT = -1.0f;
constexpr const char* WORKOUT_FONT = "Font_FrutigerLinotype";

// Both bubbles share a cell's width but not its height: the 17.5 unit spike is in the top row of
// bubble 0 and in the bottom row of bubble 1, both times in column 2.
struct BubbleCell {
    const char* sName;
    const char* sSprite[2]; // by bubble
    float fWidth;
    float fHeight[2]; // by bubble
};

// By column, then row.
const BubbleCell BUBBLE_CELLS[PVWorkoutState::NB_COLUMNS][PVWorkoutState::NB_ROWS] = {
    {{"IntroTipsBubbleCornerUL", {"BubbleTopLeft", "BubbleTopLeft"}, BUBBLE_EDGE, {BUBBLE_EDGE, BUBBLE_EDGE}},
     {"IntroTipsBubbleLeft", {"BubbleLeft", "BubbleLeft"}, BUBBLE_EDGE, {BUBBLE_EDGE, BUBBLE_EDGE}},
     {"IntroTipsBubbleCornerDL", {"BubbleDownLeft", "BubbleDownLeft"}, BUBBLE_EDGE, {BUBBLE_EDGE, BUBBLE_EDGE}}},
    {{"IntroTipsBubbleLoopUpLeft", {"BubbleUp", "BubbleUp"}, BUBBLE_EDGE, {BUBBLE_EDGE, BUBBLE_EDGE}},
     {"IntroTipsBubbleLoopCenterLeft", {"BubbleCenter", "BubbleCenter"}, BUBBLE_EDGE, {BUBBLE_EDGE, BUBBLE_EDGE}},
     {"IntroTipsBubbleLoopDownLeft", {"BubbleDown", "BubbleDown"}, BUBBLE_EDGE, {BUBBLE_EDGE, BUBBLE_EDGE}}},
    {{"IntroTipsBubbleSpike", {"BubbleSpike", "BubbleUp"}, BUBBLE_SPIKE_WIDTH, {BUBBLE_SPIKE_HEIGHT, BUBBLE_EDGE}},
     {"IntroTipsBubbleCenter", {"BubbleCenter", "BubbleCenter"}, BUBBLE_SPIKE_WIDTH, {BUBBLE_EDGE, BUBBLE_EDGE}},
     {"IntroTipsBubbleCenterDown",
      {"BubbleDown", "BubbleSpikeReverse"},
      BUBBLE_SPIKE_WIDTH,
      {BUBBLE_EDGE, BUBBLE_SPIKE_HEIGHT}}},
    {{"IntroTipsBubbleLoopUpRight", {"BubbleUp", "BubbleUp"}, BUBBLE_EDGE, {BUBBLE_EDGE, BUBBLE_EDGE}},
     {"IntroTipsBubbleLoopCenterRight", {"BubbleCenter", "BubbleCenter"}, BUBBLE_EDGE, {BUBBLE_EDGE, BUBBLE_EDGE}},
     {"IntroTipsBubbleLoopDownRight", {"BubbleDown", "BubbleDown"}, BUBBLE_EDGE, {BUBBLE_EDGE, BUBBLE_EDGE}}},
    {{"IntroTipsBubbleCornerUR", {"BubbleTopRight", "BubbleTopRight"}, BUBBLE_EDGE, {BUBBLE_EDGE, BUBBLE_EDGE}},
     {"IntroTipsBubbleRight", {"BubbleRight", "BubbleRight"}, BUBBLE_EDGE, {BUBBLE_EDGE, BUBBLE_EDGE}},
     {"IntroTipsBubbleCornerDR", {"BubbleDownRight", "BubbleDownRight"}, BUBBLE_EDGE, {BUBBLE_EDGE, BUBBLE_EDGE}}},
};

// The spike cell's place; every other cell starts at the common place.
kq_vector2d bubble_start(int bubble, int column, int row)
{
    // Column 2, row 0 is the cell the rest of a bubble is laid out from, in bubble 1 too, where
    // the spike's picture is in row 2.
    if (column != 2 || row != 0) return {BUBBLE_X, BUBBLE_Y};
    return {BUBBLE_X, bubble == 0 ? BUBBLE_BELOW_Y : BUBBLE_ABOVE_Y};
}

float bubble_right(const WGWidget* cell) { return cell->GetX() + cell->GetWidth(); }
float bubble_bottom(const WGWidget* cell) { return cell->GetY() + cell->GetHeight(); }

} // namespace

// The cast is unchecked, so these states must run on a PVWorkout's machine. A null machine gives a
// null workout.
PVWorkout* PVWorkoutState::Workout() const { return static_cast<PVWorkout*>(m_pStateMachine); }

WGLabelDesc PVWorkoutState::LabelDesc(const char* name, const char* id, kq_vector3d at, kq_vector2d size,
                                      kq_vector2d fontSize, AlignType alignment, Color color)
{
    WGLabelDesc desc;
    desc.sName.copy(name);
    desc.sID = const_cast<char*>(id);
    desc.vPosition = kq_vector3d(at.x, at.y, kq_driver_getznearlimit() + at.z);
    desc.vDimension = size;
    desc.oColor = color;
    desc.sFontName.copy(WORKOUT_FONT);
    desc.vFontSize = fontSize;
    desc.eAlignment = alignment;
    desc.iMultiline = 1;
    desc.iShadow = 0;
    desc.iSpaceBetweenWords = 8;
    desc.iFadeIn = 0;
    desc.fDisplayDuration = BUBBLE_LABEL_PERMANENT;
    desc.fFadeSpeed = 5.0f;
    return desc;
}

void PVWorkoutState::PlayAnimation(std::initializer_list<WGEntity*> entities, const char* animation)
{
    for (WGEntity* entity : entities)
        if (entity != nullptr) entity->PlayAnim(animation, nullptr);
}

void PVWorkoutState::StartTimer(WGTimer* timer, float seconds, const char* name, WGTimerCallback callback)
{
    // The callback's data is this object as a PVWorkoutState pointer. A callback must cast it back
    // to that type before going to a derived class, since with several bases the addresses may
    // differ.
    timer->Init(seconds, 0, 1, name, 0, nullptr, nullptr, callback, this);
    timer->Reset();
    timer->Start();
}

WGImageDesc PVWorkoutState::ImageDesc(const char* name, const char* sprite, kq_vector3d at, kq_vector2d size,
                                      int renderType)
{
    WGImageDesc desc;
    desc.sName.copy(name);
    desc.sSpriteName.copy(sprite);
    desc.vPosition = kq_vector3d(at.x, at.y, kq_driver_getznearlimit() + at.z);
    desc.vDimension = size;
    desc.iRenderType = renderType;
    return desc;
}

void PVWorkoutState::UpdateState()
{
    // The first cell stands for the whole set: it is null until CreateBubble has run, and there is
    // nothing to move before that.
    if (m_pTipsBubble[0][0][0] != nullptr) UpdateBubblePos();
}

void PVWorkoutState::CreateBubble()
{
    // A second call keeps the existing cells instead of adding another set of widgets.
    if (m_pTipsBubble[0][0][0] != nullptr) return;
    for (int bubble = 0; bubble < NB_BUBBLES; ++bubble)
        for (int column = 0; column < NB_COLUMNS; ++column)
            for (int row = 0; row < NB_ROWS; ++row) {
                const BubbleCell& cell = BUBBLE_CELLS[column][row];
                WGImageDesc desc;
                desc.sName.copy(cell.sName);
                // The bubble's number keeps the names apart, as both bubbles take theirs from the
                // same table entry.
                desc.sName.appenddec(bubble);
                desc.sSpriteName.copy(cell.sSprite[bubble]);
                const kq_vector2d at = bubble_start(bubble, column, row);
                desc.vPosition = kq_vector3d(at.x, at.y, kq_driver_getznearlimit() + BUBBLE_DEPTH_ABOVE_NEAR);
                desc.vDimension = kq_vector2d(cell.fWidth, cell.fHeight[bubble]);
                WGImage* image = CreateAndAddImage(&desc, "PVWorkoutState");
                m_pTipsBubble[bubble][column][row] = image;
                AddWidgetFadeToBandAnimator(image);
            }
}

// Finds the head inside the coach's model, turns and moves that point into the world, then
// projects it through the workout's current camera. The result therefore changes with the coach's
// pose and with each step of a glide.
kq_vector2d PVWorkoutState::Get2DCoachHeadPosition()
{
    PVWorkout* workout = Workout();
    PVCoach* coach = workout != nullptr ? workout->GetCoach() : nullptr;
    if (coach == nullptr || coach->m_pModel == nullptr) return {0.0f, 0.0f};
    const float distance = (workout->m_vCamPos - coach->m_vPosition).Length();
    // The head is looked up in the scene of one detail level: 0 below 700 units, 1 from 700, 2
    // from 65000. At a distance of 800 it is level 1.
    const int lod = distance >= BUBBLE_HEAD_LOD2 ? 2 : distance >= BUBBLE_HEAD_LOD1 ? 1 : 0;
    kq_tscn3d* scene = kq_skin_getscn3d(kq_model_getskin(coach->m_pModel), lod);
    kq_tobj3d* head = scene != nullptr ? kq_scn3d_getnamedobj3d(scene, ":Head") : nullptr;
    if (head == nullptr) return {0.0f, 0.0f};
    float x = 0.0f, y = 0.0f, z = 0.0f;
    kq_obj3d_getpos(head, &x, &y, &z);
    const float c = kq_eng3d_getfcos(coach->m_iRotationY);
    const float s = kq_eng3d_getfsin(coach->m_iRotationY);
    // Turns the point about the vertical axis and mirrors its depth: with c = 1 and s = 0, x is
    // kept and z changes sign. The coach's position is added after the turn, so the turn is about
    // the coach's own origin.
    float px = x * c + z * s + coach->m_vPosition.x;
    float py = y + coach->m_vPosition.y;
    float pz = x * s - z * c + coach->m_vPosition.z;
    kq_teng3dmatrix* matrix = kq_eng3d_newmatrix();
    kq_eng3d_angletomatrixxzy(matrix, workout->m_iCamOrientX, workout->m_iCamOrientY, workout->m_iCamOrientZ);
    // The coordinates are passed by address: px and py go in as a world position and come out as
    // the place on screen.
    kq_eng3d_projectpointtocamera2d(workout->m_vCamPos.x, workout->m_vCamPos.y, workout->m_vCamPos.z, matrix, &px, &py,
                                    &pz);
    kq_eng3d_freematrix(matrix);
    return {px, py};
}

// The bubble below the head starts at its spike's top: it leaves every head above that clear, and
// only a head further down takes the bubble above. (A head below two fifths of the screen took the
// bubble above, whose text and spike reach down to 117 units: a head just below that line, as in
// the demonstrations' view, was hidden under a tip of three lines.)
void PVWorkoutState::ChooseGoodBubble()
{
    const kq_vector2d head = Get2DCoachHeadPosition();
    // The limit is in GUI units and the head in pixels, so the limit is scaled: on a screen 480
    // pixels high it is 133.6 * 480 / 256 = 250.5. A head at 300 takes bubble 1. The (0, 0) of a
    // head not found takes bubble 0.
    const float below = BUBBLE_BELOW_Y * static_cast<float>(kq_screen_getsizey()) / BUBBLE_GUI_HEIGHT;
    m_iGoodBubble = head.y > below ? 1 : 0;
}

float PVWorkoutState::HeadGuiX()
{
    // On a screen 640 pixels wide, a head at 320 gives 255 * 320 / 640 = 127.5.
    return BUBBLE_GUI_WIDTH * Get2DCoachHeadPosition().x / static_cast<float>(kq_screen_getsizex());
}

void PVWorkoutState::SetBubbleWidth(float width)
{
    // The width covers the three middle columns, so the spike's fixed 12.85 comes off first and
    // the rest is shared between columns 1 and 3. The spike cell of bubble 0 must already be at
    // its new x, because the room on both sides is measured from it.
    const float inner = width - BUBBLE_SPIKE_WIDTH;
    const float ax = Cell(0, 2, 0)->GetX();
    const float roomRight = BUBBLE_GUI_WIDTH - (ax + BUBBLE_SPIKE_WIDTH + BUBBLE_MARGIN + BUBBLE_EDGE);
    const float roomLeft = ax - BUBBLE_MARGIN - BUBBLE_EDGE;
    const float half = inner * 0.5f;
    float left = half;
    float right = half;
    // A half that would cross the margin is cut to the room there, and the other side takes the
    // remainder, so the total stays the same. With a width of 112.85 and the spike at 200, inner
    // is 100 and the room on the right 27.75: right becomes 27.75 and left 72.25.
    if (half > roomRight) {
        left = inner - roomRight;
        right = roomRight;
    } else if (half > roomLeft) {
        left = roomLeft;
        right = inner - roomLeft;
    }
    for (int bubble = 0; bubble < NB_BUBBLES; ++bubble)
        for (int row = 0; row < NB_ROWS; ++row) {
            Cell(bubble, 1, row)->SetWidth(left);
            Cell(bubble, 3, row)->SetWidth(right);
        }
}

void PVWorkoutState::SetBubbleHeight(float height)
{
    // Only the middle row stretches; the top and bottom rows keep the heights of their pictures.
    for (int bubble = 0; bubble < NB_BUBBLES; ++bubble)
        for (int column = 0; column < NB_COLUMNS; ++column) Cell(bubble, column, 1)->SetHeight(height);
}

void PVWorkoutState::ResizeAndReplaceBubbleUsingALabel(WGLabel* label)
{
    if (m_pTipsBubble[0][0][0] == nullptr) CreateBubble();
    m_pBubbleLabel = label;
    ChooseGoodBubble();
    const float hx = HeadGuiX();
    // Both anchors move before SetBubbleWidth, which reads bubble 0's even when bubble 1 is the
    // one shown.
    Cell(0, 2, 0)->MoveTo(hx, BUBBLE_BELOW_Y);
    Cell(1, 2, 0)->MoveTo(hx, BUBBLE_ABOVE_Y);
    const float textWidth = WGFont::getsingleton()->GetUnicodeTextPixelSize(label->m_iCurrentFontIndex, label->m_pLabel,
                                                                            kq_font_getsymbolspacing());
    // A short text gets a bubble of its own width, while one longer than the label wraps and gets
    // the label's width: for a label of 216.2, a text of 90 gives 90 and a text of 500 gives
    // 216.2.
    SetBubbleWidth(textWidth < label->GetWidth() ? textWidth : label->GetWidth());
    SetBubbleHeight(label->GetHeight());

    const int b = m_iGoodBubble;
    WGImage* spike = Cell(b, 2, 0);
    // The top row is lined up by its bottom edge, since its cells differ in height. In bubble 0
    // the spike runs from 133.6 to 151.1, so its neighbours of 4.4 start at 146.7. The cells go
    // outwards from the spike, each placed from the one before it.
    Cell(b, 1, 0)->MoveTo(spike->GetX() - Cell(b, 1, 0)->GetWidth(), bubble_bottom(spike) - Cell(b, 1, 0)->GetHeight());
    Cell(b, 0, 0)->MoveTo(Cell(b, 1, 0)->GetX() - Cell(b, 0, 0)->GetWidth(), Cell(b, 1, 0)->GetY());
    Cell(b, 3, 0)->MoveTo(bubble_right(spike), bubble_bottom(spike) - Cell(b, 3, 0)->GetHeight());
    Cell(b, 4, 0)->MoveTo(bubble_right(Cell(b, 3, 0)), Cell(b, 3, 0)->GetY());
    // Column 0 gives the y for the whole row, as all cells of the row above end level. For bubble
    // 1 with a label 40 high, row 1 starts at 59.4 and row 2 at 99.4, and its spike reaches down
    // to 116.9.
    for (int row = 1; row < NB_ROWS; ++row) {
        const float y = bubble_bottom(Cell(b, 0, row - 1));
        for (int column = 0; column < NB_COLUMNS; ++column) Cell(b, column, row)->MoveTo(Cell(b, column, row - 1)->GetX(), y);
    }
    label->MoveTo(Cell(b, 1, 1)->GetX(), Cell(b, 1, 1)->GetY());
    // The bubble not in use is parked at the edge of the GUI and stays there until a layout picks
    // it.
    for (int column = 0; column < NB_COLUMNS; ++column)
        for (int row = 0; row < NB_ROWS; ++row) Cell(1 - b, column, row)->MoveTo(BUBBLE_HIDDEN, BUBBLE_HIDDEN);
}

void PVWorkoutState::UpdateBubblePos()
{
    // The view may move once the bubble is placed (the glide to a demonstration's view): a head gone
    // over to the other bubble's side has the bubble placed again around its label.
    const int placed = m_iGoodBubble;
    ChooseGoodBubble();
    // The layout chooses the bubble again itself and parks the one left behind, so nothing else is
    // needed in this update.
    if (m_iGoodBubble != placed && m_pBubbleLabel != nullptr) {
        ResizeAndReplaceBubbleUsingALabel(m_pBubbleLabel);
        return;
    }
    // ChooseGoodBubble has already overwritten the index. Without a label the other bubble cannot
    // be laid out, so the one in place is kept.
    m_iGoodBubble = placed;
    const int b = m_iGoodBubble;
    const float hx = HeadGuiX();
    // The outer columns stay where they are and the spike moves between them. With column 1 at 100
    // and column 4 at 200, x is held between 102 and 185.15, which leaves the stretched cells on
    // either side at least 2 units wide.
    const float lo = Cell(b, 1, 0)->GetX() + BUBBLE_SPIKE_SLACK;
    const float hi = Cell(b, 4, 0)->GetX() - Cell(b, 2, 0)->GetWidth() - BUBBLE_SPIKE_SLACK;
    const float x = hx <= lo ? lo : hx >= hi ? hi : hx;
    for (int row = 0; row < NB_ROWS; ++row) {
        // The spike column moves first because the widths beside it are taken from its new x;
        // column 3 likewise needs its own x before its width.
        Cell(b, 2, row)->SetX(x);
        Cell(b, 1, row)->SetWidth(Cell(b, 2, row)->GetX() - Cell(b, 1, row)->GetX());
        Cell(b, 3, row)->SetX(Cell(b, 2, row)->GetX() + BUBBLE_SPIKE_WIDTH);
        Cell(b, 3, row)->SetWidth(Cell(b, 4, row)->GetX() - Cell(b, 3, row)->GetX());
    }
}

template <class Request>
void PVWorkoutState::ShowRandomTip(Request* request)
{
    // The callers make sure that at least one answer is left; with none, the upper bound of the
    // draw would be -1.
    const uint32_t count = request->GetAnswerCount();
    auto* tip = request->GetAnswer(static_cast<uint32_t>(kq_sys_getsegmentrandom(0, static_cast<int>(count) - 1)));
    // Draws again while the same tip comes up. A single answer is accepted even if it was the last
    // one shown, as otherwise the loop would not end.
    while (tip->GetTipName() == m_sLastTipsUsed && count > 1)
        tip = request->GetAnswer(static_cast<uint32_t>(kq_sys_getsegmentrandom(0, static_cast<int>(count) - 1)));
    m_sLastTipsUsed = tip->GetTipName();
    m_pTipLabel->SetTextFromID(tip->GetTipName(), 1, 0, BUBBLE_LABEL_PERMANENT);
    // Comes after the text is set, because the layout measures the label's current text.
    ResizeAndReplaceBubbleUsingALabel(m_pTipLabel);
}

void PVWorkoutState::ChooseTip(eTipState state, uint32_t cardio)
{
    PVTipsManager* tips = PVTipsManager::getsingleton();
    PVRequestTips* request = tips->CreateRequest("TipsRequest");
    try {
        // The second filter runs only if the first leaves something. When no tip matches, the
        // label and the bubble stay as they are.
        if (request->FilterByState(state) > 0 && request->FilterByCardio(cardio) > 0) ShowRandomTip(request);
    } catch (...) {
        // The request is destroyed on this way out too, before the exception goes on to the
        // caller.
        tips->DestroyRequest("TipsRequest");
        throw;
    }
    tips->DestroyRequest("TipsRequest");
}

void PVWorkoutState::ChooseExerciseTip(uint32_t exercise)
{
    // Same path as ChooseTip with the exercise table. Both share m_sLastTipsUsed, so the check
    // against repeats covers whichever kind was shown last.
    PVExerciseTipsManager* tips = PVExerciseTipsManager::getsingleton();
    PVRequestExerciseTips* request = tips->CreateRequest("ExerciseTipsRequest");
    try {
        if (request->FilterByExerciseID(exercise) > 0) ShowRandomTip(request);
    } catch (...) {
        tips->DestroyRequest("ExerciseTipsRequest");
        throw;
    }
    tips->DestroyRequest("ExerciseTipsRequest");
}
