// The base of every screen state shown during a workout. Besides being a game screen and a state,
// it owns the coach's speech bubble: a frame of 3 by 5 images sized around a text label, set next
// to the coach's head on screen with its spike under or over the head and following it, and it
// draws the coach's tips at random from the tip tables to show in it.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "engine/core/kq_vector.h"
#include "framework/wg_timer.h"
#include "game/PVGameTypes.h"
#include "game/PVMenuScreen.h"
#include "game/PVState.h"

class PVWorkout;
class WGEntity;

class PVWorkoutState : public PVMenuScreen, public PVState {
public:
    static constexpr int NB_BUBBLES = 2;
    static constexpr int NB_COLUMNS = 5;
    static constexpr int NB_ROWS = 3;

    // By bubble (0 below the head, 1 above it), column (left to right) and row (top to bottom).
    WGImage* m_pTipsBubble[NB_BUBBLES][NB_COLUMNS][NB_ROWS] = {};
    WGLabel* m_pTipLabel = nullptr;
    int m_iGoodBubble = 0;
    // The label the bubble was last placed around: placed again when the head changes sides.
    WGLabel* m_pBubbleLabel = nullptr;
    // The tip shown last, by the address of its text id: only compared.
    const char* m_sLastTipsUsed = "";

    PVWorkoutState() = default;
    ~PVWorkoutState() override = default;

    void CreateButtons() override {}
    void InitState() override {}
    void UpdateState() override;
    void EndState() override {}

    virtual void CreateLabels() {}
    virtual void CreateBubble();
    virtual void ResizeAndReplaceBubbleUsingALabel(WGLabel* label);
    virtual void UpdateBubblePos();
    virtual void SetBubbleWidth(float width);
    virtual void SetBubbleHeight(float height);
    virtual void ChooseGoodBubble();
    virtual void ChooseTip(eTipState state, uint32_t cardio);
    virtual void ChooseExerciseTip(uint32_t exercise);
    // The coach's head in screen pixels; (0, 0) without a coach, a scene or a ":Head".
    virtual kq_vector2d Get2DCoachHeadPosition();

protected:
    // The workout whose machine runs the state.
    PVWorkout* Workout() const;
    // A label of the workout's screens, `at.z` above the near limit: the menu font, wrapped,
    // no shadow, no fade-in, shown permanently.
    static WGLabelDesc LabelDesc(const char* name, const char* id, kq_vector3d at, kq_vector2d size,
                                 kq_vector2d fontSize, AlignType alignment, Color color);
    // An image of the workout's screens, `at.z` above the near limit, white.
    static WGImageDesc ImageDesc(const char* name, const char* sprite, kq_vector3d at, kq_vector2d size,
                                 int renderType = WG_RENDER_MAPALPHA);
    // Each entity there is plays the animation, with no next one.
    static void PlayAnimation(std::initializer_list<WGEntity*> entities, const char* animation);
    // A one-shot timer on game time, started from its full length; its end callback gets the state.
    void StartTimer(WGTimer* timer, float seconds, const char* name, WGTimerCallback callback);

private:
    WGImage* Cell(int bubble, int column, int row) const { return m_pTipsBubble[bubble][column][row]; }
    // The head's x in GUI units.
    float HeadGuiX();
    // Draws one of the request's tips, not the last one when another is left, and shows it.
    template <class Request>
    void ShowRandomTip(Request* request);
};
