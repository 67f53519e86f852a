// The rules the game's code needs of its tables. Each one guards a failure that the game would not
// report: an endless warm-up draw, an exception that ends the run, an empty workout block, a twin
// stretch looked up and not found, a cycle timing divided by zero.
#include <algorithm>
#include <map>
#include <set>

#include "tools/datagen/text/datagen_tables.h"

namespace {

using errorlist = std::vector<std::string>;

// The To field is compared with these strings exactly, case included, so "stand" would be refused.
// The message in checkrecords spells the list out again and must change with it.
const char* const DATAGEN_ENDPOSTURES[] = {"Stand", "Walk", "Back", "Stand_Acting"};
// Coach tips are asked for in these states, with either cardio flag.
const int DATAGEN_COACHTIPSTATES[] = {0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};

// The stretch the game appends after this one: the first "LEFT" made "RIGHT", else the first
// "RIGHT" made "LEFT"; empty when the name has neither.
std::string twinof(const std::string& name)
{
    // "LEFT" is looked for first over the whole name, so it wins even where a "RIGHT" stands
    // before it. The offsets 4 and 5 are the lengths of the two words: "NeckLEFT" becomes
    // "NeckRIGHT", and "NeckRIGHT" becomes "NeckLEFT".
    size_t left = name.find("LEFT");
    if (left != std::string::npos) return name.substr(0, left) + "RIGHT" + name.substr(left + 4);
    size_t right = name.find("RIGHT");
    if (right != std::string::npos) return name.substr(0, right) + "LEFT" + name.substr(right + 5);
    return "";
}

// Gives the first exercise whose name matches exactly, or null. The pointer leads into
// t.exercises, so it holds only while that vector is unchanged.
const datagen_texercise* byname(const datagen_ttables& t, const std::string& filename)
{
    for (const datagen_texercise& e : t.exercises)
        if (e.filename == filename) return &e;
    return nullptr;
}

// Tests each exercise on its own fields and goes on after a failure, so one bad record can add
// several errors in a single run.
void checkrecords(const datagen_ttables& t, errorlist& errors)
{
    std::set<int> numbers;
    for (size_t i = 0; i < t.exercises.size(); ++i) {
        const datagen_texercise& e = t.exercises[i];
        const std::string who = "exercise " + e.filename + ": ";
        // Numbers follow file order from 1: the exercise at index 0 must have Number 1, the one at
        // index 4 Number 5. Inserting or removing a record therefore means renumbering those after
        // it.
        if (e.number != static_cast<int>(i) + 1) errors.push_back(who + "Number " + std::to_string(e.number) + " is not its index + 1");
        if (!numbers.insert(e.number).second) errors.push_back(who + "Number " + std::to_string(e.number) + " is used twice");
        if (e.temps < 1 || e.temps > 255) errors.push_back(who + "Temps " + std::to_string(e.temps) + " is outside 1..255");
        if (e.div < 1 || e.div > 255) errors.push_back(who + "Div " + std::to_string(e.div) + " is outside 1..255");
        if (e.desc != 1 && e.desc != 2) errors.push_back(who + "Desc " + std::to_string(e.desc) + " is not 1 or 2");
        if (std::find(std::begin(DATAGEN_ENDPOSTURES), std::end(DATAGEN_ENDPOSTURES), e.to) == std::end(DATAGEN_ENDPOSTURES))
            errors.push_back(who + "To \"" + e.to + "\" is not Stand, Walk, Back or Stand_Acting");
        // This holds in one direction only: cardio must have group 8, but strength and stretch
        // exercises may have it too.
        if (e.type == DATAGEN_TYPE_CARDIO && e.musclegroup != DATAGEN_GROUP_NONE)
            errors.push_back(who + "cardio with MuscleGroup " + std::to_string(e.musclegroup) + ", not 8");
        // 7 lies between the last real group (6) and the "none" value (8) and is refused, which a
        // plain 0..8 range test would let through.
        bool group = (e.musclegroup >= 0 && e.musclegroup < DATAGEN_GROUPS) || e.musclegroup == DATAGEN_GROUP_NONE;
        if (!group) errors.push_back(who + "MuscleGroup " + std::to_string(e.musclegroup) + " is not 0..6 or 8");
    }
}

void checkcategories(const datagen_ttables& t, errorlist& errors)
{
    int warmups = 0, cardio = 0;
    // Reading a key that was never counted gives 0 through operator[], so a group without a single
    // exercise is still reported in the loops below. That is also why these maps cannot be const.
    std::map<int, int> strength, stretches;
    for (const datagen_texercise& e : t.exercises) {
        if (e.type == DATAGEN_TYPE_CARDIO) ++cardio;
        // The warm-up flag counts on cardio exercises only; set on a strength or stretch exercise
        // it does not help to reach the three.
        if (e.type == DATAGEN_TYPE_CARDIO && e.warmup) ++warmups;
        if (e.type == DATAGEN_TYPE_STRENGTH) ++strength[e.musclegroup];
        if (e.type == DATAGEN_TYPE_STRETCH) ++stretches[e.musclegroup];
    }
    if (warmups < 3) errors.push_back(std::to_string(warmups) + " cardio warm-up exercises, fewer than 3");
    if (cardio == 0) errors.push_back("encyclopedia category cardio is empty");
    // Only groups 0 to 6 need strength exercises. Those filed under group 8 are counted above but
    // not asked for here.
    for (int g = 0; g < DATAGEN_GROUPS; ++g) {
        if (strength[g] < 3)
            errors.push_back("muscle group " + std::to_string(g) + " has " + std::to_string(strength[g]) + " strength exercises, fewer than 3");
    }
    // Stretches are needed for group 8 as well as for 0 to 6, so the loop runs through 8 and skips
    // 7, which no valid exercise has.
    for (int g = 0; g <= DATAGEN_GROUP_NONE; ++g) {
        if (g != DATAGEN_GROUPS && stretches[g] == 0) errors.push_back("no stretch for muscle group " + std::to_string(g));
    }
}

// Follows each stretch to its twin by name and back again. Exercises of other types may have
// "LEFT" or "RIGHT" in their names without needing a twin.
void checktwins(const datagen_ttables& t, errorlist& errors)
{
    for (const datagen_texercise& e : t.exercises) {
        if (e.type != DATAGEN_TYPE_STRETCH) continue;
        std::string twin = twinof(e.filename);
        if (twin.empty()) continue;
        const datagen_texercise* other = byname(t, twin);
        // The way back can fail when a name holds both words: "RIGHT_LEFT" leads to "RIGHT_RIGHT",
        // which leads to "LEFT_RIGHT" and not to the start. An exercise with the twin's name but
        // another type counts as missing.
        if (other == nullptr || other->type != DATAGEN_TYPE_STRETCH)
            errors.push_back("stretch " + e.filename + ": its twin " + twin + " is missing");
        else if (twinof(twin) != e.filename)
            errors.push_back("stretch " + e.filename + ": its twin " + twin + " does not lead back to it");
    }
}

void checkmusicandtips(const datagen_ttables& t, errorlist& errors)
{
    if (t.musics.empty()) errors.push_back("no music");
    for (const datagen_tmusic& m : t.musics)
        if (m.tempo <= 0) errors.push_back("music " + m.music + ": Tempo " + std::to_string(m.tempo) + " is not above 0");
    for (int state : DATAGEN_COACHTIPSTATES) {
        // Each of the 13 states needs a tip for both flags, so 26 combinations are tested and each
        // one without a tip gets its own error.
        for (int cardio = 0; cardio <= 1; ++cardio) {
            bool found = std::any_of(t.coachtips.begin(), t.coachtips.end(),
                                     [&](const datagen_tcoachtip& tip) { return tip.state == state && tip.cardio == cardio; });
            if (!found) errors.push_back("no coach tip for state " + std::to_string(state) + " with cardio " + std::to_string(cardio));
        }
    }
    // Tips refer to an exercise by Number and not by name, so renumbering exercises without their
    // tips can leave some without any.
    for (const datagen_texercise& e : t.exercises) {
        bool found = std::any_of(t.exercisetips.begin(), t.exercisetips.end(),
                                 [&](const datagen_texercisetip& tip) { return tip.exercise == e.number; });
        if (!found) errors.push_back("exercise " + e.filename + ": no tip for Number " + std::to_string(e.number));
    }
}

// Days 1-10 hypo, 11-20 balanced, 21-30 balanced light, 31-40 protein: the meal screens show day
// d + 10 x plan. The meal screens picture a meal's food families, so a meal lists one family a
// dish, dish k's the k-th: a picture without its dish, or a dish without its picture, misleads. A
// meal serves one main protein at most, counted over the dishes as they take their families, so
// that a family taken again counts again.
void checkmeals(const datagen_ttables& t, errorlist& errors)
{
    if (t.mealcount != DATAGEN_MEALDAYS) errors.push_back("MealCount " + std::to_string(t.mealcount) + " is not 40");
    for (size_t d = 0; d < t.meals.size(); ++d) {
        const datagen_tmealday& meal = t.meals[d];
        const std::string day = "meal day " + std::to_string(d + 1) + ": ";
        // Integer division gives the plan: days 1 to 10 have d from 0 to 9 and type 0, day 11 has
        // d = 10 and type 1, day 40 has d = 39 and type 3.
        if (meal.type != static_cast<int>(d) / 10) errors.push_back(day + "type " + std::to_string(meal.type) + ", not " + std::to_string(d / 10));
        for (int m = 0; m < DATAGEN_MEALSPERDAY; ++m) {
            const std::string which = day + "meal " + std::to_string(m) + " ";
            if (meal.dishes[m] < 1 || meal.dishes[m] > DATAGEN_MEALMAXDISHES) errors.push_back(which + "has " + std::to_string(meal.dishes[m]) + " dishes, not 1..6");
            const std::vector<int>& families = meal.families[m];
            if (families.size() > static_cast<size_t>(DATAGEN_MEALMAXFAMILIES)) errors.push_back(which + "has more than 6 food families");
            if (std::any_of(families.begin(), families.end(), [](int f) { return f < 0 || f >= DATAGEN_FOODFAMILIES; }))
                errors.push_back(which + "has a food family outside 0..22");
            if (families.size() != static_cast<size_t>(meal.dishes[m]))
                errors.push_back(which + "pictures " + std::to_string(families.size()) + " food families for its " + std::to_string(meal.dishes[m]) +
                                 " dishes");
            // Collects the protein family of each dish, joined by ", ". The numbers hold no comma
            // themselves, so a comma means at least two, and the text serves the message as well.
            // One family taken by two dishes appears twice and is reported.
            std::string proteins;
            for (int k = 0; k < meal.dishes[m]; ++k)
                if (const int family = datagen_meal_dishfamily(meal, m, k); datagen_meal_isprotein(family))
                    proteins += (proteins.empty() ? "" : ", ") + std::to_string(family);
            if (proteins.find(',') != std::string::npos) errors.push_back(which + "serves more than one main protein (food families " + proteins + ")");
        }
    }
}

const datagen_tconfig* configof(const std::vector<datagen_tconfig>& configs, const std::string& path)
{
    for (const datagen_tconfig& config : configs)
        if (config.path == path) return &config;
    return nullptr;
}

// A null config, a missing key and an empty value all read as "", so callers can pass the result
// of configof on without testing it.
std::string valueof(const datagen_tconfig* config, const char* key)
{
    const std::string* value = config ? datagen_config_find(*config, key) : nullptr;
    return value ? *value : "";
}

// Compares the two sets of paths in both directions: an expected file that is absent and a present
// file that is not expected are both errors. Paths must match exactly.
void checkfiles(const std::vector<datagen_tconfig>& configs, const std::vector<std::string>& expected, const char* what, errorlist& errors)
{
    for (const std::string& path : expected)
        if (configof(configs, path) == nullptr) errors.push_back(std::string(what) + " " + path + " is missing");
    for (const datagen_tconfig& config : configs)
        if (std::find(expected.begin(), expected.end(), config.path) == expected.end())
            errors.push_back(std::string(what) + " " + config.path + " is not one the game reads");
}

void checkminigames(const datagen_ttables& t, errorlist& errors)
{
    checkfiles(t.minigames, DATAGEN_MINIGAME_FILES, "mini-game configuration", errors);
    for (const datagen_tconfig& c : t.minigames) {
        const std::string who = c.path + ": ";
        std::string level = valueof(&c, "LevelFile");
        // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole value
        // is the stem. "maps/run" gives "run", and "maps/" gives an empty stem, which is refused.
        std::string stem = level.substr(level.find_last_of("\\/:") + 1);
        if (stem.empty() || stem.find('.') != std::string::npos) errors.push_back(who + "LevelFile stem \"" + stem + "\" is empty or has a dot");
        for (const char* key : {"Fov", "Saturation", "Directory"})
            if (valueof(&c, key).empty()) errors.push_back(who + key + " is missing");
        int lit = 0;
        // Counts the channels that are present and not the text "0"; one such channel is enough.
        for (const char* key : {"AmbiantRed", "AmbiantGreen", "AmbiantBlue"}) lit += valueof(&c, key) != "" && valueof(&c, key) != "0";
        if (lit == 0) errors.push_back(who + "AmbiantRed, AmbiantGreen and AmbiantBlue are all 0");
    }
}

// Each pair shares animation sets by cloning and must hold two models: different names.
void checkentities(const datagen_ttables& t, errorlist& errors)
{
    checkfiles(t.entities, DATAGEN_ENTITY_FILES, "entity file", errors);
    for (const datagen_tconfig& c : t.entities) {
        std::string model = valueof(&c, "Model");
        // The length test must come first: on a shorter value size() - 4 would wrap round and
        // compare would throw. A missing Model reads as "" and is reported here too.
        if (model.size() < 4 || model.compare(model.size() - 4, 4, ".mdl") != 0) errors.push_back(c.path + ": Model \"" + model + "\" does not end in .mdl");
    }
    std::vector<std::vector<std::string>> distinct = {{"config/Workout/Coach.cfg", "config/Workout/Coach_Mirror.cfg"},
                                                      {"config/Menu/TraineeEuropeanWoman.cfg", "config/Menu/TraineeAsianWoman.cfg", "config/Menu/TraineeAfricanWoman.cfg"},
                                                      {"config/Menu/TraineeEuropeanMan.cfg", "config/Menu/TraineeAsianMan.cfg", "config/Menu/TraineeAfricanMan.cfg"}};
    // Adds six pairs, each a workout trainee and its mirror, such as TraineeEuropeanMan.cfg and
    // TraineeEuropeanMan_Mirror.cfg.
    for (const char* sex : {"Man", "Woman"})
        for (const char* skin : {"European", "African", "Asian"}) {
            std::string base = std::string("config/Workout/Trainee") + skin + sex;
            distinct.push_back({base + ".cfg", base + "_Mirror.cfg"});
        }
    for (const std::vector<std::string>& group : distinct) {
        // Equal names fall together in the set, so it ends up smaller than the group. Names are
        // compared within a group only; two groups may use the same one.
        std::set<std::string> names;
        for (const std::string& path : group) names.insert(valueof(configof(t.entities, path), "Name"));
        if (names.size() != group.size()) errors.push_back("entities " + group.front() + " and its twins share a Name");
    }
}

void checkauthored(const datagen_ttables& t, errorlist& errors)
{
    // With an amplitude of 8 a limit may be at most 2, that value included. An amplitude of 0 or
    // less makes every limit fail.
    for (const auto& [motionclass, limit] : t.motion.limits)
        if (limit <= 0.0f || limit > t.motion.amplitude / 4.0f)
            errors.push_back("motion limit of " + motionclass + " is not above 0 and at most a quarter of the amplitude");
}

} // namespace

// Adds to errors without clearing it, and runs every check whatever the earlier ones found, so one
// run reports all the failures. The tables pass when nothing was added. The motion limits are
// tested only when authored is set.
void datagen_tables_check(const datagen_ttables& tables, bool authored, std::vector<std::string>& errors)
{
    checkrecords(tables, errors);
    checkcategories(tables, errors);
    checktwins(tables, errors);
    checkmusicandtips(tables, errors);
    checkmeals(tables, errors);
    checkminigames(tables, errors);
    checkentities(tables, errors);
    if (authored) checkauthored(tables, errors);
}
