/*
 * Reads and writes nested tagged chunks through file handles by keeping one array of open entries
 * in ptr_tfileglobal, where a handle's newest entry is its innermost chunk. Opening pushes an
 * entry and closing removes the handle's innermost one, so opens and closes must pair up per
 * handle, while entries of different handles may be interleaved. The read and write calls first
 * look for an open entry of their own direction and give 0 without one. While writing, byte counts
 * build up in the open entries, and the close goes back to store the final size in the header.
 */
#include "engine/files/kq_filechunck.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/core/kq_array.h"
#include "engine/core/kq_str.h"
#include "engine/core/kq_sys.h"
#include "engine/files/kq_chunckform.h"
#include "engine/files/kq_file.h"

namespace {

constexpr char kq_filechuncksource[] = "kq_filechunck";
constexpr int KQ_FILECHUNCK_ANY = KQ_FILECHUNCK_READ | KQ_FILECHUNCK_WRITE;

// The handle's innermost entry carrying one of the flags, or -1.
int chunck_find(int handle, int flags)
{
    // The newest-first scan passes over the entries of other handles: with entries of handles 3,
    // 5, 3 in the array, a search for 5 gives index 1.
    for (int i = ptr_tfileglobal.nbchunck - 1; i >= 0; i--) {
        const kq_tfilechunck& entry = ptr_tfileglobal.chunck[i];
        if (entry.handle == handle && (entry.flags & flags) != 0) return i;
    }
    return -1;
}

bool chunck_reading(int handle)
{
    return chunck_find(handle, KQ_FILECHUNCK_READ) >= 0;
}

bool chunck_writing(int handle)
{
    return chunck_find(handle, KQ_FILECHUNCK_WRITE) >= 0;
}

// The insert gets the address of the array pointer and can move the array, so a pointer to an
// entry must not be kept across a push.
void chunck_push(const kq_tfilechunck& entry)
{
    auto* cell = static_cast<kq_tfilechunck*>(kq_array_insertcelldebug(
        &ptr_tfileglobal.nbchunck, reinterpret_cast<void**>(&ptr_tfileglobal.chunck), sizeof(kq_tfilechunck),
        ptr_tfileglobal.nbchunck, kq_filechuncksource, __LINE__));
    *cell = entry;
}

// Takes any index, because the chunk being closed is not the array's last entry when another
// handle has opened one after it.
void chunck_remove(int index)
{
    kq_array_deletecelldebug(&ptr_tfileglobal.nbchunck, reinterpret_cast<void**>(&ptr_tfileglobal.chunck),
                             sizeof(kq_tfilechunck), index, kq_filechuncksource, __LINE__);
}

// Reads n bytes; what the file could not give is zeroed.
int chunck_readraw(int handle, void* buffer, int n)
{
    // Returns before the conversion to size_t below, where a negative count would become a huge
    // length.
    if (n <= 0) return 0;
    int got = kq_file_read(handle, buffer, n);
    std::memset(static_cast<uint8_t*>(buffer) + got, 0, static_cast<size_t>(n - got));
    return got;
}

int chunck_readcpu(int handle, void* buffer, int n)
{
    int got = chunck_readraw(handle, buffer, n);
    // Runs after the zero fill and over the whole n bytes; both callers pass 4, so a value cut
    // short by the file's end is inverted together with its zeroed bytes.
    if (n % 2 == 0) kq_sys_invertdata(buffer, n);
    return got;
}

// Counts what the file layer reports as written rather than n, which keeps the chunk sizes in step
// with the file after a short write.
int chunck_writecounted(int handle, const void* buffer, int n)
{
    int written = kq_file_write(handle, buffer, n);
    kq_filechunck_update(handle, written);
    return written;
}

// Reads the header at the handle's position. A header cut short by the limit or by the file's end,
// or a size smaller than the header itself, is damage: nothing there is a chunk.
bool chunck_readheader(int handle, int limit, char* tag, int* size)
{
    int at = kq_file_getpos(handle);
    // The sum is made in 64 bits: near the top of the int range, position plus 8 would overflow.
    if (int64_t{at} + KQ_FILECHUNCK_HEADERSIZE > limit) return false;
    if (kq_file_read(handle, tag, 4) != 4 || kq_file_readint(handle, size) != 4) return false;
    return *size >= KQ_FILECHUNCK_HEADERSIZE;
}

int chunck_filesize(int handle)
{
    // A handle outside the table counts as an empty file, so chunck_clampedend gives it an end of
    // 0 at most.
    return handle >= 0 && handle < ptr_tfileglobal.nbhandle ? ptr_tfileglobal.handle[handle].size : 0;
}

// A chunk ends where its size says, but never past its parent (or the caller's end at top level)
// nor past the file: a stored size can claim more than the bytes really there.
int chunck_clampedend(int handle, int at, int size, int limit)
{
    // With at 100, size 2147483647, limit 500 and a file of 400 bytes, the 64-bit sum does not
    // overflow, the limit cuts it to 500 and the file to 400.
    int64_t end = std::min<int64_t>(int64_t{at} + size, limit);
    return static_cast<int>(std::min<int64_t>(end, chunck_filesize(handle)));
}

// A chunk whose stated size runs past its parent (the caller's end at top level) or past the file
// claims bytes that are not there: the file is damaged.
void chunck_checkend(int handle, int at, const char* tag, int size, int limit)
{
    char shown[5] = {};
    // Tag bytes come straight from the file, so those outside printable ASCII are shown as '?';
    // the fifth byte stays 0 and ends the text.
    for (int i = 0; i < 4; ++i) shown[i] = tag[i] >= ' ' && tag[i] <= '~' ? tag[i] : '?';
    kq_chunckform_present(handle, shown, size, std::min(limit, chunck_filesize(handle)) - at);
}

// Bounds of the search: inside the innermost open chunk, or from start to end at top level.
bool chunck_searchbounds(int handle, int end, int start, int* from, int* limit)
{
    int enclosing = chunck_find(handle, KQ_FILECHUNCK_ANY);
    if (enclosing < 0) {
        *from = start;
        *limit = end;
        return true;
    }
    // An entry open for writing keeps its end at 0, so for a start of zero or more both bounds
    // become 0 and openread finds nothing in it.
    const kq_tfilechunck& parent = ptr_tfileglobal.chunck[enclosing];
    // A start past the parent's end finds nothing there.
    *from = static_cast<int>(std::min<int64_t>(int64_t{parent.start} + KQ_FILECHUNCK_HEADERSIZE + start, parent.end));
    *limit = parent.end;
    // An end short of the parent's end makes the whole search fail; it does not narrow it.
    return end >= parent.end;
}

} // namespace

