// A sprite set: the sprites that one sprite-set file describes, over one texture atlas.
#pragma once

#include "engine/core/kq_string.h"
#include "engine/core/kq_xarraytemplate.h"
#include "framework/wg_alloc.h"
#include "framework/wg_sprite.h"

struct kq_tbase;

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
