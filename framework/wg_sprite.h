// Sprites (named rectangles of a texture atlas), the sets that one sprite-set file describes, and
// the registry of loaded sets in which the GUI looks sprites up by name.
#pragma once

#include "engine/core/kq_singleton.h"
#include "engine/core/kq_string.h"
#include "engine/core/kq_xarraytemplate.h"
#include "framework/wg_alloc.h"

struct kq_tbase;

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

class WGSpriteSet : public WGHeapObject {
public:
    WGSpriteSet();
    ~WGSpriteSet();
    WGSpriteSet(const WGSpriteSet&) = delete;
    WGSpriteSet& operator=(const WGSpriteSet&) = delete;

    // 1 when the file exists (its sprites loaded), else 0.
    int LoadSpriteSet(const char* file, kq_tbase* base);
    WGSprite* GetSprite(const char* name);
    char* GetName() { return m_sName.getstrbuffer(); }

private:
    kq_string m_sName;
    kq_string m_sTextureName;
    kq_xarraytemplate<WGSprite*>* m_pSprites;
};

class WGSpriteSetManager : public kq_singleton<WGSpriteSetManager> {
public:
    WGSpriteSetManager();
    ~WGSpriteSetManager() override;

    WGSpriteSet* LoadSpriteSet(const char* file, kq_tbase* base);
    WGSprite* GetSprite(const char* name);
    WGSpriteSet* GetSpriteSet(const char* file);
    void ReleaseSpriteSets();

private:
    kq_xarraytemplate<WGSpriteSet*>* m_pSpriteSets;
};
