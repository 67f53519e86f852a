// The world builder's state: lifecycle, invariants and the builder window's file commands.
#include <cstring>

#include "engine/assettools/kq_wbuilder_internal.h"
#include "engine/core/kq_array.h"
#include "engine/core/kq_mem.h"
#include "engine/core/kq_str.h"
#include "engine/core/kq_xarray.h"
#include "engine/files/kq_file.h"
#include "engine/image/kq_bitmap.h"
#include "engine/scene/kq_light.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/toolkit/kq_winbox_consol.h"
#include "engine/toolkit/kq_winbox_dialog.h"
#include "engine/toolkit/kq_winbox_file.h"
#include "engine/toolkit/kq_winbox_select.h"

// The one builder world is held here, and the commands below create, repair, load, save and
// release it. They share that single global: a null cell pointer or a null instance list counts as
// empty, so loops over them do nothing before a grid exists. A new world is made by freeing the
// old one, asking for its sizes, allocating the grid and then filling the cells. The check pass
// brings stray indexes back within the banks, and small helpers append bank slots, count entries
// and run choice lists.
kq_twbuilder ptr_twbuilder;

namespace {

constexpr int WBUILDER_DEFAULTGRID = 256;
constexpr int WBUILDER_MAXGRID = 65536;
constexpr char WBUILDER_EXTENSION[] = "wbr";

// The new slot goes in at index *count, the end of the bank, and its address is returned for the
// caller to fill. The insert may move the bank, so addresses taken from it earlier must be fetched
// again.
template <typename T> T** wbuilder_appendslot(int32_t* count, T*** data)
{
    return static_cast<T**>(kq_array_insertcelldebug(count, reinterpret_cast<void**>(data), sizeof(T*), *count,
                                                     kq_wbuildersource, __LINE__));
}

bool wbuilder_validmodel(int32_t index) { return index >= 0 && index < ptr_twbuilder.nbmodel; }

// An index past the bank becomes 0; a negative one (no bank picture, as deleting picture 0 leaves
// the sides that used it) stays.
void wbuilder_checktexture(int32_t* index)
{
    // With 3 pictures in the bank, index 3 becomes 0, while 2 and -1 stay as they are.
    if (*index >= ptr_twbuilder.nbbitmap) *index = 0;
}

} // namespace

// The index is not checked, so callers keep it from 0 to wbuilder_nbinstance() - 1.
kq_twbuilderinstance* wbuilder_instance(int index)
{
    return static_cast<kq_twbuilderinstance*>(kq_xarray_getcell(ptr_twbuilder.instance, index, 0));
}

int wbuilder_nbinstance()
{
    return ptr_twbuilder.instance != nullptr ? kq_xarray_getnbcell(ptr_twbuilder.instance) : 0;
}

int64_t kq_wbuilder_getnbcell()
{
    return ptr_twbuilder.cells != nullptr ? int64_t{ptr_twbuilder.sizex} * ptr_twbuilder.sizey : 0;
}

bool wbuilder_validgrid(int32_t sizex, int32_t sizey)
{
    if (sizex < 1 || sizey < 1 || sizex > WBUILDER_MAXGRID || sizey > WBUILDER_MAXGRID) return false;
    // Two sides that pass alone can still be too much together. A cell is 45 ints, or 180 bytes,
    // so 4096 by 4096 needs 3,019,898,880 bytes and is refused; the product is taken in 64 bits
    // because it would overflow an int.
    return int64_t{sizex} * sizey * int64_t{sizeof(kq_twbuildercell)} <= KQ_WBUILDER_MAXGRIDBYTES;
}

// A refused size leaves the state as it was. An accepted one overwrites the cell pointer without
// freeing it, so the old grid has to be released beforehand, as kq_wbuilder_new does.
bool wbuilder_allocgrid(int32_t sizex, int32_t sizey)
{
    if (!wbuilder_validgrid(sizex, sizey)) return false;
    const int64_t bytes = int64_t{sizex} * sizey * int64_t{sizeof(kq_twbuildercell)};
    ptr_twbuilder.cells = static_cast<kq_twbuildercell*>(
        kq_mem_clearallocdebug(static_cast<uint32_t>(bytes), kq_wbuildersource, __LINE__));
    ptr_twbuilder.sizex = sizex;
    ptr_twbuilder.sizey = sizey;
    return true;
}

void wbuilder_clearcells()
{
    const int64_t count = kq_wbuilder_getnbcell();
    for (int64_t i = 0; i < count; ++i) {
        kq_twbuildercell& cell = ptr_twbuilder.cells[i];
        cell = {};
        cell.collisionid = 1;
        // Zero is a valid model index, so a cell that was merely zeroed would hold the first bank
        // model in its four slots.
        for (int32_t& slot : cell.modelindex) slot = -1;
    }
}

void wbuilder_newinstances()
{
    ptr_twbuilder.instance = kq_xarray_newarraydebug(sizeof(kq_twbuilderinstance), kq_wbuildersource, __LINE__);
}

bool wbuilder_needsenabled()
{
    if ((ptr_twbuilder.flags & KQ_WBUILDER_ENABLED) != 0) return true;
    kq_winbox_request("World builder must be in edition mode!", -1, -1);
    return false;
}

// Names are added in index order, so the position returned is also the index in the caller's bank.
// Callers take a negative result as a cancelled choice.
int wbuilder_choose(const char* title, int count, const char* (*name)(int index))
{
    for (int i = 0; i < count; ++i) kq_winbox_addselect(0, name(i), 0);
    return kq_winbox_select(title, nullptr, nullptr, -1, -1, 1);
}

