// The world builder's content commands: texture and model banks, instances, lights, the grid from
// a picture, banks reloaded from a directory and the lights exported into a level.
#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "engine/assettools/kq_quill.h"
#include "engine/assettools/kq_wbuilder_internal.h"
#include "engine/core/kq_array.h"
#include "engine/core/kq_console.h"
#include "engine/core/kq_math.h"
#include "engine/core/kq_str.h"
#include "engine/core/kq_xarray.h"
#include "engine/image/kq_bitmap.h"
#include "engine/level/kq_base.h"
#include "engine/scene/kq_light.h"
#include "engine/scene/kq_material3d.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/toolkit/kq_winbox_consol.h"
#include "engine/toolkit/kq_winbox_dialog.h"
#include "engine/toolkit/kq_winbox_file.h"

namespace {

// These commands edit the builder's banks, lights and grid, and copy its lights into a level.
// Cells and instances refer to bank entries by index, so removing an entry renumbers those
// references in the same step, while replacing one in place leaves them alone. A picture import
// rebuilds the whole grid from its pixels, and a directory import swaps bank entries for freshly
// loaded files of the same name. The light export writes the builder's own lights first, then
// those found as named objects inside the models placed in cells.
constexpr int WBUILDER_WALLPIXEL = 255;
// The three bits give 1 + 2 + 64 = 67, the flags of a cell that the picture import fills.
constexpr int32_t WBUILDER_SHOWNCELL = KQ_WBUILDER_CELLCEILING | KQ_WBUILDER_CELLFLOOR | KQ_WBUILDER_CELLWALLS;
constexpr int32_t WBUILDER_FLOORCEILING = 11;
// The export copies these bits from the builder's light; the other bits keep the value the new
// level light came with.
constexpr uint32_t WBUILDER_COPIEDLIGHTFLAGS =
    KQ_LIGHT_FLAG_DISABLED | KQ_LIGHT_FLAG_WORLD | KQ_LIGHT_FLAG_ACTOR | KQ_LIGHT_FLAG_SHADOW;

} // namespace

// An empty slot gives an empty name instead of being left out, so list positions still match bank
// indexes.
const char* wbuilder_bitmapname(int index)
{
    kq_tbitmap* picture = ptr_twbuilder.bitmap[index];
    return picture != nullptr ? kq_bitmap_getname(picture) : "";
}

const char* wbuilder_modelname(int index)
{
    kq_tscn3d* scene = ptr_twbuilder.model[index];
    return scene != nullptr ? kq_scn3d_getname(scene) : "";
}

const char* wbuilder_instancename(int index) { return wbuilder_instance(index)->name; }
const char* wbuilder_lightname(int index) { return ptr_twbuilder.light[index].name; }

