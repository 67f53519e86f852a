/*
 * Builds a world from the scene the rooms stage saved for a mini game, adds the pictures its
 * directory lists and saves the level into the staging tree. The run and the remake take the same
 * path, and need the room scenes and the registries of the fonts and gui stages on the disc
 * beforehand. Validation goes the other way: it reads the tables and the finished levels through
 * the engine's file layer, so the pack must be mounted, and compares them with the registry it is
 * given.
 */
#include "tools/datagen/world/datagen_levels.h"

#include <algorithm>
#include <set>

#include "engine/core/kq_str.h"
#include "engine/files/kq_file.h"
#include "engine/image/kq_bitmap.h"
#include "engine/level/kq_base.h"
#include "engine/scene/kq_material3d.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/scene/kq_world3d.h"
#include "tools/datagen/gfx/datagen_glyphs.h"
#include "tools/datagen/gfx/datagen_gui.h"
#include "tools/datagen/pack/datagen_pack.h"
#include "tools/datagen/text/datagen_field.h"
#include "tools/datagen/text/datagen_tables.h"
#include "tools/datagen/world/datagen_rooms.h"
#include "tools/kq_hostfile.h"

namespace {

namespace fs = std::filesystem;

constexpr char WORKOUTFOLDER[] = "config/Workout";
// Counted from 0 in the sorted list of installed names, so the third name must be a floor: Aire_1,
// Back, Orvalis_Plancher passes, while one more name sorting before them moves Back to this place
// and fails.
constexpr int SHADOWPLANEMATERIAL = 2;

struct tlevel {
    std::string stem, member, folder;
};

std::vector<tlevel> levelsof(const datagen_ttables& tables)
{
    std::vector<tlevel> levels;
    for (const datagen_tconfig& config : tables.minigames) {
        const std::string* file = datagen_config_find(config, "LevelFile");
        const std::string* folder = datagen_config_find(config, "Directory");
        if (file == nullptr || folder == nullptr) continue;
        // With no slash rfind gives npos, and npos + 1 wraps to 0, so the whole value is the stem.
        // For a LevelFile of levels/abc the stem is abc, which finds the room scene, and the
        // member is levels/abc_wii.wld.
        levels.push_back({file->substr(file->rfind('/') + 1), *file + "_wii.wld", *folder});
    }
    return levels;
}

// The staged picture members a directory's level stores: its atlases, font sheets and pictures.
std::vector<std::string> picturemembers(const datagen_tregistry& registry, const std::string& folder)
{
    std::vector<std::string> members;
    for (const std::vector<std::string>& entry : registry.lists) {
        // An entry is read as directory, list name, item name. Directories are compared exactly,
        // and a list of another name adds nothing.
        if (entry[0] != folder) continue;
        if (entry[1] == "SpriteSets") members.push_back(datagen_gui_atlasmember(entry[2]));
        else if (entry[1] == "Fonts") members.push_back(datagen_font_sheetmember(entry[2].c_str()));
        else if (entry[1] == "Bitmaps") members.push_back("bitmaps/" + entry[2] + ".qlx");
    }
    return members;
}

// Runs a load from host bytes offered as a memory file of that name.
template <typename Load>
auto fromhost(const fs::path& path, const std::string& name, Load load) -> decltype(load(""))
{
    // The string holds the bytes until after the uninstall, which also follows a failed load. A
    // missing or empty file gives null before anything is installed.
    std::string bytes;
    if (!kq_hostfile_read(path, bytes) || bytes.empty()) return nullptr;
    kq_filememory_directinstall(name.c_str(), bytes.data(), static_cast<int>(bytes.size()));
    auto loaded = load(name.c_str());
    kq_filememory_uninstall(name.c_str());
    return loaded;
}

void makelevel(const tlevel& l, const std::vector<std::string>& pictures, bool registers, datagen_tcontext& context)
{
    kq_tscn3d* scene = fromhost(datagen_room_scenepath(context.out, l.stem), l.stem + ".scn", kq_scn3d_load);
    if (scene == nullptr) {
        context.errors.push_back(l.member + ": no room scene " + l.stem);
        return;
    }
    kq_tbase* level = kq_base_new();
    kq_base_insertworld3d(level, kq_world3d_build(l.stem.c_str(), scene));
    for (const std::string& member : pictures) {
        kq_tbitmap* picture = fromhost(context.stage() / member, member, kq_bitmap_load);
        if (picture == nullptr) {
            context.errors.push_back(l.member + ": cannot read " + member);
            continue;
        }
        // The name is copied before the picture is handed to the level, then used to find the
        // material the level keeps for it. Compression 0 is what datagen_levels_check later
        // demands of a stored picture.
        const std::string name = kq_bitmap_getname(picture);
        kq_base_insertbitmap(level, picture);
        kq_material3d_setcompression(kq_base_getnamedbitmapmaterial3d(level, name.c_str()), 0);
    }
    const std::string bytes = datagen_savedbytes([level](const char* name) { kq_base_save(level, name); });
    kq_base_free(level);
    if (bytes.empty() || !datagen_savemember(context.stage() / l.member, bytes)) context.errors.push_back("cannot write " + l.member);
    else if (registers) context.registerfile(l.member);
}

bool isfloor(const std::string& name)
{
    // The name is cut to the prefix's length before the comparison: aire_2 is cut to aire_ and
    // passes, while a name shorter than the prefix cannot match it.
    return kq_str_cmpcase(name.c_str(), DATAGEN_FLOORMATERIAL) == 0 || kq_str_cmpcase(name.substr(0, std::string(DATAGEN_FLOORPREFIX).size()).c_str(), DATAGEN_FLOORPREFIX) == 0;
}

// The picture a sprite set's file names as its atlas.
std::string atlasname(const std::string& set)
{
    kq_tfield* field = datagen_field_load(datagen_gui_setmember(set).c_str());
    std::string name;
    const char* value = field != nullptr ? kq_field_getnamedkeyvalue(field, "TextureName") : nullptr;
    // Copied out before the field is freed, as the value comes from the field. A missing file, a
    // missing key and an empty value end alike: the set's own name is used.
    if (value != nullptr) name = value;
    kq_field_free(field);
    return name.empty() ? set : name;
}

} // namespace

