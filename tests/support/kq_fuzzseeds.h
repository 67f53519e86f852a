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

// The corpus folder libFuzzer was given where it exists and is empty, to be seeded; null otherwise.
inline const char* kq_fuzz_emptycorpus(int argc, char** argv)
{
    const char* folder = kq_fuzz_corpusdir(argc, argv);
    std::error_code error;
    if (folder == nullptr || !std::filesystem::is_directory(folder, error) || !std::filesystem::is_empty(folder, error))
        return nullptr;
    return folder;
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

// Bytes worth packing: words repeated with changes among them, then a ramp and a run.
inline std::vector<uint8_t> kq_fuzz_sample()
{
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 24; ++i) {
        const std::string words = "warm up, stretch " + std::to_string(i % 5) + " and breathe; ";
        bytes.insert(bytes.end(), words.begin(), words.end());
    }
    for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<uint8_t>(i * 3));
    bytes.insert(bytes.end(), 64, 0);
    return bytes;
}

// An input whose first byte chooses what the rest is.
struct kq_tfuzzseed {
    uint8_t first;
    std::vector<uint8_t> bytes;
};

// Each input as the seed file "seed<n>" in the folder.
inline void kq_fuzz_writeseeds(const std::filesystem::path& folder, const std::vector<kq_tfuzzseed>& seeds)
{
    for (size_t i = 0; i < seeds.size(); ++i) {
        std::vector<uint8_t> input{seeds[i].first};
        input.insert(input.end(), seeds[i].bytes.begin(), seeds[i].bytes.end());
        kq_fuzz_writeseed(folder, "seed" + std::to_string(i), input);
    }
}

// Each seed as the input of kq_fuzz_damaged that takes it as it is.
inline void kq_fuzz_writedamageseeds(const std::filesystem::path& folder, const std::vector<std::vector<uint8_t>>& seeds)
{
    std::vector<kq_tfuzzseed> inputs;
    for (const std::vector<uint8_t>& seed : seeds) inputs.push_back({0, seed});
    kq_fuzz_writeseeds(folder, inputs);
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
