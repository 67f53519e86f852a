/*
 * Gathers the pictures that the mini games' levels and the entities' models turn into textures,
 * then writes or checks one texture cache file per picture name. datagen_caches_textures walks the
 * tables, loads each level and model through the file layer and hands the bitmaps to one
 * collector, which drops repeats and reports conflicts. The run feeds it staged files and saves
 * the caches; the check feeds it members that are already readable and compares. Both take their
 * bytes from datagen_caches_bytes, so they share one encoding path.
 */
#include "tools/datagen/pack/datagen_caches.h"

#include <cstring>
#include <list>

#include "engine/core/kq_str.h"
#include "engine/files/kq_file.h"
#include "engine/image/kq_bitmap.h"
#include "engine/level/kq_base.h"
#include "engine/level/kq_model.h"
#include "engine/level/kq_skin.h"
#include "engine/scene/kq_material3d.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/scene/kq_world3d.h"
#include "framework/wg_texturecache.h"
#include "tools/datagen/body/datagen_bodies.h"
#include "tools/datagen/body/datagen_mesh.h"
#include "tools/datagen/gfx/datagen_glyphs.h"
#include "tools/datagen/text/datagen_field.h"
#include "tools/datagen/text/datagen_tables.h"
#include "tools/datagen/validate/datagen_validate.h"
#include "tools/datagen/world/datagen_rooms.h"
#include "tools/kq_hostfile.h"

namespace {

bool samepixels(kq_tbitmap* a, kq_tbitmap* b)
{
    // The sizes have to match first, because memcmp below reads a->size bytes from both pictures.
    if (a->sizex != b->sizex || a->sizey != b->sizey || a->bitpixel != b->bitpixel || a->size != b->size) return false;
    if (std::memcmp(a->picture, b->picture, static_cast<size_t>(a->size)) != 0) return false;
    // Equal indices with different palettes are different pictures, but the palette counts at 8
    // bits per pixel only.
    return a->bitpixel != 8 || std::memcmp(a->palette, b->palette, KQ_BITMAP_PALETTESIZE) == 0;
}

// Holds the caller's two vectors by reference, so both must outlive it. No two kept pictures have
// names that are equal without case.
class tcollector {
public:
    tcollector(std::vector<datagen_ttexture>& textures, std::vector<std::string>& errors) : textures_(textures), errors_(errors) {}

    // The caller keeps its picture and may free it afterwards. The copy that stays in the list
    // belongs to the list until datagen_caches_free.
    void add(kq_tbitmap* picture, const std::string& where)
    {
        if (picture == nullptr) return;
        kq_tbitmap* copy = kq_bitmap_copy(picture);
        // Crunching the copy leaves the loaded picture alone and puts both sides of samepixels
        // through the same step.
        kq_bitmap_crunch(copy, 0);
        for (const datagen_ttexture& texture : textures_) {
            // After "Wall", a picture named "wall" adds no entry: the first spelling and place
            // stay. Other pixels under that name add an error, but the walk goes on, so one run
            // can report several conflicts.
            if (kq_str_cmpcase(texture.picture->name, copy->name) != 0) continue;
            if (!samepixels(texture.picture, copy))
                errors_.push_back(std::string("picture ") + copy->name + " of " + where + " differs from the one of " + texture.where +
                                  ": one texture cache file cannot hold both");
            kq_bitmap_free(copy);
            return;
        }
        textures_.push_back({where, copy});
    }

    void addscene(kq_tscn3d* scene, const std::string& where)
    {
        // A null scene adds nothing, which lets addmodel pass on a skin's scene unchecked.
        for (int i = 0; scene != nullptr && i < scene->nbmaterial; ++i) add(scene->material[i].bitmap, where);
    }

private:
    std::vector<datagen_ttexture>& textures_;
    std::vector<std::string>& errors_;
};

// The world's materials and the stored pictures, which become world materials at install.
void addlevel(tcollector& collector, kq_tbase* level, const std::string& member)
{
    kq_tworld3d* world = level->world3d;
    for (int i = 0; world != nullptr && i < world->nbmaterial; ++i) collector.add(world->material[i].bitmap, member);
    for (int i = 0; i < kq_base_getnbbitmap(level); ++i) collector.add(kq_base_getindexedbitmap(level, i), member);
}

// A model's skin at every level of detail: its materials merge into the level's world.
void addmodel(tcollector& collector, const std::string& member, datagen_treach reach, void* user, std::vector<std::string>& errors)
{
    // The model gets a base of its own, which can go at the end because the collector holds
    // copies.
    kq_tbase* scratch = kq_base_new();
    kq_tmodel* model = reach(member, user) ? kq_model_load(scratch, member.c_str()) : nullptr;
    if (model == nullptr) errors.push_back(member + ": does not load");
    for (int lod = 0; model != nullptr && lod < DATAGEN_NBLOD; ++lod) collector.addscene(kq_skin_getscn3d(kq_model_getskin(model), lod), member);
    kq_base_free(scratch);
}

// The staged files offered to the file layer as memory files while the stage runs.
struct tstaged {
    std::filesystem::path stage;
    // A list keeps its elements in place as it grows, so the pointers given to the file layer stay
    // good; a vector could move a short string's bytes.
    std::list<std::pair<std::string, std::string>> offered;  // member, bytes

