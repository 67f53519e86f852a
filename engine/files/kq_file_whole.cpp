// Whole-file operations by name: the replacing save, copy, append, copy of a range, backup. Every
// open, read and write is checked: a failure closes what was opened and returns -1.
#include <algorithm>
#include <cstring>
#include <string>

#include "engine/core/kq_console.h"
#include "engine/core/kq_mem.h"
#include "engine/core/kq_str.h"
#include "engine/files/kq_file.h"
#include "engine/kernel/kq_driver.h"

namespace {

constexpr char kq_filewholesource[] = "kq_file";
constexpr int KQ_FILE_BLOCK = 65536;

} // namespace

int kq_file_transfer(int source, int destination, int length)
{
    auto* block = static_cast<uint8_t*>(kq_mem_allocdebug(KQ_FILE_BLOCK, kq_filewholesource, __LINE__));
    int result = 0;
    while (length > 0 && result == 0) {
        int count = std::min(length, KQ_FILE_BLOCK);
        if (kq_file_read(source, block, count) != count || kq_file_write(destination, block, count) != count) result = -1;
        length -= count;
    }
    kq_mem_deallocdebug(block, kq_filewholesource, __LINE__);
    return result;
}

namespace {

constexpr size_t KQ_FILE_NAMESIZE = 512;
constexpr size_t KQ_FILE_PARTDIGITS = 2;
static_assert(KQ_DRIVER_PARTCOUNT <= 100, "part numbers of two digits at most");

// The name the new bytes are written under, beside the target: the number's part name; false when
// it would not fit.
bool filesave_partname(const char* name, int number, char (&part)[KQ_FILE_NAMESIZE])
{
    if (name == nullptr || name[0] == 0 ||
        std::strlen(name) + sizeof KQ_DRIVER_PARTSUFFIX + KQ_FILE_PARTDIGITS > sizeof part)
        return false;
    kq_str_copy(part, name);
    kq_str_append(part, KQ_DRIVER_PARTSUFFIX);
    if (number > 0) kq_str_appenddec(part, number);
    return true;
}

// The memory file of new bytes hands them to the target, or is removed.
bool filesave_placememory(int id, const char* name, bool complete)
{
    kq_tfilememory* part = kq_filememory_find(id);
    kq_tfilememory* target = kq_filememory_findnewest(name);
    if (part == nullptr) return false;
    if (complete && target != nullptr) {
        kq_filememory_replace(target, part);
        return true;
    }
    kq_filememory_remove(part);
    return false;
}

// The driver file of new bytes, already closed, is renamed over the target, or deleted.
bool filesave_placedriver(const char* part, const char* name, bool complete)
{
    kq_driver_fileasyncstop();
    if (complete && kq_driver_filerename(part, name) == 0) return true;
    kq_driver_filekill(part);
    return false;
}

} // namespace

void kq_file_saveopen(const char* name, int* handle)
{
    *handle = -1;
    char part[KQ_FILE_NAMESIZE];
    // A memory target's part is a memory file of its own.
    if (kq_filememory_findnewest(name) != nullptr) {
        if (!filesave_partname(name, 0, part)) {
            kq_file_error = -1;
            return;
        }
        kq_filememory_directcreate(part);
        kq_file_open(part, handle, 0);
        return;
    }
    // A driver target's is made new under the first part name nothing holds, once the parts earlier
    // saves left there are removed: whatever else is there, however short before it came, is passed
    // over, never overwritten.
    bool taken = true;
    int number = 0;
    for (; taken && number < KQ_DRIVER_PARTCOUNT && filesave_partname(name, number, part); ++number) {
        kq_file_opennew(part, handle, &taken);
        if (*handle >= 0) {
            ptr_tfileglobal.handle[*handle].index = number;
            return;
        }
    }
    // The driver says why a part could not be made; every name taken is the save's own refusal.
    if (taken && number == KQ_DRIVER_PARTCOUNT)
        kq_winbox_printconsol((std::string("File not saved, every part name is taken: ") + name).c_str());
    kq_file_error = -1;
}

