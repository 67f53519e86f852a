#include "tools/datagen/body/datagen_bodies.h"

#include <map>

#include "engine/core/kq_str.h"
#include "engine/core/kq_sys.h"
#include "engine/files/kq_field.h"
#include "engine/files/kq_file.h"
#include "engine/image/kq_bitmap.h"
#include "engine/level/kq_base.h"
#include "engine/level/kq_model.h"
#include "engine/level/kq_skin.h"
#include "engine/scene/kq_material3d.h"
#include "engine/scene/kq_scn3d.h"
#include "tools/datagen/body/datagen_animations.h"
#include "tools/datagen/gfx/datagen_glyphs.h"
#include "tools/datagen/gfx/datagen_paint.h"
#include "tools/datagen/stage.h"
#include "tools/datagen/text/datagen_field.h"
#include "tools/datagen/text/datagen_tables.h"
#include "tools/datagen/validate/datagen_validate.h"
#include "tools/kq_hostfile.h"

namespace {

namespace fs = std::filesystem;

constexpr char MODELMEMORYNAME[] = "datagen_model.mdl";
// Scene arrays are packed as the engine's own resource pictures are (LZ then Huffman): a body's
// three levels of detail take a tenth of their raw size.
constexpr int MODELPACK = 5;

// Runs the save with the system field's packing method set to `method`, then puts the field back
// as it was.
template <typename Save>
void withpacking(int method, Save save)
{
    kq_tfield* before = kq_sys_getfield();
    kq_tfield* field = before != nullptr ? before : kq_field_new();
    const bool had = kq_field_getkeyindex(field, "kestrune_pack") >= 0;
    const int old = kq_sys_getpack();
    if (!had) kq_field_insertkey(field, "kestrune_pack", "0", "");
    kq_sys_setfield(field);
    kq_sys_setpack(method);
    save();
    if (had) kq_sys_setpack(old);
    else kq_field_deletekey(field, kq_field_getkeyindex(field, "kestrune_pack"));
    kq_sys_setfield(before);
    if (before == nullptr) kq_field_free(field);
}

// Opaque: a skin's pictures are stored once per level of detail, so no byte is wasted on alpha.
kq_tbitmap* picture(const tkqcanvas& canvas, const std::string& name)
{
    kq_tbitmap* made = datagen_paint_picture(canvas, name.c_str());
    kq_bitmap_convert24(made);
    return made;
}

// A kit change writes 16-bit ARGB texels into the clothes texture, which the renderer converts only
// for a texture with alpha (without, it takes them for RGB565 and the colours come out wrong). The
// disc's texture cache records alpha only for a picture with a texel neither opaque nor clear, so
// every texel is all but opaque (254): the texture is made with alpha and still shows opaque.
kq_tbitmap* kitclothespicture(tkqcanvas canvas, const std::string& name)
{
    for (tkqcolor& texel : canvas.pixel) texel.a = 254;
    return datagen_paint_picture(canvas, name.c_str());
}

// The pictures of a look with their names, in part order.
std::vector<std::pair<std::string, tkqcanvas>> lookpictures(const datagen_tbodyart& art, const datagen_tlook& look)
{
    std::vector<std::pair<std::string, tkqcanvas>> pictures;
    pictures.emplace_back(look.skinpicture, datagen_bodyart_skin(look));
    pictures.emplace_back(look.clothes, datagen_bodyart_clothes(datagen_bodyart_clothes(art, look)));
    pictures.emplace_back(look.hairpicture, datagen_bodyart_hair(look));
    pictures.emplace_back(look.shoespicture, datagen_bodyart_shoes(look));
    return pictures;
}

std::vector<std::string> segmentnames()
{
    return {DATAGEN_SEGMENTNAMES.begin(), DATAGEN_SEGMENTNAMES.end()};
}

bool samepixels(const tkqcanvas& a, const tkqcanvas& b)
{
    if (a.sizex != b.sizex || a.sizey != b.sizey) return false;
    for (size_t i = 0; i < a.pixel.size(); ++i)
        if (a.pixel[i].a != b.pixel[i].a || a.pixel[i].r != b.pixel[i].r || a.pixel[i].g != b.pixel[i].g || a.pixel[i].b != b.pixel[i].b) return false;
    return true;
}

// Skins merge their materials into the level's world by picture name, so one name must always
// stand for the same pixels.
void checkpicturenames(const datagen_tbodyart& art, std::vector<std::string>& errors)
{
    std::map<std::string, tkqcanvas> seen;
    for (const datagen_tlook& look : art.looks)
        for (auto& [name, canvas] : lookpictures(art, look)) {
            auto [found, added] = seen.emplace(name, canvas);
            if (!added && !samepixels(found->second, canvas)) errors.push_back("picture " + name + " differs between looks");
        }
}

bool save(const std::string& bytes, const std::string& member, datagen_tcontext& context)
{
    if (bytes.empty() || !datagen_savemember(context.stage() / member, bytes)) {
        context.errors.push_back("cannot write " + member);
        return false;
    }
    context.registerfile(member);
    return true;
}

void checkskin(const std::string& member, kq_tmodel* model, std::vector<std::string>& errors)
{
    kq_tskin* skin = kq_model_getskin(model);
    for (int lod = 0; lod < DATAGEN_NBLOD; ++lod) {
        kq_tscn3d* scene = kq_skin_getscn3d(skin, lod);
        if (scene == nullptr) {
            errors.push_back(member + ": the skin has no level " + std::to_string(lod));
            continue;
        }
        for (const char* name : DATAGEN_SEGMENTNAMES)
            if (kq_scn3d_getnamedobj3d(scene, name) == nullptr) errors.push_back(member + ": level " + std::to_string(lod) + " lacks " + name);
    }
}

} // namespace