std::vector<std::string> datagen_levels_installedmaterials(kq_tbase* level)
{
    std::vector<std::string> names;
    auto add = [&names](const char* name) {
        // A name already present in another case is dropped, so a name that is both world material
        // and stored picture counts once; a second entry would shift the index the floor check
        // relies on.
        for (const std::string& n : names)
            if (kq_str_cmpcase(n.c_str(), name) == 0) return;
        names.emplace_back(name);
    };
    kq_tworld3d* world = level->world3d;
    for (int i = 0; world != nullptr && i < world->nbmaterial; ++i) add(world->material[i].bitmap->name);
    for (int i = 0; i < kq_base_getnbbitmap(level); ++i) add(kq_bitmap_getname(kq_base_getindexedbitmap(level, i)));
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return kq_str_cmpcase(a.c_str(), b.c_str()) < 0; });
    return names;
}

void datagen_levels_check(kq_tbase* level, const datagen_tlevelneeds& needs, std::vector<std::string>& errors)
{
    const std::string& who = needs.member;
    kq_tworld3d* world = level->world3d;
    if (world == nullptr) {
        errors.push_back(who + ": no world");
        return;
    }
    if (kq_world3d_getnamedsector(world, "sector_null") == nullptr) errors.push_back(who + ": no sector_null");
    std::vector<const char*> materials = {DATAGEN_FLOORMATERIAL};
    if (needs.room) materials.push_back("Shadow");
    for (const char* name : materials)
        if (kq_world3d_getnamedmaterial3d(world, name) == nullptr) errors.push_back(who + ": no world material " + name);
    // A stored picture replaces a world material of its name at install: an atlas or font kept
    // as a world material would draw as the blank stand-in the game makes for a missing picture.
    for (int i = 0; i < world->nbmaterial; ++i)
        if (kq_base_getnamedbitmap(level, world->material[i].bitmap->name) != nullptr)
            errors.push_back(who + ": world material " + world->material[i].bitmap->name + " has a stored picture's name");
    for (const std::string& picture : needs.pictures) {
        kq_tmaterial3d* stored = kq_base_getnamedbitmapmaterial3d(level, picture.c_str());
        if (stored == nullptr) errors.push_back(who + ": no stored picture " + picture);
        else if (kq_material3d_getcompression(stored) != 0) errors.push_back(who + ": stored picture " + picture + " is compressed");
    }
    const std::vector<std::string> installed = datagen_levels_installedmaterials(level);
    // Index 2 needs at least three names. The size is tested first, here and in the message, so a
    // short list is reported as missing.
    if (installed.size() <= SHADOWPLANEMATERIAL || !isfloor(installed[SHADOWPLANEMATERIAL]))
        errors.push_back(who + ": installed material 2 is " + (installed.size() > SHADOWPLANEMATERIAL ? installed[SHADOWPLANEMATERIAL] : "missing") +
                         ", not a floor");
}

