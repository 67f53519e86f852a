// kqpack: builds a virtual pack ("FVRT") from a host folder, lists a pack, or extracts a pack into
// a host folder. The engine's own pack builder and reader do the work on memory files; this program
// only moves bytes between the host and those memory files.
//
//   kqpack build <folder> <pack>      every file below the folder, members named by relative path
//   kqpack list <pack>                one line per member: offset, size, name
//   kqpack extract <pack> <folder>    every member written below the folder
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/kq_str.h"
#include "engine/files/kq_file.h"
#include "engine/files/kq_filevirtual.h"
#include "engine/files/kq_stringarray.h"
#include "engine/kernel/kq_driver.h"
#include "tools/kq_hostfile.h"
#include "tools/kq_hostpack.h"

namespace {

namespace fs = std::filesystem;

// The engine heap holds the pack and one member at a time, with room to spare.
constexpr uintmax_t KQPACK_BASEHEAP = 64 * 1024 * 1024;
constexpr uintmax_t KQPACK_MAXHEAP = 1536u * 1024 * 1024;
constexpr char KQPACK_MEMORYNAME[] = "kqpack.pack";

int usage()
{
    std::fprintf(stderr, "usage: kqpack build <folder> <pack> | list <pack> | extract <pack> <folder>\n");
    return 2;
}

// Member names of every regular file below the folder, '/'-separated, sorted ignoring case.
std::vector<std::string> listfolder(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) names.push_back(entry.path().lexically_relative(folder).generic_string());
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return kq_str_cmpcase(a.c_str(), b.c_str()) < 0;
    });
    return names;
}

int build(const fs::path& folder, const fs::path& pack)
{
    if (!fs::is_directory(folder)) {
        std::fprintf(stderr, "kqpack: %s is not a folder\n", folder.string().c_str());
        return 1;
    }
    return kq_hostpack_build(folder, listfolder(folder), pack, "kqpack");
}

// Reads the host pack into a memory file and mounts it: a pack at offset 0, else a pack appended
// to a host file (its offset in the last four bytes).
kq_tfilevirtual* mount(const fs::path& pack)
{
    std::string bytes;
    if (!kq_hostfile_read(pack, bytes) || bytes.empty()) {
        std::fprintf(stderr, "kqpack: cannot read %s\n", pack.string().c_str());
        return nullptr;
    }
    kq_filememory_directinstall(KQPACK_MEMORYNAME, bytes.data(), static_cast<int>(bytes.size()));
    kq_tfilevirtual* mounted = kq_filevirtual_insert(KQPACK_MEMORYNAME, 0);
    if (mounted == nullptr) mounted = kq_filevirtual_insert(KQPACK_MEMORYNAME, -1);
    if (mounted == nullptr) {
        std::fprintf(stderr, "kqpack: %s is not a pack\n", pack.string().c_str());
    }
    return mounted;
}

int list(const fs::path& pack)
{
    kq_tfilevirtual* mounted = mount(pack);
    if (mounted == nullptr) return 1;
    for (int i = 0; i < kq_stringarray_getnbstring(mounted->members); i++) {
        std::printf("%10d %10d %s\n", kq_filevirtual_getfileoffset(mounted, i), kq_filevirtual_getfilesize(mounted, i),
                    kq_stringarray_getstring(mounted->members, i));
    }
    kq_filevirtual_delete(mounted);
    return 0;
}

// Each member is read from this pack's own handle, never through a name lookup, and written only
// below the folder.
int extract(const fs::path& pack, const fs::path& folder)
{
    kq_tfilevirtual* mounted = mount(pack);
    if (mounted == nullptr) return 1;
    int result = 0;
    for (int i = 0; i < kq_stringarray_getnbstring(mounted->members); i++) {
        const char* name = kq_stringarray_getstring(mounted->members, i);
        if (!kq_filevirtual_issafename(name)) {
            std::fprintf(stderr, "kqpack: member name refused: %s\n", name);
            result = 1;
            continue;
        }
        int size = kq_filevirtual_getfilesize(mounted, i);
        std::string bytes(static_cast<size_t>(std::max(size, 0)), '\0');
        kq_file_seek(mounted->handle, kq_filevirtual_getfileoffset(mounted, i), 0);
        fs::path target = folder / fs::path(name).relative_path();
        std::error_code error;
        fs::create_directories(target.parent_path(), error);
        if (kq_file_read(mounted->handle, bytes.data(), size) != size || !kq_hostfile_write(target, bytes.data(), bytes.size())) {
            std::fprintf(stderr, "kqpack: cannot extract %s\n", name);
            result = 1;
        }
    }
    kq_filevirtual_delete(mounted);
    return result;
}

// Bytes of the files below a folder, or of one file.
uintmax_t hostsize(const fs::path& path)
{
    std::error_code error;
    if (!fs::is_directory(path, error)) {
        uintmax_t size = fs::file_size(path, error);
        return error ? 0 : size;
    }
    uintmax_t total = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(path, error)) {
        if (entry.is_regular_file(error)) total += entry.file_size(error);
    }
    return total;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) return usage();
    std::string command = argv[1];
    uintmax_t heap = std::min(KQPACK_BASEHEAP + 3 * hostsize(argv[2]), KQPACK_MAXHEAP);
    kq_hostfile_startdriver(static_cast<int>(heap));
    kq_file_setcachesize(8192);
    kq_filevirtual_install();
    int result = 2;
    if (command == "build" && argc == 4) result = build(argv[2], argv[3]);
    else if (command == "list" && argc == 3) result = list(argv[2]);
    else if (command == "extract" && argc == 4) result = extract(argv[2], argv[3]);
    else usage();
    kq_filevirtual_uninstall();
    kq_file_uninstall();
    kq_driver_stop(kq_driver_getexternplugin(), nullptr);
    return result;
}
