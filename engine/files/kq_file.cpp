// File handles, the read cache of driver files, and the operations on handles.
#include "engine/files/kq_file.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/core/kq_array.h"
#include "engine/core/kq_mem.h"
#include "engine/core/kq_sys.h"
#include "engine/files/kq_filechunck.h"
#include "engine/files/kq_filevirtual.h"
#include "engine/kernel/kq_driver.h"

// Serves reads, writes and seeks on integer handles, each an index into one shared growing array
// of records whose kind selects the path taken. An open appends a record, tries to fill it in and
// takes it off again on failure. Small driver reads go through a sliding window of buffered bytes,
// while pack members re-enter the public calls on their pack's own handle and memory files are
// looked up by id at each access. A failed transfer or driver seek marks the record until it is
// closed, and kq_file_error carries the outcome to the caller.
kq_tfileglobal ptr_tfileglobal = {};
int32_t kq_file_error = 0;

namespace {

constexpr char kq_filesource[] = "kq_file";

// The pointer goes into the growing handle array, so it must not be kept across an open or a
// close, which can move the array or drop the record.
kq_tfilehandle* file_get(int handle)
{
    if (handle < 0 || handle >= ptr_tfileglobal.nbhandle) return nullptr;
    return &ptr_tfileglobal.handle[handle];
}

// The handle's record when it may be used, else null with kq_file_error -1.
kq_tfilehandle* file_getusable(int handle)
{
    kq_tfilehandle* file = file_get(handle);
    // A closed record still below nbhandle has status 0 and passes here; the callers' switch on
    // kind then does nothing with it.
    if (file == nullptr || file->status != 0) {
        kq_file_error = -1;
        return nullptr;
    }
    return file;
}

void file_fail(kq_tfilehandle* file)
{
    // The status stays -1 through later seeks and reads, so a caller may do a run of operations
    // and still learn of the failure at kq_file_close.
    file->status = -1;
    kq_file_error = -1;
}

bool file_windowactive(const kq_tfilehandle* file)
{
    return file->cachecursor != -1;
}

// The file position past the window's last byte, which a window near the end of a file of 2 GiB
// puts beyond what an int holds.
int64_t file_windowend(const kq_tfilehandle* file)
{
    // With windowstart 2147483000 and a cache of 4096 bytes the end is 2147487096, so the sum is
    // widened before the addition.
    return int64_t{file->windowstart} + file->cachesize;
}

// Whether n more bytes from the position stay within what 32-bit positions hold; the file fails
// when they would not.
bool file_roomfor(kq_tfilehandle* file, int n)
{
    // Subtracting from the limit avoids the overflow that position + n could itself cause;
    // position is never negative.
    if (n <= INT32_MAX - file->position) return true;
    file_fail(file);
    return false;
}

// ---- driver files and their window

// Reads count bytes at the driver's position; a short count fails the handle.
int file_driverread(kq_tfilehandle* file, void* buffer, int count)
{
    if (count <= 0) return 0;
    // A negative answer counts as no bytes, so callers can add the result to a position without
    // checking it.
    int got = std::max(kq_driver_fileread(file->driverfile, buffer, count), 0);
    if (got != count) file_fail(file);
    return got;
}

// Refills count bytes at the window's end, as far as the file goes.
void file_windowrefill(kq_tfilehandle* file, int at, int count)
{
    // With size 10000, the window's end at 9000 and count 2048, only 1000 bytes are asked for. The
    // driver must already stand at the window's end, which holds because each fill leaves it
    // there. Buffer bytes beyond the file's end keep old contents, but reads are clamped to size
    // and never deliver them.
    const int64_t wanted = std::clamp(file->size - file_windowend(file), int64_t{0}, int64_t{count});
    file_driverread(file, file->cache + at, static_cast<int>(wanted));
}

// Slides the window forward by half or a quarter once enough of it has been used.
void file_windowslide(kq_tfilehandle* file)
{
    int c = file->cachesize;
    int used = file->cachecursor - file->windowstart;
    // With a cache of 4096, 3072 or more used bytes slide it by 2048, 2048 to 3071 by 1024, and
    // fewer not at all. The step never exceeds what was used, so the cursor stays inside the
    // window.
    int step = used >= 3 * c / 4 ? c / 2 : used >= c / 2 ? c / 4 : 0;
    if (step == 0) return;
    std::memmove(file->cache, file->cache + step, static_cast<size_t>(c - step));
    // The refill works out the window's end from the old windowstart, so it must come before
    // windowstart moves. The cursor is a file position, not a buffer offset, and needs no change.
    file_windowrefill(file, c - step, step);
    file->windowstart += step;
}

// Opens a window at the current position and delivers the first n bytes from it. The driver must
// stand at that position, and n must be under a quarter of the cache and within the file, as
// file_readdriver and kq_file_read see to.
int file_readwindowfirst(kq_tfilehandle* file, uint8_t* buffer, int n)
{
    // The buffer is allocated once per handle and outlives dropped windows; kq_file_close frees
    // it.
    if (file->cache == nullptr) {
        file->cache = static_cast<uint8_t*>(kq_mem_allocdebug(static_cast<uint32_t>(file->cachesize), kq_filesource, __LINE__));
    }
    file->windowstart = file->position;
    // At the file's end no window is opened, as cachecursor is still -1.
    if (file->windowstart >= file->size) return 0;
    int filled = file_driverread(file, file->cache, std::min(file->cachesize, file->size - file->windowstart));
    if (file->status != 0) {
        // The driver delivered less than the file holds: hand over what came, without a window.
        int delivered = std::min(n, filled);
        std::memcpy(buffer, file->cache, static_cast<size_t>(delivered));
        file->position += delivered;
        return delivered;
    }
    // The fill was complete, so it holds at least n bytes: n fits both the cache and the rest of
    // the file.
    std::memcpy(buffer, file->cache, static_cast<size_t>(n));
    // Setting the cursor is what makes the window active; from here on it moves in step with
    // position.
    file->cachecursor = file->windowstart + n;
    file->position += n;
    return n;
}

// Delivers from the active window, and from the driver directly for whatever runs past the
// window's end.
int file_readwindow(kq_tfilehandle* file, uint8_t* buffer, int n)
{
    n = std::min(n, file->size - file->cachecursor);
    const int64_t windowend = file_windowend(file);
    // A read ending exactly at the window's end takes the other path: rest then equals n, nothing
    // is asked of the driver and the window is dropped.
    if (file->cachecursor + int64_t{n} < windowend) {
        std::memcpy(buffer, file->cache + (file->cachecursor - file->windowstart), static_cast<size_t>(n));
        file->cachecursor += n;
        file->position += n;
        file_windowslide(file);
        return n;
    }
    // With windowstart 0, a cache of 4096, the cursor at 1000 and n 3500, rest is 3096 and the
    // remaining 404 bytes come straight from the driver.
    const int rest = static_cast<int>(windowend - file->cachecursor);
    std::memcpy(buffer, file->cache + (file->cachecursor - file->windowstart), static_cast<size_t>(rest));
    // No seek is needed when the window goes, because the driver already stands at its end,
    // exactly where the remaining bytes begin.
    file->cachecursor = -1;
    int got = file_driverread(file, buffer + rest, n - rest);
    file->position += rest + got;
    return rest + got;
}

int file_readdriver(kq_tfilehandle* file, uint8_t* buffer, int n)
{
    kq_driver_fileasyncstop();
    if (file_windowactive(file)) return file_readwindow(file, buffer, n);
    // Only reads under a quarter of the cache open a window: with 4096 bytes, 1023 does and 1024
    // goes straight to the caller's buffer. A cache size of 0 turns buffering off, since n is
    // never negative here.
    if (n < file->cachesize / 4) return file_readwindowfirst(file, buffer, n);
    int got = file_driverread(file, buffer, n);
    file->position += got;
    return got;
}

// Drops the window after putting the driver back at the cursor; false when that seek failed.
bool file_dropwindow(kq_tfilehandle* file)
{
    if (!file_windowactive(file)) return true;
    // The driver has read ahead to the window's end, so without this seek the next direct read or
    // write would land too far on.
    if (kq_driver_fileseek(file->driverfile, file->cachecursor, 0) != 0) {
        file_fail(file);
        return false;
    }
    file->cachecursor = -1;
    return true;
}

// The driver is always sought to an absolute position: the same place as the relative forms.
void file_seekdriver(kq_tfilehandle* file, int target)
{
    kq_driver_fileasyncstop();
    file->position = target;
    if (file_windowactive(file)) {
        if (target == file->cachecursor) return;
        // A seek inside the window moves only the cursor and costs no driver call. The window's
        // first byte does not count as inside, so going back to it drops the window unless the
        // cursor is already there.
        if (target > file->windowstart && target < file_windowend(file)) {
            file->cachecursor = target;
            return;
        }
        // The cursor needs no driver seek of its own here, since the absolute seek below replaces
        // the driver's position anyway.
        file->cachecursor = -1;
    }
    if (kq_driver_fileseek(file->driverfile, target, 0) != 0) file_fail(file);
}

// ---- pack members: every access puts the pack's file at the member's position first

int file_seekmember(kq_tfilehandle* file)
{
    // A member at offset 1000 with position 20 puts the pack's file at 1020. Members of one pack
    // share its handle, so another member's read may have moved it. kq_file_seek resets
    // kq_file_error first, so the value returned is this seek's own outcome.
    kq_file_seek(file->packhandle, file->memberoffset + file->position, 0);
    return kq_file_error;
}

int file_readmember(kq_tfilehandle* file, uint8_t* buffer, int n)
{
    if (n == 0) return 0;
    if (file_seekmember(file) != 0) {
        file_fail(file);
        return 0;
    }
    int got = kq_file_read(file->packhandle, buffer, n);
    file->position += got;
    // The inner read is clamped to the pack file's size, so a member reaching past the end of its
    // pack comes up short and fails this handle.
    if (got != n) file_fail(file);
    return got;
}

// ---- memory files: every access stays within the memory file's current size

int file_readmemory(kq_tfilehandle* file, uint8_t* buffer, int n)
{
    // The record holds an id and not a pointer, so a memory file uninstalled while open is noticed
    // here and fails the handle.
    kq_tfilememory* memory = kq_filememory_find(file->index);
    if (memory == nullptr) {
        file_fail(file);
        return 0;
    }
    // n was already held to the size recorded in the handle; this holds it to the size now. If the
    // file was emptied meanwhile, position lies past its end and the read gives 0 bytes without
    // failing.
    n = std::max(std::min(n, memory->size - file->position), 0);
    if (n > 0) std::memcpy(buffer, memory->data + file->position, static_cast<size_t>(n));
    file->position += n;
    return n;
}

int file_writememory(kq_tfilehandle* file, const void* buffer, int n)
{
    kq_tfilememory* memory = kq_filememory_find(file->index);
    if (memory == nullptr) {
        file_fail(file);
        return 0;
    }
    // If the memory file shrank under this handle, the write starts at its present end: position
    // 100 in a file now 40 bytes long becomes 40, leaving no gap.
    file->position = std::min(file->position, memory->size);
    if (!file_roomfor(file, n)) return 0;
    // Growing comes before the copy, which then takes memory->data afresh.
    kq_filememory_reserve(memory, file->position + n);
    std::memcpy(memory->data + file->position, buffer, static_cast<size_t>(n));
    file->position += n;
    return n;
}

// The position a seek reaches, kept within [0, size].
int file_seektarget(const kq_tfilehandle* file, int size, int offset, int whence)
{
    // Whence 0 counts from the start, 1 from the current position and any other value from the
    // end. With size 100, whence 2 and offset -30 the target is 70, and offset 5 is held at 100.
    // The 64-bit sum cannot overflow before the clamp.
    int64_t from = whence == 0 ? 0 : whence == 1 ? file->position : size;
    return static_cast<int>(std::clamp<int64_t>(from + offset, 0, size));
}

// Appends a blank record; its index, the new last one, becomes the handle. Growing may move the
// array, so record pointers taken earlier are no longer valid.
kq_tfilehandle* file_addrecord()
{
    auto* file = static_cast<kq_tfilehandle*>(kq_array_insertcelldebug(&ptr_tfileglobal.nbhandle,
                                                                       reinterpret_cast<void**>(&ptr_tfileglobal.handle),
                                                                       sizeof(kq_tfilehandle), ptr_tfileglobal.nbhandle,
                                                                       kq_filesource, __LINE__));
    std::memset(file, 0, sizeof *file);
    // The cache size is fixed for the handle at its open, so a later kq_file_setcachesize affects
    // only files opened after it.
    file->cachesize = ptr_tfileglobal.cachesize;
    // Zero is a valid file position and a valid handle, so "none" has to be -1 in these two
    // fields.
    file->cachecursor = -1;
    file->keeping = -1;
    return file;
}

// Only the last record is ever removed, because taking one from the middle would renumber the
// handles after it.
void file_removelast()
{
    kq_array_deletecellenddebug(&ptr_tfileglobal.nbhandle, reinterpret_cast<void**>(&ptr_tfileglobal.handle),
                                sizeof(kq_tfilehandle), kq_filesource, __LINE__);
}

void file_openmemory(kq_tfilehandle* file, const kq_tfilememory* memory)
{
    file->kind = KQ_FILE_KINDMEMORY;
    file->index = memory->id;
    file->size = memory->size;
}

bool file_openmember(kq_tfilehandle* file, const char* name)
{
    int member = -1;
    kq_tfilevirtual* pack = kq_filevirtual_findfile(name, &member);
    if (pack == nullptr) return false;
    file->kind = KQ_FILE_KINDMEMBER;
    // The member borrows the pack's handle; closing the member leaves that handle open.
    file->packhandle = kq_filevirtual_gethandle(pack);
    file->index = member;
    file->size = kq_filevirtual_getfilesize(pack, member);
    file->memberoffset = kq_filevirtual_getfileoffset(pack, member);
    return true;
}

// The record's size is the driver's answer even when the open fails (KQ_DRIVER_FILETAKEN,
// KQ_DRIVER_FILEREFUSED).
bool file_opendriver(kq_tfilehandle* file, const char* name, int mode)
{
    kq_driver_fileasyncstop();
    void* driverfile = kq_driver_fileopen(name, mode, &file->size);
    if (driverfile == nullptr) return false;
    file->kind = KQ_FILE_KINDDRIVER;
    file->driverfile = driverfile;
    return true;
}

// A name opens its newest memory file, else the driver's file in that mode.
bool file_openmemoryordriver(kq_tfilehandle* file, const char* name, int mode)
{
    kq_tfilememory* memory = kq_filememory_findnewest(name);
    if (memory == nullptr) return file_opendriver(file, name, mode);
    file_openmemory(file, memory);
    return true;
}

// A name opens its newest memory file, else, for reading, a member of a mounted pack, else the
// driver's file.
bool file_openrecord(kq_tfilehandle* file, const char* name, int mode)
{
    // Any other mode gives a valid handle of kind KQ_FILE_KINDNONE, on which reads and writes
    // return 0.
    if (mode != 0 && mode != 1) return true;
    kq_tfilememory* memory = kq_filememory_findnewest(name);
    if (memory != nullptr) {
        file_openmemory(file, memory);
        return true;
    }
    // Once a pack holds the name, the search ends there: if the pack's own file is not open the
    // whole open fails, without trying the driver.
    if (mode == 1 && file_openmember(file, name)) return file->packhandle != -1;
    return file_opendriver(file, name, mode);
}

// Adds a record for the name and opens it with `open`; the record leaves again when that fails.
template <typename topen> void file_openwith(const char* name, int* handle, topen open)
{
    *handle = -1;
    if (name == nullptr || name[0] == 0) {
        kq_file_error = -1;
        return;
    }
    kq_tfilehandle* file = file_addrecord();
    kq_file_error = 0;
    int index = ptr_tfileglobal.nbhandle - 1;
    if (!open(file)) {
        // This removes whichever record is last, so `open` must leave no other record behind the
        // one it was given.
        file_removelast();
        kq_file_error = -1;
        return;
    }
    *handle = index;
}

// As file_openwith: the driver's answer when the open fails, else 0.
template <typename topen> int file_openanswered(const char* name, int* handle, topen open)
{
    int answer = 0;
    file_openwith(name, handle, [&open, &answer](kq_tfilehandle* file) {
        const bool opened = open(file);
        // The answer has to be taken inside the callback, because file_openwith removes the record
        // as soon as this returns false.
        if (!opened) answer = file->size;
        return opened;
    });
    return answer;
}

// Opens the driver's file alone: the driver's answer when the open fails, else 0.
int file_opendriveronly(const char* name, int mode, int* handle)
{
    return file_openanswered(name, handle, [name, mode](kq_tfilehandle* file) { return file_opendriver(file, name, mode); });
}

// Reads one value of n bytes and converts its byte order. The bytes are converted even after a
// short read, so callers must compare the returned count with n.
int file_readtyped(int handle, void* value, int n)
{
    int got = kq_file_read(handle, value, n);
    kq_sys_invertdata(value, n);
    return got;
}

int file_writetyped(int handle, const void* value, int n)
{
    // The conversion works on a copy so that the caller's value stays unchanged; the four bytes
    // limit n to 4.
    uint8_t bytes[4];
    std::memcpy(bytes, value, static_cast<size_t>(n));
    kq_sys_invertdata(bytes, n);
    return kq_file_write(handle, bytes, n);
}

} // namespace

