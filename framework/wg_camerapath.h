// A camera path: keys joined by Bezier segments, run at a speed, once or in a loop, giving a
// position and three angles at each step.
#pragma once

#include "engine/core/kq_vector.h"
#include "framework/wg_alloc.h"

// One key of a camera path.
struct WGCameraPathKey {
    float x, y, z;
    int ax, ay, az;
    int reserved;
};

// The segment that starts or ends at a key: its tangents, how long it takes, and its arc lengths
// (the last of WGCAMERAPATH_LENGTHS entries is the segment's length).
struct WGCameraPathSegment {
    kq_vector3d vIn;
    kq_vector3d vOut;
    float fDuration;
    float* pLengths;
};

constexpr int WGCAMERAPATH_LENGTHS = 1000;

class WGCameraPath : public WGHeapObject {
public:
    WGCameraPathKey* m_pKeys;
    int m_iNbKeys;
    int m_iReserved0;
    int m_bLoop;
    float m_fT;
    int m_iReserved1;
    int m_bRunning;
    WGCameraPathKey* m_pCurrentKey;
    WGCameraPathSegment* m_pCurrentSegment;
    WGCameraPathKey* m_pNextKey;
    WGCameraPathSegment* m_pNextSegment;
    WGCameraPathSegment* m_pSegments;
    kq_vector3d m_vPosition;
    kq_vector3d m_vAngles;
    kq_vector3d m_vAngleSpeed;
    float m_fSpeed;
    int m_iCurrentKey;
    int m_iNextKey;
    int m_iFov;
    kq_vector3d* m_pLookAt;
    kq_vector3d m_vControl1;
    kq_vector3d m_vControl2;

    // 1 while the path runs, 0 when it is not running or has ended.
    int ComputeStep(float ms);
    // 0 when a path without loop has passed its last key.
    int AdvanceToNextPoint();

private:
    void SetSegment();
};
