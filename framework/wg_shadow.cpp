/*
 * Draws a blob shadow as a flat decal whose size and opacity follow the distance between a point
 * and its ground. Load fetches the sprite and keeps its texture rectangle, which RenderShadow then
 * uses on each draw; without a sprite nothing is drawn. The projection mode decides where the
 * ground is: at the point itself, at a given height, or where a collision test finds it.
 */
#include "framework/wg_shadow.h"

#include <algorithm>
#include <cmath>

#include "engine/eng3d/kq_eng3d.h"
#include "engine/level/kq_base.h"
#include "framework/wg_minigame.h"
#include "framework/wg_spritesetmanager.h"
#include "framework/wg_utils.h"

namespace {

constexpr float SHADOW_FADEHEIGHT = 300.0f; // the height at which the shadow is gone
constexpr float SHADOW_PROBERADIUS = 0.1f;
constexpr int SHADOW_QUARTERTURN = 2048;

} // namespace

int WGShadowManager::Load(const char* name)
{
    if (name == nullptr) return 0;
    // An empty name selects the default sprite, while a null one was refused above and leaves the
    // former sprite in place.
    m_sSpriteName.copy(name[0] != '\0' ? name : "ShadowSprite");
    // The sprite still belongs to its set, so Load has to run again once the sets have been
    // released.
    m_pShadowSprite = WGSpriteSetManager::getsingleton()->GetSprite(m_sSpriteName.getstrbuffer());
    if (m_pShadowSprite != nullptr) {
        m_vUVPos = kq_vector2d(m_pShadowSprite->GetX(), m_pShadowSprite->GetY());
        m_vUVDim = kq_vector2d(m_pShadowSprite->GetWidth(), m_pShadowSprite->GetHeight());
    }
    return 1;
}

void WGShadowManager::RenderShadow(kq_tbase& level, kq_vector3d point, float size, _eProjectionMode mode,
                                   float groundHeight, float maxHeight)
{
    if (m_pShadowSprite == nullptr) return;
    kq_vector3d q = point;
    int anglex = 0, anglez = 0;
    if (mode == SHADOW_PROJECTION_DYNAMIC_GROUND) {
        q.y = point.y + maxHeight;
        float nx = 0.0f, ny = 0.0f, nz = 0.0f;
        // The test receives q by address, and q.y is read below as the ground height; the normal
        // gives the two tilt angles.
        kq_base_testcol3dcylinder(&level, 1, point.x, point.y, point.z, SHADOW_PROBERADIUS, &q.x, &q.y, &q.z, &nx, &ny,
                                  &nz, -1);
        anglex = SHADOW_QUARTERTURN + kq_eng3d_getarccos(nz);
        anglez = SHADOW_QUARTERTURN + kq_eng3d_getarccos(nx);
    } else if (mode == SHADOW_PROJECTION_FIXED_GROUND) {
        q.y = groundHeight;
    }
    // A point 150 from its ground gives k = 0.5, hence double size and alpha 127; from 300 on, k
    // stays at 1, with triple size and alpha 0.
    const float k = mode == SHADOW_PROJECTION_NONE ? 0.0f : std::min(std::fabs(q.y - point.y) / SHADOW_FADEHEIGHT, 1.0f);
    // Shifted after k is computed, so that this offset from the ground does not count as height.
    q.y -= 1.0f;
    const int material = g_pMiniGame != nullptr ? g_pMiniGame->GetMaterialIndex(m_pShadowSprite->GetTextureName()) : 0;
    WGUtils::RenderPlanarGroundDecal(&level, q, size * (1.0f + 2.0f * k), material, m_vUVPos, m_vUVDim,
                                     static_cast<int>(255.0f * (1.0f - k)), m_iRed, m_iGreen, m_iBlue, anglex, 0,
                                     anglez);
}
