// The world builder's content in the level the editor shows: materials, models and actors made
// from the banks, the grid's slots and the instances; light markers; generated sectors removed.
#include <cmath>

#include "engine/assettools/kq_wbuilder_internal.h"
#include "engine/core/kq_console.h"
#include "engine/core/kq_math.h"
#include "engine/core/kq_str.h"
#include "engine/editor/kq_baseed.h"
#include "engine/image/kq_bitmap.h"
#include "engine/level/kq_base.h"
#include "engine/level/kq_model.h"
#include "engine/render/kq_render.h"
#include "engine/scene/kq_light.h"
#include "engine/scene/kq_material3d.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/scene/kq_world3d.h"
#include "engine/toolkit/kq_winbox_progress.h"

namespace {

// Puts the builder's banks, grid and instances into a level as materials, models and actors, and
// takes the models out again afterwards. Materials go in first, then the models, which fix
// firstmodel; the grid slots and instances follow because they add firstmodel to a bank index to
// name their model. The state shared between install and uninstall lives in ptr_twbuilder, chiefly
// firstmodel and nbinstalledmodel. Lights are drawn as markers straight from the builder's list.
// Ungenerating is a separate path: the level's world becomes a scene, the roots with the sector
// prefix are deleted, and a new world is built from what remains.
constexpr float WBUILDER_MIRRORREACH = 0.5f; // a sphere centred this near y = 0 gets a mirrored cylinder
constexpr int WBUILDER_PROGRESSFULL = 256;
constexpr int WBUILDER_PROGRESSSTYLE = 2;
constexpr char WBUILDER_SECTORPREFIX[] = "sector_wbuilder_";
constexpr char WBUILDER_GRIDACTOR[] = "wbuilder";

bool wbuilder_enabled() { return (ptr_twbuilder.flags & KQ_WBUILDER_ENABLED) != 0; }

// Each side using bank picture k takes the world material made from it.
void wbuilder_setmaterials(int k, int material)
{
    // The four sides are tested independently, so a cell using picture k on several sides takes
    // the material on all of them.
    const int64_t count = kq_wbuilder_getnbcell();
    for (int64_t i = 0; i < count; ++i) {
        kq_twbuildercell& cell = ptr_twbuilder.cells[i];
        if (cell.ceilingtexture == k) cell.ceilingmaterial = material;
        if (cell.ceilingwalltexture == k) cell.ceilingwallmaterial = material;
        if (cell.floortexture == k) cell.floormaterial = material;
        if (cell.floorwalltexture == k) cell.floorwallmaterial = material;
    }
}

void wbuilder_installmaterials(kq_tbase* base)
{
    // The reset comes before the world is looked up, so material numbers from an earlier install
    // are gone even if there is no world. A side whose texture names an empty bank slot keeps 0.
    const int64_t count = kq_wbuilder_getnbcell();
    for (int64_t i = 0; i < count; ++i) {
        kq_twbuildercell& cell = ptr_twbuilder.cells[i];
        cell.ceilingmaterial = cell.ceilingwallmaterial = cell.floormaterial = cell.floorwallmaterial = 0;
    }
    kq_tworld3d* world = kq_base_getworld3d(base);
    if (world == nullptr) return;
    for (int k = 0; k < ptr_twbuilder.nbbitmap; ++k) {
        if (ptr_twbuilder.bitmap[k] == nullptr) continue;
        kq_tmaterial3d* material = kq_material3d_new();
        // The material gets a copy, so the bank keeps its own picture.
        kq_material3d_setbitmap(material, kq_bitmap_copy(ptr_twbuilder.bitmap[k]));
        wbuilder_setmaterials(k, kq_world3d_insertmaterial3d(world, material));
    }
}

void wbuilder_setcylinder(kq_tmodel* model, kq_tscn3d* scene)
{
    float x, y, z, radius;
    // With radius 10, a centre at y = 3 or y = -3 is within 5 of the ground and gives a mirrored
    // cylinder of 10 and 10. At y = 8 the mirror flag is cleared and the first size doubles to 20.
    kq_scn3d_calculatesphere(scene, &x, &y, &z, &radius);
    if (std::fabs(y) <= WBUILDER_MIRRORREACH * radius) {
        kq_model_setflagmirrorcolcylinder(model);
        kq_model_setcolcylinder(model, radius, radius);
    } else {
        kq_model_unsetflagmirrorcolcylinder(model);
        kq_model_setcolcylinder(model, 2.0f * radius, radius);
    }
}

// One level model a bank slot, in bank order; an empty slot gives a model without skin so that the
// indexes hold.
void wbuilder_installmodels(kq_tbase* base)
{
    kq_twbuilder& s = ptr_twbuilder;
    // Taken before the first insert, so bank slot k becomes level model firstmodel + k: with 12
    // models already in the level, slot 3 is model 15.
    s.firstmodel = kq_base_getnbmodel(base);
    for (int k = 0; k < s.nbmodel; ++k) {
        kq_tscn3d* scene = s.model[k];
        kq_base_insertmodel(base, scene != nullptr ? kq_scn3d_getname(scene) : "");
        if (scene == nullptr) continue;
        // The model just inserted is the last one in the level.
        kq_tmodel* model = kq_base_getindexedmodel(base, kq_base_getnbmodel(base) - 1);
        kq_model_insertskin(base, model, kq_scn3d_copy(scene));
        wbuilder_setcylinder(model, scene);
    }
    // Uninstalling deletes this many models starting at firstmodel, so the count includes the ones
    // inserted for empty slots.
    s.nbinstalledmodel = kq_base_getnbmodel(base) - s.firstmodel;
}

void wbuilder_installslots(kq_tbase* base)
{
    const kq_twbuilder& s = ptr_twbuilder;
    for (int z = 0; z < s.sizey && s.cells != nullptr; ++z)
        for (int x = 0; x < s.sizex; ++x) {
            const kq_twbuildercell& cell = *wbuilder_cell(x, z);
            for (int j = 0; j < KQ_WBUILDER_NBSLOT; ++j) {
                // -1 marks an empty slot; 0 is a real index, the first model in the bank.
                if (cell.modelindex[j] == -1) continue;
                float px, py, pz;
                wbuilder_slotorigin(x, z, j, &px, &py, &pz);
                kq_base_insertactor(base, WBUILDER_GRIDACTOR, s.firstmodel + cell.modelindex[j], px, py, pz,
                                    cell.anglex[j], cell.angley[j], cell.anglez[j]);
            }
        }
}

void wbuilder_installinstances(kq_tbase* base)
{
    for (int i = 0; i < wbuilder_nbinstance(); ++i) {
        kq_twbuilderinstance* instance = wbuilder_instance(i);
        kq_base_insertactor(base, instance->name, ptr_twbuilder.firstmodel + instance->modelindex, instance->posx,
                            instance->posy, instance->posz, instance->anglex, instance->angley, instance->anglez);
        // The new actor is the last in the level, and its number is kept so that the instance can
        // be matched to it.
        instance->actorindex = kq_base_getnbactor(base) - 1;
    }
}

// Removes the root object at position r with everything below it, showing the progress.
void wbuilder_deletesector(kq_tscn3d* scene, int r, int total, kq_twinboxprogress* window)
{
    // r counts among the roots, while root is an index among all objects; the child and delete
    // calls need the latter.
    int root = kq_scn3d_getindexedparentobj3d(scene, r);
    while (kq_scn3d_getobj3dnbchild(scene, root) > 0) {
        const int n = kq_scn3d_getnbobj3d(scene);
        // The root and a child are still there, so n is at least 2 and the division holds. With
        // total 100 and n 80 this gives 20 * 256 / 80 = 64.
        const int done = (total - n) * WBUILDER_PROGRESSFULL / n;
        // Redraws when the figure differs from that of one deletion fewer. With total 10000 and n
        // 9990 both come to 0 and the window is left alone; from 256 objects down, each pass
        // redraws.
        if (done != (total - n - 1) * WBUILDER_PROGRESSFULL / n)
            kq_winbox_progress(window, "Ungenerating world...", WBUILDER_PROGRESSSTYLE, done);
        const int child = kq_scn3d_getobj3dchild(scene, root, 0);
        kq_scn3d_deleteobj3d(scene, child);
        // Deleting an object moves the later indexes down: with root 7 and child 3, the root is
        // now at 6.
        if (child < root) --root;
    }
    kq_scn3d_deleteobj3d(scene, root);
}

} // namespace

