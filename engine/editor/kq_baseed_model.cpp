// The level's models in the editor: new, delete, the property window, model files and the export of
// one level of detail of a model's skin as a scene file. Models are fetched again by index after
// every change, since the level's model array moves when it grows or shrinks.
#include "engine/editor/kq_baseed_model.h"

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/kq_str.h"
#include "engine/editor/kq_baseed.h"
#include "engine/editor/kq_baseed_place.h"
#include "engine/level/kq_actor.h"
#include "engine/level/kq_base.h"
#include "engine/level/kq_model.h"
#include "engine/level/kq_skin.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/toolkit/kq_winbox_editor.h"
#include "engine/toolkit/kq_winbox_field.h"
#include "engine/toolkit/kq_winbox_select.h"
#include "engine/toolkit/kq_winbox_window.h"

namespace {

constexpr char BASEED_MODELFILTER[] = "mdl";
constexpr char BASEED_SCENEFILTER[] = "scn";
constexpr int BASEED_CYLINDERMAX = 32768;
constexpr char BASEED_USEDMARK[] = " (*)";

// The model names for the delete list, each used model marked.
std::vector<std::string> baseed_deletenames(kq_tbase* base)
{
    std::vector<std::string> names;
    for (int i = 0; i < kq_base_getnbmodel(base); ++i)
        names.push_back(std::string(kq_base_getindexedmodel(base, i)->name) +
                        (kq_baseed_modelinuse(base, i) ? BASEED_USEDMARK : ""));
    return names;
}

// The five light-type boxes act as one choice; the five flag boxes write the flags whole.
constexpr const char* BASEED_LIGHTTYPES[] = {"Static light", "Envlight", "Mullight", "Parallellight", "Fulllight"};
constexpr const char* BASEED_MODELFLAGS[] = {"Mirror collision", "No static geom", "Dynamic geom",
                                             "Dynamic colcylinder", "Dynamic collision"};

// The window's copies of the model's values.
struct baseed_modelwindow {
    kq_tbase* base;
    int n;
    kq_twbwindow* window;
    char name[KQ_MODEL_NAMESIZE];
    int32_t size, radius, mass, lighttype, flags;

    kq_tmodel* model() const { return kq_baseed_model(base, n); }
    bool fired(const char* control) const { return kq_winbox_windowtestressource(window, control) != 0; }
    bool firedany(const char* const (&controls)[5]) const
    {
        bool any = false;
        for (const char* control : controls) any = fired(control) || any;
        return any;
    }
};

void baseed_loadmodelwindow(baseed_modelwindow& w)
{
    kq_tmodel* model = w.model();
    kq_str_copy(w.name, model->name);
    w.size = kq_baseed_fieldint(model->cylinderheight);
    w.radius = kq_baseed_fieldint(model->cylinderradius);
    w.mass = model->mass;
    w.lighttype = model->dynamiclighttype;
    w.flags = static_cast<int32_t>(model->flag);
}

void baseed_buildmodelwindow(baseed_modelwindow& w)
{
    kq_twbwindow* window = w.window;
    kq_winbox_windowcreatecharinputressource(window, "Name", "Name", 2, 2, 64, w.name, 0);
    kq_winbox_windowcreateintinputressource(window, "Size", "Size", 2, 14, 10, 0, BASEED_CYLINDERMAX, &w.size, 0);
    kq_winbox_windowcreateintinputressource(window, "Radius", "Radius", 88, 14, 10, 0, BASEED_CYLINDERMAX,
                                            &w.radius, 0);
    kq_winbox_windowcreateintinputressource(window, "Mass", "Mass", 169, 14, 10, 0, KQ_MODEL_MAXMASS, &w.mass, 0);
    const int typepos[5][2] = {{2, 26}, {88, 26}, {169, 26}, {239, 26}, {239, 36}};
    for (int i = 0; i < 5; ++i)
        kq_winbox_windowcreatecheckboxressource(window, BASEED_LIGHTTYPES[i], BASEED_LIGHTTYPES[i], typepos[i][0],
                                                typepos[i][1], 0, i, &w.lighttype, 0);
    const struct {
        int x, y;
        uint32_t bit;
    } flags[] = {{2, 36, KQ_MODEL_MIRRORCOLCYLINDER}, {88, 36, KQ_MODEL_NOSTATICGEOM}, {169, 36, KQ_MODEL_DYNAMICGEOM},
                 {2, 46, KQ_MODEL_CYLINDEROBSTACLE}, {88, 46, KQ_MODEL_DYNAMICCOLLISION}};
    for (int i = 0; i < 5; ++i)
        kq_winbox_windowcreatecheckboxressource(window, BASEED_MODELFLAGS[i], BASEED_MODELFLAGS[i], flags[i].x,
                                                flags[i].y, flags[i].bit, 0, &w.flags, 0);
    kq_baseed_propertybutton(window, "Edit field", "Edit field", 254, 48);
}

// The field editor on the model's field; what it returns is the model's.
void baseed_editmodelfield(kq_tmodel* model)
{
    kq_twinboxtree* tree = kq_winbox_texteditorcreatetreeselect(nullptr);
    // The field editor takes the selection tree where its declaration names a document.
    kq_model_setfield(model, kq_winbox_field(model->field, "Model field", reinterpret_cast<kq_twbtexteditor*>(tree),
                                             -1, -1));
    kq_winbox_closetreeselect(tree);
}

// Size or radius typed: that one stored as a float, the other kept as it is.
void baseed_setcylinder(kq_tmodel* model, const int32_t* size, const int32_t* radius)
{
    float height = 0.0f, width = 0.0f;
    kq_model_getcolcylinder(model, &height, &width);
    if (size != nullptr) height = static_cast<float>(*size);
    if (radius != nullptr) width = static_cast<float>(*radius);
    kq_model_setcolcylinder(model, height, width);
}

// What the controls of one pass changed, written into the model at once; true when any fired.
bool baseed_applymodel(baseed_modelwindow& w)
{
    const bool name = w.fired("Name"), size = w.fired("Size"), radius = w.fired("Radius"), mass = w.fired("Mass"),
               light = w.firedany(BASEED_LIGHTTYPES), flags = w.firedany(BASEED_MODELFLAGS),
               field = w.fired("Edit field");
    if (name) kq_model_setname(w.model(), w.name);
    if (size || radius) baseed_setcylinder(w.model(), size ? &w.size : nullptr, radius ? &w.radius : nullptr);
    if (mass) kq_model_setmass(w.model(), w.mass);
    if (light) kq_model_setdynamiclighttype(w.model(), w.lighttype);
    if (flags) w.model()->flag = static_cast<uint32_t>(w.flags);
    if (field) baseed_editmodelfield(w.model());
    return name || size || radius || mass || light || flags || field;
}

} // namespace

