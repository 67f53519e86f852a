/*
 * Loads the configured fonts into one list and measures and prints UTF-16 text with them. The
 * constructor reads the font list and passes each name to InsertFont, which loads the description,
 * and InsertFontWrapper, which builds the engine font and appends it. Callers pick a font by its
 * position in the list, or by a name that GetFontIndex turns into one; FontAt checks that
 * position, and an unknown font draws nothing and measures zero.
 */
#include "framework/wg_font.h"

#include <cstdint>
#include <string>

#include "engine/core/kq_str.h"
#include "engine/core/kq_types.h"
#include "engine/files/kq_field.h"
#include "engine/kernel/kq_driver.h"
#include "engine/level/kq_base.h"
#include "framework/wg_minigame.h"

namespace {

constexpr char FONT_LISTNAME[] = "/Fonts.cfg";
constexpr char FONT_FILEFOLDER[] = "config/Font/";
constexpr char FONT_FILEEXTENSION[] = ".cfg";
// Texts are UTF-16: a font's characters lie within its code units.
constexpr int64_t FONT_CODEUNITS = 65536;

// The sum is taken in 64 bits because two large ints would overflow. A start of 65000 with 536
// characters just fits; 537 is refused.
bool font_validrange(const FontConfigData& data)
{
    return data.iStartChar >= 0 && data.iNbChar >= 0 && int64_t{data.iStartChar} + data.iNbChar <= FONT_CODEUNITS;
}

// The running mini game's level world, the home of every glyph material.
kq_tworld3d* font_levelworld()
{
    if (g_pMiniGame == nullptr || g_pMiniGame->m_pBase == nullptr) return nullptr;
    return kq_base_getworld3d(g_pMiniGame->m_pBase);
}

} // namespace

WGFont::WGFont()
{
    // Made before the first return, so the other methods have a list even without a mini game.
    m_pAvailableFonts = kq_xarraytemplate<IndexedFont>::create();
    if (g_pMiniGame == nullptr) return;
    std::string list = g_pMiniGame->m_sConfigDirectory.getstrbuffer();
    list += FONT_LISTNAME;
    kq_tfield* field = WGUtils::CreateFieldFromFile(list.c_str());
    // Only a count of 0 brings the message; a missing count reads as -1.
    if (WGUtils::GetIntFromField(field, "FONT_COUNT", -1) == 0) kq_driver::messagebox("No font defined");
    // The keys are the bare numbers 1 .. count, those the list holds.
    for (const int i : WGUtils::GetListIndexes(field, "FONT_COUNT", "", 1)) {
        const char* name = WGUtils::GetStringFromField(field, std::to_string(i).c_str());
        // A font that fails to load takes no place in the list, so positions can differ from keys:
        // if key 2 of 3 fails, the third font gets index 1.
        if (name != nullptr) InsertFont(name);
    }
    if (field != nullptr) kq_field_free(field);
}

WGFont::~WGFont()
{
    // The cells hold pointers, so each font is freed before the list.
    for (int i = 0; i < m_pAvailableFonts->getnbcell(); ++i) m_pAvailableFonts->getcell(i)->pFont->free();
    m_pAvailableFonts->free();
}

int WGFont::InsertFont(const char* name)
{
    // The name "Title" gives "config/Font/Title.cfg".
    const std::string path = std::string(FONT_FILEFOLDER) + name + FONT_FILEEXTENSION;
    FontConfigData data = {};
    if (WGUtils::LoadFontData(&data, path.c_str()) == 0) return 0;
    return InsertFontWrapper(kq_string(name), data) == -1 ? 0 : 1;
}

int WGFont::InsertFontWrapper(const kq_string& name, const FontConfigData& data)
{
    // A damaged description could ask the engine for billions of glyph widths.
    if (!font_validrange(data)) return -1;
    kq_string text(name);
    const int type = data.iProportional != 0 ? KQ_FONT_PROPORTIONAL3D : KQ_FONT_FIXED3D;
    // Made on the level's world record directly: a wrapper of the world would outlive the level.
    kq_tfont* record = kq_font_new(text.getstrbuffer(), nullptr, font_levelworld(), text.getstrbuffer(),
                                   data.iStartChar, data.iNbChar, data.iCharSizeX, data.iCharSizeY, data.fScreenSizeX,
                                   data.fScreenSizeY, data.iNbCharX, type);
    if (record == nullptr) return -1;
    auto* font = new kq_font(record);
    IndexedFont entry = {};
    // The count before appending is the position the entry will get, so iIndex agrees with what
    // GetFontIndex finds.
    entry.iIndex = m_pAvailableFonts->getnbcell();
    kq_str_copy(entry.sName, text.getstrbuffer()); // a string holds at most 511 characters
    entry.vDefaultScreenCharSize = kq_vector2d(data.fScreenSizeX, data.fScreenSizeY);
    entry.pFont = font;
    m_pAvailableFonts->append(entry);
    // Must follow the append, since the font is looked up in the list by name. A width of 0 leaves
    // the engine's own spacing.
    if (data.iSpaceSizeX != 0) SetFontSpaceSizeX(name, data.iSpaceSizeX);
    return entry.iIndex;
}