kq_tbitmap** wbuilder_appendbitmap() { return wbuilder_appendslot(&ptr_twbuilder.nbbitmap, &ptr_twbuilder.bitmap); }
kq_tscn3d** wbuilder_appendmodel() { return wbuilder_appendslot(&ptr_twbuilder.nbmodel, &ptr_twbuilder.model); }

void wbuilder_freelights()
{
    kq_array_freedebug(&ptr_twbuilder.nblight, reinterpret_cast<void**>(&ptr_twbuilder.light), kq_wbuildersource,
                       __LINE__);
}

void kq_wbuilder_install() { ptr_twbuilder = {}; }

void kq_wbuilder_uninstall() { kq_wbuilder_free(); }

void kq_wbuilder_free()
{
    kq_twbuilder& s = ptr_twbuilder;
    // The pictures and models are released while their counts and arrays still exist; freeing the
    // arrays first would lose the pointers.
    for (int i = 0; i < s.nbbitmap; ++i) kq_bitmap_free(s.bitmap[i]);
    kq_array_freedebug(&s.nbbitmap, reinterpret_cast<void**>(&s.bitmap), kq_wbuildersource, __LINE__);
    for (int i = 0; i < s.nbmodel; ++i) kq_scn3d_free(s.model[i]);
    kq_array_freedebug(&s.nbmodel, reinterpret_cast<void**>(&s.model), kq_wbuildersource, __LINE__);
    wbuilder_freelights();
    if (s.cells != nullptr) kq_mem_deallocdebug(s.cells, kq_wbuildersource, __LINE__);
    if (s.instance != nullptr) kq_xarray_freedebug(s.instance, kq_wbuildersource, __LINE__);
    // The reset also clears the flags and the file name, so commands that need the enabled bit
    // refuse until a world is made or loaded.
    s = {};
}

void kq_wbuilder_new()
{
    kq_wbuilder_free();
    ptr_twbuilder.flags = KQ_WBUILDER_ENABLED;
    int32_t sizex = WBUILDER_DEFAULTGRID, sizey = WBUILDER_DEFAULTGRID, cellsize = WBUILDER_DEFAULTGRID;
    kq_winbox_modify("Grid block x", &sizex, 1, WBUILDER_MAXGRID, -1, -1);
    kq_winbox_modify("Grid block y", &sizey, 1, WBUILDER_MAXGRID, -1, -1);
    kq_winbox_modify("Grid block size", &cellsize, 1, WBUILDER_MAXGRID, -1, -1);
    // Each answer can be within its own limits and the grid still be too large. The enabled bit is
    // then taken back, which leaves an empty, disabled builder.
    if (!wbuilder_allocgrid(sizex, sizey)) {
        ptr_twbuilder.flags = 0;
        return;
    }
    ptr_twbuilder.cellsize = static_cast<float>(cellsize);
    wbuilder_clearcells();
    wbuilder_newinstances();
}

void kq_wbuilder_check()
{
    const int64_t count = kq_wbuilder_getnbcell();
    for (int64_t i = 0; i < count; ++i) {
        kq_twbuildercell& cell = ptr_twbuilder.cells[i];
        wbuilder_checktexture(&cell.ceilingtexture);
        wbuilder_checktexture(&cell.ceilingwalltexture);
        wbuilder_checktexture(&cell.floortexture);
        wbuilder_checktexture(&cell.floorwalltexture);
        for (int32_t& slot : cell.modelindex)
            if (slot != -1 && !wbuilder_validmodel(slot)) slot = -1;
    }
    // The index moves on past a kept instance only. After a deletion the next instance has moved
    // into place i and must be tested there.
    for (int i = 0; i < wbuilder_nbinstance();) {
        if (wbuilder_validmodel(wbuilder_instance(i)->modelindex))
            ++i;
        else
            kq_xarray_deletecelldebug(ptr_twbuilder.instance, i, kq_wbuildersource, __LINE__);
    }
}

void kq_wbuilder_editorload()
{
    char path[KQ_WBUILDER_NAMESIZE] = {};
    kq_winbox_fileselect("Load world builder", WBUILDER_EXTENSION, path, -1, -1);
    if (path[0] == '\0') return;
    // A file that holds no builder world leaves the world held, with its file name.
    if (!kq_wbuilder_readfile(path)) {
        kq_winbox_showunloaded("World builder", path);
        return;
    }
    kq_str_copy(ptr_twbuilder.filename, path);
}

void kq_wbuilder_editorsave()
{
    const char* filename = ptr_twbuilder.filename;
    // A world without a file name, or whose file reports size 0, has nothing to back up and goes
    // through the file selector.
    if (filename[0] == '\0' || kq_file_getsize(filename) == 0) {
        kq_wbuilder_editorsaveas();
        return;
    }
    // When the backup does not succeed the save is skipped, so the old file is not replaced
    // without a copy.
    if (kq_winbox_backup(filename)) kq_wbuilder_save(filename);
}

void kq_wbuilder_editorsaveas()
{
    char path[KQ_WBUILDER_NAMESIZE] = {};
    kq_winbox_fileselect("Save world builder", WBUILDER_EXTENSION, path, -1, -1);
    if (path[0] == '\0') return;
    // The name is taken before the write, so it stays the current one even if the write fails.
    kq_str_copy(ptr_twbuilder.filename, path);
    kq_wbuilder_save(path);
}
