// The motion recipes: a base posture from the pose library and the parts an exercise's recipe
// names (arm, leg and trunk movements by the exercise's own words), evaluated at a phase of the
// loop; the clips every animation file holds (cycles, tutorials, transitions, stretches, pauses,
// idles and acting) and the keys sampled from them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tools/datagen/body/datagen_pose.h"

struct datagen_texercise;

// Authoring frames (25 a second) per file frame: the game plays 1638 x factor / 4 speed units.
constexpr int DATAGEN_FRAMESTEP = 4;

// A pose at a fraction of a motion (0 to 1; for a loop 1 is 0 again).
using datagen_tmove = std::function<datagen_tpose(const datagen_trig& rig, float phase)>;

struct datagen_tclip {
    std::string name;     // the file's name after "Female_" or "Male_"
    int length = 0;       // authoring frames
    bool loop = false;    // a cycle: its last key is its first
    datagen_tmove pose;
};

// The move of an exercise's recipe (its posture, then its words: "stand ELE LAT BrasFlechi",
// "hold lying Fessier LEFT"); a RIGHT recipe is the mirror of its LEFT twin. False with the reason
// for a word no part knows.
bool datagen_recipe_move(const std::vector<std::string>& recipe, datagen_tmove& move, std::string& error);

// Every clip of a set: per exercise "<b>_CYCLE" (strength, cardio) or "<b>", "<b>_DIDAC" (the
// coach's set, for tutorials), "<b>_IN" and "<b>_OUT" (transitions), then the set's fixed clips.
bool datagen_recipe_clips(const std::vector<datagen_texercise>& exercises, datagen_tsex sex, std::vector<datagen_tclip>& clips,
                          std::string& error);
// The clips' names alone, which need no recipe.
std::vector<std::string> datagen_recipe_names(const std::vector<datagen_texercise>& exercises, datagen_tsex sex);
// The trainees' standing breathing loop, their models' animation 0.
datagen_tclip datagen_recipe_standwait();
constexpr char DATAGEN_STANDWAIT[] = "stand_wait";

// The clip's keys, one a file frame: the nearest whole count of file frames over its length, at
// least one, with the end's key after them; a loop's last key is its first.
std::vector<datagen_tframe> datagen_recipe_sample(const datagen_tclip& clip, const datagen_trig& rig);
