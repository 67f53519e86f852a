// The rules the game needs of its tables: a small table that keeps them all, broken one rule at a
// time, and the real tables read from data/content and written as the game reads them.
#include <algorithm>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "tests/tools/datagen/datagen_fixture.h"
#include "tools/datagen/text/datagen_field.h"

namespace {

using DatagenRulesTest = DatagenTest;

// Builds an exercise that breaks no rule of its own: Desc 1 is one of two allowed values, Div and
// Temps 4 lie in 1..255, and To is an accepted spelling. The number is left to validtables, which
// knows the position in the list.
datagen_texercise exercise(const std::string& filename, int type, int group, int warmup = 0)
{
    datagen_texercise e;
    e.filename = filename;
    e.type = type;
    e.musclegroup = group;
    e.warmup = warmup;
    e.desc = 1;
    e.div = e.temps = 4;
    e.to = "Stand";
    return e;
}

// The smallest tables that keep every rule.
datagen_ttables validtables()
{
    datagen_ttables t;
    // Three warm-ups are exactly the minimum, so clearing the flag on CARDIO_2 leaves 2 and trips
    // the rule.
    for (int i = 0; i < 3; ++i) t.exercises.push_back(exercise("CARDIO_" + std::to_string(i), DATAGEN_TYPE_CARDIO, DATAGEN_GROUP_NONE, 1));
    for (int g = 0; g < DATAGEN_GROUPS; ++g)
        for (int i = 0; i < 3; ++i) t.exercises.push_back(exercise("RENFO_" + std::to_string(g) + "_" + std::to_string(i), DATAGEN_TYPE_STRENGTH, g));
    // Group 8 needs a stretch although it has no strength exercises, because cardio blocks look
    // for one there; the rules accept that 7 has none.
    for (int g : {0, 1, 2, 3, 4, 5, 6, 8}) t.exercises.push_back(exercise("STRETCH_" + std::to_string(g), DATAGEN_TYPE_STRETCH, g));
    t.exercises.push_back(exercise("STRETCH_Mollet_LEFT", DATAGEN_TYPE_STRETCH, 8));
    t.exercises.push_back(exercise("STRETCH_Mollet_RIGHT", DATAGEN_TYPE_STRETCH, 8));
    // Numbers are given once the list is complete, since each must equal the index + 1 and have a
    // tip. With 3 cardio, 21 strength and 10 stretch entries the last Number is 34, the one
    // reported when the last tip is dropped.
    for (size_t i = 0; i < t.exercises.size(); ++i) {
        t.exercises[i].number = static_cast<int>(i) + 1;
        t.exercisetips.push_back({"TIPEXO" + std::to_string(i + 1), static_cast<int>(i) + 1, ""});
    }
    t.musics.push_back({"Music_A", "A", 120});
    // One tip for each pair of state and cardio flag, so erasing a single pair leaves a gap that
    // no other tip fills.
    for (int state = 0; state < DATAGEN_TIPSTATES; ++state)
        for (int cardio = 0; cardio <= 1; ++cardio) t.coachtips.push_back({"TIP", state, cardio, ""});
    t.mealcount = DATAGEN_MEALDAYS;
    for (int d = 0; d < DATAGEN_MEALDAYS; ++d) {
        datagen_tmealday day;
        // Integer division gives each type ten days: index 9 is still type 0, and index 10,
        // reported as day 11, is type 1.
        day.type = d / 10;
        day.dishes = {3, 4, 5};
        // Each meal lists as many families as it has dishes, and the values include 0 and 22, the
        // ends of the allowed range.
        day.families = {std::vector<int>{0, 22, 1}, std::vector<int>{1, 2, 3, 4}, std::vector<int>{5, 6, 7, 8, 9}};
        t.meals.push_back(day);
    }
    // Only AmbiantBlue is above 0, so a single setkey call is enough to make all three ambient
    // values 0.
    for (const std::string& path : DATAGEN_MINIGAME_FILES)
        t.minigames.push_back({path, {{"LevelFile", "levels/Room"}, {"Directory", "config/Room"}, {"Fov", "45"}, {"Saturation", "200"},
                                      {"AmbiantRed", "0"}, {"AmbiantGreen", "0"}, {"AmbiantBlue", "1"}}});
    // Using the path as the Name keeps the names of twins distinct; a case makes two alike by
    // giving one file the path of the other.
    for (const std::string& path : DATAGEN_ENTITY_FILES) t.entities.push_back({path, {{"Name", path}, {"Model", "models/Body.mdl"}}});
    t.motion.amplitude = 0.5f;
    // The strength limit sits right on its bound, a quarter of the amplitude: 0.5 / 4 = 0.125 is
    // accepted and 0.126 is not.
    t.motion.limits = {{"strength", 0.125f}, {"stretch", 0.01f}};
    return t;
}

// Returns a reference into the table, so a case can change the entry in place. The filename has to
// be present at the time of the call: once renamed, an entry is found only under its new name.
datagen_texercise& named(datagen_ttables& t, const std::string& filename)
{
    return *std::find_if(t.exercises.begin(), t.exercises.end(), [&](const datagen_texercise& e) { return e.filename == filename; });
}

// Overwrites a value the file already has, in the mini games and the entities alike. An unknown
// path or key changes nothing, so a case built on one would leave the tables valid and fail its
// expectation.
void setkey(datagen_ttables& t, const std::string& path, const std::string& key, const std::string& value)
{
    for (std::vector<datagen_tconfig>* configs : {&t.minigames, &t.entities})
        for (datagen_tconfig& config : *configs)
            if (config.path == path)
                for (auto& [name, text] : config.keys)
                    if (name == key) text = value;
}

std::vector<std::string> check(const datagen_ttables& tables)
{
    std::vector<std::string> errors;
    datagen_tables_check(tables, true, errors);
    return errors;
}

TEST_F(DatagenRulesTest, TheSmallTableKeepsEveryRule)
{
    // The cases of the next test rest on this: an error already present in the unbroken table
    // could be taken for the one a case provokes.
    EXPECT_EQ(check(validtables()), std::vector<std::string>{});
}

TEST_F(DatagenRulesTest, EachBrokenRuleIsReported)
{
    // The rule labels the case in a failure, breakit changes a valid table in place, and message
    // is a part of the expected error text.
    struct breach {
        const char* rule;
        std::function<void(datagen_ttables&)> breakit;
        const char* message;
    };
    // The cases lean on what validtables sets up. The pork and eggs meal gets 3 dishes to go with
    // its three families, so that only the protein rule is broken. In the poultry case the meal
    // keeps 4 dishes for three families, so the fourth dish returns to the first family and the
    // error names 19 twice. The order of the file lists counts too: the last mini game must be
    // Ship.cfg and the first entity the menu's Coach.cfg.
    const breach cases[] = {
        {"two warm-ups", [](auto& t) { named(t, "CARDIO_2").warmup = 0; }, "2 cardio warm-up exercises, fewer than 3"},
        {"cardio with a group", [](auto& t) { named(t, "CARDIO_0").musclegroup = 2; }, "cardio with MuscleGroup 2, not 8"},
        {"no cardio", [](auto& t) { for (auto& e : t.exercises) if (e.type == DATAGEN_TYPE_CARDIO) e.type = DATAGEN_TYPE_STRENGTH, e.musclegroup = 8; }, "encyclopedia category cardio is empty"},
        {"two strength in a group", [](auto& t) { named(t, "RENFO_4_1").musclegroup = 5; }, "muscle group 4 has 2 strength exercises, fewer than 3"},
        {"no stretch for cardio blocks", [](auto& t) { for (auto& e : t.exercises) if (e.type == DATAGEN_TYPE_STRETCH && e.musclegroup == 8) e.musclegroup = 0; }, "no stretch for muscle group 8"},
        {"a twin missing", [](auto& t) { named(t, "STRETCH_Mollet_RIGHT").filename = "STRETCH_Mollet_Right"; }, "its twin STRETCH_Mollet_RIGHT is missing"},
        {"a twin differing further", [](auto& t) { named(t, "STRETCH_Mollet_LEFT").filename = "STRETCH_LEFT_Mollet_LEFT"; named(t, "STRETCH_Mollet_RIGHT").filename = "STRETCH_RIGHT_Mollet_LEFT"; }, "does not lead back to it"},
        {"Temps 0", [](auto& t) { named(t, "RENFO_0_0").temps = 0; }, "Temps 0 is outside 1..255"},
        {"Div 256", [](auto& t) { named(t, "RENFO_0_0").div = 256; }, "Div 256 is outside 1..255"},
        {"a Number twice", [](auto& t) { named(t, "RENFO_0_1").number = 1; }, "Number 1 is used twice"},
        {"a Number off its index", [](auto& t) { named(t, "RENFO_0_1").number = 99; }, "Number 99 is not its index + 1"},
        {"To in another case", [](auto& t) { named(t, "RENFO_0_0").to = "stand"; }, "To \"stand\" is not Stand, Walk, Back or Stand_Acting"},
        {"Desc 3", [](auto& t) { named(t, "RENFO_0_0").desc = 3; }, "Desc 3 is not 1 or 2"},
        {"no music", [](auto& t) { t.musics.clear(); }, "no music"},
        {"Tempo 0", [](auto& t) { t.musics[0].tempo = 0; }, "Tempo 0 is not above 0"},
        {"a coach tip state missing", [](auto& t) { std::erase_if(t.coachtips, [](auto& tip) { return tip.state == 13 && tip.cardio == 1; }); }, "no coach tip for state 13 with cardio 1"},
        {"an exercise without tip", [](auto& t) { t.exercisetips.pop_back(); }, "no tip for Number 34"},
        {"39 meals", [](auto& t) { t.mealcount = 39; }, "MealCount 39 is not 40"},
        {"day 11 hypo", [](auto& t) { t.meals[10].type = 0; }, "meal day 11: type 0, not 1"},
        {"seven dishes", [](auto& t) { t.meals[0].dishes[1] = 7; }, "meal day 1: meal 1 has 7 dishes, not 1..6"},
        {"seven food families", [](auto& t) { t.meals[0].families[1] = {1, 2, 3, 4, 5, 6, 7}; }, "has more than 6 food families"},
        {"a picture without its dish", [](auto& t) { t.meals[0].families[0].push_back(14); }, "meal day 1: meal 0 pictures 4 food families for its 3 dishes"},
        {"a dish without its picture", [](auto& t) { t.meals[39].families[2].pop_back(); }, "meal day 40: meal 2 pictures 4 food families for its 5 dishes"},
        {"food family 23", [](auto& t) { t.meals[0].families[0].push_back(23); }, "has a food family outside 0..22"},
        {"pork and eggs", [](auto& t) { t.meals[3].families[2] = {16, 12, 13}; t.meals[3].dishes[2] = 3; }, "meal day 4: meal 2 serves more than one main protein (food families 16, 13)"},
        {"poultry taken again", [](auto& t) { t.meals[0].families[1] = {19, 7, 12}; }, "meal day 1: meal 1 serves more than one main protein (food families 19, 19)"},
        {"a mini game missing", [](auto& t) { t.minigames.pop_back(); }, "config/Workout/Ship.cfg is missing"},
        {"a dot in the level stem", [](auto& t) { setkey(t, "config/Menu/Menu.cfg", "LevelFile", "levels/Menu.bse"); }, "LevelFile stem \"Menu.bse\""},
        {"no Fov", [](auto& t) { std::erase_if(t.minigames[0].keys, [](auto& k) { return k.first == "Fov"; }); }, "Menu.cfg: Fov is missing"},
        {"ambient all 0", [](auto& t) { setkey(t, "config/Workout/Golf.cfg", "AmbiantBlue", "0"); }, "Golf.cfg: AmbiantRed, AmbiantGreen and AmbiantBlue are all 0"},
        {"an entity missing", [](auto& t) { t.entities.erase(t.entities.begin()); }, "entity file config/Menu/Coach.cfg is missing"},
        {"a scene model", [](auto& t) { setkey(t, "config/Menu/Coach.cfg", "Model", "models/Coach.scn"); }, "does not end in .mdl"},
        {"coach and reflection alike", [](auto& t) { setkey(t, "config/Workout/Coach_Mirror.cfg", "Name", "config/Workout/Coach.cfg"); }, "config/Workout/Coach.cfg and its twins share a Name"},
        {"two menu women alike", [](auto& t) { setkey(t, "config/Menu/TraineeAsianWoman.cfg", "Name", "config/Menu/TraineeEuropeanWoman.cfg"); }, "TraineeEuropeanWoman.cfg and its twins share a Name"},
        {"a trainee and reflection alike", [](auto& t) { setkey(t, "config/Workout/TraineeAsianMan_Mirror.cfg", "Name", "config/Workout/TraineeAsianMan.cfg"); }, "TraineeAsianMan.cfg and its twins share a Name"},
        {"a limit over d / 4", [](auto& t) { t.motion.limits["strength"] = 0.126f; }, "motion limit of strength"},
        {"a limit of 0", [](auto& t) { t.motion.limits["stretch"] = 0.0f; }, "motion limit of stretch"},
    };
    for (const breach& c : cases) {
        datagen_ttables tables = validtables();
        c.breakit(tables);
        std::vector<std::string> errors = check(tables);
        // A match among all the errors is enough, because one change can break several rules:
        // adding family 23 to a meal of 3 dishes also gives it 4 families.
        bool reported = std::any_of(errors.begin(), errors.end(), [&](const std::string& e) { return e.find(c.message) != std::string::npos; });
        EXPECT_TRUE(reported) << c.rule << ": expected \"" << c.message << "\" among " << ::testing::PrintToString(errors);
    }
}

TEST_F(DatagenRulesTest, TheRealTablesKeepEveryRule)
{
    datagen_ttables tables = realtables();
    EXPECT_EQ(check(tables), std::vector<std::string>{});
    EXPECT_EQ(tables.mealcount, 40);
}

// The game reads the written files: record 0's exercise keys end in 0, tip 1's keys in 1, and the
// meal plans fall on their decades. What it reads keeps every rule.
TEST_F(DatagenRulesTest, TheWrittenTablesReadAsTheGameReadsThem)
{
    datagen_ttables tables = realtables();
    KqTempDir staged;
    // Each product is rendered to bytes and stored under its own path, so that the loader finds it
    // by that path once the root is set to the staged folder.
    for (const datagen_tproduct& product : datagen_tables_products(tables)) {
        datagen_fieldfile file;
        product.fill(file);
        std::string bytes, error;
        ASSERT_TRUE(file.render(bytes, error)) << error;
        staged.write(product.path, bytes);
    }
    DVDHostSetRoot(staged.path().c_str());
    kq_tfield* exercises = datagen_field_load(DATAGEN_EXERCISES_CFG);
    kq_tfield* tips = datagen_field_load(DATAGEN_TIPS_CFG);
    kq_tfield* meals = datagen_field_load(DATAGEN_MEAL_CFG);
    ASSERT_TRUE(exercises && tips && meals);
    EXPECT_STREQ(kq_field_getnamedkeyvalue(exercises, "FileName0"), tables.exercises[0].filename.c_str());
    // Key 0 holds Number 1: exercise keys count from 0, Numbers from 1.
    EXPECT_EQ(kq_field_getnamedkeyint(exercises, "Number0", 0), 1);
    EXPECT_STREQ(kq_field_getnamedkeyvalue(tips, "LabelTip1"), tables.coachtips[0].label.c_str());
    // An index of -1 stands for a key that does not exist, so no tip was written at 0.
    EXPECT_EQ(kq_field_getkeyindex(tips, "LabelTip0"), -1);
    // Meal keys count days from 1: day 11 is index 10 and 10 / 10 gives type 1, while day 31 is
    // index 30 and gives type 3.
    EXPECT_EQ(kq_field_getnamedkeyint(meals, "TypeMeal11", 0), 1);
    EXPECT_EQ(kq_field_getnamedkeyint(meals, "TypeMeal31", 0), 3);
    for (kq_tfield* field : {exercises, tips, meals}) kq_field_free(field);

    datagen_ttables read;
    std::string error;
    // The second half rebuilds whole tables from the same files, where the lines above only
    // sampled single keys.
    ASSERT_TRUE(datagen_tables_readfields(datagen_field_load, read, error)) << error;
    std::vector<std::string> errors;
    datagen_tables_check(read, false, errors);
    EXPECT_EQ(errors, std::vector<std::string>{});
    EXPECT_EQ(read.exercises.size(), tables.exercises.size());
    // The last meal of the last day would differ if days or families had been cut off or shifted
    // on the way.
    EXPECT_EQ(read.meals[39].families[2], tables.meals[39].families[2]);
    // The limit has been written out and parsed again, so it is compared within a few float steps
    // and not bit for bit.
    EXPECT_FLOAT_EQ(read.exercises.back().movelimit, tables.exercises.back().movelimit);
}

} // namespace
