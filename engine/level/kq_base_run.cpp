// The running level's lifecycle: install, start, stop, restart, uninstall, and the install passes in
// which the hook, the base class and the actors' classes prepare the level until none asks for more.
#include "engine/core/kq_mem.h"
#include "engine/core/kq_str.h"
#include "engine/core/kq_sys.h"
#include "engine/core/kq_toolhook.h"
#include "engine/files/kq_field.h"
#include "engine/files/kq_file.h"
#include "engine/files/kq_packfile.h"
#include "engine/kernel/kq_driver.h"
#include "engine/kernel/kq_plugin.h"
#include "engine/level/kq_automat.h"
#include "engine/level/kq_base_internal.h"
#include "engine/level/kq_eventbox.h"
#include "engine/level/kq_particle.h"
#include "engine/level/kq_physic.h"
#include "engine/level/kq_skin.h"
#include "engine/scene/kq_geom.h"
#include "engine/scene/kq_light.h"
#include "engine/scene/kq_material3d.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/scene/kq_world3d.h"
#include "engine/script/kq_zad.h"

namespace {

// The two names exist as memory files only while base_loadprogram runs.
constexpr char base_packname[] = "base.pak";
constexpr char base_programname[] = "base.gex";
constexpr char base_classname[] = "base";
// A class having this label counts as a projectile class when base_bindclasses sizes the
// cloned-variable pool.
constexpr char base_projectilelabel[] = "base::classprojectile";
// The order is binding: base_setbaselabels matches the entries to the level's fields by position,
// and the actors' labels are indexed in the same order.
constexpr const char* base_labelnames[KQ_NBLABEL] = {"install",   "uninstall",      "manage",        "display2d",
                                                     "display3d", "memorycardload", "memorycardsave"};
// The driver's capability of static hardware geometry.
constexpr int base_staticgeomcapability = 5;
// At most this many progress messages are shown for the skins, however many models there are.
constexpr int base_nbskinmessage = 10;

// The level editor shows a level without its scripts when it asks for fast rendering.
bool base_fastrendering()
{
    // The setting is read only in edit mode, so a game run always loads its scripts. A missing key
    // counts as 0.
    return kq_toolshooks.base_editmode() != 0 &&
           kq_field_getnamedkeyint(kq_sys_getfield(), "baseeditor_fastrendering", 0) != 0;
}

bool base_isbaseclass(kq_tgel* gel) { return kq_str_cmpcase(kq_zad_getclassname(gel), base_classname) == 0; }

// The count is read once before the loop, so a visit must not load or free classes.
template <typename Visit> void base_forclasses(Visit visit)
{
    const int count = kq_zad_getnbclass();
    for (int i = 0; i < count; ++i) visit(kq_zad_getindexedclass(i));
}

// The packed script unpacked and loaded through two memory files, which go again.
void base_loadprogram(kq_tbase* base)
{
    if (base->gez == nullptr || base->gezsize <= 0) return;
    kq_filememory_directinstall(base_packname, base->gez, base->gezsize);
    void* program = nullptr;
    int size = 0;
    kq_packfile_load(base_packname, nullptr, &program, &size);
    // Uninstalled before the result is checked, so the memory file goes whether or not the
    // unpacking gave a program.
    kq_filememory_uninstall(base_packname);
    if (program == nullptr) return;
    kq_filememory_directinstall(base_programname, program, size);
    base->zad = kq_zad_load(base_programname);
    kq_filememory_uninstall(base_programname);
    // Freed last, after both the loading and the memory file that lies over this buffer are done
    // with it.
    kq_mem_deallocdebug(program, kq_basesource, __LINE__);
}

// The classes are walked after loading, so those of the level's own program are announced to the
// tools as well.
void base_loadscripts(kq_tbase* base)
{
    base_loadprogram(base);
    base_forclasses([](kq_tgel* gel) { kq_toolkithooks.geltools_ginstall(gel); });
}

// The label is looked up by name because the base class and its labels are not bound yet:
// base_bindclasses does that later, during the start. The level is pushed as the argument.
void base_runpreinstall(kq_tbase* base)
{
    base_forclasses([base](kq_tgel* gel) {
        const int label = kq_zad_getlabeladress(gel, "preinstall");
        if (!base_isbaseclass(gel) || label < 0) return;
        kq_zad_pushvoid(base);
        kq_zad_execute(gel, label, 0, 0.0f, 0);
    });
}

// Clearing the pointer keeps a second call from releasing the same program again. The classes must
// not run any label after this.
void base_releaseprogram(kq_tbase* base)
{
    kq_zad_freelink(base->zad);
    base->zad = nullptr;
}

// Each level picture becomes a world material of its own.
void base_installbitmaps(kq_tbase* base)
{
    // The world receives a copy, so its materials and the level's pictures can be released
    // independently.
    for (int i = 0; i < base->nbbitmap; ++i)
        kq_world3d_insertmaterial3d(base->world3d, kq_material3d_copy(base->bitmap[i]));
}

// The scene flags of one level of a model's skin: materials shared with the world, static hardware
// geometry only where nothing moves its points apart from the keys.
uint32_t base_skinsceneflags(const kq_tmodel& model, int level, bool staticgeom)
{
    // A model with KQ_MODEL_DYNAMICGEOM gets both exclusions. One with welds or with
    // KQ_MODEL_NOSTATICGEOM loses just the static geometry. A plain model keeps both kinds if the
    // driver offers static geometry.
    const bool welded = kq_skin_getnbweld(model.skin, level) > 0;
    const bool dynamic = (model.flag & (KQ_MODEL_DYNAMICGEOM | KQ_MODEL_NOSTATICGEOM)) != 0;
    uint32_t flags = KQ_SCN3D_SHAREDMATERIAL;
    if (!staticgeom || welded || dynamic) flags |= KQ_SCN3D_NOSTATICGEOM;
    if ((model.flag & KQ_MODEL_DYNAMICGEOM) != 0) flags |= KQ_SCN3D_NODYNAMICGEOM;
    return flags;
}

void base_installmodels(kq_tbase* base)
{
    const bool staticgeom = kq_driver_extgetint(base_staticgeomcapability) != 0;
    int shown = 0;
    for (int i = 0; i < base->nbmodel; ++i) {
        // Spreads the messages evenly: with 25 models they come at index 0, 3, 5, 8 and so on, ten
        // in all. With 3 models each index gives one message. The division is not reached without
        // models.
        if (shown < base_nbskinmessage && i * base_nbskinmessage / base->nbmodel >= shown) {
            kq_sys_launchprogressbar("Installing skins...");
            ++shown;
        }
        kq_tmodel& model = base->model[i];
        for (int level = 0; level < KQ_SKIN_NBLEVEL; ++level) {
            kq_tscn3d* scene = kq_skin_getscn3d(model.skin, level);
            // The flags are replaced, not added to, and must be in place before kq_skin_install
            // sees the scenes.
            if (scene != nullptr) scene->flags = base_skinsceneflags(model, level, staticgeom) | KQ_SCN3D_SCENEMATRIX;
        }
        kq_skin_install(base->world3d, model.skin);
        model.index = i;
    }
}

void base_setdefaults(kq_tbase* base)
{
    // The whole flag word is overwritten, including KQ_BASE_INSTALLED and the display lock. That
    // is why install and restart set the installed flag after kq_base_start and not before.
    base->flag = kq_field_getnamedkeyint(kq_sys_getfield(), "render_shadow", 0) != 0 ? uint32_t{KQ_BASE_SHADOW} : 0u;
    base->timer = 0;
    base->camerasector = -1;
    base->cameraposx = base->cameraposy = base->cameraposz = 0.0f;
    base->cameraangx = base->cameraangy = base->cameraangz = 0;
    // With these limits a body is drawn at full detail below 1024, at level 1 up to 2048 and at
    // level 2 from there, as far as its skin has the scenes.
    base->distancelod1 = 1024.0f;
    base->distancelod2 = 2048.0f;
    const int32_t planecolor[4] = {255, 0, 0, 0}, color[4] = {255, 128, 128, 128};
    std::copy(std::begin(planecolor), std::end(planecolor), base->globalshadowplanecolor);
    std::copy(std::begin(color), std::end(color), base->globalshadowcolor);
    base->globalshadowplanerender = 2;
    base->globalshadowplanematerial = 0;
    base->globalshadowcollisionid = 1;
    base->globalshadowprecision = 3.0f;
    // Actor shadows are exact below 512, flat from 512 to below 1024 and absent beyond.
    base->globalshadowdistancelod1 = 512.0f;
    base->globalshadowdistancelod2 = 1024.0f;
}

void base_startactor(kq_tbase* base, kq_tactor* actor)
{
    // The run-time state is reset without freeing anything: the pointers below are simply nulled.
    // On a restart base_stopactor must have released them first, or they would be lost.
    actor->flag = KQ_ACTOR_DISPLAY | KQ_ACTOR_BLENDANIM;
    actor->gelclass = nullptr;
    // The index is used unchecked, so it must name an existing model; kq_base_deleteorphanactors
    // removes actors for which it does not.
    actor->model = &base->model[actor->modelindex];
    actor->cylinderheight = actor->model->cylinderheight;
    actor->cylinderradius = actor->model->cylinderradius;
    actor->collisionmask = 0;
    actor->link = nullptr;
    std::fill(std::begin(actor->linkobj3d), std::end(actor->linkobj3d), nullptr);
    actor->nextlink = nullptr;
    actor->physic = nullptr;
    actor->automat = nullptr;
    actor->nextanim = 0;
    actor->currentsector = -1;
    actor->clonedvar = nullptr;
    actor->nbmessage = 0;
    actor->messagehead = actor->messagetail = nullptr;
    actor->soundstate = KQ_ACTOR_SOUNDNONE;
    kq_actor_resetanimcount(actor);
    // Last, current and collision position all begin at the starting point, so the first frame
    // sees no movement from an older place.
    actor->lastposx = actor->posx = actor->colposx = actor->firstposx;
    actor->lastposy = actor->posy = actor->colposy = actor->firstposy;
    actor->lastposz = actor->posz = actor->colposz = actor->firstposz;
    actor->groundnormx = 0.0f, actor->groundnormy = -1.0f, actor->groundnormz = 0.0f;
    actor->angx = actor->firstangx, actor->angy = actor->firstangy, actor->angz = actor->firstangz;
}

// A receiver takes its sector's scene, its object and its material by name; a receiver whose sector
// is missing stays as it was.
void base_startshadow(kq_tworld3d* world, kq_tshadow* shadow)
{
    kq_tworld3dsector* sector = kq_world3d_getnamedsector(world, shadow->sectorname);
    if (sector == nullptr) return;
    kq_tscn3d* scene = kq_world3d_getsectorscn3d(sector);
    shadow->scn3d = scene;
    shadow->sector = kq_world3d_getsectorindex(world, sector);
    // An empty name means the whole sector, which is marked by the index -1 and makes the receiver
    // a plane for the actors' shadows.
    kq_tobj3d* object = shadow->objectname[0] != '\0' ? kq_scn3d_getnamedobj3d(scene, shadow->objectname) : nullptr;
    shadow->obj3dindex = object != nullptr ? kq_scn3d_getobj3dindex(scene, object) : -1;
    // A named object that was not found also has index -1 and would pass for a whole-sector plane.
    // Without a scene the renderer skips the receiver instead.
    if (object == nullptr && shadow->objectname[0] != '\0') shadow->scn3d = nullptr;
    shadow->material = kq_world3d_getmaterial3dindex(world, kq_world3d_getnamedmaterial3d(world, shadow->materialname));
}

// A label the class lacks gets a negative address, which the code that runs labels takes as
// nothing to do.
void base_findlabels(kq_tgel* gel, int32_t (&label)[KQ_NBLABEL])
{
    for (int i = 0; i < KQ_NBLABEL; ++i) label[i] = kq_zad_getlabeladress(gel, base_labelnames[i]);
}

void base_setbaselabels(kq_tbase* base, const int32_t (&label)[KQ_NBLABEL])
{
    // The fields must stand in the order of base_labelnames, since both are walked with the same
    // index.
    int32_t* const fields[KQ_NBLABEL] = {&base->labelinstall,   &base->labeluninstall,     &base->labelmanage,
                                         &base->labeldisplay2d, &base->labeldisplay3d,     &base->labelmemorycardload,
                                         &base->labelmemorycardsave};
    for (int i = 0; i < KQ_NBLABEL; ++i) *fields[i] = label[i];
}

// The base class and the actors' classes with their labels; the largest cloned-variable size of the
// classes whose objects may be projectiles.
int base_bindclasses(kq_tbase* base)
{
    int clonedsize = 0;
    base->gelclass = nullptr;
    // Reset first, so a level whose scripts have no base class keeps no labels from an earlier
    // start.
    base_setbaselabels(base, {-1, -1, -1, -1, -1, -1, -1});
    base_forclasses([&](kq_tgel* gel) {
        // All projectiles share one pool of equal cells, so the largest class decides: sizes of 24
        // and 40 give cells of 40.
        if (kq_zad_getlabeladress(gel, base_projectilelabel) >= 0)
            clonedsize = std::max(clonedsize, kq_zad_getsizeclonedvar(gel));
        int32_t label[KQ_NBLABEL];
        base_findlabels(gel, label);
        if (base_isbaseclass(gel)) {
            base->gelclass = gel;
            base_setbaselabels(base, label);
        }
        // Several actors may share a class, so the search goes through all of them. An actor whose
        // class is not found keeps the null class from base_startactor and runs no labels.
        for (int i = 0; i < base->nbactor; ++i) {
            kq_tactor& actor = base->actor[i];
            if (kq_str_cmpcase(actor.classname, kq_zad_getclassname(gel)) != 0) continue;
            actor.gelclass = gel;
            std::copy(std::begin(label), std::end(label), actor.label);
        }
    });
    return clonedsize;
}

kq_txarray* base_newpool(int cellsize) { return kq_xarray_newfreelistdebug(cellsize, kq_basesource, __LINE__); }

// Takes the address of the pool pointer so that it can be nulled; walks such as
// kq_base_forprojectiles then find no pool and do nothing.
void base_freepool(kq_txarray** pool)
{
    kq_xarray_freedebug(*pool, kq_basesource, __LINE__);
    *pool = nullptr;
}

// Pass p runs every participant whose last result asked for more (all of them in pass 0); the passes
// end with the first in which none asked, or after the last allowed one with a script error.
void base_installpasses(kq_tbase* base)
{
    // Example: everyone runs in pass 0 and only the base class returns 1. Pass 1 then runs the
    // base class alone; if it returns 0, nobody asked and the passes end after two.
    int hookresult = 0;
    for (int pass = 0; pass < KQ_BASE_MAXPASS; ++pass) {
        int any = 0;
        if (pass == 0 || hookresult != 0) {
            hookresult = kq_base_runhook(kq_hook_base_installcb, base, pass);
            any = hookresult;
        }
        // base->result holds the answer of the last pass the base class took part in. Pass 0
        // ignores it, so a value left from an earlier run does no harm.
        if (base->gelclass != nullptr && base->labelinstall >= 0 && (pass == 0 || base->result != 0)) {
            kq_zad_pushint(pass);
            kq_zad_pushvoid(base);
            kq_zad_execute(base->gelclass, base->labelinstall, 0, 0.0f, 0);
            base->result = kq_zad_getvariabledresult();
            any |= base->result;
        }
        for (int i = 0; i < base->nbactor; ++i) {
            kq_tactor* actor = &base->actor[i];
            // An actor that once returned 0 is finished: its result stays 0 and it is not asked
            // again in later passes.
            if (pass != 0 && actor->result == 0) continue;
            actor->result = kq_base_runactorlabel(actor, actor->label[KQ_LABEL_INSTALL], {true, pass, actor});
            any |= actor->result;
        }
        if (any == 0) return;
    }
    kq_geltools_error(kq_basesource, __LINE__);
}

// The pools must all exist before the install passes, because the labels run there can already
// launch lights, particles or projectiles. The classes are bound before the cloned-variable pool
// is made, as its cell size comes from them.
void base_startscripts(kq_tbase* base)
{
    kq_sys_launchprogressbar("Installing base Zad classes...");
    base->message = base_newpool(sizeof(kq_tactormessage));
    const int clonedsize = base_bindclasses(base);
    kq_sys_launchprogressbar("Installing base projectiles...");
    base->projectile = base_newpool(sizeof(kq_tactor));
    // None when no class marks projectiles: cells of no bytes hold nothing.
    base->clonedvar = base_newpool(clonedsize);
    kq_sys_launchprogressbar("Installing base particles...");
    kq_particle_install();
    base->particle = base_newpool(sizeof(kq_tparticle));
    base->immediatelight = base_newpool(sizeof(kq_tlight));
    kq_sys_launchprogressbar("Executing base Zad classes...");
    base_installpasses(base);
}

void base_stopactor(kq_tactor* actor)
{
    kq_actor_freemessage(actor, -1);
    if (actor->gelclass != nullptr) {
        // The uninstall label runs while the actor still has its cloned variables, physics and
        // automaton; these are released only afterwards. Nulling the class then keeps further
        // labels from running.
        kq_base_runactorlabel(actor, actor->label[KQ_LABEL_UNINSTALL], {});
        actor->gelclass = nullptr;
    }
    // An actor's cloned variables are a memory block of their own, unlike a projectile's, which
    // are a cell of the level's pool.
    kq_mem_deallocdebug(actor->clonedvar, kq_basesource, __LINE__);
    actor->clonedvar = nullptr;
    kq_physic_free(actor->physic);
    kq_automat_free(actor->automat);
    actor->physic = nullptr;
    actor->automat = nullptr;
    kq_actor_deletecustommatrix(actor);
}

// Refused, after the assertion, while a frame's manage passes walk the pools a stop frees.
bool base_reportmanaging(kq_tbase* base)
{
    if (!kq_base_ismanaging(base)) return false;
    kq_sys_assert(KQ_BASE_MANAGINGERROR, kq_basesource, __LINE__);
    return true;
}

// Separate from kq_base_start because the start overwrites the flags; it has to be called after
// it.
void base_setinstalled(kq_tbase* base) { base->flag |= KQ_BASE_INSTALLED; }

} // namespace

