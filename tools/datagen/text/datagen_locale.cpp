#include "tools/datagen/text/datagen_locale.h"

#include <algorithm>
#include <set>

#include "tools/datagen/text/datagen_content.h"
#include "tools/kq_hostfile.h"

namespace fs = std::filesystem;

const std::array<const char*, DATAGEN_LANGUAGES> DATAGEN_LANGUAGECODES = {"fr", "en", "ge", "it", "du", "pt", "sp"};

const std::vector<std::string> DATAGEN_FIXEDIDS = {
    "ACCESMEM", "ADV2HALT", "BEGSESS0", "CALORIES1", "CAMERA1", "CAMERA2", "CAMERA3", "CAPTION1", "CAPTION2",
    "CHOICEOBJECT1", "COMMANDE", "CONTROLS1", "CONTROLS2", "ENCYCLOPEDIA0", "ENCYCLOPEDIA1", "ENCYCLOPEDIA2",
    "ERDVDFAT", "ERDVDNOD", "ERDVDRET", "ERDVDWRD", "ERPADCOR", "ERPADINV", "ERPADNOC", "ERPADNUD", "ERPADTRA",
    "GAME1", "GAME2", "GAME3", "GAME4", "GENERIC0", "GENERIC1", "GENERIC2", "GENERIC3", "GENERIC4", "GENERIC6",
    "GENERIC7", "GENERIC8", "GENERIC9", "GESPROF1", "GESPROF2", "GESPROF3", "GESPROF4", "GESPROF5", "GESPROF6",
    "GESPROF7", "GESPROF8", "GESPROF9", "GESPROF10", "GESPROF11", "GOALTYP1", "GOALTYP2", "GOALTYP3", "GOALTYP4",
    "GOALTYP5", "GUI_LOAD", "HISTORICAL1", "HISTORICAL2", "HISTORICAL3", "HISTORICAL4", "HISTORICAL5", "HUD3",
    "HUD4", "HUD5", "HUD6", "HUDSTRETCH", "HUDTRAIN", "IMC1", "LANGUAGE1", "LEVELEXERCISE1", "LEVELEXERCISE2",
    "LEVELEXERCISE3", "MAJPROF1", "MBREAK", "MDINNER", "MLUNCH", "MMEAL2", "MMEAL3", "MUSCGRP1", "MUSCGRP2",
    "MUSCGRP3", "MUSCGRP4", "MUSCGRP5", "MUSCGRP6", "MUSCGRP7", "MUSROOM1", "MUSROOM2", "MUSROOM3", "NAND_02",
    "NAND_03", "NAND_07", "NAND_08", "NAND_12", "NAND_OP1", "NAND_OP2", "OBJ1", "OBJ2", "OBJ3", "OBJ4", "OPTIONS1",
    "OPTIONS5", "OPTIONS6", "OPTIONS7", "OPTIONS8", "OPTIONS9", "OPTIONS10", "PAUSE1", "PAUSE2", "PAUSE3",
    "PROFIL1", "PROFIL2", "PROFIL3", "PROFIL4", "PROFIL5", "PV_JANUARY", "PV_FEBRUARY", "PV_MARCH", "PV_APRIL",
    "PV_MAY", "PV_JUNE", "PV_JULY", "PV_AUGUST", "PV_SEPTEMBER", "PV_OCTOBER", "PV_NOVEMBER", "PV_DECEMBER",
    "RESUME1", "RESUME2", "RESUME3", "RESUME5", "SETNAME1", "SETNAME2", "SEXE1", "SEXE2", "SEXEAGE1", "SEXEAGE2",
    "SEXEAGE3", "SEXEAGE5", "SEXEAGE6", "SEXEAGE7", "SLIDEAGE", "SPORTS1", "SPORTS2", "SPORTS3", "SPORTS4",
    "SPORTS5", "SPORTS6", "SUGGEST1", "TENUE1", "TENUE2", "TENUE3", "TENUE4", "TIP_WORKOUT314", "TIP_WORKOUT315",
    "TIP_WORKOUT316", "TIP_WORKOUT317", "TIP_WORKOUT324", "TIP_WORKOUT328", "TIP_WORKOUT329", "TIP_WORKOUT331",
    "TIP_WORKOUT332", "TYPEEXERCISE1", "TYPEEXERCISE2", "TYPEEXERCISE3", "TYPEEXERCISE4", "WELCOME1", "WELCOME2",
    "WELCOME3", "WORKOUT1", "WORKOUT2", "WORKOUT3", "WORKOUT4", "WORKOUT5", "WORKOUT6", "WORKOUT7", "WORKOUT8",
    "WORKOUTMANAGER3", "WORKOUTMANAGER4", "WORKOUTMANAGER5", "WORKOUTMANAGER6", "WORKOUTMEAL1", "WORKOUTMEAL3",
    "WORKOUTMEAL4",
    // Ours: the start-up straps' title and text lines, printed into their pictures.
    "STRAPA1", "STRAPA2", "STRAPB1", "STRAPB2",
};

