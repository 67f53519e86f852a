// Writes world-builder files in the layouts of older engine versions (89-int cells, names in
// 512-byte fields), as the current writer no longer makes them.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "engine/files/kq_chunckform.h"

// Builds a world-builder file from plain structs that the caller fills in. kq_legacywrite nests
// its chunks in one "WBUI" chunk, in a fixed order, and the version decides which of two ways
// names are stored. Cells, instances and lights are written just as the vectors hold them:
// instances and lights carry a count in front, but cells do not, so the caller has to supply sizex
// times sizey of them for the grid to add up.
struct KqLegacyCell {
    int flags = 0, ceilinglevel = 0, ceilingtexture = 0, floorlevel = 0, floortexture = 0, collisionid = 1;
    int model0 = -1;
};

struct KqLegacyInstance {
    std::string name;
    int model = 0;
};

struct KqLegacyBuilder {
    int version = 6228; // 0: no "VERS" chunk
    int flags = 1;
    int sizex = 1, sizey = 1;
    float cellsize = 256;
    std::vector<KqLegacyCell> cells;
    std::vector<KqLegacyInstance> instances;
    std::vector<std::string> lights;
};

inline void kq_legacywritefield(int handle, const char* tag, const std::string& text)
{
    char field[KQ_FILECHUNCK_STRINGSIZE] = {};
    // Leaves the last byte of the zeroed field alone, so a longer text is cut and still ends in a
    // zero.
    std::strncpy(field, text.c_str(), sizeof field - 1);
    kq_filechunck_openwrite(handle, tag);
    kq_filechunck_write(handle, field, sizeof field);
    kq_filechunck_close(handle);
}

// The old 89-int cell: each texture followed by a block of unused ints, the slots as today.
inline void kq_legacywritecell(int handle, const KqLegacyCell& cell)
{
    std::vector<int> ints(89, 0);
    ints[0] = cell.flags;
    ints[2] = cell.ceilinglevel;
    ints[4] = cell.ceilingtexture;
    ints[30] = cell.floorlevel;
    ints[32] = cell.floortexture;
    ints[60] = cell.collisionid;
    // The slots start at ints 61, 68, 75 and 82, so the fourth ends on int 88, the last of the
    // cell. Only the first can carry a model; the others get -1, the default of model0.
    for (int slot = 0; slot < 4; ++slot) ints[61 + 7 * slot] = slot == 0 ? cell.model0 : -1;
    for (int value : ints) kq_filechunck_writeint(handle, value);
}

inline void kq_legacywrite(int handle, const KqLegacyBuilder& b)
{
    // Version 0 falls below the limit too, so a file without "VERS" gets the fixed-size name
    // fields.
    const bool packed = b.version >= 6227;
    auto name = [&](const std::string& text) {
        if (packed)
            kq_chunckform_writetext(handle, "NAME", text.c_str());
        else
            kq_legacywritefield(handle, "NAME", text);
    };
    kq_filechunck_openwrite(handle, "WBUI");
    if (b.version != 0) kq_chunckform_writeint(handle, "VERS", b.version);
    kq_chunckform_writeint(handle, "FLAG", b.flags);
    kq_filechunck_openwrite(handle, "GRID");
    kq_filechunck_writeint(handle, b.sizex);
    kq_filechunck_writeint(handle, b.sizey);
    kq_filechunck_writefloat(handle, b.cellsize);
    kq_filechunck_close(handle);
    kq_filechunck_openwrite(handle, "BLOC");
    for (const KqLegacyCell& cell : b.cells) kq_legacywritecell(handle, cell);
    kq_filechunck_close(handle);
    kq_filechunck_openwrite(handle, "INST");
    kq_filechunck_writeint(handle, static_cast<int>(b.instances.size()));
    for (const KqLegacyInstance& instance : b.instances) {
        name(instance.name);
        kq_chunckform_writeint(handle, "MODL", instance.model);
    }
    kq_filechunck_close(handle);
    kq_filechunck_openwrite(handle, "LIGH");
    kq_filechunck_writeint(handle, static_cast<int>(b.lights.size()));
    for (const std::string& light : b.lights) name(light);
    kq_filechunck_close(handle);
    kq_filechunck_close(handle);
}