void kq_base_install(kq_tbase* base)
{
    if (base == nullptr) return;
    // A second level would take main_tbase from under the running one's pools.
    if (kq_base_isinstalled(base) || main_tbase != nullptr) {
        kq_sys_assert(KQ_BASE_INSTALLEDERROR, kq_basesource, __LINE__);
        return;
    }
    // Set before the first hook, so hooks and scripts that run during the installation already
    // find the level there.
    main_tbase = base;
    kq_sys_launchprogressbar("Installing base...");
    kq_base_runhook(kq_hook_base_preinstallcb, base);
    kq_sys_launchprogressbar("Installing base classes...");
    if (!base_fastrendering()) {
        base_loadscripts(base);
        base_runpreinstall(base);
    }
    kq_sys_launchprogressbar("Installing base bitmaps...");
    // The pictures are put into the world before it is installed, and its materials are installed
    // only after the skins have been added.
    base_installbitmaps(base);
    kq_sys_launchprogressbar("Installing world3d...");
    kq_world3d_install(base->world3d);
    kq_sys_launchprogressbar("Installing base models...");
    base_installmodels(base);
    kq_world3d_installmaterial3d(base->world3d);
    kq_sys_launchprogressbar("Installing physic engine...");
    kq_physic_install(base);
    // During the start the level does not yet count as installed by its flag; main_tbase alone
    // keeps a second install out meanwhile.
    kq_base_start(base);
    base_setinstalled(base);
}

