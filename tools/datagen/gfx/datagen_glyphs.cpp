/*
 * Turns a text of stroke outlines into font sheets and the files that go with them. The text is
 * read into one glyph per character code, with accented letters composed from a base and accents,
 * and each glyph is then rasterised into its own cell of a square ARGB sheet. From a sheet come
 * the packed picture and the texture cache file, while the description is built from the font
 * style alone. The fonts stage runs this chain for both styles, then once more at the smaller
 * loading size, and records the results in the context's registry.
 */
#include "tools/datagen/gfx/datagen_glyphs.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/files/kq_file.h"
#include "engine/image/kq_bitmap.h"
#include "engine/scene/kq_material3d.h"
#include "framework/wg_texturecache.h"
#include "tools/datagen/stage.h"
#include "tools/datagen/text/datagen_content.h"
#include "tools/datagen/text/datagen_field.h"
#include "tools/datagen/world/datagen_rooms.h"
#include "tools/kq_hostfile.h"

// The body font is narrowed so that the menus' short labels (scale marks, button texts) hold their
// texts on one line in their boxes.
const datagen_tfontstyle DATAGEN_BODYFONT = {"Font_FrutigerLinotype", 0.75f, 0.0f, 8.0f, 10.0f, 0.75f};
// Stroke and rim are in design units. On a 512 sheet a cell is 36 pixels high, so a unit is 36 /
// 12 = 3 pixels: this stroke is 3.9 pixels wide with a rim of about 2 around it.
const datagen_tfontstyle DATAGEN_TITLEFONT = {"Font_BorisBlackBloxx", 1.3f, 0.67f, 11.0f, 16.0f, 1.0f};
const std::vector<std::string> DATAGEN_FONT_FOLDERS = {"config/Menu", "config/Encyclopedia", "config/Workout"};

