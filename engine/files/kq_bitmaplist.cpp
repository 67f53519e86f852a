// Picture lists of node graphs and text documents, in memory and in their "BITM" chunk.
#include "engine/files/kq_bitmaplist.h"

#include "engine/core/kq_array.h"
#include "engine/core/kq_str.h"
#include "engine/files/kq_chunckform.h"
#include "engine/image/kq_bitmap.h"

namespace {

// Keeps arrays of picture pointers behind an untyped list pointer and a separate count, which
// callers store and pass together. Lookups scan the array in order, while insertion, removal,
// creation and release go through the shared array helpers with one pointer as the cell size.
// Saving and loading mirror each other: a count, then the pictures in list order, so an index
// still names the same entry after a reload.
constexpr int32_t CELLSIZE = sizeof(kq_tbitmap*);

kq_tbitmap** pictures(void* list) { return static_cast<kq_tbitmap**>(list); }

}  // namespace

kq_tbitmap* kq_bitmaplist_get(int32_t count, void* list, int index)
{
    return index >= 0 && index < count ? pictures(list)[index] : nullptr;
}

int kq_bitmaplist_find(int32_t count, void* list, const char* name)
{
    // Null entries are skipped before their name is read, so a list with gaps can be searched.
    for (int i = 0; i < count; ++i)
        if (pictures(list)[i] != nullptr && kq_str_cmpcase(kq_bitmap_getname(pictures(list)[i]), name) == 0) return i;
    return -1;
}

int kq_bitmaplist_indexof(int32_t count, void* list, const kq_tbitmap* picture)
{
    for (int i = 0; i < count; ++i)
        if (pictures(list)[i] == picture) return i;
    return -1;
}

int kq_bitmaplist_insert(int32_t* count, void** list, kq_tbitmap* picture)
{
    const int same = kq_bitmaplist_find(*count, *list, kq_bitmap_getname(picture));
    if (same >= 0) {
        kq_bitmap_free(pictures(*list)[same]);
        pictures(*list)[same] = picture;
        return same;
    }
    *static_cast<kq_tbitmap**>(kq_array_insertcelldebug(count, list, CELLSIZE, *count, __FILE__, __LINE__)) = picture;
    // The insertion has already raised the count, so the new picture sits in the last cell.
    return *count - 1;
}

void kq_bitmaplist_remove(int32_t* count, void** list, int index)
{
    kq_array_deletecelldebug(count, list, CELLSIZE, index, __FILE__, __LINE__);
}

void kq_bitmaplist_free(int32_t* count, void** list)
{
    // The pictures go first, since their pointers live in the array freed next.
    for (int i = 0; i < *count; ++i) kq_bitmap_free(pictures(*list)[i]);
    kq_array_freedebug(count, list, __FILE__, __LINE__);
}

void kq_bitmaplist_copy(int32_t* count, void** list, int32_t sourcecount, void* source)
{
    kq_array_createdebug(count, list, CELLSIZE, sourcecount, __FILE__, __LINE__);
    for (int i = 0; i < *count; ++i) pictures(*list)[i] = kq_bitmap_copy(pictures(source)[i]);
}

void kq_bitmaplist_savechunck(int handle, int32_t count, void* list, int method)
{
    kq_filechunck_openwrite(handle, "BITM");
    kq_filechunck_writeint(handle, count);
    for (int i = 0; i < count; ++i) {
        kq_bitmap_crunch(pictures(list)[i], method);
        kq_bitmap_savechunck(pictures(list)[i], handle);
    }
    kq_filechunck_close(handle);
}

bool kq_bitmaplist_loadchunck(int handle, int end, int32_t* count, void** list)
{
    if (kq_filechunck_openread(handle, end, "BITM", 0) < 0) return false;
    int stored = 0;
    kq_filechunck_readint(handle, &stored);
    // Every entry is at least an empty picture chunk.
    const bool valid = kq_chunckform_validcount(handle, stored, KQ_FILECHUNCK_HEADERSIZE);
    if (valid) {
        kq_array_createdebug(count, list, CELLSIZE, stored, __FILE__, __LINE__);
        // The search starts at 4, just behind the int32 count.
        for (int i = 0, at = 4; i < stored; ++i) {
            const int start = at;
            // The empty reader only opens and closes the child: this proves it exists and moves
            // the position past it, while start keeps the old position for the real load below.
            if (!kq_chunckform_readchild(handle, end, "QLXF", &at, [] {})) {
                kq_chunckform_missingentry(handle, "BITM", i, stored);
                break;
            }
            pictures(*list)[i] = kq_bitmap_loadchunck(handle, end, start);
        }
    }
    kq_filechunck_close(handle);
    // A missing entry ends the loop but still gives true, with the list at its stored length.
    return valid;
}
