/*
 * Measures texts with the engine's font code and reports those that overflow the label they are
 * shown in. A datagen_textfit owns a world and the two fonts made in it, and needs a successful
 * open before its measures mean anything. datagen_textfit_check matches parsed rules against pairs
 * of id and text, first for the language tables and then, with a built-in rule, for the music
 * names. Cell width and symbol spacing are engine state, so tsized sets them around each measure.
 * A separate check looks up the expected ids in each language's table.
 */
#include "tools/datagen/validate/datagen_textfit.h"

#include <cstdio>

#include "engine/files/kq_field.h"
#include "engine/files/kq_file.h"
#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_font.h"
#include "engine/scene/kq_material3d.h"
#include "engine/scene/kq_world3d.h"
#include "tools/datagen/gfx/datagen_glyphs.h"
#include "tools/datagen/text/datagen_content.h"
#include "tools/datagen/text/datagen_field.h"
#include "tools/datagen/text/datagen_locale.h"
#include "tools/datagen/validate/datagen_validate.h"
#include "tools/kq_hostfile.h"

namespace {

namespace fs = std::filesystem;

// The memory file a sheet is loaded from; never a pack member.
constexpr char DATAGEN_FIT_MEMORYNAME[] = "datagen_textfit.qlx";

// Latin-1 codes equal the first 256 Unicode code points, so widening a byte is the whole
// conversion. The loop variable is unsigned because a signed 0xE9 would widen to 0xFFE9. The
// closing 0 is needed since the engine receives a bare pointer without a length.
std::vector<uint16_t> utf16of(const std::string& latin1)
{
    std::vector<uint16_t> text;
    for (unsigned char c : latin1) text.push_back(c);
    text.push_back(0);
    return text;
}

kq_tbitmap* loadsheet(const fs::path& path, const char* name)
{
    std::string bytes;
    if (!kq_hostfile_read(path, bytes)) return nullptr;
    // The memory file is uninstalled before bytes goes out of scope, so the installed name never
    // outlasts its buffer. This also frees the name for the next sheet.
    kq_filememory_directinstall(DATAGEN_FIT_MEMORYNAME, bytes.data(), static_cast<int>(bytes.size()));
    kq_tbitmap* picture = kq_bitmap_load(DATAGEN_FIT_MEMORYNAME);
    kq_filememory_uninstall(DATAGEN_FIT_MEMORYNAME);
    kq_bitmap_setname(picture, name);
    return picture;
}

// The font made as the game's font registry makes it from a description.
kq_tfont* makefont(kq_tworld3d* world, const fs::path& stage, const char* name, std::string& error)
{
    std::string description;
    kq_tfield* field = nullptr;
    if (kq_hostfile_read(stage / datagen_font_descriptionmember(name), description)) field = datagen_field_frombytes(description);
    kq_tbitmap* sheet = loadsheet(stage / datagen_font_sheetmember(name), name);
    if (field == nullptr || sheet == nullptr) {
        error = std::string(name) + ": sheet or description missing";
        // Either of the two may have loaded while the other did not, so both are released.
        kq_field_free(field);
        kq_bitmap_free(sheet);
        return nullptr;
    }
    kq_tmaterial3d* material = kq_material3d_new();
    kq_material3d_setcompression(material, 0);
    kq_material3d_setbitmap(material, sheet);
    // The material must be in the world before kq_font_new runs, because that call is given the
    // world and a name, not the material itself.
    kq_world3d_insertmaterial3d(world, material);
    // A missing key reads as 0. That makes SpaceSizeX optional, and a description without
    // Proportional gives a fixed-width font.
    auto key = [field](const char* k) { return kq_field_getnamedkeyint(field, k, 0); };
    kq_tfont* font = kq_font_new(name, nullptr, world, name, key("StartChar"), key("NbChar"), key("CharSizeX"), key("CharSizeY"),
                                 kq_field_getnamedkeyfloat(field, "ScreenSizeX", 0), kq_field_getnamedkeyfloat(field, "ScreenSizeY", 0),
                                 key("NbCharX"), key("Proportional") ? KQ_FONT_PROPORTIONAL3D : KQ_FONT_FIXED3D);
    if (font != nullptr && key("SpaceSizeX") != 0) kq_font_setspacesizex(font, key("SpaceSizeX"));
    kq_field_free(field);
    if (font == nullptr) error = std::string(name) + ": the engine makes no font of it";
    return font;
}

// The font at a cell size, with the spacing set, for one measure.
struct tsized {
    kq_tfont* font;
    tsized(kq_tfont* f, float sizex, float spacing) : font(f)
    {
        // Changes the width alone; the height is read back and set again as it was.
        kq_font_setscreensize(font, sizex, kq_font_getscreensizey(font));
        kq_font_setsymbolspacing(spacing);
    }
    // The spacing call takes no font, so a value left behind would affect whatever is measured
    // next. The cell width is not restored, as each measure sets its own.
    ~tsized() { kq_font_setsymbolspacing(0.0f); }
};

} // namespace

