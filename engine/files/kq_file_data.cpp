// Data blocks and packed strings at a handle's position: the layouts the chunk layer stores,
// without its bookkeeping.
#include <algorithm>
#include <cstring>

#include "engine/core/kq_mem.h"
#include "engine/files/kq_crunch.h"
#include "engine/files/kq_file.h"

namespace {

constexpr char kq_filedatasource[] = "kq_file";
constexpr int KQ_FILE_TEXTSIZE = 512;
constexpr int KQ_FILE_STRINGMETHOD = 3;

// Bytes from the handle's position to its end; 0 for a handle that cannot be read.
int filedata_remaining(int handle)
{
    if (handle < 0 || handle >= ptr_tfileglobal.nbhandle) return 0;
    const kq_tfilehandle& file = ptr_tfileglobal.handle[handle];
    return file.size > file.position ? file.size - file.position : 0;
}

// A block that is not all there, or does not unpack to its size, is damage of the file.
int filedata_result(int handle, int result, int packedsize, int size)
{
    if (result != 0) kq_file_setdamaged(handle, "a block of %d bytes does not give its %d", packedsize, size);
    return result;
}

} // namespace

int kq_file_readdata(int handle, int packedsize, int size, void* buffer, int method)
{
    if (size <= 0) return 0;
    auto* out = static_cast<uint8_t*>(buffer);
    if (method == 0) {
        int wanted = std::min(std::max(packedsize, 0), size);
        int got = kq_file_read(handle, out, wanted);
        std::memset(out + got, 0, static_cast<size_t>(size - got));
        return filedata_result(handle, got == wanted ? 0 : -1, packedsize, size);
    }
    int result = -1;
    // A packed size read from a file is checked against the bytes there before it is allocated.
    if (packedsize > 0 && packedsize <= filedata_remaining(handle)) {
        void* packed = kq_mem_allocdebug(static_cast<uint32_t>(packedsize), kq_filedatasource, __LINE__);
        void* source = packed;
        void* destination = out;
        if (kq_file_read(handle, packed, packedsize) == packedsize) {
            result = kq_crunch_unpack(&source, packedsize, &destination, size, method);
        }
        kq_mem_deallocdebug(packed, kq_filedatasource, __LINE__);
    }
    if (result != 0) std::memset(out, 0, static_cast<size_t>(size));
    return filedata_result(handle, result, packedsize, size);
}

int kq_file_writedata(int handle, int size, const void* buffer, int method)
{
    if (size <= 0) return 0;
    if (method == 0) return kq_file_write(handle, buffer, size);
    void* packed = kq_mem_allocdebug(static_cast<uint32_t>(kq_crunch_getsize(size)), kq_filedatasource, __LINE__);
    int packedsize = size;
    kq_crunch_pack(buffer, nullptr, packed, 0, &packedsize, method);
    int written = kq_file_write(handle, packed, packedsize);
    kq_mem_deallocdebug(packed, kq_filedatasource, __LINE__);
    return written;
}

int kq_file_readpackedstring(int handle, char* buffer, int size)
{
    if (size < 1) return 0;
    buffer[0] = 0;
    int stored = 0;
    int packedsize = 0;
    // One read after the other: as the operands of one sum they would come in the compiler's order.
    int got = kq_file_readuint16(handle, &stored);
    got += kq_file_readuint16(handle, &packedsize);
    if (stored < 1 || stored > size) {
        // Longer than the text buffer: refused, and passed over.
        kq_file_seek(handle, packedsize, 1);
        return got + packedsize;
    }
    if (kq_file_readdata(handle, packedsize, stored, buffer, KQ_FILE_STRINGMETHOD) == 0) buffer[stored - 1] = 0;
    else buffer[0] = 0;
    return got + packedsize;
}

int kq_file_writepackedstring(int handle, const char* text)
{
    int size = static_cast<int>(strnlen(text, KQ_FILE_TEXTSIZE - 1)) + 1;
    char field[KQ_FILE_TEXTSIZE] = {};
    std::memcpy(field, text, static_cast<size_t>(size - 1));
    void* packed = kq_mem_allocdebug(static_cast<uint32_t>(kq_crunch_getsize(size)), kq_filedatasource, __LINE__);
    int packedsize = size;
    kq_crunch_pack(field, nullptr, packed, 0, &packedsize, KQ_FILE_STRINGMETHOD);
    int written = kq_file_writeint16(handle, size) + kq_file_writeint16(handle, packedsize);
    written += kq_file_write(handle, packed, packedsize);
    kq_mem_deallocdebug(packed, kq_filedatasource, __LINE__);
    return written;
}
