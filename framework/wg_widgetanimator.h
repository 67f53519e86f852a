// Moves, resizes or fades a group of widgets together along one shared progress value, from 0 to 1
// forwards or from 1 to 0 backwards, on a linear or a sinusoidal curve.
#pragma once

#include "engine/core/kq_vector.h"
#include "engine/core/kq_xarraytemplate.h"
#include "framework/wg_alloc.h"

class WGWidget;

// The type picks which pair of start and end values UpdateWidgets reads.
enum eAnimType { ANIM_TRANSLATE = 0, ANIM_RESIZE = 1, ANIM_FADE = 2 };
enum eAnimProgressType { PROGRESS_LINEAR = 0, PROGRESS_SINUSOIDAL = 1 };

// One widget's start and end states. An update uses only the pair that matches m_eType.
struct AnimatedWidget : WGHeapObject {
    WGWidget* m_pWidget; // not owned
    int m_eType;
    kq_vector2d m_vStartPosition;
    kq_vector2d m_vEndPosition;
    kq_vector2d m_vStartSize;
    kq_vector2d m_vEndSize;
    int m_iStartAlpha;
    int m_iEndAlpha;
};

class WGWidgetAnimator : public WGHeapObject {
public:
    // Owned, as are the records its cells point to: Clear deletes the records, and the destructor
    // frees the array as well.
    kq_xarraytemplate<AnimatedWidget*>* m_pAnimatedWidgets;
    float m_fAnimSpeed;
    // Progress shared by all records: 0 is the start state, 1 the end state.
    float m_fAnimCursor;
    // Phase of the sinusoidal curve; linear steps leave it alone.
    float m_fSinAnimCursor;
    int m_bIsPlaying;
    int m_bIsPlayingRevert;
    eAnimProgressType m_eProgressType;
    // Compared with 1, so any other value holds the axis still.
    int m_bTranslateX;
    int m_bTranslateY;

    WGWidgetAnimator();
    ~WGWidgetAnimator();
    WGWidgetAnimator(const WGWidgetAnimator&) = delete;
    WGWidgetAnimator& operator=(const WGWidgetAnimator&) = delete;

    int InsertWidget(WGWidget* widget, int type, kq_vector2d from, kq_vector2d to, int moveX, int moveY);
    int InsertWidget(WGWidget* widget, int type, int from, int to);
    void SetAnimationProgressType(eAnimProgressType type) { m_eProgressType = type; }
    void SetAnimationSpeed(float speed) { m_fAnimSpeed = speed; }
    void Start();
    void StartRevert();
    void Restart();
    void RestartRevert();
    void Update();
    // Already 0 when the call that reached Finish returns, with the widgets in their final state.
    int IsAnimRunning() const { return m_bIsPlaying != 0 || m_bIsPlayingRevert != 0 ? 1 : 0; }
    void Clear();

private:
    AnimatedWidget* NewRecord(WGWidget* widget, int type);
    void Step(float direction);
    void Finish(float progress);
    void UpdateWidgets();
};
