// The game's two fonts, drawn from our own stroke outlines (data/art/glyphs.txt): a glyph sheet of
// 16 cells a row from character 32 (224 characters), stroked with round caps at 4 x 4 supersampling,
// white with alpha, and the font description the game reads with it.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct kq_tbitmap;
class datagen_fieldfile;

constexpr int DATAGEN_FONT_FIRSTCHAR = 32;
constexpr int DATAGEN_FONT_NBCHAR = 224;
constexpr int DATAGEN_FONT_PERROW = 16;
// Cells in the 256-pixel space the engine measures 3D glyphs in.
constexpr int DATAGEN_FONT_CELLX = 16;
constexpr int DATAGEN_FONT_CELLY = 18;
constexpr int DATAGEN_FONT_SPACEX = 5;
// The forced line break, never drawn.
constexpr int DATAGEN_FONT_SEPARATOR = 92;
constexpr int DATAGEN_FONT_SHEETSIDE = 512;
constexpr int DATAGEN_FONT_LOADINGSIDE = 256;

// A glyph: strokes of points on the 8 x 12 design grid.
struct datagen_tpoint {
    float x, y;
};
using datagen_tglyph = std::vector<std::vector<datagen_tpoint>>;

// Every character 0..255 (those without glyph are empty).
struct datagen_tglyphset {
    std::array<datagen_tglyph, 256> glyphs;
};

// Reads the outlines and composes the accented letters; false with "line <n>: <reason>", or when a
// character of 33..255 but 92 and 160 is left without a glyph.
bool datagen_glyphs_read(const std::string& text, datagen_tglyphset& set, std::string& error);

// How a font strokes the outlines.
struct datagen_tfontstyle {
    const char* name;
    float stroke;      // width, design units
    float outline;     // dark rim around the stroke, design units (0: none)
    float screensizex; // the font's default size on screen, GUI units
    float screensizey;
    float condense;    // the glyphs' widths against the design grid's (1: as drawn)
};
extern const datagen_tfontstyle DATAGEN_BODYFONT;
extern const datagen_tfontstyle DATAGEN_TITLEFONT;

// A square 32-bit picture: pixel (x, y) at y * side + x, as A << 24 | R << 16 | G << 8 | B.
struct datagen_tsheet {
    int side = 0;
    std::vector<uint32_t> argb;
    uint32_t at(int x, int y) const { return argb[static_cast<size_t>(y) * side + x]; }
};

// The glyph sheet at a side of 512 (the game's sheets) or 256 (the loading font).
datagen_tsheet datagen_font_raster(const datagen_tglyphset& set, const datagen_tfontstyle& style, int side);

// The sheet as an engine picture of that name (the caller frees it) and as a native picture file.
kq_tbitmap* datagen_font_picture(const datagen_tsheet& sheet, const char* name);
std::string datagen_font_picturebytes(const datagen_tsheet& sheet, const char* name);
// The sheet's texture cache file, as the game's cache settings keep it: the game shrinks a level's
// pictures once uploaded and measures its fonts' glyphs from this file.
std::string datagen_font_cachebytes(const datagen_tsheet& sheet, const char* name);
// Packed as the engine's own resource pictures are: LZ then Huffman.
constexpr int DATAGEN_PICTUREPACK = 5;
// A picture's native file bytes, packed as the engine's own resource pictures are; frees it.
std::string datagen_picture_bytes(kq_tbitmap* picture);
// Writes a staged member's bytes, making its folders.
bool datagen_savemember(const std::filesystem::path& path, const std::string& bytes);

// The description's ten keys ("config/Font/<name>.cfg"); the loading font's cells are its pixels.
void datagen_font_describe(const datagen_tfontstyle& style, datagen_fieldfile& file);

// The pack members of a font's sheet, description and texture cache, and the mini-game folders listing the fonts.
std::string datagen_font_sheetmember(const char* name);
std::string datagen_font_descriptionmember(const char* name);
std::string datagen_font_cachemember(const char* name);
extern const std::vector<std::string> DATAGEN_FONT_FOLDERS;

struct datagen_tcontext;
// The fonts stage: both sheets and descriptions, listed in each folder's Fonts.cfg, and the loading
// font's picture and description as linked blobs.
bool datagen_fonts_run(datagen_tcontext& context);
