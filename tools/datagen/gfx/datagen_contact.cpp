/*
 * Draws proof pictures of the generated fonts, text tables, atlases and stand-alone pictures, and
 * writes them as PNG files for a person to look over. The run reads the glyph source from the data
 * folder and the staged output from the stage folder, turns each into an opaque RGB canvas, and
 * holds the canvases in one list. Encoding and writing start only once the whole list is built, so
 * a missing input ends the run before any picture is written. Text on the font and table sheets is
 * drawn with the body font itself, using widths measured by the engine's own font code.
 */
#include "tools/datagen/gfx/datagen_contact.h"

#include <png.h>

#include <algorithm>

#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_font.h"
#include "tools/datagen/gfx/datagen_pictures.h"
#include "tools/datagen/text/datagen_locale.h"
#include "tools/datagen/world/datagen_thumbnails.h"
#include "tools/kq_hostfile.h"

namespace {

namespace fs = std::filesystem;

constexpr int DATAGEN_CONTACTCELL = 64;
constexpr uint32_t DATAGEN_GROUND = 0x80'80'88;
constexpr uint32_t DATAGEN_TABLEGROUND = 0x1E'22'30;
constexpr uint32_t DATAGEN_LABEL = 0xFF'E6'78;
constexpr uint32_t DATAGEN_MARK = 0xE0'30'30;
constexpr int DATAGEN_TABLEWIDTH = 1280;
constexpr int DATAGEN_TABLELINE = 20;

// The lines each table's sheet shows: short and long interface texts, composed texts of each
// family, and the credits.
const char* const DATAGEN_SAMPLEIDS[] = {
    "WELCOME1", "GAME1", "GAME2", "GAME3", "GAME4", "GENERIC1", "GENERIC2", "SLIDEAGE", "PV_AUGUST", "PV_DECEMBER",
    "MUSCGRP4", "GOALTYP4", "GESPROF2", "SEXEAGE1", "ERDVDFAT", "NAND_12", "COMMANDE", "TIP_WORKOUT331",
    "NAMEEXO1", "NAMEEXO12", "NAMEEXO34", "DESCEXO34_1", "DESCEXO34_2", "DIDAC20", "NAMEEXO87", "DESCEXO87",
    "TIPCOACH001", "TIPEXO1_1", "MENU_H_B_1_1", "MENU_H_B_1_2", "MENU_B_B_1_2", "MENU_BL_D_4_4", "MENU_P_L_3_3",
    "CREDITS00", "CREDITS17",
};

// Copies a glyph cell of a sheet onto the canvas, its white tinted by the colour.
void blitcell(datagen_tcanvas& canvas, const datagen_tsheet& sheet, int k, int x, int y, uint32_t colour)
{
    // The cell height is derived from the cell width by the font's cell proportions, multiplying
    // before dividing so that integer division loses as little as possible. The same code thus
    // serves sheets of different sizes.
    const int cellx = sheet.side / DATAGEN_FONT_PERROW, celly = cellx * DATAGEN_FONT_CELLY / DATAGEN_FONT_CELLX;
    const int sx = (k % DATAGEN_FONT_PERROW) * cellx, sy = (k / DATAGEN_FONT_PERROW) * celly;
    for (int j = 0; j < celly; ++j)
        for (int i = 0; i < cellx; ++i) {
            // Sheet pixels carry alpha in the top byte and colour below it. Each channel is scaled
            // by the tint over 255, so a white pixel takes the tint exactly: 255 * 0xE6 / 255 is
            // 0xE6. Alpha is left alone and becomes the blend's weight, which keeps glyph edges
            // smooth.
            const uint32_t c = sheet.at(sx + i, sy + j);
            uint32_t tinted = 0;
            for (int shift : {16, 8, 0}) tinted |= ((c >> shift & 255) * (colour >> shift & 255) / 255) << shift;
            canvas.blend(x + i, y + j, tinted, static_cast<int>(c >> 24));
        }
}

// Prints Latin-1 text with a 256-pixel sheet and its widths; the x after it.
int print(datagen_tcanvas& canvas, const datagen_tsheet& sheet, const std::vector<int>& widths, int x, int y, const std::string& text,
          uint32_t colour)
{
    // Reading the bytes as unsigned matters: where char is signed, an accented Latin-1 letter such
    // as 0xE9 would be negative and be dropped by the test below instead of being 233.
    for (unsigned char c : text) {
        // Control characters have no cell, so they are skipped and take no width; a line break in
        // a text does not start a new line.
        if (c < DATAGEN_FONT_FIRSTCHAR) continue;
        blitcell(canvas, sheet, c - DATAGEN_FONT_FIRSTCHAR, x, y, colour);
        x += widths[c - DATAGEN_FONT_FIRSTCHAR];
    }
    return x;
}

} // namespace

