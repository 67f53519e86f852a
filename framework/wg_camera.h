// The running level's camera: a position and three angles made each frame by one of five modes
// (direct, smooth follow, rigid follow, a path of Bezier segments, or a target approached under
// constraints), with an optional decaying shake and an optional slow sway, written into the mini
// game's camera members and the level's camera. Users set the members directly.
#pragma once

#include "engine/core/kq_vector.h"
#include "framework/wg_alloc.h"
#include "framework/wg_camerapath.h"

class WGCamera : public WGHeapObject {
public:
    enum eMode { DIRECT = 0, SMOOTH_FOLLOW = 1, RIGID_FOLLOW = 2, PATH = 3, CONSTRAINT = 4 };
    // Rules per axis for the constraint mode.
    enum eRule { FREE = 0, LOCKED = 1, AT_MOST_MAX = 2, AT_LEAST_MIN = 3, BETWEEN = 4 };
    // How the constraint mode approaches its target.
    enum eApproach { CONSTANT_SPEED = 0, GROWING_SPEED = 1, IMMEDIATE = 2 };

    struct ConstraintDesc {
        int m_iPosRule[3];
        float m_fPosLimits[6]; // x min, x max, y min, y max, z min, z max
        float m_fMinDistance;
        float m_fMaxDistance;
        float m_fMinSpeed;
        float m_fMaxSpeed;
        int m_iPosApproach;
        float m_fSpeedDistance;
        int m_iAngRule[3];
        int m_iAngLimits[6];
        float m_fReserved[4];
        int m_iMinAngSpeed;
        int m_iMaxAngSpeed;
        int m_iAngApproach;
        int m_iAngSpeedDifference;
        int m_bDistanceConstraint;
        kq_vector3d m_vTargetPos;
        int m_iTargetAng[3];
        int m_iReserved;
        float m_fSnapDistance;
        int m_iAngSnapDifference;

        ConstraintDesc();
    };

    float m_fShakeAmplitude;
    float m_fShakePhase;
    int m_bShake;
    float m_fShakeDamping;
    float m_fShakeFrequency;
    kq_vector3d m_vFollowVelocity;
    int m_iMode;
    kq_vector3d m_vPosition;
    kq_vector3d m_vFollowTarget;
    kq_vector3d m_vFollowPosition;
    kq_vector3d m_vLookAt;
    int m_iAngleX;
    int m_iAngleY;
    int m_iAngleZ;
    kq_vector3d m_vFollowAngles;
    kq_vector3d m_vFollowAngleSpeed;
    float m_fFollowHeight;
    float m_fFollowDistance;
    float m_fFollowRotationTime;
    int m_bLookAt;
    int m_iReserved0;
    int m_bSway;
    float m_fSwayTime;
    int m_iRestoreMode;
    int m_iReserved1;
    WGCameraPath* m_pPath;
    ConstraintDesc m_Constraint;
    float m_fFollowDamping;
    float m_fFollowStiffness;

    WGCamera();

    void Update();
    void UpdateFollow(int smooth);
    void UpdateConstraint();

private:
    void UpdatePath(float ms);
    void ShakeAngles(float ms, int* angles);
    void ApproachAngles(float ms, int* angles) const;
};
