// The data pack "Pelvora.dat", the per-directory lists written just before it, the blobs linked
// into the program, and the hash list of every output.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tools/datagen/stage.h"

// The pack's file name, as the game mounts it.
extern const char* const DATAGEN_PACK_NAME;

// What every stage registered (the line forms are in stage.h), in build order.
struct datagen_tsound {
    std::string folder, name, volume;
    std::vector<std::string> files;
};
struct datagen_tregistry {
    std::vector<std::string> files;
    std::vector<std::string> levelbitmaps;
    std::vector<std::pair<std::string, std::string>> blobs;  // symbol, member
    std::vector<std::string> folders;
    std::vector<std::vector<std::string>> lists;  // folder, list, name
    std::vector<datagen_tsound> sounds;
};
bool datagen_registry_parse(const std::string& text, datagen_tregistry& registry, std::string& error);
// Every stage's registry up to (not including) the named stage.
bool datagen_registry_read(const std::filesystem::path& out, const char* before, datagen_tregistry& registry, std::string& error);

// The per-directory lists of every registered folder, from the registered entries.
void datagen_pack_writelists(const datagen_tregistry& registry, datagen_tcontext& context);

// The source of generated/linked_data.cpp and .h for these blobs (symbol, member, bytes).
struct datagen_tblob {
    std::string symbol, member, bytes;
};
std::string datagen_blobs_source(const std::vector<datagen_tblob>& blobs);
std::string datagen_blobs_header(const std::vector<datagen_tblob>& blobs);

// "sha256  path" lines of every output (the staging tree, the pack, the linked blobs), sorted by
// path; the compare names the first path whose hash differs or that only one list holds, or "".
bool datagen_hash_list(const std::filesystem::path& out, const std::filesystem::path& generated, std::string& list, std::string& error);
std::string datagen_hash_compare(const std::string& a, const std::string& b);

bool datagen_pack_run(datagen_tcontext& context);
bool datagen_blobs_run(datagen_tcontext& context);
