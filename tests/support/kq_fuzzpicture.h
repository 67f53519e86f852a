// Shared steps of the picture loaders' fuzz targets: the engine they need, seed files made by the
// engine's own writers, and the use of a loaded picture that must stay inside its buffers.
#pragma once

#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/files/kq_file.h"
#include "engine/image/kq_bitmap.h"
#include "engine/kernel/kq_driver.h"

// The driver and a host-backed engine heap large enough for the biggest picture a 64 KiB input can
// describe.
inline void kq_fuzzpicture_start()
{
    kq_driver_start(-1, nullptr, 256 * 1024 * 1024, nullptr, [](int size) { return std::malloc(static_cast<size_t>(size)); },
                    [](void* block) { std::free(block); },
                    [](void* block, int size) { return std::realloc(block, static_cast<size_t>(size)); }, nullptr);
    kq_file_setcachesize(8192);
    kq_bitmap_install();
}

// With KQ_FUZZ_SEEDS naming a folder, writes there what save(picture, memory file) writes for a
// few pictures of each depth, plain and packed, to seed the fuzzer's corpus.
inline void kq_fuzzpicture_writeseeds(const char* extension, int (*save)(kq_tbitmap*, const char*))
{
    const char* folder = std::getenv("KQ_FUZZ_SEEDS");
    if (folder == nullptr) return;
    int seed = 0;
    for (int bits : {8, 16, 24, 32}) {
        for (int method : {0, 1, 3, 5}) {
            kq_tbitmap* picture = kq_bitmap_create("seed", 7, 5, bits);
            for (int i = 0; i < picture->size; ++i) picture->picture[i] = static_cast<uint8_t>(i * i / 7);
            kq_bitmap_crunch(picture, method);
            const std::string name = std::string("seed.") + extension;
            kq_filememory_directcreate(name.c_str());
            save(picture, name.c_str());
            void* data = nullptr;
            int size = 0;
            kq_filememory_getbuffer(name.c_str(), &data, &size);
            std::ofstream(std::string(folder) + "/seed" + std::to_string(seed++) + "." + extension, std::ios::binary)
                .write(static_cast<const char*>(data), size);
            kq_filememory_uninstall(name.c_str());
            kq_bitmap_free(picture);
        }
    }
}

// Reads every corner, unpacks and, for pictures of moderate size, converts and writes the picture
// again: a loaded picture's fields must describe its buffers.
inline void kq_fuzzpicture_use(kq_tbitmap* picture)
{
    if (picture == nullptr) return;
    int32_t a, r, g, b;
    for (int corner = 0; corner < 4; ++corner)
        kq_bitmap_getpixel(picture, (corner & 1) ? picture->sizex : -1, (corner & 2) ? picture->sizey : -1, &a, &r, &g, &b);
    if (int64_t{picture->sizex} * picture->sizey <= 1 << 16) {
        kq_bitmap_isalphapresent(picture);
        kq_bitmap_convert(picture, 32);
        kq_bitmap_crunch(picture, 3);
        kq_filememory_directcreate("again.qlx");
        kq_bitmap_save(picture, "again.qlx");
        kq_filememory_uninstall("again.qlx");
    }
    kq_bitmap_free(picture);
}

// Loads the input, installed as a memory file of that name, with a reader, then uses the picture.
inline void kq_fuzzpicture_load(kq_tbitmap* (*load)(const char*), const char* name, const uint8_t* data, size_t size)
{
    kq_filememory_directinstall(name, data, static_cast<int>(size));
    kq_fuzzpicture_use(load(name));
    kq_filememory_uninstall(name);
}
