// The level record: creation, free, check, names, and the installed level.
#include "engine/level/kq_base.h"

#include "engine/core/kq_array.h"
#include "engine/core/kq_mem.h"
#include "engine/core/kq_str.h"
#include "engine/core/kq_sys.h"
#include "engine/files/kq_field.h"
#include "engine/level/kq_base_internal.h"
#include "engine/level/kq_skin.h"
#include "engine/scene/kq_world3d.h"

// Creates, repairs and frees the level record, and defines the pointer to the installed level,
// which is only read here. kq_base_free keeps the world until kq_base_freeexceptworld has released
// the contents, because models are released against it. kq_base_reportinstalled is the shared
// guard: free and check stop when it reports, while the setters of the name and the field go on
// after the assertion.
kq_tbase* main_tbase = nullptr;

namespace {

void base_freeactors(kq_tbase* base)
{
    // Wrappers and property trees are reached through the actor cells, so both go before the array
    // that holds them.
    kq_base_releasewrappers(base->actor, base->nbactor);
    for (int i = 0; i < base->nbactor; ++i) kq_field_free(base->actor[i].field);
    kq_array_freedebug(&base->nbactor, reinterpret_cast<void**>(&base->actor), kq_basesource, __LINE__);
}

void base_freemodels(kq_tbase* base)
{
    for (int i = 0; i < base->nbmodel; ++i) {
        kq_tmodel* model = &base->model[i];
        // Needs the level's world, which must therefore still exist at this point.
        kq_model_release(base->world3d, model);
        kq_base_releasewrappers(model, 1);
    }
    kq_array_freedebug(&base->nbmodel, reinterpret_cast<void**>(&base->model), kq_basesource, __LINE__);
}

// The event boxes, waypoint graphs and key paths go before the bitmaps, as their collections join
// the level.
void base_freecontents(kq_tbase* base)
{
    kq_base_freeeventbox(base);
    kq_base_freepathfind(base);
    kq_base_freepath(base);
    kq_base_freebitmap(base);
    kq_base_freeshadow(base);
    kq_base_freelight(base);
    // Actors refer to models by index, so they go before the models.
    base_freeactors(base);
    base_freemodels(base);
}

void base_nameifempty(char* name, const char* fallback)
{
    if (name[0] == '\0') kq_str_copy(name, fallback);
}

} // namespace

bool kq_base_reportinstalled(kq_tbase* base)
{
    // A level counts as installed by its flag or by being main_tbase. The null test matters: with
    // no level installed, a null base would otherwise equal the null main_tbase and be reported.
    if (!kq_base_isinstalled(base) && (base == nullptr || main_tbase != base)) return false;
    kq_sys_assert(KQ_BASE_INSTALLEDERROR, kq_basesource, __LINE__);
    return true;
}

kq_tbase* kq_base_new()
{
    // The cleared block gives the level zero counts and null pointers, so the world inserted next
    // finds no old world or models.
    auto* base = static_cast<kq_tbase*>(kq_mem_clearallocdebug(sizeof(kq_tbase), kq_basesource, __LINE__));
    kq_base_insertworld3d(base, kq_world3d_createemptyworld3d());
    return base;
}

void kq_base_free(kq_tbase* base)
{
    // The installed level stays named by main_tbase: freeing it would leave that on freed memory.
    if (base == nullptr || kq_base_reportinstalled(base)) return;
    // Read now because the next call frees the record itself.
    kq_tworld3d* world = base->world3d;
    kq_base_freeexceptworld(base);
    kq_world3d_free(world);
}

// Tests neither for null nor for an installed level; the caller must have done so.
void kq_base_freeexceptworld(kq_tbase* base)
{
    kq_mem_deallocdebug(base->gez, kq_basesource, __LINE__);
    base->gez = nullptr;
    base->gezsize = 0;
    base_freecontents(base);
    kq_field_free(base->field);
    // Runs while the record is still allocated, and only when both the parent and its hook are
    // set.
    if (base->parentclass != nullptr && base->deleteclass != nullptr) base->deleteclass(base->parentclass);
    kq_mem_deallocdebug(base, kq_basesource, __LINE__);
}

void kq_base_check(kq_tbase* base)
{
    if (base == nullptr || kq_base_reportinstalled(base)) return;
    kq_world3d_check(base->world3d);
    for (int i = 0; i < base->nbmodel; ++i) {
        kq_skin_check(base->model[i].skin);
        base_nameifempty(base->model[i].name, "Null_model");
    }
    // Done before the actors are named, so only those that stay get a name.
    kq_base_deleteorphanactors(base);
    for (int i = 0; i < base->nbactor; ++i) base_nameifempty(base->actor[i].name, "Null_actor");
}

void kq_base_deleteorphanactors(kq_tbase* base)
{
    // A model index outside the models, negative ones included, would be used as an index at start.
    for (int i = 0; i < base->nbactor;) {
        const int model = base->actor[i].modelindex;
        if (model < 0 || model >= base->nbmodel)
            kq_base_deleteactor(base, i);
        else
            ++i;
    }
}

// Points into the record, so it is valid only as long as the level.
char* kq_base_getname(kq_tbase* base) { return base != nullptr ? base->name : nullptr; }

void kq_base_setname(kq_tbase* base, const char* name)
{
    if (base == nullptr) return;
    kq_base_reportinstalled(base);
    kq_str_copy(base->name, name);
}

kq_tworld3d* kq_base_getworld3d(kq_tbase* base) { return base != nullptr ? base->world3d : nullptr; }

kq_tfield* kq_base_getfield(kq_tbase* base) { return base->field; }

void kq_base_setfield(kq_tbase* base, kq_tfield* field)
{
    if (base == nullptr) return;
    kq_base_reportinstalled(base);
    base->field = field;
}

int kq_base_isinstalled(kq_tbase* base) { return base != nullptr && (base->flag & KQ_BASE_INSTALLED) != 0; }

int kq_base_ismanaging(kq_tbase* base) { return base != nullptr && (base->flag & KQ_BASE_MANAGING) != 0; }

void kq_base_setparentclass(kq_tbase* base, void* parentclass, kq_tparenthook deleter)
{
    if (base == nullptr) return;
    base->parentclass = parentclass;
    base->deleteclass = deleter;
}
