// The ground generator's "GRND" chunk: its flags and four picture chunks, each read inside its own
// chunk so that a missing or empty picture never takes the next one's.
#include "engine/assettools/kq_groundgenerator.h"
#include "engine/assettools/kq_groundgenerator_internal.h"
#include "engine/core/kq_sys.h"
#include "engine/files/kq_chunckform.h"
#include "engine/image/kq_bitmap.h"

namespace {

// Stores the module's single global document as one "GRND" chunk and reads it back. A table pairs
// each picture's tag with its field, and both directions walk that table, so saving and loading
// cannot disagree about tags or order. The file-level calls wrap the chunk-level ones, which work
// on an already open handle.
struct groundgenerator_slot {
    const char* tag;
    kq_tbitmap* kq_tgroundgenerator::*picture;
};

// The picture chunks in stored order.
constexpr groundgenerator_slot groundgenerator_slots[] = {
    {"BHGH", &kq_tgroundgenerator::height},
    {"BGRD", &kq_tgroundgenerator::ground},
    {"BHCL", &kq_tgroundgenerator::heightceiling},
    {"BGCL", &kq_tgroundgenerator::groundceiling},
};

kq_tbitmap* groundgenerator_readpicture(int handle, int end, const char* tag)
{
    if (kq_filechunck_openread(handle, end, tag, 0) < 0) return nullptr;
    kq_tbitmap* picture = kq_bitmap_loadchunck(handle, end, 0);
    kq_filechunck_close(handle);
    return picture;
}

// The record pointer is ignored because the chunk writer works on the global; passing another
// record would still save the global one.
int groundgenerator_savefile(kq_tgroundgenerator*, int handle) { return kq_groundgenerator_savechunck(handle); }

} // namespace

int kq_groundgenerator_loadchunck(int handle, int end, int start)
{
    if (!kq_chunckform_openread(handle, end, "GRND", start, "kq_wbuilder_loadchunck() error: [GRND] not found!"))
        return 0;
    // Freed only once "GRND" has been found, so a call that finds none leaves the current pictures
    // alone.
    kq_groundgenerator_free();
    kq_tgroundgenerator& s = ptr_tgroundgenerator;
    kq_chunckform_readint(handle, end, "FLAG", 0, &s.flags);
    for (const groundgenerator_slot& slot : groundgenerator_slots)
        s.*slot.picture = groundgenerator_readpicture(handle, end, slot.tag);
    return kq_filechunck_close(handle);
}

int kq_groundgenerator_savechunck(int handle)
{
    kq_tgroundgenerator& s = ptr_tgroundgenerator;
    kq_filechunck_openwrite(handle, "GRND");
    kq_chunckform_writeint(handle, "VERS", KQ_FILECHUNCK_ENGINEVERSION);
    kq_chunckform_writeint(handle, "FLAG", s.flags);
    for (const groundgenerator_slot& slot : groundgenerator_slots) {
        // The tagged chunk is written for empty slots too, so a saved document holds all four
        // tags.
        kq_filechunck_openwrite(handle, slot.tag);
        kq_bitmap_crunch(s.*slot.picture, kq_sys_getpack());
        kq_bitmap_savechunck(s.*slot.picture, handle);
        kq_filechunck_close(handle);
    }
    kq_filechunck_close(handle);
    return 0;
}

bool groundgenerator_readfile(const char* filename)
{
    return kq_chunckform_readfile(filename, [](int handle, int size) {
        // The closing result doubles as the success flag: nonzero means loaded.
        return kq_groundgenerator_loadchunck(handle, size, 0) != 0;
    });
}

void kq_groundgenerator_load(const char* filename) { groundgenerator_readfile(filename); }

void kq_groundgenerator_save(const char* filename)
{
    // The callback's result is 0 in every case, so a nonzero value here comes from
    // kq_chunckform_savefile itself.
    if (kq_chunckform_savefile(&ptr_tgroundgenerator, filename, groundgenerator_savefile) != 0)
        kq_chunckform_reportunsaved("kq_groundgenerator_save", filename);
}
