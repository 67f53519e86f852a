#include "framework/wg_image.h"

#include <string>

#include "engine/core/kq_str.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/render/kq_render.h"
#include "framework/wg_minigame.h"
#include "framework/wg_spritesetmanager.h"
#include "framework/wg_utils.h"

namespace {

// Shown by an image whose sprite is missing.
constexpr const char* IMAGE_FALLBACKSPRITE = "WhiteBackground";

WGSprite* image_sprite(const char* name) { return WGSpriteSetManager::getsingleton()->GetSprite(name); }

} // namespace

void wg_image_drawquad(WGSprite* sprite, Color color, int render, const kq_vector2d corners[4], float z,
                       WGImageCorners layout)
{
    const float left = sprite->GetX(), top = sprite->GetY();
    const float right = left + sprite->GetWidth(), bottom = top + sprite->GetHeight();
    const kq_vector2d plain[4] = {{left, top}, {left, bottom}, {right, bottom}, {right, top}};
    const kq_vector2d vertical[4] = {{right, top}, {left, top}, {left, bottom}, {right, bottom}};
    const kq_vector2d* texture = layout == WG_IMAGE_VERTICALCORNERS ? vertical : plain;
    const int material = g_pMiniGame != nullptr ? g_pMiniGame->GetMaterialIndex(sprite->GetTextureName()) : 0;
    kq_render_shader(0, material, color.m_iAlpha, color.m_iRed, color.m_iGreen, color.m_iBlue, render);
    kq_render_begin(KQ_RENDER_BEGINSCREEN);
    for (int k = 0; k < 4; ++k) {
        kq_render_vertex(corners[k].x, corners[k].y, z, 0.0f, 0.0f, 0.0f);
        kq_render_mapchannel(texture[k].x, texture[k].y);
    }
    kq_render_end();
}

WGImage::WGImage()
{
    m_pSprite = nullptr;
    m_iRotate = 0;
    m_fAngle = 0.0f;
    m_fCurrentAngle = 0.0f;
    m_fAngleStep = 0.0f;
}

WGImage::~WGImage()
{
    m_pSprite = nullptr;
    m_fAngle = m_fCurrentAngle = m_fAngleStep = 0.0f;
}

int WGImage::Create(WGWidgetDesc* desc)
{
    WGWidget::Create(desc);
    auto* image = static_cast<WGImageDesc*>(desc);
    m_pSprite = image_sprite(image->sSpriteName.getstrbuffer());
    m_iIsVertical = image->iVertical;
    m_iRotate = image->iRotate;
    const float x = m_fXPos, y = m_fYPos, w = m_fWidth, h = m_fHeight;
    if (m_iIsVertical == 1) {
        m_vRotationCenter = kq_vector2d(x + w / 2.0f, y + h);
        m_vRotationVector = kq_vector2d(x + w / 2.0f, y);
    } else {
        m_vRotationCenter = kq_vector2d(x, y + h / 2.0f);
        m_vRotationVector = kq_vector2d(x + w, y + h / 2.0f);
    }
    if (m_pSprite == nullptr) return 0;
    m_vInitialPosition = kq_vector2d(x, y);
    m_vInitialDimension = kq_vector2d(w, h);
    return 1;
}

void WGImage::FillWidgetDescFromField(kq_tfield* field, WGWidgetDesc* desc, int index)
{
    const char* name = WGUtils::GetStringFromField(field, ("SpriteName_" + std::to_string(index)).c_str());
    static_cast<WGImageDesc*>(desc)->sSpriteName.copy(name != nullptr ? name : "");
    WGWidget::FillWidgetDescFromField(field, desc, index);
}

int WGImage::Render()
{
    WGWidget::Render();
    if (m_pSprite == nullptr) m_pSprite = image_sprite(IMAGE_FALLBACKSPRITE);
    if (m_pSprite == nullptr || m_iIsVisible == 0) return 1;
    if (m_iRotate == 1) {
        m_fAngle += m_fAngleStep;
        RenderPlain();
    } else if (m_iIsVertical != 0) {
        RenderVertical();
    } else {
        RenderPlain();
    }
    return 1;
}

// The quad turned by the angle about its centre.
void WGImage::RenderPlain()
{
    const float cx = m_fXPos + m_fWidth / 2.0f, cy = m_fYPos + m_fHeight / 2.0f;
    const float hw = m_fWidth / 2.0f, hh = m_fHeight / 2.0f;
    const kq_vector2d offsets[4] = {{-hw, -hh}, {-hw, hh}, {hw, hh}, {hw, -hh}};
    const int angle = kq_eng3d::degtoang(m_fAngle);
    kq_vector2d corners[4];
    for (int k = 0; k < 4; ++k) {
        float x = 0.0f, y = 0.0f, z = 0.0f;
        kq_eng3d::rotatepoint3d(offsets[k].x, offsets[k].y, 0.0f, 0, 0, angle, &x, &y, &z);
        corners[k] = kq_vector2d(cx + x, cy + y);
    }
    wg_image_drawquad(m_pSprite, m_oColor, m_iRenderType, corners, m_fZPos, WG_IMAGE_PLAINCORNERS);
}

void WGImage::RenderVertical()
{
    const float x = m_fXPos, y = m_fYPos, right = x + m_fWidth, bottom = y + m_fHeight;
    const kq_vector2d corners[4] = {{x, y}, {x, bottom}, {right, bottom}, {right, y}};
    wg_image_drawquad(m_pSprite, m_oColor, m_iRenderType, corners, m_fZPos, WG_IMAGE_VERTICALCORNERS);
}

int WGImage::OnEvent(WGEventType event, WGInput::eButtons button)
{
    return WGWidget::OnEvent(event, button) == 1 ? 1 : 0;
}

void WGImage::SetEnabled(int enabled)
{
    WGWidget::SetEnabled(enabled);
    m_iIsEnabled = enabled;
}

void WGImage::SetSprite(kq_string name)
{
    if (m_pSprite == nullptr || kq_str_cmpcase(m_pSprite->GetName(), name.getstrbuffer()) == 0) return;
    m_pSprite = image_sprite(name.getstrbuffer());
}

void WGImage::SetSprite(char* name)
{
    if (m_pSprite == nullptr || kq_str_cmp(m_pSprite->GetName(), name) == 0) return;
    m_pSprite = image_sprite(name);
}