datagen_textfit::~datagen_textfit()
{
    // The fonts go before the world that holds their materials, and the font list goes last. After
    // an open that stopped halfway, font returns null for a font that was not made.
    for (const datagen_tfontstyle* style : {&DATAGEN_BODYFONT, &DATAGEN_TITLEFONT}) kq_font_free(font(style->name));
    if (world_ != nullptr) kq_world3d_free(world_);
    if (installed_) kq_font_uninstall();
}

bool datagen_textfit::open(const fs::path& stage, std::string& error)
{
    // The font list is global and may already exist. installed_ records that this object made it,
    // so the destructor leaves a list made elsewhere alone.
    if (ptr_tglobalfont.font == nullptr) {
        kq_font_install();
        installed_ = true;
    }
    world_ = kq_world3d_new("datagen_textfit");
    // Stops at the first font that fails; what was made until then is released by the destructor.
    for (const datagen_tfontstyle* style : {&DATAGEN_BODYFONT, &DATAGEN_TITLEFONT})
        if (makefont(world_, stage, style->name, error) == nullptr) return false;
    return true;
}

kq_tfont* datagen_textfit::font(const std::string& name) const
{
    // The world is the sign that open has run; before that there may be no font list to search.
    return world_ != nullptr ? kq_font_getnamedfont(name.c_str()) : nullptr;
}

float datagen_textfit::width(const std::string& name, const std::string& latin1, float sizex, float spacing) const
{
    kq_tfont* f = font(name);
    if (f == nullptr) return -1.0f;
    // Must stay alive until the return value is computed, because both the text size and the
    // conversion to units depend on it. With CharSizeX 32 and sizex 8, 100 pixels become 25 units.
    tsized sized(f, sizex, spacing);
    const std::vector<uint16_t> text = utf16of(latin1);
    return kq_font_pixeltoscreenx(f, static_cast<float>(kq_font_unicodegettextsize(f, text.data())));
}

int datagen_textfit::lines(const std::string& name, const std::string& latin1, float sizex, float wrapwidth, float spacing) const
{
    kq_tfont* f = font(name);
    if (f == nullptr) return 0;
    tsized sized(f, sizex, spacing);
    const std::vector<uint16_t> text = utf16of(latin1);
    // The box is converted the other way, from units to pixels, and cut to a whole number: 100.7
    // pixels wrap at 100.
    return kq_font_unicodegetwrapnbline(f, text.data(), static_cast<int>(kq_font_screentopixelx(f, wrapwidth)));
}

bool datagen_textfit::fits(const std::string& name, const std::string& latin1, float sizex, float box, float spacing) const
{
    const float measured = width(name, latin1, sizex, spacing);
    // A missing font measures -1, which would pass the comparison with the box without the first
    // test. A text exactly as wide as the box fits.
    return measured >= 0 && measured <= box;
}

bool datagen_tfitrule::covers(const std::string& id) const
{
    // "Name*" covers "Name" and "Name12" but not "Nam"; a lone "*" covers every id. An asterisk
    // elsewhere in the pattern is an ordinary character.
    if (!ids.empty() && ids.back() == '*') return id.compare(0, ids.size() - 1, ids, 0, ids.size() - 1) == 0;
    return id == ids;
}

// <ids> <font> <size x> <size y> <box width> <box height> <line|wrap> [<symbol spacing>]
bool datagen_textfit_readrules(const std::string& text, std::vector<datagen_tfitrule>& rules, std::string& error)
{
    std::vector<datagen_tcontentline> lines;
    if (!datagen_content_parse(text, lines, error)) return false;
    // Comes after the parse, so text that does not parse leaves the caller's rules untouched. A
    // bad rule further on leaves those read before it in the list.
    rules.clear();
    for (const datagen_tcontentline& line : lines) {
        const std::vector<std::string>& w = line.words;
        datagen_tfitrule rule;
        bool ok = (w.size() == 7 || w.size() == 8) && (w[6] == "line" || w[6] == "wrap");
        float* numbers[] = {&rule.sizex, &rule.sizey, &rule.width, &rule.height, &rule.spacing};
        // Words 2 to 5 fill the first four numbers and the optional word 7 fills the spacing,
        // index 4. Word 6 is the wrap mode and is skipped. With ok in the condition, a line with
        // the wrong word count is never indexed here.
        for (size_t i = 2; ok && i < w.size(); ++i)
            if (i != 6) ok = datagen_content_tofloat(w[i], *numbers[i < 6 ? i - 2 : 4]);
        if (!ok) {
            error = "line " + std::to_string(line.number) + ": expected <ids> <font> <size x> <size y> <width> <height> <line|wrap> [<spacing>]";
            return false;
        }
        rule.ids = w[0];
        rule.font = w[1];
        rule.wrap = w[6] == "wrap";
        rules.push_back(rule);
    }
    return true;
}