namespace {

// The meal types' and meals' letters of the dish ids, in the game's numbering.
const char* const DATAGEN_DISHTYPES[] = {"H_", "B_", "BL_", "P_"};
const char* const DATAGEN_DISHMEALS[] = {"B_", "L_", "D_"};

// A source file's records, converted to Latin-1; false with "<file>: <reason>".
bool readlines(const fs::path& path, std::vector<datagen_tcontentline>& lines, std::string& error)
{
    std::string utf8, latin1, reason;
    if (!kq_hostfile_read(path, utf8)) {
        error = path.string() + ": cannot read";
        return false;
    }
    std::vector<datagen_tcontentline> raw;
    if (!datagen_content_parse(utf8, raw, reason)) {
        error = path.string() + ": " + reason;
        return false;
    }
    lines.clear();
    for (datagen_tcontentline& line : raw) {
        for (std::string& word : line.words) {
            if (!datagen_latin1_fromutf8(word, latin1)) {
                error = path.string() + ":" + std::to_string(line.number) + ": " + line.words[0] + ": not Latin-1: " + word;
                return false;
            }
            word = latin1;
        }
        lines.push_back(std::move(line));
    }
    return true;
}

bool readvocabulary(const fs::path& path, datagen_tvocabulary& vocabulary, std::string& error)
{
    std::string utf8;
    if (!kq_hostfile_read(path, utf8)) {
        error = path.string() + ": cannot read";
        return false;
    }
    if (!datagen_vocabulary_read(utf8, vocabulary, error)) {
        error = path.string() + ": " + error;
        return false;
    }
    return true;
}

// The value of one of the word's forms, by the head's agreement first.
const std::string* formof(const datagen_tword& word, const std::string& form, const datagen_tword* head)
{
    if (head != nullptr && form == "text")
        for (const std::string& value : head->is)
            if (auto found = word.forms.find(value); found != word.forms.end()) return &found->second;
    auto found = word.forms.find(form);
    return found == word.forms.end() ? nullptr : &found->second;
}

// One "{kind.form}" slot: its text, or null when the part is absent; false when the vocabulary lacks
// the word or the form.
bool fillslot(const datagen_tvocabulary& v, const std::string& slot, const std::map<std::string, std::string>& parts,
              const datagen_tword* head, const std::string*& value, std::string& error)
{
    const size_t dot = slot.find('.');
    const std::string kind = slot.substr(0, dot), form = dot == std::string::npos ? "text" : slot.substr(dot + 1);
    value = nullptr;
    auto part = parts.find(kind);
    if (part == parts.end()) return true;
    auto alias = v.aliases.find(kind);
    auto words = v.words.find(alias == v.aliases.end() ? kind : alias->second);
    const datagen_tword* word = nullptr;
    if (words != v.words.end())
        if (auto found = words->second.find(part->second); found != words->second.end()) word = &found->second;
    if (word == nullptr) {
        error = "no " + kind + " " + part->second;
        return false;
    }
    value = formof(*word, form, head);
    if (value == nullptr) error = kind + " " + part->second + " has no form " + form;
    return value != nullptr;
}

// Fills pattern[at..end); `present` turns false when a slot's part is absent or empty.
bool fillrange(const datagen_tvocabulary& v, const std::string& pattern, size_t& at, char end,
               const std::map<std::string, std::string>& parts, const datagen_tword* head, std::string& out,
               bool& present, std::string& error)
{
    while (at < pattern.size() && pattern[at] != end) {
        const char c = pattern[at++];
        if (c == '[') {
            std::string inner;
            bool innerpresent = true;
            if (!fillrange(v, pattern, at, ']', parts, head, inner, innerpresent, error)) return false;
            ++at;
            if (innerpresent) out += inner;
        } else if (c == '{') {
            const size_t close = pattern.find('}', at);
            if (close == std::string::npos) {
                error = "unclosed { in " + pattern;
                return false;
            }
            const std::string* value = nullptr;
            if (!fillslot(v, pattern.substr(at, close - at), parts, head, value, error)) return false;
            at = close + 1;
            if (value == nullptr || value->empty()) present = false;
            else out += *value;
        } else {
            out += c;
        }
    }
    return true;
}

std::map<std::string, std::string> lookup(const std::vector<datagen_tcontentline>& lines, size_t width)
{
    std::map<std::string, std::string> found;
    for (const datagen_tcontentline& line : lines)
        if (line.words.size() == width) found[line.words[0]] = line.words[width - 1];
    return found;
}

// The shared decomposition: FileName -> its parts.
bool readparts(const fs::path& path, std::map<std::string, std::map<std::string, std::string>>& parts, std::string& error)
{
    std::vector<datagen_tcontentline> lines;
    if (!readlines(path, lines, error)) return false;
    for (const datagen_tcontentline& line : lines) {
        std::map<std::string, std::string>& exercise = parts[line.words[0]];
        for (size_t i = 1; i < line.words.size(); ++i) {
            const size_t equal = line.words[i].find('=');
            if (equal == std::string::npos) {
                error = path.string() + ":" + std::to_string(line.number) + ": expected part=key";
                return false;
            }
            exercise[line.words[i].substr(0, equal)] = line.words[i].substr(equal + 1);
        }
    }
    return true;
}

struct tfood {
    std::string food, qty, prep;
};

bool readdishes(const fs::path& path, std::map<int, std::vector<tfood>>& families, std::string& error)
{
    std::vector<datagen_tcontentline> lines;
    if (!readlines(path, lines, error)) return false;
    for (const datagen_tcontentline& line : lines) {
        int family = 0;
        if (line.words.size() != 5 || line.words[0] != "food" || !datagen_content_toint(line.words[1], family)) {
            error = path.string() + ":" + std::to_string(line.number) + ": expected food <family> <food> <quantity> <preparation>";
            return false;
        }
        families[family].push_back({line.words[2], line.words[3], line.words[4]});
    }
    return true;
}

// What one language's composed texts are made from.
struct tsources {
    std::map<std::string, std::map<std::string, std::string>> exerciseparts;
    std::map<int, std::vector<tfood>> families;
    std::vector<datagen_tcreditjob> jobs;
};

// Builds one language's table, adding its errors.
class tablebuilder {
public:
    tablebuilder(const std::string& language, datagen_ttable& table, std::vector<std::string>& errors)
        : language_(language), table_(table), errors_(errors)
    {
        table_.language = language;
    }