namespace {

// The changes are plain functions without captured state, so the removed index is handed through
// to them. Without a grid the count is 0 and nothing is called.
void wbuilder_forcells(void (*change)(kq_twbuildercell& cell, int index), int index)
{
    const int64_t count = kq_wbuilder_getnbcell();
    for (int64_t i = 0; i < count; ++i) change(ptr_twbuilder.cells[i], index);
}

// A scene picked with the file selector and named by the user; null when none.
kq_tscn3d* wbuilder_pickscene(const char* title)
{
    char path[KQ_WBUILDER_NAMESIZE] = {};
    kq_winbox_fileselect(title, "scn", path, -1, -1);
    // A cancelled choice and a file that does not load both return null, so the loops built on
    // this function end in either case. A scene that is returned belongs to the caller.
    if (path[0] == '\0') return nullptr;
    kq_tscn3d* scene = kq_scn3d_load(path);
    if (scene == nullptr) {
        kq_winbox_showunloaded("Scene", path);
        return nullptr;
    }
    char name[KQ_WBUILDER_NAMESIZE];
    kq_str_getfilename(name, path);
    kq_winbox_stringmodify("Model name", name, -1, -1);
    kq_scn3d_setname(scene, name);
    return scene;
}

// The path of a bank entry to reload: directory, "/" when there is one, name and extension.
void wbuilder_reloadpath(char* path, const char* directory, const char* name, const char* extension)
{
    // Directory "art", name "wall" and extension ".qlx" give "art/wall.qlx", and an empty
    // directory gives "wall.qlx". A longer result is cut to the buffer, which must hold
    // KQ_WBUILDER_NAMESIZE characters.
    std::snprintf(path, KQ_WBUILDER_NAMESIZE, "%s%s%s%s", directory, directory[0] != '\0' ? "/" : "", name,
                  extension);
}

void wbuilder_printpath(const char* text, const char* path)
{
    // Twice the name size leaves room for a full path after the leading text.
    char line[KQ_WBUILDER_NAMESIZE * 2];
    std::snprintf(line, sizeof line, "%s%s", text, path);
    kq_winbox_printconsol(line);
}

// Entries are looked up by their own names and keep their bank index, so cells and instances that
// refer to them need no change. Empty slots have no name to look up and are passed over.
template <typename T>
void wbuilder_reloadbank(const char* directory, int count, T** slots, const char* extension, const char* what,
                         const char* replaced, const char* (*name)(T*), T* (*load)(const char*), void (*release)(T*))
{
    for (int i = 0; i < count; ++i) {
        if (slots[i] == nullptr) continue;
        char path[KQ_WBUILDER_NAMESIZE];
        wbuilder_reloadpath(path, directory, name(slots[i]), extension);
        T* loaded = load(path);
        if (loaded == nullptr) {
            // The not found warning is printed only when kq_winbox_printdamaged returns false, so
            // one failure does not get both messages.
            if (!kq_winbox_printdamaged(what, path)) wbuilder_printpath("Warning, file not found: ", path);
            continue;
        }
        // The old entry is released only once its replacement has loaded; a missing or damaged
        // file leaves the bank as it was.
        release(slots[i]);
        slots[i] = loaded;
        wbuilder_printpath(replaced, path);
    }
}

kq_tscn3d* wbuilder_loadnamedscene(const char* path)
{
    kq_tscn3d* scene = kq_scn3d_load(path);
    if (scene == nullptr) return nullptr;
    // The scene is named after its file, the same starting name a picked scene gets before the
    // user edits it.
    char name[KQ_WBUILDER_NAMESIZE];
    kq_str_getfilename(name, path);
    kq_scn3d_setname(scene, name);
    return scene;
}

void wbuilder_importdialog(const char* extension, void (*import)(const char*))
{
    char path[KQ_WBUILDER_NAMESIZE] = {};
    kq_winbox_fileselect("Select source directory", extension, path, -1, -1);
    import("");
    kq_winbox_printconsol("Operation done.");
    kq_winbox_consol(-1, -1);
}

void wbuilder_printimporthelp()
{
    for (const char* line : {"", "World builder bitmap import quick help.", "- The world builder must have at last 2 textures.",
                             "- The bitmap must be 8 bits per pixel.", "- The bitmap must have the same size than the grid.",
                             "- Color 0 mean empty cell.", "- Color 255 mean wall cell.", "- Color [1;254] mean floor cell."})
        kq_winbox_printconsol(line);
    kq_winbox_consol(-1, -1);
}

// Two textures are needed because wbuilder_setcell gives walls index 1 and leaves floors and
// ceilings at 0. The null test comes first, as the later tests read the picture.
bool wbuilder_fitsgrid(kq_tbitmap* picture)
{
    return picture != nullptr && ptr_twbuilder.nbbitmap >= 2 && kq_wbuilder_getnbcell() > 0 &&
           kq_bitmap_getbitpixel(picture) == 8 && kq_bitmap_getsizex(picture) == ptr_twbuilder.sizex &&
           kq_bitmap_getsizey(picture) == ptr_twbuilder.sizey;
}

// The cell must have been cleared already: pixel 0 returns without touching it, and the floor and
// ceiling textures rely on the 0 left by the clearing.
void wbuilder_setcell(kq_twbuildercell* cell, uint32_t pixel)
{
    if (pixel == 0) return;
    cell->flags = WBUILDER_SHOWNCELL;
    cell->ceilingwalltexture = 1;
    cell->floorwalltexture = 1;
    const bool wall = pixel == WBUILDER_WALLPIXEL;
    // Pixel 8 gives floor level 8, one full cell size in eighths, under ceiling level 11. Pixel
    // 255 gives ceiling 0 and floor 1, so the ceiling level lies below the floor level.
    cell->ceilinglevel = wall ? 0 : WBUILDER_FLOORCEILING;
    cell->floorlevel = wall ? 1 : static_cast<int32_t>(pixel);
}

// The level light made last, named name followed by "_" and the export's counter.
kq_tlight* wbuilder_exportlight(kq_tbase* base, const char* name, int* counter)
{
    // With the counter at 3, "lamp" becomes "lamp_3" and the counter goes to 4. The whole export
    // shares one counter, so lights of the same name still get different numbers.
    std::string line = std::string(name) + "_" + std::to_string((*counter)++);
    // The name is cut at its end to fit a name buffer with its closing zero.
    line.resize(std::min(line.size(), size_t{KQ_WBUILDER_NAMESIZE - 1}));
    wbuilder_printshown(line.c_str());
    kq_base_insertlight(base, line.c_str());
    // The new light is fetched by the last index, which depends on kq_base_insertlight adding at
    // the end.
    return kq_base_getindexedlight(base, kq_base_getnblight(base) - 1);
}

void wbuilder_setlightpos(kq_tlight* light, float x, float y, float z)
{
    light->firstposx = light->posx = x;
    light->firstposy = light->posy = y;
    light->firstposz = light->posz = z;
}

// The lights hidden in the model of one cell slot: objects named "light_...".
void wbuilder_exportslot(kq_tbase* base, kq_teng3dmatrix* matrix, int x, int z, int slot, int* counter)
{
    const kq_twbuilder& s = ptr_twbuilder;
    const kq_twbuildercell& cell = *wbuilder_cell(x, z);
    // The caller has already ruled out negative indexes. The upper bound and an empty bank slot
    // are tested here, and either one skips the cell slot.
    const int32_t index = cell.modelindex[slot];
    kq_tscn3d* scene = index < s.nbmodel ? s.model[index] : nullptr;
    if (scene == nullptr) return;
    kq_eng3d_angletomatrixyzx(matrix, cell.anglex[slot], cell.angley[slot], cell.anglez[slot]);
    for (int i = 0; i < kq_scn3d_getnbobj3d(scene); ++i) {
        kq_tobj3d* object = kq_scn3d_getindexedobj3d(scene, i);
        if (!wbuilder_hasprefix(kq_obj3d_getname(object), "light_")) continue;
        float ox = 0.0f, oy = 0.0f, oz = 0.0f, px = 0.0f, py = 0.0f, pz = 0.0f;
        kq_obj3d_getpos(object, &ox, &oy, &oz);
        // The object's position is turned by the slot's angles first and moved to the slot's
        // origin afterwards; in the other order the origin itself would be rotated.
        kq_eng3d_transform3d(matrix, ox, oy, oz, &px, &py, &pz);
        kq_tlight* light = wbuilder_exportlight(base, kq_obj3d_getname(object), counter);
        light->flags = KQ_LIGHT_FLAG_ACTOR;
        float sx, sy, sz;
        wbuilder_slotorigin(x, z, slot, &sx, &sy, &sz);
        wbuilder_setlightpos(light, px + sx, py + sy, pz + sz);
        light->radius = kq_obj3d_getsphere(object);
        // An object without faces leaves the colour untouched: it stays black.
        int32_t a = 0, r = 0, g = 0, b = 0;
        kq_obj3d_getfacecolor(object, 0, 0, &a, &r, &g, &b);
        light->colorr = r, light->colorg = g, light->colorb = b;
    }
}

// References at or above the removed index drop by one. Removing picture 2 turns 3 into 2 and 2
// into 1, while 1 stays; removing picture 0 turns 0 into -1.
void wbuilder_removetexture(kq_twbuildercell& cell, int index)
{
    for (int32_t* texture : {&cell.ceilingtexture, &cell.ceilingwalltexture, &cell.floortexture, &cell.floorwalltexture})
        if (*texture >= index) --*texture;
}

// Removing model 1 turns the slots 0, 1, 2, -1 into 0, -1, 1, -1. An empty slot is neither equal
// to the index nor above it, so it stays empty.
void wbuilder_removeslot(kq_twbuildercell& cell, int index)
{
    for (int32_t& slot : cell.modelindex) {
        if (slot == index)
            slot = -1;
        else if (slot > index)
            --slot;
    }
}

// The whole array is covered, not just the light to be deleted, because removing one cell shifts
// the lights after it. Both pointers are cleared, so a second pass does not release the same
// object again.
void wbuilder_deletelightwrappers()
{
    for (int i = 0; i < ptr_twbuilder.nblight; ++i) {
        kq_tlight& light = ptr_twbuilder.light[i];
        if (light.deleteclass != nullptr) light.deleteclass(light.parentclass);
        light.parentclass = nullptr;
        light.deleteclass = nullptr;
    }
}

} // namespace

