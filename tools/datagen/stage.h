// The data build's stages. Each runs as its own process (`datagen --stage <name>`), reads its data/
// sources and the products earlier stages registered, writes its products into the staging tree
// (<out>/stage, laid out as the pack) and registers them in <out>/registry/<name>.txt:
//
//   file <member>                          a staged file packed under that member name
//   blob <symbol> <member>                 a staged file also linked into the program
//   levelbitmap <member>                   a staged picture every level stores, never packed loose
//   directory <folder>                     a mini-game directory, which gets the per-directory lists
//   list <folder> <SpriteSets|Fonts|Bitmaps|Particles> <name>   an entry of one of those lists
//   sound <folder> <name> <volume> <file>...                    an entry of the folder's sound bank
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct datagen_tcontext {
    std::filesystem::path data;       // the source data/ folder
    std::filesystem::path out;        // the build's data folder
    std::filesystem::path generated;  // where the linked blobs go
    std::vector<std::string> registry;  // what the running stage registers
    std::vector<std::string> errors;    // what failed; any error fails the stage

    std::filesystem::path stage() const { return out / "stage"; }
    void registerfile(const std::string& member) { registry.push_back("file " + member); }
};

struct datagen_tstage {
    const char* name;
    bool (*run)(datagen_tcontext& context);
};

// Every stage in build order.
const std::vector<datagen_tstage>& datagen_stage_all();
const datagen_tstage* datagen_stage_find(const std::string& name);

// Runs one stage: removes its earlier products, runs it, writes its registry, and appends its wall
// and CPU time to <out>/timing.txt. False when it failed (its errors on stderr).
bool datagen_stage_run(const datagen_tstage& stage, datagen_tcontext& context);

// The seed of a product's random choices: made from the stage's and the product's names alone, so
// that every build draws the same and a new product leaves the others' draws alone.
uint32_t datagen_stage_seed(const std::string& stage, const std::string& product);