void kq_file_setcachesize(int size)
{
    // Rounding down to a multiple of 4, such as 4099 to 4096, keeps the halves and quarters used
    // by the sliding window exact.
    ptr_tfileglobal.cachesize = size & ~3;
}

void kq_file_uninstall()
{
    // Going from the highest handle down lets each close shorten the array at once. The tables are
    // freed only after the handles and memory files are gone.
    for (int handle = ptr_tfileglobal.nbhandle - 1; handle >= 0; handle--) kq_file_close(handle);
    while (ptr_tfileglobal.nbmemory > 0) kq_filememory_uninstall(ptr_tfileglobal.memory[0].name);
    kq_array_freedebug(&ptr_tfileglobal.nbhandle, reinterpret_cast<void**>(&ptr_tfileglobal.handle), kq_filesource, __LINE__);
    kq_array_freedebug(&ptr_tfileglobal.nbmemory, reinterpret_cast<void**>(&ptr_tfileglobal.memory), kq_filesource, __LINE__);
    kq_array_freedebug(&ptr_tfileglobal.nbchunck, reinterpret_cast<void**>(&ptr_tfileglobal.chunck), kq_filesource, __LINE__);
    // This also clears the cache size, so kq_file_setcachesize has to be called again before later
    // opens can buffer.
    ptr_tfileglobal = {};
    kq_file_error = 0;
}

