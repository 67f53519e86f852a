// Steps shared by the script tools' files: formatted progress lines, the error count, whole files
// read into heap blocks and memory files of their own.
#pragma once

#include <cstdint>

#include "engine/toolkit/kq_geltools.h"

// A progress line under the counting rule, formatted like printf and cut to a console line.
void kq_geltools_printformat(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same on the console only, not counted.
void kq_geltools_printconsolformat(const char* format, ...) __attribute__((format(printf, 1, 2)));
inline void kq_geltools_adderror() { ++ptr_tgeltools->errorcount; }
// A write that failed: one dark-red line naming the file and the step, and one error counted.
void kq_geltools_reportunsaved(const char* step, const char* name);

// The whole file in a new heap block (free it with kq_mem_deallocdebug); null and 0 for a missing,
// empty or unreadable file.
uint8_t* kq_geltools_readfile(const char* name, int* size);
// The same for a file that holds a compiled program (a "GELX" chunk first), or a packed one (a
// pack that unpacks whole); null and 0 for anything else.
uint8_t* kq_geltools_readprogram(const char* name, int* size);
uint8_t* kq_geltools_readpacked(const char* name, int* size);

// A memory file of the script tools' own, removed with its owner: under a fresh temporary name
// holding a copy of bytes, or the copy of a named file (which then hides the file under its name).
// Only this very memory file is removed, never one of the same name made by someone else.
class kq_geltoolsmemoryfile {
public:
    kq_geltoolsmemoryfile(const void* data, int size);
    explicit kq_geltoolsmemoryfile(const char* name);
    ~kq_geltoolsmemoryfile();
    kq_geltoolsmemoryfile(const kq_geltoolsmemoryfile&) = delete;
    kq_geltoolsmemoryfile& operator=(const kq_geltoolsmemoryfile&) = delete;
    const char* name() const { return name_; }

private:
    void adopt(bool made);
    char name_[512];
    int32_t id_ = -1; // -1 when none was made
};