int kq_file_savekeep(int handle, const char* name)
{
    int old = -1;
    const int answer = handle >= 0 && handle < ptr_tfileglobal.nbhandle ? kq_file_openwritten(name, &old) : -1;
    if (old < 0) {
        // Only a target that is not there has no bytes to keep: one that cannot be read fails the save.
        kq_file_error = answer == 0 ? 0 : -1;
        return kq_file_error;
    }
    ptr_tfileglobal.handle[handle].keeping = old;
    return kq_file_transfer(old, handle, ptr_tfileglobal.handle[old].size);
}

int kq_file_saveclose(int handle, const char* name, bool complete)
{
    char part[KQ_FILE_NAMESIZE];
    const bool open = handle >= 0 && handle < ptr_tfileglobal.nbhandle;
    const kq_tfilehandle file = open ? ptr_tfileglobal.handle[handle] : kq_tfilehandle{};
    if (!open || !filesave_partname(name, file.kind == KQ_FILE_KINDDRIVER ? file.index : 0, part)) {
        kq_file_error = -1;
        return -1;
    }
    kq_file_close(handle);
    complete = complete && file.status == 0 && kq_file_error == 0;
    bool placed = false;
    if (file.kind == KQ_FILE_KINDMEMORY) placed = filesave_placememory(file.index, name, complete);
    if (file.kind == KQ_FILE_KINDDRIVER) placed = filesave_placedriver(part, name, complete);
    kq_file_close(file.keeping);
    kq_file_error = placed ? 0 : -1;
    return kq_file_error;
}

namespace {

// Copies length bytes of the source, from start, to the handle's position.
int filewhole_transferfrom(const char* source, int start, int length, int to)
{
    int from;
    kq_file_open(source, &from, 1);
    if (kq_file_error != 0) return -1;
    kq_file_seek(from, start, 0);
    int result = kq_file_error == 0 ? kq_file_transfer(from, to, length) : -1;
    kq_file_close(from);
    return result;
}

// The destination replaced by a range of the source, after its own bytes when they are kept.
int filewhole_replacerange(const char* source, const char* destination, int start, int length, bool keep)
{
    int to;
    kq_file_saveopen(destination, &to);
    if (to < 0) return -1;
    const bool kept = !keep || kq_file_savekeep(to, destination) == 0;
    const bool copied = kept && filewhole_transferfrom(source, start, length, to) == 0;
    return kq_file_saveclose(to, destination, copied);
}

// The size of a source read whole: an empty or missing source has nothing to give (0), one that is
// there and cannot be read (refused by the driver: unreadable, past 2 GiB, no plain file) fails
// (-1, with kq_file_error).
int filewhole_sourcesize(const char* source)
{
    const int size = kq_file_getsourcesize(source);
    if (size < 0) kq_file_error = -1;
    return size;
}

// The source's range (length -1: the whole source) replaces the destination, after its own bytes
// when they are kept; an empty or missing source, or a range beyond its end, does nothing.
int filewhole_replacefrom(const char* source, const char* destination, int start, int length, bool keep)
{
    const int size = filewhole_sourcesize(source);
    if (size <= 0) return size;
    if (length < 0) length = size;
    if (start < 0 || start > size - length) return 0;
    return filewhole_replacerange(source, destination, start, length, keep);
}

} // namespace

int kq_file_copy(const char* source, const char* destination)
{
    return filewhole_replacefrom(source, destination, 0, -1, false);
}

// The destination is replaced by its bytes followed by the source's, so that a failure on the way
// leaves it as it was.
int kq_file_append(const char* source, const char* destination)
{
    return filewhole_replacefrom(source, destination, 0, -1, true);
}

int kq_file_middle(const char* source, const char* destination, int start, int length)
{
    if (length < 0) return 0;
    return filewhole_replacefrom(source, destination, start, length, false);
}

int kq_file_backup(const char* name)
{
    const int size = filewhole_sourcesize(name);
    if (size <= 0) return size;
    constexpr char suffix[] = ".bak";
    char backup[KQ_FILE_NAMESIZE];
    if (std::strlen(name) + sizeof suffix > sizeof backup) {
        kq_file_error = -1;
        return -1;
    }
    kq_str_copy(backup, name);
    kq_str_append(backup, suffix);
    return filewhole_replacerange(name, backup, 0, size, false);
}
