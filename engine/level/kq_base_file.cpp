// Levels in files: the "BASE" tree inside a world file's user chunk, as written now and as every
// older version stored it, whole-file load and save, and the merge of one level into another.
#include <climits>
#include <cstring>
#include <initializer_list>

#include "engine/core/kq_array.h"
#include "engine/core/kq_lowmem.h"
#include "engine/core/kq_mem.h"
#include "engine/core/kq_str.h"
#include "engine/core/kq_sys.h"
#include "engine/files/kq_chunckform.h"
#include "engine/files/kq_field.h"
#include "engine/image/kq_bitmap.h"
#include "engine/kernel/kq_driver.h"
#include "engine/level/kq_base.h"
#include "engine/level/kq_base_internal.h"
#include "engine/level/kq_path.h"
#include "engine/level/kq_pathfind.h"
#include "engine/level/kq_skin.h"
#include "engine/scene/kq_light.h"
#include "engine/scene/kq_material3d.h"
#include "engine/scene/kq_world3d.h"
#include "engine/kernel/kq_progress.h"

namespace {

// Versions where the layout changes.
enum : int {
    // Lies below the other thresholds, so a tree without a version is read with the oldest layout
    // throughout.
    BASE_V_NOVERSION = 256,     // a tree without "VERS"
    BASE_V_GANI = 258,          // from here: inline models carry their groups
    BASE_V_LIGHTFLAG = 4613,    // below: light flags of the older bit layout
    BASE_V_MODELFLAG = 5633,    // below: the inline model's flag 8 is its dynamic collision
    BASE_V_MATERIAL = 5640,     // below: bitmaps are bare pictures
    BASE_V_MODELCHUNK = 5975,   // below: inline models, and ITEM actors
    BASE_V_PACKEDNAME = 6227,   // below: names are 512-byte fields, shadows have ZLIM
};

// The console's arenas, by driver extension: the models' and the rest of the level's.
constexpr int BASE_HEAPMODELS = 56;
constexpr int BASE_HEAPLEVEL = 57;

// The smallest chunks a writer makes for one record of a section (current layout, the smallest):
// a count read from a file may only size what these can describe.
constexpr int BASE_MINTEXT = KQ_CHUNCKFORM_MINTEXT;
// Matches what base_writeactors puts down for one actor: the texts NAME and CLAS, one value for
// MDEL, three each for POS_ and ANG_, and the bare header of a property tree. A change to that
// layout has to be followed here.
constexpr int BASE_MINACTOR = 2 * BASE_MINTEXT + kq_chunckform_intschunk(1) + 2 * kq_chunckform_intschunk(3) +
                              KQ_FILECHUNCK_HEADERSIZE;
// The NAME text, one value each for FLAG and RADS, three each for POS_ and COLO, and the header of
// an empty tree.
constexpr int BASE_MINLIGHT = BASE_MINTEXT + 2 * kq_chunckform_intschunk(1) + 2 * kq_chunckform_intschunk(3) +
                              KQ_FILECHUNCK_HEADERSIZE;
// Three texts, three values each for SPOS and SANG, four for COLO and one for the distance. The
// newer DLOD holds two floats, so the older ZLIM sets the minimum.
constexpr int BASE_MINSHADOW = 3 * BASE_MINTEXT + 2 * kq_chunckform_intschunk(3) + kq_chunckform_intschunk(4) +
                               kq_chunckform_intschunk(1);  // "REND" may be missing, "ZLIM" holds one float
// The one chunk needed in each inline model is NAME, and at those versions it is a full string
// field, not a packed one.
constexpr int BASE_MININLINEMODEL = KQ_FILECHUNCK_HEADERSIZE + KQ_FILECHUNCK_STRINGSIZE;

constexpr char BASE_MODELMISSING[] = "kq_base_loadchunk() warning: [MDEL] not found!";

// What each section reader needs: the open file and the limit for its searches, the version that
// selects the layout, and the level being filled. It lives only as long as the call of
// kq_base_loadchunck.
struct basereader {
    int handle;
    int end;
    int version;
    kq_tbase* base;
};

// ---- Heaps ----------------------------------------------------------------------------------------

bool base_isheap(const void* heap)
{
    // A driver pointer is used as a heap only if the heap manager lists it. The comparison is by
    // address, so the pointer is not followed before it is known.
    for (int32_t i = 0; i < ptr_tlowmem.heapcount; ++i)
        if (ptr_tlowmem.heaptable[i] == heap) return true;
    return false;
}

// Makes the arena of the driver extension the primary heap, where the driver gave it to the heap
// manager (hosts without the console's arenas keep theirs); the primary heap before.
kq_tlowmemheap* base_useheap(int extension)
{
    // The previous heap is returned whether or not a switch took place, so each call can be paired
    // with base_restoreheap in the same way.
    kq_tlowmemheap* previous = kq_lowmem_getprimaryheap();
    void* heap = kq_driver_extgetvoid(extension);
    if (heap != nullptr && base_isheap(heap)) kq_lowmem_setprimaryheap(static_cast<kq_tlowmemheap*>(heap));
    return previous;
}

void base_restoreheap(kq_tlowmemheap* previous)
{
    // Where no arena was switched to, there is nothing to put back and the heap manager is left
    // alone.
    if (kq_lowmem_getprimaryheap() != previous) kq_lowmem_setprimaryheap(previous);
}

// ---- Reading helpers ------------------------------------------------------------------------------

void base_reporterror(const char* line) { kq_winbox_printcolorconsol(line, KQ_CHUNCKFORM_ERRORCOLOR); }

// The length comes from the array's own type, so each name is read with the bound of the member
// that receives it.
template <size_t N>
void base_readname(const basereader& reader, char (&name)[N])
{
    if (reader.version >= BASE_V_PACKEDNAME)
        kq_filechunck_readpackedstring(reader.handle, name, N);
    else
        kq_filechunck_readstring(reader.handle, name, N);
}

// The next chunk from position (relative to the open chunk) having one of the tags, the nearer one
// when several stand there: the index of its tag, its start and the position after it; -1 if none.
int base_findnext(const basereader& reader, std::initializer_list<const char*> tags, int position, int* start,
                  int* after)
{
    // Searches take positions relative to the open chunk's payload, but opening returns an
    // absolute one. The payload's start converts between them: with the payload at 108 and a chunk
    // found at 150, *start becomes 42.
    const kq_tfilechunck* parent = kq_filechunck_getinnermost(reader.handle, KQ_FILECHUNCK_READ);
    const int payload = parent != nullptr ? parent->start + KQ_FILECHUNCK_HEADERSIZE : 0;
    int found = -1, nearest = INT_MAX, index = 0;
    for (const char* tag : tags) {
        // Each tag is searched on its own, and a chunk found is closed at once, so the caller's
        // chunk is the innermost again afterwards.
        const int at = kq_filechunck_openread(reader.handle, reader.end, tag, position);
        if (at >= 0) {
            const int end = kq_filechunck_close(reader.handle);
            // Trying the tags in turn is not enough, as the first may belong to a later record.
            // With FIEL found at 900 and KINF at 300, the nearer KINF wins and the result is 1.
            if (at < nearest) {
                nearest = at;
                found = index;
                *after = end;
            }
        }
        ++index;
    }
    // Without a match *start and *after are left untouched, so a caller may pass its own position
    // as the place for the end.
    if (found >= 0) *start = nearest - payload;
    return found;
}

// A property tree standing next from position ("FIEL", or "KINF" in older files); the position
// moves past it. An empty chunk is no tree.
kq_tfield* base_readtree(const basereader& reader, int* position, bool* kinf = nullptr)
{
    int start = 0, after = 0;
    // The order of the tags matters: index 1 stands for KINF, which is what the optional flag
    // reports.
    const int tag = base_findnext(reader, {"FIEL", "KINF"}, *position, &start, &after);
    if (tag < 0) return nullptr;
    if (kinf != nullptr) *kinf = tag == 1;
    *position = after;
    // The position has already moved past the chunk, so the next search starts behind the tree
    // whatever the loader makes of it.
    return kq_field_loadchunck(reader.handle, reader.end, start);
}

template <size_t N>
void base_readnamechild(const basereader& reader, const char* tag, int* position, char (&name)[N])
{
    // Binds the tag search to base_readname, so that the version's string form and the member's
    // size both apply to a name in a chunk of its own.
    kq_chunckform_readchild(reader.handle, reader.end, tag, position, [&] { base_readname(reader, name); });
}

void base_readfloats(const basereader& reader, const char* tag, int* position, std::initializer_list<float*> values)
{
    kq_chunckform_readchild(reader.handle, reader.end, tag, position, [&] {
        // The floats stand back to back in one chunk, so the order of the list given by the caller
        // is the order in the file.
        for (float* value : values) kq_filechunck_readfloat(reader.handle, value);
    });
}

// Only open leaves a chunk that the caller has to close. The section readers take absent as
// success, since a level need not have each section, and damaged as failure.
enum class basesection { absent, open, damaged };

// Opens the section (the first of the tags found from the tree's start) and reads its count. A
// count its bytes cannot describe leaves it closed: damaged.

basesection base_opensection(const basereader& reader, std::initializer_list<const char*> tags, int minrecord,
                             int* count)
{
    // The tags are tried by preference, not by place: the first one present decides, even if
    // another stands earlier in the file. This differs from base_findnext.
    for (const char* tag : tags) {
        if (kq_filechunck_openread(reader.handle, reader.end, tag, 0) < 0) continue;
        *count = 0;
        kq_filechunck_readint(reader.handle, count);
        // Checked before anything is allocated. A count of a million in a section of a few hundred
        // bytes is refused here and never reaches the array functions.
        if (kq_chunckform_validcount(reader.handle, *count, minrecord)) return basesection::open;
        kq_filechunck_close(reader.handle);
        return basesection::damaged;
    }
    return basesection::absent;
}

// The first position searched in a section, past its count.
constexpr int BASE_FIRSTCHILD = 4;

// ---- Models ---------------------------------------------------------------------------------------

// Flags of an inline model: the collision bit moved to 4, then bit 0 is the light type.
void base_convertmodelflag(const basereader& reader, int value, kq_tmodel* model)
{
    // Files below BASE_V_MODELFLAG keep the collision in the bit of value 8, the later inline ones
    // in that of value 2. The old bit is cleared as it is moved, so it does not stay behind with
    // another meaning.
    const int moved = reader.version < BASE_V_MODELFLAG ? 8 : 2;
    if ((value & moved) != 0) value = (value & ~moved) | KQ_MODEL_DYNAMICCOLLISION;
    value &= ~2;
    model->dynamiclighttype = value & 1;
    model->flag = static_cast<uint32_t>(value >> 1);
}

// One inline model, a run of sibling chunks from position; false (reported) without NAME or GANI.
bool base_readinlinemodel(const basereader& reader, kq_tmodel* model, int* position)
{
    // An inline model has no chunk around it, so NAME also marks where a record begins. Without it
    // the run has lost its place and the whole section fails.
    if (!kq_chunckform_readchild(reader.handle, reader.end, "NAME", position,
                                 [&] { base_readname(reader, model->name); })) {
        kq_model_reportmissing("kq_base_loadchunk() error: [NAME] not found in [MDEL]!");
        return false;
    }
    int value = 0;
    if (kq_chunckform_readchild(reader.handle, reader.end, "FLAG", position,
                                [&] { kq_filechunck_readint(reader.handle, &value); }))
        base_convertmodelflag(reader, value, model);
    base_readfloats(reader, "CYLD", position, {&model->cylinderradius, &model->cylinderheight});
    int start = 0, after = 0;
    // Either tag leads to the same skin loader, and the nearer one is taken. A model with neither
    // is accepted, and the position then stays where it was.
    if (base_findnext(reader, {"SKIN", "WMDL"}, *position, &start, &after) >= 0) {
        model->skin = kq_skin_loadchunck(reader.base->world3d, reader.handle, reader.end, start);
        *position = after;
    }
    if (reader.version >= BASE_V_GANI) {
        // Carries the result out of the callback, so that a missing GANI and one whose groups
        // cannot be read are reported apart.
        bool read = false;
        if (!kq_chunckform_readchild(reader.handle, reader.end, "GANI", position, [&] {
                read = kq_model_readgroups(reader.handle, reader.end, reader.version, model);
            })) {
            kq_model_reportmissing("kq_base_loadchunk() error: [GANI] not found in [MDEL]!");
            return false;
        }
        if (!read) {
            kq_model_reportmissing("kq_base_loadchunk() error: [GANI] damaged in [MDEL]!");
            return false;
        }
    }
    model->field = base_readtree(reader, position);
    return true;
}

bool base_readinlinemodels(const basereader& reader, int count)
{
    kq_tbase* base = reader.base;
    // All cells are made at once, so the array does not move while its models are read. After a
    // failure the unread cells remain, and kq_base_loadchunck discards the whole level.
    kq_array_createdebug(&base->nbmodel, reinterpret_cast<void**>(&base->model), sizeof(kq_tmodel), count,
                         kq_basesource, __LINE__);
    int position = BASE_FIRSTCHILD;
    for (int i = 0; i < count; ++i)
        if (!base_readinlinemodel(reader, &base->model[i], &position)) return false;
    return true;
}

// Model chunks, each put into the level by the model reader; a missing one is only reported.
void base_readmodelchunks(const basereader& reader, int count)
{
    int position = BASE_FIRSTCHILD;
    for (int i = 0; i < count; ++i) {
        int start = 0;
        // The position goes in by value and comes back as the end of the chunk, moving only when
        // one is found. With a count of 5 and 3 chunks, the last two passes find nothing and give
        // one warning each.
        if (base_findnext(reader, {"MDEL"}, position, &start, &position) < 0) {
            base_reporterror(BASE_MODELMISSING);
            continue;
        }
        // The reader appends the model itself, so the array is not sized beforehand as it is for
        // inline models.
        kq_model_loadchunck(reader.base, reader.handle, reader.end, start);
    }
}

bool base_readmodels(const basereader& reader)
{
    const bool inlined = reader.version < BASE_V_MODELCHUNK;
    int count = 0;
    // The smallest record depends on the layout: an inline model has at least its name, while a
    // model chunk may be just a header.
    const basesection section =
        base_opensection(reader, {"MDEL"}, inlined ? BASE_MININLINEMODEL : KQ_FILECHUNCK_HEADERSIZE, &count);
    if (section != basesection::open) {
        // Only newer trees are expected to have this section; an older one without models passes
        // in silence.
        if (section == basesection::absent && !inlined) base_reporterror(BASE_MODELMISSING);
        return section != basesection::damaged;
    }
    // The models' arena is primary only for the reading. Both branches run on to the restore
    // below, so an early return must not be put between them.
    kq_tlowmemheap* previous = base_useheap(BASE_HEAPMODELS);
    bool read = true;
    if (inlined)
        read = base_readinlinemodels(reader, count);
    else
        base_readmodelchunks(reader, count);
    base_restoreheap(previous);
    kq_filechunck_close(reader.handle);
    return read;
}

// ---- Actors ---------------------------------------------------------------------------------------

// An older tree's first key "gameed_field" is now "baseed_field", its control text gone.
void base_renameeditorkey(kq_tfield* field)
{
    // The number of keys is tested first, since key 0 must exist before its name is asked for.
    // Trees whose first key has another name stay as they are.
    if (kq_field_getnbkey(field) == 0 || kq_str_cmpcase(kq_field_getindexedkeyname(field, 0), "gameed_field") != 0)
        return;
    kq_field_setindexedkeyname(field, 0, "baseed_field");
    kq_field_setindexedkeycontrol(field, 0, "");
}

void base_readactor(const basereader& reader, kq_tactor* actor, int* position)
{
    // The position only moves forward, so these reads must keep the order in which
    // base_writeactors lays the chunks down. A chunk sought too late would be found in the next
    // actor.
    base_readnamechild(reader, "NAME", position, actor->name);
    base_readnamechild(reader, "CLAS", position, actor->classname);
    kq_chunckform_readchild(reader.handle, reader.end, "MDEL", position,
                            [&] { kq_filechunck_readint(reader.handle, &actor->modelindex); });
    base_readfloats(reader, "POS_", position, {&actor->firstposx, &actor->firstposy, &actor->firstposz});
    // Set to zero first, so that the angles are defined even if no ANG_ chunk fills them.
    int32_t angles[3] = {};
    kq_chunckform_readints(reader.handle, reader.end, "ANG_", position, angles, 3);
    actor->firstangx = angles[0];
    actor->firstangy = angles[1];
    actor->firstangz = angles[2];
    bool kinf = false;
    actor->field = base_readtree(reader, position, &kinf);
    if (kinf) base_renameeditorkey(actor->field);
}

// The actors of a section appended to the level's; false when its count is damaged.
bool base_readactorsection(const basereader& reader, std::initializer_list<const char*> tags)
{
    int count = 0;
    const basesection section = base_opensection(reader, tags, BASE_MINACTOR, &count);
    if (section != basesection::open) return section == basesection::absent;
    kq_tbase* base = reader.base;
    // An older file has two actor sections for one array. With 10 actors from the first and 4 from
    // ITEM, the second starts at first = 10 and fills cells 10 to 13.
    const int first = base->nbactor;
    kq_array_insertblockdebug(&base->nbactor, reinterpret_cast<void**>(&base->actor), sizeof(kq_tactor), first, count,
                              kq_basesource, __LINE__);
    int position = BASE_FIRSTCHILD;
    for (int i = 0; i < count; ++i) base_readactor(reader, &base->actor[first + i], &position);
    kq_filechunck_close(reader.handle);
    return true;
}

bool base_readactors(const basereader& reader)
{
    // The three tags are alternatives for the main section, of which one is read. ITEM comes in
    // addition, and only in files older than the model chunks.
    if (!base_readactorsection(reader, {"ACTR", "CHRT", "CTUR"})) return false;
    if (reader.version < BASE_V_MODELCHUNK && !base_readactorsection(reader, {"ITEM"})) return false;
    // An actor of a model that is not there would be looked up at start, as a save would drop it.
    kq_base_deleteorphanactors(reader.base);
    // The file gives only model indices. The models were read before, so the pointers can be set
    // now, after the last change to the actor array.
    kq_base_updatemodelpointers(reader.base);
    return true;
}

// ---- Lights and shadows ---------------------------------------------------------------------------

uint32_t base_convertlightflag(const basereader& reader, int value)
{
    if (reader.version >= BASE_V_LIGHTFLAG) return static_cast<uint32_t>(value);
    // Bit 0 stays, bits 2 to 4 move up by one and the others are dropped. An old value of 0x15
    // keeps 1, its part 0x14 becomes 0x28, and the result is 0x29.
    return static_cast<uint32_t>((value & 1) | ((value & 0x1C) << 1));
}

void base_readlight(const basereader& reader, kq_tlight* light, int* position)
{
    base_readnamechild(reader, "NAME", position, light->name);
    int value = 0;
    // The version only matters when there is a FLAG chunk; otherwise the flags of the new cell are
    // not written.
    if (kq_chunckform_readchild(reader.handle, reader.end, "FLAG", position,
                                [&] { kq_filechunck_readint(reader.handle, &value); }))
        light->flags = base_convertlightflag(reader, value);
    base_readfloats(reader, "POS_", position, {&light->firstposx, &light->firstposy, &light->firstposz});
    base_readfloats(reader, "RADS", position, {&light->radius});
    // Starts as black, so that the colour is defined even if no COLO chunk fills it.
    int32_t color[3] = {};
    kq_chunckform_readints(reader.handle, reader.end, "COLO", position, color, 3);
    light->colorr = color[0];
    light->colorg = color[1];
    light->colorb = color[2];
    light->field = base_readtree(reader, position);
}

bool base_readlights(const basereader& reader)
{
    int count = 0;
    const basesection section = base_opensection(reader, {"LIGH"}, BASE_MINLIGHT, &count);
    if (section != basesection::open) return section == basesection::absent;
    kq_tbase* base = reader.base;
    // Sized once for the whole count, so each light can be filled in place through its index.
    kq_array_createdebug(&base->nblight, reinterpret_cast<void**>(&base->light), sizeof(kq_tlight), count,
                         kq_basesource, __LINE__);
    int position = BASE_FIRSTCHILD;
    for (int i = 0; i < count; ++i) base_readlight(reader, &base->light[i], &position);
    kq_filechunck_close(reader.handle);
    return true;
}

void base_readshadow(const basereader& reader, kq_tshadow* shadow, int* position)
{
    base_readnamechild(reader, "SECT", position, shadow->sectorname);
    base_readnamechild(reader, "SOBJ", position, shadow->objectname);
    base_readnamechild(reader, "MATE", position, shadow->materialname);
    // The value for a shadow without a REND chunk; it is set first so that a chunk, where present,
    // replaces it.
    shadow->render = 2;
    kq_chunckform_readchild(reader.handle, reader.end, "REND", position,
                            [&] { kq_filechunck_readint(reader.handle, &shadow->render); });
    base_readfloats(reader, "SPOS", position, {&shadow->pos[0], &shadow->pos[1], &shadow->pos[2]});
    kq_chunckform_readints(reader.handle, reader.end, "SANG", position, shadow->ang, 3);
    kq_chunckform_readints(reader.handle, reader.end, "COLO", position, shadow->color, 4);
    // Newer files have two distances in DLOD. Older ones have a single ZLIM, which serves for
    // both: a ZLIM of 500 gives 500 and 500.
    if (reader.version >= BASE_V_PACKEDNAME) {
        base_readfloats(reader, "DLOD", position, {&shadow->distancelod1, &shadow->distancelod2});
    } else {
        base_readfloats(reader, "ZLIM", position, {&shadow->distancelod1});
        shadow->distancelod2 = shadow->distancelod1;
    }
}

bool base_readshadows(const basereader& reader)
{
    int count = 0;
    const basesection section = base_opensection(reader, {"SHAD"}, BASE_MINSHADOW, &count);
    if (section != basesection::open) return section == basesection::absent;
    kq_tbase* base = reader.base;
    kq_array_createdebug(&base->nbshadow, reinterpret_cast<void**>(&base->shadow), sizeof(kq_tshadow), count,
                         kq_basesource, __LINE__);
    int position = BASE_FIRSTCHILD;
    for (int i = 0; i < count; ++i) base_readshadow(reader, &base->shadow[i], &position);
    kq_filechunck_close(reader.handle);
    return true;
}

// ---- Bitmaps, key paths, packed script ------------------------------------------------------------

// Each chunk of the tag in the open section, read by read(start) from its start; what it makes is
// kept unless null (damaged ones are left out).
template <typename Cell, typename Read>
void base_readpointers(const basereader& reader, const char* tag, int count, int32_t* nbcell, Cell*** cells, Read read)
{
    int position = BASE_FIRSTCHILD;
    for (int i = 0; i < count; ++i) {
        int start = 0;
        // The first chunk that cannot be found ends the section, and what was read before it is
        // kept. The level's count may thus be lower than the one in the file.
        if (base_findnext(reader, {tag}, position, &start, &position) < 0) return;
        // The position is already past this chunk, so a damaged one is skipped and the next is
        // read. With the second of four left out, the third gets index 1.
        if (Cell* cell = read(start))
            *static_cast<Cell**>(kq_array_insertcelldebug(nbcell, reinterpret_cast<void**>(cells), sizeof(Cell*),
                                                          *nbcell, kq_basesource, __LINE__)) = cell;
    }
}

kq_tmaterial3d* base_readpicture(const basereader& reader, int start)
{
    kq_tbitmap* picture = kq_bitmap_loadchunck(reader.handle, reader.end, start);
    // Null is passed on so that base_readpointers leaves the entry out, and no material is made
    // without its picture.
    if (picture == nullptr) return nullptr;
    kq_tmaterial3d* material = kq_material3d_new();
    kq_material3d_setbitmap(material, picture);
    return material;
}

bool base_readbitmaps(const basereader& reader)
{
    int count = 0;
    const basesection section = base_opensection(reader, {"BITM"}, KQ_FILECHUNCK_HEADERSIZE, &count);
    if (section != basesection::open) return section == basesection::absent;
    kq_tbase* base = reader.base;
    // Both branches fill the same array with materials: a bare picture is wrapped in a new one, so
    // the rest of the engine sees one form whatever the file's version.
    if (reader.version < BASE_V_MATERIAL)
        base_readpointers(reader, "QLXF", count, &base->nbbitmap, &base->bitmap,
                          [&](int start) { return base_readpicture(reader, start); });
    else
        base_readpointers(reader, "MATE", count, &base->nbbitmap, &base->bitmap,
                          [&](int start) { return kq_material3d_loadchunck(reader.handle, reader.end, start); });
    kq_filechunck_close(reader.handle);
    return true;
}

// A section of pointer records, each a chunk of the section's own tag read by its owner.
template <typename Cell>
bool base_readownedsection(const basereader& reader, const char* tag, int32_t* nbcell, Cell*** cells,
                           Cell* (*load)(int handle, int end, int start))
{
    int count = 0;
    const basesection section = base_opensection(reader, {tag}, KQ_FILECHUNCK_HEADERSIZE, &count);
    if (section != basesection::open) return section == basesection::absent;
    // The section and its records share one tag. With the section open and the search starting
    // behind its count, the chunks found are the records inside it.
    base_readpointers(reader, tag, count, nbcell, cells,
                      [&](int start) { return load(reader.handle, reader.end, start); });
    kq_filechunck_close(reader.handle);
    return true;
}

bool base_readpaths(const basereader& reader)
{
    return base_readownedsection(reader, "PT3D", &reader.base->nbpath, &reader.base->path, kq_path_loadchunck);
}

bool base_readpathfinds(const basereader& reader)
{
    return base_readownedsection(reader, "PATH", &reader.base->nbpathfind, &reader.base->pathfind,
                                 kq_pathfind_loadchunck);
}

bool base_readeventboxes(const basereader& reader)
{
    // Start 0 searches from the beginning of the open tree, as base_opensection does for the other
    // sections.
    return kq_base_loadeventboxes(reader.base, reader.handle, reader.end, 0);
}

bool base_readgelx(const basereader& reader)
{
    // base_writegelx leaves the chunk out when there is no script, so its absence is a normal
    // case.
    if (kq_filechunck_openread(reader.handle, reader.end, "GELX", 0) < 0) return true;
    kq_tbase* base = reader.base;
    int size = 0;
    kq_filechunck_readint(reader.handle, &size);
    // The size is compared with the bytes left in the chunk before it is used for allocation. A
    // negative size or one too large makes the level damaged.
    const bool read = size >= 0 && size <= kq_filechunck_getremaining(reader.handle);
    // A size of 0 is valid and leaves the pointer null and the size 0, as the cleared level record
    // has them.
    if (read && size > 0) {
        base->gez = kq_mem_allocdebug(static_cast<uint32_t>(size), kq_basesource, __LINE__);
        base->gezsize = size;
        kq_filechunck_read(reader.handle, base->gez, size);
    }
    kq_filechunck_close(reader.handle);
    return read;
}

// The sections after the name and tree, in reading order, each with its progress line.
struct basesectionreader {
    // The text is shown before the section is read. The reader returns false only when the level
    // cannot be used, which ends the loading.
    const char* progress;
    bool (*read)(const basereader& reader);
};

// Models must come before actors, because the actors' model indices are checked and resolved
// against them. The readers look for their tag from the tree's start, so this order need not be
// that of the file.
constexpr basesectionreader base_sections[] = {
    {"Loading base models...", base_readmodels},
    {"Loading base actors...", base_readactors},
    {"Loading base lights...", base_readlights},
    {"Loading base shadows...", base_readshadows},
    {"Loading base bitmaps...", base_readbitmaps},
    {"Loading base paths...", base_readpaths},
    {"Loading base pathfinds...", base_readpathfinds},
    {"Loading base eventboxes...", base_readeventboxes},
    {"Loading base Zad classes...", base_readgelx},
};

// ---- Writing --------------------------------------------------------------------------------------

void base_writefloats(int handle, const char* tag, std::initializer_list<float> values)
{
    // Writes one chunk with the values back to back, the form that base_readfloats takes apart in
    // the same order.
    kq_filechunck_openwrite(handle, tag);
    for (float value : values) kq_filechunck_writefloat(handle, value);
    kq_filechunck_close(handle);
}

void base_writemodels(kq_tbase* base, int handle)
{
    kq_filechunck_openwrite(handle, "MDEL");
    // The count stands first in the section, where base_opensection reads it before any record.
    kq_filechunck_writeint(handle, base->nbmodel);
    for (int i = 0; i < base->nbmodel; ++i) kq_model_savechunck(&base->model[i], handle);
    kq_filechunck_close(handle);
}

void base_writeactors(kq_tbase* base, int handle)
{
    kq_filechunck_openwrite(handle, "ACTR");
    kq_filechunck_writeint(handle, base->nbactor);
    // The chunks of an actor stand directly in the section, with nothing around each actor. The
    // reader tells the records apart by order alone, so chunks may not be reordered here without
    // changing base_readactor and BASE_MINACTOR.
    for (int i = 0; i < base->nbactor; ++i) {
        const kq_tactor& actor = base->actor[i];
        kq_chunckform_writetext(handle, "NAME", actor.name);
        kq_chunckform_writetext(handle, "CLAS", actor.classname);
        // The index is stored, as a pointer would mean nothing in a file; loading turns it back
        // into one.
        kq_chunckform_writeint(handle, "MDEL", actor.modelindex);
        base_writefloats(handle, "POS_", {actor.firstposx, actor.firstposy, actor.firstposz});
        const int32_t angles[] = {actor.firstangx, actor.firstangy, actor.firstangz};
        kq_chunckform_writeints(handle, "ANG_", angles, 3);
        kq_field_savechunck(actor.field, handle);
    }
    kq_filechunck_close(handle);
}

void base_writelights(kq_tbase* base, int handle)
{
    kq_filechunck_openwrite(handle, "LIGH");
    kq_filechunck_writeint(handle, base->nblight);
    for (int i = 0; i < base->nblight; ++i) {
        const kq_tlight& light = base->light[i];
        kq_chunckform_writetext(handle, "NAME", light.name);
        // The unsigned flags go out as an int and are cast back on reading, which keeps the bits.
        kq_chunckform_writeint(handle, "FLAG", static_cast<int>(light.flags));
        base_writefloats(handle, "POS_", {light.firstposx, light.firstposy, light.firstposz});
        base_writefloats(handle, "RADS", {light.radius});
        const int32_t color[] = {light.colorr, light.colorg, light.colorb};
        kq_chunckform_writeints(handle, "COLO", color, 3);
        kq_field_savechunck(light.field, handle);
    }
    kq_filechunck_close(handle);
}

void base_writeshadows(kq_tbase* base, int handle)
{
    kq_filechunck_openwrite(handle, "SHAD");
    kq_filechunck_writeint(handle, base->nbshadow);
    for (int i = 0; i < base->nbshadow; ++i) {
        // The same flat layout as for actors: the order here is the one base_readshadow follows.
        const kq_tshadow& shadow = base->shadow[i];
        kq_chunckform_writetext(handle, "SECT", shadow.sectorname);
        kq_chunckform_writetext(handle, "SOBJ", shadow.objectname);
        kq_chunckform_writetext(handle, "MATE", shadow.materialname);
        kq_chunckform_writeint(handle, "REND", shadow.render);
        base_writefloats(handle, "SPOS", {shadow.pos[0], shadow.pos[1], shadow.pos[2]});
        kq_chunckform_writeints(handle, "SANG", shadow.ang, 3);
        kq_chunckform_writeints(handle, "COLO", shadow.color, 4);
        // Both distances always go into DLOD; the single ZLIM is only read, never written.
        base_writefloats(handle, "DLOD", {shadow.distancelod1, shadow.distancelod2});
    }
    kq_filechunck_close(handle);
}

void base_writebitmaps(kq_tbase* base, int handle)
{
    kq_filechunck_openwrite(handle, "BITM");
    kq_filechunck_writeint(handle, base->nbbitmap);
    for (int i = 0; i < base->nbbitmap; ++i) kq_material3d_savechunck(base->bitmap[i], handle);
    kq_filechunck_close(handle);
}

template <typename Cell>
void base_writeownedsection(int handle, const char* tag, int count, Cell* const* cells, int (*save)(Cell*, int))
{
    // The counterpart of base_readownedsection: a section under the tag, its count, then the
    // records as their owner's save function writes them.
    kq_filechunck_openwrite(handle, tag);
    kq_filechunck_writeint(handle, count);
    for (int i = 0; i < count; ++i) save(cells[i], handle);
    kq_filechunck_close(handle);
}

void base_writepaths(kq_tbase* base, int handle)
{
    base_writeownedsection(handle, "PT3D", base->nbpath, base->path, kq_path_savechunck);
}

void base_writepathfinds(kq_tbase* base, int handle)
{
    base_writeownedsection(handle, "PATH", base->nbpathfind, base->pathfind, kq_pathfind_savechunck);
}

void base_writegelx(kq_tbase* base, int handle)
{
    // Without a script the whole section is left out, which base_readgelx takes as an empty one.
    if (base->gezsize <= 0 || base->gez == nullptr) return;
    kq_filechunck_openwrite(handle, "GELX");
    kq_filechunck_writeint(handle, base->gezsize);
    kq_filechunck_write(handle, base->gez, base->gezsize);
    kq_filechunck_close(handle);
}

// The sections after the name and tree, in writing order.
using basesectionwriter = void (*)(kq_tbase* base, int handle);
// Runs through the sections in the same order as base_sections. A new section needs an entry in
// both tables, or it would be saved and not read back, or the reverse.
constexpr basesectionwriter base_writers[] = {
    base_writemodels, base_writeactors, base_writelights, base_writeshadows,
    base_writebitmaps, base_writepaths, base_writepathfinds, kq_base_saveeventboxes, base_writegelx,
};

// ---- Merging --------------------------------------------------------------------------------------

void base_copygroups(kq_tmodel* model, const kq_tmodel* source)
{
    // Copies the group records as plain cells, so for the moment their index pointers still lead
    // to the source's arrays.
    kq_array_copydebug(&model->nbgroupanim, reinterpret_cast<void**>(&model->groupanim), sizeof(kq_tmodelgroupanim),
                       source->nbgroupanim, source->groupanim, kq_basesource, __LINE__);
    for (int g = 0; g < model->nbgroupanim; ++g) {
        kq_tmodelgroupanim& group = model->groupanim[g];
        const kq_tmodelgroupanim& from = source->groupanim[g];
        // The borrowed pointer and count are cleared first, so that the copy below starts from an
        // empty array and does not treat the source's block as its own.
        group.nbindex = 0;
        group.index = nullptr;
        kq_array_copydebug(&group.nbindex, reinterpret_cast<void**>(&group.index), sizeof(int32_t), from.nbindex,
                           from.index, kq_basesource, __LINE__);
    }
}

void base_mergemodels(kq_tbase* destination, kq_tbase* source)
{
    for (int i = 0; i < source->nbmodel; ++i) {
        const kq_tmodel& from = source->model[i];
        // On equal names the destination's model stays as it is. Models appended by earlier passes
        // are found too, so a name repeated in the source is taken once.
        if (kq_base_getnamedmodel(destination, from.name) != nullptr) continue;
        kq_base_insertmodel(destination, from.name);
        // The insertion may have moved the array, so the new model is fetched after it, as the
        // last cell.
        kq_tmodel* model = &destination->model[destination->nbmodel - 1];
        model->flag = from.flag;
        model->cylinderheight = from.cylinderheight;
        model->cylinderradius = from.cylinderradius;
        model->index = destination->nbmodel - 1;
        model->skin = kq_skin_copy(from.skin);
        // The copied skin comes from the source's world, so each of its levels is brought up to
        // date with the destination's.
        for (int level = 0; level < KQ_SKIN_NBLEVEL; ++level)
            kq_world3d_updatescn3d(destination->world3d, kq_skin_getscn3d(model->skin, level));
        base_copygroups(model, &from);
    }
    kq_base_releasewrappers(destination->model, destination->nbmodel);
}

// Appended actors keep the model of their name: where some source models were skipped, an index
// shift would land on another one.
void base_mergeactors(kq_tbase* destination, kq_tbase* source)
{
    kq_base_releasewrappers(destination->actor, destination->nbactor);
    for (int i = 0; i < source->nbactor; ++i) {
        const kq_tactor& from = source->actor[i];
        // The destination's actor wins, and namesakes within the source are reduced to the first.
        if (kq_base_getnamedactor(destination, from.name) != nullptr) continue;
        kq_tmodel* ownmodel = kq_base_getindexedmodel(source, from.modelindex);
        // Goes from the source's index to a name and from there to the destination's model. With
        // source models A, B, C and destination B, X, the merged list is B, X, A, C: a source
        // index of 1 becomes 0, and 2 becomes 3.
        kq_tmodel* model = kq_base_getnamedmodel(destination, kq_model_getname(ownmodel));
        // An actor whose model cannot be found by name is left out, as it would have no valid
        // index.
        if (model == nullptr) continue;
        auto* actor = static_cast<kq_tactor*>(kq_array_insertcelldebug(&destination->nbactor,
                                                                      reinterpret_cast<void**>(&destination->actor),
                                                                      sizeof(kq_tactor), destination->nbactor,
                                                                      kq_basesource, __LINE__));
        *actor = from;
        // The assignment copied the source's pointers along with the plain values. From here on
        // each is either cut or replaced by a copy, so the two levels can be freed independently.
        kq_base_dropattachments(actor);
        // Links lead into the source level, which may go first.
        actor->link = nullptr;
        actor->nextlink = nullptr;
        std::memset(actor->linkobj3d, 0, sizeof actor->linkobj3d);
        actor->parentclass = nullptr;
        actor->deleteclass = nullptr;
        // Each level frees the trees of its own actors, so the merged actor needs a separate one.
        actor->field = kq_field_copy(from.field);
        actor->modelindex = kq_base_getmodelindex(destination, model);
    }
    // The copied model pointers still lead into the source level. They are set from the new
    // indices once all actors are in place.
    kq_base_updatemodelpointers(destination);
    kq_base_releasewrappers(destination->actor, destination->nbactor);
}

void base_mergelights(kq_tbase* destination, kq_tbase* source)
{
    for (int i = 0; i < source->nblight; ++i) {
        const kq_tlight& from = source->light[i];
        // As with models and actors, a light already in the destination is kept and its namesake
        // skipped.
        if (kq_base_getnamedlight(destination, from.name) != nullptr) continue;
        auto* light = static_cast<kq_tlight*>(kq_array_insertcelldebug(&destination->nblight,
                                                                      reinterpret_cast<void**>(&destination->light),
                                                                      sizeof(kq_tlight), destination->nblight,
                                                                      kq_basesource, __LINE__));
        *light = from;
        // The class pointers came over with the assignment and belong to the source's light, so
        // the copy starts without them.
        light->parentclass = nullptr;
        light->deleteclass = nullptr;
        light->field = kq_field_copy(from.field);
    }
    kq_base_releasewrappers(destination->light, destination->nblight);
}

void base_mergeshadows(kq_tbase* destination, kq_tbase* source)
{
    for (int i = 0; i < source->nbshadow; ++i) {
        const kq_tshadow& from = source->shadow[i];
        // A shadow has no name of its own: the pair of sector and object identifies it, and any
        // index from 0 up means it is there already.
        if (kq_base_getshadowindex(destination, from.sectorname, from.objectname) >= 0) continue;
        auto* shadow = static_cast<kq_tshadow*>(kq_array_insertcelldebug(&destination->nbshadow,
                                                                        reinterpret_cast<void**>(&destination->shadow),
                                                                        sizeof(kq_tshadow), destination->nbshadow,
                                                                        kq_basesource, __LINE__));
        *shadow = from;
        // Resolved again when the level starts.
        shadow->scn3d = nullptr;
    }
}

void base_mergebitmaps(kq_tbase* destination, kq_tbase* source)
{
    for (int i = 0; i < source->nbbitmap; ++i) {
        kq_tmaterial3d* from = source->bitmap[i];
        const kq_tbitmap* picture = kq_base_getindexedbitmap(source, i);
        // The copy is made first: the material replaced may be the source's own.
        kq_tmaterial3d* copy = kq_material3d_copy(from);
        // Without a copy there is nothing to put in, and the destination's material stays
        // untouched.
        if (copy == nullptr) continue;
        // Unlike the other steps, this one lets the source win: a material whose picture has the
        // same name is replaced. A material without a picture has nothing to match and is
        // appended.
        kq_tmaterial3d* twin =
            picture != nullptr ? kq_base_getnamedbitmapmaterial3d(destination, picture->name) : nullptr;
        if (twin != nullptr) {
            // The index is looked up while the old material is still in the array, and the copy
            // takes its cell before the old one is freed. The bitmap's index stays the same and no
            // cell points to a freed material.
            destination->bitmap[kq_base_getbitmapmaterial3dindex(destination, twin)] = copy;
            kq_material3d_free(twin);
        } else {
            *static_cast<kq_tmaterial3d**>(kq_array_insertcelldebug(&destination->nbbitmap,
                                                                   reinterpret_cast<void**>(&destination->bitmap),
                                                                   sizeof(kq_tmaterial3d*), destination->nbbitmap,
                                                                   kq_basesource, __LINE__)) = copy;
        }
    }
}

void base_mergepaths(kq_tbase* destination, kq_tbase* source)
{
    // A path is taken only if its name is new to the destination, and as a copy, since the source
    // keeps its own.
    for (int i = 0; i < source->nbpath; ++i)
        if (kq_base_getnamedpath(destination, source->path[i]->name) == nullptr)
            kq_base_insertpath(destination, kq_path_copy(source->path[i]));
}

void base_mergepathfinds(kq_tbase* destination, kq_tbase* source)
{
    for (int i = 0; i < source->nbpathfind; ++i)
        if (kq_base_getnamedpathfind(destination, source->pathfind[i]->name) == nullptr)
            kq_base_insertpathfind(destination, kq_pathfind_copy(source->pathfind[i]));
}

// The merge's steps in order.
using basemergestep = void (*)(kq_tbase* destination, kq_tbase* source);
// Models have to come before actors, which look up their model by name in the destination. A model
// not yet merged would make its actors drop out.
constexpr basemergestep base_mergesteps[] = {
    base_mergemodels, base_mergeactors, base_mergelights, base_mergeshadows, base_mergebitmaps, base_mergepaths,
    base_mergepathfinds, kq_base_mergeeventboxes,
};

} // namespace