void kq_base_start(kq_tbase* base)
{
    if (base == nullptr) return;
    kq_sys_launchprogressbar("Installing base parameters...");
    // Comes first because the scripts started at the end may change these values, and a later
    // reset would undo their changes.
    base_setdefaults(base);
    kq_sys_launchprogressbar("Installing base actors...");
    for (int i = 0; i < base->nbactor; ++i) base_startactor(base, &base->actor[i]);
    kq_sys_launchprogressbar("Installing base lights...");
    for (int i = 0; i < base->nblight; ++i) {
        kq_tlight* light = &base->light[i];
        kq_light_setpos(light, light->firstposx, light->firstposy, light->firstposz);
        // -1 means that no sector is known yet; the first sector test in a frame has to find it.
        light->currentsector = -1;
    }
    kq_sys_launchprogressbar("Installing base shadows...");
    for (int i = 0; i < base->nbshadow; ++i) base_startshadow(base->world3d, &base->shadow[i]);
    kq_sys_launchprogressbar("Installing base eventboxes...");
    for (int i = 0; i < kq_base_getnbeventbox(base); ++i) {
        kq_teventbox* eventbox = kq_base_getindexedeventbox(base, i);
        kq_eventbox_setpos(eventbox, eventbox->firstpos[0], eventbox->firstpos[1], eventbox->firstpos[2]);
        eventbox->currentsector = -1;
        kq_eventbox_enable(eventbox);
    }
    // Last, because the install labels work with actors, lights, shadows and event boxes that must
    // already be at their starting state.
    base_startscripts(base);
}