namespace {

namespace fs = std::filesystem;

constexpr float DATAGEN_PI = 3.14159265358979f;
// Design grid: capitals reach up to y 2, lower-case letters to 5.
constexpr float DATAGEN_GRIDY = 12.0f;
// A base reaching more than one unit above this line is treated as a capital when accents are
// placed.
constexpr float DATAGEN_LOWERTOP = 5.0f;
// The x that accents are drawn around in the source. An accent moves by the difference between its
// base's centre and this value.
constexpr float DATAGEN_ACCENTCENTRE = 2.5f;
constexpr int DATAGEN_SUPERSAMPLE = 4;
// The title font's rim colour.
constexpr uint32_t DATAGEN_OUTLINERGB = 0x18'1C'30;
// The memory file pictures are saved through; never a pack member.
constexpr char DATAGEN_PICTURE_MEMORYNAME[] = "datagen_picture.qlx";

// Starts inside out, so the first point sets all four sides and a glyph without points stays
// recognisable as empty.
struct tbox {
    float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
    bool empty() const { return left > right; }
    // An empty base answers with the accents' own centre, so an accent put on it is not shifted.
    float centre() const { return empty() ? DATAGEN_ACCENTCENTRE : (left + right) / 2; }
};

// Bounds of the points alone; the width of the stroke is not included.
tbox boxof(const datagen_tglyph& glyph)
{
    tbox box;
    for (const auto& stroke : glyph)
        for (const datagen_tpoint& p : stroke) {
            box.left = std::min(box.left, p.x);
            box.right = std::max(box.right, p.x);
            box.top = std::min(box.top, p.y);
            box.bottom = std::max(box.bottom, p.y);
        }
    return box;
}

// Succeeds only when the text holds exactly count numbers. After the last one, at must lie past
// the end: "1,2" ends with at = 4 and size 3, while "1,2,3" read for two numbers stops at 4 with
// size 5 and is refused, as is a trailing comma.
bool numbers(const std::string& text, size_t count, std::vector<float>& out)
{
    out.clear();
    size_t at = 0;
    while (at <= text.size() && out.size() < count) {
        const size_t end = std::min(text.find(',', at), text.size());
        float value = 0;
        if (!datagen_content_tofloat(text.substr(at, end - at), value)) return false;
        out.push_back(value);
        at = end + 1;
    }
    return out.size() == count && at > text.size();
}

// "M x,y", "L x,y" and "E cx,cy,rx,ry,a0,a1" tokens into strokes.
bool parsepath(const std::string& path, datagen_tglyph& glyph, std::string& error)
{
    std::vector<datagen_tcontentline> lines;
    datagen_content_parse(path, lines, error);
    glyph.clear();
    // An empty outline is accepted here as a glyph without strokes; the final check of the reader
    // refuses it for the characters that must be drawn.
    if (lines.empty()) return true;
    for (const std::string& token : lines.front().words) {
        const char command = token[0];
        std::vector<float> v;
        // An arc takes six numbers: centre, radii, and start and end angle. The other commands
        // take one point.
        const size_t want = command == 'E' ? 6 : 2;
        if ((command != 'M' && command != 'L' && command != 'E') || !numbers(token.substr(1), want, v)) {
            error = "bad path token " + token;
            return false;
        }
        // M opens a new stroke. L and E add to the current one, so an arc after a point is joined
        // to it by a straight segment, and either may also open the first stroke.
        if (command == 'M' || glyph.empty()) glyph.emplace_back();
        if (command != 'E') {
            glyph.back().push_back({v[0], v[1]});
            continue;
        }
        // About one segment for every 10 degrees and at least six: a full circle gets 36, a
        // quarter 9, an arc of 30 degrees still 6.
        const int steps = std::max(6, static_cast<int>(std::fabs(v[5] - v[4]) / 10.0f));
        for (int i = 0; i <= steps; ++i) {
            const float angle = (v[4] + (v[5] - v[4]) * static_cast<float>(i) / static_cast<float>(steps)) * DATAGEN_PI / 180.0f;
            // Angles are in degrees, and y is subtracted because it grows downwards: 90 is the top
            // of the ellipse and rising angles run anticlockwise.
            glyph.back().push_back({v[0] + v[2] * std::cos(angle), v[1] - v[3] * std::sin(angle)});
        }
    }
    return true;
}

// The top flag marks an accent that is squeezed when it lands on a capital; without it the accent
// keeps its height and is only centred.
struct taccent {
    bool top = false;
    datagen_tglyph strokes;
};

// The accent moved onto the base: centred on it, and above a capital squeezed into the room
// between the capital's top and the cell's top.
void addaccent(datagen_tglyph& glyph, const tbox& base, const taccent& accent)
{
    // Decided by the shape and not by the character code: any base with a point above y 4 counts,
    // so one starting at 2 does and one starting at 5 does not.
    const bool capital = accent.top && !base.empty() && base.top < DATAGEN_LOWERTOP - 1.0f;
    const float dx = base.centre() - DATAGEN_ACCENTCENTRE;
    // Each stroke is copied, because the same accent is used again by later compose lines.
    for (auto stroke : accent.strokes) {
        for (datagen_tpoint& p : stroke) {
            p.x += dx;
            // Maps y 3 to 0.4 and shrinks distances to three quarters, so y 4 becomes 1.15, above
            // a capital's top at 2.
            if (capital) p.y = 0.4f + (p.y - 3.0f) * 0.75f;
        }
        glyph.push_back(std::move(stroke));
    }
}

// Tells a character code from a plain name such as notdef, which the reader keeps for composing
// but gives no character of its own.
bool charcode(const std::string& word, int& code)
{
    return datagen_content_toint(word, code) && code >= 0 && code < 256;
}

// A segment in sheet pixels, with its box grown by the reach of the stroke.
struct tsegment {
    float x0, y0, x1, y1;
    float left, top, right, bottom;
};

// Squared distance from a point to the segment. Clamping t to the ends is what makes the caps
// round, and a segment of no length measures to its one point, giving a round dot.
float distance2(const tsegment& s, float x, float y)
{
    const float dx = s.x1 - s.x0, dy = s.y1 - s.y0;
    const float length2 = dx * dx + dy * dy;
    float t = length2 > 0 ? ((x - s.x0) * dx + (y - s.y0) * dy) / length2 : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    const float ex = s.x0 + t * dx - x, ey = s.y0 + t * dy - y;
    return ex * ex + ey * ey;
}

// The glyph in one cell: alpha of the stroke and of the stroke with its rim, 0..16 each.
void rastercell(const datagen_tglyph& glyph, const datagen_tfontstyle& style, int side, int k, datagen_tsheet& sheet)
{
    // Cells keep the 16 to 18 ratio at either size: 32 x 36 pixels on a 512 sheet, 16 x 18 on a
    // 256 one. For the body font at 512, 34 rows are drawn and outer is 1.125, so the vertical
    // unit shrinks from 3 to about 2.74.
    const int cellx = side / DATAGEN_FONT_PERROW, celly = cellx * DATAGEN_FONT_CELLY / DATAGEN_FONT_CELLX;
    const float unit = static_cast<float>(celly) / DATAGEN_GRIDY;
    const float inner = style.stroke / 2 * unit, outer = inner + style.outline * unit;
    // The engine draws a cell but its last row: the design is squeezed into the rows drawn, so that
    // descenders keep their tails and rims.
    const float unity = std::min(unit, (static_cast<float>(celly * (DATAGEN_FONT_CELLY - 1) / DATAGEN_FONT_CELLY) - outer) / DATAGEN_GRIDY);
    // Only positions are narrowed. The stroke is measured in pixels with inner and outer, so a
    // condensed font keeps its line width.
    const float unitx = unit * style.condense;
    // The shift by outer keeps the rim of a stroke at x 0 inside the cell, and one more pixel of
    // the 256 space (two at 512) parts it from the cell on the left.
    const float originx = static_cast<float>((k % DATAGEN_FONT_PERROW) * cellx) + outer + static_cast<float>(side) / 256.0f;
    const float originy = static_cast<float>((k / DATAGEN_FONT_PERROW) * celly);
    std::vector<tsegment> segments;
    for (const auto& stroke : glyph)
        for (size_t i = 0; i < stroke.size(); ++i) {
            const datagen_tpoint& a = stroke[i];
            // The last point is paired with itself. A stroke of a single point thus still gives a
            // segment, drawn as a dot; in longer strokes the extra one falls inside the cap
            // already there.
            const datagen_tpoint& b = stroke[i + 1 < stroke.size() ? i + 1 : i];
            tsegment s{originx + a.x * unitx, originy + a.y * unity, originx + b.x * unitx, originy + b.y * unity, 0, 0, 0, 0};
            s.left = std::min(s.x0, s.x1) - outer;
            s.right = std::max(s.x0, s.x1) + outer;
            s.top = std::min(s.y0, s.y1) - outer;
            s.bottom = std::max(s.y0, s.y1) + outer;
            segments.push_back(s);
        }
    // Only pixels of this cell are visited, so a glyph that is too wide is cut at the cell's edge
    // and never spills into its neighbours.
    const int x0 = (k % DATAGEN_FONT_PERROW) * cellx, y0 = (k / DATAGEN_FONT_PERROW) * celly;
    std::vector<const tsegment*> near;
    for (int y = y0; y < y0 + celly; ++y)
        for (int x = x0; x < x0 + cellx; ++x) {
            // Only the segments reaching this pixel's square are measured at its samples.
            near.clear();
            const float fx = static_cast<float>(x), fy = static_cast<float>(y);
            for (const tsegment& s : segments)
                if (fx + 1 >= s.left && fx <= s.right && fy + 1 >= s.top && fy <= s.bottom) near.push_back(&s);
            // Untouched pixels keep the zero the sheet was filled with, which is fully
            // transparent.
            if (near.empty()) continue;
            int body = 0, rim = 0;
            for (int sy = 0; sy < DATAGEN_SUPERSAMPLE; ++sy)
                for (int sx = 0; sx < DATAGEN_SUPERSAMPLE; ++sx) {
                    const float px = fx + (static_cast<float>(sx) + 0.5f) / DATAGEN_SUPERSAMPLE;
                    const float py = fy + (static_cast<float>(sy) + 0.5f) / DATAGEN_SUPERSAMPLE;
                    float nearest = 1e9f;
                    for (const tsegment* s : near) {
                        nearest = std::min(nearest, distance2(*s, px, py));
                        // A sample within inner belongs to the stroke, and so to the rim's area
                        // too; a shorter distance could change nothing.
                        if (nearest <= inner * inner) break;
                    }
                    body += nearest <= inner * inner;
                    rim += nearest <= outer * outer;
                }
            // Also keeps the division by rim below from being by zero.
            if (rim == 0) continue;
            constexpr int samples = DATAGEN_SUPERSAMPLE * DATAGEN_SUPERSAMPLE;
            // The rim is dark, the stroke white over it.
            uint32_t rgb = 0;
            for (int shift : {16, 8, 0}) {
                const int dark = static_cast<int>(DATAGEN_OUTLINERGB >> shift & 255);
                // The colour is averaged over the covered samples only, and coverage goes into
                // alpha alone. With body 4 and rim 8, red is (255 * 4 + 24 * 4) / 8 = 139 and
                // alpha is 255 * 8 / 16 = 127. Without an outline body equals rim and the colour
                // is pure white.
                rgb |= static_cast<uint32_t>((255 * body + dark * (rim - body)) / rim) << shift;
            }
            sheet.argb[static_cast<size_t>(y) * side + x] = static_cast<uint32_t>(255 * rim / samples) << 24 | rgb;
        }
}

} // namespace

