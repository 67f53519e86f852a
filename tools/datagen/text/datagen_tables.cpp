/*
 * Reads the hand-written content sources into one set of tables, describes how those tables become
 * engine field files, and fills the same tables again from field files. On the way in, each source
 * is split into lines of words, its columns are converted and a shared reader keeps the first
 * error, which ends the whole run. The sources depend on each other: exercises take their limit
 * from the motion data, and tips look up exercises by name. On the way out, each product pairs a
 * path with a function that adds keys in a fixed order. The writers and their from... counterparts
 * share key names and first index, so a change to one needs the same change in the other.
 */
#include "tools/datagen/text/datagen_tables.h"

#include <cmath>
#include <map>

#include "engine/core/kq_str.h"
#include "tools/datagen/gfx/datagen_movie.h"
#include "tools/datagen/text/datagen_content.h"
#include "tools/datagen/text/datagen_field.h"
#include "tools/kq_hostfile.h"

const char* const DATAGEN_EXERCISES_CFG = "config/Exercises/Exercises.cfg";
const char* const DATAGEN_MUSIC_CFG = "config/Music/Music.cfg";
const char* const DATAGEN_TIPS_CFG = "config/Tips/Tips.cfg";
const char* const DATAGEN_TIPSEXERCISES_CFG = "config/Tips/TipsExercices.cfg";
const char* const DATAGEN_MEAL_CFG = "config/Meal/Meal.cfg";
const char* const DATAGEN_NUTRITION_CFG = "config/Meal/Nutrition.cfg";
const char* const DATAGEN_MOVIES_CFG = "config/Movies.cfg";

// The read-back opens exactly these names and fails on the first it can't open. The written files
// take their paths from the block names in minigames.txt instead, so a file added in one place
// must be added in the other.
const std::vector<std::string> DATAGEN_MINIGAME_FILES = {
    "config/Menu/Menu.cfg",          "config/Encyclopedia/Encyclopedia.cfg", "config/Workout/Contemporary.cfg",
    "config/Workout/Beach.cfg",      "config/Workout/Golf.cfg",               "config/Workout/Ship.cfg",
};

// Matched in the same way by the first column of entities.txt, which gives the paths of the
// written entity files.
const std::vector<std::string> DATAGEN_ENTITY_FILES = {
    "config/Menu/Coach.cfg",
    "config/Menu/TraineeEuropeanMan.cfg",
    "config/Menu/TraineeAsianMan.cfg",
    "config/Menu/TraineeAfricanMan.cfg",
    "config/Menu/TraineeEuropeanWoman.cfg",
    "config/Menu/TraineeAsianWoman.cfg",
    "config/Menu/TraineeAfricanWoman.cfg",
    "config/Encyclopedia/Coach.cfg",
    "config/Encyclopedia/HaltereLeft.cfg",
    "config/Encyclopedia/HaltereRight.cfg",
    "config/Workout/Coach.cfg",
    "config/Workout/Coach_Mirror.cfg",
    "config/Workout/HaltereLeft.cfg",
    "config/Workout/HaltereRight.cfg",
    "config/Workout/HaltereLeft_Mirror.cfg",
    "config/Workout/HaltereRight_Mirror.cfg",
    "config/Workout/TraineeEuropeanMan.cfg",
    "config/Workout/TraineeAfricanMan.cfg",
    "config/Workout/TraineeAsianMan.cfg",
    "config/Workout/TraineeEuropeanWoman.cfg",
    "config/Workout/TraineeAfricanWoman.cfg",
    "config/Workout/TraineeAsianWoman.cfg",
    "config/Workout/TraineeEuropeanMan_Mirror.cfg",
    "config/Workout/TraineeAfricanMan_Mirror.cfg",
    "config/Workout/TraineeAsianMan_Mirror.cfg",
    "config/Workout/TraineeEuropeanWoman_Mirror.cfg",
    "config/Workout/TraineeAfricanWoman_Mirror.cfg",
    "config/Workout/TraineeAsianWoman_Mirror.cfg",
};

namespace {

// The meal types by their short names in meals.txt, in the game's numbering.
const char* const DATAGEN_MEALTYPES[] = {"H", "B", "BL", "P"};

// One source file being read: its name for messages, the first error kept.
struct reader {
    std::string file;
    // Empty as long as nothing has failed.
    std::string error;