// As many leading characters as the prefix has are copied out and compared, so the rest of the
// name has no influence.
bool wbuilder_hasprefix(const char* name, const char* prefix)
{
    char head[KQ_WBUILDER_NAMESIZE];
    kq_str_middle(head, name, 0, kq_str_getsize(prefix));
    return kq_str_cmpcase(head, prefix) == 0;
}

void wbuilder_printshown(const char* line)
{
    kq_winbox_printconsol(line);
    kq_winbox_showconsol(-1, -1);
}

void kq_wbuilder_removebitmap(int index)
{
    kq_twbuilder& s = ptr_twbuilder;
    if (index < 0 || index >= s.nbbitmap) return;
    kq_bitmap_free(s.bitmap[index]);
    kq_array_deletecelldebug(&s.nbbitmap, reinterpret_cast<void**>(&s.bitmap), sizeof(kq_tbitmap*), index,
                             kq_wbuildersource, __LINE__);
    // The cells are renumbered after the bank has closed the gap, so both follow the same
    // numbering when the function returns.
    wbuilder_forcells(wbuilder_removetexture, index);
}

void kq_wbuilder_removemodel(int index)
{
    kq_twbuilder& s = ptr_twbuilder;
    if (index < 0 || index >= s.nbmodel) return;
    kq_scn3d_free(s.model[index]);
    kq_array_deletecelldebug(&s.nbmodel, reinterpret_cast<void**>(&s.model), sizeof(kq_tscn3d*), index,
                             kq_wbuildersource, __LINE__);
    wbuilder_forcells(wbuilder_removeslot, index);
    for (int i = 0; i < wbuilder_nbinstance();) {
        // This refers into the instance list itself, so it is not used again once the instance has
        // been deleted. Removing model 1 deletes its instances and moves those of model 2 to 1.
        int32_t& model = wbuilder_instance(i)->modelindex;
        if (model == index) {
            kq_xarray_deletecelldebug(s.instance, i, kq_wbuildersource, __LINE__);
            continue;
        }
        if (model > index) --model;
        ++i;
    }
}