// The result is that of the write alone; an error from making the folders is not reported
// separately.
bool datagen_savemember(const fs::path& path, const std::string& bytes)
{
    std::error_code made;
    fs::create_directories(path.parent_path(), made);
    return kq_hostfile_write(path, bytes.data(), bytes.size());
}

// Works in one pass, so a compose line can only use glyphs and accents given above it. On failure
// the set holds whatever was read up to that line.
bool datagen_glyphs_read(const std::string& text, datagen_tglyphset& set, std::string& error)
{
    std::vector<datagen_tcontentline> lines;
    if (!datagen_content_parse(text, lines, error)) return false;
    std::map<std::string, datagen_tglyph> named;
    std::map<std::string, taccent> accents;
    set = {};
    std::array<bool, 256> made{};
    auto fail = [&error](int line, const std::string& reason) {
        error = "line " + std::to_string(line) + ": " + reason;
        return false;
    };
    for (const datagen_tcontentline& line : lines) {
        const std::vector<std::string>& w = line.words;
        std::string reason;
        int code = -1;
        if (w[0] == "glyph" && w.size() == 3) {
            datagen_tglyph glyph;
            if (!parsepath(w[2], glyph, reason)) return fail(line.number, reason);
            if (charcode(w[1], code)) {
                // The glyph is kept twice: under its code for drawing, and under the word as
                // written, which is how compose lines look it up. Composed glyphs are not entered
                // under a name, so they cannot serve as a base themselves.
                set.glyphs[code] = glyph;
                made[code] = true;
            }
            named[w[1]] = std::move(glyph);
        } else if (w[0] == "accent" && w.size() == 4 && (w[2] == "top" || w[2] == "fixed")) {
            taccent& accent = accents[w[1]];
            accent.top = w[2] == "top";
            if (!parsepath(w[3], accent.strokes, reason)) return fail(line.number, reason);
        } else if (w[0] == "compose" && w.size() >= 4 && charcode(w[1], code)) {
            auto base = named.find(w[2]);
            if (base == named.end()) return fail(line.number, "no glyph " + w[2]);
            datagen_tglyph glyph = base->second;
            // Measured before any accent is added, so that several accents are all centred on the
            // bare base and not on each other.
            const tbox box = boxof(base->second);
            for (size_t i = 3; i < w.size(); ++i) {
                auto accent = accents.find(w[i]);
                if (accent == accents.end()) return fail(line.number, "no accent " + w[i]);
                addaccent(glyph, box, accent->second);
            }
            set.glyphs[code] = std::move(glyph);
            made[code] = true;
        } else {
            return fail(line.number, "expected glyph, accent or compose");
        }
    }
    // Codes 128 to 159 that no line gave take the notdef shape. This has to come before the check
    // below, which would otherwise report them as missing.
    if (auto notdef = named.find("notdef"); notdef != named.end())
        for (int code = 128; code < 160; ++code)
            if (!made[code]) {
                set.glyphs[code] = notdef->second;
                made[code] = true;
            }
    // The blank at 32, the line break at 92 and 160 may stay without a glyph; any other code from
    // 33 up needs at least one stroke.
    for (int code = DATAGEN_FONT_FIRSTCHAR + 1; code < 256; ++code)
        if (code != DATAGEN_FONT_SEPARATOR && code != 160 && (!made[code] || set.glyphs[code].empty())) {
            error = "character " + std::to_string(code) + " has no glyph";
            return false;
        }
    return true;
}

