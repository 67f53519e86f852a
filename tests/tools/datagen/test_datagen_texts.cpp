// The language tables: every id the game looks up found by the engine's reader in each linked table,
// the authoring faults that fail the build, the composed grammar, and the credits header.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "credits_table.h"
#include "linked_data.h"
#include "tests/support/kq_tempdir.h"
#include "tests/tools/datagen/datagen_fixture.h"
#include "tools/datagen/text/datagen_locale.h"
#include "tools/kq_hostfile.h"

namespace {

namespace fs = std::filesystem;

using DatagenTextsTest = DatagenTest;

// Uses EXPECT because ASSERT cannot stand in a function that returns a value; after a failed load
// the test goes on with whatever jobs were read.
std::vector<datagen_tcreditjob> realjobs()
{
    std::string error;
    std::vector<datagen_tcreditjob> jobs;
    EXPECT_TRUE(datagen_credits_load(KQ_DATA_DIR, jobs, error)) << error;
    return jobs;
}

// Finds a language's table among the data linked into the program, walking the list up to the
// entry with a null member. The length comes from the blob, so a zero byte would not cut the copy
// short. A language with no blob yields an empty string, which the caller has to test for.
std::string linkedtable(const std::string& language)
{
    for (const kq_tlinkeddata* blob = kq_linkeddata; blob->member != nullptr; ++blob)
        if (datagen_locale_member(language) == blob->member) return {reinterpret_cast<const char*>(blob->bytes), static_cast<size_t>(blob->size)};
    return "";
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// A copy of the data sources the texts are built from, for breaking one of them.
class SourceCopy {
public:
    SourceCopy()
    {
        // The credits file is copied alone, so its folder has to be made first. The exercise and
        // meal tables are not copied, since the build receives them as an argument.
        fs::copy(KQ_DATA_DIR "/locales", fs::path(folder_.path()) / "locales", fs::copy_options::recursive);
        fs::create_directories(fs::path(folder_.path()) / "content");
        fs::copy(KQ_DATA_DIR "/content/credits.txt", fs::path(folder_.path()) / "content" / "credits.txt");
    }
    fs::path path() const { return folder_.path(); }
    // Replaces the first occurrence of a text in a source file.
    void edit(const std::string& file, const std::string& from, const std::string& to) const
    {
        std::string text = folder_.read(file);
        const size_t at = text.find(from);
        // The text must be there, or the case would run on intact sources. ASSERT leaves only this
        // function, so the calling test still goes on after a failure.
        ASSERT_NE(at, std::string::npos) << from;
        folder_.write(file, text.replace(at, from.size(), to));
    }

private:
    KqTempDir folder_;
};

std::vector<std::string> builderrors(const SourceCopy& copy, const datagen_ttables& content)
{
    std::vector<datagen_ttable> tables;
    std::vector<std::string> errors;
    datagen_locale_build(copy.path(), content, tables, errors);
    return errors;
}

TEST_F(DatagenTextsTest, EveryIdTheGameLooksUpIsInEveryLinkedTable)
{
    const std::vector<std::string> ids = datagen_locale_expectedids(realtables(), realjobs());
    // A short id list would let the checks below pass without proving much, so the tables and
    // credits must add more than 400 ids to the fixed ones.
    ASSERT_GT(ids.size(), DATAGEN_FIXEDIDS.size() + 400);
    for (const char* language : DATAGEN_LANGUAGECODES) {
        const std::string bytes = linkedtable(language);
        ASSERT_FALSE(bytes.empty()) << language;
        std::vector<std::string> errors;
        datagen_locale_verify(bytes, language, ids, nullptr, errors);
        EXPECT_TRUE(errors.empty()) << joined(errors);
    }
}

TEST_F(DatagenTextsTest, TheRealSourcesBuildWithoutErrorAndTwiceTheSame)
{
    std::vector<datagen_ttable> first, second;
    std::vector<std::string> errors;
    // The two builds start from separately loaded tables and share one error list. Their bytes
    // must agree in each language, so nothing in the output may depend on the run.
    datagen_locale_build(KQ_DATA_DIR, realtables(), first, errors);
    datagen_locale_build(KQ_DATA_DIR, realtables(), second, errors);
    EXPECT_TRUE(errors.empty()) << joined(errors);
    ASSERT_EQ(first.size(), static_cast<size_t>(DATAGEN_LANGUAGES));
    for (size_t i = 0; i < first.size(); ++i) {
        datagen_locale_check(first[i], errors);
        EXPECT_EQ(datagen_locale_tablebytes(first[i]), datagen_locale_tablebytes(second[i])) << first[i].language;
    }
    EXPECT_TRUE(errors.empty()) << joined(errors);
}

TEST_F(DatagenTextsTest, AMissingTranslationOrANonLatin1TextFailsNamingIdAndLanguage)
{
    // An empty replacement removes the whole line, newline included. The German case adds a euro
    // sign, three bytes in UTF-8 with no counterpart in Latin-1. The Spanish case drops a food, so
    // the error is looked for under the MENU_ ids of the dishes composed from it; the Dutch one
    // renames a template, which has to surface at DIDAC1.
    const struct {
        const char* file;
        const char* from;
        const char* to;
        const char* language;
        const char* id;
    } cases[] = {
        {"locales/fr/ui.txt", "GAME2 \"Profils\"\n", "", "fr", "GAME2"},
        {"locales/ge/ui.txt", "GAME2 \"Profile\"", "GAME2 \"Profile \xE2\x82\xAC\"", "ge", "GAME2"},
        {"locales/it/tips.txt", "\"Excellent, keep it up!\" \"Eccellente, continua così!\"\n", "", "it", "TIPCOACH"},
        {"locales/sp/meals.txt", "food salmon text \"salmón\" is \"m\"\n", "", "sp", "MENU_"},
        {"locales/du/exercises.txt", "template didac", "template nodidac", "du", "DIDAC1"},
    };
    const datagen_ttables content = realtables();
    for (const auto& c : cases) {
        SourceCopy copy;
        copy.edit(c.file, c.from, c.to);
        const std::string errors = joined(builderrors(copy, content));
        // An error may show its language in either of two ways, by a source path holding /fr/ or
        // by a prefix such as "fr GAME2", and both count.
        const bool language = errors.find(std::string("/") + c.language + "/") != std::string::npos ||
                              errors.find(std::string(c.language) + " " + c.id) != std::string::npos;
        EXPECT_TRUE(language) << c.file << ": " << errors;
        EXPECT_NE(errors.find(c.id), std::string::npos) << c.file << ": " << errors;
    }
}

// A meal whose families repeat (more dishes than families) takes another food of the family each
// time: no meal of any day of any plan names a food twice, in any language, nor does one that takes
// its sides twice; a meal that asks a family for more dishes than it has foods fails naming the dish.
TEST_F(DatagenTextsTest, NoMealNamesAFoodTwice)
{
    datagen_ttables content = realtables();
    // Day 1's lunch takes its cooked and its raw vegetables twice each.
    content.meals[0].families[1] = {12, 5};
    // Four dishes on two families go round twice: 12, 5, 12, 5.
    content.meals[0].dishes[1] = 4;
    std::vector<datagen_ttable> tables;
    std::vector<std::string> errors;
    datagen_locale_build(KQ_DATA_DIR, content, tables, errors);
    ASSERT_TRUE(errors.empty()) << joined(errors);
    const std::vector<datagen_tdishids> days = datagen_locale_dishids(content);
    ASSERT_EQ(days.size(), content.meals.size());
    // Confirms that the change took effect, so that the pair loop really has repeated families to
    // compare.
    ASSERT_EQ(days[0][1].size(), 4u);
    for (const datagen_ttable& table : tables) {
        // An id without an entry reads as an empty text, so two absent ids in one meal would count
        // as equal and fail.
        std::map<std::string, std::string> text;
        for (const datagen_tentry& e : table.entries) text[e.id] = e.text;
        // With b below a, each pair within a meal is compared once: four dishes give 6
        // comparisons.
        for (const datagen_tdishids& day : days)
            for (const std::vector<std::string>& meal : day)
                for (size_t a = 0; a < meal.size(); ++a)
                    for (size_t b = 0; b < a; ++b)
                        EXPECT_NE(text[meal[a]], text[meal[b]]) << table.language << " " << meal[b] << " and " << meal[a];
    }
    // Day 1's breakfast with two dishes of the eggs, a family of one food.
    content.meals[0].families[0] = {13};
    // The only food of family 13 goes to the first dish, so the error is expected at MENU_H_B_1_2,
    // the second dish of day 1.
    content.meals[0].dishes[0] = 2;
    errors.clear();
    datagen_locale_build(KQ_DATA_DIR, content, tables, errors);
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.front().find("MENU_H_B_1_2: its meal has more dishes of food family 13"), std::string::npos) << joined(errors);
}

// The words of the workout form, the goal screen and the history: the English ones the screens are
// made with, and in each language their translation in the same plain words (the chest, not the
// pectorals) and the same steps (an intermediate level is not an advanced one).
TEST_F(DatagenTextsTest, TheFormsWordsSayWhatTheirButtonsChoose)
{
    // Position ties the ids to the words: entry i of each language belongs to ids[i], with seven
    // muscle groups, five goals, three levels and two types, 17 in all. An id added here needs a
    // word at the same place in all seven languages.
    const char* const ids[] = {"MUSCGRP1", "MUSCGRP2", "MUSCGRP3", "MUSCGRP4", "MUSCGRP5", "MUSCGRP6", "MUSCGRP7",
                               "GOALTYP1", "GOALTYP2", "GOALTYP3", "GOALTYP4", "GOALTYP5",
                               "LEVELEXERCISE1", "LEVELEXERCISE2", "LEVELEXERCISE3", "TYPEEXERCISE1", "TYPEEXERCISE2"};
    const std::map<std::string, std::vector<const char*>> words = {
        {"en", {"Shoulders", "Arms", "Chest", "Obliques", "Thighs", "Buttocks", "Stomach",
                "Lose weight", "Keep fit", "Tone muscles", "Build up muscles", "Relax",
                "Beginner", "Intermediate", "Advanced", "Strengthen", "Cardiovascular"}},
        {"fr", {"Épaules", "Bras", "Poitrine", "Obliques", "Cuisses", "Fessiers", "Ventre",
                "Perdre du poids", "Garder la forme", "Tonifier", "Se muscler", "Se détendre",
                "Débutant", "Intermédiaire", "Avancé", "Renforcement", "Cardio-vasculaire"}},
        {"ge", {"Schultern", "Arme", "Brust", "Flanken", "Oberschenkel", "Po", "Bauch",
                "Abnehmen", "Fit bleiben", "Straffen", "Muskeln aufbauen", "Entspannen",
                "Anfänger", "Mittelstufe", "Fortgeschritten", "Kräftigung", "Herz-Kreislauf"}},
        {"sp", {"Hombros", "Brazos", "Pecho", "Oblicuos", "Muslos", "Glúteos", "Abdomen",
                "Perder peso", "Mantenerse en forma", "Tonificar", "Ganar músculo", "Relajarse",
                "Principiante", "Intermedio", "Avanzado", "Fortalecimiento", "Cardiovascular"}},
        {"it", {"Spalle", "Braccia", "Petto", "Obliqui", "Cosce", "Glutei", "Addome",
                "Perdere peso", "Restare in forma", "Tonificare", "Sviluppare i muscoli", "Rilassarsi",
                "Principiante", "Intermedio", "Avanzato", "Potenziamento", "Cardiovascolare"}},
        {"du", {"Schouders", "Armen", "Borst", "Schuine buikspieren", "Dijen", "Billen", "Buik",
                "Afvallen", "Fit blijven", "Spieren verstevigen", "Spieren opbouwen", "Ontspannen",
                "Beginner", "Gemiddeld", "Gevorderd", "Versterken", "Conditie"}},
        {"pt", {"Ombros", "Braços", "Peito", "Oblíquos", "Coxas", "Glúteos", "Abdómen",
                "Perder peso", "Manter a forma", "Tonificar", "Ganhar músculo", "Relaxar",
                "Iniciado", "Intermédio", "Avançado", "Fortalecimento", "Cardiovascular"}},
    };
    // Without this, a language added to the codes but not to the words would go unchecked.
    ASSERT_EQ(words.size(), DATAGEN_LANGUAGECODES.size());
    for (const auto& [language, expected] : words) {
        std::map<std::string, std::string> texts;
        std::string error;
        ASSERT_TRUE(datagen_locale_interfacetexts(KQ_DATA_DIR, language, texts, error)) << error;
        ASSERT_EQ(expected.size(), std::size(ids));
        // The texts arrive in Latin-1 and the expected words are UTF-8, so they are converted
        // before the comparison; É is one byte in the first and two in the second.
        for (size_t i = 0; i < std::size(ids); ++i) EXPECT_EQ(datagen_latin1_toutf8(texts[ids[i]]), expected[i]) << language << " " << ids[i];
    }
}

TEST_F(DatagenTextsTest, TableRulesRefuseLongIdsQuotesAndOverlongLines)
{
    // Each entry breaks a single rule. The first id has 16 characters, one over the limit. The
    // text of LONG has 500, fewer than the 511 its message names, so that limit counts more than
    // the text alone.
    const struct {
        datagen_tentry entry;
        const char* reason;
    } cases[] = {
        {{"ABCDEFGHIJKLMNOP", "sixteen"}, "1 to 15 characters"},
        {{"QUOTE", "say \"hi\""}, "double quote"},
        {{"LONG", std::string(500, 'x')}, "511 units"},
        {{"EMPTY", ""}, "empty"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> errors;
        datagen_locale_check({"fr", {c.entry}}, errors);
        // Exactly one error also shows that the other rules stay quiet on the same entry.
        ASSERT_EQ(errors.size(), 1u) << c.entry.id;
        // Searching backwards from position 0 tests for a prefix: the error has to begin with
        // language and id, such as "fr QUOTE: ".
        EXPECT_EQ(errors[0].rfind("fr " + c.entry.id + ": ", 0), 0u) << errors[0];
        EXPECT_NE(errors[0].find(c.reason), std::string::npos) << errors[0];
    }
    std::vector<std::string> errors;
    // A clash is reported once for the pair, not once for each id.
    datagen_locale_check({"en", {{"SAME", "a"}, {"same", "b"}}}, errors);
    EXPECT_EQ(errors.size(), 1u) << "ids equal without regard to case";
}

TEST_F(DatagenTextsTest, ComposedNamesAndDishesReadAsAuthoredGrammar)
{
    std::vector<datagen_ttable> tables;
    std::vector<std::string> errors;
    datagen_locale_build(KQ_DATA_DIR, realtables(), tables, errors);
    ASSERT_TRUE(errors.empty()) << joined(errors);
    std::map<std::string, std::map<std::string, std::string>> text;
    for (const datagen_ttable& table : tables)
        for (const datagen_tentry& e : table.entries) text[table.language][e.id] = datagen_latin1_toutf8(e.text);
    // These texts are composed from the real tables, so a change to exercise 34 or to a meal plan
    // alters them just as a change of grammar does. They cover agreement, as in gegrillter Lachs
    // against gegrillte Zucchini, and word order: French names the feet before the raise, English
    // at the end.
    const struct {
        const char* language;
        const char* id;
        const char* text;
    } golden[] = {
        {"en", "NAMEEXO34", "Squat with lateral raise, bent arms, feet wide apart"},
        {"en", "NAMEEXO12", "Overhead triceps extension, kneeling, right side"},
        {"en", "MENU_P_B_1_1", "2 hard-boiled eggs"},
        {"en", "MENU_B_B_1_2", "1 bowl of semi-skimmed milk"},
        {"fr", "NAMEEXO34", "Squat pieds largement écartés et élévation latérale, bras fléchis"},
        {"fr", "NAMEEXO20", "Fente et flexion des biceps, côté droit"},
        {"fr", "MENU_H_B_1_2", "150 g de courgettes grillées"},
        {"fr", "MENU_P_B_1_1", "2 oeufs durs"},
        {"ge", "NAMEEXO12", "Trizepsstrecken über Kopf im Kniestand, rechts"},
        {"ge", "NAMEEXO34", "Kniebeuge mit Seitheben, Arme gebeugt, Füße weit auseinander"},
        {"ge", "MENU_P_D_3_1", "120 g gegrillter Lachs"},
        {"ge", "MENU_H_B_1_2", "150 g gegrillte Zucchini"},
    };
    for (const auto& g : golden) EXPECT_EQ(text[g.language][g.id], g.text) << g.language << " " << g.id;
}

TEST_F(DatagenTextsTest, TheCreditsHeaderAgreesWithTheTables)
{
    // The ids come from the compiled header and not from the credits source, so the test shows
    // that the header and the linked tables belong together.
    const std::vector<std::string> ids = [] {
        std::vector<std::string> all;
        for (const PVCreditsJob& job : kq_credits) all.push_back(job.id);
        return all;
    }();
    for (const char* language : DATAGEN_LANGUAGECODES) {
        std::vector<std::string> errors;
        datagen_locale_verify(linkedtable(language), language, ids, nullptr, errors);
        EXPECT_TRUE(errors.empty()) << joined(errors);
    }
    // An empty first name is how the header marks a job without names.
    EXPECT_STREQ(kq_credits[0].names[0], "") << "job 0 is a heading";
    EXPECT_STRNE(kq_credits[DATAGEN_CREDITJOBS - 1].names[0], "") << "the last job has a name";
    // The ë must be the single byte EB; in UTF-8 it would be the two bytes C3 AB and the
    // comparison would fail.
    EXPECT_STREQ(kq_credits[1].names[0], "Ma\xEBlle Corvisart") << "names stay Latin-1";
}

TEST_F(DatagenTextsTest, CreditsRulesRefuseTheirFaults)
{
    const std::vector<datagen_tcreditjob> real = realjobs();
    std::vector<std::string> errors;
    // The real jobs have to pass first, so that what a case finds comes from its own change.
    datagen_credits_check(real, errors);
    ASSERT_TRUE(errors.empty()) << joined(errors);
    using breaker = void (*)(std::vector<datagen_tcreditjob>&);
    // The lambdas capture nothing, which lets them convert to plain function pointers. The indices
    // rely on the real list: 31 jobs, a heading at 25 and at least two names at 4. The sixteen
    // names get their index appended so that they differ and only their count, one over 15, is
    // wrong; 64 characters is likewise one over its limit.
    const std::pair<const char*, breaker> cases[] = {
        {"used twice", [](auto& jobs) { jobs[3].id = jobs[2].id; }},
        {"a heading has no names", [](auto& jobs) { jobs[25].names.push_back("Someone"); }},
        {"the last job needs a name", [](auto& jobs) { jobs[30].names.clear(); }},
        {"more than 15 names", [](auto& jobs) { jobs[19].names.resize(16, "x"); for (int i = 0; i < 16; ++i) jobs[19].names[i] += std::to_string(i); }},
        {"over 63 characters", [](auto& jobs) { jobs[4].names[0] = std::string(64, 'n'); }},
        {"named twice", [](auto& jobs) { jobs[4].names[1] = jobs[4].names[0]; }},
        {"no title in sp", [](auto& jobs) { jobs[7].titles.erase("sp"); }},
        {"31", [](auto& jobs) { jobs.pop_back(); }},
    };
    for (const auto& [reason, breakit] : cases) {
        std::vector<datagen_tcreditjob> jobs = real;
        breakit(jobs);
        std::vector<std::string> found;
        datagen_credits_check(jobs, found);
        EXPECT_NE(joined(found).find(reason), std::string::npos) << reason << ": " << joined(found);
    }
}

} // namespace
