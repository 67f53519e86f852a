// Text fit: texts measured with the engine's own font code as the game measures them. The fonts are
// made from the staged sheets and descriptions as the game makes them (proportional 3D fonts on a
// world material of the sheet's name); a width in GUI units is the engine's pixel width x the
// on-screen cell width / CharSizeX with the label's symbol spacing, a wrapped height the engine's
// line count x the on-screen cell height.
//
// The rules (data/content/textfit.txt) name each label that shows an id or id family with its font,
// size, box and wrap; a single line wider than its box, or wrapped text taller than it, fails.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct kq_tfont;
struct kq_tworld3d;

class datagen_textfit {
public:
    datagen_textfit() = default;
    ~datagen_textfit();
    datagen_textfit(const datagen_textfit&) = delete;
    datagen_textfit& operator=(const datagen_textfit&) = delete;

    // Makes both fonts from a staged tree (bitmaps/<name>.qlx, config/Font/<name>.cfg). Needs the
    // engine's file layer; installs the font list while the object lives.
    bool open(const std::filesystem::path& stage, std::string& error);

    // The width of a one-line Latin-1 text in GUI units, printed with the named font at the
    // on-screen cell width sizex and the symbol spacing; -1 for a font it does not hold.
    float width(const std::string& font, const std::string& latin1, float sizex, float spacing = 0.0f) const;
    // The lines the wrapped print lays the text out in within wrapwidth GUI units.
    int lines(const std::string& font, const std::string& latin1, float sizex, float wrapwidth, float spacing = 0.0f) const;
    // Whether the text fits one line of the width.
    bool fits(const std::string& font, const std::string& latin1, float sizex, float width, float spacing = 0.0f) const;

    // The engine font of that name, or null.
    kq_tfont* font(const std::string& name) const;

private:
    kq_tworld3d* world_ = nullptr;
    bool installed_ = false;
};

// One rule of textfit.txt: the ids it covers (an id, or a prefix ending in "*"), the label's font,
// cell size, box and wrap.
struct datagen_tfitrule {
    std::string ids;
    std::string font;
    float sizex = 0, sizey = 0, width = 0, height = 0, spacing = 0;
    bool wrap = false;
    bool covers(const std::string& id) const;
};
// The music room's track label: a name of Music.cfg in the body font at 6 x 9, wrapped within 30 x 15
// (so on one line of at most 30 units).
extern const datagen_tfitrule DATAGEN_MUSICNAMERULE;

bool datagen_textfit_readrules(const std::string& text, std::vector<datagen_tfitrule>& rules, std::string& error);

// Checks one table's entries (id, Latin-1 text) against the rules; each overflow adds
// "<language> <id>: ..." with the measure and the box.
void datagen_textfit_check(const datagen_textfit& fit, const std::vector<datagen_tfitrule>& rules, const std::string& language,
                           const std::vector<std::pair<std::string, std::string>>& entries, std::vector<std::string>& errors);

struct datagen_tvalidation;
// The validator's text checks: every id the game looks up found in each linked table by the
// engine's reader; every rule of data/content/textfit.txt kept in every language.
void datagen_validate_texts(const datagen_tvalidation& validation, std::vector<std::string>& errors);
void datagen_validate_textfit(const datagen_tvalidation& validation, std::vector<std::string>& errors);