datagen_tsheet datagen_font_raster(const datagen_tglyphset& set, const datagen_tfontstyle& style, int side)
{
    datagen_tsheet sheet;
    sheet.side = side;
    sheet.argb.assign(static_cast<size_t>(side) * side, 0);
    // k counts cells, not codes: character 65 is k 33, so column 1 of row 2, and its cell starts
    // at pixel (32, 72) on a 512 sheet. The line break's cell stays transparent.
    for (int k = 0; k < DATAGEN_FONT_NBCHAR; ++k)
        if (k + DATAGEN_FONT_FIRSTCHAR != DATAGEN_FONT_SEPARATOR) rastercell(set.glyphs[k + DATAGEN_FONT_FIRSTCHAR], style, side, k, sheet);
    return sheet;
}

kq_tbitmap* datagen_font_picture(const datagen_tsheet& sheet, const char* name)
{
    kq_tbitmap* picture = kq_bitmap_create(name, sheet.side, sheet.side, 32);
    for (int y = 0; y < sheet.side; ++y)
        for (int x = 0; x < sheet.side; ++x) {
            // Example: 0x80FF4020 (alpha 80, red FF, green 40, blue 20) is stored as 0x2040FF80.
            const uint32_t c = sheet.at(x, y);
            // Stored bytes A, R, G, B, read as a little-endian number.
            kq_bitmap_setrawpixel(picture, x, y, (c >> 24) | (c >> 16 & 255) << 8 | (c >> 8 & 255) << 16 | (c & 255) << 24);
        }
    return picture;
}

