/*
 * Stores one named block of memory as a packed file and restores it. Loading checks the magic,
 * then bounds the header's sizes by the real file length before allocating, and finally unpacks
 * into a block handed to the caller. Saving packs in memory first, because the header written
 * ahead of the data needs the packed size. Both directions handle the header field by field, so
 * their orders must stay the same.
 */
#include "engine/files/kq_packfile.h"

#include <cstring>

#include "engine/core/kq_mem.h"
#include "engine/core/kq_types.h"
#include "engine/files/kq_chunckform.h"
#include "engine/files/kq_crunch.h"
#include "engine/files/kq_file.h"

namespace {

constexpr char kq_packfilesource[] = "kq_packfile";
// The first letter sits in the lowest byte: the value is 0x464B4150, which reads "PAKF" in
// little-endian order.
constexpr int KQ_PACKFILE_MAGIC = 'P' | 'A' << 8 | 'K' << 16 | 'F' << 24;
constexpr int KQ_PACKFILE_MAXMETHOD = 5;

// Members stand in file order: five 4-byte ints and the 16-byte name make the 36 bytes of
// KQ_PACKFILE_HEADERSIZE.
struct kq_tpackfileheader {
    int magic;
    int total;
    char name[KQ_PACKFILE_NAMESIZE];
    int method;
    int packedsize;
    int size;
};

// Reads the header after the magic; false when a field is missing or does not fit the file.
bool packfile_readheader(int handle, int filesize, kq_tpackfileheader* header)
{
    // The chain stops at the first short read; later fields then keep the zeros the caller put
    // there.
    bool complete = kq_file_readint(handle, &header->total) == 4 &&
                    kq_file_read(handle, header->name, KQ_PACKFILE_NAMESIZE) == KQ_PACKFILE_NAMESIZE &&
                    kq_file_readint(handle, &header->method) == 4 && kq_file_readint(handle, &header->packedsize) == 4 &&
                    kq_file_readint(handle, &header->size) == 4;
    // A stored name may fill all 16 bytes, so the last one is forced to NUL.
    header->name[KQ_PACKFILE_NAMESIZE - 1] = 0;
    if (!complete || header->method < 0 || header->method > KQ_PACKFILE_MAXMETHOD) return false;
    if (header->packedsize < 0 || header->size < 0) return false;
    // Subtracting avoids the overflow that adding 36 to a huge packed size could cause. A 100-byte
    // file can hold at most 64 packed bytes.
    if (header->packedsize > filesize - KQ_PACKFILE_HEADERSIZE) return false;
    // The unpacked size is allocated before unpacking: no more than the packed bytes can give.
    return header->size <= kq_crunch_getunpackedbound(header->packedsize, header->method) || header->size == 0;
}

// Unpacks into a new block of the unpacked size; null when the data is damaged.
void* packfile_readdata(int handle, const kq_tpackfileheader* header)
{
    auto* packed = static_cast<uint8_t*>(kq_mem_allocdebug(static_cast<uint32_t>(header->packedsize), kq_packfilesource, __LINE__));
    auto* result = static_cast<uint8_t*>(kq_mem_allocdebug(static_cast<uint32_t>(header->size), kq_packfilesource, __LINE__));
    bool ok = kq_file_read(handle, packed, header->packedsize) == header->packedsize;
    if (ok && header->size > 0) {
        // The unpacker takes the addresses of its pointers, so it gets copies; packed and result
        // must keep the block starts for freeing and returning.
        void* source = packed;
        void* destination = result;
        ok = kq_crunch_unpack(&source, header->packedsize, &destination, header->size, header->method) == 0;
    }
    kq_mem_deallocdebug(packed, kq_packfilesource, __LINE__);
    if (ok) return result;
    kq_mem_deallocdebug(result, kq_packfilesource, __LINE__);
    return nullptr;
}

} // namespace

void kq_packfile_load(const char* filename, char* name, void** buffer, int* size)
{
    *buffer = nullptr;
    *size = 0;
    int handle;
    kq_file_open(filename, &handle, 1);
    if (kq_file_error != 0) return;
    int filesize = ptr_tfileglobal.handle[handle].size;
    kq_tpackfileheader header = {};
    bool valid = kq_file_readint(handle, &header.magic) == 4 && header.magic == KQ_PACKFILE_MAGIC &&
                 packfile_readheader(handle, filesize, &header);
    void* data = valid ? packfile_readdata(handle, &header) : nullptr;
    kq_file_close(handle);
    // With a valid header of size 0, a null block counts as an empty file, not a failure. On
    // failure the caller's name is left untouched.
    if (data == nullptr && !(valid && header.size == 0)) return;
    if (name != nullptr) std::memcpy(name, header.name, KQ_PACKFILE_NAMESIZE);
    *buffer = data;
    *size = header.size;
}

void kq_packfile_save(const char* filename, const char* name, const void* data, int method, int size)
{
    // Another method would store bytes of no defined content: nothing is written then.
    if (method < 0 || method > KQ_PACKFILE_MAXMETHOD || size < 0) return;
    // The packed size starts as the plain size, which is already right for method 0; the packer
    // receives its address to set it otherwise. For 1000 bytes copied by method 0, the total
    // becomes 1036.
    kq_tpackfileheader header = {KQ_PACKFILE_MAGIC, 0, {}, method, size, size};
    // At most 15 bytes are copied into the zeroed field, so a longer name is cut and stays
    // terminated.
    std::memcpy(header.name, name, strnlen(name, KQ_PACKFILE_NAMESIZE - 1));
    auto* work = static_cast<uint8_t*>(kq_mem_allocdebug(static_cast<uint32_t>(kq_crunch_getsize(size)), kq_packfilesource, __LINE__));
    if (method == 0 && size > 0) std::memcpy(work, data, static_cast<size_t>(size));
    else kq_crunch_pack(data, nullptr, work, 0, &header.packedsize, method);
    header.total = header.packedsize + KQ_PACKFILE_HEADERSIZE;
    int handle;
    kq_file_saveopen(filename, &handle);
    if (handle >= 0) {
        kq_file_writeint(handle, header.magic);
        kq_file_writeint(handle, header.total);
        kq_file_write(handle, header.name, KQ_PACKFILE_NAMESIZE);
        kq_file_writeint(handle, header.method);
        kq_file_writeint(handle, header.packedsize);
        kq_file_writeint(handle, header.size);
        kq_file_write(handle, work, header.packedsize);
    }
    kq_mem_deallocdebug(work, kq_packfilesource, __LINE__);
    // The test order matters: saveclose runs only on a handle that was opened. A failed open and a
    // failed close are both reported, as the function returns nothing.
    if (handle < 0 || kq_file_saveclose(handle, filename, true) != 0) kq_chunckform_reportunsaved("kq_packfile_save", filename);
}
