// The level's collections: models, actors, lights and bitmaps, the world exchange and the packed
// script. The key paths, waypoint graphs, event boxes and projected shadows join here as they come.
#include "engine/core/kq_array.h"
#include "engine/core/kq_mem.h"
#include "engine/core/kq_str.h"
#include "engine/files/kq_field.h"
#include "engine/image/kq_bitmap.h"
#include "engine/level/kq_base.h"
#include "engine/level/kq_base_internal.h"
#include "engine/level/kq_skin.h"
#include "engine/scene/kq_light.h"
#include "engine/scene/kq_material3d.h"
#include "engine/scene/kq_world3d.h"

namespace {

// The cell n of a value array, null out of range.
template <typename Cell> Cell* base_cell(Cell* cells, int count, int n)
{
    // A count of 0 fails for each n, so an empty collection gives null without its array pointer
    // being touched.
    return n >= 0 && n < count ? &cells[n] : nullptr;
}

// The first cell of that name (its first member), without case.
template <typename Cell> Cell* base_namedcell(Cell* cells, int count, const char* name)
{
    // A null name ends the loop before its first pass and so matches nothing. Where several cells
    // share a name, the lowest index wins.
    for (int i = 0; name != nullptr && i < count; ++i)
        if (kq_str_cmpcase(cells[i].name, name) == 0) return &cells[i];
    return nullptr;
}

// Searches by address, not by content: the pointer must lead into this very array and be taken
// after its last move. The caller chooses the answer for no match, 0 for models and lights and -1
// for actors.
template <typename Cell> int base_cellindex(const Cell* cells, int count, const Cell* cell, int absent)
{
    for (int i = 0; i < count; ++i)
        if (&cells[i] == cell) return i;
    return absent;
}

// Appends at *count, so the new cell is the last one. Both the count and the array pointer are
// passed by address because the insertion may change them; cell pointers taken earlier have to be
// fetched again.
template <typename Cell> Cell* base_appendcell(int32_t* count, Cell** cells)
{
    return static_cast<Cell*>(kq_array_insertcelldebug(count, reinterpret_cast<void**>(cells), sizeof(Cell), *count,
                                                       kq_basesource, __LINE__));
}

// Only the record itself goes. What it owns, such as a field tree or a material, has to be freed
// by the caller beforehand, while the cell can still be read.
template <typename Cell> void base_deletecell(int32_t* count, Cell** cells, int n)
{
    kq_array_deletecelldebug(count, reinterpret_cast<void**>(cells), sizeof(Cell), n, kq_basesource, __LINE__);
}

// Passing null through lets the getters below chain a material lookup with this one and need no
// check between them.
kq_tbitmap* base_picture(kq_tmaterial3d* material) { return material != nullptr ? material->bitmap : nullptr; }

// The copy of an actor owns none of the original's run-time attachments: two records cannot free
// one.
void base_dropattachments(kq_tactor* actor)
{
    actor->physic = nullptr;
    actor->automat = nullptr;
    actor->matrix = nullptr;
    actor->clonedvar = nullptr;
    // The count and both ends of the list are cleared together, so the copy starts with an empty
    // list while the original keeps its messages.
    actor->nbmessage = 0;
    actor->messagehead = actor->messagetail = nullptr;
}

} // namespace

// Rebuilds the actors' model pointers from modelindex, which stays meaningful when the model array
// moves. It has to run after each insertion or deletion of a model; an index outside the array
// gives a null pointer.
void kq_base_updatemodelpointers(kq_tbase* base)
{
    for (int i = 0; i < base->nbactor; ++i)
        base->actor[i].model = base_cell(base->model, base->nbmodel, base->actor[i].modelindex);
}

// ---- Models ---------------------------------------------------------------------------------------

void kq_base_insertmodel(kq_tbase* base, const char* name)
{
    // A true result from kq_base_reportinstalled refuses the change. Models, actors and the world
    // obey it; lights, bitmaps and the packed script make the same call but carry on whatever it
    // returns.
    if (base == nullptr || kq_base_reportinstalled(base)) return;
    // Comes before the append, while the array and its count still describe the cells the wrappers
    // were made for.
    kq_base_releasewrappers(base->model, base->nbmodel);
    kq_str_copy(base_appendcell(&base->nbmodel, &base->model)->name, name);
    // The append may have moved the models, which would leave the actors pointing at their old
    // place.
    kq_base_updatemodelpointers(base);
}

