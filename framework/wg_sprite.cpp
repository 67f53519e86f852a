/*
 * Loads sprite sets from text files and finds sprites by name. The manager owns the sets and a set
 * owns its sprites, so the pointers returned by the lookups last only until the sets are released.
 * LoadSpriteSet on the manager returns a set it already has or has a new one read its file, which
 * turns pixel rectangles into texture units and loads the atlas bitmap when a base is given.
 * GetSprite on the manager asks the sets in the order they were loaded.
 */
#include "framework/wg_sprite.h"
#include "framework/wg_spriteset.h"
#include "framework/wg_spritesetmanager.h"

#include "engine/core/kq_str.h"
#include "engine/files/kq_field.h"
#include "engine/kernel/kq_driver.h"
#include "framework/wg_utils.h"

namespace {

// Texture coordinates run over 256 whatever the atlas size: in an atlas of 512 the scale is 0.5,
// and pixel 100 becomes 50.
constexpr float SPRITE_TEXTURESPAN = 256.0f;

// The key of entry i: the stem followed by i in decimal.
kq_string sprite_key(const char* stem, int i)
{
    kq_string key(stem);
    key.appenddec(i);
    return key;
}

} // namespace

void WGSprite::SetBorder(const WGSpriteBorder& border)
{
    // Opposite sides may meet but not overlap: 10 and 10 fit a width of 20, not one of 15. One bad
    // side drops all four.
    const bool fits = border.left >= 0.0f && border.top >= 0.0f && border.right >= 0.0f && border.bottom >= 0.0f &&
                      border.left + border.right <= m_fWidth && border.top + border.bottom <= m_fHeight;
    m_oBorder = fits ? border : WGSpriteBorder{};
}

WGSpriteSet::WGSpriteSet() { m_pSprites = kq_xarraytemplate<WGSprite*>::create(); }

WGSpriteSet::~WGSpriteSet()
{
    for (int i = 0; i < m_pSprites->getnbcell(); ++i) delete *m_pSprites->getcell(i);
    m_pSprites->free();
}

int WGSpriteSet::LoadSpriteSet(const char* file, kq_tbase* base)
{
    // Set before the file is read, as this name is what the manager later compares to recognise a
    // loaded set.
    m_sName.copy(file);
    kq_tfield* field = WGUtils::CreateFieldFromFile(file);
    if (field == nullptr) return 0;
    const float size = WGUtils::GetFloatFromField(field, "TextureSize", -1);
    // A texture size of 0 would divide by zero; the coordinates are then taken unscaled.
    const float scale = size != 0.0f ? SPRITE_TEXTURESPAN / size : 1.0f;
    m_sTextureName.copy(WGUtils::GetStringFromField(field, "TextureName"));
    const int compressed = WGUtils::GetIntFromField(field, "Compressed", -1);
    for (const int i : WGUtils::GetListIndexes(field, "SpriteCount", "SpriteName", 0)) {
        const char* name = WGUtils::GetStringFromField(field, sprite_key("SpriteName", i).getstrbuffer());
        if (name == nullptr || name[0] == '\0') continue;
        // Held in a variable because key points into its buffer; a temporary would be gone before
        // the four reads below.
        kq_string rectangle = sprite_key("Sprite", i);
        const char* key = rectangle.getstrbuffer();
        auto* sprite = new WGSprite();
        sprite->SetName(kq_string(name));
        sprite->SetTextureName(m_sTextureName);
        sprite->SetX(WGUtils::GetFloatFromField(field, key, 0) * scale);
        sprite->SetY(WGUtils::GetFloatFromField(field, key, 1) * scale);
        sprite->SetWidth(WGUtils::GetFloatFromField(field, key, 2) * scale);
        sprite->SetHeight(WGUtils::GetFloatFromField(field, key, 3) * scale);
        // The border, where the set gives one: left, top, right and bottom widths in atlas pixels.
        kq_string border = sprite_key("SpriteBorder", i);
        const char* edges = border.getstrbuffer();
        // Must follow SetWidth and SetHeight: SetBorder checks against them, and a sprite still 0
        // wide would refuse a real border.
        sprite->SetBorder({WGUtils::GetFloatFromField(field, edges, 0) * scale, WGUtils::GetFloatFromField(field, edges, 1) * scale,
                           WGUtils::GetFloatFromField(field, edges, 2) * scale, WGUtils::GetFloatFromField(field, edges, 3) * scale});
        m_pSprites->append(sprite);
    }
    kq_field_free(field);

    // Without a base only the sprites are read. A bitmap that fails to load brings up a message,
    // but the set is kept and the result is still 1.
    if (base != nullptr) {
        kq_string atlas("bitmaps/");
        atlas.append(m_sTextureName);
        atlas.append(".qlx");
        if (WGUtils::LoadBitmap(atlas.getstrbuffer(), base, compressed) == nullptr) {
            kq_string message(m_sName);
            message.append("Bitmap not loaded.\n -> Check config file");
            kq_driver_messagebox(message.getstrbuffer());
        }
    }
    return 1;
}

WGSprite* WGSpriteSet::GetSprite(const char* name)
{
    for (int i = 0; i < m_pSprites->getnbcell(); ++i) {
        WGSprite* sprite = *m_pSprites->getcell(i);
        if (kq_str_cmpcase(sprite->GetName(), name) == 0) return sprite;
    }
    return nullptr;
}

WGSpriteSetManager::WGSpriteSetManager() { m_pSpriteSets = kq_xarraytemplate<WGSpriteSet*>::create(); }

WGSpriteSetManager::~WGSpriteSetManager()
{
    ReleaseSpriteSets();
    m_pSpriteSets->free();
}

WGSpriteSet* WGSpriteSetManager::LoadSpriteSet(const char* file, kq_tbase* base)
{
    if (m_pSpriteSets == nullptr) return nullptr;
    // A set is loaded once per file name; on a repeat the base argument is not used.
    if (WGSpriteSet* loaded = GetSpriteSet(file)) return loaded;
    auto* set = new WGSpriteSet();
    // A set whose file could not be read is deleted here and never enters the list.
    if (!set->LoadSpriteSet(file, base)) {
        delete set;
        return nullptr;
    }
    m_pSpriteSets->append(set);
    return set;
}

// When two sets hold a sprite of the same name, the one loaded first wins.
WGSprite* WGSpriteSetManager::GetSprite(const char* name)
{
    for (int i = 0; i < m_pSpriteSets->getnbcell(); ++i)
        if (WGSprite* sprite = (*m_pSpriteSets->getcell(i))->GetSprite(name)) return sprite;
    return nullptr;
}

WGSpriteSet* WGSpriteSetManager::GetSpriteSet(const char* file)
{
    for (int i = 0; i < m_pSpriteSets->getnbcell(); ++i) {
        WGSpriteSet* set = *m_pSpriteSets->getcell(i);
        if (kq_str_cmp(set->GetName(), file) == 0) return set;
    }
    return nullptr;
}

// Deletes the sets with their sprites but keeps the array itself, so new sets can be loaded
// afterwards.
void WGSpriteSetManager::ReleaseSpriteSets()
{
    for (int i = 0; i < m_pSpriteSets->getnbcell(); ++i) delete *m_pSpriteSets->getcell(i);
    m_pSpriteSets->deleteall();
}