// Walks from header to header until the tag matches, ignoring case, then pushes an entry and
// leaves the handle just behind the header, at the payload. Inside an open chunk, start counts
// from the parent's payload; at top level it is a file position. On failure the handle is not put
// back where it was.
int kq_filechunck_openread(int handle, int end, const char* tag, int start)
{
    int from;
    int limit;
    if (!chunck_searchbounds(handle, end, start, &from, &limit) || from >= limit) return -1;
    // Inside a chunk every sibling is a chunk; at top level a search may pass over bytes of another
    // kind (a pack after a program), so only the chunk found there is held to its size.
    const bool inside = chunck_find(handle, KQ_FILECHUNCK_ANY) >= 0;
    kq_file_seek(handle, from, 0);
    for (;;) {
        int at = kq_file_getpos(handle);
        char found[5] = {};
        int size = 0;
        if (!chunck_readheader(handle, limit, found, &size)) return -1;
        const bool match = kq_str_cmpcase(found, tag) == 0;
        if (match || inside) chunck_checkend(handle, at, found, size, limit);
        if (match) {
            chunck_push({KQ_FILECHUNCK_READ, at, chunck_clampedend(handle, at, size, limit), 0, handle});
            return at;
        }
        // The header is already read, so this skips the payload. Since a size is at least 8, the
        // step is never backwards, and each pass moves on by at least the header's 8 bytes.
        kq_file_seek(handle, size - KQ_FILECHUNCK_HEADERSIZE, 1);
        if (int64_t{kq_file_getpos(handle)} + KQ_FILECHUNCK_HEADERSIZE >= limit) return -1;
    }
}