    bool fail(int line, const std::string& reason)
    {
        if (error.empty()) error = file + ":" + std::to_string(line) + ": " + reason;
        return false;
    }

    // Converts one column, recording an error when the word is no integer. The word must exist:
    // callers compare the line's word count with the expected columns before they come here.
    bool integer(const datagen_tcontentline& line, size_t word, int& value)
    {
        return datagen_content_toint(line.words[word], value) || fail(line.number, "\"" + line.words[word] + "\" is not an integer");
    }
};

bool load(const std::string& folder, const char* name, reader& in, std::vector<datagen_tcontentline>& lines)
{
    // Set before the first thing that can fail, so that messages name this source and not the one
    // read before it.
    in.file = name;
    std::string text, error;
    if (!kq_hostfile_read(folder + "/" + name, text)) return in.fail(0, "cannot read");
    if (!datagen_content_parse(text, lines, error)) return in.fail(0, error);
    return true;
}

// Cycle seconds = authoring frames / 25; two beats a second at 120 bpm plays one cycle at about its
// natural speed. The division count follows the beats.
int beatsofcycle(int cycle)
{
    // A cycle of 50 frames lasts 2 seconds and gives 4 beats; 32 frames give 2.56, rounded to 3.
    // Cycles of 6 frames or fewer round down to 0 beats.
    return static_cast<int>(std::lround(2.0 * cycle / 25.0));
}

// FileName Group Type Transitions Tutorial Warmup Moving Desc Class To Cycle Recipe...
bool readexercises(const std::string& folder, datagen_ttables& tables, reader& in)
{
    std::vector<datagen_tcontentline> lines;
    if (!load(folder, "exercises.txt", in, lines)) return false;
    for (const datagen_tcontentline& line : lines) {
        // Eleven fixed columns, words 0 to 10, and at least one recipe word make 12. The check
        // also covers each fixed index used below.
        if (line.words.size() < 12) return in.fail(line.number, "expected 11 columns and a motion recipe");
        datagen_texercise e;
        e.filename = line.words[0];
        // The order of these pointers is the column order of the source: entry i receives word i +
        // 1, so musclegroup comes from word 1 and desc from word 7.
        int* numbers[] = {&e.musclegroup, &e.type, &e.transitions, &e.tutorial, &e.warmup, &e.moving, &e.desc};
        for (size_t i = 0; i < std::size(numbers); ++i)
            if (!in.integer(line, i + 1, *numbers[i])) return false;
        e.motionclass = line.words[8];
        e.to = line.words[9];
        if (!in.integer(line, 10, e.cycle)) return false;
        // The recipe has no fixed length: it takes all words from the twelfth to the end of the
        // line.
        e.recipe.assign(line.words.begin() + 11, line.words.end());
        // Needs the motion data already loaded, since a class without a limit there rejects the
        // exercise.
        auto limit = tables.motion.limits.find(e.motionclass);
        if (limit == tables.motion.limits.end()) return in.fail(line.number, "no motion limit for class " + e.motionclass);
        e.movelimit = limit->second;
        // Numbers start at 1 in source order, which leaves 0 free to mean "no such exercise" in
        // numberoffile. Moving a line in exercises.txt therefore renumbers exercises and changes
        // the tip labels built from the numbers.
        e.number = static_cast<int>(tables.exercises.size()) + 1;
        // Both fields get the same beat count, so one cycle spans as many divisions as beats.
        e.temps = e.div = beatsofcycle(e.cycle);
        tables.exercises.push_back(std::move(e));
    }
    return true;
}

// music <bank name> "<shown name>" <tempo>; the file's other lines are the audio stage's patterns,
// which that stage reads and checks.
bool readmusic(const std::string& folder, datagen_ttables& tables, reader& in)
{
    std::vector<datagen_tcontentline> lines;
    if (!load(folder, "music.txt", in, lines)) return false;
    for (const datagen_tcontentline& line : lines) {
        // Lines of other kinds are skipped without an error, so a misspelt "music" drops the tune
        // silently here.
        if (line.words[0] != "music") continue;
        if (line.words.size() != 4) return in.fail(line.number, "expected music <bank> <name> <tempo>");
        datagen_tmusic music{line.words[1], line.words[2], 0};
        if (!in.integer(line, 3, music.tempo)) return false;
        tables.musics.push_back(std::move(music));
    }
    return true;
}

// Gives the Number of the first exercise with exactly this file name, case included, or 0 when
// there is none.
int numberoffile(const datagen_ttables& tables, const std::string& filename)
{
    for (const datagen_texercise& e : tables.exercises)
        if (e.filename == filename) return e.number;
    return 0;
}

// Fills up with zeros on the left: 7 in width 3 becomes "007", while 1234 in width 3 stays "1234".
// Comparing the sizes first keeps the unsigned subtraction from wrapping around for such long
// numbers.
std::string padded(int value, int width)
{
    std::string text = std::to_string(value);
    return std::string(text.size() < static_cast<size_t>(width) ? width - text.size() : 0, '0') + text;
}

// coach <state> <cardio> "<text>" | exercise <FileName> "<text>"
// Coach tips are "TIPCOACH" and their position from 1; exercise tips "TIPEXO" + Number + "_" + k.
bool readtips(const std::string& folder, datagen_ttables& tables, reader& in)
{
    std::vector<datagen_tcontentline> lines;
    if (!load(folder, "tips.txt", in, lines)) return false;
    // Tips counted so far for each exercise Number, so the tips of one exercise needn't stand
    // together in the source.
    std::map<int, int> perexercise;
    for (const datagen_tcontentline& line : lines) {
        const std::string& kind = line.words[0];
        if (kind == "coach" && line.words.size() == 4) {
            // The size is taken before the tip is added, hence the + 1: the first coach tip
            // becomes "TIPCOACH001".
            datagen_tcoachtip tip{"TIPCOACH" + padded(static_cast<int>(tables.coachtips.size()) + 1, 3), 0, 0, line.words[3]};
            if (!in.integer(line, 1, tip.state) || !in.integer(line, 2, tip.cardio)) return false;
            tables.coachtips.push_back(std::move(tip));
        } else if (kind == "exercise" && line.words.size() == 3) {
            // Looks among the exercises already read, so exercises.txt has to be loaded before the
            // tips.
            int number = numberoffile(tables, line.words[1]);
            if (number == 0) return in.fail(line.number, "no exercise " + line.words[1]);
            // A new map entry starts at 0 and is raised before use, so the second tip of exercise
            // 12 gets "TIPEXO12_2".
            std::string label = "TIPEXO" + std::to_string(number) + "_" + std::to_string(++perexercise[number]);
            tables.exercisetips.push_back({label, number, line.words[2]});
        } else {
            return in.fail(line.number, "expected coach <state> <cardio> <text> or exercise <file> <text>");
        }
    }
    return true;
}

// Splits one comma-separated word into family numbers, replacing what the vector held. On failure
// the numbers before the bad item stay in it, but the caller gives up the whole read.
bool readfamilies(const datagen_tcontentline& line, size_t word, std::vector<int>& families, reader& in)
{
    families.clear();
    const std::string& list = line.words[word];
    // For "13,4" the items start at 0 and 3, and the next start, 5, lies past the size and ends
    // the loop. The <= lets a start equal to the size through, so the empty item after a closing
    // comma still reaches the converter instead of being dropped.
    for (size_t at = 0; at <= list.size();) {
        size_t end = std::min(list.find(',', at), list.size());
        int family = 0;
        if (!datagen_content_toint(list.substr(at, end - at), family)) return in.fail(line.number, "bad food family list " + list);
        families.push_back(family);
        at = end + 1;
    }
    return true;
}

// day <d> <H|B|BL|P> <breakfast dishes> <lunch dishes> <dinner dishes> <families> <families> <families>
bool readmeals(const std::string& folder, datagen_ttables& tables, reader& in)
{
    std::vector<datagen_tcontentline> lines;
    if (!load(folder, "meals.txt", in, lines)) return false;
    for (const datagen_tcontentline& line : lines) {
        if (line.words.size() != 9 || line.words[0] != "day") return in.fail(line.number, "expected day and 8 columns");
        int day = 0;
        if (!in.integer(line, 1, day)) return false;
        // The day isn't stored: a meal's position in the vector stands for it, and the writers
        // derive the key numbers from that position. A gap or a repeated day would shift all later
        // days, so it is refused.
        if (day != static_cast<int>(tables.meals.size()) + 1) return in.fail(line.number, "days must follow each other from 1");
        datagen_tmealday meal;
        // Marks a type not yet found, since 0 is a valid type.
        meal.type = -1;
        // The index of the matching short name is the type number, so "BL" gives 2. Reordering the
        // names would change the written values.
        for (int t = 0; t < static_cast<int>(std::size(DATAGEN_MEALTYPES)); ++t)
            if (line.words[2] == DATAGEN_MEALTYPES[t]) meal.type = t;
        if (meal.type < 0) return in.fail(line.number, "meal type must be H, B, BL or P");
        for (int m = 0; m < DATAGEN_MEALSPERDAY; ++m) {
            // Dishes are in words 3 to 5 and families in words 6 to 8, both by meal: lunch, m = 1,
            // reads words 4 and 7.
            if (!in.integer(line, 3 + m, meal.dishes[m]) || !readfamilies(line, 6 + m, meal.families[m], in)) return false;
        }
        tables.meals.push_back(std::move(meal));
    }
    // Kept apart from the vector's size because the read-back can hold a count larger than the
    // number of days it loads.
    tables.mealcount = static_cast<int>(tables.meals.size());
    return true;
}

// [file] blocks of "<Key> <value>" lines.
bool readminigames(const std::string& folder, datagen_ttables& tables, reader& in)
{
    // Sets the file name and reads the text itself, as load does, because this source is parsed
    // into blocks rather than plain lines.
    in.file = "minigames.txt";
    std::string text, error;
    std::vector<datagen_tcontentblock> blocks;
    if (!kq_hostfile_read(folder + "/minigames.txt", text)) return in.fail(0, "cannot read");
    if (!datagen_content_parseblocks(text, blocks, error)) return in.fail(0, error);
    for (const datagen_tcontentblock& block : blocks) {
        // The block's name becomes the path of the written file. Values stay text, and keys keep
        // the order of the source.
        datagen_tconfig config{block.name, {}};
        for (const datagen_tcontentline& line : block.lines) {
            if (line.words.size() != 2) return in.fail(line.number, "expected <Key> <value>");
            config.keys.emplace_back(line.words[0], line.words[1]);
        }
        tables.minigames.push_back(std::move(config));
    }
    return true;
}

// <file> <Name> <Model> <Collisions>
bool readentities(const std::string& folder, datagen_ttables& tables, reader& in)
{
    std::vector<datagen_tcontentline> lines;
    if (!load(folder, "entities.txt", in, lines)) return false;
    for (const datagen_tcontentline& line : lines) {
        if (line.words.size() != 4) return in.fail(line.number, "expected <file> <Name> <Model> <Collisions>");
        // Converted just to reject a value that is no integer; the entry below stores the original
        // word.
        int collisions = 0;
        if (!in.integer(line, 3, collisions)) return false;
        // An entity is kept as an ordinary configuration with three keys, so writeconfig serves it
        // as well as the mini-games.
        tables.entities.push_back({line.words[0], {{"Name", line.words[1]}, {"Model", line.words[2]}, {"Collisions", line.words[3]}}});
    }
    return true;
}

// Keys are numbered from 0 here, so the exercise with Number 1 is written under "FileName0" and
// "Number0".
void writeexercises(const datagen_ttables& t, datagen_fieldfile& f)
{
    f.add("ExerciseCount", static_cast<int>(t.exercises.size()));
    for (size_t i = 0; i < t.exercises.size(); ++i) {
        const datagen_texercise& e = t.exercises[i];
        const std::string n = std::to_string(i);
        f.add("FileName" + n, e.filename);
        f.add("MuscleGroup" + n, e.musclegroup);
        f.add("Number" + n, e.number);
        f.add("Type" + n, e.type);
        f.add("Transitions" + n, e.transitions);
        f.add("Tutorial" + n, e.tutorial);
        f.add("Warmup" + n, e.warmup);
        f.add("Moving" + n, e.moving);
        f.add("Desc" + n, e.desc);
        f.add("Div" + n, e.div);
        f.add("Temps" + n, e.temps);
        f.add("WiimoteMoveLimit" + n, e.movelimit);
        f.add("To" + n, e.to);
    }
}

void writemusic(const datagen_ttables& t, datagen_fieldfile& f)
{
    f.add("MusicCount", static_cast<int>(t.musics.size()));
    for (size_t i = 0; i < t.musics.size(); ++i) {
        const std::string n = std::to_string(i);
        f.add("Music" + n, t.musics[i].music);
        f.add("Name" + n, t.musics[i].name);
        f.add("Tempo" + n, t.musics[i].tempo);
    }
}

// Tip keys count from 1, unlike exercises and music, and fromcoachtips reads them with the same
// start. The tip's text isn't written, just the label that stands for it.
void writecoachtips(const datagen_ttables& t, datagen_fieldfile& f)
{
    f.add("TipCount", static_cast<int>(t.coachtips.size()));
    for (size_t i = 0; i < t.coachtips.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        f.add("LabelTip" + n, t.coachtips[i].label);
        f.add("StateTip" + n, t.coachtips[i].state);
        f.add("CardioTip" + n, t.coachtips[i].cardio);
    }
}

// Uses the same "LabelTip" keys as the coach tips, which works because the two lists go to
// separate files.
void writeexercisetips(const datagen_ttables& t, datagen_fieldfile& f)
{
    f.add("TipExerciseCount", static_cast<int>(t.exercisetips.size()));
    for (size_t i = 0; i < t.exercisetips.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        f.add("LabelTip" + n, t.exercisetips[i].label);
        f.add("ExerciseTip" + n, t.exercisetips[i].exercise);
    }
}

const char* const DATAGEN_MEALKEYS[DATAGEN_MEALSPERDAY] = {"BreakfastMeal", "LunchMeal", "DinnerMeal"};
const char* const DATAGEN_NUTRITIONKEYS[DATAGEN_MEALSPERDAY] = {"BreakfastNutrition", "LunchNutrition", "DinnerNutrition"};

void writemeals(const datagen_ttables& t, datagen_fieldfile& f)
{
    // Taken from the stored count, while the loop below follows the days held. After reading the
    // sources the two are equal.
    f.add("MealCount", t.mealcount);
    for (size_t d = 0; d < t.meals.size(); ++d) {
        const std::string n = std::to_string(d + 1);
        f.add("TypeMeal" + n, t.meals[d].type);
        for (int m = 0; m < DATAGEN_MEALSPERDAY; ++m) f.add(DATAGEN_MEALKEYS[m] + n, t.meals[d].dishes[m]);
    }
}

// Each list ends with -1, which stops the game's read before its sixth value when shorter.
void writenutrition(const datagen_ttables& t, datagen_fieldfile& f)
{
    for (size_t d = 0; d < t.meals.size(); ++d) {
        for (int m = 0; m < DATAGEN_MEALSPERDAY; ++m) {
            // A copy, so that the closing -1 goes into the file and the table's own list stays
            // without it. Families 3 and 13 are written as 3, 13, -1.
            std::vector<int> families = t.meals[d].families[m];
            families.push_back(-1);
            f.add(DATAGEN_NUTRITIONKEYS[m] + std::to_string(d + 1), families);
        }
    }
}

// The start-up movie, streamed from the disc (memory flag 0): only the keys' order counts.
void writemovies(datagen_fieldfile& f)
{
    f.add("MOVIE_COUNT", 1);
    f.add("Movie1", DATAGEN_MOVIE);
    f.add("Memory1", 0);
}

void writeconfig(const datagen_tconfig& config, datagen_fieldfile& f)
{
    for (const auto& [key, value] : config.keys) f.add(key, value);
}

// The field's value of a key as text ("" when missing), or as an integer or float (0 when missing).
std::string text(kq_tfield* field, const std::string& key)
{
    // A missing key can give null, which a std::string must not be built from.
    const char* value = kq_field_getnamedkeyvalue(field, key.c_str());
    return value ? value : "";
}

int integer(kq_tfield* field, const std::string& key)
{
    // The last argument picks the value within the key's list, here the first one; fromnutrition
    // passes other positions.
    return kq_field_getnamedkeyint(field, key.c_str(), 0);
}

void fromexercises(kq_tfield* f, datagen_ttables& t)
{
    // A missing count reads as 0 and leaves the list empty without an error.
    for (int i = 0; i < integer(f, "ExerciseCount"); ++i) {
        const std::string n = std::to_string(i);
        datagen_texercise e;
        e.filename = text(f, "FileName" + n);
        e.musclegroup = integer(f, "MuscleGroup" + n);
        e.number = integer(f, "Number" + n);
        e.type = integer(f, "Type" + n);
        e.transitions = integer(f, "Transitions" + n);
        e.tutorial = integer(f, "Tutorial" + n);
        e.warmup = integer(f, "Warmup" + n);
        e.moving = integer(f, "Moving" + n);
        e.desc = integer(f, "Desc" + n);
        e.div = integer(f, "Div" + n);
        e.temps = integer(f, "Temps" + n);
        e.movelimit = kq_field_getnamedkeyfloat(f, ("WiimoteMoveLimit" + n).c_str(), 0);
        e.to = text(f, "To" + n);
        t.exercises.push_back(std::move(e));
    }
}

void frommusic(kq_tfield* f, datagen_ttables& t)
{
    for (int i = 0; i < integer(f, "MusicCount"); ++i) {
        const std::string n = std::to_string(i);
        t.musics.push_back({text(f, "Music" + n), text(f, "Name" + n), integer(f, "Tempo" + n)});
    }
}

void fromcoachtips(kq_tfield* f, datagen_ttables& t)
{
    for (int i = 1; i <= integer(f, "TipCount"); ++i) {
        const std::string n = std::to_string(i);
        // The field file holds no tip text, so it stays empty here.
        t.coachtips.push_back({text(f, "LabelTip" + n), integer(f, "StateTip" + n), integer(f, "CardioTip" + n), ""});
    }
}

void fromexercisetips(kq_tfield* f, datagen_ttables& t)
{
    for (int i = 1; i <= integer(f, "TipExerciseCount"); ++i) {
        const std::string n = std::to_string(i);
        t.exercisetips.push_back({text(f, "LabelTip" + n), integer(f, "ExerciseTip" + n), ""});
    }
}

void frommeals(kq_tfield* f, datagen_ttables& t)
{
    t.mealcount = integer(f, "MealCount");
    // Loads at most DATAGEN_MEALDAYS days but keeps the count as read: a MealCount of 45 leaves
    // mealcount at 45 with 40 days in the vector.
    for (int d = 1; d <= std::min(t.mealcount, DATAGEN_MEALDAYS); ++d) {
        const std::string n = std::to_string(d);
        datagen_tmealday meal;
        meal.type = integer(f, "TypeMeal" + n);
        for (int m = 0; m < DATAGEN_MEALSPERDAY; ++m) meal.dishes[m] = integer(f, DATAGEN_MEALKEYS[m] + n);
        t.meals.push_back(std::move(meal));
    }
}

// The game reads sub-fields 0 to 5 and stops at the first -1.
void fromnutrition(kq_tfield* f, datagen_ttables& t)
{
    // Adds to the days already present, so it has to run after frommeals; with no days loaded it
    // reads nothing.
    for (size_t d = 0; d < t.meals.size(); ++d) {
        for (int m = 0; m < DATAGEN_MEALSPERDAY; ++m) {
            const std::string key = DATAGEN_NUTRITIONKEYS[m] + std::to_string(d + 1);
            for (int i = 0; i < DATAGEN_MEALMAXFAMILIES; ++i) {
                int family = kq_field_getnamedkeyint(f, key.c_str(), i);
                // The end mark isn't stored, which gives the same form as readfamilies. A list
                // with six families ends by the loop's bound, before its -1 is reached.
                if (family == -1) break;
                t.meals[d].families[m].push_back(family);
            }
        }
    }
}

void fromconfig(kq_tfield* f, datagen_tconfig& config)
{
    // Names and values are copied into strings, so the configuration stays valid once the field is
    // freed.
    for (int i = 0; i < kq_field_getnbkey(f); ++i)
        config.keys.emplace_back(kq_field_getindexedkeyname(f, i), kq_field_getindexedkeyvalue(f, i));
}

} // namespace

