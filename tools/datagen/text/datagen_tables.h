// The game's tables and configuration files: read from the hand-written sources of data/content,
// written as the engine's field files, read back from field files as the game reads them, and
// checked against the rules the game's code needs of its data.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/files/kq_field.h"
#include "tools/datagen/motion/datagen_motion.h"

// Enumeration values the game gives these numbers.
constexpr int DATAGEN_TYPE_STRENGTH = 0;
constexpr int DATAGEN_TYPE_CARDIO = 1;
constexpr int DATAGEN_TYPE_STRETCH = 3;
constexpr int DATAGEN_GROUPS = 7;            // strength muscle groups 0..6
constexpr int DATAGEN_GROUP_NONE = 8;        // the cardio "group"
constexpr int DATAGEN_TIPSTATES = 14;
constexpr int DATAGEN_MEALDAYS = 40;
constexpr int DATAGEN_MEALSPERDAY = 3;       // breakfast, lunch, dinner
constexpr int DATAGEN_MEALMAXDISHES = 6;
constexpr int DATAGEN_MEALMAXFAMILIES = 6;
constexpr int DATAGEN_FOODFAMILIES = 23;

struct datagen_texercise {
    std::string filename;
    int musclegroup = 0;
    int number = 0;
    int type = 0;
    int transitions = 0;
    int tutorial = 0;
    int warmup = 0;
    int moving = 0;
    int desc = 0;
    int div = 0;
    int temps = 0;
    float movelimit = 0.0f;
    std::string to;
    // Authoring only, not written to the table: the cycle in authoring frames, the motion class
    // whose limit the exercise takes, and the motion recipe the animation stage reads.
    int cycle = 0;
    std::string motionclass;
    std::vector<std::string> recipe;
};

struct datagen_tmusic {
    std::string music;  // sound-bank name
    std::string name;   // shown
    int tempo = 0;      // beats per minute
};

struct datagen_tcoachtip {
    std::string label;
    int state = 0;
    int cardio = 0;
    std::string text;  // English, for the language tables
};

struct datagen_texercisetip {
    std::string label;
    int exercise = 0;  // the exercise's "Number"
    std::string text;
};

struct datagen_tmealday {
    int type = 0;  // 0 hypo, 1 balanced, 2 balanced light, 3 protein
    std::array<int, DATAGEN_MEALSPERDAY> dishes{};
    std::array<std::vector<int>, DATAGEN_MEALSPERDAY> families;  // food families, without the -1
};

// The food family of dish `dish` (from 0) of a meal: the meal's families in turn, from the first
// again once each has a dish; -1 for a meal without families.
int datagen_meal_dishfamily(const datagen_tmealday& day, int meal, int dish);
// Whether a food family is a main protein (eggs, fish, pork, meat, poultry): a meal serves one.
bool datagen_meal_isprotein(int family);

// A configuration file's keys in file order.
struct datagen_tconfig {
    std::string path;  // pack member name
    std::vector<std::pair<std::string, std::string>> keys;
};

struct datagen_ttables {
    std::vector<datagen_texercise> exercises;
    std::vector<datagen_tmusic> musics;
    std::vector<datagen_tcoachtip> coachtips;
    std::vector<datagen_texercisetip> exercisetips;
    int mealcount = 0;
    std::vector<datagen_tmealday> meals;
    std::vector<datagen_tconfig> minigames;
    std::vector<datagen_tconfig> entities;
    datagen_tmotion motion;
};

// Pack member names of the table files.
extern const char* const DATAGEN_EXERCISES_CFG;
extern const char* const DATAGEN_MUSIC_CFG;
extern const char* const DATAGEN_TIPS_CFG;
extern const char* const DATAGEN_TIPSEXERCISES_CFG;
extern const char* const DATAGEN_MEAL_CFG;
extern const char* const DATAGEN_NUTRITION_CFG;
extern const char* const DATAGEN_MOVIES_CFG;

// The mini-game configurations and entity files the game opens, by pack member name.
extern const std::vector<std::string> DATAGEN_MINIGAME_FILES;
extern const std::vector<std::string> DATAGEN_ENTITY_FILES;

// Reads every source of a data/content folder; false with "<file>:<line>: <reason>".
bool datagen_tables_readcontent(const std::string& folder, datagen_ttables& tables, std::string& error);

// Every table and configuration file of the tables stage: its pack member name and what fills it.
// The fillers refer to the tables, which must outlive them.
class datagen_fieldfile;
struct datagen_tproduct {
    std::string path;
    std::function<void(datagen_fieldfile&)> fill;
};
std::vector<datagen_tproduct> datagen_tables_products(const datagen_ttables& tables);

// Fills the tables from the field files the game reads; `open` gives the tree of a member name (null
// when missing) and is freed here. Authoring-only fields stay empty.
using datagen_tfieldopen = kq_tfield* (*)(const char* name);
bool datagen_tables_readfields(datagen_tfieldopen open, datagen_ttables& tables, std::string& error);

// The rules the game's code needs of its tables; each broken rule adds one message. The pause tips
// and the motion limits are checked only when `authored` (they live in no table file).
void datagen_tables_check(const datagen_ttables& tables, bool authored, std::vector<std::string>& errors);

// The value of a configuration key (names compared without case as the game does), or null.
const std::string* datagen_config_find(const datagen_tconfig& config, const std::string& key);

struct datagen_tcontext;
// The tables stage: reads data/content, checks it, writes every table and configuration file and
// registers each mini game's directory for its per-directory lists.
bool datagen_tables_run(datagen_tcontext& context);