void kq_wbuilder_installdisplay(kq_tbase* base)
{
    if (!wbuilder_enabled() || base == nullptr) return;
    kq_baseed_seteditmode(KQ_BASEED_EDITVIEW);
    wbuilder_installmaterials(base);
    wbuilder_installmodels(base);
    wbuilder_installslots(base);
    wbuilder_installinstances(base);
}

void kq_wbuilder_display(kq_tbase*) {}

void kq_wbuilder_display2d(kq_tbase* base)
{
    if (base == nullptr || ptr_twbuilder.cells == nullptr || !wbuilder_enabled()) return;
    float cx, cy, cz;
    int ax, ay, az;
    kq_base_getcamerapos(base, &cx, &cy, &cz);
    kq_base_getcameraang(base, &ax, &ay, &az);
    // This is the editor's shared view matrix, overwritten here from the camera angles before any
    // marker uses it.
    kq_teng3dmatrix* matrix = ptr_tbaseed.viewmatrix;
    kq_eng3d_angletomatrixxzy(matrix, ax, ay, az);
    const int colour = kq_bitmap_pixelconvert24to16(128, 128, 0);
    for (int i = 0; i < ptr_twbuilder.nblight; ++i) {
        const kq_tlight& light = ptr_twbuilder.light[i];
        kq_render_fastpoint3d(cx, cy, cz, matrix, light.posx, light.posy, light.posz, colour);
        kq_render_fastsphere3d(cx, cy, cz, matrix, light.posx, light.posy, light.posz, light.radius, colour);
        kq_render_fastprint3d(cx, cy, cz, matrix, light.posx, light.posy, light.posz, light.name, colour);
    }
}