    void add(const std::string& id, const std::string& text) { table_.entries.push_back({id, text}); }
    void fail(const std::string& id, const std::string& reason) { errors_.push_back(language_ + " " + id + ": " + reason); }

    void compose(const datagen_tvocabulary& v, const std::string& id, const std::string& name,
                 const std::map<std::string, std::string>& parts, const std::string& head)
    {
        auto pattern = v.templates.find(name);
        std::string text, error;
        if (pattern == v.templates.end()) fail(id, "no template " + name);
        else if (!datagen_vocabulary_compose(v, pattern->second, parts, head, text, error)) fail(id, error);
        else add(id, text);
    }

private:
    std::string language_;
    datagen_ttable& table_;
    std::vector<std::string>& errors_;
};

void addfixed(const fs::path& folder, tablebuilder& b, std::vector<std::string>& errors)
{
    std::vector<datagen_tcontentline> lines;
    std::string error;
    if (!readlines(folder / "ui.txt", lines, error)) {
        errors.push_back(error);
        return;
    }
    const std::map<std::string, std::string> texts = lookup(lines, 2);
    for (const datagen_tcontentline& line : lines)
        if (line.words.size() != 2 || std::find(DATAGEN_FIXEDIDS.begin(), DATAGEN_FIXEDIDS.end(), line.words[0]) == DATAGEN_FIXEDIDS.end())
            b.fail(line.words[0], "ui.txt:" + std::to_string(line.number) + ": not an interface id with one text");
    for (const std::string& id : DATAGEN_FIXEDIDS) {
        auto found = texts.find(id);
        if (found == texts.end()) b.fail(id, "missing from ui.txt");
        else b.add(id, found->second);
    }
}

void addexercises(const datagen_tvocabulary& v, const datagen_ttables& tables, const tsources& s, tablebuilder& b)
{
    for (const datagen_texercise& e : tables.exercises) {
        const std::string k = std::to_string(e.number);
        auto found = s.exerciseparts.find(e.filename);
        if (found == s.exerciseparts.end()) {
            b.fail("NAMEEXO" + k, "no parts for " + e.filename + " in data/locales/exercises.txt");
            continue;
        }
        std::map<std::string, std::string> parts = found->second;
        if (!e.recipe.empty()) parts["posture"] = e.recipe.front();
        b.compose(v, "NAMEEXO" + k, "name", parts, "move");
        if (e.desc == 2) {
            b.compose(v, "DESCEXO" + k + "_1", "desc1", parts, "move");
            b.compose(v, "DESCEXO" + k + "_2", "desc2", parts, "move");
        } else {
            b.compose(v, "DESCEXO" + k, "desc", parts, "move");
        }
        if (e.tutorial) b.compose(v, "DIDAC" + k, "didac", parts, "move");
    }
}

// English tips are the tables' own texts; other languages translate them sentence by sentence.
void addtips(const fs::path& folder, const std::string& language, const datagen_ttables& tables, tablebuilder& b,
             std::vector<std::string>& errors)
{
    std::map<std::string, std::string> translations;
    if (language != "en") {
        std::vector<datagen_tcontentline> lines;
        std::string error;
        if (!readlines(folder / "tips.txt", lines, error)) {
            errors.push_back(error);
            return;
        }
        translations = lookup(lines, 2);
    }
    std::vector<std::pair<std::string, std::string>> tips;
    for (const datagen_tcoachtip& tip : tables.coachtips) tips.emplace_back(tip.label, tip.text);
    for (const datagen_texercisetip& tip : tables.exercisetips) tips.emplace_back(tip.label, tip.text);
    for (const auto& [label, english] : tips) {
        std::string latin1;
        datagen_latin1_fromutf8(english, latin1);
        if (language == "en") b.add(label, latin1);
        else if (auto found = translations.find(latin1); found != translations.end()) b.add(label, found->second);
        else b.fail(label, "no translation of \"" + english + "\" in tips.txt");
    }
}

// Dish k of a meal takes the meal's k-th food family, the one its picture shows, and, of that
// family's foods, the one at (day + k) modulo their count; a family met again in the same meal
// takes the food after the one it took last, so that no meal names a food twice.
void adddishes(const datagen_tvocabulary& v, const datagen_ttables& tables, const tsources& s, tablebuilder& b)
{
    const std::vector<datagen_tdishids> ids = datagen_locale_dishids(tables);
    for (size_t d = 0; d < tables.meals.size(); ++d) {
        const datagen_tmealday& day = tables.meals[d];
        for (int m = 0; m < DATAGEN_MEALSPERDAY; ++m) {
            std::map<int, std::pair<size_t, size_t>> taken;  // by family: the food its next dish takes, its dishes so far
            for (size_t k = 1; k <= ids[d][m].size(); ++k) {
                const std::string& id = ids[d][m][k - 1];
                auto foods = s.families.find(datagen_meal_dishfamily(day, m, static_cast<int>(k) - 1));
                if (foods == s.families.end() || foods->second.empty()) {
                    b.fail(id, "its food family has no food in data/locales/dishes.txt");
                    continue;
                }
                const size_t count = foods->second.size();
                auto& [next, dishes] = taken[foods->first];
                if (dishes == 0) next = (d + 1 + k) % count;
                if (dishes == count) {
                    b.fail(id, "its meal has more dishes of food family " + std::to_string(foods->first) + " than the family has foods");
                    continue;
                }
                const tfood& food = foods->second[next];
                next = (next + 1) % count, ++dishes;
                std::map<std::string, std::string> parts = {{"food", food.food}, {"qty", food.qty}};
                if (food.prep != "-") parts["prep"] = food.prep;
                b.compose(v, id, "dish", parts, "food");
            }
        }
    }
}

void addcredits(const std::string& language, const tsources& s, tablebuilder& b)
{
    for (const datagen_tcreditjob& job : s.jobs) {
        auto title = job.titles.find(language);
        if (title == job.titles.end()) b.fail(job.id, "no credits title");
        else b.add(job.id, title->second);
    }
}

bool readsources(const fs::path& data, tsources& s, std::vector<std::string>& errors)
{
    std::string error;
    const bool ok = readparts(data / "locales" / "exercises.txt", s.exerciseparts, error) &&
                    readdishes(data / "locales" / "dishes.txt", s.families, error) && datagen_credits_load(data, s.jobs, error);
    if (!ok) errors.push_back(error);
    else datagen_credits_check(s.jobs, errors);
    return ok;
}

// A C string literal of Latin-1 text, non-ASCII bytes as three-digit octal escapes.
std::string cliteral(const std::string& text)
{
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (c >= 32 && c < 127) {
            out += static_cast<char>(c);
        } else {
            const char octal[] = {'\\', static_cast<char>('0' + (c >> 6)), static_cast<char>('0' + (c >> 3 & 7)),
                                  static_cast<char>('0' + (c & 7)), 0};
            out += octal;
        }
    }
    return out + "\"";
}

} // namespace