void kq_filechunck_openwrite(int handle, const char* tag)
{
    // Pushed before the counting loop below, so that the new chunk's header is counted into the
    // chunk itself as well as into its parents.
    chunck_push({KQ_FILECHUNCK_WRITE, kq_file_getpos(handle), 0, 0, handle});
    char header[KQ_FILECHUNCK_HEADERSIZE] = {};
    // A tag shorter than four characters is padded with zeros, a longer one is cut.
    std::memcpy(header, tag, strnlen(tag, 4));
    // The size field holds a copy of the tag until kq_filechunck_close writes the real size over
    // it.
    std::memcpy(header + 4, header, 4);
    kq_file_write(handle, header, KQ_FILECHUNCK_HEADERSIZE);
    for (int i = 0; i < ptr_tfileglobal.nbchunck; i++) {
        if (ptr_tfileglobal.chunck[i].handle == handle) ptr_tfileglobal.chunck[i].written += KQ_FILECHUNCK_HEADERSIZE;
    }
}

// For a written chunk, returns its full size; for a read one, the offset to pass as start to the
// next openread in order to go on behind it. The entry is copied first because its cell goes away
// with the removal.
int kq_filechunck_close(int handle)
{
    int index = chunck_find(handle, KQ_FILECHUNCK_ANY);
    if (index < 0) return 0;
    kq_tfilechunck entry = ptr_tfileglobal.chunck[index];
    chunck_remove(index);
    if (entry.flags & KQ_FILECHUNCK_WRITE) {
        int position = kq_file_getpos(handle);
        // The size field lies 4 bytes behind the tag. The position is restored afterwards, so that
        // the next write continues behind the chunk and not inside its header.
        kq_file_seek(handle, entry.start + 4, 0);
        kq_file_writeint(handle, entry.written);
        kq_file_seek(handle, position, 0);
        return entry.written;
    }
    int enclosing = chunck_find(handle, KQ_FILECHUNCK_ANY);
    // With a parent at 100 and a child ending at 140 this gives 140 - 100 - 8 = 32, which openread
    // turns back into 100 + 8 + 32 = 140. At top level the -8 cancels out and the result is the
    // absolute end.
    int payload = enclosing >= 0 ? ptr_tfileglobal.chunck[enclosing].start : -KQ_FILECHUNCK_HEADERSIZE;
    return std::max(entry.end - payload - KQ_FILECHUNCK_HEADERSIZE, 0);
}

// The offset goes to the file layer as it is: it is neither relative to the chunk nor held inside
// it.
void kq_filechunck_seek(int handle, int offset, int whence)
{
    if (chunck_reading(handle)) kq_file_seek(handle, offset, whence);
}

// The count is not cut at the chunk's end; callers bound n with kq_filechunck_getremaining.
int kq_filechunck_read(int handle, void* buffer, int n)
{
    return chunck_reading(handle) ? chunck_readraw(handle, buffer, n) : 0;
}

int kq_filechunck_readdata(int handle, int packedsize, int size, void* buffer, int method)
{
    return chunck_reading(handle) ? kq_file_readdata(handle, packedsize, size, buffer, method) : 0;
}

int kq_filechunck_readint(int handle, int* value)
{
    *value = 0;
    return chunck_reading(handle) ? chunck_readcpu(handle, value, 4) : 0;
}

int kq_filechunck_readfloat(int handle, float* value)
{
    *value = 0.0f;
    return chunck_reading(handle) ? chunck_readcpu(handle, value, 4) : 0;
}