datagen_tcanvas datagen_contact_fromcanvas(const tkqcanvas& picture)
{
    // The canvas starts black and has no alpha of its own, so transparent areas come out black and
    // half-transparent ones darkened: a channel of 200 at alpha 128 becomes 100.
    datagen_tcanvas canvas(picture.sizex, picture.sizey, 0);
    for (int y = 0; y < picture.sizey; ++y)
        for (int x = 0; x < picture.sizex; ++x) {
            const tkqcolor c = picture.pixel[static_cast<size_t>(y) * picture.sizex + x];
            canvas.blend(x, y, uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b, c.a);
        }
    return canvas;
}

// Pixels are three bytes each, red first, in rows with no padding; the PNG encoder relies on that
// layout. The top byte of the fill is ignored.
datagen_tcanvas::datagen_tcanvas(int x, int y, uint32_t fill) : sizex(x), sizey(y), rgb(static_cast<size_t>(x) * y * 3)
{
    for (size_t i = 0; i < rgb.size(); i += 3) {
        rgb[i] = static_cast<uint8_t>(fill >> 16);
        rgb[i + 1] = static_cast<uint8_t>(fill >> 8);
        rgb[i + 2] = static_cast<uint8_t>(fill);
    }
}

void datagen_tcanvas::blend(int x, int y, uint32_t colour, int alpha)
{
    // Clipping here lets callers draw past the edges freely, as a long table text does at the
    // right border.
    if (x < 0 || y < 0 || x >= sizex || y >= sizey || alpha <= 0) return;
    uint8_t* p = &rgb[(static_cast<size_t>(y) * sizex + x) * 3];
    for (int c = 0; c < 3; ++c) {
        const int value = static_cast<int>(colour >> (16 - 8 * c) & 255);
        // Weighted mean in integers, rounded down: 255 at alpha 128 over 30 gives (32640 + 3810) /
        // 255 = 142. Alpha must not exceed 255, at which the colour replaces what was there.
        p[c] = static_cast<uint8_t>((value * alpha + p[c] * (255 - alpha)) / 255);
    }
}

std::string datagen_contact_png(const datagen_tcanvas& canvas)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(canvas.sizex);
    image.height = static_cast<png_uint_32>(canvas.sizey);
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    // With no buffer, libpng only reports the size needed, which the second call then fills. The
    // row stride of 0 means tightly packed rows.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, canvas.rgb.data(), 0, nullptr)) return "";
    std::string bytes(size, '\0');
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, canvas.rgb.data(), 0, nullptr)) bytes.clear();
    png_image_free(&image);
    bytes.resize(size);
    return bytes;
}

std::vector<int> datagen_contact_widths(const datagen_tsheet& sheet)
{
    kq_tbitmap* picture = datagen_font_picture(sheet, "datagen_contact");
    // Measuring at 256 by 256 gives widths in the same unit whatever the sheet's size; a caller
    // drawing a larger sheet scales them itself. The bitmap belongs to this function, which frees
    // it after the last measurement.
    kq_bitmap_changesize(picture, 256, 256);
    std::vector<int> widths;
    for (int k = 0; k < DATAGEN_FONT_NBCHAR; ++k)
        widths.push_back(k == 0 ? DATAGEN_FONT_SPACEX
                                : kq_font_measureglyph(picture, k, DATAGEN_FONT_CELLX, DATAGEN_FONT_CELLY, DATAGEN_FONT_SPACEX,
                                                       KQ_FONT_GLYPHMARGIN3D));
    kq_bitmap_free(picture);
    return widths;
}

datagen_tcanvas datagen_contact_font(const datagen_tsheet& sheet, const datagen_tsheet& labels)
{
    const int rows = DATAGEN_FONT_NBCHAR / DATAGEN_FONT_PERROW;
    datagen_tcanvas canvas(DATAGEN_FONT_PERROW * DATAGEN_CONTACTCELL, rows * DATAGEN_CONTACTCELL, DATAGEN_GROUND);
    const std::vector<int> widths = datagen_contact_widths(sheet), labelwidths = datagen_contact_widths(labels);
    // Brings the 256-based widths up to the sheet's own pixels: on a 512 sheet the scale is 2, so
    // a width of 9 puts the mark 18 pixels from the glyph's left edge. The sheet's side has to be
    // a multiple of 256 for the mark to be exact.
    const int scale = sheet.side / 256;
    const int celly = DATAGEN_FONT_CELLY * scale;
    for (int k = 0; k < DATAGEN_FONT_NBCHAR; ++k) {
        const int x = (k % DATAGEN_FONT_PERROW) * DATAGEN_CONTACTCELL + 4, y = (k / DATAGEN_FONT_PERROW) * DATAGEN_CONTACTCELL + 2;
        blitcell(canvas, sheet, k, x, y, 0xFF'FF'FF);
        // A vertical line where the next character would start, drawn after the glyph so that it
        // shows over any ink reaching that far.
        for (int j = 0; j < celly; ++j) canvas.blend(x + widths[k] * scale, y + j, DATAGEN_MARK, 255);
        print(canvas, labels, labelwidths, x, y + celly + 2,
              std::to_string(k + DATAGEN_FONT_FIRSTCHAR) + " " + std::to_string(widths[k]), DATAGEN_LABEL);
    }
    return canvas;
}

