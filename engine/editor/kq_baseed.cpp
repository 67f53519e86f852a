// The level editor's state: install and uninstall, the edit mode, the documents on view, the helper
// model and the editor's exit.
#include "engine/editor/kq_baseed.h"

#include <cstring>

#include "engine/core/kq_math.h"
#include "engine/core/kq_sys.h"
#include "engine/core/kq_xarray.h"
#include "engine/editor/kq_baseed_place.h"
#include "engine/editor/kq_baseed_view.h"
#include "engine/files/kq_field.h"
#include "engine/kernel/kq_kestrune.h"
#include "engine/level/kq_base.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/scene/kq_world3d.h"
#include "engine/toolkit/kq_winbox_file.h"

kq_tbaseed ptr_tbaseed;

namespace {

constexpr int32_t BASEED_VIEWTOP = 19;
constexpr int32_t BASEED_VIEWLEFT = 184;
constexpr float BASEED_MOVESTEP = 16.0f;
constexpr float BASEED_CAMERAY = -1000.0f;
constexpr float BASEED_CAMERAZ = 2000.0f;

// Only forgets the pointers and frees nothing, so whatever they own has to be released first.
void baseed_clear() { std::memset(&ptr_tbaseed, 0, sizeof ptr_tbaseed); }

// Takes the address of the pointer so that it can be nulled after the free, which makes a second
// call harmless.
void baseed_freescene(kq_tscn3d** scene)
{
    if (*scene != nullptr) kq_scn3d_free(*scene);
    *scene = nullptr;
}

} // namespace

// Starts by clearing the state without freeing it, so a previous install must have been
// uninstalled first or its matrices and selection would leak.
void kq_baseed_install()
{
    baseed_clear();
    ptr_tbaseed.viewtop = BASEED_VIEWTOP;
    ptr_tbaseed.viewleft = BASEED_VIEWLEFT;
    ptr_tbaseed.viewmatrix = kq_eng3d_newmatrix();
    ptr_tbaseed.workmatrix = kq_eng3d_newmatrix();
    ptr_tbaseed.selection = kq_xarray_newarraydebug(sizeof(int32_t), __FILE__, __LINE__);
    ptr_tbaseed.movestep = BASEED_MOVESTEP;
    ptr_tbaseed.cameraposy = BASEED_CAMERAY;
    ptr_tbaseed.cameraposz = BASEED_CAMERAZ;
    ptr_tbaseed.sideviewdistance = KQ_BASEED_SIDEDISTANCE;
    ptr_tbaseed.sideviewfocus = 0.0f;
    ptr_tbaseed.viewmodekey = kq_field_getkeyindex(kq_sys_getfield(), "kestrune_viewmode");
}

// Frees just what install allocated. Scenes, world and base are released by kq_baseed_exit, which
// must run earlier because the final clear drops their pointers.
void kq_baseed_uninstall()
{
    if (ptr_tbaseed.selection != nullptr) kq_xarray_freedebug(ptr_tbaseed.selection, __FILE__, __LINE__);
    if (ptr_tbaseed.viewmatrix != nullptr) kq_eng3d_freematrix(ptr_tbaseed.viewmatrix);
    if (ptr_tbaseed.workmatrix != nullptr) kq_eng3d_freematrix(ptr_tbaseed.workmatrix);
    baseed_clear();
}

void kq_baseed_exit()
{
    // Going from the last plugin down keeps the remaining indexes valid as entries disappear: with
    // three, it deletes 2, 1, then 0.
    for (int n = kq_kestrune_getnbplugin() - 1; n >= 0; --n) kq_kestrune_deleteplugin(n);
    kq_baseed_closeproject();
    baseed_freescene(&ptr_tbaseed.helpermodel);
    if (ptr_tbaseed.base != nullptr) {
        kq_base_free(ptr_tbaseed.base);
        ptr_tbaseed.base = nullptr;
        ptr_tbaseed.basefilename[0] = 0;
    }
    if (ptr_tbaseed.world3d != nullptr) {
        kq_world3d_free(ptr_tbaseed.world3d);
        ptr_tbaseed.world3d = nullptr;
        ptr_tbaseed.world3dfilename[0] = 0;
    }
    if (ptr_tbaseed.scn3d != nullptr) {
        baseed_freescene(&ptr_tbaseed.scn3d);
        ptr_tbaseed.scn3dfilename[0] = 0;
    }
}

void kq_baseed_seteditmode(int mode) { ptr_tbaseed.editmode = mode; }

int32_t kq_baseed_geteditmode() { return ptr_tbaseed.editmode; }

kq_tscn3d* kq_baseed_getptrscn3d() { return ptr_tbaseed.scn3d; }

// The current object and the selection belong to the scene being replaced, so both are reset, even
// when the same scene is set again. The old scene is not freed. The null test lets this run while
// no selection array is installed.
void kq_baseed_setptrscn3d(kq_tscn3d* scene)
{
    ptr_tbaseed.scn3d = scene;
    ptr_tbaseed.currentobj3d = 0;
    if (ptr_tbaseed.selection != nullptr) kq_xarray_deletealldebug(ptr_tbaseed.selection, __FILE__, __LINE__);
}

kq_tworld3d* kq_baseed_getptrworld3d() { return ptr_tbaseed.world3d; }

// The previous world is not freed here; kq_baseed_exit frees whichever one is stored when it runs.
void kq_baseed_setptrworld3d(kq_tworld3d* world) { ptr_tbaseed.world3d = world; }

kq_tbase* kq_baseed_getptrbase() { return ptr_tbaseed.base; }

void kq_baseed_setptrbase(kq_tbase* base) { ptr_tbaseed.base = base; }

// A cancelled choice takes the helper model away; a file that does not load leaves it.
void kq_baseed_loadhelpermodel()
{
    char name[KQ_BASEED_NAMESIZE] = {};
    kq_winbox_fileselect("Load helper model", "scn", name, -1, -1);
    // An empty name means the choice was cancelled, and loaded is then null without any load being
    // tried.
    kq_tscn3d* loaded = name[0] != 0 ? kq_baseed_loaded(kq_scn3d_load(name), "Scene", nullptr, name) : nullptr;
    if (name[0] != 0 && loaded == nullptr) return;
    // The old model is freed only once the outcome is known, so a failed load has already returned
    // with it intact.
    baseed_freescene(&ptr_tbaseed.helpermodel);
    ptr_tbaseed.helpermodel = loaded;
}

kq_tscn3d* kq_baseed_gethelpermodel() { return ptr_tbaseed.helpermodel; }

// The editor takes over the scene: the next successful load, a cancelled choice or the exit frees
// it.
void kq_baseed_sethelpermodel(kq_tscn3d* scene) { ptr_tbaseed.helpermodel = scene; }