namespace {

// The mini games' tables and what the fonts and gui stages registered.
bool readsources(datagen_tcontext& context, datagen_ttables& tables, datagen_tregistry& registry)
{
    std::string error;
    if (!datagen_tables_readcontent((context.data / "content").string(), tables, error)) {
        context.errors.push_back(error);
        return false;
    }
    // Both registries are parsed into the same object for picturemembers to search. The first
    // failure stops the read; an empty error means the file itself could not be read.
    for (const char* stage : {"fonts", "gui"}) {
        std::string text;
        if (!kq_hostfile_read(context.out / "registry" / (std::string(stage) + ".txt"), text) || !datagen_registry_parse(text, registry, error)) {
            context.errors.push_back(std::string("registry of ") + stage + ": " + (error.empty() ? "cannot read" : error));
            return false;
        }
    }
    return true;
}

} // namespace

bool datagen_levels_run(datagen_tcontext& context)
{
    datagen_ttables tables;
    datagen_tregistry registry;
    if (!readsources(context, tables, registry)) return false;
    for (const tlevel& l : levelsof(tables)) makelevel(l, picturemembers(registry, l.folder), true, context);
    return context.errors.empty();
}

void datagen_levels_remake(datagen_tcontext& context, const std::vector<std::string>& rewritten)
{
    datagen_ttables tables;
    datagen_tregistry registry;
    if (!readsources(context, tables, registry)) return;
    for (const tlevel& l : levelsof(tables)) {
        const std::vector<std::string> pictures = picturemembers(registry, l.folder);
        // Rewritten names must have the form picturemembers gives, such as bitmaps/abc.qlx,
        // because they are compared as plain strings. One match is enough to make the level again
        // with its full picture list; it is not registered a second time.
        if (std::find_first_of(pictures.begin(), pictures.end(), rewritten.begin(), rewritten.end()) != pictures.end())
            makelevel(l, pictures, false, context);
    }
}

void datagen_levels_validate(const datagen_tvalidation& validation, std::vector<std::string>& errors)
{
    datagen_ttables tables;
    std::string error;
    if (!datagen_tables_readfields(datagen_field_load, tables, error)) {
        errors.push_back(error);
        return;
    }
    for (const tlevel& l : levelsof(tables)) {
        datagen_tlevelneeds needs{l.member, {}, l.folder == WORKOUTFOLDER};
        for (const std::vector<std::string>& entry : validation.registry.lists) {
            if (entry[0] != l.folder) continue;
            // Needs are names as the game asks for them, not staged paths: a sprite set is
            // followed to the atlas its file names, while fonts and bitmaps go by the entry's own
            // name.
            if (entry[1] == "SpriteSets") needs.pictures.push_back(atlasname(entry[2]));
            else if (entry[1] == "Fonts" || entry[1] == "Bitmaps") needs.pictures.push_back(entry[2]);
        }
        kq_tbase* level = kq_base_load(l.member.c_str());
        if (level == nullptr) errors.push_back(l.member + ": does not load");
        else datagen_levels_check(level, needs, errors);
        if (level != nullptr) kq_base_free(level);
    }
}
