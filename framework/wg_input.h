// The framework's one view of the four remotes and their nunchuks: button states with their
// edges, pointers in GUI space, averaged accelerations, the nunchuk stick and two nunchuk
// gestures of the first player.
#pragma once

#include "engine/core/kq_singleton.h"
#include "engine/core/kq_vector.h"

struct KPADStatus;
class WGTimer;

class WGInput : public kq_singleton<WGInput> {
public:
    // The values run without gaps from BUTTON_A, because the state array is indexed by the value
    // minus FIRSTBUTTON.
    enum eButtons {
        BUTTON_A = 82,
        BUTTON_B = 83,
        BUTTON_MINUS = 84,
        BUTTON_PLUS = 85,
        BUTTON_HOME = 86,
        BUTTON_1 = 87,
        BUTTON_2 = 88,
        BUTTON_C = 89,
        BUTTON_Z = 90,
        BUTTON_UP = 91,
        BUTTON_DOWN = 92,
        BUTTON_LEFT = 93,
        BUTTON_RIGHT = 94,
        BUTTON_X = 95,
        BUTTON_Y = 96,
        BUTTON_R = 97,
        BUTTON_L = 98,
        BUTTON_START = 99,
        BUTTON_SELECT = 100,
        DS_STYLUS = 101,
        // One past the last value, not the number of buttons; that is NBBUTTON, 102 - 82 = 20.
        BUTTON_COUNT = 102,
    };
    enum eButtonState { BUTTON_RELEASED = 0, BUTTON_JUST_PRESSED = 1, BUTTON_PRESSED = 2, BUTTON_JUST_RELEASED = 3 };
    enum eAxisState { AXIS_RELEASED = 0, AXIS_PUSHED = 1, AXIS_MODIFIED = 2, AXIS_JUST_RELEASED = 3 };
    // CalculateLean uses these values as indexes of its counters and loops from LEAN_FRONT to
    // LEAN_LEFT, so they have to stay consecutive with NO_LEAN at 0.
    enum eLeanType { NO_LEAN = 0, LEAN_FRONT = 1, LEAN_RIGHT = 2, LEAN_BACK = 3, LEAN_LEFT = 4 };

    static constexpr int NBPLAYER = 4;
    static constexpr int FIRSTBUTTON = BUTTON_A;
    static constexpr int NBBUTTON = BUTTON_COUNT - BUTTON_A;
    static constexpr int NBORIENTATION = 10;

    struct AccelerometerState {
        // The mean over the frame's samples, while m_vOrientation is the latest sample alone.
        kq_vector3d m_vAcceleration;
        kq_vector3d m_vPreviousAcceleration;
        kq_vector3d m_vOrientation;
        // The acceleration beyond the resting one summed over time; back to zero whenever the
        // device is at rest.
        kq_vector3d m_vSpeed;
        float m_fAccSpeed;
        // In the order x, y, z.
        eAxisState m_States[3];
    };
    struct WiimoteState {
        kq_vector2d m_vIRPosition;
        AccelerometerState m_WiimoteAcc;
    };
    struct NunchuckState {
        AccelerometerState m_NunchuckAcc;
        kq_vector2d m_NunchuckStick;
    };

    WiimoteState m_WiimoteState[NBPLAYER];
    NunchuckState m_NunchuckState[NBPLAYER];
    eButtonState m_iButtons[NBPLAYER][NBBUTTON];
    // The strongest acceleration of the current or last shot.
    kq_vector3d m_vWiishootDelta;
    kq_vector2d m_vWiishootDirection;
    WGTimer* m_pTimer;
    WGTimer* m_pPauseTimer;
    int m_iNbValues;
    // 1 from the end of a shot until the pause after it is over.
    int m_iJustShoot;
    float m_fAccSpeed;
    kq_vector3d m_vWiimoteNoMoveAcc[NBPLAYER];
    float m_fWiimoteNoMoveSpeedThreshold[NBPLAYER];
    // The last resting reading of each nunchuk, subtracted while it moves.
    kq_vector3d m_vNunchuckNoMoveAcc[NBPLAYER];
    float m_fNunchuckNoMoveSpeedThreshold[NBPLAYER];
    kq_vector3d m_vWiiShootOrientationNoLean;
    int m_bWiishootInitFlag;
    // The newest classification is at index 0.
    eLeanType m_iOrientationArray[NBORIENTATION];
    eLeanType m_iCurrentOrientation;
    WGTimer* m_pOrientationTimer;

    WGInput();
    ~WGInput() override;

    // Meant to run once a frame: the button edges compare one call with the next, and the speeds
    // add the frame time on each call.
    void Update();
    void UpdateButtons();
    void UpdateWiimotes();
    void UpdateNunchucks();
    void UpdateWiishoot(int player);
    eLeanType CalculateLean();

    // The first player's button; outside the players and buttons, BUTTON_RELEASED.
    eButtonState GetButtonState(int button) const { return GetButtonState(0, button); }
    eButtonState GetButtonState(int player, int button) const;
    // Null for a player outside 0 to 3.
    WiimoteState* GetWiimoteState(int player);

    void ControlWiiRemotePointer(unsigned char channel, unsigned char enable);

    // Public because the shot timer's callback, a free function, calls it.
    void EndShot();
};

void EndWiishootCallback(WGTimer* timer, void* userdata);
void EndPauseWiishootCallback(WGTimer* timer, void* userdata);