// Starts from empty tables and stops at the first failure, leaving in them what was read up to
// then. The caller should use them just when the result is true.
bool datagen_tables_readcontent(const std::string& folder, datagen_ttables& tables, std::string& error)
{
    tables = {};
    // Comes first because readexercises takes its movement limits from here. Its error text is
    // passed on as it is, without the reader.
    if (!datagen_motion_read(folder + "/motion.txt", tables.motion, error)) return false;
    reader in;
    // The chain runs from left to right and ends at the first false. Exercises must stay ahead of
    // tips, which look up their numbers.
    bool ok = readexercises(folder, tables, in) && readmusic(folder, tables, in) && readtips(folder, tables, in) &&
              readmeals(folder, tables, in) && readminigames(folder, tables, in) && readentities(folder, tables, in);
    if (!ok) error = in.error;
    return ok;
}

// Builds the list of files without writing anything; a table's keys are produced when its fill
// function is called.
std::vector<datagen_tproduct> datagen_tables_products(const datagen_ttables& tables)
{
    const datagen_ttables& t = tables;
    std::vector<datagen_tproduct> products = {
        {DATAGEN_EXERCISES_CFG, [&t](datagen_fieldfile& f) { writeexercises(t, f); }},
        {DATAGEN_MUSIC_CFG, [&t](datagen_fieldfile& f) { writemusic(t, f); }},
        {DATAGEN_TIPS_CFG, [&t](datagen_fieldfile& f) { writecoachtips(t, f); }},
        {DATAGEN_TIPSEXERCISES_CFG, [&t](datagen_fieldfile& f) { writeexercisetips(t, f); }},
        {DATAGEN_MEAL_CFG, [&t](datagen_fieldfile& f) { writemeals(t, f); }},
        {DATAGEN_NUTRITION_CFG, [&t](datagen_fieldfile& f) { writenutrition(t, f); }},
        {DATAGEN_MOVIES_CFG, writemovies},
    };
    // Goes over pointers to the two lists, not copies of them. The functions below keep a
    // reference to each configuration, which would dangle if the loop worked on temporary vectors;
    // for the same reason the lists mustn't grow or shrink before the products are filled.
    for (const std::vector<datagen_tconfig>* configs : {&t.minigames, &t.entities})
        for (const datagen_tconfig& config : *configs)
            products.push_back({config.path, [&config](datagen_fieldfile& f) { writeconfig(config, f); }});
    return products;
}