// ---- Public ---------------------------------------------------------------------------------------

kq_tbase* kq_base_load(const char* filename)
{
    // The arena is switched for the whole world load, within which kq_base_loadchunck runs as the
    // callback. It is restored before the result is examined, so each return below leaves the heap
    // as it was.
    kq_tlowmemheap* previous = base_useheap(BASE_HEAPLEVEL);
    kq_tworld3d* world = kq_world3d_load(filename, kq_base_loadchunck);
    base_restoreheap(previous);
    if (world == nullptr) return nullptr;
    // The level comes back through the world's user pointer, where kq_base_loadchunck left it.
    if (auto* base = static_cast<kq_tbase*>(kq_world3d_getuserptr(world))) return base;
    // The file had a world but no usable level, so the world is freed too and the caller gets
    // null, as for a file that does not load.
    kq_world3d_free(world);
    return nullptr;
}

int kq_base_loadchunck(kq_tworld3d* world, int handle, int end, int start)
{
    kq_sys_launchprogressbar("Loading base...");
    // GAME is tried only when no BASE is found; both are read by the same code.
    if (kq_filechunck_openread(handle, end, "BASE", start) < 0 &&
        kq_filechunck_openread(handle, end, "GAME", start) < 0) {
        base_reporterror("kq_base_loadchunck() error: [BASE] not found!");
        return -1;
    }
    kq_tlowmemheap* previous = base_useheap(BASE_HEAPLEVEL);
    // The version starts at the oldest value and is overwritten if the tree has a VERS chunk.
    basereader reader{handle, end, BASE_V_NOVERSION, nullptr};
    if (!kq_chunckform_readint(handle, end, "VERS", 0, &reader.version))
        base_reporterror("kq_base_loadchunck() warning: obsolete version found, resave file!");
    // The record is cleared, so a section missing from the file leaves a null pointer and a count
    // of 0.
    kq_tbase* base = reader.base =
        static_cast<kq_tbase*>(kq_mem_clearallocdebug(sizeof(kq_tbase), kq_basesource, __LINE__));
    base->world3d = world;
    kq_world3d_setuserptr(world, base);
    if (kq_filechunck_openread(handle, end, "NAME", 0) >= 0) {
        base_readname(reader, base->name);
        kq_filechunck_close(handle);
    }
    // The level's own tree is sought from the start of the open chunk. Its position is not used
    // afterwards, as the sections search from the start again.
    int position = 0;
    base->field = base_readtree(reader, &position);
    bool read = true;
    for (const basesectionreader& section : base_sections) {
        // One failed section stops the rest, because later ones may rely on it as actors do on
        // models.
        if (!read) break;
        kq_sys_launchprogressbar(section.progress);
        read = section.read(reader);
    }
    // Reached after a failure as well, so the tree is closed and the heap restored before the
    // outcome is decided.
    kq_filechunck_close(handle);
    base_restoreheap(previous);
    // Both conditions count: the sections may all report success while the file itself is marked
    // as damaged.
    if (read && !kq_file_isdamaged(handle)) return 0;
    // What was read goes: a level with empty cells of models not read, or read from a damaged file,
    // would be used as it is.
    kq_world3d_setuserptr(world, nullptr);
    // The world was handed in by the caller and stays with it, so only the level's own contents
    // are freed.
    kq_base_freeexceptworld(base);
    return -1;
}

