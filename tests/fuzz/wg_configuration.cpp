// Feeds arbitrary bytes, as a memory file, to the framework's configuration readers: a mini game's
// configuration keys, the per-directory lists (counts cut to the keys present) and a sprite set.
//
// Run with a corpus folder as its first argument: an empty folder is first seeded with files of
// the form the game's data holds.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/files/kq_field.h"
#include "framework/wg_minigame.h"
#include "framework/wg_spritesetmanager.h"
#include "framework/wg_utils.h"
#include "tests/support/kq_fuzzseeds.h"

namespace {

constexpr char fuzzname[] = "fuzz.cfg";

void writetext(const char* folder, const char* name, const std::string& text)
{
    kq_fuzz_writeseed(folder, name, std::vector<uint8_t>(text.begin(), text.end()));
}

void seed(const char* folder)
{
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error) || !std::filesystem::is_empty(folder, error)) return;
    writetext(folder, "minigame.cfg",
                      "LevelFile(\"levels/Menu.bse\",\"\")\nDirectory(\"config/Menu\",\"\")\nFov(\"60\",\"\")\n"
                      "Saturation(\"150\",\"\")\nShadowSprite(\"ShadowSprite\",\"\")\n");
    writetext(folder, "lists.cfg",
                      "SPRITESET_COUNT(\"2\",\"\")\nSPRITESET_PATH(\"config/Sprites/\",\"\")\n"
                      "SPRITESET_EXT(\".cfg\",\"\")\n1(\"Menu\",\"\")\n2(\"Cursor\",\"\")\n");
    writetext(folder, "sprites.cfg",
                      "SpriteCount(\"2\",\"\")\nTextureSize(\"512\",\"\")\nTextureName(\"Atlas\",\"\")\n"
                      "SpriteName0(\"Button\",\"\")\nSprite0(\"0,0,64,32\",\"\")\nSpriteName1(\"Cursor\",\"\")\n"
                      "Sprite1(\"64,0,32,32\",\"\")\n");
    // Lists of one entry each, the last of a count of nearly a billion.
    writetext(folder, "farkey.cfg",
                      "SPRITESET_COUNT(\"999999999\",\"\")\nSPRITESET_PATH(\"config/Sprites/\",\"\")\n"
                      "SpriteCount(\"999999999\",\"\")\n999999999(\"x\",\"\")\nSpriteName999999998(\"Far\",\"\")\n");
}

class FuzzGame : public WGMiniGame {
public:
    FuzzGame() : WGMiniGame(SOLO) { m_sConfigFileName.copy(fuzzname); }
};

// Every entry of a list the way the mini game walks it.
void walklist(kq_tfield* field, const char* count, const char* stem, int first)
{
    for (const int i : WGUtils::GetListIndexes(field, count, stem, first)) {
        std::string key = stem + std::to_string(i);
        if (const char* value = WGUtils::GetStringFromField(field, key.c_str())) (void)value[0];
        WGUtils::GetFloatFromField(field, key.c_str(), 3);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    kq_fuzz_startengine();
    if (const char* corpus = kq_fuzz_corpusdir(*argc, *argv)) seed(corpus);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16) return 0;
    kq_filememory_directinstall(fuzzname, data, static_cast<int>(size));
    {
        auto* game = new FuzzGame();
        game->ReadConfiguration();
        delete game;
    }
    if (kq_tfield* field = WGUtils::CreateFieldFromFile(fuzzname)) {
        for (const char* count : {"SPRITESET_COUNT", "FONT_COUNT", "BITMAP_COUNT"}) walklist(field, count, "", 1);
        walklist(field, "SpriteCount", "SpriteName", 0);
        kq_field_free(field);
    }
    WGSpriteSetManager* sets = WGSpriteSetManager::getsingleton();
    sets->LoadSpriteSet(fuzzname, nullptr);
    sets->GetSprite("Button");
    WGSpriteSetManager::deletesingleton();
    kq_filememory_uninstall(fuzzname);
    return 0;
}