int kq_filechunck_readstring(int handle, char* buffer, int size)
{
    // With size 16, 16 bytes are copied and the last is set to 0, while the handle still moves on
    // by the whole 512-byte field. A buffer larger than 512 is left untouched beyond the field.
    if (size < 1 || !chunck_reading(handle)) return 0;
    char field[KQ_FILECHUNCK_STRINGSIZE];
    int got = chunck_readraw(handle, field, KQ_FILECHUNCK_STRINGSIZE);
    const int kept = std::min(size, KQ_FILECHUNCK_STRINGSIZE);
    std::memcpy(buffer, field, static_cast<size_t>(kept));
    buffer[kept - 1] = 0;
    return got;
}

int kq_filechunck_readpackedstring(int handle, char* buffer, int size)
{
    if (size < 1) return 0;
    buffer[0] = 0;
    return chunck_reading(handle) ? kq_file_readpackedstring(handle, buffer, size) : 0;
}

int kq_filechunck_write(int handle, const void* buffer, int n)
{
    return chunck_writing(handle) ? chunck_writecounted(handle, buffer, n) : 0;
}

int kq_filechunck_writedata(int handle, int n, const void* buffer, int method)
{
    if (!chunck_writing(handle)) return 0;
    int written = kq_file_writedata(handle, n, buffer, method);
    kq_filechunck_update(handle, written);
    return written;
}

int kq_filechunck_writeint(int handle, int value)
{
    if (!chunck_writing(handle)) return 0;
    int written = kq_file_writecpu(handle, &value, 4);
    kq_filechunck_update(handle, written);
    return written;
}

int kq_filechunck_writefloat(int handle, float value)
{
    if (!chunck_writing(handle)) return 0;
    int written = kq_file_writecpu(handle, &value, 4);
    kq_filechunck_update(handle, written);
    return written;
}

// Keeps the low eight bits: 300 is stored as 44. The counting is done by kq_filechunck_write.
int kq_filechunck_writeint8(int handle, int value)
{
    uint8_t byte = static_cast<uint8_t>(value);
    return kq_filechunck_write(handle, &byte, 1);
}

int kq_filechunck_writepackedstring(int handle, const char* text)
{
    if (!chunck_writing(handle)) return 0;
    int written = kq_file_writepackedstring(handle, text);
    kq_filechunck_update(handle, written);
    return written;
}

// Adds to every chunk the handle has open for writing, since a parent's size includes its
// children. With "FVRT" open and "VERS" opened inside it they stand at 16 and 8; a 4-byte int
// makes them 20 and 12.
void kq_filechunck_update(int handle, int n)
{
    for (int i = 0; i < ptr_tfileglobal.nbchunck; i++) {
        kq_tfilechunck& entry = ptr_tfileglobal.chunck[i];
        if (entry.handle == handle && (entry.flags & KQ_FILECHUNCK_WRITE)) entry.written += n;
    }
}

// The pointer leads into the shared array and holds only until the next open or close on any
// handle.
kq_tfilechunck* kq_filechunck_getinnermost(int handle, int flags)
{
    int index = chunck_find(handle, flags);
    return index >= 0 ? &ptr_tfileglobal.chunck[index] : nullptr;
}

kq_tfilechunck* kq_filechunck_getoutermost(int handle)
{
    for (int i = 0; i < ptr_tfileglobal.nbchunck; i++) {
        if (ptr_tfileglobal.chunck[i].handle == handle) return &ptr_tfileglobal.chunck[i];
    }
    return nullptr;
}

int kq_filechunck_getremaining(int handle)
{
    const kq_tfilechunck* entry = kq_filechunck_getinnermost(handle, KQ_FILECHUNCK_READ);
    if (entry == nullptr) return 0;
    int position = kq_file_getpos(handle);
    return entry->end > position ? entry->end - position : 0;
}

void kq_filechunck_discard(int handle)
{
    // Going downwards, a removal leaves the lower indices still to be visited in place.
    for (int i = ptr_tfileglobal.nbchunck - 1; i >= 0; i--) {
        if (ptr_tfileglobal.chunck[i].handle == handle) chunck_remove(i);
    }
}