void kq_base_stop(kq_tbase* base)
{
    if (base == nullptr) return;
    // The hook and the base class's label run first, while all actors, projectiles and pools are
    // still there. The class pointer is kept, as kq_base_uninstall needs it afterwards.
    kq_base_runhook(kq_hook_base_uninstallcb, base);
    if (base->gelclass != nullptr && base->labeluninstall >= 0)
        kq_zad_execute(base->gelclass, base->labeluninstall, 0, 0.0f, 0);
    for (int i = 0; i < base->nbactor; ++i) base_stopactor(&base->actor[i]);
    kq_base_forprojectiles(base, [base](kq_tactor* projectile) {
        kq_actor_freemessage(projectile, -1);
        // A projectile marked for removal ran its uninstall label when it was deleted.
        if ((projectile->flag & KQ_ACTOR_PROJECTILEDELETE) == 0)
            kq_base_runactorlabel(projectile, projectile->label[KQ_LABEL_UNINSTALL], {});
        // Deleting gives the projectile's variables back to their pool, so the pools can be freed
        // only after this walk.
        kq_base_deleteprojectile(base, projectile);
    });
    base_freepool(&base->message);
    base_freepool(&base->projectile);
    base_freepool(&base->clonedvar);
    base_freepool(&base->particle);
    kq_particle_uninstall();
    base_freepool(&base->immediatelight);
}