int kq_file_getcachesize()
{
    return ptr_tfileglobal.cachesize;
}

void kq_file_open(const char* name, int* handle, int mode)
{
    file_openwith(name, handle, [name, mode](kq_tfilehandle* file) { return file_openrecord(file, name, mode); });
}

int kq_file_openwritten(const char* name, int* handle)
{
    return file_openanswered(name, handle, [name](kq_tfilehandle* file) {
        return file_openmemoryordriver(file, name, KQ_DRIVER_FILEKEEP);
    });
}

void kq_file_opennew(const char* name, int* handle, bool* taken)
{
    *taken = file_opendriveronly(name, KQ_DRIVER_FILECREATE, handle) == KQ_DRIVER_FILETAKEN;
}

void kq_file_openappend(const char* name, int* handle)
{
    file_openwith(name, handle, [name](kq_tfilehandle* file) {
        if (!file_openmemoryordriver(file, name, KQ_DRIVER_FILEAPPEND)) return false;
        // Both ways of opening fill in size but leave position at 0, so it is moved to the end
        // here.
        file->position = file->size;
        return true;
    });
}

bool kq_file_isrefused(const char* name)
{
    int handle = -1;
    const bool refused = file_opendriveronly(name, 1, &handle) == KQ_DRIVER_FILEREFUSED;
    // After a failed open the handle is -1, which kq_file_close passes over without touching
    // kq_file_error.
    kq_file_close(handle);
    return refused;
}

