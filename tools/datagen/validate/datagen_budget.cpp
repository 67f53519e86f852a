/*
 * Loads the files of a mini game through the engine's own loaders and adds the growth in used
 * engine memory to one of two running totals. datagen_budget_validate reads the tables, measures
 * the animations once, then hands that number to datagen_budget_minigame for every mini game;
 * there the level is charged first, because the models are loaded into it, then the models, then
 * the files. Measuring goes through kept, so whatever has to count must still be held when the
 * measured function returns, and is freed afterwards. Errors are appended to the caller's list and
 * do not stop the remaining mini games.
 */
#include "tools/datagen/validate/datagen_budget.h"

#include <cstdio>
#include <functional>
#include <map>

#include "driver/kq_lowdriver.h"
#include "engine/core/kq_lowmem.h"
#include "engine/files/kq_field.h"
#include "engine/image/kq_bitmap.h"
#include "engine/level/kq_base.h"
#include "engine/level/kq_model.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/sound/kq_sound.h"
#include "platform/os.h"
#include "tools/datagen/audio/datagen_audio.h"
#include "tools/datagen/body/datagen_animations.h"
#include "tools/datagen/body/datagen_bodies.h"
#include "tools/datagen/body/datagen_recipe.h"
#include "tools/datagen/text/datagen_field.h"
#include "tools/datagen/text/datagen_tables.h"
#include "tools/datagen/validate/datagen_validate.h"
#include "tools/kq_hostfile.h"