void kq_base_uninstall(kq_tbase* base)
{
    if (base == nullptr || kq_base_reportnotinstalled(base) || base_reportmanaging(base)) return;
    // Cleared before the stop, so code run by the uninstall hooks and labels sees the level as no
    // longer installed.
    base->flag &= ~KQ_BASE_INSTALLED;
    kq_base_stop(base);
    kq_physic_uninstall();
    kq_world3d_uninstallmaterial3d(base->world3d);
    kq_world3d_uninstall(base->world3d);
    for (int i = 0; i < base->nbmodel; ++i) kq_skin_uninstall(base->world3d, base->model[i].skin);
    kq_base_runhook(kq_hook_base_postuninstallcb, base);
    // Looked up by name, since it is not among the bound labels. It runs after the world and skins
    // are uninstalled but before the program that contains it is released.
    const int label = base->gelclass != nullptr ? kq_zad_getlabeladress(base->gelclass, "postuninstall") : -1;
    if (label >= 0) {
        kq_zad_pushvoid(base);
        kq_zad_execute(base->gelclass, label, 0, 0.0f, 0);
    }
    base_releaseprogram(base);
    // Cleared at the very end; until then no other level can be installed.
    main_tbase = nullptr;
}

void kq_base_restart(kq_tbase* base)
{
    if (base == nullptr || kq_base_reportnotinstalled(base) || base_reportmanaging(base)) return;
    // World, skins, materials and physics engine stay installed; only the run-time state and the
    // scripts are renewed. The preinstall hook and label do not run again.
    kq_base_stop(base);
    // Released once: the uninstall after a fast-rendering restart finds no program left to release.
    base_releaseprogram(base);
    if (!base_fastrendering()) base_loadscripts(base);
    kq_base_start(base);
    // The start has wiped the flag word, so the installed flag must be set again or later calls
    // would be refused.
    base_setinstalled(base);
}

