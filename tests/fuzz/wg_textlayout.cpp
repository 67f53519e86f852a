// Feeds arbitrary bytes to the font registry and to the text widgets' layout reader. The input up
// to its first zero byte is a font description, which the registry reads for its one listed font
// over a level world holding that font's glyph sheet; the rest is a layout file whose entries are
// filled into label and button descriptions and made into widgets. Bad numbers, huge counts, cells
// of size 0, long ids and missing sprites must give a refused font or usable widgets, never a crash.
//
// Run with a corpus folder as its first argument: an empty folder is first seeded with inputs of
// the form the game's font files and layouts hold.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/files/kq_field.h"
#include "engine/files/kq_file.h"
#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_font.h"
#include "engine/level/kq_base.h"
#include "engine/scene/kq_material3d.h"
#include "engine/scene/kq_world3d.h"
#include "framework/wg_button.h"
#include "framework/wg_font.h"
#include "framework/wg_label.h"
#include "framework/wg_minigame.h"
#include "framework/wg_spritesetmanager.h"
#include "framework/wg_utils.h"
#include "tests/support/kq_fuzzseeds.h"

namespace {

constexpr char fontname[] = "config/Font/Font_F.cfg";
constexpr char layoutname[] = "layout.cfg";
constexpr char spritesname[] = "sprites.cfg";
constexpr int fuzzentries = 3;

const std::string fontlist = "FONT_COUNT(\"1\",\"\")\n1(\"Font_F\",\"\")\n";
const std::string sprites = "SpriteCount(\"2\",\"\")\nTextureSize(\"256\",\"\")\nTextureName(\"Atlas\",\"\")\n"
                            "SpriteName0(\"Logo\",\"\")\nSprite0(\"0,0,64,32\",\"\")\n"
                            "SpriteName1(\"WhiteBackground\",\"\")\nSprite1(\"64,0,8,8\",\"\")\n";
const std::vector<uint16_t> sample = {'A', 'B', ' ', 'C', '\\', 'D', 0};

void writetext(const char* folder, const char* name, const std::string& text)
{
    kq_fuzz_writeseed(folder, name, std::vector<uint8_t>(text.begin(), text.end()));
}

void seed(const char* folder)
{
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error) || !std::filesystem::is_empty(folder, error)) return;
    const std::string font = "StartChar(\"32\",\"\")\nNbChar(\"96\",\"\")\nCharSizeX(\"16\",\"\")\n"
                             "CharSizeY(\"16\",\"\")\nScreenSizeX(\"4\",\"\")\nScreenSizeY(\"6\",\"\")\n"
                             "NbCharX(\"16\",\"\")\nProportional(\"1\",\"\")\nSpaceSizeX(\"6\",\"\")\n";
    writetext(folder, "labels.cfg",
              font + std::string(1, '\0') +
                  "Name_0(\"Title\",\"\")\nPosition_0(\"10,20,5\",\"\")\nDimension_0(\"64,32\",\"\")\n"
                  "ID_0(\"HELLO\",\"\")\nFontName_0(\"Font_F\",\"\")\nFontSize_0(\"5,7\",\"\")\n"
                  "Params_0(\"1,1,0.5,1,1,5,0.3,2,2\",\"\")\nUnfocusedSpriteName_0(\"Logo\",\"\")\n"
                  "Name_1(\"Plain\",\"\")\nFontName_1(\"Font_F\",\"\")\nParams_1(\"3,0,0,0,0,3,2\",\"\")\n"
                  "FocusedSpriteName_2(\"Missing\",\"\")\nID_2(\"A_VERY_LONG_TEXT_IDENTIFIER\",\"\")\n");
    writetext(folder, "damaged.cfg",
              "StartChar(\"-7\",\"\")\nNbChar(\"2147483647\",\"\")\nCharSizeX(\"0\",\"\")\nScreenSizeX(\"-nan\",\"\")\n" +
                  std::string(1, '\0') + "Params_0(\"99,1,1e40,-1e40,1,-9,0,x\",\"\")\nFontSize_0(\"-5,1e39\",\"\")\n"
                  "FontName_0(\"Font_F\",\"\")\nDimension_0(\"-3,0\",\"\")\nID_1(\"" + std::string(700, 'I') + "\",\"\")\n");
    // Proportional cells far past the sheet's last row: only those inside it are measured.
    writetext(folder, "bigcells.cfg",
              "StartChar(\"0\",\"\")\nNbChar(\"28672\",\"\")\nCharSizeX(\"112\",\"\")\nCharSizeY(\"112\",\"\")\n"
              "NbCharX(\"2\",\"\")\nProportional(\"1\",\"\")\n" + std::string(1, '\0'));
}

