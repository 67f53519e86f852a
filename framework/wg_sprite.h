// A sprite: a named rectangle of a texture atlas, and the border along its sides that an image
// keeps at its drawn shape when it shows the sprite at another (a panel's rounded corners).
#pragma once

#include "engine/core/kq_string.h"
#include "framework/wg_alloc.h"

// The widths of a sprite's border, side by side, in texture units; all 0 for a sprite shown whole.
struct WGSpriteBorder {
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
};

class WGSprite : public WGHeapObject {
public:
    float GetX() const { return m_fX; }
    float GetY() const { return m_fY; }
    float GetHeight() const { return m_fHeight; }
    float GetWidth() const { return m_fWidth; }
    char* GetName() { return m_sName.getstrbuffer(); }
    char* GetTextureName() { return m_sTextureName.getstrbuffer(); }
    const WGSpriteBorder& GetBorder() const { return m_oBorder; }
    void SetX(float x) { m_fX = x; }
    void SetY(float y) { m_fY = y; }
    void SetHeight(float height) { m_fHeight = height; }
    void SetWidth(float width) { m_fWidth = width; }
    void SetName(const kq_string& name) { m_sName.copy(name); }
    void SetTextureName(const kq_string& name) { m_sTextureName.copy(name); }
    // A border wider or taller than the sprite, or a negative width, is none.
    void SetBorder(const WGSpriteBorder& border);

private:
    kq_string m_sName;
    float m_fX = 0.0f;
    float m_fY = 0.0f;
    float m_fHeight = 0.0f;
    float m_fWidth = 0.0f;
    kq_string m_sTextureName;
    WGSpriteBorder m_oBorder;
};