// Deletes the model together with the actors that use it, then closes the gap in the indices. With
// n = 1, an actor of model 0 stays as it is, one of model 1 is deleted, and those of models 2 and
// 3 now refer to 1 and 2.
void kq_base_deletemodel(kq_tbase* base, int n)
{
    if (base == nullptr || n < 0 || n >= base->nbmodel || kq_base_reportinstalled(base)) return;
    // The index advances only when the actor stays: after a deletion the next actor has moved into
    // cell i and must be looked at too.
    for (int i = 0; i < base->nbactor;) {
        kq_tactor* actor = &base->actor[i];
        if (actor->modelindex == n) {
            kq_base_deleteactor(base, i);
            continue;
        }
        if (actor->modelindex > n) --actor->modelindex;
        ++i;
    }
    // What the model holds is released while its cell is still in place; the deletion below only
    // closes the gap.
    kq_model_release(base->world3d, &base->model[n]);
    kq_base_releasewrappers(base->model, base->nbmodel);
    base_deletecell(&base->nbmodel, &base->model, n);
    // The models behind n have each moved down one cell, so the pointers are taken anew from the
    // lowered indices.
    kq_base_updatemodelpointers(base);
}

int kq_base_getnbmodel(kq_tbase* base) { return base != nullptr ? base->nbmodel : 0; }

kq_tmodel* kq_base_getindexedmodel(kq_tbase* base, int n)
{
    return base != nullptr ? base_cell(base->model, base->nbmodel, n) : nullptr;
}

kq_tmodel* kq_base_getnamedmodel(kq_tbase* base, const char* name)
{
    return base != nullptr ? base_namedcell(base->model, base->nbmodel, name) : nullptr;
}

int kq_base_getmodelindex(kq_tbase* base, kq_tmodel* model)
{
    // A model that is not in the level gives 0, the same as the first model, so the caller must
    // know that the pointer belongs here.
    return base != nullptr ? base_cellindex(base->model, base->nbmodel, model, 0) : 0;
}

// ---- Actors ---------------------------------------------------------------------------------------

void kq_base_insertactor(kq_tbase* base, const char* name, int model, float x, float y, float z, int anglex,
                         int angley, int anglez)
{
    // The model has to exist already: with no models in the level the range is empty and no actor
    // can be inserted.
    if (base == nullptr || model < 0 || model >= base->nbmodel || kq_base_reportinstalled(base)) return;
    kq_base_releasewrappers(base->actor, base->nbactor);
    kq_tactor* actor = base_appendcell(&base->nbactor, &base->actor);
    kq_str_copy(actor->name, name);
    actor->modelindex = model;
    // This pointer holds until the model array next changes. The lasting link is modelindex, from
    // which kq_base_updatemodelpointers restores it.
    actor->model = &base->model[model];
    actor->firstposx = x, actor->firstposy = y, actor->firstposz = z;
    actor->firstangx = anglex, actor->firstangy = angley, actor->firstangz = anglez;
}

void kq_base_deleteactor(kq_tbase* base, int n)
{
    if (base == nullptr || n < 0 || n >= base->nbactor || kq_base_reportinstalled(base)) return;
    kq_base_releasewrappers(base->actor, base->nbactor);
    // Each actor owns its field tree, so the tree goes before the record that points to it.
    kq_field_free(base->actor[n].field);
    base_deletecell(&base->nbactor, &base->actor, n);
}

void kq_base_copyactor(kq_tbase* base, int n)
{
    // The copy keeps the original's name, so a search by name still stops at the original or at an
    // earlier namesake; the new actor is reached through the last index.
    if (base == nullptr || n < 0 || n >= base->nbactor || kq_base_reportinstalled(base)) return;
    kq_base_releasewrappers(base->actor, base->nbactor);
    // The append may move the cells: the original is read before it.
    kq_tactor copy = base->actor[n];
    // kq_base_deleteactor frees the tree of each record, so two actors sharing one would free it
    // twice.
    copy.field = kq_field_copy(copy.field);
    base_dropattachments(&copy);
    *base_appendcell(&base->nbactor, &base->actor) = copy;
}

int kq_base_getnbactor(kq_tbase* base) { return base != nullptr ? base->nbactor : 0; }

kq_tactor* kq_base_getindexedactor(kq_tbase* base, int n)
{
    return base != nullptr ? base_cell(base->actor, base->nbactor, n) : nullptr;
}

