// The memory budget: each mini game's set loaded from the pack as the game loads it, its bytes
// charged to the driver's two heaps, and the set failed when a heap would be exhausted.
//
// First heap: the entities' models (the game loads them with it as the primary heap). Second heap:
// the level, with every stored picture counted again for the world material the install makes
// of it; the sprite-set, font and bank files; every sound of the directory's bank; and, in the
// workout rooms, the animations of both sets inserted on the bodies (more than a workout holds).
// Where the game picks one of several models (the trainee of the profile), the heaviest counts.
// A charge is what the load keeps in the engine heap, block headers included.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct datagen_tvalidation;
struct datagen_ttables;
struct datagen_tconfig;

struct datagen_tbudgetheap {
    const char* name;
    uint64_t size = 0;       // what the driver gives the heap
    uint64_t highwater = 0;  // the most the set holds in it
};

struct datagen_tbudget {
    std::string minigame;
    datagen_tbudgetheap heaps[2] = {{"MEM1"}, {"MEM2"}};
};

// The heaps the driver makes: the first memory arena less the driver's reserve, and the second.
datagen_tbudget datagen_budget_new(const std::string& minigame);
// Charges bytes to a heap; an error when they pass its size.
void datagen_budget_charge(datagen_tbudget& budget, int heap, const std::string& what, uint64_t bytes, std::vector<std::string>& errors);

// What inserting every animation of both sets on the bodies keeps, measured once for all rooms.
uint64_t datagen_budget_animations(const datagen_ttables& tables, std::vector<std::string>& errors);
// One mini game's set, loaded from the mounted pack and charged; the budget's high-water marks.
datagen_tbudget datagen_budget_minigame(const datagen_tconfig& minigame, const datagen_ttables& tables, uint64_t animations,
                                        std::vector<std::string>& errors);
// A line of the report: "<mini game> <heap> high-water <bytes> of <bytes>" for each heap.
std::vector<std::string> datagen_budget_lines(const datagen_tbudget& budget);

// Every mini game of the pack; writes <out>/budget.txt.
void datagen_budget_validate(const datagen_tvalidation& validation, std::vector<std::string>& errors);
