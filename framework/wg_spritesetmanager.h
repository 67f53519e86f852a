// The registry of loaded sprite sets, in which the GUI looks sprites up by name.
#pragma once

#include "engine/core/kq_singleton.h"
#include "engine/core/kq_xarraytemplate.h"
#include "framework/wg_spriteset.h"

struct kq_tbase;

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