kq_tactor* kq_base_getnamedactor(kq_tbase* base, const char* name)
{
    return base != nullptr ? base_namedcell(base->actor, base->nbactor, name) : nullptr;
}

int kq_base_getactorindex(kq_tbase* base, kq_tactor* actor)
{
    // Here a missing actor can be told from the first one, as -1 is no index.
    return base != nullptr ? base_cellindex(base->actor, base->nbactor, actor, -1) : -1;
}

// ---- Lights ---------------------------------------------------------------------------------------

void kq_base_insertlight(kq_tbase* base, const char* name)
{
    if (base == nullptr) return;
    kq_base_reportinstalled(base);
    kq_base_releasewrappers(base->light, base->nblight);
    kq_tlight* light = base_appendcell(&base->nblight, &base->light);
    kq_str_copy(light->name, name);
    // A new light is white, with 255 in each channel, and has a radius of 1000 until the caller
    // sets something else.
    light->colorr = light->colorg = light->colorb = 255;
    light->radius = 1000.0f;
}

void kq_base_deletelight(kq_tbase* base, int n)
{
    if (base == nullptr || n < 0 || n >= base->nblight) return;
    kq_base_reportinstalled(base);
    kq_base_releasewrappers(base->light, base->nblight);
    kq_field_free(base->light[n].field);
    base_deletecell(&base->nblight, &base->light, n);
}

void kq_base_freelight(kq_tbase* base)
{
    if (base == nullptr) return;
    kq_base_reportinstalled(base);
    kq_base_releasewrappers(base->light, base->nblight);
    // The trees are reachable only through the cells, so they are freed before the array.
    for (int i = 0; i < base->nblight; ++i) kq_field_free(base->light[i].field);
    kq_array_freedebug(&base->nblight, reinterpret_cast<void**>(&base->light), kq_basesource, __LINE__);
}

int kq_base_getnblight(kq_tbase* base) { return base != nullptr ? base->nblight : 0; }

kq_tlight* kq_base_getindexedlight(kq_tbase* base, int n)
{
    return base != nullptr ? base_cell(base->light, base->nblight, n) : nullptr;
}

kq_tlight* kq_base_getnamedlight(kq_tbase* base, const char* name)
{
    return base != nullptr ? base_namedcell(base->light, base->nblight, name) : nullptr;
}

int kq_base_getlightindex(kq_tbase* base, kq_tlight* light)
{
    return base != nullptr ? base_cellindex(base->light, base->nblight, light, 0) : 0;
}

// ---- Bitmaps --------------------------------------------------------------------------------------

void kq_base_insertbitmap(kq_tbase* base, kq_tbitmap* picture)
{
    if (base == nullptr || picture == nullptr) return;
    kq_base_reportinstalled(base);
    // Looks for a material to reuse. A picture already held changes nothing, one with the name of
    // a held picture takes its place, and otherwise a new material is appended below.
    for (int i = 0; i < base->nbbitmap; ++i) {
        kq_tmaterial3d* material = base->bitmap[i];
        kq_tbitmap* held = base_picture(material);
        // Freeing a picture the level holds already would leave it to the material, freed.
        if (held == picture) return;
        if (held == nullptr || kq_str_cmpcase(held->name, picture->name) != 0) continue;
        kq_bitmap_free(held);
        // Cleared before the new picture is set, so that the material does not point to a freed
        // one during that call.
        material->bitmap = nullptr;
        // The material object stays the same, so its index and the pointers others hold to it
        // remain good.
        kq_material3d_setbitmap(material, picture);
        return;
    }
    // The level keeps pictures only inside materials, so a new picture gets one of its own.
    kq_tmaterial3d* material = kq_material3d_new();
    kq_material3d_setbitmap(material, picture);
    *base_appendcell(&base->nbbitmap, &base->bitmap) = material;
}

void kq_base_deletebitmap(kq_tbase* base, int n)
{
    if (base == nullptr || n < 0 || n >= base->nbbitmap) return;
    kq_base_reportinstalled(base);
    // The cells are pointers, so deleting one would not free the material it leads to.
    kq_material3d_free(base->bitmap[n]);
    base_deletecell(&base->nbbitmap, &base->bitmap, n);
}

void kq_base_freebitmap(kq_tbase* base)
{
    if (base == nullptr) return;
    kq_base_reportinstalled(base);
    for (int i = 0; i < base->nbbitmap; ++i) kq_material3d_free(base->bitmap[i]);
    kq_array_freedebug(&base->nbbitmap, reinterpret_cast<void**>(&base->bitmap), kq_basesource, __LINE__);
}

