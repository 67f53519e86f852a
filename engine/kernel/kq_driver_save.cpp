// The save-data record: the caller's bytes packed and wrapped with a magic, a CRC-32 and their
// sizes, so that a damaged save is told apart from a missing one.
#include <cstring>

#include "driver/kq_lowdriver.h"
#include "engine/core/kq_dsp.h"
#include "engine/core/kq_mem.h"
#include "engine/files/kq_crunch.h"
#include "engine/kernel/kq_driver.h"
#include "engine/kernel/kq_driver_dispatch.h"

namespace {

constexpr int SAVE_HEADER = 20;
constexpr int SAVE_LASTMETHOD = 5;

struct tsaveheader {
    uint32_t crc;
    uint32_t unpackedsize;
    uint32_t method;
    int32_t packedsize;
};

// The CRC covers the three size and method words and the packed bytes.
uint32_t save_crc(const uint8_t* record, int packedsize)
{
    return static_cast<uint32_t>(kq_dsp_getcrc(record + 8, 12 + packedsize));
}

void save_free(void* record)
{
    if (record) kq_mem_deallocdebug(record, __FILE__, __LINE__);
}

int save_store(const char* name, const void* record, int length)
{
    return kq_driver_dispatch(kq_hook_driver_memorycardsavecb, kq_lowdriver_memorycardsave, name, record, length);
}

int save_fetch(const char* name, void** record, int* length)
{
    *record = nullptr;
    *length = 0;
    if (kq_tplugincallback* callback = kq_plugin_gethook(kq_hook_driver_memorycardloadcb)) {
        kq_plugin_callbacksetvoidparameter(0, const_cast<char*>(name));
        // The record cells start empty: a hook that hands nothing back must not leave an earlier
        // call's pointer there to be taken, and freed, as a record.
        kq_plugin_callbacksetvoidparameter(1, nullptr);
        kq_plugin_callbacksetintparameter(2, 0);
        int result = kq_plugin_callbackrunintfunction(callback);
        *record = kq_plugin_callbackgetvoidparameter(1);
        *length = kq_plugin_callbackgetintparameter(2);
        return result;
    }
    return kq_lowdriver_memorycardload(name, record, length);
}

// 1 for a sound record, -2 for a damaged one. A record whose magic is wrong is damaged too, not
// "no save": the caller would take it for a first start and write fresh data over the player's.
int save_check(const uint8_t* record, int length, tsaveheader& header)
{
    if (length <= SAVE_HEADER) return -2;
    if (std::memcmp(record, "SAVE", 4) != 0) return -2;
    header.crc = kq_le_get32(record + 4);
    header.unpackedsize = kq_le_get32(record + 8);
    header.method = kq_le_get32(record + 12);
    header.packedsize = static_cast<int32_t>(kq_le_get32(record + 16));
    if (header.method > SAVE_LASTMETHOD) return -2;
    if (header.packedsize <= 0 || header.packedsize > length - SAVE_HEADER) return -2;
    if (save_crc(record, header.packedsize) != header.crc) return -2;
    if (header.unpackedsize > KQ_DRIVER_SAVEMAXSIZE) return -2;
    return 1;
}

} // namespace

int kq_driver_memorycardsave(const char* name, const void* data, int size, int method)
{
    // A record the load would refuse is never written: no bytes at all (a packed size of 0), or more
    // than a save may hold. The storage is not touched and the save fails.
    if (!data || size < 1 || static_cast<uint32_t>(size) > KQ_DRIVER_SAVEMAXSIZE) return -1;
    method = method < 0 ? 0 : method > SAVE_LASTMETHOD ? SAVE_LASTMETHOD : method;
    auto capacity = static_cast<uint32_t>(kq_crunch_getsize(size) + SAVE_HEADER);
    auto* record = static_cast<uint8_t*>(kq_mem_allocdebug(capacity, __FILE__, __LINE__));
    int packedsize = size;
    kq_crunch_pack(data, nullptr, record + SAVE_HEADER, 0, &packedsize, method);
    std::memcpy(record, "SAVE", 4);
    kq_le_set32(record + 8, static_cast<uint32_t>(size));
    kq_le_set32(record + 12, static_cast<uint32_t>(method));
    kq_le_set32(record + 16, static_cast<uint32_t>(packedsize));
    kq_le_set32(record + 4, save_crc(record, packedsize));
    int result = save_store(name, record, SAVE_HEADER + packedsize);
    save_free(record);
    return result;
}

int kq_driver_memorycardload(const char* name, void** data, int* size)
{
    *data = nullptr;
    *size = 0;
    void* stored = nullptr;
    int length = 0;
    int result = save_fetch(name, &stored, &length);
    if (result == -1) {
        save_free(stored);
        return -1;
    }
    if (result == 0 || !stored || length == 0) {
        save_free(stored);
        return 0;
    }
    tsaveheader header{};
    int check = save_check(static_cast<const uint8_t*>(stored), length, header);
    if (check != 1) {
        save_free(stored);
        return check;
    }
    // The decoder stops at the record's end: packed bytes that do not make the stated size are damage.
    void* unpacked = kq_mem_allocdebug(header.unpackedsize ? header.unpackedsize : 1, __FILE__, __LINE__);
    void* source = static_cast<uint8_t*>(stored) + SAVE_HEADER;
    void* destination = unpacked;
    int unpack = kq_crunch_unpack(&source, header.packedsize, &destination, static_cast<int>(header.unpackedsize),
                                  static_cast<int>(header.method));
    save_free(stored);
    if (unpack != 0) {
        save_free(unpacked);
        return -2;
    }
    *data = unpacked;
    *size = static_cast<int>(header.unpackedsize);
    return 1;
}
