// Helpers shared by the level's and the models' files.
#pragma once

#include "engine/core/kq_vec3.h"
#include "engine/core/kq_xarray.h"
#include "engine/level/kq_base.h"

constexpr char kq_basesource[] = "kq_base";
constexpr char kq_modelsource[] = "kq_model";

// True, after the assertion, when the level runs (or is being installed). Changes that would move or
// free what the running level walks are then not made; the others go on as before.
bool kq_base_reportinstalled(kq_tbase* base);

// The wrapper rule: before a model, actor or light array changes, every wrapper of that kind goes
// through its deleter and the cells forget it.
template <typename Cell> void kq_base_releasewrappers(Cell* cells, int count)
{
    for (int i = 0; i < count; ++i) {
        Cell& cell = cells[i];
        if (cell.parentclass != nullptr && cell.deleteclass != nullptr) cell.deleteclass(cell.parentclass);
        cell.parentclass = nullptr;
        cell.deleteclass = nullptr;
    }
}

// Every actor's model pointer from its model index, after the model array moved.
void kq_base_updatemodelpointers(kq_tbase* base);

// What a model owns but its wrapper: groups, skin (freed in the world) and property tree.
void kq_model_release(kq_tworld3d* world, kq_tmodel* model);

// A model read failure ("NAME" or "GANI"): the line in the loaders' red, then the console window.
void kq_model_reportmissing(const char* line);
// The animation groups of an inline model at the position of the open chunk, in the layout of the
// level file's version: appended to the model; false when a count does not fit the chunk.
bool kq_model_readgroups(int handle, int end, int version, kq_tmodel* model);

// Everything the level owns and the record, but the world, which stays its holder's.
void kq_base_freeexceptworld(kq_tbase* base);
// Actors whose model index names no model are deleted: they would be looked up at start.
void kq_base_deleteorphanactors(kq_tbase* base);
// A copy of an actor owns none of the original's run-time attachments: two records cannot free one.
void kq_base_dropattachments(kq_tactor* actor);

// ---- Running the level's scripts and hooks --------------------------------------------------------

enum kq_tpluginhook : int;

// The hook run with the level (and an int in cell 1 when given); 0 when nothing is registered.
int kq_base_runhook(kq_tpluginhook hook, kq_tbase* base);
int kq_base_runhook(kq_tpluginhook hook, kq_tbase* base, int value);
// The hook run with the level and an actor in cell 1.
int kq_base_runactorhook(kq_tpluginhook hook, kq_tbase* base, kq_tactor* actor);

// What a script label is handed before it runs.
struct kq_tbasearguments {
    bool pass = false;        // the pass number, an int
    int32_t passnumber = 0;
    void* pointer = nullptr;  // then this pointer, when not null
};

// Runs an actor's (or projectile's) label with its cloned variables in place and saved back after;
// the int result register. Nothing and 0 without class or label.
int kq_base_runactorlabel(kq_tactor* actor, int label, const kq_tbasearguments& arguments);

// True, after the assertion, when the level is not the installed one.
bool kq_base_reportnotinstalled(kq_tbase* base);

// Every projectile of the pool, in pool order; the next cell is taken before the visit, which may
// delete the projectile.
template <typename Visit> void kq_base_forprojectiles(kq_tbase* base, Visit visit)
{
    if (base->projectile == nullptr) return;
    for (void* cell = kq_xarray_getcellfirst(base->projectile, 0); cell != nullptr;) {
        void* next = kq_xarray_getnextcell(base->projectile, cell);
        visit(static_cast<kq_tactor*>(cell));
        cell = next;
    }
}

// A bit of the actor's flags set or cleared; nothing for a null actor.
inline void kq_actor_setflagbit(kq_tactor* actor, uint32_t bit, bool on)
{
    if (actor == nullptr) return;
    if (on) {
        actor->flag |= bit;
    } else {
        actor->flag &= ~bit;
    }
}

// 1 when the bit is set, 0 for a null actor.
inline int kq_actor_hasflagbit(const kq_tactor* actor, uint32_t bit)
{
    return actor != nullptr && (actor->flag & bit) != 0 ? 1 : 0;
}

// Where an animation starts, from the plug-in's skin when the model has one.
uint32_t kq_actor_animstart(kq_tmodel* model, int n);

// A projectile goes: its sound, wrapper and cloned variables with it.
void kq_base_deleteprojectile(kq_tbase* base, kq_tactor* projectile);

// ---- Collisions with posed skins ------------------------------------------------------------------

// The actor's skin posed in the level's world for a collision test, its coarsest existing level of
// detail, with only the objects the mask takes shown; null (nothing changed) without a scene. The
// hidden states go back with kq_base_restorecollisionview.
kq_tscn3d* kq_base_posecollisionskin(kq_tbase* base, kq_tactor* actor, uint32_t mask);
void kq_base_restorecollisionview(kq_tscn3d* scene);
// The ends of the actor's cylinder axis: the feet up to the height, or the height either side of
// them when the model mirrors it.
void kq_actor_getaxis(const kq_tactor* actor, kq_tvec* a, kq_tvec* b);
