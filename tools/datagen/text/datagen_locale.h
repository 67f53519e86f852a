// The seven language tables: the interface texts authored per language (data/locales/<lang>/ui.txt),
// the families composed from per-language templates and words (exercise names, descriptions and
// tutorial texts, tips, dishes), and the credits' job titles, written as the UTF-16 little-endian
// tables the game links in.
//
// Sources are UTF-8 and every text must be Latin-1: the fonts hold characters 32 to 255 only.
#pragma once

#include <array>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "game/menus/PVCreditsTable.h"
#include "tools/datagen/text/datagen_tables.h"

// The languages in the game's slot order.
constexpr int DATAGEN_LANGUAGES = 7;
extern const std::array<const char*, DATAGEN_LANGUAGES> DATAGEN_LANGUAGECODES;

// The interface ids every table must hold, each authored in every language's ui.txt.
extern const std::vector<std::string> DATAGEN_FIXEDIDS;

// Table limits of the engine's reader: ids are cut to 15 characters and lines to 511 units.
constexpr size_t DATAGEN_IDMAX = 15;
constexpr size_t DATAGEN_LINEMAX = 511;

struct datagen_tentry {
    std::string id;
    std::string text;  // Latin-1
};

struct datagen_ttable {
    std::string language;
    std::vector<datagen_tentry> entries;  // in file order
};

// UTF-8 to Latin-1; false when the text is not UTF-8 or holds a character above 255.
bool datagen_latin1_fromutf8(const std::string& utf8, std::string& latin1);
std::string datagen_latin1_toutf8(const std::string& latin1);

// A word of a language's vocabulary: its forms by name ("text" the plain one) and the values that
// select the forms of the words agreeing with it ("is").
struct datagen_tword {
    std::map<std::string, std::string> forms;
    std::vector<std::string> is;
};

// A language's words by kind and key, and its templates by name.
struct datagen_tvocabulary {
    std::map<std::string, std::map<std::string, datagen_tword>> words;
    std::map<std::string, std::string> templates;
    std::map<std::string, std::string> aliases;  // a part that takes its words from another kind
};

// Reads "<kind> <key> <form> <text> ..." lines (and "template <name> <pattern>", "alias <part> <kind>")
// into a vocabulary.
bool datagen_vocabulary_read(const std::string& text, datagen_tvocabulary& vocabulary, std::string& error);

// Fills a template: "{kind}" is the part's plain form, "{kind.form}" a named form, and a part's form
// named like one of the head part's "is" values is taken first (agreement). "[...]" is left out when
// a part inside it is absent or empty. parts maps each kind to its word key for this text. False
// with the reason when the template uses a part the text needs but the vocabulary lacks.
bool datagen_vocabulary_compose(const datagen_tvocabulary& vocabulary, const std::string& pattern,
                                const std::map<std::string, std::string>& parts, const std::string& head,
                                std::string& out, std::string& error);

// A credits job: its text id, its title per language and its names.
struct datagen_tcreditjob {
    std::string id;
    std::map<std::string, std::string> titles;  // Latin-1, by language code
    std::vector<std::string> names;             // Latin-1
};
// The credits screen's own bounds, so that the source and the screen cannot disagree.
constexpr int DATAGEN_CREDITJOBS = PV_CREDITS_JOBS;
constexpr int DATAGEN_CREDITNAMES = PV_CREDITS_NAMES;
constexpr size_t DATAGEN_CREDITNAMEMAX = PV_CREDITS_NAMELENGTH - 1;

bool datagen_credits_read(const std::string& text, std::vector<datagen_tcreditjob>& jobs, std::string& error);
// The same from data/content/credits.txt of a data folder.
bool datagen_credits_load(const std::filesystem::path& data, std::vector<datagen_tcreditjob>& jobs, std::string& error);
// The credits screen's rules: 31 jobs with unique ids, titles in every language, jobs 0 and 25
// headings, the last job named, at most 15 names of at most 63 characters, none twice in a job.
void datagen_credits_check(const std::vector<datagen_tcreditjob>& jobs, std::vector<std::string>& errors);
// generated/credits_table.h: the jobs' ids and names as the credits screen compiles them in.
std::string datagen_credits_header(const std::vector<datagen_tcreditjob>& jobs);

// Builds the seven tables from data/locales and data/content (and the tables read from it). Every
// failure (a missing translation, word or template) adds an error naming the id and the language.
void datagen_locale_build(const std::filesystem::path& data, const datagen_ttables& tables,
                          std::vector<datagen_ttable>& out, std::vector<std::string>& errors);

// The table file rules: ids of 1 to 15 characters, unique without regard to case, texts without a
// double quote or a control character, lines within the reader's 511 units.
void datagen_locale_check(const datagen_ttable& table, std::vector<std::string>& errors);

// The table file: UTF-16 little-endian with a byte-order mark, lines "id","","text",0 ended by LF.
std::string datagen_locale_tablebytes(const datagen_ttable& table);

// Every id the game looks up in every table, made from the tables: the fixed ones, the exercise
// and tip ids, the dishes and the credits' job ids.
std::vector<std::string> datagen_locale_expectedids(const datagen_ttables& tables, const std::vector<datagen_tcreditjob>& jobs);

// The dish ids of each meal day of the tables (in their order) by meal (breakfast, lunch, dinner):
// "MENU_" + the plan's and the meal's letters + the day's number within its plan + "_" + the dish's.
// A day of no known plan has none.
using datagen_tdishids = std::array<std::vector<std::string>, DATAGEN_MEALSPERDAY>;
std::vector<datagen_tdishids> datagen_locale_dishids(const datagen_ttables& tables);

// Loads the table's bytes with the engine's table reader (kq_localizer), as the game does, and looks
// every id up; each miss adds "<language> <id>: Can't find string from ID". With the authored table,
// every text must also read back unchanged. Needs the engine's file layer.
void datagen_locale_verify(const std::string& bytes, const std::string& language, const std::vector<std::string>& ids,
                           const datagen_ttable* authored, std::vector<std::string>& errors);

// A table's entries (id, Latin-1 text) as the engine's reader gives them back from its bytes.
std::vector<std::pair<std::string, std::string>> datagen_locale_readback(const std::string& bytes);

// The pack member and linked symbol of a language's table.
std::string datagen_locale_member(const std::string& language);
// A language's authored interface texts (data/locales/<language>/ui.txt), id -> Latin-1 text;
// false with the reason when the file cannot be read.
bool datagen_locale_interfacetexts(const std::filesystem::path& data, const std::string& language, std::map<std::string, std::string>& texts,
                                   std::string& error);
std::string datagen_locale_symbol(const std::string& language);

struct datagen_tcontext;
// The texts stage: the seven tables as linked blobs, generated/credits_table.h.
bool datagen_texts_run(datagen_tcontext& context);
