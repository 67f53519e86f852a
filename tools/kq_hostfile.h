// What the command-line tools share: the engine driver started on the host's allocator, and whole
// host files read and written (the engine's own file layer reaches only its disc and memory files).
#pragma once

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "engine/kernel/kq_driver.h"

inline void* kq_hostfile_alloc(int size)
{
    return std::malloc(static_cast<size_t>(size));
}

inline void kq_hostfile_dealloc(void* block)
{
    std::free(block);
}

inline void* kq_hostfile_realloc(void* block, int size)
{
    return std::realloc(block, static_cast<size_t>(size));
}

// Starts the engine driver with an engine heap of that many bytes.
inline void kq_hostfile_startdriver(int heap)
{
    kq_driver_start(-1, nullptr, heap, nullptr, kq_hostfile_alloc, kq_hostfile_dealloc, kq_hostfile_realloc, nullptr);
}

inline bool kq_hostfile_read(const std::filesystem::path& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    // Whole blocks, not a character at a time: the data build reads every staged file this way.
    bytes.clear();
    char block[1 << 16];
    do {
        in.read(block, sizeof block);
        bytes.append(block, static_cast<size_t>(in.gcount()));
    } while (in);
    return !in.bad();
}

// Writes the bytes to a temporary file beside the target, puts them on the disc, and only then
// renames the file over the target: a write that fails (a full disc, a file size limit) is
// reported, its temporary file removed, and the old target left as it was.
inline bool kq_hostfile_write(const std::filesystem::path& path, const void* data, size_t size)
{
    std::string temporary = path.string() + ".part-" + std::to_string(getpid()) + ".tmp";
    int file = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (file < 0) return false;
    const char* at = static_cast<const char*>(data);
    bool ok = true;
    for (size_t left = size; ok && left > 0;) {
        ssize_t put = write(file, at, left);
        if (put < 0 && errno == EINTR) continue;
        ok = put > 0;
        if (ok) {
            at += put;
            left -= static_cast<size_t>(put);
        }
    }
    ok = fsync(file) == 0 && ok;
    ok = close(file) == 0 && ok;
    ok = ok && rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) unlink(temporary.c_str());
    return ok;
}