int kq_file_read(int handle, void* buffer, int n)
{
    // A zero count returns before the reset, so kq_file_error keeps the previous operation's
    // outcome.
    if (n == 0) return 0;
    kq_file_error = 0;
    kq_tfilehandle* file = file_getusable(handle);
    if (file == nullptr) return 0;
    // At position 90 of a 100-byte file, a request for 50 becomes 10, and a negative one becomes
    // 0. Stopping at the file's end is not an error; only the returned count shows it.
    n = std::max(std::min(std::max(n, 0), file->size - file->position), 0);
    auto* bytes = static_cast<uint8_t*>(buffer);
    switch (file->kind) {
    case KQ_FILE_KINDDRIVER: return file_readdriver(file, bytes, n);
    case KQ_FILE_KINDMEMBER: return file_readmember(file, bytes, n);
    case KQ_FILE_KINDMEMORY: return file_readmemory(file, bytes, n);
    default: return 0;
    }
}

int kq_file_readcpu(int handle, void* buffer, int n)
{
    int got = kq_file_read(handle, buffer, n);
    // An odd count is left in the order it was read.
    if (n % 2 == 0) kq_sys_invertdata(buffer, n);
    return got;
}

int kq_file_write(int handle, const void* buffer, int n)
{
    if (n == 0) return 0;
    kq_file_error = 0;
    kq_tfilehandle* file = file_getusable(handle);
    if (file == nullptr || n < 0) return 0;
    int written = 0;
    switch (file->kind) {
    case KQ_FILE_KINDDRIVER:
        kq_driver_fileasyncstop();
        // Dropping the window puts the driver back at the cursor, so the bytes land at position
        // and not at the end of what was read ahead. It also keeps the window from serving bytes
        // that the write replaces.
        if (!file_dropwindow(file) || !file_roomfor(file, n)) return 0;
        written = std::max(kq_driver_filewrite(file->driverfile, buffer, n), 0);
        file->position += written;
        if (written != n) file_fail(file);
        break;
    // Pack members cannot be written. The call reports an error but leaves the handle's status
    // alone, so it can still be read.
    case KQ_FILE_KINDMEMBER: kq_file_error = -1; return 0;
    case KQ_FILE_KINDMEMORY: written = file_writememory(file, buffer, n); break;
    default: return 0;
    }
    // Overwriting inside the file leaves size as it is: ending at 40 in a 100-byte file keeps 100.
    // After a short write the bytes that did arrive are still counted.
    file->size = std::max(file->size, file->position);
    return written;
}