// Stops at the first file that can't be opened, with the tables filled up to that point. The movie
// file isn't read, as the tables have no place for it.
bool datagen_tables_readfields(datagen_tfieldopen open, datagen_ttables& tables, std::string& error)
{
    tables = {};
    using filler = void (*)(kq_tfield*, datagen_ttables&);
    // The order counts: the meal file creates the days that the nutrition file then completes.
    const std::pair<const char*, filler> files[] = {
        {DATAGEN_EXERCISES_CFG, fromexercises}, {DATAGEN_MUSIC_CFG, frommusic},      {DATAGEN_TIPS_CFG, fromcoachtips},
        {DATAGEN_TIPSEXERCISES_CFG, fromexercisetips}, {DATAGEN_MEAL_CFG, frommeals}, {DATAGEN_NUTRITION_CFG, fromnutrition},
    };
    for (const auto& [name, fill] : files) {
        kq_tfield* field = open(name);
        if (field == nullptr) {
            error = std::string(name) + ": missing or empty";
            return false;
        }
        fill(field, tables);
        kq_field_free(field);
    }
    // Pairs each list of names with the list of configurations it fills, so both kinds go through
    // the same steps.
    for (auto [names, configs] : {std::pair{&DATAGEN_MINIGAME_FILES, &tables.minigames}, std::pair{&DATAGEN_ENTITY_FILES, &tables.entities}}) {
        for (const std::string& name : *names) {
            kq_tfield* field = open(name.c_str());
            if (field == nullptr) {
                error = name + ": missing or empty";
                return false;
            }
            // Added with its path first, then filled in place, so the configurations follow the
            // order of the name list.
            configs->push_back({name, {}});
            fromconfig(field, configs->back());
            kq_field_free(field);
        }
    }
    return true;
}

// Returns the first match. The pointer leads into the configuration itself and holds as long as
// its keys aren't changed; null tells a missing key from one with an empty value.
const std::string* datagen_config_find(const datagen_tconfig& config, const std::string& key)
{
    for (const auto& [name, value] : config.keys)
        if (kq_str_cmpcase(name.c_str(), key.c_str()) == 0) return &value;
    return nullptr;
}

int datagen_meal_dishfamily(const datagen_tmealday& day, int meal, int dish)
{
    const std::vector<int>& families = day.families[static_cast<size_t>(meal)];
    // With families 3, 13 and 16, dish 4 takes index 4 % 3 = 1 and so family 13. The test for an
    // empty list must come first, or the remainder would divide by zero.
    return families.empty() ? -1 : families[static_cast<size_t>(dish) % families.size()];
}

bool datagen_meal_isprotein(int family)
{
    // The same numbers as in the family columns of meals.txt. They can't be shortened to a range,
    // as 14 and 18 lie between them and give false.
    static constexpr int EGGS = 13, FISH = 15, PORK = 16, MEAT = 17, POULTRY = 19;
    return family == EGGS || family == FISH || family == PORK || family == MEAT || family == POULTRY;
}