bool kq_baseed_modelinuse(kq_tbase* base, int n)
{
    for (int i = 0; i < kq_base_getnbactor(base); ++i)
        if (kq_actor_getmodelindex(kq_base_getindexedactor(base, i)) == n) return true;
    return false;
}

kq_tmodel* kq_baseed_model(kq_tbase* base, int n) { return kq_base_getindexedmodel(base, n); }

int kq_baseed_choosemodel(kq_tbase* base, int n, const char* title)
{
    if (base == nullptr) return -1;
    return kq_baseed_choose(n, kq_base_getnbmodel(base), [base](int i) { return kq_baseed_model(base, i)->name; },
                            title);
}

int kq_baseed_chooselod(kq_tskin* skin, const char* prefix, const char* title)
{
    // Each entry carries its level: a skin read from a file may lack a level between two others.
    for (int level = 0; level < KQ_SKIN_NBLEVEL; ++level)
        if (kq_skin_getscn3d(skin, level) != nullptr)
            kq_winbox_addselect(level, (std::string(prefix) + std::to_string(level)).c_str(), 0);
    if (kq_winbox_getnbselect() == 0) return -1;
    int32_t level = -1;
    char typed[KQ_WINBOX_SELECTTEXTSIZE] = {};
    const int entry = kq_winbox_select(title, &level, typed, -1, -1, 1);
    kq_winbox_freeselect();
    return entry >= 0 && level >= 0 && level < KQ_SKIN_NBLEVEL ? level : -1;
}

void kq_baseed_newmodel(kq_tbase* base)
{
    if (base == nullptr) return;
    kq_base_insertmodel(base, "New_model");
    kq_baseed_modelproperty(base, kq_base_getnbmodel(base) - 1);
}

void kq_baseed_deletemodel(kq_tbase* base, int n)
{
    if (base == nullptr) return;
    if (n != -1) {
        if (kq_baseed_model(base, n) != nullptr) kq_base_deletemodel(base, n);
        return;
    }
    for (;;) {
        const std::vector<std::string> names = baseed_deletenames(base);
        n = kq_baseed_choose(-1, static_cast<int>(names.size()), [&names](int i) { return names[i].c_str(); },
                             "Select model to delete");
        if (n < 0) return;
        kq_base_deletemodel(base, n);
    }
}

void kq_baseed_modelproperty(kq_tbase* base, int n)
{
    n = kq_baseed_choosemodel(base, n, "Select model");
    if (n < 0) return;
    baseed_modelwindow w{base, n, kq_baseed_propertywindow("Model property", 300, 60), {}, 0, 0, 0, 0, 0};
    baseed_loadmodelwindow(w);
    baseed_buildmodelwindow(w);
    kq_baseed_propertyrun(w.window, [&w] { return baseed_applymodel(w); }, [] {});
}

void kq_baseed_loadmodel(kq_tbase* base, const char* filename)
{
    char path[KQ_STR_BUFFERSIZE];
    if (base == nullptr || !kq_baseed_filename(filename, "Load model", BASEED_MODELFILTER, path)) return;
    kq_baseed_loaded(kq_model_load(base, path), "Model", filename, path);
}

void kq_baseed_savemodel(kq_tbase* base, int n, const char* filename)
{
    n = kq_baseed_choosemodel(base, n, "Select model");
    char path[KQ_STR_BUFFERSIZE];
    if (n < 0 || !kq_baseed_filename(filename, "Save model", BASEED_MODELFILTER, path)) return;
    kq_model_save(kq_baseed_model(base, n), path);
}

void kq_baseed_exportmodel(kq_tbase* base, int n, int lod, const char* filename)
{
    n = kq_baseed_choosemodel(base, n, "Select model");
    if (n < 0) return;
    kq_tskin* skin = kq_model_getskin(kq_baseed_model(base, n));
    if (lod == -1) lod = kq_baseed_chooselod(skin, "Lod ", "Select lod");
    kq_tscn3d* scene = kq_skin_getscn3d(skin, lod);
    char path[KQ_STR_BUFFERSIZE];
    if (scene == nullptr || !kq_baseed_filename(filename, "Export scene", BASEED_SCENEFILTER, path)) return;
    // The writer's clean-up drops unused materials with their pictures, and a skin's pictures are the
    // world's: a copy is written.
    kq_tscn3d* copy = kq_scn3d_copy(scene);
    kq_scn3d_save(copy, path);
    kq_scn3d_free(copy);
}
