// Memory files: named byte buffers that the file layer opens like files, ahead of packs and disc.
#include <algorithm>
#include <cstring>
#include <utility>

#include "engine/core/kq_array.h"
#include "engine/core/kq_mem.h"
#include "engine/core/kq_str.h"
#include "engine/files/kq_file.h"

namespace {

constexpr char kq_filememorysource[] = "kq_filememory";
// The first growth goes straight to this size, so a file built from tiny writes does not
// reallocate at 1, 2, 4 bytes and so on.
constexpr int32_t KQ_FILEMEMORY_MINCAPACITY = 256;

// Adds at the end without looking for the name, so several memory files can share one; array order
// is then their age. The cleared record has no data and size 0. The returned pointer holds until
// the array next changes.
kq_tfilememory* filememory_append(const char* name)
{
    auto* memory = static_cast<kq_tfilememory*>(kq_array_insertcelldebug(
        &ptr_tfileglobal.nbmemory, reinterpret_cast<void**>(&ptr_tfileglobal.memory), sizeof(kq_tfilememory),
        ptr_tfileglobal.nbmemory, kq_filememorysource, __LINE__));
    // The new cell is cleared before the name and id go in; reserve relies on the null data and
    // zero capacity.
    std::memset(memory, 0, sizeof *memory);
    uint32_t length = static_cast<uint32_t>(std::strlen(name)) + 1;
    memory->name = static_cast<char*>(kq_mem_copyallocdebug(name, length, kq_filememorysource, __LINE__));
    memory->id = ptr_tfileglobal.nextmemoryid++;
    return memory;
}

int filememory_indexoldest(const char* name)
{
    for (int i = 0; i < ptr_tfileglobal.nbmemory; i++) {
        if (kq_str_cmpcase(ptr_tfileglobal.memory[i].name, name) == 0) return i;
    }
    return -1;
}

} // namespace

// Looking up by id rather than keeping a pointer lets the holder survive moves of the array and
// notice a removal, which gives null.
kq_tfilememory* kq_filememory_find(int id)
{
    for (int i = 0; i < ptr_tfileglobal.nbmemory; i++) {
        if (ptr_tfileglobal.memory[i].id == id) return &ptr_tfileglobal.memory[i];
    }
    return nullptr;
}

// Scans from the end, so a later file hides an earlier one of the same name; the getbuffer and
// uninstall calls go by the oldest instead.
kq_tfilememory* kq_filememory_findnewest(const char* name)
{
    for (int i = ptr_tfileglobal.nbmemory - 1; i >= 0; i--) {
        if (kq_str_cmpcase(ptr_tfileglobal.memory[i].name, name) == 0) return &ptr_tfileglobal.memory[i];
    }
    return nullptr;
}

kq_tfilememory* kq_filememory_findoldest(const char* name)
{
    int index = filememory_indexoldest(name);
    return index >= 0 ? &ptr_tfileglobal.memory[index] : nullptr;
}

// Writes of a few bytes at a time must not copy the whole file each time: the capacity doubles.
void kq_filememory_reserve(kq_tfilememory* memory, int size)
{
    // Grows only; a smaller size leaves the file as it is.
    if (size <= memory->size) return;
    if (size > memory->capacity) {
        // From empty, a size of 10 gives capacity 256; a later size of 300 gives the largest of
        // 300, 512 and 256, so 512.
        int32_t capacity = std::max({size, memory->capacity * 2, KQ_FILEMEMORY_MINCAPACITY});
        memory->data = static_cast<uint8_t*>(
            kq_mem_reallocdebug(memory->data, static_cast<uint32_t>(capacity), kq_filememorysource, __LINE__));
        memory->capacity = capacity;
    }
    std::memset(memory->data + memory->size, 0, static_cast<size_t>(size - memory->size));
    memory->size = size;
}

// The record stays in the array with its name and id, so kq_filememory_find still finds it.
void kq_filememory_empty(kq_tfilememory* memory)
{
    kq_mem_deallocdebug(memory->data, kq_filememorysource, __LINE__);
    memory->data = nullptr;
    memory->size = 0;
    memory->capacity = 0;
}

void kq_filememory_install(const char* name)
{
    int size = kq_file_getsize(name);
    if (size <= 0) return;
    int handle;
    // Opened before the record is added: memory files come first in the lookup, so the new empty
    // one could otherwise be opened in place of the source.
    kq_file_open(name, &handle, 1);
    if (kq_file_error != 0) return;
    kq_tfilememory* memory = filememory_append(name);
    kq_filememory_reserve(memory, size);
    kq_file_read(handle, memory->data, size);
    kq_file_close(handle);
}

// The bytes are copied, so the caller keeps its buffer. A size of zero or less still leaves an
// empty file under the name.
void kq_filememory_directinstall(const char* name, const void* buffer, int size)
{
    kq_tfilememory* memory = filememory_append(name);
    if (size <= 0) return;
    kq_filememory_reserve(memory, size);
    std::memcpy(memory->data, buffer, static_cast<size_t>(size));
}

void kq_filememory_directcreate(const char* name)
{
    filememory_append(name);
}

// Hands out the live buffer, not a copy; growing, emptying or removing the file makes the pointer
// invalid.
void kq_filememory_getbuffer(const char* name, void** data, int* size)
{
    kq_tfilememory* memory = kq_filememory_findoldest(name);
    *data = memory != nullptr ? memory->data : nullptr;
    *size = memory != nullptr ? memory->size : 0;
}

// Handles on it keep its id, which no other memory file takes: they read nothing from now on.
void kq_filememory_uninstall(const char* name)
{
    int index = filememory_indexoldest(name);
    if (index >= 0) kq_filememory_remove(&ptr_tfileglobal.memory[index]);
}

void kq_filememory_remove(kq_tfilememory* memory)
{
    // The index comes from the pointer's place in the array, so memory must be one of its cells.
    // The name and data are freed while the cell still holds them.
    const auto index = static_cast<int>(memory - ptr_tfileglobal.memory);
    kq_mem_deallocdebug(memory->name, kq_filememorysource, __LINE__);
    kq_mem_deallocdebug(memory->data, kq_filememorysource, __LINE__);
    kq_array_deletecelldebug(&ptr_tfileglobal.nbmemory, reinterpret_cast<void**>(&ptr_tfileglobal.memory),
                             sizeof(kq_tfilememory), index, kq_filememorysource, __LINE__);
}

// Moves the bytes without copying them, while the target keeps its name and id. After the swaps
// the source holds the target's emptied fields, so removing it does not free the moved data.
void kq_filememory_replace(kq_tfilememory* target, kq_tfilememory* source)
{
    kq_filememory_empty(target);
    std::swap(target->data, source->data);
    std::swap(target->size, source->size);
    std::swap(target->capacity, source->capacity);
    kq_filememory_remove(source);
}
