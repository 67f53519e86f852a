// The world builder's "WBUI" chunk: written field by field, read against the bytes really there.
#include <cstring>
#include <initializer_list>
#include <iterator>

#include "engine/assettools/kq_wbuilder_internal.h"
#include "engine/core/kq_array.h"
#include "engine/core/kq_types.h"
#include "engine/core/kq_xarray.h"
#include "engine/files/kq_chunckform.h"
#include "engine/image/kq_bitmap.h"
#include "engine/scene/kq_light.h"
#include "engine/scene/kq_material3d.h"
#include "engine/scene/kq_scn3d.h"

namespace {

// Files from this version on keep 41-int cells; older ones 89-int cells.
constexpr int WBUILDER_V_SHORTCELL = 6229;
// Files from this version on pack their names; older ones keep 512-byte fields.
constexpr int WBUILDER_V_PACKEDNAME = 6227;
// The old cells' flag for shown walls, stored as the current one when read.
constexpr int32_t WBUILDER_OLDWALLS = 4096;
constexpr int WBUILDER_FIRSTENTRY = 4; // an entry list starts after its count

using cellfield = int32_t kq_twbuildercell::*;
using slotfield = int32_t (kq_twbuildercell::*)[KQ_WBUILDER_NBSLOT];

// The cell's own fields in stored order; null stands for an int the old layout ignores.
constexpr cellfield wbuilder_sides[] = {
    &kq_twbuildercell::flags,          &kq_twbuildercell::ceilingprimitive, &kq_twbuildercell::ceilinglevel,
    &kq_twbuildercell::ceilingtexture, &kq_twbuildercell::ceilingwalltexture, &kq_twbuildercell::floorprimitive,
    &kq_twbuildercell::floorlevel,     &kq_twbuildercell::floortexture,     &kq_twbuildercell::floorwalltexture,
    &kq_twbuildercell::sector,         &kq_twbuildercell::portal,           &kq_twbuildercell::portalsize,
    &kq_twbuildercell::collisionid,
};
// The order here is the stored order within one slot, and both the reader and the writer walk this
// table. Adding, removing or moving an entry changes the file layout and needs a new version
// threshold.
constexpr slotfield wbuilder_slots[] = {
    &kq_twbuildercell::modelindex, &kq_twbuildercell::offsetx, &kq_twbuildercell::offsety, &kq_twbuildercell::offsetz,
    &kq_twbuildercell::anglex,     &kq_twbuildercell::angley,  &kq_twbuildercell::anglez,
};
constexpr int WBUILDER_SLOTINTS = KQ_WBUILDER_NBSLOT * std::size(wbuilder_slots);
// The 13 sides and 7 ints for each of 4 slots make the 41 ints of a short cell.
constexpr int WBUILDER_CELLINTS = std::size(wbuilder_sides) + WBUILDER_SLOTINTS;
// The last 28 of these are the slots, laid out as in the short cell, which leaves ints 0 to 60 for
// the old sides.
constexpr int WBUILDER_OLDCELLINTS = 89;

// The old layout's sides: each texture came with a block of unused ints.
cellfield wbuilder_oldside(int index)
{
    using c = kq_twbuildercell;
    // Places each wall texture 13 ints after its main texture: the ceiling's at 4 + 12 + 1 = 17
    // and the floor's at 32 + 12 + 1 = 45.
    constexpr int textureblock = 12;
    switch (index) {
    case 0: return &c::flags;
    case 1: return &c::ceilingprimitive;
    case 2: return &c::ceilinglevel;
    case 4: return &c::ceilingtexture;
    case 4 + textureblock + 1: return &c::ceilingwalltexture;
    case 29: return &c::floorprimitive;
    case 30: return &c::floorlevel;
    case 32: return &c::floortexture;
    case 32 + textureblock + 1: return &c::floorwalltexture;
    case 57: return &c::sector;
    case 58: return &c::portal;
    case 59: return &c::portalsize;
    case 60: return &c::collisionid;
    // Null makes the decoder step over the int without storing it, as with 3, 31 and the ints of
    // the texture blocks.
    default: return nullptr;
    }
}

void wbuilder_decodeslots(kq_twbuildercell* cell, const uint8_t* at)
{
    // Slots are the outer loop, so the seven fields of slot 0 come before any of slot 1. The
    // writer nests its loops the same way, and swapping one alone would scramble the models and
    // angles.
    for (int slot = 0; slot < KQ_WBUILDER_NBSLOT; ++slot)
        for (slotfield field : wbuilder_slots) {
            (cell->*field)[slot] = static_cast<int32_t>(kq_le_get32(at));
            at += 4;
        }
}

void wbuilder_decodecell(kq_twbuildercell* cell, const uint8_t* at, int version)
{
    // Version 6229 itself already has the short cell; 6228 still takes the old path.
    if (version >= WBUILDER_V_SHORTCELL) {
        for (cellfield field : wbuilder_sides) {
            cell->*field = static_cast<int32_t>(kq_le_get32(at));
            at += 4;
        }
    } else {
        // The pointer moves on for ignored ints too, so after 61 steps it stands on the first slot
        // int, where the slot decoder expects it.
        for (int i = 0; i < WBUILDER_OLDCELLINTS - WBUILDER_SLOTINTS; ++i, at += 4)
            if (cellfield field = wbuilder_oldside(i)) cell->*field = static_cast<int32_t>(kq_le_get32(at));
        // The old bit is cleared as the current one is set, so flags of 4097 become 1 plus
        // KQ_WBUILDER_CELLWALLS. Short cells keep their flags as stored.
        if ((cell->flags & WBUILDER_OLDWALLS) != 0) cell->flags = (cell->flags & ~WBUILDER_OLDWALLS) | KQ_WBUILDER_CELLWALLS;
    }
    wbuilder_decodeslots(cell, at);
}

// The grid stays only when its "BLOC" holds every cell; else the builder has none.
void wbuilder_readcells(int handle, int end, int version, int32_t sizex, int32_t sizey)
{
    // The size is tested before the chunk is opened, so a refused size leaves nothing open to
    // close.
    if (!wbuilder_validgrid(sizex, sizey) || kq_filechunck_openread(handle, end, "BLOC", 0) < 0) return;
    const int cellints = version >= WBUILDER_V_SHORTCELL ? WBUILDER_CELLINTS : WBUILDER_OLDCELLINTS;
    // The product is formed in 64 bits, so large sizes cannot wrap round and slip past the length
    // test below.
    const int64_t count = int64_t{sizex} * sizey;
    // The length is tested before the grid is allocated, so a short chunk costs no memory. A 100
    // by 100 grid needs 10000 * 41 * 4 = 1640000 bytes with short cells and 3560000 with old ones.
    if (count * cellints * 4 <= kq_filechunck_getremaining(handle) && wbuilder_allocgrid(sizex, sizey)) {
        // Sized for the larger old cell, so either layout fits.
        uint8_t entry[WBUILDER_OLDCELLINTS * 4];
        for (int64_t i = 0; i < count; ++i) {
            kq_filechunck_read(handle, entry, cellints * 4);
            wbuilder_decodecell(&ptr_twbuilder.cells[i], entry, version);
        }
    }
    // Reached whether or not the cells were read, since the chunk is open in both cases.
    kq_filechunck_close(handle);
}

// Opens a list chunk and reads its count; -1 (and nothing open) when the chunk is missing or its
// count is more entries than the bytes left can hold.
int wbuilder_openlist(int handle, int end, const char* tag)
{
    if (kq_filechunck_openread(handle, end, tag, 0) < 0) return -1;
    int count = 0;
    kq_filechunck_readint(handle, &count);
    // An entry takes at least one chunk header, so a count that could not fit even as bare headers
    // is refused before anything is allocated from it. On success the chunk stays open, and the
    // caller must close it.
    if (kq_chunckform_validcount(handle, count, KQ_FILECHUNCK_HEADERSIZE)) return count;
    kq_filechunck_close(handle);
    return -1;
}

// A bank: slot i takes the next entry chunk from the running position, or stays null. An empty
// entry is a slot the writer had empty: it stays null without a word.
template <typename T>
void wbuilder_readbank(int handle, int end, const char* tag, const char* entrytag, int32_t* nbslot, T*** slots,
                       T* (*load)(int, int, int))
{
    const int count = wbuilder_openlist(handle, end, tag);
    if (count < 0) return;
    kq_array_createdebug(nbslot, reinterpret_cast<void**>(slots), sizeof(T*), count, kq_wbuildersource, __LINE__);
    int position = WBUILDER_FIRSTENTRY;
    for (int i = 0; i < *nbslot; ++i) {
        // Reading the child moves position past the entry, so its start is kept for the loader.
        const int from = position;
        bool filled = false;
        // This first visit only finds out whether the entry holds bytes. The loader then opens the
        // same entry again from its start, and an empty one never reaches it.
        kq_chunckform_readchild(handle, end, entrytag, &position,
                                [&] { filled = kq_filechunck_getremaining(handle) > 0; });
        if (filled) (*slots)[i] = load(handle, end, from);
    }
    kq_filechunck_close(handle);
}

// N is taken from the destination array, so the read is bounded by the real size of the field in
// both name forms.
template <size_t N>
void wbuilder_readname(int handle, int end, int version, int* position, char (&name)[N])
{
    kq_chunckform_readchild(handle, end, "NAME", position, [&] {
        if (version >= WBUILDER_V_PACKEDNAME)
            kq_filechunck_readpackedstring(handle, name, N);
        else
            kq_filechunck_readstring(handle, name, N);
    });
}

// The caller must ask for as many floats as the writer stored, because the chunk carries no count
// of its own. Callers zero their array first, so a missing chunk does not leave stray values in
// it.
void wbuilder_readfloats(int handle, int end, const char* tag, int* position, float* values, int n)
{
    kq_chunckform_readchild(handle, end, tag, position, [&] {
        for (int i = 0; i < n; ++i) kq_filechunck_readfloat(handle, &values[i]);
    });
}

void wbuilder_readinstances(int handle, int end, int version)
{
    // Done before the chunk is looked for, so a file without instances still ends with a new,
    // empty list instead of the previous one.
    wbuilder_newinstances();
    const int count = wbuilder_openlist(handle, end, "INST");
    if (count < 0) return;
    kq_xarray_insertblockdebug(ptr_twbuilder.instance, 0, count, kq_wbuildersource, __LINE__);
    // Instances have no chunk around them: each is a run of NAME, MODL, POS_ and ANG_, and
    // position walks through them all. Reading these in another order than they were written would
    // lose the place for the instances that follow.
    int position = WBUILDER_FIRSTENTRY;
    for (int i = 0; i < count; ++i) {
        kq_twbuilderinstance* instance = wbuilder_instance(i);
        // Clears the fields the file does not hold, such as actorindex, and leaves an empty name
        // until one is read.
        std::memset(instance, 0, sizeof *instance);
        wbuilder_readname(handle, end, version, &position, instance->name);
        kq_chunckform_readints(handle, end, "MODL", &position, &instance->modelindex, 1);
        float pos[3] = {};
        wbuilder_readfloats(handle, end, "POS_", &position, pos, 3);
        instance->posx = pos[0], instance->posy = pos[1], instance->posz = pos[2];
        int32_t angle[3] = {};
        kq_chunckform_readints(handle, end, "ANG_", &position, angle, 3);
        instance->anglex = angle[0], instance->angley = angle[1], instance->anglez = angle[2];
    }
    kq_filechunck_close(handle);
}

void wbuilder_readlights(int handle, int end, int version)
{
    const int count = wbuilder_openlist(handle, end, "LIGH");
    if (count < 0) return;
    kq_array_createdebug(&ptr_twbuilder.nblight, reinterpret_cast<void**>(&ptr_twbuilder.light), sizeof(kq_tlight),
                         count, kq_wbuildersource, __LINE__);
    int position = WBUILDER_FIRSTENTRY;
    for (int i = 0; i < ptr_twbuilder.nblight; ++i) {
        kq_tlight* light = &ptr_twbuilder.light[i];
        wbuilder_readname(handle, end, version, &position, light->name);
        int32_t flags = 0;
        kq_chunckform_readints(handle, end, "FLAG", &position, &flags, 1);
        // The flags are stored as a signed int and cast back here; the writer makes the opposite
        // cast, so the bits survive the round trip.
        light->flags = static_cast<uint32_t>(flags);
        float pos[3] = {};
        wbuilder_readfloats(handle, end, "POS_", &position, pos, 3);
        // The file has one position for a light, which becomes both its starting and its current
        // one.
        light->firstposx = light->posx = pos[0];
        light->firstposy = light->posy = pos[1];
        light->firstposz = light->posz = pos[2];
        wbuilder_readfloats(handle, end, "RADS", &position, &light->radius, 1);
        int32_t color[3] = {};
        kq_chunckform_readints(handle, end, "COLO", &position, color, 3);
        light->colorr = color[0], light->colorg = color[1], light->colorb = color[2];
    }
    kq_filechunck_close(handle);
}

void wbuilder_writefloats(int handle, const char* tag, std::initializer_list<float> values)
{
    kq_filechunck_openwrite(handle, tag);
    for (float value : values) kq_filechunck_writefloat(handle, value);
    kq_filechunck_close(handle);
}

// Cells are written in the short layout whatever version they were read from, so saving an old
// file converts it.
void wbuilder_writecells(int handle)
{
    kq_filechunck_openwrite(handle, "BLOC");
    const int64_t count = kq_wbuilder_getnbcell();
    // Exactly one short cell, 41 * 4 = 164 bytes, filled completely before it is written.
    uint8_t entry[WBUILDER_CELLINTS * 4];
    for (int64_t i = 0; i < count; ++i) {
        const kq_twbuildercell& cell = ptr_twbuilder.cells[i];
        uint8_t* at = entry;
        // The ints are stored little-endian one by one, so the file does not depend on the byte
        // order of the machine or on how the cell struct is laid out.
        for (cellfield field : wbuilder_sides) kq_le_set32(at, static_cast<uint32_t>(cell.*field)), at += 4;
        for (int slot = 0; slot < KQ_WBUILDER_NBSLOT; ++slot)
            for (slotfield field : wbuilder_slots) kq_le_set32(at, static_cast<uint32_t>((cell.*field)[slot])), at += 4;
        kq_filechunck_write(handle, entry, sizeof entry);
    }
    kq_filechunck_close(handle);
}

// A bank's count, then its entries in order. An empty slot is an empty entry chunk, which the
// reader passes over and cannot read, so that it keeps the slot empty and every later entry
// in its own slot, where cells and instances name it.
template <typename T>
void wbuilder_writebank(int handle, const char* tag, const char* entrytag, int32_t count, T** slots,
                        void (*save)(T*, int))
{
    kq_filechunck_openwrite(handle, tag);
    // The count includes the empty slots, because the reader makes its array from it and gives
    // each slot one entry.
    kq_filechunck_writeint(handle, count);
    for (int i = 0; i < count; ++i) {
        if (slots[i] != nullptr) {
            // The save function opens its own chunk, and that chunk must carry entrytag, the tag
            // the reader looks for.
            save(slots[i], handle);
            continue;
        }
        kq_filechunck_openwrite(handle, entrytag);
        kq_filechunck_close(handle);
    }
    kq_filechunck_close(handle);
}

void wbuilder_savepicture(kq_tbitmap* picture, int handle)
{
    // The check is given the bank's own picture, not a copy, and runs before the picture is
    // written.
    kq_material3d_checkbitmap(picture, 1);
    kq_bitmap_savechunck(picture, handle);
}

void wbuilder_writeinstances(int handle)
{
    kq_filechunck_openwrite(handle, "INST");
    kq_filechunck_writeint(handle, wbuilder_nbinstance());
    for (int i = 0; i < wbuilder_nbinstance(); ++i) {
        const kq_twbuilderinstance* instance = wbuilder_instance(i);
        kq_chunckform_writetext(handle, "NAME", instance->name);
        // This is the bank index, without firstmodel, so it stays valid in whichever level the
        // builder is next shown. The actor number is not stored, since installing assigns it anew.
        kq_chunckform_writeint(handle, "MODL", instance->modelindex);
        wbuilder_writefloats(handle, "POS_", {instance->posx, instance->posy, instance->posz});
        const int32_t angle[] = {instance->anglex, instance->angley, instance->anglez};
        kq_chunckform_writeints(handle, "ANG_", angle, 3);
    }
    kq_filechunck_close(handle);
}

void wbuilder_writelights(int handle)
{
    kq_filechunck_openwrite(handle, "LIGH");
    kq_filechunck_writeint(handle, ptr_twbuilder.nblight);
    for (int i = 0; i < ptr_twbuilder.nblight; ++i) {
        const kq_tlight& light = ptr_twbuilder.light[i];
        kq_chunckform_writetext(handle, "NAME", light.name);
        kq_chunckform_writeint(handle, "FLAG", static_cast<int32_t>(light.flags));
        // The starting position is saved, not the current one, so a light that has moved since
        // comes back where it began.
        wbuilder_writefloats(handle, "POS_", {light.firstposx, light.firstposy, light.firstposz});
        wbuilder_writefloats(handle, "RADS", {light.radius});
        const int32_t color[] = {light.colorr, light.colorg, light.colorb};
        kq_chunckform_writeints(handle, "COLO", color, 3);
    }
    kq_filechunck_close(handle);
}

// Adapts the chunk writer to the callback that the file saver takes. The pointer is ignored
// because the writer works on ptr_twbuilder directly.
int wbuilder_savebuilder(kq_twbuilder*, int handle)
{
    kq_wbuilder_savechunck(handle);
    return 0;
}

// The "WBUI" chunk in place of the current world; false, the world kept, when there is none.
bool wbuilder_readchunck(int handle, int end, int start)
{
    if (!kq_chunckform_openread(handle, end, "WBUI", start, "kq_wbuilder_loadchunck() error: [WBUI] not found!"))
        return false;
    // Freed only once the chunk has been found, so a file without one leaves the current world
    // untouched. From here on the old world is gone, and parts missing from the file stay empty.
    kq_wbuilder_free();
    kq_twbuilder& s = ptr_twbuilder;
    // Without a stored version this remains 0, which selects the old cells and the 512-byte names.
    int version = 0;
    kq_chunckform_readint(handle, end, "VERS", 0, &version);
    kq_chunckform_readint(handle, end, "FLAG", start, &s.flags);
    int32_t pos[3] = {};
    if (kq_filechunck_openread(handle, end, "POS_", start) >= 0) {
        for (int32_t& value : pos) kq_filechunck_readint(handle, &value);
        kq_filechunck_close(handle);
    }
    s.posx = pos[0], s.posy = pos[1], s.posz = pos[2];
    // The sizes stay in locals until they have been checked against the cell data. Putting them
    // into the builder here could leave it with a size but no cells.
    int32_t sizex = 0, sizey = 0;
    if (kq_filechunck_openread(handle, end, "GRID", start) >= 0) {
        kq_filechunck_readint(handle, &sizex);
        kq_filechunck_readint(handle, &sizey);
        kq_filechunck_readfloat(handle, &s.cellsize);
        kq_filechunck_close(handle);
    }
    wbuilder_readcells(handle, end, version, sizex, sizey);
    wbuilder_readbank(handle, end, "BITM", "QLXF", &s.nbbitmap, &s.bitmap, kq_bitmap_loadchunck);
    wbuilder_readbank(handle, end, "MDEL", "SCEN", &s.nbmodel, &s.model, kq_scn3d_loadchunck);
    wbuilder_readinstances(handle, end, version);
    wbuilder_readlights(handle, end, version);
    kq_filechunck_close(handle);
    // Runs last, when the cells and instances as well as the banks they index are all loaded.
    kq_wbuilder_check();
    return true;
}

} // namespace

