// The disc's texture cache: a ".txc" file under "textures_wii" for every picture the game turns
// into a texture (each level's world materials and stored pictures, each model's materials),
// written as the engine writes it with the game's cache settings. The disc is read-only, so without
// them every start would convert every picture and try, and fail, to write its cache file.
#pragma once

#include <string>
#include <vector>

#include "tools/datagen/stage.h"

struct kq_tbitmap;
struct datagen_ttables;
struct datagen_tvalidation;

// A picture the game makes a texture of: its first place (a level or model member) and an
// unpacked copy.
struct datagen_ttexture {
    std::string where;
    kq_tbitmap* picture = nullptr;
};

// Every such picture of the mini games' levels and entity models, one per name (compared without
// case, as cache file names are found). The cache is keyed by the name alone, so a name that stands
// for other pixels in another place is an error. `reach` makes a member readable through the file
// layer (false when it cannot). The caller frees the pictures (datagen_caches_free).
using datagen_treach = bool (*)(const std::string& member, void* user);
std::vector<datagen_ttexture> datagen_caches_textures(const datagen_ttables& tables, datagen_treach reach, void* user,
                                                      std::vector<std::string>& errors);
void datagen_caches_free(std::vector<datagen_ttexture>& textures);

// The pack member of a picture's cache file, and the bytes the engine writes there.
std::string datagen_caches_member(const char* picturename);
std::string datagen_caches_bytes(kq_tbitmap* picture);

bool datagen_caches_run(datagen_tcontext& context);
// Every texture the tables' levels and models make has a cache file, read through the file layer,
// holding exactly the bytes the engine writes for it; the validator's check on the pack's tables.
void datagen_caches_check(const datagen_ttables& tables, std::vector<std::string>& errors);
void datagen_caches_validate(const datagen_tvalidation& validation, std::vector<std::string>& errors);
