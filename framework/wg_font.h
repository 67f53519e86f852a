// The font registry of the running mini game: the fonts its font list names, made as the engine's
// 3D bitmap fonts whose glyph grids are materials of the mini game's level, each under a small
// index. Text is measured and printed through it in GUI units (the 256 by 256 space of the
// screens); it converts to and from the pixel cells of each font's glyph grid.
#pragma once

#include <cstdint>

#include "engine/core/kq_singleton.h"
#include "engine/core/kq_string.h"
#include "engine/core/kq_vector.h"
#include "engine/core/kq_xarraytemplate.h"
#include "engine/image/kq_font.h"
#include "framework/wg_utils.h"
#include "framework/wg_widget.h"

// One registry entry. Cells of the registry move byte-wise, so the name is kept inline.
struct IndexedFont {
    int iIndex;
    char sName[KQ_FONT_NAMESIZE];
    kq_vector2d vDefaultScreenCharSize;
    kq_font* pFont; // owned
};

class WGFont : public kq_singleton<WGFont> {
public:
    using AlignType = ::AlignType;
    using enum ::AlignType;

    kq_xarraytemplate<IndexedFont>* m_pAvailableFonts;

    // Loads every font of the running mini game's font list; empty without a mini game.
    WGFont();
    ~WGFont() override;
    WGFont(const WGFont&) = delete;
    WGFont& operator=(const WGFont&) = delete;

    // Reads the font's description file and adds the font: 1, or 0 when either fails.
    int InsertFont(const char* name);
    // The new entry's index, -1 when the level has no glyph material of that name.
    int InsertFontWrapper(const kq_string& name, const FontConfigData& data);
    // The first entry of that name ignoring the case of A-Z, -1 when none.
    int GetFontIndex(const kq_string& name);
    kq_vector2d GetDefaultScreenCharSize(int index);

    void SetFontSize(int index, float x, float y);
    void SetFontSize(const kq_string& name, float x, float y);
    void SetDefaultFontSize(int index);
    // Text depth is engine-wide; the index only has to be valid.
    void SetDepth(int index, float depth);
    static void SetItalicOffset(float offset) { kq_font::setitalicoffset(offset); }
    static void SetSymbolSpacing(float spacing) { kq_font::setsymbolspacing(spacing); }
    // Blank width in glyph pixels; a name not in the registry changes nothing.
    void SetFontSpaceSizeX(const kq_string& name, int width);

    // Width of the text on one line, in GUI units; 0 for an unknown font or a null text.
    float GetUnicodeTextPixelSize(int index, const uint16_t* text, float symbolSpacing);
    float GetUnicodeTextPixelSize(const kq_string& name, const uint16_t* text, float symbolSpacing);
    // Height of the text wrapped at that width, in GUI units; 0 for an unknown font or a null text.
    float GetHeightText(int index, const uint16_t* text, int wrapWidth);
    // Prints at (x, y) wrapped at wrapWidth GUI units; nothing for an unknown font or a null text.
    void PrintUnicode(const uint16_t* text, float x, float y, Color color, int index, float wrapWidth,
                      AlignType alignment);

private:
    kq_font* FontAt(int index);
    int WrapPixels(kq_font* font, float wrapWidth);
};