int kq_file_writecpu(int handle, void* buffer, int n)
{
    // The buffer is converted in place for the write and converted back afterwards, so it must be
    // writable and must not be used elsewhere meanwhile.
    kq_sys_invertdata(buffer, n);
    int written = kq_file_write(handle, buffer, n);
    kq_sys_invertdata(buffer, n);
    return written;
}

void kq_file_seek(int handle, int offset, int whence)
{
    kq_file_error = 0;
    kq_tfilehandle* file = file_getusable(handle);
    if (file == nullptr) return;
    switch (file->kind) {
    case KQ_FILE_KINDDRIVER: file_seekdriver(file, file_seektarget(file, file->size, offset, whence)); break;
    case KQ_FILE_KINDMEMBER:
        file->position = file_seektarget(file, file->size, offset, whence);
        if (file_seekmember(file) != 0) file_fail(file);
        break;
    case KQ_FILE_KINDMEMORY: {
        kq_tfilememory* memory = kq_filememory_find(file->index);
        // The present size is used because other handles may have changed it since this one was
        // opened; a memory file that is gone gives position 0.
        file->position = file_seektarget(file, memory != nullptr ? memory->size : 0, offset, whence);
        break;
    }
    default: break;
    }
}

// An unusable handle also gives 0, so only kq_file_error tells it from the start of a file.
int kq_file_getpos(int handle)
{
    kq_file_error = 0;
    kq_tfilehandle* file = file_getusable(handle);
    return file != nullptr ? file->position : 0;
}