bool kq_wbuilder_readfile(const char* filename)
{
    // The search starts at 0 and ends at the file's size, so the chunk is looked for in the whole
    // file.
    return kq_chunckform_readfile(filename, [](int handle, int size) { return wbuilder_readchunck(handle, size, 0); });
}

void kq_wbuilder_load(const char* filename) { kq_wbuilder_readfile(filename); }

void kq_wbuilder_save(const char* filename)
{
    // The callback always returns 0, so a nonzero result comes from the file saver itself and is
    // reported under this function's name.
    if (kq_chunckform_savefile(&ptr_twbuilder, filename, wbuilder_savebuilder) != 0)
        kq_chunckform_reportunsaved("kq_wbuilder_save", filename);
}

// The result is dropped, so a caller is not told when the chunk was missing; the world is then
// simply the one it had before.
void kq_wbuilder_loadchunck(int handle, int end, int start) { wbuilder_readchunck(handle, end, start); }

void kq_wbuilder_savechunck(int handle)
{
    const kq_twbuilder& s = ptr_twbuilder;
    kq_filechunck_openwrite(handle, "WBUI");
    // The reader picks the cell layout and the name form from this number, so it has to be at
    // least 6229 to match the cells written below.
    kq_chunckform_writeint(handle, "VERS", KQ_FILECHUNCK_ENGINEVERSION);
    kq_chunckform_writeint(handle, "FLAG", s.flags);
    const int32_t pos[] = {s.posx, s.posy, s.posz};
    kq_chunckform_writeints(handle, "POS_", pos, 3);
    kq_filechunck_openwrite(handle, "GRID");
    // Two ints and then a float, in the order the reader takes them; the chunk has no inner tags
    // to tell them apart.
    kq_filechunck_writeint(handle, s.sizex);
    kq_filechunck_writeint(handle, s.sizey);
    kq_filechunck_writefloat(handle, s.cellsize);
    kq_filechunck_close(handle);
    wbuilder_writecells(handle);
    wbuilder_writebank(handle, "BITM", "QLXF", s.nbbitmap, s.bitmap, wbuilder_savepicture);
    wbuilder_writebank(handle, "MDEL", "SCEN", s.nbmodel, s.model, kq_scn3d_savechunck);
    wbuilder_writeinstances(handle);
    wbuilder_writelights(handle);
    // Closes the outer chunk after all the others, which were written inside it and are looked for
    // there when loading.
    kq_filechunck_close(handle);
}
