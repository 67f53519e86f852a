// Blob shadows: one sprite laid flat on the ground under a point, growing and fading with the
// point's height above the ground, optionally tilted to the slope a collision test finds.
#pragma once

#include "engine/core/kq_string.h"
#include "engine/core/kq_vector.h"

struct kq_tbase;
class WGSprite;

class WGShadowManager {
public:
    enum _eProjectionMode {
        SHADOW_PROJECTION_NONE = 0,
        SHADOW_PROJECTION_FIXED_GROUND = 1,
        SHADOW_PROJECTION_DYNAMIC_GROUND = 2,
    };

    kq_vector2d m_vUVPos;
    kq_vector2d m_vUVDim;
    WGSprite* m_pShadowSprite = nullptr;
    int m_iRed = 255;
    int m_iGreen = 255;
    int m_iBlue = 255;
    kq_string m_sSpriteName;

    // 0 for a null name, else 1 (also when no such sprite exists: shadows are then not drawn).
    int Load(const char* name);
    void RenderShadow(kq_tbase& level, kq_vector3d point, float size, _eProjectionMode mode, float groundHeight,
                      float maxHeight);
};
