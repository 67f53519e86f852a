// The text tests' fixture: the GUI fixture with an installed mini game whose level holds glyph
// sheets, whose font list names them, and whose language table holds a few ids.
#pragma once

#include <string>
#include <vector>

#include "engine/image/kq_font.h"
#include "engine/level/kq_base.h"
#include "framework/wg_font.h"
#include "framework/wg_minigame.h"
#include "framework/wg_subtitle.h"
#include "tests/framework/kq_gui_fixture.h"
#include "tests/support/kq_printed.h"

// Glyph cells of 16 pixels, 16 a row, characters 32 to 127. Character c inks the columns 0 to
// 3 + c % 8 of its cell, in rows 2 to 13 where
// bit (row % 5) of c is set, and the rows 2 and 13 whole.
constexpr int KQ_GLYPHCELL = 16;
constexpr int KQ_GLYPHFIRST = 32;
inline int kq_glyphwidth(int c) { return 4 + c % 8; }

inline kq_tbitmap* kq_glyphsheet(const char* name)
{
    kq_tbitmap* picture = kq_flatpicture(name, 256, 256, {0, 0, 0, 0});
    uint8_t* pixels = kq_bitmap_getpicture(picture);
    for (int c = KQ_GLYPHFIRST; c < 128; ++c) {
        const int cell = c - KQ_GLYPHFIRST;
        const int left = cell % 16 * KQ_GLYPHCELL, top = cell / 16 * KQ_GLYPHCELL;
        for (int row = 2; row <= 13; ++row) {
            if (row != 2 && row != 13 && ((c >> (row % 5)) & 1) == 0) continue;
            for (int column = 0; column < kq_glyphwidth(c); ++column) {
                uint8_t* p = pixels + ((top + row) * 256 + left + column) * 4;
                p[0] = p[1] = p[2] = p[3] = 255;
            }
        }
    }
    return picture;
}

// A font description: 96 characters from 32 on, 16-pixel cells, 16 a row.
inline std::string kq_fontdescription(const char* screensize, const char* proportional = "0",
                                      const char* spacesize = "0")
{
    const std::string size = screensize;
    return kq_fieldtext({{"StartChar", "32"},
                         {"NbChar", "96"},
                         {"CharSizeX", "16"},
                         {"CharSizeY", "16"},
                         {"ScreenSizeX", size.substr(0, size.find(','))},
                         {"ScreenSizeY", size.substr(size.find(',') + 1)},
                         {"NbCharX", "16"},
                         {"Proportional", proportional},
                         {"SpaceSizeX", spacesize}});
}

// Gives an end-to-end run's disc the font "Font_Test": its glyph sheet in the level, the font list
// naming it and its description (characters shown 6 x 9), after the disc's other files.
inline void kq_addtestfont(KqMiniGameDisc& content, const KqTempDir& disc)
{
    content.pictures.push_back(kq_glyphsheet("Font_Test"));
    content.fonts = kq_fieldtext({{"FONT_COUNT", "1"},
                                  {"FONT_PATH", "config/Font/"},
                                  {"FONT_EXT", ".cfg"},
                                  {"BITMAP_PATH", "bitmaps/"},
                                  {"BITMAP_EXT", ".qlx"},
                                  {"1", "Font_Test"}});
    content.extra = [others = content.extra, &disc] {
        if (others) others();
        disc.write("config/Font/Font_Test.cfg", kq_fontdescription("6,9"));
    };
}

// The UTF-16 form of a Latin-1 text, kept alive by the caller.
inline std::vector<uint16_t> kq_text16(const std::string& text)
{
    std::vector<uint16_t> units(text.begin(), text.end());
    units.push_back(0);
    return units;
}

// A zero-terminated UTF-16 text as a string, empty for null.
inline std::u16string kq_u16(const uint16_t* units)
{
    std::u16string out;
    for (; units != nullptr && *units != 0; ++units) out += static_cast<char16_t>(*units);
    return out;
}

class KqTextTest : public KqGuiTest {
protected:
    const std::string table = kq_localetable({{"HELLO", u"Hello"},
                                              {"EXACTLY15CHARSX", u"Fifteen"},
                                              {"CHECKED", u"On"},
                                              {"UNCHECKED", u"Off"}});
    WGMiniGame* game = nullptr;

    void SetUp() override
    {
        WGSubTitle::SetLanguageDatas(0, "en", table.data(), static_cast<int>(table.size()));
        KqGuiTest::SetUp();
        use([] {}, [] { WGSubTitle::SetLanguageDatas(0, "", nullptr, 0); });
        app->LoadAllFromBase(0);
    }

    void beforeapp() override { kq_warmfontlist(); }

    // Installs a mini game over a level holding the glyph sheets named, with their texture cache
    // files and that font list; the font registry is made by the install.
    void install(const std::string& fontlist, std::initializer_list<const char*> sheets)
    {
        write("g.cfg", kq_fieldtext({{"LevelFile", "levels/Room.bse"}, {"Directory", "config/G"}}));
        write("config/G/Fonts.cfg", fontlist);
        std::vector<kq_tbitmap*> pictures;
        for (const char* sheet : sheets) {
            pictures.push_back(kq_glyphsheet(sheet));
            kq_writetexturecache(disc, pictures.back());
        }
        writelevel("levels/Room_wii.wld", pictures);
        auto* made = new WGMiniGame(SOLO);
        made->m_sConfigFileName.copy("g.cfg");
        use(
            [made] {
                made->Load();
                made->Install();
            },
            [made] {
                if (kq_base_isinstalled(made->m_pBase)) made->Uninstall();
                delete made;
                g_pApp->AfterGameUninstall();
            });
        game = made;
    }

    static WGFont* fonts() { return WGFont::getsingleton(); }

    // How many message boxes of that text the printed lines show.
    static size_t boxes(const std::string& printed, const std::string& text)
    {
        static const size_t lines = count(kq_printed([] { kq_driver_messagebox("probe"); }), "probe");
        return count(printed, text) / lines;
    }
    static size_t count(const std::string& text, const std::string& part)
    {
        size_t n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    }
};