void kq_base_save(kq_tbase* base, const char* filename)
{
    if (base == nullptr) return;
    kq_base_reportinstalled(base);
    // The save callback receives only the world, so the level must be attached to it before the
    // writing starts.
    kq_world3d_setuserptr(base->world3d, base);
    kq_world3d_save(base->world3d, filename, kq_base_savechunck);
}

int kq_base_savechunck(kq_tworld3d* world, int handle)
{
    auto* base = static_cast<kq_tbase*>(kq_world3d_getuserptr(world));
    // A world without a level is saved without a BASE tree, and the result is 0.
    if (base == nullptr) return 0;
    kq_base_check(base);
    kq_filechunck_openwrite(handle, "BASE");
    // The current version is always written, whatever the level was loaded from, so each writer
    // must use the newest layout.
    kq_chunckform_writeint(handle, "VERS", KQ_FILECHUNCK_ENGINEVERSION);
    kq_chunckform_writetext(handle, "NAME", base->name);
    kq_field_savechunck(base->field, handle);
    for (basesectionwriter write : base_writers) write(base, handle);
    return kq_filechunck_close(handle);
}

void kq_base_merge(kq_tbase* destination, kq_tbase* source)
{
    if (destination == nullptr || source == nullptr) return;
    // The source is only reported on and may still be merged from; the steps copy its contents
    // into the destination. A true result for the destination stops the merge.
    kq_base_reportinstalled(source);
    // The running level's arrays are not moved under it.
    if (kq_base_reportinstalled(destination)) return;
    for (basemergestep step : base_mergesteps) step(destination, source);
}
