// Fixture of the material tests: the driver with a large heap, the file layer over a writable host
// folder, the picture module and the console, an options tree of their own, and the texture cache's
// settings and memory cache reset at the end (every heap block given back).
#pragma once

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/kq_console.h"
#include "engine/core/kq_sys.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/files/kq_field.h"
#include "engine/files/kq_file.h"
#include "engine/image/kq_bitmap.h"
#include "engine/scene/kq_material3d.h"
#include "tests/engine/files/kq_chunckbytes.h"
#include "tests/support/kq_consolering.h"
#include "engine/core/kq_lowmem.h"
#include "platform/dvd.h"
#include "tests/support/kq_hostdriver.h"
#include "tests/support/kq_tempdir.h"
#include "tests/support/kq_test_fixture.h"

class KqMaterialTest : public KqModuleTest {
protected:
    KqTempDir disc;
    std::unique_ptr<KqHostDriver> host;
    kq_tfield* options = nullptr;

    // Textures up to 2048 x 2048 at 32 bits, and their sources, fit in the heap.
    void SetUp() override
    {
        DVDHostSetRoot(disc.path().c_str());
        usedriver(96u << 20);
        const int driverblocks = kq_lowmem_getnbusedblock();
        use([] { kq_file_setcachesize(8192); },
            [driverblocks] {
                kq_file_uninstall();
                EXPECT_EQ(kq_lowmem_getnbusedblock(), driverblocks) << "blocks left on the heap";
            });
        kq_bitmap_install();
        use(kq_console_install, kq_console_uninstall);
        use([this] { host = std::make_unique<KqHostDriver>(disc.path()); }, [this] { host.reset(); });
        use(
            [this] {
                options = kq_field_new();
                kq_field_insertkey(options, "importer_texturecompression", "rgb", "");
                kq_field_insertkey(options, "kestrune_dithering", "0", "");
                kq_field_insertkey(options, "kestrune_pack", "0", "");
                kq_sys_setfield(options);
            },
            [this] {
                kq_sys_setfield(nullptr);
                kq_field_free(options);
            });
        use([] {},
            [] {
                kq_material3d_setcachedtexturememory(0);
                *ptr_teng3d = kq_teng3d{};
            });
    }

    void setoption(const char* key, const char* value) { kq_field_setnamedkeyvalue(options, key, value); }

    // A picture of that depth whose pixels vary in every channel (alpha full unless `alpha`, then it
    // runs over the rows).
    static kq_tbitmap* picture(int sizex, int sizey, int bits = 32, bool alpha = false, const char* name = "wall")
    {
        kq_tbitmap* made = kq_bitmap_create(name, sizex, sizey, 32);
        uint8_t* pixel = made->picture;
        for (int y = 0; y < sizey; ++y)
            for (int x = 0; x < sizex; ++x, pixel += 4) {
                pixel[0] = static_cast<uint8_t>(alpha ? y * 255 / std::max(sizey - 1, 1) : 255);
                pixel[1] = static_cast<uint8_t>(x * 7);
                pixel[2] = static_cast<uint8_t>(y * 5);
                pixel[3] = static_cast<uint8_t>((x + y) * 3);
            }
        kq_bitmap_convert(made, bits);
        return made;
    }

    static kq_tmaterial3d* material(kq_tbitmap* picture)
    {
        kq_tmaterial3d* made = kq_material3d_new();
        made->bitmap = picture;
        return made;
    }

    static std::vector<uint8_t> bytesof(kq_tbitmap* picture)
    {
        kq_bitmap_crunch(picture, 0);
        return std::vector<uint8_t>(picture->picture, picture->picture + picture->size);
    }

    // The bytes a writer gives, through a memory file.
    template <class Write> static std::string written(Write write)
    {
        kq_filememory_directcreate("out");
        int handle = -1;
        kq_file_open("out", &handle, 0);
        write(handle);
        kq_file_close(handle);
        void* data = nullptr;
        int size = 0;
        kq_filememory_getbuffer("out", &data, &size);
        std::string bytes(static_cast<char*>(data), static_cast<size_t>(size));
        kq_filememory_uninstall("out");
        return bytes;
    }

    static std::string picturechunk(kq_tbitmap* picture)
    {
        return written([picture](int handle) { kq_bitmap_savechunck(picture, handle); });
    }

    static std::string ints(std::initializer_list<int> values)
    {
        std::string bytes;
        for (int value : values) bytes += kq_chunckint(value);
        return bytes;
    }

    // Whether the console holds that line.
    static bool printed(const std::string& line) { return kq_consoletext().find(line + "\n") != std::string::npos; }
};
