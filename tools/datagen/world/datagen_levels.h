// The levels stage: "levels/<stem>_wii.wld" for each mini game, the world built from the rooms
// stage's scene and, in the level's picture section, every atlas and font sheet its directory
// lists (picture name = file stem, stored uncompressed). The level stores no light, actor or
// model: the game inserts its own. And the validator's check of a level as the game reads it.
#pragma once

#include <string>
#include <vector>

#include "tools/datagen/validate/datagen_validate.h"

struct kq_tbase;
struct datagen_tcontext;

// What a level must hold: the pictures its sprite sets and fonts ask for by name, and whether it
// is a workout room (which also needs "Shadow").
struct datagen_tlevelneeds {
    std::string member;
    std::vector<std::string> pictures;
    bool room = false;
};

// The checks of one loaded level; each failure adds a message.
void datagen_levels_check(kq_tbase* level, const datagen_tlevelneeds& needs, std::vector<std::string>& errors);
// The picture names of the level's world materials and stored pictures together, sorted without
// case as the installed level sorts them.
std::vector<std::string> datagen_levels_installedmaterials(kq_tbase* level);

bool datagen_levels_run(datagen_tcontext& context);
// Makes again, over the levels stage's files, every level that stores one of the staged pictures:
// a later stage that rewrote them keeps the levels in step.
void datagen_levels_remake(datagen_tcontext& context, const std::vector<std::string>& rewritten);
// Every level of the pack against what its directory's sprite sets and fonts ask for.
void datagen_levels_validate(const datagen_tvalidation& validation, std::vector<std::string>& errors);