void kq_base_generategeom(kq_tbase* base, int mode)
{
    if (base == nullptr) return;
    kq_world3d_generategeom(base->world3d, mode);
    for (int i = 0; i < base->nbmodel; ++i) {
        const kq_tmodel& model = base->model[i];
        for (int level = 0; level < KQ_SKIN_NBLEVEL; ++level) {
            kq_tscn3d* scene = kq_skin_getscn3d(model.skin, level);
            if (scene == nullptr) continue;
            // The old geometry is freed before a new one is built and put in its place. The flags
            // come in between because the check and the building follow them.
            kq_geom_free(kq_scn3d_getgeom(scene));
            // Passing false gives each skin scene KQ_SCN3D_NOSTATICGEOM, whatever the driver can
            // do.
            scene->flags = base_skinsceneflags(model, level, false);
            kq_scn3d_checkgeom(scene);
            kq_scn3d_setgeom(scene, kq_geom_new(scene, mode));
        }
    }
}

// True tells the caller to give up: the assertion has been made here and nothing more should be
// done with the level.
bool kq_base_reportnotinstalled(kq_tbase* base)
{
    if (kq_base_isinstalled(base)) return false;
    kq_sys_assert(KQ_BASE_NOTINSTALLEDERROR, kq_basesource, __LINE__);
    return true;
}