bool datagen_latin1_fromutf8(const std::string& utf8, std::string& latin1)
{
    latin1.clear();
    for (size_t i = 0; i < utf8.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            latin1 += static_cast<char>(c);
        } else if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size() && (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) == 0x80) {
            latin1 += static_cast<char>((c & 3) << 6 | (static_cast<unsigned char>(utf8[++i]) & 0x3F));
        } else {
            return false;
        }
    }
    return true;
}

std::string datagen_latin1_toutf8(const std::string& latin1)
{
    std::string utf8;
    for (unsigned char c : latin1) {
        if (c < 0x80) {
            utf8 += static_cast<char>(c);
        } else {
            utf8 += static_cast<char>(0xC0 | c >> 6);
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return utf8;
}

bool datagen_vocabulary_read(const std::string& text, datagen_tvocabulary& vocabulary, std::string& error)
{
    std::vector<datagen_tcontentline> lines;
    if (!datagen_content_parse(text, lines, error)) return false;
    for (datagen_tcontentline& line : lines) {
        for (std::string& word : line.words) {
            std::string latin1;
            if (!datagen_latin1_fromutf8(word, latin1)) {
                error = "line " + std::to_string(line.number) + ": not Latin-1: " + word;
                return false;
            }
            word = latin1;
        }
        const std::vector<std::string>& w = line.words;
        if ((w[0] == "template" || w[0] == "alias") && w.size() == 3) {
            (w[0] == "template" ? vocabulary.templates : vocabulary.aliases)[w[1]] = w[2];
            continue;
        }
        if (w.size() < 4 || w.size() % 2 != 0) {
            error = "line " + std::to_string(line.number) + ": expected <kind> <key> and <form> <text> pairs";
            return false;
        }
        datagen_tword& word = vocabulary.words[w[0]][w[1]];
        for (size_t i = 2; i < w.size(); i += 2) {
            if (w[i] != "is") {
                word.forms[w[i]] = w[i + 1];
                continue;
            }
            std::vector<datagen_tcontentline> values;
            datagen_content_parse(w[i + 1], values, error);
            if (!values.empty()) word.is = values.front().words;
        }
    }
    return true;
}

bool datagen_vocabulary_compose(const datagen_tvocabulary& vocabulary, const std::string& pattern,
                                const std::map<std::string, std::string>& parts, const std::string& head,
                                std::string& out, std::string& error)
{
    const datagen_tword* headword = nullptr;
    if (auto key = parts.find(head); key != parts.end())
        if (auto kind = vocabulary.words.find(head); kind != vocabulary.words.end())
            if (auto word = kind->second.find(key->second); word != kind->second.end()) headword = &word->second;
    out.clear();
    size_t at = 0;
    bool present = true;
    if (!fillrange(vocabulary, pattern, at, '\0', parts, headword, out, present, error)) return false;
    if (!present) error = "a part the text needs is absent: " + pattern;
    return present;
}

bool datagen_credits_read(const std::string& text, std::vector<datagen_tcreditjob>& jobs, std::string& error)
{
    std::vector<datagen_tcontentblock> blocks;
    if (!datagen_content_parseblocks(text, blocks, error)) return false;
    jobs.clear();
    for (const datagen_tcontentblock& block : blocks) {
        datagen_tcreditjob job{block.name, {}, {}};
        for (const datagen_tcontentline& line : block.lines) {
            std::string latin1;
            const std::vector<std::string>& w = line.words;
            if (!datagen_latin1_fromutf8(w.back(), latin1)) {
                error = "line " + std::to_string(line.number) + ": not Latin-1";
                return false;
            }
            if (w[0] == "title" && w.size() == 3) job.titles[w[1]] = latin1;
            else if (w[0] == "name" && w.size() == 2) job.names.push_back(latin1);
            else {
                error = "line " + std::to_string(line.number) + ": expected title <language> <text> or name <text>";
                return false;
            }
        }
        jobs.push_back(std::move(job));
    }
    return true;
}

bool datagen_credits_load(const fs::path& data, std::vector<datagen_tcreditjob>& jobs, std::string& error)
{
    std::string text;
    if (!kq_hostfile_read(data / "content" / "credits.txt", text)) {
        error = "content/credits.txt: cannot read";
        return false;
    }
    if (datagen_credits_read(text, jobs, error)) return true;
    error = "content/credits.txt: " + error;
    return false;
}

void datagen_credits_check(const std::vector<datagen_tcreditjob>& jobs, std::vector<std::string>& errors)
{
    if (jobs.size() != DATAGEN_CREDITJOBS) errors.push_back("credits: " + std::to_string(jobs.size()) + " jobs, not 31");
    std::set<std::string> ids;
    for (size_t j = 0; j < jobs.size(); ++j) {
        const datagen_tcreditjob& job = jobs[j];
        const std::string at = "credits job " + std::to_string(j) + " " + job.id;
        if (!ids.insert(job.id).second) errors.push_back(at + ": its id is used twice");
        for (const char* language : DATAGEN_LANGUAGECODES)
            if (!job.titles.count(language)) errors.push_back(at + ": no title in " + language);
        const bool heading = j == PV_CREDITS_HEADING1 || j == PV_CREDITS_HEADING2;
        if (heading && !job.names.empty()) errors.push_back(at + ": a heading has no names");
        if (job.names.empty() && j == PV_CREDITS_LASTJOB) errors.push_back(at + ": the last job needs a name");
        if (job.names.size() > DATAGEN_CREDITNAMES) errors.push_back(at + ": more than 15 names");
        std::set<std::string> names;
        for (const std::string& name : job.names) {
            if (name.empty() || name.size() > DATAGEN_CREDITNAMEMAX) errors.push_back(at + ": a name is empty or over 63 characters");
            if (!names.insert(name).second) errors.push_back(at + ": " + datagen_latin1_toutf8(name) + " is named twice");
        }
    }
}

std::string datagen_credits_header(const std::vector<datagen_tcreditjob>& jobs)
{
    std::string text =
        "// Made by datagen from data/content/credits.txt. Do not edit.\n"
        "// The credits screen's jobs: each job's title id in the language tables and its names\n"
        "// (Latin-1), the first empty name ending the row.\n"
        "#pragma once\n\n"
        "#include \"game/menus/PVCreditsTable.h\"\n\n"
        "inline constexpr PVCreditsJob kq_credits[PV_CREDITS_JOBS] = {\n";
    for (const datagen_tcreditjob& job : jobs) {
        text += "    {" + cliteral(job.id) + ", {";
        for (size_t i = 0; i < DATAGEN_CREDITNAMES; ++i) text += (i ? ", " : "") + cliteral(i < job.names.size() ? job.names[i] : "");
        text += "}},\n";
    }
    return text + "};\nstatic_assert(pv_credits_sound(kq_credits), \"the credits table breaks the credits screen's rules\");\n";
}

void datagen_locale_build(const fs::path& data, const datagen_ttables& tables, std::vector<datagen_ttable>& out,
                          std::vector<std::string>& errors)
{
    out.clear();
    tsources s;
    if (!readsources(data, s, errors)) return;
    for (const char* language : DATAGEN_LANGUAGECODES) {
        const fs::path folder = data / "locales" / language;
        out.emplace_back();
        tablebuilder b(language, out.back(), errors);
        datagen_tvocabulary exercises, meals;
        std::string error;
        if (!readvocabulary(folder / "exercises.txt", exercises, error) || !readvocabulary(folder / "meals.txt", meals, error)) {
            errors.push_back(error);
            continue;
        }
        addfixed(folder, b, errors);
        addexercises(exercises, tables, s, b);
        addtips(folder, language, tables, b, errors);
        adddishes(meals, tables, s, b);
        addcredits(language, s, b);
    }
}

void datagen_locale_check(const datagen_ttable& table, std::vector<std::string>& errors)
{
    std::set<std::string> seen;
    for (const datagen_tentry& e : table.entries) {
        const std::string at = table.language + " " + e.id + ": ";
        std::string folded = e.id;
        for (char& c : folded) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
        if (e.id.empty() || e.id.size() > DATAGEN_IDMAX) errors.push_back(at + "an id has 1 to 15 characters");
        if (!seen.insert(folded).second) errors.push_back(at + "the id is used twice");
        if (std::any_of(e.text.begin(), e.text.end(), [](char c) { return c == '"' || static_cast<unsigned char>(c) < 32; }))
            errors.push_back(at + "a text holds no double quote or control character");
        if (e.text.empty()) errors.push_back(at + "the text is empty");
        if (e.id.size() + e.text.size() + 10 > DATAGEN_LINEMAX) errors.push_back(at + "the line is over 511 units");
    }
}

std::string datagen_locale_tablebytes(const datagen_ttable& table)
{
    std::string bytes = "\xFF\xFE";
    auto put = [&bytes](const std::string& latin1) {
        for (char c : latin1) {
            bytes += c;
            bytes += '\0';
        }
    };
    for (const datagen_tentry& e : table.entries) put("\"" + e.id + "\",\"\",\"" + e.text + "\",0\n");
    return bytes;
}

bool datagen_locale_interfacetexts(const fs::path& data, const std::string& language, std::map<std::string, std::string>& texts, std::string& error)
{
    std::vector<datagen_tcontentline> lines;
    if (!readlines(data / "locales" / language / "ui.txt", lines, error)) return false;
    texts = lookup(lines, 2);
    return true;
}

std::vector<std::string> datagen_locale_expectedids(const datagen_ttables& tables, const std::vector<datagen_tcreditjob>& jobs)
{
    std::vector<std::string> ids = DATAGEN_FIXEDIDS;
    for (const datagen_texercise& e : tables.exercises) {
        const std::string k = std::to_string(e.number);
        ids.push_back("NAMEEXO" + k);
        if (e.desc == 2) {
            ids.push_back("DESCEXO" + k + "_1");
            ids.push_back("DESCEXO" + k + "_2");
        } else {
            ids.push_back("DESCEXO" + k);
        }
        if (e.tutorial) ids.push_back("DIDAC" + k);
    }
    for (const datagen_tcoachtip& tip : tables.coachtips) ids.push_back(tip.label);
    for (const datagen_texercisetip& tip : tables.exercisetips) ids.push_back(tip.label);
    for (const datagen_tdishids& day : datagen_locale_dishids(tables))
        for (const std::vector<std::string>& meal : day) ids.insert(ids.end(), meal.begin(), meal.end());
    for (const datagen_tcreditjob& job : jobs) ids.push_back(job.id);
    return ids;
}

std::vector<datagen_tdishids> datagen_locale_dishids(const datagen_ttables& tables)
{
    std::vector<datagen_tdishids> ids(tables.meals.size());
    int daysoftype[std::size(DATAGEN_DISHTYPES)] = {};
    for (size_t d = 0; d < tables.meals.size(); ++d) {
        const datagen_tmealday& day = tables.meals[d];
        if (day.type < 0 || day.type >= static_cast<int>(std::size(DATAGEN_DISHTYPES))) continue;
        const std::string number = std::to_string(++daysoftype[day.type]);
        for (int m = 0; m < DATAGEN_MEALSPERDAY; ++m)
            for (int k = 1; k <= day.dishes[m]; ++k)
                ids[d][m].push_back(std::string("MENU_") + DATAGEN_DISHTYPES[day.type] + DATAGEN_DISHMEALS[m] + number + "_" + std::to_string(k));
    }
    return ids;
}

std::string datagen_locale_member(const std::string& language)
{
    return "linked/" + language + ".txt";
}

std::string datagen_locale_symbol(const std::string& language)
{
    return "kq_linked_table_" + language;
}