// The picture is not leaked: datagen_picture_bytes frees what it is given.
std::string datagen_font_picturebytes(const datagen_tsheet& sheet, const char* name)
{
    return datagen_picture_bytes(datagen_font_picture(sheet, name));
}

std::string datagen_font_cachebytes(const datagen_tsheet& sheet, const char* name)
{
    kq_tbitmap* picture = datagen_font_picture(sheet, name);
    // The cache settings must be in force before the file is generated, and the directory is reset
    // right afterwards.
    wg_texturecache_use();
    std::string bytes = datagen_savedbytes([picture](const char* file) { kq_material3d_generatetxc(picture, file); });
    // The other stages read and render without a cache directory.
    kq_material3d_setcachedtexturedirectory("");
    // Unlike the packed picture, this one is still ours after its bytes were made.
    kq_bitmap_free(picture);
    return bytes;
}

// Takes the picture over: it is crunched in place and freed, so the caller must not use it again.
std::string datagen_picture_bytes(kq_tbitmap* picture)
{
    kq_bitmap_crunch(picture, DATAGEN_PICTUREPACK);
    // The memory file has to exist under this name before the save. It has one fixed name, so it
    // is uninstalled again before returning.
    kq_filememory_directcreate(DATAGEN_PICTURE_MEMORYNAME);
    kq_bitmap_save(picture, DATAGEN_PICTURE_MEMORYNAME);
    kq_bitmap_free(picture);
    void* data = nullptr;
    int size = 0;
    kq_filememory_getbuffer(DATAGEN_PICTURE_MEMORYNAME, &data, &size);
    // The bytes are copied while the memory file is still installed. A negative size is read as no
    // bytes.
    std::string bytes(static_cast<const char*>(data), static_cast<size_t>(std::max(size, 0)));
    kq_filememory_uninstall(DATAGEN_PICTURE_MEMORYNAME);
    return bytes;
}

