// Shared steps of the fuzz targets that damage files written by the engine's own writers: the engine
// they need, the bytes of a memory file, and the input taken as it comes or as damage done to one of
// the seeds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "driver/kq_lowdriver.h"
#include "engine/core/kq_console.h"
#include "engine/core/kq_lowmem.h"
#include "engine/files/kq_file.h"
#include "engine/kernel/kq_plugin.h"
#include "engine/toolkit/kq_toolkit.h"

// The low driver, the callback registry, the console and a 64 MiB engine heap, with the file
// cache the engine's install sets; the toolkit registered, so that loaded programs get their bindings.
inline void kq_fuzz_startengine()
{
    kq_toolkit_register();
    kq_lowdriver_install();
    kq_plugin_install();
    kq_console_install();
    kq_lowmem_init(64 * 1024 * 1024);
    kq_file_setcachesize(8192);
}

// The corpus folder libFuzzer was given: its first argument that is not an option, or null.
inline const char* kq_fuzz_corpusdir(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (argv[i][0] != '-') return argv[i];
    return nullptr;
}

// Runs read(handle) on the input, handed whole as the memory file of that name, open for reading.
template <typename Read>
void kq_fuzz_readmemoryfile(const char* name, const uint8_t* data, size_t size, Read read)
{
    kq_filememory_directinstall(name, data, static_cast<int>(size));
    int handle = -1;
    kq_file_open(name, &handle, 1);
    if (handle >= 0) read(handle);
    kq_file_close(handle);
    kq_filememory_uninstall(name);
}

// What a chunk reader makes of the input, handed to it whole as the memory file of that name.
template <typename T>
T* kq_fuzz_loadchunck(const char* name, const uint8_t* data, size_t size, T* (*loadchunck)(int, int, int))
{
    T* object = nullptr;
    kq_fuzz_readmemoryfile(name, data, size, [&](int handle) { object = loadchunck(handle, static_cast<int>(size), 0); });
    return object;
}

inline std::vector<uint8_t> kq_fuzz_memorybytes(const char* name)
{
    void* data = nullptr;
    int size = 0;
    kq_filememory_getbuffer(name, &data, &size);
    const auto* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + size);
}

// What save(name) writes into a new memory file of that name, which is gone afterwards.
template <typename Save>
std::vector<uint8_t> kq_fuzz_saved(const char* name, Save save)
{
    kq_filememory_directcreate(name);
    save(name);
    std::vector<uint8_t> bytes = kq_fuzz_memorybytes(name);
    kq_filememory_uninstall(name);
    return bytes;
}

// The bytes as the seed file of that name in the corpus folder.
inline void kq_fuzz_writeseed(const std::filesystem::path& folder, const std::string& name, const std::vector<uint8_t>& bytes)
{
    std::ofstream(folder / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// After the first byte: the input itself (even first byte), or a seed with the input's damage
// (odd): each three bytes are a little-endian 16-bit position and the byte to put there, and a
// first byte above 127 also cuts the seed at the last position.
inline std::vector<uint8_t> kq_fuzz_damaged(const std::vector<std::vector<uint8_t>>& seeds, const uint8_t* data,
                                            size_t size)
{
    if ((data[0] & 1) == 0) return std::vector<uint8_t>(data + 1, data + size);
    std::vector<uint8_t> damaged = seeds[data[0] / 2 % seeds.size()];
    size_t cut = damaged.size();
    for (size_t at = 1; at + 3 <= size; at += 3) {
        cut = (data[at] | data[at + 1] << 8) % damaged.size();
        damaged[cut] = data[at + 2];
    }
    if (data[0] > 127) damaged.resize(cut);
    return damaged;
}
