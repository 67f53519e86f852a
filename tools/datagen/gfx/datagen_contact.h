// Contact sheets for looking at the data as a player would: a PNG per font (every glyph 32..255 on a
// grey ground, its code and measured width under it, a red mark at its advance), a PNG per
// language table (sample lines in the body font), a PNG per GUI atlas (every region outlined and
// named), one of the rendered thumbnails at the sizes the menus show them, and one of all
// stand-alone pictures. `datagen --contact <folder>` writes them from the
// staged fonts and tables.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/datagen/gfx/datagen_glyphs.h"

// An RGB picture being drawn.
struct datagen_tcanvas {
    int sizex = 0, sizey = 0;
    std::vector<uint8_t> rgb;
    datagen_tcanvas(int x, int y, uint32_t fill);
    void blend(int x, int y, uint32_t rgbcolour, int alpha);
};

// A painted picture over black.
struct tkqcanvas;
datagen_tcanvas datagen_contact_fromcanvas(const tkqcanvas& picture);

// The PNG file's bytes; empty when libpng fails.
std::string datagen_contact_png(const datagen_tcanvas& canvas);

// The glyph widths the engine measures on a sheet: the sheet at 256 pixels, each cell's rightmost
// column with alpha plus the 3D margin (32 reads the blank width), in 256-space pixels.
std::vector<int> datagen_contact_widths(const datagen_tsheet& sheet);

datagen_tcanvas datagen_contact_font(const datagen_tsheet& sheet, const datagen_tsheet& labels);
datagen_tcanvas datagen_contact_table(const std::vector<std::pair<std::string, std::string>>& entries, const datagen_tsheet& body);

// Writes <folder>/<font>.png and <folder>/table_<language>.png from a staged tree and the glyph
// source; false with the reason.
bool datagen_contact_run(const std::filesystem::path& data, const std::filesystem::path& stage, const std::filesystem::path& folder,
                         std::string& error);