int kq_base_getnbbitmap(kq_tbase* base) { return base != nullptr ? base->nbbitmap : 0; }

kq_tmaterial3d* kq_base_getindexedbitmapmaterial3d(kq_tbase* base, int n)
{
    // base_cell would give the address of the cell, a pointer to a pointer; here the cell's own
    // value is wanted.
    return base != nullptr && n >= 0 && n < base->nbbitmap ? base->bitmap[n] : nullptr;
}

kq_tbitmap* kq_base_getindexedbitmap(kq_tbase* base, int n)
{
    return base_picture(kq_base_getindexedbitmapmaterial3d(base, n));
}

kq_tmaterial3d* kq_base_getnamedbitmapmaterial3d(kq_tbase* base, const char* name)
{
    for (int i = 0; base != nullptr && name != nullptr && i < base->nbbitmap; ++i) {
        // A material may have no picture; it then has no name to compare and is passed over.
        const kq_tbitmap* picture = base_picture(base->bitmap[i]);
        if (picture != nullptr && kq_str_cmpcase(picture->name, name) == 0) return base->bitmap[i];
    }
    return nullptr;
}

kq_tbitmap* kq_base_getnamedbitmap(kq_tbase* base, const char* name)
{
    return base_picture(kq_base_getnamedbitmapmaterial3d(base, name));
}

int kq_base_getbitmapindex(kq_tbase* base, kq_tbitmap* picture)
{
    for (int i = 0; base != nullptr && picture != nullptr && i < base->nbbitmap; ++i)
        if (base_picture(base->bitmap[i]) == picture) return i;
    // No match and the first bitmap both give 0.
    return 0;
}

int kq_base_getbitmapmaterial3dindex(kq_tbase* base, kq_tmaterial3d* material)
{
    for (int i = 0; base != nullptr && material != nullptr && i < base->nbbitmap; ++i)
        if (base->bitmap[i] == material) return i;
    return 0;
}

// ---- World and packed script ----------------------------------------------------------------------

void kq_base_insertworld3d(kq_tbase* base, kq_tworld3d* world)
{
    // Taking its own world would free it.
    if (base == nullptr || world == nullptr || world == base->world3d || kq_base_reportinstalled(base)) return;
    // Every copy is made before any old skin goes: freeing a skin first takes its clones' shared
    // animations away.
    kq_tskin** copies = static_cast<kq_tskin**>(
        kq_mem_clearallocdebug(static_cast<uint32_t>(sizeof(kq_tskin*)) * (base->nbmodel + 1), kq_basesource, __LINE__));
    // The table has one slot more than there are models, so a level without models still asks for
    // a block that is not empty. With 3 models it has 4 slots, the last unused.
    for (int i = 0; i < base->nbmodel; ++i) copies[i] = kq_skin_copy(base->model[i].skin);
    // The old skins are freed against the old world, so this has to come before that world is
    // freed.
    for (int i = 0; i < base->nbmodel; ++i) kq_skin_free(base->world3d, base->model[i].skin);
    kq_world3d_free(base->world3d);
    base->world3d = world;
    for (int i = 0; i < base->nbmodel; ++i) {
        kq_tskin* skin = base->model[i].skin = copies[i];
        // The copies were made while the old world was in place, so each detail level is now
        // brought up to date with the new one.
        for (int level = 0; level < KQ_SKIN_NBLEVEL; ++level) kq_world3d_updatescn3d(world, kq_skin_getscn3d(skin, level));
    }
    // Only the temporary table goes; the skins in it now belong to the models.
    kq_mem_deallocdebug(copies, kq_basesource, __LINE__);
}

void kq_base_getgez(kq_tbase* base, int32_t* size, void** data)
{
    // Either output may be left out by passing null. The data is the level's own block, not a
    // copy.
    if (size != nullptr) *size = base != nullptr ? base->gezsize : 0;
    if (data != nullptr) *data = base != nullptr ? base->gez : nullptr;
}

void kq_base_setgez(kq_tbase* base, int size, void* data)
{
    if (base == nullptr) return;
    kq_base_reportinstalled(base);
    // The pointer is stored as given, and size must match its block: saving writes exactly that
    // many bytes from it.
    base->gezsize = size;
    base->gez = data;
}
