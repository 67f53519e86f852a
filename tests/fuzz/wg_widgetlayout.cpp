// Feeds arbitrary bytes, as a memory file, to the widgets' layout reader: each entry's keys filled
// into an image description, then the image made from it over a small sprite set. Bad numbers,
// missing sprites and long names must give a usable widget, never a crash.
//
// Run with a corpus folder as its first argument: an empty folder is first seeded with files of
// the form the game's layouts hold.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/files/kq_field.h"
#include "engine/files/kq_file.h"
#include "framework/wg_image.h"
#include "framework/wg_spritesetmanager.h"
#include "framework/wg_utils.h"
#include "tests/support/kq_fuzzseeds.h"

namespace {

constexpr char fuzzname[] = "layout.cfg";
constexpr char spritesname[] = "sprites.cfg";
constexpr int fuzzentries = 4;

const std::string sprites = "SpriteCount(\"2\",\"\")\nTextureSize(\"256\",\"\")\nTextureName(\"Atlas\",\"\")\n"
                            "SpriteName0(\"Logo\",\"\")\nSprite0(\"0,0,64,32\",\"\")\n"
                            "SpriteName1(\"WhiteBackground\",\"\")\nSprite1(\"64,0,8,8\",\"\")\n";

void writetext(const char* folder, const char* name, const std::string& text)
{
    kq_fuzz_writeseed(folder, name, std::vector<uint8_t>(text.begin(), text.end()));
}

void seed(const char* folder)
{
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error) || !std::filesystem::is_empty(folder, error)) return;
    writetext(folder, "images.cfg",
              "Name_0(\"Title\",\"\")\nPosition_0(\"10,20,5\",\"\")\nDimension_0(\"64,32\",\"\")\n"
              "Color_0(\"255,255,255,128\",\"\")\nSpriteName_0(\"Logo\",\"\")\nEnteredSoundName_0(\"Enter\",\"\")\n"
              "Name_1(\"Back\",\"\")\nPosition_1(\"0,0,100\",\"\")\nDimension_1(\"256,256\",\"\")\n"
              "SpriteName_1(\"Missing\",\"\")\nClickedSoundName_1(\"Click\",\"\")\n");
    writetext(folder, "damaged.cfg",
              "Name_0(\"" + std::string(600, 'N') + "\",\"\")\nPosition_0(\"x,1e40,-nan\",\"\")\n"
              "Dimension_0(\",,,\",\"\")\nColor_0(\"999999999999,-5\",\"\")\nSpriteName_0(\"" +
                  std::string(600, 'S') + "\",\"\")\nName_2(\"\",\"\")\nSpriteName_3(");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    kq_fuzz_startengine();
    kq_filememory_directinstall(spritesname, sprites.data(), static_cast<int>(sprites.size()));
    WGSpriteSetManager::getsingleton()->LoadSpriteSet(spritesname, nullptr);
    if (const char* corpus = kq_fuzz_corpusdir(*argc, *argv)) seed(corpus);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16) return 0;
    kq_filememory_directinstall(fuzzname, data, static_cast<int>(size));
    kq_tfield* field = WGUtils::CreateFieldFromFile(fuzzname);
    for (int index = 0; index < fuzzentries; ++index) {
        auto* image = new WGImage();
        WGImageDesc desc;
        image->FillWidgetDescFromField(field, &desc, index);
        image->Create(&desc);
        (void)image->Contains(image->GetPosition());
        (void)image->GetLabelPosition(image->GetDimension(), E_CENTERED, 0);
        for (const char* sound : {image->m_sEnteredSoundName, image->m_sExitedSoundName, image->m_sClickedSoundName})
            if (sound != nullptr) (void)sound[0];
        delete image;
    }
    if (field != nullptr) kq_field_free(field);
    kq_filememory_uninstall(fuzzname);
    return 0;
}