// The first match wins among equal names. The -1 for an unknown name can be passed on, as FontAt
// refuses it.
int WGFont::GetFontIndex(const kq_string& name)
{
    kq_string wanted(name);
    for (int i = 0; i < m_pAvailableFonts->getnbcell(); ++i)
        if (kq_str_cmpcase(m_pAvailableFonts->getcell(i)->sName, wanted.getstrbuffer()) == 0) return i;
    return -1;
}

kq_font* WGFont::FontAt(int index)
{
    if (index < 0 || index >= m_pAvailableFonts->getnbcell()) return nullptr;
    return m_pAvailableFonts->getcell(index)->pFont;
}

kq_vector2d WGFont::GetDefaultScreenCharSize(int index)
{
    if (FontAt(index) == nullptr) return {0.0f, 0.0f};
    return m_pAvailableFonts->getcell(index)->vDefaultScreenCharSize;
}

void WGFont::SetFontSize(int index, float x, float y)
{
    if (kq_font* font = FontAt(index)) font->setscreensize(x, y);
}

void WGFont::SetFontSize(const kq_string& name, float x, float y) { SetFontSize(GetFontIndex(name), x, y); }

// An unknown index yields a size of zero, which SetFontSize then ignores.
void WGFont::SetDefaultFontSize(int index)
{
    const kq_vector2d size = GetDefaultScreenCharSize(index);
    SetFontSize(index, size.x, size.y);
}

// The depth is static in kq_font, so it applies to all fonts; the index only decides whether it is
// set.
void WGFont::SetDepth(int index, float depth)
{
    if (FontAt(index) != nullptr) kq_font::setdepth(depth);
}

void WGFont::SetFontSpaceSizeX(const kq_string& name, int width)
{
    if (kq_font* font = FontAt(GetFontIndex(name))) font->setspacesizex(width);
}

float WGFont::GetUnicodeTextPixelSize(int index, const uint16_t* text, float symbolSpacing)
{
    kq_font* font = FontAt(index);
    if (font == nullptr || text == nullptr) return 0.0f;
    // The spacing must be set before measuring, as it affects the width. Afterwards it goes to 0,
    // not to an earlier value.
    SetSymbolSpacing(symbolSpacing);
    const float width = font->pixeltoscreenx(static_cast<float>(font->unicodegettextsize(text)));
    SetSymbolSpacing(0.0f);
    return width;
}

float WGFont::GetUnicodeTextPixelSize(const kq_string& name, const uint16_t* text, float symbolSpacing)
{
    return GetUnicodeTextPixelSize(GetFontIndex(name), text, symbolSpacing);
}

// A character width of 0 makes the conversion infinite: it saturates rather than overflowing.
int WGFont::WrapPixels(kq_font* font, float wrapWidth) { return kq_float_toint(font->screentopixelx(wrapWidth)); }

// Uses the font's current character height, not its default: 3 wrapped lines at height 20 give 60.
float WGFont::GetHeightText(int index, const uint16_t* text, int wrapWidth)
{
    kq_font* font = FontAt(index);
    if (font == nullptr || text == nullptr) return 0.0f;
    const int lines = font->unicodegetwrapnbline(text, WrapPixels(font, static_cast<float>(wrapWidth)));
    return static_cast<float>(lines) * font->getscreensizey();
}

void WGFont::PrintUnicode(const uint16_t* text, float x, float y, Color color, int index, float wrapWidth,
                          AlignType alignment)
{
    kq_font* font = FontAt(index);
    if (font == nullptr || text == nullptr) return;
    // Alpha comes before red, green and blue. The wrap width is converted as in GetHeightText, so
    // equal widths break lines alike.
    font->unicodeprintwrap(text, x, y, color.m_iAlpha, color.m_iRed, color.m_iGreen, color.m_iBlue,
                           WrapPixels(font, wrapWidth), alignment);
}
