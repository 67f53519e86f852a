// The validator: one pass that mounts the pack as the game does ("Pelvora.dat" at offset 0) and
// reads every file through the engine's readers. Each stage adds its checks to the list; every
// finding goes to a sorted text report (<out>/validate.txt), and any error fails the build.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tools/datagen/pack/datagen_pack.h"
#include "tools/datagen/stage.h"

struct kq_tfilevirtual;

struct datagen_tvalidation {
    datagen_tregistry registry;
    std::filesystem::path stage;  // the staging tree the pack was made from
    std::filesystem::path data;   // the data/ sources, for rules kept there
};

struct datagen_tcheck {
    const char* stage;  // the stage whose products it checks
    void (*run)(const datagen_tvalidation& validation, std::vector<std::string>& errors);
};
const std::vector<datagen_tcheck>& datagen_validate_checks();

// Mounts the host pack as the game does, read from the disc: the pack's folder becomes the disc
// (the texture caches make the pack too large to hold in the engine's heap). Null (with the reason)
// when it is missing or does not mount. The caller deletes the pack with kq_filevirtual_delete.
kq_tfilevirtual* datagen_validate_mount(const std::filesystem::path& pack, std::string& error);

// A file's whole bytes through the engine's file layer (memory files, then packs, then the disc).
bool datagen_validate_readfile(const char* name, std::string& bytes);

// Runs every check on a mounted pack: the report's lines, sorted; errors begin with "error".
std::vector<std::string> datagen_validate_all(const datagen_tvalidation& validation);

bool datagen_validate_run(datagen_tcontext& context);