// Makes the next read fetch from the driver again, at the same position. Success does not clear
// kq_file_error, so an earlier -1 stays visible; the buffer remains allocated.
void kq_file_resetcache(int handle)
{
    kq_tfilehandle* file = file_get(handle);
    if (file == nullptr || file->status != 0) {
        kq_file_error = -1;
        return;
    }
    if (file->kind != KQ_FILE_KINDDRIVER) return;
    kq_driver_fileasyncstop();
    file_dropwindow(file);
}

void kq_file_close(int handle)
{
    // A negative handle, as a failed open gives, is ignored and leaves kq_file_error as it was.
    if (handle < 0) return;
    kq_file_error = 0;
    kq_tfilehandle* file = file_get(handle);
    if (file == nullptr) return;
    // A failure earlier in the handle's life is reported once more here, before the record is
    // wiped.
    if (file->status != 0) kq_file_error = -1;
    if (file->kind == KQ_FILE_KINDDRIVER) {
        kq_driver_fileasyncstop();
        // A written file the driver cannot close (flush) is not stored.
        if (kq_driver_fileclose(file->driverfile) != 0) kq_file_error = -1;
        kq_mem_deallocdebug(file->cache, kq_filesource, __LINE__);
    }
    *file = {};
    file->kind = KQ_FILE_KINDCLOSED;
    // Its open chunks would otherwise be taken for chunks of the next file given this number.
    kq_filechunck_discard(handle);
    // Handles are indexes, so a closed record stays as a placeholder while a higher one is in use.
    // With 0, 1 and 2 open, closing 1 removes nothing; closing 2 then removes both 2 and 1.
    while (ptr_tfileglobal.nbhandle > 0 && ptr_tfileglobal.handle[ptr_tfileglobal.nbhandle - 1].kind == KQ_FILE_KINDCLOSED) {
        file_removelast();
    }
}

