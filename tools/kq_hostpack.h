// A virtual pack ("FVRT") built from host files by the engine's own pack builder: each file is
// handed to the builder as a memory file under its member name, and the finished pack's bytes are
// written to the host atomically.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/files/kq_file.h"
#include "engine/files/kq_filevirtual.h"
#include "tools/kq_hostfile.h"

// Packs the named files below the folder, members named as given ('/'-separated), in that order.
// Returns 0, or 1 after reporting on stderr every file that could not be read or added, or the
// pack that could not be written (then the old pack stays).
inline int kq_hostpack_build(const std::filesystem::path& folder, const std::vector<std::string>& names,
                             const std::filesystem::path& pack, const char* tool)
{
    constexpr char memoryname[] = "kq_hostpack.pack";
    kq_filememory_directcreate(memoryname);
    kq_filevirtual_createopen(memoryname);
    int result = 0;
    for (const std::string& name : names) {
        std::string bytes;
        if (name.size() >= 511 || !kq_hostfile_read(folder / name, bytes)) {
            std::fprintf(stderr, "%s: cannot read %s\n", tool, name.c_str());
            result = 1;
            continue;
        }
        kq_filememory_directinstall(name.c_str(), bytes.data(), static_cast<int>(bytes.size()));
        if (kq_filevirtual_createaddfile(name.c_str(), name.c_str()) != 0) result = 1;
        kq_filememory_uninstall(name.c_str());
    }
    kq_filevirtual_createclose();
    void* data = nullptr;
    int size = 0;
    kq_filememory_getbuffer(memoryname, &data, &size);
    if (result == 0 && !kq_hostfile_write(pack, data, static_cast<size_t>(size))) {
        std::fprintf(stderr, "%s: cannot write %s\n", tool, pack.string().c_str());
        result = 1;
    }
    kq_filememory_uninstall(memoryname);
    return result;
}
