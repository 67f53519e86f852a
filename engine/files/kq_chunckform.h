// Small steps shared by the chunk forms of text documents, property trees, node graphs and string
// tables.
#pragma once

#include <cstdint>
#include <cstdio>

#include "engine/core/kq_console.h"
#include "engine/files/kq_crunch.h"
#include "engine/files/kq_file.h"
#include "engine/files/kq_filechunck.h"

// The colour of the forms' load errors on the console.
constexpr int KQ_CHUNCKFORM_ERRORCOLOR = 0x8000;
constexpr int KQ_CHUNCKFORM_LINESIZE = 1024;

// Opens the form's chunk for reading; a missing one prints the caller's error line and gives false.
inline bool kq_chunckform_openread(int handle, int end, const char* tag, int start, const char* missing)
{
    if (kq_filechunck_openread(handle, end, tag, start) >= 0) return true;
    kq_winbox_printcolorconsol(missing, KQ_CHUNCKFORM_ERRORCOLOR);
    return false;
}

// One chunk holding one int32.
inline void kq_chunckform_writeint(int handle, const char* tag, int value)
{
    kq_filechunck_openwrite(handle, tag);
    kq_filechunck_writeint(handle, value);
    kq_filechunck_close(handle);
}

// Runs read(handle, size) over the whole file opened for reading, and answers its result; false,
// nothing read, for a missing or empty file.
template <typename Read> bool kq_chunckform_readfile(const char* filename, Read read)
{
    const int size = kq_file_getsize(filename);
    if (size <= 0) return false;
    int handle = -1;
    kq_file_open(filename, &handle, 1);
    if (handle < 0) return false;
    const bool done = read(handle, size);
    kq_file_close(handle);
    return done;
}

// Reads the int32 of the first chunk of that tag from start; false when there is none.
inline bool kq_chunckform_readint(int handle, int end, const char* tag, int start, int* value)
{
    if (kq_filechunck_openread(handle, end, tag, start) < 0) return false;
    kq_filechunck_readint(handle, value);
    kq_filechunck_close(handle);
    return true;
}

// A packed-string chunk.
inline void kq_chunckform_writetext(int handle, const char* tag, const char* text)
{
    kq_filechunck_openwrite(handle, tag);
    kq_filechunck_writepackedstring(handle, text);
    kq_filechunck_close(handle);
}

// A chunk of n int32 values.
inline void kq_chunckform_writeints(int handle, const char* tag, const int32_t* values, int n)
{
    kq_filechunck_openwrite(handle, tag);
    for (int i = 0; i < n; ++i) kq_filechunck_writeint(handle, values[i]);
    kq_filechunck_close(handle);
}

// A record's children are read in sequence: each is searched from the position left by the one
// before, read by read() when found, and the position then moves past it.
template <typename Read> bool kq_chunckform_readchild(int handle, int end, const char* tag, int* position, Read read)
{
    if (kq_filechunck_openread(handle, end, tag, *position) < 0) return false;
    read();
    *position = kq_filechunck_close(handle);
    return true;
}

inline void kq_chunckform_readints(int handle, int end, const char* tag, int* position, int32_t* values, int n)
{
    kq_chunckform_readchild(handle, end, tag, position, [&] {
        for (int i = 0; i < n; ++i) kq_filechunck_readint(handle, &values[i]);
    });
}

// The smallest chunk a writer makes for a text: an empty packed string (lengths 1 and 2, then the
// packed NUL behind its one-byte literal marker).
constexpr int KQ_CHUNCKFORM_MINTEXT = KQ_FILECHUNCK_HEADERSIZE + 4 + 2;
// A chunk holding n int32 values.
constexpr int kq_chunckform_intschunk(int n) { return KQ_FILECHUNCK_HEADERSIZE + 4 * n; }

// A count read from a file may only allocate what the bytes really there can describe: count
// records of at least recordsize bytes each must fit in what is left of the open chunk.
inline bool kq_chunckform_validcount(int handle, int count, int recordsize)
{
    return count >= 0 && count <= kq_filechunck_getremaining(handle) / recordsize;
}

// The same for cells unpacked from a packed stream of packedsize bytes: count cells of cellsize
// bytes must not exceed what the stream can unpack to with the method.
inline bool kq_chunckform_validpacked(int count, int cellsize, int packedsize, int method)
{
    return count >= 0 && int64_t{count} * cellsize <= kq_crunch_getunpackedbound(packedsize, method);
}

// A whole file holding one chunk: the object read by loadchunck(handle, file size, 0); empty() (or
// null when there is none) for a file that is empty, missing or cannot be opened.
template <typename T> T* kq_chunckform_loadfile(const char* filename, T* (*loadchunck)(int, int, int), T* (*empty)())
{
    const int size = kq_file_getsize(filename);
    int handle = -1;
    if (size > 0) kq_file_open(filename, &handle, 1);
    if (handle < 0) return empty != nullptr ? empty() : nullptr;
    T* object = loadchunck(handle, size, 0);
    kq_file_close(handle);
    return object;
}

// The one line a whole-file save without a result prints when the file could not be written.
inline void kq_chunckform_reportunsaved(const char* saver, const char* filename)
{
    char line[KQ_CHUNCKFORM_LINESIZE];
    std::snprintf(line, sizeof line, "%s() error: %s not saved!", saver, filename);
    kq_winbox_printcolorconsol(line, KQ_CHUNCKFORM_ERRORCOLOR);
}

// Replaces the file by the chunk that savechunck(object, handle) writes, as a whole-file save: a
// failed write leaves the old file whole. 0, or -1 (kq_file_error tells the same).
template <typename T> int kq_chunckform_savefile(T* object, const char* filename, int (*savechunck)(T*, int))
{
    int handle = -1;
    kq_file_saveopen(filename, &handle);
    if (handle < 0) return -1;
    savechunck(object, handle);
    return kq_file_saveclose(handle, filename, true);
}

// As kq_chunckform_savefile, for the saver named, which has no result: a failure prints its one
// line (kq_file_error stays -1).
template <typename T>
void kq_chunckform_savereported(T* object, const char* filename, int (*savechunck)(T*, int), const char* saver)
{
    if (kq_chunckform_savefile(object, filename, savechunck) != 0) kq_chunckform_reportunsaved(saver, filename);
}