void kq_file_kill(const char* name)
{
    if (name == nullptr || name[0] == 0) return;
    kq_tfilememory* memory = kq_filememory_findnewest(name);
    if (memory != nullptr) {
        // The memory file is emptied and not removed, so open handles still find it by id and a
        // later open of the name still reaches it.
        kq_filememory_empty(memory);
        return;
    }
    kq_driver_fileasyncstop();
    kq_driver_filekill(name);
}

int kq_file_getsize(const char* name)
{
    const int size = kq_file_getsourcesize(name);
    return std::max(size, 0);
}

int kq_file_getsourcesize(const char* name)
{
    if (name == nullptr || name[0] == 0) return 0;
    kq_tfilememory* memory = kq_filememory_findoldest(name);
    if (memory != nullptr) return memory->size;
    int member = -1;
    kq_tfilevirtual* pack = kq_filevirtual_findfile(name, &member);
    if (pack != nullptr) return kq_filevirtual_getfilesize(pack, member);
    // Neither a memory file nor a member: the driver's file, opened once.
    int handle;
    const int answer = file_opendriveronly(name, 1, &handle);
    // The answer matters only when the open failed: a refusal gives -1, while a missing file gives
    // 0, the same as an empty one.
    if (handle < 0) return answer == KQ_DRIVER_FILEREFUSED ? -1 : 0;
    // The size is taken before the close, which wipes the record and may remove it.
    const int size = ptr_tfileglobal.handle[handle].size;
    kq_file_close(handle);
    return size;
}