datagen_tcanvas datagen_contact_table(const std::vector<std::pair<std::string, std::string>>& entries, const datagen_tsheet& body)
{
    const std::vector<int> widths = datagen_contact_widths(body);
    // One line per sample plus 4 pixels of margin above and below: 35 samples give 35 * 20 + 8 =
    // 708 pixels.
    datagen_tcanvas canvas(DATAGEN_TABLEWIDTH, static_cast<int>(std::size(DATAGEN_SAMPLEIDS)) * DATAGEN_TABLELINE + 8, DATAGEN_TABLEGROUND);
    int y = 4;
    for (const char* id : DATAGEN_SAMPLEIDS) {
        auto found = std::find_if(entries.begin(), entries.end(), [id](const auto& e) { return e.first == id; });
        print(canvas, body, widths, 4, y, id, DATAGEN_LABEL);
        // An id absent from the table keeps its label with nothing beside it, so a gap shows on
        // the sheet rather than failing the run.
        if (found != entries.end()) print(canvas, body, widths, 150, y, found->second, 0xFF'FF'FF);
        y += DATAGEN_TABLELINE;
    }
    return canvas;
}

bool datagen_contact_run(const fs::path& data, const fs::path& stage, const fs::path& folder, std::string& error)
{
    std::string text;
    datagen_tglyphset set;
    if (!kq_hostfile_read(data / "art" / "glyphs.txt", text) || !datagen_glyphs_read(text, set, error)) {
        // A failed read sets no reason, so an empty error is taken to mean that; callers should
        // pass the string in empty.
        error = "art/glyphs.txt: " + (error.empty() ? std::string("cannot read") : error);
        return false;
    }
    std::error_code made;
    // The error code is not examined: if the folder cannot be made, writing the first picture
    // fails and reports its path.
    fs::create_directories(folder, made);
    const datagen_tsheet labels = datagen_font_raster(set, DATAGEN_BODYFONT, DATAGEN_FONT_LOADINGSIDE);
    std::vector<std::pair<fs::path, datagen_tcanvas>> pictures;
    for (const datagen_tfontstyle* style : {&DATAGEN_BODYFONT, &DATAGEN_TITLEFONT})
        pictures.emplace_back(folder / (std::string(style->name) + ".png"),
                              datagen_contact_font(datagen_font_raster(set, *style, DATAGEN_FONT_SHEETSIDE), labels));
    for (const char* language : DATAGEN_LANGUAGECODES) {
        std::string bytes;
        if (!kq_hostfile_read(stage / datagen_locale_member(language), bytes)) {
            error = "no staged table " + datagen_locale_member(language);
            return false;
        }
        pictures.emplace_back(folder / (std::string("table_") + language + ".png"), datagen_contact_table(datagen_locale_readback(bytes), labels));
    }
    datagen_tguifonts fonts;
    if (!datagen_gui_loadfonts(data, fonts, error)) return false;
    // Inside this loop the name set is the atlas's and hides the glyph set above.
    for (const char* set : {"GUI_Common", "GUI_Background", "GUI_Menu", "GUI_Portrait", "GUI_Meal", "GUI_Workout"}) {
        tkqcanvas atlas(0, 0);
        datagen_tspriteset regions;
        if (!datagen_gui_loadatlas(stage, set, atlas, regions)) {
            error = std::string("no staged atlas ") + set;
            return false;
        }
        pictures.emplace_back(folder / (std::string(set) + ".png"), datagen_contact_fromcanvas(datagen_gui_contact(atlas, regions, fonts)));
        // The rendered pictures at the sizes the menus show them.
        const std::string name = set;
        // Two of the atlases give a second picture besides their region sheet; for the others the
        // null pointer skips it.
        const char* rendered = name == "GUI_Menu" ? "thumbnails.png" : name == "GUI_Portrait" ? "portraits.png" : nullptr;
        if (rendered != nullptr) pictures.emplace_back(folder / rendered, datagen_contact_fromcanvas(datagen_thumbnails_contact(atlas, regions)));
    }
    tkqcanvas sheet(0, 0);
    if (!datagen_pictures_contact(data, stage, fonts, sheet)) {
        error = "a stand-alone picture is not staged";
        return false;
    }
    pictures.emplace_back(folder / "pictures.png", datagen_contact_fromcanvas(sheet));
    for (const auto& [path, canvas] : pictures) {
        const std::string png = datagen_contact_png(canvas);
        // A write failure stops at once, and the pictures already written stay in the folder.
        if (png.empty() || !kq_hostfile_write(path, png.data(), png.size())) {
            error = "cannot write " + path.string();
            return false;
        }
    }
    return true;
}