int kq_base_runhook(kq_tpluginhook hook, kq_tbase* base)
{
    kq_tplugincallback* callback = kq_plugin_gethook(hook);
    if (callback == nullptr) return 0;
    // The parameter cell has to be filled before the callback runs. Without a callback the
    // function has already returned and no cell is touched.
    kq_plugin_callbacksetvoidparameter(0, base);
    return kq_plugin_callbackrunintfunction(callback);
}

int kq_base_runhook(kq_tpluginhook hook, kq_tbase* base, int value)
{
    kq_tplugincallback* callback = kq_plugin_gethook(hook);
    if (callback == nullptr) return 0;
    kq_plugin_callbacksetvoidparameter(0, base);
    // The pass number of base_installpasses travels in this cell; the result says whether the hook
    // wants another pass.
    kq_plugin_callbacksetintparameter(1, value);
    return kq_plugin_callbackrunintfunction(callback);
}

int kq_base_runactorhook(kq_tpluginhook hook, kq_tbase* base, kq_tactor* actor)
{
    kq_tplugincallback* callback = kq_plugin_gethook(hook);
    if (callback == nullptr) return 0;
    kq_plugin_callbacksetvoidparameter(0, base);
    kq_plugin_callbacksetvoidparameter(1, actor);
    return kq_plugin_callbackrunintfunction(callback);
}

int kq_base_runactorlabel(kq_tactor* actor, int label, const kq_tbasearguments& arguments)
{
    if (actor->gelclass == nullptr || label < 0) return 0;
    // Actors of one class share its variables, so this actor's copy is put in place first;
    // otherwise the label would see the values of whichever actor ran last.
    if (actor->clonedvar != nullptr) kq_zad_restoreclonedvar(actor->gelclass, actor->clonedvar);
    // The pass number is pushed before the pointer, the same order base_installpasses uses for the
    // base class.
    if (arguments.pass) kq_zad_pushint(arguments.passnumber);
    if (arguments.pointer != nullptr) kq_zad_pushvoid(arguments.pointer);
    kq_zad_execute(actor->gelclass, label, 0, 0.0f, 0);
    // The result is read straight after the label, before saving the variables can disturb the
    // register.
    const int result = kq_zad_getvariabledresult();
    // The block is tested afresh, so one that the label itself gave the actor is filled too,
    // although there was nothing to restore beforehand.
    if (actor->clonedvar != nullptr) kq_zad_clonevar(actor->gelclass, actor->clonedvar);
    return result;
}

void kq_base_deleteprojectile(kq_tbase* base, kq_tactor* projectile)
{
    // Sound, wrapper and variables are released first because the pointers to them lie in the
    // projectile's own cell, which goes last. The uninstall label is not run here; kq_base_stop
    // runs it before the call.
    kq_actor_stopsound(projectile);
    if (projectile->parentclass != nullptr && projectile->deleteclass != nullptr)
        projectile->deleteclass(projectile->parentclass);
    if (projectile->clonedvar != nullptr)
        kq_xarray_deletecurrentcelldebug(base->clonedvar, projectile->clonedvar, kq_basesource, __LINE__);
    kq_xarray_deletecurrentcelldebug(base->projectile, projectile, kq_basesource, __LINE__);
}