void datagen_textfit_check(const datagen_textfit& fit, const std::vector<datagen_tfitrule>& rules, const std::string& language,
                           const std::vector<std::pair<std::string, std::string>>& entries, std::vector<std::string>& errors)
{
    char line[160];
    for (const datagen_tfitrule& rule : rules) {
        // Tested once per rule, which gives one error instead of one per entry. It also keeps the
        // -1 and 0 of a missing font from passing as texts that fit.
        if (fit.font(rule.font) == nullptr) {
            errors.push_back("text fit: no font " + rule.font);
            continue;
        }
        for (const auto& [id, text] : entries) {
            // Rules do not exclude one another: an id covered by two of them is measured for both
            // and can fail twice.
            if (!rule.covers(id)) continue;
            if (!rule.wrap) {
                const float measured = fit.width(rule.font, text, rule.sizex, rule.spacing);
                if (measured <= rule.width) continue;
                std::snprintf(line, sizeof line, ": %.1f units wide, over the %.1f of its label", measured, rule.width);
            } else {
                const int count = fit.lines(rule.font, text, rule.sizex, rule.width, rule.spacing);
                // The cell height is used here alone and is not passed to the engine's measure.
                if (static_cast<float>(count) * rule.sizey <= rule.height) continue;
                std::snprintf(line, sizeof line, ": %d lines of %.1f, over the %.1f of its label", count, rule.sizey, rule.height);
            }
            errors.push_back(language + " " + id + line);
        }
    }
}

namespace {

// The expected ids from the tables as the game reads them and the credits' job ids.
bool expectedids(const datagen_tvalidation& v, std::vector<std::string>& ids, std::vector<std::string>& errors)
{
    datagen_ttables tables;
    std::string error;
    std::vector<datagen_tcreditjob> jobs;
    if (!datagen_tables_readfields(datagen_field_load, tables, error) || !datagen_credits_load(v.data, jobs, error)) {
        errors.push_back("the ids to look up: " + error);
        return false;
    }
    ids = datagen_locale_expectedids(tables, jobs);
    return true;
}

} // namespace

// The values follow the member order: cell 6 x 9, box 30 x 15, spacing 0. One line of 9 fits the
// height and two need 18, so a name that wraps is an error. The extern declaration in the header
// gives this const external linkage.
const datagen_tfitrule DATAGEN_MUSICNAMERULE = {"Name*", "Font_FrutigerLinotype", 6, 9, 30, 15, 0, true};

void datagen_validate_texts(const datagen_tvalidation& v, std::vector<std::string>& errors)
{
    std::vector<std::string> ids;
    if (!expectedids(v, ids, errors)) return;
    for (const char* language : DATAGEN_LANGUAGECODES) {
        std::string bytes;
        if (!kq_hostfile_read(v.stage / datagen_locale_member(language), bytes)) errors.push_back(std::string(language) + ": no table");
        else datagen_locale_verify(bytes, language, ids, nullptr, errors);
    }
}

void datagen_validate_textfit(const datagen_tvalidation& v, std::vector<std::string>& errors)
{
    std::string text, error;
    std::vector<datagen_tfitrule> rules;
    if (!kq_hostfile_read(v.data / "content" / "textfit.txt", text) || !datagen_textfit_readrules(text, rules, error)) {
        // An empty error means the file could not be read, since the parser did not get to run.
        errors.push_back("content/textfit.txt: " + (error.empty() ? std::string("cannot read") : error));
        return;
    }
    datagen_textfit fit;
    if (!fit.open(v.stage, error)) {
        errors.push_back("text fit: " + error);
        return;
    }
    for (const char* language : DATAGEN_LANGUAGECODES) {
        std::string bytes;
        // A language without a table is passed over here; datagen_validate_texts reports it.
        if (kq_hostfile_read(v.stage / datagen_locale_member(language), bytes))
            datagen_textfit_check(fit, rules, language, datagen_locale_readback(bytes), errors);
    }
    // The music names are no table texts: the music room shows them as they are in Music.cfg.
    datagen_ttables tables;
    if (!datagen_tables_readfields(datagen_field_load, tables, error)) return;
    std::vector<std::pair<std::string, std::string>> names;
    // The ids are made up from the index so that they match the "Name*" of the rule and tell in an
    // error which entry is too long.
    for (size_t i = 0; i < tables.musics.size(); ++i) names.emplace_back("Name" + std::to_string(i), tables.musics[i].name);
    datagen_textfit_check(fit, {DATAGEN_MUSICNAMERULE}, "Music.cfg", names, errors);
}