void kq_wbuilder_bitmapinsert()
{
    kq_tbitmap* picture = kq_quill_load();
    // The picture is loaded before a slot is added, so a cancelled load leaves no empty slot in
    // the bank.
    if (picture == nullptr) return;
    kq_material3d_checkbitmap(picture, 1);
    *wbuilder_appendbitmap() = picture;
}

void kq_wbuilder_bitmapdelete()
{
    int chosen;
    // The list is built again after a removal, so the next choice is an index into the shortened
    // bank.
    while ((chosen = wbuilder_choose("Select bitmap to delete", ptr_twbuilder.nbbitmap, wbuilder_bitmapname)) >= 0)
        kq_wbuilder_removebitmap(chosen);
    kq_wbuilder_check();
}

void kq_wbuilder_bitmapedit()
{
    int chosen;
    while ((chosen = wbuilder_choose("Select bitmap", ptr_twbuilder.nbbitmap, wbuilder_bitmapname)) >= 0) {
        kq_tbitmap* picture = kq_quill_main(ptr_twbuilder.bitmap[chosen]);
        // The slot takes whatever picture the editor returns, since the pointer passed in may no
        // longer be the one to keep.
        ptr_twbuilder.bitmap[chosen] = picture;
        kq_material3d_checkbitmap(picture, 1);
    }
}

void kq_wbuilder_modelinsert()
{
    if (!wbuilder_needsenabled()) return;
    while (kq_tscn3d* scene = wbuilder_pickscene("Load scene")) *wbuilder_appendmodel() = scene;
}

void kq_wbuilder_modeldelete()
{
    if (!wbuilder_needsenabled()) return;
    int chosen;
    while ((chosen = wbuilder_choose("Select model to delete", ptr_twbuilder.nbmodel, wbuilder_modelname)) >= 0)
        kq_wbuilder_removemodel(chosen);
    kq_wbuilder_check();
}

void kq_wbuilder_modelreplace()
{
    if (!wbuilder_needsenabled()) return;
    while (kq_tscn3d* scene = wbuilder_pickscene("Select scene")) {
        const int chosen = wbuilder_choose("Select model to replace", ptr_twbuilder.nbmodel, wbuilder_modelname);
        if (chosen < 0) {
            // The picked scene is not in the bank yet, so it has to be released here when no model
            // is chosen.
            kq_scn3d_free(scene);
            break;
        }
        kq_scn3d_free(ptr_twbuilder.model[chosen]);
        // The new scene takes over the old index, so cells and instances that used the old model
        // now show this one.
        ptr_twbuilder.model[chosen] = scene;
    }
    kq_wbuilder_check();
}

void kq_wbuilder_instancedelete()
{
    if (!wbuilder_needsenabled()) return;
    const int chosen = wbuilder_choose("Select instance to delete", wbuilder_nbinstance(), wbuilder_instancename);
    if (chosen >= 0) kq_xarray_deletecelldebug(ptr_twbuilder.instance, chosen, kq_wbuildersource, __LINE__);
}

