// The level's event boxes: their list, and their section of the level file and of a merge.
#include "engine/core/kq_str.h"
#include "engine/core/kq_sys.h"
#include "engine/core/kq_xarray.h"
#include "engine/files/kq_chunckform.h"
#include "engine/level/kq_base.h"
#include "engine/level/kq_base_internal.h"
#include "engine/level/kq_eventbox.h"

// ---- List -----------------------------------------------------------------------------------------

void kq_base_inserteventbox(kq_tbase* base, kq_teventbox* eventbox)
{
    if (base == nullptr || eventbox == nullptr) return;
    kq_base_reportinstalled(base);
    // The list is made at the first insertion, so a null list and an empty one both stand for no
    // event boxes. Its cells hold pointers, not the boxes.
    if (base->eventbox == nullptr) base->eventbox = kq_xarray_newarraydebug(sizeof(kq_teventbox*), kq_basesource, __LINE__);
    kq_xarray_insertcellenddebug(base->eventbox, kq_basesource, __LINE__);
    // The cell just added is the last, at count - 1; on the first insertion that is cell 0.
    kq_xarray_setcellvoid(base->eventbox, kq_xarray_getnbcell(base->eventbox) - 1, 0, eventbox);
}

void kq_base_deleteeventbox(kq_tbase* base, int n)
{
    if (base == nullptr || n < 0 || n >= kq_base_getnbeventbox(base)) return;
    kq_base_reportinstalled(base);
    // Must precede the deletion of the cell, after which n would name the next box.
    kq_eventbox_free(kq_base_getindexedeventbox(base, n));
    kq_xarray_deletecelldebug(base->eventbox, n, kq_basesource, __LINE__);
}

void kq_base_freeeventbox(kq_tbase* base)
{
    if (base == nullptr || base->eventbox == nullptr) return;
    kq_base_reportinstalled(base);
    // The boxes are reachable only through the list, so they are freed while it still exists.
    for (int i = 0; i < kq_base_getnbeventbox(base); ++i) kq_eventbox_free(kq_base_getindexedeventbox(base, i));
    kq_xarray_freedebug(base->eventbox, kq_basesource, __LINE__);
    // With null here the count is 0 again, and a later insertion makes a new list.
    base->eventbox = nullptr;
}

int kq_base_getnbeventbox(kq_tbase* base)
{
    // The other functions lean on this 0 for a null level or a missing list instead of checking
    // for themselves.
    return base != nullptr && base->eventbox != nullptr ? kq_xarray_getnbcell(base->eventbox) : 0;
}

kq_teventbox* kq_base_getindexedeventbox(kq_tbase* base, int n)
{
    // The range check covers the null cases too: with a count of 0 each n is refused before the
    // list is read.
    if (n < 0 || n >= kq_base_getnbeventbox(base)) return nullptr;
    return static_cast<kq_teventbox*>(kq_xarray_getcellvoid(base->eventbox, n, 0));
}

kq_teventbox* kq_base_getnamedeventbox(kq_tbase* base, const char* name)
{
    for (int i = 0; name != nullptr && i < kq_base_getnbeventbox(base); ++i) {
        kq_teventbox* eventbox = kq_base_getindexedeventbox(base, i);
        if (kq_str_cmpcase(kq_eventbox_getname(eventbox), name) == 0) return eventbox;
    }
    return nullptr;
}

int kq_base_geteventboxindex(kq_tbase* base, kq_teventbox* eventbox)
{
    for (int i = 0; eventbox != nullptr && i < kq_base_getnbeventbox(base); ++i)
        if (kq_base_getindexedeventbox(base, i) == eventbox) return i;
    return 0;
}

// ---- Level file and merge -------------------------------------------------------------------------

bool kq_base_loadeventboxes(kq_tbase* base, int handle, int end, int start)
{
    // A file without this section is not an error; the level simply gets no boxes from it.
    if (kq_filechunck_openread(handle, end, "EVTB", start) < 0) return true;
    int count = 0;
    kq_filechunck_readint(handle, &count);
    // The smallest event box is an empty chunk.
    const bool valid = kq_chunckform_validcount(handle, count, KQ_FILECHUNCK_HEADERSIZE);
    if (valid && base->eventbox == nullptr)
        base->eventbox = kq_xarray_newarraydebug(sizeof(kq_teventbox*), kq_basesource, __LINE__);
    // Skips the four bytes of the count, which stands before the first box.
    int position = 4;
    for (int i = 0; valid && i < count; ++i) {
        if (kq_filechunck_openread(handle, end, "EVTB", position) < 0) {
            kq_chunckform_missingentry(handle, "EVTB", i, count);
            // The boxes read so far are kept and the section still counts as read, since only a
            // bad count makes the result false.
            break;
        }
        // The chunk was opened only to find its end. The box loader opens it again from the old
        // position, so the new one is kept aside until the box is read.
        const int next = kq_filechunck_close(handle);
        kq_base_inserteventbox(base, kq_eventbox_loadchunck(handle, end, position));
        position = next;
    }
    kq_filechunck_close(handle);
    return valid;
}

void kq_base_saveeventboxes(kq_tbase* base, int handle)
{
    kq_filechunck_openwrite(handle, "EVTB");
    // Written even when it is 0, so the section is present in each saved level.
    kq_filechunck_writeint(handle, kq_base_getnbeventbox(base));
    for (int i = 0; i < kq_base_getnbeventbox(base); ++i) kq_eventbox_savechunck(kq_base_getindexedeventbox(base, i), handle);
    kq_filechunck_close(handle);
}

void kq_base_mergeeventboxes(kq_tbase* target, kq_tbase* source)
{
    for (int i = 0; i < kq_base_getnbeventbox(source); ++i) {
        kq_teventbox* box = kq_base_getindexedeventbox(source, i);
        // On equal names the target's box stays. Boxes just copied are searched as well, so two
        // namesakes in the source give one box.
        if (kq_base_getnamedeventbox(target, kq_eventbox_getname(box)) == nullptr)
            kq_base_inserteventbox(target, kq_eventbox_copy(box));
    }
}