namespace {

// Indices into datagen_tbudget::heaps, so they must follow the order of its initialiser: MEM1,
// then MEM2.
constexpr int MODELHEAP = 0, DATAHEAP = 1;
constexpr char WORKOUTFOLDER[] = "config/Workout";
constexpr char MIRRORSUFFIX[] = "_Mirror";

// What a load keeps in the engine heap: the used bytes before and after.
uint64_t kept(const std::function<void()>& load)
{
    // Net growth is what counts: a buffer the load frees again before it returns does not show in
    // the result.
    const uint32_t before = kq_lowmem_getused();
    load();
    const uint32_t after = kq_lowmem_getused();
    // The counters are uint32_t, so a load that frees more than it takes would wrap: 1000 before
    // and 900 after would give 4294967196. It gives 0 instead.
    return after > before ? after - before : 0;
}

// A null field, or a key the field lacks, becomes an empty string, so the list builders below can
// join the parts without testing them.
std::string valueof(kq_tfield* field, const std::string& key)
{
    const char* value = field != nullptr ? kq_field_getnamedkeyvalue(field, key.c_str()) : nullptr;
    return value != nullptr ? value : "";
}

// A directory list's files as the game names them: path + entry + extension, entries "1".."n".
std::vector<std::string> listfiles(const std::string& list, const char* count, const char* path, const char* extension)
{
    kq_tfield* field = datagen_field_load(list.c_str());
    std::vector<std::string> files;
    // Entries count from 1 and the count is inclusive. Path "a/", entries "x" and "y", extension
    // ".cfg" and count 2 give "a/x.cfg" and "a/y.cfg". A list without its count key reads as 0 and
    // gives no files.
    for (int i = 1; i <= kq_field_getnamedkeyint(field, count, 0); ++i)
        files.push_back(valueof(field, path) + valueof(field, std::to_string(i)) + valueof(field, extension));
    kq_field_free(field);
    return files;
}

// Both indices start at 0 here, unlike in listfiles. If FileCount2 is 2, sound 2 contributes the
// values of Filename2_0 and Filename2_1. Nothing removes duplicates: a file named by two sounds is
// listed twice.
std::vector<std::string> bankfiles(const std::string& folder)
{
    kq_tfield* field = datagen_field_load((folder + "/Sounds.cfg").c_str());
    std::vector<std::string> files;
    for (int i = 0; i < kq_field_getnamedkeyint(field, "NumSounds", 0); ++i) {
        const std::string n = std::to_string(i);
        for (int j = 0; j < kq_field_getnamedkeyint(field, ("FileCount" + n).c_str(), 0); ++j)
            files.push_back(DATAGEN_SOUNDFOLDER + valueof(field, "Filename" + n + "_" + std::to_string(j)));
    }
    kq_field_free(field);
    return files;
}

// "models/x.mdl" is read as "models/x_wii.mdl".
std::string modelfile(const std::string& value)
{
    // The last ".mdl" is the one replaced, and anything behind it is dropped. A value without
    // ".mdl" is returned unchanged.
    const size_t dot = value.rfind(".mdl");
    return dot == std::string::npos ? value : value.substr(0, dot) + "_wii.mdl";
}

// The mini game's models by name, grouped: each group is loaded whole, and of groups that are
// alternatives (the workout's trainees, with their reflections) only the heaviest counts.
std::map<std::string, std::map<std::string, std::string>> modelgroups(const std::string& folder, const datagen_ttables& tables)
{
    std::map<std::string, std::map<std::string, std::string>> groups;
    for (const datagen_tconfig& entity : tables.entities) {
        // rfind with position 0 is a prefix test. The added slash keeps a folder from matching
        // another whose name merely starts the same way.
        if (entity.path.rfind(folder + "/", 0) != 0) continue;
        const std::string* name = datagen_config_find(entity, "Name");
        const std::string* model = datagen_config_find(entity, "Model");
        if (name == nullptr || model == nullptr) continue;
        std::string group;
        // "TraineeA" and "TraineeA_Mirror" both fall into group "TraineeA", so a trainee is
        // weighed together with its reflection. Without the suffix, find returns npos and substr
        // keeps the whole name. Other entities stay in the group with the empty name, which is
        // charged in full.
        if (folder == WORKOUTFOLDER && name->rfind("Trainee", 0) == 0) group = name->substr(0, name->find(MIRRORSUFFIX));
        // Keyed by entity name, so a later entity of the same folder, group and name replaces the
        // earlier one.
        groups[group][*name] = modelfile(*model);
    }
    return groups;
}

void chargemodels(datagen_tbudget& budget, kq_tbase* level, const std::string& folder, const datagen_ttables& tables, std::vector<std::string>& errors)
{
    uint64_t heaviest = 0;
    std::string which;
    for (const auto& entry : modelgroups(folder, tables)) {
        const std::string& group = entry.first;
        const auto& models = entry.second;
        // The models belong to the level from here on.
        const uint64_t bytes = kept([&] {
            // The alternative groups are all loaded into the same level and stay there until it is
            // freed; measuring them one by one keeps their sizes apart.
            for (const auto& [name, file] : models)
                if (kq_model_load(level, file.c_str()) == nullptr) errors.push_back(budget.minigame + ": model " + file + " does not load");
        });
        // Named groups are compared, not added: groups of 3 MB and 5 MB charge 5 MB. On a tie the
        // first in name order stays.
        if (group.empty()) datagen_budget_charge(budget, MODELHEAP, "the models", bytes, errors);
        else if (bytes > heaviest) heaviest = bytes, which = group;
    }
    // Still empty when there were no named groups or none of them kept any bytes.
    if (!which.empty()) datagen_budget_charge(budget, MODELHEAP, "the models of " + which, heaviest, errors);
}

// The level and, for each stored picture, the world material the install copies it into.
kq_tbase* chargelevel(datagen_tbudget& budget, const std::string& member, std::vector<kq_tbitmap*>& copies, std::vector<std::string>& errors)
{
    kq_tbase* level = nullptr;
    // The load runs while the arguments are evaluated, so level is already set when it is tested
    // below.
    datagen_budget_charge(budget, DATAHEAP, member, kept([&] { level = kq_base_load(member.c_str()); }), errors);
    if (level == nullptr) {
        errors.push_back(budget.minigame + ": " + member + " does not load");
        return nullptr;
    }
    const uint64_t pictures = kept([&] {
        // The copies go to the caller's vector to be still allocated when kept takes its second
        // reading. The caller frees them.
        for (int i = 0; i < kq_base_getnbbitmap(level); ++i) copies.push_back(kq_bitmap_copy(kq_base_getindexedbitmap(level, i)));
    });
    datagen_budget_charge(budget, DATAHEAP, "the world materials of the level's pictures", pictures, errors);
    return level;
}

// The loaded fields and sounds are collected in vectors that outlive the measured functions; freed
// inside them, they would measure as nothing. The directory lists themselves are closed within
// listfiles and bankfiles, so they are not part of the charge.
void chargefiles(datagen_tbudget& budget, const std::string& folder, std::vector<std::string>& errors)
{
    std::vector<kq_tfield*> fields;
    std::vector<kq_tsound*> sounds;
    const uint64_t lists = kept([&] {
        for (const std::string& file : listfiles(folder + "/SpriteSets.cfg", "SPRITESET_COUNT", "SPRITESET_PATH", "SPRITESET_EXT"))
            fields.push_back(datagen_field_load(file.c_str()));
        for (const std::string& file : listfiles(folder + "/Fonts.cfg", "FONT_COUNT", "FONT_PATH", "FONT_EXT")) fields.push_back(datagen_field_load(file.c_str()));
    });
    datagen_budget_charge(budget, DATAHEAP, "the sprite-set and font files", lists, errors);
    const uint64_t bank = kept([&] {
        for (const std::string& file : bankfiles(folder)) sounds.push_back(kq_sound_loadall(file.c_str()));
    });
    datagen_budget_charge(budget, DATAHEAP, "the sound bank", bank, errors);
    for (kq_tfield* field : fields) kq_field_free(field);
    for (kq_tsound* sound : sounds) kq_sound_free(sound);
}

std::string megabytes(uint64_t bytes)
{
    // A megabyte is 1048576 bytes here, so 1572864 prints as "1.50 MB". The largest uint64_t has
    // 14 digits before the point, which leaves room in 32 characters.
    char text[32];
    std::snprintf(text, sizeof text, "%.2f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
    return text;
}

} // namespace

datagen_tbudget datagen_budget_new(const std::string& minigame)
{
    datagen_tbudget budget;
    budget.minigame = minigame;
    budget.heaps[MODELHEAP].size = OS_MEM1_SIZE - KQ_LOWDRIVER_PLATFORMRESERVE;
    budget.heaps[DATAHEAP].size = OS_MEM2_SIZE;
    return budget;
}

// The index is not checked and must be MODELHEAP or DATAHEAP. An error is added for the one charge
// that crosses the limit: with a size of 100, charges of 60, 50 and 20 bring the mark to 60, 110
// and 130, and the second alone is reported. Filling the heap exactly is allowed.
void datagen_budget_charge(datagen_tbudget& budget, int heap, const std::string& what, uint64_t bytes, std::vector<std::string>& errors)
{
    datagen_tbudgetheap& h = budget.heaps[heap];
    const bool fitted = h.highwater <= h.size;
    h.highwater += bytes;
    if (fitted && h.highwater > h.size)
        errors.push_back(budget.minigame + ": " + h.name + " exhausted by " + what + ": " + std::to_string(h.highwater) + " bytes of " + std::to_string(h.size));
}

uint64_t datagen_budget_animations(const datagen_ttables& tables, std::vector<std::string>& errors)
{
    uint64_t total = 0;
    for (datagen_tsex sex : {DATAGEN_FEMALE, DATAGEN_MALE}) {
        kq_tbase* level = kq_base_new();
        // Loaded before the measurement starts, so the body's own bytes stay out of the
        // animations' total.
        kq_tmodel* body = kq_model_load(level, datagen_bodies_modelmember(sex == DATAGEN_FEMALE ? "Coach" : "TraineeEuropeanMan").c_str());
        if (body == nullptr) errors.push_back(std::string("budget: no body for the ") + datagen_animations_prefix(sex) + " animations");
        total += kept([&] {
            for (const std::string& name : datagen_recipe_names(tables.exercises, sex)) {
                kq_tscn3d* animation = kq_scn3d_load(datagen_animations_member(sex, name).c_str());
                // An inserted animation is left with the body and not freed separately here. One
                // that cannot be inserted is freed at once and so adds nothing to the total.
                if (body != nullptr && animation != nullptr) kq_model_insertanim(body, animation, name.c_str());
                else kq_scn3d_free(animation);
            }
        });
        kq_base_free(level);
    }
    return total;
}

datagen_tbudget datagen_budget_minigame(const datagen_tconfig& minigame, const datagen_ttables& tables, uint64_t animations,
                                        std::vector<std::string>& errors)
{
    datagen_tbudget budget = datagen_budget_new(minigame.path);
    const std::string* file = datagen_config_find(minigame, "LevelFile");
    const std::string* folder = datagen_config_find(minigame, "Directory");
    if (file == nullptr || folder == nullptr) {
        errors.push_back(minigame.path + ": no LevelFile or Directory");
        return budget;
    }
    std::vector<kq_tbitmap*> copies;
    kq_tbase* level = chargelevel(budget, *file + "_wii.wld", copies, errors);
    // copies is still empty here, since chargelevel returns before copying when the level fails to
    // load.
    if (level == nullptr) return budget;
    chargemodels(budget, level, *folder, tables, errors);
    chargefiles(budget, *folder, errors);
    // Adds the number measured beforehand; the animations are not loaded again.
    if (*folder == WORKOUTFOLDER) datagen_budget_charge(budget, DATAHEAP, "the animations", animations, errors);
    for (kq_tbitmap* copy : copies) kq_bitmap_free(copy);
    kq_base_free(level);
    return budget;
}

std::vector<std::string> datagen_budget_lines(const datagen_tbudget& budget)
{
    std::vector<std::string> lines;
    for (const datagen_tbudgetheap& heap : budget.heaps)
        lines.push_back(budget.minigame + " " + heap.name + " high-water " + megabytes(heap.highwater) + " of " + megabytes(heap.size));
    return lines;
}

void datagen_budget_validate(const datagen_tvalidation& validation, std::vector<std::string>& errors)
{
    datagen_ttables tables;
    std::string error;
    if (!datagen_tables_readfields(datagen_field_load, tables, error)) {
        errors.push_back(error);
        return;
    }
    // Measured ahead of the loop because the result does not depend on the mini game.
    const uint64_t animations = datagen_budget_animations(tables, errors);
    std::string text;
    // A mini game that exceeds a heap still gets its lines, so the report shows by how much.
    for (const datagen_tconfig& minigame : tables.minigames)
        for (const std::string& line : datagen_budget_lines(datagen_budget_minigame(minigame, tables, animations, errors))) text += line + "\n";
    if (!kq_hostfile_write(validation.stage.parent_path() / "budget.txt", text.data(), text.size())) errors.push_back("cannot write budget.txt");
}
