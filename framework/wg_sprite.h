// A sprite: a named rectangle of a texture atlas.
#pragma once

#include "engine/core/kq_string.h"
#include "framework/wg_alloc.h"

class WGSprite : public WGHeapObject {
public:
    float GetX() const { return m_fX; }
    float GetY() const { return m_fY; }
    float GetHeight() const { return m_fHeight; }
    float GetWidth() const { return m_fWidth; }
    char* GetName() { return m_sName.getstrbuffer(); }
    char* GetTextureName() { return m_sTextureName.getstrbuffer(); }
    void SetX(float x) { m_fX = x; }
    void SetY(float y) { m_fY = y; }
    void SetHeight(float height) { m_fHeight = height; }
    void SetWidth(float width) { m_fWidth = width; }
    void SetName(const kq_string& name) { m_sName.copy(name); }
    void SetTextureName(const kq_string& name) { m_sTextureName.copy(name); }

private:
    kq_string m_sName;
    float m_fX = 0.0f;
    float m_fY = 0.0f;
    float m_fHeight = 0.0f;
    float m_fWidth = 0.0f;
    kq_string m_sTextureName;
};