int kq_file_readuint8(int handle, int* value)
{
    // Starting from 0 means a failed read stores 0 in *value and not an undefined byte.
    uint8_t byte = 0;
    int got = kq_file_read(handle, &byte, 1);
    *value = byte;
    return got;
}

int kq_file_writeint8(int handle, int value)
{
    // Only the low 8 bits are stored: 300 becomes 44, and -1 becomes 255, which kq_file_readuint8
    // gives back as 255.
    uint8_t byte = static_cast<uint8_t>(value);
    return kq_file_write(handle, &byte, 1);
}

int kq_file_readint16(int handle, int* value)
{
    // The signed type extends the sign: two bytes of FF read as -1 here and as 65535 in
    // kq_file_readuint16.
    int16_t word = 0;
    int got = file_readtyped(handle, &word, 2);
    *value = word;
    return got;
}

int kq_file_readuint16(int handle, int* value)
{
    uint16_t word = 0;
    int got = file_readtyped(handle, &word, 2);
    *value = word;
    return got;
}

int kq_file_writeint16(int handle, int value)
{
    // Signed and unsigned values share this writer, as -1 and 65535 have the same low 16 bits.
    uint16_t word = static_cast<uint16_t>(value);
    return file_writetyped(handle, &word, 2);
}

int kq_file_readint32(int handle, int* value)
{
    int32_t word = 0;
    int got = file_readtyped(handle, &word, 4);
    *value = word;
    return got;
}

int kq_file_readuint32(int handle, uint32_t* value)
{
    uint32_t word = 0;
    int got = file_readtyped(handle, &word, 4);
    *value = word;
    return got;
}

int kq_file_writeint32(int handle, int value)
{
    int32_t word = value;
    return file_writetyped(handle, &word, 4);
}

int kq_file_readint(int handle, int* value)
{
    // The bytes go straight into the caller's int, with no zeroed temporary between as in
    // kq_file_readint32.
    return file_readtyped(handle, value, 4);
}

int kq_file_writeint(int handle, int value)
{
    return file_writetyped(handle, &value, 4);
}

// The directory and volume calls from here on go straight to the driver, so they bypass the handle
// array and do not consult the tables of memory files and packs.
int kq_file_getfirstfile(char* name) { return kq_driver_getfirstfile(name); }
int kq_file_getnextfile(char* name) { return kq_driver_getnextfile(name); }
int kq_file_closegetfile() { return kq_driver_closegetfile(); }
int kq_file_getfirstdirectory(char* name) { return kq_driver_getfirstdirectory(name); }
int kq_file_getnextdirectory(char* name) { return kq_driver_getnextdirectory(name); }
int kq_file_closegetdirectory() { return kq_driver_closegetdirectory(); }
int kq_file_getfirstvolume(char* name) { return kq_driver_getfirstvolume(name); }
int kq_file_getnextvolume(char* name) { return kq_driver_getnextvolume(name); }
int kq_file_closegetvolume() { return kq_driver_closegetvolume(); }
int kq_file_getcurrentdirectory(char* name) { return kq_driver_getcurrentdirectory(name); }
int kq_file_setcurrentdirectory(const char* name) { return kq_driver_setcurrentdirectory(name); }
int kq_file_setrootdirectory() { return kq_driver_setrootdirectory(); }
int kq_file_setparentdirectory() { return kq_driver_setparentdirectory(); }
int kq_file_createdirectory(const char* name) { return kq_driver_createdirectory(name); }
int kq_file_deletedirectory(const char* name) { return kq_driver_deletedirectory(name); }
int kq_file_getcurrentvolume(char* name) { return kq_driver_getcurrentvolume(name); }
int kq_file_setcurrentvolume(const char* name) { return kq_driver_setcurrentvolume(name); }