std::string datagen_bodies_entitymodelmember(const std::string& model)
{
    const size_t slash = model.find_last_of("/\\:") + 1;
    return model.substr(0, slash) + model.substr(slash, model.find('.', slash) - slash) + "_wii.mdl";
}

bool datagen_bodies_read(const fs::path& data, datagen_tbodyart& art, std::string& error)
{
    std::string text;
    if (!kq_hostfile_read(data / "art" / "bodies.txt", text)) {
        error = "art/bodies.txt: cannot read";
        return false;
    }
    if (!datagen_bodyart_read(text, art, error)) {
        error = "art/bodies.txt: " + error;
        return false;
    }
    return true;
}

kq_tscn3d* datagen_bodies_scene(const datagen_tbodyart& art, const datagen_tlook& look)
{
    const datagen_trig rig = datagen_rig_make(look.sex);
    std::vector<kq_tbitmap*> pictures;
    const std::vector<std::pair<std::string, tkqcanvas>> painted = lookpictures(art, look);
    for (size_t i = 0; i < painted.size(); ++i) {
        const bool kitclothes = look.kit >= 0 && i == DATAGEN_CLOTHES;
        const auto& [name, canvas] = painted[i];
        pictures.push_back(kitclothes ? kitclothespicture(canvas, name) : picture(canvas, name));
    }
    kq_tscn3d* scene = datagen_mesh_scene(segmentnames(), {rig.pivot.begin(), rig.pivot.end()}, datagen_mesh_bodysolids(rig, *look.hair, look.garment), pictures);
    // A kit change repaints the clothes texture in place, which the renderer allows only for a
    // dynamic material.
    if (look.kit >= 0) kq_material3d_setdynamic(&scene->material[DATAGEN_CLOTHES], 1);
    return scene;
}

kq_tscn3d* datagen_bodies_dumbbell(const datagen_tbodyart& art)
{
    return datagen_mesh_scene({DATAGEN_DUMBBELLOBJECT}, {datagen_tvec3{}}, datagen_mesh_dumbbellsolids(),
                              {picture(datagen_bodyart_metal(art.bar), "Haltere_Bar"), picture(datagen_bodyart_metal(art.plate), "Haltere_Plate")});
}