// Cell sizes are given in the 256-pixel space whatever the sheet's side, so the same description
// goes with the 512 sheet and with the loading font's 256 one.
void datagen_font_describe(const datagen_tfontstyle& style, datagen_fieldfile& file)
{
    file.add("StartChar", DATAGEN_FONT_FIRSTCHAR);
    file.add("NbChar", DATAGEN_FONT_NBCHAR);
    file.add("CharSizeX", DATAGEN_FONT_CELLX);
    file.add("CharSizeY", DATAGEN_FONT_CELLY);
    file.add("ScreenSizeX", style.screensizex);
    file.add("ScreenSizeY", style.screensizey);
    file.add("NbCharX", DATAGEN_FONT_PERROW);
    file.add("Proportional", 1);
    file.add("SpaceSizeX", DATAGEN_FONT_SPACEX);
    file.add("Compressed", 0);
}

std::string datagen_font_sheetmember(const char* name)
{
    return std::string("bitmaps/") + name + ".qlx";
}

std::string datagen_font_descriptionmember(const char* name)
{
    return std::string("config/Font/") + name + ".cfg";
}

std::string datagen_font_cachemember(const char* name)
{
    return std::string(WG_TEXTURECACHE_DIRECTORY) + "/" + name + ".txc";
}

// An unreadable glyph source ends the stage at once. Failed writes are only collected, so one run
// reports them all, and the result is false if the context holds any error, including one from
// before this call.
bool datagen_fonts_run(datagen_tcontext& context)
{
    std::string text, error;
    datagen_tglyphset set;
    if (!kq_hostfile_read(context.data / "art" / "glyphs.txt", text) || !datagen_glyphs_read(text, set, error)) {
        context.errors.push_back("art/glyphs.txt: " + (error.empty() ? std::string("cannot read") : error));
        return false;
    }
    for (const datagen_tfontstyle* style : {&DATAGEN_BODYFONT, &DATAGEN_TITLEFONT}) {
        const std::string sheet = datagen_font_sheetmember(style->name), description = datagen_font_descriptionmember(style->name);
        const std::string cache = datagen_font_cachemember(style->name);
        // One raster feeds both the picture and the cache file, so the two cannot disagree about a
        // glyph's shape.
        const datagen_tsheet raster = datagen_font_raster(set, *style, DATAGEN_FONT_SHEETSIDE);
        if (!datagen_savemember(context.stage() / sheet, datagen_font_picturebytes(raster, style->name)))
            context.errors.push_back("cannot write " + sheet);
        if (!datagen_savemember(context.stage() / cache, datagen_font_cachebytes(raster, style->name)))
            context.errors.push_back("cannot write " + cache);
        datagen_fieldfile file;
        datagen_font_describe(*style, file);
        if (!file.save(context.stage() / description, error)) context.errors.push_back(description + ": " + error);
        context.registerfile(sheet);
        context.registerfile(description);
        context.registerfile(cache);
        // One registry line for each pair of font and folder: two fonts in three folders give six.
        for (const std::string& folder : DATAGEN_FONT_FOLDERS) context.registry.push_back("list " + folder + " Fonts " + style->name);
    }
    // The loading screen's font: the body font at 256 pixels, its cells then screen pixels.
    const std::string picture = std::string("linked/") + DATAGEN_BODYFONT.name + ".qlx";
    const std::string description = std::string("linked/") + DATAGEN_BODYFONT.name + ".cfg";
    if (!datagen_savemember(context.stage() / picture,
                    datagen_font_picturebytes(datagen_font_raster(set, DATAGEN_BODYFONT, DATAGEN_FONT_LOADINGSIDE), DATAGEN_BODYFONT.name)))
        context.errors.push_back("cannot write " + picture);
    datagen_fieldfile file;
    datagen_font_describe(DATAGEN_BODYFONT, file);
    if (!file.save(context.stage() / description, error)) context.errors.push_back(description + ": " + error);
    context.registry.push_back("blob kq_linked_loadingfont_picture " + picture);
    context.registry.push_back("blob kq_linked_loadingfont_description " + description);
    return context.errors.empty();
}
