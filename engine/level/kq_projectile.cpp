// Projectiles: cells of the running level's projectile pool, placed and installed by their class.
#include "engine/level/kq_projectile.h"

#include "engine/level/kq_base_internal.h"
#include "engine/script/kq_zad.h"

namespace {

constexpr char projectile_source[] = "kq_projectile";

// A block of the level's projectile variables when the class's variables fit its cells: the pool is
// sized for the classes that mark projectiles, and a larger class would write past the cell.
void* projectile_newblock(kq_tbase* base, kq_tgel* gel)
{
    // Null is an ordinary answer here: the projectile is still created, and both the save after
    // install and the restore before uninstall are skipped.
    if (base->clonedvar == nullptr || gel == nullptr) return nullptr;
    const int size = kq_zad_getsizeclonedvar(gel);
    // With cells of 64 bytes, a class needing 80 gets no block, and neither does one without
    // variables.
    if (size <= 0 || size > kq_xarray_getsize(base->clonedvar)) return nullptr;
    return kq_xarray_insertcellenddebug(base->clonedvar, projectile_source, __LINE__);
}

// Start, collision, current and last positions all begin at the same point, so the first frame
// sees no movement left over from the origin.
void projectile_place(kq_tactor* projectile, float x, float y, float z, int anglex, int angley, int anglez)
{
    projectile->firstposx = projectile->colposx = projectile->posx = projectile->lastposx = x;
    projectile->firstposy = projectile->colposy = projectile->posy = projectile->lastposy = y;
    projectile->firstposz = projectile->colposz = projectile->posz = projectile->lastposz = z;
    projectile->firstangx = projectile->angx = anglex;
    projectile->firstangy = projectile->angy = angley;
    projectile->firstangz = projectile->angz = anglez;
}

} // namespace

kq_tactor* kq_projectile_create(int model, kq_tgel* gel, int labelinstall, int labeluninstall, int labelmanage,
                                float x, float y, float z, int anglex, int angley, int anglez)
{
    kq_tbase* base = main_tbase;
    // Everything is checked before a cell is taken, so a refused call leaves nothing in the pool.
    if (base == nullptr || base->projectile == nullptr || model < 0 || model >= base->nbmodel) return nullptr;
    auto* projectile =
        static_cast<kq_tactor*>(kq_xarray_insertcellenddebug(base->projectile, projectile_source, __LINE__));
    if (projectile == nullptr) return nullptr;
    *projectile = kq_tactor{};
    projectile->flag = KQ_ACTOR_DISPLAY | KQ_ACTOR_BLENDANIM;
    projectile->gelclass = gel;
    // Labels it was not given are absent rather than the class's first instruction.
    std::fill(std::begin(projectile->label), std::end(projectile->label), -1);
    projectile->label[KQ_LABEL_INSTALL] = labelinstall;
    projectile->label[KQ_LABEL_UNINSTALL] = labeluninstall;
    projectile->label[KQ_LABEL_MANAGE] = labelmanage;
    projectile->modelindex = model;
    projectile->model = &base->model[model];
    // Copied into the projectile, so its own cylinder can change without touching the model shared
    // by other actors.
    projectile->cylinderheight = projectile->model->cylinderheight;
    projectile->cylinderradius = projectile->model->cylinderradius;
    // Full weight, so animation 0 shows at once with no cross-fade from an earlier pose.
    projectile->blendweight = 1.0f;
    projectile->currentsector = -1;
    // Both counters start at the first frame of animation 0, so no animation time lies between
    // them.
    projectile->lastcount = projectile->count = kq_actor_animstart(projectile->model, 0);
    projectile_place(projectile, x, y, z, anglex, angley, anglez);
    projectile->clonedvar = projectile_newblock(base, gel);
    if (gel != nullptr) {
        // The projectile is pushed before the call because the install label takes it as its
        // argument.
        kq_zad_pushvoid(projectile);
        kq_zad_execute(gel, labelinstall, 0, 0.0f, 0);
        // Saved only after install has run, so the block holds the values install gave the class's
        // variables for this projectile.
        if (projectile->clonedvar != nullptr) kq_zad_clonevar(gel, projectile->clonedvar);
    }
    return projectile;
}

void kq_projectile_delete(kq_tactor* projectile)
{
    if (projectile == nullptr) return;
    if (projectile->gelclass != nullptr) {
        // The class is shared by its projectiles, so this one's variables are put back before the
        // uninstall label reads them.
        if (projectile->clonedvar != nullptr) kq_zad_restoreclonedvar(projectile->gelclass, projectile->clonedvar);
        kq_zad_execute(projectile->gelclass, projectile->label[KQ_LABEL_UNINSTALL], 0, 0.0f, 0);
    }
    // Only a mark: the cell stays in the pool until the level's manage pass, so the pointer
    // remains usable for the rest of the calling script.
    projectile->flag |= KQ_ACTOR_PROJECTILEDELETE;
}