std::vector<std::string> datagen_bodies_modelbytes(kq_tscn3d* scene, const std::vector<std::string>& names, kq_tscn3d* idle)
{
    kq_tbase* level = kq_base_new();
    kq_base_insertmodel(level, names.empty() ? "" : names[0].c_str());
    kq_tmodel* model = &level->model[level->nbmodel - 1];
    kq_model_insertskin(level, model, scene);
    if (idle != nullptr) kq_skin_insertanim(kq_model_getskin(model), idle, DATAGEN_STANDWAIT);
    std::vector<std::string> files;
    for (const std::string& name : names) {
        kq_model_setname(model, name.c_str());
        kq_filememory_directcreate(MODELMEMORYNAME);
        withpacking(MODELPACK, [model] { kq_model_save(model, MODELMEMORYNAME); });
        void* data = nullptr;
        int size = 0;
        kq_filememory_getbuffer(MODELMEMORYNAME, &data, &size);
        files.emplace_back(static_cast<const char*>(data), static_cast<size_t>(std::max(size, 0)));
        kq_filememory_uninstall(MODELMEMORYNAME);
    }
    kq_base_free(level);
    return files;
}

std::string datagen_bodies_modelmember(const std::string& name)
{
    return "models/" + name + "_wii.mdl";
}

bool datagen_bodies_run(datagen_tcontext& context)
{
    datagen_tbodyart art;
    std::string error;
    if (!datagen_bodies_read(context.data, art, error)) {
        context.errors.push_back(error);
        return false;
    }
    checkpicturenames(art, context.errors);
    auto savemodels = [&context](kq_tscn3d* scene, const std::vector<std::string>& names, kq_tscn3d* idle) {
        const std::vector<std::string> files = datagen_bodies_modelbytes(scene, names, idle);
        for (size_t n = 0; n < names.size(); ++n) save(files[n], datagen_bodies_modelmember(names[n]), context);
    };
    for (const datagen_tlook& look : art.looks) {
        // The trainees start their standing idle when they appear (animation 0); the coach's
        // animations come from the files.
        const datagen_trig rig = datagen_rig_make(look.sex);
        kq_tscn3d* idle = look.kit >= 0 ? datagen_animations_scene(datagen_recipe_sample(datagen_recipe_standwait(), rig), rig) : nullptr;
        savemodels(datagen_bodies_scene(art, look), look.names, idle);
        kq_scn3d_free(idle);
    }
    savemodels(datagen_bodies_dumbbell(art), art.dumbbellnames, nullptr);
    for (datagen_tsex sex : {DATAGEN_FEMALE, DATAGEN_MALE})
        for (int k = 0; k < DATAGEN_NBKIT; ++k) {
            const std::string member = datagen_bodyart_kitmember(sex, k);
            save(datagen_paint_picturebytes(datagen_bodyart_clothes(art.kits[sex][static_cast<size_t>(k)]), fs::path(member).stem().c_str()), member,
                 context);
        }
    return context.errors.empty();
}

void datagen_bodies_validate(const datagen_tvalidation& validation, std::vector<std::string>& errors)
{
    datagen_tbodyart art;
    datagen_ttables tables;
    std::string error;
    if (!datagen_bodies_read(validation.data, art, error) || !datagen_tables_readfields(datagen_field_load, tables, error)) {
        errors.push_back(error);
        return;
    }
    std::map<std::string, bool> bodies;
    for (const datagen_tlook& look : art.looks)
        for (const std::string& name : look.names) bodies[name] = true;
    for (const datagen_tconfig& entity : tables.entities) {
        const std::string* name = datagen_config_find(entity, "Name");
        const std::string* model = datagen_config_find(entity, "Model");
        if (name == nullptr || model == nullptr) continue;  // the tables' own check reports it
        // The game finds the model again by the entity's name.
        const std::string member = datagen_bodies_entitymodelmember(*model);
        kq_tbase* level = kq_base_new();
        kq_tmodel* loaded = kq_model_load(level, member.c_str());
        if (loaded == nullptr) errors.push_back(entity.path + ": " + member + " does not load");
        else if (kq_str_cmp(kq_model_getname(loaded), name->c_str()) != 0)
            errors.push_back(entity.path + ": " + member + " holds the model " + kq_model_getname(loaded) + ", not " + *name);
        else if (bodies.count(*name)) checkskin(member, loaded, errors);
        kq_base_free(level);
    }
    for (datagen_tsex sex : {DATAGEN_FEMALE, DATAGEN_MALE})
        for (int k = 0; k < DATAGEN_NBKIT; ++k) {
            const std::string member = datagen_bodyart_kitmember(sex, k);
            kq_tbitmap* kit = kq_bitmap_load(member.c_str());
            if (kit == nullptr) errors.push_back(member + ": does not load");
            kq_bitmap_free(kit);
        }
}