    // This body runs before the members are destroyed, so each file is uninstalled while its bytes
    // still exist.
    ~tstaged()
    {
        for (const auto& [member, bytes] : offered) kq_filememory_uninstall(member.c_str());
    }
};

// Reads and installs a member on first request and answers later ones from the list. The user
// pointer must be a tstaged.
bool offerstaged(const std::string& member, void* user)
{
    auto* staged = static_cast<tstaged*>(user);
    for (const auto& [name, bytes] : staged->offered)
        if (name == member) return true;
    std::string bytes;
    // An empty file counts as out of reach, and the caller then reports that the member does not
    // load.
    if (!kq_hostfile_read(staged->stage / member, bytes) || bytes.empty()) return false;
    staged->offered.emplace_back(member, std::move(bytes));
    // The address must come from the string in the list: the local one has been moved from and
    // ends with this call.
    const std::string& kept = staged->offered.back().second;
    kq_filememory_directinstall(member.c_str(), kept.data(), static_cast<int>(kept.size()));
    return true;
}

bool readable(const std::string& member, void*)
{
    return kq_file_getsize(member.c_str()) > 0;
}

} // namespace

// Levels come before models, so a picture found in both names the level as its place. A failed
// load adds an error and the walk continues; the list returned is then partial but still has to be
// freed.
std::vector<datagen_ttexture> datagen_caches_textures(const datagen_ttables& tables, datagen_treach reach, void* user,
                                                      std::vector<std::string>& errors)
{
    std::vector<datagen_ttexture> textures;
    tcollector collector(textures, errors);
    for (const datagen_tconfig& minigame : tables.minigames) {
        const std::string* file = datagen_config_find(minigame, "LevelFile");
        if (file == nullptr) continue;  // the tables' own check reports it
        // A LevelFile of "gym" loads "gym_wii.wld".
        const std::string member = *file + "_wii.wld";
        kq_tbase* level = reach(member, user) ? kq_base_load(member.c_str()) : nullptr;
        if (level == nullptr) {
            errors.push_back(member + ": does not load");
            continue;
        }
        addlevel(collector, level, member);
        kq_base_free(level);
    }
    // Entities without a Model are passed over. A model shared by two entities is loaded twice,
    // and the collector drops the repeats.
    for (const datagen_tconfig& entity : tables.entities)
        if (const std::string* model = datagen_config_find(entity, "Model"))
            addmodel(collector, datagen_bodies_entitymodelmember(*model), reach, user, errors);
    return textures;
}

// Clearing the list leaves no pointer to a freed picture, so a second call does nothing.
void datagen_caches_free(std::vector<datagen_ttexture>& textures)
{
    for (datagen_ttexture& texture : textures) kq_bitmap_free(texture.picture);
    textures.clear();
}

std::string datagen_caches_member(const char* picturename)
{
    return std::string(WG_TEXTURECACHE_DIRECTORY) + "/" + picturename + ".txc";
}

std::string datagen_caches_bytes(kq_tbitmap* picture)
{
    // Needed on each call, because the last step of the call before replaced the cache directory.
    wg_texturecache_use();
    std::string bytes = datagen_savedbytes([picture](const char* file) { kq_material3d_generatetxc(picture, file); });
    // The other stages read and render without a cache directory.
    kq_material3d_setcachedtexturedirectory("");
    return bytes;
}

bool datagen_caches_run(datagen_tcontext& context)
{
    datagen_ttables tables;
    std::string error;
    if (!datagen_tables_readcontent((context.data / "content").string(), tables, error)) {
        context.errors.push_back(error);
        return false;
    }
    // Lives until the function returns, so the staged files stay installed through all loading and
    // encoding.
    tstaged staged{context.stage(), {}};
    std::vector<datagen_ttexture> textures = datagen_caches_textures(tables, offerstaged, &staged, context.errors);
    for (const datagen_ttexture& texture : textures) {
        const std::string member = datagen_caches_member(texture.picture->name);
        const std::string bytes = datagen_caches_bytes(texture.picture);
        // A member is registered only once it is written. Earlier collecting errors do not stop
        // the writing, but they still make the result false.
        if (bytes.empty() || !datagen_savemember(context.stage() / member, bytes)) context.errors.push_back("cannot write " + member);
        else context.registerfile(member);
    }
    datagen_caches_free(textures);
    return context.errors.empty();
}

// Encodes each picture again and compares all bytes, so a cache made from older pixels is caught
// as well as a missing one.
void datagen_caches_check(const datagen_ttables& tables, std::vector<std::string>& errors)
{
    std::vector<datagen_ttexture> textures = datagen_caches_textures(tables, readable, nullptr, errors);
    for (const datagen_ttexture& texture : textures) {
        const std::string member = datagen_caches_member(texture.picture->name);
        std::string packed;
        if (!datagen_validate_readfile(member.c_str(), packed))
            errors.push_back(member + ": missing, so the game would convert " + texture.picture->name + " at every start");
        else if (packed != datagen_caches_bytes(texture.picture))
            errors.push_back(member + ": does not hold the textures of " + texture.picture->name + " (" + texture.where + ")");
    }
    datagen_caches_free(textures);
}

// Reads the tables through datagen_field_load, not from the content directory as the run does. If
// that fails, its error is reported and no cache is checked.
void datagen_caches_validate(const datagen_tvalidation&, std::vector<std::string>& errors)
{
    datagen_ttables tables;
    std::string error;
    if (datagen_tables_readfields(datagen_field_load, tables, error)) datagen_caches_check(tables, errors);
    else errors.push_back(error);
}
