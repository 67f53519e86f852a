// Whole-file operations by name: copy, append, copy of a range, backup. Every open, read and
// write is checked: a failure closes what was opened and returns -1.
#include <algorithm>

#include "engine/core/kq_mem.h"
#include "engine/core/kq_str.h"
#include "engine/files/kq_file.h"

namespace {

constexpr char kq_filewholesource[] = "kq_file";
constexpr int KQ_FILE_BLOCK = 65536;

// Copies length bytes from source (at its position) to destination (at its position).
int filewhole_transfer(int source, int destination, int length)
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

// Opens both files; the source at start, the destination at its end when appending.
int filewhole_copyrange(const char* source, const char* destination, int start, int length, bool append)
{
    int to;
    kq_file_open(destination, &to, 0);
    if (kq_file_error != 0) return -1;
    int from;
    kq_file_open(source, &from, 1);
    if (kq_file_error != 0) {
        kq_file_close(to);
        return -1;
    }
    if (append) kq_file_seek(to, 0, 2);
    kq_file_seek(from, start, 0);
    int result = kq_file_error == 0 ? filewhole_transfer(from, to, length) : -1;
    kq_file_close(from);
    kq_file_close(to);
    return result;
}

} // namespace

int kq_file_copy(const char* source, const char* destination)
{
    if (source == nullptr || source[0] == 0) return 0;
    int size = kq_file_getsize(source);
    if (size <= 0) return 0;
    kq_file_kill(destination);
    return filewhole_copyrange(source, destination, 0, size, false);
}

int kq_file_append(const char* source, const char* destination)
{
    if (source == nullptr || source[0] == 0) return 0;
    int size = kq_file_getsize(source);
    if (size <= 0) return 0;
    return filewhole_copyrange(source, destination, 0, size, true);
}

int kq_file_middle(const char* source, const char* destination, int start, int length)
{
    int size = kq_file_getsize(source);
    if (size <= 0 || start < 0 || length < 0 || start > size - length) return 0;
    kq_file_kill(destination);
    return filewhole_copyrange(source, destination, start, length, false);
}

int kq_file_backup(const char* name)
{
    if (kq_file_getsize(name) == 0) return 0;
    char backup[512];
    kq_str_copy(backup, name);
    kq_str_append(backup, ".bak");
    return kq_file_copy(name, backup);
}