void kq_wbuilder_lightdelete()
{
    if (!wbuilder_needsenabled()) return;
    int chosen;
    while ((chosen = wbuilder_choose("Select light to delete", ptr_twbuilder.nblight, wbuilder_lightname)) >= 0) {
        // This must come before the deletion, while the lights are still in their old places.
        wbuilder_deletelightwrappers();
        kq_array_deletecelldebug(&ptr_twbuilder.nblight, reinterpret_cast<void**>(&ptr_twbuilder.light),
                                 sizeof(kq_tlight), chosen, kq_wbuildersource, __LINE__);
    }
}

void kq_wbuilder_importbitmap(kq_tbitmap* picture)
{
    if (picture == nullptr) {
        wbuilder_printimporthelp();
        picture = kq_quill_load();
    }
    if (wbuilder_fitsgrid(picture)) {
        // Clearing drops the old contents of the grid, placed models, sectors and portals
        // included. It is reached only after the picture has passed the tests, so an unsuitable
        // one changes nothing.
        wbuilder_clearcells();
        // Picture rows run against z: on a grid 256 cells deep, z 0 reads row 255 and z 255 reads
        // row 0.
        for (int z = 0; z < ptr_twbuilder.sizey; ++z)
            for (int x = 0; x < ptr_twbuilder.sizex; ++x)
                wbuilder_setcell(wbuilder_cell(x, z), kq_bitmap_getrawpixel(picture, x, ptr_twbuilder.sizey - 1 - z));
    }
    // The picture is released whether or not it was used, so the caller must not use it
    // afterwards.
    kq_bitmap_free(picture);
}

void kq_wbuilder_importmodel(const char* directory)
{
    // The type is given explicitly because a lambda converts to the function pointer parameter
    // only when the type need not be deduced from it.
    wbuilder_reloadbank<kq_tscn3d>(directory, ptr_twbuilder.nbmodel, ptr_twbuilder.model, ".scn", "Scene",
                                   "Replaced model: ",
                                   [](kq_tscn3d* scene) -> const char* { return kq_scn3d_getname(scene); },
                                   wbuilder_loadnamedscene, kq_scn3d_free);
}

void kq_wbuilder_importtexture(const char* directory)
{
    wbuilder_reloadbank<kq_tbitmap>(directory, ptr_twbuilder.nbbitmap, ptr_twbuilder.bitmap, ".qlx", "Picture",
                                    "Replaced bitmap: ",
                                    [](kq_tbitmap* picture) -> const char* { return kq_bitmap_getname(picture); },
                                    kq_bitmap_loadall, kq_bitmap_free);
}

void kq_wbuilder_importmodeldialog() { wbuilder_importdialog("scn", kq_wbuilder_importmodel); }

void kq_wbuilder_importtexturedialog() { wbuilder_importdialog("qlx", kq_wbuilder_importtexture); }

void kq_wbuilder_lightexport(kq_tbase* base)
{
    if (base == nullptr) return;
    const kq_twbuilder& s = ptr_twbuilder;
    wbuilder_printshown("Exporting dynamic lights...");
    int counter = 0;
    // The builder's own lights take the first numbers: with three of them the suffixes run from 0
    // to 2, and lights found in models start at 3.
    for (int i = 0; i < s.nblight; ++i) {
        const kq_tlight& source = s.light[i];
        kq_tlight* light = wbuilder_exportlight(base, source.name, &counter);
        light->flags = (light->flags & ~WBUILDER_COPIEDLIGHTFLAGS) | (source.flags & WBUILDER_COPIEDLIGHTFLAGS);
        light->firstposx = source.firstposx, light->firstposy = source.firstposy, light->firstposz = source.firstposz;
        light->posx = source.posx, light->posy = source.posy, light->posz = source.posz;
        light->radius = source.radius;
        light->colorr = source.colorr, light->colorg = source.colorg, light->colorb = source.colorb;
    }
    // One matrix serves the whole export; wbuilder_exportslot sets it again for the slot at hand
    // before using it.
    kq_teng3dmatrix* matrix = kq_eng3d_newmatrix();
    // The cell pointer is part of the loop condition so that nothing is read when there is no
    // grid.
    for (int z = 0; z < s.sizey && s.cells != nullptr; ++z)
        for (int x = 0; x < s.sizex; ++x)
            for (int slot = 0; slot < KQ_WBUILDER_NBSLOT; ++slot)
                if (wbuilder_cell(x, z)->modelindex[slot] >= 0)
                    wbuilder_exportslot(base, matrix, x, z, slot, &counter);
    kq_eng3d_freematrix(matrix);
    wbuilder_printshown("Done.");
    kq_winbox_consol(-1, -1);
}