// A level world holding the glyph sheet "Font_F", and a mini game on it whose font list names it.
void makelevel()
{
    kq_tbase* base = kq_base_new();
    kq_tworld3d* world = kq_world3d_new("Room");
    kq_base_insertworld3d(base, world);
    kq_tbitmap* sheet = kq_bitmap_create("Font_F", 256, 256, 32);
    uint8_t* pixels = kq_bitmap_getpicture(sheet);
    for (int i = 0; i < 256 * 256; i += 3) std::fill(pixels + i * 4, pixels + i * 4 + 4, uint8_t{255});
    kq_base_insertbitmap(base, sheet);
    kq_world3d_insertmaterial3d(world, kq_material3d_copy(kq_base_getindexedbitmapmaterial3d(base, 0)));
    auto* game = new WGMiniGame(SOLO);
    game->m_pBase = base;
    game->m_sConfigDirectory.copy("config/F");
    kq_filememory_directinstall("config/F/Fonts.cfg", fontlist.data(), static_cast<int>(fontlist.size()));
}

void usefont()
{
    WGFont::deletesingleton();
    WGFont* fonts = WGFont::getsingleton();
    fonts->SetDefaultFontSize(0);
    (void)fonts->GetUnicodeTextPixelSize(0, sample.data(), 2.0f);
    (void)fonts->GetHeightText(0, sample.data(), 40);
    fonts->SetFontSize(0, 0.0f, 0.0f);
    (void)fonts->GetHeightText(0, sample.data(), 40);
}

void uselabel(kq_tfield* field, int index)
{
    auto* label = new WGLabel();
    WGLabelDesc desc;
    label->FillWidgetDescFromField(field, &desc, index);
    if (desc.sID == nullptr) desc.sLabel = const_cast<uint16_t*>(sample.data());
    if (label->Create(&desc) == 1) {
        label->SetFontSize(kq_vector2d(desc.vFontSize.y, desc.vFontSize.x));
        label->HCenter();
        (void)label->IsUnderPosition(label->m_vLabelCenterPoint);
        if (desc.sID != nullptr) label->SetTextFromID(desc.sID, 1, 0, -1.0f);
    }
    delete label;
}

void usebutton(kq_tfield* field, int index)
{
    auto* button = new WGButton();
    WGButtonDesc desc;
    button->FillWidgetDescFromField(field, &desc, index);
    if (desc.sID == nullptr) desc.sLabel = const_cast<uint16_t*>(sample.data());
    if (button->Create(&desc) == 1) {
        button->Scale(kq_vector2d(desc.vFontSize.x, desc.vDimension.y), 0.5f);
        button->SetFontSize(kq_vector2d(desc.vFontSize.y, desc.vFontSize.x));
        button->MoveTo(desc.vPosition.y, desc.vPosition.x);
        (void)button->GetID();
    }
    delete button;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    kq_fuzz_startengine();
    kq_font_install();
    kq_filememory_directinstall(spritesname, sprites.data(), static_cast<int>(sprites.size()));
    WGSpriteSetManager::getsingleton()->LoadSpriteSet(spritesname, nullptr);
    makelevel();
    if (const char* corpus = kq_fuzz_corpusdir(*argc, *argv)) seed(corpus);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16) return 0;
    const uint8_t* end = data + size;
    const uint8_t* split = std::find(data, end, uint8_t{0});
    kq_filememory_directinstall(fontname, data, static_cast<int>(split - data));
    usefont();
    const uint8_t* layout = split == end ? end : split + 1;
    kq_filememory_directinstall(layoutname, layout, static_cast<int>(end - layout));
    kq_tfield* field = WGUtils::CreateFieldFromFile(layoutname);
    for (int index = 0; index < fuzzentries; ++index) {
        uselabel(field, index);
        usebutton(field, index);
    }
    if (field != nullptr) kq_field_free(field);
    kq_filememory_uninstall(layoutname);
    kq_filememory_uninstall(fontname);
    return 0;
}