void kq_wbuilder_uninstalldisplay(kq_tbase* base)
{
    if (!wbuilder_enabled() || base == nullptr) return;
    // The same index is deleted each time because the next model moves down into it. The number of
    // level models before firstmodel must therefore not change between install and uninstall.
    for (int i = 0; i < ptr_twbuilder.nbinstalledmodel; ++i) kq_base_deletemodel(base, ptr_twbuilder.firstmodel);
    // A second call then finds nothing to delete.
    ptr_twbuilder.nbinstalledmodel = 0;
    kq_baseed_seteditmode(KQ_BASEED_EDITOFF);
}

void kq_wbuilder_generate(kq_tbase*) {}

void kq_wbuilder_ungenerate(kq_tbase* base)
{
    if (base == nullptr || ptr_twbuilder.sizex == 0 || ptr_twbuilder.sizey == 0) return;
    kq_winbox_printconsol("");
    kq_winbox_printconsol("Converting world to scn3d...");
    kq_tscn3d* scene = kq_world3d_converttoscn3d(kq_base_getworld3d(base));
    // Leaves before the progress window is opened, so there is none to close.
    if (scene == nullptr) return;
    kq_twinboxprogress* window = kq_winbox_installprogress(-1, -1);
    kq_winbox_printconsol("Ungenerating world...");
    kq_winbox_progress(window, "Ungenerating world...", WBUILDER_PROGRESSSTYLE, 0);
    const int total = kq_scn3d_getnbobj3d(scene);
    // r moves on only past a root that stays. After a deletion the next root has taken position r,
    // so advancing there would skip it.
    for (int r = 0; r < kq_scn3d_getnbparentobj3d(scene);) {
        const char* name = kq_obj3d_getname(kq_scn3d_getindexedobj3d(scene, kq_scn3d_getindexedparentobj3d(scene, r)));
        kq_winbox_printconsol(name);
        if (wbuilder_hasprefix(name, WBUILDER_SECTORPREFIX))
            wbuilder_deletesector(scene, r, total, window);
        else
            ++r;
    }
    kq_winbox_progress(window, "Ungenerating world...", WBUILDER_PROGRESSSTYLE, WBUILDER_PROGRESSFULL);
    kq_winbox_uninstallprogress(window);
    kq_scn3d_check(scene);
    // The name is copied out first, so the build does not receive text belonging to the scene it
    // is given alongside.
    char name[KQ_WBUILDER_NAMESIZE];
    kq_str_copy(name, kq_scn3d_getname(scene));
    kq_base_insertworld3d(base, kq_world3d_build(name, scene));
}
